// Regions checked against a plain pixel-set model on random rectangles and
// polygons in a 64 x 64 field (fixed seed), plus the exact shapes callers
// rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/rgn/PlatRgn.h"

namespace {

// A pixel set over [-64, 128) in both directions, room for grown regions.
struct Model {
  static constexpr int kMin = -64, kSize = 192;
  std::vector<uint8_t> bits = std::vector<uint8_t>(kSize * kSize, 0);

  bool Get(int x, int y) const {
    if (x < kMin || y < kMin || x >= kMin + kSize || y >= kMin + kSize)
      return false;
    return bits[(y - kMin) * kSize + (x - kMin)] != 0;
  }
  void Set(int x, int y, bool v) {
    ASSERT_TRUE(x >= kMin && y >= kMin && x < kMin + kSize && y < kMin + kSize);
    bits[(y - kMin) * kSize + (x - kMin)] = v ? 1 : 0;
  }
  void AddRect(int l, int t, int r, int b) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        Set(x, y, true);
  }
  template <class F> static Model Combine(const Model& a, const Model& b, F f) {
    Model m;
    for (std::size_t i = 0; i < m.bits.size(); ++i)
      m.bits[i] = f(a.bits[i] != 0, b.bits[i] != 0) ? 1 : 0;
    return m;
  }
  // Even-odd: an edge counts for pixel (x, y) when y0 <= y < y1 and x lies
  // at or right of the edge at both the row's top and its bottom.
  static Model Polygon(const std::vector<plat::Point>& pts) {
    Model m;
    for (int y = kMin; y < kMin + kSize; ++y)
      for (int x = kMin; x < kMin + kSize; ++x) {
        int n = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
          long x0 = pts[i].h, y0 = pts[i].v;
          long x1 = pts[(i + 1) % pts.size()].h, y1 = pts[(i + 1) % pts.size()].v;
          if (y0 == y1)
            continue;
          if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
          }
          if (y < y0 || y >= y1)
            continue;
          // x >= edge x at yy  <=>  (x - x0)(y1 - y0) >= (yy - y0)(x1 - x0)
          if ((x - x0) * (y1 - y0) >= (y - y0) * (x1 - x0) &&
              (x - x0) * (y1 - y0) >= (y + 1 - y0) * (x1 - x0))
            ++n;
        }
        if ((n & 1) != 0) {
          m.bits[(y - kMin) * kSize + (x - kMin)] = 1;
        }
      }
    return m;
  }
};

// The region's bands are canonical and hold exactly the model's pixels.
void ExpectSame(plat::RgnHandle r, const Model& m) {
  const auto& bands = r->Bands();
  const auto& xs = r->Xs();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const auto& b = bands[i];
    ASSERT_LT(b.top, b.bottom);
    ASSERT_GT(b.count, 0u);
    ASSERT_EQ(b.count % 2, 0u);
    for (uint32_t k = 0; k + 1 < b.count; ++k)
      ASSERT_LT(xs[b.first + k], xs[b.first + k + 1]) << "spans sorted, not touching";
    if (i > 0) {
      const auto& p = bands[i - 1];
      ASSERT_LE(p.bottom, b.top);
      if (p.bottom == b.top && p.count == b.count) {
        ASSERT_FALSE(
            std::equal(xs.begin() + p.first, xs.begin() + p.first + p.count, xs.begin() + b.first))
            << "equal adjacent bands are joined";
      }
    }
  }
  int l = 1 << 20, t = 1 << 20, rr = -(1 << 20), bb = -(1 << 20);
  for (int y = Model::kMin; y < Model::kMin + Model::kSize; ++y)
    for (int x = Model::kMin; x < Model::kMin + Model::kSize; ++x) {
      bool in = m.Get(x, y);
      ASSERT_EQ(plat::PtInRgn({static_cast<int16_t>(y), static_cast<int16_t>(x)}, r), in)
          << "pixel " << x << "," << y;
      if (in) {
        l = std::min(l, x);
        t = std::min(t, y);
        rr = std::max(rr, x + 1);
        bb = std::max(bb, y + 1);
      }
    }
  plat::Rect bounds;
  plat::GetRegionBounds(r, &bounds);
  if (plat::EmptyRgn(r)) {
    EXPECT_EQ(rr, -(1 << 20));
    EXPECT_EQ(bounds.left | bounds.top | bounds.right | bounds.bottom, 0);
  } else {
    EXPECT_EQ(bounds.left, l);
    EXPECT_EQ(bounds.top, t);
    EXPECT_EQ(bounds.right, rr);
    EXPECT_EQ(bounds.bottom, bb);
  }
}

struct Rng {
  std::mt19937 gen{20261217};
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
};

// A random region inside the 64 x 64 field: rectangles or a polygon.
void RandomRegion(Rng& rng, plat::RgnHandle r, Model& m) {
  m = Model();
  if (rng.Int(0, 3) == 0) {
    std::vector<plat::Point> pts(rng.Int(3, 6));
    for (auto& p : pts)
      p = {static_cast<int16_t>(rng.Int(0, 63)), static_cast<int16_t>(rng.Int(0, 63))};
    ASSERT_EQ(plat::PolyRgn(r, pts.data(), pts.size()), 0);
    m = Model::Polygon(pts);
    return;
  }
  plat::SetEmptyRgn(r);
  plat::RgnHandle one = plat::NewRgn();
  int n = rng.Int(1, 6);
  for (int i = 0; i < n; ++i) {
    int l = rng.Int(0, 63), t = rng.Int(0, 63);
    int w = rng.Int(0, 24), h = rng.Int(0, 24);
    int rr = std::min(64, l + w), b = std::min(64, t + h);
    plat::SetRectRgn(one, l, t, rr, b);
    plat::UnionRgn(r, one, r);
    m.AddRect(l, t, rr, b);
  }
  plat::DisposeRgn(one);
}

TEST(PlatRgn, SetOperationsMatchThePixelModel) {
  Rng rng;
  plat::RgnHandle a = plat::NewRgn(), b = plat::NewRgn(), out = plat::NewRgn();
  for (int round = 0; round < 300; ++round) {
    Model ma, mb;
    RandomRegion(rng, a, ma);
    RandomRegion(rng, b, mb);
    ExpectSame(a, ma);
    int op = rng.Int(0, 3);
    bool alias = rng.Int(0, 2) == 0;
    plat::RgnHandle target = alias ? a : out;
    switch (op) {
    case 0:
      plat::UnionRgn(a, b, target);
      ExpectSame(target, Model::Combine(ma, mb, [](bool x, bool y) { return x || y; }));
      break;
    case 1:
      plat::SectRgn(a, b, target);
      ExpectSame(target, Model::Combine(ma, mb, [](bool x, bool y) { return x && y; }));
      break;
    case 2:
      plat::DiffRgn(a, b, target);
      ExpectSame(target, Model::Combine(ma, mb, [](bool x, bool y) { return x && !y; }));
      break;
    default:
      plat::XorRgn(a, b, target);
      ExpectSame(target, Model::Combine(ma, mb, [](bool x, bool y) { return x != y; }));
      break;
    }
    if (HasFatalFailure())
      FAIL() << "round " << round << " op " << op;
  }
  plat::DisposeRgn(a);
  plat::DisposeRgn(b);
  plat::DisposeRgn(out);
}

TEST(PlatRgn, InsetOffsetAndHitTestsMatchThePixelModel) {
  Rng rng;
  rng.gen.seed(7);
  plat::RgnHandle a = plat::NewRgn();
  for (int round = 0; round < 200; ++round) {
    Model m;
    RandomRegion(rng, a, m);
    // Rectangle-in-region: overlap in at least one pixel.
    for (int k = 0; k < 20; ++k) {
      int l = rng.Int(-4, 66), t = rng.Int(-4, 66);
      plat::Rect rc{static_cast<int16_t>(t), static_cast<int16_t>(l),
                    static_cast<int16_t>(t + rng.Int(0, 10)),
                    static_cast<int16_t>(l + rng.Int(0, 10))};
      bool any = false;
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
          any = any || m.Get(x, y);
      ASSERT_EQ(plat::RectInRgn(&rc, a), any) << "round " << round;
    }
    int dh = rng.Int(-5, 5), dv = rng.Int(-5, 5);
    plat::InsetRgn(a, dh, dv);
    // Horizontal first, then vertical.
    Model h;
    for (int y = Model::kMin; y < Model::kMin + Model::kSize; ++y)
      for (int x = Model::kMin + 8; x < Model::kMin + Model::kSize - 8; ++x) {
        bool all = true, any = false;
        for (int k = -std::abs(dh); k <= std::abs(dh); ++k) {
          all = all && m.Get(x + k, y);
          any = any || m.Get(x + k, y);
        }
        h.Set(x, y, dh >= 0 ? all : any);
      }
    Model v;
    for (int y = Model::kMin + 8; y < Model::kMin + Model::kSize - 8; ++y)
      for (int x = Model::kMin; x < Model::kMin + Model::kSize; ++x) {
        bool all = true, any = false;
        for (int k = -std::abs(dv); k <= std::abs(dv); ++k) {
          all = all && h.Get(x, y + k);
          any = any || h.Get(x, y + k);
        }
        v.Set(x, y, dv >= 0 ? all : any);
      }
    ExpectSame(a, v);
    int ox = rng.Int(-30, 30), oy = rng.Int(-30, 30);
    plat::OffsetRgn(a, ox, oy);
    Model moved;
    for (int y = -20; y < 90; ++y)
      for (int x = -20; x < 90; ++x)
        if (v.Get(x, y))
          moved.Set(x + ox, y + oy, true);
    ExpectSame(a, moved);
    if (HasFatalFailure())
      FAIL() << "round " << round << " inset " << dh << "," << dv;
  }
  plat::DisposeRgn(a);
}

TEST(PlatRgn, PolygonsTakeThePixelsWhoseCornersLieInside) {
  plat::RgnHandle r = plat::NewRgn();
  // A rectangle as a polygon is the rectangle.
  std::vector<plat::Point> box{{2, 1}, {2, 5}, {7, 5}, {7, 1}};
  plat::PolyRgn(r, box.data(), box.size());
  plat::RgnHandle rect = plat::NewRgn();
  plat::SetRectRgn(rect, 1, 2, 5, 7);
  EXPECT_TRUE(plat::EqualRgn(r, rect));
  // Arrows of size 3 at (0, 0): five rows of widths 1, 2, 3, 2, 1, the
  // left one from its tip at x 0 to x 2, the right one its mirror image.
  struct Arrow {
    std::vector<plat::Point> outline;
    int lefts[5], rights[5];
  } arrows[] = {{{{0, 0}, {-3, 3}, {4, 3}, {1, 0}}, {2, 1, 0, 1, 2}, {3, 3, 3, 3, 3}},
                {{{1, 1}, {-2, -2}, {3, -2}, {0, 1}}, {-2, -2, -2, -2, -2}, {-1, 0, 1, 0, -1}}};
  for (const Arrow& a : arrows) {
    plat::PolyRgn(r, a.outline.data(), a.outline.size());
    for (int y = -4; y <= 4; ++y)
      for (int x = -4; x <= 4; ++x) {
        bool in = y >= -2 && y <= 2 && x >= a.lefts[y + 2] && x < a.rights[y + 2];
        EXPECT_EQ(plat::PtInRgn({static_cast<int16_t>(y), static_cast<int16_t>(x)}, r), in)
            << x << "," << y;
      }
  }
  // Overlapping parts of an outline that runs round twice cancel: two
  // squares traced as one outline leave their overlap out.
  std::vector<plat::Point> twice{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0},
                                 {5, 5}, {5, 15}, {15, 15}, {15, 5}, {5, 5}};
  plat::PolyRgn(r, twice.data(), twice.size());
  EXPECT_FALSE(plat::PtInRgn({7, 7}, r));
  EXPECT_TRUE(plat::PtInRgn({2, 2}, r));
  EXPECT_TRUE(plat::PtInRgn({12, 12}, r));
  plat::DisposeRgn(r);
  plat::DisposeRgn(rect);
}

TEST(PlatRgn, RowByRowUnionsStayCanonical) {
  // Rows apart (pitch 12) keep a band each; rows that touch (pitch 10) join
  // while their spans match: rows 0-1 and 3-4 join, row 2's merged span and
  // its neighbours' differ.
  struct Case {
    int pitch;
    std::size_t bands;
  };
  for (const Case& c : {Case{12, 5}, Case{10, 3}}) {
    plat::RgnHandle r = plat::NewRgn(), cell = plat::NewRgn();
    Model m;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 6; ++col) {
        int l = col * 10, t = row * c.pitch;
        // Touching cells in row 2 merge into one span.
        int w = row == 2 ? 10 : 8;
        plat::SetRectRgn(cell, l, t, l + w, t + 10);
        plat::UnionRgn(r, cell, r);
        m.AddRect(l, t, l + w, t + 10);
      }
    ExpectSame(r, m);
    EXPECT_EQ(r->Bands().size(), c.bands) << c.pitch;
    plat::DisposeRgn(r);
    plat::DisposeRgn(cell);
  }
}

} // namespace
