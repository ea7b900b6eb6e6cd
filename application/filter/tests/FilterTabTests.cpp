// The filter panel's shared strings and the orders of a category's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/filter/FilterSet.h"

namespace KelvraUI {
namespace {

// Builds filter values by hand and checks three things: the panel's shared strings are made on the
// first call and kept by a second one, SortFilterValues puts a category's values in the expected
// order, and the date and fixed predicates fit that order. The helpers make the values and reduce
// a sorted list to plain strings, so that a failed comparison prints readable text.
FilterValue Value(const char* text, bool fixed = false) {
  FilterValue v;
  v.text = Tarvo::CString::FromUTF8(text);
  v.fixed = fixed;
  return v;
}

// Month and day stay at 5 and 2, so two dates differ only by the arguments. A tzSign of 1 or -1
// gives a zone of three hours to either side; 0 gives zone hour 0.
FilterValue Dated(int32_t year, int32_t second, int32_t nanoSecond, int8_t tzSign, const char* text) {
  FilterValue v = Value(text);
  v.date.year = year;
  v.date.month = 5;
  v.date.day = 2;
  v.date.second = second;
  v.date.nanoSecond = nanoSecond;
  v.date.tzSign = tzSign;
  v.date.tzHour = tzSign ? 3 : 0;
  return v;
}

std::vector<std::string> Texts(const std::vector<FilterValue>& values) {
  std::vector<std::string> out;
  for (const FilterValue& v : values) {
    out.push_back(v.text.UTF8String());
  }
  return out;
}

TEST(FilterTabStrings, AreBuiltOnceAndKept) {
  InitFilterTabStrings();
  // The pointers are kept, not the texts: comparing addresses after the second call shows that
  // nothing was allocated anew.
  Tarvo::CString* key = sDocumentKindKey;
  Tarvo::CString* label = sFolderLabel;
  ASSERT_NE(key, nullptr);
  ASSERT_NE(label, nullptr);
  InitFilterTabStrings();
  EXPECT_EQ(sDocumentKindKey, key);
  EXPECT_EQ(sFolderLabel, label);
  EXPECT_EQ(key->UTF8String(), "document-kind");
  // No dictionary here has the key: the default text.
  EXPECT_EQ(label->UTF8String(), "Folder");
}

TEST(FilterValueOrders, TextsAfterThePredefinedOnesByCollationAndDatesLatestFirst) {
  struct Case {
    std::vector<FilterValue> values;
    std::vector<std::string> sorted;
  } cases[] = {
      // Predefined values keep their order; the rest sort, digits as numbers.
      {{Value("High", true), Value("Low", true), Value("10"), Value("2"), Value(""), Value("b"), Value("B")},
       {"High", "Low", "", "2", "10", "b", "B"}},
      {{Value("z", true), Value("a", true)}, {"z", "a"}},
      {{Value("beta"), Value("Alpha"), Value("alpha")}, {"alpha", "Alpha", "beta"}},
      {{}, {}},
  };
  for (Case& c : cases) {
    // Sorts in place, so the case is taken by reference and its own list is compared afterwards.
    SortFilterValues(0, c.values);
    EXPECT_EQ(Texts(c.values), c.sorted);
  }
  std::vector<FilterValue> dates = {Dated(2001, 5, 0, 0, "old"), Dated(2003, 5, 1, 0, "later by 1 ns"),
                                    Dated(2003, 5, 0, 0, "new")};
  // The category picks the order: here the nanosecond alone puts one 2003 date before the other,
  // and 2001 comes last.
  SortFilterValues(kDateFilterCategory, dates);
  EXPECT_EQ(Texts(dates), (std::vector<std::string>{"later by 1 ns", "new", "old"}));
  // Dates that differ only in their zone compare equal.
  EXPECT_FALSE(FilterValueDateLater(Dated(2003, 5, 0, 1, "east"), Dated(2003, 5, 0, -1, "west")));
  // Both directions must be false: a sort treats two values as equal only when neither goes before
  // the other.
  EXPECT_FALSE(FilterValueDateLater(Dated(2003, 5, 0, -1, "west"), Dated(2003, 5, 0, 1, "east")));
  EXPECT_TRUE(IsUnfixedFilterValue(Value("found")));
  EXPECT_FALSE(IsUnfixedFilterValue(Value("predefined", true)));
}

} // namespace
} // namespace KelvraUI
