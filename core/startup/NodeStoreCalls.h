//===- core/startup/NodeStoreCalls.h - The node store for the core --------===//
//
// The core's store accessor (core/services) hands out the one node store of
// core/cachedb. The two layers' accessors share names, so the node store's
// side is reached through these calls from a file of its own.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_STARTUP_NODESTORECALLS_H
#define CORE_STARTUP_NODESTORECALLS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class MessageData;
class SqlStore;

namespace startup {

/// Makes and opens the node store, begun for the calling thread; throws
/// when it cannot be opened.
SqlStore* OpenNodeStore();
void BeginNodeStoreUse(SqlStore* store);
void EndNodeStoreUse(SqlStore* store);
void CloseNodeStore(SqlStore* store);
Tarvo::CString GetNodeStorePath(SqlStore* store);

/// What the node store and the node cache reach of the core: the image
/// store's purge, the application's message callback and the full-size
/// preference. Installed once the stores are open, removed at shutdown.
struct NodeStoreServices {
  void (*purgeImages)() = nullptr;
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
