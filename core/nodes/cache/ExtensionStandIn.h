//===- core/nodes/cache/ExtensionStandIn.h - Handlers and models ----------===//
//
// The cache element and the cache relay reach handlers, models, the
// registry and the node-cache threshold through the extension layer
// (core/extensions). What stays here is a STAND-IN until the cache can
// reach the file-system model, which lies above it: the folder path of a
// file-system model as the element reads it for legacy per-folder caches.
// It lives in an inline namespace of its own, so it never links in place
// of the real model.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_EXTENSIONSTANDIN_H
#define CORE_NODES_CACHE_EXTENSIONSTANDIN_H

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"

namespace KelvraCore {

inline namespace cache_standin {

/// The model of a file or folder, as far as the cache element reads it.
class FileSystemModel : public ExtensionModel {
public:
  explicit FileSystemModel(const Tarvo::CString& path) : fPath(path) {}
  ~FileSystemModel() override;
  /// The item's path in the file system.
  const Tarvo::CString& GetFolderPath() const { return fPath; }
  ExtensionHandlerRef GetHandler() override { return ExtensionHandlerRef(); }
  /// A cookie made elsewhere, rewritten for this item's current file (a
  /// cookie of a moved or copied file); the same cookie here.
  virtual Tarvo::CString RebaseCookie(const Tarvo::CString& cookie) { return cookie; }

private:
  Tarvo::CString fPath;
};

} // namespace cache_standin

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
