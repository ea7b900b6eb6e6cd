//===- core/foldercache/FolderCacheFileTesting.cpp - Test seams -----------===//
//
// The cache file faults the tests arm: compiled into the test-only library
// core_foldercache_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "core/foldercache/FolderCacheFileTesting.h"

namespace KelvraCore {

void SetFolderCacheFaultHookForTesting(FolderCacheFile::FaultHook hook) {
  gFolderCacheFaultHook.store(hook);
}

} // namespace KelvraCore
