// RasterizerTests.cpp - block reductions and expansion between pixels and sub-pixels.
#include "formats/kernels/path/BNRasterizer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Checks block reduction and expansion of byte planes by calling the BNRasterizer table. Small
// blocks with hand-worked results pin down the arithmetic; a random plane is then expanded and
// summed back, so the two directions check one another. Row lengths are passed apart from column
// counts, which lets the planes carry padding.
template <typename Fn>
Fn RasterizerSlot(int slot) {
  return BNSlot<Fn>(BNRasterizer, slot);
}

TEST(KernelsRasterizerTest, ReductionsOfOneBlock) {
  const uint8_t counting[4] = {1, 2, 3, 4}, hundreds[4] = {100, 100, 100, 100};
  uint8_t out = 0;
  RasterizerSlot<decltype(&CTotalDown)>(kBNTotalDown)(counting, &out, 1, 1, 2, 1, 2, 2);
  EXPECT_EQ(out, 10);
  RasterizerSlot<decltype(&CTotalDown)>(kBNTotalDown)(hundreds, &out, 1, 1, 2, 1, 2, 2);
  EXPECT_EQ(out, 144);  // 400 modulo 256

  // The averaging slot divides by table lookup on the block's sum. Four bytes sum to at most 1020,
  // hence 255 * 4 + 1 entries; here 10 gives 10 / 4 = 2, cut down.
  std::vector<uint8_t> quarter(255 * 4 + 1);
  for (size_t i = 0; i < quarter.size(); ++i) quarter[i] = uint8_t(i / 4);
  RasterizerSlot<decltype(&CAverageDown)>(kBNAverageDown)(counting, &out, 1, 1, 2, 1, 2, 2, quarter.data());
  EXPECT_EQ(out, 2);

  // The mask byte is the number of leading samples to average: two gives (100 + 50) / 2 = 75 and
  // ignores the 255s. Four gives 10 / 4 rounded up to 3, and zero leaves the output alone.
  const uint8_t partly[4] = {100, 50, 255, 255};
  const uint8_t two = 2, four = 4, none = 0;
  RasterizerSlot<decltype(&CAverageViaMask)>(kBNAverageViaMask)(partly, &out, &two, 1, 1, 2, 1, 1, 2, 2);
  EXPECT_EQ(out, 75);
  RasterizerSlot<decltype(&CAverageViaMask)>(kBNAverageViaMask)(counting, &out, &four, 1, 1, 2, 1, 1, 2, 2);
  EXPECT_EQ(out, 3);
  out = 99;
  RasterizerSlot<decltype(&CAverageViaMask)>(kBNAverageViaMask)(counting, &out, &none, 1, 1, 2, 1, 1, 2, 2);
  EXPECT_EQ(out, 99);
}

TEST(KernelsRasterizerTest, ExpandThenReduceOverPlanes) {
  const uint8_t seven = 7;
  uint8_t block[6] = {};
  RasterizerSlot<decltype(&CExpandUp)>(kBNExpandUp)(&seven, block, 1, 1, 1, 3, 3, 2);
  for (uint8_t b : block) EXPECT_EQ(b, 7);

  // A 3 x 5 plane with padded rows, expanded 4 x 3 and summed back.
  std::mt19937 rng(79);
  const int32_t rows = 3, columns = 5, hf = 4, vf = 3, srcRowBytes = 7, bigRowBytes = columns * hf + 2;
  std::vector<uint8_t> plane(size_t(rows * srcRowBytes));
  // Values stop at 20, so a block's sum is at most 20 * 12 = 240 and does not wrap.
  for (uint8_t& p : plane) p = uint8_t(rng() % 21);
  // The fill value shows whether the two padding bytes at the end of a row, columns 20 and 21, are
  // left untouched.
  std::vector<uint8_t> big(size_t(rows * vf * bigRowBytes), 0xEE);
  RasterizerSlot<decltype(&CExpandUp)>(kBNExpandUp)(plane.data(), big.data(), rows, columns, srcRowBytes, bigRowBytes, hf, vf);
  for (int32_t y = 0; y < rows * vf; ++y)
    for (int32_t x = 0; x < bigRowBytes; ++x)
      ASSERT_EQ(big[size_t(y * bigRowBytes + x)], x < columns * hf ? plane[size_t(y / vf * srcRowBytes + x / hf)] : 0xEE);
  std::vector<uint8_t> sums(size_t(rows * columns));
  RasterizerSlot<decltype(&CTotalDown)>(kBNTotalDown)(big.data(), sums.data(), rows, columns, bigRowBytes, columns, hf, vf);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      EXPECT_EQ(sums[size_t(r * columns + c)], uint8_t(plane[size_t(r * srcRowBytes + c)] * hf * vf));

  // Nothing happens for empty counts or blocks.
  uint8_t untouched = 5;
  // The calls pass in turn a zero block width, zero rows and a negative column count.
  RasterizerSlot<decltype(&CExpandUp)>(kBNExpandUp)(&seven, &untouched, 1, 1, 1, 1, 0, 1);
  RasterizerSlot<decltype(&CTotalDown)>(kBNTotalDown)(&seven, &untouched, 0, 1, 1, 1, 1, 1);
  RasterizerSlot<decltype(&CAverageViaMask)>(kBNAverageViaMask)(&seven, &untouched, &seven, 1, -1, 1, 1, 1, 1, 1);
  EXPECT_EQ(untouched, 5);

  const BNSuiteRecord* r = BNSuiteRecordForCode(BNFourCC("rast"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->version, 3);
  EXPECT_EQ(r->table, BNRasterizer);
  for (int slot = 0; slot < 4; ++slot) EXPECT_NE(BNRasterizer[slot], nullptr);
}

}  // namespace
