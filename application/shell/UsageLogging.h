//===- application/shell/UsageLogging.h - Usage events and their reporting -===//
//
// How the program is used, reported to the usage-reporting library when
// the user has not opted out. Two outside libraries do the reporting; the
// program binds them at run time, by absolute path only, from its
// frameworks folder (plat::app::MainBundle().frameworks):
//
//   <frameworks>/TovikLNX.framework/TovikLNX   start, opt-in dialog, log
//                                               handle, end
//   <frameworks>/Eventreel.framework/Eventreel  events and named groups
//
// Neither library ships with the program, so by default nothing is bound
// and nothing leaves the machine: the calls below then do nothing.
//
// Reporting starts 7 s after start-up (StartUsageLogTimer) or from the
// menu command. Events logged before then wait in a list of at most 20
// (the oldest leave first) and are sent, in order, when reporting starts.
// A deferred start (the user opted out, or the library is disabled) counts
// as started but binds nothing, so events are neither sent nor queued.
// Commands are never queued. Names the user typed never become events:
// parameterised commands log their prefix, a user workspace logs
// "UserDefined".
//
// A UsageLog holds one set of bound libraries, pending events and start
// timer. The program has one, ProgramUsageLog, which the free functions
// use and which ends at process exit; tests make their own.
//
// LogEvent may be called from any thread (one mutex guards the list and
// the decision to queue); everything else runs on the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_USAGELOGGING_H
#define APPLICATION_SHELL_USAGELOGGING_H

#include <memory>
#include <string>

namespace Tarvo {
class CCommandMessage;
class CObjID;
class CString;
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class UsageLog {
public:
  /// Binds its libraries from frameworksFolder; empty: the program's
  /// frameworks folder.
  explicit UsageLog(std::string frameworksFolder = {});
  UsageLog(const UsageLog&) = delete;
  UsageLog& operator=(const UsageLog&) = delete;
  /// Stops its timer and ends its reporting.
  ~UsageLog();

  void LogEvent(const char* event, const char* source);
  /// base null: the command's own name decides the event.
  void LogCommand(const Tarvo::CCommandMessage& message, const Tarvo::CObjID* base, const char* source);
  /// A snapshot of the preferences, when reporting has started.
  void LogPreferences(const char* source);

  /// Starts reporting after 7 s unless it has started already.
  void StartTimer();
  /// That timer; null before StartTimer.
  Tarvo::CTimer* Timer() const;
  /// True once reporting has started (also when the start was deferred).
  bool Start();
  /// ownerWindow and the groups below are the reporting library's own.
  void ShowDialog(void* ownerWindow);
  void End();
  /// The events waiting for the start.
  size_t PendingEventCount() const;

  // Lower level -------------------------------------------------------------------------------
  long StartLanternix(const char* code, const char* name, const char* version, const char* build,
                      const char* locale, long mode, void* owner, const char* folder, const char* key);
  long ShowLanternixDialog(void* owner);
  bool NewUsageDataGroup(const char* category, const char* name, void*& group);
  void AddToUsageDataGroup(void* group, const char* key, const char* value);
  void* GetUsageLogHandle();
  bool LoadEventLogFunctions();
  bool LoadLanternixFunctions();
  /// The frameworks folder; false when it is not absolute.
  bool GetFrameworksFolder(std::string& folder) const;

  struct State;

private:
  /// The event log's handle when an event-log call can go out now, else
  /// null.
  void* OpenLogHandle();
  void FlushPending();
  void SendEvent(const char* category, const std::string& event);

  std::unique_ptr<State> fState;
};

/// The program's log, which the functions below use.
UsageLog& ProgramUsageLog();

void LogUsageEvent(const char* event, const char* source);
void LogUsageEvent(const Tarvo::CString& event, const char* source);
void LogCommandEvent(const Tarvo::CCommandMessage& message, const char* source);
void LogCommandEventWithID(const Tarvo::CCommandMessage& message, const Tarvo::CObjID& base, const char* source);
/// base null: the command's own name decides the event.
void LogCommandUsage(const Tarvo::CCommandMessage& message, const Tarvo::CObjID* base, const char* source);
/// A snapshot of the preferences, when reporting has started.
void LogPreferenceUsage(const char* source);

/// Starts reporting after 7 s unless it has started already.
void StartUsageLogTimer();
/// True once reporting has started (also when the start was deferred).
bool StartUsageReporting();
void ShowUsageReportingDialog(void* ownerWindow);
/// Ends reporting (run at process exit).
void EndUsageReporting();

} // namespace KelvraUI

#endif
