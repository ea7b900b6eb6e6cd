//===- messaging/runtime/SoVector.cpp -------------------------------------===//
#include "messaging/runtime/SoVector.h"

#include <cstring>

namespace NbObjects {

// Stores untyped pointers in one array: append moves them to a block 32 slots larger when the
// array is full, and both removals shift the later slots down, so the order is kept and slots 0 to
// count - 1 have no gaps.
SoVectorBase::SoVectorBase() {
  data = static_cast<void**>(allocate(32 * sizeof(void*)));
  capacity = 32;
}

SoVectorBase::~SoVectorBase() { release(data); }

void SoVectorBase::append(void* element) {
  if (count == capacity) {
    const int64_t grown = int64_t(count) + 32;
    if (grown > INT32_MAX / int64_t(sizeof(void*)))
      throw std::bad_alloc();
    // Allocated before the old array goes, so a throw leaves the vector as it was.
    auto** array = static_cast<void**>(allocate(static_cast<std::size_t>(grown) * sizeof(void*)));
    if (count > 0)
      std::memcpy(array, data, static_cast<std::size_t>(count) * sizeof(void*));
    release(data);
    data = array;
    capacity = static_cast<int32_t>(grown);
  }
  data[count++] = element;
}

void SoVectorBase::remove(const void* element) {
  for (int32_t i = 0; i < count; ++i)
    if (data[i] == element) {
      removeAt(i);
      return;
    }
}

void* SoVectorBase::removeAt(int index) {
  if (index < 0 || index >= count)
    return nullptr;
  void* element = data[index];
  std::memmove(data + index, data + index + 1, static_cast<std::size_t>(count - index - 1) * sizeof(void*));
  --count;
  return element;
}

} // namespace NbObjects
