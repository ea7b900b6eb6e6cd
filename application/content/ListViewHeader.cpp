//===- application/content/ListViewHeader.cpp - The list view's column strip ===//
#include "application/content/ListViewHeader.h"

#include <algorithm>
#include <climits>
#include <string>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/content/PaneSorting.h"
#include "application/content/RendererList.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CRegion.h"
#include "framework/menus/CMenuItem.h"
#include "framework/support/CException.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"
#include "framework/views/CCursor.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Turns sort criteria and saved preferences into a strip of column cells above the list view, and
// lets the pointer and the menus resize, move, insert, close and sort them. A cell takes the click
// and runs a tracker; the tracker changes the header, which holds the cells and has the pane laid
// out again. A column is known by its place in the cell list, so the cells' numbers and the sorted
// index must follow an insertion, removal or move. With a process running, a drop is finished by a
// posted command; closing waits for the next draw.
constexpr const char* kHeaderFieldsPref = "ListViewHeaderFields";
constexpr const char* kHeaderWidthsPref = "ListViewFieldWidths";
constexpr const char* kHeaderNameTitle = "$$$/Kelvra/ListViewHeader/HeaderCellText/Name=Name";
constexpr uint32_t kHeaderModControl = 4;
// The pane's vertical scroll bar, which the dragged column may cover.
constexpr int32_t kHeaderScrollBarWidth = 15;

bool HeaderSameKey(const CString& a, const char* b) { return a.UTF8String() == b; }
// Three exact spellings count as the Name column. GetColumnTitle tests them before it looks at the
// criteria, so Name has a title even where no criterion carries that key.
bool HeaderIsNameKey(const CString& key) {
  return HeaderSameKey(key, "name") || HeaderSameKey(key, "Filename") || HeaderSameKey(key, "filename");
}

CString HeaderLocalized(const char* text) {
  CString s(text);
  s.ConvertZString();
  return s;
}

// Moves the column at index from to index to, keeping the others' order.
void MoveHeaderCell(Tarvo::CCellList& cells, long from, long to) {
  // The item is taken out first, so the target index counts the list without it. In A B C D,
  // moving 1 to 2 leaves A C D and puts B back at 2, giving A C B D.
  Tarvo::CCellSheetItem* item = cells.Extract(static_cast<unsigned long>(from));
  cells.Insert(static_cast<unsigned long>(to), item);
}

// Resizes a column or moves it, from the movement of the pointer.
class HeaderCellTracker : public Tarvo::CTracker {
public:
  HeaderCellTracker(ListViewHeader& header, HeaderCell& cell, bool resize)
      : CTracker(&header, 0), fHeader(header), fCell(cell), fResize(resize) {}
  bool TrackChange(bool moved, bool) override {
    if (!moved)
      return true;
    // The step since the previous state, not since the press. ResizeColumnBy and DragColumnBy both
    // add it to what the column already has, so passing the whole distance would count earlier
    // movement again.
    const int32_t dx = CurrentState().Where().x - PreviousState().Where().x;
    if (dx == 0)
      return true;
    if (fResize) {
      // The left zone of a cell is the border it shares with the column before it, and that column
      // is the one to resize: pulling the left edge of column 3 changes column 2. Column 0 gets no
      // left zone from SetZonesAt, so the index does not fall below 0.
      const int32_t column = fCell.InLeftZone() ? fCell.GetColumn() - 1 : fCell.GetColumn();
      fHeader.ResizeColumnBy(column, dx);
      // Set even when the step was refused at a limit, so that MouseUp takes the release as the
      // end of a resize and does not sort.
      fHeader.SetResized(true);
    } else {
      fHeader.DragColumnBy(fCell.GetColumn(), dx);
    }
    return true;
  }
  // A click that never moved the column is a click, and sorts.
  void TrackEnd(bool) override {
    // DragColumnBy marks the cell as dragged at the first sideways movement, so the mark separates
    // a drop from a plain click. The just-dropped flag then keeps MouseUp from sorting by the
    // column that was moved.
    if (!fResize && fCell.IsDragged()) {
      fHeader.SetJustDropped(true);
      fHeader.PostColumnDropped();
    }
  }

private:
  ListViewHeader& fHeader;
  HeaderCell& fCell;
  bool fResize;
};

} // namespace

// The order matters to BuildCells: the first key always becomes column 0, and the others set the
// order of the columns that the preferences do not name. A key without a matching criterion yields
// no column.
const std::vector<CString>& GetDefaultColumnKeys() {
  static const std::vector<CString> keys = {
      CString("name"),          CString("display-path"), CString("date-created"),
      CString("file-size"),     CString("document-kind"), CString("rating"),
      CString("label"),         CString("keywords")};
  return keys;
}

// Accepts decimal digits and nothing else, so a sign, a space or an empty text fails, and width is
// written only on success. Ten characters are enough for the largest int32_t; the sum is kept in
// 64 bits and tested after each digit, so "2147483648" passes the length test and fails at its
// last digit.
bool ParseColumnWidth(const CString& text, int32_t& width) {
  const std::string s = text.UTF8String();
  if (s.empty() || s.size() > 10)
    return false;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX)
      return false;
  }
  width = static_cast<int32_t>(value);
  return true;
}

const Tarvo::CObjID& ListViewHeader::ColumnDroppedCommand() {
  static const Tarvo::CObjID id("Kelvra/ListViewHeader/HeaderCellDropped");
  return id;
}

// HeaderCell ---------------------------------------------------------------------------

HeaderCell::HeaderCell(ListViewHeader& header, int32_t column, const CString& key, int32_t width,
                       bool defaultWidth)
    : CCellSheetItem(header), fHeader(header), fColumn(column), fWidth(width),
      fDefaultWidth(defaultWidth) {
  // Must come after fHeader is set, because the title and the criterion are both looked up through
  // the header.
  SetKey(key);
}

HeaderCell::~HeaderCell() = default;

// The width is the cell's own and the height the sheet's, so columns differ in width within a row
// of one height.
CPointL HeaderCell::GetSize() { return CPointL(fWidth, fHeader.CellSize().y); }

void HeaderCell::SetKey(const CString& key) {
  fKey = key;
  fTitle = fHeader.GetColumnTitle(key);
  // Without the reset, a key that has no criterion would keep the one of the key before it, and a
  // click would sort by a field the column no longer shows.
  if (!fHeader.FindCriterion(key, fCriterion))
    fCriterion = SortCriterion();
}

// Takes x relative to the cell's left edge. If the zone were 4 and the width 100, the left zone
// would cover 0 to 3 and the right one 97 to 100. Column 0 has no left zone, since no column lies
// before it to resize.
void HeaderCell::SetZonesAt(long x) {
  fResizeLeft = fColumn != 0 && x >= 0 && x < ListViewHeader::kResizeZone;
  fResizeRight = x >= fWidth - (ListViewHeader::kResizeZone - 1) && x <= fWidth;
}

void HeaderCell::ClickCell(const Tarvo::CMouseClick& click, long index, long x, long) {
  // Noted before any early return, because MouseUp finds the column to sort by through this index.
  fHeader.SetLastClicked(index);
  SetZonesAt(x);
  if (fHidden)
    return;
  if (fResizeLeft || fResizeRight) {
    HeaderCellTracker tracker(fHeader, *this, true);
    tracker.Track(click);
    return;
  }
  const bool context = click.Button() == Tarvo::kID_ContextButton ||
                       (click.Modifiers().Flags() & kHeaderModControl) != 0;
  if (context)
    return; // the column menu opens from ClickCellContext
  // The Name column cannot be picked up. For the others the index is set before tracking starts,
  // and DragColumnBy sets the cell's dragged mark once the pointer moves.
  if (fColumn != 0) {
    fHeader.SetDraggedColumn(fColumn);
    HeaderCellTracker tracker(fHeader, *this, false);
    tracker.Track(click);
    // After a real drag the index has to outlive the tracker, because HandleColumnDropped reads it
    // later. A press that did not move the column gives it up here.
    if (!fDragged && fHeader.GetDraggedColumn() == fColumn)
      fHeader.SetDraggedColumn(-1);
  }
}

void HeaderCell::ClickCellContext(const Tarvo::CMouseClick&, long index, long, long) {
  fHeader.SetLastClicked(index);
}

// A double click on a border fits the column to the left of that border: the left zone of column 3
// fits column 2, the right zone fits column 3 itself. The resized flag stops the release from
// sorting, and false leaves a click elsewhere unhandled.
bool HeaderCell::MultiClickCell(const Tarvo::CMouseClick&, unsigned long, long, long x, long) {
  SetZonesAt(x);
  if (fResizeLeft && fColumn > 0) {
    fHeader.SizeColumnToFit(fColumn - 1);
    fHeader.SetResized(true);
    return true;
  }
  if (fResizeRight) {
    fHeader.SizeColumnToFit(fColumn);
    fHeader.SetResized(true);
    return true;
  }
  return false;
}

void HeaderCell::CloseColumn() {
  if (fColumn == 0)
    return;
  // Only a mark is set, since this runs inside the cell's own command handling and RemoveColumn
  // would delete the cell. The redraw asked for below brings on Draw, where ApplyPendingClose does
  // the removal.
  fCloseRequested = true;
  fHeader.NoteClosePending();
  fHeader.RedrawWithPane();
}

// ListViewHeader ----------------------------------------------------------------------

ListViewHeader::ListViewHeader(Tarvo::CView& parent, const CRectL& frame)
    : CCellSheet(parent, frame, Tarvo::kView_NoOptions, 0, Tarvo::CObjID(), 0,
                 CRectL(0, 0, 0, 0), CPointL(kDefaultWidth, 17), CPointL(0, 0), 0) {
  Setup();
}

ListViewHeader::ListViewHeader(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : CCellSheet(parent, layout) {
  Setup();
}

void ListViewHeader::Setup() {
  fDefaultKeys = GetDefaultColumnKeys();
  // A one-pixel bitmap is enough here, as the context serves to measure text and nothing is drawn
  // into it.
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  TextStyle style = GetContentTextStyle(false);
  style.font.SetStyle(0);
  fHeaderHeight = measure.GetTextHeight(style.font) + 3;
  SetCells(new Tarvo::CCellList(0, kMostColumns));
  // The timer hands this header back to OnAutoScroll as its data pointer, so it must not outlive
  // the header; the destructor resets it.
  fAutoScrollTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.05),
                                                     &ListViewHeader::OnAutoScroll, this);
  PPreferences::AddListener(this);
}

namespace {

class ListViewHeaderBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ListViewHeaderBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("ListViewHeader") {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new ListViewHeader(parent, view);
  }
};

} // namespace

Tarvo::CViewBuilderBase* ListViewHeader::GetBuilder() {
  // One builder lasts for the life of the program and is shared by every call, so the caller must
  // not delete the pointer it gets.
  static ListViewHeaderBuilder builder;
  return &builder;
}

ListViewHeader::~ListViewHeader() {
  // Saving comes first because it reads the cells that are deleted at the end. In between, the
  // header withdraws from whatever could still call it: the preferences, the folder's callback,
  // the timer and the pane.
  SaveColumns();
  PPreferences::RemoveListener(this);
  if (fFolder && fFolderCallback)
    fFolder->RemoveChildrenCallback(fFolderCallback);
  fAutoScrollTimer.reset();
  // The pane may have been given another header meanwhile, and that one must stay.
  if (fPane != nullptr && fPane->GetListViewHeader() == this)
    fPane->SetListViewHeader(nullptr);
  if (Cells() != nullptr)
    Cells()->DeleteAndRemoveAll();
}

// The pane's host decides which fields exist; without a pane the general list serves. BuildCells,
// the menus and FindCriterion all come here, so they agree on the fields.
const std::vector<SortCriterion>& ListViewHeader::GetCriteria() const {
  return fPane != nullptr ? fPane->GetHost().GetSortCriteria() : KelvraUI::GetSortCriteria(true);
}

void ListViewHeader::InitializeHeader() {
  LoadSavedColumns();
  RebuildColumns();
  FollowCurrentFolder();
}

void ListViewHeader::LoadSavedColumns() {
  // Cleared before the preferences are asked for, so without preferences both lists are empty and
  // BuildCells falls back to the defaults. The lists run in parallel: the width at an index
  // belongs to the key at the same index.
  fSavedKeys.clear();
  fSavedWidths.clear();
  if (PPreferences* prefs = GetPreferences()) {
    prefs->GetStringArray(CString(kHeaderFieldsPref), fSavedKeys);
    prefs->GetStringArray(CString(kHeaderWidthsPref), fSavedWidths);
  }
}

void ListViewHeader::SaveColumns() {
  PPreferences* prefs = GetPreferences();
  // A header that has built no columns must not write, or it would replace the saved layout with
  // empty lists.
  const int32_t count = GetColumnCount();
  if (prefs == nullptr || count == 0)
    return;
  std::vector<CString> keys, widths;
  for (int32_t i = 0; i < count; ++i) {
    const HeaderCell* cell = GetHeaderCell(i);
    keys.push_back(cell->GetKey());
    // Stored as plain decimal text, the form that ParseColumnWidth reads back.
    widths.push_back(CString(std::to_string(cell->GetWidth()).c_str()));
  }
  prefs->SetStringArray(CString(kHeaderFieldsPref), keys);
  prefs->SetStringArray(CString(kHeaderWidthsPref), widths);
}

// Callers also pass -1, which stands for no dragged or no sorted column, and test the result for
// null before using it.
HeaderCell* ListViewHeader::GetHeaderCell(long index) const {
  return dynamic_cast<HeaderCell*>(GetCellItem(index));
}

int32_t ListViewHeader::GetColumnCount() const {
  return Cells() != nullptr ? static_cast<int32_t>(Cells()->Count()) : 0;
}

int32_t ListViewHeader::GetTotalWidth() const {
  // Summed in 64 bits and capped, so that many wide columns give INT32_MAX and not a wrapped
  // negative total.
  int64_t total = 0;
  for (int32_t i = 0; i < GetColumnCount(); ++i)
    total += GetHeaderCell(i)->GetWidth();
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Compares keys exactly and stops at the first match. On a miss, out is left as it was, which is
// why SetKey resets its criterion itself.
bool ListViewHeader::FindCriterion(const CString& key, SortCriterion& out) const {
  const std::string k = key.UTF8String();
  for (const SortCriterion& c : GetCriteria())
    if (c.key.UTF8String() == k) {
      out = c;
      return true;
    }
  return false;
}

CString ListViewHeader::GetColumnTitle(const CString& key) const {
  if (HeaderIsNameKey(key))
    return HeaderLocalized(kHeaderNameTitle);
  SortCriterion c;
  if (!FindCriterion(key, c))
    return CString();
  CString title = c.displayName;
  title.ConvertZString();
  return title;
}

int32_t ListViewHeader::GetScrollOffset() const {
  // The sign is turned because the result is added to left edges: a pane scrolled 120 to the right
  // gives -120, which shifts the columns after Name to the left.
  return fPane != nullptr ? -fPane->GetScrollPosition().x : 0;
}

bool ListViewHeader::IsFirstColumnFrozen() const {
  return fRenderer != nullptr && fRenderer->FollowsHeaderScroll();
}

// Building --------------------------------------------------------------------------------

void ListViewHeader::InitializeView() {
  // These lists are what BuildCells works from, so they are filled before the sheet is
  // initialised.
  LoadSavedColumns();
  CCellSheet::InitializeView();
  fFittedOnce = false;
  LayoutHeader();
  if (fPane != nullptr)
    SyncSortColumn(fPane->Sorting().GetSortCriterion());
}

// Fills the strip in four passes: Name, the saved keys in their saved order, the default keys,
// then whatever criteria remain, stopping at kMostColumns. With criteria name, label, file-size,
// rating and iso, and name and rating saved, the result is name, rating, file-size, label, iso.
// Marking criteria as taken keeps a field from being added twice.
long ListViewHeader::BuildCells() {
  if (Cells() == nullptr)
    SetCells(new Tarvo::CCellList(0, kMostColumns));
  Tarvo::CCellList& cells = *Cells();
  // Pointers to earlier cells are dead from here on, so callers have to fetch theirs again with
  // GetHeaderCell.
  cells.DeleteAndRemoveAll();
  const std::vector<SortCriterion>& criteria = GetCriteria();
  std::vector<bool> taken(criteria.size(), false);
  const int32_t thumbnail = fPane != nullptr ? fPane->GetThumbnailSize() : 0;
  auto add = [&](const CString& key, int32_t width, bool defaultWidth) {
    cells.AppendOrDelete(
        new HeaderCell(*this, static_cast<int32_t>(cells.Count()), key, width, defaultWidth));
  };
  // A saved width the header could not have made is no width.
  auto savedWidth = [&](size_t i, int32_t& width) {
    return i < fSavedWidths.size() && ParseColumnWidth(fSavedWidths[i], width) &&
           width >= kSmallestWidth && width <= kLargestFitWidth;
  };
  // Column 0 gets the first default key whatever the first saved key says; only its saved width is
  // used. Without a usable width it starts wider by the thumbnail, which shares the column with
  // the name.
  int32_t first = 0;
  if (savedWidth(0, first))
    add(fDefaultKeys.front(), first, false);
  else
    add(fDefaultKeys.front(), kDefaultWidth + thumbnail, true);
  for (size_t s = 1; s < fSavedKeys.size() && cells.Count() < kMostColumns; ++s) {
    const std::string key = fSavedKeys[s].UTF8String();
    for (size_t c = 0; c < criteria.size(); ++c) {
      // Name already stands first and must not appear again. A saved key that no criterion carries
      // runs through the loop and adds nothing.
      if (criteria[c].key.UTF8String() != key || key == "name")
        continue;
      // A key saved twice finds its criterion taken the second time, so the first place and its
      // width win.
      if (!taken[c]) {
        int32_t width = 0;
        if (savedWidth(s, width))
          add(criteria[c].key, width, false);
        else
          add(criteria[c].key, kDefaultWidth, true);
        taken[c] = true;
      }
      break;
    }
  }
  for (size_t d = 1; d < fDefaultKeys.size(); ++d)
    for (size_t c = 0; c < criteria.size() && cells.Count() < kMostColumns; ++c)
      if (!taken[c] && criteria[c].key == fDefaultKeys[d]) {
        add(criteria[c].key, kDefaultWidth, true);
        taken[c] = true;
      }
  // Fields that neither the saved lists nor the defaults mention still get a column, at the right
  // end and in the order of the criteria.
  for (size_t c = 0; c < criteria.size() && cells.Count() < kMostColumns; ++c)
    if (!taken[c] && !HeaderSameKey(criteria[c].key, "name")) {
      add(criteria[c].key, kDefaultWidth, true);
      taken[c] = true;
    }
  return static_cast<long>(cells.Count());
}

void ListViewHeader::RebuildColumns() {
  fFittedOnce = false;
  // The old index pointed at a cell that is about to be deleted. It is reset first so that
  // SyncSortColumn, at the end, marks the new cells from a clean start.
  fSortedIndex = -1;
  BuildCells();
  LayoutHeader();
  InvalidateView();
  LayoutPane();
  if (fPane != nullptr)
    SyncSortColumn(fPane->Sorting().GetSortCriterion());
}

void ListViewHeader::LayoutHeader() {
  SetCellInfo(GetColumnCount(), CPointL(kDefaultWidth, fHeaderHeight), CPointL(0, 0),
              CRectL(0, 0, 0, 0), true, true, false, false, false, false, false);
}

void ListViewHeader::LayoutPane() {
  if (fPane == nullptr || !fPane->IsListView())
    return;
  // Gives the layout its own present settings back. Nothing about the thumbnails or text lines is
  // meant to change; the call makes the pane arrange its cells again for the changed columns.
  fPane->Layout().ApplyLayout(fPane->GetThumbnailSize(), fPane->Layout().GetOrientation(),
                              fPane->Layout().IsThumbnailsOnly(), fPane->GetTextLineCount(),
                              fPane->Layout().GetLayoutParameter(), false, true);
  fPane->InvalidateView();
  InvalidateView();
}

void ListViewHeader::Renumber(int32_t from) {
  // Cells before the given index keep their numbers, so callers pass the lowest index touched.
  // Clicks, menus and drop highlighting work from the cell's own number and would hit the wrong
  // column if this were left out.
  for (int32_t i = std::max(0, from); i < GetColumnCount(); ++i)
    GetHeaderCell(i)->SetColumn(i);
}

// Widths ---------------------------------------------------------------------------------

bool ListViewHeader::ResizeColumnBy(int32_t column, int32_t delta) {
  HeaderCell* cell = GetHeaderCell(column);
  if (cell == nullptr)
    return false;
  const int32_t thumbnail = fPane != nullptr ? fPane->GetThumbnailSize() : 0;
  const int32_t smallest = column == 0 ? kSmallestWidth + thumbnail : kSmallestWidth;
  // Added in 64 bits so that a large delta cannot overflow. A step that would cross a limit is
  // refused whole and not shortened: a column 5 above its smallest width ignores a delta of -8.
  const int64_t width = int64_t{cell->GetWidth()} + delta;
  if (width < smallest || int64_t{GetTotalWidth()} + delta > kLargestTotal)
    return false;
  cell->SetWidth(static_cast<int32_t>(width));
  // A width chosen by hand is no longer a default one, which keeps the automatic fit,
  // SizeAllColumnsToFit without all, from replacing it.
  cell->SetDefaultWidth(false);
  LayoutPane();
  return true;
}

int32_t ListViewHeader::MeasureFitWidth(int32_t column) {
  HeaderCell* cell = GetHeaderCell(column);
  // Zero means that nothing could be measured, and SizeColumnToFit then leaves the width alone.
  if (cell == nullptr || fPane == nullptr || fRenderer == nullptr)
    return 0;
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  const CString& key = cell->GetKey();
  const std::string k = key.UTF8String();
  int32_t widest = 0;
  // Every shown cell is measured, so the cost of a fit grows with the number of items in the pane.
  const long count = fPane->GetShownCellCount();
  if (k == "Name" || k == "name") {
    for (long i = 0; i < count; ++i) {
      BrowserCell* item = fPane->GetShownCell(i);
      if (item == nullptr || !item->GetNode())
        continue;
      const TextStyle& style = GetContentTextStyle(item->IsSelected());
      int32_t w = measure.GetTextWidth(item->GetNode()->GetName(), style.font, true);
      // In column 0 the text shares its width with the image, which the renderer measures for each
      // item.
      if (column == 0)
        w += fRenderer->ImageColumnWidth(*item);
      widest = std::max(widest, w);
    }
  } else if (k == "Label" || k == "label") {
    // A label column is at least as wide as the rating. With a rating 60 wide and a widest label
    // of 45, this gives 60, then 80 with the label's extra 20, then 100 with the general margin
    // below.
    widest = fRenderer->GetRatingSize().x;
    for (long i = 0; i < count; ++i)
      if (BrowserCell* item = fPane->GetShownCell(i))
        widest = std::max(widest, fRenderer->MeasureLabelWidth(*item, measure));
    widest += 20;
  } else if (k == "Rating" || k == "rating") {
    widest = fRenderer->GetRatingSize().x;
  } else {
    const TextStyle& style = GetContentTextStyle(false);
    for (long i = 0; i < count; ++i)
      if (BrowserCell* item = fPane->GetShownCell(i))
        widest = std::max(widest, measure.GetTextWidth(
                                      fRenderer->GetColumnText(*item, key, cell->GetCriterion()),
                                      style.font, true));
  }
  widest += column == 0 ? 10 : 20;
  TextStyle headerStyle = GetContentTextStyle(false);
  headerStyle.font.SetStyle(0);
  // The title is measured with three spaces on either side, so a column of short values still has
  // room for its heading.
  CString padded("   ");
  padded.Append(cell->GetTitle());
  padded.Append(CString("   "));
  widest = std::max(widest, measure.GetTextWidth(padded, headerStyle.font, false));
  return std::clamp(widest, kSmallestWidth, kLargestFitWidth);
}

void ListViewHeader::SizeColumnToFit(int32_t column) {
  HeaderCell* cell = GetHeaderCell(column);
  const int32_t width = MeasureFitWidth(column);
  // The measuring call already copes with a missing cell by returning 0, so testing both together
  // afterwards is enough.
  if (cell == nullptr || width == 0)
    return;
  cell->SetWidth(width);
  cell->SetDefaultWidth(false);
  LayoutPane();
}

void ListViewHeader::SizeAllColumnsToFit(bool redraw, bool all) {
  // An empty pane leaves fFittedOnce unset, so that FitColumnsOnce tries again once there are
  // items to measure.
  if (fPane == nullptr || fPane->GetShownCellCount() == 0)
    return;
  // Without all, columns whose width was dragged, saved or already fitted are passed over; a fit
  // clears the default mark, so repeating it changes nothing.
  for (int32_t i = 0; i < GetColumnCount(); ++i)
    if (all || GetHeaderCell(i)->IsDefaultWidth())
      SizeColumnToFit(i);
  if (redraw) {
    InvalidateView();
    fPane->InvalidateView();
  }
  fFittedOnce = true;
}

void ListViewHeader::FitColumnsOnce() {
  if (fPane != nullptr && fPane->IsListView() && !fFittedOnce)
    SizeAllColumnsToFit(true, false);
}

// Only ever widens: it makes room for the thumbnail plus the smallest column width and leaves a
// wider column alone. The default mark is not touched, so a later fit may still choose another
// width.
void ListViewHeader::EnsureNameColumnWidth(int32_t thumbnailSize) {
  HeaderCell* name = GetHeaderCell(0);
  const int32_t wanted = thumbnailSize + kSmallestWidth;
  if (name == nullptr || wanted > kLargestFitWidth || name->GetWidth() >= wanted)
    return;
  name->SetWidth(wanted);
  InvalidateView();
  if (fPane != nullptr)
    fPane->InvalidateView();
}

// Moving -----------------------------------------------------------------------------------

void ListViewHeader::UpdateHidden(int32_t index) const {
  HeaderCell* cell = GetHeaderCell(index);
  HeaderCell* name = GetHeaderCell(0);
  if (cell == nullptr || name == nullptr)
    return;
  int32_t left = 0;
  // A column counts as hidden as soon as its left edge slips under the frozen Name column, even if
  // part of it still shows. With Name 200 wide, the others 100 and a scroll of 50, column 1 starts
  // at 150 and is hidden, column 2 starts at 250 and is not.
  for (int32_t i = 0; i < index; ++i)
    left += GetHeaderCell(i)->GetWidth();
  cell->SetHidden(IsFirstColumnFrozen() && index != 0 &&
                  left + GetScrollOffset() < name->GetWidth());
}

void ListViewHeader::DragColumnBy(int32_t column, int32_t delta) {
  HeaderCell* cell = GetHeaderCell(column);
  HeaderCell* name = GetHeaderCell(0);
  if (cell == nullptr || name == nullptr || column == 0 || cell->IsHidden())
    return;
  // The first movement turns the press into a drag. Later steps find the mark set and go on adding
  // to the offset.
  if (!cell->IsDragged()) {
    cell->SetDragged(true);
    cell->SetDragOffset(0);
    fDraggedColumn = column;
  }
  // GetCellRect gives the place the column would have at rest; the drag offset is kept apart from
  // it and added by GetColumnRect.
  const CRectL home = GetCellRect(CPointL(column, 0));
  const int32_t nameRight = GetCellRect(CPointL(0, 0)).right;
  int32_t rightLimit = GetCellRect(CPointL(GetColumnCount() - 1, 0)).right;
  if (fPane != nullptr) {
    CRectL visible;
    fPane->GetView(visible);
    rightLimit = std::min(rightLimit, visible.Width() + kHeaderScrollBarWidth);
  }
  int32_t offset = cell->GetDragOffset() + delta;
  // The upper limit is applied before the lower one, so the Name column's edge wins if the two
  // conflict. With Name ending at 200, the column at 300 to 400 and a right limit of 600, the
  // offset stays between -100 and 200.
  offset = std::min(offset, rightLimit - home.right);
  offset = std::max(offset, nameRight - home.left);
  cell->SetDragOffset(offset);
  // The drop index: the first column before the dragged one whose middle
  // lies right of the dragged left edge, else the last one after it whose
  // middle lies left of the dragged right edge.
  const int32_t left = home.left + offset, right = home.right + offset;
  // With Name 0 to 200 and three columns of 100, dragging column 3 by -120 puts its left edge at
  // 280; the middle of column 1 is 250, that of column 2 is 350, so the drop index is 2. A drag of
  // -10 ends on column 3 itself, and MoveColumn turns that down, as it does -1.
  fDropIndex = -1;
  for (int32_t i = 1; i < GetColumnCount(); ++i) {
    UpdateHidden(i);
    if (GetHeaderCell(i)->IsHidden())
      continue;
    const CRectL r = GetCellRect(CPointL(i, 0));
    const int32_t middle = (r.left + r.right) / 2;
    if (i < column) {
      if (middle > left) {
        fDropIndex = i;
        break;
      }
    } else if (middle < right) {
      fDropIndex = i;
    }
  }
  // Comes after the new offset is stored, because AutoScrollStep decides from the dragged edges
  // whether to scroll.
  StartAutoScroll();
  InvalidateView();
}

// Going right, the column lands just before the drop column, except that direct neighbours change
// places: from 2, a drop on 3 gives 3 and a drop on 5 gives 4. Going left, the drop index is the
// target.
int32_t ListViewHeader::MoveTarget(int32_t from, int32_t dropIndex) {
  if (dropIndex > from)
    return dropIndex == from + 1 ? dropIndex : dropIndex - 1;
  return dropIndex;
}

bool ListViewHeader::MoveColumn(int32_t from, int32_t dropIndex) {
  const int32_t last = GetColumnCount() - 1;
  HeaderCell* cell = GetHeaderCell(from);
  // Column 0 neither moves nor gives up its place. A drop index of -1, left by a drag that found
  // no target, is refused here too.
  if (cell == nullptr || from < 1 || dropIndex < 1 || dropIndex > last || dropIndex == from)
    return false;
  const int32_t target = std::clamp(MoveTarget(from, dropIndex), 1, last);
  const bool sorted = fSortedIndex == from;
  // The sorted mark has to stay with its column when others shift. Moving 1 to 3 brings a sorted
  // column 2 down to 1; moving 3 to 1 brings it up to 3. If the moved column is the sorted one,
  // neither branch applies and the index is set to the target below.
  if (fSortedIndex > from && fSortedIndex <= target)
    --fSortedIndex;
  else if (fSortedIndex < from && fSortedIndex >= target)
    ++fSortedIndex;
  MoveHeaderCell(*Cells(), from, target);
  cell->SetDefaultWidth(false);
  if (sorted)
    fSortedIndex = target;
  Renumber(std::min(from, target));
  LayoutHeader();
  LayoutPane();
  // A column dropped at the right end may lie outside the view, so the pane is scrolled to its end
  // when the columns are wider than the view.
  if (target == last && fPane != nullptr) {
    CRectL view;
    fPane->GetView(view);
    const int32_t right = GetTotalWidth() - view.Width();
    if (right > 0)
      fPane->ScrollTo(CPointL(right, fPane->GetScrollPosition().y), true, false);
  }
  return true;
}

void ListViewHeader::PostColumnDropped() {
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  // Without a process there is no event queue to post to, so the drop is carried out at once,
  // still inside the tracker's end.
  if (process == nullptr) {
    HandleColumnDropped();
    return;
  }
  process->PostProcessEvent(new Tarvo::CMessageEvent(Tarvo::CCommandMessage(ColumnDroppedCommand()),
                                                     this, Tarvo::CMessageEvent::kRouteTarget, 0));
}

void ListViewHeader::HandleColumnDropped() {
  // The drag state is cleared before the move, so the cell is laid out at its resting place. When
  // no column is being dragged, the call just resets the indexes and stops the timer.
  if (HeaderCell* cell = GetHeaderCell(fDraggedColumn)) {
    cell->SetDragged(false);
    cell->SetDragOffset(0);
    if (fDraggedColumn >= 1)
      MoveColumn(fDraggedColumn, fDropIndex);
  }
  fDraggedColumn = fDropIndex = -1;
  fAutoScrollTimer->StopTicking();
  fAutoScrollRunning = false;
  InvalidateView();
}

bool ListViewHeader::HandleCommand(const Tarvo::CCommandMessage& message) {
  if (message.ID() == ColumnDroppedCommand()) {
    HandleColumnDropped();
    return true;
  }
  // The header's own commands are tried before the sheet's, and whatever neither call here takes
  // goes on to the base class.
  if (HandleBackgroundCommand(message.ID()))
    return true;
  return CCellSheet::HandleCommand(message);
}

int32_t ListViewHeader::AutoScrollStep() const {
  HeaderCell* cell = GetHeaderCell(fDraggedColumn);
  if (cell == nullptr || fPane == nullptr)
    return 0;
  const CRectL home = GetCellRect(CPointL(fDraggedColumn, 0));
  const int32_t left = home.left + cell->GetDragOffset(), right = home.right + cell->GetDragOffset();
  const int32_t scrolled = fPane->GetScrollPosition().x;
  CRectL view;
  fPane->GetView(view);
  const int32_t visibleRight = view.Width();
  const int32_t contentRight = GetTotalWidth() - scrolled;
  // An exact comparison is enough, since DragColumnBy stops the dragged left edge right at the end
  // of the Name column. The step is cut to what remains: with 6 left to scroll and a larger full
  // step, the result is -6.
  if (left == GetCellRect(CPointL(0, 0)).right && scrolled > 0)
    return std::max(-scrolled, -kAutoScrollStep);
  // Scrolls right while content lies beyond the visible edge. With the view ending at 500 and the
  // content at 505, the step is at most 5, so the pane stops at its end.
  if (right >= visibleRight && contentRight > visibleRight)
    return std::min(contentRight - visibleRight, kAutoScrollStep);
  return 0;
}

void ListViewHeader::StartAutoScroll() {
  // Runs on every movement of a drag; the flag keeps a ticking timer from being started again.
  if (!fAutoScrollRunning && AutoScrollStep() != 0) {
    fAutoScrollRunning = true;
    try {
      // If the timer cannot start, the flag is taken back and the next movement tries again;
      // dragging itself goes on without scrolling.
      fAutoScrollTimer->StartTicking();
    } catch (const Tarvo::CException&) {
      fAutoScrollRunning = false;
    }
  }
}

void ListViewHeader::OnAutoScroll(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                  const Tarvo::CSystemTime&, void* data) {
  auto* header = static_cast<ListViewHeader*>(data);
  const int32_t step = header->AutoScrollStep();
  // The timer ends itself once the dragged column has left the edge or there is nothing more to
  // scroll.
  if (step == 0 || header->fPane == nullptr) {
    timer.StopTicking();
    header->fAutoScrollRunning = false;
    return;
  }
  const CPointL at = header->fPane->GetScrollPosition();
  // The two calls belong together. Scrolling by 10 moves the column's resting place 10 to the
  // left, and adding 10 to its offset holds it still on screen; the same call finds the drop index
  // anew for the columns now below it.
  header->fPane->ScrollTo(CPointL(at.x + step, at.y), true, false);
  header->DragColumnBy(header->fDraggedColumn, step);
  header->fPane->InvalidateView();
}

// Inserting and removing ------------------------------------------------------------------

void ListViewHeader::RemoveColumn(int32_t index) {
  // The Name column cannot be removed, so the strip keeps a first cell.
  if (index < 1 || index >= GetColumnCount())
    return;
  Cells()->DeleteAndRemove(static_cast<unsigned long>(index));
  Renumber(index);
  // Removing the sorted column leaves no column marked and does not sort again. Removing one
  // before it moves the mark down: sorted 4 with column 2 removed becomes 3.
  if (fSortedIndex == index)
    fSortedIndex = -1;
  else if (fSortedIndex > index)
    --fSortedIndex;
  LayoutHeader();
  LayoutPane();
}

bool ListViewHeader::InsertColumn(const CString& key, int32_t position, int32_t width,
                                  bool defaultWidth) {
  // Position 0 belongs to Name and is refused, while a position past the end is brought back to
  // it: with 4 columns, 9 becomes 4 and appends. The key is not compared with the columns already
  // there, so one field may stand in two of them.
  if (GetColumnCount() >= kMostColumns || position < 1)
    return false;
  position = std::min(position, GetColumnCount());
  Cells()->InsertOrDelete(static_cast<unsigned long>(position),
                          new HeaderCell(*this, position, key, width, defaultWidth));
  Renumber(position);
  // A sorted column at or after the new one has moved one place to the right, and its mark goes
  // with it.
  if (fSortedIndex >= position)
    ++fSortedIndex;
  LayoutHeader();
  InvalidateView();
  LayoutPane();
  return true;
}

bool ListViewHeader::InsertColumnForKey(const CString& key, int32_t position, bool fit) {
  if (!InsertColumn(key, position, kDefaultWidth, true))
    return false;
  // With nothing shown there is nothing to measure, so the column keeps its default width and its
  // default mark. The index is limited in the same way as in InsertColumn.
  if (fit && fPane != nullptr && fPane->GetShownCellCount() > 0)
    SizeColumnToFit(std::min(position, GetColumnCount() - 1));
  return true;
}

// Returns true only if it scrolled, and then it has redrawn as well; callers redraw themselves on
// false.
bool ListViewHeader::ScrollToColumn(int32_t index) {
  HeaderCell* cell = GetHeaderCell(index);
  if (cell == nullptr || fPane == nullptr || index == 0)
    return false;
  CRectL view;
  fPane->GetView(view);
  int32_t left = 0;
  for (int32_t i = 0; i < index; ++i)
    left += GetHeaderCell(i)->GetWidth();
  const int32_t right = left + cell->GetWidth();
  const int32_t scrolled = fPane->GetScrollPosition().x;
  const int32_t nameRight = GetHeaderCell(0)->GetWidth();
  int32_t to = scrolled;
  // Edges are compared in the view. With a view of 500, no scroll and a column from 480 to 580,
  // the target is 80. With a scroll of 300, Name 200 wide and a column starting at 400, the column
  // would start at 100 under Name, so the target is 200.
  if (right - scrolled > view.Width())
    to = right - view.Width();
  else if (left - scrolled < nameRight)
    to = std::max(0, left - nameRight);
  if (to == scrolled)
    return false;
  fPane->ScrollTo(CPointL(to, fPane->GetScrollPosition().y), true, false);
  RedrawWithPane();
  return true;
}

void ListViewHeader::UseColumnDefaults() {
  fSortedIndex = -1;
  // With both lists empty, BuildCells takes the default order and widths. The preferences keep the
  // old layout until SaveColumns next runs.
  fSavedKeys.clear();
  fSavedWidths.clear();
  RebuildColumns();
  SizeAllColumnsToFit(true, false);
  // The Name cell is fetched after the rebuild, which replaced the cells. Sorting keeps the
  // present direction, since this is not a click on the column.
  if (HeaderCell* name = GetHeaderCell(0))
    SortByColumn(name, true);
}

void ListViewHeader::ApplyPendingClose() {
  if (!fClosePending)
    return;
  // Cleared before the removal, and one marked column is removed per call. Draw calls this before
  // it takes hold of cell pointers, so deleting a cell here cannot leave it with a dead one.
  fClosePending = false;
  for (int32_t i = 1; i < GetColumnCount(); ++i)
    if (GetHeaderCell(i)->IsCloseRequested()) {
      RemoveColumn(i);
      break;
    }
}

// Sorting -------------------------------------------------------------------------------------

void ListViewHeader::SortByColumn(HeaderCell* cell, bool keepOrder) {
  if (cell == nullptr || fPane == nullptr || cell->IsHidden())
    return;
  ClassicBrowserNodeAdapter& adapter = fPane->GetAdapter();
  // Two columns can show the same field, and a search by key would mark the first of them. The
  // pending index makes SyncSortColumn mark the one that was clicked.
  fPendingSortColumn = cell->GetColumn();
  const bool reversed = adapter.IsSortReversed();
  // A click on the column already sorted turns the direction round; a click on another column
  // takes over the present one. With Name sorted in reverse, a click on Rating sorts by rating in
  // reverse, and a second click turns it forward.
  const bool toggle = !keepOrder && cell->GetColumn() == fSortedIndex;
  adapter.SetSortCriterion(cell->GetCriterion(), toggle ? !reversed : reversed, true);
  SyncSortColumn(fPane->Sorting().GetSortCriterion());
}

void ListViewHeader::SyncSortColumn(const SortCriterion& criterion) {
  int32_t index = -1;
  if (fPendingSortColumn >= 0 && fPendingSortColumn < GetColumnCount()) {
    index = fPendingSortColumn;
  } else {
    const std::string key = criterion.key.UTF8String();
    for (int32_t i = 0; i < GetColumnCount(); ++i)
      if (GetHeaderCell(i)->GetKey().UTF8String() == key ||
          (i == 0 && HeaderIsNameKey(criterion.key))) {
        index = i;
        break;
      }
  }
  // The pending index serves one call; later ones, from a broadcast or a rebuild, go by the
  // criterion's key.
  fPendingSortColumn = -1;
  // When no column shows the criterion, the earlier mark is left in place.
  if (index < 0)
    return;
  if (HeaderCell* old = GetHeaderCell(fSortedIndex))
    old->SetSortState(0);
  fSortedIndex = index;
  const bool reversed = fPane != nullptr && fPane->GetAdapter().IsSortReversed();
  // State 1 is the forward order and draws the up arrow, 2 is the reversed order with the down
  // arrow, and 0 draws none.
  GetHeaderCell(index)->SetSortState(reversed ? 2 : 1);
  InvalidateView();
}

void ListViewHeader::MouseUp(const Tarvo::CMouseClick&) {
  HeaderCell* cell = GetHeaderCell(fLastClicked);
  // Sorting happens on release, so the click can still turn out to be a drag or a resize. The
  // zones are tested as well, because a press on a border that never moved leaves the resized flag
  // unset.
  if (cell != nullptr && !fJustDropped && !fResized && !cell->InLeftZone() && !cell->InRightZone())
    SortByColumn(cell, false);
  // Both flags cover a single release and are cleared whether or not it sorted, or the next plain
  // click would be swallowed.
  fJustDropped = false;
  fResized = false;
}

// Geometry and drawing ------------------------------------------------------------------------

CRectL ListViewHeader::GetCellRect(const CPointL& cell) const {
  // The column index arrives in the x of the cell position; an index outside the strip gives an
  // empty rectangle.
  const int32_t index = cell.x;
  if (index < 0 || index >= GetColumnCount())
    return CRectL();
  int32_t left = Bounds().left;
  for (int32_t i = 0; i < index; ++i)
    left += GetHeaderCell(i)->GetWidth();
  // Name does not scroll with the others. Its width still counts in the sum, so the other columns
  // start after it and then shift by the pane's scroll.
  if (index != 0)
    left += GetScrollOffset();
  const int32_t top = Bounds().top;
  return CRectL(left, top, left + GetHeaderCell(index)->GetWidth(), top + fHeaderHeight);
}

CRectL ListViewHeader::GetColumnRect(int32_t index) const {
  CRectL r = GetCellRect(CPointL(index, 0));
  // This is where the column is drawn; GetCellRect keeps giving its resting place, which the drop
  // index and the drag limits are worked out from.
  if (HeaderCell* cell = GetHeaderCell(index); cell != nullptr && cell->IsDragged()) {
    r.left += cell->GetDragOffset();
    r.right += cell->GetDragOffset();
  }
  return r;
}

bool ListViewHeader::GetCellByLocation(const CPointL& point, long& index) const {
  // The frozen Name column lies over the columns that scrolled under it.
  if (IsFirstColumnFrozen()) {
    const CRectL name = GetCellRect(CPointL(0, 0));
    if (point.x >= name.left && point.x < name.right) {
      index = 0;
      return true;
    }
  }
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    const CRectL r = GetCellRect(CPointL(i, 0));
    // Right edges are exclusive, so a shared border belongs to the column on its right. Only x is
    // compared; the height of the point plays no part.
    if (point.x >= r.left && point.x < r.right) {
      // Brings the hidden mark up to date for the present scroll, since the cell's click and menu
      // handling go by it.
      UpdateHidden(i);
      index = i;
      return true;
    }
  }
  return false;
}

void ListViewHeader::HandleRollover(const Tarvo::CMouseState& state) {
  long index = -1;
  // Zones are cleared on the whole strip first, because the pointer may have left a cell without
  // that cell being told.
  for (int32_t i = 0; i < GetColumnCount(); ++i)
    GetHeaderCell(i)->ClearZones();
  if (!IsAble() || !IsActive() || !GetCellByLocation(state.Where(), index)) {
    SetRolloverCell(-1, 0, false);
    Tarvo::ArrowCursor().Set();
    return;
  }
  const CRectL r = GetCellRect(CPointL(index, 0));
  HeaderCell* cell = GetHeaderCell(index);
  // SetZonesAt expects a distance from the cell's own left edge, so the point in the view is
  // converted first.
  cell->SetZonesAt(state.Where().x - r.left);
  SetRolloverCell(index, 0, false);
  if (cell->InLeftZone() || cell->InRightZone())
    Tarvo::BarLtoRCursor().Set();
  else
    Tarvo::ArrowCursor().Set();
}

void ListViewHeader::RedrawWithPane() {
  InvalidateView();
  // The pane is redrawn too only if its renderer follows the header's scroll; otherwise the strip
  // alone is enough.
  if (fPane != nullptr && IsFirstColumnFrozen())
    fPane->InvalidateView();
}

void ListViewHeader::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  context.DrawBox(region.GetBounds(), GetImageBackdropFill());
}

namespace {

void DrawHeaderColumn(ListViewHeader& header, HeaderCell& cell, const CRectL& r, Draw2DContext& context) {
  // The dragged column can have its own number as drop index, when it hovers over its old place,
  // and is not highlighted then.
  const bool dropTarget = header.GetDropIndex() == cell.GetColumn() && !cell.IsDragged();
  BoxStyle box = GetPanelHeaderFill();
  if (dropTarget)
    box = GetCellSelectionFill(IsSheetInactive(&header) ? 1 : 0);
  if (cell.IsDragged()) {
    // Clears the top byte and keeps the rest: 0xFF204060 becomes 0x00204060. In ARGB order that
    // takes away the opacity, not the colour.
    box.topColor &= 0x00FFFFFFu;
    box.bottomColor &= 0x00FFFFFFu;
    box.flags = 0;
  }
  box.radius = box.extra = 2;
  context.DrawBox(r, box);
  // A column partly under Name keeps its box but loses its title and arrow, which would otherwise
  // be cut off by the frozen column.
  if (cell.IsHidden())
    return;
  TextStyle style = GetContentTextStyle(false);
  style.font.SetStyle(0);
  const int32_t line = context.GetTextHeight(style.font);
  const bool sorted = cell.GetSortState() != 0;
  // A sorted column keeps 30 free on the right for its arrow. For a cell from 100 to 200 the title
  // runs from 110 to 170 and the arrow is centred at 185.
  const CRectL text(r.left + 10, r.top, sorted ? r.right - 30 : r.right, r.top + line);
  const float grey = IsUIDark() ? 1.0f : 0.0f;
  CString title = cell.GetTitle();
  if (context.GetTextWidth(title, style.font, false) > text.Width())
    context.TruncateTextMiddle(title, text, style);
  context.DrawText(title, text, style.font, 1, 1, grey, grey, grey, 1.0f, false, 0);
  if (sorted) {
    const bool dark = IsUIDark();
    const char* name = cell.GetSortState() == 1 ? (dark ? "SortArrow_Up_DBG" : "SortArrow_Up")
                                                : (dark ? "SortArrow_Dn_DBG" : "SortArrow_Dn");
    try {
      const Tarvo::CIcon icon(name);
      context.DrawIconCentered(icon, r.right - 15, r.top + 7, 1.0f);
    } catch (const Tarvo::CException&) {
      // A missing arrow leaves the title alone.
    }
  }
}

} // namespace

void ListViewHeader::Draw(const Tarvo::CRegion& region) {
  // Comes before any cell is looked up, because it may delete one and renumber the rest.
  ApplyPendingClose();
  if (fRenderer == nullptr || GetPort() == nullptr)
    return;
  try {
    Draw2DContext context(*GetPort());
    const CRectL bounds = region.GetBounds();
    // While the frame is animating, or with no current node, just the backdrop is painted and the
    // columns wait for a later draw.
    if (fPane != nullptr &&
        (fPane->GetHost().IsFrameAnimating() || !fPane->GetHost().HasCurrentNode())) {
      DrawSheetBackground(region);
      return;
    }
    context.DrawBox(bounds, GetPanelBackgroundFill());
    const bool frozen = IsFirstColumnFrozen();
    HeaderCell* dragged = nullptr;
    // Painting order settles what lies on top: scrolling columns first, then the frozen Name, then
    // the dragged column. Both are therefore held back from this loop.
    for (int32_t i = frozen ? 1 : 0; i < GetColumnCount(); ++i) {
      HeaderCell* cell = GetHeaderCell(i);
      UpdateHidden(i);
      if (cell->IsDragged()) {
        dragged = cell;
        continue;
      }
      const CRectL r = GetColumnRect(i);
      if (r.right > bounds.left && r.left < bounds.right)
        DrawHeaderColumn(*this, *cell, r, context);
    }
    if (frozen) {
      if (HeaderCell* name = GetHeaderCell(0)) {
        const CRectL r = GetCellRect(CPointL(0, 0));
        // Columns drawn before may reach under Name, so its area is painted over with the
        // background before its own box is drawn.
        context.DrawBox(r, GetPanelBackgroundFill());
        DrawHeaderColumn(*this, *name, r, context);
      }
    }
    if (dragged != nullptr)
      DrawHeaderColumn(*this, *dragged, GetColumnRect(dragged->GetColumn()), context);
  } catch (const Tarvo::CException&) {
    // A header that cannot draw leaves the last picture.
  }
}


// Menus ------------------------------------------------------------------------------------

namespace {

// Limits the fields offered for switching a column; the Insert Column submenu lists every
// criterion.
constexpr int32_t kMostFieldItems = 20;

void AddHeaderMenuItem(Tarvo::CMenu& menu, const char* text, const char* id, bool enabled,
                       bool separator) {
  // A separator that would come first in the menu is left out.
  if (separator && menu.ItemCount() > 0)
    menu.Append(new Tarvo::CSeparatorItem());
  auto* item = new Tarvo::CCommandItem(HeaderLocalized(text), Tarvo::CItemID(id), Tarvo::CItemFlags(0));
  item->SetEnabledByDefault(enabled);
  item->SetEnabled(enabled, nullptr, 0);
  menu.Append(item);
}

// The title is part of the id, and the attribute keeps the lists apart: the same field under
// switch and under insert gets two different ids.
Tarvo::CItemID FieldItemID(const char* base, const char* attribute, const CString& title) {
  return MakeCommandID(Tarvo::CObjID(base), CommandIDPairs{{CString(attribute), title}});
}

bool FindKey(const std::vector<std::pair<Tarvo::CObjID, CString>>& items, const Tarvo::CObjID& id,
             CString& key) {
  for (const auto& [item, k] : items)
    if (item == id) {
      key = k;
      return true;
    }
  return false;
}

} // namespace

HeaderCellMenu::HeaderCellMenu(HeaderCell& cell)
    : CMenu(Tarvo::CMenuID("Kelvra/Menu/HeaderCell"), Tarvo::CItemFlags(16)), fCell(cell) {}

// The items go before the members are destroyed. One of them points to the submenu that
// fInsertMenu owns, so the submenu has to last longer than that item.
HeaderCellMenu::~HeaderCellMenu() { DetachAndDisposeAll(); }

void HeaderCellMenu::Rebuild() {
  // Built afresh for each opening, since the criteria, the cell's field and its column number may
  // have changed. Disposing of the old items comes before fInsertMenu is replaced below, as the
  // old submenu item refers to it.
  DetachAndDisposeAll();
  fFields.clear();
  fInserts.clear();
  ListViewHeader& header = static_cast<ListViewHeader&>(fCell.Sheet());
  // Name can be neither switched to another field nor closed, so those items are shown disabled
  // for column 0.
  const bool other = fCell.GetColumn() != 0;
  const std::vector<SortCriterion>& criteria = header.GetCriteria();
  int32_t shown = 0;
  for (const SortCriterion& c : criteria) {
    if (shown++ >= kMostFieldItems)
      break;
    const CString title = header.GetColumnTitle(c.key);
    const Tarvo::CItemID id = FieldItemID("HeaderCellMenuCmndId", "HeaderCellMenuAttrib", title);
    auto* item = new Tarvo::CCommandItem(title, id, Tarvo::CItemFlags(0));
    item->SetEnabledByDefault(other);
    item->SetEnabled(other, nullptr, 0);
    // The checked item is the field the column shows now; HandleColumnCommand takes choosing it
    // again as a request to close the column.
    const bool own = c.key.UTF8String() == fCell.GetKey().UTF8String();
    item->SetCheckedByDefault(own);
    item->SetChecked(own, nullptr, 0);
    Append(item);
    fFields.emplace_back(id, c.key);
  }
  AddHeaderMenuItem(*this, "$$$/Kelvra/Menu/HeaderCellMenu/CloseColumn=Close Column", "CloseColumn",
                    other, true);
  fInsertMenu = std::make_unique<Tarvo::CMenu>(
      HeaderLocalized("$$$/Kelvra/Menu/InsertColumn/Title=Insert Column"),
      Tarvo::CMenuID("submenu/InsertColumn"), Tarvo::CItemFlags(0));
  Tarvo::CMenu* insert = fInsertMenu.get();
  for (const SortCriterion& c : criteria) {
    const CString title = header.GetColumnTitle(c.key);
    const Tarvo::CItemID id = FieldItemID("HeaderCellMenuCmndId", "HeaderCellSubMenuAttrib", title);
    insert->Append(new Tarvo::CCommandItem(title, id, Tarvo::CItemFlags(0)));
    fInserts.emplace_back(id, c.key);
  }
  Append(new Tarvo::CSeparatorItem());
  Append(new Tarvo::CSubMenuItem(
      HeaderLocalized("$$$/Kelvra/Menu/HeaderCellMenu/InsertColumn=Insert Column"), insert,
      Tarvo::CItemID("item/InsertColumnTarget"), Tarvo::CItemFlags(0)));
  AddHeaderMenuItem(*this, "$$$/Kelvra/Menu/HeaderCellMenu/SizeColumnToFit=Size Column to Fit",
                    "SizeColumnToFit", true, true);
  AddHeaderMenuItem(*this,
                    "$$$/Kelvra/Menu/HeaderCellMenu/SizeAllColumnsToFit=Size All Columns to Fit",
                    "SizeAllColumnsToFit", true, false);
  AddHeaderMenuItem(*this, "$$$/Kelvra/Menu/HeaderCellMenu/UseColumnDefaults=Use Column Defaults",
                    "UseColumnDefaults", true, true);
}

bool HeaderCellMenu::FindFieldKey(const Tarvo::CObjID& item, CString& key, bool& insert) const {
  // The flag changes even when nothing is found, so it has a meaning only if the result is true.
  insert = false;
  if (FindKey(fFields, item, key))
    return true;
  insert = true;
  return FindKey(fInserts, item, key);
}

ListViewHeaderMenu::ListViewHeaderMenu(ListViewHeader& header)
    : CMenu(Tarvo::CMenuID("Kelvra/Menu/ListViewHeader"), Tarvo::CItemFlags(16)), fHeader(header) {}

ListViewHeaderMenu::~ListViewHeaderMenu() { DetachAndDisposeAll(); }

void ListViewHeaderMenu::Rebuild() {
  DetachAndDisposeAll();
  fInserts.clear();
  // The first item is disabled and serves as a heading for the fields listed below it.
  AddHeaderMenuItem(*this, "$$$/Kelvra/Menu/ListViewHeaderMenu/InsertColumn=Insert Column",
                    "InsertColumn", false, false);
  for (const SortCriterion& c : fHeader.GetCriteria()) {
    const CString title = fHeader.GetColumnTitle(c.key);
    const Tarvo::CItemID id = FieldItemID("ListViewHeaderMenuCmndId", "ListViewHeaderMenuAttrib", title);
    Append(new Tarvo::CCommandItem(title, id, Tarvo::CItemFlags(0)));
    fInserts.emplace_back(id, c.key);
  }
  AddHeaderMenuItem(*this,
                    "$$$/Kelvra/Menu/HeaderCellMenu/SizeAllColumnsToFit=Size All Columns to Fit",
                    "SizeAllColumnsToFit", true, true);
  AddHeaderMenuItem(*this, "$$$/Kelvra/Menu/ListViewHeaderMenu/UseColumnDefaults=Use Column Defaults",
                    "UseColumnDefaults", true, true);
}

bool ListViewHeaderMenu::FindFieldKey(const Tarvo::CObjID& item, CString& key) const {
  return FindKey(fInserts, item, key);
}

Tarvo::CMenu* HeaderCell::GetCellContextMenu(long, long, long, bool* selectFirst) {
  if (selectFirst != nullptr)
    *selectFirst = false;
  if (fHidden)
    return nullptr;
  // The menu is kept after it closes, because the chosen command arrives later and
  // HandleColumnCommand finds its field through the menu's lists.
  if (!fMenu)
    fMenu = std::make_unique<HeaderCellMenu>(*this);
  fMenu->Rebuild();
  return fMenu.get();
}

bool HeaderCell::HandleCommand(const Tarvo::CCommandMessage& message) {
  // The command to use the column defaults rebuilds the strip and deletes this cell, so what
  // follows may use the message but not the cell's members.
  if (!HandleColumnCommand(message))
    return false;
  LogCommandEvent(message, "HeaderCell::HandleCommand");
  return true;
}

bool HeaderCell::HandleColumnCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  CString key;
  bool insert = false;
  if (fMenu && fMenu->FindFieldKey(id, key, insert)) {
    if (insert) {
      // The new column goes directly to the right of this one, so position 0 cannot come up.
      // ScrollToColumn redraws when it scrolls; if it had no need to, the redraw is done here.
      const int32_t at = fColumn + 1;
      if (fHeader.InsertColumnForKey(key, at, true) && !fHeader.ScrollToColumn(at))
        fHeader.RedrawWithPane();
    } else if (fColumn != 0) {
      if (key.UTF8String() == fKey.UTF8String()) {
        CloseColumn();
      } else {
        // Switches the field in place: the column keeps its position, its width and its sort mark,
        // and the pane is not sorted again.
        SetKey(key);
        fHeader.RedrawWithPane();
      }
    }
    return true;
  }
  if (id == Tarvo::CObjID("CloseColumn")) {
    CloseColumn();
    return true;
  }
  if (id == Tarvo::CObjID("SizeColumnToFit")) {
    fHeader.SizeColumnToFit(fColumn);
    return true;
  }
  // Commands that concern the whole strip are passed to the header, so they work from a cell's
  // menu as well as from the empty area.
  return fHeader.HandleBackgroundCommand(id);
}

Tarvo::CMenu* ListViewHeader::GetNothingContextMenu() {
  if (!fMenu)
    fMenu = std::make_unique<ListViewHeaderMenu>(*this);
  fMenu->Rebuild();
  return fMenu.get();
}

bool ListViewHeader::HandleBackgroundCommand(const Tarvo::CObjID& id) {
  CString key;
  if (fMenu && fMenu->FindFieldKey(id, key)) {
    // The column is appended, and the count is read again after the insertion, so count minus one
    // is the new column.
    if (InsertColumnForKey(key, GetColumnCount(), true) && !ScrollToColumn(GetColumnCount() - 1))
      RedrawWithPane();
    return true;
  }
  if (id == Tarvo::CObjID("SizeAllColumnsToFit")) {
    SizeAllColumnsToFit(true, true);
    return true;
  }
  if (id == Tarvo::CObjID("UseColumnDefaults")) {
    UseColumnDefaults();
    return true;
  }
  return false;
}

// Notices -----------------------------------------------------------------------------------

bool ListViewHeader::HandleOther(const Tarvo::CMessage& message) {
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    const Tarvo::CObjID id = message.ID();
    if (id == PrefIDs::LineCountChanged() || id == PrefIDs::MetadataTypeChanged()) {
      // Saving before loading carries the present order and widths through the rebuild, because
      // BuildCells takes them from the loaded lists and not from the old cells.
      SaveColumns();
      LoadSavedColumns();
      RebuildColumns();
    }
    return true;
  }
  const auto* nodeMessage = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (nodeMessage == nullptr || nodeMessage->Kind() != KelvraNodeMessage::kInfosetNotice)
    return CCellSheet::HandleOther(message);
  const auto data = boost::dynamic_pointer_cast<KelvraCore::CacheMessageData>(nodeMessage->Notice());
  // Notices about another folder, or about something other than children, count as handled and
  // change nothing here.
  if (!data || data->GetInfosetKind() != KelvraCore::kChildrenInfoset || fPane == nullptr ||
      !fFolder || data->GetSourceNode() != fFolder)
    return true;
  // Batches only raise the flag; the pane is laid out and sorted once, when the children are
  // complete. Sorting at every batch would repeat the work, and a completion without a batch
  // before it leaves the order alone.
  if (data->GetChangeKind() == KelvraCore::kChangeChildrenBatch) {
    fChildrenLoading = true;
  } else if (data->GetChangeKind() == KelvraCore::kChangeChildrenComplete && fChildrenLoading) {
    fPane->InvalidateCellLayouts();
    fPane->Sorting().Resort();
    InvalidateView();
    fChildrenLoading = false;
  }
  return true;
}

void ListViewHeader::HandleBroadcast(const Tarvo::CBroadcast& broadcast, Tarvo::CBroadcaster*) {
  static const Tarvo::CObjID kTarget("Note/Target"), kViewType("Note/ViewType"),
      kWorkspace("Note/CurrentWorkspace");
  const Tarvo::CObjID id = broadcast.ID();
  if (id == kTarget) {
    // The old cells are saved before they are rebuilt for the new target, which hands the present
    // layout on to it. Clearing fFittedOnce lets the columns that still have default widths be
    // fitted to the new content.
    SaveColumns();
    LoadSavedColumns();
    fFittedOnce = false;
    fSortedIndex = -1;
    BuildCells();
    LayoutHeader();
    LayoutPane();
    if (fPane != nullptr)
      SyncSortColumn(fPane->Sorting().GetSortCriterion());
    FollowCurrentFolder();
  } else if (id == kViewType) {
    if (fPane == nullptr || !fPane->IsListView())
      return;
    SyncSortColumn(fPane->Sorting().GetSortCriterion());
    if (!fFittedOnce)
      SizeAllColumnsToFit(false, false);
    fPane->InvalidateCellLayouts();
    InvalidateView();
  } else if (id == kWorkspace) {
    if (fPane != nullptr)
      SyncSortColumn(fPane->Sorting().GetSortCriterion());
  }
}

void ListViewHeader::FollowCurrentFolder() {
  BrowserNodeRef folder = fPane != nullptr ? fPane->GetHost().GetCurrentNode() : BrowserNodeRef();
  // Registering again with the same folder is avoided. Without a pane the folder is empty, so the
  // code below then stops following the old one.
  if (folder == fFolder)
    return;
  // Made once and used for every folder, so that the callback removed is the same one that was
  // added.
  if (!fFolderCallback)
    fFolderCallback = MakeMessengerCallback(this);
  if (fFolder)
    fFolder->RemoveChildrenCallback(fFolderCallback);
  fFolder = folder;
  // A load under way belonged to the old folder; its flag must not make the new folder's
  // completion look like the end of that load.
  fChildrenLoading = false;
  if (fFolder)
    fFolder->AddChildrenCallback(fFolderCallback);
}

} // namespace KelvraUI
