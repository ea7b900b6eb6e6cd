//===- core/search/tests/RecentFilesTests.cpp -----------------------------===//
//
// The recent-items extension: which URI gets which model, the lists it
// builds from the shell's readers, the folder limit and the flat view.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/CacheElement.h"
#include "core/search/tests/ElementSupport.h"
#include "core/cache/InfosetStatus.h"
#include "core/search/RecentFiles.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Checks the recent-items handler and its models with a folder reader that the tests control. The
// fixture installs a source whose reader copies this list, so a test fills the list, refreshes a
// container and reads the folders back from the element. The list, the source and the limit are
// shared by the whole process, so TearDown resets them before it unregisters the extensions in
// reverse order. The list is allocated once and not destroyed, which keeps it usable until the
// process ends.
std::vector<CString>& FolderList() {
  static std::vector<CString>* list = new std::vector<CString>();
  return *list;
}

class RecentFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterRecentFileExtension();
    // The handler comes from a temporary model, and the shared pointer keeps it once that model is
    // gone. A handler of another class would give null and end SetUp at the assertion.
    handler = boost::dynamic_pointer_cast<RecentFileHandler>(
        RecentFileBaseModel(C("kelvra:mrf:/")).GetHandler());
    ASSERT_TRUE(handler);
    RecentItemSource source;
    // The list is read when the reader is called, so folders a test adds after SetUp are still
    // seen.
    source.folders = [](std::vector<CString>& out) { out = FolderList(); };
    SetRecentItemSource(source);
  }
  void TearDown() override {
    SetRecentItemSource(RecentItemSource());
    SetRecentItemLimit(10);
    FolderList().clear();
    UnregisterRecentFileExtension();
    UnregisterFileSystemExtension();
  }
  boost::shared_ptr<RecentFileHandler> handler;
};

TEST_F(RecentFilesTest, EachUriFormGetsItsModel) {
  EXPECT_FALSE(handler->MakeModel(C("kelvra:mrf:")));
  EXPECT_FALSE(handler->MakeModel(C("kelvra:mr")));
  EXPECT_FALSE(handler->MakeModel(C("kelvra:xyz:/")));
  EXPECT_TRUE(boost::dynamic_pointer_cast<RecentFolderContainerModel>(handler->MakeModel(C("kelvra:mrf:f"))));
  // A single slash with nothing after it and an unknown letter both lead to the root.
  for (const char* root : {"kelvra:mrf:/", "kelvra:mrf:x"})
    EXPECT_TRUE(boost::dynamic_pointer_cast<RecentFileRootModel>(handler->MakeModel(C(root)))) << root;
  // Taken as a base because containers may already be alive; the checks below look at the
  // difference alone.
  const int32_t live = CountRecentFileContainers();
  {
    // Two slashes mean all applications, and the text after them is not taken as an application's
    // name. With one slash, as below, the text is the application.
    auto all = boost::dynamic_pointer_cast<RecentFileAllModel>(handler->MakeModel(C("kelvra:mrf://ignored")));
    ASSERT_TRUE(all);
    EXPECT_EQ(S(all->GetApplication()), "");
    auto one = boost::dynamic_pointer_cast<RecentFileContainerModel>(
        handler->MakeModel(C("kelvra:mrf:/com.tovik.Writer")));
    ASSERT_TRUE(one);
    EXPECT_EQ(S(one->GetApplication()), "com.tovik.Writer");
    EXPECT_EQ(S(one->GetParent()), "kelvra:mrf:/");
    EXPECT_EQ(CountRecentFileContainers(), live + 2);
  }
  // Leaving the block dropped both models, so the count must be back: nothing else may hold on to
  // them.
  EXPECT_EQ(CountRecentFileContainers(), live);
}

TEST_F(RecentFilesTest, TheFolderLimitSkipsMissingFoldersWithoutTakingMore) {
  TempFolder folders;
  for (const char* name : {"1", "3", "4", "5", "6", "7"})
    folders.Make(name);
  // Folder 2 is listed but was not made. Where MakeFileSystemUri gives nothing, the URI is put
  // together by hand, so the entry keeps its place in the list.
  for (const char* name : {"1", "2", "3", "4", "5", "6", "7"})
    FolderList().push_back(MakeFileSystemUri(C(folders.Path() + "/" + name)).NotEmpty()
                               ? MakeFileSystemUri(C(folders.Path() + "/" + name))
                               : C("kelvra:fs:file://" + folders.Path() + "/" + name));
  // The limit counts entries before the missing ones are dropped: 1, 2 and 3 are taken, 2 falls
  // out, and 4 does not move up, which leaves 1 and 3.
  SetRecentItemLimit(3);
  auto model = handler->MakeModel(C("kelvra:mrf:f"));
  auto element = InterestedElement(handler, C("kelvra:mrf:f"), model);
  boost::dynamic_pointer_cast<RecentFolderContainerModel>(model)->RefreshChildren(element, 2);
  std::vector<std::string> shown;
  for (const auto& [uri, child] : ListedChildren(element))
    shown.push_back(S(uri).substr(S(uri).rfind('/') + 1));
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
}

TEST_F(RecentFilesTest, AnEmptyRootIsGoodAndHasSubContainers) {
  auto model = boost::dynamic_pointer_cast<RecentFileRootModel>(handler->MakeModel(C("kelvra:mrf:/")));
  auto element = InterestedElement(handler, C("kelvra:mrf:/"), model);
  // This one request fills the children, the name and the descriptors checked below. With no
  // recent items the list is still good, not failed.
  model->RefreshInfoset(element, 0, C("all"), CString(), 2, 4, 0, 0);
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "1");
  EXPECT_TRUE(ListedChildren(element).empty());
  EXPECT_EQ(S(element->GetName()), "Recent Files");
  EXPECT_EQ(element->GetImmediateDescriptors(), 4u);
  EXPECT_TRUE(model->SupportsFlatView());

  SearchSpecification flat;
  // The root's own criteria, handed back to the handler, give the two-slash URI of the model for
  // all applications. A further condition makes it a search the handler does not take.
  model->GetFlatViewCriteria(flat);
  EXPECT_EQ(S(handler->GetKelvraUriForSearch(KelvraNodeRef(), flat)), "kelvra:mrf://");
  flat.conditionList.push_back({C("filename"), 8, C("x"), CString()});
  EXPECT_EQ(S(handler->GetKelvraUriForSearch(KelvraNodeRef(), flat)), "");
}

} // namespace
} // namespace KelvraCore
