//===- core/startup/NodeStoreCalls.h - The node store for the core --------===//
//
// The node store and the file database have one owner, their own layer
// (core/cachedb/StoreServices.h). The core services end a worker's store
// use and close the stores at shutdown through steps installed from here;
// the two layers' accessors share names, so the node store's side is
// reached from a file of its own.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_STARTUP_NODESTORECALLS_H
#define CORE_STARTUP_NODESTORECALLS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

namespace KelvraCore {

class MessageData;

namespace startup {

/// Makes and opens the node store, begun for the calling thread; false
/// when it cannot be opened.
bool OpenNodeStore();
/// Connects the calling thread to the open node store ahead of its first use.
void BeginNodeStoreUse();
/// Ends the calling thread's use of the node store.
void EndNodeStoreUse();
/// Closes and deletes the file database, then the node store.
void CloseNodeStore();

/// What the node store and the node cache reach of the core: the
/// application's message callback and the full-size preference. Installed
/// before the stores open, removed at shutdown.
struct NodeStoreServices {
  void (*postMessage)(int32_t kind, const boost::shared_ptr<MessageData>& message) = nullptr;
  bool persistFullsize = false;
};
void InstallNodeStoreServices(const NodeStoreServices& services);
void RemoveNodeStoreServices();
/// The node store's full-size preference.
bool NodeStorePersistsFullsize();

} // namespace startup
} // namespace KelvraCore

#endif
