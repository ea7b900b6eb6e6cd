//===- framework/drawing/CRegion.h - Owned regions -------------------------===//
//
// CRegion owns exactly one platform region handle (plat::RgnHandle): every
// constructor allocates one, the destructor frees it, copies copy contents;
// two regions never share a handle. Every coordinate given to a region is
// cut to its low 16 bits first (70000 arrives as 4464), so regions and the
// rectangles and offsets given to them must stay within -32768 .. 32767.
//
// Failures throw CSystemError: allocation with the drawing error (or -108),
// a copy or operation that ran out of memory with its error code.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CREGION_H
#define FRAMEWORK_DRAWING_CREGION_H

#include "framework/runtime/CRect.h"
#include "platform/rgn/PlatRgn.h"

namespace Tarvo {

/// Where a right triangle has its right angle.
enum ECorner : int32_t {
  kCorner_TopLeft = 0,
  kCorner_TopRight = 1,
  kCorner_BottomLeft = 2,
  kCorner_BottomRight = 3,
};

/// Where an arrow points (0 to 3), or which way the legs of a right
/// triangle run from its right angle (4 to 7).
enum EDirection : int32_t {
  kDirection_Left = 0,
  kDirection_Up = 1,
  kDirection_Right = 2,
  kDirection_Down = 3,
  kDirection_DownRight = 4,
  kDirection_DownLeft = 5,
  kDirection_UpLeft = 6,
  kDirection_UpRight = 7,
};

class CRegion {
public:
  using SetOp = bool (*)(const CRegion&, const CRegion&, CRegion&);

  // Construction
  CRegion();
  CRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);
  explicit CRegion(const CRectL& r);
  CRegion(const CRegion& other);
  /// Empty, then op(a, b, *this).
  CRegion(const CRegion& a, const CRegion& b, SetOp op);
  ~CRegion();

  CRegion& operator=(const CRegion& other);
  /// Copies the handle's contents; the handle stays the caller's.
  CRegion& operator=(plat::RgnHandle rgn);
  CRegion& operator=(const CRectL& r) { return SetRectangle(r); }

  // Contents
  CRegion& SetRectangle(const CRectL& r) { return SetRectangle(r.left, r.top, r.right, r.bottom); }
  CRegion& SetRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  CRegion& SetEmpty();
  bool IsEmpty() const { return plat::EmptyRgn(fRgn); }

  // Set operations: out may be a or b; true when out is not empty.
  static bool UnionF(const CRegion& a, const CRegion& b, CRegion& out);
  static bool IntersectF(const CRegion& a, const CRegion& b, CRegion& out);
  static bool DifferenceF(const CRegion& a, const CRegion& b, CRegion& out);
  static bool XOrF(const CRegion& a, const CRegion& b, CRegion& out);

  // Hit tests
  /// True when the rectangle and the region share at least one pixel.
  bool Contains(const CRectL& r) const;
  /// True when the pixel whose top-left corner is p belongs.
  bool Contains(const CPointL& p) const;

  // Geometry
  /// Shrinks by dx left and right and dy top and bottom; negative grows.
  CRegion& Inset(int32_t dx, int32_t dy);
  CRegion& Offset(int32_t dx, int32_t dy);
  void GetBounds(CRectL& r) const;
  CRectL GetBounds() const {
    CRectL r;
    GetBounds(r);
    return r;
  }
  /// Moves the region so that the point at the fractions (fx, fy) of its
  /// bounds lands on point.
  CRegion& SetLoc(const CPointL& point, double fx, double fy, RoundFn round = NoRound);

  // Shapes
  /// count.x x count.y cells of the given size, gap apart, from origin.
  CRegion& SetGrid(const CPointL& origin, const CPointL& count, const CPointL& size,
                   const CPointL& gap);
  /// outer less inner.
  CRegion& SetFrame(const CRectL& outer, const CRectL& inner);
  CRegion& SetTriangle(const CRectL& r, ECorner corner);
  CRegion& SetTriangle(const CPointL& point, int32_t size, EDirection direction);

  // Handles
  /// Copies into rgn and returns it; a null rgn gets a new handle that the
  /// caller then owns.
  plat::RgnHandle GetOSRgn(plat::RgnHandle rgn) const;
  plat::RgnHandle OSRgn() const { return fRgn; }
  static plat::RgnHandle Rgn_Allocate();
  static void Rgn_Copy(plat::RgnHandle from, plat::RgnHandle to);

private:
  void RecordPolygon(const plat::Point* points, std::size_t count);

  plat::RgnHandle fRgn;
};

} // namespace Tarvo

#endif
