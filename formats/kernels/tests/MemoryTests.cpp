// MemoryTests.cpp - moves, fills, step moves, inverts, interleaves and swaps through the memory table.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using MemoryBytes = std::vector<uint8_t>;

// Reads one entry of the memory table as type Fn and reports a null entry with its slot number,
// without stopping the test. Tests that name a RefBN function directly bypass the table and check
// that function itself.
template <typename Fn>
Fn MemorySlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Bytes counting up from `start`, wrapping to 0 after 255. Neighbours always differ, so a byte
// moved to the wrong place is noticed.
MemoryBytes Ramp(size_t n, int start = 1) {
  MemoryBytes b(n);
  std::iota(b.begin(), b.end(), static_cast<uint8_t>(start));
  return b;
}

TEST(KernelsMemoryTest, TableHoldsTheKernelsAndNullsWhereNoneExists) {
  for (int slot : {37, 55, 149, 179}) EXPECT_EQ(BNMemory[slot], nullptr) << slot;
  for (int slot : {0, 1, 3, 7, 10, 11, 51, 52, 136}) EXPECT_NE(BNMemory[slot], nullptr) << slot;
  // This entry is pinned to one particular function, where the checks above only ask for null or
  // non-null.
  EXPECT_EQ(BNMemory[kBNBlockMove], reinterpret_cast<BNProc>(&RefBNBlockMove));
}

TEST(KernelsMemoryTest, BlockMoveHandlesOverlapAndEmptyCounts) {
  MemoryBytes b = Ramp(16);
  const MemoryBytes before = b;
  // The destination starts three bytes inside the source. A simple front-to-back copy would
  // overwrite bytes 4, 5, 6 before reading them and repeat 1, 2, 3; the result must match the
  // untouched copy instead.
  MemorySlot<decltype(&RefBNBlockMove)>(kBNBlockMove)(b.data(), b.data() + 3, 10);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 10, b.begin() + 3));
  MemoryBytes c = before;
  RefBNBlockMove(c.data(), c.data() + 1, 0);
  // A negative count is treated as empty, like 0.
  RefBNBlockMove(c.data(), c.data() + 1, -4);
  EXPECT_EQ(c, before);
}

TEST(KernelsMemoryTest, MoveRect) {
  auto move = MemorySlot<decltype(&RefBNMoveRect)>(kBNMoveRect);
  // Same address: nothing, even with different row bytes.
  MemoryBytes a = Ramp(40);
  const MemoryBytes before = a;
  // The row bytes 10 and 7 would place the second row at different offsets, yet equal start
  // addresses alone make the call do nothing.
  move(a.data(), a.data(), 3, 5, 10, 7);
  EXPECT_EQ(a, before);

  // Source row bytes 0 replicate the first source row.
  MemoryBytes src = Ramp(6), dst(3 * 8, 0);
  move(src.data(), dst.data(), 3, 6, 0, 8);
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin() + r * 8)) << r;
    // Byte 6 lies just past the six copied columns and must keep its 0.
    EXPECT_EQ(dst[r * 8 + 6], 0);
  }

  // Contiguous rectangle, and a strided one.
  MemoryBytes s2 = Ramp(60), d2(60, 0);
  // Row bytes equal the column count on both sides, so the six rows form one unbroken run of 60
  // bytes.
  move(s2.data(), d2.data(), 6, 10, 10, 10);
  EXPECT_EQ(s2, d2);
  MemoryBytes d3(5 * 7, 0);
  move(s2.data(), d3.data(), 5, 4, 12, 7);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(d3[r * 7 + c], c < 4 ? s2[r * 12 + c] : 0);

  MemoryBytes e = before;
  move(s2.data(), e.data(), 0, 5, 5, 5);
  move(s2.data(), e.data(), 3, 0, 5, 5);
  EXPECT_EQ(e, before);
}

TEST(KernelsMemoryTest, FillsStoreTheLowBitsOfTheValue) {
  MemoryBytes b(10, 0);
  // 511 is 0x1FF, of which the low byte 255 is stored.
  RefBNSetBytes(b.data(), 10, 511);
  EXPECT_EQ(b, MemoryBytes(10, 255));

  MemoryBytes longs(8, 0);
  // The count is in groups of four bytes, and the four values are stored in the order given.
  MemorySlot<decltype(&RefBNSetLongs)>(kBNSetLongs)(longs.data(), 2, 1, 2, 3, 4);
  EXPECT_EQ(longs, (MemoryBytes{1, 2, 3, 4, 1, 2, 3, 4}));

  MemoryBytes rect(3 * 5, 9);
  MemorySlot<decltype(&RefBNSetRect)>(kBNSetRect)(rect.data(), 3, 2, 5, 0x107);
  EXPECT_EQ(rect, (MemoryBytes{7, 7, 9, 9, 9, 7, 7, 9, 9, 9, 7, 7, 9, 9, 9}));

  std::vector<uint16_t> shorts(4, 0);
  RefBNSetShorts(shorts.data(), 3, 0x12345);
  // 0x12345 keeps its low 16 bits, and the fourth element shows that exactly three were written.
  EXPECT_EQ(shorts, (std::vector<uint16_t>{0x2345, 0x2345, 0x2345, 0}));
  RefBNSetShorts(shorts.data(), -1, 0);
  std::vector<uint32_t> words(5, 0);
  RefBNSet32Bit(words.data(), 4, 0xDEADBEEF);
  EXPECT_EQ(words[3], 0xDEADBEEFu);
  EXPECT_EQ(words[4], 0u);
  RefBNSetRect32Bit(words.data(), 2, 1, 9, 7);  // row bytes 9 act as 8
  // With row bytes 8 the second row starts at word 2, so words 0 and 2 become 7 and those between
  // keep the earlier fill.
  EXPECT_EQ(words, (std::vector<uint32_t>{7, 0xDEADBEEF, 7, 0xDEADBEEF, 0}));
  RefBNOrLongs(words.data(), 1, 0xF0);
  EXPECT_EQ(words[0], 0xF7u);

  std::vector<float> floats(6, 0.0f);
  // Row bytes 12 span three floats, of which two per row are set; the third stays 0.
  RefBNSetRectFloat(floats.data(), 2, 2, 12, 0.5f);
  EXPECT_EQ(floats, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f}));
  RefBNSetFloats(floats.data(), 6, -1.0f);
  EXPECT_EQ(floats[5], -1.0f);

  const BNXYZ rec{255, 1, 2, 3, 4};
  std::vector<BNXYZ> xyz(3);
  RefBNSetXYZs(xyz.data(), 3, &rec);
  // Checking the last record shows that the fill reached the full count of three.
  EXPECT_EQ(0, memcmp(&xyz[2], &rec, 8));

  std::vector<uint16_t> deep(2 * 3, 0);
  RefBNSetRectDeep(deep.data(), 2, 2, 7, 32768);  // row bytes 7 act as 6
  // Row bytes 6 are three 16-bit elements, so the second row starts at index 3 and index 2 stays
  // 0.
  EXPECT_EQ(deep, (std::vector<uint16_t>{32768, 32768, 0, 32768, 32768, 0}));
}

TEST(KernelsMemoryTest, StepSetRect) {
  auto stepSet = MemorySlot<decltype(&RefBNStepSetRect)>(kBNStepSetRect);
  MemoryBytes pixels(2 * 12, 0);
  // Arguments are rows, columns, row bytes, column step and value. Three columns at step 4 exactly
  // fill a 12-byte row, so one modulo test covers both rows.
  stepSet(pixels.data(), 2, 3, 12, 4, 255);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(pixels[i], i % 4 == 0 ? 255 : 0) << i;

  MemoryBytes a(20, 1), b(20, 1);
  // With step 1 the stepped fill must agree with the plain one, including the two bytes it leaves
  // alone at the end of each 5-byte row.
  stepSet(a.data(), 4, 3, 5, 1, 200);
  RefBNSetRect(b.data(), 4, 3, 5, 200);
  EXPECT_EQ(a, b);

  std::vector<uint16_t> deep(8, 0);
  // The column step counts elements while the row distance is in bytes: step 2 skips one 16-bit
  // value, and 8 bytes are four values.
  RefBNStepSetRectDeep(deep.data(), 2, 2, 8, 2, 9);
  EXPECT_EQ(deep, (std::vector<uint16_t>{9, 0, 9, 0, 9, 0, 9, 0}));
  std::vector<float> fl(4, 0.0f);
  // The second column lands at float 3. With one row, the row bytes of 0 do not matter.
  RefBNStepSetRectFloat(fl.data(), 1, 2, 0, 3, 2.0f);
  EXPECT_EQ(fl, (std::vector<float>{2.0f, 0.0f, 0.0f, 2.0f}));
}

TEST(KernelsMemoryTest, StepMoveRect) {
  auto stepMove = MemorySlot<decltype(&RefBNStepMoveRect)>(kBNStepMoveRect);
  // Source row step 0 and unit column steps: one row into every row.
  MemoryBytes row = Ramp(5), out(3 * 5, 0);
  // After rows and columns come the source and destination row steps, then the source and
  // destination column steps.
  stepMove(row.data(), out.data(), 3, 5, 0, 5, 1, 1);
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(std::equal(row.begin(), row.end(), out.begin() + r * 5));

  // Source column step 0: each row a run of its first byte, short and long rows.
  for (int columns : {5, 16, 40}) {
    MemoryBytes src = Ramp(2 * 3, 10), dst(2 * columns, 0);
    // The second row starts three bytes into a ramp from 10, so its run is of 13s.
    stepMove(src.data(), dst.data(), 2, columns, 3, columns, 0, 1);
    for (int c = 0; c < columns; ++c) {
      EXPECT_EQ(dst[c], 10);
      EXPECT_EQ(dst[columns + c], 13);
    }
  }

  // Gather one channel of four-byte pixels, and scatter it back.
  MemoryBytes chunky = Ramp(2 * 16), plane(2 * 4, 0);
  // Starting at byte 2, a column step of 4 picks 3, 7, 11, 15; the second row starts 16 bytes
  // later with 19.
  stepMove(chunky.data() + 2, plane.data(), 2, 4, 16, 4, 4, 1);
  EXPECT_EQ(plane, (MemoryBytes{3, 7, 11, 15, 19, 23, 27, 31}));
  MemoryBytes back(2 * 16, 0);
  // The same steps with source and destination exchanged; the other three bytes of each pixel must
  // stay 0.
  stepMove(plane.data(), back.data() + 2, 2, 4, 4, 16, 1, 4);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(back[i], i % 4 == 2 ? chunky[i] : 0) << i;

  std::vector<uint16_t> d16 = {1, 2, 3, 4, 5, 6}, o16(6, 0);
  // For the 16-bit and 32-bit versions the row steps are in elements, not bytes: six values in two
  // rows give a step of 3.
  RefBNStepMoveRectDeep(d16.data(), o16.data(), 2, 3, 3, 3, 1, 1);
  EXPECT_EQ(o16, d16);
  std::fill(o16.begin(), o16.end(), 0);
  // Source step 0 repeats the first value of each row (1, then 4), and destination step 2 leaves
  // the middle element untouched.
  RefBNStepMoveRectDeep(d16.data(), o16.data(), 2, 2, 3, 3, 0, 2);
  EXPECT_EQ(o16, (std::vector<uint16_t>{1, 0, 1, 4, 0, 4}));
  std::vector<uint32_t> w = {1, 2, 3, 4}, ow(4, 0);
  // Source step 2 reads words 0 and 2, and destination step 3 writes words 0 and 3. Integer words
  // stand in for floats here, so the values are moved as bit patterns.
  RefBNStepMoveRectFloat(w.data(), ow.data(), 1, 2, 0, 0, 2, 3);
  EXPECT_EQ(ow, (std::vector<uint32_t>{1, 0, 0, 3}));
}

TEST(KernelsMemoryTest, Inverts) {
  MemoryBytes b = Ramp(37, 0);
  // Works in place from an odd offset; bytes 0 and 36 on either side act as guards and must keep
  // their ramp values.
  MemorySlot<decltype(&RefBNInvertBytes)>(kBNInvertBytes)(b.data() + 1, b.data() + 1, 35);
  EXPECT_EQ(b[0], 0);
  for (int i = 1; i < 36; ++i) EXPECT_EQ(b[i], 255 - i);
  EXPECT_EQ(b[36], 36);

  MemoryBytes rect = Ramp(12, 0), inv(12, 7);
  MemorySlot<decltype(&RefBNInvertRect)>(kBNInvertRect)(rect.data(), inv.data(), 3, 2, 4, 4);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(inv[r * 4], 255 - 4 * r);
    EXPECT_EQ(inv[r * 4 + 2], 7);
  }

  // Full scale for these 16-bit values is 32768, not 65535: the inverse is 32768 - v, so 1 becomes
  // 32767 and 16384 maps to itself.
  std::vector<uint16_t> deep = {0, 32768, 16384, 1}, deepOut(4);
  MemorySlot<decltype(&RefBNInvertDeepRect)>(kBNInvertDeepRect)(deep.data(), deepOut.data(), 1, 4, 8, 8);
  EXPECT_EQ(deepOut, (std::vector<uint16_t>{32768, 0, 16384, 32767}));
  std::vector<float> f = {0.25f}, fo(1);
  RefBNInvertRectFloat(f.data(), fo.data(), 1, 1, 4, 4);
  // The float inverse is 1 - v.
  EXPECT_EQ(fo[0], 0.75f);
}

TEST(KernelsMemoryTest, EmptyRectanglesTouchNothing) {
  MemoryBytes b(16, 5);
  const MemoryBytes before = b;
  for (int rows : {0, -1})
    for (int columns : {0, 3}) {
      int r = rows, c = columns;
      // The swap moves -1 to the column count, so the pairs tried are (0, 0), (0, 3), (0, -1) and
      // (3, -1).
      if (rows == -1) std::swap(r, c);
      RefBNSetRect(b.data(), r, c, 4, 0);
      RefBNStepSetRect(b.data(), r, c, 4, 2, 0);
      RefBNStepMoveRect(before.data(), b.data(), r, c, 4, 4, 2, 2);
      RefBNInvertRect(before.data(), b.data(), r, c, 4, 4);
      RefBNInterleave4to4(b.data(), b.data(), b.data(), b.data(), b.data(), r, c, 4, 4);
      RefBNDeInterleave4to3(before.data(), b.data(), b.data(), b.data(), r, c, 4, 4);
    }
  EXPECT_EQ(b, before);
}

TEST(KernelsMemoryTest, InterleaveThenOpaqueGivesArgb) {
  const MemoryBytes red = {10, 11, 12}, green = {20, 21, 22}, blue = {30, 31, 32};
  MemoryBytes px(12, 99);
  // The planes fill bytes 1 to 3 of each pixel and byte 0 is written as 0, replacing the 99s.
  MemorySlot<decltype(&RefBNInterleave3to4)>(kBNInterleave3to4)(red.data(), green.data(), blue.data(), px.data(), 1, 3, 3,
                                                          12);
  EXPECT_EQ(px, (MemoryBytes{0, 10, 20, 30, 0, 11, 21, 31, 0, 12, 22, 32}));
  // Must follow the interleave, which stores 0 in this same byte of each pixel.
  RefBNStepSetRect(px.data(), 1, 3, 12, 4, 255);
  EXPECT_EQ(px, (MemoryBytes{255, 10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32}));

  MemoryBytes r(3), g(3), b(3);
  // The chunky row bytes now come before the plane row bytes, following the
  // source-then-destination order; the first byte of each pixel is dropped.
  MemorySlot<decltype(&RefBNDeInterleave4to3)>(kBNDeInterleave4to3)(px.data(), r.data(), g.data(), b.data(), 1, 3, 12, 3);
  EXPECT_EQ(r, red);
  EXPECT_EQ(g, green);
  EXPECT_EQ(b, blue);

  // Four planes lying one after another, and back; chunky row bytes lose their low bits.
  const MemoryBytes planes = Ramp(4 * 2 * 2);
  MemoryBytes chunky(2 * 8, 0), again(16, 0);
  // Each plane is 2 by 2 bytes, so the planes start 4 bytes apart and the first pixel gathers 1,
  // 5, 9, 13. The row bytes 11 act as 8.
  MemorySlot<decltype(&RefBNInterleave4to4)>(kBNInterleave4to4)(planes.data(), planes.data() + 4, planes.data() + 8,
                                                          planes.data() + 12, chunky.data(), 2, 2, 2, 11);
  EXPECT_EQ(chunky, (MemoryBytes{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
  MemorySlot<decltype(&RefBNDeInterleave4to4)>(kBNDeInterleave4to4)(chunky.data(), again.data(), again.data() + 4,
                                                              again.data() + 8, again.data() + 12, 2, 2, 8, 2);
  EXPECT_EQ(again, planes);

  // Plane row bytes 0 repeat one plane row.
  MemoryBytes rep(2 * 4, 0);
  RefBNInterleave3to4(red.data(), green.data(), blue.data(), rep.data(), 2, 1, 0, 4);
  EXPECT_EQ(rep, (MemoryBytes{0, 10, 20, 30, 0, 10, 20, 30}));
}

TEST(KernelsMemoryTest, DeepAndFloatInterleaves) {
  const std::vector<uint16_t> a = {1, 2}, b = {3, 4}, c = {5, 6}, d = {7, 8};
  std::vector<uint16_t> px(8), p0(2), p1(2), p2(2), p3(2);
  // Both row sizes are in bytes: two 16-bit values make 4 for a plane, and two pixels of four
  // values make 16.
  RefBNInterleave4to4Deep(a.data(), b.data(), c.data(), d.data(), px.data(), 1, 2, 4, 16);
  EXPECT_EQ(px, (std::vector<uint16_t>{1, 3, 5, 7, 2, 4, 6, 8}));
  RefBNDeInterleave4to4Deep(px.data(), p0.data(), p1.data(), p2.data(), p3.data(), 1, 2, 16, 4);
  EXPECT_EQ(p3, d);
  RefBNInterleave3to4Deep(a.data(), b.data(), c.data(), px.data(), 1, 2, 4, 16);
  EXPECT_EQ(px, (std::vector<uint16_t>{0, 1, 3, 5, 0, 2, 4, 6}));
  RefBNDeInterleave4to3Deep(px.data(), p0.data(), p1.data(), p2.data(), 1, 2, 16, 4);
  EXPECT_EQ(p2, c);

  const std::vector<float> fa = {0.5f}, fb = {0.25f}, fc = {1.0f};
  std::vector<float> fpx(4, 9.0f), f0(1), f1(1), f2(1), f3(1);
  RefBNInterleave3to4Float(fa.data(), fb.data(), fc.data(), fpx.data(), 1, 1, 4, 16);
  EXPECT_EQ(fpx, (std::vector<float>{0.0f, 0.5f, 0.25f, 1.0f}));
  RefBNDeInterleave4to3Float(fpx.data(), f0.data(), f1.data(), f2.data(), 1, 1, 16, 4);
  EXPECT_EQ(f2[0], 1.0f);
  RefBNDeInterleave4to4Float(fpx.data(), f0.data(), f1.data(), f2.data(), f3.data(), 1, 1, 16, 4);
  // f0 held 0.5 after the three-plane split; the four-plane split also delivers the leading 0,
  // which moves every other channel up one plane.
  EXPECT_EQ(f0[0], 0.0f);
  EXPECT_EQ(f3[0], 1.0f);
}

TEST(KernelsMemoryTest, ByteSwapsAndOpaquePixels) {
  alignas(8) uint8_t buf[16] = {0, 0, 1, 2, 3, 4, 5, 6};
  // The count is in 16-bit units: one swap exchanges bytes 2 and 3, and byte 4 must stay as it
  // was.
  RefBNSwab16(buf + 2, 1);
  EXPECT_EQ(buf[2], 2);
  EXPECT_EQ(buf[3], 1);
  EXPECT_EQ(buf[4], 3);
  RefBNSwab16(buf + 1, 0);
  EXPECT_EQ(buf[1], 0);

  MemoryBytes g = {1, 2, 3, 4, 5, 6};
  // Here the count is in three-byte groups, each reversed on its own.
  RefBNSwab24(g.data(), 2);
  EXPECT_EQ(g, (MemoryBytes{3, 2, 1, 6, 5, 4}));
  MemoryBytes w = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Starts at an odd address, and the byte before it must survive.
  RefBNSwab32(w.data() + 1, 2);
  EXPECT_EQ(w, (MemoryBytes{1, 5, 4, 3, 2, 9, 8, 7, 6}));
  MemoryBytes q = {1, 2, 3, 4, 5, 6, 7, 8};
  RefBNSwab64(q.data(), 1);
  EXPECT_EQ(q, (MemoryBytes{8, 7, 6, 5, 4, 3, 2, 1}));

  MemoryBytes px = {10, 20, 30, 40};
  // The four bytes are reversed to 40, 30, 20, 10 and the last is then replaced by 255, so the
  // original first byte is lost.
  RefBNSetOpaqueSwabARGB32(px.data(), 1);
  EXPECT_EQ(px, (MemoryBytes{40, 30, 20, 255}));
  MemoryBytes src = {10, 20, 30, 40, 50, 60, 70, 80}, dst(8, 0);
  RefBNSetOpaqueSwabARGB32Rect(src.data(), dst.data(), 2, 1, 4, 4);
  EXPECT_EQ(dst, (MemoryBytes{40, 30, 20, 255, 80, 70, 60, 255}));
  // Without the swap the first three bytes keep their order and only the fourth is forced to 255.
  RefBNSetOpaqueARGB32Rect(src.data(), dst.data(), 1, 2, 8, 8);
  EXPECT_EQ(dst, (MemoryBytes{10, 20, 30, 255, 50, 60, 70, 255}));

  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  MemoryBytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
  // The table, which maps v to 255 - v, applies to the first three bytes of each pixel; the fourth
  // passes through, so 4 and 8 remain.
  RefBNGammaCorrectionRGBA(rgba.data(), 1, 2, table, 8);
  EXPECT_EQ(rgba, (MemoryBytes{254, 253, 252, 4, 250, 249, 248, 8}));
}

}  // namespace

namespace {

// 16-bit and float kernels at odd addresses give the bytes they give at aligned ones.
TEST(KernelsMemoryTest, WideKernelsTakeAnyAddress) {
  std::vector<uint16_t> aligned = {0, 1, 16384, 32768, 7, 9};
  // One spare byte in front pushes the data to an odd address. The bytes are copied in and
  // compared with memcpy and memcmp, since reading them through a uint16_t pointer there would be
  // undefined.
  MemoryBytes raw(1 + aligned.size() * 2);
  memcpy(raw.data() + 1, aligned.data(), aligned.size() * 2);
  uint8_t* odd = raw.data() + 1;

  RefBNInvertDeepRect(aligned.data(), aligned.data(), 2, 3, 6, 6);
  RefBNInvertDeepRect(odd, odd, 2, 3, 6, 6);
  EXPECT_EQ(0, memcmp(odd, aligned.data(), aligned.size() * 2));

  // Runs on the output of the invert above. Both copies went through the same steps, so they must
  // still agree.
  RefBNStepSetRectDeep(aligned.data(), 2, 2, 6, 2, 5);
  RefBNStepSetRectDeep(odd, 2, 2, 6, 2, 5);
  EXPECT_EQ(0, memcmp(odd, aligned.data(), aligned.size() * 2));

  std::vector<uint16_t> planes(4, 3), px(4);
  MemoryBytes rawPx(1 + 8);
  // Only the destination is at an odd address here; the planes stay aligned, and one array serves
  // as all four.
  RefBNInterleave4to4Deep(planes.data(), planes.data(), planes.data(), planes.data(), rawPx.data() + 1, 1, 1, 2, 8);
  RefBNInterleave4to4Deep(planes.data(), planes.data(), planes.data(), planes.data(), px.data(), 1, 1, 2, 8);
  EXPECT_EQ(0, memcmp(rawPx.data() + 1, px.data(), 8));

  MemoryBytes rawF(1 + 8);
  RefBNSetFloats(rawF.data() + 1, 2, 0.25f);
  float f[2];
  // The floats are copied to an aligned array before they are read.
  memcpy(f, rawF.data() + 1, 8);
  EXPECT_EQ(f[1], 0.25f);
}

}  // namespace
