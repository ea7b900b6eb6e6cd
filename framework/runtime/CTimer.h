//===- framework/runtime/CTimer.h - Repeating timers of the main loop -----===//
//
// A CTimer calls back periodically from the main event loop through a
// repeating timer of the system loop: the first firing one period after
// StartTicking, then one every period. Each firing passes the time now and
// the time since the previous firing (or since the start, or since the
// last ResetTime). A callback that throws is reported and the timer keeps
// ticking. The associated window is kept for the timer's owner only.
//
// Main thread only. The list of ticking timers is in starting order.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CTIMER_H
#define FRAMEWORK_RUNTIME_CTIMER_H

#include <cstdint>

#include "framework/runtime/CLinkList.h"
#include "framework/runtime/CSystemTime.h"

namespace plat {
struct EventLoopTimer;
} // namespace plat

namespace Tarvo {

class CWindow;

class CTimer : public CLink<CTimer> {
public:
  using Callback = void (*)(CTimer& timer, const CSystemTime& now, const CSystemTime& elapsed,
                            void* data);

  // Construction: not ticking; a period of 1 s unless given.
  explicit CTimer(CWindow* window = nullptr);
  CTimer(const CSystemTime& period, CWindow* window = nullptr);
  CTimer(Callback callback, void* data, CWindow* window = nullptr);
  CTimer(const CSystemTime& period, Callback callback, void* data, CWindow* window = nullptr);
  /// Stops without calling DoStopTicking.
  virtual ~CTimer();

  // Ticking
  /// Throws CSystemError when the system timer cannot be installed.
  void StartTicking();
  void StopTicking();
  void SetTicking(bool on) { on ? StartTicking() : StopTicking(); }
  bool IsTicking() const { return fState & kTicking; }
  /// A new period restarts the count from now; the same one changes
  /// nothing. Throws like StartTicking.
  void SetPeriod(const CSystemTime& period);
  const CSystemTime& Period() const { return fPeriod; }
  /// The count starts again now: the next firing is one period away.
  void ResetTime();
  const CSystemTime& LastFireTime() const { return fLastFire; }

  // Fields
  void SetCallback(Callback callback, void* data) {
    fCallback = callback;
    fData = data;
  }
  void ClearCallback() { SetCallback(nullptr, nullptr); }
  void AssociateWindow(CWindow* window) { fWindow = window; }
  CWindow* AssociatedWindow() const { return fWindow; }

  /// When ticking: elapsed since the last firing, then DoFire.
  void Fire(const CSystemTime& now);
  /// Fire inside the error boundary.
  void OSTimerProc(const CSystemTime& now);

  /// The ticking timers, oldest start first.
  static CTimer* FirstTicking();

protected:
  // Virtual operations, in slot order
  virtual void DoStartTicking() {}
  virtual void DoStopTicking() {}
  /// Calls the callback when one is set.
  virtual void DoFire(const CSystemTime& now, const CSystemTime& elapsed);

private:
  static constexpr uint32_t kTicking = 1;

  void InstallOSTimer();
  void RemoveOSTimer();
  static void TimerProc(plat::EventLoopTimer* timer, void* data);

  uint32_t fState = 0;
  CSystemTime fPeriod;
  CSystemTime fLastFire;
  Callback fCallback = nullptr;
  void* fData = nullptr;
  CWindow* fWindow = nullptr;
  plat::EventLoopTimer* fOSTimer = nullptr;
};

} // namespace Tarvo

#endif
