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

// Slots of BNResample filled so far; the interpolation, trapezoid and skew
// slots stay null until those kernels exist.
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

}  // extern "C"
