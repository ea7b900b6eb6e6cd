// ThumbnailCacheHook.h - the application interface of the download engine's thumbnail cache.
//
// The cache (fetchora/engine/thumbnailcache/) lies above the shell, yet main
// hands the application interface to every library before the engine's
// module exists; the cache's hook is therefore kept here, below both, and
// the cache reads it.
#ifndef FETCHORA_SHELL_THUMBNAILCACHEHOOK_H
#define FETCHORA_SHELL_THUMBNAILCACHEHOOK_H

class IPtApplication;

namespace ThumbnailCache {
// Set on the main thread before any worker starts, read by workers.
void setPtApplication(IPtApplication* app);
IPtApplication* getPtApplication();
} // namespace ThumbnailCache

#endif
