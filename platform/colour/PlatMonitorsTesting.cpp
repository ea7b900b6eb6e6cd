//===- platform/colour/PlatMonitorsTesting.cpp - Test seams ---------------===//
//
// The monitors the colour tests set: compiled into the test-only library
// platform_colour_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/PlatMonitorsTesting.h"

#include <mutex>
#include <utility>

namespace plat::colour {

void SetMonitorsForTesting(std::optional<std::vector<MonitorInfo>> monitors) {
  std::lock_guard<std::mutex> hold(gTestMonitorLock);
  gTestColourMonitors = std::move(monitors);
}

} // namespace plat::colour
