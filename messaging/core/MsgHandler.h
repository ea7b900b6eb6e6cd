//===- messaging/core/MsgHandler.h - Handlers of received messages --------===//
//
// A handler serves one message type and one serial number (-1: every
// serial). handleMessage gets a reason decided by the type the message
// arrived with; its result text and a non-zero code become the reply
// notices the sender asked for.
//
// The two launch handlers watch a launch: the time-out one holds the port
// whose existence tells the launched program that launch parameters wait
// for it, and both remove each other when the launch ends either way.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_MSGHANDLER_H
#define MESSAGING_CORE_MSGHANDLER_H

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects {

class InterAppStream;

class KelvraTalk::MsgHandler : public SoHeap {
public:
  enum Reason {
    kOther = 0,
    kRequest = 1,  ///< "Calyxo" or "Debug" that answers nothing: a script to run
    kReceived = 2,
    kResult = 3,
    kError = 4,
    kTimeout = 5,
    kLog = 6,
    kIdle = 7,
  };
  static constexpr unsigned long kAnySerial = static_cast<unsigned long>(-1);

  /// Called when the handler becomes an endpoint's default handler.
  virtual void attach(KelvraTalk&) {}
  virtual int handleMessage(int reason, Message& message, SoString& result) = 0;
  virtual SoString getMessageType() { return SoString("Calyxo"); }
  virtual unsigned long getSerial() { return kAnySerial; }
};

/// Ends a launch that the launched program never acknowledged.
class LaunchTimeoutMsgHandler : public KelvraTalk::MsgHandler {
public:
  /// With a launch specifier, claims its "haslaunchparams" port.
  LaunchTimeoutMsgHandler(const char* launchKey, unsigned long serial, const char* launchSpecifier,
                          KelvraTalk* owner);
  ~LaunchTimeoutMsgHandler() override;
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override;
  SoString getMessageType() override { return SoString("Timeout"); }
  unsigned long getSerial() override { return serial; }

  SoString launchKey;
  unsigned long serial;
  InterAppStream* handOverPort = nullptr;
  KelvraTalk* owner;
};

/// Ends a launch that the launched program acknowledged.
class LaunchReceivedMsgHandler : public KelvraTalk::MsgHandler {
public:
  LaunchReceivedMsgHandler(unsigned long serial, KelvraTalk* owner) : serial(serial), owner(owner) {}
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override;
  SoString getMessageType() override { return SoString("Received"); }
  unsigned long getSerial() override { return serial; }

  unsigned long serial;
  KelvraTalk* owner;
};

} // namespace NbObjects

#endif
