//===- core/foldercache/ThumbnailCacheIndexTesting.h - A new thumbnail index ===//
//
// How tests drop the instance of
// core/foldercache/ThumbnailCacheIndex.h between cases. Only the
// tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_THUMBNAILCACHEINDEXTESTING_H
#define CORE_SERVICES_FOLDERCACHE_THUMBNAILCACHEINDEXTESTING_H

#include <mutex>

#include "core/foldercache/ThumbnailCacheIndex.h"

namespace KelvraCore {

/// Drops the instance; the next Get makes a new one.
void ResetThumbnailCacheIndexForTesting();

/// What the setters above change, which the implementation reads.
extern std::mutex gThumbnailCacheIndexMutex;
extern TThumbnailCacheIndex* gThumbnailCacheIndex;

} // namespace KelvraCore

#endif
