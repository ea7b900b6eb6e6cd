// RegionCompare.cpp - the framework's banded regions beside QRegion on the
// same work: the union of a thumbnail grid's 5,000 cell rectangles, a clip
// less 40 child rectangles, and 100,000 hit tests.
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <random>
#include <vector>

#include "CompareMain.h"
#include "framework/drawing/CRegion.h"

namespace {

// Edges are half-open: right and bottom lie one past the last pixel, so a width is right - left.
struct Box {
  int32_t left, top, right, bottom;
};

// 100 x 50 cells of 90 x 110 pixels, 10 apart, row by row.
const std::vector<Box>& Cells() {
  // The corner cell of column 99, row 49 spans x 9900 to 9990 and y 5880 to 5990. The gaps between
  // cells keep neighbours from merging into one rectangle.
  static const std::vector<Box> cells = [] {
    std::vector<Box> v;
    for (int32_t row = 0; row < 50; ++row)
      for (int32_t col = 0; col < 100; ++col)
        v.push_back({col * 100, row * 120, col * 100 + 90, row * 120 + 110});
    return v;
  }();
  return cells;
}

const std::vector<Box>& Children() {
  static const std::vector<Box> children = [] {
    // The fixed seed gives both sides the same boxes, and a repeated run of the same build too.
    std::mt19937 gen(64);
    std::uniform_int_distribution<int32_t> pos(0, 1900), size(20, 300);
    std::vector<Box> v;
    for (int i = 0; i < 40; ++i) {
      // Tops are scaled to 0..1425, so each box starts inside the 2000 x 1500 clip, though it may
      // reach past the right or bottom edge: left 1900 with width 300 ends at 2200.
      int32_t l = pos(gen), t = pos(gen) * 3 / 4;
      // A braced list is evaluated left to right, so the width is drawn before the height.
      v.push_back({l, t, l + size(gen), t + size(gen)});
    }
    return v;
  }();
  return children;
}

const std::vector<std::pair<int32_t, int32_t>>& Points() {
  static const std::vector<std::pair<int32_t, int32_t>> points = [] {
    std::mt19937 gen(7);
    // The ranges reach past the grid on each side, so the tests include misses outside it as well
    // as in the gaps.
    std::uniform_int_distribution<int32_t> x(-100, 10100), y(-100, 6100);
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int i = 0; i < 100000; ++i)
      v.emplace_back(x(gen), y(gen));
    return v;
  }();
  return points;
}

// QRect takes a width and a height, not far edges. The first cell becomes (0, 0, 90, 110) and
// covers x 0 to 89, the same pixels as the half-open box.
QRect ToQ(const Box& b) { return QRect(b.left, b.top, b.right - b.left, b.bottom - b.top); }

void UnionOurs(benchmark::State& state) {
  for (auto _ : state) {
    // Both regions are made anew in each iteration, so the union grows from empty again and not
    // from the finished grid.
    Tarvo::CRegion all, cell;
    for (const Box& b : Cells()) {
      cell.SetRectangle(b.left, b.top, b.right, b.bottom);
      Tarvo::CRegion::UnionF(all, cell, all);
    }
    benchmark::DoNotOptimize(all.IsEmpty());
  }
}
void UnionQt(benchmark::State& state) {
  for (auto _ : state) {
    QRegion all;
    for (const Box& b : Cells())
      all += ToQ(b);
    benchmark::DoNotOptimize(all.isEmpty());
  }
}

void ClipOurs(benchmark::State& state) {
  for (auto _ : state) {
    Tarvo::CRegion clip(0, 0, 2000, 1500), child;
    for (const Box& b : Children()) {
      child.SetRectangle(b.left, b.top, b.right, b.bottom);
      // The clip is both the first operand and the result, so each child is taken from what the
      // earlier ones left.
      Tarvo::CRegion::DifferenceF(clip, child, clip);
    }
    benchmark::DoNotOptimize(clip.IsEmpty());
  }
}
void ClipQt(benchmark::State& state) {
  for (auto _ : state) {
    QRegion clip(0, 0, 2000, 1500);
    for (const Box& b : Children())
      clip -= ToQ(b);
    benchmark::DoNotOptimize(clip.isEmpty());
  }
}

void HitOurs(benchmark::State& state) {
  // The grid region is built before the timed loop, so only the hit tests count.
  Tarvo::CRegion all, cell;
  for (const Box& b : Cells()) {
    cell.SetRectangle(b.left, b.top, b.right, b.bottom);
    Tarvo::CRegion::UnionF(all, cell, all);
  }
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [x, y] : Points())
      hits += all.Contains(Tarvo::CPointL(x, y)) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}
void HitQt(benchmark::State& state) {
  QRegion all;
  for (const Box& b : Cells())
    all += ToQ(b);
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [x, y] : Points())
      hits += all.contains(QPoint(x, y)) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}

} // namespace

KELVRA_BENCH_PAIR(UnionOurs, UnionQt, "RegionCompare/Union5000Cells");
KELVRA_BENCH_PAIR(ClipOurs, ClipQt, "RegionCompare/ClipLess40Children");
KELVRA_BENCH_PAIR(HitOurs, HitQt, "RegionCompare/HitTests100000");
