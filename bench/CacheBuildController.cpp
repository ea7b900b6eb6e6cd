// CacheBuildController.cpp - the controller and the operator of the
// cache-build benchmark.
//
// Their headers cannot sit beside the file-system model's and the node
// layer's, so the benchmark reaches them through these calls.
#include <chrono>
#include <thread>

#include "core/cache/BuildCacheOperator.h"
#include "core/services/KelvraController.h"
#include "core/cachebuild/FSCacheBuilder.h"

namespace cachebuildbench {

struct BuildResult {
  unsigned processed = 0;
  int operationStatus = 0;
};

BuildResult BuildCacheAndWait(const boost::shared_ptr<KelvraCore::KelvraNode>& root,
                              bool exportCache, bool fullsize, int32_t quality) {
  KelvraCore::RegisterCacheBuilder();
  auto op = KelvraCore::BuildCacheOperator::Create(
      root, exportCache, fullsize, quality, KelvraCore::CallbackRef(), 0, true, Tarvo::CString());
  op->Start();
  while (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return BuildResult{op->GetProcessedNodeCount(), op->GetOperationStatus()};
}

void StartController() {
  auto* controller = new KelvraCore::KelvraController();
  KelvraCore::SetKelvraController(controller);
  controller->StartThreads();
}

void RunQueuedStoreUpdates() {
  if (KelvraCore::KelvraController* controller = KelvraCore::GetKelvraController())
    while (KelvraCore::ManagedJobRef job = controller->GetStoreUpdateManager()->GetNextJob())
      job->Run();
}

void StopController() {
  KelvraCore::KelvraController* controller = KelvraCore::GetKelvraController();
  if (!controller)
    return;
  controller->Shutdown();
  KelvraCore::SetKelvraController(nullptr);
  delete controller;
}

} // namespace cachebuildbench
