//===- core/services/CoreLifecycle.h - Core start-up, shutdown, services --===//
//
// Brings the core up once (FBCoreInitalize), starts its workers later
// (CoreLateStart) and tears it down in a fixed order (CoreShutdown), and
// keeps the process-wide services every core part uses: the cache
// database, the node store and the image store, each made on first use
// under the core mutex and absent for the rest of the run after one
// failure; the per-thread clean-up; and the cache folder.
//
// The cache database, the node store, the format library, the node layer
// and the extensions live in layers above this one. Their parts of
// start-up, shutdown and the store accessors come through CoreLifecycleCalls,
// which the application (or a test) installs before FBCoreInitalize; a
// null entry is a step with nothing to do.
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

class ImageStore;
class SqlDb;
class SqlStore;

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

  // The node store and the cache database.
  /// Makes and opens the node store; throws on failure.
  SqlStore* (*openSqlStore)() = nullptr;
  void (*beginStoreThreadUse)(SqlStore* store) = nullptr;
  void (*endStoreThreadUse)(SqlStore* store) = nullptr;
  /// Closes and deletes the store.
  void (*closeSqlStore)(SqlStore* store) = nullptr;
  Tarvo::CString (*getSqlStorePath)(SqlStore* store) = nullptr;
  /// Makes and opens the cache database; throws on failure.
  SqlDb* (*openSqlDb)() = nullptr;
  void (*attachSqlDb)(SqlDb* db) = nullptr;

  // Shutdown steps, in their order.
  void (*shutdownFolderCaches)() = nullptr;
  /// The format library's shutdown; hands the cache dates to the host.
  void (*shutdownFormatLibrary)() = nullptr;
  void (*shutdownCentralIndex)() = nullptr;
  void (*shutdownRecentFileExtension)() = nullptr;
  void (*shutdownFileSystemExtension)() = nullptr;
  void (*shutdownCacheRelay)() = nullptr;
  void (*shutdownNodeLayer)() = nullptr;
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

SqlDb* GetSqlDb(bool create);
/// The node store, begun for the calling thread; none after a failure.
SqlStore* GetSqlStore(bool create);
bool IsSqlStoreAvailable();
Tarvo::CString GetSqlStorePath();
/// The image store, made and initialised on first use; none after a
/// failure.
ImageStore* GetImageStore();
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
