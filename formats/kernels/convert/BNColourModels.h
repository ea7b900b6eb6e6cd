// BNColourModels.h - colour-model conversions and matrices, gradient maps and colorize, hue and
// saturation maps, and hue-based curves (the colour half of the conversion suite).
//
// Samples: 8-bit 0..255, Deep 16-bit 0..32768, float 0.0..1.0. Planes are a
// pointer to the first sample, rows, columns and row bytes (16-bit and float
// row bytes rounded down to whole samples); counts of zero or less do
// nothing. CMYK planes are stored inverted (full scale means no ink). Deep
// samples above 32768 are out of range: the kernels that read a table at a
// Deep sample read it at 32768 for them, never past the table's end.
//
// Call the kernels through BNConvert: the table holds the fastest form of
// the HSB, HSL and matrix kernels this processor runs (every form gives the
// same samples).
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

enum BNConvertColourSlot {
  kBNHSBtoRGB = 1,
  kBNHSLtoRGB = 2,
  kBNCMYKtoCMY = 10,
  kBNColorizeRGB = 11,
  kBNColorizeCMYK = 12,
  kBNMapLabHueSat = 13,
  kBNMapRGBHueSat2 = 14,
  kBNHueBasedInterpolation = 15,
  kBNDeepHSLtoRGB = 22,
  kBNMapDeepRGBHueSat = 23,
  kBNColorizeRGBDeep = 24,
  kBNColorizeCMYKDeep = 25,
  kBNApplyRGBMatrix = 26,
  kBNApplyCMYKMatrix = 27,
  kBNApplyRGBMatrixDeep = 28,
  kBNApplyCMYKMatrixDeep = 29,
  kBNSampleIndexedToXYZ = 42,
  kBNGradientMapGray = 43,
  kBNGradientMapRGB = 44,
  kBNGradientMapCMYK = 45,
  kBNGradientMapLab = 46,
  kBNHSBtoRGB2 = 47,
  kBNHueBasedInterpolationDeep = 48,
  kBNMapRGBHueSat2Deep = 49,
  kBNMapLabHueSatDeep = 52,
  kBNScaleABDeepToCIE = 54,
  kBNScaleCIEToABDeep = 55,
  kBNScaleICCToABDeep = 56,
  kBNApplyRGBMatrixFloat = 65,
  kBNColorizeRGBFloat = 68,
  kBNMapRGBHueSatFloat = 69,
};

// Colour models. Chunky 8-bit pixels are four bytes: byte 0 (0 on output),
// then three components; hue runs over 0..255 for a full turn, 0 at red.

/// In place: (x, hue, saturation, brightness) to (0, red, green, blue).
void RefBNHSBtoRGB(void* pixels, int32_t count);
/// In place: (x, hue, saturation, lightness) to (0, red, green, blue).
void RefBNHSLtoRGB(void* pixels, int32_t count);
/// In place: the exact hexcone in 16-bit fixed point.
void RefBNHSBtoRGB2(void* pixels, int32_t count);
/// In place, four 16-bit words: (x, hue 0..24576, saturation, lightness) to (0, red, green, blue).
void RefBNDeepHSLtoRGB(void* pixels, int32_t count);
/// In place: (C, M, Y, K) to (0, C K, M K, Y K), products of 8-bit values rounded.
void RefBNCMYKtoCMY(void* pixels, int32_t count);

/// Matrices: rows of five signed 16-bit words, coefficients in 1/1024, the
/// fourth word unused (RGB) and an offset last, in 1/1024 of full scale
/// (1/2048 for float). The 8-bit and Deep results are clamped to full scale.
void RefBNApplyRGBMatrix(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                         void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes);
void RefBNApplyRGBMatrixDeep(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                             void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes);
void RefBNApplyRGBMatrixFloat(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                              void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes);
/// Four rows of (cyan, magenta, yellow, black coefficient, offset) acting on ink amounts.
void RefBNApplyCMYKMatrix(const void* cyan, const void* magenta, const void* yellow, const void* black,
                          void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, const int16_t* matrix,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNApplyCMYKMatrixDeep(const void* cyan, const void* magenta, const void* yellow, const void* black,
                              void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, const int16_t* matrix,
                              int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);

/// Lab a/b in place, every step-th 16-bit sample: signed v to ceil(v / 2) + 16384 (clamped to 0..32768).
void RefBNScaleCIEToABDeep(void* samples, int16_t step, int32_t count);
/// v to 2v - 32768, clamped to -32768..32767.
void RefBNScaleABDeepToCIE(void* samples, int16_t step, int32_t count);
/// Unsigned v to v >> 1.
void RefBNScaleICCToABDeep(void* samples, int16_t step, int32_t count);
/// Every index byte (column step apart within a row) becomes the 8-byte
/// record it indexes, written densely.
void RefBNSampleIndexedToXYZ(const uint8_t* indices, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t srcColumnStep, const void* records);

// Gradient maps: each pixel takes the colour of the caller's gradient at its
// luminance, an index 0..4096 into tables of 4097 16-bit entries (8.8 fixed
// point, 65280 full scale). depth 16 selects Deep planes, anything else
// 8-bit. With dither set, each pixel's index moves by -16..15 from the core's
// noise table (then kept inside 0..4096).
void RefBNGradientMapGray(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t depth, uint8_t dither, const uint16_t* table);
void RefBNGradientMapRGB(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                         void* dstBlue, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t depth, uint8_t dither, const uint16_t* redTable, const uint16_t* greenTable,
                         const uint16_t* blueTable);
void RefBNGradientMapCMYK(const void* cyan, const void* magenta, const void* yellow, const void* black,
                          void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t depth, uint8_t dither,
                          const uint16_t* cyanTable, const uint16_t* magentaTable, const uint16_t* yellowTable,
                          const uint16_t* blackTable);
/// The index comes from L alone; L, a and b take their tables' entries.
void RefBNGradientMapLab(const void* lightness, void* dstL, void* dstA, void* dstB, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t depth, uint8_t dither,
                         const uint16_t* lTable, const uint16_t* aTable, const uint16_t* bTable);

// Colorize, in place: every channel takes its table's entry at the pixel's
// HSL lightness (min + max) / 2, for CMYK scaled by black. 8-bit tables have
// 256 entries; Deep tables 4097, read at lightness / 8 with interpolation.
void RefBNColorizeRGB(void* red, void* green, void* blue, const uint8_t* redTable, const uint8_t* greenTable,
                      const uint8_t* blueTable, int32_t rows, int32_t columns, int32_t rowBytes);
void RefBNColorizeCMYK(void* cyan, void* magenta, void* yellow, void* black, const uint8_t* cyanTable,
                       const uint8_t* magentaTable, const uint8_t* yellowTable, const uint8_t* blackTable, int32_t rows,
                       int32_t columns, int32_t rowBytes);
void RefBNColorizeRGBDeep(void* red, void* green, void* blue, const uint16_t* redTable, const uint16_t* greenTable,
                          const uint16_t* blueTable, int32_t rows, int32_t columns, int32_t rowBytes);
void RefBNColorizeCMYKDeep(void* cyan, void* magenta, void* yellow, void* black, const uint16_t* cyanTable,
                           const uint16_t* magentaTable, const uint16_t* yellowTable, const uint16_t* blackTable,
                           int32_t rows, int32_t columns, int32_t rowBytes);
/// Float colorize from a hue in degrees, a saturation and a lightness shift
/// in per cent, in single precision; results are not clamped.
void RefBNColorizeRGBFloat(void* red, void* green, void* blue, int16_t hue, int16_t saturation, int16_t lightness,
                           int32_t rows, int32_t columns, int32_t rowBytes);

// Hue and saturation maps, in place. Tables are indexed by hue: 8-bit RGB
// hue 0..1529 (1530 entries: 0 red, 255 yellow, 510 green, 765 cyan, 1020
// blue, 1275 magenta); Deep and float RGB hue 0..24575 read through 1537
// entries at hue / 16 with interpolation; 8-bit Lab hue 0..1023 (1024
// entries, quadrants of 256); Deep Lab 0..24575 (quadrants of 6144) through
// 1537 entries. The hue table gives the new hue, the saturation table a
// factor on chroma (256 keeps it), the lightness table (may be null) a shift
// of lightness (8192 all the way to the grey of the largest component, or
// for Lab 255 or 8192 all the way to white). The pre-map applies to each
// channel (RGB) or to L (Lab) first: 256 bytes, or 4097 16-bit entries read
// with interpolation. A mask value of 0 leaves a pixel as it was; full scale
// writes the result; others blend.
void RefBNMapRGBHueSat2(void* red, void* green, void* blue, const uint8_t* mask, const int16_t* hueTable,
                        const int16_t* saturationTable, const uint8_t* preMap, const int16_t* lightnessTable,
                        int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes);
/// Deep planes with a Deep mask (32768 full).
void RefBNMapRGBHueSat2Deep(void* red, void* green, void* blue, const uint16_t* mask, const uint16_t* hueTable,
                            const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                            int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes);
/// Deep planes with an 8-bit mask.
void RefBNMapDeepRGBHueSat(void* red, void* green, void* blue, const uint8_t* mask, const uint16_t* hueTable,
                           const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                           int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes);
/// Float planes; lightness is a percentage applied to each channel first.
void RefBNMapRGBHueSatFloat(void* red, void* green, void* blue, const uint8_t* mask, const uint16_t* hueTable,
                            const int16_t* saturationTable, int16_t lightness, const int16_t* lightnessTable,
                            int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes);
void RefBNMapLabHueSat(void* lightness, void* a, void* b, const int16_t* hueTable, const int16_t* saturationTable,
                       const uint8_t* preMap, const int16_t* lightnessTable, int32_t rows, int32_t columns,
                       int32_t rowBytes);
void RefBNMapLabHueSatDeep(void* lightness, void* a, void* b, const uint16_t* hueTable,
                           const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                           int32_t rows, int32_t columns, int32_t rowBytes);

/// Hue-based curves: 36 curves, four per group (channels 0, 1, 2 and the
/// fourth) for the groups red, yellow, green, cyan, blue, magenta, whites,
/// neutrals and blacks. Each output mixes the curves of the pixel's primary
/// and secondary groups, whites, neutrals and blacks, weighted by how much
/// the pixel belongs to each; a fourth plane (such as black) scales the
/// colour channels before the weights are measured. 8-bit curves are 256
/// bytes; Deep curves 4097 16-bit entries read with interpolation.
struct BNHueCurves {
  const void* curves[36];
};
void CHueBasedInterpolation(const void* in0, const void* in1, const void* in2, const void* in3, void* out0,
                            void* out1, void* out2, void* out3, const BNHueCurves* curves, int32_t rows,
                            int32_t columns, int32_t inRowBytes, int32_t outRowBytes);
void CHueBasedInterpolationDeep(const void* in0, const void* in1, const void* in2, const void* in3, void* out0,
                                void* out1, void* out2, void* out3, const BNHueCurves* curves, int32_t rows,
                                int32_t columns, int32_t inRowBytes, int32_t outRowBytes);

}  // extern "C"
