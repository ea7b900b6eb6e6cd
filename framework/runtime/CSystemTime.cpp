//===- framework/runtime/CSystemTime.cpp - A moment or a duration ---------===//
#include "framework/runtime/CSystemTime.h"

#include <cmath>

#include "framework/runtime/SystemProbes.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {

CSystemTime::CSystemTime(const plat::EventRecord& record) : fSeconds(record.when / 60.0) {}

CSystemTime::CSystemTime(const plat::Event* event) : fSeconds(event ? event->Time() : 0.0) {}

CSystemTime CSystemTime::Now() { return CSystemTime(plat::GetCurrentEventTime()); }

CSystemTime CSystemTime::DoubleClick() { return CSystemTime(plat::GetDblTime() / 60.0); }

unsigned long CSystemTime::GetOSTime() const {
  double ticks = RoundF(fSeconds * 60.0);
  if (!(ticks > 0.0)) // negative, zero or NaN
    return 0;
  if (ticks >= 4294967295.0)
    return 4294967295UL;
  return static_cast<unsigned long>(ticks);
}

static long ToLong(double v) {
  if (std::isnan(v))
    return 0;
  if (v >= 9.2e18)
    return 0x7fffffffffffffffL;
  if (v <= -9.2e18)
    return -0x7fffffffffffffffL - 1;
  return static_cast<long>(v);
}

long CSystemTime::Get1000ths() const { return ToLong(RoundF(fSeconds * 1000.0)); }

long CSystemTime::Get10ths() const { return ToLong(RoundF(fSeconds * 10.0)); }

} // namespace Tarvo
