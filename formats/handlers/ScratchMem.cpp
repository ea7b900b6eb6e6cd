//===- formats/handlers/ScratchMem.cpp - Per-thread scratch memory --------===//
#include "formats/handlers/ScratchMem.h"

#include <memory>

#include "framework/runtime/CError.h"
#include "framework/support/Memory.h"

namespace Velmira {

namespace {

// Serves short-lived buffers from a per-thread stack of bytes, made on the thread's first non-zero
// request, and turns to the framework allocator when that stack lacks room. The buffer remembers
// which source it used, so its destructor gives the memory back to the same one.
constexpr unsigned long kScratchBytes = StScratchBuffer::kNumberOfScratchBuffers * 1024ul * 1024ul;

// Each thread's area, freed when the thread ends.
thread_local std::unique_ptr<ScratchMem> scratchMemory;

} // namespace

ScratchMem::ScratchMem() : block(kScratchBytes) {
  base = static_cast<uint8_t*>(block.Data());
  limit = base + block.Size();
  top = base;
}

void* ScratchMem::AllocStackBlockPtr(unsigned long size) {
  if (FreeSpace() < size)
    throw Tarvo::CError(
        "$$$/Kelvra/AlertText/ScratchBuffers/NoScratch=There is not enough scratch memory available.", false, true);
  uint8_t* p = top;
  // A request for 20 bytes moves the top by 32. FreeSpace is itself a multiple of 16, so the
  // rounded step cannot pass limit.
  top += (uint64_t(size) + 15) & ~uint64_t(15);
  return p;
}

ScratchMem& GetScratchMem() {
  if (!scratchMemory)
    scratchMemory = std::make_unique<ScratchMem>();
  return *scratchMemory;
}

StScratchBuffer::StScratchBuffer(unsigned long requested) : size(uint32_t(requested)) {
  if (requested == 0)
    return;
  ScratchMem& scratch = GetScratchMem();
  // Asking first keeps AllocStackBlockPtr from throwing here.
  if (scratch.FreeSpace() >= requested) {
    buffer = scratch.AllocStackBlockPtr(requested);
  } else {
    buffer = Tarvo::MemAlloc(requested, false);
    onHeap = true;
  }
}

StScratchBuffer::~StScratchBuffer() {
  if (!buffer)
    return;
  if (onHeap)
    Tarvo::MemFree(buffer);
  else
    GetScratchMem().Release(static_cast<uint8_t*>(buffer));
}

} // namespace Velmira
