//===- framework/drawing/CWindowPort.cpp - Screen and window ports ---------===//
#include "framework/drawing/CWindowPort.h"

#include "platform/theme/PlatTheme.h"

namespace Tarvo {

void CScreenPort::GetGlobalBounds(CRectL& bounds) const {
  GetPortBounds(bounds);
  const CPointL d = PortToGlobalOffset();
  bounds.Offset(d.x, d.y);
}

void CScreenPort::GlobalToDraw(CRegion& region) const {
  const CPointL d = DrawToGlobalOffset();
  region.Offset(-d.x, -d.y);
}

void CScreenPort::PortToGlobal(CRectL& rect) const {
  const CPointL d = PortToGlobalOffset();
  rect.Offset(d.x, d.y);
}

void CScreenPort::GlobalToPort(CRegion& region) const {
  const CPointL d = PortToGlobalOffset();
  region.Offset(-d.x, -d.y);
}

void CWindowPort::GetPortBounds(CRectL& bounds) const {
  plat::Rect r;
  plat::GetPortBounds(GetOSPort(), &r);
  bounds = CRectL(0, 0, r.right - r.left, r.bottom - r.top);
}

void CWindowPort::GetDrawBounds(CRectL& bounds) const {
  plat::Rect r;
  plat::GetPortBounds(GetOSPort(), &r);
  bounds = CRectL(r);
}

CPointL CWindowPort::GetGlobalOrigin() const {
  plat::CGrafPtr previous = nullptr;
  plat::GetPort(&previous);
  SetCurrent();
  plat::Rect r;
  plat::GetPortBounds(GetOSPort(), &r);
  plat::Point p{r.top, r.left};
  plat::LocalToGlobal(GetOSPort(), &p);
  plat::SetPort(previous);
  return CPointL(p);
}

void CWindowPort::GetVisibleRegion(CRegion& region) const {
  plat::GetPortVisibleRegion(GetOSPort(), region.OSRgn());
  DrawToPort(region);
}

void CWindowPort::Scroll(const CRectL& r, int32_t dx, int32_t dy, CRegion& update) {
  DefaultDrawState();
  CRegion clip;
  GetClipRegion(clip);
  CRegion area(CRegion(r), clip, &CRegion::IntersectF);
  update.SetEmpty();
  if (area.IsEmpty())
    return;
  CDeviceBracket bracket(*this);
  plat::ScrollRect(GetOSPort(), area.GetBounds().ToOS(), static_cast<int16_t>(dx),
                   static_cast<int16_t>(dy), update.OSRgn());
}

void CWindowPort::SetWindowBackground(int16_t themeBrush) {
  SetCurrent();
  plat::SetThemeBackground(GetOSPort(), themeBrush);
}

void CWindowPort::SetWindowTextColor(bool active) {
  SetCurrent();
  plat::SetThemeTextColor(GetOSPort(), active ? 1 : 2);
}

} // namespace Tarvo
