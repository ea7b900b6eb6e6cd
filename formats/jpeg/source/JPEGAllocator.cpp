// JPEGAllocator.cpp - host memory and task access, and the library state behind DexJPEGLibInit.
#include "formats/jpeg/source/JPEGAllocator.h"

#include "formats/jpeg/source/JPEGLibrary.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace DexJPEG::Impl {

namespace {

// With the default memory manager (the system allocator), each thread keeps
// the blocks its decodes gave back for its next ones: a decode's buffers
// would otherwise go back to the system and be fetched and faulted in afresh
// each time, which costs more than decoding a small image. Each block carries
// its size in a header in front of it.
class ThreadBlockCache {
 public:
  static constexpr int kSlots = 24;
  static constexpr uint64_t kLargestBlock = uint64_t(2) << 20;
  static constexpr uint64_t kMostBytes = uint64_t(8) << 20;
  static constexpr uint64_t kHeader = 16;

  // Gives the kept blocks back as the thread ends. The cache itself has no
  // destructor, so that blocks given back after this (by an object that
  // outlives the thread's cache, such as a static one of the main thread)
  // find it and go straight back to the system.
  void End() {
    for (int i = 0; i < fCount; ++i) std::free(fSlots[i].raw);
    fCount = 0;
    fBytes = 0;
    fEnded = true;
  }

  // A zero-filled block that no kept one can give comes from calloc, which
  // skips the filling for fresh pages from the system.
  void* Allocate(uint64_t size, bool zero) {
    // The smallest kept block that holds `size` without wasting much. The
    // search runs from the blocks given back last and stops at one of the
    // very size, as a decode like the one before finds at once.
    int best = -1;
    for (int i = fEnded ? -1 : fCount - 1; i >= 0; --i) {
      const uint64_t capacity = fSlots[i].capacity;
      if (capacity >= size && capacity <= 2 * size + 65536 &&
          (best < 0 || capacity < fSlots[best].capacity)) {
        best = i;
        if (capacity == size) break;
      }
    }
    void* raw;
    if (best >= 0) {
      raw = fSlots[best].raw;
      fBytes -= fSlots[best].capacity;
      fSlots[best] = fSlots[--fCount];
      if (zero) std::memset(static_cast<uint8_t*>(raw) + kHeader, 0, size);
    } else {
      raw = zero ? std::calloc(1, size + kHeader) : std::malloc(size + kHeader);
      if (!raw) return nullptr;
      *static_cast<uint64_t*>(raw) = size;
    }
    return static_cast<uint8_t*>(raw) + kHeader;
  }

  void Release(void* block) {
    void* raw = static_cast<uint8_t*>(block) - kHeader;
    const uint64_t capacity = *static_cast<uint64_t*>(raw);
    if (capacity > kLargestBlock || fEnded) {
      std::free(raw);
      return;
    }
    // Room is made by giving back the largest kept blocks, if larger.
    while (fCount > 0 && (fCount == kSlots || fBytes + capacity > kMostBytes)) {
      int largest = 0;
      for (int i = 1; i < fCount; ++i) {
        if (fSlots[i].capacity > fSlots[largest].capacity) largest = i;
      }
      if (fSlots[largest].capacity <= capacity) break;
      std::free(fSlots[largest].raw);
      fBytes -= fSlots[largest].capacity;
      fSlots[largest] = fSlots[--fCount];
    }
    if (fCount == kSlots || fBytes + capacity > kMostBytes) {
      std::free(raw);
      return;
    }
    fSlots[fCount++] = {raw, capacity};
    fBytes += capacity;
  }

 private:
  struct Slot {
    void* raw;
    uint64_t capacity;
  };
  Slot fSlots[kSlots] = {};
  int fCount = 0;
  uint64_t fBytes = 0;
  bool fEnded = false;
};

thread_local ThreadBlockCache tBlockCache;

struct BlockCacheEnd {
  ~BlockCacheEnd() { tBlockCache.End(); }
};

ThreadBlockCache& BlockCache() {
  thread_local BlockCacheEnd end;
  (void)end;
  return tBlockCache;
}

bool IsDefaultMemory(const DexJPEGMemoryManager& m) {
  return m.allocate == defaultDexJPEGMemoryManager.allocate && m.release == defaultDexJPEGMemoryManager.release;
}

}  // namespace

void* HostTryAllocate(uint64_t size, bool scratch, bool zero) {
  if (size > kMaxAllocation) return nullptr;
  const DexJPEGMemoryManager& m = LibraryMemory();
  if (IsDefaultMemory(m)) return BlockCache().Allocate(size, zero);
  void* block = m.allocate(m.context, uint32_t(size), scratch ? 1 : 0);
  if (block && zero) std::memset(block, 0, size);
  return block;
}

void* HostAllocate(uint64_t size, bool scratch, bool zero) {
  void* p = HostTryAllocate(size, scratch, zero);
  if (!p) throw std::bad_alloc();
  return p;
}

void HostRelease(void* block, bool scratch) {
  if (!block) return;
  const DexJPEGMemoryManager& m = LibraryMemory();
  if (IsDefaultMemory(m)) {
    BlockCache().Release(block);
    return;
  }
  m.release(m.context, block, scratch ? 1 : 0);
}

const DexJPEGTaskManager& HostTasks() { return LibraryTasks(); }

void* AllocateAligned(uint64_t bytes, bool zero, void** raw) {
  if (bytes > kMaxAllocation - 64) throw std::bad_alloc();
  void* block = HostAllocate(bytes + 64, true, zero);
  *raw = block;
  uintptr_t p = (reinterpret_cast<uintptr_t>(block) + 63) & ~uintptr_t(63);
  return reinterpret_cast<void*>(p);
}

JPEGAllocator::~JPEGAllocator() = default;

void* JPEGAllocator::operator new(std::size_t size) { return HostAllocate(size, false); }

void JPEGAllocator::operator delete(void* block) { HostRelease(block, false); }

void* JPEGAllocator::operator new(std::size_t size, std::align_val_t alignment) {
  const uintptr_t align = uintptr_t(alignment);
  void* raw = HostAllocate(uint64_t(size) + align + sizeof(void*), false);
  const uintptr_t object = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
  std::memcpy(reinterpret_cast<void*>(object - sizeof(void*)), &raw, sizeof raw);
  return reinterpret_cast<void*>(object);
}

void JPEGAllocator::operator delete(void* block, std::align_val_t) {
  if (!block) return;
  void* raw;
  std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof raw);
  HostRelease(raw, false);
}

}  // namespace DexJPEG::Impl
