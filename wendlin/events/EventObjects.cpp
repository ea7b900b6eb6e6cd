//===- wendlin/events/EventObjects.cpp - Script-UI events and listeners ---===//

#include "wendlin/events/EventObjects.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "wendlin/support/ElementClassIDs.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::LivePropertyInfo;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kRO = 0x10001;
constexpr uint32_t kMethod = 0x10005;

String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
String Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return String(buffer);
}

/// Runs an initializer body; a RuntimeError becomes its number.
template <typename Body>
int32_t Guarded(Error* error, Body&& body) {
  try {
    return body();
  } catch (const RuntimeError& e) {
    if (error) {
      *error = e;
    }
    return e.getCode();
  }
}

// The groups ----------------------------------------------------------------------------------

enum GroupKind : int32_t {
  kStaticGroup,
  kEventGroup,
  kUIGroup,
  kKeyStaticGroup,
  kKeyGroup,
  kMouseGroup,
  kGroupKinds,
};

/// A group over its own member table.
class EventGroup : public LiveComponent {
public:
  EventGroup(const char* name, const LivePropertyInfo* rows) : LiveComponent(String(name)), fManager(rows) {
    fProperties = &fManager;
  }
  ~EventGroup() override { fProperties = nullptr; }

  using LiveComponent::call;
  using LiveComponent::get;
  int32_t get(LiveObject* owner, uint32_t id, Variant& result, Error* error) override {
    auto* event = dynamic_cast<WnEventObject*>(owner);
    if (!event) {
      return kErrNoObject;
    }
    result.doErase();
    return guardDispatch(*event, id, error, [&] { return serve(*event, id, result, error); });
  }
  int32_t call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    auto* event = dynamic_cast<WnEventObject*>(owner);
    if (!event) {
      return kErrNoObject;
    }
    result.doErase();
    return guardDispatch(*event, id, error, [&] { return run(*event, id, arguments, result, error); });
  }

protected:
  virtual int32_t serve(WnEventObject& event, uint32_t id, Variant& result, Error* error) {
    return event.baseGet(id, result, error);
  }
  virtual int32_t run(WnEventObject& event, uint32_t id, const Array& arguments, Variant& result, Error* error) {
    return event.baseCall(id, arguments, result, error);
  }
  /// The initializing methods: nothing while the event is dispatched.
  static int32_t Initialize(WnEventObject& event, const Array& arguments, Error* error) {
    return event.phase != 0 ? 0 : event.initialize(arguments, error);
  }

private:
  NbCore::LivePropertyManager fManager;
};

class WnEventStaticProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {{"NOT_DISPATCHING", kEvNotDispatching, kRO, nullptr},
                                                  {"CAPTURING_PHASE", kEvCapturingPhase, kRO, nullptr},
                                                  {"AT_TARGET", kEvAtTarget, kRO, nullptr},
                                                  {"BUBBLING_PHASE", kEvBubblingPhase, kRO, nullptr},
                                                  {nullptr, 0, 0, nullptr}};
  WnEventStaticProperties() : EventGroup("WnEventStaticProperties", kRows) {}

protected:
  int32_t serve(WnEventObject&, uint32_t id, Variant& result, Error*) override {
    result.setInteger(static_cast<int32_t>(id - kEvNotDispatching));
    return 0;
  }
};

class WnEventProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {
      {"captures", NbObjects::kEvCaptures, kRO, nullptr},
      {"bubbles", NbObjects::kEvBubbles, kRO, nullptr},
      {"cancelable", NbObjects::kEvCancelable, kRO, nullptr},
      {"currentTarget", NbObjects::kEvCurrentTarget, kRO, nullptr},
      {"eventPhase", NbObjects::kEvEventPhase, kRO, nullptr},
      {"target", NbObjects::kEvTarget, kRO, nullptr},
      {"timeStamp", NbObjects::kEvTimeStamp, kRO, nullptr},
      {"type", NbObjects::kEvType, kRO, nullptr},
      {"preventDefault", NbObjects::kEvPreventDefault, kMethod, nullptr},
      {"stopPropagation", NbObjects::kEvStopPropagation, kMethod, nullptr},
      {"initEvent", kEvInitEvent, kMethod, nullptr},
      {nullptr, 0, 0, nullptr}};
  WnEventProperties() : EventGroup("WnEventProperties", kRows) {}

protected:
  int32_t serve(WnEventObject& event, uint32_t id, Variant& result, Error* error) override {
    if (id == NbObjects::kEvEventPhase) {
      result.setInteger(event.phase);
      return 0;
    }
    return EventGroup::serve(event, id, result, error);
  }
  int32_t run(WnEventObject& event, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    if (id == kEvInitEvent) {
      return Initialize(event, arguments, error);
    }
    return EventGroup::run(event, id, arguments, result, error);
  }
};

class WnUIEventProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {{"view", kEvView, kRO, nullptr},
                                                  {"detail", kEvDetail, kRO, nullptr},
                                                  {"initUIEvent", kEvInitUIEvent, kMethod, nullptr},
                                                  {nullptr, 0, 0, nullptr}};
  WnUIEventProperties() : EventGroup("WnUIEventProperties", kRows) {}

protected:
  int32_t serve(WnEventObject& event, uint32_t id, Variant& result, Error* error) override {
    auto* ui = dynamic_cast<WnUIEventObject*>(&event);
    if (!ui) {
      return EventGroup::serve(event, id, result, error);
    }
    if (id == kEvView) {
      result = ui->view;
    } else {
      result.setInteger(ui->detail);
    }
    return 0;
  }
  int32_t run(WnEventObject& event, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    if (id == kEvInitUIEvent) {
      return Initialize(event, arguments, error);
    }
    return EventGroup::run(event, id, arguments, result, error);
  }
};

class W3CKeyboardEventStaticProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {
      {"DOM_KEY_LOCATION_STANDARD", kEvLocationStandard, kRO, nullptr},
      {"DOM_KEY_LOCATION_LEFT", kEvLocationLeft, kRO, nullptr},
      {"DOM_KEY_LOCATION_RIGHT", kEvLocationRight, kRO, nullptr},
      {"DOM_KEY_LOCATION_NUMPAD", kEvLocationNumpad, kRO, nullptr},
      {nullptr, 0, 0, nullptr}};
  W3CKeyboardEventStaticProperties() : EventGroup("W3CKeyboardEventStaticProperties", kRows) {}

protected:
  int32_t serve(WnEventObject&, uint32_t id, Variant& result, Error*) override {
    result.setInteger(static_cast<int32_t>(id - kEvLocationStandard));
    return 0;
  }
};

/// Modifier members answer nothing for a modifier key itself or no key.
bool IsModifierOrNoKey(int32_t code) {
  return code == 55 || code == 56 || code == 58 || code == 59 || code == 255;
}

void ModifierBit(uint32_t id, uint32_t mask, Variant& result) {
  const uint32_t bit = id == kEvCtrlKey ? kModControl : id == kEvAltKey ? kModOption : id == kEvShiftKey ? kModShift
                                                                                                        : kModCommand;
  result.setBool((mask & bit) != 0);
}

void ModifierState(const Array& arguments, uint32_t modifiers, uint32_t modes, Variant& result) {
  result.doErase();
  if (arguments.length() != 1) {
    return;
  }
  const String name = arguments[0].toString().toLower();
  if (name.empty()) {
    return;
  }
  if (name.cmp("control") == 0) {
    result.setBool((modifiers & kModControl) != 0);
  } else if (name.cmp("shift") == 0) {
    result.setBool((modifiers & kModShift) != 0);
  } else if (name.cmp("alt") == 0) {
    result.setBool((modifiers & kModOption) != 0);
  } else if (name.cmp("meta") == 0 || name.cmp("win") == 0) {
    result.setBool((modifiers & kModCommand) != 0);
  } else if (name.cmp("capslock") == 0) {
    result.setBool((modes & kLockCaps) != 0);
  } else if (name.cmp("numlock") == 0) {
    result.setBool((modes & kLockNum) != 0);
  }
}

class W3CKeyboardEventProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {{"keyName", kEvKeyName, kRO, nullptr},
                                                  {"keyIdentifier", kEvKeyIdentifier, kRO, nullptr},
                                                  {"keyLocation", kEvKeyLocation, kRO, nullptr},
                                                  {"ctrlKey", kEvCtrlKey, kRO, nullptr},
                                                  {"altKey", kEvAltKey, kRO, nullptr},
                                                  {"shiftKey", kEvShiftKey, kRO, nullptr},
                                                  {"metaKey", kEvMetaKey, kRO, nullptr},
                                                  {"getModifierState", kEvGetModifierState, kMethod, nullptr},
                                                  {"initKeyboardEvent", kEvInitKeyboardEvent, kMethod, nullptr},
                                                  {nullptr, 0, 0, nullptr}};
  W3CKeyboardEventProperties() : EventGroup("W3CKeyboardEventProperties", kRows) {}

protected:
  int32_t serve(WnEventObject& event, uint32_t id, Variant& result, Error* error) override {
    auto* key = dynamic_cast<W3CKeyboardEventObject*>(&event);
    if (!key) {
      return EventGroup::serve(event, id, result, error);
    }
    const KeyState& k = key->keyState;
    switch (id) {
    case kEvKeyName:
      if (k.hasKey() && !k.getKeyName().empty()) {
        result.setString(k.getKeyName());
      }
      return 0;
    case kEvKeyIdentifier: key->getKeyIdentifier(result); return 0;
    case kEvKeyLocation:
      if (k.getLocation() != -1) {
        result.setInteger(k.getLocation());
      }
      return 0;
    default:
      if (!IsModifierOrNoKey(k.getKeyCode())) {
        ModifierBit(id, k.getModifierMask(), result);
      }
      return 0;
    }
  }
  int32_t run(WnEventObject& event, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    auto* key = dynamic_cast<W3CKeyboardEventObject*>(&event);
    if (key && id == kEvGetModifierState) {
      key->getModifierState(arguments, result);
      return 0;
    }
    if (id == kEvInitKeyboardEvent) {
      return Initialize(event, arguments, error);
    }
    return EventGroup::run(event, id, arguments, result, error);
  }
};

class W3CMouseEventProperties : public EventGroup {
public:
  static inline const LivePropertyInfo kRows[] = {{"altKey", kEvAltKey, kRO, nullptr},
                                                  {"button", kEvButton, kRO, nullptr},
                                                  {"clientX", kEvClientX, kRO, nullptr},
                                                  {"clientY", kEvClientY, kRO, nullptr},
                                                  {"ctrlKey", kEvCtrlKey, kRO, nullptr},
                                                  {"detail", kEvDetail, kRO, nullptr},
                                                  {"metaKey", kEvMetaKey, kRO, nullptr},
                                                  {"screenX", kEvScreenX, kRO, nullptr},
                                                  {"screenY", kEvScreenY, kRO, nullptr},
                                                  {"shiftKey", kEvShiftKey, kRO, nullptr},
                                                  {"relatedTarget", kEvRelatedTarget, kRO, nullptr},
                                                  {"getModifierState", kEvGetModifierState, kMethod, nullptr},
                                                  {"initMouseEvent", kEvInitMouseEvent, kMethod, nullptr},
                                                  {nullptr, 0, 0, nullptr}};
  W3CMouseEventProperties() : EventGroup("W3CMouseEventProperties", kRows) {}

protected:
  int32_t serve(WnEventObject& event, uint32_t id, Variant& result, Error* error) override {
    auto* mouse = dynamic_cast<W3CMouseEventObject*>(&event);
    if (!mouse) {
      return EventGroup::serve(event, id, result, error);
    }
    const MouseState& m = mouse->mouseState;
    switch (id) {
    case kEvButton:
      if (m.getButton() != -1) {
        result.setInteger(m.getButton());
      }
      return 0;
    case kEvClientX: result.setInteger(m.clientX); return 0;
    case kEvClientY: result.setInteger(m.clientY); return 0;
    case kEvScreenX: result.setInteger(m.screenX); return 0;
    case kEvScreenY: result.setInteger(m.screenY); return 0;
    case kEvDetail:
      if (m.kind >= 1 && m.kind <= 3) {
        result.setInteger(mouse->detail);
      }
      return 0;
    case kEvRelatedTarget:
      if (m.getRelatedTarget()) {
        result.setLiveObject(m.getRelatedTarget());
      }
      return 0;
    default: ModifierBit(id, mouse->modifiers.getMask(), result); return 0;
    }
  }
  int32_t run(WnEventObject& event, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    auto* mouse = dynamic_cast<W3CMouseEventObject*>(&event);
    if (mouse && id == kEvGetModifierState) {
      mouse->getModifierState(arguments, result);
      return 0;
    }
    if (id == kEvInitMouseEvent) {
      return Initialize(event, arguments, error);
    }
    return EventGroup::run(event, id, arguments, result, error);
  }
};

/// One shared instance per group, made with its first user and released
/// with its last.
struct SharedGroup {
  LiveComponent* group = nullptr;
  int32_t users = 0;
};
SharedGroup gGroups[kGroupKinds];

LiveComponent* MakeGroup(int32_t kind) {
  switch (kind) {
  case kStaticGroup: return new WnEventStaticProperties;
  case kEventGroup: return new WnEventProperties;
  case kUIGroup: return new WnUIEventProperties;
  case kKeyStaticGroup: return new W3CKeyboardEventStaticProperties;
  case kKeyGroup: return new W3CKeyboardEventProperties;
  default: return new W3CMouseEventProperties;
  }
}

LiveComponent* AcquireGroup(int32_t kind) {
  SharedGroup& shared = gGroups[kind];
  if (shared.users++ == 0) {
    shared.group = MakeGroup(kind);
  }
  return shared.group;
}

void RelinquishGroup(int32_t kind) {
  SharedGroup& shared = gGroups[kind];
  if (--shared.users == 0) {
    shared.group->release();
    shared.group = nullptr;
  }
}

String HexOf(const void* p) {
  return Format("%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
}

} // namespace

// WnEventObject ------------------------------------------------------------------------------

WnEventObject::WnEventObject() : WnEventObject(String("Event"), String("event"), true, false, false) {}

WnEventObject::WnEventObject(const String& className, const String& type_, bool captures_, bool bubbles_,
                             bool cancelable_)
    : EventObject(className, String(), captures_, bubbles_, cancelable_) {
  type = type_;
  // The base's own table is not used: the groups serve every member.
  fProperties = nullptr;
  attachGroup(kStaticGroup);
  attachGroup(kEventGroup);
}

WnEventObject::~WnEventObject() {
  for (int32_t kind : fGroups) {
    removeComponent(gGroups[kind].group);
    RelinquishGroup(kind);
  }
  // The base gives its manager back.
  fProperties = nullptr;
}

void WnEventObject::attachGroup(int32_t kind) {
  addComponent(AcquireGroup(kind));
  fGroups.push_back(kind);
}

void WnEventObject::moveGroupLast(int32_t kind) {
  LiveComponent* group = gGroups[kind].group;
  group->addRef();
  removeComponent(group);
  addComponent(group);
  group->release();
}

void WnEventObject::prepareAsClass() {
  for (auto it = fGroups.begin(); it != fGroups.end();) {
    if (*it == kEventGroup || *it == kUIGroup) {
      removeComponent(gGroups[*it].group);
      RelinquishGroup(*it);
      it = fGroups.erase(it);
    } else {
      ++it;
    }
  }
}

int32_t WnEventObject::clone(LiveObject*& out) {
  out = new WnEventObject;
  return 0;
}

int32_t WnEventObject::get(uint32_t id, Variant& result, Error* error) {
  if (!isValid()) {
    return setError(NbCore::kErrInvalid, id, error, false);
  }
  if (LiveComponent* group = lookupComponent(id)) {
    return group->get(this, id, result, error);
  }
  return baseGet(id, result, error);
}

int32_t WnEventObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  if (!isValid()) {
    return setError(NbCore::kErrInvalid, id, error, false);
  }
  if (LiveComponent* group = lookupComponent(id)) {
    return group->call(this, id, arguments, result, error);
  }
  return baseCall(id, arguments, result, error);
}

String WnEventObject::describe() const {
  return String("W3Cevent:") + type;
}

// WnUIEventObject ----------------------------------------------------------------------------

WnUIEventObject::WnUIEventObject() : WnUIEventObject(String("UIEvent"), String(), true, false, false, nullptr, 1) {}

WnUIEventObject::WnUIEventObject(const String& type_, bool captures_, bool bubbles_, bool cancelable_,
                                 const Variant* view_, int32_t detail_)
    : WnUIEventObject(String("UIEvent"), type_, captures_, bubbles_, cancelable_, view_, detail_) {}

WnUIEventObject::WnUIEventObject(const String& className, const String& type_, bool captures_, bool bubbles_,
                                 bool cancelable_, const Variant* view_, int32_t detail_)
    : WnEventObject(className, type_, captures_, bubbles_, cancelable_), detail(detail_) {
  if (view_) {
    view = *view_;
  }
  attachGroup(kUIGroup);
}

int32_t WnUIEventObject::clone(LiveObject*& out) {
  out = new WnUIEventObject;
  return 0;
}

int32_t WnUIEventObject::initialize(const Array& arguments, Error* error) {
  const int32_t code = EventObject::initialize(arguments, error);
  if (code != 0) {
    return code;
  }
  return Guarded(error, [&] {
    if (!arguments[3].isUndefined()) {
      view = arguments[3];
    }
    if (!arguments[4].isUndefined()) {
      detail = toInteger(arguments[4]);
    }
    return 0;
  });
}

String WnUIEventObject::describe() const {
  const LiveObject* object = view.getLiveObject();
  const void* identity = object ? static_cast<const void*>(object)
                                : (view.getScriptObject() ? view.getScriptObject()->identity() : nullptr);
  return WnEventObject::describe() + String(" view:") + HexOf(identity) + Format(" detail:%d", detail);
}

// W3CKeyboardEventObject ---------------------------------------------------------------------

W3CKeyboardEventObject::W3CKeyboardEventObject()
    : WnUIEventObject(String("KeyboardEvent"), String("keyboard"), true, false, false, nullptr, 1) {
  attachGroup(kKeyStaticGroup);
  attachGroup(kKeyGroup);
}

W3CKeyboardEventObject::W3CKeyboardEventObject(const KeyState& keys, const Variant* view_, bool captures_,
                                               bool bubbles_, bool cancelable_)
    : WnUIEventObject(String("KeyboardEvent"), keyKindName(keys), captures_, bubbles_, cancelable_, view_, 1),
      keyState(keys) {
  attachGroup(kKeyStaticGroup);
  attachGroup(kKeyGroup);
}

int32_t W3CKeyboardEventObject::clone(LiveObject*& out) {
  out = new W3CKeyboardEventObject;
  return 0;
}

int32_t W3CKeyboardEventObject::initialize(const Array& arguments, Error* error) {
  Array first;
  for (uint32_t i = 0; i < 4; ++i) {
    first[i] = arguments[i];
  }
  first[4] = Variant(0.0);
  const int32_t code = EventObject::initialize(first, error);
  if (code != 0) {
    return code;
  }
  if (arguments.length() != 7) {
    return NbCore::kErrBadArguments;
  }
  int32_t key = keyNameToCode(arguments[4].toString());
  if (key == kNoKey) {
    key = charToKeyCode(static_cast<uint32_t>(arguments[4].getInteger()));
  }
  uint32_t modes = 0;
  uint32_t mods = 0;
  parseModifierList(arguments[5].toString(), modes, mods);
  const int32_t location = arguments[6].getInteger();
  const int32_t kind = type.cmp("keydown") == 0 ? 0 : type.cmp("keyup") == 0 ? 1 : -1;
  keyState = KeyState(key, keyCodeToChar(key), mods, modes, kind, location);
  return 0;
}

String W3CKeyboardEventObject::describe() const {
  return WnUIEventObject::describe() + String(" ") + keyState.describe();
}

void W3CKeyboardEventObject::getModifierState(const Array& arguments, Variant& result) const {
  ModifierState(arguments, keyState.getModifierMask(), keyState.getModeMask(), result);
}

void W3CKeyboardEventObject::getKeyIdentifier(Variant& result) const {
  result.doErase();
  const int32_t code = keyState.getKeyCode();
  const bool named = code == 36 || (code >= 55 && code <= 59) || code == 71 || (code >= 96 && code <= 101) ||
                     code == 103 || code == 105 || code == 107 || code == 109 || code == 111 ||
                     (code >= 113 && code <= 116) || (code >= 118 && code <= 126);
  if (named) {
    String name = keyState.getKeyName();
    if (name.cmp("Num Lock") == 0) {
      name = String("NumLock");
    }
    if (!name.empty()) {
      result.setString(name);
    }
    return;
  }
  const int32_t character = keyState.getCharCode();
  if (character != 0) {
    result.setString(Format("U+%04X", static_cast<unsigned>(character)));
  }
}

// W3CMouseEventObject ------------------------------------------------------------------------

W3CMouseEventObject::W3CMouseEventObject()
    : WnUIEventObject(String("MouseEvent"), String(), true, false, false, nullptr, 1) {
  attachGroup(kMouseGroup);
  // The mouse group's "detail" is the one scripts see.
  moveGroupLast(kUIGroup);
}

W3CMouseEventObject::W3CMouseEventObject(const MouseState& mouse, const KeyModifierState& modifiers_,
                                         const KeyModeState& modes_, bool captures_, bool bubbles_, bool cancelable_,
                                         const Variant* view_, int32_t detail_)
    : WnUIEventObject(String("MouseEvent"), mouse.kindName(), captures_, bubbles_, cancelable_, view_, detail_),
      mouseState(mouse), modifiers(modifiers_), modes(modes_) {
  attachGroup(kMouseGroup);
  moveGroupLast(kUIGroup);
}

int32_t W3CMouseEventObject::clone(LiveObject*& out) {
  out = new W3CMouseEventObject;
  return 0;
}

int32_t W3CMouseEventObject::initialize(const Array& arguments, Error* error) {
  const int32_t code = WnUIEventObject::initialize(arguments, error);
  if (code != 0) {
    return code;
  }
  return Guarded(error, [&] {
    int32_t* coordinates[] = {&mouseState.screenX, &mouseState.screenY, &mouseState.clientX, &mouseState.clientY};
    for (uint32_t i = 0; i < 4; ++i) {
      if (!arguments[5 + i].isUndefined()) {
        *coordinates[i] = toInteger(arguments[5 + i]);
      }
    }
    uint32_t mask = 0;
    const uint32_t bits[] = {kModControl, kModOption, kModShift, kModCommand};
    for (uint32_t i = 0; i < 4; ++i) {
      if (arguments[9 + i].getBool()) {
        mask |= bits[i];
      }
    }
    modifiers.setMask(mask);
    if (!arguments[13].isUndefined()) {
      const int32_t button = toInteger(arguments[13]);
      if (button < 0) {
        throw RuntimeError(kErrOutOfRange, arguments[13]);
      }
      mouseState.setButton(button);
    }
    if (LiveObject* related = arguments[14].getLiveObject()) {
      mouseState.setRelatedTarget(related->getAs(kElementID) ? related : nullptr);
    }
    return 0;
  });
}

String W3CMouseEventObject::describe() const {
  return WnUIEventObject::describe() + String(" ") + mouseState.describe();
}

void W3CMouseEventObject::getModifierState(const Array& arguments, Variant& result) const {
  ModifierState(arguments, modifiers.getMask(), modes.getMask(), result);
}

// EventsProperties ---------------------------------------------------------------------------

namespace {

const LivePropertyInfo kEventsRows[] = {{"createEvent", kEvCreateEvent, 0x5, nullptr}, {nullptr, 0, 0, nullptr}};
const LivePropertyInfo kWendlinEventsRows[] = {{"events", kEvEvents, kRO, nullptr}, {nullptr, 0, 0, nullptr}};

SharedPropertyManager gEventsManager{kEventsRows};
SharedPropertyManager gWendlinEventsManager{kWendlinEventsRows};

} // namespace

EventsProperties::EventsProperties() : LiveObject(String(), true) {
  fProperties = gEventsManager.acquire();
}

EventsProperties::~EventsProperties() {
  fProperties = nullptr;
  gEventsManager.relinquish();
}

LiveObject* EventsProperties::createEvent(const Variant& type) {
  if (type.isUndefined()) {
    throw RuntimeError(kErrMissingArgument);
  }
  const String name = type.toString();
  if (name.cmp("Event") == 0) {
    return new WnEventObject;
  }
  if (name.cmp("UIEvent") == 0) {
    return new WnUIEventObject;
  }
  if (name.cmp("KeyboardEvent") == 0) {
    return new W3CKeyboardEventObject;
  }
  if (name.cmp("MouseEvent") == 0) {
    return new W3CMouseEventObject;
  }
  throw RuntimeError(kErrBadValue, Variant(name));
}

int32_t EventsProperties::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  result.doErase();
  if (id != kEvCreateEvent) {
    return setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(*this, id, error, [&] {
    LiveObject* event = createEvent(arguments[0]);
    result.setLiveObject(event);
    event->release();
    return 0;
  });
}

WendlinEventsProperties::WendlinEventsProperties() : LiveComponent(String("WendlinEventsProperties")) {
  fProperties = gWendlinEventsManager.acquire();
}

WendlinEventsProperties::~WendlinEventsProperties() {
  fProperties = nullptr;
  gWendlinEventsManager.relinquish();
}

int32_t WendlinEventsProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  result.doErase();
  if (id != kEvEvents) {
    return LiveComponent::get(owner, id, result, error);
  }
  auto* events = new EventsProperties;
  result.setLiveObject(events);
  events->release();
  return 0;
}

// WnEventTarget ------------------------------------------------------------------------------

namespace {

int32_t gTargets = 0;
NbCore::HashTable* gHandlerNames = nullptr;

} // namespace

WnEventTarget::WnEventTarget(uint32_t parentMemberID) : EventTarget(parentMemberID) {
  if (gTargets++ == 0) {
    gHandlerNames = new NbCore::HashTable;
    static const char* const kPairs[][2] = {
        {"onChange", "change"}, {"onChanging", "changing"}, {"onClose", "close"},   {"onEnterKey", "enterkey"},
        {"onMove", "move"},     {"onMoving", "moving"},     {"onResize", "resize"}, {"onResizing", "resizing"},
        {"onShow", "show"},     {"onActivate", "focus"},    {"onDeactivate", "blur"}};
    for (const auto& pair : kPairs) {
      (*gHandlerNames)[String(pair[0])] = Variant(String(pair[1]));
    }
  }
}

WnEventTarget::~WnEventTarget() {
  if (--gTargets == 0) {
    delete gHandlerNames;
    gHandlerNames = nullptr;
  }
}

bool WnEventTarget::eventNameForHandler(const String& handlerName, String& eventName) {
  if (!gHandlerNames) {
    return false;
  }
  const Variant* found = gHandlerNames->find(handlerName, false);
  if (!found) {
    return false;
  }
  eventName = found->getString();
  return true;
}

} // namespace Wendlin
