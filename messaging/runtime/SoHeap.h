//===- messaging/runtime/SoHeap.h - Allocation base of the messaging layer -===//
//
// Every object of the messaging runtime is allocated with the C library's
// malloc and given back with free, never with the script core's heap, and
// so are the raw buffers of its strings, vectors, mutexes and conditions.
// A failed allocation of an object throws std::bad_alloc, which a thread
// body turns into its result -28.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_SOHEAP_H
#define MESSAGING_RUNTIME_SOHEAP_H

#include <cstddef>
#include <cstdlib>
#include <new>

namespace NbObjects {

class SoHeap {
public:
  virtual ~SoHeap() = default;

  static void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
      throw std::bad_alloc();
    return p;
  }
  static void operator delete(void* p) noexcept { std::free(p); }

  /// A raw buffer; throws std::bad_alloc when the C library has no memory.
  static void* allocate(std::size_t size) { return operator new(size); }
  /// Gives a raw buffer back; nothing for null.
  static void release(void* p) noexcept { std::free(p); }
};

} // namespace NbObjects

#endif
