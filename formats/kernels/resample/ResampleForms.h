// ResampleForms.h - the plain, SSE2 and AVX2 forms of the 8-bit decimation and resampling kernels.
//
// Every form gives the same bytes as the plain one; the resampling table
// holds the fastest form this processor runs. Internal to the kernels
// library and its tests.
#pragma once

#include "formats/kernels/resample/BNResample.h"

#include <stddef.h>

namespace BNKernels {

struct ResampleForms {
  const char* name;
  decltype(&RefBNDecimateH) decimateH;
  decltype(&RefBNDecimateV) decimateV;
  decltype(&RefBNResampleH) resampleH;
  decltype(&RefBNResampleV) resampleV;
};

extern const ResampleForms kResamplePlain;
extern const ResampleForms kResampleSse2;
extern const ResampleForms kResampleAvx2;

/// 8192 + the sum of taps weights times the samples p[0], p[step], ...
int32_t WeightedSum8(const uint8_t* p, ptrdiff_t step, const int16_t* w, int taps);
/// A weighted sum shifted right by 14 and clamped to 0..255.
uint8_t Resampled8(int32_t v);
/// The horizontal box mean of n samples that add up to s.
uint8_t BoxMean8(uint32_t s, uint32_t n);

}  // namespace BNKernels
