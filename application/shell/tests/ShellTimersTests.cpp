//===- application/shell/tests/ShellTimersTests.cpp -----------------------===//
//
// The idle-time loader's stages, the job-status texts of the browser
// windows and the automatic cache export, on the manual clock.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/shell/ShellLibraries.h"
#include "application/shell/ShellTimers.h"
#include "application/shell/tests/AppFixture.h"
#include "application/shell/tests/DialogServicesFake.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CManualClock.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;
using Tarvo::CSystemTime;

// Collects what the fakes below are asked to do and holds the answers they give. It is static so
// that the capture-free start entry can write to it as well.
struct Seen {
  static inline std::vector<std::string> stages;
  static inline std::map<int32_t, int32_t> jobs;
  static inline std::vector<std::string> texts;
  static inline int exports = 0;
  static inline int lookups = 0;
  static inline bool hasFolder = false;
  /// The folder the current window shows.
  static inline KelvraCore::KelvraNodeRef shown;
  // The folder node is left out. The test that sets it drops it itself, before it unregisters the
  // file system extension.
  static void Reset() {
    stages.clear();
    jobs.clear();
    texts.clear();
    exports = lookups = 0;
    hasFolder = false;
  }
};

class Timers : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    Seen::Reset();
    FileInfoLibraryEntries fileInfo;
    // Answers 0, a successful start, and leaves a mark that the stage has run.
    fileInfo.start = [](void*) {
      Seen::stages.push_back("File Info");
      return int32_t{0};
    };
    fPreviousFileInfo = SetFileInfoLibraryEntries(fileInfo);
  }
  void TearDown() override {
    // Ends the library while the recording entry is still installed. If it stayed started, the
    // loader of the next test would find it running and "File Info" would not be recorded.
    TerminateFileInfoLibrary();
    SetFileInfoLibraryEntries(fPreviousFileInfo);
    AppTest::TearDown();
  }
  /// What the timers ask of the browser and the core, recorded.
  struct Browser : FakeBrowser {
    void RefreshGloamPresetMenus() override { Seen::stages.push_back("presets"); }
    void SetJobStatusText(ShellDocument*, const CString& text) override { Seen::texts.push_back(text.UTF8String()); }
    // Counted even when there is no document, so the tests can use the count as proof that the
    // export timer has fired.
    ShellDocument* CurrentBrowserDocument(const DocumentHost&) override {
      ++Seen::lookups;
      return Seen::hasFolder ? AnyBrowserDocument() : nullptr;
    }
    KelvraCore::KelvraNodeRef FolderNodeOf(ShellDocument*) override { return Seen::shown; }
  } browser;
  struct Core : FakeSystem {
    // Indexing the map creates a missing kind with the value 0, so a test lists just the kinds
    // that have work.
    int32_t PendingJobCount(int32_t kind) override { return Seen::jobs[kind]; }
    void ExportFolderCache(const KelvraCore::KelvraNodeRef&) override { ++Seen::exports; }
  } core;
  ApplicationServices Recorded() { return Faked(ApplicationServices(nullptr, nullptr, &associations), &browser, &core); }

  /// An application through RunStart, its timers on the manual clock.
  std::unique_ptr<PApplication> Started() {
    auto app = std::make_unique<PApplication>(kAppDomain, DocumentHost(), Recorded());
    app->Initialize();
    app->Open();
    EXPECT_TRUE(app->RunStart());
    return app;
  }
  /// The file-type associations' load is recorded.
  struct Associations : FakeDialogServices {
    void LoadFileAssociations() override { Seen::stages.push_back("associations"); }
  } associations;
  static void Finish(PApplication& app) {
    app.Close();
    app.Exit();
  }

  FileInfoLibraryEntries fPreviousFileInfo;
  // Time stands still until a test advances it, which makes limits such as 5.9 against 6.0 seconds
  // exact.
  Tarvo::CManualClock fClock;
};

TEST_F(Timers, TheIdleLoaderWaitsSixSecondsThenRunsItsStagesASecondApart) {
  PApplication app(kAppDomain, {}, Recorded());
  IdleTimeLoader loader(app.Services());
  EXPECT_EQ(IdleTimeLoader::Get(), &loader);
  EXPECT_TRUE(loader.IsRunning());
  // The lists are cumulative: a row holds all stages run up to that time, so a stage that ran
  // twice or too early would show.
  const struct {
    double at; // seconds after the loader was made
    std::vector<std::string> stages;
  } steps[] = {
      {0.0, {}},
      {5.9, {}},
      {6.0, {"associations"}},
      {6.9, {"associations"}},
      {7.0, {"associations", "File Info"}},
      {7.5, {"associations", "File Info"}},
      {8.2, {"associations", "File Info", "presets"}},
  };
  const CSystemTime start = fClock.Now();
  for (const auto& step : steps) {
    // Advance takes a distance, not a time, so the target is converted: going from 7.0 to 7.5
    // advances by 0.5.
    fClock.Advance(start + CSystemTime(step.at) - fClock.Now());
    loader.Process();
    EXPECT_EQ(Seen::stages, step.stages) << step.at;
  }
  // Running the third stage does not end the loader. It notices that nothing is left on a later
  // Process call, here at 9.5 seconds.
  EXPECT_TRUE(loader.IsRunning());
  fClock.Advance(start + CSystemTime(9.5) - fClock.Now());
  loader.Process();
  EXPECT_FALSE(loader.IsRunning()) << "done after the third stage";
  EXPECT_EQ(Seen::stages.size(), 3u);
}

TEST_F(Timers, TheIdleLoaderWaitsForItsNextStageOnATimerNotAsARunningIdler) {
  PApplication app(kAppDomain, {}, Recorded());
  IdleTimeLoader loader(app.Services());
  const CSystemTime start = fClock.Now();
  loader.Process();
  // Process found no stage due and switched the idler off; from here a timer has to wake it.
  EXPECT_FALSE(loader.IsRunning()) << "nothing due: the loop may sleep";
  fClock.Advance(start + CSystemTime(5.9) - fClock.Now());
  EXPECT_FALSE(loader.IsRunning());
  fClock.Advance(start + CSystemTime(6.0) - fClock.Now());
  // No Process call came in between, so it was the clock alone that set the loader running again.
  EXPECT_TRUE(loader.IsRunning()) << "the first stage is due";
  loader.Process();
  EXPECT_EQ(Seen::stages, (std::vector<std::string>{"associations"}));
  EXPECT_TRUE(loader.IsRunning()) << "a stage ran: it asks again at once";
  loader.Process();
  EXPECT_FALSE(loader.IsRunning()) << "the next one is a second away";
  // Measured from the stage that ran at 6.0 seconds, which makes the second one due at 7.0.
  fClock.Advance(CSystemTime(1.0));
  EXPECT_TRUE(loader.IsRunning());
}

TEST_F(Timers, TheJobStatusShowsTheBreakdownClearsItOnceWhenTheQueuesDrainAndRestsUntilWorkIsQueued) {
  std::unique_ptr<PApplication> app = Started();
  ASSERT_EQ(app->BrowserDocumentCount(), 1u);
  ASSERT_NE(IdleTimeLoader::Get(), nullptr);

  fClock.Advance(CSystemTime(0.25));
  EXPECT_TRUE(Seen::texts.empty()) << "nothing pending, nothing shown";

  // Two thumbnails and one cache export; kind 9 counts everything, less
  // kinds 7 and 1.
  Seen::jobs = {{9, 4}, {3, 2}, {1, 1}};
  fClock.Advance(CSystemTime(1.0));
  EXPECT_TRUE(Seen::texts.empty()) << "the timer rests until the core queues work";
  JobsQueued();
  // A repeated notice while the timer is already on changes nothing: one text follows, not two.
  JobsQueued();
  fClock.Advance(CSystemTime(0.25));
  ASSERT_EQ(Seen::texts, (std::vector<std::string>{"2 thumbnail extractions, 1 cache export"}));
  EXPECT_EQ(app->GetMaxJobCount(), 3);

  // No kind 7 or 1 this time, so all 7 count: 1 + 3 + 1 + 2. The text keeps a fixed order with the
  // metadata writes last, and the noun is singular for a count of 1.
  Seen::jobs = {{9, 7}, {4, 1}, {5, 3}, {6, 1}, {0, 2}};
  fClock.Advance(CSystemTime(0.25));
  EXPECT_EQ(Seen::texts.back(),
            "1 XMP extraction, 3 preview extractions, 1 full size extraction, 2 metadata writes");
  EXPECT_EQ(app->GetMaxJobCount(), 7);

  Seen::jobs.clear();
  fClock.Advance(CSystemTime(0.25));
  // The third entry is the empty text that clears the display. Without it the last breakdown would
  // stay visible after the work is done.
  ASSERT_EQ(Seen::texts.size(), 3u);
  EXPECT_EQ(Seen::texts.back(), "") << "cleared once";
  fClock.Advance(CSystemTime(1.0));
  EXPECT_EQ(Seen::texts.size(), 3u) << "and then left alone";
  // The maximum starts again from 0 once the queues are empty.
  EXPECT_EQ(app->GetMaxJobCount(), 0);
  Seen::jobs = {{9, 1}, {0, 1}};
  JobsQueued();
  fClock.Advance(CSystemTime(0.25));
  EXPECT_EQ(Seen::texts.back(), "1 metadata write") << "work queued again";
  Finish(*app);
  EXPECT_EQ(IdleTimeLoader::Get(), nullptr);
}

TEST_F(Timers, JobStatusLevelZeroStopsTheTimerForTheRun) {
  Prefs().SetString(CString("JobStatusLevel"), CString("0"));
  std::unique_ptr<PApplication> app = Started();
  Seen::jobs = {{9, 2}, {3, 2}};
  fClock.Advance(CSystemTime(0.25));
  // Raising the level after a tick at level 0 does not bring the timer back, and neither does
  // newly queued work.
  Prefs().SetString(CString("JobStatusLevel"), CString("1"));
  JobsQueued();
  fClock.Advance(CSystemTime(2.0));
  EXPECT_TRUE(Seen::texts.empty());
  Finish(*app);
}

TEST_F(Timers, TheAutomaticExportRunsOnceTwoSecondsAfterAChangeWhenItIsOn) {
  std::unique_ptr<PApplication> app = Started();

  Prefs().SetAutoExportCaches(false, true);
  // With the preference off this starts nothing, so the count of lookups stays at 0 however long
  // the clock runs.
  app->StartAutoExportTimer();
  fClock.Advance(CSystemTime(3.0));
  EXPECT_EQ(Seen::lookups, 0) << "off: no timer";

  Prefs().SetAutoExportCaches(true, true);
  Seen::hasFolder = true;
  app->StartAutoExportTimer();
  app->StartAutoExportTimer(); // a second start while ticking changes nothing
  fClock.Advance(CSystemTime(1.9));
  EXPECT_EQ(Seen::lookups, 0);
  // Now 2.1 seconds after the start. The two starts above led to a single lookup.
  fClock.Advance(CSystemTime(0.2));
  EXPECT_EQ(Seen::lookups, 1);
  // The document exists but its folder node is null, so the timer fires and then has nothing to
  // export.
  EXPECT_EQ(Seen::exports, 0) << "no folder node: nothing exported";
  fClock.Advance(CSystemTime(5.0));
  EXPECT_EQ(Seen::lookups, 1) << "one shot per start";
  // The timer has to be started again after it fired; this time it is due at exactly 2 seconds.
  app->StartAutoExportTimer();
  fClock.Advance(CSystemTime(2.0));
  EXPECT_EQ(Seen::lookups, 2);
  Finish(*app);
}

TEST_F(Timers, AChangedFolderIsExportedButNeverTheDesktop) {
  // Registered before the node is asked for, since the node comes from a file system URI.
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::KelvraNodeRef& shown = Seen::shown;
  const std::string folder = std::string(std::getenv("HOME")) + "/ExportedFolder";
  std::filesystem::create_directories(folder);
  std::unique_ptr<PApplication> app = Started();
  Prefs().SetAutoExportCaches(true, true);
  Seen::hasFolder = true;

  shown = KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)));
  ASSERT_TRUE(shown);
  app->StartAutoExportTimer();
  fClock.Advance(CSystemTime(2.1));
  EXPECT_EQ(Seen::exports, 1);

  shown = KelvraCore::KelvraNode::GetDesktopNode();
  ASSERT_TRUE(shown);
  app->StartAutoExportTimer();
  fClock.Advance(CSystemTime(2.1));
  // The timer ran again for the desktop node, but the count stays at the 1 from the folder before.
  EXPECT_EQ(Seen::exports, 1) << "the desktop folder is not exported";
  // The reference is static, so it would otherwise keep the node beyond the application and the
  // extension that is unregistered below.
  shown.reset();
  Finish(*app);
  std::filesystem::remove_all(folder);
  KelvraCore::UnregisterFileSystemExtension();
}

} // namespace
} // namespace KelvraUI::testing
