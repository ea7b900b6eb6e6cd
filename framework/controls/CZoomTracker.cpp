//===- framework/controls/CZoomTracker.cpp - Drag out a rectangle to zoom -===//
#include "framework/controls/CZoomTracker.h"

#include <algorithm>

#include "framework/drawing/CSystemPort.h"
#include "framework/views/CView.h"

namespace Tarvo {
namespace {

// Tracks a drag as two rectangles: fZoomRect, the result that outlives the track, and fMarquee,
// the outline to show. TrackBegin sets both at the press, then TrackChange recomputes them from
// the press and current points and repaints where the outline was and now is. DrawView draws the
// view first and lays the outline over it, while TrackIdle moves only the pattern and redraws the
// outline alone.
CRectL Intersect(const CRectL& a, const CRectL& b) {
  const CRectL r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
  return r.IsEmpty() ? CRectL() : r;
}

// An empty rectangle counts as nothing, so its coordinates can't stretch the area to repaint.
CRectL ZoomTrackerUnion(const CRectL& a, const CRectL& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  return CRectL(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

} // namespace

CTexture CZoomTracker::MarqueeTexture(long phase) {
  static const uint8_t kRows[8] = {0x87, 0xC3, 0xE1, 0xF0, 0x78, 0x3C, 0x1E, 0x0F};
  uint32_t first = 0, second = 0;
  for (int i = 0; i < 4; ++i) {
    // The mask wraps the row index: phase 1 reads rows 1 to 4 into first, then rows 5, 6, 7 and 0
    // into second.
    first = (first << 8) | kRows[(phase + i) & 7];
    second = (second << 8) | kRows[(phase + i + 4) & 7];
  }
  return CTexture(first, second);
}

CZoomTracker::CZoomTracker(CView& view, uint32_t options)
    : CTracker(&view, options), fLastStep(CSystemTime::Now()) {}

bool CZoomTracker::TrackBegin() {
  const CPointL p = StartClick().Where();
  fZoomRect = fMarquee = CRectL(p.x, p.y, p.x, p.y);
  return true;
}

void CZoomTracker::Repaint(const CRectL& area) {
  CSystemPort* port = fView->GetPort();
  const CRectL clipped = Intersect(area, fSavedClip.GetBounds());
  if (port == nullptr || clipped.IsEmpty())
    return;
  const CRegion region(fSavedClip, CRegion(clipped), CRegion::IntersectF);
  if (region.IsEmpty())
    return;
  port->SetClipRegion(region);
  fView->PaintView(region);
}

bool CZoomTracker::TrackChange(bool, bool) {
  const CPointL a = StartClick().Where(), m = CurrentState().Where();
  // The + 1 takes in the pixel under the larger coordinate: a press at (10, 10) with the mouse at
  // (4, 12) gives (4, 10, 11, 13).
  fZoomRect = CRectL(std::min(a.x, m.x), std::min(a.y, m.y), std::max(a.x, m.x) + 1,
                     std::max(a.y, m.y) + 1);
  const CRectL old = fMarquee;
  fMarquee = fZoomRect;
  if (!(old == fMarquee))
    Repaint(ZoomTrackerUnion(old, fMarquee));
  return true;
}

void CZoomTracker::DrawView(const CRegion& region) {
  CSystemPort* port = fView->GetPort();
  CPointL origin;
  CRegion clip;
  if (port != nullptr)
    port->GetOriginAndClip(origin, clip);
  // The qualified call runs CView's own drawing without virtual dispatch. The origin and clip
  // saved above are put back afterwards, so the outline doesn't depend on what that drawing left
  // in the port.
  fView->CView::DrawView(region);
  if (port != nullptr)
    port->SetOriginAndClip(origin, clip);
  DrawMarquee(fMarquee, region);
}

void CZoomTracker::DrawMarquee(const CRectL& rect, const CRegion& region) {
  CSystemPort* port = fView->GetPort();
  if (port == nullptr)
    return;
  CRectL b = region.GetBounds();
  // Clamping to two pixels outside the region keeps cut-off edges out of sight: with a region
  // ending at 100, a right side of 5000 becomes 102 and its one-pixel edge falls at 101. A
  // rectangle wholly beyond one side collapses to empty.
  b = CRectL(b.left - 2, b.top - 2, b.right + 2, b.bottom + 2);
  const CRectL r(std::clamp(rect.left, b.left, b.right), std::clamp(rect.top, b.top, b.bottom),
                 std::clamp(rect.right, b.left, b.right), std::clamp(rect.bottom, b.top, b.bottom));
  if (r.IsEmpty())
    return;
  port->Frame(r, CRectL(1, 1, 1, 1), CBrush(MarqueeTexture(fPhase), kDrawMode_Copy));
}

bool CZoomTracker::TrackIdle(const CSystemTime& now) {
  // Animated only for a caller that asked for idle events.
  if (!(Flags() & kIdleEvents) || now.Seconds() - fLastStep.Seconds() < 0.05)
    return true;
  fPhase = (fPhase + 1) % 8;
  fLastStep = now;
  if (CSystemPort* port = fView->GetPort()) {
    port->SetClipRegion(fSavedClip);
    DrawMarquee(fMarquee, fSavedClip);
  }
  return true;
}

void CZoomTracker::TrackEnd(bool) {
  const CRectL old = fMarquee;
  // Emptied before the repaint, because DrawMarquee draws nothing for an empty rectangle.
  fMarquee = CRectL();
  Repaint(old);
}

void CZoomTracker::OffsetLocalCoordinates(int32_t dx, int32_t dy) {
  fZoomRect.Offset(dx, dy);
  fMarquee.Offset(dx, dy);
}

} // namespace Tarvo
