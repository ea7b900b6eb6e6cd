// JPEGIDCT.h - dequantisation and the fixed-point inverse DCT in its plain, SSE2 and AVX2 forms.
//
// Output samples are s16 in units of 1/8 of a sample level centred on 0:
// 8 * (sample - 128), clamped to -1024..1023. The colour stage divides by 8.
#pragma once

#include <cstdint>

namespace DexJPEG::Impl {

// Dequantisation factors of one table, natural order, scaled by the AAN
// factors in 16.16 fixed point. `low` and `high` split each factor as
// high * 65536 + low (low signed) for the 16-bit vector multiplier.
struct QuantTable {
  alignas(16) int32_t factors[64];
  alignas(16) int16_t low[64];
  alignas(16) int16_t high[64];
};

// Fills `table` from 64 table values in natural order.
void ScaleQuantTable(const uint16_t values[64], QuantTable* table);

// The value every sample of a DC-only block takes.
inline int16_t DCSample(int16_t dc, const QuantTable& q) {
  int64_t v = (int64_t(dc) * q.factors[0] + 0x7FFF) >> 16;
  return int16_t(v < -1024 ? -1024 : (v > 1023 ? 1023 : v));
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

}  // namespace DexJPEG::Impl
