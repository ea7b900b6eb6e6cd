//===- core/cache/MainThreadCall.cpp - Work handed to the main thread ===//

#include "core/cache/MainThreadCall.h"

#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/SystemProbes.h"

namespace KelvraCore {

namespace {

// Carries a function to the main thread's loop as a process event, or runs it before returning
// when already there.
class MainThreadWork : public Tarvo::CProcessEvent {
public:
  explicit MainThreadWork(std::function<void()> work) : fWork(std::move(work)) {}
  void Execute() override {
    if (fWork)
      fWork();
  }

private:
  std::function<void()> fWork;
};

} // namespace

void RunOnMainThread(std::function<void()> work) {
  if (Tarvo::IsMainThread()) {
    work();
    return;
  }
  Tarvo::CProcess::Post(new MainThreadWork(std::move(work)));
}

void RunOnMainThreadOnce(std::atomic<bool>& waiting, void (*work)()) {
  if (waiting.exchange(true))
    return;
  RunOnMainThread([&waiting, work] {
    // Cleared before the work runs, so a call made during the work queues another run instead of
    // being dropped.
    waiting = false;
    work();
  });
}

} // namespace KelvraCore
