//===- framework/runtime/HeapRoom.cpp - Room in a thread's heap, made ahead -===//
#include "framework/runtime/HeapRoom.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Tarvo {
namespace {

// Under the size the C library maps on its own by default, so that each
// block is carved from the heap.
constexpr size_t kBlock = 120 << 10;
constexpr size_t kMost = 256 << 20;

} // namespace

void MakeHeapRoom(size_t bytes) {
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
