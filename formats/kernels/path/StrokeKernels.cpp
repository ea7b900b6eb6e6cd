// StrokeKernels.cpp - one-pixel strokes of polylines and cubic curves into path maps.
//
// A stroke marks one pixel per column for mostly horizontal stretches and one
// per row for mostly vertical ones: the pixel where the stroke crosses the
// column's (row's) centre line. The line moves give this when walked on
// coordinates moved half a pixel along the major axis. End points and corners
// mark their own pixel when they lie within half a pixel (diamond) of its centre.
#include "formats/kernels/path/BNPath.h"

#include "formats/kernels/path/PathCurves.h"
#include "formats/kernels/path/PathMapBits.h"

using namespace BNPathBits;
using namespace BNPathCurves;

namespace {

int32_t Abs32(int32_t x) { return x < 0 ? -x : x; }
// Takes 64 bits because the difference of two 32-bit coordinates may not fit in 32.
int64_t StrokeKernelsAbs64(int64_t x) { return x < 0 ? -x : x; }

// Splits a 1/32-pixel position into a whole pixel (>> 5) and a fraction (& 31), then tests the
// fraction's distance from the centre at 16. Fractions 8 and 20 give 8 + 4 = 12 and mark the
// pixel; fractions 4 and 4 give 24 and do not.
void MarkEndPoint(BNPathMap& map, const VRect& clip, const VPoint& p) {
  const int32_t v = p.v >> 5, h = p.h >> 5;
  if (v < clip.top || v >= clip.bottom || h < clip.left || h >= clip.right) return;
  if (Abs32(16 - (p.v & 31)) + Abs32(16 - (p.h & 31)) > 16) return;
  const VPoint topLeft = MapTopLeft(map);
  SetBit(Row(map, v - topLeft.v), h - topLeft.h);
}

// A stretch of consecutive edges that share a major axis and never reverse in v or h, so that one
// list of moves can describe them all.
struct StrokeRun {
  bool hMajor = false;
  // Each sign stays 0 until an edge moves along that axis, so a level edge does not fix the
  // vertical direction of the run.
  int32_t signV = 0, signH = 0;
  bool anyVisible = false;
  VPoint first{}, last{};  // clipped pixels of the first and last visible edge
  VPoint corner{};         // where the run ends, in 1/32 pixel
  int32_t* cursor = nullptr;
};

// Draws the open polyline through points in 1/32 destination pixels, clipped to clip.
template <typename Get>
void StrokePolyline(BNPathMap* map, const VRect& clip, int32_t count, Get get, int32_t* moves) {
  if (count < 1) return;
  VPoint p = get(0);
  MarkEndPoint(*map, clip, p);
  // The stroke kernels take the last position as inclusive across the major axis but exclusive
  // along it. The clip's far edge is therefore pulled in by one on the minor axis only: rows for
  // horizontal runs, columns for vertical ones.
  const VRect hClip{clip.top, clip.left, clip.bottom - 1, clip.right};
  const VRect vClip{clip.top, clip.left, clip.bottom, clip.right - 1};
  bool haveRun = false;
  StrokeRun run;
  // Draws the collected run, then zeroes the entries it used, including the one at the cursor,
  // because the next run starts again at moves. The corner is marked even if no edge was visible,
  // since MarkEndPoint does its own clip test.
  const auto finish = [&]() {
    if (run.anyVisible) {
      BNSlot<decltype(&CHStroke)>(BNPath, run.hMajor ? kBNHStroke : kBNVStroke)(map, &run.first, &run.last, moves);
      BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes)(moves, int32_t((run.cursor - moves + 1) * 4), 0);
    }
    MarkEndPoint(*map, clip, run.corner);
  };
  for (int32_t i = 1; i < count; ++i) {
    const VPoint q = get(i);
    const int64_t dv = int64_t(q.v) - p.v, dh = int64_t(q.h) - p.h;
    if (dv == 0 && dh == 0) continue;
    // An exact diagonal is neither strictlyH nor strictlyV, so it continues a run of either kind;
    // when it opens a run, that run is vertical.
    const bool strictlyH = StrokeKernelsAbs64(dv) < StrokeKernelsAbs64(dh), strictlyV = StrokeKernelsAbs64(dh) < StrokeKernelsAbs64(dv);
    // A change of major axis or a reversal in either direction ends the run. After an edge of dv
    // 10, dh 64, an edge of dv -10, dh 64 starts a new one, because CHStroke steps through its
    // rows in a single direction.
    const bool starts = !haveRun || (run.hMajor ? strictlyV : strictlyH) ||
                        (run.signV != 0 && Sign(dv) == -run.signV) || (run.signH != 0 && Sign(dh) == -run.signH);
    if (starts) {
      if (haveRun) finish();
      run = StrokeRun();
      run.hMajor = strictlyH;
      run.cursor = moves;
      haveRun = true;
    }
    if (run.signV == 0) run.signV = Sign(dv);
    if (run.signH == 0) run.signH = Sign(dh);
    VPoint a = p, b = q;
    // Moves pixel centre lines onto whole-pixel boundaries: the centre of column 2, at 80, becomes
    // 96 = 3 * 32. Only the copies a and b shift, so p and q stay true for the corners and the
    // next edge.
    if (run.hMajor) {
      a.h = WrapAdd(a.h, 16);
      b.h = WrapAdd(b.h, 16);
    } else {
      a.v = WrapAdd(a.v, 16);
      b.v = WrapAdd(b.v, 16);
    }
    VPoint u1, u2, c1, c2;
    if (BNSlot<decltype(&RefBNClipLine)>(BNPath, kBNClipLine)(&a, &b, run.hMajor ? &hClip : &vClip, &u1, &u2,
                                                              &c1, &c2)) {
      // As a run never turns back, it cannot re-enter the clip after leaving it, so first and last
      // bound one unbroken stretch.
      if (!run.anyVisible) run.first = c1;
      run.anyVisible = true;
      run.last = c2;
      BNSlot<decltype(&RefBNHLineMoves)>(BNPath, run.hMajor ? kBNHLineMoves : kBNVLineMoves)(&a, &b, &c1, &c2,
                                                                                          &run.cursor);
    }
    run.corner = q;
    p = q;
  }
  if (haveRun) finish();
  MarkEndPoint(*map, clip, p);
}

}  // namespace

extern "C" {

// Entry i of moves is the number of columns to set in row i, each row starting where the previous
// one stopped. From row 2, column 1 to row 4, column 7, moves 2, 3, 1 set columns 1-2, 3-5 and 6;
// column 7 is left out.
void CHStroke(BNPathMap* map, const VPoint* first, const VPoint* last, int32_t* moves) {
  VPoint a = *first, b = *last;
  if (a.h == b.h) return;
  // Drawing goes left to right, so a leftward stroke swaps its ends. The moves must be reversed
  // with them, in the caller's buffer, to stay matched to their rows.
  if (b.h < a.h) {
    BNSlot<decltype(&RefBNReverseMoves)>(BNPath, kBNReverseMoves)(moves, Abs32(b.v - a.v) + 1);
    const VPoint t = a;
    a = b;
    b = t;
  }
  const VPoint topLeft = MapTopLeft(*map);
  const int32_t rows = Abs32(b.v - a.v) + 1, step = b.v >= a.v ? 1 : -1;
  int32_t row = a.v - topLeft.v, column = a.h - topLeft.h;
  for (int32_t i = 0; i < rows; ++i, row += step) {
    SetBits(Row(*map, row), column, moves[i]);
    column += moves[i];
  }
}

// The counterpart of CHStroke with one entry per column, giving the number of rows to set there.
// Both end columns are included, but the larger end row is not.
void CVStroke(BNPathMap* map, const VPoint* first, const VPoint* last, int32_t* moves) {
  VPoint a = *first, b = *last;
  if (b.h < a.h) {
    BNSlot<decltype(&RefBNReverseMoves)>(BNPath, kBNReverseMoves)(moves, Abs32(b.h - a.h) + 1);
    const VPoint t = a;
    a = b;
    b = t;
  }
  if (a.v == b.v) return;
  const VPoint topLeft = MapTopLeft(*map);
  const bool down = b.v > a.v;
  const int32_t columns = b.h - a.h + 1, step = down ? 1 : -1;
  // An upward stroke starts one row higher so that it covers the same rows as a downward one: 2 to
  // 5 sets 2, 3, 4, and 5 to 2 sets 4, 3, 2.
  int32_t row = (down ? a.v : a.v - 1) - topLeft.v, column = a.h - topLeft.h;
  for (int32_t i = 0; i < columns; ++i, ++column)
    for (int32_t k = 0; k < moves[i]; ++k, row += step) SetBit(Row(*map, row), column);
}

void CPathMapStrokeFloatPolygon(BNPathMap* map, const VRect* clip, const FloatPoint* points, int32_t count,
                                int32_t* moves) {
  if (count < 1) return;
  const VRect c = AbsoluteBounds(*map) & *clip;
  const bool identity = map->subPixelScaling.IsIdentity();
  // Points are converted one at a time as StrokePolyline asks for them, so no converted copy of
  // the polygon is needed.
  StrokePolyline(map, c, count, [&](int32_t i) { return ConvertPoint(points[i], map->subPixelScaling, identity); },
                 moves);
}

void CPathMapStrokeFloatBezierSegment(BNPathMap* map, const VRect* clip, const FloatPoint* p0,
                                      const FloatPoint* p1, const FloatPoint* p2, const FloatPoint* p3,
                                      int32_t* moves) {
  const VRect c = AbsoluteBounds(*map) & *clip;
  if (IsEmpty(c)) return;
  const Scaling& scaling = map->subPixelScaling;
  const bool identity = scaling.IsIdentity();
  const VPoint p[4] = {ConvertPoint(*p0, scaling, identity), ConvertPoint(*p1, scaling, identity),
                       ConvertPoint(*p2, scaling, identity), ConvertPoint(*p3, scaling, identity)};
  // Each list of points handed to the callback is stroked as an open polyline of its own. They can
  // share moves because every drawn run clears what it used.
  DriveCubic(p, c, [&](const VPoint* list, int32_t n) {
    StrokePolyline(map, c, n, [list](int32_t i) { return list[i]; }, moves);
  });
}

}  // extern "C"
