//===- framework/tests/LayoutExpressionTests.cpp --------------------------===//
//
// Tests of the layout language's expressions, statements and scopes.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/layout/CExpressionScope.h"

namespace Tarvo {
namespace {

// Leftover text does not make a parse fail, so a row can succeed and still expect a non-empty
// rest, which is compared with whatever the cursor points at afterwards.
struct LayoutExpressionCase {
  const char* text;
  int32_t value;
  const char* rest; // what the expression leaves unread
};

// Only index is defined, so rows that name x show how the undefined value travels: arithmetic and
// min pass it on, max(x, 5) drops it, and ==, !=, ! and || turn it into 0. kUndefinedLong is also
// the smallest 32-bit number, which is why 2147483647 + 1, wrapping to -2147483648, is expected to
// read as undefined.
TEST(LayoutExpressionTests, EvaluatesExpressionsByTheLanguagesRules) {
  const LayoutExpressionCase cases[] = {
      {"2 + 3 * 4", 14, ""},
      {"10 - 4 - 3", 3, ""},
      {"7 / 2", 3, ""},
      {"-7 / 2", -3, ""},
      {"-7 % 2", -1, ""},
      {"7 % 3", 1, ""},
      {"1 < 2 == 0", 0, ""},
      {"(1 < 2) == 1", 1, ""},
      {"1 == 1 == 1", 1, " == 1"},
      {"3 +", 3, " +"},
      {"x + 1", kUndefinedLong, ""},
      {"x == x", 0, ""},
      {"x != 1", 0, ""},
      {"!x", 0, ""},
      {"!0", 1, ""},
      {"-x", kUndefinedLong, ""},
      {"min(x, 5)", kUndefinedLong, ""},
      {"max(x, 5)", 5, ""},
      {"min(4, 9, -2)", -2, ""},
      {"min(4)", kUndefinedLong, "(4)"}, // one argument: not a call; min reads as a name
      {"in(3, 1, 3, 5)", 1, ""},
      {"in(40, 40)", 0, ""},
      {"in(-1, -1)", 0, ""},
      {"in (1, 1)", 1, ""},
      {"in(3)", 0, ""},
      {"dim(5, 8)", 0, ""},
      {"dim(8, 5)", 3, ""},
      {"1 || x", 0, ""},
      {"1 && 2 || 0", 1, ""},
      {"index + 1", 8, ""},
      // Arithmetic wraps in 32 bits; division by zero is undefined.
      {"2147483647 + 1", kUndefinedLong, ""},
      {"2147483647 * 2", -2, ""},
      {"4294967297", 1, ""},
      {"5 / 0", kUndefinedLong, ""},
      {"5 % 0", kUndefinedLong, ""},
      {"(0 - 2147483647 - 1) / -1", kUndefinedLong, ""},
      {"-(0 - 2147483647 - 1)", kUndefinedLong, ""},
  };
  CExpressionScope scope;
  scope.SetVariable("index", 7);
  for (const LayoutExpressionCase& c : cases) {
    const char* cursor = c.text;
    int32_t value = 12345;
    ASSERT_TRUE(scope.IsBooleanExpression(&cursor, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // Equality does not chain: 1 == 1 == 1 yields 1 from the first comparison and leaves the
    // second one unread.
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// The form of the right side decides what is stored. A quoted text keeps its characters, a bare
// name copies the other variable, text included (u = t), and an expression stores a number, so v =
// t + 0 has no text to read.
TEST(LayoutExpressionTests, AssignmentsTakeReferencesTextsAndExpressions) {
  CExpressionScope scope;
  scope.SetVariable("index", 4);
  const char* text = "x = index + 1; c = 'TEXT'; d = 'TEX'; e = ''; t = 'abc'; u = t; "
                     "v = t + 0; w = nothing + 0;";
  const char* cursor = text;
  // Each call reads one statement and moves the cursor past it. The loop would also end at a
  // statement that does not parse, so the next check proves that the end was reached.
  while (scope.IsAssignment(&cursor)) {
  }
  EXPECT_STREQ(cursor, "");
  int32_t value = 0;
  const char* chars = nullptr;
  EXPECT_TRUE(scope.GetVariable("x", &value));
  EXPECT_EQ(value, 5);
  ASSERT_TRUE(scope.GetVariable("c", &value));
  // The four-character text also reads as an integer, first character in the highest byte: T, E,
  // X, T are 0x54, 0x45, 0x58, 0x54. TEX has only three and reads as kUndefinedLong.
  EXPECT_EQ(value, 0x54455854);
  scope.GetVariable("c", &chars);
  EXPECT_STREQ(chars, "TEXT");
  scope.GetVariable("d", &value);
  scope.GetVariable("d", &chars);
  EXPECT_EQ(value, kUndefinedLong);
  EXPECT_STREQ(chars, "TEX");
  scope.GetVariable("e", &value);
  EXPECT_EQ(value, kUndefinedLong);
  scope.GetVariable("u", &chars);
  EXPECT_STREQ(chars, "abc");
  scope.GetVariable("v", &chars);
  EXPECT_STREQ(chars, "");
  scope.GetVariable("w", &value);
  EXPECT_EQ(value, kUndefinedLong);
  bool flag = false;
  EXPECT_TRUE(scope.GetVariable("t", &flag));
  EXPECT_TRUE(flag); // a text reads as true
  EXPECT_FALSE(scope.GetVariable("zz", &value));
  EXPECT_THROW(scope.GetVariable("x", static_cast<int32_t*>(nullptr)), std::logic_error);

  const char* unknown = "a = b;";
  try {
    scope.IsAssignment(&unknown);
    FAIL() << "an unknown reference was accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Warning! (variable != NULL)");
  }
}

// Lookups go outward through the enclosing scopes, while assignments write to the scope they run
// in. y = x + 1 comes first and still sees the outer x, giving 1 + 1 = 2; after x = 9 the same
// statement would give 10.
TEST(LayoutExpressionTests, InnerScopesShadowWithoutChangingOuterOnes) {
  CExpressionScope outer;
  outer.SetVariable("x", 1);
  CExpressionScope inner(&outer);
  const char* cursor = "y = x + 1; x = 9;";
  ASSERT_TRUE(inner.IsAssignment(&cursor));
  ASSERT_TRUE(inner.IsAssignment(&cursor));
  int32_t value = 0;
  outer.GetVariable("x", &value);
  EXPECT_EQ(value, 1);
  inner.GetVariable("x", &value);
  EXPECT_EQ(value, 9);
  inner.GetVariable("y", &value);
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(outer.DefinedVariable("y"));

  CExpressionScope copy;
  EXPECT_TRUE(CExpressionScope::ScopeCopyBool(&copy, &inner, "x"));
  copy.GetVariable("x", &value);
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(CExpressionScope::ScopeCopyInt(&copy, &inner, "missing"));
}

// step starts at 10 and adds 20 for each further name: 10, 30, 50. align_centers centres each size
// within the largest, counting from 10: d is 10 + (60 - 40) / 2 = 20 and e is 10 + (60 - 60) / 2 =
// 10.
TEST(LayoutExpressionTests, StepAndAlignCentersSetTheirVariables) {
  CExpressionScope scope;
  const char* cursor = "step(10, 20, &a, &b, &c); align_centers(10, 40, 60, &d, &e);";
  ASSERT_TRUE(scope.IsProcedureCall(&cursor));
  ASSERT_TRUE(scope.IsProcedureCall(&cursor));
  EXPECT_STREQ(cursor, "");
  const std::pair<const char*, int32_t> expected[] = {
      {"a", 10}, {"b", 30}, {"c", 50}, {"d", 20}, {"e", 10}};
  for (const auto& [name, want] : expected) {
    int32_t value = 0;
    EXPECT_TRUE(scope.GetVariable(name, &value)) << name;
    EXPECT_EQ(value, want) << name;
  }
  // Fewer names than widths fails, though the names read stay set.
  const char* shortList = "align_centers(0, 10, 20, &f);";
  EXPECT_FALSE(scope.IsAlignCenters(&shortList));
  EXPECT_TRUE(scope.DefinedVariable("f"));

  std::string many = "align_centers(0";
  for (int i = 0; i < 101; ++i)
    many += ", 1";
  many += ");";
  const char* manyCursor = many.c_str();
  EXPECT_FALSE(scope.IsAlignCenters(&manyCursor));
}

TEST(LayoutExpressionTests, NamedParametersSeeEarlierOnesAndStopAtAFailure) {
  CExpressionScope scope;
  const char* cursor = "width: 10, height: width * 2, name: 'x', broken: ) rest";
  ASSERT_TRUE(scope.IsNamedParameterList(&cursor));
  // The list still counts as read when a later parameter fails: the cursor stays at the comma
  // before broken, and the parameters already read stay set. A caller has to look at the cursor to
  // notice.
  EXPECT_STREQ(cursor, ", broken: ) rest");
  int32_t value = 0;
  scope.GetVariable("height", &value);
  EXPECT_EQ(value, 20);
}

// Adds the arguments a and b for the name add and answers kUndefinedLong for any other name. It
// notes the static scope pointer while the call runs, because that pointer is null again
// afterwards.
class LayoutAdder : public CClientFunctions {
public:
  CExpressionScope* caller = nullptr;
  int32_t Call(const char* name, CExpressionScope& arguments) override {
    caller = CExpressionScope::sCurrentNamedParameterFunctionScope;
    int32_t a = 0, b = 0;
    arguments.GetVariable("a", &a);
    arguments.GetVariable("b", &b);
    return std::strcmp(name, "add") == 0 ? a + b : kUndefinedLong;
  }
};

// k is found in the enclosing scope while the arguments are read, so the call gives 5 + 2 = 7 and
// the expression 14. The static pointer names the calling scope during the call, not the one that
// holds the arguments.
TEST(LayoutExpressionTests, ClientFunctionsGetTheirParametersInAScopeOfTheirOwn) {
  LayoutAdder adder;
  CExpressionScope outer(nullptr, &adder);
  outer.SetVariable("k", 5);
  CExpressionScope scope(&outer); // inherits the functions
  const char* cursor = "add(a: k, b: 2) * 2";
  int32_t value = 0;
  ASSERT_TRUE(scope.IsSimpleExpression(&cursor, &value));
  EXPECT_EQ(value, 14);
  EXPECT_EQ(adder.caller, &scope);
  EXPECT_EQ(CExpressionScope::sCurrentNamedParameterFunctionScope, nullptr);
  EXPECT_FALSE(scope.DefinedVariable("a"));
}

TEST(LayoutExpressionTests, NestingDeeperThanTheCapDoesNotParse) {
  CExpressionScope scope;
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "1" +
           std::string(static_cast<size_t>(depth), ')');
  };
  std::string within = nested(CExpressionScope::kMaxNesting - 1);
  const char* cursor = within.c_str();
  int32_t value = 0;
  EXPECT_TRUE(scope.IsBooleanExpression(&cursor, &value));
  EXPECT_EQ(value, 1);
  // Far deeper than the stack would allow without the cap.
  for (const std::string& deep :
       {nested(100000), std::string(100000, '-') + "1", "x = " + nested(100000) + ";"}) {
    const char* deepCursor = deep.c_str();
    // Reading part of a text is a success too, so refusal means either false or a cursor short of
    // the end. The text that starts with x = may be read as far as x.
    EXPECT_FALSE(scope.IsBooleanExpression(&deepCursor, &value) && *deepCursor == 0);
    deepCursor = deep.c_str();
    EXPECT_FALSE(scope.IsAssignment(&deepCursor));
  }
}

// The 5000 letters and their terminator need 5001 bytes, more than the minimum, and get a block of
// exactly that size; what else the first assignment stores takes a block of 3900.
TEST(LayoutExpressionTests, StringPoolAllocatesInBlocksOfAtLeast3900Bytes) {
  CStringScope pool;
  std::string text = "t = '" + std::string(5000, 'q') + "'; s = 'short';";
  CExpressionScope scope(nullptr, nullptr, &pool);
  const char* cursor = text.c_str();
  ASSERT_TRUE(scope.IsAssignment(&cursor));
  ASSERT_EQ(pool.BlockSizes(), (std::vector<uint32_t>{5001, 3900}));
  ASSERT_TRUE(scope.IsAssignment(&cursor));
  EXPECT_EQ(pool.BlockSizes().size(), 2u); // "s" and "short" fit the second block
  const char* chars = nullptr;
  scope.GetVariable("t", &chars);
  EXPECT_EQ(std::strlen(chars), 5000u);
}

TEST(LayoutExpressionTests, VariableListDescribesThisScopeAlone) {
  CExpressionScope outer;
  outer.SetVariable("outer", 1);
  CExpressionScope scope(&outer);
  const char* cursor = "n = 4; s = 'abc'; k = 'abcd';";
  while (scope.IsAssignment(&cursor)) {
  }
  CYvoVariablePropertyList list = scope.MakeVariableList();
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.FindByName("outer"), nullptr);
  const CYvoVariableProperty* n = list.FindByName("n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(*n->GetDataType(), Yvo::kInteger);
  EXPECT_EQ(*n->GetValueAsLong(), 4);
  const CYvoVariableProperty* s = list.FindByName("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(*s->GetDataType(), Yvo::kString);
  EXPECT_EQ(*s->GetValueAsString(), "abc");
  const CYvoVariableProperty* k = list.FindByName("k");
  ASSERT_NE(k, nullptr);
  // A text of four characters has an integer reading as well, and the list gives it no value type,
  // unlike the three characters of s.
  EXPECT_EQ(*k->GetDataType(), Yvo::kNoValue);
}

class LayoutUnitRecorder : public CParseObserver {
public:
  std::vector<YvoExpressionUnitType> units;
  bool resolve = false;
  void Unit(YvoExpressionUnitType kind, const char*, const char*) override {
    units.push_back(kind);
  }
  bool ResolveReferences() override { return resolve; }
};

TEST(LayoutExpressionTests, AnObserverMayDeferReferences) {
  LayoutUnitRecorder recorder;
  CExpressionScope scope(nullptr, nullptr, nullptr, &recorder);
  const char* cursor = "a = unknown;";
  ASSERT_TRUE(scope.IsAssignment(&cursor)); // not resolved, so not checked
  // An enclosing unit is reported after its parts, so the assignment comes last and the reference
  // somewhere before it.
  EXPECT_EQ(recorder.units.back(), kUnitAssignment);
  EXPECT_NE(std::find(recorder.units.begin(), recorder.units.end(), kUnitRhsReference),
            recorder.units.end());
  recorder.resolve = true;
  cursor = "a = unknown;";
  EXPECT_THROW(scope.IsAssignment(&cursor), std::logic_error);
}

} // namespace
} // namespace Tarvo
