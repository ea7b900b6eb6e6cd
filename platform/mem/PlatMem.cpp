//===- platform/mem/PlatMem.cpp - Handles over the C allocator ------------===//
#include "platform/mem/PlatMem.h"

#include <cstdlib>
#include <malloc.h>

namespace plat {
namespace {

// The master pointer comes first so that the record's address is the handle.
struct HandleRecord {
  char* data;
  std::size_t size;
};

thread_local int16_t tMemError = 0;

} // namespace

Handle NewHandle(std::size_t size) {
  auto* rec = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
  // Never a null master pointer, even for an empty handle.
  char* data = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  if (rec == nullptr || data == nullptr) {
    std::free(rec);
    std::free(data);
    tMemError = kMemFullErr;
    return nullptr;
  }
  rec->data = data;
  rec->size = size;
  tMemError = 0;
  return &rec->data;
}

std::size_t GetHandleSize(Handle h) {
  if (h == nullptr) {
    tMemError = kNilHandleErr;
    return 0;
  }
  tMemError = 0;
  return reinterpret_cast<HandleRecord*>(h)->size;
}

void DisposeHandle(Handle h) {
  if (h == nullptr)
    return;
  auto* rec = reinterpret_cast<HandleRecord*>(h);
  std::free(rec->data);
  std::free(rec);
  tMemError = 0;
}

int16_t MemError() { return tMemError; }

std::size_t GetPtrSize(const void* p) {
  return p == nullptr ? 0 : ::malloc_usable_size(const_cast<void*>(p));
}

} // namespace plat
