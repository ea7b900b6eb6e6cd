//===- platform/colour/PlatMonitorsTesting.h - Stand-in monitors ----------===//
//
// How tests give platform/colour/PlatMonitors.h monitors of their own. Only
// the tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_COLOUR_PLATMONITORSTESTING_H
#define PLATFORM_COLOUR_PLATMONITORSTESTING_H

#include <mutex>
#include <optional>
#include <vector>

#include "platform/colour/PlatMonitors.h"

namespace plat::colour {

/// Tests: answer these monitors instead (nullopt: ask the system again).
void SetMonitorsForTesting(std::optional<std::vector<MonitorInfo>> monitors);

/// What the setters above change, which the implementation reads.
extern std::mutex gTestMonitorLock;
extern std::optional<std::vector<MonitorInfo>> gTestColourMonitors;

} // namespace plat::colour

#endif
