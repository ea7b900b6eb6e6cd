//===- framework/support/CArray.h - Arrays of plain values ----------------===//
//
// CArray<T, Storage> is the framework's array of plain values over one of
// the block storage classes (small-object storage by default). Items are
// copied bytewise, so T must be trivially copyable; no constructors or
// destructors run. Counts, indexes and granularities are in items.
//
// Indexes must lie within the array; nothing checks them. Not synchronised.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_SUPPORT_CARRAY_H
#define FRAMEWORK_SUPPORT_CARRAY_H

#include <cstring>
#include <type_traits>

#include "framework/support/CBlock.h"
#include "framework/support/CException.h"
#include "framework/support/Memory.h"

namespace Tarvo {

template <class T, class Storage = CObjectBlock> class CArray : public Storage {
  static_assert(std::is_trivially_copyable_v<T>, "CArray items are copied bytewise");

public:
  // Construction
  CArray() = default;
  explicit CArray(unsigned long count) : Storage(Bytes(count), sizeof(T)) {}
  CArray(unsigned long count, unsigned long granularity)
      : Storage(Bytes(count), Bytes(granularity == 0 ? 1 : granularity)) {}
  CArray(unsigned long count, const T& value, unsigned long granularity)
      : Storage(0, Bytes(granularity == 0 ? 1 : granularity)) {
    Allocate(count, value);
  }
  CArray(const T* data, unsigned long offset, unsigned long count, unsigned long granularity)
      : Storage(0, Bytes(granularity == 0 ? 1 : granularity)) {
    Assign(data, offset, count);
  }
  CArray(const CArray&) = default;
  CArray& operator=(const CArray& other) {
    if (this != &other)
      Assign(other.Base(), 0, other.Count());
    return *this;
  }

  // Access
  unsigned long Count() const { return this->Size() / sizeof(T); }
  unsigned long Length() const { return Count(); }
  T* Base() { return static_cast<T*>(this->Data()); }
  const T* Base() const { return static_cast<const T*>(this->Data()); }
  T& operator[](unsigned long i) { return Base()[i]; }
  const T& operator[](unsigned long i) const { return Base()[i]; }
  T& Last() { return Base()[Count() - 1]; }
  const T& Last() const { return Base()[Count() - 1]; }
  T* begin() { return Base(); }
  T* end() { return Base() + Count(); }
  const T* begin() const { return Base(); }
  const T* end() const { return Base() + Count(); }

  // Sizing
  /// New items are undefined; existing ones are kept.
  void Resize(unsigned long count) { this->BaseAlloc(Bytes(count), true); }
  /// Contents undefined.
  void Allocate(unsigned long count) { this->BaseAlloc(Bytes(count), false); }
  void Allocate(unsigned long count, const T& value) {
    T v = value;
    this->BaseAlloc(Bytes(count), false);
    Fill(0, count, v);
  }
  /// Drops count items from the end, at most all.
  void Shrink(unsigned long count) { Resize(count >= Count() ? 0 : Count() - count); }

  // Editing
  void Insert(unsigned long index, const T& value) {
    T v = value; // value may live in this array
    unsigned long n = Count();
    Resize(n + 1);
    MoveData(Base() + index, Base() + index + 1, (n - index) * sizeof(T));
    Base()[index] = v;
  }
  void Append(const T& value) { Insert(Count(), value); }
  CArray& operator+=(const T& value) {
    Append(value);
    return *this;
  }
  void Remove(unsigned long index) { Extract(index); }
  T Extract(unsigned long index) {
    T v = Base()[index];
    unsigned long n = Count();
    MoveData(Base() + index + 1, Base() + index, (n - index - 1) * sizeof(T));
    Resize(n - 1);
    return v;
  }
  T Pop() { return Extract(Count() - 1); }
  void Fill(const T& value) { Fill(0, Count(), value); }
  void Fill(unsigned long index, unsigned long count, const T& value) {
    T v = value;
    for (unsigned long i = 0; i < count; ++i)
      Base()[index + i] = v;
  }
  /// Replaces the contents by count items from data + offset.
  void Assign(const T* data, unsigned long offset, unsigned long count) {
    CBlock::Assign(data, offset * sizeof(T), Bytes(count));
  }
  template <class OtherStorage>
  void Assign(const CArray<T, OtherStorage>& from, unsigned long offset, unsigned long count) {
    Assign(from.Base(), offset, count);
  }

  // Predicates
  template <class OtherStorage> bool Equals(const CArray<T, OtherStorage>& other) const {
    if (Count() != other.Count())
      return false;
    for (unsigned long i = 0; i < Count(); ++i)
      if (!(Base()[i] == other.Base()[i]))
        return false;
    return true;
  }

  // Searching (pointer arrays)
  bool Find(T value, unsigned long start,
            unsigned long& index) const requires std::is_pointer_v<T> {
    for (unsigned long i = start; i < Count(); ++i) {
      if (Base()[i] == value) {
        index = i;
        return true;
      }
    }
    return false;
  }
  /// Removes the first occurrence of value.
  bool RemoveItem(T value) requires std::is_pointer_v<T> {
    unsigned long index;
    if (!Find(value, 0, index))
      return false;
    Remove(index);
    return true;
  }

protected:
  static unsigned long Bytes(unsigned long count) {
    if (count > ~0UL / sizeof(T))
      throw CSystemError(kMemFullErr);
    return count * sizeof(T);
  }
};

/// An array of pointers that owns the objects where its operations say so.
template <class T, class Storage = CObjectBlock> class CList : public CArray<T*, Storage> {
  using Base_ = CArray<T*, Storage>;

public:
  CList() = default;
  CList(unsigned long count, unsigned long granularity) : Base_(count, granularity) {}
  CList(const CList&) = delete; // two lists would own the same objects
  CList& operator=(const CList&) = delete;

  /// Inserts item; when that fails, deletes item and rethrows.
  T* InsertOrDelete(unsigned long index, T* item) {
    try {
      this->Insert(index, item);
    } catch (...) {
      delete item;
      throw;
    }
    return item;
  }
  T* AppendOrDelete(T* item) { return InsertOrDelete(this->Count(), item); }

  /// Removes the pointer and deletes its object.
  void DeleteAndRemove(unsigned long index) { delete this->Extract(index); }
  /// Deletes the objects of a range, last first, leaving null slots.
  void Delete(unsigned long index, unsigned long count) {
    for (unsigned long i = count; i > 0; --i) {
      T*& slot = this->Base()[index + i - 1];
      delete slot;
      slot = nullptr;
    }
  }
  /// Deletes every object, then frees the storage.
  void DeleteAndRemoveAll() {
    Delete(0, this->Count());
    this->BaseFree();
  }
  /// Frees the storage without deleting the objects.
  void Clear() { this->BaseFree(); }
  void RemoveAll() { this->BaseFree(); }
};

} // namespace Tarvo

#endif
