//===- scripting/host/HostMessaging.h - The host's messaging endpoint -----===//
//
// The scripting host's side of inter-application messaging: the handler
// that runs scripts other programs send in the main engine, and the
// sending of a script file to the program it names.
//
// CalyxoHandler is the main endpoint's default handler. A request (a
// script) goes to the class-level function KelvraTalk.onReceive, which
// the host sets to evaluate the message's body. The messaging core hands
// a request to it only when its digest was verified or this process
// wrote it.
//
// STAND-IN until the script class "KelvraTalk" exists: the received
// message reaches onReceive as a plain object with its target, sender,
// type, body and headers (a fresh object of texts, not a live message),
// and replies no instance handler claimed (Received, Result, Error,
// Timeout, Log) are dropped, since there is no class object whose
// functions they would call.
//
// Main thread only: handlers run during the message timer's pump.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_HOSTMESSAGING_H
#define SCRIPTING_HOST_HOSTMESSAGING_H

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/MsgHandler.h"
#include "scripting/nbcore/FileSpec.h"
#include "scripting/nbcore/String.h"

namespace RiReravi {
class Engine;
}

namespace KelvraScripting {

class CalyxoHandler final : public NbObjects::KelvraTalk::MsgHandler {
public:
  explicit CalyxoHandler(RiReravi::Engine* engine) : fEngine(engine) {}
  int handleMessage(int reason, NbObjects::KelvraTalk::Message& message, NbObjects::SoString& result) override;
  /// Calls KelvraTalk.onReceive with the message; 0 and the returned value
  /// as text, or the error's code and message; 32 without an engine.
  int runScript(NbObjects::KelvraTalk::Message& message, NbObjects::SoString& result);
  /// The engine goes away before the handler (the host stops it first).
  void forgetEngine() { fEngine = nullptr; }

private:
  RiReravi::Engine* fEngine;
};

/// Sends the script (text, or the file's own when null) to another program
/// as a "RunFile" debugger request. The target text is "specifier" or
/// "specifier,engine"; "#cxtk" joins the specifier unless it is there.
/// endpoint null: the process's main endpoint. True when it was sent.
bool RunFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file, const NbCore::String* text,
                     NbObjects::KelvraTalk* endpoint);

/// Called as messaging stops (tests make that step fail).
void SetMessagingShutDownHook(void (*hook)());
/// Starts messaging for the program's specifier; true when it runs.
bool SetUpMessaging(const NbCore::String& specifier);
/// Stops messaging (after the hook).
void ShutDownMessaging();

} // namespace KelvraScripting

#endif
