//===- core/startup/NodeStoreCalls.cpp - The node store for the core ------===//

#include "core/startup/NodeStoreCalls.h"

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"

namespace KelvraCore::startup {

// Passes the core's store calls on to StoreServices and keeps no state of its own; only opening
// adds logic, turning a missing store or an exception into false.
bool OpenNodeStore() {
  SqlStore* store = StoreServices::GetSqlStore(true);
  if (!store)
    return false;
  try {
    // A store already connected is not opened again, so a repeated call still answers true.
    if (!store->IsConnected())
      store->Open();
  } catch (...) {
    return false;
  }
  return true;
}

void BeginNodeStoreUse() { StoreServices::BeginStoreThreadUse(); }

void EndNodeStoreUse() { StoreServices::EndStoreThreadUse(); }

void CloseNodeStore() {
  StoreServices::ShutdownKelvraDatabase();
  StoreServices::ShutdownSqlStore();
}

void InstallNodeStoreServices(const NodeStoreServices& services) {
  StoreServices::SetAppMessageCallback(services.postMessage);
  StoreServices::SetPersistFullsize(services.persistFullsize);
}

// Clears just the callback; the full-size preference is not reset here.
void RemoveNodeStoreServices() { StoreServices::SetAppMessageCallback(nullptr); }

bool NodeStorePersistsFullsize() { return StoreServices::ShouldPersistFullsize(); }

} // namespace KelvraCore::startup
