//===- framework/runtime/CTimer.cpp - Repeating timers of the main loop ---===//
#include "framework/runtime/CTimer.h"

#include "framework/runtime/CReporter.h"
#include "framework/support/CException.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

namespace {
CLinkList<CTimer> gTicking;
} // namespace

CTimer::CTimer(CWindow* window) : CTimer(CSystemTime(1.0), nullptr, nullptr, window) {}

CTimer::CTimer(const CSystemTime& period, CWindow* window)
    : CTimer(period, nullptr, nullptr, window) {}

CTimer::CTimer(Callback callback, void* data, CWindow* window)
    : CTimer(CSystemTime(1.0), callback, data, window) {}

CTimer::CTimer(const CSystemTime& period, Callback callback, void* data, CWindow* window)
    : fPeriod(period), fLastFire(CSystemTime::Now()), fCallback(callback), fData(data),
      fWindow(window) {}

CTimer::~CTimer() {
  if (IsTicking()) {
    fState &= ~kTicking;
    gTicking.Remove(this);
  }
  RemoveOSTimer();
  ClearCallback();
}

CTimer* CTimer::FirstTicking() { return gTicking.First(); }

void CTimer::InstallOSTimer() {
  plat::EventLoopTimer* timer = nullptr;
  RSThrow(plat::InstallEventLoopTimer(plat::GetMainEventLoop(), fPeriod.Seconds(),
                                      fPeriod.Seconds(), TimerProc, this, &timer));
  fOSTimer = timer;
}

void CTimer::RemoveOSTimer() {
  if (fOSTimer != nullptr)
    plat::RemoveEventLoopTimer(fOSTimer);
  fOSTimer = nullptr;
}

void CTimer::StartTicking() {
  if (IsTicking())
    return;
  // The start is read before the system timer begins to count, so that no
  // firing comes less than a period after it however long the install took.
  const CSystemTime start = CSystemTime::Now();
  // A stopped timer keeps its system timer, disarmed, at its period: a
  // timer stopped and started again on every firing (one that sets its
  // next firing itself) makes no system timer anew each time.
  if (fOSTimer != nullptr)
    plat::RestartEventLoopTimer(fOSTimer, fPeriod.Seconds());
  else
    InstallOSTimer();
  fLastFire = start;
  gTicking.Append(this);
  fState |= kTicking;
  DoStartTicking();
}

void CTimer::StopTicking() {
  if (!IsTicking())
    return;
  gTicking.Remove(this);
  fState &= ~kTicking;
  if (fOSTimer != nullptr)
    plat::SetEventLoopTimerNextFireTime(fOSTimer, plat::kEventDurationForever);
  DoStopTicking();
}

void CTimer::SetPeriod(const CSystemTime& period) {
  if (period.Seconds() == fPeriod.Seconds())
    return;
  fPeriod = period;
  if (!IsTicking()) {
    // The next start installs one at the new period.
    RemoveOSTimer();
    return;
  }
  fLastFire = CSystemTime::Now();
  RemoveOSTimer();
  try {
    InstallOSTimer();
  } catch (...) {
    // Without a system timer the timer cannot tick any more.
    gTicking.Remove(this);
    fState &= ~kTicking;
    throw;
  }
}

void CTimer::ResetTime() {
  fLastFire = CSystemTime::Now();
  if (IsTicking() && fOSTimer != nullptr)
    plat::SetEventLoopTimerNextFireTime(fOSTimer, fPeriod.Seconds());
}

void CTimer::Fire(const CSystemTime& now) {
  if (!IsTicking())
    return;
  CSystemTime elapsed = now - fLastFire;
  fLastFire = now;
  DoFire(now, elapsed);
}

void CTimer::OSTimerProc(const CSystemTime& now) {
  ErrorBoundary([&] { Fire(now); });
}

void CTimer::DoFire(const CSystemTime& now, const CSystemTime& elapsed) {
  if (fCallback != nullptr)
    fCallback(*this, now, elapsed, fData);
}

void CTimer::TimerProc(plat::EventLoopTimer*, void* data) {
  if (data != nullptr)
    static_cast<CTimer*>(data)->OSTimerProc(CSystemTime::Now());
}

} // namespace Tarvo
