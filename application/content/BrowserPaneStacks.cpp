//===- application/content/BrowserPaneStacks.cpp - Stacks in the content pane ===//
//
// The pane's stack operations: the runs of a stack in an ordered block,
// the order of members, grouping, ungrouping, expanding and collapsing,
// taking a cell out of its stack, the next top, and the stacks once loading
// has finished.
//
//===----------------------------------------------------------------------===//
#include "application/content/BrowserPane.h"

#include <algorithm>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ItemKeys.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/XmlStack.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CValueMessage.h"

namespace KelvraUI {

namespace {
// Keeps the pane's shown cells, its hidden cells and the stack records in step as stacks are
// formed, opened, closed and taken apart. The hidden block is ordered by stack number, with zero
// and negative numbers counted as 0 here, and the two binary searches below depend on that order.
// A collapsed stack has its top in the shown block and its other members as one run in the hidden
// block; expanding moves that run to just after the top, and collapsing moves it back. Code that
// inserts into the hidden block must therefore pick a place that keeps the numbers ascending.
int32_t NumberOf(const Tarvo::CCellSheetItem* item) {
  const int32_t n = static_cast<const BrowserCell*>(item)->GetStackNumber();
  return n > 0 ? n : 0;
}
} // namespace

// Finds the lower bound of the number. If the stack has no hidden member, the result is the place
// where one would go, not -1, so callers must check the number of the cell they get. With hidden
// numbers 0, 0, 2, 2, 5, a search for 2 gives 2 and a search for 3 gives 4. The result can equal
// the block's count.
long BrowserPane::FindFirstHiddenMember(const Tarvo::CCellList* block, int32_t number) const {
  if (block == nullptr || number == 0)
    return -1;
  long low = 0, high = static_cast<long>(block->Count());
  while (low < high) {
    const long middle = (low + high) / 2;
    const Tarvo::CCellSheetItem* item = (*block)[static_cast<unsigned long>(middle)];
    if (item == nullptr)
      return -1;
    if (NumberOf(item) < number)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// Searches for the first cell with a greater number, then steps back one if that lands on the
// stack. With hidden numbers 0, 0, 2, 2, 5, a search for 2 stops at 4 and returns 3. A search for
// 3 also stops at 4 and returns 4, since cell 3 belongs to stack 2.
long BrowserPane::FindLastHiddenMember(const Tarvo::CCellList* block, int32_t number) const {
  if (block == nullptr || number == 0)
    return -1;
  long low = 0, high = static_cast<long>(block->Count());
  while (low < high) {
    const long middle = (low + high) / 2;
    const Tarvo::CCellSheetItem* item = (*block)[static_cast<unsigned long>(middle)];
    if (item == nullptr)
      return -1;
    if (NumberOf(item) <= number)
      low = middle + 1;
    else
      high = middle;
  }
  // low is past the run: its last cell is just before, when there is one.
  if (low > 0 && NumberOf((*block)[static_cast<unsigned long>(low - 1)]) == number)
    return low - 1;
  return low;
}

// Orders by stack number first, so loose cells come before stacked ones, then by member position
// inside one stack. A null cell sorts before a real one. Within a stack, a cell with a key
// precedes one without, and a listed position precedes an unlisted one (negative). Whatever can't
// be told apart compares as 0.
int BrowserPane::CompareStackPosition(BrowserCell* a, BrowserCell* b) {
  if (a == nullptr || b == nullptr)
    return a == nullptr && b == nullptr ? 0 : a == nullptr ? -1 : 1;
  const int32_t na = NumberOf(a), nb = NumberOf(b);
  if (na != nb)
    return na < nb ? -1 : 1;
  if (na == 0 || !fStacks)
    return 0;
  Tarvo::CString ka, kb;
  const bool hasA = fUserOrderPart->GetItemKey(*a, ka, true),
             hasB = fUserOrderPart->GetItemKey(*b, kb, true);
  if (!hasA || !hasB)
    return hasA == hasB ? 0 : hasA ? -1 : 1;
  if (fStacks->GetStack(na) == nullptr || fStacks->GetMembersMap() == nullptr)
    return 0;
  const int32_t pa = fStacks->MemberPosition(ka), pb = fStacks->MemberPosition(kb);
  if (pa >= 0 && pb >= 0)
    return pa < pb ? -1 : pa > pb ? 1 : 0;
  if (pa < 0 && pb < 0)
    return 0;
  return pa < 0 ? 1 : -1;
}

// Appends to nodes without clearing it, so callers can put the top's own node in first. The number
// test in the loop also covers a stack with no hidden members, where the search returns another
// stack's cell.
void BrowserPane::CollectStackMembers(int32_t number, KelvraCore::NodeList& nodes) const {
  const long first = FindFirstHiddenMember(fHiddenCells.get(), number);
  if (first < 0)
    return;
  for (long i = first; i < GetHiddenCellCount(); ++i) {
    BrowserCell* cell = GetHiddenCell(i);
    if (cell == nullptr || cell->GetStackNumber() != number)
      break;
    if (cell->GetNode())
      nodes.push_back(cell->GetNode());
  }
}

// Adds one group for each selected shown cell, even an empty group when the cell has no node.
// Hidden members join their top's group only when the stack is collapsed and selected as a whole.
void BrowserPane::AppendSelectedNodes(std::list<KelvraCore::NodeList>& groups) const {
  for (long i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* cell = GetShownCell(i);
    if (cell == nullptr || !cell->IsSelected())
      continue;
    KelvraCore::NodeList group;
    if (cell->GetNode())
      group.push_back(cell->GetNode());
    if (cell->IsCollapsedStackTop() && cell->IsWholeStackSelected())
      CollectStackMembers(cell->GetStackNumber(), group);
    groups.push_back(group);
  }
}

// The list is cleared before the window mode is tested, so in another mode the caller gets an
// empty list rather than its old contents. Members follow directly after their top.
void BrowserPane::GetShownNodes(KelvraCore::NodeList& nodes, bool withMembers) {
  nodes.clear();
  if (fHost->GetWindowMode() != 1)
    return;
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* cell = GetShownCell(i);
    if (!cell->GetNode())
      continue;
    nodes.push_back(cell->GetNode());
    if (withMembers && cell->IsCollapsedStackTop())
      CollectStackMembers(cell->GetStackNumber(), nodes);
  }
}

// Grouping --------------------------------------------------------------------------------

void BrowserPane::GroupSelectionIntoStack() {
  // Only loose selected cells are collected. The first selected stacked cell decides the target
  // stack; selected cells of other stacks stay where they are.
  std::vector<BrowserCell*> collected;
  int32_t target = 0;
  bool collapsed = false;
  long insertIndex = -1;
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* cell = GetShownCell(i);
    const bool loose = cell->GetStack() == nullptr;
    bool justCollected = false;
    if (cell->IsSelected()) {
      if (loose) {
        collected.push_back(cell);
        justCollected = true;
      } else if (target == 0) {
        target = cell->GetStackNumber();
        collapsed = !cell->GetStack()->expanded;
        continue;
      }
    }
    // The place of the first cell after the target's run once the cells
    // collected before it have left: right after the stack's last member.
    if (target != 0 && insertIndex < 0 && cell->GetStackNumber() != target)
      insertIndex = i - static_cast<long>(collected.size()) + (justCollected ? 1 : 0);
  }
  if (collected.empty())
    return;
  // Reached when no cell follows the target's run, or when there is no target yet. The place is
  // then the end of the block as it will be after the removals.
  if (insertIndex < 0)
    insertIndex = GetShownCellCount() - static_cast<long>(collected.size());
  if (target == 0) {
    target = fStacks->NewStack();
    KelvraStack* record = fStacks->GetRecord(target);
    record->expanded = false;
    collapsed = true;
    // The first collected cell becomes the top and stays in the shown block, so it leaves the list
    // of cells to be moved. A new stack starts collapsed, and the rest go to the hidden block.
    BrowserCell* top = collected.front();
    top->SetStackNumber(target);
    record->topCell = top;
    collected.erase(collected.begin());
  }
  KelvraStack* record = fStacks->GetRecord(target);
  // The cells leave the shown block before any are inserted again, which is what insertIndex was
  // computed for. The pointers are used afterwards, so this relies on Remove leaving the cells
  // alive.
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
    if (const long at = IndexOfCell(Cells(), *it); at >= 0)
      Cells()->Remove(static_cast<unsigned long>(at));
    ForgetNodeInFilter((*it)->GetNode(), true);
  }
  bool deselected = false;
  if (collapsed) {
    // Looks for the first hidden cell with a greater stack number, so the new members land behind
    // those already in the stack and the block stays ordered. With numbers 1, 1, 2, 4 and target
    // 2, the place is 3.
    long at = GetHiddenCellCount();
    for (int32_t i = 0; i < GetHiddenCellCount(); ++i)
      if (NumberOf(GetHiddenCell(i)) > target) {
        at = i;
        break;
      }
    for (BrowserCell* cell : collected) {
      // A hidden cell must not stay selected by itself; the selection is carried by the top, which
      // is marked below as having its whole stack selected.
      if (cell->IsSelected()) {
        cell->SetSelected(false);
        deselected = true;
      }
      ForgetNodeInFilter(cell->GetNode(), true);
      fHiddenCells->Insert(static_cast<unsigned long>(at++), cell);
      cell->SetInShownList(false);
      cell->SetStackNumber(target);
    }
  } else {
    long at = std::clamp(insertIndex, 0L, static_cast<long>(GetShownCellCount()));
    for (BrowserCell* cell : collected) {
      Cells()->Insert(static_cast<unsigned long>(at++), cell);
      cell->SetStackNumber(target);
    }
  }
  if (record != nullptr && record->topCell != nullptr) {
    record->topCell->SetWholeStackSelected(true);
    ReportSelectionChange();
  }
  SetCellCount(GetShownCellCount(), 0, true, false);
  if (deselected)
    ReportSelectionChange();
  SaveDirinfo(false, false);
  if (IsListView()) {
    RefreshCellSizes();
    fSorting->Resort();
  }
  RedrawView(false);
}

// Updates the stack's record and the cell's state, but moves nothing between the shown and hidden
// blocks; that is left to the caller. With update false, only the count, member key, playback and
// stack number are dealt with.
void BrowserPane::RemoveFromStack(BrowserCell* cell, bool update) {
  if (cell == nullptr)
    return;
  KelvraStack* stack = cell->GetStack();
  if (stack != nullptr) {
    stack->RemoveMembers(1);
    Tarvo::CString key;
    if (fUserOrderPart->GetItemKey(*cell, key, true))
      fStacks->RemoveMemberKey(key);
    if (stack->playing && stack->playbackCell == cell) {
      stack->StopPlayback();
      stack->playbackCell = nullptr;
    }
  }
  if (update) {
    cell->SetInShownList(!IsCellExcluded(cell, true));
    if (stack != nullptr) {
      if (stack->displayCell == cell)
        stack->displayCell = nullptr;
      if (stack->topCell == cell)
        stack->topCell = nullptr;
      // A stack down to one member is dissolved. This needs a top that is still set, so a caller
      // removing the top must name its successor first, as UngroupSelectedStacks does. The top
      // pointer is cleared before the nested call, and update is false there, so the nested call
      // doesn't enter this branch again.
      if (stack->GetMemberCount() == 1 && stack->topCell != nullptr) {
        BrowserCell* top = stack->topCell;
        stack->topCell = nullptr;
        RemoveFromStack(top, false);
        top->SetInShownList(!IsCellExcluded(top, true));
        stack->RemoveMembers(stack->GetMemberCount());
        fUserOrderPart->ScheduleDeferredUpdate(true, true);
      }
    }
  }
  // Runs for a cell without a stack record too, so a leftover number is cleared in any case.
  cell->SetStackNumber(0);
}

// Only the first hidden member is considered. If it is excluded, it stays in the hidden block, the
// stack is left without a top and the result is false.
bool BrowserPane::PromoteNextMember(BrowserCell* cell, long position) {
  KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
  if (stack == nullptr)
    return false;
  stack->topCell = nullptr;
  bool promoted = false;
  const int32_t number = cell->GetStackNumber();
  const long first = FindFirstHiddenMember(fHiddenCells.get(), number);
  BrowserCell* next = GetHiddenCell(first);
  // The search may have returned the place of another stack's cell, so the number is compared. The
  // cell being replaced must not become its own successor.
  if (next != nullptr && next->GetStackNumber() == number && next != cell) {
    const bool excluded = IsCellExcluded(next, true);
    next->SetInShownList(!excluded);
    if (!excluded) {
      stack->topCell = next;
      fHiddenCells->Remove(static_cast<unsigned long>(first));
      // A position outside the shown block means the end: position 9 with 5 shown cells inserts at
      // 5.
      const long at = position < 0 || position > GetShownCellCount() ? GetShownCellCount() : position;
      Cells()->Insert(static_cast<unsigned long>(at), next);
      promoted = true;
    }
  }
  SetCellCount(GetShownCellCount(), 0, true, false);
  return promoted;
}

bool BrowserPane::FinishStacksAfterLoading() {
  const BrowserNodeRef current = GetCurrentNode();
  // An assortment whose children aren't in good status yet puts the work off: the phase is
  // recorded, false is returned and no stack is touched.
  if (current && current->IsAssortment() && fLoadPhase <= 0 &&
      current->GetInfosetStatus(KelvraCore::kChildrenInfoset) != KelvraCore::kStatusGood) {
    fLoadPhase = kAssortmentLoading;
    return false;
  }
  fLoadPhase = kLoadedHeaderPending;
  // Stack numbers start at 1 and run up to the count inclusive; a number may have no stack, hence
  // the null test. A stack left with only its top is no stack any more, so that cell is made
  // loose.
  for (int32_t n = 1; n <= fStacks->CountStacks(); ++n)
    if (KelvraStack* stack = fStacks->GetStack(n);
        stack != nullptr && stack->GetMemberCount() == 1 && stack->topCell != nullptr)
      RemoveFromStack(stack->topCell, true);
  // The selection is reported and scrolled to only if the table holds nodes. It is emptied
  // afterwards, so a later call doesn't scroll again unless it has been filled anew.
  if (!fNodeTable.empty()) {
    ReportSelectionChange();
    for (int32_t i = 0; i < GetShownCellCount(); ++i)
      if (GetShownCell(i)->IsSelected()) {
        ScrollCellIntoView(i, true);
        break;
      }
  }
  fNodeTable.clear();
  return true;
}

void BrowserPane::StopStackPlayback() {
  for (int32_t n = 1; n <= fStacks->CountStacks(); ++n)
    if (KelvraStack* stack = fStacks->GetStack(n)) {
      if (stack->topCell != nullptr)
        stack->topCell->StopStackPlayback();
      return;
    }
}

// Expanding, collapsing, ungrouping ---------------------------------------------------------

namespace {
// A null set stands for every stack, while an empty set names none.
bool Named(const std::set<int32_t>* numbers, int32_t n) {
  return numbers == nullptr || numbers->count(n) != 0;
}
} // namespace

// Walks the shown block and opens each named, collapsed stack at its top. If the whole stack was
// selected, all members become selected; otherwise only the display cell, if there is one;
// otherwise the members are selected only when exactly one stack was named.
void BrowserPane::ExpandStacks(const std::set<int32_t>* numbers) {
  const bool single = numbers != nullptr && numbers->size() == 1;
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* top = GetShownCell(i);
    KelvraStack* stack = top->GetStack();
    if (stack == nullptr || stack->topCell != top || stack->expanded ||
        !Named(numbers, top->GetStackNumber()))
      continue;
    stack->expanded = true;
    const int32_t n = top->GetStackNumber();
    const long first = FindFirstHiddenMember(fHiddenCells.get(), n);
    long at = i + 1;
    // The index stays at first because each removal slides the next member into its place. The
    // loop ends at the block's end or at the first cell with another number.
    while (first >= 0 && first < GetHiddenCellCount() && GetHiddenCell(first)->GetStackNumber() == n) {
      BrowserCell* member = GetHiddenCell(first);
      fHiddenCells->Remove(static_cast<unsigned long>(first));
      Cells()->Insert(static_cast<unsigned long>(at++), member);
      member->SetInShownList(true);
      bool selected = false;
      if (top->IsWholeStackSelected())
        selected = true;
      else if (stack->displayCell != nullptr)
        selected = member == stack->displayCell;
      else
        selected = single;
      member->SetSelected(selected);
    }
    if (top->IsSelected() && top->IsWholeStackSelected() && stack->displayCell != nullptr)
      top->SetSelected(false);
    // Skips the members just inserted. With the top at 3 and two members, at ends as 6, i becomes
    // 5 and the loop goes on at 6.
    i = static_cast<int32_t>(at) - 1;
  }
  if (IsListView())
    RefreshCellSizes();
  SetCellCount(GetShownCellCount(), 0, true, false);
  ReportSelectionChange();
}

// Relies on the members standing directly after their top in the shown block. A stack with no
// member there isn't marked collapsed.
void BrowserPane::CollapseStacks(const std::set<int32_t>* numbers) {
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* top = GetShownCell(i);
    KelvraStack* stack = top->GetStack();
    if (stack == nullptr || stack->topCell != top || !stack->expanded ||
        !Named(numbers, top->GetStackNumber()))
      continue;
    const int32_t n = top->GetStackNumber();
    std::vector<BrowserCell*> members;
    bool allSelected = top->IsSelected();
    for (int32_t j = i + 1; j < GetShownCellCount() && GetShownCell(j)->GetStackNumber() == n; ++j)
      members.push_back(GetShownCell(j));
    for (BrowserCell* member : members) {
      // The selection is read before it is cleared. The top gets the whole-stack mark only if it
      // and every member were selected.
      allSelected = allSelected && member->IsSelected();
      member->SetSelected(false);
    }
    if (!members.empty()) {
      for (size_t k = 0; k < members.size(); ++k)
        Cells()->Remove(static_cast<unsigned long>(i + 1));
      // If none of the stack's members are hidden, this is the place that keeps the numbers
      // ascending: for hidden numbers 1, 3 and stack 2, members go in at 1, giving 1, 2, 2, 3.
      long at = FindFirstHiddenMember(fHiddenCells.get(), n);
      if (at < 0)
        at = GetHiddenCellCount();
      for (BrowserCell* member : members) {
        fHiddenCells->Insert(static_cast<unsigned long>(at++), member);
        member->SetInShownList(false);
      }
      top->SetWholeStackSelected(allSelected);
      ReportSelectionChange();
      stack->expanded = false;
    }
    if (stack->displayCell != nullptr)
      top->SetSelected(false);
  }
  if (IsListView())
    RefreshCellSizes();
  SetCellCount(GetShownCellCount(), 0, true, false);
  ReportSelectionChange();
}

void BrowserPane::UngroupSelectedStacks() {
  bool moved = false;
  // Runs backwards, so cells appended to the shown block aren't visited and an expanded stack's
  // members come before its top. If removing a member dissolves the stack, its top already has
  // number 0 when reached and is skipped.
  for (int32_t i = GetShownCellCount() - 1; i >= 0; --i) {
    BrowserCell* cell = GetShownCell(i);
    if (cell == nullptr || !cell->IsSelected() || cell->GetStackNumber() <= 0)
      continue;
    KelvraStack* stack = cell->GetStack();
    const int32_t n = cell->GetStackNumber();
    if (stack == nullptr) {
      cell->SetStackNumber(0);
      continue;
    }
    if (stack->topCell == cell && !stack->expanded) {
      cell->SetStackNumber(0);
      const long first = FindFirstHiddenMember(fHiddenCells.get(), n);
      std::vector<BrowserCell*> members;
      // The members are gathered first because the next loop changes their numbers and removes
      // cells, which would upset both the run test and the indices.
      for (long j = first; j >= 0 && j < GetHiddenCellCount() && GetHiddenCell(j)->GetStackNumber() == n; ++j)
        members.push_back(GetHiddenCell(j));
      for (BrowserCell* member : members) {
        member->SetStackNumber(0);
        if (IsCellExcluded(member, true))
          continue;
        fHiddenCells->Remove(static_cast<unsigned long>(IndexOfCell(fHiddenCells.get(), member)));
        Cells()->Append(member);
        member->SetInShownList(true);
        member->SetSelected(true);
        moved = true;
      }
      RefreshFilterPanel();
      stack->topCell = nullptr;
      stack->ClearMemberCount();
    } else if (stack->topCell == cell) {
      BrowserCell* next = GetShownCell(i + 1);
      // The next shown member takes over as top before the old one is removed. RemoveFromStack
      // then leaves the new top in place, or dissolves the stack if that member is the only one
      // left.
      stack->topCell = next != nullptr && next->GetStackNumber() == n ? next : nullptr;
      RemoveFromStack(cell, true);
    } else {
      RemoveFromStack(cell, true);
      RefreshFilterPanel();
    }
  }
  SetCellCount(GetShownCellCount(), 0, true, false);
  if (moved)
    ReportSelectionChange();
  SaveDirinfo(false, false);
  fSorting->ResortShownCells();
  if (IsListView()) {
    RefreshCellSizes();
    fSorting->ResortShownCells();
  }
  RedrawView(false);
}

// Works on shown cells only; a member in the hidden block isn't found and nothing changes.
void BrowserPane::PromoteToStackTop(BrowserCell* cell) {
  KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
  if (stack == nullptr || stack->topCell == nullptr || stack->topCell == cell)
    return;
  const long from = IndexOfCell(Cells(), cell);
  if (from < 0)
    return;
  Cells()->Remove(static_cast<unsigned long>(from));
  // The old top's index is taken after the cell has left the block, so it is right whichever side
  // the cell came from. With the top at 2 and the cell at 4, the cell goes in at 2 and the old top
  // moves to 3.
  const long at = IndexOfCell(Cells(), stack->topCell);
  cell->MakeStackTop();
  Cells()->Insert(static_cast<unsigned long>(at < 0 ? GetShownCellCount() : at), cell);
  SetCellCount(GetShownCellCount(), 0, true, false);
  SaveDirinfo(false, false);
  RedrawView(false);
}

} // namespace KelvraUI
