// InverseTableTests.cpp - inverse colour tables against a full search of the palette.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace BNKernels;

struct Table {
  std::vector<uint8_t> cells;
  BNInverseTable t;
  explicit Table(int32_t capacity) : cells(size_t(capacity > 0 ? capacity : 1) * 8, 0xAB) {
    t = {capacity, 0, 0, reinterpret_cast<uint8_t(*)[8]>(cells.data())};
  }
};

// The plain model: every entry but the transparent one, the lowest index on ties.
int32_t InverseTableNearest(const BNColorTable& p, int r, int g, int b) {
  int32_t best = 0;
  int64_t nearest = INT64_MAX;
  for (int32_t k = 0; k < p.count; ++k) {
    if (k == p.transparentIndex) continue;
    const int64_t d = int64_t(p.red[k] - r) * (p.red[k] - r) + int64_t(p.green[k] - g) * (p.green[k] - g) +
                      int64_t(p.blue[k] - b) * (p.blue[k] - b);
    if (d < nearest) nearest = d, best = k;
  }
  return best;
}

BNColorTable InverseTableRandomPalette(std::mt19937& rng, int32_t count) {
  BNColorTable p{};
  p.count = count;
  p.transparentIndex = -1;
  for (int32_t i = 0; i < count; ++i) {
    p.red[i] = uint8_t(rng());
    p.green[i] = uint8_t(rng());
    p.blue[i] = uint8_t(rng());
  }
  return p;
}

void Invert(const BNColorTable& p, Table& table) {
  auto invert = BNSlot<decltype(&CInvertColorTable)>(BNConvert, kBNInvertColorTable);
  ASSERT_NE(invert, nullptr);
  invert(&p, &table.t);
}

class KernelsInverseTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsInverseTableTest, OneColourListsOnlyIndexZero) {
  BNColorTable p{};
  p.count = 1;
  p.transparentIndex = -1;
  p.red[0] = 40;
  Table table(512);
  Invert(p, table);
  EXPECT_EQ(table.t.shift, 5);
  ASSERT_EQ(table.t.used, 512);
  for (int32_t i = 0; i < 512; ++i)
    for (int k = 0; k < 8; ++k) ASSERT_EQ(table.t.cells[i][k], 0) << i;
  for (int v : {0, 77, 255}) EXPECT_EQ(NearestColor(v, 255 - v, v, &p, &table.t), 0);
}

TEST_F(KernelsInverseTableTest, CapacitySetsTheTopLevelAndLimitsTheSplits) {
  std::mt19937 rng(71431);
  const BNColorTable p = InverseTableRandomPalette(rng, 200);
  const std::vector<std::pair<int32_t, int32_t>> shifts = {{512, 5}, {511, 6}, {100, 6}, {64, 6},
                                                           {63, 7},  {8, 7},   {1, 8},   {0, 8}};
  for (const auto& [capacity, shift] : shifts) {
    Table table(capacity);
    Invert(p, table);
    EXPECT_EQ(table.t.shift, shift) << capacity;
    EXPECT_LE(table.t.used, capacity) << capacity;
  }
  Table hundred(100);
  Invert(p, hundred);
  EXPECT_EQ(hundred.t.used, 96);  // 64 top-level cells and four splits of eight
  Table none(0);
  Invert(p, none);
  EXPECT_EQ(none.t.used, 0);  // no room for a cell: lookups search the palette
  EXPECT_EQ(NearestColor(1, 2, 3, &p, &none.t), InverseTableNearest(p, 1, 2, 3));
}

TEST_F(KernelsInverseTableTest, TiesGoToTheLowerIndexAndTheTransparentEntryIsNeverChosen) {
  BNColorTable p{};
  p.count = 3;
  p.transparentIndex = -1;
  p.red[0] = 10;     // (10, 0, 0)
  p.red[1] = 0;      // (0, 0, 0)
  p.blue[2] = 200;   // (0, 0, 200)
  Table table(512);
  Invert(p, table);
  EXPECT_EQ(NearestColor(5, 0, 0, &p, nullptr), 0);
  EXPECT_EQ(NearestColor(5, 0, 0, &p, &table.t), 0);
  std::swap(p.red[0], p.red[1]);  // now (0, 0, 0) first
  Invert(p, table);
  EXPECT_EQ(NearestColor(5, 0, 0, &p, nullptr), 0);
  EXPECT_EQ(NearestColor(5, 0, 0, &p, &table.t), 0);
  EXPECT_EQ(NearestColor(0, 0, 0, &p, &table.t), 0);

  p.transparentIndex = 0;  // black is transparent: black pixels go to (10, 0, 0)
  Invert(p, table);
  EXPECT_EQ(NearestColor(0, 0, 0, &p, nullptr), 1);
  EXPECT_EQ(NearestColor(0, 0, 0, &p, &table.t), 1);
  EXPECT_EQ(NearestColor(0, 0, 120, &p, &table.t), 2);
}

// Calls fn(r0, g0, b0, d) for every leaf or overflow cell of the table with its cube.
template <typename Fn>
void ForEachLeaf(const BNInverseTable& t, Fn fn) {
  std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t)> walk = [&](int32_t i, int32_t r, int32_t g,
                                                                              int32_t b, int32_t d) {
    int32_t w[2];
    memcpy(w, t.cells[i], 8);
    if (w[0] == -1 && w[1] != -1) {
      const int32_t e = (d + 1) / 2 - 1;
      for (int32_t c = 0; c < 8; ++c)
        walk(w[1] + c, r + (c & 4 ? e + 1 : 0), g + (c & 2 ? e + 1 : 0), b + (c & 1 ? e + 1 : 0), e);
      return;
    }
    fn(r, g, b, d);
  };
  const int32_t side = 256 >> t.shift;
  for (int32_t i = 0; i < side * side * side; ++i)
    walk(i, i / (side * side) << t.shift, i / side % side << t.shift, i % side << t.shift, (1 << t.shift) - 1);
}

// The candidate lists are a heuristic: a colour inside a cell can have a
// nearer entry that no candidate round admits. Exact by construction are the
// corners of every cell (and so every colour of a one-colour cell), every
// palette colour and every overflow cell; those are checked against the full
// search at every cell budget.
TEST_F(KernelsInverseTableTest, CornersAndPaletteColoursAgreeWithTheFullSearchAtEveryCellBudget) {
  std::mt19937 rng(71432);
  for (int trial = 0; trial < 24; ++trial) {
    const int32_t count = 1 + int32_t(rng() % (trial % 3 == 0 ? 16 : 256));
    BNColorTable p = InverseTableRandomPalette(rng, count);
    if (trial % 4 == 1) {
      // Clusters and repeated colours crowd some cells.
      for (int32_t i = 0; i < count; ++i) {
        p.red[i] = uint8_t(p.red[i] / 8 + 100);
        if (i % 5 == 4) p.green[i] = p.green[i - 1], p.red[i] = p.red[i - 1], p.blue[i] = p.blue[i - 1];
      }
    }
    if (trial % 3 == 2) p.transparentIndex = int32_t(rng() % uint32_t(count));
    const int32_t capacities[] = {1, 8, 100, 512, 600, 4096, 60000};
    Table table(capacities[trial % 7]);
    Invert(p, table);
    ASSERT_LE(table.t.used, table.t.capacity);
    int32_t leaves = 0;
    ForEachLeaf(table.t, [&](int32_t r0, int32_t g0, int32_t b0, int32_t d) {
      ++leaves;
      for (int c = 0; c < 8; ++c) {
        const int r = r0 + (c & 4 ? d : 0), g = g0 + (c & 2 ? d : 0), b = b0 + (c & 1 ? d : 0);
        ASSERT_EQ(NearestColor(r, g, b, &p, &table.t), InverseTableNearest(p, r, g, b)) << trial << " " << r << " " << g << " " << b;
      }
    });
    // Each split turns one leaf into eight.
    EXPECT_EQ(leaves % 7, (int32_t(256 >> table.t.shift) * (256 >> table.t.shift) * (256 >> table.t.shift)) % 7);
    for (int32_t k = 0; k < count; ++k)
      ASSERT_EQ(NearestColor(p.red[k], p.green[k], p.blue[k], &p, &table.t), InverseTableNearest(p, p.red[k], p.green[k], p.blue[k]))
          << trial << " " << k;
  }
}

}  // namespace
