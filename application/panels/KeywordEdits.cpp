//===- application/panels/KeywordEdits.cpp --------------------------------===//
#include "application/panels/KeywordEdits.h"

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/NodeTests.h"
#include "application/shell/KeywordEditServices.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI {

// Finds the keyword edit services for a window, falling back to the unset ones for null, and uses
// them to tell whether the window's selection can take metadata.
KeywordEditServices& KeywordEdits(const BrowserWindow* window) {
  return (window != nullptr ? window->GetServices() : UnsetServices()).KeywordEdits();
}

int CheckMetadataWriteAbility(BrowserWindow* window) {
  const int answer = KeywordEdits(window).WriteCheck(window);
  // Any answer but kNoWriteCheck is final; the selection is tested here only without one.
  if (answer != KeywordEditServices::kNoWriteCheck)
    return answer;
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return 0;
  // One node that can take XMP is enough; null nodes are skipped.
  for (const auto& node : adapter->GetSelection(false))
    if (node && NodeCanSetXmp(node, CoreArgHandle()) == 1)
      return 1;
  return 0;
}

} // namespace KelvraUI
