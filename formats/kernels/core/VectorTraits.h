// VectorTraits.h - the vector operations the kernels' SSE2 and AVX2 forms are written in.
//
// Sse2 works on 16 bytes, Avx2 on 32. Unpacks and packs act within 128-bit
// lanes, as the instructions do; element-wise code that widens with
// UnpackLo/Hi and narrows with Pack* gets its elements back in order. Avx2
// must only be used from code compiled for AVX2 (see VectorAvx2.cpp).
// Internal to the kernels library.
#pragma once

#include <immintrin.h>
#include <stdint.h>

namespace BNKernels {

struct Sse2 {
  using R = __m128i;
  static constexpr int N = 16;
  static R Load(const void* p) { return _mm_loadu_si128(static_cast<const R*>(p)); }
  static void Store(void* p, R v) { _mm_storeu_si128(static_cast<R*>(p), v); }
  /// A store around the caches to an address aligned to N.
  static void Stream(void* p, R v) { _mm_stream_si128(static_cast<R*>(p), v); }
  static R Set8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static R Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static R Set32(int v) { return _mm_set1_epi32(v); }
  static R Zero() { return _mm_setzero_si128(); }
  static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
  static R And(R a, R b) { return _mm_and_si128(a, b); }
  static R Or(R a, R b) { return _mm_or_si128(a, b); }
  static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static R Lo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
  static R Hi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
  static R Lo16(R a, R b) { return _mm_unpacklo_epi16(a, b); }
  static R Hi16(R a, R b) { return _mm_unpackhi_epi16(a, b); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  /// No rounding 16-bit multiply before SSSE3.
  static constexpr bool kMulHrs = false;
  static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R Madd16(R a, R b) { return _mm_madd_epi16(a, b); }
  static R Sra32(R a, int n) { return _mm_srai_epi32(a, n); }
  static R Srl32(R a, int n) { return _mm_srli_epi32(a, n); }
  static R Sll32(R a, int n) { return _mm_slli_epi32(a, n); }
  static R PackS32(R a, R b) { return _mm_packs_epi32(a, b); }
  static R PackU16(R a, R b) { return _mm_packus_epi16(a, b); }
  /// The low 32 bits of each unsigned 32-bit product.
  static R Mul32(R a, R b) {
    const R even = _mm_mul_epu32(a, b);
    const R odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  }
  /// The eight bytes at s + st[0] and at s + st[step], one to each half.
  static R Windows64(const uint8_t* s, const int32_t* st, int step) {
    const R lo = _mm_loadl_epi64(reinterpret_cast<const R*>(s + st[0]));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(s + st[step])));
  }
  /// The sum of each half's eight bytes, in its low 16 bits.
  static R Sad(R a) { return _mm_sad_epu8(a, Zero()); }
  /// Each half's low 32 bits multiplied, unsigned, to 64 bits.
  static R MulU32(R a, R b) { return _mm_mul_epu32(a, b); }
  static R Srl64(R a, int n) { return _mm_srli_epi64(a, n); }
  static R Sll64(R a, int n) { return _mm_slli_epi64(a, n); }
  /// Stores the low byte of each 32-bit element (values 0..255): N/4 bytes.
  static void StoreQuarter(uint8_t* d, R v) {
    const R w = PackS32(v, v);
    const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(PackU16(w, w)));
    __builtin_memcpy(d, &bytes, 4);
  }
  /// Four-byte pixels from four planes of N bytes: out[k] holds pixels 4k/N...
  static void Interleave(R a, R b, R c, R d, R out[4]) {
    const R abLo = Lo8(a, b), abHi = Hi8(a, b), cdLo = Lo8(c, d), cdHi = Hi8(c, d);
    out[0] = Lo16(abLo, cdLo);
    out[1] = Hi16(abLo, cdLo);
    out[2] = Lo16(abHi, cdHi);
    out[3] = Hi16(abHi, cdHi);
  }
  /// Bytes 0..3 of each of the N four-byte pixels in v[0..3], as four vectors.
  static void DeInterleave(const R v[4], R out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = Channel(v, k);
  }
  /// Byte k of each of the N four-byte pixels in v[0..3].
  static R Channel(const R v[4], int k) {
    const R mask = Set32(0xFF);
    const __m128i n = _mm_cvtsi32_si128(8 * k);
    const R p0 = _mm_and_si128(_mm_srl_epi32(v[0], n), mask), p1 = _mm_and_si128(_mm_srl_epi32(v[1], n), mask);
    const R p2 = _mm_and_si128(_mm_srl_epi32(v[2], n), mask), p3 = _mm_and_si128(_mm_srl_epi32(v[3], n), mask);
    return PackU16(PackS32(p0, p1), PackS32(p2, p3));
  }
};

}  // namespace BNKernels
