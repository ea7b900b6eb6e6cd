// IndexedTests.cpp - RGB to indexed colour: nearest colour, error diffusion, threshold matrices.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/display/BNDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace BNKernels;
using IndexedBytes = std::vector<uint8_t>;

// A planar image with no padding: each row takes exactly columns bytes, so the helpers below pass
// columns as the row step of every plane. Alpha starts at 255 and matters only to calls that ask
// for it.
struct IndexedImage {
  int32_t rows, columns;
  IndexedBytes r, g, b, alpha;
  IndexedImage(int32_t rows_, int32_t columns_) : rows(rows_), columns(columns_) {
    const size_t n = size_t(rows) * size_t(columns);
    r.assign(n, 0), g.assign(n, 0), b.assign(n, 0), alpha.assign(n, 255);
  }
  // Stores one pixel without bounds checks, keeping the low 8 bits of each value. Alpha is left
  // alone.
  void Set(int32_t y, int32_t x, int red, int green, int blue) {
    const size_t i = size_t(y) * size_t(columns) + size_t(x);
    r[i] = uint8_t(red), g[i] = uint8_t(green), b[i] = uint8_t(blue);
  }
  // Draws red, green and blue in that order for each pixel, so a given seed always gives the same
  // image. Alpha stays 255.
  static IndexedImage Random(std::mt19937& rng, int32_t rows, int32_t columns) {
    IndexedImage im(rows, columns);
    for (size_t i = 0; i < im.r.size(); ++i) im.r[i] = uint8_t(rng()), im.g[i] = uint8_t(rng()), im.b[i] = uint8_t(rng());
    return im;
  }
};

// Entries past count stay zero. The default transparent index of -1 matches no entry, so Nearest
// then considers every colour.
BNColorTable Palette(const std::vector<std::array<int, 3>>& colours, int32_t transparent = -1) {
  BNColorTable t{};
  t.count = int32_t(colours.size());
  t.transparentIndex = transparent;
  for (size_t i = 0; i < colours.size(); ++i)
    t.red[i] = uint8_t(colours[i][0]), t.green[i] = uint8_t(colours[i][1]), t.blue[i] = uint8_t(colours[i][2]);
  return t;
}

// Colours may repeat. Nearest settles that by returning the lowest index, so expected values
// should come from it and not from the index a colour was stored at.
BNColorTable RandomPalette(std::mt19937& rng, int32_t count) {
  std::vector<std::array<int, 3>> colours;
  for (int32_t i = 0; i < count; ++i) colours.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256)});
  return Palette(colours);
}

// The cube palette the uniform path assumes: index 0 white, levels falling.
BNColorTable Cube(int32_t levels, int32_t count) {
  // Entries beyond the cube itself stay black, as in Cube(6, 256), where 216 to 255 are all black.
  std::vector<std::array<int, 3>> colours;
  for (int i = 0; i < count; ++i) colours.push_back({0, 0, 0});
  for (int q = 0; q < levels * levels * levels; ++q) {
    // Counts down from the last cube entry, so q = 0 (black) lands at the end. With 6 levels, pure
    // red is q = 5 * 36 = 180 and gets index 215 - 180 = 35.
    const int i = levels * levels * levels - 1 - q;
    // Needs at least 2 levels. The step is 255, 85 or 51 for 2, 4 or 6 levels; for 3 it rounds
    // down to 127, so the top level is 254.
    const int step = 255 / (levels - 1);
    colours[size_t(i)] = {q / (levels * levels) * step, q / levels % levels * step, q % levels * step};
  }
  return Palette(colours);
}

// The reference search: plain squared RGB distance with no channel weights. The largest possible
// distance, 3 * 255 * 255 = 195075, fits easily in 32 bits.
int32_t Nearest(const BNColorTable& p, int r, int g, int b) {
  int32_t best = 0, nearest = INT32_MAX;
  for (int32_t k = 0; k < p.count; ++k) {
    if (k == p.transparentIndex) continue;
    const int32_t d = (p.red[k] - r) * (p.red[k] - r) + (p.green[k] - g) * (p.green[k] - g) +
                      (p.blue[k] - b) * (p.blue[k] - b);
    // The strict comparison keeps the first of equally near colours, so a tie goes to the lowest
    // index. The kernels are compared index by index and have to break ties the same way.
    if (d < nearest) nearest = d, best = k;
  }
  return best;
}

IndexedBytes NoDither(const IndexedImage& im, const BNColorTable& p, const BNInverseTable* table, bool withAlpha = false,
               bool composite = false) {
  // The 0xEE fill makes a pixel the kernel did not write show up in the comparison.
  IndexedBytes out(im.r.size(), 0xEE);
  BNSlot<decltype(&CRGBtoIndexedNoDither)>(BNConvert, kBNRGBtoIndexedNoDither)(
      im.r.data(), im.g.data(), im.b.data(), withAlpha ? im.alpha.data() : nullptr, out.data(), im.rows, im.columns,
      im.columns, im.columns, im.columns, &p, table, composite, 10, 20, 30);
  return out;
}

// Error diffusion over the image in bands of the given heights, one buffer throughout.
IndexedBytes Dither(const IndexedImage& im, const BNColorTable& p, const BNInverseTable* table, int32_t amount, bool exact,
             int32_t counter, const std::vector<int32_t>& bands, bool withAlpha = false) {
  IndexedBytes out(im.r.size(), 0xEE);
  // Zeroed once, before the first band, and then reused, so the error left by the last row of one
  // band reaches the first row of the next. Clearing it per band would break the match with
  // ModelDither.
  std::vector<int16_t> errors(size_t(im.columns + 2) * 6, 0);
  auto dither = BNSlot<decltype(&CRGBtoIndexedDither)>(BNConvert, kBNRGBtoIndexedDither);
  int32_t y = 0;
  for (int32_t band : bands) {
    // Bands must add up to no more than im.rows, or the pointers run past the planes.
    const size_t o = size_t(y) * size_t(im.columns);
    // Passing counter + y keeps the row counter running across bands, so a row's direction does
    // not depend on how the image was split.
    dither(im.r.data() + o, im.g.data() + o, im.b.data() + o, withAlpha ? im.alpha.data() + o : nullptr,
           out.data() + o, band, im.columns, counter + y, im.columns, im.columns, im.columns, &p, table,
           errors.data(), exact, amount, 0, 10, 20, 30);
    y += band;
  }
  return out;
}

// The plain model of the diffusion: a whole error matrix, rows with bit 1 of
// their counter set walked right to left.
IndexedBytes ModelDither(const IndexedImage& im, const BNColorTable& p, int32_t amount, bool exact, int32_t counter) {
  // One spare pixel on each side lets the first and last columns push error outwards without a
  // test. Image column x is therefore stored at x + 1.
  const int32_t w = im.columns + 2;
  // The extra row takes the error that the last image row sends down.
  std::vector<int32_t> err(size_t(im.rows + 1) * size_t(w) * 3, 0);
  IndexedBytes out(im.r.size());
  for (int32_t y = 0; y < im.rows; ++y) {
    // Counters 0 and 1 walk left to right, 2 and 3 right to left, and so on in pairs.
    const int32_t s = ((counter + y) & 2) ? -1 : 1;
    int32_t* cur = &err[size_t(y) * size_t(w) * 3];
    int32_t* nxt = cur + size_t(w) * 3;
    for (int32_t i = 0; i < im.columns; ++i) {
      const int32_t x = s > 0 ? i : im.columns - 1 - i;
      const size_t at = size_t(y) * size_t(im.columns) + size_t(x);
      const int c[3] = {im.r[at], im.g[at], im.b[at]};
      // An exact match leaves before any error is read or spread, so the error waiting at this
      // pixel is dropped and its neighbours get nothing from it.
      if (exact) {
        const int32_t k = Nearest(p, c[0], c[1], c[2]);
        if (p.red[k] == c[0] && p.green[k] == c[1] && p.blue[k] == c[2]) {
          out[at] = uint8_t(k);
          continue;
        }
      }
      int t[3];
      // The amount scales the error when it is read, not when it is stored, and the division
      // truncates toward zero: at 50, both 31 and -31 lose half and become 15 and -15. Clamping
      // comes before the search, so the part cut off is not passed on.
      for (int ch = 0; ch < 3; ++ch) t[ch] = std::clamp(c[ch] + cur[3 * (x + 1) + ch] * amount / 100, 0, 255);
      const int32_t k = Nearest(p, t[0], t[1], t[2]);
      out[at] = uint8_t(k);
      const int chosen[3] = {p.red[k], p.green[k], p.blue[k]};
      for (int ch = 0; ch < 3; ++ch) {
        // About a quarter goes to q and h is half of the rest, both rounded down even for negative
        // errors. An error of 100 gives q = 25 and h = 37, which loses 1; -5 gives -2 and -2, a
        // total of -6. Plain integer division would round negatives the other way.
        const int e = t[ch] - chosen[ch], q = int(std::floor(e / 4.0)), h = int(std::floor((e - q) / 2.0));
        // Relative to the walk, q goes below and behind, one h straight below and the other h to
        // the next pixel. Using s mirrors the pattern on right-to-left rows.
        nxt[3 * (x + 1 - s) + ch] += q;
        nxt[3 * (x + 1) + ch] += h;
        cur[3 * (x + 1 + s) + ch] += h;
      }
    }
  }
  return out;
}

using OrderedProc = decltype(&CRGBtoIndexedOrdered);

// The matrix has h rows and w columns, with rows rowBytes apart, so it may carry padding. firstRow
// and firstColumn place the image in the tiling and may be negative.
IndexedBytes Ordered(const IndexedImage& im, const BNColorTable& p, bool uniform, int32_t firstRow, int32_t firstColumn,
              const uint8_t* matrix, int32_t h, int32_t w, int32_t rowBytes, bool withAlpha = false) {
  IndexedBytes out(im.r.size(), 0xEE);
  BNSlot<OrderedProc>(BNConvert, kBNRGBtoIndexedOrdered)(
      im.r.data(), im.g.data(), im.b.data(), withAlpha ? im.alpha.data() : nullptr, out.data(), im.rows, im.columns,
      firstRow, firstColumn, im.columns, im.columns, im.columns, uniform, &p, nullptr, 1, 10, 20, 30, matrix, h, w,
      rowBytes);
  return out;
}

IndexedBytes IndexedPattern(const IndexedImage& im, const BNColorTable& p, bool uniform, int32_t firstRow = 0, int32_t firstColumn = 0,
              const BNInverseTable* table = nullptr) {
  IndexedBytes out(im.r.size(), 0xEE);
  BNSlot<decltype(&CRGBtoIndexedPattern)>(BNConvert, kBNRGBtoIndexedPattern)(
      im.r.data(), im.g.data(), im.b.data(), nullptr, out.data(), im.rows, im.columns, firstRow, firstColumn,
      im.columns, im.columns, im.columns, uniform, &p, table, 0, 0, 0, 0);
  return out;
}

class KernelsIndexedTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, ahead of the kernel lookups through BNSlot.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsIndexedTest, NoDitherTakesTheNearestColourAndTheTransparencyRules) {
  std::mt19937 rng(71441);
  const IndexedImage im = IndexedImage::Random(rng, 9, 37);
  const BNColorTable p = RandomPalette(rng, 40);
  // Backing store for the inverse table, 512 cells of 8 bytes. The table only points at it, so it
  // has to outlive every call that uses the table.
  std::vector<uint8_t> cells(512 * 8);
  BNInverseTable table{512, 0, 0, reinterpret_cast<uint8_t(*)[8]>(cells.data())};
  CInvertColorTable(&p, &table);
  const IndexedBytes plain = NoDither(im, p, nullptr);
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], Nearest(p, im.r[i], im.g[i], im.b[i])) << i;
  const IndexedBytes viaTable = NoDither(im, p, &table);
  size_t same = 0;
  for (size_t i = 0; i < plain.size(); ++i) same += plain[i] == viaTable[i];
  // The table is allowed to miss the true nearest colour now and then, unlike the full search
  // above. Of 9 * 37 = 333 pixels, more than 316 must agree.
  EXPECT_GT(same, plain.size() * 95 / 100);

  // Alpha 127, 128, 255 and 0 on (100, 150, 200); the matte is (10, 20, 30).
  IndexedImage a(1, 4);
  for (int x = 0; x < 4; ++x) a.Set(0, x, 100, 150, 200);
  a.alpha = {127, 128, 255, 0};
  const BNColorTable three = Palette({{100, 150, 200}, {10, 20, 30}, {55, 85, 115}});
  // Without compositing, alpha is a switch at 128: below it the pixel takes the matte (index 1),
  // from it on the colour itself (index 0).
  EXPECT_EQ(NoDither(a, three, nullptr, true), (IndexedBytes{1, 0, 0, 1}));
  EXPECT_EQ(NoDither(a, three, nullptr, true, true), (IndexedBytes{2, 2, 0, 1}));  // 127 and 128 composite to about (55, 85, 115)
  BNColorTable withClear = three;
  withClear.transparentIndex = 2;
  // With a transparent entry, pixels below 128 take its index instead of the matte's. Error
  // diffusion follows the same rule.
  EXPECT_EQ(NoDither(a, withClear, nullptr, true), (IndexedBytes{2, 0, 0, 2}));
  EXPECT_EQ(Dither(a, withClear, nullptr, 100, false, 0, {1}, true), (IndexedBytes{2, 0, 0, 2}));
}

TEST_F(KernelsIndexedTest, DiffusionMatchesThePlainModelInBothDirectionsAcrossBands) {
  std::mt19937 rng(71442);
  for (int trial = 0; trial < 12; ++trial) {
    // Widths run from 1 to 40. At width 1 a pixel has no horizontal neighbour, so both sideways
    // errors fall in the padding.
    const IndexedImage im = IndexedImage::Random(rng, 11, 1 + int32_t(rng() % 40));
    const BNColorTable p = RandomPalette(rng, 2 + int32_t(rng() % 30));
    // Every third trial uses the full amount; the others draw 0 to 119, so amounts above 100 occur
    // too.
    const int32_t amount = trial % 3 == 0 ? 100 : int32_t(rng() % 120);
    const bool exact = trial % 4 == 3;
    const int32_t counter = int32_t(rng() % 8);
    // The bands add up to the 11 rows. The random counter starts the walk anywhere in its four-row
    // cycle, so a band can begin in either direction.
    EXPECT_EQ(Dither(im, p, nullptr, amount, exact, counter, {3, 1, 5, 2}), ModelDither(im, p, amount, exact, counter))
        << trial;
  }
  // Amount 0 carries nothing: the nearest colours.
  const IndexedImage im = IndexedImage::Random(rng, 6, 13);
  const BNColorTable p = RandomPalette(rng, 9);
  EXPECT_EQ(Dither(im, p, nullptr, 0, false, 0, {6}), NoDither(im, p, nullptr));
}

TEST_F(KernelsIndexedTest, RowsTwoAndThreeRunRightToLeft) {
  // One row of gray 100 between black and white: the walk's first pixel has
  // no error to carry and goes black; from the right it is the mirror image.
  IndexedImage row(1, 7);
  for (int x = 0; x < 7; ++x) row.Set(0, x, 100, 100, 100);
  const BNColorTable bw = Palette({{0, 0, 0}, {255, 255, 255}});
  const IndexedBytes forward = Dither(row, bw, nullptr, 100, false, 0, {1});
  EXPECT_EQ(forward[0], 0);
  EXPECT_EQ(Dither(row, bw, nullptr, 100, false, 1, {1}), forward);
  IndexedBytes backward = Dither(row, bw, nullptr, 100, false, 2, {1});
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(Dither(row, bw, nullptr, 100, false, 3, {1}), Dither(row, bw, nullptr, 100, false, 2, {1}));

  // With the exact-match flag a palette colour keeps its index and drops the
  // error carried to it.
  // Here 150 comes to the middle pixel as 131, which passes -7 on and turns
  // the last pixel's 76 from gray into black.
  IndexedImage mixed(1, 3);
  mixed.Set(0, 0, 100, 100, 100);
  mixed.Set(0, 1, 150, 150, 150);
  mixed.Set(0, 2, 76, 76, 76);
  const BNColorTable grays = Palette({{0, 0, 0}, {255, 255, 255}, {150, 150, 150}});
  // The first pixel, 100, takes gray 150 and passes on floor(-37 / 2) = -19. The exact 150
  // discards that, so 76 arrives unchanged and is nearer to 150 (74) than to 0 (76).
  EXPECT_EQ(Dither(mixed, grays, nullptr, 100, true, 0, {1}), (IndexedBytes{2, 2, 2}));
  EXPECT_EQ(Dither(mixed, grays, nullptr, 100, false, 0, {1}), (IndexedBytes{2, 2, 0}));
}

TEST_F(KernelsIndexedTest, UniformCubesIndexFromWhite) {
  IndexedImage im(1, 3);
  im.Set(0, 0, 255, 255, 255);
  im.Set(0, 1, 0, 0, 0);
  im.Set(0, 2, 255, 0, 0);
  EXPECT_EQ(IndexedPattern(im, Cube(6, 216), true), (IndexedBytes{0, 215, 35}));
  // Black moves to the last entry, 255, although entry 215 is black as well; red keeps its cube
  // index.
  EXPECT_EQ(IndexedPattern(im, Cube(6, 256), true), (IndexedBytes{0, 255, 35}));
  EXPECT_EQ(IndexedPattern(im, Cube(2, 8), true), (IndexedBytes{0, 7, 3}));
  BNColorTable withClear = Cube(3, 28);
  // The transparent entry does not count toward the cube size, so 28 entries still make a cube of
  // 3 levels. Red is q = 18, index 26 - 18 = 8.
  withClear.transparentIndex = 27;  // 27 colours besides the transparent one
  EXPECT_EQ(IndexedPattern(im, withClear, true), (IndexedBytes{0, 26, 8}));
  // Red has Y = 76, below the threshold 255 - 32 of its place: black.
  EXPECT_EQ(IndexedPattern(im, Palette({{255, 255, 255}, {0, 0, 0}}), true), (IndexedBytes{0, 1, 1}));
  // For a count that fits no cube the kernel writes nothing, which leaves the fill bytes.
  EXPECT_EQ(IndexedPattern(im, Cube(4, 100), true), (IndexedBytes(3, 0xEE)));  // 100 colours: not a cube

  // A colour of a uniform cube stays itself at every threshold; a colour
  // between two levels mixes them.
  IndexedImage flat(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) flat.Set(y, x, 153, 128, 51);
  const IndexedBytes mixed = IndexedPattern(flat, Cube(6, 216), true);
  // Red 153 and blue 51 sit exactly on levels 3 and 1, so only green may vary. The two allowed
  // indices are 215 - 121 = 94 and 215 - 127 = 88.
  const int64_t dark = std::count(mixed.begin(), mixed.end(), uint8_t(215 - (3 * 36 + 2 * 6 + 1)));
  const int64_t light = std::count(mixed.begin(), mixed.end(), uint8_t(215 - (3 * 36 + 3 * 6 + 1)));
  EXPECT_EQ(dark + light, 64);  // green 128 lies between levels 2 (102) and 3 (153)
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);
}

TEST_F(KernelsIndexedTest, OrderedMatricesTileFromAbsoluteCoordinates) {
  // Black and white by Y + t: threshold 200 at matrix row 3 turns gray 128 white.
  IndexedImage im(4, 1);
  for (int y = 0; y < 4; ++y) im.Set(y, 0, 128, 128, 128);
  const BNColorTable bw = Palette({{255, 255, 255}, {0, 0, 0}});
  // Four rows of 3 bytes, of which only the first column belongs to the matrix; the 9s are
  // padding.
  const uint8_t matrix[4 * 3] = {0, 9, 9, 0, 9, 9, 0, 9, 9, 200, 9, 9};
  // Negative origins must wrap upwards: both -1 and -5 start at matrix row 3, where 128 + 200
  // passes 255 and gives white.
  EXPECT_EQ(Ordered(im, bw, true, -1, 0, matrix, 4, 1, 3), (IndexedBytes{0, 1, 1, 1}));  // rows 3, 0, 1, 2
  EXPECT_EQ(Ordered(im, bw, true, -5, -7, matrix, 4, 1, 3), (IndexedBytes{0, 1, 1, 1}));
  EXPECT_EQ(Ordered(im, bw, true, 1, 0, matrix, 4, 1, 3), (IndexedBytes{1, 1, 0, 1}));

  // White noise is the ordered dither over the noise table.
  std::mt19937 rng(71443);
  const IndexedImage random = IndexedImage::Random(rng, 5, 29);
  const BNColorTable p = RandomPalette(rng, 12);
  for (bool uniform : {false, true}) {
    const BNColorTable& q = uniform ? bw : p;
    IndexedBytes white(random.r.size(), 0xEE);
    BNSlot<decltype(&CRGBtoIndexedWhite)>(BNConvert, kBNRGBtoIndexedWhite)(
        random.r.data(), random.g.data(), random.b.data(), nullptr, white.data(), 5, 29, 130, -3, 29, 29, 29, uniform,
        &q, nullptr, 0, 0, 0, 0);
    // Row 130 wraps to 2 and column -3 to 125 in the 128 by 128 table, so this checks wrapping on
    // both axes.
    EXPECT_EQ(white, Ordered(random, q, uniform, 130, -3, pNoiseData, 128, 128, 128)) << uniform;
  }
}

TEST_F(KernelsIndexedTest, PatternMixingKeepsPaletteColoursAndMixesOthers) {
  std::mt19937 rng(71444);
  const BNColorTable p = RandomPalette(rng, 30);
  IndexedImage im(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) im.Set(y, x, p.red[7], p.green[7], p.blue[7]);
  const IndexedBytes same = IndexedPattern(im, p, false, 3, 5);
  // The expected index comes from Nearest, not a plain 7, in case the random palette holds the
  // same colour earlier.
  EXPECT_EQ(same, IndexedBytes(64, uint8_t(Nearest(p, p.red[7], p.green[7], p.blue[7]))));

  // Gray 100 between black and white: darker thresholds first, white from 100 up.
  const BNColorTable bw = Palette({{0, 0, 0}, {255, 255, 255}});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) im.Set(y, x, 100, 100, 100);
  const IndexedBytes mixed = IndexedPattern(im, bw, false);
  const int64_t white = std::count(mixed.begin(), mixed.end(), 1);
  // An even mix would make 100 / 255 of the 64 pixels white, about 25. The bounds leave room on
  // both sides.
  EXPECT_GT(white, 16);
  EXPECT_LT(white, 40);
  // The same through a random row of alternating colours (nothing remembered wrongly).
  IndexedImage stripes(2, 16);
  for (int x = 0; x < 16; ++x) stripes.Set(0, x, x % 2 ? 100 : 0, x % 2 ? 100 : 0, x % 2 ? 100 : 0);
  for (int x = 0; x < 16; ++x) stripes.Set(1, x, 100, 100, 100);
  const IndexedBytes s = IndexedPattern(stripes, bw, false);
  for (int x = 0; x < 16; x += 2) EXPECT_EQ(s[size_t(x)], 0) << x;
  // The pattern repeats every 8 columns, so a gray pixel must match the flat image at x % 8 even
  // with black neighbours. Row 1 is compared with row 1 of the flat image, hence the offset of 8.
  for (int x = 1; x < 16; x += 2) EXPECT_EQ(s[size_t(x)], mixed[size_t(x % 8)]) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(s[size_t(16 + x)], mixed[size_t(8 + x % 8)]) << x;
}

TEST_F(KernelsIndexedTest, Convert666InterleavesAndDithersThroughTheDisplayKernels) {
  std::mt19937 rng(71445);
  const IndexedImage im = IndexedImage::Random(rng, 6, 21);
  // Output rows are 24 bytes for 21 pixels. Both buffers start with the same fill, so comparing
  // them whole also covers the 3 spare bytes of each row.
  IndexedBytes scratch(6 * 21 * 4), out(6 * 24, 0xEE), want(6 * 24, 0xEE), pixels(6 * 21 * 4);
  BNSlot<decltype(&CConvert666)>(BNConvert, kBNConvert666)(im.r.data(), im.g.data(), im.b.data(), out.data(),
                                                          scratch.data(), 6, 21, 3, 5, 21, 24);
  // Builds the expected result in two steps, interleaving the planes to 4 bytes per pixel and then
  // dithering from the same origin (3, 5). The scratch buffer must equal the result of the first
  // step.
  RefBNSubSample34(im.r.data(), im.g.data(), im.b.data(), pixels.data(), 6, 21, 21, 1);
  RefBNDither666(pixels.data(), want.data(), 6, 21, 3, 5, 24, 1);
  EXPECT_EQ(out, want);
  EXPECT_EQ(scratch, pixels);
}

}  // namespace
