//===- framework/controls/CSystemProgress.h - The theme's progress bar ----===//
//
// The progress bar drawn as the theme's medium progress track: the track
// lies at the top of the bounds at the theme's normal thickness, with the
// small shadow outset below it; the rest of the bounds shows the parent.
// Determinate values go to the track in ten-thousandths; indeterminate
// progress shows the theme's moving stripes at the bar's animation step.
//
// The theme track is our own drawing in fixed colours (as the rest of the
// theme's frames and buttons), so every machine paints the same pixels.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSYSTEMPROGRESS_H
#define FRAMEWORK_CONTROLS_CSYSTEMPROGRESS_H

#include "framework/controls/CProgressBar.h"

namespace Tarvo {

/// What the theme track is asked to draw.
struct CThemeTrack {
  int32_t kind = 3; ///< 3 medium progress bar, 4 medium indeterminate bar
  CRectL bounds;
  int32_t minimum = 0;
  int32_t maximum = 10000;
  int32_t value = 0;
  uint32_t attributes = 1; ///< 1: horizontal
  int32_t enableState = 0; ///< 0 active, 3 inactive
  long phase = 0;          ///< the indeterminate stripes' phase
};

class CSystemProgress : public CProgressBar {
public:
  CSystemProgress(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
                  CFlags<unsigned long> binding, CObjID id, bool autoHide);
  CSystemProgress(CView& parent, CExpressView& layout);
  ~CSystemProgress() override;

  /// The builder registered under "CSystemProgress": an unset width is 100
  /// and an unset height DefaultHeight().
  static CViewBuilderBase* GetBuilder();

  /// The theme's normal progress bar thickness plus its shadow outset.
  static int32_t DefaultHeight();
  /// (16, DefaultHeight()).
  CPointL GetMinSize() const override;
  /// (100, DefaultHeight()).
  CPointL GetDefaultSize() const override;

  /// The theme track's bounds within the bar's bounds.
  void GetProgressRgn(CRegion& region) const override;
  void DrawProgress(const CRegion& region) override;
  void DrawProgressOutside(const CRegion& region) override;

  /// The track description the bar draws now.
  CThemeTrack TrackDescription() const;
  /// The part of bounds a medium progress track covers.
  static CRectL ThemeTrackBounds(const CRectL& bounds);
  static void DrawThemeTrack(CSystemPort& port, const CThemeTrack& track);
};

} // namespace Tarvo

#endif
