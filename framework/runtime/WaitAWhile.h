//===- framework/runtime/WaitAWhile.h - Let the loop run, then call -------===//
//
// WaitAWhile runs the calling thread's event loop for a while, so timers,
// posted events and window updates get their turn, then calls back. It
// owns nothing and keeps no state.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_WAITAWHILE_H
#define FRAMEWORK_RUNTIME_WAITAWHILE_H

namespace KelvraCommon {

/// Runs the current event loop for milliseconds (0: one pass), then calls
/// callback when one is given.
void WaitAWhile(unsigned long milliseconds, void (*callback)());

} // namespace KelvraCommon

#endif
