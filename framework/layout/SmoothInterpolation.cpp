// The sine ease-out step of animations.
#include "framework/layout/SmoothInterpolation.h"

#include <cmath>
#include <numbers>

#include "framework/runtime/SystemProbes.h"

namespace Tarvo {

long SmoothInterpolation(long from, long to, double t) {
  // The quarter turn as a single-precision constant, widened.
  const double h = static_cast<double>(static_cast<float>(std::numbers::pi / 2));
  long v = from + static_cast<long>(RoundF(static_cast<double>(to - from) * std::sin(t * h)));
  if (v > to)
    v = to;
  if (v < from)
    v = from;
  return v;
}

} // namespace Tarvo
