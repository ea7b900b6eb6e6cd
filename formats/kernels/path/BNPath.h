// BNPath.h - the path suite: line moves and clipping, one-bit path maps, fill
// arrays with curve flattening, and one-pixel strokes.
//
// Everything rests on the line moves of a straight segment: the exact chain of
// pixels it passes through, written as run lengths into a caller array of
// 32-bit counts with a cursor on its current entry. H moves hold one entry per
// pixel row with the horizontal steps taken in it, V moves one entry per pixel
// column with the vertical steps. Positions are in 1/32 of a pixel (BNGeometry.h).
//
// Every kernel works on caller memory, allocates nothing, keeps no state and
// checks no sizes: moves arrays and fill arrays are sized by the caller. Call
// the kernels through BNPath (slots below); kernels that use other kernels go
// through BNPath and BNMemory too.
#pragma once

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/core/BNSuites.h"
#include "formats/kernels/display/BNDisplay.h"

#include <stdint.h>

extern "C" {

/// The QuickDraw point: vertical first.
struct BNPoint {
  int16_t v;
  int16_t h;
};

/// A one-bit mask over a rectangle of destination pixels, in caller memory.
/// Field order is fixed; the client value and the pixel map's pointers are
/// native width. Row r of the bits starts at base + r * row bytes; column c is
/// bit 7 - (c & 7) of byte c >> 3 (most significant bit leftmost); a set bit
/// is inside. Absolute pixels are local pixels plus the origin plus the pixel
/// map's bounds top-left (0, 0 for maps set up by CSetUpPathMap).
struct BNPathMap {
  int32_t originV;           ///< absolute row of local row 0
  int32_t originH;           ///< absolute column of local column 0
  intptr_t clientValue;      ///< the caller's, never interpreted
  BNPixMap pixMap;           ///< a one-bit map over the caller's bits
  Scaling pixelScaling;      ///< source rectangle to destination rectangle, whole pixels
  Scaling subPixelScaling;   ///< the same rectangles in 1/32 pixel
};

/// The header of a fill array: 16 words, followed by one record per sample row
/// and one scratch record, each `stride` words: settled count, pending count,
/// the settled boundaries ascending (sample columns from `bounds.left`), and the
/// pending crossings (column << 1 | downward) stored backward from the end.
struct BNFillArray {
  int32_t unused;
  VRect bounds;      ///< in samples: top and bottom times vf, left and right times hf
  int32_t stride;    ///< words per row record: maximum boundaries + 2
  Scaling scaling;   ///< source x 32 to destination x 32 x the factors
  int32_t hFactor;   ///< sub-pixels per pixel across
  int32_t vFactor;   ///< sample rows per pixel row
};

enum BNPathSlot {
  kBNClipLine = 0,
  kBNHLineMoves = 1,
  kBNVLineMoves = 2,
  kBNReverseMoves = 3,
  kBNRoundPathMapBounds = 4,
  kBNMaxPathMapSize = 5,
  kBNSetUpPathMap = 6,
  kBNTearDownPathMap = 7,
  kBNPathMapBounds = 8,
  kBNPathMapScaling = 9,
  kBNPathMapClearRect = 10,
  kBNOldTogglePathMap = 11,
  kBNMaskPathMap = 12,
  kBNXorPathMap = 13,
  kBNOrPathMap = 14,
  kBNBicPathMap = 15,
  kBNHStroke = 16,
  kBNVStroke = 17,
  kBNPathMapBlit7By7 = 18,
  kBNSetMoveBuffer = 19,
  kBNPathMapStrokeFloatPolygon = 20,
  kBNFillArraySpace = 21,
  kBNStartFillArray = 22,
  kBNFillArrayAddFloatPolygon = 23,
  kBNApplyFillArrayOperation = 24,
  kBNFinishFillArray = 25,
  kBNRenderFillArray = 26,
  // 27 is null
  kBNFlattenQuadrantBezier = 28,
  kBNPathMapStrokeFloatBezierSegment = 29,
  kBNFillArrayAddFloatBezierSegment = 30,
  kBNPathMapApplyPattern = 31,
  kBNPathMapBoundsRequiredRounding = 32,
  kBNPathMapSize = 33,
  kBNTrimPathMapBottom = 34,
  kBNRenderPathMap = 35,
  kBNPathMapScaleRect = 36,
  kBNOldPixMapPathMap = 37,
  kBNPathMapBlit15By15 = 38,
  kBNRenderFillArrayToPathMap = 39,
  kBNPlayQRMDisplayListToPathMap = 40,
  kBNAddAllPixelsToFillArray = 41,
  kBNTogglePathMap = 42,
  kBNPixMapPathMap = 43,
  // 44 is null
};

// Line moves and clipping.

/// Gives both end points odd coordinates (the smaller h even, so the h differ
/// in parity unless equal) and writes them back, writes their pixels, and
/// clips the segment to the pixel rectangle clip whose four edges are all
/// inclusive. Answers 1 and writes the clipped pixels when some of the segment
/// lies inside, else 0 with the clipped pixels unwritten.
uint8_t RefBNClipLine(VPoint* p1, VPoint* p2, const VRect* clip, VPoint* unclipped1, VPoint* unclipped2,
                      VPoint* clipped1, VPoint* clipped2);
/// Appends the moves of the segment p1 -> p2 (1/32 pixel) walked from pixel
/// first to pixel last, adding to the entry under the cursor and leaving the
/// cursor on the last entry. At a corner the step along the counted axis comes first.
void RefBNHLineMoves(const VPoint* p1, const VPoint* p2, const VPoint* first, const VPoint* last,
                     int32_t** cursor);
void RefBNVLineMoves(const VPoint* p1, const VPoint* p2, const VPoint* first, const VPoint* last,
                     int32_t** cursor);
/// Reverses the first n entries.
void RefBNReverseMoves(int32_t* moves, int32_t n);

// Path maps.

/// Widens bounds by half a pixel across and aligns them: 16 rows, 32 columns.
void CRoundPathMapBounds(VRect* bounds);
void CPathMapBoundsRequiredRounding(VRect* bounds);
/// The largest byte size of a map whose unrounded bounds are size (height, width).
int32_t CMaxPathMapSize(const VPoint* size);
/// height * (width >> 3).
int32_t CPathMapSize(const VRect* bounds);
/// Lowers bottom so the map fits budget bytes; bounds at least 8 pixels wide.
void CTrimPathMapBottom(VRect* bounds, int32_t budget);
/// Fills map over bits (not cleared) for bounds in absolute destination pixels,
/// with the scalings from source to destination.
void CSetUpPathMap(const VRect* bounds, const VRect* source, const VRect* destination, void* bits,
                   intptr_t clientValue, BNPathMap* map);
intptr_t CTearDownPathMap(BNPathMap* map);
void CPathMapBounds(const BNPathMap* map, VRect* bounds);
void CPathMapScaling(const BNPathMap* map, VRect* source, VRect* destination);
/// The destination pixels touched by rect, given in 1/32 source units.
void CPathMapScaleRect(const BNPathMap* map, const VRect* rect, VRect* out);
/// Clears whole bytes over rect and answers, in rect, what it cleared.
void CPathMapClearRect(BNPathMap* map, VRect* rect);
/// ANDs the bits in rect with an 8 x 8 pattern anchored at absolute (0, 0).
void CPathMapApplyPattern(BNPathMap* map, const VRect* rect, const uint8_t* pattern);
/// ANDs the bits in rect with a bit map; at is the mask point of rect's top-left.
void CMaskPathMap(BNPathMap* map, const VRect* rect, const BNBitMap* mask, const BNPoint* at);
/// destination op= source over rect, widened to whole words and written back.
void CXorPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect);
void COrPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect);
void CBicPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect);
/// Hands the map to the display suite's toggle, which draws nothing here.
void CTogglePathMap(BNPathMap* map, const VRect* rect, int32_t mode, int16_t flag);
void COldTogglePathMap(BNPathMap* map, const VRect* rect, int32_t mode);
/// Highlights the set bits on a 32-bit image: mode 1 inverts the colour,
/// others move each component by half its range. where places the map.
void CPixMapPathMap(const BNPathMap* map, const VRect* where, const BNPixMap* image, const Rect* area,
                    int16_t mode);
void COldPixMapPathMap(const BNPathMap* map, const VRect* where, const BNPixMap* image, const Rect* area);
/// Stamps: rows MSB first, the first byte of a row holding 7 pixels in bits 6..0.
void CPathMapBlit7By7(BNPathMap* map, const VPoint* centre, const uint8_t* data, const uint8_t* mask);
void CPathMapBlit15By15(BNPathMap* map, const VPoint* centre, const uint8_t* data, const uint8_t* mask);
void CSetMoveBuffer(BNPathMap* map);
void CRenderPathMap(BNPathMap* map);
void CPlayQRMDisplayListToPathMap(BNPathMap* map);

// Fill arrays and curve flattening.

int32_t CFillArraySpace(int32_t height, int32_t maxBoundaries, int32_t vFactor);
void CStartFillArray(void* buffer, const VRect* bounds, int32_t maxBoundaries, const VRect* source,
                     const VRect* destination, int32_t hFactor, int32_t vFactor);
/// Adds the open polyline through points; moves is zeroed scratch, left zero.
void CFillArrayAddFloatPolygon(void* fillArray, const FloatPoint* points, int32_t count, int32_t* moves);
void CFillArrayAddFloatBezierSegment(void* fillArray, const FloatPoint* p0, const FloatPoint* p1,
                                     const FloatPoint* p2, const FloatPoint* p3, int32_t* moves);
/// Appends points (never p0) approximating a cubic monotone in both axes; at most 128.
void CFlattenQuadrantBezier(const VPoint* p0, const VPoint* p1, const VPoint* p2, const VPoint* p3,
                            const VRect* clip, VPoint** cursor);
/// Settles the pending crossings by the rule and combines them with the
/// settled spans: 0 union, 1 subtract, 2 intersect, 3 exclusive or, else keep.
void CApplyFillArrayOperation(void* fillArray, int32_t operation, uint8_t nonZero);
void CAddAllPixelsToFillArray(void* fillArray);
void CFinishFillArray(void* fillArray);
/// Adds the sub-pixel coverage of the spans to 8-bit pixels (wrapping).
void CRenderFillArray(const void* fillArray, uint8_t* pixels, const VRect* rect, int32_t rowBytes);
/// Sets the map bits of the spans (one sample per pixel) inside rect.
void CRenderFillArrayToPathMap(BNPathMap* map, const VRect* rect, const void* fillArray);

// Strokes.

void CHStroke(BNPathMap* map, const VPoint* first, const VPoint* last, int32_t* moves);
void CVStroke(BNPathMap* map, const VPoint* first, const VPoint* last, int32_t* moves);
void CPathMapStrokeFloatPolygon(BNPathMap* map, const VRect* clip, const FloatPoint* points, int32_t count,
                                int32_t* moves);
void CPathMapStrokeFloatBezierSegment(BNPathMap* map, const VRect* clip, const FloatPoint* p0,
                                      const FloatPoint* p1, const FloatPoint* p2, const FloatPoint* p3,
                                      int32_t* moves);

}  // extern "C"
