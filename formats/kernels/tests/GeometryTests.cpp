// GeometryTests.cpp - rounding, rectangles, scalings and monotone cubic splits.
#include "formats/kernels/core/BNGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

bool Same(const VRect& a, const VRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Round32 takes halves away from zero, while Floor32 goes down, so -0.5 becomes -1. Values out of
// range stop at the nearest limit and NaN gives the lowest integer. That limit is spelled
// -2147483647 - 1 because 2147483648 does not fit an int.
TEST(KernelsGeometryTest, RoundAndFloorClampTo32Bits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Round32(2.5), 3);
  EXPECT_EQ(Round32(-2.5), -3);
  EXPECT_EQ(Round32(-2.4), -2);
  EXPECT_EQ(Round32(3e9), 2147483647);
  EXPECT_EQ(Round32(-3e9), -2147483647 - 1);
  EXPECT_EQ(Round32(nan), -2147483647 - 1);
  EXPECT_EQ(Floor32(-0.5), -1);
  EXPECT_EQ(Floor32(7.99), 7);
  EXPECT_EQ(Floor32(1e12), 2147483647);
  EXPECT_EQ(Floor32(nan), -2147483647 - 1);
}

// Units are 1/32, and halves go up, not away from zero as in Round32: 0.015625 * 32 = 0.5 gives 1,
// but -0.5 gives 0.
TEST(KernelsGeometryTest, FixedPointRoundsHalvesUp) {
  VPoint p = FloatPointToVQFixedPoint({1.0, -0.5});
  EXPECT_EQ(p.v, 32);
  EXPECT_EQ(p.h, -16);
  p = FloatPointToVQFixedPoint({0.015625, -0.015625});
  EXPECT_EQ(p.v, 1);
  EXPECT_EQ(p.h, 0);
}

TEST(KernelsGeometryTest, ScaleCoordRoundings) {
  // Both tables hold the result for a half, 1/2 and -1/2, by rounding mode. Modes 1 and 2 take it
  // up and the others down, for negative values too.
  const int32_t positive[5] = {0, 1, 1, 0, 0};
  const int32_t negative[5] = {-1, 0, 0, -1, -1};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(Scaling::ScaleCoord(1, 2, 1, Rounding(r)), positive[r]) << r;
    EXPECT_EQ(Scaling::ScaleCoord(-1, 2, 1, Rounding(r)), negative[r]) << r;
  }
  // With a source length of 0 there is no ratio. If the target length is 0 too, the value passes
  // through; otherwise it goes to the limit of its own sign, and 0 stays 0.
  EXPECT_EQ(Scaling::ScaleCoord(5, 0, 0, kRoundDown), 5);
  EXPECT_EQ(Scaling::ScaleCoord(5, 0, 3, kRoundDown), 2147483647);
  EXPECT_EQ(Scaling::ScaleCoord(-5, 0, 3, kRoundDown), -2147483647 - 1);
  EXPECT_EQ(Scaling::ScaleCoord(0, 0, 3, kRoundDown), 0);
  EXPECT_EQ(Scaling::ScaleCoord(2000000000, 1, 4, kRoundDown), 2147483647);
  // Overflow through a real ratio stops at -2147483647, one above the lowest integer that the
  // zero-length case returns.
  EXPECT_EQ(Scaling::ScaleCoord(-2000000000, 1, 4, kRoundDown), -2147483647);
}

TEST(KernelsGeometryTest, ScalingBetweenRectangles) {
  const Scaling s(VRect{0, 0, 4, 4}, VRect{0, 0, 2, 2});
  // Pixel centres are scaled: 1 has its centre at 1.5, which halves to 0.75 and falls in pixel 0,
  // while 2 goes to 1.25 and pixel 1.
  const int32_t expected[4] = {0, 0, 1, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.ScaleCoord(x, 0, kRoundPixelCentre), expected[x]);

  VRect out{9, 9, 9, 9};
  s.ScaleRect(VRect{0, 0, 4, 4}, out, kRoundPixelCentre);
  EXPECT_TRUE(Same(out, VRect{0, 0, 2, 2}));
  VRect untouched{9, 9, 9, 9};
  // A rounding value outside the known modes leaves the output rectangle as it was.
  s.ScaleRect(VRect{0, 0, 4, 4}, untouched, Rounding(9));
  EXPECT_TRUE(Same(untouched, VRect{9, 9, 9, 9}));

  // Coordinates are taken relative to the source origin, so 11 becomes 2/3 and 12 becomes 4/3.
  // Outward rounding gives 0 and 2. Inward rounding gives 1 and 1, which is an empty rectangle.
  const Scaling odd(VRect{10, 20, 13, 23}, VRect{0, 0, 2, 2});
  odd.ScaleRect(VRect{11, 21, 12, 22}, out, kRoundOutward);
  EXPECT_TRUE(Same(out, VRect{0, 0, 2, 2}));
  odd.ScaleRect(VRect{11, 21, 12, 22}, out, kRoundInward);
  EXPECT_TRUE(Same(out, VRect{1, 1, 1, 1}));
  VPoint p{12, 22};
  // Input and output are the same object, so scaling in place has to work.
  odd.ScalePoint(p, p, kRoundNearest);
  EXPECT_EQ(p.v, 1);
  EXPECT_EQ(p.h, 1);

  const VRect a{5, 6, 50, 60};
  const Scaling id(a, a);
  EXPECT_TRUE(id.IsIdentity());
  EXPECT_FALSE(s.IsIdentity());
  VRect src, dst;
  odd.Get(src, dst);
  EXPECT_TRUE(Same(src, VRect{10, 20, 13, 23}));
  EXPECT_TRUE(Same(dst, VRect{0, 0, 2, 2}));
}

TEST(KernelsGeometryTest, RectangleOperations) {
  // Rectangles that only touch keep the shared edge as an empty rectangle with its position. Those
  // that lie apart give all zeros.
  EXPECT_TRUE(Same(VRect{0, 0, 10, 10} & VRect{0, 10, 10, 20}, VRect{0, 10, 10, 10}));
  EXPECT_TRUE(Same(VRect{0, 0, 10, 10} & VRect{20, 20, 30, 30}, VRect{0, 0, 0, 0}));
  EXPECT_TRUE(Same(VRect{0, 0, 10, 10} + VPoint{1, 2}, VRect{1, 2, 11, 12}));
  EXPECT_TRUE(Same(VRect{0, 0, 10, 10} - VPoint{1, 2}, VRect{-1, -2, 9, 8}));

  const Rect r = VRect{-40000, 0, 40000, 5}.ToRect();
  EXPECT_EQ(r.top, -32768);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 32767);
  EXPECT_EQ(r.right, 5);

  const VRect huge{-2000000000, 0, 2000000000, 7};
  // The true length, 4000000000, does not fit in 32 bits and is limited, not wrapped.
  EXPECT_EQ(huge.GetLength(0), 2147483647);
  EXPECT_EQ(huge.GetSize().h, 7);

  CRect u;
  u.top = 5, u.left = 5, u.bottom = 5, u.right = 5;  // empty, still widens
  const CRect w = u | Rect{10, 0, 20, 3};
  EXPECT_EQ(w.top, 5);
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.bottom, 20);
  EXPECT_EQ(w.right, 5);
}

TEST(KernelsGeometryTest, ProductsAndInterpolation) {
  // Returns the sign of a * b - c * d. Here 2^32 is compared with 2^31 - 1, so products cut to 32
  // bits would give the wrong sign.
  EXPECT_EQ(ABvsCD(65536, 65536, 1, 2147483647), 1);
  EXPECT_EQ(ABvsCD(-3, 4, 2, -6), 0);
  EXPECT_EQ(ABvsCD(-3, 4, 2, 6), -1);
  // The fraction is fixed point with 0x40000000 as 1, so 0x20000000 is one half. Halves round up,
  // which takes 0.5 to 1 and -0.5 to 0.
  EXPECT_EQ(Interpolate(0, 100, 0x20000000), 50);
  EXPECT_EQ(Interpolate(0, 1, 0x20000000), 1);
  EXPECT_EQ(Interpolate(0, -1, 0x20000000), 0);
  EXPECT_EQ(Interpolate(7, 99, 0), 7);
  EXPECT_EQ(Interpolate(7, 99, 0x40000000), 99);
}

TEST(KernelsGeometryTest, CubicsSplitWhereTheyTurn) {
  const VPoint arch[4] = {{0, 0}, {100, 10}, {100, 20}, {0, 30}};
  VPoint out[10];
  int16_t n = 0;
  // The arch turns in v at its middle and is cut there. Neighbouring pieces share an end point, so
  // n pieces take 3n + 1 points: 7 here, and 10 for the three pieces that fill out.
  SplitCubicsV(arch, 1, out, n);
  ASSERT_EQ(n, 2);
  const VPoint expected[7] = {{0, 0}, {50, 5}, {75, 10}, {75, 15}, {75, 20}, {50, 25}, {0, 30}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[i].v, expected[i].v) << i;
    EXPECT_EQ(out[i].h, expected[i].h) << i;
  }

  const VPoint rising[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  SplitCubicsV(rising, 1, out, n);
  EXPECT_EQ(n, 1);
  // The same arch only rises in h, so splitting on that axis leaves it whole.
  SplitCubicsH(arch, 1, out, n);
  EXPECT_EQ(n, 1);

  // An S curve in v turns twice: three monotone pieces.
  const VPoint s[4] = {{0, 0}, {300, 10}, {-200, 20}, {100, 30}};
  SplitCubicsV(s, 1, out, n);
  EXPECT_EQ(n, 3);
  for (int k = 0; k < n; ++k) {
    const int32_t a = out[3 * k].v, d = out[3 * k + 3].v;
    for (int j = 1; j < 3; ++j) {
      const int32_t c = out[3 * k + j].v;
      // Both control values must lie between the ends of their piece, which is enough to make it
      // monotone. The products work for rising and falling pieces alike and are formed in 64 bits.
      EXPECT_TRUE((c - a) * int64_t(d - a) >= 0 && (d - c) * int64_t(d - a) >= 0) << k << " " << j;
    }
  }

  int32_t p1 = 100, p2 = 100, l2, m, r1;
  // The two inner controls are read and then overwritten with the outer controls of the halves.
  // For 0, 100, 100, 0 cut at one half, these become 50, and the three points between them are 75.
  SplitCubic(0, p1, l2, m, r1, p2, 0, 0x20000000);
  EXPECT_EQ(p1, 50);
  EXPECT_EQ(l2, 75);
  EXPECT_EQ(m, 75);
  EXPECT_EQ(r1, 75);
  EXPECT_EQ(p2, 50);
}

}  // namespace
