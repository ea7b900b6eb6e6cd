//===- core/foldercache/ThumbnailCacheIndexTesting.cpp - Test seams -------===//
//
// The index the tests drop: compiled into the test-only library
// core_foldercache_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "core/foldercache/ThumbnailCacheIndexTesting.h"

#include <mutex>

namespace KelvraCore {

void ResetThumbnailCacheIndexForTesting() {
  std::lock_guard<std::mutex> lock(gThumbnailCacheIndexMutex);
  delete gThumbnailCacheIndex;
  gThumbnailCacheIndex = nullptr;
}

} // namespace KelvraCore
