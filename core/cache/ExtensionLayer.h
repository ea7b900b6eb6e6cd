//===- core/cache/ExtensionLayer.h - Handlers and models ------------===//
//
// The cache element and the cache relay reach handlers, models, the
// registry and the node-cache threshold through the extension layer
// (core/extensions). What they ask of file-system models in particular (a
// folder's path, a copied file's cookies) goes through the calls that the
// file-system extension, which lies above them, installs
// (FileSystemCalls.h).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_EXTENSIONLAYER_H
#define CORE_NODES_CACHE_EXTENSIONLAYER_H

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/FileSystemCalls.h"

namespace KelvraCore {

/// The node count above which the cache relay trims unwatched child lists:
/// the node-cache threshold.
inline int32_t GetNodeLimit() {
  return static_cast<int32_t>(
      std::min<uint32_t>(GetNodeCacheThreshold(), std::numeric_limits<int32_t>::max()));
}
inline void SetNodeLimit(int32_t limit) {
  SetNodeCacheThreshold(static_cast<uint32_t>(std::max(limit, 0)));
}
/// Back to 4000.
inline void ResetNodeLimit() { ResetNodeCacheThreshold(); }

} // namespace KelvraCore

#endif
