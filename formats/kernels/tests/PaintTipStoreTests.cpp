// PaintTipStoreTests.cpp - the paint table, tip records, fills, rectangle loads and saves, grey and
// bit tips.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// The caller supplies the function type; nothing checks it against the slot, so type and constant
// must be changed together.
template <typename Fn> Fn PaintTipStorePaint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

class KernelsPaintTipStore : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsPaintTipStore, DirectoryFindsTheTable) {
  const BNSuiteRecord* r = BNSuiteRecordForCode(BNFourCC("pntg"));
  // Must stop the test on failure, because the record is read through r below.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->version, 11);
  EXPECT_EQ(r->slotCount, 147);
  EXPECT_EQ(r->table, BNPaint);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("pntg"), 11), BNPaint);
  // The version has to match exactly; an older number gets no table.
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("pntg"), 10), nullptr);
  // Slots 0 to 139 are filled and the last seven of the 147 are empty. Filling one of those means
  // moving the boundary in both loops.
  for (int slot = 0; slot < 140; ++slot)
    EXPECT_NE(BNPaint[slot], nullptr) << slot;
  for (int slot = 140; slot < 147; ++slot)
    EXPECT_EQ(BNPaint[slot], nullptr) << slot;
}

TEST_F(KernelsPaintTipStore, DefineAndFind) {
  // Fixes the memory layout: rows follows the base pointer directly, and five 4-byte fields lie
  // between it and depth. With 8-byte pointers the offsets are 8 and 28.
  static_assert(offsetof(TipSet, rows) == sizeof(void*) &&
                offsetof(TipSet, depth) == sizeof(void*) + 20);
  // Left unset, since only addresses inside it are compared.
  uint8_t buffer[1000];
  TipSet record;
  PaintTipStorePaint<decltype(&RefBNDefineTips)>(kBNDefineTips)(buffer, 10, 77, 10, -5, 16, &record);
  EXPECT_EQ(record.base, buffer);
  EXPECT_EQ(record.rows, 10);
  EXPECT_EQ(record.userValue1, 77);
  EXPECT_EQ(record.rowBytes, 10);
  EXPECT_EQ(record.userValue2, -5);
  // 10 rows of 10 bytes. Row bytes are already in bytes, so the depth of 16 does not enter, and
  // both user values are stored unchanged.
  EXPECT_EQ(record.tipBytes, 100);
  EXPECT_EQ(record.depth, 16);

  void* start = nullptr;
  int32_t rowBytes = 0;
  int16_t depth = 0;
  PaintTipStorePaint<decltype(&RefBNFindTip)>(kBNFindTip)(3, &start, &rowBytes, &depth, &record);
  // Tip 3 begins at 3 * 100 bytes.
  EXPECT_EQ(start, buffer + 300);
  EXPECT_EQ(rowBytes, 10);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(PaintTipStorePaint<decltype(&RefBNPaintDirect)>(kBNPaintDirect)(), 0);
}

// The fill at each depth; a float fill does not go on to write bytes.
TEST_F(KernelsPaintTipStore, SetTipAtEveryDepth) {
  // Room for three tips of 2 x 8 bytes. The 0xEE filling reveals any write outside the tip that is
  // being set.
  std::vector<uint8_t> buffer(3 * 16, 0xEE);
  TipSet record;
  RefBNDefineTips(buffer.data(), 2, 0, 8, 0, 16, &record);
  PaintTipStorePaint<decltype(&RefBNSetTip)>(kBNSetTip)(1, 255, &record);
  uint16_t shorts[8];
  // The store is made of bytes, so samples are copied out instead of being read through a cast
  // pointer.
  memcpy(shorts, &buffer[16], 16);
  for (uint16_t s : shorts)
    EXPECT_EQ(s, 32768);
  // The last byte before tip 1 and the first one after it.
  EXPECT_EQ(buffer[15], 0xEE);
  EXPECT_EQ(buffer[32], 0xEE);
  RefBNSetTip(1, 128, &record);
  memcpy(shorts, &buffer[16], 16);
  // 128 * 32768 / 255 = 16448.3, rounded to 16448.
  EXPECT_EQ(shorts[0], 16448);

  // The same memory under a new depth. The record alone says how samples are read, and the earlier
  // contents stay in place.
  RefBNDefineTips(buffer.data(), 2, 0, 8, 0, 32, &record);
  RefBNSetTip(0, 255 + 256, &record); // only the low byte counts
  float floats[4];
  memcpy(floats, buffer.data(), 16);
  for (float f : floats)
    EXPECT_EQ(f, 1.0f);
  // 16448 is 0x4040, so this byte is 0x40 in either byte order.
  EXPECT_EQ(buffer[16 + 0], 0x40); // tip 1 kept the 16-bit fill of 16448
  PaintTipStorePaint<decltype(&RefBNSetTipFloat)>(kBNSetTipFloat)(1, 0.25f, &record);
  memcpy(floats, &buffer[16], 16);
  for (float f : floats)
    EXPECT_EQ(f, 0.25f);

  RefBNDefineTips(buffer.data(), 2, 0, 8, 0, 8, &record);
  RefBNSetTip(2, 0x1FF, &record);
  for (int i = 32; i < 48; ++i)
    EXPECT_EQ(buffer[i], 255);
  // The float 0.25 is 0x3E800000; its highest byte comes last in little-endian memory.
  EXPECT_EQ(buffer[31], 0x3E); // tip 1 kept its float 0.25
}

// Counts the calls of slot 3 while installed.
struct PaintTipStoreFlushLog {
  static inline std::vector<std::pair<int32_t, int32_t>> calls;
  static void Record(int32_t first, int32_t tips, const TipSet*) {
    calls.emplace_back(first, tips);
  }
  PaintTipStoreFlushLog() {
    calls.clear();
    saved = BNPaint[kBNFlushTips];
    BNSetSlot(BNPaint, kBNFlushTips, &Record);
  }
  // Runs also when an ASSERT leaves the test early, so later tests find the original procedure in
  // the slot.
  ~PaintTipStoreFlushLog() { BNPaint[kBNFlushTips] = saved; }
  BNProc saved;
};

TEST_F(KernelsPaintTipStore, LoadAndSaveRectangles) {
  // Float tips at column 5: every plane 20 bytes into the row.
  std::vector<uint8_t> tips(4 * 2 * 64, 0);
  TipSet record;
  RefBNDefineTips(tips.data(), 2, 0, 64, 0, 32, &record);
  const float s0[2] = {0.5f, 0.25f}, s1[2] = {0.125f, 1.0f}, s2[2] = {0.75f, 0.0625f};
  {
    PaintTipStoreFlushLog log;
    PaintTipStorePaint<decltype(&RefBNLoad3Tips)>(kBNLoad3Tips)(1, 1, 5, 1, 2, s0, s1, s2, 8, 32, &record);
    ASSERT_EQ(log.calls.size(), 1u);
    // Three planes are announced by a single flush covering tips 1 to 3.
    EXPECT_EQ(log.calls[0], std::make_pair(1, 3));
  }
  const float* plane[] = {s0, s1, s2};
  for (int k = 0; k < 3; ++k) {
    float got[2];
    // For k = 0 this is 128 + 64 + 20 = 212: tip 1, row 1, column 5 at four bytes a sample.
    memcpy(got, &tips[(1 + k) * 128 + 64 + 20], 8);
    EXPECT_EQ(got[0], plane[k][0]) << k;
    EXPECT_EQ(got[1], plane[k][1]) << k;
  }
  float d0[2] = {}, d1[2] = {}, d2[2] = {};
  PaintTipStorePaint<decltype(&RefBNSave3Tips)>(kBNSave3Tips)(1, 1, 5, 1, 2, d0, d1, d2, 8, 32, &record);
  EXPECT_EQ(d1[1], 1.0f);
  EXPECT_EQ(d2[0], 0.75f);

  // The four-plane load takes the column as bytes at depth 32, doubles it at 16.
  const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  std::fill(tips.begin(), tips.end(), 0);
  PaintTipStorePaint<decltype(&RefBNLoad4Tips)>(kBNLoad4Tips)(0, 0, 3, 1, 1, a, b, a, b, 4, 32, &record);
  // Column 3 starts at byte 3 here, not at 12, though a whole sample of four bytes is copied. The
  // last byte of b therefore lands at offset 6 of tip 3.
  EXPECT_EQ(tips[3], 1);
  EXPECT_EQ(tips[128 + 3], 5);
  EXPECT_EQ(tips[3 * 128 + 6], 8);
  // Cleared so that bytes of the previous load cannot satisfy the next checks.
  std::fill(tips.begin(), tips.end(), 0);
  RefBNLoad4Tips(0, 0, 3, 1, 2, a, b, a, b, 4, 16, &record);
  // Two samples of two bytes from offset 3 * 2 = 6 fill bytes 6 to 9, and byte 10 stays untouched.
  EXPECT_EQ(tips[6], 1);
  EXPECT_EQ(tips[9], 4);
  EXPECT_EQ(tips[10], 0);
  uint8_t out[4][4] = {};
  PaintTipStorePaint<decltype(&RefBNSave4Tips)>(kBNSave4Tips)(0, 0, 3, 1, 2, out[0], out[1], out[2], out[3], 4,
                                                 16, &record);
  EXPECT_EQ(memcmp(out[3], b, 4), 0);

  // 8-bit single plane: a two-row rectangle at its row bytes.
  RefBNDefineTips(tips.data(), 4, 0, 16, 0, 8, &record);
  const uint8_t src[2][3] = {{9, 8, 7}, {6, 5, 4}};
  PaintTipStorePaint<decltype(&RefBNLoadTip)>(kBNLoadTip)(2, 1, 4, 2, 3, src, 3, 8, &record);
  EXPECT_EQ(tips[2 * 64 + 16 + 4], 9);
  // The last source sample: tip 2, row 2, column 6. The source advances by 3 bytes a row while the
  // tip advances by 16.
  EXPECT_EQ(tips[2 * 64 + 32 + 6], 4);
  uint8_t back[2][3] = {};
  PaintTipStorePaint<decltype(&RefBNSaveTip)>(kBNSaveTip)(2, 1, 4, 2, 3, back, 3, 8, &record);
  EXPECT_EQ(memcmp(back, src, 6), 0);
}

TEST_F(KernelsPaintTipStore, GreyAndBitTips) {
  uint8_t tips[2 * 16] = {};
  TipSet record;
  RefBNDefineTips(tips, 2, 0, 8, 0, 8, &record);
  const uint8_t r[2] = {255, 100}, g[2] = {255, 50}, b[2] = {255, 200}, k[2] = {255, 128};
  PaintTipStorePaint<decltype(&RefBNLoadRGBTip)>(kBNLoadRGBTip)(0, 0, 1, 1, 2, r, g, b, 2, &record);
  EXPECT_EQ(tips[1], 255);
  // The weights add up to 16384, so white stays 255. Adding 8192 before the shift rounds to
  // nearest; here the result is 81.
  EXPECT_EQ(tips[2], (4915 * 100 + 9667 * 50 + 1802 * 200 + 8192) >> 14);
  PaintTipStorePaint<decltype(&RefBNLoadCMYKTip)>(kBNLoadCMYKTip)(1, 1, 0, 1, 2, r, g, b, k, 2, &record);
  EXPECT_EQ(tips[16 + 8], 255);
  const int grey = (4915 * 100 + 9667 * 50 + 1802 * 200 + 8192) >> 14, t = 128 * grey + 128;
  // Grey times k over 255, rounded: t = 128 * 81 + 128 = 10496, then (10496 + 41) >> 8 = 41.
  EXPECT_EQ(tips[16 + 9], (t + t / 256) >> 8);

  const uint8_t bits[1] = {0x80};
  {
    PaintTipStoreFlushLog log;
    PaintTipStorePaint<decltype(&RefBNLoadBitTip)>(kBNLoadBitTip)(1, 0, 0, 1, 8, bits, 0, 1, &record);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(1, 1));
  }
  // The highest bit is the leftmost sample, and a set bit means 0 while a clear bit means 255.
  const uint8_t expect[8] = {0, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(memcmp(tips + 16, expect, 8), 0);
  tips[0] = 200;
  tips[1] = 50;
  uint8_t packed[1] = {0};
  PaintTipStorePaint<decltype(&RefBNSaveBitTip)>(kBNSaveBitTip)(0, 0, 0, 1, 2, packed, 0, 1, &record);
  // The same polarity on the way back: 200 leaves its bit clear, and 50 sets the second bit from
  // the top.
  EXPECT_EQ(packed[0], 0x40);
}

} // namespace
