//===- framework/controls/CZoomTracker.h - Drag out a rectangle to zoom --===//
//
// A tracker that drags out a rectangle between the press and the mouse
// (normalised, the pixel under the mouse included) and shows it as an
// outline of moving diagonal bands. The bands move one row a step from
// the loop's idle calls, at most every 0.05 s, so they only move when the
// options ask for idle events. The outline is gone after the track ends
// or is cancelled; GetZoomRect keeps the last rectangle either way.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CZOOMTRACKER_H
#define FRAMEWORK_CONTROLS_CZOOMTRACKER_H

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

class CZoomTracker : public CTracker {
public:
  CZoomTracker(CView& view, uint32_t options);

  void OffsetLocalCoordinates(int32_t dx, int32_t dy) override;
  void DrawView(const CRegion& region) override;
  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  bool TrackIdle(const CSystemTime& now) override;
  void TrackEnd(bool cancelled) override;

  virtual void GetZoomRect(CRectL& rect) const { rect = fZoomRect; }
  virtual void DrawMarquee(const CRectL& rect, const CRegion& region);

  const CRectL& Marquee() const { return fMarquee; }
  long Phase() const { return fPhase; }
  /// The outline's texture at a phase (0 to 7).
  static CTexture MarqueeTexture(long phase);

private:
  /// Repaints the visible part of area.
  void Repaint(const CRectL& area);

  CRectL fZoomRect;
  CRectL fMarquee;
  CSystemTime fLastStep;
  long fPhase = 0;
};

} // namespace Tarvo

#endif
