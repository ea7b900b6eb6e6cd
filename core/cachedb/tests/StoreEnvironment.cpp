// One embedded server for the whole test program, in a temporary folder
// removed at exit after the server ended. Run with KELVRA_CACHEDB_PROBE set
// to a cache folder, the program only tries to open a store there and
// exits 0 when it got one, 7 when not.
#include "StoreTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <stdlib.h>

#include "core/nodes/MessageData.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore::test {

namespace {

std::string gRoot;
std::vector<std::pair<int, std::string>> gAlerts;
int gPurges = 0;

void RecordAlert(int kind, const boost::shared_ptr<MessageData>& message) {
  gAlerts.emplace_back(kind, S(message->GetName()));
}

class CountingImageStore : public ImageStore {
public:
  void Purge() override { ++gPurges; }
};

void RemoveRoot() {
  std::error_code ignored;
  if (!gRoot.empty())
    std::filesystem::remove_all(gRoot, ignored);
}

class StoreEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Dates are turned to UTC from a known zone.
    setenv("TZ", "EST5EDT", 1);
    tzset();
    if (const char* probe = std::getenv("KELVRA_CACHEDB_PROBE")) {
      setenv("XDG_CACHE_HOME", probe, 1);
      std::_Exit(GetSqlStore(true) ? 0 : 7);
    }
    char pattern[] = "/tmp/kelvra-cachedb-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gRoot = pattern;
    // Registered before the server starts, so it runs after the server ended.
    std::atexit(RemoveRoot);
    setenv("XDG_CACHE_HOME", (gRoot + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot + "/share").c_str(), 1);
    SetAppMessageCallback(RecordAlert);
    static CountingImageStore images;
    SetImageStore(&images);
    if (std::getenv("KELVRA_CACHEDB_LOG"))
      KelvraCommon::CreateLog("stdout");
    ASSERT_NE(GetSqlStore(true), nullptr);
  }
  void TearDown() override {
    ShutdownKelvraDatabase();
    ShutdownSqlStore();
  }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new StoreEnvironment);

} // namespace

const std::string& TestRoot() { return gRoot; }
std::vector<std::pair<int, std::string>>& PostedAlerts() { return gAlerts; }
int PurgeCount() { return gPurges; }

} // namespace KelvraCore::test
