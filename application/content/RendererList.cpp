//===- application/content/RendererList.cpp - The list view's rows --------===//
#include "application/content/RendererList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/CellTexts.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/XmlStack.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/SortCriteria.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/text/DisplayText.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// The gap and the inset work together: a column's text starts 10 after the column's left edge and
// its width loses 20, so the text also ends 10 before the next column.
constexpr int32_t kListFirstTextGap = 10;
constexpr int32_t kListColumnInset = 20;
constexpr int32_t kListNameEndGap = 6;
// The height of the rating row, and the text height above which FitRowFont starts to shrink the
// label's font.
constexpr int32_t kListRatingHeight = 13;

// The comparison is exact and case-sensitive, which is why DrawRow passes both spellings for the
// label and rating columns.
bool ListKeyIs(const CString& key, const char* a, const char* b = nullptr) {
  const std::string k = key.UTF8String();
  return k == a || (b != nullptr && k == b);
}

// The list starts with one empty part, so the result has one part more than the text has stops:
// "a.b.c" gives three, "a..c" gives three with an empty middle, and an empty text gives one empty
// part.
std::vector<std::string> ListSplitAtStops(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.')
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

// With no small font the height is 0, which leaves DrawRatingColumn at its default row height.
int32_t ListSmallFontHeight(Draw2DContext& context) {
  const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  return font != nullptr ? context.GetTextHeight(*font) : 0;
}

} // namespace

// The header keeps a pointer back to this renderer, which the destructor has to take out again.
RendererList::RendererList(BrowserPane& pane) : BrowserCellRenderer(pane) {
  if (ListViewHeader* header = pane.GetListViewHeader())
    header->SetRenderer(this);
}

RendererList::~RendererList() {
  // The pointer is cleared only while it is still this renderer's. If another renderer has
  // registered since, its registration must survive this one's destruction.
  if (ListViewHeader* header = GetHeader(); header != nullptr && header->GetRenderer() == this)
    header->SetRenderer(nullptr);
}

ListViewHeader* RendererList::GetHeader() const {
  return fPane != nullptr ? fPane->GetListViewHeader() : nullptr;
}

// Stripe 1 is an odd row and 2 an even one, as DrawCell assigns them. Any other value, such as the
// unset 0, falls back to the image backdrop.
const FillStyle& RendererList::GetRowFill(int32_t stripe) {
  if (stripe == 1)
    return GetPanelAlternateFill();
  if (stripe == 2)
    return GetPanelBackgroundFill();
  return GetImageBackdropFill();
}

// Cuts after the first colon and the one byte that follows it: in "Kind: JPEG" the colon is at 4,
// so the text from 6 on, "JPEG", remains. A text without a colon, or with nothing beyond that
// byte, comes back whole.
CString RendererList::StripFieldLabel(const CString& text) {
  const std::string s = text.UTF8String();
  const size_t p = s.find(':');
  if (p == std::string::npos || p + 2 >= s.size())
    return text;
  return CString::FromUTF8(s.substr(p + 2));
}

// Geometry -------------------------------------------------------------------------------

CPointL RendererList::CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) {
  CPointL size = BrowserCellRenderer::CalculateCellSize(pane, thumbnailSize);
  if (ListViewHeader* header = GetHeader()) {
    // A row is as wide as all the header's columns together, not as wide as the thumbnail asks
    // for. The default width stands in while the columns add up to nothing.
    const int32_t total = header->GetTotalWidth();
    size.x = total > 0 ? total : kDefaultRowWidth;
  }
  return size;
}

CPointL RendererList::GetRatingSize() {
  return CPointL(Draw2DContext::GetRatingWidth(0) + 18, kListRatingHeight);
}

bool RendererList::UseLightLabelText(BrowserCell&) { return IsUIDark(); }
// Fill and ink are opposite greys in both themes, so the count stays legible on its badge. Change
// the two together.
float RendererList::GetBadgeFillGrey() { return IsUIDark() ? 1.0f : 0.0f; }
float RendererList::GetBadgeTextGrey() { return IsUIDark() ? 0.0f : 1.0f; }

// Stores the frame in the cell's measures as well as returning it. The height comes from the
// pane's natural cell extent, the width from the thumbnail size.
CRectL RendererList::GetImageFrameRect(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  const int32_t extent = fPane->GetNaturalCellExtent();
  const int32_t left = r.left + 3;
  // Centres the frame in the row: a row of 100 with an extent of 60 puts it 20 down. A row lower
  // than the extent gives a negative offset, so the frame overhangs the top and bottom.
  const int32_t top = r.top + (r.Height() - extent) / 2;
  cell.MeasuresToWrite().imageFrame =
      CRectL(left, top, left + fPane->GetThumbnailSize(), top + extent);
  return cell.Measures().imageFrame;
}

CRectL RendererList::GetThumbnailRect(BrowserCell& cell, const CRectL& r) {
  CRectL image = BrowserCellRenderer::GetThumbnailRect(cell, r);
  if (ListViewHeader* header = GetHeader(); header != nullptr && !image.IsEmpty()) {
    // Only the horizontal edges move, by the header's scroll offset. The moved rect is what gets
    // stored, so readers of the image measure must not take the offset off again.
    const int32_t offset = header->GetScrollOffset();
    image.left -= offset;
    image.right -= offset;
  }
  cell.MeasuresToWrite().image = image;
  return image;
}

// DrawStackCountBadge draws at this size and ImageColumnWidth reserves room for it, so both must
// keep using this one calculation.
CPointL RendererList::StackBadgeSize(BrowserCell& cell, Draw2DContext& context) {
  KelvraStack* stack = cell.GetStack();
  const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UIMicroBold);
  if (stack == nullptr || font == nullptr)
    return CPointL(0, 0);
  // The height is the text height plus a tenth, rounded down, plus 1: a text 14 high gives 16.
  // That height is then added to the text's width, leaving room for the round ends, so a count 8
  // wide makes a badge of 24 by 16.
  const int32_t hb = static_cast<int32_t>(1.1 * context.GetTextHeight(*font)) + 1;
  const CString text(std::to_string(stack->GetMemberCount()).c_str());
  return CPointL(hb + context.GetTextWidth(text, *font, false), hb);
}

// The space kept at the left of the row before the name starts. LayoutNameColumn and GetTextRect
// both start the name from it.
int32_t RendererList::ImageColumnWidth(BrowserCell& cell) {
  if (fPane == nullptr)
    return 0;
  const int32_t size = fPane->GetThumbnailSize();
  int32_t extra = 0;
  if (cell.IsStackTop() || cell.IsInCollapsedStack()) {
    // The one-pixel bitmap is there only to measure text, as no drawing context is at hand here.
    Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
    const int32_t badge = StackBadgeSize(cell, measure).x;
    // Only the part of the badge that is wider than the thumbnail is added. With a padding of 4, a
    // thumbnail of 16 and a badge of 24, the column is 8 + 16 + 8 = 32 wide.
    if (badge > size)
      extra = badge - size;
  }
  return 2 * fPane->Layout().GetCellPadding().x + size + extra;
}

// Sets fNameColumn and fCentredText, which the other columns read for their vertical position.
// They belong to the renderer, not the cell, so they hold for the cell laid out last. The cell's
// image measure must be up to date first, as its height and top decide the result.
void RendererList::LayoutNameColumn(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr)
    return;
  TextStyle style = fPane->GetCellTextStyle(0);
  style.font.SetStyle(0);
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  const int32_t h = measure.GetTextHeight(style.font);
  // An image lower than one line of text centres the line in the row: with a row of 20, a line of
  // 14 and an image of 12, the text starts 3 down. Otherwise the text starts level with the
  // image's top.
  if (cell.Measures().image.Height() < h) {
    fCentredText = true;
    fNameColumn.top = r.top + (r.Height() - h) / 2;
  } else {
    fCentredText = false;
    fNameColumn.top = cell.Measures().image.top;
  }
  fNameColumn.bottom = r.bottom;
  fNameColumn.left = r.left + ImageColumnWidth(cell);
  fNameColumn.right = r.right - kListNameEndGap;
}

// The left and right edges are counted from 0, not from r.left, so the name column stays in place
// when the row's rect is shifted. A first column 200 wide with an image column of 32 gives 32 to
// 200.
CRectL RendererList::GetTextRect(BrowserCell& cell, const CRectL& r) {
  ListViewHeader* header = GetHeader();
  HeaderCell* name = header != nullptr ? header->GetHeaderCell(0) : nullptr;
  if (name == nullptr)
    return CRectL();
  const int32_t x = ImageColumnWidth(cell);
  const int32_t w = name->GetWidth() - x;
  // An existing layout is reused even if it was made for another cell, so callers that move to a
  // new cell call LayoutNameColumn first, as GetNameRect and DrawRow do.
  if (fNameColumn.IsEmpty())
    LayoutNameColumn(cell, r);
  return CRectL(x, fNameColumn.top, x + w, fNameColumn.bottom);
}

CRectL RendererList::GetNameRect(BrowserCell& cell, const CRectL& r) {
  if (r.IsEmpty() || fPane == nullptr)
    return CRectL();
  // The order matters: the thumbnail rect refreshes the image measure, the layout reads that
  // measure, and the text rect reads the layout.
  GetThumbnailRect(cell, r);
  LayoutNameColumn(cell, r);
  const CRectL t = GetTextRect(cell, r);
  const int32_t line = fPane->GetNameLineHeight();
  // Whether the name takes two lines was decided by the last DrawNameColumn call, not here.
  cell.MeasuresToWrite().nameRect =
      CRectL(t.left, t.top, t.right, t.top + (fTwoLineNames ? 2 * line : line));
  return cell.Measures().nameRect;
}

// Searches the rects that DrawRatingColumn stored when the cell was last drawn, so a cell not
// drawn yet has none to hit. All four edges count as inside, and rect is left untouched on a miss.
bool RendererList::HitTestRating(BrowserCell& cell, const CPointL& point, CRectL& rect) {
  for (const CRectL& r : cell.Measures().hitRects)
    if (r.left <= point.x && point.x <= r.right && r.top <= point.y && point.y <= r.bottom) {
      rect = r;
      return true;
    }
  return false;
}

// Drawing ----------------------------------------------------------------------------------

void RendererList::DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index, const CRectL& rect,
                            Draw2DContext& context) {
  // 0 means that no stripe has been chosen yet. Once set, the stripe is kept, and the stack pile
  // paints its cards with the same one.
  if (cell.Measures().rowStripe == 0)
    cell.MeasuresToWrite().rowStripe = (index % 2 != 0) ? 1 : 2;
  // The stripe has to go down before the base class draws the cell, or it would cover the content.
  context.DrawBox(rect, GetRowFill(cell.Measures().rowStripe));
  BrowserCellRenderer::DrawCell(cell, pane, index, rect, context);
}

void RendererList::DrawCellBackground(BrowserCell& cell, int32_t index, const CRectL& frame,
                                      const CRectL& rect, Draw2DContext& context) {
  if (fPane == nullptr)
    return;
  CRectL r = rect;
  // Only the left edge moves with the header's scroll offset. The right edge stays at the row's
  // end.
  if (ListViewHeader* header = GetHeader())
    r.left -= header->GetScrollOffset();
  // The drop target's highlight replaces the selection fill rather than adding to it. The test for
  // a non-negative index keeps a negative cell index from matching a negative drop index.
  if (index == fPane->Drags().GetDropCellIndex() && index >= 0) {
    context.DrawBox(r, GetRoundedHiliteFill(IsSheetInactive(fPane)));
    return;
  }
  if (!cell.IsSelected())
    return;
  BoxStyle box = GetUICellSelectionFill(0);
  // Frames lower than 150 get a fixed corner radius of 6 in place of the one the selection style
  // brings.
  if (frame.Height() < 150)
    box.radius = box.extra = 6;
  context.DrawBox(r, box);
}

// Applies the scroll offset itself, so callers pass an unshifted rect.
void RendererList::DrawStackGroupFrame(Draw2DContext& context, const CRectL& rect, bool emphasised) {
  CRectL r = rect;
  if (ListViewHeader* header = GetHeader())
    r.left -= header->GetScrollOffset();
  BoxStyle box = GetUICellSelectionFill(0);
  const bool dark = IsUIDark();
  // The selection style serves only as a base. Its fill colours and flags are cleared so that the
  // border alone is left and the card beneath stays visible.
  box.topColor = box.bottomColor = 0;
  box.flags = 0;
  box.borderWidth = 1;
  box.borderColor =
      emphasised ? (dark ? 0xFFA5A5A5u : 0xFF353535u) : (dark ? 0xFFCCCCCCu : 0xFF333333u);
  if (r.Height() < 150)
    box.radius = box.extra = 6;
  context.DrawBox(r, box);
}

// Draws two overlapping cards and shrinks r to the front one, so the caller goes on with the
// smaller rect. With an r of 100 by 40 at the origin and an inset of 4, the back card covers 4,4
// to 100,40 and the front one 0,0 to 96,36.
void RendererList::DrawStackPile(BrowserCell& cell, CRectL& r, Draw2DContext& context) {
  ListViewHeader* header = GetHeader();
  if (fPane == nullptr || header == nullptr)
    return;
  const int32_t d = fPane->GetCellInset();
  const CRectL back(r.left + d, r.top + d, r.right, r.bottom);
  context.DrawBox(back, GetRowFill(cell.Measures().rowStripe));
  if (cell.IsWholeStackSelected()) {
    // The selection needs a shifted copy, because back itself is still passed unshifted to
    // DrawStackGroupFrame, which takes the offset off on its own.
    CRectL shown = back;
    shown.left -= header->GetScrollOffset();
    BoxStyle selection = GetUICellSelectionFill(IsSheetInactive(fPane) ? 1 : 0);
    if (r.Height() < 150)
      selection.radius = selection.extra = 6;
    context.DrawBox(shown, selection);
  }
  DrawStackGroupFrame(context, back, !cell.IsWholeStackSelected());
  r.right -= d;
  r.bottom -= d;
  // The stored bounds follow the front card, so they match the rect handed back to the caller.
  cell.MeasuresToWrite().bounds = r;
  // The front card comes last and without a border, covering the back one except for the strips at
  // its right and bottom.
  BoxStyle front = GetRowFill(cell.Measures().rowStripe);
  front.borderWidth = 0;
  context.DrawBox(r, front);
}

void RendererList::DrawStackCountBadge(BrowserCell& cell, Draw2DContext& context, const CRectL& r) {
  KelvraStack* stack = cell.GetStack();
  const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UIMicroBold);
  if (stack == nullptr || font == nullptr)
    return;
  const CPointL size = StackBadgeSize(cell, context);
  // The left edge is a fixed position, not one relative to r.left, so the badge stays beside the
  // image column's start. In rows with centred text the badge is centred too: a badge 16 high in a
  // row of 20 starts 2 down.
  int32_t top = r.top + 4, left = 4;
  if (fCentredText) {
    top = r.top + (r.Height() - size.y) / 2;
    left = 3;
  }
  const CRectL badge(left, top, left + size.x, top + size.y);
  const float fill = GetBadgeFillGrey(), ink = GetBadgeTextGrey();
  context.SetFillGray(fill, 0.8f);
  context.FillRoundRect(badge, size.y / 2);
  context.SetStrokeGray(ink, 1.0f);
  context.SetLineWidth(1);
  context.StrokeRoundRect(badge, size.y / 2);
  const CString text(std::to_string(stack->GetMemberCount()).c_str());
  context.DrawText(text, badge, *font, 2, 2, ink, ink, ink, 1.0f, false, 0);
  // Stored only when a badge was really drawn. The early return above leaves the previous measure
  // as it was.
  cell.MeasuresToWrite().stackBadge = badge;
}

void RendererList::DrawThumbnail(BrowserCell& cell, const CRectL& r, Draw2DContext& context) {
  BrowserCellRenderer::DrawThumbnail(cell, r, context);
  // The rect measured earlier is reused, and worked out again only when it is empty.
  const CRectL image =
      cell.Measures().image.IsEmpty() ? GetThumbnailRect(cell, r) : cell.Measures().image;
  cell.DrawImage(context, image, false);
}

void RendererList::DrawAnnotations(BrowserCell& cell, int32_t index, const CRectL& frame,
                                   const CRectL& r, Draw2DContext& context, int32_t) {
  // A row that is the drop target is drawn with the text style of a selected one.
  DrawRow(cell, context, frame, fPane != nullptr && index == fPane->Drags().GetDropCellIndex());
  CalcInfoRect(cell, frame);
}

// The criterion picks the source: an XMP property first, then a script property of infoset kind 0,
// and otherwise the field named by key. An empty result leaves the column blank, as DrawRow skips
// it.
CString RendererList::GetColumnText(BrowserCell& cell, const CString& key,
                                    const SortCriterion& criterion) {
  const BrowserNodeRef& node = cell.GetNode();
  if (!node)
    return CString();
  CString text;
  if (!criterion.xmpProperty.IsEmpty()) {
    if (ListKeyIs(key, "keywords"))
      text = GetKeywordsText(cell);
    else
      text = KelvraCore::GetMetadataDisplayString(node, cell.GetMetadata(),
                                                  criterion.xmpNamespace.UTF8String().c_str(),
                                                  criterion.xmpProperty.UTF8String().c_str(), 0);
  } else if (!criterion.scriptProperty.IsEmpty() && criterion.infosetKind == 0) {
    // The property must have the form "a.b.c": the first two parts find the custom infoset and the
    // third names the value in it. Any other number of parts gives an empty text.
    const std::vector<std::string> parts = ListSplitAtStops(criterion.scriptProperty.UTF8String());
    if (parts.size() != 3)
      return CString();
    const boost::shared_ptr<KelvraCore::Infoset> infoset =
        node->GetInfoset(KelvraCore::kCustomInfoset, CString::FromUTF8(parts[0]),
                         CString::FromUTF8(parts[1]));
    if (!infoset)
      return CString();
    const KelvraCore::InfosetValue value = infoset->GetPropertyValue(CString::FromUTF8(parts[2]));
    // The pointer form of boost::get yields null instead of throwing when the value holds another
    // type, so values that are not strings show as blank. A string is returned at once, without
    // the adjustments by key below.
    if (const CString* s = boost::get<CString>(&value))
      return *s;
    return CString();
  } else {
    // The kind and the modification date come with their labels, which
    // are taken off below; a bare value may hold a colon of its own.
    const bool labelled = ListKeyIs(key, "document-kind", "date-modified");
    text = KelvraCore::GetFieldDisplayString(node, cell.GetMetadata(), key,
                                             labelled ? KelvraCore::FieldDisplayMode::Labelled
                                                      : KelvraCore::FieldDisplayMode::ValueOnly);
  }
  if (text.IsEmpty())
    return text;
  if (ListKeyIs(key, "document-kind")) {
    text = StripFieldLabel(text);
  } else if (ListKeyIs(key, "date-created")) {
    text = StripSeconds(text);
  } else if (ListKeyIs(key, "date-modified")) {
    // The label comes off first, so that StripSeconds is given the bare date.
    text = StripSeconds(StripFieldLabel(text));
  } else if (ListKeyIs(key, "display-path")) {
    // The column shows the folder, not the item: trailing slashes are dropped and then the last
    // component, so "/a/b/" becomes "/a". A path with no slash, or with its only slash in front,
    // gives an empty text.
    std::string path = node->GetFilePath().UTF8String();
    while (path.size() > 1 && path.back() == '/')
      path.pop_back();
    const size_t slash = path.rfind('/');
    text = CString::FromUTF8(slash == std::string::npos ? std::string() : path.substr(0, slash));
  }
  return text;
}

void RendererList::DrawRow(BrowserCell& cell, Draw2DContext& context, const CRectL& row,
                           bool highlighted) {
  ListViewHeader* header = GetHeader();
  if (fPane == nullptr)
    return;
  // While a stack is scrubbed, the cell takes on the selected look of the stack's top cell, even
  // if it is not selected itself.
  KelvraStack* stack = cell.GetStack();
  const bool selected = cell.IsSelected() || highlighted ||
                        (cell.IsStackBeingScrubbed() && stack != nullptr &&
                         stack->topCell != nullptr && stack->topCell->IsSelected());
  TextStyle style = fPane->GetCellTextStyle(selected ? 0 : 1);
  style.font.SetStyle(0);
  const float grey = IsUIDark() ? 0.8f : 0.2f;
  // Kept at 1 or more because the number of lines is found by dividing by it further down.
  const int32_t lh = std::max(1, context.GetTextHeight(style.font));
  // The metadata and the label and rating are asked for before any column reads them.
  cell.RequestMetadata();
  cell.EnsureLabelAndRating();
  // Must precede every column: the name, label, rating and text columns all take their top from
  // this layout.
  LayoutNameColumn(cell, row);
  DrawNameColumn(cell, context, row);
  HeaderCell* name = header != nullptr ? header->GetHeaderCell(0) : nullptr;
  if (name == nullptr)
    return;
  // The right edge of the name column, which does not scroll. Other columns must not draw to the
  // left of it.
  const int32_t frozen = name->GetWidth();
  // Emptied on each draw because DrawRatingColumn appends to the list. Without this, rects from
  // earlier draws would still answer hit tests.
  cell.MeasuresToWrite().hitRects.clear();
  cell.MeasuresToWrite().links.clear();
  int32_t before = 0;
  for (int32_t i = 0; i < header->GetColumnCount(); ++i) {
    HeaderCell* column = header->GetHeaderCell(i);
    if (column == nullptr)
      break;
    // The name is already drawn, so the first column only contributes its width to the running
    // offset.
    if (i == 0) {
      before += column->GetWidth();
      continue;
    }
    const int32_t x = row.left + before + kListFirstTextGap;
    const int32_t width = column->GetWidth();
    // Added before the column can be skipped, so that a hidden column still pushes the later ones
    // to their places.
    before += width;
    // A column whose text would start under the name column is left out entirely. With a name
    // column of 200 and row.left at -120, the next column's text would start at 90 and is skipped;
    // with row.left at 0 it starts at 210 and is drawn.
    if (x < frozen)
      continue;
    CRectL rect(x, fNameColumn.top, x + width - kListColumnInset, fNameColumn.bottom);
    const CString& key = column->GetKey();
    if (ListKeyIs(key, "Label", "label")) {
      DrawLabelColumn(cell, context, row, x, width);
      continue;
    }
    if (ListKeyIs(key, "Rating", "rating")) {
      DrawRatingColumn(cell, context, row, x, width);
      continue;
    }
    const CRectL image = cell.Measures().image;
    // Rows count as tall when the image's longer side reaches two text lines, so 28 for a line of
    // 14. DrawDateColumn reads this flag, so it has to be set before that call.
    fTallRows = std::max(image.Width(), image.Height()) >= 2 * lh;
    if (ListKeyIs(key, "date-created", "date-modified")) {
      DrawDateColumn(cell, context, ListKeyIs(key, "date-created") ? 0 : 1, rect, lh, style, grey);
      continue;
    }
    CString text = Tarvo::VisibleBidiControls(GetColumnText(cell, key, column->GetCriterion()));
    if (text.IsEmpty())
      continue;
    const bool isPath = ListKeyIs(key, "display-path");
    // Tall rows use as many whole lines as fit: 45 high with a line of 14 gives 3, and the rect is
    // then cut to 42 so that no partial line shows. Only a text held to one line is shortened to
    // the column's width.
    const int32_t lines = fTallRows ? std::max(1, rect.Height() / lh) : 1;
    if (lines == 1 && context.GetTextWidth(text, style.font, false) > rect.Width())
      ShortenFileName(cell, text, rect, context, style, isPath);
    rect.bottom = rect.top + (fTallRows ? lines * lh : lh);
    context.DrawText(text, rect, style.font, 1, 1, grey, grey, grey, 1.0f, false,
                     rect.Height() <= lh ? 2 : 0);
  }
}

void RendererList::DrawDateColumn(BrowserCell& cell, Draw2DContext& context, int32_t kind,
                                  CRectL rect, int32_t lh, const TextStyle& style, float grey) {
  // A date gets two lines only in a tall row whose rect has room for both. Otherwise the rect,
  // passed by value, is cut to one line.
  const bool single = !(fTallRows && rect.Height() >= 2 * lh);
  if (single)
    rect.bottom = rect.top + lh;
  DrawDateTextAligned(cell.GetNode(), cell.GetMetadata(), kind, context, rect, style, grey, 1, 1,
                      single ? 1 : 0, true);
}

void RendererList::DrawNameColumn(BrowserCell& cell, Draw2DContext& context, const CRectL& row) {
  CRectL t = GetTextRect(cell, row);
  // Nothing is drawn for a cell being edited, but the whole text rect is still stored as the
  // name's place.
  if (cell.IsBeingEdited() || !cell.GetNode() || t.IsEmpty()) {
    cell.MeasuresToWrite().nameRect = t;
    return;
  }
  const TextStyle& style = GetContentTextStyle(cell.IsSelected());
  const int32_t h = context.GetTextHeight(style.font);
  const int32_t line = h + 3;
  // Each line takes the text height plus 3, so a text 14 high needs 34 for two lines. The flag
  // stays set for GetNameRect to use later.
  fTwoLineNames = t.Height() >= 2 * line;
  t.bottom = t.top + (fTwoLineNames ? 2 * line : line);
  DrawNameText(cell, cell.GetNode()->GetName(), t, context, style, IsUIDark() ? 0.8f : 0.2f, line,
               fTwoLineNames ? 2 : 1, 1, 1);
  cell.MeasuresToWrite().nameRect = t;
}

// Leaves its result in fRowFont and fRowFontHeight, which DrawLabelColumn reads right after the
// call. Text no higher than the rating row keeps the small font and that row's height.
void RendererList::FitRowFont(const CRectL& row, Draw2DContext& context) {
  const Tarvo::CFont* small = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  Tarvo::CFont font = small != nullptr ? *small : Tarvo::CFont();
  int32_t h = context.GetTextHeight(font);
  int32_t hf = kListRatingHeight;
  if (h > kListRatingHeight) {
    const int32_t b = static_cast<int32_t>(GetUICellSelectionFill(1).borderWidth);
    // Shrinks the font a size at a time until it fits inside the selection border, stopping at
    // size 5 even if it still does not fit. With a border of 2, a row of 20 leaves 20 - 2 - 4 - 2
    // = 12 for the text.
    while (font.GetSize() > 5 && row.Height() - (b / 2) * 2 - 2 * b - 2 < h) {
      font.SetSize(font.GetSize() - 1);
      h = context.GetTextHeight(font);
    }
    hf = h + 2;
  }
  fRowFont = font;
  fRowFontHeight = hf;
}

int32_t RendererList::MeasureLabelWidth(BrowserCell& cell, Draw2DContext& context) {
  const Tarvo::CFont* small = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  const CString label = cell.GetLabel();
  if (label.IsEmpty())
    return 0;
  // Measured in the unshrunk small font, so the width can exceed what DrawLabelColumn draws in a
  // low row.
  return context.GetTextWidth(label, small != nullptr ? *small : Tarvo::CFont(), false);
}

void RendererList::DrawLabelColumn(BrowserCell& cell, Draw2DContext& context, const CRectL& row,
                                   int32_t x, int32_t width) {
  // Has to run before the rect is built, since the label's height and centring depend on the font
  // it picks.
  FitRowFont(row, context);
  const int32_t top =
      fCentredText ? row.top + (row.Height() - fRowFontHeight) / 2 : fNameColumn.top;
  const CRectL rect(x, top, x + width - kListColumnInset, top + fRowFontHeight);
  const CString label = cell.GetLabel();
  if (!label.IsEmpty())
    context.DrawLabelBadge(label, rect, fRowFont, true, !IsUIDark());
}

void RendererList::DrawRatingColumn(BrowserCell& cell, Draw2DContext& context, const CRectL& row,
                                    int32_t x, int32_t width) {
  const int32_t top = fCentredText ? row.top + (row.Height() - kListRatingHeight) / 2 : fNameColumn.top;
  int32_t height = kListRatingHeight;
  const int32_t text = ListSmallFontHeight(context);
  // The row grows to the small font's height only if it still ends within the name column. The top
  // stays where the default height put it.
  if (text > height && top + text <= fNameColumn.bottom)
    height = text;
  const CRectL rect(x, top, x + width - kListColumnInset, top + height);
  // Stored before the rating is looked at, so a rejected cell can be hit as well.
  cell.MeasuresToWrite().hitRects.push_back(rect);
  const int32_t value = cell.GetShownRating();
  // A negative rating stands for a rejected item and shows the reject label in place of the
  // glyphs.
  if (value < 0) {
    context.DrawRejectLabel(rect, false);
    return;
  }
  context.DrawRatingGlyphs(value, rect, UseLightLabelText(cell) ? 1 : 0, cell.IsSelected(), false,
                           true, cell.IsRatingTracked(), false, true);
}

} // namespace KelvraUI
