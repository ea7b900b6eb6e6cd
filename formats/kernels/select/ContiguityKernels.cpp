// ContiguityKernels.cpp - contiguity with a seed, flood fill, dilation, taxicab distance, region marks and edge flags.
#include "formats/kernels/select/SelectForms.h"

#include "formats/kernels/memory/BNMemory.h"

using namespace BNKernels;

namespace {

// ---- Contiguity -------------------------------------------------------------

enum { kMaxContiguityRows = 2600, kMaxContiguityColumns = 32767 };

// Columns of a row still to revisit; empty when right < left.
struct Interval {
  // Both ends are inclusive, so {5, 5} is a single column.
  int32_t left;
  int32_t right;
  bool Empty() const { return right < left; }
  // Keeps one enclosing interval, not a list: adding {8, 9} to {2, 3} gives {2, 9}, so the columns
  // between are revisited too. That costs only time, because a revisit can raise a result but
  // never lower it. An empty argument is ignored, so callers need not test for it.
  void Add(int32_t l, int32_t r) {
    if (r < l) return;
    if (Empty()) {
      left = l, right = r;
    } else {
      if (l < left) left = l;
      if (r > right) right = r;
    }
  }
};
// Add replaces an interval in this state rather than joining it, so the -1 never ends up as a real
// column.
constexpr Interval kNone = {-1, -2};

// Spreads the seed's selection value through up, down, left and right neighbours and leaves in the
// scratch plane the highest value that an allowed path brings to each pixel. The planes belong to
// the caller. The scratch plane must be zero beforehand, since Sweep compares against what it
// holds, and the selection is only read.
template <typename T>
class Contiguity {
 public:
  typedef typename Unaligned<T>::type E;
  typedef typename Unaligned<const T>::type CE;

  // The falloff plane may be null, in which case no step loses value to it. Two 8-bit values
  // differ by at most 255, so from that tolerance on the climb test in Step could not fail and
  // fAllSteps skips it.
  Contiguity(const void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
             int32_t selectionRowBytes, int32_t scratchRowBytes, int32_t falloffRowBytes, int32_t tolerance)
      : fSel(static_cast<const CE*>(selection)),
        fOut(static_cast<E*>(scratch)),
        fFall(static_cast<const CE*>(falloff)),
        fRows(rows),
        fColumns(columns),
        fSelRow(selectionRowBytes),
        fOutRow(scratchRowBytes),
        fFallRow(falloffRowBytes),
        fTolerance(tolerance),
        fAllSteps(tolerance >= (sizeof(T) == 1 ? 255 : 32768)) {}

  // Needs a seed inside the plane and at most kMaxContiguityRows rows, because pending is a fixed
  // array indexed by row. After the seed row, sweeps alternate between down and up until one
  // leaves no marked rows. This ends because each new mark needs a strictly higher result, and no
  // result can exceed the selection value of its pixel.
  void Run(int32_t seedRow, int32_t seedColumn) {
    Interval pending[kMaxContiguityRows];
    for (int32_t y = 0; y < fRows; ++y) pending[y] = kNone;

    // The seed row, walked left and then right from the seed.
    const int32_t start = S(seedRow, seedColumn);
    R(seedRow)[seedColumn] = T(start);
    Interval span = {seedColumn, seedColumn};
    int32_t v = start;
    // Both -1 (step refused) and 0 (nothing left to carry) end the walk, so span is one unbroken
    // run of nonzero results around the seed.
    for (int32_t c = seedColumn - 1; c >= 0; --c) {
      const int32_t nv = Step(v, seedRow, c + 1, seedRow, c);
      if (nv <= 0) break;
      R(seedRow)[c] = T(nv);
      v = nv, span.left = c;
    }
    // Without this reset the walk to the right would start from the value left over at the far
    // left end.
    v = start;
    for (int32_t c = seedColumn + 1; c < fColumns; ++c) {
      const int32_t nv = Step(v, seedRow, c - 1, seedRow, c);
      if (nv <= 0) break;
      R(seedRow)[c] = T(nv);
      v = nv, span.right = c;
    }

    Interval range = kNone, marks = kNone;
    // The row below is swept first while the row above waits in marks for the sweep back. With the
    // seed in the last row, range stays empty and y equals fRows, so the first Sweep does nothing
    // and the loop turns upwards.
    if (seedRow + 1 < fRows) {
      pending[seedRow + 1] = span;
      range = {seedRow + 1, seedRow + 1};
    }
    if (seedRow > 0) {
      pending[seedRow - 1] = span;
      marks = {seedRow - 1, seedRow - 1};
    }
    int32_t dir = 1;
    int32_t y = seedRow + 1;
    for (;;) {
      Sweep(pending, y, dir, range, marks);
      if (marks.Empty()) break;
      dir = -dir;
      range = marks;
      // Marked rows are entered from the end the sweep moves away from: for rows 4 to 9, a
      // downward sweep starts at 4 and an upward one at 9.
      y = dir > 0 ? marks.left : marks.right;
      marks = kNone;
    }
  }

 private:
  int32_t S(int32_t y, int32_t c) const { return PlaneRow(fSel, y, fSelRow)[c]; }
  int32_t F(int32_t y, int32_t c) const { return fFall ? int32_t(PlaneRow(fFall, y, fFallRow)[c]) : 0; }
  E* R(int32_t y) const { return PlaneRow(fOut, y, fOutRow); }

  // The value v at (py, pc) carried one step to (qy, qc); -1 when the step is
  // not allowed.
  int32_t Step(int32_t v, int32_t py, int32_t pc, int32_t qy, int32_t qc) const {
    // Only climbs are limited. With a tolerance of 10, a step from selection value 100 to 110 is
    // allowed and one to 111 is refused, while a step to any lower value passes.
    const int32_t sq = S(qy, qc);
    if (!fAllSteps && sq > S(py, pc) + fTolerance) return -1;
    // Only a falling falloff costs anything: going from 90 to 60 takes 30 off v, and going back up
    // returns nothing.
    if (fFall) {
      const int32_t drop = F(py, pc) - F(qy, qc);
      if (drop > 0) v -= drop;
    }
    // The result never exceeds v or the target's own selection value. Sweep relies on the first
    // bound when it decides which columns to send back.
    if (v > sq) v = sq;
    return v < 0 ? 0 : v;
  }

  // One sweep from row y in direction dir. Rows in range read and clear their
  // pending intervals; rows behind that a horizontal walk raised are recorded
  // in pending and in marks, for the sweep back.
  void Sweep(Interval* pending, int32_t y, int32_t dir, Interval range, Interval& marks) {
    // Holds the columns whose results rose in the row just handled; the next row has to be tested
    // against them.
    Interval carried = kNone;
    for (; y >= 0 && y < fRows; y += dir) {
      const bool inRange = !range.Empty() && y >= range.left && y <= range.right;
      // Outside the marked rows the sweep lives only on carried columns, so it stops at the first
      // row that receives none. Inside the range it goes on, because a later row may have pending
      // columns of its own.
      if (!inRange && carried.Empty()) break;
      Interval todo = carried;
      if (inRange) {
        todo.Add(pending[y].left, pending[y].right);
        // Cleared on reading, because handling the next row may store new columns here for the
        // sweep back.
        pending[y] = kNone;
      }
      // Reset before the early exits below, so a row where nothing rises passes nothing on.
      carried = kNone;
      const int32_t prev = y - dir;
      if (todo.Empty() || prev < 0 || prev >= fRows) continue;

      // Vertical step from the row behind.
      E* row = R(y);
      const E* back = R(prev);
      int32_t first = -1, last = -2;
      // Only a strictly higher value is written, which also rejects the -1 of a refused step.
      // Columns between first and last may have stayed as they were.
      for (int32_t c = todo.left; c <= todo.right; ++c) {
        const int32_t nv = Step(back[c], prev, c, y, c);
        if (nv > int32_t(row[c])) {
          row[c] = T(nv);
          if (first < 0) first = c;
          last = c;
        }
      }
      if (first < 0) continue;

      // Horizontal walks across and beyond the raised columns.
      Interval sideways = kNone;
      // Starting at the last raised column and going left takes in the raised columns on the way;
      // the second walk does the same from the first one going right.
      int32_t v = row[last];
      for (int32_t c = last - 1; c >= 0; --c) {
        const int32_t nv = Step(v, y, c + 1, y, c);
        if (nv > int32_t(row[c])) {
          row[c] = T(nv);
          v = nv;
          sideways.Add(c, c);
        } else {
          // Between first and last a failed step does not end the walk, because another raised
          // column may lie ahead; it resumes from this column's own value. Beyond first nothing
          // else was raised, so the walk is over.
          if (c < first) break;
          v = row[c];
        }
      }
      v = row[first];
      for (int32_t c = first + 1; c < fColumns; ++c) {
        const int32_t nv = Step(v, y, c - 1, y, c);
        if (nv > int32_t(row[c])) {
          row[c] = T(nv);
          v = nv;
          sideways.Add(c, c);
        } else {
          if (c > last) break;
          v = row[c];
        }
      }
      // Only columns raised sideways can improve the row behind. A column raised vertically got
      // its value from that row, and since Step never increases a value, carrying it back could
      // not raise anything there.
      if (!sideways.Empty()) {
        pending[prev].Add(sideways.left, sideways.right);
        marks.Add(prev, prev);
      }
      carried = {first, last};
      carried.Add(sideways.left, sideways.right);
    }
  }

  const CE* fSel;
  E* fOut;
  const CE* fFall;
  int32_t fRows, fColumns;
  int32_t fSelRow, fOutRow, fFallRow;
  int32_t fTolerance;
  bool fAllSteps;
};

template <typename T>
void EnforceContiguity(void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
                       int32_t seedRow, int32_t seedColumn, int32_t selectionRowBytes, int32_t scratchRowBytes,
                       int32_t falloffRowBytes, int32_t tolerance) {
  // The limits are applied before anything else, so that Run's pending array covers each row it is
  // given.
  if (rows > kMaxContiguityRows) rows = kMaxContiguityRows;
  if (columns > kMaxContiguityColumns) columns = kMaxContiguityColumns;
  auto clear = [&](void* plane, int32_t rowBytes) {
    if (sizeof(T) == 1)
      BNSlot<decltype(&RefBNSetRect)>(BNMemory, kBNSetRect)(plane, rows, columns, rowBytes, 0);
    else
      BNSlot<decltype(&RefBNSetRectDeep)>(BNMemory, kBNSetRectDeep)(plane, rows, columns, rowBytes, 0);
  };
  typedef typename Unaligned<const T>::type CE;
  // The bounds tests come first, so the seed pixel is read only when it exists. A seed outside the
  // plane or on an unselected pixel selects nothing, and the selection is cleared without touching
  // scratch.
  if (seedRow < 0 || seedRow >= rows || seedColumn < 0 || seedColumn >= columns ||
      PlaneRow(static_cast<const CE*>(selection), seedRow, selectionRowBytes)[seedColumn] == 0) {
    clear(selection, selectionRowBytes);
    return;
  }
  clear(scratch, scratchRowBytes);
  Contiguity<T>(selection, scratch, falloff, rows, columns, selectionRowBytes, scratchRowBytes, falloffRowBytes,
                tolerance)
      .Run(seedRow, seedColumn);
  // For 16-bit planes this rounds an odd row stride down to even, 101 to 100 for example; for
  // 8-bit planes it changes nothing. The width handed to the move is in bytes, hence the
  // multiplication by the pixel size.
  const int32_t mask = ~int32_t(sizeof(T) - 1);
  BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(scratch, selection, rows, columns * int32_t(sizeof(T)),
                                                          scratchRowBytes & mask, selectionRowBytes & mask);
}

// ---- Flood fill -----------------------------------------------------------

template <typename T>
uint8_t Flood(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Rect* bounds, BNFloodSpan* stack,
              int32_t stackBytes, int32_t fillableArg, int32_t seedArg, int32_t fillArg) {
  // Fills the fillable areas connected to each seed pixel, using the caller's stack in place of
  // recursion. The fill value must differ from fillable, because a finished pixel is recognised by
  // no longer matching it. Bounds is written only if a seed is found, which is also what the
  // return value reports.
  if (rows < 1 || columns < 1) return 0;
  typedef typename Unaligned<T>::type E;
  const T fillable = T(fillableArg), seed = T(seedArg), fill = T(fillArg);
  E* base = static_cast<E*>(plane);
  auto row = [&](int32_t y) { return PlaneRow(base, y, rowBytes); };
  // At least one span must fit, as push stores an entry right after emptying a full stack.
  const int32_t capacity = stackBytes / int32_t(sizeof(BNFloodSpan));
  int32_t depth = 0;
  bool overflow = false, found = false, first = true;

  // A full stack is emptied by turning the fillable pixels of its spans back
  // into seeds, which a later scan fills from.
  auto push = [&](int32_t y, int32_t l, int32_t r, int32_t d) {
    if (depth >= capacity) {
      for (int32_t i = 0; i < depth; ++i) {
        E* p = row(stack[i].row);
        for (int32_t c = stack[i].left; c <= stack[i].right; ++c)
          if (p[c] == fillable) p[c] = seed;
      }
      depth = 0;
      overflow = true;
    }
    stack[depth++] = BNFloodSpan{y, l, r, d, static_cast<void*>(row(y) + l)};
  };

  // Seeds put back by push may lie before the scan position, so the whole plane is scanned again
  // after any pass that emptied the stack.
  do {
    overflow = false;
    for (int32_t k = 0; k < rows; ++k) {
      for (int32_t j = 0; j < columns; ++j) {
        if (row(k)[j] != seed) continue;
        found = true;
        // The seed must become fillable first, or the span pushed for its own row would find
        // nothing to fill.
        row(k)[j] = fillable;
        CRect box;
        box.top = int16_t(k), box.left = int16_t(j), box.bottom = int16_t(k + 1), box.right = int16_t(j + 1);
        // The seed's row goes on the stack last and is therefore filled first, moving up. If its
        // run is wider than the seed, the overhang is pushed for the row below, which this first
        // span covers only at column j.
        if (k + 1 < rows) push(k + 1, j, j, 1);
        push(k, j, j, -1);
        while (depth > 0) {
          const BNFloodSpan span = stack[--depth];
          const int32_t y = span.row, x1 = span.left, x2 = span.right, d = span.direction;
          // The row this span was reached from. It needs another look only where a run here sticks
          // out past x1 or x2, since the part in between is where the fill came from.
          const int32_t parent = y - d;
          const bool parentExists = parent >= 0 && parent < rows;
          E* p = row(y);
          bool filled = false;
          int32_t xl, x;
          // A run that includes x1 may extend further left, so it is followed back to its start.
          // If x1 is blocked, the first run begins at the next fillable column up to x2.
          if (p[x1] == fillable) {
            xl = x1;
            while (xl >= 0 && p[xl] == fillable) p[xl--] = fill;
            ++xl;
            filled = true;
            if (xl < x1) {
              if (parentExists) push(parent, xl, x1 - 1, -d);
              if (xl < box.left) box.left = int16_t(xl);
            }
            x = x1 + 1;
          } else {
            x = x1 + 1;
            while (x <= x2 && p[x] != fillable) ++x;
            if (x > x2) continue;
            xl = x;
          }
          for (;;) {
            while (x < columns && p[x] == fillable) p[x++] = fill;
            filled = true;
            const int32_t xr = x;
            if (y + d >= 0 && y + d < rows) push(y + d, xl, xr - 1, d);
            // Here xr is one past the run. With x2 = 7 and a run ending at column 9, xr is 10 and
            // columns 8 to 9 are pushed back towards the parent row.
            if (xr > x2 + 1) {
              if (parentExists) push(parent, x2 + 1, xr - 1, -d);
              if (xr > box.right) box.right = int16_t(xr);
            }
            // Column xr stopped the run, so the search for the next one under the span can skip
            // it.
            x = xr + 1;
            while (x <= x2 && p[x] != fillable) ++x;
            if (x > x2) break;
            xl = x;
          }
          if (filled) {
            if (y < box.top) box.top = int16_t(y);
            if (y + 1 > box.bottom) box.bottom = int16_t(y + 1);
          }
        }
        // The flag outlives the passes, so boxes from rescans are joined to the earlier ones
        // instead of replacing them.
        if (first) {
          *bounds = box;
          first = false;
        } else {
          *bounds = box | *bounds;
        }
      }
    }
  } while (overflow);
  return found ? 1 : 0;
}

// ---- Dilation and distance ------------------------------------------------

template <typename T, bool kVertical>
void Dilate(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  // Works in place and grows the area at or above half scale by one pixel each way along the line.
  // A raised pixel keeps its old level on top of half: 10, 200, 5 becomes 138, 200, 133 in 8 bits.
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<T>::type E;
  constexpr uint32_t kHalf = sizeof(T) == 1 ? 128 : 16384;
  E* base = static_cast<E*>(plane);
  const int32_t lines = kVertical ? columns : rows, length = kVertical ? rows : columns;
  for (int32_t line = 0; line < lines; ++line) {
    auto at = [&](int32_t i) -> E& {
      return kVertical ? PlaneRow(base, i, rowBytes)[line] : PlaneRow(base, line, rowBytes)[i];
    };
    // Going upwards, the neighbour at i + 1 has not been changed yet, so growth stops after one
    // pixel.
    for (int32_t i = 0; i + 1 < length; ++i)
      if (at(i + 1) >= kHalf && at(i) < kHalf) at(i) = T(at(i) + kHalf);
    // Pixels raised by the first pass cannot spread here: each was raised because its next
    // neighbour was already at or above half.
    for (int32_t i = length - 1; i > 0; --i)
      if (at(i - 1) >= kHalf && at(i) < kHalf) at(i) = T(at(i) + kHalf);
  }
}

template <typename T, typename D, typename Less>
void TaxiCab(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep, D decrement,
             Less fallOff) {
  if (lineCount < 1 || lineLength < 1) return;
  typedef typename Unaligned<T>::type E;
  for (int32_t line = 0; line < lineCount; ++line) {
    E* p = Offset(static_cast<E*>(plane), ptrdiff_t(line) * lineStep);
    T v = *p;
    for (int32_t i = 1; i < lineLength; ++i) {
      p = Offset(p, elementStep);
      // The callers' functions stop at 0, so an unsigned value cannot wrap round to a large one.
      v = fallOff(v, decrement);
      if (*p < v)
        *p = v;
      else
        v = *p;
    }
  }
}

// ---- Region marks and edge flags --------------------------------------------

template <typename T>
uint8_t MarkRect(const void* mask, void* labels, int32_t rows, int32_t columns, int32_t maskRowBytes,
                 int32_t labelRowBytes, uint32_t threshold, T oldLabel, T newLabel) {
  // Each mask pixel above the threshold relabels at most one old label: its own, else the right,
  // left, lower or upper neighbour's, in that order. Labels change in place, so later pixels see
  // earlier changes and the scan order affects the result.
  if (rows < 1 || columns < 1) return 0;
  typedef typename Unaligned<T>::type E;
  typedef typename Unaligned<const T>::type CE;
  uint8_t changed = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const CE* m = PlaneRow(static_cast<const CE*>(mask), r, maskRowBytes);
    E* l = PlaneRow(static_cast<E*>(labels), r, labelRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      if (m[c] <= threshold) continue;
      E* hit = nullptr;
      if (l[c] == oldLabel)
        hit = &l[c];
      else if (c + 1 < columns && l[c + 1] == oldLabel)
        hit = &l[c + 1];
      else if (c > 0 && l[c - 1] == oldLabel)
        hit = &l[c - 1];
      else if (r + 1 < rows && PlaneRow(static_cast<E*>(labels), r + 1, labelRowBytes)[c] == oldLabel)
        hit = &PlaneRow(static_cast<E*>(labels), r + 1, labelRowBytes)[c];
      else if (r > 0 && PlaneRow(static_cast<E*>(labels), r - 1, labelRowBytes)[c] == oldLabel)
        hit = &PlaneRow(static_cast<E*>(labels), r - 1, labelRowBytes)[c];
      if (hit) {
        *hit = newLabel;
        changed = 1;
      }
    }
  }
  return changed;
}

// Bits count from the top of each byte: flag 10 is in byte 1 under mask 0x20.
inline bool Flag(const uint8_t* flags, int32_t i) { return (flags[i >> 3] >> (7 - (i & 7))) & 1; }

// The step counts elements of T, not bytes, and may differ from 1 to follow a column.
template <typename T>
void MarkEdge(void* labels, const uint8_t* edgeFlags, int32_t count, int32_t step, T label, T newLabel) {
  typedef typename Unaligned<T>::type E;
  E* p = static_cast<E*>(labels);
  for (int32_t i = 0; i < count; ++i, p += step)
    if (*p == label && Flag(edgeFlags, i)) *p = newLabel;
}

// Adds an output flag for each labelled element whose own input flag and both neighbours' flags
// are clear. Output bits are never cleared here, so the caller decides what they start from.
template <typename T>
uint8_t CalcEdgeFlags(const void* labels, const uint8_t* inFlags, uint8_t* outFlags, int32_t count, int32_t step,
                      T label) {
  typedef typename Unaligned<const T>::type CE;
  const CE* p = static_cast<const CE*>(labels);
  uint8_t changed = 0;
  for (int32_t i = 0; i < count; ++i, p += step) {
    if (*p != label) continue;
    // The tests on i keep the neighbour lookups inside the count flags at both ends.
    if ((i > 0 && Flag(inFlags, i - 1)) || Flag(inFlags, i) || (i + 1 < count && Flag(inFlags, i + 1))) continue;
    // A flag that was already set does not count as a change, so the result is 1 only when this
    // call added one.
    if (Flag(outFlags, i)) continue;
    outFlags[i >> 3] = uint8_t(outFlags[i >> 3] | (0x80 >> (i & 7)));
    changed = 1;
  }
  return changed;
}

}  // namespace

extern "C" {

void RefBNEnforceContiguity(void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
                            int32_t seedRow, int32_t seedColumn, int32_t selectionRowBytes, int32_t scratchRowBytes,
                            int32_t falloffRowBytes, int32_t tolerance) {
  EnforceContiguity<uint8_t>(selection, scratch, falloff, rows, columns, seedRow, seedColumn, selectionRowBytes,
                             scratchRowBytes, falloffRowBytes, tolerance);
}
void RefBNEnforceContiguityDeep(void* selection, void* scratch, const void* falloff, int32_t rows, int32_t columns,
                                int32_t seedRow, int32_t seedColumn, int32_t selectionRowBytes,
                                int32_t scratchRowBytes, int32_t falloffRowBytes, int32_t tolerance) {
  EnforceContiguity<uint16_t>(selection, scratch, falloff, rows, columns, seedRow, seedColumn, selectionRowBytes,
                              scratchRowBytes, falloffRowBytes, tolerance);
}

uint8_t CFloodRect(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Rect* bounds, BNFloodSpan* stack,
                   int32_t stackBytes, int32_t fillable, int32_t seed, int32_t fill) {
  return Flood<uint8_t>(plane, rows, columns, rowBytes, bounds, stack, stackBytes, fillable, seed, fill);
}
uint8_t CFloodRectDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Rect* bounds,
                       BNFloodSpan* stack, int32_t stackBytes, int32_t fillable, int32_t seed, int32_t fill) {
  return Flood<uint16_t>(plane, rows, columns, rowBytes, bounds, stack, stackBytes, fillable, seed, fill);
}

void CVerticalDilate(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  Dilate<uint8_t, true>(plane, rows, columns, rowBytes);
}
void CHorizontalDilate(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  Dilate<uint8_t, false>(plane, rows, columns, rowBytes);
}
void CVerticalDilateDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  Dilate<uint16_t, true>(plane, rows, columns, rowBytes);
}
void CHorizontalDilateDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  Dilate<uint16_t, false>(plane, rows, columns, rowBytes);
}

void CFindTaxiCab(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                  int32_t decrement) {
  TaxiCab<uint8_t>(plane, lineCount, lineLength, lineStep, elementStep, uint8_t(decrement),
                   [](uint8_t v, uint8_t d) { return uint8_t(v > d ? v - d : 0); });
}
void CFindTaxiCabDeep(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                      int32_t decrement) {
  TaxiCab<uint16_t>(plane, lineCount, lineLength, lineStep, elementStep, uint16_t(decrement),
                    [](uint16_t v, uint16_t d) { return uint16_t(v > d ? v - d : 0); });
}
void CFindTaxiCabFloat(void* plane, int32_t lineCount, int32_t lineLength, int32_t lineStep, int32_t elementStep,
                       float decrement) {
  TaxiCab<float>(plane, lineCount, lineLength, lineStep, elementStep, decrement,
                 [](float v, float d) { return v > d ? v - d : 0.0f; });
}

uint8_t CMarkRect(const void* mask, void* labels, int32_t rows, int32_t columns, int32_t maskRowBytes,
                  int32_t labelRowBytes, int32_t threshold, int32_t oldLabel, int32_t newLabel) {
  return MarkRect<uint8_t>(mask, labels, rows, columns, maskRowBytes, labelRowBytes, uint8_t(threshold),
                           uint8_t(oldLabel), uint8_t(newLabel));
}
uint8_t CMarkRectDeep(const void* mask, void* labels, int32_t rows, int32_t columns, int32_t maskRowBytes,
                      int32_t labelRowBytes, int32_t threshold, int32_t oldLabel, int32_t newLabel) {
  // Brings the 8-bit threshold to the 16-bit scale that ends at 32768: 255 gives 65536 >> 1 =
  // 32768, 128 gives 16448 and 0 stays 0.
  const uint32_t t = uint8_t(threshold);
  return MarkRect<uint16_t>(mask, labels, rows, columns, maskRowBytes, labelRowBytes, (t * 257 + 1) >> 1,
                            uint16_t(oldLabel), uint16_t(newLabel));
}

void CMarkEdge(void* labels, const uint8_t* edgeFlags, int32_t count, int32_t step, int32_t label,
               int32_t newLabel) {
  MarkEdge<uint8_t>(labels, edgeFlags, count, step, uint8_t(label), uint8_t(newLabel));
}
void CMarkEdgeDeep(void* labels, const uint8_t* edgeFlags, int32_t count, int32_t step, int32_t label,
                   int32_t newLabel) {
  MarkEdge<uint16_t>(labels, edgeFlags, count, step, uint16_t(label), uint16_t(newLabel));
}

uint8_t CCalcEdgeFlags(const void* labels, const uint8_t* inFlags, uint8_t* outFlags, int32_t count, int32_t step,
                       int32_t label) {
  return CalcEdgeFlags<uint8_t>(labels, inFlags, outFlags, count, step, uint8_t(label));
}
uint8_t CCalcEdgeFlagsDeep(const void* labels, const uint8_t* inFlags, uint8_t* outFlags, int32_t count,
                           int32_t step, int32_t label) {
  return CalcEdgeFlags<uint16_t>(labels, inFlags, outFlags, count, step, uint16_t(label));
}

}  // extern "C"
