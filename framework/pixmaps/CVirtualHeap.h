//===- framework/pixmaps/CVirtualHeap.h - Paging store for large pixmaps ---===//
//
// The virtual heap keeps very large pixmaps as tiles. Each tile has a slot
// in a swap file and, while in use or cached, a block of memory. Size class
// c (0 .. 15) stands for 256 x 2^c bytes; blocks and slots are one class in
// size. The heap owns the swap files, the pool of blocks and the free
// tiles, keeps the bytes held in blocks near its limit (half the physical
// memory, at least 16 MB, at most 4,294,967,295 bytes) and evicts the least
// recently used blocks that are not checked out, writing changed ones back.
// The limit is a target: when every block is checked out a new one is made
// beyond it.
//
// Swap files: up to 16, at most 64 GB each, on the fixed (neither removable
// nor remote), online, writable volumes, those with most free space first.
// A volume with F bytes free gets F / 64 GB files rounded up (at least one).
// Each file lives in the volume's private swap folder (platform/mem/
// PlatSwap.h; on the system disk the program's private temporary folder),
// is made new and unlinked once open; a volume where the folder or file
// cannot be made is skipped. Memory file systems (tmpfs, ramfs) hold no
// swap. A swap address holds the file index in its top 4 bits and the slot
// offset / 256 in its low 28.
//
// Threads: one re-entrant mutex serialises the heap, its tiles and blocks;
// the allocation families call MemoryNeeded from any thread. Byte counters
// are 64-bit.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CVIRTUALHEAP_H
#define FRAMEWORK_PIXMAPS_CVIRTUALHEAP_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CMutex.h"

namespace Tarvo {

class CVirtualHeap;
class CVirtualTile;

constexpr uint32_t kVirtualClasses = 16;
inline uint64_t VirtualClassBytes(unsigned cls) { return uint64_t{256} << cls; }

/// Memory for one tile.
struct CVirtualBlock {
  CVirtualBlock* newer = nullptr; // recency list: more recent; free list: next
  CVirtualBlock* older = nullptr; // recency list: less recent; free list: previous
  CVirtualTile* tile = nullptr;   // null while free
  uint8_t* data = nullptr;        // VirtualClassBytes(cls) bytes, owned
  uint8_t cls = 0;
};

class CVirtualTile {
public:
  enum : uint8_t { kInUse = 1, kStored = 2, kChanged = 4, kUnbacked = 8 };

  CVirtualTile(CVirtualHeap* heap, uint8_t cls, uint32_t swapIndex, uint64_t offset);

  void CheckOut(CVirtualBlock*& block, bool touch);
  void CheckIn(CVirtualBlock*& block, bool changed, bool touch);
  void Touch();
  void Changed();
  bool IsUnloadable() const { return fBlock != nullptr && fCheckOuts == 0; }
  void Load();
  void Flush();
  void Unload();

  uint8_t BlockClass() const { return fClasses & 0x0F; }
  uint8_t SlotClass() const { return fClasses >> 4; }
  uint8_t Flags() const { return fFlags; }
  uint32_t SwapAddress() const { return fSwapAddress; }
  CVirtualBlock* Block() const { return fBlock; }

private:
  friend class CVirtualHeap;
  friend class CVirtualSwap;
  friend class CVirtualData;
  void Transfer(bool write);

  CVirtualTile* fNext = nullptr;
  CVirtualBlock* fBlock = nullptr;
  uint32_t fSwapAddress;
  int16_t fCheckOuts = 0;
  uint8_t fFlags = 0;
  uint8_t fClasses;
  CVirtualHeap* fHeap;
};

/// One swap file.
class CVirtualSwap {
public:
  using FreeSpaceFn = std::function<uint64_t()>;

  /// Makes the file new in folder (see PlatSwap.h); throws CSystemError.
  CVirtualSwap(CVirtualHeap* heap, const std::string& folder, const std::string& name,
               uint64_t reserve, uint64_t maxLength, uint32_t index, FreeSpaceFn freeSpace);
  ~CVirtualSwap();
  CVirtualSwap(const CVirtualSwap&) = delete;
  CVirtualSwap& operator=(const CVirtualSwap&) = delete;

  /// Makes up to count tiles of class cls at the end of the file, chained
  /// from first to last; answers how many.
  uint32_t AllocateTiles(uint8_t cls, uint32_t count, CVirtualTile*& first, CVirtualTile*& last);
  void Read(uint64_t offset, uint64_t count, void* buffer);
  void Write(uint64_t offset, uint64_t count, const void* buffer);

  uint32_t Index() const { return fIndex; }
  uint64_t Length() const { return fLength; }

private:
  CVirtualHeap* fHeap;
  int fFd = -1;
  uint32_t fIndex;
  uint64_t fReserve;
  uint64_t fMaxLength;
  uint64_t fLength = 0;
  FreeSpaceFn fFreeSpace;
};

class CVirtualHeap {
public:
  /// A volume offered for swap files.
  struct SwapVolume {
    std::string folder;                     // its private swap folder
    uint64_t freeSpace;                     // noted when the heap is made
    CVirtualSwap::FreeSpaceFn freeSpaceNow; // null: asks the file system
  };

  static constexpr uint64_t kReserve = 8388608;        // 8 MB kept free on a volume
  static constexpr uint64_t kMaxSwap = 68719476736ULL; // 64 GB per file
  static constexpr uint32_t kMaxSwapFiles = 16;

  /// Reads physical memory and the mounted volumes.
  CVirtualHeap();
  /// The given memory size and volumes (tests); with no volume, one swap
  /// file in systemFolder.
  CVirtualHeap(uint64_t physicalMemory, std::vector<SwapVolume> volumes,
               const std::string& systemFolder);
  ~CVirtualHeap();
  CVirtualHeap(const CVirtualHeap&) = delete;
  CVirtualHeap& operator=(const CVirtualHeap&) = delete;

  /// The heap service; made and registered when create is set.
  static CVirtualHeap* Get(bool create);
  /// Makes the service's heap with factory from now on (null: the system's
  /// memory and volumes). For tests.
  static void SetFactory(CVirtualHeap* (*factory)());

  /// Half the physical memory, at most 4,294,967,295 and at least 16 MB.
  static uint64_t LimitFor(uint64_t physicalMemory);
  /// size + size / 16 clamped to 4,096 .. 65,536.
  static uint64_t MemoryNeededAmount(uint64_t size);

  CVirtualTile* AcquireTile(uint8_t blockClass, uint8_t slotClass, uint32_t count);
  /// Gives a tile back: its block is freed, its slot joins the free tiles.
  void ReleaseTile(CVirtualTile* tile);
  uint32_t PreAllocateTiles(uint8_t slotClass, uint32_t count);
  void AllocateTileBlock(CVirtualTile* tile);
  void FreeTileBlock(CVirtualTile* tile);
  void TouchTileBlock(CVirtualTile* tile);

  uint64_t FreeVirtualBytes(uint64_t n);
  uint64_t DeleteVirtualBytes(uint64_t n);
  uint64_t DisposeVirtualBytes(uint64_t n);
  /// Gives memory back for a failed allocation of size bytes; answers what
  /// was released.
  uint64_t MemoryNeeded(uint64_t size);

  CVirtualSwap* GetSwapIndexInfo(uint32_t address, uint64_t& offset);
  void Dispose();

  // State, for tests and diagnostics.
  uint64_t Limit() const { return fLimit; }
  uint64_t BlockBytes() const { return fBlockBytes; }
  uint64_t FreeBytes() const { return fFreeBytes; }
  uint32_t FreeTiles(uint8_t slotClass) const { return fFreeCount[slotClass]; }
  uint32_t SwapCount() const { return static_cast<uint32_t>(fSwaps.size()); }
  CVirtualSwap* Swap(uint32_t i) const { return fSwaps[i]; }
  /// For each swap index, the volume (index into the volume list) holding it.
  const std::vector<int>& SwapVolumes() const { return fSwapVolumes; }
  CMutex& Mutex() { return fMutex; }

private:
  void Build(uint64_t physicalMemory, std::vector<SwapVolume> volumes,
             const std::string& systemFolder);
  void Unlink(CVirtualBlock* b);
  void LinkMostRecent(CVirtualBlock* b);
  CVirtualBlock* TakeFreeBlock(uint8_t cls);
  void PutFreeBlock(CVirtualBlock* b);
  CVirtualBlock* NewBlock(uint8_t cls);

  CMutex fMutex;
  std::vector<CVirtualSwap*> fSwaps; // owned; position = swap index
  std::vector<int> fSwapVolumes;
  CVirtualTile* fFreeHead[kVirtualClasses] = {};
  CVirtualTile* fFreeTail[kVirtualClasses] = {};
  uint32_t fFreeCount[kVirtualClasses] = {};
  CVirtualBlock* fFreeBlocks[kVirtualClasses] = {};
  CVirtualBlock* fLeastRecent = nullptr;
  CVirtualBlock* fMostRecent = nullptr;
  uint64_t fBlockBytes = 0;
  uint64_t fFreeBytes = 0;
  uint64_t fLimit = 0;
  std::string fBaseName;
};

/// The tile table of one virtual pixmap. Its tiles go back to their heap
/// when it is destroyed, so virtual pixmaps go before the heap does.
class CVirtualData {
public:
  CVirtualData(uint8_t blockClass, uint8_t slotClass, uint32_t tiles);
  ~CVirtualData();
  CVirtualData(const CVirtualData&) = delete;
  CVirtualData& operator=(const CVirtualData&) = delete;

  void CheckOut(uint32_t tile, CVirtualBlock*& block, bool touch);
  void CheckIn(uint32_t tile, CVirtualBlock*& block, bool changed, bool touch);
  void TouchTile(uint32_t tile);
  void ChangedTile(uint32_t tile);

private:
  std::vector<CVirtualTile*> fTiles;
  uint8_t fBlockClass;
  uint8_t fSlotClass;
};

/// A pixmap kept as tiles of the virtual heap. Tiles are tileWidth x
/// tileHeight pixels with rows of tileWidth x pixel bits / 8 bytes (whole
/// bytes: 8, 16, 32 or 64 bits); the grid starts at the origin. A tile's
/// pixels start out unspecified.
class CVirtualPixmap : public CPixmap {
public:
  CVirtualPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes, int32_t tileWidth,
                 int32_t tileHeight);

  void CheckOut(int32_t column, int32_t row, int32_t plane, CVirtualBlock*& block, bool touch);
  void CheckIn(int32_t column, int32_t row, int32_t plane, CVirtualBlock*& block, bool changed,
               bool touch);
  void TouchTile(int32_t column, int32_t row, int32_t plane);
  void ChangedTile(int32_t column, int32_t row, int32_t plane);

  void GetOrigin(CPointL& p) const override { p = CPointL(fOriginX, fOriginY); }
  void SetOrigin(const CPointL& p) override { SetOriginXY(p.x, p.y); }
  void SetOriginXY(int32_t x, int32_t y) override {
    fOriginX = x;
    fOriginY = y;
  }
  void GetBounds(CRectL& r) const override {
    r = CRectL(fOriginX, fOriginY, fOriginX + fWidth, fOriginY + fHeight);
  }
  void GetSize(CPointL& p) const override { p = CPointL(fWidth, fHeight); }
  int32_t GetWidth() const override { return fWidth; }
  int32_t GetHeight() const override { return fHeight; }
  int32_t GetPlanes() const override { return fPlanes; }
  int32_t GetPixBits() const override { return fPixBits; }
  int32_t GetPixBytes() const override { return fPixBits / 8; }
  int64_t GetRowBits() const override { return static_cast<int64_t>(fRowBytes) * 8; }
  int32_t GetRowBytes() const override { return fRowBytes; }
  int64_t GetPlaneBits() const override { return 0; }
  int64_t GetPlaneBytes() const override { return 0; }
  int32_t GetTileWidth() const override { return fTileWidth; }
  int32_t GetTileHeight() const override { return fTileHeight; }
  int32_t XTileToPix(int32_t tile) const override { return fOriginX + tile * fTileWidth; }
  int32_t YTileToPix(int32_t tile) const override { return fOriginY + tile * fTileHeight; }
  int32_t XPixToTile(int32_t x) const override { return FloorDiv(x - fOriginX, fTileWidth); }
  int32_t YPixToTile(int32_t y) const override { return FloorDiv(y - fOriginY, fTileHeight); }
  int32_t XPixToOffset(int32_t x) const override {
    return x - fOriginX - XPixToTile(x) * fTileWidth;
  }
  int32_t YPixToOffset(int32_t y) const override {
    return y - fOriginY - YPixToTile(y) * fTileHeight;
  }
  int64_t GetOffsetBits(int32_t x, int32_t y) const override { return GetOffsetBytes(x, y) * 8; }
  int64_t GetOffsetBytes(int32_t x, int32_t y) const override {
    return static_cast<int64_t>(y) * fRowBytes + static_cast<int64_t>(x) * (fPixBits / 8);
  }
  /// The size is fixed at construction; a different size throws -50.
  void SetDimensions(int32_t width, int32_t height) override;

private:
  static int32_t FloorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  }
  uint32_t TileNumber(int32_t column, int32_t row, int32_t plane) const {
    return static_cast<uint32_t>(column * fColumnStride + row * fRowStride + plane * fPlaneStride);
  }

  int32_t fOriginX = 0, fOriginY = 0;
  int32_t fPixBits, fWidth, fHeight, fPlanes, fTileWidth, fTileHeight, fRowBytes;
  int32_t fColumnStride, fRowStride, fPlaneStride;
  CVirtualData fData;
};

} // namespace Tarvo

#endif
