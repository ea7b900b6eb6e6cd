//===- framework/controls/ControlEventDispatch.h - Control events to handlers -===//
//
// The one routing of the platform's control events ('cntl') to a pane's
// handlers, shared by the panes that host a platform control or view. The
// target names one handler for each kind (HandleControlHit and the rest)
// and HandleDefaultControlEvent for other classes and kinds.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CONTROLEVENTDISPATCH_H
#define FRAMEWORK_CONTROLS_CONTROLEVENTDISPATCH_H

#include "framework/runtime/CProcess.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {

template <class Target>
plat::OSStatus DispatchControlEvent(Target& target, THandlerInfo& info) {
  if (info.event->Class() != plat::kEventClassControl)
    return target.HandleDefaultControlEvent(info);
  switch (info.event->Kind()) {
  case plat::kEventControlHit: return target.HandleControlHit(info);
  case plat::kEventControlSimulateHit: return target.HandleControlSimulateHit(info);
  case plat::kEventControlHitTest: return target.HandleControlHitTest(info);
  case plat::kEventControlDraw: return target.HandleControlDraw(info);
  case plat::kEventControlApplyBackground: return target.HandleControlApplyBackground(info);
  case plat::kEventControlApplyTextColor: return target.HandleControlApplyTextColor(info);
  case plat::kEventControlSetFocusPart: return target.HandleControlSetFocusPart(info);
  case plat::kEventControlGetFocusPart: return target.HandleControlGetFocusPart(info);
  case plat::kEventControlActivate: return target.HandleControlActivate(info);
  case plat::kEventControlDeactivate: return target.HandleControlDeactivate(info);
  case plat::kEventControlSetCursor: return target.HandleControlSetCursor(info);
  case plat::kEventControlContextualMenuClick: return target.HandleControlContextualMenuClick(info);
  case plat::kEventControlClick: return target.HandleControlClick(info);
  case plat::kEventControlTrack: return target.HandleControlTrack(info);
  case plat::kEventControlGetScrollToHereStartPoint: return target.HandleControlGetScrollToHereStartPoint(info);
  case plat::kEventControlGetIndicatorDragConstraint: return target.HandleControlGetIndicatorDragConstraint(info);
  case plat::kEventControlIndicatorMoved: return target.HandleControlIndicatorMoved(info);
  case plat::kEventControlGhostingFinished: return target.HandleControlGhostingFinished(info);
  case plat::kEventControlGetActionProcPart: return target.HandleControlGetActionProcPart(info);
  default: return target.HandleDefaultControlEvent(info);
  }
}

} // namespace Tarvo

#endif // FRAMEWORK_CONTROLS_CONTROLEVENTDISPATCH_H
