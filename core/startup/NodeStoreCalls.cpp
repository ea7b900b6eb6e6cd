//===- core/startup/NodeStoreCalls.cpp - The node store for the core ------===//

#include "core/startup/NodeStoreCalls.h"

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "framework/runtime/CException.h"

namespace KelvraCore::startup {

namespace {

/// The node store's image store: its purge is the core's.
class CoreImages : public StoreServices::ImageStore {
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
  SqlStore* store = StoreServices::GetSqlStore(true);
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

void CloseNodeStore(SqlStore*) { StoreServices::ShutdownSqlStore(); }

Tarvo::CString GetNodeStorePath(SqlStore*) {
  bool created = false;
  return StoreServices::GetDefaultCacheFolder(created);
}

} // namespace KelvraCore::startup

namespace KelvraCore::startup {

void InstallNodeStoreServices(const NodeStoreServices& services) {
  gImages.purge = services.purgeImages;
  StoreServices::SetImageStore(&gImages);
  StoreServices::SetAppMessageCallback(services.postMessage);
  StoreServices::SetPersistFullsize(services.persistFullsize);
}

void RemoveNodeStoreServices() {
  StoreServices::SetImageStore(nullptr);
  StoreServices::SetAppMessageCallback(nullptr);
}

bool NodeStorePersistsFullsize() { return StoreServices::ShouldPersistFullsize(); }

} // namespace KelvraCore::startup
