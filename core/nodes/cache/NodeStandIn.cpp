//===- core/nodes/cache/NodeStandIn.cpp - Nodes as the cache sees them ----===//

#include "core/nodes/cache/NodeStandIn.h"

#include <map>
#include <mutex>

#include <boost/weak_ptr.hpp>

#include "core/nodes/cache/CacheElement.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Keeps a table from lower-cased path to a weak node reference, guarded by one mutex. Make enters
// nodes, their destructor removes them, and the look-ups never keep a node alive through the
// table.
std::mutex gNodesMutex;
std::map<std::string, boost::weak_ptr<KelvraNode>>& Nodes() {
  static std::map<std::string, boost::weak_ptr<KelvraNode>> nodes;
  return nodes;
}

std::string KeyOf(const CString& path) {
  CString lower = path;
  lower.SetLowercase();
  return lower.UTF8String();
}

} // namespace

boost::shared_ptr<KelvraNode> KelvraNode::Make(const CString& path,
                                               const boost::shared_ptr<CacheElement>& element) {
  // Declared before the lock, so if the insertion throws, the mutex is released before the node's
  // destructor locks it again.
  boost::shared_ptr<KelvraNode> node(new KelvraNode(path, element));
  std::lock_guard<std::mutex> hold(gNodesMutex);
  Nodes()[KeyOf(path)] = node;
  return node;
}

KelvraNode::~KelvraNode() {
  std::lock_guard<std::mutex> hold(gNodesMutex);
  auto found = Nodes().find(KeyOf(fPath));
  // A later Make for the same path may have replaced the entry with a living node, which must
  // stay; only an expired entry is erased.
  if (found != Nodes().end() && found->second.expired())
    Nodes().erase(found);
}

bool KelvraNode::IsLive() const { return fElement && fElement->IsLive(); }

KelvraNodeRef LookUpLiveNode(const CString& path) {
  std::lock_guard<std::mutex> hold(gNodesMutex);
  auto found = Nodes().find(KeyOf(path));
  // The result is empty too when the node has died but its destructor has not yet removed the
  // entry.
  return found == Nodes().end() ? KelvraNodeRef() : found->second.lock();
}

void ForgetNodePath(const CString& path) {
  std::lock_guard<std::mutex> hold(gNodesMutex);
  Nodes().erase(KeyOf(path));
}

int32_t GetLiveNodeCount() {
  std::lock_guard<std::mutex> hold(gNodesMutex);
  int32_t count = 0;
  for (const auto& entry : Nodes())
    if (!entry.second.expired())
      ++count;
  return count;
}

} // namespace KelvraCore
