//===- platform/mem/PlatMem.h - Memory Manager handles and pointer sizes --===//
//
// Relocatable "handles" as the framework's handle family expects them: a
// handle is the address of a master pointer to the bytes. On Linux nothing
// relocates, so a handle is a small heap record holding the data pointer
// and the size; the data pointer never moves while the size is unchanged.
//
// MemError keeps the result of the calling thread's last handle call:
// 0, or -108 (memFullErr) when memory ran out, or -109 (nilHandleErr) for a
// null handle given to GetHandleSize.
//
// GetPtrSize answers how many bytes the C allocator holds for a block it
// handed out (malloc_usable_size): at least what was asked for.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MEM_PLATMEM_H
#define PLATFORM_MEM_PLATMEM_H

#include <cstddef>
#include <cstdint>

namespace plat {

using Handle = char**;

constexpr int16_t kMemFullErr = -108;
constexpr int16_t kNilHandleErr = -109;

/// A new handle of size bytes (contents undefined); null when memory ran
/// out. A size of 0 gives a valid, empty handle.
Handle NewHandle(std::size_t size);
/// The handle's size in bytes; 0 for null.
std::size_t GetHandleSize(Handle h);
/// Frees the handle and its bytes; nothing for null.
void DisposeHandle(Handle h);
/// Result of the calling thread's last handle call.
int16_t MemError();

/// Bytes usable in a block from malloc/calloc/realloc; 0 for null.
std::size_t GetPtrSize(const void* p);

} // namespace plat

#endif
