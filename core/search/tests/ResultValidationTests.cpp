//===- core/search/tests/ResultValidationTests.cpp ------------------------===//
//
// Re-checking a search's result list: vanished files leave it, a watched
// folder hears of them, an empty list is good at once, a stop ends the pass.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/nodes/Callback.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ResultValidation.h"
#include "core/search/SearchModel.h"
#include "core/search/tests/ElementSupport.h"
#include "core/services/FoldersMonitor.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Checks the pass that goes over a finished result list again and takes out files that have
// vanished. Found puts a good list into the element, a test removes files, and Validate runs on
// the test's own thread, except in the cancel test, which starts the pass through the model. Names
// reads back what is left. The codes sent to a folder's listener are collected in this global,
// because the callback is a plain function; SetUp empties it so that codes of an earlier test do
// not count.
std::vector<int32_t> gValidationCodes;
void RecordValidationCode(int32_t code, int32_t, const NoticeRef&, int32_t, const UserDataRef&) {
  gValidationCodes.push_back(code);
}

class ResultValidationTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    gValidationCodes.clear();
    KelvraNodeRef target = KelvraNode::GetNode(C(folder.Make("Trip")));
    SearchSpecification search;
    search.conditionList.push_back({C("filename"), 8, C("jpg"), CString()});
    model.reset(new FSSearchModel(target, search));
    element = InterestedElement(FileSystemExtension::Instance(),
                                C("kelvra:special:querySession=1"), model);
    model->RegisterInterest(element);
  }
  void TearDown() override {
    element.reset();
    model.reset();
    // Shut down after the model is dropped and before the file-system extension goes, so a watcher
    // made in one test does not reach the next.
    FoldersMonitor::Shutdown();
    UnregisterFileSystemExtension();
  }
  /// A good result list of the files.
  void Found(const std::vector<std::string>& paths) {
    // The order is that of a running search: in progress while children are added, then good with
    // the session cookie, which marks the list as complete.
    element->SetChildrenStatus(InfosetStatus(C("search-in-progress"), kStatusInProgress, 1));
    for (const std::string& path : paths) {
      KelvraNodeRef node = KelvraNode::GetNode(C(path));
      // A fatal assertion in a helper leaves the helper, not the test; the first test therefore
      // counts the names again before it goes on.
      ASSERT_TRUE(node) << path;
      element->AddChild(node->GetURI(), node->GetModel(), 2, 0);
    }
    element->SetChildrenStatus(InfosetStatus(model->GetSessionCookie(), kStatusGood, 1));
  }
  std::vector<std::string> Names() {
    NodeList children;
    element->GetChildrenInfoset()->GetChildren(children);
    std::vector<std::string> names;
    for (const KelvraNodeRef& child : children)
      names.push_back(std::filesystem::path(S(child->GetFilePath())).filename().string());
    // Sorted so that the comparisons do not depend on the order in which the element keeps its
    // children.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
  boost::shared_ptr<FSSearchModel> model;
  CacheElementRef element;
};

TEST_F(ResultValidationTest, VanishedFilesLeaveTheListAndAWatchedFolderHearsOfThem) {
  const std::string a = folder.Touch("Trip/a.jpg"), b = folder.Touch("Trip/b.jpg");
  const std::string c = folder.Touch("Trip/c.jpg");
  folder.Make("Watched");
  // This result lies outside the search's target Trip: the pass has to check each file where it
  // is, not just the target folder.
  const std::string d = folder.Touch("Watched/d.jpg");
  Found({a, b, c, d});
  ASSERT_EQ(Names().size(), 4u);
  FolderWatcherRef watcher = GetFolderWatcher(ZFileSpec(C(folder.Path() + "/Watched")));
  watcher->AddListener(MakeCoreCallback(RecordValidationCode, 0, UserDataRef()));
  // Removed after the list was built, so the element still names both files when the pass begins.
  std::filesystem::remove(b);
  std::filesystem::remove(d);

  // Marks the list as being verified but leaves the pass to the caller, so the test can see the
  // cookie in between and then run the pass itself.
  model->VerifyExternalChanges();
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "verify-external-changes");
  ValidateResultsThread validator;
  validator.SetModel(model);
  EXPECT_TRUE(validator.Validate());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  // The session cookie has to return, as the verifying one would leave the list looking
  // unfinished.
  EXPECT_EQ(element->GetChildrenInfoset()->GetCookie(), model->GetSessionCookie());
  // Only the watched folder of d.jpg was told.
  EXPECT_EQ(gValidationCodes, std::vector<int32_t>{kFolderMayHaveChanged});
}

TEST_F(ResultValidationTest, AnEmptyListIsGoodAtOnceAndAStoppedPassChangesNothing) {
  Found({});
  ValidateResultsThread validator;
  validator.SetModel(model);
  // Nothing to check counts as a finished pass, so the result is true.
  EXPECT_TRUE(validator.Validate());
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);

  Found({folder.Touch("Trip/a.jpg")});
  validator.SetModel(model);
  // Stopped before it starts, the pass reports false and leaves the status that Found set.
  validator.Stop();
  EXPECT_FALSE(validator.Validate());
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  // Not a search model: nothing to check.
  validator.SetModel(ExtensionModelRef());
  EXPECT_FALSE(validator.Validate());
}

TEST_F(ResultValidationTest, ACancelStopsARunningPass) {
  std::vector<std::string> paths;
  // With 300 files the cancel will probably meet a pass still at work, but the check holds as well
  // if the pass has already ended.
  for (int i = 0; i < 300; ++i)
    paths.push_back(folder.Touch("Trip/" + std::to_string(i) + ".jpg"));
  Found(paths);
  model->VerifyExternalChanges();
  model->StartValidation();
  model->CancelRefresh(element, kChildrenInfoset, CString(), CString());
  // Asked without waiting, so CancelRefresh must not return before the pass is over.
  EXPECT_FALSE(model->IsValidating());
}

} // namespace
} // namespace KelvraCore
