//===- wendlin/support/HeapRoom.h - Heap room made ahead for many objects -===//
//
// A list given thousands of rows at once makes them one after another,
// each some objects that take new memory, and each new page of it costs a
// fault when first written. Asked for first, the room they will take is
// taken from the heap in large blocks, its pages made present by one call
// for each block, and given back at once: the rows then take it without a
// fault. The last block stays, cut to a few bytes, so that the room before
// it is not returned to the system first.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_HEAPROOM_H
#define WENDLIN_SUPPORT_HEAPROOM_H

#include <cstddef>

namespace Wendlin {

/// Room in the calling thread's heap for about bytes more (at most
/// 64 MB), its pages present; the few bytes the last call kept on the
/// thread are freed.
void MakeHeapRoom(std::size_t bytes);

} // namespace Wendlin

#endif
