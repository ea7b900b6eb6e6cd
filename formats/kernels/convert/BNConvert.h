// BNConvert.h - the conversion suite: depth changes, gray rescaling and gray from colour planes.
//
// Samples: 8-bit 0..255, Deep 16-bit 0..32768 (32769..65535 are out of
// range), float 0.0..1.0. A plane is a pointer to its first sample, rows,
// columns and row bytes; the step kernels also take column steps in bytes.
// Row bytes of 16-bit and float planes are divided by the element size
// (truncating toward zero). Counts of zero or less convert nothing.
//
// The narrowing kernels can dither with the core's noise table: the noise
// cursor starts at a place derived from the destination address (its low 32
// bits), so the same call on the same memory gives the same bytes.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

// Slots of BNConvert filled so far; the palette, colour-model, map and
// halftone slots stay null until those kernels exist.
enum BNConvertSlot {
  kBNRGBtoGray = 0,
  kBNRGBtoGray3 = 8,
  kBNCMYKtoGray3 = 9,
  kBNRGB48toRGB24 = 16,
  kBNGray16toGray8 = 17,
  kBNGray8toGray16 = 18,
  kBNScaledGray16toGray16 = 19,
  kBNStepComp16to8 = 20,
  kBNStepComp8to16 = 21,
  kBNClipDeepRect = 41,
  kBNRGBtoGray3Deep = 50,
  kBNCMYKtoGray3Deep = 51,
  kBNScaledStepGray16toGray16 = 57,
  kBNGray32toGray8 = 58,
  kBNGray32toGray16 = 59,
  kBNGray8toGray32 = 60,
  kBNGray16toGray32 = 61,
  kBNStepComp32to8 = 62,
  kBNStepComp32to16 = 63,
  kBNStepComp8to32 = 64,
  kBNStepComp16to32 = 66,
  kBNRGBtoGray3Float = 67,
};

// Step-component kernels: (source, destination, rows, columns, source row
// bytes, destination row bytes, source column step, destination column step),
// steps in bytes. The contiguous layouts go to the plain kernels through the
// table, without dither.
void CStepComp8to16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void CStepComp8to32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void CStepComp16to8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void CStepComp16to32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
/// Float to 8-bit: clamped to 0..1, rounded half up, NaN gives 0, no dither.
void CStepComp32to8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void CStepComp32to16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);

// Plain gray kernels: (source, destination, rows, columns, source row bytes,
// destination row bytes[, dither flag]).
void CGray8toGray16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes);
void CGray8toGray32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes);
void CGray16toGray8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, uint8_t dither);
void CGray16toGray32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes);
void CGray32toGray8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, uint8_t dither);
void CGray32toGray16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, uint8_t dither);

/// In place: samples above oldMax become newMax, others f * newMax / oldMax rounded.
void CScaledGray16toGray16(void* plane, int32_t oldMax, int32_t newMax, int32_t rows, int32_t columns,
                           int32_t rowBytes);
/// As CScaledGray16toGray16 with a column step counted in 16-bit samples.
void RefBNScaledStepGray16toGray16(void* plane, int32_t oldMax, int32_t newMax, int32_t rows, int32_t columns,
                                   int32_t columnStep, int32_t rowBytes);
void CRGB48toRGB24(const void* red16, const void* green16, const void* blue16, void* red8, void* green8,
                   void* blue8, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                   uint8_t dither);
/// In place: samples 32769..65535 become 32768.
void CClipDeepRect(void* plane, int32_t rows, int32_t columns, int32_t rowBytes);

/// Four-byte pixels (byte 0 ignored, then red, green, blue) to gray.
void RefBNRGBtoGray(const void* src, void* dst, int32_t count);
void RefBNRGBtoGray3(const void* red, const void* green, const void* blue, void* dst, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNRGBtoGray3Deep(const void* red, const void* green, const void* blue, void* dst, int32_t rows,
                         int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNRGBtoGray3Float(const void* red, const void* green, const void* blue, void* dst, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNCMYKtoGray3(const void* cyan, const void* magenta, const void* yellow, const void* black, void* dst,
                      int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNCMYKtoGray3Deep(const void* cyan, const void* magenta, const void* yellow, const void* black, void* dst,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);

}  // extern "C"
