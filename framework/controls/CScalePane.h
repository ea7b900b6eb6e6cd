//===- framework/controls/CScalePane.h - Scroll panes drawn at a scale ----===//
//
// A scroll pane whose content, a base rectangle in base units, is shown at
// a scale per axis. The effective scale of an axis is its local resolution
// over its base resolution times its scale, and on each scrollable axis the
// bounds run from 0 to the base extent times the effective scale (rounded
// half away from zero); on a fixed axis the base rectangle follows the
// bounds instead. The pane can fit the content into its view with a cushion
// on every side (and refit on every resize while fitting is on), and keeps
// a chosen content point in place while the scale changes. A magnified
// picture soon reaches past the drawing system's 16-bit coordinates, so
// the pane always scrolls with big coordinates (its bounds move, its view
// stays).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSCALEPANE_H
#define FRAMEWORK_CONTROLS_CSCALEPANE_H

#include <algorithm>

#include "framework/controls/CScrollPane.h"

namespace Tarvo {

/// A pair of per-axis factors (scales or resolutions).
using CScaleXY = CPointT<double>;

/// Maps p from the rectangle from to the rectangle to, per axis: the
/// coordinate becomes round(to's start + ratio * (p - from's start)),
/// truncated, with ratio the extents' quotient (0 for an empty from).
CPointL MapPoint(const CPointL& p, const CRectL& from, const CRectL& to, RoundFn round);
/// The same for each of the four edges.
CRectL MapRect(const CRectL& r, const CRectL& from, const CRectL& to, RoundFn round);

class CScalePane : public CScrollPane {
public:
  /// From a layout: "view_bounds_width" and "view_bounds_height" in base
  /// units, "scale", "local_resolution" and "base_resolution" (each with
  /// its "_x" and "_y" forms; 1.0, 72.0, 72.0), "fit_in_view_cushion" (0)
  /// and "fit_in_view". Factors are read from string properties (a
  /// decimal number) or whole-number properties.
  CScalePane(CView& parent, CExpressView& view);
  CScalePane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
             const CRectL& base, const CScaleXY& scale, const CScaleXY& baseResolution,
             const CScaleXY& localResolution, CObjID id);

  /// The builder registered under "CScalePane".
  static CViewBuilderBase* GetBuilder();

  const CRectL& BaseRect() const { return fBase; }
  const CScaleXY& Scale() const { return fScale; }
  const CScaleXY& BaseResolution() const { return fBaseRes; }
  const CScaleXY& LocalResolution() const { return fLocalRes; }
  const CScaleXY& EffectiveScale() const { return fEffective; }
  int32_t FitCushion() const { return fCushion; }
  void SetFitCushion(int32_t cushion) { fCushion = cushion; }

  /// Any pointer may be null (the current value stays). anchor is a
  /// point in base units kept at (fx, fy) of the view; without one the
  /// view's centre stays where it is.
  virtual void SetScale(const CRectL* base, const CScaleXY* scale, const CScaleXY* baseResolution,
                        const CScaleXY* localResolution, const CPointL* anchor, double fx,
                        double fy, RoundFn round);
  virtual bool IsFitInView() const;
  virtual void FitInViewOn();
  virtual void FitInViewOff(const CScaleXY& scale);
  /// Fits the content into the view; with noEnlarging, never beyond 1.0
  /// unless it was already larger.
  virtual void ScaleToFitInView(bool noEnlarging);
  /// base: the local rectangle in base units, one unit larger on every
  /// side and clamped to the base rectangle; local: that mapped back.
  virtual void LocalFit(const CRectL& localRect, CRectL& base, CRectL& local) const;
  /// Redraws the bounds that show the base rectangle (one pixel more on
  /// every side).
  virtual void RedrawBase(const CRectL& baseRect, bool now);
  /// Called at the end of every SetScale.
  virtual void PostSetScale() {}

  void AdjustView(const CRectL& delta) override;
  void CalcBounds() override;

  /// The scale at which the base width (height) spans n local units; 1.0
  /// when n, the extent or a resolution is not positive.
  double XScaleOf(int32_t n) const;
  double YScaleOf(int32_t n) const;
  double MaxScaleOf(int32_t n) const { return std::max(YScaleOf(n), XScaleOf(n)); }
  double MinScaleOf(int32_t n) const { return std::min(YScaleOf(n), XScaleOf(n)); }
  CPointL LocalToBase(const CPointL& point, RoundFn round) const {
    return MapPoint(point, Bounds(), fBase, round);
  }

  /// The scale that fits base into view less the cushion on every side;
  /// 1.0 for an empty base or a resolution that is not positive.
  static double CalcFitScale(const CRectL& view, const CRectL& base, const CScaleXY& baseResolution,
                             const CScaleXY& localResolution, int32_t cushion);

private:
  void Recompute();

  CRectL fBase;
  CScaleXY fScale{1.0, 1.0};
  CScaleXY fBaseRes{72.0, 72.0};
  CScaleXY fLocalRes{72.0, 72.0};
  CScaleXY fEffective{1.0, 1.0};
  int32_t fCushion = 0;
  bool fFit = false;
};

} // namespace Tarvo

#endif
