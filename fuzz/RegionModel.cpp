// RegionModel.cpp - regions against a plain pixel set: the input is a
// sequence of operations (rectangles, polygons, set operations, inset,
// offset) on two regions in a 64 x 64 field; after each one the region must
// hold exactly the model's pixels, in canonical bands, with matching bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/rgn/PlatRgn.h"

namespace {

// The model covers -64 to 127 on both axes, wider than the 0 to 64 where shapes are made, because
// negative insets push regions outward.
constexpr int kMin = -64, kSize = 192;

struct Model {
  std::vector<uint8_t> bits = std::vector<uint8_t>(kSize * kSize, 0);
  // A pixel outside the window reads as clear, so the inset loops can probe past its edge.
  bool Get(int x, int y) const {
    return x >= kMin && y >= kMin && x < kMin + kSize && y < kMin + kSize &&
           bits[(y - kMin) * kSize + (x - kMin)] != 0;
  }
  void Set(int x, int y, bool v) {
    if (x >= kMin && y >= kMin && x < kMin + kSize && y < kMin + kSize)
      bits[(y - kMin) * kSize + (x - kMin)] = v ? 1 : 0;
  }
};

// Aborts unless the region and the model agree on membership, bounds and band layout. The bounds
// comparison also catches pixels the region holds outside the scanned window.
void Check(plat::RgnHandle r, const Model& m) {
  int l = 1 << 20, t = 1 << 20, rr = -(1 << 20), bb = -(1 << 20);
  for (int y = kMin; y < kMin + kSize; ++y)
    for (int x = kMin; x < kMin + kSize; ++x) {
      const bool in = m.Get(x, y);
      // The point takes the vertical coordinate first.
      if (plat::PtInRgn({static_cast<int16_t>(y), static_cast<int16_t>(x)}, r) != in)
        std::abort();
      if (in) {
        l = std::min(l, x);
        t = std::min(t, y);
        // Right and bottom are exclusive, hence the + 1: a lone pixel at x = 5 gives left 5 and
        // right 6.
        rr = std::max(rr, x + 1);
        bb = std::max(bb, y + 1);
      }
    }
  plat::Rect b;
  plat::GetRegionBounds(r, &b);
  if (!plat::EmptyRgn(r) && (b.left != l || b.top != t || b.right != rr || b.bottom != bb))
    std::abort();
  const auto& bands = r->Bands();
  const auto& xs = r->Xs();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (bands[i].top >= bands[i].bottom || bands[i].count == 0 || bands[i].count % 2 != 0)
      std::abort();
    // Edges must strictly increase, so spans are neither empty nor touching: 2, 5, 5, 9 fails
    // where 2, 9 passes.
    for (uint32_t k = 0; k + 1 < bands[i].count; ++k)
      if (xs[bands[i].first + k] >= xs[bands[i].first + k + 1])
        std::abort();
    if (i > 0 && bands[i - 1].bottom > bands[i].top)
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  plat::RgnHandle rg[2] = {plat::NewRgn(), plat::NewRgn()};
  plat::RgnHandle tmp = plat::NewRgn();
  Model m[2];
  std::size_t i = 0;
  // Once the input runs out this yields 0, so an operation cut short still completes.
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  for (int step = 0; step < 24 && i < size; ++step) {
    const int op = next();
    // The low bit picks the region and the remaining bits the operation: 9 selects region 1 and
    // case 4.
    const int which = op & 1;
    Model& mm = m[which];
    switch ((op >> 1) % 7) {
    case 0: { // rectangle into a temporary, then union, sect, diff or xor
      // Separate declarators are read in order, which fixes the byte layout. The far edges are
      // clamped: l = 50 with w = 30 ends at 64.
      const int l = next() % 64, t = next() % 64, w = next() % 40, h = next() % 40;
      const int kind = next() % 4;
      plat::SetRectRgn(tmp, l, t, std::min(64, l + w), std::min(64, t + h));
      Model r;
      for (int y = t; y < std::min(64, t + h); ++y)
        for (int x = l; x < std::min(64, l + w); ++x)
          r.Set(x, y, true);
      const int ops[] = {0, 1, 2, 3};
      for (std::size_t k = 0; k < mm.bits.size(); ++k) {
        const bool a = mm.bits[k] != 0, b = r.bits[k] != 0;
        bool v = false;
        switch (ops[kind]) {
        case 0: v = a || b; break;
        case 1: v = a && b; break;
        case 2: v = a && !b; break;
        default: v = a != b; break;
        }
        mm.bits[k] = v ? 1 : 0;
      }
      // The destination is also the first operand, so these calls exercise in-place results as
      // well.
      if (kind == 0)
        plat::UnionRgn(rg[which], tmp, rg[which]);
      else if (kind == 1)
        plat::SectRgn(rg[which], tmp, rg[which]);
      else if (kind == 2)
        plat::DiffRgn(rg[which], tmp, rg[which]);
      else
        plat::XorRgn(rg[which], tmp, rg[which]);
      break;
    }
    case 1: { // a polygon replaces the region
      std::vector<plat::Point> pts(3 + next() % 4);
      for (auto& p : pts)
        p = {static_cast<int16_t>(next() % 64), static_cast<int16_t>(next() % 64)};
      plat::PolyRgn(rg[which], pts.data(), pts.size());
      Model p;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          int n = 0;
          for (std::size_t k = 0; k < pts.size(); ++k) {
            long x0 = pts[k].h, y0 = pts[k].v;
            // The modulo joins the last point to the first, closing the outline.
            long x1 = pts[(k + 1) % pts.size()].h, y1 = pts[(k + 1) % pts.size()].v;
            if (y0 == y1)
              continue;
            // With y1 above y0 in value, the cross-multiplied comparisons below keep their
            // direction and need no division.
            if (y0 > y1) {
              std::swap(x0, x1);
              std::swap(y0, y1);
            }
            // A pixel counts an edge only if its left side is at or right of the crossing at both
            // the top and the bottom of its row. For an edge from (0, 0) to (4, 2), row 0 crosses
            // at 0 and 2, so counting starts at x = 2. An odd count means inside.
            if (y >= y0 && y < y1 && (x - x0) * (y1 - y0) >= (y - y0) * (x1 - x0) &&
                (x - x0) * (y1 - y0) >= (y + 1 - y0) * (x1 - x0))
              ++n;
          }
          p.Set(x, y, (n & 1) != 0);
        }
      mm = p;
      break;
    }
    case 2: { // the other region combined in
      Model& other = m[1 - which];
      for (std::size_t k = 0; k < mm.bits.size(); ++k)
        mm.bits[k] = (mm.bits[k] != 0 || other.bits[k] != 0) ? 1 : 0;
      plat::UnionRgn(rg[which], rg[1 - which], rg[which]);
      break;
    }
    case 3: { // inset by -4 .. 4 each way, horizontally first
      const int dh = next() % 9 - 4, dv = next() % 9 - 4;
      plat::InsetRgn(rg[which], dh, dv);
      Model h, v;
      for (int y = kMin; y < kMin + kSize; ++y)
        for (int x = kMin; x < kMin + kSize; ++x) {
          // Positive insets keep a pixel only if all neighbours within reach are set; negative
          // ones set it if any is. A run 10 to 19 becomes 12 to 17 for 2, and 8 to 21 for -2.
          bool all = true, any = false;
          for (int k = -std::abs(dh); k <= std::abs(dh); ++k) {
            all = all && mm.Get(x + k, y);
            any = any || mm.Get(x + k, y);
          }
          h.Set(x, y, dh >= 0 ? all : any);
        }
      for (int y = kMin; y < kMin + kSize; ++y)
        for (int x = kMin; x < kMin + kSize; ++x) {
          bool all = true, any = false;
          for (int k = -std::abs(dv); k <= std::abs(dv); ++k) {
            // Reads the horizontal result, not the original: with opposite signs the order of the
            // passes changes the outcome.
            all = all && h.Get(x, y + k);
            any = any || h.Get(x, y + k);
          }
          v.Set(x, y, dv >= 0 ? all : any);
        }
      mm = v;
      break;
    }
    case 4: { // difference with the other region
      Model& other = m[1 - which];
      for (std::size_t k = 0; k < mm.bits.size(); ++k)
        mm.bits[k] = (mm.bits[k] != 0 && other.bits[k] == 0) ? 1 : 0;
      plat::DiffRgn(rg[which], rg[1 - which], rg[which]);
      break;
    }
    case 5: { // copy the other region
      mm = m[1 - which];
      plat::CopyRgn(rg[1 - which], rg[which]);
      break;
    }
    default: { // empty
      mm = Model();
      plat::SetEmptyRgn(rg[which]);
      break;
    }
    }
    // Keep both regions inside the field the model can hold.
    plat::Rect b;
    plat::GetRegionBounds(rg[which], &b);
    // One inset moves an edge by at most 4, so a region kept here stays well within the model's
    // window on the next step. Without the reset, 24 growing steps could reach -96.
    if (b.left < -40 || b.top < -40 || b.right > 104 || b.bottom > 104) {
      mm = Model();
      plat::SetEmptyRgn(rg[which]);
    }
    Check(rg[which], mm);
  }
  plat::DisposeRgn(rg[0]);
  plat::DisposeRgn(rg[1]);
  plat::DisposeRgn(tmp);
  return 0;
}
