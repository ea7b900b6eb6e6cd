// BNHalftone.h - gray to one bit per pixel by an ordered pattern or a halftone screen, gray to
// black and white by error diffusion, bitmaps averaged back to gray, and bit-order reversal.
//
// Bitmaps hold eight pixels a byte, the most significant bit first; a set bit
// is a dark pixel. A bit offset places a row's first pixel within its first byte.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

enum BNConvertHalftoneSlot {
  kBNDehalftone = 4,
  kBNDiffuseGray = 5,
  kBNPatternGray = 6,
  kBNHalftoneRect = 7,
  kBNReverseBits = 53,
};

/// Sets a pixel's bit when its 8 x 8 pattern value plus its gray is at most
/// 255 (gray 0 sets every bit, 255 none). Whole bytes are written, the unused
/// bits of a row's last byte 0; the pattern starts at the given phases.
void RefBNPatternGray(const uint8_t* gray, uint8_t* bitmap, int32_t rows, int32_t columns, int32_t rowPhase,
                      int32_t columnPhase, int32_t grayRowBytes, int32_t bitmapRowBytes);
/// Sets a pixel's bit when its gray plus the screen value under it is below
/// 256 and clears it otherwise; the screen tiles the image from its phases;
/// other bits of the bitmap's bytes stay as they were.
void RefBNHalftoneRect(const uint8_t* gray, const uint8_t* screen, uint8_t* bitmap, int32_t rows, int32_t columns,
                       int32_t screenRowPhase, int32_t screenColumnPhase, int32_t screenHeight, int32_t screenWidth,
                       int32_t bitOffset, int32_t grayRowBytes, int32_t screenRowBytes, int32_t bitmapRowBytes);
/// Error diffusion to bytes 0 and 255 against a threshold of 128 moved by
/// the core's noise; rows with bit 1 of their counter set run right to left.
/// errors holds two halves of columns + 2 signed 16-bit values: zero it before
/// an image's first band and keep it and the row counter between bands.
/// Gray 0 and 255 stay exactly and pass their carried error on.
void RefBNDiffuseGray(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowCounter,
                      int32_t grayRowBytes, int32_t dstRowBytes, int16_t* errors);
/// Each output pixel is the share of clear bits in its k x k cell of the
/// bitmap, rounded: (k * k / 2 + 255 * clear) / (k * k). k is 1..255 and
/// k * bitmap row bytes stays below 65536.
void RefBNDehalftone(const uint8_t* bitmap, uint8_t* gray, int32_t rows, int32_t columns, int32_t bitOffset,
                     int32_t bitmapRowBytes, int32_t grayRowBytes, int16_t cellSize);
/// Reverses the bit order of every byte, in place.
void RefBNReverseBits(int32_t count, uint8_t* bytes);

}  // extern "C"
