// BlendSse2.cpp - the SSE2 forms of the normal and separable blend kernels at 8 and 16 bits.
#include "formats/kernels/blend/BlendForms.h"
#include "formats/kernels/blend/BlendWalk.h"

#include "formats/kernels/core/VectorTraits.h"

namespace BNKernels {
namespace {

// Adds the byte and word operations the shared blend kernels need to the Sse2 base, which supplies
// the register type, then compiles BlendVector.inc against the result and publishes it as a
// record. Operations match the AVX2 V by name, on 128-bit registers.
struct V : Sse2 {
  static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
  static R Sub8(R a, R b) { return _mm_sub_epi8(a, b); }
  static R SubsU8(R a, R b) { return _mm_subs_epu8(a, b); }
  static R MinU8(R a, R b) { return _mm_min_epu8(a, b); }
  static R MaxU8(R a, R b) { return _mm_max_epu8(a, b); }
  static R CmpEq8(R a, R b) { return _mm_cmpeq_epi8(a, b); }
  static R CmpGt8(R a, R b) { return _mm_cmpgt_epi8(a, b); }
  static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R SubsU16(R a, R b) { return _mm_subs_epu16(a, b); }
  static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R Srl16(R a, int n) { return _mm_srli_epi16(a, n); }
  static R CmpGt16(R a, R b) { return _mm_cmpgt_epi16(a, b); }
  static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  /// N / 2 bytes widened to 16-bit lanes.
  static R LoadBytesAsWords(const void* p) {
    // Loads just 8 bytes, half a register, so it does not read past a row with 8 samples left.
    // Interleaving with zero makes each byte a word of 0..255.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(static_cast<const R*>(p)), _mm_setzero_si128());
  }
};

#include "formats/kernels/blend/BlendVector.inc"

}  // namespace

// Needs the extern declaration in BlendForms.h, without which this const would stay local to the
// file.
const BlendForms kBlendSse2 = {"sse2", kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};

}  // namespace BNKernels
