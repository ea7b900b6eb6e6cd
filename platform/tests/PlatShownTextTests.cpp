// What a shown text must not hold: the escapes, parameters and keys of an
// unfinished text, and nothing in a finished one.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/PlatShownText.h"

namespace {

TEST(ShownText, UnfinishedTextsAreToldFromFinishedOnes) {
  struct Case {
    const char* text;
    bool fault;
  } cases[] = {
      {"3^*", true},
      {"Rotate 90^D clockwise", true},
      {"Name^tValue", true},
      {"^UQuoted^U", true},
      {"Copy ^0 to ^1", true},
      {"$$$/Kelvra/Menu/Label/OneDot=  ^*", true},
      {"What command would you like to associate with Cmd+D?", true},
      {"Opt+R", true},
      {"\xE2\x8C\x98" "D", true},
      {"3\xE2\x98\x85", false},
      {"Rotate 90\xC2\xB0 clockwise", false},
      {"What command would you like to associate with Ctrl+D?", false},
      {"Alt+R", false},
      {"Options...", false},
      {"a caret ^ alone and at the end^", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!plat::text::ShownTextFault(c.text).empty(), c.fault) << c.text;
}

} // namespace
