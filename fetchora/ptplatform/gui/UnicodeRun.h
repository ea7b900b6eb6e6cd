//===- fetchora/ptplatform/gui/UnicodeRun.h -------------------------------===//
//
// Shared runs of bytes and UTF-16 units behind the string dictionary.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_UNICODERUN_H
#define FETCHORA_PTPLATFORM_GUI_UNICODERUN_H

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

namespace vantic_private {

// One UTF-16 code unit in native order.
struct UnicodeChar {
  static unsigned short ByteSwap(unsigned short u) {
    return static_cast<unsigned short>((u >> 8) | (u << 8));
  }
};

// A growable array that grows its capacity by half again (truncated) as often
// as a request needs, then moves its content into the new storage. T is a
// byte or a UTF-16 unit.
template <class T> class Buffer {
public:
  explicit Buffer(size_t capacity = 256)
      : data_(new T[capacity ? capacity : 1]), capacity_(capacity ? capacity : 1) {}

  T* Data() { return data_.get(); }
  const T* Data() const { return data_.get(); }
  size_t Count() const { return count_; }
  size_t Capacity() const { return capacity_; }

  void SetCount(size_t n) {
    Reserve(n);
    count_ = n;
  }
  void Clear() { count_ = 0; }
  void Append(T v) {
    Reserve(count_ + 1);
    data_[count_++] = v;
  }
  void Reserve(size_t need) {
    if (need <= capacity_)
      return;
    size_t cap = capacity_;
    while (cap < need) {
      const size_t grown = cap + cap / 2;
      cap = grown > cap ? grown : cap + 1;
    }
    std::unique_ptr<T[]> fresh(new T[cap]);
    if (count_)
      std::memcpy(fresh.get(), data_.get(), count_ * sizeof(T));
    data_ = std::move(fresh);
    capacity_ = cap;
  }

private:
  std::unique_ptr<T[]> data_;
  size_t capacity_;
  size_t count_ = 0;
};

// Base of the library's shared values. The count starts at 0; the release
// that takes it from 1 deletes the object. Counts change atomically because
// lookups may come from several threads.
class RefCountObj {
public:
  RefCountObj() : refCount_(0) {}
  RefCountObj(const RefCountObj&) = delete;
  RefCountObj& operator=(const RefCountObj&) = delete;
  virtual ~RefCountObj() = default;

  void AddReference() { refCount_.fetch_add(1, std::memory_order_relaxed); }
  void RemoveReference() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  int ReferenceCount() const { return refCount_.load(std::memory_order_relaxed); }

private:
  std::atomic<int> refCount_;
};

// A counted pointer to a RefCountObj subclass; never null once made.
template <class T> class RefCountPtr {
public:
  explicit RefCountPtr(T* p) : p_(p) { p_->AddReference(); }
  RefCountPtr(const RefCountPtr& other) : p_(other.p_) { p_->AddReference(); }
  ~RefCountPtr() { p_->RemoveReference(); }
  RefCountPtr& operator=(const RefCountPtr& other) {
    if (other.p_ != p_) {
      T* old = p_;
      p_ = other.p_;
      old->RemoveReference();
      p_->AddReference();
    }
    return *this;
  }

  T* operator->() const { return p_; }
  T* Get() const { return p_; }

private:
  T* p_;
};

// Its own copy of a run of bytes.
class ByteRunValue : public RefCountObj {
public:
  // Always makes a new value holding a copy; the flag has no effect.
  static ByteRunValue* FindOrMake(const void* bytes, size_t length, bool flag);

  size_t GetLength() const { return length_; }
  const unsigned char* GetData() const { return data_.get(); }

private:
  ByteRunValue(const void* bytes, size_t length);

  size_t length_;
  std::unique_ptr<unsigned char[]> data_;
};

// A shared run of bytes; copies share the value.
class ByteRun {
public:
  ByteRun(const void* bytes, size_t length)
      : value_(ByteRunValue::FindOrMake(bytes, length, false)) {}

  size_t GetLength() const { return value_->GetLength(); }
  const unsigned char* GetData() const { return value_->GetData(); }

protected:
  explicit ByteRun(ByteRunValue* shared) : value_(shared) {}

private:
  RefCountPtr<ByteRunValue> value_;
};

// A shared run of UTF-16 units in native order. The default run is the
// process-wide empty run, shared by every empty string.
class UnicodeRun : public ByteRun {
public:
  UnicodeRun();
  UnicodeRun(const unsigned short* units, size_t count) : ByteRun(units, count * 2) {}
  // From raw bytes; an odd last byte is kept but is no unit.
  UnicodeRun(const unsigned char* bytes, size_t byteCount) : ByteRun(bytes, byteCount) {}

  size_t GetLength() const { return ByteRun::GetLength() / 2; }
  // Native-order units; the bytes are copied into storage from new[], which
  // is aligned for them. Null for the empty run.
  const unsigned short* GetData() const {
    return reinterpret_cast<const unsigned short*>(ByteRun::GetData());
  }

private:
  static ByteRunValue* EmptyRunInstance();
};

// The private string handed out by lookups.
class ZString : public UnicodeRun {
public:
  ZString() = default;
  explicit ZString(const UnicodeRun& run) : UnicodeRun(run) {}

  // Units plus one for the terminator.
  size_t BackDoorGetUnicodeSize() const { return GetLength() + 1; }
  // Copies what fits of the text into destination and terminates it. In
  // strict mode a destination too small for the whole text raises
  // ZQErrException 'BUFF' after it was filled.
  void BackDoorGetUnicode(unsigned short* destination, size_t capacity, bool strict) const;
};

} // namespace vantic_private

#endif
