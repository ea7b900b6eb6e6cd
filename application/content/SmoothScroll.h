//===- application/content/SmoothScroll.h - Eased scrolling of a view ------===//
//
// SmoothScroll scrolls one view along one axis in a short animation that
// eases out (EasingFunction: quadratic, 0.5 s): each step is drawn and
// flushed at once, and Run returns when the whole distance has been
// scrolled. Time comes from the framework's clock (CSystemTime::Now), and
// no step lets the animation clock run more than 0.125 s ahead of the one
// before, so even slow drawing shows at least four steps.
//
// Main thread only; Run blocks the event loop for the animation. The view
// is not owned.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_SMOOTHSCROLL_H
#define APPLICATION_CONTENT_SMOOTHSCROLL_H

#include <cstdint>

namespace Tarvo {
class CView;
}

namespace KelvraUI {

/// Distance covered at time t of a quadratic ease-out.
class EasingFunction {
public:
  virtual ~EasingFunction() = default;
  virtual void Setup(float duration, float total);
  /// total once t reaches the duration, else (1 - (1 - t/duration)^2) x total.
  virtual float GetValue(float t) const;

  float Duration() const { return fDuration; }
  float Total() const { return fTotal; }

private:
  float fDuration = 0;
  float fTotal = 0;
};

class SmoothScroll {
public:
  static constexpr float kDuration = 0.5f;
  static constexpr float kStepCap = 0.125f;

  virtual ~SmoothScroll() = default;
  /// A vertical scroll by dy when dy is not 0, else a horizontal one by dx.
  virtual EasingFunction& Setup(Tarvo::CView* view, int32_t dx, int32_t dy);
  /// Scrolls the view by exactly the distance, step by step.
  virtual void Run();

  int32_t Distance() const { return fDistance; }
  bool IsVertical() const { return fVertical; }

private:
  Tarvo::CView* fView = nullptr;
  int32_t fDistance = 0;
  bool fVertical = false;
  EasingFunction fEasing;
};

} // namespace KelvraUI

#endif
