//===- platform/fs/PlatCopyTesting.cpp - Test seams -----------------------===//
//
// The copy faults the tests arm: compiled into the test-only library
// platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/fs/PlatCopyTesting.h"

#include <mutex>

namespace plat::fs {

void SetCopyFaultForTesting(const CopyFault& fault) {
  std::lock_guard<std::mutex> hold(gCopyFaultLock);
  gCopyFault = fault;
}

} // namespace plat::fs
