// The cells of a panelette: how many rows they keep, where a thumbnail is
// drawn, which copies the context menu offers and the exact texts they put
// on the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "application/panels/PaneletteCells.h"
#include "framework/drawing/CImagePort.h"
#include "framework/tests/WindowTestSupport.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"
#include "framework/views/CTip.h"
#include "platform/app/PlatClipboard.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

std::string Text(const CString& text) { return text.UTF8String(); }

// Gives a cell its list of neighbours, which copying a column or all items walks through. The
// pointers are not owned, and a test must fill the list itself before asking for those copies.
struct Owner : PaneletteCellOwner {
  const std::vector<PaneletteCell*>& Cells() const override { return cells; }
  std::vector<PaneletteCell*> cells;
};

// Stacks the rows 14 pixels apart, labels from 0 to 40 and values from 40 to 120. The point (50,
// 5) therefore lies in the first row's value, and the second row starts at 14.
std::vector<PaneletteRow> Rows(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<PaneletteRow> rows;
  int32_t top = 0;
  for (const auto& [label, value] : pairs) {
    PaneletteRow row;
    row.label = CString::FromUTF8(label);
    row.value = CString::FromUTF8(value);
    row.labelRect = CRectL(0, top, 40, top + 14);
    row.valueRect = CRectL(40, top, 120, top + 14);
    rows.push_back(row);
    top += 14;
  }
  return rows;
}

std::vector<std::string> Labels(const std::vector<PaneletteMenuItem>& items) {
  std::vector<std::string> out;
  for (const PaneletteMenuItem& item : items)
    out.push_back(Text(item.label));
  return out;
}

TEST(PaneletteCells, TextAndThumbnailCellsKeep42RowsIconCellsAll) {
  // One row more than the limit of 42, the smallest number at which the kinds differ.
  std::vector<PaneletteRow> many(43);
  Owner owner;
  EXPECT_EQ(TextPaneletteCell(&owner, many).Rows().size(), 42u);
  EXPECT_EQ(ThumbnailPaneletteCell(&owner, many).Rows().size(), 42u);
  EXPECT_EQ(IconPaneletteCell(&owner, many).Rows().size(), 43u);
}

TEST(PaneletteCells, ThumbnailsFitTheirBox) {
  const CRectL box(0, 0, 128, 128);
  // One pixel is kept free on each side, leaving 126 of the 128. For 3000 x 4000 the height
  // becomes 126 and the width 94.5, rounded to 95, which starts at (128 - 95) / 2 = 16. At 5000 x
  // 1 the scaled height would round to 0 and is raised to 1. The 40 x 30 image is not enlarged and
  // starts at 44 and 49.
  const struct {
    int32_t width, height, orientation;
    CRectL fitted;
  } cases[] = {
      {40, 30, 1, CRectL(44, 49, 84, 79)},    // smaller: its own size, centred
      {4000, 3000, 6, CRectL(16, 1, 111, 127)}, // turned: 3000 x 4000, scaled
      {4000, 3000, 1, CRectL(1, 16, 127, 111)},
      {5000, 1, 1, CRectL(1, 63, 127, 64)},   // never thinner than a pixel
  };
  for (const auto& c : cases) {
    const CRectL r = FitPaneletteThumbnail(c.width, c.height, c.orientation, box);
    EXPECT_EQ(r, c.fitted) << c.width << "x" << c.height << " " << c.orientation << ": " << r.left
                           << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(PaneletteCells, TheCopyItemShowsValuesUpTo49Characters) {
  Owner owner;
  // The two lengths on either side of the limit: 49 characters are still shown in the item, 50
  // leave the bare word.
  const std::string v49(49, 'x'), v50(50, 'x');
  const struct {
    std::string value;
    std::string label;
  } cases[] = {{"abc", "Copy 'abc'"}, {v49, "Copy '" + v49 + "'"}, {v50, "Copy"}};
  for (const auto& c : cases) {
    TextPaneletteCell cell(&owner, Rows({{"Name", c.value.c_str()}}));
    owner.cells = {&cell};
    // The hover has to be set first, since the menu names the value under the last tested point.
    cell.HitTestItem(CPointL(50, 5));
    const std::vector<PaneletteMenuItem> items = PaneletteMenuItems(cell, false, 1);
    ASSERT_EQ(items.size(), 1u) << "one cell: neither Copy Column nor Copy All Items Info";
    EXPECT_EQ(Text(items[0].label), c.label);
  }
  // Over no row a Text cell still offers Copy, of nothing.
  TextPaneletteCell cell(&owner, Rows({{"Name", "abc"}}));
  cell.HitTestItem(CPointL(500, 500));
  EXPECT_EQ(Labels(PaneletteMenuItems(cell, false, 1)), std::vector<std::string>{"Copy ''"});
  EXPECT_EQ(Text(PaneletteCopyText(cell, PaneletteCopy::kValue)), "");
}

TEST(PaneletteCells, RowsColumnsAndAllItemsCopyAsTheirKindWritesThem) {
  Owner icons;
  // The cells differ in length on purpose, two items against one, to show what a column copy does
  // with a cell that has no such row.
  IconPaneletteCell first(&icons, Rows({{"", "a"}, {"", "b"}}));
  IconPaneletteCell second(&icons, Rows({{"", "c"}}));
  icons.cells = {&first, &second};
  // The first rectangle is the icon, the others are the items in row order. The point (70, 5) lies
  // between 65 and 106, so it hits the second item, index 1.
  first.SetItemRects(CRectL(1, 1, 18, 18), {CRectL(19, 0, 60, 18), CRectL(65, 0, 106, 18)});
  first.HitTestItem(CPointL(70, 5));
  EXPECT_EQ(first.HoverIndex(), 1);
  EXPECT_EQ(Labels(PaneletteMenuItems(first, false, 2)),
            (std::vector<std::string>{"Copy 'b'", "Copy Row", "Copy Column", "Copy All Items Info"}));
  // The separator follows every value, the last one included, so a row ends with a tab. Copying
  // all items writes one such row per cell and ends each with a newline.
  EXPECT_EQ(Text(PaneletteCopyText(first, PaneletteCopy::kRow)), "a\tb\t");
  EXPECT_EQ(Text(PaneletteCopyText(first, PaneletteCopy::kColumn)), "b\n") << "c has no second row";
  EXPECT_EQ(Text(PaneletteCopyText(first, PaneletteCopy::kAll)), "a\tb\t\nc\t\n");
  first.HitTestItem(CPointL(5, 5));
  EXPECT_EQ(first.HoverIndex(), 0) << "the icon counts as the first item";

  Owner thumbs;
  ThumbnailPaneletteCell thumb(&thumbs, Rows({{"Name", "a.jpg"}, {"Size", "3 KB"}}));
  thumbs.cells = {&thumb};
  // The point misses everything, and the item info is still offered and complete: it covers the
  // whole cell and does not depend on the hovered row. Label and value are joined with nothing
  // between them.
  thumb.HitTestItem(CPointL(500, 500));
  EXPECT_EQ(Labels(PaneletteMenuItems(thumb, true, 1)), std::vector<std::string>{"Copy Item Info"});
  EXPECT_EQ(Text(PaneletteCopyText(thumb, PaneletteCopy::kRow)), "Namea.jpg\nSize3 KB\n");
}

TEST(PaneletteCells, LabelsLeaveRoomForTheirValueAndLongValuesWrapBelow) {
  auto width = [](const CString& text) { return static_cast<int32_t>(text.Count()) * 10; };
  auto wrap = [](const CString& text, int32_t w) {
    // Rounds up to whole lines: 500 pixels in a width of 100 give (500 + 99) / 100 = 5. The lower
    // bound of 1 keeps a width of zero from dividing by zero.
    const int32_t lines = (static_cast<int32_t>(text.Count()) * 10 + w - 1) / std::max(1, w);
    return CPointL(w, lines * 12);
  };
  std::vector<PaneletteRow> rows(2);
  rows[0].label = CString("123456789"); // 90 pixels
  rows[0].value = CString("abcd"); // 40 pixels: wraps onto one line below
  rows[1].label = CString("Key");
  rows[1].value = CString(std::string(50, 'v').c_str()); // 500 pixels, wraps onto 5 lines
  const CPointL size = MeasurePaneletteRows(rows, 100, 14, width, wrap);
  EXPECT_EQ(rows[0].labelWidth, 75) << "100 available, 90 wide";
  EXPECT_FALSE(rows[0].oneLine) << "75 + 40 > 100";
  EXPECT_TRUE(rows[1].wrapSize == CPointL(100, 60));
  EXPECT_EQ(size.x, 100);
  // The first row takes 14 for its label and 12 for its value. The second takes 14 and 60, plus
  // one extra line of 14 because its value wraps onto five lines. Together that is 114.
  EXPECT_EQ(size.y, 14 + 12 + 14 + 60 + 14) << "a line more for every four of a wrapped value";

  std::vector<PaneletteRow> loose(1);
  loose[0].label = CString("123456789");
  loose[0].value = CString("ab");
  // A width of 0 stands for no limit, so the label is not cut down to make room for its value.
  MeasurePaneletteRows(loose, 0, 14, width, wrap);
  EXPECT_EQ(loose[0].labelWidth, 90) << "no width given: the measured width stays";
}

TEST(PaneletteCells, CellsFillColumnsOfTheLargestAndOnlyRowsThatFitShow) {
  // Cells 90 wide stand 92 apart with a gap of 2, so 300 pixels hold three and the fourth starts
  // the second row at 50 + 2 = 52.
  const std::vector<CPointL> four(4, CPointL(90, 50));
  PaneletteLayout layout = LayoutPaneletteCells(300, four, false, 128, 0, 16000);
  EXPECT_EQ(layout.columns, 3);
  EXPECT_EQ(layout.rows, 2);
  EXPECT_EQ(layout.positions,
            (std::vector<CPointL>{CPointL(0, 0), CPointL(92, 0), CPointL(184, 0), CPointL(0, 52)}));
  EXPECT_EQ(layout.cellsHeight, 2 + 52 * 2);
  EXPECT_EQ(layout.shownCells, 4u);

  // The last argument limits the height. One row of 52 fits into the 98 left after the margin, so
  // the height becomes 2 + 52 and three of the four cells are shown, though all have been laid
  // out.
  layout = LayoutPaneletteCells(300, four, false, 128, 0, 100);
  EXPECT_EQ(layout.rowsShown, 1) << "(100 - 2) / 52";
  EXPECT_EQ(layout.cellsHeight, 54);
  EXPECT_EQ(layout.shownCells, 3u);

  // (200 - 128) / 2 = 36 is the left edge of the single column.
  layout = LayoutPaneletteCells(200, {CPointL(128, 150)}, true, 128, 0, 16000);
  EXPECT_EQ(layout.columns, 1);
  EXPECT_EQ(layout.positions.front(), CPointL(36, 0)) << "one column of thumbnails is centred";
  // The cells are as wide as the space and leave no room for the gap, yet the count does not fall
  // below one column.
  EXPECT_EQ(LayoutPaneletteCells(90, {CPointL(90, 50), CPointL(90, 50)}, false, 128, 0, 16000).columns, 1);
  // Without cells even the margin of 2 is left out, so the height is 0.
  EXPECT_EQ(LayoutPaneletteCells(300, {}, false, 128, 0, 16000).cellsHeight, 0);
}

class PaneletteClipboard : public Tarvo::testing::WindowTest {};

TEST_F(PaneletteClipboard, ACopyPutsItsExactTextOnTheClipboard) {
  Owner owner;
  // The accented letter is written directly here and expected below as its UTF-8 bytes, so this
  // source has to stay saved as UTF-8.
  IconPaneletteCell cell(&owner, Rows({{"", "a"}, {"", "é b"}}));
  owner.cells = {&cell};
  CopyPaneletteText(cell, PaneletteCopy::kRow);
  // The blank after A9 also ends the hex escape; a letter from a to f or a digit in its place
  // would be read as part of it.
  EXPECT_EQ(plat::app::ClipboardText(), "a\t\xC3\xA9 b\t");
}

// Leaving an Icon cell forgets the hovered item and clears the view tips.
TEST(PaneletteCells, LeavingAnIconCellClearsTheViewTips) {
  // The pane draws into an image instead of a window, so a tip can be made current without opening
  // one.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 100, 100};
  Tarvo::CContext context{nullptr, image, CRectL(0, 0, 100, 100), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  context.Activate();
  Tarvo::CPane pane(context, CRectL(0, 0, 50, 50), Tarvo::kView_NoOptions, Tarvo::kBind_Fixed,
                    Tarvo::CObjID());
  pane.AddTip(CString("tip"), 0);
  Owner owner;
  IconPaneletteCell cell(&owner, Rows({{"", "a"}, {"", "b"}}));
  cell.SetItemRects(CRectL(0, 0, 18, 18), {CRectL(19, 0, 40, 18), CRectL(45, 0, 70, 18)});
  // The point lies in the second item, between 45 and 70, so the cell has a hovered item to
  // forget.
  cell.MouseEnter(CPointL(50, 5));
  Tarvo::CView::SetViewTip(pane.FindTip(0, 0));
  // Shows that a tip was current in the first place; otherwise the last check would pass even if
  // leaving cleared nothing.
  ASSERT_NE(Tarvo::CTip::CurrentTip(), nullptr);
  cell.MouseLeave();
  EXPECT_EQ(Tarvo::CTip::CurrentTip(), nullptr);
}

} // namespace
} // namespace KelvraUI::testing
