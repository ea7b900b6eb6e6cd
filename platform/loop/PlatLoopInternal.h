//===- platform/loop/PlatLoopInternal.h -----------------------------------===//
//
// Hooks for other platform modules.
//
// What other modules of the platform layer need of the main loop and
// nothing else may use: watching a file descriptor from the main thread's
// dispatcher, and what the main loop's waits did (for tests).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_LOOP_PLATLOOPINTERNAL_H
#define PLATFORM_LOOP_PLATLOOPINTERNAL_H

#include <cstdint>

namespace plat::loopinternal {

using ReadableProc = void (*)(int fd, void* data);

/// Calls proc on the main thread whenever fd is readable while the main
/// loop waits or runs. Main thread only; false when no Qt application can
/// be made here.
bool WatchReadable(int fd, ReadableProc proc, void* data);
/// Stops watching fd. Main thread only.
void UnwatchReadable(int fd);

/// The manual clock in whole nanoseconds (PlatLoop.h, "The clock seam"):
/// a step or period in seconds rounded to nanoseconds, setting the time
/// (which also sets the clock) and reading it.
int64_t ManualNanos(double seconds);
void SetManualNow(int64_t nanos);
int64_t ManualNow();

/// What the main loop's waits have done since the program began, for its
/// tests: dispatcher passes (blocking or not) and time-out timers made.
/// Main thread only.
struct MainWaitCounts {
  uint64_t passes = 0;
  uint64_t timersMade = 0;
};
MainWaitCounts GetMainWaitCounts();

} // namespace plat::loopinternal

#endif
