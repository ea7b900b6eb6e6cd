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
void AveragePairs(const uint8_t* t, const uint8_t* b, uint8_t* d, int32_t pairs) {
  const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
  auto sums = [&](const uint8_t* p) {
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ones);
  };
  auto half = [&](int32_t j) {
    const uint8_t* tp = t + 2 * j;
    const uint8_t* bp = b + 2 * j;
    const __m256i a = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sums(tp), sums(bp)), two), 2);
    const __m256i c =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sums(tp + 32), sums(bp + 32)), two), 2);
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, c), 0xD8);
  };
  int32_t j = 0;
  for (; j + 64 <= pairs; j += 64) {
    const __m256i lo = half(j), hi = half(j + 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32), hi);
  }
  for (; j + 32 <= pairs; j += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), half(j));
  AveragePairsTail(t, b, d, j, pairs);
}

// Thirty-two sums per step: sixteen bytes widened to a 256-bit vector at a time.
void AddRow(uint16_t* sums, const uint8_t* row, int32_t width, bool first) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
    auto* p = reinterpret_cast<__m256i*>(sums + x);
    if (!first)
      v = _mm256_add_epi16(v, _mm256_loadu_si256(p));
    _mm256_storeu_si256(p, v);
  }
  for (; x < width; ++x)
    sums[x] = uint16_t((first ? 0 : sums[x]) + row[x]);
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
