//===- core/services/tests/StartupShutdownTests.cpp -----------------------===//
//
// Tests of core start-up and shutdown and the process-wide services: one
// start-up, timed steps, the node store's steps, the image store made
// once on first use, and deleting only the program's own cache folders.
// Shutdown is final for several services, so this file runs late.
//
//===----------------------------------------------------------------------===//
#include "core/services/CoreLifecycle.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/FolderUtilities.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/ImageStore.h"
#include "core/services/KelvraController.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/sys/FourCC.h"

using namespace KelvraCore;

namespace {

std::vector<std::string> gSteps;
bool gFailCollection = false;
std::atomic<int> gStoreUseEnds{0};

bool StartupShutdownExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool LaunchTimeRecorded(const char* name) {
  Tarvo::CMutexLocker lock(KelvraCommon::StLogEvent::ComponentLaunchTimesLock());
  return KelvraCommon::StLogEvent::sComponentLaunchTimes.count(Tarvo::CString(name)) == 1;
}

class CoreLifecycleTest : public ::testing::Test {
protected:
  void StartAndShutDown();
  void SetUp() override {
    char tmpl[] = "/tmp/corelifeXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
    ::setenv("XDG_CACHE_HOME", fRoot.c_str(), 1);
    gSteps.clear();
    CoreLifecycleCalls calls;
    calls.initFormatLibrary = [](void*, const std::string& file) { gSteps.push_back("Velmira:" + file); };
    calls.initNodeLayer = [] { gSteps.push_back("KelvraNode"); };
    calls.registerCollectionExtension = [] {
      gSteps.push_back("CollectionExtension");
      if (gFailCollection)
        throw std::runtime_error("collections");
    };
    calls.registerLinkedFilesExtension = [] { gSteps.push_back("LinkedFilesExtension"); };
    calls.lateInitializePlugIns = [] { gSteps.push_back("late"); };
    calls.endStoreThreadUse = [] { ++gStoreUseEnds; };
    calls.closeSqlStore = [] { gSteps.push_back("closeStores"); };
    calls.shutdownFolderCaches = [] { gSteps.push_back("folderCaches"); };
    calls.shutdownNodeLayer = [] { gSteps.push_back("nodeLayer"); };
    calls.searchCleanup = [] { gSteps.push_back("search"); };
    SetCoreLifecycleCalls(calls);
  }
  void TearDown() override {
    SetCoreLifecycleCalls(CoreLifecycleCalls());
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }

  std::string fRoot;
};

TEST_F(CoreLifecycleTest, StartsOnceAndShutsDownInOrder) {
  // Shutdown is final for the process: the test runs in a child process of
  // its own, so that the other tests may run before or after it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartAndShutDown();
        // The child leaves by exit, not through TearDown.
        std::system(("rm -rf '" + fRoot + "'").c_str());
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

void CoreLifecycleTest::StartAndShutDown() {
  const CoreInitParams params;
  gFailCollection = true;
  EXPECT_ANY_THROW(FBCoreInitalize(nullptr, params, false));
  EXPECT_FALSE(IsCoreInitialized());
  EXPECT_TRUE(LaunchTimeRecorded("CollectionExtension")); // timed even when it throws
  EXPECT_EQ(gSteps.back(), "CollectionExtension");        // the steps after it did not run

  gFailCollection = false;
  gSteps.clear();
  FBCoreInitalize(nullptr, params, false);
  FBCoreInitalize(nullptr, params, false);
  ASSERT_TRUE(IsCoreInitialized());
  const std::string pluginCache = fRoot + "/kelvra/Tovik Kelvra Plug-in Cache";
  EXPECT_EQ(gSteps, (std::vector<std::string>{"Velmira:" + pluginCache, "KelvraNode", "CollectionExtension",
                                              "LinkedFilesExtension"}));
  EXPECT_TRUE(StartupShutdownExists(pluginCache));
  for (const char* name : {"Velmira", "KelvraNode", "FileSystemExtension", "LinkedFilesExtension"})
    EXPECT_TRUE(LaunchTimeRecorded(name)) << name;
  EXPECT_NE(GetKelvraController(), nullptr);
  EXPECT_EQ(GetCoreServiceHooks().cleanupThreadResources, &CleanupThreadResources);

  // A worker's clean-up ends its node store use.
  const int ends = gStoreUseEnds.load();
  CleanupThreadResources();
  EXPECT_EQ(gStoreUseEnds.load(), ends + 1);

  // The image store: none until asked to be made, then made once below
  // the registered cache folder.
  EXPECT_EQ(GetImageStore(), nullptr);
  ZFileSpec cache{Tarvo::CString::FromUTF8(fRoot)};
  KelvraCommon::FolderUtilities::RegisterFolder(plat::FourCC("KVfd"), cache);
  ImageStore* store = GetImageStore(true);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(GetImageStore(true), store);
  EXPECT_EQ(GetImageStore(), store);
  EXPECT_TRUE(StartupShutdownExists(fRoot + "/256/CACHEDIR.TAG"));

  gSteps.clear();
  CoreLateStart();
  CoreLateStart();
  EXPECT_EQ(gSteps, std::vector<std::string>{"late"});

  gSteps.clear();
  CoreShutdown();
  EXPECT_FALSE(IsCoreInitialized());
  EXPECT_EQ(GetKelvraController(), nullptr);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"folderCaches", "nodeLayer", "closeStores", "search"}));
  CoreShutdown(); // nothing while not initialised
  EXPECT_EQ(gSteps.size(), 4u);
}

TEST_F(CoreLifecycleTest, DeleteCacheFoldersTakesOnlyTaggedFolders) {
  bool created = false;
  const std::string folder = GetDefaultCacheFolder(created).UTF8String();
  EXPECT_TRUE(created);
  EXPECT_EQ(folder, fRoot + "/kelvra/Cache");
  created = false;
  GetDefaultCacheFolder(created);
  EXPECT_FALSE(created);

  ASSERT_EQ(MakeTaggedCacheFolder(folder + "/256"), 0);
  ASSERT_EQ(MakeTaggedCacheFolder(folder + "/data"), 0);
  ASSERT_EQ(::mkdir((folder + "/full").c_str(), 0755), 0); // a user's own folder
  std::system(("touch '" + folder + "/full/mine.jpg' '" + folder + "/256/t.jpg'").c_str());
  DeleteCacheFolders(Tarvo::CString()); // the default folder
  EXPECT_FALSE(StartupShutdownExists(folder + "/256"));
  EXPECT_FALSE(StartupShutdownExists(folder + "/data"));
  EXPECT_TRUE(StartupShutdownExists(folder + "/full/mine.jpg"));
}

} // namespace
