// VectorAvx2.cpp - the AVX2 forms of the memory, decimation and resampling kernels.
//
// Everything after the target pragma (an attribute region under clang) is compiled for AVX2 and has internal
// linkage, so no AVX2 code can stand in for a shared inline function; the
// tables only point here when the processor runs AVX2.
#include "formats/kernels/core/VectorTraits.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <atomic>
#include <memory>
#include <new>
#include <string.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace BNKernels {
namespace {

struct Avx2 {
  using R = __m256i;
  static constexpr int N = 32;
  static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
  static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
  static void Stream(void* p, R v) { _mm256_stream_si256(static_cast<R*>(p), v); }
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
  static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static constexpr bool kMulHrs = true;
  static R MulHrs16(R a, R b) { return _mm256_mulhrs_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R Madd16(R a, R b) { return _mm256_madd_epi16(a, b); }
  static R Sra32(R a, int n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Srl32(R a, int n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Sll32(R a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  static R PackS32(R a, R b) { return _mm256_packs_epi32(a, b); }
  static R PackU16(R a, R b) { return _mm256_packus_epi16(a, b); }
  static R Mul32(R a, R b) { return _mm256_mullo_epi32(a, b); }
  // Windows at st[0], st[step] | st[2 step], st[3 step].
  static R Windows64(const uint8_t* s, const int32_t* st, int step) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Sse2::Windows64(s, st, step)),
                                   Sse2::Windows64(s, st + 2 * step, step), 1);
  }
  static R Sad(R a) { return _mm256_sad_epu8(a, Zero()); }
  static R MulU32(R a, R b) { return _mm256_mul_epu32(a, b); }
  static R Srl64(R a, int n) { return _mm256_srl_epi64(a, _mm_cvtsi32_si128(n)); }
  static R Sll64(R a, int n) { return _mm256_sll_epi64(a, _mm_cvtsi32_si128(n)); }
  static void StoreQuarter(uint8_t* d, R v) {
    const R w = PackS32(v, v), b = PackU16(w, w);
    const __m128i both = _mm_unpacklo_epi32(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), both);
  }
  static void Interleave(R a, R b, R c, R d, R out[4]) {
    const R abLo = Lo8(a, b), abHi = Hi8(a, b), cdLo = Lo8(c, d), cdHi = Hi8(c, d);
    const R x0 = Lo16(abLo, cdLo), x1 = Hi16(abLo, cdLo), x2 = Lo16(abHi, cdHi), x3 = Hi16(abHi, cdHi);
    out[0] = _mm256_permute2x128_si256(x0, x1, 0x20);
    out[1] = _mm256_permute2x128_si256(x2, x3, 0x20);
    out[2] = _mm256_permute2x128_si256(x0, x1, 0x31);
    out[3] = _mm256_permute2x128_si256(x2, x3, 0x31);
  }
  // Each lane's bytes grouped by channel, then the groups of four gathered
  // across the vectors and put in order.
  static void DeInterleave(const R v[4], R out[4]) {
    const R byChannel = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    const R t0 = _mm256_shuffle_epi8(v[0], byChannel), t1 = _mm256_shuffle_epi8(v[1], byChannel);
    const R t2 = _mm256_shuffle_epi8(v[2], byChannel), t3 = _mm256_shuffle_epi8(v[3], byChannel);
    const R u0 = _mm256_unpacklo_epi32(t0, t1), u1 = _mm256_unpackhi_epi32(t0, t1);
    const R u2 = _mm256_unpacklo_epi32(t2, t3), u3 = _mm256_unpackhi_epi32(t2, t3);
    const R order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    out[0] = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(u0, u2), order);
    out[1] = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(u0, u2), order);
    out[2] = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(u1, u3), order);
    out[3] = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(u1, u3), order);
  }
  static R Channel(const R v[4], int k) {
    const R mask = Set32(0xFF);
    const __m128i n = _mm_cvtsi32_si128(8 * k);
    const R p0 = And(_mm256_srl_epi32(v[0], n), mask), p1 = And(_mm256_srl_epi32(v[1], n), mask);
    const R p2 = And(_mm256_srl_epi32(v[2], n), mask), p3 = And(_mm256_srl_epi32(v[3], n), mask);
    const R packed = PackU16(PackS32(p0, p1), PackS32(p2, p3));
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
};

#include "formats/kernels/memory/MemoryVector.inc"
#include "formats/kernels/resample/ResampleVector.inc"

// Horizontal resampling with 2 taps, sixteen outputs at a time. Each group
// of sixteen is read through two vectors of two 16-byte windows each: where
// the sources of eight consecutive outputs lie within 16 bytes (enlarging),
// one window per eight outputs serves both vectors; else (reducing by up to
// about four) one window per four outputs. A byte shuffle turns the windows
// into each output's sample pair and one multiply-add applies its weight
// pair. The groups' windows, shuffles and weight pairs are worked out once
// per call, for the whole row, and used for every row; groups whose
// windows would not fit, and the last outputs, are done one by one.
struct alignas(32) H2Group {
  uint8_t mask[2][32];
  uint32_t pairs[2][8];
  int32_t at[4];  // window starts: x low and high, y low and high
  int32_t column;  // of the first output
  bool fits;
};

// Lays out one group of sixteen outputs; false when a window would leave
// the row's samples read (minStart to maxStart + 1) or an output's pair
// would leave its window. A window near the row's end starts early enough
// to end with it.
bool PlanH2Group(H2Group& g, const int32_t* st, const uint8_t* ph, const int16_t* weights, int32_t minStart,
                 int32_t maxStart) {
  // Output q of the group goes to vector q/4 % 2, lane q/8, place q % 4 of it.
  auto minOf = [&](int from, int count) {
    int32_t m = st[from];
    for (int q = 1; q < count; ++q) m = st[from + q] < m ? st[from + q] : m;
    return m;
  };
  const int32_t wideLo = minOf(0, 8), wideHi = minOf(8, 8);
  bool wide = true;
  for (int q = 0; q < 16 && wide; ++q) wide = int64_t(st[q]) - (q < 8 ? wideLo : wideHi) <= 14;
  if (wide) {
    g.at[0] = g.at[2] = wideLo, g.at[1] = g.at[3] = wideHi;
  } else {
    g.at[0] = minOf(0, 4), g.at[2] = minOf(4, 4), g.at[1] = minOf(8, 4), g.at[3] = minOf(12, 4);
  }
  for (int k = 0; k < 4; ++k) {
    if (int64_t(g.at[k]) + 14 > maxStart) g.at[k] = static_cast<int32_t>(int64_t(maxStart) - 14);
    if (g.at[k] < minStart) return false;
  }
  for (int q = 0; q < 16; ++q) {
    const int v = (q / 4) % 2, lane = q / 8, place = q % 4;
    const int64_t off = int64_t(st[q]) - g.at[2 * v + lane];
    if (off < 0 || off > 14) return false;
    uint8_t* m = g.mask[v] + 16 * lane + 4 * place;
    m[0] = static_cast<uint8_t>(off), m[1] = 0x80, m[2] = static_cast<uint8_t>(off + 1), m[3] = 0x80;
    const int16_t* w = weights + ph[q] * 2;
    g.pairs[v][4 * lane + place] = uint16_t(w[0]) | uint32_t(uint16_t(w[1])) << 16;
  }
  return true;
}

inline __m256i Windows(const uint8_t* s, int32_t lo, int32_t hi) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + lo));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + hi));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

void Avx2ResampleH2(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, const int16_t* weights) {
  // Whole groups, and one more over the last sixteen outputs when the row
  // does not divide into groups: it writes some outputs again, with the
  // same values.
  const int32_t whole = columns / 16, groups = whole + (columns % 16 != 0 && whole > 0);
  std::unique_ptr<H2Group[]> plan(groups > 0 ? new (std::nothrow) H2Group[size_t(groups)] : nullptr);
  if (!plan)
    return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, 2, weights);
  int32_t minStart = starts[0], maxStart = starts[0];
  for (int32_t j = 1; j < columns; ++j) {
    minStart = starts[j] < minStart ? starts[j] : minStart;
    maxStart = starts[j] > maxStart ? starts[j] : maxStart;
  }
  for (int32_t gi = 0; gi < groups; ++gi) {
    const int32_t j = gi < whole ? 16 * gi : columns - 16;
    plan[gi].column = j;
    plan[gi].fits = PlanH2Group(plan[gi], starts + j, phases + j, weights, minStart, maxStart);
  }
  auto one = [&](const uint8_t* s, int32_t j) {
    return Resampled8(WeightedSum8(s + starts[j], 1, weights + phases[j] * 2, 2));
  };
  const __m256i round = _mm256_set1_epi32(8192);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + ptrdiff_t(r) * srcRowBytes;
    const uint8_t* next = r + 1 < rows ? s + srcRowBytes : s;  // fetched while this row is worked out
    uint8_t* d = dst + ptrdiff_t(r) * dstRowBytes;
    // Outputs over this row's samples rule out writing twice.
    const bool overlaps = !Apart(d, size_t(columns), s + minStart, size_t(int64_t(maxStart) - minStart + 2));
    const int32_t count = overlaps ? whole : groups;
    for (int32_t gi = 0; gi < count; ++gi) {
      const H2Group& g = plan[gi];
      uint8_t* out = d + g.column;
      _mm_prefetch(reinterpret_cast<const char*>(next + g.at[0]), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(next + g.at[3] + 15), _MM_HINT_T0);
      if (!g.fits) {
        for (int q = 0; q < 16; ++q) out[q] = one(s, g.column + q);
        continue;
      }
      const __m256i* m = reinterpret_cast<const __m256i*>(g.mask);
      const __m256i* w = reinterpret_cast<const __m256i*>(g.pairs);
      const __m256i x = _mm256_shuffle_epi8(Windows(s, g.at[0], g.at[1]), _mm256_load_si256(m));
      const __m256i y = _mm256_shuffle_epi8(Windows(s, g.at[2], g.at[3]), _mm256_load_si256(m + 1));
      const __m256i vx = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(x, _mm256_load_si256(w)), round), 14);
      const __m256i vy = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(y, _mm256_load_si256(w + 1)), round), 14);
      const __m256i words = _mm256_packs_epi32(vx, vy);  // outputs 0-7 | 8-15
      const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    }
    for (int32_t j = count == groups && groups > whole ? columns : 16 * whole; j < columns; ++j) d[j] = one(s, j);
  }
}

// Horizontal resampling: by columns where it can, else eight outputs at a time: each tap pair of the eight
// outputs is gathered as 32-bit words, its weight pairs likewise.
void Avx2ResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                   const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                   const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  if (taps < 2) return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, taps, weights);
  if (taps == 2)
    return Avx2ResampleH2(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), rows, columns, starts, phases,
                          srcRowBytes, dstRowBytes, weights);
  if (VResampleHByColumns<Avx2>(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), rows, columns, starts,
                               phases, srcRowBytes, dstRowBytes, taps, weights))
    return;
  const int32_t first = 1 - taps / 2;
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
        const __m256i pair = _mm256_or_si256(_mm256_and_si256(x, lowByte), _mm256_and_si256(_mm256_slli_epi32(x, 8), thirdByte));
        __m256i w;
        if (k + 1 < taps) {
          w = _mm256_i32gather_epi32(w32, _mm256_add_epi32(wBase, _mm256_set1_epi32(k)), 2);
        } else {  // the last of an odd count: its weight alone, read without passing the row's end
          w = _mm256_srli_epi32(_mm256_i32gather_epi32(w32, _mm256_add_epi32(wBase, _mm256_set1_epi32(k - 1)), 2), 16);
        }
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pair, w));
      }
      const __m256i v = _mm256_srai_epi32(acc, 14);
      const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
      const __m256i bytes = _mm256_packus_epi16(words, words);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), _mm256_castsi256_si128(bytes));
    }
    for (; j < columns; ++j) d[j] = Resampled8(WeightedSum8(s + starts[j] + first, 1, weights + phases[j] * taps, taps));
  }
}

}  // namespace

const MemoryForms kMemoryAvx2 = MakeMemoryForms<Avx2>("avx2");
const ResampleForms kResampleAvx2 = {"avx2", &VDecimateH<Avx2>, &VDecimateV<Avx2>, &Avx2ResampleH, &VResampleV<Avx2>};

}  // namespace BNKernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The same forms again for processors that also run AVX-512, compiled for
// it so that the four-plane interleave streams each pair of cache lines
// with two whole-line stores, without asking for its planes ahead: so it
// moves a 6000 x 4000 picture some 3 % faster than with half-line stores
// and the planes asked for, while other cores load the memory (asked for,
// the planes slow the whole-line stores down to the same).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f")
#endif

namespace BNKernels {
namespace {
namespace lines {

struct Avx2Lines : Avx2 {
  /// Streamed stores start on multiples of a cache line.
  static constexpr int kLine = 64;
  /// The processor's own prefetch keeps up with these stores.
  static constexpr int32_t kStreamAhead = 0;
  /// px[0..3], 128 bytes from d (a multiple of kLine), stored around the
  /// cache as two whole lines.
  static void StreamLines(uint8_t* d, const R px[4]) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(d), Line(px[0], px[1]));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(d + kLine), Line(px[2], px[3]));
  }
  /// lo then hi as one 64-byte vector.
  static __m512i Line(R lo, R hi) {
    const __m512i wide = _mm512_castsi256_si512(lo);
    return _mm512_mask_inserti64x4(wide, __mmask8(0xFF), wide, hi, 1);
  }
};

#include "formats/kernels/memory/MemoryVector.inc"

}  // namespace lines
}  // namespace

const MemoryForms kMemoryAvx2Lines = lines::MakeMemoryForms<lines::Avx2Lines>("avx2, whole-line streams");

}  // namespace BNKernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
