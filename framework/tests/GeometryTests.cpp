// Points, rectangles and regions: conversions, placement and the shapes
// the views and draw tools build.
#include <gtest/gtest.h>

#include "framework/drawing/CRegion.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/CException.h"

using namespace Tarvo;

TEST(Geometry, PointsConvertByTruncation) {
  EXPECT_EQ(CPointL(CPointF(-2.7f, 2.7f)), CPointL(-2, 2));
  EXPECT_EQ(CPointF(CPointL(3, -4)).x, 3.0f);
  EXPECT_EQ((ConvertT<int32_t>(2.5, RoundF)), 3);
  EXPECT_EQ((ConvertT<int32_t>(-2.5, NoRound)), -2);
  // The drawing system's point keeps the low 16 bits.
  plat::Point os = CPointL(70000, -1).ToOS();
  EXPECT_EQ(os.h, 4464);
  EXPECT_EQ(os.v, -1);
  EXPECT_EQ(CPointL(os), CPointL(4464, -1));
}

TEST(Geometry, RectanglesPlaceIntersectAndLocate) {
  CRectL r;
  r.Set(CPointL(50, 50), 11, 20, 0.5, 0.5);
  EXPECT_EQ(r, CRectL(45, 40, 56, 60)); // 5.5 truncated
  r.Set(CPointL(50, 50), 11, 20, 0.5, 0.5, RoundF);
  EXPECT_EQ(r, CRectL(44, 40, 55, 60));
  EXPECT_EQ(CRectL(0, 0, 11, 10).XY(0.5, 1.0), CPointL(5, 10));
  EXPECT_EQ(CRectL(0, 0, 10, 10) & CRectL(5, 5, 20, 20), CRectL(5, 5, 10, 10));
  // Touching along an edge is no intersection.
  EXPECT_EQ(CRectL(0, 0, 10, 10) & CRectL(10, 0, 20, 10), CRectL());
  EXPECT_EQ(CRectL(3, 3, 10, 10) & CRectL(0, 10, 20, 20), CRectL());
}

TEST(Geometry, RegionsGridsFramesAndSetOperations) {
  CRegion grid;
  grid.SetGrid(CPointL(0, 0), CPointL(3, 2), CPointL(10, 10), CPointL(2, 4));
  EXPECT_EQ(grid.GetBounds(), CRectL(0, 0, 34, 24));
  for (int x : {0, 12, 24})
    for (int y : {0, 14}) {
      EXPECT_TRUE(grid.Contains(CPointL(x, y)));
      EXPECT_TRUE(grid.Contains(CPointL(x + 9, y + 9)));
    }
  EXPECT_FALSE(grid.Contains(CPointL(10, 0)));
  EXPECT_FALSE(grid.Contains(CPointL(0, 10)));
  EXPECT_TRUE(grid.Contains(CRectL(9, 9, 13, 11)));
  EXPECT_FALSE(grid.Contains(CRectL(10, 0, 12, 30)));
  grid.SetGrid(CPointL(0, 0), CPointL(0, 2), CPointL(10, 10), CPointL(2, 4));
  EXPECT_TRUE(grid.IsEmpty());

  CRegion frame;
  frame.SetFrame(CRectL(0, 0, 10, 10), CRectL(0, 0, 10, 10));
  EXPECT_TRUE(frame.IsEmpty());
  frame.SetFrame(CRectL(0, 0, 10, 10), CRectL(2, 2, 8, 8));
  EXPECT_TRUE(frame.Contains(CPointL(1, 5)));
  EXPECT_FALSE(frame.Contains(CPointL(5, 5)));
  EXPECT_EQ(frame.GetBounds(), CRectL(0, 0, 10, 10));

  CRegion a(0, 0, 10, 10), b(5, 5, 15, 15);
  EXPECT_TRUE(CRegion(a, b, CRegion::IntersectF).Contains(CPointL(5, 5)));
  EXPECT_EQ(CRegion(a, b, CRegion::IntersectF).GetBounds(), CRectL(5, 5, 10, 10));
  EXPECT_FALSE(CRegion::DifferenceF(a, a, b));
  EXPECT_TRUE(b.IsEmpty());
  CRegion copy(a);
  copy.Offset(5, 0).Inset(1, 2);
  EXPECT_EQ(copy.GetBounds(), CRectL(6, 2, 14, 8));
  copy = copy; // self-assignment keeps the contents
  EXPECT_EQ(copy.GetBounds(), CRectL(6, 2, 14, 8));
  copy.SetLoc(CPointL(100, 100), 0.5, 0.5);
  EXPECT_EQ(copy.GetBounds(), CRectL(96, 97, 104, 103));
  // Coordinates arrive cut to 16 bits.
  CRegion big(70000, 0, 70010, 5);
  EXPECT_EQ(big.GetBounds(), CRectL(4464, 0, 4474, 5));
  // Handles: a null handle gives a new one the caller owns.
  plat::RgnHandle h = a.GetOSRgn(nullptr);
  CRegion fromHandle;
  fromHandle = h;
  EXPECT_EQ(fromHandle.GetBounds(), CRectL(0, 0, 10, 10));
  plat::DisposeRgn(h);
}

TEST(Geometry, Triangles) {
  CRegion t;
  // Left arrow of size 3: its outline runs from the tip at x 0 to the base
  // at x 3 from y -3 to 4; the pixels are five rows of widths 1, 2, 3, 2, 1
  // with the tip pixel at (0, 0).
  t.SetTriangle(CPointL(0, 0), 3, kDirection_Left);
  EXPECT_EQ(t.GetBounds(), CRectL(0, -2, 3, 3));
  EXPECT_TRUE(t.Contains(CPointL(0, 0)));
  EXPECT_FALSE(t.Contains(CPointL(0, 1)));
  EXPECT_FALSE(t.Contains(CPointL(0, -1)));
  EXPECT_TRUE(t.Contains(CPointL(2, -2)));
  EXPECT_TRUE(t.Contains(CPointL(2, 2)));
  EXPECT_FALSE(t.Contains(CPointL(1, 2)));
  // Right, up and down arrows are the same shape turned, tips at (0, 0).
  t.SetTriangle(CPointL(0, 0), 3, kDirection_Right);
  EXPECT_EQ(t.GetBounds(), CRectL(-2, -2, 1, 3));
  EXPECT_TRUE(t.Contains(CPointL(0, 0)));
  t.SetTriangle(CPointL(0, 0), 3, kDirection_Up);
  EXPECT_EQ(t.GetBounds(), CRectL(-2, 0, 3, 3));
  EXPECT_TRUE(t.Contains(CPointL(0, 0)));
  EXPECT_FALSE(t.Contains(CPointL(1, 0)));
  t.SetTriangle(CPointL(0, 0), 3, kDirection_Down);
  EXPECT_EQ(t.GetBounds(), CRectL(-2, -2, 3, 1));
  EXPECT_TRUE(t.Contains(CPointL(0, 0)));
  EXPECT_FALSE(t.Contains(CPointL(-1, 0)));
  // Right triangles with the right angle at each corner of a 4 x 4 square.
  t.SetTriangle(CRectL(0, 0, 4, 4), kCorner_TopLeft);
  EXPECT_TRUE(t.Contains(CPointL(0, 0)));
  EXPECT_TRUE(t.Contains(CPointL(0, 3)));
  EXPECT_FALSE(t.Contains(CPointL(3, 3)));
  // Every corner gives widths 4, 3, 2, 1 (or 1 .. 4) inside the square.
  const ECorner corners[] = {kCorner_TopLeft, kCorner_TopRight, kCorner_BottomLeft,
                             kCorner_BottomRight};
  for (ECorner c : corners) {
    t.SetTriangle(CRectL(0, 0, 4, 4), c);
    EXPECT_EQ(t.GetBounds(), CRectL(0, 0, 4, 4)) << c;
    for (int32_t y = 0; y < 4; ++y) {
      const int32_t width = (c == kCorner_TopLeft || c == kCorner_TopRight) ? 4 - y : y + 1;
      const bool leftAligned = c == kCorner_TopLeft || c == kCorner_BottomLeft;
      for (int32_t x = 0; x < 4; ++x) {
        const bool in = leftAligned ? x < width : x >= 4 - width;
        EXPECT_EQ(t.Contains(CPointL(x, y)), in) << c << ": " << x << "," << y;
      }
    }
  }
  t.SetTriangle(CRectL(0, 0, 4, 4), static_cast<ECorner>(9));
  EXPECT_TRUE(t.IsEmpty());
  t.SetTriangle(CPointL(10, 10), 4, kDirection_DownRight);
  EXPECT_TRUE(t.Contains(CPointL(10, 10)));
  EXPECT_FALSE(t.Contains(CPointL(13, 13)));
}
