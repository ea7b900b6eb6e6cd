//===- core/cache/CacheElementWrite.cpp - Writing an element out ----===//
//
// The store-update job's work: the element's dirty flags become row writes
// through the node store and cached JPEG files through the image store.
// The element lock is held only to take the flags, to swap in the pixels
// that stand for a written file with the cached-image flags, and to free
// the job slot; the stores are called without it.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/cachedb/PersistentStore.h"
#include "core/cachedb/ResultSets.h"
#include "core/cachedb/StoreServices.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheRelay.h"
#include "core/services/KelvraController.h"
#include "core/services/StoreUpdater.h"
#include "framework/support/CException.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

StoreUpdateManager* StoreUpdates() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetStoreUpdateManager() : nullptr;
}

/// The identifier of the stored row of the element's path, 0 when none.
uint32_t StoredIdOf(PersistentStore& store, const CacheElement& element) {
  BasicResultSetRef row = store.LoadRecord(element.GetExtensionName(), 0, element.GetPath());
  if (!row || !row->IsValid() || !row->Next())
    return 0;
  uint32_t id = 0;
  row->GetId(id);
  return id;
}

} // namespace

uint32_t CacheElement::TakeMarksForWrite() {
  CMutexLocker hold(fLock);
  const uint32_t taken = fDirtyFlags.exchange(0);
  // Marks dropped since the job was queued leave nothing to write; the
  // slot is freed all the same, or no later mark would queue a job.
  if (taken == 0)
    fStoreUpdateJob = ManagedJobRef();
  return taken;
}

void CacheElement::WriteToStore() {
  PersistentStore* store = GetNodeStore(false);
  if (!store)
    return;
  WriteMarks(*store, TakeMarksForWrite());
}

void CacheElement::WriteToStoreTogether(const std::vector<boost::shared_ptr<CacheElement>>& elements) {
  PersistentStore* store = GetNodeStore(false);
  if (!store)
    return;
  std::vector<uint32_t> taken(elements.size(), 0);
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i])
      taken[i] = elements[i]->TakeMarksForWrite();
  // The new records that take their item content, as each one's own write
  // would insert them.
  std::vector<size_t> fresh;
  std::vector<const PersistentRecord*> records;
  if (!GetCacheRelay().IsCacheVolumeFull()) {
    for (size_t i = 0; i < elements.size(); ++i) {
      if ((taken[i] & kDirtyItemContent) && !(taken[i] & kDirtyRemove) &&
          elements[i]->fIdentity.recordId.load() == 0) {
        fresh.push_back(i);
        records.push_back(elements[i].get());
      }
    }
  }
  // In runs of up to kMostWrittenTogether records, the last of them what
  // is left: each statement has a fixed cost, so the fewer the better. A
  // record left alone is written on its own below.
  for (size_t from = 0; records.size() - from > 1;) {
    const size_t run = std::min(records.size() - from, StoreUpdater::kMostWrittenTogether);
    const std::vector<const PersistentRecord*> some(records.begin() + from, records.begin() + from + run);
    std::vector<uint32_t> ids;
    bool written = false;
    try {
      written = store->InsertRecordsWithItemContent(some, ids) && ids.size() == some.size();
    } catch (...) {
      // Each record is written alone below, which meets the failure
      // again where it lasts.
      written = false;
    }
    if (written) {
      for (size_t k = 0; k < run; ++k) {
        const size_t i = fresh[from + k];
        elements[i]->fIdentity.recordId.store(static_cast<int32_t>(ids[k]));
        taken[i] &= ~static_cast<uint32_t>(kDirtyRecord | kDirtyItemContent);
        // With nothing else taken, the marks made meanwhile come next (the
        // slot is freed when there are none).
        if (taken[i] == 0)
          taken[i] = elements[i]->TakeMarksForWrite();
      }
    }
    from += run;
  }
  std::exception_ptr failure;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i])
      continue;
    try {
      elements[i]->WriteMarks(*store, taken[i]);
    } catch (const Tarvo::CAbort&) {
      for (size_t j = i + 1; j < elements.size(); ++j)
        if (elements[j])
          elements[j]->GiveBackMarks(taken[j], true);
      throw;
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  if (failure)
    std::rethrow_exception(failure);
}

void CacheElement::WriteMarks(PersistentStore& writer, uint32_t taken) {
  PersistentStore* store = &writer;
  CacheRelay& relay = GetCacheRelay();
  try {
    // Each mark leaves taken once it is written, so a failure gives back
    // only what is still unwritten.
    while (taken != 0) {
      if (taken & kDirtyRemove) {
        const int32_t recordId = fIdentity.recordId.load();
        if (recordId != 0) {
          store->DeleteRecord(GetExtensionName(), static_cast<uint32_t>(recordId));
          fIdentity.recordId.store(0);
          taken = 0;
        } else {
          taken &= ~static_cast<uint32_t>(kDirtyRemove);
        }
      }
      if (relay.IsCacheVolumeFull()) {
        if (StoreUpdateManager* manager = StoreUpdates()) {
          if (taken & kDirtyPreview)
            manager->DropPendingPreview();
          if (taken & kDirtyFullsize)
            manager->DropPendingFullsize();
        }
        return;
      }
      if (taken != 0 && fIdentity.recordId.load() == 0) {
        uint32_t id = 0;
        bool contentWritten = false;
        const bool inserted = (taken & kDirtyItemContent)
                                  ? store->InsertRecordWithItemContent(*this, id, contentWritten)
                                  : store->InsertRecord(*this, id);
        if (!inserted || id == 0) {
          // The row may exist already (another writer, an earlier run):
          // take its identifier; without one nothing is written and the
          // work waits for the next mark.
          id = StoredIdOf(*store, *this);
          if (id == 0) {
            GiveBackMarks(taken, false);
            return;
          }
          // The row is written over like any other, its identity last.
          fIdentity.recordId.store(static_cast<int32_t>(id));
          taken |= kDirtyRecord;
        } else {
          fIdentity.recordId.store(static_cast<int32_t>(id));
          if (contentWritten)
            taken &= ~static_cast<uint32_t>(kDirtyItemContent);
          taken &= ~static_cast<uint32_t>(kDirtyRecord);
        }
      }
      const auto written = [&taken](uint32_t mark) { taken &= ~mark; };
      if (taken & kDirtyItemContent) {
        store->UpdateItemContent(*this);
        written(kDirtyItemContent);
      }
      if (taken & kDirtyMetadata) {
        store->UpdateMetadata(*this);
        written(kDirtyMetadata);
      }
      if (taken & kDirtyQuickMetadata) {
        store->UpdateQuickMetadata(*this);
        written(kDirtyQuickMetadata);
      }
      if (taken & kDirtyThumbnail) {
        WritePixelsToStore(kThumbnailInfoset, *store);
        written(kDirtyThumbnail);
      }
      if (taken & kDirtyPreview) {
        WritePixelsToStore(kPreviewInfoset, *store);
        written(kDirtyPreview);
        if (StoreUpdateManager* manager = StoreUpdates())
          manager->DropPendingPreview();
      }
      if (taken & kDirtyFullsize) {
        WritePixelsToStore(kFullsizeInfoset, *store);
        written(kDirtyFullsize);
        if (StoreUpdateManager* manager = StoreUpdates())
          manager->DropPendingFullsize();
        if (auto fullsize = GetFullsizeInfoset())
          fullsize->SetStored(true);
      }
      if (taken & kDirtyCookies) {
        store->UpdateCookies(*this);
        written(kDirtyCookies);
      }
      // The record's file identity (size, inode, times) goes last: until
      // it is written the row names the file as it was, so a process that
      // ends in between leaves a row the next start judges out of date,
      // never one that names the new file beside its old values. Marks
      // made meanwhile are written before it.
      if (taken & kDirtyRecord) {
        uint32_t meanwhile = 0;
        {
          CMutexLocker hold(fLock);
          meanwhile = fDirtyFlags.exchange(0);
        }
        taken |= meanwhile;
        if (meanwhile & ~static_cast<uint32_t>(kDirtyRecord))
          continue;
        store->UpdateRecord(*this);
        written(kDirtyRecord);
      }
      CMutexLocker hold(fLock);
      taken = fDirtyFlags.exchange(0);
      if (taken == 0)
        fStoreUpdateJob = ManagedJobRef();
    }
  } catch (const Tarvo::CAbort&) {
    // A halt stopped the write: it goes on once the threads resume.
    GiveBackMarks(taken, true);
    throw;
  } catch (...) {
    // A failed write waits for the next mark, which queues a new job.
    GiveBackMarks(taken, false);
    throw;
  }
}

void CacheElement::GiveBackMarks(uint32_t marks, bool requeue) {
  CMutexLocker hold(fLock);
  fDirtyFlags.fetch_or(marks);
  fStoreUpdateJob = ManagedJobRef();
  if (!requeue || fDirtyFlags.load() == 0)
    return;
  StoreUpdateManager* manager = StoreUpdates();
  boost::shared_ptr<CacheElement> self = Self();
  if (manager && self) {
    fStoreUpdateJob = ManagedJobRef(new StoreUpdater(self, manager));
    manager->AddJob(fStoreUpdateJob, true);
  }
}

void CacheElement::WritePixelsToStore(int32_t kind, PersistentStore& store) {
  int32_t code;
  uint32_t bit;
  bool (PersistentStore::*update)(const PersistentRecord&);
  Velmira::PixelsCache* resident = nullptr;
  switch (kind) {
  case kThumbnailInfoset:
    code = kCachedThumbnail, bit = kHasCachedThumbnail, update = &PersistentStore::UpdateThumbnail;
    break;
  case kPreviewInfoset:
    code = kCachedPreview, bit = kHasCachedPreview, update = &PersistentStore::UpdatePreview;
    resident = &Velmira::gPreviewCache;
    break;
  default:
    code = kCachedFullsize, bit = kHasCachedFullsize, update = &PersistentStore::UpdateFullsize;
    resident = &Velmira::gFullsizeCache;
    break;
  }
  boost::shared_ptr<PixelsInfoset> infoset = PixelsOf(kind);
  if (!infoset)
    return;
  boost::shared_ptr<Velmira::Pixels> pixels;
  {
    CMutexLocker hold(fLock);
    pixels = infoset->GetPixels();
    if (!pixels)
      fCachedImages.fetch_and(~bit);
  }
  if (!pixels) {
    (store.*update)(*this);
    return;
  }
  CString path;
  if (!WriteCachedImage(*this, code, pixels, path) || path.IsEmpty()) {
    GetCacheRelay().CheckCacheVolumeSpace();
    return;
  }
  boost::shared_ptr<Velmira::Pixels> written = Velmira::Pixels::Make(pixels, path);
  {
    CMutexLocker hold(fLock);
    // Pixels that arrived during the write stay: their own write is marked.
    if (infoset->GetPixels() == pixels)
      infoset->SetPixels(written);
    fCachedImages.fetch_or(bit);
  }
  (store.*update)(*this);
  if (resident)
    resident->ReplaceIfExists(pixels, written);
  if (kind != kFullsizeInfoset)
    NotifyListeners(1, 0, CacheMessageData::Create(kChangeImageReloaded, kind, {}));
}

} // namespace KelvraCore
