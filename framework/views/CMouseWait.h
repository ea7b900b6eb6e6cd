//===- framework/views/CMouseWait.h - Waiting for a drag to begin ---------===//
//
// A tracker over a view's context (it tracks no view) that tells a click
// from the start of a drag: Wait follows the pointer until the button is
// released or the pointer is far enough from the click point.
//
// STAND-IN until the controls bring the full mouse-wait tracker (with its
// time limit): only the distance test that views ask for.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CMOUSEWAIT_H
#define FRAMEWORK_VIEWS_CMOUSEWAIT_H

#include <cstdlib>

#include "framework/views/CTracker.h"
#include "framework/views/CView.h"

namespace Tarvo {

class CMouseWait : public CTracker {
public:
  explicit CMouseWait(CView& view) : CTracker(0, view.GetContext()), fView(&view) {}

  /// click in the view's local coordinates. True when the pointer moved
  /// at least distance.x across or distance.y down or up before the
  /// release; true at once when either distance is 0 or less.
  bool Wait(const CMouseClick& click, const CPointL& distance) {
    if (distance.x <= 0 || distance.y <= 0)
      return true;
    fDistance = distance;
    fMoved = false;
    CPointL global = click.Where();
    fView->LocalToGlobal(global);
    Track(CMouseClick(global, click.Modifiers(), click.Time(), click.Button(), click.ID()));
    return fMoved;
  }

  bool TrackChange(bool, bool) override {
    const CPointL d = CurrentState().Where() - StartClick().Where();
    if (std::abs(d.x) >= fDistance.x || std::abs(d.y) >= fDistance.y) {
      fMoved = true;
      return false;
    }
    return true;
  }

private:
  CView* fView;
  CPointL fDistance;
  bool fMoved = false;
};

} // namespace Tarvo

#endif
