// RGB2HSV.h - our own hexcone RGB to HSV conversion, in place of the desktop colour picker's call.
//
// The palette kernels order their colours by hue, saturation and value as the
// platform's colour picker computed them; Linux has no such call, so this
// pure function stands for it. Hexcone model: value is the largest
// component, saturation (max - min) / max, hue the position on the six-sided
// hexcone with 0 at red, through yellow, green, cyan, blue and magenta. Each
// result is that fraction scaled to 0..65535 and rounded to nearest (halves
// up); hue runs over one turn, so it stays below 65536. A grey has hue and
// saturation 0. The rounding fixes the order of palette colours, so it must
// not change.
#pragma once

#include <stdint.h>

namespace BNKernels {

struct BNRGB16 {
  uint16_t red, green, blue;
};

struct BNHSV16 {
  uint16_t hue, saturation, value;
};

BNHSV16 RGB2HSV(BNRGB16 rgb);

}  // namespace BNKernels
