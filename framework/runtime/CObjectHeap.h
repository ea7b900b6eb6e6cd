//===- framework/runtime/CObjectHeap.h - The small-object heap ------------===//
//
// The process's one small-object heap. It rounds each request up to the
// framework's chunk size (a multiple of 4, at least 8 bytes) and serves it
// from the raw family. Blocks carry no header: whoever frees a block passes
// its size. Blocks stay valid across Open and Close.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_COBJECTHEAP_H
#define FRAMEWORK_RUNTIME_COBJECTHEAP_H

#include "framework/support/CMutex.h"

namespace Tarvo {

class CObjectHeap {
public:
  CObjectHeap() = default;
  ~CObjectHeap();
  CObjectHeap(const CObjectHeap&) = delete;
  CObjectHeap& operator=(const CObjectHeap&) = delete;

  /// The block size that serves a request of n bytes.
  /// A request too large to round answers the largest size, which no
  /// allocator serves.
  static constexpr unsigned long ChunkSize(unsigned long n) {
    if (n > ~0UL - 3)
      return ~0UL;
    unsigned long c = (n + 3) & ~3UL;
    return c < 8 ? 8 : c;
  }

  // Lifecycle
  void Open();
  void Close();
  bool IsOpen() const;

  // Allocation
  void* Allocate(unsigned long size);
  void Free(void* p, unsigned long size);
  /// A new block (contents not kept) unless both sizes share a chunk size.
  void* Reallocate(void* p, unsigned long oldSize, unsigned long newSize);
  /// As Reallocate, but min(oldSize, newSize) bytes move to the new block.
  void* Resize(void* p, unsigned long oldSize, unsigned long newSize);

private:
  mutable CMutex fLock; // guards the open flag
  bool fOpened = false;
};

/// The process's heap, made on first use and destroyed at exit.
CObjectHeap& ObjectHeap();

} // namespace Tarvo

#endif
