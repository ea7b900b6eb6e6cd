// Support layer: pools of fixed-size elements.
//
// A pool hands out elements from chunks without a heap call each. A free
// element carries the footprint 0xABADFACE in its first 32-bit word and a link
// to the next free element after it; an element handed out has 0 there.
// Chunks are freed only with their pool. A pool is not locked: its owner uses
// it from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZQPoolRec {
  ZQPoolRec* next;         // in the process-wide pool chain
  int32_t eltSize;         // requested size rounded up to 8, at least 16
  size_t chunkSize;        // eltSize * eltsPerChunk plus the chunk's link word
  int32_t eltsPerChunk;
  int32_t chunkCount;      // chunks allocated
  int32_t maxChunks;       // -1: no limit
  int32_t minChunks;       // recorded, not enforced
  void* chunks;            // allocated chunks, linked through their first word
  void* firstChunk;        // the first chunk ever allocated
  void* spareChunks;       // unused chunks kept for reuse
  int32_t guaranteedElts;
  uint8_t* permChunk;      // guaranteedElts elements, used first
  void* hintChunk;         // the chunk that last held a released element
  void* freeList;
  uint8_t* nextFresh;      // next never-used element of the current chunk
  uint8_t* chunkEnd;
  size_t chunkBytes;       // eltSize * eltsPerChunk
};

constexpr uint32_t kZQPoolFootprint = 0xABADFACE;

// `eltsPerChunk` 0 or -1 picks 2172 / eltSize; `maxElts` 0 or -1 means no
// limit. Bad arguments raise kZQErrBadParameter; no memory raises
// kZQErrPoolExhausted.
ZQPoolRec* _os_newZQPool(int32_t eltSize, int32_t eltsPerChunk, int32_t maxElts, int32_t guaranteedElts,
                         int32_t minElts);
// Raises kZQErrPoolExhausted when the chunk limit is reached or the heap is empty.
void* _os_newZQElement(ZQPoolRec* pool);
void os_freeZQElement(ZQPoolRec* pool, void* element);
void _os_freeZQPool(ZQPoolRec* pool, const char* file, int line);
