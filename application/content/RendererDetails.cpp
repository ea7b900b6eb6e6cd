//===- application/content/RendererDetails.cpp - The details view's cells -===//
#include "application/content/RendererDetails.h"

#include <algorithm>
#include <string>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/CellTexts.h"
#include "application/content/Draw2DContext.h"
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

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// With columns kColumnStep (240) apart, this leaves 6 pixels between a name and the next column.
constexpr int32_t kDetailsNameWidth = 234;
constexpr int32_t kDetailsRatingHeight = 13;
constexpr int32_t kDetailsIconSize = 16;
constexpr int32_t kDetailsIconTextGap = 18;
// The cell's badge icons and the node's own badges share this limit.
constexpr int32_t kDetailsMostBadges = 4;

// One metadata line that details cells offer without being asked. The key goes to DetailsFieldText
// and is also compared with the user's extra-line keys, so that no field appears twice.
struct DetailsFixedField {
  const char* key;
  bool skippedForContainers;
};

// The fixed lines, in order; made once.
const std::vector<DetailsFixedField>& DetailsFixedFields() {
  static const std::vector<DetailsFixedField> fields = {
      {"date-created", false}, {"date-modified", false}, {"file-size", true},
      {"document-kind", true}, {"exposure", false},      {"focal-length", false},
      {"dimensions", false},   {"color-profile", false}, {"author", false},
      {"copyright", false},    {"headline", false},      {"description", false},
      {"keywords", false}};
  return fields;
}

CString DetailsLocalized(const char* text) {
  CString s(text);
  s.ConvertZString();
  return s;
}

// Null for text lines and for badges; DrawDetails paints a badge from the line's own pixels
// instead.
const char* DetailsIconName(int32_t kind) {
  switch (kind) {
  case DetailsLine::kLock:
    return "P_Lock_16x16";
  case DetailsLine::kRawSettings:
    return "P_Raw_16x16";
  case DetailsLine::kCrop:
    return "P_Cropped_16x16";
  case DetailsLine::kLinked:
    return "P_Link_16x16";
  default:
    return nullptr;
  }
}

} // namespace

CRectL RendererDetails::TextArea(const CRectL& r) const {
  const int32_t padding = fPane != nullptr ? fPane->Layout().GetCellPadding().x : 3;
  const int32_t size = fPane != nullptr ? fPane->GetThumbnailSize() : 0;
  // The text starts 9 pixels right of the thumbnail column. With r.left = 0, a padding of 3 and a
  // thumbnail size of 128, the left edge is 140.
  return CRectL(r.left + padding + size + 9, r.top + 6, r.right - 6, r.bottom - 6);
}

CRectL RendererDetails::GetTextRect(BrowserCell& cell, const CRectL& r) {
  if (fPane == nullptr || r.IsEmpty())
    return CRectL();
  // Zero means no line has been measured yet. A 1 by 1 bitmap context is enough to measure the
  // font, so the rectangle can be asked for before the first drawing. DrawDetails replaces the
  // height each time it lays out a cell.
  if (fLineHeight == 0) {
    Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
    fLineHeight = measure.GetTextHeight(GetContentTextStyle(cell.IsSelected()).font) + 3;
  }
  const CRectL area = TextArea(r);
  cell.MeasuresToWrite().nameRect =
      CRectL(area.left, area.top, std::min(area.right, area.left + kDetailsNameWidth),
             area.top + fLineHeight);
  return cell.Measures().nameRect;
}

// Returns the rectangle the last DrawDetails stored and ignores the one passed in, because the
// rating's place depends on the line layout. Empty until the cell has been drawn.
CRectL RendererDetails::GetRatingRect(BrowserCell& cell, const CRectL&) {
  return cell.Measures().hitRects.empty() ? CRectL() : cell.Measures().hitRects.front();
}

CRectL RendererDetails::NextLine(const CRectL& line, int32_t step, int32_t lineHeight,
                                 const CRectL& r) {
  CRectL next(line.left, line.top + step, line.right, line.bottom + step);
  // A new column restarts at the top with a full line height, whatever the step was. In a cell 600
  // wide and 100 high at the origin, a line at (140, 80, 374, 97) stepped by 17 would end at 114,
  // so it becomes (380, 6, 594, 23). Near the right edge the clipped width can drop to zero or
  // below, which DrawDetails takes as the end of the room.
  if (next.bottom > r.bottom) {
    next.left += kColumnStep;
    next.right += kColumnStep;
    next.top = r.top + 6;
    next.bottom = next.top + lineHeight;
    next.right = std::min(next.right, r.right - 6);
  }
  return next;
}

void RendererDetails::DrawThumbnail(BrowserCell& cell, const CRectL& r, Draw2DContext& context) {
  BrowserCellRenderer::DrawThumbnail(cell, r, context);
  const CRectL image =
      cell.Measures().image.IsEmpty() ? GetThumbnailRect(cell, r) : cell.Measures().image;
  cell.DrawImage(context, image, false);
}

void RendererDetails::DrawAnnotations(BrowserCell& cell, int32_t, const CRectL& frame,
                                      const CRectL& r, Draw2DContext& context, int32_t) {
  DrawDetails(cell, context, r);
  CalcInfoRect(cell, frame);
}

CString RendererDetails::DetailsFieldText(BrowserCell& cell, const CString& key) {
  if (key.UTF8String() == "keywords")
    return GetKeywordsText(cell);
  const CString text = KelvraCore::GetFieldDisplayString(cell.GetNode(), cell.GetMetadata(), key,
                                                         KelvraCore::FieldDisplayMode::Labelled);
  const std::string k = key.UTF8String();
  if (k == "date-created" || k == "date-modified")
    return StripSeconds(text);
  return text;
}

// The name is the first line whenever there is a node, and DrawDetails relies on that by treating
// index 0 apart. Without a node the list is empty and nothing is drawn.
std::vector<DetailsLine> RendererDetails::BuildDetailsLines(BrowserCell& cell) {
  std::vector<DetailsLine> lines;
  const BrowserNodeRef& node = cell.GetNode();
  cell.RequestMetadata();
  if (!node)
    return lines;
  auto add = [&](const CString& text, int32_t kind) {
    DetailsLine line;
    line.text = text;
    line.kind = kind;
    lines.push_back(line);
  };
  add(node->GetName(), DetailsLine::kText);
  if (cell.HasLock())
    add(DetailsLocalized("$$$/Kelvra/Metadata/Locked/Mac=Locked"), DetailsLine::kLock);
  if (cell.HasRawSettings())
    add(DetailsLocalized("$$$/Kelvra/Metadata/GloamwSettingsModified=Edited in Gloam"),
        DetailsLine::kRawSettings);
  if (cell.HasCrop())
    add(DetailsLocalized("$$$/Kelvra/Metadata/Gloam/Cropped=Cropped"), DetailsLine::kCrop);
  if (cell.HasIngredients())
    add(DetailsLocalized("$$$/Kelvra/QuickMetadata/LinkedFiles=Contains Linked Files"),
        DetailsLine::kLinked);
  std::vector<KelvraCore::Badge> badges;
  node->GetBadges(&badges, KelvraCore::CallbackRef());
  const size_t icons = cell.GetBadgeIcons().size();
  // Badges are dropped from the end until they and the icons fit the limit. Two icons and five
  // badges leave two badges; four icons or more leave none.
  while (!badges.empty() && icons + badges.size() > kDetailsMostBadges)
    badges.pop_back();
  for (const KelvraCore::Badge& badge : badges) {
    DetailsLine line;
    line.text = badge.tooltip;
    line.kind = DetailsLine::kBadge;
    line.pixels = badge.pixels;
    lines.push_back(line);
  }
  // The user's extra lines: shown flag and key each.
  bool shown[4] = {false, false, false, false};
  CString keys[4];
  if (PPreferences* prefs = GetPreferences())
    for (int i = 0; i < 4; ++i) {
      shown[i] = prefs->GetShowExtraMetadataLine(i + 1);
      keys[i] = prefs->GetExtraMetadataLineType(i + 1);
    }
  // Extra lines still to be added after the fixed ones. Without preferences none are shown.
  bool pending[4];
  for (int i = 0; i < 4; ++i)
    pending[i] = shown[i];
  const bool container = node->IsContainer();
  for (const DetailsFixedField& field : DetailsFixedFields()) {
    // Cleared before the container test, so a field that is skipped for containers does not come
    // back as one of the user's extra lines.
    for (int i = 0; i < 4; ++i)
      if (keys[i].UTF8String() == field.key)
        pending[i] = false;
    if (field.skippedForContainers && container)
      continue;
    const CString text = DetailsFieldText(cell, CString(field.key));
    if (!text.IsEmpty())
      add(text, DetailsLine::kText);
  }
  for (int i = 0; i < 4; ++i) {
    // The empty test has to come before front(), which is undefined on an empty string.
    if (!pending[i] || keys[i].IsEmpty() || keys[i].UTF8String().front() == '[')
      continue;
    const CString text = DetailsFieldText(cell, keys[i]);
    if (!text.IsEmpty())
      add(text, DetailsLine::kText);
  }
  // Display templates, each a line (empty when it gives no text).
  for (int i = 0; i < 4; ++i)
    if (shown[i] && IsDisplayTemplateKey(keys[i])) {
      const DisplayTemplateText evaluated =
          EvaluateDisplayTemplate(cell.GetPane().GetHost().GetServices(), node, keys[i]);
      // Added even when the text is empty, because the next two statements write to lines.back().
      // Skipping an empty line here would put its link on the line before.
      add(evaluated.text, DetailsLine::kText);
      lines.back().linkText = evaluated.link;
      lines.back().linkFromTemplate = evaluated.linkFromTemplate;
    }
  return lines;
}

void RendererDetails::DrawDetails(BrowserCell& cell, Draw2DContext& context, const CRectL& r) {
  fLineRects.clear();
  std::vector<DetailsLine> items = BuildDetailsLines(cell);
  if (items.empty() || fPane == nullptr)
    return;
  size_t n = 0;
  // n ends as the index of the last line with text. Empty lines after it are not laid out, while
  // empty ones before it keep their space.
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].text.IsEmpty())
      n = i;
  cell.MeasuresToWrite().links.clear();
  const bool darkBackdrop = IsImageBackdropDark();
  const float grey = darkBackdrop ? 0.8f : 0.2f;
  TextStyle style = GetContentTextStyle(cell.IsSelected());
  const int32_t textHeight = std::max(1, context.GetTextHeight(style.font));
  // Must be set before GetTextRect, which builds the name's rectangle from fLineHeight.
  fLineHeight = textHeight + 3;
  // The name.
  CRectL line = GetTextRect(cell, r);
  fLineRects.push_back(line);
  // During an edit only the text is left out; the rectangle is still recorded and the lines below
  // keep their places.
  if (!cell.IsBeingEdited())
    DrawNameText(cell, items[0].text, line, context, style, darkBackdrop ? 1.0f : 0.0f,
                 fLineHeight, 1, 1, 1);
  line = NextLine(line, fLineHeight, fLineHeight, r);
  // The rating row.
  const Tarvo::CFont* small = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  const int32_t smallHeight = small != nullptr ? context.GetTextHeight(*small) : 0;
  const int32_t ratingHeight = std::max(kDetailsRatingHeight, smallHeight);
  // Kept within the text area and the current line, so the row cannot reach past either in a
  // narrow cell. GetRatingRect hands out this same rectangle.
  const CRectL rating(line.left, line.top, std::min(line.left + GetRatingSize().x, TextArea(r).right),
                      std::min(line.bottom, line.top + ratingHeight));
  cell.MeasuresToWrite().hitRects.clear();
  cell.MeasuresToWrite().hitRects.push_back(rating);
  cell.EnsureLabelAndRating();
  if (!cell.GetLabel().IsEmpty())
    context.DrawLabelBadge(cell.GetLabel(), rating, small != nullptr ? *small : Tarvo::CFont(),
                           false, true);
  const int32_t value = cell.GetShownRating();
  if (value < 0)
    context.DrawRejectLabel(rating, false);
  else
    context.DrawRatingGlyphs(value, rating, UseLightLabelText(cell) ? 1 : 0, cell.IsSelected(),
                             false, true, cell.IsRatingTracked(), true, true);
  // Steps by the height of the rating row, which may differ from a text line, but passes
  // fLineHeight for the case that a new column starts.
  line = NextLine(line, rating.Height(), fLineHeight, r);
  for (size_t i = 1; i <= n && i < items.size(); ++i) {
    CRectL L = line;
    const DetailsLine& item = items[i];
    if (item.kind != DetailsLine::kText) {
      // The icon sits one pixel above the line's top. The text moves 18 pixels for a 16-pixel
      // icon, and does so even when no icon could be drawn, so icon lines stay aligned.
      const CRectL icon(L.left, L.top - 1, L.left + kDetailsIconSize, L.top + kDetailsIconSize - 1);
      try {
        if (item.kind == DetailsLine::kBadge) {
          if (item.pixels)
            context.DrawImage(Draw2DImage(item.pixels, true), icon, 1.0f);
        } else if (const char* name = DetailsIconName(item.kind)) {
          context.DrawIcon(Tarvo::CIcon(name), icon, 1.0f);
        }
      } catch (const Tarvo::CException&) {
        // An icon that cannot be loaded draws nothing.
      }
      L.left += kDetailsIconTextGap;
    }
    int32_t lines = 1;
    // The last line takes all the height left in the cell, so a long text can run over several
    // rows. With a top of 50, r.bottom = 120 and a text height of 14, it ends at 114 and has room
    // for 64 / 14 = 4 rows.
    if (i == n) {
      L.bottom = std::max(L.top + fLineHeight, r.bottom - 6);
      lines = std::max(1, L.Height() / textHeight);
    } else {
      L.bottom = L.top + fLineHeight;
    }
    fLineRects.push_back(L);
    CString text = Tarvo::VisibleBidiControls(item.text);
    if (!text.IsEmpty()) {
      CellLink link;
      link.rect = L;
      link.target = item.linkText;
      link.templateText = item.linkFromTemplate;
      // Only display template lines carry a link text. The link covers the whole line, not just
      // the width of its words.
      if (!item.linkText.IsEmpty())
        cell.MeasuresToWrite().links.push_back(link);
      style.font.SetStyle(4);
    } else {
      style.font.SetStyle(0);
    }
    // Only a single row is shortened to fit; a taller last line keeps its full text.
    if (lines == 1)
      ShortenFileName(cell, text, L, context, style, true);
    context.DrawText(text, L, style.font, 1, 1, grey, grey, grey, 1.0f, false,
                     L.Height() <= fLineHeight ? 2 : 0);
    line = NextLine(line, fLineHeight, fLineHeight, r);
    // NextLine returns no width once a column would start past the right edge, and the remaining
    // lines are then dropped.
    if (line.Width() <= 0 || line.Height() <= 0)
      break;
  }
}

} // namespace KelvraUI
