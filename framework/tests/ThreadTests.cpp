//===- framework/tests/ThreadTests.cpp ------------------------------------===//
//
// Tests of worker threads, the re-entrant lock, the semaphore and Wait.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"
#include "framework/support/CMutex.h"
#include "platform/thread/PlatThread.h"

namespace Tarvo {
namespace {

// A thread whose body is a function; state the body shares with the test
// lives outside the thread object.
class FnThread : public CThread {
public:
  explicit FnThread(std::function<long(FnThread&)> body) : fBody(std::move(body)) {}
  ~FnThread() override { Terminate(0, true); }
  long Run() override { return fBody(*this); }
  using CThread::Exit;

private:
  std::function<long(FnThread&)> fBody;
};

// Polls until done() or about five seconds passed.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done())
      return true;
    plat::thread::DelayUntil(plat::thread::UpTime() + 1'000'000);
  }
  return done();
}

TEST(Thread, BodyThatThrowsEndsWithMinusOneAndNotRunning) {
  for (auto raise : std::initializer_list<std::function<void()>>{
           [] { throw std::runtime_error("x"); }, [] { throw 5; }}) {
    FnThread t([&](FnThread&) -> long {
      raise();
      return 3;
    });
    t.Start(0);
    ASSERT_TRUE(Eventually([&] { return !t.IsRunning(); }));
    EXPECT_EQ(t.Result(), -1);
    EXPECT_FALSE(t.HasTask());
  }
}

TEST(Thread, ExitEndsTheBodyWithItsResult) {
  std::atomic<bool> after{false};
  FnThread t([&](FnThread& self) -> long {
    self.Exit(7);
    after = true; // never reached
    return 1;
  });
  t.Start(0);
  ASSERT_TRUE(Eventually([&] { return !t.IsRunning(); }));
  EXPECT_EQ(t.Result(), 7);
  EXPECT_FALSE(after);
}

TEST(Thread, PriorityGivesTheTaskItsWeight) {
  EXPECT_EQ(CThread::WeightForPriority(CThread::kPriority_High), 200u);
  EXPECT_EQ(CThread::WeightForPriority(CThread::kPriority_Low), 50u);
  EXPECT_EQ(CThread::WeightForPriority(CThread::kPriority_Lowest), 20u);
  EXPECT_EQ(CThread::WeightForPriority(CThread::kPriority_Normal), 100u);
  EXPECT_EQ(CThread::WeightForPriority(CThread::ThreadPriority(7)), 100u);

  CSemaphore release;
  std::atomic<int> runs{0};
  FnThread t([&](FnThread&) -> long {
    ++runs;
    release.Wait(0);
    return 0;
  });
  t.SetCThreadPriority(CThread::kPriority_Low);
  EXPECT_EQ(t.TaskWeight(), 0u); // no task yet
  t.Start(0);
  EXPECT_TRUE(t.IsRunning());
  EXPECT_EQ(t.TaskWeight(), 50u);
  t.SetCThreadPriority(CThread::ThreadPriority(7));
  EXPECT_EQ(t.TaskWeight(), 100u);
  t.SetCThreadPriority(CThread::kPriority_Lowest);
  t.Start(0); // running: only applies the priority again
  EXPECT_EQ(t.TaskWeight(), 20u);
  release.Signal();
  ASSERT_TRUE(Eventually([&] { return !t.IsRunning(); }));
  EXPECT_EQ(runs, 1);
}

TEST(Thread, TerminateWithoutWaitKeepsTheQueueForTheNextStart) {
  std::atomic<int> runs{0};
  std::atomic<bool> firstEnded{false};
  std::atomic<bool> secondSawFirstEnded{false};
  FnThread t([&](FnThread& self) -> long {
    int run = ++runs;
    if (run == 1) {
      while (!self.StopRequested())
        self.Yield();
      plat::thread::DelayUntil(plat::thread::UpTime() + 20'000'000);
      firstEnded = true;
    } else {
      secondSawFirstEnded = firstEnded.load();
    }
    return run;
  });
  t.Start(0);
  ASSERT_TRUE(Eventually([&] { return runs == 1; }));
  t.Terminate(5, false);
  EXPECT_FALSE(t.IsRunning()); // at once
  EXPECT_FALSE(t.HasTask());
  t.Start(0); // waits for the first run's end notice
  ASSERT_TRUE(Eventually([&] { return runs == 2 && !t.IsRunning(); }));
  EXPECT_TRUE(secondSawFirstEnded);
  EXPECT_EQ(t.Result(), 2);
}

TEST(Thread, DeletionStopsACooperativeBodyAndAbandonsAStubbornOne) {
  {
    auto t = std::make_unique<FnThread>([](FnThread& self) -> long {
      while (!self.StopRequested())
        self.Yield();
      return 0;
    });
    t->Start(0);
    ::testing::internal::CaptureStderr();
    t.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }

  // A body that ignores the request. It touches only shared state, so it
  // may outlive its object.
  struct Shared {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
  };
  auto shared = std::make_shared<Shared>();
  class Stubborn : public CThread {
  public:
    explicit Stubborn(std::shared_ptr<Shared> s) : fShared(std::move(s)) {}
    long Run() override {
      std::shared_ptr<Shared> s = fShared;
      s->started = true;
      while (!s->release)
        plat::thread::Yield();
      s->done = true;
      return 0;
    }
    std::shared_ptr<Shared> fShared;
  };
  auto stubborn = std::make_unique<Stubborn>(shared);
  stubborn->Start(0);
  ASSERT_TRUE(Eventually([&] { return shared->started.load(); }));
  ::testing::internal::CaptureStderr();
  auto before = std::chrono::steady_clock::now();
  stubborn.reset();
  auto waited = std::chrono::steady_clock::now() - before;
  std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("did not stop"), std::string::npos);
  // The report names the worker by its class, for a log read long after.
  EXPECT_NE(report.find("Stubborn"), std::string::npos) << report;
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  shared->release = true;
  EXPECT_TRUE(Eventually([&] { return shared->done.load(); }));
}

// A body that holds the last owner of its thread object (a worker that
// keeps its operator alive while it runs) deletes the object on its own
// thread as it ends: nothing to wait for, nothing abandoned.
TEST(Thread, ABodyThatDeletesItsOwnThreadObjectEndsQuietly) {
  struct Shared {
    std::atomic<bool> go{false};
    std::atomic<bool> deleted{false};
    std::atomic<bool> done{false};
  };
  auto shared = std::make_shared<Shared>();
  class SelfOwned : public CThread {
  public:
    explicit SelfOwned(std::shared_ptr<Shared> s) : fShared(std::move(s)) {}
    ~SelfOwned() override { fShared->deleted = true; }
    long Run() override {
      std::shared_ptr<Shared> s = fShared;
      while (!s->go)
        plat::thread::Yield();
      std::shared_ptr<SelfOwned> last;
      {
        std::lock_guard<std::mutex> hold(fLock);
        last.swap(fSelf);
      }
      last.reset();
      s->done = s->deleted.load();
      return 0;
    }
    std::mutex fLock;
    std::shared_ptr<SelfOwned> fSelf;
    std::shared_ptr<Shared> fShared;
  };
  ::testing::internal::CaptureStderr();
  {
    auto t = std::make_shared<SelfOwned>(shared);
    {
      std::lock_guard<std::mutex> hold(t->fLock);
      t->fSelf = t;
    }
    t->Start(0);
  }
  shared->go = true; // the body holds the only owner now
  const bool done = Eventually([&] { return shared->done.load(); });
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(done) << "the body did not see its object deleted";
  EXPECT_EQ(report, "");
}

TEST(Mutex, ReentrantAndExclusive) {
  CMutex m;
  m.Enter();
  m.Enter();
  m.Leave();
  m.Leave();

  long counter = 0;
  auto body = [&](FnThread&) -> long {
    for (int i = 0; i < 20000; ++i) {
      CMutexLocker outer(m);
      CMutexLocker inner(m); // the holder enters again
      ++counter;
    }
    return 0;
  };
  {
    FnThread a(body), b(body);
    a.Start(0);
    b.Start(0);
    ASSERT_TRUE(Eventually([&] { return !a.IsRunning() && !b.IsRunning(); }));
  }
  EXPECT_EQ(counter, 40000);
}

TEST(Semaphore, WaitsForOneSignalOnly) {
  CSemaphore s;
  s.Signal();
  s.Signal(); // does not count twice
  EXPECT_TRUE(s.Wait(0));
  EXPECT_FALSE(s.Wait(-2000)); // 2 ms
  EXPECT_FALSE(s.Wait(2));     // 2 ms

  std::atomic<bool> signalled{false};
  FnThread t([&](FnThread&) -> long {
    Wait(CSystemTime(0.02));
    signalled = true;
    s.Signal();
    return 0;
  });
  t.Start(0);
  EXPECT_TRUE(s.Wait(0));
  EXPECT_TRUE(signalled);
}

TEST(Wait, BlocksForTheDuration) {
  auto before = std::chrono::steady_clock::now();
  Wait(CSystemTime(0.25));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
  // Nothing to wait for: a wait of the duration's size would take 60 s.
  before = std::chrono::steady_clock::now();
  Wait(CSystemTime(-60.0));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
}

} // namespace
} // namespace Tarvo
