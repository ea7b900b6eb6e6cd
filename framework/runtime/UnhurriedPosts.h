//===- framework/runtime/UnhurriedPosts.h - Posts that wait for a wake-up ===//
//
// A thread that hands the main thread a stream of events (a loader's
// notices) need not wake it for each when the main loop wakes soon anyway:
// a timer of the main loop that ticks at a short period holds a due
// wake-up, and the events that a thread posts inside a CUnhurriedPosts
// scope then wait in the process's queue for the holder's next tick, which
// wakes the loop once for all of them (WakeForUnhurried). The last holder
// to let go wakes it at once for what still waits, so nothing waits for a
// tick that will not come. Posts outside a scope, or with no wake-up held,
// wake the loop as ever.
//
// Threads: a scope is any thread's; holding, releasing and the tick's
// wake-up are the main thread's.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_UNHURRIEDPOSTS_H
#define FRAMEWORK_RUNTIME_UNHURRIEDPOSTS_H

#include <cstdint>

namespace Tarvo {

/// The events this thread posts while one lives are unhurried.
class CUnhurriedPosts {
public:
  CUnhurriedPosts();
  ~CUnhurriedPosts();
  CUnhurriedPosts(const CUnhurriedPosts&) = delete;
  CUnhurriedPosts& operator=(const CUnhurriedPosts&) = delete;
};

/// Main thread: something of the main loop wakes it within a short while
/// (holders are counted).
void HoldDueWake();
/// Main thread: one holder fewer; the last wakes the loop for the
/// unhurried events that wait.
void ReleaseDueWake();
/// Main thread, at each of a holder's ticks: one wake-up of the loop for
/// the unhurried events queued since the last, when there are any.
void WakeForUnhurried();
/// How many unhurried events have waited for a due wake-up so far.
uint64_t UnhurriedPostCount();
/// How many due wake-ups are held now.
int32_t DueWakesHeld();

} // namespace Tarvo

#endif
