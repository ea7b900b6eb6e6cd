// HistogramTests.cpp - colour histograms that coarsen when full, popular colours and pinned colours.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// Larger than any 24-bit colour key, so it stays first in the descending order and a colour can
// never match it.
constexpr int32_t kSentinel = 0x7FFFFFFF;

// A histogram of the given capacity holding only its sentinel.
struct Histogram {
  std::vector<BNHistogramEntry> entries;
  // Points into the vector beside it. Moving a Histogram keeps that pointer good, because the
  // vector hands over its buffer, but a copy would still point at the source's entries.
  BNColorHistogram h;
  // Key -1 marks slots not yet in use; the tests look for it past the count to see that nothing
  // was written there.
  explicit Histogram(int32_t capacity) : entries(size_t(capacity), BNHistogramEntry{-1, 0, 0}) {
    entries[0].key = kSentinel;
    // The count starts at 1 because the sentinel is an entry too, so a capacity of 8 leaves at
    // most 7 slots for colours.
    h = {1, capacity, 0, entries.data()};
  }
  // Keys and counts of the entries in use after the sentinel.
  std::vector<std::pair<int32_t, int64_t>> Used() const {
    std::vector<std::pair<int32_t, int64_t>> out;
    // Starts at 1 to leave out the sentinel, and keeps the stored order, so comparisons also check
    // the sorting.
    for (int32_t i = 1; i < h.count; ++i) out.push_back({entries[size_t(i)].key, entries[size_t(i)].count});
    return out;
  }
};

struct Pixels {
  std::vector<uint8_t> r, g, b;
  void Add(int red, int green, int blue) {
    r.push_back(uint8_t(red));
    g.push_back(uint8_t(green));
    b.push_back(uint8_t(blue));
  }
  // The pixels are always passed as a one-row image, so this serves as width and as strides.
  int32_t Columns() const { return int32_t(r.size()); }
};

void Count(const Pixels& p, Histogram& h, int32_t weight, const uint8_t* alpha = nullptr, const uint8_t* mask = nullptr,
           const BNColorHistogram* filter = nullptr, bool composite = false, bool skip = false) {
  // The ASSERT below needs a void function, and on failure it leaves only this helper, not the
  // calling test.
  auto create = BNSlot<decltype(&CCreateHistogram)>(BNConvert, kBNCreateHistogram);
  ASSERT_NE(create, nullptr);
  // The numbers 10, 20, 30 are the matte colour that takes the place of transparent pixels or is
  // blended with them; each counted pixel adds the weight.
  create(p.r.data(), p.g.data(), p.b.data(), alpha, mask, 1, p.Columns(), p.Columns(), p.Columns(), p.Columns(),
         weight, filter, &h.h, composite, 10, 20, 30, skip);
}

class KernelsHistogramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsHistogramTest, DistinctColoursFillAnEmptyHistogramInDescendingKeyOrder) {
  Histogram h(8);
  Pixels p;
  p.Add(1, 2, 3);
  p.Add(200, 0, 0);
  p.Add(0, 0, 9);
  p.Add(1, 2, 4);
  Count(p, h, 1);
  EXPECT_EQ(h.h.count, 5);
  EXPECT_EQ(h.h.shift, 0);
  using U = std::vector<std::pair<int32_t, int64_t>>;
  // Keys pack red, green and blue from the top down, so (200, 0, 0) is 0xC80000 and sorts first
  // whatever the order of arrival.
  EXPECT_EQ(h.Used(), (U{{0xC80000, 1}, {0x010204, 1}, {0x010203, 1}, {0x000009, 1}}));
  EXPECT_EQ(h.entries[5].key, -1);

  Pixels twice;
  twice.Add(1, 2, 3);
  twice.Add(1, 2, 3);
  Count(twice, h, 3);
  // Entry 3 is the third colour after the sentinel; counting a known colour must leave the
  // positions alone.
  EXPECT_EQ(h.entries[3].key, 0x010203);
  EXPECT_EQ(h.entries[3].count, 7);  // 1 before, then 3 twice
}

TEST_F(KernelsHistogramTest, AFullTableCoarsensMergesAndThenCountsTheNewColour) {
  Histogram h(8);
  Pixels p;
  p.Add(0x10, 0x20, 0x30);
  p.Add(0x11, 0x20, 0x30);
  p.Add(0x40, 0x50, 0x61);
  p.Add(0x40, 0x50, 0x60);
  p.Add(0x70, 0x71, 0x72);
  p.Add(0x90, 0x91, 0x92);
  Count(p, h, 2);
  ASSERT_EQ(h.h.count, 7);  // full: count + 1 reached the capacity
  Pixels next;
  next.Add(0xA1, 0xA0, 0xA0);
  Count(next, h, 5);
  EXPECT_EQ(h.h.shift, 1);
  using U = std::vector<std::pair<int32_t, int64_t>>;
  // Shift 1 clears the low bit of each channel. 0x112030 joins 0x102030 and 0x405061 joins
  // 0x405060, each pair adding up to 4, and the new 0xA1A0A0 is stored as 0xA0A0A0. The last
  // entry, key 0 with count 0, stands for no pixel but is still within the count.
  EXPECT_EQ(h.Used(), (U{{0xA0A0A0, 5}, {0x909092, 2}, {0x707072, 2}, {0x405060, 4}, {0x102030, 4}, {0, 0}}));
  EXPECT_EQ(h.entries[0].key, kSentinel);
  EXPECT_EQ(h.entries[7].key, -1);
}

TEST_F(KernelsHistogramTest, NoMergeCoarsensAgainBeforeCounting) {
  // Three colours apart in their high bits fill a table of 4; the fourth
  // finds no merge at any level until every channel is masked away.
  Histogram h(4);
  Pixels p;
  p.Add(0x80, 0, 0);
  p.Add(0, 0x80, 0);
  p.Add(0, 0, 0x80);
  Count(p, h, 1);
  // At shift 7 the mask is 0x80, which still keeps the three colours apart; only shift 8 clears
  // the channels fully and merges them under key 0.
  EXPECT_EQ(h.h.shift, 8);
  using U = std::vector<std::pair<int32_t, int64_t>>;
  EXPECT_EQ(h.Used(), (U{{0, 3}}));
}

TEST_F(KernelsHistogramTest, CoarseningAgreesWithAnUnboundedHistogram) {
  std::mt19937 rng(7141);
  for (int trial = 0; trial < 40; ++trial) {
    // Capacities run from 4 to 128, so some trials coarsen strongly while others may keep full
    // precision.
    const int32_t capacity = 4 << (trial % 6);
    Histogram h(capacity);
    std::map<int32_t, int64_t> exact;  // colour -> weight
    const int colours = 1 + int(rng() % 300);
    for (int band = 0; band < 3; ++band) {
      Pixels p;
      for (int i = 0; i < 64; ++i) {
        // Multiplying by an odd constant modulo 2^32 scatters a small colour number over the three
        // channels. The same number gives the same colour, so repeats are common.
        const uint32_t c = rng() % uint32_t(colours) * 2654435761u;
        p.Add(int(c >> 8 & 0xFF), int(c >> 16 & 0xFF), int(c >> 24));
        exact[int32_t((c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | c >> 24)] += band + 1;
      }
      // Each band weighs one more than the last, and the histogram is carried over, so coarsening
      // can fall between bands or within one.
      Count(p, h, band + 1);
    }
    // At shift 3, m is 0xF8 and the mask 0xF8F8F8.
    const int32_t m = h.h.shift >= 8 ? 0 : (0xFF << h.h.shift) & 0xFF;
    const int32_t mask = m << 16 | m << 8 | m;
    std::map<int32_t, int64_t> coarse;
    // Masking once at the final shift is a fair check of step by step coarsening, since a larger
    // shift clears the bits the smaller ones did and more.
    for (const auto& [key, weight] : exact) coarse[key & mask] += weight;
    std::map<int32_t, int64_t> got;
    int32_t previous = kSentinel;
    for (const auto& [key, weight] : h.Used()) {
      ASSERT_LT(key, previous) << trial;  // descending and unique
      previous = key;
      // Entries of weight 0 can be left by coarsening and have no partner in the exact map.
      if (weight != 0) got[key] = weight;
    }
    EXPECT_EQ(got, coarse) << trial;
    EXPECT_LT(h.h.count, capacity + 1);
    EXPECT_LT(int(coarse.size()), capacity);  // the coarse keys fit beside the sentinel
  }
}

TEST_F(KernelsHistogramTest, AlphaMaskAndFilterChooseWhatIsCounted) {
  Pixels p;
  for (int i = 0; i < 4; ++i) p.Add(100, 150, 200);
  struct Case {
    bool composite, skip;
    std::vector<uint8_t> alpha, mask;
    std::vector<std::pair<int32_t, int64_t>> want;
  };
  // The pixel (100, 150, 200) and the matte (10, 20, 30) as packed keys.
  const int32_t pixel = 0x6496C8, matte = 0x0A141E;
  // 128 over the matte (10, 20, 30): d = 90 -> 55, 130 -> 85, 170 -> 115.
  const int32_t half = 55 << 16 | 85 << 8 | 115;
  // Without compositing, alpha from 128 up counts the pixel as it is and lower alpha counts the
  // matte, or nothing when skipping. With compositing only alpha 0 is skipped, and alpha 1 gives
  // (10, 21, 31), since 130 / 255 and 170 / 255 round up. Mask values below 128 drop the pixel.
  // Expected keys are listed in descending order.
  const std::vector<Case> cases = {
      {false, false, {127, 128, 255, 0}, {255, 255, 255, 255}, {{pixel, 2}, {matte, 2}}},
      {false, true, {127, 128, 255, 0}, {255, 255, 255, 255}, {{pixel, 2}}},
      {true, false, {0, 128, 255, 1}, {255, 255, 255, 255}, {{pixel, 1}, {half, 1}, {0x0A151F, 1}, {matte, 1}}},
      {true, true, {0, 128, 255, 255}, {255, 255, 255, 255}, {{pixel, 2}, {half, 1}}},
      {false, false, {255, 255, 255, 255}, {127, 128, 0, 255}, {{pixel, 2}}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    Histogram h(16);
    Count(p, h, 1, cases[c].alpha.data(), cases[c].mask.data(), nullptr, cases[c].composite, cases[c].skip);
    EXPECT_EQ(h.Used(), cases[c].want) << c;
  }

  // A filter at shift 4 admits only colours whose coarse key it holds.
  Histogram filter(8);
  // The filter's keys must already be masked to its shift: 0x64, 0x96, 0xC8 become 0x60, 0x90,
  // 0xC0.
  filter.h.shift = 4;
  filter.entries[1] = {0x6090C0, 0, 1};
  filter.h.count = 2;
  Pixels mixed;
  mixed.Add(100, 150, 200);  // 0x6090C0 at shift 4
  mixed.Add(100, 150, 180);  // 0x6090B0
  mixed.Add(111, 159, 207);  // 0x6090C0 again
  Histogram h(8);
  Count(mixed, h, 1, nullptr, nullptr, &filter.h);
  using U = std::vector<std::pair<int32_t, int64_t>>;
  // The filter's shift decides only who gets in. The target still has shift 0, so the two admitted
  // colours keep their full keys and stay apart.
  EXPECT_EQ(h.Used(), (U{{0x6F9FCF, 1}, {pixel, 1}}));
}

// A histogram of n colours (keys descending) with the given counts.
Histogram WithCounts(const std::vector<int64_t>& counts, int32_t shift = 0) {
  // Leaves at least one slot beyond the sentinel and the colours; up to 62 counts fit the smaller
  // size.
  Histogram h(int32_t(counts.size()) + 2 > 64 ? 128 : 64);
  for (size_t i = 0; i < counts.size(); ++i)
    h.entries[i + 1] = {int32_t(0xFFFF00 - i * 0x10101 * 2), 0, counts[i]};
  h.h.count = int32_t(counts.size()) + 1;
  h.h.shift = shift;
  return h;
}

TEST_F(KernelsHistogramTest, PopularColoursAreTheSixteenLargestAndTiesDoNotDisplace) {
  auto popular = BNSlot<decltype(&CPopularColors)>(BNConvert, kBNPopularColors);
  ASSERT_NE(popular, nullptr);
  // Filled with 99 so that unused places must be cleared by the call, not merely left alone.
  std::vector<BNHistogramEntry> list(16, BNHistogramEntry{99, 0, 99});
  // The result list has no sentinel: it starts at count 0 and its first colour is at index 0.
  BNColorHistogram out{0, 16, 0, list.data()};

  Histogram five = WithCounts({4, 0, 9, 1, 7, 3}, 2);
  // Six colours go in, but the one with count 0 is not taken.
  EXPECT_EQ(popular(&five.h, &out), 5);
  EXPECT_EQ(out.count, 5);
  EXPECT_EQ(out.shift, 2);
  // The list is ordered by key, not by count. The last step compares entry 4 with the cleared
  // entry 5.
  for (int i = 0; i < 5; ++i) EXPECT_GT(list[size_t(i)].key, list[size_t(i) + 1].key) << i;
  EXPECT_EQ(list[5].key, 0);  // cleared
  EXPECT_EQ(list[5].count, 0);

  // Forty entries: counts 100 + i for the first thirty, so the largest are
  // entries 14..29; entries 30.. repeat 114, the sixteenth largest, and do not get in.
  std::vector<int64_t> counts;
  for (int i = 0; i < 30; ++i) counts.push_back(100 + i);
  // These come after the original 114, which is the smallest count to make the list. Equal counts
  // are not enough to push it out.
  for (int i = 30; i < 40; ++i) counts.push_back(114);
  Histogram forty = WithCounts(counts);
  EXPECT_EQ(popular(&forty.h, &out), 16);
  for (int i = 0; i < 16; ++i) {
    // Entry 14 of the counts sits at 15 in the histogram because of the sentinel.
    EXPECT_EQ(list[size_t(i)].key, forty.entries[size_t(15 + i)].key) << i;
    EXPECT_EQ(list[size_t(i)].count, 100 + 14 + i) << i;
  }
}

TEST_F(KernelsHistogramTest, PinsLargeColoursFirstAndWebSafeBeforeOtherSmallOnes) {
  auto pin = BNSlot<decltype(&CDetermineColorsToPin)>(BNConvert, kBNDetermineColorsToPin);
  ASSERT_NE(pin, nullptr);
  // Total 1000: (200, 10, 10) 30 %, web-safe (51, 102, 153) 3 %, (50, 100, 150)
  // 4 %, (9, 9, 9) 1.5 % (not pinned: neither web-safe nor above 2 %), the
  // rest in small colours.
  Histogram h(256);
  const std::vector<std::pair<int32_t, int64_t>> colours = {{0xC80A0A, 300}, {0x336699, 30}, {0x326496, 40},
                                                            {0x090909, 15}};
  int64_t rest = 1000;
  for (const auto& c : colours) rest -= c.second;
  std::vector<std::pair<int32_t, int64_t>> all = colours;
  // The four named colours weigh 385, so 123 fillers of weight 5 make up the remaining 615. Each
  // is 0.5 %, too small to be pinned, and none is web-safe.
  for (int i = 0; rest > 0; ++i, rest -= 5) all.push_back({0x100000 + i * 0x10000 + 1, 5});
  // Entries must be in descending key order, as the counting code leaves them.
  std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < all.size(); ++i) h.entries[i + 1] = {all[i].first, 0, all[i].second};
  h.h.count = int32_t(all.size()) + 1;

  std::vector<BNHistogramEntry> list(16);
  BNColorHistogram popular{0, 16, 0, list.data()};
  ASSERT_EQ(CPopularColors(&h.h, &popular), 16);
  BNColorTable palette{};
  palette.count = 1;
  palette.red[0] = 1;  // an earlier colour stays first
  // The last two arguments are the most colours to pin and the most the palette may hold.
  pin(&h.h, &popular, &palette, 8, 256);
  ASSERT_EQ(palette.count, 4);
  // The web-safe colour comes before the heavier (50, 100, 150), so among the smaller ones
  // web-safety ranks above weight.
  const uint8_t want[4][3] = {{1, 0, 0}, {200, 10, 10}, {51, 102, 153}, {50, 100, 150}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((std::vector<int>{palette.red[i], palette.green[i], palette.blue[i]}),
              (std::vector<int>{want[i][0], want[i][1], want[i][2]}))
        << i;

  // A colour already in the palette is not added again; the pin count and the
  // colour limit both stop the walk.
  std::vector<BNHistogramEntry> again(16);
  BNColorHistogram popular2{0, 16, 0, again.data()};
  CPopularColors(&h.h, &popular2);
  BNColorTable known{};
  known.count = 1;
  known.red[0] = 200, known.green[0] = 10, known.blue[0] = 10;
  // The known colour does not use up the single pin: the walk goes on and adds (51, 102, 153).
  pin(&h.h, &popular2, &known, 1, 256);
  EXPECT_EQ(known.count, 2);
  EXPECT_EQ(known.red[1], 51);
  CPopularColors(&h.h, &popular2);
  // Drops the colour just added but keeps (200, 10, 10), so the next call starts from the same
  // palette with a limit of 2 colours instead of 1 pin.
  known.count = 1;
  pin(&h.h, &popular2, &known, 8, 2);
  EXPECT_EQ(known.count, 2);
  // The palette is already at the limit, so the call must add nothing although 8 pins are allowed.
  known.count = 2;
  pin(&h.h, &popular2, &known, 8, 2);
  EXPECT_EQ(known.count, 2);
}

}  // namespace
