// PtThumbnailCacheLink.h - the picture service's entry points in plain types, for the layers below the engine.
//
// The shell's controller starts and stops the background pool, and the grid
// asks for pictures, but both lie below the engine and cannot name its
// classes; the program installs these entry points into their hooks before
// main (see FetchoraEngineEntry.cpp).
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTTHUMBNAILCACHELINK_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTTHUMBNAILCACHELINK_H

namespace PtThumbnailCacheLink {

// PtBackground::Startup with this thread count and priority class.
void startPool(int threadCount, int priorityClass);
// PtBackground::Shutdown.
void stopPool();

} // namespace PtThumbnailCacheLink

#endif
