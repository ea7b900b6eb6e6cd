//===- messaging/core/KelvraTalk.h - A named messaging endpoint -----------===//
//
// KelvraTalk is the messaging layer's class: its nested types are the
// message and its headers (messaging/core/Message.h), the handlers of
// received messages and the application specifier.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALK_H
#define MESSAGING_CORE_KELVRATALK_H

#include "messaging/runtime/SoLock.h"

namespace NbObjects {

class KelvraTalk : public SoLockable {
public:
  class Header;
  class Message;
};

} // namespace NbObjects

#endif
