//===- platform/loop/PlatLoopInternal.h -----------------------------------===//
//
// Hooks for other platform modules.
//
// What other modules of the platform layer need of the main loop and
// nothing else may use: watching a file descriptor from the main thread's
// dispatcher.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_LOOP_PLATLOOPINTERNAL_H
#define PLATFORM_LOOP_PLATLOOPINTERNAL_H

namespace plat::loopinternal {

using ReadableProc = void (*)(int fd, void* data);

/// Calls proc on the main thread whenever fd is readable while the main
/// loop waits or runs. Main thread only; false when no Qt application can
/// be made here.
bool WatchReadable(int fd, ReadableProc proc, void* data);
/// Stops watching fd. Main thread only.
void UnwatchReadable(int fd);

} // namespace plat::loopinternal

#endif
