//===- wendlin/views/ButtonWidgets.cpp - Buttons, check boxes, value bases ===//
#include "wendlin/views/ButtonWidgets.h"
#include "wendlin/views/WindowWidget.h"

#include <cmath>

#include "platform/loop/PlatLoop.h"
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

namespace {

/// Whether the comma-separated list holds word.
bool listHolds(const String& list, const String& word) {
  // A copy, because split takes the items off it. Items lose their outer spaces and are compared
  // whole: "a, bc ,d" gives "a", "bc" and "d", so it holds "bc" but not "b".
  String rest = list;
  while (!rest.empty()) {
    String item = rest.split(u',');
    std::size_t start = 0;
    while (start < item.length() && item[start] == u' ') {
      ++start;
    }
    std::size_t end = item.length();
    while (end > start && item[end - 1] == u' ') {
      --end;
    }
    if (item.substr(start, end - start) == word) {
      return true;
    }
  }
  return false;
}

/// How far the theme's button of kind draws beyond its bounds.
Rect themeInsets(uint16_t kind) {
  int16_t outset[4] = {};
  int16_t inset[4] = {};
  // The call fills both arrays, but only the outset is handed on, in the order left, top, right,
  // bottom.
  if (!plat::GetThemeControlMargins(kind, outset, inset)) {
    throwIfOSError(-50);
  }
  return Rect{double(outset[0]), double(outset[1]), double(outset[2]), double(outset[3])};
}

} // namespace

// Push buttons ----------------------------------------------------------------------------------------

MacOS_ButtonWidget::MacOS_ButtonWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  // Without an element the style stays undefined and the test is passed over. The throw comes
  // before newControl, so no control has to be undone.
  const Variant style = element ? element->getCreationProperty(String("style"), 0) : Variant();
  if (!style.isUndefined() && listHolds(style.toString(), String("TovikProfessional"))) {
    throw RuntimeError(kErrNoObject);
  }
  attachWithDefaultFont(newControl(plat::kControlPushButtonProc, 1), true);
}

MacOS_ButtonWidget::~MacOS_ButtonWidget() = default;

UIWidgetInterface* MacOS_ButtonWidget::getInterface(int32_t kind) {
  if (kind == kButtonInterface) {
    // The marks object is a member of the widget, so the caller neither owns it nor may use it
    // after the widget is gone.
    return &fMarks;
  }
  return MacOS_HIViewWidget::getInterface(kind);
}

void MacOS_ButtonWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  width = 28;
  height = 20;
}

void MacOS_ButtonWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  MacOS_HIViewWidget::getPreferredSize(width, height);
  // A width of 79 becomes 80 and one of 120 stays; the height is the base's.
  if (width <= 79) {
    width = 80;
  }
}

void MacOS_ButtonWidget::getBorderInsets(Rect& out) {
  const Rect insets = themeInsets(plat::kThemePushButton);
  // Each side is 2 less than the theme's outset, so an outset of 5 gives 3 and one of 1 gives -1.
  out = Rect{insets.left - 2, insets.top - 2, insets.right - 2, insets.bottom - 2};
}

int32_t MacOS_ButtonWidget::handleHit(CarbonUIEvent& event, int32_t) {
  if (callScriptHandlerByName(String("onClick")) == 0) {
    return 0;
  }
  return event.passOn();
}

void MacOS_ButtonWidget::setCancelMark(bool on) {
  // The flag is kept even when there is no window widget to tell.
  fCancel = on;
  // The window's cancel button: Escape in a dialog presses it.
  if (MacOS_WindowWidget* window = MacOS_WindowWidget::widgetOf(getWindowRef())) {
    window->markCancelButton(this, on);
  }
}

void MacOS_ButtonWidget::setDefaultMark(bool on) {
  fDefault = on;
  if (plat::ControlRef view = getContentView()) {
    const uint8_t flag = on ? 1 : 0;
    // A failure throws here, with fDefault already changed but the focus and the window not yet
    // touched.
    throwIfOSError(plat::SetControlData(view, 0, plat::kControlPushButtonDefaultTag, 1, &flag));
  }
  // Only setting the mark takes the focus; clearing it leaves the focus where it is.
  if (on) {
    setFocus(true);
  }
  // The window's default button: Return in a dialog presses it.
  if (MacOS_WindowWidget* window = MacOS_WindowWidget::widgetOf(getWindowRef())) {
    window->markDefaultButton(this, on);
  }
  redraw(false);
}

// Check boxes ----------------------------------------------------------------------------------------

MacOS_CheckboxWidget::MacOS_CheckboxWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  attachWithDefaultFont(newControl(plat::kControlCheckBoxAutoToggleProc, 1), true);
}

void MacOS_CheckboxWidget::getBorderInsets(Rect& out) {
  out = themeInsets(plat::kThemeCheckBox);
}

int32_t MacOS_CheckboxWidget::handleHit(CarbonUIEvent&, int32_t) {
  // The element's value is brought up to date first, so that the script's handler reads the new
  // state. Unlike the push button, the handler's result is ignored and the hit counts as handled.
  updateProperty(NbCore::MemberID("valu"));
  callScriptHandlerByName(String("onClick"));
  return 0;
}

void MacOS_CheckboxWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onClick")) {
    // No mouse press has toggled the control on this path, so the value is flipped by hand and the
    // hit event then stands in for a real click. The base notify is left out for this event.
    setValue(!getValue());
    sendControlEvent(plat::kEventControlHit);
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

// Radio buttons ------------------------------------------------------------------------------------

MacOS_RadioButtonWidget::MacOS_RadioButtonWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  attachWithDefaultFont(newControl(plat::kControlRadioButtonProc, 1), true);
}

void MacOS_RadioButtonWidget::getBorderInsets(Rect& out) {
  out = themeInsets(plat::kThemeRadioButton);
}

int32_t MacOS_RadioButtonWidget::handleHit(CarbonUIEvent&, int32_t) {
  // The platform's radio kind does not turn itself on: a click does so here.
  if (plat::ControlRef view = getContentView(); view && plat::GetControlValue(view) == 0) {
    plat::SetControlValue(view, 1);
    redraw(false);
  }
  ElementBase* element = getElement();
  // The group is touched only when the value really changed. Clicking a button that is already on
  // leaves the others alone but still sends "onClick".
  if (element && updateProperty(NbCore::MemberID("valu"))) {
    ElementList group;
    element->collectRadioGroup(group);
    for (int32_t i = group.size() - 1; i >= 0; --i) {
      if (group[i] != element) {
        // The others are switched off through their elements here, whereas notify sets the widgets
        // directly.
        group[i]->put(NbCore::MemberID("valu"), NbCore::Variant(false), nullptr);
      }
    }
  }
  callScriptHandlerByName(String("onClick"));
  return 0;
}

void MacOS_RadioButtonWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onClick")) {
    setValue(true);
    if (ElementBase* element = getElement()) {
      ElementList group;
      element->collectRadioGroup(group);
      for (int32_t i = group.size() - 1; i >= 0; --i) {
        if (group[i] != element) {
          // An element of the group may have no widget yet; it is passed over.
          if (UIWidget* other = group[i]->widget()) {
            other->setValue(false);
          }
        }
      }
    }
    sendControlEvent(plat::kEventControlHit);
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

// Scroll bars --------------------------------------------------------------------------------------

namespace {
constexpr uint32_t kValue = NbCore::MemberID("valu");

/// The element's value plus delta, stored through the element.
void addToValue(ElementBase* element, double delta) {
  if (element) {
    Variant current;
    element->get(kValue, current, nullptr);
    element->put(kValue, Variant(current.doGetDouble() + delta), nullptr);
  }
}

/// The loop clock in ticks (sixtieths of a second).
uint32_t Ticks() {
  // Truncated to whole ticks: 1.5 seconds is 90, and 1.51 seconds is still 90.
  return static_cast<uint32_t>(plat::GetCurrentEventTime() * 60.0);
}

void ScrollbarAction(plat::ControlRef control, int16_t part) {
  // The platform hands over the bare control, so the widget is looked up from it; a control with
  // no widget, or with one of another class, is ignored.
  auto* widget = dynamic_cast<MacOS_ScrollbarWidget*>(MacOS_HIViewWidget::widgetOf(control));
  if (!widget) {
    return;
  }
  // The control's tracking loop is no place for a script's error.
  try {
    widget->trackAction(part);
  } catch (...) {
  }
}
} // namespace

MacOS_ScrollbarWidget::MacOS_ScrollbarWidget(ElementBase* element) : MacOS_HIViewSlidingValueWidget(element, kScrollBar) {
  attachWithDefaultFont(newControl(plat::kControlScrollBarLiveProc, 100), true);
}

plat::ControlActionProcPtr MacOS_ScrollbarWidget::liveTrackingAction() {
  return &ScrollbarAction;
}

void MacOS_ScrollbarWidget::beginValueTracking() {
  MacOS_HIViewSlidingValueWidget::beginValueTracking();
  // Two ticks back, so that the rate limit in trackAction lets the first step of a press through
  // at once. The unsigned arithmetic also holds when the subtraction wraps.
  fLastActionTick = Ticks() - 2;
}

void MacOS_ScrollbarWidget::trackAction(int16_t part) {
  ElementBase* element = getElement();
  if (!element) {
    return;
  }
  // Holds a reference to the element for the whole call, because the script's handlers run below
  // and may drop others.
  Variant hold;
  hold.setLiveObject(element);
  // The first action of a press starts the tracking, before any step is made, so that the recorded
  // starting value is the one from before the press.
  if (!isValueTracking()) {
    beginValueTracking();
  }
  if (part >= plat::kControlUpButtonPart && part <= plat::kControlPageDownPart) {
    const uint32_t tick = Ticks();
    // After a step at tick 100, calls at 100 and 101 do nothing and the one at 102 steps again.
    if (tick == fLastActionTick || tick == fLastActionTick + 1) {
      return;
    }
    fLastActionTick = tick;
    Variant current;
    element->get(kValue, current, nullptr);
    double small = 0;
    double large = 0;
    getStepSizes(small, large);
    // Indexed by the part's distance from the up button, so the order must follow the part codes:
    // up, down, page up, page down. The third entry, for page up, subtracts the large step.
    const double steps[] = {-small, small, -large, large};
    element->put(kValue, Variant(current.doGetDouble() + steps[part - plat::kControlUpButtonPart]), nullptr);
    callScriptHandlerByName(String("onChanging"));
  } else if (part == plat::kControlIndicatorPart) {
    // The control moved its thumb (the platform sends no value-changed
    // event while it tracks).
    if (updateProperty(kValue)) {
      callScriptHandlerByName(String("onChanging"));
    }
  }
}

void MacOS_ScrollbarWidget::endTracking() {
  // endValueTracking clears the tracking flag, so however a press ends, a second call sends
  // nothing. The result of updateProperty is ignored, because "onChanging" steps may already have
  // stored the final value.
  if (endValueTracking()) {
    updateProperty(kValue);
    callScriptHandlerByName(String("onChange"));
  }
}

int32_t MacOS_ScrollbarWidget::handleHit(CarbonUIEvent& event, int32_t part) {
  if ((part >= plat::kControlUpButtonPart && part <= plat::kControlPageDownPart) ||
      part == plat::kControlIndicatorPart) {
    endTracking();
    return 0;
  }
  return MacOS_HIViewSlidingValueWidget::handleHit(event, part);
}

void MacOS_ScrollbarWidget::trackingEndedWithoutHit() {
  endTracking();
}



int32_t MacOS_ScrollbarWidget::handleScrollWheel(CarbonUIEvent&, bool, int32_t delta) {
  // The delta is added as it stands, not multiplied by a step size: 3 moves the value by 3.
  addToValue(getElement(), delta);
  return 0;
}

// Progress bars ------------------------------------------------------------------------------------

MacOS_ProgressbarWidget::MacOS_ProgressbarWidget(ElementBase* element)
    : MacOS_HIViewSlidingValueWidget(element, kProgressBar) {
  if (element) {
    Variant maximum;
    element->get(NbCore::MemberID("mxvl"), maximum, nullptr);
    // An undefined maximum gives an ordinary bar; infinity or NaN makes it indeterminate. The
    // maximum is read only here, so a later change does not alter the choice.
    fIndeterminate = !maximum.isUndefined() && !std::isfinite(maximum.doGetDouble());
  }
  plat::ControlRef view = newControl(plat::kControlProgressBarProc, 0);
  const uint8_t on = fIndeterminate ? 1 : 0;
  plat::SetControlData(view, 0, plat::kControlProgressBarIndeterminateTag, 1, &on);
  attachWithDefaultFont(view, true);
}

// Sliders ----------------------------------------------------------------------------------------------

namespace {
void SliderAction(plat::ControlRef control, int16_t part) {
  auto* widget = dynamic_cast<MacOS_SliderWidget*>(MacOS_HIViewWidget::widgetOf(control));
  if (!widget) {
    return;
  }
  try {
    widget->trackAction(part);
  } catch (...) {
  }
}
} // namespace

MacOS_SliderWidget::MacOS_SliderWidget(ElementBase* element) : MacOS_HIViewSlidingValueWidget(element, kSlider) {
  if (element && !isPlainStyle(*element)) {
    throw RuntimeError(kErrNoObject);
  }
  attachWithDefaultFont(newControl(plat::kControlSliderProc, 100), true);
}

plat::ControlActionProcPtr MacOS_SliderWidget::liveTrackingAction() {
  return &SliderAction;
}

void MacOS_SliderWidget::trackAction(int16_t part) {
  // Only the thumb part is followed, and only while there is an element to update.
  if (part != plat::kControlIndicatorPart || !getElement()) {
    return;
  }
  Variant hold;
  hold.setLiveObject(getElement());
  // Does nothing new when the press already started the tracking, since the starting value is
  // recorded once.
  beginValueTracking();
  if (updateProperty(kValue)) {
    callScriptHandlerByName(String("onChanging"));
  }
}

void MacOS_SliderWidget::endTracking() {
  if (endValueTracking()) {
    updateProperty(kValue);
    callScriptHandlerByName(String("onChange"));
  }
}

int32_t MacOS_SliderWidget::handleControlEvent(CarbonUIEvent& event) {
  // The starting value must be taken before the base handles the click. If the thumb had moved
  // first, the start would equal the end and "onChange" would be missed.
  if (event.event()->Kind() == plat::kEventControlClick) {
    beginValueTracking();
  }
  return MacOS_HIViewSlidingValueWidget::handleControlEvent(event);
}

int32_t MacOS_SliderWidget::handleHit(CarbonUIEvent& event, int32_t part) {
  if (part == 5 || part == plat::kControlIndicatorPart) {
    endTracking();
    return 0;
  }
  return MacOS_HIViewSlidingValueWidget::handleHit(event, part);
}

void MacOS_SliderWidget::trackingEndedWithoutHit() {
  endTracking();
}

int32_t MacOS_SliderWidget::handleScrollWheel(CarbonUIEvent&, bool, int32_t delta) {
  addToValue(getElement(), delta);
  return 0;
}

// Sliding values ------------------------------------------------------------------------------------

MacOS_HIViewSlidingValueWidget::MacOS_HIViewSlidingValueWidget(ElementBase* element, uint32_t kind)
    : MacOS_HIViewWidget(element), fKind(kind) {}

// Also refreshes the cached fields, against which setRange later compares the new limits. At scale
// 100 a control value of 250 reads as 2.5; without a view all three are 0.
void MacOS_HIViewSlidingValueWidget::getRange(double& value, double& minimum, double& maximum) {
  plat::ControlRef view = getContentView();
  fValue = view ? plat::GetControlValue(view) / fScale : 0;
  fMinimum = view ? plat::GetControlMinimum(view) / fScale : 0;
  fMaximum = view ? plat::GetControlMaximum(view) / fScale : 0;
  value = fValue;
  minimum = fMinimum;
  maximum = fMaximum;
}

void MacOS_HIViewSlidingValueWidget::setRange(double value, double minimum, double maximum) {
  // The assignment yields the member itself, which flag binds to. The destructor clears it on each
  // way out, exceptions included.
  struct Setting {
    bool& flag;
    ~Setting() { flag = false; }
  } setting{fSettingRange = true};
  // Written as negated equalities so that a NaN limit counts as a change.
  const bool changed = !(minimum == fMinimum) || !(maximum == fMaximum);
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  // updateScale works on the fields, so the new limits must be stored before it runs.
  if (changed) {
    updateScale();
  }
  auto whole = [](double v) {
    // NaN becomes 0 and the rest is clamped before the cast, which is undefined for values outside
    // the 32-bit range. Fractions are cut: 0.129 at scale 100 is 12.9 and becomes 12.
    if (!(v == v)) {
      return 0;
    }
    return static_cast<int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
  };
  if (plat::ControlRef view = getContentView()) {
    // The limits go in before the value, because the control would otherwise clip the value to its
    // old range.
    plat::SetControlMinimum(view, whole(minimum * fScale));
    plat::SetControlMaximum(view, whole(maximum * fScale));
    plat::SetControlValue(view, whole(value * fScale));
    redraw(false);
  }
}

// Picks a power of ten that gives the range at least 100 control steps, and never less than 100. A
// range of 0.5 starts c at 200, which falls to 20, 2 and 0.2, so the scale is 1000 and the control
// spans 500. A range of 100 starts at 1, skips the loop and is raised from 1 to 100. An empty or
// NaN range also gets 100.
void MacOS_HIViewSlidingValueWidget::updateScale() {
  fScale = 1;
  if (fMaximum - fMinimum > 0) {
    double c = 100 / (fMaximum - fMinimum);
    while (c > 1) {
      c /= 10;
      fScale *= 10;
    }
  }
  if (fScale < 100) {
    fScale = 100;
  }
}

void MacOS_HIViewSlidingValueWidget::beginValueTracking() {
  // Repeated calls during one press keep the first starting value.
  if (!fTracking) {
    fValueAtTrackingStart = getContentView() ? plat::GetControlValue(getContentView()) : 0;
  }
  fTracking = true;
}

bool MacOS_HIViewSlidingValueWidget::endValueTracking() {
  // Compares the control's integers at start and end only, so a thumb dragged away and back counts
  // as not moved.
  const bool moved = fTracking && getContentView() && plat::GetControlValue(getContentView()) != fValueAtTrackingStart;
  fTracking = false;
  return moved;
}

} // namespace Wendlin
