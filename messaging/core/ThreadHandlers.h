//===- messaging/core/ThreadHandlers.h - The ping protocol ----------------===//
//
// A program asks another running program a small question without going
// through its main thread: it sends a "ping" message to the other's
// thread port ("name_instance-version-locale#thread"), whose messaging
// thread answers at once from its ping table or through one of the
// handlers below. The request carries the key in its "ECHO_REQUEST"
// header ("key=value" sets a value); the answer carries the answer there
// ("SEE BODY": the answer is the body).
//
// Answers of the asking side besides the answer itself: "NOINTERAPPSTREAM"
// (no ping stream), "INVALIDSPEC", "UNDEFINED" (oneself, not sent, or no
// value), "MSGTOSTRINGERROR", "ISNOTRUNNING" (installed), "ISNOTINSTALLED",
// "NOERROR" (sent, no wait asked) and "Timeout".
//
// The answering side takes only requests whose digest it verified: a ping
// of another user or without the key gets no answer, so the forwarding
// keys ("FWDMESSAGES", "FWDLOGS", "FWDERRORS"), the reports ("DIAGNOSTICS",
// "INFO") and the launch-parameter rows reach verified senders only.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_THREADHANDLERS_H
#define MESSAGING_CORE_THREADHANDLERS_H

#include <cstdint>

#include "messaging/core/MsgHandler.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects {

class KelvraTalkThread;

/// name, "_" instance, "-" version, "-" locale, "#thread".
SoString makeThreadSpecifier(const SoString& specifier);
/// name, "-" version, "-" locale, "#launchparams".
SoString makeLaunchParamsSpecifier(const SoString& specifier);
/// The messaging thread of the current context, or null.
KelvraTalkThread* getContextThread();

/// "NOINTERAPPSTREAM" without a ping stream, else ping as a request with
/// a random serial number.
SoString pingApplication(const SoString& specifier, const char* key, unsigned timeoutSeconds, const char* body);
/// The asking side. "allRunningApps" asks every target of the registry
/// and answers the last one's answer; answeredCount (may be null) counts
/// the targets that gave a real answer.
SoString ping(const SoString& specifier, bool asRequest, const char* key, uint32_t serial, unsigned timeoutSeconds,
              const char* body, int* answeredCount);

/// The base of the handlers of the ping table.
class ThreadMsgHandler : public KelvraTalk::MsgHandler {};

/// Every message of the thread port comes here first.
class ThreadMainMsgHandler : public ThreadMsgHandler {
public:
  explicit ThreadMainMsgHandler(KelvraTalkThread* thread) : thread(thread) {}
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& reply) override;

  KelvraTalkThread* thread;
};

/// A launched program says it runs: its launch-parameter row goes.
class ThreadLaunchedMsgHandler : public ThreadMsgHandler {
public:
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& reply) override;
  SoString getMessageType() override { return SoString("LAUNCHED"); }
};

/// Answers the full diagnostics report as the body.
class ThreadDiagnosticsMsgHandler : public ThreadMsgHandler {
public:
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& reply) override;
  SoString getMessageType() override { return SoString("DIAGNOSTICS"); }
};

/// Answers the sections the body names ("context", "thread", "messages",
/// "log", "connector"; empty or "all": all but "log") as the body.
class ThreadInfoMsgHandler : public ThreadDiagnosticsMsgHandler {
public:
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& reply) override;
  SoString getMessageType() override { return SoString("INFO"); }
};

/// Forwards the queue events of the main endpoint to a debugging tool.
class ThreadForwardMsgHandler : public ThreadMsgHandler {
public:
  ThreadForwardMsgHandler(const SoString& target, const SoString& kind) : target(target), kind(kind) {}
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& reply) override;
  SoString getMessageType() override { return kind; }

  SoString target;
  SoString kind;
};

} // namespace NbObjects

#endif
