// PaintMipMapSampleTests.cpp - sampling built brush maps: bilinear rules, level blends,
// compositing, blocks, threads.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"

#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

namespace {

template <typename Fn> Fn PaintMipMapSamplePaint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

/// A built map of rows x columns T samples, every interior sample `fill`.
template <typename T> struct Map {
  Map(int32_t rows, int32_t columns, T fill) : source(size_t(rows) * columns, fill) {
    const int32_t depth = int32_t(sizeof(T)) * 8;
    int32_t scratchBytes = 0;
    const int32_t bytes = RefBNMipMapSize(&scratchBytes, rows, columns, depth, 1);
    block.assign(size_t(bytes + 7) / 8, 0);
    scratch.assign(size_t(scratchBytes), 0);
    const void* sources[] = {source.data()};
    RefBNDefineMipMap(block.data(), scratch.data(), columns * int32_t(sizeof(T)), 0, rows, columns,
                      depth, 1, sources);
    RefBNInstallMipMap(map(), 1, maps);
  }
  BNMipMap* map() { return reinterpret_cast<BNMipMap*>(block.data()); }
  /// Sample (r, c) of a level of plane 0, borders included.
  T& at(int level, int r, int c) {
    return *reinterpret_cast<T*>(map()->levelData[level] + r * map()->levelRowBytes[level] +
                                 c * int(sizeof(T)));
  }
  /// Sets every interior sample of a level.
  void FillLevel(int level, T v) {
    for (int r = 0; r < map()->levelSize[level][0]; ++r)
      for (int c = 0; c < map()->levelSize[level][1]; ++c)
        at(level, r, c) = v;
  }
  std::vector<T> source;
  std::vector<uint64_t> block;
  std::vector<uint8_t> scratch;
  BNMipMap* maps[2] = {};
};

constexpr int32_t kPixel = 65536;

TEST(KernelsPaintMipMapSample, BilinearRulesAtLevelZero) {
  Map<uint8_t> m(8, 8, 0);
  for (int r : {2, 3}) {
    m.at(0, r, 5) = 10;
    m.at(0, r, 6) = 20;
  }
  auto get = PaintMipMapSamplePaint<decltype(&RefBNGetIntraLevelMipMapPixels)>(kBNGetIntraLevelMipMapPixels);
  uint8_t out[2] = {};
  get(out, 1, 0, 0, 1, 5 * kPixel + 32768, 0, 2 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 15);
  // Fraction 0: 10 when the right neighbour is not smaller; towards a
  // smaller one by a step, except in the exact copy along a row.
  get(out, 1, 0, 0, 1, 5 * kPixel, 0, 2 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 10);
  m.at(0, 2, 6) = m.at(0, 3, 6) = 5;
  get(out, 1, 0, 0, 1, 5 * kPixel, 2 * kPixel, 2 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 9);
  get(out, 1, 0, 0, 2, 5 * kPixel, kPixel, 2 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 5);
  // X = -1 blends the left border (0) with column 0; beyond it the sample is 0.
  m.at(0, 2, 0) = m.at(0, 3, 0) = 200;
  get(out, 1, 0, 0, 2, -kPixel / 2, -kPixel, 2 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 200 * 129 / 256);
  EXPECT_EQ(out[1], 0);

  // 16-bit: fx = 255 gives the right neighbour; float: fx = 0 the left one.
  Map<uint16_t> d(4, 4, 0);
  d.at(0, 1, 1) = d.at(0, 2, 1) = 1000;
  d.at(0, 1, 2) = d.at(0, 2, 2) = 3000;
  uint16_t o16[1] = {};
  PaintMipMapSamplePaint<decltype(&RefBNGetIntraLevelU16MipMapPixels)>(kBNGetIntraLevelU16MipMapPixels)(
      o16, 1, 0, 0, 1, kPixel + 255 * 256, 0, kPixel, 0, 0, 0, d.maps);
  EXPECT_EQ(o16[0], 3000);
  Map<float> f(4, 4, 0.0f);
  f.at(0, 1, 1) = f.at(0, 2, 1) = 0.3f;
  f.at(0, 1, 2) = f.at(0, 2, 2) = 0.9f;
  float of[1] = {};
  PaintMipMapSamplePaint<decltype(&RefBNGetIntraLevel32MipMapPixels)>(kBNGetIntraLevel32MipMapPixels)(
      of, 1, 0, 0, 1, kPixel, 7, kPixel, 0, 0, 0, f.maps);
  EXPECT_EQ(of[0], 0.3f);
}

TEST(KernelsPaintMipMapSample, LevelBlendAndCompositing) {
  Map<uint8_t> m(16, 16, 0);
  m.FillLevel(1, 100);
  m.FillLevel(2, 200);
  // Level 1 at scale 24576: weight 128, so 100 + floor(100 * 129 / 256) = 150.
  uint8_t out[1] = {};
  const int32_t x = 6 * kPixel, y = 6 * kPixel;
  PaintMipMapSamplePaint<decltype(&RefBNGetInterLevelMipMapPixels)>(kBNGetInterLevelMipMapPixels)(
      out, 1, 1, 24576, 1, x, 0, y, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 150);
  // At level 1's own scale the weight is 0, at level 2's it is 255.
  RefBNGetInterLevelMipMapPixels(out, 1, 1, 32768, 1, x, 0, y, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 100);
  RefBNGetInterLevelMipMapPixels(out, 1, 1, 16384, 1, x, 0, y, 0, 0, 0, m.maps);
  EXPECT_EQ(out[0], 200);

  // Compositing 128 into 128 gives 192; out of range leaves the buffer alone.
  m.FillLevel(0, 128);
  uint8_t buffer[2] = {128, 128};
  PaintMipMapSamplePaint<decltype(&RefBNCompositeIntraLevelMipMapPixels)>(kBNCompositeIntraLevelMipMapPixels)(
      buffer, 1, 0, 0, 2, 4 * kPixel, 40 * kPixel, 4 * kPixel, 0, 0, 0, m.maps);
  EXPECT_EQ(buffer[0], 192);
  EXPECT_EQ(buffer[1], 128);
  uint8_t inter[1] = {128};
  PaintMipMapSamplePaint<decltype(&RefBNCompositeInterLevelMipMapPixels)>(kBNCompositeInterLevelMipMapPixels)(
      inter, 1, 1, 24576, 1, x, 0, y, 0, 0, 0, m.maps);
  uint8_t expect = 128;
  const uint32_t t = 150u * 127u + 128u;
  expect = uint8_t(expect + ((t + (t >> 8)) >> 8));
  EXPECT_EQ(inter[0], expect);

  // A row out of range on level L with dy = 0: the whole line is 0 even where
  // level L + 1 has samples.
  uint8_t line[3] = {9, 9, 9};
  RefBNGetInterLevelMipMapPixels(line, 1, 1, 16384, 3, x, kPixel, 18 * kPixel, 0, 0, 0,
                                 m.maps); // Y = 9 of 9 rows
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(line[2], 0);

  Map<uint16_t> d(4, 4, 0);
  d.FillLevel(0, 16384);
  uint16_t b16[1] = {16384};
  PaintMipMapSamplePaint<decltype(&RefBNCompositeIntraLevelU16MipMapPixels)>(kBNCompositeIntraLevelU16MipMapPixels)(
      b16, 1, 0, 0, 1, kPixel, 0, kPixel, 0, 0, 0, d.maps);
  EXPECT_EQ(b16[0], 24576);
  Map<float> f(4, 4, 0.0f);
  f.FillLevel(0, 0.5f);
  float bf[1] = {0.5f};
  PaintMipMapSamplePaint<decltype(&RefBNCompositeIntraLevel32MipMapPixels)>(kBNCompositeIntraLevel32MipMapPixels)(
      bf, 1, 0, 0, 1, kPixel, 0, kPixel, 0, 0, 0, f.maps);
  EXPECT_EQ(bf[0], 0.75f);
}

TEST(KernelsPaintMipMapSample, Blocks) {
  Map<uint8_t> m(4, 4, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.at(0, r, c) = uint8_t(10 + 10 * c);
  // Top-level move at x = -2: two zeros, then columns 0 and 1; a row above the level is 0.
  uint8_t out[3][4];
  memset(out, 0xAA, sizeof out);
  TipSet depth{};
  depth.depth = 8;
  PaintMipMapSamplePaint<decltype(&RefBNTopLevelPixelBlockMove)>(kBNTopLevelPixelBlockMove)(out, 1, 4, 3, -2, -1, 4,
                                                                           0, 0, &depth, m.maps);
  const uint8_t expect[3][4] = {{0, 0, 0, 0}, {0, 0, 10, 20}, {0, 0, 10, 20}};
  EXPECT_EQ(memcmp(out, expect, sizeof out), 0);
  // The record's depth sets the sample size: at 16 bits sample 1 starts two
  // bytes into the 8-bit row (column 2), and two samples take four bytes.
  uint8_t wide[4];
  depth.depth = 16;
  RefBNTopLevelPixelBlockMove(wide, 1, 2, 1, 1, 0, 4, 0, 0, &depth, m.maps);
  const uint8_t expectWide[4] = {30, 40, 0, 0};
  EXPECT_EQ(memcmp(wide, expectWide, 4), 0);

  // Fractionally shifted block: weights f / 256, so fraction 0 is exact.
  uint8_t frac[2][3];
  PaintMipMapSamplePaint<decltype(&RefBNGetFracShiftedMipMapPixelBlock)>(kBNGetFracShiftedMipMapPixelBlock)(
      frac, 1, 0, 0, 3, 2, 32768, 0, 3 * kPixel, 0, 3, 0, 0, m.maps);
  EXPECT_EQ(frac[0][0], 15);
  EXPECT_EQ(frac[0][2], 35);
  EXPECT_EQ(frac[1][0], 0); // row 4 is beyond the level
  RefBNGetFracShiftedMipMapPixelBlock(frac, 1, 0, 0, 3, 1, 2 * kPixel, 0, 0, 0, 3, 0, 0, m.maps);
  EXPECT_EQ(frac[0][0], 30);
  EXPECT_EQ(frac[0][1], 40);
  EXPECT_EQ(frac[0][2], 0); // column 4 is beyond the level

  // Intra block: rows by dy, columns by dx; a row out of range is 0.
  uint8_t block[2][2];
  PaintMipMapSamplePaint<decltype(&RefBNGetIntraLevelMipMapPixelBlock)>(kBNGetIntraLevelMipMapPixelBlock)(
      block, 1, 0, 0, 2, 2, kPixel + 255 * 256, 2 * kPixel, 2 * kPixel, 4 * kPixel, 2, 0, 0,
      m.maps);
  EXPECT_EQ(block[0][0], 30);
  EXPECT_EQ(block[0][1], 0); // the right border pulls column 3 to 0
  EXPECT_EQ(block[1][0], 0);
  Map<uint16_t> d(4, 4, 0);
  d.FillLevel(1, 500);
  d.FillLevel(2, 1000);
  uint16_t b16[2][2];
  PaintMipMapSamplePaint<decltype(&RefBNGetInterLevelU16MipMapPixelBlock)>(kBNGetInterLevelU16MipMapPixelBlock)(
      b16, 1, 1, 16384, 2, 2, kPixel, 0, kPixel, 8 * kPixel, 4, 0, 0, d.maps);
  EXPECT_EQ(b16[0][0], 1000);
  EXPECT_EQ(b16[1][0], 0);
}

// A built map is only read: two threads sampling it at once see what one
// thread sees.
TEST(KernelsPaintMipMapSample, TwoThreadsSampleOneMap) {
  Map<uint8_t> m(64, 64, 0);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c)
      m.source[size_t(r) * 64 + c] = uint8_t((r * 7 + c * 13) & 255);
  const void* sources[] = {m.source.data()};
  RefBNDefineMipMap(m.block.data(), m.scratch.data(), 64, 0, 64, 64, 8, 1, sources);
  auto sample = [&](std::vector<uint8_t>& out) {
    out.assign(48 * 48, 0);
    for (int pass = 0; pass < 50; ++pass)
      RefBNGetInterLevelMipMapPixelBlock(out.data(), 1, 1, 40000 + pass * 100, 48, 48,
                                         -3 * kPixel + pass * 777, 91000, -2 * kPixel, 89000, 48, 0,
                                         0, m.maps);
  };
  std::vector<uint8_t> reference, a, b;
  sample(reference);
  std::thread first([&] { sample(a); });
  std::thread second([&] { sample(b); });
  first.join();
  second.join();
  EXPECT_EQ(a, reference);
  EXPECT_EQ(b, reference);
}

} // namespace
