//===- framework/runtime/CPoint.h - Points and number conversion -----------===//
//
// Points in screen pixels, x growing to the right and y downward: CPointT
// over any coordinate type, CPointL over 32-bit integers and CPointF over
// 32-bit floats.
//
// ConvertT turns one number type into another: float to integer truncates
// toward zero; the form with a rounding function applies it first (in
// double) and then truncates. Operations that scale take such a function
// last; NoRound (the identity) gives truncation.
//
// The drawing system's point is (v, h) in 16 bits: converting to it keeps
// the low 16 bits of each coordinate, converting back widens them again.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPOINT_H
#define FRAMEWORK_RUNTIME_CPOINT_H

#include <cstdint>

#include "platform/geom/PlatGeom.h"

namespace Tarvo {

using RoundFn = double (*)(double);
/// The identity rounding: the conversion then truncates toward zero.
inline double NoRound(double x) { return x; }

template <class To, class From> constexpr To ConvertT(From x) { return static_cast<To>(x); }
template <class To> To ConvertT(double x, RoundFn round) { return static_cast<To>(round(x)); }

/// The low 16 bits of a coordinate, as the drawing system keeps it.
constexpr int16_t Cut16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

template <class T> struct CPointT {
  T x{};
  T y{};

  constexpr CPointT() = default;
  constexpr CPointT(T px, T py) : x(px), y(py) {}

  constexpr CPointT& operator+=(const CPointT& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr CPointT& operator-=(const CPointT& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  friend constexpr CPointT operator+(CPointT a, const CPointT& b) { return a += b; }
  friend constexpr CPointT operator-(CPointT a, const CPointT& b) { return a -= b; }
  friend constexpr bool operator==(const CPointT&, const CPointT&) = default;
};

class CPointF;

class CPointL : public CPointT<int32_t> {
public:
  constexpr CPointL() = default;
  constexpr CPointL(int32_t px, int32_t py) : CPointT(px, py) {}
  constexpr CPointL(const CPointT<int32_t>& p) : CPointT(p) {} // NOLINT: a CPointL is one
  /// Each coordinate truncated toward zero.
  explicit CPointL(const CPointF& p);
  /// Widens the drawing system's point (x from h, y from v).
  explicit constexpr CPointL(const plat::Point& p) : CPointT(p.h, p.v) {}

  /// The drawing system's point: the low 16 bits of each coordinate.
  constexpr plat::Point ToOS() const { return {Cut16(y), Cut16(x)}; }
};

class CPointF : public CPointT<float> {
public:
  constexpr CPointF() = default;
  constexpr CPointF(float px, float py) : CPointT(px, py) {}
  constexpr CPointF(const CPointT<float>& p) : CPointT(p) {} // NOLINT: a CPointF is one
  explicit constexpr CPointF(const CPointL& p)
      : CPointT(static_cast<float>(p.x), static_cast<float>(p.y)) {}
};

inline CPointL::CPointL(const CPointF& p)
    : CPointT(ConvertT<int32_t>(p.x), ConvertT<int32_t>(p.y)) {}

} // namespace Tarvo

#endif
