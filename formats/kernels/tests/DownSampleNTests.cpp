// DownSampleNTests.cpp - N-to-one and bit-plane down-sampling against plain per-pixel models.
#include "formats/kernels/convert/BNConvert.h"
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Fetches a kernel from the memory table by slot number. An empty slot is reported but still
// returned, since gtest's ASSERT macros need a void function.
template <typename Fn> Fn DownSampleNSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// One name yields both the signature, from the plain RefBN kernel, and the slot constant. The slot
// may hold a vector form instead, so these tests run whichever kernel is installed.
#define DownSampleNSLOT(name) DownSampleNSlot<decltype(&RefBN##name)>(kBN##name)

TEST(KernelsDownSampleNTest, MustShowValues) {
  // N = 3 over a sum of 1000.
  std::vector<uint8_t> s(9, 111);
  s[0] = 112; // 8 x 111 + 112 = 1000
  uint8_t o = 0;
  // The descriptor lists data, rows, row bytes, columns, column step in bytes, and a bit offset
  // that matters for bit planes.
  BNPixelMemoryDesc src{s.data(), 3, 3, 3, 1, 0}, dst{&o, 1, 1, 1, 1, 0};
  DownSampleNSLOT(DownSampleNTo1)(&src, &dst, 3 + 256); // only the low byte of N counts
  // With rounding, (1000 + 4) / 9 = 111.
  EXPECT_EQ(o, 111);

  std::vector<uint8_t> w(16, 255);
  src = {w.data(), 4, 4, 4, 1, 0};
  uint16_t o16 = 0;
  float of = 0;
  BNPixelMemoryDesc d16{&o16, 1, 2, 1, 2, 0}, df{&of, 1, 4, 1, 4, 0};
  DownSampleNSLOT(DownSampleNTo16)(&src, &d16, 4);
  EXPECT_EQ(o16, 32768);
  DownSampleNSLOT(DownSampleNTo32)(&src, &df, 4);
  EXPECT_EQ(of, 1.0f);

  std::vector<uint8_t> zm(16, 0);
  BNPixelMemoryDesc mask{zm.data(), 4, 4, 4, 1, 0};
  o = 9;
  DownSampleNSLOT(DownSampleNTo1WithMask)(&src, &mask, &dst, 4);
  // A block whose mask sums to zero has no weight to divide by; it must be written as 0, replacing
  // the 9.
  EXPECT_EQ(o, 0);

  // Bit coverage: 4x4 with 4 set bits 191; 3x2 tail with 5 set 43; all set 0.
  uint8_t bits[4] = {0xF0, 0x00, 0x00, 0x00};
  BNPixelMemoryDesc b{bits, 4, 1, 4, 1, 0};
  uint8_t c8 = 0;
  BNPixelMemoryDesc d8{&c8, 1, 1, 1, 1, 0};
  DownSampleNSLOT(DownSample1to8)(&b, &d8);
  // A set bit is dark: 12 clear bits of 16 give 255 * 12 / 16 = 191.25, so 191.
  EXPECT_EQ(c8, 191);
  uint8_t tail[3] = {0xC0, 0xC0, 0x80};
  b = {tail, 3, 1, 2, 1, 0};
  DownSampleNSLOT(DownSample1to8)(&b, &d8);
  // The block has just six real pixels and is divided by 6, not 16: one clear bit gives 255 / 6 =
  // 42.5, which rounds up to 43.
  EXPECT_EQ(c8, 43);
  uint8_t full[4] = {0xF0, 0xF0, 0xF0, 0xF0};
  b = {full, 4, 1, 4, 1, 0};
  DownSampleNSLOT(DownSample1to8)(&b, &d8);
  EXPECT_EQ(c8, 0);
  uint8_t one[3] = {0x20, 0, 0};
  b = {one, 3, 1, 3, 1, 0};
  DownSampleNSLOT(DownSample1to16)(&b, &d16);
  // Eight clear bits of nine give 32768 * 8 / 9, about 29127.1.
  EXPECT_EQ(o16, 29127);
  b = {one, 3, 1, 4, 1, 0};
  DownSampleNSLOT(DownSample1to32)(&b, &df);
  EXPECT_EQ(of, 0.916667f);
}

TEST(KernelsDownSampleNTest, RandomBlocksMatchThePlainModel) {
  std::mt19937 rng(76127);
  for (int iter = 0; iter < 200; ++iter) {
    const int n = 2 + int(rng() % 7), dr = 1 + int(rng() % 4), dc = 1 + int(rng() % 5);
    // A step of 2 and up to two spare bytes per row keep the kernels from relying on packed source
    // pixels.
    const int step = 1 + int(rng() % 2), rows = dr * n, cols = dc * n,
              rb = cols * step + int(rng() % 3);
    std::vector<uint8_t> s(size_t(rows * rb)), m(s.size());
    for (auto& v : s)
      v = uint8_t(rng());
    // About a quarter of the mask values are forced to 0, so small blocks sometimes have no weight
    // at all.
    for (auto& v : m)
      v = uint8_t(rng() % 4 == 0 ? 0 : rng());
    BNPixelMemoryDesc src{s.data(), rows, rb, cols, step, 0},
        msk{m.data(), rows, rb, cols, step, 0};
    std::vector<uint8_t> o8(size_t(dr * dc)), om8(o8.size());
    std::vector<uint16_t> o16(o8.size()), om16(o8.size());
    std::vector<float> of(o8.size()), omf(o8.size());
    BNPixelMemoryDesc d8{o8.data(), dr, dc, dc, 1, 0}, d16{o16.data(), dr, dc * 2, dc, 2, 0},
        df{of.data(), dr, dc * 4, dc, 4, 0};
    DownSampleNSLOT(DownSampleNTo1)(&src, &d8, n);
    DownSampleNSLOT(DownSampleNTo16)(&src, &d16, n);
    DownSampleNSLOT(DownSampleNTo32)(&src, &df, n);
    // The descriptors are reused for the masked kernels by changing only the data pointer, so both
    // sets of results survive for the checks below.
    d8.data = om8.data(), d16.data = om16.data(), df.data = omf.data();
    DownSampleNSLOT(DownSampleNTo1WithMask)(&src, &msk, &d8, n);
    DownSampleNSLOT(DownSampleNTo16WithMask)(&src, &msk, &d16, n);
    DownSampleNSLOT(DownSampleNTo32WithMask)(&src, &msk, &df, n);
    for (int i = 0; i < dr; ++i)
      for (int j = 0; j < dc; ++j) {
        uint32_t S = 0, W = 0, V = 0;
        for (int y = 0; y < n; ++y)
          for (int x = 0; x < n; ++x) {
            const size_t at = size_t((i * n + y) * rb + (j * n + x) * step);
            // S is the plain sum, W the mask sum and V the weighted sum. With n at most 8, V stays
            // below 4.2 million, so V * 256 below still fits in 32 bits.
            S += s[at], W += m[at], V += s[at] * m[at];
          }
        const int k = i * dc + j;
        const uint32_t nn = uint32_t(n * n), D = nn * 255;
        ASSERT_EQ(o8[k], (S + nn / 2) / nn) << iter;
        // For n = 4 the fraction S * 32768 / 4080 is reduced by 16 to S * 2048 / 255; both
        // branches round to the nearest value.
        ASSERT_EQ(o16[k], n == 4 ? (S * 2048 + 127) / 255 : (S * 32768 + D / 2) / D) << iter;
        ASSERT_EQ(of[k], float(S) / float(D)) << iter;
        ASSERT_EQ(om8[k], W ? (W / 2 + V) / W : 0) << iter;
        // The masked 16-bit result is rounded twice: first the mean, scaled by 256 or 16, then the
        // step to 32768. The stages cannot be merged. With n = 2, W = 3 and V = 1, (1 + 16) / 3 =
        // 5, then (5 * 2048 + 127) / 255 = 40, while one direct division would give 43.
        const uint32_t w16 = !W       ? 0
                             : n == 4 ? ((W / 2 + V * 256) / W * 128 + 127) / 255
                                      : ((W / 2 + V * 16) / W * 2048 + 127) / 255;
        ASSERT_EQ(om16[k], w16) << iter;
        ASSERT_EQ(omf[k], W ? float(double(V) / (double(W) * 255)) : 0.0f) << iter;
      }
  }
}

TEST(KernelsDownSampleNTest, BitCoverageOnRandomSizes) {
  std::mt19937 rng(761270);
  for (int iter = 0; iter < 200; ++iter) {
    // The bit offset is 0, 4 or 8, so rows start at a byte edge, in mid-byte or a whole byte in.
    const int rows = 1 + int(rng() % 11), cols = 1 + int(rng() % 13), off = 4 * int(rng() % 3);
    const int rb = (off + cols + 7) / 8;
    std::vector<uint8_t> s(size_t(rows * rb));
    for (auto& v : s)
      v = uint8_t(rng());
    const int dr = (rows + 3) / 4, dc = (cols + 3) / 4;
    std::vector<uint8_t> o8(size_t(dr * dc));
    std::vector<uint16_t> o16(o8.size());
    BNPixelMemoryDesc src{s.data(), rows, rb, cols, 1, off};
    // The 16-bit results are checked as packed samples, so the odd row bytes and the step of 3
    // must act as dc * 2 and 2, with the odd byte dropped.
    BNPixelMemoryDesc d8{o8.data(), dr, dc, dc, 1, 0}, d16{o16.data(), dr, dc * 2 + 1, dc, 3, 0};
    DownSampleNSLOT(DownSample1to8)(&src, &d8);
    DownSampleNSLOT(DownSample1to16)(&src, &d16);
    for (int i = 0; i < dr; ++i)
      for (int j = 0; j < dc; ++j) {
        int m = 0, k = 0;
        // Blocks at the bottom and right edges are cut to the image, and m counts the pixels
        // really there, which becomes the divisor.
        for (int y = 4 * i; y < std::min(rows, 4 * i + 4); ++y)
          for (int x = 4 * j; x < std::min(cols, 4 * j + 4); ++x) {
            const int bit = off + x;
            ++m;
            k += (s[size_t(y * rb + bit / 8)] >> (7 - bit % 8)) & 1;
          }
        ASSERT_EQ(o8[size_t(i * dc + j)], int(std::floor(255.0 * (m - k) / m + 0.5))) << iter;
        ASSERT_EQ(o16[size_t(i * dc + j)], int(std::floor(32768.0 * (m - k) / m + 0.5))) << iter;
      }
  }
  // One value: column step 0 fills by the first byte's top bit.
  uint8_t first = 0x80;
  std::vector<uint8_t> out(6, 7);
  // Row bytes and step of 0 let one byte stand for the whole 8 x 8 source. The fill follows the
  // destination's size, so all six outputs are written, and the set top bit makes them 0.
  BNPixelMemoryDesc src{&first, 8, 0, 8, 0, 0}, dst{out.data(), 2, 3, 3, 1, 0};
  DownSampleNSLOT(DownSample1to8)(&src, &dst);
  EXPECT_EQ(out, std::vector<uint8_t>(6, 0));
}

// The counters are static because lambdas that become plain function pointers cannot capture
// locals. Being static, they keep their values if the test is repeated in one process, hence the
// reset.
TEST(KernelsDownSampleNTest, OneToOneHandsToTheTables) {
  static int moves, converts;
  moves = converts = 0;
  // The tables are shared by every test in the program, so the real entries are saved here and put
  // back before the checks. An early return in between would leave the stubs installed.
  const BNProc savedMove = BNMemory[kBNStepMoveRect], savedConv = BNConvert[kBNStepComp8to16];
  // The stub's parameters must match the real procedure's, since the kernel calls the slot through
  // that type.
  BNMemory[kBNStepMoveRect] = reinterpret_cast<BNProc>(
      +[](const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { ++moves; });
  BNConvert[kBNStepComp8to16] =
      reinterpret_cast<BNProc>(+[](const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   int32_t) { ++converts; });
  uint8_t s = 1, d[2] = {};
  BNPixelMemoryDesc src{&s, 1, 1, 1, 1, 0}, dst{d, 1, 2, 1, 2, 0};
  RefBNDownSampleNTo1(&src, &dst, 1);
  // 257 has the low byte 1, so this also counts as one-to-one. It must reach the same move
  // procedure as the unmasked call, which makes two moves and two conversions in all.
  RefBNDownSampleNTo1WithMask(&src, &src, &dst, 257);
  RefBNDownSampleNTo16(&src, &dst, 1);
  RefBNDownSampleNTo16WithMask(&src, &src, &dst, 1);
  BNMemory[kBNStepMoveRect] = savedMove;
  BNConvert[kBNStepComp8to16] = savedConv;
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(converts, 2);

  // Real conversion: N = 1 with a mask equals the plain conversion.
  uint8_t row[3] = {0, 128, 255};
  uint16_t a[3], b[3];
  BNPixelMemoryDesc s3{row, 1, 3, 3, 1, 0}, da{a, 1, 6, 3, 2, 0};
  // The source doubles as its own mask, including a 0, yet the result equals the plain conversion:
  // at N = 1 the mask has no effect.
  DownSampleNSLOT(DownSampleNTo16WithMask)(&s3, &s3, &da, 1);
  CStepComp8to16(row, b, 1, 3, 3, 6, 1, 2);
  EXPECT_EQ(std::vector<uint16_t>(a, a + 3), std::vector<uint16_t>(b, b + 3));
}

} // namespace

namespace {

// The column-sum path of neighbouring bytes against the block model, every
// destination width up to 67, with row bytes 0 and chunked long rows.
TEST(KernelsDownSampleNTest, NeighbouringBytesMatchTheBlockModelAtEveryWidth) {
  std::mt19937 rng(761271);
  for (int dc = 1; dc <= 67; ++dc)
    for (int n : {2, 3, 5, 8, 255}) {
      // N = 255 is the largest value a low byte can hold, and a column of that height sums to at
      // most 255 * 255 = 65025. Few destination columns are used because the source grows by 255
      // bytes for each.
      if (n == 255 && dc > 3)
        continue;
      const int dr = 1 + int(rng() % 3), cols = dc * n;
      for (int repeat = 0; repeat < 2; ++repeat) {
        // With row bytes 0 the same source row is read for every line of the block, so the buffer
        // needs only one row and the model below reads it the same way.
        const int rowBytes = repeat ? 0 : cols;
        std::vector<uint8_t> s(size_t(repeat ? cols : dr * n * cols));
        for (auto& v : s)
          v = uint8_t(rng());
        std::vector<uint8_t> out(size_t(dr * dc));
        BNPixelMemoryDesc src{s.data(), dr * n, rowBytes, cols, 1, 0},
            dst{out.data(), dr, dc, dc, 1, 0};
        DownSampleNSLOT(DownSampleNTo1)(&src, &dst, n);
        const uint32_t nn = uint32_t(n * n);
        for (int i = 0; i < dr; ++i)
          for (int j = 0; j < dc; ++j) {
            uint32_t S = 0;
            for (int y = 0; y < n; ++y)
              for (int x = 0; x < n; ++x)
                S += s[size_t((i * n + y) * rowBytes + j * n + x)];
            ASSERT_EQ(out[size_t(i * dc + j)], (S + nn / 2) / nn)
                << dc << " " << n << " " << repeat;
          }
      }
    }
  // A row longer than one chunk of column sums.
  const int n = 3, dc = 1500;
  // Three source rows of 4500 bytes feed one output row of 1500.
  std::vector<uint8_t> s(size_t(n * n * dc));
  for (auto& v : s)
    v = uint8_t(rng());
  std::vector<uint8_t> out(static_cast<size_t>(dc));
  BNPixelMemoryDesc src{s.data(), n, n * dc, n * dc, 1, 0}, dst{out.data(), 1, dc, dc, 1, 0};
  DownSampleNSLOT(DownSampleNTo1)(&src, &dst, n);
  for (int j = 0; j < dc; ++j) {
    uint32_t S = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        S += s[size_t(y * n * dc + j * n + x)];
    // The block has nine pixels, so adding 4, half of 9 rounded down, rounds to the nearest value;
    // an odd divisor never produces a tie.
    ASSERT_EQ(out[size_t(j)], (S + 4) / 9) << j;
  }
}

} // namespace
