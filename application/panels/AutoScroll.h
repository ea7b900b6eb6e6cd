//===- application/panels/AutoScroll.h - Scrolling a list during a drag ---===//
//
// While a drag rests in a list's edge bands (ten pixels in from each side)
// the list scrolls toward that edge. DragAutoScrollEdges names the bands a
// point stands in; DragAutoScroll owns the timer: the first step comes half
// a second after it starts, then every tenth of a second while the point is
// in the inner half of a band and every 25 milliseconds in the outer half.
// A step is five pixels, growing with the fourth power of the time since
// the start; scrolling stops once the view is pinned at that edge.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_AUTOSCROLL_H
#define APPLICATION_PANELS_AUTOSCROLL_H

#include <functional>
#include <memory>

#include "framework/views/CView.h"

namespace Tarvo {
class CSystemTime;
class CTimer;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

/// Edge bits of `point` against `view` (both in the view's coordinates):
/// 1 top, 2 bottom, 4 left, 8 right, 0x10 in the inner half of a band.
long DragAutoScrollEdges(const Tarvo::CRectL& view, const Tarvo::CPointL& point);

class DragAutoScroll {
public:
  DragAutoScroll();
  ~DragAutoScroll();
  DragAutoScroll(const DragAutoScroll&) = delete;
  DragAutoScroll& operator=(const DragAutoScroll&) = delete;

  /// Starts the timer for `window`, unless it runs already; each tick calls
  /// `tick`, which normally calls Step.
  void Start(Tarvo::CWindow* window, std::function<void()> tick);
  void Stop();
  bool IsRunning() const { return fTimer != nullptr; }

  /// Scrolls `view` one step toward the edges the mouse stands at, calls
  /// `scrolled` and sets the next tick's period. Where the view cannot move
  /// that way it stops instead and returns false.
  bool Step(Tarvo::CView& view, const std::function<void()>& scrolled);

private:
  static void Tick(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data);

  std::unique_ptr<Tarvo::CTimer> fTimer;
  std::function<void()> fTick;
  double fStart = 0;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_AUTOSCROLL_H
