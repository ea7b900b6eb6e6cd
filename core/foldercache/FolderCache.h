//===- core/foldercache/FolderCache.h - One legacy folder cache ---===//
//
// TFolderCache is one open legacy folder cache (FolderCacheFormat.h): the
// index and data file of one folder, the records read from the index as
// TFolderCacheEntry objects, and the operations that find, store and
// write entries, reuse the space of both files, read images and metadata
// back, and compact the files. The importer opens a cache read-only; the
// cache export opens or creates one for writing.
//
// Lists: live (records in use, ascending by the bytes of their names),
// free (not in use, owning at least one block) and empty (owning none).
// A block is free space when the record that owns it is not in use; new
// blocks are carved from free ones, and optimisation merges, slides and
// cuts them away.
//
// Threads: every file access, list change and record write holds the
// cache's re-entrant mutex. A foreground operation holds a CAbortPending,
// which raises the abort-pending flag before it waits for the mutex, so a
// background merge or compaction gives up at its next step. The recent
// list (caches whose files the optimiser keeps open, at most 16) has its
// own mutex, always taken before a cache mutex.
//
// The cache does not own its entries: they are counted and stay alive
// while anything holds them. A record position is valid only in the
// cache that read or created the entry.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_FOLDERCACHE_H
#define CORE_SERVICES_FOLDERCACHE_FOLDERCACHE_H

#include <atomic>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/foldercache/FolderCacheFile.h"
#include "core/foldercache/FolderCacheFormat.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CBlock.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class Metadata;
class TFolderCache;
using TFolderCacheRef = RCPtr<TFolderCache>;

/// What the cache export stores for one item: the record's fields, with
/// horizontal resolution -1 and everything else empty when new.
struct CacheElementData : FolderCacheRecord {
  explicit CacheElementData(const Tarvo::CString& itemName) { name = itemName; }
};

/// Pending bits of an entry.
enum : uint32_t {
  kPendingRecord = 1,
  kPendingThumbnails = 2,
  kPendingMetadata = 4,
};

class TFolderCacheEntry : public RCObject {
public:
  TFolderCacheEntry() = default;
  ~TFolderCacheEntry() override = default;

  // Carried properties ------------------------------------------------------------
  const Tarvo::CString& GetName() const { return fRecord.name; }
  uint64_t GetCreationDate() const { return fRecord.created; }
  uint64_t GetModificationDate() const { return fRecord.modified; }
  int32_t GetWidth() const { return fRecord.width; }
  int32_t GetHeight() const { return fRecord.height; }
  int32_t GetRating() const { return fRecord.rating; }
  int32_t GetXResolution() const { return fRecord.xResolution; }
  int32_t GetRotation() const { return fRecord.orientation; }
  int32_t GetColorMode() const { return fRecord.colorMode; }
  int32_t GetYResolution() const { return fRecord.yResolution; }
  uint64_t GetFileSize() const { return fRecord.fileSize; }
  const Tarvo::CString& GetLabel() const { return fRecord.label; }
  const Tarvo::CString& GetBitDepth() const { return fRecord.bitDepth; }
  const Tarvo::CString& GetColorProfile() const { return fRecord.colorProfile; }
  const Tarvo::CString& GetQuickMetadataCookie() const { return fRecord.quickMetadataCookie; }
  const Tarvo::CString& GetThumbnailCookie() const { return fRecord.thumbnailCookie; }
  const Tarvo::CString& GetPreviewCookie() const { return fRecord.previewCookie; }
  bool HasHighQualityThumbnail() const { return fRecord.flagWord & kFlagHighQualityThumbnail; }
  bool HasHighQualityPreview() const { return fRecord.flagWord & kFlagHighQualityPreview; }
  bool HasCrop() const { return fRecord.flagWord & kFlagCrop; }
  bool HasRawSettings() const { return fRecord.flagWord & kFlagRawSettings; }
  bool HasIngredients() const { return fRecord.flagWord & kFlagIngredients; }
  bool IsInUse() const { return fRecord.inUse; }
  const Tarvo::CString& GetFileFormatName() const { return fFormatName; }

  // Record and pending work -------------------------------------------------------
  /// The record's fields (the cache's mutex guards them for a cached entry).
  FolderCacheRecord& Record() { return fRecord; }
  const FolderCacheRecord& Record() const { return fRecord; }
  uint64_t GetRecordPosition() const { return fRecordPosition; }
  uint32_t GetPending() const { return fPending; }
  /// ORs the bits in; true when none were set before.
  bool MarkPending(uint32_t bits);
  void ReleaseImages();
  void ReleaseMetadata() { fMetadata.reset(); }
  void SetMetadata(const boost::shared_ptr<Metadata>& metadata, const Tarvo::CString& formatName);

  // Writing ------------------------------------------------------------------------
  /// Gives the entry three images and frees its thumbnail block; true when
  /// the caller is to mark bit 2 and write them.
  bool SetImages(TFolderCache& cache, const Velmira::PixelsPtr images[3]);
  /// Writes the whole record under the cache mutex.
  void Save(TFolderCache& cache);

  // Reading back ---------------------------------------------------------------------
  /// The image of a slot (0 thumbnail, 1 spare, 2 preview), or empty.
  Velmira::PixelsPtr GetImage(const TFolderCacheRef& cache, int32_t slot);
  /// The three slots, keeping what the entry holds and reading the rest.
  void GetImages(const TFolderCacheRef& cache, Velmira::PixelsPtr images[3]);
  /// The JPEG bytes of a slot's image; true when some were read.
  bool ReadImageData(const TFolderCacheRef& cache, int32_t slot, Tarvo::CMemoryBlock& data);
  /// The metadata and its state; true when the state is 1.
  bool GetMetadata(const TFolderCacheRef& cache, boost::shared_ptr<Metadata>& metadata,
                   int32_t& state);

private:
  friend class TFolderCache;

  FolderCacheRecord fRecord;
  uint64_t fRecordPosition = 0;
  uint32_t fPending = 0;
  boost::shared_ptr<Metadata> fMetadata;
  Velmira::PixelsPtr fImages[3];
  Tarvo::CString fFormatName;
};

using TFolderCacheEntryRef = RCPtr<TFolderCacheEntry>;

class TFolderCache : public RCObject {
public:
  /// Records the paths; a writable cache makes missing files (names
  /// beginning with "." are hidden already). A read-only cache makes
  /// nothing. Nothing is read yet.
  TFolderCache(const Tarvo::CString& indexPath, const Tarvo::CString& dataPath,
               const Tarvo::CString& folderPath, bool readOnly);
  ~TFolderCache() override;
  TFolderCache(const TFolderCache&) = delete;
  TFolderCache& operator=(const TFolderCache&) = delete;

  // Files ------------------------------------------------------------------------------
  /// Opens the closed files (read and write for a writable cache). Throws.
  void OpenFiles();
  void CloseFiles();
  bool AreFilesOpen();
  /// Closes the files, leaves the recent list, and disables the cache.
  void Close();

  // Loading and lookup ------------------------------------------------------------------
  void Load();
  /// Writable caches: replaces both files by empty ones.
  void Reset();
  TFolderCacheEntryRef FindEntry(const Tarvo::CString& name);
  int32_t GetEntryCount();
  bool HasQuickMetadata();
  bool IsCurrentVersion();
  bool HasLegacyCacheFile() const;

  // Writing ------------------------------------------------------------------------------
  TFolderCacheEntryRef StoreEntry(const CacheElementData& data, bool update);
  void WritePendingData(const TFolderCacheEntryRef& entry, bool skipThumbnails);
  /// Writes the fields of the mask (kAllFields: the whole record).
  void WriteFields(TFolderCacheEntry& entry, uint32_t mask);
  void SaveEntryFields(TFolderCacheEntry& entry, uint32_t mask) { WriteFields(entry, mask); }

  // Space (FolderCacheSpace.cpp) ----------------------------------------------------------
  void AddToLists(const TFolderCacheEntryRef& entry);
  void GrowIndex(uint32_t count);
  TFolderCacheEntryRef TakeEmptyRecord(bool grow);
  TFolderCacheEntryRef FindFreeEntryWithEmptySlot(int32_t& slot);
  int32_t FindFreeBlock(uint32_t size, int32_t& slot);
  int64_t CarveFreeBlock(int32_t index, uint32_t size, int32_t slot);
  void RetireDatalessFreeEntries();
  bool CoalesceFreeBlocks();

  // Optimisation (FolderCacheOptimize.cpp) -------------------------------------------------
  bool Optimize();
  bool CompactDataFile();
  void RewriteIndex();
  uint64_t GetFreeDataBytes();
  void Activate();
  void Deactivate();

  // State ---------------------------------------------------------------------------------
  bool IsEnabled() const { return fEnabled; }
  bool IsLoaded() const { return fLoaded; }
  bool IsReadOnly() const { return fReadOnly; }
  bool IsOptimized() const { return fOptimized; }
  bool IsClosed() const { return fClosed; }
  bool IsAlertShown() const { return fAlertShown; }
  uint32_t GetVersion() const { return fVersion; }
  uint32_t GetRecordSize() const { return fRecordSize; }
  bool IsBigEndian() const { return fBigEndian; }
  const Tarvo::CString& GetFolderPath() const { return fFolderPath; }
  const Tarvo::CString& GetIndexPath() const { return fIndexPath; }
  const Tarvo::CString& GetDataPath() const { return fDataPath; }
  /// The data file's length; 0 while it is closed.
  uint64_t GetDataFileLength();
  bool IsAbortPending() const { return fAbortPending.load(); }
  /// 2 until the first report, then 1, then 0 (CacheUpdateManager).
  int32_t GetFolderReportState() const { return fFolderReportState.load(); }
  void SetFolderReportState(int32_t state) { fFolderReportState.store(state); }
  Tarvo::CMutex& Mutex() { return fMutex; }

  /// Counts of the three lists (for tests and the optimiser).
  size_t GetFreeCount() { return fFree.size(); }
  size_t GetEmptyCount() { return fEmpty.size(); }
  const std::vector<TFolderCacheEntryRef>& LiveList() const { return fLive; }
  const std::vector<TFolderCacheEntryRef>& FreeList() const { return fFree; }
  const std::vector<TFolderCacheEntryRef>& EmptyList() const { return fEmpty; }

private:
  friend class CAbortPending;
  friend class TFolderCacheEntry;

  // Under the mutex.
  void ReadIndex(bool& valid);
  bool ValidateBlocks(uint64_t dataLength);
  void WriteHeaderCount(uint32_t count);
  int32_t FindLiveIndex(const Tarvo::CString& name) const;
  void RemoveFromFree(const TFolderCacheEntry* entry);
  int32_t WriteBlocks(TFolderCacheEntry& entry, const std::vector<uint8_t>* metadata,
                      const std::vector<uint8_t>* thumbnails, bool skipThumbnails);
  int64_t PlaceBlock(const std::vector<uint8_t>& bytes, bool& diskFull);
  void ShowDiskAlert(bool diskFull);
  bool SerializeThumbnails(TFolderCacheEntry& entry, std::vector<uint8_t>& out);
  bool ReadBlock(int32_t slot, const TFolderCacheEntry& entry, std::vector<uint8_t>& out);
  bool ShouldStop() const;

  FolderCacheFile fIndexFile;
  FolderCacheFile fDataFile;
  Tarvo::CMutex fMutex;
  Tarvo::CString fFolderPath;
  Tarvo::CString fIndexPath;
  Tarvo::CString fDataPath;
  std::vector<TFolderCacheEntryRef> fLive;
  std::vector<TFolderCacheEntryRef> fFree;
  std::vector<TFolderCacheEntryRef> fEmpty;
  bool fLoaded = false;
  bool fEnabled = true;
  bool fOptimized = false;
  bool fAlertShown = false;
  bool fReadOnly = false;
  bool fBigEndian = false;
  uint32_t fRecordSize = kFolderCacheRecordSize;
  bool fCoalesced = false;
  std::atomic<bool> fAbortPending{false};
  uint32_t fVersion = kFolderCacheVersion;
  bool fClosed = false;
  std::atomic<int32_t> fFolderReportState{2};
};

/// A foreground operation's hold on a cache: raises the abort-pending flag
/// (when it was clear), then waits for and holds the cache mutex.
class CAbortPending {
public:
  explicit CAbortPending(const TFolderCacheRef& cache);
  virtual ~CAbortPending();
  CAbortPending(const CAbortPending&) = delete;
  CAbortPending& operator=(const CAbortPending&) = delete;

private:
  TFolderCacheRef fCache;
  bool fSetFlag = false;
};

/// The paths of a folder's two pairs; true when both could be named.
bool GetHiddenCacheFilePair(const Tarvo::CString& folder, Tarvo::CString& indexPath,
                            Tarvo::CString& dataPath);
bool GetVisibleCacheFilePair(const Tarvo::CString& folder, Tarvo::CString& indexPath,
                             Tarvo::CString& dataPath);

/// Copies count bytes at start down by shift, 16384 bytes at a time from
/// the lowest address up.
void MoveContainerBytes(FolderCacheFile& file, uint64_t start, uint64_t count, uint64_t shift);

/// At core shutdown: empties and frees the recent list (its caches stay
/// open).
void ShutdownFolderCaches();
/// The caches in the recent list, most recent first (tests).
std::vector<TFolderCache*> GetRecentFolderCaches();

/// The disk alerts' texts, before "^0" is replaced.
extern const char* const kFolderCacheDiskFullText;
extern const char* const kFolderCacheDiskErrorText;

} // namespace KelvraCore

#endif
