//===- framework/pixmaps/ScaleKernels.h - Separable scaling kernels --------===//
//
// Pixmaps scale separably: each destination column and row has a hint that
// names the source pixels it is made from and their weights. Growing
// interpolates two neighbours (FCalcIntScaleHints); shrinking averages an
// area with fractional weights at both ends (FCalcAveScaleHints, whose
// normaliser is destination size / source size); an equal size copies.
// Nine plane kernels (Y mode x X mode) exist for 8-bit, 16-bit and float
// samples.
//
// Integer results are rounded as value + 0.5 truncated, in double. Float X
// growing computes in single precision, all other float work in double.
// The 8- and 16-bit combined kernels round the X-scaled rows to the sample
// type before the Y pass.
//
// Hint indices are absolute source coordinates; the row source pointer of
// an X kernel stands at the first hint's first index, and a plane kernel's
// source descriptor starts at the first X and Y hints' first indices.
// Callers pass hints inside the source, row buffers of W samples and an
// accumulator of W doubles (W = destination width). The kernels do not
// fail.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_SCALEKERNELS_H
#define FRAMEWORK_PIXMAPS_SCALEKERNELS_H

#include <cstdint>

#include "framework/pixmaps/CPixels.h"
#include "framework/support/CArray.h"
#include "framework/support/CBlock.h"

namespace Tarvo {

struct FScaleHint {
  float firstWeight;
  float lastWeight;
  int32_t firstIndex;
  int32_t lastIndex; // equal to firstIndex when one pixel is used
};

using FScaleHints = CArray<FScaleHint, CMemoryBlock>;

/// count grow hints for a source run of size pixels from start.
void FCalcIntScaleHints(FScaleHints& hints, int32_t count, int32_t size, int32_t start);
/// count shrink hints; answers the normaliser (count / size).
float FCalcAveScaleHints(FScaleHints& hints, int32_t count, int32_t size, int32_t start);

// Row kernels (n destination pixels).
void Scale_XGrow_8(uint8_t* dst, const uint8_t* src, const FScaleHint* hints, int32_t n);
void Scale_XGrow_16(uint16_t* dst, const uint16_t* src, const FScaleHint* hints, int32_t n);
void Scale_XShrink_8(uint8_t* dst, const uint8_t* src, const FScaleHint* hints, float norm,
                     int32_t n);
void Scale_XShrink_16(uint16_t* dst, const uint16_t* src, const FScaleHint* hints, float norm,
                      int32_t n);
void Scale_YGrow_8(uint8_t* dst, const uint8_t* a, const uint8_t* b, float wa, float wb, int32_t n);
void Scale_YGrow_16(uint16_t* dst, const uint16_t* a, const uint16_t* b, float wa, float wb,
                    int32_t n);
void Scale_YShrink_8(uint8_t* dst, const uint8_t* src, double* acc, float weight, float norm,
                     int32_t n, bool reset, bool emit);
void Scale_YShrink_16(uint16_t* dst, const uint16_t* src, double* acc, float weight, float norm,
                      int32_t n, bool reset, bool emit);
void Scale_YShrink_F32(float* dst, const float* src, double* acc, float weight, float norm,
                       int32_t n, bool reset, bool emit);

// Plane kernels: destination first, source second.
#define TARVO_SCALE_PLANE_KERNELS(S, T)                                                            \
  void Scale_YCopy_XCopy##S(CPixels& dst, const CPixels& src);                                     \
  void Scale_YCopy_XGrow##S(CPixels& dst, const CPixels& src, const FScaleHint* xh);               \
  void Scale_YCopy_XShrink##S(CPixels& dst, const CPixels& src, const FScaleHint* xh,              \
                              float xnorm);                                                        \
  void Scale_YGrow_XCopy##S(CPixels& dst, const CPixels& src, const FScaleHint* yh);               \
  void Scale_YGrow_XGrow##S(CPixels& dst, const CPixels& src, T* row1, T* row2,                    \
                            const FScaleHint* xh, const FScaleHint* yh);                           \
  void Scale_YGrow_XShrink##S(CPixels& dst, const CPixels& src, T* row1, T* row2,                  \
                              const FScaleHint* xh, const FScaleHint* yh, float xnorm);            \
  void Scale_YShrink_XCopy##S(CPixels& dst, const CPixels& src, double* acc, const FScaleHint* yh, \
                              float ynorm);                                                        \
  void Scale_YShrink_XGrow##S(CPixels& dst, const CPixels& src, T* row, double* acc,               \
                              const FScaleHint* xh, const FScaleHint* yh, float ynorm);            \
  void Scale_YShrink_XShrink##S(CPixels& dst, const CPixels& src, T* row, double* acc,             \
                                const FScaleHint* xh, const FScaleHint* yh, float xnorm,           \
                                float ynorm);
TARVO_SCALE_PLANE_KERNELS(_8, uint8_t)
TARVO_SCALE_PLANE_KERNELS(_16, uint16_t)
TARVO_SCALE_PLANE_KERNELS(_F32, float)
#undef TARVO_SCALE_PLANE_KERNELS

} // namespace Tarvo

#endif
