//===- application/browser/WindowCommandServices.cpp ----------------------===//
#include "application/browser/WindowCommandServices.h"

#include <utility>

#include "application/browser/BrowserWindow.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {
namespace {

WindowCommandCalls& Calls() {
  static WindowCommandCalls calls;
  return calls;
}

std::vector<std::string>& Records() {
  static std::vector<std::string> records;
  return records;
}

void Record(std::string line) { Records().push_back(std::move(line)); }

std::string Text(const Tarvo::CString& text) { return text.UTF8String(); }

} // namespace

WindowCommandCalls SetWindowCommandCalls(const WindowCommandCalls& calls) {
  WindowCommandCalls old = Calls();
  Calls() = calls;
  return old;
}

const WindowCommandCalls& GetWindowCommandCalls() { return Calls(); }

std::vector<std::string> TakeWindowCommandRecords() {
  std::vector<std::string> out;
  out.swap(Records());
  return out;
}

bool RunWindowDialog(BrowserWindow& window, const char* resource, bool applicationModal) {
  if (Calls().runDialog)
    return Calls().runDialog(window, resource, applicationModal);
  Record(std::string("dialog ") + resource);
  return true;
}

void RotateNodes(BrowserWindow& window, const KelvraCore::NodeList& nodes, int32_t angle) {
  if (Calls().rotate)
    return Calls().rotate(window, nodes, angle);
  Record("rotate " + std::to_string(angle) + " " + std::to_string(nodes.size()));
}

bool PasteInto(BrowserWindow& window, const KelvraCore::KelvraNodeRef& target) {
  if (Calls().pasteInto)
    return Calls().pasteInto(window, target);
  return window.PasteInto(target);
}

bool CopyOrMoveToPath(BrowserWindow& window, const Tarvo::CString& path) {
  if (Calls().copyOrMoveToPath)
    return Calls().copyOrMoveToPath(window, path);
  return window.CopyOrMoveToPath(path);
}

bool EditSmartCollection(BrowserWindow& window, const Tarvo::CString& path) {
  if (Calls().editSmartCollection)
    return Calls().editSmartCollection(window, path);
  Record("edit collection " + Text(path));
  return false;
}

void SaveSearchAsSmartCollection(BrowserWindow& window) {
  if (Calls().saveSearchAsSmartCollection)
    return Calls().saveSearchAsSmartCollection(window);
  Record("save smart collection");
}

void PublishNodes(BrowserWindow& window, const Tarvo::CString& preset, const Tarvo::CString& service,
                  const Tarvo::CString& type, const KelvraCore::NodeList& nodes) {
  if (Calls().publish)
    return Calls().publish(window, preset, service, type, nodes);
  Record("publish " + Text(preset) + " " + Text(service) + " " + Text(type) + " " +
         std::to_string(nodes.size()));
}

int32_t AskCommandDOperation(BrowserWindow& window) {
  return Calls().askCommandDOperation ? Calls().askCommandDOperation(window)
                                      : window.AskCommandDOperation();
}

bool HandleTemplateCommand(BrowserWindow& window, const Tarvo::CCommandMessage& msg) {
  return Calls().templateCommand && Calls().templateCommand(window, msg);
}

bool OpenFullScreenPreview(BrowserWindow& window, const KelvraCore::NodeList& items,
                           const KelvraCore::KelvraNodeRef& start, bool singleItem,
                           const bool options[5]) {
  if (Calls().fullScreenPreview)
    return Calls().fullScreenPreview(window, items, start, singleItem, options);
  Record("fullscreen " + std::to_string(items.size()));
  return true;
}

void ToggleFavorite(BrowserWindow& window, const KelvraCore::KelvraNodeRef& node) {
  if (Calls().toggleFavorite)
    return Calls().toggleFavorite(window, node);
  Record("favorite " + (node ? Text(node->GetURI()) : std::string()));
}

bool IsFavorite(const KelvraCore::KelvraNodeRef& node) {
  return Calls().isFavorite && node && Calls().isFavorite(node);
}

void ShowDetailsTable(BrowserWindow& window, const Tarvo::CString& title,
                      const std::vector<Tarvo::CString>& rows) {
  if (Calls().showDetails)
    return Calls().showDetails(window, title, rows);
  Record("details " + Text(title) + " " + std::to_string(rows.size()));
}

void FinishKeywordEdit(BrowserWindow& window, Tarvo::CPane& keywordsPane) {
  if (Calls().finishKeywordEdit)
    return Calls().finishKeywordEdit(window, keywordsPane);
  Record("finish keyword edit");
}

void RefreshFolderRows(BrowserWindow& window, bool force) {
  if (Calls().refreshFolderRows)
    return Calls().refreshFolderRows(window, force);
  Record(force ? "refresh folders force" : "refresh folders");
}

void ResetClosedFolderRows(BrowserWindow& window) {
  if (Calls().resetClosedFolderRows)
    return Calls().resetClosedFolderRows(window);
  Record("reset folders");
}

bool TogglePreviewPlayer(BrowserWindow& window) {
  if (Calls().togglePreviewPlayer)
    return Calls().togglePreviewPlayer(window);
  Record("toggle player");
  return false;
}

bool FeedPreviewPanel(BrowserWindow& window, bool late, bool force) {
  // No Preview panel: nothing to feed.
  return Calls().feedPreviewPanel && Calls().feedPreviewPanel(window, late, force);
}

void RedrawCollectionLists(BrowserWindow& window) {
  if (Calls().redrawCollectionLists)
    return Calls().redrawCollectionLists(window);
  Record("redraw collection lists");
}

Tarvo::CString GetCallingApplication() {
  return Calls().callingApplication ? Calls().callingApplication() : Tarvo::CString();
}

void SendNodesToImageEditor(const KelvraCore::NodeList& nodes) {
  if (Calls().imageEditor)
    return Calls().imageEditor(nodes);
  Record("editor " + std::to_string(nodes.size()));
}

void RunRawConverterSession(BrowserWindow& window, const KelvraCore::NodeList& nodes,
                            const OpenTarget& target, KelvraCore::NodeList& deletions) {
  if (Calls().rawConverterSession)
    return Calls().rawConverterSession(window, nodes, target, deletions);
  Record("raw converter " + std::to_string(nodes.size()));
}

} // namespace KelvraUI
