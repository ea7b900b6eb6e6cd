//===- core/startup/NodeStoreCalls.cpp - The node store for the core ------===//

#include "core/startup/NodeStoreCalls.h"

#include "core/cachedb/CoreServicesStandIn.h"
#include "core/cachedb/SqlStore.h"
#include "framework/runtime/CException.h"

namespace KelvraCore::startup {

namespace {

/// The node store's image store: its purge is the core's.
class CoreImages : public StoreStandIns::ImageStore {
public:
  void Purge() override {
    if (purge)
      purge();
  }
  void (*purge)() = nullptr;
};

CoreImages gImages;

} // namespace

SqlStore* OpenNodeStore() {
  SqlStore* store = StoreStandIns::GetSqlStore(true);
  if (!store)
    throw Tarvo::CAbort(true, false);
  if (!store->IsConnected())
    store->Open();
  return store;
}

void BeginNodeStoreUse(SqlStore* store) {
  if (store)
    store->BeginThreadUse();
}

void EndNodeStoreUse(SqlStore* store) {
  if (store)
    store->EndThreadUse();
}

void CloseNodeStore(SqlStore*) { StoreStandIns::ShutdownSqlStore(); }

Tarvo::CString GetNodeStorePath(SqlStore*) {
  bool created = false;
  return StoreStandIns::GetDefaultCacheFolder(created);
}

} // namespace KelvraCore::startup

namespace KelvraCore::startup {

void InstallNodeStoreServices(const NodeStoreServices& services) {
  gImages.purge = services.purgeImages;
  StoreStandIns::SetImageStore(&gImages);
  StoreStandIns::SetAppMessageCallback(services.postMessage);
  StoreStandIns::SetPersistFullsize(services.persistFullsize);
}

void RemoveNodeStoreServices() {
  StoreStandIns::SetImageStore(nullptr);
  StoreStandIns::SetAppMessageCallback(nullptr);
}

bool NodeStorePersistsFullsize() { return StoreStandIns::ShouldPersistFullsize(); }

} // namespace KelvraCore::startup
