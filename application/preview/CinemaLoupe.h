//===- application/preview/CinemaLoupe.h - The magnifying lens ------------===//
//
// A loupe is the lens a preview lays over a picture, its target: wherever
// the lens stands it shows the part of the target under it, enlarged 1, 2,
// 4 or 8 times and turned with the target. Its inner item draws the
// magnified pixels in one of two modes:
//
//   texture mode  the inner item borrows the target's textures and only
//                 the texture transform changes (nothing is copied);
//   pixel mode    a 256 x 256 window of the target's full-size pixels,
//                 around the point under the lens, is cut into a window
//                 kept for the loupe's life and handed to the inner item
//                 on each move; where the window leaves the picture it
//                 shows the view's background colour.
//
// The loupe does not own its target or its frame: the preview's cell places
// it, shows and hides it, and the view clears the target before deleting
// it. It follows a moving target on the next animation tick.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMALOUPE_H
#define APPLICATION_PREVIEW_CINEMALOUPE_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

#include "application/preview/CinemaImageEnvelope.h"

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

class CinemaLoupe : public CinemaImageEnvelope {
public:
  enum Mode : int32_t { kTextureMode = 0, kPixelMode = 1 };
  static constexpr int32_t kWindowSide = 256;

  CinemaLoupe(CinemaView* view, float width, float height);
  ~CinemaLoupe() override;

  // Item operations it changes, in slot order
  void ReleasePixels() override;
  void SetRotation(const CinemaRotation& rotation) override;
  void SetPosition(const CinemaVector& point) override;
  void SetSize(const CinemaSize& size) override;
  bool AnimateStep(const Tarvo::CSystemTime& time) override;

  // Own operations, in slot order
  /// Texture mode over the item; false for null (nothing changes).
  virtual bool SetTarget(CinemaImage* item);
  /// Pixel mode over the item's full-size pixels; SetTarget without them.
  virtual bool SetTargetWithPixels(CinemaImage* item, const boost::shared_ptr<Velmira::Pixels>& pixels);
  /// Texture mode, no target, the pixels released.
  virtual void ClearTarget();
  virtual bool IsTarget(const CinemaImage* item) const { return item == fTarget; }

  /// Levels 0..3 magnify 1, 2, 4 and 8 times; any other level once. The
  /// view redraws at once.
  void SetZoomLevel(int32_t level);
  int32_t GetZoomLevel() const { return fZoomLevel; }
  /// Quarter turns about z (outside 1..3: none).
  void SetOrientation(int32_t quarterTurns);
  void AnimateOrientation(int32_t quarterTurns, float seconds);
  int32_t GetOrientation() const { return fOrientation; }

  // State
  Mode GetMode() const { return fMode; }
  CinemaImage* GetTarget() const { return fTarget; }
  /// The zoom factor times the target's texture-to-pixel ratio.
  float GetMagnification() const { return fMagnification; }
  /// The lens centre relative to the target's centre, in the target's own
  /// axes (scene units), as the last move found it.
  const CinemaVector& GetTargetOffset() const { return fTargetOffset; }
  /// The window of pixel mode (words 0xAARRGGBB, 256 a row); empty before
  /// the first move in pixel mode.
  const std::vector<uint32_t>& GetWindow() const { return fWindow; }
  /// The source rectangle the last move copied and where it went.
  struct Cut {
    int32_t sourceLeft = 0, sourceTop = 0, width = 0, height = 0;
    int32_t windowX = 0, windowY = 0;
  };
  const Cut& GetLastCut() const { return fCut; }

  /// The zoom factor of a level.
  static float ZoomFactor(int32_t level);
  /// The window cut out of a W x H picture around column c and row r.
  static Cut CutWindow(int32_t c, int32_t r, int32_t width, int32_t height);

  // Texture alignment: the picture in the lens turns by the difference
  // between the target's turn and the loupe's own.
  /// The texture turns by the target's z angle less the loupe's (the
  /// negative of the loupe's without a target); x and y stay the loupe's.
  void AlignTextureRotation();
  /// Pixel mode only: the corner of the window that the turned texture
  /// starts from.
  void AlignTextureOrigin();
  /// The texture rotation for a loupe turned by loupe over a target turned
  /// by target (null: no target).
  static CinemaRotation AlignedTextureRotation(const CinemaRotation& loupe,
                                               const CinemaRotation* target);
  /// The corner for a turn of d = loupeZ - targetZ degrees of a w x h
  /// picture: with q the remainder of trunc(360 + d) by 360 (keeping its
  /// sign), 90 gives (w, 0), 180 (w, h), 270 (0, h), any other (0, 0), so a
  /// turn that is no quarter turn or lies below -360 starts at the origin.
  static CinemaVector AlignedTextureOrigin(float loupeZ, float targetZ, int32_t w, int32_t h);

private:
  void UpdateScale();
  void UpdateOffset();
  void CopyWindow(float dx, float dy);

  Mode fMode = kTextureMode;
  CinemaImage* fTarget = nullptr;
  boost::shared_ptr<Velmira::Pixels> fSource;
  std::vector<uint32_t> fWindow;
  int32_t fOrientation = 0;
  int32_t fZoomLevel = 0;
  float fMagnification = 1.0f;
  CinemaVector fLastTargetPosition;
  CinemaVector fTargetOffset;
  Cut fCut;
};

} // namespace KelvraUI

#endif
