// PathMapTests.cpp - the path-map record, its bounds and sizes, clears, patterns, masks,
// two-map operations, highlights and stamps.
#include "formats/kernels/path/BNPath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace {

// Checks one-bit-per-pixel path maps by calling routines through the BNPath table, so a wrong
// table entry fails as well as a wrong result. The named functions just supply signatures, and
// some slots share one. TestMap holds a buffer and the record set up over it; a typical test fills
// the buffer, calls a slot and compares the bits with a pixel-by-pixel model or hand-worked bytes.
// Rectangles are in absolute pixels while Get counts from the map's top left, so the models
// convert between the two.
template <typename Fn>
Fn PathMapSlot(int slot) {
  return BNSlot<Fn>(BNPath, slot);
}

bool PathMapSame(const VRect& a, const VRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A map over exactly sized bits, set up through the table.
struct TestMap {
  std::unique_ptr<uint8_t[]> bits;
  size_t size = 0;
  BNPathMap map{};

  TestMap(const VRect& bounds, uint8_t fill = 0, intptr_t client = 0) {
    const int32_t width = bounds.right - bounds.left;
    // Rows are padded to 32-bit words: a width of 40 gives (40 + 31) >> 5 = 2 words, or 8 bytes.
    size = size_t(bounds.bottom - bounds.top) * size_t(((width + 31) >> 5) * 4);
    bits.reset(new uint8_t[size]);
    std::fill(bits.get(), bits.get() + size, fill);
    const VRect unit{0, 0, 1, 1};
    PathMapSlot<decltype(&CSetUpPathMap)>(kBNSetUpPathMap)(&bounds, &unit, &unit, bits.get(), client, &map);
  }
  // Read from the record, so Get steps by the length the set-up routine stored. Bit 7 is the
  // leftmost pixel: x = 10 is byte 1, shifted right by 5.
  int32_t RowBytes() const { return map.pixMap.rowBytes; }
  // Local pixel (y, x).
  bool Get(int32_t y, int32_t x) const { return (bits[y * RowBytes() + (x >> 3)] >> (7 - (x & 7))) & 1; }
  void Randomise(std::mt19937& rng) {
    for (size_t i = 0; i < size; ++i) bits[i] = uint8_t(rng());
  }
};

TEST(KernelsPathMapTest, RecordLayoutIsFixedWithNativePointers) {
  EXPECT_EQ(offsetof(BNPathMap, originV), 0u);
  EXPECT_EQ(offsetof(BNPathMap, originH), 4u);
  EXPECT_EQ(offsetof(BNPathMap, clientValue), 8u);
  EXPECT_EQ(offsetof(BNPathMap, pixMap), 16u);
  // A Scaling takes 32 bytes, so the second one starts at 48 and the record ends at 80, both plus
  // the pixel map's size. Padding would break these sums.
  EXPECT_EQ(offsetof(BNPathMap, pixelScaling), 16u + sizeof(BNPixMap));
  EXPECT_EQ(offsetof(BNPathMap, subPixelScaling), 48u + sizeof(BNPixMap));
  EXPECT_EQ(sizeof(BNPathMap), 80u + sizeof(BNPixMap));
  EXPECT_EQ(offsetof(BNPixMap, rowBytes), sizeof(void*));
  EXPECT_EQ(offsetof(BNPixMap, bounds), sizeof(void*) + 2);
  EXPECT_EQ(sizeof(Scaling), 32u);
}

TEST(KernelsPathMapTest, BoundsAndSizes) {
  VRect r{10, 10, 20, 20};
  // Rows 10..20 widen to 0..32, but columns 10..20 widen to -32..64, one word further on both
  // sides than the nearest multiples of 32.
  PathMapSlot<decltype(&CRoundPathMapBounds)>(kBNRoundPathMapBounds)(&r);
  EXPECT_TRUE(PathMapSame(r, VRect{0, -32, 32, 64}));
  const VPoint size{10, 10};
  EXPECT_EQ(PathMapSlot<decltype(&CMaxPathMapSize)>(kBNMaxPathMapSize)(&size), 576);
  EXPECT_EQ(PathMapSlot<decltype(&CPathMapSize)>(kBNPathMapSize)(&r), 384);

  VRect trim{0, 0, 100, 64};
  // 64 columns take 8 bytes a row, so 256 bytes hold 32 of the 100 rows. With 10000 bytes the 800
  // needed fit and the bottom stays.
  PathMapSlot<decltype(&CTrimPathMapBottom)>(kBNTrimPathMapBottom)(&trim, 256);
  EXPECT_EQ(trim.bottom, 32);
  trim.bottom = 100;
  PathMapSlot<decltype(&CTrimPathMapBottom)>(kBNTrimPathMapBottom)(&trim, 10000);
  EXPECT_EQ(trim.bottom, 100);

  VRect required{3, 33, 4, 65};
  PathMapSlot<decltype(&CPathMapBoundsRequiredRounding)>(kBNPathMapBoundsRequiredRounding)(&required);
  EXPECT_TRUE(PathMapSame(required, VRect{3, 32, 4, 96}));
}

TEST(KernelsPathMapTest, SetUpFillsTheRecordAndTearDownAnswersTheClientValue) {
  const VRect bounds{16, -32, 48, 64};
  const VRect source{0, 0, 10, 20}, destination{100, 200, 120, 240};
  // Needs more than 32 bits, so a client value cut short on its way through the record shows at
  // tear-down.
  const intptr_t client = intptr_t(0x123456789ABCLL);
  BNPathMap map;
  uint8_t bits[32 * 12];
  PathMapSlot<decltype(&CSetUpPathMap)>(kBNSetUpPathMap)(&bounds, &source, &destination, bits, client, &map);
  EXPECT_EQ(map.originV, 16);
  EXPECT_EQ(map.originH, -32);
  EXPECT_EQ(map.pixMap.baseAddr, bits);
  EXPECT_EQ(map.pixMap.rowBytes, 12);
  // The pixel map's own bounds start at zero; the absolute position stays in originV and originH.
  // 48 - 16 gives 32 rows, 64 + 32 gives 96 columns.
  EXPECT_EQ(map.pixMap.bounds.top, 0);
  EXPECT_EQ(map.pixMap.bounds.left, 0);
  EXPECT_EQ(map.pixMap.bounds.bottom, 32);
  EXPECT_EQ(map.pixMap.bounds.right, 96);
  EXPECT_EQ(map.pixMap.hRes, 0x00480000);
  EXPECT_EQ(map.pixMap.vRes, 0x00480000);
  EXPECT_EQ(map.pixMap.pixelSize, 1);
  EXPECT_EQ(map.pixMap.cmpCount, 1);
  EXPECT_EQ(map.pixMap.cmpSize, 1);
  EXPECT_EQ(map.pixMap.pmTable, nullptr);

  VRect out{}, s{}, d{};
  PathMapSlot<decltype(&CPathMapBounds)>(kBNPathMapBounds)(&map, &out);
  EXPECT_TRUE(PathMapSame(out, bounds));
  PathMapSlot<decltype(&CPathMapBounds)>(kBNPathMapBounds)(&map, nullptr);
  PathMapSlot<decltype(&CPathMapScaling)>(kBNPathMapScaling)(&map, &s, &d);
  EXPECT_TRUE(PathMapSame(s, source));
  EXPECT_TRUE(PathMapSame(d, destination));

  // Source 1/32 units (0, 0)..(5, 5) touch destination pixels 100..101 and 200..201.
  const VRect quarter{0, 0, 5, 5};
  // The destination is twice the source in both directions, so 5/32 of a source pixel becomes
  // 10/32 of a destination pixel, and rounding outwards gives one whole pixel.
  PathMapSlot<decltype(&CPathMapScaleRect)>(kBNPathMapScaleRect)(&map, &quarter, &out);
  EXPECT_TRUE(PathMapSame(out, VRect{100, 200, 101, 201}));

  EXPECT_EQ(PathMapSlot<decltype(&CTearDownPathMap)>(kBNTearDownPathMap)(&map), client);
  for (int slot : {kBNSetMoveBuffer, kBNRenderPathMap, kBNPlayQRMDisplayListToPathMap})
    PathMapSlot<decltype(&CRenderPathMap)>(slot)(&map);
}

TEST(KernelsPathMapTest, ClearRectClearsWholeBytes) {
  TestMap m(VRect{0, 0, 8, 32}, 0xFF);
  // Columns 3..9 touch two bytes, so the rectangle comes back widened to 0..16. At 4 bytes a row,
  // row 5 begins at byte 20, which makes 20 and 21 the cleared bytes.
  VRect r{5, 3, 6, 9};
  PathMapSlot<decltype(&CPathMapClearRect)>(kBNPathMapClearRect)(&m.map, &r);
  EXPECT_TRUE(PathMapSame(r, VRect{5, 0, 6, 16}));
  for (size_t i = 0; i < m.size; ++i) EXPECT_EQ(m.bits[i], (i == 20 || i == 21) ? 0 : 0xFF) << i;

  r = VRect{20, 0, 30, 32};
  PathMapSlot<decltype(&CPathMapClearRect)>(kBNPathMapClearRect)(&m.map, &r);
  EXPECT_TRUE(PathMapSame(r, VRect{0, 0, 0, 0}));
  EXPECT_EQ(m.bits[0], 0xFF);

  // Absolute rectangles on a map away from the origin.
  TestMap far(VRect{100, 64, 104, 128}, 0xFF);
  // Clipping leaves row 100 and columns 64..75. The right edge, 11 pixels into the map, then moves
  // out to 16, which is absolute 80.
  r = VRect{90, 60, 101, 75};
  PathMapSlot<decltype(&CPathMapClearRect)>(kBNPathMapClearRect)(&far.map, &r);
  EXPECT_TRUE(PathMapSame(r, VRect{100, 64, 101, 80}));
  EXPECT_EQ(far.bits[0], 0);
  EXPECT_EQ(far.bits[1], 0);
  EXPECT_EQ(far.bits[2], 0xFF);
}

TEST(KernelsPathMapTest, PatternIsAnchoredToAbsolutePixels) {
  std::mt19937 rng(7);
  // Origins 5 and -3 are not multiples of 8, so pattern bytes and map bytes do not line up.
  for (int32_t originH : {0, 5, -3}) {
    TestMap m(VRect{-3, originH, 13, originH + 64});
    m.Randomise(rng);
    const std::vector<uint8_t> before(m.bits.get(), m.bits.get() + m.size);
    uint8_t pattern[8];
    for (uint8_t& p : pattern) p = uint8_t(rng());
    const VRect r{-1, originH + 3, 11, originH + 50};
    PathMapSlot<decltype(&CPathMapApplyPattern)>(kBNPathMapApplyPattern)(&m.map, &r, pattern);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        // Old bits are found by local position, the pattern by absolute. With originH 5, local
        // column 3 is absolute 8 and takes bit 7 of the pattern byte, not bit 4.
        const int32_t ay = y - 3, ax = x + originH;
        bool expected = (before[y * 8 + (x >> 3)] >> (7 - (x & 7))) & 1;
        if (ay >= r.top && ay < r.bottom && ax >= r.left && ax < r.right)
          expected = expected && ((pattern[ay & 7] >> (7 - (ax & 7))) & 1);
        ASSERT_EQ(m.Get(y, x), expected) << originH << " " << y << "," << x;
      }
  }
}

TEST(KernelsPathMapTest, MaskAndsWithABitMapAtAnyAlignment) {
  std::mt19937 rng(11);
  for (int iteration = 0; iteration < 60; ++iteration) {
    TestMap m(VRect{0, 32, 12, 96});
    m.Randomise(rng);
    const std::vector<uint8_t> before(m.bits.get(), m.bits.get() + m.size);
    const int16_t maskRowBytes = int16_t(iteration % 2 ? 12 : 11);
    std::vector<uint8_t> maskBits(size_t(maskRowBytes) * 20);
    for (uint8_t& b : maskBits) b = uint8_t(rng());
    const BNBitMap mask{maskBits.data(), maskRowBytes, Rect{-2, -4, 18, int16_t(8 * maskRowBytes - 4)}};
    // Bottom can reach 13 and right 99, past the map's 12 and 96, so clipping is exercised too.
    const VRect r{int32_t(rng() % 4), 32 + int32_t(rng() % 20), 8 + int32_t(rng() % 6), 60 + int32_t(rng() % 40)};
    // rng() is unsigned, so a negative sum wraps; the cast to int16_t brings the small negative
    // value back.
    const BNPoint at{int16_t(-2 + rng() % 4), int16_t(-4 + rng() % 20)};
    PathMapSlot<decltype(&CMaskPathMap)>(kBNMaskPathMap)(&m.map, &r, &mask, &at);
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const int32_t ax = x + 32;
        bool expected = (before[y * 8 + (x >> 3)] >> (7 - (x & 7))) & 1;
        if (y >= r.top && y < r.bottom && ax >= r.left && ax < r.right) {
          // The point says where the rectangle's top left falls in the mask. The ranges above keep
          // my within 14 and mx within 82, inside the mask's 20 rows and 88 or more columns.
          const int32_t my = y - r.top + at.v - mask.bounds.top, mx = ax - r.left + at.h - mask.bounds.left;
          expected = expected && ((maskBits[my * maskRowBytes + (mx >> 3)] >> (7 - (mx & 7))) & 1);
        }
        ASSERT_EQ(m.Get(y, x), expected) << iteration << " " << y << "," << x;
      }
  }
  TestMap m(VRect{0, 0, 4, 32}, 0xFF);
  const VRect r{0, 0, 4, 32};
  PathMapSlot<decltype(&CMaskPathMap)>(kBNMaskPathMap)(&m.map, &r, nullptr, nullptr);
  EXPECT_EQ(m.bits[0], 0xFF);
}

TEST(KernelsPathMapTest, TwoMapOperationsWorkOnWholeWords) {
  std::mt19937 rng(3);
  struct Case {
    int slot;
    uint8_t (*op)(uint8_t dst, uint8_t src);
  };
  const Case cases[] = {
      {kBNXorPathMap, [](uint8_t d, uint8_t s) { return uint8_t(d ^ s); }},
      {kBNOrPathMap, [](uint8_t d, uint8_t s) { return uint8_t(d | s); }},
      {kBNBicPathMap, [](uint8_t d, uint8_t s) { return uint8_t(d & ~s); }},
  };
  for (const Case& c : cases) {
    TestMap source(VRect{0, 0, 2, 64}), destination(VRect{0, 0, 2, 64});
    source.Randomise(rng);
    destination.Randomise(rng);
    const std::vector<uint8_t> src(source.bits.get(), source.bits.get() + 16);
    const std::vector<uint8_t> dst(destination.bits.get(), destination.bits.get() + 16);
    // Columns 5..40 reach into two 32-bit words, so 0..64 is combined. That is bytes 0..7; bytes
    // 8..15 are row 1 and must keep their old values.
    VRect r{0, 5, 1, 40};
    PathMapSlot<decltype(&CXorPathMap)>(c.slot)(&source.map, &destination.map, &r);
    EXPECT_TRUE(PathMapSame(r, VRect{0, 0, 1, 64}));
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(source.bits[i], src[i]);
      EXPECT_EQ(destination.bits[i], i < 8 ? c.op(dst[i], src[i]) : dst[i]) << c.slot << " " << i;
    }
  }
  // Maps at different places: only the common part, at each map's own words.
  TestMap a(VRect{0, 0, 4, 64}, 0xFF), b(VRect{2, 32, 6, 96}, 0);
  // The overlap is rows 2..4 and columns 32..64, so word 1 of a's rows 2 and 3 goes to word 0 of
  // b's rows 0 and 1. b starts clear, which shows where bits landed.
  VRect r{0, 0, 10, 200};
  PathMapSlot<decltype(&COrPathMap)>(kBNOrPathMap)(&a.map, &b.map, &r);
  EXPECT_TRUE(PathMapSame(r, VRect{2, 32, 4, 64}));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(b.Get(y, x), y < 2 && x < 32) << y << "," << x;
  VRect none{10, 10, 20, 20};
  PathMapSlot<decltype(&COrPathMap)>(kBNOrPathMap)(&a.map, &b.map, &none);
  EXPECT_TRUE(PathMapSame(none, VRect{0, 0, 0, 0}));
  PathMapSlot<decltype(&COrPathMap)>(kBNOrPathMap)(nullptr, &b.map, &r);
}

TEST(KernelsPathMapTest, TogglingDrawsNothing) {
  TestMap m(VRect{0, 0, 4, 32}, 0x5A);
  const VRect r{0, 0, 4, 32};
  PathMapSlot<decltype(&CTogglePathMap)>(kBNTogglePathMap)(&m.map, &r, 1, 1);
  PathMapSlot<decltype(&COldTogglePathMap)>(kBNOldTogglePathMap)(&m.map, &r, 1);
  for (size_t i = 0; i < m.size; ++i) EXPECT_EQ(m.bits[i], 0x5A);
}

TEST(KernelsPathMapTest, PixMapHighlightsSetBitsOn32BitImagesOnly) {
  std::mt19937 rng(5);
  TestMap m(VRect{10, 32, 18, 64});
  m.Randomise(rng);
  for (int16_t mode : {1, 0, 2}) {
    // A 12 x 40 image whose bounds start at (2, 3); the area (4, 5)..(11, 42)
    // is placed at absolute (12, 40) of the map, whose rows end at 18.
    std::vector<uint32_t> pixels(12 * 40);
    for (uint32_t& p : pixels) p = rng();
    const std::vector<uint32_t> before = pixels;
    BNPixMap image{};
    image.baseAddr = reinterpret_cast<uint8_t*>(pixels.data());
    // The stride is 160 bytes, 40 pixels of 4 bytes. The top bit is a flag and must not count
    // towards the stride.
    image.rowBytes = int16_t(0x8000 | 160);
    image.bounds = Rect{2, 3, 14, 43};
    image.pixelSize = 32;
    const Rect area{4, 5, 11, 42};
    // Same 7 by 37 size as the area. The map ends at row 18 and column 64, which cuts the
    // highlight to image rows 4..10 and columns 5..29.
    const VRect where{12, 40, 19, 77};
    // The older slot takes no mode and is expected to give the same flip as mode 2.
    if (mode == 0)
      PathMapSlot<decltype(&COldPixMapPathMap)>(kBNOldPixMapPathMap)(&m.map, &where, &image, &area);
    else
      PathMapSlot<decltype(&CPixMapPathMap)>(kBNPixMapPathMap)(&m.map, &where, &image, &area, mode);
    for (int32_t y = 2; y < 14; ++y)
      for (int32_t x = 3; x < 43; ++x) {
        const int32_t my = y - area.top + 2, mx = x - area.left + 8;  // local map pixel
        const bool lit = y >= area.top && y < area.bottom && x >= area.left && x < area.right && my < 8 &&
                         mx < 32 && m.Get(my, mx);
        // Mode 1 inverts the three low bytes; the other modes flip just the top bit of those
        // bytes. The high byte keeps its value in both cases.
        const uint32_t flip = !lit ? 0 : mode == 1 ? 0x00FFFFFFu : 0x00808080u;
        const size_t i = size_t(y - 2) * 40 + size_t(x - 3);
        ASSERT_EQ(pixels[i], before[i] ^ flip) << mode << " " << y << "," << x;
      }
    image.pixelSize = 16;
    PathMapSlot<decltype(&CPixMapPathMap)>(kBNPixMapPathMap)(&m.map, &where, &image, &area, mode);
    pixels = before;
  }
}

// The 7 x 7 or 15 x 15 stamp model: map pixel (d + i, c + j) inside the map
// takes the data bit where the mask bit is set and gains set data bits elsewhere.
void CheckStamp(int n, int32_t c, int32_t d, std::mt19937& rng) {
  const int bytes = n == 7 ? 1 : 2;
  TestMap m(VRect{0, 0, 20, 64});
  m.Randomise(rng);
  const std::vector<uint8_t> before(m.bits.get(), m.bits.get() + m.size);
  std::vector<uint8_t> data(size_t(n * bytes)), mask(size_t(n * bytes));
  for (uint8_t& b : data) b = uint8_t(rng());
  for (uint8_t& b : mask) b = uint8_t(rng());
  // The first byte holds pixels 0..6 in bits 6..0, the second pixels 7..14 in bits 7..0. So j = 2
  // shifts by 4 and j = 7 shifts by 14 - 7 = 7.
  const auto stampBit = [&](const std::vector<uint8_t>& s, int i, int j) {
    return j < 7 ? (s[size_t(i * bytes)] >> (6 - j)) & 1 : (s[size_t(i * bytes + 1)] >> (14 - j)) & 1;
  };
  // Units are 1/32 pixel, row first, and + 16 aims at a pixel's middle. For n = 7 and c = -2 the
  // column is (-2 + 3) * 32 + 16 = 48.
  const VPoint centre{(d + n / 2) * 32 + 16, (c + n / 2) * 32 + 16};
  PathMapSlot<decltype(&CPathMapBlit7By7)>(n == 7 ? kBNPathMapBlit7By7 : kBNPathMapBlit15By15)(&m.map, &centre,
                                                                                       data.data(), mask.data());
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      bool expected = (before[size_t(y * 8 + (x >> 3))] >> (7 - (x & 7))) & 1;
      const int i = y - d, j = x - c;
      if (i >= 0 && i < n && j >= 0 && j < n) {
        // Where both bits are clear the map keeps its pixel, so a stamp erases only under its
        // mask.
        if (stampBit(mask, i, j)) expected = stampBit(data, i, j);
        else if (stampBit(data, i, j)) expected = true;
      }
      ASSERT_EQ(m.Get(y, x), expected) << n << " at " << d << "," << c << ": " << y << "," << x;
    }
}

TEST(KernelsPathMapTest, StampsDropWhatFallsOutsideTheMap) {
  std::mt19937 rng(13);
  // The left column runs from wholly off the left edge to wholly off the right one. The top row,
  // -8..21, crosses the map's top and bottom edges.
  for (int n : {7, 15})
    for (int32_t c = -n - 1; c <= 65; ++c) CheckStamp(n, c, int32_t(rng() % 30) - 8, rng);

  // A 7 x 7 stamp two columns left of the map writes its pixels 2..6 on columns 0..4.
  TestMap m(VRect{0, 0, 8, 32});
  const uint8_t ones[7] = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};
  const uint8_t pixel2[7] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
  const VPoint centre{3 * 32 + 16, 1 * 32 + 16};
  PathMapSlot<decltype(&CPathMapBlit7By7)>(kBNPathMapBlit7By7)(&m.map, &centre, ones, ones);
  EXPECT_EQ(m.bits[0], 0xF8);
  EXPECT_EQ(m.bits[4 * 6], 0xF8);
  // 0x10 is bit 4, stamp pixel 2. The full mask makes the other columns take clear data bits, so
  // the 0xF8 of the first stamp shrinks to 0x80.
  PathMapSlot<decltype(&CPathMapBlit7By7)>(kBNPathMapBlit7By7)(&m.map, &centre, pixel2, ones);
  EXPECT_EQ(m.bits[0], 0x80);  // pixel 2 lands on column 0
}

}  // namespace
