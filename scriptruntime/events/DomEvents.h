//===- scriptruntime/events/DomEvents.h - DOM-style events and event targets -===//
//
// Script objects get events in the manner of the W3C DOM. An event
// (EventObject) carries its type, phase (0 none, 1 capturing, 2 at target,
// 3 bubbling), time stamp, target and current target (one reference each)
// and its propagation flags. An object is an event target when one of its
// components is an EventTarget: it then answers addEventListener,
// removeEventListener and dispatchEvent. Dispatch walks from the target to
// its parents (through the owner's member whose id the target names, or
// getParent when that id is 0) and calls the listeners in the capture,
// target and bubble phases.
//
// A listener belongs to the script engine that added it (the current
// engine's name; empty without one). A listener of a named engine that no
// longer exists is skipped, and when an engine ends every handler of its
// listeners becomes null. By its handler: a function is called with the
// event on the object whose listeners run; other text is run as script
// text in the engine with that object as "this"; null is skipped;
// undefined asks the object (its notify, message kEventHandlerMessage with
// an EventMessage) for the handler to use from then on. A listener of an
// unnamed engine runs through its function, or in the current engine.
//
// Listeners added or removed while a dispatch of their type runs on an
// object take effect between the capture and target phases and after the
// dispatch; a removed listener is never called again. Every object on the
// path stays alive until the dispatch ends, and a listener that fails
// stops neither later listeners nor later phases. The member tables of
// events and of event targets are shared, made with the first instance
// and deleted with the last. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_EVENTS_DOMEVENTS_H
#define SCRIPTRUNTIME_EVENTS_DOMEVENTS_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scriptruntime/nbcore/LiveObject.h"

namespace RiReravi {
class Engine;
}

namespace NbObjects {

/// Class id of an event object (getAs): ' evu'.
constexpr uint32_t kEventObjectID = 0x20657675;
/// Type of the event-target component.
constexpr uint32_t kEventTargetComponent = 0x1FF00001;
/// The message an object gets (notify) for the handler of a listener
/// whose handler is undefined: 'evGF', data an EventMessage.
constexpr uint32_t kEventHandlerMessage = 0x65764746;

/// Member ids of an event and of an event target.
enum EventMemberID : uint32_t {
  kEvCaptures = 1,
  kEvBubbles = 2,
  kEvCancelable = 3,
  kEvCurrentTarget = 4,
  kEvEventPhase = 5,
  kEvTarget = 6,
  kEvTimeStamp = 7,
  kEvType = 8,
  kEvPreventDefault = 9,
  kEvStopPropagation = 10,
  kTgDispatchEvent = 1,
  kTgAddEventListener = 2,
  kTgRemoveEventListener = 3,
};

/// What an object is asked for a listener without a handler: it may set
/// handler (and answer true) to give the listener one.
struct EventMessage {
  NbCore::String type;
  NbCore::Variant handler;
  RiReravi::Engine* engine = nullptr;
};

class EventObject : public NbCore::LiveObject {
public:
  /// Type "event", captures true, bubbles and cancelable false.
  explicit EventObject(const NbCore::String& className);
  EventObject(const NbCore::String& className, const NbCore::String& type, bool captures, bool bubbles,
              bool cancelable);
  ~EventObject() override;

  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// A new event of the same class name with the defaults.
  int32_t clone(NbCore::LiveObject*& out) override;
  /// (type, bubbles, cancelable); 20 without arguments.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  /// timeStamp is a script Date made in the current engine (the number of
  /// milliseconds without one).
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  /// Dispatches this event on object: 32 when it is no event target, -28
  /// when memory runs out, -29 for another failure, else 0.
  virtual int32_t dispatchTo(NbCore::LiveObject* object);
  /// Takes the factory of the event's class name back and invalidates the
  /// class in every engine.
  virtual void unregisterClass();

  /// One reference each; the previous one is given back.
  void setTarget(NbCore::LiveObject* object);
  void setCurrentTarget(NbCore::LiveObject* object);
  NbCore::LiveObject* getTarget() const { return fTarget; }
  NbCore::LiveObject* getCurrentTarget() const { return fCurrentTarget; }

  /// UTC milliseconds.
  static double now();

  NbCore::String type;
  int32_t phase = 0;
  double timeStamp = 0;
  NbCore::String engineFilter;
  bool stopped = false;
  bool defaultPrevented = false;
  bool captures = true;
  bool bubbles = false;
  bool cancelable = false;

private:
  NbCore::LiveObject* fTarget = nullptr;
  NbCore::LiveObject* fCurrentTarget = nullptr;
};

class EventTarget : public NbCore::LiveComponent {
public:
  /// parentID: the member of the owner that holds its parent (0: ask
  /// getParent).
  explicit EventTarget(uint32_t parentID);
  ~EventTarget() override;

  using NbCore::LiveComponent::call;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  /// The owner's invalidation gives back the references its listeners
  /// held; an engine's end takes the handlers of its listeners.
  bool notify(const NbCore::Message& message) override;

  /// The parent of object for propagation when the parent member id is 0:
  /// 0 with out set, or another code for none. The base has none (2).
  virtual int32_t getParent(NbCore::LiveObject* object, NbCore::Variant& out);

  /// The event target among object's components; null when none.
  static EventTarget* of(NbCore::LiveObject* object);
  /// Whether a listener list of type exists.
  bool hasListeners(const NbCore::String& type) const { return fLists.count(type) != 0; }
  uint32_t parentID() const { return fParentID; }
  int32_t registeredCount() const { return fRegistered; }

private:
  friend class EventObject;
  struct EventHandlerData {
    int32_t state; // 0 added, 1 active, 2 removed
    NbCore::Variant handler;
    NbCore::String engine;
    RiReravi::Engine* engineRef;
    bool useCapture;
  };
  struct List {
    std::vector<EventHandlerData> records;
    int32_t depth = 0;
    bool changed = false;
  };

  bool addListener(const NbCore::String& type, const NbCore::Variant& handler, bool useCapture);
  bool removeListener(const NbCore::String& type, const NbCore::Variant& handler, bool useCapture);
  void applyChanges(const NbCore::String& type);
  std::shared_ptr<List> findList(const NbCore::String& type) const;
  void runList(List& list, NbCore::LiveObject* object, EventObject& event, bool useCapture);
  void runHandler(EventHandlerData& record, NbCore::LiveObject* object, EventObject& event, const NbCore::String& type);

  uint32_t fParentID;
  NbCore::LiveObject* fOwner = nullptr;
  bool fOwnerReleased = false;
  int32_t fRegistered = 0;
  std::map<NbCore::String, std::shared_ptr<List>> fLists;
};

} // namespace NbObjects

#endif
