// ConvertTests.cpp - depth conversions, dithered narrowing, gray rescaling and gray from colour.
#include "formats/kernels/convert/BNConvert.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using ConvertBytes = std::vector<uint8_t>;

class KernelsConvertTest : public ::testing::Test {
 protected:
  // gtest calls this once before the first test of the fixture, not before each test, so the tests
  // share the tables it sets up and must leave them unchanged.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsConvertTest, FloatToEightBitsClampsAndRoundsHalfUp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The values cover both clamps and the rounding: 0.5 * 255 = 127.5 goes up to 128, 1.5 stops at
  // 255, -0.25 stops at 0, NaN becomes 0, and 0.2 * 255 gives 51.
  const std::vector<float> src = {1.0f, 0.5f, 1.5f, -0.25f, nan, 0.0f, 0.2f};
  ConvertBytes dst(src.size(), 7);
  auto stepComp = BNSlot<decltype(&CStepComp32to8)>(BNConvert, kBNStepComp32to8);
  ASSERT_NE(stepComp, nullptr);
  // After the pointers come rows, columns, source and destination row bytes, then the two column
  // steps. All strides are in bytes, so seven floats make a row of 28 with a step of 4.
  stepComp(src.data(), dst.data(), 1, 7, 28, 7, 4, 1);
  EXPECT_EQ(dst, (ConvertBytes{255, 128, 255, 0, 0, 0, 51}));

  // The general loop (every other float) gives the same bytes as the fast path.
  std::vector<float> spaced(2 * src.size(), 9.0f);
  // The odd entries keep 9.0, which would clamp to 255, so reading a wrong column shows up in the
  // result.
  for (size_t i = 0; i < src.size(); ++i) spaced[2 * i] = src[i];
  ConvertBytes general(src.size(), 7);
  stepComp(spaced.data(), general.data(), 1, 7, 56, 7, 8, 1);
  EXPECT_EQ(general, dst);

  std::vector<uint16_t> deep(3);
  const std::vector<float> three = {1.0f, 0.5f, nan};
  // Deep samples put full scale at 32768, not 65535, so 0.5 becomes exactly 16384.
  CStepComp32to16(three.data(), deep.data(), 1, 3, 12, 6, 4, 2);
  EXPECT_EQ(deep, (std::vector<uint16_t>{32768, 16384, 0}));
}

TEST_F(KernelsConvertTest, EightBitRoundTripsThroughDeep) {
  ConvertBytes all(256), back(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::vector<uint16_t> deep(256);
  CStepComp8to16(all.data(), deep.data(), 16, 16, 16, 32, 1, 2);
  EXPECT_EQ(deep[255], 32768);
  // All 256 byte values go up and come back as a 16 x 16 rectangle, so the widening has to be
  // reversible for each of them.
  CStepComp16to8(deep.data(), back.data(), 16, 16, 32, 16, 2, 1);
  EXPECT_EQ(back, all);

  std::vector<float> f(256);
  CStepComp16to32(deep.data(), f.data(), 1, 256, 512, 1024, 2, 4);
  EXPECT_EQ(f[255], 1.0f);
  CStepComp8to32(all.data(), f.data(), 1, 256, 256, 1024, 1, 4);
  EXPECT_EQ(f[255], 1.0f);
  // The product is formed in double and then narrowed once. The comparison is exact, so a kernel
  // working in float throughout could miss it by the last bit.
  EXPECT_EQ(f[51], static_cast<float>(51 * (1.0 / 255.0)));
  ConvertBytes strided(3);
  // A source step of 4 bytes over 2-byte samples reads deep[0], deep[2] and deep[4].
  CStepComp16to8(deep.data(), strided.data(), 1, 3, 512, 3, 4, 1);  // every other sample
  EXPECT_EQ(strided, (ConvertBytes{0, 2, 4}));
}

TEST_F(KernelsConvertTest, DitheredNarrowingStaysBetweenNeighbours) {
  const int columns = 2000;
  std::vector<float> src(2 * columns);
  // The pattern repeats every three samples: black, white, and a value between two byte levels.
  // Black and white must come through the noise unchanged.
  for (int i = 0; i < 2 * columns; ++i) src[i] = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1.0f : 0.3f;
  ConvertBytes dst(2 * columns);
  CGray32toGray8(src.data(), dst.data(), 2, columns, columns * 4, columns, 1);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2 * columns; ++i) {
    if (i % 3 == 0) {
      ASSERT_EQ(dst[i], 0) << i;
    } else if (i % 3 == 1) {
      ASSERT_EQ(dst[i], 255) << i;
    }
    if (i % 3 == 2) {
      ASSERT_TRUE(dst[i] == 76 || dst[i] == 77) << i;  // 0.3 * 255 = 76.5
      sawLow |= dst[i] == 76;
      sawHigh |= dst[i] == 77;
    }
  }
  EXPECT_TRUE(sawLow && sawHigh);

  // The same call on the same memory gives the same bytes; a run of 2000 is
  // two runs of 1000, each with its own cursor.
  ConvertBytes again(2 * columns);
  CGray32toGray8(src.data(), dst.data(), 2, columns, columns * 4, columns, 1);
  again = dst;
  CGray32toGray8(src.data(), dst.data(), 2, 1000, columns * 4, columns, 1);
  CGray32toGray8(src.data() + 1000, dst.data() + 1000, 2, 1000, columns * 4, columns, 1);
  EXPECT_EQ(dst, again);

  // 16448 * 255 / 32768 is about 127.998, so noise may push it to either 127 or 128, while the two
  // end values have no such choice.
  std::vector<uint16_t> deep = {0, 32768, 16448}, d16(3);
  ConvertBytes d8(3);
  CGray16toGray8(deep.data(), d8.data(), 1, 3, 6, 3, 1);
  EXPECT_EQ(d8[0], 0);
  EXPECT_EQ(d8[1], 255);
  EXPECT_TRUE(d8[2] == 128 || d8[2] == 127);
  const std::vector<float> fs = {0.0f, 1.0f};
  CGray32toGray16(fs.data(), d16.data(), 1, 2, 8, 4, 1);
  EXPECT_EQ(d16[0], 0);
  EXPECT_EQ(d16[1], 32768);

  ConvertBytes r8(3), g8(3), b8(3);
  CRGB48toRGB24(deep.data(), deep.data(), deep.data(), r8.data(), g8.data(), b8.data(), 1, 3, 6, 3, 1);
  EXPECT_EQ(r8, g8);  // the three channels share each pixel's noise
  EXPECT_EQ(r8, b8);
  // With the last argument 0 there is no noise, and 127.998 rounds to 128.
  CRGB48toRGB24(deep.data(), deep.data(), deep.data(), r8.data(), g8.data(), b8.data(), 1, 3, 6, 3, 0);
  EXPECT_EQ(r8, (ConvertBytes{0, 255, 128}));
}

TEST_F(KernelsConvertTest, RescaleAndClipDeepPlanes) {
  std::vector<uint16_t> plane = {255, 128, 300, 0};
  // The plane is rescaled in place from 0..255 to 0..32768: 128 * 32768 / 255 = 16448.25 gives
  // 16448, and 300, above the old maximum, is held at 32768.
  CScaledGray16toGray16(plane.data(), 255, 32768, 1, 4, 8);
  EXPECT_EQ(plane, (std::vector<uint16_t>{32768, 16448, 32768, 0}));
  std::vector<uint16_t> stepped = {255, 9, 128, 9};
  // The step of 2 counts samples, not bytes: entries 0 and 2 change and the 9s between them must
  // survive.
  RefBNScaledStepGray16toGray16(stepped.data(), 255, 32768, 1, 2, 2, 8);
  EXPECT_EQ(stepped, (std::vector<uint16_t>{32768, 9, 16448, 9}));
  std::vector<uint16_t> clip = {32768, 40000, 65535, 1};
  CClipDeepRect(clip.data(), 2, 2, 4);
  EXPECT_EQ(clip, (std::vector<uint16_t>{32768, 32768, 32768, 1}));
}

TEST_F(KernelsConvertTest, GrayFromColour) {
  // Pixels are four bytes with colour in the last three. The leading byte differs between pixels
  // and must not affect the gray.
  const ConvertBytes px = {0, 255, 255, 255, 9, 0, 255, 0, 9, 255, 0, 0};
  ConvertBytes gray(3);
  RefBNRGBtoGray(px.data(), gray.data(), 3);
  EXPECT_EQ(gray, (ConvertBytes{255, 150, 76}));

  const ConvertBytes r = {255, 0}, g = {0, 255}, b = {0, 0};
  ConvertBytes out(2);
  RefBNRGBtoGray3(r.data(), g.data(), b.data(), out.data(), 1, 2, 2, 2);
  EXPECT_EQ(out, (ConvertBytes{76, 150}));
  const std::vector<uint16_t> r16 = {32768}, z16 = {0};
  std::vector<uint16_t> o16(1);
  RefBNRGBtoGray3Deep(z16.data(), r16.data(), z16.data(), o16.data(), 1, 1, 2, 2);
  // The full-scale plane sits in the green position. Its weight is 9667 / 16384, about 0.59, and
  // 8192 is the rounding half of the 14-bit shift; the result is 19334.
  EXPECT_EQ(o16[0], (9667u * 32768u + 8192u) >> 14);
  const std::vector<float> one = {1.0f};
  std::vector<float> of(1);
  RefBNRGBtoGray3Float(one.data(), one.data(), one.data(), of.data(), 1, 1, 4, 4);
  EXPECT_EQ(of[0], 1.0f * 0.3f + 1.0f * 0.59f + 1.0f * 0.11f);

  const ConvertBytes c = {255}, m = {255}, y = {255}, k = {128};
  RefBNCMYKtoGray3(c.data(), m.data(), y.data(), k.data(), out.data(), 1, 1, 1, 1);
  // C, M and Y at 255 leave the gray to K alone, so here 255 means no ink rather than full ink.
  EXPECT_EQ(out[0], 128);
  const std::vector<uint16_t> full = {32768}, half = {16384};
  RefBNCMYKtoGray3Deep(full.data(), full.data(), full.data(), half.data(), o16.data(), 1, 1, 2, 2);
  EXPECT_EQ(o16[0], 16384);
}

}  // namespace
