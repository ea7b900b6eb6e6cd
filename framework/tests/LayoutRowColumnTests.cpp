//===- framework/tests/LayoutRowColumnTests.cpp ---------------------------===//
//
// Tests of the row, column and stack layout of view definitions: the
// frames handed to the generator for whole descriptions.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/layout/CViewProxy.h"
#include "framework/tests/LayoutRecordingGenerator.h"

namespace Tarvo {
namespace {

struct Frame {
  const char* className;
  int32_t left, top, width, height;
};

// The vector also fixes the number of views and their order of creation, so a reversed row lists
// its children backwards.
struct LayoutCase {
  const char* what;
  const char* text;
  std::vector<Frame> frames; // in order of creation
};

// In the first column the heights add up as 4 + 20 + 5 + 30 + 5 + 10 + 4 = 78. Setting the height
// to 100 leaves 22 extra: a filling child takes them all, 30 + 22 = 52, while three centred
// children shift by 3, 10 and 17, which is 22 / 3 = 7 each with 3 of it above the child. The
// proportional child has 5 above it, 10 below and 65 extra, so it moves by 65 * 5 / 15, rounded to
// 22, from 5 to 27.
TEST(LayoutRowColumnTests, PlacesChildrenInColumnsRowsAndStacks) {
  // Along a row the same sums run over widths: 10 + 4 + 20 + 4 + 10 = 48 leaves 52 for the filling
  // CA, which becomes 62 wide, and CC starts at 90. Across a row the top insets are lined up, so
  // CB with inset 3 sits 12 - 3 = 9 below CA with inset 12. A stack takes the largest width and
  // height, 30 by 8, plus margins, and puts the right-aligned CC at 2 + 30 - 4 = 28.
  const LayoutCase cases[] = {
      {"column with spacing and margins",
       "CPane(spacing: 5, margin: 4) { CA(height: 20); CB(height: 30); CC(height: 10); }",
       {{"CPane", 0, 0, 8, 78}, {"CA", 4, 4, 0, 20}, {"CB", 4, 29, 0, 30}, {"CC", 4, 64, 0, 10}}},
      {"filling middle child",
       "CPane(spacing: 5, margin: 4, height: 100) { CA(height: 20, vertical: align_top);"
       " CB(height: 30, vertical: align_fill); CC(height: 10, vertical: align_top); }",
       {{"CPane", 0, 0, 8, 100}, {"CA", 4, 4, 0, 20}, {"CB", 4, 29, 0, 52}, {"CC", 4, 86, 0, 10}}},
      {"centred children share the extra space",
       "CPane(spacing: 5, margin: 4, height: 100) { CA(height: 20); CB(height: 30); CC(height: 10); }",
       {{"CPane", 0, 0, 8, 100}, {"CA", 4, 7, 0, 20}, {"CB", 4, 39, 0, 30}, {"CC", 4, 81, 0, 10}}},
      {"bottom-aligned tail",
       "CPane(height: 100, margin_bottom: 4) { CA(height: 20, vertical: align_top);"
       " CB(height: 10, vertical: align_bottom); }",
       {{"CPane", 0, 0, 0, 100}, {"CA", 0, 0, 0, 20}, {"CB", 0, 86, 0, 10}}},
      {"bottom-aligned child before a top-aligned one",
       "CPane(height: 100) { CA(height: 20, vertical: align_bottom); CB(height: 10, vertical: align_top); }",
       {{"CPane", 0, 0, 0, 100}, {"CA", 0, 0, 0, 20}, {"CB", 0, 20, 0, 10}}},
      {"proportional, rounded half away from zero",
       "CPane(height: 100) { CA(height: 5, vertical: align_top);"
       " CB(height: 20, vertical: align_proportional); CC(height: 10, vertical: align_top); }",
       {{"CPane", 0, 0, 0, 100}, {"CA", 0, 0, 0, 5}, {"CB", 0, 27, 0, 20}, {"CC", 0, 90, 0, 10}}},
      {"proportional with a zero divisor keeps its place and the layout goes on",
       "CPane() { CA(height: 40, vertical: align_proportional, top_outset: 10);"
       " CB(height: 10, vertical: align_top); }",
       {{"CPane", 0, 0, 0, 50}, {"CA", 0, 0, 0, 40}, {"CB", 0, 50, 0, 10}}},
      {"right-aligned child measured from the left margin and outset",
       "CPane(width: 100, margin_left: 10, margin_right: 2, left_outset: 3) {"
       " CA(width: 20, horizontal: align_right); }",
       {{"CPane", 0, 0, 100, 0}, {"CA", 67, 0, 20, 0}}},
      {"offsets shift a child after its parent's layout",
       "CPane(margin: 4) { CA(height: 10, left_offset: 3, top_offset: -2); }",
       {{"CPane", 0, 0, 8, 18}, {"CA", 7, 2, 0, 10}}},
      {"spacing from gSpace",
       "gSpace = 6; CPane() { CA(height: 10); CB(height: 10); }",
       {{"CPane", 0, 0, 0, 26}, {"CA", 0, 0, 0, 10}, {"CB", 0, 16, 0, 10}}},
      {"child_horizontal is the children's default",
       "CPane(width: 100, child_horizontal: align_center) { CA(width: 20);"
       " CB(width: 20, horizontal: align_left); }",
       {{"CPane", 0, 0, 100, 0}, {"CA", 40, 0, 20, 0}, {"CB", 0, 0, 20, 0}}},
      {"row aligns its children on the top inset",
       "CPane(placement: place_row) { CA(top_inset: 12, height: 20, vertical: align_top);"
       " CB(top_inset: 3, height: 10, vertical: align_top); }",
       {{"CPane", 0, 0, 0, 20}, {"CA", 0, 0, 0, 20}, {"CB", 0, 9, 0, 10}}},
      {"row with filling, bottom, centred and right-aligned children",
       "CPane(placement: place_row, width: 100, height: 30, spacing: 4) {"
       " CA(width: 10, horizontal: align_fill, vertical: align_fill);"
       " CB(width: 20, height: 10, vertical: align_bottom);"
       " CC(width: 10, height: 6, horizontal: align_right, vertical: align_center); }",
       {{"CPane", 0, 0, 100, 30},
        {"CA", 0, 0, 62, 30},
        {"CB", 66, 20, 20, 10},
        {"CC", 90, 12, 10, 6}}},
      {"reversed row lays out and creates its children backwards",
       "CPane(placement: place_row, reverse: true) { CA(width: 10); CB(width: 20); }",
       {{"CPane", 0, 0, 30, 0}, {"CB", 0, 0, 20, 0}, {"CA", 20, 0, 10, 0}}},
      {"stacked children fill the width unless they say otherwise",
       "CPane(placement: place_offscreen, margin: 2) { CA(width: 10, height: 5);"
       " CB(width: 30, height: 8); CC(width: 4, horizontal: align_right); }",
       {{"CPane", 0, 0, 34, 12}, {"CA", 2, 2, 30, 8}, {"CB", 2, 2, 30, 8}, {"CC", 28, 2, 4, 8}}},
      {"stack with its own child_horizontal",
       "CPane(placement: place_offscreen, child_horizontal: align_center) { CA(width: 10);"
       " CB(width: 30); }",
       {{"CPane", 0, 0, 30, 0}, {"CA", 10, 0, 10, 0}, {"CB", 0, 0, 30, 0}}},
      {"unknown placement computes nothing and lays out as a column",
       "CPane(placement: 7, margin: 1) { CA(width: 10, height: 10); }",
       {{"CPane", 0, 0, 0, 0}, {"CA", 1, 1, 10, 10}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The generator collects records without clearing them, so each case needs its own. It also
    // owns them, which keeps them readable after Evaluate has dropped the scope.
    RecordingGenerator generator;
    Evaluate(generator, c.text);
    // A wrong count ends the test here, before View is asked for an index it does not have and
    // throws.
    ASSERT_EQ(generator.created.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const RecordedView& view = generator.View(i);
      const Frame& f = c.frames[i];
      EXPECT_EQ(view.className, f.className) << i;
      EXPECT_EQ((std::vector<int32_t>{view.left, view.top, view.width, view.height}),
                (std::vector<int32_t>{f.left, f.top, f.width, f.height}))
          << i << " " << view.className;
    }
  }
}

// The widest label, 70, sets the label width for the whole column. CA grows by 70 - 40 = 30 to
// 130, which pushes CB from 100 to 130 and makes the row 140; CC already has 70 and keeps its 120.
TEST(LayoutRowColumnTests, ColumnAlignsTheLabelsOfItsChildren) {
  RecordingGenerator generator;
  Evaluate(generator, "CPane() { CPane(placement: place_row) { CA(label_width: 40, width: 100);"
                      " CB(width: 10); } CC(label_width: 70, width: 120); }");
  struct Expected {
    const char* className;
    int32_t left, width, labelWidth;
  };
  const Expected expected[] = {{"CPane", 0, 140, 70},
                               {"CPane", 0, 140, 70}, // the row grows by 30
                               {"CA", 0, 130, 70},    // and so does its first view
                               {"CB", 130, 10, 0},
                               {"CC", 0, 120, 70}};
  ASSERT_EQ(generator.created.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const RecordedView& view = generator.View(i);
    EXPECT_EQ(view.className, expected[i].className);
    EXPECT_EQ(view.left, expected[i].left) << i;
    EXPECT_EQ(view.width, expected[i].width) << i;
    EXPECT_EQ(view.labelWidth, expected[i].labelWidth) << i;
  }
}

// The specific left_outset wins over the general outset, which fills in the other three sides.
// With a margin of 1 the column passes on 1 - 1 = 0 on the left and 3 - 1 = 2 elsewhere, and the
// child sits at the larger of margin and outset: 1 from the left, 3 from the top.
TEST(LayoutRowColumnTests, OutsetsReachTheOwnScopeAndTheParent) {
  RecordingGenerator generator;
  Evaluate(generator, "CPane(margin: 1) { CA(outset: 3, left_outset: 1); }");
  const RecordedView& column = generator.View(0);
  const RecordedView& child = generator.View(1);
  EXPECT_EQ(child.Var("outset"), 3);
  EXPECT_EQ(child.Var("left_outset"), 1);
  EXPECT_EQ(child.Var("top_outset"), 3);
  EXPECT_EQ(child.Var("right_outset"), 3);
  EXPECT_EQ(child.Var("bottom_outset"), 3);
  // The column's outsets cover what the child's reach beyond its margins.
  EXPECT_EQ(column.Var("left_outset"), 0);
  EXPECT_EQ(column.Var("top_outset"), 2);
  EXPECT_EQ(column.Var("right_outset"), 2);
  EXPECT_EQ(column.Var("bottom_outset"), 2);
  EXPECT_EQ(child.left, 1);
  EXPECT_EQ(child.top, 3);
}

TEST(LayoutRowColumnTests, GeneratorsMeasurementsSizeTheTree) {
  RecordingGenerator generator;
  std::string title;
  // Runs for CPane too, hence the class check. Calculate has copied the parameters into the own
  // scope by then, so the width read there is already 5 and the text adds to it.
  generator.onCalculate = [&](const char* className, const CExpressionScope* params,
                              CExpressionScope* own) {
    if (std::string(className) != "CText")
      return;
    const char* text = nullptr;
    params->GetVariable("title", &text);
    title = text != nullptr ? text : "";
    int32_t width = 0;
    own->GetVariable("width", &width);
    own->SetVariable("width", width + 7 * static_cast<int32_t>(title.size()));
    own->SetVariable("height", 12);
  };
  Evaluate(generator, "CPane(margin: 2) { CText(title: 'Hello', width: 5); }");
  EXPECT_EQ(title, "Hello");
  // The text is 5 + 7 * 5 = 40 wide and 12 high; margins of 2 on each side make the pane 44 by 16.
  EXPECT_EQ(generator.View(0).width, 44);
  EXPECT_EQ(generator.View(0).height, 16);
  EXPECT_EQ(generator.View(1).width, 40);
}

TEST(LayoutRowColumnTests, LastOfAProxyWithoutChildrenThrows) {
  CViewProxy proxy;
  try {
    proxy.last();
    // Reached only when last() returns; it records a failure without throwing, so the handler
    // below is not entered.
    ADD_FAILURE() << "no throw";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Warning! (size() > 0)");
  }
}

} // namespace
} // namespace Tarvo
