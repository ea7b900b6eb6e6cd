//===- application/preview/CinemaView2D.h - The software presentation view -===//
//
// The presentation view that draws its scene with the 2D drawing context
// into the window's port: the background, then layer 2 and layer 0 as
// overlays around layer 1, the scene, each walked over a copy of its list
// so that later items cover earlier ones. The background is not filled
// under the largest opaque, unrotated scene picture, which covers it. Only software pictures are drawn
// (CinemaImage2D, or the one an image envelope wraps), and only while
// visible and not fully transparent. Scene items are placed anew on every
// frame from the camera; there is no depth buffer and no fog.
//
// It reports a maximum texture size of 32000 and a maximum viewport of
// 32000 x 32000, so callers do not tile pictures for it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAVIEW2D_H
#define APPLICATION_PREVIEW_CINEMAVIEW2D_H

#include <cstdint>
#include <memory>

#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaView.h"

namespace KelvraUI {

class CinemaImage2D;
class Draw2DContext;

class CinemaView2D : public CinemaViewBase {
public:
  CinemaView2D(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
               int32_t boundsWidth, int32_t boundsHeight, Tarvo::CObjID id);
  ~CinemaView2D() override;

  void InitializeView() override;
  void AdjustView(const Tarvo::CRectL& delta) override { Tarvo::CView::AdjustView(delta); }
  void Draw(const Tarvo::CRegion& region) override;

  uint32_t GetBackgroundColor() const override;
  void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) override;
  bool IsHardwareAccelerated() const override { return false; }
  bool SupportsAnimation(int32_t) const override { return true; }
  void SetFogRange(float, float) override {}
  void SetFogEnabled(bool) override {}
  CinemaImage* NewImage(int32_t layer) override;
  CinemaImage* NewImage(float width, float height, int32_t layer) override;
  CinemaImage* NewPixelImage(int32_t width, int32_t height, int32_t layer) override;
  CinemaVector ScreenToWorld(const Tarvo::CPointL& point, float depth) const override;

  /// The software picture behind an item, or null.
  static CinemaImage2D* SoftwareImageOf(CinemaImage* item);

private:
  void DrawLayer(Draw2DContext& context, int32_t layer, const Tarvo::CRectL& view);
  /// Places a scene item from the camera (its placement record) and
  /// answers where it lands unrotated.
  Tarvo::CRectL PlaceSceneItem(CinemaImage& item, CinemaImage2D& picture, const Tarvo::CRectL& view);
  /// The rectangle a placed item is drawn in, about its screen position.
  static Tarvo::CRectL DrawnRect(const CinemaImage& item, const CinemaImage2D::Placement& place);
  /// Draws it where it was placed.
  void DrawSceneItem(Draw2DContext& context, CinemaImage& item, CinemaImage2D& picture,
                     const Tarvo::CRectL& view);
  void DrawOverlayItem(Draw2DContext& context, CinemaImage& item, CinemaImage2D& picture,
                       const Tarvo::CRectL& view);

  uint8_t fRed = 0, fGreen = 0, fBlue = 0;
};

} // namespace KelvraUI

#endif
