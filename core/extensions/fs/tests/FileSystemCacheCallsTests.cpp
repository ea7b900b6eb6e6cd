//===- core/extensions/fs/tests/FileSystemCacheCallsTests.cpp -------------===//
//
// The children registry kept before the core starts: one element and model
// per URI of a folder, in order of registration.
//
//===----------------------------------------------------------------------===//

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/extensions/fs/FileSystemExtension.h"
#include "core/extensions/fs/FileSystemModel.h"
#include "core/extensions/fs/FileSystemCacheCalls.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/nodes/cache/CacheElement.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Drives AddChild and GetAddedChildren with real models and folder elements on a temporary folder.
// SetUp makes the infoset descriptions and registers the extension first, since the folder
// elements are created with its instance. The tests count on children not being sent to the cache,
// the state the process starts in. Because the registry outlives each test, TearDown empties it.
class ChildrenRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeInfosetDescriptions();
    RegisterFileSystemExtension();
  }
  void TearDown() override {
    // Ends the remaining children while the extension is still registered.
    ClearAddedChildren();
    UnregisterFileSystemExtension();
  }
  // Each call makes a new model, even for a name used before, so the tests can tell by reference
  // which model was kept.
  ExtensionModelRef Model(const std::string& name) {
    return boost::make_shared<FileSystemModel>(ZFileSpec(C(folder.Touch(name))), URL(), 0);
  }
  // Each call makes a new element for the same path. The registry tells folders apart by element,
  // not by URI.
  CacheElementRef Folder() {
    return CacheElement::Create(FileSystemExtension::Instance(),
                                MakeFileSystemUri(C(folder.Path())), {});
  }
  CString Uri(const std::string& name) { return MakeFileSystemUri(C(folder.Path() + "/" + name)); }
  // Also checks in passing that each child's element carries the URI it was registered under.
  static std::vector<std::string> Uris(const CacheElementRef& folder) {
    std::vector<std::string> uris;
    for (const auto& [uri, element] : GetAddedChildren(folder)) {
      EXPECT_EQ(S(element->GetPath()), S(uri));
      uris.push_back(S(uri));
    }
    return uris;
  }
  TempFolder folder;
};

TEST_F(ChildrenRegistryTest, AKnownUriKeepsItsFirstModelAmongManyChildren) {
  CacheElementRef parent = Folder();
  std::vector<std::string> expected;
  std::vector<ExtensionModelRef> models;
  // Enough children for the index to grow several times.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    models.push_back(Model(name));
    EXPECT_EQ(AddChild(parent, Uri(name), models.back(), 2, 0), models.back());
    expected.push_back(S(Uri(name)));
  }
  // Again, each with a new model: the cache keeps the first.
  for (int i = 0; i < 300; i += 7) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    // The 43 repeats (0, 7, up to 294) must answer the first model; the new one is ignored.
    EXPECT_EQ(AddChild(parent, Uri(name), Model(name), 2, 0), models[size_t(i)]) << name;
  }
  // Equal lists show that the repeats neither added entries nor changed the order.
  EXPECT_EQ(Uris(parent), expected);

  // Another folder's list is its own.
  CacheElementRef other = Folder();
  // Same folder path and same child URI, but another element: the model kept for the first folder
  // must not be answered.
  EXPECT_NE(AddChild(other, Uri("f0.jpg"), Model("f0.jpg"), 2, 0), models[0]);
  EXPECT_EQ(Uris(other), std::vector<std::string>{S(Uri("f0.jpg"))});
  EXPECT_EQ(Uris(parent).size(), 300u);
}

TEST_F(ChildrenRegistryTest, AFolderGoneLeavesNothingForTheNextAtItsAddress) {
  CacheElementRef parent = Folder();
  ExtensionModelRef first = Model("a.jpg");
  AddChild(parent, Uri("a.jpg"), first, 2, 0);
  const CacheElement* address = parent.get();
  // The registry refers to the folder only weakly, so its record stays behind under the old
  // address.
  parent.reset();
  // Elements are made until one lands at the freed address (usually the first).
  std::vector<CacheElementRef> made;
  // Elements that miss the address stay in the vector, so each further try has to land somewhere
  // else; after 64 tries the test is skipped.
  for (int i = 0; i < 64 && (made.empty() || made.back().get() != address); ++i)
    made.push_back(Folder());
  if (made.back().get() != address)
    GTEST_SKIP() << "no element was made at the freed address";
  CacheElementRef again = made.back();
  // The old record is still in the map under this address, but its folder has expired, so it must
  // not be read as this one's.
  EXPECT_TRUE(Uris(again).empty());
  ExtensionModelRef second = Model("a.jpg");
  // Were the stale child kept, this would answer the first model, which the test still holds.
  EXPECT_EQ(AddChild(again, Uri("a.jpg"), second, 2, 0), second);
  EXPECT_EQ(Uris(again), std::vector<std::string>{S(Uri("a.jpg"))});
}

TEST_F(ChildrenRegistryTest, NoFolderOrNoModelRegistersNothing) {
  CacheElementRef parent = Folder();
  ExtensionModelRef model = Model("a.jpg");
  EXPECT_EQ(AddChild({}, Uri("a.jpg"), model, 2, 0), model);
  EXPECT_EQ(AddChild(parent, Uri("a.jpg"), {}, 2, 0), ExtensionModelRef());
  EXPECT_TRUE(Uris(parent).empty());
}

} // namespace
} // namespace KelvraCore
