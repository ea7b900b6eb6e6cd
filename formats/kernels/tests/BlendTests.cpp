// BlendTests.cpp - the blend table, shared kernel arithmetic, constant tables and the matte kernels.
#include "formats/kernels/blend/BNBlend.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using BlendBytes = std::vector<uint8_t>;
using namespace BNKernels;
using MatteProc = decltype(&CApplyBlackMat);

// Checks the blend table lookup, the shared rounding arithmetic, the constant tables and the
// kernels that mix colour with a black, white or gray matte or take it out again. The three
// fixture helpers push one sample through a matte kernel and return what it wrote: Matte looks up
// a table slot, while Matte16 and MatteF receive the function itself. Most other tests call
// kernels directly on short vectors that also hold neighbouring samples that must not change.
// InitBottlenecks runs once, before the first test of the suite.
class KernelsBlendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }

  // One 8-bit sample through a matte slot of the table.
  static int Matte(int slot, int colour, int alpha) {
    const uint8_t c = static_cast<uint8_t>(colour), a = static_cast<uint8_t>(alpha);
    uint8_t out = 0;
    MatteProc fn = BNSlot<MatteProc>(BNBlend, slot);
    EXPECT_NE(fn, nullptr) << slot;
    fn(&c, &out, &a, 1, 1, 1, 1, 1);
    return out;
  }
  static int Matte16(MatteProc fn, int colour, int alpha) {
    const uint16_t c = static_cast<uint16_t>(colour), a = static_cast<uint16_t>(alpha);
    uint16_t out = 0;
    fn(&c, &out, &a, 1, 1, 2, 2, 2);
    return out;
  }
  static float MatteF(MatteProc fn, float colour, float alpha) {
    // The start value lies outside 0 to 1, so a kernel that writes nothing cannot pass for one
    // that wrote a valid result.
    float out = -9.0f;
    fn(&colour, &out, &alpha, 1, 1, 4, 4, 4);
    return out;
  }
};

TEST_F(KernelsBlendTest, TableAndArithmetic) {
  // Only version 6 returns the table. Both neighbours give null, so the version is matched exactly
  // rather than as a minimum.
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("blnd"), 6), BNBlend);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("blnd"), 5), nullptr);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("blnd"), 7), nullptr);
  for (int slot = 361; slot < 387; ++slot) EXPECT_EQ(BNBlend[slot], nullptr) << slot;
  for (int slot : {65, 66, 67, 74, 75, 76, 95, 103, 104, 105, 106, 216, 222, 246, 253, 262, 268, 270, 302, 308})
    EXPECT_NE(BNBlend[slot], nullptr) << slot;

  EXPECT_EQ(mul8(255, 255), 255);
  EXPECT_EQ(mul8(128, 128), 64);
  // 128 / 255 is just over one half, so this pins rounding to nearest where truncation would give
  // 0.
  EXPECT_EQ(mul8(1, 128), 1);
  EXPECT_EQ(blend8(0, 255, 128), 128);
  EXPECT_EQ(blend8(255, 0, 128), 127);
  EXPECT_EQ(blend16(0, 32768, 16384), 16384);
  EXPECT_EQ(widen8to16(255), 32768);
  // (128 * 257 + 1) >> 1 = 16448, slightly more than half of 32768, because 128 is slightly more
  // than half of 255.
  EXPECT_EQ(widen8to16(128), 16448);
  EXPECT_EQ(Lum8(255, 255, 255), 255);
  // The single primaries give 76, 150 and 28, which add up to 254, yet white gives 255. The
  // weighted sum must therefore be reduced once, not channel by channel.
  EXPECT_EQ(Lum8(255, 0, 0), 76);
  EXPECT_EQ(Lum8(0, 255, 0), 150);
  EXPECT_EQ(Lum8(0, 0, 255), 28);
  EXPECT_EQ(div16(1, 2), 16384);

  EXPECT_EQ(DBSlope[0], 32768);
  EXPECT_EQ(DBSlope[255], 65535);
  EXPECT_EQ(BurnMidtonesDeltas[0], 0);
  EXPECT_EQ(BurnMidtonesDeltas[128], 64);
  EXPECT_EQ(BurnMidtonesDeltas[255], 0);
  EXPECT_EQ(DodgeMidtonesDeltas[64], 64);
  EXPECT_EQ(DodgeMidtonesDeltas[128], 53);
  EXPECT_EQ(DodgeMidtonesDeltas[255], 0);
}

TEST_F(KernelsBlendTest, EightBitMattes) {
  EXPECT_EQ(Matte(kBNApplyBlackMat, 200, 128), 100);
  // Removing black divides by alpha: 100 * 255 / 128 = 199.2. At alpha 0 there is nothing to
  // divide by, so any colour above 0 becomes 255 and 0 stays 0.
  EXPECT_EQ(Matte(kBNDeBlackMat, 100, 128), 199);
  EXPECT_EQ(Matte(kBNDeBlackMat, 1, 0), 255);
  EXPECT_EQ(Matte(kBNDeBlackMat, 0, 0), 0);
  // The white share is 255 - 128 = 127. Taking it out again below brings 127 back to 0.
  EXPECT_EQ(Matte(kBNApplyWhiteMat, 0, 128), 127);
  EXPECT_EQ(Matte(kBNApplyWhiteMat, 77, 255), 77);
  EXPECT_EQ(Matte(kBNApplyWhiteMat, 77, 0), 255);
  EXPECT_EQ(Matte(kBNDeWhiteMat, 127, 128), 0);
  EXPECT_EQ(Matte(kBNDeWhiteMat, 200, 255), 200);

  for (int c : {0, 50, 127, 128, 200, 255}) EXPECT_EQ(Matte(kBNApplyGrayMat, c, 0), 128) << c;
  EXPECT_EQ(Matte(kBNApplyGrayMat, 200, 255), 200);
  // Gray mattes scale the distance from 128: 128 + 32 * 255 / 128 = 191.75, stored as 192. The
  // next two cases overshoot at either end and are clamped to 255 and 0.
  EXPECT_EQ(Matte(kBNDeGrayMat, 160, 128), 192);
  EXPECT_EQ(Matte(kBNDeGrayMat, 200, 128), 255);
  EXPECT_EQ(Matte(kBNDeGrayMat, 50, 128), 0);
  EXPECT_EQ(Matte(kBNDeGrayMat, 128, 128), 128);

  // In place over a rectangle with distinct row bytes.
  BlendBytes colour = {200, 200, 9, 100, 50, 9}, alpha = {128, 255, 0, 64};
  CApplyBlackMat(colour.data(), colour.data(), alpha.data(), 2, 2, 3, 3, 2);
  EXPECT_EQ(colour, (BlendBytes{100, 200, 9, 0, 13, 9}));
  CApplyBlackMat(colour.data(), colour.data(), alpha.data(), 0, 2, 3, 3, 2);
  EXPECT_EQ(colour, (BlendBytes{100, 200, 9, 0, 13, 9}));

  // Step removal: every other colour sample, alpha plane contiguous.
  BlendBytes px = {100, 7, 160, 7}, al = {128, 128};
  // These kernels take alpha first and colour second, the reverse of the calls above. One sample
  // is processed, so 100 becomes 199 while the 7 beside it and the later 160 stay.
  CStepRemoveBlackMat(al.data(), px.data(), 1, 1, 2, 4, 1, 2);
  EXPECT_EQ(px, (BlendBytes{199, 7, 160, 7}));
  CStepRemoveGrayMat(al.data(), px.data() + 2, 1, 1, 2, 4, 1, 2);
  EXPECT_EQ(px[2], 192);
  // The first call left 199 here, so the sample is set again to 127, the value that a black pixel
  // has over white at alpha 128.
  px[0] = 127;
  CStepRemoveWhiteMat(al.data(), px.data(), 1, 1, 2, 4, 1, 2);
  EXPECT_EQ(px[0], 0);
}

TEST_F(KernelsBlendTest, DeepAndFloatMattes) {
  EXPECT_EQ(Matte16(CApplyBlackMatDeep, 32768, 16384), 16384);
  EXPECT_EQ(Matte16(CDeBlackMatDeep, 16384, 32768), 16384);
  EXPECT_EQ(Matte16(CDeBlackMatDeep, 1, 0), 32768);
  EXPECT_EQ(Matte16(CDeBlackMatDeep, 0, 0), 0);
  EXPECT_EQ(Matte16(CApplyWhiteMatDeep, 0, 16384), 16384);
  EXPECT_EQ(Matte16(CDeWhiteMatDeep, 16384, 16384), 0);
  // Removing the white share of 16384 leaves 8192, which doubles to 16384 at half alpha.
  EXPECT_EQ(Matte16(CDeWhiteMatDeep, 24576, 16384), 16384);
  EXPECT_EQ(Matte16(CApplyGrayMatDeep, 0, 0), 16384);
  EXPECT_EQ(Matte16(CDeGrayMatDeep, 20480, 16384), 24576);
  EXPECT_EQ(Matte16(CDeGrayMatDeep, 12288, 16384), 8192);
  // 16384 + (30000 - 16384) * 2 = 43616, beyond full scale, so the result is clamped to 32768.
  EXPECT_EQ(Matte16(CDeGrayMatDeep, 30000, 16384), 32768);

  EXPECT_FLOAT_EQ(MatteF(CApplyBlackMatFloat, 0.5f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(MatteF(CApplyWhiteMatFloat, 0.0f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(MatteF(CApplyGrayMatFloat, 1.0f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(MatteF(CDeBlackMatFloat, 0.25f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(MatteF(CDeBlackMatFloat, 0.75f, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(MatteF(CDeWhiteMatFloat, 0.75f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(MatteF(CDeGrayMatFloat, 0.75f, 0.5f), 1.0f);
  // Values such as 0.6 and 0.7 have no exact float form, hence the comparison with a few units of
  // tolerance in the last place.
  EXPECT_FLOAT_EQ(MatteF(CDeGrayMatFloat, 0.6f, 0.5f), 0.7f);
  EXPECT_FLOAT_EQ(MatteF(CDeGrayMatFloat, 0.4f, 0.5f), 0.3f);
}

TEST_F(KernelsBlendTest, TransparentPixelColours) {
  BlendBytes alpha = {0, 5, 0}, colour = {1, 2, 3};
  CZapZeroMatte(alpha.data(), colour.data(), 1, 3, 3, 3);
  EXPECT_EQ(colour, (BlendBytes{255, 2, 255}));
  // The constant is cut to the sample width: 0x140 is stored as 0x40 and, further down, 0x18000 as
  // 0x8000.
  CZapZeroConstMatte(alpha.data(), colour.data(), 1, 3, 3, 3, 0x140);
  EXPECT_EQ(colour, (BlendBytes{0x40, 2, 0x40}));
  std::vector<uint16_t> a16 = {0, 1}, c16 = {9, 9};
  CZapZeroConstMatteDeep(a16.data(), c16.data(), 1, 2, 4, 4, 0x18000);
  EXPECT_EQ(c16, (std::vector<uint16_t>{0x8000, 9}));
  // A negative alpha counts as transparent too, so the first two samples are replaced and only
  // 0.25 keeps its colour.
  std::vector<float> af = {-0.5f, 0.0f, 0.25f}, cf = {9.0f, 9.0f, 9.0f};
  CZapZeroConstMatteFloat(af.data(), cf.data(), 1, 3, 12, 12, 0.5f);
  EXPECT_EQ(cf, (std::vector<float>{0.5f, 0.5f, 9.0f}));
}

TEST_F(KernelsBlendTest, InterleavedPixelsOntoWhite) {
  // Alpha leads each pixel and is left as it was. At alpha 128 the white share is 127, so 100
  // becomes 50.2 + 127 = 177; alpha 0 turns the colour fully white.
  BlendBytes rgb = {128, 0, 255, 100, 255, 1, 2, 3, 0, 4, 5, 6};
  RefBNWhiteMatteRGB(rgb.data(), 3);
  EXPECT_EQ(rgb, (BlendBytes{0, 127, 255, 177, 255, 1, 2, 3, 0, 255, 255, 255}));
  // White in Lab is 255, 128, 128, so the last two channels move towards 128: 100 * 128 / 255 +
  // 128 * 127 / 255 = 113.9, stored as 114.
  BlendBytes lab = {128, 0, 100, 200, 0, 9, 9, 9};
  RefBNWhiteMatteLab(lab.data(), 2);
  EXPECT_EQ(lab[0], 0);
  EXPECT_EQ(lab[1], 127);
  EXPECT_EQ(lab[2], 114);
  EXPECT_EQ(lab[3], 164);
  EXPECT_EQ(lab, (BlendBytes{0, 127, 114, 164, 0, 255, 128, 128}));

  std::vector<uint16_t> rgb16 = {16384, 0, 32768, 16384}, lab16 = {16384, 0, 0, 32768, 0, 1, 2, 3};
  RefBNWhiteMatteRGB16(rgb16.data(), 1);
  EXPECT_EQ(rgb16, (std::vector<uint16_t>{0, 16384, 32768, 24576}));
  RefBNWhiteMatteLab16(lab16.data(), 2);
  EXPECT_EQ(lab16, (std::vector<uint16_t>{0, 16384, 8192, 24576, 0, 32768, 16384, 16384}));
  std::vector<float> rgbf = {0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 0.1f, 0.2f, 0.3f};
  RefBNWhiteMatteRGB32(rgbf.data(), 2);
  EXPECT_EQ(rgbf, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.75f, 1.0f, 0.1f, 0.2f, 0.3f}));

  // Alpha is a separate plane here and must come back unchanged. White is 255 in all four
  // channels, so 10 at alpha 128 becomes 5 + 127 = 132.
  BlendBytes cmyk = {0, 10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8}, a = {128, 255, 0};
  RefBNWhiteMatteCMYK(cmyk.data(), a.data(), 3);
  EXPECT_EQ(cmyk, (BlendBytes{127, 132, 137, 142, 1, 2, 3, 4, 255, 255, 255, 255}));
  EXPECT_EQ(a, (BlendBytes{128, 255, 0}));
  BlendBytes gray = {0, 50, 60};
  RefBNWhiteMatteGray(gray.data(), a.data(), 3);
  EXPECT_EQ(gray, (BlendBytes{127, 50, 255}));
  std::vector<uint16_t> g16 = {0}, a16 = {16384};
  RefBNWhiteMatteGray16(g16.data(), a16.data(), 1);
  EXPECT_EQ(g16[0], 16384);
  std::vector<float> gf = {0.0f}, af = {0.0f};
  RefBNWhiteMatteGray32(gf.data(), af.data(), 1);
  EXPECT_EQ(gf[0], 1.0f);
  std::vector<uint16_t> c16 = {0, 0, 0, 0};
  RefBNWhiteMatteCMYK16(c16.data(), a16.data(), 1);
  EXPECT_EQ(c16, (std::vector<uint16_t>{16384, 16384, 16384, 16384}));
}

TEST_F(KernelsBlendTest, ChannelMattes) {
  const BlendBytes src = {200, 0, 255, 200, 0, 255}, alpha = {128, 0};
  BlendBytes dst(6, 9);
  // The channel count comes before the pixel count. A count of 2 channels writes nothing, which
  // the filler value 9 makes visible, while 3 and 1 are handled below.
  RefBNApplyBlackMatChannels(src.data(), dst.data(), alpha.data(), 2, 3);
  EXPECT_EQ(dst, BlendBytes(6, 9));
  RefBNApplyBlackMatChannels(src.data(), dst.data(), alpha.data(), 3, 2);
  EXPECT_EQ(dst, (BlendBytes{100, 0, 128, 0, 0, 0}));
  RefBNApplyWhiteMatChannels(src.data(), dst.data(), alpha.data(), 3, 2);
  EXPECT_EQ(dst, (BlendBytes{227, 127, 255, 255, 255, 255}));
  // With one channel the second sample pairs with the second alpha, which is 0, so it becomes 128.
  // The first is 128 + 72 * 128 / 255 = 164.
  RefBNApplyGrayMatChannels(src.data(), dst.data(), alpha.data(), 1, 2);
  EXPECT_EQ(dst[0], 164);
  EXPECT_EQ(dst[1], 128);
}

}  // namespace
