// Support layer: pools of fixed-size elements.
#include "fetchora/support/ZQPool.h"

#include <cstring>
#include <mutex>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"

namespace {

constexpr int32_t kDefaultChunkBytes = 2172;
constexpr size_t kLinkBytes = sizeof(void*);
constexpr size_t kFootprintOffset = 0;
constexpr size_t kFreeLinkOffset = sizeof(void*);

ZQPoolRec* poolList = nullptr;
std::mutex poolListLock;

uint32_t Footprint(const void* element) {
  uint32_t f;
  std::memcpy(&f, static_cast<const uint8_t*>(element) + kFootprintOffset, sizeof f);
  return f;
}

void* NextOf(void* block, size_t offset) {
  void* next;
  std::memcpy(&next, static_cast<uint8_t*>(block) + offset, sizeof next);
  return next;
}

void SetNext(void* block, size_t offset, void* next) {
  std::memcpy(static_cast<uint8_t*>(block) + offset, &next, sizeof next);
}

bool HoldsElement(const ZQPoolRec* pool, const uint8_t* first, size_t count, const uint8_t* element) {
  if (first == nullptr || element < first) return false;
  size_t offset = static_cast<size_t>(element - first);
  return offset < count * static_cast<size_t>(pool->eltSize) && offset % static_cast<size_t>(pool->eltSize) == 0;
}

bool ChunkHolds(const ZQPoolRec* pool, void* chunk, const uint8_t* element) {
  return HoldsElement(pool, static_cast<uint8_t*>(chunk) + kLinkBytes, static_cast<size_t>(pool->eltsPerChunk),
                      element);
}

// Makes a fresh chunk current; false when the limit is reached or the heap is empty.
bool GrowPool(ZQPoolRec* pool) {
  void* chunk = pool->spareChunks;
  if (chunk != nullptr) {
    pool->spareChunks = NextOf(chunk, 0);
  } else {
    if (pool->maxChunks >= 0 && pool->chunkCount >= pool->maxChunks) return false;
    chunk = _os_malloc(pool->chunkSize);
    if (chunk == nullptr) return false;
    ++pool->chunkCount;
    if (pool->firstChunk == nullptr) pool->firstChunk = chunk;
  }
  SetNext(chunk, 0, pool->chunks);
  pool->chunks = chunk;
  pool->nextFresh = static_cast<uint8_t*>(chunk) + kLinkBytes;
  pool->chunkEnd = pool->nextFresh + pool->chunkBytes;
  return true;
}

}  // namespace

ZQPoolRec* _os_newZQPool(int32_t eltSize, int32_t eltsPerChunk, int32_t maxElts, int32_t guaranteedElts,
                         int32_t minElts) {
  if (eltSize <= 0 || (eltsPerChunk < 0 && eltsPerChunk != -1) || maxElts < -1 || guaranteedElts < 0 ||
      minElts < 0 || eltSize > (1 << 24))
    ZQRaise(kZQErrBadParameter);

  int32_t size = (eltSize + 7) & ~7;
  if (size < 16) size = 16;
  if (eltsPerChunk == 0 || eltsPerChunk == -1) {
    eltsPerChunk = kDefaultChunkBytes / size;
    if (eltsPerChunk < 1) eltsPerChunk = 1;
  }

  auto* pool = static_cast<ZQPoolRec*>(_os_calloc(1, sizeof(ZQPoolRec)));
  if (pool == nullptr) ZQRaise(kZQErrPoolExhausted);
  pool->eltSize = size;
  pool->eltsPerChunk = eltsPerChunk;
  pool->chunkBytes = static_cast<size_t>(size) * static_cast<size_t>(eltsPerChunk);
  pool->chunkSize = pool->chunkBytes + kLinkBytes;
  if (maxElts == 0 || maxElts == -1) {
    pool->maxChunks = -1;
  } else {
    int64_t beyond = static_cast<int64_t>(maxElts) - guaranteedElts;
    pool->maxChunks = beyond <= 0 ? 0 : static_cast<int32_t>((beyond + eltsPerChunk - 1) / eltsPerChunk);
  }
  pool->minChunks = static_cast<int32_t>((static_cast<int64_t>(minElts) + eltsPerChunk - 1) / eltsPerChunk);
  pool->guaranteedElts = guaranteedElts;
  if (guaranteedElts > 0) {
    pool->permChunk = static_cast<uint8_t*>(_os_malloc(static_cast<size_t>(guaranteedElts) * size));
    if (pool->permChunk == nullptr) {
      _os_free(pool);
      ZQRaise(kZQErrPoolExhausted);
    }
    pool->nextFresh = pool->permChunk;
    pool->chunkEnd = pool->permChunk + static_cast<size_t>(guaranteedElts) * size;
  }
  std::lock_guard<std::mutex> lock(poolListLock);
  pool->next = poolList;
  poolList = pool;
  return pool;
}

void* _os_newZQElement(ZQPoolRec* pool) {
  void* element = pool->freeList;
  if (element != nullptr) {
    ZQAssert(Footprint(element) == kZQPoolFootprint, "free element footprint == 0xABADFACE");
    pool->freeList = NextOf(element, kFreeLinkOffset);
  } else {
    if (pool->nextFresh == nullptr || pool->nextFresh >= pool->chunkEnd) {
      if (!GrowPool(pool)) ZQRaise(kZQErrPoolExhausted);
    }
    element = pool->nextFresh;
    pool->nextFresh += pool->eltSize;
  }
  std::memset(element, 0, sizeof(void*));
  return element;
}

void os_freeZQElement(ZQPoolRec* pool, void* element) {
  ZQAssert(element != nullptr, "element != NULL");
  ZQAssert(Footprint(element) != kZQPoolFootprint, "element released twice");
  const auto* e = static_cast<const uint8_t*>(element);
  void* owner = nullptr;
  if (pool->hintChunk != nullptr && ChunkHolds(pool, pool->hintChunk, e)) {
    owner = pool->hintChunk;
  } else {
    for (void* chunk = pool->chunks; chunk != nullptr; chunk = NextOf(chunk, 0)) {
      if (ChunkHolds(pool, chunk, e)) {
        owner = chunk;
        break;
      }
    }
    if (owner != nullptr) {
      pool->hintChunk = owner;
    } else {
      ZQAssert(HoldsElement(pool, pool->permChunk, static_cast<size_t>(pool->guaranteedElts), e),
               "element belongs to its pool");
    }
  }
  uint32_t footprint = kZQPoolFootprint;
  std::memcpy(static_cast<uint8_t*>(element) + kFootprintOffset, &footprint, sizeof footprint);
  SetNext(element, kFreeLinkOffset, pool->freeList);
  pool->freeList = element;
}

void _os_freeZQPool(ZQPoolRec* pool, const char*, int) {
  if (pool == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(poolListLock);
    for (ZQPoolRec** link = &poolList; *link != nullptr; link = &(*link)->next) {
      if (*link == pool) {
        *link = pool->next;
        break;
      }
    }
  }
  for (void* lists[2] = {pool->chunks, pool->spareChunks}; void* head : lists) {
    while (head != nullptr) {
      void* next = NextOf(head, 0);
      _os_free(head);
      head = next;
    }
  }
  _os_free(pool->permChunk);
  _os_free(pool);
}
