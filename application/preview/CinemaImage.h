//===- application/preview/CinemaImage.h - Presented items and animations --===//
//
// A presented item is one rectangle of a presentation view's scene (or of
// one of its overlays): a position (scene units, y upwards), a scene size,
// rotation angles in degrees, an opacity 0..1, visibility, and the texture
// transform a mask composition reads (scale, origin, rotation, offset).
// CinemaImage is the interface every view and item kind shares;
// CinemaImageBase holds that state and runs the item's move, fade, rotate
// and scale animations; the concrete kinds add the pixels.
//
// Pixels handed to items are 32-bit words 0xAARRGGBB in native byte order
// (the display pixels of the platform layer), straight alpha; a picture
// given without alpha ignores the alpha byte.
//
// An animation is a timed step: progress = elapsed / duration (at most 1),
// applied as start + delta x eased progress through the item's own setter,
// so a class that overrides a setter sees every intermediate value.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAIMAGE_H
#define APPLICATION_PREVIEW_CINEMAIMAGE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class CinemaView;

/// A point or displacement in scene units; also a rotation record (angles
/// about x, y and z in degrees).
struct CinemaVector {
  float x = 0;
  float y = 0;
  float z = 0;
  friend bool operator==(const CinemaVector&, const CinemaVector&) = default;
};
using CinemaRotation = CinemaVector;

struct CinemaSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const CinemaSize&, const CinemaSize&) = default;
};

struct CinemaPixelSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const CinemaPixelSize&, const CinemaPixelSize&) = default;
};

/// Scene rectangle, y upwards (top > bottom).
struct CinemaRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

/// The tile bookkeeping of an item's textures.
struct CinemaTiles {
  int32_t count = 0;
  std::vector<int32_t> widths;
  std::vector<int32_t> heights;
  std::vector<CinemaRect> records;
  std::vector<CinemaRect> coordinates;
};

/// An easing function: progress 0..1 to eased progress.
using CinemaEasing = float (*)(float t);
/// The standard easing: slow in and out (0.5 - 0.5 cos(pi t)).
float StandardEasing(float t);

class CinemaImage {
public:
  virtual ~CinemaImage() = default;

  // Operations, in slot order ----------------------------------------------------
  virtual CinemaView* GetView() const = 0;
  virtual void CopyTexturesFrom(const CinemaImage* other) = 0;
  virtual void ReleaseTextures() = 0;
  virtual void ReleasePixels() = 0;
  virtual void CopyPlacementFrom(const CinemaImage& other) = 0;
  virtual Tarvo::CString GetName() const = 0;
  virtual void SetName(const Tarvo::CString& name) = 0;
  virtual CinemaPixelSize GetPixelSize() const = 0;
  virtual CinemaSize GetTextureScale() const = 0;
  virtual void SetTextureScaleX(float x) = 0;
  virtual void SetTextureScaleY(float y) = 0;
  virtual CinemaVector GetTextureOrigin() const = 0;
  virtual void SetTextureOriginX(float x) = 0;
  virtual void SetTextureOriginY(float y) = 0;
  virtual void SetTextureOrigin(const CinemaVector& origin) = 0;
  virtual CinemaRotation GetTextureRotation() const = 0;
  virtual void SetTextureRotation(const CinemaRotation& rotation) = 0;
  virtual CinemaVector GetTextureOffset() const = 0;
  virtual void SetTextureOffset(const CinemaVector& offset) = 0;
  virtual CinemaRotation GetRotation() const = 0;
  virtual void SetRotation(const CinemaRotation& rotation) = 0;
  virtual void AnimateRotateBy(const CinemaRotation& delta, float seconds) = 0;
  virtual void AnimateRotateTo(const CinemaRotation& target, float seconds) = 0;
  virtual CinemaVector GetPosition() const = 0;
  virtual float GetZ() const = 0;
  virtual void SetPosition(const CinemaVector& position) = 0;
  virtual void AnimateMoveBy(const CinemaVector& delta, float seconds) = 0;
  virtual void AnimateMoveTo(const CinemaVector& target, float seconds) = 0;
  virtual CinemaVector GetOffset() const = 0;
  virtual void SetOffset(const CinemaVector& offset) = 0;
  virtual float GetOpacity() const = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual void AnimateOpacityBy(float delta, float seconds) = 0;
  virtual void AnimateOpacityByEased(float delta, float seconds, CinemaEasing easing) = 0;
  virtual void AnimateOpacityTo(float target, float seconds) = 0;
  virtual void AnimateOpacityToEased(float target, float seconds, CinemaEasing easing) = 0;
  virtual void FadeIn(float seconds) = 0;
  virtual void FadeInEased(float seconds, CinemaEasing easing) = 0;
  virtual void FadeOut(float seconds) = 0;
  virtual void FadeOutEased(float seconds, CinemaEasing easing) = 0;
  virtual bool IsFading() const = 0;
  virtual CinemaSize GetSize() const = 0;
  /// The size of the item's bounding box after its z rotation.
  virtual CinemaSize GetRotatedSize() const = 0;
  virtual void SetSize(const CinemaSize& size) = 0;
  virtual void SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) = 0;
  virtual void ScaleBy(float factor) = 0;
  virtual void AnimateScaleBy(float factor, float seconds) = 0;
  virtual void AnimateSizeBy(const CinemaSize& delta, float seconds) = 0;
  virtual void AnimateSizeTo(const CinemaSize& size, float seconds) = 0;
  /// The scene rectangle around the position (y upwards).
  virtual CinemaRect GetBounds() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool SetPixels(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha) = 0;
  virtual bool SetPixelsWithRowBytes(const uint8_t* pixels, int32_t rowBytes, int32_t width,
                                     int32_t height, bool hasAlpha) = 0;
  virtual bool SetPixelsFromRect(const uint8_t* pixels, int32_t rowBytes, int32_t rows, int32_t x,
                                 int32_t y, int32_t width, int32_t height, bool hasAlpha) = 0;
  virtual bool SetMask(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height) = 0;
  virtual void SetSmoothScaling(bool on) = 0;
  virtual void SetTextureSize(const CinemaPixelSize& size) = 0;
  virtual CinemaPixelSize GetTextureSize() const = 0;
  virtual void ResetSizeToTextureAspect() = 0;
  virtual float GetTextureDensity() const = 0;
  virtual float GetPixelDensity() const = 0;
  virtual CinemaPixelSize GetMaskSize() const = 0;
  virtual float GetTextureAspect() const = 0;
  /// One tick; true when the item has nothing left to animate.
  virtual bool AnimateStep(const Tarvo::CSystemTime& time) = 0;

  // Tile bookkeeping (shared by the item kinds)
  virtual const CinemaTiles& GetTiles() const = 0;
  virtual void SetTiles(const CinemaTiles& tiles) = 0;
};

/// A timed step of one item's value.
class CinemaAnimation {
public:
  /// Starts now (the framework's clock).
  CinemaAnimation(CinemaImage& item, float seconds, CinemaEasing easing);
  virtual ~CinemaAnimation() = default;
  /// Applies the value at time; true while not finished.
  bool Step(const Tarvo::CSystemTime& time);
  CinemaImage& Item() const { return fItem; }

protected:
  virtual void Apply(float eased) = 0;

private:
  CinemaImage& fItem;
  double fStart;
  float fSeconds;
  CinemaEasing fEasing;
};

class MoveAnimation : public CinemaAnimation {
public:
  MoveAnimation(CinemaImage& item, float seconds, const CinemaVector& delta,
                CinemaEasing easing = StandardEasing);
  const CinemaVector& Delta() const { return fDelta; }

protected:
  void Apply(float eased) override;

private:
  CinemaVector fFrom, fDelta;
};

class FadeAnimation : public CinemaAnimation {
public:
  FadeAnimation(CinemaImage& item, float seconds, float delta, CinemaEasing easing = StandardEasing);
  float Delta() const { return fDelta; }

protected:
  void Apply(float eased) override;

private:
  float fFrom, fDelta;
};

class RotateAnimation : public CinemaAnimation {
public:
  RotateAnimation(CinemaImage& item, float seconds, const CinemaRotation& delta,
                  CinemaEasing easing = StandardEasing);
  const CinemaRotation& Delta() const { return fDelta; }

protected:
  void Apply(float eased) override;

private:
  CinemaRotation fFrom, fDelta;
};

class ScaleAnimation : public CinemaAnimation {
public:
  ScaleAnimation(CinemaImage& item, float seconds, const CinemaSize& delta,
                 CinemaEasing easing = StandardEasing);
  const CinemaSize& Delta() const { return fDelta; }

protected:
  void Apply(float eased) override;

private:
  CinemaSize fFrom, fDelta;
};

/// The four animations of one item and the rules that start them: a new
/// animation of a kind replaces a running one at once; AnimateRotateTo
/// takes the shorter way round in z.
class CinemaAnimations {
public:
  explicit CinemaAnimations(CinemaImage& item) : fItem(item) {}
  void MoveBy(const CinemaVector& delta, float seconds);
  void RotateBy(const CinemaRotation& delta, float seconds);
  /// The delta to the target from the current angles reduced by whole
  /// turns; a z difference above 180 goes the other way.
  static CinemaRotation RotateToDelta(const CinemaRotation& current, const CinemaRotation& target);
  void OpacityBy(float delta, float seconds, CinemaEasing easing);
  void SizeBy(const CinemaSize& delta, float seconds);
  bool IsFading() const { return fFade != nullptr; }
  /// Steps move, fade, rotate and scale; a finished one goes. True only
  /// when none existed at the call.
  bool Step(const Tarvo::CSystemTime& time);

  const MoveAnimation* Move() const { return fMove.get(); }
  const FadeAnimation* Fade() const { return fFade.get(); }
  const RotateAnimation* Rotate() const { return fRotate.get(); }
  const ScaleAnimation* Scale() const { return fScale.get(); }

private:
  CinemaImage& fItem;
  std::unique_ptr<MoveAnimation> fMove;
  std::unique_ptr<FadeAnimation> fFade;
  std::unique_ptr<RotateAnimation> fRotate;
  std::unique_ptr<ScaleAnimation> fScale;
};

/// The concrete base of the item kinds: the item's state, its animations
/// (which start the view's animation timer) and the geometry rules.
class CinemaImageBase : public CinemaImage {
public:
  /// Scene size as given.
  CinemaImageBase(CinemaView* view, float sceneWidth, float sceneHeight);
  /// Scene size = pixel size divided by its larger side.
  CinemaImageBase(CinemaView* view, int32_t pixelWidth, int32_t pixelHeight);
  ~CinemaImageBase() override;

  CinemaView* GetView() const override { return fView; }
  void CopyPlacementFrom(const CinemaImage& other) override;
  Tarvo::CString GetName() const override { return fName; }
  void SetName(const Tarvo::CString& name) override { fName = name; }
  CinemaPixelSize GetPixelSize() const override { return fPixelSize; }
  CinemaSize GetTextureScale() const override { return fTextureScale; }
  void SetTextureScaleX(float x) override { fTextureScale.width = x; }
  void SetTextureScaleY(float y) override { fTextureScale.height = y; }
  CinemaVector GetTextureOrigin() const override { return fTextureOrigin; }
  void SetTextureOriginX(float x) override;
  void SetTextureOriginY(float y) override;
  void SetTextureOrigin(const CinemaVector& origin) override { fTextureOrigin = origin; }
  CinemaRotation GetTextureRotation() const override { return fTextureRotation; }
  void SetTextureRotation(const CinemaRotation& rotation) override { fTextureRotation = rotation; }
  CinemaVector GetTextureOffset() const override { return fTextureOffset; }
  void SetTextureOffset(const CinemaVector& offset) override { fTextureOffset = offset; }
  CinemaRotation GetRotation() const override { return fRotation; }
  void SetRotation(const CinemaRotation& rotation) override;
  void AnimateRotateBy(const CinemaRotation& delta, float seconds) override;
  void AnimateRotateTo(const CinemaRotation& target, float seconds) override;
  CinemaVector GetPosition() const override { return fPosition; }
  float GetZ() const override { return fPosition.z; }
  void SetPosition(const CinemaVector& position) override;
  void AnimateMoveBy(const CinemaVector& delta, float seconds) override;
  void AnimateMoveTo(const CinemaVector& target, float seconds) override;
  CinemaVector GetOffset() const override { return fOffset; }
  void SetOffset(const CinemaVector& offset) override { fOffset = offset; }
  float GetOpacity() const override { return fOpacity; }
  void SetOpacity(float opacity) override;
  void AnimateOpacityBy(float delta, float seconds) override;
  void AnimateOpacityByEased(float delta, float seconds, CinemaEasing easing) override;
  void AnimateOpacityTo(float target, float seconds) override;
  void AnimateOpacityToEased(float target, float seconds, CinemaEasing easing) override;
  void FadeIn(float seconds) override { AnimateOpacityTo(1.0f, seconds); }
  void FadeInEased(float seconds, CinemaEasing easing) override {
    AnimateOpacityToEased(1.0f, seconds, easing);
  }
  void FadeOut(float seconds) override { AnimateOpacityTo(0.0f, seconds); }
  void FadeOutEased(float seconds, CinemaEasing easing) override {
    AnimateOpacityToEased(0.0f, seconds, easing);
  }
  bool IsFading() const override { return fAnimations.IsFading(); }
  CinemaSize GetSize() const override { return fSize; }
  CinemaSize GetRotatedSize() const override;
  void SetSize(const CinemaSize& size) override;
  void SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) override;
  void ScaleBy(float factor) override;
  void AnimateScaleBy(float factor, float seconds) override;
  void AnimateSizeBy(const CinemaSize& delta, float seconds) override;
  void AnimateSizeTo(const CinemaSize& size, float seconds) override;
  CinemaRect GetBounds() const override;
  bool IsVisible() const override { return fVisible; }
  void SetVisible(bool visible) override { fVisible = visible; }
  void SetSmoothScaling(bool on) override { fSmooth = on; }
  void SetTextureSize(const CinemaPixelSize& size) override { fTextureSize = size; }
  CinemaPixelSize GetTextureSize() const override { return fTextureSize; }
  void ResetSizeToTextureAspect() override;
  float GetTextureDensity() const override;
  float GetPixelDensity() const override;
  CinemaPixelSize GetMaskSize() const override { return fMaskSize; }
  float GetTextureAspect() const override;
  bool AnimateStep(const Tarvo::CSystemTime& time) override { return fAnimations.Step(time); }
  const CinemaTiles& GetTiles() const override { return fTiles; }
  void SetTiles(const CinemaTiles& tiles) override { fTiles = tiles; }

  /// Whether the item changed since the flag was last cleared.
  bool IsChanged() const { return fChanged; }
  void ClearChanged() { fChanged = false; }
  bool IsSmoothScaling() const { return fSmooth; }

protected:
  void StartViewTimer() const;

  CinemaView* fView;
  Tarvo::CString fName;
  CinemaVector fPosition;
  CinemaVector fOffset;
  CinemaSize fSize;
  CinemaRotation fRotation;
  float fOpacity = 1.0f;
  bool fVisible = true;
  bool fSmooth = true;
  bool fChanged = true;
  CinemaPixelSize fPixelSize;
  CinemaPixelSize fTextureSize;
  CinemaPixelSize fMaskSize;
  CinemaSize fTextureScale{1.0f, 1.0f};
  CinemaVector fTextureOrigin;
  CinemaRotation fTextureRotation;
  CinemaVector fTextureOffset;
  CinemaTiles fTiles;
  CinemaAnimations fAnimations;
};

} // namespace KelvraUI

#endif
