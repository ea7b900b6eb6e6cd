//===- core/services/SignalEvent.cpp - The event worker threads sleep on --===//

#include "core/services/SignalEvent.h"

#include <chrono>

namespace KelvraCore {

// A boolean under the mutex carries the signal and the condition variable merely wakes a sleeper,
// which checks the flag again and sleeps on if another waiter took it first.
void SignalEvent::Signal() {
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fSignalled = true;
  }
  fCondition.notify_one();
}

int32_t SignalEvent::Wait(int32_t milliseconds) {
  std::unique_lock<std::mutex> lock(fMutex);
  if (milliseconds < 0) {
    fCondition.wait(lock, [this] { return fSignalled; });
  } else if (!fCondition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return fSignalled; })) {
    return kTimedOut;
  }
  // Cleared while the mutex is still held, so one waiter takes it.
  fSignalled = false;
  return kSignalled;
}

} // namespace KelvraCore
