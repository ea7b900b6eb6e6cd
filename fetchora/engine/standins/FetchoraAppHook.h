// FetchoraAppHook.h - STAND-IN for the download dialog library's application hook.
//
// STAND-IN until "Download dialog II" lands, which owns this hook: the
// module hands the application to it, and the dialog library reads the
// controller and the palette through it.
#ifndef FETCHORA_ENGINE_STANDINS_FETCHORAAPPHOOK_H
#define FETCHORA_ENGINE_STANDINS_FETCHORAAPPHOOK_H

class IPtApplication;

namespace Fetchora {
// Set on the GUI thread before the dialog is built.
extern IPtApplication* gPtApp;
void setPtApplication(IPtApplication* app);
} // namespace Fetchora

#endif
