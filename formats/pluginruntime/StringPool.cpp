//===- formats/pluginruntime/StringPool.cpp - String pool and memory blocks ===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include <cstring>
#include <mutex>

namespace Velmira::qz {

// Tracked blocks ----------------------------------------------------------------------

namespace {

/// Guards the count and the list of tracked blocks: a block a host buffer
/// took over is freed on whatever thread releases that buffer.
std::recursive_mutex& BlockLock() {
  // Recursive because the allocation procedures run while it is held: one that comes back into
  // these functions on the same thread would otherwise block on itself.
  static std::recursive_mutex lock;
  return lock;
}

// Four pointers, so 32 bytes with 8-byte pointers. That is a multiple of 16, so stepping past the
// header keeps a 16-byte alignment the allocator gave.
constexpr int32_t kHeaderBytes = static_cast<int32_t>(sizeof(BlockHeader));

// Valid only for a block allocated while debugging was on; without a header in front, this would
// point into memory that is not the block's.
BlockHeader* HeaderOf(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kHeaderBytes);
}
void* BlockOf(BlockHeader* h) { return reinterpret_cast<char*>(h) + kHeaderBytes; }

void LinkNewest(BlockHeader* h) {
  h->older = g.newestBlock;
  h->newer = nullptr;
  if (g.newestBlock)
    g.newestBlock->newer = h;
  g.newestBlock = h;
}

/// Unlinks a header whose neighbours are given (the header itself may have
/// moved; oldAddress is where the list knows it).
void Unlink(BlockHeader* oldAddress, BlockHeader* older, BlockHeader* newer) {
  // Only the old address is compared and the old header is never read, because after a resize its
  // memory may already be gone. A newest block has no newer neighbour, so the list head is what
  // has to move instead.
  if (g.newestBlock == oldAddress)
    g.newestBlock = older;
  else if (newer)
    newer->older = older;
  if (older)
    older->newer = newer;
}

} // namespace

QZErr AllocateTrackedBlock(AllocateProc proc, int32_t size, const char* name, void** out) {
  *out = nullptr;
  std::lock_guard<std::recursive_mutex> hold(BlockLock());
  QZHostProcs& h = Host();
  if (!g.blockDebugging) {
    void* p = proc(size, h.hostData);
    // A null result counts as failure for every size, zero included.
    if (p == nullptr)
      return ReportError(kQZOutOfMemory);
    ++g.outstandingBlocks;
    *out = p;
    return 0;
  }
  // The header is added to a signed 32-bit size. With a 32-byte header the largest accepted
  // request is 2147483615; one more would overflow the sum.
  if (size < 0 || size > INT32_MAX - kHeaderBytes)
    return ReportError(kQZOutOfMemory);
  auto* header = static_cast<BlockHeader*>(proc(size + kHeaderBytes, h.hostData));
  if (header == nullptr)
    return ReportError(kQZOutOfMemory);
  // Just the pointer is kept, so the name has to outlive the block; GetBlockName hands the same
  // pointer back.
  header->name = name;
  header->spare = nullptr;
  LinkNewest(header);
  ++g.outstandingBlocks;
  *out = BlockOf(header);
  return 0;
}

QZErr FreeTrackedBlock(FreeProc proc, void* block) {
  std::lock_guard<std::recursive_mutex> hold(BlockLock());
  QZHostProcs& h = Host();
  // Null is passed on without stepping back over a header, and the count stays as it was.
  if (block == nullptr) {
    proc(nullptr, h.hostData);
    return 0; // nothing was outstanding
  }
  if (g.blockDebugging) {
    BlockHeader* header = HeaderOf(block);
    // The neighbours are read from the header, so unlinking has to come before the memory is given
    // back.
    Unlink(header, header->older, header->newer);
    proc(header, h.hostData);
  } else {
    proc(block, h.hostData);
  }
  --g.outstandingBlocks;
  return 0;
}

QZErr ReallocateTrackedBlock(ReallocateProc proc, void* block, int32_t size, const char* name,
                             void** out) {
  *out = nullptr;
  std::lock_guard<std::recursive_mutex> hold(BlockLock());
  QZHostProcs& h = Host();
  if (!g.blockDebugging) {
    void* p = proc(block, size, h.hostData);
    // Resizing an existing block leaves the count alone; it grows only when a null block turned
    // into a real one.
    if (p != nullptr && block == nullptr)
      ++g.outstandingBlocks;
    // A null result is an error only for a positive size; for zero or less it is passed on as the
    // answer.
    if (size <= 0 || p != nullptr) {
      *out = p;
      return 0;
    }
    return ReportError(kQZOutOfMemory);
  }
  // With debugging on, a negative size changes nothing and hands the caller's block back as a
  // success.
  if (size < 0)
    return *out = block, 0;
  if (size == 0 && block == nullptr)
    return 0;
  if (size > INT32_MAX - kHeaderBytes)
    return ReportError(kQZOutOfMemory);
  BlockHeader* old = block ? HeaderOf(block) : nullptr;
  // Copied out before the resize, since the old header may not be readable afterwards.
  BlockHeader* older = old ? old->older : nullptr;
  BlockHeader* newer = old ? old->newer : nullptr;
  // The old header stays linked until the resize succeeded: a failure leaves
  // the caller's block valid and still tracked.
  auto* header = static_cast<BlockHeader*>(proc(old, size + kHeaderBytes, h.hostData));
  if (header == nullptr)
    return ReportError(kQZOutOfMemory);
  // A resized block becomes the newest. With C, B, A from newest to oldest, resizing B first joins
  // C to A, then puts B in front: B, C, A.
  if (old)
    Unlink(old, older == header ? nullptr : older, newer);
  else
    ++g.outstandingBlocks;
  header->name = name;
  LinkNewest(header);
  *out = BlockOf(header);
  return 0;
}

QZErr AllocateBlockOnAnyThread(int32_t size, void** block) {
  if (block == nullptr)
    return kQZBadParameter;
  return AllocateTrackedBlock(Host().allocateBlock, size, "", block);
}

QZErr FreeBlockOnAnyThread(void* block) {
  // Null is refused here, whereas FreeTrackedBlock passes it on to the procedure.
  if (block == nullptr)
    return kQZBadParameter;
  return FreeTrackedBlock(Host().freeBlock, block);
}

QZErr SetBlockDebugging(int32_t on) {
  std::lock_guard<std::recursive_mutex> hold(BlockLock());
  // Blocks made in one mode cannot be freed in the other: the pointer given to the free procedure
  // would be off by the header size. The switch therefore waits until no block is outstanding.
  if (g.outstandingBlocks > 0)
    return ReportError(kQZCantChangeBlockDebugNow);
  g.blockDebugging = on;
  return 0;
}

namespace {

QZErr AllocateNamedBlock(int32_t size, const char* name, void** out) {
  RuntimeEntry in;
  return AllocateTrackedBlock(Host().allocateBlock, size, name, out);
}
QZErr FreeNamedBlock(void* block) {
  RuntimeEntry in;
  return FreeTrackedBlock(Host().freeBlock, block);
}
QZErr ReallocateNamedBlock(void* block, int32_t size, const char* name, void** out) {
  RuntimeEntry in;
  return ReallocateTrackedBlock(Host().reallocateBlock, block, size, name, out);
}

QZErr GetBlockDebugging(int32_t* on) { return *on = g.blockDebugging, 0; }
QZErr SetBlockDebuggingProc(int32_t on) {
  RuntimeEntry in;
  return SetBlockDebugging(on);
}
// Together with GetNextBlock this walks from the newest block to the oldest; a null block with no
// error marks the end.
QZErr GetFirstBlock(void** out) {
  *out = nullptr;
  if (!g.blockDebugging)
    return ReportError(kQZBlockDebugNotEnabled);
  if (g.newestBlock)
    *out = BlockOf(g.newestBlock);
  return 0;
}
QZErr GetNextBlock(void* block, void** out) {
  *out = nullptr;
  if (!g.blockDebugging)
    return ReportError(kQZBlockDebugNotEnabled);
  if (block == nullptr)
    return kQZBadParameter;
  BlockHeader* older = HeaderOf(block)->older;
  if (older)
    *out = BlockOf(older);
  return 0;
}
QZErr GetBlockName(void* block, const char** out) {
  *out = nullptr;
  if (!g.blockDebugging)
    return ReportError(kQZBlockDebugNotEnabled);
  if (block == nullptr)
    return kQZBadParameter;
  *out = HeaderOf(block)->name;
  return 0;
}

} // namespace

const QZBlocksSuite kBlocksSuite = {AllocateNamedBlock, FreeNamedBlock, ReallocateNamedBlock};
const QZBlockDebugSuite kBlockDebugSuite = {GetBlockDebugging, SetBlockDebuggingProc, GetFirstBlock,
                                            GetNextBlock, GetBlockName};

// The string pool ------------------------------------------------------------------------

QZErr DefaultAllocateStringPool(QZStringPool** out) {
  *out = nullptr;
  QZStringPool* pool = nullptr;
  // Records start as zero bytes, so the pool begins with no words and no sort blocks; both chains
  // grow when words are added.
  if (QZErr err = AllocateRecord("an QZStringPool", &pool))
    return err;
  QZPoolHeap* heap = nullptr;
  if (QZErr err = AllocateRecord("an QZPoolHeap", &heap)) {
    FreeRecord(pool);
    return err;
  }
  pool->heap = heap;
  *out = pool;
  return 0;
}

// Each link is moved on only after its record was freed, so after a failure the pool still
// describes what is left and a later call can carry on. Words made in the pool dangle once it is
// gone.
QZErr DefaultFreeStringPool(QZStringPool* pool) {
  if (pool == nullptr)
    return 0;
  while (SortBlock* s = pool->firstSort) {
    SortBlock* next = s->next;
    if (QZErr err = FreeRecord(s))
      return err;
    pool->firstSort = next;
    --pool->sortBlocks;
  }
  if (QZPoolHeap* heap = pool->heap) {
    while (PoolHeapBlock* b = heap->first) {
      PoolHeapBlock* next = b->next;
      if (QZErr err = FreeRecord(b))
        return err;
      heap->first = next;
      --heap->count;
    }
    if (QZErr err = FreeRecord(heap))
      return err;
    pool->heap = nullptr;
  }
  return FreeRecord(pool);
}

namespace {

int Compare(const char* a, const char* b) {
  return std::strcmp(a, b); // strcmp compares as unsigned char
}

// The index must be below the pool's word count, or the walk runs off the chain. With blocks using
// 250 and 40 slots, index 260 becomes slot 10 of the second.
QZWord& SlotAt(QZStringPool* pool, int32_t index) {
  SortBlock* s = pool->firstSort;
  while (index >= s->used) {
    index -= s->used;
    s = s->next;
  }
  return s->slots[index];
}

/// Opens n slots at position of block (null: a new block at the end of
/// the chain); where receives the block that holds them. Callers keep
/// position + n within a block's 250 slots.
QZErr InsertSortSlots(QZStringPool* pool, SortBlock* block, int32_t position, int32_t n,
                      SortBlock** where) {
  if (block == nullptr) {
    if (QZErr err = AllocateRecord("a SortBlock", &block))
      return err;
    block->slots = block->slot;
    SortBlock** tail = &pool->firstSort;
    while (*tail)
      tail = &(*tail)->next;
    *tail = block;
    ++pool->sortBlocks;
  }
  // Words that no longer fit move to the front of the next block. Inserting one at position 10 of
  // a full block gives an excess of 1: slot 249 goes to the next block's slot 0, used drops to
  // 249, 239 words shift up, and used returns to 250. Every block but the last thus stays full.
  const int32_t excess = block->used + n - kSortSlots;
  if (excess > 0) {
    SortBlock* next = nullptr;
    // The recursion comes before any change to this block, and only its deepest call allocates, so
    // a failure leaves the whole chain as it was.
    if (QZErr err = InsertSortSlots(pool, block->next, 0, excess, &next))
      return err;
    std::memcpy(next->slots, block->slots + block->used - excess, sizeof(QZWord) * excess);
    block->used -= excess;
  }
  std::memmove(block->slots + position + n, block->slots + position,
               sizeof(QZWord) * (block->used - position));
  block->used += n;
  *where = block;
  return 0;
}

QZErr NewHeapCopy(QZStringPool* pool, const char* string, std::size_t bytes, char** out) {
  *out = nullptr;
  QZPoolHeap* heap = pool->heap;
  PoolHeapBlock* block = heap->first;
  // First fit, so a short word can still use the room left in an older block. The byte count
  // includes the terminator.
  while (block && static_cast<std::size_t>(block->bytesLeft) < bytes)
    block = block->next;
  if (block == nullptr) {
    // A word longer than a heap block gets a block of its own size.
    const std::size_t storage = bytes > std::size_t(kPoolHeapBytes) ? bytes : kPoolHeapBytes;
    if (storage > std::size_t(INT32_MAX) - sizeof(PoolHeapBlock))
      return ReportError(kQZOutOfMemory);
    void* p = nullptr;
    if (QZErr err = AllocateRecordRaw(static_cast<int32_t>(sizeof(PoolHeapBlock) + storage),
                                      "a PoolHeapBlock", &p))
      return err;
    block = static_cast<PoolHeapBlock*>(p);
    block->nextFree = block->Storage();
    block->bytesLeft = static_cast<int32_t>(storage);
    block->next = heap->first;
    heap->first = block;
    ++heap->count;
  }
  // Copies are never moved or reclaimed singly, so a word's address holds until the pool is freed.
  std::memcpy(block->nextFree, string, bytes);
  *out = block->nextFree;
  block->nextFree += bytes;
  block->bytesLeft -= static_cast<int32_t>(bytes);
  return 0;
}

} // namespace

// Equal strings give the same address within one pool, which is what lets SuiteKey compare words
// as pointers.
QZErr DefaultMakeWord(QZStringPool* pool, const char* string, QZWord* word) {
  *word = nullptr;
  if (pool == nullptr)
    pool = g.pool;
  if (string == nullptr)
    return 0;
  if (pool == nullptr)
    return kQZBadParameter;
  // A string that already lies in this pool's heap is returned as it is, without a search; the
  // test is on the address alone.
  for (PoolHeapBlock* b = pool->heap ? pool->heap->first : nullptr; b; b = b->next)
    if (string >= b->Storage() && string < b->nextFree) {
      *word = string;
      return 0;
    }
  // Binary search over the sorted words.
  int32_t low = 0, high = pool->words, insertAt = 0;
  // Once low equals middle, one candidate is left and the word belongs just before or after it.
  // For "d" among "a", "c", "e", middle goes 1, 2, 1 and insertAt becomes 2. An empty pool skips
  // the loop and inserts at 0.
  while (pool->words > 0) {
    const int32_t middle = (low + high) / 2;
    const int c = Compare(string, SlotAt(pool, middle));
    if (c == 0) {
      *word = SlotAt(pool, middle);
      return 0;
    }
    if (c < 0) {
      if (low == middle) {
        insertAt = middle;
        break;
      }
      high = middle;
    } else {
      if (low == middle) {
        insertAt = high;
        break;
      }
      low = middle;
    }
  }
  char* copy = nullptr;
  if (QZErr err = NewHeapCopy(pool, string, std::strlen(string) + 1, &copy))
    return err;
  // Find the block and position for the insertion index.
  SortBlock* block = pool->firstSort;
  int32_t index = insertAt;
  // Subtracting the full 250 relies on every block but the last being full. With 250 and 40 used,
  // index 290 becomes position 40, the end of the second block.
  while (block && index > block->used) {
    index -= kSortSlots;
    block = block->next;
  }
  // Position 250 lies past the last slot, so the word opens the next block, or a new one when the
  // chain ends here.
  if (block && index == kSortSlots) {
    block = block->next;
    index = 0;
  }
  SortBlock* where = nullptr;
  if (QZErr err = InsertSortSlots(pool, block, index, 1, &where))
    return err; // the copy stays unused in the heap
  where->slots[index] = copy;
  ++pool->words;
  *word = copy;
  return 0;
}

namespace {

QZErr AllocateStringPoolProc(QZStringPool** out) {
  RuntimeEntry in;
  *out = nullptr;
  // Goes through the host table, so a host's own pool procedures take the place of the defaults.
  return Host().allocateStringPool(out);
}
QZErr FreeStringPoolProc(QZStringPool* pool) {
  RuntimeEntry in;
  return Host().freeStringPool(pool);
}
QZErr MakeWordProc(QZStringPool* pool, const char* string, QZWord* word) {
  RuntimeEntry in;
  *word = nullptr;
  // The runtime's pool is filled in here, so a host's makeWord is given it instead of null.
  const QZErr err = Host().makeWord(pool ? pool : g.pool, string, word);
  if (err)
    *word = nullptr;
  return err;
}

} // namespace

const QZStringsSuite kStringsSuite = {AllocateStringPoolProc, FreeStringPoolProc, MakeWordProc};

} // namespace Velmira::qz
