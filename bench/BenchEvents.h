// BenchEvents.h - running the program's events in the benchmarks of whole windows.
#ifndef BENCH_BENCHEVENTS_H
#define BENCH_BENCHEVENTS_H

#include <chrono>
#include <functional>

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
    if (process->Pending())
      process->Execute(Tarvo::CProcess::kExecuteNoWait);
    else
      plat::RunCurrentEventLoop(0.0005);
  }
  return true;
}

} // namespace benchevents

#endif
