//===- framework/runtime/CRect.h - Rectangles --------------------------------===//
//
// CRectT: left, top, right, bottom; right and bottom are exclusive, so the
// width is right - left. Empty when left >= right or top >= bottom. CRectL
// is the rectangle over 32-bit integers.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CRECT_H
#define FRAMEWORK_RUNTIME_CRECT_H

#include <algorithm>
#include <cstdint>

#include "framework/runtime/CPoint.h"

namespace Tarvo {

template <class T> struct CRectT {
  T left{};
  T top{};
  T right{};
  T bottom{};

  constexpr CRectT() = default;
  constexpr CRectT(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

  constexpr T Width() const { return right - left; }
  constexpr T Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
  constexpr CPointT<T> TopLeft() const { return {left, top}; }
  /// True when the pixel whose top-left corner is p lies inside.
  constexpr bool Contains(const CPointT<T>& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr void Offset(T dx, T dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }

  /// Places a width x height rectangle so that point lies at the fractions
  /// (fx, fy) of it.
  void Set(const CPointT<T>& point, T width, T height, double fx, double fy,
           RoundFn round = NoRound) {
    left = point.x - ConvertT<T>(static_cast<double>(width) * fx, round);
    top = point.y - ConvertT<T>(static_cast<double>(height) * fy, round);
    right = left + width;
    bottom = top + height;
  }
  /// The point at the fractions (fx, fy) of the rectangle.
  CPointT<T> XY(double fx, double fy, RoundFn round = NoRound) const {
    return {ConvertT<T>(left + static_cast<double>(right - left) * fx, round),
            ConvertT<T>(top + static_cast<double>(bottom - top) * fy, round)};
  }

  /// The intersection; (0, 0, 0, 0) when empty.
  friend constexpr CRectT operator&(const CRectT& a, const CRectT& b) {
    CRectT r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom));
    return r.IsEmpty() ? CRectT() : r;
  }
  friend constexpr bool operator==(const CRectT&, const CRectT&) = default;
};

class CRectL : public CRectT<int32_t> {
public:
  constexpr CRectL() = default;
  constexpr CRectL(int32_t l, int32_t t, int32_t r, int32_t b) : CRectT(l, t, r, b) {}
  constexpr CRectL(const CRectT<int32_t>& r) : CRectT(r) {} // NOLINT: a CRectL is one
  /// Widens the drawing system's rectangle.
  explicit constexpr CRectL(const plat::Rect& r) : CRectT(r.left, r.top, r.right, r.bottom) {}

  /// The drawing system's rectangle: the low 16 bits of each coordinate.
  constexpr plat::Rect ToOS() const {
    return {Cut16(top), Cut16(left), Cut16(bottom), Cut16(right)};
  }
};

} // namespace Tarvo

#endif
