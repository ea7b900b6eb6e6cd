// ResampleTests.cpp - point sampling, box decimation and weighted resampling through the table.
#include "formats/kernels/resample/BNResample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ResampleBytes = std::vector<uint8_t>;

// Checks resampling of 8-bit, 16-bit and float samples through the BNResample table, using inputs
// small enough to work out by hand. Decimation averages runs whose lengths come from a count
// array; weighted resampling takes a start index and a weight-set index for an output position;
// point sampling looks rows and columns up in tables. Row lengths are in bytes for the wider types
// too. The variants round, clamp and treat zero taps differently, and the expected values hold
// those differences in place.
template <typename Fn>
Fn ResampleSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNResample, slot);
  // ASSERT_NE cannot be used in a function that returns a value, so this records the failure with
  // its slot number and carries on.
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

TEST(KernelsResampleTest, DecimateHorizontally) {
  auto decimate = ResampleSlot<decltype(&RefBNDecimateH)>(kBNDecimateH);
  ResampleBytes src = {1, 2, 1, 1, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const int32_t counts[3] = {2, 3, 9};
  ResampleBytes dst(3, 0);
  // Runs of 2, 3 and 9 use up the 14 samples: 3 / 2 rounds up to 2, 3 / 3 is 1, and nine 255s stay
  // at 255 without overflow.
  decimate(src.data(), dst.data(), 1, 3, counts, 14, 3);
  EXPECT_EQ(dst, (ResampleBytes{2, 1, 255}));

  // A count of 0 leaves its output alone and consumes nothing.
  const int32_t withZero[3] = {1, 0, 1};
  ResampleBytes out = {7, 7, 7};
  decimate(src.data(), out.data(), 1, 3, withZero, 14, 3);
  EXPECT_EQ(out, (ResampleBytes{1, 7, 2}));

  // In place, two rows.
  ResampleBytes rows = {10, 20, 30, 40, 50, 60, 1, 3, 5, 7, 9, 11};
  const int32_t pairs[3] = {2, 2, 2};
  // Output is written over the start of the same row, while the last three samples of a row keep
  // their old values.
  decimate(rows.data(), rows.data(), 2, 3, pairs, 6, 6);
  EXPECT_EQ(rows, (ResampleBytes{15, 35, 55, 40, 50, 60, 2, 6, 10, 7, 9, 11}));
}

TEST(KernelsResampleTest, DecimateVertically) {
  auto decimate = ResampleSlot<decltype(&RefBNDecimateV)>(kBNDecimateV);
  ResampleBytes src = {1, 9, 2, 9, 2, 9};  // column 0: 1, 2, 2
  const int32_t three[1] = {3};
  ResampleBytes dst(2, 0);
  decimate(src.data(), dst.data(), 1, 2, three, 2, 2);
  EXPECT_EQ(dst, (ResampleBytes{1, 9}));  // 5 / 3 gives 1 here, 2 horizontally

  // A count of 0 skips its output row; in place.
  ResampleBytes rows = {10, 20, 30, 40, 50, 60, 70, 80};
  const int32_t counts[3] = {2, 0, 2};
  // The first output averages rows 0 and 1, the third rows 2 and 3, since the zero count uses up
  // no input. Output row 1 therefore still holds 30, 40.
  decimate(rows.data(), rows.data(), 3, 2, counts, 2, 2);
  EXPECT_EQ(rows, (ResampleBytes{20, 30, 30, 40, 60, 70, 70, 80}));
}

TEST(KernelsResampleTest, DeepAndFloatDecimation) {
  std::vector<uint16_t> s16 = {1, 2, 1, 1, 1, 32768, 32768};
  std::vector<uint16_t> d16(3, 0);
  const int32_t counts[3] = {2, 3, 2};
  // Two samples of 32768 sum to 65536, which no longer fits 16 bits, so the sum must be kept
  // wider.
  ResampleSlot<decltype(&RefBNDecimateHDeep)>(kBNDecimateHDeep)(s16.data(), d16.data(), 1, 3, counts, 14, 6);
  EXPECT_EQ(d16, (std::vector<uint16_t>{2, 1, 32768}));
  std::vector<uint16_t> v16 = {1, 2, 2};
  const int32_t three[1] = {3};
  // The same 1, 2, 2 column as in the 8-bit vertical test, but here 5 / 3 rounds to 2.
  ResampleSlot<decltype(&RefBNDecimateVDeep)>(kBNDecimateVDeep)(v16.data(), d16.data(), 1, 1, three, 2, 2);
  EXPECT_EQ(d16[0], 2);

  std::vector<float> f = {0.25f, 0.75f, 1.0f}, fo(2, 0.0f);
  const int32_t fc[2] = {2, 1};
  ResampleSlot<decltype(&RefBNDecimateHFloat)>(kBNDecimateHFloat)(f.data(), fo.data(), 1, 2, fc, 12, 8);
  EXPECT_EQ(fo, (std::vector<float>{0.5f, 1.0f}));
  ResampleSlot<decltype(&RefBNDecimateVFloat)>(kBNDecimateVFloat)(f.data(), fo.data(), 1, 1, fc, 4, 4);
  EXPECT_EQ(fo[0], 0.5f);

  ResampleBytes block = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 4, blocks of 2 x 2
  ResampleBytes means(2, 0);
  ResampleSlot<decltype(&RefBNDecimateRect)>(kBNDecimateRect)(block.data(), means.data(), 1, 2, 4, 1, 2, 1, 2, 2);
  EXPECT_EQ(means, (ResampleBytes{4, 6}));  // (1+2+5+6+2)/4, (3+4+7+8+2)/4
}

TEST(KernelsResampleTest, WeightedResampling) {
  auto resampleH = ResampleSlot<decltype(&RefBNResampleH)>(kBNResampleH);
  auto resampleV = ResampleSlot<decltype(&RefBNResampleV)>(kBNResampleV);
  // 16384 stands for 1.0, and the phase picks a group of as many weights as there are taps. Phase
  // 0 gives 10.5, rounded to 11; phase 1 takes the first sample whole. Phase 2 on 255, 255 gives
  // 254.98, rounded to 255, and on 255, 0 gives -255, clamped to 0.
  const int16_t weights[6] = {8192, 8192, 16384, 0, -16384, 32767};
  ResampleBytes src = {10, 11};
  const int32_t start[1] = {0};
  ResampleBytes dst(1, 0);
  const uint8_t half[1] = {0}, whole[1] = {1}, wild[1] = {2};
  resampleH(src.data(), dst.data(), 1, 1, start, half, 2, 1, 2, weights);
  EXPECT_EQ(dst[0], 11);
  resampleH(src.data(), dst.data(), 1, 1, start, whole, 2, 1, 2, weights);
  EXPECT_EQ(dst[0], 10);
  ResampleBytes hi = {255, 255};
  resampleH(hi.data(), dst.data(), 1, 1, start, wild, 2, 1, 2, weights);
  EXPECT_EQ(dst[0], 255);
  ResampleBytes lo = {255, 0};
  resampleH(lo.data(), dst.data(), 1, 1, start, wild, 2, 1, 2, weights);
  EXPECT_EQ(dst[0], 0);

  // Zero taps copy sample start + 1; vertically the whole row.
  resampleH(src.data(), dst.data(), 1, 1, start, half, 2, 1, 0, weights);
  EXPECT_EQ(dst[0], 11);
  ResampleBytes rows = {1, 2, 3, 4, 5, 6}, out(3, 0);
  resampleV(rows.data(), out.data(), 1, 3, start, half, 3, 3, 0, weights);
  EXPECT_EQ(out, (ResampleBytes{4, 5, 6}));
  // Two taps blend rows start and start + 1: (1 + 4) / 2 = 2.5 rounds up to 3.
  resampleV(rows.data(), out.data(), 1, 3, start, half, 3, 3, 2, weights);
  EXPECT_EQ(out, (ResampleBytes{3, 4, 5}));

  // Four taps read start - 1 .. start + 2.
  const int16_t four[4] = {0, 0, 0, 16384};
  ResampleBytes ramp = {10, 20, 30, 40, 50};
  const int32_t starts[2] = {1, 2};
  const uint8_t phases[2] = {0, 0};
  ResampleBytes two(2, 0);
  resampleH(ramp.data(), two.data(), 1, 2, starts, phases, 5, 2, 4, four);
  EXPECT_EQ(two, (ResampleBytes{40, 50}));
}

TEST(KernelsResampleTest, DeepAndFloatResampling) {
  const int16_t weights[4] = {8192, 8192, 32767, 32767};
  std::vector<uint16_t> s = {10, 11, 32768, 32768}, d(1, 7);
  const int32_t start[1] = {0}, start2[1] = {2};
  const uint8_t p0[1] = {0}, p1[1] = {1};
  ResampleSlot<decltype(&RefBNResampleHDeep)>(kBNResampleHDeep)(s.data(), d.data(), 1, 1, start, p0, 8, 2, 2, weights);
  EXPECT_EQ(d[0], 11);
  // Two weights of almost 2.0 on 32768 give about four times the maximum, so the result is clamped
  // to 32768.
  ResampleSlot<decltype(&RefBNResampleHDeep)>(kBNResampleHDeep)(s.data(), d.data(), 1, 1, start2, p1, 8, 2, 2, weights);
  EXPECT_EQ(d[0], 32768);
  // Unlike the 8-bit form, zero taps write 0 here instead of copying a sample.
  ResampleSlot<decltype(&RefBNResampleHDeep)>(kBNResampleHDeep)(s.data(), d.data(), 1, 1, start, p0, 8, 2, 0, weights);
  EXPECT_EQ(d[0], 0);
  std::vector<uint16_t> col = {10, 11}, vd(1, 0);
  ResampleSlot<decltype(&RefBNResampleVDeep)>(kBNResampleVDeep)(col.data(), vd.data(), 1, 1, start, p0, 2, 2, 2, weights);
  EXPECT_EQ(vd[0], 11);

  std::vector<float> f = {0.5f, 1.0f}, fo(1, 0.0f);
  ResampleSlot<decltype(&RefBNResampleHFloat)>(kBNResampleHFloat)(f.data(), fo.data(), 1, 1, start, p0, 8, 4, 2, weights);
  EXPECT_EQ(fo[0], 0.75f);
  ResampleSlot<decltype(&RefBNResampleHFloat)>(kBNResampleHFloat)(f.data(), fo.data(), 1, 1, start, p1, 8, 4, 2, weights);
  EXPECT_FLOAT_EQ(fo[0], 1.5f * 32767.0f / 16384.0f);  // not clamped
  ResampleSlot<decltype(&RefBNResampleVFloat)>(kBNResampleVFloat)(f.data(), fo.data(), 1, 1, start, p0, 4, 4, 2, weights);
  EXPECT_EQ(fo[0], 0.75f);
}

TEST(KernelsResampleTest, PointSampling) {
  ResampleBytes src(8 * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  const int32_t rowTable[3] = {5, 5, 6};  // rows 4..7 of the image, source top 4
  const int32_t columnTable[2] = {3, 1};
  ResampleBytes dst(3 * 2, 0);
  // The image's top row 4 is taken off the table's rows, giving 1, 1 and 2. A sample's value is
  // its index, so row 1, column 3 reads 8 + 3 = 11.
  ResampleSlot<decltype(&RefBNSampleRect)>(kBNSampleRect)(src.data(), dst.data(), 3, 2, 4, 0, rowTable, columnTable, 8, 2);
  EXPECT_EQ(dst, (ResampleBytes{11, 9, 11, 9, 19, 17}));

  std::vector<uint16_t> s16 = {1, 2, 3, 4}, d16(2, 0);
  const int32_t r0[1] = {0}, c2[2] = {1, 3};
  ResampleSlot<decltype(&RefBNSampleRectDeep)>(kBNSampleRectDeep)(s16.data(), d16.data(), 1, 2, 0, 0, r0, c2, 8, 4);
  EXPECT_EQ(d16, (std::vector<uint16_t>{2, 4}));
  std::vector<float> sf = {0.5f, 0.25f}, df(1, 0.0f);
  const int32_t c1[1] = {11};
  // The left edge is 10, so table column 11 means sample 1.
  ResampleSlot<decltype(&RefBNSampleRectFloat)>(kBNSampleRectFloat)(sf.data(), df.data(), 1, 1, 0, 10, r0, c1, 8, 4);
  EXPECT_EQ(df[0], 0.25f);

  // Bits, from bit 7 of the first byte: source bits 0b10100000.
  const ResampleBytes bits = {0xA0};
  ResampleBytes out = {0xFF};
  const int32_t bc[3] = {0, 1, 2};
  // The 2 is the first destination bit. Starting from 0xFF, only the middle source bit is clear,
  // which clears bit 3 from the left and leaves the neighbours set.
  ResampleSlot<decltype(&RefBNSampleBitRect)>(kBNSampleBitRect)(bits.data(), out.data(), 1, 3, 0, 0, 0, 2, r0, bc, 1, 1);
  EXPECT_EQ(out[0], 0xEF);  // bits 2, 3, 4 become 1, 0, 1
}

}  // namespace
