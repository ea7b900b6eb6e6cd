//===- framework/tests/LayoutViewDefinitionTests.cpp ----------------------===//
//
// Tests of the view definitions of the layout language: grammar, scopes,
// errors and the order of the generator's calls.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/layout/CExpressViewScope.h"
#include "framework/tests/LayoutRecordingGenerator.h"

namespace Tarvo {
namespace {

// Returns the message of the logic error the text causes, or an empty string when it is accepted.
// Exceptions of other kinds pass through to the test.
std::string EvaluationError(const std::string& text) {
  RecordingGenerator generator;
  try {
    Evaluate(generator, text.c_str());
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "";
}

// Wraps one innermost pane in depth pairs of braces, so Nested(1) is CPane() {CPane();}. That lets
// depth be held directly against kMaxBraceNesting.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "CPane() {";
  text += "CPane();";
  text += std::string(static_cast<std::size_t>(depth), '}');
  return text;
}

// The unread rest is judged before the number of views: CPane; yields no view but is reported as
// left over, while a = 1; b = 2; is read to the end and fails on the count. An unknown reference
// throws in the middle of reading, before either condition.
TEST(LayoutViewDefinitionTests, FaultyDescriptionsThrowTheirConditions) {
  const char* const kOneView = "Warning! (viewProxyList->size() == 1)";
  const char* const kLeftOver = "Warning! (*definition == 0)";
  const std::pair<std::string, std::string> cases[] = {
      {"", kOneView},
      {"  \n", kOneView},
      {"a = 1; b = 2;", kOneView},
      {"CPane(); CPane();", kOneView},
      {"CPane() {", kLeftOver},
      {"CPane() { CPane(); } }", kLeftOver},
      {"CPane(); x", kLeftOver},
      {"CPane(); ;", kLeftOver},
      {"CPane;", kLeftOver},
      {"CPane(width 3);", kLeftOver},
      {"CPane()", kLeftOver},
      {"a = b; CPane();", "Warning! (variable != NULL)"},
      {"CPane(width: b);", "Warning! (variable != NULL)"},
      {"CPane() { CPane(width: b); }", "Warning! (variable != NULL)"},
      {Nested(CExpressViewScope::kMaxBraceNesting + 1), kLeftOver},
      {Nested(100000), kLeftOver},
      // Accepted: trailing whitespace, the deepest allowed nesting.
      {"CPane();\n\t \r\n", ""},
      {Nested(CExpressViewScope::kMaxBraceNesting), ""},
  };
  // The label is cut because the longest text runs to over 900000 characters.
  for (const auto& [text, error] : cases)
    EXPECT_EQ(EvaluationError(text), error) << text.substr(0, 60);
}

TEST(LayoutViewDefinitionTests, AssignmentsReachLaterStatementsAndNestedListsOnly) {
  // Parents are created before their children, so view 0 is the root, and in the first case view 2
  // is the second inner pane.
  struct Case {
    const char* text;
    std::size_t view; // in order of creation
    const char* name;
    int32_t value;
  };
  const Case cases[] = {
      // The inner list's assignment belongs to the first pane.
      {"CPane() { x = 1; CPane() { x = 2; } CPane(width: x); }", 2, "width", 1},
      {"CPane() { x = 1; CPane() { x = 2; CPane(width: x); } }", 2, "width", 2},
      // A definition's parameters are its own, not its children's.
      {"CPane(margin: 4) { CPane(); }", 1, "margin", kUndefinedLong},
      {"CPane(margin: 4) { CPane(); }", 0, "margin", 4},
      {"m = 4; CPane() { CPane(margin: m); }", 1, "margin", 4},
      // Layout variables seen through the enclosing lists.
      {"margin = 3; CPane() { CPane(); }", 1, "margin", 3},
      // Later parameters see earlier ones.
      {"CPane(height: 7, width: height + 1);", 0, "width", 8},
      // A procedure call, not a view of class step.
      {"step(1, 2, &a); CPane(width: a);", 0, "width", 1},
      {"align_centers(10, 40, 60, &a, &b); CPane(width: a, height: b);", 0, "height", 10},
      // Built-in constants.
      {"CPane(horizontal: align_right, vertical: align_fill);", 0, "horizontal", 5},
      {"CPane(width: place_offscreen + frame_rectangle + true);", 0, "width", 5},
  };
  for (const Case& c : cases) {
    RecordingGenerator generator;
    Evaluate(generator, c.text);
    // Var sees just the variables of the view's own scope. A margin set in an enclosing list shows
    // up because the layout has written it there, while a parent's margin parameter does not reach
    // the child and reads as kUndefinedLong.
    EXPECT_EQ(generator.View(c.view).Var(c.name), c.value) << c.text;
  }
}

// Measuring follows the order of the text, each definition before the ones inside its braces.
// Creation starts after the last measurement, again parent first, so that a child can be handed
// its parent's view.
TEST(LayoutViewDefinitionTests, GeneratorMeasuresWhileReadingAndCreatesParentsFirst) {
  RecordingGenerator generator;
  std::vector<std::string> seenAtCalculate;
  // Pairs each measured class with the number of views existing at that moment. The number never
  // falls, so a last entry of CLeaf/0 covers the earlier ones too.
  generator.onCalculate = [&](const char* className, const CExpressionScope*, CExpressionScope*) {
    seenAtCalculate.push_back(std::string(className) + "/" +
                              std::to_string(generator.created.size()));
  };
  const RecordedView* root =
      Evaluate(generator, "CWindow() { CPane() { CButton(); } CText(); CLeaf() { } }");
  EXPECT_EQ(generator.calculated,
            (std::vector<std::string>{"CWindow", "CPane", "CButton", "CText", "CLeaf"}));
  // Nothing is created before the whole text has been read.
  EXPECT_EQ(seenAtCalculate.back(), "CLeaf/0");
  ASSERT_EQ(generator.created.size(), 5u);
  EXPECT_EQ(root, &generator.View(0));
  const char* const parents[][2] = {
      {"CWindow", ""}, {"CPane", "CWindow"}, {"CButton", "CPane"}, {"CText", "CWindow"},
      {"CLeaf", "CWindow"}};
  for (std::size_t i = 0; i < 5; ++i) {
    const RecordedView& view = generator.View(i);
    EXPECT_EQ(view.className, parents[i][0]);
    EXPECT_EQ(view.parent != nullptr ? view.parent->className : "", parents[i][1]);
  }
}

// The second CPane lacks its closing parenthesis and is never measured. Earlier measurements are
// not undone, but creation waits until the whole text is accepted, so no view exists.
TEST(LayoutViewDefinitionTests, MeasurementsBeforeAnErrorAreKept) {
  RecordingGenerator generator;
  EXPECT_THROW(Evaluate(generator, "CWindow() { CPane(); CPane(width: 1 }"), std::logic_error);
  EXPECT_EQ(generator.calculated, (std::vector<std::string>{"CWindow", "CPane"}));
  EXPECT_TRUE(generator.created.empty());
}

// The root is still created and recorded, but the caller gets the preset handle. Here that is the
// address of an int, so it may be compared but not read as a record.
TEST(LayoutViewDefinitionTests, ResultViewReplacesTheRootsHandle) {
  RecordingGenerator generator;
  int marker = 0;
  generator.SetResultView(reinterpret_cast<private_token*>(&marker));
  EXPECT_EQ(Evaluate(generator, "CPane();"), reinterpret_cast<const RecordedView*>(&marker));
  EXPECT_EQ(generator.created.size(), 1u);
}

TEST(LayoutViewDefinitionTests, ScopesFindTheirGenerator) {
  RecordingGenerator generator;
  linear_ptr<CExpressViewScope> global(
      CExpressViewScope::Make(nullptr, &generator, nullptr, nullptr, 0));
  // Made with 0 as the last argument, the scope lacks the built-in constants that Evaluate gets by
  // passing kUndefinedLong.
  EXPECT_FALSE(global->DefinedVariable("align_fill"));
  CExpressViewScope inner(global.get(), nullptr, nullptr, nullptr);
  EXPECT_EQ(inner.Generator(), &generator);

  CExpressionScope plain;
  // Neither a missing enclosing scope nor a plain one can supply a generator. The casts give both
  // entries one type, as the braced list requires.
  for (const CExpressionScope* enclosing : {static_cast<const CExpressionScope*>(nullptr),
                                            static_cast<const CExpressionScope*>(&plain)}) {
    try {
      CExpressViewScope orphan(enclosing, nullptr, nullptr, nullptr);
      ADD_FAILURE() << "made a view scope without a generator";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Warning! (viewParentScope)");
    }
  }
}

class RecordingObserver : public CParseObserver {
public:
  std::vector<std::pair<YvoExpressionUnitType, std::string>> units;
  bool backwards = false;
  void Unit(YvoExpressionUnitType kind, const char* start, const char* end) override {
    backwards = backwards || end < start;
    // Once a unit has ended before its start nothing more is stored, since a string cannot be
    // built from such a range. The comparison relies on the order of the enumeration to leave out
    // kinds below kUnitDescription.
    if (!backwards && kind >= kUnitDescription)
      units.emplace_back(kind, std::string(start, end));
  }
  bool ResolveReferences() override { return true; }
};

// Units are reported as they end, so inner ones come before those around them; a class with its
// parameters ends ahead of its braces and therefore comes first. The leading space and the final
// newline belong to the description alone.
TEST(LayoutViewDefinitionTests, ObserverHearsTheViewUnits) {
  RecordingGenerator generator;
  RecordingObserver observer;
  const char* text = " CPane(width: 2) { CText(); }\n";
  linear_ptr<CExpressViewScope> global(
      CExpressViewScope::Make(nullptr, &generator, nullptr, &observer, 1));
  global->EvaluateViewDefinition(text);
  using U = std::pair<YvoExpressionUnitType, std::string>;
  EXPECT_EQ(observer.units, (std::vector<U>{
                                U{kUnitViewClass, "CPane(width: 2)"},
                                U{kUnitViewClass, "CText()"},
                                U{kUnitViewDefinition, "CText();"},
                                U{kUnitViewStatement, "CText();"},
                                U{kUnitStatements, "CText();"},
                                U{kUnitBracedList, "{ CText(); }"},
                                U{kUnitViewDefinition, "CPane(width: 2) { CText(); }"},
                                U{kUnitViewStatement, "CPane(width: 2) { CText(); }"},
                                U{kUnitStatements, "CPane(width: 2) { CText(); }"},
                                U{kUnitDescription, text},
                            }));

  // An empty statement sequence is an empty unit, not one that ends before
  // it starts.
  RecordingObserver empty;
  linear_ptr<CExpressViewScope> again(
      CExpressViewScope::Make(nullptr, &generator, nullptr, &empty, 1));
  again->EvaluateViewDefinition("CPane() {  }");
  EXPECT_FALSE(empty.backwards);
  // Entry 0 is the class CPane(), entry 1 the statements between the braces, with the two spaces
  // left out.
  EXPECT_EQ(empty.units.at(1), (U{kUnitStatements, ""}));
}

} // namespace
} // namespace Tarvo
