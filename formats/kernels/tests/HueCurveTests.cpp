// HueCurveTests.cpp - curves mixed by primary and secondary hue groups, whites, neutrals and blacks.
#include "formats/kernels/convert/BNColourModels.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using HueCurveBytes = std::vector<uint8_t>;
using HueCurveWords = std::vector<uint16_t>;
enum { kRed, kYellow, kGreen, kCyan, kBlue, kMagenta, kWhites, kNeutrals, kBlacks };

// 36 curves: every one the same, or constant 0 but one group constant.
struct Curves8 {
  std::vector<HueCurveBytes> tables;
  BNHueCurves record;
  Curves8() : tables(36, HueCurveBytes(256)) {
    for (auto& t : tables)
      for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t(v);
    Point();
  }
  void Only(int group, uint8_t value) {
    for (int i = 0; i < 36; ++i) std::fill(tables[size_t(i)].begin(), tables[size_t(i)].end(), i / 4 == group ? value : 0);
  }
  void Point() {
    for (int i = 0; i < 36; ++i) record.curves[i] = tables[size_t(i)].data();
  }
};

// Outputs of one pixel (three channels, or four with x3 >= 0).
std::array<int, 4> Run8(const Curves8& c, int x0, int x1, int x2, int x3 = -1) {
  uint8_t in[4] = {uint8_t(x0), uint8_t(x1), uint8_t(x2), uint8_t(x3)}, out[4] = {9, 9, 9, 9};
  BNSlot<decltype(&CHueBasedInterpolation)>(BNConvert, kBNHueBasedInterpolation)(
      &in[0], &in[1], &in[2], x3 < 0 ? nullptr : &in[3], &out[0], &out[1], &out[2], &out[3], &c.record, 1, 1, 1, 1);
  return {out[0], out[1], out[2], out[3]};
}

// The weight of one group for a pixel: its curves 255, all others 0.
int Weight(int group, int x0, int x1, int x2) {
  Curves8 c;
  c.Only(group, 255);
  return Run8(c, x0, x1, x2)[0];
}

TEST(KernelsHueCurveTest, IdentityCurvesKeepEveryPixel) {
  const Curves8 identity;
  std::mt19937 rng(71481);
  for (int i = 0; i < 5000; ++i) {
    const int x0 = int(rng() % 256), x1 = int(rng() % 256), x2 = int(rng() % 256), x3 = int(rng() % 256);
    ASSERT_EQ(Run8(identity, x0, x1, x2), (std::array<int, 4>{x0, x1, x2, 9}));
    ASSERT_EQ(Run8(identity, x0, x1, x2, x3), (std::array<int, 4>{x0, x1, x2, x3}));
  }
}

TEST(KernelsHueCurveTest, WeightsOfPrimariesSecondariesAndGreys) {
  struct Case {
    int x0, x1, x2;
    std::array<int, 9> weights;  // red, yellow, green, cyan, blue, magenta, whites, neutrals, blacks
  };
  const Case cases[] = {
      {255, 0, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      {255, 255, 0, {0, 255, 0, 0, 0, 0, 0, 0, 0}},
      {0, 255, 255, {0, 0, 0, 255, 0, 0, 0, 0, 0}},
      {128, 128, 128, {0, 0, 0, 0, 0, 0, 1, 254, 0}},
      {64, 64, 64, {0, 0, 0, 0, 0, 0, 0, 128, 127}},
      {10, 100, 200, {0, 0, 0, 90, 100, 0, 0, 65, 0}},   // blue primary, cyan secondary
      {100, 10, 200, {0, 0, 0, 0, 100, 90, 0, 65, 0}},   // blue, magenta
      {200, 150, 150, {50, 0, 0, 0, 0, 0, 45, 160, 0}},  // ties: red and yellow, whites 2 * 150 - 255
  };
  for (const Case& c : cases)
    for (int g = 0; g < 9; ++g) EXPECT_EQ(Weight(g, c.x0, c.x1, c.x2), c.weights[size_t(g)]) << c.x0 << " " << c.x1 << " " << c.x2 << " group " << g;

  // A fourth plane of 0 scales the colour away: the blacks' curves alone, fourth channel included.
  Curves8 blacks;
  blacks.Only(kBlacks, 99);
  EXPECT_EQ(Run8(blacks, 255, 10, 200, 0), (std::array<int, 4>{99, 99, 99, 99}));
}

TEST(KernelsHueCurveTest, DeepCurvesInterpolate) {
  std::vector<HueCurveWords> tables(36, HueCurveWords(4097));
  BNHueCurves record;
  for (int i = 0; i < 36; ++i) {
    for (int v = 0; v <= 4096; ++v) tables[size_t(i)][size_t(v)] = uint16_t(8 * v);
    record.curves[i] = tables[size_t(i)].data();
  }
  auto run = [&](std::array<uint16_t, 4> in, bool four) {
    std::array<uint16_t, 4> out = {9, 9, 9, 9};
    BNSlot<decltype(&CHueBasedInterpolationDeep)>(BNConvert, kBNHueBasedInterpolationDeep)(
        &in[0], &in[1], &in[2], four ? &in[3] : nullptr, &out[0], &out[1], &out[2], &out[3], &record, 1, 1, 2, 2);
    return out;
  };
  std::mt19937 rng(71482);
  for (int i = 0; i < 2000; ++i) {
    const std::array<uint16_t, 4> in = {uint16_t(rng() % 32769), uint16_t(rng() % 32769), uint16_t(rng() % 32769),
                                        uint16_t(rng() % 32769)};
    ASSERT_EQ(run(in, true), in);
  }
  // A nearly pure red reads its curve between entries: 32764 lies halfway
  // between entries 4095 and 4096 (0 and 800); its neutrals weight 4 reads 0.
  for (auto& t : tables) std::fill(t.begin(), t.end(), 0);
  tables[4 * kRed][4096] = 800;
  EXPECT_EQ(run({32764, 0, 0, 0}, false), (std::array<uint16_t, 4>{400, 0, 0, 9}));
}

}  // namespace
