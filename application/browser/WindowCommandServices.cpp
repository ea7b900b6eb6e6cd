//===- application/browser/WindowCommandServices.cpp ----------------------===//
#include "application/browser/WindowCommandServices.h"

#include "application/browser/BrowserWindow.h"
#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

bool WindowCommandServices::RunDialog(BrowserWindow&, const char*, bool) { return false; }
void WindowCommandServices::RotateNodes(BrowserWindow&, const KelvraCore::NodeList&, int32_t) {}
bool WindowCommandServices::PasteInto(BrowserWindow& window,
                                      const KelvraCore::KelvraNodeRef& target) {
  return window.PasteInto(target);
}
void WindowCommandServices::PublishNodes(BrowserWindow&, const Tarvo::CString&,
                                         const Tarvo::CString&, const Tarvo::CString&,
                                         const KelvraCore::NodeList&) {}
int32_t WindowCommandServices::AskCommandDOperation(BrowserWindow& window) {
  return window.AskCommandDOperation();
}
bool WindowCommandServices::HandleTemplateCommand(BrowserWindow&, const Tarvo::CCommandMessage&) {
  return false;
}
bool WindowCommandServices::OpenFullScreenPreview(BrowserWindow&, const KelvraCore::NodeList&,
                                                  const KelvraCore::KelvraNodeRef&, bool,
                                                  const bool[5]) {
  return false;
}
void WindowCommandServices::ToggleFavorite(BrowserWindow&, const KelvraCore::KelvraNodeRef&) {}
bool WindowCommandServices::IsFavorite(const KelvraCore::KelvraNodeRef&) { return false; }
void WindowCommandServices::ShowDetailsTable(BrowserWindow&, const Tarvo::CString&,
                                             const std::vector<Tarvo::CString>&) {}
void WindowCommandServices::FinishKeywordEdit(BrowserWindow&, Tarvo::CPane&) {}
void WindowCommandServices::RefreshFolderRows(BrowserWindow&, bool) {}
void WindowCommandServices::ResetClosedFolderRows(BrowserWindow&) {}
bool WindowCommandServices::TogglePreviewPlayer(BrowserWindow&) { return false; }
bool WindowCommandServices::FeedPreviewPanel(BrowserWindow&, bool, bool) { return false; }
void WindowCommandServices::RedrawCollectionLists(BrowserWindow&) {}
void WindowCommandServices::RunRawConverterSession(BrowserWindow&, const KelvraCore::NodeList&,
                                                   const OpenTarget&, KelvraCore::NodeList&) {}
Tarvo::CString WindowCommandServices::CallingApplication() { return Tarvo::CString(); }
void WindowCommandServices::SendNodesToImageEditor(const KelvraCore::NodeList&) {}
bool WindowCommandServices::EditSmartCollection(BrowserWindow&, const Tarvo::CString&) {
  return false;
}
void WindowCommandServices::SaveSearchAsSmartCollection(BrowserWindow&) {}

WindowCommandServices& WindowCommands() {
  static WindowCommandServices own;
  WindowCommandServices* given = Services().WindowCommands();
  return given != nullptr ? *given : own;
}

} // namespace KelvraUI
