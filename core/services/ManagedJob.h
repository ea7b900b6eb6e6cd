//===- core/services/ManagedJob.h - Background jobs and their managers ----===//
//
// The core cuts background work into jobs. A ManagedJob is an intrusively
// counted object (held through RCPtr) with a priority and a kind; a
// JobManager owns the queue of one family of jobs (ManagedJobQueue.h) and
// the controller threads ask the managers for the next job and run it.
// The queue, the requester and the running thread each hold their own
// reference, so a job outlives whichever of them lets go first.
//
// Priorities run 0 to 4, 4 the most urgent (the queue's ordering rules are
// in ManagedJobQueue.h). The kind is what a controller thread publishes as
// its current job while the job runs. Both are single words read and
// written atomically from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_MANAGEDJOB_H
#define CORE_SERVICES_MANAGEDJOB_H

#include <cstdint>

#include "framework/runtime/RCObject.h"

namespace KelvraCore {

class JobManager;

/// The kind a controller thread publishes while it runs no job; never the
/// kind of a job.
constexpr int32_t kNoJobKind = 8;
/// The kind of a metadata write job.
constexpr int32_t kMetadataWriteJobKind = 1;

class ManagedJob : public RCObject {
public:
  ~ManagedJob() override = default;

  // Work, on a controller thread --------------------------------------------
  /// Does the job's work; the running thread drops what it throws.
  virtual void Run() = 0;
  /// Abandons the job, usually by taking it out of its manager's queue; a
  /// job already run or cancelled does nothing.
  virtual void Cancel() = 0;

  // Priority and kind ----------------------------------------------------------
  /// Changing the priority of a queued job does not move it.
  virtual int32_t GetPriority() const { return __atomic_load_n(&fPriority, __ATOMIC_ACQUIRE); }
  virtual void SetPriority(int32_t priority) {
    __atomic_store_n(&fPriority, priority, __ATOMIC_RELEASE);
  }
  virtual int32_t GetKind() const { return __atomic_load_n(&fKind, __ATOMIC_ACQUIRE); }
  virtual void SetKind(int32_t kind) { __atomic_store_n(&fKind, kind, __ATOMIC_RELEASE); }

  /// The manager that queues this job (not owned).
  JobManager* GetManager() const { return fManager; }

protected:
  ManagedJob(int32_t priority, JobManager* manager, int32_t kind = 0)
      : fPriority(priority), fManager(manager), fKind(kind) {}

private:
  int32_t fPriority;
  JobManager* fManager;
  int32_t fKind;
};

using ManagedJobRef = RCPtr<ManagedJob>;

/// The manager of one family of jobs. Each concrete manager owns a
/// ManagedJobQueue and keeps this contract: GetNextJob removes and returns
/// the front job (or an empty reference); PeekNextJob returns it without
/// removing it; AddJob enqueues by priority and AddJobAtFront at the front,
/// both then waking the controller threads; RemoveJob removes every entry of
/// the job; HasJobs and GetJobCount report the queue; RemoveAllJobs empties
/// it. Lock order: the manager's own mutex before its queue's.
class JobManager {
public:
  JobManager() = default;
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;
  virtual ~JobManager() = default;

  virtual ManagedJobRef GetNextJob() = 0;
  virtual ManagedJobRef PeekNextJob() = 0;

  // The paused flag only informs the controller, which skips some paused
  // managers; it changes nothing inside the manager.
  virtual void Pause() { __atomic_store_n(&fPaused, true, __ATOMIC_RELEASE); }
  virtual void Resume() { __atomic_store_n(&fPaused, false, __ATOMIC_RELEASE); }
  virtual bool IsPaused() const { return __atomic_load_n(&fPaused, __ATOMIC_ACQUIRE); }

  virtual void AddJob(const ManagedJobRef& job, bool replace) = 0;
  virtual void AddJobAtFront(const ManagedJobRef& job) = 0;
  virtual void RemoveJob(const ManagedJobRef& job) = 0;
  virtual bool HasJobs() = 0;
  virtual int32_t GetJobCount() = 0;
  virtual void RemoveAllJobs() = 0;

private:
  bool fPaused = false;
};

} // namespace KelvraCore

#endif
