// HalftoneTests.cpp - ordered patterns, halftone screens, error diffusion, dehalftoning and bit reversal.
#include "formats/kernels/convert/BNHalftone.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using HalftoneBytes = std::vector<uint8_t>;

// Entries run from 4 to 252, so gray 0 sets the bit at each position and gray 255 at none. Half of
// them are below 128, which gives 32 of 64 bits for gray 128.
const int kMatrix[8][8] = {
    {4, 130, 36, 161, 12, 138, 44, 169},  {193, 67, 224, 99, 201, 75, 232, 106}, {52, 177, 20, 146, 59, 185, 28, 154},
    {240, 114, 208, 83, 248, 122, 216, 91}, {16, 142, 48, 173, 8, 134, 40, 165},  {205, 79, 236, 110, 197, 71, 228, 103},
    {63, 189, 32, 157, 55, 181, 24, 150},  {252, 126, 220, 95, 244, 118, 212, 87}};

// Bits count from the top of each byte: bit 0 is 0x80 of the first byte, and bit 10 is 0x20 of the
// second.
bool HalftoneBit(const HalftoneBytes& b, size_t row, int rowBytes, int64_t bit) {
  return (b[row * size_t(rowBytes) + size_t(bit >> 3)] >> (7 - (bit & 7))) & 1;
}

// Counts padding bits as well, so it equals the number of set pixels only when rows fill their
// bytes.
int CountBits(const HalftoneBytes& b) {
  int n = 0;
  for (uint8_t v : b) n += __builtin_popcount(v);
  return n;
}

class KernelsHalftoneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsHalftoneTest, PatternSetsBitsWhereThePatternPlusGrayStaysWithin255) {
  auto pattern = BNSlot<decltype(&RefBNPatternGray)>(BNConvert, kBNPatternGray);
  ASSERT_NE(pattern, nullptr);
  // The filler has both set and clear bits, so bytes left unwritten would upset the counts.
  HalftoneBytes out(8, 0x5A);
  for (auto [value, bits] : {std::pair{0, 64}, std::pair{255, 0}, std::pair{128, 32}}) {
    const HalftoneBytes gray(64, uint8_t(value));
    pattern(gray.data(), out.data(), 8, 8, 0, 0, 8, 1);
    EXPECT_EQ(CountBits(out), bits) << value;
  }
  // Ten columns: whole bytes written, the last with its six unused bits 0.
  const HalftoneBytes black(20, 0);
  // Starts with the bits set, so the zeros in the last six places must come from the kernel.
  HalftoneBytes two(4, 0xFF);
  pattern(black.data(), two.data(), 2, 10, 0, 0, 10, 2);
  EXPECT_EQ(two, (HalftoneBytes{0xFF, 0xC0, 0xFF, 0xC0}));

  std::mt19937 rng(71491);
  // 21 columns take three bytes a row and leave three unused bits.
  const int rows = 11, columns = 21;
  HalftoneBytes gray(rows * columns);
  for (auto& v : gray) v = uint8_t(rng());
  // Negative phases are valid. In two's complement -1 & 7 and -9 & 7 are both 7, so the pattern
  // continues to the left without a break.
  for (auto [rowPhase, columnPhase] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{-1, -9}}) {
    HalftoneBytes bits(rows * 3, 0xEE);
    pattern(gray.data(), bits.data(), rows, columns, rowPhase, columnPhase, columns, 3);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        ASSERT_EQ(HalftoneBit(bits, size_t(y), 3, x), kMatrix[(rowPhase + y) & 7][(columnPhase + x) & 7] + gray[size_t(y * columns + x)] <= 255)
            << y << " " << x;
  }
}

TEST_F(KernelsHalftoneTest, ScreensTileFromTheirPhasesAndLeaveOtherBits) {
  auto halftone = BNSlot<decltype(&RefBNHalftoneRect)>(BNConvert, kBNHalftoneRect);
  ASSERT_NE(halftone, nullptr);
  const HalftoneBytes gray = {0, 127, 128, 255, 40, 200};
  // A one-cell screen is a plain threshold: the bit is set when gray + 128 stays below 256, so 127
  // sets it and 128 does not.
  const uint8_t screen128 = 128;
  // One byte starts full and the other empty, so both stray clears and stray sets outside the
  // pixels would show.
  HalftoneBytes bits = {0xFF, 0x00};
  halftone(gray.data(), &screen128, bits.data(), 1, 6, 0, 0, 1, 1, 3, 6, 1, 2);
  // Pixels at bits 3..8: 0, 127 and 40 set, 128, 255 and 200 cleared; bits 0..2 and 9..15 untouched.
  EXPECT_EQ(bits, (HalftoneBytes{0xF9, 0x00}));

  std::mt19937 rng(71492);
  // Pixels cover bits 5 to 23 of each row, so five bits before them and one whole byte after them
  // must survive.
  const int rows = 7, columns = 19, h = 3, w = 5, offset = 5, rowBytes = 4;
  // Screen rows are 8 bytes apart but only 5 wide. The three random bytes beyond the width must
  // not affect the result.
  HalftoneBytes g(rows * columns), screen(h * 8);
  for (auto& v : g) v = uint8_t(rng());
  for (auto& v : screen) v = uint8_t(rng());
  for (auto [rp, cp] : {std::pair{0, 0}, std::pair{2, 4}, std::pair{-1, 7}}) {
    HalftoneBytes out(rows * rowBytes);
    for (auto& v : out) v = uint8_t(rng());
    // Keeps the random starting bits, against which the untouched ones are compared.
    const HalftoneBytes before = out;
    halftone(g.data(), screen.data(), out.data(), rows, columns, rp, cp, h, w, offset, columns, 8, rowBytes);
    for (int y = 0; y < rows; ++y) {
      for (int b = 0; b < offset; ++b) ASSERT_EQ(HalftoneBit(out, size_t(y), rowBytes, b), HalftoneBit(before, size_t(y), rowBytes, b));
      for (int x = 0; x < columns; ++x) {
        // The second remainder is needed because % keeps the sign in C++: phase -1 with height 3
        // gives -1, then (-1 + 3) % 3 = 2, the last screen row.
        const int s = screen[size_t(((rp + y) % h + h) % h * 8 + ((cp + x) % w + w) % w)];
        ASSERT_EQ(HalftoneBit(out, size_t(y), rowBytes, offset + x), g[size_t(y * columns + x)] + s < 256) << y << " " << x;
      }
      for (int b = offset + columns; b < 8 * rowBytes; ++b)
        ASSERT_EQ(HalftoneBit(out, size_t(y), rowBytes, b), HalftoneBit(before, size_t(y), rowBytes, b));
    }
  }
}

// The plain model of the diffusion over a whole error matrix, band by band:
// each band's noise starts at the place in the table that its destination
// (in the kernel's output at `kernelOut`) picks.
HalftoneBytes ModelDiffuse(const HalftoneBytes& gray, int rows, int columns, int counter, const std::vector<int>& bands,
                   const uint8_t* kernelOut) {
  HalftoneBytes out(gray.size());
  // Pixel x keeps its error in cell x + 1. The spare cell on each side and the spare row at the
  // bottom take what is pushed over an edge, so the loop needs no edge tests; that error is never
  // read by a pixel.
  std::vector<int> err(size_t(rows + 1) * size_t(columns + 2), 0);
  int y0 = 0;
  for (int band : bands) {
    // Uses the address in the kernel's buffer, not in the model's own output, since the noise
    // start is a hash of the address.
    const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(kernelOut + size_t(y0) * size_t(columns)));
    int64_t cursor = ((d * 1103515245u + 12345u) >> 3) % 12281u;
    for (int y = y0; y < y0 + band; ++y) {
      int* cur = &err[size_t(y) * size_t(columns + 2)];
      int* nxt = cur + columns + 2;
      // The direction changes after two rows, not one: with counter 0, rows 0 and 1 run left to
      // right and rows 2 and 3 right to left.
      const bool forward = ((counter + y) & 2) == 0;
      for (int i = 0; i < columns; ++i) {
        const int x = forward ? i : columns - 1 - i;
        const int v = gray[size_t(y * columns + x)], t = v + cur[x + 1];
        int o = v;
        // Black and white pass through and take no noise byte, so the cursor counts only the other
        // pixels. They still pass on the error they receive.
        if (v != 0 && v != 255) {
          // The byte is read as signed, so a quarter of it is -32 to 31 and the threshold lies
          // between 96 and 159.
          const int n = int8_t(sNoiseTableData[cursor++]);
          if (cursor >= kBNNoiseTableWrap) cursor -= kBNNoiseTableWrap;
          o = t < (n >> 2) + 128 ? 0 : 255;
        }
        out[size_t(y * columns + x)] = uint8_t(o);
        // About a quarter goes one way and three eighths each of two others. The shifts round
        // down: for e = -127 the shares are -32, -48 and -48, one more than the error in total.
        const int e = t - o, e1 = e >> 2, e2 = (e - e1) >> 1;
        if (forward) {
          // The next pixel in scan order gets e2. Below, cells x and x + 1 belong to pixels x - 1
          // and x in both directions; only their shares trade places.
          cur[x + 2] += e2, nxt[x] += e1, nxt[x + 1] += e2;
        } else {
          cur[x] += e2, nxt[x + 1] += e1, nxt[x] += e2;
        }
      }
    }
    // The error matrix runs on over the band edge, while the noise cursor starts afresh with each
    // band.
    y0 += band;
  }
  return out;
}

TEST_F(KernelsHalftoneTest, DiffusionMatchesThePlainModelAndKeepsBlackAndWhite) {
  auto diffuse = BNSlot<decltype(&RefBNDiffuseGray)>(BNConvert, kBNDiffuseGray);
  ASSERT_NE(diffuse, nullptr);
  std::mt19937 rng(71493);
  for (int trial = 0; trial < 8; ++trial) {
    const int rows = 9, columns = 1 + int(rng() % 50), counter = int(rng() % 8);
    HalftoneBytes gray(size_t(rows * columns));
    // About one pixel in five is pure black or white, so the pass-through happens often.
    for (auto& v : gray) v = uint8_t(rng() % 5 == 0 ? (rng() % 2) * 255 : rng());
    // The band heights add up to the 9 rows; odd and even heights make bands end at different
    // points of the two-row direction cycle.
    const std::vector<int> bands = {2, 4, 1, 2};
    HalftoneBytes got(gray.size(), 0xEE);
    // Two rows of columns + 2 cells, zeroed once per trial. It must outlive the band loop, as it
    // carries the error from one band to the next.
    std::vector<int16_t> errors(size_t(2 * (columns + 2)), 0);
    int y = 0;
    for (int band : bands) {
      // Passing counter + y keeps the scan direction tied to the row in the whole image, as in the
      // model.
      diffuse(gray.data() + y * columns, got.data() + y * columns, band, columns, counter + y, columns, columns,
              errors.data());
      y += band;
    }
    ASSERT_EQ(got, ModelDiffuse(gray, rows, columns, counter, bands, got.data())) << trial;
    for (size_t i = 0; i < gray.size(); ++i) {
      if (gray[i] == 0 || gray[i] == 255) {
        ASSERT_EQ(got[i], gray[i]) << trial << " " << i;
      }
    }
  }
  // Mid gray comes out about half white.
  const HalftoneBytes mid(64 * 64, 128);
  HalftoneBytes out(mid.size());
  std::vector<int16_t> errors(2 * 66, 0);
  diffuse(mid.data(), out.data(), 64, 64, 0, 64, 64, errors.data());
  const long white = std::count(out.begin(), out.end(), 255);
  EXPECT_NEAR(double(white) / double(out.size()), 128.0 / 255.0, 0.03);
}

TEST_F(KernelsHalftoneTest, DehalftoneAveragesCellsAndBitsReverse) {
  auto dehalftone = BNSlot<decltype(&RefBNDehalftone)>(BNConvert, kBNDehalftone);
  ASSERT_NE(dehalftone, nullptr);
  HalftoneBytes g(1);
  const HalftoneBytes cell = {0x80, 0x40};  // bits (1, 0) and (0, 1): two clear
  dehalftone(cell.data(), g.data(), 1, 1, 0, 1, 1, 2);
  // The output is the share of clear bits scaled to 255, with half the cell area added for
  // rounding.
  EXPECT_EQ(g[0], 128);  // (2 + 510) / 4

  std::mt19937 rng(71494);
  // At cell size 255 the sum can reach 32512 + 255 * 65025 = 16613887, so it needs more than 16
  // bits.
  for (int k : {1, 2, 3, 5, 8, 17, 255}) {
    const int rows = k > 17 ? 1 : 3, columns = k > 17 ? 2 : 4, offset = int(rng() % 8);
    // Adds a spare byte after the packed bits, so the stride differs from the bare row width.
    const int rowBytes = (offset + columns * k + 7) / 8 + 1;
    HalftoneBytes bitmap(size_t(rows * k * rowBytes));
    for (auto& v : bitmap) v = uint8_t(rng() % 3 ? rng() : 0);
    HalftoneBytes out(size_t(rows * columns), 0xEE);
    dehalftone(bitmap.data(), out.data(), rows, columns, offset, rowBytes, columns, int16_t(k));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        int clear = 0;
        for (int r = 0; r < k; ++r)
          for (int c = 0; c < k; ++c) clear += !HalftoneBit(bitmap, size_t(y * k + r), rowBytes, offset + x * k + c);
        ASSERT_EQ(out[size_t(y * columns + x)], (k * k / 2 + 255 * clear) / (k * k)) << k << " " << y << " " << x;
      }
  }

  HalftoneBytes bytes(256);
  for (int i = 0; i < 256; ++i) bytes[size_t(i)] = uint8_t(i);
  BNSlot<decltype(&RefBNReverseBits)>(BNConvert, kBNReverseBits)(256, bytes.data());
  EXPECT_EQ(bytes[0x01], 0x80);
  EXPECT_EQ(bytes[0xF0], 0x0F);
  EXPECT_EQ(bytes[0x12], 0x48);
  // Reversal is its own inverse, so a second pass, made here through the reference function, must
  // restore the bytes the slot changed.
  RefBNReverseBits(256, bytes.data());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[size_t(i)], i);
}

}  // namespace
