//===- formats/handlers/ScratchMem.h - Per-thread scratch memory ----------===//
//
// Short-lived work buffers whose lifetimes nest inside one call (a row
// buffer, an uncompressed thumbnail strip). Every thread gets its own fixed
// scratch area of kNumberOfScratchBuffers MiB, made on its first request
// and freed when the thread ends; it is used as a stack. StScratchBuffer is
// the scoped buffer over it: it takes its memory from the calling thread's
// area when there is room and from the framework allocator otherwise.
//
// Scratch buffers of one thread are released in the reverse order of their
// creation (scoped buffers nested in calls guarantee it): releasing one
// also releases every scratch buffer taken after it. No locks: a thread
// only ever touches its own area.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_SCRATCHMEM_H
#define FORMATS_HANDLERS_SCRATCHMEM_H

#include <cstdint>

#include "framework/support/CBlock.h"

namespace Velmira {

/// The calling thread's scratch area: a stack of bytes with 16-byte steps.
class ScratchMem {
public:
  ScratchMem();
  ScratchMem(const ScratchMem&) = delete;
  ScratchMem& operator=(const ScratchMem&) = delete;

  /// Takes size bytes from the top of the area (the top moves by size
  /// rounded up to 16); throws the scratch-memory CError when the free
  /// space is smaller than size.
  void* AllocStackBlockPtr(unsigned long size);
  /// (limit − top) rounded down to a multiple of 16.
  uint64_t FreeSpace() const { return uint64_t(limit - top) & ~uint64_t(15); }
  /// Moves the top back to p, which a live buffer of this area returned.
  void Release(uint8_t* p) { top = p; }

  uint8_t* Base() const { return base; }
  uint8_t* Top() const { return top; }

private:
  Tarvo::CMemoryBlock block;
  uint8_t* base;
  uint8_t* limit;
  uint8_t* top;
};

/// The calling thread's scratch area, made on first use.
ScratchMem& GetScratchMem();

/// A scoped work buffer: scratch memory when the thread's area has room,
/// the framework allocator otherwise. Its bytes are not cleared.
class StScratchBuffer {
public:
  /// Megabytes of every thread's scratch area.
  static constexpr unsigned long kNumberOfScratchBuffers = 2;

  explicit StScratchBuffer(unsigned long size);
  StScratchBuffer(const StScratchBuffer&) = delete;
  StScratchBuffer& operator=(const StScratchBuffer&) = delete;
  ~StScratchBuffer();

  /// Null for a request of 0 bytes.
  void* Get() const { return buffer; }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(buffer); }
  bool OnHeap() const { return onHeap; }
  uint32_t Size() const { return size; }

private:
  bool onHeap = false;
  void* buffer = nullptr;
  uint32_t size = 0;
};

} // namespace Velmira

#endif
