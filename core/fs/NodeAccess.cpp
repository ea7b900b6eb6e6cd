//===- core/fs/NodeAccess.cpp - How the models reach nodes -----===//

#include "core/fs/NodeAccess.h"

#include <mutex>

#include "core/cache/KelvraNode.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Captureless lambdas convert to the plain function pointers that NodeAccess holds. The three
// readers dereference node without a check, so it must not be empty.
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

inline namespace fs_node_access {

void SetNodeAccess(const NodeAccess& access) {
  std::lock_guard<std::mutex> hold(gAccessMutex);
  gAccess = access;
}

void ResetNodeAccess() { SetNodeAccess(NodeObjectAccess()); }

// Returns a copy made under the lock. The caller runs its functions unlocked, and a later
// SetNodeAccess does not alter the set it already took.
NodeAccess GetNodeAccess() {
  std::lock_guard<std::mutex> hold(gAccessMutex);
  return gAccess;
}

} // namespace fs_node_access

} // namespace KelvraCore
