//===- application/content/BrowserDragDropTransaction.h - A drop's stack ---===//
//
// STAND-IN for the drop transaction of the content pane's drop and reorder
// (a drop that reorders, restacks, copies or moves items), which replaces
// these fields with its own and keeps ChooseTargetStack. Here it holds only
// what choosing the stack that dropped cells end in reads and sets: the
// shown index the drop goes before, the dragged selection's first and last
// shown index and count, and the answers.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERDRAGDROPTRANSACTION_H
#define APPLICATION_CONTENT_BROWSERDRAGDROPTRANSACTION_H

#include <cstdint>
#include <map>

namespace KelvraUI {

class BrowserPane;

struct BrowserDragDropTransaction {
  explicit BrowserDragDropTransaction(BrowserPane& pane) : pane(pane) {}

  /// Inserting inside a stack joins it; a selection of one group dropped
  /// at its own group's edge stays within its own group.
  void ChooseTargetStack();

  BrowserPane& pane;
  long insertIndex = 0;
  long selectionFirst = -1, selectionLast = -1;
  int32_t selectionCount = 0;
  bool orderChanged = false;
  bool withinOwnStack = false;
  int32_t targetStack = 0;
  std::map<int32_t, int32_t> movedPerStack;
  std::map<int32_t, bool> stackChanges;
};

} // namespace KelvraUI

#endif
