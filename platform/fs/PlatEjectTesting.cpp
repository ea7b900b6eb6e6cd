//===- platform/fs/PlatEjectTesting.cpp - Test seams ----------------------===//
//
// The ejector the tests set: compiled into the test-only library
// platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/fs/PlatEjectTesting.h"

#include <mutex>

namespace plat::fs {

void SetVolumeEjectorForTesting(VolumeEjector ejector, void* data) {
  std::lock_guard<std::mutex> hold(gEjectorLock);
  gEjector = ejector;
  gEjectorData = data;
}

} // namespace plat::fs
