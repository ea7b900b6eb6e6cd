//===- application/content/BrowserPane.h - The content area of a browser window ===//
//
// BrowserPane shows the children of its window's current node as cells,
// one BrowserCell per child, drawn by the renderer of its view mode. It
// keeps two blocks of cells: the shown block (the sheet's cells, in display
// order) and the hidden block (cells hidden by view settings, the filter or
// a collapsed stack); every cell is in exactly one of them, and the pane
// owns both blocks and every cell. It owns its node adapter too, which it
// registers in its window's adapter place 1: everybody else drives the
// pane through that adapter.
//
// Drawing: the background, the cells the update region meets (through the
// renderer), the drop insertion mark and, for an empty pane, its message
// ("No items to display", or with an active filter "No items to display
// with current filter.", with a second line counting hidden items). While
// the window loads an empty pane shows only its background.
//
// Main thread only; nothing is locked.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERPANE_H
#define APPLICATION_CONTENT_BROWSERPANE_H

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "application/content/NodeAliasTable.h"
#include "application/content/PaneSite.h"
#include "application/content/PaneLayout.h"
#include "framework/controls/CCellSheet.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CTimer.h"

namespace Tarvo {
class CDrop;
class CTaskStack;
class CTip;
}

namespace KelvraCore {
class Opener;
}

namespace KelvraUI {

class BrowserCell;
class BrowserCellRenderer;
/// The program's classes of this folder for the layout language and the
/// button styles: the "BrowserPane" builder and the "ToolbarButtonGraphic"
/// face. Called once at start-up, and at exit to unregister the face.
void RegisterContentClasses();
void UnregisterContentClasses();
class BrowserPaneHost;
class BrowserPanePrerequisites;
class CellLayerSizes;
class ContentSource;
class ClassicBrowserNodeAdapter;
class Draw2DContext;
class Draw2DImage;
class ThumbnailContextMenu;
class PaneDragDrop;
class PaneInlineRename;
class PaneLoading;
class PaneReveal;
class PaneSelectionCommands;
class PaneSorting;
class PaneTips;
class PaneUserOrder;
class FilterSet;
class FoundFilterValues;
class KelvraStack;
class ListViewHeader;
class UserSortOrderMap;
class XmlStack;
struct TextStyle;

/// The message an empty pane shows and its second line; both empty for
/// none.
struct EmptyPaneMessage {
  Tarvo::CString text;
  Tarvo::CString subText;
};
/// The message of an empty pane: the document's message text when it has
/// one; else the status text ("idling" in any case counts as none) or
/// "No items to display" without an active filter, "No items to display
/// with current filter." with one; the second line counts hidden cells
/// when one of the two texts of the pane's own was chosen.
EmptyPaneMessage ChooseEmptyPaneMessage(const Tarvo::CString& documentText,
                                        const Tarvo::CString& statusText, bool filterActive,
                                        int32_t hiddenCount);

class BrowserPane : public Tarvo::CCellSheet, public Tarvo::CListener, private PaneSite {
public:
  /// View modes; 0 and 3 are grid modes.
  enum : int32_t { kThumbnailView = 0, kDetailsView = 1, kListView = 2, kCompactView = 3 };
  /// Load phases.
  enum : int32_t { kLoading = 0, kAssortmentLoading = 1, kLoadedHeaderPending = 2, kSettled = 4 };
  /// More selected visible cells than this redraw the whole content.
  static constexpr int32_t kSelectedRedrawLimit = 49;
  /// The cell blocks grow by this many cells.
  static constexpr unsigned long kBlockGrowth = 2039;

  /// The pane in parent with the sheet's frame; host may be null (a window
  /// that shows nothing: the pane's own NoWindowPaneHost) and is not owned.
  BrowserPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, BrowserPaneHost* host);
  /// The pane a window's layout describes ("BrowserPane"); it shows
  /// nothing until its window hands it a host (SetHost).
  BrowserPane(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~BrowserPane() override;
  /// The builder of the layout class "BrowserPane".
  static Tarvo::CViewBuilderBase* GetBuilder();
  /// Moves the adapter from the old host's place 1 to the new one's; null
  /// is a window that shows nothing. The pane takes the host's content
  /// source.
  void SetHost(BrowserPaneHost* host);

  // Parts ------------------------------------------------------------------------
  /// Drops into the pane and drags out of it.
  PaneDragDrop& Drags() const { return *fDrags; }
  /// The view mode, the thumbnail size and the layout of the cells.
  PaneLayout& Layout() const { return *fLayout; }
  /// The commands on the selection and the flags its menus read.
  PaneSelectionCommands& SelectionCommands() const { return *fCommands; }
  /// Moves the selection to the Trash (PaneSelectionCommands).
  bool MoveSelectionToTrash();
  /// The sort criterion, the comparison of cells and the deferred sort.
  PaneSorting& Sorting() const { return *fSorting; }
  /// The tooltip of the cell under the pointer.
  PaneTips& Tips() const { return *fTips; }
  /// The queue of item changes and its flushes.
  PaneLoading& Loading() const { return *fLoading; }
  /// The folder's manual order and its dirinfo document.
  PaneUserOrder& UserOrder() const { return *fUserOrderPart; }
  /// The editor of a cell's name and its commit.
  PaneInlineRename& Renaming() const { return *fRenaming; }
  /// The cells a load is to show and select.
  PaneReveal& Reveal() const { return *fReveal; }

  // Window, adapter and renderer ------------------------------------------------
  BrowserPaneHost& GetHost() const { return *fHost; }
  /// Where the pane's items and their pixels come from: its host's.
  ContentSource& GetContentSource() const { return *fSource; }
  BrowserWindow* GetBrowserWindow() const;
  ClassicBrowserNodeAdapter& GetAdapter() const { return *fAdapter; }
  BrowserCellRenderer* GetRenderer() const { return fRenderer.get(); }
  /// Takes the renderer; null draws nothing.
  void SetRenderer(std::unique_ptr<BrowserCellRenderer> renderer);
  /// The list view's column header; the header registers itself and the
  /// pane does not own it.
  ListViewHeader* GetListViewHeader() const { return fListViewHeader; }
  void SetListViewHeader(ListViewHeader* header);
  /// Forgets the row stripes and measured layouts of every cell (after
  /// column or size changes).
  void InvalidateCellLayouts();

  // Cells --------------------------------------------------------------------------
  int32_t GetShownCellCount() const;
  /// Null outside the block.
  BrowserCell* GetShownCell(long index) const;
  int32_t GetHiddenCellCount() const;
  BrowserCell* GetHiddenCell(long index) const;
  /// The cell's index in the block; -1 when absent or either is null.
  static long IndexOfCell(const Tarvo::CCellList* block, const BrowserCell* cell);
  Tarvo::CCellList* GetHiddenBlock() const { return fHiddenCells.get(); }
  /// Makes a cell for the node at the end of the shown block (or the
  /// hidden one), subscribed to its node.
  BrowserCell* AddCell(const BrowserNodeRef& node, bool shown);
  /// The first cell of the block whose node is the node, with its index;
  /// null for a null node.
  BrowserCell* FindShownCell(const BrowserNodeRef& node, long* index = nullptr) const;
  BrowserCell* FindHiddenCell(const BrowserNodeRef& node, long* index = nullptr) const;
  /// Whether a cell of the pane has the node, in either block or made and
  /// not placed yet.
  bool HasCellOfNode(const BrowserNodeRef& node) const {
    return node && fCellsOfNode.count(node.get()) != 0;
  }
  /// A cell of the pane changed its node: made (was null), given another
  /// one, or destroyed (now null). The cells are looked up by node so.
  void NoteCellNode(BrowserCell* cell, const KelvraCore::KelvraNode* was,
                    const KelvraCore::KelvraNode* now);
  /// The cell's index among the visible shown cells; -1 when not visible.
  long FindVisibleCellIndex(const BrowserCell* cell) const;
  // Batched loading -------------------------------------------------------------------
  /// Queues the changes (moved out of the list); a queue longer than the
  /// batch size is applied at once, a shorter one by the pending-changes
  /// timer (2.0 s while loading, 0.2 s after the first finished load).
  /// The batch sizes and the first screen: PaneLoading.
  void AddItems(BrowserItemChanges& changes);
  /// Applies everything queued and settles the load.
  void FinishLoading();
  /// Drops everything queued and stops the loading work.
  void ClearContent();
  /// Set while a click is tracked: the queued changes wait for its end.
  bool IsInClickContent() const { return fInClickContent; }
  /// The cell shows another node (renamed or moved).
  void ReplaceCellNode(BrowserCell& cell, const BrowserNodeRef& node);
  /// Nodes carried across a reload: while it is not empty, cells made
  /// during loading whose node is a key start selected, and the dirinfo
  /// writers name a cell by the key's value.
  NodeAliasTable& GetNodeAliasTable() { return fNodeTable; }
  bool IsPreselected(const BrowserNodeRef& node) const;

  /// The hidden test: true sends the cell to the hidden block. The cell's
  /// values are counted from found when it holds them.
  bool IsCellExcluded(BrowserCell* cell, bool deferRefresh, FoundFilterValues* found = nullptr);
  // Placement --------------------------------------------------------------------------
  /// A new cell for the node at its place; its shown index or -1.
  long CreateCellForNode(const BrowserNodeRef& node);
  /// CreateCellForNode for a run of new cells: while the pane holds no
  /// stacks, a new shown cell is kept in batch for PlaceBatch rather than
  /// placed now, which moves every cell after its place, and a hidden one
  /// is placed. False, creating nothing, while the pane holds a stack.
  bool CreateCellForBatch(const BrowserNodeRef& node, std::vector<BrowserCell*>& batch);
  /// The kept cells sorted once and merged into the shown cells: the order
  /// one placing at a time gives. The first changed shown index, or -1
  /// for an empty batch; selected tells whether a kept cell was selected.
  long PlaceBatch(std::vector<BrowserCell*>& batch, bool& selected);
  /// The node's shown index, -1 for a hidden cell, else CreateCellForNode.
  long AddNode(const BrowserNodeRef& node);
  virtual BrowserCell* EnsureCellForNode(const BrowserNodeRef& node);
  /// Re-places a cell; a null block chooses one. The shown index or -1.
  long InsertCell(Tarvo::CCellList* block, BrowserCell* cell);
  Tarvo::CCellList* ChooseCellBlock(BrowserCell* cell);
  long PlaceCell(Tarvo::CCellList* block, BrowserCell* cell, bool isNew);
  /// Moves a cell between the blocks after its data changed.
  void RefilterCell(BrowserCell* cell);
  void PromoteToStackTop(BrowserCell* cell);
  /// Null opens or closes every stack.
  void ExpandStacks(const std::set<int32_t>* numbers);
  void CollapseStacks(const std::set<int32_t>* numbers);
  void UngroupSelectedStacks();
  void DetachFromStack(BrowserCell* cell, long index, long& newShownIndex);
  /// Removes and deletes the cell's entry; false when it had none.
  bool RemoveCell(BrowserCell* cell);
  bool RemoveCellAt(BrowserCell* cell, bool shown, long index);

  // Stacks ---------------------------------------------------------------------------------
  XmlStack& GetStacks() { return *fStacks; }
  /// A cell that goes away leaves every stack record.
  void ForgetCellInStacks(const BrowserCell* cell);
  /// The first and last index of the block's run of stack number; where
  /// it would go without one; -1 for a null block, number 0 or an empty
  /// slot.
  long FindFirstHiddenMember(const Tarvo::CCellList* block, int32_t number) const;
  long FindLastHiddenMember(const Tarvo::CCellList* block, int32_t number) const;
  /// By stack number, then by position among the stack's members.
  int CompareStackPosition(BrowserCell* a, BrowserCell* b);
  void CollectStackMembers(int32_t number, KelvraCore::NodeList& nodes) const;
  /// One node list per selected shown cell, in order: its node, and the
  /// members of a wholly selected collapsed stack.
  void AppendSelectedNodes(std::list<KelvraCore::NodeList>& groups) const;
  void GetShownNodes(KelvraCore::NodeList& nodes, bool withMembers);
  void GroupSelectionIntoStack();
  void RemoveFromStack(BrowserCell* cell, bool update);
  /// position -1 appends; true when a member became the shown top.
  bool PromoteNextMember(BrowserCell* cell, long position);
  /// False while an assortment's children are still coming.
  bool FinishStacksAfterLoading();
  /// Stops a playback of the first stack in use.
  void StopStackPlayback();

  // Lookups, scroll target and filter glue ----------------------------------------------
  void GetAllNodes(KelvraCore::NodeList& nodes) const;
  BrowserNodeRef GetNeighbourNode(const BrowserNodeRef& node, bool forward, bool wrap) const;
  BrowserNodeRef GetAliasedNode(const BrowserCell* cell) const;
  BrowserNodeRef GetCurrentNode() const;
  bool IsInAssortment() const;
  FilterSet& GetFilterSet() { return *fFilterSet; }
  void RefreshFilterPanel();
  void ForgetNodeInFilter(const BrowserNodeRef& node, bool deferRefresh);
  void ForgetAllNodesInFilter();
  /// After the filter's results were forgotten: an idle pane starts its
  /// rendition prerequisites; a busy one records filter counts again and
  /// tells the Filter panel that the preloading is complete.
  void RefreshAfterFilterChange();
  /// The rendition passes start again from the first cell.
  virtual void StartRenditionPrerequisites();
  /// Null only while the pane is made or taken down.
  BrowserPanePrerequisites* GetPrerequisites() const { return fPrerequisites.get(); }
  /// The pictures cells drew at sizes they no longer have.
  CellLayerSizes& GetCellLayerSizes() { return *fCellLayerSizes; }

  // Cell images ------------------------------------------------------------------------
  /// The shown cells the view covers: [first, end) of count; both 0 when
  /// it covers no cell position.
  void GetVisibleCellRange(long& first, long& end, long& count) const;
  /// Releases the pictures of cells outside the visible range widened to
  /// the image budget.
  void ReleaseOffscreenCellImages();
  /// Every shown cell forgets its picture and its rendition state; the
  /// parked pictures go too.
  void ReleaseAllCellImages();
  /// Empties the parked pictures; all releases every cell's picture, else
  /// those of the cells outside the visible range.
  virtual void ReleaseCellImages(bool all);
  /// Parks the pictures of the drawn cells, up to twice the visible cell
  /// positions, so that the cells made next take them back.
  void ParkCellImages();
  /// 0 at thumbnail sizes of 48 and less, else 7.
  int32_t GetCellInset() const;

  // Scrolling ------------------------------------------------------------------------------
  /// Lines are one cell pitch; pages the view less a line (less 10 when
  /// the view is smaller), whole locked pages under grid lock.
  void GetScrollIncrements(Tarvo::CPointL& line, Tarvo::CPointL& page) const override;
  /// One wheel notch scrolls one line increment, towards the content's end
  /// for a negative count; in the horizontal orientation a vertical turn
  /// scrolls horizontally.
  void GetWheelScroll(Tarvo::CPointL& delta, int32_t& axis, int32_t count,
                      const Tarvo::CKeyboardMod& mods) const override;
  /// Each resize restarts a 0.2 s timer that lets go of the pictures of
  /// cells far from the view and shows the first selected cell again;
  /// grid lock keeps its counts.
  void AdjustView(const Tarvo::CRectL& delta) override;

  // State ----------------------------------------------------------------------------
  /// The layout's view mode, thumbnail size, text lines and resize.
  int32_t GetViewMode() const { return fLayout->GetViewMode(); }
  bool IsListView() const { return GetViewMode() == kListView; }
  bool IsDetailsView() const { return GetViewMode() == kDetailsView; }
  bool IsGridLayout() const {
    return GetViewMode() == kThumbnailView || GetViewMode() == kCompactView;
  }
  int32_t GetThumbnailSize() const { return fLayout->GetThumbnailSize(); }
  int32_t GetTextLineCount() const { return fLayout->GetTextLineCount(); }
  bool IsResizing() const { return fLayout->IsResizing(); }
  /// The renderer's text styles, in the order selected and unselected
  /// metadata, selected and unselected name, and their line heights.
  void SetCellTextStyles(const TextStyle& selected, const TextStyle& unselected,
                         const TextStyle& nameSelected, const TextStyle& nameUnselected,
                         int32_t textLineHeight, int32_t nameLineHeight);
  const TextStyle& GetCellTextStyle(int32_t which) const;
  int32_t GetTextLineHeight() const { return fTextLineHeight; }
  int32_t GetNameLineHeight() const { return fNameLineHeight; }
  /// The thumbnail size plus the height the sheet added to the cell height
  /// the renderer asked for.
  int32_t GetNaturalCellExtent() const;
  int32_t GetLoadPhase() const { return fLoadPhase; }
  void SetLoadPhase(int32_t phase) { fLoadPhase = phase; }
  bool IsScrolling() const { return fScrolling; }
  /// DestructPane has run: the pane no longer commits or re-sorts.
  bool IsDisposed() const { return fDisposed; }
  bool IsSelectionDirty() const { return fSelectionDirty; }
  void MarkSelectionDirty() { fSelectionDirty = true; }
  void MarkMenusDirty() { fMenusDirty = true; }
  bool AreMenusDirty() const { return fMenusDirty; }
  bool GetSuspendFilterRecording() const { return fSuspendFilterRecording; }
  void SetSuspendFilterRecording(bool on) { fSuspendFilterRecording = on; }
  const Tarvo::CString& GetStatusText() const { return fStatusText; }
  bool GetStatusFlag() const { return fStatusFlag; }
  /// A changed text is stored with the flag and the status bar recounts.
  void SetStatusText(const Tarvo::CString& text, bool flag);
  const Tarvo::CString& GetTypedText() const { return fTypedText; }
  /// 0 idle, 1 typing (the search is due), 2 searched (the text is
  /// forgotten a second later).
  int32_t GetTypedTextState() const { return fTypedTextState; }

  // Keyboard -------------------------------------------------------------------------------
  /// Type-to-select, the thumbnail size keys, then the sheet's own keys.
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  /// Control and the wheel zoom by 4 % a notch.
  bool HandleScrollWheelMoved(int32_t delta, int32_t axis, const Tarvo::CKeyboardMod& mods) override;
  /// Selects the cell after the selected one when a single typed letter
  /// starts its name, else the first whose name starts with the typed text,
  /// else the first that contains it (letter case ignored).
  virtual void FindTypedName();
  virtual void ClearTypedName();
  /// The search runs this long after the last key, and the text is
  /// forgotten this long after a search.
  static constexpr double kTypingPeriod = 0.1;
  static constexpr double kTypedTextLife = 1.0;
  /// Writes the folder's manual order and stacks; forceUserOrder writes the
  /// order even when the pane would not, and reads the map back from the
  /// text. Nothing during a batch rename unless ignoreSuspend.
  virtual void SaveDirinfo(bool forceUserOrder, bool ignoreSuspend);
  double GetLoadStartTime() const;

  /// The nodes of the selected shown cells, a wholly selected collapsed
  /// stack with all its members, rebuilt when dirty or asked; the nodes
  /// waiting for their cells while there are any; empty while the window
  /// shows another frame in place of the thumbnails.
  KelvraCore::NodeList& GetSelectedNodes(bool refresh);
  /// Applies a selection: up to 49 changed cells redraw their rectangles,
  /// more the whole content; reports and dispatches the script events only
  /// when a cell changed.
  bool SetSelection(const Tarvo::CSelectionArray& selection, long value, bool immediately) override;
  void SelectAllCells();
  void ScrollToFocusCell();
  void RefreshCellSizes();
  void ForgetFilterResults();
  /// Puts every cell again where the hidden test and the sort put it;
  /// true when any cell moved between the blocks.
  virtual bool RebuildContent();

  // Inline rename ------------------------------------------------------------------------
  /// Thumbnails-only off, the node's shown cell scrolled into view and
  /// selected alone, and its editor opened; false without a shown cell.
  bool RenameNode(const BrowserNodeRef& node);
  /// The item menu for the node and the selection, made on first use; the
  /// editor closes first.
  Tarvo::CMenu* GetCellContextMenu(const BrowserNodeRef& node);
  /// Set while a context click selects its cell.
  bool IsContextSelecting() const { return fContextSelecting; }
  /// Opens the editor on the cell's name when its node can be renamed and
  /// names are shown, else closes it.
  void BeginInlineRename(BrowserCell& cell);
  /// A file's base name is selected, a folder's whole name; tooltips are
  /// off (in memory only) while the field is open.
  Tarvo::CEditString* OpenEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    const Tarvo::CString& text, Tarvo::ETextAlign align,
                                    bool selectAll) override;
  Tarvo::CEditString* MakeEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    Tarvo::ETextAlign align) override;
  /// Closing commits the typed name once, unless a cancel or a command
  /// closed the field without committing.
  void CloseEditField() override;

  // Pointer ------------------------------------------------------------------------------
  /// Arrow moves closer together than this are a held key.
  static constexpr double kFastArrowRepeat = 0.166;
  void NoteArrowKeyTime();
  /// A click ends a held arrow key's repeat.
  void NoteClick() { fFastArrowRepeat = false; }
  bool IsFastArrowRepeat() const { return fFastArrowRepeat; }
  bool IsSmoothArrowScroll() const { return fSmoothArrowScroll; }
  void SelectItemToRight(bool extend) override;
  void SelectItemToLeft(bool extend) override;
  void SelectItemAbove(bool extend) override;
  void SelectItemBelow(bool extend) override;
  /// Posts a command ("Open", "OpenAndHide", "FullScreenPreview") from the
  /// pane to its window.
  void PostWindowCommand(const char* command);
  void SetLastDoubleClickedCell(BrowserCell* cell) { fLastDoubleClickedCell = cell; }
  BrowserCell* GetLastDoubleClickedCell() const { return fLastDoubleClickedCell; }
  /// The cell whose single click is being handled; cleared when that cell
  /// is destroyed, so that a click that ran the event loop (a drag) can tell.
  void SetCurrentClickedCell(BrowserCell* cell) { fCurrentClickedCell = cell; }
  BrowserCell* GetCurrentClickedCell() const { return fCurrentClickedCell; }
  /// The cell whose last click may still wait to select it alone
  /// (BrowserCell::FinishSelectOnlyClick); a press on any other place in
  /// the pane finishes that click first.
  void SetSelectOnlyCell(BrowserCell* cell) { fSelectOnlyCell = cell; }
  /// A destroyed cell leaves the pane's click marks.
  void ForgetDestroyedCell(const BrowserCell* cell) {
    if (fCurrentClickedCell == cell)
      fCurrentClickedCell = nullptr;
    if (fLastDoubleClickedCell == cell)
      fLastDoubleClickedCell = nullptr;
    if (fSelectOnlyCell == cell)
      fSelectOnlyCell = nullptr;
  }
  /// Scrolling marks the pane as scrolling until 0.2 s after the last
  /// step (the settle timer then redraws and lets far pictures go); an
  /// isolated arrow-key move along one axis by at most a view eases out.
  void ScrollView(int32_t dx, int32_t dy, bool updateBars, bool inPlace) override;
  static constexpr double kScrollSettlePeriod = 0.2;
  void SetTip(const Tarvo::CMouseState& state) override;
  void MouseLeave() override;
  void CalcTipText(Tarvo::CTip& tip, Tarvo::CString& text) override;

  // Drop insertion mark --------------------------------------------------------------
  /// A target cell, or kAfterLastCell; null clears it.
  static BrowserCell* const kAfterLastCell;
  /// The rectangle of the shown cell at index in local coordinates.
  Tarvo::CRectL GetCellRectAt(long index) const;

  // Redrawing --------------------------------------------------------------------------
  /// Redraws the visible selected cells (the whole content above 49 of
  /// them); true when any was visible.
  virtual bool RedrawSelectedCells(bool immediately);

  // Messages and broadcasts --------------------------------------------------------------
  /// Preference messages; answers handled in every case.
  bool HandleOther(const Tarvo::CMessage& message) override;
  void HandleBroadcast(const Tarvo::CBroadcast& broadcast, Tarvo::CBroadcaster* sender) override;

  /// 1 for the name line when names are shown, plus one for each extra
  /// metadata line shown.
  int32_t CountTextLines() const;

  // CCellSheet ---------------------------------------------------------------------------
  /// The sheet's own set-up, then the stored size of the thumbnails view
  /// in a vertical layout.
  void InitializeView() override;
  void Draw(const Tarvo::CRegion& region) override;
  void RedrawCell(long index, bool immediately) override;
  void RenderBandSelection(const Tarvo::CRectL& rect, const Tarvo::CRegion& region) override;
  void DrawSheetFrame(const Tarvo::CRegion& region) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  bool TestCellRollover(long index, long x, long y, long& part) override;
  void SelectAll(long value, bool immediately) override;
  /// The cached list of selected nodes is rebuilt on next use.
  void SelectionChanged(long value, bool immediately) override;
  long BuildCells() override;
  void DisposeCells() override;
  void RebuildCells(bool immediately) override;
  void ClickContent(const Tarvo::CMouseClick& click) override;
  /// Empty space: the editor closes, the selection is cleared and the
  /// background menu shown.
  void ClickNothingContext(const Tarvo::CMouseClick& click) override;
  /// The background menu, made on first use and filled for the adapter.
  Tarvo::CMenu* GetNothingContextMenu() override;
  /// A cell not selected is selected alone first; then its menu is shown.
  void ClickSheetCellContext(const Tarvo::CMouseClick& click, long index, long x, long y) override;
  Tarvo::CMenu* GetSheetCellContextMenu(long index, long x, long y, bool* selectFirst) override;
  /// The pane takes drags that carry items while its window has a current
  /// node; tab drags and every other drag are the enclosing view's.
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop) override;
  void DragEnter(const Tarvo::CDrop* drop) override;
  /// Moves the insertion bar and the highlight, sets the drop action and
  /// starts or stops the auto-scroll.
  void DragMove(const Tarvo::CDrop* drop) override;
  /// The pane keeps a drag whose pointer is in the auto-scroll band.
  bool DragConfirmLeave(const Tarvo::CDrop* drop) override;
  void DragLeave(const Tarvo::CDrop* drop) override;
  /// A reorder, a drop into a collapsed stack or a transfer; every drop
  /// clears the drag-out mark of every pane.
  void DragDrop(const Tarvo::CDrop* drop) override;
  void DoActivate() override;
  void DoDeactivate() override;
  /// Gaining and losing the keyboard focus redraw the selected cells; losing
  /// it also forgets the typed name.
  void Bullseye_Activate() override;
  void Bullseye_Deactivate() override;

  /// Redraw requests seen by tests and benchmarks: whole-content redraws
  /// and region redraws since the last reset.
  struct RedrawCounts {
    int whole = 0;
    int regions = 0;
    int32_t lastRegionRects = 0;
  };
  const RedrawCounts& GetRedrawCounts() const { return fRedraws; }

protected:
  void DestructPane() override;

private:
  void DrawBackground(const Tarvo::CRectL& bounds, Draw2DContext& context);
  void Construct(BrowserPaneHost* host);
  /// Whether every visible shown cell has drawn its picture.
  bool AreVisibleCellsDrawn();
  static void OnTypedNameTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                               const Tarvo::CSystemTime& elapsed, void* data);
  void RestartTypingTimer();
  /// 0 right, 1 left, 2 up, 3 down.
  void MoveByArrow(int32_t direction, bool extend);

  void DeleteAllCells();
  /// PaneSite.
  void SetScrolling(bool on) override { fScrolling = on; }
  void ReportSelectionChange() override;
  void MenusPrepared() override { fMenusDirty = false; }
  void EndClickTracking() override { fInClickContent = false; }
  /// The region of up to 49 cells, or the whole content for more.
  void RedrawCellRegion(const Tarvo::CRegion& region, int32_t cells, bool immediately);

  BrowserPaneHost* fHost = nullptr;
  std::unique_ptr<BrowserPaneHost> fOwnHost; // when none was given
  ContentSource* fSource = nullptr;
  bool fSuspendFilterRecording = false;
  bool fBandSelectionDrawn = false;
  Tarvo::CString fTypedText;
  int32_t fTypedTextState = 0;
  std::unique_ptr<Tarvo::CTimer> fTypedTextTimer;
  bool fScrolling = false;
  int32_t fTextLineHeight = 14;
  int32_t fNameLineHeight = 14;
  std::unique_ptr<TextStyle[]> fCellTextStyles;
  /// Where PlaceCell would put the shown cell at that index (outside the
  /// stacks) were it taken out first.
  long PlaceAgain(long shown);
  /// The first cell of the block whose node is the node, with its index.
  BrowserCell* FindIn(const Tarvo::CCellList* block, const BrowserNodeRef& node, long* index) const;
  /// Every live cell of the pane by its node, whichever block holds it
  /// (before the blocks: it outlives their cells).
  std::unordered_multimap<const KelvraCore::KelvraNode*, BrowserCell*> fCellsOfNode;
  std::unique_ptr<Tarvo::CCellList> fHiddenCells;
  std::unique_ptr<XmlStack> fStacks;
  std::unique_ptr<FilterSet> fFilterSet;
  NodeAliasTable fNodeTable;
  Tarvo::CString fStatusText;
  bool fStatusFlag = false;
  bool fSelectionDirty = true;
  /// When the selection last changed (CSystemTime seconds); -1 before.
  double fLastSelectionChange = -1;
  KelvraCore::NodeList fSelectedNodes;
  bool fLastSelectionRefresh = false;
  bool fInClickContent = false;
  bool fMenusDirty = true;
  int32_t fLoadPhase = kSettled;
  std::unique_ptr<ClassicBrowserNodeAdapter> fAdapter;
  std::unique_ptr<ThumbnailContextMenu> fNothingContextMenu;
  std::unique_ptr<ThumbnailContextMenu> fItemContextMenu;
  bool fContextSelecting = false;
  std::unique_ptr<BrowserCellRenderer> fRenderer;
  ListViewHeader* fListViewHeader = nullptr;
  std::unique_ptr<BrowserPanePrerequisites> fPrerequisites;
  std::unique_ptr<CellLayerSizes> fCellLayerSizes;
  std::unique_ptr<PaneDragDrop> fDrags;
  std::unique_ptr<PaneLayout> fLayout;
  std::unique_ptr<PaneSelectionCommands> fCommands;
  std::unique_ptr<PaneSorting> fSorting;
  std::unique_ptr<PaneTips> fTips;
  std::unique_ptr<PaneLoading> fLoading;
  std::unique_ptr<PaneUserOrder> fUserOrderPart;
  std::unique_ptr<PaneInlineRename> fRenaming;
  std::unique_ptr<PaneReveal> fReveal;
  RedrawCounts fRedraws;
  bool fDisposed = false;
  BrowserCell* fLastDoubleClickedCell = nullptr;
  BrowserCell* fCurrentClickedCell = nullptr;
  BrowserCell* fSelectOnlyCell = nullptr;
  bool fSmoothArrowScroll = false;
  bool fFastArrowRepeat = false;
  double fLastArrowKeyTime = -1;
  std::unique_ptr<Tarvo::CTimer> fScrollSettleTimer;
};

} // namespace KelvraUI

#endif
