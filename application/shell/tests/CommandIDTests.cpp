//===- application/shell/tests/CommandIDTests.cpp -------------------------===//
//
// Identifiers that carry name and value pairs: escaping, parsing back, the
// names that are refused and interning; the label and rating commands'
// identifiers.
//
//===----------------------------------------------------------------------===//
#include "application/shell/CommandIDs.h"
#include "application/shell/LabelRatingCommands.h"

#include <gtest/gtest.h>

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Gives the stored text with its escapes, which the tests compare with what parsing returns.
std::string NameOf(const Tarvo::CObjID& id) { return id.GetNameString().UTF8String(); }

TEST(CommandIDTest, ValuesAreEscapedInTheNameAndComeBackAsGiven) {
  // The question mark separates the parts of a name, so it is stored as &#63;. The ampersand has
  // to be escaped too: otherwise a value that already reads &#63; would come back as a question
  // mark. Stored as &amp;#63; it comes back unchanged.
  struct Case {
    const char* value;
    const char* stored;
  } cases[] = {{"a?b&c", "a&#63;b&amp;c"}, {"&#63;", "&amp;#63;"}, {"&amp;", "&amp;amp;"},
               {"/x y/z", "/x y/z"}, {"", ""},
               // A name not in UTF-8 whose bytes the strings read as "?"
               // (an overlong form) is not cut there.
               {"/a\xC0\xBFx\xC0\xBF/b", "/a\xC0\xBFx\xC0\xBF/b"}};
  for (const Case& c : cases) {
    const Tarvo::CItemID id =
        MakeCommandID(Tarvo::CObjID("MoveTo"), {{"Path", CString::FromUTF8(c.value)}});
    // For the first case the whole name is MoveTo?Path?a&#63;b&amp;c. The two question marks left
    // in it are separators, so it splits in just one way.
    EXPECT_EQ(NameOf(id), std::string("MoveTo?Path?") + c.stored) << c.value;
    CommandIDPairs pairs;
    ASSERT_TRUE(ParseCommandID(id, "MoveTo", pairs)) << c.value;
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, CString("Path"));
    EXPECT_EQ(pairs[0].second.UTF8String(), c.value);
  }
}

TEST(CommandIDTest, RepeatedNamesAndEmptyValuesKeepTheirOrder) {
  // The pairs are a list and not a map: a name may appear twice, an empty value is kept, and the
  // order is part of the identifier. The last value mixes a letter outside ASCII with the
  // separator.
  const Tarvo::CItemID id =
      MakeCommandID(Tarvo::CObjID("SortMenu"),
                    {{"SortMenuName", "Date Created"}, {"SortMenuName", ""}, {"x", CString::FromUTF8("é?")}});
  CommandIDPairs pairs;
  ASSERT_TRUE(ParseCommandID(id, "SortMenu", pairs));
  const CommandIDPairs expected = {
      {"SortMenuName", "Date Created"}, {"SortMenuName", ""}, {"x", CString::FromUTF8("é?")}};
  EXPECT_EQ(pairs, expected);
}

TEST(CommandIDTest, OtherBasesBareBasesAndBrokenNamesAreRefusedWithoutTouchingTheOutput) {
  // Something recognizable is put into the output first, so that a parse that clears or partly
  // fills it before refusing is noticed.
  const CommandIDPairs before = {{"keep", "me"}};
  struct Case {
    // A valid name is the base followed by whole pairs, so its number of segments is odd and at
    // least three. The base has to match in full and in case: WorkspaceName starts with Workspace
    // but is another base.
    const char* name;
    const char* prefix;
  } cases[] = {
      {"Workspace", "Workspace"},                      // the bare base
      {"WorkspaceName?x", "Workspace"},                // prefix without its "?"
      {"Workspace?WorkspaceName", "Workspace"},        // two segments
      {"Workspace?a?b?c", "Workspace"},                // four segments
      {"workspace?WorkspaceName?E", "Workspace"},      // case differs
      {"MoveTo?Path?/a", "CopyTo"},                    // another base
  };
  for (const Case& c : cases) {
    CommandIDPairs pairs = before;
    EXPECT_FALSE(ParseCommandID(Tarvo::CItemID(c.name), c.prefix, pairs)) << c.name;
    EXPECT_EQ(pairs, before) << c.name;
  }
  // An identifier made without a name is refused just as a broken one is.
  CommandIDPairs pairs = before;
  EXPECT_FALSE(ParseCommandID(Tarvo::CItemID(), "Workspace", pairs));
  EXPECT_EQ(pairs, before);

  // IsCommandID follows the same rule as the parser: a bare base, or a longer word starting with
  // it, does not count.
  EXPECT_TRUE(IsCommandID(Tarvo::CItemID("Workspace?WorkspaceName?Essentials"), "Workspace"));
  EXPECT_FALSE(IsCommandID(Tarvo::CItemID("Workspace"), "Workspace"));
  EXPECT_FALSE(IsCommandID(Tarvo::CItemID("WorkspaceName?x"), "Workspace"));
}

TEST(CommandIDTest, TheSameBaseAndPairsGiveTheSameNumberAndNoPairsTheBase) {
  const Tarvo::CObjID base("WindowThingy");
  const Tarvo::CItemID one = MakeCommandID(base, {{"WindowThingy", "3"}});
  // The same text is interned to the same number, so an identifier made anew can be compared with
  // one made earlier. A different value gives a different number.
  EXPECT_EQ(one, MakeCommandID(base, {{"WindowThingy", "3"}}));
  EXPECT_NE(one, MakeCommandID(base, {{"WindowThingy", "4"}}));
  // The numbers made for such names lie outside the range of menu identifiers and start at 0x8000
  // or above.
  EXPECT_FALSE(Tarvo::CObjID::IsMenuID(one.Value()));
  EXPECT_GE(one.Value(), 0x8000u);
  // With no pairs nothing is added to the name, not even a separator.
  EXPECT_EQ(NameOf(MakeCommandID(base, {})), "WindowThingy");
}

TEST(CommandIDTest, EachLabelAndRatingCommandIsFoundByTheIdentifierItsNameMakes) {
  // A name met first as another kind of identifier keeps that number: the
  // command is still the one its menu item and key post.
  const Tarvo::CObjID asObject("ThreeDots");
  for (const LabelRatingCommand& command : kLabelRatingCommands) {
    const Tarvo::CItemID id(command.name);
    EXPECT_EQ(LabelRatingCommandID(command), id) << command.name;
    // Compares addresses: the search returns the entry of the table itself, not a copy of it.
    EXPECT_EQ(FindLabelRatingCommand(id), &command) << command.name;
  }
  // Searches with the identifier that was made as an object identifier before the loop, so the
  // result may not depend on the kind under which a name was first met.
  ASSERT_NE(FindLabelRatingCommand(asObject), nullptr);
  EXPECT_EQ(FindLabelRatingCommand(asObject)->value, 3);
  EXPECT_EQ(FindLabelRatingCommand(Tarvo::CObjID("Purple"))->kind, LabelRatingCommand::kLabel);
  EXPECT_EQ(FindLabelRatingCommand(Tarvo::CObjID("RemoveDot"))->value, -1);
  // An empty identifier, an unrelated name and a known name with a pair added all find nothing, so
  // the whole name has to match.
  for (const Tarvo::CObjID other : {Tarvo::CObjID(), Tarvo::CObjID("Open"), Tarvo::CObjID("OneDot?x?1")})
    EXPECT_EQ(FindLabelRatingCommand(other), nullptr) << NameOf(other);
}

} // namespace
} // namespace KelvraUI
