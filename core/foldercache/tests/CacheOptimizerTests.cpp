// The cache update manager, the central "index.dat", the cache optimiser
// job and the compact-cache operator. The operator's tests run on the
// embedded server in a temporary folder (one server for the program).
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "core/cachedb/tests/StoreTestSupport.h"

#include "FolderCacheTestSupport.h"
#include "core/cachedb/SqlDb.h"
#include "core/cachedb/SqlStore.h"
#include "core/foldercache/CacheOptimizer.h"
#include "core/foldercache/ThumbnailCacheIndex.h"
#include "core/foldercache/ThumbnailCacheIndexTesting.h"

namespace KelvraCore::test {

// The cache database tests' support is linked in only for its record type.
const std::string& TestRoot() {
  // Static because the function returns a reference, which must outlive the call.
  static std::string none;
  return none;
}

/// In ServerEnvironment.cpp: makes the node store's statements fail (true) or not.
void SetStoreFailing(bool failing);

namespace {

// Update manager ---------------------------------------------------------------------------

class OtherJob : public ManagedJob {
public:
  // A job that is not an optimiser and does nothing, used to show that the update manager refuses
  // such jobs.
  OtherJob() : ManagedJob(2, nullptr) {}
  void Run() override {}
  void Cancel() override {}
};

// Each test builds its own manager on the stack. CacheUpdateManager::Get returns that object while
// it lives and null afterwards, so two managers should not overlap in one test.
class CacheUpdateManagerTest : public TempFolderTest {
protected:
  // Gives each cache a folder of its own, so the manager sees them as different caches. No cache
  // file is written beforehand, so Load runs on an empty folder.
  TFolderCacheRef MakeCache(const std::string& name) {
    const std::string sub = Path(name);
    std::filesystem::create_directory(sub);
    TFolderCacheRef cache =
        new TFolderCache(C(sub + "/.KelvraCache"), C(sub + "/.KelvraCacheT"), C(sub), false);
    cache->Load();
    return cache;
  }
};

TEST_F(CacheUpdateManagerTest, OneOptimizerPerCacheAndNoJobsFromOutside) {
  CacheUpdateManager manager;
  EXPECT_EQ(CacheUpdateManager::Get(), &manager);
  TFolderCacheRef a = MakeCache("a"), b = MakeCache("b");
  manager.QueueOptimizer(a);
  // The same cache queued twice must still count as one job.
  manager.QueueOptimizer(a);
  EXPECT_EQ(manager.GetJobCount(), 1);
  // Neither way of adding takes a foreign job: the count stays at 1 whether it is offered at the
  // back or at the front.
  manager.AddJob(ManagedJobRef(new OtherJob()), false);
  manager.AddJobAtFront(ManagedJobRef(new OtherJob()));
  EXPECT_EQ(manager.GetJobCount(), 1);
  manager.QueueOptimizer(b);
  EXPECT_TRUE(manager.HasOptimizerFor(b.get()));
  // Two optimisers are waiting here, yet peeking shows nothing; only GetNextJob hands them out.
  EXPECT_FALSE(manager.PeekNextJob());
  manager.CancelJobsFor(a.get());
  EXPECT_FALSE(manager.HasOptimizerFor(a.get()));
  // The job for a was cancelled, so the first one taken is for b, and taking it empties the queue.
  ManagedJobRef next = manager.GetNextJob();
  ASSERT_TRUE(next);
  // The static cast relies on the queue holding only optimiser jobs, which the refusals above have
  // just shown.
  EXPECT_EQ(static_cast<CacheOptimizerJob*>(next.get())->GetCache(), b.get());
  EXPECT_FALSE(manager.HasJobs());
}

// The first report of a folder leaves it marked as not in sync and moves the cache's report state
// to 1. The second marks it in sync, and a third changes nothing, so repeating a report does no
// harm.
TEST_F(CacheUpdateManagerTest, FirstReportIsNotInSyncLaterOnesInSync) {
  SqlDb* db = KelvraCore::StoreServices::GetSqlDb(true);
  ASSERT_NE(db, nullptr);
  CacheUpdateManager manager;
  TFolderCacheRef cache = MakeCache("reported");
  ASSERT_TRUE(manager.ReportFolder(*cache));
  EXPECT_FALSE(db->IsFolderInSync(cache->GetFolderPath()));
  EXPECT_EQ(cache->GetFolderReportState(), 1);
  ASSERT_TRUE(manager.ReportFolder(*cache));
  EXPECT_TRUE(db->IsFolderInSync(cache->GetFolderPath()));
  ASSERT_TRUE(manager.ReportFolder(*cache));
  EXPECT_TRUE(db->IsFolderInSync(cache->GetFolderPath()));
}

TEST_F(CacheUpdateManagerTest, EndOfTheManagerReportsQueuedFolders) {
  SqlDb* db = KelvraCore::StoreServices::GetSqlDb(true);
  ASSERT_NE(db, nullptr);
  TFolderCacheRef cache = MakeCache("queued");
  {
    CacheUpdateManager manager;
    manager.QueueOptimizer(cache);
    // Leaves the folder out of sync with its optimiser still queued, the state the manager's end
    // has to settle.
    ASSERT_TRUE(manager.ReportFolder(*cache)); // not in sync
  }
  // The manager was destroyed at the closing brace. Its end must clear the pointer behind Get,
  // report the queued folder as in sync and set the cache's report state back to 0.
  EXPECT_EQ(CacheUpdateManager::Get(), nullptr);
  EXPECT_TRUE(db->IsFolderInSync(cache->GetFolderPath()));
  EXPECT_EQ(cache->GetFolderReportState(), 0);
}

// The central index ---------------------------------------------------------------------------

class ThumbnailIndexTest : public TempFolderTest {
protected:
  // Points the cache home into the test's temporary folder. The index takes its folder from the
  // environment when it is made, so the old instance is dropped here and the next Get builds one
  // for the new place. No test may call Get before this has run.
  void SetUp() override {
    TempFolderTest::SetUp();
    const char* old = getenv("XDG_CACHE_HOME");
    saved = old ? old : "";
    setenv("XDG_CACHE_HOME", (folder + "/home").c_str(), 1);
    ResetThumbnailCacheIndexForTesting();
    indexFile = folder + "/home/kelvra/Thumbnails/index.dat";
  }
  void TearDown() override {
    // Without this the next test would get an index that remembers this test's folder and has
    // already saved.
    ResetThumbnailCacheIndexForTesting();
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    TempFolderTest::TearDown();
  }
  // Needed by tests that put an index file in place before the first Get, which would otherwise be
  // what makes the folder.
  void PrepareFolder() { std::filesystem::create_directories(folder + "/home/kelvra/Thumbnails"); }
  // Appends a string as the index stores it: the count of units with the closing zero included,
  // then the units, low byte first. "first" gives a count of 6 and takes 4 + 12 = 16 bytes. An
  // empty string is a bare count of 0 with no closing unit. Each char becomes one unit, so only
  // ASCII text is right here.
  static void AppendString(Bytes& b, const std::string& s) {
    if (s.empty()) {
      Put32(b, b.size(), 0, false);
      return;
    }
    Put32(b, b.size(), uint32_t(s.size() + 1), false);
    for (char c : s)
      Put16(b, b.size(), uint8_t(c), false);
    Put16(b, b.size(), 0, false);
  }
  // One entry as the file holds it: version 1, the values 10 to 40, the three strings and the
  // sentinel. For "/photos/a/" that is 4 + 16 + 26 + 16 + 18 + 4 = 84 bytes. Passing another
  // sentinel makes an entry that fails only at its very end.
  static Bytes Entry(const std::string& path, uint32_t sentinel = 0xABCDEF01) {
    Bytes b;
    for (uint32_t v : {1u, 10u, 20u, 30u, 40u})
      Put32(b, b.size(), v, false);
    AppendString(b, path);
    AppendString(b, "first");
    AppendString(b, "second");
    Put32(b, b.size(), sentinel, false);
    return b;
  }

  std::string saved, indexFile;
};

TEST_F(ThumbnailIndexTest, FirstSaveWritesAnEmptyIndexOnce) {
  TThumbnailCacheIndex* index = TThumbnailCacheIndex::Get();
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/home/kelvra/Thumbnails"));
  EXPECT_EQ(S(index->GetFolderPath()), folder + "/home/kelvra/Thumbnails");
  index->Save();
  // Sixteen bytes: version 7, the carried value 0, a count of 0 and the trailer, each with its low
  // byte first.
  EXPECT_EQ(ReadAll(indexFile),
            (Bytes{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
  // Puts other bytes in the file so that a second write would show.
  WriteAll(indexFile, Bytes{1, 2, 3});
  index->Save(); // once per process
  EXPECT_EQ(ReadAll(indexFile), (Bytes{1, 2, 3}));
}

// The file declares three entries and the last one has a wrong sentinel. Loading must keep the two
// before it, and saving must write them back byte for byte, with the slash that reading removes
// put back.
TEST_F(ThumbnailIndexTest, EntriesAreKeptAsFoundUpToABadOne) {
  PrepareFolder();
  Bytes file;
  for (uint32_t v : {7u, 0x55u, 3u})
    Put32(file, file.size(), v, false);
  const Bytes good = Entry("/photos/a/");
  const Bytes second = Entry("/photos/b/");
  file.insert(file.end(), good.begin(), good.end());
  file.insert(file.end(), second.begin(), second.end());
  const Bytes bad = Entry("/photos/c/", 0xABCDEF02);
  file.insert(file.end(), bad.begin(), bad.end());
  Put32(file, file.size(), 0x12345678, false);
  WriteAll(indexFile, file);

  TThumbnailCacheIndex* index = TThumbnailCacheIndex::Get();
  EXPECT_EQ(index->GetEntryCount(), 2u);
  index->Save();
  Bytes expected;
  // The value 0x55 is carried over, while the count drops from the declared 3 to the 2 entries
  // that were read.
  for (uint32_t v : {7u, 0x55u, 2u})
    Put32(expected, expected.size(), v, false);
  expected.insert(expected.end(), good.begin(), good.end());
  expected.insert(expected.end(), second.begin(), second.end());
  Put32(expected, expected.size(), 0x12345678, false);
  EXPECT_EQ(ReadAll(indexFile), expected);
}

TEST_F(ThumbnailIndexTest, OtherVersionLoadsNothingAndSavesVersionSeven) {
  PrepareFolder();
  Bytes file;
  // Version 6 with a value of 9 and one well-formed entry: only the version is a reason to refuse
  // it. The saved file has 0 where the 9 stood, so the value is not taken over either.
  for (uint32_t v : {6u, 9u, 1u})
    Put32(file, file.size(), v, false);
  const Bytes entry = Entry("/x/");
  file.insert(file.end(), entry.begin(), entry.end());
  WriteAll(indexFile, file);
  TThumbnailCacheIndex* index = TThumbnailCacheIndex::Get();
  EXPECT_EQ(index->GetEntryCount(), 0u);
  index->Save();
  EXPECT_EQ(ReadAll(indexFile),
            (Bytes{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
}

TEST_F(ThumbnailIndexTest, HugeCountReadsNothing) {
  PrepareFolder();
  Bytes file;
  // The file ends after these twelve bytes. A count of 0x7FFFFFFF is above the limit of 1048576
  // and also far more than the bytes left could hold, so no entry is tried.
  for (uint32_t v : {7u, 0u, 0x7FFFFFFFu})
    Put32(file, file.size(), v, false);
  WriteAll(indexFile, file);
  EXPECT_EQ(TThumbnailCacheIndex::Get()->GetEntryCount(), 0u);
}

// The cache optimiser job ----------------------------------------------------------------------

class CacheOptimizerTest : public ThumbnailIndexTest {};

TEST_F(CacheOptimizerTest, OptimisesOnlyWithMoreThanAQuarterFree) {
  // Both data files are 100 bytes long: a header of 8, the used bytes and the free ones. Thirty
  // free bytes are more than a quarter and twenty are less, whether or not the header is counted.
  struct Case {
    uint32_t used, free;
    bool optimised;
  } cases[] = {{62, 30, true}, {72, 20, false}};
  for (const Case& c : cases) {
    const std::string sub = folder + "/c" + std::to_string(c.free);
    std::filesystem::create_directory(sub);
    Bytes idx = IndexHeader(21, false, 2, 646);
    // The used record starts right after the 8-byte header and the free one follows it, so the
    // space to win back lies at the end of the data file.
    AppendRecord21(idx, "a", true, 8, c.used);
    AppendRecord21(idx, "", false, 8 + c.used, c.free);
    WriteAll(sub + "/.KelvraCache", idx);
    Bytes data = DataHeader();
    data.resize(8 + c.used + c.free, 0x11);
    WriteAll(sub + "/.KelvraCacheT", data);
    TFolderCacheRef cache =
        new TFolderCache(C(sub + "/.KelvraCache"), C(sub + "/.KelvraCacheT"), C(sub), false);
    cache->Load();
    CacheUpdateManager manager;
    ManagedJobRef job(new CacheOptimizer(cache, &manager));
    job->Run();
    // An optimised file loses its free bytes: 8 + 62 = 70 are left. The other keeps all 100.
    EXPECT_EQ(ReadAll(sub + "/.KelvraCacheT").size(), c.optimised ? 8u + c.used : 100u) << c.free;
    // The job is run directly and not taken from the queue, so an optimiser found here was queued
    // during the run; that happens only when the file was rewritten.
    EXPECT_EQ(manager.HasOptimizerFor(cache.get()), c.optimised);
    EXPECT_EQ(cache->GetFolderReportState(), 1);
    // The run writes the central index as well. Both cases share one cache home, so in the second
    // case the file may simply be the one the first case left.
    EXPECT_TRUE(std::filesystem::exists(indexFile));
    cache->Close();
  }
}

// The compact-cache operator ---------------------------------------------------------------------

std::mutex gNoticeMutex;
// Pairs of operation status and processing status in the order they arrived. Guarded by
// gNoticeMutex, because the operator runs on a thread of its own while the tests read the list.
std::vector<std::pair<int32_t, int32_t>> gNotices;

// Notices that carry other data fail the cast and are ignored, so the last pair in the list is
// always an operator's status.
void RecordNotice(int32_t, int32_t, const NoticeRef& notice, const UserDataRef&) {
  auto* data = dynamic_cast<OperatorMessageData*>(notice.get());
  std::lock_guard<std::mutex> lock(gNoticeMutex);
  if (data)
    gNotices.emplace_back(data->GetOperationStatus(), data->GetProcessingStatus());
}

class OptimizeCacheOperatorTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    std::lock_guard<std::mutex> lock(gNoticeMutex);
    gNotices.clear();
  }
  void TearDown() override {
    // The maximum is a setting shared by all tests, and some of them lower it to a handful; put
    // back here so that the next test does not start with a tiny cache.
    SetMaximumCacheItems(100000);
    StoreTest::TearDown();
  }
  // Inserts files + 1 records, the folder's own first: AddFolder("/gone", 2) raises the count by
  // 3.
  void AddFolder(const std::string& path, int files) {
    FakeRecord folderRecord(path, "/");
    folderRecord.immediateDescriptors = 4;
    Insert(folderRecord);
    for (int i = 0; i < files; ++i) {
      FakeRecord file(path + "/f" + std::to_string(i), path);
      file.size = 10;
      Insert(file);
    }
  }
  uint32_t Count() { return store->CountRecords(C("fileSystem"), false); }
  // Runs an operator to its end, so the checks that follow see the final counts and notices.
  // Returns null when Create declines to make one.
  boost::shared_ptr<OptimizeCacheOperator> RunOperator(int32_t mode) {
    auto op = OptimizeCacheOperator::Create(mode, MakeCallback(&RecordNotice, UserDataRef()), 0,
                                            false, Tarvo::CString());
    if (!op)
      return op;
    op->Start();
    op->WaitForThread();
    return op;
  }
  // Gives -1 for both when nothing was recorded, so a missing notice shows as a failed comparison
  // and not as a read from an empty list.
  std::pair<int32_t, int32_t> LastNotice() {
    std::lock_guard<std::mutex> lock(gNoticeMutex);
    return gNotices.empty() ? std::make_pair(-1, -1) : gNotices.back();
  }
};

std::atomic<int> gThrowingNotices{0};

/// A listener that fails on the first notice it gets, then records.
void ThrowOnFirstNotice(int32_t noticeClass, int32_t value, const NoticeRef& notice, const UserDataRef& data) {
  // fetch_add returns the value before the addition, so exactly one call throws, whichever thread
  // makes it. Tests must set the counter to 0 first.
  if (gThrowingNotices.fetch_add(1) == 0)
    throw std::runtime_error("a listener that fails");
  RecordNotice(noticeClass, value, notice, data);
}

TEST_F(OptimizeCacheOperatorTest, ARunThatThrowsEndsOnlyItselfAsFailed) {
  AddFolder("/gone", 2);
  gThrowingNotices = 0;
  auto op = OptimizeCacheOperator::Create(2, MakeCallback(&ThrowOnFirstNotice, UserDataRef()), 0, false,
                                          Tarvo::CString());
  ASSERT_TRUE(op);
  op->Start();
  op->WaitForThread();
  EXPECT_EQ(op->GetOperationStatus(), kOperationFailed);
  // The closing notice must still reach the listener whose first call threw.
  EXPECT_EQ(LastNotice(), std::make_pair(int32_t(kOperationFailed), 4));
  EXPECT_EQ(Count(), 3u) << "nothing was removed";
  // The next run goes through.
  auto next = RunOperator(2);
  ASSERT_TRUE(next);
  EXPECT_EQ(LastNotice(), std::make_pair(5, 4));
}

// In mode 2 these cases expect half the maximum, 15000 for 30000, but no less than 10000, so a
// maximum of 10000 also gives 10000; 9999 records give 10000 even with a maximum of 100000. In
// mode 1 they expect four fifths of the maximum: 80000 for 100000, and 4 for 5.
TEST(OptimizeCacheOperatorTargets, CompactAndOptimiseTargets) {
  struct Case {
    int32_t mode, records;
    uint32_t maximum;
    int32_t target;
  } cases[] = {
      {2, 150000, 100000, 50000}, {2, 150000, 10000, 10000},  {2, 9999, 100000, 10000},
      {2, 10000, 30000, 15000},   {1, 150000, 100000, 80000}, {1, 10, 5, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OptimizeCacheOperator::TargetFor(c.mode, c.records, c.maximum), c.target)
        << c.mode << " " << c.records << " " << c.maximum;
}

// Three records are far below the lowest target of mode 2, so none may be removed, yet the run
// still has to report its messages, its node count and a completed state.
TEST_F(OptimizeCacheOperatorTest, SmallCacheOnlyOptimisesTheTables) {
  AddFolder("/gone", 2);
  auto op = RunOperator(2);
  ASSERT_TRUE(op);
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(S(op->GetProgressMessage()), "Compacting Cache...");
  EXPECT_EQ(S(op->GetProgressDetail()), "This operation may take several minutes.");
  EXPECT_EQ(op->GetTotalNodeCount(), 3u);
  EXPECT_EQ(LastNotice(), std::make_pair(5, 4));
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 1.0);
}

TEST_F(OptimizeCacheOperatorTest, OptimiseModeDeletesOldestFoldersDownToTheTarget) {
  AddFolder("/one", 2);
  AddFolder("/two", 2);
  AddFolder("/three", 2);
  SetMaximumCacheItems(9);
  // Nine records do not exceed a maximum of nine, so there is nothing to do and Create returns
  // null.
  EXPECT_FALSE(OptimizeCacheOperator::Create(1, CallbackRef(), 0, false, Tarvo::CString()));
  // A maximum of 5 gives a target of 4. Removing /one with its files leaves 6 records, still too
  // many; removing /two leaves 3, and the run stops before /three.
  SetMaximumCacheItems(5);
  auto op = RunOperator(1);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetTarget(), 4);
  // /one and /two went with their files; /three stays.
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_Nodes WHERE path LIKE '/three%'"), "3");
  EXPECT_EQ(LastNotice(), std::make_pair(5, 4));
}

TEST_F(OptimizeCacheOperatorTest, FolderWithChildFoldersKeepsItsRecord) {
  AddFolder("/parent", 1);
  FakeRecord child("/parent/child", "/parent");
  child.immediateDescriptors = 4;
  Insert(child);
  // Brings the count to four, one above the maximum set below, so that Create makes an operator at
  // all.
  AddFolder("/late", 0);
  SetMaximumCacheItems(3);
  auto op = RunOperator(1);
  ASSERT_TRUE(op);
  // The file record goes but the folder's own record stays, since /parent/child still hangs from
  // it.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_Nodes WHERE path = '/parent'"), "1");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_Nodes WHERE path = '/parent/f0'"), "0");
}

TEST_F(OptimizeCacheOperatorTest, ExceptionInTheRunReportsFailed) {
  auto op = OptimizeCacheOperator::Create(2, MakeCallback(&RecordNotice, UserDataRef()), 0, false,
                                          Tarvo::CString());
  ASSERT_TRUE(op);
  // Switched on only after Create and off again once the thread has ended, so the run alone meets
  // failing statements. Leaving it on would break the tear-down and later tests.
  SetStoreFailing(true);
  op->Start();
  op->WaitForThread();
  SetStoreFailing(false);
  EXPECT_EQ(op->GetOperationStatus(), 7);
  EXPECT_EQ(op->GetProcessingStatus(), 4);
  EXPECT_EQ(LastNotice(), std::make_pair(7, 4));
}

TEST_F(OptimizeCacheOperatorTest, StopBeforeTheRunEndsCancelled) {
  AddFolder("/a", 1);
  auto op = OptimizeCacheOperator::Create(2, MakeCallback(&RecordNotice, UserDataRef()), 0, false,
                                          Tarvo::CString());
  ASSERT_TRUE(op);
  // Stopping before the start must not keep the thread from running to its end: it still has to
  // send a closing notice, as cancelled, and leave both records alone.
  op->Stop();
  op->Start();
  op->WaitForThread();
  EXPECT_EQ(op->GetOperationStatus(), 6);
  EXPECT_EQ(LastNotice(), std::make_pair(6, 4));
  EXPECT_EQ(Count(), 2u);
}

} // namespace
} // namespace KelvraCore::test
