//===- fetchora/ptplatform/tests/PtThreadTest.cpp -------------------------===//
//
// Threads, semaphores, mutexes and intrusive shared pointers.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "TestUtil.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Runs a callable as the body of a thread, and its result becomes the exit value. Nothing runs
// before begin(). The object owns the callable, so it has to outlive the run.
class FnThread : public PtThread {
public:
  explicit FnThread(std::function<int()> body, bool detached = false)
      : PtThread(detached), body_(std::move(body)) {}
  int start() override { return body_(); }

private:
  std::function<int()> body_;
};

// Shared by the tests below, which reset it first. It is not atomic, so it is read only after the
// other threads are joined.
int Destroyed = 0;

struct Base : PtSmartPointerBase {};
// The override compiles only because the base destructor is virtual, and this is what lets a
// pointer to Base destroy a whole Derived.
struct Derived : Base {
  ~Derived() override { ++Destroyed; }
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches are counted too.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

} // namespace

TEST(PtSmartPointer, LastReleaseDeletesMostDerivedOnce) {
  Destroyed = 0;
  Derived* raw = new Derived;
  {
    PtSmartPointer<Base> a(raw);
    EXPECT_EQ(raw->getRefCount(), 1);
    PtSmartPointer<Base> b = a;
    EXPECT_EQ(raw->getRefCount(), 2);
    a = a;
    EXPECT_EQ(raw->getRefCount(), 2) << "self-assignment changed the count";
    b = raw;
    EXPECT_EQ(raw->getRefCount(), 2);
    a = 0;
    EXPECT_EQ(raw->getRefCount(), 1);
    // b holds the last reference here. Letting go of the old object before taking the new one
    // would delete it in the middle of the assignment.
    b = b.get(); // the object it already holds stays alive
    EXPECT_EQ(Destroyed, 0);
    EXPECT_EQ(raw->getRefCount(), 1);
  }
  EXPECT_EQ(Destroyed, 1);
}

TEST(PtSmartPointer, CountsStayExactAcrossThreads) {
  Destroyed = 0;
  PtSmartPointer<Base> shared(new Derived);
  std::atomic<bool> go{false};
  FnThread* workers[4];
  for (auto& w : workers) {
    w = new FnThread([&] {
      // Holds the workers back until all four have begun, so that they really compete for the
      // count.
      while (!go) {
      }
      for (int i = 0; i < 20000; ++i) {
        // Each round takes and drops two references, in 4 x 20000 = 80000 rounds. A single lost
        // update would leave a final count other than 1 or delete the object early.
        PtSmartPointer<Base> copy(shared);
        PtSmartPointer<Base> other;
        other = copy;
      }
      return 0;
    });
    w->begin();
  }
  go = true;
  for (auto* w : workers) {
    w->join();
    delete w;
  }
  EXPECT_EQ(shared->getRefCount(), 1);
  shared = 0;
  EXPECT_EQ(Destroyed, 1);
}

TEST(PtSemaphore, PostsAccumulateAndReleaseOneWaitEach) {
  PtSemaphore sema(0);
  std::atomic<int> passed{0};
  // Doubles as a sign of life: it is 0 until the waiter has stored its kernel thread number.
  std::atomic<int> tid{0};
  FnThread waiter([&] {
    tid = static_cast<int>(gettid());
    sema.wait();
    ++passed;
    return 0;
  });
  waiter.begin();
  while (tid.load() == 0)
    std::this_thread::yield();
  // Asleep in the kernel: nothing but the wait is left to block on.
  EXPECT_TRUE(WaitUntilAsleep(tid.load()));
  EXPECT_EQ(passed.load(), 0);
  sema.post();
  waiter.join();
  EXPECT_EQ(passed.load(), 1);

  PtSemaphore three(0);
  // Posts made before any wait must be kept. If they were merged into one, the second wait would
  // hang.
  three.post();
  three.post();
  three.post();
  three.wait();
  three.wait();
  three.wait();
  EXPECT_EQ(three.count, 0);
}

TEST(PtMutex, ExcludesOtherThreads) {
  PtMutex mutex;
  // A plain long, so the mutex alone keeps increments from getting lost; 4 x 10000 of them must
  // give 40000.
  long total = 0;
  FnThread* workers[4];
  for (auto& w : workers) {
    w = new FnThread([&] {
      for (int i = 0; i < 10000; ++i) {
        PtMutexLocker lock(mutex);
        ++total;
      }
      return 0;
    });
    w->begin();
  }
  for (auto* w : workers) {
    w->join();
    delete w;
  }
  EXPECT_EQ(total, 40000);
}

TEST(PtThread, ExitValueAndPrimaryThread) {
  PtThreadInit();
  EXPECT_TRUE(PtThread::IsThreadPrimary());
  bool primaryInside = true;
  FnThread t([&] {
    primaryInside = PtThread::IsThreadPrimary();
    return 42;
  });
  t.begin();
  EXPECT_EQ(t.join(), 42);
  EXPECT_EQ(t.getExitCode(), 42);
  EXPECT_FALSE(primaryInside);
  // The first join has used up the thread, though its exit code can still be read from the object.
  EXPECT_THROW(t.join(), PtExSystem) << "a second join";
  PtThreadUninit();
  EXPECT_FALSE(PtThread::IsThreadPrimary());
}

TEST(PtThread, EscapingExceptionsEndTheThreadWithOneLogEvent) {
  // A system exception ends the thread with its error number, the other kinds with -1. The 600
  // letters are cut to 511, and the space after them belongs to the message format, so a longer
  // text would not match.
  struct Case {
    std::function<int()> body;
    int exitValue;
    std::string text;
  } cases[] = {
      {[]() -> int { throw PtExSystem(13, PT_WHERE, nullptr); }, 13, std::strerror(13)},
      {[]() -> int { throw PtExMemory(nullptr, PT_WHERE, nullptr); }, -1, ""},
      {[]() -> int { throw std::runtime_error(std::string(600, 'x')); }, -1,
       std::string(511, 'x') + " "},
  };
  for (const Case& c : cases) {
    // A new capture in each round keeps the count of log events to one thread.
    StderrCapture capture;
    FnThread t(c.body);
    t.begin();
    // Taken while the thread has not been joined yet; the log names the thread by this number.
    const PtThreadHandle handle = t.getHandle();
    EXPECT_EQ(t.join(), c.exitValue);
    const std::string log = capture.text();
    EXPECT_EQ(count(log, "has terminated with exception:"), 1) << log;
    EXPECT_NE(log.find("Thread " + std::to_string(handle) + " has"), std::string::npos) << log;
    EXPECT_NE(log.find("\n " + c.text), std::string::npos) << log;
  }
}

TEST(PtThread, JoiningADetachedThreadThrows) {
  // The object outlives the detached thread, whose end nobody can wait for.
  static PtSemaphore done(0);
  // Both objects are static and t is never deleted, because the detached thread may still be
  // inside post() when wait() returns and this function ends.
  static FnThread* t = new FnThread(
      [] {
        done.post();
        return 0;
      },
      true);
  t->begin();
  done.wait();
  try {
    t->join();
    FAIL() << "join of a detached thread returned";
  } catch (const PtExSystem& e) {
    EXPECT_EQ(e.error, EINVAL);
  }
}
