//===- application/preview/CinemaImageEnvelope.h - Items with behaviour ----===//
//
// An image envelope is a presented item that owns one concrete item of
// its view's kind (the inner item) and passes the item interface on to
// it, so that items with behaviour of their own (the caption, the loupe,
// the movie item) are written once for every view. The envelope runs the
// move, fade, rotate and scale animations itself, through its own
// setters, so a derived class sees every animated value; the inner item's
// own animations are never stepped. The inner item is never in a layer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAIMAGEENVELOPE_H
#define APPLICATION_PREVIEW_CINEMAIMAGEENVELOPE_H

#include <memory>

#include "application/preview/CinemaImage.h"

namespace KelvraUI {

class CinemaImageEnvelope : public CinemaImage {
public:
  /// The inner item is made for the view (NewInnerItem) with the scene size.
  CinemaImageEnvelope(CinemaView* view, float width, float height);
  /// No inner item: a derived class supplies its own (SetInner).
  CinemaImageEnvelope();
  ~CinemaImageEnvelope() override;

  /// A software item for a software view, else the accelerated kind; null
  /// when no accelerated item is built into this program.
  static CinemaImage* NewInnerItem(CinemaView* view, float width, float height);

  CinemaView* GetView() const override { return fInner ? fInner->GetView() : nullptr; }
  void CopyTexturesFrom(const CinemaImage* other) override { if (fInner) fInner->CopyTexturesFrom(other); }
  void ReleaseTextures() override { if (fInner) fInner->ReleaseTextures(); }
  void ReleasePixels() override { if (fInner) fInner->ReleasePixels(); }
  void CopyPlacementFrom(const CinemaImage& other) override { if (fInner) fInner->CopyPlacementFrom(other); }
  Tarvo::CString GetName() const override { return fInner ? fInner->GetName() : Tarvo::CString(); }
  void SetName(const Tarvo::CString& name) override { if (fInner) fInner->SetName(name); }
  CinemaPixelSize GetPixelSize() const override { return fInner ? fInner->GetPixelSize() : CinemaPixelSize(); }
  CinemaSize GetTextureScale() const override { return fInner ? fInner->GetTextureScale() : CinemaSize{1, 1}; }
  void SetTextureScaleX(float x) override { if (fInner) fInner->SetTextureScaleX(x); }
  void SetTextureScaleY(float y) override { if (fInner) fInner->SetTextureScaleY(y); }
  CinemaVector GetTextureOrigin() const override { return fInner ? fInner->GetTextureOrigin() : CinemaVector(); }
  void SetTextureOriginX(float x) override { if (fInner) fInner->SetTextureOriginX(x); }
  void SetTextureOriginY(float y) override { if (fInner) fInner->SetTextureOriginY(y); }
  void SetTextureOrigin(const CinemaVector& origin) override { if (fInner) fInner->SetTextureOrigin(origin); }
  CinemaRotation GetTextureRotation() const override { return fInner ? fInner->GetTextureRotation() : CinemaRotation(); }
  void SetTextureRotation(const CinemaRotation& r) override { if (fInner) fInner->SetTextureRotation(r); }
  CinemaVector GetTextureOffset() const override { return fInner ? fInner->GetTextureOffset() : CinemaVector(); }
  void SetTextureOffset(const CinemaVector& offset) override { if (fInner) fInner->SetTextureOffset(offset); }
  CinemaRotation GetRotation() const override { return fInner ? fInner->GetRotation() : CinemaRotation(); }
  void SetRotation(const CinemaRotation& r) override { if (fInner) fInner->SetRotation(r); }
  void AnimateRotateBy(const CinemaRotation& delta, float seconds) override;
  void AnimateRotateTo(const CinemaRotation& target, float seconds) override;
  CinemaVector GetPosition() const override { return fInner ? fInner->GetPosition() : CinemaVector(); }
  float GetZ() const override { return fInner ? fInner->GetZ() : 0.0f; }
  void SetPosition(const CinemaVector& p) override { if (fInner) fInner->SetPosition(p); }
  void AnimateMoveBy(const CinemaVector& delta, float seconds) override;
  void AnimateMoveTo(const CinemaVector& target, float seconds) override;
  CinemaVector GetOffset() const override { return fInner ? fInner->GetOffset() : CinemaVector(); }
  void SetOffset(const CinemaVector& offset) override { if (fInner) fInner->SetOffset(offset); }
  float GetOpacity() const override { return fInner ? fInner->GetOpacity() : 0.0f; }
  void SetOpacity(float opacity) override { if (fInner) fInner->SetOpacity(opacity); }
  void AnimateOpacityBy(float delta, float seconds) override;
  void AnimateOpacityByEased(float delta, float seconds, CinemaEasing easing) override;
  void AnimateOpacityTo(float target, float seconds) override;
  void AnimateOpacityToEased(float target, float seconds, CinemaEasing easing) override;
  void FadeIn(float seconds) override { AnimateOpacityTo(1.0f, seconds); }
  void FadeInEased(float seconds, CinemaEasing e) override { AnimateOpacityToEased(1.0f, seconds, e); }
  void FadeOut(float seconds) override { AnimateOpacityTo(0.0f, seconds); }
  void FadeOutEased(float seconds, CinemaEasing e) override { AnimateOpacityToEased(0.0f, seconds, e); }
  bool IsFading() const override { return fAnimations.IsFading(); }
  CinemaSize GetSize() const override { return fInner ? fInner->GetSize() : CinemaSize(); }
  CinemaSize GetRotatedSize() const override { return fInner ? fInner->GetRotatedSize() : CinemaSize(); }
  void SetSize(const CinemaSize& size) override { if (fInner) fInner->SetSize(size); }
  void SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) override {
    SetSize(size);
    SetPosition(position);
  }
  void ScaleBy(float factor) override { if (fInner) fInner->ScaleBy(factor); }
  void AnimateScaleBy(float factor, float seconds) override;
  void AnimateSizeBy(const CinemaSize& delta, float seconds) override;
  void AnimateSizeTo(const CinemaSize& size, float seconds) override;
  CinemaRect GetBounds() const override { return fInner ? fInner->GetBounds() : CinemaRect(); }
  bool IsVisible() const override { return fInner && fInner->IsVisible(); }
  void SetVisible(bool visible) override { if (fInner) fInner->SetVisible(visible); }
  bool SetPixels(const uint8_t* p, int32_t w, int32_t h, bool a) override {
    return fInner && fInner->SetPixels(p, w, h, a);
  }
  bool SetPixelsWithRowBytes(const uint8_t* p, int32_t rb, int32_t w, int32_t h, bool a) override {
    return fInner && fInner->SetPixelsWithRowBytes(p, rb, w, h, a);
  }
  bool SetPixelsFromRect(const uint8_t* p, int32_t rb, int32_t rows, int32_t x, int32_t y, int32_t w,
                         int32_t h, bool a) override {
    return fInner && fInner->SetPixelsFromRect(p, rb, rows, x, y, w, h, a);
  }
  bool SetMask(const uint8_t* p, int32_t rb, int32_t w, int32_t h) override {
    return fInner && fInner->SetMask(p, rb, w, h);
  }
  void SetSmoothScaling(bool on) override { if (fInner) fInner->SetSmoothScaling(on); }
  void SetTextureSize(const CinemaPixelSize& s) override { if (fInner) fInner->SetTextureSize(s); }
  CinemaPixelSize GetTextureSize() const override { return fInner ? fInner->GetTextureSize() : CinemaPixelSize(); }
  void ResetSizeToTextureAspect() override { if (fInner) fInner->ResetSizeToTextureAspect(); }
  float GetTextureDensity() const override { return fInner ? fInner->GetTextureDensity() : 1.0f; }
  float GetPixelDensity() const override { return fInner ? fInner->GetPixelDensity() : 1.0f; }
  CinemaPixelSize GetMaskSize() const override { return fInner ? fInner->GetMaskSize() : CinemaPixelSize(); }
  float GetTextureAspect() const override { return fInner ? fInner->GetTextureAspect() : 1.0f; }
  bool AnimateStep(const Tarvo::CSystemTime& time) override { return fAnimations.Step(time); }
  const CinemaTiles& GetTiles() const override;
  void SetTiles(const CinemaTiles& tiles) override { if (fInner) fInner->SetTiles(tiles); }

  // Own operations
  virtual CinemaImage* GetInner() const { return fInner.get(); }
  virtual CinemaImage* GetInnerItem() const { return fInner.get(); }

  const CinemaAnimations& Animations() const { return fAnimations; }

protected:
  void SetInner(std::unique_ptr<CinemaImage> inner) { fInner = std::move(inner); }
  /// Gives the inner item up (the envelope then has none).
  std::unique_ptr<CinemaImage> TakeInner() { return std::move(fInner); }
  void StartViewTimer() const;

private:
  std::unique_ptr<CinemaImage> fInner;
  CinemaAnimations fAnimations;
};

} // namespace KelvraUI

#endif
