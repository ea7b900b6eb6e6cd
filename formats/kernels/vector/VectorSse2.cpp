// VectorSse2.cpp - the SSE2 forms of the memory, decimation and resampling kernels.
#include "formats/kernels/core/BNUnaligned.h"
#include "formats/kernels/core/VectorTraits.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <atomic>
#include <memory>
#include <new>
#include <string.h>

namespace BNKernels {
namespace {

#include "formats/kernels/memory/MemoryVector.inc"
#include "formats/kernels/resample/ResampleVector.inc"

// Horizontal resampling with 2 taps, eight outputs at a time: each output's
// sample pair is read as one 16-bit word into its place in a vector, the
// bytes widened to words and multiplied with the weight pairs, which are
// worked out once per call for the whole row. A row that does not divide
// into eights ends with one more step over its last eight outputs.
void Sse2ResampleH2(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, const int16_t* weights) {
  const int32_t whole = columns / 8, groups = whole + (columns % 8 != 0 && whole > 0);
  struct alignas(16) Pairs {
    uint32_t w[8];
  };
  std::unique_ptr<Pairs[]> pairs(groups > 0 ? new (std::nothrow) Pairs[size_t(groups)] : nullptr);
  if (!pairs)
    return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, 2, weights);
  auto column = [&](int32_t g) { return g < whole ? 8 * g : columns - 8; };
  for (int32_t g = 0; g < groups; ++g)
    for (int q = 0; q < 8; ++q) {
      const int16_t* wr = weights + phases[column(g) + q] * 2;
      pairs[g].w[q] = uint16_t(wr[0]) | uint32_t(uint16_t(wr[1])) << 16;
    }
  int32_t minStart = starts[0], maxStart = starts[0];
  for (int32_t j = 1; j < columns; ++j) {
    minStart = starts[j] < minStart ? starts[j] : minStart;
    maxStart = starts[j] > maxStart ? starts[j] : maxStart;
  }
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(8192);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + ptrdiff_t(r) * srcRowBytes;
    uint8_t* d = dst + ptrdiff_t(r) * dstRowBytes;
    // Outputs over this row's samples rule out writing twice.
    const bool overlaps = !Apart(d, size_t(columns), s + minStart, size_t(int64_t(maxStart) - minStart + 2));
    const int32_t count = overlaps ? whole : groups;
    for (int32_t g = 0; g < count; ++g) {
      const int32_t j = column(g);
      const int32_t* st = starts + j;
      __m128i v = _mm_cvtsi32_si128(*reinterpret_cast<const U16*>(s + st[0]));
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[1]), 1);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[2]), 2);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[3]), 3);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[4]), 4);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[5]), 5);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[6]), 6);
      v = _mm_insert_epi16(v, *reinterpret_cast<const U16*>(s + st[7]), 7);
      const __m128i* w = reinterpret_cast<const __m128i*>(pairs[g].w);
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), _mm_load_si128(w));
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), _mm_load_si128(w + 1));
      const __m128i words = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 14),
                                            _mm_srai_epi32(_mm_add_epi32(hi, round), 14));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(words, words));
    }
    for (int32_t j = count == groups && groups > whole ? columns : 8 * whole; j < columns; ++j)
      d[j] = Resampled8(WeightedSum8(s + starts[j], 1, weights + phases[j] * 2, 2));
  }
}

// Horizontal resampling: by columns where it can, else four outputs at a time: each output's tap pairs are
// read as 32-bit words and multiplied with their weight pairs.
void Sse2ResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                   const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                   const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  if (taps < 2) return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, taps, weights);
  if (taps == 2)
    return Sse2ResampleH2(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), rows, columns, starts, phases,
                          srcRowBytes, dstRowBytes, weights);
  if (VResampleHByColumns<Sse2>(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), rows, columns, starts,
                               phases, srcRowBytes, dstRowBytes, taps, weights))
    return;
  const int32_t first = 1 - taps / 2;
  const int32_t safe = SafeOutputs(starts, columns, taps % 2 ? 3 : 2);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(r) * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstRowBytes;
    int32_t j = 0;
    for (; j + 4 <= safe; j += 4) {
      __m128i acc = _mm_set1_epi32(8192);
      for (int k = 0; k < taps; k += 2) {
        alignas(16) uint32_t x[4], w[4];
        for (int q = 0; q < 4; ++q) {
          uint32_t v;
          memcpy(&v, s + starts[j + q] + first + k, 4);
          x[q] = (v & 0xFFu) | ((v << 8) & 0xFF0000u);
          const int16_t* wr = weights + phases[j + q] * taps + k;
          w[q] = uint16_t(wr[0]) | (k + 1 < taps ? uint32_t(uint16_t(wr[1])) << 16 : 0u);
        }
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(x)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(w))));
      }
      const __m128i v = _mm_srai_epi32(acc, 14);
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
      const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
      memcpy(d + j, &out, 4);
    }
    for (; j < columns; ++j) d[j] = Resampled8(WeightedSum8(s + starts[j] + first, 1, weights + phases[j] * taps, taps));
  }
}

}  // namespace

const MemoryForms kMemorySse2 = MakeMemoryForms<Sse2>("sse2");
const ResampleForms kResampleSse2 = {"sse2", &VDecimateH<Sse2>, &VDecimateV<Sse2>, &Sse2ResampleH, &VResampleV<Sse2>};

}  // namespace BNKernels
