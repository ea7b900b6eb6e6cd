// FetchoraDctFuzz.h - what the download program's DCT fuzz targets share: a memory zone with a limit, a keep-every-marker procedure, and draining a decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace dctfuzz {

// Work memory above this is refused, as a small machine would.
constexpr size_t kBigZoneLimit = size_t{256} << 20;

inline void* LimitedAllocate(_t_ZQZoneRec*, size_t size) { return size > kBigZoneLimit ? nullptr : std::malloc(size); }
inline void* LimitedAllocateZeroed(_t_ZQZoneRec*, size_t count, size_t size) {
  return count * size > kBigZoneLimit ? nullptr : std::calloc(count, size);
}
inline void LimitedFree(_t_ZQZoneRec*, void* p) { std::free(p); }
inline void* LimitedReallocate(_t_ZQZoneRec*, void* p, size_t size) {
  return size > kBigZoneLimit ? nullptr : std::realloc(p, size);
}
inline void* NoAligned(_t_ZQZoneRec*, size_t, size_t) { return nullptr; }

// The zone the targets give the codec.
inline _t_ZQZoneRec* LimitedZone() {
  static const ZQZoneProcs procs = {LimitedAllocate,   LimitedAllocateZeroed, LimitedFree,
                                    LimitedAllocate,   LimitedAllocateZeroed, LimitedReallocate,
                                    LimitedReallocate, NoAligned,             NoAligned};
  static _t_ZQZoneRec zone = {&procs};
  return &zone;
}

// A keep-marker procedure that keeps every marker.
inline int KeepAll(const uint8_t*, int, long) { return 1; }

inline void FreeMarkers(DCTRawMarker* m) {
  while (m != nullptr) {
    DCTRawMarker* next = m->next;
    std::free(m);
    m = next;
  }
}

// Reads a decoding filter to its end.
inline void Drain(_t_ZQStmRec* filter) {
  uint8_t row[4096];
  while (filter->procs->fRead(row, 1, sizeof row, filter) == sizeof row) {
  }
}

}  // namespace dctfuzz
