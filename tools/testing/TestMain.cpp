// TestMain.cpp - the main of every component's test program: GoogleTest and
// GoogleMock in a private folder of the process's own (PrivateTestFolder.h).
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrivateTestFolder.h"

namespace {

// Priority 101 is the first a program may use: the folder is entered before
// the test sources' static initializers, some of which set variables of
// their own (a HOME for the whole program, say) that must stay.
__attribute__((constructor(101))) void EnterFolder() {
  if (kelvra_testing::EnterPrivateTestFolder().empty())
    std::_Exit(1);
}

// A test program still running KELVRA_TEST_STACKS_AFTER seconds after its
// start (the project's test command sets it a little under the test
// time-out) prints the test that runs and the stack of each of its threads,
// so that a hang no later run repeats leaves its trace in the log. It
// changes no outcome: the time-out still ends the program. Its thread
// blocks every signal, so that a signal sent to the process still reaches
// the thread a test means it for; gdb starts with none blocked.
void WatchForHang() {
  const char* after = std::getenv("KELVRA_TEST_STACKS_AFTER");
  const int seconds = after != nullptr ? std::atoi(after) : 0;
  if (seconds <= 0)
    return;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n*** still running after %d s, in %s.%s; the stacks of its threads:\n",
                 seconds, test != nullptr ? test->test_suite_name() : "no test",
                 test != nullptr ? test->name() : "");
    std::fflush(stderr);
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::string command = "gdb -nx -batch -p " + std::to_string(::getpid()) +
                          " -ex 'thread apply all bt' </dev/null 1>&2 2>/dev/null";
    char shell[] = "/bin/sh", flag[] = "-c";
    char* args[] = {shell, flag, command.data(), nullptr};
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t gdb = -1;
    int status = -1;
    if (posix_spawn(&gdb, shell, nullptr, &attr, args, environ) != 0 || ::waitpid(gdb, &status, 0) != gdb ||
        status != 0)
      std::fprintf(stderr, "*** (gdb could not print them)\n");
    posix_spawnattr_destroy(&attr);
    std::fflush(stderr);
  }).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The C++ library's character facet fills a cache of narrowed characters
// the first time each is asked for, with plain writes: two threads that
// compile a regular expression or read a number at once (a road test's
// watcher beside its main thread) both write the same byte, a race the
// thread sanitizer reports. The cache is filled here, before any test
// starts a thread, so that later calls only read it.
void FillCharacterCaches() {
  for (const std::locale& locale : {std::locale::classic(), std::locale()}) {
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    for (int c = 1; c < 256; ++c)
      ctype.narrow(static_cast<char>(c), '\0');
    ctype.widen('a');
  }
}

} // namespace

// The core's folder listings run on a worker thread of their own, which may
// still read a listing when the last test ends; the function-local statics
// it reaches are destroyed by exit. The program stops it first, as the
// application's shutdown does. The reference is weak: a program that links
// no folder listing (the platform's tests, say) has none, and no worker.
namespace KelvraCore {
bool ShutdownDirEnumeration(std::chrono::milliseconds limit) __attribute__((weak));
} // namespace KelvraCore

namespace {

/// Stops the core's workers before the statics go. A worker that does not
/// stop within the bounded wait ends the program with a failure naming it,
/// without the static destructors it could race.
void StopWorkersBeforeExit() {
  constexpr std::chrono::seconds kStopWait{60};
  if (KelvraCore::ShutdownDirEnumeration == nullptr || KelvraCore::ShutdownDirEnumeration(kStopWait))
    return;
  std::fprintf(stderr, "\n*** the folder listing worker (CDirEnumThread) did not stop within %lld s "
               "after the tests ended\n", static_cast<long long>(kStopWait.count()));
  std::fflush(stderr);
  std::fflush(stdout);
  std::_Exit(1);
}

} // namespace

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer builds read the project's suppressions (tools/tsan.supp)
// in every test process, the child processes a test starts included;
// TSAN_OPTIONS in the environment still adds to or overrides this.
//
// The allocations, frees and copies that uninstrumented libraries make
// through the sanitizer's interceptors are not taken as accesses: their
// synchronisation is invisible to it. Qt's painter, for one, hands spans
// of a large fill to its thread pool, whose queue lock is a futex of its
// own, so each task Qt allocates on the painting thread and frees on a pool
// thread looked like a race. The locks such libraries take are still seen,
// and every access of the project's own code still counts.
//
// A request larger than the sanitizer's allocator serves fails as the C
// library's does, with no block, so that the tests of that failure run.
extern "C" const char* __tsan_default_options() {
  return "suppressions=" KELVRA_TSAN_SUPPRESSIONS " ignore_noninstrumented_modules=1"
         " allocator_may_return_null=1";
}

// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// borrows the parent's memory and its calling thread's TLS until it execs.
// The sanitizer's clone interceptor takes every clone for a fork and, in
// the child, records a fork of a process with several threads in that
// shared memory: the parent's calling thread then ignores its own accesses,
// locks and reports for good, and the next thread the parent starts ends it
// ("starting new threads after multi-threaded fork"). A clone that shares
// the address space goes to the C library's clone directly, as a vfork the
// sanitizer never sees; any other goes on to the interceptor.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
  va_list rest;
  va_start(rest, arg);
  pid_t* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
  static const Clone libc = [] {
    void* handle = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    return handle != nullptr ? reinterpret_cast<Clone>(dlsym(handle, "clone")) : nullptr;
  }();
  static const Clone next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
  const Clone call = (flags & CLONE_VM) != 0 ? libc : next;
  if (call == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return call(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

int main(int argc, char** argv) {
  FillCharacterCaches();
  ::testing::InitGoogleMock(&argc, argv);
  WatchForHang();
  const int result = RUN_ALL_TESTS();
  StopWorkersBeforeExit();
  return result;
}
