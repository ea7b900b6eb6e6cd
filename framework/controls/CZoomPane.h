//===- framework/controls/CZoomPane.h - A scale pane that zooms ----------===//
//
// A scale pane whose zoom is kept between limits and changed by fixed
// steps, to a dragged rectangle, to fit the view, or to print size.
// Command-click drags out a rectangle to zoom into (a small one counts as
// a click: one step in), Option-click zooms one step out, and a drag with
// the Space bar held pans. Every change of the zoom ends in ZoomChanged.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CZOOMPANE_H
#define FRAMEWORK_CONTROLS_CZOOMPANE_H

#include "framework/controls/CScalePane.h"

namespace Tarvo {

class CZoomPane : public CScalePane {
public:
  /// From a layout: the scale pane's properties, then "zoom" (1),
  /// "zoom_min" (0.0625) and "zoom_max" (16), as decimal strings or whole
  /// numbers.
  CZoomPane(CView& parent, CExpressView& view);
  CZoomPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
            const CRectL& base, CObjID id, double zoomMin = 0.0625, double zoomMax = 16);
  static CViewBuilderBase* GetBuilder();

  void DrawBounds(const CRegion& region) override;
  void DrawBackground(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void SetContextualCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick&) override {}
  void ScaleToFitInView(bool noEnlarging) override;
  void PostSetScale() override;

  virtual void SetZoom(double zoom, const CPointL* anchor);
  virtual void IncZoom(const CPointL* anchor);
  virtual void DecZoom(const CPointL* anchor);
  virtual void BoundsZoom(const CRectL& rect, bool onlyIfBigger);
  virtual double GetFitZoom() const;
  virtual void FitZoom();
  virtual void FitIfBigger();
  virtual void SetPrintSize(bool on);
  virtual void SetActualPixels();
  virtual void UpdateZoom();
  virtual void ZoomChanged() {}
  virtual void ZoomClick(const CMouseClick& click, bool out);
  virtual void PanClick(const CMouseClick& click);
  virtual void DefaultClick(const CMouseClick&) {}

  double Zoom() const { return fZoom; }
  double EffectiveMin() const { return fEffectiveMin; }
  double EffectiveMax() const { return fEffectiveMax; }
  bool IsPrintSize() const { return fPrintSize; }
  const CRectL& PreviewBounds() const { return fPreviewBounds; }

  /// The fixed steps of IncZoom and DecZoom, smallest first.
  static const double kZoomSteps[19];

protected:
  void CalculatePreviewBounds();

private:
  double fZoom = 1.0;
  double fZoomMin = 0.0625;
  double fZoomMax = 16;
  double fEffectiveMin = 0.0625;
  double fEffectiveMax = 16;
  CRectL fPreviewBounds;
  bool fPrintSize = false;
};

} // namespace Tarvo

#endif
