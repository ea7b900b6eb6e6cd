// Support layer: memory zones, heap wrappers and null-safe string functions.
//
// A zone is a record whose first field points to a table of nine allocation
// procedures; `sysZQZone` is the layer's current zone, from which streams and
// path names are allocated. The download program's zone maps to the C heap.
#pragma once

#include <cstddef>

struct _t_ZQZoneRec;

struct ZQZoneProcs {
  void* (*allocate)(_t_ZQZoneRec* zone, size_t size);
  void* (*allocateZeroed)(_t_ZQZoneRec* zone, size_t count, size_t size);
  void (*free)(_t_ZQZoneRec* zone, void* block);
  void* (*sureAllocate)(_t_ZQZoneRec* zone, size_t size);
  void* (*sureAllocateZeroed)(_t_ZQZoneRec* zone, size_t count, size_t size);
  void* (*reallocate)(_t_ZQZoneRec* zone, void* block, size_t size);
  void* (*sureReallocate)(_t_ZQZoneRec* zone, void* block, size_t size);
  void* (*alignedAllocate)(_t_ZQZoneRec* zone, size_t alignment, size_t size);
  void* (*sureAlignedAllocate)(_t_ZQZoneRec* zone, size_t alignment, size_t size);
};

struct _t_ZQZoneRec {
  const ZQZoneProcs* procs;
};

extern _t_ZQZoneRec* sysZQZone;

// Makes `zone` the layer's zone; a second, different zone is an assertion
// failure. The zone stays installed after the layer shuts down.
void ZQZoneInitialize(_t_ZQZoneRec* zone);

// The download program's zone over the C heap: its sure forms behave exactly
// like the plain ones (they return null), and the aligned forms return null.
_t_ZQZoneRec* PtZQHeapZone();

// The C heap. The sure forms raise kZQErrOutOfMemory instead of returning
// null; `file` and `line` name the caller for diagnostics only.
void* _os_malloc(size_t size);
void* _os_calloc(size_t count, size_t size);
void* _os_realloc(void* block, size_t size);
void _os_free(void* block);
void* _os_sureMalloc(size_t size, const char* file, int line);
void* _os_sureRealloc(void* block, size_t size, const char* file, int line);
void* _os_sureCalloc(size_t count, size_t size, const char* file, int line);

#define os_sureMalloc(size) _os_sureMalloc((size), __FILE__, __LINE__)
#define os_sureRealloc(block, size) _os_sureRealloc((block), (size), __FILE__, __LINE__)
#define os_sureCalloc(count, size) _os_sureCalloc((count), (size), __FILE__, __LINE__)

// Null-safe strings and memory.
size_t ZQstrlen(const char* s);                   // 0 for null
char* ZQstrcpy(char* dst, const char* src);       // copies only when both are given
int ZQstrcmp(const char* a, const char* b);       // 0 when a is null; non-zero when only b is
void ZQmemclear(void* p, size_t n);               // nothing for null
void* ZQmemmove(void* dst, const void* src, size_t n);  // null dst: null; null src: zero-fills dst
void* ZQmemcpy(void* dst, const void* src, size_t n);   // as ZQmemmove, for non-overlapping blocks
