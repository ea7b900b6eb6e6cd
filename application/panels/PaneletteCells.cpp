//===- application/panels/PaneletteCells.cpp ------------------------------===//
#include "application/panels/PaneletteCells.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app/PlatClipboard.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

bool HoldsInclusive(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

std::vector<PaneletteRow> FirstRows(std::vector<PaneletteRow> rows) {
  if (rows.size() > PaneletteCell::kMaxRows)
    rows.resize(PaneletteCell::kMaxRows);
  return rows;
}

CString Localised(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

CString Concat(const std::string& text) { return CString::FromUTF8(text); }

} // namespace

// Cells ---------------------------------------------------------------------------------------

PaneletteCell::PaneletteCell(PaneletteCellOwner* owner) : fOwner(owner) {}

void PaneletteCell::HitTestItem(const CPointL& point) {
  fHoverIndex = -1;
  for (size_t i = 0; i < fRows.size(); ++i)
    if (HoldsInclusive(fRows[i].labelRect, point) || HoldsInclusive(fRows[i].valueRect, point)) {
      fHoverIndex = static_cast<int32_t>(i);
      return;
    }
}

CString PaneletteCell::GetValueText() const {
  if (fHoverIndex < 0 || static_cast<size_t>(fHoverIndex) >= fRows.size())
    return {};
  return fRows[static_cast<size_t>(fHoverIndex)].value;
}

TextPaneletteCell::TextPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows)
    : PaneletteCell(owner) {
  fRows = FirstRows(std::move(rows));
}

ThumbnailPaneletteCell::ThumbnailPaneletteCell(PaneletteCellOwner* owner,
                                               std::vector<PaneletteRow> rows)
    : PaneletteCell(owner) {
  fRows = FirstRows(std::move(rows));
}

CString ThumbnailPaneletteCell::GetRowText() const {
  std::string text;
  for (const PaneletteRow& row : fRows)
    text += row.label.UTF8String() + row.value.UTF8String() + "\n";
  return Concat(text);
}

CString ThumbnailPaneletteCell::GetAllItemsText() const {
  std::string text;
  if (fOwner != nullptr)
    for (const PaneletteCell* cell : fOwner->Cells())
      text += cell->GetRowText().UTF8String() + "\n";
  return Concat(text);
}

IconPaneletteCell::IconPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows)
    : PaneletteCell(owner) {
  fRows = std::move(rows);
}

void IconPaneletteCell::SetItemRects(const CRectL& icon, const std::vector<CRectL>& items) {
  fIconRect = icon;
  fItemRects = items;
}

void IconPaneletteCell::HitTestItem(const CPointL& point) {
  fHoverIndex = -1;
  for (size_t i = 0; i < fItemRects.size(); ++i)
    if (HoldsInclusive(fItemRects[i], point)) {
      fHoverIndex = static_cast<int32_t>(i);
      return;
    }
  if (HoldsInclusive(fIconRect, point))
    fHoverIndex = 0;
}

CString IconPaneletteCell::GetRowText() const {
  std::string text;
  for (const PaneletteRow& row : fRows)
    text += row.value.UTF8String() + "\t";
  return Concat(text);
}

CString IconPaneletteCell::GetColumnText() const {
  if (fHoverIndex == -1 || fOwner == nullptr)
    return {};
  std::string text;
  for (const PaneletteCell* cell : fOwner->Cells())
    if (static_cast<size_t>(fHoverIndex) < cell->Rows().size())
      text += cell->Rows()[static_cast<size_t>(fHoverIndex)].value.UTF8String() + "\n";
  return Concat(text);
}

CString IconPaneletteCell::GetAllItemsText() const {
  if (fHoverIndex == -1 || fOwner == nullptr)
    return {};
  std::string text;
  for (const PaneletteCell* cell : fOwner->Cells())
    text += cell->GetRowText().UTF8String() + "\n";
  return Concat(text);
}

// Measuring and laying out -------------------------------------------------------------------

Tarvo::CPointL MeasurePaneletteRows(std::vector<PaneletteRow>& rows, int32_t width,
                                    int32_t lineHeight, const PaneletteTextWidth& boldWidth,
                                    const PaneletteTextWrap& plainWrap) {
  int32_t height = 0;
  for (PaneletteRow& row : rows) {
    height += lineHeight;
    if (row.labelWidth == 0 && !row.label.IsEmpty())
      row.labelWidth = boldWidth(row.label);
    if (width != 0 && width < row.labelWidth + 25)
      row.labelWidth = width - 25;
    if (row.valueWidth == 0)
      row.valueWidth = boldWidth(row.value);
    if (width - row.labelWidth >= row.valueWidth) {
      row.oneLine = true;
      row.wrapSize = CPointL(0, 0);
    } else {
      row.oneLine = false;
      row.wrapSize = plainWrap(row.value, width);
      int32_t wrapped = row.wrapSize.y;
      if (lineHeight > 0)
        wrapped += lineHeight * (wrapped / (4 * lineHeight));
      height += wrapped;
    }
  }
  return CPointL(width, height);
}

PaneletteLayout LayoutPaneletteCells(int32_t width, const std::vector<CPointL>& sizes,
                                     bool textBelow, int32_t thumbnail, int32_t extraWidth,
                                     int32_t maxHeight, int32_t horizontalGap,
                                     int32_t verticalGap) {
  PaneletteLayout layout;
  CPointL largest(0, 0);
  int64_t largestArea = 0;
  for (const CPointL& size : sizes) {
    const int64_t area = static_cast<int64_t>(std::max(0, size.x)) * std::max(0, size.y);
    if (area > largestArea) {
      largestArea = area;
      largest = size;
    }
  }
  const int32_t l = largest.x;
  if (width == l || width <= l + horizontalGap)
    layout.columns = 1;
  else
    layout.columns = std::max(1, width / (l + horizontalGap));
  const auto count = static_cast<int32_t>(sizes.size());
  layout.rows = count / layout.columns + (count % layout.columns != 0 ? 1 : 0);

  int32_t x = textBelow && layout.columns == 1 ? (width - thumbnail - extraWidth) / 2 : 0;
  int32_t y = 0;
  for (const CPointL& size : sizes) {
    layout.positions.emplace_back(x, y);
    if (layout.columns == 1)
      y += size.y + verticalGap;
    else
      x += size.x + horizontalGap;
    if (x + size.x > width) {
      x = 0;
      y += size.y + verticalGap;
    }
  }

  layout.rowsShown = layout.rows;
  const int32_t fit = (maxHeight - verticalGap) / std::max(1, verticalGap + largest.y);
  if (fit < layout.rows)
    layout.rowsShown = std::max(0, fit);
  layout.cellsHeight =
      layout.rowsShown == 0 ? 0 : verticalGap + (largest.y + verticalGap) * layout.rowsShown;
  if (layout.cellsHeight == verticalGap)
    layout.cellsHeight = 0;
  layout.shownCells = std::min(sizes.size(),
                               static_cast<size_t>(layout.rowsShown) * static_cast<size_t>(layout.columns));
  return layout;
}

// Thumbnails ----------------------------------------------------------------------------------

CRectL FitPaneletteThumbnail(int32_t width, int32_t height, int32_t orientation,
                             const CRectL& box) {
  if (orientation >= 5 && orientation <= 8)
    std::swap(width, height);
  const CRectL target(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
  const double tw = std::max(0, target.Width()), th = std::max(0, target.Height());
  double w = std::max(0, width), h = std::max(0, height);
  if (!(w < tw && h < th) && w > 0 && h > 0) {
    const double scale = std::min(tw / w, th / h);
    w *= scale;
    h *= scale;
  }
  const int32_t fw = std::max<int32_t>(1, static_cast<int32_t>(std::lround(w)));
  const int32_t fh = std::max<int32_t>(1, static_cast<int32_t>(std::lround(h)));
  const int32_t left = target.left + static_cast<int32_t>((target.Width() - fw) / 2);
  const int32_t top = target.top + static_cast<int32_t>((target.Height() - fh) / 2);
  return CRectL(left, top, left + fw, top + fh);
}

// The context menu ----------------------------------------------------------------------------

std::vector<PaneletteMenuItem> PaneletteMenuItems(const PaneletteCell& cell, bool thumbnailModel,
                                                  size_t cellCount) {
  std::vector<PaneletteMenuItem> items;
  if (cell.CanCopyValue()) {
    std::string label = Localised("$$$/Kelvra/Menu/PaneletteContext/Copy=Copy").UTF8String();
    const CString value = cell.GetValueText();
    if (value.Count() <= 49)
      label += " '" + value.UTF8String() + "'";
    items.push_back({PaneletteCopy::kValue, "Panelette/Copy", Concat(label)});
  }
  if (cell.CanCopyRow())
    items.push_back(
        {PaneletteCopy::kRow, "Panelette/CopyRow",
         Localised(thumbnailModel ? "$$$/Kelvra/Menu/PaneletteContext/CopyItem=Copy Item Info"
                                  : "$$$/Kelvra/Menu/PaneletteContext/CopyRow=Copy Row")});
  if (cell.CanCopyColumn() && cellCount > 1)
    items.push_back({PaneletteCopy::kColumn, "Panelette/CopyColumn",
                     Localised("$$$/Kelvra/Menu/PaneletteContext/CopyColumn=Copy Column")});
  if (cellCount > 1)
    items.push_back({PaneletteCopy::kAll, "Panelette/CopyAll",
                     Localised("$$$/Kelvra/Menu/PaneletteContext/CopyAll=Copy All Items Info")});
  return items;
}

CString PaneletteCopyText(const PaneletteCell& cell, PaneletteCopy command) {
  switch (command) {
  case PaneletteCopy::kValue:
    return cell.GetValueText();
  case PaneletteCopy::kRow:
    return cell.GetRowText();
  case PaneletteCopy::kColumn:
    return cell.GetColumnText();
  case PaneletteCopy::kAll:
    return cell.GetAllItemsText();
  }
  return {};
}

void CopyPaneletteText(const PaneletteCell& cell, PaneletteCopy command) {
  plat::app::PutClipboardText(PaneletteCopyText(cell, command).UTF8String());
}

} // namespace KelvraUI
