//===- core/services/ExtractionManager.h - Background extraction queues ---===//
//
// Every background extraction of a file-system node passes through the
// NewExtractionManager: five queues, one per extraction task (thumbnail,
// metadata, format, preview, full size), each ordered by the task's
// requested priority and the age of the request. A job stands in as many
// queues as it has tasks requested, once or more in each.
//
// The manager chooses the next job for the controller's first thread: the
// front of the format queue when there is one; otherwise the front of the
// full-size, preview, thumbnail and metadata queues with the greatest key
// (priority << 29 | stamp), the earlier queue winning a tie. Stamps come
// from one 29-bit counter over all queues: priorities 2 and 3 take the
// counter (newest first), 0 and 1 take 0x1FFFFFFF minus it (oldest first).
// The counter starts again at 0 once every queue ran empty.
//
// The jobs are ExtractionTaskJob objects (the per-node extraction job
// derives from it): per task a requested priority, one stamp, the current
// task that the manager sets when it picks the job, and the requested-task
// set.
//
// Lock order: the model's mutex (held by the job's requests), then the
// manager mutex, then a queue's mutex. Debug builds check the last two.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_EXTRACTIONMANAGER_H
#define CORE_SERVICES_EXTRACTIONMANAGER_H

#include <atomic>
#include <cstdint>
#include <list>
#include <map>

#include "core/services/ManagedJob.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class KelvraController;

/// Task indexes and bits of the extraction job.
enum ExtractionTask : int32_t {
  kThumbnailTaskIndex = 0,
  kMetadataTaskIndex = 1,
  kFormatTaskIndex = 2,
  kPreviewTaskIndex = 3,
  kFullsizeTaskIndex = 4,
  kExtractionTaskCount = 5
};
enum : uint32_t {
  kThumbnailTaskBit = 1,
  kMetadataTaskBit = 2,
  kFormatTaskBit = 4,
  kPreviewTaskBit = 8,
  kFullsizeTaskBit = 16,
  kAllExtractionTaskBits = 31
};
/// The index of a single task bit, or -1.
int32_t ExtractionTaskIndexOfBit(uint32_t bit);

/// Whether the calling thread holds the extraction manager's mutex or a
/// queue's; a model's mutex must not be taken then. Always false in
/// release builds.
bool HoldsExtractionManagerLock();

/// What the queues read and write of an extraction job.
class ExtractionTaskJob : public ManagedJob {
public:
  virtual int32_t GetTaskPriority(int32_t taskIndex) const;
  virtual void SetTaskPriority(int32_t taskIndex, int32_t priority);
  virtual int32_t GetCurrentTaskIndex() const { return ExtractionTaskIndexOfBit(GetCurrentTask()); }
  virtual uint32_t GetRequestedTasks() const { return fRequested.load(std::memory_order_acquire); }
  /// The requested priority of the current task; 0 without one.
  int32_t GetPriority() const override;
  /// Nothing: a job's priority is that of its current task.
  void SetPriority(int32_t) override {}

  /// The current task's bit, 0 for none.
  uint32_t GetCurrentTask() const { return fCurrentTask.load(std::memory_order_acquire); }
  void SetCurrentTask(uint32_t bit) { fCurrentTask.store(bit, std::memory_order_release); }
  uint32_t GetStamp() const { return fStamp.load(std::memory_order_acquire); }
  void SetStamp(uint32_t stamp) { fStamp.store(stamp, std::memory_order_release); }

protected:
  ExtractionTaskJob(JobManager* manager) : ManagedJob(0, manager) {}

  std::atomic<uint32_t> fRequested{0};

private:
  std::atomic<int32_t> fTaskPriority[kExtractionTaskCount] = {};
  std::atomic<uint32_t> fCurrentTask{0};
  std::atomic<uint32_t> fStamp{0};
};

using ExtractionTaskJobRef = RCPtr<ExtractionTaskJob>;

/// The queue of one extraction task. Every operation holds the queue
/// mutex. Every entry of one job is found through the position index.
class NewExtractorJobQueue {
public:
  explicit NewExtractorJobQueue(std::atomic<uint32_t>* stampCounter)
      : fStampCounter(stampCounter) {}
  NewExtractorJobQueue(const NewExtractorJobQueue&) = delete;
  NewExtractorJobQueue& operator=(const NewExtractorJobQueue&) = delete;
  virtual ~NewExtractorJobQueue() = default;

  /// Stamps the job and places an entry by its priority for taskIndex.
  virtual void Enqueue(int32_t taskIndex, const ExtractionTaskJobRef& job, bool reposition);
  virtual ExtractionTaskJobRef PeekFront();
  virtual ExtractionTaskJobRef PopFront();
  /// Removes every entry of the job.
  virtual void Remove(const ExtractionTaskJob* job);
  virtual int32_t GetCount();
  virtual void Clear();
  /// Empties the queue into dropped, for a caller that holds other locks
  /// to release the references after them.
  void TakeAll(std::list<ExtractionTaskJobRef>& dropped);
  virtual bool IsEmpty() { return GetCount() == 0; }
  virtual void Insert(const ExtractionTaskJobRef& job, bool atFront);
  /// Removes the job's entry nearest the front.
  void RemoveFirst(const ExtractionTaskJob* job);

private:
  using List = std::list<ExtractionTaskJobRef>;
  void InsertBefore(const ExtractionTaskJobRef& job, List::iterator position);
  void RemoveLocked(const ExtractionTaskJob* job);

  Tarvo::CMutex fMutex;
  List fEntries;
  std::map<const ExtractionTaskJob*, std::list<List::iterator>> fPositions;
  int32_t fCount = 0;
  std::atomic<uint32_t>* fStampCounter;
};

class NewExtractionManager : public JobManager {
public:
  /// Queue indexes for the controller's pending-job report.
  enum Queue : int32_t {
    kThumbnailQueue = kThumbnailTaskIndex,
    kMetadataQueue = kMetadataTaskIndex,
    kFormatQueue = kFormatTaskIndex,
    kPreviewQueue = kPreviewTaskIndex,
    kFullsizeQueue = kFullsizeTaskIndex,
    kQueueCount = kExtractionTaskCount
  };

  explicit NewExtractionManager(KelvraController* controller);
  ~NewExtractionManager() override;

  ManagedJobRef GetNextJob() override;
  ManagedJobRef PeekNextJob() override;
  /// Extraction jobs enter only through EnqueueTask.
  void AddJob(const ManagedJobRef&, bool) override {}
  void AddJobAtFront(const ManagedJobRef&) override {}
  void RemoveJob(const ManagedJobRef& job) override;
  /// The format queue is not counted.
  bool HasJobs() override;
  int32_t GetJobCount() override;
  void RemoveAllJobs() override;
  /// Queues an entry for the task (0 to 4), then wakes the controller
  /// threads; reposition drops the job's earlier entries in that queue.
  virtual void EnqueueTask(int32_t taskIndex, const ExtractionTaskJobRef& job, bool reposition);
  virtual void ClearPeekedJob();
  /// Takes every entry of the job out of the task's queue.
  void RemoveTask(int32_t taskIndex, const ExtractionTaskJob* job);
  int32_t GetQueueCount(int32_t taskIndex);

  /// The stamp counter's value (tests).
  uint32_t GetStampCounter() const { return fStampCounter.load(); }

private:
  void ClearPeekedLocked();
  ExtractionTaskJobRef PeekLocked();

  KelvraController* fController;
  std::atomic<uint32_t> fStampCounter{0};
  NewExtractorJobQueue fQueues[kQueueCount];
  Tarvo::CMutex fMutex;
  ExtractionTaskJobRef fPeeked;
};

} // namespace KelvraCore

#endif
