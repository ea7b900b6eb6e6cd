//===- application/content/PaneDragDrop.cpp - Drops into and drags out of the pane ===//
//
// The content pane as a drop receiver (the drop position, the insertion
// bar and the highlighted cell, reorders that restack cells, drops into a
// collapsed stack, transfers onto folders and collections as undoable
// tasks, the drag auto-scroll) and as a drag source (the hit box of a
// press, the dragged cells, the fanned slides, the Trash and the
// revalidation after a drag that left the program).
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneDragDrop.h"

#include "application/content/BrowserPane.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserDragDropTransaction.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/PreviewNotices.h"
#include "application/content/SortRules.h"
#include "application/content/XmlStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UsageLogging.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/NodeDrag.h"
#include "core/services/Operator.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDrag.h"
#include "framework/drawing/CRegion.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CTask.h"
#include "framework/windows/CDesktop.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;

namespace {

// Passed as the group to each LogUsageEvent call here, so the events of reorders, stack drops and
// transfers share one heading.
constexpr const char* kDropGroup = "BrowserPane::DragDrop";
// Depth of the strip at the leading and trailing edge of a cell that accepts drops. Inside the
// strip a reorder drag inserts beside the cell, between the strips it drops onto it.
constexpr int32_t kEdgeBand = 10;
constexpr int32_t kCapabilityCanDelete = 0x4;
constexpr int32_t kCapabilityCanEject = 0x40;
// Wait before the windows are revalidated after a drop that no pane of this program took.
constexpr double kRevalidatePeriod = 0.2;
// The auto-scroll waits this long before its first step, so a drag that only crosses the edge band
// does not move the view. After a step that moved the view, the shorter period below takes over.
constexpr double kAutoScrollDelay = 0.3;
constexpr double kAutoScrollPeriod = 0.005;

// The set holds plain pointers and owns nothing. A pane must be taken out through RegisterLivePane
// before it is destroyed, or ClearDragOutPendingInAllPanes would follow a dead pointer.
std::set<BrowserPane*>& LivePanes() {
  static std::set<BrowserPane*> panes;
  return panes;
}

bool DesktopIsModal() {
  // Asks for the desktop without insisting on one; a null answer counts as not modal.
  const Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  return desktop != nullptr && desktop->InModalState();
}

/// Inside with every edge counted in.
bool WithinInclusive(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Folds zero and negative stack numbers into 0, so 0 stands for "in no stack" wherever keys are
// compared or used in the maps of the transaction.
int32_t StackKey(const BrowserCell* cell) {
  const int32_t n = cell->GetStackNumber();
  return n > 0 ? n : 0;
}

/// Hands an operator's task to the task stack, which performs it and keeps
/// it for undo; without an operator nothing runs.
void DoOperatorTask(const KelvraCore::OperatorRef& op, Tarvo::CTask* task) {
  // Ownership is taken before the operator is tested, because callers have already built the task
  // with new. With a null operator the task is freed here instead of leaking.
  std::unique_ptr<Tarvo::CTask> owned(task);
  if (op)
    GetUndoStack().Do(owned.release());
}

} // namespace

PaneDragDrop::PaneDragDrop(BrowserPane& pane, PaneSite& site) : fPane(pane), fSite(site) {}

PaneDragDrop::~PaneDragDrop() = default;

// Both timers carry a plain pointer to this object as their callback data, so they have to be gone
// before the object or its pane is.
void PaneDragDrop::ReleaseTimers() {
  fRevalidateTimer.reset();
  fAutoScrollTimer.reset();
}

// Live panes ---------------------------------------------------------------------------

void PaneDragDrop::RegisterLivePane(BrowserPane* pane, bool live) {
  if (live)
    LivePanes().insert(pane);
  else
    LivePanes().erase(pane);
}

// DragDrop calls this from the receiving pane, which need not be the pane the drag came from. The
// source is still inside its Drag call then, and on return it finds the flag cleared and starts no
// revalidation.
void PaneDragDrop::ClearDragOutPendingInAllPanes() {
  for (BrowserPane* pane : LivePanes())
    pane->Drags().fDragOutPending = false;
}

// Drop targets ---------------------------------------------------------------------------

bool BrowserCell::AcceptsDrop(Tarvo::CDrop& drop) {
  // The top of a collapsed stack takes cells into the stack, not files into its node. It therefore
  // accepts only drags that began in this same pane, and only where the current node supports a
  // user order.
  if (IsCollapsedStackTop()) {
    const BrowserNodeRef current = GetPane().GetCurrentNode();
    return GetPane().Drags().IsDragFromHere() && current && current->SupportsUserSortOrder();
  }
  // The question to the node comes before the modal test, and asking may change the action of the
  // drop; DropTransfer reads the action back after the same call.
  return fNode && fNode->WouldAcceptDrop(drop) && !DesktopIsModal();
}

// Turns a point into one of two answers: dropCell for a drop onto a cell, or marker for an
// insertion before that cell. True means exactly one of them is set, false means neither. The
// marker may be kAfterLastCell, a sentinel that must be compared and never dereferenced.
bool PaneDragDrop::LocateDropPosition(Tarvo::CDrop& drop, const CPointL& where, long& dropCell,
                                      BrowserCell*& marker) {
  dropCell = -1;
  marker = nullptr;
  CRectL view;
  fPane.GetView(view);
  CRectL range;
  if (!fPane.DrawRectToCellRange(view, range))
    return false;
  // One visible column means the cells run downwards, so halves and edge strips are measured by y
  // instead of x. GetInsertionMarkRect makes the same choice, and the two must agree for the bar
  // to show where the cells will land.
  const bool singleColumn = range.left == range.right;
  const BrowserNodeRef current = fPane.GetCurrentNode();
  // Insertion between cells needs a drag from this pane and a folder that can keep a user order.
  // Otherwise a hit cell is considered only as a target to drop onto.
  const bool userOrder = fDragFromHere && current && current->SupportsUserSortOrder();
  for (long row = range.top; row <= range.bottom; ++row) {
    const CRectL rowFrame = fPane.GetCellFrame(CPointL(range.left, row));
    // Above the first visible row a drag from this pane inserts before the first cell of that row,
    // not before the first cell of the pane, which may be scrolled out of view.
    if (row == range.top && where.y < rowFrame.top && fDragFromHere) {
      marker = fPane.GetShownCell(fPane.CellToIndex(CPointL(0, row)));
      if (marker == nullptr)
        marker = BrowserPane::kAfterLastCell;
      return true;
    }
    if (where.y < rowFrame.top || where.y > rowFrame.bottom)
      continue;
    for (long column = range.left; column <= range.right; ++column) {
      const CPointL position(column, row);
      const CRectL frame = fPane.GetCellFrame(position);
      if (!WithinInclusive(frame, where))
        continue;
      const long index = fPane.CellToIndex(position);
      BrowserCell* cell = fPane.GetShownCell(index);
      // An empty slot behind the last cell. A drag from this pane inserts at the end there; for a
      // foreign drag the slot is no target and the search goes on.
      if (cell == nullptr) {
        if (fDragFromHere) {
          marker = BrowserPane::kAfterLastCell;
          return true;
        }
        continue;
      }
      // Selected cells are the ones being dragged, so they are no reference for an insertion and
      // go on to the plain hit test below.
      const bool reorder = userOrder && !cell->IsSelected();
      if (reorder && !cell->AcceptsDrop(drop)) {
        // A cell that cannot take the drop is split at its middle. With left 100 and width 80, x =
        // 139 inserts before the cell and x = 140 after it, so no point of the cell is without an
        // answer.
        const bool after = singleColumn ? where.y >= frame.top + frame.Height() / 2
                                        : where.x >= frame.left + frame.Width() / 2;
        if (!after) {
          marker = cell;
        } else {
          // "After this cell" is stored as "before the next one", so one place has one marker.
          // Only behind the last cell is the sentinel needed.
          BrowserCell* next = fPane.GetShownCell(index + 1);
          marker = next != nullptr ? next : BrowserPane::kAfterLastCell;
        }
        return true;
      }
      if (reorder && cell->GetNode()) {
        const int32_t lead = singleColumn ? frame.top : frame.left;
        const int32_t trail = singleColumn ? frame.bottom : frame.right;
        const int32_t at = singleColumn ? where.y : where.x;
        // A cell that accepts the drop keeps its middle for dropping onto it. With left 100 and
        // right 180, x from 100 to 110 inserts before, 170 to 180 inserts after, and 111 to 169
        // falls through to the cell itself.
        if (at >= lead && at <= lead + kEdgeBand) {
          marker = cell;
          return true;
        }
        if (at >= trail - kEdgeBand && at <= trail) {
          BrowserCell* next = fPane.GetShownCell(index + 1);
          marker = next != nullptr ? next : BrowserPane::kAfterLastCell;
          return true;
        }
      }
      // The hit was found by the frame of the cell, but a drop onto it needs the point inside its
      // rect too. The index is returned even if the cell would refuse; DragMove asks AcceptsDrop
      // before it lights the cell.
      if (WithinInclusive(fPane.GetCellRect(position), where)) {
        dropCell = index;
        return true;
      }
      return false;
    }
  }
  // No cell was hit, as in the gaps or below the last row. A drag from this pane then goes to the
  // end, a foreign one gets no position and is meant for the current node.
  if (fDragFromHere) {
    marker = BrowserPane::kAfterLastCell;
    return true;
  }
  return false;
}

Tarvo::CView* PaneDragDrop::DragTarget(const Tarvo::CDrop* drop) {
  if (drop != nullptr && fPane.GetHost().HasCurrentNode()) {
    const Tarvo::CDrop& d = *drop;
    // Tab drags are left to the base class. Other drags that carry something make the pane itself
    // the target, provided the host has a current node.
    const bool tab = dynamic_cast<const Tarvo::CTabDrag*>(d.GetDrag()) != nullptr;
    const bool items = d.DragReference() != nullptr || d.GetDrag() != nullptr;
    if (!tab && items)
      return &fPane;
  }
  return fPane.Tarvo::CCellSheet::DragTarget(drop);
}

void PaneDragDrop::DragEnter(const Tarvo::CDrop* drop) {
  // DragMove starts or stops the auto-scroll only when the state differs from where the pointer
  // is. Clearing the state here lets a new drag that enters inside the edge band start it.
  fSite.SetScrolling(false);
  fPane.Tarvo::CCellSheet::DragEnter(drop);
}

// The rectangle is worked out from the current fInsertionTarget, so a change of target needs one
// call before it to erase the old bar and one after it to draw the new one.
void PaneDragDrop::InvalidateInsertionMark() {
  if (CRectL mark; GetInsertionMarkRect(mark))
    fPane.InvalidateRegion(Tarvo::CRegion(mark));
}

// Runs in a fixed order: find the position, move the insertion bar, move the highlight, settle the
// drop action, then follow the edge band. The const is cast away because the answer to the drag
// source is written into the drop itself.
void PaneDragDrop::DragMove(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  CPointL where = drop.MouseState().Where();
  fPane.GlobalToLocal(where);
  long cellIndex = -1;
  BrowserCell* marker = nullptr;
  if (!LocateDropPosition(drop, where, cellIndex, marker))
    cellIndex = -1;
  if (marker != fInsertionTarget) {
    InvalidateInsertionMark();
    fInsertionTarget = marker;
    InvalidateInsertionMark();
  }
  // The pointer is still over the same cell. The lit cell is asked again all the same, since its
  // answer can change without a move to another cell, for instance when the desktop becomes modal.
  if (cellIndex == fHoverCellIndex) {
    if (BrowserCell* lit = fPane.GetShownCell(fDropCellIndex);
        lit != nullptr && !lit->AcceptsDrop(drop)) {
      const long was = fDropCellIndex;
      fDropCellIndex = -1;
      fPane.RedrawCell(was, false);
    }
  } else {
    // The old highlight goes first. The field is cleared before the redraw, so anything that reads
    // it while drawing no longer finds the cell lit.
    if (fDropCellIndex >= 0) {
      const long was = fDropCellIndex;
      fDropCellIndex = -1;
      fPane.RedrawCell(was, false);
    }
    BrowserCell* cell = fPane.GetShownCell(cellIndex);
    // In a drag from this pane a selected cell is part of what is dragged, so it is never lit as
    // its own target.
    if (cell != nullptr && cell->AcceptsDrop(drop) && (!fDragFromHere || !cell->IsSelected())) {
      fDropCellIndex = static_cast<int32_t>(cellIndex);
      fPane.RedrawCell(cellIndex, false);
    }
    fHoverCellIndex = static_cast<int32_t>(cellIndex);
  }
  // Without a lit cell the drop would go to the folder the pane shows. If that refuses, the action
  // becomes None.
  if (fDropCellIndex < 0) {
    const BrowserNodeRef current = fPane.GetCurrentNode();
    if (!current || !current->WouldAcceptDrop(drop) || DesktopIsModal())
      drop.SetDropAction(Tarvo::CDrag::kDragAction_None);
  }
  // Must follow the test above: a reorder needs no consent from the current node, so a set marker
  // turns a None from there back into Move.
  if (fInsertionTarget != nullptr)
    drop.SetDropAction(Tarvo::CDrag::kDragAction_Move);
  // The auto-scroll follows whether the pointer is in the band along the edges.
  CRectL view;
  fPane.GetView(view);
  int32_t dx = 0, dy = 0;
  const bool inZone = GetAutoScrollDelta(view, where, dx, dy);
  // The timer step gets no mouse event, so it works from the last point stored here while the
  // pointer rests.
  fAutoScrollPoint = where;
  // Acts only on entering or leaving the band. Starting on every move would reset the wait each
  // time, and the scroll would not begin while the pointer trembles.
  if (inZone != fPane.IsScrolling()) {
    if (fPane.IsScrolling())
      StopAutoScroll();
    else
      StartAutoScroll();
  }
}

// The edge band reaches beyond the view, so leaving is refused while the pointer is just outside
// but still in the band. That keeps the drag with this pane and the scroll running.
bool PaneDragDrop::DragConfirmLeave(const Tarvo::CDrop* d) {
  CPointL where = d->MouseState().Where();
  fPane.GlobalToLocal(where);
  CRectL view;
  fPane.GetView(view);
  int32_t dx = 0, dy = 0;
  return !GetAutoScrollDelta(view, where, dx, dy);
}

void PaneDragDrop::DragLeave(const Tarvo::CDrop*) {
  if (fInsertionTarget != nullptr) {
    // The bar has to be invalidated while the target is still set, as its rectangle comes from it.
    InvalidateInsertionMark();
    fInsertionTarget = nullptr;
    if (fPane.IsListView()) {
      fPane.InvalidateCellLayouts();
      fPane.Sorting().Resort();
    }
  }
  if (fDropCellIndex >= 0) {
    const long was = fDropCellIndex;
    fDropCellIndex = -1;
    fPane.RedrawCell(was, false);
  }
  // Forgetting the hovered index makes the next DragMove treat whatever cell it finds as new and
  // ask it afresh.
  fHoverCellIndex = -1;
  StopAutoScroll();
}

void PaneDragDrop::StartAutoScroll() {
  fSite.SetScrolling(true);
  if (!fAutoScrollTimer)
    fAutoScrollTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kAutoScrollDelay),
        [](Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
          static_cast<PaneDragDrop*>(data)->AutoScrollStep();
        },
        this);
  // Set even for a timer that already exists, because AutoScrollStep may have left it at the short
  // period.
  fAutoScrollTimer->SetPeriod(Tarvo::CSystemTime(kAutoScrollDelay));
  fAutoScrollTimer->StartTicking();
}

void PaneDragDrop::StopAutoScroll() {
  fSite.SetScrolling(false);
  fAutoScrollTimer.reset();
}

// Each tick works out the step again from the present view and the stored point. The scroll ends
// when the point has left the band or the view no longer moves.
void PaneDragDrop::AutoScrollStep() {
  CRectL view;
  fPane.GetView(view);
  int32_t dx = 0, dy = 0;
  if (!GetAutoScrollDelta(view, fAutoScrollPoint, dx, dy)) {
    StopAutoScroll();
    return;
  }
  const CRectL before = view;
  fPane.ScrollView(dx, dy, true, false);
  // The state is set again after the scroll, so that DragMove still sees a running auto-scroll and
  // does not start a second one.
  fSite.SetScrolling(true);
  fPane.GetView(view);
  if (view == before) {
    StopAutoScroll(); // the view cannot scroll further that way
    return;
  }
  // The first step that moved the view ends the long wait: from here on the period is 0.005
  // instead of 0.3.
  if (fAutoScrollTimer)
    fAutoScrollTimer->SetPeriod(Tarvo::CSystemTime(kAutoScrollPeriod));
}

// Drops ----------------------------------------------------------------------------------

void PaneDragDrop::DragDrop(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  StopAutoScroll();
  fLastDropEvents.clear();
  // The insertion bar wins over a lit cell. Only without a bar is the drop a stack entry or a
  // transfer.
  if (fInsertionTarget != nullptr) {
    DropReorder();
  } else {
    // With no cell lit the index is -1 and the lookup is expected to give null, which DropTransfer
    // takes as a drop into the current node.
    BrowserCell* lit = fPane.GetShownCell(fDropCellIndex);
    bool transfer = true;
    if (lit != nullptr && lit->IsCollapsedStackTop()) {
      // False means the stack took nothing and nothing was changed, so the drop still goes on as a
      // transfer to the node of the top cell.
      const bool joined = DropIntoCollapsedStack(lit, drop);
      LogUsageEvent("EnterCollapsedStack", kDropGroup);
      fLastDropEvents = {"EnterCollapsedStack"};
      if (joined) {
        fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
        // Cells in front of the stack may have been taken out, so the stored index of the lit cell
        // is looked up again.
        fDropCellIndex = static_cast<int32_t>(BrowserPane::IndexOfCell(fPane.Cells(), lit));
        fPane.SaveDirinfo(true, false);
        transfer = false;
      }
    }
    if (transfer)
      DropTransfer(drop, lit);
  }
  // Comes last and covers every branch: the drop landed inside the program, so the source pane
  // must not revalidate as if files had gone elsewhere.
  ClearDragOutPendingInAllPanes();
}

// The three steps of the transaction depend on their order. The target stack is read from the
// neighbours while all cells are still in place, the removal then corrects the insertion index,
// and the insertion uses what both have recorded.
void PaneDragDrop::DropReorder() {
  const long count = fPane.GetShownCellCount();
  const long insertIndex = fInsertionTarget == BrowserPane::kAfterLastCell
                               ? count
                               : BrowserPane::IndexOfCell(fPane.Cells(), fInsertionTarget);
  // The marked cell is no longer among the shown ones, so there is no place to insert and nothing
  // is touched.
  if (insertIndex < 0)
    return;
  BrowserDragDropTransaction drop(&fPane, insertIndex);
  fPane.GetSelected(drop.firstSelected, drop.lastSelected, drop.selectedCount);
  // Nothing selected means nothing to move; leaving here comes before any cell has been taken out.
  if (drop.selectedCount <= 0)
    return;
  drop.ChooseTargetStack();
  drop.TakeOutSelectedCells();
  drop.InsertMovedCells();
  fLastDropEvents = drop.events;
  // Cleared only now, since the insertion index above was derived from it.
  fInsertionTarget = nullptr;
  fPane.SaveDirinfo(true, false);
  if (drop.stacksChanged) {
    fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
    fPane.RebuildContent();
  }
  // A changed order of cells or whole stacks only lasts under the user order, so the pane switches
  // to it. A move into or inside a stack leaves the chosen criterion alone and just sorts again.
  if (drop.orderChanged)
    fPane.Sorting().SetSortCriterionByKey(Tarvo::CString("user"), false, true);
  else
    fPane.Sorting().Resort();
  if (fPane.GetHost().IsFilterListVisible())
    fPane.RefreshFilterPanel();
  fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
  fSite.ReportSelectionChange();
  fPane.RedrawView(false);
}

void PaneDragDrop::DropTransfer(Tarvo::CDrop& drop, BrowserCell* lit) {
  const BrowserNodeRef node = lit != nullptr ? lit->GetNode() : fPane.GetCurrentNode();
  // The node's model sets the action by the keys and what the drag allows.
  const bool accepts = node && node->WouldAcceptDrop(drop);
  // Read only after WouldAcceptDrop has run, because that call settles between copy and move. An
  // earlier read could give the action of another target.
  const long action = drop.GetDropAction();
  if (!accepts ||
      (action != Tarvo::CDrag::kDragAction_Copy && action != Tarvo::CDrag::kDragAction_Move)) {
    // Writes the refusal back into the drop, so that the drag does not report a copy or move that
    // did not happen.
    drop.SetDropAction(Tarvo::CDrag::kDragAction_None);
    return;
  }
  const KelvraCore::OperatorRef op =
      node->Drop(drop, KelvraCore::CallbackRef(), 0, false, Tarvo::CString());
  BrowserWindow* window = fPane.GetHost().GetWindow();
  // A collection gets the items added whether the action is copy or move, so this test stands
  // before the choice between the two tasks. This branch logs no usage event.
  if (node->IsArbitraryCollection(nullptr)) {
    DoOperatorTask(op, new CollectionAddTask(op));
    fPane.GetHost().RedrawCollectionsAndFavorites();
    return;
  }
  if (action == Tarvo::CDrag::kDragAction_Copy) {
    DoOperatorTask(op, new CopyTask(fPane.GetHost().GetServices(), window, op, false));
    LogUsageEvent("BrowserPaneCopy", kDropGroup);
    fLastDropEvents.push_back("BrowserPaneCopy");
  } else {
    DoOperatorTask(op, new MoveTask(fPane.GetHost().GetServices(), window, op, true));
    LogUsageEvent("BrowserPaneMove", kDropGroup);
    fLastDropEvents.push_back("BrowserPaneMove");
  }
}

// Collects the selected cells, with the hidden members of wholly selected collapsed stacks, out of
// the shown and hidden lists, then puts them behind the last hidden member of the target. The
// early false returns come before any change, so the caller can still treat the drop as a
// transfer.
bool PaneDragDrop::DropIntoCollapsedStack(BrowserCell* top, Tarvo::CDrop& drop) {
  const Tarvo::CDrag* drag = drop.GetDrag();
  if (top == nullptr || drag == nullptr || drag->SourceView() != &fPane ||
      top->GetStackNumber() < 1)
    return false;
  const int32_t target = top->GetStackNumber();
  std::vector<BrowserCell*> collected; // last selected first
  bool announced = false;
  // Walks backwards so that a removal at i does not shift the cells still to be visited.
  for (long i = fPane.GetShownCellCount() - 1; i >= 0; --i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    if (cell == nullptr || !cell->IsSelected() || cell == top)
      continue;
    KelvraStack* stack = cell->GetStack();
    if (stack == nullptr) {
      fPane.Cells()->Remove(static_cast<unsigned long>(i));
      cell->SetStackNumber(0);
      collected.push_back(cell);
      continue;
    }
    const int32_t n = cell->GetStackNumber();
    const bool wasTop = stack->topCell == cell;
    if (cell->IsWholeStackSelected()) {
      if (wasTop && !stack->expanded) {
        // The hidden members of a stack lie side by side, so the walk from the last one stops at
        // the first cell with another number. Going backwards keeps them in the same last-first
        // order as the outer loop, with the top cell following after them.
        for (long j = fPane.FindLastHiddenMember(fPane.GetHiddenBlock(), n);
             j >= 0 && j < fPane.GetHiddenCellCount(); --j) {
          BrowserCell* member = fPane.GetHiddenCell(j);
          if (member == nullptr || member->GetStackNumber() != n)
            break;
          fPane.GetHiddenBlock()->Remove(static_cast<unsigned long>(j));
          fPane.RemoveFromStack(member, false);
          collected.push_back(member);
        }
      }
      cell->SetWholeStackSelected(false);
      announced = true;
    }
    fPane.Cells()->Remove(static_cast<unsigned long>(i));
    collected.push_back(cell);
    // The link to the top is cut before the cell leaves, so the stack does not keep pointing to a
    // cell that now belongs elsewhere.
    if (wasTop)
      stack->topCell = nullptr;
    fPane.RemoveFromStack(cell, false);
    if (stack->GetMemberCount() == 1) {
      // One member left: the stack dissolves into a plain cell.
      BrowserCell* last = stack->topCell;
      // In a collapsed stack the one remaining member is in the hidden list. It has to move to the
      // shown cells, or it would vanish from the pane once its stack is gone.
      if (last == nullptr && !stack->expanded) {
        const long first = fPane.FindFirstHiddenMember(fPane.GetHiddenBlock(), n);
        last = fPane.GetHiddenCell(first);
        if (last != nullptr && last->GetStackNumber() == n) {
          fPane.GetHiddenBlock()->Remove(static_cast<unsigned long>(first));
          fPane.Cells()->Append(last);
          last->SetInShownList(true);
        } else {
          last = nullptr;
        }
      } else if (last == nullptr) {
        // In an expanded stack whose top was just removed, the remaining member has slid into
        // position i. The stack number is checked because a cell of another stack, or none, may
        // stand there.
        BrowserCell* next = fPane.GetShownCell(i);
        last = next != nullptr && next->GetStackNumber() == n ? next : nullptr;
      }
      if (last != nullptr) {
        stack->topCell = nullptr;
        fPane.RemoveFromStack(last, false);
      }
      stack->RemoveMembers(stack->GetMemberCount());
    }
  }
  if (announced)
    fSite.ReportSelectionChange();
  // Into the hidden cells right after the target's last member, in the
  // order they had.
  long at = fPane.FindLastHiddenMember(fPane.GetHiddenBlock(), target);
  if (at < 0)
    at = fPane.GetHiddenCellCount();
  else if (BrowserCell* last = fPane.GetHiddenCell(at);
           last != nullptr && last->GetStackNumber() == target)
    ++at;
  // Reading the list backwards restores the order on screen. With A at 2 and C at 5 selected, the
  // loop collected C, A; here A goes in first and C right behind it.
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
    BrowserCell* cell = *it;
    // The cells are now out of sight, so they are deselected; a hidden cell left selected would be
    // part of later commands without the user seeing it.
    cell->SetSelected(false);
    cell->SetStackNumber(target);
    cell->SetInShownList(false);
    fPane.ForgetNodeInFilter(cell->GetNode(), true);
    fPane.GetHiddenBlock()->Insert(static_cast<unsigned long>(at++), cell);
  }
  fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
  fPane.RebuildContent();
  fPane.Sorting().Resort();
  fSite.ReportSelectionChange();
  return true;
}

// The reorder transaction ------------------------------------------------------------------

BrowserDragDropTransaction::BrowserDragDropTransaction(BrowserPane* p, long index)
    : pane(p), insertIndex(index) {}

BrowserDragDropTransaction::~BrowserDragDropTransaction() = default;

// Compares the stacks on both sides of the insertion point. The same key on both sides means the
// moved cells join that stack, or stay free if it is 0. At a border they join only if the
// selection starts and ends in one of the two neighbours; otherwise the target is 0.
void BrowserDragDropTransaction::ChooseTargetStack() {
  orderChanged = true;
  targetStack = 0;
  auto numberAt = [this](long index) {
    BrowserCell* cell = pane->GetShownCell(index);
    return cell != nullptr ? StackKey(cell) : 0;
  };
  // The ends of the list count as free cells, so an insertion at the very front or back can only
  // join a stack through the selection's own key.
  const int32_t a = insertIndex <= 0 ? 0 : numberAt(insertIndex - 1);
  const int32_t b = insertIndex >= pane->GetShownCellCount() ? 0 : numberAt(insertIndex);
  if (a == b) {
    targetStack = b;
  } else if (BrowserCell* first = pane->GetShownCell(firstSelected),
             *last = pane->GetShownCell(lastSelected);
             first != nullptr && last != nullptr && StackKey(first) == StackKey(last) &&
             (a == StackKey(first) || b == StackKey(first))) {
    // Example: the neighbours have keys 3 and 0. A cell from stack 3 stays in stack 3, now as its
    // last member, while a cell from stack 5 leaves its stack and becomes free. The key may also
    // be 0, for a free cell put down beside a stack.
    const int32_t s = StackKey(first);
    targetStack = s;
    withinOwnStack = true;
    // Filled in here because TakeOutSelectedCells skips its own bookkeeping for a move within the
    // own stack.
    movedPerStack[s] = static_cast<int32_t>(selectedCount);
    stackChanges[s] = false;
    if (s != 0)
      orderChanged = false;
  }
  // Moving cells into or inside a stack does not count as a new order of the pane, so DropReorder
  // keeps the current sort criterion.
  if (targetStack != 0)
    orderChanged = false;
}

// Removes the selected cells from last to first and notes for each stack whether its cells change
// membership. The cells keep their stack numbers and records until InsertMovedCells, which still
// needs them.
void BrowserDragDropTransaction::TakeOutSelectedCells() {
  Tarvo::CCellList* cells = pane->Cells();
  for (long i = lastSelected; i >= firstSelected && i >= 0; --i) {
    BrowserCell* cell = pane->GetShownCell(i);
    if (cell == nullptr || !cell->IsSelected())
      continue;
    cells->Remove(static_cast<unsigned long>(i));
    // Each removal in front of the insertion point pulls it forward. With index 5 and cells 6, 3
    // and 1 removed, it goes from 5 to 4 to 3.
    if (i < insertIndex)
      --insertIndex;
    movedCells.push_back(cell);
    if (withinOwnStack || cell->GetStackNumber() < 0)
      continue;
    const int32_t n = StackKey(cell);
    KelvraStack* stack = cell->GetStack();
    // The top of an expanded stack is leaving. After the removal, position i holds the cell that
    // followed, and selected members further down are already out, so this is the first member
    // that stays. If it belongs to another stack, none is left to be top.
    if (stack != nullptr && stack->topCell == cell && stack->expanded &&
        i < pane->GetShownCellCount()) {
      BrowserCell* next = pane->GetShownCell(i);
      stack->topCell = next != nullptr && next->GetStackNumber() == n ? next : nullptr;
      pane->ForgetNodeInFilter(cell->GetNode(), true);
      stacksChanged = true;
    }
    const int32_t moved = ++movedPerStack[n];
    bool changes = true;
    // A free cell changes membership only by entering a stack.
    if (n == 0) {
      changes = targetStack > 0;
    } else if (stack != nullptr && targetStack == 0 &&
               ((!stack->expanded && cell->IsWholeStackSelected()) ||
                (stack->expanded && moved >= stack->GetMemberCount()))) {
      // The stack moves as a whole and stays a stack. A collapsed one must be wholly selected; an
      // expanded one must have all its members taken. The entry is rewritten for each cell, so
      // with three members it reads true, true and finally false.
      changes = false;
    }
    stackChanges[n] = changes;
    if (!changes && targetStack != 0)
      orderChanged = false;
  }
}

// Puts every moved cell in at the same index. The list runs from last to first, so each cell
// pushes the earlier ones back: C, B, A all inserted at 2 end as A, B, C. Changes of stack
// membership are made just before each insertion.
void BrowserDragDropTransaction::InsertMovedCells() {
  enum {
    kCellSort,
    kCellEnterStack,
    kCellLeaveStack,
    kCellSwapStack,
    kStackCellSort,
    kStackSort,
    kEventCount
  };
  static const char* const kEvents[kEventCount] = {"CellSort",       "CellEnterStack",
                                                   "CellLeaveStack", "CellSwapStack",
                                                   "StackCellSort",  "StackSort"};
  // One flag per kind of event, so moving ten cells logs an event once and not ten times. The
  // names in the table must stay in the order of the enum, which indexes both.
  bool reported[kEventCount] = {};
  Tarvo::CCellList* cells = pane->Cells();
  Tarvo::CCellList* hidden = pane->GetHiddenBlock();
  XmlStack& stacks = pane->GetStacks();
  KelvraStack* targetRecord = targetStack > 0 ? stacks.GetStack(targetStack) : nullptr;
  const bool intoCollapsed = targetRecord != nullptr && !targetRecord->expanded;
  for (BrowserCell* cell : movedCells) {
    const int32_t n = StackKey(cell);
    const auto found = stackChanges.find(n);
    // A stack without an entry, as for cells with a negative number that TakeOutSelectedCells
    // passed over, counts as unchanged.
    const bool changes = found != stackChanges.end() && found->second;
    if (!changes) {
      if (targetStack > 0)
        reported[kStackCellSort] = true;
      else
        reported[n == 0 ? kCellSort : kStackSort] = true;
    } else {
      KelvraStack* stack = cell->GetStack();
      // The top of a collapsed stack carries members that are not among the moved cells, so they
      // have to be dealt with before the top itself changes stack.
      if (stack != nullptr && stack->topCell == cell && !stack->expanded) {
        if (cell->IsWholeStackSelected()) {
          // The hidden members go where their top goes.
          std::vector<BrowserCell*> members;
          // The index stays where it is, because each removal brings the next member to the same
          // position.
          for (long j = pane->FindFirstHiddenMember(hidden, n);
               j >= 0 && j < pane->GetHiddenCellCount();) {
            BrowserCell* member = pane->GetHiddenCell(j);
            if (member == nullptr || member->GetStackNumber() != n)
              break;
            hidden->Remove(static_cast<unsigned long>(j));
            members.push_back(member);
          }
          for (BrowserCell* member : members) {
            // Each member leaves the old stack before it gets the new number, since its number is
            // what ties it to a stack.
            pane->RemoveFromStack(member, false);
            member->SetStackNumber(targetStack);
          }
          // If the target is collapsed, the members have to join its hidden run. If it is
          // expanded, they are shown at the insertion point; the top is inserted at that same
          // index later and so ends up in front of them.
          if (intoCollapsed) {
            long at = pane->FindLastHiddenMember(hidden, targetStack);
            if (at < 0)
              at = pane->GetHiddenCellCount();
            else if (BrowserCell* last = pane->GetHiddenCell(at);
                     last != nullptr && last->GetStackNumber() == targetStack)
              ++at;
            for (BrowserCell* member : members) {
              member->SetInShownList(false);
              hidden->Insert(static_cast<unsigned long>(at++), member);
            }
          } else {
            long at = std::clamp(insertIndex, 0L, static_cast<long>(pane->GetShownCellCount()));
            for (BrowserCell* member : members) {
              member->SetInShownList(true);
              cells->Insert(static_cast<unsigned long>(at++), member);
            }
          }
          cell->SetWholeStackSelected(false);
        } else {
          // The stack stays behind with its next member on top.
          BrowserCell* next = pane->GetHiddenCell(pane->FindFirstHiddenMember(hidden, n));
          // The place for the new top is found by the current sorting and not by where the old top
          // was. -1 means there is no further member to show.
          const long position = next != nullptr && next->GetStackNumber() == n
                                    ? pane->Sorting().FindInsertPosition(cells, next)
                                    : -1;
          if (pane->PromoteNextMember(cell, position) && position >= 0 && position <= insertIndex)
            ++insertIndex;
        }
        stacksChanged = true;
      }
      if (n > 0 && n == targetStack) {
        reported[kStackCellSort] = true;
      } else if (n == 0 && targetStack > 0) {
        reported[kCellEnterStack] = true;
        pane->ForgetNodeInFilter(cell->GetNode(), true);
        cell->SetStackNumber(targetStack);
        stacksChanged = true;
      } else {
        stacksChanged = true;
        reported[targetStack < 1 ? kCellLeaveStack : kCellSwapStack] = true;
        // The record may already have a new top from the promotion above, so it is cleared only if
        // it still names this cell.
        if (KelvraStack* old = cell->GetStack(); old != nullptr && old->topCell == cell)
          old->topCell = nullptr;
        pane->RemoveFromStack(cell, false);
        cell->SetStackNumber(targetStack);
      }
    }
    // In a move within the own stack, a cell put in front of the stack's top must become the top
    // itself. Since all moved cells go in at this index, the last one handled, the first on
    // screen, ends up as top.
    if (withinOwnStack && targetStack > 0 && pane->GetShownCellCount() >= 2 && insertIndex >= 0 &&
        insertIndex < pane->GetShownCellCount()) {
      BrowserCell* there = pane->GetShownCell(insertIndex);
      if (KelvraStack* stack = there->GetStack(); stack != nullptr && stack->topCell == there) {
        pane->ForgetNodeInFilter(there->GetNode(), true);
        stack->topCell = cell;
        stacksChanged = true;
      }
    }
    // The index has been shifted by removals and promotions, so it is held within the list before
    // it is used as an unsigned position.
    const long at = std::clamp(insertIndex, 0L, static_cast<long>(pane->GetShownCellCount()));
    cell->SetInShownList(true);
    cells->Insert(static_cast<unsigned long>(at), cell);
    pane->SetCellCount(pane->GetShownCellCount(), 0, false, false);
  }
  for (int e = 0; e < kEventCount; ++e)
    if (reported[e]) {
      LogUsageEvent(kEvents[e], kDropGroup);
      events.push_back(kEvents[e]);
    }
}

// Dragging out -----------------------------------------------------------------------------

CRectL PaneDragDrop::GrowDragHitBox(const CRectL& thumbnail, const CRectL& imageFrame) {
  CRectL box = thumbnail;
  const int32_t w = std::min<int32_t>(imageFrame.Width(), 32);
  const int32_t h = std::min<int32_t>(imageFrame.Height(), 32);
  if (box.Width() < 32 && box.Width() < w) {
    const int32_t grow = (w - box.Width()) / 2;
    box.left -= grow;
    box.right += grow;
  }
  if (box.Height() < 32 && box.Height() < h)
    box.top = box.bottom - h;
  return box;
}

// At most three slides are fanned, and the last is upright: one gives 0, two give -10, 0, and
// three or more give -20, -10, 0. An empty selection gives an empty list, so callers must not take
// its front unchecked.
std::vector<int32_t> PaneDragDrop::DragSlideAngles(size_t count) {
  std::vector<int32_t> angles;
  if (count == 0)
    return angles;
  const int32_t used = static_cast<int32_t>(std::min<size_t>(count, 3));
  const int32_t start = used == 1 ? 0 : 10 - 10 * used;
  for (int32_t i = 0; i < used; ++i)
    angles.push_back(start + 10 * i);
  return angles;
}

// Turns the four corners of each slide about the middle of its bottom edge and joins the results
// with the upright slide. The angles advance by 20 degrees: from a start of -20, three slides are
// measured at -20, 0 and 20.
CRectL PaneDragDrop::DragImageBounds(int32_t w, int32_t h, int32_t startAngle, size_t slides) {
  CRectL box(0, 0, w, h);
  constexpr double kRadiansPerDegree = 0.01745277777777778;
  const double cx = w / 2.0, cy = h;
  for (size_t i = 0; i < slides; ++i) {
    const double a = (startAngle + 20.0 * static_cast<double>(i)) * kRadiansPerDegree;
    const double c = std::cos(a), s = std::sin(a);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& [x, y] : {std::pair<double, double>{0, 0},
                               {double(w), 0},
                               {0, double(h)},
                               {double(w), double(h)}}) {
      const double rx = cx + (x - cx) * c - (y - cy) * s;
      const double ry = cy + (x - cx) * s + (y - cy) * c;
      minX = std::min(minX, rx);
      minY = std::min(minY, ry);
      maxX = std::max(maxX, rx);
      maxY = std::max(maxY, ry);
    }
    const CRectL turned(static_cast<int32_t>(minX), static_cast<int32_t>(minY),
                        static_cast<int32_t>(maxX), static_cast<int32_t>(maxY));
    box = CRectL(std::min(box.left, turned.left), std::min(box.top, turned.top),
                 std::max(box.right, turned.right), std::max(box.bottom, turned.bottom));
  }
  return box;
}

// Null is an ordinary result here, for no cells, no slide picture or no drawing context.
// TrackCellDrag then drags an outline instead, so a failed image does not stop the drag.
std::unique_ptr<Draw2DImage> PaneDragDrop::MakeDragImage(const std::vector<BrowserCell*>& cells) {
  if (cells.empty())
    return nullptr;
  std::unique_ptr<Draw2DImage> slide;
  // Loading the picture may throw; it is caught here because the drag can go on without it.
  try {
    slide = std::make_unique<Draw2DImage>("slide_back");
  } catch (...) {
    return nullptr;
  }
  const int32_t w = slide->GetWidth(), h = slide->GetHeight();
  if (w <= 0 || h <= 0)
    return nullptr;
  const std::vector<int32_t> angles = DragSlideAngles(cells.size());
  const int32_t start = angles.front();
  const CRectL box = DragImageBounds(w, h, start, angles.size());
  Draw2DContext context(Draw2DContext::kBitmapARGB, box.Width(), box.Height());
  if (!context.IsValid())
    return nullptr;
  if (start != 0) {
    // Moves the bounding box to the origin of the bitmap, as turned slides reach into negative
    // coordinates. The three calls after it turn the drawing about the bottom middle of the slide.
    // A single slide starts at 0 and needs neither.
    context.Translate(static_cast<float>(-box.left), static_cast<float>(-box.top));
    context.Translate(w / 2.0f, static_cast<float>(h));
    context.Rotate(static_cast<float>(start));
    context.Translate(-w / 2.0f, static_cast<float>(-h));
  }
  for (size_t i = 0; i < angles.size(); ++i) {
    context.DrawImage(*slide, CRectL(0, 0, w, h), 1.0f);
    // Later slides cover earlier ones, and only the first three cells appear however many are
    // dragged.
    cells[i]->DrawImageInto(context, CRectL(10, 10, 104, 104));
    // Turns add up: the context keeps the rotation of the previous slide, so 10 degrees more each
    // time follows the steps of DragSlideAngles.
    context.Translate(w / 2.0f, static_cast<float>(h));
    context.Rotate(10.0f);
    context.Translate(-w / 2.0f, static_cast<float>(-h));
  }
  return context.MakeImage();
}

// Tells a press on the visible content of a cell from one on the blank space around it. Where it
// cannot tell, it answers true, so a cell that is not fully loaded can still be dragged.
bool PaneDragDrop::PressMayStartDrag(const CPointL& where, long index) {
  BrowserCell* cell = fPane.GetShownCell(index);
  if (cell == nullptr || fPane.GetRenderer() == nullptr)
    return true;
  const CRectL rect = fPane.GetCellRectAt(index);
  const CRectL thumbnail = fPane.GetRenderer()->GetThumbnailRect(*cell, rect);
  const CRectL info = fPane.GetRenderer()->CalcInfoRect(*cell, rect);
  const CRectL text = fPane.GetRenderer()->GetTextRect(*cell, rect);
  const uint8_t state = cell->GetRenditionState();
  CRectL box;
  bool withIcon = false;
  // A cell that is still waiting for its rendition is treated like one with an image, as its
  // thumbnail rect can already be asked for.
  if (cell->GetCachedImage() != nullptr || state == BrowserCell::kWaitingForDraft ||
      state == BrowserCell::kWaitingForQuality) {
    box = GrowDragHitBox(thumbnail, fPane.GetRenderer()->GetImageFrameRect(*cell, rect));
  } else if (state == BrowserCell::kNotExamined) {
    return true;
  } else {
    boost::shared_ptr<Tarvo::CMaskIcon> icon;
    const BrowserNodeRef& node = cell->GetNode();
    if (!node || !node->GetIcon(&icon, KelvraCore::CallbackRef()) || !icon || icon->Width() <= 0 ||
        icon->Height() <= 0) {
      // The icon is requested for next time, for containers with a higher priority than for files,
      // and this press is let through on the whole cell.
      if (node)
        node->RequestInfoset(KelvraCore::kIconInfoset,
                             node->IsContainer() ? KelvraCore::kPriorityNormal
                                                 : KelvraCore::kPriorityLow,
                             KelvraCore::kLevelUnlimited);
      return true;
    }
    const int32_t iw = static_cast<int32_t>(icon->Width()),
                  ih = static_cast<int32_t>(icon->Height());
    // Without an image the box is that of the icon centred in the thumbnail area: an icon 32 wide
    // in an area from 0 to 100 spans 34 to 66.
    const int32_t left = thumbnail.left + (thumbnail.Width() - iw) / 2;
    const int32_t top = thumbnail.top + (thumbnail.Height() - ih) / 2;
    box = CRectL(left, top, left + iw, top + ih);
    withIcon = true;
  }
  if (box.Contains(where) || info.Contains(where))
    return true;
  // The name text starts a drag only for cells with an image box; on a cell shown as an icon, a
  // press on the text does not.
  return !withIcon && text.Contains(where);
}

bool PaneDragDrop::TrackCellDrag(const Tarvo::CMouseClick& click) {
  long index = -1;
  if (fPane.GetCellByLocation(click.Where(), index) && !PressMayStartDrag(click.Where(), index)) {
    // A press on blank space with the button still held is handed on as a click on nothing. False
    // tells the caller that no drag took place.
    if (Tarvo::CMouse::ButtonDown())
      fPane.ClickNothing(click);
    return false;
  }
  if (!fPane.GetHost().AllowsDrags())
    return false;
  // The pointer must move by 5 first, so that a plain click with a slight shake does not become a
  // drag.
  if (!fPane.WaitMinDrag(click, CPointL(5, 5)))
    return false;
  bool result = false;
  {
    // The drag object lives only in this block, so it is gone before the flags are reset and the
    // preview panels resume.
    KelvraCore::NodeDrag drag(&fPane, Tarvo::CFlags<unsigned long>(0));
    std::vector<BrowserCell*> dragged;
    for (long i = 0; i < fPane.GetShownCellCount(); ++i) {
      BrowserCell* cell = fPane.GetShownCell(i);
      // A node may refuse to join the drag; its cell is then left out of the image and outline
      // too.
      if (!cell->IsSelected() || !cell->GetNode() || !cell->GetNode()->AddToDrag(drag))
        continue;
      NotifyPreviewPanelsOfNode(fPane.GetHost().GetServices().PreviewPanels(), cell->GetNode());
      // A collapsed stack that is wholly selected brings its hidden members along. If only its top
      // is selected, just the top is dragged.
      if (cell->IsCollapsedStackTop() && cell->IsWholeStackSelected()) {
        const int32_t n = cell->GetStackNumber();
        for (long j = fPane.FindFirstHiddenMember(fPane.GetHiddenBlock(), n);
             j >= 0 && j < fPane.GetHiddenCellCount(); ++j) {
          BrowserCell* member = fPane.GetHiddenCell(j);
          if (member == nullptr || member->GetStackNumber() != n)
            break;
          if (member->GetNode() && member->GetNode()->AddToDrag(drag))
            dragged.push_back(member);
        }
      }
      dragged.push_back(cell);
    }
    fLastDraggedCells = dragged;
    if (!dragged.empty()) {
      CPointL globalWhere = click.Where();
      fPane.LocalToGlobal(globalWhere);
      std::unique_ptr<Draw2DImage> image = MakeDragImage(dragged);
      if (image) {
        // Half the image size, negated, puts the middle of the image under the pointer.
        const CPointL offset(-image->GetWidth() / 2, -image->GetHeight() / 2);
        fLastDragImageSize = CPointL(image->GetWidth(), image->GetHeight());
        drag.SetDragImage(image->GetImage(), offset);
      } else {
        fLastDragImageSize = CPointL();
        CRectL view;
        fPane.GetView(view);
        Tarvo::CRegion outer, inner;
        for (BrowserCell* cell : dragged) {
          // Hidden stack members have no index among the shown cells and so add nothing to the
          // outline. Cells scrolled out of view are passed over as well.
          const long at = BrowserPane::IndexOfCell(fPane.Cells(), cell);
          if (at < 0)
            continue;
          const CRectL r = fPane.GetCellRectAt(at);
          if ((r & view).IsEmpty())
            continue;
          outer = Tarvo::CRegion(
              outer, Tarvo::CRegion(CRectL(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2)),
              Tarvo::CRegion::UnionF);
        }
        // Each cell was grown by 2 on every side; taking the joined area inset by 2 away from
        // itself leaves a frame 2 thick around the whole group.
        inner = outer;
        inner.Inset(2, 2);
        Tarvo::CRegion frame(outer, inner, Tarvo::CRegion::DifferenceF);
        fPane.LocalToGlobal(frame);
        drag.SetDragRegion(frame);
      }
      // Both flags must be set before Drag, because the pane's own drop methods run during that
      // call and read them to know that the cells are its own.
      fDragFromHere = true;
      fDragOutPending = true;
      Tarvo::CMouseClick global(click);
      global.SetWhere(globalWhere);
      result = drag.Drag(global, CPointL(0, 0));
      if (drag.HasStarted()) {
        // The Trash is handled by the pane itself, with its own delete and eject, so the alert and
        // the revalidation belong only to the other branch.
        if (drag.WasDroppedOnTrash()) {
          DropSelectionOnTrash();
        } else {
          if (drag.WasDropped() && !drag.AllItemsDelivered())
            ShowAlert(
                fPane.GetWindow(),
                Tarvo::CString(
                    "$$$/Kelvra/AlertText/IncompleteDragHead=Not all files were transferred.")
                    .ConvertZString(),
                Tarvo::CString(
                    "$$$/Kelvra/AlertText/IncompleteDragDesc=Some files were not synchronized "
                    "because the application you dragged to does not support Plimsy.  "
                    "Synchronize the files and try again.")
                    .ConvertZString());
          // The flag is still set only if no pane of this program took the drop, since DragDrop
          // clears it everywhere. The files then went to another program, and the windows are
          // checked again after a short wait.
          if (drag.WasDropped() && fDragOutPending)
            StartRevalidateTimer();
        }
        if (drag.WasDropped())
          fPane.GetHost().RedrawCollectionsAndFavorites();
      }
    }
  }
  // Reached from every path through the block, even when no node joined the drag, so later drags
  // from elsewhere are not taken for the pane's own.
  fDragFromHere = false;
  fDragOutPending = false;
  ResumePreviewPanels(fPane.GetHost().GetServices().PreviewPanels());
  return result;
}

void PaneDragDrop::DropSelectionOnTrash() {
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(true);
  KelvraCore::NodeList trash;
  for (const BrowserNodeRef& node : nodes) {
    if (!node)
      continue;
    // A volume that can be ejected is ejected and not deleted. One that cannot falls through to
    // the delete test like other nodes. Ejecting starts at once and does not go through the undo
    // stack.
    if (node->IsVolume() &&
        node->TestCapability(kCapabilityCanEject, KelvraCore::CallbackRef()) != 0) {
      if (KelvraCore::OperatorRef eject =
              node->Eject(KelvraCore::CallbackRef(), 0, false, Tarvo::CString()))
        eject->Start();
      continue;
    }
    if (node->TestCapability(kCapabilityCanDelete, KelvraCore::CallbackRef()) != 0)
      trash.push_back(node);
  }
  // All deletable nodes go in one call, so they are handled as one deletion; with none, no command
  // is issued.
  if (!trash.empty())
    fPane.SelectionCommands().DeleteNodes(trash, 1, true);
}

void PaneDragDrop::StartRevalidateTimer() {
  if (!fRevalidateTimer)
    fRevalidateTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kRevalidatePeriod),
        [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
          // Stopping in the first tick makes this a one-shot. The timer object is kept, and the
          // next drag out starts it again.
          timer.StopTicking();
          static_cast<PaneDragDrop*>(data)->fPane.GetHost().RevalidateWindows();
        },
        this);
  fRevalidateTimer->StartTicking();
  // Starts the wait afresh, so a second drop shortly after the first is followed by a full period.
  fRevalidateTimer->ResetTime();
}

bool PaneDragDrop::GetAutoScrollDelta(const CRectL& view, const Tarvo::CPointL& point, int32_t& dx,
                                      int32_t& dy) {
  // DEPTH is how far the point lies into the band that starts 60 pixels
  // inside an edge and ends 30 outside it; the step grows with its square.
  auto step = [](int32_t depth) { return depth >= 0 && depth <= 90 ? depth * depth / 130 : 0; };
  // With the right edge at 500, x = 500 has depth 60 and gives 3600 / 130 = 27; x = 530 gives 62,
  // and x = 531 gives 0. Integer division makes depths below 12 give 0 as well, so the scroll
  // starts a little inside the band.
  dx = dy = 0;
  const int32_t x = point.x, y = point.y;
  // Each axis counts only while the other coordinate lies within the view, so a point outside past
  // a corner does not scroll. In a view narrower than both bands together, the two steps work
  // against each other and cancel in the middle.
  if (view.top <= y && y <= view.bottom)
    dx = step(x - view.right + 60) - step(view.left - x + 60);
  if (view.left <= x && x <= view.right)
    dy = step(y - view.bottom + 60) - step(view.top - y + 60);
  return dx != 0 || dy != 0;
}

bool PaneDragDrop::GetInsertionMarkRect(CRectL& rect) const {
  if (fInsertionTarget == nullptr)
    return false;
  const bool after = fInsertionTarget == BrowserPane::kAfterLastCell;
  // For the sentinel the bar goes on the far edge of the last cell. In an empty pane the index
  // becomes -1, so there is no bar.
  const long index = after ? fPane.GetShownCellCount() - 1
                           : BrowserPane::IndexOfCell(fPane.Cells(), fInsertionTarget);
  if (index < 0)
    return false;
  const CRectL cell = fPane.GetCellRectAt(index);
  CRectL view;
  fPane.GetView(view);
  CRectL range;
  // When the view covers no cells, the column count of the sheet decides the direction instead.
  const bool singleColumn =
      fPane.DrawRectToCellRange(view, range) ? range.left == range.right : fPane.Matrix().x <= 1;
  if (singleColumn) {
    const int32_t edge = after ? cell.bottom : cell.top;
    // The bar is 4 thick and centred on the edge: for a cell whose top is 200 it runs from 198 to
    // 202, over the border between two neighbours.
    rect = CRectL(cell.left, edge - 2, cell.right, edge + 2);
  } else {
    const int32_t edge = after ? cell.right : cell.left;
    rect = CRectL(edge - 2, cell.top, edge + 2, cell.bottom);
  }
  return true;
}

} // namespace KelvraUI
