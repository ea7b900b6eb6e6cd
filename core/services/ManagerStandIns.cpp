//===- core/services/ManagerStandIns.cpp - Managers of other subsystems ---===//

#include "core/services/ManagerStandIns.h"

#include "core/services/KelvraController.h"

namespace KelvraCore {

// NewExtractionManager -------------------------------------------------------------

int32_t NewExtractionManager::ChooseQueue() {
  static const int32_t kOrder[] = {kFullsizeQueue, kPreviewQueue, kThumbnailQueue, kXMPQueue};
  int32_t best = -1;
  int32_t bestPriority = -1;
  for (int32_t queue : kOrder) {
    ManagedJobRef front = fQueues[queue].PeekFront();
    if (front && front->GetPriority() > bestPriority) {
      best = queue;
      bestPriority = front->GetPriority();
    }
  }
  return best;
}

ManagedJobRef NewExtractionManager::PeekNextJob() {
  Tarvo::CMutexLocker lock(fMutex);
  const int32_t queue = ChooseQueue();
  return queue < 0 ? ManagedJobRef() : fQueues[queue].PeekFront();
}

ManagedJobRef NewExtractionManager::GetNextJob() {
  Tarvo::CMutexLocker lock(fMutex);
  const int32_t queue = ChooseQueue();
  return queue < 0 ? ManagedJobRef() : fQueues[queue].PopFront();
}

void NewExtractionManager::RemoveJob(const ManagedJobRef& job) {
  Tarvo::CMutexLocker lock(fMutex);
  for (ManagedJobQueue& queue : fQueues)
    queue.Remove(job);
}

int32_t NewExtractionManager::GetJobCount() {
  Tarvo::CMutexLocker lock(fMutex);
  int32_t count = 0;
  for (ManagedJobQueue& queue : fQueues)
    count += queue.GetCount();
  return count;
}

void NewExtractionManager::RemoveAllJobs() {
  Tarvo::CMutexLocker lock(fMutex);
  for (ManagedJobQueue& queue : fQueues)
    queue.Clear();
}

void NewExtractionManager::EnqueueTask(int32_t queue, const ManagedJobRef& job, bool reposition) {
  if (queue < 0 || queue >= kQueueCount)
    return;
  {
    Tarvo::CMutexLocker lock(fMutex);
    fQueues[queue].Enqueue(job, reposition);
  }
  if (fController)
    fController->WakeThreads();
}

int32_t NewExtractionManager::GetQueueCount(int32_t queue) {
  if (queue < 0 || queue >= kQueueCount)
    return 0;
  return fQueues[queue].GetCount();
}

// MetadataWriteJobManager -------------------------------------------------------------

MetadataWriteJobManager* MetadataWriteJobManager::GetInstance() {
  static MetadataWriteJobManager* const sInstance = new MetadataWriteJobManager();
  return sInstance;
}

} // namespace KelvraCore
