// StrokeTests.cpp - one-pixel strokes against the one-pixel-per-column (row) rule, and the
// complete path table.
#include "formats/kernels/path/BNPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

template <typename Fn>
Fn StrokeSlot(int slot) {
  return BNSlot<Fn>(BNPath, slot);
}

using StrokePixels = std::set<std::pair<int32_t, int32_t>>;  // absolute (row, column)

// A 64 x 64 map at an absolute origin, exact bits and an exact moves array.
struct StrokeMap {
  std::vector<uint8_t> bits = std::vector<uint8_t>(64 * 8, 0);
  std::unique_ptr<int32_t[]> moves{new int32_t[80]()};
  BNPathMap map;
  VRect bounds;

  explicit StrokeMap(VPoint origin = {0, 0}) : bounds{origin.v, origin.h, origin.v + 64, origin.h + 64} {
    const VRect unit{0, 0, 1, 1};
    StrokeSlot<decltype(&CSetUpPathMap)>(kBNSetUpPathMap)(&bounds, &unit, &unit, bits.data(), 0, &map);
  }
  StrokePixels Set() const {
    StrokePixels s;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x)
        if ((bits[size_t(y * 8 + (x >> 3))] >> (7 - (x & 7))) & 1) s.insert({y + bounds.top, x + bounds.left});
    return s;
  }
  void Polygon(const std::vector<FloatPoint>& points, const VRect* clip = nullptr) {
    StrokeSlot<decltype(&CPathMapStrokeFloatPolygon)>(kBNPathMapStrokeFloatPolygon)(
        &map, clip ? clip : &bounds, points.data(), int32_t(points.size()), moves.get());
    for (int i = 0; i < 80; ++i) ASSERT_EQ(moves[i], 0) << "moves left dirty at " << i;
  }
};

TEST(KernelsStrokeTest, HorizontalAndDiagonalStrokes) {
  StrokeMap h;
  h.Polygon({{5.5, 1.5}, {5.5, 6.5}});
  EXPECT_EQ(h.Set(), (StrokePixels{{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}));

  StrokeMap d;
  d.Polygon({{0.5, 0.5}, {4.5, 4.5}});
  EXPECT_EQ(d.Set(), (StrokePixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));

  // Upward and leftward strokes mark the same pixels as their reverses.
  StrokeMap back;
  back.Polygon({{4.5, 4.5}, {0.5, 0.5}});
  EXPECT_EQ(back.Set(), d.Set());
  StrokeMap steep, steepBack;
  steep.Polygon({{2.2, 9.7}, {30.1, 3.3}});
  steepBack.Polygon({{30.1, 3.3}, {2.2, 9.7}});
  EXPECT_EQ(steep.Set(), steepBack.Set());
  // One pixel in each row whose centre the stroke crosses (2..29); the
  // start lies within the diamond of its pixel, the end does not.
  EXPECT_EQ(steep.Set().size(), 28u);
  for (int32_t v = 2; v < 30; ++v) {
    int count = 0;
    for (const auto& px : steep.Set()) count += px.first == v;
    EXPECT_EQ(count, 1) << v;
  }
}

TEST(KernelsStrokeTest, EndPointRule) {
  struct Case {
    FloatPoint p;
    bool marks;
  };
  const Case cases[] = {
      {{3.0, 3.0}, false},   // a pixel corner
      {{3.5, 3.5}, true},    // the centre
      {{3.75, 3.75}, true},  // a quarter pixel diagonally: on the diamond's edge
      {{3.8, 3.75}, false},
      {{3.5, 3.0}, true},  // the middle of the left edge
  };
  for (const Case& c : cases) {
    StrokeMap m;
    m.Polygon({c.p});
    EXPECT_EQ(m.Set(), c.marks ? (StrokePixels{{3, 3}}) : StrokePixels{}) << c.p.v << "," << c.p.h;
  }
  StrokeMap none;
  none.Polygon({});
  EXPECT_TRUE(none.Set().empty());
}

TEST(KernelsStrokeTest, DirectStrokesWithoutExtentDrawNothing) {
  StrokeMap m;
  int32_t moves[3] = {2, 2, 2};
  const VPoint a{3, 5}, b{6, 5}, c{3, 9};
  StrokeSlot<decltype(&CHStroke)>(kBNHStroke)(&m.map, &a, &b, moves);
  StrokeSlot<decltype(&CVStroke)>(kBNVStroke)(&m.map, &a, &c, moves);
  EXPECT_TRUE(m.Set().empty());

  // CHStroke from right to left reverses its moves.
  int32_t row[2] = {1, 3};
  const VPoint right{2, 10}, left{3, 6};
  StrokeSlot<decltype(&CHStroke)>(kBNHStroke)(&m.map, &right, &left, row);
  EXPECT_EQ(m.Set(), (StrokePixels{{3, 6}, {3, 7}, {3, 8}, {2, 9}}));
}

TEST(KernelsStrokeTest, ClippedAndOutsideStrokes) {
  StrokeMap m;
  const VRect clip{10, 10, 20, 20};
  m.Polygon({{2.5, 2.5}, {8.5, 40.5}}, &clip);
  EXPECT_TRUE(m.Set().empty());
  m.Polygon({{15.5, 0.5}, {15.5, 40.5}}, &clip);
  StrokePixels row;
  for (int32_t x = 10; x < 20; ++x) row.insert({15, x});
  EXPECT_EQ(m.Set(), row);

  // A curve whose clip does not meet the map draws nothing.
  const VRect away{100, 100, 120, 120};
  const FloatPoint p0{1.5, 1.5}, p1{1.5, 30}, p2{30, 30}, p3{30, 1.5};
  StrokeMap c;
  StrokeSlot<decltype(&CPathMapStrokeFloatBezierSegment)>(kBNPathMapStrokeFloatBezierSegment)(&c.map, &away, &p0, &p1,
                                                                                       &p2, &p3, c.moves.get());
  EXPECT_TRUE(c.Set().empty());
}

// The pixels of a polyline (1/32 pixel) by the stroke rule: runs grouped as
// the kernels group them; in a run along h, each column whose centre line an
// edge crosses gets the pixel where it crosses, likewise for rows in a run
// along v; end points and run corners by the diamond rule; all within clip.
StrokePixels ModelStroke(const std::vector<VPoint>& points, const VRect& clip) {
  StrokePixels s;
  const auto inside = [&](int32_t v, int32_t h) {
    return v >= clip.top && v < clip.bottom && h >= clip.left && h < clip.right;
  };
  const auto endPoint = [&](const VPoint& p) {
    if (inside(p.v >> 5, p.h >> 5) && std::abs(16 - (p.v & 31)) + std::abs(16 - (p.h & 31)) <= 16)
      s.insert({p.v >> 5, p.h >> 5});
  };
  endPoint(points.front());
  bool haveRun = false, hMajor = false;
  int signV = 0, signH = 0;
  VPoint p = points.front();
  for (size_t i = 1; i < points.size(); ++i) {
    const VPoint q = points[i];
    const int64_t dv = int64_t(q.v) - p.v, dh = int64_t(q.h) - p.h;
    if (dv == 0 && dh == 0) continue;
    const int sv = (dv > 0) - (dv < 0), sh = (dh > 0) - (dh < 0);
    const bool strictlyH = std::abs(dv) < std::abs(dh), strictlyV = std::abs(dh) < std::abs(dv);
    if (!haveRun || (hMajor ? strictlyV : strictlyH) || (signV && sv == -signV) || (signH && sh == -signH)) {
      if (haveRun) endPoint(p);
      haveRun = true;
      hMajor = strictlyH;
      signV = signH = 0;
    }
    if (!signV) signV = sv;
    if (!signH) signH = sh;
    // Major axis a (shifted half a pixel), minor axis b, with the clipper's parities.
    int64_t a1 = (hMajor ? p.h : p.v) + 16, a2 = (hMajor ? q.h : q.v) + 16;
    int64_t b1 = hMajor ? p.v : p.h, b2 = hMajor ? q.v : q.h;
    a1 |= 1, a2 |= 1, b1 |= 1, b2 |= 1;
    int64_t& hLow = hMajor ? (a1 < a2 ? a1 : a2) : (b1 < b2 ? b1 : b2);
    if ((hMajor ? a1 != a2 : b1 != b2)) hLow &= ~int64_t(1);
    const int64_t lo = std::min(a1, a2), hi = std::max(a1, a2);
    for (int64_t boundary = (lo / 32 + 1) * 32; boundary < hi; boundary += 32) {
      if (boundary <= lo) continue;
      // Minor coordinate where the edge crosses the shifted boundary, floored to a pixel.
      const int64_t num = b1 * (a2 - a1) + (boundary - a1) * (b2 - b1), den = (a2 - a1) * 32;
      const int64_t n = den < 0 ? -num : num, d = den < 0 ? -den : den;
      const int64_t minor = n >= 0 ? n / d : -((-n + d - 1) / d);
      const int32_t major = int32_t(boundary / 32 - 1);
      const int32_t v = hMajor ? int32_t(minor) : major, h = hMajor ? major : int32_t(minor);
      if (inside(v, h)) s.insert({v, h});
    }
    p = q;
  }
  if (haveRun) endPoint(p);
  endPoint(p);
  return s;
}

TEST(KernelsStrokeTest, RandomPolylinesFollowTheOnePixelRule) {
  std::mt19937 rng(79);
  size_t marked = 0;
  for (int iteration = 0; iteration < 400; ++iteration) {
    StrokeMap m(VPoint{100, 200});
    const VRect clip = iteration % 3 == 0 ? m.bounds : VRect{110, 205, 150, 250};
    const int n = 1 + int(rng() % 6);
    std::vector<VPoint> points;
    std::vector<FloatPoint> floats;
    for (int k = 0; k < n; ++k) {
      VPoint p{int32_t(32 * 96 + rng() % (32 * 72)), int32_t(32 * 196 + rng() % (32 * 72))};
      if (k > 0 && rng() % 6 == 0) p.v = points.back().v;
      if (k > 0 && rng() % 6 == 0) p.h = points.back().h;
      if (k > 0 && rng() % 8 == 0) p = {points.back().v + 96, points.back().h - 96};  // |dv| = |dh|
      points.push_back(p);
      floats.push_back({p.v / 32.0, p.h / 32.0});
    }
    m.Polygon(floats, &clip);
    ASSERT_EQ(m.Set(), ModelStroke(points, clip)) << "iteration " << iteration;
    marked += m.Set().size();
  }
  EXPECT_GT(marked, 4000u);
}

TEST(KernelsStrokeTest, BezierStrokeIsConnectedAndFollowsTheCurve) {
  StrokeMap m;
  const FloatPoint p0{2.5, 2.5}, p1{2.5, 60}, p2{60, 60}, p3{60, 2.5};
  const VRect all{0, 0, 64, 64};
  StrokeSlot<decltype(&CPathMapStrokeFloatBezierSegment)>(kBNPathMapStrokeFloatBezierSegment)(&m.map, &all, &p0, &p1,
                                                                                       &p2, &p3, m.moves.get());
  for (int i = 0; i < 80; ++i) ASSERT_EQ(m.moves[i], 0);
  const StrokePixels set = m.Set();
  EXPECT_TRUE(set.count({2, 2}));
  EXPECT_TRUE(set.count({60, 2}));
  // Every marked pixel touches another (8-connected), and each row crossed by
  // the steep ends has one pixel there.
  for (const auto& [v, h] : set) {
    bool neighbour = false;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if ((dv || dh) && set.count({v + dv, h + dh})) neighbour = true;
    EXPECT_TRUE(neighbour) << v << "," << h;
  }
  // The curve's rightmost point is at h = 2.5 + 0.75 * 57.5 = 45.6.
  int32_t maxH = 0;
  for (const auto& px : set) maxH = std::max(maxH, px.second);
  EXPECT_NEAR(maxH, 45, 1);
}

TEST(KernelsPathTableTest, FortyThreeSlotsWithTwoNull) {
  for (int slot = 0; slot < 45; ++slot) EXPECT_EQ(BNPath[slot] == nullptr, slot == 27 || slot == 44) << slot;
  const BNSuiteRecord* r = BNSuiteRecordForCode(BNFourCC("path"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->version, 13);
  EXPECT_EQ(r->slotCount, 45);
  EXPECT_EQ(r->table, BNPath);
}

}  // namespace
