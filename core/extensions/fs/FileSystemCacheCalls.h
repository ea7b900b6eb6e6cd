//===- core/extensions/fs/FileSystemCacheCalls.h - What the models call ---===//
//
// What the file-system extension and its model call of the node cache:
// the cache's own calls, which a started core uses and tests may replace:
//
//   AddChild                     the cache's child registration
//                                (CacheElement::AddChild) once the core
//                                has started; until then one model and
//                                one element per child URI kept here under
//                                each folder element, answering the model
//                                kept.
//   node access                  how GetSidecars reads a node's file path,
//                                physical file name and URI and makes the
//                                node of a path: the node object's own
//                                calls unless a test sets others; unset
//                                functions make GetSidecars find nothing.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_FILESYSTEMCACHECALLS_H
#define CORE_EXTENSIONS_FS_FILESYSTEMCACHECALLS_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class FileSystemModel;

inline namespace fs_cache_calls {

/// With the core started the children go to the cache element itself
/// (CacheElement::AddChild); until then they are kept here.
void SetChildrenToCache(bool toCache);
/// Registers a child of a folder with the folder's element: type 1 for a
/// folder, 2 for any other item. Answers the model the cache keeps for
/// the URI: the given one for a new child, the earlier one for a known
/// child. A new child gets an element of its own with the model's
/// interest registered.
ExtensionModelRef AddChild(const CacheElementRef& folder, const Tarvo::CString& uri,
                           const ExtensionModelRef& model, int32_t type, int32_t flags);
/// The children registered under a folder element, by URI, in order of
/// registration; their elements.
std::vector<std::pair<Tarvo::CString, CacheElementRef>>
GetAddedChildren(const CacheElementRef& folder);
/// Forgets every registration and ends the children's models (tests).
void ClearAddedChildren();

/// Tells the labels-and-ratings store that the model's file has a new
/// name; whether the store changed.

/// How GetSidecars reaches nodes.
struct NodeAccess {
  /// The node of a path or URI (no extension name); empty for none.
  KelvraNodeRef (*getNode)(const Tarvo::CString& pathOrUri) = nullptr;
  /// The Immediate infoset's display path (the POSIX path).
  Tarvo::CString (*getFilePath)(const KelvraNodeRef& node) = nullptr;
  Tarvo::CString (*getPhysicalFileName)(const KelvraNodeRef& node) = nullptr;
  Tarvo::CString (*getURI)(const KelvraNodeRef& node) = nullptr;
};
void SetNodeAccess(const NodeAccess& access);
/// Back to the node object's own calls.
void ResetNodeAccess();
NodeAccess GetNodeAccess();

} // namespace fs_cache_calls

} // namespace KelvraCore

#endif
