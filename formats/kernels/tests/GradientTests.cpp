// GradientTests.cpp - the five gradient shapes at every depth, narrowing and dither noise.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using GradientFn = decltype(&RefBNLinearGradient);

class KernelsGradientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }

  // A float ramp whose entry i is i, so each output is its ramp index.
  static const std::vector<float>& IndexRamp() {
    static const std::vector<float> ramp = [] {
      std::vector<float> r(4097);
      for (int i = 0; i <= 4096; ++i) r[size_t(i)] = float(i);
      return r;
    }();
    return ramp;
  }

  static std::vector<float> Indices(int slot, int sv, int sh, int ev, int eh, int rows, int columns) {
    std::vector<float> out(size_t(rows * columns), -1.0f);
    BNSlot<GradientFn>(BNMemory, slot)(out.data(), sv, sh, ev, eh, rows, columns, columns * 4, IndexRamp().data(), 0);
    return out;
  }
};

TEST_F(KernelsGradientTest, LinearAndReflected) {
  const auto linear = Indices(kBNLinearGradientFloat, 0, 0, 0, 10, 1, 12);
  EXPECT_EQ(linear[0], 0.0f);
  EXPECT_EQ(linear[5], 2048.0f);
  EXPECT_EQ(linear[10], 4096.0f);
  EXPECT_EQ(linear[11], 4096.0f);
  for (int k = 1; k < 10; ++k) EXPECT_NEAR(linear[size_t(k)], 409.6 * k, 0.5) << k;

  // Reflected about the start at column 6.
  const auto reflected = Indices(kBNReflectedGradientFloat, 0, 6, 0, 16, 1, 13);
  EXPECT_EQ(reflected[6], 0.0f);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(reflected[size_t(6 - k)], reflected[size_t(6 + k)]) << k;
  EXPECT_EQ(reflected[11], 2048.0f);

  // Start equal to end: every pixel takes entry 0.
  for (float v : Indices(kBNLinearGradientFloat, 3, 3, 3, 3, 2, 4)) EXPECT_EQ(v, 0.0f);

  // Long gradients scale the measure down before dividing.
  const auto big = Indices(kBNLinearGradientFloat, 0, 0, 0, 100000, 1, 3);
  EXPECT_EQ(big[1], 0.0f);  // 1/100000 of the ramp rounds to 0
  const auto vertical = Indices(kBNLinearGradientFloat, 0, 0, 40000, 0, 1, 1);
  EXPECT_EQ(vertical[0], 0.0f);
}

TEST_F(KernelsGradientTest, RadialAngleDiamond) {
  const auto radial = Indices(kBNRadialGradientFloat, 0, 0, 0, 4, 4, 4);
  EXPECT_EQ(radial[2], 2048.0f);       // (0, 2)
  EXPECT_EQ(radial[3 * 4 + 3], 4096.0f);  // (3, 3)
  EXPECT_EQ(radial[0], 0.0f);
  EXPECT_EQ(radial[1 * 4 + 0], 1024.0f);

  const auto angle = Indices(kBNAngleGradientFloat, 5, 5, 5, 9, 11, 11);
  auto at = [&](int j, int k) { return angle[size_t(j * 11 + k)]; };
  EXPECT_EQ(at(5, 8), 0.0f);
  EXPECT_EQ(at(8, 5), 1024.0f);
  EXPECT_EQ(at(5, 2), 2048.0f);
  EXPECT_EQ(at(2, 5), 3072.0f);
  EXPECT_EQ(at(5, 5), 0.0f);
  EXPECT_EQ(at(8, 8), 511.0f);  // exactly 45 degrees

  const int16_t* atan = BNAtanTable();
  const int anchors[9] = {0, 81, 159, 234, 302, 364, 419, 468, 511};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(atan[64 * i], anchors[i]);
  for (int i = 1; i <= 512; ++i) EXPECT_GE(atan[i], atan[i - 1]) << i;

  const auto diamond = Indices(kBNDiamondGradientFloat, 0, 0, 0, 10, 11, 11);
  EXPECT_EQ(diamond[10], 4096.0f);
  EXPECT_EQ(diamond[10 * 11], 4096.0f);
  EXPECT_EQ(diamond[5 * 11 + 5], 4096.0f);
  EXPECT_EQ(diamond[0], 0.0f);
}

TEST_F(KernelsGradientTest, NarrowingAtEachDepth) {
  std::vector<uint16_t> ramp(4097, 65280);
  for (int i = 0; i < 2048; ++i) ramp[size_t(i)] = 127;
  std::vector<uint8_t> bytes(4, 9);
  RefBNLinearGradient(nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0);  // no rows: nothing happens
  BNSlot<GradientFn>(BNMemory, kBNLinearGradient)(bytes.data(), 0, 0, 0, 3, 1, 4, 4, ramp.data(), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 255, 255}));
  std::vector<uint16_t> deep(4);
  BNSlot<GradientFn>(BNMemory, kBNLinearGradientDeep)(deep.data(), 0, 0, 0, 3, 1, 4, 8, ramp.data(), 0);
  EXPECT_EQ(deep[3], 32768);
  std::vector<uint16_t> zero(4097, 0);
  BNSlot<GradientFn>(BNMemory, kBNLinearGradientDeep)(deep.data(), 0, 0, 0, 3, 1, 4, 8, zero.data(), 0);
  EXPECT_EQ(deep, std::vector<uint16_t>(4, 0));
  // With dither a table value of 0 always gives 0 in 8 bits.
  std::vector<uint8_t> dithered(64 * 8, 9);
  BNSlot<GradientFn>(BNMemory, kBNRadialGradient)(dithered.data(), 0, 0, 5, 5, 8, 64, 64, zero.data(), 1);
  EXPECT_EQ(dithered, std::vector<uint8_t>(64 * 8, 0));
}

// The noise byte each pixel received, recovered from a float fill of a zero ramp.
std::vector<int> NoiseOf(std::vector<float>& out, int rows, int columns) {
  const std::vector<float> zero(4097, 0.0f);
  BNSlot<GradientFn>(BNMemory, kBNLinearGradientFloat)(out.data(), 0, 0, 0, 1, rows, columns, columns * 4, zero.data(),
                                                       1);
  std::vector<int> n(out.size());
  for (size_t i = 0; i < out.size(); ++i) n[i] = int(std::lround(double(out[i]) / 1.196767769607843e-07));
  return n;
}

// Per-pixel model: start from the address hash; a row that would pass the table's end wraps
// inside the row at the limit; after each row the position moves on and wraps once.
std::vector<int> NoiseModel(const void* dst, int rows, int columns, bool inRowWrap) {
  const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(dst));
  int64_t pos = ((d * 1103515245u + 12345u) >> 3) % 12281u;
  std::vector<int> n;
  for (int j = 0; j < rows; ++j) {
    for (int k = 0; k < columns; ++k) {
      int64_t c = pos + k;
      if (inRowWrap && pos + columns > kBNNoiseTableLength)
        while (c >= kBNNoiseTableWrap) c -= kBNNoiseTableWrap;
      n.push_back(c < kBNNoiseTableLength ? sNoiseTableData[c] : -1);
    }
    pos += columns;
    if (pos > kBNNoiseTableWrap) pos -= kBNNoiseTableWrap;
  }
  return n;
}

TEST_F(KernelsGradientTest, DitherNoise) {
  // Rows inside the table read it exactly as the position rule says.
  for (int columns : {1, 100, 4103}) {
    std::vector<float> out(size_t(5 * columns));
    EXPECT_EQ(NoiseOf(out, 5, columns), NoiseModel(out.data(), 5, columns, false)) << columns;
  }
  // Rows wider than 4103 pixels wrap inside the row and never read past the table.
  for (int columns : {5000, 16384, 40000}) {
    std::vector<float> out(size_t(3 * columns));
    const auto got = NoiseOf(out, 3, columns);
    EXPECT_EQ(got, NoiseModel(out.data(), 3, columns, true)) << columns;
  }
}

}  // namespace
