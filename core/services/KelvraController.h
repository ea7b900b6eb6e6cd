//===- core/services/KelvraController.h - The scheduler of background work ===//
//
// KelvraController owns the core's job managers and one or two worker
// threads (KelvraControllerThread). A worker with nothing to do sleeps on
// its own event; whoever queues a job wakes both (WakeThreads), a load into
// memory only the thread that takes it (WakeLoadThread); a woken
// worker asks GetNextJob, which walks the managers in a fixed order:
//
//   second thread   loads into memory; then store updates (when none is
//                   left it wakes the first thread and sleeps)
//   only thread     loads into memory; then as the first thread, also
//                   writing store updates itself
//   first thread    metadata writes; extraction of priority 2 to 4 (a
//                   candidate of priority 3 or less waits up to 2 s while
//                   more than 1,000 store updates, 25 previews or 5
//                   full-size images are pending); file-system searches;
//                   extraction of priority 0 and 1; then, only while no
//                   store update is queued, one cache export at a time and
//                   cache building.
//
// The controller also halts and resumes its workers around work that must
// not race with them (halting raises KelvraCommon::GlobalHaltSignal, which
// running jobs poll), pauses single components, counts pending work, lets
// a worker have pixels made on the main thread, and shuts down in order.
//
// Threads: the main thread constructs, starts, halts, resumes, shuts down
// and destroys; any thread queues jobs and asks counts. Busy, the current
// job kind, the halted and shutting-down flags are atomics; each worker's
// halted and stop flags change under its mutex and each change signals its
// event. The first creation of a manager is serialised. Main-thread
// requests are served one at a time.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_KELVRACONTROLLER_H
#define CORE_SERVICES_KELVRACONTROLLER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/ZFileSpec.h"
#include "core/services/DbSearchManager.h"
#include "core/services/ExtractionManager.h"
#include "core/services/JobManagers.h"
#include "core/services/FSSearchManager.h"
#include "core/services/SignalEvent.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {

class KelvraController;

/// A worker's request for pixels that only the main thread can make.
struct MainThreadPixelRequest {
  enum : int32_t { kMakeWithMediaLibrary = 1 };
  enum : int32_t { kNotStarted = 0, kRunning = 1, kDone = 2 };
  int32_t kind = kMakeWithMediaLibrary;
  ZFileSpec file;
  int32_t state = kNotStarted;
  Velmira::PixelsPtr result;
};

class KelvraControllerThread : public Tarvo::CThread {
public:
  explicit KelvraControllerThread(KelvraController* owner) : fOwner(owner) {}
  ~KelvraControllerThread() override;

  long Run() override;

  // In slot order, after the CThread operations
  virtual void OnThreadStart();
  virtual void OnThreadEnd();
  /// The thread has a task.
  virtual bool IsStarted() const { return HasTask(); }
  virtual bool IsBusy() const { return fBusy.load(); }
  /// The running job's kind; kNoJobKind when none.
  virtual int32_t GetCurrentJobKind() const { return fCurrentJobKind.load(); }

  /// Its own halt, or its controller's from the moment a halt is asked.
  bool IsHalted() const;

private:
  friend class KelvraController;

  /// The next job, or empty when stop is requested. The thread counts as
  /// busy while it takes a job and while the job it answers runs, so a
  /// halt that has waited for idle threads starts nothing after it.
  ManagedJobRef WaitForJob();

  KelvraController* fOwner;
  std::atomic<bool> fBusy{false};
  std::atomic<bool> fHalted{false};
  std::atomic<bool> fStopRequested{false};
  Tarvo::CMutex fMutex; // orders changes of halted and stop requested
  SignalEvent fWakeEvent;
  std::atomic<int32_t> fCurrentJobKind{kNoJobKind};
};

class KelvraController final {
public:
  /// Creates the threads (not started): one, and a second at a lower
  /// weight when the system reports two or more processors.
  KelvraController();
  /// The same for a given processor count.
  explicit KelvraController(uint32_t processorCount);
  /// Runs after Shutdown: deletes the managers and the threads.
  ~KelvraController();
  KelvraController(const KelvraController&) = delete;
  KelvraController& operator=(const KelvraController&) = delete;

  /// Once: starts the threads with 512 KB stacks.
  void StartThreads();

  // In slot order
  /// The scheduling policy for the calling worker; empty when nothing is
  /// to be done now.
  virtual ManagedJobRef GetNextJob(KelvraControllerThread* thread);
  virtual void Shutdown();
  virtual bool IsShuttingDown() const { return fShuttingDown.load(); }
  virtual void HaltThreads();
  virtual void ResumeThreads();
  virtual bool AreThreadsHalted() const { return fThreadsHalted.load(); }
  virtual NewExtractionManager* GetNewExtractionManager();
  virtual StoreUpdateManager* GetStoreUpdateManager();
  virtual CacheExportManager* GetCacheExportManager();
  virtual FSSearchManager* GetFSSearchManager();
  virtual FSCacheBuilderManager* GetFSCacheBuilderManager();
  virtual LoadPixelsToMemoryManager* GetLoadPixelsToMemoryManager();
  /// True at once when shutting down; otherwise waits on the controller
  /// event and answers the shutting-down flag.
  virtual bool WaitForSignal();
  virtual void WaitUntilIdle();
  virtual void WakeThreads();
  /// For a job queued that no worker may take yet: the workers sleep on,
  /// and the observer of queued jobs hears of it as from WakeThreads.
  virtual void NoteJobQueuedForLater();
  virtual bool AreThreadsRunning() const;
  virtual bool IsBusy() const;
  virtual bool IsSecondThreadBusy() const;
  /// The first thread's job kind; kNoJobKind when it is not busy.
  virtual int32_t GetCurrentJobKind() const;
  /// See the table in the source; other kinds answer 0.
  virtual int32_t GetPendingJobCount(int32_t kind);

  // Main-thread requests
  /// On a worker: has the main thread serve the request and moves the
  /// result into it. Throws Tarvo::CAbort when the controller halts or
  /// shuts down first (also while waiting for an earlier request).
  void RunOnMainThread(MainThreadPixelRequest& request);
  /// On the main thread, when the application receives core message 9.
  void ServeMainThreadRequest();

  CacheUpdateManager& GetCacheUpdateManager() { return fCacheUpdateManager; }
  DbSearchManager& GetDbSearchManager() { return fDbSearchManager; }
  KelvraControllerThread* FirstThread() const { return fFirstThread.get(); }
  KelvraControllerThread* SecondThread() const { return fSecondThread.get(); }

  /// Counts a store update handed out (also one a running update takes to
  /// write with its own); every tenth runs the cache volume space test.
  void CountStoreUpdateJob();
  /// For a load into memory queued: wakes only the thread that takes
  /// loads (the second, else the only one; the first never does beside a
  /// second), counted and heard of by the observer as WakeThreads.
  void WakeLoadThread();
  /// How many times the workers were woken for new work (WakeThreads and
  /// WakeLoadThread).
  uint64_t WakeCount() const { return fWakes.load(); }

private:
  template <typename T> T* GetOrMake(std::atomic<T*>& slot);
  ManagedJobRef NextJobForFirstThread(bool onlyThread);
  void WakeRequestWaiters();

  std::unique_ptr<KelvraControllerThread> fFirstThread;
  std::unique_ptr<KelvraControllerThread> fSecondThread;
  std::atomic<bool> fShuttingDown{false};
  std::atomic<bool> fThreadsHalted{false};
  std::atomic<uint64_t> fWakes{0};
  CacheUpdateManager fCacheUpdateManager;
  std::atomic<FSCacheBuilderManager*> fCacheBuilderManager{nullptr};
  DbSearchManager fDbSearchManager;
  std::atomic<NewExtractionManager*> fExtractionManager{nullptr};
  std::atomic<StoreUpdateManager*> fStoreUpdateManager{nullptr};
  std::atomic<FSSearchManager*> fFSSearchManager{nullptr};
  std::atomic<CacheExportManager*> fCacheExportManager{nullptr};
  std::atomic<LoadPixelsToMemoryManager*> fLoadToMemoryManager{nullptr};
  bool fThreadsStarted = false;
  SignalEvent fControllerEvent;
  std::mutex fManagerCreation;

  // The one request slot: who holds it, and the controller's copy of the
  // request. fRequestMutex guards everything below.
  std::mutex fRequestMutex;
  std::condition_variable fSlotFree;
  bool fSlotTaken = false;
  uint64_t fRequestSerial = 0;
  MainThreadPixelRequest fRequest;
  std::atomic<bool> fRequestPending{false};
};

// Process-wide access -----------------------------------------------------------
/// The controller; null before start-up and after shutdown.
KelvraController* GetKelvraController();
/// Core start-up publishes the controller and shutdown clears it.
void SetKelvraController(KelvraController* controller);

/// True on the first controller thread (the only one on one processor).
bool IsControllerThread();
/// True while background work must give up: the global halt flag is
/// raised, or the controller's threads are halted or shutting down.
bool IsHaltRequested();
int32_t GetPendingJobCount(int32_t kind);
/// Called, on the queuing thread, each time the threads are woken for new
/// work (at most one observer; null removes it).
void SetJobsQueuedObserver(void (*observer)());
int32_t GetCurrentJobKind();
bool IsControllerBusy();
/// Components: 0 the worker threads, 1 the extraction manager, 2 the store
/// update manager.
bool IsCoreComponentPaused(int32_t component);
void HaltCoreComponent(int32_t component);
/// Resumes the component, then wakes the threads whatever it was.
void ResumeCoreComponent(int32_t component);
/// Drops the queued cache exports below priority 3.
void DropQueuedExportJobs();
void ServeMainThreadRequest();
/// Replaces a file path by another in all hand-made collections.
void RenamePathInCollections(const Tarvo::CString& oldPath, const Tarvo::CString& newPath);
/// Has every linked-files container list its members again.
void InvalidateLinkedFilesContainers();

// Scoped halts and pauses ---------------------------------------------------------
/// Halts the worker threads for the scope, unless they are halted already,
/// there is no controller, or the caller is the first controller thread;
/// so scopes nest and a controller thread never halts itself.
class CHaltWorkerThreads {
public:
  explicit CHaltWorkerThreads(bool halt = true);
  ~CHaltWorkerThreads();
  CHaltWorkerThreads(const CHaltWorkerThreads&) = delete;
  CHaltWorkerThreads& operator=(const CHaltWorkerThreads&) = delete;

private:
  bool fHalted = false;
};

/// Pauses one component for the scope, unconditionally; main thread.
class CHaltKelvraCoreComponent {
public:
  explicit CHaltKelvraCoreComponent(int32_t component) : fComponent(component) {
    HaltCoreComponent(component);
  }
  ~CHaltKelvraCoreComponent() { ResumeCoreComponent(fComponent); }
  CHaltKelvraCoreComponent(const CHaltKelvraCoreComponent&) = delete;
  CHaltKelvraCoreComponent& operator=(const CHaltKelvraCoreComponent&) = delete;

private:
  int32_t fComponent;
};

/// Pauses the threads of all hand-made collections for the scope.
class PauseArbitraryCollectionThreadScope {
public:
  PauseArbitraryCollectionThreadScope();
  ~PauseArbitraryCollectionThreadScope();
  PauseArbitraryCollectionThreadScope(const PauseArbitraryCollectionThreadScope&) = delete;
  PauseArbitraryCollectionThreadScope& operator=(const PauseArbitraryCollectionThreadScope&) = delete;
};

} // namespace KelvraCore

#endif
