//===- framework/pixmaps/CVirtualHeap.cpp - Paging store for large pixmaps -===//
#include "framework/pixmaps/CVirtualHeap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "framework/runtime/CError.h"
#include "framework/runtime/CService.h"
#include "framework/support/CException.h"
#include "framework/support/Memory.h"
#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatEvent.h"
#include "platform/mem/PlatSwap.h"
#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"

namespace Tarvo {
namespace {

constexpr uint64_t kMinLimit = 16777216;
constexpr uint64_t kMaxLimit = 4294967295ULL;
const char* const kAcquireTileError =
    "$$$/Tarvo/VirtualHeap/AcquireTileError=No more virtual tiles can be allocated.";

// Holds the heap's mutex for the length of a scope. Tile methods take it and then call heap
// methods that lock again, as Unload does through Flush and FreeTileBlock, so the mutex has to be
// re-entrant.
class CHeapLock {
public:
  explicit CHeapLock(CVirtualHeap* heap) : fLock(heap->Mutex()) {}

private:
  CMutexLocker fLock;
};

} // namespace

// Tiles -----------------------------------------------------------------------

CVirtualTile::CVirtualTile(CVirtualHeap* heap, uint8_t cls, uint32_t swapIndex, uint64_t offset)
    : fSwapAddress((swapIndex << 28) | static_cast<uint32_t>((offset / 256) & 0x0FFFFFFF)),
      fClasses(static_cast<uint8_t>((cls << 4) | (cls & 0x0F))), fHeap(heap) {}

// Brings the tile into memory and pins it. Load runs before the count goes up, so a failed load
// throws without leaving the tile pinned. While the count is above zero, IsUnloadable is false and
// eviction passes the tile by.
void CVirtualTile::CheckOut(CVirtualBlock*& block, bool touch) {
  CHeapLock lock(fHeap);
  Load();
  ++fCheckOuts;
  block = fBlock;
  if (touch)
    fHeap->TouchTileBlock(this);
}

void CVirtualTile::CheckIn(CVirtualBlock*& block, bool changed, bool touch) {
  CHeapLock lock(fHeap);
  // The caller's pointer is cleared below, so checking in the same variable twice lowers the count
  // only once.
  if (block == nullptr)
    return;
  --fCheckOuts;
  block = nullptr;
  // A changed tile moves to the front of the recency list even when touch is false.
  if (changed) {
    fFlags |= kChanged;
    fHeap->TouchTileBlock(this);
  } else if (touch) {
    fHeap->TouchTileBlock(this);
  }
}

void CVirtualTile::Touch() {
  CHeapLock lock(fHeap);
  if (fBlock != nullptr)
    fHeap->TouchTileBlock(this);
}

// Marks the tile for write-back without loading it. A tile with no block has nothing in memory
// that could have changed, so the call does nothing.
void CVirtualTile::Changed() {
  CHeapLock lock(fHeap);
  if (fBlock != nullptr) {
    fFlags |= kChanged;
    fHeap->TouchTileBlock(this);
  }
}

// Copies the whole slot between the block and the swap file. The length comes from the slot class,
// not the block class, and the block must already be attached.
void CVirtualTile::Transfer(bool write) {
  uint64_t offset = 0;
  CVirtualSwap* swap = fHeap->GetSwapIndexInfo(fSwapAddress, offset);
  const uint64_t bytes = VirtualClassBytes(SlotClass());
  // Pins the tile during the transfer. If an allocation on the way fails and comes back through
  // MemoryNeeded on this thread, eviction must not pick the block being read or written.
  ++fCheckOuts;
  try {
    if (swap == nullptr)
      throw CSystemError(-50);
    if (write)
      swap->Write(offset, bytes, fBlock->data);
    else
      swap->Read(offset, bytes, fBlock->data);
  } catch (...) {
    --fCheckOuts;
    throw;
  }
  --fCheckOuts;
}

// Does nothing when a block is already attached. Otherwise it gets one and reads the slot only if
// kStored is set. A newly acquired tile has no stored contents, so its block keeps whatever bytes
// it held before.
void CVirtualTile::Load() {
  CHeapLock lock(fHeap);
  if (fBlock != nullptr)
    return;
  fHeap->AllocateTileBlock(this);
  if ((fFlags & kStored) != 0 && (fFlags & kUnbacked) == 0)
    Transfer(false);
}

void CVirtualTile::Flush() {
  CHeapLock lock(fHeap);
  if (fBlock == nullptr || (fFlags & kChanged) == 0)
    return;
  if ((fFlags & kUnbacked) == 0)
    Transfer(true);
  // Reached only when the write did not throw. After a failed write the tile stays marked changed
  // and keeps its block, so the pixels are still in memory.
  fFlags = static_cast<uint8_t>((fFlags & ~kChanged) | kStored);
}

// Flush comes first because FreeTileBlock hands the block to the pool without saving it. If Flush
// throws, the block stays with the tile.
void CVirtualTile::Unload() {
  CHeapLock lock(fHeap);
  if (fBlock == nullptr)
    return;
  Flush();
  fHeap->FreeTileBlock(this);
}

// Swap files ------------------------------------------------------------------

CVirtualSwap::CVirtualSwap(CVirtualHeap* heap, const std::string& folder, const std::string& name,
                           uint64_t reserve, uint64_t maxLength, uint32_t index,
                           FreeSpaceFn freeSpace)
    : fHeap(heap), fIndex(index), fReserve(reserve), fMaxLength(maxLength),
      fFreeSpace(std::move(freeSpace)) {
  RSThrow(plat::OpenSwapFile(folder, name, fFd));
  if (!fFreeSpace) {
    std::string where = folder;
    fFreeSpace = [where] { return plat::FreeSpaceOf(where); };
  }
}

// The file is cut to zero length before the descriptor is closed.
CVirtualSwap::~CVirtualSwap() {
  if (fFd >= 0) {
    plat::SwapSetLength(fFd, 0);
    plat::SwapClose(fFd);
  }
}

uint32_t CVirtualSwap::AllocateTiles(uint8_t cls, uint32_t count, CVirtualTile*& first,
                                     CVirtualTile*& last) {
  first = last = nullptr;
  if (count == 0)
    return 0;
  // Free space is asked for on each call, since other programs also use the volume. Both
  // subtractions stop at zero instead of wrapping. With 1,000 bytes above the reserve and plenty
  // of room in the file, class 0 (256 bytes) yields three tiles.
  const uint64_t free = fFreeSpace();
  const uint64_t freeAboveReserve = free > fReserve ? free - fReserve : 0;
  const uint64_t room = fMaxLength > fLength ? fMaxLength - fLength : 0;
  uint64_t available = std::min(freeAboveReserve, room);
  const uint64_t size = VirtualClassBytes(cls);
  uint64_t end = fLength;
  uint32_t made = 0;
  try {
    while (available >= size && made < count) {
      // Slot sizes are multiples of 256, so each offset divides exactly by 256 in the swap
      // address. Offsets below 64 GB fit the address's 28 bits.
      auto* tile = new CVirtualTile(fHeap, cls, fIndex, end);
      if (last == nullptr)
        first = tile;
      else
        last->fNext = tile;
      last = tile;
      end += size;
      available -= size;
      ++made;
    }
    if (made > 0)
      RSThrow(plat::SwapSetLength(fFd, end));
  } catch (...) {
    // Deletes the tiles chained so far, whether a tile or the longer file could not be made.
    // fLength is still unchanged here, so a later call starts from the same offset.
    for (CVirtualTile* t = first; t != nullptr;) {
      CVirtualTile* next = t->fNext;
      delete t;
      t = next;
    }
    first = last = nullptr;
    throw;
  }
  fLength = end;
  return made;
}

void CVirtualSwap::Read(uint64_t offset, uint64_t count, void* buffer) {
  RSThrow(plat::SwapRead(fFd, offset, count, buffer));
}

void CVirtualSwap::Write(uint64_t offset, uint64_t count, const void* buffer) {
  RSThrow(plat::SwapWrite(fFd, offset, count, buffer));
}

// The heap --------------------------------------------------------------------

uint64_t CVirtualHeap::LimitFor(uint64_t physicalMemory) {
  // The comparison is made in floating point before the cast, so the value cast is in range. With
  // 8 GB, half is 4,294,967,296 and the result is 4,294,967,295; with 20 MB, half is 10 MB and the
  // result is 16 MB.
  double half = std::round(static_cast<double>(physicalMemory) * 0.5);
  uint64_t limit = half >= static_cast<double>(kMaxLimit) ? kMaxLimit : static_cast<uint64_t>(half);
  return limit <= kMinLimit - 1 ? kMinLimit : limit;
}

uint64_t CVirtualHeap::MemoryNeededAmount(uint64_t size) {
  // A request for 1,000 bytes gets the smallest margin and becomes 5,096; 160,000 becomes 170,000.
  // The sum stops at UINT64_MAX instead of wrapping to a small number.
  uint64_t margin = std::clamp<uint64_t>(size / 16, 4096, 65536);
  return size > UINT64_MAX - margin ? UINT64_MAX : size + margin;
}

CVirtualHeap::CVirtualHeap() {
  // The volumes: fixed, online, writable, not in memory.
  std::vector<SwapVolume> volumes;
  plat::fs::Ref temp;
  std::string systemFolder;
  int16_t systemVolume = 0;
  if (plat::fs::FindFolder(plat::fs::kOnAppropriateDisk, plat::FourCC("flnt"), true, temp) == 0) {
    systemFolder = temp.path;
    plat::fs::GetVolumeOf(temp, systemVolume);
  }
  // Volume indexes start at 1. The result -35 ends the listing, while another error passes over
  // just that volume.
  for (unsigned long i = 1; volumes.size() < kMaxSwapFiles; ++i) {
    plat::fs::VolumeInfo info;
    int16_t err = plat::fs::GetVolumeInfoByIndex(i, info);
    if (err == -35)
      break;
    if (err != 0 || info.removable || info.remote || info.driveNumber == 0 ||
        (info.flags & (plat::fs::kVolHardwareLock | plat::fs::kVolSoftwareLock)) != 0 ||
        info.fsType == "tmpfs" || info.fsType == "ramfs")
      continue;
    std::string folder;
    // The system volume uses only the folder found above. If that folder is missing or fails its
    // check, the volume is left out and MakeSwapFolder is not tried for it.
    if (systemVolume != 0 && info.refNum == systemVolume) {
      if (systemFolder.empty() || plat::CheckPrivateFolder(systemFolder) != 0)
        continue;
      folder = systemFolder;
    } else if (plat::MakeSwapFolder(info.mountPoint, folder) != 0) {
      continue;
    }
    volumes.push_back({folder, info.freeBytes, nullptr});
  }
  Build(plat::sys::PhysicalMemory(), std::move(volumes), systemFolder);
}

CVirtualHeap::CVirtualHeap(uint64_t physicalMemory, std::vector<SwapVolume> volumes,
                           const std::string& systemFolder) {
  Build(physicalMemory, std::move(volumes), systemFolder);
}

namespace {

// The allocator's one retry: the heap, while it exists, gives memory back.
bool GiveBackMemory(unsigned long size) {
  // Asks for the heap without creating it, since making one during a failed allocation would
  // itself need memory. The result is true once a heap exists, however much it released.
  CVirtualHeap* heap = CVirtualHeap::Get(false);
  if (heap == nullptr)
    return false;
  heap->MemoryNeeded(size);
  return true;
}

} // namespace

void CVirtualHeap::Build(uint64_t physicalMemory, std::vector<SwapVolume> volumes,
                         const std::string& systemFolder) {
  SetMemoryNeededProc(&GiveBackMemory);
  // The time is turned into sixtieths of a second: 12.5 seconds gives 750, so the files are named
  // 750_TVM_0, 750_TVM_1 and so on.
  fBaseName =
      std::to_string(static_cast<uint64_t>(std::llround(plat::GetCurrentEventTime() * 60))) +
      "_TVM_";
  fLimit = LimitFor(physicalMemory);
  try {
    if (volumes.size() > kMaxSwapFiles)
      volumes.resize(kMaxSwapFiles);
    // Most free space first; equal ones keep their order.
    std::vector<int> order(volumes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < order.size(); ++i)
      for (std::size_t j = i + 1; j < order.size(); ++j)
        if (volumes[order[j]].freeSpace > volumes[order[i]].freeSpace)
          std::swap(order[i], order[j]);
    auto make = [&](int v) {
      // The index is the current length of fSwaps, so a file that fails to open uses up no number.
      // GetSwapIndexInfo depends on index and position being equal.
      const uint32_t k = static_cast<uint32_t>(fSwaps.size());
      auto* swap = new CVirtualSwap(this, volumes[v].folder, fBaseName + std::to_string(k),
                                    kReserve, kMaxSwap, k, volumes[v].freeSpaceNow);
      fSwaps.push_back(swap);
      fSwapVolumes.push_back(v);
    };
    // Without volumes there is a single file in systemFolder, recorded as volume -1. Its failure
    // is not skipped as in the passes below but ends the construction.
    if (volumes.empty()) {
      auto* swap =
          new CVirtualSwap(this, systemFolder, fBaseName + "0", kReserve, kMaxSwap, 0, nullptr);
      fSwaps.push_back(swap);
      fSwapVolumes.push_back(-1);
      return;
    }
    std::vector<uint64_t> free(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i)
      free[i] = volumes[i].freeSpace;
    // Pass 1: a file per 64 GB above the first; a failure skips the
    // volume for the rest of the pass.
    for (int v : order) {
      // With 150 GB free this makes two files (150, then 86) and stops at 22; pass 2 adds the
      // third. Exactly 128 GB gives one here and one in pass 2. An early volume in the order can
      // use up all sixteen places.
      while (free[v] > kMaxSwap && fSwaps.size() < kMaxSwapFiles) {
        try {
          make(v);
        } catch (const CException&) {
          break;
        }
        free[v] -= kMaxSwap;
      }
    }
    // Pass 2: one more file on each volume.
    for (int v : order) {
      if (fSwaps.size() >= kMaxSwapFiles)
        break;
      try {
        make(v);
      } catch (const CException&) {
      }
    }
  } catch (...) {
    // Build runs inside a constructor, and when a constructor throws the destructor does not run.
    // The swaps already listed must therefore be deleted here.
    Dispose();
    throw;
  }
}

CVirtualHeap::~CVirtualHeap() { Dispose(); }

namespace {

// While this is null, the service builds its heap from the machine's own memory and volumes.
CVirtualHeap* (*gFactory)() = nullptr;

class CHeapService : public CServiceT<CVirtualHeap> {
public:
  CVirtualHeap* Create() override { return gFactory != nullptr ? gFactory() : new CVirtualHeap(); }
};

} // namespace

CVirtualHeap* CVirtualHeap::Get(bool create) {
  static CHeapService holder;
  return holder.Get(create);
}

void CVirtualHeap::SetFactory(CVirtualHeap* (*factory)()) { gFactory = factory; }

// Frees blocks, free tiles and swap files without writing changed tiles back. Lists and counters
// are emptied, so the destructor can run it again after an explicit call. Tiles handed out by
// AcquireTile are not deleted here.
void CVirtualHeap::Dispose() {
  CMutexLocker lock(fMutex);
  for (CVirtualBlock* b = fMostRecent; b != nullptr;) {
    CVirtualBlock* next = b->older;
    // Tiles still held by a tile table lose their block pointer, which would otherwise point at
    // freed memory.
    if (b->tile != nullptr)
      b->tile->fBlock = nullptr;
    std::free(b->data);
    delete b;
    b = next;
  }
  fMostRecent = fLeastRecent = nullptr;
  for (auto& head : fFreeBlocks) {
    for (CVirtualBlock* b = head; b != nullptr;) {
      // Free lists run through newer, whereas the recency list above is walked through older.
      CVirtualBlock* next = b->newer;
      std::free(b->data);
      delete b;
      b = next;
    }
    head = nullptr;
  }
  for (uint32_t c = 0; c < kVirtualClasses; ++c) {
    for (CVirtualTile* t = fFreeHead[c]; t != nullptr;) {
      CVirtualTile* next = t->fNext;
      delete t;
      t = next;
    }
    fFreeHead[c] = fFreeTail[c] = nullptr;
    fFreeCount[c] = 0;
  }
  for (CVirtualSwap* s : fSwaps)
    delete s;
  fSwaps.clear();
  fSwapVolumes.clear();
  fBlockBytes = fFreeBytes = 0;
}

// Splits a swap address: 0x20000010 gives index 2 and offset 16 x 256 = 4,096. The result is null
// when no swap file has that index, and Transfer turns that into an exception.
CVirtualSwap* CVirtualHeap::GetSwapIndexInfo(uint32_t address, uint64_t& offset) {
  offset = static_cast<uint64_t>(address & 0x0FFFFFFF) * 256;
  const uint32_t index = address >> 28;
  return index < fSwaps.size() ? fSwaps[index] : nullptr;
}

// Tops the free list up to count, going through the swap files in index order so that a later file
// serves only when earlier ones run short. The result is the total now free, which can be below
// count when space runs out.
uint32_t CVirtualHeap::PreAllocateTiles(uint8_t slotClass, uint32_t count) {
  CMutexLocker lock(fMutex);
  for (CVirtualSwap* swap : fSwaps) {
    if (fFreeCount[slotClass] >= count)
      break;
    CVirtualTile *first = nullptr, *last = nullptr;
    uint32_t made = swap->AllocateTiles(slotClass, count - fFreeCount[slotClass], first, last);
    if (made == 0)
      continue;
    if (fFreeTail[slotClass] == nullptr)
      fFreeHead[slotClass] = first;
    else
      fFreeTail[slotClass]->fNext = first;
    fFreeTail[slotClass] = last;
    fFreeCount[slotClass] += made;
  }
  return fFreeCount[slotClass];
}

CVirtualTile* CVirtualHeap::AcquireTile(uint8_t blockClass, uint8_t slotClass, uint32_t count) {
  CMutexLocker lock(fMutex);
  if (fFreeHead[slotClass] == nullptr) {
    // Makes small slots in batches of 64 KB to avoid growing the file for each tile: 256 tiles of
    // class 0, 16 of class 4, 2 of class 7. From class 8 up a single slot is at least that large.
    uint32_t n = slotClass <= 7 ? (1u << (8 - slotClass)) : 1u;
    PreAllocateTiles(slotClass, std::max(count, n));
    if (fFreeHead[slotClass] == nullptr)
      throw CError(kAcquireTileError, false, true);
  }
  CVirtualTile* tile = fFreeHead[slotClass];
  fFreeHead[slotClass] = tile->fNext;
  if (fFreeHead[slotClass] == nullptr)
    fFreeTail[slotClass] = nullptr;
  --fFreeCount[slotClass];
  tile->fNext = nullptr;
  tile->fClasses = static_cast<uint8_t>((slotClass << 4) | (blockClass & 0x0F));
  // Setting the flags afresh leaves kStored clear, so the first Load does not read what an earlier
  // owner left in the slot.
  tile->fFlags = CVirtualTile::kInUse;
  // A slot smaller than the block cannot hold its contents, so Load and Flush skip the swap file
  // for such a tile.
  if (slotClass < blockClass)
    tile->fFlags |= CVirtualTile::kUnbacked;
  return tile;
}

void CVirtualHeap::ReleaseTile(CVirtualTile* tile) {
  CMutexLocker lock(fMutex);
  // The block goes straight back to the pool with no write, because the contents are being given
  // up. The slot stays part of the file for the next tile of its class.
  if (tile->fBlock != nullptr)
    FreeTileBlock(tile);
  tile->fFlags = 0;
  tile->fCheckOuts = 0;
  const uint8_t slot = tile->SlotClass();
  tile->fClasses = static_cast<uint8_t>((slot << 4) | slot);
  tile->fNext = nullptr;
  if (fFreeTail[slot] == nullptr)
    fFreeHead[slot] = tile;
  else
    fFreeTail[slot]->fNext = tile;
  fFreeTail[slot] = tile;
  ++fFreeCount[slot];
}

// The block must be on the recency list. A missing neighbour means it is at an end, so the list's
// own end pointer moves instead.
void CVirtualHeap::Unlink(CVirtualBlock* b) {
  if (b->newer != nullptr)
    b->newer->older = b->older;
  else
    fMostRecent = b->older;
  if (b->older != nullptr)
    b->older->newer = b->newer;
  else
    fLeastRecent = b->newer;
  b->newer = b->older = nullptr;
}

void CVirtualHeap::LinkMostRecent(CVirtualBlock* b) {
  b->newer = nullptr;
  b->older = fMostRecent;
  if (fMostRecent != nullptr)
    fMostRecent->newer = b;
  fMostRecent = b;
  if (fLeastRecent == nullptr)
    fLeastRecent = b;
}

// Serves only the exact class; a larger free block is not split. The block stays counted in
// fBlockBytes, since fFreeBytes is the idle part of that total.
CVirtualBlock* CVirtualHeap::TakeFreeBlock(uint8_t cls) {
  CVirtualBlock* b = fFreeBlocks[cls];
  if (b == nullptr)
    return nullptr;
  fFreeBlocks[cls] = b->newer;
  if (b->newer != nullptr)
    b->newer->older = nullptr;
  b->newer = b->older = nullptr;
  fFreeBytes -= VirtualClassBytes(cls);
  return b;
}

void CVirtualHeap::PutFreeBlock(CVirtualBlock* b) {
  b->tile = nullptr;
  b->older = nullptr;
  b->newer = fFreeBlocks[b->cls];
  if (b->newer != nullptr)
    b->newer->older = b;
  fFreeBlocks[b->cls] = b;
  fFreeBytes += VirtualClassBytes(b->cls);
}

CVirtualBlock* CVirtualHeap::NewBlock(uint8_t cls) {
  const uint64_t size = VirtualClassBytes(cls);
  void* data = std::malloc(size);
  if (data == nullptr)
    throw CSystemError(kMemFullErr);
  // The nothrow form returns null on failure, so the pixel memory can be freed before throwing.
  // The byte count rises only once both allocations have succeeded.
  auto* b = new (std::nothrow) CVirtualBlock;
  if (b == nullptr) {
    std::free(data);
    throw CSystemError(kMemFullErr);
  }
  b->data = static_cast<uint8_t*>(data);
  b->cls = cls;
  fBlockBytes += size;
  return b;
}

// Tries a pooled block of the right class first, then eviction, then a new block. The tile is
// linked only at the end, so a failure leaves it without a block and the list untouched.
void CVirtualHeap::AllocateTileBlock(CVirtualTile* tile) {
  CMutexLocker lock(fMutex);
  if (tile->fBlock != nullptr)
    return;
  const uint8_t cls = tile->BlockClass();
  const uint64_t size = VirtualClassBytes(cls);
  CVirtualBlock* b = TakeFreeBlock(cls);
  if (b == nullptr) {
    const uint64_t room = fBlockBytes >= fLimit ? 0 : fLimit - fBlockBytes;
    // Evicts only what room and pool do not cover. For a 262,144-byte block with 65,536 bytes of
    // room and an empty pool, it asks for 196,608. Evicted blocks may be of other classes, so the
    // pool is tried again for this one.
    if (room + fFreeBytes < size) {
      FreeVirtualBytes(size - room - fFreeBytes);
      b = TakeFreeBlock(cls);
    }
    if (b == nullptr) {
      // Idle blocks of other classes are released to bring the total down before a new block is
      // added.
      if (room < size)
        DeleteVirtualBytes(size - room);
      try {
        b = NewBlock(cls);
      } catch (const CSystemError&) {
        // When the system refuses memory despite the limit, cached tiles are given up and the
        // allocation is tried once more. A second failure goes to the caller.
        DisposeVirtualBytes(size);
        b = NewBlock(cls);
      }
    }
  }
  LinkMostRecent(b);
  b->tile = tile;
  tile->fBlock = b;
}

void CVirtualHeap::FreeTileBlock(CVirtualTile* tile) {
  CMutexLocker lock(fMutex);
  CVirtualBlock* b = tile->fBlock;
  if (b == nullptr)
    return;
  Unlink(b);
  tile->fBlock = nullptr;
  PutFreeBlock(b);
}

void CVirtualHeap::TouchTileBlock(CVirtualTile* tile) {
  CMutexLocker lock(fMutex);
  CVirtualBlock* b = tile->fBlock;
  if (b == nullptr || b == fMostRecent)
    return;
  Unlink(b);
  LinkMostRecent(b);
}

// Evicts from the least recently used end, skipping tiles that are checked out. The memory goes to
// the pool, not to the system, so fBlockBytes does not drop. The result can exceed n by part of a
// block, or fall short when too little is evictable.
uint64_t CVirtualHeap::FreeVirtualBytes(uint64_t n) {
  CMutexLocker lock(fMutex);
  uint64_t freed = 0;
  for (CVirtualBlock* b = fLeastRecent; b != nullptr && freed < n;) {
    // Read before Unload, which puts the block on a free list and overwrites its links.
    CVirtualBlock* next = b->newer;
    CVirtualTile* tile = b->tile;
    if (tile != nullptr && tile->IsUnloadable()) {
      const uint64_t size = VirtualClassBytes(b->cls);
      tile->Unload();
      freed += size;
    }
    b = next;
  }
  return freed;
}

// Returns pooled blocks to the system, smallest class first, and so lowers fBlockBytes. Blocks
// attached to tiles are not touched.
uint64_t CVirtualHeap::DeleteVirtualBytes(uint64_t n) {
  CMutexLocker lock(fMutex);
  uint64_t released = 0;
  for (uint32_t c = 0; c < kVirtualClasses && released < n; ++c)
    while (released < n && fFreeBlocks[c] != nullptr) {
      CVirtualBlock* b = TakeFreeBlock(static_cast<uint8_t>(c));
      const uint64_t size = VirtualClassBytes(c);
      std::free(b->data);
      delete b;
      fBlockBytes -= size;
      released += size;
    }
  return released;
}

uint64_t CVirtualHeap::DisposeVirtualBytes(uint64_t n) {
  CMutexLocker lock(fMutex);
  // Evicts first, because only pooled blocks can be deleted. To release 65,536 bytes with 16,384
  // in the pool, it evicts 49,152 more.
  if (fFreeBytes < n)
    FreeVirtualBytes(n - fFreeBytes);
  return DeleteVirtualBytes(n);
}

uint64_t CVirtualHeap::MemoryNeeded(uint64_t size) {
  return DisposeVirtualBytes(MemoryNeededAmount(size));
}

// Tile tables and virtual pixmaps ---------------------------------------------

CVirtualData::CVirtualData(uint8_t blockClass, uint8_t slotClass, uint32_t tiles)
    : fTiles(tiles, nullptr), fBlockClass(blockClass), fSlotClass(slotClass) {}

// Each tile returns through its own fHeap pointer, not through the service, so it reaches the heap
// that made it.
CVirtualData::~CVirtualData() {
  for (CVirtualTile* t : fTiles)
    if (t != nullptr)
      t->fHeap->ReleaseTile(t);
}

// Slots are taken on first check-out, so parts of a pixmap that are never used cost no swap space.
// The tile number indexes the table directly and must be below its length.
void CVirtualData::CheckOut(uint32_t tile, CVirtualBlock*& block, bool touch) {
  if (fTiles[tile] == nullptr)
    fTiles[tile] = CVirtualHeap::Get(true)->AcquireTile(fBlockClass, fSlotClass, 1);
  fTiles[tile]->CheckOut(block, touch);
}

void CVirtualData::CheckIn(uint32_t tile, CVirtualBlock*& block, bool changed, bool touch) {
  // A null entry was never checked out, so there is nothing to check in.
  if (fTiles[tile] != nullptr && block != nullptr)
    fTiles[tile]->CheckIn(block, changed, touch);
}

void CVirtualData::TouchTile(uint32_t tile) {
  if (fTiles[tile] != nullptr)
    fTiles[tile]->Touch();
}

void CVirtualData::ChangedTile(uint32_t tile) {
  if (fTiles[tile] != nullptr)
    fTiles[tile]->Changed();
}

namespace {

int32_t TileRowBytes(int32_t pixBits, int32_t tileWidth) {
  if (pixBits <= 0 || pixBits % 8 != 0 || tileWidth <= 0)
    throw CSystemError(-50);
  return static_cast<int32_t>(static_cast<int64_t>(tileWidth) * (pixBits / 8));
}

// Picks the smallest class that holds a whole tile. A 100 x 100 tile at 32 bits needs 40,000 bytes
// and gets class 8 (65,536). A tile above class 15, which is 8,388,608 bytes, throws.
uint8_t ClassFor(int32_t pixBits, int32_t tileWidth, int32_t tileHeight) {
  if (tileHeight <= 0)
    throw CSystemError(-50);
  const uint64_t bytes = static_cast<uint64_t>(TileRowBytes(pixBits, tileWidth)) * tileHeight;
  for (uint8_t c = 0; c < kVirtualClasses; ++c)
    if (VirtualClassBytes(c) >= bytes)
      return c;
  throw CSystemError(-50);
}

// Rounds partial tiles up: 1,000 x 700 pixels in 3 planes with 256 x 256 tiles gives 4 x 3 x 3 =
// 36. Negative sizes count as zero and give an empty table.
uint32_t TileCount(int32_t width, int32_t height, int32_t planes, int32_t tw, int32_t th) {
  const uint64_t cols = (static_cast<uint64_t>(std::max(width, 0)) + tw - 1) / tw;
  const uint64_t rows = (static_cast<uint64_t>(std::max(height, 0)) + th - 1) / th;
  const uint64_t n = cols * rows * static_cast<uint64_t>(std::max(planes, 0));
  if (n > INT32_MAX)
    throw CSystemError(kMemFullErr);
  return static_cast<uint32_t>(n);
}

} // namespace

// Tiles are numbered by column, then row, then plane. In a grid of 4 columns and 3 rows the
// strides are 1, 4 and 12, so column 2, row 1, plane 1 is tile 18. Block and slot get the same
// class, so these tiles are always backed by swap.
CVirtualPixmap::CVirtualPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes,
                               int32_t tileWidth, int32_t tileHeight)
    : fPixBits(pixBits), fWidth(std::max(width, 0)), fHeight(std::max(height, 0)),
      fPlanes(std::max(planes, 0)), fTileWidth(tileWidth), fTileHeight(tileHeight),
      fRowBytes(TileRowBytes(pixBits, tileWidth)), fColumnStride(1),
      fRowStride(static_cast<int32_t>((static_cast<int64_t>(fWidth) + tileWidth - 1) / tileWidth)),
      fPlaneStride(fRowStride * static_cast<int32_t>(
                                    (static_cast<int64_t>(fHeight) + tileHeight - 1) / tileHeight)),
      fData(ClassFor(pixBits, tileWidth, tileHeight), ClassFor(pixBits, tileWidth, tileHeight),
            TileCount(width, height, planes, tileWidth, tileHeight)) {}

// Column and row are positions in the tile grid, not pixels, and the origin plays no part.
// XPixToTile and YPixToTile convert from pixels.
void CVirtualPixmap::CheckOut(int32_t column, int32_t row, int32_t plane, CVirtualBlock*& block,
                              bool touch) {
  fData.CheckOut(TileNumber(column, row, plane), block, touch);
}

void CVirtualPixmap::CheckIn(int32_t column, int32_t row, int32_t plane, CVirtualBlock*& block,
                             bool changed, bool touch) {
  fData.CheckIn(TileNumber(column, row, plane), block, changed, touch);
}

void CVirtualPixmap::TouchTile(int32_t column, int32_t row, int32_t plane) {
  fData.TouchTile(TileNumber(column, row, plane));
}

void CVirtualPixmap::ChangedTile(int32_t column, int32_t row, int32_t plane) {
  fData.ChangedTile(TileNumber(column, row, plane));
}

void CVirtualPixmap::SetDimensions(int32_t width, int32_t height) {
  // Compares with the stored size, in which negative values became zero. A pixmap built with width
  // -5 therefore accepts 0 here and rejects -5.
  if (width != fWidth || height != fHeight)
    throw CSystemError(-50);
}

} // namespace Tarvo
