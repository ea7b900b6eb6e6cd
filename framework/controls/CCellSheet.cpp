//===- framework/controls/CCellSheet.cpp - A scrolling matrix of cells ---===//
#include "framework/controls/CCellSheet.h"

#include <algorithm>

#include "framework/drawing/CBrush.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"

namespace Tarvo {

namespace {

// Framework key codes and modifier bits.
constexpr unsigned long kKeyHome = 132, kKeyEnd = 133, kCellSheetKeyLeft = 140, kCellSheetKeyRight = 141,
                        kCellSheetKeyUp = 142, kCellSheetKeyDown = 143;
constexpr uint32_t kModCommand = 1, kModOption = 2, kModControl = 4, kModShift = 8;

// The four options that SetCellInfo takes as separate flags. It compares and replaces just these
// and leaves the others, such as kCellSheet_MultiSelect, as they are.
constexpr uint32_t kLayoutFlags = kCellSheet_FlowRight | kCellSheet_OneDimension |
                                  kCellSheet_SizeVariable | kCellSheet_VariableResizes;

// The lower limit wins when the two cross: with lo 0 and hi -1 the result is 0.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

CRectL NonNegative(const CRectL& r) {
  return CRectL(std::max(0, r.left), std::max(0, r.top), std::max(0, r.right),
                std::max(0, r.bottom));
}

CSelectionArray Filled(unsigned long count, bool value) {
  CSelectionArray a;
  a.Allocate(count, value);
  return a;
}

CPointL NonNegative(const CPointL& p) { return CPointL(std::max(0, p.x), std::max(0, p.y)); }

CRectL Grow(const CRectL& r, int32_t dx, int32_t dy) {
  return CRectL(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy);
}

/// Resets the context cell also when the menu throws.
struct ContextCellScope {
  // Holds references to the sheet and its field, so it must not outlive the sheet. index is a copy
  // because the destructor still needs it after the field has been reset.
  CCellSheet& sheet;
  long& field;
  long index;
  ~ContextCellScope() {
    // Reset before the redraw, so that the cell is painted as one without an open menu.
    field = -1;
    if (index >= 0)
      sheet.RedrawCell(index, true);
  }
};

} // namespace

// Builder ----------------------------------------------------------------------

template <> class CPaneBuilder<CCellSheet> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CCellSheet(parent, view); }
};

CViewBuilderBase* CCellSheet::GetBuilder() {
  // Made on the first call and kept for the rest of the program. Callers get a pointer to this one
  // object and must not delete it.
  static CPaneBuilder<CCellSheet> builder("CCellSheet");
  return &builder;
}

// CCellSheetItem ---------------------------------------------------------------

CCellSheetItem::~CCellSheetItem() { fSheet.VoidCell(this); }

// Looks the item up in the sheet's list on each call, so the index stays right when items move. It
// is -1 once the item is no longer in the list, which RedrawCell ignores.
long CCellSheetItem::GetIndex() const { return fSheet.CellItemIndex(this); }

CPointL CCellSheetItem::GetSize() {
  UpdateSize();
  return fSize;
}

// Works out the size once and keeps it until the kSizeValid flag is cleared. The layout loops of
// the sheet ask for sizes again and again, so an override of CalculateSize runs only when the kept
// size is stale.
void CCellSheetItem::UpdateSize() {
  if (fFlags & kSizeValid)
    return;
  const CRectL v = fSheet.View();
  const CRectL& f = fSheet.FrameSize();
  // The room inside the sheet's frame. A view smaller than the frame gives zero here, not a
  // negative size.
  const CPointL available(std::max(0, v.Width() - f.left - f.right),
                          std::max(0, v.Height() - f.top - f.bottom));
  fSize = CalculateSize(available);
  fFlags |= kSizeValid;
}

CPointL CCellSheetItem::CalculateSize(const CPointL&) { return fSheet.CellSize(); }

void CCellSheetItem::RedrawCell(bool immediately) { fSheet.RedrawCell(GetIndex(), immediately); }

// Draw asks the item first, and this default hands the cell back to the sheet. Drawing can
// therefore be customized per item or once for the whole sheet; the other forwarding methods below
// follow the same pattern.
void CCellSheetItem::DrawCell(long index, const CRectL& cell, const CRectL& frame,
                              CRegion& remaining, CRegion& frameRegion, CRegion& selectionRegion) {
  fSheet.DrawSheetCell(index, cell, frame, remaining, frameRegion, selectionRegion);
}

bool CCellSheetItem::TestRollover(long index, long x, long y, long& part) {
  return fSheet.TestCellRollover(index, x, y, part);
}

CMenu* CCellSheetItem::GetCellContextMenu(long index, long x, long y, bool* selectFirst) {
  return fSheet.GetSheetCellContextMenu(index, x, y, selectFirst);
}

void CCellSheetItem::SetCellCursor(const CMouseState& state, long index, long x, long y) {
  fSheet.SetSheetCellCursor(state, index, x, y);
}

void CCellSheetItem::SetCellContextCursor(const CMouseState& state, long index, long x, long y) {
  fSheet.SetSheetCellContextCursor(state, index, x, y);
}

void CCellSheetItem::ClickCell(const CMouseClick& click, long index, long x, long y) {
  fSheet.ClickSheetCell(click, index, x, y);
}

void CCellSheetItem::ClickCellContext(const CMouseClick& click, long index, long x, long y) {
  fSheet.ClickSheetCellContext(click, index, x, y);
}

bool CCellSheetItem::MultiClickCell(const CMouseClick& click, unsigned long clicks, long index,
                                    long x, long y) {
  return fSheet.MultiClickSheetCell(click, clicks, index, x, y);
}

// Construction -----------------------------------------------------------------

CCellSheet::CCellSheet(CView& parent, CExpressView& layout) : CSheet(parent, layout) {
  // Only the layout values are read here. The items come later, when InitializeView calls
  // RebuildCells, and fCount is then replaced by what BuildCells returns.
  fFrameSize = YvoFrameSize(layout, CRectL(0, 0, 0, 0));
  fCellSize = YvoCellSize(layout, CPointL(0, 0));
  fSpacing = YvoCellSpacing(layout, CPointL(0, 0));
  fCount = YvoCellCount(layout, 0);
  // Ten option bits are kept, moved up by one place in fSheetFlags, the word that also holds
  // kMatrixValid. SetCellOptions uses the same shift, and the two have to agree.
  fSheetFlags = (YvoCellOptions(layout, 0) & 0x3FF) << 1;
  UpdateSheetBounds(true, true, false);
}

CCellSheet::CCellSheet(CView& parent, const CRectL& frame, uint32_t viewOptions, uint32_t binding,
                       CObjID id, uint32_t cellOptions, const CRectL& frameSize,
                       const CPointL& cellSize, const CPointL& spacing, long count)
    : CSheet(parent, frame, viewOptions, binding, 0, 0, id),
      fSheetFlags((cellOptions & 0x3FF) << 1), fFrameSize(NonNegative(frameSize)),
      fCellSize(NonNegative(cellSize)), fSpacing(NonNegative(spacing)),
      fCount(std::max(0L, count)) {
  // Runs last because it derives the matrix and the bounds from the count, sizes and options set
  // above.
  UpdateSheetBounds(true, true, false);
}

CCellSheet::~CCellSheet() {
  // Skips the teardown when DestructPane has already run. The call is qualified because a virtual
  // call from a destructor doesn't reach derived classes anyway.
  if (!SheetDestructed())
    CCellSheet::DestructPane();
}

// The items go before the base class is torn down, since each item's destructor still calls
// VoidCell on this sheet.
void CCellSheet::DestructPane() {
  if (fCells != nullptr)
    DisposeCells();
  CSheet::DestructPane();
}

// Changes only the named bits and doesn't lay the sheet out again. A caller that changes a layout
// option has to follow up with UpdateSheetBounds, as SetCellInfo does.
void CCellSheet::SetCellOptions(uint32_t options, bool on) {
  const uint32_t bits = (options & 0x3FF) << 1;
  fSheetFlags = on ? (fSheetFlags | bits) : (fSheetFlags & ~bits);
}

void CCellSheet::InitializeView() {
  CSheet::InitializeView();
  RebuildCells(false);
}

// The number of columns or rows and the stretched cell size depend on the size of the view, so the
// layout is worked out again after each adjustment.
void CCellSheet::AdjustView(const CRectL& delta) {
  CSheet::AdjustView(delta);
  UpdateSheetBounds(false, true, false);
}

// Cell set ---------------------------------------------------------------------

CCellSheetItem* CCellSheet::GetCellItem(long index) const {
  // Accepts any index, including the -1 that stands for no cell. Callers take null as the sign to
  // use the sheet's own cell methods in place of an item's.
  if (index < 0 || fCells == nullptr || static_cast<unsigned long>(index) >= fCells->Count())
    return nullptr;
  return (*fCells)[static_cast<unsigned long>(index)];
}

long CCellSheet::CellItemIndex(const CCellSheetItem* item) const {
  if (item == nullptr || fCells == nullptr)
    return -1;
  unsigned long index;
  // index is read only after Find has succeeded, as it has no value before that. The cast is
  // needed because the list stores pointers to non-const items; the item isn't changed.
  return fCells->Find(const_cast<CCellSheetItem*>(item), 0, index) ? static_cast<long>(index) : -1;
}

void CCellSheet::DisposeCells() {
  CCellList* cells = fCells;
  // Detached before the items are deleted. Code that runs during the deletion and asks for an item
  // or an index then finds no list, not one that is half gone.
  fCells = nullptr;
  if (cells == nullptr)
    return;
  // Drops the sheet's references to all items before the first is deleted. VoidCell then runs a
  // second time for an item from its destructor, so it has to accept an item it has already seen.
  for (CCellSheetItem* item : *cells)
    VoidCell(item);
  cells->DeleteAndRemoveAll();
  delete cells;
}

void CCellSheet::RebuildCells(bool immediately) {
  ResetTracking();
  // Clears the selection while the old items still exist. The value 0 keeps SelectionChanged from
  // sending a message.
  SelectNone(0, false);
  DisposeCells();
  // BuildCells must run after DisposeCells, because its result becomes the new count and the old
  // list has to be gone by then.
  SetCellCount(BuildCells(), 0, false, false);
  // Needed even when the count is unchanged: SetCellInfo then returns early without a redraw,
  // although the cells show new items.
  RedrawView(immediately);
}

void CCellSheet::RemoveAllCells(bool immediately) {
  ResetTracking();
  SelectNone(0, false);
  DisposeCells();
  SetCellCount(0, 0, false, false);
  RedrawView(immediately);
}

void CCellSheet::InvalidateCellSizes() {
  if (fCells != nullptr)
    for (CCellSheetItem* item : *fCells)
      if (item != nullptr)
        item->InvalidateSize();
}

// Layout values ----------------------------------------------------------------

void CCellSheet::SetCellInfo(long count, const CPointL& size, const CPointL& spacing,
                             const CRectL& frameSize, bool flowRight, bool oneDimension,
                             bool sizeVariable, bool variableResizes, bool redraw, bool update,
                             bool force) {
  // The other layout setters end up here. The input is first brought into range, so that a count
  // of -3 and a present count of 0 compare as equal and cause no new layout.
  count = std::max(0L, count);
  const CPointL s = NonNegative(size), sp = NonNegative(spacing);
  const CRectL f = NonNegative(frameSize);
  const uint32_t layout = (flowRight ? kCellSheet_FlowRight : 0) |
                          (oneDimension ? kCellSheet_OneDimension : 0) |
                          (sizeVariable ? kCellSheet_SizeVariable : 0) |
                          (variableResizes ? kCellSheet_VariableResizes : 0);
  // force is for callers whose values are the same while something behind them has changed, such
  // as the sizes of the items.
  if (!force && count == fCount && s == fCellSize && sp == fSpacing && f == fFrameSize &&
      (CellOptions() & kLayoutFlags) == layout)
    return;
  // The cells under a still pointer move even when the sheet's bounds stay.
  CMouse::SceneChanged();
  fCount = count;
  fCellSize = s;
  fSpacing = sp;
  fFrameSize = f;
  // All four layout bits are cleared before the wanted ones are set, as setting alone could never
  // turn one off.
  SetCellOptions(kLayoutFlags, false);
  SetCellOptions(layout, true);
  UpdateSheetBounds(false, redraw, update);
}

void CCellSheet::SetCellSize(const CPointL& size, bool update, bool force) {
  SetCellInfo(fCount, size, fSpacing, fFrameSize, HasOption(kCellSheet_FlowRight),
              HasOption(kCellSheet_OneDimension), HasOption(kCellSheet_SizeVariable),
              HasOption(kCellSheet_VariableResizes), true, update, force);
}

// Tells whether a change from firstChanged on can be seen. The bottom right slot of the visible
// range has the highest index on screen: in four columns, a range ending at column 3, row 2 ends
// at index 11, so a change from 20 on needs no redraw.
bool CCellSheet::ChangedVisible(long firstChanged) const {
  CRectL range;
  // Without a visible range nothing can be ruled out, so the answer is to redraw.
  if (!DrawRectToCellRange(ViewRect(), range))
    return true;
  return CellToIndex(CPointL(range.right, range.bottom)) >= firstChanged;
}

void CCellSheet::SetCellCount(long count, long firstChanged, bool update, bool force) {
  // Cells from firstChanged on may show other items now, in the same
  // places: what lies under a still pointer may have changed.
  CMouse::SceneChanged();
  // ChangedVisible is evaluated before the call and so looks at the old matrix, which is what the
  // screen still shows.
  SetCellInfo(count, fCellSize, fSpacing, fFrameSize, HasOption(kCellSheet_FlowRight),
              HasOption(kCellSheet_OneDimension), HasOption(kCellSheet_SizeVariable),
              HasOption(kCellSheet_VariableResizes), ChangedVisible(firstChanged), update, force);
}

void CCellSheet::CellsModified(long count, long firstChanged, bool immediately) {
  CMouse::SceneChanged(); // as SetCellCount
  count = std::max(0L, count);
  // Asked before SetCellInfo replaces the count and the matrix that the answer depends on.
  const bool redraw = ChangedVisible(firstChanged);
  // With the same count the layout stays as it is, and a redraw of the view is enough.
  if (count == fCount) {
    if (redraw)
      RedrawView(immediately);
    return;
  }
  SetCellInfo(count, fCellSize, fSpacing, fFrameSize, HasOption(kCellSheet_FlowRight),
              HasOption(kCellSheet_OneDimension), HasOption(kCellSheet_SizeVariable),
              HasOption(kCellSheet_VariableResizes), redraw, immediately, true);
}

// Geometry ---------------------------------------------------------------------

CPointL CCellSheet::IndexToCell(long index) const {
  // Guards the division while there are no columns. Otherwise cells count row by row: in four
  // columns index 7 is column 3 of row 1.
  if (fMatrix.x <= 0)
    return CPointL(0, 0);
  return CPointL(static_cast<int32_t>(index % fMatrix.x), static_cast<int32_t>(index / fMatrix.x));
}

CRectL CCellSheet::GetSheetRect() const {
  const CRectL b = Bounds();
  if (b.IsEmpty())
    return b;
  return CRectL(b.left + fFrameSize.left, b.top + fFrameSize.top, b.right - fFrameSize.right,
                b.bottom - fFrameSize.bottom);
}

// Works out columns and rows and records in kMatrixValid whether they can be used. Two options
// pick the case: a single row, a single column, columns added to the right for a fixed number of
// rows, or rows added below for a fixed number of columns. Returns the number of rows.
long CCellSheet::CalculateSheetMatrix(CPointL& matrix) {
  const CRectL v = ViewRect();
  const int32_t W = v.Width() - fFrameSize.left - fFrameSize.right;
  const int32_t H = v.Height() - fFrameSize.top - fFrameSize.bottom;
  int32_t w = fCellSize.x, h = fCellSize.y;
  const int32_t sx = fSpacing.x, sy = fSpacing.y;
  const int32_t n = static_cast<int32_t>(fCount);
  const bool flow = HasOption(kCellSheet_FlowRight), one = HasOption(kCellSheet_OneDimension);
  if (one && flow) {
    matrix = CPointL(n, 1);
    // A cell in a single row is at least as high as the view, so a cell height of 0 is still valid
    // here when the view has room.
    h = std::max(h, H);
  } else if (one) {
    matrix = CPointL(1, n);
    w = std::max(w, W);
  } else if (flow) {
    if (h > 0) {
      // One spacing is added to the height because n rows have only n - 1 gaps. With H 100, h 30
      // and sy 5 this is 105 / 35 = 3 rows; 100 / 35 would give 2. At least one row is kept when
      // the view is too low for any.
      const int32_t rows = std::max(1, std::max(0, sy + H) / (h + sy));
      // The division rounds up so that a partly filled last column counts: 10 cells in 3 rows need
      // (10 + 2) / 3 = 4 columns.
      matrix = CPointL((n + rows - 1) / rows, rows);
    } else {
      matrix = CPointL(0, 0);
    }
  } else {
    if (w > 0) {
      // The same sum as for rows, across the width. A view narrower than one cell still gets one
      // column, so the divisor in the next step is never zero.
      const int32_t columns = std::max(1, std::max(0, sx + W) / (w + sx));
      matrix = CPointL(columns, (n + columns - 1) / columns);
    } else {
      matrix = CPointL(0, 0);
    }
  }
  // No cells, or a cell without width or height, makes the matrix invalid. The bounds are then
  // empty, and hit tests and range queries find nothing.
  const bool valid = n > 0 && w > 0 && h > 0;
  fSheetFlags = valid ? (fSheetFlags | kMatrixValid) : (fSheetFlags & ~kMatrixValid);
  return matrix.y;
}

// The size cells are laid out with, which can be larger than fCellSize. It reads fMatrix, so
// CalculateSheetMatrix has to run first whenever the view, count or sizes have changed.
CPointL CCellSheet::ActualCellSize() const {
  const CRectL v = ViewRect();
  const int32_t W = v.Width() - fFrameSize.left - fFrameSize.right;
  const int32_t H = v.Height() - fFrameSize.top - fFrameSize.bottom;
  int32_t w = fCellSize.x, h = fCellSize.y;
  const bool flow = HasOption(kCellSheet_FlowRight), one = HasOption(kCellSheet_OneDimension);
  if (one && flow) {
    h = std::max(h, H);
  } else if (one) {
    w = std::max(w, W);
  } else if (HasOption(kCellSheet_FillEmpty)) {
    if (flow) {
      const int32_t extra = fSpacing.y + H - fMatrix.y * (h + fSpacing.y);
      if (fMatrix.y > 0 && extra > 0)
        h += extra / fMatrix.y;
    } else {
      // Shares the unused width among the columns. With W 110, w 30 and sx 5 there are 3 columns
      // and 115 - 105 = 10 left over, so each grows by 3 to 33; the pixel that can't be shared
      // stays empty.
      const int32_t extra = fSpacing.x + W - fMatrix.x * (w + fSpacing.x);
      if (fMatrix.x > 0 && extra > 0)
        w += extra / fMatrix.x;
    }
  }
  return CPointL(w, h);
}

void CCellSheet::CalculateSheetBounds(CRectL& rect) {
  if (!IsMatrixValid()) {
    rect = CRectL(0, 0, 0, 0);
    return;
  }
  const CPointL a = ActualCellSize();
  const int32_t sx = fSpacing.x, sy = fSpacing.y;
  const CRectL& f = fFrameSize;
  // Each cell brings one spacing, and the one after the last cell is taken off again: three cells
  // of 30 with spacing 5 make 3 * 35 - 5 = 100, plus the frame on both sides.
  int32_t right = fMatrix.x * (a.x + sx) - sx + f.left + f.right;
  int32_t bottom = fMatrix.y * (a.y + sy) - sy + f.top + f.bottom;
  if (Variable()) {
    int32_t sum = 0;
    const bool row = SingleRow();
    for (long i = 0; i < fCount; ++i) {
      CCellSheetItem* item = GetCellItem(i);
      // A cell without an item counts with the common size, as it does in GetCellRect and in the
      // hit tests. These places must agree, or the bounds won't match where the cells are.
      sum += item != nullptr ? (row ? item->GetSize().x : item->GetSize().y) : (row ? a.x : a.y);
    }
    if (row)
      right = fMatrix.x * sx - sx + f.left + f.right + sum;
    else
      bottom = fMatrix.y * sy - sy + f.top + f.bottom + sum;
  }
  rect = CRectL(0, 0, right, bottom);
}

void CCellSheet::UpdateSheetBounds(bool resetView, bool redraw, bool update) {
  // Has to come first, because the bounds below add up the item sizes and would otherwise use
  // those kept from the old view size.
  if (Variable() && HasOption(kCellSheet_VariableResizes))
    InvalidateCellSizes();
  // The bounds depend on fMatrix and on the kMatrixValid flag, both of which this call sets.
  CalculateSheetMatrix(fMatrix);
  CRectL bounds;
  CalculateSheetBounds(bounds);
  if (resetView)
    SetViewBounds(bounds, bounds.TopLeft(), 0, 0, NoRound, redraw);
  else
    SetBounds(bounds, redraw);
  ResetTracking();
  // Drawing at once makes sense only if a redraw was requested above and the sheet can be seen.
  if (redraw && update && IsVisible())
    UpdateAll();
}

// Gives the cell without its surrounding gap, in the same coordinates as Bounds. For cells of
// variable size it adds up the lengths of all cells before this one, so the cost grows with the
// index.
CRectL CCellSheet::GetCellRect(const CPointL& cell) const {
  const CPointL a = ActualCellSize();
  const int32_t sx = fSpacing.x, sy = fSpacing.y;
  int32_t x = 0, y = 0, w = a.x, h = a.y;
  if (Variable()) {
    const bool row = SingleRow();
    const long target = row ? cell.x : cell.y;
    int32_t pos = 0;
    for (long i = 0; i <= target; ++i) {
      CCellSheetItem* item = GetCellItem(i);
      const int32_t len =
          item != nullptr ? (row ? item->GetSize().x : item->GetSize().y) : (row ? a.x : a.y);
      // Cells before the target move the position on, and the target itself gives the length. With
      // lengths 20 and 40 and spacing 5, cell 1 starts at 25 and is 40 long.
      if (i < target)
        pos += len + (row ? sx : sy);
      else
        (row ? w : h) = len;
    }
    (row ? x : y) = pos;
  } else {
    x = cell.x * (a.x + sx);
    y = cell.y * (a.y + sy);
  }
  const CRectL b = Bounds();
  const int32_t left = b.left + fFrameSize.left + x, top = b.top + fFrameSize.top + y;
  return CRectL(left, top, left + w, top + h);
}

// The cell with the gap on all four sides. Frames of neighbours overlap in the gap they share, so
// redrawing one cell also covers the lines and selection marks around it.
CRectL CCellSheet::GetCellFrame(const CPointL& cell) const {
  const CRectL r = GetCellRect(cell);
  if (r.IsEmpty())
    return r;
  return Grow(r, fSpacing.x, fSpacing.y);
}

// Turns an area into columns (left to right) and rows (top to bottom) of the matrix. Both ends are
// included, unlike the edges of a normal rectangle, so callers loop with <=. When it returns
// false, range is all zeros, which would otherwise read as cell 0.
bool CCellSheet::DrawRectToCellRange(const CRectL& rect, CRectL& range) const {
  range = CRectL(0, 0, 0, 0);
  if (rect.IsEmpty() || !IsMatrixValid())
    return false;
  const CRectL b = Bounds();
  const CPointL a = ActualCellSize();
  const int32_t sx = fSpacing.x, sy = fSpacing.y;
  if (Variable()) {
    const CRectL r = rect & GetSheetRect();
    if (r.IsEmpty())
      return false;
    const bool row = SingleRow();
    const int32_t d = row ? r.left - b.left : r.top - b.top;
    const int32_t e = row ? r.right - b.left : r.bottom - b.top;
    const int32_t s = row ? sx : sy;
    int32_t pos = row ? fFrameSize.left : fFrameSize.top;
    long first = -1, last = -1;
    // Stops at the first cell that starts at or beyond the end of the area, so cells further on
    // aren't measured.
    for (long i = 0; pos < e && i < fCount; ++i) {
      CCellSheetItem* item = GetCellItem(i);
      const int32_t len =
          item != nullptr ? (row ? item->GetSize().x : item->GetSize().y) : (row ? a.x : a.y);
      if (d < pos + len + 2 * s) {
        if (first < 0)
          first = i;
        last = i;
      }
      pos += len + s;
    }
    if (first < 0)
      return false;
    // With a single row just the columns vary and the row is 0; with a single column it is the
    // other way round.
    if (row)
      range = CRectL(static_cast<int32_t>(first), 0, static_cast<int32_t>(last), 0);
    else
      range = CRectL(0, static_cast<int32_t>(first), 0, static_cast<int32_t>(last));
    return true;
  }
  const int32_t px = a.x + sx, py = a.y + sy;
  const int32_t dx = rect.left - b.left, rx = rect.right - b.left;
  const int32_t dy = rect.top - b.top, ry = rect.bottom - b.top;
  const int32_t cols = fMatrix.x, rows = fMatrix.y;
  // The area has to meet the columns together with the gap before the first and after the last.
  // The check comes before the divisions because Clamp would turn an area far outside into the
  // nearest edge cell.
  if (cols <= 0 || rx <= fFrameSize.left - sx || dx >= fFrameSize.left + cols * px)
    return false;
  if (rows <= 0 || ry <= fFrameSize.top - sy || dy >= fFrameSize.top + rows * py)
    return false;
  range.left = Clamp((dx - fFrameSize.left) / px, 0, cols - 1);
  // The right edge is exclusive, hence the - 1, and the added spacing lets an area that reaches
  // into the gap before a column include it. With cells of 30 and spacing 5, a right edge of 30
  // gives 34 / 35 = 0, and 31 gives 35 / 35 = 1.
  range.right = Clamp((sx + rx - fFrameSize.left - 1) / px, 0, cols - 1);
  range.top = Clamp((dy - fFrameSize.top) / py, 0, rows - 1);
  range.bottom = Clamp((sy + ry - fFrameSize.top - 1) / py, 0, rows - 1);
  return true;
}

// Finds the cell for a point in the coordinates of Bounds. Callers must go by the result and not
// by index, which can hold the number of an unused slot when the answer is false.
bool CCellSheet::GetCellByLocation(const CPointL& point, long& index) const {
  index = -1;
  if (!IsMatrixValid())
    return false;
  const CRectL b = Bounds();
  const CPointL a = ActualCellSize();
  const int32_t sx = fSpacing.x, sy = fSpacing.y;
  if (Variable()) {
    if (!GetSheetRect().Contains(point))
      return false;
    const bool row = SingleRow();
    const int32_t p = row ? point.x - b.left : point.y - b.top;
    const int32_t s = row ? sx : sy;
    int32_t e = row ? fFrameSize.left : fFrameSize.top;
    for (long i = 0; i < fCount; ++i) {
      if (p < e)
        return false;
      CCellSheetItem* item = GetCellItem(i);
      e += (item != nullptr ? (row ? item->GetSize().x : item->GetSize().y) : (row ? a.x : a.y)) +
           2 * s;
      if (p < e) {
        index = i;
        return true;
      }
      e -= s;
    }
    return false;
  }
  const int32_t px = a.x + sx, py = a.y + sy;
  const int32_t p = point.x - b.left, q = point.y - b.top;
  const int32_t cols = fMatrix.x, rows = fMatrix.y;
  if (cols <= 0 || p < fFrameSize.left - sx || p >= fFrameSize.left + cols * px)
    return false;
  if (rows < 1 || q < fFrameSize.top - sy || q >= fFrameSize.top + rows * py)
    return false;
  // Half the spacing is added so that the gap is split between its two neighbours. With cells of
  // 30 and spacing 5, position 32 gives 34 / 35 = 0 and position 33 gives 35 / 35 = 1.
  const int32_t column = Clamp((p + sx / 2 - fFrameSize.left) / px, 0, cols - 1);
  const int32_t row = Clamp((q + sy / 2 - fFrameSize.top) / py, 0, rows - 1);
  index = CellToIndex(CPointL(column, row));
  // Rejects the unused slots at the end: with 10 cells in four columns, a point in slot 11 hits
  // nothing.
  return index >= 0 && index < fCount;
}

// Drawing ----------------------------------------------------------------------

CRegion CCellSheet::ViewClipped(const CRectL& r) const { return CRegion(r & ViewRect()); }

void CCellSheet::Draw(const CRegion& region) {
  // Holds what has yet to be painted. Cells take their area out of it, then the selection and the
  // frame lines do, and the background gets the rest, so later steps don't paint over earlier
  // ones.
  CRegion remaining(region);
  CRectL range;
  if (DrawRectToCellRange(region.GetBounds(), range)) {
    CRegion frameRegion, selectionRegion;
    const int32_t sx = fSpacing.x, sy = fSpacing.y;
    for (int32_t row = range.top; row <= range.bottom; ++row) {
      for (int32_t column = range.left; column <= range.right; ++column) {
        const long index = CellToIndex(CPointL(column, row));
        // Slots after the last cell are left in remaining and are filled with the background.
        if (index >= fCount)
          continue;
        const CRectL cell = GetCellRect(CPointL(column, row));
        const CRectL frame = Grow(cell, sx, sy);
        if (CCellSheetItem* item = GetCellItem(index))
          item->DrawCell(index, cell, frame, remaining, frameRegion, selectionRegion);
        else
          DrawSheetCell(index, cell, frame, remaining, frameRegion, selectionRegion);
      }
    }
    // The selection goes before the frame, so where both claim the same gap the selection shows.
    // Cutting it with remaining keeps it off the cells already drawn.
    RgnSect(selectionRegion, remaining);
    if (!selectionRegion.IsEmpty()) {
      DrawSheetSelection(selectionRegion);
      RgnDiff(remaining, selectionRegion);
    }
    RgnSect(frameRegion, remaining);
    if (!frameRegion.IsEmpty()) {
      DrawSheetFrame(frameRegion);
      RgnDiff(remaining, frameRegion);
    }
  }
  if (!remaining.IsEmpty())
    DrawSheetBackground(remaining);
}

void CCellSheet::DrawSheetCell(long, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                               CRegion& frameRegion, CRegion&) {
  if (CSystemPort* port = GetPort())
    port->EraseRect(cell, GetEraser(nullptr));
  // An override has to do this bookkeeping too. A cell that isn't taken out of remaining is
  // painted over by the background, and an area that isn't added to frameRegion gets no frame
  // lines.
  RgnUnion(frameRegion, CRegion(frame));
  RgnDiff(remaining, CRegion(cell));
}

void CCellSheet::DrawSheetFrame(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->FillRegion(region, CBrush(CColor(0x000000)));
}

void CCellSheet::DrawSheetSelection(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->FillRegion(region, CBrush(CColor(0xFF0000)));
}

void CCellSheet::DrawSheetBackground(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->EraseRegion(region, GetEraser(nullptr));
}

void CCellSheet::EraseSheetCell(long, const CRegion&, const CRectL& rect) {
  if (CSystemPort* port = GetPort())
    port->EraseRect(rect, GetEraser(nullptr));
}

void CCellSheet::RenderBandSelection(const CRectL& rect, const CRegion&) {
  if (CSystemPort* port = GetPort())
    port->Frame(rect, CRectL(1, 1, 1, 1), CBrush(CColor(0x000000)));
}

void CCellSheet::RedrawCell(long index, bool immediately) {
  // An index of -1 is allowed and does nothing, so an item that is no longer in the list can ask
  // for a redraw without harm.
  if (index < 0 || index >= fCount || !IsVisible())
    return;
  // Uses the frame rather than the bare cell, because selection and frame lines are drawn in the
  // gap around it.
  const CRegion r = ViewClipped(GetCellFrame(IndexToCell(index)));
  if (!r.IsEmpty())
    RedrawView(r, immediately);
}

// Scrolling --------------------------------------------------------------------

void CCellSheet::ScrollCellIntoView(long index, bool minimal) {
  if (index < 0 || index >= fCount)
    return;
  const CRectL frame = GetCellFrame(IndexToCell(index));
  if (minimal)
    ScrollMinToExpose(frame, true, true, false);
  else
    ScrollToRect(frame, true, false);
}

// In a sheet with a single row or column the end lies along that one axis, and the position on the
// other axis is kept.
void CCellSheet::GetScrollEnd(CPointL& point) const {
  const CPointL max = GetScrollMax(), position = GetScrollPosition();
  const bool one = HasOption(kCellSheet_OneDimension);
  if (one && HasOption(kCellSheet_FlowRight))
    point = CPointL(max.x, position.y);
  else if (one)
    point = CPointL(position.x, max.y);
  else
    point = max;
}

void CCellSheet::GetScrollIncrements(CPointL& line, CPointL& page) const {
  // Lines are one cell pitch along the axes the matrix scrolls on.
  line = CPointL(16, 16);
  if (IsMatrixValid()) {
    const CPointL a = ActualCellSize();
    const bool one = HasOption(kCellSheet_OneDimension), flow = HasOption(kCellSheet_FlowRight);
    // A single column doesn't step sideways by cells, nor a single row up and down, so that axis
    // keeps the default of 16.
    if (!one || flow)
      line.x = std::max(1, a.x + fSpacing.x);
    if (!one || !flow)
      line.y = std::max(1, a.y + fSpacing.y);
  }
  // A page is one line shorter than the view, so one row or column stays in sight as a guide: a
  // height of 200 with a pitch of 35 moves by 165. The minimum of 1 keeps scrolling going in a
  // tiny view.
  page = CPointL(std::max(1, View().Width() - line.x), std::max(1, View().Height() - line.y));
}

// Selection --------------------------------------------------------------------

bool CCellSheet::HasSelected() const {
  if (fCells != nullptr)
    for (CCellSheetItem* item : *fCells)
      if (item != nullptr && item->IsSelected())
        return true;
  return false;
}

// first and last are the outer selected cells, and the selection may have holes between them, so
// count can be smaller than the span. All three are 0 when nothing is selected; only the result
// tells this from cell 0.
bool CCellSheet::GetSelected(long& first, long& last, long& count) const {
  first = last = count = 0;
  for (long i = 0; i < fCount; ++i) {
    CCellSheetItem* item = GetCellItem(i);
    if (item == nullptr || !item->IsSelected())
      continue;
    if (count == 0)
      first = i;
    last = i;
    ++count;
  }
  return count > 0;
}

void CCellSheet::GetSelection(CSelectionArray& selection) const {
  // One entry for each cell. Cells without an item can't carry a selection and read as false.
  selection.Allocate(static_cast<unsigned long>(fCount), false);
  for (long i = 0; i < fCount; ++i)
    if (CCellSheetItem* item = GetCellItem(i); item != nullptr && item->IsSelected())
      selection[static_cast<unsigned long>(i)] = true;
}

// The other selection methods come through here. It changes only the items whose state differs,
// repaints them in one go and sends one notice, so setting the same selection twice has no visible
// effect the second time.
bool CCellSheet::SetSelection(const CSelectionArray& selection, long value, bool immediately) {
  CRegion redraw;
  bool changed = false;
  for (long i = 0; i < fCount; ++i) {
    CCellSheetItem* item = GetCellItem(i);
    if (item == nullptr)
      continue;
    // An array shorter than the sheet counts as false for the remaining cells.
    const bool on = static_cast<unsigned long>(i) < selection.Count() &&
                    selection[static_cast<unsigned long>(i)];
    if (item->IsSelected() == on)
      continue;
    item->SetSelected(on);
    changed = true;
    // The state is changed first and the areas are collected for one redraw after the loop. Cells
    // outside the view add nothing.
    RgnUnion(redraw, ViewClipped(GetCellFrame(IndexToCell(i))));
  }
  if (!redraw.IsEmpty())
    RedrawView(redraw, immediately);
  if (changed)
    SelectionChanged(value, immediately);
  return changed;
}

void CCellSheet::SelectionChanged(long value, bool) {
  // A value of 0 is the way to change the selection silently, and a sheet without an identifier
  // doesn't report either.
  if (value != 0 && ID() != CObjID())
    SendValue(CValueMessage(this, ID(), value));
}

void CCellSheet::SelectNone(long value, bool immediately) {
  // Forgets the starting cell for extended selections, so that the next one doesn't reach back to
  // a cell from before.
  fAnchor = -1;
  SetSelection(Filled(static_cast<unsigned long>(fCount), false), value, immediately);
}

void CCellSheet::SelectAll(long value, bool immediately) {
  fAnchor = fCount - 1;
  SetSelection(Filled(static_cast<unsigned long>(fCount), true), value, immediately);
}

void CCellSheet::SelectRange(long first, long last, bool immediately) {
  CSelectionArray selection = Filled(static_cast<unsigned long>(fCount), false);
  // Limits both ends to existing cells; last is included. A range with last before first selects
  // nothing and so clears the selection.
  for (long i = std::max(0L, first); i <= last && i < fCount; ++i)
    selection[static_cast<unsigned long>(i)] = true;
  SetSelection(selection, kValue_Changed, immediately);
}

void CCellSheet::SelectCell(long index, bool extend, bool toggle, long value, bool immediately) {
  if (index < 0 || index >= fCount)
    return;
  const auto at = [](long i) { return static_cast<unsigned long>(i); };
  CSelectionArray selection = Filled(at(fCount), false);
  long first, last, count;
  const bool any = GetSelected(first, last, count);
  // With nothing selected there is nothing to extend from, so this acts like a plain click.
  if (extend && !any) {
    selection[at(index)] = true;
    fAnchor = index;
  } else if (extend && toggle) {
    GetSelection(selection);
    // The count may have shrunk since fAnchor was set, so it can point past the end. Without a
    // usable anchor only the clicked cell is toggled.
    if (fAnchor < 0 || fAnchor >= fCount) {
      selection[at(index)] = !selection[at(index)];
      fAnchor = selection[at(index)] ? index : -1;
    } else {
      // Adds the stretch between the anchor and the cell to the selection: cells 1 and 5 selected,
      // anchor 5 and index 8 give 1 and 5 to 8.
      for (long i = std::min(fAnchor, index); i <= std::max(fAnchor, index); ++i)
        selection[at(i)] = true;
      fAnchor = index;
    }
  } else if (extend) {
    // Makes one unbroken range. From cells 3 to 6, index 1 gives 1 to 6, index 9 gives 3 to 9, and
    // index 5 shortens it to 3 to 5.
    const long from = index < first ? index : first, to = index < first ? last : index;
    for (long i = from; i <= to; ++i)
      selection[at(i)] = true;
    fAnchor = index;
  } else if (toggle) {
    GetSelection(selection);
    selection[at(index)] = !selection[at(index)];
    // A cell that has just been turned off can't serve as the start of a later extension, so the
    // anchor is dropped.
    fAnchor = selection[at(index)] ? index : -1;
  } else {
    selection[at(index)] = true;
    fAnchor = index;
  }
  SetSelection(selection, value, immediately);
}

void CCellSheet::SelectFirstItem() {
  if (fCount <= 0)
    return;
  // Starts from an all-false array, so any other selected cell is given up.
  CSelectionArray selection = Filled(static_cast<unsigned long>(fCount), false);
  selection[0] = true;
  fAnchor = 0;
  SetSelection(selection, kValue_Changed, false);
  ScrollCellIntoView(0, false);
}

void CCellSheet::SelectLastItem() {
  if (fCount <= 0)
    return;
  CSelectionArray selection = Filled(static_cast<unsigned long>(fCount), false);
  selection[static_cast<unsigned long>(fCount - 1)] = true;
  fAnchor = fCount - 1;
  SetSelection(selection, kValue_Changed, false);
  ScrollCellIntoView(fCount - 1, false);
}

void CCellSheet::MoveTo(long target, bool extend, long oldFirst, long oldLast) {
  // Shift is ignored in a sheet that allows only one selected cell.
  extend = extend && HasOption(kCellSheet_MultiSelect);
  long newFirst = target, newLast = target;
  if (extend) {
    // Works out the ends the selection would have. From cells 3 to 6, target 2 gives 2 to 6 and
    // target 7 gives 3 to 7.
    newFirst = target < oldFirst ? target : oldFirst;
    newLast = target < oldFirst ? oldLast : target;
  }
  // At an edge the target is the present cell and nothing changes, so no selection message goes
  // out. The cell is still scrolled into view below.
  if (newFirst != oldFirst || newLast != oldLast) {
    if (extend) {
      SelectCell(target, true, false, kValue_Changed, false);
    } else {
      CSelectionArray selection = Filled(static_cast<unsigned long>(fCount), false);
      selection[static_cast<unsigned long>(target)] = true;
      SetSelection(selection, kValue_Changed, false);
    }
  }
  ScrollCellIntoView(target, false);
}

void CCellSheet::SelectItemToRight(bool extend) {
  if (fCount < 1)
    return;
  long first, last, count;
  if (!GetSelected(first, last, count))
    return SelectFirstItem();
  // Goes on from the last selected cell and stops at the end of the sheet. It follows the index,
  // so from the end of a row it moves to the start of the next.
  MoveTo(std::min(last + 1, fCount - 1), extend, first, last);
}

void CCellSheet::SelectItemToLeft(bool extend) {
  if (fCount < 1)
    return;
  long first, last, count;
  if (!GetSelected(first, last, count))
    return SelectLastItem();
  MoveTo(std::max(first - 1, 0L), extend, first, last);
}

void CCellSheet::SelectItemBelow(bool extend) {
  if (fCount < 1)
    return;
  long first, last, count;
  if (!GetSelected(first, last, count))
    return SelectFirstItem();
  // One row down is one full matrix width further. With 10 cells in four columns, 5 leads to 9,
  // while 7 would lead to 11, which doesn't exist, so the target stays at 7.
  const long below = last + fMatrix.x;
  MoveTo(below < fCount ? below : last, extend, first, last);
}

void CCellSheet::SelectItemAbove(bool extend) {
  if (fCount < 1)
    return;
  long first, last, count;
  if (!GetSelected(first, last, count))
    return SelectLastItem();
  // The mirror of SelectItemBelow: it starts from the first selected cell, and in the top row the
  // target stays where it is.
  const long above = first - fMatrix.x;
  MoveTo(above >= 0 ? above : first, extend, first, last);
}

// Mouse ------------------------------------------------------------------------

void CCellSheet::Click(const CMouseClick& click) {
  // A click that can't be used also clears fClickCell, so it can't become the first half of a
  // double click.
  if (!IsAble() || !IsActive()) {
    fClickCell = -1;
    return;
  }
  long index;
  if (!GetCellByLocation(click.Where(), index)) {
    fClickCell = -1;
    ClickNothing(click);
    return;
  }
  // A click on another cell starts a new series. MultiClick compares with fClickCell to tell
  // whether the clicks fell on the same cell.
  if (index != fClickCell) {
    fClickCell = index;
    SetFirstClick(click);
  }
  const CRectL r = GetCellRect(IndexToCell(index));
  // Measured from the cell itself, though a point in the gap counts as a hit too. x and y can thus
  // be slightly negative: a hit at 33 on a cell starting at 35 gives x = -2.
  const long x = click.Where().x - r.left, y = click.Where().y - r.top;
  if (CCellSheetItem* item = GetCellItem(index))
    item->ClickCell(click, index, x, y);
  else
    ClickSheetCell(click, index, x, y);
}

void CCellSheet::ClickSheetCell(const CMouseClick& click, long index, long, long) {
  bool extend = false, toggle = false;
  if (HasOption(kCellSheet_MultiSelect)) {
    const uint32_t mods = click.Modifiers().Flags();
    extend = mods & kModShift;
    // A toggle could leave holes in the selection, so it is off in a sheet that keeps its
    // selection contiguous.
    toggle = (mods & kModCommand) && !HasOption(kCellSheet_ContiguousSelect);
  }
  SelectCell(index, extend, toggle, kValue_Changed, true);
}

void CCellSheet::ClickNothing(const CMouseClick&) {
  if (HasOption(kCellSheet_DeselectOutside))
    SelectNone(kValue_Changed, true);
}

bool CCellSheet::MultiClick(const CMouseClick& click, uint32_t clicks) {
  if (!IsAble() || !IsActive())
    return false;
  long index;
  if (!GetCellByLocation(click.Where(), index)) {
    fClickCell = -1;
    return false;
  }
  // Two quick clicks on neighbouring cells aren't a double click. The series is reset and this
  // cell becomes the one the next click is compared with.
  if (index != fClickCell) {
    ResetMultiClick();
    fClickCell = index;
    return false;
  }
  const CRectL r = GetCellRect(IndexToCell(index));
  const long x = click.Where().x - r.left, y = click.Where().y - r.top;
  if (CCellSheetItem* item = GetCellItem(index))
    return item->MultiClickCell(click, clicks, index, x, y);
  return MultiClickSheetCell(click, clicks, index, x, y);
}

bool CCellSheet::MultiClickSheetCell(const CMouseClick&, unsigned long, long, long, long) {
  return false;
}

void CCellSheet::ClickContextual(const CMouseClick& click) {
  // A context click breaks off any series, so the next normal click counts as the first on its
  // cell.
  fClickCell = -1;
  if (!IsAble() || !IsActive())
    return;
  long index;
  if (!GetCellByLocation(click.Where(), index)) {
    ClickNothingContext(click);
    return;
  }
  const CRectL r = GetCellRect(IndexToCell(index));
  const long x = click.Where().x - r.left, y = click.Where().y - r.top;
  if (CCellSheetItem* item = GetCellItem(index))
    item->ClickCellContext(click, index, x, y);
  else
    ClickSheetCellContext(click, index, x, y);
}

void CCellSheet::ClickSheetCellContext(const CMouseClick& click, long index, long x, long y) {
  bool selectFirst = false;
  CCellSheetItem* item = GetCellItem(index);
  CMenu* menu = item != nullptr ? item->GetCellContextMenu(index, x, y, &selectFirst)
                                : GetSheetCellContextMenu(index, x, y, &selectFirst);
  // Without a menu the click is treated like a normal one and can still select the cell.
  if (menu == nullptr) {
    if (item != nullptr)
      item->ClickCell(click, index, x, y);
    else
      ClickSheetCell(click, index, x, y);
    return;
  }
  // Set by whoever supplies the menu when it should act on this cell alone. The cell then becomes
  // the only selection before the menu opens.
  if (selectFirst)
    SelectCell(index, false, false, kValue_Changed, true);
  ClickContextMenu(click, *menu, index);
}

void CCellSheet::ClickNothingContext(const CMouseClick& click) {
  CMenu* menu = GetNothingContextMenu();
  if (menu == nullptr)
    ClickNothing(click);
  else
    ClickContextMenu(click, *menu, -1);
}

CMenu* CCellSheet::GetNothingContextMenu() { return GetSheetContextMenu(); }

CMenu* CCellSheet::GetSheetCellContextMenu(long, long, long, bool*) {
  return GetSheetContextMenu();
}

void CCellSheet::ClickContextMenu(const CMouseClick& click, CMenu& menu, long index) {
  CPointL point = click.Where();
  LocalToGlobal(point);
  point.x += 4;
  // While the menu is up, the handlers for keyboard, menu, command and value messages offer each
  // message to this cell's item first. It is set before the redraw so that the cell can be drawn
  // as the one the menu belongs to.
  fContextCell = index;
  // Undoes the line above when the method is left, and by then Popup has returned or thrown.
  ContextCellScope scope{*this, fContextCell, index};
  if (index >= 0)
    RedrawCell(index, true);
  menu.Popup(this, point, 0, 0, nullptr);
}

// Rollover and cursors ---------------------------------------------------------

void CCellSheet::HandleRollover(const CMouseState& state) {
  // Starts from no cell, so leaving the cells, or disabling the sheet, clears an existing rollover
  // through the same call at the end.
  long cell = -1, part = 0, index;
  if (IsAble() && IsActive() && GetCellByLocation(state.Where(), index)) {
    const CRectL r = GetCellRect(IndexToCell(index));
    const long x = state.Where().x - r.left, y = state.Where().y - r.top;
    CCellSheetItem* item = GetCellItem(index);
    const bool rolled = item != nullptr ? item->TestRollover(index, x, y, part)
                                        : TestCellRollover(index, x, y, part);
    if (rolled)
      cell = index;
    else
      part = 0;
  }
  // Called on every move. SetRolloverCell returns at once when neither cell nor part has changed,
  // which avoids needless redraws.
  SetRolloverCell(cell, part, true);
}

bool CCellSheet::TestCellRollover(long, long, long, long& part) {
  part = 0;
  return true;
}

void CCellSheet::SetRolloverCell(long cell, long part, bool immediately) {
  if (cell == fRolloverCell && part == fRolloverPart)
    return;
  const long old = fRolloverCell;
  // Both fields are updated before the redraws, so the old cell is drawn without the rollover and
  // the new one with it.
  fRolloverCell = cell;
  fRolloverPart = part;
  bool redrawn = false;
  // When only the part changes, old and cell are the same and the redraw below is enough. The
  // check against fCount covers a sheet that has lost cells in the meantime.
  if (old != cell && old >= 0 && old < fCount) {
    RedrawCell(old, immediately);
    redrawn = true;
  }
  if (cell >= 0 && cell < fCount) {
    RedrawCell(cell, immediately);
    redrawn = true;
  }
  if (immediately && redrawn && IsVisible())
    UpdateView();
}

void CCellSheet::SetCursor(const CMouseState& state) {
  long index;
  if (!GetCellByLocation(state.Where(), index))
    return SetNothingCursor(state);
  const CRectL r = GetCellRect(IndexToCell(index));
  const long x = state.Where().x - r.left, y = state.Where().y - r.top;
  if (CCellSheetItem* item = GetCellItem(index))
    item->SetCellCursor(state, index, x, y);
  else
    SetSheetCellCursor(state, index, x, y);
}

void CCellSheet::SetContextualCursor(const CMouseState& state) {
  long index;
  if (!GetCellByLocation(state.Where(), index))
    return SetNothingContextCursor(state);
  const CRectL r = GetCellRect(IndexToCell(index));
  const long x = state.Where().x - r.left, y = state.Where().y - r.top;
  if (CCellSheetItem* item = GetCellItem(index))
    item->SetCellContextCursor(state, index, x, y);
  else
    SetSheetCellContextCursor(state, index, x, y);
}

void CCellSheet::SetNothingCursor(const CMouseState&) { ArrowCursor().Set(); }

void CCellSheet::SetNothingContextCursor(const CMouseState& state) {
  if (GetNothingContextMenu() != nullptr)
    ContextualCursor().Set();
  else
    SetNothingCursor(state);
}

void CCellSheet::SetSheetCellCursor(const CMouseState&, long, long, long) { ArrowCursor().Set(); }

void CCellSheet::SetSheetCellContextCursor(const CMouseState& state, long index, long x, long y) {
  bool selectFirst = false;
  CCellSheetItem* item = GetCellItem(index);
  // The menu is asked for just to learn whether there is one. An override of these menu methods
  // thus also runs for cursor updates, not only for clicks, and its selectFirst answer is ignored
  // here.
  CMenu* menu = item != nullptr ? item->GetCellContextMenu(index, x, y, &selectFirst)
                                : GetSheetCellContextMenu(index, x, y, &selectFirst);
  if (menu != nullptr)
    ContextualCursor().Set();
  else if (item != nullptr)
    item->SetCellCursor(state, index, x, y);
  else
    SetSheetCellCursor(state, index, x, y);
}

// Keyboard and messages --------------------------------------------------------

bool CCellSheet::HandleKeyboard(const CKeyboardMessage& message) {
  if (IsVisible() && IsActive() && IsAble()) {
    // fContextCell is -1 when no context menu is open. GetCellItem then gives null, and the
    // message goes straight to the sheet.
    if (CCellSheetItem* item = GetCellItem(fContextCell);
        item != nullptr && item->HandleKeyboard(message))
      return true;
    if (HandleSheetKeyboard(message))
      return true;
  }
  return CSheet::HandleKeyboard(message);
}

bool CCellSheet::HandleSheetKeyboard(const CKeyboardMessage& message) {
  // While an edit field is open the arrow, Home and End keys don't move the selection but go to
  // the base class.
  if (IsVisible() && IsActive() && IsAble() && !IsEditFieldOpen()) {
    const uint32_t mods = message.Modifiers().Flags();
    const bool shift = mods & kModShift;
    // Shift is the one modifier of these allowed with the arrows, where it extends the selection.
    // With Command, Option or Control the key is passed on.
    if ((mods & (kModCommand | kModOption | kModControl)) == 0) {
      if (message.MatchesKey(kCellSheetKeyRight)) {
        SelectItemToRight(shift);
        return true;
      }
      if (message.MatchesKey(kCellSheetKeyLeft)) {
        SelectItemToLeft(shift);
        return true;
      }
      if (message.MatchesKey(kCellSheetKeyDown)) {
        SelectItemBelow(shift);
        return true;
      }
      if (message.MatchesKey(kCellSheetKeyUp)) {
        SelectItemAbove(shift);
        return true;
      }
    }
    // Home and End require that no modifier is down, Shift included, since they don't extend a
    // selection.
    if (mods == 0 && message.MatchesKey(kKeyHome)) {
      SelectFirstItem();
      return true;
    }
    if (mods == 0 && message.MatchesKey(kKeyEnd)) {
      SelectLastItem();
      return true;
    }
  }
  return CSheet::HandleSheetKeyboard(message);
}

bool CCellSheet::HandleMenu(const CMenuMessage& msg) {
  // The order is the item the menu was opened on, then the sheet's own handler, then the base
  // class. The first that returns true ends the search; HandleCommand and HandleValue work in the
  // same way.
  if (CCellSheetItem* item = GetCellItem(fContextCell); item != nullptr && item->HandleMenu(msg))
    return true;
  return HandleSheetMenu(msg) || CSheet::HandleMenu(msg);
}

bool CCellSheet::HandleCommand(const CCommandMessage& msg) {
  if (CCellSheetItem* item = GetCellItem(fContextCell); item != nullptr && item->HandleCommand(msg))
    return true;
  return HandleSheetCommand(msg) || CSheet::HandleCommand(msg);
}

bool CCellSheet::HandleValue(const CValueMessage& msg) {
  if (CCellSheetItem* item = GetCellItem(fContextCell); item != nullptr && item->HandleValue(msg))
    return true;
  return HandleSheetValue(msg) || CSheet::HandleValue(msg);
}

} // namespace Tarvo
