//===- messaging/runtime/Thread.h - The messaging runtime's thread --------===//
//
// A POSIX thread wrapper. The constructor creates the thread held: it
// blocks on a start mutex that the constructing thread holds until start()
// releases it, so a subclass is fully built before its body runs. When the
// thread cannot be created, status is 32, start() does nothing and run()
// never runs. The body runs between onStart() and onEnd(); an exception
// that leaves them ends the thread with status -28 (std::bad_alloc) or -29
// (anything else) and never reaches the POSIX layer.
//
// Owners shut a thread down with stop(), join(), then delete. stop() does
// not cut a running sleep() short: the threads of the messaging layer pace
// themselves with sleep and test a stop flag of their own between passes.
// The destructor neither stops nor joins.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_THREAD_H
#define MESSAGING_RUNTIME_THREAD_H

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "messaging/runtime/SoLock.h"

namespace NbObjects {

class ThreadData : public SoHeap {
public:
  ~ThreadData() override;

  pthread_mutex_t* startMutex = nullptr;
  pthread_mutex_t* wakeMutex = nullptr;
  pthread_cond_t* wakeCondition = nullptr;
};

class Thread : public SoLockable {
public:
  Thread();
  ~Thread() override;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  /// The body.
  virtual void run() = 0;
  /// Waits for the thread to end; answers true.
  virtual bool join();
  virtual void onStart() {}
  virtual void onEnd() {}
  /// nanosleep for milliseconds; an interrupted sleep is not resumed.
  virtual int sleep(unsigned milliseconds);
  /// Under the thread's lock: signals and discards the wake condition and
  /// mutex. Answers true; harmless when repeated.
  virtual bool stop();
  /// Lets the body run; once, by the constructing thread, when status is 0.
  virtual void start();

  int32_t getStatus() const { return status.load(); }
  bool isRunning() const { return running.load(); }

  ThreadData* data = nullptr;
  pthread_t handle{};
  std::atomic<int32_t> status{0};
  std::atomic<bool> running{false};

private:
  static void* entry(void* self);
  bool joined = false;
};

} // namespace NbObjects

#endif
