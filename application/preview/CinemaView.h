//===- application/preview/CinemaView.h - Presentation views ---------------===//
//
// A presentation view is a pane that shows a scene of presented items in
// three layers: 0 the front overlay, 1 the scene, 2 the back overlay. The
// scene is seen by a camera looking along -z with a vertical field of view
// of 90 degrees; scene units have y upwards. Overlay items are placed in
// view pixels from the bottom-left corner by their centre.
//
// CinemaView is the interface (every operation a concrete view, the
// envelope that holds one and the slideshow call); CinemaViewBase the
// common state: the layers of owned items, the camera, the texture limits
// and the animation timer that ticks every 1/60 second while anything
// animates. Items are made by the view's New... operations, which append
// them to a layer; the view deletes them with itself.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAVIEW_H
#define APPLICATION_PREVIEW_CINEMAVIEW_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "application/preview/CinemaImage.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CPane.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class CinemaCaption;
class CinemaLoupe;
class CinemaMovie;
class CinemaMovieSource;

/// The layers of a view.
enum : int32_t { kCinemaFrontLayer = 0, kCinemaSceneLayer = 1, kCinemaBackLayer = 2 };

class CinemaView : public Tarvo::CPane {
public:
  using Tarvo::CPane::CPane;
  ~CinemaView() override;

  // Presentation operations, in slot order ------------------------------------------------
  virtual float PixelsToUnits(float pixels, float depth) const = 0;
  virtual uint32_t UnitsToPixels(float length, float depth) const = 0;
  /// The topmost item under a view point (pixels, y downwards) in layers 0,
  /// 1, then 2; its scene position under the point goes to out.
  virtual CinemaImage* HitTest(const Tarvo::CPointL& point, CinemaVector* out) const = 0;
  virtual CinemaImage* HitTestLayer(const Tarvo::CPointL& point, CinemaVector* out,
                                    int32_t layer) const = 0;
  virtual CinemaVector ScreenToWorld(const Tarvo::CPointL& point, float depth) const = 0;
  virtual Tarvo::CPointL WorldToScreenRounded(const CinemaVector& point) const = 0;
  /// View pixels, y downwards.
  virtual void WorldToScreen(const CinemaVector& point, float& x, float& y, bool round) const = 0;
  /// Red in bits 24-31, green 16-23, blue 8-15, 0xff in 0-7.
  virtual uint32_t GetBackgroundColor() const = 0;
  virtual void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
  virtual bool IsHardwareAccelerated() const = 0;
  virtual bool SupportsAnimation(int32_t kind) const = 0;
  virtual void SetFogRange(float nearDepth, float farDepth) = 0;
  virtual void SetFogEnabled(bool on) = 0;
  /// View width / height; 0 for height 0.
  virtual float GetAspectRatio() const = 0;
  virtual CinemaSize GetVisibleSizeAtDistance(float distance) const = 0;
  virtual CinemaSize GetVisibleSizeAtDepth(float z) const = 0;
  virtual CinemaRect GetVisibleRectAtDepth(float z) const = 0;
  virtual float GetPixelsPerUnitAtDistance(float distance) const = 0;
  virtual float GetPixelsPerUnitAtDepth(float z) const = 0;
  virtual CinemaPixelSize GetViewSizeInPixels() const = 0;
  virtual CinemaSize GetVisiblePixelSizeAtDepth(float z) const = 0;
  virtual CinemaSize GetVisiblePixelSizeAtDistance(float distance) const = 0;
  virtual CinemaVector GetCameraPosition() const = 0;
  virtual void SetCameraPosition(const CinemaVector& position) = 0;
  virtual void AnimateCameraTo(const CinemaVector& position, float seconds) = 0;
  virtual bool IsCameraAnimating() const = 0;
  virtual CinemaImage* NewImage(int32_t layer) = 0;
  virtual CinemaImage* NewImage(float width, float height, int32_t layer) = 0;
  virtual CinemaImage* NewPixelImage(int32_t width, int32_t height, int32_t layer) = 0;
  /// An item of the pixels' size with the pixels set (words 0xAARRGGBB,
  /// rows of width x 4 bytes); null when they cannot be taken.
  virtual CinemaImage* NewImageFromPixels(const uint8_t* pixels, int32_t width, int32_t height,
                                          bool hasAlpha, int32_t layer) = 0;
  /// A loupe of the view's kind, appended to the layer.
  virtual CinemaLoupe* NewLoupe(int32_t layer) = 0;
  /// A movie item for the node (its smooth scaling off), appended to the
  /// layer.
  virtual CinemaMovie* NewMovie(const boost::shared_ptr<KelvraCore::KelvraNode>& node, int32_t layer) = 0;
  /// The same for a source of its own.
  virtual CinemaMovie* NewMovieFromSource(std::unique_ptr<CinemaMovieSource> source, int32_t layer) = 0;
  /// A caption, transparent, appended to the layer.
  virtual CinemaCaption* NewCaption(int32_t layer) = 0;
  /// Layer 1 by ascending z (stable).
  virtual void SortImages() = 0;
  virtual void DeleteImage(CinemaImage* item) = 0;
  virtual void DeleteImageFromLayer(CinemaImage* item, int32_t layer) = 0;
  virtual void ClearLayer(int32_t layer) = 0;
  virtual void ClearAllLayers() = 0;
  virtual void StartAnimationTimer() = 0;
  /// One tick: every item and the camera step; the timer stops when all
  /// are done, else layer 1 is sorted again and the view redrawn.
  virtual void AnimateStep(const Tarvo::CSystemTime& time) = 0;
  virtual void StopAnimationTimer() = 0;
  /// The texture limits: maximum texture size, and the maximum viewport
  /// (width, height).
  virtual int32_t GetViewParameterA() const = 0;
  virtual CinemaPixelSize GetViewParameterB() const = 0;

  // Layers (read) -----------------------------------------------------------------------------
  virtual const std::vector<CinemaImage*>& GetLayer(int32_t layer) const = 0;
  /// The animation timer; null before the first start.
  virtual Tarvo::CTimer* GetAnimationTimer() const = 0;
};

class CinemaViewBase : public CinemaView {
public:
  /// A pane's arguments; the layers start empty.
  CinemaViewBase(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options,
                 uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, Tarvo::CObjID id);
  /// Deletes every item of the three layers.
  ~CinemaViewBase() override;

  bool IsInitialized() const override { return fInitialized; }

  float PixelsToUnits(float pixels, float depth) const override;
  uint32_t UnitsToPixels(float length, float depth) const override;
  CinemaImage* HitTest(const Tarvo::CPointL& point, CinemaVector* out) const override;
  CinemaImage* HitTestLayer(const Tarvo::CPointL& point, CinemaVector* out,
                            int32_t layer) const override;
  CinemaVector ScreenToWorld(const Tarvo::CPointL& point, float depth) const override;
  Tarvo::CPointL WorldToScreenRounded(const CinemaVector& point) const override;
  void WorldToScreen(const CinemaVector& point, float& x, float& y, bool round) const override;
  float GetAspectRatio() const override;
  CinemaSize GetVisibleSizeAtDistance(float distance) const override;
  CinemaSize GetVisibleSizeAtDepth(float z) const override;
  CinemaRect GetVisibleRectAtDepth(float z) const override;
  float GetPixelsPerUnitAtDistance(float distance) const override;
  float GetPixelsPerUnitAtDepth(float z) const override;
  CinemaPixelSize GetViewSizeInPixels() const override;
  CinemaSize GetVisiblePixelSizeAtDepth(float z) const override;
  CinemaSize GetVisiblePixelSizeAtDistance(float distance) const override;
  CinemaVector GetCameraPosition() const override { return fCamera; }
  void SetCameraPosition(const CinemaVector& position) override { fCamera = position; }
  void AnimateCameraTo(const CinemaVector& position, float seconds) override;
  bool IsCameraAnimating() const override { return fCameraSeconds >= 0; }
  CinemaImage* NewImageFromPixels(const uint8_t* pixels, int32_t width, int32_t height,
                                  bool hasAlpha, int32_t layer) override;
  CinemaLoupe* NewLoupe(int32_t layer) override;
  CinemaMovie* NewMovie(const boost::shared_ptr<KelvraCore::KelvraNode>& node, int32_t layer) override;
  CinemaMovie* NewMovieFromSource(std::unique_ptr<CinemaMovieSource> source, int32_t layer) override;
  CinemaCaption* NewCaption(int32_t layer) override;
  void SortImages() override;
  void DeleteImage(CinemaImage* item) override;
  void DeleteImageFromLayer(CinemaImage* item, int32_t layer) override;
  void ClearLayer(int32_t layer) override;
  void ClearAllLayers() override;
  void StartAnimationTimer() override;
  void AnimateStep(const Tarvo::CSystemTime& time) override;
  void StopAnimationTimer() override;
  int32_t GetViewParameterA() const override { return fMaxTextureSize; }
  CinemaPixelSize GetViewParameterB() const override { return fMaxViewport; }
  const std::vector<CinemaImage*>& GetLayer(int32_t layer) const override;
  Tarvo::CTimer* GetAnimationTimer() const override { return fTimer.get(); }

  /// The timer, made once (bound to the view's window, 1/60 s) without
  /// starting it.
  Tarvo::CTimer& MakeAnimationTimer();

protected:
  /// Appends an item the view now owns; answers it.
  CinemaImage* Adopt(CinemaImage* item, int32_t layer);

  bool fInitialized = false;
  int32_t fMaxTextureSize = 0;
  CinemaPixelSize fMaxViewport;

private:
  std::vector<CinemaImage*>& LayerList(int32_t layer);
  /// Loupes aimed at the item let it go.
  void ReleaseLoupeTargets(const CinemaImage* item);
  bool StepCamera(const Tarvo::CSystemTime& time);

  std::vector<CinemaImage*> fLayers[3];
  CinemaVector fCamera{0, 0, 1};
  CinemaVector fCameraFrom, fCameraTo;
  double fCameraStart = 0;
  float fCameraSeconds = -1; // below 0: the camera does not move
  std::unique_ptr<Tarvo::CTimer> fTimer;
};

/// The field of view of every presentation view, vertical, in degrees.
inline constexpr float kCinemaFieldOfView = 90.0f;

} // namespace KelvraUI

#endif
