//===- platform/tests/PlatThreadTests.cpp ---------------------------------===//
//
// Tests of tasks, end notices, critical regions, semaphores and delays.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread/PlatThread.h"

namespace plat::thread {
namespace {

// The rows fit a factor of about 1.25 per nice step: 200 is twice the normal 100, close to 1.25^3,
// so -3; 20 is a fifth, close to 1.25^-7, so 7. Weights 0 and 100000 end at the limits 19 and -20.
TEST(PlatThread, WeightsMapOntoNiceValuesByShareRatio) {
  struct Case {
    uint32_t weight;
    int nice;
  };
  for (Case c :
       {Case{200, -3}, Case{100, 0}, Case{50, 3}, Case{20, 7}, Case{0, 19}, Case{100000, -20}})
    EXPECT_EQ(NiceForWeight(c.weight), c.nice) << c.weight;
}

// Shared by a test and its task while both run, hence the atomics. answer is plain because tests
// write it before Start. The probe lives on the test's stack, so each test waits for the end
// notice before returning.
struct Probe {
  std::atomic<bool> release{false};
  std::atomic<size_t> stackSize{0};
  std::atomic<bool> sawStop{false};
  long answer = 0;
};

// Task entry that records the stack it really got, then spins until released or asked to stop. A
// nonzero stackSize also tells the test that the entry has run.
long HoldUntilReleasedOrStopped(void* p) {
  auto* probe = static_cast<Probe*>(p);
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    probe->stackSize = size;
    pthread_attr_destroy(&attr);
  }
  while (!probe->release && !CurrentTaskStopRequested())
    Yield();
  // Read again after the loop, since either condition may have ended it; this shows which one did.
  probe->sawStop = CurrentTaskStopRequested();
  return probe->answer;
}

TEST(PlatThread, TaskRunsWithItsStackAndPostsItsResult) {
  Probe probe;
  probe.answer = 42;
  auto queue = std::make_shared<EndQueue>();
  auto task = Task::Make();
  ASSERT_EQ(task->Start(&HoldUntilReleasedOrStopped, &probe, 512 * 1024, queue), 0);
  EXPECT_FALSE(queue->Wait(10, nullptr)); // still running
  probe.release = true;
  long result = 0;
  ASSERT_TRUE(queue->Wait(5000, &result));
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(task->Ended());
  EXPECT_GE(probe.stackSize.load(), 512u * 1024u);
  EXPECT_FALSE(probe.sawStop);
  EXPECT_NE(task->Start(&HoldUntilReleasedOrStopped, &probe, 0, queue), 0); // once only
}

TEST(PlatThread, StopRequestIsCooperativeAndItsResultWins) {
  Probe probe;
  probe.answer = 1;
  auto queue = std::make_shared<EndQueue>();
  auto task = Task::Make();
  ASSERT_EQ(task->Start(&HoldUntilReleasedOrStopped, &probe, 0, queue), 0);
  EXPECT_FALSE(CurrentTaskStopRequested()); // not a task
  // The entry itself returns 1, so a result of -7 can only come from this request, and -8 would
  // mean the second one replaced it.
  task->RequestStop(-7);
  task->RequestStop(-8); // the first request wins
  long result = 0;
  ASSERT_TRUE(queue->Wait(5000, &result));
  EXPECT_EQ(result, -7);
  EXPECT_TRUE(probe.sawStop);
}

TEST(PlatThread, LowerWeightRaisesTheNiceValue) {
  Probe probe;
  auto queue = std::make_shared<EndQueue>();
  auto task = Task::Make();
  task->SetWeight(20); // before the thread exists: applied when it starts
  ASSERT_EQ(task->Start(&HoldUntilReleasedOrStopped, &probe, 0, queue), 0);
  // Nice() is 0 while there is no running thread, so this waits for the start to take effect;
  // Ended() keeps it from spinning forever if the task is over.
  while (task->Nice() == 0 && !task->Ended())
    Yield();
  EXPECT_EQ(task->Weight(), 20u);
  EXPECT_GE(task->Nice(), 7);
  // Only the weight is checked after this: 50 asks for a lower nice value than 20 did, and Linux
  // may deny that to an ordinary user.
  task->SetWeight(50);
  EXPECT_EQ(task->Weight(), 50u);
  probe.release = true;
  ASSERT_TRUE(queue->Wait(5000, nullptr));
  EXPECT_EQ(task->Nice(), 0); // no thread any more
}

// A task of the normal weight runs below the thread that started it (the
// main thread's nice value, 0 here), so that the main thread keeps the
// processor it shares with workers.
TEST(PlatThread, TasksRunBelowTheMainThread) {
  // getpriority may return -1 as a real nice value, so only errno, cleared first, tells an error
  // from an answer.
  errno = 0;
  const int main = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  if (main != 0)
    GTEST_SKIP() << "the tests run at nice " << main;
  Probe probe;
  auto queue = std::make_shared<EndQueue>();
  auto task = Task::Make();
  ASSERT_EQ(task->Start(&HoldUntilReleasedOrStopped, &probe, 0, queue), 0);
  const uint64_t until = UpTime() + 10'000'000'000ull;
  // Waits until the entry has run, so that Nice() is read from a live thread; the deadline turns a
  // task that never starts into a failure, not a hang.
  while (probe.stackSize == 0 && UpTime() < until)
    Yield();
  ASSERT_NE(probe.stackSize, 0u) << "the task's entry never ran";
  EXPECT_EQ(task->Weight(), kNormalWeight);
  EXPECT_EQ(task->Nice(), NiceForWeight(kNormalWeight) + kTaskNiceOffset);
  EXPECT_GT(task->Nice(), main);
  probe.release = true;
  ASSERT_TRUE(queue->Wait(5000, nullptr));
}

TEST(PlatThread, EndNoticeReachesTheQueueAfterTheTaskIsDropped) {
  Probe probe;
  auto queue = std::make_shared<EndQueue>();
  {
    // The test's only reference to the task goes at the end of this block while the thread still
    // spins, so the end notice must not depend on it.
    auto task = Task::Make();
    ASSERT_EQ(task->Start(&HoldUntilReleasedOrStopped, &probe, 0, queue), 0);
  }
  probe.release = true;
  EXPECT_TRUE(queue->Wait(5000, nullptr));
}

TEST(PlatThread, CriticalRegionIsReentrantAndExcludesOthers) {
  CriticalRegion region;
  region.Enter();
  region.Enter();
  bool otherGot = true;
  // The attempt needs another thread, because the holder itself would be let in again. otherGot
  // starts true so that a refusal has to be written.
  std::thread([&] { otherGot = region.TryEnter(); }).join();
  EXPECT_FALSE(otherGot);
  region.Leave();
  std::thread([&] { otherGot = region.TryEnter(); }).join();
  EXPECT_FALSE(otherGot); // still held once
  region.Leave();
  // The thread that gets in also leaves, since the region belongs to the thread that entered it.
  std::thread([&] {
    otherGot = region.TryEnter();
    if (otherGot)
      region.Leave();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(PlatThread, CriticalRegionLetsOneHolderInAtATimeUnderContention) {
  // Each thread enters twice (the second time as the holder) and makes a
  // change that is lost when two are inside at once; waiters sleep and are
  // woken as the region is left.
  CriticalRegion region;
  long counter = 0;
  int inside = 0, most = 0;
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        region.Enter();
        region.Enter();
        // inside and most are plain ints guarded by the region alone; two holders at once could
        // push most to 2.
        most = std::max(most, ++inside);
        const long seen = counter;
        // Giving up the processor between reading and writing counter widens the gap in which a
        // second holder would cause a lost update.
        if (i % 64 == 0)
          std::this_thread::yield();
        counter = seen + 1;
        --inside;
        region.Leave();
        region.Leave();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  // 4 threads of 20000 rounds must give exactly 80000.
  EXPECT_EQ(counter, long(kThreads) * kRounds);
  EXPECT_EQ(most, 1);
  EXPECT_TRUE(region.TryEnter());
  region.Leave();
}

TEST(PlatThread, BinarySemaphoreKeepsOneSignalAndTimesOut) {
  BinarySemaphore s;
  EXPECT_EQ(s.Wait(-1000), kMPTimeoutErr); // 1 ms in microseconds
  EXPECT_EQ(s.Wait(1), kMPTimeoutErr);     // 1 ms
  EXPECT_EQ(s.Signal(), 0);
  EXPECT_EQ(s.Signal(), kMPInsufficientResourcesErr);
  // Takes the one signal kept from the two calls above; the next wait times out because the second
  // was refused, not stored.
  EXPECT_EQ(s.Wait(0), 0);
  EXPECT_EQ(s.Wait(-1000), kMPTimeoutErr);

  std::thread signaller([&] {
    DelayUntil(UpTime() + 20'000'000);
    s.Signal();
  });
  // The semaphore is empty here, as the timeout above showed, so this wait can only end through
  // the signaller's delayed signal.
  EXPECT_EQ(s.Wait(0), 0); // without limit
  signaller.join();
}

TEST(PlatThread, DelayUntilWaitsForTheDeadline) {
  uint64_t start = UpTime();
  DelayUntil(start - 1); // in the past: at once
  DelayUntil(start + 20'000'000);
  // Measured from before both calls; the difference is unsigned, so it relies on UpTime() never
  // running backwards.
  EXPECT_GE(UpTime() - start, 20'000'000u);
}

} // namespace
} // namespace plat::thread
