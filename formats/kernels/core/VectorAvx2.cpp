// VectorAvx2.cpp - the AVX2 forms of the memory, decimation and resampling kernels.
//
// Everything after the target pragma (an attribute region under clang) is compiled for AVX2 and has internal
// linkage, so no AVX2 code can stand in for a shared inline function; the
// tables only point here when the processor runs AVX2.
#include "formats/kernels/core/VectorTraits.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <string.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace BNKernels {
namespace {

// Implements 32-byte vector operations, two horizontal resamplers, and the tables that expose them
// beside the templates instantiated on this struct. Avx2ResampleH is the entry for horizontal
// work: it drops empty sizes, hands fewer than two taps to the reference routine and two taps to
// Avx2ResampleH2, and runs larger counts with gathers. Both resamplers treat weights as having 14
// fraction bits, add half before shifting, and finish outputs that do not suit a vector read with
// the scalar helpers. Unpacks and packs work within each 128-bit half, so results needed in memory
// order take a lane permute afterwards.
struct Avx2 {
  using R = __m256i;
  static constexpr int N = 32;
  static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
  static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
  static R Set8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static R Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static R Set32(int v) { return _mm256_set1_epi32(v); }
  static R Zero() { return _mm256_setzero_si256(); }
  static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
  static R And(R a, R b) { return _mm256_and_si256(a, b); }
  static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
  static R Lo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  static R Hi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  static R Lo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
  static R Hi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R Madd16(R a, R b) { return _mm256_madd_epi16(a, b); }
  // The count travels in a vector register, so n may be a run-time value.
  static R Sra32(R a, int n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Srl32(R a, int n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Sll32(R a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  static R PackS32(R a, R b) { return _mm256_packs_epi32(a, b); }
  static R PackU16(R a, R b) { return _mm256_packus_epi16(a, b); }
  static R Mul32(R a, R b) { return _mm256_mullo_epi32(a, b); }
  static void Interleave(R a, R b, R c, R d, R out[4]) {
    const R abLo = Lo8(a, b), abHi = Hi8(a, b), cdLo = Lo8(c, d), cdHi = Hi8(c, d);
    const R x0 = Lo16(abLo, cdLo), x1 = Hi16(abLo, cdLo), x2 = Lo16(abHi, cdHi), x3 = Hi16(abHi, cdHi);
    // The unpacks leave pixels 0-3 and 16-19 in x0, 4-7 and 20-23 in x1, and so on. Selector 0x20
    // joins two low halves and 0x31 two high halves, so out[0] gets pixels 0-7 and out[2] gets
    // 16-23.
    out[0] = _mm256_permute2x128_si256(x0, x1, 0x20);
    out[1] = _mm256_permute2x128_si256(x2, x3, 0x20);
    out[2] = _mm256_permute2x128_si256(x0, x1, 0x31);
    out[3] = _mm256_permute2x128_si256(x2, x3, 0x31);
  }
  static R Channel(const R v[4], int k) {
    const R mask = Set32(0xFF);
    const __m128i n = _mm_cvtsi32_si128(8 * k);
    const R p0 = And(_mm256_srl_epi32(v[0], n), mask), p1 = And(_mm256_srl_epi32(v[1], n), mask);
    const R p2 = And(_mm256_srl_epi32(v[2], n), mask), p3 = And(_mm256_srl_epi32(v[3], n), mask);
    // The mask has left values 0..255, so neither saturating pack can change them.
    const R packed = PackU16(PackS32(p0, p1), PackS32(p2, p3));
    // The packs leave the low-half groups of v[0..3] first and the high-half groups after them;
    // taking them alternately restores pixel order.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
};

#include "formats/kernels/memory/MemoryVector.inc"
#include "formats/kernels/resample/ResampleVector.inc"

// Horizontal resampling with 2 taps, eight outputs at a time: the pairs of
// four outputs lie within 16 bytes of the first one's start, so two 16-byte
// windows and one byte shuffle give all eight pairs. The shuffles and the
// weight pairs are worked out once per block of outputs, kept on the stack,
// and used for every row; groups that do not fit are done one by one.
void Avx2ResampleH2(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, const int16_t* weights) {
  constexpr int kBlock = 256, kGroups = kBlock / 8;
  alignas(32) uint8_t masks[kGroups][32];
  alignas(32) uint32_t pairs[kBlock];
  bool fits[kGroups];
  // Needs at least one column, which Avx2ResampleH has checked. The scan visits every start, so it
  // does not rely on them rising.
  int32_t maxStart = starts[0];
  for (int32_t j = 1; j < columns; ++j) maxStart = starts[j] > maxStart ? starts[j] : maxStart;
  const __m256i round = _mm256_set1_epi32(8192);
  for (int32_t c0 = 0; c0 < columns; c0 += kBlock) {
    const int32_t n = columns - c0 < kBlock ? columns - c0 : kBlock;
    for (int32_t j = 0; j < n; ++j) {
      const int16_t* w = weights + phases[c0 + j] * 2;
      // The casts to 16 bits stop a negative first weight from spreading its sign over the second
      // one in the upper half.
      pairs[j] = uint16_t(w[0]) | uint32_t(uint16_t(w[1])) << 16;
    }
    for (int g = 0; g < n / 8; ++g) {
      const int32_t* st = starts + c0 + 8 * g;
      // A window covers st[0] to st[0] + 15, and the furthest pair in the row ends at maxStart +
      // 1. The limit of 14 therefore keeps the load within bytes the row's own pairs reach; 64-bit
      // sums avoid overflow.
      bool ok = int64_t(st[0]) + 14 <= maxStart && int64_t(st[4]) + 14 <= maxStart;
      for (int lane = 0; lane < 2 && ok; ++lane)
        for (int q = 0; q < 4; ++q) {
          const int64_t off = int64_t(st[4 * lane + q]) - st[4 * lane];
          // Both bytes of the pair must be in the window, so 14 is the last usable offset (bytes
          // 14 and 15).
          if (off < 0 || off > 14) {
            ok = false;
            break;
          }
          uint8_t* m = masks[g] + 16 * lane + 4 * q;
          // An index with the top bit set yields zero, which widens each byte to 16 bits: offset 3
          // gives 3, 0x80, 4, 0x80.
          m[0] = static_cast<uint8_t>(off), m[1] = 0x80, m[2] = static_cast<uint8_t>(off + 1), m[3] = 0x80;
        }
      fits[g] = ok;
    }
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t* s = src + ptrdiff_t(r) * srcRowBytes;
      // Only the output moves on by c0; the starts are already positions from the beginning of the
      // source row.
      uint8_t* d = dst + ptrdiff_t(r) * dstRowBytes + c0;
      const int32_t* st = starts + c0;
      int32_t j = 0;
      for (int g = 0; g < n / 8; ++g, j += 8) {
        if (!fits[g]) {
          for (int q = 0; q < 8; ++q) d[j + q] = Resampled8(WeightedSum8(s + st[j + q], 1, weights + phases[c0 + j + q] * 2, 2));
          continue;
        }
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + st[j]));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + st[j + 4]));
        // The byte shuffle cannot cross halves, so outputs 0-3 draw on the low window and 4-7 on
        // the high one, matching how the masks were built.
        const __m256i window = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i x = _mm256_shuffle_epi8(window, _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[g])));
        const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(pairs + j));
        // Bytes 10 and 21 with weights of 8192 each sum to 253952; adding 8192 and shifting by 14
        // gives 16, so 15.5 rounds up.
        const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(x, w), round), 14);
        // The pack repeats four words in each half; 0x08 picks quarters 0 and 2, putting all eight
        // words side by side in order. The byte pack that follows clamps to 0..255.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), _mm256_castsi256_si128(bytes));
      }
      // The block size is a multiple of 8, so only the last block can leave outputs here.
      for (; j < n; ++j) d[j] = Resampled8(WeightedSum8(s + st[j], 1, weights + phases[c0 + j] * 2, 2));
    }
  }
}

// Horizontal resampling, eight outputs at a time: each tap pair of the eight
// outputs is gathered as 32-bit words, its weight pairs likewise.
void Avx2ResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                   const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                   const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  // A single tap cannot use the gather loop: its odd-count branch would fetch the weight at index
  // k - 1, which is -1 for phase 0.
  if (taps < 2) return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, taps, weights);
  if (taps == 2)
    return Avx2ResampleH2(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), rows, columns, starts, phases,
                          srcRowBytes, dstRowBytes, weights);
  // Distance from an output's start to its first tap: 4 taps cover start - 1 to start + 2, while 3
  // taps cover start to start + 2.
  const int32_t first = 1 - taps / 2;
  // Each gather reads four bytes but uses at most two. The last one runs 2 bytes past the final
  // tap for an even count and 3 for an odd one, hence the margin.
  const int32_t safe = SafeOutputs(starts, columns, taps % 2 ? 3 : 2);
  const __m256i lowByte = _mm256_set1_epi32(0xFF), thirdByte = _mm256_set1_epi32(0xFF0000);
  const __m256i vTaps = _mm256_set1_epi32(taps), vFirst = _mm256_set1_epi32(first);
  const int* w32 = reinterpret_cast<const int*>(weights);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(r) * srcRowBytes;
    const int* s32 = reinterpret_cast<const int*>(s);
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstRowBytes;
    int32_t j = 0;
    for (; j + 8 <= safe; j += 8) {
      const __m256i base = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts + j)), vFirst);
      const __m256i phase = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(phases + j)));
      const __m256i wBase = _mm256_mullo_epi32(phase, vTaps);
      __m256i acc = _mm256_set1_epi32(8192);
      for (int k = 0; k < taps; k += 2) {
        const __m256i x = _mm256_i32gather_epi32(s32, _mm256_add_epi32(base, _mm256_set1_epi32(k)), 1);
        // Spreads the first two bytes into 16-bit halves for the multiply: 0x44332211 becomes
        // 0x00220011.
        const __m256i pair = _mm256_or_si256(_mm256_and_si256(x, lowByte), _mm256_and_si256(_mm256_slli_epi32(x, 8), thirdByte));
        __m256i w;
        if (k + 1 < taps) {
          // Scale 2 makes the index count 16-bit weights, so one 32-bit fetch brings weights k and
          // k + 1.
          w = _mm256_i32gather_epi32(w32, _mm256_add_epi32(wBase, _mm256_set1_epi32(k)), 2);
        } else {  // the last of an odd count: its weight alone, read without passing the row's end
          // With 3 taps, k = 2 fetches weights 1 and 2; the shift drops weight 1 and leaves zero
          // above weight 2, which cancels the unused second byte.
          w = _mm256_srli_epi32(_mm256_i32gather_epi32(w32, _mm256_add_epi32(wBase, _mm256_set1_epi32(k - 1)), 2), 16);
        }
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pair, w));
      }
      const __m256i v = _mm256_srai_epi32(acc, 14);
      const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
      const __m256i bytes = _mm256_packus_epi16(words, words);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), _mm256_castsi256_si128(bytes));
    }
    // Takes over from wherever the vector loop stopped, with the same first-tap offset, so the two
    // paths must keep the same position rule.
    for (; j < columns; ++j) d[j] = Resampled8(WeightedSum8(s + starts[j] + first, 1, weights + phases[j] * taps, taps));
  }
}

}  // namespace

const MemoryForms kMemoryAvx2 = MakeMemoryForms<Avx2>("avx2");
// Horizontal decimation uses the reference routine; the other three entries are vector code.
const ResampleForms kResampleAvx2 = {"avx2", &RefBNDecimateH, &VDecimateV<Avx2>, &Avx2ResampleH, &VResampleV<Avx2>};

}  // namespace BNKernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
