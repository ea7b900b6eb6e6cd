// JPEGAllocator.cpp - host memory and task access, and the library state behind DexJPEGLibInit.
#include "formats/jpeg/source/JPEGAllocator.h"

#include "formats/jpeg/source/JPEGLibrary.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace DexJPEG::Impl {

void* HostTryAllocate(uint64_t size, bool scratch) {
  if (size > kMaxAllocation) return nullptr;
  const DexJPEGMemoryManager& m = LibraryMemory();
  return m.allocate(m.context, uint32_t(size), scratch ? 1 : 0);
}

void* HostAllocate(uint64_t size, bool scratch) {
  void* p = HostTryAllocate(size, scratch);
  if (!p) throw std::bad_alloc();
  return p;
}

void HostRelease(void* block, bool scratch) {
  if (!block) return;
  const DexJPEGMemoryManager& m = LibraryMemory();
  m.release(m.context, block, scratch ? 1 : 0);
}

const DexJPEGTaskManager& HostTasks() { return LibraryTasks(); }

void* AllocateAligned(uint64_t bytes, bool zero, void** raw) {
  if (bytes > kMaxAllocation - 64) throw std::bad_alloc();
  void* block = HostAllocate(bytes + 64, true);
  *raw = block;
  uintptr_t p = (reinterpret_cast<uintptr_t>(block) + 63) & ~uintptr_t(63);
  if (zero) std::memset(reinterpret_cast<void*>(p), 0, bytes);
  return reinterpret_cast<void*>(p);
}

JPEGAllocator::~JPEGAllocator() = default;

void* JPEGAllocator::operator new(std::size_t size) { return HostAllocate(size, false); }

void JPEGAllocator::operator delete(void* block) { HostRelease(block, false); }

}  // namespace DexJPEG::Impl
