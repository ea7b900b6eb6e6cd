//===- core/cache/CacheElementReset.cpp - Taking knowledge back -----===//
//
// Cancelling refreshes, resetting infosets (one, or all with the row and
// the cached images), invalidating and purging an element, and trimming
// the children of a container nobody watches. Infosets are reset in place,
// so their holders keep the same objects. Models, listeners, the store
// removal and the relay are called with the element lock released.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/nodes/MessageData.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/KelvraNode.h"
#include "core/services/LoadToMemory.h"
#include "formats/pixels/PixelsCache.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

bool IsAll(int32_t kind, const CString& extensionName) {
  return kind == kCustomInfoset && extensionName.CompareASCII("all", true) == 0;
}

} // namespace

void CacheElement::ResetChildrenLocked() {
  // One not made yet is new.
  if (auto* children = Peek<ChildrenInfoset>(kChildrenInfoset))
    children->ResetToNew();
}

void CacheElement::CancelRefresh(int32_t kind, const CString& extensionName, const CString& name) {
  boost::shared_ptr<CacheElement> self = Self();
  if (auto model = GetModel())
    model->CancelRefresh(self, kind, extensionName, name);
  bool childrenPending = false;
  auto cancelOne = [&](Infoset* infoset, int32_t infosetKind) {
    if (!infoset)
      return;
    if (infosetKind == kChildrenInfoset && infoset->IsRequestPending())
      childrenPending = true;
    infoset->ClearRequest();
    CancelLoadJobLocked(infosetKind);
  };
  if (!IsAll(kind, extensionName)) {
    InfosetRef infoset = GetInfoset(kind, extensionName, name);
    CMutexLocker hold(fLock);
    cancelOne(infoset.get(), kind);
  } else {
    CMutexLocker hold(fLock);
    // One not made yet has no request and no load job.
    for (int32_t each = 1; each <= 13; ++each)
      cancelOne(Peek<Infoset>(static_cast<uint32_t>(each)), each);
    for (const auto& entry : CustomInfosets())
      entry.second->ClearRequest();
  }
  if (childrenPending) {
    CMutexLocker hold(fLock);
    ResetChildrenLocked();
  }
}

void CacheElement::ResetInfoset(int32_t kind, const CString& extensionName, const CString& name) {
  boost::shared_ptr<CacheElement> self = Self();
  boost::shared_ptr<ExtensionModel> model = GetModel();
  if (model)
    model->CancelRefresh(self, kind, extensionName, name);
  const bool all = IsAll(kind, extensionName);
  if (all)
    RemoveFromStore();
  if (all || kind == kChildrenInfoset)
    NotifyStructuralListeners(
        1, 0, CacheMessageData::Create(kChangeChildrenResetBegun, kChildrenInfoset, {}));

  bool askImmediate = false;
  boost::shared_ptr<CacheMessageData> childrenReset;
  if (kind != kCustomInfoset || all) {
    CMutexLocker hold(fLock);
    auto selected = [&](uint32_t each) { return all || kind == static_cast<int32_t>(each); };
    // An infoset not made yet is new already, unless it is to be made from
    // its row: that one is made to be reset. The children's reset is still
    // announced.
    auto slot = [&](uint32_t each) {
      if ((fOnDemand.load(std::memory_order_acquire) & KeptBit(each)) != 0)
        return Raw<ElementInfoset>(each);
      return Peek<ElementInfoset>(each);
    };
    auto resetPixels = [&](uint32_t each) {
      auto* infoset = static_cast<PixelsInfoset*>(slot(each));
      if (!infoset)
        return;
      if (auto pixels = infoset->GetPixels())
        PixelsCacheForRendition(static_cast<int32_t>(each)).RemoveAndAdd(pixels, {}, {});
      infoset->ResetToNew();
      infoset->SetLookedUp(true);
      infoset->SetOwner(weak_from_this());
      CancelLoadJobLocked(static_cast<int32_t>(each));
    };
    if (selected(kImmediateInfoset) && slot(kImmediateInfoset)) {
      slot(kImmediateInfoset)->ResetToNew();
      askImmediate = true;
    }
    if (selected(kItemInfoset) && slot(kItemInfoset)) {
      slot(kItemInfoset)->ResetToNew();
      askImmediate = true;
    }
    if (selected(kItemContentInfoset) && slot(kItemContentInfoset))
      slot(kItemContentInfoset)->ResetToNew();
    if (selected(kChildrenInfoset) &&
        (slot(kChildrenInfoset) || MakesOnDemand(kChildrenInfoset))) {
      ResetChildrenLocked();
      childrenReset = CacheMessageData::Create(kChangeChildrenReset, kChildrenInfoset, {});
    }
    if (selected(kIconInfoset) && slot(kIconInfoset))
      slot(kIconInfoset)->ResetToNew();
    if (selected(kLinkTargetInfoset) && slot(kLinkTargetInfoset))
      slot(kLinkTargetInfoset)->ResetToNew();
    if (selected(kThumbnailInfoset))
      resetPixels(kThumbnailInfoset);
    if (selected(kMetadataInfoset) && slot(kMetadataInfoset)) {
      auto* metadata = static_cast<MetadataInfoset*>(slot(kMetadataInfoset));
      metadata->ResetToNew();
      metadata->SetLoaded(true);
    }
    if (selected(kQuickMetadataInfoset) && slot(kQuickMetadataInfoset))
      slot(kQuickMetadataInfoset)->ResetToNew();
    if (selected(kFullsizeInfoset))
      resetPixels(kFullsizeInfoset);
    if (selected(kPreviewInfoset))
      resetPixels(kPreviewInfoset);
    if (selected(kBadgesInfoset) && slot(kBadgesInfoset))
      slot(kBadgesInfoset)->ResetToNew();
    if (selected(kGloamInfoset) && slot(kGloamInfoset))
      slot(kGloamInfoset)->ResetToNew();
    if (all) {
      for (const auto& entry : CustomInfosets())
        entry.second->ClearMemberValues();
    } else {
      MarkDirty(kDirtyCookies);
    }
  }
  if (childrenReset)
    NotifyStructuralListeners(1, 0, childrenReset);
  if (askImmediate && model)
    model->RefreshInfoset(self, kImmediateInfoset, CString(), CString(), kPriorityNormal,
                          kLevelUnlimited, 0, 0);
  if (kind == kCustomInfoset && !all) {
    if (InfosetRef custom = FindCustomInfoset(extensionName, name)) {
      CMutexLocker hold(fLock);
      custom->ClearMemberValues();
    }
  }
}

void CacheElement::Invalidate() {
  boost::shared_ptr<CacheElement> self = Self();
  {
    CMutexLocker hold(fLock);
    if (!fLive.load())
      return;
    fLive.store(false);
  }
  auto notice = CacheMessageData::Create(kChangeDetached, kImmediateInfoset, {});
  NotifyListeners(1, 0, notice);
  NotifyParentListeners(1, 0, notice);
  fSuspended.store(true);
  const bool hadInterest = fInterest.exchange(false);
  // A newer element of the path (a recreated one) stays in the table.
  CacheRelay& relay = GetCacheRelay();
  if (relay.FindElement(GetPath()) == self)
    relay.RemoveElement(GetPath());
  fRelayHeld.store(false);
  // The model lets go of the element it was told of: its hold and the
  // element's on the model would otherwise keep both for ever.
  if (hadInterest)
    if (auto model = GetModel())
      model->UnregisterInterest(self);
  KelvraNode::RemoveFromNodeCache(GetPath());
  RemoveFromStore();
}

void CacheElement::Purge() {
  if (!fLive.load())
    return;
  Invalidate();
  fSuspended.store(false);
}

void CacheElement::TrimChildren() {
  bool unwatched;
  {
    CMutexLocker hold(fLock);
    unwatched = StructuralListeners().empty();
  }
  if (unwatched) {
    CancelRefresh(kChildrenInfoset, CString(), CString());
    CMutexLocker hold(fLock);
    ResetChildrenLocked();
  }
  SetReleaseTime(0);
}

} // namespace KelvraCore
