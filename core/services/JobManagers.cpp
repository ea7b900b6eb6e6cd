//===- core/services/JobManagers.cpp - The controller's job managers ------===//

#include "core/services/JobManagers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "core/services/CacheJobAccess.h"
#include "core/services/KelvraController.h"
#include "core/services/StoreUpdater.h"
#include "framework/support/CException.h"

namespace KelvraCore {

namespace {

// Without a controller nothing is woken, and the job just added stays in its queue.
void Wake() {
  if (KelvraController* controller = GetKelvraController())
    controller->WakeThreads();
}

void WakeLoadThread() {
  if (KelvraController* controller = GetKelvraController())
    controller->WakeLoadThread();
}

// Set by the constructor and cleared by the destructor, so Get answers null before the manager is
// made and after it is gone.
std::atomic<CacheUpdateManager*> gCacheUpdateManager{nullptr};

} // namespace

// QueuedJobManager ------------------------------------------------------------

void QueuedJobManager::AddJob(const ManagedJobRef& job, bool replace) {
  // The job is queued before the wake; the other way round, a thread could wake, find the queue
  // empty and sleep again with the job waiting.
  fQueue.Enqueue(job, replace);
  Wake();
}

void QueuedJobManager::AddJobAtFront(const ManagedJobRef& job) {
  fQueue.PushFront(job);
  Wake();
}

// LoadPixelsToMemoryManager -------------------------------------------------------

void LoadPixelsToMemoryManager::AddJob(const ManagedJobRef& job, bool replace) {
  fQueue.Enqueue(job, replace);
  WakeLoadThread();
}

void LoadPixelsToMemoryManager::AddJobAtFront(const ManagedJobRef& job) {
  fQueue.PushFront(job);
  WakeLoadThread();
}

// MetadataWriteJobManager ----------------------------------------------------------

MetadataWriteJobManager* MetadataWriteJobManager::GetInstance() {
  // Made on first use and never deleted, so the pointer stays valid for code that still runs while
  // the process exits.
  static MetadataWriteJobManager* const sInstance = new MetadataWriteJobManager();
  return sInstance;
}

bool MetadataWriteJobManager::IsBusy() {
  Tarvo::CMutexLocker lock(fLock);
  // A job that was taken off the queue no longer counts in HasJobs; fRunning covers the time until
  // it has finished.
  return fRunning || HasJobs();
}

void MetadataWriteJobManager::SetRunning(bool running) {
  Tarvo::CMutexLocker lock(fLock);
  fRunning = running;
}

// CacheExportManager ---------------------------------------------------------------

CacheExportManager::CacheExportManager() = default;

CacheExportManager::~CacheExportManager() {
  // The worker goes first because its callback uses this manager and asks HasJobs; only then is
  // the queue emptied.
  Shutdown();
  fQueue.Clear();
}

void CacheExportManager::Pause() {
  {
    Tarvo::CMutexLocker lock(fWorkerLock);
    // The cancel is only requested, not waited for, and the worker is kept for later use.
    if (fWorker)
      fWorker->RequestCancel();
  }
  JobManager::Pause();
}

void CacheExportManager::Shutdown() {
  std::unique_ptr<CacheExportWorker> worker;
  {
    Tarvo::CMutexLocker lock(fWorkerLock);
    // The worker is taken out of the field under the lock but waited for outside it, so
    // IsExportBusy and the other callers are not blocked meanwhile. They see no worker from here
    // on.
    worker.swap(fWorker);
  }
  if (!worker)
    return;
  if (worker->IsRunning()) {
    worker->RequestCancel();
    // There is no time limit: a worker that does not answer the cancel keeps the caller here. It
    // is destroyed on return, once it has stopped.
    while (worker->IsRunning())
      std::this_thread::yield();
  }
}

bool CacheExportManager::IsExportBusy() const {
  Tarvo::CMutexLocker lock(fWorkerLock);
  return fWorker && fWorker->IsBusy();
}

bool CacheExportManager::IsExportThreadRunning() const {
  Tarvo::CMutexLocker lock(fWorkerLock);
  return fWorker && fWorker->IsRunning();
}

CacheExportWorker* CacheExportManager::GetWorker(bool create) {
  Tarvo::CMutexLocker lock(fWorkerLock);
  // Made on the first request with create set, and null as long as no makeWorker is installed. The
  // callback captures this manager, so the worker must not outlive it. The manager keeps ownership
  // of the pointer it returns, which is good only until Shutdown.
  if (!fWorker && create && GetCacheExportCalls().makeWorker)
    fWorker.reset(GetCacheExportCalls().makeWorker([this] {
      if (HasJobs())
        Wake();
    }));
  return fWorker.get();
}

// StoreUpdateManager ---------------------------------------------------------------

void StoreUpdateManager::ZeroCountsLocked() {
  // The caller holds fMutex, so no add or drop of a pending count can fall between the two stores.
  __atomic_store_n(&fPendingPreviews, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&fPendingFullsize, 0, __ATOMIC_RELEASE);
}

namespace {
/// What the job writes (an update of an existing record for any job but
/// a store update).
StoreUpdateCalls::RecordWrite WriteOf(const ManagedJobRef& job) {
  // A missing hook, a job of another type and an updater without an element all give kExisting, so
  // a hold does not keep such jobs back.
  const auto writeOf = GetStoreUpdateCalls().recordWriteOf;
  auto* update = dynamic_cast<StoreUpdater*>(job.get());
  const boost::shared_ptr<CacheElement> element = writeOf && update ? update->GetElement() : nullptr;
  return element ? writeOf(element) : StoreUpdateCalls::RecordWrite::kExisting;
}
} // namespace

namespace {
/// The manager whose RunJobsExcept runs on this thread, and the jobs it
/// keeps: a job queued while one of its jobs runs is kept out of that job's
/// batch too.
thread_local const StoreUpdateManager* tExceptManager = nullptr;
thread_local const std::function<bool(const ManagedJobRef&)>* tExceptKeep = nullptr;
} // namespace

// The manager is compared too, so a filter set for one manager does not touch the queue of
// another; other threads see no filter.
const std::function<bool(const ManagedJobRef&)>* StoreUpdateManager::KeptHere() const {
  return tExceptManager == this ? tExceptKeep : nullptr;
}

ManagedJobRef StoreUpdateManager::GetNextJob() {
  Tarvo::CMutexLocker lock(fMutex);
  const bool held = IsHeld();
  const auto* keep = KeptHere();
  // A job that may not be taken stays in its place. During a hold, a queue of A (kNewWaiting) and
  // B (kExisting) gives B and keeps A. Only kNewWaiting is turned away here, while
  // GetNextOfferedJob takes nothing but kExisting.
  ManagedJobRef job = held || keep ? fQueue.PopFirstPassing([held, keep](const ManagedJobRef& j) {
    return !(keep && (*keep)(j)) && !(held && WriteOf(j) == StoreUpdateCalls::RecordWrite::kNewWaiting);
  })
                                   : fQueue.PopFront();
  // Pending counts describe queued work, so they start again from zero whenever the queue runs
  // empty.
  if (fQueue.IsEmpty())
    ZeroCountsLocked();
  return job;
}

void StoreUpdateManager::WakeFor(const ManagedJobRef& job) {
  // No worker takes a held walk's new record waiting for its item content
  // (the walk writes it); woken for each item the walk lists, the second
  // thread would only look and sleep again. The hold's release wakes them
  // for whatever is left. The hold is read after the job was queued, and
  // Release reads the queue after it ends the hold: one of them wakes.
  if (IsHeld() && WriteOf(job) == StoreUpdateCalls::RecordWrite::kNewWaiting) {
    if (KelvraController* controller = GetKelvraController())
      controller->NoteJobQueuedForLater();
    return;
  }
  Wake();
}

void StoreUpdateManager::AddJob(const ManagedJobRef& job, bool replace) {
  fQueue.Enqueue(job, replace);
  WakeFor(job);
}

void StoreUpdateManager::AddJobAtFront(const ManagedJobRef& job) {
  fQueue.PushFront(job);
  WakeFor(job);
}

void StoreUpdateManager::RemoveJob(const ManagedJobRef& job) {
  Tarvo::CMutexLocker lock(fMutex);
  fQueue.Remove(job);
  if (fQueue.IsEmpty())
    ZeroCountsLocked();
}

bool StoreUpdateManager::HasJobs() {
  Tarvo::CMutexLocker lock(fMutex);
  return !fQueue.IsEmpty();
}

int32_t StoreUpdateManager::GetJobCount() {
  Tarvo::CMutexLocker lock(fMutex);
  return fQueue.GetCount();
}

StoreUpdateManager::~StoreUpdateManager() { RemoveAllJobs(); }

void StoreUpdateManager::RemoveAllJobs() {
  // The references keep the jobs alive between leaving the queue and being cancelled.
  std::vector<ManagedJobRef> dropped;
  {
    Tarvo::CMutexLocker lock(fMutex);
    for (ManagedJobRef job = fQueue.PopFront(); job; job = fQueue.PopFront())
      dropped.push_back(job);
    ZeroCountsLocked();
  }
  // Outside the lock: a job's cancel leaves the queue through RemoveJob.
  for (const ManagedJobRef& job : dropped)
    job->Cancel();
}

void StoreUpdateManager::RunAllJobs() {
  // Neither a hold nor a filter is looked at here, and jobs queued by a running job are run as
  // well.
  for (ManagedJobRef job = fQueue.PopFront(); job; job = fQueue.PopFront()) {
    job->Run();
    // Halting is checked after each job; the jobs behind it then stay queued and the counts stay
    // as they are.
    if (KelvraCommon::GlobalHaltSignal::fHalted.load())
      throw Tarvo::CAbort(true, false);
  }
  Tarvo::CMutexLocker lock(fMutex);
  ZeroCountsLocked();
}

bool StoreUpdateManager::RunNextJob() {
  bool more = false;
  const auto* keep = KeptHere();
  if (ManagedJobRef job = keep ? fQueue.PopFirstPassing([keep](const ManagedJobRef& j) { return !(*keep)(j); })
                               : fQueue.PopFront()) {
    // Run is called without fMutex, so the job can take further jobs from this manager or remove
    // some. A hold does not stop this method.
    job->Run();
    more = bool(fQueue.PeekFront());
  }
  if (!more) {
    Tarvo::CMutexLocker lock(fMutex);
    ZeroCountsLocked();
  }
  return more;
}

void StoreUpdateManager::Hold() { fHolds.fetch_add(1); }

namespace {
bool IsExistingWrite(const ManagedJobRef& job) {
  return WriteOf(job) == StoreUpdateCalls::RecordWrite::kExisting;
}
} // namespace

// Without a hold this is true even for an empty queue, so the caller must still expect
// GetNextOfferedJob to return nothing. During a hold one kExisting job is enough.
bool StoreUpdateManager::HasReadyBatch() {
  if (!IsHeld())
    return true;
  Tarvo::CMutexLocker lock(fMutex);
  return fQueue.CountPassing(IsExistingWrite, 1) > 0;
}

ManagedJobRef StoreUpdateManager::GetNextOfferedJob() {
  Tarvo::CMutexLocker lock(fMutex);
  ManagedJobRef job;
  if (const auto* keep = KeptHere())
    job = fQueue.PopFirstPassing(
        [this, keep](const ManagedJobRef& j) { return !(*keep)(j) && (!IsHeld() || IsExistingWrite(j)); });
  else
    job = IsHeld() ? fQueue.PopFirstPassing(IsExistingWrite) : fQueue.PopFront();
  if (fQueue.IsEmpty())
    ZeroCountsLocked();
  return job;
}

void StoreUpdateManager::Release() {
  // Holds nest, and fetch_sub returns the earlier value: with two holds the first release sees 2
  // and wakes nobody, the second sees 1 and wakes the threads if jobs are left.
  if (fHolds.fetch_sub(1) == 1 && HasJobs())
    Wake();
}

void StoreUpdateManager::RunJobsExcept(const std::function<bool(const ManagedJobRef&)>& keep,
                                       const std::function<bool()>& stop) {
  std::vector<ManagedJobRef> kept;
  struct PutBack {
    StoreUpdateManager& manager;
    std::vector<ManagedJobRef>& kept;
    // Runs on every way out, including an exception from a job. Pushing in reverse restores the
    // order: kept A, B is pushed as B, then A, and A is in front again.
    ~PutBack() {
      for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        manager.fQueue.PushFront(*it);
    }
  } putBack{*this, kept};
  while (!stop()) {
    // Jobs queued while the last one ran are sorted too.
    {
      Tarvo::CMutexLocker lock(fMutex);
      std::vector<ManagedJobRef> others;
      // The whole queue is split in two: K1, O1, K2, O2 becomes kept K1, K2 and others O1, O2. The
      // others go back in reverse so that O1 is run next.
      for (ManagedJobRef job = fQueue.PopFront(); job; job = fQueue.PopFront())
        (keep(job) ? kept : others).push_back(job);
      for (auto it = others.rbegin(); it != others.rend(); ++it)
        fQueue.PushFront(*it);
      if (others.empty())
        return;
    }
    // A kept job queued while this one runs stays out of its batch.
    struct Keeping {
      // These read the outer values before they are overwritten below, so a nested call on the
      // same thread gives the outer call its filter back, even after an exception.
      const StoreUpdateManager* manager = tExceptManager;
      const std::function<bool(const ManagedJobRef&)>* keep = tExceptKeep;
      ~Keeping() {
        tExceptManager = manager;
        tExceptKeep = keep;
      }
    } keeping;
    tExceptManager = this;
    tExceptKeep = &keep;
    RunNextJob();
  }
}

void StoreUpdateManager::AddPendingCounts(bool preview, bool fullsize) {
  Tarvo::CMutexLocker lock(fMutex);
  if (preview)
    __atomic_add_fetch(&fPendingPreviews, 1, __ATOMIC_ACQ_REL);
  if (fullsize)
    __atomic_add_fetch(&fPendingFullsize, 1, __ATOMIC_ACQ_REL);
}

void StoreUpdateManager::DropPendingPreview() {
  Tarvo::CMutexLocker lock(fMutex);
  // The count may already be zero when a job reports: GetNextJob takes the last job, the counts
  // are cleared, and the job's later drop must leave 0, not -1. Load and store are separate steps,
  // so fMutex is needed.
  const int32_t n = __atomic_load_n(&fPendingPreviews, __ATOMIC_ACQUIRE);
  __atomic_store_n(&fPendingPreviews, n > 0 ? n - 1 : 0, __ATOMIC_RELEASE);
}

void StoreUpdateManager::DropPendingFullsize() {
  Tarvo::CMutexLocker lock(fMutex);
  const int32_t n = __atomic_load_n(&fPendingFullsize, __ATOMIC_ACQUIRE);
  __atomic_store_n(&fPendingFullsize, n > 0 ? n - 1 : 0, __ATOMIC_RELEASE);
}

// CacheUpdateManager ------------------------------------------------------------------

static std::atomic<void (*)()> gCacheUpdateShutdownWait{nullptr};

void SetCacheUpdateShutdownWait(void (*wait)()) { gCacheUpdateShutdownWait.store(wait); }

CacheUpdateManager::CacheUpdateManager() { gCacheUpdateManager.store(this); }

CacheUpdateManager::~CacheUpdateManager() {
  std::vector<ManagedJobRef> jobs;
  {
    // A copy is walked so that the reports run without the lock; its references keep the jobs
    // alive.
    Tarvo::CMutexLocker lock(fMutex);
    jobs = fJobs;
  }
  for (const ManagedJobRef& job : jobs) {
    // An exception must not leave the destructor, and one failed report must not stop the next.
    try {
      static_cast<CacheOptimizerJob*>(job.get())->ReportCacheFolder();
    } catch (...) {
    }
  }
  // The wait comes before the manager is unregistered, so Get still finds it during the wait.
  if (void (*wait)() = gCacheUpdateShutdownWait.load())
    wait();
  CacheUpdateManager* self = this;
  // Cleared only if it still points here; a manager made later stays registered. The exchange may
  // overwrite its first argument, hence the local copy.
  gCacheUpdateManager.compare_exchange_strong(self, nullptr);
  Tarvo::CMutexLocker lock(fMutex);
  fJobs.clear();
}

CacheUpdateManager* CacheUpdateManager::Get() { return gCacheUpdateManager.load(); }

ManagedJobRef CacheUpdateManager::GetNextJob() {
  Tarvo::CMutexLocker lock(fMutex);
  if (fJobs.empty())
    return ManagedJobRef();
  ManagedJobRef job = fJobs.front();
  fJobs.erase(fJobs.begin());
  return job;
}

// Empty even when jobs wait, so HasJobs is the test to use.
ManagedJobRef CacheUpdateManager::PeekNextJob() { return ManagedJobRef(); }

// Jobs passed in here are ignored and do not enter fJobs.
void CacheUpdateManager::AddJob(const ManagedJobRef&, bool) {}

void CacheUpdateManager::AddJobAtFront(const ManagedJobRef&) {}

void CacheUpdateManager::RemoveJob(const ManagedJobRef&) {}

bool CacheUpdateManager::HasJobs() {
  Tarvo::CMutexLocker lock(fMutex);
  return !fJobs.empty();
}

int32_t CacheUpdateManager::GetJobCount() {
  Tarvo::CMutexLocker lock(fMutex);
  return int32_t(fJobs.size());
}

void CacheUpdateManager::RemoveAllJobs() {
  Tarvo::CMutexLocker lock(fMutex);
  // The jobs are dropped without a call to Cancel, unlike in StoreUpdateManager.
  fJobs.clear();
}

bool CacheUpdateManager::HasOptimizerFor(const TFolderCache* cache) {
  // Only waiting jobs are searched; one already handed out by GetNextJob is not found.
  Tarvo::CMutexLocker lock(fMutex);
  for (const ManagedJobRef& job : fJobs)
    if (static_cast<CacheOptimizerJob*>(job.get())->GetCache() == cache)
      return true;
  return false;
}

void CacheUpdateManager::CancelJobsFor(const TFolderCache* cache) {
  Tarvo::CMutexLocker lock(fMutex);
  // Removes every waiting job of this cache and keeps the order of the rest. A job already handed
  // out runs on.
  fJobs.erase(std::remove_if(fJobs.begin(), fJobs.end(),
                             [cache](const ManagedJobRef& job) {
                               return static_cast<CacheOptimizerJob*>(job.get())->GetCache() == cache;
                             }),
              fJobs.end());
}

} // namespace KelvraCore
