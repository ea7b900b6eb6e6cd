// JPEGEncoderDCT.h - the encoder's forward DCT, quantisation and built-in quality levels.
#pragma once

#include <cstdint>

namespace DexJPEG::Impl {

// Number of built-in quality levels (0 coarsest .. 12 finest).
constexpr int kQualityLevels = 13;
// The quality value that selects the caller's own tables and sampling.
constexpr int kCustomQuality = 101;

// Luminance and chrominance tables of each level, natural (row-major) order.
extern const uint16_t kQualityLuminance[kQualityLevels][64];
extern const uint16_t kQualityChrominance[kQualityLevels][64];

// Levels 0..6 sub-sample the two chroma components 2x2; 7..12 keep them whole.
inline bool QualitySubsampled(int level) { return level <= 6; }

// Natural index of the k-th coefficient in zig-zag order.
extern const uint8_t kEncoderZigZag[64];

// One of the encoder's four quantiser tables. `table` keeps the values as
// supplied (what DQT writes); the divisors and reciprocals are derived from it
// by PrepareQuantSlot once the table has been written.
struct EncoderQuantSlot {
  bool present = false;
  float table[64] = {};
  float divisors[64] = {};
  alignas(32) int32_t reciprocals[64] = {};   // 16.16, natural order
  alignas(32) int32_t transposed[64] = {};    // the same, column-major, for the vector forms
};

// Fills the divisors (AAN scale x 8 x table value) and their 16.16 reciprocals.
void PrepareQuantSlot(EncoderQuantSlot* slot);

// Transforms one block of 64 level-shifted samples (natural order, each the
// sample minus 128, times 256) and quantises it with `slot`; `out` receives
// the 64 coefficients in zig-zag order. `out` may be `samples`.
void ForwardDCTQuantize(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out);

// The plain form, always available; the vector forms give identical results.
void ForwardDCTQuantizePlain(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out);

using ForwardDCTFunction = void (*)(const int16_t* samples, const EncoderQuantSlot& slot, int16_t* out);
// The form ForwardDCTQuantize would use now.
ForwardDCTFunction SelectForwardDCT();

// Which vector form ForwardDCTQuantize uses: 0 plain, 1 SSE2, 2 AVX2, 3 AVX2
// with an AVX-512 zig-zag. Lets tests compare the forms; the default is the
// best the processor has.
int ForwardDCTForm();
void SetForwardDCTForm(int form);
int BestForwardDCTForm();

}  // namespace DexJPEG::Impl
