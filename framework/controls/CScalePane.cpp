//===- framework/controls/CScalePane.cpp - Scroll panes drawn at a scale --===//
#include "framework/controls/CScalePane.h"

#include <cmath>

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Rounds toward minus infinity, so a coordinate below zero lands in the unit that contains it:
// -0.5 becomes -1, where plain truncation would give 0.
double Floor(double x) { return std::floor(x); }

int32_t MapCoord(int32_t c, int32_t fromLo, int32_t fromHi, int32_t toLo, int32_t toHi,
                 RoundFn round) {
  // The differences are taken in double so that edges far apart cannot overflow int32_t. Nothing
  // is clamped: a coordinate outside the source range is extrapolated. For c = 25, a source of 0
  // to 100 and a target of 0 to 250, the ratio is 2.5 and the unrounded result 62.5, which Floor
  // makes 62.
  const double from = double(fromHi) - fromLo;
  const double ratio = from != 0 ? (double(toHi) - toLo) / from : 0.0;
  return static_cast<int32_t>(round(toLo + ratio * (double(c) - fromLo)));
}

CScaleXY LayoutScale(const CExpressView& view) {
  return {YvoScaleX(view, 1.0), YvoScaleY(view, 1.0)};
}
CScaleXY LayoutLocalResolution(const CExpressView& view) {
  return {YvoLocalResolutionX(view, 72.0), YvoLocalResolutionY(view, 72.0)};
}
CScaleXY LayoutBaseResolution(const CExpressView& view) {
  return {YvoBaseResolutionX(view, 72.0), YvoBaseResolutionY(view, 72.0)};
}

// Multiplies the same factors as the bounds made in SetScale, so the size handed to the base
// constructor fits the later ones. An extent of 100 at scale 1.5, local 144 and base 72 gives 300.
int32_t ScaledExtent(int32_t extent, double scale, double local, double base) {
  return static_cast<int32_t>(RoundF(extent * scale * local / base));
}

/// The layout's bounds size at its scale, so that the scroller sees the
/// scaled size from the start.
CPointL LayoutScaledSize(const CExpressView& view) {
  const CScaleXY scale = LayoutScale(view);
  const CScaleXY local = LayoutLocalResolution(view);
  const CScaleXY base = LayoutBaseResolution(view);
  return {ScaledExtent(YvoBoundsWidth(view), scale.x, local.x, base.x),
          ScaledExtent(YvoBoundsHeight(view), scale.y, local.y, base.y)};
}

} // namespace

CPointL MapPoint(const CPointL& p, const CRectL& from, const CRectL& to, RoundFn round) {
  return {MapCoord(p.x, from.left, from.right, to.left, to.right, round),
          MapCoord(p.y, from.top, from.bottom, to.top, to.bottom, round)};
}

// Edges are mapped one by one, not as origin plus size, so two rectangles that share an edge still
// share it after rounding.
CRectL MapRect(const CRectL& r, const CRectL& from, const CRectL& to, RoundFn round) {
  return {MapCoord(r.left, from.left, from.right, to.left, to.right, round),
          MapCoord(r.top, from.top, from.bottom, to.top, to.bottom, round),
          MapCoord(r.right, from.left, from.right, to.left, to.right, round),
          MapCoord(r.bottom, from.top, from.bottom, to.top, to.bottom, round)};
}

// Has to be declared before GetBuilder uses the type, because C++ does not allow a specialization
// after the use that would instantiate the general template.
template <> class CPaneBuilder<CScalePane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CScalePane(parent, view); }
};

CViewBuilderBase* CScalePane::GetBuilder() {
  // Built on the first call and kept until the program exits; callers get the same object each
  // time and must not delete it.
  static CPaneBuilder<CScalePane> builder("CScalePane");
  return &builder;
}

CScalePane::CScalePane(CView& parent, CExpressView& view)
    : CScrollPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_BigCoordinates,
                  YvoViewBinding(view),
                  LayoutScaledSize(view).x, LayoutScaledSize(view).y, YvoViewID(view)) {
  const CScaleXY scale = LayoutScale(view);
  const CScaleXY local = LayoutLocalResolution(view);
  const CScaleXY base = LayoutBaseResolution(view);
  // Starting from the bounds gives a fixed axis a base equal to them. Such an axis also keeps the
  // default scale and resolutions, so its effective scale is 1; the blocks below replace the
  // values of scrollable axes only.
  fBase = Bounds();
  fCushion = YvoFitInViewCushion(view, 0);
  if (XScrollable()) {
    fBase.left = 0;
    fBase.right = YvoBoundsWidth(view);
    fScale.x = scale.x;
    fBaseRes.x = base.x;
    fLocalRes.x = local.x;
  }
  if (YScrollable()) {
    fBase.top = 0;
    fBase.bottom = YvoBoundsHeight(view);
    fScale.y = scale.y;
    fBaseRes.y = base.y;
    fLocalRes.y = local.y;
  }
  // Fitting comes last: it needs the base, resolutions and cushion read above, and if the fitted
  // scale equals the current one SetScale returns early and relies on fEffective being set
  // already. Virtual calls made from here reach this class's versions, not those of a derived
  // class.
  Recompute();
  if (YvoFitInView(view, false))
    FitInViewOn();
}

CScalePane::CScalePane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                       const CRectL& base, const CScaleXY& scale, const CScaleXY& baseResolution,
                       const CScaleXY& localResolution, CObjID id)
    : CScrollPane(parent, frame, options | kView_BigCoordinates, binding,
                  ScaledExtent(base.Width(), scale.x, localResolution.x, baseResolution.x),
                  ScaledExtent(base.Height(), scale.y, localResolution.y, baseResolution.y), id) {
  fBase = Bounds();
  if (XScrollable()) {
    // Unlike the layout constructor, which starts the base at 0, this one keeps the caller's
    // origin. The bounds start at 0 in either case.
    fBase.left = base.left;
    fBase.right = base.right;
    fScale.x = scale.x;
    fBaseRes.x = baseResolution.x;
    fLocalRes.x = localResolution.x;
  }
  if (YScrollable()) {
    fBase.top = base.top;
    fBase.bottom = base.bottom;
    fScale.y = scale.y;
    fBaseRes.y = baseResolution.y;
    fLocalRes.y = localResolution.y;
  }
  Recompute();
}

void CScalePane::Recompute() {
  // Local 144 over base 72 at scale 0.5 gives an effective scale of 1.0.
  fEffective = {fLocalRes.x / fBaseRes.x * fScale.x, fLocalRes.y / fBaseRes.y * fScale.y};
}

bool CScalePane::IsFitInView() const { return fFit && XScrollable() && YScrollable(); }

void CScalePane::FitInViewOn() {
  if (fFit || !XScrollable() || !YScrollable())
    return;
  // Set before the call, because SetScale asks IsFitInView and only then works out the fitting
  // scale; the null arguments leave everything else as it is.
  fFit = true;
  SetScale(nullptr, nullptr, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
}

void CScalePane::FitInViewOff(const CScaleXY& scale) {
  // Cleared first, or SetScale would replace the given scale by the fitting one. A component that
  // is not positive is ignored there, so that axis stays at its last fitted scale.
  fFit = false;
  SetScale(nullptr, &scale, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
}

double CScalePane::CalcFitScale(const CRectL& view, const CRectL& base, const CScaleXY& r,
                                const CScaleXY& l, int32_t cushion) {
  const double vw = view.Width() - 2.0 * cushion, vh = view.Height() - 2.0 * cushion;
  const double bw = base.Width(), bh = base.Height();
  // Nothing to fit (content not there yet): the natural scale, rather than
  // a quotient by zero that no bounds could be made from.
  if (bw <= 0 || bh <= 0 || r.x <= 0 || r.y <= 0 || l.x <= 0 || l.y <= 0)
    return 1.0;
  // c is the width the content would take if its height filled the view. When that is more than
  // the width available, the width decides the scale, otherwise the height. A 200 by 100 view with
  // cushion 10 leaves 180 by 80; a 100 by 100 base at equal resolutions gives c = 80, so the
  // height decides and the scale is 0.8.
  const auto c = static_cast<int32_t>(RoundF(l.x * r.y * bw / (l.y * r.x * bh) * vh));
  if (vw < c)
    return vw * r.x / (bw * l.x);
  return vh * r.y / (bh * l.y);
}

void CScalePane::ScaleToFitInView(bool noEnlarging) {
  const double f = CalcFitScale(View(), fBase, fBaseRes, fLocalRes, fCushion);
  CScaleXY scale{f, f};
  if (noEnlarging && f > 1.0) {
    const CRectL b = Bounds(), v = View();
    const bool inside =
        b.left >= v.left && b.top >= v.top && b.right <= v.right && b.bottom <= v.bottom;
    // Content that lies wholly inside the view and is already at 1.0 or more on either axis keeps
    // its scale; otherwise the enlargement stops at 1.0.
    if (inside && (fScale.x >= 1.0 || fScale.y >= 1.0))
      scale = fScale;
    else
      scale = {1.0, 1.0};
  }
  SetScale(nullptr, &scale, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
}

void CScalePane::SetScale(const CRectL* base, const CScaleXY* scale, const CScaleXY* baseRes,
                          const CScaleXY* localRes, const CPointL* anchor, double fx, double fy,
                          RoundFn round) {
  CRectL nb = fBase;
  CScaleXY ns = fScale, nr = fBaseRes, nl = fLocalRes;
  // A factor that is zero or negative counts as not given, which is why -1 stands in for a null
  // pointer below.
  const auto take = [](double given, double& value) {
    if (given > 0)
      value = given;
  };
  if (XScrollable()) {
    if (base != nullptr) {
      nb.left = base->left;
      nb.right = base->right;
    }
    take(scale != nullptr ? scale->x : -1, ns.x);
    take(baseRes != nullptr ? baseRes->x : -1, nr.x);
    take(localRes != nullptr ? localRes->x : -1, nl.x);
  }
  if (YScrollable()) {
    if (base != nullptr) {
      nb.top = base->top;
      nb.bottom = base->bottom;
    }
    take(scale != nullptr ? scale->y : -1, ns.y);
    take(baseRes != nullptr ? baseRes->y : -1, nr.y);
    take(localRes != nullptr ? localRes->y : -1, nl.y);
  }
  // While fitting is on, the computed scale overrides one passed by the caller, and it uses the
  // new base and resolutions, not the old.
  if (IsFitInView()) {
    const double f = CalcFitScale(View(), nb, nr, nl, fCushion);
    ns = {f, f};
  }
  // With nothing changed the view does not move, even if an anchor was given, but PostSetScale
  // still runs.
  if (nb == fBase && ns == fScale && nr == fBaseRes && nl == fLocalRes) {
    PostSetScale();
    return;
  }
  CPointL a;
  if (anchor != nullptr) {
    a = *anchor;
  } else {
    // Must be worked out before the members change, since it pairs the old bounds with the old
    // base. With base 0 to 100 shown as 0 to 200 and the view's centre at 80, the anchor is 40; at
    // twice the scale it maps to 160, which is then placed at the centre.
    a = MapPoint(View().XY(0.5, 0.5, NoRound), Bounds(), fBase, Floor);
    fx = fy = 0.5;
  }
  fBase = nb;
  fScale = ns;
  fBaseRes = nr;
  fLocalRes = nl;
  Recompute();
  CRectL bounds = Bounds();
  if (XScrollable()) {
    bounds.left = 0;
    bounds.right = static_cast<int32_t>(RoundF(fBase.Width() * fEffective.x));
  }
  if (YScrollable()) {
    bounds.top = 0;
    bounds.bottom = static_cast<int32_t>(RoundF(fBase.Height() * fEffective.y));
  }
  // Keeps the anchor on the last unit at most: 100 in a base of 0 to 100 becomes 99. The outer max
  // makes an empty base yield its start.
  a.x = std::max(fBase.left, std::min(a.x, fBase.right - 1));
  a.y = std::max(fBase.top, std::min(a.y, fBase.bottom - 1));
  a = MapPoint(a, fBase, bounds, Floor);
  SetViewBounds(bounds, a, fx, fy, round, true);
  PostSetScale();
}

void CScalePane::AdjustView(const CRectL& delta) {
  // The base class goes first so that the refit measures the view after the resize.
  CScrollPane::AdjustView(delta);
  if (IsFitInView())
    SetScale(nullptr, nullptr, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
}

void CScalePane::CalcBounds() {
  CScrollPane::CalcBounds();
  const CRectL b = Bounds();
  // Keeping base and bounds equal on a fixed axis makes the mapping between them one to one there.
  if (!XScrollable()) {
    fBase.left = b.left;
    fBase.right = b.right;
  }
  if (!YScrollable()) {
    fBase.top = b.top;
    fBase.bottom = b.bottom;
  }
}

double CScalePane::XScaleOf(int32_t n) const {
  const double w = fBase.Width();
  if (n <= 0 || w <= 0 || fLocalRes.x <= 0 || fBaseRes.x <= 0)
    return 1.0;
  // A base width of 200 at local 144 over base 72 spans 400 units at scale 1, so n = 100 gives
  // 0.25.
  return n / (w * fLocalRes.x / fBaseRes.x);
}

double CScalePane::YScaleOf(int32_t n) const {
  const double h = fBase.Height();
  if (n <= 0 || h <= 0 || fLocalRes.y <= 0 || fBaseRes.y <= 0)
    return 1.0;
  return n / (h * fLocalRes.y / fBaseRes.y);
}

void CScalePane::LocalFit(const CRectL& localRect, CRectL& base, CRectL& local) const {
  CRectL r = MapRect(localRect, Bounds(), fBase, Floor);
  // Flooring can lose part of a unit at an edge; the extra unit on each side makes up for it
  // before the clamp.
  r = CRectL(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
  const auto clamp = [](int32_t v, int32_t lo, int32_t hi) {
    return std::max(lo, std::min(v, hi));
  };
  base = CRectL(clamp(r.left, fBase.left, fBase.right), clamp(r.top, fBase.top, fBase.bottom),
                clamp(r.right, fBase.left, fBase.right), clamp(r.bottom, fBase.top, fBase.bottom));
  // Mapped back from the clamped base rectangle, so the two results describe the same area, which
  // may be larger than localRect.
  local = MapRect(base, fBase, Bounds(), Floor);
}

void CScalePane::RedrawBase(const CRectL& baseRect, bool now) {
  CRectL r = MapRect(baseRect, fBase, Bounds(), Floor);
  r = CRectL(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
  RedrawBounds(CRegion(r), now);
}

} // namespace Tarvo
