//===- application/shell/PApplication.h - The program's application -------===//
//
// PApplication is the main program's one application object. Its
// constructor makes the preference store and reads the command line's
// start-up options; Main (the framework's) then runs, when InitInstance
// finds no other copy of the program running for this user:
//
//   Initialize  the log file (preference "CreateLog"), the interface's
//               dictionaries, the core and the core settings, each step
//               one log line, the costly ones timed ("    <step>: <n> ms");
//   Start       RunStart: the system checks (physical memory under
//               510 MiB, free disk under 400 MiB, an old system), each a
//               Yes/No question whose No closes the program before any
//               window; the launch arguments (resets, paths and node URLs
//               to open); the first browser window; then the event loop;
//   Exit        the shut-down in its fixed, logged order.
//
// The destructor writes the preferences and closes the log.
//
// The services the object reaches that are not part of the shell go
// through ApplicationStandIns.h. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PAPPLICATION_H
#define APPLICATION_SHELL_PAPPLICATION_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/runtime/CApplication.h"
#include "framework/text/CString.h"

namespace KelvraCommon {
class AutoReleasePoolWrapper;
} // namespace KelvraCommon

namespace KelvraUI {

class PPreferences;

/// The smallest physical memory, in bytes, that needs no warning (510 MiB).
inline constexpr uint64_t kLeastPhysicalMemory = 534773760;
/// The smallest free disk space, in bytes, that needs no warning (400 MiB).
inline constexpr uint64_t kLeastFreeDisk = 419430400;
/// The oldest system version, packed 0xMMmp, that needs no warning.
inline constexpr uint32_t kLeastSystemVersion = 0x1048;

/// Whether the system checks warn: a size of 0 is an unanswered query.
bool PhysicalMemoryWarns(uint64_t bytes);
bool FreeDiskWarns(uint64_t bytes);
bool SystemVersionWarns(uint32_t version);

/// The process-wide in-app-modal flag: set around application-modal user
/// interface; no new window opens while it is set.
void SetInAppModal(bool on);
bool IsInAppModal();

class PApplication : public Tarvo::CApplication {
public:
  /// The pool, the preference store (domain: another one for tests) and
  /// the command line's start-up options.
  explicit PApplication(const char* preferencesDomain = nullptr);
  ~PApplication() override;
  PApplication(const PApplication&) = delete;
  PApplication& operator=(const PApplication&) = delete;

  /// The one application object; null before Initialize and after the
  /// destructor.
  static PApplication* Get() { return gApplication; }

  // Lifecycle
  bool InitInstance() override;
  void Initialize() override;
  void Exit() override;
  bool RunStart() override;
  void RunEnd() override {}
  void HandleOpenApplication() override;
  void HandleReopenApplication() override;
  /// Closes the browser documents, the last first.
  void DoClose() override;

  // Command line
  /// startup true: the start-up options (the constructor); false: the
  /// launch arguments (RunStart). Nothing without arguments.
  virtual void ProcessCommandLine(bool startup);
  void ParseStartupArguments(const std::vector<Tarvo::CString>& args);
  void ParseLaunchArguments(const std::vector<Tarvo::CString>& args);

  /// Opens a browser document on the node for uri; nothing while the
  /// in-app-modal flag is set.
  void OpenPath(const Tarvo::CString& uri);
  /// Opens the start-up browser document.
  void NewBrowserWindow();

  // State
  bool IsStealth() const { return fStealth; }
  bool ExitsAfterLaunch() const { return fExitAfterLaunch; }
  bool RunsStartupScripts() const { return fRunStartupScripts; }
  bool LogsThumbnails() const { return fLogThumbnails; }
  void SetLogThumbnails(bool on) { fLogThumbnails = on; }
  bool IsStartupComplete() const { return fStartupComplete; }
  /// Seconds since 1970-01-01 UTC at the end of the start-up.
  double GetLaunchTime() const { return fLaunchTime; }
  /// Seconds from launch to the end of the start-up, when performance is
  /// tracked.
  double GetLaunchDuration() const { return fLaunchDuration; }
  /// 0 "all", 1 "error", 2 "none"; the alerts obey it.
  int32_t GetDisplayDialogs() const { return fDisplayDialogs; }
  void SetDisplayDialogs(int32_t mode) { fDisplayDialogs = mode; }
  /// The browser documents open, in order of opening.
  size_t BrowserDocumentCount() const { return fBrowserDocs.size(); }

private:
  /// The memory, disk and system questions; false when one was answered No.
  bool CheckSystemRequirements();
  void ResetPreferences();
  void RecordLaunchTime();

  int32_t fDisplayDialogs = 0;
  std::vector<void*> fBrowserDocs; // the browser window's documents
  bool fStealth = false;
  bool fExitAfterLaunch = false;
  bool fRunStartupScripts = true;
  bool fLogThumbnails = false;
  bool fStartupComplete = false;
  bool fCoreStarted = false;
  double fLaunchTime = 0;
  double fLaunchDuration = 0;
  std::unique_ptr<KelvraCommon::AutoReleasePoolWrapper> fPool;

  static inline PApplication* gApplication = nullptr;
};

/// Makes the application object; main's factory.
Tarvo::CApplication* NewApplication();

} // namespace KelvraUI

#endif
