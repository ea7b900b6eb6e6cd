//===- framework/controls/CProgressBar.h - Determinate and striped bars ---===//
//
// CProgressBar shows the fraction of a task that is done as a filled bar,
// or, while the fraction is below 0 (work of unknown length), diagonal
// stripes that move one pixel each time the owner reports progress again,
// at most 20 times a second. With auto hide the bar is not drawn while the
// fraction is 1 or more and the parent shows through. Nothing animates on
// its own: the owner's repeated calls drive the stripes.
//
// Drawing is split between the progress region (DrawProgress) and the rest
// of the bounds (DrawProgressOutside, the parent's background), so that a
// subclass with a smaller track (CSystemProgress) paints only what it must.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CPROGRESSBAR_H
#define FRAMEWORK_CONTROLS_CPROGRESSBAR_H

#include "framework/runtime/CFlags.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CProgressBar : public CPane {
public:
  CProgressBar(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
               CFlags<unsigned long> binding, CObjID id, bool autoHide);
  /// From a layout: the pane's properties and "progress_auto_hide" (0).
  CProgressBar(CView& parent, CExpressView& layout);
  ~CProgressBar() override;

  /// The builder registered under "CProgressBar".
  static CViewBuilderBase* GetBuilder();

  void Draw(const CRegion& region) override;

  /// Sets the fraction done / total (1 when total is 0).
  void SetComplete(double done, double total, bool redrawNow);

  /// fraction: at most 1 (more, and not-a-number, become 1); below 0 means
  /// indeterminate and advances the stripes when 0.05 s have passed since
  /// they last moved.
  virtual void DoSetProgress(double fraction, bool redrawNow);
  /// Redraws what the change from oldFraction to newFraction touches.
  virtual void DoChangeProgress(double oldFraction, double newFraction, bool redrawNow);
  /// The area the bar itself paints; the bounds here.
  virtual void GetProgressRgn(CRegion& region) const;
  virtual void DrawProgress(const CRegion& region);
  /// Paints what lies behind the pane.
  virtual void DrawProgressOutside(const CRegion& region);

  double Progress() const { return fProgress; }
  bool AutoHide() const { return fAutoHide; }
  long AnimationStep() const { return fAnimationStep; }

  /// The rows of the 8 x 8 stripe pattern at the phase (taken modulo 8),
  /// top row in the most significant byte of first.
  static void StripeRows(long phase, uint32_t& first, uint32_t& second);

  /// The clock the animation reads; null restores the event clock. Lets a
  /// test drive the stripes with its own time.
  using Clock = CSystemTime (*)();
  static void SetClock(Clock clock);

protected:
  static CSystemTime Now();

private:
  double fProgress = 0;
  bool fAutoHide = false;
  long fAnimationStep = 0;
  CSystemTime fLastStepTime;
};

} // namespace Tarvo

#endif
