// FetchoraAppHook.h - the download dialog library's application hook.
//
// The download module hands the application object to the dialog library
// through setPtApplication; the library reaches the controller (and through
// it the preview model, model 1) and the palette through gPtApp.
#ifndef FETCHORA_DIALOG_FETCHORAAPPHOOK_H
#define FETCHORA_DIALOG_FETCHORAAPPHOOK_H

class IPtApplication;
class PtPreviewModel;

namespace Fetchora {
// Set on the GUI thread before the dialog is built; read on any thread.
extern IPtApplication* gPtApp;
void setPtApplication(IPtApplication* app);
// Model 1 of the application's controller as a preview model, or null;
// the model set for tests when there is one.
PtPreviewModel* previewModel();
// A model that previewModel answers in place of the controller's (tests of
// a dialog without a worker); null ends it. GUI thread, not while grouping.
void setPreviewModelForTest(PtPreviewModel* model);
} // namespace Fetchora

#endif
