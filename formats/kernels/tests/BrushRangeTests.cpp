// Tests of the height, hard-mix and dissolve brushes and of the blend-range kernels.
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/core/BNCore.h"

#include <string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Checks brush, dissolve and blend-range kernels against literal results or against scalar
// formulas written out here, comparing samples exactly. The rounding helpers, the position noise
// and the 16-bit ramp weight rebuild what a kernel should give for each sample; the kernel then
// runs over the same data, and whole buffers are compared. Generators have fixed seeds, so a
// failure repeats with the same inputs. 8-bit samples run from 0 to 255, 16-bit ones from 0 to
// 32768 and float ones are built around 0 to 1, so the scales and rounding terms differ by depth.
int32_t Mul8(int32_t a, int32_t b) {
  const int32_t t = a * b + 128;
  // Adding the high part back before the shift divides by 255 with rounding instead of by 256. For
  // 200 * 200, t is 40128, t >> 8 is 156, and 40284 >> 8 gives 157, where 40000 / 255 is 156.86.
  return (t + (t >> 8)) >> 8;
}
// Here 32768 is one, so a plain shift divides exactly, and 16384 rounds halves up. The largest
// product, 32768 * 32768, is 2^30 and still fits the signed sum.
int32_t Mul16(int32_t a, int32_t b) { return (a * b + 16384) >> 15; }

/// Runs an 8-bit or 16-bit rectangle kernel on one row of (d, s) pairs.
template <typename T, typename Kernel>
std::vector<int32_t> Row(Kernel kernel, std::vector<int32_t> d, std::vector<int32_t> s) {
  // The kernel works on narrow copies and writes over dst. The length comes from d alone, so s
  // needs at least as many values. The results are widened again so that they compare with int32_t
  // lists and print as numbers.
  std::vector<T> dst(d.begin(), d.end()), src(s.begin(), s.end());
  kernel(src.data(), dst.data(), dst.size());
  return std::vector<int32_t>(dst.begin(), dst.end());
}

class BrushTest : public ::testing::Test {
 protected:
  // Runs once, before the first BrushTest case. The BlendRangeTest cases below use no fixture and
  // so don't depend on it.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(BrushTest, HardMixPushesToTheExtremes) {
  typedef std::vector<int32_t> V;
  const auto hm8 = [](const uint8_t* s, uint8_t* d, size_t n) { RefBNHardMixBrushRect(s, d, 1, int32_t(n), 0, 0); };
  // The third pair shows the slope between the extremes: with both inputs at v the expected value
  // is 7v - 3 * 255, so 128 gives 896 - 765 = 131. The 16-bit row and the 0.5 float pair follow
  // the same line, each with its own full scale.
  EXPECT_EQ(V({0, 255, 131, 0, 255}), Row<uint8_t>(hm8, {0, 255, 128, 10, 250}, {255, 0, 128, 20, 250}));
  const auto hm16 = [](const uint16_t* s, uint16_t* d, size_t n) {
    RefBNHardMixBrushRectDeep(s, d, 1, int32_t(n), 0, 0);
  };
  EXPECT_EQ(V({0, 32768, 16384 * 7 - 98304, 0}), Row<uint16_t>(hm16, {0, 32768, 16384, 100}, {32768, 0, 16384, 100}));
  float s[3] = {0.5f, 1.0f, 0.0f}, d[3] = {0.5f, 0.0f, 0.5f};
  RefBNHardMixBrushRectFloat(s, d, 1, 3, 0, 0);
  EXPECT_EQ(0.5f, d[0]);
  EXPECT_EQ(0.0f, d[1]);
  EXPECT_EQ(0.0f, d[2]);
}

TEST_F(BrushTest, HeightBrushesScaleTheDestination) {
  typedef std::vector<int32_t> V;
  const auto h8 = [](int32_t gain) {
    return [gain](const uint8_t* s, uint8_t* d, size_t n) { RefBNHeightBrushRect(1, int32_t(n), 0, 0, gain, s, d); };
  };
  EXPECT_EQ(V({0, 100, 255}), Row<uint8_t>(h8(1024), {0, 100, 255}, {0, 0, 0}));
  // Gain 2048 doubles the destination before the source is taken off: 2 * 100 - 50 = 150, while 2
  // * 200 clamps to 255 and 0 - 9 stays at 0.
  EXPECT_EQ(V({0, 150, 255}), Row<uint8_t>(h8(2048), {0, 100, 200}, {9, 50, 0}));
  EXPECT_EQ(V({0, 0}), Row<uint8_t>(h8(-1024), {0, 100}, {0, 0}));
  const auto h16 = [](const uint16_t* s, uint16_t* d, size_t n) {
    RefBNHeightBrushRectDeep(1, int32_t(n), 0, 0, 1024, s, d);
  };
  EXPECT_EQ(V({0, 12345, 32768}), Row<uint16_t>(h16, {0, 12345, 32768}, {0, 0, 0}));
  float s[2] = {0.0f, 0.25f}, d[2] = {0.4f, 0.5f};
  // The expected floats are just d - s, 0.4 - 0 and 0.5 - 0.25, although the gain passed is 4096.
  // The gain that scales the integer forms has no effect on these values.
  RefBNHeightBrushRectFloat(1, 2, 0, 0, 4096, s, d);
  EXPECT_EQ(0.4f, d[0]);
  EXPECT_EQ(0.25f, d[1]);

  // Linear height, gain 2 (h = 2d): source 0 gives min(2d, 255), 255 gives 2d - 255 clamped.
  const auto lh8 = [](const uint8_t* s, uint8_t* d, size_t n) {
    RefBNLinearHeightBrushRect(1, int32_t(n), 0, 0, 2048, s, d);
  };
  EXPECT_EQ(V({200, 0, 255, 145}), Row<uint8_t>(lh8, {100, 100, 200, 200}, {0, 255, 0, 255}));
}

TEST_F(BrushTest, LinearHeightFollowsItsFormulas) {
  std::mt19937 rng(8);
  for (int32_t gain : {1024, 2048, 3000, 700}) {
    uint8_t s8[64], d8[64], e8[64];
    uint16_t s16[64], d16[64], e16[64];
    for (int i = 0; i < 64; ++i) {
      // The first four samples alternate between zero and full scale, so both special branches run
      // for every gain whatever the generator draws.
      s8[i] = uint8_t(i < 4 ? (i % 2) * 255 : rng());
      d8[i] = uint8_t(rng());
      s16[i] = uint16_t(i < 4 ? (i % 2) * 32768 : rng() % 32769);
      d16[i] = uint16_t(rng() % 32769);
      // 1024 is a gain of one: (1024 * d + 511) >> 10 gives d back. The result is not clamped here
      // because the branches below need the amount by which it passes 255.
      const int32_t h = (gain * d8[i] + 511) >> 10;
      if (s8[i] == 0) {
        e8[i] = uint8_t(std::min(h, 255));
      } else if (s8[i] == 255) {
        e8[i] = uint8_t(std::clamp(h - 255, 0, 255));
      } else {
        // w maps 0..255 onto 0..32768, reaching 32768 exactly at 255. The result moves from h at
        // low sources towards h - 255, floored at 0. With gain 2048, d = 100 and s = 128: h = 200,
        // lo = 0, w = 16448, and the rounded blend is 100.
        const uint32_t w = (s8[i] * 257 + 1) >> 1, lo = uint32_t(std::max(h - 255, 0));
        e8[i] = uint8_t(std::min<uint32_t>(255, uint16_t((lo * w + (32768 - w) * uint32_t(h) + 16384) >> 15)));
      }
      const int32_t h16 = (gain * d16[i] + 511) >> 10;
      if (s16[i] == 0)
        e16[i] = uint16_t(std::min(h16, 32768));
      else if (s16[i] == 32768)
        e16[i] = uint16_t(std::clamp(h16 - 32768, 0, 32768));
      else
        e16[i] = uint16_t(std::min(
            32768, int32_t(float(h16) + (float(s16[i]) / 32768.0f) * float(std::max(h16 - 32768, 0) - h16))));
    }
    RefBNLinearHeightBrushRect(4, 16, 16, 16, gain, s8, d8);
    RefBNLinearHeightBrushRectDeep(4, 16, 32, 32, gain, s16, d16);
    EXPECT_EQ(0, memcmp(e8, d8, sizeof d8)) << gain;
    EXPECT_EQ(0, memcmp(e16, d16, sizeof d16)) << gain;
  }
}

// The threshold depends only on the absolute position: the row is scrambled first, then mixed with
// the column, and the mask picks one of 16384 table entries. Unsigned casts make negative
// positions wrap in a defined way, which the origin -7 relies on.
uint8_t Noise(int64_t row, int64_t column) {
  const uint32_t k = (uint32_t(row) * 1103515245u + 12345u) >> 3;
  return pNoiseData[(((uint32_t(column) ^ k) * 1103515245u + 12345u) >> 3) & 16383u];
}

TEST_F(BrushTest, DissolveThresholdsByPositionAndJoinsTiles) {
  std::mt19937 rng(9);
  const int rows = 9, columns = 11;
  for (const int32_t origin : {0, 1000, -7}) {
    uint8_t whole[rows * columns], parts[rows * columns], expected[rows * columns];
    uint16_t deep[rows * columns];
    float f[rows * columns];
    for (int i = 0; i < rows * columns; ++i) {
      whole[i] = parts[i] = uint8_t(i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : rng());
      deep[i] = uint16_t((whole[i] * 32768 + 127) / 255);
      f[i] = whole[i] / 255.0f;
      const int r = i / columns, c = i % columns;
      // Zero is tested first, since a noise value of 0 would otherwise turn an empty sample on. A
      // sample of 255 always passes, as noise is at most 255.
      expected[i] = whole[i] == 0 ? 0 : whole[i] >= Noise(origin + r, origin * 3 + c) ? 255 : 0;
    }
    RefBNDissolveMask(whole, origin, origin * 3, rows, columns, columns);
    EXPECT_EQ(0, memcmp(expected, whole, sizeof whole)) << origin;
    // Two halves (by rows, then the second by columns) with matching origins.
    RefBNDissolveMask(parts, origin, origin * 3, 4, columns, columns);
    // Each tile's origin moves by the same rows and columns as its pointer, while the row step
    // stays that of the whole mask. Without the matching shift the tiles would draw other
    // thresholds and the seams would differ.
    RefBNDissolveMask(parts + 4 * columns, origin + 4, origin * 3, 5, 6, columns);
    RefBNDissolveMask(parts + 4 * columns + 6, origin + 4, origin * 3 + 6, 5, 5, columns);
    EXPECT_EQ(0, memcmp(whole, parts, sizeof whole)) << origin;

    RefBNDissolveMaskDeep(deep, origin, origin * 3, rows, columns, columns * 2);
    RefBNDissolveMask32(f, origin, origin * 3, rows, columns, columns * 4);
    for (int i = 0; i < rows * columns; ++i) {
      // whole already holds the dissolved 8-bit result, so this asks the deeper forms to keep and
      // drop exactly the same positions.
      EXPECT_EQ(whole[i] ? 32768 : 0, deep[i]) << i;
      EXPECT_EQ(whole[i] ? 1.0f : 0.0f, f[i]) << i;
    }
  }
}

// ---- Blend ranges ---------------------------------------------------------------------

int32_t Weight16(const BlendRangeLevels& l, int32_t v) {
  const auto w = [](int32_t x) { return (x * 257 + 1) >> 1; };
  // Each pair is sorted, so swapped levels mean the same ramp. Level 100 becomes 12850 and level
  // 150 becomes 19275.
  const int32_t p1 = w(std::min(l.rise1, l.rise2)), p2 = w(std::max(l.rise1, l.rise2));
  const int32_t p3 = w(std::min(l.fall1, l.fall2)), p4 = w(std::max(l.fall1, l.fall2));
  // The + 1 makes the ramp non-zero at p1 itself and keeps the divisor at least 1 when both levels
  // are equal. With levels 100 and 150, v = 15000 gives 2151 * 32768 / 6426 = 10968, truncated.
  const int32_t rise = v <= p1 - 1 ? 0 : v < p2 ? (v - p1 + 1) * 32768 / (p2 - p1 + 1) : 32768;
  const int32_t fall = v <= p3 ? 32768 : v < p4 + 1 ? (p4 + 1 - v) * 32768 / (p4 + 1 - p3) : 0;
  // When the fall ends below the start of the rise, the larger weight keeps both ends; otherwise
  // the smaller keeps only the overlap.
  return p4 < p1 ? std::max(rise, fall) : std::min(rise, fall);
}

// With the default full mask, the returned samples are the range weights themselves.
std::vector<uint16_t> Range1Deep(BlendRangeLevels l, std::vector<uint16_t> v, uint16_t mask = 32768) {
  std::vector<uint16_t> m(v.size(), mask);
  CBlendRange1Deep(v.data(), m.data(), 1, int32_t(v.size()), 0, 0, &l);
  return m;
}

TEST(BlendRangeTest, SixteenBitEdges) {
  typedef std::vector<uint16_t> V;
  EXPECT_EQ(V({0, 32768, 32768, 32768}), Range1Deep({100, 100, 255, 255}, {12849, 12850, 20000, 32768}));
  EXPECT_EQ(V({32768, 32768, 32768}), Range1Deep({0, 0, 255, 255}, {0, 16384, 32768}));
  const V values = {0, 12000, 12850, 15000, 17000, 19275, 19300, 30000};
  EXPECT_EQ(Range1Deep({100, 150, 255, 255}, values), Range1Deep({150, 100, 255, 255}, values));
  // Fall below rise: the dark and bright ends are kept, the middle removed.
  const V split = Range1Deep({200, 220, 30, 50}, {0, 3000, 16384, 30000, 32768});
  EXPECT_EQ(V({32768, 32768, 0, 32768, 32768}), split);
}

TEST(BlendRangeTest, MembersFollowTheirFormulas) {
  std::mt19937 rng(10);
  const int rows = 3, columns = 16;
  uint8_t table[256];
  for (auto& t : table) t = uint8_t(rng());
  // An ordinary range, one with swapped rise levels overlapping its fall, one that keeps
  // everything, and one whose four equal levels keep the single 16-bit value 9895.
  const BlendRangeLevels levels[] = {{40, 90, 200, 230}, {120, 60, 10, 70}, {0, 0, 255, 255}, {77, 77, 77, 77}};
  for (const BlendRangeLevels& l : levels) {
    uint8_t c8[4][rows * columns], m8[rows * columns], g8[rows * columns], e8[rows * columns];
    uint16_t c16[4][rows * columns], m16[rows * columns], g16[rows * columns], e16[rows * columns];
    for (int i = 0; i < rows * columns; ++i) {
      for (int k = 0; k < 4; ++k) c8[k][i] = uint8_t(rng()), c16[k][i] = uint16_t(rng() % 32769);
      m8[i] = uint8_t(i % 9 == 0 ? 0 : rng());
      g8[i] = uint8_t(i % 5 == 0 ? 0 : rng());
      m16[i] = uint16_t(i % 9 == 0 ? 0 : rng() % 32769);
      g16[i] = uint16_t(i % 5 == 0 ? 0 : rng() % 32769);
    }
    // 8-bit, four channels with strength.
    memcpy(e8, m8, sizeof m8);
    for (int i = 0; i < rows * columns; ++i) {
      // The three weights add up to 16384, so equal channels give their own value back as
      // luminance.
      const int32_t lum = (4915 * c8[0][i] + 9667 * c8[1][i] + 1802 * c8[2][i] + 8192) >> 14;
      const int32_t v = Mul8(lum, c8[3][i]);
      // Strength scales how much the range removes, not the mask itself. A mask of 200, table
      // value 55 and strength 128 lose Mul8(128, 157) = 79, leaving 121.
      if (g8[i] != 0 && e8[i] != 0) e8[i] = uint8_t(e8[i] - Mul8(g8[i], Mul8(e8[i], 255 - table[v])));
    }
    CLUTBlendRange4A(c8[0], c8[1], c8[2], c8[3], m8, g8, rows, columns, columns, columns, columns, table, 0, 0);
    EXPECT_EQ(0, memcmp(e8, m8, sizeof m8));

    // 16-bit, three channels plain and four with strength.
    uint16_t plain[rows * columns];
    memcpy(plain, m16, sizeof m16);
    memcpy(e16, m16, sizeof m16);
    uint16_t e3[rows * columns];
    memcpy(e3, m16, sizeof m16);
    for (int i = 0; i < rows * columns; ++i) {
      const int32_t lum =
          int32_t((4915u * c16[0][i] + 9667u * c16[1][i] + 1802u * c16[2][i] + 8192u) >> 14);
      if (e3[i] != 0) e3[i] = uint16_t(Mul16(e3[i], Weight16(l, lum)));
      const int32_t v = Mul16(c16[3][i], lum);
      if (g16[i] != 0 && e16[i] != 0) e16[i] = uint16_t(e16[i] - Mul16(g16[i], Mul16(e16[i], 32768 - Weight16(l, v))));
    }
    CBlendRange3Deep(c16[0], c16[1], c16[2], plain, rows, columns, columns * 2, columns * 2, &l);
    EXPECT_EQ(0, memcmp(e3, plain, sizeof plain));
    CBlendRange4ADeep(c16[0], c16[1], c16[2], c16[3], m16, g16, rows, columns, columns * 2, columns * 2,
                      columns * 2, &l);
    EXPECT_EQ(0, memcmp(e16, m16, sizeof m16));
  }
}

TEST(BlendRangeTest, FloatRampsAndFallbacks) {
  const BlendRangeLevels all = {0, 0, 255, 255};
  float v[4] = {0.0f, 0.3f, 0.9f, 1.0f}, m[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  CBlendRange1Float(v, m, 1, 4, 16, 16, &all);
  EXPECT_EQ((std::vector<float>{0.2f, 0.4f, 0.6f, 1.0f}), std::vector<float>(m, m + 4));
  const BlendRangeLevels hard = {100, 100, 255, 255};
  // The first sample lies just under the step at level 100 and must be dropped entirely.
  float w[3] = {100 / 255.0f - 0.001f, 100 / 255.0f, 0.8f}, n[3] = {1, 1, 1};
  CBlendRange1Float(w, n, 1, 3, 12, 12, &hard);
  EXPECT_EQ(0.0f, n[0]);
  EXPECT_EQ(1.0f, n[2]);

  // A null strength plane gives the plain member; a null fourth channel the three-channel strength member.
  std::mt19937 rng(11);
  uint8_t c[3][32], table[256], a[32], b[32], g[32];
  for (auto& t : table) t = uint8_t(rng());
  for (int i = 0; i < 32; ++i) c[0][i] = uint8_t(rng()), c[1][i] = uint8_t(rng()), c[2][i] = uint8_t(rng()),
                               a[i] = b[i] = uint8_t(rng()), g[i] = uint8_t(rng());
  CLUTBlendRange3A(c[0], c[1], c[2], a, nullptr, 2, 16, 16, 16, 16, table, 0, 0);
  CLUTBlendRange3(c[0], c[1], c[2], b, 2, 16, 16, 16, table);
  EXPECT_EQ(0, memcmp(a, b, 32));
  // a and b carry on from the previous comparison, so this one is meaningful only if they came out
  // equal there.
  CLUTBlendRange4A(c[0], c[1], c[2], nullptr, a, g, 2, 16, 16, 16, 16, table, 0, 0);
  CLUTBlendRange3A(c[0], c[1], c[2], b, g, 2, 16, 16, 16, 16, table, 0, 0);
  EXPECT_EQ(0, memcmp(a, b, 32));

  uint16_t d0[16], d1[16], dm[16], dn[16];
  for (int i = 0; i < 16; ++i) d0[i] = uint16_t(rng() % 32769), dm[i] = dn[i] = uint16_t(rng() % 32769);
  const BlendRangeLevels l = {30, 80, 150, 240};
  CBlendRange1ADeep(d0, dm, nullptr, 1, 16, 32, 32, 32, &l);
  CBlendRange1Deep(d0, dn, 1, 16, 32, 32, &l);
  EXPECT_EQ(0, memcmp(dm, dn, 32));
  (void)d1;
}

}  // namespace
