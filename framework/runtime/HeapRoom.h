//===- framework/runtime/HeapRoom.h - Room in a thread's heap, made ahead -===//
//
// The C library grows the heap of a thread other than the main one a page
// at a time, each page a system call. A thread about to make thousands of
// small objects (a listing's records and nodes) asks for the room they
// will take first: it is taken in large blocks and given back at once, and
// the last block stays, cut to a few bytes, so the room before it is not
// returned to the system but serves the thread's next allocations. The
// pages of a large room are made by another thread while this one fills
// them, or, when asked, before the call returns, so that the objects made
// in it take no page fault each (a list given thousands of rows). Once the
// objects of such work are freed, their pages can be given back.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_HEAPROOM_H
#define FRAMEWORK_RUNTIME_HEAPROOM_H

#include <cstddef>

namespace Tarvo {

/// When the room's pages are made: Ahead, by a thread of their own while
/// the caller fills the room, for a room of 4 MB or more (a smaller one's
/// pages are made where they are first written); Present, before the call
/// returns, whatever its size.
enum class HeapPages { Ahead, Present };

/// Gives the calling thread's heap room for about bytes more (at most
/// 256 MB); the few bytes kept from the last call on the thread are freed.
/// Where the system cannot make pages ahead, the first writes fault them
/// in as before.
void MakeHeapRoom(size_t bytes, HeapPages pages = HeapPages::Ahead);

/// The bytes of the heap's blocks in use, as the C library counts them.
size_t HeapBytesInUse();

/// Gives the system back the whole pages of the heap's free blocks, those
/// between live blocks as well as at its top. The C library otherwise keeps
/// them resident for reuse (core start-up asks it to keep much at the top);
/// the blocks stay free for later allocations, whose first writes make
/// their pages again. The walk of the heap's free blocks, under the heap's
/// lock, runs on a thread of its own; a call while one runs does nothing.
void GiveBackFreeHeapPages();

} // namespace Tarvo

#endif
