//===- framework/runtime/CValueMessage.h - Value messages ----------------===//
//
// How a control announces a change of its value. The control builds the
// message on the stack with itself as sender and its own identifier as the
// message's identifier, sends it up its supervisor chain (SendValue) and
// destroys it when the call returns; only a posted clone lives longer.
//
//   CValueMessage  the change's kind (1 to 7, the kValue_ constants)
//   CValMsg<T>     adds the new value, the value last reported (oldValue)
//                  and the value before the whole gesture or edit began
//                  (startValue)
//
// A receiver tells the instance it expects by a checked downcast and lets
// any other pass (answers false).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CVALUEMESSAGE_H
#define FRAMEWORK_RUNTIME_CVALUEMESSAGE_H

#include <cstdint>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CNumber.h"

namespace Tarvo {

enum : long {
  kValue_Default = 1,    ///< a notice without a committed change
  kValue_Changed = 2,    ///< the value changed and the change is committed
  kValue_Stepped = 3,    ///< changed by one increment step
  kValue_Entered = 4,    ///< a text entry confirmed with Return or Enter
  kValue_TrackBegin = 5, ///< a gesture began
  kValue_Tracking = 6,   ///< live change during the gesture
  kValue_TrackEnd = 7,   ///< the gesture ended
};

/// The value of check buttons.
enum EButtonValue : int32_t { kOff = 0, kOn = 1, kNeutral = 2 };

class CValueMessage : public CMessage {
public:
  /// No sender, the null identifier, kind 1, the time now.
  CValueMessage() : fKind(kValue_Default) {}
  CValueMessage(CMessenger* sender, CObjID id, long kind)
      : CMessage(sender, id), fKind(static_cast<int32_t>(kind)) {}
  /// With the modifiers and time of the mouse event behind the change.
  CValueMessage(CMessenger* sender, const CKeyboardMod& mods, const CSystemTime& time, CObjID id,
                long kind)
      : CMessage(sender, mods, time, id), fKind(static_cast<int32_t>(kind)) {}
  /// A copy is not posted.
  CValueMessage(const CValueMessage&) = default;
  CMessage* Clone() const override { return new CValueMessage(*this); }

  int32_t Kind() const { return fKind; }

private:
  int32_t fKind;
};

template <class T> class CValMsg : public CValueMessage {
public:
  CValMsg(CMessenger* sender, CObjID id, long kind, const T& value, const T& oldValue,
          const T& startValue)
      : CValueMessage(sender, id, kind), value(value), oldValue(oldValue),
        startValue(startValue) {}
  /// All three values set to value.
  CValMsg(CMessenger* sender, CObjID id, long kind, const T& value)
      : CValMsg(sender, id, kind, value, value, value) {}
  CValMsg(CMessenger* sender, const CKeyboardMod& mods, const CSystemTime& time, CObjID id,
          long kind, const T& value, const T& oldValue, const T& startValue)
      : CValueMessage(sender, mods, time, id, kind), value(value), oldValue(oldValue),
        startValue(startValue) {}
  /// Without a sender (the menus' check and radio messages).
  CValMsg(CObjID id, long kind, const T& value, const T& oldValue, const T& startValue)
      : CValMsg(nullptr, id, kind, value, oldValue, startValue) {}
  CValMsg(const CValMsg&) = default;
  CMessage* Clone() const override { return new CValMsg(*this); }

  T value;
  T oldValue;
  T startValue;
};

} // namespace Tarvo

#endif
