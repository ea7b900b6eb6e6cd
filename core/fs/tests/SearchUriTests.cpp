//===- core/fs/tests/SearchUriTests.cpp ------------------------===//
//
// Searches in folders as node URIs, the search definition and the flat
// view's search.
//
//===----------------------------------------------------------------------===//
#include <string>

#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/SearchDefinition.h"
#include "core/cache/KelvraNode.h"
#include "core/query/QuerySession.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// The fixture all tests here share: a registered file-system extension, an empty session table and
// a node for a real folder, plus the text that node must take as a search's target. Uri builds a
// search URI for that node, and the tests compare it piece by piece.
class SearchUriTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    extension = FileSystemExtension::Instance();
    // The tests count sessions from zero, and the count outlives one test, so it is cleared here
    // as well as in TearDown.
    QuerySession::Clear();
    // The folder's name holds an ampersand and a space on purpose, since both need escapes. The
    // node's URI has them as %26 and %20; inside the search URI each percent sign becomes %25,
    // which gives %2526 and %2520.
    node = KelvraNode::GetNode(C(folder.Make("a&b c")));
    ASSERT_TRUE(node);
    // The node URI's own escapes are escaped again; ":" and "/" may stand.
    target = "kelvra:fs:file://" + folder.Path() + "/a%2526b%2520c";
  }
  // The fixture's own references to the node and the extension are dropped first, so that neither
  // is still held here when the extension is unregistered.
  void TearDown() override {
    node.reset();
    extension.reset();
    QuerySession::Clear();
    UnregisterFileSystemExtension();
  }
  std::string Uri(const SearchSpecification& search) {
    return S(extension->GetKelvraUriForSearch(node, search));
  }
  /// The URI with its session number taken out.
  static std::string WithoutNumber(const std::string& uri) {
    // The session number depends on how many sessions came before, so it is checked for form and
    // cut off. What is returned starts with the ampersand before the target.
    const std::string prefix = "kelvra:special:querySession=";
    EXPECT_EQ(uri.rfind(prefix, 0), 0u) << uri;
    const std::size_t amp = uri.find('&');
    // An empty number would pass the digit check below, because nothing in it is a non-digit. This
    // asks for at least one character first.
    EXPECT_GT(amp, prefix.size());
    EXPECT_EQ(uri.substr(prefix.size(), amp - prefix.size()).find_first_not_of("0123456789"),
              std::string::npos);
    return uri.substr(amp);
  }

  // Declared first and so destroyed last: the folder on disk outlasts the references declared
  // after it.
  TempFolder folder;
  boost::shared_ptr<FileSystemExtension> extension;
  KelvraNodeRef node;
  std::string target;
};

// The search has no condition of its own. The quick search alone is spelled out as two conditions,
// file name or keyword contains the value, with a recursive scope.
TEST_F(SearchUriTest, QuickSearchOfTheProgramSearchesNamesAndKeywords) {
  SearchSpecification search;
  search.quickSearchItem = C("kelvra");
  search.quickSearchValue = C("tree");
  EXPECT_EQ(WithoutNumber(Uri(search)),
            "&target=" + target +
                "&version=2&conjunction=or&quickSearchItem=kelvra&quickSearchValue=tree&field1="
                "filename&op1=contains&value1=tree&field2=keyword&op2=contains&value2=tree&scope1="
                "recursive");
  EXPECT_EQ(QuerySession::Count(), 1u);
}

// With this item the quick search is not spelled out as conditions, and the condition added by
// hand is left out too. That condition has no operand and would be refused in an ordinary search,
// yet the URI is made. The value is escaped once, unlike the target, which was a URI already.
TEST_F(SearchUriTest, QuickSearchOfTheSystemIndexCarriesOnlyItsItemAndValue) {
  SearchSpecification search;
  search.quickSearchItem = C("os_folder");
  search.quickSearchValue = C("a&b c");
  search.conditionList.push_back({C("filename"), 8, CString(), CString()});
  EXPECT_EQ(WithoutNumber(Uri(search)),
            "&target=" + target + "&version=2&quickSearchItem=os_folder&quickSearchValue=a%26b%20c");
  EXPECT_EQ(QuerySession::Count(), 1u);
}

// A refused search gives an empty URI and must not use up a session; the count is checked after
// each refusal.
TEST_F(SearchUriTest, ConditionsWithoutOperandsAreRefusedBeforeASessionStarts) {
  SearchSpecification search;
  search.conditionList.push_back({C("filename"), 8, CString(), CString()});
  EXPECT_EQ(Uri(search), "");
  EXPECT_EQ(QuerySession::Count(), 0u);
  // A quick search without a value is no quick search.
  search.quickSearchItem = C("kelvra");
  EXPECT_EQ(Uri(search), "");
  EXPECT_EQ(QuerySession::Count(), 0u);

  // Operators 0 and 1 test for presence and need no operand, so an empty one is accepted here
  // where operator 8 was refused. The URI still writes value1 and value2, with nothing after the
  // equals sign.
  SearchSpecification exists;
  exists.conditionList.push_back({C("filename"), 0, CString(), CString()});
  exists.conditionList.push_back({C("keyword"), 1, CString(), CString()});
  exists.maximumResults = 5;
  exists.scopeSpecifiers.push_back(C("recursive"));
  EXPECT_EQ(WithoutNumber(Uri(exists)),
            "&target=" + target +
                "&version=2&conjunction=and&maxResults=5&field1=filename&op1=exists&value1=&field2="
                "keyword&op2=doesNotExist&value2=&scope1=recursive");
  // One session for three requests: the two refused ones above left none behind.
  EXPECT_EQ(QuerySession::Count(), 1u);
}

TEST_F(SearchUriTest, OnlyFileSystemNodesGetSearchUris) {
  SearchSpecification search;
  search.conditionList.push_back({C("filename"), 8, C("x"), CString()});
  // A null node is answered with an empty URI.
  EXPECT_EQ(S(extension->GetKelvraUriForSearch(KelvraNodeRef(), search)), "");
  // The same node and search that work with the registered extension are refused by a second
  // extension object, which the fixture never registered.
  FileSystemExtension other;
  EXPECT_EQ(S(other.GetKelvraUriForSearch(node, search)), "");
  // The computer's model is a file-system model.
  KelvraNodeRef computer = KelvraNode::GetNode(C("kelvra:special:computer"));
  ASSERT_TRUE(computer);
  // Only a non-empty answer is asked for, as the computer node is not under the test folder and
  // has another target.
  EXPECT_NE(S(extension->GetKelvraUriForSearch(computer, search)), "");
  // A search URI's model comes from the search layer's maker, given the
  // text after the prefix.
  const std::string uri = Uri(search);
  // No maker is set yet, so a well-formed search URI gives no model.
  EXPECT_FALSE(extension->MakeModel(C(uri)));
  // Static, so that the lambda can write to it without a capture.
  static std::string given;
  SetQuerySessionModelMaker([](const CString& text) {
    given = text.UTF8String();
    return ExtensionModelRef();
  });
  // The maker returns an empty reference, so there is still no model, but the call has recorded
  // the text it was given.
  EXPECT_FALSE(extension->MakeModel(C(uri)));
  // The maker is set outside the fixture and would stay for later tests, so it is taken back here.
  SetQuerySessionModelMaker(nullptr);
  EXPECT_EQ("kelvra:special:querySession=" + given, uri);
}

TEST_F(SearchUriTest, TheDefinitionIsBuiltOnceInTableOrder) {
  // The address is compared, not the content: a second call must return the same object.
  const SearchDefinition& first = extension->GetSearchDefinition();
  EXPECT_EQ(&extension->GetSearchDefinition(), &first);
  ASSERT_EQ(first.criteriaList.size(), 39u);
  EXPECT_EQ(S(first.criteriaList.front().searchField), "filename");
  EXPECT_EQ(S(first.criteriaList.back().searchField), "xmp");
  // Dividers are entries of the same list and count towards the 39. They carry neither a field nor
  // operands.
  int dividers = 0;
  for (const SearchCriteria& criteria : first.criteriaList)
    if (criteria.IsDivider()) {
      ++dividers;
      EXPECT_EQ(S(criteria.searchField), "");
      EXPECT_TRUE(criteria.operandValues.empty());
    }
  EXPECT_EQ(dividers, 5);
  // Positions are fixed by the table, so an entry put in before this one moves every index used
  // below.
  const SearchCriteria& mime = first.criteriaList[4];
  EXPECT_EQ(S(mime.searchField), "mimetype");
  EXPECT_TRUE(mime.searchFieldSort);
  // Values and display texts are parallel lists: the text at an index belongs to the value at the
  // same index, so both sizes must agree.
  ASSERT_EQ(mime.operandValues.size(), 68u);
  ASSERT_EQ(mime.operandDisplayTexts.size(), 68u);
  EXPECT_EQ(S(mime.operandValues[0]), "image/jpeg");
  EXPECT_EQ(S(mime.operandValues[67]), "video/x-vmv");
  EXPECT_EQ(mime.operatorTypesToDisable, (std::vector<int32_t>{8, 9, 10, 11}));
  const SearchCriteria& rating = first.criteriaList[18];
  EXPECT_EQ(S(rating.searchField), "rating");
  EXPECT_EQ(rating.operandType, 3);
  EXPECT_FALSE(rating.searchFieldSort);
  // Seven entries, from -1 at index 0 to the five-star text at index 6.
  ASSERT_EQ(rating.operandValues.size(), 7u);
  EXPECT_EQ(S(rating.operandValues[0]), "-1");
  EXPECT_EQ(S(rating.operandDisplayTexts[6]), "$$$/Kelvra/Metadata/Rating/5Star=^*^*^*^*^*");
  EXPECT_EQ(S(first.criteriaList[30].searchField), "ISO");
  EXPECT_EQ(S(first.criteriaList[30].searchFieldDisplay), "ISO");
  EXPECT_EQ(first.scopeNames.size(), 2u);
  EXPECT_EQ(S(first.quickSearchItemNames[2]), "os_computer");
  EXPECT_TRUE(first.rankNames.empty());

  // The model's copy replaces the record's lists.
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
  ASSERT_TRUE(model);
  SearchDefinition copy;
  // The copy starts with contents of its own to tell replacing from appending: appended scope
  // names would number three, not two, and the limit of 9 would survive.
  copy.scopeNames.push_back(C("old"));
  copy.defaultResultsLimit = 9;
  ASSERT_TRUE(model->GetSearchDefinition(copy));
  EXPECT_EQ(copy.criteriaList.size(), 39u);
  EXPECT_EQ(copy.scopeNames.size(), 2u);
  EXPECT_EQ(copy.defaultResultsLimit, 0);
  EXPECT_EQ(copy.criteriaList[4].operandValues.size(), 68u);
}

// The flat view adds its condition and scopes behind what is there, but overwrites the conjunction
// and the limit: 1 and 3 set here both come back as 0. The keyword condition keeps index 0, so the
// new one is looked for at index 1.
TEST_F(SearchUriTest, FlatViewAppendsToTheSpecification) {
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
  ASSERT_TRUE(model);
  SearchSpecification search;
  search.conditionList.push_back({C("keyword"), 8, C("x"), CString()});
  search.conjunction = 1;
  search.maximumResults = 3;
  model->GetFlatViewCriteria(search);
  ASSERT_EQ(search.conditionList.size(), 2u);
  EXPECT_EQ(S(search.conditionList[1].searchField), "filesize");
  EXPECT_EQ(search.conditionList[1].operatorType, 7);
  EXPECT_EQ(S(search.conditionList[1].operand), "0");
  EXPECT_EQ(search.conjunction, 0);
  EXPECT_EQ(search.maximumResults, 0);
  ASSERT_EQ(search.scopeSpecifiers.size(), 2u);
  EXPECT_EQ(S(search.scopeSpecifiers[0]), "recursive");
  EXPECT_EQ(S(search.scopeSpecifiers[1]), "includeNonIndexed");
}

} // namespace
} // namespace KelvraCore
