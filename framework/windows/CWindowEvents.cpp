//===- framework/windows/CWindowEvents.cpp - Events, messages, updates -----===//
#include <algorithm>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CCursor.h"
#include "framework/views/CTracker.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/WindowControls.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

// Turns the platform's events into virtual calls on a window and carries out those the framework
// answers itself. CWindowHandlerProc wraps each event in a THandlerInfo, HandleWindowEvent picks
// the operation by class and kind, and HandleDefaultEvent passes an event on down the handler
// chain. Clicks are converted to local coordinates and enter the view tree with the port clipped
// to the visible part. The resizing and moving bits, set between the started and completed events,
// decide whether a bounds change is reported as one step or as a whole sequence. Painting is put
// off to a run-loop observer that ends in HandleUpdate.
constexpr uint32_t kWindowEventsKeyb = plat::kEventClassKeyboard;
constexpr uint32_t kWindowEventsMous = plat::kEventClassMouse;
constexpr uint32_t kWindowEventsText = plat::kEventClassTextInput;
constexpr uint32_t kWindowEventsWind = plat::kEventClassWindow;

// A missing desktop counts as not dormant, so activation then takes its normal path.
bool Dormant() {
  CDesktop* desktop = CDesktop::Get(false);
  return desktop != nullptr && desktop->InDormantState();
}

// False without a desktop as well: a click on an unselected window then selects it instead of
// being refused with a sound.
bool Modal() {
  CDesktop* desktop = CDesktop::Get(false);
  return desktop != nullptr && desktop->InModalState();
}

/// Selected, or in a window group that shares its activation with the
/// selected window: such a group is selected as one window, so a click on
/// any member is the selected window's (the modal state refuses clicks on
/// other windows only).
bool SelectedWithGroup(const CWindow& window) {
  if (window.IsSelected())
    return true;
  // A window without a platform window belongs to no group, so only its own selection counts.
  const WindowRef own = window.GetOSWindow();
  plat::WindowGroupRef group = own != nullptr ? plat::GetWindowGroup(own) : nullptr;
  // In a group without shared activation each member has to be selected by itself.
  if (group == nullptr || !(plat::GetWindowGroupAttributes(group) & plat::kWindowGroupAttrSharedActivation))
    return false;
  // Members for which OSWinToWindow finds no framework window are passed over; they cannot vouch
  // for the group.
  for (WindowRef member : plat::GetWindowGroupContents(group))
    if (member != own)
      if (CWindow* other = CWindow::OSWinToWindow(member); other != nullptr && other->IsSelected())
        return true;
  return false;
}

// Clamps both sides to 1..most before they become floats. The default GetMaxSize of 0x7FFFFFFF is
// thus answered as 32767, which a float holds exactly, and a side of 0 or less becomes 1.
void AnswerDimensions(const THandlerInfo& info, CPointL size, int32_t most) {
  const int32_t w = std::clamp<int32_t>(size.x, 1, most);
  const int32_t h = std::clamp<int32_t>(size.y, 1, most);
  plat::SetEventParameter(info.event, plat::kEventParamDimensions,
                          plat::HIPoint{static_cast<float>(w), static_cast<float>(h)});
}

} // namespace

// Entry and dispatch ------------------------------------------------------------------------

int32_t CWindow::CWindowHandlerProc(plat::EventHandlerCall* call, const plat::Event* event,
                                    void* window) {
  // With no window to dispatch to, the event still has to continue down the chain.
  if (window == nullptr)
    return plat::CallNextEventHandler(call, event);
  THandlerInfo info{event, call};
  OSStatus status = 0;
  // When the boundary answers false, the event is reported as handled (0) and is not passed on
  // from here; the status of a half-finished operation is dropped.
  if (!ErrorBoundary([&] { status = static_cast<CWindow*>(window)->HandleWindowEvent(info); }))
    return 0;
  return status;
}

// The place of this call inside an operation sets the order: operations that call it first act
// after the rest of the chain, those that call it last act before it. An operation that leaves it
// out keeps the event from the rest of the chain.
CWindow::OSStatus CWindow::HandleDefaultEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

// Kind numbers are counted separately within each event class: kind 5 is a hot key for the
// keyboard, a move for the mouse and an activation for windows. A kind without a case leaves its
// switch and, like an unknown class, ends at the default handling on the last line.
CWindow::OSStatus CWindow::HandleWindowEvent(THandlerInfo& info) {
  const uint32_t cls = info.event->Class();
  const uint32_t kind = info.event->Kind();
  if (cls == kWindowEventsKeyb) {
    switch (kind) {
    case 1: return HandleRawKeyDown(info);
    case 2: return HandleRawKeyRepeat(info);
    case 3: return HandleRawKeyUp(info);
    case 4: return HandleRawKeyModifiersChanged(info);
    case 5: return HandleHotKeyPressed(info);
    case 6: return HandleHotKeyReleased(info);
    }
  } else if (cls == kWindowEventsMous) {
    switch (kind) {
    case 1: return HandleMouseDown(info);
    case 2: return HandleMouseUp(info);
    case 5: return HandleMouseMoved(info);
    case 6: return HandleMouseDragged(info);
    case 10: return HandleMouseWheelMoved(info);
    }
  } else if (cls == kWindowEventsText) {
    switch (kind) {
    case 1: return HandleTextInputUpdateActiveInputArea(info);
    case 2: return HandleTextInputUnicodeForKeyEvent(info);
    case 3: return HandleTextInputOffsetToPos(info);
    case 4: return HandleTextInputPosToOffset(info);
    case 5: return HandleTextInputShowHideBottomWindow(info);
    case 6: return HandleTextInputGetSelectedText(info);
    }
  } else if (cls == kWindowEventsWind) {
    switch (kind) {
    case 1: return HandleWindowUpdate(info);
    case 2: return HandleWindowDrawContent(info);
    case 5: return HandleWindowActivated(info);
    case 6: return HandleWindowDeactivated(info);
    case 7: return HandleWindowGetClickActivation(info);
    case 24: return HandleWindowShown(info);
    case 25: return HandleWindowHidden(info);
    case 26: return HandleWindowBoundsChanging(info);
    case 27: return HandleWindowBoundsChanged(info);
    case 28: return HandleWindowResizeStarted(info);
    case 29: return HandleWindowResizeCompleted(info);
    case 30: return HandleWindowDragStarted(info);
    case 31: return HandleWindowDragCompleted(info);
    case 32: return HandleWindowClickDragRgn(info);
    case 33: return HandleWindowClickResizeRgn(info);
    case 34: return HandleWindowClickCollapseRgn(info);
    case 35: return HandleWindowClickCloseRgn(info);
    case 36: return HandleWindowClickZoomRgn(info);
    case 37: return HandleWindowClickContentRgn(info);
    case 38: return HandleWindowClickProxyIconRgn(info);
    case 40: return HandleWindowCursorChange(info);
    case 66: return HandleWindowCollapse(info);
    case 67: return HandleWindowCollapsed(info);
    case 68: return HandleWindowCollapseAll(info);
    case 69: return HandleWindowExpand(info);
    case 70: return HandleWindowExpanded(info);
    case 71: return HandleWindowExpandAll(info);
    case 72: return HandleWindowClose(info);
    case 73: return HandleWindowClosed(info);
    case 74: return HandleWindowCloseAll(info);
    case 75: return HandleWindowZoom(info);
    case 76: return HandleWindowZoomed(info);
    case 77: return HandleWindowZoomAll(info);
    case 78: return HandleWindowContextualMenuSelect(info);
    case 79: return HandleWindowPathSelect(info);
    case 80: return HandleWindowGetIdealSize(info);
    case 81: return HandleWindowGetMinimumSize(info);
    case 82: return HandleWindowGetMaximumSize(info);
    case 83: return HandleWindowConstrain(info);
    case 85: return HandleWindowHandleContentClick(info);
    case 128: return HandleWindowProxyBeginDrag(info);
    case 129: return HandleWindowProxyEndDrag(info);
    case 200: return HandleWindowFocusAcquired(info);
    case 201: return HandleWindowFocusRelinquish(info);
    case 1013: return HandleWindowPaint(info);
    }
  }
  return HandleDefaultEvent(info);
}

// Pure default handling ----------------------------------------------------------------------

#define TARVO_DEFAULT_HANDLER(name)                                                                \
  CWindow::OSStatus CWindow::name(THandlerInfo& info) { return HandleDefaultEvent(info); }
// Each operation in this list only passes its event on, and exists so that a derived window can
// override that one event. To give one a body here, take its line out of the list, or it is
// defined twice.
TARVO_DEFAULT_HANDLER(HandleWindowPaint)
TARVO_DEFAULT_HANDLER(HandleWindowCollapse)
TARVO_DEFAULT_HANDLER(HandleWindowCollapseAll)
TARVO_DEFAULT_HANDLER(HandleWindowExpand)
TARVO_DEFAULT_HANDLER(HandleWindowExpandAll)
TARVO_DEFAULT_HANDLER(HandleWindowClosed)
TARVO_DEFAULT_HANDLER(HandleWindowCloseAll)
TARVO_DEFAULT_HANDLER(HandleWindowZoomAll)
TARVO_DEFAULT_HANDLER(HandleWindowConstrain)
TARVO_DEFAULT_HANDLER(HandleWindowBoundsChanging)
TARVO_DEFAULT_HANDLER(HandleWindowClickDragRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickResizeRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickCollapseRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickCloseRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickZoomRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickContentRgn)
TARVO_DEFAULT_HANDLER(HandleWindowClickProxyIconRgn)
TARVO_DEFAULT_HANDLER(HandleWindowProxyBeginDrag)
TARVO_DEFAULT_HANDLER(HandleWindowProxyEndDrag)
TARVO_DEFAULT_HANDLER(HandleWindowContextualMenuSelect)
TARVO_DEFAULT_HANDLER(HandleWindowPathSelect)
TARVO_DEFAULT_HANDLER(HandleRawKeyDown)
TARVO_DEFAULT_HANDLER(HandleRawKeyRepeat)
TARVO_DEFAULT_HANDLER(HandleRawKeyUp)
TARVO_DEFAULT_HANDLER(HandleRawKeyModifiersChanged)
TARVO_DEFAULT_HANDLER(HandleHotKeyPressed)
TARVO_DEFAULT_HANDLER(HandleHotKeyReleased)
TARVO_DEFAULT_HANDLER(HandleMouseDown)
TARVO_DEFAULT_HANDLER(HandleMouseMoved)
TARVO_DEFAULT_HANDLER(HandleMouseDragged)
TARVO_DEFAULT_HANDLER(HandleTextInputUpdateActiveInputArea)
TARVO_DEFAULT_HANDLER(HandleTextInputUnicodeForKeyEvent)
TARVO_DEFAULT_HANDLER(HandleTextInputOffsetToPos)
TARVO_DEFAULT_HANDLER(HandleTextInputPosToOffset)
TARVO_DEFAULT_HANDLER(HandleTextInputShowHideBottomWindow)
TARVO_DEFAULT_HANDLER(HandleTextInputGetSelectedText)
#undef TARVO_DEFAULT_HANDLER

// Window events ---------------------------------------------------------------------------------

CWindow::OSStatus CWindow::HandleWindowUpdate(THandlerInfo&) {
  // The chain is not called, because HandleUpdate opens and closes the platform's update itself.
  HandleUpdate();
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowDrawContent(THandlerInfo&) {
  // Everything visible is marked invalid and drawn at once. The qualified call goes past the
  // window's own InvalidateContext override and straight to the context's collecting.
  CRegion r;
  fWindowPort.GetVisibleRegion(r);
  CContext::InvalidateContext(r);
  UpdateAll();
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowShown(THandlerInfo& info) {
  // The platform's handling comes first and the view tree follows. The qualified CView::Show
  // bypasses the window's own Show, since the event reports a showing that has already happened.
  const OSStatus status = HandleDefaultEvent(info);
  CView::Show();
  return status;
}

CWindow::OSStatus CWindow::HandleWindowHidden(THandlerInfo& info) {
  // Reverse order of HandleWindowShown: the views are hidden before the chain runs.
  CView::Hide();
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowActivated(THandlerInfo& info) {
  if (fOSPort != nullptr)
    fWindowPort.SetDefaults();
  // On a dormant desktop the window is turned inactive instead, and the early return keeps the
  // default activation from running.
  if (Dormant()) {
    Deactivate();
    return 0;
  }
  // The chain runs before the views are activated; HandleWindowDeactivated does it the other way
  // round.
  const OSStatus status = HandleDefaultEvent(info);
  Activate();
  return status;
}

CWindow::OSStatus CWindow::HandleWindowDeactivated(THandlerInfo& info) {
  if (fOSPort != nullptr)
    fWindowPort.SetDefaults();
  Deactivate();
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowGetClickActivation(THandlerInfo& info) {
  // While dormant the window answers the question itself, with 0, and the chain is not asked.
  if (Dormant()) {
    plat::SetEventParameter(info.event, plat::kEventParamClickActivation, uint32_t(0));
    return 0;
  }
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowFocusAcquired(THandlerInfo&) {
  // The window takes the target only if it wants it on activation and is enabled. The event is
  // answered with 0 either way.
  if (TargetOnActivate() && IsAble())
    BecomeTarget(true);
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowFocusRelinquish(THandlerInfo& info) {
  // Only utility windows give up the target when they lose the focus, and not while a pop-up is
  // open, so opening one from such a window leaves its target in place.
  if ((fState & kStateUtility) && !CPopup::PopupsAreOpen())
    RetireTarget(false);
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowCollapsed(THandlerInfo& info) {
  const OSStatus status = HandleDefaultEvent(info);
  // The state changes first, so receivers of the messages below already find the window minimized.
  // They get a full resize and a full move sequence (5, 6, 7, 2 each). The steps are called
  // directly, not through SetResizing and SetMoving, so the two state bits are left untouched.
  SetMinimized();
  ResizeBegin();
  ResizeTracking();
  ResizeEnd();
  MoveBegin();
  MoveTracking();
  MoveEnd();
  return status;
}

CWindow::OSStatus CWindow::HandleWindowExpanded(THandlerInfo& info) {
  const OSStatus status = HandleDefaultEvent(info);
  // Same sequences as for a collapse, sent once the window counts as normal again.
  SetNormalized();
  ResizeBegin();
  ResizeTracking();
  ResizeEnd();
  MoveBegin();
  MoveTracking();
  MoveEnd();
  return status;
}

CWindow::OSStatus CWindow::HandleWindowZoomed(THandlerInfo& info) {
  const OSStatus status = HandleDefaultEvent(info);
  // No resize or move messages are sent from here; changed bounds are reported by
  // HandleWindowBoundsChanged.
  SetNormalized();
  return status;
}

CWindow::OSStatus CWindow::HandleWindowClose(THandlerInfo&) {
  // Nothing is taken down here. The close box becomes a command, which HandleCommand answers by
  // setting the closing flag, and leaving out the chain keeps the platform's default closing from
  // running.
  ReceiveCommand(CCommandMessage(this, kID_CloseBox.ID()));
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowZoom(THandlerInfo&) {
  // The event comes without a classic mouse-down record, so an empty one fills the parameter.
  plat::EventRecord none;
  HandleZoomClick(none, plat::inZoomOut);
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowGetIdealSize(THandlerInfo& info) {
  // GetZoomSize falls back on GetMaxSize, so a window that overrides neither answers 16383 by
  // 16383 here but 32767 by 32767 as its maximum.
  AnswerDimensions(info, GetZoomSize(), 16383);
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowGetMinimumSize(THandlerInfo& info) {
  AnswerDimensions(info, GetMinSize(), 32767);
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowGetMaximumSize(THandlerInfo& info) {
  AnswerDimensions(info, GetMaxSize(), 32767);
  return 0;
}

// Brings the view tree to the new size, then reports the change. Hidden windows are resized too,
// but send no messages.
CWindow::OSStatus CWindow::HandleWindowBoundsChanged(THandlerInfo& info) {
  CRectL now;
  plat::Rect r;
  if (plat::GetEventRectParameter(info.event, plat::kEventParamCurrentBounds, &r))
    now = CRectL(r);
  else
    fWindowPort.GetPortBounds(now);
  // Empty bounds are ignored, so the views are never squeezed to nothing by them.
  const CRectL view = View();
  if (now.Width() > 0 && now.Height() > 0 &&
      (now.Width() != view.Width() || now.Height() != view.Height())) {
    // Only the far edges move, by the difference in size. A view of 400 by 300 in bounds of 500 by
    // 280 is adjusted by (0, 0, 100, -20).
    AdjustView(CRectL(0, 0, now.Width() - view.Width(), now.Height() - view.Height()));
    InvalidateAll();
  }
  if (IsVisible()) {
    // During a user's resize or move only the step (6) is sent; begin and end come from
    // SetResizing and SetMoving. Resizing is tested first, so dragging the left or top edge, which
    // also shifts the origin, counts as a resize only.
    if (fState & kStateResizing) {
      ResizeTracking();
    } else if (fState & kStateMoving) {
      MoveTracking();
    } else if (plat::GetEventRectParameter(info.event, plat::kEventParamOriginalBounds, &r)) {
      // Outside of user tracking each kind of change gets its whole sequence. Going from 400 by
      // 300 at (10, 10) to 500 by 300 at (20, 10) sends 5, 6, 7, 2 for the size and then the same
      // for the position.
      const CRectL before(r);
      if (before.Width() != now.Width() || before.Height() != now.Height()) {
        ResizeBegin();
        ResizeTracking();
        ResizeEnd();
      }
      if (before.left != now.left || before.top != now.top) {
        MoveBegin();
        MoveTracking();
        MoveEnd();
      }
    }
  }
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowCursorChange(THandlerInfo& info) {
  if (IsActive() && SupportsMouseEvents()) {
    // The event's point is global while the views expect a local one, so the mouse state is built
    // anew around the converted point.
    const CMouseState state(info.event);
    CPointL where = state.Where();
    GlobalToLocal(where);
    MouseInView(CMouseState(where, state.Modifiers(), state.Time()));
  } else {
    // Clearing the mouse view matters beyond the cursor: HandleMouseWheelMoved sends the wheel to
    // that view, so it must not linger once the window is inactive.
    ArrowCursor().Set();
    CView::ClearMouseView();
  }
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowHandleContentClick(THandlerInfo& info) {
  // The click is used up here, not passed on, when the window is hidden or takes no mouse events.
  if (!IsVisible() || !SupportsMouseEvents())
    return 0;
  CMouseClick click(info.event, kMsg_MouseDown.ID());
  CPointL where = click.Where();
  GlobalToLocal(where);
  // The same click with its point made local; modifiers, time, button and ID are carried over.
  CMouseClick local(CMouseState(where, click.Modifiers(), click.Time()), click.Button(),
                    click.ID());
  CRegion visible;
  GetVisibleView(visible);
  if (visible.Contains(where)) {
    // The port is set up before the click goes in, so that whatever the views draw while handling
    // it stays within the visible part.
    Orient();
    fWindowPort.SetClipRegion(visible);
    ClickView(local);
    // Tested only after ClickView, since handling a click may have taken the platform window down.
    if (fOSPort != nullptr)
      fWindowPort.SetDefaults();
  }
  return 0;
}

CWindow::OSStatus CWindow::HandleMouseUp(THandlerInfo& info) {
  // A running tracker keeps the release away from the views. Unlike a content click, the event
  // goes on down the chain in every case.
  if (CTracker::gTracker == nullptr && IsVisible() && SupportsMouseEvents()) {
    CMouseClick click(info.event, kMsg_MouseUp.ID());
    CPointL where = click.Where();
    GlobalToLocal(where);
    CMouseClick local(CMouseState(where, click.Modifiers(), click.Time()), click.Button(),
                      click.ID());
    CRegion visible;
    GetVisibleView(visible);
    if (visible.Contains(where)) {
      Orient();
      fWindowPort.SetClipRegion(visible);
      MouseUpView(local);
      if (fOSPort != nullptr)
        fWindowPort.SetDefaults();
    }
  }
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleMouseWheelMoved(THandlerInfo& info) {
  // The wheel goes to the view last noted under the mouse; no hit test is made here. Without such
  // a view the event is passed on.
  CView* view = CView::GetMouseView();
  if (view == nullptr)
    return HandleDefaultEvent(info);
  // Starting values for an event that lacks either parameter.
  uint32_t delta = 1, axis = 1;
  info.event->GetParameter(plat::kEventParamMouseWheelDelta, delta);
  info.event->GetParameter(plat::kEventParamMouseWheelAxis, axis);
  // The delta is read unsigned and cast back to get its sign: 0xFFFFFFFD is a scroll of -3. Axis 0
  // is passed as 1, every other axis as 2.
  view->ScrollWheelMoved(static_cast<int32_t>(delta), axis == 0 ? 1 : 2, CKeyboardMod(info.event));
  return 0;
}

CWindow::OSStatus CWindow::HandleWindowResizeStarted(THandlerInfo& info) {
  // A hidden window never enters the resizing state, so no begin message is sent for it.
  if (IsVisible())
    SetResizing(true);
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowResizeCompleted(THandlerInfo& info) {
  // Needs no test for visibility: if the resize was never begun, SetResizing finds the state
  // unchanged and sends nothing.
  SetResizing(false);
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowDragStarted(THandlerInfo& info) {
  // Same rule as for resizing: a hidden window does not begin a move, and the completed event then
  // has no effect.
  if (IsVisible())
    SetMoving(true);
  return HandleDefaultEvent(info);
}

CWindow::OSStatus CWindow::HandleWindowDragCompleted(THandlerInfo& info) {
  SetMoving(false);
  return HandleDefaultEvent(info);
}

// Resizing and moving messages ---------------------------------------------------------------------

void CWindow::SendWindowValue(CObjID id, long value) { ReceiveValue(CValueMessage(this, id, value)); }

void CWindow::SetResizing(bool on) {
  // Repeated calls with the same value send nothing, which keeps begin and end messages paired.
  if (on == IsResizing())
    return;
  // The bit changes before the message goes out: IsResizing is already true when 5 arrives and
  // already false for 7 and 2.
  fState = on ? (fState | kStateResizing) : (fState & ~kStateResizing);
  on ? ResizeBegin() : ResizeEnd();
}

void CWindow::SetMoving(bool on) {
  if (on == IsMoving())
    return;
  // As in SetResizing, receivers asking IsMoving during the message get the new state.
  fState = on ? (fState | kStateMoving) : (fState & ~kStateMoving);
  on ? MoveBegin() : MoveEnd();
}

void CWindow::ResizeBegin() { SendWindowValue(kMsg_WindowResize.ID(), 5); }
void CWindow::ResizeTracking() { SendWindowValue(kMsg_WindowResize.ID(), 6); }
// A resize with three steps sends 5, 6, 6, 6, 7, 2, so a receiver interested only in the outcome
// can wait for the 2.
void CWindow::ResizeEnd() {
  SendWindowValue(kMsg_WindowResize.ID(), 7);
  SendWindowValue(kMsg_WindowResize.ID(), 2);
}
void CWindow::MoveBegin() { SendWindowValue(kMsg_WindowMove.ID(), 5); }
void CWindow::MoveTracking() { SendWindowValue(kMsg_WindowMove.ID(), 6); }
void CWindow::MoveEnd() {
  SendWindowValue(kMsg_WindowMove.ID(), 7);
  SendWindowValue(kMsg_WindowMove.ID(), 2);
}

// Classic mouse-down records -------------------------------------------------------------------------

void CWindow::ClassicMouseDown(const plat::EventRecord& event, short part) {
  // Title bar drags leave before the selection test below, because HandleDragClick has its own
  // rule for selecting.
  if (part == plat::inDrag) {
    HandleDragClick(event);
    return;
  }
  if (!SelectedWithGroup(*this)) {
    // In the modal state an unselected window is neither selected nor clicked; the user only hears
    // the sound.
    if (Modal()) {
      BadDesktopClickSound();
      return;
    }
    Select();
    // Normally the click that selects a window is used up by that. Windows that want such clicks
    // are activated and painted first, so the click is handled by a window that already looks
    // active.
    if (!WantsSelectClicks())
      return;
    Activate();
    UpdateAll();
  }
  switch (part) {
  case plat::inContent: HandleContentClick(event); break;
  case plat::inGrow: HandleGrowClick(event); break;
  case plat::inGoAway: HandleCloseClick(event); break;
  case plat::inZoomIn:
  case plat::inZoomOut: HandleZoomClick(event, part); break;
  case plat::inCollapseBox: HandleCollapseClick(event); break;
  case plat::inProxyIcon: HandleProxyClick(event); break;
  default: break;
  }
}

void CWindow::HandleDragClick(const plat::EventRecord& event) {
  // With the command key held, the window is dragged where it stands, without being selected or
  // brought forward.
  if (!(event.modifiers & plat::cmdKey)) {
    if (!SelectedWithGroup(*this)) {
      if (Modal()) {
        BadDesktopClickSound();
        return;
      }
      // WantsSelectClicks is not asked here: the click that selects the window also starts the
      // drag.
      Select();
      Activate();
      UpdateAll();
    }
  }
  DragInPlace(event);
}

void CWindow::DragInPlace(const plat::EventRecord&) {
  if (fOSWindow != nullptr)
    plat::DragWindow(fOSWindow);
}

void CWindow::HandleContentClick(const plat::EventRecord& event) {
  if (!IsVisible() || !SupportsMouseEvents())
    return;
  CPointL where(event.where.h, event.where.v);
  GlobalToLocal(where);
  // Classic records are taken as clicks of the primary button; otherwise the steps are those of
  // HandleWindowHandleContentClick.
  CMouseClick click(where, CKeyboardMod(event), CSystemTime(event), kID_PrimaryButton.ID(),
                    kMsg_MouseDown.ID());
  CRegion visible;
  GetVisibleView(visible);
  if (visible.Contains(where)) {
    Orient();
    fWindowPort.SetClipRegion(visible);
    ClickView(click);
    if (fOSPort != nullptr)
      fWindowPort.SetDefaults();
  }
}

void CWindow::HandleCloseClick(const plat::EventRecord&) {
  // The window manager tracks its own close button; a click that reaches
  // here was let go inside it.
  ReceiveCommand(CCommandMessage(this, kID_CloseBox.ID()));
}

void CWindow::HandleGrowClick(const plat::EventRecord&) {
  // The window manager resizes windows through their frames; the size is
  // taken up by HandleWindowBoundsChanged.
}

void CWindow::HandleCollapseClick(const plat::EventRecord&) {
  if (fOSWindow == nullptr)
    return;
  // Toggles, then reads the state back from the platform instead of assuming it, so the window's
  // own state stays right even if the collapse did not take place.
  plat::CollapseWindow(fOSWindow, !plat::IsWindowCollapsed(fOSWindow));
  if (plat::IsWindowCollapsed(fOSWindow))
    SetMinimized();
  else
    SetNormalized();
}

// Deferred update ----------------------------------------------------------------------------------

void CWindow::InstallObserver() {
  // At most one observer waits at a time, so many invalidations before the loop sleeps lead to a
  // single update.
  if (fObserver == nullptr)
    fObserver = plat::AddBeforeWaitingObserver(RunLoopObserver, this);
}

void CWindow::RunLoopObserver(plat::RunLoopObserver*, void* window) {
  auto* w = static_cast<CWindow*>(window);
  // Cleared before the update runs, so that an invalidation made while drawing can install a new
  // observer. Cleared afterwards, it would wipe out that new one.
  w->fObserver = nullptr;
  ErrorBoundary([w] { w->HandleUpdate(); });
}

void CWindow::HandleUpdate() {
  if (fOSWindow == nullptr)
    return;
  CRegion r;
  // Takes over the platform's update region. It is converted and added to what the context has
  // collected already, so UpdateAll paints both in one pass.
  plat::BeginUpdate(fOSWindow, r.OSRgn());
  fWindowPort.DrawToPort(r);
  CContext::InvalidateContext(r);
  // The platform's update is closed before anything is painted. Between begin and end drawing
  // would be limited to the update region, and areas only the context had marked invalid would be
  // cut off.
  plat::EndUpdate(fOSWindow);
  UpdateAll();
}

// Messenger operations --------------------------------------------------------------------------------

bool CWindow::HandleCommand(const CCommandMessage& msg) {
  if (msg.ID() == kID_CloseBox.ID()) {
    // Only sets the flag; true claims the command, so CMessenger does not see it.
    SetClosing(true);
    return true;
  }
  return CMessenger::HandleCommand(msg);
}

bool CWindow::HandleKeyboard(const CKeyboardMessage& msg) {
  // Buttons and hot keys get the key before the view handling does. A window that is hidden,
  // inactive or disabled skips this and goes straight to CView.
  if (IsVisible() && IsActive() && IsAble()) {
    if (msg.IsOK()) {
      // GetDefaultButton looks for usable buttons only. If there is none, or pressing it fails,
      // the key falls through to CView and is not tried as a hot key.
      if (CPushButton* button = GetDefaultButton())
        if (PressWindowButton(*button))
          return true;
    } else if (msg.IsCancel()) {
      if (CPushButton* button = GetCancelButton())
        if (PressWindowButton(*button))
          return true;
    } else if (!(fState & kStateFloating) && HandleHotKeys(msg)) {
      // Floating windows do not get this far, as they leave hot keys alone.
      return true;
    }
  }
  return CView::HandleKeyboard(msg);
}

void CWindow::Target_Activate() { CMessenger::Target_Activate(); }

void CWindow::Target_Deactivate() {
  CMessenger::Target_Deactivate();
  // Runs after the base class has dealt with the loss of the target, so the default button's
  // highlight is worked out from the new situation.
  UpdateDefaultButton();
}

void CWindow::Bullseye_Changed() {
  CMessenger::Bullseye_Changed();
  // The bullseye can move between panes with the window still active, so the highlight is
  // refreshed here as well.
  UpdateDefaultButton();
}

} // namespace Tarvo
