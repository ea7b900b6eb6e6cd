//===- framework/runtime/AutoReleasePoolWrapper.h - Pool scope ------------===//
//
// A scope that gives a block of work its own autorelease pool. Linux has
// no autorelease pools: the scope keeps no pool and Drain answers 0. It
// stays so that code written around pools reads the same.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_AUTORELEASEPOOLWRAPPER_H
#define FRAMEWORK_RUNTIME_AUTORELEASEPOOLWRAPPER_H

namespace KelvraCommon {

class AutoReleasePoolWrapper {
public:
  AutoReleasePoolWrapper() = default;
  ~AutoReleasePoolWrapper() { Drain(); }
  AutoReleasePoolWrapper(const AutoReleasePoolWrapper&) = delete;
  AutoReleasePoolWrapper& operator=(const AutoReleasePoolWrapper&) = delete;

  /// Drains the pool when one is kept; answers 0 on Linux.
  long Drain() { return 0; }
};

} // namespace KelvraCommon

#endif
