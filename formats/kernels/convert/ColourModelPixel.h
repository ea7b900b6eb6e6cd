// ColourModelPixel.h - the per-pixel arithmetic of the HSB, HSL and matrix kernels, shared by the
// plain form and the ends of rows in the vector forms so that every form gives the same samples.
//
// Internal to the kernels library. Everything here has internal linkage, so
// a form compiled for AVX2 keeps its own copy.
#pragma once

#include <stdint.h>
#include <string.h>

namespace BNKernels {
namespace {

// The hue table: full from 0 to 43, falling to 0 at 85, 0 up to 171 and
// rising again (T[i] = T[256 - i]).
struct HueTable {
  uint8_t t[256];
  /// (0, T[h], T[h - 85], T[h + 85]) as the bytes of a little-endian word:
  /// the red, green and blue factors of hue h in their places of an output pixel.
  uint32_t tri[256];
  constexpr HueTable() : t(), tri() {
    constexpr uint8_t falling[41] = {244, 237, 231, 224, 218, 211, 205, 199, 193, 187, 182, 176, 170, 165,
                                     159, 153, 148, 142, 137, 132, 126, 121, 115, 110, 104, 99,  93,  88,
                                     82,  76,  71,  65,  59,  53,  47,  40,  34,  28,  21,  14,  7};
    for (int i = 0; i <= 128; ++i) t[i] = i < 44 ? 255 : i < 85 ? falling[i - 44] : 0;
    for (int i = 129; i < 256; ++i) t[i] = t[256 - i];
    for (int h = 0; h < 256; ++h)
      tri[h] = uint32_t(t[h]) << 8 | uint32_t(t[(h + 171) & 255]) << 16 | uint32_t(t[(h + 85) & 255]) << 24;
  }
};
constexpr HueTable kHue;

/// x * y / 255 rounded, for 8-bit x and y.
inline int32_t Product8(int32_t x, int32_t y) {
  const int32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

inline void HSBPixel(uint8_t* p) {
  const int32_t h = p[1], c = Product8(p[3], p[2]), m = p[3] - c;
  p[0] = 0;
  p[1] = uint8_t(m + Product8(c, kHue.t[h]));
  p[2] = uint8_t(m + Product8(c, kHue.t[(h + 171) & 255]));
  p[3] = uint8_t(m + Product8(c, kHue.t[(h + 85) & 255]));
}

inline void HSLPixel(uint8_t* p) {
  const int32_t h = p[1], s = p[2], l = p[3];
  const int32_t k = l <= 127 ? l : 255 - l, c = k * s / 127, m = (c == 255 ? 127 : l) - c / 2;
  p[0] = 0;
  p[1] = uint8_t(m + Product8(c, kHue.t[h]));
  p[2] = uint8_t(m + Product8(c, kHue.t[(h + 171) & 255]));
  p[3] = uint8_t(m + Product8(c, kHue.t[(h + 85) & 255]));
}

// Signed 32-bit arithmetic that wraps instead of overflowing, as the vector lanes do.
inline int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

inline uint16_t DeepHSLComponent(int32_t hue, int32_t c, int32_t m) {
  if (hue < 0) hue += 24576;
  const int32_t d = hue <= 12288 ? 8192 - hue : hue - 16384;
  const int32_t value = d > 4096 ? Wrap(int64_t(c) << 15) : d < 0 ? 0 : Wrap(int64_t(8 * d) * c);
  return uint16_t(m + (Wrap(int64_t(value) + 16384) >> 15));
}

inline void DeepHSLPixel(uint8_t* p) {
  uint16_t w[4];
  memcpy(w, p, 8);
  const int32_t h = w[1], s = w[2], l = w[3];
  const int32_t k = l <= 16384 ? l : 32768 - l;
  const int32_t c = (k * s) >> 14, m = (c == 32768 ? 16384 : l) - (c >> 1);
  w[0] = 0;
  w[1] = DeepHSLComponent(h, c, m);
  w[2] = DeepHSLComponent(h - 8192, c, m);
  w[3] = DeepHSLComponent(h - 16384, c, m);
  memcpy(p, w, 8);
}

inline int32_t Clamp(int64_t v, int32_t full) { return v < 0 ? 0 : v > full ? full : int32_t(v); }

/// One output of an RGB matrix row (a0, a1, a2, unused, offset), full scale 255 or 32768.
inline int32_t RGBMatrixSample(const int16_t* row, int32_t r, int32_t g, int32_t b, int32_t full) {
  const int64_t v = int64_t(full) * row[4] + 512 + int64_t(row[0]) * r + int64_t(row[1]) * g + int64_t(row[2]) * b;
  return Clamp(v >> 10, full);
}

/// One stored output of a CMYK matrix row (a0..a3, offset) over the stored samples v.
inline int32_t CMYKMatrixSample(const int16_t* row, const int32_t v[4], int32_t full) {
  int64_t ink = int64_t(full) * row[4] + 512;
  for (int i = 0; i < 4; ++i) ink += int64_t(row[i]) * (full - v[i]);
  return full - Clamp(ink >> 10, full);
}

/// True when every row's sum stays inside signed 32 bits for any 16-bit
/// sample: the vector forms then add in 32 bits and still give the exact sum.
inline bool FitsIn32(const int16_t* matrix, int rows, int columns, int64_t sample, int64_t full) {
  for (int j = 0; j < rows; ++j) {
    const int16_t* row = matrix + 5 * j;
    int64_t bound = 512 + full * (row[4] < 0 ? -int64_t(row[4]) : row[4]);
    for (int i = 0; i < columns; ++i) bound += sample * (row[i] < 0 ? -int64_t(row[i]) : row[i]);
    if (bound >= (int64_t(1) << 31)) return false;
  }
  return true;
}

}  // namespace
}  // namespace BNKernels
