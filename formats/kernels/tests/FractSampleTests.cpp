// FractSampleTests.cpp - fractional sampling at exact rational steps.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

template <typename Fn> Fn FractSampleSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// Builds the type and the slot number from one name, so they cannot drift apart.
#define FractSampleSLOT(name) FractSampleSlot<decltype(&RefBN##name)>(kBN##name)

// Source columns chosen for a single row of n destination columns.
std::vector<int> Columns(int integer, int num, int phase, int den, int n) {
  // Each source byte holds its own index, so the bytes that come out are the columns that were
  // picked.
  std::vector<uint8_t> src(64);
  for (int i = 0; i < 64; ++i)
    src[size_t(i)] = uint8_t(i);
  std::vector<uint8_t> dst(static_cast<size_t>(n));
  // The fields are data, rows, bytes per row, columns, column step and bit offset. The step counts
  // bytes, or bits for bit images.
  BNPixelMemoryDesc s{src.data(), 1, 64, 64, 1, 0}, d{dst.data(), 1, n, n, 1, 0};
  // Four numbers for columns, then four for rows: whole step, numerator, phase and denominator.
  // The row part 1, 0, 0, 1 takes each row in turn.
  BNFractionalStep st{integer, num, phase, den, 1, 0, 0, 1};
  FractSampleSLOT(FractSampleBytes)(&s, &d, &st);
  return std::vector<int>(dst.begin(), dst.end());
}

TEST(KernelsFractSampleTest, StepsPickTheStatedColumns) {
  EXPECT_EQ(Columns(2, 0, 0, 1, 4), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(Columns(0, 1, 0, 3, 7), (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
  // The phase is added before the division: (k + 2) / 3 gives 0, 1, 1, 1, 2, 2, 2, so the first
  // change comes after one column instead of three.
  EXPECT_EQ(Columns(0, 1, 2, 3, 7), (std::vector<int>{0, 1, 1, 1, 2, 2, 2}));
  // Whole and fractional parts add up: k + k / 2 gives 0, 1, 3, 4, 6.
  EXPECT_EQ(Columns(1, 1, 0, 2, 5), (std::vector<int>{0, 1, 3, 4, 6}));
}

TEST(KernelsFractSampleTest, RandomStepsMatchTheFormulaAtEveryDepth) {
  std::mt19937 rng(76128);
  for (int iter = 0; iter < 200; ++iter) {
    BNFractionalStep st{};
    st.columnDenominator = 1 + int(rng() % 5), st.rowDenominator = 1 + int(rng() % 5);
    // The numerator may equal the denominator, which adds a full step. With a whole part of at
    // most 2 the step is then at most 3, and the phase stays below the denominator, so position 0
    // maps to 0.
    st.columnNumerator = int(rng() % (st.columnDenominator + 1));
    st.rowNumerator = int(rng() % (st.rowDenominator + 1));
    st.columnPhase = int(rng() % st.columnDenominator),
    st.rowPhase = int(rng() % st.rowDenominator);
    st.columnInteger = int(rng() % 3), st.rowInteger = int(rng() % 3);
    const int dr = 1 + int(rng() % 5), dc = 1 + int(rng() % 7);
    // Steps of at most 3 reach source index 3 * (dr - 1) or 3 * (dc - 1), which stays inside these
    // sizes.
    const int sr = dr * 3 + 1, sc = dc * 3 + 1, step = 1 + int(rng() % 2);
    auto srcCol = [&](int k) {
      return k * st.columnInteger +
             (k * st.columnNumerator + st.columnPhase) / st.columnDenominator;
    };
    auto srcRow = [&](int i) {
      return i * st.rowInteger + (i * st.rowNumerator + st.rowPhase) / st.rowDenominator;
    };
    std::vector<uint8_t> s8(size_t(sr * sc * step));
    std::vector<uint16_t> s16(s8.size());
    std::vector<float> sf(s8.size());
    // The 16-bit samples run from 0 to 32768, where 32768 is full scale. The floats run from
    // -20/256 to 279/256, so some fall below 0 and some above 1 and need clamping.
    for (size_t i = 0; i < s8.size(); ++i)
      s8[i] = uint8_t(rng()), s16[i] = uint16_t(rng() % 32769),
      sf[i] = float(int(rng() % 300) - 20) / 256.0f;
    std::vector<uint8_t> o8(size_t(dr * dc)), o16to8(o8.size()), o32to8(o8.size());
    std::vector<uint16_t> o16(o8.size());
    BNPixelMemoryDesc s{s8.data(), sr, sc * step, sc, step, 0};
    BNPixelMemoryDesc s2{s16.data(), sr, sc * step * 2, sc, step * 2, 0};
    // The row step is 3 bytes more than whole floats, while the expected index below still counts
    // sc * step floats per row. The kernel therefore has to drop the odd bytes when it steps to
    // the next row.
    BNPixelMemoryDesc s4{sf.data(), sr, sc * step * 4 + 3, sc, step * 4, 0};
    BNPixelMemoryDesc d{o8.data(), dr, dc, dc, 1, 0}, d2{o16.data(), dr, dc * 2, dc, 2, 0};
    FractSampleSLOT(FractSampleBytes)(&s, &d, &st);
    FractSampleSLOT(FractSample16)(&s2, &d2, &st);
    d.data = o16to8.data();
    FractSampleSLOT(FractSample16to8)(&s2, &d, &st);
    d.data = o32to8.data();
    FractSampleSLOT(FractSample32to8)(&s4, &d, &st);
    for (int i = 0; i < dr; ++i)
      for (int k = 0; k < dc; ++k) {
        const size_t at = size_t(srcRow(i) * sc * step + srcCol(k) * step), o = size_t(i * dc + k);
        ASSERT_EQ(o8[o], s8[at]) << iter;
        ASSERT_EQ(o16[o], s16[at]) << iter;
        // Rounds to nearest with full scale at 32768: 32768 gives 255, and 16384 gives (4177920 +
        // 16384) >> 15 = 128.
        ASSERT_EQ(o16to8[o], (uint32_t(s16[at]) * 255 + 16384) >> 15) << iter;
        // Clamped before scaling, since converting a value outside 0 to 255 to uint8_t would not
        // saturate.
        const double c = sf[at] > 1 ? 1.0 : sf[at] < 0 ? 0.0 : double(sf[at]);
        ASSERT_EQ(o32to8[o], uint8_t(c * 255 + 0.5)) << iter;
      }
  }
}

TEST(KernelsFractSampleTest, FloatConversions) {
  float v[3] = {1.7f, -0.3f, 0.5f};
  uint8_t o[3];
  uint16_t o16[3];
  BNPixelMemoryDesc s{v, 1, 12, 3, 4, 0}, d{o, 1, 3, 3, 1, 0}, d16{o16, 1, 6, 3, 2, 0};
  BNFractionalStep st{1, 0, 0, 1, 1, 0, 0, 1};
  FractSampleSLOT(FractSample32to8)(&s, &d, &st);
  EXPECT_EQ(std::vector<int>(o, o + 3), (std::vector<int>{255, 0, 128}));
  FractSampleSLOT(FractSample32to16)(&s, &d16, &st);
  EXPECT_EQ(o16[2], 16384);
  uint16_t w[2] = {32768, 16384};
  BNPixelMemoryDesc s2{w, 1, 4, 2, 2, 0};
  // The 16-bit source has only two samples, so the destination is narrowed to match.
  d.columns = 2;
  FractSampleSLOT(FractSample16to8)(&s2, &d, &st);
  EXPECT_EQ(o[0], 255);
  EXPECT_EQ(o[1], 128);
}

TEST(KernelsFractSampleTest, BitsKeepTheirNeighbours) {
  uint8_t src = 0xFF, dst = 0x00;
  BNPixelMemoryDesc s{&src, 1, 1, 8, 1, 0}, d{&dst, 1, 1, 2, 1, 3};
  BNFractionalStep st{1, 0, 0, 1, 1, 0, 0, 1};
  FractSampleSLOT(FractSampleBits)(&s, &d, &st);
  // Offset 3 from the top of the byte and two columns touch the bits 0x10 and 0x08 only. Setting
  // them in 0 gives 0x18, and clearing them in 0xFF gives 0xE7.
  EXPECT_EQ(dst, 0x18);
  dst = 0xFF, src = 0x00;
  FractSampleSLOT(FractSampleBits)(&s, &d, &st);
  EXPECT_EQ(dst, 0xE7);

  // Every second bit over 20 destination bits from offset 5, against a model.
  std::vector<uint8_t> sb = {0xA5, 0x3C, 0xF0, 0x0F, 0x99, 0x66}, db(4, 0x5A), want = db;
  // The source starts at bit 1 and steps by 2 bits, so it reads bits 1 to 39. The destination
  // covers bits 5 to 24 and so touches four bytes, the first and last only in part.
  BNPixelMemoryDesc s2{sb.data(), 1, 6, 40, 2, 1}, d2{db.data(), 1, 4, 20, 1, 5};
  FractSampleSLOT(FractSampleBits)(&s2, &d2, &st);
  for (int k = 0; k < 20; ++k) {
    const int sbit = 1 + 2 * k, dbit = 5 + k;
    const bool on = (sb[size_t(sbit / 8)] >> (7 - sbit % 8)) & 1;
    uint8_t& byte = want[size_t(dbit / 8)];
    // The model starts as a copy of the destination and changes just the 20 target bits, so the
    // comparison also covers the neighbours.
    byte = on ? byte | (0x80 >> (dbit % 8)) : byte & ~(0x80 >> (dbit % 8));
  }
  EXPECT_EQ(db, want);

  uint8_t bits = 0xA0, bytes[3];
  BNPixelMemoryDesc sb1{&bits, 1, 1, 3, 1, 0}, d8{bytes, 1, 3, 3, 1, 0};
  FractSampleSLOT(FractSample1to8)(&sb1, &d8, &st);
  // 0xA0 begins with the bits 1, 0, 1. A set bit becomes 0 and a clear bit becomes full scale, 255
  // here and 32768 in the records below.
  EXPECT_EQ(std::vector<int>(bytes, bytes + 3), (std::vector<int>{0, 255, 0}));
  BNXYZ rec[2];
  FractSampleSLOT(FractSampleBitsXYZ)(&sb1, rec, 1, 2, &st);
  EXPECT_EQ(rec[0].x, 0);
  EXPECT_EQ(rec[1].z, 32768);
  EXPECT_EQ(rec[1].alpha, 0);

  // Mask bits: low 10, high 20.
  uint8_t samples[4] = {9, 10, 20, 21}, mask = 0xFF;
  // The column step is 7, yet the expected mask takes the four samples from adjacent bytes, so
  // this kernel must not rely on that field.
  BNPixelMemoryDesc ms{samples, 1, 4, 4, 7, 0}, md{&mask, 1, 1, 4, 1, 2};
  // The low limit is 266, and only its low byte, 10, may count; compared as 266 it would reject
  // the samples 10 and 20 as well. Samples 9 and 21 lie outside 10 to 20, so mask bits 2 and 5
  // from the top are cleared, and the others stay.
  FractSampleSLOT(FractFindMaskBits)(&ms, &md, &st, 10 + 256, 20);
  EXPECT_EQ(mask, 0xFF & ~0x20 & ~0x04);
}

TEST(KernelsFractSampleTest, Interleaves) {
  uint8_t a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6}, e[4] = {7, 8, 9, 10};
  std::vector<uint8_t> out(8, 0xEE);
  BNPixelMemoryDesc pa{a, 1, 2, 2, 1, 0}, pb{b, 1, 2, 2, 1, 0}, pc{c, 1, 2, 2, 1, 0},
      d{out.data(), 1, 8, 2, 4, 0};
  BNFractionalStep st{1, 0, 0, 1, 1, 0, 0, 1};
  FractSampleSLOT(FractInterleave3)(&pa, &pb, &pc, &d, &st);
  // With equal column steps the planes go into bytes 1 to 3 of each pixel and byte 0 is cleared.
  // When the planes are placed one at a time, as below, byte 0 keeps its old 0xEE.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 3, 5, 0, 2, 4, 6}));
  std::fill(out.begin(), out.end(), 0xEE);
  BNPixelMemoryDesc pe{e, 1, 4, 2, 2, 0}; // other column step: one plane at a time
  FractSampleSLOT(FractInterleave3)(&pa, &pb, &pe, &d, &st);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 1, 3, 7, 0xEE, 2, 4, 9}));
  FractSampleSLOT(FractInterleave4)(&pa, &pb, &pc, &pa, &d, &st);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 3, 5, 1, 2, 4, 6, 2}));
}

TEST(KernelsFractSampleTest, PlainStepsGoThroughTheStepMove) {
  // Static because the replacement must be a lambda without captures to convert to a function
  // pointer. It is reset by hand since its value outlives one run of the test.
  static int calls;
  calls = 0;
  const BNProc saved = BNMemory[kBNStepMoveRect];
  BNMemory[kBNStepMoveRect] = reinterpret_cast<BNProc>(
      +[](const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { ++calls; });
  uint8_t s[4] = {}, d[4] = {};
  BNPixelMemoryDesc sd{s, 2, 2, 2, 1, 0}, dd{d, 2, 2, 2, 1, 0};
  // The row part has a phase of 2 over 3, but with a zero numerator (0 + 2) / 3 stays 0, so this
  // still counts as a plain step. The other one moves half a source column at a time.
  BNFractionalStep plain{1, 0, 0, 1, 1, 0, 2, 3}, fractional{0, 1, 0, 2, 1, 0, 0, 1};
  // Calls the reference function directly, because whatever sits in the table slot need not pass
  // through the step move.
  RefBNFractSampleBytes(&sd, &dd, &plain);
  RefBNFractSampleBytes(&sd, &dd, &fractional);
  // The table is global, so the saved entry goes back before the check and later tests see the
  // real kernel.
  BNMemory[kBNStepMoveRect] = saved;
  EXPECT_EQ(calls, 1);
}

} // namespace
