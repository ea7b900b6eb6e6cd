//===- framework/runtime/Memory.cpp - Allocation families -----------------===//
#include "framework/support/Memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "framework/runtime/CObjectHeap.h"
#include "framework/support/CException.h"
#include "platform/sys/PlatSys.h"

namespace Tarvo {
namespace {

void* CAlloc(unsigned long size, bool clear) {
  void* p = clear ? std::calloc(size, 1) : std::malloc(size);
  // For a size of 0 the C library may answer null without having failed, so null is an error only
  // for other sizes and callers asking for 0 bytes may receive it.
  if (size != 0)
    RSThrowNull(p);
  return p;
}

void* CResize(void* p, unsigned long size) {
  // A realloc that fails leaves p as it was, so after the throw the caller still owns the old
  // block, and WithRetry can pass the same p again.
  void* q = std::realloc(p, size);
  if (size != 0)
    RSThrowNull(q);
  return q;
}

std::atomic<MemoryNeededProc> gMemoryNeeded{nullptr};

// One more try after the virtual heap (when it exists) gave memory back.
template <class Alloc> auto WithRetry(unsigned long size, Alloc alloc) -> decltype(alloc()) {
  // Read once, so the test for null and the call below use the same procedure even if another
  // thread replaces it meanwhile. The acquire pairs with the release in SetMemoryNeededProc.
  MemoryNeededProc giveBack = gMemoryNeeded.load(std::memory_order_acquire);
  if (giveBack == nullptr)
    return alloc();
  try {
    return alloc();
  } catch (const CSystemError&) {
    // When nothing could be given back, the first error goes on to the caller. Exceptions of other
    // types are not caught and cause no second try.
    if (!giveBack(size))
      throw;
  }
  // This try lies outside the handler, so a failure here reaches the caller: there are at most two
  // attempts.
  return alloc();
}

} // namespace

void SetMemoryNeededProc(MemoryNeededProc proc) {
  gMemoryNeeded.store(proc, std::memory_order_release);
}

void* OSRawAlloc(unsigned long size, bool clear) { return CAlloc(size, clear); }
void* RawAlloc(unsigned long size, bool clear) {
  return WithRetry(size, [&] { return OSRawAlloc(size, clear); });
}
void RawFree(void* p) { std::free(p); }

void* OSMemAlloc(unsigned long size, bool clear) { return CAlloc(size, clear); }
void* OSMemResize(void* p, unsigned long size) { return CResize(p, size); }
void OSMemFree(void* p) { std::free(p); }
void* MemAlloc(unsigned long size, bool clear) {
  return WithRetry(size, [&] { return OSMemAlloc(size, clear); });
}
// A null p starts a new block, whose bytes are not cleared.
void* MemResize(void* p, unsigned long size) {
  if (p == nullptr)
    return MemAlloc(size, false);
  return WithRetry(size, [&] { return OSMemResize(p, size); });
}
void* MemReallocate(void* p, unsigned long size) { return MemResize(p, size); }
void MemFree(void* p) { std::free(p); }

void* OSPtrAlloc(unsigned long size, bool clear) { return CAlloc(size, clear); }
void* OSPtrResize(void* p, unsigned long size) { return CResize(p, size); }
void* PtrAlloc(unsigned long size, bool clear) {
  return WithRetry(size, [&] { return OSPtrAlloc(size, clear); });
}
void* PtrResize(void* p, unsigned long size) {
  if (p == nullptr)
    return PtrAlloc(size, false);
  unsigned long current = PtrSize(p);
  if (current == size)
    return p;
  // Shrinking skips the retry. From a current size of 100, a request for 40 goes straight to
  // OSPtrResize, while one for 200 may ask for memory back and try again.
  if (size < current)
    return OSPtrResize(p, size);
  return WithRetry(size, [&] { return OSPtrResize(p, size); });
}
void* PtrReallocate(void* p, unsigned long size) { return PtrResize(p, size); }
void PtrFree(void* p) { std::free(p); }
unsigned long PtrSize(const void* p) { return plat::GetPtrSize(p); }

plat::Handle OSHandleAlloc(unsigned long size) {
  plat::Handle h = plat::NewHandle(size);
  // Unlike in CAlloc, the result is checked for a size of 0 too.
  RSThrowMemNull(h);
  return h;
}
plat::Handle HandleAlloc(unsigned long size) {
  return WithRetry(size, [&] { return OSHandleAlloc(size); });
}
unsigned long HandleSize(plat::Handle h) { return h == nullptr ? 0 : plat::GetHandleSize(h); }
void HandleFree(plat::Handle h) { plat::DisposeHandle(h); }

void ObjOpen() { ObjectHeap().Open(); }
void* ObjAlloc(unsigned long size) { return ObjectHeap().Allocate(size); }
void* ObjReallocate(void* p, unsigned long oldSize, unsigned long newSize) {
  return ObjectHeap().Reallocate(p, oldSize, newSize);
}
void* ObjResize(void* p, unsigned long oldSize, unsigned long newSize) {
  return ObjectHeap().Resize(p, oldSize, newSize);
}
// The caller must remember the block's size and hand it back, as the object heap is given it on
// each free and resize.
void ObjFree(void* p, unsigned long size) { ObjectHeap().Free(p, size); }

// The source comes first, the reverse of memcpy and memmove. A length of 0 returns before either
// pointer is used.
void MoveData(const void* from, void* to, unsigned long length) {
  if (length == 0 || from == to)
    return;
  // The limit must not exceed the size of tmp. All the bytes are read before one is written, so
  // moving 8 bytes from p to p + 2 keeps them intact.
  if (length <= 10) {
    // Through a register-sized buffer: safe for overlap in either direction.
    unsigned char tmp[10];
    std::memcpy(tmp, from, length);
    std::memcpy(to, tmp, length);
    return;
  }
  std::memmove(to, from, length);
}

uint64_t GetPhysicalRAM() { return plat::sys::PhysicalMemory(); }

} // namespace Tarvo
