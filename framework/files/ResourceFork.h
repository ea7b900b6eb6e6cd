//===- framework/files/ResourceFork.h - Reading one resource from a fork --===//
//
// Reads one resource (by type and id) out of a file's resource fork by
// parsing the classic fork layout itself, without a resource manager:
//
//   fork + 0   data section offset (4)     fork + 4   map offset (4)
//   map + 28   number of types - 1 (2), then per type: type (4), number
//              of resources - 1 (2), reference-list offset from map + 28 (2)
//   reference  id (2, signed), name offset (2), attributes (1) and data
//              offset from the data section (3), reserved (4)
//   data       length L (4), then L bytes
//
// Every number is big-endian. Every offset and length is checked against
// the bytes that remain in the fork before it is used; a fork that is too
// short, a type list or reference list that ends early, a missing type or
// id, a data length that runs past the end, a read error or a lack of
// memory all give null and nothing more.
//
// Resource data is returned as stored: Linux offers no per-type byte-order
// converters, so every type keeps the order the fork holds.
//
// Any thread may call these with its own fork; two threads must not share
// one open fork (the reads move its mark).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_RESOURCEFORK_H
#define FRAMEWORK_FILES_RESOURCEFORK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/PlatFS.h"
#include "platform/mem/PlatMem.h"

extern "C" {

/// The resource from an open resource fork (its fork number); null when
/// fork is -1 or on any failure. The caller disposes the handle
/// (plat::DisposeHandle).
plat::Handle Read1Resource(int16_t fork, uint32_t type, int16_t id);

/// Opens the file's resource fork for reading, reads the resource and
/// closes the fork in every case. A null file gives null.
plat::Handle ReadResource(const plat::fs::Ref* file, uint32_t type, int16_t id);

} // extern "C"

namespace Tarvo {

/// The same parse over fork bytes in memory: true with the resource's data
/// in out, false (out empty) when there is no such resource.
bool FindResourceInFork(const void* fork, std::size_t size, uint32_t type, int16_t id,
                        std::string& out);

} // namespace Tarvo

#endif
