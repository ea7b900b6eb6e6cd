// BNResample.h - the resampling suite: point sampling, box decimation and weighted resampling by table.
//
// All kernels take one channel of 8-bit samples, 16-bit samples (0..32768)
// or floats. Row bytes are signed byte distances (16-bit kernels round them
// down to a multiple of 2, float kernels to a multiple of 4). Tables come
// from the caller:
//  - count table: one 32-bit count per output sample (horizontal) or row
//    (vertical), the number of consecutive source samples or rows averaged;
//  - start table: one 32-bit source index per output;
//  - phase table: one byte per output, the row of the weight array to use;
//  - weight array: rows of T signed 16-bit weights, 16384 = 1.0. Weight k of
//    a row applies to the source sample at start - T/2 + 1 + k (2 taps read
//    start and start + 1); a tap count of 0 reads the single sample start + 1.
// The decimations may run in place (same buffer and row bytes): each output
// is written after every sample it averages has been read.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

// Slots of BNResample (all 46 filled).
enum BNResampleSlot {
  kBNSampleRect = 0,
  kBNSampleBitRect = 1,
  kBNDecimateH = 2,
  kBNDecimateV = 3,
  kBNSetResample = 4,
  kBNResampleH = 5,
  kBNResampleV = 6,
  kBNResampleHDeep = 13,
  kBNResampleVDeep = 14,
  kBNDecimateHDeep = 15,
  kBNDecimateVDeep = 16,
  kBNSampleRectDeep = 17,
  kBNDecimateRect = 24,
  kBNResampleHFloat = 26,
  kBNResampleVFloat = 27,
  kBNDecimateHFloat = 28,
  kBNDecimateVFloat = 29,
  kBNSampleRectFloat = 30,
  kBNSkewRect = 7,
  kBNInterpolate1D = 8,
  kBNInterpolate2D = 9,
  kBNInterpolate1DNoPin = 10,
  kBNInterpolate2DNoPin = 11,
  kBNSkewRectDeep = 12,
  kBNInterpolate1DMulti = 18,
  kBNInterpolate2DMulti = 19,
  kBNInterpolate1DMulti32 = 20,
  kBNInterpolate2DMulti32 = 21,
  kBNInterpolate1DMulti32Deep = 22,
  kBNInterpolate2DMulti32Deep = 23,
  kBNSkewRectFloat = 25,
  kBNPointSampledPixels8 = 31,
  kBNClippedPointSampledPixels8 = 32,
  kBNPointSamplePixels8To16 = 33,
  kBNClippedPointSamplePixels8To16 = 34,
  kBNPointSamplePixels16To8 = 35,
  kBNClippedPointSamplePixels16To8 = 36,
  kBNPointSamplePixels16 = 37,
  kBNClippedPointSamplePixels16 = 38,
  kBNPointSamplePixelsFloat = 39,
  kBNClippedPointSamplePixelsFloat = 40,
  kBNTextureMapTrapezoid = 41,
  kBNSrcClippedTextureMapTrapezoid = 42,
  kBNSetTrapezoid8 = 43,
  kBNSetTrapezoid16 = 44,
  kBNSetTrapezoidFloat = 45,
};

/// Output (i, j) = source (rowTable[i] - srcTop, columnTable[j] - srcLeft);
/// an output row whose source row repeats the previous one's is copied from it.
void RefBNSampleRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop, int32_t srcLeft,
                     const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes, int32_t dstRowBytes);
/// The same for bits, numbered from bit 7 of the first byte, without the row copy.
void RefBNSampleBitRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop, int32_t srcLeft,
                        int32_t srcFirstBit, int32_t dstFirstBit, const int32_t* rowTable,
                        const int32_t* columnTable, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDecimateH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                    int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDecimateV(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                    int32_t srcRowBytes, int32_t dstRowBytes);
/// Takes any arguments and does nothing.
void RefBNSetResample(void);
void RefBNResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                    const int16_t* weights);
void RefBNResampleV(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                    const int16_t* weights);
void RefBNResampleHDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                        const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                        const int16_t* weights);
void RefBNResampleVDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                        const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                        const int16_t* weights);
void RefBNDecimateHDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                        int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDecimateVDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                        int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNSampleRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop,
                         int32_t srcLeft, const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes,
                         int32_t dstRowBytes);
/// Each output is the rounded mean of a blockHeight x blockWidth block.
void RefBNDecimateRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t srcColumnStep, int32_t dstRowBytes, int32_t dstColumnStep, int32_t blockWidth,
                       int32_t blockHeight);
void RefBNResampleHFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                         const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                         const int16_t* weights);
void RefBNResampleVFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                         const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                         const int16_t* weights);
void RefBNDecimateHFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                         int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNDecimateVFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                         int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNSampleRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop,
                          int32_t srcLeft, const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes,
                          int32_t dstRowBytes);


// Interpolation through coordinate tables. A 16.16 coordinate c on an axis with
// range first..last is made relative as c - first * 65536 - k (k = 128 when
// blending, 32768 otherwise); it is inside when 0 <= r <= (last - first - 1) *
// 65536, its index is r >> 16 and its blend fraction bits 8..15. Pinned kernels
// clamp to the edge samples; the others write nothing for outside outputs. The
// Multi32 kernels read 64-bit coordinates stored as low word, then high word.
// Steps and strides are byte distances; 2D coordinates give the first-stride
// axis first.
void RefBNInterpolate1D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t srcStep, int32_t dstRowBytes, int32_t dstStep, int32_t first,
                        int32_t last, int16_t blend);
void RefBNInterpolate2D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t stride1, int32_t stride2, int32_t dstRowBytes, int32_t dstStep, int32_t first1,
                        int32_t last1, int32_t first2, int32_t last2, int16_t blend);
void RefBNInterpolate1DNoPin(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int32_t srcRowBytes, int32_t srcStep, int32_t dstRowBytes, int32_t dstStep,
                             int32_t first, int32_t last, int16_t blend);
void RefBNInterpolate2DNoPin(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int32_t stride1, int32_t stride2, int32_t dstRowBytes, int32_t dstStep, int32_t first1,
                             int32_t last1, int32_t first2, int32_t last2, int16_t blend);
void RefBNInterpolate1DMulti(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep, int32_t dstRowBytes,
                             int32_t dstPixelStep, int32_t first, int32_t last, int16_t blend);
void RefBNInterpolate2DMulti(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int16_t channels, int32_t stride1, int32_t stride2, int32_t dstRowBytes,
                             int32_t dstPixelStep, int32_t first1, int32_t last1, int32_t first2, int32_t last2,
                             int16_t blend);
void RefBNInterpolate1DMulti32(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                               int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep, int32_t dstRowBytes,
                               int32_t dstPixelStep, int32_t first, int32_t last, int16_t blend);
void RefBNInterpolate2DMulti32(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                               int16_t channels, int32_t stride1, int32_t stride2, int32_t dstRowBytes,
                               int32_t dstPixelStep, int32_t first1, int32_t last1, int32_t first2, int32_t last2,
                               int16_t blend);
void RefBNInterpolate1DMulti32Deep(const int32_t* coords, const void* src, void* dst, int32_t rows,
                                   int32_t columns, int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep,
                                   int32_t dstRowBytes, int32_t dstPixelStep, int32_t first, int32_t last,
                                   int16_t blend);
void RefBNInterpolate2DMulti32Deep(const int32_t* coords, const void* src, void* dst, int32_t rows,
                                   int32_t columns, int16_t channels, int32_t stride1, int32_t stride2,
                                   int32_t dstRowBytes, int32_t dstPixelStep, int32_t first1, int32_t last1,
                                   int32_t first2, int32_t last2, int16_t blend);

/// Clip rectangle of the trapezoid fills.
struct BNClipRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

/// A trapezoid edge: x, u, v and their per-row increments.
struct BNTrapezoidEdge {
  float x, u, v;
  float dx, du, dv;
};

/// Span routine of the texture mapping: u, v at the centre of the first pixel, du,
/// dv per pixel, the pass-through value, the span's first destination pixel, the
/// third value (a pass-through value, or the texture size of the clipped form),
/// the pixel count and the user data.
typedef void (*BNTextureSpanProc)(float u, float v, float du, float dv, intptr_t pass, void* dst, intptr_t third,
                                  int32_t count, void* user);

/// Fills the scan lines of a trapezoid (edges at x - 0.5, pixels left..right of
/// the clip, both inclusive) with a value.
void RefBNSetTrapezoid8(double leftX, double leftDX, double rightX, double rightDX, void* base,
                        const BNClipRect* clip, int32_t value, int32_t rows, int32_t rowBytes, int32_t firstRow);
void RefBNSetTrapezoid16(double leftX, double leftDX, double rightX, double rightDX, void* base,
                         const BNClipRect* clip, int32_t value, int32_t rows, int32_t rowBytes, int32_t firstRow);
void RefBNSetTrapezoidFloat(double leftX, double leftDX, double rightX, double rightDX, void* base,
                            const BNClipRect* clip, float value, int32_t rows, int32_t rowBytes, int32_t firstRow);
/// Walks a texture along each scan line of a trapezoid; the edges advance in place.
void RefBNTextureMapTrapezoid(BNTextureSpanProc span, intptr_t pass, void* dst, intptr_t third, BNTrapezoidEdge* edgeA,
                              BNTrapezoidEdge* edgeB, int32_t lastColumn, int32_t rows, void* user,
                              int32_t dstRowStep, int32_t pixelShift);
/// As RefBNTextureMapTrapezoid, choosing the clipped routine for spans that leave
/// the texture (size[0] bounds v, size[1] bounds u) and skipping spans wholly outside.
void RefBNSrcClippedTextureMapTrapezoid(BNTextureSpanProc inside, BNTextureSpanProc clipped, intptr_t pass,
                                        void* dst, const int32_t* size, BNTrapezoidEdge* edgeA,
                                        BNTrapezoidEdge* edgeB, int32_t lastColumn, int32_t rows, void* user,
                                        int32_t dstRowStep, int32_t pixelShift);

// Point sampling along a line: sample (v >> 16, u >> 16) of 16.16 positions.
// Clipped forms take the texture size (size[0] bounds v, size[1] bounds u),
// skip leading outside positions and stop at the first outside one after.
void RefBNPointSampledPixels8(float u, float v, float du, float dv, const void* src, void* dst, int32_t unused,
                              int32_t count, int32_t srcRowBytes);
void RefBNClippedPointSampledPixels8(float u, float v, float du, float dv, const void* src, void* dst,
                                     const int32_t* size, int32_t count, int32_t srcRowBytes);
void RefBNPointSamplePixels8To16(float u, float v, float du, float dv, const void* src, void* dst, int32_t unused,
                                 int32_t count, int32_t srcRowBytes);
void RefBNClippedPointSamplePixels8To16(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes);
void RefBNPointSamplePixels16To8(float u, float v, float du, float dv, const void* src, void* dst, int32_t unused,
                                 int32_t count, int32_t srcRowBytes);
void RefBNClippedPointSamplePixels16To8(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes);
void RefBNPointSamplePixels16(float u, float v, float du, float dv, const void* src, void* dst, int32_t unused,
                              int32_t count, int32_t srcRowBytes);
void RefBNClippedPointSamplePixels16(float u, float v, float du, float dv, const void* src, void* dst,
                                     const int32_t* size, int32_t count, int32_t srcRowBytes);
void RefBNPointSamplePixelsFloat(float u, float v, float du, float dv, const void* src, void* dst, int32_t unused,
                                 int32_t count, int32_t srcRowBytes);
void RefBNClippedPointSamplePixelsFloat(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes);

// Skew rectangles: destination pixel x of a row samples the source at
// W * (256 x - Q) / D (Q the row's offset, D its scale, both in 1/256 pixel).
// Source rows are padded: index -3 holds the left background, W + 2 the right.
void RefBNSkewRect(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns, const int32_t* offsets,
                   const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t nearest, int16_t taps,
                   const int16_t* weights);
void RefBNSkewRectDeep(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns,
                       const int32_t* offsets, const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes,
                       uint8_t nearest, int16_t taps, const int16_t* weights);
void RefBNSkewRectFloat(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns,
                        const int32_t* offsets, const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes,
                        uint8_t nearest, int16_t taps, const int16_t* weights);

}  // extern "C"
