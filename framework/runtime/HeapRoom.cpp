//===- framework/runtime/HeapRoom.cpp - Room in a thread's heap, made ahead -===//
#include "framework/runtime/HeapRoom.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

// Linux 5.14 and later; older kernels answer EINVAL and the pages are
// touched where they are first used, as without it.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace Tarvo {
namespace {

// Under the size the C library maps on its own by default, so that each
// block is carved from the heap.
constexpr size_t kBlock = 120 << 10;
constexpr size_t kMost = 256 << 20;
// Room smaller than this is touched where it is used: a thread of its
// own would cost more than the faults it saves.
constexpr size_t kPopulateLeast = 4 << 20;

using Span = std::pair<uintptr_t, uintptr_t>;

// The whole pages of the blocks, runs of neighbouring blocks joined.
std::vector<Span> PagesOf(std::vector<void*> blocks) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::sort(blocks.begin(), blocks.end());
  std::vector<Span> runs;
  for (void* block : blocks) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block), end = begin + kBlock;
    // The C library's chunk header lies between two neighbours.
    if (!runs.empty() && begin <= runs.back().second + 64)
      runs.back().second = end;
    else
      runs.emplace_back(begin, end);
  }
  std::vector<Span> pages;
  for (const Span& run : runs) {
    const uintptr_t begin = (run.first + page - 1) & ~(page - 1), end = run.second & ~(page - 1);
    if (end > begin)
      pages.emplace_back(begin, end - begin);
  }
  return pages;
}

std::atomic<bool> gPopulateUnsupported{false};

// Makes the pages present as if written, until one cannot be.
void Populate(const std::vector<Span>& pages) {
  for (const Span& span : pages)
    if (::madvise(reinterpret_cast<void*>(span.first), span.second, MADV_POPULATE_WRITE) != 0) {
      if (errno == EINVAL)
        gPopulateUnsupported.store(true, std::memory_order_relaxed);
      break;
    }
}

} // namespace

void MakeHeapRoom(size_t bytes, HeapPages made) {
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
  // The room's pages are made on another core while this thread fills
  // them: a first write to each would otherwise stop this thread for the
  // kernel to find, clear and map the page. Populating writes nothing, so
  // a page this thread reaches first is simply skipped.
  std::vector<Span> pages;
  if ((made == HeapPages::Present || blocks.size() * kBlock >= kPopulateLeast) &&
      !gPopulateUnsupported.load(std::memory_order_relaxed))
    pages = PagesOf(blocks);
  if (made == HeapPages::Present) {
    // Made here, before the room is given back: the objects that follow
    // take pages already present.
    Populate(pages);
    pages.clear();
  }
  void* last = blocks.back();
  blocks.pop_back();
  keep = std::realloc(last, 16);
  if (!keep)
    keep = last;
  for (void* block : blocks)
    std::free(block);
  if (pages.empty())
    return;
  // The blocks below the one kept stay in the heap: the pages remain
  // mapped while they are populated (and an answer of ENOMEM for a page
  // given back meanwhile ends the work harmlessly).
  try {
    std::thread([pages = std::move(pages)] { Populate(pages); }).detach();
  } catch (...) {
    // Without a thread the pages are made where they are first written.
  }
}

size_t HeapBytesInUse() { return ::mallinfo2().uordblks; }

void GiveBackFreeHeapPages() {
  // The walk takes tens of milliseconds on a large heap: off the caller's
  // thread (the main thread, as it comes to rest), one at a time.
  static std::atomic<bool> running{false};
  if (running.exchange(true))
    return;
  try {
    std::thread([] {
      ::malloc_trim(0);
      running.store(false);
    }).detach();
  } catch (...) {
    ::malloc_trim(0);
    running.store(false);
  }
}

} // namespace Tarvo
