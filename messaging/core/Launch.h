//===- messaging/core/Launch.h - Launching targets with launch parameters ===//
//
// A message to a program that is not running launches it: the launcher
// starts it with "-specifier <specifier> -nostartupscreen", then
// "-instance <n>" when the specifier has an instance, then any extra
// arguments, and hands it the same text as launch parameters in messages
// of type "LaunchParams" (to "name-version-locale#launchparams", and to
// "name#<process id>" once the id is known). While the launcher holds the
// hand-over port ("...#haslaunchparams"), the launched program knows that
// parameters wait for it and fetches them during its setup; parameters
// reach it only from a message whose digest it verified, and become
// tokens for the setup, never a command line for a shell.
//
// A registry path beginning with "https://" is a web application: the
// address, "?sender=" and the launcher's name open in the browser.
//
// Programs start through plat::app::LaunchApplication: an argument
// vector, never a shell, in a session of their own with stdin from
// /dev/null.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_LAUNCH_H
#define MESSAGING_CORE_LAUNCH_H

#include <cstdint>

#include "messaging/runtime/SoString.h"

namespace NbObjects {

class KelvraTalkContext;

/// The launch arguments of a specifier with extra arguments.
SoString launchArgumentsFor(const SoString& specifier, const SoString& extraArguments);
/// Launches specifier unless it runs; true when it runs or was launched.
bool launchTarget(const char* specifier, const char* extraArguments, bool wait, KelvraTalkContext* context);
/// Starts the program at path with launchArguments (split at blanks) and
/// queues its launch parameters; processId gets the new process's id.
bool launchApplication(const SoString& specifier, const SoString& path, const SoString& launchArguments,
                       bool background, int32_t& processId);
/// The launched side: the launch parameters waiting for ownSpecifier;
/// true with none when no launcher holds the hand-over port.
bool fetchLaunchParameters(const SoString& ownSpecifier, SoString& arguments);
/// Opens the port portName and waits up to maxSeconds for a verified
/// message there; true with its body, or true at once when another
/// process holds the port.
bool waitForLaunchMessage(const SoString& portName, SoString& body, unsigned maxSeconds);

} // namespace NbObjects

#endif
