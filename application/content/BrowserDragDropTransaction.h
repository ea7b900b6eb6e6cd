//===- application/content/BrowserDragDropTransaction.h - One reorder drop ===//
//
// The record of one reorder drop in the content pane: the dragged cells are
// taken out of the shown cells (last index first) and put back at the
// insert index, entering, leaving or keeping their stacks.
//
//   ChooseTargetStack     the stack the cells end in (0 none), whether the
//                         folder's plain order changes, and whether the
//                         selection stays within its own stack
//   TakeOutSelectedCells  removes the selected shown cells; a stack whose
//                         top leaves gets the next shown member as its top;
//                         per stack, whether its cells change membership
//   InsertMovedCells      puts the cells back at the insert index in their
//                         former order (the hidden members of a whole-
//                         selected collapsed stack go with its top) and
//                         reports the usage events, each once
//
// A local object of the drop; main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERDRAGDROPTRANSACTION_H
#define APPLICATION_CONTENT_BROWSERDRAGDROPTRANSACTION_H

#include <cstdint>
#include <map>
#include <vector>

namespace KelvraUI {

class BrowserCell;
class BrowserPane;

class BrowserDragDropTransaction {
public:
  /// insertIndex is the shown index the cells go before (the cell count
  /// for after the last cell).
  BrowserDragDropTransaction(BrowserPane* pane, long insertIndex);
  virtual ~BrowserDragDropTransaction();

  /// Inserting inside a stack joins it; a selection of one group dropped
  /// at its own group's edge stays within its own group.
  void ChooseTargetStack();
  void TakeOutSelectedCells();
  void InsertMovedCells();

  BrowserPane* pane;
  long insertIndex;
  long firstSelected = -1, lastSelected = -1, selectedCount = 0;
  std::vector<BrowserCell*> movedCells;
  std::map<int32_t, int32_t> movedPerStack;
  std::map<int32_t, bool> stackChanges;
  bool orderChanged = false;
  bool stacksChanged = false;
  bool withinOwnStack = false;
  int32_t targetStack = 0;
  /// The usage events InsertMovedCells reported, in their order.
  std::vector<const char*> events;
};

} // namespace KelvraUI

#endif
