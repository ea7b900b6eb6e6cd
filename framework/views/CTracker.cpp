// The modal mouse-tracking loop, its auto-scrolling, and panning.
#include "framework/views/CTracker.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "framework/drawing/CSystemPort.h"
#include "framework/drawing/CWindowPort.h"
#include "framework/views/CContext.h"

namespace Tarvo {

// The mouse context comes from the view. A tracker made without a view uses the context it is
// given and leaves points unconverted.
CTracker::CTracker(CView* view, uint32_t options)
    : fView(view), fContext(view != nullptr ? view->GetContext() : nullptr) {
  InitOptions(options);
}

CTracker::CTracker(uint32_t options, CContext* context) : fView(nullptr), fContext(context) {
  InitOptions(options);
}

// Another tracker may have taken over gTracker since, so it is cleared only while it still names
// this one.
CTracker::~CTracker() {
  if (gTracker == this)
    gTracker = nullptr;
}

void CTracker::InitOptions(uint32_t options) {
  bool pin = false;
  // Auto-scrolling and pinning both need a view to measure against, so without one their options
  // are ignored.
  if (fView != nullptr) {
    SetAutoScroll(options & kTracker_XAutoScroll, options & kTracker_YAutoScroll);
    pin = options & kTracker_PinMouse;
  } else {
    SetAutoScroll(false, false);
  }
  SetPinMouseToBounds(pin);
  SetKeyEvents(options & kTracker_KeyEvents);
  SetClickEvents(options & kTracker_ClickEvents);
  SetIdleEvents(options & kTracker_IdleEvents);
}

void CTracker::SetAutoScroll(bool x, bool y) {
  if (fView == nullptr) {
    fFlags &= ~(kXAutoScroll | kYAutoScroll | kAutoScroll);
    return;
  }
  // Scrollability is asked here and not during the track, so a view that becomes scrollable later
  // needs another call. kAutoScroll stands for either axis and gives the handlers a single bit to
  // test.
  bool ax = x && fView->XScrollable(), ay = y && fView->YScrollable();
  SetBit(kXAutoScroll, ax);
  SetBit(kYAutoScroll, ay);
  SetBit(kAutoScroll, ax || ay);
}

void CTracker::SetPinMouseToBounds(bool pin) { SetBit(kPinMouse, pin && fView != nullptr); }

bool CTracker::WantsKeyEvents() const {
  if (!(fFlags & kKeyEvents))
    return false;
  return fView == nullptr || fView->IsBullseye();
}

// Runs before the hooks called from Track and the Handle methods, so that each starts with the
// track's origin and clip whatever earlier code did to the port.
void CTracker::RestorePort() {
  if (fView != nullptr && fView->GetPort() != nullptr)
    fView->GetPort()->SetOriginAndClip(fSavedOrigin, fSavedClip);
}

// Without a view or a port the point comes back unchanged.
CPointL CTracker::GlobalToDraw(const CPointL& global) const {
  CPointL p = global;
  CSystemPort* port = fView != nullptr ? fView->GetPort() : nullptr;
  if (auto* screen = dynamic_cast<CScreenPort*>(port))
    screen->GlobalToDraw(p);
  else if (port != nullptr)
    p += port->GetOrigin(); // an off-screen port: global is port coordinates
  return p;
}

CPointL CTracker::PinToBounds(const CPointL& p) const {
  CRectL b = fView->Bounds();
  // Right and bottom are exclusive: bounds from 0 to 100 pin 105 to 99. The inner max keeps the
  // upper limit from falling below the lower one when the bounds are empty, as std::clamp
  // requires.
  return {std::clamp(p.x, b.left, std::max(b.left, b.right - 1)),
          std::clamp(p.y, b.top, std::max(b.top, b.bottom - 1))};
}

// The loop ---------------------------------------------------------------------------------

void CTracker::Track(const CMouseClick& click) {
  gTracker = this;
  fFlags &= ~(kInitialized | kBegun | kCaptured | kCancelled);
  // The track counts as completed from the start; a hook that returns false, or Finish, takes the
  // bit away.
  fFlags |= kTracking | kCompleted;
  fStart = click;
  // The end of the track may run an action (a button's command) that closes
  // the view's window: the view and its port are then left alone.
  std::optional<CViewWatch> watch;
  if (fView != nullptr)
    watch.emplace(*fView);
  try {
    if (fView != nullptr) {
      if (CSystemPort* port = fView->GetPort())
        port->GetOriginAndClip(fSavedOrigin, fSavedClip);
      // fScrollRegion is the area a scroll may move, and fSavedClip the area hooks draw in. They
      // differ only when children have to be cut out of the drawing clip.
      if (fView->HasChildren())
        fView->GetVisibleView(fScrollRegion);
      else
        fScrollRegion = fSavedClip;
      // The start is pinned like later points, so a mouse resting outside the bounds is not
      // reported as a move at the first event.
      if (fFlags & kPinMouse)
        fStart.SetWhere(PinToBounds(fStart.Where()));
    }
    fPrevious = fCurrent = fStart;
    RestorePort();
    TrackInitialize();
    // Set only after TrackInitialize returns, so that TrackDispose is not run for an
    // initialisation that threw.
    fFlags |= kInitialized;
    RestorePort();
    if (TrackBegin()) {
      fFlags |= kBegun;
      if (fContext != nullptr) {
        fContext->CaptureMouse();
        fFlags |= kCaptured;
      }
      while (fFlags & kTracking) {
        if (fView != nullptr && fView->GetPort() != nullptr)
          fView->GetPort()->SetDefaults();
        // Without a step function there is nothing to deliver events, so the track is ended by
        // MouseUp instead of waiting.
        if (gStep)
          gStep(*this);
        else
          MouseUp();
      }
      fCurrent.SetTime(CSystemTime::Now());
      // The capture goes before TrackEnd, so an action started there does not run with the mouse
      // still held.
      ReleaseMouseCapture();
      // A Cancel during the loop has already run TrackEnd(true) and cleared this bit. Clearing it
      // before the call likewise keeps the catch block from ending the track twice if TrackEnd
      // throws.
      if (fFlags & kBegun) {
        fFlags &= ~kBegun;
        RestorePort();
        TrackEnd(false);
        // Clearing kInitialized means TrackDispose is not run once the view is gone, and the null
        // fView keeps later calls away from it.
        if (watch && watch->Gone()) {
          fView = nullptr;
          fFlags &= ~(kInitialized | kTracking);
          if (gTracker == this)
            gTracker = nullptr;
          return;
        }
      }
    } else {
      // A refused TrackBegin skips the capture, the loop and TrackEnd, but TrackDispose below
      // still balances TrackInitialize.
      fFlags &= ~kCompleted;
    }
    if (fFlags & kInitialized) {
      fFlags &= ~kInitialized;
      RestorePort();
      TrackDispose();
    }
    if (gTracker == this)
      gTracker = nullptr;
    fFlags &= ~kTracking;
  } catch (...) {
    Finish(true);
    throw;
  }
}

void CTracker::Finish(bool cancelled) {
  if (gTracker == this)
    gTracker = nullptr;
  fFlags &= ~(kTracking | kCompleted);
  SetBit(kCancelled, cancelled);
  ReleaseMouseCapture();
  // TrackDispose runs even when TrackEnd throws.
  struct Dispose {
    CTracker* t;
    // Destructors are noexcept by default, so without noexcept(false) an exception from
    // TrackDispose would end the process.
    ~Dispose() noexcept(false) {
      if (t->fFlags & kInitialized) {
        t->fFlags &= ~kInitialized;
        t->TrackDispose();
      }
    }
  } dispose{this};
  if (fFlags & kBegun) {
    fFlags &= ~kBegun;
    TrackEnd(true);
  }
}

void CTracker::Cancel() { Finish(true); }

void CTracker::ReleaseMouseCapture() {
  if (!(fFlags & kCaptured))
    return;
  // Cleared before the release, so the call from Finish does nothing when Track has already let
  // the mouse go.
  fFlags &= ~kCaptured;
  if (fContext != nullptr)
    fContext->ReleaseMouse();
}

// Auto-scrolling ---------------------------------------------------------------------------

bool CTracker::IsAutoScrollLocation(const CPointL& local) const {
  return fView != nullptr && fView->IsAutoScrollLocation(local, this);
}

// The step grows with the distance outside the view but is at least the minimum. For a view from 0
// to 100 and a minimum of 8, x = -3 gives -8, x = 100 gives 8 and x = 120 gives 21. The +1 is
// there because right is exclusive, so 100 is already one pixel out.
CPointL CTracker::AutoScrollStep(const CPointL& p) const {
  CRectL v = fView->View();
  CPointL step;
  if (fFlags & kXAutoScroll) {
    if (p.x < v.left)
      step.x = -std::max(v.left - p.x, fMinStepX);
    else if (p.x >= v.right)
      step.x = std::max(p.x - v.right + 1, fMinStepX);
  }
  if (fFlags & kYAutoScroll) {
    if (p.y < v.top)
      step.y = -std::max(v.top - p.y, fMinStepY);
    else if (p.y >= v.bottom)
      step.y = std::max(p.y - v.bottom + 1, fMinStepY);
  }
  return step;
}

bool CTracker::WouldAutoScroll(const CPointL& global) const {
  if (!(fFlags & kAutoScroll) || fView == nullptr)
    return false;
  CPointL p = global;
  fView->GlobalToLocal(p);
  if (!IsAutoScrollLocation(p))
    return false;
  CPointL pos = fView->GetScrollPosition();
  // At the end of the scroll range the pinned position equals the current one, so the answer is
  // false even with the pointer outside.
  return fView->PinScrollPosition(pos + AutoScrollStep(p)) != pos;
}

void CTracker::ScrollInPlace(const CPointL& delta) {
  CSystemPort* port = fView->GetPort();
  // The scroll runs with the wider region, children included; the drawing clip is rebuilt from it
  // afterwards.
  if (port != nullptr)
    port->SetOriginAndClip(fSavedOrigin, fScrollRegion);
  fView->ScrollView(delta.x, delta.y, true, true);
  // When the view itself moves, the saved origin and region must follow, or the next RestorePort
  // would bring back the old place.
  if (fView->ScrollingMovesView()) {
    fSavedOrigin += delta;
    fScrollRegion.Offset(delta.x, delta.y);
  }
  fSavedClip = fScrollRegion;
  fView->SubtractChildRegions(fSavedClip, nullptr);
  if (port != nullptr)
    port->SetOriginAndClip(fSavedOrigin, fSavedClip);
}

// Events -------------------------------------------------------------------------------------

bool CTracker::HandleMouse(const CMouseState& state) {
  fCurrent = state;
  bool changed;
  if (fView == nullptr) {
    changed = state.Where() != fPrevious.Where();
  } else {
    RestorePort();
    CPointL p = GlobalToDraw(state.Where());
    bool scrolled = false;
    if ((fFlags & kAutoScroll) && IsAutoScrollLocation(p)) {
      CPointL pos = fView->GetScrollPosition();
      CPointL delta = fView->PinScrollPosition(pos + AutoScrollStep(p)) - pos;
      if (delta != CPointL()) {
        PreAutoScroll(delta);
        bool movesView = fView->ScrollingMovesView();
        ScrollInPlace(delta);
        if (!movesView) {
          // Local coordinates stay put here while the content moves, so earlier points are shifted
          // to stay on the same content: after a scroll of 10, a start at 50 becomes 40.
          fStart.SetWhere(fStart.Where() - delta);
          fPrevious.SetWhere(fPrevious.Where() - delta);
          OffsetLocalCoordinates(-delta.x, -delta.y);
        }
        PostAutoScroll(delta);
        scrolled = true;
      }
    }
    // Pinning waits until the auto-scroll test is done, because the step depends on how far
    // outside the pointer is.
    if (fFlags & kPinMouse)
      p = PinToBounds(p);
    fCurrent.SetWhere(p);
    // A scroll counts as a change even with the mouse at rest, since other content now lies under
    // it.
    changed = scrolled || p != fPrevious.Where();
  }
  bool modifiersChanged = !(fCurrent.Modifiers() == fPrevious.Modifiers());
  if (!changed && !modifiersChanged)
    return false;
  RestorePort();
  if (!TrackChange(changed, modifiersChanged)) {
    fFlags &= ~kCompleted;
    MouseUp();
  }
  // Updated last, so TrackChange can still compare fPrevious with fCurrent.
  fPrevious = fCurrent;
  return true;
}

void CTracker::HandleKeyboard(const CKeyboardMessage& message) {
  RestorePort();
  if (!TrackKeyboard(message)) {
    fFlags &= ~kCompleted;
    MouseUp();
  }
}

void CTracker::HandleClick(const CMouseClick& click) {
  RestorePort();
  if (!TrackClick(click)) {
    fFlags &= ~kCompleted;
    MouseUp();
  }
}

void CTracker::HandleIdle(const CSystemTime& time) {
  RestorePort();
  if (!TrackIdle(time)) {
    fFlags &= ~kCompleted;
    MouseUp();
  }
}

// Panning -----------------------------------------------------------------------------------------

CPanner::CPanner(CView* view, uint32_t options) : CTracker(view, 0) {
  SetKeyEvents(options & kTracker_KeyEvents);
  SetClickEvents(options & kTracker_ClickEvents);
  SetIdleEvents(options & kTracker_IdleEvents);
  SetConstraints(options & kPanner_Horizontal, options & kPanner_Vertical);
}

void CPanner::SetConstraints(bool horizontal, bool vertical) {
  fConstraints = (horizontal ? kPanner_Horizontal : 0) | (vertical ? kPanner_Vertical : 0);
}

void CPanner::Track(const CMouseClick& click) {
  // Taken before the base track starts, as HandleMouse measures the whole drag from this origin
  // and scroll position.
  if (fView != nullptr && fView->GetPort() != nullptr)
    fPanOrigin = fView->GetPort()->GetOrigin();
  if (fView != nullptr)
    fStartPos = fLast = fNew = fView->GetScrollPosition();
  CTracker::Track(click);
}

bool CPanner::HandleMouse(const CMouseState& state) {
  fCurrent = state;
  if (fView == nullptr)
    return false;
  CSystemPort* port = fView->GetPort();
  CPointL p = state.Where();
  if (port != nullptr) {
    // Scrolling can move the port's origin; measuring from the first one keeps a pan from feeding
    // back into its own distance.
    port->SetOrigin(fPanOrigin);
    p = GlobalToDraw(p);
  }
  CPointL d = fStart.Where() - p;
  bool h = fConstraints & kPanner_Horizontal, v = fConstraints & kPanner_Vertical;
  const CKeyboardMod& mods = state.Modifiers();
  // Shift restricts the pan only when both directions are allowed: with Option to horizontal, with
  // Command to vertical, otherwise to the longer axis. A distance of (12, -30) becomes (0, -30),
  // and a tie goes to vertical.
  if (h && !v) {
    d.y = 0;
  } else if (v && !h) {
    d.x = 0;
  } else if (h && v && mods.Shift()) {
    if (mods.Option())
      d.y = 0;
    else if (mods.Command())
      d.x = 0;
    else if (std::abs(d.x) > std::abs(d.y))
      d.y = 0;
    else
      d.x = 0;
  }
  // The target is computed from the start, not step by step: a drag from 50 to 30 asks for 20 more
  // than the starting position. Overshoot at a limit is not accumulated.
  fNew = fView->PinScrollPosition(fStartPos + d);
  if (fNew == fLast)
    return false;
  ScrollInPlace(fNew - fLast);
  if (!TrackPan())
    MouseUp();
  // Set after TrackPan, which can still see the previous position in fLast.
  fLast = fNew;
  return true;
}

} // namespace Tarvo
