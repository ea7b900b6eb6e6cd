//===- core/services/CacheJobAccess.h - Cache export and build jobs --------===//
//
// What the layers above reach of the controller's cache-export and
// cache-building managers without seeing the controller: the export
// worker, and the queue of cache builders.
//
// The export worker writes one folder's hidden cache pair at a time on its
// own thread. The export itself lives in a layer above this one, so the
// worker comes through CacheExportCalls, which that layer installs
// (RegisterCacheExportWorker); the controller's CacheExportManager makes
// it on the first export and owns it.
//
// Threads: any thread. The calls answer nothing while there is no
// controller.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEJOBACCESS_H
#define CORE_SERVICES_CACHEJOBACCESS_H

#include <cstdint>
#include <functional>
#include <list>

#include <boost/shared_ptr.hpp>

#include "core/services/ManagedJob.h"

namespace KelvraCore {

class CacheElement;
class KelvraNode;

/// The thread that exports one folder's cache at a time.
class CacheExportWorker {
public:
  virtual ~CacheExportWorker() = default;

  /// Hands over one export (nodes empty: all the folder's children) and
  /// starts it, setting the busy flag; throws when it cannot start (the
  /// busy flag is then clear again).
  virtual void StartExport(const boost::shared_ptr<CacheElement>& element,
                           const std::list<boost::shared_ptr<KelvraNode>>& nodes,
                           bool reportFailures) = 0;
  /// The running export stops at its next check.
  virtual void RequestCancel() = 0;
  virtual bool IsRunning() const = 0;
  /// Set from StartExport until the export has finished and cleaned up.
  virtual bool IsBusy() const = 0;
  /// The folder being exported; empty when idle.
  virtual boost::shared_ptr<CacheElement> GetElement() const = 0;
};

struct CacheExportCalls {
  /// A new worker; finished runs on the worker after each export.
  CacheExportWorker* (*makeWorker)(std::function<void()> finished) = nullptr;
};
const CacheExportCalls& GetCacheExportCalls();
void SetCacheExportCalls(const CacheExportCalls& calls);

/// The controller's export worker, made first when create is set; null
/// without a controller or without installed calls.
CacheExportWorker* GetCacheExportWorker(bool create);

/// The controller's queue of cache builders (queueing wakes the threads);
/// nothing without a controller.
void QueueCacheBuilder(const ManagedJobRef& job, bool replace);
void RemoveCacheBuilder(const ManagedJobRef& job);
int32_t GetQueuedCacheBuildCount();
/// The controller's cache-builder manager, or null.
JobManager* GetCacheBuilderJobManager();

} // namespace KelvraCore

#endif
