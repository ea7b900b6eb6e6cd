//===- framework/runtime/KelvraLog.h - The program's log file -------------===//
//
// An optional text log of start-up and shutdown steps, timings and events,
// one small HTML/XML fragment per line so that a test harness can read it:
//
//   message    <p>text</p>
//   number     <TestData key='K' type='float' value='V'/>
//   event      a number whose value is the seconds since launch
//   step time  the message "    <step>: <n> ms"
//
// The application shell creates the log at start-up (when the preference
// "CreateLog" asks for it) and closes it at exit; without a log every call
// does nothing. The file lies in the user's Application Support folder
// ($XDG_DATA_HOME) under "Tovik/Kelvra ZS5" and is emptied when the log is
// created. Its name comes from a preference, so only a plain leaf name is
// used: a name holding "/" or NUL, or "." or "..", gives the default
// "KelvraLog.txt". The file is opened without following a symbolic link.
//
// Any thread may log: writes to the file are serialised by the log's lock
// and flushed one by one. CreateLog and CloseLog run on the main thread
// while no other thread logs.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_KELVRALOG_H
#define FRAMEWORK_RUNTIME_KELVRALOG_H

#include <cstdio>
#include <map>

#include "framework/runtime/CSystemTime.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace KelvraCommon {

class KelvraLog {
public:
  /// Writes to file (owned, closed by the destructor); null: standard
  /// output.
  explicit KelvraLog(std::FILE* file);
  virtual ~KelvraLog();
  KelvraLog(const KelvraLog&) = delete;
  KelvraLog& operator=(const KelvraLog&) = delete;

  int Level() const { return fLevel; }
  void SetLevel(int level) { fLevel = level; }

  /// Writes text unchanged (it is not a format); nothing at level 0.
  void LogString(const char* text) const;
  void LogString(const Tarvo::CString& text) const;
  void LogFloat(const Tarvo::CString& key, float value) const;
  void LogEvent(const Tarvo::CString& key) const;

private:
  std::FILE* fFile;
  mutable Tarvo::CMutex fLock;
  int fLevel = 3;
};

/// The log; the existing one when there is one. name: the file's name
/// (null or empty: "KelvraLog.txt"; "stdout": standard output). Null when
/// the file cannot be opened. Throws when the log folder cannot be made.
KelvraLog* CreateLog(const char* name);
void CloseLog();
/// 0 without a log.
int GetLogLevel();
void SetLogLevel(int level);

/// A message entry, formatted like printf.
void LogString(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The text as it is, without an entry around it.
void LogString(const Tarvo::CString& text);
void LogFloat(const Tarvo::CString& key, float value);
void LogEvent(const Tarvo::CString& key);
/// Does nothing.
void LogStdout(const char* format, ...);

/// ASCII comparison without regard to case.
struct LogStringCompare {
  bool operator()(const Tarvo::CString& a, const Tarvo::CString& b) const;
};

/// Times a named step from construction to destruction, logs the time and
/// keeps the first duration of each name.
class StLogEvent {
public:
  explicit StLogEvent(const char* name) : fName(name), fStart(Tarvo::CSystemTime::Now()) {}
  ~StLogEvent();
  StLogEvent(const StLogEvent&) = delete;
  StLogEvent& operator=(const StLogEvent&) = delete;

  /// Whole milliseconds since the program's static data was set up.
  static double TimeElapsedSinceLaunch();

  /// Step name to seconds. Guarded by ComponentLaunchTimesLock().
  static std::map<Tarvo::CString, double, LogStringCompare> sComponentLaunchTimes;
  static Tarvo::CMutex& ComponentLaunchTimesLock();

private:
  const char* fName;
  Tarvo::CSystemTime fStart;
};

/// The event value for m milliseconds: m / 1000, then "." and the
/// remainder in three digits when it is not 0 (1500 gives "1.500").
Tarvo::CString EventValue(double milliseconds);

} // namespace KelvraCommon

#endif
