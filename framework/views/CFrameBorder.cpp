// The focus-ring border.
#include "framework/views/CFrameBorder.h"

#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

namespace {

CRectL Grown(const CRectL& r, int32_t by) {
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

} // namespace

void CFrameBorder::GetBorderRegion(CRegion& region, const CRectL& view) const {
  region = Grown(view, kRingThickness);
}

void CFrameBorder::GetFrameRegion(CRegion& region, const CRectL& view) const {
  region.SetFrame(Grown(view, kRingThickness), view);
}

void CFrameBorder::Draw(const CRegion& region, const CRectL& view) {
  CPane* pane = Owner();
  CSystemPort* port = pane != nullptr ? pane->GetPort() : nullptr;
  if (port == nullptr)
    return;
  CRegion ring;
  GetFrameRegion(ring, view);
  RgnSect(ring, region);
  if (ring.IsEmpty())
    return;
  port->EraseRegion(ring, pane->GetEraser(nullptr));
  port->DrawThemeFrame(view, kThemeFrame_Focus, 0, false);
}

} // namespace Tarvo
