//===- wendlin/properties/ControlProperties.cpp - Focus, display and values ===//

#include "wendlin/properties/ControlProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

using MemberIDs::kActive;
using MemberIDs::kClose;
using MemberIDs::kEnabled;
using MemberIDs::kGraphics;
using MemberIDs::kHide;
using MemberIDs::kNotify;
using MemberIDs::kShortcutKey;
using MemberIDs::kShow;
using MemberIDs::kVisible;

namespace {

// Implements four member groups for controls: focus and shortcut key, visibility, a number with
// limits, and a boolean value. Each put brings the value into its stored form before
// UIElementProperties keeps it. The fetchFromWidget and applyToWidget overrides carry values
// between the stored members and the native widget, and leave things alone when there is none.
// Methods such as "notify" and "show" act on a live widget if the element has one, and otherwise
// work on the stored values, so scripts can use an element before its widget exists.
constexpr uint32_t kValue = MemberID("valu");
constexpr uint32_t kMinValue = MemberID("mnvl");
constexpr uint32_t kMaxValue = MemberID("mxvl");
/// Kind flag of elements whose default event flips their value.
constexpr uint32_t kKindTogglesValue = 0x10000;

const NbCore::LivePropertyInfo kControlRows[] = {{"active", kActive, kMemberReadWrite, "boolean"},
                                                 {"notify", kNotify, kMemberMethod, "undefined,event:string"},
                                                 {"shortcutKey", kShortcutKey, kMemberReadWrite, "string"},
                                                 {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kDisplayRows[] = {{"graphics", kGraphics, kMemberReadOnly, "object"},
                                                 {"visible", kVisible, kMemberReadWrite, "boolean;;;true"},
                                                 {"show", kShow, kMemberMethod, "any"},
                                                 {"hide", kHide, kMemberMethod, "undefined"},
                                                 {nullptr, 0, 0, nullptr}};
// The number and the boolean group share the ID kValue, so code such as "notify" can read and
// write an element's value without knowing which group serves it.
const NbCore::LivePropertyInfo kValueRows[] = {{"value", kValue, kMemberReadWrite, "number;;;0"},
                                               {"minvalue", kMinValue, kMemberReadWrite, "number;;;0"},
                                               {"maxvalue", kMaxValue, kMemberReadWrite, "number;;;100"},
                                               {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kBoolValueRows[] = {{"value", kValue, kMemberReadWrite, "boolean;;;false"},
                                                   {nullptr, 0, 0, nullptr}};
SharedPropertyManager gControlShared{kControlRows};
SharedPropertyManager gDisplayShared{kDisplayRows};
SharedPropertyManager gValueShared{kValueRows};
SharedPropertyManager gBoolValueShared{kBoolValueRows};



// Reads through the element's get and not from the stored value directly, so that defaults count
// as well.
double ReadNumber(ElementBase& element, uint32_t id) {
  Variant v;
  element.get(id, v, nullptr);
  return v.doGetDouble();
}

} // namespace

// Control ------------------------------------------------------------------------------------

ControlProperties::ControlProperties() : UIElementProperties("ControlProperties", gControlShared) {}

void ControlProperties::initDefaults(LiveObject*) {
  setDefault(kActive, Variant(false));
}

// Keeps the window's record of its active element in step with the "active" member, and reduces a
// shortcut key to a key name.
int32_t ControlProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  if (id == kActive) {
    const bool active = value.getBool();
    ElementBase* windowElement = element->getWindowElement(true);
    auto* window = windowElement ? static_cast<WindowElementBase*>(windowElement->getAs(kWindowElementID)) : nullptr;
    // A window isn't recorded as its own active element; for it, and for elements outside a
    // window, just the flag is stored.
    if (window && window != element) {
      ElementBase* current = window->getActiveElement();
      if (active) {
        if (current && current != element) {
          // The old element is switched off first. If A is active and B is set, A's own put finds
          // itself recorded and clears the record, and then B is entered.
          current->put(kActive, Variant(false), nullptr);
        }
        // Clearing the flag touches the record only if this element is the active one, so
        // switching off B doesn't disturb an active A.
        window->setActiveElement(element);
      } else if (current == element) {
        window->setActiveElement(nullptr);
      }
    }
    return UIElementProperties::put(owner, id, Variant(active), error);
  }
  if (id == kShortcutKey) {
    return guardDispatch(*owner, id, error, [&] {
      const String text = toText(value);
      String key;
      // A single character is turned into a key code and from there into the key's name; longer
      // text must already be a known key name and is stored as given. The code 255 means that no
      // key matches.
      if (text.length() == 1) {
        const int32_t code = charToKeyCode(text[0]);
        if (code != 255) {
          key = keyCodeToName(code);
        }
      } else if (text.length() >= 2 && keyNameToCode(text) != 255) {
        key = text;
      }
      // Empty text meets neither branch above and so ends here as a bad value, like an unknown key
      // name.
      if (key.empty()) {
        throw RuntimeError(kErrBadValue, value);
      }
      return UIElementProperties::put(owner, id, Variant(key), error);
    });
  }
  return owner->setError(kErrNotAvailable, id, error, false);
}

// Raises an event by name, or the default event when no name is given. A live widget handles it
// all by itself; the rest of the method imitates that for an element without one.
int32_t ControlProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  if (id != kNotify) {
    return owner->setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    UIWidget* widget = element->getLiveWidget();
    bool enabled = false;
    if (widget) {
      // The widget's state takes precedence over the stored member. Without a widget, an undefined
      // "enabled" counts as disabled, and a disabled element ignores the event and reports
      // success.
      enabled = widget->isEnabled();
    } else {
      Variant v;
      element->get(kEnabled, v, nullptr);
      enabled = !v.isUndefined() && v.getBool();
    }
    if (!enabled) {
      return 0;
    }
    result.doErase();
    const String name = arguments[0].isUndefined() ? element->getDefaultEventName() : arguments[0].toString();
    if (name.empty()) {
      return 0;
    }
    Array rest;
    // The event name is dropped and the rest goes to the handler: notify("onClick", 7) passes on 7
    // alone.
    for (uint32_t i = 1; i < arguments.length(); ++i) {
      rest.append(arguments[i]);
    }
    if (widget) {
      widget->notify(name, rest);
      return 0;
    }
    // The value flips before the handler is called, so the handler reads the new state. Only the
    // element's default event does this; any other event leaves the value as it is.
    if ((element->getKindFlags() & kKindTogglesValue) && name == element->getDefaultEventName()) {
      Variant v;
      element->get(kValue, v, nullptr);
      element->put(kValue, Variant(!v.getBool()), nullptr);
    }
    if (name != String("onClose")) {
      const int32_t code = element->callHandler(name, rest, result, error);
      // An element without a handler for the event isn't an error, so the unknown method code
      // becomes 0.
      return code == kErrUnknownMethod ? 0 : code;
    }
    // "onClose" isn't sent to a handler directly but runs the element's close method.
    return element->call(kClose, rest, result, error);
  });
}

void ControlProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (widget && id == kActive) {
    // Focus is read from the widget itself, which the user can change without a put.
    out.setBool(widget->hasFocus());
  }
}

bool ControlProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kActive) {
    widget->setFocus(value.getBool());
  }
  return true;
}

// Display ------------------------------------------------------------------------------------

DisplayProperties::DisplayProperties() : UIElementProperties("DisplayProperties", gDisplayShared) {}

void DisplayProperties::initDefaults(LiveObject*) {
  setDefault(kVisible, Variant(true));
}

// "visible" is the only member that can be written; the value is stored as a boolean whatever its
// type was.
int32_t DisplayProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id == kVisible) {
    return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
  }
  return owner->setError(kErrNotAvailable, id, error, false);
}

// Both methods share one path and differ in the flag alone. On success "show" returns 0, while
// "hide" leaves the result undefined.
int32_t DisplayProperties::call(LiveObject* owner, uint32_t id, const Array&, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  if (id != kShow && id != kHide) {
    return owner->setError(kErrUnknownMethod, id, error, false);
  }
  result.doErase();
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    const bool show = id == kShow;
    if (UIWidget* widget = element->getLiveWidget()) {
      widget->showOrHide(show);
      // The flag is stored directly and not with put: applyToWidget answers a change of "visible"
      // with a show or hide call, so a put could lead back into this method.
      element->setPropertyValue(kVisible, Variant(show), false, nullptr);
    } else if (const int32_t code = put(owner, kVisible, Variant(show), error)) {
      return code;
    }
    if (show) {
      result.setInteger(0);
    }
    return 0;
  });
}

void DisplayProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (widget && id == kVisible) {
    out.setBool(widget->isVisible());
  }
}

bool DisplayProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* element = elementOf(owner);
  if (!element || !element->getLiveWidget()) {
    return false;
  }
  if (id == kVisible) {
    Variant ignored;
    // The call goes through the owner and not straight to this group's method, so the element's
    // own dispatch decides who handles it.
    owner->call(value.getBool() ? kShow : kHide, Array(), ignored, nullptr);
  }
  return true;
}

// Number value -------------------------------------------------------------------------------

ValueProperties::ValueProperties() : UIElementProperties("ValueProperties", gValueShared) {}

void ValueProperties::initDefaults(LiveObject*) {
  setDefault(kValue, Variant(0.0));
  setDefault(kMinValue, Variant(0.0));
  setDefault(kMaxValue, Variant(1.0));
}

// Keeps minimum <= value <= maximum. A new value is clamped to the limits, whereas a new limit
// pushes the value and the other limit along.
int32_t ValueProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  double x = value.doGetDouble();
  // All three numbers are read before anything is written, so the comparisons below use the old
  // state throughout.
  const double current = ReadNumber(*element, kValue);
  const double minimum = ReadNumber(*element, kMinValue);
  const double maximum = ReadNumber(*element, kMaxValue);
  switch (id) {
  case kValue:
    // With limits 0 and 1, a value of 5 is stored as 1 and a value of -2 as 0.
    if (minimum > x) {
      x = minimum;
    } else if (x > maximum) {
      x = maximum;
    }
    break;
  case kMinValue:
    // With value 50 and limits 0 and 100, a minimum of 120 moves the value and the maximum to 120
    // as well. The base put is used because this class's own put would clamp 120 to the old
    // maximum of 100.
    if (x > current) {
      UIElementProperties::put(owner, kValue, Variant(x), nullptr);
    }
    if (x > maximum) {
      UIElementProperties::put(owner, kMaxValue, Variant(x), nullptr);
    }
    break;
  case kMaxValue:
    // The mirror case: with value 50 and limits 0 and 100, a maximum of 30 lowers the value to 30
    // and leaves the minimum at 0.
    if (current > x) {
      UIElementProperties::put(owner, kValue, Variant(x), nullptr);
    }
    if (minimum > x) {
      UIElementProperties::put(owner, kMinValue, Variant(x), nullptr);
    }
    break;
  default: return owner->setError(kErrNotAvailable, id, error, false);
  }
  return UIElementProperties::put(owner, id, Variant(x), error);
}

// The widget gives its three numbers in one call, and the ID selects which of them is returned.
void ValueProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget || (id != kValue && id != kMinValue && id != kMaxValue)) {
    return;
  }
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  widget->getRange(value, minimum, maximum);
  out.setDouble(id == kValue ? value : id == kMinValue ? minimum : maximum);
}

// The widget takes value and limits together, so changing one member means sending all three.
bool ValueProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  double range[3] = {0, 0, 0};
  // The widget's present numbers are the fallback for members that read as undefined. The order
  // value, minimum, maximum must match ids below.
  widget->getRange(range[0], range[1], range[2]);
  const uint32_t ids[3] = {kValue, kMinValue, kMaxValue};
  for (int i = 0; i < 3; ++i) {
    Variant v;
    get(owner, ids[i], v, nullptr);
    if (!v.isUndefined()) {
      range[i] = v.doGetDouble();
    }
    // The incoming value overrides what get returned for the same member. If 0.5, 0 and 1 are read
    // and kMaxValue comes with 10, the widget receives 0.5, 0 and 10.
    if (ids[i] == id) {
      range[i] = value.doGetDouble();
    }
  }
  widget->setRange(range[0], range[1], range[2]);
  return true;
}

// Boolean value -------------------------------------------------------------------------------

BoolValueProperties::BoolValueProperties() : UIElementProperties("BoolValueProperties", gBoolValueShared) {}

void BoolValueProperties::initDefaults(LiveObject*) {
  setDefault(kValue, Variant(false));
}

// Whatever is given is stored as a boolean, which is also what applyToWidget passes to the widget.
int32_t BoolValueProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id != kValue) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
}

void BoolValueProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (widget && id == kValue) {
    out.setBool(widget->getValue());
  }
}

// True says only that a widget was there; a member other than "value" gets the same answer without
// a widget call.
bool BoolValueProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kValue) {
    widget->setValue(value.getBool());
  }
  return true;
}

} // namespace Wendlin
