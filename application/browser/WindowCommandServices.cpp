//===- application/browser/WindowCommandServices.cpp ----------------------===//
#include "application/browser/WindowCommandServices.h"

#include "application/browser/BrowserWindow.h"
#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

bool WindowCommandServices::PasteInto(BrowserWindow& window,
                                      const KelvraCore::KelvraNodeRef& target) {
  return window.PasteInto(target);
}
int32_t WindowCommandServices::AskCommandDOperation(BrowserWindow& window) {
  return window.AskCommandDOperation();
}

namespace {

// The commands of an application given none: no dialog runs and nothing
// changes; each answers false, zero or empty.
class UnsetWindowCommands final : public WindowCommandServices {
public:
  bool RunDialog(BrowserWindow&, const char*, bool) override { return false; }
  void RotateNodes(BrowserWindow&, const KelvraCore::NodeList&, int32_t) override {}
  void PublishNodes(BrowserWindow&, const Tarvo::CString&, const Tarvo::CString&, const Tarvo::CString&,
                    const KelvraCore::NodeList&) override {}
  bool HandleTemplateCommand(BrowserWindow&, const Tarvo::CCommandMessage&) override { return false; }
  bool OpenFullScreenPreview(BrowserWindow&, const KelvraCore::NodeList&, const KelvraCore::KelvraNodeRef&, bool,
                             const bool[5]) override {
    return false;
  }
  void ToggleFavorite(BrowserWindow&, const KelvraCore::KelvraNodeRef&) override {}
  bool IsFavorite(const KelvraCore::KelvraNodeRef&) override { return false; }
  void ShowDetailsTable(BrowserWindow&, const Tarvo::CString&, const std::vector<Tarvo::CString>&) override {}
  void FinishKeywordEdit(BrowserWindow&, Tarvo::CPane&) override {}
  void RefreshFolderRows(BrowserWindow&, bool) override {}
  void ResetClosedFolderRows(BrowserWindow&) override {}
  bool TogglePreviewPlayer(BrowserWindow&) override { return false; }
  bool FeedPreviewPanel(BrowserWindow&, bool, bool) override { return false; }
  void RedrawCollectionLists(BrowserWindow&) override {}
  void RunRawConverterSession(BrowserWindow&, const KelvraCore::NodeList&, const OpenTarget&,
                              KelvraCore::NodeList&) override {}
  Tarvo::CString CallingApplication() override { return Tarvo::CString(); }
  void SendNodesToImageEditor(const KelvraCore::NodeList&) override {}
  bool EditSmartCollection(BrowserWindow&, const Tarvo::CString&) override { return false; }
  void SaveSearchAsSmartCollection(BrowserWindow&) override {}
};

} // namespace

WindowCommandServices& WindowCommands() {
  static UnsetWindowCommands unset;
  WindowCommandServices* given = Services().WindowCommands();
  return given != nullptr ? *given : unset;
}

} // namespace KelvraUI
