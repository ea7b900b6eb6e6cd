//===- platform/win/PlatWinTesting.h - Windows' test stand-ins ------------===//
//
// What tests set in place of the window system for platform/win/PlatWin.h:
// frame margins, monitors and the mouse. Only the tests include it, besides
// the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATWINTESTING_H
#define PLATFORM_WIN_PLATWINTESTING_H

#include <chrono>

#include "platform/win/PlatWin.h"

namespace plat {

/// Tests: frame margins for every titled window (nullopt: Qt's again).
void SetFrameMarginsForTesting(std::optional<std::array<int16_t, 4>> margins);

/// Tests: answer these monitors instead (nullopt: ask Qt again).
void SetMonitorsForTesting(std::optional<std::vector<MonitorInfo>> monitors);

/// Tests: answer this location and button state (nullopt: ask Qt again).
void SetMouseForTesting(std::optional<Point> where, bool buttonDown);

/// Tests: the window manager was asked to activate another program's window
/// XID (as ActivateForeignWindow does where there is an X connection), and
/// the moment that follows lasts until called with 0.
void GiveFrontAwayForTesting(unsigned long xid);

/// What the setters above change, which the implementation reads.
extern std::optional<std::vector<MonitorInfo>> gTestMonitors;
extern std::optional<Point> gTestMouse;
extern std::optional<std::array<int16_t, 4>> gTestMargins;
extern bool gTestButton;
/// What the front hand-over above changes, with the implementation's own
/// record of it (FrontGivenTo starts the moment).
extern unsigned long gFrontGivenTo;
extern int gFrontChangesSeen;
extern std::chrono::steady_clock::time_point gFrontGivenUntil;
extern bool gHandingBack;
void FrontGivenTo(unsigned long xid);

} // namespace plat

#endif
