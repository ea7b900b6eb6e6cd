//===- core/services/FSSearchManager.cpp - The controller's search jobs ---===//

#include "core/services/FSSearchManager.h"

#include "core/services/KelvraController.h"

namespace KelvraCore {

namespace {

// Routes each job to one of three queues and hands jobs out by trying the queues in a fixed order.
// Both ways of adding a job put it in its queue before they wake the controller threads, so a
// woken thread can find it; without a controller the wake-up is skipped.
void Wake() {
  if (KelvraController* controller = GetKelvraController())
    controller->WakeThreads();
}

} // namespace

ManagedJobQueue& FSSearchManager::QueueOf(const ManagedJobRef& job) {
  // A job must give the same answer for as long as it is queued, since RemoveJob asks again to
  // pick the queue to search.
  if (auto* search = dynamic_cast<const FSSearchJob*>(job.get())) {
    switch (search->GetSearchQueue()) {
    case FSSearchJob::kSimpleQueue:
      return fSimple;
    case FSSearchJob::kExternalQueue:
      return fExternal;
    case FSSearchJob::kSyncQueue:
      break;
    }
  }
  return fSync;
}

ManagedJobRef FSSearchManager::GetNextJob() {
  // Each queue is asked in turn; a job that another thread took meanwhile
  // leaves the next queue to answer.
  if (ManagedJobRef job = fSimple.PopFront())
    return job;
  if (ManagedJobRef job = fExternal.PopFront())
    return job;
  return fSync.PopFront();
}

ManagedJobRef FSSearchManager::PeekNextJob() {
  if (ManagedJobRef job = fSimple.PeekFront())
    return job;
  if (ManagedJobRef job = fExternal.PeekFront())
    return job;
  return fSync.PeekFront();
}

void FSSearchManager::AddJob(const ManagedJobRef& job, bool replace) {
  if (!job)
    return;
  QueueOf(job).Enqueue(job, replace);
  Wake();
}

void FSSearchManager::AddJobAtFront(const ManagedJobRef& job) {
  if (!job)
    return;
  QueueOf(job).PushFront(job);
  Wake();
}

void FSSearchManager::RemoveJob(const ManagedJobRef& job) {
  if (job)
    QueueOf(job).Remove(job);
}

bool FSSearchManager::HasJobs() {
  // The queues are tested one after another, so another thread may change one before the caller
  // acts on the answer.
  return !fSimple.IsEmpty() || !fSync.IsEmpty() || !fExternal.IsEmpty();
}

int32_t FSSearchManager::GetJobCount() { return fSimple.GetCount() + fSync.GetCount(); }

void FSSearchManager::RemoveAllJobs() {
  fSimple.Clear();
  fSync.Clear();
  fExternal.Clear();
}

} // namespace KelvraCore
