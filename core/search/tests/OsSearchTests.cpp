//===- core/search/tests/OsSearchTests.cpp --------------------------------===//
//
// Quick searches of the desktop's index when there is none: the search
// becomes a store search of file names and keywords over the same scope.
// (The index itself is tested in platform/desktopsearch.)
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/KelvraNode.h"
#include "core/search/OsSearch.h"
#include "core/search/SearchModel.h"
#include "core/search/tests/ElementSupport.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

TEST(OsSearchTest, WithoutAnIndexTheQuickSearchSearchesTheStore) {
  // A bus nobody listens on: no index.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  RegisterFileSystemExtension();
  TempFolder folder;
  SearchSpecification quick;
  quick.quickSearchItem = C("os_folder");
  quick.quickSearchValue = C("red car");
  auto model = boost::shared_ptr<FSSearchModel>(
      new FSSearchModel(KelvraNode::GetNode(C(folder.Make("Trip"))), quick));
  auto element = InterestedElement(FileSystemExtension::Instance(),
                                   C("kelvra:special:querySession=1"), model);
  model->RegisterInterest(element);
  EXPECT_TRUE(model->GetStoreSearch().conditionList.empty());

  SpotlightThread thread(model.get());
  thread.Search();
  EXPECT_TRUE(thread.IsFinished());
  const SearchSpecification& store = model->GetStoreSearch();
  ASSERT_EQ(store.conditionList.size(), 2u);
  EXPECT_EQ(S(store.conditionList[0].searchField), "filename");
  EXPECT_EQ(S(store.conditionList[1].searchField), "keyword");
  EXPECT_EQ(S(store.conditionList[1].operand), "red car");
  EXPECT_EQ(store.conjunction, 1);
  EXPECT_TRUE(model->ExpandsRecursively());
  // What the node shows of its search stays the quick search.
  EXPECT_TRUE(model->GetSearch().conditionList.empty());
  // No controller runs the store search: cancelled, it lets go of its job.
  model->CancelRefresh(element, 6, CString(), CString());
  model->UnregisterInterest(element);
  element.reset();
  model.reset();
  UnregisterFileSystemExtension();
}

TEST(OsSearchTest, FilesInsideTheCacheFolderAreNeverResults) {
  RegisterFileSystemExtension();
  TempFolder folder;
  const std::string cache = folder.Make("cache");
  const std::vector<std::string> found = {folder.Touch("a.jpg"), cache + "/thumb.jpg",
                                          folder.Touch("b.jpg")};
  std::ofstream(found[1]) << "x";
  SearchSpecification quick;
  quick.quickSearchItem = C("os_computer");
  quick.quickSearchValue = C("jpg");
  auto model = boost::shared_ptr<FSSearchModel>(
      new FSSearchModel(KelvraNode::GetNode(C(folder.Path())), quick));
  auto element = InterestedElement(FileSystemExtension::Instance(),
                                   C("kelvra:special:querySession=2"), model);
  model->RegisterInterest(element);
  SpotlightThread thread(model.get());
  thread.SetExcludedPrefix(cache + "/");
  EXPECT_TRUE(thread.AddResults(found));
  std::vector<std::string> names;
  for (const auto& [uri, child] : ListedChildren(element))
    names.push_back(S(uri).substr(S(uri).rfind('/') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  thread.Stop();
  EXPECT_FALSE(thread.AddResults(found));  // stopped: nothing more
  model->UnregisterInterest(element);
  element.reset();
  model.reset();
  UnregisterFileSystemExtension();
}

} // namespace
} // namespace KelvraCore
