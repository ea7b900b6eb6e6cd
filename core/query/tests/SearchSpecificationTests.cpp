//===- core/query/tests/SearchSpecificationTests.cpp ---------------===//
//
// The query string: writing, reading and refusing it, the escaping of its
// values, and the query sessions.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/query/QuerySession.h"
#include "core/query/SearchSpecification.h"

namespace KelvraCore {
namespace {

using Tarvo::CString;

// Shorthands for the conversions, so that the tests compare UTF-8 bytes.
CString C(const std::string& text) { return CString::FromUTF8(text); }
std::string S(const CString& text) { return text.UTF8String(); }

TEST(QueryStringTest, WritesAndReadsBackAnOrSearch) {
  SearchSpecification search;
  search.conjunction = 1;
  // Code 8 is written as "contains". The second operand, the ranking order and the path are set
  // only to show that the text does not carry them.
  search.conditionList.push_back({C("keyword"), 8, C("red car"), C("second")});
  search.rankOrdering = true;
  search.savedSearchPath = C("/x.collection");
  const std::string text = S(search.MakeQueryString());
  // Limit, rank and quick search are at their defaults and so leave no item.
  EXPECT_EQ(text, "version=2&conjunction=or&field1=keyword&op1=contains&value1=red%20car");

  SearchSpecification read;
  ASSERT_TRUE(read.ParseQueryString(C(text)));
  EXPECT_EQ(read.conjunction, 1);
  ASSERT_EQ(read.conditionList.size(), 1u);
  EXPECT_EQ(S(read.conditionList[0].searchField), "keyword");
  EXPECT_EQ(read.conditionList[0].operatorType, 8);
  EXPECT_EQ(S(read.conditionList[0].operand), "red car");
  // Not carried by the text.
  EXPECT_EQ(S(read.conditionList[0].secondaryOperand), "");
  EXPECT_FALSE(read.rankOrdering);
  EXPECT_EQ(S(read.savedSearchPath), "");
}

TEST(QueryStringTest, WritesEveryItemInItsOrderAndEscapesEveryValue) {
  SearchSpecification search;
  search.maximumResults = 100;
  search.rankField = C("date&time");
  search.quickSearchItem = C("kelvra");
  search.quickSearchValue = C("a&b c");
  search.conditionList.push_back({C("filename"), 10, C("x=y&z%"), C("")});
  // The empty operand must still give "value2=", or reading back would repeat the operand of the
  // first condition.
  search.conditionList.push_back({C("rating"), 0, C(""), C("")});
  search.scopeSpecifiers = {C("recursive"), C("kelvra:fs:file:///a%20b")};
  const std::string text = S(search.MakeQueryString());
  // The "%" already in the scope is escaped again, "%20" becoming "%2520", so that one unescaping
  // gives back "a%20b" and not "a b". In "x=y&z%" the "=" stays as it is.
  EXPECT_EQ(text, "version=2&conjunction=and&maxResults=100&rank=date%26time"
                  "&quickSearchItem=kelvra&quickSearchValue=a%26b%20c"
                  "&field1=filename&op1=startsWith&value1=x=y%26z%25"
                  "&field2=rating&op2=exists&value2="
                  "&scope1=recursive&scope2=kelvra:fs:file:///a%2520b");
  SearchSpecification read;
  ASSERT_TRUE(read.ParseQueryString(C(text)));
  EXPECT_EQ(read.maximumResults, 100);
  EXPECT_EQ(S(read.rankField), "date&time");
  EXPECT_EQ(S(read.quickSearchValue), "a&b c");
  ASSERT_EQ(read.conditionList.size(), 2u);
  EXPECT_EQ(S(read.conditionList[0].operand), "x=y&z%");
  ASSERT_EQ(read.scopeSpecifiers.size(), 2u);
  EXPECT_EQ(S(read.scopeSpecifiers[1]), "kelvra:fs:file:///a%20b");
  // A negative limit is no limit; an unknown operator code no name.
  search.maximumResults = -4;
  search.conditionList = {{C("f"), 12, C("v"), C("")}};
  EXPECT_EQ(S(search.MakeQueryString()).find("maxResults"), std::string::npos);
  EXPECT_NE(S(search.MakeQueryString()).find("&op1=&"), std::string::npos);
  // The writer reports nothing for the unknown code; it is the reader that refuses the empty
  // operator name.
  EXPECT_FALSE(SearchSpecification().ParseQueryString(search.MakeQueryString()));
}

TEST(QueryStringTest, ReadsConditionsInKeyOrder) {
  std::string text = "version=2&conjunction=and";
  for (int i = 1; i <= 10; ++i)
    text += "&field" + std::to_string(i) + "=f" + std::to_string(i) + "&op" + std::to_string(i) +
            "=equals&value" + std::to_string(i) + "=" + std::to_string(i);
  SearchSpecification read;
  ASSERT_TRUE(read.ParseQueryString(C(text)));
  std::vector<std::string> order;
  for (const SearchCondition& condition : read.conditionList)
    order.push_back(S(condition.searchField));
  // "field10" sorts straight after "field1" because "1" is less than "2". From ten conditions on,
  // the numeric order is lost, and writing the result again would number f10 as the second
  // condition.
  EXPECT_EQ(order, (std::vector<std::string>{"f1", "f10", "f2", "f3", "f4", "f5", "f6", "f7",
                                             "f8", "f9"}));
}

// Refusals come at different stages: an unknown key stops the loop, two fields against one
// operator fail the count, and "OP1" passes the count but is not found when the conditions are
// paired.
TEST(QueryStringTest, RefusesMalformedTexts) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"version=2&conjunction=and&field1=a&op1=equals&value1=b", true},
      {"version=2&field1=a&op1=equals&value1=b", false},                    // no conjunction
      {"version=3&conjunction=and&field1=a&op1=equals&value1=b", false},    // not version 2
      {"conjunction=and&field1=a&op1=equals&value1=b", false},              // no version
      {"version=2&conjunction=and", false},                                 // no field
      {"version=2&conjunction=and&quickSearchItem=kelvra&quickSearchValue=x", false},
      {"version=2&conjunction=and&field1=a&op1=exists", true},              // needs no value
      {"version=2&conjunction=and&field1=a&op1=equals", false},             // needs one
      {"version=2&conjunction=and&field1=a&op1=Equals&value1=b", false},    // name's case
      {"version=2&conjunction=and&field1=a&OP1=equals&value1=b", false},    // key's case
      {"version=2&conjunction=and&field1=a&op1=equals&value1=b&", true},    // final "&"
      {"version=2&&conjunction=and&field1=a&op1=equals&value1=b", false},   // two "&"
      {"&version=2&conjunction=and&field1=a&op1=equals&value1=b", false},   // leading "&"
      {"version=2&conjunction=and&field1=a&op1=equals&value1=b&color=x", false},
      {"version=2&conjunction=and&field1=a&op1=equals&value1=b&oops", false},
      {"version=2&conjunction=and&maxResults=0&field1=a&op1=equals&value1=b", false},
      {"version=2&conjunction=and&maxResults=abc&field1=a&op1=equals&value1=b", false},
      {"version=2&conjunction=and&maxResults=maxResults&field1=a&op1=equals&value1=b", true},
      {"version=2&conjunction=and&field1=a&field2=b&op1=equals&value1=b", false},  // counts
      {"", false},
  };
  for (const Case& c : cases) {
    // Parsing appends to what is there, so each row needs a fresh specification.
    SearchSpecification read;
    EXPECT_EQ(read.ParseQueryString(C(c.text)), c.accepted) << c.text;
    // Every accepted row holds at least one condition, so an empty list is the exact opposite of
    // acceptance.
    EXPECT_EQ(read.conditionList.empty(), !c.accepted) << c.text;
  }
}

TEST(QueryStringTest, ReadsLooseValuesAsTheWriterMeantThem) {
  SearchSpecification read;
  // "value2" is missing and "value9" has no field: the first makes condition 2 reuse "q", the
  // second is ignored. The key "QUICKSEARCHITEMx" counts too, as its prefix is compared without
  // case and its tail is not looked at.
  ASSERT_TRUE(read.ParseQueryString(
      C("version=2&conjunction=OR&field1=a&op1=exists&field2=b&op2=doesNotExist&value1=q"
        "&value9=stray&scope2=two&Scope1=one&QUICKSEARCHITEMx=os_folder")));
  EXPECT_EQ(read.conjunction, 0);  // only "or" itself is "or"
  ASSERT_EQ(read.conditionList.size(), 2u);
  // A condition without a value keeps the operand read before it.
  EXPECT_EQ(S(read.conditionList[1].operand), "q");
  ASSERT_EQ(read.scopeSpecifiers.size(), 2u);
  EXPECT_EQ(S(read.scopeSpecifiers[0]), "one");  // "Scope1" sorts before "scope2"
  EXPECT_EQ(S(read.quickSearchItem), "os_folder");

  // A bad escape reads as an empty value; an unescaped rank reads as it is.
  SearchSpecification loose;
  ASSERT_TRUE(loose.ParseQueryString(
      C("version=2&conjunction=and&rank=date&field1=a&op1=contains&value1=%zz")));
  // "contains" needs an operand, and a "value1" item that reads as empty still counts as one.
  EXPECT_EQ(S(loose.conditionList[0].operand), "");
  EXPECT_EQ(S(loose.rankField), "date");

  // A refused text leaves the specification as it was, except that bad
  // conditions leave the single values read (and no conditions).
  SearchSpecification kept;
  kept.rankField = C("kept");
  // The rank is read before the missing conjunction is noticed, but only into a local, so the old
  // rank survives.
  EXPECT_FALSE(kept.ParseQueryString(C("version=2&field1=a&op1=exists&rank=r")));
  EXPECT_EQ(S(kept.rankField), "kept");
  SearchSpecification failed;
  // Two fields and two operators pass the count, so the unknown name "near" is met only after the
  // single values have been set. Condition 1 was read without trouble and is dropped all the same.
  EXPECT_FALSE(failed.ParseQueryString(
      C("version=2&conjunction=or&maxResults=7&field1=a&op1=equals&value1=b&field2=c&op2=near")));
  EXPECT_TRUE(failed.conditionList.empty());
  EXPECT_EQ(failed.maximumResults, 7);
  EXPECT_EQ(failed.conjunction, 1);
}

TEST(QueryStringTest, EscapesUTF8BytesAndUnescapesOnlyWellFormedText) {
  // The accented letter is two bytes in UTF-8 and so becomes two escapes.
  EXPECT_EQ(S(EscapeQueryValue(C("a b%#&\xC3\xA9-_.!~*'();/?:@=+$,"))),
            "a%20b%25%23%26%C3%A9-_.!~*'();/?:@=+$,");
  // "%FF%FE" and "%C0%AF" are good hex but not UTF-8, the second being an overlong form, and
  // "%ED%A0%80" is the surrogate U+D800. They give the same empty text as a broken escape or an
  // empty input.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%20b", "a b"}, {"%c3%A9", "\xC3\xA9"}, {"a+b", "a+b"},  {"%zz", ""},
      {"%2", ""},       {"abc%", ""},           {"%FF%FE", ""},  {"%C0%AF", ""},
      {"%ED%A0%80", ""}, {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(UnescapeQueryValue(C(c.in))), c.out) << c.in;
}

TEST(QueryStringTest, OperatorNamesMatchExactly) {
  int32_t code = -1;
  EXPECT_TRUE(SearchCondition::OperatorFromName(C("greaterThanOrEqual"), code));
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(SearchCondition::OperatorFromName(C("Contains"), code));
  // A failed lookup leaves the code alone, so the 7 from the call before is still there.
  EXPECT_EQ(code, 7);
  EXPECT_EQ(S(SearchCondition::OperatorName(11)), "endsWith");
  // Codes on either side of the range 0 to 11 have an empty name instead of failing, which is what
  // lets the writer go on with an unknown code.
  EXPECT_EQ(S(SearchCondition::OperatorName(-1)), "");
  EXPECT_EQ(S(SearchCondition::OperatorName(12)), "");
}

TEST(QuerySessionTest, SessionsHaveIdsOfTheirOwnAndAreTakenOnce) {
  // The map is shared by the whole process, so sessions left by earlier code would spoil the
  // counts below.
  QuerySession::Clear();
  SearchSpecification search;
  search.rankField = C("r");
  // An empty target will do, since Create only stores it.
  const uint64_t first = QuerySession::Create({}, search);
  const uint64_t second = QuerySession::Create({}, search);
  EXPECT_NE(first, 0u);
  // Holds even when both calls fall within one clock step, as the second id is then the first plus
  // one.
  EXPECT_GT(second, first);
  EXPECT_EQ(QuerySession::Count(), 2u);
  auto taken = QuerySession::Take(first);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, first);
  EXPECT_EQ(S(taken->search.rankField), "r");
  // Only the map entry is gone; the session itself lives on through taken.
  EXPECT_FALSE(QuerySession::Take(first));
  EXPECT_EQ(QuerySession::Count(), 1u);
  // The second session was never taken and would otherwise stay in the map for later tests.
  QuerySession::Clear();
}

} // namespace
} // namespace KelvraCore
