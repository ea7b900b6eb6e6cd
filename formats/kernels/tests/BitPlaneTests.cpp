// BitPlaneTests.cpp - mask bounds at fifty per cent, bit-plane kernels and pattern tiling through
// the memory table.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Looks the kernel up in the memory table by slot number, so the test runs whichever form the
// table holds. The expectation is not fatal: it logs the slot number and the pointer is returned
// either way.
template <typename Fn> Fn BitPlaneSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// One name yields both the pointer type and the slot: ShrinkToFiftyPercent2 gives the type of
// RefBNShrinkToFiftyPercent2 and the index kBNShrinkToFiftyPercent2. The signature therefore
// follows the reference function, and a name missing from either side does not compile.
#define BitPlaneSLOT(name) BitPlaneSlot<decltype(&RefBN##name)>(kBN##name)

using Rect = std::vector<int32_t>;

// Bits are numbered from the most significant bit of each byte, while rowStart counts bytes. For
// bit 10 the byte is rowStart + 1 and the shift is 7 - 2 = 5, which picks mask 0x20.
bool Bit(const std::vector<uint8_t>& v, int64_t rowStart, int64_t bit) {
  return (v[rowStart + bit / 8] >> (7 - bit % 8)) & 1;
}

// At 8 bits a sample counts when it is above 127. A plane of 127 has nothing to count, so the call
// returns 0 and leaves the rectangle alone. Inverted, 127 becomes 128, every pixel counts and the
// box is the whole 3 by 4 area.
TEST(KernelsFiftyPercentTest, EightBitThresholdAndInvert) {
  std::vector<uint8_t> m(3 * 4, 127);
  BNPixelMemoryDesc d{m.data(), 3, 4, 4, 1, 0};
  Rect r{5, 6, 8, 10};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2)(&d, r.data(), 0), 0);
  EXPECT_EQ(r, (Rect{5, 6, 8, 10}));
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2)(&d, r.data(), 0x101), 1);
  EXPECT_EQ(r, (Rect{5, 6, 8, 10}));
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2)(&d, r.data(), 0x100), 0); // only the low byte of the flag
}

// At 16 bits, 16384 is the lowest value that counts, and inverting it gives 32768 - 16384 = 16384
// again, so the same pixel is found both ways. In the inverted pass the background is 32768, which
// turns into 0 and drops out.
TEST(KernelsFiftyPercentTest, DeepSinglePixelBothWays) {
  std::vector<uint16_t> m(5 * 6, 0);
  m[2 * 6 + 3] = 16384;
  BNPixelMemoryDesc d{m.data(), 5, 12, 6, 2, 0};
  Rect r{10, 20, 15, 26};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2Deep)(&d, r.data(), 0), 1);
  // The rectangle holds top, left, bottom, right, with the last two exclusive. Row 2, column 3 on
  // an origin of 10, 20 gives 12, 23, 13, 24.
  EXPECT_EQ(r, (Rect{12, 23, 13, 24}));
  std::fill(m.begin(), m.end(), 32768);
  m[2 * 6 + 3] = 16384;
  r = {10, 20, 15, 26};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2Deep)(&d, r.data(), 1), 1);
  EXPECT_EQ(r, (Rect{12, 23, 13, 24}));
  // Counting pixels only in row 0, small values below.
  std::fill(m.begin(), m.end(), 0);
  m[1] = 20000;
  // This value is non-zero but far under half, so it must not stretch the box to row 1 or column
  // 4.
  m[6 + 4] = 5;
  r = {0, 0, 5, 6};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2Deep)(&d, r.data(), 0), 1);
  EXPECT_EQ(r, (Rect{0, 1, 1, 2}));
}

TEST(KernelsFiftyPercentTest, RepeatedRowsAndColumnsAndFloatHalf) {
  std::vector<uint8_t> row(8, 0);
  row[4] = 200;
  // Row bytes of 0 make all 5 rows read the same 8 samples. Column 4 counts in each of them, so
  // the box covers rows 3 to 8 and the single column 7 + 4 = 11. The 100s in the rectangle are
  // overwritten: the extent comes from the descriptor.
  BNPixelMemoryDesc d{row.data(), 5, 0, 8, 1, 0};
  Rect r{3, 7, 100, 100};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2)(&d, r.data(), 0), 1);
  EXPECT_EQ(r, (Rect{3, 11, 8, 12}));
  std::vector<uint8_t> col = {0, 0, 255}; // one value per row, repeated over 6 columns
  // Here the step between columns is 0, so one byte stands for a whole row. Only row 2 counts, and
  // it does so across all 6 columns.
  BNPixelMemoryDesc c{col.data(), 3, 1, 6, 0, 0};
  r = {0, 0, 9, 9};
  EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2)(&c, r.data(), 0), 1);
  EXPECT_EQ(r, (Rect{2, 0, 3, 6}));

  float half = 0.5f;
  BNPixelMemoryDesc f{&half, 1, 4, 1, 4, 0};
  // The threshold includes 0.5, and 1 - 0.5 is 0.5 again, so the pixel counts with and without
  // inversion.
  for (int flag : {0, 1}) {
    r = {1, 1, 2, 2};
    EXPECT_EQ(BitPlaneSLOT(ShrinkToFiftyPercent2Float)(&f, r.data(), flag), 1) << flag;
  }
}

TEST(KernelsFiftyPercentTest, RandomMasksMatchThePlainBoundingBox) {
  std::mt19937 rng(76124);
  for (int iter = 0; iter < 400; ++iter) {
    // A step of 2 leaves a byte between samples, and up to 2 spare bytes end each row. The filler
    // is random too, so a kernel that reads it as a sample gives a wrong box.
    const int rows = 1 + int(rng() % 8), cols = 1 + int(rng() % 9), step = 1 + int(rng() % 2);
    const int rowBytes = cols * step + int(rng() % 3);
    std::vector<uint8_t> m(size_t(rows * rowBytes));
    for (auto& v : m)
      v = (rng() % 6 == 0) ? uint8_t(128 + rng() % 128) : uint8_t(rng() % 128);
    const bool inv = rng() & 1;
    // Starting values for an empty box. A counted pixel sets bottom to at least 1, so bottom still
    // being -1 after the loops means nothing was found, and the kernel is then expected to return
    // 0.
    int top = rows, left = cols, bottom = -1, right = -1;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        if (((inv ? m[y * rowBytes + x * step] ^ 255 : m[y * rowBytes + x * step]) > 127)) {
          top = std::min(top, y), left = std::min(left, x);
          bottom = std::max(bottom, y + 1), right = std::max(right, x + 1);
        }
    BNPixelMemoryDesc d{m.data(), rows, rowBytes, cols, step, 0};
    // Only the origin is meaningful on entry. Bottom and right start at 0, so the kernel has to
    // work them out from the origin and the pixel positions.
    Rect r{100, 200, 0, 0};
    const int32_t got = BitPlaneSLOT(ShrinkToFiftyPercent2)(&d, r.data(), inv);
    ASSERT_EQ(got, bottom >= 0) << iter;
    if (got) {
      EXPECT_EQ(r, (Rect{100 + top, 200 + left, 100 + bottom, 200 + right})) << iter;
    }
  }
}

TEST(KernelsFiftyPercentTest, ReplicatedRowsCallThroughTheTable) {
  // The replacement kernel is a lambda without captures, which is what lets it become a plain
  // function pointer, so its counter has to be static. It is reset on entry because a static keeps
  // its value if the test is run again in one process.
  static int calls;
  calls = 0;
  const BNProc saved = BNMemory[kBNShrinkToFiftyPercent2];
  BNSetSlot(
      BNMemory, kBNShrinkToFiftyPercent2,
      +[](const BNPixelMemoryDesc* m, int32_t*, int32_t) -> int32_t {
        ++calls;
        return m->rows == 1;
      });
  uint8_t row[2] = {255, 255};
  BNPixelMemoryDesc d{row, 4, 0, 2, 1, 0};
  Rect r{0, 0, 1, 1};
  // The reference function is called directly, with row bytes of 0 and 4 rows. It must pass a
  // single row on through the table, since the replacement returns 1 only for one row, and then
  // set the bottom itself to 0 + 4, because the replacement never touches the rectangle.
  const int32_t got = RefBNShrinkToFiftyPercent2(&d, r.data(), 0);
  // Put back before the expectations so that other tests in the process find the real kernel in
  // the slot.
  BNMemory[kBNShrinkToFiftyPercent2] = saved;
  EXPECT_EQ(got, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r[2], 4);
}

// Random bit planes: the byte-wise paths equal a bit-by-bit model for every split.
TEST(KernelsBitPlaneTest, MoveAndInvertMatchTheBitModel) {
  std::mt19937 rng(76125);
  const int32_t rowBytes = 12;
  for (int iter = 0; iter < 500; ++iter) {
    const int rows = 1 + int(rng() % 4);
    // The first two rounds are fixed: offsets 3 and 11 share the same position within a byte,
    // while 3 and 4 differ, so both the aligned and the shifting case run whatever the generator
    // yields.
    int cols = 1 + int(rng() % 60), so = int(rng() % 24), dof = int(rng() % 24);
    if (iter == 0)
      cols = 30, so = 3, dof = 11;
    if (iter == 1)
      cols = 30, so = 3, dof = 4;
    if (so + cols > 96)
      cols = 96 - so;
    if (dof + cols > 96)
      cols = 96 - dof;
    std::vector<uint8_t> src(size_t(rows * rowBytes)), dst(src.size()), want;
    for (auto& v : src)
      v = uint8_t(rng());
    for (auto& v : dst)
      v = uint8_t(rng());
    // The model starts from the old destination, so comparing whole buffers also proves that bits
    // before and after the moved run are kept.
    want = dst;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int64_t b = dof + c;
        uint8_t& byte = want[r * rowBytes + b / 8];
        const uint8_t m = uint8_t(0x80 >> (b % 8));
        byte = Bit(src, r * rowBytes, so + c) ? byte | m : byte & ~m;
      }
    BitPlaneSLOT(MoveBitRect)(src.data(), dst.data(), rows, cols, so, dof, rowBytes, rowBytes);
    ASSERT_EQ(dst, want) << iter;

    std::vector<uint8_t> inv = src;
    BitPlaneSLOT(InvertBitRect)(inv.data(), rows, cols, so, rowBytes);
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < 96; ++b) {
        const bool inside = b >= so && b < so + cols;
        // The inequality acts as an exclusive or: a bit inside the run must differ from the source
        // and a bit outside must equal it. All 96 bits of the row are checked.
        ASSERT_EQ(Bit(inv, r * rowBytes, b), Bit(src, r * rowBytes, b) != inside) << iter;
      }
    BitPlaneSLOT(InvertBitRect)(inv.data(), rows, cols, so, rowBytes);
    ASSERT_EQ(inv, src);
  }
}

TEST(KernelsBitPlaneTest, ConversionsFlipsAndTranspose) {
  // 8 -> 1 -> 8 with a bit offset of 5.
  uint8_t bytes[4] = {127, 128, 0, 255};
  std::vector<uint8_t> bits(2, 0xFF);
  // A sample under half becomes a set bit and one at half or above a clear bit. The destination
  // begins as all ones, so the bits around positions 5 to 8 also show that they are kept.
  BitPlaneSLOT(Move8to1Rect)(bytes, bits.data(), 1, 4, 5, 4, 2);
  EXPECT_EQ(bits[0], 0xFD); // bit 6 (128) clear; bits 5 and 7 set
  EXPECT_EQ(bits[1], 0x7F); // bit 7 (0) set, bit 8 (255) clear
  uint8_t back[4];
  BitPlaneSLOT(Move1to8Rect)(bits.data(), back, 1, 4, 5, 2, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
  BitPlaneSLOT(Invert1to8Rect)(bits.data(), back, 1, 4, 5, 2, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{255, 0, 255, 0}));
  uint8_t third[3] = {0x00, 0x00, 0xA0};
  // Bit offset 16 skips two whole bytes, so reading starts at the top of 0xA0. Its bits 1, 0, 1
  // give 255, 0, 255, since this form maps set bits to full.
  BitPlaneSLOT(Invert1to8Rect)(third, back, 1, 3, 16, 4, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{255, 0, 255}));

  uint16_t deep[2] = {16383, 16384};
  uint8_t b2 = 0;
  // The 16-bit cut lies between 16383 and 16384: the first sets its bit and the second leaves it
  // clear, giving 0x80.
  BitPlaneSLOT(Move16to1Rect)(deep, &b2, 1, 2, 0, 4, 1);
  EXPECT_EQ(b2, 0x80);
  uint16_t d16[2];
  BitPlaneSLOT(Move1to16Rect)(&b2, d16, 1, 2, 0, 1, 4);
  EXPECT_EQ(d16[0], 0);
  EXPECT_EQ(d16[1], 32768);
  float f[2];
  BitPlaneSLOT(Move1to32Rect)(&b2, f, 1, 2, 0, 1, 8);
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_EQ(f[1], 1.0f);

  // Flips over a 3x5 region at bit offset 2.
  std::vector<uint8_t> p = {0x30, 0x00, 0x08, 0x00, 0x00, 0x00}; // row 0: bits 2,3; row 1: bit 4
  // The region spans bits 2 to 6, so bit b moves to 8 - b: 2 goes to 6, 3 to 5, and 4 stays. The
  // last argument is the row bytes.
  BitPlaneSLOT(FlipBitsH)(p.data(), 2, 5, 2, 2);
  EXPECT_EQ(p[0], 0x06); // bits 5, 6
  EXPECT_EQ(p[2], 0x08); // middle bit stays
  // With 3 rows, the first and last change places and the middle one stays, so the 0x06 made by
  // the horizontal flip ends up in row 2.
  BitPlaneSLOT(FlipBitsV)(p.data(), 3, 5, 2, 2);
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[4], 0x06);

  // Transpose: destination 2x3 from a 3x2 source.
  uint8_t s[3] = {0x80, 0x40, 0xC0}; // (0,0), (1,1), (2,0), (2,1)
  uint8_t t[2] = {0, 0};
  BitPlaneSLOT(TransposeBitRect)(s, t, 2, 3, 0, 0, 1, 1);
  EXPECT_EQ(t[0], 0xA0); // column 0 of the source: rows 0 and 2
  EXPECT_EQ(t[1], 0x60); // column 1: rows 1 and 2

  uint8_t c[2] = {0xFF, 0xFF};
  // Six bits from offset 5 are bits 5 to 10: the low three of the first byte and the high three of
  // the second.
  BitPlaneSLOT(ClearBitRect)(c, 1, 6, 5, 2);
  EXPECT_EQ(c[0], 0xF8);
  EXPECT_EQ(c[1], 0x1F);
}

TEST(KernelsBitPlaneTest, SearchesAndClearBit) {
  const uint8_t a[2] = {0x00, 0x10};
  EXPECT_EQ(BitPlaneSLOT(FindFirstOneBit)(a, 0, 16), 11);
  EXPECT_EQ(BitPlaneSLOT(FindFirstOneBit)(a, 0, 11), -1);
  // The result counts from the start bit, not from the buffer: the set bit is number 11, and 11 -
  // 3 = 8. A range that stops before it, as in the call above, gives -1.
  EXPECT_EQ(BitPlaneSLOT(FindFirstOneBit)(a, 3, 13), 8);
  const uint8_t z[2] = {0xFF, 0xFE};
  EXPECT_EQ(BitPlaneSLOT(FindFirstZeroBit)(z, 0, 16), 15);
  // A search starting inside a byte sees only that byte's bits of the range.
  EXPECT_EQ(BitPlaneSLOT(FindFirstZeroBit)(z, 3, 13), 12);
  const uint8_t e[2] = {0xE0, 0x00};
  EXPECT_EQ(BitPlaneSLOT(FindFirstZeroBit)(e, 1, 10), 2);

  uint8_t b[2] = {0x00, 0x24};
  // Returns the bit's former value and clears it. Bit 10 is mask 0x20 of the second byte, so 0x24
  // becomes 0x04, and a second call returns 0 and changes nothing.
  EXPECT_EQ(BitPlaneSLOT(ClearBit)(b, 10), 1);
  EXPECT_EQ(b[1], 0x04);
  EXPECT_EQ(BitPlaneSLOT(ClearBit)(b, 10), 0);
  EXPECT_EQ(b[1], 0x04);
}

TEST(KernelsBitPlaneTest, PatternsTileTheCell) {
  const int rows = 5, cols = 7, rb = 9;
  std::vector<uint8_t> p(size_t(rows * rb), 0);
  // Only the 2 by 3 cell at the top left is filled. Its six values all differ, so a copy from a
  // wrong row or column shows up: position (4, 5) must hold 10 * 0 + 2 + 1 = 3.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      p[r * rb + c] = uint8_t(10 * r + c + 1);
  BitPlaneSLOT(ExtendPattern)(p.data(), rows, cols, 2, 3, rb);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      EXPECT_EQ(p[r * rb + c], 10 * (r % 2) + c % 3 + 1) << r << c;

  std::vector<uint16_t> d(size_t(4 * 5), 0);
  d[0] = 1, d[1] = 2;
  BitPlaneSLOT(ExtendPatternDeep)(d.data(), 4, 5, 1, 2, 10);
  // The tiling restarts on each row. Five columns are not a multiple of the 2-wide cell, so every
  // row reads 1 2 1 2 1 and the sequence does not run on into the next.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(d[i], i % 5 % 2 + 1) << i;
  std::vector<float> f(size_t(3 * 3), 0.0f);
  f[0] = 0.5f;
  BitPlaneSLOT(ExtendPatternFloat)(f.data(), 3, 3, 1, 1, 12);
  for (float v : f)
    EXPECT_EQ(v, 0.5f);

  // Bit pattern: a 2x3 cell at bit offset 5 tiled over 7 rows of 29 bits.
  std::mt19937 rng(3);
  const int brb = 6;
  std::vector<uint8_t> bits(size_t(7 * brb));
  for (auto& v : bits)
    v = uint8_t(rng());
  const auto before = bits;
  BitPlaneSLOT(ExtendBitPattern)(bits.data(), 5, 7, 29, 2, 3, brb);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 48; ++c) {
      const bool inside = c >= 5 && c < 34;
      // Inside bits 5 to 33 the column wraps relative to the offset, not to bit 0: row 3, bit 12
      // comes from row 1, bit 5 + 7 % 3 = 6. Bits outside must keep their old value.
      const bool want =
          inside ? Bit(before, (r % 2) * brb, 5 + (c - 5) % 3) : Bit(before, r * brb, c);
      ASSERT_EQ(Bit(bits, r * brb, c), want) << r << " " << c;
    }
}

} // namespace
