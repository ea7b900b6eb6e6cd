// VectorSse2.cpp - the SSE2 forms of the memory, decimation and resampling kernels.
#include "formats/kernels/core/VectorTraits.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <string.h>

namespace BNKernels {
namespace {

#include "formats/kernels/memory/MemoryVector.inc"
#include "formats/kernels/resample/ResampleVector.inc"

// Horizontal resampling, four outputs at a time: each output's tap pairs are
// read as 32-bit words and multiplied with their weight pairs.
void Sse2ResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                   const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                   const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  // Handled before the pair loop, which is written for two taps or more.
  if (taps < 2) return RefBNResampleH(src, dst, rows, columns, starts, phases, srcRowBytes, dstRowBytes, taps, weights);
  const int32_t first = 1 - taps / 2;
  // The four-byte reads below pass the final tap by 2 bytes for an even count and by 3 for an odd
  // one.
  const int32_t safe = SafeOutputs(starts, columns, taps % 2 ? 3 : 2);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(r) * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstRowBytes;
    int32_t j = 0;
    for (; j + 4 <= safe; j += 4) {
      // Starting at 8192, half of 1 << 14, makes the final shift round to nearest.
      __m128i acc = _mm_set1_epi32(8192);
      for (int k = 0; k < taps; k += 2) {
        alignas(16) uint32_t x[4], w[4];
        for (int q = 0; q < 4; ++q) {
          uint32_t v;
          // The copy allows any address; only the low two of the four bytes are used.
          memcpy(&v, s + starts[j + q] + first + k, 4);
          x[q] = (v & 0xFFu) | ((v << 8) & 0xFF0000u);
          const int16_t* wr = weights + phases[j + q] * taps + k;
          // For the last tap of an odd count the second weight is zero and wr[1] is not read, so
          // the access stays inside this phase's weights.
          w[q] = uint16_t(wr[0]) | (k + 1 < taps ? uint32_t(uint16_t(wr[1])) << 16 : 0u);
        }
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(x)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(w))));
      }
      const __m128i v = _mm_srai_epi32(acc, 14);
      // The two saturating packs do the clamping: a sum of -5 becomes 0 and 300 becomes 255.
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
      const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
      // Writes exactly four bytes, so nothing beyond the group is touched.
      memcpy(d + j, &out, 4);
    }
    // Covers the outputs past the safe count and any remainder of fewer than four.
    for (; j < columns; ++j) d[j] = Resampled8(WeightedSum8(s + starts[j] + first, 1, weights + phases[j] * taps, taps));
  }
}

}  // namespace

const MemoryForms kMemorySse2 = MakeMemoryForms<Sse2>("sse2");
// Horizontal decimation stays with the reference routine here; the other entries are vector forms.
const ResampleForms kResampleSse2 = {"sse2", &RefBNDecimateH, &VDecimateV<Sse2>, &Sse2ResampleH, &VResampleV<Sse2>};

}  // namespace BNKernels
