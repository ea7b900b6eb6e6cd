//===- core/services/tests/DirEnumerateTests.cpp --------------------------===//
//
// Tests of folder listings: the entry filter in both modes, the
// enumeration thread's notices, cancelling, errors kept as the status, and
// shutdown (last, since it is final for the process).
//
//===----------------------------------------------------------------------===//
#include "core/services/DirEnumerate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/nodes/Callback.h"
#include "core/services/tests/ControllerTestSupport.h"
#include "framework/runtime/CError.h"

extern char** environ;

using namespace KelvraCore;
using KelvraTest::WaitUntil;

namespace {

class TempFolder {
public:
  TempFolder() {
    char path[] = "/tmp/kelvra-direnum-XXXXXX";
    fPath = mkdtemp(path);
  }
  ~TempFolder() { std::system(("rm -rf '" + fPath + "'").c_str()); }
  std::string Path(const std::string& leaf = "") const { return leaf.empty() ? fPath : fPath + "/" + leaf; }
  void File(const std::string& leaf) const { FILE* f = fopen(Path(leaf).c_str(), "w"); fclose(f); }
  void Folder(const std::string& leaf) const { mkdir(Path(leaf).c_str(), 0755); }
  void Link(const std::string& leaf, const std::string& target) const {
    EXPECT_EQ(symlink(target.c_str(), Path(leaf).c_str()), 0);
  }
  ZFileSpec Spec() const { return ZFileSpec(Tarvo::CString(fPath.c_str())); }

private:
  std::string fPath;
};

std::string Leaf(const ZFileSpec& spec) {
  Tarvo::CString path;
  spec.GetFullPath(path, true, false, true);
  std::string s = path.UTF8String();
  if (!s.empty() && s.back() == '/')
    s.pop_back();
  return s.substr(s.rfind('/') + 1);
}

/// Every entry of a synchronous listing, and its final status.
std::set<std::string> ListSync(const ZFileSpec& folder, bool foldersOnly, bool resolve, int32_t* status = nullptr) {
  CDirEnumerateRef e(new CDirEnumerate(folder, foldersOnly, resolve, false));
  std::set<std::string> names;
  ZFileSpec entry;
  int32_t err;
  while ((err = e->GetNext(entry)) == 0)
    names.insert(Leaf(entry));
  if (status)
    *status = err;
  return names;
}

/// Records the notices an enumeration sends, in order.
struct Notices {
  std::mutex mutex;
  std::vector<std::pair<int32_t, int32_t>> seen; // class, value
  std::atomic<bool> finished{false};
  // When set, the first class-1 notice waits until released.
  bool holdFirst = false;
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
};

void Record(int32_t noticeClass, int32_t value, const NoticeRef&, const UserDataRef& data) {
  auto* notices = static_cast<Notices*>(data.get());
  {
    std::lock_guard<std::mutex> lock(notices->mutex);
    notices->seen.emplace_back(noticeClass, value);
  }
  if (noticeClass == kDirEnumMoreEntries && notices->holdFirst && !notices->holding.exchange(true))
    WaitUntil([&] { return notices->release.load(); });
  if (noticeClass == kDirEnumFinished)
    notices->finished = true;
}

void CoreRecord(int32_t noticeClass, int32_t value, const NoticeRef& notice, int32_t, const UserDataRef& data) {
  Record(noticeClass, value + 1000, notice, data);
}

boost::shared_ptr<Notices> Listen(CDirEnumerate& e, bool alsoCore = false) {
  auto notices = boost::make_shared<Notices>();
  e.SetListener(MakeCallback(Record, notices));
  if (alsoCore)
    e.SetCoreListener(MakeCoreCallback(CoreRecord, 0, notices));
  return notices;
}

} // namespace

TEST(DirEnumerateTest, FilterInBothModes) {
  TempFolder dir;
  dir.File("photo.jpg");
  dir.Folder("Shoot");
  dir.Folder("Viewer.app");
  dir.Link("to-folder", dir.Path("Shoot"));
  dir.Link("to-file", dir.Path("photo.jpg"));
  dir.Link("nowhere", dir.Path("missing"));

  struct Case {
    bool foldersOnly, resolve;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {false, false, {"photo.jpg", "Shoot", "Viewer.app", "to-folder", "to-file", "nowhere"}},
      // Resolved links become their targets; one that leads nowhere goes.
      {false, true, {"photo.jpg", "Shoot", "Viewer.app"}},
      {true, false, {"Shoot", "to-folder"}},
      {true, true, {"Shoot"}},
  };
  for (const Case& c : cases) {
    int32_t status = 0;
    std::multiset<std::string> sync;
    std::set<std::string> links; // the entries that say they are links
    {
      CDirEnumerateRef e(new CDirEnumerate(dir.Spec(), c.foldersOnly, c.resolve, false));
      ZFileSpec entry;
      while ((status = e->GetNext(entry)) == 0) {
        sync.insert(Leaf(entry));
        if (entry.IsAlias(nullptr))
          links.insert(Leaf(entry));
      }
    }
    EXPECT_EQ(status, kDirEnumNoMoreItems);
    std::set<std::string> expectedLinks;
    if (!c.resolve)
      for (const char* link : {"to-folder", "to-file", "nowhere"})
        if (c.expected.count(link))
          expectedLinks.insert(link);
    EXPECT_EQ(links, expectedLinks) << c.foldersOnly << c.resolve;
    EXPECT_EQ(std::set<std::string>(sync.begin(), sync.end()), c.expected)
        << c.foldersOnly << c.resolve;
    if (c.resolve && !c.foldersOnly) {
      EXPECT_EQ(sync.count("Shoot"), 2u); // the folder and the link's target
      EXPECT_EQ(sync.count("photo.jpg"), 2u);
    }

    CDirEnumerateRef a(new CDirEnumerate(dir.Spec(), c.foldersOnly, c.resolve, true));
    auto notices = Listen(*a);
    a->StartAsync();
    ASSERT_TRUE(WaitUntil([&] { return notices->finished.load(); }));
    std::multiset<std::string> async;
    ZFileSpec entry;
    while ((status = a->GetNext(entry)) == 0)
      async.insert(Leaf(entry));
    EXPECT_EQ(status, kDirEnumNoMoreItems);
    EXPECT_EQ(async, sync);
  }
}

TEST(DirEnumerateTest, AListedEntryAnswersWhatItIsAsAFreshNameForItDoes) {
  // A listing settles some answers from each entry's status: whether it is
  // a volume's root, an application or a package. A name made afresh for
  // the same item asks the file system and must find the same.
  TempFolder dir;
  dir.File("photo.jpg");
  dir.File("run.sh");
  chmod(dir.Path("run.sh").c_str(), 0755);
  dir.File("Tool");
  chmod(dir.Path("Tool").c_str(), 0700);
  {
    FILE* f = fopen(dir.Path("script").c_str(), "w");
    fputs("#!/bin/sh\n", f);
    fclose(f);
    chmod(dir.Path("script").c_str(), 0755);
  }
  dir.File("Viewer.DESKTOP");
  dir.File(".desktop");
  dir.File("locked.jpg");
  chmod(dir.Path("locked.jpg").c_str(), 0);
  mkfifo(dir.Path("pipe").c_str(), 0644);
  dir.Folder("Shoot");
  dir.Folder("Viewer.app");
  dir.Folder("Extras.bundle");
  dir.Link("to-folder", dir.Path("Shoot"));
  dir.Link("to-app", dir.Path("Viewer.app"));
  dir.Link("nowhere", dir.Path("missing"));

  // Programs in a folder on the search path are applications.
  const char* given = std::getenv("PATH");
  const std::string path = given ? given : "";
  struct RestorePath {
    const std::string& path;
    ~RestorePath() { setenv("PATH", path.c_str(), 1); }
  } restore{path};
  setenv("PATH", (dir.Path() + ":" + path).c_str(), 1);
  // The system's own folders hold volume roots: other devices, and often
  // mount points of files or folders on the same device.
  for (const std::string& folder : {dir.Path(), std::string("/"), std::string("/etc"), std::string("/dev")}) {
    CDirEnumerateRef e(new CDirEnumerate(ZFileSpec(Tarvo::CString(folder.c_str())), false, false, false));
    ZFileSpec entry;
    std::size_t compared = 0;
    while (e->GetNext(entry) == 0) {
      const std::string leaf = Leaf(entry);
      if (entry.IsAlias(nullptr)) {
        EXPECT_TRUE(folder != dir.Path() || leaf == "to-folder" || leaf == "to-app" || leaf == "nowhere") << leaf;
        continue;
      }
      Tarvo::FSRef ref;
      ASSERT_EQ(entry.AsFSRef(ref), 0) << leaf;
      const ZFileSpec fresh(ref);
      EXPECT_EQ(entry.IsVolume(), fresh.IsVolume()) << folder << " " << leaf;
      EXPECT_EQ(entry.IsApplication(), fresh.IsApplication()) << folder << " " << leaf;
      EXPECT_EQ(entry.IsPackage(), fresh.IsPackage()) << folder << " " << leaf;
      EXPECT_EQ(entry.IsDirectory(), fresh.IsDirectory()) << folder << " " << leaf;
      if (folder == dir.Path()) {
        EXPECT_FALSE(entry.IsVolume()) << leaf;
        // An application counts as a package too.
        const bool application =
            leaf == "script" || leaf == "Viewer.DESKTOP" || leaf == "Viewer.app";
        EXPECT_EQ(entry.IsApplication(), application) << leaf;
        EXPECT_EQ(entry.IsPackage(), application || leaf == "Extras.bundle") << leaf;
      }
      ++compared;
    }
    if (folder == dir.Path())
      EXPECT_EQ(compared, 11u);
  }
  // The root's entries on other devices are volumes there, as asked afresh.
  struct stat root {}, proc {};
  if (stat("/", &root) == 0 && stat("/proc", &proc) == 0 && root.st_dev != proc.st_dev) {
    CDirEnumerateRef e(new CDirEnumerate(ZFileSpec(Tarvo::CString("/")), false, false, false));
    ZFileSpec entry;
    bool seen = false;
    while (e->GetNext(entry) == 0)
      if (Leaf(entry) == "proc")
        seen = entry.IsVolume();
    EXPECT_TRUE(seen);
  }
}

TEST(DirEnumerateTest, FortyEntriesNotifyAfter16And32ThenFinish) {
  TempFolder dir;
  for (int i = 0; i < 40; ++i)
    dir.File("f" + std::to_string(i));
  CDirEnumerateRef e(new CDirEnumerate(dir.Spec(), false, false, true));
  auto notices = Listen(*e, true);
  const int32_t id = e->GetID();
  ZFileSpec entry;
  int got = 0;
  int32_t status;
  for (;;) {
    status = e->GetNext(entry);
    if (status == 0)
      ++got;
    else if (status == kDirEnumNotYet)
      std::this_thread::yield();
    else
      break;
  }
  EXPECT_EQ(status, kDirEnumNoMoreItems);
  EXPECT_EQ(got, 40);
  // The last entries can be read before both listeners have heard the end.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(notices->mutex);
    return notices->seen.size() >= 6;
  }));
  std::lock_guard<std::mutex> lock(notices->mutex);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {1, id}, {1, id + 1000}, {1, id}, {1, id + 1000}, {2, id}, {2, id + 1000}};
  EXPECT_EQ(notices->seen, expected);
}

namespace {

/// Takes the entries at each notice, on the enumeration thread, and asks
/// of each, once it is removed behind the listing's back, whether it is
/// still there.
struct Taker {
  CDirEnumerate* enumeration = nullptr;
  std::mutex mutex;
  std::vector<std::pair<std::string, int16_t>> checked; // leaf, CheckRef
  std::atomic<bool> finished{false};
};

void Take(int32_t noticeClass, int32_t, const NoticeRef&, const UserDataRef& data) {
  auto* taker = static_cast<Taker*>(data.get());
  ZFileSpec entry;
  while (taker->enumeration->GetNext(entry) == 0) {
    Tarvo::CString path;
    entry.GetFullPath(path, true, false, true);
    plat::fs::Ref ref;
    const int32_t made = entry.AsFSRef(ref);
    ::unlink(path.UTF8String().c_str());
    std::lock_guard<std::mutex> lock(taker->mutex);
    taker->checked.emplace_back(Leaf(entry), made != 0 ? int16_t(made) : plat::fs::CheckRef(ref));
  }
  if (noticeClass == kDirEnumFinished)
    taker->finished = true;
}

} // namespace

TEST(DirEnumerateTest, EveryEntryAnswersFromItsListingUpToTheFinishingNotice) {
  // 16 entries come with the first notice, the last 5 with the finishing
  // one; both kinds are read once, by the listing.
  TempFolder dir;
  for (int i = 0; i < 21; ++i)
    dir.File("f" + std::to_string(i));
  CDirEnumerateRef e(new CDirEnumerate(dir.Spec(), false, false, true, true));
  auto taker = boost::make_shared<Taker>();
  taker->enumeration = e.get();
  e->SetListener(MakeCallback(Take, taker));
  e->StartAsync();
  ASSERT_TRUE(WaitUntil([&] { return taker->finished.load(); }));
  std::lock_guard<std::mutex> lock(taker->mutex);
  EXPECT_EQ(taker->checked.size(), 21u);
  for (const auto& [leaf, status] : taker->checked)
    EXPECT_EQ(status, 0) << leaf;
}

TEST(DirEnumerateTest, EmptyFolderAnswersNotYetThenNoMoreItems) {
  TempFolder dir;
  CDirEnumerateRef e(new CDirEnumerate(dir.Spec(), false, false, true));
  auto notices = Listen(*e);
  // Before the thread can have read it, and while it has not finished.
  ZFileSpec entry;
  std::vector<int32_t> answers;
  for (;;) {
    const bool finishedBefore = notices->finished.load();
    const int32_t status = e->GetNext(entry);
    answers.push_back(status);
    if (finishedBefore)
      break;
    EXPECT_TRUE(status == kDirEnumNotYet || status == kDirEnumNoMoreItems) << status;
    std::this_thread::yield();
  }
  EXPECT_EQ(answers.back(), kDirEnumNoMoreItems);
  EXPECT_EQ(e->GetNext(entry), kDirEnumNoMoreItems);
  std::lock_guard<std::mutex> lock(notices->mutex);
  ASSERT_EQ(notices->seen.size(), 1u);
  EXPECT_EQ(notices->seen[0].first, kDirEnumFinished);
}

TEST(DirEnumerateTest, AFolderThatCannotBeOpenedAnswersItsErrorEveryTime) {
  TempFolder dir;
  const ZFileSpec missing(Tarvo::CString(dir.Path("gone").c_str()));
  for (bool async : {false, true}) {
    CDirEnumerateRef e(new CDirEnumerate(missing, false, false, async));
    EXPECT_FALSE(e->IsActive());
    ZFileSpec entry;
    const int32_t first = e->GetNext(entry);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, kDirEnumNoMoreItems);
    EXPECT_EQ(e->GetNext(entry), first);
  }
}

TEST(DirEnumerateTest, CancellingAQueuedEnumerationTakesItOffTheQueue) {
  TempFolder busy, other;
  for (int i = 0; i < 20; ++i) {
    busy.File("b" + std::to_string(i));
    other.File("o" + std::to_string(i));
  }
  // The first listing holds the thread in its first notice.
  CDirEnumerateRef first(new CDirEnumerate(busy.Spec(), false, false, true));
  auto held = Listen(*first);
  held->holdFirst = true;
  first->StartAsync();
  ASSERT_TRUE(WaitUntil([&] { return held->holding.load(); }));
  EXPECT_TRUE(IsDirEnumerationThreadBusy());

  CDirEnumerateRef second(new CDirEnumerate(other.Spec(), false, false, true));
  auto notices = Listen(*second);
  second->StartAsync();
  second->Cancel();
  EXPECT_FALSE(second->IsActive());
  held->release = true;
  ASSERT_TRUE(WaitUntil([&] { return held->finished.load(); }));
  ZFileSpec entry;
  EXPECT_EQ(second->GetNext(entry), kDirEnumNoMoreItems);
  EXPECT_TRUE(WaitUntil([&] { return !IsDirEnumerationThreadBusy(); }));
  std::lock_guard<std::mutex> lock(notices->mutex);
  EXPECT_TRUE(notices->seen.empty());
}

namespace {

/// A listing whose folder fails to read after its first 20 entries.
class FailingEnumeration : public CDirEnumerate {
public:
  using CDirEnumerate::CDirEnumerate;

protected:
  int32_t ReadBatch(std::vector<plat::fs::DirEntry>& out) override {
    if (fBatches++ > 0)
      return -36; // an I/O error
    std::vector<plat::fs::DirEntry> all;
    const int32_t err = CDirEnumerate::ReadBatch(all);
    out.insert(out.end(), all.begin(), all.begin() + std::min<size_t>(20, all.size()));
    return err == 0 && all.size() > 20 ? 0 : err;
  }

private:
  int fBatches = 0;
};

} // namespace

TEST(DirEnumerateTest, AReadErrorOnTheThreadStaysTheStatusAfterTheEntriesRead) {
  TempFolder dir;
  for (int i = 0; i < 30; ++i)
    dir.File("f" + std::to_string(i));
  CDirEnumerateRef e(new FailingEnumeration(dir.Spec(), false, false, true));
  auto notices = Listen(*e);
  e->StartAsync();
  ASSERT_TRUE(WaitUntil([&] { return notices->finished.load(); }));
  ZFileSpec entry;
  int got = 0;
  int32_t status;
  while ((status = e->GetNext(entry)) == 0)
    ++got;
  EXPECT_EQ(got, 20);
  EXPECT_EQ(status, -36);
  EXPECT_EQ(e->GetNext(entry), -36);

  // Synchronously the error comes after the entries read with it.
  CDirEnumerateRef s(new FailingEnumeration(dir.Spec(), false, false, false));
  got = 0;
  while ((status = s->GetNext(entry)) == 0)
    ++got;
  EXPECT_EQ(got, 20);
  EXPECT_EQ(status, -36);
}

namespace {

/// A listing whose reading throws, as a failing listener or file system
/// call would.
class ThrowingEnumeration : public CDirEnumerate {
public:
  using CDirEnumerate::CDirEnumerate;

protected:
  int32_t ReadBatch(std::vector<plat::fs::DirEntry>&) override {
    throw Tarvo::CError("the folder went away", true, false);
  }
};

} // namespace

TEST(DirEnumerateTest, AListingThatThrowsEndsWithAnErrorAndTheThreadGoesOn) {
  TempFolder dir;
  for (int i = 0; i < 5; ++i)
    dir.File("f" + std::to_string(i));
  CDirEnumerateRef bad(new ThrowingEnumeration(dir.Spec(), false, false, true));
  auto notices = Listen(*bad);
  bad->StartAsync();
  ASSERT_TRUE(WaitUntil([&] { return notices->finished.load(); }));
  ZFileSpec entry;
  EXPECT_EQ(bad->GetNext(entry), -36);

  CDirEnumerateRef good(new CDirEnumerate(dir.Spec(), false, false, true));
  auto after = Listen(*good);
  good->StartAsync();
  ASSERT_TRUE(WaitUntil([&] { return after->finished.load(); }));
  int got = 0;
  while (good->GetNext(entry) == 0)
    ++got;
  EXPECT_EQ(got, 5);
}

// What writes killed in a folder left there goes once a listing has seen
// it, in a run that never writes into the folder: a metadata write's
// temporary nobody holds, a partial copy of a process that is gone. A
// temporary a living write holds stays, and so does every other file.
TEST(DirEnumerateTest, AListingRemovesWhatKilledWritesLeftThere) {
  TempFolder dir;
  dir.File("photo.jpg");
  dir.File(".photo.jpg.xmp-Ab3dE9");
  dir.File(".held.jpg.xmp-Xy7zQ2");
  dir.File(".hidden");
  // A process that is gone: one that ran and was reaped.
  pid_t gone = 0;
  char truePath[] = "/bin/true";
  char* argv[] = {truePath, nullptr};
  ASSERT_EQ(posix_spawn(&gone, truePath, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(gone, &status, 0), gone);
  const std::string copy = ".more.jpg.copy-" + std::to_string(gone) + "-1-ab";
  dir.File(copy);
  const int held = open(dir.Path(".held.jpg.xmp-Xy7zQ2").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  {
    CDirEnumerateRef e(new CDirEnumerate(dir.Spec(), false, false, false));
    ZFileSpec entry;
    while (e->GetNext(entry) == 0) {
    }
  }
  close(held);
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"photo.jpg", ".held.jpg.xmp-Xy7zQ2", ".hidden"}));
}

TEST(DirEnumerateTest, AnUnreadableFolderAnswersWhyItCouldNotBeOpened) {
  TempFolder dir;
  const ZFileSpec missing(Tarvo::CString(dir.Path("gone").c_str()));
  EXPECT_EQ(CDirEnumerateRef(new CDirEnumerate(missing, false, false, true))->GetOpenError(), -43);
  EXPECT_EQ(CDirEnumerateRef(new CDirEnumerate(dir.Spec(), false, false, true))->GetOpenError(), 0);
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads a folder of mode 000";
  const std::string locked = dir.Path("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0), 0);
  const ZFileSpec spec(Tarvo::CString(locked.c_str()));
  EXPECT_EQ(CDirEnumerateRef(new CDirEnumerate(spec, false, false, true))->GetOpenError(), -54);
  ::chmod(locked.c_str(), 0700);
}

namespace {

/// Set in the child program of the exit test below.
constexpr const char* kExitProbe = "KELVRA_DIRENUM_EXIT_PROBE";
constexpr const char* kOutlived = "the listing thread still ran when exit destroyed the statics";

/// A static of the child program, destroyed by exit after main returned.
struct ExitSentinel {
  ~ExitSentinel() {
    if (IsDirEnumerationThreadBusy()) {
      std::fprintf(stderr, "%s\n", kOutlived);
      std::fflush(stderr);
      std::_Exit(3);
    }
  }
};

/// Holds the thread in its first notice until a shutdown takes the thread.
void HoldUntilShutdown(int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
  static_cast<std::atomic<bool>*>(data.get())->store(true);
  WaitUntil([] { return !IsDirEnumerationThreadBusy(); });
}

} // namespace

TEST(DirEnumerateTest, TheTestProgramStopsTheListingThreadBeforeExitDestroysItsStatics) {
  if (std::getenv(kExitProbe) != nullptr) {
    // The child: a listing still held on the thread when the last test
    // ends.
    static ExitSentinel sentinel;
    TempFolder dir;
    for (int i = 0; i < 20; ++i)
      dir.File("f" + std::to_string(i));
    CDirEnumerateRef held(new CDirEnumerate(dir.Spec(), false, false, true));
    auto holding = boost::make_shared<std::atomic<bool>>(false);
    held->SetListener(MakeCallback(HoldUntilShutdown, holding));
    held->StartAsync();
    ASSERT_TRUE(WaitUntil([&] { return holding->load(); })) << "the listing's first notice";
    return;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string output = std::filesystem::temp_directory_path().string() + "/exit-probe.log";
  std::string filter = "--gtest_filter=";
  filter += ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
  filter += std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<std::string> environment{std::string(kExitProbe) + "=1"};
  for (char** e = environ; *e != nullptr; ++e)
    environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = self;
  char* argv[] = {program.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the child test program did not end";
  std::ifstream in(output);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  EXPECT_EQ(log.find(kOutlived), std::string::npos) << log;
  EXPECT_NE(log.find("[  PASSED  ] 1 test."), std::string::npos) << log;
}

// Shutdown is final for the process: keep this test last.
TEST(DirEnumerateTest, ShutdownEndsTheThreadAndLaterListingsReadNothing) {
  // The shutdown lasts for the process: it runs in a child process of its
  // own, so that the other tests may run before or after it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          TempFolder dir;
          dir.File("a");
          CDirEnumerateRef warm(new CDirEnumerate(dir.Spec(), false, false, true));
          auto notices = Listen(*warm);
          warm->StartAsync();
          EXPECT_TRUE(WaitUntil([&] { return notices->finished.load(); }));
          ShutdownDirEnumeration();
          EXPECT_FALSE(IsDirEnumerationThreadBusy());
          CDirEnumerateRef late(new CDirEnumerate(dir.Spec(), false, false, true));
          ZFileSpec entry;
          EXPECT_EQ(late->GetNext(entry), kDirEnumNoMoreItems);
          // Synchronous listings still work.
          EXPECT_EQ(ListSync(dir.Spec(), false, false), std::set<std::string>{"a"});
        } // the folder goes before the child leaves by exit
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
