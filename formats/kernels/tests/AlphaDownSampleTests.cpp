// AlphaDownSampleTests.cpp - alpha-weighted four-to-one down-sampling of ARGB and ACMYK pixels.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

// Checks the alpha-weighted averaging of 4x4 pixel blocks at 8-bit, 16-bit and float output,
// calling the kernels through the BNMemory slot table. The first test uses hand-worked ARGB blocks
// built by Block; the second compares random ACMYK pixels with a plain model and changes the bytes
// outside whole blocks to show they have no influence.
template <typename Fn> Fn Slot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// Builds both the function type and the slot index from one name, so the two cannot disagree.
#define SLOT(name) Slot<decltype(&RefBN##name)>(kBN##name)

// A 4x4 ARGB block: pixel i gets alpha a[i] and colour rgb[i].
std::vector<uint8_t> Block(const std::vector<uint8_t>& alpha,
                           const std::vector<std::array<uint8_t, 3>>& rgb) {
  std::vector<uint8_t> b(64);
  for (int i = 0; i < 16; ++i) {
    b[size_t(i * 4)] = alpha[size_t(i)];
    for (int c = 0; c < 3; ++c)
      b[size_t(i * 4 + 1 + c)] = rgb[size_t(i)][size_t(c)];
  }
  return b;
}

TEST(KernelsAlphaDownSampleTest, OpaqueHalfTransparentAndTinyAlpha) {
  std::vector<uint8_t> alpha(16, 255);
  std::vector<std::array<uint8_t, 3>> rgb(16, {10, 20, 30});
  auto b = Block(alpha, rgb);
  // The values after the data pointer are rows, row bytes, columns and bytes per pixel.
  BNPixelMemoryDesc src{b.data(), 4, 16, 4, 4, 0};
  uint8_t o8[4];
  uint16_t o16[4];
  float of[4];
  SLOT(ARGBDownSample4To1)(&src, o8);
  EXPECT_EQ(std::vector<uint8_t>(o8, o8 + 4), (std::vector<uint8_t>{255, 10, 20, 30}));
  SLOT(ARGBDownSample4To16)(&src, o16);
  EXPECT_EQ(o16[0], 32768);
  SLOT(ARGBDownSample4To32)(&src, of);
  EXPECT_EQ(of[0], 1.0f);

  // Eight opaque red, eight transparent of any colour.
  for (int i = 0; i < 16; ++i) {
    // The alpha sum is 8 * 255 = 2040, and (2040 + 8) >> 4 = 128. Colours are weighted by alpha,
    // so the transparent pixels' 200 and 99 must vanish and red must stay 255.
    alpha[size_t(i)] = i < 8 ? 255 : 0;
    rgb[size_t(i)] = i < 8 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 200, 99};
  }
  b = Block(alpha, rgb);
  // Assigning to b can replace its buffer, so the descriptor needs the new address.
  src.data = b.data();
  SLOT(ARGBDownSample4To1)(&src, o8);
  EXPECT_EQ(std::vector<uint8_t>(o8, o8 + 4), (std::vector<uint8_t>{128, 255, 0, 0}));

  // Alpha sum 7: all-zero 8-bit pixel, 16-bit alpha 56 with colours.
  std::fill(alpha.begin(), alpha.end(), 0);
  // (7 + 8) >> 4 is 0, so the 8-bit pixel loses its colours too; the 16-bit alpha is (7 * 2048 +
  // 127) / 255 = 56.
  alpha[0] = 7;
  rgb[0] = {100, 50, 0};
  b = Block(alpha, rgb);
  src.data = b.data();
  SLOT(ARGBDownSample4To1)(&src, o8);
  EXPECT_EQ(std::vector<uint8_t>(o8, o8 + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  SLOT(ARGBDownSample4To16)(&src, o16);
  EXPECT_EQ(o16[0], 56);
  EXPECT_EQ(o16[1], (100u * 32768 + 127) / 255);
  EXPECT_EQ(o16[3], 0);
}

TEST(KernelsAlphaDownSampleTest, RandomCmykMatchesThePlainModelAndSkipsPartialBlocks) {
  std::mt19937 rng(76129);
  // Ten rows and columns leave two of each beyond the 2x2 whole blocks, and three padding bytes
  // make the row bytes differ from the pixel width of 50.
  const int rows = 10, cols = 10, rb = cols * 5 + 3;
  std::vector<uint8_t> s(size_t(rows * rb));
  for (auto& v : s)
    v = uint8_t(rng());
  // Poison the leftover rows and columns: results must not depend on them.
  BNPixelMemoryDesc src{s.data(), rows, rb, cols, 5, 0};
  std::vector<uint8_t> o8(2 * 2 * 5);
  std::vector<uint16_t> o16(o8.size());
  std::vector<float> of(o8.size());
  SLOT(ACMYKDownSample4To1)(&src, o8.data());
  SLOT(ACMYKDownSample4To16)(&src, o16.data());
  SLOT(ACMYKDownSample4To32)(&src, of.data());
  auto again = s;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < rb; ++x)
      if (y >= 8 || x >= 40)
        again[size_t(y * rb + x)] ^= 0x5A;
  // Eight pixels of five bytes end at byte 40, so only leftover bytes were changed.
  std::vector<uint8_t> o8b(o8.size());
  src.data = again.data();
  SLOT(ACMYKDownSample4To1)(&src, o8b.data());
  EXPECT_EQ(o8, o8b);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      uint32_t a = 0, p[4] = {};
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const uint8_t* px = &s[size_t((by * 4 + y) * rb + (bx * 4 + x) * 5)];
          a += px[0];
          for (int c = 0; c < 4; ++c)
            p[c] += uint32_t(px[1 + c]) * px[0];
        }
      const size_t k = size_t((by * 2 + bx) * 5);
      // The colour guard differs by depth: 8-bit colours become zero once the rounded alpha is
      // zero, while the 16-bit and float ones do so only when the sum a is zero.
      const uint32_t alpha8 = (a + 8) >> 4;
      EXPECT_EQ(o8[k], alpha8);
      // 2048 is 32768 / 16, so a full sum of 4080 gives 32768.
      EXPECT_EQ(o16[k], (a * 2048 + 127) / 255);
      EXPECT_EQ(of[k], float(a) / 4080.0f);
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(o8[k + 1 + size_t(c)], alpha8 ? (p[c] + a / 2) / a : 0) << c;
        // The 16-bit colour is scaled up from the rounded 8-bit average, whereas the float colour
        // below divides the unrounded sums.
        EXPECT_EQ(o16[k + 1 + size_t(c)], a ? ((p[c] + a / 2) / a * 32768 + 127) / 255 : 0) << c;
        EXPECT_EQ(of[k + 1 + size_t(c)], a ? float(p[c]) / float(a * 255) : 0.0f) << c;
      }
    }
}

} // namespace
