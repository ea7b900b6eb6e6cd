//===- framework/runtime/CProcessEvent.cpp --------------------------------===//
//
// Work queued for the main thread.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CProcessEvent.h"

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcess.h"

namespace Tarvo {

// The stamp is taken when the event is built, on the posting thread, so any time before it reaches
// the queue already counts.
CProcessEvent::CProcessEvent() : fTime(CSystemTime::Now()), fPriority(0) {}

CProcessEvent::CProcessEvent(signed char priority)
    : fTime(CSystemTime::Now()), fPriority(priority) {}

CMessageEvent::CMessageEvent(const CMessage& msg, CMessenger* target, signed char route,
                             signed char priority)
    : CProcessEvent(priority), fMessage(nullptr), fTarget(target), fRoute(route) {
  // The caller's message may live on its stack and be gone before the main thread runs the event,
  // so the event owns a copy and deletes it in its destructor.
  fMessage = msg.Clone();
  fMessage->Posted(true);
}

CMessageEvent::~CMessageEvent() { delete fMessage; }

CMessageEvent* CMessageEvent::Post(const CMessage& msg, CMessenger* target, signed char route,
                                   signed char priority) {
  // Refused before anything is cloned. The other two routes never read target, so null is fine for
  // them.
  if (route == kRouteTarget && target == nullptr)
    return nullptr;
  auto* event = new CMessageEvent(msg, target, route, priority);
  // Without a process nothing could ever run it: Post deletes it.
  return CProcess::Post(event) ? event : nullptr;
}

bool CMessageEvent::IsValid() const {
  return fMessage != nullptr && (fRoute != kRouteTarget || fTarget != nullptr);
}

// The target and the message's messenger may be the same object, so both are checked. Losing the
// target makes only a kRouteTarget event invalid.
void CMessageEvent::VoidMessenger(CMessenger* m) {
  CProcessEvent::VoidMessenger(m);
  if (fMessage != nullptr)
    fMessage->VoidMessenger(m);
  if (fTarget == m)
    fTarget = nullptr;
}

// Must name each pointer that VoidMessenger clears. A messenger held but not listed here would be
// left dangling in a queued event.
int CMessageEvent::HeldMessengers(CMessenger* held[kMaxHeld]) const {
  held[0] = fTarget;
  held[1] = fMessage != nullptr ? fMessage->Messenger() : nullptr;
  return 2;
}

void CMessageEvent::Execute() {
  if (fMessage == nullptr)
    return;
  CMessenger* recipient = nullptr;
  switch (fRoute) {
  case kRouteTarget: recipient = fTarget; break;
  case kRouteProcess: recipient = CProcess::Get(); break;
  case kRouteBullseye: recipient = CMessenger::Bullseye(); break;
  // A route outside the three, such as 3, passes IsValid and is dropped here without delivery.
  default: return;
  }
  if (recipient != nullptr && CMessenger::IsValid(recipient))
    recipient->Receive(*fMessage);
}

} // namespace Tarvo
