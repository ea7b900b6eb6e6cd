//===- framework/tests/LayoutPropertyTests.cpp ----------------------------===//
//
// Tests of the layout language's variable property records and lists.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/layout/YvoProperty.h"

namespace Tarvo {
namespace {

// Reading with a missing or mismatched type throws, while a matching type without a value gives a
// null pointer, so callers must check the pointer as well.
TEST(LayoutPropertyTests, ValuesMustSuitTheDataType) {
  CYvoVariableProperty untyped("n");
  EXPECT_EQ(untyped.GetDataType(), nullptr);
  EXPECT_THROW(untyped.SetValue(5L), std::invalid_argument);
  // Text is accepted even without a data type, but neither getter will return it.
  untyped.SetValue("x");
  EXPECT_THROW(untyped.GetValueAsString(), std::invalid_argument);
  EXPECT_THROW(untyped.GetValueAsLong(), std::invalid_argument);

  CYvoVariableProperty second("m", Yvo::kInteger2, "");
  // kInteger2 uses the same long accessors as kInteger.
  second.SetValue(7L);
  ASSERT_NE(second.GetValueAsLong(), nullptr);
  EXPECT_EQ(*second.GetValueAsLong(), 7);
  EXPECT_THROW(second.SetValue("text"), std::invalid_argument);
  EXPECT_EQ(*second.GetValueAsLong(), 7); // unchanged by the refused value

  CYvoVariableProperty text("s", Yvo::kString, "", "abc");
  // A null text is stored as the empty string, not as an absent value.
  text.SetValue(static_cast<const char*>(nullptr));
  ASSERT_NE(text.GetValueAsString(), nullptr);
  EXPECT_EQ(*text.GetValueAsString(), "");
  EXPECT_THROW(text.GetValueAsLong(), std::invalid_argument);

  // A type-checked constructor refuses a value of the wrong kind.
  EXPECT_THROW(CYvoVariableProperty("t", Yvo::kNoValue, "", 3L), std::invalid_argument);
  CYvoVariableProperty none("z", Yvo::kInteger, "");
  EXPECT_EQ(none.GetValueAsLong(), nullptr);
}

// The two records differ in name, type, enum name and value, and target alone has a repeated flag.
// After the assignment that flag must be absent, not left at true; a null flag pointer means
// unset, which is distinct from false.
TEST(LayoutPropertyTests, AssignmentCopiesPresentPartsAndDropsAbsentOnes) {
  CYvoVariableProperty source("a", Yvo::kInteger, "enum", 4L, true);
  source.SetId(9);
  CYvoVariableProperty target("b", Yvo::kString, "", "old", false, true);
  target = source;
  ASSERT_NE(target.GetName(), nullptr);
  EXPECT_EQ(*target.GetName(), "a");
  EXPECT_EQ(target.GetId(), 9);
  EXPECT_EQ(*target.GetDataType(), Yvo::kInteger);
  EXPECT_EQ(target.GetEnumName(), "enum");
  ASSERT_NE(target.GetRequiredFlag(), nullptr);
  EXPECT_TRUE(*target.GetRequiredFlag());
  EXPECT_EQ(target.GetRepeatedFlag(), nullptr);
  EXPECT_EQ(*target.GetValueAsLong(), 4);

  CYvoVariableProperty copy(target);
  EXPECT_EQ(*copy.GetValueAsLong(), 4);
  EXPECT_EQ(copy.GetId(), 9);
}

TEST(LayoutPropertyTests, ListsNumberEntriesByPosition) {
  CYvoVariablePropertyList list;
  list.AddItem("n", Yvo::kInteger, "", 4L);
  list.AddItem("s", Yvo::kString, "", "abc", true);
  list.AddItem("k", Yvo::kNoValue, "");
  ASSERT_EQ(list.GetSize(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list.GetItemAt(i)->GetId(), i);
  EXPECT_EQ(*list.FindByName("s")->GetValueAsString(), "abc");
  EXPECT_EQ(list.FindByName("q"), nullptr);

  // Entries are numbered anew in the sum: the second copy of n, s and k goes from 0, 1, 2 to 3, 4,
  // 5.
  CYvoVariablePropertyList sum = list + list;
  ASSERT_EQ(sum.GetSize(), 6);
  int expected = 0;
  // A null argument starts the walk and a null result ends it. The item's id gives its place,
  // which is why the stray record with id 9 is refused below.
  for (const CYvoVariableProperty* item = sum.GetNextItem(nullptr); item != nullptr;
       item = sum.GetNextItem(item))
    EXPECT_EQ(item->GetId(), expected++);
  // Without this check, a walk that returned null at once would pass.
  EXPECT_EQ(expected, 6);
  EXPECT_EQ(*sum.GetItemAt(3)->GetName(), "n");
  EXPECT_THROW(sum.GetItemAt(-1), std::invalid_argument);
  EXPECT_THROW(sum.GetItemAt(6), std::out_of_range); // the size itself
  EXPECT_THROW(sum.GetItemAt(7), std::invalid_argument);
  EXPECT_EQ(sum.GetNextItem(*sum.GetItemAt(5)), nullptr);
  // An item numbered beyond the list is no item of it.
  CYvoVariableProperty stray("stray");
  stray.SetId(9);
  EXPECT_THROW(sum.GetNextItem(stray), std::invalid_argument);

  // Several at once, each numbered by its new place.
  const CYvoVariableProperty several[] = {CYvoVariableProperty("a"), CYvoVariableProperty("b")};
  sum.AddItems(several, 2);
  ASSERT_EQ(sum.GetSize(), 8);
  EXPECT_EQ(sum.GetItemAt(7)->GetId(), 7);
  EXPECT_EQ(*sum.GetItemAt(7)->GetName(), "b");
  EXPECT_THROW(sum.AddItems(nullptr, 1), std::invalid_argument);
  // A list holds copies: the sum outlives changes to its parts.
  list.Erase();
  // Index 4 is s from the second copy, 3 + 1.
  EXPECT_EQ(*sum.GetItemAt(4)->GetValueAsString(), "abc");
}

} // namespace
} // namespace Tarvo
