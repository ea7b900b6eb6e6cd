// FillArrayKernels.cpp - fill arrays: scanline crossings of polygon and cubic edges, the fill
// rules and combining operations, curve flattening, coverage and path-map rendering.
#include "formats/kernels/path/BNPath.h"

#include "formats/kernels/path/PathCurves.h"
#include "formats/kernels/path/PathMapBits.h"

#include <stddef.h>

using namespace BNPathCurves;

// Rows places the first row record at word 16 and CFillArraySpace reserves 64 bytes for the
// header, so a change of size would make records and header overlap or drift apart.
static_assert(sizeof(BNFillArray) == 64, "the fill-array header is 16 words");
// The unused word, the four bounds and the stride fill the 6 words before it.
static_assert(offsetof(BNFillArray, scaling) == 24, "the scaling is words 6 to 13");

namespace {

// Takes 64 bits so that differences of two 32-bit coordinates can be passed without overflow.
int64_t FillArrayKernelsAbs64(int64_t x) { return x < 0 ? -x : x; }

bool SamePixel(const VPoint& a, const VPoint& b) { return a.v == b.v && a.h == b.h; }

// Access to the row records of a fill array.
class Rows {
 public:
  // Two views of one caller buffer: the header, and the same memory as words. Nothing is owned or
  // copied, and the const methods still hand out writable rows.
  explicit Rows(void* buffer) : fHeader(static_cast<BNFillArray*>(buffer)), fWords(static_cast<int32_t*>(buffer)) {}

  const BNFillArray& Header() const { return *fHeader; }
  // y is an absolute sample row, not an index from 0. With top 4 and stride 10, row 6 starts at
  // word 16 + 2 * 10 = 36.
  int32_t* Row(int32_t y) const { return fWords + 16 + int64_t(y - fHeader->bounds.top) * fHeader->stride; }
  // The record just after the last sample row, for which CFillArraySpace adds one to the row
  // count.
  int32_t* Scratch() const { return Row(fHeader->bounds.bottom); }

  /// Appends a pending crossing to sample row y (absolute).
  void Add(int32_t y, int32_t crossing) const {
    // The first crossing goes into the record's last word, the next one before it, growing toward
    // the settled boundaries at the front. There is no check: settled and pending entries together
    // must fit in stride - 2 words, or they overwrite each other.
    int32_t* r = Row(y);
    r[fHeader->stride - 1 - r[1]] = crossing;
    ++r[1];
  }

 private:
  BNFillArray* fHeader;
  int32_t* fWords;
};

// One run of edges: monotone in both axes, in one zone, walked along one axis.
struct Run {
  // Selects the kind of moves for the whole run: H moves with an entry per row, or V moves with an
  // entry per column. The two cannot be mixed in one moves array.
  bool hMajor = false;
  int32_t signV = 0, signH = 0;  // first non-zero signs of the run's differences
  bool anyVisible = false;
  // The first and last pixels before clipping, and those of the visible part. Where they differ,
  // Flush pins the stretch between them to a border. One pair of each is enough because a monotone
  // run cannot re-enter the rectangle once it has left it.
  VPoint unclippedStart{}, unclippedEnd{}, clippedStart{}, clippedEnd{};
  // Stays on the last entry written, so that the next edge of the run adds to the same row or
  // column.
  int32_t* cursor = nullptr;
};

// Joins consecutive edges into monotone runs, gathers each run's line moves in the caller's
// scratch array, and turns them into one crossing per sample row passed. The scratch must be all
// zero on entry, because the move kernels add to it, and it is zero again after every flush.
class EdgeAdder {
 public:
  EdgeAdder(const Rows& rows, int32_t* moves) : fRows(rows), fMoves(moves), fClip(rows.Header().bounds) {}

  // Adds the open polyline through points already in 1/32 sample units.
  template <typename Get>
  void AddPolyline(int32_t count, Get get) {
    if (count < 2) return;
    bool haveRun = false, previousChangedZone = false;
    Run run;
    VPoint p = get(0);
    for (int32_t i = 1; i < count; ++i) {
      const VPoint q = get(i);
      const int64_t dv = int64_t(q.v) - p.v, dh = int64_t(q.h) - p.h;
      // A repeated point adds no edge and leaves the run as it is.
      if (dv == 0 && dh == 0) continue;
      // An edge that passes from one vertical zone to another gets a run of its own: it starts one
      // here, and previousChangedZone makes the edge after it start another.
      const bool changesZone = Zone(p) != Zone(q);
      // A 45-degree edge is strict in neither direction, so it fits a current run of either kind;
      // if it starts a run, that run is v-major.
      const bool strictlyH = FillArrayKernelsAbs64(dv) < FillArrayKernelsAbs64(dh), strictlyV = FillArrayKernelsAbs64(dh) < FillArrayKernelsAbs64(dv);
      // A run ends when the next edge favours the other axis or reverses a direction. After an
      // edge with dv 64, dh 32, one with dv 10, dh 40 starts a new, h-major run.
      const bool starts = !haveRun || (run.hMajor ? strictlyV : strictlyH) ||
                          (run.signV != 0 && Sign(dv) == -run.signV) ||
                          (run.signH != 0 && Sign(dh) == -run.signH) || changesZone || previousChangedZone;
      if (starts) {
        // The old run must be flushed before the new one takes over, because both use fMoves from
        // its first entry.
        if (haveRun) Flush(run);
        run = Run();
        run.hMajor = strictlyH;
        run.cursor = fMoves;
        haveRun = true;
        fFirstEdge = true;
      }
      // A sign stays 0 until an edge moves on that axis, so a run that begins horizontally can
      // still go either up or down.
      if (run.signV == 0) run.signV = Sign(dv);
      if (run.signH == 0) run.signH = Sign(dh);
      AddEdge(run, p, q);
      previousChangedZone = changesZone;
      p = q;
    }
    if (haveRun) Flush(run);
  }

 private:
  // Compares a position in 1/32 sample with the rectangle in samples, in 64 bits because of the
  // factor 32. Points exactly on the top or bottom edge are in zone 0.
  int32_t Zone(const VPoint& p) const {
    if (int64_t(p.v) < int64_t(fClip.top) * 32) return -1;
    if (int64_t(p.v) > int64_t(fClip.bottom) * 32) return 1;
    return 0;
  }

  void AddEdge(Run& run, const VPoint& p, const VPoint& q) {
    // Half a sample on both axes: crossings are taken on the sample centres.
    VPoint a{WrapAdd(p.v, 16), WrapAdd(p.h, 16)}, b{WrapAdd(q.v, 16), WrapAdd(q.h, 16)};
    VPoint u1, u2, c1, c2;
    // The clip kernel adjusts a and b in place, and the moves below must be computed from these
    // adjusted points. They are local copies, so the polyline itself does not change.
    const bool visible = BNSlot<decltype(&RefBNClipLine)>(BNPath, kBNClipLine)(&a, &b, &fClip, &u1, &u2, &c1, &c2);
    // Taken from the run's first edge even if that edge is invisible, so that Flush can pin the
    // hidden beginning.
    if (fFirstEdge) run.unclippedStart = u1;
    fFirstEdge = false;
    run.unclippedEnd = u2;
    // A hidden edge adds no moves; it only extends the unclipped end.
    if (!visible) return;
    if (!run.anyVisible) run.clippedStart = c1;
    run.anyVisible = true;
    run.clippedEnd = c2;
    BNSlot<decltype(&RefBNHLineMoves)>(BNPath, run.hMajor ? kBNHLineMoves : kBNVLineMoves)(&a, &b, &c1, &c2,
                                                                                        &run.cursor);
  }

  // Emits a run in three parts: the hidden beginning, the visible middle from its moves, and the
  // hidden end. A run that is hidden throughout is pinned from end to end, so it still counts
  // toward the winding of the rows it passes.
  void Flush(const Run& run) {
    if (run.anyVisible) {
      if (!SamePixel(run.unclippedStart, run.clippedStart)) Pin(run.unclippedStart, run.clippedStart);
      if (run.hMajor)
        EmitH(run.clippedStart, run.clippedEnd);
      else
        EmitV(run.clippedStart, run.clippedEnd);
      if (!SamePixel(run.clippedEnd, run.unclippedEnd)) Pin(run.clippedEnd, run.unclippedEnd);
    } else if (!SamePixel(run.unclippedStart, run.unclippedEnd)) {
      Pin(run.unclippedStart, run.unclippedEnd);
    }
    // Clears every entry up to and including the one under the cursor. It has to follow the emit
    // calls, which read the moves, and precede the next run, which adds to them.
    BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes)(fMoves, int32_t((run.cursor - fMoves + 1) * 4), 0);
  }

  // Crossings of an h-major run from its H moves (one entry per row).
  void EmitH(const VPoint& p, const VPoint& q) {
    // A run that stays in one pixel row passes no row boundary and so gives no crossing.
    if (p.v == q.v) return;
    // The run's true direction, stored in the crossing's low bit. It is kept apart from down,
    // which follows the walk and flips when the moves are reversed.
    const int32_t d = p.v < q.v ? 1 : 0;
    const int32_t rows = int32_t(FillArrayKernelsAbs64(int64_t(q.v) - p.v));
    VPoint start = p;
    bool down = p.v < q.v;
    // A leftward run is walked backward from its end, so that the loop below can only add to x.
    // There are rows + 1 entries to reverse, one for each pixel row touched.
    if (q.h < p.h) {
      BNSlot<decltype(&RefBNReverseMoves)>(BNPath, kBNReverseMoves)(fMoves, rows + 1);
      start = q;
      down = !down;
    }
    int32_t x = start.h - fClip.left, row = start.v;
    for (int32_t i = 0; i < rows; ++i) {
      x += fMoves[i];
      // The step between pixel rows y and y + 1 belongs to sample row y, hence row - 1 when
      // walking up. Going down from row 3, column 5 with moves 2, 1, 1 and left 0 gives column 7
      // in row 3 (stored as 15) and column 8 in row 4 (stored as 17).
      fRows.Add(down ? row : row - 1, (x << 1) | d);
      row += down ? 1 : -1;
    }
  }

  // Crossings of a v-major run from its V moves (one entry per column).
  void EmitV(const VPoint& p, const VPoint& q) {
    if (p.v == q.v) return;
    const int32_t d = p.v < q.v ? 1 : 0;
    const int32_t step = d ? 1 : -1, hStep = q.h >= p.h ? 1 : -1;
    const int32_t columns = int32_t(FillArrayKernelsAbs64(int64_t(q.h) - p.h)) + 1;
    // An upward run starts one row higher, by the same rule as in EmitH. Going up from row 5 to
    // row 3 in column 4 gives crossings in rows 4 and 3, each stored as 4 << 1 = 8.
    int32_t x = p.h - fClip.left, row = d ? p.v : p.v - 1;
    for (int32_t i = 0; i < columns; ++i, x += hStep)
      for (int32_t k = 0; k < fMoves[i]; ++k, row += step) fRows.Add(row, (x << 1) | d);
  }

  // A part from pixel p to pixel q outside the array's columns (or rows)
  // keeps the rows' winding with crossings on the left or right border.
  void Pin(const VPoint& p, const VPoint& q) {
    // Without a change of row there is no winding to keep.
    if (p.v == q.v) return;
    const int32_t d = p.v < q.v ? 1 : 0;
    const VPoint& upper = d ? p : q;
    const VPoint& lower = d ? q : p;
    const int32_t b = upper.v, dc = upper.h, a = lower.v, f = lower.h;
    const int32_t top = fClip.top, bottom = fClip.bottom, left = fClip.left, right = fClip.right;
    // The side is judged from an end that lies within the rows: the lower end if the part starts
    // above the top, otherwise the upper end. Only a part that spans the full height needs both
    // ends and its slope against the right edge.
    bool onRight;
    if (b < top && a > bottom)
      onRight = (dc >= right && f >= right) ||
                ((dc > left || f > left) && ABvsCD(right - dc, a - b, top - b, f - dc) < 0);
    else if (b < top)
      onRight = f > left;
    else
      onRight = dc > left;
    // The right border is the width in samples, the left border is 0. A downward part to the right
    // of a 40-sample array is stored as (40 << 1) | 1 = 81.
    const int32_t crossing = ((onRight ? right - left : 0) << 1) | d;
    const int32_t y1 = a < bottom ? a : bottom;
    // Rows are limited to top up to but excluding bottom, since the clip rectangle includes its
    // bottom edge but no row record exists for it.
    for (int32_t y = b > top ? b : top; y < y1; ++y) fRows.Add(y, crossing);
  }

  // Held by reference, so the Rows object must outlive the adder; the callers here use the adder
  // only as a temporary.
  const Rows& fRows;
  int32_t* fMoves;
  const VRect fClip;  // the array's rectangle in samples, all edges inclusive
  // True from the start of a run until its first edge has been added.
  bool fFirstEdge = false;
};

// Ascending unsigned comb sort with the 11/17 gap sequence.
void CombSort(uint32_t* a, int32_t n) {
  // Sorts in place. The crossing's column is in the upper bits, so it is the main key, and at
  // equal columns upward crossings come before downward ones.
  int32_t gap = n;
  bool swapped = true;
  // Ends only after a pass at gap 1 without a swap, which proves the order. For 10 entries the
  // gaps are 6, 3 and 1.
  while (gap > 1 || swapped) {
    gap = gap * 11 / 17;
    if (gap < 1) gap = 1;
    swapped = false;
    for (int32_t i = 0; i + gap < n; ++i)
      if (a[i] > a[i + gap]) {
        const uint32_t t = a[i];
        a[i] = a[i + gap];
        a[i + gap] = t;
        swapped = true;
      }
  }
}

// Indexed by operation, then by state: bit 0 is set inside the new shape, bit 1 inside the settled
// spans. Each row starts with 0, so what is outside both stays outside.
constexpr uint8_t kCombine[5][4] = {
    {0, 1, 1, 1},  // union
    {0, 0, 1, 0},  // subtract the new shape
    {0, 0, 0, 1},  // intersection
    {0, 1, 1, 0},  // exclusive or
    {0, 0, 1, 1},  // keep the old spans
};

// Adds coverage of the sample span [x1, x2) (columns from the pixels' first) to one pixel row.
void AddSpan(uint8_t* pixels, int32_t x1, int32_t x2, int32_t hf, uint64_t reciprocal) {
  // Divides by hf with a multiplication. The reciprocal is rounded up, so the quotient can come
  // out one too large but not too small, and the check below corrects it. x must not be negative.
  const auto divide = [hf, reciprocal](int32_t x) {
    uint32_t q = uint32_t((uint64_t(uint32_t(x)) * reciprocal) >> 32);
    if (int64_t(q) * hf > x) --q;
    return int32_t(q);
  };
  // With hf 4 the span 3 to 10 touches pixels 0 to 2 and adds 1, 4 and 2, which together are its 7
  // samples.
  const int32_t p1 = divide(x1), p2 = divide(x2);
  if (p1 == p2) {
    pixels[p1] = uint8_t(pixels[p1] + (x2 - x1));
    return;
  }
  pixels[p1] = uint8_t(pixels[p1] + (hf * (p1 + 1) - x1));
  for (int32_t p = p1 + 1; p < p2; ++p) pixels[p] = uint8_t(pixels[p] + hf);
  // A span ending on a pixel boundary must not touch p2, which may lie beyond the end of the row.
  if (x2 - hf * p2 != 0) pixels[p2] = uint8_t(pixels[p2] + (x2 - hf * p2));
}

}  // namespace

extern "C" {

// A record takes 4 * (maxBoundaries + 2) bytes, and there is one per sample row plus the scratch
// record, after the 64-byte header. Height 10, 6 boundaries and factor 4 need 32 * 41 + 64 = 1376
// bytes.
int32_t CFillArraySpace(int32_t height, int32_t maxBoundaries, int32_t vFactor) {
  return (4 * maxBoundaries + 8) * (height * vFactor + 1) + 64;
}

void CStartFillArray(void* buffer, const VRect* bounds, int32_t maxBoundaries, const VRect* source,
                     const VRect* destination, int32_t hFactor, int32_t vFactor) {
  BNFillArray* header = static_cast<BNFillArray*>(buffer);
  header->unused = 0;
  header->bounds = VRect{bounds->top * vFactor, bounds->left * hFactor, bounds->bottom * vFactor,
                         bounds->right * hFactor};
  header->stride = maxBoundaries + 2;
  // The destination in 1/32 sample, so points are scaled straight to the sample grid: pixel column
  // 3 with hFactor 4 becomes 384.
  const VRect scaled{destination->top * vFactor * 32, destination->left * hFactor * 32,
                     destination->bottom * vFactor * 32, destination->right * hFactor * 32};
  header->scaling = Scaling(Times32(*source), scaled);
  header->hFactor = hFactor;
  header->vFactor = vFactor;
  const Rows rows(buffer);
  // Row reads the bounds and stride, so this loop must follow their setting. Clearing the two
  // counts empties a row; the other words, and the scratch record, are written before they are
  // read.
  for (int32_t y = header->bounds.top; y < header->bounds.bottom; ++y) {
    int32_t* r = rows.Row(y);
    r[0] = r[1] = 0;
  }
}

void CFillArrayAddFloatPolygon(void* fillArray, const FloatPoint* points, int32_t count, int32_t* moves) {
  const Rows rows(fillArray);
  const Scaling& scaling = rows.Header().scaling;
  const bool identity = scaling.IsIdentity();
  // Points are converted one by one as the adder asks for them. The last point is not joined to
  // the first, so a closed outline has to repeat its starting point.
  EdgeAdder(rows, moves).AddPolyline(count, [&](int32_t i) { return ConvertPoint(points[i], scaling, identity); });
}

void CFillArrayAddFloatBezierSegment(void* fillArray, const FloatPoint* p0, const FloatPoint* p1,
                                     const FloatPoint* p2, const FloatPoint* p3, int32_t* moves) {
  const Rows rows(fillArray);
  const Scaling& scaling = rows.Header().scaling;
  const bool identity = scaling.IsIdentity();
  const VPoint p[4] = {ConvertPoint(*p0, scaling, identity), ConvertPoint(*p1, scaling, identity),
                       ConvertPoint(*p2, scaling, identity), ConvertPoint(*p3, scaling, identity)};
  DriveCubic(p, rows.Header().bounds, [&](const VPoint* list, int32_t n) {
    // Each list gets an adder of its own, which works with the shared scratch because every flush
    // leaves it zeroed.
    EdgeAdder(rows, moves).AddPolyline(n, [list](int32_t i) { return list[i]; });
  });
}

void CFlattenQuadrantBezier(const VPoint* p0, const VPoint* p1, const VPoint* p2, const VPoint* p3,
                            const VRect* clip, VPoint** cursor) {
  // A part of the curve still to be flattened: its control points, how often it may still be cut,
  // and whether it is known to lie wholly inside the clip.
  struct Piece {
    VPoint p[4];
    int32_t budget;
    bool inside;
  };
  // Each cut replaces a piece by two with a smaller budget: at most 8 wait.
  Piece stack[16];
  int32_t depth = 0;
  stack[depth++] = Piece{{*p0, *p1, *p2, *p3}, 7, false};
  VPoint* out = *cursor;
  // Saturates to 32 bits, since the weighted sums are taken in 64.
  const auto clamp = [](int64_t x) {
    return int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x);
  };
  const auto mid = [&](const VPoint* q, int32_t VPoint::*axis) {
    return clamp((int64_t(q[0].*axis) + 3 * int64_t(q[1].*axis) + 3 * int64_t(q[2].*axis) + q[3].*axis + 4) / 8);
  };
  while (depth > 0) {
    Piece piece = stack[--depth];
    const VPoint* q = piece.p;
    if (!piece.inside) {
      // The end points alone give the bounding box, because the cubic is monotone in both axes.
      const int32_t minV = q[0].v < q[3].v ? q[0].v : q[3].v, maxV = q[0].v < q[3].v ? q[3].v : q[0].v;
      const int32_t minH = q[0].h < q[3].h ? q[0].h : q[3].h, maxH = q[0].h < q[3].h ? q[3].h : q[0].h;
      // A piece wholly to one side of the clip is replaced by its chord, so the polyline stays
      // connected without being refined where it cannot be seen. clip must be in the same units as
      // the points.
      if (maxV < clip->top || minV > clip->bottom || maxH < clip->left || minH > clip->right) {
        *out++ = q[3];
        continue;
      }
      // Both halves of a piece inside the clip are inside too, so they inherit the flag and skip
      // this test.
      piece.inside = minV >= clip->top && maxV <= clip->bottom && minH >= clip->left && maxH <= clip->right;
    }
    // The flatness tests, in whole pixels.
    VPoint w[4];
    for (int i = 0; i < 4; ++i) w[i] = VPoint{q[i].v >> 5, q[i].h >> 5};
    const int64_t dv = int64_t(w[3].v) - w[0].v, dh = int64_t(w[3].h) - w[0].h;
    const int64_t av = FillArrayKernelsAbs64(dv), ah = FillArrayKernelsAbs64(dh);
    // Estimates the chord's length as the longer side plus half the shorter one, without a square
    // root.
    const int64_t a = (av > ah ? av : ah) + (av < ah ? av : ah) / 2;
    // The cross product is the control point's distance from the chord times the chord's length,
    // so comparing it with a allows about one pixel. For a chord of 10 columns, a control point
    // one row off gives 10 and passes; two rows off gives 20 and does not.
    const auto deviation = [&](const VPoint& control, const VPoint& end) {
      const int64_t x = FillArrayKernelsAbs64(dh * (int64_t(control.v) - end.v) - dv * (int64_t(control.h) - end.h));
      return x > INT32_MAX ? int64_t(INT32_MAX) : x;
    };
    const bool flat = (SamePixel(w[0], w[1]) && SamePixel(w[2], w[3])) || a == 0 ||
                      (deviation(w[1], w[0]) <= a && deviation(w[2], w[3]) <= a);
    if (flat) {
      *out++ = q[3];
      continue;
    }
    // Out of cuts: the curve's midpoint and end must do. Six levels of cutting give at most 64
    // pieces of two points each, hence the limit of 128 points.
    if (--piece.budget == 0) {
      *out++ = VPoint{mid(q, &VPoint::v), mid(q, &VPoint::h)};
      *out++ = q[3];
      continue;
    }
    const auto half = [&](int32_t VPoint::*axis, int64_t w0, int64_t w1, int64_t w2, int64_t w3, int64_t round,
                          int64_t divisor) {
      return clamp((w0 * int64_t(q[0].*axis) + w1 * int64_t(q[1].*axis) + w2 * int64_t(q[2].*axis) +
                    w3 * int64_t(q[3].*axis) + round) /
                   divisor);
    };
    const auto point = [&](int64_t w0, int64_t w1, int64_t w2, int64_t w3, int64_t round, int64_t divisor) {
      return VPoint{half(&VPoint::v, w0, w1, w2, w3, round, divisor), half(&VPoint::h, w0, w1, w2, w3, round, divisor)};
    };
    // Splits the cubic at its middle. Each new point is computed from the four original ones and
    // rounded once, so rounding errors do not build up within a cut.
    const VPoint l1 = point(1, 1, 0, 0, 1, 2), l2 = point(1, 2, 1, 0, 2, 4), m = point(1, 3, 3, 1, 4, 8);
    const VPoint r1 = point(0, 1, 2, 1, 2, 4), r2 = point(0, 0, 1, 1, 1, 2);
    // The second half is pushed first, so the first half is popped next and the points come out in
    // curve order.
    stack[depth++] = Piece{{m, r1, r2, q[3]}, piece.budget, piece.inside};
    stack[depth++] = Piece{{q[0], l1, l2, m}, piece.budget, piece.inside};
  }
  *cursor = out;
}

void CApplyFillArrayOperation(void* fillArray, int32_t operation, uint8_t nonZero) {
  const Rows rows(fillArray);
  const BNFillArray& header = rows.Header();
  const uint8_t* table = kCombine[operation >= 0 && operation < 4 ? operation : 4];
  int32_t* scratch = rows.Scratch();
  for (int32_t y = header.bounds.top; y < header.bounds.bottom; ++y) {
    int32_t* r = rows.Row(y);
    const int32_t pending = r[1];
    // With no new shape in the row, only an intersection changes anything: it empties the row.
    if (pending == 0) {
      if (operation == 2) r[0] = 0;
      continue;
    }
    // The pending crossings occupy the record's last words, so the block starts pending words
    // before its end.
    uint32_t* crossings = reinterpret_cast<uint32_t*>(r + header.stride - pending);
    CombSort(crossings, pending);
    // The new boundaries, written over the sorted crossings.
    int32_t* fresh = reinterpret_cast<int32_t*>(crossings);
    int32_t count = 0;
    if (nonZero) {
      int32_t winding = 0;
      for (int32_t i = 0; i < pending; ++i) {
        const bool was = winding != 0;
        winding += (crossings[i] & 1) ? 1 : -1;
        // Only columns where the winding leaves or reaches zero are boundaries. Down at 2 and 5,
        // then up at 8 and 11, keeps 2 and 11. Writing over the input works because count never
        // gets ahead of i.
        if (was != (winding != 0)) fresh[count++] = int32_t(crossings[i] >> 1);
      }
    } else {
      // Under the even-odd rule every crossing is a boundary: the same four columns give the spans
      // 2 to 5 and 8 to 11.
      for (int32_t i = 0; i < pending; ++i) fresh[count++] = int32_t(crossings[i] >> 1);
    }
    // Equal columns cancel in pairs.
    int32_t kept = 0;
    for (int32_t i = 0; i < count;) {
      int32_t j = i;
      while (j < count && fresh[j] == fresh[i]) ++j;
      // An even number of equal columns encloses nothing and vanishes; an odd number acts as one
      // boundary.
      if ((j - i) & 1) fresh[kept++] = fresh[i];
      i = j;
    }
    // Merge with the settled boundaries through the operation's table.
    const int32_t* settled = r + 2;
    const int32_t settledCount = r[0];
    // Merged into the scratch record first, because the settled boundaries are still being read.
    int32_t* merged = scratch + 2;
    int32_t out = 0, i = 0, j = 0, state = 0;
    uint8_t inside = table[0];
    while (i < settledCount || j < kept) {
      int32_t column;
      if (j >= kept || (i < settledCount && settled[i] < fresh[j])) {
        column = settled[i++];
        state ^= 2;
      } else if (i >= settledCount || fresh[j] < settled[i]) {
        column = fresh[j++];
        state ^= 1;
      } else {
        // Both lists change at this column, so both bits flip at once and no empty span appears.
        column = settled[i++];
        ++j;
        state ^= 3;
      }
      // Only a change of the result makes a boundary. Settled 2, 8 and new 5, 11 give 2, 11 for
      // union and 2, 5 for subtract.
      if (table[state] != inside) {
        inside = table[state];
        merged[out++] = column;
      }
    }
    for (int32_t k = 0; k < out; ++k) r[2 + k] = merged[k];
    r[0] = out;
    r[1] = 0;
  }
}

void CAddAllPixelsToFillArray(void* fillArray) {
  const Rows rows(fillArray);
  const BNFillArray& header = rows.Header();
  for (int32_t y = header.bounds.top; y < header.bounds.bottom; ++y) {
    int32_t* r = rows.Row(y);
    // Replaces the row by one full-width span and drops pending crossings. The record must have
    // room for two boundaries.
    r[0] = 2;
    r[1] = 0;
    r[2] = 0;
    r[3] = header.bounds.right - header.bounds.left;
  }
}

// The array needs no closing step, because it lives entirely in the caller's buffer.
void CFinishFillArray(void*) {}

// Adds to what the pixels already hold, so they must be cleared beforehand for pure coverage. With
// factors 4 x 4 a fully covered pixel gains 4 in each of 4 sample rows, 16 in all.
void CRenderFillArray(const void* fillArray, uint8_t* pixels, const VRect* rect, int32_t rowBytes) {
  const Rows rows(const_cast<void*>(fillArray));
  const BNFillArray& header = rows.Header();
  const int32_t hf = header.hFactor, vf = header.vFactor;
  if (hf <= 0 || vf <= 0) return;
  const uint64_t reciprocal = (uint64_t(1) << 32) / uint64_t(hf) + 1;
  const int32_t first = rect->top * vf > header.bounds.top ? rect->top * vf : header.bounds.top;
  const int32_t end = rect->bottom * vf < header.bounds.bottom ? rect->bottom * vf : header.bounds.bottom;
  // Turns columns counted from the array's left edge into sample columns counted from rect's left
  // edge, where pixels begins.
  const int32_t shift = header.bounds.left - rect->left * hf;
  const int32_t limit = (rect->right - rect->left) * hf;
  // The pixel row of the first sample row, and how many of its sample rows remain.
  int32_t pixelRow = (first - rect->top * vf) / vf, left = vf - (first - rect->top * vf) % vf;
  for (int32_t y = first; y < end; ++y) {
    uint8_t* row = pixels + int64_t(pixelRow) * rowBytes;
    const int32_t* r = rows.Row(y);
    // Boundaries are read in pairs, so an unpaired last one draws nothing.
    for (int32_t k = 0; k + 1 < r[0]; k += 2) {
      int32_t x1 = r[2 + k] + shift, x2 = r[3 + k] + shift;
      if (x1 < 0) x1 = 0;
      if (x2 > limit) x2 = limit;
      // AddSpan needs a non-empty span with no negative column; clipping can leave it empty.
      if (x1 < x2) AddSpan(row, x1, x2, hf, reciprocal);
    }
    if (--left == 0) {
      ++pixelRow;
      left = vf;
    }
  }
}

// Applies no factors, so the array must have been set up with one sample per pixel. It only sets
// bits: those already set in the map remain.
void CRenderFillArrayToPathMap(BNPathMap* map, const VRect* rect, const void* fillArray) {
  const Rows rows(const_cast<void*>(fillArray));
  const BNFillArray& header = rows.Header();
  const VRect bounds = BNPathBits::AbsoluteBounds(*map);
  const VPoint topLeft = BNPathBits::MapTopLeft(*map);
  const int32_t first = rect->top > header.bounds.top ? rect->top : header.bounds.top;
  const int32_t end = rect->bottom < header.bounds.bottom ? rect->bottom : header.bounds.bottom;
  const int32_t x0 = rect->left > bounds.left ? rect->left : bounds.left;
  const int32_t x1 = rect->right < bounds.right ? rect->right : bounds.right;
  for (int32_t y = first; y < end; ++y) {
    if (y < bounds.top || y >= bounds.bottom) continue;
    uint8_t* row = BNPathBits::Row(*map, y - topLeft.v);
    const int32_t* r = rows.Row(y);
    for (int32_t k = 0; k + 1 < r[0]; k += 2) {
      // Back to absolute columns, so that they can be clipped against both rect and the map; the
      // map's left edge is subtracted again when the bits are set.
      int32_t a = r[2 + k] + header.bounds.left, b = r[3 + k] + header.bounds.left;
      if (a < x0) a = x0;
      if (b > x1) b = x1;
      if (a < b) BNPathBits::SetBits(row, a - topLeft.h, b - a);
    }
  }
}

}  // extern "C"
