//===- core/services/JobManagers.h - The controller's job managers --------===//
//
// The job managers the controller owns or creates on first request, each
// one family of jobs over its own ManagedJobQueue. This file holds them as
// far as the controller's scheduling uses them: the queue operations of
// the JobManager contract, the counts and tests the scheduling reads, and
// the process-wide pointers other code reaches them by. The jobs that fill
// them, and the rest of each manager, come with their own families.
//
//   LoadPixelsToMemoryManager  decoding cached renditions into memory
//   StoreUpdateManager         cache writes; counts the pending previews
//                              and full-size images that hold extraction
//                              back
//   CacheExportManager         folder cache exports; at most one at a time
//   FSCacheBuilderManager      cache building (created on first use)
//   CacheUpdateManager         optimisations of legacy folder caches, at
//                              most one job per cache; not scheduled (the
//                              first controller thread takes its jobs
//                              after cache building)
//   MetadataWriteJobManager    metadata writes, taken first by the first
//                              controller thread and never by the second;
//                              all at one priority, so run in queue order
//
// Every AddJob and AddJobAtFront ends by waking the controller threads,
// except where a manager says otherwise. Lock order: a manager's own mutex
// before its queue's.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_JOBMANAGERS_H
#define CORE_SERVICES_JOBMANAGERS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/services/ManagedJobQueue.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

/// The JobManager contract over one member queue; AddJob and AddJobAtFront
/// wake the controller threads.
class QueuedJobManager : public JobManager {
public:
  ManagedJobRef GetNextJob() override { return fQueue.PopFront(); }
  ManagedJobRef PeekNextJob() override { return fQueue.PeekFront(); }
  void AddJob(const ManagedJobRef& job, bool replace) override;
  void AddJobAtFront(const ManagedJobRef& job) override;
  void RemoveJob(const ManagedJobRef& job) override { fQueue.Remove(job); }
  bool HasJobs() override { return !fQueue.IsEmpty(); }
  int32_t GetJobCount() override { return fQueue.GetCount(); }
  void RemoveAllJobs() override { fQueue.Clear(); }

protected:
  ManagedJobQueue fQueue;
};

class LoadPixelsToMemoryManager : public QueuedJobManager {
public:
  /// As a queued manager's, waking only the thread that takes loads.
  void AddJob(const ManagedJobRef& job, bool replace) override;
  void AddJobAtFront(const ManagedJobRef& job) override;
};

class MetadataWriteJobManager : public QueuedJobManager {
public:
  /// The process-wide manager, made on first use (safely from any thread)
  /// and kept for the life of the process.
  static MetadataWriteJobManager* GetInstance();

  /// A job is queued or one that is not run inline is running; the user
  /// interface asks before it lets the user change what a pending write
  /// may overwrite.
  bool IsBusy();
  /// Set by a job's run (not an inline one) while it lasts.
  void SetRunning(bool running);

private:
  Tarvo::CMutex fLock; // guards fRunning; taken before the queue's
  bool fRunning = false;
};

class FSCacheBuilderManager : public QueuedJobManager {
public:
  virtual int32_t GetQueuedBuildCount() { return fQueue.GetCount(); }
};

class CacheExportWorker;

/// Owns the export worker (CacheJobAccess.h), made on the first export.
class CacheExportManager : public QueuedJobManager {
public:
  CacheExportManager();
  /// Runs Shutdown and drops the queued jobs.
  ~CacheExportManager() override;
  /// Asks a running export to stop, then sets the paused flag.
  void Pause() override;
  virtual void RemoveJobsBelowPriority(int32_t priority) { fQueue.RemoveJobsBelowPriority(priority); }
  virtual int32_t GetQueuedCount() { return fQueue.GetCount(); }
  /// Stops a running export, waits for it and deletes the worker; nothing
  /// while none has been made.
  virtual void Shutdown();
  /// The export thread is writing a folder's cache; false while none
  /// exists.
  bool IsExportBusy() const;
  bool IsExportThreadRunning() const;
  /// The worker, made through the installed calls when create is set and
  /// there is none; null without calls.
  CacheExportWorker* GetWorker(bool create);

private:
  mutable Tarvo::CMutex fWorkerLock; // guards the pointer, not the worker
  std::unique_ptr<CacheExportWorker> fWorker;
};

class StoreUpdateManager : public JobManager {
public:
  StoreUpdateManager() = default;
  /// Drops the queued jobs as RemoveAllJobs does.
  ~StoreUpdateManager() override;

  /// Pops the front job (the first ready one while held, see Hold); a
  /// queue left empty zeroes both counts.
  ManagedJobRef GetNextJob() override;
  ManagedJobRef PeekNextJob() override { return fQueue.PeekFront(); }
  void AddJob(const ManagedJobRef& job, bool replace) override;
  void AddJobAtFront(const ManagedJobRef& job) override;
  void RemoveJob(const ManagedJobRef& job) override;
  bool HasJobs() override;
  int32_t GetJobCount() override;
  /// Empties the queue and zeroes both counts. Each job taken out is
  /// cancelled, so it lets go of its element: an element holds its one job
  /// until the job runs, and a job dropped holding the element would keep
  /// both alive.
  void RemoveAllJobs() override;

  // Counts of updates still holding a preview (0x40) or full-size image
  // (0x100) to write; read without the lock.
  virtual int32_t GetPendingPreviewCount() const { return __atomic_load_n(&fPendingPreviews, __ATOMIC_ACQUIRE); }
  virtual int32_t GetPendingFullsizeCount() const { return __atomic_load_n(&fPendingFullsize, __ATOMIC_ACQUIRE); }
  virtual int32_t GetQueuedCount() { return GetJobCount(); }
  /// Runs every queued job on the calling thread, then zeroes both counts;
  /// throws Tarvo::CAbort (the rest left queued) once the global halt
  /// signal is raised.
  virtual void RunAllJobs();
  /// Runs the front job; true when another is queued (else both counts
  /// are zeroed).
  virtual bool RunNextJob();

  /// While a hold is on (holds nest), the update of a new record that
  /// waits for its item content (StoreUpdateCalls::recordWriteOf) keeps its
  /// place while the jobs behind it are taken, until its content is marked
  /// or RunNextJob or RunJobsExcept runs it; and the second controller
  /// thread is offered only the updates of existing records. So a folder
  /// walk's new records are written by the walk itself once the folder's
  /// children are handled (RunJobsExcept), 64 to a statement, each with its
  /// item content: were the second thread to write some of them, the two
  /// threads would only wait for each other's statements, and the walk for
  /// the second thread before it searches the folder.
  void Hold();
  void Release();
  bool IsHeld() const { return fHolds.load() > 0; }
  /// Whether the second thread may take an update now: any queued one,
  /// or while held an existing record's.
  bool HasReadyBatch();
  /// The update the second thread takes: the front one, or while held the
  /// first existing record's (none when there is none).
  ManagedJobRef GetNextOfferedJob();
  /// Runs the queued jobs on the calling thread until none is left or
  /// stop answers true, but those that keep answers true for: they leave
  /// the queue meanwhile (so that no update run here takes them with it)
  /// and go back to its front afterwards, in their order, also when a
  /// job throws. One queued while a job runs here is not taken either
  /// (GetNextJob, GetNextOfferedJob and RunNextJob pass it over on this
  /// thread), and is kept at the next look.
  void RunJobsExcept(const std::function<bool(const ManagedJobRef&)>& keep,
                     const std::function<bool()>& stop);

  /// What a cache element does under the manager mutex when it schedules
  /// an update that adds a preview or a full-size image not yet pending.
  void AddPendingCounts(bool preview, bool fullsize);
  /// The count minus 1 when it is above 0, else 0.
  void DropPendingPreview();
  void DropPendingFullsize();

private:
  void ZeroCountsLocked();
  /// The keep test of this manager's RunJobsExcept while it runs a job on
  /// the calling thread; null otherwise.
  const std::function<bool(const ManagedJobRef&)>* KeptHere() const;
  /// Wakes the workers for a queued job, unless none of them may take it.
  void WakeFor(const ManagedJobRef& job);

  ManagedJobQueue fQueue;
  std::atomic<int32_t> fHolds{0};
  int32_t fPendingPreviews = 0;
  int32_t fPendingFullsize = 0;
  Tarvo::CMutex fMutex;
};

class TFolderCache;

/// A job of the cache update manager: the optimisation of one legacy
/// folder cache (CacheOptimizer, in core/foldercache).
class CacheOptimizerJob : public ManagedJob {
public:
  /// The cache the job optimises.
  virtual TFolderCache* GetCache() const = 0;
  /// Reports the cache's folder to the cache database, as ReportFolder.
  virtual void ReportCacheFolder() = 0;

protected:
  using ManagedJob::ManagedJob;
};

/// Queues at most one optimizer per folder cache and hands them out in
/// order; the controller does not schedule it, and it accepts no job
/// through the generic interface. The controller's member is published as
/// the process-wide instance while it lives. Its destructor reports the
/// folder of every queued optimizer and waits until no other thread holds
/// the recent list of folder caches.
class CacheUpdateManager : public JobManager {
public:
  CacheUpdateManager();
  ~CacheUpdateManager() override;

  /// The live instance, or null.
  static CacheUpdateManager* Get();

  ManagedJobRef GetNextJob() override;
  /// Always empty.
  ManagedJobRef PeekNextJob() override;
  /// These three drop the job.
  void AddJob(const ManagedJobRef& job, bool replace) override;
  void AddJobAtFront(const ManagedJobRef& job) override;
  void RemoveJob(const ManagedJobRef& job) override;
  bool HasJobs() override;
  int32_t GetJobCount() override;
  void RemoveAllJobs() override;

  // Folder caches (defined with the folder cache, core/foldercache).
  /// Appends an optimizer of the cache unless one is queued.
  void QueueOptimizer(const RCPtr<TFolderCache>& cache);
  /// Sets the in-sync mark of the cache's folder in the cache database:
  /// not in sync the first time a cache object reports, in sync later.
  /// False when there is no database or the report failed.
  bool ReportFolder(TFolderCache& cache);

  bool HasOptimizerFor(const TFolderCache* cache);
  /// Removes the queued optimizer of the cache, if any.
  void CancelJobsFor(const TFolderCache* cache);

private:
  Tarvo::CMutex fMutex;
  std::vector<ManagedJobRef> fJobs;
};

/// What the update manager's destructor calls to wait until no other
/// thread holds the recent list of folder caches; set by that list.
void SetCacheUpdateShutdownWait(void (*wait)());

} // namespace KelvraCore

#endif
