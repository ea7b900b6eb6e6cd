// PaletteBoxes.h - the box phase of the adaptive palette, open to the kernels' tests.
//
// Internal to the kernels library and its tests.
#pragma once

#include "formats/kernels/convert/BNPalette.h"

#include <vector>

namespace BNKernels {

/// One box of the colour cube: inclusive bounds and the summed count of the
/// histogram colours inside it.
struct PaletteBox {
  int32_t rmin, rmax, gmin, gmax, bmin, bmax;
  int64_t population;
};

/// Splits the cube by population until it holds `wanted` boxes or none can be
/// split further (eight octants at once while at least eight more are wanted,
/// halves along the longest side after that); answers the boxes in the
/// order the palette takes them, the most populous first.
std::vector<PaletteBox> SplitPaletteBoxes(const BNColorHistogram* histogram, int32_t wanted);

}  // namespace BNKernels
