// One embedded server for the whole test program, in a temporary folder
// removed at exit after the server ended. Run with KELVRA_CACHEDB_PROBE set
// to a cache folder, the program only tries to open a store there and
// exits 0 when it got one, 7 when not (8 when IsSqlStoreAvailable or
// GetSqlStorePath disagree with that). Run with KELVRA_CACHEDB_EXIT_PROBE
// set to a cache folder, it uses the store there from many threads, some
// still alive, and exits through the exit handlers (0, or 7 without a
// store).
#include "StoreTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cachedb/SqlDb.h"
#include "core/services/ImageStore.h"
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
  void PurgeAll() override { ++gPurges; }
};

void RemoveRoot() {
  std::error_code ignored;
  if (!gRoot.empty())
    std::filesystem::remove_all(gRoot, ignored);
}

// Threads that use the store and the file database the ways worker
// threads do, then the exit handlers with some of them still alive.
[[noreturn]] void UseFromThreadsAndExit(const char* cacheFolder) {
  setenv("XDG_CACHE_HOME", cacheFolder, 1);
  if (!GetSqlStore(true) || !GetSqlDb(true))
    std::_Exit(7);
  auto use = [](int i) {
    SqlStore* store = GetSqlStore(false);
    FakeRecord record("kelvra:fs:file:///exit/" + std::to_string(i), "kelvra:fs:file:///exit/");
    uint32_t id = 0;
    store->InsertRecord(record, id);
    store->LoadRecord(C("fileSystem"), id, C(""));
    std::vector<SqlDb::Row> rows;
    GetSqlDb(false)->QueryRows("SELECT COUNT(*) FROM Files", {}, &rows);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([i, use] {
      use(i);
      // Half end their use, half leave it to their end.
      if (i % 2 == 0) {
        GetSqlDb(false)->EndThreadUse();
        EndStoreThreadUse();
      }
    });
  }
  for (auto& t : threads)
    t.join();
  // Idle workers that never end, as long-lived pools leave them.
  // Never destroyed: a condition destroyed with waiters blocks the exit.
  static auto* idle = new std::mutex;
  static auto* never = new std::condition_variable;
  static auto* used = new std::latch(3);
  for (int i = 0; i < 3; ++i) {
    std::thread([i, use] {
      use(100 + i);
      used->count_down();
      std::unique_lock<std::mutex> lock(*idle);
      never->wait(lock, [] { return false; });
    }).detach();
  }
  used->wait(); // every idle worker has used the store
  std::exit(0);
}

// Opens a store in the folder's "cache", then makes a file "made" and a
// folder "made-dir" beside it as the program makes its own; exits 0, or 7
// without a store.
[[noreturn]] void MakeFilesAfterTheStartAndExit(const std::string& folder) {
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  if (!GetSqlStore(true))
    std::_Exit(7);
  const int fd = ::open((folder + "/made").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 || ::mkdir((folder + "/made-dir").c_str(), 0777) != 0)
    std::_Exit(8);
  ::close(fd);
  std::exit(0);
}

class StoreEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Dates are turned to UTC from a known zone.
    setenv("TZ", "EST5EDT", 1);
    tzset();
    if (const char* probe = std::getenv("KELVRA_CACHEDB_PROBE")) {
      setenv("XDG_CACHE_HOME", probe, 1);
      // 8: the availability or the path told otherwise than the open did.
      if (IsSqlStoreAvailable() || !GetSqlStorePath().IsEmpty())
        std::_Exit(8);
      const bool open = GetSqlStore(true) != nullptr;
      if (IsSqlStoreAvailable() != open || GetSqlStorePath().IsEmpty() == open)
        std::_Exit(8);
      std::_Exit(open ? 0 : 7);
    }
    if (const char* folder = std::getenv("KELVRA_CACHEDB_EXIT_PROBE"))
      UseFromThreadsAndExit(folder);
    if (const char* folder = std::getenv("KELVRA_CACHEDB_UMASK_PROBE"))
      MakeFilesAfterTheStartAndExit(folder);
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
