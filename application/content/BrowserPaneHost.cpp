//===- application/content/BrowserPaneHost.cpp - The pane's script events ===//
#include "application/content/BrowserPaneHost.h"

namespace KelvraUI {

namespace {
PaneScriptEvents& Calls() {
  static PaneScriptEvents calls;
  return calls;
}
} // namespace

const PaneScriptEvents& GetPaneScriptEvents() { return Calls(); }

PaneScriptEvents SetPaneScriptEvents(const PaneScriptEvents& calls) {
  const PaneScriptEvents old = Calls();
  Calls() = calls;
  return old;
}

bool BrowserPaneHost::DispatchDocumentEvent(const char* event, const char* key, const char* value) {
  BrowserWindow* window = GetWindow();
  const PaneScriptEvents& calls = GetPaneScriptEvents();
  return window != nullptr && calls.documentEvent != nullptr &&
         calls.documentEvent(window, event, key, value);
}

bool BrowserPaneHost::DispatchHoverEvent(const BrowserNodeRef& node, bool& hasTipText,
                                         Tarvo::CString& tipText) {
  hasTipText = false;
  BrowserWindow* window = GetWindow();
  const PaneScriptEvents& calls = GetPaneScriptEvents();
  std::map<Tarvo::CString, Tarvo::CString> result;
  if (window == nullptr || !node || calls.thumbnailEvent == nullptr ||
      !calls.thumbnailEvent(window, node, "hover", result))
    return false;
  if (const auto tip = result.find(Tarvo::CString("tipText")); tip != result.end()) {
    hasTipText = true;
    tipText = tip->second;
  }
  return true;
}

} // namespace KelvraUI
