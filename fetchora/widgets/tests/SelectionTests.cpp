// SelectionTests.cpp - the selection's click rules and anchor, and the keyboard movement rules.
#include "fetchora/widgets/PtSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The selected indexes, as a string like "3-5,9".
std::string Ranges(const PtSelection& s, unsigned count) {
  std::string out;
  for (unsigned i = 1; i <= count; ++i) {
    if (!s.isSelected(i))
      continue;
    unsigned j = i;
    while (j < count && s.isSelected(j + 1))
      ++j;
    if (!out.empty())
      out += ',';
    out += std::to_string(i);
    if (j > i)
      out += '-' + std::to_string(j);
    i = j;
  }
  return out;
}

// A plain layout of count media in four columns and three visible rows.
class Keyboard : public ::testing::Test {
protected:
  void SetUp() override {
    GridMetrics m;
    m.thumbnailWidth = 148;
    m.viewWidth = 2000;
    m.viewHeight = 2000;
    m.displayFlags = 0x100;
    m.groupEnds = {kCount};
    calc.setMetrics(m);
    const int w = calc.thumbnailWidth(), h = calc.thumbnailHeight();
    m.viewWidth = 4 * w + w / 2;
    m.viewHeight = 3 * h;
    calc.setMetrics(m);
    ASSERT_EQ(calc.columns(), 4u);
  }
  GridIndexDescription At(int index) const {
    std::unique_ptr<PtVGridLayoutIter> it(calc.iterator());
    it->set(unsigned(index), kGridObjectThumbnail);
    return GridIndexDescription(*it->pos());
  }

  static constexpr unsigned kCount = 12; // rows 1-4, 5-8, 9-12
  PtVGridLayoutCalculator calc;
  PtSelection sel;
  PtVGridSelectionHelper helper{&sel, &calc};
};

} // namespace

TEST(PtSelection, ClickRulesAndAnchor) {
  PtSelection s;
  s.add(4, Qt::NoModifier);
  EXPECT_EQ(Ranges(s, 20), "4");
  EXPECT_EQ(s.anchor(), 4u);
  s.add(7, Qt::ShiftModifier);
  EXPECT_EQ(Ranges(s, 20), "4-7");
  EXPECT_EQ(s.anchor(), 4u);
  s.add(2, Qt::ShiftModifier);
  EXPECT_EQ(Ranges(s, 20), "2-4");
  s.add(10, Qt::ControlModifier);
  EXPECT_EQ(Ranges(s, 20), "2-4,10");
  EXPECT_EQ(s.anchor(), 10u);
  s.add(12, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Ranges(s, 20), "2-4,10-12");
  // Control on a selected index removes it and keeps the anchor.
  s.add(10, Qt::ControlModifier);
  EXPECT_EQ(Ranges(s, 20), "2-4,11-12");
  EXPECT_EQ(s.anchor(), 10u);

  PtSelectionList list;
  s.setSelectionList(list);
  EXPECT_EQ(s.anchor(), 0u);
  list.selectRange(9, 9);
  list.selectRange(4, 6);
  s.setSelectionList(list);
  EXPECT_EQ(s.anchor(), 4u);
  s.addRange(8, 3, false, true);
  EXPECT_EQ(s.anchor(), 4u); // an anchor stays
  s.addRange(8, 3, true, true);
  EXPECT_EQ(s.anchor(), 3u);
  EXPECT_EQ(Ranges(s, 20), "3-8");
}

TEST_F(Keyboard, WithoutAnAnchorTheGivenPositionIsSelected) {
  struct Case {
    int op;
    int given;
    unsigned answer;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 11, 11}, {4, 2, 2}, {5, 9, 9}};
  for (const Case& c : cases) {
    sel.clear();
    unsigned got = 0;
    switch (c.op) {
    case 0: got = helper.left(At(c.given), false); break;
    case 1: got = helper.right(At(c.given), false); break;
    case 2: got = helper.lineUp(At(c.given), false); break;
    case 3: got = helper.lineDown(At(c.given), false); break;
    case 4: got = helper.pageUp(At(c.given), true); break;
    case 5: got = helper.pageDown(At(c.given), true); break;
    }
    EXPECT_EQ(got, c.answer) << c.op;
    EXPECT_EQ(Ranges(sel, kCount), std::to_string(c.given + 1)) << c.op;
    EXPECT_EQ(sel.anchor(), unsigned(c.given + 1));
  }
}

TEST_F(Keyboard, SingleSelectionMoves) {
  struct Case {
    unsigned selected;
    int op; // 0 left, 1 right, 2 up, 3 down
    std::string after;
    unsigned answer;
  } cases[] = {
      {1, 0, "1", 0},                                      // left at the first media
      {12, 1, "12", 11},                                   // right at the last
      {5, 0, "4", 3},    {4, 1, "5", 4}, {3, 2, "2", 1},   // up in the top row: the previous media
      {1, 2, "1", 0},                                      // up at media 1 stays
      {6, 2, "2", 1},    {2, 3, "6", 5}, {10, 3, "10", 9}, // down in the last row: nothing
  };
  for (const Case& c : cases) {
    sel.addRange(c.selected, c.selected, true, false);
    const GridIndexDescription here = At(int(c.selected) - 1);
    unsigned got = 0;
    switch (c.op) {
    case 0: got = helper.left(here, false); break;
    case 1: got = helper.right(here, false); break;
    case 2: got = helper.lineUp(here, false); break;
    case 3: got = helper.lineDown(here, false); break;
    }
    EXPECT_EQ(Ranges(sel, kCount), c.after) << c.selected << " op " << c.op;
    EXPECT_EQ(got, c.answer) << c.selected << " op " << c.op;
  }
}

TEST_F(Keyboard, ExtendingRunsAroundTheAnchor) {
  // A run 3..5 anchored at 5: Shift+Right shrinks the low end.
  sel.addRange(3, 5, true, true);
  EXPECT_EQ(helper.right(At(2), true), 4u);
  EXPECT_EQ(Ranges(sel, kCount), "4-5");
  EXPECT_EQ(sel.anchor(), 5u);
  // Shift+Left grows it again below the anchor.
  EXPECT_EQ(helper.left(At(3), true), 2u);
  EXPECT_EQ(Ranges(sel, kCount), "3-5");

  // Anchor 5 with 5..7: Shift+Home gives 1..7 anchored at 1, Shift+End 1..count.
  sel.addRange(5, 7, true, false);
  EXPECT_EQ(helper.first(true), 0u);
  EXPECT_EQ(Ranges(sel, kCount), "1-7");
  EXPECT_EQ(sel.anchor(), 1u);
  EXPECT_EQ(helper.last(true), kCount - 1);
  EXPECT_EQ(Ranges(sel, kCount), "1-12");
  EXPECT_EQ(helper.last(false), kCount - 1);
  EXPECT_EQ(Ranges(sel, kCount), "12");

  // Shift+Down from a run anchored at its low end moves the high end a row down;
  // Shift+Up from there crosses back.
  sel.addRange(2, 3, true, false);
  EXPECT_EQ(helper.lineDown(At(2), true), 6u);
  EXPECT_EQ(Ranges(sel, kCount), "2-7");
  EXPECT_EQ(helper.lineUp(At(1), true), 2u);
  EXPECT_EQ(Ranges(sel, kCount), "2-3");
}

TEST_F(Keyboard, AnUnselectedAnchorCountsAsARunOfOne) {
  sel.add(6, Qt::NoModifier);
  sel.add(6, Qt::ControlModifier); // removes 6, the anchor stays
  EXPECT_EQ(sel.anchor(), 6u);
  unsigned low = 0, high = 0;
  helper.getSelectionRangeEnds(6, low, high);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 6u);
  EXPECT_EQ(helper.left(At(0), false), 4u);
  EXPECT_EQ(Ranges(sel, kCount), "5");

  // A run that reaches the ends reports them.
  sel.addRange(1, 12, true, false);
  helper.getSelectionRangeEnds(4, low, high);
  EXPECT_EQ(low, 1u);
  EXPECT_EQ(high, kCount);
}
