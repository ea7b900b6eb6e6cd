// SelectHistogramTests.cpp - the select suite table and its histogram kernels.
#include "formats/kernels/select/BNSelect.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Hist = std::vector<BNHistogramBin>;

// Histograms lie one after another, 256 bins each, and a count is split into two 32-bit words. The
// high word must be widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t SelectHistogramCount(const Hist& h, int histogram, int bin) {
  const BNHistogramBin& b = h[size_t(histogram) * 256 + size_t(bin)];
  return uint64_t(b.high) << 32 | b.low;
}
// Total of all bins of one histogram.
uint64_t Total(const Hist& h, int histogram = 0) {
  uint64_t n = 0;
  for (int i = 0; i < 256; ++i) n += SelectHistogramCount(h, histogram, i);
  return n;
}
// Each bin starts with 7 in both words, not 0, so a begin kernel that misses a bin leaves a
// nonzero total.
Hist Cleared(int histograms = 1) { return Hist(size_t(histograms) * 256, BNHistogramBin{7, 7}); }

TEST(KernelsSelectHistogram, SuiteTable) {
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("sele"), 6), BNSelect);
  // The version has to match as well as the code: the same code with 5 finds no table.
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("sele"), 5), nullptr);
  const BNSuiteRecord* r = BNSuiteRecordAtIndex(15);
  ASSERT_NE(r, nullptr);
  // The code is the four ASCII characters with the first in the highest byte: 0x73 is 's' and 0x65
  // is 'e'.
  EXPECT_EQ(r->code, 0x73656C65u);
  EXPECT_EQ(r->slotCount, 123);
  // These slots hold no procedure, so a caller must not call through them. The last two are the
  // end of the 123-slot table.
  for (int slot : {44, 121, 122}) EXPECT_EQ(BNSelect[slot], nullptr) << slot;
  EXPECT_EQ(BNSelect[kBNCompositeHistogram3], reinterpret_cast<BNProc>(&CCompositeHistogram3));
  EXPECT_EQ(BNSelect[kBNRGBLumHistogramFloat], reinterpret_cast<BNProc>(&RefBNRGBLumHistogramFloat));
}

TEST(KernelsSelectHistogram, BeginClearsAndCountsCarry) {
  Hist block = Cleared(6);
  CBeginCompositeHistogram(block.data());
  // Checking the first and last histogram shows that the clear spans the whole block of six.
  EXPECT_EQ(Total(block, 0) + Total(block, 5), 0u);
  Hist h = Cleared();
  // Address 1 is not readable on ordinary platforms, so a kernel that looked at this argument
  // would crash.
  CBeginAlphaHistogram(reinterpret_cast<void*>(uintptr_t(1)), h.data());  // first argument ignored
  EXPECT_EQ(Total(h), 0u);

  // The low word carries into the high word, straight and through the local table.
  const uint8_t one = 9;
  // The low word is at its maximum, so one more count turns it to 0 and raises the high word from
  // 3 to 4.
  h[9] = {4294967295u, 3};
  CCompositeHistogram1(&one, nullptr, 1, 1, 1, 1, 0, h.data());
  EXPECT_EQ(h[9].low, 0u);
  EXPECT_EQ(h[9].high, 4u);
  const uint8_t plane[3] = {9, 9, 9};
  // Three counts on 4294967294 give 2^32 + 1, that is low 1 and high 1. The carry must work for an
  // increment larger than 1 too.
  h[9] = {4294967294u, 0};
  CAlphaHistogram(plane, nullptr, 1, 3, 3, 0, 0, h.data());
  EXPECT_EQ(h[9].low, 1u);
  EXPECT_EQ(h[9].high, 1u);

  // Counts of 0 or less leave the histogram alone.
  Hist before = h;
  // Both the row count and the column count are tried, as either one may be 0 or negative.
  for (int n : {0, -2}) {
    CAlphaHistogram(plane, nullptr, n, 3, 3, 0, 0, h.data());
    CCompositeHistogram1(plane, nullptr, 1, n, 3, 0, 0, h.data());
    CVerticalFringeHistogram(plane, n, 3, 3, h.data());
  }
  EXPECT_EQ(Total(h), Total(before));
}

TEST(KernelsSelectHistogram, MaskThreshold) {
  const uint8_t plane[4] = {10, 20, 30, 40};
  const uint8_t mask[4] = {0, 99, 100, 255};
  Hist h = Cleared();
  RefBNBeginLuminosityHistogram(h.data());
  CAlphaHistogram(plane, mask, 1, 4, 4, 4, 99, h.data());  // equal to the threshold: out
  EXPECT_EQ(SelectHistogramCount(h, 0, 10) + SelectHistogramCount(h, 0, 20), 0u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 30), 1u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 40), 1u);
  // The threshold is compared as a signed number, so -1 lets even a mask byte of 0 through.
  // Nothing is cleared in between: 2 earlier counts plus 4 make 6.
  CAlphaHistogram(plane, mask, 1, 4, 4, 4, -1, h.data());  // -1: every mask byte passes
  EXPECT_EQ(Total(h), 6u);
  // Two rows, mask with its own row bytes.
  const uint8_t mask2[6] = {200, 0, 9, 0, 200, 9};
  RefBNBeginLuminosityHistogram(h.data());
  // The mask rows are 3 bytes apart, the plane rows 2. Row 0 passes its first element, 10, and row
  // 1 its second, 40; reading the mask at 2 bytes a row would lose the 40.
  CAlphaHistogram(plane, mask2, 2, 2, 2, 3, 100, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 10), 1u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 40), 1u);
  EXPECT_EQ(Total(h), 2u);
}

TEST(KernelsSelectHistogram, DeepAndFloatBins) {
  const uint16_t deep[] = {32768, 16384, 128, 0, 40000};
  Hist h = Cleared();
  CBeginFringeHistogram(h.data());
  // Bins are value * 255 / 32768, rounded: 16384 gives 127.5 and goes to 128, and 128 gives 0.996
  // and goes to 1.
  CAlphaHistogramDeep(deep, nullptr, 1, 5, 10, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 255), 2u);  // 40000 lies beyond full scale and stays in the last bin
  EXPECT_EQ(SelectHistogramCount(h, 0, 128), 1u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 1), 1u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 0), 1u);

  const float f[] = {1.5f, -0.2f, 0.5f, 1.0f, 0.0019f, __builtin_nanf("")};
  CBeginFringeHistogram(h.data());
  // Values are clamped to 0..1 before they pick a bin. Bin 0 collects -0.2, the NaN and 0.0019,
  // whose 0.48 rounds down; bin 255 collects 1.5 and 1.0.
  CAlphaHistogramFloat(f, nullptr, 1, 6, 24, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 255), 2u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 0), 3u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 128), 1u);

  CBeginFringeHistogram(h.data());
  // The first three values land in the same bins as through the alpha kernel above.
  RefBNMaskedHistogram16(deep, nullptr, 1, 3, 10, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 255) + SelectHistogramCount(h, 0, 128) + SelectHistogramCount(h, 0, 1), 3u);
}

TEST(KernelsSelectHistogram, CompositeBlocks) {
  Hist block(6 * 256);
  const uint8_t c1 = 255, c2 = 0, c3 = 100;
  CBeginCompositeHistogram(block.data());
  // Histograms 0 to 2 take the channels and 3 the first difference, (255 - 0 + 256) >> 1 = 255.
  // With only two channels histogram 4 takes their average, (255 + 0) >> 1 = 127, and 2 and 5 stay
  // empty.
  CCompositeHistogram2(&c1, &c2, nullptr, 1, 1, 1, 0, 0, block.data());
  EXPECT_EQ(SelectHistogramCount(block, 0, 255), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 1, 0), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 3, 255), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 4, 127), 1u);
  EXPECT_EQ(Total(block, 2) + Total(block, 5), 0u);

  CBeginCompositeHistogram(block.data());
  // With three channels histogram 4 changes meaning: it now takes the second difference, and 5
  // takes the third minus the first.
  CCompositeHistogram3(&c1, &c2, &c3, nullptr, 1, 1, 1, 0, 0, block.data());
  EXPECT_EQ(SelectHistogramCount(block, 2, 100), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 4, 78), 1u);   // (0 - 100 + 256) >> 1
  EXPECT_EQ(SelectHistogramCount(block, 5, 50), 1u);   // (100 - 255 + 256) >> 1
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Total(block, i), 1u) << i;

  // Weighted by k = 128: 255 -> 128, 100 -> 50.
  const uint8_t k = 128;
  CBeginCompositeHistogram(block.data());
  // The differences use the weighted channels: (128 - 0 + 256) >> 1 = 192.
  CCompositeHistogram3K(&c1, &c2, &c3, &k, nullptr, 1, 1, 1, 0, 0, block.data());
  EXPECT_EQ(SelectHistogramCount(block, 0, 128), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 2, 50), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 3, 192), 1u);

  // Deep: bin conversion after weighting in 16 bits.
  const uint16_t d1 = 32768, d2 = 0, dk = 16384;
  CBeginCompositeHistogram(block.data());
  // Half of 32768 is 16384, bin 128. Histogram 4 averages the two bins, (128 + 0) >> 1 = 64.
  CCompositeHistogram2KDeep(&d1, &d2, &dk, nullptr, 1, 1, 2, 0, 0, block.data());
  EXPECT_EQ(SelectHistogramCount(block, 0, 128), 1u);
  EXPECT_EQ(SelectHistogramCount(block, 4, 64), 1u);
  // The block is not cleared first, so histogram 1 still holds its one count from the call before;
  // the one-channel kernel adds nothing there.
  CCompositeHistogram1Deep(&d1, nullptr, 1, 1, 2, 0, 0, block.data());
  EXPECT_EQ(SelectHistogramCount(block, 0, 255), 1u);
  EXPECT_EQ(Total(block, 1), 1u);
}

TEST(KernelsSelectHistogram, Luminosity) {
  const uint8_t r[] = {255, 0, 0, 255}, g[] = {0, 255, 0, 255}, b[] = {0, 0, 255, 255}, k[] = {255, 255, 255, 128};
  Hist h(256);
  RefBNBeginLuminosityHistogram(h.data());
  RefBNRGBLumHistogram(r, g, b, nullptr, 1, 4, 4, 0, 0, h.data());
  // Red, green and blue alone give 76, 150 and 28, which add up to 254, yet white gives 255. The
  // weighted sum is therefore rounded as a whole, not channel by channel.
  for (int bin : {76, 150, 28, 255}) EXPECT_EQ(SelectHistogramCount(h, 0, bin), 1u) << bin;
  RefBNBeginLuminosityHistogram(h.data());
  // A fourth channel of 255 leaves the colour as it is, so pure red stays in bin 76.
  RefBNCMYKLumHistogram(r, g, b, k, nullptr, 1, 4, 4, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 128), 1u);  // white weighted by 128
  EXPECT_EQ(SelectHistogramCount(h, 0, 76), 1u);

  const uint16_t dr[] = {32768}, dz[] = {0}, dk[] = {16384};
  RefBNBeginLuminosityHistogram(h.data());
  RefBNRGBLumHistogramDeep(dr, dz, dz, nullptr, 1, 1, 2, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 76), 1u);  // Lum16 9830 -> bin 76
  // Three full channels weighted by 16384 give half scale, bin 128. The bin differs from the
  // earlier 76, so the histogram need not be cleared in between.
  RefBNCMYKLumHistogramDeep(dr, dr, dr, dk, nullptr, 1, 1, 2, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 128), 1u);
  const float fr[] = {1.0f}, fz[] = {0.0f};
  RefBNRGBLumHistogramFloat(fz, fr, fz, nullptr, 1, 1, 4, 0, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 150), 1u);

  // Indexed: palette entry 3 is white, the others black.
  Hist index(256, BNHistogramBin{0, 0}), lum(256, BNHistogramBin{0, 0});
  // The palette is three runs of 256: all first components, then all second, then all third. Entry
  // 3 is therefore at 3, 259 and 515.
  std::vector<uint8_t> colours(768, 0);
  colours[3] = colours[256 + 3] = colours[512 + 3] = 255;
  index[3] = {5, 1};
  index[7] = {4294967295u, 0};
  lum[0] = {1, 0};
  // Whole 64-bit counts move from each index to its luminosity bin and are added to what is there,
  // so both words and the carry matter.
  RefBNIndexedLumHistogram(index.data(), colours.data(), lum.data());
  EXPECT_EQ(SelectHistogramCount(lum, 0, 255), (uint64_t(1) << 32) + 5);
  EXPECT_EQ(SelectHistogramCount(lum, 0, 0), uint64_t(1) << 32);  // 1 + 4294967295 carries
  // The source histogram is only read.
  EXPECT_EQ(index[3].low, 5u);
}

TEST(KernelsSelectHistogram, SteppedMaskedHistogram) {
  // Channel 1 of interleaved two-byte pixels, mask every third byte; rows 8 and 9 bytes apart.
  const uint8_t src[16] = {0, 10, 0, 20, 0, 30, 0, 0, 0, 40, 0, 50, 0, 60, 0, 0};
  const uint8_t mask[18] = {1, 0, 0, 200, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Hist h(256);
  CBeginAlphaHistogram(nullptr, h.data());
  // The steps are 2 bytes in the source and 3 in the mask. Source row 0 gives 10, 20, 30 and row 1
  // gives 40, 50, 60. With threshold 0, a mask byte of 0 is out and 1 is in.
  CStepMaskedHistogram(src + 1, mask, 2, 3, 2, 3, 8, 9, 0, h.data());
  // Row 0 mask bytes 1, 200, 200; row 1 mask bytes 0, 0, 0.
  EXPECT_EQ(SelectHistogramCount(h, 0, 10) + SelectHistogramCount(h, 0, 20) + SelectHistogramCount(h, 0, 30), 3u);
  EXPECT_EQ(Total(h), 3u);
  // A null mask lets all six pixels count, on top of the 3 already there. The 60 is the last pixel
  // of row 1, so finding it checks the 8-byte row step.
  CStepMaskedHistogram(src + 1, nullptr, 2, 3, 2, 3, 8, 6, 0, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 60), 1u);
  EXPECT_EQ(Total(h), 9u);
}

TEST(KernelsSelectHistogram, Fringes) {
  // One column 0, 200, 0: bin 0 twice, never 200.
  const uint8_t column[3] = {0, 200, 0};
  Hist h(256);
  CBeginFringeHistogram(h.data());
  // For each neighbouring pair with one value below 128 and the other at 128 or more, the lower
  // value is counted. Both zeros pair with the 200, hence two counts.
  CVerticalFringeHistogram(column, 3, 1, 1, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 0), 2u);
  EXPECT_EQ(Total(h), 2u);

  // A row 5, 127, 128, 90, 255 read across: 127 (right of it 128), 90 twice.
  const uint8_t row[5] = {5, 127, 128, 90, 255};
  CBeginFringeHistogram(h.data());
  // The pair 5 and 127 lies wholly below 128 and adds nothing. The 90 has a high neighbour on each
  // side, so it counts once for each pair.
  CHorizontalFringeHistogram(row, 1, 5, 5, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 127), 1u);
  EXPECT_EQ(SelectHistogramCount(h, 0, 90), 2u);
  EXPECT_EQ(Total(h), 3u);
  CBeginFringeHistogram(h.data());
  CVerticalFringeHistogram(row, 1, 5, 5, h.data());  // one row: no vertical pairs
  EXPECT_EQ(Total(h), 0u);

  const uint16_t deep[4] = {16383, 16384, 0, 32768};
  CBeginFringeHistogram(h.data());
  // The 16-bit limit is 16384, tested on the full value: 16383 counts as low and 16384 as high.
  // The 0 has a high neighbour on both sides and counts twice.
  CHorizontalFringeHistogramDeep(deep, 1, 4, 8, h.data());
  EXPECT_EQ(SelectHistogramCount(h, 0, 127), 1u);  // 16383 -> bin 127
  EXPECT_EQ(SelectHistogramCount(h, 0, 0), 2u);
  CBeginFringeHistogram(h.data());
  // The same four values read as a column, one per 2-byte row, form the same three pairs.
  CVerticalFringeHistogramDeep(deep, 4, 1, 2, h.data());
  EXPECT_EQ(Total(h), 3u);
}

}  // namespace
