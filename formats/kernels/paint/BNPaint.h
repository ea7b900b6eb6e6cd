// BNPaint.h - the paint suite: the brush-tip store and its filters, applying
// tips to pixels, computed elliptical brushes and brush trapezoids, and
// MIP-mapped brush maps with their sampling.
//
// Tips are small sample rectangles kept back to back in one caller buffer
// described by a TipSet: tip t starts at base + t * tipBytes, and the sample
// (t, r, c) lies at base + t * tipBytes + r * rowBytes + c * bytes per sample.
// Sample scales: 8-bit 0..255, 16-bit 0..32768 (not 65535), float 0.0..1.0.
// A name without a depth suffix is the 8-bit kernel; 16 and 16M16 mean 16-bit
// samples with a 16-bit tip, 32 and 32M32 float samples with a float tip; in
// the map kernels U8, U16 and 32 (or none) name 8-bit, 16-bit and float maps.
//
// No kernel checks its arguments or reports an error: rectangles must lie
// inside the tips (the one-sample frames of blur and sharpen included). The
// 8-bit kernels that dither read the shared noise table (InitBottlenecks must
// have run) through a cursor seeded by the low 32 bits of a buffer address,
// so their rounding depends on where the caller's buffers lie.
//
// Call the kernels through BNPaint. Every kernel that reads or writes tips
// first calls slot kBNFlushTips through the table, and the map builder reaches
// its padding and decimation kernels through slots 124 to 138, so a host that
// replaces one of those slots changes every kernel that uses it. Kernels keep
// no state; a built map is only read and may be sampled from many threads.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stddef.h>
#include <stdint.h>

extern "C" {

/// The tip store's description, filled by RefBNDefineTips. Field order is
/// fixed; base is pointer-wide, the six others 32-bit.
struct TipSet {
  uint8_t* base;      ///< first byte of tip 0
  int32_t rows;       ///< rows per tip
  int32_t userValue1; ///< the caller's, never read
  int32_t rowBytes;   ///< bytes from one tip row to the next
  int32_t userValue2; ///< the caller's, never read
  int32_t tipBytes;   ///< rows * rowBytes
  int32_t depth;      ///< bits per sample: 8, 16 or 32
};

enum { kBNMipMapMaxLevels = 15, kBNMipMapHeaderBytes = 332, kBNMipMapSlackBytes = 8 };

/// The header of a MIP-mapped brush map: 332 bytes at the start of the
/// caller's block, the sample data right after it. Plane k's copy of level L
/// sample (r, c) lies at levelData[L] + k * planeBytes + r * levelRowBytes[L]
/// + c * bytes per sample; rows and columns -1 and rows_L, columns_L are a
/// border of zeros. Only the fields are ever written, never the padding after
/// levelSize, so the header ends at byte 332 although the struct is 336 long.
struct BNMipMap {
  int32_t kind;       ///< always 3
  int32_t depth;      ///< 8, 16 or 32
  int32_t dataBytes;  ///< planes * planeBytes
  int32_t planeBytes; ///< one plane, every level
  int32_t planes;
  int32_t levels;   ///< 1 to 15
  int32_t reserved; ///< 0
  int32_t padding;
  uint8_t* levelData[kBNMipMapMaxLevels]; ///< sample (0, 0) of each level, plane 0
  int32_t levelRowBytes[kBNMipMapMaxLevels];
  int32_t levelSize[kBNMipMapMaxLevels][2]; ///< rows, columns
};

/// The span function of RefBNRenderBrushTrapezoid: first pixel of the span,
/// p1, p2, p3, pixel count, y and its step per pixel, z and its step (16.16),
/// p4, p5, user data. Its result is not used.
typedef int32_t (*BNTrapezoidSpanProc)(void* first, int32_t p1, int32_t p2, int32_t p3,
                                       int32_t count, int32_t y, int32_t dy, int32_t z, int32_t dz,
                                       int32_t p4, int32_t p5, void* userData);

enum BNPaintSlot {
  kBNComputeBrush = 0,
  kBNDefineTips = 1,
  kBNFreeTips = 2,
  kBNFlushTips = 3,
  kBNBrushTip = 4,
  kBNMaxBrushTip = 5,
  kBNSubtractTip = 6,
  kBNPencilTip = 7,
  kBNPencilBitTip = 8,
  kBNMaxPencilTip = 9,
  kBNAirbrushTip = 10,
  kBNLoadTip = 11,
  kBNSaveTip = 12,
  kBNScaleStampTip = 13,
  kBNBlurTips = 14,
  kBNSharpenTips = 15,
  kBNSetTip = 16,
  kBNStampTip = 17,
  kBNBlendTips = 18,
  kBNLoadRGBTip = 19,
  kBNLoadCMYKTip = 20,
  kBNLoadBitTip = 21,
  kBNSaveBitTip = 22,
  kBNPaintDirect = 23,
  kBNPencil3Tips = 24,
  kBNPencil4Tips = 25,
  kBNBrush3Tips = 26,
  kBNBrush4Tips = 27,
  kBNAirbrush3Tips = 28,
  kBNAirbrush4Tips = 29,
  kBNLoad3Tips = 30,
  kBNLoad4Tips = 31,
  kBNSave3Tips = 32,
  kBNSave4Tips = 33,
  kBNStamp3Tips = 34,
  kBNStamp4Tips = 35,
  kBNScaleStamp3Tips = 36,
  kBNScaleStamp4Tips = 37,
  kBNCrossBrush = 38,
  kBNScaleBrush = 39,
  kBNMatteTips = 40,
  kBNDeMatteTips = 41,
  kBNDeFringeTips = 42,
  kBNMaxCrossBrush = 43,
  kBNCrossStamp = 44,
  kBNFindTip = 45,
  kBNMipMapSize = 46,
  kBNDefineMipMap = 47,
  kBNInstallMipMap = 48,
  kBNGetInterLevelMipMapPixels = 49,
  kBNGetIntraLevelMipMapPixels = 50,
  kBNApplyTipNoise = 51,
  kBNGetInterLevelMipMapPixelBlock = 52,
  kBNGetIntraLevelMipMapPixelBlock = 53,
  kBNTopLevelPixelBlockMove = 54,
  kBNBrushTip16M16 = 55,
  kBNBrush3Tips16M16 = 56,
  kBNBrush4Tips16M16 = 57,
  kBNPencilTip16M16 = 58,
  kBNPencil3Tips16M16 = 59,
  kBNPencil4Tips16M16 = 60,
  kBNAirbrushTip16M16 = 61,
  kBNAirbrush3Tips16M16 = 62,
  kBNAirbrush4Tips16M16 = 63,
  kBNCompositeInterLevelMipMapPixels = 64,
  kBNCompositeIntraLevelMipMapPixels = 65,
  kBNRenderBrushTrapezoid = 66,
  kBNComputeBrushM16 = 67,
  kBNGetInterLevelU16MipMapPixels = 68,
  kBNGetIntraLevelU16MipMapPixels = 69,
  kBNCompositeInterLevelU16MipMapPixels = 70,
  kBNCompositeIntraLevelU16MipMapPixels = 71,
  kBNGetInterLevelU16MipMapPixelBlock = 72,
  kBNGetIntraLevelU16MipMapPixelBlock = 73,
  kBNApplyTipNoise16 = 74,
  kBNScaleBrush16 = 75,
  kBNMatteTips16 = 76,
  kBNDeMatteTips16 = 77,
  kBNDeFringeTips16 = 78,
  kBNCrossBrush16 = 79,
  kBNMaxCrossBrush16 = 80,
  kBNMaxBrushTip16M16 = 81,
  kBNMaxPencilTip16M16 = 82,
  kBNCrossStamp16 = 83,
  kBNStampTip16 = 84,
  kBNStamp3Tips16 = 85,
  kBNStamp4Tips16 = 86,
  kBNScaleStampTip16 = 87,
  kBNScaleStamp3Tips16 = 88,
  kBNScaleStamp4Tips16 = 89,
  kBNBlurTips16 = 90,
  kBNSharpenTips16 = 91,
  kBNBlendTips16 = 92,
  kBNGetFracShiftedMipMapPixelBlock = 93,
  kBNBrushTip32M32 = 94,
  kBNBrush3Tips32M32 = 95,
  kBNPencilTip32M32 = 96,
  kBNPencil3Tips32M32 = 97,
  kBNAirbrushTip32M32 = 98,
  kBNAirbrush3Tips32M32 = 99,
  kBNMatteTips32 = 100,
  kBNDeMatteTips32 = 101,
  kBNDeFringeTips32 = 102,
  kBNCrossBrush32 = 103,
  kBNMaxCrossBrush32 = 104,
  kBNMaxBrushTip32M32 = 105,
  kBNMaxPencilTip32M32 = 106,
  kBNCrossStamp32 = 107,
  kBNStampTip32 = 108,
  kBNStamp3Tips32 = 109,
  kBNScaleStampTip32 = 110,
  kBNScaleStamp3Tips32 = 111,
  kBNBlurTips32 = 112,
  kBNSharpenTips32 = 113,
  kBNBlendTips32 = 114,
  kBNScaleBrush32 = 115,
  kBNComputeBrushM32 = 116,
  kBNGetInterLevel32MipMapPixels = 117,
  kBNGetIntraLevel32MipMapPixels = 118,
  kBNCompositeInterLevel32MipMapPixels = 119,
  kBNCompositeIntraLevel32MipMapPixels = 120,
  kBNGetInterLevel32MipMapPixelBlock = 121,
  kBNGetIntraLevel32MipMapPixelBlock = 122,
  kBNApplyTipNoise32 = 123,
  kBNDecimate32Stream = 124,
  kBNDecimate32MapMapLevel = 125,
  kBNDecimateMapMap32Rows = 126,
  kBNDecimateMapMap32Cols = 127,
  kBNPad32MapMapLevel = 128,
  kBNDecimateU16Stream = 129,
  kBNDecimateU16MapMapLevel = 130,
  kBNDecimateMapMapU16Rows = 131,
  kBNDecimateMapMapU16Cols = 132,
  kBNPadU16MapMapLevel = 133,
  kBNDecimateU8Stream = 134,
  kBNDecimateU8MapMapLevel = 135,
  kBNDecimateMapMapU8Rows = 136,
  kBNDecimateMapMapU8Cols = 137,
  kBNPadU8MapMapLevel = 138,
  kBNSetTipFloat = 139,
  // 140 to 146 are null
};

// The tip store.

void RefBNDefineTips(void* base, int32_t rows, int32_t userValue1, int32_t rowBytes,
                     int32_t userValue2, int32_t depth, TipSet* record);
void RefBNFreeTips(void);
/// Called before tips are read or written; does nothing here.
void RefBNFlushTips(int32_t firstTip, int32_t tips, const TipSet* record);
void RefBNFindTip(int32_t tip, void** start, int32_t* rowBytes, int16_t* depth,
                  const TipSet* record);
/// 8-bit: value & 255; 16-bit: (value * 32768 + 127) / 255; float: (value & 255) / 255.
void RefBNSetTip(int32_t tip, int32_t value, const TipSet* record);
void RefBNSetTipFloat(int32_t tip, float value, const TipSet* record);
/// The depth argument sets the layout; the column becomes a byte offset.
void RefBNLoadTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                  const void* src, int32_t srcRowBytes, int16_t depth, const TipSet* record);
void RefBNSaveTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                  void* dst, int32_t dstRowBytes, int16_t depth, const TipSet* record);
void RefBNLoad3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    const void* src0, const void* src1, const void* src2, int32_t srcRowBytes,
                    int16_t depth, const TipSet* record);
/// Unlike the others, takes the column as a byte offset at depth 32 (doubles it at 16).
void RefBNLoad4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    const void* src0, const void* src1, const void* src2, const void* src3,
                    int32_t srcRowBytes, int16_t depth, const TipSet* record);
void RefBNSave3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int16_t depth,
                    const TipSet* record);
/// As RefBNLoad4Tips for the column.
void RefBNSave4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                    int16_t depth, const TipSet* record);
void RefBNLoadRGBTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     const void* red, const void* green, const void* blue, int32_t srcRowBytes,
                     const TipSet* record);
void RefBNLoadCMYKTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      const void* cyan, const void* magenta, const void* yellow, const void* black,
                      int32_t srcRowBytes, const TipSet* record);
/// A set bit loads 0, a clear bit 255.
void RefBNLoadBitTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     const void* bits, int32_t bitOffset, int32_t srcRowBytes,
                     const TipSet* record);
/// A byte below 128 sets the bit, 128 or more clears it; other bits are kept.
void RefBNSaveBitTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* bits, int32_t bitOffset, int32_t dstRowBytes, const TipSet* record);
int32_t RefBNPaintDirect(void);

// Filters on tips. Flags are 8-bit: a non-zero low byte means yes.

/// Fills the requested one-sample frame from the rectangle's edges (top,
/// bottom, left, right in that order), then writes the 1 2 1 blur of each
/// sample one row up and one column left; the last row and column keep their values.
void RefBNBlurTips(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                   int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                   const TipSet* record);
void RefBNBlurTips16(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                     const TipSet* record);
void RefBNBlurTips32(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                     const TipSet* record);
/// As blur with 24 x centre minus the eight neighbours, over 16, limited.
void RefBNSharpenTips(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                      const TipSet* record);
void RefBNSharpenTips16(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                        int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                        const TipSet* record);
/// With the limit flag a result above max(centre, 1.0) is lowered to it.
void RefBNSharpenTips32(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                        int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                        int32_t limit, const TipSet* record);
/// Spreads colour tips one position into uncovered neighbours of the mask,
/// over the rectangle at row 0, column 0.
void RefBNDeFringeTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t unused1,
                       int32_t unused2, int32_t rows, int32_t columns, const TipSet* record);
void RefBNDeFringeTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip,
                         int32_t unused1, int32_t unused2, int32_t rows, int32_t columns,
                         const TipSet* record);
void RefBNDeFringeTips32(int32_t firstColourTip, int32_t colourTips, int32_t maskTip,
                         int32_t unused1, int32_t unused2, int32_t rows, int32_t columns,
                         const TipSet* record);
/// The blend suite's black matte, applied or removed in place with the mask tip as matte.
void RefBNMatteTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                    int32_t column, int32_t rows, int32_t columns, const TipSet* record);
void RefBNMatteTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                      int32_t column, int32_t rows, int32_t columns, const TipSet* record);
void RefBNDeMatteTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                      int32_t column, int32_t rows, int32_t columns, const TipSet* record);
void RefBNDeMatteTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                        int32_t column, int32_t rows, int32_t columns, const TipSet* record);
/// Do nothing.
void RefBNMatteTips32(void);
void RefBNDeMatteTips32(void);
/// Every byte of the tip: source - amount when above amount, else 0.
void RefBNSubtractTip(int32_t sourceTip, int32_t destinationTip, int32_t amount,
                      const TipSet* record);
void RefBNScaleBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                     int32_t rows, int32_t columns, int32_t factor, const TipSet* record);
void RefBNScaleBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t factor, const TipSet* record);
void RefBNScaleBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, const TipSet* record, float factor);
/// Canvas-fixed noise texture on a plain sample buffer whose first sample is
/// at canvas row y0, column x0; key selects the pattern.
void RefBNApplyTipNoise(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                        int32_t rowBytes, int32_t key, int32_t strength);
void RefBNApplyTipNoise16(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                          int32_t rowBytes, int32_t key, int32_t strength);
void RefBNApplyTipNoise32(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                          int32_t rowBytes, int32_t key, float strength);

// Computed brush tips and brush trapezoids.

/// Fills a rectangle with the coverage of a rotated elliptical brush. cy, cx:
/// the centre in quarter pixels; e, f: the rotation as scaled cosine and
/// sine; A, B: divisors putting the edge at 65536 on each rotated axis; mode
/// 0 Gaussian or 1 linear fall-off over the soft band, whose width h
/// (1..65535, never 0) is a 16-bit fraction of the radius. The 8-bit form
/// dithers the Gaussian band with noise seeded by dst.
void RefBNComputeBrush(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                       int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                       int32_t h);
void RefBNComputeBrushM16(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                          int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                          int32_t h);
void RefBNComputeBrushM32(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                          int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                          int32_t h);
/// Walks rows of a trapezoid whose edges (x, y, z: column and two
/// attributes) move by their steps after each row, in place. Edges that
/// cross trade places for the remaining rows. Each non-empty span, clipped to
/// 0..width - 1, goes to span with y and z interpolated across it; with the
/// clear flag the row outside the span is zeroed (from the span's last pixel on).
void RefBNRenderBrushTrapezoid(double* left, double* right, const double* leftStep,
                               const double* rightStep, void* row, BNTrapezoidSpanProc span,
                               int32_t rows, int32_t width, int32_t p1, int32_t p2, int32_t p3,
                               int32_t rowBytes, int32_t bytesPerPixel, int32_t p4, int32_t p5,
                               int32_t clear, void* userData);

// Applying tips to pixels. Coverage and stamp kernels read the rectangle at
// the tip origin (tip, row, column) of every tip they use; dstRowBytes is in
// bytes at every depth. 8-bit values are 0..255, 16-bit 0..32768 (low 16 bits
// read), float 0.0..1.0.

/// Moves dst towards target by the coverage (dithered at 8 bits).
void RefBNBrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                   void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record);
/// As brush, only where dst is below target.
void RefBNMaxBrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record);
void RefBNBrush3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                     int32_t target1, int32_t target2, const TipSet* record);
void RefBNBrush4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                     int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                     const TipSet* record);
void RefBNBrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record);
void RefBNMaxBrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record);
void RefBNBrush3Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                          int32_t target1, int32_t target2, const TipSet* record);
void RefBNBrush4Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                          int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                          const TipSet* record);
void RefBNBrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        int32_t dstRowBytes, float* dst, const TipSet* record, float target);
void RefBNMaxBrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst, const TipSet* record, float target);
void RefBNBrush3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, float* dst0, float* dst1, float* dst2,
                          const TipSet* record, float target0, float target1, float target2);
/// Sets dst to value where the coverage reaches the threshold (signed 32-bit compare at 8 bits).
void RefBNPencilTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                    int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                    const TipSet* record);
void RefBNMaxPencilTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                       int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                       const TipSet* record);
/// Sets (bit value > 0) or clears the 1-bit destination, most significant bit first.
void RefBNPencilBitTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                       int32_t columns, void* dstBits, int32_t dstBitOffset, int32_t dstRowBytes,
                       int32_t bitValue, const TipSet* record);
void RefBNPencil3Tips(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, void* dst0, void* dst1, void* dst2, int32_t dstRowBytes,
                      int32_t value0, int32_t value1, int32_t value2, const TipSet* record);
void RefBNPencil4Tips(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                      int32_t dstRowBytes, int32_t value0, int32_t value1, int32_t value2,
                      int32_t value3, const TipSet* record);
void RefBNPencilTip16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                         int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                         const TipSet* record);
void RefBNMaxPencilTip16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                            int32_t value, const TipSet* record);
void RefBNPencil3Tips16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                           int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                           int32_t dstRowBytes, int32_t value0, int32_t value1, int32_t value2,
                           const TipSet* record);
void RefBNPencil4Tips16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                           int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                           void* dst3, int32_t dstRowBytes, int32_t value0, int32_t value1,
                           int32_t value2, int32_t value3, const TipSet* record);
void RefBNPencilTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, float* dst, const TipSet* record, float threshold,
                         float value);
void RefBNPencil3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst0, float* dst1, float* dst2,
                           const TipSet* record, float threshold, float value0, float value1,
                           float value2);
/// Note the order: value, then threshold.
void RefBNMaxPencilTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                            int32_t dstRowBytes, float* dst, const TipSet* record, float value,
                            float threshold);
/// Brush with the coverage first scaled by the rate.
void RefBNAirbrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      void* dst, int32_t dstRowBytes, int32_t target, int32_t rate,
                      const TipSet* record);
void RefBNAirbrush3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                        int32_t target1, int32_t target2, int32_t rate, const TipSet* record);
void RefBNAirbrush4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                        int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                        int32_t rate, const TipSet* record);
void RefBNAirbrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           void* dst, int32_t dstRowBytes, int32_t target, int32_t rate,
                           const TipSet* record);
void RefBNAirbrush3Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, void* dst0, void* dst1, void* dst2,
                             int32_t dstRowBytes, int32_t target0, int32_t target1, int32_t target2,
                             int32_t rate, const TipSet* record);
void RefBNAirbrush4Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                             int32_t dstRowBytes, int32_t target0, int32_t target1, int32_t target2,
                             int32_t target3, int32_t rate, const TipSet* record);
void RefBNAirbrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst, const TipSet* record, float target,
                           float rate);
void RefBNAirbrush3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, int32_t dstRowBytes, float* dst0, float* dst1,
                             float* dst2, const TipSet* record, float target0, float target1,
                             float target2, float rate);
/// Moves dst towards the source tip by the mask tip; plane k of a multi-plane stamp reads source
/// tip + k.
void RefBNStampTip(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                   int32_t columns, void* dst, int32_t dstRowBytes, const TipSet* record);
void RefBNStamp3Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst0, void* dst1, void* dst2, int32_t dstRowBytes,
                     const TipSet* record);
void RefBNStamp4Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                     int32_t dstRowBytes, const TipSet* record);
void RefBNScaleStampTip(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                        int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                        int32_t opacity, const TipSet* record);
void RefBNScaleStamp3Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                          int32_t dstRowBytes, int32_t opacity, const TipSet* record);
void RefBNScaleStamp4Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                          void* dst3, int32_t dstRowBytes, int32_t opacity, const TipSet* record);
void RefBNStampTip16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst, int32_t dstRowBytes, const TipSet* record);
void RefBNStamp3Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                       int32_t dstRowBytes, const TipSet* record);
void RefBNStamp4Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                       void* dst3, int32_t dstRowBytes, const TipSet* record);
void RefBNScaleStampTip16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                          int32_t opacity, const TipSet* record);
void RefBNScaleStamp3Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                            int32_t dstRowBytes, int32_t opacity, const TipSet* record);
void RefBNScaleStamp4Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                            void* dst3, int32_t dstRowBytes, int32_t opacity, const TipSet* record);
void RefBNStampTip32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t dstRowBytes, float* dst, const TipSet* record);
void RefBNStamp3Tips32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst0, float* dst1,
                       float* dst2, const TipSet* record);
void RefBNScaleStampTip32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst,
                          const TipSet* record, float opacity);
void RefBNScaleStamp3Tips32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst0,
                            float* dst1, float* dst2, const TipSet* record, float opacity);
/// Moves tips towards other tips by one weight (0..255); 0 does nothing at all, full weight copies.
void RefBNBlendTips(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips, int32_t row,
                    int32_t column, int32_t rows, int32_t columns, int32_t weight,
                    const TipSet* record);
void RefBNBlendTips16(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips,
                      int32_t row, int32_t column, int32_t rows, int32_t columns, int32_t weight,
                      const TipSet* record);
void RefBNBlendTips32(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips,
                      int32_t row, int32_t column, int32_t rows, int32_t columns,
                      const TipSet* record, float weight);
/// Accumulates a stroke's coverage in accum and writes the dab's share of it into the output tip.
void RefBNCrossBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                     int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                     const TipSet* record);
void RefBNCrossBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                       const TipSet* record);
/// An accumulation that stays 0 divides by zero: the output is an infinity or NaN.
void RefBNCrossBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t accumRowBytes, float* accum,
                       const TipSet* record);
void RefBNMaxCrossBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                        int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                        int32_t limit, const TipSet* record);
void RefBNMaxCrossBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                          int32_t limit, const TipSet* record);
void RefBNMaxCrossBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, int32_t accumRowBytes, float* accum,
                          const TipSet* record, float limit);
void RefBNCrossStamp(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                     int32_t column, int32_t rows, int32_t columns, void* accum,
                     int32_t accumRowBytes, const TipSet* record);
void RefBNCrossStamp16(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                       int32_t column, int32_t rows, int32_t columns, void* accum,
                       int32_t accumRowBytes, const TipSet* record);
void RefBNCrossStamp32(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                       int32_t column, int32_t rows, int32_t columns, int32_t accumRowBytes,
                       float* accum, const TipSet* record);

// MIP-mapped brush maps. Strides of the decimation kernels are in samples;
// the padding kernels take their plane step in bytes (8-bit) or samples
// (16-bit, float) and their row bytes in bytes.

/// The bytes to allocate for a map's block (planes * planeBytes + 340); stores
/// the scratch bytes a build needs (rows * the row bytes of level 1).
int32_t RefBNMipMapSize(int32_t* scratchBytes, int32_t rows, int32_t columns, int32_t depth,
                        int32_t planes);
/// Fills the header and builds every level of every plane: level 0 of plane 0
/// from sources[0] (the other planes' level 0 as found in the block), each
/// further level halved from the one before, every border zeroed.
void RefBNDefineMipMap(void* block, void* scratch, int32_t srcRowBytes, int32_t unused,
                       int32_t rows, int32_t columns, int32_t depth, int32_t planes,
                       const void* const* sources);
void RefBNInstallMipMap(BNMipMap* block, int32_t index, BNMipMap** maps);
void RefBNPadU8MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                           int32_t rowBytes, void* firstBorder);
void RefBNPadU16MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                            int32_t rowBytes, void* firstBorder);
void RefBNPad32MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                           int32_t rowBytes, void* firstBorder);
/// Halves a line of n samples into (n >> 1) + 1 (1 for n <= 1) with the
/// taps -1 0 9 16 9 0 -1 over 32, limited to the sample scale.
void RefBNDecimateU8Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src, void* dst);
void RefBNDecimateU16Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src,
                            void* dst);
void RefBNDecimate32Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src, void* dst);
void RefBNDecimateMapMapU8Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst);
void RefBNDecimateMapMapU16Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* dst);
void RefBNDecimateMapMap32Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst);
void RefBNDecimateMapMapU8Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst);
void RefBNDecimateMapMapU16Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                                const void* src, void* dst);
void RefBNDecimateMapMap32Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst);
/// Level L + 1 of one plane from level L: rows halved into the scratch (rows
/// at the destination stride), then the scratch's columns into dst.
void RefBNDecimateU8MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* scratch, void* dst);
void RefBNDecimateU16MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride,
                                 int32_t dstStride, const void* src, void* scratch, void* dst);
void RefBNDecimate32MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* scratch, void* dst);

// Sampling brush maps. Positions and steps are 16.16 in level-0 pixels; the
// kernels read plane 0 of the map maps[mapIndex]. Level L is sampled
// bilinearly at X = x >> (16 + L) with the fraction (x >> (8 + L)) & 255;
// the inter-level kernels blend level L with level L + 1 (L below levels - 1)
// by the scale (16.16, 65536 = full size). Positions outside a level read 0;
// the composite kernels lay samples over the coverage already in the buffer.

void RefBNGetIntraLevelMipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t unused0,
                                    int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                    int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetInterLevelMipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                    int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                    int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNCompositeIntraLevelMipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                          int32_t unused0, int32_t count, int32_t x, int32_t dx,
                                          int32_t y, int32_t dy, int32_t unused1, int32_t unused2,
                                          BNMipMap* const* maps);
void RefBNCompositeInterLevelMipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                          int32_t scale, int32_t count, int32_t x, int32_t dx,
                                          int32_t y, int32_t dy, int32_t unused1, int32_t unused2,
                                          BNMipMap* const* maps);
void RefBNGetIntraLevelMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t unused0,
                                        int32_t width, int32_t height, int32_t x0, int32_t dx,
                                        int32_t y0, int32_t dy, int32_t outRowBytes,
                                        int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetInterLevelMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                        int32_t width, int32_t height, int32_t x0, int32_t dx,
                                        int32_t y0, int32_t dy, int32_t outRowBytes,
                                        int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetIntraLevelU16MipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t unused0,
                                       int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                       int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetInterLevelU16MipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                       int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                       int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNCompositeIntraLevelU16MipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                             int32_t unused0, int32_t count, int32_t x, int32_t dx,
                                             int32_t y, int32_t dy, int32_t unused1,
                                             int32_t unused2, BNMipMap* const* maps);
void RefBNCompositeInterLevelU16MipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                             int32_t scale, int32_t count, int32_t x, int32_t dx,
                                             int32_t y, int32_t dy, int32_t unused1,
                                             int32_t unused2, BNMipMap* const* maps);
void RefBNGetIntraLevelU16MipMapPixelBlock(void* out, int32_t mapIndex, int32_t level,
                                           int32_t unused0, int32_t width, int32_t height,
                                           int32_t x0, int32_t dx, int32_t y0, int32_t dy,
                                           int32_t outRowBytes, int32_t unused1, int32_t unused2,
                                           BNMipMap* const* maps);
void RefBNGetInterLevelU16MipMapPixelBlock(void* out, int32_t mapIndex, int32_t level,
                                           int32_t scale, int32_t width, int32_t height, int32_t x0,
                                           int32_t dx, int32_t y0, int32_t dy, int32_t outRowBytes,
                                           int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetIntraLevel32MipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t unused0,
                                      int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                      int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNGetInterLevel32MipMapPixels(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                      int32_t count, int32_t x, int32_t dx, int32_t y, int32_t dy,
                                      int32_t unused1, int32_t unused2, BNMipMap* const* maps);
void RefBNCompositeIntraLevel32MipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                            int32_t unused0, int32_t count, int32_t x, int32_t dx,
                                            int32_t y, int32_t dy, int32_t unused1, int32_t unused2,
                                            BNMipMap* const* maps);
void RefBNCompositeInterLevel32MipMapPixels(void* buffer, int32_t mapIndex, int32_t level,
                                            int32_t scale, int32_t count, int32_t x, int32_t dx,
                                            int32_t y, int32_t dy, int32_t unused1, int32_t unused2,
                                            BNMipMap* const* maps);
void RefBNGetIntraLevel32MipMapPixelBlock(void* out, int32_t mapIndex, int32_t level,
                                          int32_t unused0, int32_t width, int32_t height,
                                          int32_t x0, int32_t dx, int32_t y0, int32_t dy,
                                          int32_t outRowBytes, int32_t unused1, int32_t unused2,
                                          BNMipMap* const* maps);
void RefBNGetInterLevel32MipMapPixelBlock(void* out, int32_t mapIndex, int32_t level, int32_t scale,
                                          int32_t width, int32_t height, int32_t x0, int32_t dx,
                                          int32_t y0, int32_t dy, int32_t outRowBytes,
                                          int32_t unused1, int32_t unused2, BNMipMap* const* maps);
/// 8-bit: one fraction for the whole block, weights f / 256, integer origin x0 >> 16, y0 >> 16.
void RefBNGetFracShiftedMipMapPixelBlock(void* out, int32_t mapIndex, int32_t level,
                                         int32_t unused0, int32_t width, int32_t height, int32_t x0,
                                         int32_t unusedDx, int32_t y0, int32_t unusedDy,
                                         int32_t outRowBytes, int32_t unused1, int32_t unused2,
                                         BNMipMap* const* maps);
/// Copies a block of level 0 whose top-left is sample (y, x); samples outside
/// the level are 0. The record's depth (not the map's) sets the sample size.
void RefBNTopLevelPixelBlockMove(void* out, int32_t mapIndex, int32_t width, int32_t height,
                                 int32_t x, int32_t y, int32_t outRowBytes, int32_t unused1,
                                 int32_t unused2, const TipSet* depthRecord, BNMipMap* const* maps);

} // extern "C"
