//===- core/services/DbSearchManager.cpp - Searches of the cache database -===//

#include "core/services/DbSearchManager.h"

#include <atomic>

namespace KelvraCore {

namespace {
// Keeps a process-wide pointer to the manager constructed last.
std::atomic<DbSearchManager*> gDbSearchManager{nullptr};
} // namespace

DbSearchManager::DbSearchManager() { gDbSearchManager.store(this); }

DbSearchManager::~DbSearchManager() {
  DbSearchManager* self = this;
  // Clears the pointer only if it still names this object, so a manager constructed later stays
  // reachable.
  gDbSearchManager.compare_exchange_strong(self, nullptr);
  fQueue.Clear();
}

DbSearchManager* DbSearchManager::Get() { return gDbSearchManager.load(); }

} // namespace KelvraCore
