//===- platform/win/PlatWinTesting.cpp - Test seams -----------------------===//
//
// The screen the window tests set and the front they give away: compiled
// into the test-only library platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/win/PlatWinTesting.h"

namespace plat {

void SetFrameMarginsForTesting(std::optional<std::array<int16_t, 4>> margins) {
  gTestMargins = margins;
}

void SetMonitorsForTesting(std::optional<std::vector<MonitorInfo>> monitors) {
  gTestMonitors = std::move(monitors);
}

void SetMouseForTesting(std::optional<Point> where, bool buttonDown) {
  gTestMouse = where;
  gTestButton = buttonDown;
}

void GiveFrontAwayForTesting(unsigned long xid) {
  if (xid != 0) {
    FrontGivenTo(xid);
    // Held until the test says it is over, however slow the machine.
    gFrontGivenUntil = std::chrono::steady_clock::time_point::max();
    return;
  }
  gFrontGivenTo = 0;
  gFrontChangesSeen = 0;
  gHandingBack = false;
}

} // namespace plat
