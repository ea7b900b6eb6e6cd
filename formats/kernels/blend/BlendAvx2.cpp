// BlendAvx2.cpp - the AVX2 forms of the normal and separable blend kernels at 8 and 16 bits.
//
// Everything after the target pragma is compiled for AVX2 and has internal
// linkage but the forms record; the table only points here when the
// processor runs AVX2.
#include "formats/kernels/blend/BlendForms.h"
#include "formats/kernels/blend/BlendWalk.h"

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace BNKernels {
namespace {

// Wraps 256-bit integer intrinsics under short names, compiles the shared kernels of
// BlendVector.inc against them and publishes the result in one record. The SSE2 file defines its
// own V and includes the same text, so an operation those kernels use needs the same name and
// meaning in both. Each V sits in an unnamed namespace, which keeps the two types apart at link
// time. Unpacking and packing work inside each 128-bit half of a register, not across all 32
// bytes.
struct V {
  using R = __m256i;
  static constexpr int N = 32;
  static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
  static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
  static R Zero() { return _mm256_setzero_si256(); }
  static R Set8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static R Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static R Set32(int v) { return _mm256_set1_epi32(v); }
  static R And(R a, R b) { return _mm256_and_si256(a, b); }
  static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
  static R Lo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  static R Hi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  static R Lo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
  static R Hi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
  static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
  static R Sub8(R a, R b) { return _mm256_sub_epi8(a, b); }
  static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
  static R MinU8(R a, R b) { return _mm256_min_epu8(a, b); }
  static R MaxU8(R a, R b) { return _mm256_max_epu8(a, b); }
  static R CmpEq8(R a, R b) { return _mm256_cmpeq_epi8(a, b); }
  // Bytes compare as signed, so 200 counts as -56 and is less than 1. For unsigned order, flip the
  // top bit of both sides first.
  static R CmpGt8(R a, R b) { return _mm256_cmpgt_epi8(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R SubsU16(R a, R b) { return _mm256_subs_epu16(a, b); }
  static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  static R Srl16(R a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static R CmpGt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  static R Srl32(R a, int n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Sra32(R a, int n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Sll32(R a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  static R PackS32(R a, R b) { return _mm256_packs_epi32(a, b); }
  // Clamps signed words to 0..255: 300 gives 255 and -5 gives 0. Packing the Lo8 and Hi8 halves of
  // one register restores its byte order, but packing two LoadBytesAsWords results leaves bytes
  // 8..15 and 16..23 exchanged.
  static R PackU16(R a, R b) { return _mm256_packus_epi16(a, b); }
  /// N / 2 bytes widened to 16-bit lanes, in order.
  static R LoadBytesAsWords(const void* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
};

#include "formats/kernels/blend/BlendVector.inc"

}  // namespace

// A const at namespace scope is local to its file unless it was declared extern before, so the
// declaration in BlendForms.h is what lets other files link to this record.
const BlendForms kBlendAvx2 = {"avx2", kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};

}  // namespace BNKernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
