//===- platform/colour/PlatMonitors.h - The monitors of the display -------===//
//
// The monitors the program draws on, in the order the desktop lists them:
// the main monitor first, then the others. Each has its bounds in global
// screen coordinates and the display identifier that names its colour
// profile (YCX_MonitorProfileProc2): the monitor's place in this list.
//
// With a Qt GUI application running, the monitors are its screens (the
// primary first); otherwise the first X11 screen of $DISPLAY as one
// monitor; with no display at all, one 1920 x 1080 monitor at the origin,
// so that drawing code always finds a main monitor.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_COLOUR_PLATMONITORS_H
#define PLATFORM_COLOUR_PLATMONITORS_H

#include <cstdint>
#include <optional>
#include <vector>

namespace plat::colour {

struct MonitorInfo {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint32_t displayID = 0;
};

/// The monitors now, main monitor first; never empty.
std::vector<MonitorInfo> Monitors();

/// The ICC bytes the X server holds for display displayID (the root
/// window's _ICC_PROFILE for display 0, _ICC_PROFILE_<n> for the others);
/// empty when there is no display, no such property, or more bytes than a
/// profile may have. The bytes are not checked: callers open them with
/// their own colour engine and fall back to sRGB.
std::vector<uint8_t> MonitorProfileBytes(uint32_t displayID);

} // namespace plat::colour

#endif
