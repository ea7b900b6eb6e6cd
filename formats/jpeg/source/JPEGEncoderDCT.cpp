// JPEGEncoderDCT.cpp - forward DCT and quantisation (plain, SSE2 and AVX2 forms) and the quality tables.
#include "formats/jpeg/source/JPEGEncoderDCT.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set for 32-bit x86 as well as x86-64. It gates the vector forms below and the CPU test in
// BestForwardDCTForm, so both must stay under the same macro.
#define DEXJPEG_ENCODER_X86 1
// Lets a single function use AVX2 instructions without raising the baseline of the whole file. A
// function marked this way faults on a CPU without AVX2, so it may be reached only through the
// form chosen at run time.
#define DEXJPEG_AVX2 __attribute__((target("avx2")))
#endif

namespace DexJPEG::Impl {

// Quantiser steps by level, 64 per table. Each table is symmetric about its diagonal, so reading
// it by rows or by columns gives the same numbers, but zig-zag order would not. Steps do not
// shrink steadily with the level: the first entry goes from 8 at level 6 up to 10 at level 7, so
// the index alone does not tell which of two levels is finer.
const uint16_t kQualityLuminance[kQualityLevels][64] = {
    // level 0
    {32, 33, 51, 81, 66, 39, 34, 17,
     33, 36, 48, 47, 28, 23, 12, 12,
     51, 48, 47, 28, 23, 12, 12, 12,
     81, 47, 28, 23, 12, 12, 12, 12,
     66, 28, 23, 12, 12, 12, 12, 12,
     39, 23, 12, 12, 12, 12, 12, 12,
     34, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 1
    {27, 26, 41, 65, 66, 39, 34, 17,
     26, 29, 38, 47, 28, 23, 12, 12,
     41, 38, 47, 28, 23, 12, 12, 12,
     65, 47, 28, 23, 12, 12, 12, 12,
     66, 28, 23, 12, 12, 12, 12, 12,
     39, 23, 12, 12, 12, 12, 12, 12,
     34, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 2
    {20, 17, 26, 41, 51, 39, 34, 17,
     17, 18, 24, 39, 28, 23, 12, 12,
     26, 24, 32, 28, 23, 12, 12, 12,
     41, 39, 28, 23, 12, 12, 12, 12,
     51, 28, 23, 12, 12, 12, 12, 12,
     39, 23, 12, 12, 12, 12, 12, 12,
     34, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 3
    {18, 14, 14, 21, 30, 35, 34, 17,
     14, 16, 16, 19, 26, 23, 12, 12,
     14, 16, 17, 21, 23, 12, 12, 12,
     21, 19, 21, 23, 12, 12, 12, 12,
     30, 26, 23, 12, 12, 12, 12, 12,
     35, 23, 12, 12, 12, 12, 12, 12,
     34, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 4
    {16, 11, 11, 16, 23, 27, 31, 17,
     11, 12, 12, 15, 20, 23, 12, 12,
     11, 12, 13, 16, 23, 12, 12, 12,
     16, 15, 16, 23, 12, 12, 12, 12,
     23, 20, 23, 12, 12, 12, 12, 12,
     27, 23, 12, 12, 12, 12, 12, 12,
     31, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 5
    {12, 8, 8, 12, 17, 21, 24, 17,
     8, 9, 9, 11, 15, 19, 12, 12,
     8, 9, 10, 12, 19, 12, 12, 12,
     12, 11, 12, 21, 12, 12, 12, 12,
     17, 15, 19, 12, 12, 12, 12, 12,
     21, 19, 12, 12, 12, 12, 12, 12,
     24, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 6
    {8, 6, 6, 8, 12, 14, 16, 17,
     6, 6, 6, 8, 10, 13, 12, 12,
     6, 6, 7, 8, 13, 12, 12, 12,
     8, 8, 8, 14, 12, 12, 12, 12,
     12, 10, 13, 12, 12, 12, 12, 12,
     14, 13, 12, 12, 12, 12, 12, 12,
     16, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 7
    {10, 7, 7, 10, 15, 18, 20, 17,
     7, 8, 8, 10, 13, 16, 12, 12,
     7, 8, 8, 10, 16, 12, 12, 12,
     10, 10, 10, 18, 12, 12, 12, 12,
     15, 13, 16, 12, 12, 12, 12, 12,
     18, 16, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 8
    {6, 4, 4, 6, 9, 11, 12, 16,
     4, 5, 5, 6, 8, 10, 12, 12,
     4, 5, 5, 6, 10, 12, 12, 12,
     6, 6, 6, 11, 12, 12, 12, 12,
     9, 8, 10, 12, 12, 12, 12, 12,
     11, 10, 12, 12, 12, 12, 12, 12,
     12, 12, 12, 12, 12, 12, 12, 12,
     16, 12, 12, 12, 12, 12, 12, 12},
    // level 9
    {4, 3, 3, 4, 6, 7, 8, 10,
     3, 3, 3, 4, 5, 6, 8, 10,
     3, 3, 3, 4, 6, 9, 12, 12,
     4, 4, 4, 7, 9, 12, 12, 12,
     6, 5, 6, 9, 12, 12, 12, 12,
     7, 6, 9, 12, 12, 12, 12, 12,
     8, 8, 12, 12, 12, 12, 12, 12,
     10, 10, 12, 12, 12, 12, 12, 12},
    // level 10
    {2, 2, 2, 2, 3, 4, 5, 6,
     2, 2, 2, 2, 3, 4, 5, 6,
     2, 2, 2, 2, 4, 5, 7, 9,
     2, 2, 2, 4, 5, 7, 9, 12,
     3, 3, 4, 5, 8, 10, 12, 12,
     4, 4, 5, 7, 10, 12, 12, 12,
     5, 5, 7, 9, 12, 12, 12, 12,
     6, 6, 9, 12, 12, 12, 12, 12},
    // level 11
    {1, 1, 1, 1, 2, 2, 2, 3,
     1, 1, 1, 1, 1, 2, 2, 3,
     1, 1, 1, 1, 2, 3, 4, 5,
     1, 1, 1, 2, 3, 4, 5, 7,
     2, 1, 2, 3, 4, 5, 7, 8,
     2, 2, 3, 4, 5, 7, 8, 8,
     2, 2, 4, 5, 7, 8, 8, 8,
     3, 3, 5, 7, 8, 8, 8, 8},
    // level 12
    {1, 1, 1, 1, 1, 1, 1, 1,
     1, 1, 1, 1, 1, 1, 1, 1,
     1, 1, 1, 1, 1, 1, 1, 2,
     1, 1, 1, 1, 1, 1, 2, 2,
     1, 1, 1, 1, 1, 2, 2, 3,
     1, 1, 1, 1, 2, 2, 3, 3,
     1, 1, 1, 2, 2, 3, 3, 3,
     1, 1, 2, 2, 3, 3, 3, 3},
};

// Same layout and symmetry as the luminance tables, and the same break between levels 6 and 7: the
// fourth entry of the first row is 11 at level 6 and 34 at level 7.
const uint16_t kQualityChrominance[kQualityLevels][64] = {
    // level 0
    {34, 51, 52, 34, 20, 20, 17, 17,
     51, 38, 24, 14, 14, 12, 12, 12,
     52, 24, 14, 14, 12, 12, 12, 12,
     34, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 1
    {29, 41, 52, 34, 20, 20, 17, 17,
     41, 38, 24, 14, 14, 12, 12, 12,
     52, 24, 14, 14, 12, 12, 12, 12,
     34, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 2
    {21, 26, 33, 34, 20, 20, 17, 17,
     26, 29, 24, 14, 14, 12, 12, 12,
     33, 24, 14, 14, 12, 12, 12, 12,
     34, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 3
    {20, 19, 22, 27, 20, 20, 17, 17,
     19, 25, 23, 14, 14, 12, 12, 12,
     22, 23, 14, 14, 12, 12, 12, 12,
     27, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 4
    {17, 15, 17, 21, 20, 20, 17, 17,
     15, 19, 18, 14, 14, 12, 12, 12,
     17, 18, 14, 14, 12, 12, 12, 12,
     21, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 5
    {13, 11, 13, 16, 20, 20, 17, 17,
     11, 14, 14, 14, 14, 12, 12, 12,
     13, 14, 14, 14, 12, 12, 12, 12,
     16, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 6
    {9, 8, 9, 11, 14, 17, 17, 17,
     8, 10, 9, 11, 14, 12, 12, 12,
     9, 9, 13, 14, 12, 12, 12, 12,
     11, 11, 14, 12, 12, 12, 12, 12,
     14, 14, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 7
    {11, 12, 21, 34, 20, 20, 17, 17,
     12, 19, 24, 14, 14, 12, 12, 12,
     21, 24, 14, 14, 12, 12, 12, 12,
     34, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 8
    {7, 7, 13, 24, 20, 20, 17, 17,
     7, 12, 16, 14, 14, 12, 12, 12,
     13, 16, 14, 14, 12, 12, 12, 12,
     24, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 9
    {4, 5, 8, 15, 20, 20, 17, 17,
     5, 7, 10, 14, 14, 12, 12, 12,
     8, 10, 14, 14, 12, 12, 12, 12,
     15, 14, 14, 12, 12, 12, 12, 12,
     20, 14, 12, 12, 12, 12, 12, 12,
     20, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12,
     17, 12, 12, 12, 12, 12, 12, 12},
    // level 10
    {3, 3, 5, 9, 13, 15, 15, 15,
     3, 4, 6, 10, 14, 12, 12, 12,
     5, 6, 9, 14, 12, 12, 12, 12,
     9, 10, 14, 12, 12, 12, 12, 12,
     13, 14, 12, 12, 12, 12, 12, 12,
     15, 12, 12, 12, 12, 12, 12, 12,
     15, 12, 12, 12, 12, 12, 12, 12,
     15, 12, 12, 12, 12, 12, 12, 12},
    // level 11
    {1, 1, 2, 4, 7, 8, 8, 8,
     1, 2, 3, 5, 8, 8, 8, 8,
     2, 3, 4, 8, 8, 8, 8, 8,
     4, 5, 8, 8, 8, 8, 8, 8,
     7, 8, 8, 8, 8, 8, 8, 8,
     8, 8, 8, 8, 8, 8, 8, 8,
     8, 8, 8, 8, 8, 8, 8, 8,
     8, 8, 8, 8, 8, 8, 8, 8},
    // level 12
    {1, 1, 1, 1, 2, 3, 3, 3,
     1, 1, 1, 2, 3, 3, 3, 3,
     1, 1, 1, 3, 3, 3, 3, 3,
     1, 2, 3, 3, 3, 3, 3, 3,
     2, 3, 3, 3, 3, 3, 3, 3,
     3, 3, 3, 3, 3, 3, 3, 3,
     3, 3, 3, 3, 3, 3, 3, 3,
     3, 3, 3, 3, 3, 3, 3, 3},
};
// Maps a zig-zag position to row * 8 + column. Position 2 gives 8, which is row 1, column 0. The
// transposed order and the vector shuffles are derived from this table at compile time.
constexpr uint8_t kEncoderZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// sqrt(2) * cos(k * pi / 16), and 1 for k = 0.
constexpr float kAAN[8] = {1.0f, 1.3870399f, 1.306563f, 1.1758755f, 1.0f, 0.78569496f, 0.5411951f, 0.27589938f};

// The zig-zag order over a column-major block (what the vector forms produce).
struct TransposedZigZag {
  // Position in the column-major block of the k-th zig-zag coefficient.
  uint8_t index[64];
  constexpr TransposedZigZag() : index() {
    // Swaps row and column of the natural index. For k = 7 the natural index is 10 (row 1, column
    // 2), which becomes 2 * 8 + 1 = 17.
    for (int k = 0; k < 64; ++k) index[k] = uint8_t((kEncoderZigZag[k] % 8) * 8 + kEncoderZigZag[k] / 8);
  }
};
constexpr TransposedZigZag kZigZagT;

// Odd-part products are summed in units of 1/256 and rounded once: (x + 127) >> 8.
inline int32_t Round8(int32_t x) { return (x + 127) >> 8; }

// One eight-point AAN pass; xs and ys are the strides between input and output elements, so the
// same code runs down columns (8) or along rows (1). The outputs are not true DCT values: after
// two passes they still carry kAAN[u] * kAAN[v] * 8, which PrepareQuantSlot folds into the
// divisors. ButterflySSE2 and ButterflyAVX2 repeat these integer steps, so a changed constant or
// rounding must be changed in all three, or the output would depend on the CPU.
inline void Butterfly(const int32_t* x, int xs, int32_t* y, int ys) {
  // Mirror pairs: the sums feed the even outputs and the differences feed the odd ones. All inputs
  // are read here, before the first write to y.
  const int32_t t07 = x[0] + x[7 * xs], d07 = x[0] - x[7 * xs];
  const int32_t t16 = x[xs] + x[6 * xs], d16 = x[xs] - x[6 * xs];
  const int32_t t25 = x[2 * xs] + x[5 * xs], d25 = x[2 * xs] - x[5 * xs];
  const int32_t t34 = x[3 * xs] + x[4 * xs], d34 = x[3 * xs] - x[4 * xs];
  const int32_t a = t07 + t34, b = t07 - t34, c = t16 + t25, e = t16 - t25;
  const int32_t p = d34 + d25, q = d25 + d16, r = d16 + d07;
  // The multipliers below are in units of 1/256: 181 is about 0.7071, 98 about 0.3827, 139 about
  // 0.5412 and 334 about 1.3066.
  const int32_t z1 = Round8((b + e) * 181);
  // Left unrounded, unlike z1, because it is added to z2 or z4 first and the sum is then rounded
  // once. Rounding each product separately would give different low bits.
  const int32_t z3 = q * 181;
  const int32_t z5 = (p - r) * 98;
  const int32_t z2 = z5 + p * 139;
  const int32_t z4 = z5 + r * 334;
  y[0] = a + c;
  y[4 * ys] = a - c;
  y[2 * ys] = b + z1;
  y[6 * ys] = b - z1;
  y[ys] = d07 + Round8(z3 + z4);
  y[7 * ys] = d07 + Round8(z3 - z4);
  // The rounded sum is subtracted, which is not the same as adding the rounded negative sum, since
  // Round8 sends exact halves downwards: Round8(128) is 0 but Round8(-128) is -1. Keep the sign
  // where it is.
  y[3 * ys] = d07 - Round8(z2 + z3);
  y[5 * ys] = d07 + Round8(z2 - z3);
}

#ifdef DEXJPEG_ENCODER_X86

// ---- SSE2: four 32-bit lanes, each 8x8 pass done in two halves.

inline __m128i Mul32(__m128i a, __m128i b) {
  // SSE2 has no multiply that keeps the low 32 bits of four lanes. This one multiplies lanes 0 and
  // 2 into 64-bit products, and the next line does lanes 1 and 3 after shifting them down. The
  // multiply is unsigned, but the low 32 bits of a product are the same for signed operands.
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  // 0x08 moves the low halves of the two products into lanes 0 and 1, and the unpack interleaves
  // even and odd results back into the original lane order.
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// Round8 on each lane. The shift has to be arithmetic so that negative values round as they do in
// the plain form.
inline __m128i Round8V(__m128i x) { return _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(127)), 8); }

// Butterfly on four independent columns at once: x[k] holds element k of each of them, so the
// strides of the plain form are not needed.
inline void ButterflySSE2(const __m128i* x, __m128i* y) {
  const __m128i t07 = _mm_add_epi32(x[0], x[7]), d07 = _mm_sub_epi32(x[0], x[7]);
  const __m128i t16 = _mm_add_epi32(x[1], x[6]), d16 = _mm_sub_epi32(x[1], x[6]);
  const __m128i t25 = _mm_add_epi32(x[2], x[5]), d25 = _mm_sub_epi32(x[2], x[5]);
  const __m128i t34 = _mm_add_epi32(x[3], x[4]), d34 = _mm_sub_epi32(x[3], x[4]);
  const __m128i a = _mm_add_epi32(t07, t34), b = _mm_sub_epi32(t07, t34);
  const __m128i c = _mm_add_epi32(t16, t25), e = _mm_sub_epi32(t16, t25);
  const __m128i p = _mm_add_epi32(d34, d25), q = _mm_add_epi32(d25, d16), r = _mm_add_epi32(d16, d07);
  const __m128i k181 = _mm_set1_epi32(181);
  const __m128i z1 = Round8V(Mul32(_mm_add_epi32(b, e), k181));
  const __m128i z3 = Mul32(q, k181);
  const __m128i z5 = Mul32(_mm_sub_epi32(p, r), _mm_set1_epi32(98));
  const __m128i z2 = _mm_add_epi32(z5, Mul32(p, _mm_set1_epi32(139)));
  const __m128i z4 = _mm_add_epi32(z5, Mul32(r, _mm_set1_epi32(334)));
  y[0] = _mm_add_epi32(a, c);
  y[4] = _mm_sub_epi32(a, c);
  y[2] = _mm_add_epi32(b, z1);
  y[6] = _mm_sub_epi32(b, z1);
  y[1] = _mm_add_epi32(d07, Round8V(_mm_add_epi32(z3, z4)));
  y[7] = _mm_add_epi32(d07, Round8V(_mm_sub_epi32(z3, z4)));
  y[3] = _mm_sub_epi32(d07, Round8V(_mm_add_epi32(z2, z3)));
  y[5] = _mm_add_epi32(d07, Round8V(_mm_sub_epi32(z2, z3)));
}

// Transposes a 4x4 matrix in place: 32-bit unpacks pair up the rows, then 64-bit unpacks join the
// pairs into columns.
inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

// The vertical pass runs first, on the left and right halves of the block. A transpose then lets
// the same butterfly do the horizontal pass. The result is not transposed back, so it stays
// column-major, and both the reciprocals and the final reordering are taken in that layout.
void ForwardDCTQuantizeSSE2(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out) {
  // lo[k] / hi[k]: row k, columns 0..3 / 4..7.
  __m128i lo[8], hi[8];
  for (int k = 0; k < 8; ++k) {
    // Unaligned load, so the caller's samples need no special alignment.
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8 * k));
    // Sign extension without SSE4.1: doubling a word puts it in the upper half of its 32-bit lane,
    // and the arithmetic shift brings it down with its sign. 0xFF00 becomes 0xFF00FF00, then -256.
    lo[k] = _mm_srai_epi32(_mm_unpacklo_epi16(row, row), 16);
    hi[k] = _mm_srai_epi32(_mm_unpackhi_epi16(row, row), 16);
  }
  __m128i ylo[8], yhi[8];
  ButterflySSE2(lo, ylo);
  ButterflySSE2(hi, yhi);
  // After the transposes, xlo[c] / xhi[c] hold column c of rows 0..3 / 4..7.
  Transpose4(ylo[0], ylo[1], ylo[2], ylo[3]);
  // The lower left quarter. Each quarter is transposed on its own; the off-diagonal ones change
  // places when xlo and xhi are put together.
  Transpose4(ylo[4], ylo[5], ylo[6], ylo[7]);
  Transpose4(yhi[0], yhi[1], yhi[2], yhi[3]);
  Transpose4(yhi[4], yhi[5], yhi[6], yhi[7]);
  // Columns 0..3 come from the left half and 4..7 from the right, both at vertical frequencies
  // 0..3.
  const __m128i xlo[8] = {ylo[0], ylo[1], ylo[2], ylo[3], yhi[0], yhi[1], yhi[2], yhi[3]};
  const __m128i xhi[8] = {ylo[4], ylo[5], ylo[6], ylo[7], yhi[4], yhi[5], yhi[6], yhi[7]};
  ButterflySSE2(xlo, lo);
  ButterflySSE2(xhi, hi);
  // lo[v] / hi[v]: horizontal frequency v at vertical frequencies 0..3 / 4..7.
  alignas(16) int16_t columnMajor[64];
  // Adding 32767 before the shift by 16 rounds to nearest with exact halves going down: 1.5
  // becomes 1 and -1.5 becomes -2. The other forms use the same bias.
  const __m128i bias = _mm_set1_epi32(32767);
  for (int v = 0; v < 8; ++v) {
    // Row v of the transposed reciprocals lines up with lo[v] and hi[v]. The loads below are
    // aligned, so slot.transposed has to start on a 16-byte boundary; each step of v then moves by
    // 32 bytes and keeps that.
    const __m128i* recip = reinterpret_cast<const __m128i*>(slot.transposed + 8 * v);
    const __m128i a = _mm_srai_epi32(_mm_add_epi32(Mul32(Round8V(lo[v]), _mm_load_si128(recip)), bias), 16);
    const __m128i b = _mm_srai_epi32(_mm_add_epi32(Mul32(Round8V(hi[v]), _mm_load_si128(recip + 1)), bias), 16);
    _mm_store_si128(reinterpret_cast<__m128i*>(columnMajor + 8 * v), _mm_packs_epi32(a, b));
  }
  // The block is column-major here, so the transposed zig-zag is needed; kEncoderZigZag would swap
  // horizontal and vertical frequencies.
  for (int k = 0; k < 64; ++k) out[k] = columnMajor[kZigZagT.index[k]];
}

// ---- AVX2: one row of eight 32-bit lanes.

DEXJPEG_AVX2 inline __m256i Round8W(__m256i x) {
  return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(127)), 8);
}

// The steps of Butterfly on eight columns at once. The 32-bit multiply keeps the low half of each
// product, as the plain int32_t arithmetic does.
DEXJPEG_AVX2 inline void ButterflyAVX2(const __m256i* x, __m256i* y) {
  const __m256i t07 = _mm256_add_epi32(x[0], x[7]), d07 = _mm256_sub_epi32(x[0], x[7]);
  const __m256i t16 = _mm256_add_epi32(x[1], x[6]), d16 = _mm256_sub_epi32(x[1], x[6]);
  const __m256i t25 = _mm256_add_epi32(x[2], x[5]), d25 = _mm256_sub_epi32(x[2], x[5]);
  const __m256i t34 = _mm256_add_epi32(x[3], x[4]), d34 = _mm256_sub_epi32(x[3], x[4]);
  const __m256i a = _mm256_add_epi32(t07, t34), b = _mm256_sub_epi32(t07, t34);
  const __m256i c = _mm256_add_epi32(t16, t25), e = _mm256_sub_epi32(t16, t25);
  const __m256i p = _mm256_add_epi32(d34, d25), q = _mm256_add_epi32(d25, d16);
  const __m256i r = _mm256_add_epi32(d16, d07);
  const __m256i k181 = _mm256_set1_epi32(181);
  const __m256i z1 = Round8W(_mm256_mullo_epi32(_mm256_add_epi32(b, e), k181));
  const __m256i z3 = _mm256_mullo_epi32(q, k181);
  const __m256i z5 = _mm256_mullo_epi32(_mm256_sub_epi32(p, r), _mm256_set1_epi32(98));
  const __m256i z2 = _mm256_add_epi32(z5, _mm256_mullo_epi32(p, _mm256_set1_epi32(139)));
  const __m256i z4 = _mm256_add_epi32(z5, _mm256_mullo_epi32(r, _mm256_set1_epi32(334)));
  y[0] = _mm256_add_epi32(a, c);
  y[4] = _mm256_sub_epi32(a, c);
  y[2] = _mm256_add_epi32(b, z1);
  y[6] = _mm256_sub_epi32(b, z1);
  y[1] = _mm256_add_epi32(d07, Round8W(_mm256_add_epi32(z3, z4)));
  y[7] = _mm256_add_epi32(d07, Round8W(_mm256_sub_epi32(z3, z4)));
  y[3] = _mm256_sub_epi32(d07, Round8W(_mm256_add_epi32(z2, z3)));
  y[5] = _mm256_add_epi32(d07, Round8W(_mm256_sub_epi32(z2, z3)));
}

// Full 8x8 transpose. The 256-bit unpacks work within each 128-bit half, so u0 holds column 0 of
// rows 0..3 in its low half and column 4 in its high half. The last step joins such halves with
// those of rows 4..7: 0x20 takes the low halves (columns 0..3), 0x31 the high ones (columns 4..7).
DEXJPEG_AVX2 inline void Transpose8(const __m256i* r, __m256i* c) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  c[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  c[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  c[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  c[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  c[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  c[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  c[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  c[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// The transform and quantisation; `packed[i]` receives horizontal
// frequencies 2i and 2i + 1 at vertical frequencies 0..7 (column-major).
DEXJPEG_AVX2 inline void TransformAVX2(const int16_t* samples, const EncoderQuantSlot& slot, __m256i packed[4]) {
  __m256i rows[8], y[8], columns[8];
  for (int k = 0; k < 8; ++k)
    rows[k] = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8 * k)));
  ButterflyAVX2(rows, y);
  // Turns the vertical result round so that the second butterfly runs along the rows. As in the
  // SSE2 form, the output stays column-major.
  Transpose8(y, columns);
  ButterflyAVX2(columns, y);
  const __m256i bias = _mm256_set1_epi32(32767);
  for (int v = 0; v < 8; v += 2) {
    // Aligned 256-bit loads, so slot.transposed must start on a 32-byte boundary here, stricter
    // than in the SSE2 form.
    const __m256i* recip = reinterpret_cast<const __m256i*>(slot.transposed + 8 * v);
    const __m256i a = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(Round8W(y[v]), _mm256_load_si256(recip)), bias), 16);
    const __m256i b = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(Round8W(y[v + 1]), _mm256_load_si256(recip + 1)), bias), 16);
    // The pack works per 128-bit half and leaves the order a low, b low, a high, b high. 0xD8
    // swaps the two middle quarters, so a fills the low half and b the high half.
    packed[v / 2] = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
  }
}

// The zig-zag order by byte shuffles: eight coefficients of the output at a
// time, each gathered from the few eight-coefficient parts of the
// column-major block that hold them (a shuffle byte of 0x80 gives zero)
// and or-ed together.
struct ZigZagShuffles {
  // Number of parts that contribute to each group of eight outputs; only the first count[o]
  // entries of part[o] and pick[o] are meaningful.
  int count[8] = {};
  int part[8][8] = {};
  alignas(16) uint8_t pick[8][8][16] = {};
  // Output group 0 takes column-major positions 0, 8, 1, 2, 9, 16, 24, 17, which lie in parts 0 to
  // 3, so count[0] is 4. For part 1, position 8 goes to output 1 and position 9 to output 4: bytes
  // 2 and 3 of the mask are 0 and 1, bytes 8 and 9 are 2 and 3, and the rest are 0x80.
  constexpr ZigZagShuffles() {
    for (int o = 0; o < 8; ++o)
      for (int p = 0; p < 8; ++p) {
        bool used = false;
        uint8_t bytes[16] = {};
        for (int k = 0; k < 8; ++k) {
          // from / 8 is the part, which is the horizontal frequency, and from % 8 is the word
          // inside it. Each word needs two consecutive byte indices in the mask.
          const int from = kZigZagT.index[8 * o + k];
          const bool here = from / 8 == p;
          used = used || here;
          bytes[2 * k] = here ? uint8_t(2 * (from % 8)) : 0x80;
          bytes[2 * k + 1] = here ? uint8_t(2 * (from % 8) + 1) : 0x80;
        }
        // Parts that give nothing to this group are left out, so the kept ones are packed from
        // entry 0 and the run-time loop does no empty shuffles.
        if (!used) continue;
        for (int b = 0; b < 16; ++b) pick[o][count[o]][b] = bytes[b];
        // The count goes up only after the mask has been stored under its old value.
        part[o][count[o]++] = p;
      }
  }
};
constexpr ZigZagShuffles kZigZagShuffles;

DEXJPEG_AVX2 void ForwardDCTQuantizeAVX2(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out) {
  // The four vectors are split into eight 128-bit parts because the byte shuffle cannot move data
  // across 128-bit halves. parts[p] holds horizontal frequency p, matching the numbers in
  // kZigZagShuffles.part.
  __m256i packed[4];
  TransformAVX2(samples, slot, packed);
  __m128i parts[8];
  for (int i = 0; i < 4; ++i) {
    parts[2 * i] = _mm256_castsi256_si128(packed[i]);
    parts[2 * i + 1] = _mm256_extracti128_si256(packed[i], 1);
  }
  // Unrolled whole, the parts stay in registers.
#pragma GCC unroll 8
  for (int o = 0; o < 8; ++o) {
    // Each output word is picked by exactly one part and is zero in the others, so or-ing the
    // shuffles merges them without overlap.
    __m128i v = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int j = 0; j < kZigZagShuffles.count[o]; ++j)
      v = _mm_or_si128(v, _mm_shuffle_epi8(parts[kZigZagShuffles.part[o][j]],
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(kZigZagShuffles.pick[o][j]))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * o), v);
  }
}

// With AVX-512BW the zig-zag reordering is two word permutes.
#pragma GCC diagnostic push
// GCC 12's 256-to-512-bit insert reads an "undefined" vector it then overwrites.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Shares the transform with the AVX2 form and differs only in the reordering, so both give the
// same coefficients.
__attribute__((target("avx2,avx512f,avx512bw"))) void ForwardDCTQuantizeAVX512(const int16_t* samples,
                                                                              const EncoderQuantSlot& slot,
                                                                              int16_t* out) {
  __m256i packed[4];
  TransformAVX2(samples, slot, packed);
  const __m512i zero = _mm512_setzero_si512();
  // a holds column-major words 0..31 and b words 32..63. Both halves of the zero vector are
  // overwritten.
  const __m512i a = _mm512_inserti64x4(_mm512_inserti64x4(zero, packed[0], 0), packed[1], 1);
  const __m512i b = _mm512_inserti64x4(_mm512_inserti64x4(zero, packed[2], 0), packed[3], 1);
  // The permute uses the low five bits of an index as the word number and the next bit to choose
  // between a and b, so positions 0..63 serve directly. Output 14 has index 32, which is word 0 of
  // b.
  alignas(64) static const uint16_t kIndex[64] = {
#define Z(k) kZigZagT.index[k]
      Z(0),  Z(1),  Z(2),  Z(3),  Z(4),  Z(5),  Z(6),  Z(7),  Z(8),  Z(9),  Z(10), Z(11), Z(12),
      Z(13), Z(14), Z(15), Z(16), Z(17), Z(18), Z(19), Z(20), Z(21), Z(22), Z(23), Z(24), Z(25),
      Z(26), Z(27), Z(28), Z(29), Z(30), Z(31), Z(32), Z(33), Z(34), Z(35), Z(36), Z(37), Z(38),
      Z(39), Z(40), Z(41), Z(42), Z(43), Z(44), Z(45), Z(46), Z(47), Z(48), Z(49), Z(50), Z(51),
      Z(52), Z(53), Z(54), Z(55), Z(56), Z(57), Z(58), Z(59), Z(60), Z(61), Z(62), Z(63)};
#undef Z
  const __m512i lo = _mm512_permutex2var_epi16(a, _mm512_load_si512(kIndex), b);
  // The second half of the index table starts 64 bytes in, so the aligned load still holds.
  const __m512i hi = _mm512_permutex2var_epi16(a, _mm512_load_si512(kIndex + 32), b);
  _mm512_storeu_si512(out, lo);
  _mm512_storeu_si512(out + 32, hi);
}
#pragma GCC diagnostic pop

#endif  // DEXJPEG_ENCODER_X86

// Form in use, or -1 until one is chosen. Relaxed order is enough because no other data is
// published through it, and first callers that race work out the same value.
std::atomic<int> gForm{-1};

}  // namespace

// Must run after slot->table is filled and again whenever it changes, since the transforms read
// only the derived reciprocals. The table is indexed row by row, not in zig-zag order, and its
// entries must not be zero, as the reciprocal would then be infinite and could not be converted to
// an integer.
void PrepareQuantSlot(EncoderQuantSlot* slot) {
  for (int j = 0; j < 64; ++j) {
    const int u = j / 8, v = j % 8;
    // Folds the scale left by the two AAN passes into the quantiser step. A first entry of 16
    // gives 1 * 1 * 8 * 16 = 128, and so a reciprocal of 65536 / 128 = 512.
    const float d = kAAN[u] * kAAN[v] * 8.0f * slot->table[j];
    slot->divisors[j] = d;
    const float reciprocal = 65536.0f / d;
    // Rounded to nearest, in units of 1/65536. The integer forms multiply by this in place of a
    // division.
    slot->reciprocals[j] = int32_t(double(reciprocal) + 0.5);
    // The same value at the column-major position, for the vector forms. Both arrays must hold
    // equal values or the forms would disagree.
    slot->transposed[v * 8 + u] = slot->reciprocals[j];
  }
}

// Reference form in portable C++. A flat block of value 200 has samples (200 - 128) * 256 = 18432;
// the two passes sum them to 64 * 18432 = 1179648, Round8 gives 4608, and with a first table entry
// of 16 the result is (4608 * 512 + 32767) >> 16 = 36. The other 63 coefficients are 0.
void ForwardDCTQuantizePlain(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out) {
  int32_t in[64], columns[64], rows[64];
  for (int i = 0; i < 64; ++i) in[i] = samples[i];
  // Columns first, then rows, as in the vector forms. Each pass rounds, so the other order could
  // change low bits.
  for (int c = 0; c < 8; ++c) Butterfly(in + c, 8, columns + c, 8);
  for (int r = 0; r < 8; ++r) Butterfly(columns + 8 * r, 1, rows + 8 * r, 1);
  int16_t natural[64];
  for (int j = 0; j < 64; ++j) natural[j] = int16_t((Round8(rows[j]) * slot.reciprocals[j] + 32767) >> 16);
  for (int k = 0; k < 64; ++k) out[k] = natural[kEncoderZigZag[k]];
}

// Forms are numbered so that a CPU able to run one can also run those below it: 0 plain, 1 SSE2, 2
// AVX2, 3 AVX-512. SetForwardDCTForm relies on this order when it limits a request.
int BestForwardDCTForm() {
#ifdef DEXJPEG_ENCODER_X86
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return 1;
  // The AVX-512 form needs both features: the word permute belongs to BW, the wide loads, stores
  // and inserts to F.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? 3 : 2;
#else
  return 0;
#endif
}

int ForwardDCTForm() {
  // Detection runs only while the value is still -1; later calls cost one load.
  int form = gForm.load(std::memory_order_relaxed);
  if (form < 0) {
    form = BestForwardDCTForm();
    gForm.store(form, std::memory_order_relaxed);
  }
  return form;
}

// Forces a form, for instance to compare them. A negative number or one above what the CPU
// supports selects the best form: where the best is 2, a request for 3 gives 2, while 1 and 0 are
// kept.
void SetForwardDCTForm(int form) {
  const int best = BestForwardDCTForm();
  gForm.store(form < 0 || form > best ? best : form, std::memory_order_relaxed);
}

// The returned pointer is fixed, so a later SetForwardDCTForm does not affect a caller that
// already holds one.
ForwardDCTFunction SelectForwardDCT() {
#ifdef DEXJPEG_ENCODER_X86
  switch (ForwardDCTForm()) {
    case 3: return ForwardDCTQuantizeAVX512;
    case 2: return ForwardDCTQuantizeAVX2;
    case 1: return ForwardDCTQuantizeSSE2;
    default: break;
  }
#endif
  // Reached for form 0 on x86 and for all other platforms.
  return ForwardDCTQuantizePlain;
}

// Looks up the form on each call; a loop over many blocks can fetch the pointer once from
// SelectForwardDCT instead. The slot must have been through PrepareQuantSlot, and out receives 64
// coefficients in zig-zag order.
void ForwardDCTQuantize(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out) {
  SelectForwardDCT()(samples, slot, out);
}

}  // namespace DexJPEG::Impl
