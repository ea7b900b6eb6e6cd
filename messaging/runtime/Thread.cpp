//===- messaging/runtime/Thread.cpp ---------------------------------------===//
#include "messaging/runtime/Thread.h"

#include <cstring>
#include <ctime>
#include <new>

namespace NbObjects {
namespace {

// Runs a Thread object's body on a POSIX thread, gated so that it cannot begin before start(). The
// constructor takes startMutex and creates the thread; entry() blocks on that mutex, then replaces
// it with a wake mutex and condition, calls onStart(), run() and onEnd(), and turns exceptions
// into status codes. The object's recursive lock guards the ThreadData pointers, which entry(),
// start() and stop() all touch.
template <typename T> T* MakeZeroed() {
  auto* p = static_cast<T*>(SoHeap::allocate(sizeof(T)));
  std::memset(p, 0, sizeof(T));
  return p;
}

} // namespace

ThreadData::~ThreadData() {
  // entry() and stop() null each pointer they have freed, so these tests keep it from being
  // destroyed twice.
  if (startMutex) {
    pthread_mutex_destroy(startMutex);
    release(startMutex);
  }
  if (wakeCondition) {
    pthread_cond_signal(wakeCondition);
    pthread_cond_destroy(wakeCondition);
    release(wakeCondition);
  }
  if (wakeMutex) {
    pthread_mutex_destroy(wakeMutex);
    release(wakeMutex);
  }
}

Thread::Thread() {
  // This extra use of the shared attribute lasts as long as the thread object; entry() makes
  // wakeMutex from it.
  SoLock::initialize();
  data = new ThreadData;
  data->startMutex = MakeZeroed<pthread_mutex_t>();
  pthread_mutex_init(data->startMutex, nullptr);
  if (pthread_mutex_lock(data->startMutex) != 0 || pthread_create(&handle, nullptr, &Thread::entry, this) != 0) {
    pthread_mutex_unlock(data->startMutex);
    pthread_mutex_destroy(data->startMutex);
    release(data->startMutex);
    data->startMutex = nullptr;
    status = 32;
  }
}

Thread::~Thread() {
  delete data;
  SoLock::terminate();
}

void* Thread::entry(void* object) {
  auto* self = static_cast<Thread*>(object);
  self->running = true;
  {
    // The creating thread holds the start mutex until start(); it also
    // reads the pointer, so it is cleared under the object's lock.
    pthread_mutex_t* gate;
    {
      ObjectLock hold(*self);
      gate = self->data->startMutex;
    }
    pthread_mutex_lock(gate);
    pthread_mutex_unlock(gate);
    ObjectLock hold(*self);
    pthread_mutex_destroy(gate);
    SoHeap::release(gate);
    self->data->startMutex = nullptr;
    self->data->wakeMutex = MakeZeroed<pthread_mutex_t>();
    pthread_mutex_init(self->data->wakeMutex, SoLock::sharedAttribute());
    self->data->wakeCondition = MakeZeroed<pthread_cond_t>();
    pthread_cond_init(self->data->wakeCondition, nullptr);
  }
  try {
    self->onStart();
    self->run();
  } catch (const std::bad_alloc&) {
    self->status = -28;
  } catch (...) {
    self->status = -29;
  }
  // Cleared before onEnd(), so isRunning() is already false while that runs.
  self->running = false;
  try {
    self->onEnd();
  } catch (...) {
    self->status = -29;
  }
  ObjectLock hold(*self);
  // stop() may have discarded the condition while the body ran.
  if (self->data->wakeCondition)
    pthread_cond_signal(self->data->wakeCondition);
  return nullptr;
}

void Thread::start() {
  if (status != 0)
    return;
  pthread_mutex_t* gate;
  {
    ObjectLock hold(*this);
    gate = data->startMutex;
  }
  // Only the constructing thread unlocks the gate, and the body destroys
  // it only after it could take it, so it is still alive here.
  if (gate)
    pthread_mutex_unlock(gate);
}

bool Thread::join() {
  if (status == 32)
    return true;
  {
    ObjectLock hold(*this);
    if (joined)
      return true;
    // Marked before the wait, since a thread may be joined only once. The wait itself is outside
    // the lock, which entry() needs in order to finish.
    joined = true;
  }
  pthread_join(handle, nullptr);
  return true;
}

int Thread::sleep(unsigned milliseconds) {
  struct timespec span;
  span.tv_sec = static_cast<time_t>(milliseconds / 1000);
  // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps tv_nsec below one second, as
  // nanosleep requires.
  span.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  return nanosleep(&span, nullptr);
}

bool Thread::stop() {
  ObjectLock hold(*this);
  if (data->wakeCondition) {
    pthread_cond_signal(data->wakeCondition);
    pthread_cond_destroy(data->wakeCondition);
    release(data->wakeCondition);
    data->wakeCondition = nullptr;
  }
  if (data->wakeMutex) {
    pthread_mutex_destroy(data->wakeMutex);
    release(data->wakeMutex);
    data->wakeMutex = nullptr;
  }
  return true;
}

} // namespace NbObjects
