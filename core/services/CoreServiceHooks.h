//===- core/services/CoreServiceHooks.h - Services the core waits for -----===//
//
// The services of layers above this one that the controller, the
// enumeration thread and the rendition helpers call, as hooks
// (CoreServiceHooks):
//
//   cleanupThreadResources   core start-up's per-thread clean-up
//                            (FBCoreInitalize installs it);
//   checkCacheVolumeSpace    the cache relay's test of the cache volume's
//                            free space (the core's start-up installs it);
//   pauseCollectionThreads,  the hand-made collections' member threads, the
//   renamePathInCollections, paths they hold, the recent-files nodes and
//   refreshRecentFiles,      the linked-files containers (the search
//   invalidateLinkedFilesContainers  layer's start-up installs them).
//
// A null entry does nothing. The hooks are set on the main thread before
// any worker runs (start-up, or a test's set-up), and only read
// afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CORESERVICEHOOKS_H
#define CORE_SERVICES_CORESERVICEHOOKS_H

#include <cstdint>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct CoreServiceHooks {
  /// Run by every worker thread of the core as the first thing it does.
  void (*prepareThreadResources)() = nullptr;
  /// Run by every worker thread of the core as the last thing it does.
  void (*cleanupThreadResources)() = nullptr;
  /// The cache relay's test of free space on the cache volume.
  void (*checkCacheVolumeSpace)() = nullptr;
  /// Pauses (true) or resumes (false) the threads of all hand-made
  /// collections.
  void (*pauseCollectionThreads)(bool pause) = nullptr;
  /// Replaces a file path by another in all hand-made collections.
  void (*renamePathInCollections)(const Tarvo::CString& oldPath, const Tarvo::CString& newPath) = nullptr;
  /// Asks the recent-file root node for its children again.
  void (*refreshRecentFiles)() = nullptr;
  /// Has every linked-files container list its members again.
  void (*invalidateLinkedFilesContainers)() = nullptr;
};

const CoreServiceHooks& GetCoreServiceHooks();
void SetCoreServiceHooks(const CoreServiceHooks& hooks);

} // namespace KelvraCore

#endif
