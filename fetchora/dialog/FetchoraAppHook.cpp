// FetchoraAppHook.cpp - the dialog library's preview model.
#include "fetchora/dialog/FetchoraAppHook.h"

#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shellbase/IPtApplication.h"

namespace Fetchora {

namespace {
// Answers the preview model afresh on each call: the test model first, else model 1 of the
// application's controller, where a missing application, a missing controller or a model of
// another type yields null.
PtPreviewModel* gTestModel = nullptr;
}

void setPreviewModelForTest(PtPreviewModel* model) { gTestModel = model; }

PtPreviewModel* previewModel() {
  if (gTestModel)
    return gTestModel;
  IPtController* controller = gPtApp ? gPtApp->getIPtController() : nullptr;
  return controller ? dynamic_cast<PtPreviewModel*>(controller->getIPtModel(1)) : nullptr;
}

} // namespace Fetchora
