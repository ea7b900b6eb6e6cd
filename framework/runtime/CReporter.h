//===- framework/runtime/CReporter.h - The error reporter and boundary ----===//
//
// CReporter is the end of every failure path that reaches an entry point:
// it shows the exception in a standard alert (or only beeps, or stays
// quiet) and returns, and the entry point goes on. It is a framework
// service, made on first report and disposed with the other services.
//
// ErrorBoundary wraps the body of every place where the system calls into
// the program (start-up, event handlers, loop steps, timers, idlers): it
// reports whatever the body throws and lets nothing out.
//
// Main thread only: reporting shows an alert. Worker threads catch their
// own exceptions (CThread).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CREPORTER_H
#define FRAMEWORK_RUNTIME_CREPORTER_H

#include <utility>

namespace Tarvo {

class CException;

class CReporter {
public:
  CReporter() = default;
  virtual ~CReporter() = default;
  CReporter(const CReporter&) = delete;
  CReporter& operator=(const CReporter&) = delete;

  /// The reporter; made and entered on the service stack when create is
  /// set and none exists; null when none exists and create is clear.
  static CReporter* Get(bool create);

  /// Silent: nothing. No alert: a beep. Otherwise the stop alert with the
  /// task as its message and the error as its explanation (an empty task
  /// takes the error's place; an empty one becomes the default text).
  virtual void ReportError(const CException& e);
  /// Reports a plain CException (the default texts).
  virtual void ReportUnknown();
};

/// Reports the exception being handled through CReporter::Get(true): a
/// framework exception as it is, a standard exception as CError(e), anything
/// else as a plain CException; when turning it into one of these fails,
/// ReportUnknown. Never throws. Call only from inside a catch handler.
void ReportCaughtException() noexcept;

/// Runs body; whatever it throws is reported and goes no further. Answers
/// true when the body returned normally.
template <class Body> bool ErrorBoundary(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ReportCaughtException();
    return false;
  }
}

} // namespace Tarvo

#endif
