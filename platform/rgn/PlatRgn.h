//===- platform/rgn/PlatRgn.h - Pixel-exact regions of y-bands -------------===//
//
// A region is a set of pixels kept in the banded-rectangle form: a list of
// y-bands, top to bottom, each holding sorted, disjoint x-spans. The form is
// canonical: spans that touch are merged, empty bands are dropped and a band
// directly above another with the same spans is joined with it. Two equal
// pixel sets therefore have equal bands (EqualRgn compares them).
//
// Pixel (x, y) is the unit square whose top-left corner is the point (x, y);
// a span [x0, x1) covers pixels x0 .. x1 - 1 and a band [y0, y1) rows y0 ..
// y1 - 1. Coordinates given in are 16-bit, as the drawing system's are.
//
// The calls keep the drawing system's names and meaning. A call that runs
// out of memory leaves its output as it was and sets QDError to -108; other
// calls set it to 0. QDError is per thread. A region belongs to one thread
// at a time.
//
// Polygons (PolyRgn) are scan-converted as the drawing system's region
// recording does: the pixels whose top-left corners lie inside the closed
// outline, with this rule on the outline itself: in every row an edge
// spans (from its upper end's row to the row above its lower end), it
// inverts the pixels at or right of its larger x within that row (its x at
// the row's top or bottom); the pixels inverted an odd number of times
// belong. Overlapping parts thus cancel in pairs, an arrow pointing right
// is the mirror image of one pointing left, and a right triangle whose
// hypotenuse runs down to the left covers the pixels it should.
//
// InsetRgn shrinks (positive) or grows (negative) horizontally first, then
// vertically: a pixel stays when the pixels dh to either side of it (and
// then dv above and below it) all belong to the region; growing adds every
// pixel within dh (then dv) of one that belongs.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_RGN_PLATRGN_H
#define PLATFORM_RGN_PLATRGN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geom/PlatGeom.h"

namespace plat {

constexpr int16_t kQDMemFullErr = -108;
/// No scratch drawing port for recording a polygon.
constexpr int16_t kQDNoPortErr = -152;

class Rgn {
public:
  struct Band {
    int32_t top;
    int32_t bottom;
    uint32_t first; // index of the band's first x in xs
    uint32_t count; // number of x values (twice the spans)
  };

  const std::vector<Band>& Bands() const { return fBands; }
  /// Span edges: x0, x1, x0, x1 ... of all bands in order.
  const std::vector<int32_t>& Xs() const { return fXs; }

  // Internal form, for the calls of this module.
  std::vector<Band> fBands;
  std::vector<int32_t> fXs;
  int32_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0; // bounds; all 0 when empty
};

using RgnHandle = Rgn*;

namespace detail {
extern constinit thread_local int16_t tQDError;
} // namespace detail

/// The result of the calling thread's last region call.
inline int16_t QDError() { return detail::tQDError; }

/// A new empty region; null (QDError -108) when memory ran out.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle from, RgnHandle to);

inline bool EmptyRgn(RgnHandle rgn) { return rgn->fBands.empty(); }
void SetEmptyRgn(RgnHandle rgn);
/// An empty rectangle gives an empty region.
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);

// Set operations; out may be a or b.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle out);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle out);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle out);

/// True when the rectangle and the region share at least one pixel.
bool RectInRgn(const Rect* r, RgnHandle rgn);
/// True when the pixel whose top-left corner is pt belongs to the region.
bool PtInRgn(Point pt, RgnHandle rgn);
bool EqualRgn(RgnHandle a, RgnHandle b);

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);

/// Replaces the region by the closed polygon through the points (the last
/// joined back to the first). Returns QDError.
int16_t PolyRgn(RgnHandle rgn, const Point* points, std::size_t count);

/// Calls fn(left, top, right, bottom) for each rectangle of the bands, top
/// to bottom and left to right (what a painter's setRects takes).
template <class Fn> void ForEachRect(const Rgn& rgn, Fn fn) {
  for (const Rgn::Band& b : rgn.fBands)
    for (uint32_t i = 0; i < b.count; i += 2)
      fn(rgn.fXs[b.first + i], b.top, rgn.fXs[b.first + i + 1], b.bottom);
}

} // namespace plat

#endif
