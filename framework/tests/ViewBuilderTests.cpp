// The builder registry, the pane builder's measuring and building, and the
// resource port over the built-in resources.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/drawing/CImagePort.h"
#include "framework/files/CResourcePort.h"
#include "framework/support/CBlock.h"
#include "framework/views/CBuilders.h"
#include "resources/BuiltinResources.h"

using namespace Tarvo;

namespace {

// Checks three lookups over images and built-in data, with no window involved: builders by class
// name, a view's measuring and building through the builder found, and resources through a port.
// NamedBuilder passes its name to the base constructor, so creating one registers it for the
// lookup by name. The pane tests fill a CExpressView by hand, run one builder step on it and read
// the result from the view or the new pane. The resource test compares what the port returns with
// the built-in table read directly.
class NamedBuilder : public CViewBuilder<CView> {
public:
  explicit NamedBuilder(const char* name) : CViewBuilder<CView>(name) {}
};

constexpr uint32_t Type(const char (&s)[5]) {
  // The first character lands in the top byte, so "ZStr" becomes 0x5A537472. Going through uint8_t
  // first keeps a character above 0x7F from sign-extending over the other bytes.
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

} // namespace

TEST(ViewBuilders, TheLaterOfTwoBuildersUnderOneNameWins) {
  NamedBuilder first("CTestBuilderName");
  {
    NamedBuilder second("CTestBuilderName");
    EXPECT_EQ(CViewBuilderBase::GetBuilder("CTestBuilderName"), &second);
  }
  // The first builder is still alive here, yet the lower-case spelling finds nothing: names are
  // matched with their case.
  EXPECT_EQ(CViewBuilderBase::GetBuilder("ctestbuildername"), nullptr);
}

TEST(ViewBuilders, PlainViewBuildersBuildNothingAndPanesAreBuilt) {
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CView"), CView::GetBuilder());
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CContext"), CContext::GetBuilder());
  EXPECT_EQ(dynamic_cast<CPaneBuilderBase*>(CView::GetBuilder()), nullptr);
  EXPECT_EQ(dynamic_cast<CPaneBuilderBase*>(CContext::GetBuilder()), nullptr);

  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CPane"));
  ASSERT_NE(builder, nullptr);
  CImage image(kRGBImage, 32, 100, 100);
  CContext context(nullptr, image, CRectL(0, 0, 100, 100), kView_NoOptions, CObjID());
  CExpressView view;
  // Build is called without Measure, so the measured size is supplied by hand. With left at 5 the
  // pane spans 5 to 35; top is never set and counts as 0.
  view.MeasuredWidth() = 30;
  view.MeasuredHeight() = 20;
  view.Metrics().left = 5;
  view.SetLong("view_binding", kBind_FixedRight);
  CPane* pane = builder->Build(context, view);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetParent(), &context);
  EXPECT_EQ(pane->EnclosureView(), CRectL(5, 0, 35, 20));
  EXPECT_EQ(pane->GetBinding(), uint32_t(kBind_FixedRight));
}

// A single side beats its axis, and the axis beats the general cushion. In the third case left is
// 10, right takes 3 from cushion_x, and top and bottom take 1 each: 13 across and 2 down. In the
// last, a bottom of 0 counts as set, so cushion_y adds its 4 at the top alone.
TEST(ViewBuilders, MeasureAddsTheMostSpecificCushions) {
  struct Case {
    std::vector<std::pair<int32_t CYvoMetrics::*, int32_t>> cushions;
    int32_t width, height;
  } cases[] = {
      {{{&CYvoMetrics::cushion, 1}}, 100 + 2, 50 + 2},
      {{{&CYvoMetrics::cushion, 1}, {&CYvoMetrics::cushion_x, 3}}, 100 + 6, 50 + 2},
      {{{&CYvoMetrics::cushion, 1}, {&CYvoMetrics::cushion_x, 3}, {&CYvoMetrics::cushion_left, 10}},
       100 + 13, 50 + 2},
      {{{&CYvoMetrics::cushion_y, 4}, {&CYvoMetrics::cushion_bottom, 0}}, 100, 50 + 4},
  };
  CImage image(kRGBImage, 32, 10, 10);
  CContext context(nullptr, image, CRectL(0, 0, 10, 10), kView_NoOptions, CObjID());
  auto* builder = static_cast<CPaneBuilderBase*>(CPane::GetBuilder());
  for (const Case& c : cases) {
    CExpressView view;
    for (auto& [field, value] : c.cushions)
      view.Metrics().*field = value;
    view.MeasuredWidth() = 100;
    view.MeasuredHeight() = 50;
    builder->Measure(context, view);
    EXPECT_EQ(view.MeasuredWidth(), c.width);
    EXPECT_EQ(view.MeasuredHeight(), c.height);
  }
  // An unmeasured size is a marker, not a number: adding the 14 that two cushions of 7 make would
  // turn it into a bogus size.
  CExpressView unset;
  unset.Metrics().cushion = 7;
  builder->Measure(context, unset);
  EXPECT_EQ(unset.MeasuredWidth(), kUndefinedLong);
  EXPECT_EQ(unset.MeasuredHeight(), kUndefinedLong);
}

TEST(ResourcePort, ReadsByIDNameAndIndexAndCopiesOut) {
  const uint32_t kStrings = Type("ZStr");
  ASSERT_GE(BuiltinResourceCount(kStrings), 1u);
  const CBuiltinResource* first = BuiltinResourceByIndex(kStrings, 0);
  CResourcePort port(0, true);
  EXPECT_EQ(port.ResourceCount(kStrings), BuiltinResourceCount(kStrings));
  CMemoryBlock byIndex(0, 1), byID(0, 1), byName(0, 1);
  ASSERT_TRUE(port.GetByIndex(byIndex, kStrings, 0, true));
  ASSERT_TRUE(port.GetByID(byID, kStrings, first->id, true));
  ASSERT_TRUE(port.GetByName(byName, kStrings, first->name, true));
  for (CBlock* b : {&byIndex, &byID, &byName}) {
    // The size must match before memcmp runs, or the comparison could read past the end of the
    // block.
    ASSERT_EQ(b->Size(), first->size);
    EXPECT_EQ(std::memcmp(b->Data(), first->bytes, first->size), 0);
    EXPECT_NE(b->Data(), static_cast<const void*>(first->bytes));
  }
  // Missing: false and an emptied block.
  EXPECT_FALSE(port.GetByName(byName, kStrings, "NoSuchResource", true));
  // The block still held the resource found by name above, so a size of 0 shows that the failed
  // lookup emptied it.
  EXPECT_EQ(byName.Size(), 0u);
  // Indexes start at 0, so the count itself is the first index out of range.
  EXPECT_FALSE(port.GetByIndex(byName, kStrings, BuiltinResourceCount(kStrings), true));
  EXPECT_FALSE(CResourcePort(7, true).GetByIndex(byName, kStrings, 0, true));
  EXPECT_TRUE(CResourcePort(-1, false).GetByIndex(byName, kStrings, 0, true));
}
