// One embedded server for the whole test program, in a temporary folder,
// reached through the core's store and database accessors.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/cachedb/SqlStore.h"
#include "core/services/CoreLifecycle.h"
#include "framework/runtime/CError.h"

namespace KelvraCore {
// The node store's own accessors (core/cachedb/StoreServices.h, whose
// image store type clashes with the core's), which make the store
// and the file database on the embedded server.
inline namespace StoreServices {
SqlStore* GetSqlStore(bool create);
SqlDb* GetKelvraDatabase(bool create);
void ShutdownKelvraDatabase();
void ShutdownSqlStore();
} // namespace StoreServices
} // namespace KelvraCore

namespace KelvraCore::test {

namespace {

std::string gRoot;
std::atomic<bool> gFailing{false};

SqlStore* OpenStore() { return StoreServices::GetSqlStore(true); }
SqlDb* OpenDb() { return StoreServices::GetKelvraDatabase(true); }
void BeginUse(SqlStore* store) {
  if (gFailing.load())
    throw Tarvo::CError("statement failed", true, false);
  store->BeginThreadUse();
}

void EndUse(SqlStore* store) { store->EndThreadUse(); }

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
    CoreLifecycleCalls calls;
    calls.openSqlStore = &OpenStore;
    calls.openSqlDb = &OpenDb;
    calls.beginStoreThreadUse = &BeginUse;
    calls.endStoreThreadUse = &EndUse;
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

void SetStoreFailing(bool failing) { gFailing.store(failing); }

} // namespace KelvraCore::test
