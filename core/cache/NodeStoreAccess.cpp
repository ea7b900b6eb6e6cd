//===- core/cache/NodeStoreAccess.cpp - The node layer's node store -===//

#include "core/cache/NodeStoreAccess.h"

#include <atomic>

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"

namespace KelvraCore {

namespace {
std::atomic<int32_t> gStoreUse{kStoreUseAuto};
std::atomic<PersistentStore*> gTestStore{nullptr};
} // namespace

bool IsStoreInUse() {
  switch (gStoreUse.load()) {
  case kStoreUseAlways:
    return true;
  case kStoreUseNever:
    return false;
  // Auto also covers unknown values. A replacement store set with SetNodeStore counts as existing.
  default:
    return GetNodeStore(false) != nullptr;
  }
}

void SetStoreUse(StoreUse use) { gStoreUse.store(use); }

PersistentStore* GetNodeStore(bool create) {
  // With a replacement in place, create has no effect.
  if (PersistentStore* store = gTestStore.load())
    return store;
  return GetSqlStore(create);
}

// Only the pointer is kept, so the caller must keep the store alive until it is replaced.
void SetNodeStore(PersistentStore* store) { gTestStore.store(store); }

} // namespace KelvraCore
