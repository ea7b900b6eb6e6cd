//===- application/content/PaneLoading.cpp - The pane's batched loading ---===//
//
// The queue of item changes and refreshes, its flushes within the time
// budget, the first screen made first, finishing and clearing a load.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneLoading.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/PaneReveal.h"
#include "application/content/PaneSite.h"
#include "application/content/PaneSorting.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CCellSheet.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include <algorithm>
#include <vector>

namespace KelvraUI {

PaneLoading::PaneLoading(BrowserPane& pane, PaneSite& site)
    : fPane(pane), fSite(site), fBatchSize(kFirstBatchSize) {}

PaneLoading::~PaneLoading() = default;

void PaneLoading::MakeTimer() {
  fPendingChangesTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(2.0),
                                                         &PaneLoading::OnPendingChangesTimer, this);
}

void PaneLoading::StopTimer() { fPendingChangesTimer->StopTicking(); }

void PaneLoading::NoteCompleteDraw() {
  if (fFirstCompleteDrawTime == 0)
    fFirstCompleteDrawTime = Tarvo::CSystemTime::Now().Seconds();
}

void PaneLoading::QueueRefresh(const BrowserNodeRef& node) {
  if (!node || !fRefreshQueued.insert(node.get()).second)
    return;
  fPendingRefreshes.push_back(node);
  StartPendingChangesTimer();
}

void PaneLoading::IgnoreNextAdd(const BrowserNodeRef& node) {
  if (std::find(fIgnoredAdds.begin(), fIgnoredAdds.end(), node) == fIgnoredAdds.end())
    fIgnoredAdds.push_back(node);
}

void PaneLoading::StartPendingChangesTimer() {
  if (!fPendingChangesTimer->IsTicking())
    fPendingChangesTimer->StartTicking();
}

void PaneLoading::OnPendingChangesTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                        const Tarvo::CSystemTime&, void* data) {
  auto* loading = static_cast<PaneLoading*>(data);
  timer.StopTicking();
  loading->ProcessPendingChanges();
  if (!loading->fPendingChanges.empty() || !loading->fPendingRefreshes.empty())
    timer.StartTicking();
}

void PaneLoading::AddItems(BrowserItemChanges& changes) {
  if (fFirstBatchTime == 0 && !changes.empty())
    fFirstBatchTime = Tarvo::CSystemTime::Now().Seconds();
  fPendingChanges.splice(fPendingChanges.end(), changes);
  if (fPendingChanges.size() > fBatchSize) {
    ProcessPendingChanges();
    if (fBatchSize < kMaxBatchSize)
      fBatchSize = fBatchSize == 0 ? 2 : std::min(fBatchSize * 2, kMaxBatchSize);
  } else if (!fPendingChanges.empty() || !fPendingRefreshes.empty()) {
    StartPendingChangesTimer();
  }
}

void PaneLoading::ProcessPendingChanges() {
  if (fPane.GetHost().IsBatchRenaming() || fPane.IsInClickContent() || fPane.Cells() == nullptr) {
    // Held back, not dropped: the timer tries again once the click or the
    // rename is over, or a change queued now would wait for the next one.
    if (!fPendingChanges.empty() || !fPendingRefreshes.empty())
      StartPendingChangesTimer();
    return;
  }
  const Tarvo::CSystemTime start = Tarvo::CSystemTime::Now();
  auto overBudget = [&] { return (Tarvo::CSystemTime::Now() - start).Seconds() >= kFlushBudget; };
  long firstChanged = fPane.GetShownCellCount();
  bool selectionChanged = false, added = false, anyChange = false;
  bool first = true;
  // A large first batch: the first screen is made and drawn before the
  // rest, which is placed after it.
  size_t firstScreen = BeginFirstScreen(), taken = 0;
  // New shown cells wait here and are placed together: placed one at a
  // time, each moved every cell after its place.
  std::vector<BrowserCell*> batch;
  auto placeBatch = [&] {
    bool selected = false;
    if (const long index = fPane.PlaceBatch(batch, selected); index >= 0) {
      firstChanged = std::min(firstChanged, index);
      selectionChanged = selectionChanged || selected;
    }
  };
  try {
    while (!fPendingChanges.empty() && (first || !overBudget())) {
      if (firstScreen > 0 && taken++ == firstScreen) {
        // Told at once, the sheet draws the first screen now.
        firstScreen = 0;
        placeBatch();
        fPane.SetCellCount(fPane.GetShownCellCount(), firstChanged, true, false);
        firstChanged = fPane.GetShownCellCount();
      }
      first = false;
      anyChange = true;
      const BrowserItemChange change = std::move(fPendingChanges.front());
      fPendingChanges.pop_front();
      if (change.kind == BrowserItemChange::kAdd) {
        const auto ignored = std::find(fIgnoredAdds.begin(), fIgnoredAdds.end(), change.node);
        if (ignored != fIgnoredAdds.end()) {
          fIgnoredAdds.erase(ignored);
          continue;
        }
        // A node has one cell. A child that its folder's listing found
        // while the pane asked for the children comes twice: in the
        // children handed over then, and in the listing's notice, which
        // is sent after its children are handed out.
        if (fPane.HasCellOfNode(change.node))
          continue;
        added = true;
        if (fPane.CreateCellForBatch(change.node, batch))
          continue;
        placeBatch();
        const long index = fPane.CreateCellForNode(change.node);
        if (BrowserCell* cell = fPane.GetShownCell(index)) {
          firstChanged = std::min(firstChanged, index);
          selectionChanged = selectionChanged || cell->IsSelected();
        }
      } else if (change.kind == BrowserItemChange::kRemove) {
        placeBatch();
        long index = -1;
        if (BrowserCell* cell = fPane.FindShownCell(change.node, &index)) {
          firstChanged = std::min(firstChanged, index);
          if (cell->IsSelected()) {
            cell->SetSelected(false);
            selectionChanged = true;
          }
          fPane.RemoveCellAt(cell, true, index);
        } else if (BrowserCell* hidden = fPane.FindHiddenCell(change.node, &index)) {
          fPane.RemoveCellAt(hidden, false, index);
        }
        fPane.ForgetNodeInFilter(change.node, false);
        if (fPane.IsListView())
          fPane.RefreshCellSizes();
      }
    }
    placeBatch();
  } catch (...) {
    placeBatch();
    throw;
  }
  if (anyChange) {
    fPane.SetCellCount(fPane.GetShownCellCount(), firstChanged, true, false);
    if (selectionChanged)
      fSite.ReportSelectionChange();
    fPane.GetHost().UpdateStatusText();
  }
  bool refreshed = false;
  while (!fPendingRefreshes.empty() && (first || !overBudget())) {
    first = false;
    const BrowserNodeRef node = fPendingRefreshes.front();
    fPendingRefreshes.pop_front();
    fRefreshQueued.erase(node.get());
    refreshed = true;
    BrowserCell* cell = fPane.FindShownCell(node);
    if (cell == nullptr)
      cell = fPane.FindHiddenCell(node);
    if (cell != nullptr) {
      fPane.RefilterCell(cell);
      if (long index = -1; fPane.FindShownCell(node, &index) != nullptr)
        fPane.RedrawCell(index, false);
    }
  }
  if (refreshed)
    fPane.RefreshFilterPanel();
  if (!fPendingChanges.empty() || !fPendingRefreshes.empty())
    StartPendingChangesTimer();
  if (fPane.Sorting().IsDeferredSortActive() && (added || refreshed)) {
    fPane.Sorting().StartDeferredSortTimer();
  } else if (!fPane.Sorting().IsDeferredSortActive() && added) {
    fPane.Sorting().NumberAllCells();
  }
  if (added && fPane.GetPrerequisites())
    fPane.GetPrerequisites()->GetFilterBuilder().ResumeForCells();
}

void PaneLoading::FinishLoading() {
  fSite.EndClickTracking();
  while (!fPendingChanges.empty()) {
    const size_t before = fPendingChanges.size();
    ProcessPendingChanges();
    if (fPendingChanges.size() == before)
      break; // nothing applies during a batch rename: the timer goes on
  }
  fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
  if (!fPane.FinishStacksAfterLoading())
    return;
  fBatchSize = 0;
  fPendingChangesTimer->SetPeriod(Tarvo::CSystemTime(0.2));
  // The scroll target is selected and revealed, and dropped once found.
  if (!fPane.Reveal().GetScrollTargetNodes().empty()) {
    bool found = false;
    for (const BrowserNodeRef& node : fPane.Reveal().GetScrollTargetNodes())
      if (long index = -1; fPane.FindShownCell(node, &index) != nullptr) {
        if (fPane.Reveal().GetScrollTargetSelects())
          fPane.GetShownCell(index)->SetSelected(true);
        if (!found)
          fPane.ScrollCellIntoView(index, true);
        found = true;
      }
    if (found) {
      fPane.Reveal().ClearScrollTarget();
      fSite.ReportSelectionChange();
    }
  } else if (fPane.Reveal().GetScrollTargetNode()) {
    if (long index = -1;
        fPane.FindShownCell(fPane.Reveal().GetScrollTargetNode(), &index) != nullptr) {
      if (fPane.Reveal().GetScrollTargetSelects()) {
        fPane.GetShownCell(index)->SetSelected(true);
        fSite.ReportSelectionChange();
      }
      fPane.ScrollCellIntoView(index, true);
      fPane.Reveal().ClearScrollTarget();
    }
  }
  fPane.GetHost().UpdateStatusText();
  fPane.SetSuspendFilterRecording(false);
  if (BrowserPanePrerequisites* prerequisites = fPane.GetPrerequisites()) {
    prerequisites->GetFilterBuilder().ResumeForCells();
    prerequisites->SetExportPending(true);
    prerequisites->Restart(true);
  }
  fPane.Sorting().FlushDeferredSort(true);
}

void PaneLoading::ClearContent() {
  fPane.SetSuspendFilterRecording(true);
  fPendingChangesTimer->StopTicking();
  fPendingChanges.clear();
  fPendingRefreshes.clear();
  fRefreshQueued.clear();
  fIgnoredAdds.clear();
  fBatchSize = kFirstBatchSize;
  fFirstCompleteDrawTime = fFirstBatchTime = 0;
  if (BrowserPanePrerequisites* prerequisites = fPane.GetPrerequisites())
    prerequisites->Restart(false);
  fPane.Sorting().EndDeferredSort();
}

size_t PaneLoading::BeginFirstScreen() {
  // Only where the cells' order is the name order (the name criterion, or
  // one that compares nothing and leaves it to the names), nothing is
  // there yet that a cell could join or be placed after, and the first
  // screen holds the first cells in that order: a Filter panel that only
  // counts the values, with none of them checked, hides no cell.
  const PaneSorting& sorting = fPane.Sorting();
  const bool byName = (sorting.GetSortCriterion().infosetKind == 1 &&
                       sorting.GetSortCriterion().scriptProperty.UTF8String() == "sortIndex") ||
                      (sorting.GetSortCriterion().valueType.IsEmpty() &&
                       sorting.GetSortCriterion().key.UTF8String() != "user");
  if (fPane.GetLoadPhase() != BrowserPane::kLoading ||
      fPendingChanges.size() <= kFirstScreenMinimum || !byName || fPane.Cells() == nullptr ||
      fPane.GetShownCellCount() != 0 || fPane.GetHiddenCellCount() != 0 ||
      sorting.IsDeferredSortActive() || fPane.GetStacks().CountStacks() != 0 ||
      !fPane.GetNodeAliasTable().empty() || fPane.Reveal().GetScrollTargetNode() ||
      !fPane.Reveal().GetScrollTargetNodes().empty() || !fIgnoredAdds.empty() ||
      !fPendingRefreshes.empty() || fPane.IsInAssortment() ||
      (fPane.GetHost().IsFiltering() && !fPane.GetFilterSet().HasNoActiveFilter()))
    return 0;
  const size_t wanted = CountFirstScreenCells();
  if (wanted == 0 || wanted * 2 >= fPendingChanges.size())
    return 0;
  // The first `wanted` in display order, in a heap whose top is the last
  // of them: one comparison for most entries.
  struct Entry {
    KelvraCore::SharedKey key;
    BrowserItemChanges::iterator change;
  };
  const auto before = [this](const Entry& a, const Entry& b) {
    const int r =
        PaneSorting::CompareNodeNames(a.change->node, a.key.View(), b.change->node, b.key.View());
    return fPane.Sorting().IsSortDescending() ? r > 0 : r < 0;
  };
  const bool showHidden = fPane.GetHost().GetShowHiddenFiles(),
             showFolders = fPane.GetHost().GetShowFolders();
  // The keys the nodes keep, each node's memory asked for a few entries
  // ahead: the nodes lie apart in memory, and the reads would wait in turn.
  constexpr size_t kAhead = 8;
  std::vector<Entry> entries;
  entries.reserve(fPendingChanges.size());
  auto ahead = fPendingChanges.begin();
  for (size_t i = 0; i < kAhead && ahead != fPendingChanges.end(); ++i, ++ahead)
    if (ahead->node)
      __builtin_prefetch(ahead->node.get());
  for (auto it = fPendingChanges.begin(); it != fPendingChanges.end(); ++it) {
    if (it->kind != BrowserItemChange::kAdd || !it->node)
      return 0;
    if (ahead != fPendingChanges.end()) {
      if (ahead->node)
        __builtin_prefetch(ahead->node.get());
      ++ahead;
    }
    entries.push_back(Entry{SortKeyOfNode(*it->node), it});
  }
  std::vector<Entry> heap;
  heap.reserve(wanted + 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size())
      __builtin_prefetch(entries[i + kAhead].key.data());
    Entry& entry = entries[i];
    // The key decides most entries; only one that would join the first
    // screen is looked at further.
    if (heap.size() == wanted && !before(entry, heap.front()))
      continue;
    const auto element = entry.change->node->GetCacheElement();
    const auto immediate = element ? element->GetImmediateInfoset() : nullptr;
    if (immediate &&
        ((!showHidden && immediate->IsHidden()) || (!showFolders && immediate->IsContainer())))
      continue; // its cell goes to the hidden block
    if (heap.size() < wanted) {
      heap.push_back(std::move(entry));
      std::push_heap(heap.begin(), heap.end(), before);
    } else {
      std::pop_heap(heap.begin(), heap.end(), before);
      heap.back() = std::move(entry);
      std::push_heap(heap.begin(), heap.end(), before);
    }
  }
  std::sort_heap(heap.begin(), heap.end(), before);
  BrowserItemChanges firstScreen;
  for (const Entry& entry : heap)
    firstScreen.splice(firstScreen.end(), fPendingChanges, entry.change);
  fPendingChanges.splice(fPendingChanges.begin(), firstScreen);
  return heap.size();
}

size_t PaneLoading::CountFirstScreenCells() {
  // Cell numbers grow along the rows; a sheet that flows right in several
  // rows spreads the first screen over the whole folder, and one of
  // variable heights has no fixed pitch.
  const bool flow = fPane.HasOption(Tarvo::kCellSheet_FlowRight);
  const bool one = fPane.HasOption(Tarvo::kCellSheet_OneDimension);
  if ((flow && !one) || (one && fPane.HasOption(Tarvo::kCellSheet_SizeVariable)))
    return 0;
  Tarvo::CRectL view;
  fPane.GetView(view);
  const Tarvo::CRectL bounds = fPane.Bounds();
  // The nominal pitch: cells are at least that large.
  const int64_t pitchX = std::max<int64_t>(int64_t(fPane.CellSize().x) + fPane.CellSpacing().x, 8);
  const int64_t pitchY = std::max<int64_t>(int64_t(fPane.CellSize().y) + fPane.CellSpacing().y, 8);
  const int64_t across = std::max<int64_t>(int64_t(view.right) - bounds.left, 0) / pitchX + 2;
  const int64_t down = std::max<int64_t>(int64_t(view.bottom) - bounds.top, 0) / pitchY + 2;
  if (one)
    return static_cast<size_t>(flow ? across : down);
  const int64_t columns = std::max<int64_t>(fPane.Matrix().x, across);
  return static_cast<size_t>(std::min<int64_t>(columns * down, int64_t(1) << 20));
}

} // namespace KelvraUI
