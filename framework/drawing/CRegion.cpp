//===- framework/drawing/CRegion.cpp - Owned regions -----------------------===//
#include "framework/drawing/CRegion.h"

#include "framework/support/CException.h"

namespace Tarvo {
namespace {

// QDError reports on the latest platform call, so this has to run straight after the call it
// checks.
void Check() {
  if (const int16_t err = plat::QDError(); err != 0)
    RSThrow(err);
}

} // namespace

plat::RgnHandle CRegion::Rgn_Allocate() {
  plat::RgnHandle r = plat::NewRgn();
  RSThrowQDNull(r);
  return r;
}

void CRegion::Rgn_Copy(plat::RgnHandle from, plat::RgnHandle to) {
  plat::CopyRgn(from, to);
  Check();
}

CRegion::CRegion() : fRgn(Rgn_Allocate()) {}

CRegion::CRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) : fRgn(Rgn_Allocate()) {
  try {
    // The destructor doesn't run for an object whose constructor throws, so the new handle is
    // freed here. The copy and set-operation constructors do the same.
    SetRectangle(left, top, right, bottom);
  } catch (...) {
    plat::DisposeRgn(fRgn);
    throw;
  }
}

CRegion::CRegion(const CRectL& r) : CRegion(r.left, r.top, r.right, r.bottom) {}

CRegion::CRegion(const CRegion& other) : fRgn(Rgn_Allocate()) {
  try {
    Rgn_Copy(other.fRgn, fRgn);
  } catch (...) {
    plat::DisposeRgn(fRgn);
    throw;
  }
}

CRegion::CRegion(const CRegion& a, const CRegion& b, SetOp op) : fRgn(Rgn_Allocate()) {
  try {
    op(a, b, *this);
  } catch (...) {
    plat::DisposeRgn(fRgn);
    throw;
  }
}

CRegion::~CRegion() { plat::DisposeRgn(fRgn); }

CRegion& CRegion::operator=(const CRegion& other) {
  if (this != &other)
    Rgn_Copy(other.fRgn, fRgn);
  return *this;
}

// Copies the shape into the region's own handle; the caller keeps ownership of rgn.
CRegion& CRegion::operator=(plat::RgnHandle rgn) {
  Rgn_Copy(rgn, fRgn);
  return *this;
}

CRegion& CRegion::SetRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  plat::SetRectRgn(fRgn, Cut16(left), Cut16(top), Cut16(right), Cut16(bottom));
  Check();
  return *this;
}

CRegion& CRegion::SetEmpty() {
  plat::SetEmptyRgn(fRgn);
  return *this;
}

// Fits the SetOp parameter of the constructor, and out may be one of the inputs, as in SetGrid.
// The answer tells whether the result is non-empty; a platform error throws.
bool CRegion::UnionF(const CRegion& a, const CRegion& b, CRegion& out) {
  plat::UnionRgn(a.fRgn, b.fRgn, out.fRgn);
  Check();
  return !out.IsEmpty();
}

bool CRegion::IntersectF(const CRegion& a, const CRegion& b, CRegion& out) {
  plat::SectRgn(a.fRgn, b.fRgn, out.fRgn);
  Check();
  return !out.IsEmpty();
}

// Order matters: the result is a with b taken away.
bool CRegion::DifferenceF(const CRegion& a, const CRegion& b, CRegion& out) {
  plat::DiffRgn(a.fRgn, b.fRgn, out.fRgn);
  Check();
  return !out.IsEmpty();
}

bool CRegion::XOrF(const CRegion& a, const CRegion& b, CRegion& out) {
  plat::XorRgn(a.fRgn, b.fRgn, out.fRgn);
  Check();
  return !out.IsEmpty();
}

// RectInRgn is true when the rectangle and the region share some area; r need not lie wholly
// inside.
bool CRegion::Contains(const CRectL& r) const {
  plat::Rect os = r.ToOS();
  return plat::RectInRgn(&os, fRgn);
}

bool CRegion::Contains(const CPointL& p) const { return plat::PtInRgn(p.ToOS(), fRgn); }

// Positive amounts shrink the region, negative ones grow it.
CRegion& CRegion::Inset(int32_t dx, int32_t dy) {
  plat::InsetRgn(fRgn, Cut16(dx), Cut16(dy));
  Check();
  return *this;
}

CRegion& CRegion::Offset(int32_t dx, int32_t dy) {
  plat::OffsetRgn(fRgn, Cut16(dx), Cut16(dy));
  return *this;
}

void CRegion::GetBounds(CRectL& r) const {
  plat::Rect os;
  plat::GetRegionBounds(fRgn, &os);
  r = CRectL(os);
}

CRegion& CRegion::SetLoc(const CPointL& point, double fx, double fy, RoundFn round) {
  // Moves the region so that the spot XY picks from its bounds lands on point: if XY answers (20,
  // 15) and point is (100, 50), the shift is (80, 35).
  CPointL at = GetBounds().XY(fx, fy, round);
  return Offset(point.x - at.x, point.y - at.y);
}

CRegion& CRegion::SetGrid(const CPointL& origin, const CPointL& count, const CPointL& size,
                          const CPointL& gap) {
  SetEmpty();
  if (count.x <= 0 || count.y <= 0)
    return *this;
  CRegion cell;
  for (int32_t i = 0; i < count.y; ++i)
    for (int32_t j = 0; j < count.x; ++j) {
      // The gap lies between cells only: with origin 10, size 20 and gap 5, the columns span 10 to
      // 30, 35 to 55, 60 to 80.
      int32_t left = origin.x + (size.x + gap.x) * j;
      int32_t top = origin.y + (size.y + gap.y) * i;
      cell.SetRectangle(left, top, left + size.x, top + size.y);
      UnionF(*this, cell, *this);
    }
  return *this;
}

CRegion& CRegion::SetFrame(const CRectL& outer, const CRectL& inner) {
  SetRectangle(outer);
  CRegion hole(inner);
  DifferenceF(*this, hole, *this);
  return *this;
}

void CRegion::RecordPolygon(const plat::Point* points, std::size_t count) {
  // The old shape is dropped first, and a failed build is cleared again before the throw, so the
  // region ends up empty, not half built.
  SetEmpty();
  int16_t err = plat::PolyRgn(fRgn, points, count);
  if (err != 0) {
    SetEmpty();
    RSThrow(err);
  }
}

CRegion& CRegion::SetTriangle(const CRectL& r, ECorner corner) {
  const int16_t l = Cut16(r.left), t = Cut16(r.top), rt = Cut16(r.right), b = Cut16(r.bottom);
  auto pt = [](int32_t x, int32_t y) { return plat::Point{Cut16(y), Cut16(x)}; };
  plat::Point v[3];
  // The right angle sits in the named corner. For the two right-hand corners the other two
  // vertices move out by one: in a rectangle from (0, 0) to (10, 10), top right gives (10, 0),
  // (-1, 0), (10, 11). An unknown corner gives three equal points, which enclose nothing.
  switch (corner) {
  case kCorner_TopLeft: v[0] = pt(l, t), v[1] = pt(rt, t), v[2] = pt(l, b); break;
  case kCorner_TopRight: v[0] = pt(rt, t), v[1] = pt(l - 1, t), v[2] = pt(rt, b + 1); break;
  case kCorner_BottomLeft: v[0] = pt(l, b), v[1] = pt(rt, b), v[2] = pt(l, t); break;
  case kCorner_BottomRight: v[0] = pt(rt, b), v[1] = pt(l - 1, b), v[2] = pt(rt, t - 1); break;
  default: v[0] = v[1] = v[2] = plat::Point{}; break;
  }
  RecordPolygon(v, 3);
  return *this;
}

CRegion& CRegion::SetTriangle(const CPointL& point, int32_t size, EDirection direction) {
  const int32_t x = point.x, y = point.y, s = size;
  switch (direction) {
  // In the diagonal cases the right angle sits at point and the triangle spreads from there in the
  // named direction.
  case kDirection_DownRight: return SetTriangle(CRectL(x, y, x + s, y + s), kCorner_TopLeft);
  case kDirection_DownLeft: return SetTriangle(CRectL(x - s, y, x, y + s), kCorner_TopRight);
  case kDirection_UpLeft: return SetTriangle(CRectL(x - s, y - s, x, y), kCorner_BottomRight);
  case kDirection_UpRight: return SetTriangle(CRectL(x, y - s, x + s, y), kCorner_BottomLeft);
  default: break;
  }
  auto pt = [](int32_t px, int32_t py) { return plat::Point{Cut16(py), Cut16(px)}; };
  plat::Point v[4];
  std::size_t n = 4;
  // In the straight cases the tip is at point and the body lies behind it. Up from (10, 10) with
  // size 4 gives (10, 10), (6, 14), (14, 14). Left and right need a fourth vertex because their
  // tip is an edge one unit high.
  switch (direction) {
  case kDirection_Left:
    v[0] = pt(x, y), v[1] = pt(x + s, y - s), v[2] = pt(x + s, y + s + 1), v[3] = pt(x, y + 1);
    break;
  case kDirection_Up:
    v[0] = pt(x, y), v[1] = pt(x - s, y + s), v[2] = pt(x + s, y + s);
    n = 3;
    break;
  case kDirection_Right:
    v[0] = pt(x + 1, y + 1), v[1] = pt(x + 1 - s, y + 1 - s), v[2] = pt(x + 1 - s, y + s),
    v[3] = pt(x + 1, y);
    break;
  default:
    v[0] = pt(x, y + 1), v[1] = pt(x - s, y + 1 - s), v[2] = pt(x + s, y + 1 - s);
    n = 3;
    break;
  }
  RecordPolygon(v, n);
  return *this;
}

plat::RgnHandle CRegion::GetOSRgn(plat::RgnHandle rgn) const {
  // Null asks for a new handle, which the caller then owns; it is freed here only if the copy
  // fails. A handle passed in is overwritten and returned, and stays the caller's even on a throw.
  // Either way the caller gets a copy, never fRgn itself.
  if (rgn == nullptr) {
    rgn = Rgn_Allocate();
    try {
      Rgn_Copy(fRgn, rgn);
    } catch (...) {
      plat::DisposeRgn(rgn);
      throw;
    }
    return rgn;
  }
  Rgn_Copy(fRgn, rgn);
  return rgn;
}

} // namespace Tarvo
