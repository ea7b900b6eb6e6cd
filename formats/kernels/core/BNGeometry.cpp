// BNGeometry.cpp - rounding, rectangle operations, scalings and monotone curve splits.
#include "formats/kernels/core/BNGeometry.h"

#include "formats/kernels/core/BNCore.h"

#include <math.h>

namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// A double clamped to 32 bits; NaN gives the smallest value.
int32_t Clamp(double x) {
  // The test is negated because NaN fails every comparison and so returns here; converting NaN or
  // an out-of-range double to an integer would be undefined.
  if (!(x >= -2147483648.0)) return kMin;
  if (x > 2147483647.0) return kMax;
  return static_cast<int32_t>(x);
}

int32_t Clamp64(int64_t x) { return x < kMin ? kMin : x > kMax ? kMax : static_cast<int32_t>(x); }

// The sum is taken in unsigned arithmetic, where overflow wraps modulo 2^32 instead of being
// undefined.
int32_t BNGeometryWrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// This overload returns a reference, so the curve splitter can overwrite one coordinate of a
// point.
int32_t& Axis(VPoint& p, int8_t axis) { return axis == 0 ? p.v : p.h; }
int32_t Axis(const VPoint& p, int8_t axis) { return axis == 0 ? p.v : p.h; }

}  // namespace

// Negative values are mirrored before the floor so that halves move away from zero: 2.5 gives 3
// and -2.5 gives -3.
extern "C" int32_t Round32(double x) { return Clamp(x >= 0 ? floor(x + 0.5) : -floor(0.5 - x)); }

extern "C" int32_t Floor32(double x) { return Clamp(floor(x)); }

CRect CRect::operator|(const Rect& r) const {
  CRect u;
  u.top = top < r.top ? top : r.top;
  u.left = left < r.left ? left : r.left;
  u.bottom = bottom > r.bottom ? bottom : r.bottom;
  u.right = right > r.right ? right : r.right;
  return u;
}

VRect VRect::operator+(const VPoint& p) const {
  return {BNGeometryWrapAdd(top, p.v), BNGeometryWrapAdd(left, p.h), BNGeometryWrapAdd(bottom, p.v), BNGeometryWrapAdd(right, p.h)};
}

VRect VRect::operator-(const VPoint& p) const {
  return {BNGeometryWrapAdd(top, -p.v), BNGeometryWrapAdd(left, -p.h), BNGeometryWrapAdd(bottom, -p.v), BNGeometryWrapAdd(right, -p.h)};
}

VRect VRect::operator&(const VRect& r) const {
  VRect i{top > r.top ? top : r.top, left > r.left ? left : r.left, bottom < r.bottom ? bottom : r.bottom,
          right < r.right ? right : r.right};
  if (i.right < i.left || i.bottom < i.top) return {0, 0, 0, 0};
  return i;
}

Rect VRect::ToRect() const {
  auto c16 = [](int32_t x) { return static_cast<int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x); };
  return {c16(top), c16(left), c16(bottom), c16(right)};
}

// The subtraction needs 64 bits: edges at -2000000000 and 2000000000 are 4000000000 apart, which
// comes back as 2147483647. Crossed edges give a negative length.
int32_t VRect::GetLength(int8_t axis) const {
  return axis == 0 ? Clamp64(int64_t(bottom) - top) : Clamp64(int64_t(right) - left);
}

VPoint VRect::GetSize() const { return {GetLength(0), GetLength(1)}; }

Scaling::Scaling(const VRect& source, const VRect& destination)
    : fSourceOrigin{source.top, source.left},
      fDestinationOrigin{destination.top, destination.left},
      fSourceSize(source.GetSize()),
      fDestinationSize(destination.GetSize()) {}

bool Scaling::IsIdentity() const {
  return fSourceOrigin.v == fDestinationOrigin.v && fSourceOrigin.h == fDestinationOrigin.h &&
         fSourceSize.v == fDestinationSize.v && fSourceSize.h == fDestinationSize.h;
}

// Far edges are rebuilt as origin plus size, so they match the constructor's rectangles unless
// GetSize had to saturate a length.
void Scaling::Get(VRect& source, VRect& destination) const {
  source = {fSourceOrigin.v, fSourceOrigin.h, BNGeometryWrapAdd(fSourceOrigin.v, fSourceSize.v),
            BNGeometryWrapAdd(fSourceOrigin.h, fSourceSize.h)};
  destination = {fDestinationOrigin.v, fDestinationOrigin.h, BNGeometryWrapAdd(fDestinationOrigin.v, fDestinationSize.v),
                 BNGeometryWrapAdd(fDestinationOrigin.h, fDestinationSize.h)};
}

// floor((2ac + k) / 2b) with k chosen by the rounding. b must be positive
// and below 2^30, c not negative; a quotient outside 32 bits is clamped, to
// -2147483647 below.
int32_t Scaling::ScaleCoord(int32_t a, int32_t b, int32_t c, Rounding r) {
  // An empty source has no ratio. With an empty destination too, the offset passes through
  // unchanged; otherwise it goes to the limit on its own side, and 0 stays 0.
  if (b == 0) {
    if (c == 0) return a;
    return a > 0 ? kMax : a < 0 ? kMin : 0;
  }
  int64_t k = 0;
  // Since the divisor is 2b, k = b adds one half and k = c scales a + 1/2, the centre of pixel a.
  // For a = 5, b = 2, c = 1 (exactly 2.5) the numerators over 4 are 10 down, 12 nearest, 13 up and
  // 11 nearest-down, giving 2, 3, 3 and 2.
  switch (r) {
    case kRoundNearest: k = b; break;
    case kRoundUp: k = 2 * int64_t(b) - 1; break;
    case kRoundPixelCentre: k = c; break;
    case kRoundNearestDown: k = int64_t(b) - 1; break;
    default: k = 0; break;
  }
  const int64_t num = 2 * int64_t(a) * c + k;
  const int64_t den = 2 * int64_t(b);
  if (num >= 0) {
    const int64_t q = num / den;
    return q > kMax ? kMax : static_cast<int32_t>(q);
  }
  // Integer division truncates toward zero, so a negative floor is found by rounding the magnitude
  // up: -10 over 4 becomes -(13 / 4) = -3.
  const int64_t q = -((-num + den - 1) / den);
  return q < -int64_t(kMax) ? -kMax : static_cast<int32_t>(q);
}

// The offset from the source origin is scaled, then moved to the destination origin. With a source
// at 10 of length 20 and a destination at 100 of length 50, 14 becomes 4 * 50 / 20 + 100 = 110.
int32_t Scaling::ScaleCoord(int32_t x, int8_t axis, Rounding r) const {
  const int32_t a = BNGeometryWrapAdd(x, -Axis(fSourceOrigin, axis));
  return BNGeometryWrapAdd(ScaleCoord(a, Axis(fSourceSize, axis), Axis(fDestinationSize, axis), r),
                 Axis(fDestinationOrigin, axis));
}

void Scaling::ScalePoint(const VPoint& in, VPoint& out, Rounding r) const {
  const VPoint p = in;
  out.v = ScaleCoord(p.v, 0, r);
  out.h = ScaleCoord(p.h, 1, r);
}

void Scaling::ScaleRect(const VRect& in, VRect& out, Rounding r) const {
  if (r < 0 || r > 7) return;
  // Input is copied and results are gathered in d, so in and out may be the same rectangle.
  const VRect s = in;
  Rounding lead = r, trail = r;  // top and left, bottom and right
  bool minusOne = false;
  switch (r) {
    case kRoundPixelCentre: minusOne = true; break;
    case kRoundOutward: lead = kRoundDown; trail = kRoundUp; break;
    case kRoundInward: lead = kRoundUp; trail = kRoundDown; break;
    case kRoundDownExclusive: lead = trail = kRoundDown; minusOne = true; break;
    default: break;
  }
  VRect d;
  d.top = ScaleCoord(s.top, 0, lead);
  d.left = ScaleCoord(s.left, 1, lead);
  // Here the last included pixel is scaled and one added, instead of scaling the exclusive edge.
  // Going from 0..10 to 0..20, an edge at 5 uses pixel 4: its centre lands in pixel 9, giving 10,
  // while kRoundDownExclusive gives 8 + 1 = 9.
  if (minusOne) {
    d.bottom = BNGeometryWrapAdd(ScaleCoord(BNGeometryWrapAdd(s.bottom, -1), 0, trail), 1);
    d.right = BNGeometryWrapAdd(ScaleCoord(BNGeometryWrapAdd(s.right, -1), 1, trail), 1);
  } else {
    d.bottom = ScaleCoord(s.bottom, 0, trail);
    d.right = ScaleCoord(s.right, 1, trail);
  }
  out = d;
}

// Halves go up on both sides of zero, unlike Round32: -1/64 pixel gives 0, not -1.
VPoint FloatPointToVQFixedPoint(const FloatPoint& p) {
  return {Clamp(floor(32.0 * p.v + 0.5)), Clamp(floor(32.0 * p.h + 0.5))};
}

int32_t ABvsCD(int32_t a, int32_t b, int32_t c, int32_t d) {
  const int64_t ab = int64_t(a) * b, cd = int64_t(c) * d;
  return ab < cd ? -1 : ab > cd ? 1 : 0;
}

int32_t Interpolate(int32_t a, int32_t b, uint32_t t) {
  // Adding 2^29 before the shift rounds to nearest. Halfway from 3 to 6 the step is 2, giving 5;
  // from -3 to -6 it is -1, giving -4. The shift must keep the sign.
  const int64_t step = (int64_t(b) * t - int64_t(a) * t + (int64_t(1) << 29)) >> 30;
  return Clamp64(int64_t(a) + step);
}

void SplitCubic(int32_t p0, int32_t& p1, int32_t& leftP2, int32_t& middle, int32_t& rightP1, int32_t& p2,
                int32_t p3, uint32_t t) {
  // d must be computed first, because the next two lines overwrite p1 and p2. Splitting 0, 8, 8, 0
  // at one half gives d = 8, outer controls 4 and 4, inner controls 6 and 6, and middle 6.
  const int32_t d = Interpolate(p1, p2, t);
  p1 = Interpolate(p0, p1, t);
  p2 = Interpolate(p2, p3, t);
  leftP2 = Interpolate(p1, d, t);
  rightP1 = Interpolate(d, p2, t);
  middle = Interpolate(leftP2, rightP1, t);
}

namespace {

// Both coordinates of the cubic (p0, p1, p2, p3) cut at t: (p0, l1, l2, m) and (m, r1, r2, p3).
void SplitPoints(const VPoint& p0, const VPoint& p1, const VPoint& p2, const VPoint& p3, uint32_t t, VPoint& l1,
                 VPoint& l2, VPoint& m, VPoint& r1, VPoint& r2) {
  l1 = p1;
  r2 = p2;
  SplitCubic(p0.v, l1.v, l2.v, m.v, r1.v, r2.v, p3.v, t);
  SplitCubic(p0.h, l1.h, l2.h, m.h, r1.h, r2.h, p3.h, t);
}

// Output can run ahead of the input still to be read, so in and out must not overlap.
void SplitCubicsOnAxis(const VPoint* in, int16_t count, VPoint* out, int16_t& outCount, int8_t axis) {
  int n = 0;
  VPoint* o = out;
  // Neighbouring cubics share an end point, so the start is written once and each piece then adds
  // three points.
  if (count > 0) *o++ = in[0];
  for (int i = 0; i < count; ++i) {
    const VPoint p0 = in[3 * i], p1 = in[3 * i + 1], p2 = in[3 * i + 2], p3 = in[3 * i + 3];
    // Differences of neighbouring control values are the derivative's Bernstein coefficients, up
    // to a factor of 3, so a root marks a turn. For 0, 8, 8, 0 they are 8, 0, -8, with the root at
    // one half.
    const uint32_t t1 = FindFirstRoot(BNGeometryWrapAdd(Axis(p1, axis), -Axis(p0, axis)), BNGeometryWrapAdd(Axis(p2, axis), -Axis(p1, axis)),
                                      BNGeometryWrapAdd(Axis(p3, axis), -Axis(p2, axis)));
    if (t1 == 0xFFFFFFFFu) {
      *o++ = p1;
      *o++ = p2;
      *o++ = p3;
      n += 1;
      continue;
    }
    VPoint l1, l2, m, r1, r2;
    SplitPoints(p0, p1, p2, p3, t1, l1, l2, m, r1, r2);
    // The tangent at a turn has no component on this axis. Rounding in the split can leave the
    // neighbouring controls slightly off, so both are set level with the joint.
    Axis(l2, axis) = Axis(m, axis);
    Axis(r1, axis) = Axis(m, axis);
    *o++ = l1;
    *o++ = l2;
    *o++ = m;
    // The first coefficient is 0 because r1 was just levelled with m. That root lies at t = 0,
    // outside the open interval, so only a later turn is found; t2 is a fraction of the right
    // piece, not of the whole cubic.
    const uint32_t t2 = FindFirstRoot(0, BNGeometryWrapAdd(Axis(r2, axis), -Axis(m, axis)), BNGeometryWrapAdd(Axis(p3, axis), -Axis(r2, axis)));
    if (t2 == 0xFFFFFFFFu) {
      *o++ = r1;
      *o++ = r2;
      *o++ = p3;
      n += 2;
      continue;
    }
    VPoint a1, a2, m2, b1, b2;
    SplitPoints(m, r1, r2, p3, t2, a1, a2, m2, b1, b2);
    Axis(a2, axis) = Axis(m2, axis);
    Axis(b1, axis) = Axis(m2, axis);
    *o++ = a1;
    *o++ = a2;
    *o++ = m2;
    *o++ = b1;
    *o++ = b2;
    *o++ = p3;
    // A quadratic derivative has at most two roots, so three pieces are the maximum.
    n += 3;
  }
  outCount = static_cast<int16_t>(n);
}

}  // namespace

// The pieces are split on v alone, so h may still turn inside one.
void SplitCubicsV(const VPoint* in, int16_t count, VPoint* out, int16_t& outCount) {
  SplitCubicsOnAxis(in, count, out, outCount, 0);
}

void SplitCubicsH(const VPoint* in, int16_t count, VPoint* out, int16_t& outCount) {
  SplitCubicsOnAxis(in, count, out, outCount, 1);
}
