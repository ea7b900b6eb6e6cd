// Panes taller than the drawing system's 16-bit coordinates: sheets, list
// sheets and scale panes scrolled past 32,767 and 65,535 pixels draw and
// hit what lies there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/controls/CCellSheet.h"
#include "framework/controls/CListSheet.h"
#include "framework/controls/CScalePane.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"

using namespace Tarvo;

namespace {

/// A colour that names a row (up to 2^20 rows).
uint32_t RowColour(long row) { return 0x100000u | static_cast<uint32_t>(row); }

struct TallPaneRoot {
  CMessenger listener;
  CImage image{kRGBImage, 32, 300, 200};
  CContext context{&listener, image, CRectL(0, 0, 300, 200), kView_NoOptions, CObjID()};
  TallPaneRoot() { context.Activate(); }
  /// Paints everything and answers the colour at a point of the context.
  uint32_t At(int16_t x, int16_t y) const {
    return plat::GetPixelColor(image.GetOSPort(), x, y) & 0xFFFFFFu;
  }
  void Paint() {
    context.InvalidateAll();
    context.UpdateAll();
  }
};

constexpr int32_t kRowHeight = 20;
constexpr long kRows = 5000; // 100,000 pixels

/// Scroll positions on both sides of the 16-bit limits, and the last one.
const int32_t kPositions[] = {0, 32740, 32780, 40000, 65500, 65540, 70000, kRows* kRowHeight - 200};

/// One column of rows, each filled with the colour that names it.
class RowSheet : public CCellSheet {
public:
  explicit RowSheet(CView& parent)
      : CCellSheet(parent, CRectL(0, 0, 200, 200), kView_NoOptions, kBind_Scrollable, CObjID(),
                   kCellSheet_OneDimension, CRectL(), CPointL(200, kRowHeight), CPointL(0, 0),
                   kRows) {}
  long BuildCells() override { return CellCount(); }
  void DrawSheetCell(long index, const CRectL& cell, const CRectL&, CRegion& remaining, CRegion&,
                     CRegion&) override {
    GetPort()->FillRect(cell, CBrush(CColor(RowColour(index))));
    RgnDiff(remaining, CRegion(cell));
  }
};

TEST(TallPane, ACellSheetDrawsAndHitsTheRowsPastSixteenBits) {
  TallPaneRoot root;
  RowSheet sheet(root.context);
  ASSERT_EQ(sheet.Bounds().Height(), kRows * kRowHeight);
  for (int32_t y : kPositions) {
    SCOPED_TRACE(y);
    sheet.ScrollTo(CPointL(0, y), false, false);
    EXPECT_EQ(sheet.GetScrollPosition(), CPointL(0, y));
    root.Paint();
    EXPECT_EQ(root.At(10, 0), RowColour(y / kRowHeight));
    EXPECT_EQ(root.At(10, 199), RowColour((y + 199) / kRowHeight));
    long index = -1;
    const CRectL v = sheet.View();
    ASSERT_TRUE(sheet.GetCellByLocation(CPointL(v.left + 10, v.top + 1), index));
    EXPECT_EQ(index, y / kRowHeight);
    // The row's rectangle is where it is drawn.
    const CRectL cell = sheet.GetCellRect(sheet.IndexToCell(index + 1));
    EXPECT_EQ(cell.top - v.top, (index + 1) * kRowHeight - y);
  }
}

/// A row of a list sheet filled with the colour of its place.
class TallPaneRow : public CListSheetSlot {
public:
  TallPaneRow(CListSheetNode* parent, long index) : CListSheetSlot(parent), index(index) {}
  CPointL CalculateSlotSize() override { return {200, kRowHeight}; }
  void DrawSlot(CListSheet& sheet, const CRegion&, const CRectL& rect, long) override {
    sheet.GetPort()->FillRect(rect, CBrush(CColor(RowColour(index))));
  }
  long index;
};

class RowList : public CListSheet {
public:
  explicit RowList(CView& parent)
      : CListSheet(parent, CRectL(0, 0, 200, 200), kView_NoOptions, kBind_Scrollable, CObjID()) {}
  void BuildRoot(CSlotList& list) override {
    for (long i = 0; i < kRows; ++i)
      list.AppendOrDelete(new TallPaneRow(GetRoot(), i));
  }
};

TEST(TallPane, AListSheetDrawsAndHitsTheRowsPastSixteenBits) {
  TallPaneRoot root;
  RowList sheet(root.context);
  sheet.InitializeView();
  ASSERT_EQ(sheet.Bounds().Height(), kRows * kRowHeight);
  for (int32_t y : kPositions) {
    SCOPED_TRACE(y);
    sheet.ScrollTo(CPointL(0, y), false, false);
    root.Paint();
    EXPECT_EQ(root.At(10, 0), RowColour(y / kRowHeight));
    EXPECT_EQ(root.At(10, 199), RowColour((y + 199) / kRowHeight));
    const CRectL v = sheet.View();
    auto* row =
        dynamic_cast<TallPaneRow*>(sheet.GetSlotByLocation(CPointL(v.left + 10, v.top + 1), nullptr));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->index, y / kRowHeight);
  }
}

/// An image of 200 x 1,000 base pixels shown at 100 times: each base row
/// is a band of 100 pixels in the colour that names it.
class Bands : public CScalePane {
public:
  explicit Bands(CView& parent)
      : CScalePane(parent, CRectL(0, 0, 200, 200), kView_NoOptions, kBind_Scrollable,
                   CRectL(0, 0, 2, 1000), CScaleXY{100, 100}, CScaleXY{72, 72}, CScaleXY{72, 72},
                   CObjID()) {}
  void Draw(const CRegion& region) override {
    CRectL base, local;
    LocalFit(region.GetBounds(), base, local);
    for (int32_t row = base.top; row < base.bottom; ++row) {
      const CRectL band = MapRect(CRectL(base.left, row, base.right, row + 1), BaseRect(), Bounds(),
                                  [](double v) { return std::floor(v); });
      GetPort()->FillRect(band, CBrush(CColor(RowColour(row))));
    }
  }
};

TEST(TallPane, AScalePaneDrawsTheBandsPastSixteenBits) {
  TallPaneRoot root;
  Bands pane(root.context);
  pane.InitializeView();
  ASSERT_EQ(pane.Bounds().Height(), 100000);
  for (int32_t y : kPositions) {
    SCOPED_TRACE(y);
    pane.ScrollTo(CPointL(0, y), false, false);
    root.Paint();
    EXPECT_EQ(root.At(10, 0), RowColour(y / 100));
    EXPECT_EQ(root.At(10, 199), RowColour((y + 199) / 100));
  }
}

} // namespace
