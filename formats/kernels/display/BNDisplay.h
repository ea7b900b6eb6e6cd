// BNDisplay.h - the display suite: sampling and zooming into screen pixels,
// ordered and error-diffusion dithers, pattern and colour fills of pixel maps,
// spot-colour previews and mattes of transparent pixels.
//
// A screen pixel is 4 bytes: alpha (or unused), red, green, blue. Unless a
// row-bytes argument is given, rows of screen pixels are contiguous. The
// dithers take a row and a column phase (the matrix position of the first
// output pixel) and a zoom: every source pixel is repeated zoom times across
// and down. Colour-cube indices are 215 - (36 r + 6 g + b) for levels 0..5,
// with 215 (black) written as 255. Monochrome frame buffers hold the largest
// value for black, packed from the most significant bits.
//
// The only allocation is the Floyd-Steinberg error row; without it the
// ordered colour-cube dither runs instead.
#pragma once

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/core/BNSuites.h"
#include "formats/kernels/memory/BNMemory.h"

#include <stdint.h>

extern "C" {

/// The QuickDraw bit map record (base address widened to a native pointer).
struct BNBitMap {
  uint8_t* baseAddr;
  int16_t rowBytes;
  Rect bounds;
};

/// The QuickDraw pixel map record in its field order; the kernels read the base
/// address, the row bytes (top bit a flag, masked off), the bounds and the pixel size.
struct BNPixMap {
  uint8_t* baseAddr;
  int16_t rowBytes;
  Rect bounds;
  int16_t pmVersion;
  int16_t packType;
  int32_t packSize;
  int32_t hRes;
  int32_t vRes;
  int16_t pixelType;
  int16_t pixelSize;
  int16_t cmpCount;
  int16_t cmpSize;
  int32_t planeBytes;
  void* pmTable;
  int32_t pmReserved;
};

/// The QuickDraw colour record.
struct BNRGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

/// Spot description over RGB planes (kind 2); all values on the 0..32768 scale.
struct BNSpotRGB {
  int32_t kind;
  const uint16_t* opacity;   ///< 256 values by spot value; 32768 = no ink here
  const uint16_t* input[3];  ///< red, green, blue
  const uint16_t* ink;       ///< shared by the three channels
  const uint16_t* output;    ///< 4097 values, shared
};

/// Spot description over CMYK planes (kind 2).
struct BNSpotCMYK {
  int32_t kind;
  const uint16_t* opacity;
  const uint16_t* input[4];
  const uint16_t* ink[4];
  const uint16_t* output[4];
};

/// Ink record of RefBNApplySpotXYZ.
struct BNSpotInk {
  const uint16_t* weights;  ///< 256 weights by alpha; 32768 leaves the pixel
  uint16_t ink[3];
  uint16_t solidity;
};

enum BNDisplaySlot {
  kBNDisplayOverhead = 0,
  kBNCopyBits = 1,
  kBNCopyMask = 2,
  kBNOldToggleCopyBits = 3,
  kBNSubSample11 = 4,
  kBNSubSample14 = 5,
  kBNSubSample34 = 6,
  kBNSubSample44 = 7,
  kBNSubSampleBits = 8,
  kBNDither16 = 9,
  kBNDither666 = 10,
  kBNDitherFS8 = 11,
  kBNDither222 = 12,
  kBNDither8M = 13,
  kBNDither4M = 14,
  kBNDither4M8 = 15,
  kBNDither2M = 16,
  kBNDither1M = 17,
  kBNSolidMatte32 = 18,
  kBNCheckerboard = 19,
  kBNCheckerboard0 = 20,
  kBNReplicate1 = 21,
  kBNReplicate8 = 22,
  kBNReplicateA = 23,
  kBNReplicate32 = 24,
  kBNNoDrawDirectSupport = 25,
  kBNDummyDrawDirect = 26,
  kBNNoDrawDirectSupport2 = 27,
  kBNDummyDrawDirect2 = 28,
  kBNNoDrawDirectSupport3 = 29,
  kBNDummyDrawDirect3 = 30,
  kBNSubSample1C1T = 31,
  kBNSubSample1C4T = 32,
  kBNDrawOutline2 = 33,
  kBNCopyPatterned2 = 34,
  kBNPixMapPatRect = 35,
  kBNPixMapPatMask = 36,
  kBNPixMapRect = 37,
  kBNDither16W = 38,
  kBNApplySpotRGBPlanar = 39,
  kBNApplySpotCMYKPlanar = 40,
  kBNSubSample1G4Lut = 41,
  kBNSubSample1A4Lut = 42,
  kBNSubSample1C4TT = 43,
  kBNInvertAlphasXYZ = 44,
  kBNZapZeroAlphaXYZ = 45,
  kBNCheckerboardXYZ = 46,
  kBNCheckerboardXYZ0 = 47,
  kBNSolidMatteXYZ = 48,
  kBNColorWithAlphaXYZ = 49,
  kBNApplySpotXYZ = 50,
  kBNChannelToXYZ = 51,
  kBNToggleCopyBits = 52,
  kBNApplySpotRGBPlanarDeep = 53,
  kBNApplySpotCMYKPlanarDeep = 54,
};

int32_t CDisplayOverhead(void);
void RefBNCopyBits(void);
void RefBNCopyMask(void);
void COldToggleCopyBits(void);
void CDrawOutline2(void);
void CToggleCopyBits(void);
int32_t CNoDrawDirectSupport(void);
int32_t CDummyDrawDirect(void);

void RefBNSubSample11(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t step, int32_t dstRowBytes);
void RefBNSubSample14(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t step);
void RefBNSubSample34(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* dst, int32_t rows,
                      int32_t columns, int32_t planeRowBytes, int32_t step);
void RefBNSubSample44(const uint8_t* alpha, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                      uint8_t* dst, int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t step);
void RefBNSubSampleBits(const uint8_t* src, uint8_t* dst, int32_t firstBit, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t bitStep, int32_t dstRowBytes);
void RefBNDither16(const uint8_t* src, uint16_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither666(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDitherFS8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither222(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither8M(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t dstRowBytes);
void RefBNDither4M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither4M8(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither2M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void RefBNDither1M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom);
void CSolidMatte32(uint8_t* pixels, int32_t count, uint32_t colour);
void CCheckerboard(uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                   int32_t size, uint32_t colourA, uint32_t colourB);
void CCheckerboard0(uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                    int32_t size, uint32_t colourA, uint32_t colourB);
void CReplicate1(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int16_t zoom);
void CReplicate8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int16_t zoom);
void CReplicateA(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int16_t zoom);
void CReplicate32(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int16_t zoom);
void RefBNSubSample1C1T(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t step, int32_t dstRowBytes, const uint8_t* table);
void RefBNSubSample1C4T(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t step, const uint8_t* table);
void RefBNCopyPatterned2(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t widthBits, int32_t srcRowBytes,
                         int32_t dstRowBytes, int32_t patternRow, int32_t shift, const uint8_t* pattern);
void RefBNPixMapPatRect(const BNPixMap* map, const uint8_t* pattern, const Rect* rect);
void RefBNPixMapPatMask(const BNPixMap* map, const uint8_t* pattern, const Rect* rect, const BNBitMap* mask);
void RefBNPixMapRect(const BNPixMap* map, const BNRGBColor* colour, const Rect* rect);
void RefBNDither16W(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase);
void RefBNApplySpotRGBPlanar(const uint8_t* spot, uint8_t* red, uint8_t* green, uint8_t* blue, int32_t rows,
                             int32_t columns, int32_t spotRowBytes, int32_t planeRowBytes, const BNSpotRGB* desc);
void RefBNApplySpotCMYKPlanar(const uint8_t* spot, uint8_t* cyan, uint8_t* magenta, uint8_t* yellow,
                              uint8_t* black, int32_t rows, int32_t columns, int32_t spotRowBytes,
                              int32_t planeRowBytes, const BNSpotCMYK* desc);
void RefBNSubSample1G4Lut(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t step, const uint8_t* table);
void RefBNSubSample1A4Lut(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t step, const uint8_t* table);
void RefBNSubSample1C4TT(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t step, const uint8_t* table, int32_t transparentIndex);
void RefBNInvertAlphasXYZ(BNXYZ* records, int32_t count);
void RefBNZapZeroAlphaXYZ(BNXYZ* records, int32_t count, uint16_t x, uint16_t y, uint16_t z);
void RefBNCheckerboardXYZ(BNXYZ* records, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                          int32_t size, const BNXYZ* colourA, const BNXYZ* colourB);
void RefBNCheckerboardXYZ0(BNXYZ* records, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                           int32_t size, const BNXYZ* colourA, const BNXYZ* colourB);
void RefBNSolidMatteXYZ(BNXYZ* records, int32_t count, const BNXYZ* colour);
void RefBNColorWithAlphaXYZ(BNXYZ* records, int32_t count, uint16_t x, uint16_t y, uint16_t z, uint8_t opacity);
void RefBNApplySpotXYZ(BNXYZ* records, int32_t count, const BNSpotInk* ink);
void RefBNChannelToXYZ(const uint8_t* src, BNXYZ* dst, int32_t count, int16_t channel, const uint16_t* table);
void RefBNApplySpotRGBPlanarDeep(const uint16_t* spot, uint16_t* red, uint16_t* green, uint16_t* blue,
                                 int32_t rows, int32_t columns, int32_t spotRowBytes, int32_t planeRowBytes,
                                 const BNSpotRGB* desc);
void RefBNApplySpotCMYKPlanarDeep(const uint16_t* spot, uint16_t* cyan, uint16_t* magenta, uint16_t* yellow,
                                  uint16_t* black, int32_t rows, int32_t columns, int32_t spotRowBytes,
                                  int32_t planeRowBytes, const BNSpotCMYK* desc);

}  // extern "C"
