//===- scripting/host/HostMessaging.h - The host's messaging endpoint -----===//
//
// The scripting host's side of inter-application messaging: the start and
// end of messaging with the script classes, and the sending of a script
// file to the program it names. The main endpoint's default handler is
// the script class's (NbObjects::KelvraTalkLiveObject::CalyxoHandler): a
// received script goes to KelvraTalk.onReceive, which the host sets to
// evaluate the message's body.
//
// Main thread only: handlers run during the message timer's pump.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_HOSTMESSAGING_H
#define SCRIPTING_HOST_HOSTMESSAGING_H

#include "messaging/core/KelvraTalk.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/String.h"

namespace KelvraScripting {

/// Sends the script (text, or the file's own when null) to another program
/// as a "RunFile" debugger request. The target text is "specifier" or
/// "specifier,engine"; "#cxtk" joins the specifier unless it is there.
/// endpoint null: the process's main endpoint. True when it was sent.
bool RunFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file, const NbCore::String* text,
                     NbObjects::KelvraTalk* endpoint);

/// Called as messaging stops (tests make that step fail).
void SetMessagingShutDownHook(void (*hook)());
/// Starts messaging for the program's specifier and registers the script
/// classes "KelvraTalk" and "ProxyObject"; true when messaging runs.
bool SetUpMessaging(const NbCore::String& specifier);
/// Removes the classes and stops messaging (after the hook).
void ShutDownMessaging();

} // namespace KelvraScripting

#endif
