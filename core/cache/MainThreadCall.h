//===- core/cache/MainThreadCall.h - Work handed to the main thread -===//
//
// The node cache's timers (the relay's trim timer, the children's obsolete
// check) belong to the main thread's loop, while the merges and notices
// that start them run on model and controller threads. RunOnMainThread
// runs the work at once on the main thread and otherwise queues it as a
// process event; without a process (no loop to run it) the work is
// dropped.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_MAINTHREADCALL_H
#define CORE_NODES_CACHE_MAINTHREADCALL_H

#include <atomic>
#include <functional>

namespace KelvraCore {

void RunOnMainThread(std::function<void()> work);
/// RunOnMainThread of work, unless an earlier call with the same flag is
/// still waiting to run: a burst of calls from other threads queues one.
void RunOnMainThreadOnce(std::atomic<bool>& waiting, void (*work)());

} // namespace KelvraCore

#endif
