//===- application/content/RendererGrid.cpp - The thumbnail views' cells ---===//
#include "application/content/RendererGrid.h"

#include "application/content/CellTexts.h"

#include <algorithm>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/XmlStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/support/CException.h"
#include "framework/text/DisplayText.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr int32_t kGridNameInset = 6;
constexpr int32_t kGridRatingSlot = 13;
constexpr int32_t kGridBadgeStep = 17;
constexpr int32_t kGridMostBadges = 4;
constexpr int32_t kCanLabelOrRateBit = 0x20000;
constexpr uint8_t kRateableAnswerYes = 1;
// A collapsed stack's front layer lies this much inside its pile.
constexpr int32_t kStackPileInset = 7;
constexpr int32_t kScrubberStart = 64;

// The icons are made on first use and never deleted, so the references stay valid until the
// program ends.
const Tarvo::CIcon& StackButton(bool playing) {
  static const Tarvo::CIcon* play = new Tarvo::CIcon("Play14");
  static const Tarvo::CIcon* pause = new Tarvo::CIcon("Pause14");
  return playing ? *pause : *play;
}

bool GridShowsExtraLine(int line) {
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetShowExtraMetadataLine(line);
}

// Zero without the font, so GetRatingRect then keeps the height of the glyph row.
int32_t GridSmallBoldHeight() {
  const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmallBold);
  return font != nullptr ? Draw2DContext::MeasureTextHeight(*font) : 0;
}

} // namespace

// Icons take their slots first and node badges get what is left of the four. Three icons and four
// badges show one badge; with four icons or more there are none. The icons themselves are not
// limited here.
int32_t RendererGrid::CountNodeBadgesShown(int32_t icons, int32_t nodeBadges) {
  if (nodeBadges <= 0)
    return 0;
  return std::max(0, std::min(nodeBadges, kGridMostBadges - icons));
}

// Geometry ------------------------------------------------------------------------------

CPointL RendererGrid::CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) {
  CPointL size = BrowserCellRenderer::CalculateCellSize(pane, thumbnailSize);
  if (fPane == nullptr)
    return size;
  // Names get a second line only while no extra metadata line is switched on. GetTextRect and
  // DrawNameLine read this flag, so after a change to those preferences the cell size has to be
  // calculated again before they match.
  fTwoLineNames = true;
  for (int line = 1; line <= 4; ++line)
    if (GridShowsExtraLine(line))
      fTwoLineNames = false;
  if (!pane.Layout().IsThumbnailsOnly() &&
      pane.Layout().ClampThumbnailSize(thumbnailSize) > kLargestBareSize) {
    // One of the counted lines is the name, which is added below with its own height. Three lines
    // with a text height of 14 and a name height of 15 add 2 * 14 + 15 = 43, or 58 with two-line
    // names.
    size.y += (pane.GetTextLineCount() - 1) * pane.GetTextLineHeight();
    if (pane.GetTextLineCount() > 0) {
      size.y += pane.GetNameLineHeight();
      if (fTwoLineNames)
        size.y += pane.GetNameLineHeight();
    }
    // The 2 matches the gap GetRatingRect leaves between the rating and the name.
    size.y += GetRatingSize().y + 2;
  }
  return size;
}

CRectL RendererGrid::GetImageFrameRect(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  const int32_t w = r.Width(), h = r.Height();
  const int32_t extent = fPane->GetNaturalCellExtent();
  // Centres a frame 6 pixels narrower than the cell. A cell 150 wide gives 75 - 72 = 3 on the left
  // and ends at 147.
  const int32_t left = r.left + w / 2 - static_cast<int32_t>(static_cast<uint32_t>(w - 6) >> 1);
  int32_t top = r.top + 3;
  // Cells at or below kLargestBareSize have no text under them, so the frame is centred in the
  // height too instead of lying 3 pixels from the top.
  if (fPane->GetThumbnailSize() <= kLargestBareSize)
    top = r.top + h / 2 - static_cast<int32_t>(static_cast<uint32_t>(extent - 6) >> 1);
  cell.MeasuresToWrite().imageFrame = CRectL(left, top, left + w - 6, top + extent - 6);
  // Room at the right and bottom for the layers of the pile that show behind the front one.
  if (cell.IsInCollapsedStack()) {
    cell.MeasuresToWrite().imageFrame.right -= kStackPileInset;
    cell.MeasuresToWrite().imageFrame.bottom -= kStackPileInset;
  }
  return cell.Measures().imageFrame;
}

CRectL RendererGrid::GetThumbnailRect(BrowserCell& cell, const CRectL& r) {
  CRectL image = BrowserCellRenderer::GetThumbnailRect(cell, r);
  if (fPane != nullptr && !image.IsEmpty() && !fPane->Layout().IsThumbnailsOnlyActive()) {
    // Images stand on the bottom edge of the frame, so pictures of different shapes line up above
    // the rating row. A frame ending at 120 and an image ending at 100 move the image down by 20.
    // The cell's imageFrame has to be current for this.
    const int32_t down = cell.Measures().imageFrame.bottom - image.bottom;
    image.top += down;
    image.bottom += down;
  }
  cell.MeasuresToWrite().image = image;
  return image;
}

CRectL RendererGrid::GetTextRect(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  const int32_t nameHeight = fPane->GetNameLineHeight();
  // Leaves the rating slot and 4 pixels between the image area and the name.
  const int32_t top = r.top + fPane->GetNaturalCellExtent() + kGridRatingSlot + 4;
  CRectL text(r.left + kGridNameInset, top, r.right - kGridNameInset, top + nameHeight);
  if (fTwoLineNames)
    text.bottom += nameHeight;
  // The front layer of a pile is smaller, so the name begins higher and ends further left. The
  // rating row follows, since GetRatingRect measures up from this top.
  if (cell.IsInCollapsedStack()) {
    text.right -= kStackPileInset;
    text.top -= kStackPileInset;
  }
  cell.MeasuresToWrite().nameRect = text;
  return text;
}

CRectL RendererGrid::GetRatingRect(BrowserCell& cell, const CRectL& r) {
  // An empty rectangle asks for the stored result without a new layout; DrawStackPlayback uses
  // this for a stack member.
  if (r.IsEmpty())
    return cell.Measures().hitRects.empty() ? CRectL() : cell.Measures().hitRects.front();
  if (fPane == nullptr)
    return CRectL();
  const CRectL text = GetTextRect(cell, r);
  const int32_t w = r.Width();
  // Four fifths of the thumbnail size, at least as wide as the glyph row, but never wider than the
  // cell less 6. The last limit can make it narrower than the glyphs, and DrawLabelAndRating then
  // writes the rating as text.
  const int32_t width = std::min(
      std::max(GetRatingSize().x, static_cast<int32_t>(fPane->GetThumbnailSize() * 0.8)), w - 6);
  const int32_t bottom = text.top - 2;
  int32_t height = GetRatingSize().y;
  int32_t top = bottom - height;
  const int32_t fontHeight = GridSmallBoldHeight() + 1;
  // A taller font makes the row grow upwards, since its bottom is tied to the name, and the top
  // stops 2 pixels below the image. That limit uses the image rectangle measured last.
  if (fontHeight > height) {
    height = fontHeight;
    top = std::max(bottom - height, cell.Measures().image.bottom + 2);
  }
  const int32_t left = r.left + (w - width) / 2;
  const CRectL rating(left, top, left + width, bottom);
  cell.MeasuresToWrite().hitRects.clear();
  cell.MeasuresToWrite().hitRects.push_back(rating);
  return rating;
}

CRectL RendererGrid::CalcInfoRect(BrowserCell& cell, const CRectL& r) {
  cell.MeasuresToWrite().textArea = fPane != nullptr && !fPane->Layout().IsThumbnailsOnlyActive()
                                        ? GetTextRect(cell, r)
                                        : CRectL();
  return cell.Measures().textArea;
}

// The smallest rectangle around both the image and the text, or whichever of the two is not empty.
// The text part is what CalcInfoRect stored last.
CRectL RendererGrid::GetTipRect(BrowserCell& cell, const CPointL&) {
  const CRectL area = cell.Measures().textArea;
  const CRectL image = GetThumbnailRect(cell, cell.Measures().bounds);
  if (area.IsEmpty())
    return image.IsEmpty() ? CRectL() : image;
  if (image.IsEmpty())
    return area;
  return CRectL(std::min(area.left, image.left), std::min(area.top, image.top),
                std::max(area.right, image.right), std::max(area.bottom, image.bottom));
}

// Drawing -----------------------------------------------------------------------------

void RendererGrid::DrawThumbnail(BrowserCell& cell, const CRectL& r, Draw2DContext& context) {
  BrowserCellRenderer::DrawThumbnail(cell, r, context);
  CRectL image = cell.Measures().image;
  if (image.IsEmpty())
    image = GetThumbnailRect(cell, r);
  const bool drawn = cell.DrawImage(context, image, false);
  // A thumbnails-only cell has no name line, so the name is shown in place of a picture that could
  // not be drawn.
  if (fPane != nullptr && fPane->Layout().IsThumbnailsOnlyActive() && !drawn && cell.GetNode())
    context.DrawMessageBox(cell.GetNode()->GetName(), r);
}

void RendererGrid::DrawAnnotations(BrowserCell& cell, int32_t, const CRectL& frame, const CRectL& r,
                                   Draw2DContext& context, int32_t thumbnailSize) {
  if (fPane != nullptr && !fPane->Layout().IsThumbnailsOnlyActive() &&
      thumbnailSize > kLargestBareSize)
    DrawCellInfo(cell, context, r, false);
  CalcInfoRect(cell, frame);
}

void RendererGrid::DrawCellInfo(BrowserCell& cell, Draw2DContext& context, const CRectL& r,
                                bool highlighted) {
  KelvraStack* stack = cell.GetStack();
  // While its stack is scrubbed, a cell also counts as selected when the stack's top cell is, so
  // its text takes the selected style.
  const bool selected = cell.IsSelected() || highlighted ||
                        (cell.IsStackBeingScrubbed() && stack != nullptr &&
                         stack->topCell != nullptr && stack->topCell->IsSelected());
  DrawBadges(cell, context, r);
  DrawLabelAndRating(cell, context, r);
  // DrawNameLine moves this rectangle on to the first metadata line. When it draws no name the
  // rectangle stays put, and the metadata starts in the name's place.
  CRectL text = GetTextRect(cell, r);
  DrawNameLine(cell, context, text, selected);
  DrawMetadataLines(cell, context, r, text, selected);
}

void RendererGrid::DrawBadges(BrowserCell& cell, Draw2DContext& context, const CRectL& r) {
  if (fPane == nullptr || fPane->IsScrolling() ||
      (cell.IsInCollapsedStack() && cell.CanShowStackScrubber()))
    return;
  const std::vector<const Tarvo::CIcon*> icons = cell.GetBadgeIcons();
  std::vector<KelvraCore::Badge> images;
  if (cell.GetNode())
    cell.GetNode()->GetBadges(&images, KelvraCore::CallbackRef());
  const int32_t shownImages =
      CountNodeBadgesShown(static_cast<int32_t>(icons.size()), static_cast<int32_t>(images.size()));
  // A 16-pixel square 3 pixels in from the top right corner; each further badge goes 17 to the
  // left, leaving a 1-pixel gap. With r.right = 200 the first spans 181 to 197 and the second 164
  // to 180.
  CRectL square(r.right - 19, r.top + 3, r.right - 3, r.top + 19);
  for (const Tarvo::CIcon* icon : icons) {
    context.DrawKeptIcon(*icon, square, 0.8f);
    square.left -= kGridBadgeStep;
    square.right -= kGridBadgeStep;
  }
  for (int32_t i = 0; i < shownImages; ++i) {
    if (images[static_cast<size_t>(i)].pixels) {
      try {
        const Draw2DImage picture(images[static_cast<size_t>(i)].pixels, true);
        context.DrawImage(picture, square, 0.8f);
      } catch (const Tarvo::CException&) {
        // A badge whose picture cannot be made is left out.
      }
    }
    // Moves on even when a badge had no picture or failed to draw, so its slot stays blank and the
    // others keep their places.
    square.left -= kGridBadgeStep;
    square.right -= kGridBadgeStep;
  }
}

// Stacks ------------------------------------------------------------------------------------------

int32_t RendererGrid::ScrubberKnobOffset(int32_t travel, int32_t percent) {
  // Kept between 0 and travel whatever the percentage. A travel of 80 gives 20 at 25 percent, 80
  // at 150 percent and 0 for a negative value.
  const float k = std::max(0.0f, static_cast<float>(travel) * static_cast<float>(percent) / 100.0f);
  return k <= static_cast<float>(travel) ? static_cast<int32_t>(k) : travel;
}

void RendererGrid::DrawStackBadge(BrowserCell& cell, int32_t index, const CRectL& frame,
                                  const CRectL& r, Draw2DContext& context, int32_t thumbnailSize) {
  BrowserCellRenderer::DrawStackBadge(cell, index, frame, r, context, thumbnailSize);
  if (fPane == nullptr || !cell.IsInCollapsedStack() || !cell.CanShowStackScrubber() ||
      thumbnailSize <= kLargestBareSize)
    return;
  // The scrubber appears only under the pointer, during a scrub or playback, or while the stack is
  // showing one of its frames.
  const bool rollover = fPane->RolloverCell() == index;
  if (rollover || cell.IsStackBeingScrubbed() || cell.IsStackPlaying() ||
      cell.GetStackFrameCell() != nullptr)
    DrawStackScrubber(cell, r, context);
}

void RendererGrid::DrawStackScrubber(BrowserCell& cell, const CRectL& r, Draw2DContext& context) {
  const CRectL b = cell.GetStackBadgeRect();
  // Both ends are limited so that a cell narrower than the start offset gives an empty bar, not a
  // reversed one.
  const int32_t x0 = std::min(r.left + kScrubberStart, r.right);
  const int32_t x1 = std::max(r.right - 4, x0);
  const CRectL bar(x0, b.top, x1, b.bottom);
  cell.SetStackScrubberRect(bar);
  // The knob's slot is as wide as the bar is high, so that much is taken off its path. In a cell
  // from 0 to 200 with a badge 18 high, the bar runs from 64 to 196 and the travel is 132 - 18 =
  // 114.
  const int32_t travel = std::max(0, (x1 - x0) - (b.bottom - b.top));
  cell.SetStackScrubberWidth(travel);
  const int32_t c = (x0 + b.right) / 2;
  const CRectL button(c - 7, b.top, c + 7, b.bottom);
  cell.SetStackPlayRect(button);
  // Only the icon is left out during a scrub; the button's rectangle has already been stored.
  if (!cell.IsStackBeingScrubbed())
    context.DrawKeptIcon(StackButton(cell.IsStackPlaying()), button, 1.0f);
  const int32_t offset = ScrubberKnobOffset(travel, cell.GetStackFramePercent());
  // Track and knob: pills with a vertical gradient.
  auto pill = [&](const CRectL& rect, uint32_t top, uint32_t bottom) {
    BoxStyle box;
    box.topColor = top;
    box.bottomColor = bottom;
    box.flags = 1;
    // Half the height rounds the ends fully. A negative height is raised to 0 first, as the cast
    // to unsigned would turn it into a huge radius.
    box.radius = box.extra = static_cast<uint32_t>(std::max(rect.Height(), 0) / 2);
    context.DrawBox(rect, box);
  };
  pill(bar, 0xCCFFFFFFu, 0xEE808080u);
  // The knob keeps 2 pixels of the track visible around it. With the bar from 64 to 196, a travel
  // of 114 and 50 percent, it spans 123 to 137; at 100 percent it ends at 194.
  const int32_t left = x0 + offset + 2, top = b.top + 2, bottom = b.bottom - 2;
  pill(CRectL(left, top, left + (bottom - top), bottom), 0xFF000000u, 0xFF606060u);
}

// Draws the stack's current frame in place of its top cell. False when the cell is not such a top,
// is not scrubbed, playing or showing a frame, or when no member could be drawn.
bool RendererGrid::DrawStackPlayback(BrowserCell& cell, int32_t index, const CRectL& cellRect,
                                     Draw2DContext& context) {
  if (!cell.IsCollapsedStackTop() ||
      !(cell.IsStackBeingScrubbed() || cell.IsStackPlaying() || cell.GetStackFrameCell() != nullptr))
    return false;
  BrowserCell* member = cell.DrawStackFrame(context, index, cellRect);
  if (member == nullptr)
    return false;
  // The member was laid out, not the top cell, so its rectangles are copied over to keep the top
  // cell's measures in step with what is on the screen.
  cell.MeasuresToWrite().nameRect = member->Measures().nameRect;
  cell.MeasuresToWrite().textArea = member->Measures().textArea;
  cell.MeasuresToWrite().imageFrame = member->Measures().imageFrame;
  cell.MeasuresToWrite().stackBadge = member->GetStackBadgeRect();
  cell.MeasuresToWrite().hitRects.clear();
  cell.MeasuresToWrite().hitRects.push_back(GetRatingRect(*member, CRectL()));
  return true;
}

void RendererGrid::DrawLabelAndRating(BrowserCell& cell, Draw2DContext& context, const CRectL& r) {
  PPreferences* prefs = GetPreferences();
  // Without preferences, or for a node that does not answer yes to the capability test, neither
  // label nor rating is drawn and the rating rectangle is not updated here.
  if (prefs == nullptr || !prefs->GetShowLabels() || !cell.GetNode() ||
      cell.GetNode()->TestCapability(kCanLabelOrRateBit, KelvraCore::CallbackRef()) != kRateableAnswerYes)
    return;
  // Has to run before the label and the rating are read below.
  cell.EnsureLabelAndRating();
  const CRectL rating = GetRatingRect(cell, r);
  const Tarvo::CFont* small = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  if (!cell.GetLabel().IsEmpty())
    context.DrawLabelBadge(cell.GetLabel(), rating, small != nullptr ? *small : Tarvo::CFont(),
                           false, true);
  const int32_t value = cell.GetShownRating();
  if (value < 0) {
    context.DrawRejectLabel(rating, false);
    return;
  }
  // Too narrow for five glyphs: a rating of 3 takes index 2, "3^*", and no rating draws nothing.
  // The index relies on ratings not going above 5.
  if (rating.Width() < GetRatingSize().x) {
    if (value > 0) {
      static const char* const kTexts[5] = {"^*", "2^*", "3^*", "4^*", "5^*"};
      const Tarvo::CFont* bold = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmallBold);
      context.DrawText(CString(kTexts[value - 1]).ConvertEscapeSequences(), rating,
                       bold != nullptr ? *bold : Tarvo::CFont(), 2, 2, 0, 0, 0, 1, false, 0);
    }
    return;
  }
  // Empty glyphs on a selected cell; the row centred. A rating still to
  // be written into its file shows faded, over the dots of all five.
  if (cell.IsWritePending() && !cell.IsRatingTracked()) {
    context.DrawPendingRatingGlyphs(value, rating, UseLightLabelText(cell) ? 1 : 0);
    return;
  }
  context.DrawRatingGlyphs(value, rating, UseLightLabelText(cell) ? 1 : 0, cell.IsSelected(), false,
                           true, cell.IsRatingTracked(), true, false);
}

void RendererGrid::DrawNameLine(BrowserCell& cell, Draw2DContext& context, CRectL& text,
                                bool selected) {
  PPreferences* prefs = GetPreferences();
  // The name is hidden only by a preference that says so; without preferences it is drawn.
  if (fPane == nullptr || (prefs != nullptr && !prefs->GetShowName()) || !cell.GetNode())
    return;
  const TextStyle& style = fPane->GetCellTextStyle(selected ? 2 : 3);
  const float grey = IsImageBackdropDark() ? 1.0f : 0.0f;
  DrawNameText(cell, cell.GetNode()->GetName(), text, context, style, grey,
               fPane->GetNameLineHeight(), fTwoLineNames ? 2 : 1, 2, 1);
  // Hands the caller the first metadata line. A two-line name from 100 to 130 with a text height
  // of 14 leaves 130 to 144.
  text.top = text.bottom;
  text.bottom += fPane->GetTextLineHeight();
}

void RendererGrid::DrawMetadataLines(BrowserCell& cell, Draw2DContext& context, const CRectL& r,
                                     CRectL text, bool selected) {
  PPreferences* prefs = GetPreferences();
  // Returns before the links are cleared, so a cell redrawn during scrolling keeps the links of
  // its last full drawing.
  if (fPane == nullptr || prefs == nullptr || fPane->IsScrolling() ||
      fPane->Layout().IsThumbnailsOnly() || !cell.GetNode())
    return;
  const TextStyle style = fPane->GetCellTextStyle(selected ? 0 : 1);
  cell.MeasuresToWrite().links.clear();
  for (int line = 1; line <= 4; ++line) {
    // Stops at the first line that would come closer than 2 pixels to the bottom of the cell.
    if (text.bottom > r.bottom - 2)
      break;
    // A hidden line or one without a key takes no space, and the next one moves up. A line whose
    // field has no value still takes its space, because the step below does not depend on what was
    // drawn.
    if (!prefs->GetShowExtraMetadataLine(line))
      continue;
    const CString key = prefs->GetExtraMetadataLineType(line);
    if (key.IsEmpty())
      continue;
    DrawMetadataField(cell, context, key, text, style);
    // Lines overlap by one pixel: with a height of 14 and a first top of 130, the next tops are
    // 143 and 156.
    text.top += fPane->GetTextLineHeight() - 1;
    text.bottom += fPane->GetTextLineHeight() - 1;
  }
}

void RendererGrid::DrawMetadataField(BrowserCell& cell, Draw2DContext& context, const CString& key,
                                     const CRectL& text, TextStyle style) {
  // The style is a copy, so the font changes here do not carry over to the next line.
  style.font.SetStyle(0);
  const std::string k = key.UTF8String();
  // Dates are drawn by DrawDateText and, unlike the other fields, leave no link.
  if (k == "date-created" || k == "date-modified") {
    if (k == "date-created")
      cell.EnsureLabelAndRating();
    DrawDateText(cell.GetNode(), cell.GetMetadata(), k == "date-created" ? 0 : 1, context, text,
                 style, false);
    return;
  }
  CString value;
  if (IsDisplayTemplateKey(key)) {
    value =
        EvaluateDisplayTemplate(cell.GetPane().GetHost().GetServices(), cell.GetNode(), key).text;
  } else if (k == "keywords") {
    value = GetKeywordsText(cell);
  } else {
    cell.RequestMetadata();
    value = KelvraCore::GetFieldDisplayString(cell.GetNode(), cell.GetMetadata(), key,
                                              KelvraCore::FieldDisplayMode::ValueOnly);
  }
  // Checked before the link is stored, so an empty field leaves no clickable area.
  if (value.IsEmpty())
    return;
  // The drawn text is the line's link; read from the item, it is only ever
  // looked up as a node, never run.
  cell.MeasuresToWrite().links.push_back(CellLink{text, value, false});
  style.font.SetStyle(4);
  context.DrawStyledText(Tarvo::VisibleBidiControls(value), text, style);
}

} // namespace KelvraUI
