// PaintTipFilterTests.cpp - blur, sharpen, de-fringe, matte, subtract, scale and canvas noise on
// tips.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// Slots hold untyped procedures, so Fn must be the type of the function that belongs in the slot.
// Callers take it with decltype from the matching RefBN function, and the slot constant has to
// name the same operation at the same depth.
template <typename Fn> Fn PaintTipFilterPaint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

class KernelsPaintTipFilter : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, ahead of any lookup in BNPaint.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

/// One tip store of T samples, tips x rows x columns, row bytes = columns * sizeof(T).
template <typename T> struct PaintTipFilterTips {
  // The record keeps a bare pointer into data, so data must not be resized afterwards, and a copy
  // of this struct would still point at the samples of the original. The depth follows from the
  // sample type: 8, 16 or 32 bits.
  PaintTipFilterTips(int32_t tips, int32_t rows, int32_t columns, T fill = T(0))
      : columns(columns), data(size_t(tips) * rows * columns, fill) {
    RefBNDefineTips(data.data(), rows, 0, columns * int32_t(sizeof(T)), 0, int32_t(sizeof(T)) * 8,
                    &record);
  }
  // Tips lie one after the other without gaps. In a store of 3 x 3 tips, (2, 1, 1) is sample (2 *
  // 3 + 1) * 3 + 1 = 22.
  T& at(int32_t tip, int32_t r, int32_t c) {
    return data[(size_t(tip) * record.rows + r) * columns + c];
  }
  // Counted in samples, unlike record.rowBytes.
  int32_t columns;
  std::vector<T> data;
  TipSet record;
};

TEST_F(KernelsPaintTipFilter, BlurWithFramesKeepsAUniformRectangle) {
  PaintTipFilterTips<uint8_t> t(1, 8, 8);
  for (int r = 2; r < 6; ++r)
    for (int c = 2; c < 6; ++c)
      t.at(0, r, c) = 100;
  PaintTipFilterPaint<decltype(&RefBNBlurTips)>(kBNBlurTips)(0, 1, 2, 2, 4, 4, 1, 1, 0x100 | 1, 1, &t.record);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // The result is written one row up and one column left of its source, so the rectangle 2..5
      // lands on 1..4.
      const bool filtered = r >= 1 && r <= 4 && c >= 1 && c <= 4;
      // The rectangle 2..5 widened by a frame of one sample, 1..6. It contains the filtered area,
      // so the whole 6 x 6 square must read 100 and the outer ring must stay 0.
      const bool keptOrFrame = (r >= 1 && r <= 6 && c >= 1 && c <= 6);
      EXPECT_EQ(t.at(0, r, c), filtered || keptOrFrame ? 100 : 0) << r << "," << c;
    }
  // Without frames a single bright sample spreads 4 2 1 around the shifted centre.
  PaintTipFilterTips<uint16_t> d(1, 5, 5);
  // Output (r, c) is centred on input (r + 1, c + 1) and needs inputs r..r+2 and c..c+2. An
  // ascending scan in place therefore never reads a sample that it has already replaced.
  d.at(0, 2, 2) = 1600;
  PaintTipFilterPaint<decltype(&RefBNBlurTips16)>(kBNBlurTips16)(0, 1, 1, 1, 3, 3, 0, 0, 0, 0, &d.record);
  // The weights add up to 16: the centre gives 1600 * 4 / 16 = 400, an edge 1600 * 2 / 16 = 200
  // and a corner 1600 / 16 = 100.
  EXPECT_EQ(d.at(0, 1, 1), 400);
  EXPECT_EQ(d.at(0, 0, 1), 200);
  EXPECT_EQ(d.at(0, 0, 0), 100);
  EXPECT_EQ(d.at(0, 2, 2), 100); // written from the centre below right, as a corner
  PaintTipFilterTips<float> f(1, 3, 3, 0.5f);
  PaintTipFilterPaint<decltype(&RefBNBlurTips32)>(kBNBlurTips32)(0, 1, 1, 1, 1, 1, 0, 0, 0, 0, &f.record);
  EXPECT_FLOAT_EQ(f.at(0, 0, 0), 0.5f);
}

TEST_F(KernelsPaintTipFilter, SharpenLimits) {
  PaintTipFilterTips<uint8_t> t(1, 3, 3, 100);
  // The expected values fit 1.5 times the centre less half the neighbours' level: 300 - 50 = 250.
  t.at(0, 1, 1) = 200;
  PaintTipFilterPaint<decltype(&RefBNSharpenTips)>(kBNSharpenTips)(0, 1, 1, 1, 1, 1, 0, 0, 0, 0, &t.record);
  EXPECT_EQ(t.at(0, 0, 0), 250);
  t.at(0, 1, 1) = 255;
  // This corner holds the 250 of the first call, because the filter works in place. Clearing it
  // proves that the second call writes the 255. It is an input too, yet 1.5 * 255 - 50 = 332.5
  // shows that a corner does not count.
  t.at(0, 0, 0) = 0;
  RefBNSharpenTips(0, 1, 1, 1, 1, 1, 0, 0, 0, 0, &t.record);
  EXPECT_EQ(t.at(0, 0, 0), 255); // limited from 333
  PaintTipFilterTips<uint16_t> d(1, 3, 3, 20000);
  d.at(0, 1, 1) = 0;
  PaintTipFilterPaint<decltype(&RefBNSharpenTips16)>(kBNSharpenTips16)(0, 1, 1, 1, 1, 1, 0, 0, 0, 0, &d.record);
  // Unlimited this would be 0 - 10000, so the lower limit applies.
  EXPECT_EQ(d.at(0, 0, 0), 0);
  d.at(0, 1, 1) = 32768;
  RefBNSharpenTips16(0, 1, 1, 1, 1, 1, 0, 0, 0, 0, &d.record);
  // 1.5 * 32768 - 10000 = 39152 is cut to 32768, which is full scale at 16 bits, not 65535.
  EXPECT_EQ(d.at(0, 0, 0), 32768);

  // Centre 0.9 whose value is 1.4: 1.0 with the limit flag, 1.4 without.
  for (const bool limit : {true, false}) {
    // Built anew for each flag, as the call overwrites sample (0, 0). The value is 1.5 * 0.9 + 0.5
    // * 0.1 = 1.4; the two flag words differ only in bit 0, which turns the limit on.
    PaintTipFilterTips<float> f(1, 3, 3, -0.1f);
    f.at(0, 1, 1) = 0.9f;
    PaintTipFilterPaint<decltype(&RefBNSharpenTips32)>(kBNSharpenTips32)(0, 1, 1, 1, 1, 1, 0, 0, 0, 0,
                                                           limit ? 0x201 : 0x200, &f.record);
    EXPECT_FLOAT_EQ(f.at(0, 0, 0), limit ? 1.0f : 1.4f);
  }
}

TEST_F(KernelsPaintTipFilter, DeFringeSpreadsIntoAllNeighbours) {
  // Tips 0 and 1 are colour, tip 2 the mask; only the middle is covered.
  PaintTipFilterTips<uint8_t> t(3, 3, 3);
  // The single covered sample touches all eight others, so one pass is enough to fill the tip.
  t.at(2, 1, 1) = 255;
  t.at(0, 1, 1) = 40;
  t.at(1, 1, 1) = 90;
  // Two colour tips starting at tip 0, with the mask in tip 2. The 7, 7 pair does not shift the
  // work: the 3 x 3 area is still filled from the origin of the store.
  PaintTipFilterPaint<decltype(&RefBNDeFringeTips)>(kBNDeFringeTips)(0, 2, 2, 7, 7, 3, 3, &t.record);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(t.at(0, r, c), 40) << r << "," << c;
      EXPECT_EQ(t.at(1, r, c), 90) << r << "," << c;
      // The mask is only read; filled positions do not become covered.
      EXPECT_EQ(t.at(2, r, c), r == 1 && c == 1 ? 255 : 0);
    }
  // An uncovered position takes the last covered neighbour in visiting
  // order: here the horizontal pair comes last.
  PaintTipFilterTips<float> f(2, 2, 2);
  f.at(1, 0, 1) = 1.0f; // covered top right
  // Partial coverage counts as covered, and the colour is copied whole, not scaled by 0.5.
  f.at(1, 1, 0) = 0.5f; // covered bottom left
  f.at(0, 0, 1) = 0.25f;
  f.at(0, 1, 0) = 0.75f;
  PaintTipFilterPaint<decltype(&RefBNDeFringeTips32)>(kBNDeFringeTips32)(0, 1, 1, 0, 0, 2, 2, &f.record);
  // Both uncovered corners have one vertical and one horizontal covered neighbour. (0, 0) could
  // take 0.75 from below or 0.25 from the right and ends with 0.25; (1, 1) ends with 0.75 from its
  // left.
  EXPECT_EQ(f.at(0, 0, 0), 0.25f);
  EXPECT_EQ(f.at(0, 1, 1), 0.75f);
  // No colour tips: nothing moves.
  PaintTipFilterTips<uint16_t> d(2, 1, 2);
  d.at(0, 0, 0) = 7;
  d.at(1, 0, 0) = 1;
  PaintTipFilterPaint<decltype(&RefBNDeFringeTips16)>(kBNDeFringeTips16)(0, 0, 1, 0, 0, 1, 2, &d.record);
  // The covered neighbour holds 7, so a 0 here shows that the colour count of 0 was obeyed.
  EXPECT_EQ(d.at(0, 0, 1), 0);
}

// Replaces the flush slot for the length of a scope and notes the tip ranges it is called with.
// The list is static because the slot takes a plain function without a context pointer, so only
// one log should be alive at a time.
struct PaintTipFilterFlushLog {
  static inline std::vector<std::pair<int32_t, int32_t>> calls;
  static void Record(int32_t first, int32_t tips, const TipSet*) {
    calls.emplace_back(first, tips);
  }
  PaintTipFilterFlushLog() {
    calls.clear();
    // Saved before the slot is replaced; the other way round the destructor would put Record back.
    saved = BNPaint[kBNFlushTips];
    BNSetSlot(BNPaint, kBNFlushTips, &Record);
  }
  ~PaintTipFilterFlushLog() { BNPaint[kBNFlushTips] = saved; }
  BNProc saved;
};

TEST_F(KernelsPaintTipFilter, MatteThroughTheBlendSuite) {
  PaintTipFilterTips<uint8_t> t(3, 1, 2);
  t.at(0, 0, 1) = 200;
  t.at(1, 0, 1) = 255;
  t.at(2, 0, 1) = 128;
  {
    PaintTipFilterFlushLog log;
    PaintTipFilterPaint<decltype(&RefBNMatteTips)>(kBNMatteTips)(0, 2, 2, 0, 1, 1, 1, &t.record);
    // The colour tips are flushed as one range and the mask as a second, in that order.
    const std::vector<std::pair<int32_t, int32_t>> expect = {{0, 2}, {2, 1}};
    EXPECT_EQ(log.calls, expect);
  }
  // 200 * 128 / 255 = 100.4 rounds to 100, and 255 becomes 128.
  EXPECT_EQ(t.at(0, 0, 1), 100);
  EXPECT_EQ(t.at(1, 0, 1), 128);
  EXPECT_EQ(t.at(0, 0, 0), 0);
  PaintTipFilterPaint<decltype(&RefBNDeMatteTips)>(kBNDeMatteTips)(0, 2, 2, 0, 1, 1, 1, &t.record);
  // The rounding of the first step is not recovered: 100 * 255 / 128 = 199.2 gives 199, not the
  // original 200.
  EXPECT_EQ(t.at(0, 0, 1), 199);
  EXPECT_EQ(t.at(1, 0, 1), 255);

  PaintTipFilterTips<uint16_t> d(2, 1, 1);
  d.at(0, 0, 0) = 32768;
  d.at(1, 0, 0) = 16384;
  PaintTipFilterPaint<decltype(&RefBNMatteTips16)>(kBNMatteTips16)(0, 1, 1, 0, 0, 1, 1, &d.record);
  // With full scale 32768 a mask of 16384 is exactly one half, so this pair returns to its start
  // without loss.
  EXPECT_EQ(d.at(0, 0, 0), 16384);
  PaintTipFilterPaint<decltype(&RefBNDeMatteTips16)>(kBNDeMatteTips16)(0, 1, 1, 0, 0, 1, 1, &d.record);
  EXPECT_EQ(d.at(0, 0, 0), 32768);
}

TEST_F(KernelsPaintTipFilter, SubtractAndScale) {
  PaintTipFilterTips<uint8_t> t(2, 1, 4);
  const uint8_t src[4] = {5, 200, 10, 11};
  memcpy(&t.at(0, 0, 0), src, 4);
  {
    PaintTipFilterFlushLog log;
    PaintTipFilterPaint<decltype(&RefBNSubtractTip)>(kBNSubtractTip)(0, 1, 10, &t.record);
    // Source and destination are flushed separately, one tip each.
    const std::vector<std::pair<int32_t, int32_t>> expect = {{0, 1}, {1, 1}};
    EXPECT_EQ(log.calls, expect);
  }
  // Differences below zero stop at 0: 5 - 10 gives 0, 200 - 10 gives 190.
  const uint8_t expect[4] = {0, 190, 0, 1};
  EXPECT_EQ(memcmp(&t.at(1, 0, 0), expect, 4), 0);

  // Factor 255 keeps every sample whatever the noise; 0 stays 0.
  PaintTipFilterPaint<decltype(&RefBNScaleBrush)>(kBNScaleBrush)(0, 1, 0, 0, 1, 4, 255, &t.record);
  // Tip 1 still held the subtraction result, so equality with src means that every sample was
  // rewritten.
  EXPECT_EQ(memcmp(&t.at(1, 0, 0), src, 4), 0);
  RefBNScaleBrush(0, 1, 0, 1, 1, 1, 0, &t.record);
  EXPECT_EQ(t.at(1, 0, 1), 0);

  PaintTipFilterTips<uint16_t> d(2, 1, 2);
  d.at(0, 0, 0) = 32768;
  d.at(0, 0, 1) = 1000;
  // A leftover in the destination, so that 500 can only come from 1000 * 16384 / 32768.
  d.at(1, 0, 1) = 9;
  PaintTipFilterPaint<decltype(&RefBNScaleBrush16)>(kBNScaleBrush16)(0, 1, 0, 0, 1, 2, 16384, &d.record);
  EXPECT_EQ(d.at(1, 0, 0), 16384);
  EXPECT_EQ(d.at(1, 0, 1), 500);
  PaintTipFilterTips<float> f(2, 1, 2);
  f.at(0, 0, 0) = 0.5f;
  f.at(1, 0, 1) = 9.0f;
  // At float depth the factor comes after the record, not before it.
  PaintTipFilterPaint<decltype(&RefBNScaleBrush32)>(kBNScaleBrush32)(0, 1, 0, 0, 1, 2, &f.record, 0.5f);
  EXPECT_EQ(f.at(1, 0, 0), 0.25f);
  EXPECT_EQ(f.at(1, 0, 1), 0.0f);
}

TEST_F(KernelsPaintTipFilter, TipNoiseIsFixedToTheCanvas) {
  // A buffer of mid values: strength 0 changes nothing; the same key gives
  // the same pattern for a sub-rectangle placed at its canvas position.
  std::vector<uint8_t> big(8 * 8), part(4 * 4);
  // Gives 1, 5, 9 up to 253, never 0 or 255, since the noise leaves those two ends alone.
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = uint8_t(1 + i * 4 % 254);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      part[r * 4 + c] = big[(r + 2) * 8 + c + 3];
  const std::vector<uint8_t> before = big;
  auto noise = PaintTipFilterPaint<decltype(&RefBNApplyTipNoise)>(kBNApplyTipNoise);
  noise(big.data(), 100, 200, 8, 8, 8, 77, 0);
  EXPECT_EQ(big, before);
  noise(big.data(), 100, 200, 8, 8, 8, 77, 200);
  // The part began at row 2, column 3 of big, so its canvas position is 100 + 2, 200 + 3. Its row
  // bytes are 4 instead of 8, which must not affect the pattern.
  noise(part.data(), 102, 203, 4, 4, 4, 77, 200);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(part[r * 4 + c], big[(r + 2) * 8 + c + 3]);
  // Without this a noise that did nothing would pass the comparison above.
  EXPECT_NE(big, before);

  // Full strength: h = r; one sample worked out from its noise byte.
  uint8_t one[1] = {100};
  noise(one, 0, 0, 1, 1, 1, 5, 255);
  // At canvas position 0, 0 the two shifted terms are equal and cancel, which leaves the key: the
  // index is 5. The mask keeps any index below 16384.
  const uint32_t fx = 12345u, l = pNoiseData[(5u ^ (fx >> 3) ^ (fx >> 3)) & 0x3FFF];
  // Twice the sample 100 times the noise byte. The next expression divides by 255 with rounding: a
  // byte of 255 gives x = 51000 and the result 200, a byte of 0 gives 0.
  const uint32_t x = 200 * l;
  EXPECT_EQ(one[0], (x + 128 + (x + 128) / 256) / 256);

  // Zero and full scale never change at any depth.
  uint8_t ends8[2] = {0, 255};
  noise(ends8, 3, 4, 1, 2, 2, 9, 255);
  EXPECT_EQ(ends8[0], 0);
  EXPECT_EQ(ends8[1], 255);
  uint16_t ends16[3] = {0, 32768, 20000};
  PaintTipFilterPaint<decltype(&RefBNApplyTipNoise16)>(kBNApplyTipNoise16)(ends16, 3, 4, 1, 3, 6, 9, 255);
  EXPECT_EQ(ends16[0], 0);
  EXPECT_EQ(ends16[1], 32768);
  // The exact value depends on the noise table, so only the upper limit is checked.
  EXPECT_LE(ends16[2], 32768);
  float endsF[2] = {0.0f, 1.0f};
  // Strength is a float here, with 1.0 as full, while the 16-bit form still takes 0 to 255.
  PaintTipFilterPaint<decltype(&RefBNApplyTipNoise32)>(kBNApplyTipNoise32)(endsF, 3, 4, 1, 2, 8, 9, 1.0f);
  EXPECT_EQ(endsF[0], 0.0f);
  EXPECT_EQ(endsF[1], 1.0f);
}

} // namespace
