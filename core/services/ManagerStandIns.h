//===- core/services/ManagerStandIns.h - Managers of other subsystems -----===//
//
// STAND-IN: the job managers of other subsystems that the controller
// schedules, reduced to the queue and the calls its scheduling and counts
// make, until they land:
//
//   NewExtractionManager     waits for the extraction manager of the
//                            metadata model (its task queues and job
//                            choice); here four queues by task and the
//                            front job of highest priority.
//   MetadataWriteJobManager  waits for the metadata write jobs of the
//                            file and metadata operators.
//   FSSearchManager          waits for the file-system searches of the
//                            search and collections layer.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_MANAGERSTANDINS_H
#define CORE_SERVICES_MANAGERSTANDINS_H

#include <cstdint>

#include "core/services/JobManagers.h"

namespace KelvraCore {

class KelvraController;

class NewExtractionManager : public JobManager {
public:
  enum Queue : int32_t { kThumbnailQueue = 0, kXMPQueue = 1, kPreviewQueue = 2, kFullsizeQueue = 3, kQueueCount = 4 };

  explicit NewExtractionManager(KelvraController* controller) : fController(controller) {}

  /// The front job of highest priority; on equal priorities full size,
  /// then preview, thumbnail and XMP. Left queued.
  ManagedJobRef PeekNextJob() override;
  ManagedJobRef GetNextJob() override;
  /// Extraction jobs enter through EnqueueTask; these do nothing.
  void AddJob(const ManagedJobRef&, bool) override {}
  void AddJobAtFront(const ManagedJobRef&) override {}
  void RemoveJob(const ManagedJobRef& job) override;
  bool HasJobs() override { return GetJobCount() > 0; }
  int32_t GetJobCount() override;
  void RemoveAllJobs() override;

  /// Queues the job for one task by its priority, then wakes the threads.
  void EnqueueTask(int32_t queue, const ManagedJobRef& job, bool reposition);
  int32_t GetQueueCount(int32_t queue);

private:
  /// The queue whose front goes next, or -1. Under fMutex.
  int32_t ChooseQueue();

  KelvraController* fController;
  Tarvo::CMutex fMutex;
  ManagedJobQueue fQueues[kQueueCount];
};

class MetadataWriteJobManager : public QueuedJobManager {
public:
  /// The process-wide manager, made on first use.
  static MetadataWriteJobManager* GetInstance();
};

class FSSearchManager : public QueuedJobManager {};

} // namespace KelvraCore

#endif
