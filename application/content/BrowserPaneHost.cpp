//===- application/content/BrowserPaneHost.cpp - The pane's script events ===//
#include "application/content/BrowserPaneHost.h"

#include "application/content/ContentSource.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/ScriptServices.h"

namespace KelvraUI {

// Gives a pane host its basic answers and forwards pane events to scripts. GetServices hands out
// one static object, so the reference stays valid between calls. Both dispatchers need a window
// and return false without one, before the script service is reached.
const ApplicationServices& BrowserPaneHost::GetServices() {
  static const ApplicationServices none;
  return none;
}

const std::vector<SortCriterion>& BrowserPaneHost::GetSortCriteria() {
  return KelvraUI::GetSortCriteria(false);
}

bool BrowserPaneHost::DispatchDocumentEvent(const char* event, const char* key, const char* value) {
  BrowserWindow* window = GetWindow();
  return window != nullptr && GetServices().Scripts().SendPaneDocumentEvent(window, event, key, value);
}

bool BrowserPaneHost::DispatchHoverEvent(const BrowserNodeRef& node, bool& hasTipText,
                                         Tarvo::CString& tipText) {
  // Cleared before any check, so a failed dispatch cannot leave an old flag standing. tipText is
  // written only when a script supplied one, so callers should read it only if hasTipText is true.
  hasTipText = false;
  BrowserWindow* window = GetWindow();
  std::map<Tarvo::CString, Tarvo::CString> result;
  if (window == nullptr || !node || !GetServices().Scripts().SendPaneThumbnailEvent(window, node, "hover", result))
    return false;
  if (const auto tip = result.find(Tarvo::CString("tipText")); tip != result.end()) {
    hasTipText = true;
    tipText = tip->second;
  }
  return true;
}

NoWindowPaneHost::NoWindowPaneHost() : fSource(std::make_unique<NodeCacheContentSource>()) {}

NoWindowPaneHost::~NoWindowPaneHost() = default;

} // namespace KelvraUI
