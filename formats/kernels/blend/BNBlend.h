// BNBlend.h - the blend suite: its table, shared kernel arithmetic, constant tables and matte kernels.
//
// BNBlend ('blnd' version 6) has 387 slots; 361-386 are null for good, and
// slots whose kernels are not part of this library yet are null too. Pixel
// data are planes, one channel each, addressed by a pointer to the first
// pixel and signed row bytes (16-bit kernels halve them, float kernels
// quarter them). Full values: 255 (8-bit), 32768 (Deep, not 65535), 1.0
// (Float). Kernels check no arguments; rows or columns of 0 or less write
// nothing.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

/// 256 gains on a 32768 = 1.0 scale, for the dodge and burn kernels.
extern const uint16_t DBSlope[256];
/// v * (255 - v) / 255 rounded.
extern const uint8_t BurnMidtonesDeltas[256];
/// 255 * (D(v/255) - v/255) rounded, D the soft-light dodge function.
extern const uint8_t DodgeMidtonesDeltas[256];

// Slots of the matte kernels.
enum BNBlendSlot {
  kBNDeBlackMat = 65,
  kBNDeWhiteMat = 66,
  kBNDeGrayMat = 67,
  kBNApplyBlackMat = 74,
  kBNApplyWhiteMat = 75,
  kBNApplyGrayMat = 76,
  kBNZapZeroMatte = 95,
  kBNStepRemoveBlackMat = 103,
  kBNStepRemoveGrayMat = 104,
  kBNStepRemoveWhiteMat = 105,
  kBNZapZeroConstMatte = 106,
  kBNDeBlackMatDeep = 216,
  kBNDeGrayMatDeep = 217,
  kBNDeWhiteMatDeep = 218,
  kBNApplyBlackMatDeep = 219,
  kBNApplyGrayMatDeep = 220,
  kBNApplyWhiteMatDeep = 221,
  kBNZapZeroConstMatteDeep = 222,
  kBNWhiteMatteRGB = 246,
  kBNWhiteMatteLab = 247,
  kBNWhiteMatteCMYK = 248,
  kBNWhiteMatteGray = 249,
  kBNApplyWhiteMatChannels = 251,
  kBNApplyBlackMatChannels = 252,
  kBNApplyGrayMatChannels = 253,
  kBNWhiteMatteRGB16 = 262,
  kBNWhiteMatteLab16 = 263,
  kBNWhiteMatteCMYK16 = 264,
  kBNWhiteMatteGray16 = 265,
  kBNWhiteMatteRGB32 = 267,
  kBNWhiteMatteGray32 = 268,
  kBNApplyBlackMatFloat = 270,
  kBNApplyGrayMatFloat = 302,
  kBNApplyWhiteMatFloat = 303,
  kBNDeBlackMatFloat = 304,
  kBNDeGrayMatFloat = 305,
  kBNDeWhiteMatFloat = 306,
  kBNZapZeroConstMatteFloat = 308,
};

}  // extern "C"

namespace BNKernels {

// Shared kernel arithmetic, in signed 32 bits with arithmetic shifts.

/// a * b / 255 rounded to nearest, exact for 8-bit a and b.
inline int32_t mul8(int32_t a, int32_t b) {
  const int32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}
/// d moved towards s by the weight m / 255, rounded symmetrically about zero.
inline int32_t blend8(int32_t d, int32_t s, int32_t m) {
  const int32_t t = m * (s - d) + 128 - (s < d ? 1 : 0);
  return d + ((t + (t >> 8)) >> 8);
}
inline int32_t mul16(int32_t a, int32_t b) { return (a * b + 16384) >> 15; }
inline int32_t blend16(int32_t d, int32_t s, int32_t m) { return d + ((m * (s - d) + 16384) >> 15); }
inline float blendF(float d, float s, float m) { return d + (s - d) * m; }
/// 0 -> 0, 128 -> 16448, 255 -> 32768.
inline int32_t widen8to16(int32_t o) { return (o * 257 + 1) >> 1; }
inline int32_t Lum8(int32_t r, int32_t g, int32_t b) { return (4915 * r + 9667 * g + 1802 * b + 8192) >> 14; }
inline int32_t Lum16(int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>((4915u * uint32_t(r) + 9667u * uint32_t(g) + 1802u * uint32_t(b) + 8192u) >> 14);
}
inline float LumF(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }
/// n / q on the 16-bit scale, rounded; 0 <= n < q <= 32768.
inline int32_t div16(uint32_t n, uint32_t q) { return static_cast<int32_t>((n * 32768u + q / 2) / q); }

}  // namespace BNKernels
