//===- framework/controls/CZoomPane.cpp - A scale pane that zooms --------===//
#include "framework/controls/CZoomPane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/controls/CSystemButton.h"
#include "framework/controls/CZoomTracker.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"

namespace Tarvo {
namespace {

// Keeps one zoom factor for both axes and turns it into the scale of the underlying scale pane.
// Steps, dragged rectangles and fitting to the view pass through SetZoom, which clamps to the
// effective limits, sets the scale and reports through ZoomChanged. SetPrintSize and
// ScaleToFitInView change the scale directly and then copy it back into fZoom, which has to agree
// with it. Anchors are points in base coordinates, taken before the scale changes.
double ZoomPaneFloor(double v) { return std::floor(v); }

bool SpaceOnButton() { return dynamic_cast<CSystemButton*>(CMessenger::Bullseye()) != nullptr; }

} // namespace

// IncZoom and DecZoom rely on the ascending order and on 18 being the last index. Steps beyond the
// limits do no harm, as SetZoom clamps them.
const double CZoomPane::kZoomSteps[19] = {0.001,   0.005, 0.01,    0.025, 0.0625, 0.125, 0.25,
                                          1.0 / 3, 0.5,   2.0 / 3, 1,     2,      3,     4,
                                          6,       8,     10,      12,    16};

CZoomPane::CZoomPane(CView& parent, CExpressView& view)
    : CScalePane(parent, view), fZoom(YvoZoom(view, 1)),
      fZoomMin(YvoZoomMin(view, 0.0625)),
      fZoomMax(YvoZoomMax(view, 16)), fEffectiveMin(fZoomMin),
      fEffectiveMax(fZoomMax) {
  CalculatePreviewBounds();
  UpdateZoom();
  // The scale follows the starting zoom (SetZoom skips an unchanged zoom).
  if (Scale().x != fZoom || Scale().y != fZoom) {
    const CScaleXY scale(fZoom, fZoom);
    CScalePane::SetScale(nullptr, &scale, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
  }
}

CZoomPane::CZoomPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                     const CRectL& base, CObjID id, double zoomMin, double zoomMax)
    : CScalePane(parent, frame, options, binding, base, CScaleXY(1, 1), CScaleXY(72, 72),
                 CScaleXY(72, 72), id),
      fZoomMin(zoomMin), fZoomMax(zoomMax), fEffectiveMin(zoomMin), fEffectiveMax(zoomMax) {
  CalculatePreviewBounds();
  UpdateZoom();
}

void CZoomPane::SetZoom(double zoom, const CPointL* anchor) {
  // NaN fails both comparisons and would reach the scale unclamped, so it is tested for explicitly
  // and becomes the minimum.
  if (std::isnan(zoom) || zoom < fEffectiveMin)
    zoom = fEffectiveMin;
  else if (zoom > fEffectiveMax)
    zoom = fEffectiveMax;
  if (zoom == fZoom)
    return;
  fZoom = zoom;
  const CScaleXY scale(zoom, zoom);
  SetScale(nullptr, &scale, nullptr, nullptr, anchor, 0.5, 0.5, NoRound);
  ZoomChanged();
}

void CZoomPane::IncZoom(const CPointL* anchor) {
  if (!(fZoom < fEffectiveMax))
    return;
  double step = kZoomSteps[18];
  for (double s : kZoomSteps)
    if (s > fZoom) {
      step = s;
      break;
    }
  SetZoom(step, anchor);
}

void CZoomPane::DecZoom(const CPointL* anchor) {
  if (!(fZoom > fEffectiveMin))
    return;
  // Searching from the top makes the first smaller step also the nearest one: 0.4 goes to 1/3, and
  // 1 goes to 2/3.
  double step = kZoomSteps[0];
  for (int i = 18; i >= 0; --i)
    if (kZoomSteps[i] < fZoom) {
      step = kZoomSteps[i];
      break;
    }
  SetZoom(step, anchor);
}

// The scale pane's own limits can only narrow the configured ones: the larger minimum and the
// smaller maximum win. The last call applies the new limits to the current zoom and does nothing
// if it still lies within them.
void CZoomPane::UpdateZoom() {
  fEffectiveMin = std::max(fZoomMin, MaxScaleOf(1));
  fEffectiveMax = std::min(fZoomMax, MinScaleOf(ScrollingMovesView() ? 32000 : 0x3FFFFFFF));
  SetZoom(fZoom, nullptr);
}

double CZoomPane::GetFitZoom() const {
  const CRectL v = View();
  const int32_t m = FitCushion();
  return std::min(XScaleOf(v.Width() - 2 * m), YScaleOf(v.Height() - 2 * m));
}

// The scale that fits the whole bounds is multiplied by how many times the rectangle goes into
// them: one 100 wide in bounds 400 wide needs four times that scale. The smaller result of the two
// axes is used, so that both sides fit. An empty rectangle is refused before anything is divided
// by its size.
void CZoomPane::BoundsZoom(const CRectL& rect, bool onlyIfBigger) {
  if (rect.IsEmpty())
    return;
  const CPointL centre(static_cast<int32_t>(ZoomPaneFloor(rect.left + 0.5 * rect.Width())),
                       static_cast<int32_t>(ZoomPaneFloor(rect.top + 0.5 * rect.Height())));
  const CPointL anchor = LocalToBase(centre, ZoomPaneFloor);
  const CRectL b = Bounds(), v = View();
  const int32_t m = FitCushion();
  const double zx = double(b.Width()) / rect.Width() * XScaleOf(v.Width() - 2 * m);
  const double zy = double(b.Height()) / rect.Height() * YScaleOf(v.Height() - 2 * m);
  const double z = std::min(zx, zy);
  if (onlyIfBigger && z > 1)
    return;
  SetZoom(z, &anchor);
}

void CZoomPane::FitZoom() { BoundsZoom(Bounds(), false); }

void CZoomPane::FitIfBigger() { BoundsZoom(Bounds(), true); }

// SetZoom would return early if the zoom were already 1, so the scale is set directly. The limits
// are worked out anew afterwards, which may clamp the zoom and call ZoomChanged a second time.
void CZoomPane::SetPrintSize(bool on) {
  if (on == fPrintSize)
    return;
  fPrintSize = on;
  const CScaleXY one(1, 1), print(72, 72);
  const CScaleXY own = BaseResolution();
  SetScale(nullptr, &one, on ? &print : &own, nullptr, nullptr, 0.5, 0.5, NoRound);
  fZoom = Scale().x;
  ZoomChanged();
  UpdateZoom();
}

// Leaving print size already resets the scale to 1; the second call serves a pane that was not in
// print size, where the first returns early.
void CZoomPane::SetActualPixels() {
  SetPrintSize(false);
  SetZoom(1.0, nullptr);
}

void CZoomPane::ScaleToFitInView(bool noEnlarging) {
  CScalePane::ScaleToFitInView(noEnlarging);
  fZoom = Scale().x;
  ZoomChanged();
}

void CZoomPane::PostSetScale() {
  CScalePane::PostSetScale();
  CalculatePreviewBounds();
}

// The preview keeps the shape of the bounds but is no larger than the base rectangle. Bounds of
// 800 by 400 over a base of 400 by 300 give r = 2 and fitW = 600; the base is narrower than that,
// so the result is 400 by 200. Empty bounds give a zero size and skip the division.
void CZoomPane::CalculatePreviewBounds() {
  const CRectL b = Bounds(), base = BaseRect();
  long w = b.Width(), h = b.Height();
  if (w <= 0 || h <= 0)
    w = h = 0;
  const long W = base.Width(), H = base.Height();
  if (w > 0 && h > 0 && (W < w || H < h)) {
    const double r = double(w) / h;
    const long fitW = std::lround(H * r), fitH = std::lround(W / r);
    if (W >= fitW) {
      w = fitW;
      h = H;
    } else {
      w = W;
      h = fitH;
    }
  }
  fPreviewBounds = CRectL(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

void CZoomPane::DrawBackground(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  port->FillRegion(region, CDrawTools::Brush(Brush_Workspace));
  const CRectL b = Bounds();
  if (!b.IsEmpty())
    port->StrokeRect(CRectL(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1),
                     CPen(CColor(0x000000), 1, 1));
}

void CZoomPane::DrawBounds(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->FillRegion(region, CDrawTools::Brush(Brush_White));
}

// The tests have to agree with those in Click, so that the cursor shows what a press would do.
// Option comes before Command because a click with both held zooms out.
void CZoomPane::SetCursor(const CMouseState& state) {
  const CKeyboardMod& mods = state.Modifiers();
  if (mods.Flags() & CKeyboardMod::kOption)
    MinusMagCursor().Set();
  else if (mods.Flags() & CKeyboardMod::kCommand)
    PlusMagCursor().Set();
  else if ((mods.Flags() & CKeyboardMod::kSpacebar) && !SpaceOnButton())
    HandCursor().Set();
  else
    CrossCursor().Set();
}

void CZoomPane::SetContextualCursor(const CMouseState&) { ContextualCursor().Set(); }

void CZoomPane::Click(const CMouseClick& click) {
  const uint32_t mods = click.Modifiers().Flags();
  if (mods & (CKeyboardMod::kCommand | CKeyboardMod::kOption))
    ZoomClick(click, (mods & CKeyboardMod::kOption) != 0);
  else if ((mods & CKeyboardMod::kSpacebar) && !SpaceOnButton())
    PanClick(click);
  else
    DefaultClick(click);
}

void CZoomPane::ZoomClick(const CMouseClick& click, bool out) {
  const CPointL anchor = LocalToBase(click.Where(), ZoomPaneFloor);
  if (out) {
    DecZoom(&anchor);
    return;
  }
  CZoomTracker tracker(*this, 51);
  tracker.Track(click);
  CRectL r;
  tracker.GetZoomRect(r);
  // Both sides must be 4 or less to count as a click: a drag of 3 by 4 steps in at the point
  // pressed, while one of 3 by 40 zooms to the rectangle.
  if (r.IsEmpty() || (r.Width() <= 4 && r.Height() <= 4))
    IncZoom(&anchor);
  else
    BoundsZoom(r, false);
}

void CZoomPane::PanClick(const CMouseClick& click) {
  ClosedHandCursor().Set();
  CPanner panner(this, 3);
  panner.Track(click);
}

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CZoomPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    static_cast<CPaneBuilderBase*>(CScalePane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CZoomPane(parent, view); }
};

CViewBuilderBase* CZoomPane::GetBuilder() {
  // The specialisation above has to be declared before this first use of the template for
  // CZoomPane.
  static CPaneBuilder<CZoomPane> builder("CZoomPane");
  return &builder;
}

} // namespace Tarvo
