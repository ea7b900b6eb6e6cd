// JPEGIDCT.h - dequantisation and the fixed-point inverse DCT in its plain, SSE2 and AVX2 forms.
//
// Output samples are s16 in units of 1/8 of a sample level centred on 0:
// 8 * (sample - 128), clamped to -1024..1023. The colour stage divides by 8.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DexJPEG::Impl {

// Dequantisation factors of one table, natural order, scaled by the AAN
// factors in 16.16 fixed point. `low` and `high` split each factor as
// high * 65536 + low (low signed) for the 16-bit vector multiplier.
struct QuantTable {
  alignas(16) int32_t factors[64];
  alignas(16) int16_t low[64];
  alignas(16) int16_t high[64];
  // 2 * value * C(u) * C(v) (C(0) = 1/sqrt(2), else 1), natural order: the
  // dequantisation of the 2 x 2 transform, whose output is in the same
  // units as the full one's.
  alignas(16) float weights[64];
  // weights times the means of the cosines over each half of the block
  // across and down: the factors of the 2 x 2 transform.
  alignas(16) float weights2[64];
  // weights times the means of the cosines over each pair of samples across
  // and down, folded so that u and 8 - u share one cosine of the 4-point
  // transform (negative for u > 4, zero for u = 4): the factors of the
  // 4 x 4 transform.
  alignas(16) float weights4[64];
};

// Fills `table` from 64 table values in natural order: the float weights
// only when `scaled` (half- and quarter-size decodes read them).
void ScaleQuantTable(const uint16_t values[64], QuantTable* table, bool scaled);

// The value every sample of a DC-only block takes.
inline int16_t DCSample(int16_t dc, int32_t factor) {
  int64_t v = (int64_t(dc) * factor + 0x7FFF) >> 16;
  return int16_t(v < -1024 ? -1024 : (v > 1023 ? 1023 : v));
}
inline int16_t DCSample(int16_t dc, const QuantTable& q) { return DCSample(dc, q.factors[0]); }

// Fills `across` x `down` samples (across 2, 4 or 8) with the value of a
// DC-only block: what ScaledInverseDCTBlock writes for one, in line, since
// most blocks of a plain area are DC only.
inline void FillDCBlock(int16_t dc, const QuantTable& q, int16_t* out, uint32_t stride, int across, int down) {
  const uint64_t four = uint64_t(uint16_t(DCSample(dc, q))) * 0x0001000100010001ull;
  // The squares of full-size and scaled decodes, without loops of unknown length.
  if (across == 8 && down == 8) {
#if defined(__SSE2__)
    const __m128i eight = _mm_set1_epi64x(int64_t(four));
    for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + uint64_t(r) * stride), eight);
#else
    for (int r = 0; r < 8; ++r) {
      std::memcpy(out + uint64_t(r) * stride, &four, 8);
      std::memcpy(out + uint64_t(r) * stride + 4, &four, 8);
    }
#endif
    return;
  }
  if (across == 4 && down == 4) {
    for (int r = 0; r < 4; ++r) std::memcpy(out + uint64_t(r) * stride, &four, 8);
    return;
  }
  for (int r = 0; r < down; ++r) {
    int16_t* row = out + uint64_t(r) * stride;
    if (across == 2) {
      std::memcpy(row, &four, 4);
    } else {
      for (int k = 0; k < across; k += 4) std::memcpy(row + k, &four, 8);
    }
  }
}

// The decoder's forms: the plain one for any processor and the vector ones
// of x86-64. Every form gives identical samples; the best the processor has
// is chosen once, at the first decode.
enum class DecoderForm : int { kPlain = 0, kSSE2 = 1, kAVX2 = 2 };

DecoderForm BestDecoderForm();
DecoderForm CurrentDecoderForm();
// Lets tests compare the forms; a form the processor lacks gives the best it has.
void SetDecoderForm(DecoderForm form);

// Transforms one block, choosing the cheapest transform that the block's last
// index allows (one past the zig-zag position of its last coefficient), in
// the current form. Writes 8 rows of 8 samples, `stride` samples apart.
void InverseDCTBlock(const int16_t* coefficients, int lastIndex, const QuantTable& q, int16_t* out,
                     uint32_t stride);

// Transforms one block to `across` x `down` samples (each 2, 4 or 8), each
// the mean of the (8 / across) x (8 / down) samples the full transform gives
// there; the same in every form. `lastIndex` as for InverseDCTBlock.
void ScaledInverseDCTBlock(const int16_t* coefficients, int lastIndex, const QuantTable& q, int16_t* out,
                           uint32_t stride, int across, int down);

// Transforms the blocks handed to it (as InverseDCTBlock, or to 4 x 4 or
// 2 x 2 means as ScaledInverseDCTBlock when `side` is 4 or 2), all of one
// table and into rows `stride` samples apart; where the form has one, two
// blocks (8 x 8 ones with a coefficient past the top-left corner of three,
// or any but DC-only ones to means) are transformed at once, which gives the
// same samples. A
// block may be written only by a later Add or by Flush (or the destructor):
// the caller flushes before it reads the samples.
class BlockTransformer {
 public:
  using Pair = void (*)(const int16_t* a, const int16_t* b, const QuantTable& q, int16_t* outA, int16_t* outB,
                        uint32_t stride);
  // Two blocks to 4 x 4 (or 2 x 2) means at once, with their last indices.
  using Pair4 = void (*)(const int16_t* a, int lastA, const int16_t* b, int lastB, const QuantTable& q, int16_t* outA,
                         int16_t* outB, uint32_t stride);

  BlockTransformer(const QuantTable& q, uint32_t stride, int side = 8);
  BlockTransformer(const BlockTransformer&) = delete;
  BlockTransformer& operator=(const BlockTransformer&) = delete;
  ~BlockTransformer() { Flush(); }

  void Add(const int16_t* coefficients, int lastIndex, int16_t* out);
  void Flush();

 private:
  const QuantTable& fQuant;
  uint32_t fStride;
  int fSide;
  Pair fPair;
  Pair4 fPair4;
  const int16_t* fPending = nullptr;
  int16_t* fPendingOut = nullptr;
  int fPendingLast = 0;
};

}  // namespace DexJPEG::Impl
