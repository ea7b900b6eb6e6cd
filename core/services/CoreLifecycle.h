//===- core/services/CoreLifecycle.h - Core start-up, shutdown, services --===//
//
// Brings the core up once (FBCoreInitalize), starts its workers later
// (CoreLateStart) and tears it down in a fixed order (CoreShutdown), and
// keeps the per-thread clean-up and the cache folder.
//
// The node store and the file database, the format library, the node
// layer and the extensions live in layers above this one. Their parts of
// start-up and shutdown, and the node store's per-thread end, come through
// CoreLifecycleCalls, which the application (or a test) installs before
// FBCoreInitalize; a null entry is a step with nothing to do. The node
// store and the file database have one owner, their own layer
// (core/cachedb/StoreServices.h); the image store is the core services'
// own (core/services/ImageStore.h).
//
// Start-up logs each timed step as "    <name>: <n> ms" and records it in
// the component launch times. The cache folder is
// $XDG_CACHE_HOME/kelvra/Cache (default ~/.cache/kelvra/Cache); the
// plug-in cache file lies in $XDG_CACHE_HOME/kelvra. DeleteCacheFolders
// deletes only those of "256", "1024", "full" and "data" that carry a
// CACHEDIR.TAG (the program's own), so a user's own folder of that name in
// a chosen cache location is left alone.
//
// Threads: start-up, late start and shutdown on the main thread; the
// accessors from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CORELIFECYCLE_H
#define CORE_SERVICES_CORELIFECYCLE_H

#include <cstdint>
#include <string>

#include "core/services/CoreSettings.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct CoreLifecycleCalls {
  // Start-up steps, in their order.
  /// "Velmira": the format library's start with the plug-in cache file
  /// (empty when it could not be made) and the image-block client handle.
  void (*initFormatLibrary)(void* imageBlockClient, const std::string& pluginCacheFile) = nullptr;
  void (*initNodeLayer)() = nullptr;                // "KelvraNode"
  void (*registerFileSystemExtension)() = nullptr;  // "FileSystemExtension"
  void (*registerRecentFileExtension)() = nullptr;  // "RecentFileExtension"
  void (*registerCollectionExtension)() = nullptr;  // "CollectionExtension"
  void (*registerLinkedFilesExtension)() = nullptr; // "LinkedFilesExtension"
  /// The late plug-ins of the format library (CoreLateStart).
  void (*lateInitializePlugIns)() = nullptr;

  /// Connects the calling thread to the open node store, so that its first
  /// job does not (PrepareThreadResources).
  void (*beginStoreThreadUse)() = nullptr;
  /// Ends the calling thread's use of the node store (CleanupThreadResources).
  void (*endStoreThreadUse)() = nullptr;

  // Shutdown steps, in their order.
  void (*shutdownFolderCaches)() = nullptr;
  /// The format library's shutdown; hands the cache dates to the host.
  void (*shutdownFormatLibrary)() = nullptr;
  void (*shutdownCentralIndex)() = nullptr;
  void (*shutdownRecentFileExtension)() = nullptr;
  void (*shutdownFileSystemExtension)() = nullptr;
  void (*shutdownCacheRelay)() = nullptr;
  void (*shutdownNodeLayer)() = nullptr;
  /// Closes and deletes the file database and the node store.
  void (*closeSqlStore)() = nullptr;
  void (*terminatePdfLibrary)() = nullptr;
  void (*searchCleanup)() = nullptr;
  /// The PDF library's per-thread shutdown (CleanupThreadResources).
  void (*shutdownPdfForThread)() = nullptr;
};

const CoreLifecycleCalls& GetCoreLifecycleCalls();
void SetCoreLifecycleCalls(const CoreLifecycleCalls& calls);

/// Once per process until shutdown; a step that throws leaves the core
/// not initialised (the controller made stays published).
void FBCoreInitalize(void* imageBlockClient, const CoreInitParams& params, bool trackPerformance);
bool IsCoreInitialized();
/// Once per process: late plug-ins, then the controller threads.
void CoreLateStart();
/// Nothing while not initialised.
void CoreShutdown();

/// The first thing every worker thread of the core does: it connects to
/// the node store while it has no job yet.
void PrepareThreadResources();
/// The last thing every worker thread of the core does.
void CleanupThreadResources();

/// $XDG_CACHE_HOME/kelvra/Cache, its missing levels made (created set
/// then). Throws the failing level's system error after logging it.
Tarvo::CString GetDefaultCacheFolder(bool& created);
/// The plug-in cache file's folder, $XDG_CACHE_HOME/kelvra.
std::string GetCacheHomeFolder();
/// Deletes the program's own rendition and data folders below path (empty:
/// the default cache folder).
void DeleteCacheFolders(const Tarvo::CString& path);

} // namespace KelvraCore

#endif
