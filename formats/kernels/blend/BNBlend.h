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

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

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

// Matte kernels. Apply and remove: (source colour, destination colour, alpha,
// rows, columns, source row bytes, destination row bytes, alpha row bytes);
// source and destination may be the same plane. Alpha 255 (32768, 1.0) keeps
// the colour, 0 gives the matte: black 0, white full, grey half. Removal
// divides the matte back out, clamped; 8-bit removal reads pDivTable, so it
// needs InitBottlenecks to have run. The C-named members call the core's
// CWaitFinished first.
void CApplyBlackMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                    int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyWhiteMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                    int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyGrayMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
                   int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeBlackMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeWhiteMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeGrayMat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
                int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyBlackMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyWhiteMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyGrayMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeBlackMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeWhiteMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeGrayMatDeep(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                    int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyBlackMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyWhiteMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CApplyGrayMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeBlackMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeWhiteMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);
void CDeGrayMatFloat(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t alphaRowBytes);

/// 8-bit removal in place on a colour plane, steps in bytes.
void CStepRemoveBlackMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                         int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep);
void CStepRemoveWhiteMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                         int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep);
void CStepRemoveGrayMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                        int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep);

/// Colour 255 wherever alpha is 0.
void CZapZeroMatte(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                   int32_t colourRowBytes);
/// Colour = the low byte (16 bits) of value wherever alpha is 0; the float
/// member wherever alpha is 0 or less.
void CZapZeroConstMatte(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                        int32_t colourRowBytes, int32_t value);
void CZapZeroConstMatteDeep(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                            int32_t colourRowBytes, int32_t value);
void CZapZeroConstMatteFloat(const void* alpha, void* colour, int32_t rows, int32_t columns,
                             int32_t alphaRowBytes, int32_t colourRowBytes, float value);

/// Interleaved pixels (alpha first) composited onto white, their alpha then 0;
/// fully opaque pixels are untouched.
void RefBNWhiteMatteRGB(void* pixels, int32_t count);
void RefBNWhiteMatteLab(void* pixels, int32_t count);
void RefBNWhiteMatteRGB16(void* pixels, int32_t count);
void RefBNWhiteMatteLab16(void* pixels, int32_t count);
void RefBNWhiteMatteRGB32(void* pixels, int32_t count);
/// Pixels with a separate alpha plane (left unchanged).
void RefBNWhiteMatteCMYK(void* pixels, const void* alpha, int32_t count);
void RefBNWhiteMatteGray(void* pixels, const void* alpha, int32_t count);
void RefBNWhiteMatteCMYK16(void* pixels, const void* alpha, int32_t count);
void RefBNWhiteMatteGray16(void* pixels, const void* alpha, int32_t count);
void RefBNWhiteMatteGray32(void* pixels, const void* alpha, int32_t count);
/// Pixels of 1, 3 or 4 bytes onto a matte (other channel counts do nothing).
void RefBNApplyWhiteMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count);
void RefBNApplyBlackMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count);
void RefBNApplyGrayMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count);

// Slots of the mask kernels.
enum BNBlendMaskSlot {
  kBNCrossMasks = 53,
  kBNClearMasks = 54,
  kBNRevertMasks = 72,
  kBNCrossMasksBehind = 96,
  kBNCombineMasks = 97,
  kBNStepBlendMask = 102,
  kBNCrossMasksDeep = 191,
  kBNClearMasksDeep = 192,
  kBNCombineMasksDeep = 195,
  kBNRevertMasksDeep = 197,
  kBNCrossMasksBehindDeep = 198,
  kBNCombineMasksFloat = 279,
  kBNCrossMasks32 = 282,
  kBNClearMasks32 = 283,
  kBNCrossMasksBehind32 = 284,
  kBNRevertMasks32 = 286,
};

// Mask kernels: two coverage planes combined pixel by pixel. The 8-bit members
// read pDivTable. The C-named members call the core's CWaitFinished first.

/// Cross masks: b becomes the union of a and b, a its share of that union.
/// Clear masks: a erases b; a partial a then becomes full where b was erased
/// completely and 0 elsewhere. Cross masks behind: b becomes the union, a the
/// share it adds to what b covered. Both planes are rewritten.
void RefBNCrossMasks(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void RefBNCrossMasksDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void RefBNCrossMasks32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void RefBNClearMasks(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void RefBNClearMasksDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void RefBNClearMasks32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void CCrossMasksBehind(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void CCrossMasksBehindDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
void CCrossMasksBehind32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes);
/// The destination moves towards the source by the weight; the weight becomes
/// the source's share of the new destination. Weight 0 skips the pixel.
void CRevertMasks(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t weightRowBytes);
void CRevertMasksDeep(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t weightRowBytes);
void CRevertMasks32(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t weightRowBytes);
/// out = a * b, each of the three inverted where its flag's low byte is set.
void CCombineMasks(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                   int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB, int32_t invertOut);
void CCombineMasksDeep(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                       int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB,
                       int32_t invertOut);
void CCombineMasksFloat(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                        int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB,
                        int32_t invertOut);
/// dst = dst * src / 255 (src inverted when invert's low byte is set); steps in bytes.
void CStepBlendMask(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep, int32_t invert);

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
