//===- core/extensions/fs/FileSystemCacheCalls.cpp - What the models call -===//

#include "core/extensions/fs/FileSystemCacheCalls.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/extensions/ExtensionModel.h"
#include "core/extensions/fs/FileSystemExtension.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/StringHashTable.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Keeps the children registered under folder elements while the cache does not yet take them, and
// the set of functions through which nodes are read. AddChild either hands the child to the
// folder's own element or records it in one process-wide map keyed by element address;
// GetAddedChildren reads that map and ClearAddedChildren empties it. The map and the node access
// each have their own mutex. Models are told to register interest, let go or terminate only after
// the map's lock is released, so a model may call back in.
NodeAccess NodeObjectAccess() {
  NodeAccess access;
  access.getNode = [](const CString& pathOrUri) { return KelvraNode::GetNode(pathOrUri); };
  access.getFilePath = [](const KelvraNodeRef& node) { return node->GetFilePath(); };
  access.getPhysicalFileName = [](const KelvraNodeRef& node) {
    return node->GetPhysicalFileName();
  };
  access.getURI = [](const KelvraNodeRef& node) { return node->GetURI(); };
  return access;
}

std::mutex gAccessMutex;
NodeAccess gAccess = NodeObjectAccess();

} // namespace

inline namespace fs_cache_calls {

namespace {

struct AddedChild {
  CString uri;
  ExtensionModelRef model;
  CacheElementRef element;
};

// The map key is a bare address that a later element can reuse, so the weak reference tells whose
// children these are without keeping the folder alive.
struct AddedFolder {
  boost::weak_ptr<CacheElement> folder;
  std::vector<AddedChild> children;
  /// Each child's position in children, by URI.
  StringHashTable<size_t> byUri{kChildrenIndexBuckets};
};
struct AddedChildren {
  std::mutex lock;
  std::map<const CacheElement*, AddedFolder> byFolder;
};
// Never deleted, so the registry stays usable while other statics are destroyed at exit.
AddedChildren& Added() {
  static AddedChildren* added = new AddedChildren();
  return *added;
}

} // namespace

namespace {
std::atomic<bool> gChildrenToCache{false};
}

void SetChildrenToCache(bool toCache) { gChildrenToCache.store(toCache); }

// A missing folder or model registers nothing and answers the model as given. The type and last
// argument matter only when the call goes on to the cache element.
ExtensionModelRef AddChild(const CacheElementRef& folder, const CString& uri,
                           const ExtensionModelRef& model, int32_t type, int32_t recordId) {
  if (!folder || !model)
    return model;
  if (gChildrenToCache.load())
    return folder->AddChild(uri, model, type, recordId);
  CacheElementRef element;
  std::vector<AddedChild> dropped;
  // Ends the children of a vanished folder as the function returns. It is declared outside the
  // locked block, so its destructor runs after the lock is released, on the early return too.
  struct Ender {
    std::vector<AddedChild>& children;
    ~Ender() {
      for (const AddedChild& child : children) {
        child.model->UnregisterInterest(child.element);
        child.model->Terminate();
      }
    }
  } ender{dropped};
  {
    AddedChildren& added = Added();
    std::lock_guard<std::mutex> hold(added.lock);
    AddedFolder& entry = added.byFolder[folder.get()];
    // Held here, the folder is the recorded one exactly when it has the
    // same owner; an expired record has another.
    if (entry.folder.owner_before(folder) || folder.owner_before(entry.folder)) {
      // A new entry also comes through here, because its empty weak reference has another owner;
      // it then has nothing to drop.
      entry.folder = folder;
      dropped.swap(entry.children);
      // The index holds positions in the vector just emptied, so both must be cleared together.
      entry.byUri.RemoveAllKeepingStorage();
    }
    if (auto* known = entry.byUri.Find(uri))
      return entry.children[known->value].model;
    element = CacheElement::Create(FileSystemExtension::Instance(), uri, model);
    // The size before the push is the new child's position: 0 for the first child, 1 for the
    // second.
    entry.byUri.Insert(uri, entry.children.size(), false);
    entry.children.push_back({uri, model, element});
  }
  element->SetInterest(true);
  model->RegisterInterest(element);
  return model;
}

std::vector<std::pair<CString, CacheElementRef>> GetAddedChildren(const CacheElementRef& folder) {
  std::vector<std::pair<CString, CacheElementRef>> out;
  AddedChildren& added = Added();
  std::lock_guard<std::mutex> hold(added.lock);
  auto it = added.byFolder.find(folder.get());
  // An expired record locks to null and so never equals the folder asked for, even at the same
  // address.
  if (it == added.byFolder.end() || it->second.folder.lock() != folder)
    return out;
  for (const AddedChild& child : it->second.children)
    out.emplace_back(child.uri, child.element);
  return out;
}

void ClearAddedChildren() {
  std::map<const CacheElement*, AddedFolder> dropped;
  AddedChildren& added = Added();
  {
    std::lock_guard<std::mutex> hold(added.lock);
    // Takes the whole map out under the lock, so the models are ended without it.
    dropped.swap(added.byFolder);
  }
  // A child's model and element hold each other until the model lets go:
  // told to, as the element's node would tell it, not left to its end,
  // which some models take for no more than stopping their work.
  for (auto& [folder, entry] : dropped)
    for (const AddedChild& child : entry.children) {
      child.model->UnregisterInterest(child.element);
      child.model->Terminate();
    }
}

void SetNodeAccess(const NodeAccess& access) {
  std::lock_guard<std::mutex> hold(gAccessMutex);
  gAccess = access;
}

void ResetNodeAccess() { SetNodeAccess(NodeObjectAccess()); }

// Answers a copy, so callers run the functions without holding the mutex.
NodeAccess GetNodeAccess() {
  std::lock_guard<std::mutex> hold(gAccessMutex);
  return gAccess;
}

} // namespace fs_cache_calls

} // namespace KelvraCore
