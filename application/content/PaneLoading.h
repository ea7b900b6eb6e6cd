//===- application/content/PaneLoading.h - The pane's batched loading ------===//
//
// PaneLoading is a content pane's batched loading: the queue of item
// changes and of cells to refresh, the adds to consume without a cell,
// the batch size and the pending-changes timer that applies the queue
// within a time budget, the first screen made first, and the times kept
// for measuring. The pane owns one and hands its loading calls to it;
// the loading reads and changes the pane through its public side and
// PaneSite.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANELOADING_H
#define APPLICATION_CONTENT_PANELOADING_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_set>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

class BrowserPane;
class PaneSite;

class PaneLoading {
public:
  /// The batch size after construction and ClearContent; it doubles with
  /// each immediate flush up to kMaxBatchSize, starting from 2 after a
  /// finished load (when it is 0).
  static constexpr uint32_t kFirstBatchSize = 128;
  static constexpr uint32_t kMaxBatchSize = 1024;
  /// One flush takes no further entry after this many seconds.
  static constexpr double kFlushBudget = 0.5;
  /// A load's first flush of more than kFirstScreenMinimum adds into a
  /// pane without cells, sorted by name, makes the cells of the first
  /// screen first (the first of the batch in display order, those of the
  /// view's cell positions from the sheet's origin, a row and a column
  /// more) and draws the pane at once, then makes the rest. The cells end
  /// as one flush in arrival order leaves them.
  static constexpr size_t kFirstScreenMinimum = kMaxBatchSize;

  /// The loading of pane, which it reads and changes through the pane's
  /// public side, and site, the same pane's PaneSite.
  PaneLoading(BrowserPane& pane, PaneSite& site);
  ~PaneLoading();
  PaneLoading(const PaneLoading&) = delete;
  PaneLoading& operator=(const PaneLoading&) = delete;

  /// The pane's AddItems, FinishLoading and ClearContent.
  void AddItems(BrowserItemChanges& changes);
  void FinishLoading();
  void ClearContent();
  /// Applies queued changes within the flush budget; nothing during a
  /// batch rename or while a click is tracked.
  void ProcessPendingChanges();
  /// The next add of the node is consumed without a cell.
  void IgnoreNextAdd(const BrowserNodeRef& node);
  /// Queues the node's cell for a refresh and starts the pending-changes
  /// timer, unless the node is queued already.
  void QueueRefresh(const BrowserNodeRef& node);
  /// When the first draw since the content was last cleared ended with
  /// every visible cell showing its picture (CSystemTime seconds); 0 until
  /// then. For measuring.
  double GetFirstCompleteDrawTime() const { return fFirstCompleteDrawTime; }
  /// When AddItems was first handed changes since the content was last
  /// cleared (CSystemTime seconds); 0 until then. For measuring.
  double GetFirstBatchTime() const { return fFirstBatchTime; }
  uint32_t GetBatchSize() const { return fBatchSize; }
  size_t GetPendingChangeCount() const { return fPendingChanges.size(); }
  const Tarvo::CTimer& GetPendingChangesTimer() const { return *fPendingChangesTimer; }
  const std::list<BrowserNodeRef>& GetPendingRefreshes() const { return fPendingRefreshes; }
  /// A draw ended with every visible cell showing its picture.
  void NoteCompleteDraw();
  /// Whether nothing is queued, neither changes nor refreshes.
  bool IsQueueEmpty() const { return fPendingChanges.empty() && fPendingRefreshes.empty(); }
  /// Whether an add of the node is to be consumed without a cell.
  bool HasIgnoredAdds() const { return !fIgnoredAdds.empty(); }
  /// Makes the pending-changes timer (2.0 s).
  void MakeTimer();
  /// The pending-changes timer stops for good.
  void StopTimer();

private:
  void StartPendingChangesTimer();
  /// How many entries at the front of the queue are the first screen's,
  /// moved there in display order; 0 when the flush runs in arrival order.
  size_t BeginFirstScreen();
  /// The shown cell positions from the sheet's origin to the far corner of
  /// the view, a row and a column more.
  size_t CountFirstScreenCells();
  static void OnPendingChangesTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                    const Tarvo::CSystemTime& elapsed, void* data);

  BrowserPane& fPane;
  PaneSite& fSite;
  BrowserItemChanges fPendingChanges;
  std::list<BrowserNodeRef> fPendingRefreshes;
  /// The nodes of fPendingRefreshes, each once: a cache build queues a
  /// refresh for every item of the folder.
  std::unordered_set<const KelvraCore::KelvraNode*> fRefreshQueued;
  std::list<BrowserNodeRef> fIgnoredAdds;
  uint32_t fBatchSize;
  std::unique_ptr<Tarvo::CTimer> fPendingChangesTimer;
  double fFirstCompleteDrawTime = 0;
  double fFirstBatchTime = 0;
};

} // namespace KelvraUI

#endif
