//===- application/shell/tests/ApplicationTests.cpp -----------------------===//
//
// The application object's life: the single copy, the logged start-up with
// its timed steps, the system checks, the first window and the logged
// shut-down.
//
//===----------------------------------------------------------------------===//
#include <optional>

#include "application/shell/tests/AppFixture.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/tests/ExportServicesFake.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "common/FolderUtilities.h"
#include "framework/files/CVolEntry.h"
#include "platform/appevents/PlatAppEvents.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;
using Lines = std::vector<std::string>;
namespace ae = plat::appevents;

// The product fits in an int and is then widened, so 509 * kMiB and the like are computed in 64
// bits. By it 510 MiB is 534773760 bytes and 400 MiB is 419430400, which is why the tests of the
// limits use 534773759 and 419430399 for one byte less.
constexpr uint64_t kMiB = 1024 * 1024;

// Runs the application either whole, through RunMain, or step by step on a local PApplication. The
// main event queue and the waiting Apple events do not belong to a single test, so both are
// emptied around each one: a quit that one test leaves unread must not end the loop of the next.
class Application : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    ae::FlushWaitingAppleEvents();
  }
  void TearDown() override {
    // Emptied before the base class tears down, the reverse of the order in SetUp.
    ae::FlushWaitingAppleEvents();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    AppTest::TearDown();
  }
  /// The user quits once the loop runs.
  static void QueueQuit() {
    // Sent before the application exists and without asking for a reply, so the event has to wait
    // until the loop takes it. A test that calls RunMain without it relies on the program closing
    // by itself.
    ae::AppleEvent quit;
    ae::AECreateAppleEvent(ae::kCoreEventClass, ae::kAEQuitApplication, nullptr, -1, 0, &quit);
    ae::AESend(&quit, nullptr, ae::kAENoReply, 0, 0, nullptr, nullptr);
  }
  /// The program's life as main runs it; the application is gone after.
  void RunMain() {
    // Main returns once the program has ended, and deleting the object is the caller's part. Tests
    // that look at the state between two steps cannot use this and make their own PApplication.
    Tarvo::CApplication* app = new PApplication(nullptr, {}, Faked());
    app->Main();
    delete app;
  }
};

// The log up to and including the system checks. Times are written as "# ms" so that the
// comparison does not depend on the speed of the machine. The text is compared letter by letter,
// spelling and leading spaces included: whoever changes a logged line changes it here too.
const Lines kStartup = {
    "Start",
    "MigratePreferences",
    "Load ZString file for strings",
    "Load ZString file for shortcuts",
    "    Registering dialog builders: # ms",
    "    Creating default workspaces: # ms",
    "Init Zib Libraries",
    "    InitializeZIBLibs: # ms",
    "Init Kelvra Core",
    "Initalized Kelvra Core",
    "    InitializeFBCore: # ms",
    "    InitializeFavoritesExtension: # ms",
    "    KelvraScripting::Initialize (core): # ms",
    "    KelvraCore::FBCoreLateInitalize: # ms",
    "TovikCrashReporterInitialize()",
    "Check the system requirements",
    "Check Requirements",
    "Check physical RAM",
    "Check free disk space",
    "Check operating system",
};
// Kept apart from kStartup because a start refused at the system checks logs none of these lines
// and goes straight on to kShutdown.
const Lines kStarted = {
    "    Favorites::Loading: # ms",
    "    KelvraScripting::Initialize: # ms",
    "    Favorites::AfterScriptingInitialize: # ms",
    "Init Completed",
    "    HandleOpenApplication: # ms",
    "    KelvraScripting::Initialize (part II): # ms",
    "Cannot create Client from tollbox",
    "    TbConnection::Initialize: # ms",
    "Registering Kelvra URL Protocol",
};
// Logged after a normal run and after a refused start alike, which is why "Init Really Completed"
// heads this list and does not end kStarted.
const Lines kShutdown = {
    "Init Really Completed",
    "SaveGlobalMRUFolders()",
    "ClearGlobalMRUFolders()",
    "RequestManager::Terminate()",
    "KelvraCache::MustReleaseChildren()",
    "KelvraNode::ClearNodeCache()",
    "PlacesModel::Terminate()",
    "KelvraScripting::Terminate()",
    "Save panel registry",
    "ShutdownFBCore()",
    "Velmira::ExitQuickTime()",
    "CleanUpOpenWithAppCache()",
    "TerminateFileInfo()",
    "TerminateVYQ()",
    "TerminateZIBLibs()",
    "TbConnection::Terminate()",
    "CApplication::Exit()",
    "Quitting Kelvra",
    "PPreferences::Terminate()",
    "WriteKeywordsToDisk()",
    "WriteMetadataToDisk()",
    "fBrowserDocs.DeleteAndRemoveAll()",
    "fCopyProgressDialogs.DeleteAndRemoveAll()",
    "fProgressDialogs.DeleteAndRemoveAll()",
    "fBuildCacheStatusDialogs.DeleteAndRemoveAll()",
    "Delete and free all workspaces",
    "Close Log",
};

// Takes pointers so that the lists are not copied into the initializer list; they are constants of
// this file and outlive the call. The lines come out in the order of the parts.
Lines Join(std::initializer_list<const Lines*> parts) {
  Lines all;
  for (const Lines* p : parts)
    all.insert(all.end(), p->begin(), p->end());
  return all;
}

TEST_F(Application, StartsOpensItsWindowAndShutsDownInTheLoggedOrder) {
  Tarvo::CDirectory temp;
  ASSERT_TRUE(KelvraCommon::FolderUtilities::GetKelvraTempFolder(temp, true));
  const std::string tempPath = temp.Path().UTF8String();
  // A file inside makes the folder non-empty, so the check at the end passes only if the contents
  // are removed along with it.
  std::ofstream(tempPath + "/left-over") << "x";
  // Has to come before RunMain, which does not return until the program has ended.
  QueueQuit();
  RunMain();
  // Compares the whole log, so a line that is missing, added or moved fails the test, not just one
  // that reads differently.
  EXPECT_EQ(LogLines(), Join({&kStartup, &kStarted, &kShutdown}));
  ASSERT_EQ(Fakes::opened.size(), 1u);
  EXPECT_EQ(Fakes::opened[0].kind, BrowserTarget::kStartup);
  EXPECT_EQ(Fakes::closed, 1);
  EXPECT_EQ(Fakes::coreStarts, 1);
  EXPECT_EQ(Fakes::coreStops, 1);
  EXPECT_TRUE(Fakes::asked.empty());
  EXPECT_EQ(PApplication::Get(), nullptr);
  // The program's temporary folder goes at exit, with what it held.
  EXPECT_FALSE(std::filesystem::exists(tempPath)) << tempPath;
  // The settings were written when the store ended.
  EXPECT_TRUE(plat::app::CopyPreference(kAppDomain, "CreateLog").has_value());
}

TEST_F(Application, ASecondCopyStopsBeforeItWritesAnything) {
  Fakes::otherCopy = true;
  // The second copy should end without reading this event. It is queued so that a copy that
  // wrongly went on would still leave its loop, and the test would fail instead of hanging.
  QueueQuit();
  RunMain();
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
  EXPECT_EQ(Fakes::coreStarts, 0);
  EXPECT_TRUE(Fakes::opened.empty());
}

// Each limit is tried at its last warning value and its first accepted one. The limit itself does
// not warn: 510 MiB of memory, 400 MiB of disk and version 10.4.8 all pass.
TEST_F(Application, SystemChecksWarnBelowTheirLimits) {
  struct Case {
    bool warns;
    bool expected;
    const char* what;
  };
  // A size of 0 means that the query gave nothing, and that must not be taken for a machine
  // without memory or disk. Versions are packed one hexadecimal digit to a part after the 10, so
  // 0x1047 is 10.4.7 and compares below 0x1048.
  const Case cases[] = {
      {PhysicalMemoryWarns(509 * kMiB), true, "509 MiB"},
      {PhysicalMemoryWarns(534773759), true, "one byte under 510 MiB"},
      {PhysicalMemoryWarns(510 * kMiB), false, "510 MiB"},
      {PhysicalMemoryWarns(16ull << 30), false, "16 GiB"},
      {PhysicalMemoryWarns(0), false, "no answer"},
      {FreeDiskWarns(419430399), true, "one byte under 400 MiB"},
      {FreeDiskWarns(400 * kMiB), false, "400 MiB"},
      {FreeDiskWarns(0), false, "the query failed"},
      {SystemVersionWarns(0x1047), true, "10.4.7"},
      {SystemVersionWarns(0x1048), false, "10.4.8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.warns, c.expected) << c.what;
}

// No quit is queued here: the refused warning has to end the program by itself.
TEST_F(Application, ANoToASystemWarningClosesBeforeAnyWindowAndStillShutsDown) {
  Fakes::memory = 509 * kMiB;
  Fakes::answerYes = false;
  RunMain();
  ASSERT_EQ(Fakes::asked.size(), 1u);
  EXPECT_EQ(Fakes::asked[0], "At least 512 MB of physical memory is required.");
  EXPECT_TRUE(Fakes::opened.empty());
  // Nothing of kStarted may appear between the two parts, so the refusal skips the rest of the
  // start but none of the shut-down.
  EXPECT_EQ(LogLines(), Join({&kStartup, &kShutdown}));
  // The core is started before the checks run, so a refusal after them still has to stop it.
  EXPECT_EQ(Fakes::coreStops, 1);
}

TEST_F(Application, EveryWarningAskedAndAnsweredYesGoesOn) {
  // All three values lie below their limits. The questions come in the order memory, disk,
  // version, and the indexes into Fakes::asked rely on that.
  Fakes::memory = 509 * kMiB;
  Fakes::freeDisk = 10 * kMiB;
  Fakes::version = 0x1047;
  QueueQuit();
  RunMain();
  ASSERT_EQ(Fakes::asked.size(), 3u);
  // The text goes on with the amount of free space, so only its beginning is compared. The next
  // check makes sure that the placeholder ^0 was replaced by that amount.
  EXPECT_EQ(Fakes::asked[1].rfind("There is only ", 0), 0u) << Fakes::asked[1];
  EXPECT_EQ(Fakes::asked[1].find("^0"), std::string::npos) << Fakes::asked[1];
  EXPECT_EQ(Fakes::asked[2], "This application requires at least Mac OS X 10.4.8.");
  EXPECT_EQ(Fakes::opened.size(), 1u);

  // Once the box was ticked the questions are not asked again.
  Fakes::asked.clear();
  // Sets the preference directly in place of ticking the box. The three faked values stay below
  // their limits, so the silence of the second run can come only from this preference.
  Prefs().SetBool(CString("DNSASystemRequirements"), true);
  QueueQuit();
  RunMain();
  EXPECT_TRUE(Fakes::asked.empty());
  // Fakes::opened was not cleared between the runs, so it holds one window from each.
  EXPECT_EQ(Fakes::opened.size(), 2u);
}

TEST_F(Application, AStealthStartOpensNoWindowUntilReopened) {
  // No quit is queued: with -exit the program closes itself after the start, and the log must
  // still show the full way through to the exit.
  SetArgs({"-exit"});
  RunMain(); // closes itself once started
  EXPECT_TRUE(Fakes::opened.empty());
  EXPECT_TRUE(InOrder(LogLines(), {"Init Completed", "Init Really Completed", "CApplication::Exit()"}));

  SetArgs({"-stealth"});
  // Driven by hand instead of through Main, so that the windows can be counted between opening,
  // reopening and closing.
  PApplication app(kAppDomain, {}, Faked());
  app.Open();
  app.HandleOpenApplication();
  EXPECT_TRUE(Fakes::opened.empty());
  // The stealth option holds back the window of the start only; a reopen is a request by the user
  // and gets one.
  app.HandleReopenApplication();
  EXPECT_EQ(Fakes::opened.size(), 1u);
  app.HandleReopenApplication(); // a window is open: nothing more
  EXPECT_EQ(Fakes::opened.size(), 1u);
  app.Close();
  EXPECT_EQ(Fakes::closed, 1);
}

TEST_F(Application, TheFirstStartLoadsTheFirstWindowsExportServicesOnceAndTheCloseDeletesTheProgressWindow) {
  // Static because the member functions of a local struct cannot use the automatic variables of
  // the function around them. Statics keep their values when the test is repeated, hence the
  // clearing below.
  static std::vector<ShellDocument*> loaded;
  static int deleted = 0;
  loaded.clear();
  deleted = 0;
  struct Exporting : FakeExportServices {
    void LoadExportServices(ShellDocument* document) override { loaded.push_back(document); }
    void DeleteExportProgressWindow() override { ++deleted; }
  } exports;
  struct Case {
    bool installedBefore;
    size_t loads;
  };
  // Without the preference the start loads the services once; with it already set, not at all.
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    loaded.clear();
    deleted = 0;
    PApplication app(kAppDomain, {}, Faked(ApplicationServices(nullptr, &exports, nullptr)));
    app.Initialize();
    app.Open();
    // Set or removed after Open and before RunStart, because it is RunStart that reads it to
    // decide on the load.
    if (c.installedBefore)
      Prefs().SetBool(CString("exportServicesInstalled"), true);
    else
      Prefs().RemoveValue(CString("exportServicesInstalled"), false);
    ASSERT_TRUE(app.RunStart());
    ASSERT_EQ(app.BrowserDocumentCount(), 1u);
    ASSERT_EQ(loaded.size(), c.loads) << "installed before: " << c.installedBefore;
    if (c.loads != 0)
      EXPECT_EQ(loaded[0], app.BrowserDocuments().front()) << "the first browser document's window";
    // Starts as false, so the check needs the preference both to be found and to be true. It holds
    // after either case: the first start sets the mark and a later one leaves it.
    bool installed = false;
    EXPECT_TRUE(Prefs().GetBool(CString("exportServicesInstalled"), installed) && installed);
    // Still zero after the whole start, so the single deletion counted below belongs to Close.
    EXPECT_EQ(deleted, 0);
    app.Close();
    EXPECT_EQ(deleted, 1) << "the close deletes the export progress window";
  }
}

TEST_F(Application, ItsServicesNameItWhileItRunsAndItsDocumentHostsFromItsConstruction) {
  // What the application hands on: what a holder of its services reaches,
  // against what services no application holds reach.
  const ApplicationServices composed = Faked();
  // Built in place inside the optional, so that reset() can end the application in the middle of
  // the test and what is left afterwards can be checked.
  std::optional<PApplication> app(std::in_place, kAppDomain, DocumentHost{}, composed);
  // A reference to the application's own services, not a copy: that is how the checks after
  // Initialize see the new value. It is not to be used after app.reset().
  const ApplicationServices& handed = app->Services();
  EXPECT_EQ(handed.Application(), nullptr) << "not before Initialize, as PApplication::Get()";
  EXPECT_EQ(&handed.Documents(), &app->Documents()) << "the hosts from the construction on";
  app->Initialize();
  EXPECT_EQ(handed.Application(), &*app);
  EXPECT_EQ(handed.Application(), PApplication::Get());
  EXPECT_EQ(&handed.Documents(), &app->Documents());
  EXPECT_EQ(UnsetServices().Application(), nullptr);
  EXPECT_NE(&UnsetServices().Documents(), &app->Documents());
  // The application was given these services at its construction but must not write into them, or
  // two holders of one composition would see each other's application.
  EXPECT_EQ(composed.Application(), nullptr) << "the application names itself in its own copy only";
  EXPECT_NE(&composed.Documents(), &app->Documents());
  app.reset();
  EXPECT_EQ(PApplication::Get(), nullptr);
}

TEST_F(Application, ItsUndoStackIsMadeWithItsOwnDocumentHosts) {
  // The stack asks the browser which document a show in front stands for
  // by the presentations of the hosts it was made with.
  struct Recorded : FakeBrowser {
    Tarvo::CTaskStack* MakeTaskStack(const DocumentHost& documents) override {
      // Notes the address and leaves the making to the base fake. Comparing addresses below shows
      // that the very same hosts were handed over, not equal ones.
      handed = &documents;
      return FakeBrowser::MakeTaskStack(documents);
    }
    const DocumentHost* handed = nullptr;
  } browser;
  PApplication app(kAppDomain, {}, Faked({}, &browser));
  // The caller owns the stack. It is declared after the application, so it is destroyed before the
  // hosts it was made with.
  std::unique_ptr<Tarvo::CTaskStack> stack(app.MakeTaskStack());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(browser.handed, &app.Documents());
}

TEST_F(Application, QuittingDuringAnExportAsksAndAScriptMayKeepTheProgramOpen) {
  static bool exporting = true;
  static bool scriptStops = false;
  static std::vector<std::string> events;
  struct Grouped : FakeBrowser {
    // This is the number that ConfirmClose is expected to store as WindowGroupCount further down.
    int32_t WindowGroupSize(ShellDocument*) override { return 2; }
  } browser;
  struct Exporting : FakeExportServices {
    bool ExportJobsRunning(const std::vector<ShellDocument*>&) override { return exporting; }
  } exports;
  struct Closing : FakeScriptServices {
    bool SendScriptAppEvent(const char* name) override {
      events.emplace_back(name);
      // True asks the program to stay open. The name is noted first, so a refused close shows up
      // in events as well.
      return scriptStops;
    }
  } scripts;
  PApplication app(kAppDomain, {}, Faked(ApplicationServices(&scripts, &exports, nullptr), &browser));
  app.Initialize();
  app.Open();
  app.NewBrowserWindow();
  ASSERT_EQ(app.BrowserDocumentCount(), 1u);

  // The export question comes before the scripts are told: after a No, events has to be still
  // empty.
  Fakes::answerYes = false;
  EXPECT_FALSE(app.ConfirmClose()) << "No keeps the program running";
  ASSERT_EQ(Fakes::asked.size(), 1u);
  EXPECT_EQ(Fakes::asked[0].rfind("Quiting Kelvra now will clear all queued files", 0), 0u);
  EXPECT_TRUE(events.empty());

  Fakes::answerYes = true;
  EXPECT_TRUE(app.ConfirmClose());
  int32_t count = 0;
  // Stored on the way to a confirmed close, from the group size that the fake browser gives.
  EXPECT_TRUE(Prefs().GetLong(CString("WindowGroupCount"), count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));

  exporting = false;
  scriptStops = true;
  EXPECT_FALSE(app.ConfirmClose()) << "a close handler asked to stop";
  // The two questions are those of the earlier calls. With no export running, the script alone
  // stops the close.
  EXPECT_EQ(Fakes::asked.size(), 2u) << "no export: no question";
  app.Close();
  // Close does not ask again and goes through although scriptStops is still true; "destroy" is the
  // last event the scripts get.
  EXPECT_EQ(events.back(), "destroy");
  EXPECT_EQ(Fakes::closed, 1);
}

} // namespace
} // namespace KelvraUI::testing
