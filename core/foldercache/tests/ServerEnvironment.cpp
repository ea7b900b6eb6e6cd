// One embedded server for the whole test program, in a temporary folder,
// reached through the node store's own accessors.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/services/CoreLifecycle.h"

namespace KelvraCore::test {

namespace {

std::string gRoot;

void RemoveRoot() {
  std::error_code ignored;
  if (!gRoot.empty())
    std::filesystem::remove_all(gRoot, ignored);
}

class ServerEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    char pattern[] = "/tmp/kelvra-cacheopt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gRoot = pattern;
    std::atexit(RemoveRoot);
    setenv("XDG_CACHE_HOME", (gRoot + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot + "/share").c_str(), 1);
    // The core's workers end their store use as in the program.
    CoreLifecycleCalls calls;
    calls.endStoreThreadUse = &StoreServices::EndStoreThreadUse;
    SetCoreLifecycleCalls(calls);
    ASSERT_NE(StoreServices::GetSqlStore(true), nullptr);
  }
  void TearDown() override {
    StoreServices::ShutdownKelvraDatabase();
    StoreServices::ShutdownSqlStore();
  }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

} // namespace

void SetStoreFailing(bool failing) {
  // Every statement on the node table fails while it has another name.
  StoreServices::GetSqlStore(false)->ExecuteQuery(failing ? "RENAME TABLE FileSystem_Nodes TO FileSystem_Nodes_Away"
                                                          : "RENAME TABLE FileSystem_Nodes_Away TO FileSystem_Nodes");
}

} // namespace KelvraCore::test
