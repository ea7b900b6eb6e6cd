//===- application/content/ListViewHeader.h - The list view's column strip ===//
//
// In list view the content pane shows one row per item and one column per
// item property. The header above the rows decides which columns exist,
// their order and widths, shows their titles and the sort arrow, sorts the
// pane when a title is clicked, resizes a column when its edge is dragged
// or it is fitted to its content, and moves a column when its title is
// dragged. A column is named by the key of one of the document's sort
// criteria; the first is always "name" and never moves or closes.
//
// The column keys and widths persist in "ListViewHeaderFields" and
// "ListViewFieldWidths". Both are read as outside text: unknown keys are
// skipped, widths parse with overflow checks, a width list shorter than the
// key list gives the default width, and never more than 30 columns exist.
//
// The header does not own its pane or the list renderer; either may be
// absent. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_LISTVIEWHEADER_H
#define APPLICATION_CONTENT_LISTVIEWHEADER_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "core/nodes/Callback.h"
#include "framework/controls/CCellSheet.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CMessenger.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CExpressView;
class CTimer;
class CSystemTime;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserPane;
class HeaderCell;
class ListViewHeader;
class RendererList;

/// The context menu of one column: the fields it may show (checked: its
/// own), Close Column, the Insert Column submenu, Size Column to Fit, Size
/// All Columns to Fit and Use Column Defaults. On the Name column the
/// fields and Close Column are disabled. Rebuilt before each pop-up.
class HeaderCellMenu : public Tarvo::CMenu {
public:
  explicit HeaderCellMenu(HeaderCell& cell);
  ~HeaderCellMenu() override;
  void Rebuild();
  /// The column key an item stands for (a field or an Insert Column item);
  /// false for the other items.
  bool FindFieldKey(const Tarvo::CObjID& item, Tarvo::CString& key, bool& insert) const;

private:
  HeaderCell& fCell;
  std::vector<std::pair<Tarvo::CObjID, Tarvo::CString>> fFields, fInserts;
  /// The Insert Column submenu, which its item does not own; made again
  /// with each rebuild.
  std::unique_ptr<Tarvo::CMenu> fInsertMenu;
};

/// The header's menu outside the columns: an Insert Column label, one item
/// per criterion (appended at the end), Size All Columns to Fit and Use
/// Column Defaults.
class ListViewHeaderMenu : public Tarvo::CMenu {
public:
  explicit ListViewHeaderMenu(ListViewHeader& header);
  ~ListViewHeaderMenu() override;
  void Rebuild();
  bool FindFieldKey(const Tarvo::CObjID& item, Tarvo::CString& key) const;

private:
  ListViewHeader& fHeader;
  std::vector<std::pair<Tarvo::CObjID, Tarvo::CString>> fInserts;
};

/// One column of the header: its key, title, width and sort state.
class HeaderCell : public Tarvo::CCellSheetItem, public Tarvo::CMessenger {
public:
  HeaderCell(ListViewHeader& header, int32_t column, const Tarvo::CString& key, int32_t width,
             bool defaultWidth);
  ~HeaderCell() override;

  // Properties ----------------------------------------------------------------------
  Tarvo::CPointL GetSize() override;
  int32_t GetWidth() const { return fWidth; }
  void SetWidth(int32_t width) { fWidth = width; }
  int32_t GetColumn() const { return fColumn; }
  void SetColumn(int32_t column) { fColumn = column; }
  const Tarvo::CString& GetKey() const { return fKey; }
  const Tarvo::CString& GetTitle() const { return fTitle; }
  /// The column takes another key, with its title and criterion.
  void SetKey(const Tarvo::CString& key);
  const SortCriterion& GetCriterion() const { return fCriterion; }
  bool IsDefaultWidth() const { return fDefaultWidth; }
  void SetDefaultWidth(bool on) { fDefaultWidth = on; }
  /// 0 not sorted, 1 ascending, 2 descending.
  int32_t GetSortState() const { return fSortState; }
  void SetSortState(int32_t state) { fSortState = state; }
  /// Lies under the frozen Name column (decided on every hit test and draw).
  bool IsHidden() const { return fHidden; }
  void SetHidden(bool on) { fHidden = on; }
  bool IsCloseRequested() const { return fCloseRequested; }
  bool IsDragged() const { return fDragged; }
  void SetDragged(bool on) { fDragged = on; }
  int32_t GetDragOffset() const { return fDragOffset; }
  void SetDragOffset(int32_t offset) { fDragOffset = offset; }
  bool InLeftZone() const { return fResizeLeft; }
  bool InRightZone() const { return fResizeRight; }
  /// Sets the resize zone flags for a point x pixels from the left edge.
  void SetZonesAt(long x);
  void ClearZones() { fResizeLeft = fResizeRight = false; }

  // Clicks and commands --------------------------------------------------------------
  void ClickCell(const Tarvo::CMouseClick& click, long index, long x, long y) override;
  void ClickCellContext(const Tarvo::CMouseClick& click, long index, long x, long y) override;
  bool MultiClickCell(const Tarvo::CMouseClick& click, unsigned long clicks, long index, long x,
                      long y) override;
  /// The column closes at the header's next draw (the command that asks
  /// for it is handled by this cell).
  void CloseColumn();
  /// The column menu, rebuilt; null for a hidden column.
  Tarvo::CMenu* GetCellContextMenu(long index, long x, long y, bool* selectFirst) override;
  /// The column and background commands, each logged as a usage event.
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

private:
  bool HandleColumnCommand(const Tarvo::CCommandMessage& message);

  ListViewHeader& fHeader;
  int32_t fColumn;
  Tarvo::CString fKey, fTitle;
  int32_t fWidth;
  bool fDefaultWidth;
  SortCriterion fCriterion;
  int32_t fSortState = 0;
  bool fHidden = false, fCloseRequested = false, fDragged = false;
  int32_t fDragOffset = 0;
  bool fResizeLeft = false, fResizeRight = false;
  std::unique_ptr<HeaderCellMenu> fMenu;
};

class ListViewHeader : public Tarvo::CCellSheet, public Tarvo::CListener {
public:
  // Limits ----------------------------------------------------------------------------
  static constexpr int32_t kMostColumns = 30;
  static constexpr int32_t kDefaultWidth = 130;
  static constexpr int32_t kSmallestWidth = 60;
  static constexpr int32_t kLargestTotal = 5000;
  static constexpr int32_t kLargestFitWidth = 2000;
  static constexpr int32_t kResizeZone = 6;
  static constexpr int32_t kAutoScrollStep = 20;

  ListViewHeader(Tarvo::CView& parent, const Tarvo::CRectL& frame);
  /// Made by a layout description ("ListViewHeader").
  ListViewHeader(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~ListViewHeader() override;
  /// The builder of the class name "ListViewHeader", registered on the
  /// first call.
  static Tarvo::CViewBuilderBase* GetBuilder();

  // Partners -----------------------------------------------------------------------
  /// The pane registers itself; null detaches it.
  void SetPane(BrowserPane* pane) { fPane = pane; }
  BrowserPane* GetPane() const { return fPane; }
  void SetRenderer(RendererList* renderer) { fRenderer = renderer; }
  RendererList* GetRenderer() const { return fRenderer; }
  /// The document's criteria: the pane's host's, or the built-in ones.
  const std::vector<SortCriterion>& GetCriteria() const;

  // Columns ------------------------------------------------------------------------
  /// Reads the saved lists and builds the columns.
  void InitializeHeader();
  HeaderCell* GetHeaderCell(long index) const;
  int32_t GetColumnCount() const;
  int32_t GetTotalWidth() const;
  /// "Name" for "name", "Filename" and "filename"; else the display name of
  /// the criterion with that key (empty when none).
  Tarvo::CString GetColumnTitle(const Tarvo::CString& key) const;
  /// The criterion with that key; false when there is none.
  bool FindCriterion(const Tarvo::CString& key, SortCriterion& out) const;
  /// The pane's horizontal scroll position (0 without a pane).
  int32_t GetScrollOffset() const;
  /// The renderer keeps the first column in place.
  bool IsFirstColumnFrozen() const;

  void SetColumnKeys(const std::vector<Tarvo::CString>& keys) { fSavedKeys = keys; }
  void SetColumnWidths(const std::vector<Tarvo::CString>& widths) { fSavedWidths = widths; }
  const std::vector<Tarvo::CString>& GetSavedKeys() const { return fSavedKeys; }
  /// Rebuilds the columns from the saved lists and the criteria.
  void RebuildColumns();
  /// Writes the keys and widths of the columns to the two preferences.
  void SaveColumns();
  /// Reads the two preferences into the saved lists.
  void LoadSavedColumns();

  // Widths -------------------------------------------------------------------------
  /// Refused (false) below the smallest width or past the largest total.
  bool ResizeColumnBy(int32_t column, int32_t delta);
  /// The width that fits the column's content and title, 60 to 2000.
  int32_t MeasureFitWidth(int32_t column);
  void SizeColumnToFit(int32_t column);
  /// With items only: columns of default width (all with all) are fitted.
  void SizeAllColumnsToFit(bool redraw, bool all);
  /// Called by the pane as it draws: fits default-width columns once.
  void FitColumnsOnce();
  /// The Name column grows to thumbnail size + 60 when that is at most 2000.
  void EnsureNameColumnWidth(int32_t thumbnailSize);
  bool IsFittedOnce() const { return fFittedOnce; }

  // Moving ----------------------------------------------------------------------------
  void DragColumnBy(int32_t column, int32_t delta);
  int32_t GetDraggedColumn() const { return fDraggedColumn; }
  void SetDraggedColumn(int32_t column) { fDraggedColumn = column; }
  int32_t GetDropIndex() const { return fDropIndex; }
  /// Ends a column drag: the dragged column moves by the drop rule.
  void HandleColumnDropped();
  /// Takes the column out and inserts it by the drop rule; false when it stays.
  bool MoveColumn(int32_t from, int32_t dropIndex);
  /// Where a column taken from from lands for a drop index.
  static int32_t MoveTarget(int32_t from, int32_t dropIndex);

  // Inserting and removing -------------------------------------------------------------
  void RemoveColumn(int32_t index);
  bool InsertColumn(const Tarvo::CString& key, int32_t position, int32_t width, bool defaultWidth);
  bool InsertColumnForKey(const Tarvo::CString& key, int32_t position, bool fit);
  /// Scrolls the pane so that the column shows: by its right edge when it
  /// lies right of the view, by its left edge when it starts left of the
  /// Name column's right edge; false when no scrolling was needed.
  bool ScrollToColumn(int32_t index);
  /// The sorted index becomes -1, the saved lists are cleared, the columns
  /// are rebuilt and fitted, and the pane is sorted by Name.
  void UseColumnDefaults();
  void NoteClosePending() { fClosePending = true; }
  /// Carries out a pending close (done at the start of a draw).
  void ApplyPendingClose();

  // Sorting -------------------------------------------------------------------------
  void SortByColumn(HeaderCell* cell, bool keepOrder);
  /// The pane's sort criterion changed: the matching column is marked.
  void SyncSortColumn(const SortCriterion& criterion);
  int32_t GetSortedIndex() const { return fSortedIndex; }

  // Mouse state the cells share -----------------------------------------------------
  void SetLastClicked(long index) { fLastClicked = index; }
  void SetResized(bool on) { fResized = on; }
  void SetJustDropped(bool on) { fJustDropped = on; }
  /// Posts the dropped-column command so that it runs after tracking ends.
  void PostColumnDropped();
  bool IsAutoScrolling() const { return fAutoScrollRunning; }
  /// The auto-scroll step due now: negative to the left, 0 when none.
  int32_t AutoScrollStep() const;

  // Geometry and drawing -------------------------------------------------------------
  /// Reads the saved lists and builds the columns as the window opens.
  void InitializeView() override;
  Tarvo::CRectL GetCellRect(const Tarvo::CPointL& cell) const override;
  Tarvo::CPointL IndexToCell(long index) const override { return Tarvo::CPointL(index, 0); }
  long CellToIndex(const Tarvo::CPointL& cell) const override { return cell.x; }
  bool GetCellByLocation(const Tarvo::CPointL& point, long& index) const override;
  void Draw(const Tarvo::CRegion& region) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  void MouseUp(const Tarvo::CMouseClick& click) override;
  void HandleRollover(const Tarvo::CMouseState& state) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  /// The background menu, rebuilt.
  Tarvo::CMenu* GetNothingContextMenu() override;
  /// The background menu's commands; false for any other.
  bool HandleBackgroundCommand(const Tarvo::CObjID& id);
  /// The drawing rectangle of a column, with its drag offset.
  Tarvo::CRectL GetColumnRect(int32_t index) const;
  /// Redraws the header and, with a frozen first column, the pane.
  void RedrawWithPane();

  static const Tarvo::CObjID& ColumnDroppedCommand();

  // Notices ---------------------------------------------------------------------------
  /// The line-count and metadata-type preference changes reload the saved
  /// lists and rebuild; the shown folder's children notices re-sort the
  /// pane once a reading that was seen in progress completes.
  bool HandleOther(const Tarvo::CMessage& message) override;
  /// The document's "Note/Target", "Note/ViewType" and
  /// "Note/CurrentWorkspace".
  void HandleBroadcast(const Tarvo::CBroadcast& broadcast, Tarvo::CBroadcaster* sender) override;
  /// Listens to the children of the pane's current folder (none without
  /// a pane or folder).
  void FollowCurrentFolder();
  bool IsChildrenLoading() const { return fChildrenLoading; }

private:
  void Setup();
  long BuildCells() override;
  void LayoutHeader();
  void LayoutPane();
  void Renumber(int32_t from);
  void UpdateHidden(int32_t index) const;
  void StartAutoScroll();
  static void OnAutoScroll(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                           const Tarvo::CSystemTime& elapsed, void* data);

  BrowserPane* fPane = nullptr;
  RendererList* fRenderer = nullptr;
  std::vector<Tarvo::CString> fDefaultKeys, fSavedKeys, fSavedWidths;
  int32_t fSortedIndex = -1;
  int32_t fPendingSortColumn = -1;
  long fLastClicked = -1;
  std::unique_ptr<Tarvo::CTimer> fAutoScrollTimer;
  bool fAutoScrollRunning = false;
  bool fClosePending = false, fJustDropped = false, fResized = false, fFittedOnce = false;
  int32_t fDraggedColumn = -1, fDropIndex = -1;
  int32_t fHeaderHeight = 17;
  std::unique_ptr<ListViewHeaderMenu> fMenu;
  KelvraCore::CallbackRef fFolderCallback;
  boost::shared_ptr<KelvraCore::KelvraNode> fFolder;
  bool fChildrenLoading = false;
};

/// The column keys of the default header, in order.
const std::vector<Tarvo::CString>& GetDefaultColumnKeys();
/// A saved width: a decimal number without sign that fits 32 bits; false
/// for anything else.
bool ParseColumnWidth(const Tarvo::CString& text, int32_t& width);

} // namespace KelvraUI

#endif
