//===- core/nodes/cache/CoreJobsStandIn.cpp - Core services the cache calls ===//

#include "core/nodes/cache/CoreJobsStandIn.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

#include "core/cachedb/CoreServicesStandIn.h"
#include "core/cachedb/PersistentStore.h"
#include "core/cachedb/SqlStore.h"
#include "core/nodes/cache/CacheElement.h"
#include "formats/pixels/PixelsCache.h"

namespace KelvraCore {

// Its own inline namespace keeps these stand-ins from ever being linked in
// place of the real services of the same names.
inline namespace NodeCacheStandIns {

using Tarvo::CMutexLocker;
using Tarvo::CString;

// Job managers ------------------------------------------------------------------

void StoreUpdateManager::RaisePendingPreview() {
  CMutexLocker hold(fLock);
  ++fPendingPreviews;
}

void StoreUpdateManager::RaisePendingFullsize() {
  CMutexLocker hold(fLock);
  ++fPendingFullsizes;
}

void StoreUpdateManager::DropPendingPreview() {
  CMutexLocker hold(fLock);
  // A drop without a matching raise must not go negative: at 0, a drop and then a raise give 1,
  // not 0.
  if (fPendingPreviews > 0)
    --fPendingPreviews;
}

void StoreUpdateManager::DropPendingFullsize() {
  CMutexLocker hold(fLock);
  if (fPendingFullsizes > 0)
    --fPendingFullsizes;
}

int32_t StoreUpdateManager::GetPendingPreviewCount() {
  CMutexLocker hold(fLock);
  return fPendingPreviews;
}

int32_t StoreUpdateManager::GetPendingFullsizeCount() {
  CMutexLocker hold(fLock);
  return fPendingFullsizes;
}

namespace {
// Atomic for the pointer alone. Callers go on using the controller after loading it, so it must
// outlive their use.
std::atomic<KelvraController*> gController{nullptr};
} // namespace

KelvraController* KelvraController::Get() { return gController.load(); }
void KelvraController::Set(KelvraController* controller) { gController.store(controller); }

// Without a controller the job gets a null manager, and Cancel then has no queue to leave.
StoreUpdater::StoreUpdater(const boost::weak_ptr<CacheElement>& element)
    : ManagedJob(2, KelvraController::Get() ? KelvraController::Get()->GetStoreUpdateManager()
                                            : nullptr),
      fElement(element) {}

void StoreUpdater::Run() {
  boost::shared_ptr<CacheElement> element;
  {
    CMutexLocker hold(fLock);
    // Taking the element and clearing the weak reference under one lock lets a single Run or
    // Cancel win. A second Run, or one after Cancel, finds null and writes nothing.
    element = fElement.lock();
    fElement.reset();
  }
  // Written after the job's lock is released, so GetElement and Cancel need not wait for the
  // store.
  if (element)
    element->WriteToStore();
}

void StoreUpdater::Cancel() {
  {
    CMutexLocker hold(fLock);
    // Dropped before the job leaves the queue: if a worker has already popped the job but not yet
    // taken the element, its Run does nothing. A write that has begun is not stopped.
    fElement.reset();
  }
  if (JobManager* manager = GetManager())
    manager->RemoveJob(ManagedJobRef(this));
}

// Null once Run has taken the element, after Cancel, or when the element itself has died.
boost::shared_ptr<CacheElement> StoreUpdater::GetElement() {
  CMutexLocker hold(fLock);
  return fElement.lock();
}

// The node store ------------------------------------------------------------------------

namespace {
std::atomic<int32_t> gStoreUse{kStoreUseAuto};
std::atomic<PersistentStore*> gTestStore{nullptr};
} // namespace

bool IsStoreInUse() {
  switch (gStoreUse.load()) {
  case kStoreUseAlways:
    // True even when no store exists, so callers still have to check GetNodeStore for null.
    return true;
  case kStoreUseNever:
    return false;
  default:
    // Asks without creating, so the question itself does not bring a store into being. A store
    // installed by SetNodeStore counts too.
    return GetNodeStore(false) != nullptr;
  }
}

void SetStoreUse(StoreUse use) { gStoreUse.store(use); }

PersistentStore* GetNodeStore(bool create) {
  // An installed store wins whatever create says; the SQL store is then neither asked for nor
  // created.
  if (PersistentStore* store = gTestStore.load())
    return store;
  return GetSqlStore(create);
}

// Kept as a raw pointer and not owned, so it must be replaced or set to null before the store is
// destroyed.
void SetNodeStore(PersistentStore* store) { gTestStore.store(store); }

// The image store's files -----------------------------------------------------------------

namespace {
// Not owned either. While it is null, lookups and writes answer false, and renames and moves do
// nothing.
std::atomic<CachedImagePaths*> gImagePaths{nullptr};
} // namespace

void SetCachedImagePaths(CachedImagePaths* paths) { gImagePaths.store(paths); }

bool GetCachedImagePath(const CacheElement& element, int32_t code, CString& path,
                        bool createFolder) {
  // Cleared first, so a path from an earlier call cannot survive when no paths are installed. The
  // return value, not a filled path, tells whether the file exists.
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->GetCachedImagePath(element, code, path, createFolder);
}

bool GetCachedMoviePath(const CacheElement& element, CString& path, bool createFolder) {
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->GetCachedMoviePath(element, path, createFolder);
}

void RenameCachedImages(const CacheElement& element, const CString& newName) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->RenameCachedImages(element, newName);
}
void MoveCachedImages(const CacheElement& source, const CacheElement& target) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->MoveCachedImages(source, target);
}
void MoveCachedImageFolders(const CString& newFolder, const CString& oldFolder) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->MoveCachedImageFolders(newFolder, oldFolder);
}

bool WriteCachedImage(const CacheElement& element, int32_t code,
                      const boost::shared_ptr<Velmira::Pixels>& pixels, CString& path) {
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->WriteCachedImage(element, code, pixels, path);
}

bool WriteCachedImageData(const CacheElement& element, int32_t code, const uint8_t* bytes,
                          size_t count) {
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->WriteCachedImageData(element, code, bytes, count);
}

void DeleteCachedImageFile(const CString& path) {
  // Lets a caller pass on the path of a lookup that left it empty.
  if (path.IsEmpty())
    return;
  (void)::unlink(path.UTF8String().c_str());
}

// Pixel caches --------------------------------------------------------------------------------------

namespace {
// Static storage starts these at 0, so a limit never set reads the same as that of an unknown
// kind.
std::atomic<uint64_t> gPixelsCacheLimits[3];
} // namespace

void RemoveFromPixelsCache(PixelsCacheKind cache, const boost::shared_ptr<Velmira::Pixels>& pixels) {
  if (!pixels)
    return;
  // The order must follow PixelsCacheKind, which indexes it. CachedImageCode numbers differ: its
  // full-size code is 3, which as a kind fails the range check below, while kFullsizePixelsCache
  // is 2.
  static Velmira::PixelsCache* const kCaches[3] = {&Velmira::gThumbnailCache, &Velmira::gPreviewCache,
                                                   &Velmira::gFullsizeCache};
  // Null pixels for both later arguments make this a removal with nothing added.
  if (cache >= 0 && cache < 3)
    kCaches[cache]->RemoveAndAdd(pixels, Velmira::PixelsPtr(), Velmira::PixelsPtr());
}

void SetPixelsCacheLimit(PixelsCacheKind cache, uint64_t bytes) {
  if (cache >= 0 && cache < 3)
    gPixelsCacheLimits[cache].store(bytes);
}

uint64_t GetPixelsCacheLimit(PixelsCacheKind cache) {
  return cache >= 0 && cache < 3 ? gPixelsCacheLimits[cache].load() : 0;
}

} // namespace NodeCacheStandIns
} // namespace KelvraCore
