//===- formats/pixels/DesktopMonitors.h - The monitors drawn on ------------===//
//
// STAND-IN until the windowing code's desktop lists its monitors
// (Tarvo::CDesktop::MonitorCount, GetMonitor and CMonitor::GetMonitorID):
// the least the monitor transforms need, read from the platform's monitor
// query. Main monitor first, then the others in the desktop's order.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_DESKTOPMONITORS_H
#define FORMATS_PIXELS_DESKTOPMONITORS_H

#include <cstdint>
#include <vector>

#include "framework/runtime/CWindow.h"

namespace Velmira {

struct DesktopMonitor {
  Tarvo::CRectL bounds; // global screen coordinates
  uint32_t displayID = 0;
  /// Stores the display identifier and answers 0.
  int32_t GetMonitorID(unsigned long* id) const {
    *id = displayID;
    return 0;
  }
};

std::vector<DesktopMonitor> DesktopMonitors();

} // namespace Velmira

#endif
