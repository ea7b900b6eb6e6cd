//===- fetchora/ptplatform/public/includes/PtSmartPointer.h ---------------===//
//
// Intrusive reference counting of the download program.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTSMARTPOINTER_H
#define FETCHORA_PTPLATFORM_PTSMARTPOINTER_H

#include <atomic>
#include <cstddef>
#include <utility>

// Base of every reference-counted object. The count starts at 0 and changes
// only by atomic add; the release that takes it from 1 to 0 deletes the most
// derived object through the virtual destructor. Copying an object does not
// copy its count.
class PtSmartPointerBase {
public:
  PtSmartPointerBase() : refCount(0) {}
  PtSmartPointerBase(const PtSmartPointerBase&) : refCount(0) {}
  PtSmartPointerBase& operator=(const PtSmartPointerBase&) { return *this; }
  virtual ~PtSmartPointerBase() = default;

  // Takes one reference; returns the new count.
  int incRefCount() { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Drops one reference, deleting the object when it was the last; returns
  // the new count (0 after deletion).
  int decRefCount() {
    const int before = refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
      delete this;
      return 0;
    }
    return before - 1;
  }
  int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int> refCount;
};

// A pointer to a T derived from PtSmartPointerBase, null or holding one
// reference. One variable is not safe for concurrent assignment; copies of
// it may be used and released on different threads.
template <class T> class PtSmartPointer {
public:
  PtSmartPointer() : p_(nullptr) {}
  PtSmartPointer(T* p) : p_(p) { acquire(p_); }
  PtSmartPointer(const PtSmartPointer& other) : p_(other.p_) { acquire(p_); }
  PtSmartPointer(PtSmartPointer&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U> PtSmartPointer(const PtSmartPointer<U>& other) : p_(other.get()) {
    acquire(p_);
  }
  ~PtSmartPointer() { release(p_); }

  PtSmartPointer& operator=(T* p) {
    acquire(p);
    T* old = std::exchange(p_, p);
    release(old);
    return *this;
  }
  PtSmartPointer& operator=(const PtSmartPointer& other) {
    if (this != &other)
      *this = other.p_;
    return *this;
  }
  PtSmartPointer& operator=(PtSmartPointer&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      release(old);
    }
    return *this;
  }
  // Assigning the integer 0 releases the held object.
  PtSmartPointer& operator=(int) {
    release(std::exchange(p_, nullptr));
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  static void acquire(T* p) {
    if (p)
      p->incRefCount();
  }
  static void release(T* p) {
    if (p)
      p->decRefCount();
  }

  T* p_;
};

#endif
