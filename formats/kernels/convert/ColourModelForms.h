// ColourModelForms.h - the plain, SSE2 and AVX2 forms of the HSB, HSL and colour-matrix kernels.
//
// Every form of a kernel gives the same samples as the plain one; the
// conversion table holds the fastest form this processor runs, chosen once
// at load. Internal to the kernels library and its tests.
#pragma once

#include "formats/kernels/convert/BNColourModels.h"

namespace BNKernels {

struct ColourModelForms {
  const char* name;
  decltype(&RefBNHSBtoRGB) hsbToRGB;
  decltype(&RefBNHSLtoRGB) hslToRGB;
  decltype(&RefBNDeepHSLtoRGB) deepHSLtoRGB;
  decltype(&RefBNApplyRGBMatrix) rgbMatrix;
  decltype(&RefBNApplyRGBMatrixDeep) rgbMatrixDeep;
  decltype(&RefBNApplyCMYKMatrix) cmykMatrix;
  decltype(&RefBNApplyCMYKMatrixDeep) cmykMatrixDeep;
};

extern const ColourModelForms kColourModelPlain;
extern const ColourModelForms kColourModelSse2;
/// Only where the processor runs AVX2.
extern const ColourModelForms kColourModelAvx2;

}  // namespace BNKernels
