// BNFile.h - the file codec suite: byte and word runs, horizontal differencing,
// floating-point sample forms, small-sample unpacking, 5-5-5 pixels and picture
// pixel tests.
//
// Plug-ins that read and write files call these kernels; their byte forms are
// fixed because a file written by one plug-in is read by another:
//  - byte runs (PackBits): header h 0..127 is a literal of h + 1 bytes, -127..-1
//    a run of one byte repeated 1 - h times; -128 is skipped by RefBNDecodeRLE
//    and a run of 129 for RefBNDecodePackBits;
//  - word runs: the same packets over 16-bit words as stored in memory;
//  - differenced rows: pixel j >= 1 minus pixel j - 1 of the same channel,
//    modulo 2^8 or 2^16; float rows first split into byte planes (most
//    significant plane first);
//  - FP24: 3 bytes, mantissa 0..15 bits, then sign and a 7-bit exponent
//    biased by 63.
// Nothing allocates; the caller sizes every buffer for the worst case. The
// decoders read only up to the last source byte they are given and answer 0
// on malformed or truncated code. Counts marked int16_t are at most 32767.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

enum BNFileSlot {
  kBNFileBufferSize = 0,
  kBNCountRLE = 1,
  kBNEncodeRLE = 2,
  kBNDecodeRLE = 3,
  kBNIsPICTGray = 4,
  kBNIsPICTBitmap = 5,
  kBNPICTHasAlpha = 6,
  kBNMove4to8Row = 7,
  kBNMove2to8Row = 8,
  kBNPackWords = 9,
  kBNUnpackWords = 10,
  kBNSplit16Row = 11,
  kBNMerge16Row = 12,
  kBNMove8to4Row = 13,
  kBNMove8to2Row = 14,
  kBNParseTIFF = 15,
  kBNDecodeTIFF = 16,
  kBNDecodePackBits = 17,
  kBNDecodeCCITT = 18,
  kBNEncodeLZW = 19,
  kBNDecodeLZW = 20,
  kBNEncodeDelta = 21,
  kBNDecodeDelta = 22,
  kBNStepMove4to8 = 23,
  kBNStepMove2to8 = 24,
  kBNStepMove1to8 = 25,
  kBNAddBitPlane = 26,
  kBNToggleSigns = 27,
  kBNCountConstRLE = 28,
  kBNEncodeConstRLE = 29,
  kBNFindPICTMask = 30,
  kBNEncodeDelta16 = 31,
  kBNDecodeDelta16 = 32,
  kBNStepCompDoubleToFloat = 33,
  kBNStepCompHalfToFloat = 34,
  kBNStepMove12to16 = 35,
  kBNStepCompFloatToHalf = 36,
  kBNStepCompFloatToFP24 = 37,
  kBNStepCompFP24ToFloat = 38,
  kBNEncodeFPDelta = 39,
  kBNDecodeFPDelta = 40,
};

/// limit = total / 256 + 32768; a negative request answers the limit, any other
/// the request clamped to 1024..limit.
int32_t CFileBufferSize(int32_t requested, int32_t total);
/// Adds to counts[i] the bytes RefBNEncodeRLE writes for row i.
void RefBNCountRLE(const uint8_t* src, int32_t* counts, int32_t rows, int32_t width, int32_t rowBytes);
/// Codes each row as byte runs at out[i] and advances out[i] past it.
void RefBNEncodeRLE(const uint8_t* src, uint8_t** out, int32_t rows, int32_t width, int32_t rowBytes);
/// Decodes row i from in[i] (pointers unchanged); 0 on a bad or truncated row.
int32_t RefBNDecodeRLE(const uint8_t* const* in, uint8_t* dst, int32_t rows, int32_t width, int32_t dstRowBytes,
                       const uint8_t* lastSrc);
int32_t RefBNIsPICTGray(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNIsPICTBitmap(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes);
int32_t RefBNPICTHasAlpha(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes);
/// Unpacks count samples from sample position first on, one per byte.
void RefBNMove4to8Row(const uint8_t* src, uint8_t* dst, int16_t count, int16_t first);
void RefBNMove2to8Row(const uint8_t* src, uint8_t* dst, int16_t count, int16_t first);
/// Codes count words as word runs; both cursors end past what was read and written.
void RefBNPackWords(const uint8_t** src, uint8_t** dst, int16_t count);
/// Decodes word runs until count words are written; both cursors advance.
int32_t RefBNUnpackWords(const uint8_t** src, uint8_t** dst, int16_t count, const uint8_t* lastSrc);
void RefBNSplit16Row(const uint16_t* words, uint8_t* red, uint8_t* green, uint8_t* blue, int32_t count);
void RefBNMerge16Row(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint16_t* words,
                     int32_t count);
void RefBNMove8to4Row(const uint8_t* src, uint8_t* dst, int16_t count);
void RefBNMove8to2Row(const uint8_t* src, uint8_t* dst, int16_t count);
/// Placeholders of codecs this host does not provide.
int32_t CParseTIFF(void);
int32_t CDecodeTIFF(void);
int32_t CDecodeCCITT(void);
void CEncodeLZW(void);
int32_t CDecodeLZW(void);
/// Decodes byte runs until exactly dstBytes are written; 0 when the code runs out.
int32_t RefBNDecodePackBits(const uint8_t* src, uint8_t* dst, int32_t srcBytes, int32_t dstBytes);
void RefBNEncodeDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels);
void RefBNDecodeDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels);
void RefBNStepMove4to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale);
void RefBNStepMove2to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale);
void RefBNStepMove1to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale);
/// dst = dst * 2 + src, modulo 256.
void RefBNAddBitPlane(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowBytes);
void RefBNToggleSigns(uint8_t* bytes, int16_t step, int32_t count);
int32_t CCountConstRLE(int32_t* counts, int32_t rows, int32_t width);
void CEncodeConstRLE(int32_t value, uint8_t** out, int32_t rows, int32_t width);
/// Mask of a picture from a rendering over black (pixels) and one over white (planes).
void CFindPICTMask(const uint8_t* pixels, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* mask,
                   int16_t rows, int16_t columns, int32_t pixelRowBytes, int32_t planeRowBytes,
                   uint8_t* transparent, uint8_t* gray, uint8_t* bitmap);
void RefBNEncodeDelta16(uint16_t* buffer, int32_t rows, int32_t width, int32_t channels);
void RefBNDecodeDelta16(uint16_t* buffer, int32_t rows, int32_t width, int32_t channels);
void RefBNStepCompDoubleToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void RefBNStepCompHalfToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
/// 12-bit v to (v * 32768 + 2047) / 4095 in consecutive 16-bit words.
void RefBNStepMove12to16(const uint8_t* src, uint16_t* dst, int32_t rows, int32_t columns, int32_t first,
                         int32_t step, int32_t srcRowBytes, int32_t dstRowBytes);
void RefBNStepCompFloatToHalf(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void RefBNStepCompFloatToFP24(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void RefBNStepCompFP24ToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep);
void RefBNEncodeFPDelta(uint8_t* buffer, int32_t rows, int32_t width, int32_t channels, int32_t bytesPerSample,
                        uint8_t* scratch);
void RefBNDecodeFPDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels, int32_t bytesPerSample,
                        uint8_t* scratch);

}  // extern "C"
