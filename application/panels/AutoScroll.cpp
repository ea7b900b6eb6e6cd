//===- application/panels/AutoScroll.cpp ----------------------------------===//
#include "application/panels/AutoScroll.h"

#include <cstdint>
#include <utility>

#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;

// Turns the mouse position during a drag into timed scroll steps. Start creates a timer whose
// static Tick calls the stored function; when that function calls Step, the view moves and the
// timer gets its next period. Step stops the timer once the pinned position no longer changes.
// With v.top at 0, y = 3 gives 1 and y = 8 gives 0x11.
long DragAutoScrollEdges(const CRectL& v, const CPointL& p) {
  long edges = 0;
  if (p.x >= v.left && p.x <= v.right && p.y >= v.top && p.y <= v.top + 10)
    edges = 1 | (p.y > v.top + 5 ? 0x10 : 0);
  else if (p.x >= v.left && p.x <= v.right && p.y >= v.bottom - 10 && p.y <= v.bottom)
    edges = 2 | (p.y < v.bottom - 5 ? 0x10 : 0);
  // Tested apart from top and bottom, so a corner yields two edges, such as 1 | 4 = 5, and scrolls
  // diagonally.
  if (p.y >= v.top && p.y <= v.bottom && p.x >= v.left && p.x <= v.left + 10)
    edges |= 4 | (p.x > v.left + 5 ? 0x10 : 0);
  else if (p.y >= v.top && p.y <= v.bottom && p.x >= v.right - 10 && p.x <= v.right)
    edges |= 8 | (p.x < v.right - 5 ? 0x10 : 0);
  return edges;
}

DragAutoScroll::DragAutoScroll() = default;

DragAutoScroll::~DragAutoScroll() = default;

void DragAutoScroll::Tick(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                          void* data) {
  auto* self = static_cast<DragAutoScroll*>(data);
  if (self->fTick)
    self->fTick();
}

void DragAutoScroll::Start(Tarvo::CWindow* window, std::function<void()> tick) {
  // A repeated Start keeps the first window, function and start time, so the acceleration is not
  // reset.
  if (fTimer)
    return;
  fTick = std::move(tick);
  fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.5), &DragAutoScroll::Tick, this, window);
  fTimer->StartTicking();
  fStart = Tarvo::CSystemTime::Now().Seconds();
}

void DragAutoScroll::Stop() {
  // Step can get here from inside fTick, so clearing fTick as well would destroy the function
  // while it runs.
  if (fTimer)
    fTimer->StopTicking();
  fTimer.reset();
}

bool DragAutoScroll::Step(Tarvo::CView& view, const std::function<void()>& scrolled) {
  const plat::Point mouse = plat::GetGlobalMouse();
  CPointL where(static_cast<int32_t>(mouse.h), static_cast<int32_t>(mouse.v));
  view.GlobalToLocal(where);
  const long edges = DragAutoScrollEdges(view.View(), where);
  const float t = static_cast<float>(Tarvo::CSystemTime::Now().Seconds() - fStart) * 0.25f;
  // After 2 seconds t is 0.5 and the step 1 + 5 = 6 pixels; after 4 seconds it is 35, after 8
  // seconds 485.
  const int32_t step = static_cast<int32_t>(t * t * t * t * 30.0f) + 5;
  const CPointL current = view.GetScrollPosition();
  CPointL next = current;
  if (edges & 1)
    next.y -= step;
  if (edges & 2)
    next.y += step;
  if (edges & 4)
    next.x -= step;
  if (edges & 8)
    next.x += step;
  next = view.PinScrollPosition(next);
  // Also true when the mouse is in no band, since next then never left current.
  if (next == current) {
    Stop();
    return false;
  }
  view.ScrollTo(next, true, false);
  if (scrolled)
    scrolled();
  // The callback may have called Stop, which leaves no timer to adjust.
  if (fTimer)
    fTimer->SetPeriod(Tarvo::CSystemTime((edges & 0x10) ? 0.1 : 0.025));
  return true;
}

} // namespace KelvraUI
