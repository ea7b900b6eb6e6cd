//===- core/startup/NodeStoreCalls.h - The node store for the core --------===//
//
// The core's store accessor (core/services) hands out the one node store of
// core/cachedb. The two layers' accessors share names, so the node store's
// side is reached through these calls from a file of its own.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_STARTUP_NODESTORECALLS_H
#define CORE_STARTUP_NODESTORECALLS_H

#include "framework/text/CString.h"

namespace KelvraCore {

class SqlStore;

namespace startup {

/// Makes and opens the node store, begun for the calling thread; throws
/// when it cannot be opened.
SqlStore* OpenNodeStore();
void BeginNodeStoreUse(SqlStore* store);
void EndNodeStoreUse(SqlStore* store);
void CloseNodeStore(SqlStore* store);
Tarvo::CString GetNodeStorePath(SqlStore* store);

} // namespace startup
} // namespace KelvraCore

#endif
