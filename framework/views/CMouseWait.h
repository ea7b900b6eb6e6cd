//===- framework/views/CMouseWait.h - Telling a click from a drag or hold -===//
//
// A tracker over a view's context (it tracks no view) that answers one
// question about a press: does the pointer go far enough from the click
// point, or does the button stay down long enough, before the release?
// Each Wait follows the pointer until the release or the answer and says
// whether the distance or the time was reached; a cancelled wait answers
// false. Distances are measured from the click, not from the previous
// position. Wait may be called again with new parameters.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CMOUSEWAIT_H
#define FRAMEWORK_VIEWS_CMOUSEWAIT_H

#include "framework/runtime/CSystemTime.h"
#include "framework/views/CTracker.h"
#include "framework/views/CView.h"

namespace Tarvo {

class CMouseWait : public CTracker {
public:
  /// Does not own view.
  explicit CMouseWait(CView& view);
  ~CMouseWait() override;

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  bool TrackIdle(const CSystemTime& now) override;
  void TrackEnd(bool cancelled) override;

  // Each takes the click in the view's local coordinates.
  /// Waits for the release; false.
  virtual bool Wait(const CMouseClick& click);
  /// True once the pointer is distance.x across or distance.y up or down
  /// from the click; true at once when either distance is 0 or less.
  virtual bool Wait(const CMouseClick& click, const CPointL& distance);
  /// True once the button has been held for timeOut seconds after the
  /// click's time.
  virtual bool Wait(const CMouseClick& click, const CSystemTime& timeOut);
  /// Whichever of the two comes first.
  virtual bool Wait(const CMouseClick& click, const CPointL& distance, const CSystemTime& timeOut);

private:
  bool Run(const CMouseClick& click);

  CView* fView;
  int32_t fDragWidth = 0;
  int32_t fDragHeight = 0;
  CSystemTime fTimeOut;
  bool fCheckDistance = false;
  bool fCheckTime = false;
  bool fTriggered = false;
};

} // namespace Tarvo

#endif
