// Scale hints, scaling kernels, cell grids and processes, and the pixmap
// scaler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/pixmaps/CPixScaler.h"
#include "framework/pixmaps/PixelKernels.h"

using namespace Tarvo;

// A hint names the first and last source sample of one output sample, both inclusive, and their
// weights. Growing 2 samples to 5 puts the outputs (2 - 1) / (5 - 1) = 0.25 apart, and the last
// argument, 7, is the index of the first source sample.
TEST(PixelScaling, Hints) {
  FScaleHints grow;
  FCalcIntScaleHints(grow, 5, 2, 7);
  const FScaleHint want[] = {
      {1, 0, 7, 7}, {0.75f, 0.25f, 7, 8}, {0.5f, 0.5f, 7, 8}, {0.25f, 0.75f, 7, 8}, {1, 0, 8, 8}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(grow[i].firstIndex, want[i].firstIndex) << i;
    EXPECT_EQ(grow[i].lastIndex, want[i].lastIndex) << i;
    EXPECT_FLOAT_EQ(grow[i].firstWeight, want[i].firstWeight) << i;
    EXPECT_FLOAT_EQ(grow[i].lastWeight, want[i].lastWeight) << i;
  }
  FScaleHints shrink;
  // Shrinking 5 samples to 2 gives each output 2.5 samples, and the returned factor 2 / 5 turns
  // the weighted sum into an average. Sample 2 is split, so it ends the first hint and starts the
  // second with weight 0.5 each.
  EXPECT_FLOAT_EQ(FCalcAveScaleHints(shrink, 2, 5, 0), 0.4f);
  EXPECT_EQ(shrink[0].firstIndex, 0);
  EXPECT_EQ(shrink[0].lastIndex, 2);
  EXPECT_FLOAT_EQ(shrink[0].lastWeight, 0.5f);
  EXPECT_EQ(shrink[1].firstIndex, 2);
  EXPECT_FLOAT_EQ(shrink[1].firstWeight, 0.5f);
  EXPECT_EQ(shrink[1].lastIndex, 4);
  EXPECT_FLOAT_EQ(shrink[1].lastWeight, 1.0f);
}

TEST(PixelScaling, RowKernels) {
  const uint8_t row[] = {10, 20, 30, 40, 50};
  FScaleHints shrink;
  float norm = FCalcAveScaleHints(shrink, 2, 5, 0);
  uint8_t out[2];
  Scale_XShrink_8(out, row, shrink.Base(), norm, 2);
  // The first output is 0.4 * (10 + 20 + 0.5 * 30) = 18 and the second is 0.4 * (0.5 * 30 + 40 +
  // 50) = 42.
  EXPECT_EQ(out[0], 18);
  EXPECT_EQ(out[1], 42);
  const FScaleHint half{0.5f, 0.5f, 0, 1}, quarter{0.75f, 0.25f, 0, 1};
  Scale_XGrow_8(out, row, &half, 1);
  EXPECT_EQ(out[0], 15);
  Scale_XGrow_8(out, row, &quarter, 1);
  // 0.75 * 10 + 0.25 * 20 is 12.5, and halves round up.
  EXPECT_EQ(out[0], 13);
  const uint8_t a[] = {10, 20}, b[] = {90, 90};
  // The second row has weight 0, so the first must come through unchanged.
  Scale_YGrow_8(out, a, b, 1.0f, 0.0f, 2);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  // Left uninitialized on purpose of the flags below: the call marked as first has to set the
  // sums, not add to them, and the call marked as last writes the output.
  double acc[2];
  Scale_YShrink_8(out, a, acc, 1.0f, 1.0f, 2, true, false);
  // The weight of 0 keeps the 90s out of the sums, so the result is still the first row.
  Scale_YShrink_8(out, b, acc, 0.0f, 1.0f, 2, false, true);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
}

// Covers areas from about 20 samples (1003 to 50) up to the whole row (1003 to 1), and compares
// each output with the weighted sum worked out one sample at a time.
TEST(PixelScaling, ShrinkingLongRowsMatchesTheHintFormula) {
  std::vector<uint8_t> row(1003);
  uint32_t seed = 12345;
  for (uint8_t& v : row) {
    seed = seed * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // The fixed seed gives the same row on each run.
    v = static_cast<uint8_t>(seed >> 24);
  }
  for (int32_t count : {37, 50, 3, 1}) {
    FScaleHints h;
    const float norm = FCalcAveScaleHints(h, count, 1003, 0);
    std::vector<uint8_t> out(count);
    Scale_XShrink_8(out.data(), row.data(), h.Base(), norm, count);
    for (int32_t k = 0; k < count; ++k) {
      double sum = h[k].firstWeight * row[h[k].firstIndex];
      // When both indices are equal, the first weight already covers the sample; adding the last
      // one too would count it twice.
      if (h[k].firstIndex < h[k].lastIndex) {
        for (int32_t j = h[k].firstIndex + 1; j < h[k].lastIndex; ++j)
          sum += row[j];
        sum += h[k].lastWeight * row[h[k].lastIndex];
      }
      EXPECT_EQ(out[k], static_cast<uint8_t>(norm * sum + 0.5)) << count << ": " << k;
    }
  }
}

TEST(PixelScaling, GridsCutRectanglesIntoCells) {
  CPixGrid g;
  g.SetGrid(CRectL(0, 0, 25, 10), 10, 10);
  EXPECT_EQ(g.Columns(), 3);
  EXPECT_EQ(g.Rows(), 1);
  // The last cell is cut off at the rectangle's edge, so it is 5 wide instead of 10.
  EXPECT_EQ(g.CellRect(2, 0), CRectL(20, 0, 25, 10));
  // The second rectangle is one cell of the grid and sets both size and position. Lines fall at 3,
  // 13 and 23, which cuts 25 columns into 3, 10, 10 and 2.
  g.DoSetGrid(CRectL(0, 0, 25, 10), CRectL(3, 0, 13, 10));
  ASSERT_EQ(g.Columns(), 4);
  const int32_t widths[] = {3, 10, 10, 2};
  for (int32_t c = 0; c < 4; ++c)
    EXPECT_EQ(g.CellRect(c, 0).Width(), widths[c]) << c;
  // A cell may start before the rectangle: the one from -3 to 7 shows only its last 7 columns.
  g.DoSetGrid(CRectL(0, 0, 25, 10), CRectL(-3, 0, 7, 10));
  EXPECT_EQ(g.FirstWidth(), 7);
  g.DoSetGrid(CRectL(0, 0, 0, 10), CRectL(0, 0, 0, 10));
  EXPECT_EQ(g.Columns(), 0);
  // An empty cell rectangle still yields a cell width of 1, so dividing by the width stays defined
  // even for an empty grid.
  EXPECT_EQ(g.CellWidth(), 1);
}

namespace {
// State for Report: how often it was called, and the answer it gives, where false asks the process
// to stop.
struct Counter {
  int calls = 0;
  bool answer = true;
};
// The data pointer must be a Counter, as it is cast without a check. The step count is expected to
// be 1 because the only call that reaches this function comes after a single step.
bool Report(uint32_t steps, void* data) {
  auto* c = static_cast<Counter*>(data);
  EXPECT_EQ(steps, 1u);
  ++c->calls;
  return c->answer;
}
} // namespace

TEST(PixelScaling, ProcessesCountStepsPerCell) {
  CPixProcess p;
  p.SetGrid(CRectL(0, 0, 30, 10), 10, 10);
  Counter counter;
  uint32_t steps = 0;
  // Without a cell total there are no steps to do, so nothing is processed, and continuing counts
  // as finished without a report.
  EXPECT_EQ(p.ProcessAll(), 0u);
  EXPECT_TRUE(p.ContinueAll(steps, Report, &counter));
  EXPECT_EQ(counter.calls, 0);
  p.SetCellTotal(3);
  // Three cells of three steps make nine in all. FinishCell returns the steps it did in this call,
  // so a second call on the same cell returns 0.
  EXPECT_EQ(p.FinishCell(0, 0), 3u);
  EXPECT_EQ(p.FinishCell(0, 0), 0u);
  counter.answer = false;
  // The callback refuses after the first step, which ends the call with false. The step already
  // done still counts, so 9 - 3 - 1 = 5 remain.
  EXPECT_FALSE(p.ContinueCell(1, 0, steps, Report, &counter));
  EXPECT_EQ(steps, 1u);
  EXPECT_EQ(p.CellDone(1, 0), 1u);
  EXPECT_EQ(p.AllToDo(), 5u);
  // One call does a single step, which leaves four for FinishAll.
  EXPECT_EQ(p.ProcessAll(), 1u);
  EXPECT_EQ(p.FinishAll(), 4u);
  EXPECT_EQ(p.AllDone(), 9u);
}

TEST(PixelScaling, PixmapScalerStepsAndBounds) {
  CMemoryPixmap big(8, 1000, 300, 1, 4, 0), small(8, 10, 100, 1, 4, 0);
  CPixmapScaler s(small, big, small.Bounds(), big.Bounds(), kPixSample_U8, 0, -1, 0, -1);
  // The ratios are 1000 / 10 = 100 and 300 / 100 = 3, and the step counts are the next powers of
  // two. A cell takes their product, 128 * 4 = 512 steps.
  EXPECT_EQ(s.XSteps(), 128);
  EXPECT_EQ(s.YSteps(), 4);
  EXPECT_EQ(s.GetCellTotal(), 512u);
  EXPECT_EQ(s.XMode(), CPixScaler::kModeShrink);
  s.ProcessCell(0, 0, false);
  s.SetBounds(small.Bounds(), big.Bounds()); // unchanged: keeps the states
  // Still 1, so setting the same bounds did not throw away the step done above.
  EXPECT_EQ(s.CellDone(0, 0), 1u);
  s.SetBounds(CRectL(0, 0, 11, 100), big.Bounds()); // outside the destination
  // A destination rectangle one column too wide is not clipped: the grid becomes empty and there
  // is no work left.
  EXPECT_EQ(s.Columns(), 0);
  EXPECT_EQ(s.GetCellTotal(), 0u);
  CPixmapScaler same(small, small, small.Bounds(), small.Bounds(), kPixSample_U8, 0, -1, 0, -1);
  EXPECT_EQ(same.XMode(), CPixScaler::kModeCopy);
  CRectL src;
  CPixmapScaler shifted(big, big, CRectL(0, 0, 10, 10), CRectL(5, 7, 15, 17), kPixSample_U8, 0, -1,
                        0, -1);
  // For equal sizes the mapping is a plain offset, here 5 in x and 7 in y.
  shifted.SourceRect(CRectL(2, 3, 4, 5), src);
  EXPECT_EQ(src, CRectL(7, 10, 9, 12));
}

namespace {
// The remainder keeps values below 200, so they fit a byte and convert to any of the sample types
// used here without loss. T must match the pixmap's sample width, and row padding is not written.
template <class T> void FillRamp(CMemoryPixmap& p) {
  for (int32_t plane = 0; plane < p.GetPlanes(); ++plane)
    for (int32_t y = 0; y < p.GetHeight(); ++y) {
      T* row = reinterpret_cast<T*>(p.Base() + plane * p.GetPlaneBytes() +
                                    static_cast<int64_t>(y) * p.GetRowBytes());
      for (int32_t x = 0; x < p.GetWidth(); ++x)
        row[x] = static_cast<T>((x * 3 + y * 5 + plane) % 200);
    }
}
// The index x is applied after the cast, so it counts samples while the plane and row offsets
// count bytes.
template <class T> T PixelScalingAt(const CMemoryPixmap& p, int32_t plane, int32_t x, int32_t y) {
  return reinterpret_cast<const T*>(p.Base() + plane * p.GetPlaneBytes() +
                                    static_cast<int64_t>(y) * p.GetRowBytes())[x];
}
} // namespace

TEST(PixelScaling, ScalePixelsCopiesShrinksAndGrows) {
  // Equal sizes copy sample for sample, for every type.
  CMemoryPixmap s8(8, 152, 140, 2, 4, 0), d8(8, 152, 140, 2, 4, 0); // rows without padding
  FillRamp<uint8_t>(s8);
  ScalePixels(d8, s8, d8.Bounds(), s8.Bounds(), kPixSample_U8, 0, -1, 0, -1);
  EXPECT_EQ(std::memcmp(d8.Base(), s8.Base(), s8.HeldBytes()), 0);
  // 130 samples of 2 bytes make 260 bytes, a multiple of 4, so these rows have no padding either.
  // Padding would put bytes that FillRamp never writes into the memcmp.
  CMemoryPixmap s16(16, 130, 20, 1, 4, 0), d16(16, 130, 20, 1, 4, 0);
  FillRamp<uint16_t>(s16);
  ScalePixels(d16, s16, d16.Bounds(), s16.Bounds(), kPixSample_U16, 0, -1, 0, -1);
  EXPECT_EQ(std::memcmp(d16.Base(), s16.Base(), s16.HeldBytes()), 0);
  CMemoryPixmap sf(32, 20, 130, 1, 4, 0), df(32, 20, 130, 1, 4, 0);
  FillRamp<float>(sf);
  ScalePixels(df, sf, df.Bounds(), sf.Bounds(), kPixSample_F32, 0, -1, 0, -1);
  EXPECT_EQ(std::memcmp(df.Base(), sf.Base(), sf.HeldBytes()), 0);

  // A flat image stays flat when shrunk in any step pattern.
  CMemoryPixmap flat(8, 1000, 700, 3, 4, 0), thumb(8, 33, 21, 3, 4, 0);
  FillPixels<uint8_t>(flat, 77);
  // Each output averages about 30.3 by 33.3 samples. Weights that do not add up to the whole area
  // would move the result away from 77.
  ScalePixels(thumb, flat, thumb.Bounds(), flat.Bounds(), kPixSample_U8, 0, -1, 0, -1);
  for (int32_t plane = 0; plane < 3; ++plane)
    for (int32_t y = 0; y < 21; ++y)
      for (int32_t x = 0; x < 33; ++x)
        ASSERT_EQ((PixelScalingAt<uint8_t>(thumb, plane, x, y)), 77) << x << "," << y;

  // Growing keeps the corners and interpolates between them.
  CMemoryPixmap two(16, 2, 2, 1, 4, 0), grown(16, 301, 3, 1, 4, 0);
  // Listed row by row: 0 and 3000 on top, 1000 and 4000 below.
  const uint16_t corners[] = {0, 3000, 1000, 4000};
  for (int i = 0; i < 4; ++i)
    *reinterpret_cast<uint16_t*>(two.Base() + (i / 2) * two.GetRowBytes() + (i % 2) * 2) =
        corners[i];
  ScalePixels(grown, two, grown.Bounds(), two.Bounds(), kPixSample_U16, 0, -1, 0, -1);
  EXPECT_EQ((PixelScalingAt<uint16_t>(grown, 0, 0, 0)), 0);
  EXPECT_EQ((PixelScalingAt<uint16_t>(grown, 0, 300, 0)), 3000);
  EXPECT_EQ((PixelScalingAt<uint16_t>(grown, 0, 300, 2)), 4000);
  // Pixel (150, 1) is halfway on both axes: the top row gives 1500 and the bottom row 2500, which
  // average to 2000.
  EXPECT_EQ((PixelScalingAt<uint16_t>(grown, 0, 150, 1)), 2000);
}

namespace {

// The scaler's 8-bit arithmetic written out pixel by pixel: each axis copies,
// interpolates two neighbours or averages an area by its hints; rows are
// scaled in X and rounded to bytes first, then combined in Y.
uint8_t StoreByte(double d) {
  const int v = static_cast<int>(d + 0.5);
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Holds the hints for one axis, chosen by comparing the sizes. For equal sizes hints stays empty,
// so users must handle that case before indexing it; norm differs from 1 only when shrinking.
struct AxisModel {
  int32_t dst = 0, src = 0;
  FScaleHints hints;
  float norm = 1.0f;
  AxisModel(int32_t d, int32_t s) : dst(d), src(s) {
    if (d < s)
      norm = FCalcAveScaleHints(hints, d, s, 0);
    else if (d > s)
      FCalcIntScaleHints(hints, d, s, 0);
  }
};

// Scales one row in X and returns rounded bytes, which the test then combines in Y.
std::vector<uint8_t> ScaleRowModel(const uint8_t* row, const AxisModel& x) {
  std::vector<uint8_t> out(static_cast<std::size_t>(x.dst));
  for (int32_t k = 0; k < x.dst; ++k) {
    if (x.dst == x.src) {
      out[k] = row[k];
      continue;
    }
    const FScaleHint& h = x.hints[k];
    const double fw = h.firstWeight, lw = h.lastWeight;
    const double f = row[h.firstIndex], l = row[h.lastIndex];
    if (x.dst > x.src) {
      // At a hint with a single sample, the source byte is taken as it is; otherwise the two
      // neighbours are blended.
      out[k] = h.firstIndex < h.lastIndex ? StoreByte(fw * f + lw * l) : row[h.firstIndex];
      continue;
    }
    double sum = fw * f;
    if (h.firstIndex < h.lastIndex) {
      // Samples between the two ends count whole, so they are summed as integers and only the ends
      // are weighted.
      uint64_t middle = 0;
      for (int32_t j = h.firstIndex + 1; j < h.lastIndex; ++j)
        middle += row[j];
      sum += static_cast<double>(middle) + lw * l;
    }
    out[k] = StoreByte(static_cast<double>(x.norm) * sum);
  }
  return out;
}

} // namespace

// Rounding after X is part of the expected result. If one row averages to 10.5 and the next to 10,
// the first is stored as 11, and halving 11 + 10 in Y gives 11; a single pass would give 10.25 and
// so 10.
TEST(PixelScaling, ScalePixels8BitMatchesThePlainModel) {
  struct Case {
    // Source width and height come first, then the destination's; AxisModel takes its sizes the
    // other way round.
    int32_t sw, sh, dw, dh;
  };
  // Shrinking areas of 1 to 16, 17 to 32 and over 32 samples, growing,
  // copying, and one axis of each kind against the other; sizes across cells;
  // runs of 31 to 33 samples, rows too short for a 32-byte load, one pixel.
  const Case cases[] = {{1000, 700, 33, 21}, {301, 257, 150, 100}, {3000, 90, 40, 130},
                        {97, 300, 300, 7},   {64, 64, 257, 200},   {130, 129, 130, 40},
                        {520, 9, 19, 9},     {6000, 40, 320, 3},   {1000, 5, 31, 5},
                        {1001, 66, 32, 2},   {63, 4, 2, 1},        {33, 3, 1, 1},
                        {32, 2, 1, 1},       {7, 3, 1, 1},         {45, 2, 3, 1}};
  // The seed runs on from case to case, so adding or moving a case changes the data of those after
  // it.
  uint32_t seed = 64;
  for (const Case& c : cases) {
    CMemoryPixmap src(8, c.sw, c.sh, 3, 4, 0), dst(8, c.dw, c.dh, 3, 4, 0);
    for (int32_t plane = 0; plane < 3; ++plane)
      for (int32_t y = 0; y < c.sh; ++y) {
        uint8_t* row = src.Base() + plane * src.GetPlaneBytes() + int64_t{y} * src.GetRowBytes();
        for (int32_t x = 0; x < c.sw; ++x) {
          seed = seed * 1664525u + 1013904223u;
          row[x] = static_cast<uint8_t>(seed >> 24);
        }
      }
    ScalePixels(dst, src, dst.Bounds(), src.Bounds(), kPixSample_U8, 0, -1, 0, -1);
    const AxisModel xm(c.dw, c.sw), ym(c.dh, c.sh);
    for (int32_t plane = 0; plane < 3; ++plane) {
      // Scales a source row of the current plane on demand; y is a source row number, taken from
      // the hints when the heights differ.
      auto srcRow = [&](int32_t y) {
        return ScaleRowModel(
            src.Base() + plane * src.GetPlaneBytes() + int64_t{y} * src.GetRowBytes(), xm);
      };
      for (int32_t r = 0; r < c.dh; ++r) {
        std::vector<uint8_t> want(static_cast<std::size_t>(c.dw));
        if (c.dh == c.sh) {
          want = srcRow(r);
        } else if (c.dh > c.sh) {
          // Growing blends two rows that are already scaled in X. When the hint names one row, or
          // the first has full weight, that row is taken without arithmetic.
          const FScaleHint& h = ym.hints[r];
          const std::vector<uint8_t> a = srcRow(h.firstIndex);
          const std::vector<uint8_t> b = h.firstIndex < h.lastIndex ? srcRow(h.lastIndex) : a;
          for (int32_t k = 0; k < c.dw; ++k)
            want[k] = h.firstIndex == h.lastIndex || h.firstWeight >= 1.0f
                          ? a[k]
                          : StoreByte(double{h.firstWeight} * a[k] + double{h.lastWeight} * b[k]);
        } else {
          const FScaleHint& h = ym.hints[r];
          std::vector<double> acc(static_cast<std::size_t>(c.dw), 0.0);
          // Adds one weighted row to the sums. Rows with no weight are skipped, and full rows are
          // added without a multiplication.
          auto add = [&](int32_t y, float w) {
            if (w <= 0)
              return;
            const std::vector<uint8_t> v = srcRow(y);
            for (int32_t k = 0; k < c.dw; ++k)
              acc[k] += w >= 1.0f ? static_cast<double>(v[k]) : double{w} * v[k];
          };
          add(h.firstIndex, h.firstWeight);
          // As in X, a hint with equal indices has been covered by its first weight, so the last
          // row is added only when it is a different one.
          if (h.firstIndex < h.lastIndex) {
            for (int32_t y = h.firstIndex + 1; y < h.lastIndex; ++y)
              add(y, 1.0f);
            add(h.lastIndex, h.lastWeight);
          }
          // The sums are scaled and rounded only once, after the last row is in.
          for (int32_t k = 0; k < c.dw; ++k)
            want[k] = StoreByte(static_cast<double>(ym.norm) * acc[k]);
        }
        const uint8_t* got =
            dst.Base() + plane * dst.GetPlaneBytes() + int64_t{r} * dst.GetRowBytes();
        // ASSERT leaves the test at the first mismatch, so the message names the sizes, plane and
        // position of that one pixel.
        for (int32_t k = 0; k < c.dw; ++k)
          ASSERT_EQ(got[k], want[k]) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                     << ", plane " << plane << " at " << k << "," << r;
      }
    }
  }
}
