//===- core/cache/CacheEntryCopy.cpp - Cache entries of copied files ===//
//
// A copied or duplicated item shows at once what the cache knows of its
// source: the copy's row is inserted from a detached temporary element,
// the source row's content columns are copied into it, and the cached
// image files follow; a folder copies the entries of its image files.
// Store errors leave the copy without an entry (it is extracted anew).
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/services/ImageStore.h"
#include "core/cachedb/PersistentStore.h"
#include "core/cachedb/ResultSets.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/KelvraNode.h"
#include "core/services/DateConversions.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// Tested against content capabilities to tell an entry that has cached images of its own from one
// whose children are to be copied.
constexpr uint32_t kCacheEntryCopyCanGetPreview = 0x400;

// The hasDate flags must agree as well as the seconds, so a value without a date never equals one
// with a date, even where both convert to the same number.
bool SameInstant(const XMP_DateTime& a, const XMP_DateTime& b) {
  return a.hasDate == b.hasDate && XMPDateTimeToSeconds(a) == XMPDateTimeToSeconds(b);
}

} // namespace

// Does nothing unless the source has a stored row and both stores exist. An exception from any
// step ends the copy here and never reaches the caller.
void CacheElement::CopyCacheEntry(const CString& newPath, const boost::shared_ptr<ExtensionModel>& model) {
  PersistentStore* store = GetNodeStore(false);
  if (fIdentity.recordId.load() == 0 || !store || !GetImageStore())
    return;
  try {
    boost::shared_ptr<CacheElement> copy = CreateEmpty();
    copy->CopyIdentityFrom(*this);
    copy->fIdentity.path = newPath;
    // The hash is reset together with the path, so that no hash of the source's path can stay
    // beside the new one.
    copy->fIdentity.pathHash.store(0);
    {
      boost::shared_ptr<ImmediateInfoset> immediate(new ImmediateInfoset());
      boost::shared_ptr<ItemInfoset> item(new ItemInfoset());
      // The source's slots are read through plain references, so its lock covers the whole
      // transfer. The copy gets infosets of its own rather than the source's pointers, and later
      // changes to one element don't show in the other.
      CMutexLocker hold(fLock);
      const auto& mine = static_cast<const ImmediateInfoset&>(*SlotOf(kImmediateInfoset));
      const auto& myItem = static_cast<const ItemInfoset&>(*SlotOf(kItemInfoset));
      // This assigns the base class part alone. The fields of the derived class follow one by one
      // through their setters, so a field added to ImmediateInfoset needs its own line here to
      // reach the copy.
      static_cast<Infoset&>(*immediate) = mine;
      immediate->SetName(mine.GetName());
      immediate->SetCreationDate(mine.GetCreationDate());
      immediate->SetModificationDate(mine.GetModificationDate());
      immediate->SetSize(mine.GetSize());
      immediate->AddDescriptors(mine.GetDescriptors());
      immediate->SetSortName(mine.GetSortName());
      immediate->SetFileUrl(mine.GetFileUrl());
      immediate->SetDisplayPath(mine.GetDisplayPath());
      immediate->SetImmutableBits(mine.GetImmutableBits());
      static_cast<Infoset&>(*item) = myItem;
      item->AddCapabilities(myItem.GetCapabilities());
      item->AddDescriptors(myItem.GetDescriptors());
      copy->InstallInfoset(kImmediateInfoset, immediate, nullptr);
      copy->InstallInfoset(kItemInfoset, item, nullptr);
      copy->InstallInfoset(kQuickMetadataInfoset,
                           boost::shared_ptr<ElementInfoset>(new QuickMetadataInfoset()), nullptr);
    }
    copy->fParentPath = newPath;
    copy->fParentPath.RemoveFileOrPathSegment();
    copy->fParentPath.RemoveTrailingSeparator();
    copy->fParentPathHash.store(0);
    copy->SetDetached(true);
    // The refresh comes before the dates are compared below, because that step may read the copy's
    // own creation date.
    if (model)
      model->RefreshInfoset(copy, kImmediateInfoset, CString(), CString(), kPriorityNormal,
                            kLevelUnlimited, 0, 0);

    const bool container = (GetImmediateDescriptors() & kDescContainer) != 0;
    XMP_DateTime best;
    // Decides the date the new row gets. A source created on 5 May with a best date of 1 May keeps
    // 1 May; where both are 5 May, the copy's own creation date is used. Folders and items without
    // a quick metadata cookie pass on the default value.
    if (!container && GetQuickMetadataCookie().NotEmpty()) {
      XMP_DateTime created;
      LongDateTimeToXMPDateTime(GetCreated(), created);
      const XMP_DateTime mine = GetBestCreated();
      if (!SameInstant(created, mine)) {
        best = mine;
      } else {
        // The source had no earlier capture date: the copy's own date.
        LongDateTimeToXMPDateTime(copy->GetCreated(), best);
      }
    }
    copy->SetBestCreationDate(best);

    uint32_t newId = 0;
    // A refused insertion is taken to mean that a row of the target path is in the way. The live
    // element of that path is purged first, then the row is deleted, and the insertion is tried
    // once more; a second refusal ends the copy.
    if (!store->InsertRecord(*copy, newId)) {
      // A stale entry of the target path gives way.
      if (!container)
        if (KelvraNodeRef node = KelvraNode::FindNode(newPath))
          if (CacheElementRef element = node->GetCacheElement())
            if (element->IsLive())
              element->Purge();
      store->DeleteRecordAtPath(GetExtensionName(), newPath);
      if (!store->InsertRecord(*copy, newId))
        return;
    }
    store->CopyRecordData(*copy, newId, best);
    copy->SetRecordId(static_cast<int32_t>(newId));

    // An item with the bit has its image files copied; anything else is treated as a folder. The
    // child walk passes over container rows, so the entries of subfolders are not copied.
    if (GetContentCapabilities() & kCacheEntryCopyCanGetPreview)
      CopyCachedImages(*this, *copy);
    else
      CopyChildCacheEntries(newPath, model);
  } catch (...) {
    // The copy simply has no cache entry.
  }
}

void CacheElement::CopyChildCacheEntries(const CString& newFolderPath,
                                         const boost::shared_ptr<ExtensionModel>& model) {
  (void)model; // each child gets the model of its own new path
  PersistentStore* store = GetNodeStore(false);
  if (fIdentity.recordId.load() == 0 || !store || !GetImageStore())
    return;
  // The rows are looked up by the source folder's path, so this must run while they are still
  // stored under it.
  BasicResultSetRef rows;
  try {
    rows = store->LoadChildren(GetExtensionName(), GetPath());
    if (!rows || !rows->IsValid())
      return;
    while (rows->Next()) {
      uint32_t descriptors = 0, capabilities = 0, id = 0;
      CString cookie, path;
      rows->GetImmediateDescriptors(descriptors);
      rows->GetContentCapabilities(capabilities);
      rows->GetThumbnailCookie(cookie);
      rows->GetPath(path);
      rows->GetId(id);
      // A child is worth copying only if it is no folder, can have a preview and already has a
      // thumbnail cookie.
      if ((descriptors & kDescContainer) || !(capabilities & kCacheEntryCopyCanGetPreview) || cookie.IsEmpty())
        continue;
      CacheElementRef child;
      if (KelvraNodeRef node = KelvraNode::FindNode(path))
        child = node->GetCacheElement();
      // Without a live element, a temporary one is built from the row with what CopyCacheEntry
      // reads. The record id matters most, since CopyCacheEntry returns at once on 0, and the
      // content capabilities carry the bit that sends it to the image files.
      if (!child) {
        child = CreateEmpty();
        child->CopyIdentityFrom(*this);
        child->fIdentity.path = path;
        child->fIdentity.pathHash.store(0);
        child->fIdentity.recordId.store(static_cast<int32_t>(id));
        child->fParentPath = GetPath();
        boost::shared_ptr<ImmediateInfoset> immediate(new ImmediateInfoset());
        immediate->AddDescriptors(descriptors);
        CString name;
        rows->GetName(name);
        immediate->SetName(name);
        boost::shared_ptr<ItemContentInfoset> content(new ItemContentInfoset());
        content->AddCapabilities(capabilities);
        child->InstallInfoset(kImmediateInfoset, immediate, nullptr);
        child->InstallInfoset(kItemInfoset, boost::shared_ptr<ElementInfoset>(new ItemInfoset()), nullptr);
        child->InstallInfoset(kItemContentInfoset, content, nullptr);
        boost::shared_ptr<QuickMetadataInfoset> quick(new QuickMetadataInfoset());
        CString quickCookie;
        rows->GetQuickMetadataCookie(quickCookie);
        quick->SetCookie(quickCookie);
        XMP_DateTime created;
        rows->GetCreated(created);
        quick->SetBestCreationDate(created);
        child->InstallInfoset(kQuickMetadataInfoset, quick, nullptr);
      }
      CString leaf;
      path.PathGetLastSegment(leaf);
      // With a new folder /b, the row /a/x.jpg gives the destination /b/x.jpg. The separator is
      // added unconditionally, so the folder path is expected without one at its end.
      CString destination = newFolderPath;
      destination.Append(CString("/"));
      destination.Append(leaf);
      boost::shared_ptr<ExtensionModel> childModel;
      // A failure to make the model skips this child alone, as does a handler other than
      // fileSystem; the outer handler would end the whole walk.
      try {
        if (ExtensionHandlerRef handler = FindExtensionHandler(destination))
          if (handler->GetName().EqualsASCII("fileSystem"))
            childModel = handler->MakeModel(destination);
      } catch (...) {
      }
      if (childModel)
        child->CopyCacheEntry(destination, childModel);
    }
    rows->FreeResult();
  } catch (...) {
    // The walk ends quietly.
  }
}

} // namespace KelvraCore
