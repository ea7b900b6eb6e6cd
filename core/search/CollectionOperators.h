//===- core/search/CollectionOperators.h - Adding and removing members ----===//
//
// The operators that change a hand-made collection: CollectionAddOperator
// adds nodes, CollectionDropOperator the items of a drop, and
// CollectionRemoveOperator removes nodes. They have no worker: Start does
// the whole change on the calling thread and Restart undoes it, for the
// undoable tasks that hold them; the collection writes its file 0.5 s
// after the last change. They send no message, raise no conflict and
// leave the base's statuses as constructed.
//
// Undo removes exactly what the first run added (a member that was
// already there stays), and adds back what the last run removed. A drop
// is read once, on the first run: an item's node URI (UTF-16 text) when
// it carries one, else its file path.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_COLLECTIONOPERATORS_H
#define CORE_SEARCH_COLLECTIONOPERATORS_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace plat {
struct Drag;
}

namespace Tarvo {
class CDrop;
}

namespace KelvraCore {

class ArbitraryCollectionModel;
using ArbitraryCollectionRef = boost::shared_ptr<ArbitraryCollectionModel>;

class CollectionAddOperator : public Operator {
public:
  CollectionAddOperator(const ArbitraryCollectionRef& collection, const NodeList& nodes);
  void Start() override { AddNodes(); }
  bool Restart() override;

  virtual void AddNodes();
  /// Adds the nodes of the URIs or paths (each node's own URI).
  virtual void AddURIs(const std::vector<Tarvo::CString>& uris);

  const std::vector<Tarvo::CString>& GetAdded() const { return fAdded; }

protected:
  /// Adds the node when it is a live item; records its URI when asked.
  void AddOne(const KelvraNodeRef& node, bool record);

  ArbitraryCollectionRef fCollection;
  NodeList fAddNodes;
  std::vector<Tarvo::CString> fAdded;
};

class CollectionDropOperator : public CollectionAddOperator {
public:
  CollectionDropOperator(const ArbitraryCollectionRef& collection, plat::Drag* drag);
  void Start() override;

  const std::vector<Tarvo::CString>& GetDropped() const { return fDropped; }

private:
  void CollectDraggedItems();

  plat::Drag* fDrag;
  std::vector<Tarvo::CString> fDropped;
};

class CollectionRemoveOperator : public Operator {
public:
  CollectionRemoveOperator(const ArbitraryCollectionRef& collection, const NodeList& nodes);
  void Start() override { RemoveNodes(); }
  bool Restart() override;

  virtual void RemoveNodes();

private:
  ArbitraryCollectionRef fCollection;
  NodeList fRemoveNodes;
  std::vector<Tarvo::CString> fRemoved;
};

OperatorRef NewCollectionAddOperator(const ArbitraryCollectionRef& collection, const NodeList& nodes);
OperatorRef NewCollectionDropOperator(const ArbitraryCollectionRef& collection, Tarvo::CDrop& drop);
OperatorRef NewCollectionRemoveOperator(const ArbitraryCollectionRef& collection,
                                        const NodeList& nodes);

/// The text of a node-URI flavour: UTF-16 in the host's byte order, an
/// odd last byte ignored, one terminating zero dropped; a surrogate
/// without its partner becomes U+FFFD.
Tarvo::CString DecodeNodeUriFlavor(const std::vector<uint8_t>& data);

} // namespace KelvraCore

#endif
