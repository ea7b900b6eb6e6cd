// LayoutTests.cpp - cell sizes, columns, plain and banner walks, banner rectangles, views and
// media-id moves.
#include "GridTestSupport.h"

#include "fetchora/ptplatform/gui/PtSelectionList.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/widgets/PtGridBannerDescriptionRect.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVGridLayout.h"
#include "fetchora/widgets/PtView.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// The tests here leave the flags argument at this default, so the expected sizes hold for this
// value.
constexpr unsigned int kLayoutDialogFlags = 0x34880;

// groupEnds holds running totals, not group sizes: {3, 8} is a group of media 0 to 2 and a group
// of media 3 to 7, and the last entry is the media count.
GridMetrics Metrics(int thumbnailWidth, int viewWidth, int viewHeight,
                    std::vector<unsigned int> groupEnds, unsigned int flags = kLayoutDialogFlags) {
  GridMetrics m;
  m.thumbnailWidth = thumbnailWidth;
  m.viewWidth = viewWidth;
  m.viewHeight = viewHeight;
  m.displayFlags = flags;
  m.groupEnds = std::move(groupEnds);
  return m;
}

// (type, index, y) of every object in reading order.
std::vector<std::tuple<int, int, int>> Walk(const PtVGridLayoutCalculator& calc) {
  // iterator() hands over a new object that the caller must free, hence the unique_ptr.
  std::unique_ptr<PtVGridLayoutIter> it(calc.iterator());
  std::vector<std::tuple<int, int, int>> out;
  // start() has to come before the first atEnd(), and pos() is read again after every advance
  // because it describes the current object only.
  for (it->start(); !it->atEnd(); it->advanceToNextObject())
    out.emplace_back(it->pos()->type, it->pos()->index, it->pos()->y);
  return out;
}

TEST(GridLayout, CellSizeColumnsAndOffset) {
  TestApp();
  PtVGridLayoutCalculator calc;
  calc.setMetrics(Metrics(148, 700, 500, {10}));
  // The cell is the 148 thumbnail plus 12 in width. 700 / 160 gives 4 columns, which share the
  // view at 700 / 4 = 175 each, and half of the spare 15 rounds down to an offset of 7.
  EXPECT_EQ(calc.getThumbnailSize(), QSize(160, 175));
  EXPECT_EQ(calc.columns(), 4u);
  EXPECT_EQ(calc.columnWidth(), 175);
  EXPECT_EQ(calc.leftOffset(), 7);
  // Only whole rows count: 500 / 175 is 2 with 150 pixels left over.
  EXPECT_EQ(calc.visibleRows(), 2);
  EXPECT_TRUE(calc.isInitialized());
  // Ten media in 4 columns fill two rows and start a third, so the row count rounds up.
  EXPECT_EQ(calc.totalRows(), 3);
  EXPECT_EQ(calc.logicalHeight(), 3 * 175);
  EXPECT_EQ(calc.logicalWidth(), 700);
  EXPECT_EQ(calc.bannerSize(), QSize(0, 0));

  // Narrower and lower than one cell: still one column and one row.
  calc.setMetrics(Metrics(148, 100, 50, {10}));
  EXPECT_EQ(calc.columns(), 1u);
  EXPECT_EQ(calc.visibleRows(), 1);
  // A 160 wide cell in a 100 wide view would centre at a negative offset; it stops at 0 instead.
  EXPECT_EQ(calc.leftOffset(), 0);

  // No view size: no cell, nothing recomputed, not initialised.
  PtVGridLayoutCalculator empty;
  empty.setMetrics(Metrics(148, 0, 0, {10}));
  EXPECT_EQ(empty.getThumbnailSize(), QSize(0, 0));
  EXPECT_FALSE(empty.isInitialized());
  // Reuses calc while it holds the one-column result from above. A 700 wide view would fit 4
  // columns, so a count of 1 shows that the zero height stopped the calculation.
  calc.setMetrics(Metrics(148, 700, 0, {10}));
  EXPECT_EQ(calc.columns(), 1u) << "left as it was";
  EXPECT_FALSE(calc.isInitialized());
}

TEST(GridLayout, LargestThumbnailFillsTheView) {
  TestApp();
  PtVGridLayoutCalculator calc;
  // A width of -1 asks for the largest thumbnail the view can hold instead of a fixed size.
  calc.setMetrics(Metrics(-1, 700, 400, {5}));
  EXPECT_EQ(calc.columns(), 1u);
  EXPECT_EQ(calc.thumbnailHeight(), 400);
  // 400 - 64 rows of lines leave a 336 high 4:3 picture: 448 wide.
  EXPECT_EQ(calc.maxThumbnailWidth(), 448u);
  EXPECT_EQ(calc.thumbnailWidth(), 448);
  // The offset is centred on the 448 wide picture, giving 126; centring the 460 wide cell would
  // give 120.
  EXPECT_EQ(calc.leftOffset(), (700 - 448) / 2);
  EXPECT_EQ(calc.fixedThumbnailWidth(), 448 + 12);
}

TEST(GridLayout, PlainIteratorPlacesByPoint) {
  TestApp();
  PtVGridLayoutCalculator calc;
  calc.setMetrics(Metrics(148, 700, 500, {6}));
  std::unique_ptr<PtVGridLayoutIter> it(calc.iterator());
  // Six media make a full row 0 to 3 and a short row 4 to 5. Column 10000 / 175 does not exist, so
  // the point is held to the last column of row 0.
  it->set(10000u, 10u);
  EXPECT_EQ(it->pos()->mediaIndex, 3) << "right of the last column";
  // Column 400 / 175 = 2 of row 1 would be slot 6, one past the end, so the iterator falls back to
  // media 5 in column 1.
  it->set(400u, 200u);
  EXPECT_EQ(it->pos()->mediaIndex, 5) << "below the short last row's last item";
  EXPECT_EQ(it->pos()->row, 1);
  EXPECT_EQ(it->pos()->x, 175);
  it->set(GridIndexDescription());
  EXPECT_EQ(it->pos()->mediaIndex, 0);
  it->set(GridIndexDescription(4, 4, 4, kGridObjectThumbnail));
  EXPECT_EQ(it->pos()->mediaIndex, 4);
  it->advanceToNextRow();
  EXPECT_EQ(it->pos()->mediaIndex, 5) << "the next row is the end: the last item";
  it->set(0u, 0u);
  it->advanceToEndOfRow();
  EXPECT_EQ(it->pos()->mediaIndex, 3);

  PtVGridLayoutCalculator none;
  // A single group ending at 0 means no media at all. Placing by point must then leave the
  // iterator at its end, as there is no last item to fall back to.
  none.setMetrics(Metrics(148, 700, 500, {0}));
  EXPECT_EQ(none.totalRows(), 0);
  std::unique_ptr<PtVGridLayoutIter> end(none.iterator());
  end->set(5u, 5u);
  EXPECT_TRUE(end->atEnd());
}

TEST(GridLayout, BannerLayoutWalksBannersThenCells) {
  TestApp();
  PtVGridHBannersLayoutCalculator calc;
  // A 350 wide view fits two cells. Group 0 takes two rows for its 3 media and group 1 three rows
  // for its 5, and a new group starts a new row even though the slot beside media 2 is free.
  calc.setMetrics(Metrics(148, 350, 500, {3, 8}));
  ASSERT_EQ(calc.columns(), 2u);
  const int h = calc.rowHeight();
  const int B = kGridObjectBanner, T = kGridObjectThumbnail;
  using O = std::tuple<int, int, int>;
  const std::vector<O> expected = {O{B, 0, 0},          O{T, 0, 22},         O{T, 1, 22},
                                   O{T, 2, 22 + h},     O{B, 1, 22 + 2 * h}, O{T, 3, 44 + 2 * h},
                                   O{T, 4, 44 + 2 * h}, O{T, 5, 44 + 3 * h}, O{T, 6, 44 + 3 * h},
                                   O{T, 7, 44 + 4 * h}};
  EXPECT_EQ(Walk(calc), expected);
  // Banners are not counted as rows, yet their height is part of the logical height: 2 * 22 = 44.
  EXPECT_EQ(calc.totalRows(), 5);
  EXPECT_EQ(calc.logicalHeight(), 5 * h + 44);
  EXPECT_EQ(calc.bannerSize(), QSize(350, 22));

  std::unique_ptr<PtVGridLayoutIter> it(calc.iterator());
  it->set(200u, unsigned(22 + 2 * h + 5));
  EXPECT_EQ(it->pos()->type, B) << "a point in banner 1";
  EXPECT_EQ(it->pos()->index, 1);
  // The same point as above, but with a type given the iterator skips the banner and settles on a
  // cell.
  it->set(200u, unsigned(22 + 2 * h + 5), kGridObjectThumbnail);
  EXPECT_EQ(it->pos()->index, 2) << "the last cell above and left of the point";
  // The last row holds only media 7 in column 0, so a point over the empty second column still
  // finds it.
  it->set(300u, unsigned(44 + 4 * h + 5));
  EXPECT_EQ(it->pos()->index, 7);
  it->set(10u, unsigned(44 + 6 * h));
  EXPECT_TRUE(it->atEnd()) << "below the last row";
  // With a type the number is an index among objects of that type. Without one, as in set(3u)
  // below, it is the ordinal among banners and cells: B0 T0 T1 T2 B1 T3 T4 T5 puts cell 5 at
  // ordinal 7 and cell 2 at ordinal 3.
  it->set(5u, kGridObjectThumbnail);
  EXPECT_EQ(it->pos()->mediaIndex, 5);
  EXPECT_EQ(it->pos()->ordinal, 7);
  it->set(3u);
  EXPECT_EQ(it->pos()->index, 2);
  // For this call a banner is a row of its own, so it takes two steps to get from cell 2 to cell
  // 3.
  it->advanceToNextRow();
  EXPECT_EQ(it->pos()->type, B);
  it->advanceToNextRow();
  it->advanceToEndOfRow();
  EXPECT_EQ(it->pos()->index, 4);
  EXPECT_EQ(it->pos()->x, 175);
  it->set(GridIndexDescription(6, 8, 3, T));
  EXPECT_EQ(it->pos()->index, 6);
}

TEST(GridLayout, BannerGroupingDisabledIsThePlainLayout) {
  TestApp();
  PtVGridHBannersLayoutCalculator banners;
  banners.setMetrics(Metrics(148, 350, 500, {8}));
  // Called after setMetrics, so the switch itself has to bring the layout up to date.
  banners.disableBannerGroupingSupport(true);
  PtVGridLayoutCalculator plain;
  plain.setMetrics(Metrics(148, 350, 500, {8}));
  EXPECT_EQ(banners.bannerSize(), QSize(350, 0));
  EXPECT_EQ(banners.totalRows(), plain.totalRows());
  EXPECT_EQ(banners.logicalHeight(), plain.logicalHeight());
  EXPECT_EQ(Walk(banners), Walk(plain));
}

TEST(GridLayout, NoGroupsIsOneBannerRow) {
  TestApp();
  PtVGridHBannersLayoutCalculator calc;
  // An empty list of groups differs from {0}: it counts as one row, although there is nothing to
  // walk.
  GridMetrics m = Metrics(148, 350, 500, {});
  calc.setMetrics(m);
  EXPECT_EQ(calc.totalRows(), 1);
  EXPECT_TRUE(Walk(calc).empty());
}

TEST_F(GridTest, BannerRectangles) {
  PtGridBannerDescriptionRect banner(QSize(600, 22), 3);
  // QRect built from two points includes both corners, so the right edge is 10 + 600 - 1 = 609 and
  // the bottom 100 + 22 - 1 = 121.
  EXPECT_EQ(banner.boundingRect(10, 100), QRect(QPoint(10, 100), QPoint(609, 121)));
  EXPECT_EQ(banner.boundingInsetFrameRect(10, 100), QRect(QPoint(11, 101), QPoint(608, 120)));
  // Arrangement 0: no icon, the text takes the inset frame.
  EXPECT_EQ(banner.bannerIcon(), -1);
  EXPECT_EQ(banner.bannerIconPosition(10, 100), QPoint(0, 0));
  const QFontMetrics metrics(QApplication::font());
  EXPECT_EQ(banner.textPosition(metrics, 10, 100), banner.boundingInsetFrameRect(10, 100));
  EXPECT_FALSE(banner.hasInstantTag());
  EXPECT_TRUE(banner.instantTagRect(metrics, 10, 100).isEmpty());
}

//===-- Views and media-id lists ---------------------------------------------------------===//

class CountingView : public PtView {
public:
  bool mTakes = false;
  int mOffered = 0;
  bool onEvent(PtEvent* event) override {
    ++mOffered;
    // The base class passes the event on to subviews, so a view that takes it here keeps it from
    // its own children.
    return mTakes || PtView::onEvent(event);
  }
};

TEST(View, IdentitiesAndDispatch) {
  // Views are numbered in the order they are made.
  CountingView root, a, b, inner;
  // Ids are compared relative to the first one, since views made earlier in the process have used
  // up numbers. By declaration order a, b and inner are first + 1, + 2 and + 3.
  const unsigned first = root.viewId();
  EXPECT_EQ(a.viewId(), first + 1);
  EXPECT_EQ(inner.viewId(), first + 3);
  root.addSubView(&a);
  root.addSubView(&b);
  a.addSubView(&inner);
  EXPECT_EQ(root.findView(first + 3), &inner);
  EXPECT_EQ(root.findView(first), nullptr) << "the view itself is not compared";

  // The second argument is the addressee's id, here b, although a was added before it.
  PtEvent event(1103, first + 2);
  EXPECT_FALSE(root.onEvent(&event));
  EXPECT_EQ(b.mOffered, 1) << "the addressee first, and only once";
  EXPECT_EQ(a.mOffered, 1);
  EXPECT_EQ(inner.mOffered, 1);
  b.mTakes = true;
  EXPECT_TRUE(root.onEvent(&event));
  EXPECT_EQ(a.mOffered, 1) << "the addressee took it";
  // No view has this id, so the event goes through the subviews in general and reaches inner by
  // way of a.
  PtEvent stray(1103, first + 77);
  inner.mTakes = true;
  b.mTakes = false;
  EXPECT_TRUE(root.onEvent(&stray));
}

TEST(MediaIdList, MovingSelectedItemsKeepsThemTogether) {
  PtModelMediaIdList ids;
  for (unsigned long id : {10ul, 11ul, 12ul, 13ul, 14ul, 15ul}) // A to F
    ids.push_back(id);
  PtSelectionList selection;
  // Selection positions count from 1, so 3 and 5 are C and E, the ids 12 and 14.
  selection.selectRange(3, 3);
  selection.selectRange(5, 5);
  ids.moveSelected(selection, 5);
  std::vector<unsigned int> order;
  for (unsigned int i = 0; i < ids.size(); ++i)
    order.push_back(ids[i]);
  // C and E end up side by side between D and F while the others keep their order. The selection
  // follows the moved items, from positions 3 and 5 to 4 and 5.
  EXPECT_EQ(order, (std::vector<unsigned int>{10, 11, 13, 12, 14, 15}));
  EXPECT_EQ(selection.getSelectionCount(), 2);
  EXPECT_TRUE(selection.isSelected(4));
  EXPECT_TRUE(selection.isSelected(5));
}

} // namespace
