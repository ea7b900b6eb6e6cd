// DownSampleSse2.cpp - the SSE2 form of the two-to-one 8-bit down-sampling.
#include "formats/kernels/memory/DownSampleForms.h"

#include <emmintrin.h>

namespace BNKernels {
namespace {

#include "formats/kernels/memory/DownSampleVector.inc"

// Thirty-two outputs per step, in two halves of sixteen: the byte pairs of
// each row summed in 16-bit lanes. Two independent halves per step keep more
// loads in flight; the walk is bound by memory.
void AveragePairs(const uint8_t* t, const uint8_t* b, uint8_t* d, int32_t pairs) {
  const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
  auto sums = [&](const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
  };
  auto half = [&](int32_t j) {
    const uint8_t* tp = t + 2 * j;
    const uint8_t* bp = b + 2 * j;
    const __m128i a = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums(tp), sums(bp)), two), 2);
    const __m128i c =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums(tp + 16), sums(bp + 16)), two), 2);
    return _mm_packus_epi16(a, c);
  };
  int32_t j = 0;
  for (; j + 32 <= pairs; j += 32) {
    const __m128i lo = half(j), hi = half(j + 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 16), hi);
  }
  for (; j + 16 <= pairs; j += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), half(j));
  AveragePairsTail(t, b, d, j, pairs);
}

// Sixteen column sums per step, the bytes widened against zero.
void AddRows(uint16_t* sums, const uint8_t* row, int64_t rowBytes, uint32_t rows, int32_t width,
             bool first) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* r = row + x;
    __m128i lo = zero, hi = zero;
    for (uint32_t y = 0; y < rows; ++y, r += rowBytes) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    auto* p = reinterpret_cast<__m128i*>(sums + x);
    if (!first) {
      lo = _mm_add_epi16(lo, _mm_loadu_si128(p));
      hi = _mm_add_epi16(hi, _mm_loadu_si128(p + 1));
    }
    _mm_storeu_si128(p, lo);
    _mm_storeu_si128(p + 1, hi);
  }
  AddRowsTail(sums, row, rowBytes, rows, x, width, first);
}

void ReduceRuns(const uint16_t* sums, uint8_t* out, int64_t step, int32_t count, uint32_t n) {
  ReduceRunsTail(sums, out, step, 0, count, n);
}

} // namespace

void Sse2DownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n) {
  DownSampleNTo1Walk(src, dst, n);
}

void Sse2DownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                     int32_t columnPhase) {
  DownSample8Walk(src, dst, rowPhase, columnPhase);
}

} // namespace BNKernels
