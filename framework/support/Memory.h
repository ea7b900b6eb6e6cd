//===- framework/support/Memory.h - Allocation families -------------------===//
//
// The framework never calls the C allocator directly: it allocates through
// these families. Each "OS" function calls the system once and turns a null
// answer for a non-zero size into the memory-full error (CSystemError -108).
// The plain functions add one retry: when the tiled virtual heap exists, a
// failed request asks it to give memory back and tries once more; a second
// failure propagates. Every failure leaves the caller's data as it was.
// The heap lies above the allocator: it hands its give-back procedure down
// through SetMemoryNeededProc.
//
// A size of 0 goes to the C allocator as it is; its answer (possibly null)
// is returned without an error.
//
// All functions may be called from any thread. They are implemented in the
// runtime (framework/runtime/Memory.cpp), beside the object heap that the
// Obj family allocates from.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_SUPPORT_MEMORY_H
#define FRAMEWORK_SUPPORT_MEMORY_H

#include <cstdint>

#include "platform/mem/PlatMem.h"

namespace Tarvo {

/// Asks for at least size bytes back before a failed request is tried
/// again; false when there was nobody to give them (the request fails then).
using MemoryNeededProc = bool (*)(unsigned long size);
/// The procedure of the plain families' one retry; null (the start) means
/// no retry.
void SetMemoryNeededProc(MemoryNeededProc proc);

// Raw blocks --------------------------------------------------------------
void* OSRawAlloc(unsigned long size, bool clear);
void* RawAlloc(unsigned long size, bool clear);
void RawFree(void* p);

// Memory blocks -----------------------------------------------------------
void* OSMemAlloc(unsigned long size, bool clear);
void* OSMemResize(void* p, unsigned long size);
void OSMemFree(void* p);
void* MemAlloc(unsigned long size, bool clear);
/// A null p is MemAlloc(size, false).
void* MemResize(void* p, unsigned long size);
void* MemReallocate(void* p, unsigned long size);
void MemFree(void* p);

// Pointers ----------------------------------------------------------------
void* OSPtrAlloc(unsigned long size, bool clear);
void* OSPtrResize(void* p, unsigned long size);
void* PtrAlloc(unsigned long size, bool clear);
/// A null p is PtrAlloc(size, false); a block already of that size (as the
/// allocator reports it) is answered unchanged; shrinking is one plain
/// resize, growing follows the retry rule.
void* PtrResize(void* p, unsigned long size);
void* PtrReallocate(void* p, unsigned long size);
void PtrFree(void* p);
/// The block's size as the allocator reports it (at least what was asked).
unsigned long PtrSize(const void* p);

// Handles -----------------------------------------------------------------
plat::Handle OSHandleAlloc(unsigned long size);
plat::Handle HandleAlloc(unsigned long size);
unsigned long HandleSize(plat::Handle h);
void HandleFree(plat::Handle h);

// Small objects (the process's object heap) ---------------------------------
void ObjOpen();
void* ObjAlloc(unsigned long size);
/// The contents are NOT kept when a new block is needed.
void* ObjReallocate(void* p, unsigned long oldSize, unsigned long newSize);
/// Keeps min(oldSize, newSize) bytes when a new block is needed.
void* ObjResize(void* p, unsigned long oldSize, unsigned long newSize);
void ObjFree(void* p, unsigned long size);

// Helpers -----------------------------------------------------------------

/// Copies length bytes with memmove's meaning (overlap-safe both ways).
void MoveData(const void* from, void* to, unsigned long length);

/// Bytes of physical memory; 0 when the system cannot tell. 64 bits wide:
/// a 32-bit answer would wrap on machines with 4 GiB or more.
uint64_t GetPhysicalRAM();

} // namespace Tarvo

#endif
