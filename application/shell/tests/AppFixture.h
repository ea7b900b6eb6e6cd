//===- application/shell/tests/AppFixture.h - An application under test ----===//
//
// A fixture for the application object: its own preference domain, fixed
// answers for the system's queries, a core that only counts its starts,
// browser documents that are only recorded, message alerts answered from
// a setting, and the log read back as one entry per line (the event keys
// and the messages' texts).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_APPFIXTURE_H
#define APPLICATION_SHELL_TESTS_APPFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SystemServices.h"
#include "application/shell/tests/DocumentFakes.h"
#include "application/shell/tests/BrowserServicesFake.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI::testing {

inline constexpr const char kAppDomain[] = "com.tovik.KelvraApplicationTest";
inline constexpr const char kLogName[] = "ApplicationTest.txt";

struct Opened {
  BrowserTarget kind;
  std::string target;
};

/// What the fakes saw and answer.
struct Fakes {
  static inline std::vector<Opened> opened;
  static inline int closed = 0;
  static inline int coreStarts = 0;
  static inline int coreStops = 0;
  static inline bool otherCopy = false;
  static inline uint64_t memory = 8ull << 30;
  static inline uint64_t freeDisk = 100ull << 30;
  static inline uint32_t version = 0x1048;
  static inline bool answerYes = true;
  static inline std::vector<std::string> asked;

  static void Reset() {
    opened.clear();
    closed = coreStarts = coreStops = 0;
    otherCopy = false;
    memory = 8ull << 30;
    freeDisk = 100ull << 30;
    version = 0x1048;
    answerYes = true;
    asked.clear();
  }
  static ShellDocument* Open(BrowserTarget kind, const Tarvo::CString& target) {
    opened.push_back({kind, target.UTF8String()});
    return AnyBrowserDocument();
  }
  static void Close(ShellDocument*) { ++closed; }
  static MessageAlertAnswer Alert(const MessageAlertSpec& spec) {
    Tarvo::CString text = spec.message;
    asked.push_back(text.ConvertZString().UTF8String());
    return {answerYes ? Tarvo::kAlert_Yes.ID() : Tarvo::kAlert_Cancel.ID(), false};
  }
};

/// The system's queries answered and the core's starts counted by the
/// fakes.
class FakeSystem : public SystemServices {
public:
  bool OtherCopyRuns() override { return Fakes::otherCopy; }
  bool StartCore() override { return ++Fakes::coreStarts > 0; }
  void StopCore() override { ++Fakes::coreStops; }
  uint64_t PhysicalMemory() override { return Fakes::memory; }
  uint64_t FreeDiskBytes() override { return Fakes::freeDisk; }
  uint32_t SystemVersion() override { return Fakes::version; }
  MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override { return Fakes::Alert(spec); }
};

/// Browser documents that are only recorded; a test overrides what else
/// it asks of the browser.
class FakeBrowser : public FakeBrowserServices {
public:
  ShellDocument* OpenBrowserDocument(const ApplicationServices&, BrowserTarget kind,
                                     const Tarvo::CString& target) override {
    return Fakes::Open(kind, target);
  }
  void CloseBrowserDocument(ShellDocument* document) override { Fakes::Close(document); }
};

class AppTest : public ::testing::Test {
protected:
  /// The services with the fakes' browser and system (or the ones given).
  ApplicationServices Faked(ApplicationServices services = {}, BrowserServices* browser = nullptr,
                            SystemServices* system = nullptr) {
    services.SetBrowser(browser != nullptr ? browser : &fBrowser);
    services.SetSystem(system != nullptr ? system : &fSystem);
    return services;
  }

  void SetUp() override {
    Fakes::Reset();
    KelvraCommon::CloseLog();
    std::filesystem::remove(LogPath());
    plat::app::ForgetPreferences();
    std::filesystem::remove(plat::app::PreferenceDomainFile(kAppDomain));
    Prefs().SetBool(Tarvo::CString("CreateLog"), true);
    Prefs().SetString(Tarvo::CString("LogFileName"), Tarvo::CString(kLogName));
    // The start-at-login question has its own test.
    Prefs().SetBool(Tarvo::CString("RunOnStartupDialogDisplayed"), true);
    ForgetRunOnlyAnswers();
    SetArgs({});
  }
  void TearDown() override {
    Tarvo::CApplication::SetArguments(0, nullptr);
    if (GetPreferences() != nullptr)
      PPreferences::Terminate();
    KelvraCommon::CloseLog();
    plat::app::ForgetPreferences();
    SetInAppModalUI(false);
  }

  /// The store; made again when an application ended it.
  static PPreferences& Prefs() {
    if (GetPreferences() == nullptr)
      new PPreferences(kAppDomain);
    return *GetPreferences();
  }

  /// The command line after the program's path.
  void SetArgs(std::vector<std::string> args) {
    fArgs = std::move(args);
    fArgs.insert(fArgs.begin(), "kelvra");
    fArgv.clear();
    for (std::string& a : fArgs)
      fArgv.push_back(a.data());
    fArgv.push_back(nullptr);
    Tarvo::CApplication::SetArguments(static_cast<int>(fArgs.size()), fArgv.data());
  }

  static std::string LogPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data != nullptr ? data : "") + "/Tovik/Kelvra ZS5/" + kLogName;
  }
  /// One entry per log line: an event's key or a message's text.
  static std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) {
      const size_t key = line.find("key='");
      if (line.rfind("<p>", 0) == 0 && line.size() >= 7)
        lines.push_back(TimedStep(line.substr(3, line.size() - 7)));
      else if (key != std::string::npos)
        lines.push_back(line.substr(key + 5, line.find('\'', key + 5) - key - 5));
      else
        lines.push_back(line);
    }
    return lines;
  }
  /// A timed step's line with its time as "#": "    Step: # ms".
  static std::string TimedStep(std::string text) {
    const size_t colon = text.rfind(": ");
    if (text.rfind("    ", 0) != 0 || colon == std::string::npos || text.size() < colon + 5 ||
        text.compare(text.size() - 3, 3, " ms") != 0)
      return text;
    const std::string number = text.substr(colon + 2, text.size() - 3 - colon - 2);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
      return text;
    return text.substr(0, colon + 2) + "# ms";
  }
  /// Whether want appears in lines in this order (others may lie between).
  static bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    size_t at = 0;
    for (const std::string& l : lines)
      if (at < want.size() && l == want[at])
        ++at;
    return at == want.size();
  }

  FakeSystem fSystem;
  FakeBrowser fBrowser;
  std::vector<std::string> fArgs;
  std::vector<char*> fArgv;
  Tarvo::CRecordingPresenter fRecorder;
  Tarvo::CScopedPresenter fScope{fRecorder};
};

} // namespace KelvraUI::testing

#endif
