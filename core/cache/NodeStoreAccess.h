//===- core/cache/NodeStoreAccess.h - The node layer's node store ---===//
//
// How the node layer reaches the one node store of the process (the cache
// database's SqlStore, core/cachedb): GetNodeStore answers it as the
// PersistentStore the cache element and the relay read and write, and the
// core's store setting says whether elements keep rows at all. Tests put a
// store of their own in its place with SetNodeStore.
//
// Threads: any; the setting and the replacement are atomics.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_NODESTOREACCESS_H
#define CORE_NODES_CACHE_NODESTOREACCESS_H

#include <cstdint>

namespace KelvraCore {

class PersistentStore;

enum StoreUse : int32_t { kStoreUseAuto = 0, kStoreUseAlways = 1, kStoreUseNever = 2 };
/// Always, never, or (auto) whether the node store exists; never creates
/// it.
bool IsStoreInUse();
void SetStoreUse(StoreUse use);

/// The node store, created when asked; null when there is none.
PersistentStore* GetNodeStore(bool create);
/// Replaces the store that GetNodeStore answers (null: the real one again).
void SetNodeStore(PersistentStore* store);

} // namespace KelvraCore

#endif
