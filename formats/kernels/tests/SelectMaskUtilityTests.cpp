// SelectMaskUtilityTests.cpp - mask tests, outlines, mask bitmaps, ellipses, replication, defringing, extractors.
#include "formats/kernels/select/BNSelect.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

bool SelectMaskUtilityBit(const uint8_t* row, int i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

TEST(KernelsSelectMaskUtility, EveryKernelSlotIsFilled) {
  for (int slot = 0; slot < 123; ++slot) {
    if (slot == 44 || slot == 121 || slot == 122)
      EXPECT_EQ(BNSelect[slot], nullptr) << slot;
    else
      EXPECT_NE(BNSelect[slot], nullptr) << slot;
  }
}

TEST(KernelsSelectMaskUtility, MaskClasses) {
  struct Case {
    std::vector<uint8_t> plane;
    int rows, columns, expect;
  };
  const Case cases[] = {
      {{128, 128, 128, 128}, 2, 2, kBNMaskAboveHalf}, {{127, 128}, 1, 2, kBNMaskMixed},
      {{255, 255, 255}, 1, 3, kBNMaskFull},           {{0, 0, 0, 0}, 2, 2, kBNMaskEmpty},
      {{1, 1, 1, 1}, 2, 2, kBNMaskBelowHalf},         {{0, 127}, 1, 2, kBNMaskBelowHalf},
      {{255, 128}, 2, 1, kBNMaskAboveHalf},           {{9}, 0, 1, kBNMaskEmpty},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BNSlot<decltype(&RefBNTestMask)>(BNSelect, kBNTestMask)(c.plane.data(), c.rows, c.columns, c.columns),
              c.expect)
        << int(c.plane[0]);
  // Rows are tested at their row bytes: the padding byte 0 is not read.
  const uint8_t padded[4] = {200, 0, 255, 0};
  EXPECT_EQ(RefBNTestMask(padded, 2, 1, 2), kBNMaskAboveHalf);

  const float full[2] = {1.0f, 1.0f}, half[2] = {0.5f, 0.5f}, mixed[2] = {0.5f, 0.49f};
  EXPECT_EQ(RefBNTestMaskFloat(full, 1, 2, 8), kBNMaskFull);
  EXPECT_EQ(RefBNTestMaskFloat(half, 1, 2, 8), kBNMaskAboveHalf);
  EXPECT_EQ(RefBNTestMaskFloat(mixed, 1, 2, 8), kBNMaskMixed);
  const uint16_t deep[2] = {32768, 16384}, low[2] = {16383, 0};
  EXPECT_EQ(RefBNTestMaskDeep(deep, 1, 2, 4), kBNMaskAboveHalf);
  EXPECT_EQ(RefBNTestMaskDeep(deep, 1, 1, 4), kBNMaskFull);
  EXPECT_EQ(RefBNTestMaskDeep(low, 1, 2, 4), kBNMaskBelowHalf);
}

TEST(KernelsSelectMaskUtility, Outline) {
  // A solid 3 x 3 block of 255 in a border of 0; the rectangle is the block.
  uint8_t src[5][5] = {};
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 4; ++c) src[r][c] = 255;
  uint8_t bits[3][2];
  memset(bits, 0xFF, sizeof bits);
  RefBNFindOutline(&src[1][1], bits, 3, 3, 5, 2, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(SelectMaskUtilityBit(bits[r], c), !(r == 1 && c == 1)) << r << c;
  EXPECT_EQ(bits[0][1], 0);  // cleared beyond the columns

  // Mode 0 looks at the half level, other modes at 0.
  uint8_t soft[3][4] = {{0, 0, 0, 0}, {0, 50, 200, 0}, {0, 0, 0, 0}};
  uint8_t b1[1];
  RefBNFindOutline(&soft[1][1], b1, 1, 2, 4, 1, 0);
  EXPECT_EQ(b1[0], 0x40);  // only 200, and it touches 50 and 0
  RefBNFindOutline(&soft[1][1], b1, 1, 2, 4, 1, 0x101);
  EXPECT_EQ(b1[0], 0xC0);
}

TEST(KernelsSelectMaskUtility, DropMask) {
  uint8_t dst[3] = {100, 100, 200};
  const uint8_t src[3] = {150, 150, 150};
  RefBNDropMask(src, dst, 1, 1, 1, 1, 0);
  EXPECT_EQ(dst[0], 0);
  RefBNDropMask(src + 1, dst + 1, 1, 2, 2, 2, 0x200 | 1);
  EXPECT_EQ(dst[1], 0);   // 100 - 105
  EXPECT_EQ(dst[2], 95);  // 200 - 105
}

TEST(KernelsSelectMaskUtility, MaskBitmap) {
  // Scale 1: one bit per source pixel below the threshold, from bit 3 on; no rows copied.
  const uint8_t src[4] = {10, 200, 99, 100};
  uint8_t bits[2][2];
  memset(bits, 0xFF, sizeof bits);
  RefBNFindMask2(src, bits, 1, 4, 3, 1, 4, 2, 100, 0, 1);
  EXPECT_EQ(bits[0][0], 0xEB);  // bits 3 and 5 cleared
  EXPECT_EQ(bits[0][1], 0xFF);
  EXPECT_EQ(bits[1][0], 0xFF);

  // Scale 2, inverted, every second source byte: each marked pixel clears a 2 x 2 block.
  const uint8_t inter[6] = {250, 0, 10, 0, 100, 0};  // 250 > 255 - 100, 10 and 100 not
  uint8_t big[4][1];
  memset(big, 0xFF, sizeof big);
  RefBNFindMask2(inter, big, 1, 3, 0, 2, 6, 1, 100, 1, 2);
  EXPECT_EQ(big[0][0], 0x3F);
  EXPECT_EQ(big[1][0], 0x3F);
  EXPECT_EQ(big[2][0], 0xFF);
}

TEST(KernelsSelectMaskUtility, Ellipse) {
  uint8_t e[10][10];
  RefBNEllipseSection(e, 10, 10, 10, 10, 10, 0, 0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(e[r][c], e[9 - r][c]) << r << c;
      EXPECT_EQ(e[r][c], e[r][9 - c]) << r << c;
      EXPECT_EQ(e[r][c], e[c][r]) << r << c;
    }
  EXPECT_EQ(e[0][0], 0);
  EXPECT_EQ(e[4][4], 255);
  EXPECT_EQ(e[4][5], 255);
  EXPECT_GT(e[0][4], 0);  // the top edge pixels are partly covered
  EXPECT_LT(e[0][4], 255);
  // A section matches the same pixels of the whole.
  uint8_t part[3][4];
  RefBNEllipseSection(part, 3, 4, 4, 10, 10, 2, 5);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(part[r][c], e[2 + r][5 + c]);
  // Elongated: 4 rows by 20 columns, middle rows full in the middle.
  uint8_t wide[4][20];
  RefBNEllipseSection(wide, 4, 20, 20, 4, 20, 0, 0);
  EXPECT_EQ(wide[1][10], 255);
  EXPECT_EQ(wide[0][0], 0);
}

TEST(KernelsSelectMaskUtility, Replicate) {
  const uint8_t src[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  uint8_t dst[5][5];
  memset(dst, 0, sizeof dst);
  RefBNReplicate(src, dst, 5, 5, 1, 1, 3, 5, 2);
  const uint8_t expect[5][5] = {
      {1, 2, 2, 3, 3}, {4, 5, 5, 6, 6}, {4, 5, 5, 6, 6}, {7, 8, 8, 9, 9}, {7, 8, 8, 9, 9}};
  EXPECT_EQ(memcmp(dst, expect, sizeof dst), 0);
  // No phase: whole blocks, then a partial last block of one column and row.
  RefBNReplicate(src, dst, 3, 3, 0, 0, 3, 5, 2);
  const uint8_t expect2[3][3] = {{1, 1, 2}, {1, 1, 2}, {4, 4, 5}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dst[r][c], expect2[r][c]) << r << c;
}

TEST(KernelsSelectMaskUtility, Defringe) {
  // Values 255, 0, 0 with colours A, B, C along one line.
  uint8_t values[3] = {255, 0, 0}, colours[3] = {'A', 'B', 'C'};
  RefBNDefringeRect(values, colours, 1, 3, 3, 1);
  EXPECT_EQ(std::vector<uint8_t>(values, values + 3), (std::vector<uint8_t>{255, 254, 253}));
  EXPECT_EQ(std::vector<uint8_t>(colours, colours + 3), (std::vector<uint8_t>{'A', 'A', 'A'}));
  // Two lines down the columns of a 3 x 2 plane; a higher value takes over, 1 spreads unchanged.
  uint8_t v2[3][2] = {{1, 50}, {0, 200}, {0, 10}}, c2[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  RefBNDefringeRect(v2, c2, 2, 3, 1, 2);
  EXPECT_EQ(v2[1][0], 1);
  EXPECT_EQ(v2[2][0], 1);
  EXPECT_EQ(c2[2][0], 1);
  EXPECT_EQ(v2[1][1], 200);
  EXPECT_EQ(v2[2][1], 199);
  EXPECT_EQ(c2[2][1], 4);
  // Fewer than two positions: nothing.
  uint8_t one[1] = {0}, oneColour[1] = {9};
  RefBNDefringeRect(one, oneColour, 1, 1, 1, 1);
  EXPECT_EQ(oneColour[0], 9);

  uint16_t dv[3] = {32768, 0, 40000}, dc[3] = {11, 22, 33};
  RefBNDefringeRectDeep(dv, dc, 1, 3, 6, 2);
  EXPECT_EQ(dv[1], 32640);
  EXPECT_EQ(dc[1], 11);
  EXPECT_EQ(dv[2], 40000);
  EXPECT_EQ(dc[2], 33);
  float fv[3] = {1.0f, 0.0f, 0.5f};
  uint32_t fc[3] = {0xAABBCCDD, 1, 2};
  RefBNDefringeRectFloat(fv, fc, 1, 3, 12, 4);
  EXPECT_FLOAT_EQ(fv[1], 255.0f / 256.0f);
  EXPECT_FLOAT_EQ(fv[2], 254.0f / 256.0f);
  EXPECT_EQ(fc[2], 0xAABBCCDDu);
}

TEST(KernelsSelectMaskUtility, Extractors) {
  const uint8_t r[4] = {255, 100, 128, 10}, g[4] = {0, 100, 0, 50}, b[4] = {0, 0, 0, 80};
  uint8_t out[4];
  CPrimaryRGBExtractor(r, g, b, out, 1, 4, 4, 4);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 192);
  EXPECT_EQ(out[3], 0);
  CSecondaryRGBExtractor(r, g, b, out, 1, 4, 4, 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 40 + 27);  // lo 50, hi 80: 40 + round(40 * 175 / 255)

  const uint16_t dr[2] = {32768, 16384}, dz[2] = {0, 0}, dg[2] = {0, 24576};
  uint16_t dout[2];
  CPrimaryRGBExtractorDeep(dr, dz, dz, dout, 1, 2, 4, 4);
  EXPECT_EQ(dout[0], 32768);
  EXPECT_EQ(dout[1], 16384 + 8192);
  CSecondaryRGBExtractorDeep(dz, dg, dg, dout, 1, 2, 4, 4);
  EXPECT_EQ(dout[0], 0);
  EXPECT_EQ(dout[1], 24576 + 6144);

  std::vector<uint8_t> t1(256), t2(256, 255), t3(256, 255);
  for (int i = 0; i < 256; ++i) t1[size_t(i)] = uint8_t(255 - i);
  t3[80] = 20;
  CExtractMask(r, g, b, out, t1.data(), t2.data(), t3.data(), 1, 4, 4, 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 155);
  EXPECT_EQ(out[3], 20);

  // Deep tables of 4097 entries: 32768 reads entry 4096 exactly, others interpolate.
  std::vector<uint16_t> d1(4097), d2(4097, 60000), d3(4097, 60000);
  for (size_t k = 0; k < d1.size(); ++k) d1[k] = uint16_t(k * 2);
  d1[4096] = 12345;
  const uint16_t v1[3] = {32768, 12, 32767}, v2[3] = {0, 0, 0};
  uint16_t dm[3];
  CExtractMaskDeep(v1, v2, v2, dm, d1.data(), d2.data(), d3.data(), 1, 3, 6, 6);
  EXPECT_EQ(dm[0], 12345);
  EXPECT_EQ(dm[1], 3);  // entries 2 and 4, f = 4: 2 + (4 * 2 + 4) / 8
  EXPECT_EQ(dm[2], 8190 + ((7 * (12345 - 8190) + 4) >> 3));
  // Values beyond full scale read the last entry rather than past the table.
  const uint16_t over[1] = {40000};
  CExtractMaskDeep(over, v2, v2, dm, d1.data(), d2.data(), d3.data(), 1, 1, 2, 2);
  EXPECT_EQ(dm[0], 12345);
}

}  // namespace
