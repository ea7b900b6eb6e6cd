// MipMapSampleKernels.cpp - sampling MIP-mapped brush maps along lines and blocks, within and
// between levels.
#include "formats/kernels/paint/PaintForms.h"

#include <string.h>

using namespace bnpaint;

namespace {

/// The next position along a line, wrapping in 32 bits.
int32_t Step(int32_t p, int32_t d) { return int32_t(uint32_t(p) + uint32_t(d)); }

/// x / 255 rounded, for the 16-bit blends.
uint32_t MipMapSampleKernelsRound255(uint32_t t) { return (t + 128 + ((t + 128) >> 8)) >> 8; }

// The arithmetic of each depth: bilinear rule, level blend and compositing.

struct Depth8 {
  using T = uint8_t;
  // With f + 1, f = 255 reaches b exactly. At f = 0 a weight of 1/256 remains, and since the shift
  // rounds down, a = 200 and b = 100 give 199, while a = 100 and b = 200 give 100.
  static T Lerp(int32_t a, int32_t b, uint32_t f) {
    return T(a + (((b - a) * int32_t(f + 1)) >> 8));
  }
  // a and b are the upper pair, c and d the lower. Each blend rounds down, so blending down before
  // across could change results by a step.
  static T Bilinear(T a, T b, T c, T d, uint32_t fx, uint32_t fy) {
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
  }
  static T Blend(T p, T q, uint32_t g) { return Lerp(p, q, g); }
  // Adds m's share of what v still lacks, v + m * (255 - v) / 255, rounded. v = 100 and m = 128
  // give 100 + 78 = 178; m = 0 leaves v alone and m = 255 gives 255.
  static void Composite(T& v, T m) {
    const uint32_t t = uint32_t(m) * (255u - v) + 128u;
    v = T(v + ((t + (t >> 8)) >> 8));
  }
};

struct Depth16 {
  using T = uint16_t;
  // f must not exceed 255, or 255 - f wraps. For values up to 32768, f = 0 returns a and f = 255
  // returns b exactly, without the one-step drop of Depth8::Lerp.
  static uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
    return MipMapSampleKernelsRound255(a * (255 - f) + b * f);
  }
  static T Bilinear(T a, T b, T c, T d, uint32_t fx, uint32_t fy) {
    return T(Mix(Mix(a, b, fx), Mix(c, d, fx), fy));
  }
  static T Blend(T p, T q, uint32_t g) { return T(Mix(p, q, g)); }
  // Computes m + (1 - m) * v with 32768 as one, rounded: 16384 over 16384 gives 24576, three
  // quarters. m must not exceed 32768, or 32768u - m wraps.
  static void Composite(T& v, T m) {
    v = T((uint32_t(m) * 32768u + (32768u - m) * v + 16384u) >> 15);
  }
};

struct DepthF {
  using T = float;
  // The fraction has 256 steps but is divided by 255, so its last step already lands on the
  // neighbour, give or take float rounding.
  static T Bilinear(T a, T b, T c, T d, uint32_t fx, uint32_t fy) {
    const float wx = float(fx) * kInv255, wy = float(fy) * kInv255;
    const float top = a + (b - a) * wx, bottom = c + (d - c) * wx;
    return top + wy * (bottom - top);
  }
  static T Blend(T p, T q, uint32_t g) { return p + (float(g) * kInv255) * (q - p); }
  // Nothing clamps the result, so both inputs are expected to lie in 0 to 1.
  static void Composite(T& v, T m) { v = v + m * (1.0f - v); }
};

/// One level of plane 0.
template <typename T> struct LevelView {
  // Holds a pointer into the map, which must outlive the view. level must be one the map has,
  // since the builder leaves levelData null for the rest; the inter-level routines also view level
  // + 1, so that one must exist too.
  LevelView(const BNMipMap* map, int32_t level)
      : data(map->levelData[level]), rowBytes(map->levelRowBytes[level]),
        rows(map->levelSize[level][0]), columns(map->levelSize[level][1]), shift(level) {}
  // r may run from -1 to rows and c from -1 to columns, as the zero border lies one sample outside
  // each edge. Copying the bytes puts no alignment demand on data.
  T at(int32_t r, int32_t c) const {
    T v;
    memcpy(&v, data + int64_t(r) * rowBytes + int64_t(c) * int64_t(sizeof(T)), sizeof v);
    return v;
  }
  // Positions are 16.16 in level 0 samples, so level k shifts k bits further. Sample reads Y and Y
  // + 1, hence the -1: with 4 rows, Y = -1 blends the border with row 0 and Y = 3 blends row 3
  // with the border.
  bool RowInRange(int32_t y) const {
    const int32_t Y = y >> (16 + shift);
    return Y >= -1 && Y < rows;
  }
  bool ColumnInRange(int32_t x) const {
    const int32_t X = x >> (16 + shift);
    return X >= -1 && X < columns;
  }
  // Callers test the range first. The shifts round down, so x = -32768 at level 0 gives X = -1 and
  // fx = 128, half border and half column 0. At level 1, x = 229376, or 3.5, gives X = 1 and fx =
  // 192.
  template <typename D> T Sample(int32_t x, int32_t y) const {
    const int32_t X = x >> (16 + shift), Y = y >> (16 + shift);
    const uint32_t fx = uint32_t(x >> (8 + shift)) & 255u, fy = uint32_t(y >> (8 + shift)) & 255u;
    return D::Bilinear(at(Y, X), at(Y, X + 1), at(Y + 1, X), at(Y + 1, X + 1), fx, fy);
  }
  const uint8_t* data;
  int32_t rowBytes, rows, columns, shift;
};

/// The weight of level L + 1 in the blend at this scale: 0 at level L's own
/// scale, 255 at the next level's.
uint32_t LevelWeight(int32_t level, int32_t scale) {
  const int32_t s = 65536 >> level;
  // Linear between the two scales: at level 0, scale 49152 is halfway and gives 127.5 + 0.5 = 128.
  const double g = 255.0 / double(s - (s >> 1)) * double(int64_t(s) - scale) + 0.5;
  // Scales above the level's own give 0. The negated test also sends a NaN to 0.
  if (!(g > 0.0))
    return 0;
  return g >= 255.0 ? 255u : uint32_t(g);
}

/// The blended sample of levels L and L + 1 at one position (each 0 out of range).
template <typename D>
typename D::T InterSample(const LevelView<typename D::T>& fine,
                          const LevelView<typename D::T>& coarse, uint32_t g, int32_t x,
                          int32_t y) {
  using T = typename D::T;
  // The levels are tested separately because the coarse one reaches further: with 4 fine rows and
  // 3 coarse ones, y at 5.0 is outside the fine level but in coarse row 2. There p is 0 and only q
  // contributes.
  const T p = fine.RowInRange(y) && fine.ColumnInRange(x) ? fine.template Sample<D>(x, y) : T(0);
  const T q =
      coarse.RowInRange(y) && coarse.ColumnInRange(x) ? coarse.template Sample<D>(x, y) : T(0);
  return D::Blend(p, q, g);
}

// Positions outside the level write zero, so the output is filled for count samples wherever the
// line runs.
template <typename D>
void GetIntra(void* out, const BNMipMap* map, int32_t level, int32_t count, int32_t x, int32_t dx,
              int32_t y, int32_t dy) {
  using T = typename D::T;
  const LevelView<T> v(map, level);
  T* o = static_cast<T*>(out);
  for (int32_t i = 0; i < count; ++i, x = Step(x, dx), y = Step(y, dy))
    o[i] = v.RowInRange(y) && v.ColumnInRange(x) ? v.template Sample<D>(x, y) : T(0);
}

template <typename D>
void GetInter(void* out, const BNMipMap* map, int32_t level, int32_t scale, int32_t count,
              int32_t x, int32_t dx, int32_t y, int32_t dy) {
  using T = typename D::T;
  const LevelView<T> fine(map, level), coarse(map, level + 1);
  T* o = static_cast<T*>(out);
  // One test settles a horizontal line. It goes by the fine level alone, so zeros are written even
  // where the coarse level still reaches; with dy not 0, InterSample lets the coarse level
  // contribute there.
  if (dy == 0 && !fine.RowInRange(y)) {
    for (int32_t i = 0; i < count; ++i)
      o[i] = T(0);
    return;
  }
  const uint32_t g = LevelWeight(level, scale);
  for (int32_t i = 0; i < count; ++i, x = Step(x, dx), y = Step(y, dy))
    o[i] = InterSample<D>(fine, coarse, g, x, y);
}

// Works in place, so buffer must hold valid values beforehand. Skipping positions outside the
// level has the same effect as compositing zero.
template <typename D>
void CompositeIntra(void* buffer, const BNMipMap* map, int32_t level, int32_t count, int32_t x,
                    int32_t dx, int32_t y, int32_t dy) {
  using T = typename D::T;
  const LevelView<T> v(map, level);
  T* o = static_cast<T*>(buffer);
  for (int32_t i = 0; i < count; ++i, x = Step(x, dx), y = Step(y, dy))
    if (v.RowInRange(y) && v.ColumnInRange(x))
      D::Composite(o[i], v.template Sample<D>(x, y));
}

template <typename D>
void CompositeInter(void* buffer, const BNMipMap* map, int32_t level, int32_t scale, int32_t count,
                    int32_t x, int32_t dx, int32_t y, int32_t dy) {
  using T = typename D::T;
  const LevelView<T> fine(map, level), coarse(map, level + 1);
  const uint32_t g = LevelWeight(level, scale);
  T* o = static_cast<T*>(buffer);
  // Needs no range test: outside both levels InterSample gives zero, and compositing zero leaves
  // the value as it was.
  for (int32_t i = 0; i < count; ++i, x = Step(x, dx), y = Step(y, dy))
    D::Composite(o[i], InterSample<D>(fine, coarse, g, x, y));
}

// Here dx is the step between columns and dy the step between rows, so y is fixed along a row and
// its range test is made once. outRowBytes counts bytes at each depth.
template <typename D>
void BlockIntra(void* out, const BNMipMap* map, int32_t level, int32_t width, int32_t height,
                int32_t x0, int32_t dx, int32_t y0, int32_t dy, int32_t outRowBytes) {
  using T = typename D::T;
  const LevelView<T> v(map, level);
  for (int32_t r = 0; r < height; ++r) {
    T* o = Offset(static_cast<T*>(out), int64_t(r) * outRowBytes);
    // Unsigned arithmetic makes this wrap just as r calls of Step would.
    const int32_t y = int32_t(uint32_t(y0) + uint32_t(r) * uint32_t(dy));
    const bool rowIn = v.RowInRange(y);
    int32_t x = x0;
    for (int32_t c = 0; c < width; ++c, x = Step(x, dx))
      o[c] = rowIn && v.ColumnInRange(x) ? v.template Sample<D>(x, y) : T(0);
  }
}

template <typename D>
void BlockInter(void* out, const BNMipMap* map, int32_t level, int32_t scale, int32_t width,
                int32_t height, int32_t x0, int32_t dx, int32_t y0, int32_t dy,
                int32_t outRowBytes) {
  using T = typename D::T;
  const LevelView<T> fine(map, level), coarse(map, level + 1);
  const uint32_t g = LevelWeight(level, scale);
  for (int32_t r = 0; r < height; ++r) {
    T* o = Offset(static_cast<T*>(out), int64_t(r) * outRowBytes);
    const int32_t y = int32_t(uint32_t(y0) + uint32_t(r) * uint32_t(dy));
    // Rows outside the fine level become zero throughout, as on a horizontal line in GetInter.
    const bool rowIn = fine.RowInRange(y);
    int32_t x = x0;
    for (int32_t c = 0; c < width; ++c, x = Step(x, dx))
      o[c] = rowIn ? InterSample<D>(fine, coarse, g, x, y) : T(0);
  }
}

} // namespace

extern "C" {

// Makes the six entry points of one depth, which fetch the map from the table that
// RefBNInstallMipMap fills. Unnamed parameters are ignored; the intra-level routines have one
// where their inter-level partners take scale, so both kinds share a parameter list.
#define BN_MAP_LINES(Suffix, D)                                                                    \
  void RefBNGetIntraLevel##Suffix##MipMapPixels(                                                   \
      void* out, int32_t mapIndex, int32_t level, int32_t, int32_t count, int32_t x, int32_t dx,   \
      int32_t y, int32_t dy, int32_t, int32_t, BNMipMap* const* maps) {                            \
    GetIntra<D>(out, maps[mapIndex], level, count, x, dx, y, dy);                                  \
  }                                                                                                \
  void RefBNGetInterLevel##Suffix##MipMapPixels(                                                   \
      void* out, int32_t mapIndex, int32_t level, int32_t scale, int32_t count, int32_t x,         \
      int32_t dx, int32_t y, int32_t dy, int32_t, int32_t, BNMipMap* const* maps) {                \
    GetInter<D>(out, maps[mapIndex], level, scale, count, x, dx, y, dy);                           \
  }                                                                                                \
  void RefBNCompositeIntraLevel##Suffix##MipMapPixels(                                             \
      void* buffer, int32_t mapIndex, int32_t level, int32_t, int32_t count, int32_t x,            \
      int32_t dx, int32_t y, int32_t dy, int32_t, int32_t, BNMipMap* const* maps) {                \
    CompositeIntra<D>(buffer, maps[mapIndex], level, count, x, dx, y, dy);                         \
  }                                                                                                \
  void RefBNCompositeInterLevel##Suffix##MipMapPixels(                                             \
      void* buffer, int32_t mapIndex, int32_t level, int32_t scale, int32_t count, int32_t x,      \
      int32_t dx, int32_t y, int32_t dy, int32_t, int32_t, BNMipMap* const* maps) {                \
    CompositeInter<D>(buffer, maps[mapIndex], level, scale, count, x, dx, y, dy);                  \
  }                                                                                                \
  void RefBNGetIntraLevel##Suffix##MipMapPixelBlock(                                               \
      void* out, int32_t mapIndex, int32_t level, int32_t, int32_t width, int32_t height,          \
      int32_t x0, int32_t dx, int32_t y0, int32_t dy, int32_t outRowBytes, int32_t, int32_t,       \
      BNMipMap* const* maps) {                                                                     \
    BlockIntra<D>(out, maps[mapIndex], level, width, height, x0, dx, y0, dy, outRowBytes);         \
  }                                                                                                \
  void RefBNGetInterLevel##Suffix##MipMapPixelBlock(                                               \
      void* out, int32_t mapIndex, int32_t level, int32_t scale, int32_t width, int32_t height,    \
      int32_t x0, int32_t dx, int32_t y0, int32_t dy, int32_t outRowBytes, int32_t, int32_t,       \
      BNMipMap* const* maps) {                                                                     \
    BlockInter<D>(out, maps[mapIndex], level, scale, width, height, x0, dx, y0, dy, outRowBytes);  \
  }

// The sample type comes from the entry point and not from map->depth, so the map must have been
// built at the matching depth.
BN_MAP_LINES(U16, Depth16)
BN_MAP_LINES(32, DepthF)

#undef BN_MAP_LINES

void RefBNGetIntraLevelMipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t,
                                    int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                    int32_t, int32_t, BNMipMap* const* maps) {
  const BNMipMap* map = maps[mapIndex];
  // Whole level-0 samples, one apart along a row: copy them unchanged (the
  // 8-bit rule would pull a sample one step towards a smaller right neighbour).
  if (level == 0 && dy == 0 && dx == 65536 && ((x >> 8) & 255) == 0 && ((y >> 8) & 255) == 0) {
    // The low 8 bits of x and y may still be set here; Sample drops them at level 0 too.
    const LevelView<uint8_t> v(map, 0);
    uint8_t* o = static_cast<uint8_t*>(out);
    const bool rowIn = v.RowInRange(y);
    const int32_t Y = y >> 16;
    for (int32_t i = 0; i < count; ++i, x = Step(x, dx))
      o[i] = rowIn && v.ColumnInRange(x) ? v.at(Y, x >> 16) : 0;
    return;
  }
  GetIntra<Depth8>(out, map, level, count, x, dx, y, dy);
}

void RefBNGetInterLevelMipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                    int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                    int32_t, int32_t, BNMipMap* const* maps) {
  GetInter<Depth8>(out, maps[mapIndex], level, scale, count, x, dx, y, dy);
}

void RefBNCompositeIntraLevelMipMapPixels(void* buffer, int32_t mapIndex, int32_t level, int32_t,
                                          int32_t count, int32_t x, int32_t dx, int32_t y,
                                          int32_t dy, int32_t, int32_t, BNMipMap* const* maps) {
  CompositeIntra<Depth8>(buffer, maps[mapIndex], level, count, x, dx, y, dy);
}

void RefBNCompositeInterLevelMipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                          int32_t scale, int32_t count, int32_t x, int32_t dx,
                                          int32_t y, int32_t dy, int32_t, int32_t,
                                          BNMipMap* const* maps) {
  CompositeInter<Depth8>(buffer, maps[mapIndex], level, scale, count, x, dx, y, dy);
}

void RefBNGetIntraLevelMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t,
                                        int32_t width, int32_t height, int32_t x0, int32_t dx,
                                        int32_t y0, int32_t dy, int32_t outRowBytes, int32_t,
                                        int32_t, BNMipMap* const* maps) {
  BlockIntra<Depth8>(out, maps[mapIndex], level, width, height, x0, dx, y0, dy, outRowBytes);
}

void RefBNGetInterLevelMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                        int32_t width, int32_t height, int32_t x0, int32_t dx,
                                        int32_t y0, int32_t dy, int32_t outRowBytes, int32_t,
                                        int32_t, BNMipMap* const* maps) {
  BlockInter<Depth8>(out, maps[mapIndex], level, scale, width, height, x0, dx, y0, dy, outRowBytes);
}

// Neighbouring outputs are one stored sample apart, so a single pair of fractions serves the whole
// block. The unnamed step parameters play no part.
void RefBNGetFracShiftedMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t,
                                         int32_t width, int32_t height, int32_t x0, int32_t,
                                         int32_t y0, int32_t, int32_t outRowBytes, int32_t, int32_t,
                                         BNMipMap* const* maps) {
  const LevelView<uint8_t> v(maps[mapIndex], level);
  const int32_t fx = (x0 >> (8 + level)) & 255, fy = (y0 >> (8 + level)) & 255;
  const int32_t X0 = x0 >> 16, Y0 = y0 >> 16;
  // Weights by f, not f + 1 as in Depth8::Lerp: f = 0 returns a unchanged, while f = 255 stops
  // short of b, so 0 and 255 give 254.
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); };
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* o = static_cast<uint8_t*>(out) + int64_t(r) * outRowBytes;
    const int32_t Y = Y0 + r;
    if (Y < -1 || Y >= v.rows) {
      SetRect(o, 1, width, outRowBytes, 0);
      continue;
    }
    for (int32_t c = 0; c < width; ++c) {
      const int32_t X = X0 + c;
      if (X < -1 || X >= v.columns) {
        o[c] = 0;
        continue;
      }
      const int32_t top = lerp(v.at(Y, X), v.at(Y, X + 1), fx);
      const int32_t bottom = lerp(v.at(Y + 1, X), v.at(Y + 1, X + 1), fx);
      o[c] = uint8_t(lerp(top, bottom, fy));
    }
  }
}

// Copies level 0 samples unfiltered; x and y are whole sample numbers, not 16.16 positions. The
// sample size comes from depthRecord, so its depth must match the map's.
void RefBNTopLevelPixelBlockMove(void* out, int32_t mapIndex, int32_t width, int32_t height,
                                 int32_t x, int32_t y, int32_t outRowBytes, int32_t, int32_t,
                                 const TipSet* depthRecord, BNMipMap* const* maps) {
  const BNMipMap* map = maps[mapIndex];
  const int32_t b = depthRecord->depth / 8;
  const int32_t rows = map->levelSize[0][0], columns = map->levelSize[0][1];
  // Columns [lo, hi) of the block lie inside the level.
  int64_t lo = x < 0 ? -int64_t(x) : 0, hi = int64_t(columns) - x;
  // With 10 columns and a width of 8, x = -3 takes block columns 3 to 7 from the map, and x = 7
  // takes columns 0 to 2.
  if (lo > width)
    lo = width;
  if (hi > width)
    hi = width;
  // A block wholly to the right can make hi negative, such as -10 for x = 20 and 10 columns.
  // Raising it to lo leaves an empty run.
  if (hi < lo)
    hi = lo;
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* o = static_cast<uint8_t*>(out) + int64_t(r) * outRowBytes;
    const int64_t Y = int64_t(y) + r;
    // Nothing is blended, so the border is not needed and the range starts at 0 instead of -1.
    if (Y < 0 || Y >= rows) {
      SetRect(o, 1, width * b, outRowBytes, 0);
      continue;
    }
    // Zeros, samples and zeros meet at lo and hi, so the three runs together cover the full width.
    SetRect(o, 1, int32_t(lo) * b, outRowBytes, 0);
    MoveRect(map->levelData[0] + Y * map->levelRowBytes[0] + (int64_t(x) + lo) * b, o + lo * b, 1,
             int32_t(hi - lo) * b, map->levelRowBytes[0], outRowBytes);
    SetRect(o + hi * b, 1, int32_t(width - hi) * b, outRowBytes, 0);
  }
}

} // extern "C"
