//===- framework/layout/SmoothInterpolation.h - Sine ease-out steps -------===//
//
// SmoothInterpolation(from, to, t) is the step of a motion that eases out
// along a quarter sine: from + round((to - from) x sin(t x h)), with h the
// quarter turn held in single precision (1.5707963705062866) and rounding
// halves away from zero, then limited to at most to and at least from, in
// that order. Animations step t from 0 to 1 through it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_SMOOTHINTERPOLATION_H
#define FRAMEWORK_LAYOUT_SMOOTHINTERPOLATION_H

namespace Tarvo {

long SmoothInterpolation(long from, long to, double t);

} // namespace Tarvo

#endif
