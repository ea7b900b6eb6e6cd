//===- fetchora/ptplatform/linux/PtMutex.cpp ------------------------------===//
//
// The normal POSIX mutex behind PtMutex.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtException.h"

// Wraps a pthread mutex of the normal type and turns failing calls, except those in the
// destructor, into PtExSystem. The type is not recursive: a thread that locks it twice blocks
// itself.
PtMutex::PtMutex() {
  pthread_mutexattr_t attributes;
  int result = pthread_mutexattr_init(&attributes);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
  result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_NORMAL);
  if (result == 0)
    result = pthread_mutex_init(&mutex_, &attributes);
  // Runs whether or not the mutex was made, before the result is tested, so the throw below leaves
  // no attributes behind.
  pthread_mutexattr_destroy(&attributes);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
}

PtMutex::~PtMutex() { pthread_mutex_destroy(&mutex_); }

void PtMutex::lock() {
  const int result = pthread_mutex_lock(&mutex_);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
}

void PtMutex::unlock() {
  const int result = pthread_mutex_unlock(&mutex_);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
}
