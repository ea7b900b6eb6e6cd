//===- core/cachedb/StoreServices.h - What the node store reaches ---------===//
//
// The one node store and the one file database of the process, with their
// per-thread use: these accessors are their only owner, and every layer
// reaches them here. Also what the node store and the node cache reach of
// the process around them: the application's message callback, the cache
// folders with the cache location and the full-size preference.
//
// The core services end a worker thread's store use and close the stores
// at core shutdown through steps that core start-up installs
// (core/startup/NodeStoreCalls.h), which also installs the message
// callback and the preference here; tests set their own. The image store
// is the core services' (core/services/ImageStore.h).
//
// GetDefaultCacheFolder answers $XDG_CACHE_HOME/kelvra/Cache (default
// ~/.cache/kelvra/Cache), making the missing levels.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_STORESERVICES_H
#define CORE_CACHEDB_STORESERVICES_H

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class MessageData;
class SqlDb;
class SqlStore;

// Its own inline namespace keeps these apart from the core services'
// accessors of the same names.
inline namespace StoreServices {

/// The one node store: with create set and none yet, made, opened and
/// begun for the calling thread; every store handed out is begun for the
/// calling thread. After a failed creation none for the rest of the run.
SqlStore* GetSqlStore(bool create);
/// Whether the store is open. False after a failed open, and before the
/// first open; nothing is made here.
bool IsSqlStoreAvailable();
/// The open store's cache location (SqlStore::GetCacheLocation); empty
/// when there is no store.
Tarvo::CString GetSqlStorePath();
/// Ends the calling worker thread's use of the store.
void EndStoreThreadUse();
/// Makes the calling thread's connection to the open store ahead of its
/// first use (SqlStore::ConnectThread); nothing without an open store.
void BeginStoreThreadUse();
/// Core shutdown: closes and deletes the store.
void ShutdownSqlStore();
/// The one file database, by the same rules as GetSqlStore: with create
/// set and none yet, made and opened; every one handed out is begun for
/// the calling thread; none for the rest of the run after a failure.
SqlDb* GetSqlDb(bool create);
/// Closes and deletes the file database (before the store's shutdown).
void ShutdownKelvraDatabase();

/// Posts a core event of that kind to the application's main thread.
using AppMessageCallback = void (*)(int kind, const boost::shared_ptr<MessageData>& message);
AppMessageCallback GetAppMessageCallback();
void SetAppMessageCallback(AppMessageCallback callback);

/// The default cache folder's full path, its missing levels made (created
/// then set). Empty when a level cannot be made.
Tarvo::CString GetDefaultCacheFolder(bool& created);
Tarvo::CString GetCustomCacheLocation();
void SetCustomCacheLocation(const Tarvo::CString& path);

/// Whether full-size images are kept in the cache.
bool ShouldPersistFullsize();
void SetPersistFullsize(bool persist);

} // namespace StoreServices
} // namespace KelvraCore

#endif
