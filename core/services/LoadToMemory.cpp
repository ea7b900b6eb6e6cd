//===- core/services/LoadToMemory.cpp - Decoding cached renditions --------===//

#include "core/services/LoadToMemory.h"

#include "core/services/KelvraController.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/runtime/UnhurriedPosts.h"

namespace KelvraCore {

// A request for a rendition ends either in the pixel cache at once or in a job on the manager's
// queue, and ScheduleLoadToMemory decides which. When the job runs, it hands its element to the
// installed loadPixels function. Run and Cancel both take the element out of the job under its
// mutex, so whichever comes first gets it and the other finds nothing to do.
const char kUnavailableCacheImage[] = "Unavailable cache image";

namespace {

LoadToMemoryCalls gLoadToMemoryCalls;

LoadPixelsToMemoryManager* ControllerManager() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetLoadPixelsToMemoryManager() : nullptr;
}

} // namespace

const LoadToMemoryCalls& GetLoadToMemoryCalls() { return gLoadToMemoryCalls; }
void SetLoadToMemoryCalls(const LoadToMemoryCalls& calls) { gLoadToMemoryCalls = calls; }

Velmira::PixelsCache& PixelsCacheForRendition(int32_t kind) {
  switch (kind) {
  case kPreviewRendition:
    return Velmira::gPreviewCache;
  case kFullsizeRendition:
    return Velmira::gFullsizeCache;
  default:
    return Velmira::gThumbnailCache;
  }
}

int32_t AddRenditionToPixelsCache(int32_t kind, const Velmira::PixelsPtr& pixels) {
  if (!pixels)
    return -50;
  return PixelsCacheForRendition(kind).Add(pixels);
}

// With neither a manager nor a controller the job's manager is null, and Cancel then merely drops
// the element.
LoadToMemoryJob::LoadToMemoryJob(const boost::shared_ptr<CacheElement>& element, int32_t kind, int32_t priority,
                                 LoadPixelsToMemoryManager* manager)
    : ManagedJob(priority, manager ? manager : ControllerManager(), 0), fElement(element), fKind(kind) {}

void LoadToMemoryJob::Run() {
  boost::shared_ptr<CacheElement> element;
  {
    // The lock covers only the swap, so a Cancel during a long load does not wait for it.
    Tarvo::CMutexLocker lock(fMutex);
    element.swap(fElement);
  }
  // The element's notices of what it loaded reach the main thread at its
  // next wake-up when one is due soon, not with one of their own each.
  Tarvo::CUnhurriedPosts unhurried;
  if (element && gLoadToMemoryCalls.loadPixels)
    gLoadToMemoryCalls.loadPixels(element, fKind);
}

void LoadToMemoryJob::Cancel() {
  boost::shared_ptr<CacheElement> element;
  {
    Tarvo::CMutexLocker lock(fMutex);
    element.swap(fElement);
  }
  // The queue is called after the job's mutex is released, so the two locks are never nested here.
  if (element && GetManager())
    GetManager()->RemoveJob(ManagedJobRef(this));
}

// Level 4 also becomes 0, so no request level yields the queue's most urgent priority.
int32_t LoadPriorityForLevel(int32_t level) { return level >= 1 && level <= 3 ? level : 0; }

void ScheduleLoadToMemory(LoadPixelsToMemoryManager& manager, const boost::shared_ptr<CacheElement>& element,
                          int32_t kind, int32_t level, const Velmira::PixelsPtr& pixels, ManagedJobRef& job) {
  if (pixels) {
    Velmira::PixelsCache& cache = PixelsCacheForRendition(kind);
    if (pixels->Base() != nullptr) {
      cache.Add(pixels);
      return;
    }
    if (cache.Exists(pixels, nullptr))
      return;
  }
  if (!job) {
    job = ManagedJobRef(new LoadToMemoryJob(element, kind, LoadPriorityForLevel(level), &manager));
    manager.AddJob(job, true);
  } else if (level > 1) {
    // The priority has to change before AddJob, because a new priority does not move a queued job;
    // its place is chosen when it is added. A job first asked for at level 1 and again at level 3
    // is queued anew with priority 3, while a repeat at level 1 leaves it where it is.
    job->SetPriority(LoadPriorityForLevel(level));
    manager.AddJob(job, true);
  }
}

} // namespace KelvraCore
