//===- application/panels/KeywordEdits.cpp --------------------------------===//
#include "application/panels/KeywordEdits.h"

#include <utility>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/NodeTests.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {
namespace {

KeywordEditCalls& Calls() {
  static KeywordEditCalls calls;
  return calls;
}

} // namespace

KeywordEditCalls SetKeywordEditCalls(const KeywordEditCalls& calls) {
  return std::exchange(Calls(), calls);
}

void QueueAddKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                     const Tarvo::CString& path, bool writeHierarchical,
                     const Tarvo::CString& outputDelimiter, bool readHierarchical) {
  if (node && Calls().addKeyword)
    Calls().addKeyword(node, name, path, writeHierarchical, outputDelimiter, readHierarchical);
}

void QueueRemoveKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                        const Tarvo::CString& path, bool writeHierarchical,
                        const std::vector<Tarvo::CString>& inputDelimiters,
                        bool readHierarchical) {
  if (node && Calls().removeKeyword)
    Calls().removeKeyword(node, name, path, writeHierarchical, inputDelimiters, readHierarchical);
}

void QueuePropertyEdit(const KeywordEditNode& node, const Tarvo::CString& ns,
                       const Tarvo::CString& property, const Tarvo::CString& value) {
  if (node && Calls().propertyEdit)
    Calls().propertyEdit(node, ns, property, value);
}

void ScheduleKeywordCommit(BrowserWindow* window) {
  if (Calls().scheduleCommit)
    Calls().scheduleCommit(window);
}

bool HasPendingKeywordEdits() { return Calls().hasPendingEdits && Calls().hasPendingEdits(); }

int CheckMetadataWriteAbility(BrowserWindow* window) {
  if (Calls().writeCheck)
    return Calls().writeCheck(window);
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return 0;
  for (const auto& node : adapter->GetSelection(false))
    if (node && NodeCanSetXmp(node, CoreArgHandle()) == 1)
      return 1;
  return 0;
}

} // namespace KelvraUI
