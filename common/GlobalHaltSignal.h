//===- common/GlobalHaltSignal.h - The process's halt flag ----------------===//
//
// One process-wide flag that tells long background work to stop. The core
// raises it while it halts its worker threads (and leaves it raised at
// shutdown); jobs, readers and decoders poll it between items and, off the
// main thread, unwind with a silent Tarvo::CAbort.
//
// The flag is a lock-free atomic byte: it is written by the thread that
// halts and read by every worker, without any further lock.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_GLOBALHALTSIGNAL_H
#define COMMON_GLOBALHALTSIGNAL_H

#include <atomic>

namespace KelvraCommon {

struct GlobalHaltSignal {
  static inline std::atomic<bool> fHalted{false};
};

} // namespace KelvraCommon

#endif
