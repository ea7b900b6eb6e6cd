// LayerBlend.h - the layer blend-mode kernels of the blend suite: their parameter block, slots and entry
// points, the dodge, burn and saturation tools, the height, hard-mix and dissolve brushes and the
// blend-range kernels.
//
// A layer blend-mode kernel composites one channel of a layer (the source)
// onto one channel beneath it (the destination) under an 8-bit opacity and an
// optional mask, in one mode at one depth. Its only argument is a
// LayerBlendParams block in the caller's memory (version 2 for 8-bit and
// 16-bit data, version 3, LayerBlendParamsFloat, for float data). Every
// offset, step and row distance in a block is in bytes at every depth, so
// interleaved channels and upward walks work. The kernel returns at once when
// the version is wrong, dst is null, rows or columns is 0 or the opacity is 0.
//
// Name prefixes: CBlend8 (8-bit data and mask), CStandardBlend8 (the general
// loops behind the CBlend8 dispatchers; they make no entry checks),
// CBlend16M8 (16-bit data, 8-bit mask), CBlend16M16 (16-bit data and mask),
// CBlend32M32 (float data and mask). Dispatchers hand plain layouts to the
// reference kernels and plain copies to the memory suite, always through
// their table slots.
#pragma once

#include "formats/kernels/blend/BNBlend.h"

#include <stdint.h>

extern "C" {

/// The version-2 block. The plug-in interface's field order with 64-bit
/// pointers; the 32-bit fields stay 32-bit.
struct LayerBlendParams {
  int32_t version;       ///< 2
  int32_t rows;          ///< outer loop
  int32_t columns;       ///< inner loop
  const void* src;       ///< first source sample; null: srcConstant everywhere
  int32_t srcRowBytes;
  int32_t srcStep;       ///< bytes between samples of a row
  uint32_t srcConstant;  ///< low byte (8-bit kernels) or low 16 bits (16-bit kernels)
  void* dst;             ///< read and written; null: nothing is done
  int32_t dstRowBytes;
  int32_t dstStep;
  const void* mask;      ///< null: every pixel fully covered
  int32_t maskRowBytes;
  int32_t maskStep;
  uint32_t opacity;      ///< low byte, 0..255
  const void* modeData;  ///< CustomTable: the 65536-byte table (8-bit) or a CustomCalcParams
  const uint16_t* gammaTableA;  ///< to-linear table of the 16-bit NormalGamma kernels
  const uint16_t* gammaTableB;  ///< to-linear (8-bit) or from-linear (16-bit) table of NormalGamma
  const uint16_t* gammaTableC;  ///< from-linear table of CBlend8NormalGamma
  uint32_t reserved;            ///< not read
};

/// The version-3 block of the float kernels.
struct LayerBlendParamsFloat {
  int32_t version;  ///< 3
  int32_t rows;
  int32_t columns;
  const void* src;
  int32_t srcRowBytes;
  int32_t srcStep;
  float srcConstant;
  void* dst;
  int32_t dstRowBytes;
  int32_t dstStep;
  const void* modeData;  ///< CustomCalcParams of CBlend32M32CustomTable
  const void* mask;
  int32_t maskRowBytes;
  int32_t maskStep;
  uint32_t opacity;  ///< low byte, 0..255
};

/// modeData of the 16-bit and float CustomTable kernels.
struct CustomCalcParams {
  int32_t scale;      ///< divisor in thousandths (1000 = 1.0)
  int32_t offset;     ///< 0..255, in 8-bit units
  int32_t operation;  ///< 2: destination minus source; anything else: sum
};

/// Four levels 0..255 of a blend range: the two ends of the lower soft edge,
/// then of the upper one, each pair in either order.
struct BlendRangeLevels {
  int16_t rise1, rise2, fall1, fall2;
};

enum BNLayerBlendSlot {
  kBNDissolveMask = 32,
  kBNDodgeHighlights = 33,
  kBNBurnInShadows = 34,
  kBNDodgeMidtones = 35,
  kBNBurnInMidtones = 36,
  kBNBlend8Normal = 77,
  kBNBlend8Multiply = 78,
  kBNBlend8Screen = 79,
  kBNBlend8Overlay = 80,
  kBNBlend8HardLight = 81,
  kBNBlend8SoftLight = 82,
  kBNBlend8Difference = 83,
  kBNBlend8Darken = 84,
  kBNBlend8Lighten = 85,
  kBNBlend8Threshold = 86,
  kBNBlend8DodgeHighlights = 87,
  kBNBlend8DodgeMidtones = 88,
  kBNBlend8DodgeShadows = 89,
  kBNBlend8BurnInHighlights = 90,
  kBNBlend8BurnInMidtones = 91,
  kBNBlend8BurnInShadows = 92,
  kBNBlend8Saturate = 93,
  kBNBlend8Desaturate = 94,
  kBNLUTBlendRange1 = 98,
  kBNLUTBlendRange3 = 99,
  kBNLUTBlendRange4 = 100,
  kBNBlend8CustomTable = 101,
  kBNLUTBlendRange1A = 107,
  kBNLUTBlendRange3A = 108,
  kBNLUTBlendRange4A = 109,
  kBNBlend8Exclusion = 110,
  kBNBlend8ColorDodge = 111,
  kBNBlend8ColorBurn = 112,
  kBNBlend8TestHook = 113,
  kBNBlend16M8Normal = 116,
  kBNBlend16M8Lighten = 117,
  kBNBlend16M8Darken = 118,
  kBNBlend16M8Difference = 119,
  kBNBlend16M8Multiply = 120,
  kBNBlend16M8Screen = 121,
  kBNBlend16M8HardLight = 122,
  kBNBlend16M8Overlay = 123,
  kBNBlend16M8Threshold = 124,
  kBNBlend8NormalGamma = 125,
  kBNBlend16M8NormalGamma = 126,
  kBNBlend8LinearDodge = 128,
  kBNBlend8LinearBurn = 129,
  kBNBlend8LinearLight = 130,
  kBNBlend8LinearAB = 131,
  kBNBlend16M8LinearDodge = 132,
  kBNBlend16M8LinearBurn = 133,
  kBNBlend16M8LinearLight = 134,
  kBNBlend16M8LinearAB = 135,
  kBNBlend8VividLight = 136,
  kBNBlend8PinLight = 137,
  kBNBlend16M8PinLight = 138,
  kBNHardMixBrushRect = 139,
  kBNStandardBlend8Normal = 140,
  kBNStandardBlend8Multiply = 141,
  kBNStandardBlend8Screen = 142,
  kBNStandardBlend8Overlay = 143,
  kBNStandardBlend8HardLight = 144,
  kBNStandardBlend8SoftLight = 145,
  kBNStandardBlend8Difference = 146,
  kBNStandardBlend8Darken = 147,
  kBNStandardBlend8Lighten = 148,
  kBNStandardBlend8Threshold = 149,
  kBNStandardBlend8DodgeHilights = 150,
  kBNStandardBlend8DodgeMidtones = 151,
  kBNStandardBlend8BurnInMidtones = 152,
  kBNStandardBlend8BurnInShadows = 153,
  kBNStandardBlend8Desaturate = 154,
  kBNBlend8HardMix = 155,
  kBNBlend16M8ColorDodge = 156,
  kBNBlend16M8ColorBurn = 157,
  kBNBlend16M8Exclusion = 158,
  kBNBlend16M8VividLight = 159,
  kBNBlend16M8HardMix = 160,
  kBNBlend16M8SoftLight = 161,
  kBNBlend16M8CustomTable = 162,
  kBNBlend16M16Normal = 163,
  kBNBlend16M16Lighten = 164,
  kBNBlend16M16Darken = 165,
  kBNBlend16M16Difference = 166,
  kBNBlend16M16Multiply = 167,
  kBNBlend16M16Screen = 168,
  kBNBlend16M16HardLight = 169,
  kBNBlend16M16Overlay = 170,
  kBNBlend16M16Threshold = 171,
  kBNBlend16M16NormalGamma = 172,
  kBNBlend16M16LinearDodge = 173,
  kBNBlend16M16LinearBurn = 174,
  kBNBlend16M16LinearLight = 175,
  kBNBlend16M16LinearAB = 176,
  kBNBlend16M16PinLight = 177,
  kBNBlend16M16ColorDodge = 178,
  kBNBlend16M16ColorBurn = 179,
  kBNBlend16M16Exclusion = 180,
  kBNBlend16M16VividLight = 181,
  kBNBlend16M16HardMix = 182,
  kBNBlend16M16SoftLight = 183,
  kBNBlend16M16CustomTable = 184,
  kBNBlend16M16DodgeHighlights = 185,
  kBNBlend16M16DodgeMidtones = 186,
  kBNBlend16M16DodgeShadows = 187,
  kBNBlend16M16BurnInHighlights = 188,
  kBNBlend16M16BurnInMidtones = 189,
  kBNBlend16M16BurnInShadows = 190,
  kBNBlendRange1Deep = 227,
  kBNBlendRange3Deep = 228,
  kBNBlendRange4Deep = 229,
  kBNBlendRange1ADeep = 230,
  kBNBlendRange3ADeep = 231,
  kBNBlendRange4ADeep = 232,
  kBNHardMixBrushRectDeep = 233,
  kBNDissolveMaskDeep = 234,
  kBNBlend16M16Desaturate = 243,
  kBNBlend16M16Saturate = 244,
  kBNBlend32M32Normal = 272,
  kBNBlend32M32Multiply = 274,
  kBNBlend32M32Difference = 275,
  kBNBlend32M32Lighten = 276,
  kBNBlend32M32Darken = 277,
  kBNBlend32M32LinearDodge = 278,
  kBNBlend32M32Threshold = 287,
  kBNDissolveMask32 = 288,
  kBNBlendRange1Float = 309,
  kBNBlendRange3Float = 310,
  kBNBlendRange4Float = 311,
  kBNBlendRange1AFloat = 312,
  kBNBlendRange3AFloat = 313,
  kBNBlendRange4AFloat = 314,
  kBNHardMixBrushRectFloat = 315,
  kBNBlend32M32ColorBurn = 317,
  kBNBlend32M32LinearBurn = 318,
  kBNBlend32M32ColorDodge = 319,
  kBNBlend32M32Overlay = 320,
  kBNBlend32M32CustomTable = 321,
  kBNLinearHeightBlend = 322,
  kBNBlend16M8LinearHeight = 323,
  kBNBlend16M16LinearHeight = 324,
  kBNBlend32M32LinearHeight = 325,
  kBNLinearHeightBrushRect = 326,
  kBNLinearHeightBrushRectDeep = 327,
  kBNLinearHeightBrushRectFloat = 328,
  kBNHeightBrushRect = 329,
  kBNHeightBrushRectDeep = 330,
  kBNHeightBrushRectFloat = 331,
};

/// Fills the slots of this header's kernels; the table's own installer calls it at load.
void BNInstallLayerBlendSlots(void);

typedef void (*BNLayerProc)(const LayerBlendParams*);
typedef void (*BNLayerProcFloat)(const LayerBlendParamsFloat*);

// ---- Normal, gamma, custom-table and test modes -------------------------------
void CBlend8Normal(const LayerBlendParams* p);
void CStandardBlend8Normal(const LayerBlendParams* p);
void CBlend16M8Normal(const LayerBlendParams* p);
void CBlend16M16Normal(const LayerBlendParams* p);
void CBlend32M32Normal(const LayerBlendParamsFloat* p);
/// Normal blending on linearised values; without tables the Normal member of the depth.
void CBlend8NormalGamma(const LayerBlendParams* p);
void CBlend16M8NormalGamma(const LayerBlendParams* p);
void CBlend16M16NormalGamma(const LayerBlendParams* p);
/// 8-bit: a 256 x 256 table indexed by source, then destination. Deeper: the
/// sum or difference scaled and offset by a CustomCalcParams, clamped.
void CBlend8CustomTable(const LayerBlendParams* p);
void CBlend16M8CustomTable(const LayerBlendParams* p);
void CBlend16M16CustomTable(const LayerBlendParams* p);
void CBlend32M32CustomTable(const LayerBlendParamsFloat* p);
/// 2d + s - 255, clamped, at full coverage.
void CBlend8TestHook(const LayerBlendParams* p);

// ---- Classic separable modes ----------------------------------------------------
void CBlend8Multiply(const LayerBlendParams* p);
void CBlend8Screen(const LayerBlendParams* p);
void CBlend8Overlay(const LayerBlendParams* p);
void CBlend8HardLight(const LayerBlendParams* p);
void CBlend8SoftLight(const LayerBlendParams* p);
void CBlend8Difference(const LayerBlendParams* p);
void CBlend8Darken(const LayerBlendParams* p);
void CBlend8Lighten(const LayerBlendParams* p);
void CBlend8Threshold(const LayerBlendParams* p);
void CBlend8Exclusion(const LayerBlendParams* p);
void CStandardBlend8Multiply(const LayerBlendParams* p);
void CStandardBlend8Screen(const LayerBlendParams* p);
void CStandardBlend8Overlay(const LayerBlendParams* p);
void CStandardBlend8HardLight(const LayerBlendParams* p);
void CStandardBlend8SoftLight(const LayerBlendParams* p);
void CStandardBlend8Difference(const LayerBlendParams* p);
void CStandardBlend8Darken(const LayerBlendParams* p);
void CStandardBlend8Lighten(const LayerBlendParams* p);
void CStandardBlend8Threshold(const LayerBlendParams* p);
void CBlend16M8Multiply(const LayerBlendParams* p);
void CBlend16M8Screen(const LayerBlendParams* p);
void CBlend16M8Overlay(const LayerBlendParams* p);
void CBlend16M8HardLight(const LayerBlendParams* p);
void CBlend16M8SoftLight(const LayerBlendParams* p);
void CBlend16M8Difference(const LayerBlendParams* p);
void CBlend16M8Exclusion(const LayerBlendParams* p);
void CBlend16M8Darken(const LayerBlendParams* p);
void CBlend16M8Lighten(const LayerBlendParams* p);
void CBlend16M8Threshold(const LayerBlendParams* p);
void CBlend16M16Multiply(const LayerBlendParams* p);
void CBlend16M16Screen(const LayerBlendParams* p);
void CBlend16M16Overlay(const LayerBlendParams* p);
void CBlend16M16HardLight(const LayerBlendParams* p);
void CBlend16M16SoftLight(const LayerBlendParams* p);
void CBlend16M16Difference(const LayerBlendParams* p);
void CBlend16M16Exclusion(const LayerBlendParams* p);
void CBlend16M16Darken(const LayerBlendParams* p);
void CBlend16M16Lighten(const LayerBlendParams* p);
void CBlend16M16Threshold(const LayerBlendParams* p);
void CBlend32M32Multiply(const LayerBlendParamsFloat* p);
void CBlend32M32Overlay(const LayerBlendParamsFloat* p);
void CBlend32M32Difference(const LayerBlendParamsFloat* p);
void CBlend32M32Darken(const LayerBlendParamsFloat* p);
void CBlend32M32Lighten(const LayerBlendParamsFloat* p);
void CBlend32M32Threshold(const LayerBlendParamsFloat* p);

// ---- Dodge, burn, light and mix modes ---------------------------------------------
void CBlend8ColorDodge(const LayerBlendParams* p);
void CBlend8ColorBurn(const LayerBlendParams* p);
void CBlend8LinearDodge(const LayerBlendParams* p);
void CBlend8LinearBurn(const LayerBlendParams* p);
void CBlend8LinearLight(const LayerBlendParams* p);
void CBlend8LinearAB(const LayerBlendParams* p);
void CBlend8VividLight(const LayerBlendParams* p);
void CBlend8PinLight(const LayerBlendParams* p);
void CBlend8HardMix(const LayerBlendParams* p);
void CLinearHeightBlend(const LayerBlendParams* p);
void CBlend16M8ColorDodge(const LayerBlendParams* p);
void CBlend16M8ColorBurn(const LayerBlendParams* p);
void CBlend16M8LinearDodge(const LayerBlendParams* p);
void CBlend16M8LinearBurn(const LayerBlendParams* p);
void CBlend16M8LinearLight(const LayerBlendParams* p);
void CBlend16M8LinearAB(const LayerBlendParams* p);
void CBlend16M8VividLight(const LayerBlendParams* p);
void CBlend16M8PinLight(const LayerBlendParams* p);
void CBlend16M8HardMix(const LayerBlendParams* p);
void CBlend16M8LinearHeight(const LayerBlendParams* p);
void CBlend16M16ColorDodge(const LayerBlendParams* p);
void CBlend16M16ColorBurn(const LayerBlendParams* p);
void CBlend16M16LinearDodge(const LayerBlendParams* p);
void CBlend16M16LinearBurn(const LayerBlendParams* p);
void CBlend16M16LinearLight(const LayerBlendParams* p);
void CBlend16M16LinearAB(const LayerBlendParams* p);
void CBlend16M16VividLight(const LayerBlendParams* p);
void CBlend16M16PinLight(const LayerBlendParams* p);
void CBlend16M16HardMix(const LayerBlendParams* p);
void CBlend16M16LinearHeight(const LayerBlendParams* p);
void CBlend32M32ColorDodge(const LayerBlendParamsFloat* p);
void CBlend32M32ColorBurn(const LayerBlendParamsFloat* p);
void CBlend32M32LinearDodge(const LayerBlendParamsFloat* p);
void CBlend32M32LinearBurn(const LayerBlendParamsFloat* p);
void CBlend32M32LinearHeight(const LayerBlendParamsFloat* p);

// ---- Dodge, burn, saturate and desaturate tools -------------------------------------
// The 8-bit entries hand a masked, fully opaque, packed destination to the
// reference kernel and everything else to the general loop. The wrappers
// (shadows dodge, highlights burn, saturate) run screen, multiply or hard light
// on a copy of the block.
void CBlend8DodgeHighlights(const LayerBlendParams* p);
void CBlend8DodgeMidtones(const LayerBlendParams* p);
void CBlend8DodgeShadows(const LayerBlendParams* p);
void CBlend8BurnInHighlights(const LayerBlendParams* p);
void CBlend8BurnInMidtones(const LayerBlendParams* p);
void CBlend8BurnInShadows(const LayerBlendParams* p);
void CBlend8Saturate(const LayerBlendParams* p);
void CBlend8Desaturate(const LayerBlendParams* p);
void CStandardBlend8DodgeHilights(const LayerBlendParams* p);
void CStandardBlend8DodgeMidtones(const LayerBlendParams* p);
void CStandardBlend8BurnInMidtones(const LayerBlendParams* p);
void CStandardBlend8BurnInShadows(const LayerBlendParams* p);
void CStandardBlend8Desaturate(const LayerBlendParams* p);
/// (dst, mask, rows, columns, dstRowBytes, maskRowBytes): the mask value is the coverage.
void RefBNDodgeHighlights(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                          int32_t maskRowBytes);
void RefBNDodgeMidtones(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                        int32_t maskRowBytes);
void RefBNBurnInMidtones(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                         int32_t maskRowBytes);
void RefBNBurnInShadows(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                        int32_t maskRowBytes);
void CBlend16M16DodgeHighlights(const LayerBlendParams* p);
void CBlend16M16DodgeMidtones(const LayerBlendParams* p);
void CBlend16M16DodgeShadows(const LayerBlendParams* p);
void CBlend16M16BurnInHighlights(const LayerBlendParams* p);
void CBlend16M16BurnInMidtones(const LayerBlendParams* p);
void CBlend16M16BurnInShadows(const LayerBlendParams* p);
void CBlend16M16Saturate(const LayerBlendParams* p);
void CBlend16M16Desaturate(const LayerBlendParams* p);

// ---- Height, hard-mix and dissolve brushes -----------------------------------------
/// d = 3s + 4d - 3 full, clamped.
void RefBNHardMixBrushRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes);
void RefBNHardMixBrushRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                               int32_t dstRowBytes);
void RefBNHardMixBrushRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowBytes);
/// d = gain * d - s, clamped; gain in 1/1024 (float: 1/4096).
void RefBNHeightBrushRect(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t gain,
                          const void* src, void* dst);
void RefBNHeightBrushRectDeep(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                              int32_t gain, const void* src, void* dst);
void RefBNHeightBrushRectFloat(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                               int32_t gain, const void* src, void* dst);
/// The source selects linearly between gain * d and gain * d - full.
void RefBNLinearHeightBrushRect(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                int32_t gain, const void* src, void* dst);
void RefBNLinearHeightBrushRectDeep(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                    int32_t gain, const void* src, void* dst);
void RefBNLinearHeightBrushRectFloat(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                     int32_t gain, const void* src, void* dst);
/// A soft mask made hard by thresholds from the noise table, hashed from the
/// pixel's position (origins plus row and column), so that tiles join up.
void RefBNDissolveMask(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                       int32_t maskRowBytes);
void RefBNDissolveMaskDeep(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                           int32_t maskRowBytes);
void RefBNDissolveMask32(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                         int32_t maskRowBytes);

// ---- Blend ranges ------------------------------------------------------------------
// The mask weighted by how far the judged value of each pixel (one channel,
// the luminance of three, or that luminance times a fourth) lies inside a
// range. The A members weaken the mask only as far as the strength plane allows.
void CLUTBlendRange1(const void* c0, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t maskRowBytes, const uint8_t* table);
void CLUTBlendRange3(const void* c0, const void* c1, const void* c2, void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t maskRowBytes, const uint8_t* table);
void CLUTBlendRange4(const void* c0, const void* c1, const void* c2, const void* c3, void* mask, int32_t rows,
                     int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, const uint8_t* table);
void CLUTBlendRange1A(const void* c0, void* mask, const void* strength, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, const uint8_t* table,
                      int32_t extra1, int16_t extra2);
void CLUTBlendRange3A(const void* c0, const void* c1, const void* c2, void* mask, const void* strength,
                      int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                      int32_t strengthRowBytes, const uint8_t* table, int32_t extra1, int16_t extra2);
void CLUTBlendRange4A(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,
                      const void* strength, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t maskRowBytes, int32_t strengthRowBytes, const uint8_t* table, int32_t extra1,
                      int16_t extra2);
void CBlendRange1Deep(const void* c0, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange3Deep(const void* c0, const void* c1, const void* c2, void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange4Deep(const void* c0, const void* c1, const void* c2, const void* c3, void* mask, int32_t rows,
                      int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange1ADeep(const void* c0, void* mask, const void* strength, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes,
                       const BlendRangeLevels* levels);
void CBlendRange3ADeep(const void* c0, const void* c1, const void* c2, void* mask, const void* strength,
                       int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                       int32_t strengthRowBytes, const BlendRangeLevels* levels);
void CBlendRange4ADeep(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,
                       const void* strength, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t maskRowBytes, int32_t strengthRowBytes, const BlendRangeLevels* levels);
void CBlendRange1Float(const void* c0, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange3Float(const void* c0, const void* c1, const void* c2, void* mask, int32_t rows,
                       int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange4Float(const void* c0, const void* c1, const void* c2, const void* c3, void* mask, int32_t rows,
                       int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, const BlendRangeLevels* levels);
void CBlendRange1AFloat(const void* c0, void* mask, const void* strength, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes,
                        const BlendRangeLevels* levels);
void CBlendRange3AFloat(const void* c0, const void* c1, const void* c2, void* mask, const void* strength,
                        int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                        int32_t strengthRowBytes, const BlendRangeLevels* levels);
void CBlendRange4AFloat(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,
                        const void* strength, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t maskRowBytes, int32_t strengthRowBytes, const BlendRangeLevels* levels);

}  // extern "C"
