// BNSelect.h - the select suite: its table, the histogram, selection, contiguity and mask kernels.
//
// BNSelect ('sele' version 6) has 123 slots; 44, 121 and 122 stay null. A
// channel is a plane: a pointer to the rectangle's first pixel and signed row
// bytes (16-bit planes use them with the low bit cleared, float planes with
// the two low bits cleared). Depths: 8-bit 0..255, Deep 0..32768 (32768 is
// full, not 65535), Float 0..1. Counts of 0 or less process nothing. Kernels
// check no arguments, keep no state, allocate nothing and may run on any
// thread at once on different pixels. Where one kernel uses another (fills,
// copies, tests) it calls it through its suite table.
//
// Optional masks: an 8-bit plane with its own row bytes and a 16-bit signed
// threshold; a pixel takes part only where its mask byte is above the
// threshold. A null mask lets every pixel take part.
#pragma once

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/core/BNSuites.h"

#include <stddef.h>
#include <stdint.h>

extern "C" {

enum BNSelectSlot {
  kBNBeginCompositeHistogram = 0,
  kBNEndCompositeHistogram = 1,
  kBNCompositeHistogram3K = 2,
  kBNCompositeHistogram3 = 3,
  kBNCompositeHistogram2K = 4,
  kBNCompositeHistogram2 = 5,
  kBNCompositeHistogram1K = 6,
  kBNCompositeHistogram1 = 7,
  kBNBeginAlphaHistogram = 8,
  kBNEndAlphaHistogram = 9,
  kBNAlphaHistogram = 10,
  kBNBeginCompositeSelect = 11,
  kBNEndCompositeSelect = 12,
  kBNCompositeSelect3K = 13,
  kBNCompositeSelect3 = 14,
  kBNCompositeSelect2K = 15,
  kBNCompositeSelect2 = 16,
  kBNCompositeSelect1K = 17,
  kBNCompositeSelect1 = 18,
  kBNBeginAlphaSelect = 19,
  kBNEndAlphaSelect = 20,
  kBNAlphaSelect = 21,
  kBNBeginFringeHistogram = 22,
  kBNEndFringeHistogram = 23,
  kBNVerticalFringeHistogram = 24,
  kBNHorizontalFringeHistogram = 25,
  kBNVerticalDilate = 26,
  kBNHorizontalDilate = 27,
  kBNMarkRect = 28,
  kBNMarkEdge = 29,
  kBNCalcEdgeFlags = 30,
  kBNFloodRect = 31,
  kBNFindTaxiCab = 32,
  kBNTestMask = 33,
  kBNEllipseSection = 34,
  kBNDefringeRect = 35,
  kBNBeginLuminosityHistogram = 36,
  kBNEndLuminosityHistogram = 37,
  kBNRGBLumHistogram = 38,
  kBNCMYKLumHistogram = 39,
  kBNIndexedLumHistogram = 40,
  kBNDropMask = 41,
  kBNReplicate = 42,
  kBNFindOutline = 43,
  kBNFindMask2 = 45,
  kBNPrimaryRGBExtractor = 46,
  kBNSecondaryRGBExtractor = 47,
  kBNExtractMask = 48,
  kBNStepMaskedHistogram = 49,
  kBNMaskedHistogram16 = 50,
  kBNRGBLumHistogramDeep = 51,
  kBNCMYKLumHistogramDeep = 52,
  kBNStartRGBBackgroundMatching = 53,
  kBNPerformRGBBackgroundMatching = 54,
  kBNFinishRGBBackgroundMatching = 55,
  kBNStartLabBackgroundMatching = 56,
  kBNPerformLabBackgroundMatching = 57,
  kBNFinishLabBackgroundMatching = 58,
  kBNStartCMYKBackgroundMatching = 59,
  kBNPerformCMYKBackgroundMatching = 60,
  kBNFinishCMYKBackgroundMatching = 61,
  kBNStartGrayBackgroundMatching = 62,
  kBNPerformGrayBackgroundMatching = 63,
  kBNFinishGrayBackgroundMatching = 64,
  kBNDecontaminateRGB = 65,
  kBNDecontaminateLab = 66,
  kBNDecontaminateCMYK = 67,
  kBNDecontaminateGray = 68,
  kBNEnforceContiguity = 69,
  kBNDetectColorTransparency = 70,
  kBNDetectGrayTransparency = 71,
  kBNApplyDetectedTransparency = 72,
  kBNDefringeRectDeep = 73,
  kBNFindTaxiCabDeep = 74,
  kBNTestMaskDeep = 75,
  kBNCompositeHistogram3KDeep = 76,
  kBNCompositeHistogram3Deep = 77,
  kBNCompositeHistogram2KDeep = 78,
  kBNCompositeHistogram2Deep = 79,
  kBNCompositeHistogram1KDeep = 80,
  kBNCompositeHistogram1Deep = 81,
  kBNAlphaHistogramDeep = 82,
  kBNCompositeSelect3KDeep = 83,
  kBNCompositeSelect3Deep = 84,
  kBNCompositeSelect2KDeep = 85,
  kBNCompositeSelect2Deep = 86,
  kBNCompositeSelect1KDeep = 87,
  kBNCompositeSelect1Deep = 88,
  kBNAlphaSelectDeep = 89,
  kBNVerticalFringeHistogramDeep = 90,
  kBNHorizontalFringeHistogramDeep = 91,
  kBNVerticalDilateDeep = 92,
  kBNHorizontalDilateDeep = 93,
  kBNMarkRectDeep = 94,
  kBNMarkEdgeDeep = 95,
  kBNCalcEdgeFlagsDeep = 96,
  kBNFloodRectDeep = 97,
  kBNExtractMaskDeep = 98,
  kBNPrimaryRGBExtractorDeep = 99,
  kBNSecondaryRGBExtractorDeep = 100,
  kBNStartRGBBackgroundMatchingDeep = 101,
  kBNPerformRGBBackgroundMatchingDeep = 102,
  kBNStartLabBackgroundMatchingDeep = 103,
  kBNPerformLabBackgroundMatchingDeep = 104,
  kBNStartCMYKBackgroundMatchingDeep = 105,
  kBNPerformCMYKBackgroundMatchingDeep = 106,
  kBNStartGrayBackgroundMatchingDeep = 107,
  kBNPerformGrayBackgroundMatchingDeep = 108,
  kBNDecontaminateRGBDeep = 109,
  kBNDecontaminateLabDeep = 110,
  kBNDecontaminateCMYKDeep = 111,
  kBNDecontaminateGrayDeep = 112,
  kBNEnforceContiguityDeep = 113,
  kBNDetectColorTransparencyDeep = 114,
  kBNDetectGrayTransparencyDeep = 115,
  kBNAlphaHistogramFloat = 116,
  kBNRGBLumHistogramFloat = 117,
  kBNTestMaskFloat = 118,
  kBNDefringeRectFloat = 119,
  kBNFindTaxiCabFloat = 120,
};

/// A histogram bin: an unsigned 64-bit count kept as two 32-bit words, low
/// word first. A histogram is 256 bins (2048 bytes); the composite block is
/// six histograms one after another (12288 bytes).
struct BNHistogramBin {
  uint32_t low;
  uint32_t high;
};

// Histograms. Begin clears, the counting kernels only add (carrying out of
// the low word into the high word), End does nothing.
//
// Composite block, by histogram: 0 c1, 1 c2, 2 c3, 3 (c1 - c2 + 256) >> 1,
// 4 (c2 - c3 + 256) >> 1 (two channels: (c1 + c2) >> 1), 5 (c3 - c1 + 256) >> 1.
// A 16-bit value v counts in bin (v * 255 + 16384) >> 15; a float value in
// bin v * 255 + 0.5 truncated, 0 below 0, 255 above 1. The K kernels weight
// each channel by a fourth plane first (c * k / full, rounded).

void CBeginCompositeHistogram(BNHistogramBin* hist);
void CEndCompositeHistogram(void);
void CCompositeHistogram3(const void* c1, const void* c2, const void* c3, const void* mask, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist);
void CCompositeHistogram3K(const void* c1, const void* c2, const void* c3, const void* k, const void* mask,
                           int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                           int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram2(const void* c1, const void* c2, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram2K(const void* c1, const void* c2, const void* k, const void* mask, int32_t rows,
                           int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                           BNHistogramBin* hist);
void CCompositeHistogram1(const void* c1, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram1K(const void* c1, const void* k, const void* mask, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram3Deep(const void* c1, const void* c2, const void* c3, const void* mask, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                              BNHistogramBin* hist);
void CCompositeHistogram3KDeep(const void* c1, const void* c2, const void* c3, const void* k, const void* mask,
                               int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                               int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram2Deep(const void* c1, const void* c2, const void* mask, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram2KDeep(const void* c1, const void* c2, const void* k, const void* mask, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                               BNHistogramBin* hist);
void CCompositeHistogram1Deep(const void* c1, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CCompositeHistogram1KDeep(const void* c1, const void* k, const void* mask, int32_t rows, int32_t columns,
                               int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);

/// The first argument is ignored; hist (256 bins) is cleared.
void CBeginAlphaHistogram(void* ignored, BNHistogramBin* hist);
void CEndAlphaHistogram(void);
/// Counts each value's bin. Below 2^32 - 1 pixels the counts gather in a
/// 1024-byte table of 32-bit counters on the stack first.
void CAlphaHistogram(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CAlphaHistogramDeep(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
void CAlphaHistogramFloat(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);

void RefBNBeginLuminosityHistogram(BNHistogramBin* hist);
void RefBNEndLuminosityHistogram(void);
/// Counts the bin of (4915 R + 9667 G + 1802 B + 8192) >> 14 (float: 0.3, 0.59, 0.11).
void RefBNRGBLumHistogram(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist);
void RefBNRGBLumHistogramDeep(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                              BNHistogramBin* hist);
void RefBNRGBLumHistogramFloat(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                               BNHistogramBin* hist);
/// The luminosity of the first three planes weighted by the fourth.
void RefBNCMYKLumHistogram(const void* c1, const void* c2, const void* c3, const void* c4, const void* mask,
                           int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                           int16_t threshold, BNHistogramBin* hist);
void RefBNCMYKLumHistogramDeep(const void* c1, const void* c2, const void* c3, const void* c4, const void* mask,
                               int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                               int16_t threshold, BNHistogramBin* hist);
/// Adds each palette index's count to the bin of that entry's luminosity;
/// colours are 256 reds, 256 greens, 256 blues. lumHist is not cleared.
void RefBNIndexedLumHistogram(const BNHistogramBin* indexHist, const uint8_t* colours, BNHistogramBin* lumHist);
void RefBNMaskedHistogram16(const void* plane, const void* mask, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist);
/// Steps in bytes between the pixels of a row; row bytes from row start to row start.
void CStepMaskedHistogram(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcStep,
                          int32_t maskStep, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist);

/// Fringe histograms count the values below the half level (128, Deep 16384)
/// that touch a value at or above it along the walked axis, once per side.
void CBeginFringeHistogram(BNHistogramBin* hist);
void CEndFringeHistogram(void);
void CVerticalFringeHistogram(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                              BNHistogramBin* hist);
void CHorizontalFringeHistogram(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                BNHistogramBin* hist);
void CVerticalFringeHistogramDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                  BNHistogramBin* hist);
void CHorizontalFringeHistogramDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                    BNHistogramBin* hist);

// Colour-range selection. Composite select tables are six 256-byte tables in
// the order of the composite histogram block; the destination becomes the
// smallest entry the pixel reads (one channel: T0 only). Alpha select keeps
// the smaller of the destination and table[value], so repeated calls intersect.

void CBeginCompositeSelect(void);
void CEndCompositeSelect(void);
void CCompositeSelect1(const void* c1, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect1K(const void* c1, const void* k, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect2(const void* c1, const void* c2, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect2K(const void* c1, const void* c2, const void* k, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect3(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect3K(const void* c1, const void* c2, const void* c3, const void* k, void* dst, int32_t rows,
                        int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect1Deep(const void* c1, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect1KDeep(const void* c1, const void* k, void* dst, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect2Deep(const void* c1, const void* c2, void* dst, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect2KDeep(const void* c1, const void* c2, const void* k, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect3Deep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CCompositeSelect3KDeep(const void* c1, const void* c2, const void* c3, const void* k, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table);
void CBeginAlphaSelect(void);
void CEndAlphaSelect(void);
void CAlphaSelect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, const uint8_t* table);
void CAlphaSelectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, const uint8_t* table);

/// Membership of x: full from inner low to inner high, ramps down to 0 at the
/// outer limits (which are excluded). The centre is kept for reference.
struct BNMatchRange {
  int32_t outerLow;
  int32_t innerLow;
  int32_t centre;
  int32_t innerHigh;
  int32_t outerHigh;
};

/// Filled by a Start kernel, read by its Perform kernel; owned by the caller.
/// Ranges: channels 1-3, differences 1-2, 2-3, 3-1, then the limit plane's.
/// Gray uses ranges 0 and 6, Lab 0-2 and 6, RGB and CMYK all. Deep records
/// hold values on the 0..32768 scale.
struct BNMatchRecord {
  BNMatchRange range[7];
};

// Background matching. Start takes 8-bit samples, limit parameter, tolerance
// and softness at every depth; an optional second sample narrows the range
// towards itself. Perform gives each pixel its match (8-bit, Deep 0..32768);
// a null limit plane reads as full. Finish does nothing.

void RefBNStartGrayBackgroundMatching(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                      const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartRGBBackgroundMatching(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                     const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartLabBackgroundMatching(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                     const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartCMYKBackgroundMatching(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                      const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartGrayBackgroundMatchingDeep(const uint8_t* sample, int32_t limit, int32_t tolerance,
                                          int32_t softness, const uint8_t* second, int32_t secondCount,
                                          BNMatchRecord* record);
void RefBNStartRGBBackgroundMatchingDeep(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                         const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartLabBackgroundMatchingDeep(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness,
                                         const uint8_t* second, int32_t secondCount, BNMatchRecord* record);
void RefBNStartCMYKBackgroundMatchingDeep(const uint8_t* sample, int32_t limit, int32_t tolerance,
                                          int32_t softness, const uint8_t* second, int32_t secondCount,
                                          BNMatchRecord* record);
void RefBNPerformGrayBackgroundMatching(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                        int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                        const BNMatchRecord* record);
void RefBNPerformRGBBackgroundMatching(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                       int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                       const BNMatchRecord* record);
void RefBNPerformLabBackgroundMatching(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                       int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                       const BNMatchRecord* record);
void RefBNPerformCMYKBackgroundMatching(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                        int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                        const BNMatchRecord* record);
void RefBNPerformGrayBackgroundMatchingDeep(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                            const BNMatchRecord* record);
void RefBNPerformRGBBackgroundMatchingDeep(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                           int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                           const BNMatchRecord* record);
void RefBNPerformLabBackgroundMatchingDeep(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                           int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                           const BNMatchRecord* record);
void RefBNPerformCMYKBackgroundMatchingDeep(const void* const* planes, const void* limit, void* dst, int32_t rows,
                                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                            const BNMatchRecord* record);
void RefBNFinishRGBBackgroundMatching(void);
void RefBNFinishLabBackgroundMatching(void);
void RefBNFinishCMYKBackgroundMatching(void);
void RefBNFinishGrayBackgroundMatching(void);

/// Edge strength (Sobel magnitude, at most 255) of one or three planes; the
/// destination is cleared first and keeps the largest magnitude. The source
/// must be readable one pixel beyond the rectangle on every side. The Deep
/// destination is 16-bit and holds 0..255 too.
void RefBNDetectGrayTransparency(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                 int32_t dstRowBytes);
void RefBNDetectGrayTransparencyDeep(const void* src, void* dst, int32_t rows, int32_t columns,
                                     int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDetectColorTransparency(const void* p1, const void* p2, const void* p3, void* dst, int32_t rows,
                                  int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDetectColorTransparencyDeep(const void* p1, const void* p2, const void* p3, void* dst, int32_t rows,
                                      int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
/// Where the mask byte is below 128, alpha is stretched from low..high to
/// 0..255; nothing happens unless low < high.
void RefBNApplyDetectedTransparency(const void* mask, void* alpha, int32_t rows, int32_t columns,
                                    int32_t maskRowBytes, int32_t alphaRowBytes, int32_t low, int32_t high);

/// Removes the background colour (one value per plane) from partly
/// transparent pixels, in place; planes is an array of 1, 3, 3 or 4 planes.
void RefBNDecontaminateGray(void* const* planes, const void* alpha, const void* background, int32_t rows,
                            int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateRGB(void* const* planes, const void* alpha, const void* background, int32_t rows,
                           int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateLab(void* const* planes, const void* alpha, const void* background, int32_t rows,
                           int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateCMYK(void* const* planes, const void* alpha, const void* background, int32_t rows,
                            int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateGrayDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                                int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateRGBDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                               int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateLabDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                               int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);
void RefBNDecontaminateCMYKDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                                int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes);

// Connectivity: neighbours are left, right, above and below (4-connected).

/// Keeps, of a soft selection, what can be carried from the seed: each pixel
/// gets the best value over paths from the seed, the value falling at each
/// step to at most the selection value entered and by the falloff plane's
/// drop (null: none); a step is allowed only onto a value at most tolerance
/// above the one left (tolerance >= full allows every step). Works on the top
/// left 2600 rows and 32767 columns; the rest is not touched. The scratch
/// plane must not overlap the selection; both end holding the result. A seed
/// outside the rectangle or on 0 clears the selection and leaves the scratch.
void RefBNEnforceContiguity(void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
                            int32_t seedRow, int32_t seedColumn, int32_t selectionRowBytes, int32_t scratchRowBytes,
                            int32_t falloffRowBytes, int32_t tolerance);
void RefBNEnforceContiguityDeep(void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
                                int32_t seedRow, int32_t seedColumn, int32_t selectionRowBytes,
                                int32_t scratchRowBytes, int32_t falloffRowBytes, int32_t tolerance);

/// An element of the caller's flood stack (24 bytes: the pixel address is
/// pointer-wide).
struct BNFloodSpan {
  int32_t row;        ///< row to scan
  int32_t left;       ///< first column of the span
  int32_t right;      ///< last column of the span (inclusive)
  int32_t direction;  ///< +1 or -1: reached from row - direction
  void* pixel;        ///< address of (row, left)
};

/// Fills, from every pixel equal to seed, the 4-connected area of pixels equal
/// to fillable with fill (which must differ from fillable). The stack holds
/// stackBytes / sizeof(BNFloodSpan) spans, at least one; when it is full its
/// spans are turned back into seed pixels and the plane is scanned again, so
/// any size works. *bounds becomes the rectangle (bottom and right exclusive)
/// of everything filled; returns 1 when a seed was found, else 0 with *bounds
/// untouched.
uint8_t CFloodRect(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Rect* bounds, BNFloodSpan* stack,
                   int32_t stackBytes, int32_t fillable, int32_t seed, int32_t fill);
uint8_t CFloodRectDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Rect* bounds,
                       BNFloodSpan* stack, int32_t stackBytes, int32_t fillable, int32_t seed, int32_t fill);

/// Dilation by one pixel along columns or rows: a value below the half level
/// (128, Deep 16384) beside one at or above it gains the half level.
void CVerticalDilate(void* plane, int32_t rows, int32_t columns, int32_t rowBytes);
void CHorizontalDilate(void* plane, int32_t rows, int32_t columns, int32_t rowBytes);
void CVerticalDilateDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes);
void CHorizontalDilateDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes);

/// Carries each line's values along it, falling by decrement per step, raising
/// what lies below; four directions give a taxicab distance falloff. Steps in bytes.
void CFindTaxiCab(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                  int32_t decrement);
void CFindTaxiCabDeep(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                      int32_t decrement);
void CFindTaxiCabFloat(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                       float decrement);

/// For each mask value above the threshold (Deep: the threshold widened to 16
/// bits), relabels the first of the pixel, its right, left, lower and upper
/// neighbours that holds oldLabel. Returns 1 when a label changed.
uint8_t CMarkRect(const void* mask, void* labels, int32_t rows, int32_t columns, int32_t maskRowBytes,
                  int32_t labelRowBytes, int32_t threshold, int32_t oldLabel, int32_t newLabel);
uint8_t CMarkRectDeep(const void* mask, void* labels, int32_t rows, int32_t columns, int32_t maskRowBytes,
                      int32_t labelRowBytes, int32_t threshold, int32_t oldLabel, int32_t newLabel);
/// Edge-flag rows hold one bit per element, the first in the top bit of the
/// first byte. Steps count bytes (Deep: 16-bit values) and may be negative.
void CMarkEdge(void* labels, const uint8_t* edgeFlags, int32_t count, int32_t step, int32_t label, int32_t newLabel);
void CMarkEdgeDeep(void* labels, const uint8_t* edgeFlags, int32_t count, int32_t step, int32_t label,
                   int32_t newLabel);
/// Sets output flag i where element i holds label and input flags i - 1, i and
/// i + 1 are clear; returns 1 when any output flag was newly set.
uint8_t CCalcEdgeFlags(const void* labels, const uint8_t* inFlags, uint8_t* outFlags, int32_t count, int32_t step,
                       int32_t label);
uint8_t CCalcEdgeFlagsDeep(const void* labels, const uint8_t* inFlags, uint8_t* outFlags, int32_t count,
                           int32_t step, int32_t label);

// Mask tests and utilities. Byte and 16-bit arguments are passed as 32-bit
// integers and only their low byte (low 16 bits) is read.

/// Mask classes: 0 empty or all 0, 1 all below the half level, 2 both sides,
/// 3 all at or above it, 4 all full (half and full: 128 and 255, 16384 and
/// 32768, 0.5 and 1.0).
enum BNMaskClass {
  kBNMaskEmpty = 0,
  kBNMaskBelowHalf = 1,
  kBNMaskMixed = 2,
  kBNMaskAboveHalf = 3,
  kBNMaskFull = 4,
};
int32_t RefBNTestMask(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNTestMaskDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNTestMaskFloat(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes);

/// Clears the bitmap (rows x dstRowBytes bytes, first pixel in the top bit)
/// and sets the pixels on the outline: mode 0, at least 128 beside one below
/// 128; other modes, not 0 beside a 0. The source must be readable one pixel
/// beyond the rectangle on every side.
void RefBNFindOutline(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t mode);
/// dst = max(0, dst - src), src inverted when invert is not 0.
void RefBNDropMask(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                   int32_t dstRowBytes, int32_t invert);
/// Clears, in a bitmap the caller prepared, the scale x scale bits of each
/// source value below the threshold (inverted: above 255 - threshold), from
/// bit firstBit of each row on; source values lie srcStep bytes apart.
void RefBNFindMask2(const void* src, void* dst, int32_t rows, int32_t columns, int32_t firstBit, int32_t srcStep,
                    int32_t srcRowBytes, int32_t dstRowBytes, int32_t threshold, int32_t invert, int32_t scale);
/// A section of a filled, anti-aliased ellipse whose bounding box is width x
/// height; (top, left) is the section's place in that box.
void RefBNEllipseSection(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t ellipseHeight,
                         int32_t ellipseWidth, int32_t sectionTop, int32_t sectionLeft);
/// Enlarges by repeating each source pixel over blockSize x blockSize pixels,
/// the block grid shifted by the phases.
void RefBNReplicate(const void* src, void* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t srcRowBytes, int32_t dstRowBytes, int32_t blockSize);
/// Spreads colours from inside a selection along each line into its fringe,
/// the carried value falling by 1 (Deep 128, Float 1/256) per position. Steps
/// in bytes; values and colours share them. Float colours are copied as words.
void RefBNDefringeRect(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                       int32_t positionStep);
void RefBNDefringeRectDeep(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                           int32_t positionStep);
void RefBNDefringeRectFloat(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                            int32_t positionStep);

/// How far c1 stands above the larger of c2 and c3 (primary), or below the
/// smaller (secondary), as a selection value. Deep planes and destinations are 16-bit.
void CPrimaryRGBExtractor(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes);
void CSecondaryRGBExtractor(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void CPrimaryRGBExtractorDeep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void CSecondaryRGBExtractorDeep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                                int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
/// dst = the smallest of t1[c1], t2[c2], t3[c3]. Deep tables have 4097 entries,
/// entry k for the value 8k, read with linear interpolation.
void CExtractMask(const void* c1, const void* c2, const void* c3, void* dst, const uint8_t* t1, const uint8_t* t2,
                  const uint8_t* t3, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
void CExtractMaskDeep(const void* c1, const void* c2, const void* c3, void* dst, const uint16_t* t1,
                      const uint16_t* t2, const uint16_t* t3, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes);

}  // extern "C"
