// InterpolateKernels.cpp - coordinate-table interpolation, trapezoid fills and texture spans, point sampling.
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/BNResample.h"

#include <math.h>
#include <string.h>

namespace {

// Copies through memcpy because the rows and steps here are counted in bytes, so a 16-bit or float
// sample may sit at an odd address, where reading through a cast pointer would break the alignment
// and aliasing rules.
template <typename T>
inline T InterpolateKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}
template <typename T>
inline void InterpolateKernelsStore(uint8_t* p, T v) {
  memcpy(p, &v, sizeof(T));
}

// Moves from a towards b by f/255, rounded to nearest without a division: the two shifts stand in
// for dividing by 255. For a = 10, b = 20, f = 128, t is 1408 and the result is 15. At f = 255 the
// result is exactly b.
inline int32_t Blend(uint8_t a, uint8_t b, int32_t f) {
  const int32_t d = int32_t(b) - int32_t(a);
  // The -1 makes falling blends mirror rising ones. With f = 128, a difference of 1 adds 1 and a
  // difference of -1 has to take 1 away; without the extra -1, t would be 0 there and the value
  // would not move.
  const int32_t t = f * d + (d < 0 ? -1 : 0) + 128;
  return a + ((t + (t >> 8)) >> 8);
}
// The 16-bit blend divides by 255 and truncates towards a, where the 8-bit one rounds to nearest.
// From 0 to 32768 at f = 128 it gives 4194304 / 255 = 16448. The product stays below 2^24 in size,
// so int32_t holds it.
inline int32_t Blend(uint16_t a, uint16_t b, int32_t f) { return a + ((int32_t(b) - int32_t(a)) * f) / 255; }

template <typename T>
inline int32_t BlendOr(const uint8_t* p, int64_t step, int32_t f) {
  const T a = InterpolateKernelsLoad<T>(p);
  // Returning before the second load is what keeps reads in bounds. Axis reports f = 0 at the last
  // usable index, where p + step would already lie past the range.
  if (f == 0) return a;
  return Blend(a, InterpolateKernelsLoad<T>(p + step), f);
}

// One axis: makes c relative; answers false when outside (and not pinned).
inline bool Axis(int64_t c, int32_t first, int32_t last, bool blend, bool pin, int64_t& index, int32_t& f) {
  // Coordinates are fixed point with 16 fraction bits, taken relative to first, so src has to
  // point at the sample for coordinate first rather than coordinate 0. In blend mode the 128
  // removed is half of one of the 256 blend steps.
  const int64_t r = c - int64_t(first) * 65536 - (blend ? 128 : 32768);
  // last is exclusive, so top is the position of sample last - 1. With first = 0 and last = 10 it
  // is 9 * 65536. A position equal to top is still accepted, and its fraction bits are zero, so no
  // neighbour is needed there.
  const int64_t top = (int64_t(last) - first - 1) * 65536;
  if (r < 0 || r > top) {
    if (!pin) return false;
    // Pinning picks the nearer end sample and clears f, so the end value is repeated and not
    // blended. This presumes last > first; the index then stays within 0 to last - first - 1.
    index = r < 0 ? 0 : int64_t(last) - first - 1;
    f = 0;
    return true;
  }
  index = r >> 16;
  // Keeps the top 8 of the 16 fraction bits as a weight of 0 to 255. For c = 98304 (1.5) with
  // first = 0 and blending on, r is 98176, which gives index 1 and f = 127.
  f = blend ? int32_t((r >> 8) & 255) : 0;
  return true;
}

// Wide tables hold two 32-bit words per coordinate, low word first. Low word 32768 with high word
// 1 gives 2^32 + 32768, which is position 65536.5, beyond what a 32-bit entry can express.
inline int64_t Coord(const int32_t* coords, int64_t k, bool wide) {
  if (!wide) return coords[k];
  // The low word has to be taken as unsigned. Sign-extending a low word with its top bit set would
  // overwrite the high half with ones in the OR below.
  const uint32_t lo = uint32_t(coords[2 * k]);
  const int64_t hi = coords[2 * k + 1];
  return int64_t((uint64_t(hi) << 32) | lo);
}

// Interpolates along one axis: output row r reads source row r, and the coordinate picks the place
// within it in units of srcStep bytes. Channels are interleaved, sizeof(T) bytes apart, and share
// the index and weight found for their pixel.
template <typename T>
void Interp1D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns, int32_t channels,
              int64_t srcRowBytes, int64_t srcStep, int64_t dstRowBytes, int64_t dstStep, int32_t first,
              int32_t last, bool blend, bool pin, bool wide) {
  // Row strides for 16-bit samples are rounded down to an even byte count; the pixel steps are
  // used just as passed.
  if (sizeof(T) == 2) {
    srcRowBytes &= ~int64_t(1);
    dstRowBytes &= ~int64_t(1);
  }
  // k runs on across rows, so the table holds rows * columns coordinates with no padding between
  // rows.
  int64_t k = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + r * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dstRowBytes;
    for (int32_t x = 0; x < columns; ++x, ++k) {
      int64_t index;
      int32_t f;
      // A pixel outside the range keeps its old destination value in every channel. The continue
      // still runs ++k, so the table stays in step with the pixels.
      if (!Axis(Coord(coords, k, wide), first, last, blend, pin, index, f)) continue;
      for (int32_t ch = 0; ch < channels; ++ch) {
        const uint8_t* p = s + index * srcStep + ch * int64_t(sizeof(T));
        InterpolateKernelsStore<T>(d + x * dstStep + ch * int64_t(sizeof(T)), T(BlendOr<T>(p, srcStep, f)));
      }
    }
  }
}

// Bilinear form of Interp1D. The table holds a pair of coordinates per pixel: the first selects
// along stride1 and the second along stride2, both strides in bytes. One coordinate outside its
// range, when not pinned, is enough to leave the pixel unwritten.
template <typename T>
void Interp2D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns, int32_t channels,
              int64_t stride1, int64_t stride2, int64_t dstRowBytes, int64_t dstStep, int32_t first1, int32_t last1,
              int32_t first2, int32_t last2, bool blend, bool pin, bool wide) {
  if (sizeof(T) == 2) dstRowBytes &= ~int64_t(1);
  int64_t k = 0;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dstRowBytes;
    for (int32_t x = 0; x < columns; ++x, ++k) {
      int64_t i1, i2;
      int32_t f1, f2;
      const bool in1 = Axis(Coord(coords, 2 * k, wide), first1, last1, blend, pin, i1, f1);
      const bool in2 = Axis(Coord(coords, 2 * k + 1, wide), first2, last2, blend, pin, i2, f2);
      // i1, f1, i2 and f2 are set only when their Axis call succeeds, so this test has to come
      // before they are used.
      if (!in1 || !in2) continue;
      for (int32_t ch = 0; ch < channels; ++ch) {
        const uint8_t* p = static_cast<const uint8_t*>(src) + i1 * stride1 + i2 * stride2 + ch * int64_t(sizeof(T));
        // Blends along stride2 first, then between the two results along stride1, and each stage
        // rounds to T, so swapping the order could change the output. For 8-bit samples 0, 100 on
        // one line and 100, 200 on the next, with both weights 128, the stages give 50 and 150,
        // then 100.
        int32_t v = BlendOr<T>(p, stride2, f2);
        // The second line is read only when f1 is nonzero, which keeps the last line of the range
        // from reaching one stride too far.
        if (f1 != 0) v = Blend(T(v), T(BlendOr<T>(p + stride1, stride2, f2)), f1);
        InterpolateKernelsStore<T>(d + x * dstStep + ch * int64_t(sizeof(T)), T(v));
      }
    }
  }
}

// Walks two straight edges down the rows and hands fill the run of columns between them. base
// addresses column clip->left of row clip->top. Columns are clipped here but rows are not, so the
// caller must pass firstRow and rows that already lie inside the buffer.
template <typename Fill>
void Trapezoid(double leftX, double leftDX, double rightX, double rightDX, uint8_t* base, const BNClipRect* clip,
               int32_t rows, int64_t rowBytes, int32_t firstRow, Fill fill) {
  base += (int64_t(firstRow) - clip->top) * rowBytes;
  for (int32_t r = 0; r < rows; ++r) {
    double lx = leftX, ldx = leftDX, rx = rightX, rdx = rightDX;
    // Edges that have crossed swap position and slope together. The swapped pair is stored back at
    // the end of the row, so after a crossing the edges go on in their new roles.
    if (lx > rx) {
      const double tx = lx, tdx = ldx;
      lx = rx;
      ldx = rdx;
      rx = tx;
      rdx = tdx;
    }
    // A column is covered when its centre, x + 0.5, lies between the edges, ends included. Edges
    // at 2.3 and 5.5 cover columns 2 to 5. The left bound is rounded in float and the right one in
    // double, which can matter when an edge falls very close to a centre.
    int64_t left = int64_t(ceilf(float(lx) - 0.5f));
    int64_t right = int64_t(floor(rx - 0.5));
    if (left < clip->left) left = clip->left;
    // clip->right is inclusive, which is why the count passed to fill is right - left + 1.
    if (right > clip->right) right = clip->right;
    if (right >= left) fill(base, left - clip->left, int32_t(right - left + 1));
    leftX = lx + ldx;
    leftDX = ldx;
    rightX = rx + rdx;
    rightDX = rdx;
    base += rowBytes;
  }
}

// Computes a row's span; false when it is empty.
struct Span {
  // u and v belong to the centre of column first, and du and dv are the change per column. count
  // is at least 1 whenever RowSpan returned true.
  int32_t first, count;
  float u, v, du, dv;
};

// Covers the columns whose centres lie between the edges, from 0 to lastColumn inclusive. With
// edges at x = 1.2 and 4.0 and u running from 0 to 28, du is 10, the span is columns 1 to 3, and u
// starts at (1.5 - 1.2) * 10 = 3. Left and right are chosen anew on each call, so the edges may
// cross between rows.
bool RowSpan(const BNTrapezoidEdge& a, const BNTrapezoidEdge& b, int32_t lastColumn, Span& s) {
  const BNTrapezoidEdge& L = a.x <= b.x ? a : b;
  const BNTrapezoidEdge& R = a.x <= b.x ? b : a;
  // A left edge at or before the first centre starts the span at column 0. Because u and v are
  // worked out from L.x further down, the texture stays in place when the left part is cut off.
  const int64_t first = L.x > 0.5f ? int64_t(ceilf(L.x - 0.5f)) : 0;
  int64_t last = int64_t(floorf(R.x - 0.5f));
  if (last > lastColumn) last = lastColumn;
  if (last < first) return false;
  // Edges at the same x can still cover one column, for example both at 2.5, so the width must not
  // be divided by when it is zero.
  const float k = (R.x - L.x) != 0.0f ? 1.0f / (R.x - L.x) : 1.0f;
  s.du = (R.u - L.u) * k;
  s.dv = (R.v - L.v) * k;
  s.u = L.u + (float(first) + 0.5f - L.x) * s.du;
  s.v = L.v + (float(first) + 0.5f - L.x) * s.dv;
  s.first = int32_t(first);
  s.count = int32_t(last - first + 1);
  return true;
}

inline void Advance(BNTrapezoidEdge& e) {
  e.x += e.dx;
  e.u += e.du;
  e.v += e.dv;
}

// Rounds down to 16 fraction bits. Flooring puts -0.25 at -16384, which shifts down to column -1
// and so fails the bounds test; truncating could pull small negatives into column 0. The value has
// to lie from -32768 to just below 32768 to fit.
inline int32_t Fixed(float v) { return int32_t(floor(double(v) * 65536.0)); }

// Point sampling with the 250-sample split; Conv converts one source sample to the destination type.
template <typename S, typename D, typename Conv>
void PointSample(float u, float v, float du, float dv, const uint8_t* src, uint8_t* dst, const int32_t* size,
                 int32_t count, int64_t srcRowBytes, Conv conv) {
  // Fixed-point steps are off by up to 1/65536 of a sample, and the error grows along the run.
  // Halving until runs are at most 250 long restarts each piece from the float position: 600
  // becomes four runs of 150. Changing the limit can change which samples are picked.
  if (count > 250) {
    const int32_t half = count / 2;
    PointSample<S, D>(u, v, du, dv, src, dst, size, half, srcRowBytes, conv);
    PointSample<S, D>(u + float(half) * du, v + float(half) * dv, du, dv, src, dst + int64_t(half) * sizeof(D), size,
                      count - half, srcRowBytes, conv);
    return;
  }
  int32_t fu = Fixed(u), fv = Fixed(v);
  const int32_t fdu = Fixed(du), fdv = Fixed(dv);
  bool entered = false;
  for (int32_t i = 0; i < count; ++i, fu += fdu, fv += fdv) {
    const int32_t col = fu >> 16, row = fv >> 16;
    // size holds rows in size[0] and columns in size[1]. A null size turns the bounds test off,
    // and then the caller must make sure that the whole run stays inside the source.
    if (size) {
      const bool inside = col >= 0 && col < size[1] && row >= 0 && row < size[0];
      if (!inside) {
        // A straight run that has left the rectangle cannot come back, so the rest of this piece
        // is dropped. Samples outside, before or after, leave the destination as it was. After a
        // split, each half keeps its own entered flag.
        if (entered) return;
        continue;
      }
      entered = true;
    }
    const S s = InterpolateKernelsLoad<S>(src + int64_t(row) * srcRowBytes + int64_t(col) * int64_t(sizeof(S)));
    InterpolateKernelsStore<D>(dst + int64_t(i) * int64_t(sizeof(D)), conv(s));
  }
}

inline uint8_t Same8(uint8_t s) { return s; }
inline uint16_t Same16(uint16_t s) { return s; }
inline float SameF(float s) { return s; }
// Maps 0..255 onto 0..32768 with rounding: 128 becomes 16448 and 255 becomes 32768.
inline uint16_t Widen(uint8_t s) { return uint16_t((s * 257 + 1) >> 1); }
// Inverse of Widen: 16448 returns to 128 and 32768 to 255. Input is expected within 0..32768,
// because the cast keeps just the low byte of the result.
inline uint8_t Narrow(uint16_t s) { return uint8_t((uint32_t(s) * 255 + 16384) >> 15); }

}  // namespace

extern "C" {

// Pins coordinates to the range, so with last > first every destination pixel is written.
void RefBNInterpolate1D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t srcStep, int32_t dstRowBytes, int32_t dstStep, int32_t first,
                        int32_t last, int16_t blend) {
  Interp1D<uint8_t>(coords, src, dst, rows, columns, 1, srcRowBytes, srcStep, dstRowBytes, dstStep, first, last,
                    blend != 0, true, false);
}

void RefBNInterpolate2D(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t stride1, int32_t stride2, int32_t dstRowBytes, int32_t dstStep, int32_t first1,
                        int32_t last1, int32_t first2, int32_t last2, int16_t blend) {
  Interp2D<uint8_t>(coords, src, dst, rows, columns, 1, stride1, stride2, dstRowBytes, dstStep, first1, last1, first2,
                    last2, blend != 0, true, false);
}

// Without pinning, pixels whose coordinate falls outside the range keep what dst already holds, so
// the caller has to fill dst beforehand if those pixels matter.
void RefBNInterpolate1DNoPin(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int32_t srcRowBytes, int32_t srcStep, int32_t dstRowBytes, int32_t dstStep,
                             int32_t first, int32_t last, int16_t blend) {
  Interp1D<uint8_t>(coords, src, dst, rows, columns, 1, srcRowBytes, srcStep, dstRowBytes, dstStep, first, last,
                    blend != 0, false, false);
}

void RefBNInterpolate2DNoPin(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int32_t stride1, int32_t stride2, int32_t dstRowBytes, int32_t dstStep, int32_t first1,
                             int32_t last1, int32_t first2, int32_t last2, int16_t blend) {
  Interp2D<uint8_t>(coords, src, dst, rows, columns, 1, stride1, stride2, dstRowBytes, dstStep, first1, last1, first2,
                    last2, blend != 0, false, false);
}

void RefBNInterpolate1DMulti(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep, int32_t dstRowBytes,
                             int32_t dstPixelStep, int32_t first, int32_t last, int16_t blend) {
  Interp1D<uint8_t>(coords, src, dst, rows, columns, channels, srcRowBytes, srcPixelStep, dstRowBytes, dstPixelStep,
                    first, last, blend != 0, false, false);
}

void RefBNInterpolate2DMulti(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                             int16_t channels, int32_t stride1, int32_t stride2, int32_t dstRowBytes,
                             int32_t dstPixelStep, int32_t first1, int32_t last1, int32_t first2, int32_t last2,
                             int16_t blend) {
  Interp2D<uint8_t>(coords, src, dst, rows, columns, channels, stride1, stride2, dstRowBytes, dstPixelStep, first1,
                    last1, first2, last2, blend != 0, false, false);
}

// Reads coords as pairs of 32-bit words, so the table is twice as long as the one
// RefBNInterpolate1DMulti takes for the same pixels.
void RefBNInterpolate1DMulti32(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                               int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep, int32_t dstRowBytes,
                               int32_t dstPixelStep, int32_t first, int32_t last, int16_t blend) {
  Interp1D<uint8_t>(coords, src, dst, rows, columns, channels, srcRowBytes, srcPixelStep, dstRowBytes, dstPixelStep,
                    first, last, blend != 0, false, true);
}

void RefBNInterpolate2DMulti32(const int32_t* coords, const void* src, void* dst, int32_t rows, int32_t columns,
                               int16_t channels, int32_t stride1, int32_t stride2, int32_t dstRowBytes,
                               int32_t dstPixelStep, int32_t first1, int32_t last1, int32_t first2, int32_t last2,
                               int16_t blend) {
  Interp2D<uint8_t>(coords, src, dst, rows, columns, channels, stride1, stride2, dstRowBytes, dstPixelStep, first1,
                    last1, first2, last2, blend != 0, false, true);
}

// Strides and pixel steps remain in bytes for 16-bit samples; one step per pixel of three channels
// would be 6.
void RefBNInterpolate1DMulti32Deep(const int32_t* coords, const void* src, void* dst, int32_t rows,
                                   int32_t columns, int16_t channels, int32_t srcRowBytes, int32_t srcPixelStep,
                                   int32_t dstRowBytes, int32_t dstPixelStep, int32_t first, int32_t last,
                                   int16_t blend) {
  Interp1D<uint16_t>(coords, src, dst, rows, columns, channels, srcRowBytes, srcPixelStep, dstRowBytes, dstPixelStep,
                     first, last, blend != 0, false, true);
}

void RefBNInterpolate2DMulti32Deep(const int32_t* coords, const void* src, void* dst, int32_t rows,
                                   int32_t columns, int16_t channels, int32_t stride1, int32_t stride2,
                                   int32_t dstRowBytes, int32_t dstPixelStep, int32_t first1, int32_t last1,
                                   int32_t first2, int32_t last2, int16_t blend) {
  Interp2D<uint16_t>(coords, src, dst, rows, columns, channels, stride1, stride2, dstRowBytes, dstPixelStep, first1,
                     last1, first2, last2, blend != 0, false, true);
}

void RefBNSetTrapezoid8(double leftX, double leftDX, double rightX, double rightDX, void* base,
                        const BNClipRect* clip, int32_t value, int32_t rows, int32_t rowBytes, int32_t firstRow) {
  // The fill routine is looked up once per call, before the rows are walked, and the type given to
  // BNSlot has to agree with the routine kept under that index.
  auto set = BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes);
  Trapezoid(leftX, leftDX, rightX, rightDX, static_cast<uint8_t*>(base), clip, rows, rowBytes, firstRow,
            [&](uint8_t* row, int64_t at, int32_t n) { set(row + at, n, value & 0xFF); });
}

void RefBNSetTrapezoid16(double leftX, double leftDX, double rightX, double rightDX, void* base,
                         const BNClipRect* clip, int32_t value, int32_t rows, int32_t rowBytes, int32_t firstRow) {
  auto set = BNSlot<decltype(&RefBNSetShorts)>(BNMemory, kBNSetShorts);
  // The column offset is doubled because row is a byte pointer, while n stays a count of samples.
  // An odd rowBytes is rounded down to even.
  Trapezoid(leftX, leftDX, rightX, rightDX, static_cast<uint8_t*>(base), clip, rows, rowBytes & ~1, firstRow,
            [&](uint8_t* row, int64_t at, int32_t n) { set(row + 2 * at, n, value & 0xFFFF); });
}

void RefBNSetTrapezoidFloat(double leftX, double leftDX, double rightX, double rightDX, void* base,
                            const BNClipRect* clip, float value, int32_t rows, int32_t rowBytes, int32_t firstRow) {
  auto set = BNSlot<decltype(&RefBNSetFloats)>(BNMemory, kBNSetFloats);
  Trapezoid(leftX, leftDX, rightX, rightDX, static_cast<uint8_t*>(base), clip, rows, rowBytes & ~3, firstRow,
            [&](uint8_t* row, int64_t at, int32_t n) { set(row + 4 * at, n, value); });
}

// Calls span once for each row that covers a column. pass, third and user are handed through
// unread. The two edge records are updated in place, so on return they stand rows further down and
// a caller can go on with the next band from there.
void RefBNTextureMapTrapezoid(BNTextureSpanProc span, intptr_t pass, void* dst, intptr_t third, BNTrapezoidEdge* edgeA,
                              BNTrapezoidEdge* edgeB, int32_t lastColumn, int32_t rows, void* user,
                              int32_t dstRowStep, int32_t pixelShift) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r) {
    Span s;
    if (RowSpan(*edgeA, *edgeB, lastColumn, s))
      span(s.u, s.v, s.du, s.dv, pass, d + (int64_t(s.first) << pixelShift), third, s.count, user);
    // The edges and d move on even when the row had no span; otherwise the rows below would be
    // drawn from the wrong edge positions.
    Advance(*edgeA);
    Advance(*edgeB);
    d += dstRowStep;
  }
}

// Like RefBNTextureMapTrapezoid, but it tests the span's first and last sample against the source
// size and picks one of two procedures per row. size[0] limits v, size[1] limits u, and size is
// also passed on in the third slot.
void RefBNSrcClippedTextureMapTrapezoid(BNTextureSpanProc inside, BNTextureSpanProc clipped, intptr_t pass,
                                        void* dst, const int32_t* size, BNTrapezoidEdge* edgeA,
                                        BNTrapezoidEdge* edgeB, int32_t lastColumn, int32_t rows, void* user,
                                        int32_t dstRowStep, int32_t pixelShift) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r) {
    Span s;
    if (RowSpan(*edgeA, *edgeB, lastColumn, s)) {
      const float uEnd = s.u + float(s.count - 1) * s.du, vEnd = s.v + float(s.count - 1) * s.dv;
      const float limU = float(size[1]), limV = float(size[0]);
      const bool uLow0 = s.u < 0, uLow1 = uEnd < 0, uHigh0 = s.u >= limU, uHigh1 = uEnd >= limU;
      const bool vLow0 = s.v < 0, vLow1 = vEnd < 0, vHigh0 = s.v >= limV, vHigh1 = vEnd >= limV;
      // u and v change linearly, so when both ends lie beyond the same side the whole span does,
      // and the row is left untouched. A span that passes a corner diagonally is not caught here
      // and goes to clipped.
      const bool skip = (uLow0 && uLow1) || (uHigh0 && uHigh1) || (vLow0 && vLow1) || (vHigh0 && vHigh1);
      if (!skip) {
        const bool outside = uLow0 || uLow1 || uHigh0 || uHigh1 || vLow0 || vLow1 || vHigh0 || vHigh1;
        // inside is used only when both ends are at least one sample away from the borders. With
        // size[1] = 100, u from 10 to 50 qualifies if v does too, while u from 0.5 to 50 goes to
        // clipped.
        const bool nearEdge = s.u < 1 || uEnd < 1 || s.u > limU - 1 || uEnd > limU - 1 || s.v < 1 || vEnd < 1 ||
                              s.v > limV - 1 || vEnd > limV - 1;
        BNTextureSpanProc proc = (outside || nearEdge) ? clipped : inside;
        proc(s.u, s.v, s.du, s.dv, pass, d + (int64_t(s.first) << pixelShift), reinterpret_cast<intptr_t>(size),
             s.count, user);
      }
    }
    Advance(*edgeA);
    Advance(*edgeB);
    d += dstRowStep;
  }
}

// The unnamed int32_t takes the place that size has in the clipped form, and its value is ignored.
// No bounds are tested, so the run must lie inside the source.
void RefBNPointSampledPixels8(float u, float v, float du, float dv, const void* src, void* dst, int32_t,
                              int32_t count, int32_t srcRowBytes) {
  PointSample<uint8_t, uint8_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), nullptr,
                                count, srcRowBytes, Same8);
}
void RefBNClippedPointSampledPixels8(float u, float v, float du, float dv, const void* src, void* dst,
                                     const int32_t* size, int32_t count, int32_t srcRowBytes) {
  PointSample<uint8_t, uint8_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), size,
                                count, srcRowBytes, Same8);
}
void RefBNPointSamplePixels8To16(float u, float v, float du, float dv, const void* src, void* dst, int32_t,
                                 int32_t count, int32_t srcRowBytes) {
  PointSample<uint8_t, uint16_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), nullptr,
                                 count, srcRowBytes, Widen);
}
void RefBNClippedPointSamplePixels8To16(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes) {
  PointSample<uint8_t, uint16_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), size,
                                 count, srcRowBytes, Widen);
}
void RefBNPointSamplePixels16To8(float u, float v, float du, float dv, const void* src, void* dst, int32_t,
                                 int32_t count, int32_t srcRowBytes) {
  PointSample<uint16_t, uint8_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), nullptr,
                                 count, srcRowBytes, Narrow);
}
// The size check works in source samples, and dst advances one byte per step even though the
// source samples take two.
void RefBNClippedPointSamplePixels16To8(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes) {
  PointSample<uint16_t, uint8_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), size,
                                 count, srcRowBytes, Narrow);
}
void RefBNPointSamplePixels16(float u, float v, float du, float dv, const void* src, void* dst, int32_t,
                              int32_t count, int32_t srcRowBytes) {
  PointSample<uint16_t, uint16_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst),
                                  nullptr, count, srcRowBytes, Same16);
}
void RefBNClippedPointSamplePixels16(float u, float v, float du, float dv, const void* src, void* dst,
                                     const int32_t* size, int32_t count, int32_t srcRowBytes) {
  PointSample<uint16_t, uint16_t>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), size,
                                  count, srcRowBytes, Same16);
}
void RefBNPointSamplePixelsFloat(float u, float v, float du, float dv, const void* src, void* dst, int32_t,
                                 int32_t count, int32_t srcRowBytes) {
  PointSample<float, float>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), nullptr,
                            count, srcRowBytes, SameF);
}
void RefBNClippedPointSamplePixelsFloat(float u, float v, float du, float dv, const void* src, void* dst,
                                        const int32_t* size, int32_t count, int32_t srcRowBytes) {
  PointSample<float, float>(u, v, du, dv, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), size, count,
                            srcRowBytes, SameF);
}

}  // extern "C"
