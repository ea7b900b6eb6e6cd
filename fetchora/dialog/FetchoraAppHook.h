// FetchoraAppHook.h - the download dialog library's way to the preview model.
//
// The library reaches the application object through the download engine's
// hook (Fetchora::gPtApp, fetchora/engine/FetchoraEngineApp.h), and through
// its controller the preview model, model 1.
#ifndef FETCHORA_DIALOG_FETCHORAAPPHOOK_H
#define FETCHORA_DIALOG_FETCHORAAPPHOOK_H

#include "fetchora/engine/FetchoraEngineApp.h"

class PtPreviewModel;

namespace Fetchora {
// Model 1 of the application's controller as a preview model, or null;
// the model set for tests when there is one.
PtPreviewModel* previewModel();
// A model that previewModel answers in place of the controller's (tests of
// a dialog without a worker); null ends it. GUI thread, not while grouping.
void setPreviewModelForTest(PtPreviewModel* model);
} // namespace Fetchora

#endif
