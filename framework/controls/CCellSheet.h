//===- framework/controls/CCellSheet.h - A scrolling matrix of cells -----===//
//
// CCellSheet lays out count cells in columns and rows: a grid flowing down
// (or, with FlowRight, to the right), a single column or row stretched
// across the view (OneDimension), optionally with a length of its own for
// every cell (SizeVariable). Cells are addressed by index, by (column, row)
// (row-major whatever the flow) and by their rectangle in local
// coordinates. Drawing and hit testing visit only the cells that meet the
// area concerned, so their cost follows what is visible, not the count.
//
// A cell may have an item (CCellSheetItem) that draws it, answers its
// clicks and messages and holds its selected state; a cell without an item
// is drawn by the sheet and cannot be selected. The sheet owns its items.
//
// Selection: click, Shift (extend from the anchor), Command (toggle), the
// arrows, Home and End; changes are reported with value messages under the
// sheet's identifier (2 for a change by the user, 5, 6 and 7 around a band
// selection). A command or value chosen from a cell's context menu goes to
// that cell first.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCELLSHEET_H
#define FRAMEWORK_CONTROLS_CCELLSHEET_H

#include "framework/controls/CSheet.h"
#include "framework/support/CArray.h"

namespace Tarvo {

class CCellSheet;

// Cell options (layout constants of the same names).
enum : uint32_t {
  kCellSheet_NoOptions = 0,
  kCellSheet_FlowRight = 1,
  kCellSheet_OneDimension = 2,
  kCellSheet_SizeVariable = 4,
  kCellSheet_VariableResizes = 8,
  kCellSheet_FillEmpty = 16,
  kCellSheet_MultiSelect = 32,
  kCellSheet_ContiguousSelect = 64,
  kCellSheet_TrackSelect = 128,
  kCellSheet_TrackRange = 256,
  kCellSheet_DeselectOutside = 512,
};

using CSelectionArray = CArray<bool>;

class CCellSheetItem {
public:
  enum : uint32_t { kSelected = 1, kSizeValid = 2 };

  explicit CCellSheetItem(CCellSheet& sheet) : fSheet(sheet) {}
  virtual ~CCellSheetItem();
  CCellSheetItem(const CCellSheetItem&) = delete;
  CCellSheetItem& operator=(const CCellSheetItem&) = delete;

  CCellSheet& Sheet() const { return fSheet; }
  long GetIndex() const;

  virtual bool IsSelected() const { return fFlags & kSelected; }
  virtual void SetSelected(bool on) { fFlags = on ? (fFlags | kSelected) : (fFlags & ~kSelected); }
  virtual CPointL GetSize();
  virtual void InvalidateSize() { fFlags &= ~kSizeValid; }
  virtual void UpdateSize();
  virtual void RecalculateSize() {
    InvalidateSize();
    UpdateSize();
  }
  virtual void RedrawCell(bool immediately);
  virtual void DrawCell(long index, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                        CRegion& frameRegion, CRegion& selectionRegion);
  virtual bool TestRollover(long index, long x, long y, long& part);
  virtual CMenu* GetCellContextMenu(long index, long x, long y, bool* selectFirst);
  virtual void SetCellCursor(const CMouseState& state, long index, long x, long y);
  virtual void SetCellContextCursor(const CMouseState& state, long index, long x, long y);
  virtual void ClickCell(const CMouseClick& click, long index, long x, long y);
  virtual void ClickCellContext(const CMouseClick& click, long index, long x, long y);
  virtual bool MultiClickCell(const CMouseClick& click, unsigned long clicks, long index, long x,
                              long y);
  virtual bool HandleMenu(const CMenuMessage&) { return false; }
  virtual bool HandleCommand(const CCommandMessage&) { return false; }
  virtual bool HandleValue(const CValueMessage&) { return false; }
  virtual bool HandleKeyboard(const CKeyboardMessage&) { return false; }
  virtual CPointL CalculateSize(const CPointL& available);

private:
  CCellSheet& fSheet;
  uint32_t fFlags = 0;
  CPointL fSize;
};

using CCellList = CList<CCellSheetItem>;

class CCellSheet : public CSheet {
public:
  /// Sheet flag bit 0: the matrix is valid; the cell options follow one bit
  /// higher.
  enum : uint32_t { kMatrixValid = 1 };

  CCellSheet(CView& parent, CExpressView& layout);
  CCellSheet(CView& parent, const CRectL& frame, uint32_t viewOptions, uint32_t binding, CObjID id,
             uint32_t cellOptions, const CRectL& frameSize, const CPointL& cellSize,
             const CPointL& spacing, long count);
  ~CCellSheet() override;

  static CViewBuilderBase* GetBuilder();
  /// The cell options of a layout: "cell_options", then each boolean.

  // Stored values
  bool HasOption(uint32_t option) const { return fSheetFlags & (option << 1); }
  uint32_t CellOptions() const { return fSheetFlags >> 1; }
  /// Sets or clears options in place (no re-flow; for the selection bits).
  void SetCellOptions(uint32_t options, bool on);
  bool IsMatrixValid() const { return fSheetFlags & kMatrixValid; }
  const CRectL& FrameSize() const { return fFrameSize; }
  const CPointL& CellSize() const { return fCellSize; }
  const CPointL& CellSpacing() const { return fSpacing; }
  long CellCount() const { return fCount; }
  const CPointL& Matrix() const { return fMatrix; }
  long Anchor() const { return fAnchor; }
  void SetAnchor(long anchor) { fAnchor = anchor; }
  long RolloverCell() const { return fRolloverCell; }
  long RolloverPart() const { return fRolloverPart; }
  long ContextCell() const { return fContextCell; }
  long ClickCell() const { return fClickCell; }
  CCellList* Cells() const { return fCells; }

  // Cell set
  virtual void VoidCell(CCellSheetItem*) {}
  virtual CCellSheetItem* GetCellItem(long index) const;
  virtual long CellItemIndex(const CCellSheetItem* item) const;

  // Geometry
  virtual CPointL ActualCellSize() const;
  virtual CRectL GetSheetRect() const;
  virtual CRectL GetSheetFrame() const { return Bounds(); }
  virtual CRectL GetCellRect(const CPointL& cell) const;
  virtual CRectL GetCellFrame(const CPointL& cell) const;
  virtual CPointL IndexToCell(long index) const;
  virtual long CellToIndex(const CPointL& cell) const { return cell.y * fMatrix.x + cell.x; }

  // Layout values
  virtual void SetCellInfo(long count, const CPointL& size, const CPointL& spacing,
                           const CRectL& frameSize, bool flowRight, bool oneDimension,
                           bool sizeVariable, bool variableResizes, bool redraw, bool update,
                           bool force);
  virtual void CellsModified(long count, long firstChanged, bool immediately);
  virtual void RemoveAllCells(bool immediately);
  virtual void RebuildCells(bool immediately);
  virtual void InvalidateCellSizes();
  void SetCellSize(const CPointL& size, bool update, bool force);
  void SetCellCount(long count, long firstChanged, bool update, bool force);

  // Selection
  virtual bool HasSelected() const;
  virtual bool GetSelected(long& first, long& last, long& count) const;
  virtual void GetSelection(CSelectionArray& selection) const;
  virtual bool SetSelection(const CSelectionArray& selection, long value, bool immediately);
  virtual void SelectionChanged(long value, bool immediately);
  virtual void SelectNone(long value, bool immediately);
  virtual void SelectAll(long value, bool immediately);
  virtual void SelectRange(long first, long last, bool immediately);
  virtual void SelectCell(long index, bool extend, bool toggle, long value, bool immediately);
  virtual void ScrollCellIntoView(long index, bool minimal);
  virtual void RedrawCell(long index, bool immediately);

  // Drawing
  virtual bool DrawRectToCellRange(const CRectL& rect, CRectL& range) const;
  virtual void RenderBandSelection(const CRectL& rect, const CRegion& region);
  virtual void EraseSheetCell(long index, const CRegion& region, const CRectL& rect);
  virtual void DrawSheetCell(long index, const CRectL& cell, const CRectL& frame,
                             CRegion& remaining, CRegion& frameRegion, CRegion& selectionRegion);
  virtual void DrawSheetFrame(const CRegion& region);
  virtual void DrawSheetSelection(const CRegion& region);
  virtual void DrawSheetBackground(const CRegion& region);

  // Mouse
  virtual bool GetCellByLocation(const CPointL& point, long& index) const;
  virtual void SetRolloverCell(long cell, long part, bool immediately);
  virtual bool TestCellRollover(long index, long x, long y, long& part);
  virtual void HandleRollover(const CMouseState& state);
  virtual CMenu* GetNothingContextMenu();
  virtual CMenu* GetSheetCellContextMenu(long index, long x, long y, bool* selectFirst);
  virtual void ClickContextMenu(const CMouseClick& click, CMenu& menu, long index);
  virtual void SetNothingCursor(const CMouseState& state);
  virtual void SetNothingContextCursor(const CMouseState& state);
  virtual void SetSheetCellCursor(const CMouseState& state, long index, long x, long y);
  virtual void SetSheetCellContextCursor(const CMouseState& state, long index, long x, long y);
  virtual void ClickNothing(const CMouseClick& click);
  virtual void ClickNothingContext(const CMouseClick& click);
  virtual void ClickSheetCell(const CMouseClick& click, long index, long x, long y);
  virtual void ClickSheetCellContext(const CMouseClick& click, long index, long x, long y);
  virtual bool MultiClickSheetCell(const CMouseClick& click, unsigned long clicks, long index,
                                   long x, long y);

  // Messages
  bool HandleMenu(const CMenuMessage& msg) override;
  bool HandleCommand(const CCommandMessage& msg) override;
  bool HandleValue(const CValueMessage& msg) override;

  // Layout
  virtual long CalculateSheetMatrix(CPointL& matrix);
  virtual void CalculateSheetBounds(CRectL& rect);
  virtual void UpdateSheetBounds(bool resetView, bool redraw, bool update);
  virtual long BuildCells() { return 0; }
  virtual void DisposeCells();

  // Keyboard moves
  virtual void SelectItemToRight(bool extend);
  virtual void SelectItemToLeft(bool extend);
  virtual void SelectItemAbove(bool extend);
  virtual void SelectItemBelow(bool extend);
  virtual void SelectFirstItem();
  virtual void SelectLastItem();

  // CView, CPane, CScrollPane and CSheet
  void InitializeView() override;
  void AdjustView(const CRectL& delta) override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { HandleRollover(state); }
  void MouseMove(const CMouseState& state) override { HandleRollover(state); }
  void MouseMoveContextual(const CMouseState& state) override { HandleRollover(state); }
  void MouseLeave() override { SetRolloverCell(-1, 0, true); }
  void SetCursor(const CMouseState& state) override;
  void SetContextualCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t clicks) override;
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  void GetScrollIncrements(CPointL& line, CPointL& page) const override;
  void GetScrollHome(CPointL& point) const override { point = CPointL(0, 0); }
  void GetScrollEnd(CPointL& point) const override;
  bool HandleSheetMenu(const CMenuMessage& msg) override { return CSheet::HandleSheetMenu(msg); }
  bool HandleSheetCommand(const CCommandMessage& msg) override {
    return CSheet::HandleSheetCommand(msg);
  }
  bool HandleSheetValue(const CValueMessage& msg) override { return CSheet::HandleSheetValue(msg); }
  bool HandleSheetKeyboard(const CKeyboardMessage& message) override;

protected:
  void DestructPane() override;
  /// Takes a new cell list (a subclass's BuildCells).
  void SetCells(CCellList* cells) { fCells = cells; }
  /// Clears rollover and click state as a rebuild does.
  void ResetTracking() {
    fRolloverCell = -1;
    fRolloverPart = 0;
    fClickCell = -1;
  }

private:
  bool Variable() const {
    return HasOption(kCellSheet_OneDimension) && HasOption(kCellSheet_SizeVariable);
  }
  bool SingleRow() const { return HasOption(kCellSheet_FlowRight); }
  /// Whether the cells from firstChanged on can be visible.
  bool ChangedVisible(long firstChanged) const;
  /// The view rectangle in local coordinates.
  CRectL ViewRect() const {
    CRectL v;
    GetView(v);
    return v;
  }
  /// Moves the selection to only target and scrolls it into view.
  void MoveTo(long target, bool extend, long oldFirst, long oldLast);
  CRegion ViewClipped(const CRectL& r) const;

  uint32_t fSheetFlags = 0;
  CRectL fFrameSize;
  CCellList* fCells = nullptr;
  CPointL fCellSize;
  CPointL fSpacing;
  long fCount = 0;
  CPointL fMatrix;
  long fAnchor = -1;
  long fRolloverCell = -1;
  long fRolloverPart = 0;
  long fContextCell = -1;
  long fClickCell = -1;
};

} // namespace Tarvo

#endif
