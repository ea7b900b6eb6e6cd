// Contexts: the root of a view tree and its one invalid region.
#include "framework/views/CContext.h"

#include "framework/drawing/CSystemPort.h"
#include "framework/drawing/CWindowPort.h"

namespace Tarvo {

// Collects what the view tree still has to repaint in one region, in port coordinates, and paints
// it on request. Invalidating adds to the region and validating subtracts from it; UpdateView
// limits an update to the part that shows, and UpdateContext clips the port and paints. While the
// context is not visible, each of these empties the region instead, so nothing pending outlasts a
// call made in that state.
CContext::CContext(CMessenger* supervisor, CSystemPort& port, const CRectL& frame,
                   uint32_t options, CObjID id)
    : CView(supervisor, nullptr, frame, options, kBind_Sizeable | kBind_PinTopLeft, 0, 0, id) {
  SetContextAndPort(this, &port);
  // An off-screen tree is seen and capable from the start; a window keeps
  // these bits itself as its system window comes and goes.
  SetBit(kSeen | kCapable, true);
  UpdateTargeting();
}

// The children go here, while fInvalid and this class's overrides still exist; by the time the
// base destructor runs, both are gone.
CContext::~CContext() { DeleteAllChildren(); }

CPointL CContext::LocalToPortOffset() const { return fLocation - fView.TopLeft(); }

void CContext::GetEnclosureBounds(CRectL& rect) const {
  if (fPort != nullptr)
    fPort->GetPortBounds(rect);
  else
    rect = CRectL();
}

void CContext::GetVisibleView(CRegion& r) const {
  if (auto* window = dynamic_cast<CWindowPort*>(fPort)) {
    window->GetVisibleRegion(r);
  } else {
    CRectL bounds;
    GetEnclosureBounds(bounds);
    r = bounds;
  }
  // Both branches give port coordinates but fView is local, so the conversion has to come before
  // the intersection.
  PortToLocal(r);
  RgnSect(r, CRegion(fView));
}

void CContext::OrientAndClipAll() {
  Orient();
  ClipView();
}

void CContext::GetContextInvalid(CRegion& region) const {
  if (IsVisible())
    region = fInvalid;
  else
    region.SetEmpty();
}

void CContext::ValidateContext(const CRegion& region) {
  if (IsVisible())
    RgnDiff(fInvalid, region);
  else
    fInvalid.SetEmpty();
}

void CContext::InvalidateContext(const CRegion& region) {
  if (IsVisible())
    RgnUnion(fInvalid, region);
  else
    fInvalid.SetEmpty();
}

void CContext::UpdateContext(const CRegion& region) {
  if (!IsVisible()) {
    fInvalid.SetEmpty();
    return;
  }
  CRegion r;
  GetContextInvalid(r);
  RgnSect(r, region);
  if (r.IsEmpty() || fPort == nullptr)
    return;
  CRegion c(r);
  // Subtracted before painting, so that what PaintView itself invalidates is not removed by this
  // step.
  ValidateContext(r);
  PortToLocal(c);
  Orient();
  fPort->SetClipRegion(c);
  try {
    PaintView(c);
  } catch (...) {
    fPort->SetDefaults();
    throw;
  }
  fPort->SetDefaults();
}

void CContext::UpdateView() {
  CRegion r;
  GetVisibleView(r);
  LocalToPort(r);
  UpdateContext(r);
  // Also drops invalid parts outside the visible view, which UpdateContext leaves alone; a throw
  // from painting skips this.
  fInvalid.SetEmpty();
}

void CContext::SetVacant() {
  fInvalid.SetEmpty();
  CView::SetVacant();
}

} // namespace Tarvo
