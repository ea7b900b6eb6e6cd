//===- messaging/runtime/SoVector.h - The messaging layer's pointer vector -===//
//
// An untyped vector of element pointers that grows 32 slots at a time and
// never owns its elements: destroying it frees only the array, and whoever
// puts an element in deletes it. Other code reads data and count directly
// and indexes data for 0 <= i < count. SoVector<T> is the typed veneer.
//
// Not locked: a vector that several threads reach belongs to a lockable
// object and is touched under its lock.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_SOVECTOR_H
#define MESSAGING_RUNTIME_SOVECTOR_H

#include <cstdint>

#include "messaging/runtime/SoHeap.h"

namespace NbObjects {

class SoVectorBase : public SoHeap {
public:
  void** data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  /// count 0, capacity 32.
  SoVectorBase();
  ~SoVectorBase() override;
  SoVectorBase(const SoVectorBase&) = delete;
  SoVectorBase& operator=(const SoVectorBase&) = delete;

  /// Adds element at index count.
  void append(void* element);
  /// Removes the first slot equal to element; nothing when it is absent.
  void remove(const void* element);
  /// Removes and answers the element at index; null for an index out of range.
  void* removeAt(int index);
};

template <typename T>
class SoVector : public SoVectorBase {
public:
  void append(T* element) { SoVectorBase::append(element); }
  void remove(const T* element) { SoVectorBase::remove(element); }
  T* removeAt(int index) { return static_cast<T*>(SoVectorBase::removeAt(index)); }
  /// The element at index, null out of range.
  T* at(int index) const { return index >= 0 && index < count ? static_cast<T*>(data[index]) : nullptr; }
  T* operator[](int index) const { return static_cast<T*>(data[index]); }
  int size() const { return count; }
  bool isEmpty() const { return count == 0; }
};

} // namespace NbObjects

#endif
