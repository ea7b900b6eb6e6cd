//===- wendlin/events/EventObjects.h - Script-UI events and listeners -----===//
//
// The events that reach scripts through listeners: "Event", "UIEvent",
// "KeyboardEvent" and "MouseEvent", built on the DOM-style event of
// DomEvents.h. Each serves its members through shared property groups (the
// W3C names, the phase constants and the initializing methods); the base
// event's own members are passed on to it. A UI event adds a view and a
// detail, a keyboard event a copy of a KeyState, a mouse event a copy of a
// MouseState with the modifier and lock masks.
//
// Every element carries a WnEventTarget, which walks to the parent through
// the element's "parent" member and maps handler names ("onChange") to the
// events dispatched before the handler runs ("change"). Widgets turn native
// key and mouse events into dispatched events with the two notifiers.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_EVENTS_EVENTOBJECTS_H
#define WENDLIN_EVENTS_EVENTOBJECTS_H

#include <cstdint>
#include <vector>

#include "scriptruntime/events/DomEvents.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/events/MouseState.h"

namespace Wendlin {

class ElementBase;

/// Member ids of the event groups.
enum EventMemberID : uint32_t {
  kEvNotDispatching = 1000,
  kEvCapturingPhase = 1001,
  kEvAtTarget = 1002,
  kEvBubblingPhase = 1003,
  kEvInitEvent = 100,
  kEvInitUIEvent = 101,
  kEvInitMouseEvent = 102,
  kEvGetModifierState = 103,
  kEvInitKeyboardEvent = 104,
  kEvView = 1100,
  kEvDetail = 1101,
  kEvScreenX = 1200,
  kEvScreenY = 1201,
  kEvClientX = 1202,
  kEvClientY = 1203,
  kEvCtrlKey = 1204,
  kEvAltKey = 1205,
  kEvShiftKey = 1206,
  kEvMetaKey = 1207,
  kEvButton = 1208,
  kEvRelatedTarget = 1209,
  kEvLocationStandard = 1300,
  kEvLocationLeft = 1301,
  kEvLocationRight = 1302,
  kEvLocationNumpad = 1303,
  kEvKeyName = 1304,
  kEvKeyIdentifier = 1305,
  kEvKeyLocation = 1306,
  kEvEvents = 0x7000,
  kEvCreateEvent = 0,
};

class WnEventObject : public NbObjects::EventObject {
public:
  /// "Event": type "event", captures true, bubbles and cancelable false.
  WnEventObject();
  WnEventObject(const NbCore::String& className, const NbCore::String& type, bool captures, bool bubbles,
                bool cancelable);

  int32_t clone(NbCore::LiveObject*& out) override;
  /// The groups' members first, then the base event's.
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// "W3Cevent:<type>".
  virtual NbCore::String describe() const;

  /// Leaves only the phase constants, as the class objects "Event" and
  /// "UIEvent" answer them.
  void prepareAsClass();

  /// The base event's own answer.
  int32_t baseGet(uint32_t id, NbCore::Variant& result, NbCore::Error* error) {
    return NbObjects::EventObject::get(id, result, error);
  }
  int32_t baseCall(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) {
    return NbObjects::EventObject::call(id, arguments, result, error);
  }

protected:
  ~WnEventObject() override;
  /// Adds one of the shared groups of kind (made with its first user).
  void attachGroup(int32_t kind);
  /// Takes the group of kind off and adds it again last.
  void moveGroupLast(int32_t kind);

private:
  std::vector<int32_t> fGroups;
};

class WnUIEventObject : public WnEventObject {
public:
  /// "UIEvent": type "", view undefined, detail 1.
  WnUIEventObject();
  /// view null: undefined.
  WnUIEventObject(const NbCore::String& type, bool captures, bool bubbles, bool cancelable,
                  const NbCore::Variant* view, int32_t detail);
  WnUIEventObject(const NbCore::String& className, const NbCore::String& type, bool captures, bool bubbles,
                  bool cancelable, const NbCore::Variant* view, int32_t detail);

  int32_t clone(NbCore::LiveObject*& out) override;
  /// The event's, then view (argument 3) and detail (4, an integer).
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  /// "<event> view:<hex identity> detail:<detail>".
  NbCore::String describe() const override;

  NbCore::Variant view;
  int32_t detail = 1;

protected:
  ~WnUIEventObject() override = default;
};

class W3CKeyboardEventObject : public WnUIEventObject {
public:
  /// "KeyboardEvent": type "keyboard", no key.
  W3CKeyboardEventObject();
  /// Type: the key state's kind name; detail 1.
  W3CKeyboardEventObject(const KeyState& keyState, const NbCore::Variant* view, bool captures, bool bubbles,
                         bool cancelable);

  int32_t clone(NbCore::LiveObject*& out) override;
  /// (type, bubbles, cancelable, view, key, modifier list, location): all
  /// seven or error 20, after type and flags were set.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  NbCore::String describe() const override;
  /// The bit that a modifier or lock name stands for, as a boolean;
  /// undefined for other names or argument counts.
  virtual void getModifierState(const NbCore::Array& arguments, NbCore::Variant& result) const;
  /// The key's name for special keys, else "U+" and the character code.
  virtual void getKeyIdentifier(NbCore::Variant& result) const;

  KeyState keyState;

protected:
  ~W3CKeyboardEventObject() override = default;
};

class W3CMouseEventObject : public WnUIEventObject {
public:
  /// "MouseEvent": type "", the default mouse state, no modifiers or locks.
  W3CMouseEventObject();
  /// Type: the mouse state's kind name.
  W3CMouseEventObject(const MouseState& mouseState, const KeyModifierState& modifiers, const KeyModeState& modes,
                      bool captures, bool bubbles, bool cancelable, const NbCore::Variant* view, int32_t detail);

  int32_t clone(NbCore::LiveObject*& out) override;
  /// The UI event's, then screen and client x and y (5 to 8), the four
  /// modifier flags (9 to 12), the button (13) and the related target (14).
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  NbCore::String describe() const override;
  virtual void getModifierState(const NbCore::Array& arguments, NbCore::Variant& result) const;

  MouseState mouseState;
  KeyModifierState modifiers;
  KeyModeState modes;

protected:
  ~W3CMouseEventObject() override = default;
};

/// What the Wendlin object's "events" answers: "createEvent" (type).
class EventsProperties : public NbCore::LiveObject {
public:
  EventsProperties();
  ~EventsProperties() override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// A new event of the class named exactly; throws 20 without a name and
  /// 19 for another name.
  static NbCore::LiveObject* createEvent(const NbCore::Variant& type);
};

/// The Wendlin object's group with "events".
class WendlinEventsProperties : public NbCore::LiveComponent {
public:
  WendlinEventsProperties();
  ~WendlinEventsProperties() override;
  using NbCore::LiveComponent::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
};

/// The event target of an element.
class WnEventTarget : public NbObjects::EventTarget {
public:
  explicit WnEventTarget(uint32_t parentMemberID);
  ~WnEventTarget() override;

  /// The event a handler's call dispatches first ("onChange": "change").
  static bool eventNameForHandler(const NbCore::String& handlerName, NbCore::String& eventName);
};

/// Dispatches a "keydown" or "keyup" event on element at construction.
class KeyboardEventNotifier {
public:
  KeyboardEventNotifier(const KeyState& keyState, ElementBase* element);
  virtual ~KeyboardEventNotifier() = default;
  bool prevented = false;
};

/// Dispatches a mouse event on the mouse state's target at construction.
class MouseEventNotifier {
public:
  MouseEventNotifier(const MouseState& mouseState, const KeyModifierState& modifiers, const KeyModeState& modes);
  virtual ~MouseEventNotifier() = default;
  bool prevented = false;
};

} // namespace Wendlin

#endif
