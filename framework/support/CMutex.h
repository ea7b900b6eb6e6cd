//===- framework/support/CMutex.h - Re-entrant lock and binary semaphore --===//
//
// CMutex is the framework's re-entrant lock: the thread that holds it may
// enter again, and each Enter needs its Leave. It has no time-out. Its
// region is built in place and cannot fail to exist, so Enter and Leave
// always lock; no failure path leaves shared state unguarded.
//
// CSemaphore is a binary semaphore that starts unsignalled: a second
// Signal before a Wait does not let two waits through.
//
// Both may be used from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_SUPPORT_CMUTEX_H
#define FRAMEWORK_SUPPORT_CMUTEX_H

#include "platform/thread/PlatThread.h"

namespace Tarvo {

class CMutex {
public:
  CMutex() = default;
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  /// Waits without limit for the lock.
  void Enter() { fRegion.Enter(); }
  void Leave() { fRegion.Leave(); }

private:
  plat::thread::CriticalRegion fRegion;
};

/// Holds a CMutex for the lifetime of a scope.
class CMutexLocker {
public:
  explicit CMutexLocker(CMutex& m) : fMutex(m) { fMutex.Enter(); }
  ~CMutexLocker() { fMutex.Leave(); }
  CMutexLocker(const CMutexLocker&) = delete;
  CMutexLocker& operator=(const CMutexLocker&) = delete;

private:
  CMutex& fMutex;
};

class CSemaphore {
public:
  CSemaphore() = default;
  CSemaphore(const CSemaphore&) = delete;
  CSemaphore& operator=(const CSemaphore&) = delete;

  /// Waits for the signal and takes it. A timeout of 0 waits without
  /// limit; a positive one is milliseconds, a negative one microseconds.
  /// True when signalled, false when the time ran out.
  bool Wait(int timeout);
  void Signal();

private:
  plat::thread::BinarySemaphore fSemaphore;
};

} // namespace Tarvo

#endif
