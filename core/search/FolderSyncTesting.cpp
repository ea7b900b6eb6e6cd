//===- core/search/FolderSyncTesting.cpp - Test seams ---------------------===//
//
// The volume root the tests set: compiled into the test-only library
// core_search_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "core/search/FolderSyncTesting.h"

#include <mutex>

namespace KelvraCore {

void SetSyncVolumeRootForTesting(const std::string& path) {
  std::lock_guard<std::mutex> hold(gSyncVolumeRootLock);
  std::string root = path;
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  gSyncVolumeRoot = root;
}

} // namespace KelvraCore
