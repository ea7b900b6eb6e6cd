//===- core/services/StoreUpdater.cpp - Jobs that write cache elements ----===//

#include "core/services/StoreUpdater.h"

#include "core/services/KelvraController.h"

namespace KelvraCore {

namespace {
// Carries cache elements from scheduling to the installed persist calls. ScheduleStoreUpdate
// queues a job that owns the element; Run and Cancel both swap that element out, and whichever
// comes first decides whether it is written. A running job may also empty the jobs queued behind
// it and write their elements as one batch. The call table is a plain global without a lock, so it
// has to be installed before jobs run on other threads.
StoreUpdateCalls gStoreUpdaterCalls;
} // namespace

const StoreUpdateCalls& GetStoreUpdateCalls() { return gStoreUpdaterCalls; }
void SetStoreUpdateCalls(const StoreUpdateCalls& calls) { gStoreUpdaterCalls = calls; }

namespace {
StoreUpdateManager* StoreUpdaterControllerManager() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetStoreUpdateManager() : nullptr;
}
} // namespace

StoreUpdater::StoreUpdater(const boost::shared_ptr<CacheElement>& element, StoreUpdateManager* manager)
    : ManagedJob(1, manager ? manager : StoreUpdaterControllerManager(), 0), fElement(element) {}

StoreUpdateManager* StoreUpdater::Manager() const { return static_cast<StoreUpdateManager*>(GetManager()); }

void StoreUpdater::Run() {
  boost::shared_ptr<CacheElement> element;
  {
    Tarvo::CMutexLocker lock(fMutex);
    // The swap leaves the job empty, so a later Run or Cancel finds nothing; the mutex is released
    // before the element is written.
    element.swap(fElement);
  }
  if (!element)
    return;
  StoreUpdateManager* manager = Manager();
  if (gStoreUpdaterCalls.persistTogether && manager && !manager->IsPaused()) {
    std::vector<boost::shared_ptr<CacheElement>> elements{element};
    KelvraController* controller = GetKelvraController();
    // While held, an existing record's update takes only others of its
    // kind along: the new records are left to the thread that holds them.
    const bool existingOnly =
        manager->IsHeld() && gStoreUpdaterCalls.recordWriteOf &&
        gStoreUpdaterCalls.recordWriteOf(element) == StoreUpdateCalls::RecordWrite::kExisting;
    // The batch starts with this job's own element, so at most 63 more join it; a pause is noticed
    // before each one.
    while (elements.size() < kMostWrittenTogether && !manager->IsPaused()) {
      ManagedJobRef next = existingOnly ? manager->GetNextOfferedJob() : manager->GetNextJob();
      if (!next)
        break;
      auto* updater = dynamic_cast<StoreUpdater*>(next.get());
      if (!updater) {
        // Not an update: it keeps its place.
        manager->AddJobAtFront(next);
        break;
      }
      if (controller)
        controller->CountStoreUpdateJob();
      boost::shared_ptr<CacheElement> taken;
      {
        Tarvo::CMutexLocker lock(updater->fMutex);
        taken.swap(updater->fElement);
      }
      // A job emptied by Cancel in the meantime adds nothing to the batch.
      if (taken)
        elements.push_back(taken);
    }
    if (elements.size() > 1) {
      gStoreUpdaterCalls.persistTogether(elements);
      return;
    }
  }
  if (gStoreUpdaterCalls.persist)
    gStoreUpdaterCalls.persist(element);
}

void StoreUpdater::Cancel() {
  boost::shared_ptr<CacheElement> element;
  {
    Tarvo::CMutexLocker lock(fMutex);
    element.swap(fElement);
  }
  if (element && Manager())
    Manager()->RemoveJob(ManagedJobRef(this));
}

boost::shared_ptr<CacheElement> StoreUpdater::GetElement() {
  Tarvo::CMutexLocker lock(fMutex);
  return fElement;
}

bool ScheduleStoreUpdate(StoreUpdateManager& manager, const boost::shared_ptr<CacheElement>& element,
                         uint32_t request, uint32_t& pending, ManagedJobRef& job) {
  // An exact comparison: 0x60, delete with preview, does not cancel and is scheduled below.
  if (request == kStoreUpdateDelete) {
    if (job) {
      if (pending & kStoreUpdatePreview)
        manager.DropPendingPreview();
      if (pending & kStoreUpdateFullsize)
        manager.DropPendingFullsize();
      pending = 0;
      // This reference keeps the job alive through Cancel once the element's own is cleared.
      ManagedJobRef cancelled = job;
      job = ManagedJobRef();
      cancelled->Cancel();
    }
    return true;
  }
  if (!job) {
    job = ManagedJobRef(new StoreUpdater(element, &manager));
    manager.AddJob(job, true);
  }
  // Only newly set flags count: request 0x140 with 0x40 already pending adds one full-size image
  // and no preview.
  manager.AddPendingCounts((request & kStoreUpdatePreview) && !(pending & kStoreUpdatePreview),
                           (request & kStoreUpdateFullsize) && !(pending & kStoreUpdateFullsize));
  pending |= request;
  return false;
}

} // namespace KelvraCore
