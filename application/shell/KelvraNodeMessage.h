//===- application/shell/KelvraNodeMessage.h - Node notices as messages ----===//
//
// The core reports a node's changes on whatever thread noticed them; a
// KelvraNodeMessage carries one such notice (its class, value and record)
// to a messenger on the main thread. PostNodeNotice, the callback function
// of a messenger's node callback, clones the message into the process
// queue; the queue delivers it only while the messenger still lives, so a
// receiver destroyed before delivery receives nothing.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_KELVRANODEMESSAGE_H
#define APPLICATION_SHELL_KELVRANODEMESSAGE_H

#include <cstdint>

#include "core/nodes/Callback.h"
#include "framework/runtime/CMessage.h"

namespace Tarvo {
class CMessenger;
}

namespace KelvraUI {

class KelvraNodeMessage : public Tarvo::CMessage {
public:
  /// Notice class of an infoset notification.
  enum : int32_t { kInfosetNotice = 1 };

  KelvraNodeMessage(int32_t kind, int32_t value, const KelvraCore::NoticeRef& notice)
      : fKind(kind), fValue(value), fNotice(notice) {}
  Tarvo::CMessage* Clone() const override { return new KelvraNodeMessage(*this); }

  int32_t Kind() const { return fKind; }
  int32_t Value() const { return fValue; }
  const KelvraCore::NoticeRef& Notice() const { return fNotice; }

private:
  int32_t fKind;
  int32_t fValue;
  KelvraCore::NoticeRef fNotice;
};

/// A callback whose notices are posted to the messenger as node messages.
/// The messenger need not outlive it.
KelvraCore::CallbackRef MakeMessengerCallback(Tarvo::CMessenger* messenger);

} // namespace KelvraUI

#endif
