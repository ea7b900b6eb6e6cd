//===- application/metadatapanel/MetadataSpecialRows.cpp -----------------===//
#include "application/metadatapanel/MetadataSpecialRows.h"

#include <algorithm>

#include "application/content/Draw2DContext.h"
#include "application/metadatapanel/PMetadataList.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/ShellAlerts.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

CRectL Line(const CRectL& rect, long i) {
  return CRectL(rect.left, rect.top + kMetadataLineHeight * i, rect.right,
                rect.top + kMetadataLineHeight * (i + 1));
}

void DrawNamedIcon(Draw2DContext& context, const char* name, const CRectL& rect) {
  // The icon name functions return "" when there is no icon, so callers can pass their result on
  // without testing it.
  if (name == nullptr || *name == '\0')
    return;
  try {
    Draw2DImage image(name);
    context.DrawImage(image, rect, 1);
  } catch (...) {
    // An image the resources lack is left out.
  }
}

/// A plate or swatch line: chip, name, mode and type icons.
void DrawColorLine(Draw2DContext& context, const CRectL& line, long indent, uint32_t color,
                   const CString& name, const CString& mode, const CString& type, bool swatch) {
  // With an indent of 20 the chip spans 26 to 38 from the line's left edge and the name starts at
  // 40.
  const CRectL chip(line.left + indent + 6, line.top + 2, line.left + indent + 18, line.bottom - 2);
  // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest byte. 0xFF8000 gives 1.0,
  // about 0.5 and 0. The top byte is ignored and the chip is drawn opaque.
  context.SetFillColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                       (color & 0xFF) / 255.0f, 1);
  context.FillRect(chip);
  context.SetStrokeGray(0.2f, 1);
  context.SetLineWidth(1);
  context.StrokeRect(chip);
  // Stops 34 pixels before the right edge, leaving room for two 14-pixel icons: the type from 32
  // to 18 pixels before it and the mode from 16 to 2. The room is kept even when a line has no
  // icons.
  context.DrawStyledText(name, CRectL(line.left + indent + 20, line.top, line.right - 34, line.bottom),
                         GetPanelSmallTextStyle());
  DrawNamedIcon(context, ColorModeIconName(mode, swatch),
                CRectL(line.right - 16, line.top + 2, line.right - 2, line.top + 16));
  DrawNamedIcon(context, SwatchTypeIconName(type),
                CRectL(line.right - 32, line.top + 2, line.right - 18, line.top + 16));
}

} // namespace

bool IsMetadataContextClick(const Tarvo::CMouseClick& click) {
  return click.Button() == Tarvo::kID_ContextButton.ID() ||
         (click.Button() == Tarvo::kID_PrimaryButton.ID() && click.Modifiers().Control());
}

const char* ColorModeIconName(const CString& mode, bool swatch) {
  // The comparison is exact and in lower case, so "CMYK" finds no icon. The returned names are
  // literals, so callers may keep the pointer.
  const std::string m = mode.UTF8String();
  if (m == "cmyk")
    return "ColorModeCMYK";
  if (m == "lab")
    return "ColorModeLab";
  if (m == "rgb")
    return "ColorModeRGB";
  // A gray plate falls through to "" and is drawn without a mode icon.
  if (swatch && m == "gray")
    return "ColorGray";
  return "";
}

const char* SwatchTypeIconName(const CString& type) {
  const std::string t = type.UTF8String();
  if (t == "process")
    return "SwatchTypeProcess";
  if (t == "spot")
    return "SwatchTypeSpot";
  return "";
}

// Must apply the same test as MetadataSwatchesItem::DrawSlot, because the row's height depends on
// this count. Only the last counted name is remembered: A, A, "", A, B, A gives 3, since the empty
// name does not end the run of A and the return to A after B counts again.
uint32_t CountSwatchGroups(const std::vector<KelvraCore::SwatchEntry>& swatches) {
  uint32_t count = 0;
  CString last;
  for (const auto& swatch : swatches)
    if (!swatch.groupName.IsEmpty() && swatch.groupName != last) {
      ++count;
      last = swatch.groupName;
    }
  return count;
}

// History ------------------------------------------------------------------------------------

MetadataHistoryItem::MetadataHistoryItem(Tarvo::CListSheetNode* parent, const CString& text,
                                         long fieldPosition, uint32_t row)
    : MetadataSpecialRow(parent, fieldPosition, row), fText(text) {}

void MetadataHistoryItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                   const CRectL& rect, long) {
  Draw2DContext context(sheet);
  context.DrawBox(rect, GetPanelBackgroundFill());
  // The 6-pixel inset is the one that CalculateSlotSize takes off the width before it measures.
  context.DrawStyledText(fText, CRectL(rect.left + 6, rect.top, rect.right, rect.bottom),
                         GetPanelSmallTextStyle());
}

CPointL MetadataHistoryItem::CalculateSlotSize() {
  Tarvo::CListSheet* sheet = GetSheet();
  // Without text the row has no height, so an empty history takes up no space in the list.
  if (sheet == nullptr || fText.IsEmpty())
    return CPointL(256, 0);
  Draw2DContext context(*sheet);
  CRectL bounds;
  sheet->GetBounds(bounds);
  CPointL size;
  // The height depends on the sheet's width at the time of the call, so a size worked out for one
  // width does not hold for another. The width passed on is at least 1, even in a sheet narrower
  // than the inset.
  context.MeasureText(fText, std::max<int32_t>(1, bounds.right - bounds.left - 6), 32000,
                      GetPanelSmallTextStyle().font, size, false);
  return CPointL(size.x, std::min<long>(size.y, 32000));
}

// Fonts ---------------------------------------------------------------------------------------

MetadataFontsItem::MetadataFontsItem(Tarvo::CListSheetNode* parent,
                                     const std::vector<KelvraCore::FontEntry>& fonts,
                                     long fieldPosition, uint32_t row)
    : MetadataSpecialRow(parent, fieldPosition, row), fFonts(fonts) {}

void MetadataFontsItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                 const CRectL& rect, long) {
  Draw2DContext context(sheet);
  // Fills the whole row with the alternate colour, then paints the odd lines over it, so the first
  // line has the alternate colour.
  context.DrawBox(rect, GetPanelAlternateFill());
  for (size_t i = 0; i < fFonts.size(); ++i) {
    const CRectL line = Line(rect, static_cast<long>(i));
    if (i % 2 == 1)
      context.DrawBox(line, GetPanelBackgroundFill());
    context.DrawStyledText(fFonts[i].name, CRectL(line.left + 6, line.top, line.right, line.bottom),
                           GetPanelSmallTextStyle());
  }
}

CPointL MetadataFontsItem::CalculateSlotSize() {
  // One line for each font, as DrawSlot lays them out: 3 fonts give 51 pixels, none gives 0.
  return CPointL(256, kMetadataLineHeight * static_cast<long>(fFonts.size()));
}

// Linked files --------------------------------------------------------------------------------

MetadataLinkedFileItem::MetadataLinkedFileItem(Tarvo::CListSheetNode* parent,
                                               const std::vector<CString>& files,
                                               long fieldPosition, uint32_t row)
    : MetadataSpecialRow(parent, fieldPosition, row), fFiles(files) {}

CString MetadataLinkedFileItem::GetSelectedText() const {
  // SelectLineAt does not limit the index to the list, so the range is checked here. No selection
  // (-1) and an index past the last file both give an empty string.
  if (fSelectedEntry < 0 || fSelectedEntry >= static_cast<int32_t>(fFiles.size()))
    return CString();
  return fFiles[fSelectedEntry];
}

void MetadataLinkedFileItem::SelectLineAt(long y) {
  // The offset is counted from the row's top: 0 to 16 select entry 0, 17 to 33 entry 1, and 40
  // entry 2.
  fSelectedEntry = static_cast<int32_t>(y / kMetadataLineHeight);
}

void MetadataLinkedFileItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                      const CRectL& rect, long) {
  Draw2DContext context(sheet);
  context.DrawBox(rect, GetPanelAlternateFill());
  Tarvo::CRectL visible;
  sheet.GetBounds(visible);
  const bool selectedRow = sheet.SelectedSlot() == this;
  for (size_t i = 0; i < fFiles.size(); ++i) {
    const CRectL line = Line(rect, static_cast<long>(i));
    // Lines run downwards, so the first one below the visible area ends the loop, while those
    // above it are only skipped. A long file list then costs little more to draw than its visible
    // part.
    if (line.top > visible.bottom)
      break;
    if (line.bottom < visible.top)
      continue;
    TextStyle style = GetPanelSmallTextStyle();
    // The entry is kept when another row gets selected, so the highlight also needs this row to be
    // the sheet's selection.
    if (selectedRow && static_cast<int32_t>(i) == fSelectedEntry) {
      context.DrawBox(line, GetPanelSelectionFill(true));
      style = GetPanelItemTextStyle(true);
    } else if (i % 2 == 1) {
      context.DrawBox(line, GetPanelBackgroundFill());
    }
    // Set after the branches above, because the selected line replaces the whole style and would
    // lose an earlier setting.
    style.truncation = 2;
    context.DrawStyledText(fFiles[i], CRectL(line.left + 6, line.top, line.right, line.bottom),
                           style);
  }
}

void MetadataLinkedFileItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                                       long, long y) {
  if (fFiles.empty())
    return;
  // The line is chosen before the menu can open, so GetSelectedText already returns the clicked
  // file by then.
  SelectLineAt(y);
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  // As in PMetadataItem, the menu opens only if the row was selected before this click. Here the
  // row is selected in both cases.
  if (list != nullptr && IsMetadataContextClick(click) && sheet.SelectedSlot() == this)
    list->OpenCopyMenu(click, this);
  sheet.SetSelectedSlot(this, true);
  // Moving to another line of a row that is already selected changes only fSelectedEntry, so the
  // row asks for its own redraw.
  Redraw(true);
}

bool MetadataLinkedFileItem::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&,
                                            unsigned long clicks, long, long) {
  if (clicks < 2)
    return false;
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  BrowserWindow* window = list != nullptr ? list->GetBrowserWindow() : nullptr;
  // The alert appears whenever the window has a selection. The field's editable flag is not
  // consulted, unlike in PMetadataItem.
  if (window != nullptr && window->GetNodeAdapter()->GetSelectionCount() > 0)
    ShowAlert(window,
              CString("$$$/Kelvra/Metadata/Alert/NotModifiable=This property cannot be modified.")
                  .ConvertZString(),
              CString());
  return true;
}

CPointL MetadataLinkedFileItem::CalculateSlotSize() {
  return CPointL(256, kMetadataLineHeight * static_cast<long>(fFiles.size()));
}

// Plates --------------------------------------------------------------------------------------

MetadataPlatesItem::MetadataPlatesItem(Tarvo::CListSheetNode* parent,
                                       const std::vector<KelvraCore::PlateEntry>& plates,
                                       const std::vector<KelvraCore::SwatchEntry>& colorants,
                                       long fieldPosition, uint32_t row)
    : MetadataSpecialRow(parent, fieldPosition, row), fPlates(plates), fColorants(colorants) {}

void MetadataPlatesItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                  const CRectL& rect, long) {
  Draw2DContext context(sheet);
  context.DrawBox(rect, GetPanelBackgroundFill());
  for (size_t i = 0; i < fPlates.size(); ++i) {
    const CRectL line = Line(rect, static_cast<long>(i));
    // The stripes are the reverse of those in the fonts row: the first plate has the panel
    // background and the odd lines the alternate colour.
    if (i % 2 == 1)
      context.DrawBox(line, GetPanelAlternateFill());
    const auto& plate = fPlates[i];
    // The false marks a plate, which rules out the gray mode icon.
    DrawColorLine(context, line, 0, plate.color, plate.plateName, plate.colorMode, plate.colorType,
                  false);
  }
}

CPointL MetadataPlatesItem::CalculateSlotSize() {
  // Must stay equal to the number of lines that DrawSlot draws, one for each plate.
  return CPointL(256, kMetadataLineHeight * static_cast<long>(fPlates.size()));
}

// Swatches ------------------------------------------------------------------------------------

MetadataSwatchesItem::MetadataSwatchesItem(Tarvo::CListSheetNode* parent,
                                           const std::vector<KelvraCore::SwatchEntry>& swatches,
                                           long fieldPosition, uint32_t row)
    : MetadataSpecialRow(parent, fieldPosition, row), fSwatches(swatches),
      fGroupCount(CountSwatchGroups(swatches)) {}

void MetadataSwatchesItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                    const CRectL& rect, long) {
  Draw2DContext context(sheet);
  context.DrawBox(rect, GetPanelAlternateFill());
  long line = 0, indent = 0;
  CString last;
  // Hands out the next band, fills its stripe and advances the counter. Headers and swatches share
  // the counter, so the stripes alternate across both. Call it exactly once for each line drawn,
  // because a second call would skip a line and push the rest past the measured height.
  auto next = [&](void) {
    const CRectL band = Line(rect, line);
    if (line % 2 == 1)
      context.DrawBox(band, GetPanelBackgroundFill());
    ++line;
    return band;
  };
  for (const auto& swatch : fSwatches) {
    // The same test as in CountSwatchGroups. If one changes, the other must follow, or the row's
    // height no longer fits its lines.
    if (!swatch.groupName.IsEmpty() && swatch.groupName != last) {
      const CRectL header = next();
      try {
        Draw2DImage icon("ColorGroup");
        const long w = icon.GetWidth(), h = icon.GetHeight();
        const long cy = header.top + kMetadataLineHeight / 2;
        // The icon is centred 11 pixels from the left edge and 8 below the band's top. If it can't
        // be loaded, the group name is still drawn at the same place.
        context.DrawImage(icon, CRectL(header.left + 11 - w / 2, cy - h / 2,
                                       header.left + 11 - w / 2 + w, cy - h / 2 + h),
                          1);
      } catch (...) {
      }
      context.DrawStyledText(swatch.groupName,
                             CRectL(header.left + 20, header.top, header.right, header.bottom),
                             GetPanelSmallTextStyle());
      last = swatch.groupName;
      // Swatches that come before the first header keep an indent of 0; those under a header start
      // 20 pixels in, level with the group name.
      indent = 20;
    }
    DrawColorLine(context, next(), indent, swatch.color, swatch.swatchName, swatch.colorMode,
                  swatch.colorType, true);
  }
}

CPointL MetadataSwatchesItem::CalculateSlotSize() {
  // Headers take a line each too: 5 swatches in 2 groups need 7 lines, or 119 pixels.
  return CPointL(256, kMetadataLineHeight * static_cast<long>(fSwatches.size() + fGroupCount));
}

} // namespace KelvraUI
