// DownSampleTests.cpp - two-to-one down-sampling against plain per-pixel models.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A missing entry is reported with its slot number through EXPECT, since the ASSERT macros can't
// be used in a function that returns a value.
template <typename Fn> Fn DownSampleSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// One suffix picks both the reference function, whose signature types the pointer, and the slot
// index, so the two names must keep the same ending.
#define DownSampleSLOT(name) DownSampleSlot<decltype(&RefBN##name)>(kBN##name)

// Source rows (or columns) of destination row i: {first, second}, second == first for a single one.
std::pair<int, int> Span(int i, int n, int phase) {
  // Phase 0 pairs rows 0-1, 2-3 and so on; phase 1 leaves row 0 alone and pairs 1-2, 3-4.
  int a = phase ? (i == 0 ? 0 : 2 * i - 1) : 2 * i;
  // The clamp makes a leftover last row its own partner: with n = 5, phase 0, i = 2 it gives {4,
  // 4}.
  int b = (phase && i == 0) ? a : std::min(a + 1, n - 1);
  return {a, b};
}
// Rounds up so that leftover single rows count: n = 4 gives 2 in phase 0 and 3 in phase 1, where
// both ends stand alone.
int Half(int n, int phase) { return (n + phase + 1) / 2; }

TEST(KernelsDownSampleTest, MustShowValues) {
  uint8_t s[4] = {10, 11, 12, 13}, d[4] = {};
  // The descriptor holds data, rows, row step, columns and column step; steps are in bytes,
  // whatever the sample size.
  BNPixelMemoryDesc src{s, 2, 2, 2, 1, 0}, dst{d, 1, 1, 1, 1, 0};
  DownSampleSLOT(DownSample8)(&src, &dst, 0, 0);
  // Rounds to nearest: (10 + 11 + 12 + 13 + 2) >> 2 = 12.
  EXPECT_EQ(d[0], 12);
  src = {s, 1, 2, 2, 1, 0};
  DownSampleSLOT(DownSample8)(&src, &dst, 0, 0);
  // With one row only 10 and 11 count, and the half rounds up: (10 + 11 + 1) >> 1 = 11.
  EXPECT_EQ(d[0], 11);

  // Row phase 1 on 4 rows: rows 0 | 1, 2 | 3.
  uint8_t col[4] = {0, 100, 200, 50}, out[3];
  src = {col, 4, 1, 1, 1, 0};
  dst = {out, 3, 1, 1, 1, 0};
  DownSampleSLOT(DownSample8)(&src, &dst, 1, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 150);
  EXPECT_EQ(out[2], 50);
  // Column phase 1 on 4 columns.
  src = {col, 1, 4, 4, 1, 0};
  DownSampleSLOT(DownSample8)(&src, &dst, 0, 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 150);
  EXPECT_EQ(out[2], 50);

  // 8 to 16: one, two or four 255s give 32768.
  uint8_t w[4] = {255, 255, 255, 255};
  uint16_t o16[2] = {};
  src = {w, 2, 2, 2, 1, 0};
  BNPixelMemoryDesc d16{o16, 1, 4, 1, 2, 0};
  DownSampleSLOT(DownSample8to16)(&src, &d16, 0, 0);
  EXPECT_EQ(o16[0], 32768);
  src = {w, 2, 2, 1, 1, 0}; // one column: two values
  DownSampleSLOT(DownSample8to16)(&src, &d16, 0, 0);
  EXPECT_EQ(o16[0], 32768);
  // Zero steps make the whole source one repeated value, which takes the fill path.
  src = {w, 1, 0, 1, 0, 0}; // one value: fill
  d16 = {o16, 1, 4, 2, 2, 0};
  DownSampleSLOT(DownSample8to16)(&src, &d16, 0, 0);
  EXPECT_EQ(o16[0], 32768);
  EXPECT_EQ(o16[1], 32768);
  uint8_t zeros[4] = {};
  src = {zeros, 2, 2, 2, 1, 0};
  DownSampleSLOT(DownSample8to16)(&src, &d16, 0, 0);
  EXPECT_EQ(o16[0], 0);

  // White is 32768 in 16-bit samples, not 65535, so it must map to 255.
  uint16_t full[4] = {32768, 32768, 32768, 32768};
  uint8_t o8 = 0;
  src = {full, 2, 4, 2, 2, 0};
  dst = {&o8, 1, 1, 1, 1, 0};
  DownSampleSLOT(DownSample16to8)(&src, &dst, 0, 0);
  EXPECT_EQ(o8, 255);
  float of = 0;
  src = {w, 2, 2, 2, 1, 0};
  BNPixelMemoryDesc df{&of, 1, 4, 1, 4, 0};
  DownSampleSLOT(DownSample8to32)(&src, &df, 0, 0);
  EXPECT_EQ(of, 1.0f);

  // Masked: UL and LR selected over 10, 200, 200, 30 gives 20.
  uint8_t v[4] = {10, 200, 200, 30}, m[4] = {1, 0, 0, 9};
  src = {v, 2, 2, 2, 1, 0};
  // Any nonzero mask byte selects, so 1 and 9 weigh the same: (10 + 30 + 1) >> 1 = 20.
  BNPixelMemoryDesc md{m, 2, 2, 2, 1, 0};
  DownSampleSLOT(DownSample8Masked)(&src, &md, &dst, 0, 0);
  EXPECT_EQ(o8, 20);
}

TEST(KernelsDownSampleTest, OneValueFillsTheWholeDestination) {
  uint8_t one = 77;
  std::vector<uint8_t> d(3 * 8, 0);
  // Five source columns would halve to 3, yet 4 are filled: the fill follows the destination's own
  // size. Its column step of 2 leaves gaps that must stay 0.
  BNPixelMemoryDesc src{&one, 5, 0, 5, 0, 0}, dst{d.data(), 3, 8, 4, 2, 0};
  DownSampleSLOT(DownSample8)(&src, &dst, 0, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(d[r * 8 + c], c % 2 == 0 ? 77 : 0) << r << c;
  uint16_t one16 = 1234;
  std::vector<uint16_t> d16(2 * 3, 0);
  BNPixelMemoryDesc s16{&one16, 3, 0, 3, 0, 0}, t16{d16.data(), 2, 6, 3, 2, 0};
  DownSampleSLOT(DownSample16)(&s16, &t16, 0, 0);
  for (uint16_t x : d16)
    EXPECT_EQ(x, 1234);
}

// Masked 2x2 average by the table of selections.
uint32_t MaskedModel(uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, bool a, bool b, bool c,
                     bool d) {
  // The bools add up as 0 or 1, giving the number of selected corners.
  const int n = a + b + c + d;
  // With nothing selected the plain average of all four is used, the same as with everything
  // selected.
  if (n == 0 || n == 4)
    return (ul + ur + ll + lr + 2) >> 2;
  if (n == 1)
    return a ? ul : b ? ur : c ? ll : lr;
  if (n == 2) {
    // Exactly two of the tests below succeed, so both entries of v are set before they are read.
    uint32_t v[2], k = 0;
    if (a)
      v[k++] = ul;
    if (b)
      v[k++] = ur;
    if (c)
      v[k++] = ll;
    if (d)
      v[k++] = lr;
    return (v[0] + v[1] + 1) >> 1;
  }
  // With three selected, the other corner of the missing one's row counts twice, so the weights
  // still add up to 4. For ur = 8, ll = 4, lr = 4 without ul: (4 + 16 + 4 + 2) >> 2 = 6.
  if (!a)
    return (ll + 2 * ur + lr + 2) >> 2;
  if (!b)
    return (ll + 2 * ul + lr + 2) >> 2;
  if (!c)
    return (ul + ur + 2 * lr + 2) >> 2;
  return (ul + ur + 2 * ll + 2) >> 2;
}

TEST(KernelsDownSampleTest, RandomRectanglesMatchThePlainModel) {
  // The fixed seed repeats the same rectangles on every run, so the iteration number in a failure
  // is enough to find the case again.
  std::mt19937 rng(76126);
  for (int iter = 0; iter < 300; ++iter) {
    // Small sizes bring up single rows, single columns and odd leftovers often.
    const int rows = 1 + int(rng() % 7), cols = 1 + int(rng() % 9);
    const int rp = int(rng() % 2), cp = int(rng() % 2);
    const int step = 1 + int(rng() % 2), rb = cols * step + int(rng() % 3);
    const int dr = Half(rows, rp), dc = Half(cols, cp);
    std::vector<uint8_t> s(size_t(rows * rb)), m(s.size());
    std::vector<uint16_t> s16(s.size());
    // About half of the mask bytes come out zero, so that all the selection counts of the model
    // turn up.
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = uint8_t(rng()), m[i] = uint8_t(rng() % 3 == 0 ? 0 : rng() % 4);
    // The modulus 32769 keeps white, 32768, within the range.
    for (size_t i = 0; i < s.size(); ++i)
      s16[i] = uint16_t(rng() % 32769);
    std::vector<uint8_t> d(size_t(dr * dc)), dm(d.size()), d16to8(d.size()), dm16(d.size());
    std::vector<uint16_t> d16(d.size()), d8to16(d.size());
    BNPixelMemoryDesc src{s.data(), rows, rb, cols, step, 0},
        msk{m.data(), rows, rb, cols, step, 0};
    // The 16-bit samples serve as their own mask: a sample is selected when it is nonzero.
    BNPixelMemoryDesc src16{s16.data(), rows, rb * 2, cols, step * 2, 0}, msk16 = src16;
    BNPixelMemoryDesc dst{d.data(), dr, dc, dc, 1, 0};
    DownSampleSLOT(DownSample8)(&src, &dst, rp, cp);
    dst.data = dm.data();
    DownSampleSLOT(DownSample8Masked)(&src, &msk, &dst, rp, cp);
    dst.data = d16to8.data();
    DownSampleSLOT(DownSample16to8)(&src16, &dst, rp, cp);
    dst.data = dm16.data();
    DownSampleSLOT(DownSample16to8Masked)(&src16, &msk16, &dst, rp, cp);
    BNPixelMemoryDesc w16{d16.data(), dr, dc * 2, dc, 2, 0};
    DownSampleSLOT(DownSample16)(&src16, &w16, rp, cp);
    w16.data = d8to16.data();
    DownSampleSLOT(DownSample8to16)(&src, &w16, rp, cp);
    for (int i = 0; i < dr; ++i)
      for (int j = 0; j < dc; ++j) {
        const auto [r0, r1] = Span(i, rows, rp);
        const auto [c0, c1] = Span(j, cols, cp);
        // Indexes count elements, so rb and step fit both the 8-bit and the 16-bit vectors.
        auto at = [&](auto& v, int r, int c) { return uint32_t(v[r * rb + c * step]); };
        const bool two = c0 != c1;
        // A lone row is added twice, which keeps the divisor right: 10, 20 gives (10 + 10 + 20 +
        // 20 + 2) >> 2 = 15. A lone column is added once, hence the separate two-value formula.
        uint32_t sum = at(s, r0, c0) + at(s, r1, c0) + (two ? at(s, r0, c1) + at(s, r1, c1) : 0);
        uint32_t sum16 =
            at(s16, r0, c0) + at(s16, r1, c0) + (two ? at(s16, r0, c1) + at(s16, r1, c1) : 0);
        const int k = i * dc + j;
        ASSERT_EQ(d[k], two ? (sum + 2) >> 2 : (sum + 1) >> 1) << iter;
        ASSERT_EQ(d16[k], two ? (sum16 + 2) >> 2 : (sum16 + 1) >> 1) << iter;
        // The sum is scaled before the only rounding: 8192 is 32768 / 4, for four values, and
        // 16384 is 32768 / 2, for two.
        ASSERT_EQ(d8to16[k], two ? (sum * 8192 + 127) / 255 : (sum * 16384 + 127) / 255) << iter;
        ASSERT_EQ(d16to8[k], two ? (sum16 * 255 + 65536) >> 17 : (sum16 * 255 + 32768) >> 16)
            << iter;
        uint32_t want, want16;
        if (two) {
          want = MaskedModel(at(s, r0, c0), at(s, r0, c1), at(s, r1, c0), at(s, r1, c1),
                             at(m, r0, c0), at(m, r0, c1), at(m, r1, c0), at(m, r1, c1));
          want16 = MaskedModel(at(s16, r0, c0), at(s16, r0, c1), at(s16, r1, c0), at(s16, r1, c1),
                               at(s16, r0, c0), at(s16, r0, c1), at(s16, r1, c0), at(s16, r1, c1));
        } else {
          const bool t = at(m, r0, c0), b = at(m, r1, c0);
          // In a lone column a single selected value wins; both or neither give the average.
          want = t && !b   ? at(s, r0, c0)
                 : b && !t ? at(s, r1, c0)
                           : (at(s, r0, c0) + at(s, r1, c0) + 1) >> 1;
          const bool t16 = at(s16, r0, c0), b16 = at(s16, r1, c0);
          want16 = t16 && !b16   ? at(s16, r0, c0)
                   : b16 && !t16 ? at(s16, r1, c0)
                                 : (at(s16, r0, c0) + at(s16, r1, c0) + 1) >> 1;
        }
        ASSERT_EQ(dm[k], want) << iter << " " << i << " " << j;
        // The masked form rounds twice, first the 16-bit average and then its scaling to 8 bits,
        // unlike the unmasked one above, which scales the raw sum.
        ASSERT_EQ(dm16[k], (want16 * 255 + 16384) >> 15) << iter;
      }
  }
}

TEST(KernelsDownSampleTest, OneValueFillGoesThroughTheTable) {
  // Static, because a lambda must capture nothing to convert to a plain function pointer, and
  // statics need no capture.
  static int calls;
  calls = 0;
  // The table is shared by all tests here, so the real entry has to be put back before this one
  // ends.
  const BNProc saved = BNMemory[kBNStepSetRect];
  BNSetSlot(
      BNMemory, kBNStepSetRect,
      +[](void*, int32_t, int32_t, int32_t, int32_t, int32_t) { ++calls; });
  uint8_t one = 5, out[4] = {};
  BNPixelMemoryDesc src{&one, 2, 0, 2, 0, 0}, dst{out, 2, 2, 2, 1, 0};
  // Called directly, so that the replaced slot can only be reached from inside the function.
  RefBNDownSample8(&src, &dst, 0, 0);
  BNMemory[kBNStepSetRect] = saved;
  EXPECT_EQ(calls, 1);
  // The stub writes nothing, so a zero here shows that the function did not fill the destination
  // by itself.
  EXPECT_EQ(out[0], 0);
}

} // namespace
