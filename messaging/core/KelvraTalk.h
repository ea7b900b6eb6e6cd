//===- messaging/core/KelvraTalk.h - A named messaging endpoint -----------===//
//
// KelvraTalk is one named messaging endpoint of a process: the program's
// own (the main instance, named by its specifier) or an extra one a
// script makes. It sends messages to endpoints of this and of other
// processes, receives what arrives on its port, dispatches it to handlers
// by type and serial number, and answers with the notices ("Received",
// "Result", "Error", "Processed", "Timeout") the sender asked for. Nothing
// blocks on its own: the work happens when the process pumps.
//
// Its static functions are the library's entry points: start and end
// messaging, pump, the registry's questions, the current context.
//
// Locks: the messaging thread, then an object; a queue's recursive lock
// is held while it sends time-out notices. Handlers run outside the
// private data's lock, and an exception from one becomes an "Exception"
// error notice (-29); nothing throws across an entry point.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALK_H
#define MESSAGING_CORE_KELVRATALK_H

#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects {

class KelvraTalkContext;
namespace KelvraTalkData {
class PrivateData;
}

class KelvraTalk : public SoLockable {
public:
  class Header;
  class Message;
  class MsgHandler;
  class Specifier;

  /// An endpoint named by the normalised specifier. With isMain and no
  /// context, when the process has none, messaging starts with this
  /// specifier (and ends when the last endpoint of that context goes).
  KelvraTalk(const char* specifier, MsgHandler* defaultHandler, bool isMain, KelvraTalkContext* context);
  ~KelvraTalk() override;
  KelvraTalk(const KelvraTalk&) = delete;
  KelvraTalk& operator=(const KelvraTalk&) = delete;

  // Sending
  /// Delivers the message to an endpoint of this process or to the
  /// target's port, or launches the target and queues it; with waitSeconds,
  /// waits for the exchange to end. Every refusal becomes an error notice.
  bool send(Message& message, bool allowLaunch, unsigned waitSeconds, const char* launchArguments);
  /// The notice of kind for request, when its response request asks for it.
  bool sendNotice(const Message& request, const char* kind, Message* notice);
  /// An "Error" notice with text and "Error-Code"; always false.
  bool sendError(const Message& request, const char* text, long code, unsigned waitSeconds);
  bool sendResult(const Message& request, const SoString& text);
  /// Pumps until no handler waits on the message's serial number (true) or
  /// seconds pass or messaging ends (false).
  bool waitForReply(const Message& message, unsigned seconds);

  // Receiving
  bool pumpIncoming(long serialFilter, bool dispatch);
  bool pumpOutgoing();
  bool hasIncoming();
  bool hasOutgoing();
  bool isBusy();

  // Handlers
  /// Installs handler; answers the handler it replaces (for the caller to
  /// delete), null when there was none or handler was installed already.
  MsgHandler* addHandler(MsgHandler* handler);
  MsgHandler* findHandler(const char* type, long serial);
  MsgHandler* removeHandler(const char* type, long serial);
  bool removeHandlerObject(MsgHandler* handler);
  bool removeHandlers(long serial);

  /// The endpoint's node under parentPath with its queues and handlers.
  void addDiagnostics(SoString& out, const SoString& parentPath);
  /// True when this is the main endpoint of a context messaging made for
  /// it when it was constructed.
  bool madeItsContext() const { return implicitContext; }

  SoString getName() const;
  void setName(const char* name);
  KelvraTalkContext* getContext() const;
  void setContext(KelvraTalkContext* context);

  // Entry points of the library -------------------------------------------------
  /// Starts messaging, on this thread or on the setup thread; false when
  /// it has started.
  static bool initialize(const char* specifier, bool synchronous);
  static bool terminate();
  /// True while terminate runs: waits end early.
  static bool isTerminating();
  static KelvraTalkContext* currentContext();
  static void setCurrentContext(KelvraTalkContext* context);
  static KelvraTalk* getMainInstance(KelvraTalkContext* context);
  static KelvraTalk* findInstance(const char* name, KelvraTalkContext* context);
  static uint32_t nextSerialNumber(KelvraTalkContext* context);
  /// Bit 0 incoming, bit 1 outgoing; true when anything was processed.
  static bool pump(int flags, KelvraTalkContext* context);
  /// hook is called, on the messaging thread or the caller's, when
  /// messages wait for the main thread's pump (at most one hook; null
  /// removes it).
  static void setArrivalHook(void (*hook)());
  static void notifyArrival();
  static SoString getOwnSpecifier();
  static bool setRegistry(const char* name);
  static bool refreshRegistry(bool force);
  static int getTargetCount();
  static SoString getTargetName(int index);
  static SoString getDisplayName(const char* name, const char* version, const char* locale);
  static void bringToFront(const char* specifier, KelvraTalkContext* context);
  static bool isRunning(const char* specifier);
  /// Launches a program that is not running with its launch parameters.
  static bool launch(const char* specifier, const char* arguments, bool wait, KelvraTalkContext* context);
  /// Asks the program's messaging thread for request ("STATUS", "INFO"
  /// with the section words of key, ...); false when no answer came.
  static bool requestThreadInfo(const char* specifier, const char* request, const char* key, SoString& out);
  /// The messaging diagnostics tree, or with pretty its report.
  static void getDiagnostics(SoString& out, bool pretty);

  KelvraTalkData::PrivateData* data = nullptr;

private:
  void leaveContext();
  bool deliverLocally(KelvraTalk& target, const Message& message);
  void dispatch(Message& message);

  bool implicitContext = false;
};

} // namespace NbObjects

#endif
