//===- framework/runtime/CAppleEvent.h - Apple events as messages ---------===//
//
// The framework turns incoming Apple events into messages. A
// CAppleEventHandler installs the system handler for one (event class,
// event identifier); when such an event arrives it wraps the event and its
// reply in CAppleEvent objects and hands a message to the current
// bullseye's ReceiveApple, so the event travels up the supervisor chain
// until some HandleApple takes it. Whatever the handling throws is
// reported through the reporter and answered to the sender as
// errAEEventNotHandled (-1708); a chain that handles nothing still answers
// 0.
//
// The message (CAppleEventMessage, CMessage.h) carries the event, the
// reply and the handler.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CAPPLEEVENT_H
#define FRAMEWORK_RUNTIME_CAPPLEEVENT_H

#include <cstdint>

#include "framework/runtime/CMessage.h"
#include "platform/appevents/PlatAppEvents.h"

namespace plat::fs {
struct Ref;
} // namespace plat::fs

namespace Tarvo {

using AEDesc = plat::appevents::AEDesc;

class CAppleEvent {
public:
  /// Does not own desc.
  explicit CAppleEvent(AEDesc* desc) : fDesc(desc) {}
  virtual ~CAppleEvent() = default;

  AEDesc* Desc() const { return fDesc; }

  /// True when every required parameter was read: the missed-keyword
  /// attribute answers errAEDescNotFound (-1701).
  virtual bool GotRequiredParams() const;

private:
  AEDesc* fDesc;
};

class CAppleEventHandler {
public:
  /// Installs the handler procedure for the pair, replacing any other.
  /// Throws CSystemError when that fails.
  CAppleEventHandler(unsigned long eventClass, unsigned long eventID);
  /// Removes the system entry for the pair.
  virtual ~CAppleEventHandler();
  CAppleEventHandler(const CAppleEventHandler&) = delete;
  CAppleEventHandler& operator=(const CAppleEventHandler&) = delete;

  uint32_t EventClass() const { return fClass; }
  uint32_t EventID() const { return fID; }

  /// Gives the bullseye's ReceiveApple the message for this event.
  virtual void HandleEvent(const CAppleEvent& event, CAppleEvent& reply);

  /// The system's entry: -1708 unless HandleEvent returned.
  static plat::appevents::OSErr HandlerProc(const AEDesc* event, AEDesc* reply, void* refcon);

private:
  uint32_t fClass;
  uint32_t fID;
};

/// The item at the zero-based index of a list of files, as a reference:
/// false when the list cannot be counted, the index is out of range or
/// the item is no file that exists.
bool FSRefFromAEDescList(const AEDesc& list, long index, plat::fs::Ref& result);

} // namespace Tarvo

#endif
