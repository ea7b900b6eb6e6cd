//===- fetchora/ptplatform/public/includes/PtMutex.h ----------------------===//
//
// The download program's non-recursive mutex.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTMUTEX_H
#define FETCHORA_PTPLATFORM_PTMUTEX_H

#include <pthread.h>

// Exactly one POSIX mutex of the normal type. A thread must not lock a
// PtMutex it already holds. Every failing call throws PtExSystem with the
// call's result; users document their own lock order.
class PtMutex {
public:
  PtMutex();
  ~PtMutex();
  PtMutex(const PtMutex&) = delete;
  PtMutex& operator=(const PtMutex&) = delete;

  void lock();
  void unlock();

private:
  pthread_mutex_t mutex_;
};

// Holds a PtMutex for the life of a scope.
class PtMutexLocker {
public:
  explicit PtMutexLocker(PtMutex& m) : mutex_(m) { mutex_.lock(); }
  ~PtMutexLocker() { mutex_.unlock(); }
  PtMutexLocker(const PtMutexLocker&) = delete;
  PtMutexLocker& operator=(const PtMutexLocker&) = delete;

private:
  PtMutex& mutex_;
};

#endif
