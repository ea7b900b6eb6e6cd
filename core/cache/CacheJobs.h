//===- core/cache/CacheJobs.h - Background jobs of cache elements ---===//
//
// The controller's store-update and load-to-memory jobs
// (core/services/StoreUpdater.h, LoadToMemory.h) hold a cache element until
// they run or are cancelled, while the element's job slot holds the job:
// running, cancelling or closing the element breaks the pair. They reach
// the element (its WriteToStore and FinishLoadToMemory) through calls that
// InstallCacheElementJobCalls installs before the element makes its first
// job.
//
// CacheExporter is the queued export of one folder: run, it hands the
// folder, its nodes and its report-failures (force) flag to the
// controller's export worker and returns; the worker clears the element's
// job slot when the export has finished. Cancelled, it leaves its queue
// and, when the worker is exporting its folder, stops that export and
// waits until the worker has let the folder go.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CACHEJOBS_H
#define CORE_NODES_CACHE_CACHEJOBS_H

#include <atomic>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/services/ManagedJob.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class CacheElement;
class KelvraNode;

/// Job priority of a request priority: 1, 2 and 3 kept, others 0.
int32_t JobPriorityOf(int32_t requestPriority);

/// Installs the store-update and load-to-memory calls of cache elements;
/// the first call does it, later ones nothing. Any thread.
void InstallCacheElementJobCalls();

/// Takes every job out of the manager's queue and cancels it, so that no
/// job keeps its element (and the element its job) alive.
void CancelQueuedJobs(JobManager& manager);

class CacheExporter : public ManagedJob {
public:
  CacheExporter(const boost::shared_ptr<CacheElement>& element, int32_t priority,
                const std::vector<boost::shared_ptr<KelvraNode>>& nodes, JobManager* manager);
  void Run() override;
  void Cancel() override;
  void SetForce(bool force) { fForce.store(force); }
  bool GetForce() const { return fForce.load(); }

private:
  Tarvo::CMutex fLock;
  boost::shared_ptr<CacheElement> fElement;
  std::vector<boost::shared_ptr<KelvraNode>> fNodes;
  std::atomic<bool> fForce{false};
};

} // namespace KelvraCore

#endif
