//===- core/services/CacheJobAccess.cpp - Cache export and build jobs ------===//

#include "core/services/CacheJobAccess.h"

#include "core/services/KelvraController.h"

namespace KelvraCore {

namespace {
CacheExportCalls gCalls;
} // namespace

const CacheExportCalls& GetCacheExportCalls() { return gCalls; }
void SetCacheExportCalls(const CacheExportCalls& calls) { gCalls = calls; }

CacheExportWorker* GetCacheExportWorker(bool create) {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetCacheExportManager()->GetWorker(create) : nullptr;
}

void QueueCacheBuilder(const ManagedJobRef& job, bool replace) {
  if (KelvraController* controller = GetKelvraController())
    controller->GetFSCacheBuilderManager()->AddJob(job, replace);
}

void RemoveCacheBuilder(const ManagedJobRef& job) {
  if (KelvraController* controller = GetKelvraController())
    controller->GetFSCacheBuilderManager()->RemoveJob(job);
}

int32_t GetQueuedCacheBuildCount() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetFSCacheBuilderManager()->GetQueuedBuildCount() : 0;
}

JobManager* GetCacheBuilderJobManager() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetFSCacheBuilderManager() : nullptr;
}

} // namespace KelvraCore
