//===- framework/runtime/CObjectHeap.cpp - The small-object heap ----------===//
#include "framework/runtime/CObjectHeap.h"

#include <algorithm>
#include <cstring>

#include "framework/runtime/FrameworkStatics.h"
#include "framework/support/Memory.h"

namespace Tarvo {

CObjectHeap::~CObjectHeap() { Close(); }

void CObjectHeap::Open() {
  CMutexLocker guard(fLock);
  fOpened = true;
}

void CObjectHeap::Close() {
  CMutexLocker guard(fLock);
  fOpened = false;
}

bool CObjectHeap::IsOpen() const {
  CMutexLocker guard(fLock);
  return fOpened;
}

void* CObjectHeap::Allocate(unsigned long size) { return RawAlloc(ChunkSize(size), false); }

void CObjectHeap::Free(void* p, unsigned long) {
  if (p != nullptr)
    RawFree(p);
}

void* CObjectHeap::Reallocate(void* p, unsigned long oldSize, unsigned long newSize) {
  if (p == nullptr)
    return Allocate(newSize);
  if (ChunkSize(oldSize) == ChunkSize(newSize))
    return p;
  void* q = Allocate(newSize);
  Free(p, oldSize);
  return q;
}

void* CObjectHeap::Resize(void* p, unsigned long oldSize, unsigned long newSize) {
  if (p == nullptr)
    return Allocate(newSize);
  if (ChunkSize(oldSize) == ChunkSize(newSize))
    return p;
  void* q = Allocate(newSize);
  std::memcpy(q, p, std::min(oldSize, newSize));
  Free(p, oldSize);
  return q;
}

CObjectHeap& ObjectHeap() {
  // The diagnostics exist before the heap, so they outlive it at exit.
  [[maybe_unused]] static const bool diagnostics = (MemoryTracker(), true);
  static CObjectHeap heap;
  return heap;
}

} // namespace Tarvo
