//===- core/foldercache/FolderCacheOptimize.cpp - Compacting caches -===//
//
// Optimisation of one cache (merge free blocks, slide used blocks down
// over free ones, cut the data file, rewrite the index when more than 40
// empty records have piled up) and the recent list of caches whose files
// the optimiser keeps open.
//
//===----------------------------------------------------------------------===//

#include "core/foldercache/FolderCache.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/ZFileSpec.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/JobManagers.h"
#include "framework/support/CException.h"

namespace KelvraCore {

namespace {

constexpr size_t kMoveChunk = 16384;
constexpr size_t kRecentLimit = 16;
constexpr size_t kEmptyRecordLimit = 40;

Tarvo::CMutex& RecentMutex() {
  static Tarvo::CMutex mutex;
  return mutex;
}

std::vector<TFolderCache*>* gRecent = nullptr;

uint32_t OffsetMask(int32_t slot) { return slot == 0 ? kFieldOffset0 : kFieldOffset1; }
uint32_t SlotMask(int32_t slot) {
  return slot == 0 ? kFieldOffset0 | kFieldSize0 : kFieldOffset1 | kFieldSize1;
}

void WaitForRecentList() { Tarvo::CMutexLocker lock(RecentMutex()); }

} // namespace

void MoveContainerBytes(FolderCacheFile& file, uint64_t start, uint64_t count, uint64_t shift) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMoveChunk]);
  for (uint64_t done = 0; done < count;) {
    const size_t n = size_t(std::min<uint64_t>(kMoveChunk, count - done));
    file.ReadAt(start + done, buffer.get(), n);
    file.WriteAt(start + done - shift, buffer.get(), n);
    done += n;
  }
}

uint64_t TFolderCache::GetFreeDataBytes() {
  Tarvo::CMutexLocker lock(fMutex);
  uint64_t total = 0;
  for (const TFolderCacheEntryRef& entry : fFree) {
    const FolderCacheRecord& r = entry->fRecord;
    if (!r.inUse && (r.offset[0] != 0 || r.offset[1] != 0))
      total += uint64_t(r.size[0]) + r.size[1];
  }
  return total;
}

bool TFolderCache::CompactDataFile() {
  Tarvo::CMutexLocker lock(fMutex);
  struct Block {
    TFolderCacheEntry* entry;
    int32_t slot;
    int64_t& Offset() const { return entry->fRecord.offset[slot]; }
    uint32_t& Size() const { return entry->fRecord.size[slot]; }
    bool Free() const { return !entry->fRecord.inUse; }
  };
  std::vector<Block> blocks;
  for (const auto* list : {&fFree, &fLive})
    for (const TFolderCacheEntryRef& entry : *list)
      for (int32_t s = 0; s < 2; ++s)
        if (entry->fRecord.offset[s] != 0 && entry->fRecord.size[s] != 0)
          blocks.push_back({entry.get(), s});
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const Block& a, const Block& b) { return a.Offset() < b.Offset(); });
  const size_t n = blocks.size();
  if (n == 0)
    return true;
  OpenFiles();
  size_t k = 0;
  for (;;) {
    if (ShouldStop())
      return false;
    size_t f = k;
    while (f < n && !blocks[f].Free())
      ++f;
    if (f >= n)
      break;
    Block free = blocks[f];
    const uint32_t freeSize = free.Size();
    if (f == n - 1) {
      const uint64_t length = fDataFile.Length();
      const uint64_t cut =
          std::max<uint64_t>(uint64_t(free.Offset()), length >= freeSize ? length - freeSize : 0);
      if (cut < length)
        fDataFile.SetLength(cut);
      free.Offset() = 0;
      free.Size() = 0;
      WriteFields(*free.entry, SlotMask(free.slot));
      break;
    }
    size_t r = f + 1;
    while (r < n && !blocks[r].Free())
      ++r;
    if (r == f + 1) {
      // No used block between two free ones: they merge when they touch.
      Block next = blocks[r];
      if (free.Offset() + int64_t(freeSize) == next.Offset()) {
        next.Offset() = free.Offset();
        next.Size() += freeSize;
        WriteFields(*next.entry, SlotMask(next.slot));
        free.Offset() = 0;
        free.Size() = 0;
        WriteFields(*free.entry, SlotMask(free.slot));
      }
      k = r;
      continue;
    }
    // Slide the run of used blocks f+1 .. r-1 down over the free block,
    // one block (with any gap before it) at a time, each block's offset
    // written right after its bytes moved.
    uint64_t from = uint64_t(free.Offset()) + freeSize;
    for (size_t i = f + 1; i < r; ++i) {
      const uint64_t end =
          std::max<uint64_t>(from, uint64_t(blocks[i].Offset()) + blocks[i].Size());
      MoveContainerBytes(fDataFile, from, end - from, freeSize);
      from = end;
      blocks[i].Offset() -= freeSize;
      WriteFields(*blocks[i].entry, OffsetMask(blocks[i].slot));
    }
    free.Offset() = int64_t(from) - freeSize;
    // The free block now lies after the run; it takes the run's last
    // list position.
    std::rotate(blocks.begin() + long(f), blocks.begin() + long(f) + 1, blocks.begin() + long(r));
    if (r < n && free.Offset() + int64_t(freeSize) == blocks[r].Offset()) {
      Block next = blocks[r];
      next.Offset() = free.Offset();
      next.Size() += freeSize;
      WriteFields(*next.entry, SlotMask(next.slot));
      free.Offset() = 0;
      free.Size() = 0;
      WriteFields(*free.entry, SlotMask(free.slot));
      k = r;
    } else {
      WriteFields(*free.entry, OffsetMask(free.slot));
      k = r - 1;
    }
  }
  RetireDatalessFreeEntries();
  return true;
}

void TFolderCache::RewriteIndex() {
  Tarvo::CMutexLocker lock(fMutex);
  try {
    const size_t count = fLive.size() + fFree.size() + fEmpty.size();
    if (count > 0xFFFFFFFFu)
      throw Tarvo::CSystemError(-1);
    FolderCacheHeader header;
    header.recordCount = uint32_t(count);
    std::vector<uint8_t> bytes(kFolderCacheHeaderSize + count * kFolderCacheRecordSize);
    EncodeHeader(header, bytes.data());
    uint64_t position = kFolderCacheHeaderSize;
    for (TFolderCacheEntryRef& entry : fEmpty) {
      entry->fRecord.offset[0] = entry->fRecord.offset[1] = 0;
      entry->fRecord.size[0] = entry->fRecord.size[1] = 0;
    }
    for (const auto* list : {&fLive, &fFree, &fEmpty})
      for (const TFolderCacheEntryRef& entry : *list) {
        EncodeRecord(entry->fRecord, false, bytes.data() + position);
        position += kFolderCacheRecordSize;
      }
    fIndexFile.Close();
    ReplaceFile(fIndexPath.UTF8String(), bytes.data(), bytes.size());
    fRecordSize = kFolderCacheRecordSize;
    fVersion = kFolderCacheVersion;
    fBigEndian = false;
    position = kFolderCacheHeaderSize;
    for (const auto* list : {&fLive, &fFree, &fEmpty})
      for (const TFolderCacheEntryRef& entry : *list) {
        entry->fRecordPosition = position;
        position += kFolderCacheRecordSize;
      }
    OpenFiles();
  } catch (...) {
    Reset();
  }
}

bool TFolderCache::Optimize() {
  Tarvo::CMutexLocker lock(fMutex);
  if (fOptimized)
    return true;
  if (!CoalesceFreeBlocks())
    return false;
  if (fFree.empty()) {
    fOptimized = true;
    return true;
  }
  try {
    std::optional<PauseFolderEntriesScope> pause;
    if (HasLegacyCacheFile())
      pause.emplace(ZFileSpec(fFolderPath), false);
    if (!CompactDataFile())
      return false;
    if (fEmpty.size() > kEmptyRecordLimit) {
      fEmpty.clear();
      RewriteIndex();
    }
  } catch (...) {
    Reset();
  }
  fOptimized = true;
  return true;
}

// Recent list -------------------------------------------------------------------------------

void TFolderCache::Activate() {
  Tarvo::CMutexLocker lock(RecentMutex());
  SetCacheUpdateShutdownWait(&WaitForRecentList);
  if (gRecent == nullptr)
    gRecent = new std::vector<TFolderCache*>();
  auto it = std::find(gRecent->begin(), gRecent->end(), this);
  if (it != gRecent->end()) {
    gRecent->erase(it);
  } else if (gRecent->size() >= kRecentLimit) {
    TFolderCache* evicted = gRecent->back();
    gRecent->pop_back();
    evicted->Deactivate();
  }
  gRecent->insert(gRecent->begin(), this);
  try {
    OpenFiles();
  } catch (...) {
  }
}

void TFolderCache::Deactivate() {
  CacheUpdateManager* manager = CacheUpdateManager::Get();
  if (manager != nullptr && AreFilesOpen() && !manager->ReportFolder(*this))
    manager->CancelJobsFor(this);
  CloseFiles();
}

void TFolderCache::Close() {
  Tarvo::CMutexLocker recent(RecentMutex());
  Tarvo::CMutexLocker lock(fMutex);
  CloseFiles();
  if (gRecent != nullptr)
    gRecent->erase(std::remove(gRecent->begin(), gRecent->end(), this), gRecent->end());
  fLoaded = false;
  fEnabled = false;
  fClosed = true;
}

void ShutdownFolderCaches() {
  Tarvo::CMutexLocker lock(RecentMutex());
  delete gRecent;
  gRecent = nullptr;
}

std::vector<TFolderCache*> GetRecentFolderCaches() {
  Tarvo::CMutexLocker lock(RecentMutex());
  return gRecent ? *gRecent : std::vector<TFolderCache*>();
}

} // namespace KelvraCore
