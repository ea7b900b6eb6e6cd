//===- core/cache/ChildrenCollect.cpp - Children found by a listing -===//
//
// While a container is listed its model reports each child it finds. A
// child the last listing had, whose node is still live, is only moved to
// the listing's set; any other child gets a node (with its stored row, so
// its cached infosets come back from the store). The container's lock is
// held to decide and to record, never around the node factory: making a
// node takes the registry mutex and the child's element, and a node being
// made elsewhere may wait for this container.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/cache/KelvraNode.h"
#include "core/services/URL.h"
#include "framework/runtime/HeapRoom.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// What the node of a child with a stored row takes on the listing's
// thread: its element and infosets, its model and its strings (about 7 KB
// in all).
constexpr size_t kHeapPerKnownChild = 7 << 10;

/// The carrier of every child the store has no row for and that looks up
/// no legacy entry: record -1, nothing else. Only ever read.
const boost::shared_ptr<CacheElement>& NoRowCarrier() {
  static const boost::shared_ptr<CacheElement>* const carrier = [] {
    auto* made = new boost::shared_ptr<CacheElement>(CacheElement::CreateEmpty());
    (*made)->SetRecordId(-1);
    return made;
  }();
  return *carrier;
}

} // namespace

boost::shared_ptr<ExtensionModel>
CacheElement::AddChild(const CString& uri, const boost::shared_ptr<ExtensionModel>& model,
                       int32_t type, int32_t recordId) {
  // The infoset, held by the element's slot while the lock is held and by
  // children once it is left.
  ChildrenInfoset* list = nullptr;
  boost::shared_ptr<ChildrenInfoset> children;
  boost::shared_ptr<CacheElement> carrier;
  RCPtr<TFolderCache> folderCache;
  // Under the lock, on a prepared infoset: true when the child is settled
  // (its answer in known), false when it needs a node.
  boost::shared_ptr<ExtensionModel> known;
  // Hashed once, before the lock, for every look-up of the child below.
  const uint32_t hash = uri.HashCode32();
  auto decide = [&]() -> bool {
    if (list->GetStatus() == kStatusGood)
      return true;
    ChildrenInfoset::ChildSet& incoming = list->GetIncomingSet();
    ChildrenInfoset::ChildSet* current = list->UsesKnownRows() ? nullptr : list->GetCurrentSet();
    // A child of the last listing moves, entry and all, to this one's set;
    // both chains are fetched at once. A key is in one set at most: one
    // found in the last listing's is not yet in this one's.
    ChildrenInfoset::ChildSet::DetachedEntry entry;
    if (current) {
      current->PrefetchChain(hash);
      incoming.PrefetchChain(hash);
      entry = current->Detach(uri, hash);
    }
    // A child this listing already has (reported twice, or added by a call
    // that made its node while the lock was left) is listed once.
    if (!entry) {
      if (const auto* listed = incoming.Find(uri, hash, nullptr, nullptr)) {
        known = listed->value.model;
        return true;
      }
    }
    if (list->UsesKnownRows()) {
      int32_t row = -1;
      const bool isKnown = list->TakeKnownRow(uri, row);
      // An item without a row may have an entry in the folder's legacy cache.
      if (!isKnown && type == 2)
        folderCache = fRare ? fRare->folderCache : RCPtr<TFolderCache>();
      if (isKnown || folderCache.get()) {
        carrier = CacheElement::CreateEmpty();
        carrier->SetRecordId(row);
      } else {
        carrier = NoRowCarrier();
      }
    } else if (current) {
      if (entry) {
        const ChildrenInfoset::ChildInfo& found = entry->value;
        // The node and its element are fetched together, not one after
        // the other.
        if (found.node)
          __builtin_prefetch(found.node->IsLiveAddress());
        if (found.liveFlagHint)
          __builtin_prefetch(found.liveFlagHint);
        if (found.node && found.node->IsLive()) {
          list->AppendIncomingChild(found.node, entry.get(), found.liveFlagHint, hash);
          known = found.model;
          incoming.AdoptAbsent(std::move(entry));
          return true;
        }
        list->GetChangeRecords().emplace_back(2, found.node);
      }
    }
    return false;
  };

  // One pass under the lock when the infoset is already prepared.
  bool prepared = false;
  {
    CMutexLocker hold(fLock);
    list = Raw<ChildrenInfoset>(kChildrenInfoset);
    if (!list)
      return {};
    prepared = list->GetCurrentSet() != nullptr;
    if (prepared && decide())
      return known;
    children = boost::static_pointer_cast<ChildrenInfoset>(SlotRef(kChildrenInfoset));
  }
  if (!prepared) {
    children->Prepare(ChildrenInfoset::kTrackingMode, Self());
    size_t knownChildren = 0;
    {
      CMutexLocker hold(fLock);
      if (decide())
        return known;
      knownChildren = list->KnownRowsLeft();
    }
    // The first child of a listing: the nodes of the children the store
    // knows are made next, on this thread.
    if (knownChildren > 1)
      Tarvo::MakeHeapRoom(knownChildren * kHeapPerKnownChild);
  }
  // The child needs a node: the registry's entries of its URI are fetched
  // while its carrier is settled.
  KelvraNode::PrefetchRegistryEntries(hash);

  // The legacy cache has its own lock; it is read outside the element's.
  if (folderCache.get()) {
    CString segment;
    uri.PathGetLastSegment(segment);
    carrier->SetLegacyEntry(folderCache->FindEntry(URL::Unescape(segment)));
  }
  if (!carrier && recordId != 0) {
    carrier = CacheElement::CreateEmpty();
    carrier->SetRecordId(recordId);
  }
  boost::shared_ptr<KelvraNode> node = KelvraNode::MakeNodeForElement(
      uri, fIdentity.handler, static_cast<uint32_t>(type), carrier, model, hash);
  if (!node)
    return {};
  boost::shared_ptr<CacheElement> child = node->GetCacheElement();
  if (child && carrier) {
    RCPtr<TFolderCacheEntry> entry = carrier->GetLegacyEntry();
    if (entry.get())
      child->ImportLegacyEntry(folderCache, entry);
  }

  ChildrenInfoset::ChildInfo info{uri, child ? child->GetModel() : model, type, node,
                                  child ? child->LiveFlagAddress() : nullptr};
  CMutexLocker hold(fLock);
  // A listing reset or completed meanwhile takes no more children.
  if (!children->IsPrepared() || children->GetStatus() == kStatusGood)
    return {};
  // Another call may have listed the child while the node was made; else
  // it heads its chain without a second search.
  ChildrenInfoset::ChildSet& incoming = children->GetIncomingSet();
  if (const auto* listed = incoming.Find(uri, hash, nullptr, nullptr))
    return listed->value.model;
  incoming.InsertAbsent(uri, hash, info);
  children->GetChangeRecords().emplace_back(1, node);
  children->GetWaitingAdditions().push_back(node);
  if (child && child.get() != this) {
    if (!children->GetParentListener())
      children->SetParentListener(ChildrenInfoset::MakeParentListener(Self()));
    child->AddParentCallback(children->GetParentListener());
  }
  return info.model;
}

} // namespace KelvraCore
