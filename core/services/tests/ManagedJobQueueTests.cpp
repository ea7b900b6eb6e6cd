//===- core/services/tests/ManagedJobQueueTests.cpp -----------------------===//
//
// Tests of the job queue's ordering rules and removal.
//
//===----------------------------------------------------------------------===//
#include "core/services/ManagedJobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <thread>
#include <vector>

using KelvraCore::ManagedJob;
using KelvraCore::ManagedJobQueue;
using KelvraCore::ManagedJobRef;

namespace {

class TestJob : public ManagedJob {
public:
  TestJob(int32_t priority, int id, int* destroyed = nullptr)
      : ManagedJob(priority, nullptr), fId(id), fDestroyed(destroyed) {}
  ~TestJob() override {
    if (fDestroyed)
      ++*fDestroyed;
  }
  void Run() override {}
  void Cancel() override {}
  int fId;
  int* fDestroyed;
};

/// A queue holding jobs of the given priorities; job ids are their indexes.
std::vector<ManagedJobRef> Fill(ManagedJobQueue& queue, std::initializer_list<int32_t> priorities) {
  std::vector<ManagedJobRef> jobs;
  int id = 0;
  for (int32_t p : priorities) {
    jobs.emplace_back(new TestJob(p, id++));
    queue.PushBack(jobs.back());
  }
  return jobs;
}

/// Drains the queue into (id, priority) pairs, front first.
std::vector<std::pair<int, int32_t>> Drain(ManagedJobQueue& queue) {
  std::vector<std::pair<int, int32_t>> out;
  while (ManagedJobRef job = queue.PopFront())
    out.emplace_back(static_cast<TestJob*>(job.get())->fId, job->GetPriority());
  return out;
}

using Order = std::vector<std::pair<int, int32_t>>;

struct EnqueueCase {
  std::initializer_list<int32_t> queued;
  int32_t priority; // the new job gets id 99
  Order expected;
};

TEST(ManagedJobQueueTest, EnqueueOrdersByPriority) {
  const EnqueueCase cases[] = {
      {{}, 2, {{99, 2}}},
      // clang-format off
      {{4, 1}, 4, {{99, 4}, {0, 3}, {1, 1}}},       // the older urgent job drops to 3
      {{3, 1}, 4, {{99, 4}, {0, 3}, {1, 1}}},
      {{4, 3, 1}, 3, {{0, 4}, {99, 3}, {1, 3}, {2, 1}}}, // newest 3 first
      {{4, 4}, 3, {{0, 4}, {1, 4}, {99, 3}}},
      {{1, 0}, 2, {{0, 1}, {99, 2}, {1, 0}}},       // never before the front job
      {{3, 2, 1}, 2, {{0, 3}, {1, 2}, {99, 2}, {2, 1}}}, // oldest 2 first
      {{2, 0, 1}, 2, {{0, 2}, {99, 2}, {1, 0}, {2, 1}}},
      {{4}, 2, {{0, 4}, {99, 2}}},
      {{0, 4}, 1, {{0, 0}, {1, 4}, {99, 1}}},
      {{1}, 0, {{0, 1}, {99, 0}}},
      {{1}, 7, {{0, 1}, {99, 7}}},
      {{1}, -1, {{0, 1}, {99, -1}}},
  };
  // clang-format on
  for (const EnqueueCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "priority " << c.priority << " into " << c.queued.size() << " jobs");
    ManagedJobQueue queue;
    auto jobs = Fill(queue, c.queued);
    queue.Enqueue(ManagedJobRef(new TestJob(c.priority, 99)), false);
    EXPECT_EQ(Drain(queue), c.expected);
  }
}

TEST(ManagedJobQueueTest, ReplaceLeavesOneEntry) {
  ManagedJobQueue queue;
  auto jobs = Fill(queue, {1, 1});
  ManagedJobRef job(new TestJob(1, 7));
  queue.Enqueue(job, false);
  queue.Enqueue(job, false);
  EXPECT_EQ(queue.GetCount(), 4);
  job->SetPriority(3);
  queue.Enqueue(job, true);
  EXPECT_EQ(Drain(queue), (Order{{7, 3}, {0, 1}, {1, 1}}));

  // Replacing the only entry of a job puts it back into an empty list.
  queue.Enqueue(job, false);
  queue.Enqueue(job, true);
  EXPECT_EQ(queue.GetCount(), 1);
}

TEST(ManagedJobQueueTest, RemovesByIdentityAndPriority) {
  ManagedJobQueue queue;
  auto jobs = Fill(queue, {4, 1, 3, 2});
  queue.RemoveJobsBelowPriority(3);
  EXPECT_EQ(Drain(queue), (Order{{0, 4}, {2, 3}}));

  jobs = Fill(queue, {2, 2});
  queue.PushFront(jobs[1]);
  queue.Remove(jobs[1]);
  queue.Remove(ManagedJobRef(new TestJob(2, 5))); // not queued: nothing happens
  EXPECT_EQ(Drain(queue), (Order{{0, 2}}));
}

// A job taken out one way is gone for every other: a later removal or
// replacement finds only the entries still in the list.
TEST(ManagedJobQueueTest, EveryWayOutForgetsTheEntryItTook) {
  ManagedJobQueue queue;
  auto jobs = Fill(queue, {1, 1, 1, 0});
  queue.PushFront(jobs[0]);
  EXPECT_EQ(queue.PopFront().get(), jobs[0].get()); // the first of its two entries
  queue.Enqueue(jobs[0], true);                     // the other one goes, the job goes last
  EXPECT_EQ(
      queue.PopFirstPassing([&](const ManagedJobRef& j) { return j.get() == jobs[1].get(); }).get(),
      jobs[1].get());
  queue.Remove(jobs[1]); // taken already: nothing happens
  queue.RemoveJobsBelowPriority(1);
  queue.Enqueue(jobs[3], true); // taken by the priority sweep: queued once again
  EXPECT_EQ(Drain(queue), (Order{{2, 1}, {0, 1}, {3, 0}}));

  jobs = Fill(queue, {1, 1});
  queue.Clear();
  queue.Enqueue(jobs[1], true);
  queue.Remove(jobs[0]);
  EXPECT_EQ(Drain(queue), (Order{{1, 1}}));

  // Many jobs, each replaced once while queued and some removed: every
  // job stays once, in its new place.
  std::vector<ManagedJobRef> many;
  for (int i = 0; i < 1000; ++i) {
    many.emplace_back(new TestJob(1, i));
    queue.Enqueue(many.back(), true);
  }
  for (int i = 0; i < 1000; i += 2)
    queue.Enqueue(many[static_cast<size_t>(i)], true);
  for (int i = 1; i < 1000; i += 4)
    queue.Remove(many[static_cast<size_t>(i)]);
  const Order drained = Drain(queue);
  Order expected;
  for (int i = 3; i < 1000; i += 4)
    expected.emplace_back(i, 1);
  for (int i = 0; i < 1000; i += 2)
    expected.emplace_back(i, 1);
  EXPECT_EQ(drained, expected);
}

TEST(ManagedJobQueueTest, EmptyQueueAnswersEmptyReferences) {
  ManagedJobQueue queue;
  EXPECT_FALSE(queue.PeekFront());
  EXPECT_FALSE(queue.PopFront());
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.GetCount(), 0);
  auto jobs = Fill(queue, {1});
  EXPECT_EQ(queue.PeekFront().get(), jobs[0].get());
  EXPECT_EQ(queue.GetCount(), 1);
  queue.Clear();
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(ManagedJobQueueTest, QueueHoldsItsOwnReference) {
  int destroyed = 0;
  {
    ManagedJobQueue queue;
    {
      ManagedJobRef job(new TestJob(2, 1, &destroyed));
      queue.Enqueue(job, false);
    }
    EXPECT_EQ(destroyed, 0);
    ManagedJobRef taken = queue.PopFront();
    EXPECT_EQ(destroyed, 0);
    taken = ManagedJobRef();
    EXPECT_EQ(destroyed, 1);
    queue.Enqueue(ManagedJobRef(new TestJob(2, 2, &destroyed)), false);
  }
  EXPECT_EQ(destroyed, 2); // the queue's destructor drops what it holds
}

/// A job whose last release looks at the queue that held it.
class ReentrantJob : public TestJob {
public:
  ReentrantJob(ManagedJobQueue* queue, int* seenCount)
      : TestJob(1, 0), fQueue(queue), fSeen(seenCount) {}
  ~ReentrantJob() override { *fSeen = fQueue->GetCount(); }
  ManagedJobQueue* fQueue;
  int* fSeen;
};

TEST(ManagedJobQueueTest, JobsReleasedInsideAnOperationMayUseTheQueue) {
  ManagedJobQueue queue;
  int seen = -1;
  auto jobs = Fill(queue, {2});
  queue.Enqueue(ManagedJobRef(new ReentrantJob(&queue, &seen)), false);
  queue.RemoveJobsBelowPriority(2); // drops the last reference under the queue's lock
  EXPECT_EQ(seen, 1);
}

TEST(ManagedJobQueueTest, ThreadsAddAndTakeWithoutLosingJobs) {
  ManagedJobQueue queue;
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&queue, &taken, t] {
      for (int i = 0; i < 500; ++i) {
        queue.Enqueue(ManagedJobRef(new TestJob((i + t) % 5, i)), i % 7 == 0);
        if (i % 2 == 0 && queue.PopFront())
          ++taken;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(taken + queue.GetCount(), 2000);
}

} // namespace
