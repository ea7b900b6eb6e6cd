//===- core/services/SignalEvent.h - The event worker threads sleep on ----===//
//
// SignalEvent is an auto-reset event: Signal sets it and wakes one waiter,
// a successful Wait takes the signal. A signal given while nobody waits
// stays set, so the next Wait returns at once; several signals before a
// wait count once. Any thread may signal or wait.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_SIGNALEVENT_H
#define CORE_SERVICES_SIGNALEVENT_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace KelvraCore {

class SignalEvent {
public:
  enum : int32_t { kSignalled = 0, kWaitFailed = 1, kTimedOut = 2 };

  SignalEvent() = default;
  SignalEvent(const SignalEvent&) = delete;
  SignalEvent& operator=(const SignalEvent&) = delete;

  void Signal();
  /// Waits until signalled (milliseconds; -1 for no limit) and takes the
  /// signal: 0. When a finite time runs out: 2.
  int32_t Wait(int32_t milliseconds);

private:
  std::mutex fMutex;
  std::condition_variable fCondition;
  bool fSignalled = false;
};

} // namespace KelvraCore

#endif
