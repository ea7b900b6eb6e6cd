//===- fetchora/ptplatform/linux/PtSignal.cpp -----------------------------===//
//
// The signal thread, its start and stop, and the default termination handling.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtSignal.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtPlatform.h"

#include <cstdlib>
#include <cstring>

namespace {

// Signal state, shared by the signal thread and the thread that stops it.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
PtSignalThread* pPtSignalThread = nullptr;
bool initialized = false;
bool shutdown = false;
bool inProgress = false;
sigset_t async_signal_reset;       // mask before the waited set was blocked
sigset_t async_signal_extra_reset; // mask before SIGPIPE was blocked
sigset_t waitedSet;

void check(int result, const PtExWhere& where) {
  if (result != 0)
    throw PtExSystem(result, where, nullptr);
}

class Lock {
public:
  Lock() { check(pthread_mutex_lock(&mutex), PT_WHERE); }
  ~Lock() { pthread_mutex_unlock(&mutex); }
};

} // namespace

PtSignalThread::PtSignalThread(const sigset_t* set) : PtThread(false) {
  std::memcpy(&set_, set, sizeof set_);
}

int PtSignalThread::start() {
  for (;;) {
    int signal = 0;
    check(sigwait(&set_, &signal), PT_WHERE);
    {
      Lock lock;
      if (shutdown)
        return 1;
      inProgress = true;
    }
    switch (signal) {
    case SIGINT:
    case SIGTERM: PtSignalDeliver(0); break;
    case SIGQUIT:
    case SIGABRT: PtSignalDeliver(1); break;
    default: break;
    }
    Lock lock;
    inProgress = false;
    check(pthread_cond_signal(&cond), PT_WHERE);
  }
}

void PtSignalInit() {
  Lock lock;
  sigemptyset(&waitedSet);
  sigaddset(&waitedSet, SIGHUP);
  sigaddset(&waitedSet, SIGUSR1);
  if (UseTerminationHandler) {
    sigaddset(&waitedSet, SIGINT);
    sigaddset(&waitedSet, SIGQUIT);
    sigaddset(&waitedSet, SIGABRT);
    sigaddset(&waitedSet, SIGTERM);
  }
  check(pthread_sigmask(SIG_BLOCK, &waitedSet, &async_signal_reset), PT_WHERE);
  shutdown = false;
  PtSignalThread* thread = nullptr;
  try {
    thread = new PtSignalThread(&waitedSet);
    thread->begin();
  } catch (...) {
    delete thread;
    pthread_sigmask(SIG_SETMASK, &async_signal_reset, nullptr);
    throw;
  }
  pPtSignalThread = thread;
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &async_signal_extra_reset);
  initialized = true;
}

int PtSignalUninit() {
  PtSignalThread* thread;
  {
    Lock lock;
    while (inProgress)
      check(pthread_cond_wait(&cond, &mutex), PT_WHERE);
    thread = pPtSignalThread;
    if (!thread)
      return -1;
    shutdown = true;
    initialized = false;
    check(pthread_kill(thread->getHandle(), SIGUSR1), PT_WHERE);
  }
  const int exitValue = thread->join();
  delete thread;
  {
    Lock lock;
    pPtSignalThread = nullptr;
  }
  // Signals that arrived for the signal thread after its last wait are
  // taken here; unblocked, their default action would end the process.
  const timespec noWait = {0, 0};
  while (sigtimedwait(&waitedSet, nullptr, &noWait) > 0) {
  }
  // Unblock the waited signals that were not blocked before; SIGPIPE stays
  // blocked, since a write to a closed pipe must fail rather than kill.
  sigset_t unblock;
  sigemptyset(&unblock);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&waitedSet, s) == 1 && sigismember(&async_signal_reset, s) == 0)
      sigaddset(&unblock, s);
  }
  check(pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr), PT_WHERE);
  return exitValue;
}

void PtSignalDeliver(int event) {
  if (event != 0 && event != 1)
    std::abort();
  PtSignalDefaultHandler(PtEventTerminate);
}

void PtSignalDefaultHandler(PtEventType event) {
  if (event != PtEventTerminate)
    std::abort();
  std::exit(0);
}
