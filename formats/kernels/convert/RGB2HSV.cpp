// RGB2HSV.cpp - the hexcone RGB to HSV conversion that orders palette colours.
#include "formats/kernels/convert/RGB2HSV.h"

namespace BNKernels {

namespace {

// n / d rounded to nearest, halves up; n >= 0, d > 0.
inline uint16_t Rounded(int64_t n, int64_t d) { return static_cast<uint16_t>((n + d / 2) / d); }

}  // namespace

BNHSV16 RGB2HSV(BNRGB16 rgb) {
  const int64_t r = rgb.red, g = rgb.green, b = rgb.blue;
  const int64_t max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int64_t min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int64_t delta = max - min;
  BNHSV16 hsv{0, 0, static_cast<uint16_t>(max)};
  if (delta == 0) return hsv;
  hsv.saturation = Rounded(delta * 65535, max);
  // The hue in sixths of a turn, as sextant * delta + offset within it.
  int64_t sixths;
  if (r == max)
    sixths = g >= b ? g - b : 6 * delta + (g - b);
  else if (g == max)
    sixths = 2 * delta + (b - r);
  else
    sixths = 4 * delta + (r - g);
  hsv.hue = Rounded(sixths * 65535, 6 * delta);
  return hsv;
}

}  // namespace BNKernels
