//===- core/nodes/cache/CacheJobs.h - Background jobs of cache elements ---===//
//
// LoadToMemoryJob makes one element's file-backed thumbnail, preview or
// full-size image resident on a controller thread. It holds the element
// until it runs or is cancelled (the element's job slot holds the job), so
// the pair is broken by running, cancelling or closing the element.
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
#include "framework/runtime/CMutex.h"

namespace KelvraCore {

class CacheElement;
class KelvraNode;

/// Job priority of a request priority: 1, 2 and 3 kept, others 0.
int32_t JobPriorityOf(int32_t requestPriority);

class LoadToMemoryJob : public ManagedJob {
public:
  LoadToMemoryJob(const boost::shared_ptr<CacheElement>& element, int32_t kind, int32_t priority,
                  JobManager* manager);
  /// Takes the element out of the job and finishes its load.
  void Run() override;
  /// Empties the job and takes it out of its queue.
  void Cancel() override;
  int32_t GetInfosetKind() const { return fKind; }

private:
  boost::shared_ptr<CacheElement> TakeElement();

  Tarvo::CMutex fLock;
  boost::shared_ptr<CacheElement> fElement;
  int32_t fKind;
};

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
