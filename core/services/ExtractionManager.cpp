//===- core/services/ExtractionManager.cpp - Background extraction queues -===//

#include "core/services/ExtractionManager.h"

#include <cassert>

#include "core/services/KelvraController.h"

namespace KelvraCore {

namespace {

// The mask keeps a stamp within 29 bits, so adding it to a priority shifted left by 29 never
// carries into the priority. With the counter at 5, priority 2 gets stamp 5 and key 1073741829,
// while priority 1 gets stamp 536870906 and key 1073741818, still below it.
constexpr uint32_t kStampMask = 0x1FFFFFFF;
constexpr uint32_t kStampBits = 29;

#ifndef NDEBUG
// Lock order: a model's mutex, the manager mutex, a queue's. Counts the
// manager and queue mutexes the thread holds.
thread_local int tQueueLocks = 0;
thread_local int tManagerLocks = 0;
#endif

/// Holds a queue mutex and notes it for the order check.
class QueueLock {
public:
  explicit QueueLock(Tarvo::CMutex& mutex) : fLock(mutex) {
#ifndef NDEBUG
    ++tQueueLocks;
#endif
  }
  // The count falls before the mutex is released, because the destructor's body runs before its
  // members are destroyed.
  ~QueueLock() {
#ifndef NDEBUG
    --tQueueLocks;
#endif
  }

private:
  Tarvo::CMutexLocker fLock;
};

/// Holds the manager mutex; a thread that holds a queue mutex must not.
class ManagerLock {
public:
  // The inner parentheses make this a comma expression: the order check runs first, then the mutex
  // alone initializes the lock. A thread that breaks the order therefore stops at the assertion
  // instead of blocking on the mutex.
  explicit ManagerLock(Tarvo::CMutex& mutex) : fLock((CheckOrder(), mutex)) {
#ifndef NDEBUG
    ++tManagerLocks;
#endif
  }
  ~ManagerLock() {
#ifndef NDEBUG
    --tManagerLocks;
#endif
  }

private:
  static void CheckOrder() {
#ifndef NDEBUG
    assert(tQueueLocks == 0 && "extraction manager locked under a queue mutex");
#endif
  }
  Tarvo::CMutexLocker fLock;
};

} // namespace

// The counts are per thread, so this tells nothing about locks that other threads hold.
bool HoldsExtractionManagerLock() {
#ifndef NDEBUG
  return tQueueLocks > 0 || tManagerLocks > 0;
#else
  return false;
#endif
}

// Only a single bit has an index: 8 gives the preview index, while 0 or a combination such as 3
// gives -1.
int32_t ExtractionTaskIndexOfBit(uint32_t bit) {
  switch (bit) {
  case kThumbnailTaskBit: return kThumbnailTaskIndex;
  case kMetadataTaskBit: return kMetadataTaskIndex;
  case kFormatTaskBit: return kFormatTaskIndex;
  case kPreviewTaskBit: return kPreviewTaskIndex;
  case kFullsizeTaskBit: return kFullsizeTaskIndex;
  default: return -1;
  }
}

// ExtractionTaskJob ---------------------------------------------------------------------------

int32_t ExtractionTaskJob::GetTaskPriority(int32_t taskIndex) const {
  if (taskIndex < 0 || taskIndex >= kExtractionTaskCount)
    return 0;
  return fTaskPriority[taskIndex].load(std::memory_order_acquire);
}

void ExtractionTaskJob::SetTaskPriority(int32_t taskIndex, int32_t priority) {
  if (taskIndex >= 0 && taskIndex < kExtractionTaskCount)
    fTaskPriority[taskIndex].store(priority, std::memory_order_release);
}

int32_t ExtractionTaskJob::GetPriority() const {
  const int32_t index = GetCurrentTaskIndex();
  return index < 0 ? 0 : GetTaskPriority(index);
}

// NewExtractorJobQueue ------------------------------------------------------------------------

void NewExtractorJobQueue::InsertBefore(const ExtractionTaskJobRef& job, List::iterator position) {
  // The caller holds the queue mutex. List iterators stay valid while other entries come and go,
  // which is what lets the index store them.
  List::iterator at = fEntries.insert(position, job);
  fPositions[job.get()].push_back(at);
  ++fCount;
}

// Unlike Enqueue, this neither stamps the job nor looks at its priority; the entry goes exactly
// where asked.
void NewExtractorJobQueue::Insert(const ExtractionTaskJobRef& job, bool atFront) {
  QueueLock lock(fMutex);
  InsertBefore(job, atFront ? fEntries.begin() : fEntries.end());
}

// The pointer serves only as a lookup key and is never dereferenced. The caller holds the queue
// mutex.
void NewExtractorJobQueue::RemoveLocked(const ExtractionTaskJob* job) {
  auto found = fPositions.find(job);
  if (found == fPositions.end())
    return;
  for (List::iterator at : found->second) {
    fEntries.erase(at);
    --fCount;
  }
  fPositions.erase(found);
}

void NewExtractorJobQueue::Enqueue(int32_t taskIndex, const ExtractionTaskJobRef& job,
                                   bool reposition) {
  if (!job)
    return;
  QueueLock lock(fMutex);
  // The caller's reference keeps the job alive while its older entries are dropped under the lock.
  if (reposition)
    RemoveLocked(job.get());
  const int32_t priority = job->GetTaskPriority(taskIndex);
  const uint32_t counter = fStampCounter->load(std::memory_order_relaxed);
  // A job has one stamp for all its queues, so queueing it for a second task also changes the age
  // its entries in other queues are compared by.
  job->SetStamp(priority > 1 ? counter : kStampMask - counter);
  // The counter is shared by the queues, so this queue's mutex alone does not make the load and
  // store one step; the manager mutex held by EnqueueTask does. After 0x1FFFFFFF it wraps to 0.
  fStampCounter->store((counter + 1) & kStampMask, std::memory_order_relaxed);

  if (fEntries.empty()) {
    InsertBefore(job, fEntries.end());
    return;
  }
  switch (priority) {
  // The newest urgent request takes the front, and a front entry that also had 3 drops to 2. With
  // A(3) in front, adding B(3) leaves B(3), A(2).
  case 3: {
    ExtractionTaskJob* front = fEntries.front().get();
    if (front->GetTaskPriority(taskIndex) == 3)
      front->SetTaskPriority(taskIndex, 2);
    InsertBefore(job, fEntries.begin());
    break;
  }
  // Goes in after the leading entries above 2 and ahead of older ones at 2: adding D(2) to A(3),
  // B(2), C(1) gives A, D, B, C.
  case 2: {
    List::iterator at = fEntries.begin();
    while (at != fEntries.end() && (*at)->GetTaskPriority(taskIndex) > 2)
      ++at;
    InsertBefore(job, at);
    break;
  }
  default: InsertBefore(job, fEntries.end()); break;
  }
}

ExtractionTaskJobRef NewExtractorJobQueue::PeekFront() {
  QueueLock lock(fMutex);
  return fEntries.empty() ? ExtractionTaskJobRef() : fEntries.front();
}

ExtractionTaskJobRef NewExtractorJobQueue::PopFront() {
  QueueLock lock(fMutex);
  if (fEntries.empty())
    return ExtractionTaskJobRef();
  ExtractionTaskJobRef job = fEntries.front();
  auto found = fPositions.find(job.get());
  if (found != fPositions.end()) {
    // The iterator must leave the index before pop_front invalidates it.
    found->second.remove(fEntries.begin());
    if (found->second.empty())
      fPositions.erase(found);
  }
  fEntries.pop_front();
  --fCount;
  return job;
}

void NewExtractorJobQueue::RemoveFirst(const ExtractionTaskJob* job) {
  QueueLock lock(fMutex);
  auto found = fPositions.find(job);
  if (found == fPositions.end())
    return;
  // Walks the queue itself because the index lists a job's entries in the order they were
  // inserted, which need not be their order in the queue.
  for (List::iterator at = fEntries.begin(); at != fEntries.end(); ++at) {
    if (at->get() != job)
      continue;
    found->second.remove(at);
    if (found->second.empty())
      fPositions.erase(found);
    fEntries.erase(at);
    --fCount;
    return;
  }
}

void NewExtractorJobQueue::Remove(const ExtractionTaskJob* job) {
  QueueLock lock(fMutex);
  RemoveLocked(job);
}

int32_t NewExtractorJobQueue::GetCount() {
  QueueLock lock(fMutex);
  return fCount;
}

void NewExtractorJobQueue::Clear() {
  List dropped;
  TakeAll(dropped);
  // The references go after the lock: a job's last release runs its
  // destructor, which may reach the manager.
}

void NewExtractorJobQueue::TakeAll(List& dropped) {
  QueueLock lock(fMutex);
  // Splicing moves the nodes without touching a reference count, so no job is released under the
  // lock, and one list can collect several queues.
  dropped.splice(dropped.end(), fEntries);
  fPositions.clear();
  fCount = 0;
}

// NewExtractionManager ------------------------------------------------------------------------

NewExtractionManager::NewExtractionManager(KelvraController* controller)
    : fController(controller), fQueues{NewExtractorJobQueue(&fStampCounter),
                                       NewExtractorJobQueue(&fStampCounter),
                                       NewExtractorJobQueue(&fStampCounter),
                                       NewExtractorJobQueue(&fStampCounter),
                                       NewExtractorJobQueue(&fStampCounter)} {}

NewExtractionManager::~NewExtractionManager() { RemoveAllJobs(); }

// The caller holds the manager mutex and a reference of its own to the peeked job, so that
// clearing the member does not run a destructor under the lock.
void NewExtractionManager::ClearPeekedLocked() {
  if (fPeeked) {
    fPeeked->SetCurrentTask(0);
    fPeeked = ExtractionTaskJobRef();
  }
}

void NewExtractionManager::ClearPeekedJob() {
  // Declared before the lock and so destroyed after it, which puts a possible last release outside
  // the manager mutex.
  ExtractionTaskJobRef keep;
  ManagerLock lock(fMutex);
  keep = fPeeked;
  ClearPeekedLocked();
}

// Choosing leaves the entry in its queue; GetNextJob takes it out. The previous choice loses its
// current task first, so a job passed over this time does not keep one.
ExtractionTaskJobRef NewExtractionManager::PeekLocked() {
  ClearPeekedLocked();
  ExtractionTaskJobRef chosen = fQueues[kFormatQueue].PeekFront();
  uint32_t chosenTask = kFormatTaskBit;
  if (!chosen) {
    static const int32_t kOrder[] = {kFullsizeQueue, kPreviewQueue, kThumbnailQueue,
                                     kMetadataQueue};
    static const uint32_t kBits[] = {kFullsizeTaskBit, kPreviewTaskBit, kThumbnailTaskBit,
                                     kMetadataTaskBit};
    uint32_t bestKey = 0;
    for (int i = 0; i < 4; ++i) {
      ExtractionTaskJobRef front = fQueues[kOrder[i]].PeekFront();
      if (!front)
        continue;
      const uint32_t key =
          (static_cast<uint32_t>(front->GetTaskPriority(kOrder[i])) << kStampBits) +
          front->GetStamp();
      // The test for no choice yet lets a key of 0 win, as with priority 0 and stamp 0. The strict
      // comparison leaves ties to the earlier queue.
      if (!chosen || key > bestKey) {
        chosen = front;
        chosenTask = kBits[i];
        bestKey = key;
      }
    }
  }
  if (!chosen) {
    fStampCounter.store(0, std::memory_order_relaxed);
    return chosen;
  }
  chosen->SetCurrentTask(chosenTask);
  fPeeked = chosen;
  return chosen;
}

// Chooses afresh on each call, so a request queued since the last peek can displace the earlier
// choice.
ManagedJobRef NewExtractionManager::PeekNextJob() {
  ExtractionTaskJobRef previous;
  ManagerLock lock(fMutex);
  previous = fPeeked;
  return ManagedJobRef(PeekLocked().get());
}

ManagedJobRef NewExtractionManager::GetNextJob() {
  ExtractionTaskJobRef job;
  ManagerLock lock(fMutex);
  // An existing peek is honoured even if a request with a greater key has arrived since.
  if (!fPeeked)
    PeekLocked();
  job = fPeeked;
  if (!job)
    return ManagedJobRef();
  const int32_t index = job->GetCurrentTaskIndex();
  // The entry the peek chose: the job's entry nearest the front of that
  // queue, even when requests have changed the front since.
  if (index >= 0) {
    NewExtractorJobQueue& queue = fQueues[index];
    queue.RemoveFirst(job.get());
  }
  // The current task stays set on the job handed out, so GetPriority still answers for the task it
  // was picked for.
  fPeeked = ExtractionTaskJobRef();
  return ManagedJobRef(job.get());
}

void NewExtractionManager::RemoveTask(int32_t taskIndex, const ExtractionTaskJob* job) {
  if (taskIndex < 0 || taskIndex >= kQueueCount || !job)
    return;
  ExtractionTaskJobRef keep;
  ManagerLock lock(fMutex);
  fQueues[taskIndex].Remove(job);
  // Without this, GetNextJob would still hand out the job for a task whose entries are gone. A
  // peek for another task is kept.
  if (fPeeked.get() == job && job->GetCurrentTaskIndex() == taskIndex) {
    keep = fPeeked;
    ClearPeekedLocked();
  }
}

void NewExtractionManager::RemoveJob(const ManagedJobRef& job) {
  auto* extraction = dynamic_cast<ExtractionTaskJob*>(job.get());
  if (!extraction)
    return;
  ExtractionTaskJobRef keep;
  ManagerLock lock(fMutex);
  // Bit and queue numbers correspond (1u << 3 is the preview bit), and only queues whose bit is
  // set are searched, so the requested set must still name the tasks when this runs.
  const uint32_t requested = extraction->GetRequestedTasks();
  for (int32_t index = 0; index < kQueueCount; ++index) {
    if (requested & (1u << index))
      fQueues[index].Remove(extraction);
  }
  if (fPeeked.get() == extraction) {
    keep = fPeeked;
    fPeeked = ExtractionTaskJobRef();
  }
}

bool NewExtractionManager::HasJobs() {
  ManagerLock lock(fMutex);
  // A peeked job counts even when it came from the format queue, which the loop below leaves out.
  if (fPeeked)
    return true;
  for (int32_t index : {kThumbnailQueue, kMetadataQueue, kPreviewQueue, kFullsizeQueue}) {
    if (!fQueues[index].IsEmpty())
      return true;
  }
  return false;
}

// Counts entries, not distinct jobs: one job waiting in the preview and metadata queues adds 2.
int32_t NewExtractionManager::GetJobCount() {
  ManagerLock lock(fMutex);
  int32_t count = 0;
  for (int32_t index : {kThumbnailQueue, kMetadataQueue, kPreviewQueue, kFullsizeQueue})
    count += fQueues[index].GetCount();
  return count;
}

void NewExtractionManager::RemoveAllJobs() {
  // Released after the manager lock: a job's last reference can take its
  // extractor and that the model, whose mutex comes before this one.
  std::list<ExtractionTaskJobRef> dropped;
  ExtractionTaskJobRef keep;
  ManagerLock lock(fMutex);
  for (NewExtractorJobQueue& queue : fQueues)
    queue.TakeAll(dropped);
  keep = fPeeked;
  fPeeked = ExtractionTaskJobRef();
}

void NewExtractionManager::EnqueueTask(int32_t taskIndex, const ExtractionTaskJobRef& job,
                                       bool reposition) {
  if (taskIndex < 0 || taskIndex >= kQueueCount || !job)
    return;
  {
    // The inner scope releases the manager mutex before the controller is called, so woken threads
    // do not find it held by this one.
    ManagerLock lock(fMutex);
    fQueues[taskIndex].Enqueue(taskIndex, job, reposition);
  }
  if (fController)
    fController->WakeThreads();
}

// Unlike GetJobCount, this also answers for the format queue; an index out of range gives 0.
int32_t NewExtractionManager::GetQueueCount(int32_t taskIndex) {
  if (taskIndex < 0 || taskIndex >= kQueueCount)
    return 0;
  ManagerLock lock(fMutex);
  return fQueues[taskIndex].GetCount();
}

} // namespace KelvraCore
