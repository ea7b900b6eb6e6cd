// FetchoraEngineApp.h - the download engine's application hook.
//
// The module object hands the application object to the engine
// (CFetchoraMgr::setIPtApplication) before it builds the download dialog;
// the engine, and the dialog above it, reach the controller, the pixmaps and
// the interface registry through gPtApp.
#ifndef FETCHORA_ENGINE_FETCHORAENGINEAPP_H
#define FETCHORA_ENGINE_FETCHORAENGINEAPP_H

class IPtApplication;

namespace Fetchora {
// Set on the GUI thread before the dialog and its worker are made; read on
// any thread.
extern IPtApplication* gPtApp;
void setPtApplication(IPtApplication* app);
} // namespace Fetchora

#endif
