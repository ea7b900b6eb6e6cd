//===- platform/ctl/PlatDataBrowser.cpp - The list view control -----------===//
#include "platform/ctl/PlatDataBrowser.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/ctl/PlatCtlInternal.h"
#include "platform/port/PlatPort.h"
#include "platform/rgn/PlatRgn.h"
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"

namespace plat {

namespace {

constexpr int32_t kFrameInset = 3; // the list box frame outset and 2
constexpr int32_t kBar = 15;
constexpr uint16_t kDefaultHeaderHeight = 17;
constexpr uint16_t kDefaultRowHeight = 16;
// In the disclosure column the triangle takes the first 16 units and each nesting level adds 16
// more, so an item at depth 2 has its content start 16 + 2 * 16 = 48 past the column's left edge.
constexpr int32_t kTriangle = 16;
constexpr int32_t kIndent = 16;
constexpr int32_t kColumnStep = 16; // a horizontal arrow or wheel step

// A column is found by its desc.propertyID, which AddDataBrowserListViewColumn keeps unique and
// nonzero. The width starts at 80 and is held to the header's minimum and maximum only when the
// width or the header is set.
struct Column {
  DataBrowserListViewColumnDesc desc;
  uint16_t width = 80;
};

/// The place of an item that shows no row.
constexpr size_t kNoRow = SIZE_MAX;

// One node of the tree. Parent and children are linked by id, not by pointer, and each id in
// children needs an entry in Browser::items, because Walk and Collect index the map with it.
struct Item {
  DataBrowserItemID container = kDataBrowserNoItem;
  bool selected = false;
  bool open = false;
  std::vector<DataBrowserItemID> children;
  // False when children may be out of order; Sort puts them right at the next read. An empty list
  // counts as sorted.
  bool sorted = true;
  size_t row = kNoRow; ///< its place among the shown rows
};

// The state behind one control. The tree in root and items is what counts; rows is a flat copy of
// its visible part, built when needed. Changes to the tree either keep rows exact or clear
// rowsValid.
struct Browser {
  ControlRef control = nullptr;
  uint32_t selectionFlags = 0;
  bool activeItems = true;
  uint32_t hiliteStyle = kDataBrowserTableViewMinimalHilite;
  uint16_t headerHeight = kDefaultHeaderHeight;
  uint16_t rowHeight = kDefaultRowHeight;
  // Both arrays are indexed directly by the metric number, which the setter limits to 1 and 2, so
  // slot 0 is never written.
  float metrics[3] = {0, 0, 0};
  bool metricSet[3] = {false, false, false};
  DataBrowserCallbacks callbacks;
  DataBrowserCustomCallbacks custom;
  std::vector<Column> columns;
  // The property whose column carries triangles and indentation; 0 means no such column, which
  // works because no column may have property 0.
  DataBrowserPropertyID disclosure = 0;
  bool expandable = false;
  Item root;
  // Every item but the root, at whatever depth, keyed by id. An id can therefore stand in one
  // place only in the whole browser.
  std::unordered_map<DataBrowserItemID, Item> items;
  // The shown rows in order with their nesting (each item keeps its place).
  std::vector<std::pair<DataBrowserItemID, int32_t>> rows;
  // While true, rows matches the open part of the tree and each shown item's row is its index
  // there. Call Rows before reading either one; it rebuilds them when this is false.
  bool rowsValid = true;
  // The scroll offsets are in port units, not rows or columns: with 16-unit rows, a top of 40
  // hides two and a half rows. Clamp keeps both within the content.
  uint32_t top = 0;
  uint32_t left = 0;
  // The fixed end of a shift-click range. Forget resets it when its item goes, so it does not name
  // a removed item.
  DataBrowserItemID anchor = kDataBrowserNoItem;
  DataBrowserItemID lastClicked = kDataBrowserNoItem;
  int16_t pressedBar = 0; ///< a scroll bar part held (for its drawing)
  /// The bounds put in the window's update region since the last drawing
  /// (empty: none), so that a run of changes adds them once.
  CtlRect invalidated;
};

// The map owns each Browser, from CreateDataBrowserControl until ForgetDataBrowser erases it.
// Being a local static, it is built at first use.
std::map<ControlRef, std::unique_ptr<Browser>>& Browsers() {
  static std::map<ControlRef, std::unique_ptr<Browser>> browsers;
  return browsers;
}

// Null unless the control has list view state and its handle is still valid. Callback routines may
// remove the control, so code that runs one looks the browser up here again before using it,
// instead of keeping the old pointer.
Browser* Of(ControlRef c) {
  auto it = Browsers().find(c);
  return it != Browsers().end() && IsValidControlHandle(c) ? it->second.get() : nullptr;
}

// The id kDataBrowserNoItem stands for the root, which lets callers treat top-level items like
// those of any container. A pointer into the map survives insertions, but not the removal of that
// item.
Item* Find(Browser& b, DataBrowserItemID id) {
  if (id == kDataBrowserNoItem)
    return &b.root;
  auto it = b.items.find(id);
  return it == b.items.end() ? nullptr : &it->second;
}

// Items are ordered by the leftmost column's property; with no columns the compare routine is
// given 0.
DataBrowserPropertyID SortProperty(const Browser& b) {
  return b.columns.empty() ? 0 : b.columns.front().desc.propertyID;
}

// Sorts one container's direct children, not its grandchildren. Without a compare routine they
// stay in the order they were added, and the stable sort keeps that order between items that
// compare equal. The routine must act as a strict "less than", as std::stable_sort requires.
void Sort(Browser& b, Item& it) {
  if (it.sorted)
    return;
  it.sorted = true;
  if (DataBrowserItemCompareProcPtr less = b.callbacks.itemCompareCallback) {
    ControlRef c = b.control;
    const DataBrowserPropertyID property = SortProperty(b);
    std::stable_sort(it.children.begin(), it.children.end(),
                     [&](DataBrowserItemID x, DataBrowserItemID y) { return less(c, x, y, property); });
  }
}

// Lists each item before its children and goes down only into open ones. With root children 1 and
// 2, where 1 is open and holds 3, the rows become (1, 0), (3, 1), (2, 0), and the items get places
// 0, 1 and 2.
void Walk(Browser& b, Item& it, int32_t depth) {
  Sort(b, it);
  for (DataBrowserItemID id : it.children) {
    Item& child = b.items[id];
    child.row = b.rows.size();
    b.rows.emplace_back(id, depth);
    if (child.open)
      Walk(b, child, depth + 1);
  }
}

void Rows(Browser& b) {
  if (b.rowsValid)
    return;
  // Walk sets places only for the items it reaches. Without this reset, an item that is no longer
  // shown would keep its old place and RowOf would still report a row for it.
  for (const auto& [id, depth] : b.rows)
    if (auto it = b.items.find(id); it != b.items.end())
      it->second.row = kNoRow;
  b.rows.clear();
  Walk(b, b.root, 0);
  b.rowsValid = true;
}

/// The frame inside the bounds, less the scroll bars.
CtlRect Inner(const Browser& b) {
  const CtlRect r = GetControlBounds(b.control);
  // The maxima keep the rectangle from turning inside out in a tiny control. Bounds of (0, 0, 200,
  // 300), as top, left, bottom, right, give (3, 3, 182, 282), since the bottom and right edges
  // lose 3 + 15.
  return CtlRect{r.top + kFrameInset, r.left + kFrameInset, std::max(r.top + kFrameInset, r.bottom - kFrameInset - kBar),
                 std::max(r.left + kFrameInset, r.right - kFrameInset - kBar)};
}
CtlRect RowsArea(const Browser& b) {
  CtlRect r = Inner(b);
  // The header takes its height off the top, but never more than there is: the (3, 3, 182, 282)
  // frame with a 17-unit header leaves rows from 20 to 182, and an oversized header leaves an
  // empty area.
  r.top = std::min(r.bottom, r.top + b.headerHeight);
  return r;
}
// Products and sums are made in 64 bits, so many rows or wide columns cannot overflow before the
// result is compared with the view.
int64_t ContentHeight(const Browser& b) { return int64_t(b.rows.size()) * b.rowHeight; }
int64_t ContentWidth(const Browser& b) {
  int64_t w = 0;
  for (const Column& column : b.columns)
    w += column.width;
  return w;
}
uint32_t MaxTop(Browser& b) {
  Rows(b);
  const CtlRect area = RowsArea(b);
  // The furthest offset at which the last row still touches the bottom of the view: 20 rows of 16
  // in a 162-unit area give 320 - 162 = 158. Content that fits gives 0 instead of a negative
  // number, which would wrap as unsigned.
  return static_cast<uint32_t>(std::max<int64_t>(0, ContentHeight(b) - (area.bottom - area.top)));
}
uint32_t MaxLeft(const Browser& b) {
  const CtlRect area = Inner(b);
  return static_cast<uint32_t>(std::max<int64_t>(0, ContentWidth(b) - (area.right - area.left)));
}
// Needed after anything that shortens the content or sets an offset outright. MaxTop lays the rows
// out first if they are stale, so this may run the compare routine.
void Clamp(Browser& b) {
  b.top = std::min(b.top, MaxTop(b));
  b.left = std::min(b.left, MaxLeft(b));
}

void Invalidate(Browser& b) {
  if (!IsControlVisible(b.control))
    return;
  const CtlRect r = GetControlBounds(b.control);
  // The same bounds are already waiting to be drawn. Draw clears the record, so the next change
  // after a drawing is put in the update region again; moved or resized bounds differ and are
  // added too.
  if (r == b.invalidated)
    return;
  b.invalidated = r;
  // Region rectangles hold 16-bit coordinates; clamping makes a far-off edge stick at the limit,
  // where a plain cast would wrap to the other side.
  auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  Rgn rgn;
  ShapeRect(&rgn, Rect{s16(r.top), s16(r.left), s16(r.bottom), s16(r.right)});
  InvalWindowRgn(GetControlOwner(b.control), &rgn);
}

// The routine may change the browser or remove the control, so after this call b and iterators
// into it must be looked up again before use.
void Notify(Browser& b, DataBrowserItemID item, DataBrowserItemNotification message) {
  if (DataBrowserItemNotificationProcPtr notify = b.callbacks.itemNotificationCallback)
    notify(b.control, item, message);
}

// Puts a yes-or-no question to the item data routine. The answer is otherwise when there is no
// routine, when it returns an error, and when it returns noErr without touching the record, since
// the record is filled with otherwise beforehand. Look the browser up again afterwards, as after
// Notify.
bool AskBool(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property, bool otherwise) {
  DataBrowserItemDataProcPtr data = b.callbacks.itemDataCallback;
  if (data == nullptr)
    return otherwise;
  DataBrowserItemDataRecord record;
  record.property = property;
  record.boolean = otherwise;
  if (data(b.control, item, property, &record, false) != noErr)
    return otherwise;
  return record.boolean;
}

/// The place of the item's row (kNoRow: none).
size_t RowOf(const Browser& b, DataBrowserItemID id) {
  const auto it = b.items.find(id);
  return it == b.items.end() ? kNoRow : it->second.row;
}

/// Takes the item and everything below it out of the map.
void Forget(Browser& b, DataBrowserItemID id) {
  auto it = b.items.find(id);
  if (it == b.items.end())
    return;
  // The child ids are moved out first because erasing the entry destroys its list. The parent's
  // children and the shown rows are not touched here; the caller has to put those right.
  const std::vector<DataBrowserItemID> children = std::move(it->second.children);
  b.items.erase(it);
  if (b.anchor == id)
    b.anchor = kDataBrowserNoItem;
  if (b.lastClicked == id)
    b.lastClicked = kDataBrowserNoItem;
  for (DataBrowserItemID child : children)
    Forget(b, child);
}

/// The row's rectangle (port coordinates) across all columns.
CtlRect RowRect(const Browser& b, size_t row) {
  const CtlRect area = RowsArea(b);
  // With the rows' area starting at 20, 16-unit rows and a scroll offset of 40, row 5 starts at 20
  // + 80 - 40 = 60. The sum is made in 64 bits and clamped to half the 32-bit range, which leaves
  // room to add the row height.
  const int64_t top = int64_t(area.top) + int64_t(row) * b.rowHeight - b.top;
  const int32_t t = static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
  const int32_t l = area.left - static_cast<int32_t>(b.left);
  return CtlRect{t, l, t + b.rowHeight, l + static_cast<int32_t>(ContentWidth(b))};
}

/// The cell of a row in column i; in the disclosure column after the
/// triangle and the indentation.
CtlRect CellRect(const Browser& b, const CtlRect& row, size_t i, int32_t depth) {
  int32_t x = row.left;
  for (size_t k = 0; k < i; ++k)
    x += b.columns[k].width;
  CtlRect cell{row.top, x, row.bottom, x + b.columns[i].width};
  // The indentation applies whenever a disclosure column is set, even if rows are not expandable.
  // In a narrow column the cell shrinks to zero width instead of running into the next column.
  if (b.disclosure != 0 && b.columns[i].desc.propertyID == b.disclosure)
    cell.left = std::min(cell.right, cell.left + kTriangle + kIndent * depth);
  return cell;
}

// The 16 units just left of the indented cell, so the triangle moves right with depth. Only
// meaningful for the disclosure column, as other cells leave no such room.
CtlRect TriangleRect(const Browser& b, const CtlRect& row, size_t i, int32_t depth) {
  const CtlRect cell = CellRect(b, row, i, depth);
  return CtlRect{row.top, cell.left - kTriangle, row.bottom, cell.left};
}

int32_t ColumnIndex(const Browser& b, DataBrowserPropertyID property) {
  for (size_t i = 0; i < b.columns.size(); ++i)
    if (b.columns[i].desc.propertyID == property)
      return static_cast<int32_t>(i);
  return -1;
}

// The right and bottom edges are outside, so a point on the border of two adjoining boxes belongs
// to just one of them.
bool InBox(const CtlRect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

struct Bars {
  ScrollBarGeometry vertical;
  ScrollBarGeometry horizontal;
  CtlRect vBounds;
  CtlRect hBounds;
};

/// Arrows at either end of the track, the thumb as long as the view is of
/// the content.
ScrollBarGeometry BarGeometry(const CtlRect& bounds, bool vertical, int64_t content, int64_t view, int64_t position) {
  ScrollBarGeometry g;
  if (vertical) {
    g.up = {bounds.top, bounds.left, bounds.top + kBar, bounds.right};
    g.down = {bounds.bottom - kBar, bounds.left, bounds.bottom, bounds.right};
    g.track = {g.up.bottom, bounds.left, g.down.top, bounds.right};
  } else {
    g.up = {bounds.top, bounds.left, bounds.bottom, bounds.left + kBar};
    g.down = {bounds.top, bounds.right - kBar, bounds.bottom, bounds.right};
    g.track = {bounds.top, g.up.right, bounds.bottom, g.down.left};
  }
  const int64_t length = vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
  // No thumb is set when everything fits or the track is too short for one. DrawBar and ClickBars
  // take an empty thumb to mean that there is nothing to scroll.
  if (content <= view || length <= 16)
    return g;
  // A track of 149 units, with 320 of content and 162 in view, gives a thumb of 149 * 162 / 320 =
  // 75. Very long content still leaves at least 16 units to see.
  const int64_t thumb = std::max<int64_t>(16, length * view / content);
  // The thumb's free travel is shared out over the scroll range, so the largest position puts it
  // exactly at the end: (149 - 75) * 158 / 158 = 74, and 74 + 75 fills the track. Position must
  // already be clamped, or the thumb leaves the track.
  const int64_t start = (length - thumb) * position / std::max<int64_t>(1, content - view);
  const int32_t s = static_cast<int32_t>((vertical ? g.track.top : g.track.left) + start);
  if (vertical)
    g.thumb = {s, bounds.left, s + static_cast<int32_t>(thumb), bounds.right};
  else
    g.thumb = {bounds.top, s, bounds.bottom, s + static_cast<int32_t>(thumb)};
  return g;
}

Bars BarsOf(Browser& b) {
  Rows(b);
  const CtlRect r = GetControlBounds(b.control);
  const CtlRect inner = Inner(b);
  const CtlRect area = RowsArea(b);
  Bars bars;
  // The vertical bar runs beside the header as well as the rows, yet its thumb is reckoned from
  // the rows' height alone, because the header does not scroll vertically.
  bars.vBounds = {r.top + kFrameInset, inner.right, inner.bottom, r.right - kFrameInset};
  bars.hBounds = {inner.bottom, r.left + kFrameInset, r.bottom - kFrameInset, inner.right};
  bars.vertical = BarGeometry(bars.vBounds, true, ContentHeight(b), area.bottom - area.top, b.top);
  bars.horizontal = BarGeometry(bars.hBounds, false, ContentWidth(b), inner.right - inner.left, b.left);
  return bars;
}

void DrawBar(CGrafPtr port, const CtlRect& bounds, const ScrollBarGeometry& g, bool vertical, bool active) {
  ThemeScrollBarPieces p;
  // The pieces take left, top, right, bottom, while CtlRect lists top first, so the fields are
  // copied by name.
  auto put = [](int32_t* out, const CtlRect& r) { out[0] = r.left, out[1] = r.top, out[2] = r.right, out[3] = r.bottom; };
  put(p.bounds, bounds);
  put(p.track, g.track);
  put(p.thumb, g.thumb);
  put(p.up, g.up);
  put(p.down, g.down);
  p.vertical = vertical;
  // A bar without a thumb is drawn inactive even in an active control.
  DrawThemeScrollBarPieces(port, p, 0, active && g.thumb.left < g.thumb.right);
}

Rect BoxRect(const CtlRect& b) {
  auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  return Rect{s16(b.top), s16(b.left), s16(b.bottom), s16(b.right)};
}

void Draw(ControlRef c) {
  Browser* b = Of(c);
  CGrafPtr port = GetWindowPort(GetControlOwner(c));
  if (b == nullptr || port == nullptr)
    return;
  Rows(*b);
  // Offsets are clamped before drawing because some setters, such as those for the row height and
  // the column widths, only ask for a redraw and leave the offsets as they were.
  Clamp(*b);
  // Cleared before any routine runs, so a change made by a routine during this drawing still asks
  // for another one.
  b->invalidated = CtlRect{};
  const bool active = IsControlActive(c);
  const CtlRect bounds = GetControlBounds(c);
  const CtlRect frame{bounds.top + kFrameInset, bounds.left + kFrameInset, bounds.bottom - kFrameInset,
                      bounds.right - kFrameInset};
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  GetThemeBrushAsColor(5, &white);
  {
    RGBColor fore;
    // The port belongs to the window, so the colour, the pen pattern and the pen mode are saved
    // here and put back after the fill.
    GetForeColor(port, &fore);
    RGBForeColor(port, white);
    Rgn inside;
    ShapeRect(&inside, BoxRect(frame));
    PenState pen;
    GetPenState(port, &pen);
    Pattern solid;
    solid.pat.fill(0xFF);
    PenPat(port, solid);
    PenMode(port, patCopy);
    PaintRgn(port, &inside);
    PenPat(port, pen.pnPat);
    PenMode(port, pen.pnMode);
    RGBForeColor(port, fore);
  }
  DrawThemeListBoxFrame(port, BoxRect(CtlRect{frame.top - 1, frame.left - 1, frame.bottom + 1, frame.right + 1}),
                        active ? kThemeStateActive : kThemeStateInactive);

  // The rows that show, within the rows' area.
  const CtlRect area = RowsArea(*b);
  Rgn savedClip;
  GetClip(port, &savedClip);
  Rgn clip;
  ShapeRect(&clip, BoxRect(area));
  // Intersecting with the clip that was in force keeps the rows inside both their own area and
  // whatever the caller had allowed. The saved clip is set back before the early return below.
  SectRgn(&clip, &savedClip, &clip);
  SetClip(port, &clip);
  // Rows wholly above the view are skipped: an offset of 40 with 16-unit rows starts at row 2,
  // which sits 8 units above the area and is trimmed by the clip. A row height of 0 must not reach
  // the division.
  const size_t first = b->rowHeight > 0 ? b->top / b->rowHeight : 0;
  for (size_t row = first; row < b->rows.size(); ++row) {
    const CtlRect rowRect = RowRect(*b, row);
    if (rowRect.top >= area.bottom)
      break;
    const auto [id, depth] = b->rows[row];
    const auto found = b->items.find(id);
    if (found == b->items.end())
      continue;
    // Taken once per row, so all its cells are drawn from the same state even if a routine changes
    // the item in between.
    const DataBrowserItemState state = (found->second.selected ? kDataBrowserItemIsSelected : 0u) |
                                       (found->second.open ? kDataBrowserContainerIsOpen : 0u);
    for (size_t i = 0; i < b->columns.size(); ++i) {
      const CtlRect cell = CellRect(*b, rowRect, i, depth);
      if (cell.right <= area.left || cell.left >= area.right)
        continue;
      if (b->disclosure != 0 && b->columns[i].desc.propertyID == b->disclosure && b->expandable &&
          AskBool(*b, id, kDataBrowserItemIsContainerProperty, false)) {
        // This break leaves only the column loop; the test after that loop then leaves the row
        // loop as well.
        if ((b = Of(c)) == nullptr)
          break;
        const CtlRect t = TriangleRect(*b, rowRect, i, depth);
        DrawThemeDisclosureTriangle(port, t.left, t.top, t.right, t.bottom, (state & kDataBrowserContainerIsOpen) != 0,
                                    active);
      }
      if (b->columns[i].desc.propertyType == kDataBrowserCustomType && b->custom.drawItemCallback)
        b->custom.drawItemCallback(c, id, b->columns[i].desc.propertyID, state, cell, 32, true);
      // A routine may take the browser or its rows away.
      if ((b = Of(c)) == nullptr || !b->rowsValid)
        break;
    }
    if (b == nullptr || !b->rowsValid)
      break;
  }
  SetClip(port, &savedClip);
  if ((b = Of(c)) == nullptr)
    return;

  // The header row over the columns, and a blank button after them.
  if (b->headerHeight > 0) {
    const CtlRect inner = Inner(*b);
    ShapeRect(&clip, BoxRect(CtlRect{inner.top, inner.left, std::min(inner.bottom, inner.top + b->headerHeight),
                                    inner.right}));
    SectRgn(&clip, &savedClip, &clip);
    SetClip(port, &clip);
    ThemeControlLook look;
    look.active = active;
    look.size = 11;
    // The header starts at the horizontal offset too, which keeps each title above its column, but
    // it ignores the vertical one and so stays in place.
    int32_t x = inner.left - static_cast<int32_t>(b->left);
    for (const Column& column : b->columns) {
      DrawThemeListHeaderButton(port, x, inner.top, x + column.width, inner.top + b->headerHeight,
                                column.desc.headerBtnDesc.titleString, column.desc.headerBtnDesc.titleOffset, false,
                                look);
      x += column.width;
    }
    if (x < inner.right)
      DrawThemeListHeaderButton(port, x, inner.top, inner.right + 1, inner.top + b->headerHeight, std::string(), 0,
                                false, look);
    SetClip(port, &savedClip);
  }
  // If a routine made the rows stale and cut the loop short, BarsOf lays them out again, so the
  // bars show the new content.
  const Bars bars = BarsOf(*b);
  DrawBar(port, bars.vBounds, bars.vertical, true, active);
  DrawBar(port, bars.hBounds, bars.horizontal, false, active);
}

/// The selected items of the whole browser.
std::vector<DataBrowserItemID> SelectedItems(const Browser& b) {
  // The order is that of the hash map, not of the rows. That is enough for comparing the selection
  // before and after a change; callers that need display order use GetDataBrowserItems.
  std::vector<DataBrowserItemID> out;
  for (const auto& [id, item] : b.items)
    if (item.selected)
      out.push_back(id);
  return out;
}

void ClearSelection(Browser& b) {
  for (auto& [id, item] : b.items)
    item.selected = false;
}

/// A press in the rows (the selection) or on a triangle.
void ClickRows(ControlRef c, Point where, uint32_t modifiers, uint32_t clicks) {
  Browser* b = Of(c);
  Rows(*b);
  const CtlRect area = RowsArea(*b);
  const int64_t offset = int64_t(where.v) - area.top + b->top;
  // Undoes the sum in RowRect: a press at 60, with the area at 20 and an offset of 40, gives 80,
  // which is row 5. A zero row height counts as below the last row, and so as a press on empty
  // space.
  const size_t row = b->rowHeight > 0 && offset >= 0 ? static_cast<size_t>(offset / b->rowHeight) : b->rows.size();
  const std::vector<DataBrowserItemID> before = SelectedItems(*b);
  if (row >= b->rows.size()) {
    // A plain press on empty space drops the selection. With command or shift held it is kept, so
    // a near miss does not lose a selection being built up.
    if ((modifiers & (cmdKey | shiftKey)) == 0 && !before.empty()) {
      ClearSelection(*b);
      Invalidate(*b);
      Notify(*b, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
    }
    return;
  }
  const auto [id, depth] = b->rows[row];
  if (b->disclosure != 0 && b->expandable) {
    const int32_t column = ColumnIndex(*b, b->disclosure);
    // The triangle is tested before selection, and a press on it returns early, so opening or
    // closing a container leaves the clicked row's selection alone. The item is asked whether it
    // is a container only when the press is inside the box.
    if (column >= 0 && InBox(TriangleRect(*b, RowRect(*b, row), static_cast<size_t>(column), depth), where) &&
        AskBool(*b, id, kDataBrowserItemIsContainerProperty, false)) {
      if ((b = Of(c)) == nullptr)
        return;
      const auto it = b->items.find(id);
      if (it != b->items.end())
        it->second.open ? CloseDataBrowserContainer(c, id) : OpenDataBrowserContainer(c, id);
      return;
    }
  }
  if (!b->activeItems || !AskBool(*b, id, kDataBrowserItemIsSelectableProperty, true))
    return;
  if ((b = Of(c)) == nullptr)
    return;
  auto found = b->items.find(id);
  if (found == b->items.end())
    return;
  const bool onlyOne = (b->selectionFlags & kDataBrowserSelectOnlyOne) != 0;
  // Only a repeated click on the same, still selected item counts as a double click. It has to be
  // worked out before the selection and lastClicked change below.
  const bool again = clicks >= 2 && b->lastClicked == id && found->second.selected;
  if ((modifiers & cmdKey) && (b->selectionFlags & kDataBrowserCmdTogglesSelection)) {
    const bool on = !found->second.selected;
    if (on && onlyOne)
      ClearSelection(*b);
    found->second.selected = on;
    b->anchor = id;
  } else if (const size_t anchor = RowOf(*b, b->anchor);
             (modifiers & shiftKey) && !onlyOne && b->anchor != kDataBrowserNoItem && anchor != kNoRow) {
    // The range is added to the selection and the anchor stays. With the anchor at row 2, a
    // shift-click on row 5 selects rows 2 to 5, and another on row 4 measures from row 2 again
    // without deselecting row 5.
    const size_t from = std::min(row, anchor);
    const size_t to = std::max(row, anchor);
    for (size_t r = from; r <= to; ++r)
      if (auto it = b->items.find(b->rows[r].first); it != b->items.end())
        it->second.selected = true;
  } else if (!again) {
    ClearSelection(*b);
    found->second.selected = true;
    b->anchor = id;
  }
  b->lastClicked = id;
  Invalidate(*b);
  // The change is reported after all the marks are set, and only if the set really differs;
  // clicking the one selected item again sends nothing.
  if (SelectedItems(*b) != before)
    Notify(*b, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
  // The selection routine may have removed the browser or the item, so both are checked before the
  // double click is reported.
  if (again && (b = Of(c)) != nullptr && b->items.count(id))
    Notify(*b, id, kDataBrowserItemDoubleClicked);
}

/// A press in a scroll bar: the arrows step, the page areas page, the
/// track elsewhere moves the view there.
bool ClickBars(Browser& b, Point where) {
  const Bars bars = BarsOf(b);
  const CtlRect area = RowsArea(b);
  const CtlRect inner = Inner(b);
  auto step = [&](const ScrollBarGeometry& g, bool vertical, uint32_t& position, uint32_t line, uint32_t page,
                  uint32_t maximum) {
    if (InBox(g.up, where))
      position = position > line ? position - line : 0;
    else if (InBox(g.down, where))
      position = std::min(maximum, position + line);
    else if (InBox(g.track, where) && g.thumb.left < g.thumb.right) {
      // A press on the thumb itself is neither before nor after it and moves nothing.
      const bool before = vertical ? where.v < g.thumb.top : where.h < g.thumb.left;
      const bool after = vertical ? where.v >= g.thumb.bottom : where.h >= g.thumb.right;
      if (before)
        position = position > page ? position - page : 0;
      else if (after)
        position = std::min(maximum, position + page);
    }
  };
  if (InBox(bars.vBounds, where)) {
    // The lambda writes through to b.top, and the page is the height of the rows' area. True is
    // returned even if nothing moved, so a press on a bar never goes on to the rows.
    step(bars.vertical, true, b.top, b.rowHeight, static_cast<uint32_t>(std::max(1, area.bottom - area.top)), MaxTop(b));
    return true;
  }
  if (InBox(bars.hBounds, where)) {
    step(bars.horizontal, false, b.left, kColumnStep, static_cast<uint32_t>(std::max(1, inner.right - inner.left)),
         MaxLeft(b));
    return true;
  }
  return false;
}

/// The arrows move the selection to the row above or below (Home and End
/// to the first and last), alone, and bring it into view.
bool Key(ControlRef c, uint32_t code) {
  Browser* b = Of(c);
  Rows(*b);
  if (b->rows.empty())
    return false;
  size_t at = b->rows.size();
  for (size_t r = 0; r < b->rows.size(); ++r)
    if (auto it = b->items.find(b->rows[r].first); it != b->items.end() && it->second.selected) {
      // Up starts from the first selected row and down from the last, hence no break for 125. With
      // rows 2 to 5 selected, up goes to row 1 and down to row 6.
      at = r;
      if (code != 125)
        break;
    }
  size_t to = 0;
  switch (code) {
  // With nothing selected, at equals the row count, and up picks the last row while down picks the
  // first. At either end the position stays where it is.
  case 126: to = at == b->rows.size() ? b->rows.size() - 1 : at == 0 ? 0 : at - 1; break; // up
  case 125: to = at == b->rows.size() ? 0 : std::min(at + 1, b->rows.size() - 1); break; // down
  case 115: to = 0; break;                                                             // home
  case 119: to = b->rows.size() - 1; break;                                            // end
  default: return false;
  }
  const DataBrowserItemID id = b->rows[to].first;
  // True means the key was used, even though nothing moves: a row that may not be selected stops
  // the step and is not skipped.
  if (!b->activeItems || !AskBool(*b, id, kDataBrowserItemIsSelectableProperty, true))
    return true;
  if ((b = Of(c)) == nullptr || !b->items.count(id))
    return true;
  const std::vector<DataBrowserItemID> before = SelectedItems(*b);
  // This call also assigns the selection to the one item. It sends no notification itself, which
  // is why the sets are compared afterwards.
  RevealDataBrowserItem(c, id, 0, kDataBrowserRevealOnly);
  b->anchor = id;
  if (SelectedItems(*b) != before)
    Notify(*b, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
  return true;
}

OSStatus BrowserHandler(EventHandlerCallRef, EventRef event, void* data) {
  auto* c = static_cast<ControlRef>(data);
  // The handler is given the control, not the Browser, and looks the state up for each event, so a
  // control whose state is gone simply leaves the event unhandled.
  Browser* b = Of(c);
  if (b == nullptr)
    return eventNotHandledErr;
  if (event->Class() == kEventClassControl && event->Kind() == kEventControlDraw) {
    if (IsControlVisible(c))
      Draw(c);
    return noErr;
  }
  if (event->Class() == kEventClassControl && event->Kind() == kEventControlClick) {
    HIPoint at;
    if (!event->GetParameter(kEventParamMouseLocation, at))
      return eventNotHandledErr;
    uint32_t modifiers = 0;
    uint32_t clicks = 1;
    event->GetParameter(kEventParamKeyModifiers, modifiers);
    event->GetParameter(kEventParamClickCount, clicks);
    const Point where{static_cast<int16_t>(std::lround(at.y)), static_cast<int16_t>(std::lround(at.x))};
    // An inactive control swallows the click: no focus, no scrolling and no selection.
    if (!IsControlActive(c))
      return noErr;
    if (GetKeyboardFocus(GetControlOwner(c)) != c)
      SetKeyboardFocus(GetControlOwner(c), c, kControlListBoxPart);
    // Moving the focus can run other handlers, so the pointer from the top of the function is not
    // relied on after it.
    if ((b = Of(c)) == nullptr)
      return noErr;
    if (ClickBars(*b, where)) {
      Invalidate(*b);
      return noErr;
    }
    if (InBox(RowsArea(*b), where))
      ClickRows(c, where, modifiers, clicks);
    return noErr;
  }
  if (event->Class() == kEventClassKeyboard && event->Kind() == kEventRawKeyDown) {
    uint32_t code = 0;
    event->GetParameter(kEventParamKeyCode, code);
    // Unused keys, keys in an empty list and keys to an inactive control are reported as
    // unhandled, so other handlers can have them.
    return IsControlActive(c) && Key(c, code) ? noErr : eventNotHandledErr;
  }
  if (event->Class() == kEventClassMouse && event->Kind() == kEventMouseWheelMoved) {
    uint32_t raw = 0;
    uint32_t axis = 1;
    event->GetParameter(kEventParamMouseWheelDelta, raw);
    event->GetParameter(kEventParamMouseWheelAxis, axis);
    // The delta travels as an unsigned parameter but is signed: 0xFFFFFFFF becomes -1, and
    // subtracting -1 * 16 moves the view one 16-unit row down. Working in 64 bits lets the clamp
    // see values below zero.
    const int64_t delta = static_cast<int32_t>(raw);
    if (axis == 0) {
      b->left = static_cast<uint32_t>(std::clamp<int64_t>(int64_t(b->left) - delta * kColumnStep, 0, MaxLeft(*b)));
    } else {
      b->top = static_cast<uint32_t>(std::clamp<int64_t>(int64_t(b->top) - delta * b->rowHeight, 0, MaxTop(*b)));
    }
    Invalidate(*b);
    return noErr;
  }
  return eventNotHandledErr;
}

} // namespace

// Internal hooks of the control module -------------------------------------------------------

bool IsDataBrowser(ControlRef c) { return Of(c) != nullptr; }

void ForgetDataBrowser(ControlRef c) {
  auto it = Browsers().find(c);
  if (it == Browsers().end())
    return;
  // The routines hear that the root closes, while the browser is whole.
  Notify(*it->second, kDataBrowserNoItem, kDataBrowserContainerClosing);
  // Erased by key, not through it, because the routine has just run and may have changed the map;
  // a key that is already gone does no harm.
  Browsers().erase(c);
}

// Item data --------------------------------------------------------------------------------

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef data, bool value) {
  // This and the setters after it are how an item data routine answers: they fill in the record
  // passed to it, which AskBool reads once the routine returns.
  if (data == nullptr)
    return paramErr;
  data->boolean = value;
  return noErr;
}
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef data, const std::string& utf8) {
  if (data == nullptr)
    return paramErr;
  data->text = utf8;
  return noErr;
}
OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef data, const void* icon) {
  if (data == nullptr)
    return paramErr;
  data->icon = icon;
  return noErr;
}
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef data, DataBrowserPropertyID* property) {
  if (data == nullptr || property == nullptr)
    return paramErr;
  *property = data->property;
  return noErr;
}

// The browser ------------------------------------------------------------------------------

OSStatus CreateDataBrowserControl(WindowRef window, const CtlRect& bounds, uint32_t style, ControlRef* out) {
  // Only the list view style is accepted. The control is created hidden, so the caller has to show
  // it, and until then Invalidate does nothing.
  if (out == nullptr || style != kDataBrowserListView)
    return paramErr;
  *out = NewControl(window, bounds, std::string(), false, 0, 0, 0, kControlDataBrowserProc, 0);
  if (*out == nullptr)
    return -108; // out of memory
  auto browser = std::make_unique<Browser>();
  browser->control = *out;
  Browsers()[*out] = std::move(browser);
  static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDraw},
                                         {kEventClassControl, kEventControlClick},
                                         {kEventClassMouse, kEventMouseWheelMoved},
                                         {kEventClassKeyboard, kEventRawKeyDown}};
  // The count 4 has to match kTypes. The state is in the map before the handler goes in, because
  // the handler ignores events for controls without it.
  InstallEventHandler(GetControlEventTarget(*out), BrowserHandler, 4, kTypes, *out, nullptr);
  return noErr;
}

// Declares b in the calling function and returns errUnknownControl when there is no browser. It
// expands to more than one statement, so it must stand on its own, not as the body of an unbraced
// if, and only in functions that return OSStatus.
#define BROWSER_OR_FAIL(c)                                                                                             \
  Browser* b = Of(c);                                                                                                  \
  if (b == nullptr)                                                                                                    \
  return errUnknownControl

OSStatus SetDataBrowserSelectionFlags(ControlRef c, uint32_t flags) {
  BROWSER_OR_FAIL(c);
  b->selectionFlags = flags;
  return noErr;
}
OSStatus GetDataBrowserSelectionFlags(ControlRef c, uint32_t* flags) {
  BROWSER_OR_FAIL(c);
  if (flags == nullptr)
    return paramErr;
  *flags = b->selectionFlags;
  return noErr;
}
OSStatus SetDataBrowserActiveItems(ControlRef c, bool active) {
  BROWSER_OR_FAIL(c);
  b->activeItems = active;
  Invalidate(*b);
  return noErr;
}
OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef c, uint32_t style) {
  BROWSER_OR_FAIL(c);
  b->hiliteStyle = style;
  return noErr;
}
OSStatus SetDataBrowserTableViewGeometry(ControlRef c, bool, bool) {
  BROWSER_OR_FAIL(c);
  return noErr;
}
OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef c, uint16_t height) {
  BROWSER_OR_FAIL(c);
  b->headerHeight = height;
  Invalidate(*b);
  return noErr;
}
OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef c, uint16_t* height) {
  BROWSER_OR_FAIL(c);
  if (height == nullptr)
    return paramErr;
  *height = b->headerHeight;
  return noErr;
}
OSStatus DataBrowserSetMetric(ControlRef c, uint32_t metric, bool useDefault, float value) {
  BROWSER_OR_FAIL(c);
  // The metric is used as an index into three-element arrays, so the range test has to come first.
  // Going back to the default also resets the stored value to 0, which the getter then returns.
  if (metric < 1 || metric > 2)
    return paramErr;
  b->metricSet[metric] = !useDefault;
  b->metrics[metric] = useDefault ? 0.0f : value;
  return noErr;
}
OSStatus DataBrowserGetMetric(ControlRef c, uint32_t metric, bool* usingDefault, float* value) {
  BROWSER_OR_FAIL(c);
  if (metric < 1 || metric > 2 || usingDefault == nullptr || value == nullptr)
    return paramErr;
  *usingDefault = !b->metricSet[metric];
  *value = b->metrics[metric];
  return noErr;
}
OSStatus GetDataBrowserCallbacks(ControlRef c, DataBrowserCallbacks* callbacks) {
  BROWSER_OR_FAIL(c);
  if (callbacks == nullptr)
    return paramErr;
  *callbacks = b->callbacks;
  return noErr;
}
OSStatus SetDataBrowserCallbacks(ControlRef c, const DataBrowserCallbacks& callbacks) {
  BROWSER_OR_FAIL(c);
  b->callbacks = callbacks;
  // The compare routine may be a new one, so every container is marked for sorting, closed ones
  // included. The sorting itself waits until the rows or the children are next read.
  b->root.sorted = false;
  for (auto& [id, item] : b->items)
    item.sorted = false;
  b->rowsValid = false;
  return noErr;
}
OSStatus GetDataBrowserCustomCallbacks(ControlRef c, DataBrowserCustomCallbacks* callbacks) {
  BROWSER_OR_FAIL(c);
  if (callbacks == nullptr)
    return paramErr;
  *callbacks = b->custom;
  return noErr;
}
OSStatus SetDataBrowserCustomCallbacks(ControlRef c, const DataBrowserCustomCallbacks& callbacks) {
  BROWSER_OR_FAIL(c);
  b->custom = callbacks;
  return noErr;
}

// Columns ------------------------------------------------------------------------------------

OSStatus AddDataBrowserListViewColumn(ControlRef c, const DataBrowserListViewColumnDesc& desc, uint32_t position) {
  BROWSER_OR_FAIL(c);
  // Zero is refused because it stands for "no column" elsewhere, and a repeated property because
  // columns are looked up by it.
  if (desc.propertyID == 0 || ColumnIndex(*b, desc.propertyID) >= 0)
    return paramErr;
  Column column;
  column.desc = desc;
  // A position past the end appends: with two columns, position 5 gives the third place. The
  // column that ends up first also decides the sort property.
  if (position >= b->columns.size())
    b->columns.push_back(column);
  else
    b->columns.insert(b->columns.begin() + position, column);
  Invalidate(*b);
  return noErr;
}
OSStatus GetDataBrowserTableViewColumnCount(ControlRef c, uint32_t* count) {
  BROWSER_OR_FAIL(c);
  if (count == nullptr)
    return paramErr;
  *count = static_cast<uint32_t>(b->columns.size());
  return noErr;
}
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef c, DataBrowserPropertyID property, uint16_t width) {
  BROWSER_OR_FAIL(c);
  const int32_t i = ColumnIndex(*b, property);
  if (i < 0)
    return errDataBrowserPropertyNotFound;
  Column& column = b->columns[static_cast<size_t>(i)];
  // A width outside the header's limits is adjusted, not refused: 500 with limits of 40 and 300 is
  // stored as 300, and the caller gets noErr.
  column.width = std::clamp(width, column.desc.headerBtnDesc.minimumWidth, column.desc.headerBtnDesc.maximumWidth);
  Invalidate(*b);
  return noErr;
}
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef c, DataBrowserPropertyID property, uint16_t* width) {
  BROWSER_OR_FAIL(c);
  const int32_t i = ColumnIndex(*b, property);
  if (i < 0)
    return errDataBrowserPropertyNotFound;
  if (width == nullptr)
    return paramErr;
  *width = b->columns[static_cast<size_t>(i)].width;
  return noErr;
}
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef c, DataBrowserPropertyID property,
                                          DataBrowserListViewHeaderDesc* desc) {
  BROWSER_OR_FAIL(c);
  const int32_t i = ColumnIndex(*b, property);
  if (i < 0)
    return errDataBrowserPropertyNotFound;
  if (desc == nullptr)
    return paramErr;
  *desc = b->columns[static_cast<size_t>(i)].desc.headerBtnDesc;
  return noErr;
}
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef c, DataBrowserPropertyID property,
                                          const DataBrowserListViewHeaderDesc& desc) {
  BROWSER_OR_FAIL(c);
  const int32_t i = ColumnIndex(*b, property);
  if (i < 0)
    return errDataBrowserPropertyNotFound;
  Column& column = b->columns[static_cast<size_t>(i)];
  column.desc.headerBtnDesc = desc;
  // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
  // does not allow. A minimum of 100 with a maximum of 50 yields a width of 100.
  column.width = std::clamp(column.width, desc.minimumWidth, std::max(desc.minimumWidth, desc.maximumWidth));
  Invalidate(*b);
  return noErr;
}
OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef c, DataBrowserPropertyID property, bool expandableRows) {
  BROWSER_OR_FAIL(c);
  // The column must be added before it can be the disclosure column. Triangles appear only if
  // expandableRows is true and the data routine calls the item a container.
  if (ColumnIndex(*b, property) < 0)
    return errDataBrowserPropertyNotFound;
  b->disclosure = property;
  b->expandable = expandableRows;
  Invalidate(*b);
  return noErr;
}
OSStatus GetDataBrowserHeaderButtonBounds(ControlRef c, DataBrowserPropertyID property, CtlRect* bounds) {
  BROWSER_OR_FAIL(c);
  const int32_t i = ColumnIndex(*b, property);
  if (i < 0)
    return errDataBrowserPropertyNotFound;
  if (bounds == nullptr)
    return paramErr;
  *bounds = CtlRect{};
  // Without a header the call still succeeds and returns the empty rectangle.
  if (b->headerHeight == 0)
    return noErr;
  const CtlRect inner = Inner(*b);
  // The bounds follow the horizontal scrolling and are not clipped to the frame. With an 80-unit
  // first column, the frame at 3 and an offset of 50, the second button starts at 3 - 50 + 80 =
  // 33.
  int32_t x = inner.left - static_cast<int32_t>(b->left);
  for (int32_t k = 0; k < i; ++k)
    x += b->columns[static_cast<size_t>(k)].width;
  *bounds = CtlRect{inner.top, x, inner.top + b->headerHeight, x + b->columns[static_cast<size_t>(i)].width};
  return noErr;
}

// Rows ---------------------------------------------------------------------------------------

OSStatus SetDataBrowserTableViewRowHeight(ControlRef c, uint16_t height) {
  BROWSER_OR_FAIL(c);
  b->rowHeight = height;
  Invalidate(*b);
  return noErr;
}
OSStatus GetDataBrowserTableViewRowHeight(ControlRef c, uint16_t* height) {
  BROWSER_OR_FAIL(c);
  if (height == nullptr)
    return paramErr;
  *height = b->rowHeight;
  return noErr;
}

OSStatus AddDataBrowserItems(ControlRef c, DataBrowserItemID container, uint32_t count, const DataBrowserItemID* items,
                             DataBrowserPropertyID) {
  BROWSER_OR_FAIL(c);
  Item* holder = Find(*b, container);
  if (holder == nullptr)
    return errDataBrowserItemNotFound;
  if (count > 0 && items == nullptr)
    return paramErr;
  for (uint32_t i = 0; i < count; ++i) {
    const DataBrowserItemID id = items[i];
    if (id == kDataBrowserNoItem)
      continue;
    // One look-up for the item: taken back out when its container went.
    const auto [slot, added] = b->items.try_emplace(id);
    // An id already in the browser, under this or any other container, is skipped silently and
    // stays where it is; so is a repeat within the given list.
    if (!added)
      continue;
    // Looked up anew for each item, since the compare routine run for the previous one may have
    // removed the container.
    if ((holder = Find(*b, container)) == nullptr) {
      b->items.erase(slot);
      return errDataBrowserItemNotFound;
    }
    slot->second.container = container;
    // Rows appended at the root's end in order keep the shown rows as they
    // are; anything else sorts and lays them out again when next read.
    DataBrowserItemCompareProcPtr less = b->callbacks.itemCompareCallback;
    bool inOrder = holder->sorted;
    if (inOrder && less != nullptr && !holder->children.empty()) {
      // Comparing with the last child is enough when the list is already sorted. After 10 and 20,
      // adding 30 keeps it sorted, while 15 marks it for sorting. An equal item marks it too, and
      // the stable sort then leaves it at the end.
      inOrder = less(c, holder->children.back(), id, SortProperty(*b));
      // The routine may have taken the browser away.
      if ((b = Of(c)) == nullptr)
        return errUnknownControl;
    }
    holder->children.push_back(id);
    if (!inOrder)
      holder->sorted = false;
    // Only a new last child of the root is sure to be the last row. A child of another container
    // may belong in the middle or not show at all, so the rows are laid out again instead.
    if (container == kDataBrowserNoItem && inOrder && b->rowsValid) {
      slot->second.row = b->rows.size();
      b->rows.emplace_back(id, 0);
    } else {
      b->rowsValid = false;
    }
  }
  Invalidate(*b);
  return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef c, DataBrowserItemID container, uint32_t count,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
  BROWSER_OR_FAIL(c);
  Item* holder = Find(*b, container);
  if (holder == nullptr)
    return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> gone;
  // A count of 0 means all children. The ids are copied because the loop below removes them from
  // that same list.
  if (count == 0)
    gone = holder->children;
  else if (items == nullptr)
    return paramErr;
  else
    gone.assign(items, items + count);
  OSStatus status = noErr;
  for (DataBrowserItemID id : gone) {
    auto it = b->items.find(id);
    auto at = std::find(holder->children.rbegin(), holder->children.rend(), id);
    // The item must exist and belong directly to this container. One that does not sets the error
    // status but does not stop the loop, so the valid ones are still removed; an id given twice
    // fails the second time.
    if (it == b->items.end() || it->second.container != container || at == holder->children.rend()) {
      status = -30599; // not in the container
      continue;
    }
    // A shown row with nothing shown below it leaves the rows in place.
    const bool alone = !it->second.open || it->second.children.empty();
    // Taking row 1 out of four moves the later two to places 1 and 2, and only those need
    // renumbering. Once one removal has made the rows stale, the rest skip this work.
    if (const size_t row = it->second.row; b->rowsValid && alone && row != kNoRow) {
      b->rows.erase(b->rows.begin() + static_cast<std::ptrdiff_t>(row));
      it->second.row = kNoRow;
      for (size_t r = row; r < b->rows.size(); ++r)
        if (auto below = b->items.find(b->rows[r].first); below != b->items.end())
          below->second.row = r;
    } else {
      b->rowsValid = false;
    }
    // A reverse iterator's base is the element after it, so one step further gives the element
    // itself: with 7, 8, 9 and at on 8, at.base() is 9 and std::next(at).base() is 8.
    holder->children.erase(std::next(at).base());
    // Comes last because it destroys the entry that it refers to, along with everything below the
    // item.
    Forget(*b, id);
  }
  Clamp(*b);
  Invalidate(*b);
  return status;
}

OSStatus UpdateDataBrowserItems(ControlRef c, DataBrowserItemID, uint32_t, const DataBrowserItemID*,
                                DataBrowserPropertyID, DataBrowserPropertyID) {
  BROWSER_OR_FAIL(c);
  // The ids are not looked at: the whole control is redrawn, and drawing asks the routines afresh.
  Invalidate(*b);
  return noErr;
}

namespace {
// Gathers matching items in display order, each before its children. An item must have all the
// bits of state, so asking for selected and open together needs both. With recurse it enters open
// containers only, whether or not they match themselves.
void Collect(Browser& b, Item& holder, bool recurse, DataBrowserItemState state, std::vector<DataBrowserItemID>& out) {
  Sort(b, holder);
  for (DataBrowserItemID id : holder.children) {
    Item& item = b.items[id];
    const DataBrowserItemState has =
        (item.selected ? kDataBrowserItemIsSelected : 0u) | (item.open ? kDataBrowserContainerIsOpen : 0u);
    if (state == kDataBrowserItemAnyState || state == kDataBrowserItemNoState || (has & state) == state)
      out.push_back(id);
    if (recurse && item.open)
      Collect(b, item, recurse, state, out);
  }
}
} // namespace

OSStatus GetDataBrowserItems(ControlRef c, DataBrowserItemID container, bool recurse, DataBrowserItemState state,
                             std::vector<DataBrowserItemID>* items) {
  BROWSER_OR_FAIL(c);
  Item* holder = Find(*b, container);
  if (holder == nullptr)
    return errDataBrowserItemNotFound;
  if (items == nullptr)
    return paramErr;
  items->clear();
  if (state == kDataBrowserItemIsSelected && !recurse && container == kDataBrowserNoItem) {
    // The common question, without sorting every row: the selected ones.
    std::vector<DataBrowserItemID> chosen;
    // Goes over the items once without calling the compare routine. Root items always have a row
    // once the rows are laid out, so ordering by row gives display order, and a single item needs
    // no ordering at all.
    for (const auto& [id, item] : b->items)
      if (item.selected && item.container == kDataBrowserNoItem)
        chosen.push_back(id);
    if (chosen.size() > 1) {
      Rows(*b);
      std::sort(chosen.begin(), chosen.end(),
                [b](DataBrowserItemID x, DataBrowserItemID y) { return RowOf(*b, x) < RowOf(*b, y); });
    }
    *items = std::move(chosen);
    return noErr;
  }
  Collect(*b, *holder, recurse, state, *items);
  return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef c, DataBrowserItemID container, bool recurse, DataBrowserItemState state,
                                 uint32_t* count) {
  std::vector<DataBrowserItemID> items;
  // Builds the whole list just to count it, so it costs as much as GetDataBrowserItems and may
  // sort as well.
  const OSStatus status = GetDataBrowserItems(c, container, recurse, state, &items);
  if (status == noErr && count != nullptr)
    *count = static_cast<uint32_t>(items.size());
  return status;
}

OSStatus GetDataBrowserItemState(ControlRef c, DataBrowserItemID id, DataBrowserItemState* state) {
  BROWSER_OR_FAIL(c);
  // The root is not in the map, so asking for the state of kDataBrowserNoItem gives
  // errDataBrowserItemNotFound.
  auto it = b->items.find(id);
  if (it == b->items.end())
    return errDataBrowserItemNotFound;
  if (state != nullptr)
    *state = (it->second.selected ? kDataBrowserItemIsSelected : 0u) |
             (it->second.open ? kDataBrowserContainerIsOpen : 0u);
  return noErr;
}

bool IsDataBrowserItemSelected(ControlRef c, DataBrowserItemID id) {
  DataBrowserItemState state = 0;
  return GetDataBrowserItemState(c, id, &state) == noErr && (state & kDataBrowserItemIsSelected) != 0;
}

OSStatus SetDataBrowserSelectedItems(ControlRef c, uint32_t count, const DataBrowserItemID* items, uint32_t operation) {
  BROWSER_OR_FAIL(c);
  if (count > 0 && items == nullptr)
    return paramErr;
  // Cleared before the loop, so assigning zero items empties the selection. No notification is
  // sent from here; ClickRows and Key send their own when the set has changed.
  if (operation == kDataBrowserItemsAssign)
    ClearSelection(*b);
  for (uint32_t i = 0; i < count; ++i) {
    auto it = b->items.find(items[i]);
    if (it == b->items.end())
      continue;
    switch (operation) {
    case kDataBrowserItemsAdd:
    case kDataBrowserItemsAssign: it->second.selected = true; break;
    case kDataBrowserItemsToggle: it->second.selected = !it->second.selected; break;
    case kDataBrowserItemsRemove: it->second.selected = false; break;
    default: return paramErr;
    }
    // The last item left selected becomes the anchor, so a later shift-click extends from it.
    if (it->second.selected)
      b->anchor = items[i];
  }
  Invalidate(*b);
  return noErr;
}

OSStatus OpenDataBrowserContainer(ControlRef c, DataBrowserItemID id) {
  BROWSER_OR_FAIL(c);
  auto it = b->items.find(id);
  if (it == b->items.end())
    return errDataBrowserItemNotFound;
  if (it->second.open)
    return noErr;
  // The defaults matter without a data routine: nothing is then a container, so nothing opens. An
  // item that is a container counts as openable unless the routine says no.
  if (!AskBool(*b, id, kDataBrowserItemIsContainerProperty, false) ||
      !AskBool(*b, id, kDataBrowserContainerIsOpenableProperty, true))
    return Of(c) ? errDataBrowserItemNotFound : errUnknownControl;
  if ((b = Of(c)) == nullptr || (it = b->items.find(id)) == b->items.end())
    return errUnknownControl;
  // Marked open before the notification, so the routine sees the new state and can add the
  // children from there; the rows are laid out only when next read.
  it->second.open = true;
  b->rowsValid = false;
  Notify(*b, id, kDataBrowserContainerOpened);
  if ((b = Of(c)) != nullptr)
    Invalidate(*b);
  return noErr;
}

OSStatus CloseDataBrowserContainer(ControlRef c, DataBrowserItemID id) {
  BROWSER_OR_FAIL(c);
  auto it = b->items.find(id);
  if (it == b->items.end())
    return errDataBrowserItemNotFound;
  if (!it->second.open)
    return noErr;
  // Sent while the children are still in place, so the routine can look at them one last time. It
  // may also remove the item, hence the new look-up.
  Notify(*b, id, kDataBrowserContainerClosing);
  if ((b = Of(c)) == nullptr || (it = b->items.find(id)) == b->items.end())
    return noErr;
  // Closing discards the children and everything below them, their selection included. Opening the
  // container again shows only what is added anew, usually by the routine that hears
  // kDataBrowserContainerOpened.
  const std::vector<DataBrowserItemID> children = std::move(it->second.children);
  // A moved-from vector is only promised to be in some valid state, so it is emptied outright.
  it->second.children.clear();
  it->second.open = false;
  it->second.sorted = true;
  for (DataBrowserItemID child : children)
    Forget(*b, child);
  b->rowsValid = false;
  Clamp(*b);
  Notify(*b, id, kDataBrowserContainerClosed);
  if ((b = Of(c)) != nullptr)
    Invalidate(*b);
  return noErr;
}

OSStatus RevealDataBrowserItem(ControlRef c, DataBrowserItemID id, DataBrowserPropertyID, uint8_t options) {
  BROWSER_OR_FAIL(c);
  Rows(*b);
  const size_t row = RowOf(*b, id);
  // An item inside a closed container has no row and counts as not found; its container is not
  // opened for it.
  if (row == kNoRow)
    return errDataBrowserItemNotFound;
  const CtlRect area = RowsArea(*b);
  const int64_t top = int64_t(row) * b->rowHeight;
  const int64_t height = area.bottom - area.top;
  // Scrolls as little as possible. In a 162-unit view at offset 0, row 15 of 16 units ends at 256,
  // so the offset becomes 256 - 162 = 94 and the row sits at the bottom. A row already in full
  // view moves nothing.
  if (top < b->top)
    b->top = static_cast<uint32_t>(top);
  else if (top + b->rowHeight > int64_t(b->top) + height)
    b->top = static_cast<uint32_t>(std::max<int64_t>(0, top + b->rowHeight - height));
  Clamp(*b);
  if ((options & kDataBrowserRevealWithoutSelecting) == 0)
    SetDataBrowserSelectedItems(c, 1, &id, kDataBrowserItemsAssign);
  Invalidate(*b);
  return noErr;
}

OSStatus GetDataBrowserItemPartBounds(ControlRef c, DataBrowserItemID id, DataBrowserPropertyID property, uint32_t,
                                      CtlRect* bounds) {
  BROWSER_OR_FAIL(c);
  Rows(*b);
  const size_t row = RowOf(*b, id);
  if (row == kNoRow)
    return errDataBrowserItemNotFound;
  const CtlRect rowRect = RowRect(*b, row);
  CtlRect out = rowRect;
  // Without a property the answer is the whole row; with one it is the cell, less the triangle and
  // indentation in the disclosure column. Neither is clipped, so a row scrolled out of view gives
  // bounds outside the control.
  if (property != kDataBrowserItemNoProperty) {
    const int32_t i = ColumnIndex(*b, property);
    if (i < 0)
      return errDataBrowserPropertyNotFound;
    out = CellRect(*b, rowRect, static_cast<size_t>(i), b->rows[row].second);
  }
  if (bounds != nullptr)
    *bounds = out;
  return noErr;
}

OSStatus GetDataBrowserScrollPosition(ControlRef c, uint32_t* top, uint32_t* left) {
  BROWSER_OR_FAIL(c);
  if (top != nullptr)
    *top = b->top;
  if (left != nullptr)
    *left = b->left;
  return noErr;
}

OSStatus SetDataBrowserScrollPosition(ControlRef c, uint32_t top, uint32_t left) {
  BROWSER_OR_FAIL(c);
  b->top = top;
  b->left = left;
  // Offsets past the end are cut back, not refused: where the furthest top is 158, asking for 1000
  // gives 158.
  Clamp(*b);
  Invalidate(*b);
  return noErr;
}

bool GetDataBrowserItemAtPoint(ControlRef c, Point where, DataBrowserItemID* item, DataBrowserPropertyID* property) {
  Browser* b = Of(c);
  if (b == nullptr)
    return false;
  Rows(*b);
  const CtlRect area = RowsArea(*b);
  if (!InBox(area, where))
    return false;
  // The same sum as in ClickRows, so a point gives the same row that a press there would hit.
  const int64_t offset = int64_t(where.v) - area.top + b->top;
  if (b->rowHeight == 0 || offset < 0 || static_cast<size_t>(offset / b->rowHeight) >= b->rows.size())
    return false;
  const size_t row = static_cast<size_t>(offset / b->rowHeight);
  if (item != nullptr)
    *item = b->rows[row].first;
  if (property != nullptr) {
    *property = 0;
    const CtlRect rowRect = RowRect(*b, row);
    int32_t x = rowRect.left;
    for (const Column& column : b->columns) {
      // Uses the full column width, so a point on a triangle or in the indentation still gives
      // that column. Right of the last column the property stays 0, yet the item is returned with
      // true.
      if (where.h >= x && where.h < x + column.width)
        *property = column.desc.propertyID;
      x += column.width;
    }
  }
  return true;
}

} // namespace plat
