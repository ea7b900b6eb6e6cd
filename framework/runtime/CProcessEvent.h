//===- framework/runtime/CProcessEvent.h ----------------------------------===//
//
// Work queued for the main thread.
//
// A process event is one piece of work that any thread queues on the
// process (CProcess::PostProcessEvent) and the main thread runs from its
// event loop, highest priority first and, within one priority, in posting
// order. CMessageEvent, the framework's one concrete kind, carries a copy
// of a message to a messenger, to the process, or to whatever messenger is
// the bullseye when it runs; a messenger destroyed before that is skipped.
//
// The queue owns a posted event and deletes it after it ran, when the
// messenger it serves goes away, or with the process. The pointer that
// Post answers is a token only: the event may already be gone.
//
// A messenger that goes away is made known to the queued events that
// hold it. An event names the messengers it holds (HeldMessengers) so
// that it is told only of those; one that names none is told of every
// messenger that goes away.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPROCESSEVENT_H
#define FRAMEWORK_RUNTIME_CPROCESSEVENT_H

#include "framework/runtime/CSystemTime.h"

namespace Tarvo {

class CMessage;
class CMessenger;

class CProcessEvent {
public:
  /// Stamped with the current time; priority 0.
  CProcessEvent();
  explicit CProcessEvent(signed char priority);
  virtual ~CProcessEvent() = default;
  CProcessEvent(const CProcessEvent&) = delete;
  CProcessEvent& operator=(const CProcessEvent&) = delete;

  const CSystemTime& TimeStamp() const { return fTime; }
  signed char Priority() const { return fPriority; }

  // Virtual operations, in slot order
  virtual bool IsValid() const { return true; }
  /// m is going away; forget it.
  virtual void VoidMessenger(CMessenger*) {}
  virtual void Execute() = 0;
  /// The most messengers an event names in HeldMessengers.
  static constexpr int kMaxHeld = 4;
  /// Writes the messengers whose going away VoidMessenger must hear of to
  /// held (nulls may be among them) and answers how many, or -1 when the
  /// event cannot say: then it hears of every one. Asked once, as it is
  /// queued; the answer holds until it runs.
  virtual int HeldMessengers(CMessenger* held[kMaxHeld]) const {
    (void)held;
    return -1;
  }

private:
  CSystemTime fTime;
  signed char fPriority;
};

class CMessageEvent : public CProcessEvent {
public:
  /// Delivery routes.
  enum : signed char { kRouteTarget = 0, kRouteProcess = 1, kRouteBullseye = 2 };

  /// Clones msg (on the calling thread) and marks the clone as posted.
  CMessageEvent(const CMessage& msg, CMessenger* target, signed char route, signed char priority);
  ~CMessageEvent() override;

  /// Queues a message event unless route is 0 without a target (then
  /// null). Any thread.
  static CMessageEvent* Post(const CMessage& msg, CMessenger* target, signed char route,
                             signed char priority);

  const CMessage* Message() const { return fMessage; }
  CMessenger* Target() const { return fTarget; }
  signed char Route() const { return fRoute; }

  bool IsValid() const override;
  void VoidMessenger(CMessenger* m) override;
  /// The target and the message's messenger.
  int HeldMessengers(CMessenger* held[kMaxHeld]) const override;
  /// Gives the clone to the recipient when it is still a live messenger.
  void Execute() override;

private:
  CMessage* fMessage;
  CMessenger* fTarget;
  signed char fRoute;
};

} // namespace Tarvo

#endif
