//===- framework/runtime/HeapRoom.h - Room in a thread's heap, made ahead -===//
//
// The C library grows the heap of a thread other than the main one a page
// at a time, each page a system call. A thread about to make thousands of
// small objects (a listing's records and nodes) asks for the room they
// will take first: it is taken in large blocks and given back at once, and
// the last block stays, cut to a few bytes, so the room before it is not
// returned to the system but serves the thread's next allocations.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_HEAPROOM_H
#define FRAMEWORK_RUNTIME_HEAPROOM_H

#include <cstddef>

namespace Tarvo {

/// Gives the calling thread's heap room for about bytes more (at most
/// 256 MB); the few bytes kept from the last call on the thread are freed.
void MakeHeapRoom(size_t bytes);

} // namespace Tarvo

#endif
