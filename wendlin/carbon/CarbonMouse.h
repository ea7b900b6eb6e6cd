//===- wendlin/carbon/CarbonMouse.h - Native mouse events for scripts -----===//
//
// Turns the platform's mouse events ('mous') into the element model's mouse
// states and hands them, and key states, to the element as script events
// ("mousedown", "mouseup", "click", "mousemove", "mouseover", "mouseout",
// "keydown", "keyup"); makes synthetic mouse events.
//
// One process-wide last mouse state remembers the last mouse event given to
// a widget (its kind, button, positions, detail and the view that got it),
// and the view of the last mouse-down: a second press on the same widget
// carries the event's click count, a press elsewhere 1; a release over the
// view of the press adds a "click". A handler that marks an event handled
// stops the rest. Main thread only.
//
// Positions: the screen point is 'mloc'; the window point is 'wmou' when
// the event carries it, else the screen point less the window's origin; the
// client point is the window point in the target view's coordinates.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/events/MouseState.h"

namespace Wendlin {

class CarbonUIEvent;
class UIWidget;

/// The window point of a mouse event (HIPoint).
constexpr uint32_t kEventParamWindowMouseLocation = plat::FourCharCode("wmou");
/// The chord of buttons held (uint32).
constexpr uint32_t kEventParamMouseChord = plat::FourCharCode("chor");
/// Window part of the content.
constexpr uint32_t kInContent = 3;

/// Up to two states of the event for the widget (the second a "click");
/// the count made. Updates the last mouse state.
int32_t mouseStatesFromEvent(const CarbonUIEvent& event, UIWidget& widget, MouseState out[2]);
/// Each state in turn to the element while none was handled; whether one
/// was.
bool dispatchMouseEvent(const CarbonUIEvent& event, const KeyModifierState& modifiers, UIWidget& widget);
/// The key state to the widget's event element; whether a handler handled it.
bool dispatchKeyEvent(const KeyState& keys, UIWidget& widget);

/// A 'mous' event of kind with the window, content part, both points, the
/// modifiers and, for a button (non-zero), the button, click count and an
/// empty chord.
plat::EventPtr makeMouseEvent(uint32_t kind, plat::WindowRef window, plat::HIPoint screen,
                              plat::HIPoint windowPoint, uint32_t button, uint32_t clickCount, uint32_t modifiers);
/// The same from a screen point over a view (a control or a window).
plat::EventPtr makeMouseEventAt(uint32_t kind, void* view, plat::HIPoint screen, uint32_t button,
                                uint32_t clickCount, uint32_t modifiers);

/// The window of a widget's native view: the view itself when it is a
/// window, else the control's window; null otherwise.
plat::WindowRef windowOfWidget(UIWidget& widget);
/// The port a draw event draws into: the current port.
plat::CGrafPtr portOfEvent(plat::EventRef event);

/// The last mouse state (empty after a "mouseout" and at start).
const MouseState& lastMouseState();
/// The view the last mouse state belongs to; null after a "mouseout".
void* lastMouseView();
void* lastMouseDownView();
/// Forgets the last mouse state and mouse-down view (tests, shut-down).
void resetMouseTracking();

} // namespace Wendlin
