// SelectColourRangeTests.cpp - colour-range select, background matching, transparency detection, decontamination.
#include "formats/kernels/select/BNSelect.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <vector>

namespace {

class KernelsSelectColourTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }

  // 8-bit gray matching of each value through the suite table.
  static std::vector<int> MatchGray(const BNMatchRecord& record, const std::vector<uint8_t>& values,
                                    const uint8_t* limit = nullptr) {
    std::vector<uint8_t> out(values.size(), 77);
    const void* planes[1] = {values.data()};
    BNSlot<decltype(&RefBNPerformGrayBackgroundMatching)>(BNSelect, kBNPerformGrayBackgroundMatching)(
        planes, limit, out.data(), 1, int32_t(values.size()), int32_t(values.size()), int32_t(values.size()),
        &record);
    return std::vector<int>(out.begin(), out.end());
  }
};

bool SameRange(const BNMatchRange& r, int32_t ol, int32_t il, int32_t c, int32_t ih, int32_t oh) {
  return r.outerLow == ol && r.innerLow == il && r.centre == c && r.innerHigh == ih && r.outerHigh == oh;
}

TEST_F(KernelsSelectColourTest, RecordLayout) {
  EXPECT_EQ(sizeof(BNMatchRange), 20u);
  EXPECT_EQ(sizeof(BNMatchRecord), 140u);
  EXPECT_EQ(offsetof(BNMatchRange, centre), 8u);
  EXPECT_EQ(offsetof(BNMatchRecord, range[6]), 120u);
}

TEST_F(KernelsSelectColourTest, GrayMatching) {
  const uint8_t sample = 100;
  BNMatchRecord rec;
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 20, nullptr, 0, &rec);
  EXPECT_TRUE(SameRange(rec.range[0], 70, 90, 100, 110, 130));
  EXPECT_TRUE(SameRange(rec.range[6], 0, 0, 255, 265, 285));
  EXPECT_EQ(MatchGray(rec, {110, 115, 130, 85, 100, 70, 90}), (std::vector<int>{255, 191, 0, 191, 255, 0, 255}));

  // The limit plane: 0 always gives 0; ramps combine by their smallest membership.
  RefBNStartGrayBackgroundMatching(&sample, 40, 10, 20, nullptr, 0, &rec);  // m = 80: 0, 0, 80, 90, 110
  const uint8_t limit[4] = {0, 50, 100, 100};
  EXPECT_EQ(MatchGray(rec, {100, 100, 100, 115}, limit), (std::vector<int>{0, 255, 128, 128}));
  EXPECT_EQ(MatchGray(rec, {100}), (std::vector<int>{0}));  // null limit reads 255, beyond 110

  // Tolerance and softness 0: only the exact colour could match, and the null
  // limit plane (255) sits on the limit range's outer high, so nothing does.
  RefBNStartGrayBackgroundMatching(&sample, 200, 0, 0, nullptr, 0, &rec);
  EXPECT_TRUE(SameRange(rec.range[0], 99, 100, 100, 100, 101));
  EXPECT_EQ(MatchGray(rec, {100, 99, 101}), (std::vector<int>{0, 0, 0}));
  RefBNStartGrayBackgroundMatching(&sample, 200, 0, 1, nullptr, 0, &rec);
  EXPECT_EQ(MatchGray(rec, {100, 99, 101}), (std::vector<int>{255, 0, 0}));
  // Tolerance and softness are clamped to 0..255.
  RefBNStartGrayBackgroundMatching(&sample, 0, 300, -5, nullptr, 0, &rec);
  EXPECT_TRUE(SameRange(rec.range[0], 100 - 256, 100 - 255, 100, 355, 356));
}

TEST_F(KernelsSelectColourTest, SecondSampleNarrows) {
  const uint8_t sample = 100, same = 100, above = 140, below = 90;
  BNMatchRecord plain, rec;
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, nullptr, 0, &plain);
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, &same, 1, &rec);
  EXPECT_EQ(memcmp(&plain, &rec, sizeof rec), 0);
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, &above, 0, &rec);  // count 0: ignored
  EXPECT_EQ(memcmp(&plain, &rec, sizeof rec), 0);
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, &above, 1, &rec);
  EXPECT_TRUE(SameRange(rec.range[0], 50, 90, 100, 108, 140));
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, &below, 1, &rec);
  EXPECT_TRUE(SameRange(rec.range[0], 90, 98, 100, 110, 150));  // round(10 * 10 / 50) = 2
  const uint8_t far = 160;  // 60 >= tolerance + softness: unchanged
  RefBNStartGrayBackgroundMatching(&sample, 128, 10, 40, &far, 1, &rec);
  EXPECT_EQ(memcmp(&plain, &rec, sizeof rec), 0);

  // RGB: a difference channel wins only when strictly larger than every channel.
  const uint8_t rgb[3] = {100, 100, 100}, rgb2[3] = {110, 95, 100};
  RefBNStartRGBBackgroundMatching(rgb, 128, 10, 20, rgb2, 1, &rec);
  // channels differ by 10, 5, 0; differences (0 vs 15), (0 vs -5), (0 vs -10): 15 wins, range 4.
  EXPECT_TRUE(SameRange(rec.range[3], -30, -10, 0, 5, 15));
  EXPECT_TRUE(SameRange(rec.range[0], 70, 90, 100, 110, 130));
}

TEST_F(KernelsSelectColourTest, ColourMatching) {
  const uint8_t rgb[3] = {100, 50, 200};
  BNMatchRecord rec;
  RefBNStartRGBBackgroundMatching(rgb, 255, 10, 20, nullptr, 0, &rec);
  EXPECT_TRUE(SameRange(rec.range[4], -180, -160, -150, -140, -120));  // 50 - 200
  uint8_t r[3] = {100, 115, 100}, g[3] = {50, 50, 35}, b[3] = {200, 200, 200};
  const void* planes[3] = {r, g, b};
  uint8_t out[3] = {};
  RefBNPerformRGBBackgroundMatching(planes, nullptr, out, 1, 3, 3, 3, &rec);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 191);  // red 15 past the inner range; the differences too (65 and -85)
  EXPECT_EQ(out[2], 191);  // green 15 below

  // Lab ignores differences: a pixel that only the difference ranges would cut stays.
  const uint8_t lab[3] = {100, 100, 100};
  RefBNStartLabBackgroundMatching(lab, 255, 10, 20, nullptr, 0, &rec);
  uint8_t l[1] = {110}, a[1] = {90}, bb[1] = {100};
  const void* labPlanes[3] = {l, a, bb};
  RefBNPerformLabBackgroundMatching(labPlanes, nullptr, out, 1, 1, 1, 1, &rec);
  EXPECT_EQ(out[0], 255);
  RefBNStartRGBBackgroundMatching(lab, 255, 10, 20, nullptr, 0, &rec);
  RefBNPerformRGBBackgroundMatching(labPlanes, nullptr, out, 1, 1, 1, 1, &rec);
  EXPECT_EQ(out[0], 128);  // 110 - 90 = 20: 10 into the 20-wide ramp

  // CMYK weights the first three channels by the fourth, sample and pixels alike.
  const uint8_t cmyk[4] = {200, 200, 200, 128};
  RefBNStartCMYKBackgroundMatching(cmyk, 255, 5, 5, nullptr, 0, &rec);
  EXPECT_EQ(rec.range[0].centre, 100);
  uint8_t c[1] = {200}, k[1] = {128}, k2[1] = {255};
  const void* cmykPlanes[4] = {c, c, c, k};
  RefBNPerformCMYKBackgroundMatching(cmykPlanes, nullptr, out, 1, 1, 1, 1, &rec);
  EXPECT_EQ(out[0], 255);
  const void* cmykPlanes2[4] = {c, c, c, k2};
  RefBNPerformCMYKBackgroundMatching(cmykPlanes2, nullptr, out, 1, 1, 1, 1, &rec);
  EXPECT_EQ(out[0], 0);
}

TEST_F(KernelsSelectColourTest, DeepMatching) {
  const uint8_t sample = 100;
  BNMatchRecord rec;
  RefBNStartGrayBackgroundMatchingDeep(&sample, 128, 10, 20, nullptr, 0, &rec);
  // 100 -> 12850, 10 -> 1285, 20 -> 2570, limit 32768.
  EXPECT_TRUE(SameRange(rec.range[0], 12850 - 3855, 12850 - 1285, 12850, 14135, 16705));
  EXPECT_TRUE(SameRange(rec.range[6], 0, 0, 32768, 34053, 36623));
  const uint16_t values[4] = {14135, 15420, 16705, 12850};
  uint16_t out[4] = {};
  const void* planes[1] = {values};
  RefBNPerformGrayBackgroundMatchingDeep(planes, nullptr, out, 1, 4, 8, 8, &rec);
  EXPECT_EQ(out[0], 32768);
  EXPECT_EQ(out[1], 16384);  // half way down the ramp
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 32768);
  RefBNStartGrayBackgroundMatchingDeep(&sample, 20, 10, 20, nullptr, 0, &rec);
  EXPECT_EQ(rec.range[6].centre, 2 * 2570);
}

TEST_F(KernelsSelectColourTest, CompositeAndAlphaSelect) {
  std::vector<uint8_t> table(1536, 255);
  table[100] = 200;               // T0[c1 = 100]
  table[256 + 50] = 180;          // T1[c2 = 50]
  table[768 + 153] = 120;         // T3[(100 - 50 + 256) >> 1]
  table[1024 + 75] = 90;          // T4 two channels: (100 + 50) >> 1
  const uint8_t c1 = 100, c2 = 50, c3 = 50;
  uint8_t out = 0;
  CCompositeSelect1(&c1, &out, 1, 1, 1, 1, table.data());
  EXPECT_EQ(out, 200);
  CCompositeSelect2(&c1, &c2, &out, 1, 1, 1, 1, table.data());
  EXPECT_EQ(out, 90);
  CCompositeSelect3(&c1, &c2, &c3, &out, 1, 1, 1, 1, table.data());
  EXPECT_EQ(out, 120);  // T4 now reads (c2 - c3 + 256) >> 1 = 128
  const uint16_t d1 = 12850, k = 32768;
  CCompositeSelect1KDeep(&d1, &k, &out, 1, 1, 2, 1, table.data());
  EXPECT_EQ(out, 200);

  // Alpha select intersects; an all-255 table leaves the destination alone.
  std::vector<uint8_t> alphaTable(256, 255);
  uint8_t dst[3] = {10, 200, 255};
  const uint8_t src[3] = {1, 2, 3};
  CAlphaSelect(src, dst, 1, 3, 3, 3, alphaTable.data());
  EXPECT_EQ(dst[0], 10);
  EXPECT_EQ(dst[1], 200);
  alphaTable[2] = 100;
  CAlphaSelect(src, dst, 1, 3, 3, 3, alphaTable.data());
  EXPECT_EQ(dst[1], 100);
  alphaTable[128] = 7;
  const uint16_t deep[1] = {16384};
  CAlphaSelectDeep(deep, dst, 1, 1, 2, 1, alphaTable.data());
  EXPECT_EQ(dst[0], 7);
}

TEST_F(KernelsSelectColourTest, TransparencyDetection) {
  // A 4 x 6 source with a one-pixel border: columns 0..2 are 0, 3..5 are 255.
  uint8_t src[6][6];
  for (auto& row : src)
    for (int c = 0; c < 6; ++c) row[c] = c < 3 ? 0 : 255;
  uint8_t out[4][4];
  memset(out, 9, sizeof out);
  RefBNDetectGrayTransparency(&src[1][1], out, 4, 4, 6, 4);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(out[r][0], 0);
    EXPECT_EQ(out[r][1], 255);  // beside the step on both sides
    EXPECT_EQ(out[r][2], 255);
    EXPECT_EQ(out[r][3], 0);
  }
  // Colour: the largest magnitude of the three planes; a flat plane adds nothing.
  uint8_t flat[6][6];
  memset(flat, 40, sizeof flat);
  uint8_t ramp[6][6];
  for (auto& row : ramp)
    for (int c = 0; c < 6; ++c) row[c] = uint8_t(10 * c);
  RefBNDetectColorTransparency(&flat[1][1], &ramp[1][1], &flat[1][1], out, 4, 4, 6, 4);
  EXPECT_EQ(out[2][2], 80);  // gx = 4 * 20
  RefBNDetectGrayTransparency(&flat[1][1], out, 4, 4, 6, 4);
  EXPECT_EQ(out[0][0], 0);
  // Diagonal gradient through HypotTable: gx = gy = 60 gives 60 * 23170 >> 14 = 84.
  uint8_t diag[3][3] = {{0, 0, 10}, {0, 10, 20}, {10, 20, 20}};
  RefBNDetectGrayTransparency(&diag[1][1], out, 1, 1, 3, 4);
  EXPECT_EQ(out[0][0], 84);

  uint16_t deep[3][3] = {{0, 0, 32768}, {0, 0, 32768}, {0, 0, 32768}};
  uint16_t dout[1] = {7};
  RefBNDetectGrayTransparencyDeep(&deep[1][1], dout, 1, 1, 6, 2);
  EXPECT_EQ(dout[0], 255);
  uint16_t deep2[3][3] = {{0, 0, 3}, {0, 0, 3}, {0, 0, 3}};
  RefBNDetectColorTransparencyDeep(&deep2[1][1], &deep2[1][1], &deep2[1][1], dout, 1, 1, 6, 2);
  EXPECT_EQ(dout[0], 12);
}

TEST_F(KernelsSelectColourTest, ApplyDetectedTransparency) {
  const uint8_t mask[5] = {0, 0, 0, 127, 128};
  uint8_t alpha[5] = {100, 150, 50, 120, 100};
  BNSlot<decltype(&RefBNApplyDetectedTransparency)>(BNSelect, kBNApplyDetectedTransparency)(mask, alpha, 1, 5, 5,
                                                                                            5, 50, 150);
  EXPECT_EQ(alpha[0], 128);
  EXPECT_EQ(alpha[1], 255);
  EXPECT_EQ(alpha[2], 0);
  EXPECT_EQ(alpha[3], 179);  // 70 * 255 / 100 rounded
  EXPECT_EQ(alpha[4], 100);  // mask 128 or more keeps its alpha
  uint8_t keep[1] = {100};
  RefBNApplyDetectedTransparency(mask, keep, 1, 1, 1, 1, 150, 150);
  EXPECT_EQ(keep[0], 100);
  // Levels beyond 0..255 stretch by the same rounding without leaving the divide table.
  uint8_t wide[1] = {100};
  RefBNApplyDetectedTransparency(mask, wide, 1, 1, 1, 1, -100, 300);
  EXPECT_EQ(wide[0], 128);  // 200 * 255 / 400 rounded
}

TEST_F(KernelsSelectColourTest, Decontamination) {
  uint8_t v[6] = {150, 200, 60, 100, 150, 150};
  const uint8_t alpha[6] = {128, 128, 128, 128, 0, 255};
  const uint8_t bg[1] = {100};
  void* planes[1] = {v};
  RefBNDecontaminateGray(planes, alpha, bg, 1, 6, 6, 6);
  EXPECT_EQ(v[0], 200);
  EXPECT_EQ(v[1], 255);
  EXPECT_EQ(v[2], 20);
  EXPECT_EQ(v[3], 100);
  EXPECT_EQ(v[4], 150);  // alpha 0 and full are skipped
  EXPECT_EQ(v[5], 150);

  // CMYK: four planes, each against its own background value.
  uint8_t p[4][1] = {{150}, {60}, {10}, {200}};
  const uint8_t bgs[4] = {100, 100, 0, 255};
  void* cmyk[4] = {p[0], p[1], p[2], p[3]};
  RefBNDecontaminateCMYK(cmyk, alpha, bgs, 1, 1, 1, 1);
  EXPECT_EQ(p[0][0], 200);
  EXPECT_EQ(p[1][0], 20);
  EXPECT_EQ(p[2][0], 20);
  EXPECT_EQ(p[3][0], 145);  // 255 - 110

  uint16_t d[3] = {20000, 10000, 1000};
  const uint16_t da[3] = {16384, 16384, 16384}, dbg[1] = {12000};
  void* dp[1] = {d};
  RefBNDecontaminateGrayDeep(dp, da, dbg, 1, 3, 6, 6);
  EXPECT_EQ(d[0], 28000);
  EXPECT_EQ(d[1], 8000);
  EXPECT_EQ(d[2], 0);
}

}  // namespace
