//===- core/startup/tests/RoadSupport.h - What the road tests share -------===//
//
// The road tests run a started core in processes of their own, as the
// program runs it: a process object made after a first turn of the main
// loop, the core's main-thread messages served between turns, and every
// wait bounded by a hang guard (KELVRA_ROAD_GUARD seconds, default 300).
//
//===----------------------------------------------------------------------===//

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/cache/KelvraNode.h"

namespace KelvraCore {
class MessageData;

namespace road {

/// The hang guard of every wait.
std::chrono::seconds HangGuard();
/// Runs the command through the shell; its exit status.
int Shell(const std::string& command);
/// This test program's own path, to start one of its tests in a process of its own.
std::string Self();

/// Makes the program's process object, as a program's main makes it: after
/// a turn of the main loop, which sets the C library's locale before any
/// core thread may read it.
void MakeProcess();
/// Deletes the process object.
void EndProcess();

/// Receives the core's messages for the main thread (set it with
/// SetApplicationMessageCallback); PumpMainLoop serves them.
void ReceiveMessage(int32_t kind, const boost::shared_ptr<MessageData>& data);

/// One turn of the main loop: the core's messages served as the application
/// serves them, the queued process and system events, then the loop's
/// timers and watched descriptors for a few milliseconds.
void PumpMainLoop();
/// Runs the main loop until done answers true (true) or the hang guard ends
/// the wait (false).
bool WaitFor(const std::function<bool()>& done);
/// The node of the folder at the path, once the node layer has it.
KelvraNodeRef OpenFolder(const std::string& path);

} // namespace road
} // namespace KelvraCore
