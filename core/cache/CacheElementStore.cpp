//===- core/cache/CacheElementStore.cpp - Store work of an element --===//
//
// Dirty marks and the one store-update job per element, removal of the
// row and the cached image files, forgetting a stored full-size image,
// cookies, and the legacy per-folder cache files an earlier export left in
// a folder. Those files are only looked for here, and deleted by
// RemoveExportedCache: the two fixed names in the folder, regular files,
// never through a link.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cachedb/PersistentStore.h"
#include "core/services/ImageStore.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/services/KelvraController.h"
#include "core/services/StoreUpdater.h"
#include "core/foldercache/FolderCacheFormat.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

/// The folder and the leaf of a file path ("/a/b/c" gives "/a/b", "c").
void SplitPath(const CString& path, std::string& folder, std::string& leaf) {
  const std::string text = path.UTF8String();
  const size_t slash = text.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : text.substr(0, slash ? slash : 1);
  leaf = slash == std::string::npos ? text : text.substr(slash + 1);
}

/// The file is a regular file in its folder; a link never counts.
bool RegularFileExists(const CString& path) {
  if (path.IsEmpty())
    return false;
  struct stat info;
  return ::lstat(path.UTF8String().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Deletes the file when it is a regular file (a link is left alone).
void DeleteRegularFile(const CString& path) {
  std::string folder, leaf;
  SplitPath(path, folder, leaf);
  if (leaf.empty() || leaf == "." || leaf == "..")
    return;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return;
  struct stat info;
  if (::fstatat(dir, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
    (void)::unlinkat(dir, leaf.c_str(), 0);
  ::close(dir);
}

/// Whether both files of a cache pair are there.
bool PairExists(const CString& indexFile, const CString& dataFile) {
  return RegularFileExists(indexFile) && RegularFileExists(dataFile);
}

} // namespace

void CacheElement::MarkDirty(uint32_t flags, const CString& thumbnailPath,
                             const CString& previewPath, const CString& fullsizePath) {
  if (!IsStoreInUse())
    return;
  if (auto immediate = GetImmediateInfoset(); immediate && immediate->IsAssortment())
    return;
  // A cancelled job lets go of this element: it must outlive the lock.
  const boost::shared_ptr<CacheElement> keep = Self();
  ManagedJobRef cancelled;
  CMutexLocker hold(fLock);
  KelvraController* controller = GetKelvraController();
  StoreUpdateManager* manager = controller ? controller->GetStoreUpdateManager() : nullptr;
  if (flags == kDirtyRemove) {
    if (fStoreUpdateJob.get()) {
      const uint32_t dirty = fDirtyFlags.load();
      if (manager && (dirty & kDirtyPreview))
        manager->DropPendingPreview();
      if (manager && (dirty & kDirtyFullsize))
        manager->DropPendingFullsize();
      fDirtyFlags.store(0);
      cancelled = fStoreUpdateJob;
      fStoreUpdateJob = ManagedJobRef();
      cancelled->Cancel();
    } else {
      fDirtyFlags.store(0);
    }
    const int32_t recordId = fIdentity.recordId.load();
    if (recordId != 0) {
      if (PersistentStore* store = GetNodeStore(false)) {
        try {
          store->DeleteRecord(GetExtensionName(), static_cast<uint32_t>(recordId));
        } catch (...) {
        }
      }
      fIdentity.recordId.store(0);
      if (GetImageStore()) {
        for (const CString* path : {&thumbnailPath, &previewPath, &fullsizePath})
          if (path->NotEmpty())
            DeleteCachedImageFile(*path);
      }
    }
    return;
  }
  // The marks come first: the queue asks what the job writes (a held
  // walk's new record waiting for its item content wakes no worker).
  const uint32_t dirty = fDirtyFlags.fetch_or(flags);
  // Without a controller the marks wait for the next one made with one: a
  // job nobody runs would only keep this element alive.
  if (!fStoreUpdateJob.get() && manager) {
    if (boost::shared_ptr<CacheElement> self = Self()) {
      InstallCacheElementJobCalls();
      fStoreUpdateJob = ManagedJobRef(new StoreUpdater(self, manager));
      manager->AddJob(fStoreUpdateJob, true);
    }
  }
  if (manager)
    manager->AddPendingCounts((flags & kDirtyPreview) && !(dirty & kDirtyPreview),
                              (flags & kDirtyFullsize) && !(dirty & kDirtyFullsize));
}

void CacheElement::RemoveFromStore() {
  auto immediate = GetImmediateInfoset();
  if (immediate && immediate->IsContainer()) {
    MarkDirty(kDirtyRemove);
    return;
  }
  CString paths[3];
  const struct {
    boost::shared_ptr<PixelsInfoset> infoset;
    int32_t code;
  } kinds[3] = {{GetThumbnailInfoset(), kCachedThumbnail},
                {GetPreviewInfoset(), kCachedPreview},
                {GetFullsizeInfoset(), kCachedFullsize}};
  for (int i = 0; i < 3; ++i) {
    if (!kinds[i].infoset)
      continue;
    if (auto pixels = kinds[i].infoset->GetPixels())
      paths[i] = pixels->path;
    if (paths[i].IsEmpty()) {
      CString cached;
      if (GetImageStore() && GetCachedImagePath(*this, kinds[i].code, cached, false) &&
          RegularFileExists(cached))
        paths[i] = cached;
    }
  }
  MarkDirty(kDirtyRemove, paths[0], paths[1], paths[2]);
}

// The row's available images keep the thumbnail and preview bits: only the
// full-size bit is cleared, in the row and in this element.
void CacheElement::ForgetFullsize() {
  PersistentStore* store = GetNodeStore(false);
  if (!store)
    return;
  if (auto immediate = GetImmediateInfoset(); immediate && immediate->IsAssortment())
    return;
  if (fIdentity.recordId.load() == 0)
    return;
  if (GetImageStore()) {
    CString path;
    GetCachedImagePath(*this, kCachedFullsize, path, false);
    if (path.NotEmpty() && RegularFileExists(path))
      DeleteCachedImageFile(path);
  }
  const uint32_t remaining = fCachedImages.fetch_and(~uint32_t(kHasCachedFullsize)) &
                             ~uint32_t(kHasCachedFullsize);
  boost::shared_ptr<CacheElement> temporary = CreateEmpty();
  temporary->CopyIdentityFrom(*this);
  temporary->fCachedImages.store(remaining);
  temporary->InstallInfoset(kFullsizeInfoset, boost::shared_ptr<ElementInfoset>(new FullsizeInfoset()),
                            &fLock);
  try {
    store->UpdateFullsize(*temporary);
  } catch (...) {
  }
}

void CacheElement::ForgetStoredMetadataCookies() {
  PersistentStore* store = GetNodeStore(false);
  if (!store || fIdentity.recordId.load() == 0)
    return;
  try {
    store->ForgetMetadataCookies(*this);
  } catch (...) {
  }
}

void CacheElement::SetInfosetCookie(int32_t kind, const CString& extensionName, const CString& name,
                                    const CString& cookie) {
  InfosetRef infoset = GetInfoset(kind, extensionName, name);
  if (!infoset)
    return;
  {
    CMutexLocker hold(fLock);
    infoset->SetCookie(cookie);
  }
  if (kind != kCustomInfoset)
    MarkDirty(kDirtyCookies);
}

namespace {

/// The index and data file of a folder's cache pair of those names; false
/// when the folder path is empty. Neither file need exist.
bool FolderCachePair(const CString& folder, const char* index, const char* data,
                     CString& indexFile, CString& dataFile) {
  if (folder.IsEmpty())
    return false;
  CString base = folder;
  base.RemoveTrailingSeparator();
  base.Append(CString("/"));
  indexFile = CString(base, CString(index));
  dataFile = CString(base, CString(data));
  return true;
}

/// The hidden pair the cache export writes.
bool GetExportedCacheFiles(const CString& folder, CString& indexFile, CString& dataFile) {
  return FolderCachePair(folder, kHiddenCacheIndexName, kHiddenCacheDataName, indexFile,
                         dataFile);
}

/// The older visible pair.
bool GetOlderFolderCacheFiles(const CString& folder, CString& indexFile, CString& dataFile) {
  return FolderCachePair(folder, kVisibleCacheIndexName, kVisibleCacheDataName, indexFile,
                         dataFile);
}

} // namespace

void CacheElement::OpenLegacyFolderCache() {
  ExtensionModelRef model = GetModel();
  const CString folder = model ? FileSystemItemPath(*model) : CString();
  if (folder.IsEmpty())
    return;
  CString indexFile, dataFile;
  if (!GetExportedCacheFiles(folder, indexFile, dataFile))
    return;
  bool usable = PairExists(indexFile, dataFile);
  if (!usable && !IsExportedCacheRemoved()) {
    if (GetOlderFolderCacheFiles(folder, indexFile, dataFile))
      usable = PairExists(indexFile, dataFile);
  }
  if (!usable)
    return;
  // Outside data, only read here.
  RCPtr<TFolderCache> cache(new TFolderCache(indexFile, dataFile, folder, true));
  CMutexLocker hold(fLock);
  Rare(true)->folderCache = cache;
}

RCPtr<TFolderCache> CacheElement::GetFolderCache() const {
  CMutexLocker hold(fLock);
  return fRare ? fRare->folderCache : RCPtr<TFolderCache>();
}

RCPtr<TFolderCacheEntry> CacheElement::GetLegacyEntry() const {
  CMutexLocker hold(fLock);
  return fRare ? fRare->legacyEntry : RCPtr<TFolderCacheEntry>();
}

void CacheElement::SetLegacyEntry(const RCPtr<TFolderCacheEntry>& entry) {
  CMutexLocker hold(fLock);
  if (RareParts* rare = Rare(entry.get() != nullptr))
    rare->legacyEntry = entry;
}

void CacheElement::RemoveExportedCache() {
  auto immediate = GetImmediateInfoset();
  auto item = GetItemInfoset();
  if (!immediate || !immediate->IsContainer() || !item || !item->IsPhysicalFile())
    return;
  ManagedJobRef job;
  {
    CMutexLocker hold(fLock);
    if (fRare) {
      job = fRare->cacheExportJob;
      fRare->cacheExportJob = ManagedJobRef();
    }
  }
  if (job.get())
    job->Cancel();
  ExtensionModelRef model = GetModel();
  const CString folder = model ? FileSystemItemPath(*model) : CString();
  if (folder.IsEmpty())
    return;
  CString indexFile, dataFile;
  if (GetExportedCacheFiles(folder, indexFile, dataFile)) {
    DeleteRegularFile(dataFile);
    DeleteRegularFile(indexFile);
  }
  fOnceMarks.fetch_or(kExportedCacheRemovedMark);
}

CString CacheElement::GetCachedMoviePath() {
  CString path;
  if (GetImageStore())
    KelvraCore::GetCachedMoviePath(*this, path, true);
  return path;
}

} // namespace KelvraCore
