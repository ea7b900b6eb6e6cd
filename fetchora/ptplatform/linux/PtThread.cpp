//===- fetchora/ptplatform/linux/PtThread.cpp -----------------------------===//
//
// POSIX threads behind PtThread, and the primary-thread record.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtSysLog.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>

// Read from any thread, so kept atomic although only statistics and a record.
std::atomic<PtThreadHandle> ThreadPrimaryId_{};
std::atomic<bool> IsThreadInitialized_{false};
std::atomic<int> ThreadsCreated_{0};
std::atomic<int> ThreadsDestroyed_{0};

// Creates no system thread; begin() does that, once the derived object is complete and its start()
// can be called.
PtThread::PtThread(bool detached)
    : handle{}, id{}, runState(1), exitCode(0), userIndex(-1), detached(detached), begun_(false),
      joined_(false) {
  ++ThreadsCreated_;
}

PtThread::~PtThread() {
  // Waits for a thread nobody joined, so that it does not outlive this base object. Members of a
  // derived class are already gone here, so a start() that uses them needs a join() before
  // destruction.
  if (begun_ && !detached && !joined_)
    pthread_join(handle, nullptr);
  ++ThreadsDestroyed_;
}

void PtThread::begin() {
  pthread_attr_t attributes;
  int result = pthread_attr_init(&attributes);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
  result = pthread_attr_setscope(&attributes, PTHREAD_SCOPE_SYSTEM);
  if (result == 0 && detached)
    result = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (result == 0) {
    // begun_ is set before the thread exists so that a detached thread
    // that ends at once never races with it.
    begun_ = true;
    // The new thread works on this object through the pointer, so the object must live until
    // start() has returned.
    result = pthread_create(&handle, &attributes, &PtThread::entry, this);
    if (result == 0)
      id = handle;
    else
      begun_ = false;
  }
  pthread_attr_destroy(&attributes);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
}

int PtThread::join() {
  // Joining a detached thread is undefined for POSIX threads; refuse it.
  if (detached)
    throw PtExSystem(EINVAL, PT_WHERE, nullptr);
  // A second join would use a handle that the first one released, so it is refused along with a
  // join before begin().
  if (!begun_ || joined_)
    throw PtExSystem(ESRCH, PT_WHERE, nullptr);
  void* value = nullptr;
  const int result = pthread_join(handle, &value);
  if (result != 0)
    throw PtExSystem(result, PT_WHERE, nullptr);
  // Set only on success; after a failed join the destructor still tries to join.
  joined_ = true;
  // entry() packs the int into the pointer through intptr_t, so a negative result such as -1 comes
  // back unchanged.
  exitCode = static_cast<int>(reinterpret_cast<std::intptr_t>(value));
  return exitCode;
}

void* PtThread::entry(void* argument) {
  PtThread* self = static_cast<PtThread*>(argument);
  const PtThreadHandle me = pthread_self();
  int result;
  // An exception that left the thread function would end the process. The handlers run from
  // derived to base: with PtException first, the error number of a PtExSystem would be lost as the
  // exit code.
  try {
    result = self->start();
  } catch (const PtExSystem& e) {
    PtSysLogEvent(PtEventThreadException, me, e.what());
    result = e.error;
  } catch (const PtException& e) {
    PtSysLogEvent(PtEventThreadException, me, e.what());
    result = -1;
  } catch (const std::exception& e) {
    // At most 511 bytes of the message, as UTF-16.
    const char* message = e.what();
    // A UTF-8 byte yields at most one UTF-16 unit, so 511 bytes fit in the 512 units of text with
    // one to spare.
    const unsigned int length = static_cast<unsigned int>(strnlen(message, 511));
    unsigned short text[512];
    UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(message), length, text);
    PtSysLogEvent(PtEventThreadException, me, text);
    result = -1;
  }
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(result));
}

bool PtThread::IsThreadPrimary() {
  // The flag is tested first, so before PtThreadInit and after PtThreadUninit no thread counts as
  // primary.
  return IsThreadInitialized_ && pthread_equal(pthread_self(), ThreadPrimaryId_.load()) != 0;
}

void PtThreadInit() {
  // Stored before the flag, so a thread that sees the flag set also sees the recorded id.
  ThreadPrimaryId_ = pthread_self();
  IsThreadInitialized_ = true;
}

void PtThreadUninit() { IsThreadInitialized_ = false; }

PtThreadHandle PtThreadSelf() { return pthread_self(); }

bool PtThreadCmp(PtThreadHandle a, PtThreadHandle b) { return pthread_equal(a, b) != 0; }
