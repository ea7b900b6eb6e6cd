//===- framework/views/CMouseWait.cpp - Telling a click from a drag or hold ===//
#include "framework/views/CMouseWait.h"

#include <cstdint>
#include <cstdlib>

namespace Tarvo {

// Decides whether a press becomes a drag or a hold before the button is released. Each Wait
// overload stores its limits and sets both check flags, and Run then tracks the click in global
// coordinates. The begin, change and idle callbacks can only turn fTriggered on, and they return
// false once it is; a cancelled end turns it off again.
CMouseWait::CMouseWait(CView& view) : CTracker(0, view.GetContext()), fView(&view) {}

CMouseWait::~CMouseWait() = default;

bool CMouseWait::Wait(const CMouseClick& click) {
  fDragWidth = fDragHeight = 0;
  fTimeOut = CSystemTime();
  fCheckDistance = fCheckTime = false;
  return Run(click);
}

bool CMouseWait::Wait(const CMouseClick& click, const CPointL& distance) {
  fDragWidth = distance.x;
  fDragHeight = distance.y;
  fTimeOut = CSystemTime();
  fCheckDistance = true;
  fCheckTime = false;
  return Run(click);
}

bool CMouseWait::Wait(const CMouseClick& click, const CSystemTime& timeOut) {
  fDragWidth = fDragHeight = 0;
  fTimeOut = timeOut;
  fCheckDistance = false;
  fCheckTime = true;
  return Run(click);
}

bool CMouseWait::Wait(const CMouseClick& click, const CPointL& distance,
                      const CSystemTime& timeOut) {
  fDragWidth = distance.x;
  fDragHeight = distance.y;
  fTimeOut = timeOut;
  fCheckDistance = fCheckTime = true;
  return Run(click);
}

bool CMouseWait::Run(const CMouseClick& click) {
  fTriggered = false;
  CPointL global = click.Where();
  fView->LocalToGlobal(global);
  // Without a time limit TrackIdle has nothing to test, so idle events are left off.
  SetIdleEvents(fCheckTime);
  Track(CMouseClick(global, click.Modifiers(), click.Time(), click.Button(), click.ID()));
  return fTriggered;
}

bool CMouseWait::TrackBegin() {
  if (fCheckDistance && (fDragWidth <= 0 || fDragHeight <= 0))
    fTriggered = true;
  return !fTriggered;
}

bool CMouseWait::TrackChange(bool, bool) {
  if (fCheckDistance) {
    const CPointL now = CurrentState().Where(), start = StartClick().Where();
    const int64_t dx = std::llabs(int64_t{now.x} - start.x);
    // Widened to 64 bits before subtracting, so coordinates far apart cannot overflow.
    const int64_t dy = std::llabs(int64_t{now.y} - start.y);
    if (dx >= fDragWidth || dy >= fDragHeight)
      fTriggered = true;
  }
  return !fTriggered;
}

bool CMouseWait::TrackIdle(const CSystemTime& now) {
  // Reaching the limit exactly counts. Time is measured from the click, so any delay before Wait
  // was called is included.
  if (fCheckTime && !((now - StartClick().Time()) < fTimeOut))
    fTriggered = true;
  return !fTriggered;
}

void CMouseWait::TrackEnd(bool cancelled) {
  if (cancelled)
    fTriggered = false;
}

} // namespace Tarvo
