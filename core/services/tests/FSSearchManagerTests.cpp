//===- core/services/tests/FSSearchManagerTests.cpp -----------------------===//
//
// The search manager's three queues: their order of service, counts and
// removal.
//
//===----------------------------------------------------------------------===//
#include <vector>

#include <gtest/gtest.h>

#include "core/services/FSSearchManager.h"

namespace KelvraCore {
namespace {

class Job : public FSSearchJob {
public:
  Job(SearchQueue queue, int id) : FSSearchJob(1, nullptr), fQueue(queue), fId(id) {}
  void Run() override {}
  void Cancel() override {}
  SearchQueue GetSearchQueue() const override { return fQueue; }
  int Id() const { return fId; }

private:
  SearchQueue fQueue;
  int fId;
};

class Other : public ManagedJob {
public:
  Other() : ManagedJob(1, nullptr) {}
  void Run() override {}
  void Cancel() override {}
};

// Ids in these tests start at 1, so the two other answers stay distinct: -1 for a job of another
// class, and 0 for an empty reference, whose null pointer the cast passes through.
int IdOf(const ManagedJobRef& job) {
  auto* search = dynamic_cast<Job*>(job.get());
  return search ? search->Id() : job ? -1 : 0;
}

TEST(FSSearchManagerTest, ServesCacheThenSystemThenSyncSearches) {
  FSSearchManager manager;
  manager.AddJob(ManagedJobRef(new Job(FSSearchJob::kSyncQueue, 1)), false);
  manager.AddJob(ManagedJobRef(new Job(FSSearchJob::kExternalQueue, 2)), false);
  manager.AddJob(ManagedJobRef(new Job(FSSearchJob::kSimpleQueue, 3)), false);
  manager.AddJob(ManagedJobRef(new Other()), false);
  manager.AddJob(ManagedJobRef(new Job(FSSearchJob::kSimpleQueue, 4)), false);
  // The front is that of the job's own queue: 5 passes 2, yet 3 and 4 are still served before it.
  manager.AddJobAtFront(ManagedJobRef(new Job(FSSearchJob::kExternalQueue, 5)));
  // Six jobs are queued, but only 1, 3, 4 and the Other job make up the count; the external ones,
  // 2 and 5, are left out.
  EXPECT_EQ(manager.GetJobCount(), 4);
  // Peeking leaves the job queued, so the loop below still gets 3 first.
  EXPECT_EQ(IdOf(manager.PeekNextJob()), 3);
  std::vector<int> order;
  while (ManagedJobRef job = manager.GetNextJob())
    order.push_back(IdOf(job));
  // Jobs of other classes go with the synchronisation slices.
  EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 2, 1, -1}));
  EXPECT_FALSE(manager.HasJobs());
}

TEST(FSSearchManagerTest, SystemSearchesAreQueuedButNotCounted) {
  FSSearchManager manager;
  ManagedJobRef external(new Job(FSSearchJob::kExternalQueue, 1));
  manager.AddJob(external, false);
  EXPECT_TRUE(manager.HasJobs());
  EXPECT_EQ(manager.GetJobCount(), 0);
  // Removing a job that is not queued (running) changes nothing.
  ManagedJobRef running(new Job(FSSearchJob::kSimpleQueue, 2));
  manager.RemoveJob(running);
  manager.RemoveJob(ManagedJobRef());
  EXPECT_TRUE(manager.HasJobs());
  manager.RemoveJob(external);
  EXPECT_FALSE(manager.HasJobs());
  manager.AddJob(running, false);
  // One counted and one uncounted job are queued, and HasJobs checks the result because a
  // left-over external job would not show in GetJobCount.
  manager.AddJob(external, false);
  manager.RemoveAllJobs();
  EXPECT_FALSE(manager.HasJobs());
}

} // namespace
} // namespace KelvraCore
