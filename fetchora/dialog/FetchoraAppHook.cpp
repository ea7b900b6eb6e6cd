// FetchoraAppHook.cpp - the application pointer of the dialog library.
#include "fetchora/dialog/FetchoraAppHook.h"

#include "fetchora/dialog/PtPreviewModel.h"
#include "fetchora/shell/IPtApplication.h"
#include "fetchora/shell/IPtController.h"

namespace Fetchora {

IPtApplication* gPtApp = nullptr;
namespace {
PtPreviewModel* gTestModel = nullptr;
}

void setPtApplication(IPtApplication* app) { gPtApp = app; }

void setPreviewModelForTest(PtPreviewModel* model) { gTestModel = model; }

PtPreviewModel* previewModel() {
  if (gTestModel)
    return gTestModel;
  IPtController* controller = gPtApp ? gPtApp->getIPtController() : nullptr;
  return controller ? dynamic_cast<PtPreviewModel*>(controller->getIPtModel(1)) : nullptr;
}

} // namespace Fetchora
