// DownSampleSse2.cpp - the SSE2 form of the two-to-one 8-bit down-sampling.
#include "formats/kernels/memory/DownSampleForms.h"

#include <emmintrin.h>

namespace BNKernels {
namespace {

#include "formats/kernels/memory/DownSampleVector.inc"

// Sixteen outputs per step: the byte pairs of each row summed in 16-bit lanes.
void AveragePairs(const uint8_t* t, const uint8_t* b, uint8_t* d, int32_t pairs) {
  const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
  auto sums = [&](const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
  };
  int32_t j = 0;
  for (; j + 16 <= pairs; j += 16) {
    const uint8_t* tp = t + 2 * j;
    const uint8_t* bp = b + 2 * j;
    const __m128i a = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums(tp), sums(bp)), two), 2);
    const __m128i c =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums(tp + 16), sums(bp + 16)), two), 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(a, c));
  }
  AveragePairsTail(t, b, d, j, pairs);
}

} // namespace

void Sse2DownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                     int32_t columnPhase) {
  DownSample8Walk(src, dst, rowPhase, columnPhase);
}

} // namespace BNKernels
