//===- messaging/runtime/SoLock.h - Per-object recursive locks ------------===//
//
// Every object of the messaging runtime that more than one thread reaches
// derives from SoLockable and so owns one recursive POSIX mutex: a thread
// that holds an object's lock may take it again (a port callback inside a
// pump on the thread that holds the stream's lock relies on this). All of
// these mutexes share one process-wide recursive attribute with a use
// count: SoLock::initialize adds a user, SoLock::terminate removes one, and
// the last user destroys it. Messaging start-up and shut-down each call
// them once more, so the attribute outlives every lock made in between.
//
// ObjectLock is the only way the runtime holds an object's lock for a
// scope; it unlocks on every exit, exceptions included. No lock order
// between objects is defined here: each user that takes two locks states
// its order (the messaging thread, then a messaging object).
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_SOLOCK_H
#define MESSAGING_RUNTIME_SOLOCK_H

#include <pthread.h>

#include "messaging/runtime/SoHeap.h"

namespace NbObjects {

class SoLock : public SoHeap {
public:
  class LockData : public SoHeap {
  public:
    pthread_mutex_t mutex;
  };

  /// Counts one more user of the shared attribute; 1 when this call made it.
  static int initialize();
  /// Counts one user fewer; 1 when this call destroyed the attribute.
  static int terminate();
  /// The shared recursive attribute (made on first use).
  static const pthread_mutexattr_t* sharedAttribute();

  SoLock();
  ~SoLock() override;
  SoLock(const SoLock&) = delete;
  SoLock& operator=(const SoLock&) = delete;

  int lock() { return pthread_mutex_lock(&lockData->mutex); }
  int unlock() { return pthread_mutex_unlock(&lockData->mutex); }

  LockData* lockData = nullptr;
};

class SoLockable : public SoHeap {
public:
  SoLockable() : lock(new SoLock) {}
  SoLockable(const SoLockable&) : SoHeap(), lock(new SoLock) {}
  SoLockable& operator=(const SoLockable&) { return *this; }
  ~SoLockable() override { delete lock; }

  SoLock* lock;
};

class ObjectLock : public SoHeap {
public:
  explicit ObjectLock(const SoLockable& target) : target(target) { target.lock->lock(); }
  ~ObjectLock() override { target.lock->unlock(); }
  ObjectLock(const ObjectLock&) = delete;
  ObjectLock& operator=(const ObjectLock&) = delete;

  const SoLockable& target;
};

} // namespace NbObjects

#endif
