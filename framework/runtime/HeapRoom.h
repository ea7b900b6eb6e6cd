//===- framework/runtime/HeapRoom.h - Room in a thread's heap, made ahead -===//
//
// The C library grows the heap of a thread other than the main one a page
// at a time, each page a system call. A thread about to make thousands of
// small objects (a listing's records and nodes) asks for the room they
// will take first: it is taken in large blocks and given back at once, and
// the last block stays, cut to a few bytes, so the room before it is not
// returned to the system but serves the thread's next allocations. The
// room's pages can be made present at once too, one call for each block,
// so that the objects made in it take no page fault each (a list given
// thousands of rows).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_HEAPROOM_H
#define FRAMEWORK_RUNTIME_HEAPROOM_H

#include <cstddef>

namespace Tarvo {

/// Whether the room's pages are made present as it is made, or by the
/// first write of each, as the system does otherwise.
enum class HeapPages { OnFirstWrite, Present };

/// Gives the calling thread's heap room for about bytes more (at most
/// 256 MB); the few bytes kept from the last call on the thread are freed.
/// Where the system cannot make the pages present, the first writes fault
/// them in as before.
void MakeHeapRoom(size_t bytes, HeapPages pages = HeapPages::OnFirstWrite);

} // namespace Tarvo

#endif
