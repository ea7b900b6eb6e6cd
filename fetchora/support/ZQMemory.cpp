// Support layer: memory zones, heap wrappers and null-safe string functions.
#include "fetchora/support/ZQMemory.h"

#include <cstdlib>
#include <cstring>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"

_t_ZQZoneRec* sysZQZone = nullptr;

namespace {

void* HeapAllocate(_t_ZQZoneRec*, size_t size) { return std::malloc(size); }
void* HeapAllocateZeroed(_t_ZQZoneRec*, size_t count, size_t size) { return std::calloc(count, size); }
void HeapFree(_t_ZQZoneRec*, void* block) { std::free(block); }
void* HeapReallocate(_t_ZQZoneRec*, void* block, size_t size) { return std::realloc(block, size); }
void* HeapNoAligned(_t_ZQZoneRec*, size_t, size_t) { return nullptr; }

const ZQZoneProcs kHeapZoneProcs = {
    HeapAllocate,   HeapAllocateZeroed, HeapFree,      HeapAllocate,  HeapAllocateZeroed,
    HeapReallocate, HeapReallocate,     HeapNoAligned, HeapNoAligned,
};

_t_ZQZoneRec sHeapZone = {&kHeapZoneProcs};

}  // namespace

_t_ZQZoneRec* PtZQHeapZone() { return &sHeapZone; }

void ZQZoneInitialize(_t_ZQZoneRec* zone) {
  ZQAssert(sysZQZone == nullptr || sysZQZone == zone, "(sysZQZone == NULL) || (sysZQZone == zone)");
  sysZQZone = zone;
}

void* _os_malloc(size_t size) { return std::malloc(size); }
void* _os_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* _os_realloc(void* block, size_t size) { return std::realloc(block, size); }
void _os_free(void* block) { std::free(block); }

void* _os_sureMalloc(size_t size, const char*, int) {
  void* p = std::malloc(size);
  if (p == nullptr) ZQRaise(kZQErrOutOfMemory);
  return p;
}

void* _os_sureRealloc(void* block, size_t size, const char*, int) {
  void* p = std::realloc(block, size);
  if (p == nullptr) ZQRaise(kZQErrOutOfMemory);
  return p;
}

void* _os_sureCalloc(size_t count, size_t size, const char*, int) {
  void* p = std::calloc(count, size);
  if (p == nullptr) ZQRaise(kZQErrOutOfMemory);
  return p;
}

size_t ZQstrlen(const char* s) { return s != nullptr ? std::strlen(s) : 0; }

char* ZQstrcpy(char* dst, const char* src) {
  if (dst != nullptr && src != nullptr) std::strcpy(dst, src);
  return dst;
}

int ZQstrcmp(const char* a, const char* b) {
  if (a == nullptr) return 0;
  if (b == nullptr) return 1;
  return std::strcmp(a, b);
}

void ZQmemclear(void* p, size_t n) {
  if (p != nullptr) std::memset(p, 0, n);
}

void* ZQmemmove(void* dst, const void* src, size_t n) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) return std::memset(dst, 0, n);
  return std::memmove(dst, src, n);
}

void* ZQmemcpy(void* dst, const void* src, size_t n) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) return std::memset(dst, 0, n);
  return std::memcpy(dst, src, n);
}
