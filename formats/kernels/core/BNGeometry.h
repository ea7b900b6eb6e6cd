// BNGeometry.h - integer geometry of the path kernels: points, rectangles, scalings, curve splits.
//
// The path kernels measure positions in 1/32 of a pixel (position p lies in
// pixel p >> 5), curve parameters as unsigned 30-bit fractions (0x40000000 is
// one) and rectangles with exclusive bottom and right edges. Round32 and
// Floor32 are also the program's general conversions from a double to a
// 32-bit integer. Everything here is a pure function of its arguments.
#pragma once

#include <stdint.h>

extern "C" {
/// Nearest integer, halves away from zero, clamped to 32 bits; NaN gives INT32_MIN.
int32_t Round32(double x);
/// Largest integer not above x, clamped to 32 bits; NaN gives INT32_MIN.
int32_t Floor32(double x);
}

/// A point of two signed 32-bit coordinates, vertical first.
struct VPoint {
  int32_t v;
  int32_t h;
};

/// The QuickDraw rectangle: four signed 16-bit coordinates.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

/// A Rect with a union operator.
struct CRect : Rect {
  /// The smallest rectangle holding both; empty operands still widen it.
  CRect operator|(const Rect& r) const;
};

/// A rectangle of four signed 32-bit coordinates; bottom and right exclusive.
struct VRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;

  VRect operator+(const VPoint& p) const;
  VRect operator-(const VPoint& p) const;
  /// The intersection; all zero when the edges cross, kept as it is when it
  /// is merely empty (right equal to left).
  VRect operator&(const VRect& r) const;
  /// Each coordinate clamped to the 16-bit range.
  Rect ToRect() const;
  /// Height for axis 0, width otherwise; saturating.
  int32_t GetLength(int8_t axis) const;
  /// (height, width), saturating.
  VPoint GetSize() const;
};

/// Two doubles, vertical first, in pixels.
struct FloatPoint {
  double v;
  double h;
};

/// How a scaled coordinate is rounded; 5 to 7 only differ from 0 for rectangles.
enum Rounding : int32_t {
  kRoundDown = 0,
  kRoundNearest = 1,  ///< halves up
  kRoundUp = 2,
  kRoundPixelCentre = 3,
  kRoundNearestDown = 4,  ///< halves down
  kRoundOutward = 5,
  kRoundInward = 6,
  kRoundDownExclusive = 7,
};

/// Maps coordinates of a source rectangle onto a destination rectangle, axis
/// by axis. Eight 32-bit words: source origin, destination origin, source
/// size, destination size (each a VPoint).
class Scaling {
 public:
  /// Uninitialised words, for records in caller memory that are filled later.
  Scaling() = default;
  Scaling(const VRect& source, const VRect& destination);

  bool IsIdentity() const;
  void Get(VRect& source, VRect& destination) const;

  /// a * c / b rounded by r, with 64-bit intermediates; see the source for the limits.
  static int32_t ScaleCoord(int32_t a, int32_t b, int32_t c, Rounding r);
  /// x scaled from the source to the destination on axis (0 vertical, else horizontal).
  int32_t ScaleCoord(int32_t x, int8_t axis, Rounding r) const;
  void ScalePoint(const VPoint& in, VPoint& out, Rounding r) const;
  /// Writes nothing for a rounding outside 0..7.
  void ScaleRect(const VRect& in, VRect& out, Rounding r) const;

 private:
  VPoint fSourceOrigin;
  VPoint fDestinationOrigin;
  VPoint fSourceSize;
  VPoint fDestinationSize;
};

/// The point in 1/32 pixel: floor(32 * x + 0.5) per axis, clamped.
VPoint FloatPointToVQFixedPoint(const FloatPoint& p);

/// -1, 0 or 1 as the 64-bit product a*b is below, equal to or above c*d.
int32_t ABvsCD(int32_t a, int32_t b, int32_t c, int32_t d);

/// a + (b - a) * t for a 30-bit fraction t, halves toward positive infinity, clamped.
int32_t Interpolate(int32_t a, int32_t b, uint32_t t);

/// De Casteljau split of one coordinate of a cubic at fraction t. p1 and p2
/// become the left piece's second and the right piece's third control value.
void SplitCubic(int32_t p0, int32_t& p1, int32_t& leftP2, int32_t& middle, int32_t& rightP1, int32_t& p2,
                int32_t p3, uint32_t t);

/// Cuts each of count chained cubics (3 * count + 1 points) where its vertical
/// (SplitCubicsV) or horizontal (SplitCubicsH) coordinate turns. The output
/// must hold 9 * count + 1 points; outCount receives the number of cubics.
void SplitCubicsV(const VPoint* in, int16_t count, VPoint* out, int16_t& outCount);
void SplitCubicsH(const VPoint* in, int16_t count, VPoint* out, int16_t& outCount);
