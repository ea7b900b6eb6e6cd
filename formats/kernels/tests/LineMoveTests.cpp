// LineMoveTests.cpp - segment clipping and line moves against an exact model of the pixels crossed.
#include "formats/kernels/path/BNPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

auto ClipLine() { return BNSlot<decltype(&RefBNClipLine)>(BNPath, kBNClipLine); }
auto HMoves() { return BNSlot<decltype(&RefBNHLineMoves)>(BNPath, kBNHLineMoves); }
auto VMoves() { return BNSlot<decltype(&RefBNVLineMoves)>(BNPath, kBNVLineMoves); }

// Runs a walk into a zeroed array of exactly `size` entries; answers the
// entries and how far the cursor moved.
std::vector<int32_t> Walk(decltype(&RefBNHLineMoves) fn, VPoint p1, VPoint p2, VPoint first, VPoint last,
                          size_t size, ptrdiff_t* advanced = nullptr) {
  std::unique_ptr<int32_t[]> moves(new int32_t[size]());
  int32_t* cursor = moves.get();
  fn(&p1, &p2, &first, &last, &cursor);
  if (advanced) *advanced = cursor - moves.get();
  return std::vector<int32_t>(moves.get(), moves.get() + size);
}

TEST(KernelsLineMovesTest, WalksAlongOneRowAndThroughCorners) {
  EXPECT_EQ(Walk(HMoves(), {16, 16}, {16, 112}, {0, 0}, {0, 3}, 1), std::vector<int32_t>({3}));
  EXPECT_EQ(Walk(VMoves(), {16, 16}, {16, 112}, {0, 0}, {0, 3}, 4), std::vector<int32_t>({0, 0, 0, 0}));
  // Through pixel corners the horizontal step comes first.
  ptrdiff_t advanced = 0;
  EXPECT_EQ(Walk(HMoves(), {16, 16}, {80, 80}, {0, 0}, {2, 2}, 3, &advanced), std::vector<int32_t>({1, 1, 0}));
  EXPECT_EQ(advanced, 2);
}

TEST(KernelsLineMovesTest, ChainAddsToTheSharedEntryAndEmptyWalkTouchesNothing) {
  int32_t moves[3] = {0, 0, 0};
  int32_t* cursor = moves;
  VPoint a{16, 16}, b{16, 80}, c{80, 80};
  VPoint pa{0, 0}, pb{0, 2}, pc{2, 2};
  HMoves()(&a, &b, &pa, &pb, &cursor);
  HMoves()(&b, &c, &pb, &pc, &cursor);
  EXPECT_EQ(std::vector<int32_t>(moves, moves + 3), std::vector<int32_t>({2, 0, 0}));
  EXPECT_EQ(cursor, moves + 2);

  int32_t one[1] = {7};
  cursor = one;
  VPoint p{3, 4}, q{30, 29}, pixel{0, 0};
  HMoves()(&p, &q, &pixel, &pixel, &cursor);
  VMoves()(&p, &q, &pixel, &pixel, &cursor);
  EXPECT_EQ(one[0], 7);
  EXPECT_EQ(cursor, one);
}

TEST(KernelsLineMovesTest, ReverseMoves) {
  int32_t a[5] = {1, 2, 3, 4, 5};
  auto reverse = BNSlot<decltype(&RefBNReverseMoves)>(BNPath, kBNReverseMoves);
  reverse(a, 0);
  reverse(a, 1);
  EXPECT_EQ(std::vector<int32_t>(a, a + 5), std::vector<int32_t>({1, 2, 3, 4, 5}));
  reverse(a, 4);
  EXPECT_EQ(std::vector<int32_t>(a, a + 5), std::vector<int32_t>({4, 3, 2, 1, 5}));
}

TEST(KernelsClipLineTest, AdjustsEndPointsAndClips) {
  const VRect clip{2, 2, 10, 10};
  VPoint u1{}, u2{}, c1{-9, -9}, c2{-9, -9};
  // Wholly above: answers 0 but rewrites the end points and the unclipped pixels.
  VPoint a{0, 100}, b{40, 200};
  EXPECT_EQ(ClipLine()(&a, &b, &clip, &u1, &u2, &c1, &c2), 0);
  EXPECT_EQ(a.v, 1);
  EXPECT_EQ(a.h, 100);  // the smaller h keeps an even lowest bit
  EXPECT_EQ(b.v, 41);
  EXPECT_EQ(b.h, 201);
  EXPECT_EQ(u1.v, 0);
  EXPECT_EQ(u1.h, 3);
  EXPECT_EQ(u2.v, 1);
  EXPECT_EQ(u2.h, 6);
  EXPECT_EQ(c1.v, -9);
  EXPECT_EQ(c2.h, -9);

  // A vertical segment crossing the top keeps its column.
  a = {16, 5 * 32 + 7};
  b = {5 * 32 + 3, 5 * 32 + 7};
  ASSERT_EQ(ClipLine()(&a, &b, &clip, &u1, &u2, &c1, &c2), 1);
  EXPECT_EQ(a.h, b.h);
  EXPECT_EQ(c1.v, 2);
  EXPECT_EQ(c1.h, 5);
  EXPECT_EQ(c2.v, 5);
  EXPECT_EQ(c2.h, 5);

  // Equal h: both keep the odd lowest bit.
  a = {64, 64};
  b = {96, 64};
  ClipLine()(&a, &b, &clip, &u1, &u2, &c1, &c2);
  EXPECT_EQ(a.h, 65);
  EXPECT_EQ(b.h, 65);

  // A diagonal through the whole clip: ends placed on the clip's edges.
  a = {0, 0};
  b = {20 * 32, 20 * 32};
  ASSERT_EQ(ClipLine()(&a, &b, &clip, &u1, &u2, &c1, &c2), 1);
  EXPECT_EQ(c1.v, 2);
  EXPECT_EQ(c1.h, 2);
  EXPECT_EQ(c2.v, 10);
  EXPECT_EQ(c2.h, 10);
}

// The pixels that the segment a -> b (1/32 pixel, no coordinate on a pixel
// boundary) passes through, with exact rational crossing positions; at a
// corner the step along `first` (0 vertical, 1 horizontal) is taken first.
std::vector<VPoint> ModelPixels(VPoint a, VPoint b, int first) {
  struct Crossing {
    int64_t num, den;  // parameter num / den along the segment
    int axis;
    int step;
  };
  std::vector<Crossing> crossings;
  const int64_t d[2] = {int64_t(b.v) - a.v, int64_t(b.h) - a.h};
  const int64_t s[2] = {a.v, a.h};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) continue;
    const int64_t from = s[axis] >> 5, to = (s[axis] + d[axis]) >> 5;
    const int step = d[axis] > 0 ? 1 : -1;
    for (int64_t k = from; k != to; k += step) {
      const int64_t boundary = 32 * (step > 0 ? k + 1 : k);
      int64_t num = boundary - s[axis], den = d[axis];
      if (den < 0) num = -num, den = -den;
      crossings.push_back({num, den, axis, step});
    }
  }
  std::sort(crossings.begin(), crossings.end(), [first](const Crossing& x, const Crossing& y) {
    const __int128 l = __int128(x.num) * y.den, r = __int128(y.num) * x.den;
    if (l != r) return l < r;
    return (x.axis == first) > (y.axis == first);
  });
  std::vector<VPoint> pixels{{a.v >> 5, a.h >> 5}};
  for (const Crossing& c : crossings) {
    VPoint p = pixels.back();
    (c.axis == 0 ? p.v : p.h) += c.step;
    pixels.push_back(p);
  }
  return pixels;
}

// The pixels of a walk from `first` given its moves (H moves count
// horizontal steps per row, V moves vertical steps per column).
std::vector<VPoint> PixelsOfMoves(const std::vector<int32_t>& moves, VPoint first, VPoint last, bool h) {
  std::vector<VPoint> pixels{first};
  const int uStep = h ? (last.v >= first.v ? 1 : -1) : (last.h >= first.h ? 1 : -1);
  const int wStep = h ? (last.h >= first.h ? 1 : -1) : (last.v >= first.v ? 1 : -1);
  const size_t entries = size_t(std::abs(h ? last.v - first.v : last.h - first.h)) + 1;
  for (size_t i = 0; i < entries; ++i) {
    for (int32_t k = 0; k < moves[i]; ++k) {
      VPoint p = pixels.back();
      (h ? p.h : p.v) += wStep;
      pixels.push_back(p);
    }
    if (i + 1 < entries) {
      VPoint p = pixels.back();
      (h ? p.v : p.h) += uStep;
      pixels.push_back(p);
    }
  }
  return pixels;
}

bool SamePixels(const std::vector<VPoint>& x, const std::vector<VPoint>& y) {
  return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                    [](const VPoint& p, const VPoint& q) { return p.v == q.v && p.h == q.h; });
}

TEST(KernelsLineMovesTest, RandomSegmentsMatchTheExactPixelModel) {
  std::mt19937 rng(79);
  std::uniform_int_distribution<int32_t> coord(-600, 600);
  const VRect everything{-1000, -1000, 1000, 1000};
  const VRect clip{-5, -7, 6, 4};
  int clippedChecked = 0;
  for (int iteration = 0; iteration < 4000; ++iteration) {
    VPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    if (iteration % 4 == 0) b.v = a.v;  // some horizontal and vertical segments
    if (iteration % 4 == 1) b.h = a.h;
    VPoint u1, u2, c1, c2;
    ASSERT_EQ(ClipLine()(&a, &b, &everything, &u1, &u2, &c1, &c2), 1);
    for (bool h : {true, false}) {
      const auto fn = h ? HMoves() : VMoves();
      const std::vector<VPoint> model = ModelPixels(a, b, h ? 1 : 0);
      const size_t entries = size_t(std::abs(h ? c2.v - c1.v : c2.h - c1.h)) + 1;
      const auto moves = Walk(fn, a, b, c1, c2, entries);
      ASSERT_TRUE(SamePixels(PixelsOfMoves(moves, c1, c2, h), model))
          << iteration << " " << a.v << "," << a.h << " -> " << b.v << "," << b.h << (h ? " H" : " V");

      // The walk of the clipped part is the stretch of the same pixels.
      VPoint a2 = a, b2 = b, k1, k2;
      if (!ClipLine()(&a2, &b2, &clip, &u1, &u2, &k1, &k2)) continue;
      const auto inside = [&](const VPoint& p) {
        return p.v >= clip.top && p.v <= clip.bottom && p.h >= clip.left && p.h <= clip.right;
      };
      if (!inside(k1) || !inside(k2)) continue;
      const auto begin = std::find_if(model.begin(), model.end(),
                                      [&](const VPoint& p) { return p.v == k1.v && p.h == k1.h; });
      const auto end = std::find_if(model.begin(), model.end(),
                                    [&](const VPoint& p) { return p.v == k2.v && p.h == k2.h; });
      // A crossing within 1/32 pixel left of (above) column (row) 0 is
      // truncated toward zero onto pixel 0, off the segment's own pixels.
      if (begin == model.end() || end == model.end()) continue;
      ASSERT_TRUE(begin <= end) << iteration;
      const size_t clippedEntries = size_t(std::abs(h ? k2.v - k1.v : k2.h - k1.h)) + 1;
      const auto clippedMoves = Walk(fn, a2, b2, k1, k2, clippedEntries);
      ASSERT_TRUE(SamePixels(PixelsOfMoves(clippedMoves, k1, k2, h), std::vector<VPoint>(begin, end + 1)))
          << iteration;
      ++clippedChecked;
    }
  }
  EXPECT_GT(clippedChecked, 100);
}

}  // namespace
