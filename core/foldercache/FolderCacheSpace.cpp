//===- core/foldercache/FolderCacheSpace.cpp - Reusing cache space -===//
//
// The three lists, growing the index by empty records, finding, carving
// and merging free blocks, writing an entry's pending blocks, and the two
// disk alerts.
//
//===----------------------------------------------------------------------===//

#include "core/foldercache/FolderCache.h"

#include <algorithm>

#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"

namespace KelvraCore {

const char* const kFolderCacheDiskFullText =
    "$$$/Kelvra/Cache/DisFullkErr=There was a problem writing to the cache file ^U^0^U because "
    "there was not "
    "enough disk space.";
const char* const kFolderCacheDiskErrorText =
    "$$$/Kelvra/Cache/DiskErr=There was a problem writing to the cache file ^U^0^U because of a "
    "disk error.  "
    "The cache will be replaced.";

namespace {

constexpr uint32_t kGrowRecords = 40;
constexpr size_t kZeroChunk = 16384;

uint32_t FolderCacheSpaceSlotMask(int32_t slot) {
  return slot == 0 ? kFieldOffset0 | kFieldSize0 : kFieldOffset1 | kFieldSize1;
}

struct BlockRef {
  TFolderCacheEntry* entry;
  int32_t slot;
};

} // namespace

bool TFolderCache::ShouldStop() const { return fAbortPending.load() || IsHaltRequested(); }

void TFolderCache::AddToLists(const TFolderCacheEntryRef& entry) {
  Tarvo::CMutexLocker lock(fMutex);
  const FolderCacheRecord& r = entry->fRecord;
  if (!r.inUse) {
    (r.offset[0] != 0 || r.offset[1] != 0 ? fFree : fEmpty).push_back(entry);
    return;
  }
  if (fLive.empty() || r.name.CompareASCII(fLive.back()->fRecord.name, true) >= 0) {
    fLive.push_back(entry);
    return;
  }
  int32_t low = 0, high = int32_t(fLive.size()) - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const FolderCacheRecord& m = fLive[size_t(middle)]->fRecord;
    const int32_t order = m.name.CompareASCII(r.name, true);
    if (m.inUse && order == 0)
      return;
    if (m.inUse && order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  fLive.insert(fLive.begin() + low, entry);
}

void TFolderCache::WriteHeaderCount(uint32_t count) {
  uint8_t bytes[4];
  StoreU32(bytes, count, fBigEndian);
  fIndexFile.WriteAt(10, bytes, sizeof bytes);
}

void TFolderCache::GrowIndex(uint32_t count) {
  Tarvo::CMutexLocker lock(fMutex);
  OpenFiles();
  const uint64_t records = fLive.size() + fFree.size() + fEmpty.size();
  const uint64_t first = records * fRecordSize + kFolderCacheHeaderSize;
  const uint64_t bytes = uint64_t(count) * fRecordSize;
  if (records + count > 0xFFFFFFFFu)
    throw Tarvo::CSystemError(-1);
  try {
    if (fIndexFile.Length() < first + bytes)
      fIndexFile.SetLength(first + bytes);
  } catch (...) {
    throw Tarvo::CSystemError(-1);
  }
  static const uint8_t zeros[kZeroChunk] = {};
  for (uint64_t done = 0; done < bytes;) {
    const size_t n = size_t(std::min<uint64_t>(kZeroChunk, bytes - done));
    fIndexFile.WriteAt(first + done, zeros, n);
    done += n;
  }
  for (uint32_t i = 0; i < count; ++i) {
    TFolderCacheEntryRef entry = new TFolderCacheEntry();
    entry->fRecordPosition = first + uint64_t(i) * fRecordSize;
    fEmpty.push_back(entry);
  }
  WriteHeaderCount(uint32_t(records + count));
}

TFolderCacheEntryRef TFolderCache::TakeEmptyRecord(bool grow) {
  Tarvo::CMutexLocker lock(fMutex);
  if (fEmpty.empty() && grow)
    GrowIndex(kGrowRecords);
  if (fEmpty.empty())
    return TFolderCacheEntryRef();
  TFolderCacheEntryRef entry = fEmpty.front();
  fEmpty.erase(fEmpty.begin());
  return entry;
}

TFolderCacheEntryRef TFolderCache::FindFreeEntryWithEmptySlot(int32_t& slot) {
  Tarvo::CMutexLocker lock(fMutex);
  for (const TFolderCacheEntryRef& entry : fFree) {
    if (entry->fRecord.inUse)
      continue;
    if (entry->fRecord.offset[0] == 0) {
      slot = 0;
      return entry;
    }
    if (entry->fRecord.offset[1] == 0) {
      slot = 1;
      return entry;
    }
  }
  return TFolderCacheEntryRef();
}

int32_t TFolderCache::FindFreeBlock(uint32_t size, int32_t& slot) {
  Tarvo::CMutexLocker lock(fMutex);
  CoalesceFreeBlocks();
  int32_t found = -1;
  for (size_t i = 0; i < fFree.size(); ++i) {
    const FolderCacheRecord& r = fFree[i]->fRecord;
    if (r.inUse)
      continue;
    for (int32_t s = 0; s < 2; ++s)
      if (r.offset[s] != 0 && r.size[s] >= size) {
        found = int32_t(i);
        slot = s;
      }
  }
  return found;
}

void TFolderCache::RemoveFromFree(const TFolderCacheEntry* entry) {
  for (auto it = fFree.begin(); it != fFree.end(); ++it)
    if (it->get() == entry) {
      fEmpty.push_back(*it);
      fFree.erase(it);
      return;
    }
}

int64_t TFolderCache::CarveFreeBlock(int32_t index, uint32_t size, int32_t slot) {
  Tarvo::CMutexLocker lock(fMutex);
  if (index < 0 || size_t(index) >= fFree.size())
    return 0;
  TFolderCacheEntryRef entry = fFree[size_t(index)];
  FolderCacheRecord& r = entry->fRecord;
  const int64_t offset = r.offset[slot];
  r.size[slot] -= size;
  r.offset[slot] += size;
  if (r.size[slot] == 0) {
    r.offset[slot] = 0;
    if (r.offset[1 - slot] == 0)
      RemoveFromFree(entry.get());
  }
  WriteFields(*entry, FolderCacheSpaceSlotMask(slot));
  return offset;
}

void TFolderCache::RetireDatalessFreeEntries() {
  Tarvo::CMutexLocker lock(fMutex);
  std::vector<TFolderCacheEntryRef> keep;
  for (TFolderCacheEntryRef& entry : fFree) {
    if (entry->fRecord.offset[0] == 0 && entry->fRecord.offset[1] == 0)
      fEmpty.push_back(entry);
    else
      keep.push_back(entry);
  }
  fFree.swap(keep);
}

bool TFolderCache::CoalesceFreeBlocks() {
  Tarvo::CMutexLocker lock(fMutex);
  if (fCoalesced)
    return true;
  if (ShouldStop())
    return false;
  std::vector<BlockRef> blocks;
  for (const TFolderCacheEntryRef& entry : fFree)
    if (!entry->fRecord.inUse)
      for (int32_t s = 0; s < 2; ++s)
        if (entry->fRecord.offset[s] != 0)
          blocks.push_back({entry.get(), s});
  std::stable_sort(blocks.begin(), blocks.end(), [](const BlockRef& a, const BlockRef& b) {
    return a.entry->fRecord.offset[a.slot] < b.entry->fRecord.offset[b.slot];
  });
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    FolderCacheRecord& a = blocks[i].entry->fRecord;
    FolderCacheRecord& b = blocks[i + 1].entry->fRecord;
    const int32_t sa = blocks[i].slot, sb = blocks[i + 1].slot;
    const bool touching = a.offset[sa] + int64_t(a.size[sa]) == b.offset[sb];
    const bool same = a.offset[sa] == b.offset[sb];
    if (!touching && !same)
      continue;
    if (touching) {
      b.offset[sb] = a.offset[sa];
      b.size[sb] += a.size[sa];
    } else {
      b.size[sb] = std::max(a.size[sa], b.size[sb]);
    }
    // The grown block first: a write cut short leaves two free blocks that
    // overlap, never a block lost.
    WriteFields(*blocks[i + 1].entry, FolderCacheSpaceSlotMask(sb));
    a.offset[sa] = 0;
    a.size[sa] = 0;
    WriteFields(*blocks[i].entry, FolderCacheSpaceSlotMask(sa));
  }
  RetireDatalessFreeEntries();
  fCoalesced = true;
  return true;
}

bool TFolderCache::ReadBlock(int32_t slot, const TFolderCacheEntry& entry,
                             std::vector<uint8_t>& out) {
  Tarvo::CMutexLocker lock(fMutex);
  const int64_t offset = entry.fRecord.offset[slot];
  const uint32_t size = entry.fRecord.size[slot];
  if (offset == 0 || size == 0)
    return false;
  OpenFiles();
  if (offset < int64_t(kFolderCacheDataHeaderSize) || size > kFolderCacheMaxBlockSize ||
      uint64_t(offset) + size > fDataFile.Length())
    return false;
  out.resize(size);
  fDataFile.ReadAt(uint64_t(offset), out.data(), size);
  return true;
}

int64_t TFolderCache::PlaceBlock(const std::vector<uint8_t>& bytes, bool& diskFull) {
  const uint32_t length = uint32_t(bytes.size());
  int32_t slot = 0;
  const int32_t index = FindFreeBlock(length, slot);
  int64_t position = 0;
  if (index >= 0) {
    position = CarveFreeBlock(index, length, slot);
  } else {
    const uint64_t old = fDataFile.Length();
    // Offsets are stored as signed 32-bit values: a file that would pass
    // that cannot take the block.
    if (old + length > 0x7FFFFFFFu || !fDataFile.Extend(old + length)) {
      diskFull = true;
      throw Tarvo::CSystemError(-34);
    }
    position = int64_t(old);
  }
  fDataFile.WriteAt(uint64_t(position), bytes.data(), bytes.size());
  return position;
}

int32_t TFolderCache::WriteBlocks(TFolderCacheEntry& entry, const std::vector<uint8_t>* metadata,
                                  const std::vector<uint8_t>* thumbnails, bool skipThumbnails) {
  Tarvo::CMutexLocker lock(fMutex);
  bool diskFull = false;
  try {
    if (entry.fPending & kPendingMetadata) {
      const size_t length = metadata ? metadata->size() : 0;
      entry.fRecord.offset[1] = length == 0 ? 0 : PlaceBlock(*metadata, diskFull);
      entry.fRecord.size[1] = uint32_t(length);
      WriteFields(entry, kFieldOffset1 | kFieldSize1);
      entry.fPending &= ~uint32_t(kPendingMetadata);
      entry.ReleaseMetadata();
    }
    if ((entry.fPending & kPendingThumbnails) && !skipThumbnails) {
      const size_t length = thumbnails ? thumbnails->size() : 0;
      entry.fRecord.offset[0] = length == 0 ? 0 : PlaceBlock(*thumbnails, diskFull);
      entry.fRecord.size[0] = uint32_t(length);
      WriteFields(entry, kFieldOffset0 | kFieldSize0);
      entry.fPending &= ~uint32_t(kPendingThumbnails);
      entry.ReleaseImages();
    }
    entry.fPending &= ~uint32_t(kPendingRecord);
    fAlertShown = false;
    return 0;
  } catch (...) {
    AppMessageCallback* callback = GetAppMessageCallback();
    if (fAlertShown || callback == nullptr || *callback == nullptr)
      return 0;
    fAlertShown = true;
    ShowDiskAlert(diskFull);
    return diskFull ? 0 : -1;
  }
}

void TFolderCache::ShowDiskAlert(bool diskFull) {
  AppMessageCallback* callback = GetAppMessageCallback();
  if (callback == nullptr || *callback == nullptr)
    return;
  try {
    Tarvo::CString text(diskFull ? kFolderCacheDiskFullText : kFolderCacheDiskErrorText);
    text.ConvertZString();
    text.ReplaceHatParam(0, fDataPath);
    (*callback)(diskFull ? 3 : 1, MessageData::Create(text, boost::shared_ptr<KelvraNode>()));
  } catch (...) {
  }
}

} // namespace KelvraCore
