//===- application/content/PaneSorting.h - The order of the pane's cells ===//
//
// PaneSorting is a content pane's sort: the criterion and its direction,
// the comparison of two cells (typed rules, the manual order, stack
// positions, tie breaks), the insertion search and merging, the numbering
// of cells in arrival order and the deferred sort that keeps that order
// while items arrive. The pane owns one and places its cells by it. The
// part reads the cells through the pane's public side and reports a
// re-sort that moved the selection through PaneSite.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANESORTING_H
#define APPLICATION_CONTENT_PANESORTING_H

#include <cstdint>
#include <memory>
#include <string_view>

#include "application/content/BrowserNodeAdapter.h"
#include "application/content/PaneSite.h"
#include "application/shell/SortCriteria.h"
#include "framework/controls/CCellSheet.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class UserSortOrderMap;

class PaneSorting {
public:
  /// pane's public side, and site, the same pane's PaneSite.
  PaneSorting(BrowserPane& pane, PaneSite& site);
  ~PaneSorting();
  PaneSorting(const PaneSorting&) = delete;
  PaneSorting& operator=(const PaneSorting&) = delete;

  // Deferred sorting ------------------------------------------------------------------
  /// While deferring, new cells keep their arrival order (by cell number)
  /// and the 4 s timer sorts them, at most four times per numbering.
  static constexpr double kDeferredSortPeriod = 4.0;
  /// Re-sorts now, keeping the deferred mode as it was.
  void Resort();
  /// Places every shown cell again by the sort; when any moved, the first
  /// selected one is scrolled into view. A move, or a redraw asked for by
  /// SetForceRedrawAfterSort, recounts and redraws the sheet and reports
  /// the selection; the ask is then spent.
  void ResortShownCells();
  void SetForceRedrawAfterSort(bool on) { fForceRedrawAfterSort = on; }
  /// Does a pending re-sort now; deferring becomes resume.
  void FlushDeferredSort(bool resume);
  void NumberAllCells();
  void NumberShownCells();
  bool IsResortPending() const { return fResortPending; }
  const Tarvo::CTimer* GetDeferredSortTimer() const { return fDeferredSortTimer.get(); }

  // Sorting --------------------------------------------------------------------------
  /// Negative when a goes before b. hidden compares by stack position.
  int Compare(BrowserCell* a, BrowserCell* b, bool hidden);
  /// Binary search: the index before the first cell that sorts after the
  /// cell (before an equal one). With skip, the search runs as if the
  /// list held no cell at that index.
  long FindInsertPosition(Tarvo::CCellList* list, BrowserCell* cell, long skip = -1);
  /// Inserts every cell of source into target at its place, a stack's
  /// members right behind their top; answers how many.
  long MergeSorted(Tarvo::CCellList& source, Tarvo::CCellList& target);
  /// Changes the sort when the key (ignoring case) or the direction
  /// differs, or the key is "user"; saveManualOrder writes the manual
  /// order when it becomes the ascending "user" order.
  void SetSortCriterion(const SortCriterion& criterion, bool descending, bool saveManualOrder);
  /// The name order: the sort names' collation keys byte by byte, or the
  /// names collated when either has none, then the URIs.
  static int CompareNodeNames(const BrowserNodeRef& na, std::string_view ka,
                              const BrowserNodeRef& nb, std::string_view kb);
  /// "user" is the manual order; an unknown key the name criterion.
  void SetSortCriterionByKey(const Tarvo::CString& key, bool descending, bool saveManualOrder);

  // State ------------------------------------------------------------------------------
  bool IsDeferredSortActive() const { return fDeferredSortActive; }
  /// A re-sort is pending and the deferred-sort timer starts (or starts
  /// over).
  void StartDeferredSortTimer() {
    fResortPending = true;
    StartDeferredSort();
  }
  SortCriterion& GetSortCriterion() { return fSortCriterion; }
  const SortCriterion& GetSortCriterion() const { return fSortCriterion; }
  /// Whether comparing two cells by the sort criterion reads the items'
  /// metadata.
  bool SortReadsMetadata() const;
  bool IsSortDescending() const { return fSortDescending; }
  /// Deferring ends with nothing pending (the content was cleared).
  void EndDeferredSort() { fDeferredSortActive = fResortPending = false; }
  /// The number of a new cell, in arrival order.
  int32_t TakeCellNumber() { return fNextCellSerial++; }
  /// The deferred-sort timer stops for good.
  void ReleaseTimer();

private:
  static void OnDeferredSortTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                  const Tarvo::CSystemTime& elapsed, void* data);
  void StartDeferredSort();
  int CompareByCriterion(BrowserCell* a, BrowserCell* b);
  int TieBreak(BrowserCell* a, BrowserCell* b);
  int CompareManual(BrowserCell* a, BrowserCell* b, const UserSortOrderMap* map, bool& decided);

  BrowserPane& fPane;
  PaneSite& fSite;
  SortCriterion fSortCriterion;
  bool fSortDescending = false;
  int32_t fNextCellSerial = 0;
  bool fDeferredSortActive = false;
  bool fResortPending = false;
  uint8_t fDeferredSortCount = 0;
  bool fForceRedrawAfterSort = false;
  std::unique_ptr<Tarvo::CTimer> fDeferredSortTimer;
};

} // namespace KelvraUI

#endif
