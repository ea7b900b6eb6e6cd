// GradientMapTests.cpp - gradient maps with their noise jitter, and colorize at every depth.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using GradientMapBytes = std::vector<uint8_t>;
using GradientMapWords = std::vector<uint16_t>;
using Floats = std::vector<float>;

// Two gradients that together spell the index read: 8-bit outputs i / 64 and i % 64.
struct IndexTables {
  // Both tables hold 4097 entries because the kernels read indices 0 to 4096 inclusive.
  GradientMapWords high = GradientMapWords(4097), low = GradientMapWords(4097);
  IndexTables() {
    // Values sit in the high byte because an 8-bit output is the entry shifted down by 8. Index
    // 2417 splits into 37 and 49, and 64 * 37 + 49 gives 2417 back. One 8-bit output could tell
    // only 256 indices apart, hence the pair.
    for (int i = 0; i <= 4096; ++i) high[size_t(i)] = uint16_t(i / 64 << 8), low[size_t(i)] = uint16_t(i % 64 << 8);
  }
};

// All entries 0 but the marked ones.
GradientMapWords Marked(std::initializer_list<std::pair<int, uint16_t>> marks) {
  // Marks must lie in 0..4096, since the subscript is unchecked. If an index is given twice, the
  // later mark wins.
  GradientMapWords t(4097, 0);
  for (const auto& [i, v] : marks) t[size_t(i)] = v;
  return t;
}

// The index each pixel of an RGB map read, for samples of type T (depth 8 or 16).
template <typename T>
std::vector<int> RGBIndices(const std::vector<T>& r, const std::vector<T>& g, const std::vector<T>& b, int rows,
                            int columns, bool dither) {
  static const IndexTables t;
  // The kernel writes three planes but two are enough to spell the index, so the third goes to a
  // scratch buffer of the same size.
  std::vector<T> hi(r.size()), lo(r.size()), unused(r.size());
  // Row strides are in bytes, so a 16-bit row of 100 samples takes 200.
  const int32_t rowBytes = int32_t(columns * sizeof(T));
  BNSlot<decltype(&RefBNGradientMapRGB)>(BNConvert, kBNGradientMapRGB)(
      r.data(), g.data(), b.data(), hi.data(), lo.data(), unused.data(), rows, columns, rowBytes, rowBytes,
      sizeof(T) == 2 ? 16 : 8, dither, t.high.data(), t.low.data(), t.low.data());
  // A Deep output is 128 t / 255 rounded down: (out * 255 + 16384) >> 15 gives t >> 8 back.
  auto entry = [](T v) { return sizeof(T) == 1 ? int(v) : int((uint32_t(v) * 255 + 16384) >> 15); };
  std::vector<int> out;
  // This holds only if both planes read their tables at the same index; with dither on, one jitter
  // value must therefore serve the whole pixel.
  for (size_t i = 0; i < r.size(); ++i) out.push_back(64 * entry(hi[i]) + entry(lo[i]));
  return out;
}

class KernelsGradientMapTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, ahead of any slot lookup the tests make.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsGradientMapTest, IndicesComeFromLuminance) {
  auto gray = BNSlot<decltype(&RefBNGradientMapGray)>(BNConvert, kBNGradientMapGray);
  ASSERT_NE(gray, nullptr);
  // Gray level v at 8 bits reads entry 16 v, so 255 reads 4080 and 1 reads 16. Entries 4095 and
  // 4096 come into play only for the 16-bit calls below.
  const GradientMapWords marked = Marked({{4080, 0xAB00}, {16, 0x0100}, {4096, 65280}, {4095, 0xFFFF}});
  const GradientMapBytes g8 = {255, 1, 0};
  // The filler 9 is not an expected result, so a pixel the kernel failed to write would show.
  GradientMapBytes o8(3, 9);
  gray(g8.data(), o8.data(), 1, 3, 3, 3, 8, 0, marked.data());
  EXPECT_EQ(o8, (GradientMapBytes{0xAB, 1, 0}));
  // An entry above full scale gives 255, not a wrapped 0.
  gray(g8.data(), o8.data(), 1, 1, 3, 3, 8, 0, Marked({{4080, 0xFFFF}}).data());
  EXPECT_EQ(o8[0], 255);
  // Deep: (v + 4) >> 3, 65280 is full scale; samples above 32768 read entry 4096.
  const GradientMapWords g16 = {32768, 32764, 65535, 0};
  GradientMapWords o16(4, 7);
  // The stride of 8 is four samples of two bytes. Sample 32768 reads entry 4096, whose 65280
  // becomes 128 * 65280 / 255 = 32768.
  gray(g16.data(), o16.data(), 1, 4, 8, 8, 16, 0, marked.data());
  EXPECT_EQ(o16, (GradientMapWords{32768, 32768, 32768, 0}));
  // Starts at the second sample, 32764. Entry 4096 holds 255, giving 128 * 255 / 255 = 128; had
  // the index been cut to 4095 without rounding, the 510 there would give 256.
  gray(g16.data() + 1, o16.data(), 1, 1, 8, 8, 16, 0, Marked({{4096, 255}, {4095, 510}}).data());
  EXPECT_EQ(o16[0], 128);  // 32764 + 4 reaches 4096

  // An identity gradient (256 i / 16 at i) maps 8-bit gray onto itself.
  GradientMapWords identity(4097);
  // The cap matters at i = 4096, where 16 * 4096 = 65536 would wrap to 0 in 16 bits.
  for (int i = 0; i <= 4096; ++i) identity[size_t(i)] = uint16_t(std::min(16 * i, 65535));
  GradientMapBytes all(256), back(256);
  for (int v = 0; v < 256; ++v) all[size_t(v)] = uint8_t(v);
  // The 256 gray levels are passed as a 16 by 16 image, so the step from row to row is exercised
  // as well.
  gray(all.data(), back.data(), 16, 16, 16, 16, 8, 0, identity.data());
  EXPECT_EQ(back, all);

  // RGB: white reads 4096 at both depths; pure green (9705 * 255 + 512) >> 10.
  EXPECT_EQ(RGBIndices<uint8_t>({255, 0}, {255, 255}, {255, 0}, 1, 2, false), (std::vector<int>{4096, 2417}));
  // Deep full scale is 32768, not 65535. Note that white in RGB reaches 4096 even at 8 bits, while
  // 8-bit gray stops at 4080.
  EXPECT_EQ(RGBIndices<uint16_t>({32768}, {32768}, {32768}, 1, 1, false), (std::vector<int>{4096}));

  // CMYK: the ink luminance scaled by K; Lab: L alone.
  static const IndexTables t;
  auto cmyk = BNSlot<decltype(&RefBNGradientMapCMYK)>(BNConvert, kBNGradientMapCMYK);
  const GradientMapBytes full = {255, 255}, k = {255, 128};
  GradientMapBytes hi(2), lo(2), x(2), y(2);
  // The fourth plane gets the high table again, so it can be compared with the first to show that
  // the K output is mapped like the others.
  cmyk(full.data(), full.data(), full.data(), k.data(), hi.data(), lo.data(), x.data(), y.data(), 1, 2, 2, 2, 8, 0,
       t.high.data(), t.low.data(), t.low.data(), t.high.data());
  EXPECT_EQ(64 * hi[0] + lo[0], 4096);
  // Index 2056 arrives as 32 in the high plane and 8 in the low one.
  EXPECT_EQ(64 * hi[1] + lo[1], 2056);  // (128 * 4096 + 127) / 255
  EXPECT_EQ(y, hi);
  const GradientMapWords deepFull = {32768}, deepK = {16384};
  // Each two-byte vector now serves as a single 16-bit sample, which is why the stride stays 2
  // while the column count drops to 1.
  cmyk(deepFull.data(), deepFull.data(), deepFull.data(), deepK.data(), hi.data(), lo.data(), x.data(), y.data(), 1,
       1, 2, 2, 16, 0, t.high.data(), t.low.data(), t.low.data(), t.high.data());
  // Puts the samples together low byte first, which matches a little-endian host.
  const GradientMapWords deepOut = {uint16_t(hi[0] | hi[1] << 8), uint16_t(lo[0] | lo[1] << 8)};
  EXPECT_EQ(deepOut, (GradientMapWords{uint16_t(128 * (32 << 8) / 255), 0}));  // index 2048 = 32 * 64

  GradientMapBytes l(1), a(1), b(1);
  const GradientMapBytes lab = {255};
  // Lab takes one source plane and writes three. L of 255 reads entry 4080 like 8-bit gray, so the
  // first two outputs are 63 and 48, and the marked table yields 0xAB for the third.
  BNSlot<decltype(&RefBNGradientMapLab)>(BNConvert, kBNGradientMapLab)(lab.data(), l.data(), a.data(), b.data(), 1,
                                                                       1, 1, 1, 8, 0, t.high.data(), t.low.data(),
                                                                       marked.data());
  EXPECT_EQ(64 * l[0] + a[0], 4080);
  EXPECT_EQ(b[0], 0xAB);
}

// The jitter model: the cursor starts at the destination's address hash; a
// row that would pass the table's end wraps inside the row at the limit;
// after each row the cursor moves on by the columns, kept below the limit.
std::vector<int> JitterModel(const void* dst, int rows, int columns) {
  // Only the low 32 bits of the address count, and the unsigned product wraps at 32 bits; both are
  // part of the hash. The remainder puts the start in 0..12280.
  const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(dst));
  int64_t position = ((d * 1103515245u + 12345u) >> 3) % 12281u;
  std::vector<int> out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      int64_t c = position + x;
      // The test looks at the whole row, not at the pixel: a row that fits may read entries at or
      // past the wrap limit, while one that does not fit wraps at the limit. The loop allows for
      // rows wide enough to wrap more than once.
      if (position + columns > kBNNoiseTableLength)
        while (c >= kBNNoiseTableWrap) c -= kBNNoiseTableWrap;
      // The low five bits give 0..31, so the jitter runs from -16 to 15.
      out.push_back((sNoiseTableData[c] & 31) - 16);
    }
    position += columns;
    while (position >= kBNNoiseTableWrap) position -= kBNNoiseTableWrap;
  }
  return out;
}

TEST_F(KernelsGradientMapTest, JitterFollowsTheNoiseTableAndStaysInRange) {
  static const IndexTables t;
  // The widths run from a single pixel to rows that need the wrap inside the row.
  for (int columns : {1, 100, 4103, 5000}) {
    const int rows = 4;
    // Index 2056 is far enough from both ends that a jitter of -16 to 15 is never clamped, so the
    // difference measured below is the raw jitter.
    const GradientMapBytes mid(size_t(rows * columns), 128);  // index 2056
    GradientMapBytes hi(mid.size()), lo(mid.size()), unused(mid.size());
    BNSlot<decltype(&RefBNGradientMapRGB)>(BNConvert, kBNGradientMapRGB)(
        mid.data(), mid.data(), mid.data(), hi.data(), lo.data(), unused.data(), rows, columns, columns, columns, 8,
        1, t.high.data(), t.low.data(), t.low.data());
    // The start depends on the address, so the model must get the very buffer the kernel wrote,
    // and the first plane at that.
    const std::vector<int> want = JitterModel(hi.data(), rows, columns);
    for (size_t i = 0; i < mid.size(); ++i) ASSERT_EQ(64 * hi[i] + lo[i] - 2056, want[i]) << columns << " " << i;
  }
  // Black and white stay inside 0..4096, at both depths.
  for (int index : RGBIndices<uint8_t>(GradientMapBytes(300, 0), GradientMapBytes(300, 0), GradientMapBytes(300, 0), 3, 100, true))
    ASSERT_TRUE(index >= 0 && index <= 15) << index;
  // White sits at 4096, so jitter alone would reach 4111, past the last table entry; the upper
  // clamp holds it at 4096. Black has the mirrored case below 0.
  for (int index : RGBIndices<uint8_t>(GradientMapBytes(300, 255), GradientMapBytes(300, 255), GradientMapBytes(300, 255), 3, 100, true))
    ASSERT_TRUE(index >= 4080 && index <= 4096) << index;
  // Samples of 65535 also lie above deep full scale, so this covers the limit on the sample
  // together with the one on the jittered index.
  for (int index : RGBIndices<uint16_t>(GradientMapWords(300, 65535), GradientMapWords(300, 65535), GradientMapWords(300, 65535), 3, 100, true))
    ASSERT_TRUE(index >= 4080 && index <= 4096) << index;
}

TEST_F(KernelsGradientMapTest, ColorizeReadsTheTablesAtTheLightness) {
  GradientMapBytes ramp(256), down(256), halfRamp(256);
  // Three different tables make a mix-up visible: lightness 105 gives 105, 150 and 52.
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint8_t(i), down[size_t(i)] = uint8_t(255 - i), halfRamp[size_t(i)] = uint8_t(i / 2);
  GradientMapBytes r = {10}, g = {200}, b = {30}, k = {128};
  BNSlot<decltype(&RefBNColorizeRGB)>(BNConvert, kBNColorizeRGB)(r.data(), g.data(), b.data(), ramp.data(),
                                                                down.data(), halfRamp.data(), 1, 1, 1);
  EXPECT_EQ((GradientMapBytes{r[0], g[0], b[0]}), (GradientMapBytes{105, 150, 52}));  // lightness (10 + 200) / 2
  // Colorize works in place, so the samples must be set again before the next call.
  r = {10}, g = {200}, b = {30};
  BNSlot<decltype(&RefBNColorizeCMYK)>(BNConvert, kBNColorizeCMYK)(r.data(), g.data(), b.data(), k.data(),
                                                                  ramp.data(), down.data(), halfRamp.data(),
                                                                  ramp.data(), 1, 1, 1);
  // The product 105 * 128 / 255 is 52.7 and rounds to 53; the tables then give 53, 202, 26 and 53.
  EXPECT_EQ((GradientMapBytes{r[0], g[0], b[0], k[0]}), (GradientMapBytes{53, 202, 26, 53}));  // 105 * 128 / 255

  // Deep: lightness 12 lies halfway between entries 1 and 2; 32768 reads the last entry alone.
  GradientMapWords t1(4097, 0), t2(4097, 0);
  // Deep entries are 8 lightness steps apart, so 12 is index 1.5 and mixes 100 and 200 evenly to
  // 150. The two tables have these entries swapped, which leaves the midpoint the same.
  t1[1] = 100, t1[2] = 200, t1[4096] = 7;
  t2[1] = 200, t2[2] = 100, t2[4096] = 9;
  // Lightness takes only the largest and smallest channel: (24 + 0) / 2 = 12 for the first pixel,
  // whose blue of 10 has no say.
  GradientMapWords dr = {0, 32768}, dg = {24, 32768}, db = {10, 0};
  BNSlot<decltype(&RefBNColorizeRGBDeep)>(BNConvert, kBNColorizeRGBDeep)(dr.data(), dg.data(), db.data(), t1.data(),
                                                                        t2.data(), t1.data(), 1, 2, 4);
  EXPECT_EQ(dr, (GradientMapWords{150, 0}));  // (32768 + 0) / 2 = 16384: entry 2048, 0
  EXPECT_EQ(dg, (GradientMapWords{150, 0}));
  GradientMapWords c = {32768}, m = {32768}, y = {32768}, kk = {32768};
  BNSlot<decltype(&RefBNColorizeCMYKDeep)>(BNConvert, kBNColorizeCMYKDeep)(c.data(), m.data(), y.data(), kk.data(),
                                                                          t1.data(), t2.data(), t1.data(), t2.data(),
                                                                          1, 1, 2);
  // Full lightness with full K stays at 32768 and reads entry 4096, so 7 and 9 show which table
  // fed which channel.
  EXPECT_EQ((GradientMapWords{c[0], m[0], y[0], kk[0]}), (GradientMapWords{7, 9, 7, 9}));
}

TEST_F(KernelsGradientMapTest, FloatColorizeBuildsTheColourFromHueAndSaturation) {
  auto colorize = BNSlot<decltype(&RefBNColorizeRGBFloat)>(BNConvert, kBNColorizeRGBFloat);
  ASSERT_NE(colorize, nullptr);
  Floats r = {0.2f, 0.5f}, g = {0.6f, 0.5f}, b = {0.9f, 0.5f};
  // The three numbers after the planes are hue, saturation and lightness shift. With saturation 0
  // the hue has no effect and the channels all become the lightness.
  colorize(r.data(), g.data(), b.data(), 120, 0, 0, 1, 2, 8);
  EXPECT_FLOAT_EQ(r[0], 0.55f);  // (0.2 + 0.9) / 2
  EXPECT_EQ(r[1], 0.5f);
  EXPECT_EQ(g, r);
  EXPECT_EQ(b, r);
  r = {0.5f}, g = {0.5f}, b = {0.5f};
  // Saturation 50 already spreads mid-gray over the full range, so hue 0 gives pure red.
  colorize(r.data(), g.data(), b.data(), 0, 50, 0, 1, 1, 4);
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_NEAR(g[0], 0.0f, 1e-6f);
  EXPECT_NEAR(b[0], 0.0f, 1e-6f);
  // Half lightness up: mid-gray 0.5 becomes 0.75 before the colour; green at 120 degrees.
  r = {0.5f}, g = {0.5f}, b = {0.5f};
  // The shift moves 0.5 halfway to white, 0.75. At that lightness the widest spread is 1 - |2 *
  // 0.75 - 1| = 0.5, so the channels lie between 0.5 and 1.
  colorize(r.data(), g.data(), b.data(), 120, 50, 50, 1, 1, 4);
  EXPECT_NEAR(r[0], 0.5f, 1e-6f);
  EXPECT_NEAR(g[0], 1.0f, 1e-6f);
  EXPECT_NEAR(b[0], 0.5f, 1e-6f);
}

}  // namespace
