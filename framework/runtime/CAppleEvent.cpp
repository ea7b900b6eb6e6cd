//===- framework/runtime/CAppleEvent.cpp - Apple events as messages -------===//
#include "framework/runtime/CAppleEvent.h"

#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {

namespace ae = plat::appevents;

bool CAppleEvent::GotRequiredParams() const {
  ae::DescType type = 0;
  uint32_t keyword = 0;
  size_t size = 0;
  // The test reads backwards: the attribute can be found only while some required parameter is
  // still unread, so "not found" is the good answer. Call it after extracting the parameters; any
  // other result, noErr included, gives false.
  return ae::AEGetAttributePtr(fDesc, ae::keyMissedKeywordAttr, ae::typeWildCard, &type, &keyword,
                               sizeof keyword, &size) == ae::errAEDescNotFound;
}

CAppleEventHandler::CAppleEventHandler(unsigned long eventClass, unsigned long eventID)
    : fClass(static_cast<uint32_t>(eventClass)), fID(static_cast<uint32_t>(eventID)) {
  RSThrow(ae::AEInstallEventHandler(fClass, fID, HandlerProc, this, false));
}

CAppleEventHandler::~CAppleEventHandler() {
  ae::AERemoveEventHandler(fClass, fID, HandlerProc, false);
}

void CAppleEventHandler::HandleEvent(const CAppleEvent& event, CAppleEvent& reply) {
  CAppleEventMessage msg(fClass, fID, event, reply, this);
  // Without a bullseye the event is dropped, yet HandlerProc still answers noErr because
  // HandleEvent returned normally.
  if (CMessenger* bullseye = CMessenger::Bullseye())
    bullseye->ReceiveApple(msg);
}

ae::OSErr CAppleEventHandler::HandlerProc(const AEDesc* event, AEDesc* reply, void* refcon) {
  // Preset to the failure answer, so a null refcon and a handler that throws both report it.
  ae::OSErr result = ae::errAEEventNotHandled;
  if (refcon == nullptr)
    return result;
  CAppleEvent wrappedEvent(const_cast<AEDesc*>(event));
  CAppleEvent wrappedReply(reply);
  // An exception must not unwind into the system code that called this procedure, so the boundary
  // stops it here.
  if (ErrorBoundary([&] {
        static_cast<CAppleEventHandler*>(refcon)->HandleEvent(wrappedEvent, wrappedReply);
      }))
    result = ae::noErr;
  return result;
}

bool FSRefFromAEDescList(const AEDesc& list, long index, plat::fs::Ref& result) {
  long count = 0;
  // The index counts from zero but Apple event lists count from one: with 3 items, indexes 0 to 2
  // fetch items 1 to 3, and index 3 is refused here.
  if (ae::AECountItems(&list, &count) != ae::noErr || index < 0 || index >= count)
    return false;
  AEDesc item;
  if (ae::AEGetNthDesc(&list, index + 1, ae::typeFSRef, nullptr, &item) == ae::noErr)
    return ae::AEGetFSRef(&item, result) == ae::noErr;
  // The classic file specification has no form here; asking keeps the
  // order of the original conversion.
  if (ae::AEGetNthDesc(&list, index + 1, ae::typeFSS, nullptr, &item) == ae::noErr)
    return ae::AEGetFSRef(&item, result) == ae::noErr;
  return false;
}

} // namespace Tarvo
