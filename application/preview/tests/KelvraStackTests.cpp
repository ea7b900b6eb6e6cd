// Stack records: the frame rate a preference or a menu command names, the
// playback percentage, members, properties, item keys and the folder's
// stack queries.
#include <gtest/gtest.h>

#include <cstdint>

#include "application/preview/KelvraStack.h"
#include "application/shell/PPreferences.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

TEST(KelvraStack, TakesTheRateThePreferenceNamesAndFallsBackByTheRules) {
  {
    // No preference: the default name.
    PPreferences prefs("com.tovik.Kelvra.StackTests.Absent");
    // The expected value is the float widened to double. A plain 29.97 differs from it by more
    // than the few units in the last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(KelvraStack().GetFrameRate().rate, static_cast<double>(29.97f));
  }
  PPreferences prefs("com.tovik.Kelvra.StackTests");
  struct Case {
    const char* preference;
    // A name that matches no entry gives 25, which differs from the 29.97 of an absent preference.
    double rate;
  } cases[] = {
      {"24.00", 25}, // a menu label's text, not an entry's name
      {"24.0", 24},
      {"59.94", static_cast<double>(59.94f)},
      {"60.0", 60},
  };
  for (const Case& c : cases) {
    prefs.SetStackFrameRate(CString(c.preference), false);
    // Built anew after the preference is set, so no rate carries over from the case before.
    KelvraStack stack;
    EXPECT_DOUBLE_EQ(stack.GetFrameRate().rate, c.rate) << c.preference;
    EXPECT_DOUBLE_EQ(stack.GetFrameInterval(), 1.0 / c.rate) << c.preference;
  }
  KelvraStack stack;
  stack.SetFrameRateByCommand(Tarvo::CItemID("StackFrameRate50p00"));
  EXPECT_EQ(stack.GetFrameRate().rate, 50);
  // An unknown command does not keep the 50 just set; it falls back to 23.976, again a float
  // widened to double. This is a third fallback, apart from those for an absent and an unmatched
  // preference.
  stack.SetFrameRateByCommand(Tarvo::CItemID("NoSuchCommand"));
  EXPECT_DOUBLE_EQ(stack.GetFrameRate().rate, 23.97599983215332);
  EXPECT_EQ(GetStackPlaybackFrameRates().size(), 8u);
  // The last of the eight entries. The text after the equals sign is the label, "60.00", while the
  // preference names the same rate "60.0".
  EXPECT_EQ(GetStackPlaybackFrameRates()[7].menuLabel,
            CString("$$$/Kelvra/ThumbnailMenu/Menu/FrameRate60p00=60.00"));
}

TEST(KelvraStack, PlaysFromTheFirstFrameAtTwoOverTheMemberCount) {
  KelvraStack stack;
  EXPECT_EQ(stack.GetPlaybackPercent(), 0u); // no current cell
  stack.AddMembers(4);
  // The playing path reads the indexes only; any cell will do.
  int dummy = 0;
  // The pointer only has to be non-null. It points at an int, so a path that reads through it as a
  // cell would be undefined behaviour.
  stack.SetCurrentCell(reinterpret_cast<BrowserCell*>(&dummy));
  stack.StartPlayback(nullptr, 10, 10, 14);
  EXPECT_TRUE(stack.playing);
  // With four members the first frame already counts as 2 of 4, so 50, and two indexes later the
  // value reaches 100.
  EXPECT_EQ(stack.GetPlaybackPercent(), 50u);
  stack.currentIndex = 12;
  EXPECT_EQ(stack.GetPlaybackPercent(), 100u);
  stack.live = false;
  // Index 10 would give 50 if it were worked out again, so 100 shows that a stack that isn't live
  // returns the last result.
  stack.currentIndex = 10;
  EXPECT_EQ(stack.GetPlaybackPercent(), 100u); // the stored value
  stack.live = true;
  stack.currentIndex = 5;
  EXPECT_EQ(stack.GetPlaybackPercent(), 0u); // clamped below at 0
  stack.StopPlayback();
  EXPECT_FALSE(stack.playing);
}

TEST(KelvraStack, KeepsMembersPropertiesAndIds) {
  KelvraStack stack;
  // A new stack claims members before any are added; the flag turns false once as many are removed
  // as were added.
  EXPECT_TRUE(stack.hasMembers);
  stack.AddMembers(2);
  stack.RemoveMembers(2);
  EXPECT_FALSE(stack.hasMembers);
  // An empty key is refused, and nothing is stored.
  EXPECT_FALSE(stack.SetProperty(CString(), CString("v"), 1));
  CString value;
  int32_t type = 0;
  EXPECT_FALSE(stack.GetProperty(CString("k"), value, type));
  EXPECT_TRUE(stack.SetProperty(CString("k"), CString("one"), 1));
  // Setting an existing key replaces both the value and the type, so one removal is enough and the
  // second finds nothing.
  EXPECT_TRUE(stack.SetProperty(CString("k"), CString("two"), 2));
  ASSERT_TRUE(stack.GetProperty(CString("k"), value, type));
  EXPECT_EQ(value, CString("two"));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(stack.RemoveProperty(CString("k")), 1);
  EXPECT_EQ(stack.RemoveProperty(CString("k")), 0);
  EXPECT_NE(KelvraStack().GetId(), stack.GetId());
}

TEST(KelvraStack, ItemKeysAreTheCrcLeastSignificantByteFirst) {
  // The CRC-32 of "abc" is 352441c2; written from its lowest byte up, that is c2 41 24 35.
  EXPECT_EQ(MakeStackItemKey(CString("abc")), CString("c2412435"));
  EXPECT_EQ(MakeStackItemKey(CString("")), CString("00000000"));
  EXPECT_EQ(MakeStackItemKey(CString("123456789")), CString("2639f4cb"));
}

TEST(XmlStack, AnswersForStacksWithMembersOnly) {
  XmlStack folder;
  folder.Stacks().resize(2);
  folder.Stacks()[0].AddMembers(3);
  folder.Stacks()[1].expanded = false;
  folder.Stacks()[1].AddMembers(1);
  EXPECT_EQ(folder.CountStacks(), 2);
  // Stack numbers count from 1, so number 1 is element 0 of the vector; 0 and 3 fall outside a
  // folder of two.
  EXPECT_EQ(folder.GetStack(0), nullptr);
  EXPECT_EQ(folder.GetStack(3), nullptr);
  EXPECT_EQ(folder.GetStack(1), &folder.Stacks()[0]);
  EXPECT_TRUE(folder.HasCollapsedStack());
  EXPECT_TRUE(folder.HasExpandedStack());
  // The second stack keeps its place in the vector but has no members left, so its number gives
  // null. It was the only collapsed one, so that answer changes too.
  folder.Stacks()[1].RemoveMembers(1);
  EXPECT_EQ(folder.GetStack(2), nullptr);
  EXPECT_FALSE(folder.HasCollapsedStack());
  EXPECT_TRUE(folder.HasStackWithMembers());

  // The index is the item and the value its stack number: items 0 and 1 belong to stack 1, item 2
  // to none.
  folder.ItemStacks() = {1, 1, 0};
  folder.Keys()[MakeStackItemKey(CString("b.jpg"))] = 1;
  int32_t stack = -1, item = -1;
  EXPECT_TRUE(folder.FindItem(MakeStackItemKey(CString("b.jpg")), stack, item));
  EXPECT_EQ(stack, 1);
  EXPECT_EQ(item, 1);
  // An index outside the three items gives 0, the same answer as for an item in no stack.
  EXPECT_EQ(folder.StackNumberOfItem(-1), 0);
  EXPECT_EQ(folder.StackNumberOfItem(3), 0);
  EXPECT_TRUE(folder.RemoveItemKey(MakeStackItemKey(CString("b.jpg"))));
  EXPECT_FALSE(folder.FindItem(MakeStackItemKey(CString("b.jpg")), stack, item));
  folder.SetCurrentStackNumber(2);
  // The end of an item leaves the current stack alone; only the end of the stack element resets it
  // to -1.
  folder.EndElement("item");
  EXPECT_EQ(folder.CurrentStackNumber(), 2);
  folder.EndElement("stack");
  EXPECT_EQ(folder.CurrentStackNumber(), -1);
}

} // namespace
