//===- wendlin/carbon/OSFrameworkInfo.cpp - The platform's metrics --------===//

#include "wendlin/carbon/OSFrameworkInfo.h"

#include <algorithm>

#include "platform/win/PlatWin.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonSupport.h"

namespace Wendlin {

// Reads the monitor list once, on construction, and answers both screen queries from the
// rectangles kept then, while getKeyState asks for the keyboard anew on each call. With no
// monitors, neither rectangle is assigned.
OS_FrameworkInfo::OS_FrameworkInfo() {
  const std::vector<plat::MonitorInfo> monitors = plat::GetMonitors();
  if (monitors.empty()) {
    return;
  }
  fMainScreenBounds = qdRectToRect(monitors.front().bounds);
  // Seeding with a real monitor keeps the union exact: (0, 0, 1920, 1080) and (-1280, 0, 0, 1024)
  // give (-1280, 0, 1920, 1080).
  fScreenBounds = fMainScreenBounds;
  for (const plat::MonitorInfo& monitor : monitors) {
    const NbCore::Rect r = qdRectToRect(monitor.bounds);
    fScreenBounds.left = std::min(fScreenBounds.left, r.left);
    fScreenBounds.top = std::min(fScreenBounds.top, r.top);
    fScreenBounds.right = std::max(fScreenBounds.right, r.right);
    fScreenBounds.bottom = std::max(fScreenBounds.bottom, r.bottom);
  }
}

void OS_FrameworkInfo::getPlatformName(NbCore::String& out) const {
  out = NbCore::String("MacOSX");
}

KeyState OS_FrameworkInfo::getKeyState() const {
  return KeyState(currentKey(), 0, currentModifiers().getMask(), currentLocks().getMask(), -1, -1);
}

} // namespace Wendlin
