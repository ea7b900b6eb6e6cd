// PaintTipApplyTests.cpp - brush, pencil, airbrush, stamp, blend-tips and cross kernels.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Calls made through this go by way of the table, while direct Ref calls in the tests bypass the
// kernel's own slot. Both still flush through the table, which is what FlushLog relies on.
template <typename Fn> Fn PaintTipApplyPaint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

// The tables are process-wide, so they are reset on both sides of a test. TearDown runs before the
// fixture's members are destroyed, so the real noise table is back before fNoise goes away.
class KernelsPaintTipApply : public ::testing::Test {
protected:
  void SetUp() override { InitBottlenecks(); }
  void TearDown() override { InitBottlenecks(); }
  /// Every noise byte becomes n (InitBottlenecks puts the real table back).
  void ConstantNoise(uint8_t n) {
    // The bytes live in the fixture rather than in a local, so they outlast this call and stay
    // available to the kernels for the rest of the test.
    fNoise.assign(16384, n);
    CSetNoiseTable(fNoise.data(), 16384, 12281);
  }
  std::vector<uint8_t> fNoise;
};

// Tips lie one after another in a single vector, rows without padding. The kernels see just the
// record, which refers to that storage, so data must not be resized once the constructor has run.
// Values written through at() are what the next kernel call reads.
template <typename T> struct Tips {
  Tips(int32_t tips, int32_t rows, int32_t columns, T fill = T(0))
      : columns(columns), data(size_t(tips) * rows * columns, fill) {
    RefBNDefineTips(data.data(), rows, 0, columns * int32_t(sizeof(T)), 0, int32_t(sizeof(T)) * 8,
                    &record);
  }
  T& at(int32_t tip, int32_t r, int32_t c) {
    // The row count is read back from the record, so this works only after RefBNDefineTips has
    // filled it.
    return data[(size_t(tip) * record.rows + r) * columns + c];
  }
  int32_t columns;
  std::vector<T> data;
  TipSet record;
};

// While an instance lives, the flush slot holds Record, which logs pairs of first tip and tip
// count. The log is static because a slot takes a plain function pointer with no room for state.
// Construction clears it, so instances must not overlap; destruction puts the saved entry back,
// and the log stays readable until the next instance.
struct FlushLog {
  static inline std::vector<std::pair<int32_t, int32_t>> calls;
  static void Record(int32_t first, int32_t tips, const TipSet*) {
    calls.emplace_back(first, tips);
  }
  FlushLog() {
    calls.clear();
    saved = BNPaint[kBNFlushTips];
    BNSetSlot(BNPaint, kBNFlushTips, &Record);
  }
  ~FlushLog() { BNPaint[kBNFlushTips] = saved; }
  BNProc saved;
};
using Calls = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(KernelsPaintTipApply, FullCoverageLaysTheTargetWhateverTheNoise) {
  Tips<uint8_t> t(1, 3, 5, 255);
  std::vector<uint8_t> d0(15), d1(15), d2(15);
  for (int i = 0; i < 15; ++i)
    d0[i] = d1[i] = d2[i] = uint8_t(i * 17);
  PaintTipApplyPaint<decltype(&RefBNBrushTip)>(kBNBrushTip)(0, 0, 0, 3, 5, d0.data(), 5, 77, &t.record);
  // d2 stands in for both the second and third plane with the same target, so the second write
  // finds its pixels already at 200 and leaves them there.
  PaintTipApplyPaint<decltype(&RefBNBrush3Tips)>(kBNBrush3Tips)(0, 0, 0, 3, 5, d1.data(), d2.data(), d2.data(),
                                                   5, 10, 200, 200, &t.record);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(d0[i], 77);
    EXPECT_EQ(d1[i], 10);
    EXPECT_EQ(d2[i], 200);
  }
  uint16_t d16[2] = {0, 30000};
  Tips<uint16_t> t16(1, 1, 2, 32768);
  PaintTipApplyPaint<decltype(&RefBNBrushTip16M16)>(kBNBrushTip16M16)(0, 0, 0, 1, 2, d16, 4, 1234, &t16.record);
  EXPECT_EQ(d16[0], 1234);
  EXPECT_EQ(d16[1], 1234);
  // Full scale is 32768 at this depth, so 16384 is half coverage and moves 0 halfway to 32768.
  t16.at(0, 0, 0) = 16384;
  d16[0] = 0;
  RefBNBrushTip16M16(0, 0, 0, 1, 1, d16, 4, 32768, &t16.record);
  EXPECT_EQ(d16[0], 16384);
  float df[1] = {0.25f};
  Tips<float> tf(1, 1, 1, 0.5f);
  // The 32-bit kernels take the row bytes before the destination and the value after the record.
  // Half coverage moves 0.25 halfway to 0.75.
  PaintTipApplyPaint<decltype(&RefBNBrushTip32M32)>(kBNBrushTip32M32)(0, 0, 0, 1, 1, 4, df, &tf.record, 0.75f);
  EXPECT_EQ(df[0], 0.5f);
}

TEST_F(KernelsPaintTipApply, DitherTakesTheNoiseByte) {
  // Coverage 1 and a distance of 1: the step is (1 + n) >> 8.
  Tips<uint8_t> t(1, 1, 4, 1);
  for (const uint8_t n : {uint8_t(254), uint8_t(255)}) {
    ConstantNoise(n);
    uint8_t d[4] = {10, 10, 10, 10};
    PaintTipApplyPaint<decltype(&RefBNBrushTip)>(kBNBrushTip)(0, 0, 0, 1, 4, d, 4, 11, &t.record);
    for (uint8_t v : d)
      EXPECT_EQ(v, n == 255 ? 11 : 10);
    uint8_t e[4] = {10, 10, 10, 10};
    // The four planes are neighbouring bytes of one array, as the area is a single pixel. Downward
    // steps dither like upward ones: 10 moves to 9 under noise 255 and stays under 254. A plane
    // already at its target does not move.
    PaintTipApplyPaint<decltype(&RefBNBrush4Tips)>(kBNBrush4Tips)(0, 0, 0, 1, 1, e, e + 1, e + 2, e + 3, 4, 9,
                                                     11, 10, 9, &t.record);
    EXPECT_EQ(e[0], n == 255 ? 9 : 10);
    EXPECT_EQ(e[1], n == 255 ? 11 : 10);
    EXPECT_EQ(e[2], 10);
  }
  // Max brush never lowers.
  ConstantNoise(255);
  // The target 100 lies above 50 but below 200, so full coverage raises the first pixel and leaves
  // the second.
  Tips<uint8_t> full(1, 1, 2, 255);
  uint8_t m[2] = {50, 200};
  PaintTipApplyPaint<decltype(&RefBNMaxBrushTip)>(kBNMaxBrushTip)(0, 0, 0, 1, 2, m, 2, 100, &full.record);
  EXPECT_EQ(m[0], 100);
  EXPECT_EQ(m[1], 200);
  uint16_t m16[2] = {100, 40000};
  // Half coverage goes halfway from 100 to the target 300, giving 200; 40000 is above the target
  // and is kept.
  Tips<uint16_t> c16(1, 1, 2, 16384);
  PaintTipApplyPaint<decltype(&RefBNMaxBrushTip16M16)>(kBNMaxBrushTip16M16)(0, 0, 0, 1, 2, m16, 4, 300,
                                                               &c16.record);
  EXPECT_EQ(m16[0], 200);
  EXPECT_EQ(m16[1], 40000);
  float mf[2] = {0.5f, 0.9f};
  Tips<float> cf(1, 1, 2, 0.5f);
  PaintTipApplyPaint<decltype(&RefBNMaxBrushTip32M32)>(kBNMaxBrushTip32M32)(0, 0, 0, 1, 2, 8, mf, &cf.record,
                                                               0.7f);
  EXPECT_FLOAT_EQ(mf[0], 0.6f);
  EXPECT_EQ(mf[1], 0.9f);
}

TEST_F(KernelsPaintTipApply, Pencils) {
  Tips<uint8_t> t(1, 2, 2);
  t.at(0, 0, 1) = 100;
  t.at(0, 1, 1) = 255;
  // A pixel is hit when its coverage is at least the threshold. 0 hits even uncovered pixels,
  // while 256 is above any 8-bit coverage and hits none; cut to a byte it would act like 0. At
  // 100, column 1 is hit with coverages 100 and 255.
  for (const int32_t threshold : {0, 256, 100}) {
    uint8_t d[4] = {1, 1, 1, 1};
    // Just the low byte of the value is stored, so 0x1C8 lays 0xC8.
    PaintTipApplyPaint<decltype(&RefBNPencilTip)>(kBNPencilTip)(0, threshold, 0, 0, 2, 2, d, 2, 0x1C8,
                                                   &t.record);
    for (int i = 0; i < 4; ++i) {
      const bool hit = threshold == 0 || (threshold == 100 && (i & 1));
      EXPECT_EQ(d[i], hit ? 0xC8 : 1) << threshold << " " << i;
    }
  }
  uint8_t p[3][4] = {};
  // Threshold 200 lets through the one pixel with coverage 255, at index 3; the pixel with 100
  // stays 0 in all three planes.
  PaintTipApplyPaint<decltype(&RefBNPencil3Tips)>(kBNPencil3Tips)(0, 200, 0, 0, 2, 2, p[0], p[1], p[2], 2, 7, 8,
                                                     9, &t.record);
  EXPECT_EQ(p[0][3], 7);
  EXPECT_EQ(p[2][3], 9);
  EXPECT_EQ(p[1][1], 0);
  uint8_t mp[2] = {150, 250};
  PaintTipApplyPaint<decltype(&RefBNMaxPencilTip)>(kBNMaxPencilTip)(0, 0, 1, 0, 1, 2, mp, 2, 200, &t.record);
  EXPECT_EQ(mp[0], 200);
  EXPECT_EQ(mp[1], 250);

  // Bit offset 3, column 0: mask 16 of the first byte.
  uint8_t bits[2] = {0, 0xFF};
  PaintTipApplyPaint<decltype(&RefBNPencilBitTip)>(kBNPencilBitTip)(0, 0, 0, 0, 1, 1, bits, 3, 1, 1, &t.record);
  EXPECT_EQ(bits[0], 16);
  // The value selects between setting and clearing: 0 removes mask 16 from 0xFF and leaves 0xEF,
  // with the other seven bits untouched.
  RefBNPencilBitTip(0, 0, 0, 0, 1, 1, bits + 1, 3, 1, 0, &t.record);
  EXPECT_EQ(bits[1], 0xEF);

  Tips<uint16_t> t16(1, 1, 2);
  t16.at(0, 0, 1) = 30000;
  uint16_t d16[2] = {5, 5};
  // The threshold counts by its low 16 bits here, unlike the 8-bit pencil's 256. With the high bit
  // kept it would exceed any 16-bit coverage and the second pixel would stay 5.
  PaintTipApplyPaint<decltype(&RefBNPencilTip16M16)>(kBNPencilTip16M16)(0, 0x10000 | 30000, 0, 0, 1, 2, d16, 4,
                                                           32768, &t16.record);
  EXPECT_EQ(d16[0], 5);
  EXPECT_EQ(d16[1], 32768);

  // Threshold before value in the pencil, value before threshold in the max pencil.
  Tips<float> tf(1, 1, 2);
  tf.at(0, 0, 1) = 0.5f;
  float f[2] = {0.1f, 0.1f};
  PaintTipApplyPaint<decltype(&RefBNPencilTip32M32)>(kBNPencilTip32M32)(0, 0, 0, 1, 2, 8, f, &tf.record, 0.5f,
                                                           0.9f);
  EXPECT_EQ(f[0], 0.1f);
  EXPECT_EQ(f[1], 0.9f);
  float g[2] = {0.1f, 0.1f};
  PaintTipApplyPaint<decltype(&RefBNMaxPencilTip32M32)>(kBNMaxPencilTip32M32)(0, 0, 0, 1, 2, 8, g, &tf.record,
                                                                 0.9f, 0.5f);
  EXPECT_EQ(g[0], 0.1f);
  EXPECT_EQ(g[1], 0.9f);
}

TEST_F(KernelsPaintTipApply, AirbrushAndScaleStamp) {
  // Zero noise turns the dithered 8-bit steps into plain floors, which makes the results exact.
  ConstantNoise(0);
  Tips<uint8_t> t(2, 1, 3, 255);
  t.at(0, 0, 2) = 0;
  t.at(1, 0, 0) = 200; // source tip for the scale stamp
  uint8_t d[3] = {100, 200, 100};
  // e = 100: k1 = 100, k2 = 100 * 128 / 255 in 8.8 >> 8 = 50.
  PaintTipApplyPaint<decltype(&RefBNAirbrushTip)>(kBNAirbrushTip)(0, 0, 0, 1, 3, d, 3, 200, 128, &t.record);
  EXPECT_EQ(d[0], 150);
  EXPECT_EQ(d[1], 200);
  EXPECT_EQ(d[2], 100); // uncovered
  uint8_t s[1] = {100};
  // The distance now comes from the source tip: 200 - 100 = 100, scaled by 128 / 255 to 50 under a
  // full mask.
  PaintTipApplyPaint<decltype(&RefBNScaleStampTip)>(kBNScaleStampTip)(0, 1, 0, 0, 1, 1, s, 1, 128, &t.record);
  EXPECT_EQ(s[0], 150);

  Tips<uint16_t> t16(1, 1, 1, 32768);
  uint16_t d16[1] = {0};
  // Coverage and flow multiply: full coverage with flow 16384 is half of the way to 32768. The
  // float case below takes 0.5 * 0.5 of the distance to 1.
  PaintTipApplyPaint<decltype(&RefBNAirbrushTip16M16)>(kBNAirbrushTip16M16)(0, 0, 0, 1, 1, d16, 2, 32768, 16384,
                                                               &t16.record);
  EXPECT_EQ(d16[0], 16384);
  Tips<float> tf(1, 1, 1, 0.5f);
  float df[1] = {0.0f};
  PaintTipApplyPaint<decltype(&RefBNAirbrushTip32M32)>(kBNAirbrushTip32M32)(0, 0, 0, 1, 1, 4, df, &tf.record,
                                                               1.0f, 0.5f);
  EXPECT_EQ(df[0], 0.25f);
}

TEST_F(KernelsPaintTipApply, StampsReadTheirSourcePlanes) {
  // Tip 0 the mask (255, 0, 128), tips 1-3 the source planes.
  Tips<uint8_t> t(4, 1, 3);
  t.at(0, 0, 0) = 255;
  t.at(0, 0, 2) = 128;
  for (int k = 1; k < 4; ++k)
    for (int c = 0; c < 3; ++c)
      t.at(k, 0, c) = uint8_t(k * 50);
  ConstantNoise(0);
  uint8_t d[3][3] = {{9, 9, 10}, {9, 9, 10}, {9, 9, 10}};
  {
    FlushLog log;
    PaintTipApplyPaint<decltype(&RefBNStamp3Tips)>(kBNStamp3Tips)(0, 1, 0, 0, 1, 3, d[0], d[1], d[2], 3,
                                                     &t.record);
    // The mask tip is flushed on its own, then the three source tips in one call.
    EXPECT_EQ(log.calls, (Calls{{0, 1}, {1, 3}}));
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(d[k][0], (k + 1) * 50); // mask 255: a copy
    EXPECT_EQ(d[k][1], 9);            // mask 0: nothing
    // mask 128 with noise 0: 10 + floor(128 * (s - 10) / 255).
    const int e = (k + 1) * 50 - 10, t8 = 128 * e * 257;
    // For the three planes the steps are 20, 45 and 70, giving 30, 55 and 80.
    EXPECT_EQ(d[k][2], 10 + (((t8 + (t8 >> 16) + 128) >> 8) >> 8)) << k;
  }
  uint8_t one[3] = {0, 0, 0};
  PaintTipApplyPaint<decltype(&RefBNStampTip)>(kBNStampTip)(0, 2, 0, 0, 1, 3, one, 3, &t.record);
  EXPECT_EQ(one[0], 100);
  EXPECT_EQ(one[1], 0);

  Tips<uint16_t> t16(4, 1, 1);  // mask, then source planes 1 to 3
  t16.at(0, 0, 0) = 16384;
  t16.at(1, 0, 0) = 32768;
  t16.at(2, 0, 0) = 1000;
  uint16_t a[1] = {0}, b[1] = {0};
  PaintTipApplyPaint<decltype(&RefBNStampTip16)>(kBNStampTip16)(0, 1, 0, 0, 1, 1, a, 2, &t16.record);
  EXPECT_EQ(a[0], 16384);
  // Mask and scale are both one half, so plane b gets a quarter of 32768. Array a merely fills the
  // other two plane arguments and is not checked afterwards.
  PaintTipApplyPaint<decltype(&RefBNScaleStamp3Tips16)>(kBNScaleStamp3Tips16)(0, 1, 0, 0, 1, 1, b, a, a, 2,
                                                                 16384, &t16.record);
  EXPECT_EQ(b[0], 8192);
  Tips<float> tf(2, 1, 1, 0.5f);
  float f[1] = {0.0f};
  PaintTipApplyPaint<decltype(&RefBNScaleStampTip32)>(kBNScaleStampTip32)(0, 1, 0, 0, 1, 1, 4, f, &tf.record,
                                                             0.5f);
  // Mask, scale and source are 0.5 each, and their product is 0.125.
  EXPECT_EQ(f[0], 0.125f);
}

TEST_F(KernelsPaintTipApply, BlendTips) {
  Tips<uint8_t> t(4, 1, 2);
  t.at(0, 0, 0) = 200;
  t.at(1, 0, 1) = 100;
  {
    FlushLog log;
    // The weight counts by its low byte, so 0x100 is weight 0 and the call returns before doing
    // anything.
    PaintTipApplyPaint<decltype(&RefBNBlendTips)>(kBNBlendTips)(0, 2, 2, 0, 0, 1, 2, 0x100, &t.record);
    EXPECT_TRUE(log.calls.empty()); // weight 0: not even the flush
  }
  EXPECT_EQ(t.at(2, 0, 0), 0);
  {
    FlushLog log;
    // Weight 255 replaces tips 2 and 3 with tips 0 and 1. The log shows the source pair flushed
    // before the destination pair.
    RefBNBlendTips(0, 2, 2, 0, 0, 1, 2, 255, &t.record);
    EXPECT_EQ(log.calls, (Calls{{0, 2}, {2, 2}}));
  }
  EXPECT_EQ(t.at(2, 0, 0), 200);
  EXPECT_EQ(t.at(3, 0, 1), 100);
  ConstantNoise(0);
  t.at(2, 0, 0) = 0;
  RefBNBlendTips(0, 2, 1, 0, 0, 1, 1, 128, &t.record);
  EXPECT_EQ(t.at(2, 0, 0), 100); // 128 * 200 / 255 = 100.4

  Tips<uint16_t> t16(2, 1, 2);
  t16.at(0, 0, 0) = 1000;
  t16.at(1, 0, 1) = 1000;
  PaintTipApplyPaint<decltype(&RefBNBlendTips16)>(kBNBlendTips16)(0, 1, 1, 0, 0, 1, 2, 128, &t16.record);
  // The 16-bit blend takes no noise and rounds to nearest: 128127 / 255 is 502. The step down has
  // the same size as the step up, so the other sample ends at 1000 - 502 = 498.
  EXPECT_EQ(t16.at(1, 0, 0), (128 * 1000 + 127) / 255);
  EXPECT_EQ(t16.at(1, 0, 1), 1000 - (128 * 1000 + 127) / 255);
  Tips<float> tf(2, 1, 1);
  tf.at(0, 0, 0) = 1.0f;
  PaintTipApplyPaint<decltype(&RefBNBlendTips32)>(kBNBlendTips32)(0, 1, 1, 0, 0, 1, 1, &tf.record, 0.25f);
  EXPECT_EQ(tf.at(1, 0, 0), 0.25f);
}

TEST_F(KernelsPaintTipApply, CrossBrushAccumulates) {
  // 8-bit: coverage 128 on an empty accumulation gives 128 and 255; the
  // second dab gives 192 with noise below 192 (output 170), else 191 (171).
  for (const uint8_t n : {uint8_t(0), uint8_t(255)}) {
    ConstantNoise(n);
    Tips<uint8_t> t(2, 1, 2);
    t.at(0, 0, 0) = 128;
    uint8_t accum[2] = {0, 7};
    {
      FlushLog log;
      // With coverage c and accumulation a, the new accumulation is a + c * (1 - a) on a unit
      // scale, and the output tip receives c divided by that new value. The first dab on an empty
      // accumulation therefore has a share of 1, stored as 255.
      PaintTipApplyPaint<decltype(&RefBNCrossBrush)>(kBNCrossBrush)(0, 1, 0, 0, 1, 2, accum, 2, &t.record);
      EXPECT_EQ(log.calls, (Calls{{0, 1}, {1, 1}}));
    }
    EXPECT_EQ(accum[0], 128);
    EXPECT_EQ(t.at(1, 0, 0), 255);
    EXPECT_EQ(accum[1], 7); // no coverage: accumulation kept, output 0
    EXPECT_EQ(t.at(1, 0, 1), 0);
    RefBNCrossBrush(0, 1, 0, 0, 1, 2, accum, 2, &t.record);
    // The exact value is 128 + 128 * 127 / 255 = 191.75. Low noise rounds up here, the opposite of
    // the brush, and 0.75 * 256 = 192 is the limit. The output divides by the rounded value: 128 *
    // 255 / 192 = 170, and with 191 it is 171.
    EXPECT_EQ(accum[0], n < 192 ? 192 : 191);
    EXPECT_EQ(t.at(1, 0, 0), n < 192 ? 170 : 171);
  }
  ConstantNoise(0);
  Tips<uint8_t> m(3, 1, 1);
  m.at(0, 0, 0) = 255; // mask
  m.at(2, 0, 0) = 200; // source
  uint8_t acc[1] = {0};
  {
    FlushLog log;
    // The tip arguments are mask, output and source. The effective coverage is mask times source,
    // 255 * 200 / 255 = 200, and each tip is flushed in a call of its own.
    PaintTipApplyPaint<decltype(&RefBNCrossStamp)>(kBNCrossStamp)(0, 1, 2, 0, 0, 1, 1, acc, 1, &m.record);
    EXPECT_EQ(log.calls, (Calls{{0, 1}, {1, 1}, {2, 1}}));
  }
  EXPECT_EQ(acc[0], 200);
  EXPECT_EQ(m.at(1, 0, 0), 255);
  acc[0] = 0;
  PaintTipApplyPaint<decltype(&RefBNMaxCrossBrush)>(kBNMaxCrossBrush)(0, 1, 0, 0, 1, 1, acc, 1, 100, &m.record);
  // The accumulation is raised towards the given maximum of 100 rather than full scale, yet the
  // first dab still has the whole share.
  EXPECT_EQ(acc[0], 100);
  EXPECT_EQ(m.at(1, 0, 0), 255);

  // 16-bit: c = a = 16384 gives 24576 and 21845.
  Tips<uint16_t> t16(2, 1, 1, 16384);
  uint16_t a16[1] = {16384};
  PaintTipApplyPaint<decltype(&RefBNCrossBrush16)>(kBNCrossBrush16)(0, 1, 0, 0, 1, 1, a16, 2, &t16.record);
  // Half of the remaining 16384 is added, giving 24576; the share is 16384 * 32768 / 24576 =
  // 21845.3, cut to 21845.
  EXPECT_EQ(a16[0], 24576);
  EXPECT_EQ(t16.at(1, 0, 0), 21845);
  a16[0] = 0;
  PaintTipApplyPaint<decltype(&RefBNMaxCrossBrush16)>(kBNMaxCrossBrush16)(0, 1, 0, 0, 1, 1, a16, 2, 32768,
                                                             &t16.record);
  EXPECT_EQ(a16[0], 16384);
  EXPECT_EQ(t16.at(1, 0, 0), 32768);
  Tips<uint16_t> s16(3, 1, 1, 32768);
  a16[0] = 0;
  PaintTipApplyPaint<decltype(&RefBNCrossStamp16)>(kBNCrossStamp16)(0, 1, 2, 0, 0, 1, 1, a16, 2, &s16.record);
  EXPECT_EQ(a16[0], 32768);
  EXPECT_EQ(s16.at(1, 0, 0), 32768);

  // Float: the share c / a; an accumulation that stays 0 gives NaN.
  Tips<float> tf(2, 1, 1, 0.5f);
  float af[1] = {0.5f};
  PaintTipApplyPaint<decltype(&RefBNCrossBrush32)>(kBNCrossBrush32)(0, 1, 0, 0, 1, 1, 4, af, &tf.record);
  EXPECT_EQ(af[0], 0.75f);
  EXPECT_FLOAT_EQ(tf.at(1, 0, 0), 0.5f / 0.75f);
  af[0] = 0.0f;
  // A maximum of 0 keeps the accumulation at 0, so the share is 0 / 0.
  PaintTipApplyPaint<decltype(&RefBNMaxCrossBrush32)>(kBNMaxCrossBrush32)(0, 1, 0, 0, 1, 1, 4, af, &tf.record,
                                                             0.0f);
  EXPECT_TRUE(isnan(tf.at(1, 0, 0)));
  Tips<float> sf(3, 1, 1, 0.5f);
  af[0] = 0.0f;
  // Mask and source of 0.5 give a coverage of 0.25, which is also the whole accumulation, so the
  // share is 1.
  PaintTipApplyPaint<decltype(&RefBNCrossStamp32)>(kBNCrossStamp32)(0, 1, 2, 0, 0, 1, 1, 4, af, &sf.record);
  EXPECT_EQ(af[0], 0.25f);
  EXPECT_EQ(sf.at(1, 0, 0), 1.0f);
}

TEST_F(KernelsPaintTipApply, EmptyRectanglesStillFlush) {
  Tips<uint8_t> t(1, 1, 1, 255);
  uint8_t d[1] = {3};
  FlushLog log;
  PaintTipApplyPaint<decltype(&RefBNBrushTip)>(kBNBrushTip)(0, 0, 0, 0, 1, d, 1, 200, &t.record);
  PaintTipApplyPaint<decltype(&RefBNAirbrush3Tips)>(kBNAirbrush3Tips)(0, 0, 0, 1, -1, d, d, d, 1, 200, 200, 200,
                                                         255, &t.record);
  // Zero rows and a negative column count both draw nothing, but the flush comes before that test,
  // unlike the blend with weight 0.
  EXPECT_EQ(log.calls, (Calls{{0, 1}, {0, 1}}));
  EXPECT_EQ(d[0], 3);
}

// The brush cursor starts at the dst-seeded position, takes its row's bytes
// from a start aligned to the coverage row, and moves on by columns + 4.
TEST_F(KernelsPaintTipApply, BrushNoiseFollowsTheCursor) {
  // The step is (129 + n) >> 8, because 128 * 257 is rounded to 129 in 8.8 form; hence 127 and not
  // 128 is the lowest noise that moves a pixel.
  Tips<uint8_t> t(1, 3, 9, 128); // coverage 128, distance 1: a step of 1 when n >= 127
  std::vector<uint8_t> dst(3 * 9, 10);
  PaintTipApplyPaint<decltype(&RefBNBrushTip)>(kBNBrushTip)(0, 0, 1, 3, 8, dst.data(), 9, 11, &t.record);
  // The start depends on the destination's address, which differs between runs, so the expected
  // noise is worked out from the pointer instead of being fixed.
  const uint32_t seed = uint32_t(reinterpret_cast<uintptr_t>(dst.data()));
  const uint8_t* cursor = pNoiseData + ((seed * 1103515245u + 12345u) >> 3) % 12281u;
  for (int r = 0; r < 3; ++r) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(&t.at(0, r, 1)) & 3;
    // The cursor's low two address bits are replaced by those of the coverage row, so an address
    // ending in 6 with a key of 1 becomes 5. Rows are 9 bytes apart, so the key moves on by one,
    // modulo 4, from row to row.
    const uint8_t* row = reinterpret_cast<const uint8_t*>(
        (reinterpret_cast<uintptr_t>(cursor) & ~uintptr_t(3)) | key);
    for (int j = 0; j < 8; ++j)
      EXPECT_EQ(dst[size_t(r) * 9 + j], row[j] >= 127 ? 11 : 10) << r << "," << j;
    // The advance counts from the aligned start, not from the old cursor, and the wrap is applied
    // between rows.
    cursor = row + 8 + 4;
    if (cursor >= pNoiseLimit)
      cursor -= pNoiseWrap;
    // The ninth byte belongs to the row stride but not to the 8-column rectangle.
    EXPECT_EQ(dst[size_t(r) * 9 + 8], 10);
  }
  // The three-plane brush takes one byte per covered pixel from a cursor per plane.
  t.at(0, 0, 2) = 0;
  std::vector<uint8_t> p0(9, 10), p1(9, 10), p2(9, 10);
  PaintTipApplyPaint<decltype(&RefBNBrush3Tips)>(kBNBrush3Tips)(0, 0, 1, 1, 8, p0.data(), p1.data(), p2.data(),
                                                   9, 11, 11, 11, &t.record);
  const std::vector<uint8_t>* planes[] = {&p0, &p1, &p2};
  for (const std::vector<uint8_t>* p : planes) {
    const uint32_t s = uint32_t(reinterpret_cast<uintptr_t>(p->data()));
    // Each plane seeds a cursor from its own address, and here the start is not aligned to the
    // coverage row.
    const uint8_t* c = pNoiseData + ((s * 1103515245u + 12345u) >> 3) % 12281u;
    for (int j = 0; j < 8; ++j) {
      // The rectangle begins at column 1, so the cleared coverage at column 2 is pixel 1. Pixel 2
      // then takes the second noise byte, not the third.
      if (j == 1) {
        EXPECT_EQ((*p)[1], 10); // uncovered: no byte taken
        continue;
      }
      EXPECT_EQ((*p)[j], *c++ >= 127 ? 11 : 10) << j;
    }
  }
}

} // namespace
