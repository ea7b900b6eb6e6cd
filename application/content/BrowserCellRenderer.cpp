//===- application/content/BrowserCellRenderer.cpp - Cell drawing order ----===//
#include "application/content/BrowserCellRenderer.h"

#include <algorithm>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/CellTexts.h"
#include "application/content/Draw2DContext.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/XmlStack.h"
#include "application/shell/InterfaceTheme.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/text/DisplayText.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// Uses just the size of rect; its position is ignored. The result lies inside frame, is never
// enlarged, and collapses to a zero-size rectangle at the frame's top left corner when either
// input has no area.
CRectL CentreRectIn(const CRectL& rect, const CRectL& frame) {
  const int64_t w = rect.Width(), h = rect.Height();
  // The sides are widened to 64 bits because they are multiplied together below, where large
  // images would overflow 32 bits.
  const int64_t fw = frame.Width(), fh = frame.Height();
  if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0)
    return CRectL(frame.left, frame.top, frame.left, frame.top);
  if (w <= fw && h <= fh) {
    const auto left = static_cast<int32_t>(frame.left + (fw - w) / 2);
    const auto top = static_cast<int32_t>(frame.top + (fh - h) / 2);
    return CRectL(left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h));
  }
  // Scaled down by the tighter side, centred on the other.
  int64_t sw = fw, sh = fh;
  // Cross-multiplied comparison of the aspect ratios, which avoids fractions. For 300x200 in a
  // 150x150 frame, 45000 > 30000, so the width fills the frame, the height becomes 200 * 150 / 300
  // = 100, and the image sits 25 below the frame's top. The minimum of 1 keeps a very thin image,
  // such as 1000x1, from rounding away to nothing.
  if (w * fh > h * fw)
    sh = std::max<int64_t>(1, h * fw / w);
  else
    sw = std::max<int64_t>(1, w * fh / h);
  const auto left = static_cast<int32_t>(frame.left + (fw - sw) / 2);
  const auto top = static_cast<int32_t>(frame.top + (fh - sh) / 2);
  return CRectL(left, top, left + static_cast<int32_t>(sw), top + static_cast<int32_t>(sh));
}

// Drawing ---------------------------------------------------------------------------

void BrowserCellRenderer::DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index,
                                   const CRectL& rect, Draw2DContext& context) {
  // Painting runs from back to front: the stack pile if there is one, then background,
  // neighbouring frame, annotations and badge. Each step may record rectangles in the cell's
  // measures, which hit testing and later steps read back.
  if (fPane == nullptr || pane.GetRenderer() == nullptr)
    return;
  CRectL r = rect;
  cell.MeasuresToWrite().bounds = r;
  // A hidden member takes this path just while it stands in for its collapsed stack, that is
  // during playback, scrubbing, or when a stack frame cell is set.
  const bool stackPath =
      cell.GetStackNumber() >= 1 &&
      (cell.IsCollapsedStackTop() ||
       (cell.IsInCollapsedStack() &&
        (cell.IsStackPlaying() || cell.IsStackBeingScrubbed() || cell.GetStackFrameCell() != nullptr)));
  if (stackPath) {
    // Shrinks r to the front card of the pile, so everything drawn after it lands on that card.
    // The untouched rect still goes along as the outer frame.
    DrawStackPile(cell, r, context);
    // A true result means playback has drawn the cell, so the ordinary background, image and badge
    // are skipped.
    if (DrawStackPlayback(cell, index, rect, context))
      return;
  } else if (pane.IsDetailsView()) {
    r = CRectL(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  }
  // Called for its side effect: it stores the image and image frame rectangles in the cell's
  // measures. The returned rectangle is not needed here.
  GetThumbnailRect(cell, r);
  DrawCellBackground(cell, index, rect, r, context);
  DrawThumbnail(cell, r, context);
  DrawAnnotations(cell, index, rect, r, context, pane.GetThumbnailSize());
  DrawStackBadge(cell, index, rect, r, context, pane.GetThumbnailSize());
}

void BrowserCellRenderer::DrawCellBackground(BrowserCell& cell, int32_t index, const CRectL& frame,
                                             const CRectL& rect, Draw2DContext& context) {
  if (fPane == nullptr)
    return;
  // The drop highlight replaces the selection fill and does not depend on the cell being selected.
  // A negative index never counts as the drop target.
  if (index >= 0 && index == fPane->Drags().GetDropCellIndex()) {
    context.DrawBox(rect, GetRoundedHiliteFill(IsSheetInactive(fPane)));
    return;
  }
  if (!cell.IsSelected())
    return;
  BoxStyle box = GetCellSelectionFill(IsSheetInactive(fPane) ? 1 : 0);
  // The corner size follows the height of the outer frame, not of rect, which may already have
  // been inset or shrunk by the pile.
  if (frame.Height() < 150)
    box.radius = box.extra = 6;
  context.DrawBox(rect, box);
}

void BrowserCellRenderer::DrawThumbnail(BrowserCell& cell, const CRectL& r, Draw2DContext& context) {
  KelvraStack* stack = cell.GetStack();
  // Paints the neighbouring frame of a closed, idle stack with onion skinning on. All other cells
  // leave here with nothing drawn.
  if (fPane == nullptr || stack == nullptr || stack->expanded || stack->playing ||
      stack->onionSkin == 0)
    return;
  // The neighbouring frame shows through: the first hidden member behind a
  // top, the member before a member (or the top before the first).
  Tarvo::CCellList* hidden = fPane->GetHiddenBlock();
  BrowserCell* source = nullptr;
  if (stack->topCell == &cell) {
    const long first = fPane->FindFirstHiddenMember(hidden, cell.GetStackNumber());
    BrowserCell* found = first >= 0 ? fPane->GetHiddenCell(first) : nullptr;
    // The stack number is compared again, so a cell of some other stack is never shown through
    // this one.
    if (found != nullptr && found->GetStackNumber() == cell.GetStackNumber())
      source = found;
  } else {
    // Hidden members are looked up by their position in the hidden block. If the entries there
    // belong to stacks 1, 1, 2, the third has a stack 1 cell before it, so it is the first hidden
    // member of stack 2 and its source becomes that stack's top.
    const long i = BrowserPane::IndexOfCell(hidden, &cell);
    if (i < 0)
      return;
    BrowserCell* before = i > 0 ? fPane->GetHiddenCell(i - 1) : nullptr;
    source = before != nullptr && before->GetStackNumber() == cell.GetStackNumber() ? before
                                                                                     : stack->topCell;
  }
  // A cell must not be painted as its own neighbour.
  if (source == nullptr || source == &cell)
    return;
  // The source is laid out inside this cell's r, so its own image and image frame measures are
  // overwritten with positions from this cell.
  const CRectL image = GetThumbnailRect(*source, r);
  if (!image.IsEmpty())
    source->DrawImage(context, image, false);
}

// Stacks ----------------------------------------------------------------------------------------

void BrowserCellRenderer::DrawStackGroupFrame(Draw2DContext& context, const CRectL& rect,
                                              bool emphasised) {
  // Starts from the selection style to inherit its shape, then clears the fill colours and flags
  // so that the border is what remains.
  BoxStyle box = GetCellSelectionFill(0);
  const bool dark = IsImageBackdropDark();
  box.topColor = box.bottomColor = 0;
  box.flags = 0;
  box.borderWidth = 1;
  box.borderColor = emphasised ? (dark ? 0xFFA5A5A5u : 0xFF353535u) : (dark ? 0xFFCCCCCCu : 0xFF333333u);
  if (rect.Height() < 150)
    box.radius = box.extra = 6;
  context.DrawBox(rect, box);
}

void BrowserCellRenderer::DrawStackPile(BrowserCell& cell, CRectL& r, Draw2DContext& context) {
  if (fPane == nullptr)
    return;
  // The pile is two overlapping cards offset by the cell inset d. With r = (0,0,200,200) and d =
  // 6, the back card is (6,6,200,200) and the front card (0,0,194,194), which leaves a strip of
  // the back card visible on the right and bottom.
  const int32_t d = fPane->GetCellInset();
  const CRectL back(r.left + d, r.top + d, r.right, r.bottom);
  context.DrawBox(back, GetImageBackdropFill());
  // Both cards take their fill radius from this style, which is chosen from the height of r before
  // it shrinks.
  BoxStyle selection = GetCellSelectionFill(IsSheetInactive(fPane) ? 1 : 0);
  if (r.Height() < 150)
    selection.radius = selection.extra = 6;
  const bool whole = cell.IsWholeStackSelected();
  // The selection goes over the backdrop fill of the back card and before the front card, so it
  // shows just along the exposed strip.
  if (whole)
    context.DrawBox(back, selection);
  DrawStackGroupFrame(context, back, !whole);
  // r is the caller's rectangle; from here on it means the front card, and the recorded bounds are
  // replaced to match.
  r.right -= d;
  r.bottom -= d;
  cell.MeasuresToWrite().bounds = r;
  BoxStyle front;
  // Clamping keeps the level within one byte. Multiplying by 0x010101 then copies that byte into
  // the three colour channels: a level of 0.5 gives 127, or 0xFF7F7F7F. Without the clamp, a
  // larger value would spill into the neighbouring channels.
  const auto grey = static_cast<uint32_t>(std::clamp(GetImageBackdropLevel(), 0.0f, 1.0f) * 255.0f);
  front.topColor = front.bottomColor = 0xFF000000u | grey * 0x010101u;
  front.radius = selection.radius;
  front.extra = selection.extra;
  context.DrawBox(r, front);
  DrawStackGroupFrame(context, r, false);
}

// Badge fill and text grey are opposites, so the count stays readable: white with black digits on
// a dark backdrop, black with white digits on a light one. Change them as a pair.
float BrowserCellRenderer::GetBadgeFillGrey() { return IsImageBackdropDark() ? 1.0f : 0.0f; }
float BrowserCellRenderer::GetBadgeTextGrey() { return IsImageBackdropDark() ? 0.0f : 1.0f; }

void BrowserCellRenderer::DrawStackBadge(BrowserCell& cell, int32_t, const CRectL&, const CRectL& r,
                                         Draw2DContext& context, int32_t) {
  // The top of an expanded stack gets a badge too, as do hidden members that are drawn in place of
  // a collapsed stack.
  if (cell.IsStackTop() || cell.IsInCollapsedStack())
    DrawStackCountBadge(cell, context, r);
}

void BrowserCellRenderer::DrawStackCountBadge(BrowserCell& cell, Draw2DContext& context,
                                              const CRectL& r) {
  KelvraStack* stack = cell.GetStack();
  const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UIMicroBold);
  // Leaving here keeps whatever badge rectangle was recorded earlier.
  if (stack == nullptr || font == nullptr)
    return;
  const CString text(std::to_string(stack->GetMemberCount()).c_str());
  const int32_t h = context.GetTextHeight(*font);
  // The badge is a pill of height d and width d + w, with the corner radius half its height. With
  // a text height of 10 and a text width of 6, lift is 11 and d is 12, so the pill is 18 by 12
  // with radius 6, leaving half of d free on each side of the digits.
  const auto lift = static_cast<int32_t>(h * 1.1);
  const int32_t d = lift + 1;
  const int32_t w = context.GetTextWidth(text, *font, false);
  const CRectL badge(r.left + 4, r.top + 4, r.left + d + w + 4, r.top + lift + 5);
  const float fill = GetBadgeFillGrey(), ink = GetBadgeTextGrey();
  context.SetFillGray(fill, 0.8f);
  context.FillRoundRect(badge, d / 2);
  context.SetStrokeGray(ink, 1.0f);
  context.SetLineWidth(1);
  context.StrokeRoundRect(badge, d / 2);
  context.DrawText(text, badge, *font, 2, 2, ink, ink, ink, 1.0f, false, 0);
  cell.MeasuresToWrite().stackBadge = badge;
}

void BrowserCellRenderer::DrawStackGroups(BrowserPane& pane, const CRectL& range,
                                          Draw2DContext& context) {
  constexpr int32_t kOpenEnd = 50;
  const long count = pane.GetShownCellCount();
  const int32_t columns = pane.Matrix().x;
  // Returns 0 for whatever gets no group frame: indexes out of range, cells without a stack, and
  // collapsed tops, which already have their pile. The range check lets callers ask about index -
  // 1 or lastIndex + 1 freely.
  auto stackOf = [&](long index) -> int32_t {
    BrowserCell* cell = index >= 0 && index < count ? pane.GetShownCell(index) : nullptr;
    if (cell == nullptr || cell->GetStackNumber() <= 0 || cell->GetStack() == nullptr ||
        cell->IsCollapsedStackTop())
      return 0;
    return cell->GetStackNumber();
  };
  // Rows run through range.bottom inclusive. Just the vertical extent of range is used; each row
  // is scanned across all its columns, so a run is measured in full even when part of it needs no
  // redraw.
  for (int32_t row = range.top; row <= range.bottom; ++row) {
    int32_t column = 0;
    while (column < columns) {
      const long index = pane.CellToIndex(CPointL(column, row));
      const int32_t number = stackOf(index);
      if (number == 0) {
        ++column;
        continue;
      }
      // Extends the run while the next cell in the row has the same stack number, so one frame
      // encloses neighbouring members instead of one frame per cell.
      int32_t last = column;
      while (last + 1 < columns && stackOf(pane.CellToIndex(CPointL(last + 1, row))) == number)
        ++last;
      const long lastIndex = pane.CellToIndex(CPointL(last, row));
      CRectL g = pane.GetCellRect(CPointL(column, row));
      const CRectL end = pane.GetCellRect(CPointL(last, row));
      g.right = end.right;
      // A run that goes on from the row before, or onto the next, is left
      // open at that edge.
      if (column == 0 && stackOf(index - 1) == number)
        g.left -= kOpenEnd;
      // Pushing the side out by kOpenEnd moves its border away from the cells. With 4 columns and
      // a stack at indexes 2 to 5, the first row frames columns 2 and 3 with the right side pushed
      // out, and the next row frames columns 0 and 1 with the left side pushed out.
      if (last == columns - 1 && stackOf(lastIndex + 1) == number)
        g.right += kOpenEnd;
      DrawStackGroupFrame(context, g, false);
      // Continues after the run, so no cell is framed twice.
      column = last + 1;
    }
  }
}

void BrowserCellRenderer::DrawGridLines(BrowserPane& pane, const CRectL& area,
                                        Draw2DContext& context) {
  const CPointL size = pane.ActualCellSize();
  const CPointL gap = pane.CellSpacing();
  const CRectL margins = pane.FrameSize();
  const CRectL view = pane.Bounds();
  // The sum of cell size and gap is both a divisor and the loop step below; zero or less would
  // divide by zero or never reach the end of the area.
  if (size.x + gap.x <= 0 || size.y + gap.y <= 0)
    return;
  const float level = GetImageBackdropLevel();
  // Lines are shifted 0.2 away from the backdrop, darker on light and lighter on dark. Switching
  // at 0.47 keeps the result within 0 to 1 for any level in that range: 0.47 gives 0.27 and 0.46
  // gives 0.66.
  const float grey = level >= 0.47f ? level - 0.2f : level + 0.2f;
  context.SetFillGray(grey, 1);
  // Starts near the first gap that can touch the area rather than at column 0. With a margin of
  // 10, cells of 100, gaps of 4 and a view starting at 0, the strips span 6 to 10, 110 to 114, and
  // so on. The loop has no end condition of its own; it stops at the first strip beyond the area.
  for (int64_t c = std::max<int64_t>(0, (area.left - margins.left) / (gap.x + size.x));; ++c) {
    const auto right = static_cast<int32_t>(margins.left + view.left + c * (gap.x + size.x));
    const int32_t left = right - gap.x;
    if (left >= area.right)
      break;
    context.FillRect(CRectL(left, area.top, right, area.bottom));
  }
  for (int64_t r = std::max<int64_t>(0, (area.top - margins.top) / (gap.y + size.y));; ++r) {
    const auto bottom = static_cast<int32_t>(margins.top + view.top + r * (gap.y + size.y));
    const int32_t top = bottom - gap.y;
    if (top >= area.bottom)
      break;
    context.FillRect(CRectL(area.left, top, area.right, bottom));
  }
}

// Geometry ------------------------------------------------------------------------------

CPointL BrowserCellRenderer::CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) {
  if (fPane == nullptr)
    return CPointL(0, 0);
  const TextStyle unselected = GetContentTextStyle(false);
  const TextStyle selected = GetContentTextStyle(true);
  // Text can be measured only through a context, so a one-pixel bitmap serves for that and is
  // never shown.
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  const int32_t metadataHeight = measure.GetTextHeight(unselected.font);
  const int32_t s = pane.Layout().ClampThumbnailSize(thumbnailSize);
  TextStyle nameSelected = selected, nameUnselected = unselected;
  // Names use a smaller font below 100 and a larger one from 151; sizes 100 to 150 keep the
  // theme's size. Metadata text keeps its size throughout.
  const int32_t delta = s < 100 ? -1 : s >= 151 ? 1 : 0;
  if (delta != 0) {
    AdjustThemeFontSize(nameSelected.font, delta);
    AdjustThemeFontSize(nameUnselected.font, delta);
  }
  const int32_t nameHeight = measure.GetTextHeight(nameUnselected.font);
  // Besides returning a size, this method hands the pane its text styles and line heights, each
  // with 2 pixels of leading, so calling it changes the pane.
  pane.SetCellTextStyles(selected, unselected, nameSelected, nameUnselected, metadataHeight + 2,
                         nameHeight + 2);
  if (s < 150)
    fTwoLineNames = true;
  // Uses the clamped size, not the requested one: a clamped size of 120 gives a 126x126 cell.
  return CPointL(s + 6, s + 6);
}

CRectL BrowserCellRenderer::GetThumbnailRect(BrowserCell& cell, const CRectL& r) {
  // An empty r leaves the recorded measures untouched.
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  // Stands in as a square until usable pixels are available, so the cell still has a layout.
  int32_t width = 256, height = 256;
  boost::shared_ptr<Velmira::Pixels> pixels;
  bool draft = false, fromThumbnail = false;
  const BrowserNodeRef& node = cell.GetNode();
  if (cell.GetImagePixels(true, pixels, draft, fromThumbnail) && pixels && pixels->error == 0 &&
      pixels->width > 0 && pixels->height > 0) {
    width = static_cast<int32_t>(pixels->width);
    height = static_cast<int32_t>(pixels->height);
    int32_t rotation = 1;
    // Orientations 5 to 8 turn the image on its side, so width and height trade places before the
    // aspect is used.
    if (node && node->GetRotation(&rotation, KelvraCore::CallbackRef()) && rotation >= 5 &&
        rotation <= 8)
      std::swap(width, height);
  }
  int32_t itemWidth = 0, itemHeight = 0;
  if (node)
    node->GetDimensions(&itemWidth, &itemHeight, KelvraCore::CallbackRef());
  // As large as the item itself, with the pixels' aspect.
  if (width < height && itemHeight > 0) {
    width = static_cast<int32_t>(int64_t{width} * itemHeight / height);
    height = itemHeight;
  } else if (itemWidth > 0) {
    height = static_cast<int32_t>(int64_t{itemWidth} * height / width);
    width = itemWidth;
  }
  const CRectL frame = GetImageFrameRect(cell, r);
  cell.MeasuresToWrite().image = CentreRectIn(CRectL(0, 0, width, height), frame);
  return cell.Measures().image;
}

CRectL BrowserCellRenderer::GetImageFrameRect(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  // r supplies just the top left corner; the extent comes from the pane. With a thumbnail size of
  // 120 the frame is 112 wide, starting 3 pixels in.
  const int32_t left = r.left + 3, top = r.top + 3;
  cell.MeasuresToWrite().imageFrame = CRectL(left, top, left + fPane->GetThumbnailSize() - 8,
                                             top + fPane->GetNaturalCellExtent() - 8);
  return cell.Measures().imageFrame;
}

bool BrowserCellRenderer::HitTestRating(BrowserCell& cell, const CPointL& point, CRectL& rect) {
  // rect is filled in even when the point misses. All four edges count as inside.
  rect = GetRatingRect(cell, CRectL());
  return rect.left <= point.x && point.x <= rect.right && rect.top <= point.y &&
         point.y <= rect.bottom;
}

bool BrowserCellRenderer::UseLightLabelText(BrowserCell& cell) {
  return !cell.GetLabel().IsEmpty() && IsImageBackdropDark();
}

CRectL BrowserCellRenderer::CalcInfoRect(BrowserCell& cell, const CRectL& r) {
  if (r.IsEmpty())
    return CRectL();
  // Stored because GetTipRect takes its size from this area, so it has to be calculated before a
  // tip is placed.
  cell.MeasuresToWrite().textArea = GetTextRect(cell, r);
  return cell.Measures().textArea;
}

CRectL BrowserCellRenderer::GetTipRect(BrowserCell& cell, const CPointL& point) {
  const CRectL& a = cell.Measures().textArea;
  return CRectL(point.x, point.y, point.x + a.Width(), point.y + a.Height());
}

// Text pieces -------------------------------------------------------------------------

void BrowserCellRenderer::DrawTextLine(const CString& text, const CRectL& rect,
                                       Draw2DContext& context, const TextStyle& style, float grey,
                                       int32_t hAlign, int32_t vAlign, int32_t truncation) {
  if (text.IsEmpty())
    return;
  context.DrawText(text, rect, style.font, hAlign, vAlign, grey, grey, grey, 1, false, truncation);
}

namespace {

// Base name and extension (with its "."); containers and names without an
// extension are all base.
void SplitCellName(const BrowserCell& cell, const CString& text, bool keepExtension, CString& base,
               CString& extension) {
  // The defaults come first, so each early return leaves a complete split with an empty extension.
  base = text;
  extension = CString();
  if (!keepExtension || (cell.GetNode() && cell.GetNode()->IsContainer()))
    return;
  CString name, ext;
  text.FileNameExtension(name, ext, true);
  if (ext.IsEmpty())
    return;
  // The dot goes with the extension, so the shortening and splitting code can treat it as one
  // unbroken piece.
  base = name;
  extension = CString::FromUTF8("." + ext.UTF8String());
}

// Splits UTF-8 by the lead byte, so that cutting a name never breaks a character: the two bytes of
// "é" stay in one entry. Joining the entries gives back the input exactly.
std::vector<std::string> NameCharacters(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    // A sequence cut off at the end of the string takes just the bytes that are left.
    n = std::min(n, utf8.size() - i);
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

} // namespace

void BrowserCellRenderer::ShortenFileName(const BrowserCell& cell, CString& text,
                                          const CRectL& rect, Draw2DContext& context,
                                          const TextStyle& style, bool keepExtension) {
  // Text that fits is left as it is; otherwise text is replaced in place, with the ellipsis in the
  // middle and the extension passed separately.
  if (context.GetTextWidth(text, style.font, style.shadow != 0) <= rect.Width())
    return;
  CString base, extension;
  SplitCellName(cell, text, keepExtension, base, extension);
  text = BrowserCell::FitTextWithMiddleEllipsis(context, base, extension, style.font, rect.Width(),
                                                1, style.shadow != 0);
}

void BrowserCellRenderer::DrawDateText(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                       const boost::shared_ptr<KelvraCore::Metadata>& metadata,
                                       int32_t kind, Draw2DContext& context, const CRectL& rect,
                                       const TextStyle& style, bool force) {
  XMP_DateTime date;
  // The date is looked up first because the formatter needs it filled in. Columns of 48 pixels or
  // less show no date unless force is set.
  if (KelvraCore::GetDisplayDate(date, node, metadata, kind) && (rect.Width() > 48 || force))
    context.DrawStyledText(FormatCellDate(date, context, rect, style), rect, style);
}

void BrowserCellRenderer::DrawDateTextAligned(
    const boost::shared_ptr<KelvraCore::KelvraNode>& node,
    const boost::shared_ptr<KelvraCore::Metadata>& metadata, int32_t kind, Draw2DContext& context,
    const CRectL& rect, const TextStyle& style, float grey, int32_t hAlign, int32_t vAlign,
    int32_t truncation, bool force) {
  XMP_DateTime date;
  // Same conditions as DrawDateText, but the caller's grey, alignment and truncation are used in
  // the drawing.
  if (KelvraCore::GetDisplayDate(date, node, metadata, kind) && (rect.Width() > 48 || force))
    context.DrawText(FormatCellDate(date, context, rect, style), rect, style.font, hAlign, vAlign,
                     grey, grey, grey, 1.0f, style.shadow != 0, truncation);
}

CString BrowserCellRenderer::GetKeywordsText(BrowserCell& cell) {
  // The request has to come before the metadata is read. If there is still none, the result is an
  // empty string.
  cell.RequestMetadata();
  const boost::shared_ptr<KelvraCore::Metadata>& metadata = cell.GetMetadata();
  return metadata ? JoinKeywords(metadata->GetSortedKeywords()) : CString();
}

void BrowserCellRenderer::SplitNameInTwo(const BrowserCell& cell, const CString& text,
                                         int32_t available, Draw2DContext& context,
                                         const TextStyle& style, CString& first, CString& second) {
  CString base, extension;
  SplitCellName(cell, text, true, base, extension);
  std::vector<std::string> head = NameCharacters(base.UTF8String());
  std::string tail = extension.UTF8String();
  auto join = [](const std::vector<std::string>& chars) {
    std::string s;
    for (const std::string& c : chars)
      s += c;
    return s;
  };
  // Moves characters from the end of the base to the front of the tail until the head is narrower
  // than available. With characters 10 wide and 85 available, "holiday_beach.jpg" becomes
  // "holiday_" and "beach.jpg". The extension starts out in the tail, so it goes to the second
  // part even if the base fits. If not even one character fits, first ends up empty.
  while (!head.empty() &&
         context.GetTextWidth(CString::FromUTF8(join(head)), style.font, style.shadow != 0) >=
             available) {
    tail = head.back() + tail;
    head.pop_back();
  }
  first = CString::FromUTF8(join(head));
  second = CString::FromUTF8(tail);
}

void BrowserCellRenderer::DrawNameText(const BrowserCell& cell, const CString& name,
                                       const CRectL& rect, Draw2DContext& context,
                                       const TextStyle& style, float grey, int32_t lineHeight,
                                       int32_t mode, int32_t hAlign, int32_t vAlign) {
  // A name cannot reorder itself to pass for another.
  const CString text = Tarvo::VisibleBidiControls(name);
  const int32_t truncation = rect.Height() <= lineHeight ? 2 : 0;
  // A name that fits is drawn on one line whatever the mode. For longer names, mode 1 shortens to
  // one line, mode 2 uses two lines, and other modes draw nothing.
  if (context.GetTextWidth(text, style.font, style.shadow != 0) <= rect.Width()) {
    DrawTextLine(text, rect, context, style, grey, hAlign, vAlign, truncation);
    return;
  }
  if (mode == 1) {
    CString shortened = text;
    ShortenFileName(cell, shortened, rect, context, style, true);
    DrawTextLine(shortened, rect, context, style, grey, hAlign, vAlign, truncation);
    return;
  }
  if (mode != 2)
    return;
  // Holds back 2 pixels of the width, and stays at least 1 for very narrow rectangles.
  const int32_t available = std::max(1, rect.Width() - 2);
  if (context.GetTextWidth(text, style.font, style.shadow != 0) < available) {
    DrawTextLine(text, rect, context, style, grey, hAlign, vAlign, truncation);
    return;
  }
  CString first, second;
  SplitNameInTwo(cell, text, available, context, style, first, second);
  const int32_t h = context.GetTextHeight(style.font);
  // The first line hangs from the top and the second stands on the bottom. In a rectangle 30 high
  // with a text height of 14, they cover 0 to 14 and 16 to 30.
  DrawTextLine(first, CRectL(rect.left, rect.top, rect.right, rect.top + h), context, style, grey,
               hAlign, vAlign, 0);
  // Measured before ShortenFileName rewrites second, since afterwards the overflow could no longer
  // be seen.
  const bool wide = context.GetTextWidth(second, style.font, style.shadow != 0) >= available;
  const CRectL secondRect(rect.left, rect.bottom - h, rect.right, rect.bottom);
  ShortenFileName(cell, second, secondRect, context, style, true);
  DrawTextLine(second, secondRect, context, style, grey, hAlign, vAlign, wide ? 1 : 0);
}

} // namespace KelvraUI
