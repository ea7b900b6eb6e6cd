// DownSampleFormsTests.cpp - the vector forms of two-to-one 8-bit down-sampling equal the plain
// kernel.
#include "formats/kernels/memory/DownSampleForms.h"
#include "formats/kernels/memory/MemoryForms.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace BNKernels;
using Form = decltype(&RefBNDownSample8);

std::vector<Form> DownSampleFormsForms() {
  std::vector<Form> forms = {&Sse2DownSample8};
  if (CpuHasAvx2())
    forms.push_back(&Avx2DownSample8);
  return forms;
}

// Every width 1..67, then wide rows that reach the longest vector steps and
// their tails.
std::vector<int> Widths() {
  std::vector<int> widths;
  for (int w = 1; w <= 67; ++w)
    widths.push_back(w);
  for (int w : {127, 128, 129, 130, 191, 255, 256, 257, 258, 300, 1001})
    widths.push_back(w);
  return widths;
}

TEST(KernelsDownSampleFormsTest, EveryWidthPhaseAndStepMatchesThePlainForm) {
  std::mt19937 rng(761260);
  for (int width : Widths())
    for (int rows : {1, 2, 3, 5})
      for (int rp = 0; rp < 2; ++rp)
        for (int cp = 0; cp < 2; ++cp)
          for (int layout = 0; layout < 3; ++layout) {
            // 0: exact rows; 1: row bytes 0 (one row repeated); 2: column step 0 (falls back).
            const int rowBytes = layout == 1 ? 0 : width;
            const int colStep = layout == 2 ? 0 : 1;
            std::vector<uint8_t> src(size_t(layout == 1 ? width : rows * width));
            for (auto& v : src)
              v = uint8_t(rng());
            const int dr = (rows + rp + 1) / 2, dc = (width + cp + 1) / 2;
            std::vector<uint8_t> want(size_t(dr * dc));
            BNPixelMemoryDesc s{src.data(), rows, rowBytes, width, colStep, 0};
            BNPixelMemoryDesc d{want.data(), dr, dc, dc, 1, 0};
            RefBNDownSample8(&s, &d, rp, cp);
            for (Form form : DownSampleFormsForms()) {
              std::vector<uint8_t> got(want.size());
              d.data = got.data();
              form(&s, &d, rp, cp);
              ASSERT_EQ(got, want) << width << " " << rows << " " << rp << cp << " " << layout;
            }
          }
}

using NForm = decltype(&RefBNDownSampleNTo1);

std::vector<NForm> NForms() {
  std::vector<NForm> forms = {&Sse2DownSampleNTo1};
  if (CpuHasAvx2())
    forms.push_back(&Avx2DownSampleNTo1);
  return forms;
}

TEST(KernelsDownSampleFormsTest, NToOneFormsMatchThePlainFormAtEveryWidth) {
  const std::vector<NForm> forms = NForms();
  std::mt19937 rng(761270);
  for (int width : Widths())
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16})
      for (int layout = 0; layout < 3; ++layout) {
        // 0: exact rows; 1: row bytes 0; 2: column step 0 (falls back).
        const int dr = 1 + int(rng() % 3), cols = width * n;
        const int rowBytes = layout == 1 ? 0 : cols, colStep = layout == 2 ? 0 : 1;
        std::vector<uint8_t> src(size_t(layout == 1 ? cols : dr * n * cols));
        for (auto& v : src)
          v = uint8_t(rng());
        // N = 1 copies the source's own rows and columns.
        const int outRows = n == 1 ? dr * n : dr, outCols = n == 1 ? cols : width;
        std::vector<uint8_t> want(size_t(outRows * outCols));
        BNPixelMemoryDesc s{src.data(), dr * n, rowBytes, cols, colStep, 0};
        BNPixelMemoryDesc d{want.data(), outRows, outCols, outCols, 1, 0};
        RefBNDownSampleNTo1(&s, &d, n);
        for (NForm form : forms) {
          std::vector<uint8_t> got(want.size());
          d.data = got.data();
          form(&s, &d, n);
          ASSERT_EQ(got, want) << width << " " << n << " " << layout;
        }
      }
}

// Every block sum from 0 to N x N x 255 once, so that each rounded quotient,
// the halves and the largest sums included, is checked against the plain form.
TEST(KernelsDownSampleFormsTest, NToOneFormsRoundEveryBlockSumAsThePlainForm) {
  for (int n = 2; n <= 9; ++n) {
    const int blocks = n * n * 255 + 1, cols = blocks * n;
    std::vector<uint8_t> src(size_t(n) * cols);
    for (int b = 0; b < blocks; ++b)
      for (int k = 0, left = b; k < n * n; ++k) {
        // Block b holds the sum b, filled column by column.
        const int take = left < 255 ? left : 255;
        const int y = k % n, x = k / n;
        src[size_t(y) * cols + size_t(b) * n + x] = uint8_t(take);
        left -= take;
      }
    std::vector<uint8_t> want(static_cast<size_t>(blocks));
    BNPixelMemoryDesc s{src.data(), n, cols, cols, 1, 0};
    BNPixelMemoryDesc d{want.data(), 1, blocks, blocks, 1, 0};
    RefBNDownSampleNTo1(&s, &d, n);
    for (NForm form : NForms()) {
      std::vector<uint8_t> got(want.size());
      d.data = got.data();
      form(&s, &d, n);
      ASSERT_EQ(got, want) << n;
    }
  }
}

TEST(KernelsDownSampleFormsTest, TableHoldsAVectorForm) {
  const bool avx2 = CpuHasAvx2();
  EXPECT_EQ(BNMemory[kBNDownSample8],
            reinterpret_cast<BNProc>(avx2 ? &Avx2DownSample8 : &Sse2DownSample8));
  EXPECT_EQ(BNMemory[kBNDownSampleNTo1],
            reinterpret_cast<BNProc>(avx2 ? &Avx2DownSampleNTo1 : &Sse2DownSampleNTo1));
}

} // namespace
