//===- core/cache/CachedImages.cpp - Thumbnails, previews, full size ===//
//
// How an element's images reach memory without a new extraction: a file-
// backed buffer from the image store (once per infoset), decoded into the
// thumbnail, preview or full-size pixel cache by a load job on a
// controller thread, and the status setters of the thumbnail and preview.
// Also the direct pixel setters of copies and models.
//
// Decoding, status setters and listeners run without the element lock; the
// pixel caches and the relay are entered under it (element first).
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <list>
#include <mutex>
#include <thread>

#include "core/cachedb/StoreServices.h"
#include "core/services/ImageStore.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CacheJobAccess.h"
#include "core/services/KelvraController.h"
#include "core/services/LoadToMemory.h"
#include "core/services/StoreUpdater.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// Takes an element's images from a load request to decoded pixels and a status. LoadPixelsToMemory
// schedules a job, which comes back through the installed calls to FinishLoadToMemory; that
// decodes by adding the pixels to the cache chosen here. An unavailable image ends in a bad status
// record, while a good record stored by SetImageStatus can itself start a load. Kinds without a
// pixel cache give null here, so the callers first test PixelsOf, which gives null for the same
// kinds.
Velmira::PixelsCache* PixelsCacheOf(int32_t kind) {
  switch (kind) {
  case kThumbnailInfoset:
    return &Velmira::gThumbnailCache;
  case kPreviewInfoset:
    return &Velmira::gPreviewCache;
  case kFullsizeInfoset:
    return &Velmira::gFullsizeCache;
  default:
    return nullptr;
  }
}

const char* const kUnavailable = "Unavailable cache image";

// SetImageStatus holds fLock across these four setters, so a reader under that lock never sees
// half a record.
void StoreImageRecord(Infoset& infoset, const InfosetStatus& status) {
  infoset.SetCookie(status.cookie);
  infoset.SetStatus(status.status);
  infoset.SetStatusCode(status.statusLevel);
  infoset.SetPersistent(status.statusFlag);
}

} // namespace

// Jobs --------------------------------------------------------------------------------

int32_t JobPriorityOf(int32_t requestPriority) {
  // Requests 1 to 3 keep their number and the rest become 0: 2 gives 2, while 4 and -1 both give
  // 0.
  return requestPriority >= 1 && requestPriority <= 3 ? requestPriority : 0;
}

// Called before each load is scheduled, but the body runs once. A second thread arriving during
// the first call waits in call_once, so it cannot schedule a job before the calls are in place.
void InstallCacheElementJobCalls() {
  static std::once_flag once;
  std::call_once(once, [] {
    StoreUpdateCalls store;
    store.persist = [](const boost::shared_ptr<CacheElement>& element) { element->WriteToStore(); };
    store.persistTogether = [](const std::vector<boost::shared_ptr<CacheElement>>& elements) {
      CacheElement::WriteToStoreTogether(elements);
    };
    store.recordWriteOf = [](const boost::shared_ptr<CacheElement>& element) {
      if (element->GetRecordId() != 0)
        return StoreUpdateCalls::RecordWrite::kExisting;
      // An element without a record is ready for its first write only when its item content is
      // dirty; until then it is reported as waiting.
      return (element->GetDirtyFlags() & kDirtyItemContent) ? StoreUpdateCalls::RecordWrite::kNewReady
                                                            : StoreUpdateCalls::RecordWrite::kNewWaiting;
    };
    SetStoreUpdateCalls(store);
    LoadToMemoryCalls load;
    load.loadPixels = [](const boost::shared_ptr<CacheElement>& element, int32_t kind) {
      element->FinishLoadToMemory(kind);
    };
    SetLoadToMemoryCalls(load);
  });
}

void CancelQueuedJobs(JobManager& manager) {
  while (ManagedJobRef job = manager.GetNextJob())
    job->Cancel();
}

CacheExporter::CacheExporter(const boost::shared_ptr<CacheElement>& element, int32_t priority,
                             const std::vector<boost::shared_ptr<KelvraNode>>& nodes,
                             JobManager* manager)
    : ManagedJob(priority, manager), fElement(element), fNodes(nodes) {}

// Works on copies taken under fLock, because Cancel may clear both members from another thread. A
// job cancelled before it runs finds no element and does nothing.
void CacheExporter::Run() {
  boost::shared_ptr<CacheElement> element;
  std::list<boost::shared_ptr<KelvraNode>> nodes;
  {
    CMutexLocker hold(fLock);
    element = fElement;
    nodes.assign(fNodes.begin(), fNodes.end());
  }
  if (!element)
    return;
  CacheExportWorker* worker = GetCacheExportWorker(true);
  // Stays false both without a worker and when StartExport throws. The element's export job is
  // then cleared, but only if it is still this one, so a job that has replaced it is kept.
  bool started = false;
  if (worker) {
    try {
      worker->StartExport(element, nodes, fForce.load());
      started = true;
    } catch (...) {
    }
  }
  // Without a running export nobody else frees the folder for a later one.
  if (!started && element->GetCacheExportJob().get() == this)
    element->SetCacheExportJob(ManagedJobRef());
}

// Leaves the queue first, then stops a running export of this element, and only then drops the
// references. fLock is not held during the wait, so Run can still take it.
void CacheExporter::Cancel() {
  boost::shared_ptr<CacheElement> element;
  {
    CMutexLocker hold(fLock);
    element = fElement;
  }
  if (!element)
    return;
  if (JobManager* manager = GetManager())
    manager->RemoveJob(ManagedJobRef(this));
  if (CacheExportWorker* worker = GetCacheExportWorker(false)) {
    if (worker->IsRunning() && worker->GetElement() == element) {
      worker->RequestCancel();
      // Yields until the worker stops or has moved on to another element; either way this
      // element's export is over before the references go.
      while (worker->IsRunning() && worker->GetElement() == element)
        std::this_thread::yield();
    }
  }
  CMutexLocker hold(fLock);
  fElement.reset();
  fNodes.clear();
}

// Loading into memory ----------------------------------------------------------------------

boost::shared_ptr<PixelsInfoset> CacheElement::PixelsOf(int32_t kind) const {
  switch (kind) {
  case kThumbnailInfoset:
    return GetThumbnailInfoset();
  case kPreviewInfoset:
    return GetPreviewInfoset();
  case kFullsizeInfoset:
    return GetFullsizeInfoset();
  default:
    return boost::shared_ptr<PixelsInfoset>();
  }
}

// With a manager the work becomes a job that ends in FinishLoadToMemory. Without one nothing is
// scheduled, and only pixels that already have their data are added to the cache again.
void CacheElement::LoadPixelsToMemory(int32_t kind, int32_t priority) {
  boost::shared_ptr<PixelsInfoset> infoset = PixelsOf(kind);
  if (!infoset)
    return;
  KelvraController* controller = GetKelvraController();
  LoadPixelsToMemoryManager* manager = controller ? controller->GetLoadPixelsToMemoryManager() : nullptr;
  // With a queue to serve it, a rendition not looked up yet is looked up by
  // its job: the caller (the main thread, as often as not) reads no file.
  const bool jobLooksUp = manager != nullptr && !infoset->IsLookedUp();
  if (!jobLooksUp)
    infoset->LoadFromCache(); // may set a status: without the lock
  CMutexLocker hold(fLock);
  boost::shared_ptr<Velmira::Pixels> pixels = infoset->GetPixels();
  // Null pixels end the call only if the look-up was made above. When it is left to the job they
  // are expected, and the job is scheduled without them.
  if (!pixels && !jobLooksUp)
    return;
  // Without a manager jobLooksUp is false, so the test above has already ruled out null pixels and
  // pixels->data can be read.
  if (!manager) {
    if (pixels->data)
      PixelsCacheOf(kind)->Add(pixels); // resident: only its place changes
    return;
  }
  boost::shared_ptr<CacheElement> self = Self();
  if (!self)
    return;
  InstallCacheElementJobCalls();
  ScheduleLoadToMemory(*manager, self, kind, priority, pixels, LoadJobSlot(kind));
  DropEmptyLoadJobs();
}

void CacheElement::LoadPixelsToMemoryIfGood(int32_t kind, int32_t priority, bool skip) {
  // The status is read without fLock and serves only as a filter; FinishLoadToMemory tests it
  // again under the lock before decoding.
  InfosetRef infoset = GetInfoset(kind, CString(), CString());
  if (infoset && infoset->GetStatus() == kStatusGood && !skip)
    LoadPixelsToMemory(kind, priority);
}

void CacheElement::FinishLoadToMemory(int32_t kind) {
  boost::shared_ptr<PixelsInfoset> infoset = PixelsOf(kind);
  if (!infoset)
    return;
  infoset->LoadFromCache(); // when the request left it to the job; may set a status
  // Counts the image kinds from the thumbnail: thumbnail 0, preview 1, full size 2, the order
  // VerifyCachedImage's tables use too. PixelsOf has already turned other kinds away.
  const size_t slot = static_cast<size_t>(kind - kThumbnailInfoset);
  // Holds its own reference, so the pixels outlive the lock and stay valid through the decoding
  // even if the infoset is given others meanwhile.
  boost::shared_ptr<Velmira::Pixels> pixels;
  {
    CMutexLocker hold(fLock);
    if (!fLive.load())
      return;
    if (infoset->GetStatus() == kStatusGood)
      pixels = infoset->GetPixels();
    // The slot goes with the job that ran, so that a later request can
    // queue a new one.
    if (!pixels && fLoadJobs) {
      (*fLoadJobs)[slot] = ManagedJobRef();
      DropEmptyLoadJobs();
    }
  }
  if (!pixels)
    return;
  const int32_t result = PixelsCacheOf(kind)->Add(pixels); // decodes, without the lock
  bool good = false;
  {
    CMutexLocker hold(fLock);
    // The lock was left for the decoding, so liveness and status are checked afresh: an element
    // that died gets no message, nor does one whose image is no longer good.
    if (!fLive.load())
      return;
    // Cleared whatever Add returned, so a failed decoding does not block a later request either.
    if (fLoadJobs) {
      (*fLoadJobs)[slot] = ManagedJobRef();
      DropEmptyLoadJobs();
    }
    good = result == 0 && infoset->GetStatus() == kStatusGood;
  }
  // Only this result makes the image bad. Other nonzero results leave the status alone and send no
  // message, since good requires zero.
  if (result == -43) {
    InfosetStatus unavailable(CString(kUnavailable), kStatusBad, kLevelLowEvenIfFail);
    if (kind == kThumbnailInfoset)
      SetThumbnailStatus(unavailable);
    else if (kind == kPreviewInfoset)
      SetPreviewStatus(unavailable);
    else
      SetFullsizeStatus(unavailable);
  } else if (good) {
    NotifyListeners(1, 0, CacheMessageData::Create(kChangeUpdated, kind, {}));
  }
}

// Turns a good image bad when the element's flags claim a cached file that is not there. An image
// without its flag is left alone, and without an image store nothing is judged.
void CacheElement::VerifyCachedImage(int32_t kind) {
  boost::shared_ptr<PixelsInfoset> infoset = PixelsOf(kind);
  if (!infoset || infoset->GetStatus() != kStatusGood || !GetImageStore())
    return;
  static const uint32_t kBits[3] = {kHasCachedThumbnail, kHasCachedPreview, kHasCachedFullsize};
  // Full size has index 2 but image code 3, so the index cannot serve as the code.
  static const int32_t kCodes[3] = {kCachedThumbnail, kCachedPreview, kCachedFullsize};
  const size_t index = static_cast<size_t>(kind - kThumbnailInfoset);
  // Decided under fLock but acted on after it, because the status setters take the lock themselves
  // and call listeners.
  bool unavailable;
  {
    CMutexLocker hold(fLock);
    unavailable = (fCachedImages.load() & kBits[index]) && !CachedImageExists(this, kCodes[index]);
  }
  if (!unavailable)
    return;
  InfosetStatus bad(CString(kUnavailable), kStatusBad, kLevelLowEvenIfFail);
  if (kind == kThumbnailInfoset)
    SetThumbnailStatus(bad);
  else if (kind == kPreviewInfoset)
    SetPreviewStatus(bad);
  else
    SetFullsizeStatus(bad);
}

// Pixel setters ------------------------------------------------------------------------------

void CacheElement::SetFullsize(boost::shared_ptr<Velmira::Pixels> pixels, KelvraNode* key) {
  // On a full cache volume the call still goes through with null pixels, so it replaces the
  // earlier image with none instead of keeping it.
  if (GetCacheRelay().IsCacheVolumeFull())
    pixels.reset();
  auto fullsize = GetFullsizeInfoset();
  if (!fullsize)
    return;
  CMutexLocker hold(fLock);
  // Pixels for a key are filed under that key only; the shared pixels and the looked-up mark stay
  // as they were.
  if (key) {
    fullsize->SetKeyedPixels(key, pixels);
    return;
  }
  fullsize->SetLookedUp(true);
  if (ShouldPersistFullsize()) {
    fullsize->SetPixels(pixels);
  } else if (pixels) {
    // A full size that is not persisted is held through a wrapper, which the cache pairs with the
    // real pixels. RemoveAndAdd must come before SetPixels, while GetPixels still gives the old
    // wrapper to remove.
    boost::shared_ptr<Velmira::Pixels> wrapper = Velmira::Pixels::Make(pixels, CString("d"));
    Velmira::gFullsizeCache.RemoveAndAdd(fullsize->GetPixels(), wrapper, pixels);
    fullsize->SetPixels(wrapper);
  } else {
    fullsize->SetPixels(pixels);
  }
}

void CacheElement::SetThumbnail(boost::shared_ptr<Velmira::Pixels>& pixels) {
  // pixels is the caller's own pointer here and in SetPreview, so a full volume empties it for the
  // caller too; SetFullsize resets only its copy.
  if (GetCacheRelay().IsCacheVolumeFull())
    pixels.reset();
  auto thumbnail = GetThumbnailInfoset();
  if (!thumbnail)
    return;
  CMutexLocker hold(fLock);
  thumbnail->SetLookedUp(true);
  thumbnail->SetPixels(pixels);
}

void CacheElement::SetPreview(KelvraNode* key, boost::shared_ptr<Velmira::Pixels>& pixels) {
  if (GetCacheRelay().IsCacheVolumeFull())
    pixels.reset();
  auto preview = GetPreviewInfoset();
  if (!preview)
    return;
  CMutexLocker hold(fLock);
  if (key) {
    preview->SetKeyedPixels(key, pixels);
    return;
  }
  preview->SetLookedUp(true);
  // Has to precede SetPixels, so that it acts on the outgoing pixels and not on the new ones.
  preview->ReleaseResident();
  preview->SetPixels(pixels);
}

// Status records of the thumbnail and the preview ----------------------------------------------

void CacheElement::SetThumbnailStatus(const InfosetStatus& status) {
  // The temporary shared pointer lives until the call returns, which keeps the raw pointer valid
  // throughout SetImageStatus.
  SetImageStatus(GetThumbnailInfoset().get(), kThumbnailInfoset, status);
}

void CacheElement::SetPreviewStatus(const InfosetStatus& status) {
  SetImageStatus(GetPreviewInfoset().get(), kPreviewInfoset, status);
}

// Records under fLock, then loads, marks dirty and notifies without it. Suspended or dead elements
// ignore the status; without interest the request is cleared and the record dropped.
void CacheElement::SetImageStatus(PixelsInfoset* infoset, int32_t kind, const InfosetStatus& status) {
  if (!infoset || fSuspended.load() || !fLive.load())
    return;
  int32_t previous;
  bool isNew = true, load = false;
  {
    CMutexLocker hold(fLock);
    if (!fInterest.load()) {
      infoset->ClearRequest();
      return;
    }
    previous = infoset->GetStatus();
    // Copied before StoreImageRecord overwrites it, since the test for an imported preview needs
    // the old cookie.
    const CString previousCookie = infoset->GetCookie();
    StoreImageRecord(*infoset, status);
    if (status.status == kStatusGood) {
      infoset->ClearRequest();
      load = infoset->GetLoadPixelsWhenGood();
      // An imported preview is what the store holds already.
      if (kind == kPreviewInfoset && previous == kStatusBad &&
          previousCookie.CompareASCII("Imported", true) == 0)
        isNew = false;
    } else if (status.status == kStatusInProgress && !infoset->IsRequestPending()) {
      // Progress reported without a pending request sets one, keeping the priority last asked for.
      infoset->SetRequest(kLevelLowEvenIfLowQuality, infoset->GetRequestedPriority());
    }
  }
  switch (status.status) {
  case kStatusGood:
    if (load)
      LoadPixelsToMemory(kind, kPriorityNormal);
    if (isNew)
      MarkDirty(kind == kThumbnailInfoset ? kDirtyThumbnail : kDirtyPreview);
    NotifyListeners(1, 0, CacheMessageData::Create(kChangeUpdated, kind, {}));
    break;
  case kStatusInProgress:
    NotifyListeners(1, 0, CacheMessageData::Create(kChangeUpdated, kind, {}));
    break;
  // Only the step to bad is announced: a second bad record replaces the first one's cookie and
  // level without a message.
  case kStatusBad:
    if (previous != kStatusBad)
      NotifyListeners(1, 0, CacheMessageData::Create(kChangeBecameBad, kind, {}));
    break;
  default:
    break;
  }
}

} // namespace KelvraCore
