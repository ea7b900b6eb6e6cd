// DownSampleAvx2.cpp - the AVX2 form of the two-to-one 8-bit down-sampling.
//
// Everything after the target pragma is compiled for AVX2 and has internal
// linkage but the entry point; the table only points here when the processor
// runs AVX2.
#include "formats/kernels/memory/DownSampleForms.h"

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace BNKernels {
namespace {

#include "formats/kernels/memory/DownSampleVector.inc"

// Sixty-four outputs per step, in two halves of thirty-two: each byte pair
// summed by a multiply-add against ones (at most 510, no saturation). The pack
// works per 128-bit lane, so the quarters are put back in order afterwards.
// Two independent halves per step keep more loads in flight; the walk is
// bound by memory.
// Asks for the two cache lines kPrefetchAhead bytes after p (an address
// only, never dereferenced).
constexpr uintptr_t kPrefetchAhead = 2048;
inline void PrefetchAhead(const uint8_t* p) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p) + kPrefetchAhead;
  _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(at + 64), _MM_HINT_T0);
}

void AveragePairs(const uint8_t* t, const uint8_t* b, uint8_t* d, int32_t pairs) {
  const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
  auto sums = [&](const uint8_t* p) {
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ones);
  };
  auto half = [&](int32_t j) {
    const uint8_t* tp = t + 2 * j;
    const uint8_t* bp = b + 2 * j;
    const __m256i a =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sums(tp), sums(bp)), two), 2);
    const __m256i c =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sums(tp + 32), sums(bp + 32)), two), 2);
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, c), 0xD8);
  };
  int32_t j = 0;
  for (; j + 64 <= pairs; j += 64) {
    // The two cache lines of each row a few kilobytes ahead: on a busy machine
    // the loads wait less than on the hardware prefetcher alone. Prefetches
    // past the rows' ends are harmless.
    PrefetchAhead(t + 2 * j);
    PrefetchAhead(b + 2 * j);
    const __m256i lo = half(j), hi = half(j + 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32), hi);
  }
  for (; j + 32 <= pairs; j += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), half(j));
  AveragePairsTail(t, b, d, j, pairs);
}

// Thirty-two column sums per step, the bytes of each row widened sixteen at a
// time.
inline __m256i Widen(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

void AddRows(uint16_t* sums, const uint8_t* row, int64_t rowBytes, uint32_t rows, int32_t width,
             bool first) {
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const uint8_t* r = row + x;
    __m256i lo = Widen(r), hi = Widen(r + 16);
    for (uint32_t y = 1; y < rows; ++y) {
      r += rowBytes;
      lo = _mm256_add_epi16(lo, Widen(r));
      hi = _mm256_add_epi16(hi, Widen(r + 16));
    }
    auto* p = reinterpret_cast<__m256i*>(sums + x);
    if (!first) {
      lo = _mm256_add_epi16(lo, _mm256_loadu_si256(p));
      hi = _mm256_add_epi16(hi, _mm256_loadu_si256(p + 1));
    }
    _mm256_storeu_si256(p, lo);
    _mm256_storeu_si256(p + 1, hi);
  }
  AddRowsTail(sums, row, rowBytes, rows, x, width, first);
}

// Eight runs per step for N = 2..8, in 16-bit lanes (a run's sum is at most
// 64 x 255). Powers of two add neighbours pairwise; other N sum N neighbours
// at every position and pick every N-th. The rounded quotient is exact for
// every 16-bit numerator (multiply-high by a rounded-up reciprocal, then a
// correction half step); N above 8 runs the plain reduction.
struct RunPicks {
  // For N, the shuffle that moves run j's sum from vector jN / 8 to lane j.
  __m128i masks[9][8];
  RunPicks() {
    for (int n = 2; n <= 8; ++n)
      for (int v = 0; v < n; ++v) {
        alignas(16) uint8_t m[16];
        for (int j = 0; j < 8; ++j) {
          const bool here = j * n / 8 == v;
          const int lane = (j * n) % 8;
          m[2 * j] = here ? uint8_t(2 * lane) : 0x80;
          m[2 * j + 1] = here ? uint8_t(2 * lane + 1) : 0x80;
        }
        masks[n][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
      }
  }
};

// Eight sums of runs of N starting at p.
template <uint32_t N> __m128i RunSums(const uint16_t* p, const RunPicks& picks) {
  auto at = [p](uint32_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
  if constexpr (N == 2) {
    return _mm_hadd_epi16(at(0), at(8));
  } else if constexpr (N == 4) {
    return _mm_hadd_epi16(_mm_hadd_epi16(at(0), at(8)), _mm_hadd_epi16(at(16), at(24)));
  } else if constexpr (N == 8) {
    const __m128i a = _mm_hadd_epi16(_mm_hadd_epi16(at(0), at(8)), _mm_hadd_epi16(at(16), at(24)));
    const __m128i b =
        _mm_hadd_epi16(_mm_hadd_epi16(at(32), at(40)), _mm_hadd_epi16(at(48), at(56)));
    return _mm_hadd_epi16(a, b);
  } else {
    __m128i r = _mm_setzero_si128();
    for (uint32_t v = 0; v < N; ++v) {
      __m128i t = at(8 * v);
      for (uint32_t x = 1; x < N; ++x)
        t = _mm_add_epi16(t, at(8 * v + x));
      r = _mm_or_si128(r, _mm_shuffle_epi8(t, picks.masks[N][v]));
    }
    return r;
  }
}

const RunPicks& Picks() {
  static const RunPicks picks;
  return picks;
}

template <uint32_t N>
void ReduceRunsOf(const uint16_t* sums, uint8_t* out, int64_t step, int32_t count) {
  const RunPicks& picks = Picks();
  constexpr uint32_t nn = N * N;
  int shift = 0;
  while ((1u << shift) < nn)
    ++shift;
  const __m128i half = _mm_set1_epi16(short(nn / 2));
  const __m128i magic =
      _mm_set1_epi16(short(((uint32_t(1) << 16) * ((1u << shift) - nn)) / nn + 1));
  const __m128i post = _mm_cvtsi32_si128(shift - 1);
  int32_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m128i x = _mm_add_epi16(RunSums<N>(sums + j * N, picks), half);
    const __m128i t = _mm_mulhi_epu16(x, magic);
    const __m128i q = _mm_srl_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(x, t), 1)), post);
    const __m128i bytes = _mm_packus_epi16(q, q);
    if (step == 1) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), bytes);
    } else {
      alignas(16) uint8_t lanes[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), bytes);
      for (int k = 0; k < 8; ++k)
        out[int64_t(j + k) * step] = lanes[k];
    }
  }
  ReduceRunsTail(sums, out, step, j, count, N);
}

void ReduceRuns(const uint16_t* sums, uint8_t* out, int64_t step, int32_t count, uint32_t n) {
  switch (n) {
  case 2: return ReduceRunsOf<2>(sums, out, step, count);
  case 3: return ReduceRunsOf<3>(sums, out, step, count);
  case 4: return ReduceRunsOf<4>(sums, out, step, count);
  case 5: return ReduceRunsOf<5>(sums, out, step, count);
  case 6: return ReduceRunsOf<6>(sums, out, step, count);
  case 7: return ReduceRunsOf<7>(sums, out, step, count);
  case 8: return ReduceRunsOf<8>(sums, out, step, count);
  default: return ReduceRunsTail(sums, out, step, 0, count, n);
  }
}

} // namespace

void Avx2DownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n) {
  DownSampleNTo1Walk(src, dst, n);
}

void Avx2DownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                     int32_t columnPhase) {
  DownSample8Walk(src, dst, rowPhase, columnPhase);
}

} // namespace BNKernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
