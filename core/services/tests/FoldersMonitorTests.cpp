//===- core/services/tests/FoldersMonitorTests.cpp ------------------------===//
//
// Tests of folder change monitoring: one watcher per folder, system
// notifications reaching the listeners without polling, overflow nudges,
// nested pause scopes and forgetting unused watchers.
//
//===----------------------------------------------------------------------===//
#include "core/services/FoldersMonitor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"
#include "platform/fs/PlatWatch.h"

using namespace KelvraCore;

namespace {

// Drives folder watchers against a real temporary folder and checks the codes that reach their
// listeners. Recording listeners feed two shared vectors, one of (tag, code) pairs and one of
// written file names; the mutex guards both because some notices arrive on a polling thread while
// the test thread reads. The fixture makes the folder and empties the vectors before a test, then
// shuts the monitor down and removes the folder after it. The tests provoke changes, deliver or
// poll for them, and compare the codes recorded under a tag.
std::mutex gCodesLock;
std::vector<std::pair<int32_t, int32_t>> gCodes; // (tag, code) of notices naming nothing
std::vector<std::vector<std::string>> gWritten;  // the names of items written in place

// A written-items notice stores its list of names and drops the tag; anything else, a null notice
// included, stores the pair. The null test has to come before GetName.
void FoldersMonitorRecord(int32_t code, int32_t, const NoticeRef& notice, int32_t tag, const UserDataRef&) {
  std::lock_guard<std::mutex> lock(gCodesLock);
  if (notice && notice->GetName().UTF8String() == kWrittenItemsNotice)
    gWritten.push_back(*boost::static_pointer_cast<std::vector<std::string>>(notice->GetData()));
  else
    gCodes.emplace_back(tag, code);
}

/// The written-items notices, waited for (bounded) until COUNT came.
std::vector<std::vector<std::string>> WaitWritten(size_t count) {
  // Up to 1000 rounds of 10 ms make a limit of about ten seconds, after which a missing notice
  // shows as a failed comparison and not as a hang. The inner block frees the lock before the
  // sleep, so the recording thread can get in.
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> lock(gCodesLock);
      if (gWritten.size() >= count)
        return gWritten;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard<std::mutex> lock(gCodesLock);
  return gWritten;
}

std::vector<int32_t> CodesFor(int32_t tag) {
  std::lock_guard<std::mutex> lock(gCodesLock);
  std::vector<int32_t> out;
  for (auto [t, code] : gCodes)
    if (t == tag)
      out.push_back(code);
  return out;
}

class FoldersMonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/watchXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
    {
      // The vectors outlive a test, and tags 6 and 7 are recorded by two tests apiece, so
      // leftovers would be counted again.
      std::lock_guard<std::mutex> lock(gCodesLock);
      gCodes.clear();
      gWritten.clear();
    }
  }
  void TearDown() override {
    // Comes before the removal, so that no monitor is left to watch it.
    // ResumeWithoutMonitorDoesNothing has already shut the monitor down by then, so a second call
    // has to be harmless.
    FoldersMonitor::Shutdown();
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }

  // Passes the callback back through LISTENER, because a test needs that same reference for
  // RemoveListener.
  FolderWatcherRef Watch(const std::string& path, int32_t tag, CoreCallbackRef& listener) {
    FolderWatcherRef watcher = GetFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(path)));
    listener = MakeCoreCallback(FoldersMonitorRecord, tag, UserDataRef());
    watcher->AddListener(listener);
    watcher->AddListener(listener); // kept once
    return watcher;
  }

  std::string fRoot;
};

TEST_F(FoldersMonitorTest, OneWatcherPerFolderUntilUnused) {
  CoreCallbackRef listener;
  FolderWatcherRef a = Watch(fRoot, 1, listener);
  FolderWatcherRef b = GetFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot + "/")));
  EXPECT_EQ(a, b);
  EXPECT_EQ(FindFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot))), a);
  EXPECT_TRUE(a->IsSubscribed());

  const std::string file = fRoot + "/item.jpg";
  ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644));
  EXPECT_EQ(GetParentFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(file))), a);
  EXPECT_FALSE(GetParentFolderWatcher(ZFileSpec()));

  a->NotifyChanged();
  EXPECT_EQ(CodesFor(1), std::vector<int32_t>{3}); // one entry per callback

  a->AddChild("item.jpg", boost::shared_ptr<void>(new int(1)));
  a->RemoveListener(listener);
  EXPECT_TRUE(FindFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot)))); // a child is left
  // With listener and child both gone the monitor drops the watcher, although a and b still refer
  // to it: use decides, not the number of references.
  a->RemoveChild("item.jpg");
  EXPECT_FALSE(FindFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot))));
  EXPECT_FALSE(a->IsSubscribed());
  EXPECT_TRUE(FoldersMonitor::Get()->CopyWatchers().empty());
}

TEST_F(FoldersMonitorTest, ChangeInWatchedFolderReachesListenerWithoutPolling) {
  CoreCallbackRef listener;
  FolderWatcherRef watcher = Watch(fRoot, 2, listener);
  FoldersMonitor::Get()->StopPollTimer();
  ASSERT_TRUE(watcher->IsSubscribed());
  // Both files are made before the one delivery, so two changes must merge into a single 3.
  ASSERT_EQ(std::system(("touch '" + fRoot + "/new.jpg'").c_str()), 0);
  ASSERT_EQ(std::system(("touch '" + fRoot + "/other.jpg'").c_str()), 0);
  plat::fs::DeliverFolderChanges();
  EXPECT_EQ(CodesFor(2), std::vector<int32_t>{3}); // one read, one call
  // The files were written and closed: their names follow from the
  // polling thread, in one notice, and nudge no watcher.
  EXPECT_EQ(WaitWritten(1), (std::vector<std::vector<std::string>>{{"new.jpg", "other.jpg"}}));
  EXPECT_EQ(CodesFor(2), std::vector<int32_t>{3});

  // The folder itself going away is a change too, and ends the watch.
  ASSERT_EQ(std::system(("rm -rf '" + fRoot + "'").c_str()), 0);
  plat::fs::DeliverFolderChanges();
  EXPECT_EQ(CodesFor(2), (std::vector<int32_t>{3, 3}));
  EXPECT_FALSE(watcher->IsSubscribed());
}

// A watcher needs polling while someone listens and its system watch is not in place. The steps
// are: subscribed with a listener (no polling), watch ended with a listener (polling), listener
// removed (the timer stops).
TEST_F(FoldersMonitorTest, PollingTicksOnlyWhileAListenedFolderIsNotFullyNotified) {
  ASSERT_EQ(::mkdir((fRoot + "/a").c_str(), 0755), 0);
  FolderWatcherRef unheard = GetFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot + "/a")));
  CoreCallbackRef listener;
  FolderWatcherRef watcher = Watch(fRoot, 7, listener);
  FoldersMonitor* monitor = FoldersMonitor::Get();
  ASSERT_TRUE(watcher->IsSubscribed());
  EXPECT_FALSE(watcher->NeedsPolling());
  EXPECT_FALSE(monitor->IsPolling()) << "a notified folder is not polled";

  // Its watch ended: only polling sees the folder come back.
  ASSERT_EQ(std::system(("rm -rf '" + fRoot + "'").c_str()), 0);
  plat::fs::DeliverFolderChanges();
  EXPECT_FALSE(watcher->IsSubscribed());
  EXPECT_TRUE(watcher->NeedsPolling());
  EXPECT_TRUE(monitor->IsPolling());
  EXPECT_FALSE(unheard->NeedsPolling()) << "nobody listens to it";

  // Nobody left who listens: the timer stops.
  watcher->RemoveListener(listener);
  EXPECT_FALSE(monitor->IsPolling());
}

// No file in either folder is touched once the watchers exist, so both codes stem from the
// injected overflow.
TEST_F(FoldersMonitorTest, OverflowNudgesEveryWatcher) {
  ASSERT_EQ(::mkdir((fRoot + "/a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((fRoot + "/b").c_str(), 0755), 0);
  CoreCallbackRef la, lb;
  FolderWatcherRef a = Watch(fRoot + "/a", 3, la);
  FolderWatcherRef b = Watch(fRoot + "/b", 4, lb);
  FoldersMonitor::Get()->StopPollTimer();
  plat::fs::InjectWatchOverflow();
  EXPECT_EQ(CodesFor(3), std::vector<int32_t>{3});
  EXPECT_EQ(CodesFor(4), std::vector<int32_t>{3});
}

namespace {

void FoldersMonitorThrow(int32_t, int32_t, const NoticeRef&, int32_t, const UserDataRef&) {
  throw std::runtime_error("a listener that fails");
}

} // namespace

// An exception that left the thread's function would end the process through std::terminate, so it
// has to be caught around the notice. That b still hears its code shows that the round went on.
TEST_F(FoldersMonitorTest, AListenerThatThrowsOnThePollingThreadEndsOnlyItsNotice) {
  ASSERT_EQ(::mkdir((fRoot + "/a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((fRoot + "/b").c_str(), 0755), 0);
  // The failing listener's watcher comes first in the polling order.
  FolderWatcherRef a = GetFolderWatcher(ZFileSpec(Tarvo::CString::FromUTF8(fRoot + "/a")));
  CoreCallbackRef failing = MakeCoreCallback(FoldersMonitorThrow, 5, UserDataRef());
  a->AddListener(failing);
  CoreCallbackRef lb;
  FolderWatcherRef b = Watch(fRoot + "/b", 6, lb);
  FoldersMonitor* monitor = FoldersMonitor::Get();
  monitor->StopPollTimer();
  // The second round shows that the thread outlived the first exception. Nothing changes between
  // the rounds, yet b gets one more 3 per poll: {3}, then {3, 3}.
  for (size_t polls = 1; polls <= 2; ++polls) {
    monitor->PollNow();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60); // hang guard
    while (CodesFor(6).size() < polls && std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
    EXPECT_EQ(CodesFor(6), std::vector<int32_t>(polls, 3)) << "poll " << polls;
  }
}

// The final {4, 3, 5} comes about so: the outer scope (true) ends with 4, the later scope (false)
// with 3, and the last NotifyOperationDone sends 5. The inner scope sends nothing, because the
// outer one still holds the pause.
TEST_F(FoldersMonitorTest, NestedPauseScopesResumeOnceWithTheirCode) {
  CoreCallbackRef listener;
  FolderWatcherRef watcher = Watch(fRoot, 5, listener);
  {
    PauseWatcherScope outer(watcher, true);
    {
      PauseWatcherScope inner(watcher, false);
      EXPECT_TRUE(watcher->IsPaused());
    }
    EXPECT_TRUE(watcher->IsPaused()); // only the outer scope resumes
    EXPECT_FALSE(watcher->IsSubscribed());
    // Neither the two direct calls nor the new file may get through or be queued one by one; the
    // single 4 at the scope's end stands for them all.
    watcher->NotifyChanged();
    watcher->NotifyOperationDone();
    ASSERT_EQ(std::system(("touch '" + fRoot + "/mine.jpg'").c_str()), 0);
    plat::fs::DeliverFolderChanges();
    EXPECT_TRUE(CodesFor(5).empty());
  }
  EXPECT_EQ(CodesFor(5), std::vector<int32_t>{4});
  EXPECT_FALSE(watcher->IsPaused());
  EXPECT_TRUE(watcher->IsSubscribed());
  {
    PauseWatcherScope scope(watcher, false);
  }
  watcher->NotifyOperationDone();
  EXPECT_EQ(CodesFor(5), (std::vector<int32_t>{4, 3, 5}));
}

// A paused watcher can outlive its monitor. Resume then neither calls listeners nor clears the
// paused state.
TEST_F(FoldersMonitorTest, ResumeWithoutMonitorDoesNothing) {
  CoreCallbackRef listener;
  FolderWatcherRef watcher = Watch(fRoot, 6, listener);
  watcher->Pause();
  FoldersMonitor::Shutdown();
  watcher->Resume(false);
  EXPECT_TRUE(CodesFor(6).empty());
  EXPECT_TRUE(watcher->IsPaused());
}

} // namespace

namespace {

TEST_F(FoldersMonitorTest, PauseFolderEntriesScopeKeepsOwnChangesQuiet) {
  const ZFileSpec folder(Tarvo::CString::FromUTF8(fRoot));
  auto entry = boost::make_shared<FolderEntry>(folder, MakeCoreCallback(FoldersMonitorRecord, 7, UserDataRef()));
  RegisterFolderEntry(entry);
  // Sets the folder's modification time to a chosen second, so the test does not hang on clock
  // resolution. A failed ASSERT_EQ leaves the lambda alone, not the test.
  const auto bumpDate = [&](long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, fRoot.c_str(), times, 0), 0);
  };
  {
    // False ends the pause without a notice, and the entry takes the date 1000 as known.
    PauseFolderEntriesScope scope(folder, false);
    bumpDate(1000); // our own change
  }
  EXPECT_TRUE(CodesFor(7).empty());
  entry->Check(false); // the date was taken over silently
  EXPECT_TRUE(CodesFor(7).empty());
  {
    PauseFolderEntriesScope scope(folder, true);
  }
  EXPECT_EQ(CodesFor(7), std::vector<int32_t>{3});
  // 2000 differs from the 1000 taken over earlier, so this time Check reports a change.
  bumpDate(2000);
  entry->Check(false);
  EXPECT_EQ(CodesFor(7), (std::vector<int32_t>{3, 3}));
  UnregisterFolderEntry(entry);
}

} // namespace
