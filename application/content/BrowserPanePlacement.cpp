//===- application/content/BrowserPanePlacement.cpp - Places of cells ===//
//
// The content pane's hidden test, the placement of cells into the two
// blocks with their stacks, their removal, re-sorting and rebuilding.
//
//===----------------------------------------------------------------------===//
#include "application/content/BrowserPane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ItemKeys.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/SortRules.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "application/shell/UILanguage.h"
#include "common/FileSystemUtilities.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

// The hidden test -------------------------------------------------------------------------------

bool BrowserPane::IsCellExcluded(BrowserCell* cell, bool deferRefresh, FoundFilterValues* found) {
  const bool counting =
      !fSuspendFilterRecording || fFilterSet->IsRecording() || fAdapter->IsFilterRecordingForced();
  if (cell == nullptr || !cell->GetNode())
    return true;
  if (KelvraStack* stack = cell->GetStack();
      stack != nullptr && !stack->expanded && stack->topCell != nullptr && stack->topCell != cell)
    return true;
  const BrowserNodeRef& node = cell->GetNode();
  bool excluded = false;
  // The pane's settings first: what they let pass is not asked of the node.
  if ((!fHost->GetShowHiddenFiles() && cell->IsNodeHidden()) ||
      (!fHost->GetShowFolders() && node->IsContainer()))
    excluded = true;
  else if (!fHost->GetShowRejectFiles() && cell->GetRating() < 0)
    excluded = true;
  bool result = excluded;
  if (excluded) {
    if (counting)
      fFilterSet->RemoveNode(node);
  } else if (fHost->IsFiltering()) {
    if (counting) {
      result = found != nullptr ? fFilterSet->TestAndRecordFound(node, *found)
                                : fFilterSet->TestAndRecordNode(node);
      cell->SetFilterTested(true);
    } else {
      result = fFilterSet->TestNode(node);
    }
  }
  cell->SetFilteredOut(result);
  if (counting && !deferRefresh)
    RefreshFilterPanel();
  return result;
}

// Placing cells -----------------------------------------------------------------------------------

long BrowserPane::CreateCellForNode(const BrowserNodeRef& node) {
  auto* cell = new BrowserCell(*this, node);
  cell->SetCellNumber(fSorting->TakeCellNumber());
  cell->Subscribe();
  Tarvo::CCellList* block = nullptr;
  try {
    block = ChooseCellBlock(cell);
    if (block == nullptr) {
      const bool excluded = IsCellExcluded(cell, true);
      block = excluded ? fHiddenCells.get() : Cells();
      cell->SetInShownList(!excluded);
    }
    const long index = PlaceCell(block, cell, true);
    fSelectionDirty = true;
    return block == Cells() ? index : -1;
  } catch (...) {
    if (IndexOfCell(Cells(), cell) < 0 && IndexOfCell(fHiddenCells.get(), cell) < 0)
      delete cell;
    throw;
  }
}

bool BrowserPane::CreateCellForBatch(const BrowserNodeRef& node, std::vector<BrowserCell*>& batch) {
  // A cell may join a stack only when the pane holds one: otherwise no
  // block is chosen for it and only the hidden test places it.
  if (fStacks->CountStacks() > 0)
    return false;
  auto* cell = new BrowserCell(*this, node);
  cell->SetCellNumber(fSorting->TakeCellNumber());
  cell->Subscribe();
  try {
    if (IsCellExcluded(cell, true)) {
      cell->SetInShownList(false);
      PlaceCell(fHiddenCells.get(), cell, true);
      fSelectionDirty = true;
      return true;
    }
    cell->SetInShownList(true);
    batch.push_back(cell);
  } catch (...) {
    if (IndexOfCell(fHiddenCells.get(), cell) < 0 &&
        std::find(batch.begin(), batch.end(), cell) == batch.end())
      delete cell;
    throw;
  }
  fSelectionDirty = true;
  return true;
}

long BrowserPane::PlaceBatch(std::vector<BrowserCell*>& batch, bool& selected) {
  selected = false;
  if (batch.empty())
    return -1;
  std::vector<BrowserCell*> cells;
  cells.swap(batch);
  for (BrowserCell* cell : cells)
    selected = selected || cell->IsSelected();
  Tarvo::CCellList* block = Cells();
  // Every two cells outside the stacks differ by name or address, so one
  // sort and a merge give the places one at a time would; an equal pair
  // keeps the order it came in, after an equal shown cell.
  std::stable_sort(cells.begin(), cells.end(), [this](BrowserCell* a, BrowserCell* b) {
    return fSorting->Compare(a, b, false) < 0;
  });
  const long shown = static_cast<long>(block->Count());
  const long count = static_cast<long>(cells.size());
  long first = shown;
  if (shown > 0) {
    auto* last = static_cast<BrowserCell*>((*block)[static_cast<unsigned long>(shown - 1)]);
    if (fSorting->Compare(last, cells.front(), false) > 0)
      first = fSorting->FindInsertPosition(block, cells.front());
  }
  block->Resize(static_cast<unsigned long>(shown + count));
  // Merged from the back, in place: each shown cell moves once.
  long from = shown - 1, take = count - 1;
  for (long to = shown + count - 1; take >= 0; --to) {
    auto* old = from >= first
                    ? static_cast<BrowserCell*>((*block)[static_cast<unsigned long>(from)])
                    : nullptr;
    if (old != nullptr &&
        fSorting->Compare(old, cells[static_cast<unsigned long>(take)], false) > 0) {
      (*block)[static_cast<unsigned long>(to)] = old;
      --from;
    } else {
      BrowserCell* cell = cells[static_cast<unsigned long>(take--)];
      (*block)[static_cast<unsigned long>(to)] = cell;
      cell->fPlaceHint = static_cast<int32_t>(to);
    }
  }
  return first;
}

long BrowserPane::AddNode(const BrowserNodeRef& node) {
  long index = -1;
  if (FindShownCell(node, &index) != nullptr)
    return index;
  if (FindHiddenCell(node) != nullptr)
    return -1;
  return CreateCellForNode(node);
}

BrowserCell* BrowserPane::EnsureCellForNode(const BrowserNodeRef& node) {
  if (fSorting->IsDeferredSortActive())
    fSorting->FlushDeferredSort(false);
  const long index = AddNode(node);
  if (index < 0)
    return nullptr;
  SetCellCount(GetShownCellCount(), index, true, false);
  return GetShownCell(index);
}

Tarvo::CCellList* BrowserPane::ChooseCellBlock(BrowserCell* cell) {
  if (cell == nullptr || cell->GetStackNumber() > 0 || fLoadPhase >= kLoadedHeaderPending)
    return nullptr;
  if (!cell->JoinStackByKey())
    return nullptr;
  KelvraStack* stack = cell->GetStack();
  if (stack == nullptr)
    return nullptr;
  // A stack without a top took the cell as its top: the caller decides by
  // the hidden test.
  if (stack->topCell == nullptr || stack->topCell == cell)
    return nullptr;
  Tarvo::CCellList* block = nullptr;
  if (CompareStackPosition(cell, stack->topCell) > 0) {
    block = stack->expanded ? Cells() : fHiddenCells.get();
  } else if (stack->expanded) {
    block = Cells();
  } else {
    BrowserCell* old = stack->topCell;
    if (const long shown = IndexOfCell(Cells(), old); shown >= 0) {
      Cells()->Remove(static_cast<unsigned long>(shown));
      SetCellCount(GetShownCellCount(), shown, false, false);
      long at = FindFirstHiddenMember(fHiddenCells.get(), old->GetStackNumber());
      if (at < 0)
        at = static_cast<long>(fHiddenCells->Count());
      fHiddenCells->Insert(static_cast<unsigned long>(at), old);
      old->SetInShownList(false);
    }
    stack->topCell = cell;
    block = Cells();
  }
  if (block != nullptr)
    cell->SetInShownList(block == Cells());
  return block;
}

long BrowserPane::PlaceCell(Tarvo::CCellList* block, BrowserCell* cell, bool isNew) {
  std::vector<BrowserCell*> taken;
  KelvraStack* stack = nullptr;
  if (block == Cells()) {
    if (cell->GetStackNumber() <= 0 && isNew && fLoadPhase < kLoadedHeaderPending)
      cell->JoinStackByKey();
    stack = cell->GetStack();
    if (stack != nullptr && stack->topCell != cell) {
      if (stack->topCell == nullptr) {
        stack->topCell = cell;
      } else if (fSorting->Compare(cell, stack->topCell, false) < 0) {
        BrowserCell* old = stack->topCell;
        if (const long at = IndexOfCell(block, old); at >= 0) {
          const int32_t number = old->GetStackNumber();
          for (long i = at; i < static_cast<long>(block->Count());) {
            auto* c = static_cast<BrowserCell*>((*block)[static_cast<unsigned long>(i)]);
            if (c == nullptr || c->GetStackNumber() != number)
              break;
            taken.push_back(c);
            block->Remove(static_cast<unsigned long>(i));
          }
          ForgetNodeInFilter(old->GetNode(), false);
        }
        stack->topCell = cell;
      } else if (!stack->expanded) {
        block = fHiddenCells.get();
        cell->SetInShownList(false);
      }
    }
  }
  long position = 0;
  const bool hidden = block == fHiddenCells.get();
  // The hidden block orders only stack members: every cell outside a
  // stack compares equal there, and goes after the last one rather than
  // into the middle of the block, which would move half of it each time.
  const int last = block->Count() == 0
                       ? -1
                       : fSorting->Compare(static_cast<BrowserCell*>((*block)[block->Count() - 1]),
                                           cell, hidden);
  if (last < 0 || (hidden && last == 0))
    position = static_cast<long>(block->Count());
  else
    position = fSorting->FindInsertPosition(block, cell);
  if (!taken.empty()) {
    if (stack->expanded) {
      // The new top first, then its members in their order.
      block->Insert(static_cast<unsigned long>(position), cell);
      long at = position + 1;
      for (BrowserCell* c : taken)
        block->Insert(static_cast<unsigned long>(at++), c);
      return position;
    }
    for (BrowserCell* c : taken) {
      c->SetInShownList(false);
      InsertCell(fHiddenCells.get(), c);
    }
  }
  block->Insert(static_cast<unsigned long>(position), cell);
  cell->fPlaceHint = static_cast<int32_t>(position);
  return position;
}

long BrowserPane::PlaceAgain(long shown) {
  // PlaceCell's place for a shown cell outside the stacks, over the other
  // shown cells.
  BrowserCell* cell = GetShownCell(shown);
  const long others = static_cast<long>(Cells()->Count()) - 1;
  if (cell == nullptr || others <= 0)
    return 0;
  BrowserCell* lastOther = GetShownCell(shown == others ? others - 1 : others);
  if (fSorting->Compare(lastOther, cell, false) < 0)
    return others;
  return fSorting->FindInsertPosition(Cells(), cell, shown);
}

long BrowserPane::InsertCell(Tarvo::CCellList* block, BrowserCell* cell) {
  if (!cell->IsSubscribed())
    cell->Subscribe();
  bool isNew = false;
  if (block == nullptr) {
    isNew = true;
    block = ChooseCellBlock(cell);
    if (block == nullptr) {
      const bool excluded = IsCellExcluded(cell, true);
      block = excluded ? fHiddenCells.get() : Cells();
      cell->SetInShownList(!excluded);
    }
  }
  const long index = PlaceCell(block, cell, isNew);
  return block == Cells() ? index : -1;
}

void BrowserPane::ReportSelectionChange() {
  fSelectionDirty = true;
  SelectionChanged(Tarvo::kValue_Changed, false);
}

void BrowserPane::RefilterCell(BrowserCell* cell) {
  if (cell == nullptr)
    return;
  KelvraStack* stack = cell->GetStack();
  const bool top = stack != nullptr && stack->topCell == cell;
  if (stack != nullptr && !top)
    return;
  cell->SetFilterTested(false);
  const bool excluded = IsCellExcluded(cell, true);
  const long shown = IndexOfCell(Cells(), cell);
  if (shown >= 0) {
    if (excluded) {
      if (BrowserCell* next = GetShownCell(shown + 1); next != nullptr && cell->IsSelected()) {
        next->SetSelected(true);
        ScrollCellIntoView(shown, true);
      }
      if (top) {
        RebuildContent();
        fUserOrderPart->ScheduleDeferredUpdate(true, false);
        return;
      }
      const bool wasSelected = cell->IsSelected();
      if (wasSelected)
        cell->SetSelected(false);
      Cells()->Remove(static_cast<unsigned long>(shown));
      cell->SetInShownList(false);
      PlaceCell(fHiddenCells.get(), cell, false);
      SetCellCount(GetShownCellCount(), shown, true, false);
      ReportSelectionChange();
      return;
    }
    if (top) {
      RebuildContent();
      fUserOrderPart->ScheduleDeferredUpdate(true, false);
      return;
    }
    // A cell outside the stacks that would be placed where it is stays
    // there: taking it out and putting it back moves every cell after it.
    if (stack == nullptr && PlaceAgain(shown) == shown)
      return;
    Cells()->Remove(static_cast<unsigned long>(shown));
    const long now = PlaceCell(Cells(), cell, false);
    // The count stays: the sheet is told that cells changed, which redraws
    // the cells between the two places (setting the same count draws
    // nothing, and the grid went on showing the cells where they were).
    if (now != shown)
      CellsModified(GetShownCellCount(), std::min(now, shown), false);
    return;
  }
  const long hidden = IndexOfCell(fHiddenCells.get(), cell);
  if (hidden < 0 || excluded)
    return;
  if (top) {
    RebuildContent();
    fUserOrderPart->ScheduleDeferredUpdate(true, false);
    return;
  }
  fHiddenCells->Remove(static_cast<unsigned long>(hidden));
  cell->SetInShownList(true);
  const long now = PlaceCell(Cells(), cell, false);
  SetCellCount(GetShownCellCount(), now, true, false);
}

void BrowserPane::ReplaceCellNode(BrowserCell& cell, const BrowserNodeRef& node) {
  if (cell.GetNode() == node)
    return;
  const long oldShown = IndexOfCell(Cells(), &cell);
  ForgetNodeInFilter(cell.GetNode(), false);
  cell.Unsubscribe();
  cell.SetNode(node);
  if (fSorting->GetSortCriterion().key.UTF8String() == "user")
    SaveDirinfo(true, false);
  fLoading->IgnoreNextAdd(node);
  fSelectionDirty = true;
  bool reported = false;
  if (cell.GetStackNumber() <= 0) {
    if (oldShown >= 0)
      Cells()->Remove(static_cast<unsigned long>(oldShown));
    else if (const long hidden = IndexOfCell(fHiddenCells.get(), &cell); hidden >= 0)
      fHiddenCells->Remove(static_cast<unsigned long>(hidden));
    const long now = InsertCell(nullptr, &cell);
    if (now >= 0 && cell.IsSelected()) {
      ReportSelectionChange();
      reported = true;
    }
  } else {
    if (cell.IsStackTop())
      RebuildContent();
    SaveDirinfo(true, false);
    fSorting->Resort();
  }
  if (!reported && cell.IsInCollapsedStack())
    if (cell.IsStackTop() ||
        (cell.GetStack()->topCell != nullptr && cell.GetStack()->topCell->IsWholeStackSelected()))
      ReportSelectionChange();
  const long newShown = IndexOfCell(Cells(), &cell);
  long first = std::min(oldShown < 0 ? GetShownCellCount() : oldShown,
                        newShown < 0 ? GetShownCellCount() : newShown);
  CellsModified(GetShownCellCount(), first, false);
}

// Removing cells
// ------------------------------------------------------------------------------------

void BrowserPane::DetachFromStack(BrowserCell* cell, long index, long& newShownIndex) {
  newShownIndex = -1;
  KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
  if (stack == nullptr) {
    if (cell != nullptr && cell->GetStackNumber() > 0)
      RemoveFromStack(cell, true);
    return;
  }
  const int32_t number = cell->GetStackNumber();
  bool resort = false;
  if (stack->topCell == cell && !stack->expanded) {
    stack->topCell = nullptr;
    const long first = FindFirstHiddenMember(fHiddenCells.get(), number);
    BrowserCell* next = GetHiddenCell(first);
    if (next != nullptr && next->GetStackNumber() == number && next != cell) {
      stack->topCell = next;
      const bool excluded = IsCellExcluded(next, true);
      next->SetInShownList(!excluded);
      if (!excluded) {
        fHiddenCells->Remove(static_cast<unsigned long>(first));
        Cells()->Append(next);
        SetCellCount(GetShownCellCount(), GetShownCellCount() - 1, true, false);
        resort = true;
      }
    }
  } else if (stack->topCell == cell) {
    const long shown = IndexOfCell(Cells(), cell);
    BrowserCell* next = GetShownCell(shown + 1);
    if (shown >= 0 && next != nullptr && next->GetStackNumber() == number) {
      stack->topCell = next;
      resort = true;
    } else {
      stack->topCell = nullptr;
    }
  } else if (!stack->expanded && GetHiddenCell(index) == cell) {
    fHiddenCells->Remove(static_cast<unsigned long>(index));
    Cells()->Append(cell);
    cell->SetInShownList(true);
    newShownIndex = GetShownCellCount() - 1;
    resort = true;
  }
  fUserOrderPart->ScheduleDeferredUpdate(resort, true);
  RemoveFromStack(cell, true);
}

bool BrowserPane::RemoveCell(BrowserCell* cell) {
  if (cell == nullptr)
    return false;
  bool removed = false;
  if (long shown = IndexOfCell(Cells(), cell); shown >= 0) {
    long moved = -1;
    DetachFromStack(cell, shown, moved);
    shown = IndexOfCell(Cells(), cell);
    const BrowserNodeRef node = cell->GetNode();
    if (shown >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(shown));
      SetCellCount(GetShownCellCount(), shown, false, false);
      removed = true;
    }
    ForgetNodeInFilter(node, false);
  } else if (long hidden = IndexOfCell(fHiddenCells.get(), cell); hidden >= 0) {
    long moved = -1;
    const BrowserNodeRef node = cell->GetNode();
    DetachFromStack(cell, hidden, moved);
    if (moved >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(moved));
      SetCellCount(GetShownCellCount(), moved, false, false);
      removed = true;
    } else if ((hidden = IndexOfCell(fHiddenCells.get(), cell)) >= 0) {
      fHiddenCells->DeleteAndRemove(static_cast<unsigned long>(hidden));
      removed = true;
    }
    ForgetNodeInFilter(node, false);
  }
  if (removed && IsListView())
    RefreshCellSizes();
  fSelectionDirty = true;
  return removed;
}

bool BrowserPane::RemoveCellAt(BrowserCell* cell, bool shown, long index) {
  Tarvo::CCellList* block = shown ? Cells() : fHiddenCells.get();
  if (block == nullptr || index < 0 || index >= static_cast<long>(block->Count()) ||
      (*block)[static_cast<unsigned long>(index)] != cell)
    return false;
  if (!shown && cell->GetStack() != nullptr) {
    long moved = -1;
    const BrowserNodeRef node = cell->GetNode();
    DetachFromStack(cell, index, moved);
    if (moved >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(moved));
      SetCellCount(GetShownCellCount(), moved, false, false);
      ForgetNodeInFilter(node, false);
      fSelectionDirty = true;
      return true;
    }
  }
  return RemoveCell(cell);
}

// Rebuilding --------------------------------------------------------------------------------------

bool BrowserPane::RebuildContent() {
  if (Cells() == nullptr || !fHiddenCells)
    return false;
  struct Entry {
    BrowserCell* cell;
    bool wasShown;
  };
  const size_t shownCount = static_cast<size_t>(GetShownCellCount());
  std::vector<Entry> all;
  all.reserve(shownCount + static_cast<size_t>(GetHiddenCellCount()));
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    all.push_back({GetShownCell(i), false});
  for (int32_t i = 0; i < GetHiddenCellCount(); ++i)
    all.push_back({GetHiddenCell(i), false});
  // A large folder's cells lie apart in memory, and each read of one would
  // wait in turn: the rebuild passes over them as few times as it can, and
  // asks for the memory of the cells a few ahead (and of their sort keys
  // fewer ahead, once the cell is there to name them). The lambda is
  // always inlined, as the cell's prefetches are: a call of a function that
  // only prefetches is taken for one without effect, and dropped.
  constexpr size_t kCellsAhead = 16, kKeysAhead = 8;
  const auto ahead = [&all](size_t i, size_t end, bool keys) __attribute__((always_inline)) {
    if (i + kCellsAhead < end)
      all[i + kCellsAhead].cell->Prefetch();
    if (keys && i + kKeysAhead < end)
      all[i + kKeysAhead].cell->PrefetchSortKey();
  };
  const auto less = [this](BrowserCell* a, BrowserCell* b) { return fSorting->Compare(a, b, false) < 0; };
  // Without stacks the shown cells are in order and the hidden ones mostly
  // are too (they keep the order they were hidden in): merged into one run,
  // each cell is placed after the one before, never into the middle. One
  // pass finds the stacks, whether each block is in order, and where each
  // cell was.
  bool stacked = false, numbered = false, shownInOrder = true, hiddenInOrder = true;
  for (size_t i = 0; i < all.size(); ++i) {
    ahead(i, all.size(), true);
    BrowserCell* c = all[i].cell;
    stacked = stacked || c->GetStack() != nullptr;
    numbered = numbered || c->GetStackNumber() > 0;
    all[i].wasShown = c->IsInShownList();
    if (!stacked && i > 0 && i != shownCount) {
      bool& inOrder = i < shownCount ? shownInOrder : hiddenInOrder;
      inOrder = inOrder && !less(c, all[i - 1].cell);
    }
  }
  bool inOrder = false;
  if (!stacked && shownInOrder && hiddenInOrder) {
    if (shownCount > 0 && shownCount < all.size()) {
      // The two runs merged as std::inplace_merge would (a shown cell first
      // of two alike), the next cells of each asked for ahead.
      std::vector<Entry> merged;
      merged.reserve(all.size());
      size_t a = 0, b = shownCount;
      ahead(0, shownCount, true);
      ahead(shownCount, all.size(), true);
      while (a < shownCount && b < all.size()) {
        // Each run is asked ahead of as it moves on.
        const bool hiddenFirst = less(all[b].cell, all[a].cell);
        size_t& taken = hiddenFirst ? b : a;
        merged.push_back(all[taken++]);
        ahead(taken, hiddenFirst ? all.size() : shownCount, true);
      }
      merged.insert(merged.end(), all.begin() + static_cast<std::ptrdiff_t>(a),
                    all.begin() + static_cast<std::ptrdiff_t>(shownCount));
      merged.insert(merged.end(), all.begin() + static_cast<std::ptrdiff_t>(b), all.end());
      all.swap(merged);
    }
    // Without stack numbers either, every cell sorts after the one before
    // (ties are broken by URI) in both blocks.
    inOrder = !numbered;
  }
  Cells()->RemoveAll();
  fHiddenCells->RemoveAll();
  // Every cell is tested against the same checks.
  const FilterSet::HeldChecks held(*fFilterSet);
  // Tops first, so that their members find them in place; without stacks
  // every cell is a top.
  bool changed = false;
  for (int pass = 0; pass < (stacked ? 2 : 1); ++pass)
    for (size_t i = 0; i < all.size(); ++i) {
      ahead(i, all.size(), false);
      BrowserCell* cell = all[i].cell;
      KelvraStack* stack = stacked ? cell->GetStack() : nullptr;
      const bool top = stack == nullptr || stack->topCell == cell;
      if ((pass == 0) != top)
        continue;
      const bool excluded = IsCellExcluded(cell, true);
      cell->SetInShownList(!excluded);
      Tarvo::CCellList* block = excluded ? fHiddenCells.get() : Cells();
      if (inOrder) {
        // PlaceCell's place for it is the end.
        cell->fPlaceHint = static_cast<int32_t>(block->Count());
        block->Append(cell);
      } else {
        PlaceCell(block, cell, false);
      }
      changed = changed || excluded == all[i].wasShown;
    }
  SetCellCount(GetShownCellCount(), 0, true, false);
  fSelectionDirty = true;
  RefreshFilterPanel();
  return changed;
}

} // namespace KelvraUI
