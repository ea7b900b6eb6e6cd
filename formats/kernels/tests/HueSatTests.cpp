// HueSatTests.cpp - hue, saturation and lightness maps for RGB at every depth and for Lab.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using HueSatBytes = std::vector<uint8_t>;
using HueSatWords = std::vector<uint16_t>;
using Shorts = std::vector<int16_t>;
using RGB = std::array<int, 3>;

// Identity tables of each kind.
struct Tables8 {
  Shorts hue = Shorts(1530), sat = Shorts(1530, 256);
  HueSatBytes pre = HueSatBytes(256);
  Tables8() {
    for (int i = 0; i < 1530; ++i) hue[size_t(i)] = int16_t(i);
    for (int i = 0; i < 256; ++i) pre[size_t(i)] = uint8_t(i);
  }
};
struct TablesDeep {
  HueSatWords hue = HueSatWords(1537);
  Shorts sat = Shorts(1537, 256);
  HueSatWords pre = HueSatWords(4097);
  TablesDeep() {
    for (int i = 0; i <= 1536; ++i) hue[size_t(i)] = uint16_t(16 * i);
    for (int i = 0; i <= 4096; ++i) pre[size_t(i)] = uint16_t(8 * i);
  }
};

class KernelsHueSatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }

  static RGB Map8(RGB c, const Tables8& t, const int16_t* light = nullptr, int mask = -1) {
    uint8_t r = uint8_t(c[0]), g = uint8_t(c[1]), b = uint8_t(c[2]), m = uint8_t(mask);
    BNSlot<decltype(&RefBNMapRGBHueSat2)>(BNConvert, kBNMapRGBHueSat2)(
        &r, &g, &b, mask < 0 ? nullptr : &m, t.hue.data(), t.sat.data(), t.pre.data(), light, 1, 1, 1, 1);
    return {r, g, b};
  }
  static RGB MapDeep(RGB c, const TablesDeep& t, const int16_t* light = nullptr, int mask = -1, bool byteMask = false) {
    uint16_t r = uint16_t(c[0]), g = uint16_t(c[1]), b = uint16_t(c[2]), m = uint16_t(mask);
    uint8_t m8 = uint8_t(mask);
    if (byteMask)
      BNSlot<decltype(&RefBNMapDeepRGBHueSat)>(BNConvert, kBNMapDeepRGBHueSat)(
          &r, &g, &b, mask < 0 ? nullptr : &m8, t.hue.data(), t.sat.data(), t.pre.data(), light, 1, 1, 2, 1);
    else
      BNSlot<decltype(&RefBNMapRGBHueSat2Deep)>(BNConvert, kBNMapRGBHueSat2Deep)(
          &r, &g, &b, mask < 0 ? nullptr : &m, t.hue.data(), t.sat.data(), t.pre.data(), light, 1, 1, 2, 2);
    return {r, g, b};
  }
};

TEST_F(KernelsHueSatTest, IdentityTablesKeepTheExtremesAndGreysWhateverTheTables) {
  const Tables8 t;
  std::mt19937 rng(71471);
  for (int i = 0; i < 20000; ++i) {
    const RGB c = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    // With ties, the component the kernel takes as the middle one may move.
    RGB got = Map8(c, t), sorted = c;
    std::sort(got.begin(), got.end());
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(got[0], sorted[0]) << c[0] << " " << c[1] << " " << c[2];
    ASSERT_EQ(got[2], sorted[2]) << c[0] << " " << c[1] << " " << c[2];
    ASSERT_LE(std::abs(got[1] - sorted[1]), 1) << c[0] << " " << c[1] << " " << c[2];
  }
  Tables8 wild;
  for (int i = 0; i < 1530; ++i) wild.hue[size_t(i)] = int16_t(rng() % 1530), wild.sat[size_t(i)] = int16_t(rng() % 512);
  for (int v : {0, 1, 77, 254, 255}) EXPECT_EQ(Map8({v, v, v}, wild), (RGB{v, v, v})) << v;
}

TEST_F(KernelsHueSatTest, HuesOfPrimariesAndLightnessToTheExtremes) {
  Tables8 t;
  t.hue[0] = 510;   // red (hue 0) turns green
  t.hue[1020] = 0;  // blue (hue 1020) turns red
  EXPECT_EQ(Map8({255, 0, 0}, t), (RGB{0, 255, 0}));
  EXPECT_EQ(Map8({0, 0, 255}, t), (RGB{255, 0, 0}));
  EXPECT_EQ(Map8({0, 255, 0}, t), (RGB{0, 255, 0}));

  const Tables8 identity;
  const Shorts up(1530, 8192), down(1530, -8192);
  EXPECT_EQ(Map8({200, 100, 50}, identity, up.data()), (RGB{200, 200, 200}));
  EXPECT_EQ(Map8({200, 100, 50}, identity, down.data()), (RGB{50, 50, 50}));

  // Saturation 0 leaves the grey of (max + min) / 2; a mask blends with the
  // pixel as it was, before the pre-map.
  Tables8 grey;
  std::fill(grey.sat.begin(), grey.sat.end(), int16_t(0));
  EXPECT_EQ(Map8({200, 100, 50}, grey), (RGB{125, 125, 125}));
  Tables8 inverted;
  for (int i = 0; i < 256; ++i) inverted.pre[size_t(i)] = uint8_t(255 - i);
  EXPECT_EQ(Map8({200, 100, 50}, inverted, nullptr, 0), (RGB{200, 100, 50}));
  EXPECT_EQ(Map8({200, 100, 50}, inverted, nullptr, 255), (RGB{55, 155, 205}));
  EXPECT_EQ(Map8({200, 100, 50}, inverted, nullptr, 128), (RGB{127, 128, 128}));
}

TEST_F(KernelsHueSatTest, DeepAndFloatRGB) {
  const TablesDeep identity;
  std::mt19937 rng(71472);
  for (int i = 0; i < 5000; ++i) {
    const RGB c = {int(rng() % 32769), int(rng() % 32769), int(rng() % 32769)};
    RGB got = MapDeep(c, identity), sorted = c;
    std::sort(got.begin(), got.end());
    std::sort(sorted.begin(), sorted.end());
    // The hue is kept to 1/4096 of a sextant: the middle may move by up to chroma / 8192.
    ASSERT_EQ(got[0], sorted[0]) << c[0] << " " << c[1] << " " << c[2];
    ASSERT_EQ(got[2], sorted[2]) << c[0] << " " << c[1] << " " << c[2];
    ASSERT_LE(std::abs(got[1] - sorted[1]), 4) << c[0] << " " << c[1] << " " << c[2];
  }
  TablesDeep t;
  t.hue[1024] = 0;  // blue (hue 16384) turns red
  EXPECT_EQ(MapDeep({0, 0, 32768}, t), (RGB{32768, 0, 0}));
  EXPECT_EQ(MapDeep({32768, 0, 0}, t), (RGB{32768, 0, 0}));
  // Around the circle: entries 24000 and 64 (a step across red) interpolate
  // the short way. (32768, 192, 0) has hue 24, halfway between them: 24320.
  t.hue[1] = 24000;
  t.hue[2] = 64;
  EXPECT_EQ(MapDeep({32768, 192, 0}, t), (RGB{32768, 0, 2048}));
  const Shorts up(1537, 8192);
  EXPECT_EQ(MapDeep({20000, 10000, 5000}, identity, up.data()), (RGB{20000, 20000, 20000}));
  // Masks: a Deep mask of 16384 and a byte mask of 128 both land halfway.
  TablesDeep greyDeep;
  std::fill(greyDeep.sat.begin(), greyDeep.sat.end(), int16_t(0));
  EXPECT_EQ(MapDeep({20000, 10000, 0}, greyDeep, nullptr, 16384), (RGB{15000, 10000, 5000}));
  EXPECT_EQ(MapDeep({20000, 10000, 0}, greyDeep, nullptr, 128, true), (RGB{14981, 10000, 5020}));
  EXPECT_EQ(MapDeep({20000, 10000, 0}, greyDeep, nullptr, 0, true), (RGB{20000, 10000, 0}));

  // Float: identity tables keep the colour; +100 % lightness makes white; a mask of 0 keeps it.
  auto mapFloat = [&](std::array<float, 3> c, int16_t lightness, int mask) {
    uint8_t m = uint8_t(mask);
    BNSlot<decltype(&RefBNMapRGBHueSatFloat)>(BNConvert, kBNMapRGBHueSatFloat)(
        &c[0], &c[1], &c[2], mask < 0 ? nullptr : &m, identity.hue.data(), identity.sat.data(), lightness, nullptr, 1,
        1, 4, 1);
    return c;
  };
  for (const auto& c : {std::array<float, 3>{0.8f, 0.3f, 0.1f}, std::array<float, 3>{0.2f, 0.25f, 0.9f},
                        std::array<float, 3>{0.4f, 0.4f, 0.4f}, std::array<float, 3>{0.1f, 0.7f, 0.6f}}) {
    const auto got = mapFloat(c, 0, -1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], c[size_t(k)], 1e-5f) << k;
  }
  EXPECT_EQ(mapFloat({0.8f, 0.3f, 0.1f}, 100, -1), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(mapFloat({0.8f, 0.3f, 0.1f}, 100, 0), (std::array<float, 3>{0.8f, 0.3f, 0.1f}));
}

struct Lab8 {
  Shorts hue = Shorts(1024), sat = Shorts(1024, 256);
  HueSatBytes pre = HueSatBytes(256);
  Lab8() {
    for (int i = 0; i < 1024; ++i) hue[size_t(i)] = int16_t(i);
    for (int i = 0; i < 256; ++i) pre[size_t(i)] = uint8_t(i);
  }
  RGB Map(RGB lab, const int16_t* light = nullptr, bool withSat = false) const {
    uint8_t l = uint8_t(lab[0]), a = uint8_t(lab[1]), b = uint8_t(lab[2]);
    BNSlot<decltype(&RefBNMapLabHueSat)>(BNConvert, kBNMapLabHueSat)(&l, &a, &b, hue.data(),
                                                                    withSat ? sat.data() : nullptr, pre.data(), light,
                                                                    1, 1, 1);
    return {l, a, b};
  }
};

TEST_F(KernelsHueSatTest, LabSquareHue) {
  Lab8 t;
  EXPECT_EQ(t.Map({50, 255, 128}), (RGB{50, 255, 128}));  // pure +a, hue 896, comes back
  t.hue[896] = 128;                                       // turn +a into +b
  EXPECT_EQ(t.Map({50, 255, 128}), (RGB{50, 128, 255}));
  EXPECT_EQ(t.Map({50, 128, 128}), (RGB{50, 128, 128}));  // neutral: L only

  const Lab8 identity;
  std::mt19937 rng(71473);
  for (int i = 0; i < 3000; ++i) {
    const RGB c = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    const RGB got = identity.Map(c);
    ASSERT_EQ(got[0], c[0]);
    ASSERT_LE(std::abs(got[1] - c[1]) + std::abs(got[2] - c[2]), 2) << c[1] << " " << c[2];
  }

  // Doubled saturation stops at chroma 128, which gives 255 at the ends of
  // the first and last quadrants, and in the second quadrant too.
  Lab8 twice;
  std::fill(twice.sat.begin(), twice.sat.end(), int16_t(512));
  EXPECT_EQ(twice.Map({50, 200, 128}, nullptr, true), (RGB{50, 255, 128}));
  EXPECT_EQ(twice.Map({50, 128, 200}, nullptr, true), (RGB{50, 128, 255}));
  Lab8 turn = twice;
  turn.hue[384] = 256;  // -a (hue 384) to the start of the second quadrant
  EXPECT_EQ(turn.Map({50, 0, 128}, nullptr, true), (RGB{50, 0, 255}));

  const Shorts white(1024, 255), black(1024, -255);
  EXPECT_EQ(identity.Map({50, 200, 100}, white.data())[0], 255);
  EXPECT_EQ(identity.Map({50, 200, 100}, black.data())[0], 0);

  // Deep Lab with identity tables returns pure +a and pure -b as they were.
  const TablesDeep deep;
  auto mapDeep = [&](RGB lab) {
    uint16_t l = uint16_t(lab[0]), a = uint16_t(lab[1]), b = uint16_t(lab[2]);
    BNSlot<decltype(&RefBNMapLabHueSatDeep)>(BNConvert, kBNMapLabHueSatDeep)(
        &l, &a, &b, deep.hue.data(), nullptr, deep.pre.data(), nullptr, 1, 1, 2);
    return RGB{l, a, b};
  };
  EXPECT_EQ(mapDeep({20000, 32768, 16384}), (RGB{20000, 32768, 16384}));
  EXPECT_EQ(mapDeep({20000, 16384, 0}), (RGB{20000, 16384, 0}));
  EXPECT_EQ(mapDeep({7, 16384, 16384}), (RGB{7, 16384, 16384}));
}

}  // namespace
