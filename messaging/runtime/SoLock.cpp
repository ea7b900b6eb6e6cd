//===- messaging/runtime/SoLock.cpp ---------------------------------------===//
#include "messaging/runtime/SoLock.h"

#include <cstring>
#include <mutex>

namespace NbObjects {
namespace {

// Keeps one recursive mutex attribute alive for the process by counting its users: the SoLock
// constructor adds one and the destructor gives it up, and gAttributeLock guards the count and the
// attribute when first and last users meet on different threads.
std::mutex gAttributeLock;
pthread_mutexattr_t gAttribute;
int gUsers = 0;

} // namespace

int SoLock::initialize() {
  std::lock_guard<std::mutex> guard(gAttributeLock);
  if (gUsers++ > 0)
    return 0;
  pthread_mutexattr_init(&gAttribute);
  pthread_mutexattr_settype(&gAttribute, PTHREAD_MUTEX_RECURSIVE);
  return 1;
}

int SoLock::terminate() {
  std::lock_guard<std::mutex> guard(gAttributeLock);
  // Zero stays zero, so an extra call never drives the count negative.
  if (gUsers == 0 || --gUsers > 0)
    return 0;
  pthread_mutexattr_destroy(&gAttribute);
  return 1;
}

const pthread_mutexattr_t* SoLock::sharedAttribute() { return &gAttribute; }

SoLock::SoLock() {
  lockData = new LockData;
  std::memset(&lockData->mutex, 0, sizeof lockData->mutex);
  initialize();
  pthread_mutex_init(&lockData->mutex, &gAttribute);
}

SoLock::~SoLock() {
  pthread_mutex_destroy(&lockData->mutex);
  delete lockData;
  terminate();
}

} // namespace NbObjects
