//===- framework/runtime/HeapRoom.cpp - Room in a thread's heap, made ahead -===//
#include "framework/runtime/HeapRoom.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Tarvo {
namespace {

// Under the size the C library maps on its own by default, so that each
// block is carved from the heap.
constexpr size_t kBlock = 120 << 10;
constexpr size_t kMost = 256 << 20;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

/// Makes the whole pages inside the block present, as if written.
void Populate(void* block, size_t size) {
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (end > start)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

} // namespace

void MakeHeapRoom(size_t bytes, HeapPages pages) {
  thread_local void* keep = nullptr;
  std::free(keep);
  keep = nullptr;
  bytes = std::min(bytes, kMost);
  std::vector<void*> blocks;
  blocks.reserve(bytes / kBlock + 1);
  for (size_t taken = 0; taken < bytes; taken += kBlock) {
    void* block = std::malloc(kBlock);
    if (!block)
      break;
    if (pages == HeapPages::Present)
      Populate(block, kBlock);
    blocks.push_back(block);
  }
  if (blocks.empty())
    return;
  void* last = blocks.back();
  blocks.pop_back();
  keep = std::realloc(last, 16);
  if (!keep)
    keep = last;
  for (void* block : blocks)
    std::free(block);
}

} // namespace Tarvo
