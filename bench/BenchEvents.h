// BenchEvents.h - running the program's events in the benchmarks of whole windows.
#ifndef BENCH_BENCHEVENTS_H
#define BENCH_BENCHEVENTS_H

#include <chrono>
#include <functional>

#include "core/services/KelvraController.h"
#include "framework/runtime/CIdler.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace benchevents {

/// Runs the program's events until done answers true; false after
/// seconds without it.
inline bool RunUntil(const std::function<bool()>& done, int seconds = 120) {
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit)
      return false;
    // As the program's main loop: events first, then a turn of the running
    // idlers (the Filter panel's builder, which the content pane's passes
    // wait for), else a short wait for the next event or timer.
    if (process->Pending()) {
      process->Execute(Tarvo::CProcess::kExecuteNoWait);
    } else if (Tarvo::CIdler::NeedsTime()) {
      process->Execute(Tarvo::CProcess::kExecuteNoWait);
      plat::RunCurrentEventLoop(plat::kEventDurationNoWait);
    } else {
      plat::RunCurrentEventLoop(0.0005);
    }
  }
  return true;
}

/// Runs the program's events until the core has had nothing to do for
/// half a second, or for seconds at most.
inline void WaitForIdleCore(int seconds) {
  auto idleSince = std::chrono::steady_clock::now();
  RunUntil(
      [&] {
        if (KelvraCore::IsControllerBusy())
          idleSince = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - idleSince > std::chrono::milliseconds(500);
      },
      seconds);
}

} // namespace benchevents

#endif
