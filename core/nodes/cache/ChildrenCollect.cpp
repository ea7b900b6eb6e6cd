//===- core/nodes/cache/ChildrenCollect.cpp - Children found by a listing -===//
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

#include "core/nodes/cache/CacheElement.h"

#include "core/nodes/cache/KelvraNode.h"
#include "core/services/URL.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

boost::shared_ptr<ExtensionModel>
CacheElement::AddChild(const CString& uri, const boost::shared_ptr<ExtensionModel>& model,
                       int32_t type, int32_t recordId) {
  boost::shared_ptr<ChildrenInfoset> children = GetChildrenInfoset();
  if (!children)
    return {};
  if (!children->IsPrepared())
    children->Prepare(ChildrenInfoset::kTrackingMode, Self());

  boost::shared_ptr<CacheElement> carrier;
  RCPtr<TFolderCache> folderCache;
  {
    CMutexLocker hold(fLock);
    if (children->GetStatus() == kStatusGood)
      return {};
    children->GetIncomingSet();
    if (children->UsesKnownRows()) {
      carrier = CacheElement::CreateEmpty();
      int32_t known = -1;
      const bool isKnown = children->TakeKnownRow(uri, known);
      carrier->SetRecordId(known);
      // An item without a row may have an entry in the folder's legacy cache.
      if (!isKnown && type == 2)
        folderCache = fFolderCache;
    } else if (ChildrenInfoset::ChildSet* current = children->GetCurrentSet()) {
      // A child of the last listing moves, entry and all, to this one's set.
      ChildrenInfoset::ChildSet::DetachedEntry entry = current->Detach(uri, uri.HashCode32());
      if (entry && entry->value) {
        const ChildrenInfoset::ChildInfoRef& found = entry->value;
        if (found->node && found->node->IsLive()) {
          if (NodeList* incoming = children->GetIncomingChildList())
            incoming->push_back(found->node);
          boost::shared_ptr<ExtensionModel> childModel = found->model;
          children->GetIncomingSet().Adopt(std::move(entry));
          return childModel;
        }
        children->GetChangeRecords().emplace_back(2, found->node);
      }
    }
  }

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
  boost::shared_ptr<KelvraNode> node =
      KelvraNode::MakeNodeForElement(uri, fHandler, static_cast<uint32_t>(type), carrier, model);
  if (!node)
    return {};
  boost::shared_ptr<CacheElement> child = node->GetCacheElement();
  if (child && carrier) {
    RCPtr<TFolderCacheEntry> entry = carrier->GetLegacyEntry();
    if (entry.get())
      child->ImportLegacyEntry(folderCache, entry);
  }

  ChildrenInfoset::ChildInfoRef info(new ChildrenInfoset::ChildInfo{uri, model, type, node});
  info->model = child ? child->GetModel() : model;
  CMutexLocker hold(fLock);
  // A listing reset or completed meanwhile takes no more children.
  if (!children->IsPrepared() || children->GetStatus() == kStatusGood)
    return {};
  children->GetIncomingSet().Insert(uri, info, true);
  children->GetChangeRecords().emplace_back(1, node);
  children->GetWaitingAdditions().push_back(node);
  if (child && child.get() != this) {
    if (!children->GetParentListener())
      children->SetParentListener(ChildrenInfoset::MakeParentListener(Self()));
    child->AddParentCallback(children->GetParentListener());
  }
  return info->model;
}

} // namespace KelvraCore
