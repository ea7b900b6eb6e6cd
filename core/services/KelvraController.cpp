//===- core/services/KelvraController.cpp - The scheduler of background work ===//

#include "core/services/KelvraController.h"

#include <sched.h>

#include <exception>
#include <string>
#include <thread>

#include "common/GlobalHaltSignal.h"
#include "core/services/CoreSettings.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/FormatLibraryCalls.h"
#include "framework/support/CException.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/sys/PlatSys.h"

namespace KelvraCore {

namespace {

constexpr unsigned long kControllerStackSize = 0x80000; // 512 KB
// The store backlog above which extraction of priority 3 or less waits.
constexpr int32_t kMaxQueuedStoreUpdates = 1000;
// Both pending limits are tested with "greater than": 25 pending previews or 5 full-size images
// still pass, the 26th or the 6th makes the backlog heavy.
constexpr int32_t kMaxPendingPreviews = 25;
constexpr int32_t kMaxPendingFullsize = 5;
// The longest the first thread polls for the backlog to ease before it gives up that round without
// a job.
constexpr double kThrottleSeconds = 2.0;

// Null until SetKelvraController publishes a controller. The free functions that reach the
// controller through it treat null as nothing to do, or answer false, 0 or kNoJobKind.
std::atomic<KelvraController*> gController{nullptr};
// A default id belongs to no running thread, so IsControllerThread is false until the first thread
// has started, and again once the controller is destroyed.
std::atomic<std::thread::id> gFirstThreadId{std::thread::id()};
std::atomic<uint32_t> gStoreUpdateJobsHandedOut{0};

void YieldProcessor() { sched_yield(); }

} // namespace

// KelvraControllerThread --------------------------------------------------------------

KelvraControllerThread::~KelvraControllerThread() {
  // Normally the controller's Shutdown has ended the task already; a body
  // still running is asked to stop and waited for.
  {
    Tarvo::CMutexLocker lock(fMutex);
    fStopRequested.store(true);
  }
  fWakeEvent.Signal();
  if (HasTask())
    Terminate(0, true);
}

// Two flags are joined here: the thread's own and the controller-wide one. Either is enough to
// hold the thread, so both must be down before it takes jobs again.
bool KelvraControllerThread::IsHalted() const { return fHalted.load() || fOwner->AreThreadsHalted(); }

// Runs on the new thread itself, which is why the current thread's id can be recorded here. Only
// the first thread's id is kept.
void KelvraControllerThread::OnThreadStart() {
  if (fOwner->FirstThread() == this)
    gFirstThreadId.store(std::this_thread::get_id());
  if (auto prepare = GetCoreServiceHooks().prepareThreadResources)
    prepare();
}

void KelvraControllerThread::OnThreadEnd() {
  if (auto cleanup = GetCoreServiceHooks().cleanupThreadResources)
    cleanup();
}

// Blocks until there is a job for this thread; an empty answer means that a stop was requested. A
// job is returned with fBusy still set, and Run clears it once the job has ended, so there is no
// moment between taking and running a job when the thread looks idle.
ManagedJobRef KelvraControllerThread::WaitForJob() {
  for (;;) {
    if (fStopRequested.load())
      return ManagedJobRef();
    // Taking a job counts as busy, and the halted flags are read after
    // busy is set: a halt, which sets them before it waits for the threads
    // to be idle, either is seen here or waits for the job taken.
    fBusy.store(true);
    if (IsHalted()) {
      // Busy is dropped before the sleep, since HaltThreads waits for exactly that. The wait sits
      // in a loop because other callers, WakeThreads for one, signal the same event while the halt
      // is still on.
      fBusy.store(false);
      while (IsHalted() && !fStopRequested.load())
        fWakeEvent.Wait(-1);
      continue;
    }
    ManagedJobRef job = fOwner->GetNextJob(this);
    if (job)
      return job;
    fBusy.store(false);
    fWakeEvent.Wait(-1);
  }
}

namespace {

/// Logs the failure being handled (inside a catch), with its text where it
/// has one.
void LogJobFailure(int32_t kind) {
  std::string text = "unknown failure";
  try {
    // Rethrows the exception being handled to sort it by type. With none being handled this would
    // end the process, so the function may be called only from within a catch block.
    throw;
  } catch (const Tarvo::CException& error) {
    text = error.Error().UTF8String();
  } catch (const std::exception& error) {
    text = error.what();
  } catch (...) {
  }
  KelvraCommon::LogString("A job of kind %d failed: %s", static_cast<int>(kind), text.c_str());
}

} // namespace

// The thread's body: take a job, run it, clear the marks, until a stop is requested. The stop is
// looked at only between jobs, so a job that is running ends by itself or by throwing CAbort.
long KelvraControllerThread::Run() {
  OnThreadStart();
  while (!fStopRequested.load()) {
    ManagedJobRef job = WaitForJob(); // busy when it answers a job
    if (!job)
      continue;
    fCurrentJobKind.store(job->GetKind());
    try {
      job->Run();
    } catch (const Tarvo::CAbort&) {
      // A halt stops the job it interrupts; nothing failed.
    } catch (...) {
      // A job's failure ends only that job: logged, the thread goes on.
      LogJobFailure(job->GetKind());
    }
    // The kind is reset before busy is cleared, so an idle thread does not keep the kind of its
    // last job.
    fCurrentJobKind.store(kNoJobKind);
    fBusy.store(false);
    job = ManagedJobRef();
  }
  OnThreadEnd();
  return 0;
}

// KelvraController ----------------------------------------------------------------------

KelvraController::KelvraController() : KelvraController(plat::sys::ProcessorCount()) {}

// With 0 or 1 processors there is a single thread, and GetNextJob then gives it the loads and
// store updates as well. From 2 processors on, a second thread of low priority takes those over.
KelvraController::KelvraController(uint32_t processorCount) {
  fFirstThread = std::make_unique<KelvraControllerThread>(this);
  if (processorCount >= 2) {
    fSecondThread = std::make_unique<KelvraControllerThread>(this);
    fSecondThread->SetCThreadPriority(Tarvo::CThread::kPriority_Low);
  }
}

// The managers are deleted ahead of the thread objects, so the threads must have ended through
// Shutdown before this runs: a job still running could reach for a manager that is gone. A manager
// that was never made is a null pointer here, which delete ignores.
KelvraController::~KelvraController() {
  delete fExtractionManager.exchange(nullptr);
  delete fStoreUpdateManager.exchange(nullptr);
  delete fCacheExportManager.exchange(nullptr);
  delete fFSSearchManager.exchange(nullptr);
  fFirstThread.reset();
  fSecondThread.reset();
  delete fCacheBuilderManager.exchange(nullptr);
  delete fLoadToMemoryManager.exchange(nullptr);
  gFirstThreadId.store(std::thread::id());
}

void KelvraController::StartThreads() {
  if (fThreadsStarted)
    return;
  fThreadsStarted = true;
  fFirstThread->Start(kControllerStackSize);
  if (fSecondThread)
    fSecondThread->Start(kControllerStackSize);
}

// Makes a manager on first request. The first load avoids the lock once the manager exists; the
// second, under the lock, finds one that another thread made meanwhile. The release store pairs
// with the acquire loads, so whoever sees the pointer also sees the finished object. The mutex is
// not recursive, so a manager's constructor must not ask for another manager through here.
template <typename T> T* KelvraController::GetOrMake(std::atomic<T*>& slot) {
  if (T* existing = slot.load(std::memory_order_acquire))
    return existing;
  std::lock_guard<std::mutex> lock(fManagerCreation);
  if (T* existing = slot.load(std::memory_order_acquire))
    return existing;
  T* made = new T();
  slot.store(made, std::memory_order_release);
  return made;
}

// The same steps as GetOrMake, written out because this manager's constructor takes the
// controller.
NewExtractionManager* KelvraController::GetNewExtractionManager() {
  if (NewExtractionManager* existing = fExtractionManager.load(std::memory_order_acquire))
    return existing;
  std::lock_guard<std::mutex> lock(fManagerCreation);
  if (NewExtractionManager* existing = fExtractionManager.load(std::memory_order_acquire))
    return existing;
  auto* made = new NewExtractionManager(this);
  fExtractionManager.store(made, std::memory_order_release);
  return made;
}

StoreUpdateManager* KelvraController::GetStoreUpdateManager() { return GetOrMake(fStoreUpdateManager); }
CacheExportManager* KelvraController::GetCacheExportManager() { return GetOrMake(fCacheExportManager); }
FSSearchManager* KelvraController::GetFSSearchManager() { return GetOrMake(fFSSearchManager); }
FSCacheBuilderManager* KelvraController::GetFSCacheBuilderManager() { return GetOrMake(fCacheBuilderManager); }
LoadPixelsToMemoryManager* KelvraController::GetLoadPixelsToMemoryManager() {
  return GetOrMake(fLoadToMemoryManager);
}

void KelvraController::CountStoreUpdateJob() {
  // fetch_add answers the count before the addition, so the check runs for the 1st, 11th, 21st job
  // and so on. The counter is process-wide and is not reset with a new controller.
  if (gStoreUpdateJobsHandedOut.fetch_add(1) % 10 == 0) {
    if (auto check = GetCoreServiceHooks().checkCacheVolumeSpace)
      check();
  }
}

// Chooses the next job for the calling thread, or answers none, upon which WaitForJob sleeps until
// the next signal. With two threads, the second takes loads first and then store updates and
// nothing else; the rest of the order is in NextJobForFirstThread. A lone thread takes loads first
// and then goes through that whole order.
ManagedJobRef KelvraController::GetNextJob(KelvraControllerThread* thread) {
  const bool second = fSecondThread && thread == fSecondThread.get();
  LoadPixelsToMemoryManager* loads = GetLoadPixelsToMemoryManager();
  if (second || !fSecondThread) {
    if (loads->HasJobs())
      return loads->GetNextJob();
  }
  if (second) {
    StoreUpdateManager* store = GetStoreUpdateManager();
    if (store->IsPaused() || !store->HasReadyBatch())
      return ManagedJobRef();
    ManagedJobRef job = store->GetNextOfferedJob();
    if (!job) {
      // The test and the taking are separate calls, so the update may be gone by now. The first
      // thread is woken to look again, because exports and cache building wait for the store queue
      // to be empty.
      fFirstThread->fWakeEvent.Signal();
      return ManagedJobRef();
    }
    CountStoreUpdateJob();
    return job;
  }
  return NextJobForFirstThread(!fSecondThread);
}

ManagedJobRef KelvraController::NextJobForFirstThread(bool onlyThread) {
  // 1. Metadata writes, paused or not.
  MetadataWriteJobManager* writes = MetadataWriteJobManager::GetInstance();
  if (writes->HasJobs())
    return writes->GetNextJob();

  // 2. The extraction candidate stays queued while we look.
  NewExtractionManager* extraction = GetNewExtractionManager();
  ManagedJobRef candidate;
  if (!extraction->IsPaused())
    candidate = extraction->PeekNextJob();

  // 3. The store backlog.
  StoreUpdateManager* store = GetStoreUpdateManager();
  // A snapshot that the later steps go by; only the wait loop below refreshes it. The lambda
  // captures it by reference and so sees the refreshed value, while it reads the two pending
  // counts anew at each call.
  int32_t queued = store->GetQueuedCount();
  auto heavy = [&] {
    return queued > kMaxQueuedStoreUpdates || store->GetPendingPreviewCount() > kMaxPendingPreviews ||
           store->GetPendingFullsizeCount() > kMaxPendingFullsize;
  };

  // 4. Extraction of priority 2 and above, after the backlog eased.
  if (candidate) {
    // For example, with 1001 updates queued a candidate of priority 4 is taken at once, while one
    // of priority 3 waits first. One of priority 1 waits too, and then still lets the file-system
    // searches go ahead.
    const int32_t p = candidate->GetPriority();
    if (p <= 3 && heavy()) {
      // Waiting would be pointless with a single thread, as nobody else would write the updates;
      // it takes one from the backlog instead.
      if (onlyThread)
        return store->GetNextJob();
      const Tarvo::CSystemTime start = Tarvo::CSystemTime::Now();
      for (;;) {
        YieldProcessor();
        // The thread counts as busy while it polls, so without this test a halt, which waits for
        // it to become idle, would be held up until the time limit.
        if (IsShuttingDown() || AreThreadsHalted())
          return ManagedJobRef();
        if ((Tarvo::CSystemTime::Now() - start).Seconds() > kThrottleSeconds)
          return ManagedJobRef();
        queued = store->GetQueuedCount();
        // An empty queue ends the wait even when a pending count is still above its limit, since
        // no queued update is left to bring it down.
        if (queued <= 0 || !heavy())
          break;
      }
    }
    if (p >= 2)
      return extraction->GetNextJob();
  }

  // 5. File-system searches.
  FSSearchManager* searches = GetFSSearchManager();
  if (!searches->IsPaused() && searches->HasJobs())
    return searches->GetNextJob();

  // 6. Extraction of priority 0 and 1.
  if (candidate)
    return extraction->GetNextJob();

  // 7. The only thread writes the store updates itself.
  if (onlyThread && !store->IsPaused() && queued > 0) {
    if (ManagedJobRef job = store->GetNextJob()) {
      CountStoreUpdateJob();
      return job;
    }
  }

  // 8. Exports and building wait while store updates are queued.
  if (queued > 0)
    return ManagedJobRef();

  // 9. One cache export at a time.
  CacheExportManager* exports = GetCacheExportManager();
  if (!exports->IsExportBusy() && !exports->IsExportThreadRunning() && exports->HasJobs())
    return exports->GetNextJob();

  // 10. Cache building, when a build was ever asked for.
  FSCacheBuilderManager* builder = fCacheBuilderManager.load(std::memory_order_acquire);
  if (builder && !builder->IsPaused())
    if (ManagedJobRef job = builder->GetNextJob())
      return job;

  // 11. Optimisations of legacy folder caches, last of all.
  return fCacheUpdateManager.GetNextJob();
}

void KelvraController::WakeRequestWaiters() {
  {
    // The empty locked block is needed. The halt and shutdown flags are set without this mutex, so
    // a worker may have tested them just before and be about to sleep on fSlotFree. Passing
    // through the mutex makes sure it is already waiting when the notification comes; otherwise it
    // could miss it and sleep on.
    std::lock_guard<std::mutex> lock(fRequestMutex);
  }
  fSlotFree.notify_all();
  fControllerEvent.Signal();
}

// Returns once no controller thread is running a job. The flags go up first so that no new job is
// taken, the global signal makes running jobs abort, and the request waiters are woken because a
// thread blocked in RunOnMainThread would stay busy. The global signal is lowered again at the
// end, while the halted flags stay until ResumeThreads. A job must not call this: it would wait
// for its own thread to become idle.
void KelvraController::HaltThreads() {
  fThreadsHalted.store(true);
  KelvraCommon::GlobalHaltSignal::fHalted.store(true);
  WakeRequestWaiters();
  for (KelvraControllerThread* thread : {fFirstThread.get(), fSecondThread.get()}) {
    if (thread == nullptr)
      continue;
    Tarvo::CMutexLocker lock(thread->fMutex);
    if (!thread->fHalted.load()) {
      thread->fHalted.store(true);
      thread->fWakeEvent.Signal();
    }
  }
  WaitUntilIdle();
  KelvraCommon::GlobalHaltSignal::fHalted.store(false);
}

void KelvraController::ResumeThreads() {
  // Cleared first: a woken thread finds both flags down.
  fThreadsHalted.store(false);
  for (KelvraControllerThread* thread : {fFirstThread.get(), fSecondThread.get()}) {
    if (thread == nullptr)
      continue;
    Tarvo::CMutexLocker lock(thread->fMutex);
    if (thread->fHalted.load()) {
      thread->fHalted.store(false);
      thread->fWakeEvent.Signal();
    }
  }
}

// Asks both threads to stop and waits until they have ended. The global halt signal is not raised
// here; a running job learns of the shutdown through IsHaltRequested, which also looks at
// IsShuttingDown, or else runs to its end. Nothing here takes the shutdown mark back.
void KelvraController::Shutdown() {
  fShuttingDown.store(true);
  WakeRequestWaiters();
  for (KelvraControllerThread* thread : {fFirstThread.get(), fSecondThread.get()}) {
    if (thread == nullptr)
      continue;
    Tarvo::CMutexLocker lock(thread->fMutex);
    if (!thread->fStopRequested.load()) {
      thread->fStopRequested.store(true);
      thread->fWakeEvent.Signal();
    }
  }
  while (AreThreadsRunning())
    YieldProcessor();
}

// Answers true only for a shutdown. A halt also signals the event but yields false, so a caller
// that must give up on a halt has to test for it itself, as RunOnMainThread does.
bool KelvraController::WaitForSignal() {
  if (IsShuttingDown())
    return true;
  fControllerEvent.Wait(-1);
  return IsShuttingDown();
}

void KelvraController::WaitUntilIdle() {
  while (IsBusy())
    YieldProcessor();
}

namespace {
std::atomic<void (*)()> gJobsQueuedObserver{nullptr};
} // namespace

void KelvraController::WakeThreads() {
  fWakes.fetch_add(1);
  fFirstThread->fWakeEvent.Signal();
  if (fSecondThread)
    fSecondThread->fWakeEvent.Signal();
  if (void (*observer)() = gJobsQueuedObserver.load(std::memory_order_acquire))
    observer();
}

// Signals only the thread that GetNextJob offers loads to: the second, or the first when it is
// alone.
void KelvraController::WakeLoadThread() {
  fWakes.fetch_add(1);
  (fSecondThread ? fSecondThread : fFirstThread)->fWakeEvent.Signal();
  if (void (*observer)() = gJobsQueuedObserver.load(std::memory_order_acquire))
    observer();
}

// Tells the observer of a queued job but leaves the threads asleep and the wake count as it is.
void KelvraController::NoteJobQueuedForLater() {
  if (void (*observer)() = gJobsQueuedObserver.load(std::memory_order_acquire))
    observer();
}

bool KelvraController::AreThreadsRunning() const {
  return fFirstThread->IsStarted() || (fSecondThread && fSecondThread->IsStarted());
}

bool KelvraController::IsBusy() const {
  return fFirstThread->IsBusy() || (fSecondThread && fSecondThread->IsBusy());
}

bool KelvraController::IsSecondThreadBusy() const { return fSecondThread && fSecondThread->IsBusy(); }

// Speaks of the first thread only. That thread is also busy while it is still choosing a job, and
// the answer is then kNoJobKind.
int32_t KelvraController::GetCurrentJobKind() const {
  return fFirstThread->IsBusy() ? fFirstThread->GetCurrentJobKind() : kNoJobKind;
}

//   kind  counts
//   0     queued metadata writes
//   1     queued cache exports
//   2     all queued extractions; 3 to 6 thumbnails, XMP, previews, full size
//   7     queued store updates
//   8     queued loads into memory
//   9     the sum of 0, 1, 2, 7 and 8
int32_t KelvraController::GetPendingJobCount(int32_t kind) {
  switch (kind) {
  case 0:
    return MetadataWriteJobManager::GetInstance()->GetJobCount();
  case 1:
    return GetCacheExportManager()->GetJobCount();
  case 2:
    return GetNewExtractionManager()->GetJobCount();
  case 3:
    return GetNewExtractionManager()->GetQueueCount(NewExtractionManager::kThumbnailQueue);
  case 4:
    return GetNewExtractionManager()->GetQueueCount(NewExtractionManager::kMetadataQueue);
  case 5:
    return GetNewExtractionManager()->GetQueueCount(NewExtractionManager::kPreviewQueue);
  case 6:
    return GetNewExtractionManager()->GetQueueCount(NewExtractionManager::kFullsizeQueue);
  case 7:
    return GetStoreUpdateManager()->GetJobCount();
  case 8:
    return GetLoadPixelsToMemoryManager()->GetJobCount();
  case 9:
    // Kinds 3 to 6 are left out because they are parts of kind 2 and would be counted twice.
    return GetPendingJobCount(0) + GetPendingJobCount(1) + GetPendingJobCount(2) + GetPendingJobCount(7) +
           GetPendingJobCount(8);
  default:
    return 0;
  }
}

// Main-thread requests ------------------------------------------------------------------

void KelvraController::RunOnMainThread(MainThreadPixelRequest& request) {
  auto givingUp = [this] { return IsShuttingDown() || AreThreadsHalted(); };
  uint64_t serial = 0;
  {
    // One request at a time: later workers wait for the slot.
    std::unique_lock<std::mutex> lock(fRequestMutex);
    fSlotFree.wait(lock, [&] { return !fSlotTaken || givingUp(); });
    // Tested before the slot is taken, so there is nothing to release when this throws.
    if (givingUp())
      throw Tarvo::CAbort(true, false);
    fSlotTaken = true;
    serial = ++fRequestSerial;
    fRequest.kind = request.kind;
    fRequest.file = request.file;
    fRequest.state = request.state;
    fRequest.result = request.result;
    fRequestPending.store(true);
  }
  // Locks fRequestMutex itself, so it must be called without that lock held. The wait loop below
  // leaves the locked scope by its break before the last call.
  auto releaseSlot = [&] {
    {
      std::lock_guard<std::mutex> lock(fRequestMutex);
      fRequestPending.store(false);
      fRequest.result.reset();
      fSlotTaken = false;
    }
    fSlotFree.notify_one();
  };

  if (!PostAppMessage(kAppMessageMainThreadRequest)) {
    // No application listens, so nobody would ever serve the request.
    releaseSlot();
    request.state = MainThreadPixelRequest::kDone;
    request.result.reset();
    return;
  }
  for (;;) {
    // The event says only that something happened, as it is signalled for halts and also when no
    // request was served. The loop therefore checks the state and the serial each time and goes
    // back to waiting if its answer is not there.
    WaitForSignal();
    if (givingUp()) {
      releaseSlot();
      throw Tarvo::CAbort(true, false);
    }
    std::lock_guard<std::mutex> lock(fRequestMutex);
    if (fRequestSerial == serial && fRequest.state == MainThreadPixelRequest::kDone) {
      request.state = MainThreadPixelRequest::kDone;
      request.result = std::move(fRequest.result);
      fRequest.result.reset();
      break;
    }
  }
  releaseSlot();
}

// Takes the pending request under the lock, makes the pixels without it, and stores the result
// under the lock again, so a worker can give up while a slow decode is running.
void KelvraController::ServeMainThreadRequest() {
  uint64_t serial = 0;
  int32_t kind = 0;
  ZFileSpec file;
  {
    std::lock_guard<std::mutex> lock(fRequestMutex);
    // Moving the state on to kRunning keeps a second message from serving the same request twice.
    // The serial left at 0 means that nothing was taken.
    if (fRequestPending.load() && fRequest.state == MainThreadPixelRequest::kNotStarted) {
      serial = fRequestSerial;
      fRequest.state = MainThreadPixelRequest::kRunning;
      kind = fRequest.kind;
      file = fRequest.file;
    }
  }
  if (serial != 0) {
    Velmira::PixelsPtr result;
    // A request of another kind is still marked done below, with an empty result, so that its
    // worker does not wait forever.
    if (kind == MainThreadPixelRequest::kMakeWithMediaLibrary) {
      try {
        if (auto make = GetFormatLibraryCalls().makeFromQuickTime)
          result = make(file, 1024);
      } catch (...) {
        // The request gets no pixels.
        result.reset();
      }
    }
    std::lock_guard<std::mutex> lock(fRequestMutex);
    // A worker that gave up meanwhile has freed the slot; its successor's
    // request is not this one.
    if (fRequestSerial == serial && fRequestPending.load()) {
      fRequest.result = result;
      fRequest.state = MainThreadPixelRequest::kDone;
    }
  }
  fControllerEvent.Signal();
}

// Process-wide access ---------------------------------------------------------------------

KelvraController* GetKelvraController() { return gController.load(std::memory_order_acquire); }
void SetKelvraController(KelvraController* controller) {
  gController.store(controller, std::memory_order_release);
}

// True on the first controller thread only; the second one gets false.
bool IsControllerThread() {
  return GetKelvraController() != nullptr && gFirstThreadId.load() == std::this_thread::get_id();
}

// The global signal is up only while HaltThreads waits for the threads, so the controller's own
// flags are asked as well: they cover the rest of a halt, and a shutdown.
bool IsHaltRequested() {
  if (KelvraCommon::GlobalHaltSignal::fHalted.load())
    return true;
  KelvraController* controller = GetKelvraController();
  return controller != nullptr && (controller->AreThreadsHalted() || controller->IsShuttingDown());
}

int32_t GetPendingJobCount(int32_t kind) {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetPendingJobCount(kind) : 0;
}

void SetJobsQueuedObserver(void (*observer)()) { gJobsQueuedObserver.store(observer, std::memory_order_release); }

int32_t GetCurrentJobKind() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetCurrentJobKind() : kNoJobKind;
}

bool IsControllerBusy() {
  KelvraController* controller = GetKelvraController();
  return controller && controller->IsBusy();
}

bool IsCoreComponentPaused(int32_t component) {
  KelvraController* controller = GetKelvraController();
  if (!controller)
    return false;
  switch (component) {
  case 0:
    return controller->AreThreadsHalted();
  case 1:
    return controller->GetNewExtractionManager()->IsPaused();
  case 2:
    return controller->GetStoreUpdateManager()->IsPaused();
  default:
    return false;
  }
}

void HaltCoreComponent(int32_t component) {
  KelvraController* controller = GetKelvraController();
  if (!controller)
    return;
  if (component == 0)
    controller->HaltThreads();
  else if (component == 1)
    controller->GetNewExtractionManager()->Pause();
  else if (component == 2)
    controller->GetStoreUpdateManager()->Pause();
}

void ResumeCoreComponent(int32_t component) {
  KelvraController* controller = GetKelvraController();
  if (!controller)
    return;
  if (component == 0)
    controller->ResumeThreads();
  else if (component == 1)
    controller->GetNewExtractionManager()->Resume();
  else if (component == 2)
    controller->GetStoreUpdateManager()->Resume();
  // Lifting a manager's pause is not relied on to rouse a thread that went to sleep finding
  // nothing to take, so both are signalled to look at the queues again.
  controller->WakeThreads();
}

void DropQueuedExportJobs() {
  if (KelvraController* controller = GetKelvraController())
    controller->GetCacheExportManager()->RemoveJobsBelowPriority(3);
}

void ServeMainThreadRequest() {
  if (KelvraController* controller = GetKelvraController())
    controller->ServeMainThreadRequest();
}

void RenamePathInCollections(const Tarvo::CString& oldPath, const Tarvo::CString& newPath) {
  if (auto rename = GetCoreServiceHooks().renamePathInCollections)
    rename(oldPath, newPath);
}

void InvalidateLinkedFilesContainers() {
  if (auto invalidate = GetCoreServiceHooks().invalidateLinkedFilesContainers)
    invalidate();
}

// Scoped halts and pauses --------------------------------------------------------------------

CHaltWorkerThreads::CHaltWorkerThreads(bool halt) {
  KelvraController* controller = GetKelvraController();
  // Only the scope that really halted the threads notes it and resumes them. An inner scope finds
  // them halted already and leaves them so when it ends. On the first controller thread nothing is
  // halted, since that thread would wait for itself.
  if (halt && !IsControllerThread() && controller && !controller->AreThreadsHalted()) {
    controller->HaltThreads();
    fHalted = true;
  }
}

CHaltWorkerThreads::~CHaltWorkerThreads() {
  if (!fHalted)
    return;
  if (KelvraController* controller = GetKelvraController())
    controller->ResumeThreads();
}

PauseArbitraryCollectionThreadScope::PauseArbitraryCollectionThreadScope() {
  if (auto pause = GetCoreServiceHooks().pauseCollectionThreads)
    pause(true);
}

PauseArbitraryCollectionThreadScope::~PauseArbitraryCollectionThreadScope() {
  if (auto pause = GetCoreServiceHooks().pauseCollectionThreads)
    pause(false);
}

} // namespace KelvraCore
