// SelectContiguityTests.cpp - contiguity, flood fill, dilation, taxicab distance, region marks and edge flags.
//
// The contiguity and flood kernels are checked against plain models (best
// value carried along paths by repeated relaxation; a breadth-first
// 4-connected fill) on random planes from a fixed seed.
#include "formats/kernels/select/BNSelect.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace {

// ---- Plain models ----------------------------------------------------------

// The largest value every pixel can be reached with from the seed.
template <typename T>
std::vector<T> ContiguityModel(const std::vector<T>& sel, const std::vector<T>* fall, int rows, int cols, int seedRow,
                               int seedCol, int tolerance, int full) {
  std::vector<T> out(sel.size(), 0);
  const size_t s = size_t(seedRow) * cols + seedCol;
  // A seed whose own value is 0 reaches nothing, so the result stays 0 everywhere, the seed
  // element included.
  if (sel[s] == 0) return out;
  out[s] = sel[s];
  // Sweep the plane until a whole pass changes nothing. Values in out only rise and are capped by
  // sel, so the loop ends, and the order in which pixels are visited does not alter the final
  // plane.
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const size_t q = size_t(y) * cols + x;
        const int nb[4][2] = {{y, x - 1}, {y, x + 1}, {y - 1, x}, {y + 1, x}};
        for (const auto& n : nb) {
          if (n[0] < 0 || n[0] >= rows || n[1] < 0 || n[1] >= cols) continue;
          const size_t p = size_t(n[0]) * cols + n[1];
          // The step test compares the selection values themselves, not the carried ones, and bars
          // only rises: with tolerance 10, going from 200 to 250 is barred while 255 to 200 is
          // allowed. A tolerance of full scale or more switches the test off.
          if (tolerance < full && int(sel[q]) > int(sel[p]) + tolerance) continue;
          // Only a drop in falloff from p to q costs anything: 100 to 60 takes 40 off the carried
          // value, 60 to 100 takes nothing. The result is then capped by sel[q], so a low pixel
          // also limits whatever is reached through it.
          int v = int(out[p]) - (fall ? std::max(0, int((*fall)[p]) - int((*fall)[q])) : 0);
          v = std::max(0, std::min(v, int(sel[q])));
          // The strict comparison is what lets the sweeps finish; accepting equal values would
          // report a change in every pass.
          if (v > int(out[q])) {
            out[q] = T(v);
            changed = true;
          }
        }
      }
  }
  return out;
}

// Holds the expected plane as int, so that one model serves both 8-bit and 16-bit kernels. The
// bounds are half open: bottom and right are one past the last filled row and column. They carry
// no meaning when found is false.
struct FloodResult {
  std::vector<int> plane;
  bool found;
  int top, left, bottom, right;
};

// Fills from every element equal to seed at once, spreading through 4-connected elements equal to
// fillable. The plane is taken by value, so the caller's copy is still available as kernel input.
FloodResult FloodModel(std::vector<int> plane, int rows, int cols, int fillable, int seed, int fill) {
  FloodResult r{{}, false, rows, cols, -1, -1};
  std::deque<int> queue;
  std::vector<bool> seen(plane.size(), false);
  // All seeds are queued and marked before any spreading starts, so one fill covers several
  // separate regions and the bounds enclose all of them.
  for (size_t i = 0; i < plane.size(); ++i)
    if (plane[i] == seed) queue.push_back(int(i)), seen[i] = true, r.found = true;
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    const int y = i / cols, x = i % cols;
    // Seeds are overwritten with the fill value as well, not just the fillable elements reached
    // from them.
    plane[size_t(i)] = fill;
    r.top = std::min(r.top, y), r.left = std::min(r.left, x);
    r.bottom = std::max(r.bottom, y + 1), r.right = std::max(r.right, x + 1);
    const int nb[4][2] = {{y, x - 1}, {y, x + 1}, {y - 1, x}, {y + 1, x}};
    for (const auto& n : nb) {
      if (n[0] < 0 || n[0] >= rows || n[1] < 0 || n[1] >= cols) continue;
      const int j = n[0] * cols + n[1];
      // Marking an element when it is queued, not when it is taken out, keeps it from entering the
      // queue twice through two neighbours.
      if (!seen[size_t(j)] && plane[size_t(j)] == fillable) seen[size_t(j)] = true, queue.push_back(j);
    }
  }
  r.plane = std::move(plane);
  return r;
}

// ---- Contiguity -------------------------------------------------------------

std::vector<uint8_t> Contiguous(std::vector<uint8_t> sel, int rows, int cols, int seedRow, int seedCol, int tolerance,
                                const std::vector<uint8_t>* fall = nullptr) {
  // The 99s make an element that the kernel fails to write in scratch show up in the comparison
  // below, unless 99 happens to be the right value.
  std::vector<uint8_t> scratch(sel.size(), 99);
  // Read the seed before the call, because the kernel replaces sel with its result.
  const bool seeded = sel[size_t(seedRow) * cols + seedCol] != 0;
  BNSlot<decltype(&RefBNEnforceContiguity)>(BNSelect, kBNEnforceContiguity)(
      sel.data(), scratch.data(), fall ? fall->data() : nullptr, rows, cols, seedRow, seedCol, cols, cols, cols,
      tolerance);
  if (seeded) {
    // With a nonzero seed the kernel must leave the same result in both planes. With a zero seed
    // scratch is not written, so the comparison would not hold there.
    EXPECT_EQ(sel, scratch);
  }
  return sel;
}

TEST(KernelsSelectContiguity, EdgeCases) {
  InitBottlenecks();
  // Seed on 0: all cleared, scratch untouched.
  std::vector<uint8_t> sel = {0, 200, 200, 0}, scratch(4, 99);
  // The tolerance is full scale and the neighbouring 200s are nonzero, so the cleared result comes
  // from the zero seed alone.
  RefBNEnforceContiguity(sel.data(), scratch.data(), nullptr, 1, 4, 0, 0, 4, 4, 4, 255);
  EXPECT_EQ(sel, std::vector<uint8_t>(4, 0));
  EXPECT_EQ(scratch, std::vector<uint8_t>(4, 99));
  sel = {0, 200, 200, 0};
  // Seed column 4 is one past the last column of a 4-wide plane; the selection is cleared just as
  // for a seed on 0.
  RefBNEnforceContiguity(sel.data(), scratch.data(), nullptr, 1, 4, 0, 4, 4, 4, 4, 255);  // seed outside
  EXPECT_EQ(sel, std::vector<uint8_t>(4, 0));

  // Two blobs, seed in one.
  const std::vector<uint8_t> blobs = {255, 255, 0, 0, 0,   //
                                      255, 0,   0, 255, 255,  //
                                      0,   0,   0, 255, 255};
  std::vector<uint8_t> expect = blobs;
  // These indices are the right-hand blob: element 3 of row 0 would be index 3, elements 3 and 4
  // of row 1 are 8 and 9, and those of row 2 are 13 and 14. Clearing index 3 changes nothing, as
  // it is 0 already.
  for (size_t i : {3u, 8u, 9u, 13u, 14u}) expect[i] = 0;
  EXPECT_EQ(Contiguous(blobs, 3, 5, 0, 0, 255), expect);

  // Ramp 255, 200, 250: tolerance 10 stops at 250, 255 lets it through at 200.
  EXPECT_EQ(Contiguous({255, 200, 250}, 1, 3, 0, 0, 10), (std::vector<uint8_t>{255, 200, 0}));
  // The last pixel gets 200, not its own 250, because the path to it passes through the 200.
  EXPECT_EQ(Contiguous({255, 200, 250}, 1, 3, 0, 0, 255), (std::vector<uint8_t>{255, 200, 200}));
  // A falloff drop of 40 between the two pixels.
  const std::vector<uint8_t> fall = {100, 60};
  // The drop from 100 to 60 costs 40, and 255 - 40 = 215.
  EXPECT_EQ(Contiguous({255, 255}, 1, 2, 0, 0, 255, &fall), (std::vector<uint8_t>{255, 215}));
  // Falloff rising along the path costs nothing.
  const std::vector<uint8_t> rise = {60, 100};
  EXPECT_EQ(Contiguous({255, 255}, 1, 2, 0, 0, 255, &rise), (std::vector<uint8_t>{255, 255}));
}

TEST(KernelsSelectContiguity, OnlyTheFirst2600RowsAnd32767Columns) {
  // Rows: a blob below row 2600 that the seed could not reach keeps its values.
  const int rows = 2606, cols = 3;
  std::vector<uint8_t> sel(size_t(rows) * cols, 0), scratch(sel.size(), 0);
  for (int c = 0; c < cols; ++c) sel[c] = 200;
  // The strip starts two rows above the limit, so one blob has rows on both sides of it: 2598 and
  // 2599 are processed, 2600 to 2605 are not.
  for (int r = 2598; r < rows; ++r) sel[size_t(r) * cols + 1] = 150;
  RefBNEnforceContiguity(sel.data(), scratch.data(), nullptr, rows, cols, 0, 0, cols, cols, cols, 255);
  EXPECT_EQ(sel[2], 200);
  EXPECT_EQ(sel[size_t(2599) * cols + 1], 0);  // inside the limit: cut off
  for (int r = 2600; r < rows; ++r) EXPECT_EQ(sel[size_t(r) * cols + 1], 150) << r;

  // Columns: one row, blocks beyond column 32767 are left as they were.
  const int wide = 32770;
  std::vector<uint8_t> line(wide, 0), scratchLine(wide, 0);
  line[0] = line[1] = 90;
  // Column 32766 is the last one processed. The block at 32766 and 32767 therefore straddles the
  // limit, and only its first element is cleared.
  line[32766] = line[32767] = line[32769] = 80;
  RefBNEnforceContiguity(line.data(), scratchLine.data(), nullptr, 1, wide, 0, 0, wide, wide, wide, 255);
  EXPECT_EQ(line[1], 90);
  EXPECT_EQ(line[32766], 0);
  EXPECT_EQ(line[32767], 80);
  EXPECT_EQ(line[32769], 80);
  // Columns past the limit are not written in scratch either, so there the two planes differ: 80
  // in the line, 0 in scratch.
  EXPECT_EQ(scratchLine[32767], 0);
}

TEST(KernelsSelectContiguity, MatchesModelOnRandomPlanes) {
  InitBottlenecks();
  std::mt19937 rng(83);
  for (int trial = 0; trial < 400; ++trial) {
    // Sizes start at 1, so single rows, single columns and single pixels come up too.
    const int rows = 1 + int(rng() % 14), cols = 1 + int(rng() % 17);
    std::vector<uint8_t> sel(size_t(rows) * cols), fall(sel.size());
    const int style = trial % 4;
    for (auto& v : sel) {
      // Every fourth trial uses a hard 0 or 255 mask, which tests plain connectivity; the others
      // use mixed levels, which test the capping and the tolerance.
      const uint32_t z = rng() % 100;
      v = style == 0 ? uint8_t(z < 30 ? 0 : 255) : uint8_t(z < 20 ? 0 : rng() % 256);
    }
    for (auto& f : fall) f = uint8_t(rng() % 40);
    // Tolerance 0 allows no rise at all between neighbours, while 255 is full scale and turns the
    // step test off.
    const int tolerance = std::vector<int>{0, 10, 60, 255}[rng() % 4];
    const bool useFall = trial % 3 == 0;
    const int seedRow = int(rng() % uint32_t(rows)), seedCol = int(rng() % uint32_t(cols));
    const auto expect = ContiguityModel(sel, useFall ? &fall : nullptr, rows, cols, seedRow, seedCol, tolerance, 255);
    const auto got = Contiguous(sel, rows, cols, seedRow, seedCol, tolerance, useFall ? &fall : nullptr);
    ASSERT_EQ(got, expect) << "trial " << trial << " tolerance " << tolerance;
  }
}

TEST(KernelsSelectContiguity, DeepMatchesModel) {
  InitBottlenecks();
  std::mt19937 rng(8383);
  for (int trial = 0; trial < 120; ++trial) {
    const int rows = 1 + int(rng() % 12), cols = 1 + int(rng() % 12);
    std::vector<uint16_t> sel(size_t(rows) * cols), fall(sel.size()), scratch(sel.size(), 5);
    // Full scale for the 16-bit planes is 32768, not 65535, hence the modulus 32769.
    for (auto& v : sel) v = uint16_t(rng() % 100 < 25 ? 0 : rng() % 32769);
    for (auto& f : fall) f = uint16_t(rng() % 5000);
    const int tolerance = std::vector<int>{0, 3000, 32768}[rng() % 3];
    const bool useFall = trial % 2 == 0;
    const int seedRow = int(rng() % uint32_t(rows)), seedCol = int(rng() % uint32_t(cols));
    const auto expect =
        ContiguityModel(sel, useFall ? &fall : nullptr, rows, cols, seedRow, seedCol, tolerance, 32768);
    // The first row-bytes argument is one byte too large on purpose, while the expected plane is
    // packed at cols elements a row. The test holds only if the odd byte is dropped when row bytes
    // become an element step.
    RefBNEnforceContiguityDeep(sel.data(), scratch.data(), useFall ? fall.data() : nullptr, rows, cols, seedRow,
                               seedCol, cols * 2 + 1, cols * 2, cols * 2, tolerance);
    ASSERT_EQ(sel, expect) << "trial " << trial;
  }
}

// ---- Flood fill ---------------------------------------------------------------

TEST(KernelsSelectFlood, SpanLayout) {
  // Four 4-byte fields fill bytes 0 to 15, pixel starts at 16, and 8 bytes are left for it. The
  // flood tests pass their stacks as byte counts, so capacity follows from this size.
  EXPECT_EQ(sizeof(BNFloodSpan), 24u);
  EXPECT_EQ(offsetof(BNFloodSpan, row), 0u);
  EXPECT_EQ(offsetof(BNFloodSpan, left), 4u);
  EXPECT_EQ(offsetof(BNFloodSpan, right), 8u);
  EXPECT_EQ(offsetof(BNFloodSpan, direction), 12u);
  EXPECT_EQ(offsetof(BNFloodSpan, pixel), 16u);
}

TEST(KernelsSelectFlood, EdgeCases) {
  BNFloodSpan stack[4];
  // The value -7 cannot be a real bound, so finding it afterwards proves that the kernel did not
  // write the rectangle.
  Rect bounds = {-7, -7, -7, -7};
  uint8_t plane[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The last three arguments are the fillable, seed and fill values. No element equals 2, so the
  // call returns 0 and leaves plane and bounds untouched.
  EXPECT_EQ(CFloodRect(plane, 3, 3, 3, &bounds, stack, sizeof stack, 1, 2, 3), 0);  // no seed
  EXPECT_EQ(bounds.top, -7);
  EXPECT_EQ(bounds.right, -7);
  EXPECT_EQ(plane[4], 1);

  // A seed walled in by non-fillable pixels fills only itself.
  uint8_t walled[9] = {1, 0, 1, 0, 2, 0, 1, 0, 1};
  EXPECT_EQ(BNSlot<decltype(&CFloodRect)>(BNSelect, kBNFloodRect)(walled, 3, 3, 3, &bounds, stack, sizeof stack, 1,
                                                                   2, 3),
            1);
  EXPECT_EQ(walled[4], 3);
  EXPECT_EQ(walled[0], 1);
  // Bounds are half open, so the single filled element at row 1, column 1 gives 1, 1, 2, 2.
  EXPECT_EQ(bounds.top, 1);
  EXPECT_EQ(bounds.left, 1);
  EXPECT_EQ(bounds.bottom, 2);
  EXPECT_EQ(bounds.right, 2);
}

// The kernel against the model with stacks of one span up; every stack is
// allocated to its exact size so that a push past it is caught.
template <typename T, typename Fn>
void FloodAgainstModel(Fn flood, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int trial = 0; trial < 150; ++trial) {
    const int rows = 1 + int(rng() % 20), cols = 1 + int(rng() % 20);
    std::vector<int> plane(size_t(rows) * cols);
    for (auto& v : plane) {
      const uint32_t z = rng() % 100;
      // About 62 percent fillable, 35 percent wall and 3 percent seeds. That gives winding
      // regions, often several seeds in a large plane, and sometimes none in a small one.
      v = z < 62 ? 1 : z < 97 ? 0 : 2;
    }
    const FloodResult expect = FloodModel(plane, rows, cols, 1, 2, 3);
    // The stack size may affect how the kernel works but not what it fills, so each size is held
    // to the same expected plane, down to a single span.
    for (int spans : {1, 2, 3, 7, 4096}) {
      std::vector<T> p(plane.begin(), plane.end());
      std::vector<BNFloodSpan> stack(static_cast<size_t>(spans));
      Rect bounds = {-7, -7, -7, -7};
      // For one span the byte count is 24 + 23 = 47, still short of two spans. The kernel has to
      // round down to whole spans, or it would write past the allocation.
      const int32_t bytes = int32_t(spans * sizeof(BNFloodSpan) + (spans == 1 ? 23 : 0));
      const bool found = flood(p.data(), rows, cols, int32_t(cols * sizeof(T)), &bounds, stack.data(), bytes, 1, 2, 3);
      ASSERT_EQ(found, expect.found) << trial;
      ASSERT_EQ(std::vector<int>(p.begin(), p.end()), expect.plane) << "trial " << trial << " spans " << spans;
      if (found) {
        EXPECT_EQ(bounds.top, expect.top);
        EXPECT_EQ(bounds.left, expect.left);
        EXPECT_EQ(bounds.bottom, expect.bottom);
        EXPECT_EQ(bounds.right, expect.right);
      } else {
        EXPECT_EQ(bounds.top, -7);
      }
    }
  }
}

TEST(KernelsSelectFlood, MatchesModelWithAnyStack) { FloodAgainstModel<uint8_t>(&CFloodRect, 83); }
TEST(KernelsSelectFlood, DeepMatchesModelWithAnyStack) {
  FloodAgainstModel<uint16_t>(&CFloodRectDeep, 3883);
  // 16-bit values: only the low 16 bits of the arguments count.
  uint16_t plane[3] = {40000, 50000, 40000};
  BNFloodSpan stack[1];
  Rect bounds;
  // 0x10000 + 50000 has 50000 in its low 16 bits, so it matches the middle element. One span of
  // stack must be enough to fill both sides of it.
  EXPECT_EQ(CFloodRectDeep(plane, 1, 3, 6, &bounds, stack, sizeof stack, 40000, 0x10000 + 50000, 7), 1);
  EXPECT_EQ(plane[0], 7);
  EXPECT_EQ(plane[2], 7);
  EXPECT_EQ(bounds.right, 3);
}

// ---- Dilation, distance, marks ----------------------------------------------

TEST(KernelsSelectContiguity, Dilation) {
  uint8_t line[5] = {0, 0, 130, 0, 0};
  // An element below 128 next to one of 128 or more gains 128, whatever the neighbour's exact
  // value: the zeros beside 130 become 128, and the 130 itself stays.
  CHorizontalDilate(line, 1, 5, 5);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 5), (std::vector<uint8_t>{0, 128, 130, 128, 0}));
  uint8_t column[5] = {5, 200, 7, 3, 140};  // one per row, rows 1 byte apart
  // Here 5, 7 and 3 become 133, 135 and 131, since each lies next to 200 or 140.
  CVerticalDilate(column, 5, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(column, column + 5), (std::vector<uint8_t>{133, 200, 135, 131, 140}));
  uint16_t deep[4] = {16384, 100, 0, 0};
  // In 16 bits the half-way value is 16384, and a neighbour exactly equal to it already counts:
  // 100 + 16384 = 16484.
  CHorizontalDilateDeep(deep, 1, 4, 8);
  EXPECT_EQ(deep[1], 16484);
  EXPECT_EQ(deep[2], 0);  // set only by this call: spreads no further
  uint16_t deepColumn[3] = {0, 20000, 0};
  CVerticalDilateDeep(deepColumn, 3, 1, 2);
  EXPECT_EQ(deepColumn[0], 16384);
  EXPECT_EQ(deepColumn[2], 16384);
}

TEST(KernelsSelectContiguity, TaxiCab) {
  uint8_t line[5] = {200, 0, 0, 0, 0};
  // Each element becomes the larger of its own value and its predecessor's less the decrement,
  // with 0 as the floor.
  CFindTaxiCab(line, 1, 5, 5, 1, 50);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 5), (std::vector<uint8_t>{200, 150, 100, 50, 0}));
  // Backwards along two lines (negative element step), a higher value takes over.
  uint8_t two[2][4] = {{0, 0, 90, 100}, {10, 200, 0, 0}};
  // Each line starts afresh from its last element. In the second, 200 passes 170 to the 10 on its
  // left, while the zeros before it stay 0.
  CFindTaxiCab(&two[0][3], 2, 4, 4, -1, 30);
  EXPECT_EQ(std::vector<uint8_t>(two[0], two[0] + 4), (std::vector<uint8_t>{30, 60, 90, 100}));
  EXPECT_EQ(std::vector<uint8_t>(two[1], two[1] + 4), (std::vector<uint8_t>{170, 200, 0, 0}));
  // Four passes over a plane give max(v - decrement * taxicab distance).
  uint8_t plane[5][5] = {};
  plane[2][2] = 100;
  for (int r = 0; r < 5; ++r) CFindTaxiCab(&plane[r][0], 1, 5, 5, 1, 20);
  for (int r = 0; r < 5; ++r) CFindTaxiCab(&plane[r][4], 1, 5, 5, -1, 20);
  // For the vertical passes the roles swap: lines lie 1 byte apart and elements 5. They carry on
  // from the row results, so a corner gets 100 - 20 * 4 = 20.
  CFindTaxiCab(&plane[0][0], 5, 5, 1, 5, 20);
  CFindTaxiCab(&plane[4][0], 5, 5, 1, -5, 20);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(plane[r][c], std::max(0, 100 - 20 * (abs(r - 2) + abs(c - 2))));

  uint16_t deep[3] = {1000, 0, 0};
  // Only the low 16 bits of the decrement count, leaving 600: 1000 - 600 = 400, and 400 - 600
  // stops at 0. The element step is given in bytes, 2 here.
  CFindTaxiCabDeep(deep, 1, 3, 6, 2, 0x10000 + 600);
  EXPECT_EQ(deep[1], 400);
  EXPECT_EQ(deep[2], 0);
  float f[3] = {0.5f, 0.0f, 0.4f};
  CFindTaxiCabFloat(f, 1, 3, 12, 4, 0.25f);
  EXPECT_FLOAT_EQ(f[1], 0.25f);
  EXPECT_FLOAT_EQ(f[2], 0.4f);
}

TEST(KernelsSelectContiguity, MarkRect) {
  // Own label differs, both side neighbours hold the old label: the right one changes.
  uint8_t mask[3] = {0, 200, 0};
  uint8_t labels[3] = {5, 9, 5};
  // A call relabels at most one element and returns 1, or returns 0 when nothing is left to
  // change, so a caller can repeat it until it gets 0.
  EXPECT_EQ(CMarkRect(mask, labels, 1, 3, 3, 3, 100, 5, 6), 1);
  EXPECT_EQ(std::vector<uint8_t>(labels, labels + 3), (std::vector<uint8_t>{5, 9, 6}));
  EXPECT_EQ(CMarkRect(mask, labels, 1, 3, 3, 3, 100, 5, 6), 1);  // then the left one
  EXPECT_EQ(labels[0], 6);
  EXPECT_EQ(CMarkRect(mask, labels, 1, 3, 3, 3, 100, 5, 6), 0);
  // A mask byte equal to the threshold is out; then own, right, left, below.
  uint8_t m2[4] = {100, 0, 0, 0};  // 2 x 2
  uint8_t l2[4] = {1, 1, 1, 1};
  EXPECT_EQ(CMarkRect(m2, l2, 2, 2, 2, 2, 100, 1, 7), 0);
  m2[0] = 101;
  // With its own label 4, the right one 2 and no left neighbour in column 0, the search gets to
  // the element below, index 2.
  l2[0] = 4, l2[1] = 2;
  EXPECT_EQ(CMarkRect(m2, l2, 2, 2, 2, 2, 100, 1, 7), 1);
  EXPECT_EQ(std::vector<uint8_t>(l2, l2 + 4), (std::vector<uint8_t>{4, 2, 7, 1}));
  // Deep: the threshold is widened, 100 -> 12850.
  uint16_t dm[2] = {12850, 12851}, dl[2] = {3, 3};
  // Element 0 equals the widened threshold and is out. Element 1 is one above it and changes its
  // own label before any neighbour is looked at.
  EXPECT_EQ(CMarkRectDeep(dm, dl, 1, 2, 4, 4, 100, 3, 300), 1);
  EXPECT_EQ(dl[0], 3);
  EXPECT_EQ(dl[1], 300);
}

TEST(KernelsSelectContiguity, EdgeFlags) {
  uint8_t labels[10] = {1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
  const uint8_t flags[2] = {0xA0, 0x40};  // elements 0, 2 and 9
  // Flags are read from the top bit down: 0xA0 is 1010 0000, elements 0 and 2, and 0x40 in the
  // second byte is element 9. Element 2 keeps its value because its label is 2, not 1.
  CMarkEdge(labels, flags, 10, 1, 1, 8);
  EXPECT_EQ(std::vector<uint8_t>(labels, labels + 10), (std::vector<uint8_t>{8, 1, 2, 1, 1, 1, 1, 1, 1, 8}));
  // Negative step: element i is labels[9 - i].
  uint8_t back[4] = {1, 1, 1, 1};
  const uint8_t first[1] = {0x80};
  CMarkEdge(&back[3], first, 4, -1, 1, 5);
  EXPECT_EQ(back[3], 5);
  EXPECT_EQ(back[0], 1);

  const uint8_t lab[6] = {4, 4, 4, 4, 0, 4};
  const uint8_t in[1] = {0x20};  // element 2
  uint8_t out[1] = {0x04};       // element 5 already set
  // The return value tells whether a new flag was set. Existing output flags are kept, so 0x04
  // joined with 0x80 gives 0x84, and the repeat below returns 0.
  EXPECT_EQ(CCalcEdgeFlags(lab, in, out, 6, 1, 4), 1);
  EXPECT_EQ(out[0], 0x84);  // element 0 only: 1-3 touch the input flag, 4 has another label
  EXPECT_EQ(CCalcEdgeFlags(lab, in, out, 6, 1, 4), 0);
  const uint16_t dlab[3] = {500, 500, 500};
  const uint8_t none[1] = {0};
  uint8_t dout[1] = {0};
  // The step counts elements here, not bytes: -1 walks the 16-bit labels backwards one at a time.
  // With no input flags all three elements qualify, giving 0xE0.
  EXPECT_EQ(CCalcEdgeFlagsDeep(&dlab[2], none, dout, 3, -1, 500), 1);
  EXPECT_EQ(dout[0], 0xE0);
  uint16_t dl2[3] = {500, 500, 500};
  // Flag 0x20 is element 2, which is dl2[0] when walking back from dl2[2].
  CMarkEdgeDeep(&dl2[2], in, 3, -1, 500, 9);
  EXPECT_EQ(dl2[0], 9);
  EXPECT_EQ(dl2[2], 500);
}

}  // namespace
