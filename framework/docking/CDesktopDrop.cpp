//===- framework/docking/CDesktopDrop.cpp - Drags over the windows --------===//
// The desktop's share of a drag: the view under the pointer, asked for its
// target, is told of the drag entering, moving, leaving and dropping, and
// the drop's action shows in the cursor.
#include "framework/windows/CDesktop.h"

#include <cstdint>

#include "framework/docking/CDrop.h"
#include "framework/runtime/CReporter.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

namespace {
constexpr uint32_t kDragKeys = 0x900; // command and option

// The timer hands back the pointer it was installed with, so the cast holds only while
// HandleDragTracking passes a CDesktop as that argument.
void DragKeyTimerProc(plat::EventLoopTimer*, void* desktop) {
  ErrorBoundary([desktop] { static_cast<CDesktop*>(desktop)->DragKeyTimer(); });
}

/// The view of window under the drop's point, asked for its target.
CView* TargetAt(CWindow* window, const CDrop& drop) {
  // The drop's point is global. GlobalToLocal rewrites the copy in place because
  // FindViewByLocation is given a point in window coordinates.
  CPointL local = drop.MouseState().Where();
  window->GlobalToLocal(local);
  CView* view = window->FindViewByLocation(local);
  // The view found may name another view as the target, or none, so the result need not be the
  // view under the pointer.
  return view != nullptr ? view->DragTarget(&drop) : nullptr;
}
} // namespace

int32_t CDesktop::HandleDragTracking(short message, WindowRef osWindow, plat::Drag* drag) {
  CWindow* window = CWindow::OSWinToWindow(osWindow);
  switch (message) {
  case plat::kDragTrackingEnterWindow:
  case plat::kDragTrackingInWindow: {
    if (window == nullptr)
      break;
    CDrop drop(drag);
    if (message == plat::kDragTrackingEnterWindow) {
      uint32_t mods = 0;
      plat::GetDragModifiers(drag, &mods);
      // Only the keys that choose an action are kept, so a change of any other modifier does not
      // look like a change to DragKeyTimer.
      fDragModifiers = mods & kDragKeys;
      StopDragTimer();
      // Fires at once and then every 0.1 seconds, so that a key pressed while the pointer rests
      // still reaches the view through DragKeyTimer.
      plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0.0, 0.1, DragKeyTimerProc, this,
                                  &fDragTimer);
      fDragTimerDrag = drag;
      fDragWindow = window;
      SetDragCursor(1);
    }
    // The default is set before the target is asked, so DragTarget already sees an action and can
    // replace it.
    drop.SetDefaultAction(0);
    CView* target = TargetAt(window, drop);
    CView* old = CView::GetDragView();
    // With no new target in the same window, the old view may refuse to let go. It is then asked
    // for its target again, with the default action computed afresh.
    if (old != nullptr && old->GetWindow() == window && target == nullptr &&
        !old->DragConfirmLeave(&drop)) {
      drop.SetDefaultAction(0);
      target = old->DragTarget(&drop);
    }
    // Stored before the views are called, so GetDragView already gives the new target during
    // DragLeave and DragEnter.
    CView::SetDragView(target);
    if (target == old) {
      if (target != nullptr)
        target->DragMove(&drop);
      else
        drop.SetDropAction(0);
    } else {
      // The old view is left before the new one is entered. The new one also gets a move at once,
      // so its choice of action counts from this first message.
      if (old != nullptr)
        old->DragLeave(&drop);
      if (target != nullptr) {
        target->DragEnter(&drop);
        target->DragMove(&drop);
      } else {
        drop.SetDropAction(0);
      }
    }
    SetDragCursor(drop.GetDropAction());
    plat::SetDragDropAction(drag, drop.GetDropAction());
    break;
  }
  case plat::kDragTrackingLeaveWindow:
    if (window != nullptr) {
      CView* view = CView::GetDragView();
      // A drag view that belongs to another window is left alone.
      if (view != nullptr && view->GetWindow() == window) {
        CDrop drop(drag);
        view->DragLeave(&drop);
        CView::SetDragView(nullptr);
      }
      SetDragCursor(1);
      StopDragTimer();
    }
    fDragWindow = nullptr;
    break;
  case plat::kDragTrackingLeaveHandler:
    if (CView* view = CView::GetDragView()) {
      // Cleared before the call, so the view is no longer the drag view even if DragLeave throws.
      CView::SetDragView(nullptr);
      CDrop drop(drag);
      view->DragLeave(&drop);
    }
    SetDragCursor(1);
    break;
  default: break;
  }
  return 0;
}

int32_t CDesktop::HandleDragReceive(WindowRef osWindow, plat::Drag* drag) {
  CWindow* window = CWindow::OSWinToWindow(osWindow);
  if (window == nullptr)
    return plat::dragNotAcceptedErr;
  CDrop drop(drag);
  drop.SetDefaultAction(0);
  // The target is looked up again from the drop point; the stored drag view is not used.
  if (CView* target = TargetAt(window, drop))
    target->DragDrop(&drop);
  else
    drop.SetDropAction(0);
  plat::SetDragDropAction(drag, drop.GetDropAction());
  // A target that ends with action 0 has refused the drop, even though its DragDrop ran.
  return drop.GetDropAction() != 0 ? 0 : plat::dragNotAcceptedErr;
}

void CDesktop::DragKeyTimer() {
  CView* view = CView::GetDragView();
  if (view == nullptr || fDragTimerDrag == nullptr)
    return;
  const uint32_t mods = plat::GetCurrentDragModifiers() & kDragKeys;
  if (mods == fDragModifiers)
    return;
  fDragModifiers = mods;
  // Built with the keys just read, so the default action follows them and not the modifiers stored
  // in the drag.
  CDrop drop(fDragTimerDrag, mods);
  drop.SetDefaultAction(0);
  view->DragMove(&drop);
  SetDragCursor(drop.GetDropAction());
  plat::SetDragDropAction(fDragTimerDrag, drop.GetDropAction());
}

} // namespace Tarvo
