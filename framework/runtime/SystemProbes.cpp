//===- framework/runtime/SystemProbes.cpp - System probes -----------------===//
#include "framework/runtime/SystemProbes.h"

#include <cmath>
#include <strings.h>

#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"

namespace Tarvo {
namespace {

using plat::FourCC;

} // namespace

bool IsMainThread() { return plat::sys::IsMainThread(); }

short GetResourceRefNum() {
  static const short refNum = 0;
  return refNum;
}

unsigned long GSystemVersion() {
  // A failed query is remembered as well: the version then stays 0 for the rest of the run.
  static const unsigned long version = [] {
    int32_t response = 0;
    return plat::sys::Gestalt(FourCC("sysv"), response) == 0 ? static_cast<unsigned long>(response)
                                                             : 0UL;
  }();
  return version;
}

// Each limit is the last value of the release before: 0x100F ends 10.0, so 0x1010 is the first to
// pass. 0x1048 passes all four tests.
bool IsMacX1OrLater() { return GSystemVersion() > 0x100F; }
bool IsMacX2OrLater() { return GSystemVersion() > 0x101F; }
bool IsMacX3OrLater() { return GSystemVersion() > 0x102F; }
bool IsMacX4OrLater() { return GSystemVersion() > 0x103F; }
bool IsMacClassic() { return GSystemVersion() < 0x1000; }

bool GestaltFlag(uint32_t selector, unsigned long bit) {
  int32_t response = 0;
  // Shifting a 32-bit value by 32 or more is undefined, so higher bits answer false. For a
  // response of 6, bits 1 and 2 are set and bit 0 is not.
  if (plat::sys::Gestalt(selector, response) != 0 || bit > 31)
    return false;
  return (static_cast<uint32_t>(response) >> bit) & 1;
}

bool GAquaAppearance() {
  static const bool aqua = GestaltFlag(FourCC("menu"), 1);
  return aqua;
}

bool UIMacAqua() { return GAquaAppearance(); }

bool GAquaGraphite() {
  const char* theme = plat::sys::ThemeIdentifier();
  return theme != nullptr && ::strcasecmp(theme, "com.apple.theme.appearance.aqua.graphite") == 0;
}

double PI() {
  static const double pi = std::acos(-1.0);
  return pi;
}

double CeilF(double x) { return std::ceil(x); }
double FloorF(double x) { return std::floor(x); }

double RoundF(double x) {
  // 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) = -3. Using floor for both would turn
  // -2.5 into -2.
  if (x >= 0 || std::isnan(x))
    return std::floor(x + 0.5);
  return std::ceil(x - 0.5);
}

} // namespace Tarvo
