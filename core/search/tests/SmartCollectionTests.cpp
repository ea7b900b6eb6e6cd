//===- core/search/tests/SmartCollectionTests.cpp -------------------------===//
//
// Smart collections: the node of a ".collection" file, the file's text and
// its escaping, reading versions, and opening the collection as the search
// node of its target.
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchModel.h"
#include "core/search/SmartCollection.h"
#include "core/query/QuerySession.h"
#include "core/search/tests/ElementSupport.h"
#include "framework/runtime/CAlertPresenter.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using KelvraUI::SmartCollectionFile;
using Tarvo::CString;

class SmartCollectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterCollectionHandler();
    FSSearchModel::Register();
    collections = S(GetCollectionsFolder());
    ASSERT_FALSE(collections.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(collections);
    SetQuerySessionModelMaker(nullptr);
    QuerySession::Clear();
    UnregisterCollectionHandler();
    UnregisterFileSystemExtension();
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(collections + "/" + name) << text;
    return collections + "/" + name;
  }
  static SearchSpecification NameContains(const char* text) {
    SearchSpecification search;
    search.conditionList.push_back({C("filename"), 8, C(text), CString()});
    return search;
  }

  std::string collections;
  TempFolder folder;
};

TEST_F(SmartCollectionTest, TheNodeIsAContainerNamedAfterItsFile) {
  const std::string path = Write("Raw files.collection", "");
  const CString uri = CollectionUriForPath(C(path));
  auto model = GetCollectionHandler()->MakeModel(uri);
  ASSERT_TRUE(boost::dynamic_pointer_cast<SmartCollectionModel>(model));
  auto element = InterestedElement(GetCollectionHandler(), uri, model);
  model->RefreshInfoset(element, 0, C("all"), CString(), 2, 4, 0, 0);
  EXPECT_EQ(S(element->GetName()), "Raw files");
  EXPECT_EQ(element->GetImmediateDescriptors(), 16390u);
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  EXPECT_TRUE(ListedChildren(element).empty());
  EXPECT_EQ(element->GetIconInfoset()->GetStatus(), kStatusGood);
}

TEST_F(SmartCollectionTest, TheFileEscapesItsValuesAndReadsThemBack) {
  const std::string target = folder.Make("Bob's photos");
  KelvraNodeRef node = KelvraNode::GetNode(C(target));
  ASSERT_TRUE(node);
  SmartCollectionFile file(node);
  SearchSpecification search = NameContains("it's 100%");
  search.savedSearchPath = C(collections + "/Bob.collection");
  file.SetSearch(search);
  ASSERT_TRUE(file.Write());
  const std::string text = ReadWhole(collections + "/Bob.collection");
  EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                       "<collection version='200' target='",
                       0),
            0u);
  EXPECT_NE(text.find("Bob%27s%2520photos'"), std::string::npos) << text;
  EXPECT_EQ(text.find('\'', text.find("target='") + 8), text.find("' specification='"));
  EXPECT_EQ(text.substr(text.size() - 15), "'></collection>");

  SmartCollectionFile read;
  read.SetFileLocation(C(collections + "/Bob.collection"));
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(read.GetTargetText(), node->GetURI());
  ASSERT_TRUE(read.GetTargetNode());
  EXPECT_EQ(read.GetTargetNode()->GetURI(), node->GetURI());
  ASSERT_EQ(read.GetSearch().conditionList.size(), 1u);
  EXPECT_EQ(S(read.GetSearch().conditionList[0].operand), "it's 100%");
  EXPECT_EQ(S(read.GetSearch().savedSearchPath), collections + "/Bob.collection");
}

TEST_F(SmartCollectionTest, ReadingTellsOldVersionsAndCopiesLoosePercents) {
  struct Case {
    const char* text;
    bool read;
  } cases[] = {
      {"<collection version='199' specification='version%3D2'></collection>", false},
      {"<collection version='200'></collection>", true},
      {"<collection version='300' specification='x'></collection>", true},
      {"<collection specification='x'/>", true},  // no version: the default
      {"<collection version='150'><x></collection>", false},  // malformed afterwards
  };
  for (const Case& c : cases) {
    SmartCollectionFile file;
    file.SetFileLocation(C(Write("Case.collection", c.text)));
    EXPECT_EQ(file.Read(), c.read) << c.text;
  }
  SmartCollectionFile nowhere;
  EXPECT_FALSE(nowhere.Read());
  EXPECT_FALSE(nowhere.Write());

  EXPECT_EQ(UnescapeCollectionValue("%zz%4%41%4a%"), "%zz%4AJ%");
  EXPECT_EQ(EscapeCollectionValue("a-Z_0.,+!*()$ '%\xC3\xA9"), "a-Z_0.,+!*()$%20%27%25%C3%A9");
}

TEST_F(SmartCollectionTest, OpeningLeadsToTheTargetsSearchOrNamesTheLostFolder) {
  const std::string target = folder.Make("Shoot day");
  SmartCollectionFile file(KelvraNode::GetNode(C(target)));
  SearchSpecification search = NameContains("jpg");
  search.savedSearchPath = C(collections + "/Shoot.collection");
  file.SetSearch(search);
  ASSERT_TRUE(file.Write());

  Tarvo::CRecordingPresenter alerts;
  Tarvo::CScopedPresenter scope(alerts);
  SmartCollectionFile opened;
  opened.SetFileLocation(C(collections + "/Shoot.collection"));
  ASSERT_TRUE(opened.Read());
  KelvraNodeRef result = opened.ResolveSearchNode();
  ASSERT_TRUE(result);
  auto model = boost::dynamic_pointer_cast<FSSearchModel>(result->GetModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(S(model->GetSearch().savedSearchPath), collections + "/Shoot.collection");
  EXPECT_EQ(S(model->GetSearchName()), "Shoot");
  auto shown = [&] {
    std::vector<std::string> messages;
    for (const auto& entry : alerts.Entries())
      if (!entry.beep)
        messages.push_back(S(entry.message));
    return messages;
  };
  EXPECT_TRUE(shown().empty());

  std::filesystem::rename(target, folder.Path() + "/Elsewhere");
  SmartCollectionFile lost;
  lost.SetFileLocation(C(collections + "/Shoot.collection"));
  lost.Read();
  EXPECT_FALSE(lost.ResolveSearchNode());
  EXPECT_EQ(shown(), std::vector<std::string>{"The collection target folder \"Shoot day\" cannot be "
                                              "found.  It may have been renamed or deleted."});
}

} // namespace
} // namespace KelvraCore
