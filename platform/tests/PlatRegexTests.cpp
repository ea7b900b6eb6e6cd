//===- platform/tests/PlatRegexTests.cpp - Regular-expression replacement -===//

#include <gtest/gtest.h>

#include <string>

#include "platform/text/PlatRegex.h"

namespace text = plat::text;

// Each row runs one replacement and compares the whole result, so text outside the match is
// checked too: "(\\d+)" finds 0042 in IMG_0042 and "n$1" puts n0042 back, giving IMG_n0042.
TEST(PlatRegex, ReplacesFirstOrAllWithGroupsAndCaseFolding) {
  struct Case {
    const char *pattern, *subject, *with;
    bool ignoreCase, all;
    const char* expected;
  } cases[] = {
      {"(\\d+)", "IMG_0042", "n$1", false, true, "IMG_n0042"},
      {"img", "IMG_img_Img", "Photo", true, true, "Photo_Photo_Photo"},
      {"img", "IMG_img_Img", "Photo", true, false, "Photo_img_Img"},
      {"img", "IMG_img_Img", "Photo", false, true, "IMG_Photo_Img"},
      {"\u00e9", "caf\u00e9", "e", false, true, "cafe"},
      {"x", "abc", "y", false, true, "abc"},
  };
  for (const Case& c : cases) {
    // The last row matches nothing, yet the call must return true and write the subject "abc" over
    // this seed.
    std::string out = "unchanged";
    ASSERT_TRUE(text::RegexReplace(c.pattern, c.subject, c.with, c.ignoreCase, c.all, out))
        << c.pattern;
    EXPECT_EQ(out, c.expected) << c.pattern << " on " << c.subject;
  }
}

TEST(PlatRegex, BadPatternsAndBadReplacementsLeaveTheOutputAlone) {
  EXPECT_FALSE(text::RegexIsValid("(", false));
  EXPECT_TRUE(text::RegexIsValid("(a)", true));
  std::string out = "kept";
  EXPECT_FALSE(text::RegexReplace("(", "abc", "x", false, true, out));
  EXPECT_EQ(out, "kept");
  // The pattern is valid but has no groups, so $9 fails the call even though "abc" contains a
  // match.
  EXPECT_FALSE(text::RegexReplace("a", "abc", "$9", false, true, out)) << "no such group";
  EXPECT_EQ(out, "kept");
}
