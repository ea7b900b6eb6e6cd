//===- wendlin/carbon/CarbonMouse.cpp - Native mouse events for scripts ---===//

#include "wendlin/carbon/CarbonMouse.h"

#include <cmath>

#include "platform/ctl/PlatCtl.h"
#include "platform/port/PlatPort.h"
#include "platform/win/PlatCursor.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/events/EventObjects.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

namespace {

// Allocated on the first call and not destroyed at exit, so code that runs during static
// destruction can still read it.
MouseState& Last() {
  static MouseState* last = new MouseState; // lives to the end of the program
  return *last;
}
// Plain addresses that own nothing. The code here compares them or looks them up in the registry
// and does not read through them, so a view may go away while its address is still held.
void* gLastView = nullptr;
void* gLastDownView = nullptr;

// Native views travel as void pointers, so this test and IsControl decide which cast is valid.
// Null is refused before the platform is asked.
bool IsWindow(void* view) {
  return view && plat::IsValidWindowPtr(static_cast<plat::WindowRef>(view));
}

bool IsControl(void* view) {
  return view && plat::IsValidControlHandle(static_cast<plat::ControlRef>(view));
}

// Falls back to the screen point less the global origin of the window's port. With the origin at
// (200, 100), the screen point (230, 150) gives (30, 50).
plat::HIPoint WindowPointOf(const plat::Event& event, plat::HIPoint screen) {
  plat::HIPoint point;
  if (event.GetParameter(kEventParamWindowMouseLocation, point)) {
    return point;
  }
  plat::Point origin;
  if (plat::WindowRef window = plat::GetEventWindow(&event)) {
    plat::LocalToGlobal(plat::GetWindowPort(window), &origin);
  }
  return {screen.x - origin.h, screen.y - origin.v};
}

/// The arrow cursor after a handler that ran a second or more: it may have
/// left a busy cursor.
struct HandlerClock {
  double start = plat::GetCurrentEventTime();
  ~HandlerClock() {
    // Whole clock seconds are compared, not the time elapsed: a handler running from 10.2 to 10.9
    // leaves the cursor alone, while one from 10.9 to 11.1 resets it.
    if (std::trunc(plat::GetCurrentEventTime()) - std::trunc(start) >= 1) {
      plat::SetThemeCursor(plat::kThemeArrowCursor);
    }
  }
};

} // namespace

const MouseState& lastMouseState() {
  return Last();
}

void* lastMouseView() {
  return gLastView;
}

void* lastMouseDownView() {
  return gLastDownView;
}

void resetMouseTracking() {
  Last() = MouseState();
  gLastView = nullptr;
  gLastDownView = nullptr;
}

// Reads the previous event's record first and replaces it at the end; the click counts below
// depend on that order. The caller must supply room for two states.
int32_t mouseStatesFromEvent(const CarbonUIEvent& wrapper, UIWidget& widget, MouseState out[2]) {
  const plat::Event& event = *wrapper.event();
  ElementBase* element = widget.getEventElement();
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  // Looked up before gLastView changes. Without a registry or an earlier view it stays null, and a
  // press or release then counts as 1.
  UIWidget* lastHit = registry && gLastView ? registry->findFirst(gLastView) : nullptr;
  void* view = widget.getNativeView();

  plat::HIPoint screen;
  event.GetParameter(plat::kEventParamMouseLocation, screen);
  plat::HIPoint client = WindowPointOf(event, screen);
  // The bounds are in window coordinates: with left 100 and top 50, the window point (130, 80)
  // becomes (30, 30). For a window the window point is already the client point.
  if (IsControl(view) && !IsWindow(view)) {
    const plat::CtlRect bounds = plat::GetControlBounds(static_cast<plat::ControlRef>(view));
    client.x -= float(bounds.left);
    client.y -= float(bounds.top);
  }

  int32_t type = 0;
  int32_t button = -1;
  int32_t detail = 0;
  switch (event.Kind()) {
  case 1: {
    type = 1;
    button = mouseButtonOfEvent(event);
    uint32_t clicks = 1;
    event.GetParameter(plat::kEventParamClickCount, clicks);
    // The event's own count holds only if the previous recorded event hit this same widget. A
    // double press whose first half landed elsewhere therefore starts again at 1.
    detail = lastHit == &widget ? int32_t(clicks) : 1;
    gLastDownView = view;
    break;
  }
  case 2:
    type = 2;
    button = mouseButtonOfEvent(event);
    // The release repeats the press's count only when the press was the last event recorded. A
    // move in between replaces the record with kind 4, and the release then carries 1.
    detail = lastHit == &widget && Last().kind == 1 ? Last().clickCount : 1;
    break;
  case 5:
  case 6:
  case 10: type = 4; break;
  case 8: type = 5; break;
  case 9: type = 6; break;
  // Type stays 0 for other kinds, so no state is made and the record of the last event is left as
  // it was.
  default: break;
  }

  int32_t count = 0;
  if (element && type != 0) {
    MouseState& first = out[count++];
    first.kind = type;
    first.setButton(button);
    first.screenX = int32_t(screen.x);
    first.screenY = int32_t(screen.y);
    first.clientX = int32_t(client.x);
    first.clientY = int32_t(client.y);
    first.clickCount = detail;
    first.setTarget(element);
    first.setRelatedTarget(nullptr);
    // Compares views, not widgets. Because gLastDownView is kept apart from the last state, moves
    // between press and release, even out of the view and back, do not lose the click.
    if (type == 2 && view == gLastDownView) {
      MouseState& click = out[count++];
      // The click copies the release's button, positions and count, so only the kind differs.
      click.assign(first);
      click.kind = 3;
    }
  }
  // The state for leaving is still returned in out, but the record is emptied, so the next press
  // counts as 1. The view of the last press is kept.
  if (type == 6) {
    Last() = MouseState();
    gLastView = nullptr;
  } else if (count > 0) {
    // Records the last state made, which is the click when there is one. Its targets are cleared
    // because the record outlives the event and must not name an element.
    Last().assign(out[count - 1]);
    Last().setTarget(nullptr);
    Last().setRelatedTarget(nullptr);
    gLastView = view;
  }
  return count;
}

bool dispatchMouseEvent(const CarbonUIEvent& event, const KeyModifierState& modifiers, UIWidget& widget) {
  MouseState states[2];
  // The last mouse state is updated here, before any handler runs, so a handler that asks for
  // lastMouseState() gets the current event.
  const int32_t count = mouseStatesFromEvent(event, widget, states);
  const KeyModeState locks = currentLocks();
  bool handled = false;
  // The states go out in order, and a handled release stops the loop before its click is sent.
  for (int32_t i = 0; i < count && !handled; ++i) {
    // Made anew for each state, so the time of one handler does not count toward the next.
    HandlerClock clock;
    handled = MouseEventNotifier(states[i], modifiers, locks).prevented;
  }
  return handled;
}

bool dispatchKeyEvent(const KeyState& keys, UIWidget& widget) {
  HandlerClock clock;
  // The result is computed before the clock's destructor runs, so the cursor check follows the
  // handler.
  return KeyboardEventNotifier(keys, widget.getEventElement()).prevented;
}

plat::EventPtr makeMouseEvent(uint32_t kind, plat::WindowRef window, plat::HIPoint screen,
                              plat::HIPoint windowPoint, uint32_t button, uint32_t clickCount, uint32_t modifiers) {
  plat::EventPtr event;
  // Throws when the event can't be created, so the parameters below are set only on an event that
  // exists.
  throwIfOSError(plat::CreateEvent(plat::kEventClassMouse, kind, plat::GetCurrentEventTime(), event));
  event->SetParameter(plat::kEventParamWindowRef, plat::GetWindowSerial(window));
  event->SetParameter(plat::kEventParamWindowPartCode, kInContent);
  event->SetParameter(plat::kEventParamMouseLocation, screen);
  // Stored explicitly so that WindowPointOf takes this point as it is instead of deriving it from
  // the window's origin.
  event->SetParameter(kEventParamWindowMouseLocation, windowPoint);
  event->SetParameter(plat::kEventParamKeyModifiers, modifiers);
  // Button 0 means no button took part. The parameter is then left out, and mouseButtonOfEvent
  // reports -1 for the event.
  if (button != 0) {
    event->SetParameter(plat::kEventParamMouseButton, button);
    event->SetParameter(plat::kEventParamClickCount, clickCount);
    event->SetParameter(kEventParamMouseChord, uint32_t(0));
  }
  return event;
}

plat::EventPtr makeMouseEventAt(uint32_t kind, void* view, plat::HIPoint screen, uint32_t button,
                                uint32_t clickCount, uint32_t modifiers) {
  // A control is resolved to the window that owns it; a view that is neither gives a null window,
  // and no port origin is looked up.
  plat::WindowRef window = IsWindow(view)    ? static_cast<plat::WindowRef>(view)
                           : IsControl(view) ? plat::GetControlOwner(static_cast<plat::ControlRef>(view))
                                             : nullptr;
  plat::Point origin;
  if (window) {
    plat::LocalToGlobal(plat::GetWindowPort(window), &origin);
  }
  return makeMouseEvent(kind, window, screen, {screen.x - origin.h, screen.y - origin.v}, button, clickCount,
                        modifiers);
}

plat::WindowRef windowOfWidget(UIWidget& widget) {
  void* view = widget.getNativeView();
  if (IsWindow(view)) {
    return static_cast<plat::WindowRef>(view);
  }
  return IsControl(view) ? plat::GetControlOwner(static_cast<plat::ControlRef>(view)) : nullptr;
}

// The event is ignored, so the answer is right only while the port being drawn into is still the
// current one.
plat::CGrafPtr portOfEvent(plat::EventRef) {
  plat::CGrafPtr port = nullptr;
  plat::GetPort(&port);
  return port;
}

} // namespace Wendlin
