//===- fetchora/ptplatform/public/includes/PtThread.h ---------------------===//
//
// Threads of the download program and the functions that name them.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTTHREAD_H
#define FETCHORA_PTPLATFORM_PTTHREAD_H

#include <pthread.h>

typedef pthread_t PtThreadHandle;

// A thread whose body is start(). Constructed idle, runs from begin() until
// start() returns, and is joined (unless detached) before it is deleted. The
// owner deletes the object; the thread never deletes itself. There is no way
// to kill a thread: a derived thread is stopped by telling its start() to
// return (a flag, a semaphore, a queued request).
//
// An exception that escapes start() ends the thread: a PtExSystem with its
// error as exit value, any other PtException or standard exception with -1;
// each is logged as one system-log event.
class PtThread {
public:
  explicit PtThread(bool detached);
  // Joins a joinable thread that was begun and not joined yet (the owner
  // must have told it to stop); never cancels it.
  virtual ~PtThread();
  PtThread(const PtThread&) = delete;
  PtThread& operator=(const PtThread&) = delete;

  // The thread's body; its result is the exit value.
  virtual int start() = 0;

  // Creates the system thread (system contention scope, default stack and
  // priority). Throws PtExSystem with the failing call's result.
  void begin();
  // Waits for the thread to end and returns its exit value. Throws
  // PtExSystem for a detached thread or a failed join.
  int join();

  static bool IsThreadPrimary();

  PtThreadHandle getHandle() const { return handle; }
  int getExitCode() const { return exitCode; }
  bool isDetached() const { return detached; }

protected:
  PtThreadHandle handle;
  PtThreadHandle id;
  int runState; // 1 at construction; free for derived threads
  int exitCode;
  int userIndex; // -1 at construction; free for derived threads
  const bool detached;

private:
  static void* entry(void* self);
  bool begun_;
  bool joined_;
};

// Records the calling thread as the primary thread.
void PtThreadInit();
void PtThreadUninit();
PtThreadHandle PtThreadSelf();
// True when both handles name the same thread.
bool PtThreadCmp(PtThreadHandle a, PtThreadHandle b);

#endif
