// Runs the object model's conformance tables
// (scripting/tests/conformance/model/*.js) through the real engine with the
// model's classes registered. A failing case names its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scripting/host/Panelettes.h"
#include "scripting/model/KelvraDomFilterDescription.h"
#include "scripting/model/KelvraDomSearchDefinition.h"
#include "scripting/model/KelvraDomSearchSpecification.h"
#include "scripting/model/KelvraDomSortCriterion.h"
#include "scripting/model/ScriptOperator.h"
#include "scripting/model/tests/ModelTestSupport.h"
#include "scripting/tests/ConformancePrelude.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;

// Checks the script-side value classes against their tables and against the C++ records made from
// them. The tests that run scripts register these classes first and create an engine afterwards,
// evaluate constructor calls or plain objects in it, and pass the resulting variants through the
// converters. What a record holds is then compared with the script text that made it. The last
// test checks the filter type names without an engine. Several tests register in one process, so
// registering a class again has to be harmless.
void RegisterValueClasses() {
  ScriptClass::Register<KelvraDomSortCriterion>();
  ScriptClass::Register<KelvraDomFilterDescription>();
  ScriptClass::Register<KelvraDomSearchCondition>();
  ScriptClass::Register<KelvraDomSearchSpecification>();
  ScriptClass::Register<KelvraDomSearchDetails>();
  ScriptClass::Register<KelvraDomSearchDefinition>();
  ScriptClass::Register<KelvraDomSearchCriteria>();
  ScriptClass::Register<KelvraDomSearchOperand>();
  ScriptClass::Register<KelvraDomSearchRank>();
  ScriptClass::Register<KelvraDomSearchScope>();
  ScriptClass::Register<KelvraDomSearchQuickSearchItem>();
  ScriptClass::Register<ModalOperator>();
  ScriptClass::Register<ProgressOperator>();
  ScriptClass::Register<TextPanelette>();
  ScriptClass::Register<ThumbnailPanelette>();
  ScriptClass::Register<IconListPanelette>();
}

TEST(ModelConformance, EveryTableHolds) {
  RegisterValueClasses();
  testing::ScriptEngine engine;
  RiReravi::Engine* e = engine.Get();
  std::vector<std::filesystem::path> files;
  // The path is relative, so the test depends on the working directory; a missing directory makes
  // the iterator throw instead of giving an empty list.
  for (const auto& entry : std::filesystem::directory_iterator("../tests/conformance/model")) {
    if (entry.path().extension() == ".js") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified and one engine runs all the tables, so sorting keeps the
  // sequence the same from run to run.
  std::sort(files.begin(), files.end());
  // Without this check an empty directory would pass with nothing run.
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    testing::ExpectConformance(e, path);
  }
}

// The converter picks elements by their class, not by their shape: of the four, the string and the
// object with a name are dropped without an error and the two instances keep their order.
TEST(ModelConformance, ArraysOfRecordsSkipWhatIsNoRecordOfTheClass) {
  RegisterValueClasses();
  testing::ScriptEngine engine;
  Variant value;
  ASSERT_TRUE(engine.Get()->evaluate(
      String("[new SortCriterion('size', 'number', 'core.immediate.size'), 'plain', {name: 'x'},"
             " new SortCriterion('k', 'string', 'ns', 'prop', '')]"),
      &value, 0, 0, 0, nullptr, 0));
  Array items;
  ASSERT_TRUE(value.getArray(items));
  const std::vector<KelvraUI::SortCriterion> criteria = ArrayToSortCriteria(items);
  ASSERT_EQ(criteria.size(), 2u);
  EXPECT_EQ(criteria[0].key.UTF8String(), "size");
  EXPECT_EQ(criteria[0].infosetKind, 1);
  EXPECT_EQ(criteria[0].scriptProperty.UTF8String(), "size");
  EXPECT_EQ(criteria[0].displayName.UTF8String(), "size");
  // The third constructor argument has two roles: alone it is the infoset member, as in
  // 'core.immediate.size', but with a fourth argument it is the namespace and the fourth is the
  // property. An empty display name falls back to the key, so '' gives 'k'.
  EXPECT_EQ(criteria[1].xmpNamespace.UTF8String(), "ns");
  EXPECT_EQ(criteria[1].xmpProperty.UTF8String(), "prop");
  EXPECT_EQ(criteria[1].displayName.UTF8String(), "k");
  // Copies: the records do not follow later changes of the objects.
  const Variant again = SortCriteriaToArray(criteria);
  EXPECT_EQ(engine.Call("function (a) { return a.length + ':' + a[0].infosetMember + ':' + a[1].xmpUri; }", {again}),
            "2:core.immediate.size:prop");

  ASSERT_TRUE(engine.Get()->evaluate(
      String("[new FilterDescription('kw', 'Keywords', 'STRINGLIST', 'core.metadata.keywords', true, ['a']),"
             " 3, new FilterDescription('r', '', 'rating', 'ns', 'Rating', false)]"),
      &value, 0, 0, 0, nullptr, 0));
  ASSERT_TRUE(value.getArray(items));
  const std::vector<KelvraCore::FilterDescription> filters = ArrayToFilterDescriptions(items);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].filterType, 3);
  EXPECT_EQ(filters[0].infosetMember.UTF8String(), "core.metadata.keywords");
  EXPECT_TRUE(filters[0].isExclusive);
  ASSERT_EQ(filters[0].closedValueList.size(), 1u);
  // The type of the fifth argument decides its meaning: true sets the exclusive flag on the first
  // filter, while the string 'Rating' makes the fourth and fifth a namespace and a property on the
  // second.
  EXPECT_EQ(filters[1].filterType, 5);
  EXPECT_EQ(filters[1].displayName.UTF8String(), "r");
  EXPECT_EQ(filters[1].xmpProperty.UTF8String(), "Rating");
  EXPECT_EQ(engine.Call("function (a) { return a[0].infosetMember + '|' + a[1].filterType; }",
                        {FilterDescriptionsToArray(filters)}),
            "core.metadata.keywords|rating");
}

TEST(ModelConformance, PlainObjectsMakeTheSameSearchAsInstances) {
  RegisterValueClasses();
  testing::ScriptEngine engine;
  Variant plain, built;
  // The parentheses make the braces an object literal; at the start of a statement they would open
  // a block.
  ASSERT_TRUE(engine.Get()->evaluate(
      String("({conditionList: [{searchField: 'keyword', operatorType: 'contains', operand: 'sky'},"
             " {searchField: 'rating', operatorType: 'greaterThanOrEqual', operand: '3', secondaryOperand: 'x'}],"
             " conjunction: 'or', scopeSpecifiers: ['kelvra:fs:file:///p', 'recursive'], maximumResults: 9,"
             " rankOrdering: 'descending', rankField: 'name', quickSearchItem: 'filename', quickSearchValue: 'q'})"),
      &plain, 0, 0, 0, nullptr, 0));
  ASSERT_TRUE(engine.Get()->evaluate(
      String("new SearchSpecification([new SearchCondition('keyword', 'contains', 'sky'),"
             " new SearchCondition('rating', 'greaterThanOrEqual', '3', 'x')], 'or', 9, 'descending', 'name',"
             " ['kelvra:fs:file:///p', 'recursive'], 'filename', 'q')"),
      &built, 0, 0, 0, nullptr, 0));
  const KelvraCore::SearchSpecification a = VariantToSearchSpecification(plain);
  const KelvraCore::SearchSpecification b = VariantToSearchSpecification(built);
  // The instance is borrowed from built, which has to outlive the pointer.
  auto* instance = dynamic_cast<KelvraDomSearchSpecification*>(built.getLiveObject());
  ASSERT_NE(instance, nullptr);
  // The record from the plain object is checked against both the converted instance and the
  // specification stored inside it, so a loss on either path shows.
  for (const KelvraCore::SearchSpecification* s : {&b, &instance->GetSpecification()}) {
    EXPECT_EQ(a.MakeQueryString().UTF8String(), s->MakeQueryString().UTF8String());
    EXPECT_EQ(a.rankOrdering, s->rankOrdering);
    ASSERT_EQ(a.conditionList.size(), 2u);
    EXPECT_EQ(a.conditionList[1].operatorType, s->conditionList[1].operatorType);
    EXPECT_EQ(a.conditionList[1].secondaryOperand.UTF8String(), s->conditionList[1].secondaryOperand.UTF8String());
    EXPECT_EQ(a.quickSearchItem.UTF8String(), s->quickSearchItem.UTF8String());
  }
  EXPECT_EQ(a.conjunction, 1);
  // A capitalised conjunction keeps the default.
  ASSERT_TRUE(engine.Get()->evaluate(String("({conjunction: 'Or'})"), &plain, 0, 0, 0, nullptr, 0));
  // The conjunction is matched with its case, unlike the filter type names: 'or' gives 1 above,
  // while 'Or' gives 0.
  EXPECT_EQ(VariantToSearchSpecification(plain).conjunction, 0);
}

TEST(FilterTypes, TextsGiveTheirCodesWithoutRegardToCaseAndCodesTheirTexts) {
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {{"date", 1},   {"STRING", 2},     {"stringlist", 3}, {"Label", 4},
               {"RaTiNg", 5}, {"dimensions", 6}, {"number", 7},     {"orientation", 8},
               {"", 0},       {"unknown", 0},    {"size", 0},       {"rating ", 0}};
  // Case is folded but blanks are not trimmed: 'RaTiNg' gives 5 and 'rating ' gives 0, the code
  // for a text that names no type.
  for (const auto& c : cases) {
    EXPECT_EQ(GetFilterTypeFromName(Tarvo::CString(c.text)), c.code) << c.text;
  }
  EXPECT_STREQ(GetFilterTypeName(5), "rating");
  EXPECT_STREQ(GetFilterTypeName(3), "stringList");
  for (int32_t code : {0, -1, 9, 1000}) {
    EXPECT_STREQ(GetFilterTypeName(code), "unknown") << code;
  }
}

} // namespace KelvraScripting
