// DisplayTests.cpp - screen dithers, zooms, mattes, fills and spot previews through the display table.
#include "formats/kernels/display/BNDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using DisplayBytes = std::vector<uint8_t>;

// Fn must be the exact type of the procedure kept in the slot, which callers get by decltype from
// the plain kernel. gtest's ASSERT macros cannot be used in a function that returns a value, so an
// empty slot is reported by number and still returned.
template <typename Fn>
Fn DisplaySlot(int slot) {
  Fn fn = BNSlot<Fn>(BNDisplay, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Builds 32-bit pixels in memory order: a zero byte, then red, green and blue.
DisplayBytes Screen(int count, uint8_t r, uint8_t g, uint8_t b) {
  DisplayBytes px;
  for (int i = 0; i < count; ++i) px.insert(px.end(), {0, r, g, b});
  return px;
}

TEST(KernelsDisplayTest, TableFilledUpTo55) {
  for (int i = 0; i < 66; ++i) EXPECT_EQ(BNDisplay[i] != nullptr, i < 55) << i;
  EXPECT_EQ(BNDisplay[kBNNoDrawDirectSupport], BNDisplay[kBNNoDrawDirectSupport3]);
  EXPECT_EQ(DisplaySlot<decltype(&CDisplayOverhead)>(kBNDisplayOverhead)(), 4096);
}

TEST(KernelsDisplayTest, OrderedColourCube) {
  auto dither = DisplaySlot<decltype(&RefBNDither666)>(kBNDither666);
  struct Case {
    // The palette is a 6 x 6 x 6 cube counted down from white: index = 36(5 - r) + 6(5 - g) + (5 -
    // b) with levels 0 to 5. Red (5, 0, 0) gives 0 + 30 + 5 = 35. Black would be 215 but is mapped
    // to 255.
    uint8_t r, g, b, index;
  } cases[] = {{0, 0, 0, 255}, {255, 255, 255, 0}, {255, 0, 0, 35}};
  for (const Case& c : cases) {
    // 4 x 4 source zoomed by 2 covers all 64 matrix positions.
    const DisplayBytes src = Screen(16, c.r, c.g, c.b);
    // Rows are 9 bytes for 8 pixels, so the ninth byte of each row keeps 0xEE unless the kernel
    // writes too far.
    DisplayBytes dst(8 * 9, 0xEE);
    dither(src.data(), dst.data(), 4, 4, 3, 5, 9, 2);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(dst[size_t(y * 9 + x)], c.index) << y << "," << x;
      EXPECT_EQ(dst[size_t(y * 9 + 8)], 0xEE);
    }
  }
}

TEST(KernelsDisplayTest, FloydSteinberg) {
  auto fs = DisplaySlot<decltype(&RefBNDitherFS8)>(kBNDitherFS8);
  struct Case {
    // All components are multiples of 51, so they hit cube levels exactly and leave no error to
    // spread. That is why each area must come out in one index; 51 in blue gives 180 + 30 + 4 =
    // 214.
    uint8_t r, g, b, index;
  } cases[] = {{255, 0, 0, 35}, {0, 0, 0, 255}, {0, 0, 51, 214}, {255, 255, 255, 0}};
  for (const Case& c : cases) {
    const DisplayBytes src = Screen(15, c.r, c.g, c.b);
    DisplayBytes dst(6 * 11, 0xEE);
    // Three rows of five pixels zoomed by 2 give 6 x 10 output, with one guard byte at the end of
    // each 11-byte row.
    fs(src.data(), dst.data(), 3, 5, 1, 0, 11, 2);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) EXPECT_EQ(dst[size_t(y * 11 + x)], c.index);
      EXPECT_EQ(dst[size_t(y * 11 + 10)], 0xEE);
    }
  }
  // A mid gray spreads its error: the mean level over a large area matches the source.
  const DisplayBytes gray = Screen(32 * 32, 128, 128, 128);
  DisplayBytes dst(32 * 32);
  fs(gray.data(), dst.data(), 32, 32, 0, 0, 32, 1);
  long sum = 0;
  for (uint8_t i : dst) {
    // Black's special index goes back to its place in the cube before decoding.
    const int idx = i == 255 ? 215 : i;
    // Index / 36 is the inverted red level, so 51 * (5 - level) restores the intensity. For index
    // 86 that is 51 * (5 - 2) = 153. Gray 128 lies between levels 102 and 153, so only the average
    // can match it.
    sum += 51 * (5 - idx / 36);
  }
  EXPECT_NEAR(double(sum) / 1024.0, 128.0, 2.0);
}

TEST(KernelsDisplayTest, OtherDithers) {
  const DisplayBytes white = Screen(4, 255, 255, 255), black = Screen(4, 0, 0, 0);
  std::vector<uint16_t> words(4, 1);
  DisplaySlot<decltype(&RefBNDither16)>(kBNDither16)(white.data(), words.data(), 2, 2, 0, 0, 4, 1);
  // Three 5-bit levels fill the low 15 bits, so white is 0x7FFF and the top bit stays clear.
  EXPECT_EQ(words, std::vector<uint16_t>(4, 0x7FFF));
  DisplaySlot<decltype(&RefBNDither16)>(kBNDither16)(black.data(), words.data(), 2, 2, 0, 0, 4, 1);
  EXPECT_EQ(words, std::vector<uint16_t>(4, 0));

  DisplayBytes gray(2);
  // Gray output is inverted: white becomes 0 and black 255. The temporary source vector lives
  // until the end of the full call expression, so passing its data() is valid here.
  DisplaySlot<decltype(&RefBNDither8M)>(kBNDither8M)(DisplayBytes{0, 255, 255, 255, 0, 0, 0, 0}.data(), gray.data(), 1, 2, 2);
  EXPECT_EQ(gray, (DisplayBytes{0, 255}));

  // 1-bit: gray 0 sets every bit, gray 255 clears every bit, at every matrix position.
  auto d1 = DisplaySlot<decltype(&RefBNDither1M)>(kBNDither1M);
  DisplayBytes g0(64, 0), g255(64, 255), bits(8, 0x55);
  // An 8 x 8 area of 1-bit pixels takes one byte per row and meets every matrix position.
  d1(g0.data(), bits.data(), 8, 8, 0, 0, 1, 1);
  EXPECT_EQ(bits, DisplayBytes(8, 0xFF));
  d1(g255.data(), bits.data(), 8, 8, 0, 0, 1, 1);
  EXPECT_EQ(bits, DisplayBytes(8, 0x00));

  // 2-bit keeps the other bits of a partly written byte; 4-bit nibbles.
  DisplayBytes two = {0xFF};
  // Gray 255 writes 00 and gray 0 writes 11, so the high nibble becomes 0011. The four low bits
  // belong to pixels outside the two-pixel row and keep their ones, giving 0x3F.
  DisplaySlot<decltype(&RefBNDither2M)>(kBNDither2M)(DisplayBytes{255, 0}.data(), two.data(), 1, 2, 0, 0, 1, 1);
  EXPECT_EQ(two[0], 0x3F);
  DisplayBytes four = {0};
  DisplaySlot<decltype(&RefBNDither4M)>(kBNDither4M)(DisplayBytes{0, 255}.data(), four.data(), 1, 2, 0, 0, 1, 1);
  EXPECT_EQ(four[0], 0xF0);
  DisplayBytes eight(2);
  // This form gives the same 4-bit levels but stores one per byte, so gray 0 is 15 rather than a
  // packed nibble.
  DisplaySlot<decltype(&RefBNDither4M8)>(kBNDither4M8)(DisplayBytes{0, 255}.data(), eight.data(), 1, 2, 0, 0, 2, 1);
  EXPECT_EQ(eight, (DisplayBytes{15, 0}));

  // 8-colour nibbles: red pixel in the high nibble, blue in the low one.
  DisplayBytes nib = {0};
  DisplayBytes rb = {0, 255, 0, 0, 0, 0, 0, 255};
  DisplaySlot<decltype(&RefBNDither222)>(kBNDither222)(rb.data(), nib.data(), 1, 2, 0, 0, 1, 1);
  EXPECT_EQ(nib[0], 0x63);

  // 16W widens the 5-bit levels back to bytes and copies byte 0.
  DisplayBytes wide(4);
  DisplaySlot<decltype(&RefBNDither16W)>(kBNDither16W)(DisplayBytes{9, 255, 0, 255}.data(), wide.data(), 1, 1, 0, 0);
  EXPECT_EQ(wide, (DisplayBytes{9, 255, 0, 255}));
}

TEST(KernelsDisplayTest, Mattes) {
  uint32_t colour;
  const uint8_t target[4] = {7, 255, 255, 255};
  // Copying the bytes keeps the target in memory order on any byte order; a hexadecimal literal
  // would tie the test to one.
  std::memcpy(&colour, target, 4);
  DisplayBytes px = {128, 0, 0, 0, 255, 10, 20, 30, 0, 1, 2, 3};
  DisplaySlot<decltype(&CSolidMatte32)>(kBNSolidMatte32)(px.data(), 3, colour);
  // Byte 0 is alpha and the rest is mixed toward the target by 255 - alpha. At alpha 128 black
  // over 255 gives 127; at 255 the colour stays. In both cases byte 0 ends as 0. At alpha 0 the
  // whole target is copied, including its first byte 7.
  EXPECT_EQ(px, (DisplayBytes{0, 127, 127, 127, 0, 10, 20, 30, 7, 255, 255, 255}));

  BNXYZ recs[2] = {{128, 9, 0, 0, 0}, {0, 0, 1, 1, 1}};
  const BNXYZ white = {5, 6, 255, 255, 255};
  DisplaySlot<decltype(&RefBNSolidMatteXYZ)>(kBNSolidMatteXYZ)(recs, 2, &white);
  EXPECT_EQ(recs[0].x, 127);
  // Unlike the 32-bit matte, this form keeps alpha in a partly covered record. A record with alpha
  // 0 is replaced whole, so the second one also takes the target's pad of 6.
  EXPECT_EQ(recs[0].alpha, 128);
  EXPECT_EQ(recs[0].pad, 9);
  EXPECT_EQ(recs[1].pad, 6);
  EXPECT_EQ(recs[1].z, 255);

  // Checkerboard with square 8: colours switch every 8 pixels and rows.
  const uint32_t a = 0x11111111, b = 0x22222222;
  std::vector<uint32_t> board(16 * 16);
  DisplaySlot<decltype(&CCheckerboard0)>(kBNCheckerboard0)(reinterpret_cast<uint8_t*>(board.data()), 16, 16, 0, 0, 8, a, b);
  EXPECT_EQ(board[0], a);
  EXPECT_EQ(board[7], a);
  EXPECT_EQ(board[8], b);
  EXPECT_EQ(board[8 * 16], b);
  EXPECT_EQ(board[8 * 16 + 8], a);
  DisplaySlot<decltype(&CCheckerboard0)>(kBNCheckerboard0)(reinterpret_cast<uint8_t*>(board.data()), 16, 16, 4, 0, 8, a, b);
  // The first origin value shifts rows by 4, so the change of colour moves up: row 4 now falls in
  // the second square, while row 3 is still in the first.
  EXPECT_EQ(board[4 * 16], b);
  EXPECT_EQ(board[3 * 16], a);

  // Tint: full opacity over an opaque pixel reaches the target halfway at alpha 128.
  BNXYZ tint = {0, 0, 0, 1000, 0};
  // The y field starts at 1000, beyond the byte range, and must still land exactly on the passed
  // colour: x goes from 0 to 255 and y from 1000 to 0.
  DisplaySlot<decltype(&RefBNColorWithAlphaXYZ)>(kBNColorWithAlphaXYZ)(&tint, 1, 255, 0, 0, 255);
  EXPECT_EQ(tint.x, 255);
  EXPECT_EQ(tint.y, 0);
}

TEST(KernelsDisplayTest, ZoomsAndSamples) {
  // Source rows are three bytes for two pixels; the 9s are padding and must not appear in the
  // output.
  const DisplayBytes src = {1, 2, 9, 3, 4, 9};
  DisplayBytes dst(4 * 5, 0xEE);
  DisplaySlot<decltype(&CReplicate8)>(kBNReplicate8)(src.data(), dst.data(), 2, 2, 3, 5, 2);
  EXPECT_EQ(dst, (DisplayBytes{1, 1, 2, 2, 0xEE, 1, 1, 2, 2, 0xEE, 3, 3, 4, 4, 0xEE, 3, 3, 4, 4, 0xEE}));

  DisplayBytes bits(4, 0xFF);
  DisplaySlot<decltype(&CReplicate1)>(kBNReplicate1)(DisplayBytes{0xA0}.data(), bits.data(), 1, 3, 1, 2, 2);
  // 0xA0 starts with the pixels 1, 0, 1, which double to 110011 and so to 0xCC. The second byte of
  // each row holds no pixels yet is cleared from 0xFF to 0, so bits after the image are not
  // preserved here.
  EXPECT_EQ(bits, (DisplayBytes{0xCC, 0x00, 0xCC, 0x00}));

  std::vector<uint32_t> px = {1, 2}, big(8, 0);
  DisplaySlot<decltype(&CReplicate32)>(kBNReplicate32)(reinterpret_cast<uint8_t*>(px.data()),
                                                reinterpret_cast<uint8_t*>(big.data()), 1, 2, 2);
  EXPECT_EQ(big, (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2}));

  // The table is three 256-byte planes, one per output channel: identity, inverted and constant 7.
  // The differing planes reveal a channel read from the wrong one.
  DisplayBytes table(768);
  for (int i = 0; i < 256; ++i) {
    table[size_t(i)] = uint8_t(i);
    table[size_t(256 + i)] = uint8_t(255 - i);
    table[size_t(512 + i)] = 7;
  }
  DisplayBytes out(8, 0xEE);
  DisplaySlot<decltype(&RefBNSubSample1C4TT)>(kBNSubSample1C4TT)(DisplayBytes{3, 0, 5}.data(), out.data(), 1, 2, 3, 2, table.data(),
                                                          3);
  // A step of 2 picks source values 3 and 5. The first equals the last argument, so it becomes
  // white with a zero leading byte. The second goes through the table as 5, 250, 7 with a leading
  // 255.
  EXPECT_EQ(out, (DisplayBytes{0, 255, 255, 255, 255, 5, 250, 7}));

  DisplayBytes samp(3);
  DisplaySlot<decltype(&RefBNSubSample11)>(kBNSubSample11)(DisplayBytes{1, 2, 3, 4, 5, 6}.data(), samp.data(), 1, 3, 6, 2, 3);
  EXPECT_EQ(samp, (DisplayBytes{1, 3, 5}));
  DisplayBytes pix(8, 0xEE);
  DisplaySlot<decltype(&RefBNSubSample34)>(kBNSubSample34)(DisplayBytes{1, 2}.data(), DisplayBytes{3, 4}.data(), DisplayBytes{5, 6}.data(),
                                                    pix.data(), 1, 2, 2, 1);
  EXPECT_EQ(pix, (DisplayBytes{0, 1, 3, 5, 0, 2, 4, 6}));

  DisplayBytes dbits = {0x0F};
  DisplaySlot<decltype(&RefBNSubSampleBits)>(kBNSubSampleBits)(DisplayBytes{0xAA}.data(), dbits.data(), 0, 1, 3, 1, 2, 1);
  // Every second bit of 0xAA is a one, so three samples set the top three bits, and the remaining
  // bits 01111 of the old byte stay.
  EXPECT_EQ(dbits, (DisplayBytes{0xEF}));
}

TEST(KernelsDisplayTest, PixMapFills) {
  DisplayBytes pixels(4 * 4 * 4, 0xEE);
  BNPixMap map = {};
  map.baseAddr = pixels.data();
  // The top bit of rowBytes is a flag and not part of the stride, which is 16 here. The cast makes
  // the value negative, so a kernel that used it unmasked would step backwards.
  map.rowBytes = int16_t(0x8000 | 16);
  map.bounds = {10, 20, 14, 24};
  map.pixelSize = 32;
  const BNRGBColor red = {0xFF00, 0x1234, 0x00FF};
  const Rect r = {11, 21, 12, 23};
  DisplaySlot<decltype(&RefBNPixMapRect)>(kBNPixMapRect)(&map, &red, &r);
  // The rectangle is relative to bounds, with bottom and right excluded: row 11 - 10 = 1 and
  // columns 1 and 2 give bytes 16 + 4 = 20 up to 28. Colour components keep their high byte, so
  // 0x1234 becomes 0x12 and 0x00FF becomes 0.
  EXPECT_EQ(DisplayBytes(pixels.begin() + 20, pixels.begin() + 28), (DisplayBytes{0, 255, 0x12, 0, 0, 255, 0x12, 0}));
  EXPECT_EQ(pixels[16], 0xEE);
  EXPECT_EQ(pixels[28], 0xEE);

  DisplayBytes eight(16, 0xEE);
  BNPixMap gray = map;
  gray.baseAddr = eight.data();
  gray.rowBytes = 4;
  gray.pixelSize = 8;
  DisplaySlot<decltype(&RefBNPixMapRect)>(kBNPixMapRect)(&gray, &red, &r);
  // The solid fill writes nothing into an 8-bit map, whereas the pattern fills below do.
  EXPECT_EQ(eight, DisplayBytes(16, 0xEE));

  // Pattern: row y has bit 7 - (x mod 8) set for x = y mod 8 (a diagonal); through a mask of one column.
  const uint8_t diag[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  const Rect all = {0, 0, 4, 4};
  gray.bounds = all;
  DisplaySlot<decltype(&RefBNPixMapPatRect)>(kBNPixMapPatRect)(&gray, diag, &all);
  EXPECT_EQ(eight, (DisplayBytes{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255}));
  DisplayBytes maskBits = {0x40, 0x00, 0x40, 0x40};
  BNBitMap mask = {maskBits.data(), 1, all};
  std::fill(eight.begin(), eight.end(), 0xEE);
  DisplaySlot<decltype(&RefBNPixMapPatMask)>(kBNPixMapPatMask)(&gray, diag, &all, &mask);
  // The mask opens column 1 in rows 0, 2 and 3, where the diagonal has no bit, so those pixels
  // become 0. In row 1 the diagonal would give 255, but the mask is closed and 0xEE stays.
  EXPECT_EQ(eight, (DisplayBytes{0xEE, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0xEE, 0xEE, 0xEE, 0, 0xEE, 0xEE}));

  DisplayBytes words(8, 0xFF);
  const uint8_t pat[8] = {0x81, 0x0F, 0, 0, 0, 0, 0, 0};
  DisplayBytes dst(8);
  DisplaySlot<decltype(&RefBNCopyPatterned2)>(kBNCopyPatterned2)(words.data(), dst.data(), 2, 32, 4, 4, 0, 1, pat);
  // The source is all ones, so the output is the pattern itself, rotated left by one bit: 0x81
  // becomes 0x03 and 0x0F becomes 0x1E, repeated over the four bytes of a row.
  EXPECT_EQ(dst, (DisplayBytes{0x03, 0x03, 0x03, 0x03, 0x1E, 0x1E, 0x1E, 0x1E}));
}

TEST(KernelsDisplayTest, SpotPreview) {
  std::vector<uint16_t> opacity(256, 0), identity(256), ink(256, 0), output(4097);
  for (int i = 0; i < 256; ++i) identity[size_t(i)] = uint16_t((i * 32768 + 127) / 255);
  // The table needs 4097 entries because index 4096 stands for full scale: 4096 * 8 = 32768.
  for (int i = 0; i <= 4096; ++i) output[size_t(i)] = uint16_t(i * 8);
  opacity[1] = 32768;  // spot value 1: no ink
  opacity[2] = 16384;  // half ink toward 0
  BNSpotRGB desc = {2, opacity.data(), {identity.data(), identity.data(), identity.data()}, ink.data(), output.data()};
  DisplayBytes spot = {0, 1, 2}, r = {200, 200, 200}, g = {10, 10, 10}, b = {0, 0, 0};
  DisplaySlot<decltype(&RefBNApplySpotRGBPlanar)>(kBNApplySpotRGBPlanar)(spot.data(), r.data(), g.data(), b.data(), 1, 3, 3,
                                                                  3, &desc);
  // Spot value 0 leaves 200 alone although its opacity entry is 0. Value 2 halves the plane: 200 *
  // 16384 / 32768 = 100.
  EXPECT_EQ(r, (DisplayBytes{200, 200, 100}));
  EXPECT_EQ(g, (DisplayBytes{10, 10, 5}));
  desc.kind = 1;
  DisplaySlot<decltype(&RefBNApplySpotRGBPlanar)>(kBNApplySpotRGBPlanar)(spot.data(), r.data(), g.data(), b.data(), 1, 3, 3,
                                                                  3, &desc);
  // The planes still hold the previous result, and 100 must not become 50: a descriptor of kind 1
  // changes nothing here.
  EXPECT_EQ(r, (DisplayBytes{200, 200, 100}));

  // 16-bit planes: identity tables keep the values.
  desc.kind = 2;
  std::vector<uint16_t> dspot = {0}, dr = {32768}, dg = {12345}, db = {0};
  DisplaySlot<decltype(&RefBNApplySpotRGBPlanarDeep)>(kBNApplySpotRGBPlanarDeep)(dspot.data(), dr.data(), dg.data(),
                                                                          db.data(), 1, 1, 2, 2, &desc);
  EXPECT_EQ(dr[0], 32768);
  EXPECT_NEAR(dg[0], 12345, 2);
}

}  // namespace
