// ArithmeticKernels.cpp - channel arithmetic: add and subtract with scale and offset, exclusive or,
// divide, threshold, posterize, maximum alpha with ratios, step multiply and the XYZ filters.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/BlendWalk.h"

using namespace BNKernels;

namespace {

// Scales a byte weight to a fraction for the float step multiply. StepMultiply skips weight 255,
// so rounding in this constant never disturbs a fully weighted sample.
constexpr float kArithmeticKernelsInv255 = 0.003921569f;

inline int32_t ArithmeticKernelsClamp(int32_t v, int32_t top) { return v < 0 ? 0 : v > top ? top : v; }

// Computes destination minus source, not the reverse: the walk takes src first, but the lambdas
// receive (d, s). T sets both the sample width and the clamp limit.
template <typename T>
void Subtract(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
              int16_t scale, int16_t offset) {
  const int32_t top = sizeof(T) == 1 ? 255 : 32768, o = offset;
  // A scale of 1000 means 1.0, because the general path multiplies by 1000 before dividing. This
  // branch gives the same result without a division per sample.
  if (scale == 1000) {
    WalkRect<T>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                [=](int32_t d, int32_t s) { return ArithmeticKernelsClamp(d - s + o, top); });
    return;
  }
  // The magnitude of the scale divides, truncating towards zero.
  const int32_t divisor = scale < 0 ? -int32_t(scale) : int32_t(scale);
  // The offset is added after the division, so it is not scaled itself. With d 100, s 50, scale
  // 2000 and offset 10, 50 * 1000 / 2000 gives 25 and the result is 35. A difference of -3 gives
  // -1, not -2.
  WalkRect<T>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
              [=](int32_t d, int32_t s) { return ArithmeticKernelsClamp((d - s) * 1000 / divisor + o, top); });
}

// Raises plane A to the larger of the two alphas and records what share of that maximum each input
// had. At least one ratio per pixel is full. The flags are only ever set to 1, so the caller must
// zero them first to learn whether A or B was the smaller anywhere.
template <typename T, typename F, typename Ratio>
void MaxAlpha(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows, int32_t columns,
              int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes, int32_t* flagA, int32_t* flagB,
              F full, Ratio ratio) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    auto* a = PlaneRow<T>(alphaA, r, alphaARowBytes);
    const auto* b = PlaneRow<T>(alphaB, r, alphaBRowBytes);
    auto* ra = PlaneRow<T>(ratioA, r, ratioRowBytes);
    auto* rb = PlaneRow<T>(ratioB, r, ratioRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // Both alphas are copied first because a[c] may be overwritten before its ratio is worked
      // out from the old value.
      const T av = a[c], bv = b[c];
      if (av < bv) {
        a[c] = bv;
        ra[c] = ratio(av, bv);
        rb[c] = full;
        *flagA = 1;
      } else {
        ra[c] = full;
        if (bv < av) {
          rb[c] = ratio(bv, av);
          *flagB = 1;
        } else {
          // Equal alphas, 0 and 0 included, get two full ratios without calling ratio. The integer
          // versions therefore never divide by zero. A NaN in the float version also lands here,
          // as both comparisons fail.
          rb[c] = full;
        }
      }
    }
  }
}

// Multiplies one channel of dst by a plane of byte weights. The units differ: srcRowBytes and
// srcStep count bytes, while dstRowStride and dstStep count elements of T. A 16-bit row of 400
// bytes has a stride of 200.
template <typename T, typename Op>
void StepMultiply(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowStride, int32_t srcStep, int32_t dstStep, Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(r) * srcRowBytes;
    auto* d = reinterpret_cast<typename Unaligned<T>::type*>(static_cast<T*>(dst)) + ptrdiff_t(r) * dstRowStride;
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t sv = s[ptrdiff_t(c) * srcStep];
      auto& dv = d[ptrdiff_t(c) * dstStep];
      // A zero sample or a weight of 255 cannot change the product, so the write is skipped. For
      // floats this also keeps the sample exact, since multiplying by 255 and then by the rounded
      // inverse could shift it slightly.
      if (dv != T(0) && sv != 255) dv = op(dv, sv);
    }
  }
}

}  // namespace

extern "C" {

void RefBNAddRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                  int16_t scale, int16_t offset) {
  const int32_t o = offset;
  if (scale == 1000) {
    WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                      [=](int32_t d, int32_t s) { return ArithmeticKernelsClamp(s + d + o, 255); });
    return;
  }
  // Unlike Subtract, the sign is not dropped. A scale of -1000 wraps to 4294966296, the quotient
  // is 0, and each sample becomes the clamped offset.
  const uint32_t divisor = uint32_t(int32_t(scale));
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [=](int32_t d, int32_t s) {
    return ArithmeticKernelsClamp(int32_t(uint32_t((s + d) * 1000) / divisor) + o, 255);
  });
}

void RefBNSubtractRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, int16_t scale, int16_t offset) {
  Subtract<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, scale, offset);
}

void RefBNSubtractRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, int16_t scale, int16_t offset) {
  Subtract<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, scale, offset);
}

void RefBNXorRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes) {
  // Two bytes combined this way stay within 0 to 255, so no clamp is needed. Applying the same
  // source twice restores the destination.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t d, int32_t s) { return d ^ s; });
}

void CDivideRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  // Must come before the walk, which reads the shared pDivTable for each sample.
  WaitForCore();
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return pDivTable[d][s]; });
}

// The old destination value is ignored. The level itself counts as above: with level 128, source
// 128 gives 255 and 127 gives 0, or the opposite when invert is set.
void RefBNThresholdRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes, int32_t level, uint8_t invert) {
  const int32_t above = invert ? 0 : 255, below = invert ? 255 : 0;
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t, int32_t s) { return s >= level ? above : below; });
}

void RefBNThresholdRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, int32_t level, uint8_t invert) {
  const int32_t above = invert ? 0 : 32768, below = invert ? 32768 : 0;
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [=](int32_t, int32_t s) { return s >= level ? above : below; });
}

void RefBNThresholdRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes, float level, uint8_t invert) {
  // The test is level > s, so a NaN source counts as at or above the level.
  const float below = invert ? 1.0f : 0.0f, above = invert ? 0.0f : 1.0f;
  // A NaN level also fails the test, so every sample then takes the above value.
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                  [=](float, float s) { return level > s ? below : above; });
}

void RefBNPosterizeRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, uint16_t levels) {
  const uint32_t l = levels;
  // The shift picks a band from 0 to l - 1, and the division spreads the bands over 0 to 32768.
  // With 4 levels, source 20000 falls in band 2 and becomes 2 * 32768 / 3 = 21845.
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [=](uint32_t, uint32_t s) {
    // Full value would otherwise land in band l, one past the last, and come out above 32768.
    if (s == 32768) return 32768u;
    return ((l * s) >> 15) * 32768u / (l - 1);
  });
}

void CMaxAlphaWithRatios(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows, int32_t columns,
                         int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes, int32_t* flagA,
                         int32_t* flagB) {
  MaxAlpha<uint8_t>(alphaA, alphaB, ratioA, ratioB, rows, columns, alphaARowBytes, alphaBRowBytes, ratioRowBytes,
                    flagA, flagB, uint8_t(255), [](uint8_t x, uint8_t y) { return pDivTable[x][y]; });
}

void CMaxAlphaWithRatiosDeep(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows,
                             int32_t columns, int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes,
                             int32_t* flagA, int32_t* flagB) {
  MaxAlpha<uint16_t>(alphaA, alphaB, ratioA, ratioB, rows, columns, alphaARowBytes, alphaBRowBytes, ratioRowBytes,
                     flagA, flagB, uint16_t(32768), [](uint32_t x, uint32_t y) {
                       // Adding y / 2 rounds to nearest: 1 over 3 gives 32769 / 3 = 10923.
                       // MaxAlpha passes the smaller alpha as x, so the result does not exceed
                       // 32768.
                       return uint16_t(x == 0 ? 0 : (x * 32768u + y / 2) / y);
                     });
}

void CMaxAlphaWithRatiosFloat(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows,
                              int32_t columns, int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes,
                              int32_t* flagA, int32_t* flagB) {
  // A smaller alpha of 0 or less gives ratio 0. This also avoids dividing by a larger alpha of 0,
  // since x is negative in that case.
  MaxAlpha<float>(alphaA, alphaB, ratioA, ratioB, rows, columns, alphaARowBytes, alphaBRowBytes, ratioRowBytes, flagA,
                  flagB, 1.0f, [](float x, float y) { return x <= 0.0f ? 0.0f : x >= y ? 1.0f : x / y; });
}

void RefBNStepMultiplyRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowStride, int32_t srcStep, int32_t dstStep) {
  StepMultiply<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowStride, srcStep, dstStep,
                        [](int32_t d, int32_t s) { return uint8_t(mul8(d, s)); });
}

void RefBNStepMultiplyRect8By16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowStride, int32_t srcStep, int32_t dstStep) {
  // Adding 127 rounds to nearest; 255 is odd, so ties cannot occur. Sample 32768 with weight 128
  // gives 16448.
  StepMultiply<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowStride, srcStep, dstStep,
                         [](uint32_t d, uint32_t s) { return uint16_t((d * s + 127) / 255); });
}

void RefBNStepMultiplyRect8By32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowStride, int32_t srcStep, int32_t dstStep) {
  StepMultiply<float>(src, dst, rows, columns, srcRowBytes, dstRowStride, srcStep, dstStep,
                      [](float d, int32_t s) { return (d * float(s)) * kArithmeticKernelsInv255; });
}

// Scales samples 1 to 3 of each four-sample pixel in place and leaves sample 0 alone. A factor of
// 32768 means 1.0; adding 16384 before the shift rounds, so 20001 times 32768 stays 20001.
void RefBNMultiplyXYZFilter(void* pixels, int32_t rows, int32_t columns, int32_t rowBytes, BNXYZFactors factors) {
  if (rows < 1 || columns < 1) return;
  const uint32_t f[3] = {factors.x, factors.y, factors.z};
  for (int32_t r = 0; r < rows; ++r) {
    U16* p = PlaneRow<uint16_t>(pixels, r, rowBytes);
    for (int32_t c = 0; c < columns; ++c, p += 4)
      for (int k = 0; k < 3; ++k) p[k + 1] = uint16_t((uint32_t(p[k + 1]) * f[k] + 16384u) >> 15);
  }
}

// Applies a 3 by 3 matrix to three separate planes. The matrix holds nine floats in row order,
// three per output plane, and results are not clamped.
void RefBNMultiplyXYZFilterFloat(const void* inX, const void* inY, const void* inZ, void* outX, void* outY,
                                 void* outZ, int32_t rows, int32_t columns, int32_t inRowBytes, int32_t outRowBytes,
                                 const float* matrix) {
  if (rows < 1 || columns < 1) return;
  const float* m = matrix;
  for (int32_t r = 0; r < rows; ++r) {
    const F32* x = PlaneRow<float>(inX, r, inRowBytes);
    const F32* y = PlaneRow<float>(inY, r, inRowBytes);
    const F32* z = PlaneRow<float>(inZ, r, inRowBytes);
    F32* ox = PlaneRow<float>(outX, r, outRowBytes);
    F32* oy = PlaneRow<float>(outY, r, outRowBytes);
    F32* oz = PlaneRow<float>(outZ, r, outRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // All three inputs are read before any output is written, so the outputs may be the input
      // planes when the row bytes match. Otherwise the new X would feed into Y and Z.
      const float xv = x[c], yv = y[c], zv = z[c];
      ox[c] = xv * m[0] + yv * m[1] + zv * m[2];
      oy[c] = xv * m[3] + yv * m[4] + zv * m[5];
      oz[c] = xv * m[6] + yv * m[7] + zv * m[8];
    }
  }
}

}  // extern "C"
