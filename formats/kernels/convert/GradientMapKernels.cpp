// GradientMapKernels.cpp - gradient maps by luminance with optional noise jitter, and colorize by
// HSL lightness at 8-bit, Deep and float depth.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/core/BNCore.h"

#include <string.h>

#include <algorithm>

namespace {

// Recolours pixels from one brightness value each. The gradient maps turn source samples into an
// index from 0 to 4096, optionally shift it by noise, and write table entries to the destination
// planes; Map owns that walk and takes one lambda for the index and one for the output. The
// colorize functions work in place: they reduce a pixel's planes to a lightness and write the
// table value for it. The float version has no tables and computes the colour from hue, saturation
// and lightness. Full scale is 255 for 8-bit samples and 32768 for Deep ones.
template <typename T>
inline T GradientMapKernelsGet(const void* plane, ptrdiff_t offset) {
  T v;
  memcpy(&v, static_cast<const uint8_t*>(plane) + offset, sizeof v);
  return v;
}
template <typename T>
inline void GradientMapKernelsPut(void* plane, ptrdiff_t offset, T v) {
  memcpy(static_cast<uint8_t*>(plane) + offset, &v, sizeof v);
}

// Gives x * y / 255 rounded, for 8-bit inputs: 255 x 255 becomes 65153, then (65153 + 254) >> 8 =
// 255.
inline int32_t GradientMapKernelsProduct8(int32_t x, int32_t y) {
  const int32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// The noise jitter of one call: the cursor starts at a place derived from
// the first destination plane's address and moves on by a row's columns
// after each row, kept below the limit. A row that would read past the end
// of the table wraps inside the row as well.
class Jitter {
 public:
  Jitter(const void* dst, int32_t columns) : fColumns(columns) {
    const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(dst));
    // The multiply wraps in 32 bits and the remainder puts the start between 0 and 12280. Only the
    // address feeds it, so the same destination address starts at the same place on each call.
    fPosition = int64_t(((d * 1103515245u + 12345u) >> 3) % 12281u);
  }
  // Calls fn(column, offset -16..15) for the columns of one row.
  template <typename Fn>
  void Row(Fn fn) {
    const int64_t limit = pNoiseLimit - pNoiseData;
    // Decided once per row: a row that fits reads straight through without checking the cursor at
    // each pixel.
    const bool wraps = fPosition + fColumns > pNoiseLength;
    int64_t cursor = fPosition;
    for (int32_t j = 0; j < fColumns; ++j, ++cursor) {
      if (wraps)
        while (cursor >= limit) cursor -= pNoiseWrap;
      fn(j, int32_t(pNoiseData[cursor] & 31) - 16);
    }
    // The position carries over from row to row, so rows must be visited in order, once each. The
    // step back is pNoiseWrap, not the limit, and must be positive for the loop to end.
    fPosition += fColumns;
    while (fPosition >= limit) fPosition -= pNoiseWrap;
  }

 private:
  int64_t fPosition;
  int32_t fColumns;
};

// Samples of one depth: how a table entry becomes a sample.
struct GradientMapKernelsEight {
  using T = uint8_t;
  // Table entries carry 8 fraction bits. Entries from 65408 up round to 256, which would wrap to 0
  // in a byte without the min.
  static T Out(uint16_t t) { return T(std::min((int32_t(t) + 128) >> 8, 255)); }
};
struct Sixteen {
  using T = uint16_t;
  // An entry of 65280, which is 255 with 8 fraction bits, becomes 32768. The division truncates.
  static T Out(uint16_t t) { return T(128 * uint32_t(t) / 255); }
};

// Walks the planes: index(offset) gives a pixel's gradient index from its
// source samples; out(offset, index) writes its destination samples.
template <typename D, typename Index, typename Out>
void Map(const void* firstDst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, bool dither,
         Index index, Out out) {
  if (rows < 1 || columns < 1) return;
  const ptrdiff_t step = ptrdiff_t(sizeof(typename D::T));
  // Row steps are cut to whole samples: 101 bytes counts as 100 for 16-bit samples.
  const ptrdiff_t srcRow = ptrdiff_t(srcRowBytes) & ~(step - 1), dstRow = ptrdiff_t(dstRowBytes) & ~(step - 1);
  // Without noise the index is capped only at the top, because the index lambdas here give no
  // negative values. Entry 4096 can be read, so a table needs 4097 entries.
  if (!dither || !pNoiseData) {
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < columns; ++x)
        out(y * dstRow + x * step, std::min<int32_t>(index(y * srcRow + x * step), 4096));
    return;
  }
  Jitter jitter(firstDst, columns);
  for (int32_t y = 0; y < rows; ++y)
    jitter.Row([&](int32_t x, int32_t offset) {
      // Noise can push the index past either end, so both are clamped: index 5 with offset -16
      // reads entry 0. One offset serves all output planes of a pixel, which keeps its channels on
      // the same gradient position.
      out(y * dstRow + x * step, std::clamp<int32_t>(index(y * srcRow + x * step) + offset, 0, 4096));
    });
}

// Luminance indices (0..4096 for samples in range).
inline int32_t Index8(int32_t r, int32_t g, int32_t b) { return (4934 * r + 9705 * g + 1809 * b + 512) >> 10; }
// The weights add up to 16384, so three samples of 32768 give 2^29 >> 17 = 4096. The 8-bit weights
// add up to 16448 instead, which lets 255 reach 4096 too. Unsigned arithmetic has room for samples
// up to 65535.
inline int32_t IndexDeep(uint32_t r, uint32_t g, uint32_t b) {
  return int32_t((4915u * r + 9667u * g + 1802u * b + 65536u) >> 17);
}

template <typename D>
void GradientGray(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, bool dither, const uint16_t* table) {
  Map<D>(
      dst, rows, columns, srcRowBytes, dstRowBytes, dither,
      [&](ptrdiff_t o) {
        const uint32_t v = GradientMapKernelsGet<typename D::T>(src, o);
        // An 8-bit sample is multiplied by 16, so 255 reads entry 4080; a Deep sample is divided
        // by 8 with rounding, so 32768 reads entry 4096.
        return int32_t(sizeof(typename D::T) == 1 ? 16 * v : (v + 4) >> 3);
      },
      [&](ptrdiff_t o, int32_t i) { GradientMapKernelsPut<typename D::T>(dst, o, D::Out(table[i])); });
}

template <typename D>
void GradientRGB(const void* const src[3], void* const dst[3], int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, bool dither, const uint16_t* const table[3]) {
  using T = typename D::T;
  Map<D>(
      dst[0], rows, columns, srcRowBytes, dstRowBytes, dither,
      [&](ptrdiff_t o) {
        const uint32_t r = GradientMapKernelsGet<T>(src[0], o), g = GradientMapKernelsGet<T>(src[1], o), b = GradientMapKernelsGet<T>(src[2], o);
        return sizeof(T) == 1 ? Index8(int32_t(r), int32_t(g), int32_t(b)) : IndexDeep(r, g, b);
      },
      [&](ptrdiff_t o, int32_t i) {
        for (int c = 0; c < 3; ++c) GradientMapKernelsPut<T>(dst[c], o, D::Out(table[c][i]));
      });
}

template <typename D>
void GradientCMYK(const void* const src[4], void* const dst[4], int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, bool dither, const uint16_t* const table[4]) {
  using T = typename D::T;
  Map<D>(
      dst[0], rows, columns, srcRowBytes, dstRowBytes, dither,
      [&](ptrdiff_t o) {
        const uint32_t c = GradientMapKernelsGet<T>(src[0], o), m = GradientMapKernelsGet<T>(src[1], o), y = GradientMapKernelsGet<T>(src[2], o), k = GradientMapKernelsGet<T>(src[3], o);
        // Black scales the luminance of the other three: k = 255 leaves the index alone, k = 128
        // takes 4096 to 2056, and k = 0 gives 0 whatever the others hold.
        if (sizeof(T) == 1) return (int32_t(k) * Index8(int32_t(c), int32_t(m), int32_t(y)) + 127) / 255;
        return int32_t((uint32_t(IndexDeep(c, m, y)) * k + 16384u) >> 15);
      },
      [&](ptrdiff_t o, int32_t i) {
        for (int c = 0; c < 4; ++c) GradientMapKernelsPut<T>(dst[c], o, D::Out(table[c][i]));
      });
}

template <typename D>
void GradientLab(const void* src, void* const dst[3], int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, bool dither, const uint16_t* const table[3]) {
  using T = typename D::T;
  Map<D>(
      dst[0], rows, columns, srcRowBytes, dstRowBytes, dither,
      [&](ptrdiff_t o) {
        const uint32_t v = GradientMapKernelsGet<T>(src, o);
        // The same index scale as the gray map, so one lightness sample picks the entry for all
        // three outputs.
        return int32_t(sizeof(T) == 1 ? 16 * v : (v + 4) >> 3);
      },
      [&](ptrdiff_t o, int32_t i) {
        for (int c = 0; c < 3; ++c) GradientMapKernelsPut<T>(dst[c], o, D::Out(table[c][i]));
      });
}

// A Deep table read at lightness l (kept at 32768 or below) with interpolation.
inline uint16_t ReadDeep(const uint16_t* t, int32_t l) {
  // The cap keeps i at 4096 or below, and at 4096 f is 0, so the early return comes before t[4097]
  // could be read.
  l = std::min(l, 32768);
  const int32_t i = l >> 3, f = l & 7;
  if (f == 0) return t[i];
  // Interpolates in eighths: l = 13 gives i = 1 and f = 5, so entries 100 and 180 yield 100 + ((80
  // x 5 + 4) >> 3) = 150.
  return uint16_t(t[i] + (((int32_t(t[i + 1]) - int32_t(t[i])) * f + 4) >> 3));
}

// Colorize over n planes in place; lightness(samples) gives the table position.
template <typename T, int n, typename Lightness, typename Read>
void Colorize(void* const planes[n], const void* const tables[n], int32_t rows, int32_t columns, int32_t rowBytes,
              Lightness lightness, Read read) {
  const ptrdiff_t step = ptrdiff_t(sizeof(T)), row = ptrdiff_t(rowBytes) & ~(step - 1);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t o = y * row + x * step;
      int32_t v[4] = {0, 0, 0, 0};
      // All samples of the pixel must be read before the first is written, because the planes are
      // also the output and the lightness depends on several of them.
      for (int c = 0; c < n; ++c) v[c] = GradientMapKernelsGet<T>(planes[c], o);
      const int32_t l = lightness(v);
      for (int c = 0; c < n; ++c) GradientMapKernelsPut<T>(planes[c], o, read(tables[c], l));
    }
}

// Midway between the smallest and largest of the first three samples: 200, 100 and 50 give 125.
// The fourth is ignored here; the CMYK callers apply it themselves.
inline int32_t MidLightness(const int32_t v[4]) {
  return (std::min({v[0], v[1], v[2]}) + std::max({v[0], v[1], v[2]})) >> 1;
}

}  // namespace

extern "C" {

void RefBNGradientMapGray(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t depth, uint8_t dither, const uint16_t* table) {
  // Any depth other than 16, not just 8, is handled as 8-bit samples.
  if (depth == 16)
    GradientGray<Sixteen>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, table);
  else
    GradientGray<GradientMapKernelsEight>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, table);
}

void RefBNGradientMapRGB(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                         void* dstBlue, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t depth, uint8_t dither, const uint16_t* redTable, const uint16_t* greenTable,
                         const uint16_t* blueTable) {
  const void* const src[3] = {red, green, blue};
  void* const dst[3] = {dstRed, dstGreen, dstBlue};
  const uint16_t* const tables[3] = {redTable, greenTable, blueTable};
  if (depth == 16)
    GradientRGB<Sixteen>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
  else
    GradientRGB<GradientMapKernelsEight>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
}

void RefBNGradientMapCMYK(const void* cyan, const void* magenta, const void* yellow, const void* black,
                          void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t depth, uint8_t dither,
                          const uint16_t* cyanTable, const uint16_t* magentaTable, const uint16_t* yellowTable,
                          const uint16_t* blackTable) {
  // Position pairs each table with its destination plane, and the first three sources take the
  // red, green and blue luminance weights in that order.
  const void* const src[4] = {cyan, magenta, yellow, black};
  void* const dst[4] = {dstCyan, dstMagenta, dstYellow, dstBlack};
  const uint16_t* const tables[4] = {cyanTable, magentaTable, yellowTable, blackTable};
  if (depth == 16)
    GradientCMYK<Sixteen>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
  else
    GradientCMYK<GradientMapKernelsEight>(src, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
}

void RefBNGradientMapLab(const void* lightness, void* dstL, void* dstA, void* dstB, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t depth, uint8_t dither,
                         const uint16_t* lTable, const uint16_t* aTable, const uint16_t* bTable) {
  void* const dst[3] = {dstL, dstA, dstB};
  const uint16_t* const tables[3] = {lTable, aTable, bTable};
  if (depth == 16)
    GradientLab<Sixteen>(lightness, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
  else
    GradientLab<GradientMapKernelsEight>(lightness, dst, rows, columns, srcRowBytes, dstRowBytes, dither, tables);
}

void RefBNColorizeRGB(void* red, void* green, void* blue, const uint8_t* redTable, const uint8_t* greenTable,
                      const uint8_t* blueTable, int32_t rows, int32_t columns, int32_t rowBytes) {
  void* const planes[3] = {red, green, blue};
  const void* const tables[3] = {redTable, greenTable, blueTable};
  // The lightness of 8-bit samples runs from 0 to 255, so each table needs 256 entries and no cap
  // is applied.
  Colorize<uint8_t, 3>(planes, tables, rows, columns, rowBytes, MidLightness,
                       [](const void* t, int32_t l) { return static_cast<const uint8_t*>(t)[l]; });
}

void RefBNColorizeCMYK(void* cyan, void* magenta, void* yellow, void* black, const uint8_t* cyanTable,
                       const uint8_t* magentaTable, const uint8_t* yellowTable, const uint8_t* blackTable, int32_t rows,
                       int32_t columns, int32_t rowBytes) {
  void* const planes[4] = {cyan, magenta, yellow, black};
  const void* const tables[4] = {cyanTable, magentaTable, yellowTable, blackTable};
  // Black scales the lightness before the lookup: a mid value of 200 with v[3] = 128 reads entry
  // 100.
  Colorize<uint8_t, 4>(
      planes, tables, rows, columns, rowBytes, [](const int32_t v[4]) { return GradientMapKernelsProduct8(v[3], MidLightness(v)); },
      [](const void* t, int32_t l) { return static_cast<const uint8_t*>(t)[l]; });
}

void RefBNColorizeRGBDeep(void* red, void* green, void* blue, const uint16_t* redTable, const uint16_t* greenTable,
                          const uint16_t* blueTable, int32_t rows, int32_t columns, int32_t rowBytes) {
  void* const planes[3] = {red, green, blue};
  const void* const tables[3] = {redTable, greenTable, blueTable};
  Colorize<uint16_t, 3>(planes, tables, rows, columns, rowBytes, MidLightness,
                        [](const void* t, int32_t l) { return ReadDeep(static_cast<const uint16_t*>(t), l); });
}

void RefBNColorizeCMYKDeep(void* cyan, void* magenta, void* yellow, void* black, const uint16_t* cyanTable,
                           const uint16_t* magentaTable, const uint16_t* yellowTable, const uint16_t* blackTable,
                           int32_t rows, int32_t columns, int32_t rowBytes) {
  void* const planes[4] = {cyan, magenta, yellow, black};
  const void* const tables[4] = {cyanTable, magentaTable, yellowTable, blackTable};
  // The product is unsigned because samples near 65535 would overflow a signed 32-bit value.
  // ReadDeep caps the result.
  Colorize<uint16_t, 4>(
      planes, tables, rows, columns, rowBytes,
      [](const int32_t v[4]) { return int32_t((uint32_t(v[3]) * uint32_t(MidLightness(v)) + 16384u) >> 15); },
      [](const void* t, int32_t l) { return ReadDeep(static_cast<const uint16_t*>(t), l); });
}

void RefBNColorizeRGBFloat(void* red, void* green, void* blue, int16_t hue, int16_t saturation, int16_t lightness,
                           int32_t rows, int32_t columns, int32_t rowBytes) {
  const float h = float(hue) / 360.0f, lambda = float(lightness) / 100.0f;
  // The spread between the strongest and weakest channel, narrowed as lightness moves away from 0:
  // saturation 50 gives 1 at lightness 0 and 0.5 at lightness 50 or -50.
  const float s = float(saturation) / 50.0f * (lambda > 0 ? 1.0f - lambda : 1.0f + lambda);
  // The strength of one primary at hue x in 0 to 1: full up to 1/6, falling to 0 at 1/3, rising
  // again from 2/3 and full from 5/6.
  auto g = [](float x) {
    const float v = (x <= 0.5f ? 1.0f / 3.0f - x : x - 2.0f / 3.0f) * 6.0f;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
  };
  // Green and blue read the same curve one and two thirds of a turn back. Hue 120 gives h2 = 0 and
  // h3 = 2/3, so green is full and the others about 0. At most one turn is added at each step, so
  // hue should lie in 0 to 360.
  float h2 = h - 1.0f / 3.0f;
  if (h2 < 0) h2 += 1.0f;
  float h3 = h2 - 1.0f / 3.0f;
  if (h3 < 0) h3 += 1.0f;
  const float gr = g(h) * s, gg = g(h2) * s, gb = g(h3) * s;
  void* const planes[3] = {red, green, blue};
  const ptrdiff_t row = ptrdiff_t(rowBytes) & ~ptrdiff_t(3);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t o = y * row + ptrdiff_t(x) * 4;
      const float r = GradientMapKernelsGet<float>(red, o), gn = GradientMapKernelsGet<float>(green, o), b = GradientMapKernelsGet<float>(blue, o);
      float l = (std::min({r, gn, b}) + std::max({r, gn, b})) / 2.0f;
      // Positive lightness moves l towards 1, negative towards 0: 0.4 becomes 0.7 at 50 and 0.2 at
      // -50. Values already beyond the end being approached are left alone, as the formula would
      // pull them back.
      if (lambda > 0 && l <= 1.0f)
        l = l * (1.0f - lambda) + lambda;
      else if (lambda <= 0 && l >= 0.0f)
        l = l * (1.0f + lambda);
      // The level of a channel with no strength. Saturation 25, lightness 0 and l = 0.5 give s =
      // 0.5 and m = 0.25, so hue 0 yields 0.75, 0.25, 0.25. Once s reaches 1 the pixel's own
      // lightness no longer counts.
      const float m = (s < 1.0f ? l : 0.5f) - s / 2.0f;
      GradientMapKernelsPut<float>(planes[0], o, gr + m);
      GradientMapKernelsPut<float>(planes[1], o, gg + m);
      GradientMapKernelsPut<float>(planes[2], o, gb + m);
    }
}

}  // extern "C"
