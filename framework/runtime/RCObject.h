//===- framework/runtime/RCObject.h - Intrusive atomic reference counting -===//
//
// RCObject is the base of objects that several threads hold (jobs,
// directory enumerations, cache records); RCPtr<T> holds one reference.
// The count changes by atomic add with a full barrier in both directions
// and the thread whose release brings it to 0 deletes the object. A new
// object has count 0: it lives until the first RCPtr takes it and then
// until the last one lets go; an object never held by an RCPtr is not
// deleted by the counting.
//
// Only the count is atomic: the object's other state has its own locking,
// and one RCPtr value is not shared between threads (each holds a copy).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_RCOBJECT_H
#define FRAMEWORK_RUNTIME_RCOBJECT_H

#include <cstdint>

#include "platform/sys/PlatSys.h"

class RCObject {
public:
  virtual ~RCObject() = 0;

  int32_t RefCount() const { return __atomic_load_n(&fRefCount, __ATOMIC_ACQUIRE); }

protected:
  RCObject() = default;
  /// A copy is a new object: its count starts at 0.
  RCObject(const RCObject&) : RCObject() {}
  RCObject& operator=(const RCObject&) { return *this; }

  /// Free for the counted class's own use; the counting never touches it.
  bool fRCFlag = false;

private:
  friend class RCPtrBase;
  int32_t fRefCount = 0;
};

inline RCObject::~RCObject() = default;

class RCPtrBase {
public:
  RCPtrBase() = default;
  ~RCPtrBase() { ClearBase(); }

  /// Adds a reference to the held object, if any.
  void CountIt() {
    if (fObject != nullptr)
      plat::sys::AtomicAdd32Barrier(1, &fObject->fRefCount);
  }
  /// Drops the reference (deleting the object at 0) and holds nothing.
  void ClearBase() {
    RCObject* object = fObject;
    fObject = nullptr;
    if (object != nullptr && plat::sys::AtomicAdd32Barrier(-1, &object->fRefCount) == 0)
      delete object;
  }
  /// Holds object instead; nothing when it is already held.
  void ResetBase(RCObject* object) {
    if (object == fObject)
      return;
    ClearBase();
    fObject = object;
    CountIt();
  }

  RCObject* GetBase() const { return fObject; }

  /// A process-wide empty pointer.
  static const RCPtrBase sNull;

protected:
  RCPtrBase(const RCPtrBase& other) : fObject(other.fObject) { CountIt(); }
  RCPtrBase& operator=(const RCPtrBase& other) {
    ResetBase(other.fObject);
    return *this;
  }

  RCObject* fObject = nullptr;
};

template <class T, class Base = RCObject> class RCPtr : public RCPtrBase {
public:
  RCPtr() = default;
  RCPtr(T* object) { ResetBase(static_cast<Base*>(object)); }
  RCPtr(const RCPtr& other) = default;
  RCPtr& operator=(const RCPtr& other) = default;
  RCPtr& operator=(T* object) {
    ResetBase(static_cast<Base*>(object));
    return *this;
  }

  T* get() const { return static_cast<T*>(static_cast<Base*>(fObject)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return fObject != nullptr; }
  friend bool operator==(const RCPtr& a, const RCPtr& b) { return a.fObject == b.fObject; }
};

#endif
