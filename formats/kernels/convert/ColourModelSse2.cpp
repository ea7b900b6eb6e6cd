// ColourModelSse2.cpp - the SSE2 forms of the HSB, HSL and colour-matrix kernels.
#include "formats/kernels/convert/ColourModelForms.h"
#include "formats/kernels/convert/ColourModelPixel.h"

#include "formats/kernels/core/VectorTraits.h"

#include <string.h>

namespace BNKernels {
namespace {

struct V : Sse2 {
  static R Set64(int64_t v) { return _mm_set1_epi64x(v); }
  static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R Srl16(R a, int n) { return _mm_srli_epi16(a, n); }
  static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
  static R CmpEq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
  static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  static R CmpGt32(R a, R b) { return _mm_cmpgt_epi32(a, b); }
  static R CmpEq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
  static R Lo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
  static R Hi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
  /// Word k of each group of four words, in all four.
  template <int k>
  static R Broadcast(R a) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, k * 0x55), k * 0x55);
  }
  /// The hue factors of the four pixels at p (byte 1 of each is the hue).
  static R HueFactors(const uint8_t* p, R) {
    return _mm_setr_epi32(int32_t(kHue.tri[p[1]]), int32_t(kHue.tri[p[5]]), int32_t(kHue.tri[p[9]]),
                          int32_t(kHue.tri[p[13]]));
  }
};

#include "formats/kernels/convert/ColourModelVector.inc"

}  // namespace

const ColourModelForms kColourModelSse2 = MakeColourModelForms<V>("sse2");

}  // namespace BNKernels
