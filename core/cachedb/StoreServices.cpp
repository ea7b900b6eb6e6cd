//===- core/cachedb/StoreServices.cpp - What the node store reaches -------===//

#include "core/cachedb/StoreServices.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "core/cachedb/SqlDb.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreFolders.h"
#include "core/services/CoreServiceHooks.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

// Its own inline namespace keeps these apart from the core services'
// accessors of the same names.
inline namespace StoreServices {

using Tarvo::CString;

namespace {

std::mutex gCoreMutex;
// Changed under the core mutex; read without it once the store is open.
std::atomic<SqlStore*> gStore{nullptr};
bool gStoreFailed = false;
SqlDb* gDatabase = nullptr;
bool gDatabaseFailed = false;
std::atomic<AppMessageCallback> gCallback{nullptr};
std::mutex gSettingsMutex;
CString* gCustomLocation = new CString;
std::atomic<bool> gPersistFullsize{false};

} // namespace

SqlStore* GetSqlStore(bool create) {
  // An open store is the answer without the core mutex: every change to
  // an element asks whether there is one. It is used past the mutex in
  // either case, as before its shutdown.
  if (SqlStore* open = gStore.load(std::memory_order_acquire)) {
    open->BeginThreadUse();
    return open;
  }
  SqlStore* store = nullptr;
  {
    std::lock_guard<std::mutex> guard(gCoreMutex);
    if (gStoreFailed)
      return nullptr;
    if (!gStore && create) {
      SqlStore* made = new SqlStore;
      try {
        made->Open();
        made->BeginThreadUse();
        gStore.store(made, std::memory_order_release);
        return made;
      } catch (...) {
        KelvraCommon::LogString("Database initialization failed");
        delete made;
        gStoreFailed = true;
      }
    }
    store = gStore.load(std::memory_order_relaxed);
  }
  if (!store) {
    // Outside the core mutex: the check may ask for the store again.
    if (create)
      if (auto check = GetCoreServiceHooks().checkCacheVolumeSpace)
        check();
    return nullptr;
  }
  store->BeginThreadUse();
  return store;
}

bool IsSqlStoreAvailable() {
  // A store is only ever kept once it opened; a failed open keeps none.
  return gStore.load(std::memory_order_acquire) != nullptr;
}

CString GetSqlStorePath() {
  // Under the core mutex, so the store cannot be shut down meanwhile.
  std::lock_guard<std::mutex> guard(gCoreMutex);
  SqlStore* store = gStore.load(std::memory_order_relaxed);
  return store ? store->GetCacheLocation() : CString();
}

void BeginStoreThreadUse() {
  // Only a store that is open already: a worker thread never opens one.
  if (SqlStore* open = gStore.load(std::memory_order_acquire))
    open->ConnectThread();
}

void EndStoreThreadUse() {
  SqlStore* store;
  {
    std::lock_guard<std::mutex> guard(gCoreMutex);
    store = gStore.load(std::memory_order_relaxed);
  }
  if (store)
    store->EndThreadUse();
}

void ShutdownSqlStore() {
  SqlStore* store;
  {
    std::lock_guard<std::mutex> guard(gCoreMutex);
    store = gStore.load(std::memory_order_relaxed);
    gStore.store(nullptr, std::memory_order_release);
  }
  if (store) {
    store->Close();
    delete store;
  }
}

SqlDb* GetSqlDb(bool create) {
  SqlDb* database = nullptr;
  // The file database runs on the node store's server: the store starts
  // it, outside the core mutex that its accessor takes.
  if (create)
    GetSqlStore(true);
  {
    std::lock_guard<std::mutex> guard(gCoreMutex);
    if (gDatabaseFailed)
      return nullptr;
    database = gDatabase;
    if (!database && create) {
      database = new SqlDb;
      try {
        database->Open();
        gDatabase = database;
      } catch (...) {
        KelvraCommon::LogString("Database initialization failed");
        delete database;
        gDatabaseFailed = true;
        return nullptr;
      }
    }
  }
  if (database)
    database->BeginThreadUse();
  return database;
}

void ShutdownKelvraDatabase() {
  SqlDb* database;
  {
    std::lock_guard<std::mutex> guard(gCoreMutex);
    database = gDatabase;
    gDatabase = nullptr;
  }
  if (database) {
    database->Close();
    delete database;
  }
}

AppMessageCallback GetAppMessageCallback() { return gCallback.load(); }
void SetAppMessageCallback(AppMessageCallback callback) { gCallback.store(callback); }

CString GetDefaultCacheFolder(bool& created) {
  created = false;
  std::string base;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
      return CString();
    base = StoreFolders::JoinPath(home, ".cache");
  }
  std::string folder = StoreFolders::JoinPath(StoreFolders::JoinPath(base, "kelvra"), "Cache");
  if (!StoreFolders::MakeFolders(folder, &created)) {
    KelvraCommon::LogString("Cannot create/find the cache folder %s", folder.c_str());
    return CString();
  }
  return CString::FromUTF8(folder);
}

CString GetCustomCacheLocation() {
  std::lock_guard<std::mutex> guard(gSettingsMutex);
  return *gCustomLocation;
}

void SetCustomCacheLocation(const CString& path) {
  std::lock_guard<std::mutex> guard(gSettingsMutex);
  *gCustomLocation = path;
}

bool ShouldPersistFullsize() { return gPersistFullsize.load(); }
void SetPersistFullsize(bool persist) { gPersistFullsize.store(persist); }

} // namespace StoreServices
} // namespace KelvraCore
