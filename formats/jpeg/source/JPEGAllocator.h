// JPEGAllocator.h - the codec's access to the host: memory, tasks and the base of its objects.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace DexJPEG::Impl {

// Largest single block the codec asks the host for. A frame whose buffers
// would need more is refused as out of memory rather than attempted.
constexpr uint64_t kMaxAllocation = uint64_t(1) << 30;

// Allocates through the host memory manager, zero-filled when `zero` is set;
// throws std::bad_alloc when the host answers null or `size` exceeds
// kMaxAllocation.
void* HostAllocate(uint64_t size, bool scratch, bool zero = false);
// Allocates like HostAllocate but answers null instead of throwing.
void* HostTryAllocate(uint64_t size, bool scratch, bool zero = false);
void HostRelease(void* block, bool scratch);

// The host task manager as stored by DexJPEGLibInit.
const DexJPEGTaskManager& HostTasks();

// Base of every object of the codec's implementation: new and delete go to the
// host memory manager with the codec-object flag (scratch 0).
class JPEGAllocator {
 public:
  JPEGAllocator() = default;
  JPEGAllocator(const JPEGAllocator&) = delete;
  JPEGAllocator& operator=(const JPEGAllocator&) = delete;
  virtual ~JPEGAllocator();

  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  // For objects aligned past what the host's blocks promise: the block is
  // over-allocated, and the host's pointer kept just before the object.
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* block, std::align_val_t alignment);
};

// A scratch block from the host, `alignment`-aligned, released on destruction.
// Owns its memory; not copyable.
template <typename T>
class ScratchArray {
 public:
  ScratchArray() = default;
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  ~ScratchArray() { Reset(); }

  // Replaces the block by `count` elements; zero-filled when `zero` is set.
  void Allocate(uint64_t count, bool zero = false);
  void Reset() {
    if (fRaw) HostRelease(fRaw, true);
    fRaw = nullptr;
    fData = nullptr;
  }

  T* data() const { return fData; }
  bool empty() const { return fData == nullptr; }
  T& operator[](std::size_t i) const { return fData[i]; }

 private:
  void* fRaw = nullptr;
  T* fData = nullptr;
};

// A 64-byte-aligned scratch block of `bytes`; *raw receives what to release.
void* AllocateAligned(uint64_t bytes, bool zero, void** raw);

template <typename T>
void ScratchArray<T>::Allocate(uint64_t count, bool zero) {
  Reset();
  const uint64_t bytes = count > kMaxAllocation / sizeof(T) ? UINT64_MAX : count * sizeof(T);
  fData = static_cast<T*>(AllocateAligned(bytes, zero, &fRaw));
}

}  // namespace DexJPEG::Impl
