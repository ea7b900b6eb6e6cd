//===- application/metadatapanel/PCreateTemplateDialog.cpp ----------------===//
#include "application/metadatapanel/PCreateTemplateDialog.h"

#include <memory>

#include "application/browser/BrowserWindow.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

void RunMetadataTemplateDialog(BrowserWindow* window, const Tarvo::CString* editName) {
  std::unique_ptr<Tarvo::CWindow> dialog(
      Tarvo::MakeWindowFromResourceName("PCreateTemplateDialog.yvo", window));
  if (!dialog)
    return;
  (void)editName;
  dialog->Run();
}

} // namespace KelvraUI
