// ArgListTest.cpp - launch-argument parsing.
#include "fetchora/shell/PtArgList.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of argument lists to PtArgList::parse() and compares the complete result, order
// included, then checks lookup by key. Each ArgCase pairs the raw arguments with the key and value
// pairs they must give, and its name labels a failure.
struct ArgCase {
  const char* name;
  QStringList args;
  std::vector<std::pair<QString, QString>> expected;
};

std::vector<std::pair<QString, QString>> Pairs(const PtArgList& list)
{
  // Plain pairs let one comparison cover count, order, keys and values. QString treats null and
  // empty as equal, so the table cannot tell them apart; the lookup test checks for null itself.
  std::vector<std::pair<QString, QString>> out;
  for (const PtArg& a : list)
    out.emplace_back(a.key, a.value);
  return out;
}

} // namespace

TEST(PtArgList, ParsesTheCommandLineByItsRules)
{
  // In the case "params pair then parameters", the text after the bar is already a pair, giving
  // device and the trimmed "A B". From then on "mode=2" is split at its equals sign, while "=2"
  // has no key and is kept whole under "unknown".
  const ArgCase cases[] = {
      {"none gives the default module", {}, {{"module", "../Frameworks/VandelithUI.framework"}}},
      {"module key in any case", {"MODULE=/x/y"}, {{"module", "/x/y"}}},
      {"module without a value", {"module"}, {{"module", ""}}},
      {"module value trimmed", {"Module=  /a b  "}, {{"module", "/a b"}}},
      {"bg prefix", {"bgfoo"}, {{"bg", QString()}}},
      {"params pair then parameters",
       {"params|device=A B ", "mode=2", "=2"},
       {{"device", "A B"}, {"mode", "2"}, {"unknown", "=2"}}},
      {"params with only a value adds nothing", {"params|=x", "k=v"}, {{"k", "v"}}},
      {"params flag without a value", {"params|flag"}, {{"flag", ""}}},
      {"params without a bar", {"PARAMS", "targetDir=/t"}, {{"targetDir", "/t"}}},
      {"before params a pair is unknown", {"mode=2"}, {{"unknown", "mode=2"}}},
      {"after params, module and bg keep their rules",
       {"params|a=1", "BGx=1", "moduleX=/m"},
       {{"a", "1"}, {"bg", QString()}, {"module", "/m"}}},
      {"parameter keys keep their case", {"params|PriDevId=X"}, {{"PriDevId", "X"}}},
  };
  for (const ArgCase& c : cases) {
    PtArgList list;
    list.parse(c.args);
    EXPECT_EQ(Pairs(list), c.expected) << c.name;
  }
}

TEST(PtArgList, LooksKeysUpExactlyAndTakesTheFirst)
{
  PtArgList list;
  list.parse({"bg", "module=/first", "module=/second"});
  EXPECT_TRUE(list.hasArg("bg"));
  EXPECT_FALSE(list.hasArg("BG"));
  EXPECT_EQ(list.getArgValue("module"), "/first");
  EXPECT_TRUE(list.getArgValue("missing").isNull());
  // The bg argument has a null value, which is not a missing key.
  EXPECT_TRUE(list.getArgValue("bg").isNull());
}

TEST(PtArgList, ArgumentsWithoutModuleGiveAnEmptyModuleName)
{
  PtArgList list;
  list.parse({"bg"});
  EXPECT_TRUE(list.getArgValue(kModuleName).isEmpty());
}
