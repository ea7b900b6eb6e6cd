//===- core/nodes/cache/NodeStandIn.h - Nodes as the cache sees them ------===//
//
// STAND-IN until the node object and its registry land: a node that holds
// its cache element, and the table of live nodes keyed by the lower-cased
// path, with the three questions the cache element and the cache relay
// ask of it. The table holds nodes weakly; a node leaves it when it dies
// or its path is forgotten.
//
// Any thread; the table has its own lock, taken after every element lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_NODESTANDIN_H
#define CORE_NODES_CACHE_NODESTANDIN_H

#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class CacheElement;

class KelvraNode : public boost::enable_shared_from_this<KelvraNode> {
public:
  /// The live node of the path with that element, entered in the table
  /// (replacing an earlier entry of the path).
  static boost::shared_ptr<KelvraNode> Make(const Tarvo::CString& path,
                                            const boost::shared_ptr<CacheElement>& element);
  ~KelvraNode();
  KelvraNode(const KelvraNode&) = delete;
  KelvraNode& operator=(const KelvraNode&) = delete;

  const Tarvo::CString& GetPath() const { return fPath; }
  const boost::shared_ptr<CacheElement>& GetCacheElement() const { return fElement; }
  /// Has an element and it is live.
  bool IsLive() const;

private:
  KelvraNode(const Tarvo::CString& path, const boost::shared_ptr<CacheElement>& element)
      : fPath(path), fElement(element) {}

  Tarvo::CString fPath;
  boost::shared_ptr<CacheElement> fElement;
};

using KelvraNodeRef = boost::shared_ptr<KelvraNode>;

/// The live node of the path (compared lower-cased), or empty.
KelvraNodeRef LookUpLiveNode(const Tarvo::CString& path);
/// Forgets the path's entry, so that the next look-up makes a new node.
void ForgetNodePath(const Tarvo::CString& path);
/// Entries of the table whose node lives.
int32_t GetLiveNodeCount();

} // namespace KelvraCore

#endif
