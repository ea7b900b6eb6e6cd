// PtThumbnailCacheLink.cpp - the picture service's plain entry points.
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"

#include "fetchora/engine/thumbnailcache/PtBackground.h"

namespace PtThumbnailCacheLink {

void startPool(int threadCount, int priorityClass) {
  PtBackgroundConfig config;
  config.threadCount = threadCount;
  config.priorityClass = priorityClass;
  PtBackground::Startup(config);
}

void stopPool() { PtBackground::Shutdown(); }

} // namespace PtThumbnailCacheLink
