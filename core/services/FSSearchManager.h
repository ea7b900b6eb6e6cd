//===- core/services/FSSearchManager.h - The controller's search jobs -----===//
//
// FSSearchManager holds the file-system searches that the controller
// threads run: three queues, each with its own lock, served in the order
// cache searches, then operating-system searches, then synchronisation
// slices. A job names its queue through FSSearchJob::GetSearchQueue; any
// other job goes to the synchronisation queue. The three queues are never
// locked together.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FSSEARCHMANAGER_H
#define CORE_SERVICES_FSSEARCHMANAGER_H

#include <cstdint>

#include "core/services/ManagedJob.h"
#include "core/services/ManagedJobQueue.h"

namespace KelvraCore {

/// A search job: a cache search, a synchronisation slice or an
/// operating-system search.
class FSSearchJob : public ManagedJob {
public:
  enum SearchQueue { kSimpleQueue = 0, kSyncQueue = 1, kExternalQueue = 2 };
  virtual SearchQueue GetSearchQueue() const = 0;

protected:
  using ManagedJob::ManagedJob;
};

class FSSearchManager : public JobManager {
public:
  FSSearchManager() = default;

  /// Takes the job PeekNextJob names out of its queue.
  ManagedJobRef GetNextJob() override;
  /// The front of the simple queue, else of the external queue, else of
  /// the sync queue.
  ManagedJobRef PeekNextJob() override;
  /// Inserts by priority and wakes the controller threads.
  void AddJob(const ManagedJobRef& job, bool replace) override;
  void AddJobAtFront(const ManagedJobRef& job) override;
  /// No wake-up; a job not queued (running) is not there to remove.
  void RemoveJob(const ManagedJobRef& job) override;
  bool HasJobs() override;
  /// Cache searches and synchronisation slices; operating-system
  /// searches are not counted.
  int32_t GetJobCount() override;
  void RemoveAllJobs() override;

private:
  ManagedJobQueue& QueueOf(const ManagedJobRef& job);

  ManagedJobQueue fSimple;
  ManagedJobQueue fSync;
  ManagedJobQueue fExternal;
};

} // namespace KelvraCore

#endif
