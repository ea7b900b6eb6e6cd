// BNMemory.h - the memory suite: block and rectangle moves, fills, inverts, interleaves and byte
// swaps.
//
// Every kernel works on caller-owned memory, allocates nothing, keeps no
// state, checks no arguments and reports nothing. Counts and distances are
// signed 32-bit; a rectangle is a pointer to its first pixel, rows, columns
// and row bytes (the signed distance between row starts; 0 makes every row
// the same memory). Suffixes give the pixel kind: none 8-bit, Deep 16-bit
// (32768 is full intensity), Float 32-bit float, 32Bit and Longs raw 32-bit
// words. 16-bit kernels clear the low bit of byte row distances, 32-bit
// kernels the low two bits. Rectangle kernels store nothing when rows or
// columns are 0 or negative. Lengths of merged runs are computed in 64 bits.
//
// Call the kernels through BNMemory (slots below): the table holds the
// fastest form this processor runs, and kernels that use other kernels go
// through it too.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

/// An eight-byte record of two bytes (the first read as alpha by the display
/// kernels) followed by three unsigned 16-bit components.
struct BNXYZ {
  uint8_t alpha;
  uint8_t pad;
  uint16_t x;
  uint16_t y;
  uint16_t z;
};

// Slots of BNMemory filled so far (the others of the 180 are null until
// their kernels exist; 37, 55 and 149-179 are null for good).
enum BNMemorySlot {
  kBNLinearGradient = 27,
  kBNRadialGradient = 28,
  kBNReflectedGradient = 48,
  kBNAngleGradient = 49,
  kBNDiamondGradient = 50,
  kBNLinearGradientDeep = 84,
  kBNRadialGradientDeep = 85,
  kBNReflectedGradientDeep = 86,
  kBNAngleGradientDeep = 87,
  kBNDiamondGradientDeep = 88,
  kBNLinearGradientFloat = 138,
  kBNRadialGradientFloat = 139,
  kBNReflectedGradientFloat = 140,
  kBNAngleGradientFloat = 141,
  kBNDiamondGradientFloat = 142,
  kBNBlockMove = 0,
  kBNMoveRect = 1,
  kBNSetBytes = 3,
  kBNSetRect = 4,
  kBNSetLongs = 5,
  kBNInvertBytes = 7,
  kBNInvertRect = 8,
  kBNStepSetRect = 10,
  kBNStepMoveRect = 11,
  kBNInterleave3to4 = 51,
  kBNInterleave4to4 = 52,
  kBNDeInterleave4to3 = 53,
  kBNDeInterleave4to4 = 54,
  kBNSwab16 = 58,
  kBNSwab24 = 59,
  kBNSwab32 = 60,
  kBNInvertDeepRect = 64,
  kBNSetShorts = 65,
  kBNSetRectDeep = 66,
  kBNStepMoveRectDeep = 67,
  kBNStepSetRectDeep = 68,
  kBNInterleave3to4Deep = 69,
  kBNDeInterleave4to3Deep = 70,
  kBNInterleave4to4Deep = 71,
  kBNDeInterleave4to4Deep = 72,
  kBNSetXYZs = 75,
  kBNOrLongs = 77,
  kBNGammaCorrectionRGBA = 105,
  kBNSetRectFloat = 108,
  kBNStepMoveRectFloat = 109,
  kBNStepSetRectFloat = 110,
  kBNSetFloats = 111,
  kBNSwab64 = 115,
  kBNInterleave3to4Float = 121,
  kBNDeInterleave4to3Float = 122,
  kBNInvertRectFloat = 124,
  kBNDeInterleave4to4Float = 130,
  kBNSet32Bit = 136,
  kBNSetRect32Bit = 137,
  kBNSetOpaqueSwabARGB32 = 145,
  kBNSetOpaqueSwabARGB32Rect = 147,
  kBNSetOpaqueARGB32Rect = 148,

  // Lookup maps.
  kBNMapBytes = 15,
  kBNMapRect = 16,
  kBNMapRect16Thru8x16 = 47,
  kBNMapRect8bit = 61,
  kBNMapRect16bit = 62,
  kBNMapRectLimited32bit = 143,

  // Tests, constants, totals and bounds.
  kBNTestBytes = 17,
  kBNTestRect = 18,
  kBNConstBytes = 19,
  kBNConstRect = 20,
  kBNEqualRects = 21,
  kBNFindBounds = 29,
  kBNTotalBytes = 32,
  kBNTotalBits = 33,
  kBNTotalMapped = 34,
  kBNTotalBytes2 = 35,
  kBNFindBounds2 = 36,
  kBNTotalDeep = 63,
  kBNConstRect16 = 83,
  kBNFindBounds2Deep = 89,
  kBNTotalNonZero = 91,
  kBNTotalNonZeroDeep = 92,
  kBNTotalMasked = 93,
  kBNTotalMaskedDeep = 94,
  kBNTestRectDeep = 102,
  kBNFindBounds2Float = 113,
  kBNTotalFloat = 119,
  kBNTotalMaskedFloat = 120,
  kBNTestRectFloat = 134,
  kBNConstRectFloat = 135,
  kBNTotalNonZeroFloat = 144,

  // Fifty-per-cent bounds of a mask.
  kBNShrinkToFiftyPercent2 = 73,
  kBNShrinkToFiftyPercent2Deep = 90,
  kBNShrinkToFiftyPercent2Float = 114,

  // Bit planes and pattern extension.
  kBNMoveBitRect = 2,
  kBNClearBitRect = 6,
  kBNInvertBitRect = 9,
  kBNTransposeBitRect = 12,
  kBNMove1to8Rect = 13,
  kBNMove8to1Rect = 14,
  kBNFlipBitsH = 22,
  kBNFlipBitsV = 23,
  kBNClearBit = 24,
  kBNFindFirstOneBit = 25,
  kBNFindFirstZeroBit = 26,
  kBNExtendPattern = 30,
  kBNExtendBitPattern = 31,
  kBNExtendPatternDeep = 101,
  kBNMove16to1Rect = 104,
  kBNExtendPatternFloat = 131,
  kBNMove1to16Rect = 132,
  kBNMove1to32Rect = 133,
  kBNInvert1to8Rect = 146,

  // Two-to-one down-sampling.
  kBNDownSample8Masked = 39,
  kBNDownSample8 = 40,
  kBNDownSample16to8 = 56,
  kBNDownSample8to16 = 96,
  kBNDownSample16 = 103,
  kBNDownSample16to8Masked = 106,
  kBNDownSample32 = 107,
  kBNDownSample8to32 = 125,

  // N-to-one and bit-plane down-sampling.
  kBNDownSample1to8 = 38,
  kBNDownSampleNTo1WithMask = 81,
  kBNDownSampleNTo1 = 82,
  kBNDownSample1to16 = 95,
  kBNDownSampleNTo16 = 97,
  kBNDownSampleNTo16WithMask = 98,
  kBNDownSample1to32 = 123,
  kBNDownSampleNTo32 = 126,
  kBNDownSampleNTo32WithMask = 127,

  // Alpha-weighted four-to-one down-sampling.
  kBNARGBDownSample4To1 = 79,
  kBNACMYKDownSample4To1 = 80,
  kBNARGBDownSample4To16 = 99,
  kBNACMYKDownSample4To16 = 100,
  kBNARGBDownSample4To32 = 128,
  kBNACMYKDownSample4To32 = 129,

  // Fractional sampling.
  kBNFractSampleBytes = 41,
  kBNFractSampleLongs = 42,
  kBNFractInterleave3 = 43,
  kBNFractInterleave4 = 44,
  kBNFractSampleBits = 45,
  kBNFractFindMaskBits = 46,
  kBNFractSample16to8 = 57,
  kBNFractSample1to8 = 74,
  kBNFractSampleXYZs = 76,
  kBNFractSampleBitsXYZ = 78,
  kBNFractSample32to8 = 112,
  kBNFractSample16 = 116,
  kBNFractSample32 = 117,
  kBNFractSample32to16 = 118,
};

/// A rectangle of pixels for the sampling and mask-bounds kernels. Separately
/// built plug-ins read it: keep the field order. Row bytes and column step are
/// in bytes (bits for the column step of a bit plane); 16-bit kernels halve
/// them, float kernels quarter them.
struct BNPixelMemoryDesc {
  void* data;
  int32_t rows;
  int32_t rowBytes;
  int32_t columns;
  int32_t columnStep;
  int32_t bitOffset; ///< first bit of every row of a bit plane
};

/// The exact rational step of fractional sampling: destination column k reads
/// source column k * columnInteger + floor((k * columnNumerator + columnPhase)
/// / columnDenominator), rows alike (0 <= numerator <= denominator, 0 <= phase
/// < denominator).
struct BNFractionalStep {
  int32_t columnInteger;
  int32_t columnNumerator;
  int32_t columnPhase;
  int32_t columnDenominator;
  int32_t rowInteger;
  int32_t rowNumerator;
  int32_t rowPhase;
  int32_t rowDenominator;
};

// Moves, fills and inverts.

/// Copies count bytes, correct for overlapping ranges; nothing for count <= 0.
void RefBNBlockMove(const void* src, void* dst, int32_t count);
/// Copies rows of bytesPerRow bytes front to back. Nothing when rows or
/// bytesPerRow is below 1 or src == dst; a row overlapping its own
/// destination row gives an undefined result, srcRowBytes 0 replicates a row.
void RefBNMoveRect(const void* src, void* dst, int32_t rows, int32_t bytesPerRow,
                   int32_t srcRowBytes, int32_t dstRowBytes);
/// Sets count bytes to the low byte of value.
void RefBNSetBytes(void* dst, int32_t count, int32_t value);
void RefBNSetRect(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t value);
/// Sets count four-byte groups to b0 b1 b2 b3 (low bytes) in that memory order.
void RefBNSetLongs(void* dst, int32_t count, int32_t b0, int32_t b1, int32_t b2, int32_t b3);
/// dst[i] = ~src[i]; src and dst may be the same memory.
void RefBNInvertBytes(const void* src, void* dst, int32_t count);
void RefBNInvertRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes);
/// Sets every columnStep-th byte of each row (columns of them) to the low byte of value.
void RefBNStepSetRect(void* dst, int32_t rows, int32_t columns, int32_t rowBytes,
                      int32_t columnStep, int32_t value);
/// Copies rows x columns bytes with independent row and column steps (bytes);
/// a source column step of 0 replicates the first byte of each source row.
void RefBNStepMoveRect(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowStep, int32_t dstRowStep, int32_t srcColumnStep,
                       int32_t dstColumnStep);
/// 16-bit: dst = 32768 - src, wrapping in 16 bits.
void RefBNInvertDeepRect(const void* src, void* dst, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNSetShorts(void* dst, int32_t count, int32_t value);
void RefBNSetRectDeep(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t value);
/// As RefBNStepMoveRect with all four steps counted in 16-bit units.
void RefBNStepMoveRectDeep(const void* src, void* dst, int32_t rows, int32_t columns,
                           int32_t srcRowStep, int32_t dstRowStep, int32_t srcColumnStep,
                           int32_t dstColumnStep);
/// Column step in 16-bit units, row bytes in bytes.
void RefBNStepSetRectDeep(void* dst, int32_t rows, int32_t columns, int32_t rowBytes,
                          int32_t columnStep, int32_t value);
void RefBNSetXYZs(void* dst, int32_t count, const BNXYZ* record);
void RefBNOrLongs(void* dst, int32_t count, uint32_t mask);
/// The value's 32 bits are stored as they are.
void RefBNSetRectFloat(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, float value);
/// As RefBNStepMoveRect with all four steps counted in 32-bit units.
void RefBNStepMoveRectFloat(const void* src, void* dst, int32_t rows, int32_t columns,
                            int32_t srcRowStep, int32_t dstRowStep, int32_t srcColumnStep,
                            int32_t dstColumnStep);
void RefBNStepSetRectFloat(void* dst, int32_t rows, int32_t columns, int32_t rowBytes,
                           int32_t columnStep, float value);
void RefBNSetFloats(void* dst, int32_t count, float value);
/// dst = 1.0 - src in single precision.
void RefBNInvertRectFloat(const void* src, void* dst, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNSet32Bit(void* dst, int32_t count, uint32_t value);
void RefBNSetRect32Bit(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, uint32_t value);

// Interleaves, de-interleaves, byte swaps and ARGB channels. The chunky side's
// row bytes lose their low two bits (8-bit); Deep kernels halve both row
// bytes, Float kernels quarter them. Plane row bytes 0 repeat one plane row.

/// Pixel bytes become 0, plane 0, plane 1, plane 2.
void RefBNInterleave3to4(const void* p0, const void* p1, const void* p2, void* dst, int32_t rows,
                         int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes);
/// Pixel bytes become plane 0 to plane 3.
void RefBNInterleave4to4(const void* p0, const void* p1, const void* p2, const void* p3, void* dst,
                         int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes);
/// Planes 0-2 receive pixel bytes 1-3.
void RefBNDeInterleave4to3(const void* src, void* p0, void* p1, void* p2, int32_t rows,
                           int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes);
/// Planes 0-3 receive pixel bytes 0-3.
void RefBNDeInterleave4to4(const void* src, void* p0, void* p1, void* p2, void* p3, int32_t rows,
                           int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes);
void RefBNInterleave3to4Deep(const void* p0, const void* p1, const void* p2, void* dst,
                             int32_t rows, int32_t columns, int32_t planeRowBytes,
                             int32_t dstRowBytes);
void RefBNDeInterleave4to3Deep(const void* src, void* p0, void* p1, void* p2, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes);
void RefBNInterleave4to4Deep(const void* p0, const void* p1, const void* p2, const void* p3,
                             void* dst, int32_t rows, int32_t columns, int32_t planeRowBytes,
                             int32_t dstRowBytes);
void RefBNDeInterleave4to4Deep(const void* src, void* p0, void* p1, void* p2, void* p3,
                               int32_t rows, int32_t columns, int32_t srcRowBytes,
                               int32_t planeRowBytes);
void RefBNInterleave3to4Float(const void* p0, const void* p1, const void* p2, void* dst,
                              int32_t rows, int32_t columns, int32_t planeRowBytes,
                              int32_t dstRowBytes);
void RefBNDeInterleave4to3Float(const void* src, void* p0, void* p1, void* p2, int32_t rows,
                                int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes);
void RefBNDeInterleave4to4Float(const void* src, void* p0, void* p1, void* p2, void* p3,
                                int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t planeRowBytes);
/// In-place byte reversal of count 16-, 24-, 32- and 64-bit groups.
void RefBNSwab16(void* data, int32_t count);
void RefBNSwab24(void* data, int32_t count);
void RefBNSwab32(void* data, int32_t count);
void RefBNSwab64(void* data, int32_t count);
/// Each 32-bit value byte-reversed, then its most significant byte set to 255.
void RefBNSetOpaqueSwabARGB32(void* data, int32_t count);
void RefBNSetOpaqueSwabARGB32Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                                  int32_t srcRowBytes, int32_t dstRowBytes);
/// Copies 32-bit pixels with the most significant byte set to 255.
void RefBNSetOpaqueARGB32Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes);
/// Bytes 0-2 of each four-byte pixel go through table; byte 3 stays.
void RefBNGammaCorrectionRGBA(void* data, int32_t rows, int32_t columns, const uint8_t* table,
                              int32_t rowBytes);

// Lookup maps. Source and destination may be the same memory.

/// dst[i] = table[src[i]] for i below count.
void RefBNMapBytes(const void* src, void* dst, int32_t count, const uint8_t* table);
void RefBNMapRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, const uint8_t* table);
void RefBNMapRect8bit(const void* src, void* dst, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
/// 16-bit: table entry i is the output for input 8i; inputs between entries
/// are interpolated, rounding to nearest with halves up.
void RefBNMapRect16bit(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table);
/// 16-bit: 257 entries, entry i the output for input 257i. Row bytes are used whole.
void RefBNMapRect16Thru8x16(const void* src, void* dst, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table);
/// Floats clamped to 0..1, looked up in 4097 16-bit entries (32768 is 1.0) and interpolated.
void RefBNMapRectLimited32bit(const void* src, void* dst, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table);

// Tests, constants, totals and bounds. A bounds record is four signed 16-bit
// values: top, left, bottom, right (bottom and right exclusive); when nothing
// differs it is rows, columns, 0, 0. Float equality is ordered equality.

int32_t RefBNTestBytes(const void* data, int32_t count, int32_t value);
int32_t RefBNTestRect(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                      int32_t value);
int32_t RefBNTestRectDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          int32_t value);
int32_t RefBNTestRectFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                           float value);
/// The common value, -1 when values differ, 0 when empty.
int32_t RefBNConstBytes(const void* data, int32_t count);
int32_t RefBNConstRect(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNConstRect16(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
float RefBNConstRectFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNEqualRects(const void* first, const void* second, int32_t rows, int32_t columns,
                        int32_t firstRowBytes, int32_t secondRowBytes);
uint32_t RefBNTotalBytes(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
uint32_t RefBNTotalBytes2(const void* data, int32_t rows, int32_t columns, int32_t columnStep,
                          int32_t rowBytes);
uint32_t RefBNTotalMapped(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          const uint8_t* table);
/// 255 times the number of clear bits of a bit rectangle.
uint32_t RefBNTotalBits(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                        int32_t bitOffset);
uint32_t RefBNTotalDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
float RefBNTotalFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNTotalNonZero(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNTotalNonZeroDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNTotalNonZeroFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes);
/// Adds the number of non-zero mask values to *count and the values under them to *sum.
void RefBNTotalMasked(const void* values, const void* mask, int32_t rows, int32_t columns,
                      int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count, uint32_t* sum);
void RefBNTotalMaskedDeep(const void* values, const void* mask, int32_t rows, int32_t columns,
                          int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count,
                          uint32_t* sum);
void RefBNTotalMaskedFloat(const void* values, const void* mask, int32_t rows, int32_t columns,
                           int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count, float* sum);
/// Background 255 when the low byte of whiteFlag is non-zero, else 0.
void RefBNFindBounds(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                     int32_t whiteFlag, int16_t* bounds);
void RefBNFindBounds2(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                      int32_t background, int16_t* bounds);
void RefBNFindBounds2Deep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          int32_t background, int16_t* bounds);
void RefBNFindBounds2Float(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                           float background, int16_t* bounds);

// Fifty-per-cent bounds: rect is top, left, bottom, right. Answers 1 and
// shrinks rect to the pixels at least half on (half off when the low byte of
// invert is set), or 0 and leaves rect alone.

int32_t RefBNShrinkToFiftyPercent2(const BNPixelMemoryDesc* mask, int32_t* rect, int32_t invert);
int32_t RefBNShrinkToFiftyPercent2Deep(const BNPixelMemoryDesc* mask, int32_t* rect,
                                       int32_t invert);
int32_t RefBNShrinkToFiftyPercent2Float(const BNPixelMemoryDesc* mask, int32_t* rect,
                                        int32_t invert);

// Bit planes: bit b of a row is mask 128 >> (b mod 8) of byte b div 8. A set
// bit is dark: 0 as a byte, 255 when clear. Source and destination must not
// overlap.

void RefBNMoveBitRect(const void* src, void* dst, int32_t rows, int32_t columns,
                      int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes,
                      int32_t dstRowBytes);
void RefBNClearBitRect(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                       int32_t rowBytes);
void RefBNInvertBitRect(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                        int32_t rowBytes);
/// Destination bit (i, j) receives source bit (j, i); rows and columns are the destination's.
void RefBNTransposeBitRect(const void* src, void* dst, int32_t rows, int32_t columns,
                           int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes,
                           int32_t dstRowBytes);
void RefBNMove1to8Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNMove1to16Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNMove1to32Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
/// Set bit to 255, clear bit to 0.
void RefBNInvert1to8Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                         int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
/// Bit set when the byte is below 128.
void RefBNMove8to1Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
/// Bit set when the value is below 16384.
void RefBNMove16to1Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNFlipBitsH(void* data, int32_t rows, int32_t columns, int32_t bitOffset, int32_t rowBytes);
void RefBNFlipBitsV(void* data, int32_t rows, int32_t columns, int32_t bitOffset, int32_t rowBytes);
/// Clears one bit; answers 1 when it was set.
int32_t RefBNClearBit(void* data, int16_t bitIndex);
/// Position from bitOffset of the first set (clear) bit among the next count bits, or -1.
int32_t RefBNFindFirstOneBit(const void* data, int16_t bitOffset, int16_t count);
int32_t RefBNFindFirstZeroBit(const void* data, int16_t bitOffset, int16_t count);
/// Tiles the pattern cell in the top-left corner over the whole rectangle.
void RefBNExtendPattern(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                        int32_t patternColumns, int32_t rowBytes);
void RefBNExtendPatternDeep(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                            int32_t patternColumns, int32_t rowBytes);
void RefBNExtendPatternFloat(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                             int32_t patternColumns, int32_t rowBytes);
void RefBNExtendBitPattern(void* data, int32_t bitOffset, int32_t rows, int32_t columns,
                           int32_t patternRows, int32_t patternColumns, int32_t rowBytes);

// Two-to-one down-sampling: each destination pixel the rounded average of a
// two-by-two source block; the source's rows and columns drive the loops. A
// phase of 1 makes the first source row (column) a block by itself. A source
// with row bytes and column step 0 is one value that fills the destination.

void RefBNDownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                      int32_t columnPhase);
void RefBNDownSample16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                       int32_t columnPhase);
void RefBNDownSample32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                       int32_t columnPhase);
void RefBNDownSample8to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase);
void RefBNDownSample8to32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase);
void RefBNDownSample16to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase);
/// Averages only the pixels whose mask value is not 0 (all when none is).
void RefBNDownSample8Masked(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                            const BNPixelMemoryDesc* dst, int32_t rowPhase, int32_t columnPhase);
void RefBNDownSample16to8Masked(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                const BNPixelMemoryDesc* dst, int32_t rowPhase,
                                int32_t columnPhase);

// N-to-one down-sampling: each destination pixel (the destination's rows and
// columns drive the loops) the rounded mean of an N x N source block, N the
// low byte of n (0 does nothing); N = 1 moves or converts the source through
// the tables. With a mask, the mean is weighted by the mask values (0 when
// they are all 0).

void RefBNDownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n);
void RefBNDownSampleNTo16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n);
void RefBNDownSampleNTo32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n);
void RefBNDownSampleNTo1WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                 const BNPixelMemoryDesc* dst, int32_t n);
void RefBNDownSampleNTo16WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                  const BNPixelMemoryDesc* dst, int32_t n);
void RefBNDownSampleNTo32WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                  const BNPixelMemoryDesc* dst, int32_t n);
/// Bit plane to coverage: the share of clear bits of each 4 x 4 block (1 to 3
/// rows or columns at the ends), as 0..255, 0..32768 or 0.0..1.0. Blocks start
/// at the bit offset. A column step of 0 makes the source one value.
void RefBNDownSample1to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst);
void RefBNDownSample1to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst);
void RefBNDownSample1to32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst);

// Alpha-weighted four-to-one: whole 4 x 4 blocks of pixels that start with an
// alpha byte (ARGB four bytes, ACMYK five), each colour weighted by its
// pixel's alpha. Results are packed one after another, alpha first: bytes,
// 16-bit values or floats.

void RefBNARGBDownSample4To1(const BNPixelMemoryDesc* src, void* dst);
void RefBNARGBDownSample4To16(const BNPixelMemoryDesc* src, void* dst);
void RefBNARGBDownSample4To32(const BNPixelMemoryDesc* src, void* dst);
void RefBNACMYKDownSample4To1(const BNPixelMemoryDesc* src, void* dst);
void RefBNACMYKDownSample4To16(const BNPixelMemoryDesc* src, void* dst);
void RefBNACMYKDownSample4To32(const BNPixelMemoryDesc* src, void* dst);

// Fractional sampling: each destination pixel (the destination's rows and
// columns drive the loops) copies or converts the source pixel the step
// selects. Longs and XYZs use the steps as bytes; 16-bit and 32-bit kernels
// clear their low bits. Bit planes: column step and bit offset in bits; the
// destination's bits outside the rectangle keep their values.

void RefBNFractSampleBytes(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* step);
void RefBNFractSampleLongs(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* step);
void RefBNFractSample16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                        const BNFractionalStep* step);
void RefBNFractSample32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                        const BNFractionalStep* step);
void RefBNFractSampleXYZs(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* step);
/// (v * 255 + 16384) >> 15.
void RefBNFractSample16to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* step);
/// Clamped to 0..1, then the integer part of v * 255 + 0.5 (32768 for 16-bit).
void RefBNFractSample32to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* step);
void RefBNFractSample32to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                            const BNFractionalStep* step);
void RefBNFractSampleBits(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* step);
/// Set bit to 0, clear bit to 255.
void RefBNFractSample1to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* step);
/// rows x columns packed records: components 0 for a set bit, 32768 for a clear one.
void RefBNFractSampleBitsXYZ(const BNPixelMemoryDesc* src, BNXYZ* dst, int32_t rows,
                             int32_t columns, const BNFractionalStep* step);
/// Clears the destination bit where the sampled byte (one source byte per
/// column) is below the low byte of low or above the low byte of high.
void RefBNFractFindMaskBits(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                            const BNFractionalStep* step, int32_t low, int32_t high);
/// Four-byte pixels 0, plane 0, plane 1, plane 2 (planes 0-3 for Interleave4).
void RefBNFractInterleave3(const BNPixelMemoryDesc* p0, const BNPixelMemoryDesc* p1,
                           const BNPixelMemoryDesc* p2, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* step);
void RefBNFractInterleave4(const BNPixelMemoryDesc* p0, const BNPixelMemoryDesc* p1,
                           const BNPixelMemoryDesc* p2, const BNPixelMemoryDesc* p3,
                           const BNPixelMemoryDesc* dst, const BNFractionalStep* step);

// Gradient fills of one channel: every pixel (row j, column k) takes an entry of a
// 4097-entry ramp chosen by its place relative to start (sv, sh) and end (ev, eh),
// narrowed to the pixel depth (8-bit and Deep ramps: 16-bit values, 65280 full
// scale; float ramps: floats). With dither set, a noise byte from the core's
// noise table is added first; the same destination address gets the same noise.
#define BN_GRADIENT_PARAMS                                                                                   \
  void *dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns, int32_t rowBytes, \
      const void *table, uint8_t dither
void RefBNLinearGradient(BN_GRADIENT_PARAMS);
void RefBNLinearGradientDeep(BN_GRADIENT_PARAMS);
void RefBNLinearGradientFloat(BN_GRADIENT_PARAMS);
/// Radial: start is the centre, the distance to end the radius (they must differ).
void RefBNRadialGradient(BN_GRADIENT_PARAMS);
void RefBNRadialGradientDeep(BN_GRADIENT_PARAMS);
void RefBNRadialGradientFloat(BN_GRADIENT_PARAMS);
/// Reflected: the linear ramp mirrored about the start.
void RefBNReflectedGradient(BN_GRADIENT_PARAMS);
void RefBNReflectedGradientDeep(BN_GRADIENT_PARAMS);
void RefBNReflectedGradientFloat(BN_GRADIENT_PARAMS);
/// Angle: entries 0..4095 clockwise from the direction start -> end.
void RefBNAngleGradient(BN_GRADIENT_PARAMS);
void RefBNAngleGradientDeep(BN_GRADIENT_PARAMS);
void RefBNAngleGradientFloat(BN_GRADIENT_PARAMS);
/// Diamond: squares turned by 45 degrees to start -> end; end lies on entry 4096.
void RefBNDiamondGradient(BN_GRADIENT_PARAMS);
void RefBNDiamondGradientDeep(BN_GRADIENT_PARAMS);
void RefBNDiamondGradientFloat(BN_GRADIENT_PARAMS);
#undef BN_GRADIENT_PARAMS
/// The 513 slope angles of the angle gradient (1/4096 turn).
const int16_t* BNAtanTable(void);

} // extern "C"
