//===- framework/tests/CObjIDTests.cpp ------------------------------------===//
//
// Tests of symbol tables and interned identifiers.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/runtime/CSymbolTable.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/CString.h"

namespace Tarvo {
namespace {

TEST(SymbolTable, HashIndexShiftsBytesModuloTheBuckets) {
  // The bytes are 97 and 98: 97 * 256 + 98 = 24930, and 24930 modulo 1021 is 426.
  EXPECT_EQ(HashIndex("ab", 2, 1021), 426u);
  // Null gives 0 even with a length of 5, so the length is not trusted when there is no text.
  EXPECT_EQ(HashIndex(nullptr, 5, 1021), 0u);
  EXPECT_EQ(HashIndex("ab", 0, 1021), 0u);
  // Bits shifted above bit 31 are dropped before the modulo.
  EXPECT_EQ(HashIndex("\xff\xff\xff\xff\xff", 5, 0xFFFFFFFF), 0xFFu);
  EXPECT_EQ(SymbolLength(nullptr), 0u);
  EXPECT_EQ(SymbolLength("abc"), 3u);
}

TEST(SymbolTable, AddsFindsAndReplaces) {
  CSymbolTable<int> t(7);
  EXPECT_TRUE(t.Add("one", 1, false));
  EXPECT_TRUE(t.Add("two", 2, false));
  // With replace false, a name already present keeps its value and the answer is false. With true,
  // the value is overwritten and the answer is true.
  EXPECT_FALSE(t.Add("one", 10, false));
  int v = 0;
  EXPECT_TRUE(t.Find("one", v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(t.Add("one", 11, true));
  EXPECT_EQ(t.Find("one"), 11);
  EXPECT_FALSE(t.Find("three", v));
  EXPECT_TRUE(t.Add("", 5, false)); // the empty name is a name too
  // Null is looked up as the empty name, so it finds the 5 stored under "".
  EXPECT_EQ(t.Find(nullptr), 5);
  t.RemoveAll();
  EXPECT_FALSE(t.Find("one", v));
}

TEST(SymbolTable, ChainsAreNewestFirst) {
  CSymbolTable<int> t(1); // every name in one bucket
  t.Add("a", 1, false);
  t.Add("b", 2, false);
  t.Add("c", 3, false);
  unsigned long bucket = 9;
  CSymbolEntry<int>* previous = nullptr;
  // Besides the entry, the call reports the bucket and the entry ahead of it in the chain, which
  // is what unlinking or inserting needs. The chain here is c, b, a, so c comes before b.
  CSymbolEntry<int>* e = t.FindEntry("b", 1, bucket, previous);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(bucket, 0u);
  ASSERT_NE(previous, nullptr);
  EXPECT_STREQ(previous->name, "c");
  t.FindEntry("c", 1, bucket, previous);
  // Null here means that the entry found is the head of its chain.
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(t.FindEntry("zz", 2, bucket, previous), nullptr);
  // After a miss, previous is the last entry of the chain that was searched, here a.
  EXPECT_STREQ(previous->name, "a");
}

TEST(SymbolTable, EnumerationStopsWhenAsked) {
  CSymbolTable<int> t(31);
  int visits = 0;
  auto count = [](const char*, unsigned long, const int&, void* c) {
    ++*static_cast<int*>(c);
    // Returning false ends the walk.
    return false;
  };
  // True means the walk ran to its end, which an empty table does without a visit.
  EXPECT_TRUE(t.Enumerate(count, &visits));
  EXPECT_EQ(visits, 0);
  t.Add("x", 1, false);
  t.Add("y", 2, false);
  EXPECT_FALSE(t.Enumerate(count, &visits));
  EXPECT_EQ(visits, 1);
  std::vector<std::string> names;
  t.Enumerate(
      [](const char* name, unsigned long, const int&, void* c) {
        static_cast<std::vector<std::string>*>(c)->push_back(name);
        return true;
      },
      &names);
  // Only the number is checked, since the order follows the buckets and not the order of adding.
  EXPECT_EQ(names.size(), 2u);
}

// Numbering depends on what the process interned before, so these run in a
// fresh copy of the test program.
class FreshProcess : public ::testing::Test {
protected:
  // The "threadsafe" style starts the test program again for each EXPECT_EXIT, so the statement
  // does not see names interned by tests that ran earlier.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The framework's vocabulary is interned before main, in its own order, so
// it holds the first numbers of each kind; new names follow it.
void ExpectFreshNumbering() {
  // These three are interned first and in this order. The checks below intern more names as they
  // go; && runs from left to right, so moving a term changes the numbers the later ones expect.
  const uint32_t first = CObjID("tests/first").Value();
  const uint32_t menu = CMenuID("tests/menu").Value();
  const uint32_t item = CItemID("tests/item").Value();
  // Counting 100 numbers for "x" from first + 2, the next free one is first + 102, which goes to
  // "y". Asking for "x" with offset 7 then gives first + 9 and uses up nothing.
  bool ok = kMenu_Apple.ID().Value() == 16000 && kMenu_Help.ID().Value() == 16005 &&
            kItem_AppleItems.ID().Value() == 32768 && kCmnd_About.ID().Value() == 32769 &&
            kMsg_KeyDown.ID().Value() == 65536 && menu == 16006 &&
            item == kCmnd_Preferences.ID().Value() + 1 && first > kID_TabDock.ID().Value() + 99 &&
            CObjID("tests/second").Value() == first + 1 &&
            CObjID("tests/item").Value() == item && // first interned as an item
            CObjID("x", 100, 0).Value() == first + 2 && CObjID("y").Value() == first + 102 &&
            CObjID("x", 100, 7).Value() == first + 9;
  // A failed EXPECT in the child process would not reach the parent, so the result is handed back
  // as the exit code.
  std::exit(ok ? 0 : 1);
}

TEST_F(FreshProcess, NumbersFollowTheCountersOfEachKind) {
  EXPECT_EXIT(ExpectFreshNumbering(), ::testing::ExitedWithCode(0), "");
}

// Interns more menus and items than their ranges hold: every name keeps a
// number of its own, and the last ones come back from their numbers.
void ExpectNoNumberTwice() {
  // Menus have the numbers 16000 to 32766, which is 16767 of them, and items 32768 to 65535, which
  // is 32768. The 17000 menus and 33000 items below therefore overflow both. Object numbers are
  // taken before and after, to catch an overflow that runs into them.
  std::vector<uint32_t> values{kMsg_KeyDown.ID().Value(), CObjID("tests/object-before").Value()};
  for (int i = 0; i < 17000; ++i)
    values.push_back(CMenuID(("tests/menu-" + std::to_string(i)).c_str()).Value());
  for (int i = 0; i < 33000; ++i)
    values.push_back(CItemID(("tests/item-" + std::to_string(i)).c_str()).Value());
  const CObjID after("tests/object-after");
  values.push_back(after.Value());
  std::vector<uint32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, equal numbers stand side by side, so one look at neighbours finds any
  // duplicate.
  bool ok = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  // The last menu and item lie past the end of their ranges. Each is followed from name to number
  // and back to the name.
  for (const char* name : {"tests/item-32999", "tests/menu-16999", "tests/object-after"})
    ok = ok && CObjID::NameToIDValue(name) != 0 &&
         CObjID(CObjID::NameToIDValue(name)).GetNameString() == CString::FromUTF8(name);
  // A name interned before the flood still owns its number.
  ok = ok && kMsg_KeyDown.ID().GetNameString() == CString::FromUTF8("Tarvo/Message/KeyDown");
  std::exit(ok ? 0 : 1);
}

TEST_F(FreshProcess, KindsPastTheirRangesGiveNoNumberTwice) {
  EXPECT_EXIT(ExpectNoNumberTwice(), ::testing::ExitedWithCode(0), "");
}

TEST(ObjID, ReservedRangesAndOffsets) {
  CObjID x("tests/range", 100, 0);
  CObjID y("tests/after-range");
  EXPECT_EQ(y.Value(), x.Value() + 100);
  // The name already holds its range of 100, so this only adds 7 to the first number and reserves
  // nothing new.
  CObjID x7("tests/range", 100, 7);
  EXPECT_EQ(x7.Value(), x.Value() + 7);
  EXPECT_EQ(x7.GetOffset(x), 7);
  EXPECT_TRUE(x7.InRange(x, y));
  EXPECT_FALSE(y.InRange(x, x7));
  EXPECT_EQ(CObjID("tests/range").Value(), x.Value()); // same name, no new number
  // Just one above y, which shows that none of the repeated requests in between took a number.
  EXPECT_EQ(CObjID("tests/next").Value(), y.Value() + 1);
}

TEST(ObjID, NullAndUnknownNames) {
  EXPECT_EQ(CObjID("").Value(), 0u);
  EXPECT_EQ(CObjID(nullptr).Value(), 0u);
  EXPECT_EQ(CObjID(0), CObjID());
  EXPECT_TRUE(CObjID().EqualsName(""));
  EXPECT_TRUE(CObjID().EqualsName(nullptr));
  EXPECT_FALSE(CObjID("tests/named").EqualsName(""));
  // The two probe names are interned on either side of a lookup for an unknown name. Their numbers
  // are consecutive, so the lookup did not intern anything.
  uint32_t before = CObjID("tests/probe-counter").Value();
  EXPECT_EQ(CObjID::NameToIDValue("tests/never-interned"), 0u);
  EXPECT_EQ(CObjID("tests/probe-counter-2").Value(), before + 1);
  EXPECT_FALSE(CObjID(before).EqualsName("tests/never-interned"));
}

TEST(ObjID, NamesBackFromNumbers) {
  CObjID id("Tarvo/Message/KeyDown");
  EXPECT_TRUE(id.EqualsName("Tarvo/Message/KeyDown"));
  EXPECT_EQ(CObjID::NameToIDValue("Tarvo/Message/KeyDown"), id.Value());
  unsigned long length = 0;
  EXPECT_STREQ(id.GetName(length), "Tarvo/Message/KeyDown");
  EXPECT_EQ(length, 21u);
  EXPECT_TRUE(id.GetNameString().EqualsASCII("Tarvo/Message/KeyDown"));
  // Number 3 of a reserved range belongs to the name but does not have it: only the start of the
  // range leads back to "tests/tabs".
  CObjID offset("tests/tabs", 100, 3);
  EXPECT_FALSE(offset.EqualsName("tests/tabs"));
  // Set to something other than 0, so the test can see that a failed lookup writes the length as
  // well.
  length = 9;
  EXPECT_EQ(offset.GetName(length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(offset.GetNameString().IsEmpty());
}

TEST(ObjID, MenuRange) {
  // Both ends of the menu range with their neighbours: 16000 and 32766 belong to it, 15999 and
  // 32767 do not.
  struct Case {
    unsigned long value;
    bool menu;
  } cases[] = {{15999, false}, {16000, true}, {32766, true}, {32767, false}, {65536, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CObjID::IsMenuID(c.value), c.menu) << c.value;
  CMenuID menu("tests/a-menu");
  EXPECT_TRUE(CObjID::IsMenuID(menu.Value()));
  // The number survives the conversion to a plain CObjID, so the kind can still be told from the
  // range it lies in. The tests that overflow the ranges run in processes of their own and do not
  // use up the numbers here.
  CObjID asObj = CItemID("tests/an-item");
  EXPECT_GE(asObj.Value(), 32768u);
  EXPECT_LT(asObj.Value(), 65536u);
}

} // namespace
} // namespace Tarvo
