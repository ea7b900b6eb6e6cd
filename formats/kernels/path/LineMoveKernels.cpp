// LineMoveKernels.cpp - clipping a segment to a pixel rectangle and walking the pixels it crosses.
#include "formats/kernels/path/BNPath.h"

#include <math.h>

namespace {

int64_t LineMoveKernelsAbs64(int64_t x) { return x < 0 ? -x : x; }

// The pixel, along the other axis, where the segment through (a1, b1) with
// differences (da, db) crosses the boundary 32 * k of the clipped axis.
int32_t CalcClip(int32_t k, int32_t a1, int32_t b1, int32_t da, int32_t db) {
  const double x = (32.0 * k - a1) * db + double(b1) * da;
  double q;
  if (da >= 0)
    q = trunc(x / da);
  else
    q = floor(-x / -double(da));
  if (!(q >= -2147483648.0)) q = -2147483648.0;
  if (q > 2147483647.0) q = 2147483647.0;
  return int32_t(q) >> 5;
}

// Clips one axis: a is the clipped axis of the two end points and their
// pixels, b the other. Answers false when the segment lies wholly outside.
bool ClipAxis(int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t lo, int32_t hi, int32_t& pa1,
              int32_t& pb1, int32_t& pa2, int32_t& pb2) {
  const bool firstLow = pa1 <= pa2;
  int32_t& lowA = firstLow ? pa1 : pa2;
  int32_t& lowB = firstLow ? pb1 : pb2;
  int32_t& highA = firstLow ? pa2 : pa1;
  int32_t& highB = firstLow ? pb2 : pb1;
  if (highA < lo || lowA > hi) return false;
  const int32_t da = a2 - a1, db = b2 - b1;
  if (lowA < lo) {
    lowA = lo;
    if (b1 != b2) lowB = CalcClip(lo, a1, b1, da, db);
  }
  if (highA > hi) {
    highA = hi;
    if (b1 != b2) highB = CalcClip(hi + 1, a1, b1, da, db);
  }
  return true;
}

// The walk shared by the H and V moves, along primary axis u with counted
// axis w: end points in 1/32 pixel, first and last pixel of the walk.
void LineMoves(int32_t u1, int32_t w1, int32_t u2, int32_t w2, int32_t U1, int32_t W1, int32_t U2, int32_t W2,
               int32_t** cursor) {
  const int64_t n = LineMoveKernelsAbs64(int64_t(U2) - U1) + LineMoveKernelsAbs64(int64_t(W2) - W1);
  if (n == 0) return;
  const int64_t du = int64_t(u2) - u1, dw = int64_t(w2) - w1;
  // Distances from the first end point to the first boundaries ahead.
  const int64_t eu = du >= 0 ? 32 * (int64_t(U1) + 1) - u1 : 32 * int64_t(U1) - u1;
  const int64_t ew = dw >= 0 ? 32 * (int64_t(W1) + 1) - w1 : 32 * int64_t(W1) - w1;
  int64_t x = eu * dw - ew * du;
  int64_t a = du >= 0 ? dw : -dw;
  int64_t b = dw < 0 ? du : -du;
  if (a < 0) {
    x = -x;
    a = -a;
    b = -b;
  } else if (a == 0 && b > 0) {
    x = -x;
    b = -b;
  }
  // Now a = |dw| and b = -|du|: r < 0 means the next u boundary comes first.
  int64_t r = x >> 5;
  if (r < INT32_MIN) r = INT32_MIN;
  if (r > INT32_MAX) r = INT32_MAX;
  int32_t* entry = *cursor;
  int32_t count = *entry;
  for (int64_t i = 0; i < n; ++i) {
    if (r < 0) {
      *entry++ = count;
      count = 0;
      r += a;
    } else {
      ++count;
      r += b;
    }
  }
  *entry = count;
  *cursor = entry;
}

}  // namespace

extern "C" {

uint8_t RefBNClipLine(VPoint* p1, VPoint* p2, const VRect* clip, VPoint* unclipped1, VPoint* unclipped2,
                      VPoint* clipped1, VPoint* clipped2) {
  VPoint a = *p1, b = *p2;
  a.v |= 1;
  a.h |= 1;
  b.v |= 1;
  b.h |= 1;
  if (a.h < b.h)
    a.h &= ~1;
  else if (b.h < a.h)
    b.h &= ~1;
  *p1 = a;
  *p2 = b;
  VPoint c1 = {a.v >> 5, a.h >> 5}, c2 = {b.v >> 5, b.h >> 5};
  *unclipped1 = c1;
  *unclipped2 = c2;
  if (!ClipAxis(a.v, a.h, b.v, b.h, clip->top, clip->bottom, c1.v, c1.h, c2.v, c2.h)) return 0;
  if (!ClipAxis(a.h, a.v, b.h, b.v, clip->left, clip->right, c1.h, c1.v, c2.h, c2.v)) return 0;
  *clipped1 = c1;
  *clipped2 = c2;
  return 1;
}

void RefBNHLineMoves(const VPoint* p1, const VPoint* p2, const VPoint* first, const VPoint* last,
                     int32_t** cursor) {
  LineMoves(p1->v, p1->h, p2->v, p2->h, first->v, first->h, last->v, last->h, cursor);
}

void RefBNVLineMoves(const VPoint* p1, const VPoint* p2, const VPoint* first, const VPoint* last,
                     int32_t** cursor) {
  LineMoves(p1->h, p1->v, p2->h, p2->v, first->h, first->v, last->h, last->v, cursor);
}

void RefBNReverseMoves(int32_t* moves, int32_t n) {
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const int32_t t = moves[i];
    moves[i] = moves[j];
    moves[j] = t;
  }
}

}  // extern "C"
