//===- application/preview/CinemaViewEnvelope.h - The view every surface holds
//
// Every presentation surface (the Preview panel, the slideshow, review
// mode) is an envelope: a pane that owns exactly one concrete view, a
// child made with the envelope's own pane arguments, and passes every
// presentation operation on to it. The envelope routes the inner view's
// animation ticks through its own AnimateStep, so a class derived from it
// sees every tick.
//
// Which view: decided once per process. The graphics check runs first; a
// renderer that fails it sets the software-rendering flag for good (and
// the log says so once), else the preference "UseSoftwareRendering" sets
// the flag. With the flag the envelope builds the software view, else the
// accelerated one; an accelerated view that has not initialised after
// InitializeHierarchy is replaced by a software view, and the flag is set
// so that every later envelope builds software at once. The check and the
// accelerated view are the application's preview view choice
// (ApplicationServices.h): the program's check is the dialogs' video-memory
// check, and it has no accelerated view, so every envelope is software.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAVIEWENVELOPE_H
#define APPLICATION_PREVIEW_CINEMAVIEWENVELOPE_H

#include <cstdint>

#include "application/preview/CinemaView.h"

namespace KelvraUI {

class ApplicationServices;
class PreviewViewChoice;

/// The graphics check: video memory of the main display's renderer (bytes)
/// per monitor must be at least 64 MiB. Logs "OpenGL detected less than 64
/// MB of VRAM per monitor, forcing software rendering" when it fails.
bool CheckVideoMemory(uint64_t videoMemoryBytes, uint32_t monitors);

/// The process-wide flag, decided here with the choice's check when no
/// envelope has decided it.
bool IsSoftwareRendering(PreviewViewChoice& choice);
/// Forgets the decision (tests only).
void ResetCinemaViewChoice();

class CinemaViewEnvelope : public CinemaView {
public:
  /// The services' preview view choice picks the inner view; the services
  /// (not owned) outlive the envelope.
  CinemaViewEnvelope(const ApplicationServices& services, Tarvo::CView& parent,
                     const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
                     int32_t boundsWidth, int32_t boundsHeight, Tarvo::CObjID id);
  ~CinemaViewEnvelope() override;

  void InitializeHierarchy() override;

  /// Nothing: the inner view covers the envelope's whole area.
  void Draw(const Tarvo::CRegion&) override {}
  /// An animation-player video in the view reported "ready": the surface
  /// lays itself out again and redraws.
  virtual void MovieReady() { InvalidateAll(); }
  CinemaView* GetInnerView() const { return fInner; }
  /// The services the envelope was made with.
  const ApplicationServices& GetServices() const { return fServices; }

  float PixelsToUnits(float p, float d) const override { return fInner->PixelsToUnits(p, d); }
  uint32_t UnitsToPixels(float l, float d) const override { return fInner->UnitsToPixels(l, d); }
  CinemaImage* HitTest(const Tarvo::CPointL& p, CinemaVector* out) const override {
    return fInner->HitTest(p, out);
  }
  CinemaImage* HitTestLayer(const Tarvo::CPointL& p, CinemaVector* out, int32_t layer) const override {
    return fInner->HitTestLayer(p, out, layer);
  }
  CinemaVector ScreenToWorld(const Tarvo::CPointL& p, float d) const override {
    return fInner->ScreenToWorld(p, d);
  }
  Tarvo::CPointL WorldToScreenRounded(const CinemaVector& p) const override {
    return fInner->WorldToScreenRounded(p);
  }
  void WorldToScreen(const CinemaVector& p, float& x, float& y, bool round) const override {
    fInner->WorldToScreen(p, x, y, round);
  }
  uint32_t GetBackgroundColor() const override { return fInner->GetBackgroundColor(); }
  void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b) override { fInner->SetBackgroundColor(r, g, b); }
  bool IsHardwareAccelerated() const override { return fInner->IsHardwareAccelerated(); }
  bool SupportsAnimation(int32_t kind) const override { return fInner->SupportsAnimation(kind); }
  void SetFogRange(float n, float f) override { fInner->SetFogRange(n, f); }
  void SetFogEnabled(bool on) override { fInner->SetFogEnabled(on); }
  float GetAspectRatio() const override { return fInner->GetAspectRatio(); }
  CinemaSize GetVisibleSizeAtDistance(float d) const override { return fInner->GetVisibleSizeAtDistance(d); }
  CinemaSize GetVisibleSizeAtDepth(float z) const override { return fInner->GetVisibleSizeAtDepth(z); }
  CinemaRect GetVisibleRectAtDepth(float z) const override { return fInner->GetVisibleRectAtDepth(z); }
  float GetPixelsPerUnitAtDistance(float d) const override { return fInner->GetPixelsPerUnitAtDistance(d); }
  float GetPixelsPerUnitAtDepth(float z) const override { return fInner->GetPixelsPerUnitAtDepth(z); }
  CinemaPixelSize GetViewSizeInPixels() const override { return fInner->GetViewSizeInPixels(); }
  CinemaSize GetVisiblePixelSizeAtDepth(float z) const override { return fInner->GetVisiblePixelSizeAtDepth(z); }
  CinemaSize GetVisiblePixelSizeAtDistance(float d) const override {
    return fInner->GetVisiblePixelSizeAtDistance(d);
  }
  CinemaVector GetCameraPosition() const override { return fInner->GetCameraPosition(); }
  void SetCameraPosition(const CinemaVector& p) override { fInner->SetCameraPosition(p); }
  void AnimateCameraTo(const CinemaVector& p, float s) override { fInner->AnimateCameraTo(p, s); }
  bool IsCameraAnimating() const override { return fInner->IsCameraAnimating(); }
  CinemaImage* NewImage(int32_t layer) override { return fInner->NewImage(layer); }
  CinemaImage* NewImage(float w, float h, int32_t layer) override { return fInner->NewImage(w, h, layer); }
  CinemaImage* NewPixelImage(int32_t w, int32_t h, int32_t layer) override {
    return fInner->NewPixelImage(w, h, layer);
  }
  CinemaImage* NewImageFromPixels(const uint8_t* p, int32_t w, int32_t h, bool a, int32_t layer) override {
    return fInner->NewImageFromPixels(p, w, h, a, layer);
  }
  CinemaLoupe* NewLoupe(int32_t layer) override { return fInner->NewLoupe(layer); }
  CinemaMovie* NewMovie(const boost::shared_ptr<KelvraCore::KelvraNode>& node, int32_t layer) override;
  CinemaMovie* NewMovieFromSource(std::unique_ptr<CinemaMovieSource> source, int32_t layer) override;
  CinemaCaption* NewCaption(int32_t layer) override { return fInner->NewCaption(layer); }
  void SortImages() override { fInner->SortImages(); }
  void DeleteImage(CinemaImage* item) override { fInner->DeleteImage(item); }
  void DeleteImageFromLayer(CinemaImage* item, int32_t layer) override {
    fInner->DeleteImageFromLayer(item, layer);
  }
  void ClearLayer(int32_t layer) override { fInner->ClearLayer(layer); }
  void ClearAllLayers() override { fInner->ClearAllLayers(); }
  void StartAnimationTimer() override { fInner->StartAnimationTimer(); }
  void AnimateStep(const Tarvo::CSystemTime& time) override { fInner->AnimateStep(time); }
  void StopAnimationTimer() override { fInner->StopAnimationTimer(); }
  int32_t GetViewParameterA() const override { return fInner->GetViewParameterA(); }
  CinemaPixelSize GetViewParameterB() const override { return fInner->GetViewParameterB(); }
  const std::vector<CinemaImage*>& GetLayer(int32_t layer) const override { return fInner->GetLayer(layer); }
  Tarvo::CTimer* GetAnimationTimer() const override { return fInner->GetAnimationTimer(); }

private:
  /// The inner view's frame: the envelope's own area.
  Tarvo::CRectL InnerFrame() const;
  CinemaView* MakeInner(bool software);
  void RouteTicks();

  const ApplicationServices& fServices;
  Tarvo::CRectL fFrame;
  uint32_t fOptions;
  uint32_t fBinding;
  int32_t fBoundsWidth;
  int32_t fBoundsHeight;
  Tarvo::CObjID fID;
  CinemaView* fInner = nullptr; // a child pane
};

} // namespace KelvraUI

#endif
