//===- core/nodes/cache/CoreJobsStandIn.h - Core services the cache calls --===//
//
// STAND-IN until the core services land (the controller with its
// store-update and load-to-memory managers, store-update jobs, halting of
// the worker threads, the store-in-use setting, the image store's file
// paths) and until the pixel
// caches of the format library land. Each is the least the cache element and the
// cache relay need; the store accessor, the image store's existence and
// purge, the message callback and the full-size setting are the node
// store's own stand-ins (core/cachedb/CoreServicesStandIn.h).
//
// Lock order: an element's lock, then the store-update manager's lock,
// then its queue's lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_COREJOBSSTANDIN_H
#define CORE_NODES_CACHE_COREJOBSSTANDIN_H

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/services/ManagedJob.h"
#include "core/services/ManagedJobQueue.h"
#include "framework/runtime/CMutex.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraCore {

class CacheElement;
class PersistentStore;

// Its own inline namespace keeps these stand-ins from ever being linked in
// place of the real services of the same names.
inline namespace NodeCacheStandIns {

// Job managers -----------------------------------------------------------------

/// A manager over one queue; AddJob wakes nobody here.
class QueueJobManager : public JobManager {
public:
  ManagedJobRef GetNextJob() override { return fQueue.PopFront(); }
  ManagedJobRef PeekNextJob() override { return fQueue.PeekFront(); }
  void AddJob(const ManagedJobRef& job, bool replace) override { fQueue.Enqueue(job, replace); }
  void AddJobAtFront(const ManagedJobRef& job) override { fQueue.PushFront(job); }
  void RemoveJob(const ManagedJobRef& job) override { fQueue.Remove(job); }
  bool HasJobs() override { return !fQueue.IsEmpty(); }
  int32_t GetJobCount() override { return fQueue.GetCount(); }
  void RemoveAllJobs() override { fQueue.Clear(); }
  void RemoveJobsBelowPriority(int32_t priority) { fQueue.RemoveJobsBelowPriority(priority); }

private:
  ManagedJobQueue fQueue;
};

/// The store-update queue with its two counters of pending image writes.
class StoreUpdateManager : public QueueJobManager {
public:
  void RaisePendingPreview();
  void RaisePendingFullsize();
  /// One fewer, never below 0.
  void DropPendingPreview();
  void DropPendingFullsize();
  int32_t GetPendingPreviewCount();
  int32_t GetPendingFullsizeCount();

private:
  Tarvo::CMutex fLock;
  int32_t fPendingPreviews = 0;
  int32_t fPendingFullsizes = 0;
};

/// The process-wide controller; may be absent (start-up, shut-down).
class KelvraController {
public:
  static KelvraController* Get();
  /// Installs (or with null removes) the controller; not owned.
  static void Set(KelvraController* controller);

  StoreUpdateManager* GetStoreUpdateManager() { return &fStoreUpdates; }
  JobManager* GetLoadPixelsToMemoryManager() { return &fLoads; }
  QueueJobManager* GetCacheExportManager() { return &fExports; }

private:
  StoreUpdateManager fStoreUpdates;
  QueueJobManager fLoads;
  QueueJobManager fExports;
};

/// The job that writes one element's pending store work; holds the element
/// weakly.
class StoreUpdater : public ManagedJob {
public:
  explicit StoreUpdater(const boost::weak_ptr<CacheElement>& element);
  /// Takes the element out of the job and writes it (WriteToStore).
  void Run() override;
  /// Drops the element under the job's lock and leaves the queue.
  void Cancel() override;
  /// The element while the job still holds it.
  boost::shared_ptr<CacheElement> GetElement();

private:
  Tarvo::CMutex fLock;
  boost::weak_ptr<CacheElement> fElement;
};

/// Halts the controller's worker threads for its lifetime (nothing to halt
/// here).
class CHaltWorkerThreads {
public:
  explicit CHaltWorkerThreads(bool halt) { (void)halt; }
};

// The node store ------------------------------------------------------------------

enum StoreUse : int32_t { kStoreUseAuto = 0, kStoreUseAlways = 1, kStoreUseNever = 2 };
/// Always, never, or (auto) whether the node store exists.
bool IsStoreInUse();
void SetStoreUse(StoreUse use);

/// The node store, created when asked; null when there is none. Tests
/// install a store of their own with SetNodeStore.
PersistentStore* GetNodeStore(bool create);
/// Replaces the store that GetNodeStore answers (null: the real one again).
void SetNodeStore(PersistentStore* store);

// The image store's files ----------------------------------------------------------

/// Image codes of the image store.
enum CachedImageCode : int32_t { kCachedThumbnail = 0, kCachedPreview = 1, kCachedFullsize = 3 };

/// Where the image store keeps an element's files; installed by the image
/// store (and tests). Without one no file exists.
class CachedImagePaths {
public:
  virtual ~CachedImagePaths() = default;
  /// The path of the element's cached image of that code; true when the
  /// file exists.
  virtual bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                                  bool createFolder) = 0;
  virtual bool GetCachedMoviePath(const CacheElement& element, Tarvo::CString& path,
                                  bool createFolder) = 0;
  /// Writes the pixels as the element's cached JPEG file of that code and
  /// gives its path; false (nothing written) unless the store writes.
  virtual bool WriteCachedImage(const CacheElement& element, int32_t code,
                                const boost::shared_ptr<Velmira::Pixels>& pixels,
                                Tarvo::CString& path) {
    (void)element, (void)code, (void)pixels, (void)path;
    return false;
  }
  /// Writes JPEG bytes as the element's cached file of that code; false
  /// (nothing written) unless the store writes.
  virtual bool WriteCachedImageData(const CacheElement& element, int32_t code,
                                    const uint8_t* bytes, size_t count) {
    (void)element, (void)code, (void)bytes, (void)count;
    return false;
  }
  /// The element's cached files take the new name (same folder).
  virtual void RenameCachedImages(const CacheElement& element, const Tarvo::CString& newName) {
    (void)element, (void)newName;
  }
  /// The source's cached files move to the target's names.
  virtual void MoveCachedImages(const CacheElement& source, const CacheElement& target) {
    (void)source, (void)target;
  }
  /// The cached-image folders of the children of oldFolder move to
  /// newFolder's.
  virtual void MoveCachedImageFolders(const Tarvo::CString& newFolder,
                                      const Tarvo::CString& oldFolder) {
    (void)newFolder, (void)oldFolder;
  }
};
void SetCachedImagePaths(CachedImagePaths* paths);
bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                        bool createFolder);
bool GetCachedMoviePath(const CacheElement& element, Tarvo::CString& path, bool createFolder);
/// The installed paths' renames and moves; nothing without them.
void RenameCachedImages(const CacheElement& element, const Tarvo::CString& newName);
void MoveCachedImages(const CacheElement& source, const CacheElement& target);
void MoveCachedImageFolders(const Tarvo::CString& newFolder, const Tarvo::CString& oldFolder);
/// The installed paths' write; false without them.
bool WriteCachedImage(const CacheElement& element, int32_t code,
                      const boost::shared_ptr<Velmira::Pixels>& pixels, Tarvo::CString& path);
/// The installed paths' write of JPEG bytes; false without them.
bool WriteCachedImageData(const CacheElement& element, int32_t code, const uint8_t* bytes,
                          size_t count);
/// Deletes the file; errors are ignored.
void DeleteCachedImageFile(const Tarvo::CString& path);

// Pixel caches of the format library -------------------------------------------------------

enum PixelsCacheKind : int32_t {
  kThumbnailPixelsCache = 0,
  kPreviewPixelsCache = 1,
  kFullsizePixelsCache = 2,
};
/// Removes the pixels' resident entry from that cache, when it holds one.
void RemoveFromPixelsCache(PixelsCacheKind cache, const boost::shared_ptr<Velmira::Pixels>& pixels);
void SetPixelsCacheLimit(PixelsCacheKind cache, uint64_t bytes);
uint64_t GetPixelsCacheLimit(PixelsCacheKind cache);

} // namespace NodeCacheStandIns
} // namespace KelvraCore

#endif
