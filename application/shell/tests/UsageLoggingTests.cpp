// Usage events and their reporting, with a recording library standing in
// for the usage-reporting library and the event log.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "application/shell/DocumentHost.h"
#include "application/shell/UsageLogging.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CTimer.h"
#include "platform/app/PlatPreferences.h"

#ifndef KELVRA_USAGE_TEST_FRAMEWORKS
#error "the build names the test frameworks folder"
#endif

namespace KelvraUI {
namespace {

// Runs UsageLog against a test library that writes down each call as a line of text. The fixture
// opens that library itself, and since a loaded file is shared within the process, it can reset
// and read the record that UsageLog's calls leave behind. Events logged before Start wait in a
// queue; a successful start sends them, and later ones go out at once. The OptIn and Enabled
// preferences influence whether Start brings up the library, so they are cleared before and after
// each test.
class UsageLogging : public ::testing::Test {
protected:
  void SetUp() override {
    // This handle is never closed, so the library and its record stay loaded when a test replaces
    // or drops its UsageLog.
    fLibrary = ::dlopen(KELVRA_USAGE_TEST_FRAMEWORKS "/TovikLNX.framework/TovikLNX", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fLibrary, nullptr) << ::dlerror();
    // The record outlives a single test because the library stays loaded, so it is emptied here.
    reinterpret_cast<void (*)()>(::dlsym(fLibrary, "UsageTestReset"))();
    SetOptIn(nullptr);
    plat::app::SetPreference("com.tovik.lanternix.tlnx", "Enabled", nullptr);
  }
  void TearDown() override {
    log.reset();
    SetOptIn(nullptr);
    plat::app::SetPreference("com.tovik.lanternix.tlnx", "Enabled", nullptr);
  }
  std::string Calls() { return reinterpret_cast<const char* (*)()>(::dlsym(fLibrary, "UsageTestCalls"))(); }
  static void SetOptIn(const int* value) {
    if (!value) {
      // Removes the whole "ZS5" record, so OptIn is missing rather than zero.
      plat::app::SetPreference("com.tovik.lanternix", "ZS5", nullptr, plat::app::PrefHost::Current);
      return;
    }
    const auto record = plat::app::PrefValue::MakeDictionary({{"OptIn", plat::app::PrefValue::Integer(*value)}});
    plat::app::SetPreference("com.tovik.lanternix", "ZS5", &record, plat::app::PrefHost::Current);
  }
  /// The event lines only.
  std::string Events() {
    std::string all = Calls(), out;
    size_t start = 0;
    while (start < all.size()) {
      // Each recorded line must end in a newline, because the next search starts just past the one
      // found here.
      const size_t end = all.find('\n', start);
      const std::string line = all.substr(start, end - start);
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (line.rfind("event ", 0) == 0 || line.rfind("group ", 0) == 0 || line.rfind("pair ", 0) == 0)
        out += line + "\n";
      start = end + 1;
    }
    return out;
  }
  void* fLibrary = nullptr;
  // Created with the fixture object, before SetUp runs. Tests needing an unstarted log assign a
  // new one.
  std::unique_ptr<UsageLog> log = std::make_unique<UsageLog>(KELVRA_USAGE_TEST_FRAMEWORKS);
};

TEST_F(UsageLogging, TheNewestTwentyEarlyEventsAreSentInOrderAtTheStart) {
  // 25 events meet a queue of 20, so E0 to E4 are dropped and E5 to E24 are left to send.
  for (int i = 0; i < 25; ++i)
    log->LogEvent(("E" + std::to_string(i)).c_str(), "Src");
  EXPECT_EQ(log->PendingEventCount(), 20u);
  EXPECT_EQ(Calls(), "") << "nothing is bound before the start";
  ASSERT_TRUE(log->Start());
  std::string expected;
  for (int i = 5; i < 25; ++i)
    expected += "event KelvraLog Src E" + std::to_string(i) + "\n";
  EXPECT_EQ(Events(), expected);
  EXPECT_NE(Calls().find("crash detection off\ninitialize ZS5 Tovik Kelvra mode 3 key ZS5\n"), std::string::npos)
      << "OptIn and Enabled missing: the library starts, mode 3\n"
      << Calls();
  EXPECT_EQ(log->PendingEventCount(), 0u);
  log->LogEvent("Later", "Src");
  EXPECT_NE(Events().find("event KelvraLog Src Later\n"), std::string::npos) << "sent at once";
  log->End();
  EXPECT_NE(Calls().find("terminate\n"), std::string::npos);
}

TEST_F(UsageLogging, ADeferredStartSendsAndQueuesNothing) {
  for (int optIn : {0}) {
    SetOptIn(&optIn);
    log->LogEvent("Early", "Src");
    ASSERT_TRUE(log->Start()) << "a deferred start counts as started";
    log->LogEvent("AfterStart", "Src");
    // "Early" was queued before the start and "AfterStart" logged after it, yet neither is left: a
    // deferred start drops the queue and takes no more events.
    EXPECT_EQ(log->PendingEventCount(), 0u);
    EXPECT_EQ(Calls(), "") << "no library was bound";
    // The menu command starts the library with the kept texts, then shows
    // its dialog.
    log->ShowDialog(nullptr);
    EXPECT_NE(Calls().find("initialize ZS5 Tovik Kelvra mode 3 key ZS5\ndialog\n"), std::string::npos) << Calls();
  }
  // The first log already counts as started, so the Enabled case needs a new one, this time with
  // OptIn missing.
  log = std::make_unique<UsageLog>(KELVRA_USAGE_TEST_FRAMEWORKS);
  SetOptIn(nullptr);
  const auto disabled = plat::app::PrefValue::Integer(0);
  plat::app::SetPreference("com.tovik.lanternix.tlnx", "Enabled", &disabled);
  ASSERT_TRUE(log->Start());
  EXPECT_EQ(Calls().find("initialize ZS5 Tovik Kelvra mode 3 key ZS5\ninitialize"), std::string::npos);
}

TEST_F(UsageLogging, ALibraryThatCannotStartLeavesEventsQueuing) {
  log = std::make_unique<UsageLog>("relative/folder");
  log->LogEvent("Kept", "Src");
  EXPECT_FALSE(log->Start()) << "a relative folder is never searched";
  // A failed start keeps the queue, so the event is still waiting.
  EXPECT_EQ(log->PendingEventCount(), 1u);
  // This log has no library to find, yet null texts give -4 and -5: the arguments are checked
  // before the library, whose absence gives -2.
  EXPECT_EQ(log->StartLanternix(nullptr, "n", "", "", "", 3, nullptr, nullptr, nullptr), -4);
  EXPECT_EQ(log->StartLanternix("c", nullptr, "", "", "", 3, nullptr, nullptr, nullptr), -5);
  EXPECT_EQ(log->StartLanternix("c", "n", "", "", "", 3, nullptr, nullptr, nullptr), -2);
  log = std::make_unique<UsageLog>(KELVRA_USAGE_TEST_FRAMEWORKS);
  // Set through the fixture's handle, this also affects the log, since both use the same loaded
  // copy.
  reinterpret_cast<void (*)()>(::dlsym(fLibrary, "UsageTestRefuseDisplayNames"))();
  EXPECT_EQ(log->StartLanternix("c", "n", "", "", "", 3, nullptr, nullptr, nullptr), -6);
}

TEST_F(UsageLogging, CommandsBecomeEventsWithoutTheUsersNames) {
  // Logged before the start on purpose: LogEvent would queue it, LogCommand drops it.
  Tarvo::CCommandMessage early(Tarvo::CItemID("Refresh"));
  log->LogCommand(early, nullptr, "PApplication::HandleCommand");
  ASSERT_TRUE(log->Start());
  EXPECT_EQ(Events(), "") << "commands are never queued";

  // Texts a user typed must not appear: the preset's name is cut off, the document's path is left
  // out, and a workspace name is replaced by UserDefined unless it starts with "$$$/". At most one
  // pair is reported: SortMenu gives Field when two pairs are present and Kind when there are
  // three.
  struct Case {
    const char* command;
    const char* expected;
  } cases[] = {
      {"Refresh", "event KelvraLog S Refresh\n"},
      {"GLPresetMy Summer Photos", "event KelvraLog S GLPreset\n"},
      {"Workspace?Name?My own layout", "group S Workspace\npair Name=UserDefined\nevent KelvraLog S Workspace\n"},
      {"Workspace?Name?$$$/Kelvra/Workspace/Essentials=Essentials",
       "group S Workspace\npair Name=$$$/Kelvra/Workspace/Essentials=Essentials\nevent KelvraLog S Workspace\n"},
      {"SortMenu?Kind?Sort?Field?Date", "group S SortMenu\npair Field=Date\nevent KelvraLog S SortMenu\n"},
      {"SortMenu?Kind?Sort?Field?Date?Order?Up", "group S SortMenu\npair Kind=Sort\nevent KelvraLog S SortMenu\n"},
      {"MRUDoc?Path?/home/someone/secret.jpg", "event KelvraLog S MRUDoc\n"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so Events() holds the lines of one command only.
    reinterpret_cast<void (*)()>(::dlsym(fLibrary, "UsageTestReset"))();
    log->LogCommand(Tarvo::CCommandMessage(Tarvo::CItemID(c.command)), nullptr, "S");
    EXPECT_EQ(Events(), c.expected) << c.command;
  }
  reinterpret_cast<void (*)()>(::dlsym(fLibrary, "UsageTestReset"))();
  // Eleven values are reserved, and the fourth has no name of its own. Given the base, the log
  // writes the base's name followed by the offset 3.
  const Tarvo::CItemID base("Kelvra/KeywordsMenu/Base", 11, 0);
  log->LogCommand(Tarvo::CCommandMessage(Tarvo::CItemID(base.Value() + 3)), &base, "S");
  EXPECT_EQ(Events(), "event KelvraLog S Kelvra/KeywordsMenu/Base3\n");

  // The application's handled commands reach the log through the shell's
  // own commands.
  reinterpret_cast<void (*)()>(::dlsym(fLibrary, "UsageTestReset"))();
  // The host gets a raw pointer and lives only for this statement, while the fixture keeps
  // ownership. The command arrives as a number and is logged by its name.
  ShellCommandHost(log.get()).LogCommandEvent(Tarvo::CItemID("Refresh").Value(), "PApplication::HandleCommand");
  EXPECT_EQ(Events(), "event KelvraLog PApplication::HandleCommand Refresh\n");
}

TEST_F(UsageLogging, TheTimerStartsReportingOnceAndNotAfterTheMenuCommand) {
  log->StartTimer();
  ASSERT_NE(log->Timer(), nullptr);
  EXPECT_TRUE(log->Timer()->IsTicking());
  ASSERT_TRUE(log->Start()) << "the menu command comes first";
  const std::string afterMenu = Calls();
  // One period after the last firing is when the timer is due, so the test need not wait.
  log->Timer()->Fire(log->Timer()->LastFireTime() + log->Timer()->Period());
  // The timer stops after this one firing, even though reporting had already been started.
  EXPECT_FALSE(log->Timer()->IsTicking());
  EXPECT_EQ(Calls(), afterMenu) << "the timer's start returns at once";
}

} // namespace
} // namespace KelvraUI
