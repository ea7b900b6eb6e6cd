// DCT codec: the support layer's own JPEG coder, offered as stream filters.
//
// A decoding filter is read like any input stream and yields image rows; an
// encoding filter is written like any output stream, takes image rows and
// writes JPEG data to a target stream. A conversion chains the two through
// the coefficient raster, so that a JPEG is re-encoded, rotated or flipped
// without a round trip through pixels.
//
// Rows are `Columns` x `Colors` bytes, components interleaved per pixel, top
// row first. Errors inside the codec are reported through the error
// procedure of the parameter record, which ends by raising a support-layer
// exception; the filters turn an error already reported into a failed result
// (NULL, -1, the stream's error flag) and raise every other exception again
// after cleaning up. A filter belongs to one thread at a time.
#pragma once

#include <cstdint>

struct _t_ZQStmRec;
struct _t_ZQZoneRec;

// A raw marker segment in a singly linked list. The header is followed by
// `byteCount` bytes: 0xFF, the marker code, the big-endian length (data
// length + 2) and the data. Records come from, and go back to, a zone.
struct DCTRawMarker {
  DCTRawMarker* next;
  uint32_t byteCount;
};

inline uint8_t* DCTRawMarkerBytes(DCTRawMarker* m) { return reinterpret_cast<uint8_t*>(m + 1); }
inline const uint8_t* DCTRawMarkerBytes(const DCTRawMarker* m) { return reinterpret_cast<const uint8_t*>(m + 1); }

// Receives (error class, client data, message prefix, message text); must not
// return: it ends by raising a support-layer exception.
typedef void (*DCTErrorProc)(int32_t errorClass, void* clientData, const char* prefix, const char* message);

// Decides whether an APPn or COM segment is kept: called with the segment's
// data (after its length field), the marker code and the data length;
// non-zero keeps it.
typedef int (*DCTKeepMarkerProc)(const uint8_t* data, int markerCode, long length);

// Shared by the encoder's parameters and the decoder's results, so that a
// decoded image's description can be handed to the encoder unchanged.
struct DCTCommonOptions {
  float QFactor;            // encoder: quality scale (1.0 = built-in tables); decoder: an estimate
  uint16_t Columns;
  uint16_t Rows;
  uint8_t Colors;           // 1 to 4
  uint8_t ColorTransform;   // 0 none, 1 YCbCr (3 colours) or YCCK (4), 2 YCCK
  uint8_t Encoding;         // 0 baseline, 1 extended sequential, 2 progressive
  uint8_t APPEFlag30;       // decoder: bit 30 of the maker's APP14 flags word
  uint8_t HSamples[4];      // encoder: a first entry of 0 samples every component 1 x 1
  uint8_t VSamples[4];
  DCTRawMarker* Markers;
  uint16_t TovikAPPEVersion;  // 0: no maker's APP14 marker
  uint16_t CaptionLen;        // at most 32767
  char* Caption;              // decoder: zone block, NUL-terminated
  uint16_t CreatorAppID;
  uint8_t BlendOption;        // encoder: 0/1 averaging downsampling, 2+ plain; decoder: the APP14 blend bit
};

enum : uint16_t { kDCTColorTransformByColors = 0x3FFF };
enum : uint8_t { kDCTConvertMode = 0x63 };
enum : uint16_t { kDCTContinuation = 99 };

struct DCTDecodeParams {
  uint16_t CloseSource;   // non-zero: closing the filter closes the source too
  void* ClientData;
  DCTErrorProc ErrorProc;  // NULL: the default procedure
  uint32_t reserved1;
  DCTKeepMarkerProc KeepMarkerProc;  // NULL: drop every APPn and COM segment
  uint16_t ColorTransform;  // 0, 1, 2 or kDCTColorTransformByColors
  uint8_t ConvertMode;      // kDCTConvertMode: conversion; other non-zero: keep the raster; 0 normal
  uint16_t ScanByScan;      // non-zero: the caller drives scans with ZQDCTDScan
  int16_t ChromaUpsampling;  // -3..-1 force chroma mode 2, 0, 1; 0/1, 2, 3 make 1, 0, 2 the default
  uint32_t reserved2;
  uint16_t BlueFirst;  // non-zero: a three-channel row comes in the reverse order (blue, green, red)
};

enum { kDCTMaxLoggedScans = 32 };

struct DCTDecodeResults {
  DCTCommonOptions comOpt;
  uint32_t numLoggedScans;
  uint32_t scanOffsets[kDCTMaxLoggedScans];
  uint8_t scanNumbers[kDCTMaxLoggedScans];
};

struct DCTEncodeParams {
  uint16_t CloseTarget;   // non-zero: closing the filter closes the target
  void* ClientData;
  DCTErrorProc ErrorProc;  // NULL: the default procedure
  uint32_t reserved1;
  DCTCommonOptions comOpt;
  const char* Comment;
  uint16_t CommentLen;    // at most 65533
  uint16_t progressiveScanOption;  // 1 to 4, with Encoding 2
  uint16_t Continuation;  // kDCTContinuation: set by ZQDCTConvert1 only
  uint16_t Optimized;     // 0 built-in Huffman tables, 1 optimal, 2 optimal per component
  uint16_t WriteJFIF;
  uint16_t JFIFUnits;     // 0, 1 or 2
  uint16_t JFIFXDensity;
  uint16_t JFIFYDensity;
  uint16_t EstimateSize;  // must be 0
  uint16_t NoRestart;     // non-zero: no restart markers in sequential images
};

// Rotation and flip types of ZQDCTRotate.
enum DCTRotation : int {
  kDCTRotateNone = 0,
  kDCTRotate90Clockwise = 1,
  kDCTRotate180 = 2,
  kDCTRotate90CounterClockwise = 3,
  kDCTMirrorLeftRight = 4,
  kDCTTransverse = 5,  // transpose about the anti-diagonal
  kDCTFlipTopBottom = 6,
  kDCTTranspose = 7,  // transpose about the main diagonal
};

// Decoding ---------------------------------------------------------------------

// Returns the decoding filter or NULL. NULL zones mean the layer's zone; a
// NULL `bigZone` means `zone`. With `results` the headers (and, for a
// progressive or raster image, the first scan) are parsed at once and the
// results filled; the `Markers` list and the `Caption` then belong to the
// caller, who frees them from the zone.
_t_ZQStmRec* ZQDCTDOpen(_t_ZQStmRec* source, const DCTDecodeParams* params, DCTDecodeResults* results,
                        _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone);

// Parses up to the next scan and, in raster mode, decodes it: 0 when it did,
// -1 when nothing is left before rows are read, or on failure.
int ZQDCTDScan(_t_ZQStmRec* filter);

// Encoding ---------------------------------------------------------------------

// Returns the encoding filter or NULL. Writes SOI and the frame headers at
// once. With `Continuation` kDCTContinuation, `target` is the record returned
// by ZQDCTConvert1 (see ZQDCTConvert2).
_t_ZQStmRec* ZQDCTEOpen(_t_ZQStmRec* target, DCTEncodeParams* params, _t_ZQZoneRec* zone,
                        _t_ZQZoneRec* bigZone);

// Conversion and lossless rotation ------------------------------------------------

// Decodes `source` into the coefficient raster and returns a record ready for
// encoding (or NULL); fills `params` from the decoded image. The caller keeps
// and closes `source`.
_t_ZQStmRec* ZQDCTConvert1(_t_ZQStmRec* source, DCTKeepMarkerProc keepMarker, uint16_t colorTransform,
                           DCTEncodeParams* params, _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone);

// Rotates or flips the record's raster block by block: 0 or -1. Edges that
// are not whole MCUs and would move to the top or left are trimmed, and
// `params` follows the new geometry.
int ZQDCTRotate(_t_ZQStmRec* record, DCTEncodeParams* params, int type, _t_ZQZoneRec* zone,
                _t_ZQZoneRec* bigZone);

// Encodes the record's raster to `target`: 0 or -1. Consumes the record.
int ZQDCTConvert2(_t_ZQStmRec* record, _t_ZQStmRec* target, DCTEncodeParams* params, _t_ZQZoneRec* zone,
                  _t_ZQZoneRec* bigZone);
