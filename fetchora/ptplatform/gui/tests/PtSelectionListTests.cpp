//===- fetchora/ptplatform/gui/tests/PtSelectionListTests.cpp -------------===//
//
// Joining, splitting, counting and sharing of grid selections.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtSelectionList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<unsigned long, unsigned long>>;

// Copies the ranges in the order the container holds them, so a test sees how the selection is
// stored, overlaps included, and not just which indices are selected.
Ranges RangesOf(const PtSelectionList& list) {
  Ranges out;
  for (const auto& [key, r] : list.data()->mRanges)
    out.emplace_back(r.mFirst, r.mLast);
  return out;
}

} // namespace

// Both bounds of a range belong to it, so 3 to 5 joined with 6 to 8 counts 6. In the case with
// three steps, the range 3 to 6 touches a neighbour on both sides but joins just the one before
// it: 1 to 6 and 7 to 8 stay apart.
TEST(PtSelectionList, SelectJoinsOneNeighbour) {
  const struct {
    Ranges steps;
    Ranges expect;
    int count;
  } cases[] = {
      {{{3, 5}, {6, 8}}, {{3, 8}}, 6},            // ends right before
      {{{6, 8}, {3, 5}}, {{3, 8}}, 6},            // starts right after
      {{{1, 10}, {4, 6}}, {{1, 10}, {4, 6}}, 10}, // inside: kept as an overlap
      {{{4, 6}, {4, 5}}, {{4, 6}}, 3},            // same start, shorter: no change
      {{{4, 6}, {4, 9}}, {{4, 9}}, 6},            // same start, longer: grows
      {{{1, 2}, {7, 8}, {3, 6}}, {{1, 6}, {7, 8}}, 8},
      {{{5, 6}, {1, 2}}, {{1, 2}, {5, 6}}, 4},
  };
  for (const auto& c : cases) {
    PtSelectionList list;
    for (auto [f, l] : c.steps)
      list.selectRange(f, l);
    EXPECT_EQ(RangesOf(list), c.expect);
    EXPECT_EQ(list.getSelectionCount(), c.count);
  }
}

TEST(PtSelectionList, OverlappingRangesStillAnswerRight) {
  PtSelectionList list;
  list.selectRange(1, 10);
  list.selectRange(4, 6);
  // The stored lengths add up to 10 + 3 = 13, but indices 4 to 6 must count once.
  EXPECT_EQ(list.getSelectionCount(), 10);
  for (unsigned long i = 1; i <= 10; ++i)
    EXPECT_TRUE(list.isSelected(i)) << i;
  EXPECT_FALSE(list.isSelected(0));
  EXPECT_FALSE(list.isSelected(11));
  EXPECT_EQ(list.getFirstSelected(), 1u);
}

// Where both ranges are cut by 2 to 5, the remainders are 6 to 10 and 6 to 6; they share a start,
// and the longer one stays.
TEST(PtSelectionList, DeselectCutsAndSplits) {
  const struct {
    Ranges selected;
    std::pair<unsigned long, unsigned long> cut;
    Ranges expect;
  } cases[] = {
      {{{1, 10}}, {4, 6}, {{1, 3}, {7, 10}}},
      {{{4, 6}}, {1, 10}, {}},
      {{{4, 9}}, {1, 5}, {{6, 9}}},
      {{{4, 9}}, {7, 20}, {{4, 6}}},
      {{{4, 9}}, {1, 3}, {{4, 9}}},
      {{{1, 2}, {8, 9}}, {3, 7}, {{1, 2}, {8, 9}}},
      // A remainder that would start where another range starts is dropped.
      {{{1, 10}, {4, 6}}, {2, 5}, {{1, 1}, {6, 10}}},
  };
  for (const auto& c : cases) {
    PtSelectionList list;
    for (auto [f, l] : c.selected)
      list.selectRange(f, l);
    list.deselectRange(c.cut.first, c.cut.second);
    EXPECT_EQ(RangesOf(list), c.expect);
  }
  PtSelectionList list;
  list.selectRange(1, 10);
  list.deselectRange(4, 6);
  EXPECT_EQ(list.getSelectionCount(), 7);
}

TEST(PtSelectionList, CopiesShareUntilChanged) {
  PtSelectionList a;
  a.selectRange(1, 5);
  PtSelectionList b(a);
  // Equal pointers show that copying shares the data block; the next change to either list has to
  // part them.
  EXPECT_EQ(a.data(), b.data());

  a.selectRange(6, 9);
  EXPECT_NE(a.data(), b.data());
  EXPECT_EQ(a.getSelectionCount(), 9);
  EXPECT_EQ(b.getSelectionCount(), 5);

  PtSelectionList c;
  c = b;
  // Emptying a list that shares its data must leave the other holder's five indices alone.
  c.deselectAll();
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(b.getSelectionCount(), 5);

  b.deselectRange(2, 3);
  EXPECT_EQ(RangesOf(b), (Ranges{{1, 1}, {4, 5}}));
  EXPECT_EQ(RangesOf(a), (Ranges{{1, 9}}));
}
