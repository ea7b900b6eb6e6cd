// PaletteTests.cpp - exact and adaptive palettes and the hue order of their colours.
#include "formats/kernels/convert/BNPalette.h"
#include "formats/kernels/convert/PaletteBoxes.h"
#include "formats/kernels/convert/RGB2HSV.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace BNKernels;
using RGB = std::array<int, 3>;
using Colours = std::vector<RGB>;

// A histogram of the given colours and counts (keys sorted descending) behind its sentinel.
struct PaletteHistogram {
  // The histogram h points into this vector, so a PaletteHistogram must be neither copied nor
  // moved to a place that outlives it, and the vector must not grow.
  std::vector<BNHistogramEntry> entries;
  BNColorHistogram h;
  PaletteHistogram(std::vector<std::pair<RGB, int64_t>> colours, int32_t shift = 0) {
    // The list is taken by value because it is sorted here. Keys should be distinct: equal ones
    // would become separate entries.
    std::sort(colours.begin(), colours.end(), [](auto& a, auto& b) { return Key(a.first) > Key(b.first); });
    entries.assign(512, BNHistogramEntry{-1, 0, 0});
    // The sentinel exceeds every real key, which is at most 0xFFFFFF, so the descending order
    // holds from entry 0.
    entries[0].key = 0x7FFFFFFF;
    for (size_t i = 0; i < colours.size(); ++i) entries[i + 1] = {Key(colours[i].first), 0, colours[i].second};
    // The entry count includes the sentinel, and with a capacity of 512 at most 511 colours fit.
    h = {int32_t(colours.size()) + 1, 512, shift, entries.data()};
  }
  // Red is the most significant part, so descending keys order by red, then green, then blue.
  static int32_t Key(const RGB& c) { return c[0] << 16 | c[1] << 8 | c[2]; }
};

// Used to build pins as well; an empty list gives a table without pins. Unused places stay black
// from the zero initialisation.
BNColorTable PaletteTable(const Colours& colours) {
  BNColorTable t{};
  t.count = int32_t(colours.size());
  t.transparentIndex = -1;
  for (size_t i = 0; i < colours.size(); ++i) {
    t.red[i] = uint8_t(colours[i][0]);
    t.green[i] = uint8_t(colours[i][1]);
    t.blue[i] = uint8_t(colours[i][2]);
  }
  return t;
}

// A refused palette has the count -1 and comes out as an empty list.
Colours Used(const BNColorTable& t) {
  Colours out;
  for (int32_t i = 0; i < t.count; ++i) out.push_back({t.red[i], t.green[i], t.blue[i]});
  return out;
}

bool RestIsBlack(const BNColorTable& t) {
  // The limit at 0 keeps a count of -1 from indexing before the arrays.
  for (int32_t i = std::max(t.count, 0); i < 256; ++i)
    if (t.red[i] || t.green[i] || t.blue[i]) return false;
  return true;
}

class KernelsPaletteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
  // Returns void because ASSERT needs it. A failed ASSERT leaves only this helper, so the calling
  // test goes on.
  static void Exact(const PaletteHistogram& h, const BNColorTable& pins, BNColorTable* out) {
    auto exact = BNSlot<decltype(&CExactPalette)>(BNConvert, kBNExactPalette);
    ASSERT_NE(exact, nullptr);
    exact(&h.h, &pins, out);
  }
  // The number n is the size of the whole palette, pins included.
  static void Adaptive(const PaletteHistogram& h, const BNColorTable& pins, BNColorTable* out, int32_t n,
                       bool weighted = false) {
    auto adaptive = BNSlot<decltype(&CAdaptivePalette)>(BNConvert, kBNAdaptivePalette);
    ASSERT_NE(adaptive, nullptr);
    adaptive(&h.h, &pins, out, n, weighted);
  }
};

TEST_F(KernelsPaletteTest, HexconeHueSaturationAndValueRoundToNearest) {
  struct Case {
    BNRGB16 rgb;
    BNHSV16 hsv;
  };
  // The hue circle spans 65535, or 10922.5 for each sixth. For (51400, 25700, 12850) the spread is
  // 38550: hue 12850 / 38550 * 10922.5 = 3640.8, saturation 38550 / 51400 * 65535 = 49151.25. In
  // the last case the hue is slightly negative, -42.8, and wraps to 65492. Greys get hue and
  // saturation 0.
  const Case cases[] = {
      {{65535, 0, 0}, {0, 65535, 65535}},       {{0, 65535, 0}, {21845, 65535, 65535}},
      {{0, 0, 65535}, {43690, 65535, 65535}},   {{65535, 65535, 0}, {10923, 65535, 65535}},  // 10922.5
      {{65535, 0, 65535}, {54613, 65535, 65535}},  // 54612.5
      {{0, 65535, 65535}, {32768, 65535, 65535}},  // 32767.5
      {{51400, 25700, 12850}, {3641, 49151, 51400}}, {{32896, 32896, 32896}, {0, 0, 32896}},
      {{0, 0, 0}, {0, 0, 0}},                   {{65535, 0, 257}, {65492, 65535, 65535}},
  };
  for (const Case& c : cases) {
    const BNHSV16 got = RGB2HSV(c.rgb);
    EXPECT_EQ((std::array<int, 3>{got.hue, got.saturation, got.value}),
              (std::array<int, 3>{c.hsv.hue, c.hsv.saturation, c.hsv.value}))
        << c.rgb.red << " " << c.rgb.green << " " << c.rgb.blue;
  }
}

TEST_F(KernelsPaletteTest, ExactPaletteOrdersByHueThenSaturationThenValueThenIndex) {
  const RGB magenta{255, 0, 255}, blue{0, 0, 255}, cyan{0, 255, 255}, green{0, 255, 0}, yellow{255, 255, 0},
      red{255, 0, 0}, red1{255, 1, 0}, pink{255, 128, 128}, darkRed{128, 0, 0}, white{255, 255, 255},
      gray{128, 128, 128}, black{0, 0, 0};
  std::vector<std::pair<RGB, int64_t>> colours;
  for (const RGB& c : {magenta, blue, cyan, green, yellow, red, red1, pink, darkRed, white, gray, black})
    colours.push_back({c, 3});
  colours.push_back({{1, 1, 1}, 0});  // no count: left out
  const PaletteHistogram h(colours);
  BNColorTable out;
  // Fills the table with a non-black pattern, so the check of the unused entries shows that the
  // call cleared them.
  memset(&out, 0x55, sizeof out);
  Exact(h, PaletteTable({}), &out);
  // Red and (255, 1, 0) share the high bytes of hue, saturation and value;
  // red came later from the histogram (a lower key), so it goes first.
  EXPECT_EQ(Used(out), (Colours{magenta, blue, cyan, green, yellow, red, red1, darkRed, pink, white, gray, black}));
  EXPECT_EQ(out.transparentIndex, -1);
  EXPECT_TRUE(RestIsBlack(out));

  // Pins stay first in their order; a histogram colour equal to a pin is not repeated.
  Exact(h, PaletteTable({gray, {7, 8, 9}}), &out);
  // Pin (7, 8, 9) appears although the histogram lacks it, and gray is missing from the sorted
  // part because it is already a pin.
  EXPECT_EQ(Used(out),
            (Colours{gray, {7, 8, 9}, magenta, blue, cyan, green, yellow, red, red1, darkRed, pink, white, black}));
}

TEST_F(KernelsPaletteTest, ExactPaletteRefusesCoarsenedOrOverfullHistograms) {
  BNColorTable out;
  // Only two colours, but the shift of 1 marks the histogram as coarsened, and that alone is a
  // reason to refuse.
  const PaletteHistogram coarse({{{0, 0, 0}, 1}, {{254, 0, 0}, 1}}, 1);
  Exact(coarse, PaletteTable({}), &out);
  EXPECT_EQ(out.count, -1);
  EXPECT_EQ(out.transparentIndex, -1);

  Colours pins;
  for (int i = 0; i < 255; ++i) pins.push_back({i, 0, 0});
  // 255 pins and two new colours would need 257 places.
  const PaletteHistogram two({{{0, 0, 0}, 1}, {{1, 2, 3}, 1}, {{4, 5, 6}, 1}});  // (0, 0, 0) is a pin
  Exact(two, PaletteTable(pins), &out);
  EXPECT_EQ(out.count, -1);
  // One new colour brings the total to exactly 256, the largest palette accepted.
  const PaletteHistogram one({{{0, 0, 0}, 1}, {{1, 2, 3}, 1}});
  Exact(one, PaletteTable(pins), &out);
  EXPECT_EQ(out.count, 256);

  std::vector<std::pair<RGB, int64_t>> many;
  // Only 250 of the 258 colours have a count, which would fit; the refusal comes from the number
  // of entries.
  for (int i = 0; i < 258; ++i) many.push_back({{i / 256, i % 256, 0}, i < 250 ? 1 : 0});
  Exact(PaletteHistogram(many), PaletteTable({}), &out);  // 259 entries with the sentinel
  EXPECT_EQ(out.count, -1);
}

TEST_F(KernelsPaletteTest, AdaptivePaletteKeepsPinsAndSplitsBlackAndWhite) {
  BNColorTable out;
  const Colours pins = {{9, 9, 9}, {255, 0, 0}, {0, 0, 200}};
  const PaletteHistogram bw({{{0, 0, 0}, 50}, {{255, 255, 255}, 50}});
  // The three pins use up the whole request, so no histogram colour is added.
  Adaptive(bw, PaletteTable(pins), &out, 3);
  EXPECT_EQ(Used(out), pins);
  EXPECT_TRUE(RestIsBlack(out));
  Adaptive(bw, PaletteTable(pins), &out, 1);  // fewer colours than pins: the pins
  EXPECT_EQ(Used(out), pins);

  Adaptive(bw, PaletteTable({}), &out, 2);
  EXPECT_EQ(Used(out), (Colours{{255, 255, 255}, {0, 0, 0}}));
  EXPECT_EQ(out.transparentIndex, -1);
  // Five colours less three pins leave two for the histogram. The weighted form gives the same
  // pair, placed after the pins.
  Adaptive(bw, PaletteTable(pins), &out, 5, true);
  EXPECT_EQ(Used(out), (Colours{{9, 9, 9}, {255, 0, 0}, {0, 0, 200}, {255, 255, 255}, {0, 0, 0}}));

  const PaletteHistogram empty({{{3, 3, 3}, 0}});
  Adaptive(empty, PaletteTable(pins), &out, 8);  // nothing counted: the pins alone
  EXPECT_EQ(Used(out), pins);
}

TEST_F(KernelsPaletteTest, NineColoursSplitIntoOctantsFirst) {
  // Two heavy colours in the low octant and one light colour in each other
  // octant: the first split makes the eight octants, the ninth box comes from
  // halving the heavy octant until its colours part.
  std::vector<std::pair<RGB, int64_t>> colours = {{{10, 10, 10}, 1000}, {{60, 60, 60}, 1000}};
  // Bits 0, 1 and 2 of k select the upper half in red, green and blue: 100 lies below the middle
  // at 128, and 200 above it.
  for (int k = 1; k < 8; ++k) colours.push_back({{k & 1 ? 200 : 100, k & 2 ? 200 : 100, k & 4 ? 200 : 100}, 1});
  const PaletteHistogram h(colours);
  const std::vector<PaletteBox> boxes = SplitPaletteBoxes(&h.h, 9);
  ASSERT_EQ(boxes.size(), 9u);
  auto bounds = [](const PaletteBox& b) { return std::array<int, 6>{b.rmin, b.rmax, b.gmin, b.gmax, b.bmin, b.bmax}; };
  // Colours 10 and 60 share the range 0..63 on every axis, so halving 0..127 once on each does not
  // part them. Halving blue again at 32 does.
  EXPECT_EQ(bounds(boxes[0]), (std::array<int, 6>{0, 63, 0, 63, 0, 31}));
  EXPECT_EQ(bounds(boxes[1]), (std::array<int, 6>{0, 63, 0, 63, 32, 63}));
  for (int k = 1; k < 8; ++k) {
    const int r = k & 1 ? 128 : 0, g = k & 2 ? 128 : 0, b = k & 4 ? 128 : 0;
    // The low octant occupies boxes 0 and 1, which moves octant k to index k + 1.
    EXPECT_EQ(bounds(boxes[size_t(k + 1)]), (std::array<int, 6>{r, r + 127, g, g + 127, b, b + 127})) << k;
    EXPECT_EQ(boxes[size_t(k + 1)].population, 1);
  }
  BNColorTable out;
  Adaptive(h, PaletteTable({}), &out, 9);
  Colours got = Used(out), want;
  for (const auto& c : colours) want.push_back(c.first);
  // The palette is ordered by hue, so both lists are sorted to compare them as sets.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(KernelsPaletteTest, FewSpacedColoursComeBackExactlyAndManyKeepTheInvariants) {
  // A fixed seed makes every run draw the same trials. Adding or removing a draw changes all that
  // follow.
  std::mt19937 rng(7142);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::pair<RGB, int64_t>> colours;
    std::set<RGB> seen;
    // Odd trials have exactly n colours and must be reproduced; even ones have 1 to 200 more than
    // n and can only be checked against the general rules.
    const int n = 1 + int(rng() % 40), distinct = trial % 2 ? n : n + 1 + int(rng() % 200);
    while (int(colours.size()) < distinct) {
      // Clusters of even colours, so that the boxes can always part them.
      const int base = int(rng() % 4) * 60;
      const RGB c{2 * int((base + rng() % 70) / 2), 2 * int((base + rng() % 70) / 2), 2 * int(rng() % 128)};
      // The set rejects repeats, which would otherwise give the histogram equal keys.
      if (seen.insert(c).second) colours.push_back({c, 1 + int64_t(rng() % 1000)});
    }
    const PaletteHistogram h(colours);
    Colours pins;
    for (int i = 0; i < int(rng() % 3); ++i) pins.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256)});
    // A repeated pin must be kept as it is, since the output has to begin with the pins unchanged.
    if (!pins.empty() && trial % 3 == 0) pins.push_back(pins[0]);  // a repeated pin
    BNColorTable out;
    // These trials are all odd, so weighting is tried only where every colour fits.
    const bool weighted = trial % 4 == 1;
    Adaptive(h, PaletteTable(pins), &out, n + int(pins.size()), weighted);
    ASSERT_LE(out.count, n + int(pins.size())) << trial;
    const Colours got = Used(out);
    EXPECT_TRUE(std::equal(pins.begin(), pins.end(), got.begin())) << trial;
    EXPECT_TRUE(RestIsBlack(out)) << trial;
    // When everything fits and there are no pins, the adaptive palette must equal the exact one,
    // order included.
    if (distinct <= n && pins.empty()) {
      BNColorTable exact;
      Exact(h, PaletteTable({}), &exact);
      EXPECT_EQ(got, Used(exact)) << trial;
    }
  }
}

}  // namespace
