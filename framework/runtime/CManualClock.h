//===- framework/runtime/CManualClock.h - The clock tests set and advance -===//
//
// The framework's clock seam. Time reaches the framework through two doors:
// CSystemTime::Now (event and message times, timer counts, click and tip
// intervals, animations) and the system loop's timers under CTimer. While a
// CManualClock lives, both go by it instead of the wall clock: Now answers
// the manual time, and timers (re)started meanwhile fire only when the
// clock is advanced, from inside Advance, earliest first, with Now at each
// firing's due time. Nothing waits on the wall clock.
//
// One at a time, on the main thread; the destructor returns to the wall
// clock. Loop waits (RunCurrentEventLoop, ReceiveNextEvent) still take real
// time, so a test advances the clock instead of running the loop for a
// while. The platform half of the seam is plat's manual clock
// (platform/loop/PlatLoop.h).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMANUALCLOCK_H
#define FRAMEWORK_RUNTIME_CMANUALCLOCK_H

#include "framework/runtime/CSystemTime.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

class CManualClock {
public:
  /// Starts at start: by default well after 0, so that moments before the
  /// first event are still positive.
  explicit CManualClock(CSystemTime start = CSystemTime(1000.0)) { plat::SetManualClock(start.Seconds()); }
  ~CManualClock() { plat::ClearManualClock(); }
  CManualClock(const CManualClock&) = delete;
  CManualClock& operator=(const CManualClock&) = delete;

  CSystemTime Now() const { return CSystemTime::Now(); }
  /// Jumps to now without firing timers.
  void Set(CSystemTime now) { plat::SetManualClock(now.Seconds()); }
  /// Moves forward by step, firing the timers that come due on the way;
  /// answers how many firings there were.
  int Advance(CSystemTime step) { return plat::AdvanceManualClock(step.Seconds()); }
};

} // namespace Tarvo

#endif
