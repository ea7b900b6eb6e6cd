// XqvFileManager.h - the object cache's file store: entries indexed in memory, extents and data blocks on disk.
//
// Keeps the encoded form of every cached object in one cache file (layout
// in XqvCacheFile.h) and indexes it by primary and secondary key. Header
// slots are handed out from a queue (freed ones first), 4096 at a time by
// appending an extent; data space is reused best-fit from a free list whose
// neighbouring blocks merge. All reads and writes go through the platform
// layer's asynchronous file I/O and end in completion receivers that
// continue the operation on an I/O thread.
//
// For one entry the data block is written first and the header only after
// it (and only after the header's extent is on disk), so a header on disk
// always describes complete data; an erase that arrives while an entry is
// being written waits until the write ends. A new extent is linked from the
// previous one only once it is on disk.
//
// The cache manager calls the store with its cache-file lock held; the
// store's own lock guards the indexes, free lists, extents and the end of
// the file, and is never held during I/O.
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVFILEMANAGER_H
#define FETCHORA_ENGINE_XQVCACHE_XQVFILEMANAGER_H

#include "fetchora/engine/xqvcache/XqvCacheFile.h"
#include "fetchora/engine/xqvcache/XqvCacheKey.h"
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class XqvFactoryManager;
class XqvManager;

// One recorded entry: its header, where the header lives, and the state of
// its writes.
struct FileEntryDescriptor {
  XqvCacheFile::EntryHeader header;
  int headerOffset = 0;
  bool erasePending = false;
  bool writeInProgress = false;
  bool dataOnDisk = true; // false while a new entry's data is being written
};

struct FileExtentDescriptor {
  uint32_t entrySize = XqvCacheFile::kEntryHeaderSize;
  uint32_t entries = XqvCacheFile::kEntriesPerExtent;
  uint32_t firstEntry = 0;
  uint32_t next = 0;
  int offset = 0;
  bool onDisk = false;
  bool failed = false; // its write failed: no header goes into it
  // Entry headers that wait for the extent to be written.
  std::vector<std::pair<int, XqvCacheFile::EntryHeader>> deferred;
};

// Counts the cache file's live completion receivers; a store that closes
// waits until none is left.
class XqvFileReceiverBase : public PtIoNotify {
public:
  XqvFileReceiverBase();
  ~XqvFileReceiverBase() override;
  void cancelled(PtIoRequest*) override {}

  // Blocks until no receiver of any store is alive.
  static void WaitForIdle();

  static std::atomic<int> g_IOPending;
  static bool g_IOWait; // a thread waits in WaitForIdle; guarded by g_IOMutex
};

class XqvFileManager {
public:
  // Opens the cache file at path, or makes it (written under a temporary
  // name, then renamed). A file that the checked reader refuses is replaced
  // by an empty one and XqvExCacheFileCorrupt is posted. Needs the platform
  // layer with asynchronous file I/O. Throws PtExSystem when the file
  // cannot be made or opened.
  XqvFileManager(const std::u16string& path, int minimumAllocation, XqvManager* manager,
                 const PtSmartPointer<XqvFactoryManager>& factories);
  // Waits for the store's I/O, then closes the file.
  ~XqvFileManager();
  XqvFileManager(const XqvFileManager&) = delete;
  XqvFileManager& operator=(const XqvFileManager&) = delete;

  bool existsInFile(const XqvCacheKey<32>& key);
  // The primary keys recorded under the secondary key, in key order.
  void findKeys(const XqvCacheKey<16>& secondary, std::vector<XqvCacheKey<32>>& keys);
  // Records a new entry and reserves its header slot and data space (a key
  // already recorded keeps its entry). Throws PtExSystem EFBIG when the
  // file would outgrow its 32-bit offsets.
  void insertIntoHash(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, const std::string& type,
                      int length);
  // Writes a recorded entry's data block, then its header.
  void insertIntoFile(const XqvCacheKey<32>& key, int length, const unsigned char* bytes);
  // Reads an entry back and hands the object to the manager under the id.
  // Throws when the read cannot be started.
  void findInFile(const XqvCacheKey<32>& key, int id);
  // Takes an entry out of the indexes when no write is under way (else the
  // erase waits for the write); false when nothing was taken out.
  bool eraseFromHash(const XqvCacheKey<32>& key, int* headerOffset, int* dataOffset, int* allocated);
  bool eraseFromHash_L(const XqvCacheKey<32>& key, int* headerOffset, int* dataOffset, int* allocated);
  // Zeroes the header on disk; the slot and the space are freed once that is written.
  void eraseFromFile(int headerOffset, int dataOffset, int allocated);
  // Called between and after an entry's two writes: carries out a waiting
  // erase (true) or records whether a write is still under way.
  bool pendingErase(const XqvCacheKey<32>& key, bool done);
  void freeEntry(int headerOffset, int dataOffset, int allocated);

  // Lock held.
  int findEntryHeader_L(const XqvCacheKey<32>& key);
  void findFreeSpace_L(int length, int* offset, int* allocated);
  void addFreeSpace_L(int offset, int length, std::list<std::pair<int, int>>& list);
  static bool CompareLength(const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.second < b.second; }

  // The receivers' steps (I/O threads).
  void writeEntryHeader(const XqvCacheKey<32>& key, int headerOffset, const XqvCacheFile::EntryHeader& header);
  void extentWritten(int extentOffset, bool ok);
  // The entry's data block is on disk (ok) or will not be: reads that
  // waited for it start or fail.
  void dataWritten(const XqvCacheKey<32>& key, bool ok);
  XqvManager* manager() const { return manager_; }
  const PtSmartPointer<PtIoDeviceFile>& device() const { return device_; }

  //===-- State, for tests ----------------------------------------------------===//

  std::list<std::pair<int, int>> freeSpace();
  size_t freeHeaderCount();
  std::vector<FileExtentDescriptor> extents();
  int64_t endOfFile();
  int minimumAllocation() const { return minimumAllocation_; }
  // The entry as recorded, if any.
  bool entry(const XqvCacheKey<32>& key, FileEntryDescriptor& out);

private:
  void load(const std::u16string& path);
  void issueHeaderWrite(const XqvCacheKey<32>& key, int headerOffset, const XqvCacheFile::EntryHeader& header);
  void startRead(const XqvCacheKey<32>& key, const FileEntryDescriptor& entry, int id);
  int extentIndexOf_L(int offset) const;

  int minimumAllocation_;
  XqvManager* manager_;
  PtSmartPointer<XqvFactoryManager> factories_;
  int64_t endOfFile_ = 0;
  PtSmartPointer<PtIoDeviceFile> device_;
  PtMutex lock_;
  std::list<std::pair<int, int>> freeSpace_;
  bool orderedByLength_ = false;
  std::deque<int> freeHeaders_;
  std::vector<FileExtentDescriptor> extents_;
  std::map<XqvCacheKey<32>, FileEntryDescriptor> primary_;
  std::multimap<XqvCacheKey<16>, XqvCacheKey<32>> secondary_;
  // Reads of entries whose data is still being written, by key.
  std::map<XqvCacheKey<32>, std::vector<int>> waitingReads_;
};

#endif
