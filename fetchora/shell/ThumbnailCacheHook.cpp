// ThumbnailCacheHook.cpp - the thumbnail cache's application interface.
#include "fetchora/shell/ThumbnailCacheHook.h"

#include <atomic>

namespace ThumbnailCache {

namespace {
std::atomic<IPtApplication*> gApplication{nullptr};
}

void setPtApplication(IPtApplication* app) { gApplication.store(app); }

IPtApplication* getPtApplication() { return gApplication.load(); }

} // namespace ThumbnailCache
