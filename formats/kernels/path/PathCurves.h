// PathCurves.h - the cubic driver shared by the fill and stroke kernels (internal to the path kernels).
#pragma once

#include "formats/kernels/path/BNPath.h"

#include <stdint.h>

namespace BNPathCurves {

inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

inline VRect Times32(const VRect& r) {
  return {int32_t(uint32_t(r.top) << 5), int32_t(uint32_t(r.left) << 5), int32_t(uint32_t(r.bottom) << 5),
          int32_t(uint32_t(r.right) << 5)};
}

/// A float point in 1/32 units, scaled to the destination unless the scaling is the identity.
inline VPoint ConvertPoint(const FloatPoint& f, const Scaling& scaling, bool identity) {
  VPoint p = FloatPointToVQFixedPoint(f);
  if (!identity) scaling.ScalePoint(p, p, kRoundNearest);
  return p;
}

/// Cuts the cubic p (1/32 units) into at most nine pieces monotone in both
/// axes, flattens each against rect x 32 and hands each point list (starting
/// with the piece's first point) to callback(points, count).
template <typename Callback>
void DriveCubic(const VPoint (&p)[4], const VRect& rect, Callback callback) {
  const VRect clip = Times32(rect);
  VPoint byV[10];
  int16_t countV = 0;
  SplitCubicsV(p, 1, byV, countV);
  VPoint pieces[28];
  int16_t count = 0;
  SplitCubicsH(byV, countV, pieces, count);
  const auto flatten = BNSlot<decltype(&CFlattenQuadrantBezier)>(BNPath, kBNFlattenQuadrantBezier);
  VPoint list[129];
  for (int16_t i = 0; i < count; ++i) {
    const VPoint* q = pieces + 3 * i;
    list[0] = q[0];
    VPoint* cursor = list + 1;
    flatten(&q[0], &q[1], &q[2], &q[3], &clip, &cursor);
    callback(static_cast<const VPoint*>(list), int32_t(cursor - list));
  }
}

inline int32_t Sign(int64_t x) { return (x > 0) - (x < 0); }

}  // namespace BNPathCurves
