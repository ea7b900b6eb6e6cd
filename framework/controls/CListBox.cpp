//===- framework/controls/CListBox.cpp - A one-column list of text rows --===//
#include "framework/controls/CListBox.h"

#include <algorithm>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Keeps a one-column list whose rows measure and draw themselves while the sheet holds the cells.
// Inserting or removing a row edits the cell list, and UpdateItems then brings the sheet's count,
// tracking, width and picture into line. Row setters take a shorter path through Changed, since
// the number of rows stays the same. Both paths drop the cached widest-row width before
// UpdateItemsSize reads it again; in any other order the old width would stay in use.
constexpr uint32_t kLayoutBinding = kBind_YSizeable | kBind_YScrollable | kBind_LimitTopLeft;

CFont ListBoxLayoutFont(const CExpressView& layout) {
  return YvoControlFont(layout);
}

} // namespace

// CListBoxItem -----------------------------------------------------------------

CListBoxItem::CListBoxItem(CListBox& box, const CString& text, CFlags<unsigned long> flags,
                           long indent, void* data)
    : CCellSheetItem(box), fFlags(static_cast<unsigned long>(flags)), fText(text), fIndent(indent),
      fData(data) {
  // A divider is always disabled as well, so testing IsDisabled alone covers it.
  if (fFlags & kDivider)
    fFlags |= kDisabled;
  fText.ConvertZString();
}

// The item owns its icon copy; fData is left alone and stays the caller's to free.
CListBoxItem::~CListBoxItem() { delete fIcon; }

CListBox& CListBoxItem::Box() const { return static_cast<CListBox&>(Sheet()); }

// Adds up the same offsets DrawCell uses. Indent 10, icon space 16 and text 40 wide give 10 + 18 +
// 2 + 2 + 40 = 72. A divider reports width 0, so it never widens the list. Without a port the text
// counts as 0.
CPointL CListBoxItem::CalculateSize(const CPointL&) {
  CListBox& box = Box();
  const int32_t height = static_cast<int32_t>(box.GetItemsHeight());
  if (IsDivider())
    return CPointL(0, height);
  long width = fIndent + (fIcon != nullptr ? fIconSpace + 2 : 0) + 2;
  if (!fText.IsEmpty()) {
    CSystemPort* port = box.GetPort();
    width += 2 + (port != nullptr ? port->StringWidth(fText, box.Font(), CTextFlags()) : 0);
  }
  return CPointL(static_cast<int32_t>(width), height);
}

void CListBoxItem::DrawCell(long index, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                            CRegion& frameRegion, CRegion&) {
  CListBox& box = Box();
  CSystemPort* port = box.GetPort();
  const bool enabled = box.IsAble() && !IsDisabled() && !IsDivider();
  const bool active = box.IsActive();
  const bool lit = enabled && active;
  // A selected row is highlighted only while the box is able and active and the row is enabled;
  // otherwise it is drawn on the normal background.
  const bool selected = lit && IsSelected();
  if (port != nullptr) {
    if (selected)
      port->FillRect(cell, CDrawTools::Brush(Brush_3DSelect));
    else
      box.EraseSheetCell(index, remaining, cell);
    const int32_t middle = cell.top + (cell.bottom - cell.top) / 2;
    if (IsDivider()) {
      port->FillRect(CRectL(cell.left, middle, cell.right, middle + 1),
                     CDrawTools::Brush(Brush_DimBorder));
    } else {
      // With cell.left 0, indent 10 and icon space 16, the icon starts at 12 and the text at 30.
      // The text moves by fIconSpace, not by the icon's real width, so a space left at 0 lets the
      // two overlap.
      int32_t x = cell.left + static_cast<int32_t>(fIndent);
      if (fIcon != nullptr) {
        const CIcon icon = fIcon->State(enabled, active, selected, false);
        CRectL r;
        r.Set(CPointL(x + 2, middle), static_cast<int32_t>(icon.Width()),
              static_cast<int32_t>(icon.Height()), 0, 0.5);
        port->Plot(icon, r);
        x += static_cast<int32_t>(fIconSpace) + 2;
      }
      if (!fText.IsEmpty()) {
        CFont font = box.Font();
        if (selected)
          font.SetForeground(*CDrawTools::Get(true)->Color(Color_3DTextInvert));
        port->DrawString(fText, CPointL(x + 2, middle), font, kAlign_Left, kTextPos_Middle,
                         CTextFlags(lit ? 1 : 3));
      }
    }
  }
  // Done even without a port: the frame joins the frame region, and the cell leaves the area still
  // to be painted, so that later erasing does not cover this row.
  RgnUnion(frameRegion, CRegion(frame));
  RgnDiff(remaining, CRegion(cell));
}

// The order matters: the row's own size is dropped first, then the list's cached width, and only
// then is the width measured again from both.
void CListBoxItem::Changed(bool redrawNow) {
  InvalidateSize();
  Box().InvalidateItemsWidth();
  Box().UpdateItemsSize();
  RedrawCell(redrawNow);
}

void CListBoxItem::SetText(const CString& text, bool redrawNow) {
  fText = text;
  fText.ConvertZString();
  Changed(redrawNow);
}

void CListBoxItem::SetIcon(const CIconSet& icon, bool redrawNow) {
  // Copied before the old icon is deleted, because the argument may be the very set this item
  // holds, as returned by Icon().
  CIconSet* copy = new CIconSet(icon);
  delete fIcon;
  fIcon = copy;
  Changed(redrawNow);
}

void CListBoxItem::SetIconSpace(long pixels, bool redrawNow) {
  fIconSpace = pixels;
  Changed(redrawNow);
}

void CListBoxItem::SetIndent(long pixels, bool redrawNow) {
  fIndent = pixels;
  Changed(redrawNow);
}

void CListBoxItem::ClearIcon(bool redrawNow) {
  delete fIcon;
  // Must be null after the delete, since the destructor deletes it again and drawing tests it.
  fIcon = nullptr;
  Changed(redrawNow);
}

// CListBox ---------------------------------------------------------------------

template <> class CPaneBuilder<CListBox> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CListBox(parent, view); }
};

CViewBuilderBase* CListBox::GetBuilder() {
  static CPaneBuilder<CListBox> builder("CListBox");
  return &builder;
}

CListBox::CListBox(CView& parent, CExpressView& layout)
    : CCellSheet(parent, YvoFrame(layout, &parent),
                 static_cast<uint32_t>(YvoViewOptions(layout, kView_ContextClick)),
                 static_cast<uint32_t>(YvoViewBinding(layout, kLayoutBinding)),
                 YvoViewID(layout), MakeCellSheetFlags(YvoListOptions(layout, 0)), CRectL(), CPointL(),
                 CPointL(), 0),
      fFont(ListBoxLayoutFont(layout)) {
  // Needs fFont already set, as the row height comes from its metrics. Virtual calls made here
  // reach CListBox's own versions, not a subclass's.
  SetDefaultCellSize();
}

CListBox::~CListBox() = default;

// Rows have no rollover parts, so every point reports part 0 and no hit.
bool CListBox::TestCellRollover(long, long, long, long& part) {
  part = 0;
  return false;
}

long CListBox::BuildCells() {
  auto* list = new CCellList(0, 10);
  // The new list is installed before BuildList runs, so an override can also fill it through the
  // insert methods, which work on Cells().
  SetCells(list);
  BuildList(*list);
  return static_cast<long>(list->Count());
}

long CListBox::ItemCount() const {
  return Cells() != nullptr ? static_cast<long>(Cells()->Count()) : 0;
}

CListBoxItem* CListBox::GetItemByIndex(long index) const {
  return dynamic_cast<CListBoxItem*>(GetCellItem(index));
}

CListBoxItem* CListBox::GetItemByPosition(long position) const {
  return position > 0 ? GetItemByIndex(position - 1) : nullptr;
}

long CListBox::ItemToIndex(const CListBoxItem* item) const {
  // A negative index becomes 0, the same answer as for the first row; ItemToPosition tells the two
  // apart by returning 0 for none and 1 for the first.
  return std::max(0L, CellItemIndex(item));
}

long CListBox::ItemToPosition(const CListBoxItem* item) const {
  const long index = CellItemIndex(item);
  return index < 0 ? 0 : index + 1;
}

long CListBox::GetSelectedPosition() const {
  long first, last, count;
  // With several rows selected, this is the position of the first.
  return GetSelected(first, last, count) ? first + 1 : 0;
}

void CListBox::SetSelectedPosition(long position, bool redrawNow) {
  // Checked against the sheet's count, not ItemCount, so a row inserted with update false cannot
  // be selected until UpdateItems has run. Any position outside the range clears the selection.
  if (position >= 1 && position <= CellCount())
    SelectCell(position - 1, false, false, 0, redrawNow);
  else
    SelectNone(0, redrawNow);
}

void CListBox::InsertItem(CListBoxItem* item, long position, bool update, bool redrawNow) {
  if (item == nullptr)
    return;
  if (Cells() == nullptr)
    SetCells(new CCellList(0, 10));
  const long count = ItemCount();
  // Out-of-range positions move to the nearest end: with 3 rows, 9 becomes 4 and appends at index
  // 3, while 0 becomes 1 and inserts at the front.
  position = std::clamp(position, 1L, count + 1);
  Cells()->InsertOrDelete(static_cast<unsigned long>(position - 1), item);
  // Passing false lets a caller insert many rows and call UpdateItems once at the end.
  if (update)
    UpdateItems(redrawNow);
}

void CListBox::AppendItem(CListBoxItem* item, bool update, bool redrawNow) {
  InsertItem(item, ItemCount() + 1, update, redrawNow);
}

void CListBox::PrependItem(CListBoxItem* item, bool update, bool redrawNow) {
  InsertItem(item, 1, update, redrawNow);
}

void CListBox::RemoveItem(long position, bool update, bool redrawNow) {
  const long count = ItemCount();
  // An empty list must leave here, because std::clamp is undefined when its upper bound, 0, is
  // below its lower bound, 1.
  if (count == 0)
    return;
  position = std::clamp(position, 1L, count);
  Cells()->DeleteAndRemove(static_cast<unsigned long>(position - 1));
  if (update)
    UpdateItems(redrawNow);
}

void CListBox::RemoveAllItems(bool update, bool redrawNow) {
  RemoveAllCells(false);
  if (CCellList* cells = Cells()) {
    // The sheet lets go of the list before it is emptied and deleted, so it never points at a
    // destroyed one.
    SetCells(nullptr);
    cells->DeleteAndRemoveAll();
    delete cells;
  }
  SetCells(new CCellList(0, 10));
  if (update)
    UpdateItems(redrawNow);
}

void CListBox::UpdateItems(bool redrawNow) {
  ResetTracking();
  SetAnchor(-1);
  SetCellCount(ItemCount(), 0, false, false);
  InvalidateItemsWidth();
  UpdateItemsSize();
  RedrawView(redrawNow);
}

// Two pixels are added to the font's line: ascent 11, descent 3 and leading 1 give 17. Without a
// port, the metrics keep their initial values.
long CListBox::GetItemsHeight() {
  CFontMetrics metrics;
  if (CSystemPort* port = GetPort())
    port->FontMetrics(fFont, metrics);
  return metrics.ascent + metrics.descent + metrics.leading + 2;
}

long CListBox::CalcItemsWidth() {
  long widest = 0;
  for (long i = 0; i < ItemCount(); ++i)
    if (CCellSheetItem* item = GetCellItem(i))
      widest = std::max(widest, static_cast<long>(item->GetSize().x));
  return widest;
}

long CListBox::GetItemsWidth() {
  // Negative means not measured yet; 0 is a valid result for an empty list and is not measured
  // again.
  if (fItemsWidth < 0)
    fItemsWidth = CalcItemsWidth();
  return fItemsWidth;
}

// Fills in only a width or height that is not positive, keeping one already set.
void CListBox::SetDefaultCellSize() {
  CPointL size = CellSize();
  if (size.x <= 0)
    size.x = static_cast<int32_t>(GetItemsWidth());
  if (size.y <= 0)
    size.y = static_cast<int32_t>(GetItemsHeight());
  if (size != CellSize())
    SetCellSize(size, false, false);
}

void CListBox::UpdateItemsSize() {
  const int32_t width = static_cast<int32_t>(GetItemsWidth());
  // Changes the width alone and keeps the row height; an equal width leaves the sheet untouched.
  if (width != CellSize().x)
    SetCellSize(CPointL(width, CellSize().y), false, false);
}

} // namespace Tarvo
