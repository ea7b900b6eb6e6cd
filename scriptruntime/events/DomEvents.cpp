//===- scriptruntime/events/DomEvents.cpp - DOM-style events and event targets ===//

#include "scriptruntime/events/DomEvents.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "scriptruntime/engine/Engine.h"

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// The row of nulls ends the table: the manager gets a bare pointer and no count. These ids overlap
// those of kTargetRows (1 is captures here and dispatchEvent there), so an id has a meaning only
// together with its class.
constexpr NbCore::LivePropertyInfo kEventRows[] = {
    {"captures", kEvCaptures, 0x10001, nullptr},
    {"bubbles", kEvBubbles, 0x10001, nullptr},
    {"cancelable", kEvCancelable, 0x10001, nullptr},
    {"currentTarget", kEvCurrentTarget, 0x10001, nullptr},
    {"eventPhase", kEvEventPhase, 0x10001, nullptr},
    {"target", kEvTarget, 0x10001, nullptr},
    {"timeStamp", kEvTimeStamp, 0x10001, nullptr},
    {"type", kEvType, 0x10001, nullptr},
    {"preventDefault", kEvPreventDefault, 0x10005, nullptr},
    {"stopPropagation", kEvStopPropagation, 0x10005, nullptr},
    {nullptr, 0, 0, nullptr}};

constexpr NbCore::LivePropertyInfo kTargetRows[] = {
    {"dispatchEvent", kTgDispatchEvent, 0xff0005, nullptr},
    {"addEventListener", kTgAddEventListener, 0xff0005, nullptr},
    {"removeEventListener", kTgRemoveEventListener, 0xff0005, nullptr},
    {nullptr, 0, 0, nullptr}};

/// A member table made with the first instance and deleted with the last.
struct SharedTable {
  const NbCore::LivePropertyInfo* rows;
  int32_t instances = 0;
  NbCore::LivePropertyManager* manager = nullptr;

  // Pair each call with one relinquish(). The constructors and destructors of EventObject and
  // EventTarget do so, which keeps the table alive while an instance points to it.
  NbCore::LivePropertyManager* acquire() {
    if (instances++ == 0) {
      manager = new NbCore::LivePropertyManager(rows);
    }
    return manager;
  }
  void relinquish() {
    if (--instances == 0) {
      delete manager;
      manager = nullptr;
    }
  }
};

SharedTable gEventManager{kEventRows};
SharedTable gTargetManager{kTargetRows};

/// The current engine's name; empty without one.
String CurrentEngineName() {
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  return engine ? engine->getName() : String();
}

// Scripts see the phase as a word. Outside a dispatch the phase is 0, which gives "none".
const char* PhaseWord(int32_t phase) {
  switch (phase) {
  case 1: return "capture";
  case 2: return "target";
  case 3: return "bubble";
  default: return "none";
  }
}

/// The same listener: equal use of capture, engine and handler. Two
/// script objects are the same handler only when they are one object: the
/// engine writes every function's text alike, so text would make distinct
/// functions one listener. Other handlers compare by their text.
bool SameRecord(const Variant& handler, bool useCapture, const String& engine, const Variant& otherHandler,
                bool otherCapture, const String& otherEngine) {
  if (useCapture != otherCapture || engine != otherEngine) {
    return false;
  }
  // The text comparison is also used when just one of the two handlers is a script object.
  const NbCore::ScriptObject* a = handler.getScriptObject();
  const NbCore::ScriptObject* b = otherHandler.getScriptObject();
  if (a && b) {
    return a->identity() == b->identity();
  }
  return handler.toString() == otherHandler.toString();
}

} // namespace

// EventObject --------------------------------------------------------------------------------

EventObject::EventObject(const String& className) : EventObject(className, String("event"), true, false, false) {}

EventObject::EventObject(const String& className, const String& type_, bool captures_, bool bubbles_,
                         bool cancelable_)
    : LiveObject(className, true), type(type_), timeStamp(now()), captures(captures_), bubbles(bubbles_),
      cancelable(cancelable_) {
  fProperties = gEventManager.acquire();
}

// Gives back the references to target and current target. The target is still held after a
// dispatch, since dispatchTo clears just the current one.
EventObject::~EventObject() {
  setTarget(nullptr);
  setCurrentTarget(nullptr);
  gEventManager.relinquish();
}

double EventObject::now() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// EventTarget::call uses this id to tell an event from other live objects and casts the void
// pointer straight back to EventObject, so the pointer returned here has to be an EventObject
// pointer.
void* EventObject::getAs(uint32_t id) {
  return id == kEventObjectID ? this : LiveObject::getAs(id);
}

const void* EventObject::getAs(uint32_t id) const {
  return id == kEventObjectID ? this : LiveObject::getAs(id);
}

int32_t EventObject::clone(LiveObject*& out) {
  out = new EventObject(getClassName());
  return 0;
}

// Flags without an argument keep their values: ("click", true) sets bubbles and leaves cancelable
// as it was. captures can't be set here. The time stamp is renewed, so it tells when the event was
// initialized, not when it was constructed.
int32_t EventObject::initialize(const Array& arguments, Error*) {
  if (arguments.length() == 0) {
    return NbCore::kErrBadArguments;
  }
  type = arguments[0].getType() == Variant::kString ? arguments[0].getString() : arguments[0].toString();
  if (arguments.length() > 1) {
    bubbles = arguments[1].getBool();
  }
  if (arguments.length() > 2) {
    cancelable = arguments[2].getBool();
  }
  timeStamp = now();
  return 0;
}

int32_t EventObject::get(uint32_t id, Variant& result, Error* error) {
  switch (id) {
  case kEvCaptures: result.setBool(captures); return 0;
  case kEvBubbles: result.setBool(bubbles); return 0;
  case kEvCancelable: result.setBool(cancelable); return 0;
  case kEvCurrentTarget:
    // Erased first, so that an event without a current target doesn't leave an older value in
    // result.
    result.doErase();
    if (fCurrentTarget) {
      result.setLiveObject(fCurrentTarget);
    }
    return 0;
  case kEvTarget:
    result.doErase();
    if (fTarget) {
      result.setLiveObject(fTarget);
    }
    return 0;
  case kEvEventPhase: result.setString(String(PhaseWord(phase))); return 0;
  case kEvTimeStamp:
    if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent()) {
      char text[64];
      std::snprintf(text, sizeof text, "new Date(%f)", timeStamp);
      if (engine->evaluate(String(text), &result, 0, 0, 0, nullptr, 0)) {
        return 0;
      }
      // The failed evaluation must not leave its error in the engine, as the caller still gets an
      // answer: the plain number below.
      engine->clearError();
    }
    result.setDouble(timeStamp);
    return 0;
  case kEvType: result.setString(type); return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t EventObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  result.doErase();
  switch (id) {
  // On an event that isn't cancelable this leaves the flag false, so dispatchEvent still answers
  // true.
  case kEvPreventDefault: defaultPrevented = cancelable; return 0;
  // Takes effect between objects: runList doesn't look at the flag, so the remaining listeners of
  // the current object still run.
  case kEvStopPropagation: stopped = true; return 0;
  default: return LiveObject::call(id, arguments, result, error);
  }
}

void EventObject::setTarget(LiveObject* object) {
  // The new reference is taken before the old one is given back. In the other order, setting the
  // same object again could release its last reference.
  if (object) {
    object->addRef();
  }
  if (fTarget) {
    fTarget->release();
  }
  fTarget = object;
}

void EventObject::setCurrentTarget(LiveObject* object) {
  if (object) {
    object->addRef();
  }
  if (fCurrentTarget) {
    fCurrentTarget->release();
  }
  fCurrentTarget = object;
}

void EventObject::unregisterClass() {
  const String name = getClassName();
  LiveObject::removeFactory(name);
  RiReravi::Engine::invalidateClassAll(name);
}

namespace {

/// One object of a dispatch path: held for the whole dispatch.
struct PathEntry {
  LiveObject* object;
  EventTarget* target;
};

} // namespace

// Works in two stages: it collects the path with the listener lists found on it, then runs the
// phases over that fixed path. Parents changed by a listener therefore don't alter the route of
// the running dispatch. Index 0 is the target and higher indexes lie further out.
int32_t EventObject::dispatchTo(LiveObject* object) {
  EventTarget* first = EventTarget::of(object);
  if (!first) {
    return 32;
  }
  setTarget(object);
  std::vector<PathEntry> path;
  std::vector<std::shared_ptr<EventTarget::List>> lists;
  bool anyList = false;
  // A depth above 0 makes applyChanges leave a list alone, so records aren't removed or moved to a
  // new vector by it while runList goes through them. It is a count because dispatches can nest: a
  // listener that dispatches the same type on the same object takes it from 1 to 2 and back to 1,
  // and changes wait for the outer dispatch.
  auto raise = [&](int32_t by) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (lists[i]) {
        lists[i]->depth += by;
      }
    }
  };
  // The order matters. The depth has to drop before applyChanges can do anything, and the objects
  // are released last, because a release may delete an object together with the event target that
  // path still points to.
  auto cleanUp = [&] {
    setCurrentTarget(nullptr);
    phase = 0;
    raise(-1);
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (lists[i]) {
        path[i].target->applyChanges(type);
      }
    }
    for (PathEntry& entry : path) {
      entry.object->release();
    }
    path.clear();
    lists.clear();
  };
  try {
    // The path, from the target outward; every object on it is held.
    LiveObject* current = object;
    // The guard ends the walk after 100000 objects, so a parent chain that loops back on itself
    // can't run forever.
    for (int32_t guard = 0; current && guard < 100000; ++guard) {
      EventTarget* target = EventTarget::of(current);
      current->addRef();
      path.push_back({current, target});
      lists.push_back(target ? target->findList(type) : nullptr);
      anyList = anyList || lists.back();
      // An event that neither captures nor bubbles needs no ancestors; its path is the target
      // alone.
      if (!(bubbles || captures)) {
        break;
      }
      // The id comes from the first target and is used for the whole walk, so an ancestor that is
      // no event target is passed through. With id 0 each object's own EventTarget is asked
      // instead, and an object without one ends the path.
      const uint32_t parentID = first->parentID();
      Variant parent;
      if (parentID != 0) {
        if (current->get(parentID, parent, nullptr) != 0) {
          break;
        }
      } else if (!target || target->getParent(current, parent) != 0) {
        break;
      }
      current = parent.getLiveObject();
    }
    raise(1);
    if (anyList) {
      if (captures) {
        phase = 1;
        // Runs from the outermost object inward and stops before index 0. With a path of 3 it
        // visits 2, then 1. The target's own capture listeners are thus not run here, nor in the
        // target phase, which asks for the others.
        for (std::size_t i = path.size(); i-- > 1 && !stopped;) {
          if (lists[i]) {
            setCurrentTarget(path[i].object);
            path[i].target->runList(*lists[i], path[i].object, *this, true);
          }
        }
      }
      // Lowers the depth for a moment so that changes made while capturing can be applied: a
      // listener added to the target by then becomes active and runs in the target phase. If an
      // outer dispatch holds the list too, its depth stays above 0 and the changes wait.
      raise(-1);
      for (std::size_t i = 0; i < path.size(); ++i) {
        // Only objects that had listeners when the dispatch began run
        // them in this dispatch.
        if (lists[i]) {
          path[i].target->applyChanges(type);
        }
      }
      raise(1);
      if (!stopped && lists[0]) {
        phase = 2;
        setCurrentTarget(object);
        path[0].target->runList(*lists[0], object, *this, false);
      }
      if (!stopped && bubbles) {
        phase = 3;
        for (std::size_t i = 1; i < path.size() && !stopped; ++i) {
          if (lists[i]) {
            setCurrentTarget(path[i].object);
            path[i].target->runList(*lists[i], path[i].object, *this, false);
          }
        }
      }
    }
    cleanUp();
    return 0;
  } catch (const std::bad_alloc&) {
    cleanUp();
    return -28;
  } catch (...) {
    cleanUp();
    return -29;
  }
}

// EventTarget --------------------------------------------------------------------------------

EventTarget::EventTarget(uint32_t parentID) : LiveComponent(String("EventTarget")), fParentID(parentID) {
  fProperties = gTargetManager.acquire();
}

EventTarget::~EventTarget() {
  // fProperties is cleared before the table is given back, since the last relinquish() deletes it
  // and the base destructors run afterwards.
  fLists.clear();
  fProperties = nullptr;
  gTargetManager.relinquish();
}

EventTarget* EventTarget::of(LiveObject* object) {
  if (!object) {
    return nullptr;
  }
  // The lookup finds whichever component answers this member id. The id is just 2, which another
  // kind of component may use as well, and the cast turns such a match into null.
  return dynamic_cast<EventTarget*>(object->lookupComponent(kTgAddEventListener));
}

std::shared_ptr<EventTarget::List> EventTarget::findList(const String& type) const {
  auto it = fLists.find(type);
  return it == fLists.end() ? nullptr : it->second;
}

int32_t EventTarget::getParent(LiveObject*, Variant& out) {
  out.doErase();
  return 2;
}

// A record starts in state 0. With no dispatch running on the list, the applyChanges call below
// makes it active at once; otherwise it waits until the depth is 0. Returns false for a duplicate,
// and call() then takes no reference on the owner.
bool EventTarget::addListener(const String& type, const Variant& handler, bool useCapture) {
  RiReravi::Engine* current = RiReravi::Engine::getCurrent();
  const String engine = current ? current->getName() : String();
  std::shared_ptr<List>& list = fLists[type];
  if (!list) {
    list = std::make_shared<List>();
  }
  for (const EventHandlerData& r : list->records) {
    if (SameRecord(r.handler, r.useCapture, r.engine, handler, useCapture, engine)) {
      return false;
    }
  }
  list->records.push_back({0, handler, engine, current, useCapture});
  // The engine's broadcaster reports its end to notify(), which finds the records by the engineRef
  // stored above. That pointer is used for comparison; running a handler looks the engine up by
  // name.
  if (current) {
    listenTo(&current->getBroadcaster());
  }
  list->changed = true;
  applyChanges(type);
  return true;
}

// The current engine's name is part of the match, so a script can't remove a listener that was
// added under another engine's name. The record is marked first and dropped by applyChanges,
// because a dispatch may be going through the list.
bool EventTarget::removeListener(const String& type, const Variant& handler, bool useCapture) {
  std::shared_ptr<List> list = findList(type);
  if (!list) {
    return false;
  }
  for (EventHandlerData& r : list->records) {
    if (r.state != 2 && SameRecord(r.handler, r.useCapture, r.engine, handler, useCapture, CurrentEngineName())) {
      r.state = 2;
      list->changed = true;
      applyChanges(type);
      return true;
    }
  }
  return false;
}

// Does nothing while a dispatch holds the list or when nothing changed. Otherwise state 0 becomes
// 1 and records in state 2 are dropped. An emptied list stays in fLists, so hasListeners still
// answers true for its type.
void EventTarget::applyChanges(const String& type) {
  auto it = fLists.find(type);
  if (it == fLists.end() || it->second->depth != 0 || !it->second->changed) {
    return;
  }
  List& list = *it->second;
  std::vector<EventHandlerData> kept;
  for (EventHandlerData& r : list.records) {
    if (r.state == 0) {
      r.state = 1;
    }
    if (r.state == 1) {
      kept.push_back(std::move(r));
    }
  }
  list.records = std::move(kept);
  list.changed = false;
}

void EventTarget::runList(List& list, LiveObject* object, EventObject& event, bool useCapture) {
  // Listeners added meanwhile are in state 0 and do not run; the list may
  // grow while a listener runs, so entries are read by index.
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    if (list.records[i].state != 1 || list.records[i].useCapture != useCapture) {
      continue;
    }
    // An empty filter lets listeners of any engine through. A set one also leaves out listeners
    // added without an engine, whose name is empty.
    if (!event.engineFilter.empty() && event.engineFilter != list.records[i].engine) {
      continue;
    }
    // A listener of a named engine that has gone is skipped.
    if (!list.records[i].engine.empty() && !RiReravi::Engine::findEngine(list.records[i].engine)) {
      continue;
    }
    try {
      runHandler(list.records[i], object, event, event.type);
    } catch (const std::bad_alloc&) {
      // Running out of memory is passed on, so that dispatchTo ends the dispatch and returns -28.
      throw;
    } catch (...) {
      // A failing listener stops no other.
    }
  }
}

void EventTarget::runHandler(EventHandlerData& record, LiveObject* object, EventObject& event, const String& type) {
  RiReravi::Engine* engine =
      record.engine.empty() ? RiReravi::Engine::getCurrent() : RiReravi::Engine::findEngine(record.engine);
  Variant handler = record.handler;
  if (handler.isUndefined()) {
    EventMessage ask{type, handler, engine};
    // The message points to a local, so the receiver must set the handler before it returns and
    // not keep the pointer. When it answers false the handler stays undefined, and the object is
    // asked again at the next dispatch.
    NbCore::Message message{kEventHandlerMessage, nullptr, &ask};
    if (object->notify(message)) {
      record.handler = ask.handler; // from the next dispatch on
    }
    return;
  }
  if (handler.isNull()) {
    return;
  }
  Array arguments;
  arguments[0].setLiveObject(&event);
  Variant self;
  self.setLiveObject(object);
  Variant ignored;
  // A function is invoked directly and needs no engine here. Its error goes into a local and is
  // dropped. A script object that is no function goes on to be run as text.
  if (const NbCore::ScriptObject* function = handler.getScriptObject(); function && function->isFunction()) {
    Error error;
    (void)function->invoke(self, arguments, ignored, &error);
    return;
  }
  if (!engine) {
    return;
  }
  // Script text runs with the object as "this".
  Variant wrapped;
  // The wrapper lets the text use return and this. The newline before the closing brace keeps a
  // text that ends in a line comment, such as "f(); // done", from commenting out the brace.
  const String text = String("(function () {\n") + handler.toString() + String("\n})");
  if (engine->evaluate(text, &wrapped, 0, 0, 0, nullptr, 0)) {
    engine->callFunction(wrapped, arguments, &ignored, &self, 0);
  }
  // Covers a failure to parse as well as one in the call, so that a bad listener leaves no error
  // behind in the engine.
  if (engine->getError().isError()) {
    engine->clearError();
  }
}

// Each listener added through here holds one reference on the owner, so an object with listeners
// stays alive. Two different handlers give fRegistered 2 and two references; removing both brings
// the count to 0 and gives both back. Missing arguments are no error: the result is just left
// erased.
int32_t EventTarget::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result, Error* error) {
  result.doErase();
  switch (id) {
  case kTgAddEventListener:
  case kTgRemoveEventListener: {
    if (arguments.length() < 2 || !owner) {
      return 0;
    }
    const String type = arguments[0].toString();
    const bool useCapture = arguments.length() > 2 && arguments[2].getBool();
    // The component serves a single owner, fixed by the first listener added; a call for another
    // object is refused with 32.
    if (fOwner && fOwner != owner) {
      return owner->setError(32, id, error, false);
    }
    if (id == kTgAddEventListener) {
      const bool added = addListener(type, arguments[1], useCapture);
      if (added && !fOwnerReleased) {
        fOwner = owner;
        owner->addRef();
        listenTo(owner);
        ++fRegistered;
      }
      result.setBool(added);
    } else {
      const bool removed = removeListener(type, arguments[1], useCapture);
      if (removed && !fOwnerReleased && fRegistered > 0) {
        if (--fRegistered < 1) {
          // Comes before the release below, which may drop the owner's last reference.
          stopListening(owner);
        }
        owner->release();
      }
      result.setBool(removed);
    }
    return 0;
  }
  case kTgDispatchEvent: {
    LiveObject* live = arguments[0].getLiveObject();
    auto* event = live ? static_cast<EventObject*>(live->getAs(kEventObjectID)) : nullptr;
    if (!event || !owner) {
      return owner ? owner->setError(NbCore::kErrInvalid, id, error, false) : NbCore::kErrInvalid;
    }
    // The event may be released by a listener; hold it.
    Variant hold;
    hold.setLiveObject(event);
    const int32_t code = event->dispatchTo(owner);
    if (code != 0) {
      return owner->setError(code, id, error, false);
    }
    result.setBool(!event->defaultPrevented);
    return 0;
  }
  default: return LiveComponent::call(owner, id, arguments, result, error);
  }
}

bool EventTarget::notify(const NbCore::Message& message) {
  if (message.id == RiReravi::Engine::kEngineEnding && message.data) {
    auto* ending = static_cast<RiReravi::Engine*>(message.data);
    for (auto& [type, list] : fLists) {
      for (EventHandlerData& r : list->records) {
        if (r.engineRef == ending) {
          // A null handler is skipped by runHandler. Clearing engineRef as well keeps the record
          // from matching a later engine created at the same address.
          r.handler.setNull();
          r.engineRef = nullptr;
        }
      }
    }
    stopListening(&ending->getBroadcaster());
    return true;
  }
  if (fOwner && message.sender == static_cast<NbCore::Broadcaster*>(fOwner)) {
    if (message.id == NbCore::kMsgInvalidated && !fOwnerReleased) {
      // The owner answers nothing from now on: its listeners hold it no
      // longer and are not called again.
      fOwnerReleased = true;
      stopListening(fOwner);
      for (auto& [type, list] : fLists) {
        for (EventHandlerData& r : list->records) {
          r.state = 2;
        }
        list->changed = true;
      }
      // The loop works on locals, with fRegistered already 0, so a release that leads back into
      // this component finds no references left to give back.
      LiveObject* owner = fOwner;
      const int32_t count = fRegistered;
      fRegistered = 0;
      for (int32_t i = 0; i < count; ++i) {
        owner->release();
      }
      return true;
    }
    if (message.id == NbCore::kMsgDeleted) {
      fOwner = nullptr;
      return true;
    }
  }
  return LiveObject::notify(message);
}

} // namespace NbObjects
