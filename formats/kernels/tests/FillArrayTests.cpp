// FillArrayTests.cpp - fill arrays against a per-row crossing model, curve flattening and the
// two renderings.
#include "formats/kernels/path/BNPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Fn comes from a decltype at the call and cannot be checked against the slot number, so the two
// have to be kept paired by hand.
template <typename Fn>
Fn FillArraySlot(int slot) {
  return BNSlot<Fn>(BNPath, slot);
}

using Spans = std::vector<int32_t>;

// A fill array in an exactly sized buffer with an exactly sized moves array.
struct TestFill {
  // Allocated at exactly the size the kernel asked for, so a write past the last row leaves the
  // allocation. It starts uninitialised; kBNStartFillArray sets up the header and the row counts.
  std::unique_ptr<uint8_t[]> buffer;
  // Work space shared by the kernels that add edges. It starts zeroed and has to be all zero again
  // after each call, because the next shape reuses it.
  std::unique_ptr<int32_t[]> moves;
  size_t movesSize;
  // In whole pixels, whereas the bounds in the buffer's header are in samples, that is, multiplied
  // by vf and hf.
  VRect bounds;
  int32_t maxBoundaries;

  TestFill(const VRect& pixels, int32_t maxBoundaries, int32_t hf = 1, int32_t vf = 1, size_t movesSize = 64,
           const VRect* source = nullptr, const VRect* destination = nullptr)
      : movesSize(movesSize), bounds(pixels), maxBoundaries(maxBoundaries) {
    // The height is passed in pixels and the kernel multiplies it by vf itself.
    const int32_t size =
        FillArraySlot<decltype(&CFillArraySpace)>(kBNFillArraySpace)(pixels.bottom - pixels.top, maxBoundaries, vf);
    buffer.reset(new uint8_t[size_t(size)]);
    moves.reset(new int32_t[movesSize]());
    // Without explicit rectangles the source and destination are both the pixel rectangle, so
    // polygon coordinates are plain pixels.
    FillArraySlot<decltype(&CStartFillArray)>(kBNStartFillArray)(buffer.get(), &pixels, maxBoundaries,
                                                        source ? source : &pixels,
                                                        destination ? destination : &pixels, hf, vf);
  }
  const BNFillArray& Header() const { return *reinterpret_cast<const BNFillArray*>(buffer.get()); }
  // Rows follow a header of 16 words and are stride words apart, with y an absolute sample row.
  // Word 0 of a row counts its settled boundaries, word 1 the crossings still waiting for Apply,
  // and the values start at word 2.
  const int32_t* Row(int32_t y) const {
    return reinterpret_cast<const int32_t*>(buffer.get()) + 16 + (y - Header().bounds.top) * Header().stride;
  }
  // The settled boundaries alternate between entering and leaving the shape: {0, 10, 20, 32}
  // covers columns 0 to 9 and 20 to 31.
  Spans Settled(int32_t y) const { return Spans(Row(y) + 2, Row(y) + 2 + Row(y)[0]); }
  // Only queues crossings; Settled does not change until Apply. Several polygons may be added
  // first and are then judged together under one fill rule.
  void AddPolygon(const std::vector<FloatPoint>& points) {
    FillArraySlot<decltype(&CFillArrayAddFloatPolygon)>(kBNFillArrayAddFloatPolygon)(buffer.get(), points.data(),
                                                                            int32_t(points.size()), moves.get());
    for (size_t i = 0; i < movesSize; ++i) ASSERT_EQ(moves[i], 0) << "moves left dirty at " << i;
  }
  // Combines the waiting crossings with the settled spans and leaves none waiting. Op 0 is union,
  // 1 subtracts the new shape, 2 intersects and 3 is exclusive or. The flag picks the non-zero
  // winding rule over even-odd.
  void Apply(int32_t op, bool nonZero) {
    FillArraySlot<decltype(&CApplyFillArrayOperation)>(kBNApplyFillArrayOperation)(buffer.get(), op, nonZero);
  }
};

// Coordinates are in (v, h) order, and the first point is repeated at the end to close the
// outline.
std::vector<FloatPoint> Square(double top, double left, double bottom, double right) {
  return {{top, left}, {top, right}, {bottom, right}, {bottom, left}, {top, left}};
}

TEST(KernelsFillArrayTest, SpaceAndHeader) {
  // 16104 bytes are 4026 words: 16 of header and 4010 of rows. At 8 + 2 words a row that makes 401
  // rows, one more than the 100 * 4 sample rows.
  EXPECT_EQ(FillArraySlot<decltype(&CFillArraySpace)>(kBNFillArraySpace)(100, 8, 4), 16104);
  const VRect source{0, 0, 10, 10}, destination{0, 0, 20, 20};
  TestFill f(VRect{1, 2, 5, 7}, 6, 3, 4, 4, &source, &destination);
  const int32_t* w = reinterpret_cast<const int32_t*>(f.buffer.get());
  // Words 1 to 4 are the bounds in samples: top 1 * 4, left 2 * 3, bottom 5 * 4 and right 7 * 3.
  // Word 5 is the row stride, 6 boundaries plus the 2 counts.
  EXPECT_EQ(w[1], 4);
  EXPECT_EQ(w[2], 6);
  EXPECT_EQ(w[3], 20);
  EXPECT_EQ(w[4], 21);
  EXPECT_EQ(w[5], 8);
  EXPECT_EQ(w[14], 3);
  EXPECT_EQ(w[15], 4);
  VRect s{}, d{};
  f.Header().scaling.Get(s, d);
  // Both rectangles are held in 1/32 units, and the destination is also multiplied by the samples
  // per pixel, so this scaling leads straight from source points to 1/32 sample units.
  EXPECT_EQ(s.bottom, 320);
  EXPECT_EQ(d.bottom, 20 * 4 * 32);
  EXPECT_EQ(d.right, 20 * 3 * 32);
  for (int32_t y = 4; y < 20; ++y) EXPECT_EQ(f.Row(y)[0] | f.Row(y)[1], 0);
}

TEST(KernelsFillArrayTest, SquareUnderBothRulesAndTwice) {
  for (bool nonZero : {false, true}) {
    TestFill once(VRect{0, 0, 32, 32}, 8);
    once.AddPolygon(Square(10, 10, 20, 20));
    once.Apply(0, nonZero);
    // Drawing the same square twice tells the rules apart. Each side is crossed twice, which
    // cancels under even-odd but gives a winding of 2 under non-zero, and the doubled crossings
    // must then merge into one span.
    TestFill twice(VRect{0, 0, 32, 32}, 8);
    twice.AddPolygon(Square(10, 10, 20, 20));
    twice.AddPolygon(Square(10, 10, 20, 20));
    twice.Apply(0, nonZero);
    for (int32_t y = 0; y < 32; ++y) {
      // Spans are half open in both directions: row 20 and column 20 are already outside.
      const Spans square = y >= 10 && y < 20 ? Spans{10, 20} : Spans{};
      EXPECT_EQ(once.Settled(y), square) << y;
      EXPECT_EQ(twice.Settled(y), nonZero ? square : Spans{}) << y;
      EXPECT_EQ(once.Row(y)[1], 0);
    }
  }
}

TEST(KernelsFillArrayTest, SubtractIntersectAndShapesOutsideTheColumns) {
  TestFill f(VRect{0, 0, 32, 32}, 8);
  // Starts from a full array, so the subtraction has something to cut into.
  FillArraySlot<decltype(&CAddAllPixelsToFillArray)>(kBNAddAllPixelsToFillArray)(f.buffer.get());
  f.AddPolygon(Square(10, 10, 20, 20));
  f.Apply(1, false);
  for (int32_t y = 0; y < 32; ++y)
    EXPECT_EQ(f.Settled(y), (y >= 10 && y < 20 ? Spans{0, 10, 20, 32} : Spans{0, 32})) << y;

  // Wholly left or wholly right of the array: nothing changes inside.
  f.AddPolygon(Square(5, -20, 25, -4));
  f.AddPolygon(Square(5, 40, 25, 60));
  EXPECT_EQ(f.Row(6)[1], 4);  // pinned on the borders, in pairs
  // The four crossings sit on the borders in pairs, two at 0 and two at 32. They enclose no
  // columns, so exclusive or leaves each row as it was.
  f.Apply(3, false);
  EXPECT_EQ(f.Settled(6), (Spans{0, 32}));
  EXPECT_EQ(f.Settled(12), (Spans{0, 10, 20, 32}));

  // A shape over the left border fills from column 0.
  f.AddPolygon(Square(2, -10, 4, 5));
  // The left edge at -10 is pinned to column 0, so [0, 5) is taken out of {0, 32}. Had the
  // crossing been dropped instead, the row would hold an odd number of them.
  f.Apply(1, true);
  EXPECT_EQ(f.Settled(2), (Spans{5, 32}));

  // Intersection empties rows without crossings.
  f.AddPolygon(Square(12, 0, 13, 15));
  // Row 12 held {0, 10, 20, 32} and meets [0, 15), which leaves {0, 10}. Rows 2 and 20 have
  // nothing waiting and must still be visited, since intersecting with nothing clears them.
  f.Apply(2, false);
  EXPECT_EQ(f.Settled(12), (Spans{0, 10}));
  EXPECT_EQ(f.Settled(2), Spans{});
  EXPECT_EQ(f.Settled(20), Spans{});
}

// The sample columns [0, width) inside after the crossings of one row.
std::vector<bool> Coverage(const std::vector<std::pair<int32_t, int32_t>>& crossings, int32_t width, bool nonZero) {
  std::vector<bool> inside(static_cast<size_t>(width), false);
  for (int32_t c = 0; c < width; ++c) {
    int32_t winding = 0, count = 0;
    // A crossing at x counts for column x and those to its right. One pinned at width therefore
    // affects no column, while one pinned at 0 affects the whole row.
    for (const auto& [x, d] : crossings)
      if (x <= c) winding += d ? 1 : -1, ++count;
    inside[size_t(c)] = nonZero ? winding != 0 : (count & 1) != 0;
  }
  return inside;
}

Spans SpansOf(const std::vector<bool>& inside) {
  Spans s;
  // Runs one step past the last column so that a span reaching the right border is closed: 32
  // columns that are all inside give {0, 32}.
  for (size_t c = 0; c <= inside.size(); ++c) {
    const bool now = c < inside.size() && inside[c], before = c > 0 && inside[c - 1];
    if (now != before) s.push_back(int32_t(c));
  }
  return s;
}

// The crossings of each sample row of the polyline (1/32 sample units), edge by
// edge: where the edge passes the row's centre line, at the nearest sample
// boundary, clamped to the array's columns.
void ModelCrossings(const std::vector<VPoint>& points, const VRect& bounds,
                    std::vector<std::vector<std::pair<int32_t, int32_t>>>& rows) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // The same end-point parities as the clipper, after the half-sample shift.
    VPoint a{(points[i].v + 16) | 1, (points[i].h + 16) | 1}, b{(points[i + 1].v + 16) | 1, (points[i + 1].h + 16) | 1};
    // Tests the original points, since the parity changes below are meant for real edges only.
    if (points[i].v == points[i + 1].v && points[i].h == points[i + 1].h) continue;
    // Clears the low bit of h at the left end only, while the right end stays odd. The crossing
    // column of a sloping edge depends on this, so it must agree with the kernel bit for bit.
    if (a.h < b.h) a.h &= ~1;
    else if (b.h < a.h) b.h &= ~1;
    // A level edge crosses no centre line. This also drops edges that become level only through
    // the rounding, such as v = 0 and v = 1, which both turn into 17.
    if (a.v == b.v) continue;
    const int32_t d = a.v < b.v ? 1 : 0;
    const VPoint& lo = d ? a : b;
    const VPoint& hi = d ? b : a;
    for (int32_t r = bounds.top; r < bounds.bottom; ++r) {
      const int64_t V = 32 * int64_t(r + 1);
      // V is even and both ends are odd, so equality cannot occur. A vertex shared by two edges is
      // thus clearly above or below the line, and no crossing is counted twice or lost there.
      if (!(lo.v < V && V < hi.v)) continue;
      // The position on the line is kept multiplied by dv, which avoids rounding before the final
      // division. The products are formed in 64 bits.
      const int64_t dv = int64_t(hi.v) - lo.v, num = int64_t(lo.h) * dv + (V - lo.v) * (int64_t(hi.h) - lo.h);
      const int64_t den = 32 * dv;
      // Integer division rounds toward zero, so negative values need the second form to get a
      // floor: with den = 64, num = -1 gives -((1 + 63) / 64) = -1. As h carries the shift of 16,
      // this floor picks the nearest sample boundary.
      int64_t column = num >= 0 ? num / den : -((-num + den - 1) / den);
      // Crossings beyond the sides are moved onto the border and not dropped, which keeps the
      // winding and the parity of the row right.
      column = std::clamp<int64_t>(column - bounds.left, 0, bounds.right - bounds.left);
      rows[size_t(r - bounds.top)].push_back({int32_t(column), d});
    }
  }
}

// Indexed by operation, then by 2 * old + new. Row 1, for example, is true only at index 2, where
// the old shape covers a column and the new one does not.
constexpr bool kCombine[4][4] = {{0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 1, 0}};

TEST(KernelsFillArrayTest, RandomPolygonsMatchThePerRowCrossingModel) {
  std::mt19937 rng(79);
  // The top and left are not 0, so a mix-up of absolute and relative rows or columns shows. Points
  // reach from 0 to 44 rows and 48 columns, so shapes also stick out on all four sides.
  const VRect bounds{4, 6, 36, 40};
  const int32_t width = bounds.right - bounds.left;
  for (int iteration = 0; iteration < 120; ++iteration) {
    const bool nonZero = iteration & 1;
    TestFill f(bounds, 64, 1, 1, 64);
    std::vector<std::vector<bool>> model(size_t(bounds.bottom - bounds.top), std::vector<bool>(size_t(width)));
    // The array is not restarted between shapes, so each operation works on the spans its
    // predecessors left.
    for (int shape = 0; shape < 4; ++shape) {
      const int32_t op = int32_t(rng() % 4);
      const int n = 3 + int(rng() % 6);
      std::vector<VPoint> points;
      std::vector<FloatPoint> floats;
      for (int k = 0; k <= n; ++k) {
        // Braces evaluate from left to right, so v gets the first random number and h the second,
        // whichever compiler is used. The extra point k = n repeats the first one.
        VPoint p = k < n ? VPoint{int32_t(rng() % (44 * 32)), int32_t(rng() % (48 * 32))} : points[0];
        if (k < n && rng() % 4 == 0) p = {p.v & ~31, p.h & ~31};  // some on sample corners
        if (k < n && k > 0 && rng() % 5 == 0) p.v = points.back().v;  // some level edges
        points.push_back(p);
        // Dividing by 32 is exact in double, so the kernel and the model start from the same
        // positions.
        floats.push_back({p.v / 32.0, p.h / 32.0});
      }
      f.AddPolygon(floats);
      f.Apply(op, nonZero);
      std::vector<std::vector<std::pair<int32_t, int32_t>>> crossings(model.size());
      ModelCrossings(points, bounds, crossings);
      for (size_t r = 0; r < model.size(); ++r) {
        const std::vector<bool> fresh = Coverage(crossings[r], width, nonZero);
        for (size_t c = 0; c < size_t(width); ++c) model[r][c] = kCombine[op][model[r][c] * 2 + fresh[c]];
        ASSERT_EQ(f.Settled(bounds.top + int32_t(r)), SpansOf(model[r]))
            << "iteration " << iteration << " shape " << shape << " op " << op << " row " << r;
      }
    }
  }
}

TEST(KernelsFillArrayTest, ScaledAndSubSampledPolygon) {
  // Source units of half a pixel, four samples across and two down per pixel.
  const VRect source{0, 0, 20, 20}, destination{0, 0, 10, 10};
  TestFill f(VRect{0, 0, 10, 10}, 8, 4, 2, 64, &source, &destination);
  // Vertically 4 units are 2 pixels or 4 samples, and 8 units are 8 samples. Horizontally 4 units
  // are 2 pixels or 8 samples, and 12 units are 24.
  f.AddPolygon(Square(4, 4, 8, 12));
  f.Apply(0, false);
  for (int32_t y = 0; y < 20; ++y) EXPECT_EQ(f.Settled(y), (y >= 4 && y < 8 ? Spans{8, 24} : Spans{})) << y;
}

TEST(KernelsFillArrayTest, FlatteningBoundsItsOutput) {
  const auto flatten = FillArraySlot<decltype(&CFlattenQuadrantBezier)>(kBNFlattenQuadrantBezier);
  const VRect clip{0, 0, 32 * 1000, 32 * 1000};
  VPoint out[129];
  VPoint* cursor = out;
  // The four points lie on one line, so a single chord is enough. The start point is not written;
  // the flattener advances the cursor past the points it adds.
  const VPoint a{0, 0}, b{320, 640}, c{640, 1280}, d{960, 1920};
  flatten(&a, &b, &c, &d, &clip, &cursor);
  ASSERT_EQ(cursor, out + 1);
  EXPECT_EQ(out[0].v, 960);
  EXPECT_EQ(out[0].h, 1920);

  // Wholly outside the clip: only the end point.
  const VRect small{0, 0, 100, 100};
  const VPoint e{5000, 5000}, f{5000, 9000}, g{6000, 9500}, h{9000, 9600};
  cursor = out;
  flatten(&e, &f, &g, &h, &small, &cursor);
  ASSERT_EQ(cursor, out + 1);
  EXPECT_EQ(out[0].v, 9000);

  // A long, strongly curved cubic: at most 128 points, ending on its end point, monotone.
  const VPoint p0{0, 0}, p1{0, 32 * 900}, p2{32 * 100, 32 * 1000}, p3{32 * 1000, 32 * 1000};
  cursor = out;
  flatten(&p0, &p1, &p2, &p3, &clip, &cursor);
  const ptrdiff_t n = cursor - out;
  EXPECT_GT(n, 16);
  EXPECT_LE(n, 128);
  EXPECT_EQ(out[n - 1].v, p3.v);
  EXPECT_EQ(out[n - 1].h, p3.h);
  for (ptrdiff_t i = 1; i < n; ++i) EXPECT_TRUE(out[i].v >= out[i - 1].v && out[i].h >= out[i - 1].h) << i;
}

TEST(KernelsFillArrayTest, BezierSegmentsFillCurvedAndStraightShapes) {
  // A straight cubic adds exactly its chord.
  TestFill straight(VRect{0, 0, 32, 32}, 8);
  const FloatPoint corners[5] = {{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}};
  for (int i = 0; i < 4; ++i) {
    const FloatPoint& p = corners[i];
    const FloatPoint& q = corners[i + 1];
    // Control points at one and two thirds of the chord make the cubic a straight line at even
    // speed, so the result must equal that of the same square drawn as a polygon.
    const FloatPoint c1{p.v + (q.v - p.v) / 3, p.h + (q.h - p.h) / 3}, c2{p.v + 2 * (q.v - p.v) / 3, p.h + 2 * (q.h - p.h) / 3};
    FillArraySlot<decltype(&CFillArrayAddFloatBezierSegment)>(kBNFillArrayAddFloatBezierSegment)(
        straight.buffer.get(), &p, &c1, &c2, &q, straight.moves.get());
  }
  straight.Apply(0, false);
  for (int32_t y = 0; y < 32; ++y) EXPECT_EQ(straight.Settled(y), (y >= 10 && y < 20 ? Spans{10, 20} : Spans{}));

  // A circle of radius 12 from four quarter arcs, with a part outside the array.
  TestFill circle(VRect{0, 0, 30, 40}, 8, 1, 1, 64);
  // The usual factor for a quarter circle drawn as a cubic, times the radius. Around (16, 20) the
  // disc spans rows 4 to 27 and columns 8 to 31.
  const double k = 0.5522847498 * 12, cv = 16, ch = 20;
  const FloatPoint arcs[4][4] = {
      {{cv - 12, ch}, {cv - 12, ch + k}, {cv - k, ch + 12}, {cv, ch + 12}},
      {{cv, ch + 12}, {cv + k, ch + 12}, {cv + 12, ch + k}, {cv + 12, ch}},
      {{cv + 12, ch}, {cv + 12, ch - k}, {cv + k, ch - 12}, {cv, ch - 12}},
      {{cv, ch - 12}, {cv - k, ch - 12}, {cv - 12, ch - k}, {cv - 12, ch}},
  };
  for (const auto& a : arcs)
    FillArraySlot<decltype(&CFillArrayAddFloatBezierSegment)>(kBNFillArrayAddFloatBezierSegment)(
        circle.buffer.get(), &a[0], &a[1], &a[2], &a[3], circle.moves.get());
  // The segments bypass AddPolygon, so its check that the work space is zero again has to be
  // repeated here.
  for (size_t i = 0; i < circle.movesSize; ++i) ASSERT_EQ(circle.moves[i], 0);
  circle.Apply(0, true);
  int32_t area = 0;
  for (int32_t y = 0; y < 30; ++y) {
    const Spans s = circle.Settled(y);
    // Checked before the lengths are summed, because the loop below reads the boundaries two at a
    // time.
    ASSERT_EQ(s.size() % 2, 0u);
    for (size_t i = 0; i < s.size(); i += 2) area += s[i + 1] - s[i];
    const double dy = y + 0.5 - cv;
    // Near the top and bottom of the circle the chord changes quickly from row to row, so one
    // column of tolerance suits only the rows nearer the middle. At dy = 0.5 the half width is
    // about 11.99, giving a span from about 8 to 32.
    if (std::abs(dy) < 11) {
      ASSERT_EQ(s.size(), 2u) << y;
      const double half = std::sqrt(144 - dy * dy);
      EXPECT_NEAR(s[0], ch - half, 1.0) << y;
      EXPECT_NEAR(s[1], ch + half, 1.0) << y;
    }
  }
  // The disc lies inside the array: its sampled area is close to pi r^2.
  EXPECT_NEAR(area, 3.14159265 * 144, 12);
}

TEST(KernelsFillArrayTest, RenderCoverageAndPathMap) {
  const VRect pixels{0, 0, 1, 3};
  TestFill f(pixels, 4, 4, 4, 64, &pixels, &pixels);
  f.AddPolygon({{0, 0.5}, {0, 2.5}, {1, 2.5}, {1, 0.5}, {0, 0.5}});
  f.Apply(0, false);
  // With 4 samples to a pixel, 0.5 and 2.5 pixels become columns 2 and 10.
  for (int32_t y = 0; y < 4; ++y) ASSERT_EQ(f.Settled(y), (Spans{2, 10}));
  uint8_t coverage[3] = {0, 0, 0};
  FillArraySlot<decltype(&CRenderFillArray)>(kBNRenderFillArray)(f.buffer.get(), coverage, &pixels, 3);
  // Coverage counts samples, with 16 making a full pixel. Pixel 0 has columns 2 and 3 in each of 4
  // rows, which is 8; pixel 1 is full, and pixel 2 mirrors pixel 0.
  EXPECT_EQ(coverage[0], 8);
  EXPECT_EQ(coverage[1], 16);
  EXPECT_EQ(coverage[2], 8);

  // Rendering a window that starts inside the array, one pixel right.
  uint8_t window[2] = {0, 0};
  const VRect right{0, 1, 1, 3};
  FillArraySlot<decltype(&CRenderFillArray)>(kBNRenderFillArray)(f.buffer.get(), window, &right, 2);
  EXPECT_EQ(window[0], 16);
  EXPECT_EQ(window[1], 8);

  // Spans of a one-sample array set path-map bits inside the rectangle and the map only.
  TestFill g(VRect{0, 0, 16, 64}, 8);
  g.AddPolygon(Square(2, 5, 12, 50));
  g.Apply(0, false);
  std::vector<uint8_t> bits(8 * 8, 0);
  BNPathMap map;
  const VRect mapBounds{4, 32, 12, 96}, unit{0, 0, 1, 1};
  FillArraySlot<decltype(&CSetUpPathMap)>(kBNSetUpPathMap)(&mapBounds, &unit, &unit, bits.data(), 0, &map);
  const VRect area{0, 0, 10, 40};
  FillArraySlot<decltype(&CRenderFillArrayToPathMap)>(kBNRenderFillArrayToPathMap)(&map, &area, g.buffer.get());
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const bool set = (bits[size_t(y * 8 + (x >> 3))] >> (7 - (x & 7))) & 1;
      // A bit needs the square, the map and the area to agree. The area's limits at row 10 and
      // column 40 lie inside the square's 12 and 50, so they decide: map rows 0 to 5 have their
      // first 8 bits set. Bits are numbered from the top of each byte.
      EXPECT_EQ(set, y + 4 < 10 && x + 32 < 40) << y << "," << x;
    }
}

}  // namespace
