//===- core/cache/CacheElementMove.cpp - Renamed and moved entries ---===//
//
// What the cache knows of an item follows it to its new URI: the store row
// is rewritten in place (same identifier, new paths), the cached image
// files are renamed or moved, and for a folder every stored descendant
// folder is rewritten too. A detached carrier element stands for the item
// at its new place in the store calls. The element lock is held only to
// reset flags and jobs and to empty the old element; store, image-store
// and model calls run without it.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/cachedb/PersistentStore.h"
#include "core/cachedb/ResultSets.h"
#include "core/cache/InfosetKinds.h"
#include "core/services/ImageStore.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {


/// text with its leading from replaced by to; other text unchanged (a
/// later occurrence of from is part of a name, not of the moved path).
CString ReplaceLeading(const CString& text, const CString& from, const CString& to) {
  if (from.IsEmpty())
    return text;
  const std::string value = text.UTF8String();
  const std::string prefix = from.UTF8String();
  if (value.compare(0, prefix.size(), prefix) != 0)
    return text;
  return CString::FromUTF8(to.UTF8String() + value.substr(prefix.size()));
}

} // namespace

boost::shared_ptr<CacheElement> CacheElement::MakeMoveCarrier(const CString& newPath,
                                                              bool withItem) {
  boost::shared_ptr<CacheElement> carrier = CreateEmpty();
  carrier->CopyIdentityFrom(*this);
  carrier->fIdentity.path = newPath;
  carrier->fIdentity.pathHash.store(0);
  boost::shared_ptr<ImmediateInfoset> immediate(new ImmediateInfoset());
  boost::shared_ptr<ItemInfoset> item(new ItemInfoset());
  {
    CMutexLocker hold(fLock);
    if (SlotOf(kImmediateInfoset)) {
      const auto& mine = static_cast<const ImmediateInfoset&>(*SlotOf(kImmediateInfoset));
      static_cast<Infoset&>(*immediate) = mine;
      immediate->SetName(mine.GetName());
      immediate->SetCreationDate(mine.GetCreationDate());
      immediate->SetModificationDate(mine.GetModificationDate());
      immediate->SetSize(mine.GetSize());
      // A move keeps the item and so its inode; the rename gave it a new
      // change time, which the record leaves out until the item is judged
      // current again (and stamped), so that a move costs no renditions.
      immediate->SetFileMarks(mine.GetInode(), mine.GetModifiedNanoseconds(), 0);
      immediate->AddDescriptors(mine.GetDescriptors());
      immediate->SetSortName(mine.GetSortName());
      immediate->SetFileUrl(mine.GetFileUrl());
      immediate->SetDisplayPath(mine.GetDisplayPath());
      immediate->SetImmutableBits(mine.GetImmutableBits());
    }
    if (withItem && SlotOf(kItemInfoset)) {
      const auto& myItem = static_cast<const ItemInfoset&>(*SlotOf(kItemInfoset));
      static_cast<Infoset&>(*item) = myItem;
      item->AddCapabilities(myItem.GetCapabilities());
      item->AddDescriptors(myItem.GetDescriptors());
    }
  }
  carrier->InstallInfoset(kImmediateInfoset, immediate, nullptr);
  carrier->InstallInfoset(kItemInfoset, item, nullptr);
  carrier->fParentPath = newPath;
  carrier->fParentPath.RemoveFileOrPathSegment();
  carrier->fParentPath.RemoveTrailingSeparator();
  carrier->fParentPathHash.store(0);
  carrier->SetDetached(true);
  return carrier;
}

boost::shared_ptr<KelvraNode> CacheElement::Rename(const CString& newName,
                                                   const CallbackRef& progress) {
  boost::shared_ptr<ExtensionModel> model = GetModel();
  if (!model)
    return {};
  const CString newUri = model->SetName(newName); // its errors reach the caller
  if (newUri.IsEmpty())
    return {};
  const CString oldPath = GetPath();
  const bool container = (GetImmediateDescriptors() & kDescContainer) != 0;
  const uint32_t type = container ? 1 : 2;
  if (newUri == oldPath) {
    SetName(newName);
    return KelvraNode::MakeNodeForElement(newUri, fIdentity.handler, type, {}, {});
  }

  PersistentStore* store = GetNodeStore(false);
  const bool images = GetImageStore() != nullptr;
  bool writePending = false;
  bool hadInterest = false;
  {
    CMutexLocker hold(fLock);
    fLive.store(false);
    fSuspended.store(false);
    hadInterest = fInterest.exchange(false);
    if (fStoreUpdateJob.get()) {
      const uint32_t dirty = fDirtyFlags.load();
      if (dirty & (kDirtyThumbnail | kDirtyPreview | kDirtyFullsize)) {
        if (KelvraController* controller = GetKelvraController()) {
          StoreUpdateManager* manager = controller->GetStoreUpdateManager();
          if (dirty & kDirtyPreview)
            manager->DropPendingPreview();
          if (dirty & kDirtyFullsize)
            manager->DropPendingFullsize();
        }
        fDirtyFlags.store(0);
        ManagedJobRef job = fStoreUpdateJob;
        fStoreUpdateJob = ManagedJobRef();
        job->Cancel();
      } else if (dirty != 0) {
        writePending = true;
      }
    }
    for (int32_t kind : {kThumbnailInfoset, kPreviewInfoset, kFullsizeInfoset})
      CancelLoadJobLocked(kind);
  }
  // The old model lets go of the element it was told of, as it does for an
  // invalidated one: their holds on each other would otherwise keep both,
  // with their infosets, for as long as the program runs.
  if (hadInterest)
    model->UnregisterInterest(Self());
  // Pending record work reaches the old row before it is renamed.
  if (writePending)
    WriteToStore();

  boost::shared_ptr<ExtensionModel> newModel;
  if (fIdentity.recordId.load() != 0 && store && images) {
    boost::shared_ptr<CacheElement> carrier = MakeMoveCarrier(newUri, false);
    newModel = fIdentity.handler ? fIdentity.handler->MakeModel(newUri)
                                 : boost::shared_ptr<ExtensionModel>();
    if (!newModel) {
      RemoveFromStore();
      return {};
    }
    newModel->RefreshInfoset(carrier, kImmediateInfoset, CString(), CString(), kPriorityNormal,
                             kLevelUnlimited, 0, 0);
    try {
      store->UpdateImmediate(*carrier);
      if (GetContentCapabilities() & KelvraCore::kContentCanGetPreview)
        RenameCachedImages(*this, newName);
    } catch (...) {
      RemoveFromStore();
    }
    if (container) {
      try {
        ForgetChildren(*carrier, oldPath);
        store->MoveChildRows(*carrier, oldPath);
        MoveCachedImageFolders(newUri, oldPath);
        MoveDescendants(oldPath, *carrier, progress);
      } catch (...) {
      }
    }
  }

  GetCacheRelay().RemoveElement(oldPath, Self());
  SetRelayHeld(false);
  KelvraNode::RemoveFromNodeCache(oldPath);
  boost::shared_ptr<KelvraNode> node =
      KelvraNode::MakeNodeForElement(newUri, fIdentity.handler, type, {}, newModel);
  NotifyListeners(1, 0, CacheMessageData::Create(kChangeMoved, kImmediateInfoset, node));
  return node;
}

void CacheElement::MoveTo(const CString& newPath,
                          const boost::shared_ptr<ExtensionModel>& newModel) {
  PersistentStore* store = GetNodeStore(false);
  if (fIdentity.recordId.load() == 0 || !store || !GetImageStore())
    return;
  const CString oldPath = GetPath();
  const bool container = (GetImmediateDescriptors() & kDescContainer) != 0;
  boost::shared_ptr<CacheElement> carrier = MakeMoveCarrier(newPath, true);
  if (newModel)
    newModel->RefreshInfoset(carrier, kImmediateInfoset, CString(), CString(), kPriorityNormal,
                             kLevelUnlimited, 0, 0);
  bool written = false;
  try {
    written = store->UpdateRecordPath(*carrier);
  } catch (...) {
  }
  if (!written) {
    // Another row holds the new path: it gives way.
    try {
      if (!container)
        if (boost::shared_ptr<KelvraNode> node = KelvraNode::FindNode(newPath))
          if (boost::shared_ptr<CacheElement> element = node->GetCacheElement())
            if (element.get() != this && element->IsLive()) {
              element->Invalidate();
              element->SetSuspended(false);
            }
      BasicResultSetRef row = store->LoadRecord(GetExtensionName(), 0, newPath);
      uint32_t id = 0;
      if (row && row->IsValid() && row->Next())
        row->GetId(id);
      if (id != 0) {
        store->DeleteRecord(GetExtensionName(), id);
        if (!store->UpdateRecordPath(*carrier))
          RemoveFromStore();
      } else {
        RemoveFromStore();
      }
    } catch (...) {
      RemoveFromStore();
    }
  }
  if (GetContentCapabilities() & KelvraCore::kContentCanGetPreview) {
    MoveCachedImages(*this, *carrier);
  } else if (container) {
    ForgetChildren(*carrier, oldPath);
    try {
      store->MoveChildRows(*carrier, oldPath);
      MoveCachedImageFolders(newPath, oldPath);
    } catch (...) {
      RemoveFromStore();
    }
    MoveDescendants(oldPath, *carrier, CallbackRef());
  }
  CMutexLocker hold(fLock);
  fIdentity.recordId.store(0);
  for (int32_t kind : {kThumbnailInfoset, kPreviewInfoset, kFullsizeInfoset})
    if (boost::shared_ptr<PixelsInfoset> pixels = PixelsOf(kind)) {
      pixels->SetLookedUp(true);
      pixels->SetPixels({});
    }
  fOnceMarks.fetch_or(kMovedMark);
}

void CacheElement::MoveDescendants(const CString& oldPath, const CacheElement& carrier,
                                   const CallbackRef& progress) {
  PersistentStore* store = GetNodeStore(false);
  if (!store || !GetImageStore())
    return;
  const CString newPath = carrier.GetPath();
  const CString oldDisplay = GetDisplayPath(), newDisplay = carrier.GetDisplayPath();
  const CString oldUrl = GetFileUrl(), newUrl = carrier.GetFileUrl();
  try {
    BasicResultSetRef rows = store->GetCachedFoldersUnder(carrier.GetExtensionName(), oldPath);
    if (!rows || !rows->IsValid())
      return;
    while (rows->Next()) {
      if (progress) {
        boost::shared_ptr<uint8_t> cancel(new uint8_t(0));
        progress->Invoke(2, 0, NoticeRef(new MessageData(CString(), cancel)));
        if (*cancel != 0)
          break;
      }
      uint32_t id = 0;
      CString path, parent, name, display, url;
      rows->GetId(id);
      rows->GetPath(path);
      rows->GetParentPath(parent);
      rows->GetName(name);
      rows->GetDisplayPath(display);
      rows->GetFileUrl(url);

      boost::shared_ptr<CacheElement> moved = CreateEmpty();
      moved->CopyIdentityFrom(carrier);
      moved->SetRecordId(static_cast<int32_t>(id));
      moved->fIdentity.path = ReplaceLeading(path, oldPath, newPath);
      moved->fIdentity.pathHash.store(PathHashOf(moved->fIdentity.path));
      moved->fParentPath = ReplaceLeading(parent, oldPath, newPath);
      moved->fParentPathHash.store(PathHashOf(moved->fParentPath));
      boost::shared_ptr<ImmediateInfoset> immediate(new ImmediateInfoset());
      immediate->SetName(name);
      immediate->SetDisplayPath(ReplaceLeading(display, oldDisplay, newDisplay));
      immediate->SetFileUrl(ReplaceLeading(url, oldUrl, newUrl));
      moved->InstallInfoset(kImmediateInfoset, immediate, nullptr);
      moved->InstallInfoset(kItemInfoset, boost::shared_ptr<ElementInfoset>(new ItemInfoset()),
                            nullptr);
      moved->SetDetached(true);

      ForgetChildren(*moved, path);
      store->MoveChildRows(*moved, path);
      store->UpdatePaths(*moved);
      MoveCachedImageFolders(moved->GetPath(), path);
    }
  } catch (...) {
    RemoveFromStore();
  }
}

void CacheElement::ForgetChildren(const CacheElement& carrier, const CString& oldPath) {
  PersistentStore* store = GetNodeStore(false);
  if (oldPath.IsEmpty() || !store || !GetImageStore())
    return;
  try {
    BasicResultSetRef rows = store->GetChildrenWithThumbnails(carrier, oldPath);
    if (!rows || !rows->IsValid())
      return;
    CacheRelay& relay = GetCacheRelay();
    while (rows->Next()) {
      CString path;
      rows->GetPath(path);
      // The child's model lets go of it as well as the relay; the child's
      // node, whenever it goes, no longer finds it in the relay.
      if (boost::shared_ptr<CacheElement> child = relay.FindElement(path))
        child->DropInterest();
      relay.RemoveElement(path);
      KelvraNode::RemoveFromNodeCache(path);
    }
  } catch (...) {
    RemoveFromStore();
  }
}

} // namespace KelvraCore
