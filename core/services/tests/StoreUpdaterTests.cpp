//===- core/services/tests/StoreUpdaterTests.cpp --------------------------===//
//
// Tests of store update jobs: one job per element, the pending preview and
// full-size counts, cancelling by a delete request, and draining the queue
// on the calling thread.
//
//===----------------------------------------------------------------------===//
#include "core/services/StoreUpdater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "common/GlobalHaltSignal.h"
#include "core/services/KelvraController.h"
#include "core/services/tests/ControllerTestSupport.h"
#include "core/services/tests/FakeCacheElement.h"
#include "framework/support/CException.h"

using namespace KelvraCore;

namespace {

StoreUpdateManager* gManager = nullptr;

/// What the element's persist does with the counts and its job reference.
void FakePersist(const boost::shared_ptr<CacheElement>& element) {
  ++element->persists;
  std::lock_guard<std::mutex> lock(element->mutex);
  if (element->pending & kStoreUpdatePreview)
    gManager->DropPendingPreview();
  if (element->pending & kStoreUpdateFullsize)
    gManager->DropPendingFullsize();
  element->pending = 0;
  element->job = ManagedJobRef();
}

class StoreUpdaterTest : public ::testing::Test {
protected:
  void SetUp() override {
    gManager = &fManager;
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    StoreUpdateCalls calls;
    calls.persist = FakePersist;
    SetStoreUpdateCalls(calls);
  }
  void TearDown() override {
    // Jobs left queued hold their elements, which hold them: run them so
    // the elements let go.
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    fManager.RunAllJobs();
    SetStoreUpdateCalls(StoreUpdateCalls());
  }

  bool Schedule(const boost::shared_ptr<CacheElement>& e, uint32_t request) {
    std::lock_guard<std::mutex> lock(e->mutex);
    return ScheduleStoreUpdate(fManager, e, request, e->pending, e->job);
  }
  static boost::shared_ptr<CacheElement> Element(const char* name) {
    return boost::make_shared<CacheElement>("kelvra:fs:file:///a", name);
  }

  StoreUpdateManager fManager;
};

TEST_F(StoreUpdaterTest, OneJobPerElementAndCountsOnlyNewImages) {
  auto e = Element("a.jpg");
  EXPECT_FALSE(Schedule(e, 0x40 | 0x1));
  EXPECT_FALSE(Schedule(e, 0x40));
  EXPECT_FALSE(Schedule(e, 0x100));
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 1);
  EXPECT_EQ(fManager.GetPendingFullsizeCount(), 1);
  EXPECT_EQ(e->pending, 0x141u);

  auto other = Element("b.jpg");
  Schedule(other, 0x40);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 2);

  ASSERT_TRUE(fManager.RunNextJob()); // another is queued
  EXPECT_EQ(e->persists.load(), 1);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 1);
  EXPECT_EQ(fManager.GetPendingFullsizeCount(), 0);
  EXPECT_FALSE(e->job);
  // Running the job again does nothing.
  EXPECT_FALSE(fManager.RunNextJob());
  EXPECT_EQ(other->persists.load(), 1);
}

TEST_F(StoreUpdaterTest, LastJobTakenZeroesBothCounts) {
  auto e = Element("a.jpg");
  Schedule(e, 0x40 | 0x100);
  fManager.AddPendingCounts(true, true); // counts that drifted above the queue
  ManagedJobRef job = fManager.GetNextJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 0);
  EXPECT_EQ(fManager.GetPendingFullsizeCount(), 0);
  job->Run();
  job->Run();
  EXPECT_EQ(e->persists.load(), 1);
  fManager.DropPendingPreview(); // never below 0
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 0);
}

TEST_F(StoreUpdaterTest, DeleteRequestCancelsThePendingJob) {
  auto e = Element("a.jpg");
  auto keep = Element("b.jpg");
  Schedule(keep, 0x40);
  Schedule(e, 0x40 | 0x100);
  ASSERT_EQ(fManager.GetJobCount(), 2);
  ManagedJobRef job = e->job;
  EXPECT_TRUE(Schedule(e, kStoreUpdateDelete));
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 1);
  EXPECT_EQ(fManager.GetPendingFullsizeCount(), 0);
  EXPECT_EQ(e->pending, 0u);
  EXPECT_FALSE(e->job);
  job->Cancel(); // a second cancel does nothing
  job->Run();    // nor does running a cancelled job
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(e->persists.load(), 0);

  // Without a pending job a delete changes nothing here.
  auto idle = Element("c.jpg");
  EXPECT_TRUE(Schedule(idle, kStoreUpdateDelete));
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 1);
}

TEST_F(StoreUpdaterTest, RunAllJobsDrainsAndStopsOnHalt) {
  auto a = Element("a.jpg"), b = Element("b.jpg"), c = Element("c.jpg");
  for (auto& e : {a, b, c})
    Schedule(e, 0x40);
  fManager.RunAllJobs();
  EXPECT_EQ(a->persists + b->persists + c->persists, 3);
  EXPECT_EQ(fManager.GetJobCount(), 0);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 0);

  for (auto& e : {a, b, c})
    Schedule(e, 0x40);
  KelvraCommon::GlobalHaltSignal::fHalted.store(true);
  EXPECT_THROW(fManager.RunAllJobs(), Tarvo::CAbort);
  EXPECT_EQ(fManager.GetJobCount(), 2);
}

TEST_F(StoreUpdaterTest, SchedulingWhilePersistRunsQueuesNoSecondJob) {
  auto e = Element("a.jpg");
  Schedule(e, 0x1);
  ManagedJobRef job = fManager.GetNextJob();
  // The job has been taken but the element still holds it: a request now
  // is written by the running persist, not by a new job.
  Schedule(e, 0x40);
  EXPECT_EQ(fManager.GetJobCount(), 0);
  job->Run();
  EXPECT_EQ(e->persists.load(), 1);
  EXPECT_EQ(e->pending, 0u);
}

std::vector<std::vector<std::string>> gWrittenTogether;

void FakePersistTogether(const std::vector<boost::shared_ptr<CacheElement>>& elements) {
  std::vector<std::string> names;
  for (const auto& element : elements) {
    names.push_back(element->name);
    FakePersist(element);
  }
  gWrittenTogether.push_back(names);
}

/// Fake writes of one record and of several, the batches not noted.
StoreUpdateCalls FakeWrites() {
  StoreUpdateCalls calls;
  calls.persist = FakePersist;
  calls.persistTogether = [](const std::vector<boost::shared_ptr<CacheElement>>& elements) {
    for (const auto& e : elements)
      FakePersist(e);
  };
  return calls;
}

// A running update takes the updates queued behind it and writes them
// with its own, at most kMostWrittenTogether in all, skipping cancelled
// ones; a paused queue keeps its updates.
TEST_F(StoreUpdaterTest, AnUpdateWritesTheQueuedUpdatesWithItsOwn) {
  StoreUpdateCalls calls;
  calls.persist = FakePersist;
  calls.persistTogether = FakePersistTogether;
  SetStoreUpdateCalls(calls);
  gWrittenTogether.clear();
  std::vector<boost::shared_ptr<CacheElement>> elements;
  const size_t count = StoreUpdater::kMostWrittenTogether + 2;
  for (size_t i = 0; i < count; ++i) {
    elements.push_back(boost::make_shared<CacheElement>("kelvra:fs:file:///a", std::to_string(i)));
    Schedule(elements.back(), 0x1);
  }
  EXPECT_TRUE(Schedule(elements[1], kStoreUpdateDelete)); // cancelled
  EXPECT_TRUE(fManager.RunNextJob());
  ASSERT_EQ(gWrittenTogether.size(), 1u);
  const std::vector<std::string>& first = gWrittenTogether[0];
  ASSERT_EQ(first.size(), StoreUpdater::kMostWrittenTogether);
  EXPECT_EQ(first.front(), "0");
  EXPECT_EQ(first[1], "2");
  EXPECT_EQ(first.back(), std::to_string(StoreUpdater::kMostWrittenTogether));
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(elements[1]->persists.load(), 0);

  // The last one alone goes to persist.
  EXPECT_FALSE(fManager.RunNextJob());
  EXPECT_EQ(gWrittenTogether.size(), 1u);
  EXPECT_EQ(elements.back()->persists.load(), 1);

  Schedule(elements[0], 0x1);
  Schedule(elements[2], 0x1);
  fManager.Pause();
  EXPECT_TRUE(fManager.RunNextJob());
  EXPECT_EQ(gWrittenTogether.size(), 1u);
  EXPECT_EQ(fManager.GetJobCount(), 1);
  fManager.Resume();
}

TEST_F(StoreUpdaterTest, DroppedJobsLetGoOfTheirElements) {
  // An element holds its job and the job its element: a job the manager
  // drops unrun must break that loop, whether by RemoveAllJobs or by the
  // manager's end.
  boost::weak_ptr<CacheElement> removed;
  {
    auto e = Element("a.jpg");
    Schedule(e, 0x40);
    removed = e;
  }
  fManager.RemoveAllJobs();
  EXPECT_TRUE(removed.expired());
  EXPECT_EQ(fManager.GetJobCount(), 0);
  EXPECT_EQ(fManager.GetPendingPreviewCount(), 0);

  boost::weak_ptr<CacheElement> ended;
  {
    auto manager = std::make_unique<StoreUpdateManager>();
    auto e = Element("b.jpg");
    std::lock_guard<std::mutex> lock(e->mutex);
    ScheduleStoreUpdate(*manager, e, 0x1, e->pending, e->job);
    ended = e;
  }
  EXPECT_TRUE(ended.expired());
}

// While held, an update of a new record still waiting for its item content
// keeps its place while those behind it are taken; the second thread is
// offered the updates of existing records only, however many new records
// are ready, and an existing record's update takes only its kind along;
// RunJobsExcept runs all but the kept ones, which go back to the front in
// order; released, the queue is served in order again.
TEST_F(StoreUpdaterTest, AHoldLeavesNewRecordsToItsThreadAndOffersExistingOnes) {
  StoreUpdateCalls calls = FakeWrites();
  calls.recordWriteOf = [](const boost::shared_ptr<CacheElement>& e) {
    switch (e->name[0]) {
    case 'w': return StoreUpdateCalls::RecordWrite::kNewWaiting;
    case 'r': return StoreUpdateCalls::RecordWrite::kNewReady;
    default: return StoreUpdateCalls::RecordWrite::kExisting;
    }
  };
  SetStoreUpdateCalls(calls);
  fManager.Hold();
  auto waiting = Element("w.jpg");
  auto ready = Element("r.jpg");
  auto existing = Element("x.jpg");
  for (const auto& e : {waiting, ready, existing})
    Schedule(e, 0x1);
  EXPECT_TRUE(fManager.HasReadyBatch()); // the existing record's
  EXPECT_EQ(fManager.GetNextOfferedJob(), existing->job);
  EXPECT_FALSE(fManager.HasReadyBatch());
  EXPECT_FALSE(fManager.GetNextOfferedJob());
  EXPECT_EQ(fManager.GetNextJob(), ready->job); // the holder's own take
  EXPECT_FALSE(fManager.GetNextJob());
  EXPECT_EQ(fManager.GetJobCount(), 1);

  // Many ready new records are still not offered; an existing record's
  // update run among them writes the existing ones alone.
  std::vector<boost::shared_ptr<CacheElement>> batch;
  for (int i = 0; i < 2 * static_cast<int>(StoreUpdater::kMostWrittenTogether); ++i) {
    batch.push_back(Element(("r" + std::to_string(i)).c_str()));
    Schedule(batch.back(), 0x1);
    EXPECT_FALSE(fManager.HasReadyBatch()) << i;
  }
  auto first = Element("x1.jpg");
  auto second = Element("x2.jpg");
  Schedule(first, 0x1);
  Schedule(second, 0x1);
  ManagedJobRef offered = fManager.GetNextOfferedJob();
  ASSERT_EQ(offered, first->job);
  offered->Run();
  EXPECT_EQ(first->persists.load(), 1);
  EXPECT_EQ(second->persists.load(), 1);
  for (const auto& e : batch)
    EXPECT_EQ(e->persists.load(), 0) << e->name;

  auto later = Element("w2.jpg");
  Schedule(later, 0x1);
  const ManagedJobRef kept = waiting->job;
  fManager.RunJobsExcept([&](const ManagedJobRef& job) { return job == kept || job == later->job; },
                         [] { return false; });
  for (const auto& e : batch)
    EXPECT_EQ(e->persists.load(), 1) << e->name;
  EXPECT_EQ(waiting->persists.load(), 0);
  EXPECT_EQ(fManager.GetJobCount(), 2);
  EXPECT_EQ(fManager.PeekNextJob(), kept);

  fManager.Release();
  EXPECT_TRUE(fManager.HasReadyBatch());
  EXPECT_EQ(fManager.GetNextOfferedJob(), kept);
  EXPECT_EQ(fManager.GetNextJob(), later->job);
  ready->job = existing->job = waiting->job = later->job = ManagedJobRef();
}

// A job RunJobsExcept keeps stays out of the batch of the update it runs
// also when it is queued while that update runs (as a listing queues the
// next folder's items meanwhile), and goes back to the queue's front.
TEST_F(StoreUpdaterTest, AJobKeptFromRunsStaysOutWhenQueuedDuringOne) {
  static boost::shared_ptr<CacheElement> trigger, next;
  static bool armed;
  trigger = Element("r-trigger.jpg");
  next = Element("r-next.jpg");
  armed = false;
  StoreUpdateCalls calls = FakeWrites();
  // Asked once by the running update about its own element, before it
  // takes the others along: the next folder's item is queued then.
  calls.recordWriteOf = [](const boost::shared_ptr<CacheElement>& e) {
    if (armed && e == trigger) {
      armed = false;
      std::lock_guard<std::mutex> lock(next->mutex);
      ScheduleStoreUpdate(*gManager, next, 0x1, next->pending, next->job);
    }
    return StoreUpdateCalls::RecordWrite::kNewReady;
  };
  SetStoreUpdateCalls(calls);
  fManager.Hold();
  auto other = Element("r-other.jpg");
  Schedule(trigger, 0x1);
  Schedule(other, 0x1);
  armed = true;
  fManager.RunJobsExcept([](const ManagedJobRef& job) { return next && job == next->job; },
                         [] { return false; });
  EXPECT_FALSE(armed) << "the running update never asked about its element";
  EXPECT_EQ(trigger->persists.load(), 1);
  EXPECT_EQ(other->persists.load(), 1);
  EXPECT_EQ(next->persists.load(), 0);
  ASSERT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.PeekNextJob(), next->job);
  fManager.Release();
  fManager.RunAllJobs();
  EXPECT_EQ(next->persists.load(), 1);
  trigger.reset();
  next.reset();
}

// While held, a new record's update still waiting for its item content
// wakes no worker (none may take it: the walk writes it); the second
// thread, woken for each, would only look through the queue and sleep
// again. An existing record's update wakes it, and the release wakes the
// workers for the rest.
TEST_F(StoreUpdaterTest, AHeldNewRecordWaitingForItsContentWakesNoWorker) {
  static std::atomic<int> askedElsewhere{0};
  static std::thread::id self;
  self = std::this_thread::get_id();
  askedElsewhere = 0;
  StoreUpdateCalls calls;
  calls.persist = FakePersist;
  calls.recordWriteOf = [](const boost::shared_ptr<CacheElement>& e) {
    if (std::this_thread::get_id() != self)
      ++askedElsewhere;
    return e->name[0] == 'w' ? StoreUpdateCalls::RecordWrite::kNewWaiting
                             : StoreUpdateCalls::RecordWrite::kExisting;
  };
  SetStoreUpdateCalls(calls);
  KelvraController controller(2);
  SetKelvraController(&controller);
  controller.StartThreads();
  StoreUpdateManager& manager = *controller.GetStoreUpdateManager();
  gManager = &manager;
  // An update written first takes the workers' wake signals of their start.
  auto first = Element("x0.jpg");
  {
    std::lock_guard<std::mutex> lock(first->mutex);
    ScheduleStoreUpdate(manager, first, 0x1, first->pending, first->job);
  }
  ASSERT_TRUE(KelvraTest::WaitUntil([&] { return first->persists.load() == 1 && !controller.IsBusy(); }))
      << "the first update";
  askedElsewhere = 0;
  manager.Hold();
  const uint64_t wakesBefore = controller.WakeCount();
  std::vector<boost::shared_ptr<CacheElement>> waiting;
  for (int i = 0; i < 20; ++i) {
    waiting.push_back(Element(("w" + std::to_string(i)).c_str()));
    std::lock_guard<std::mutex> lock(waiting.back()->mutex);
    ScheduleStoreUpdate(manager, waiting.back(), 0x1, waiting.back()->pending, waiting.back()->job);
  }
  // The wakes are given on this thread as each update is queued: none
  // means no worker looks through the queue for them.
  EXPECT_EQ(controller.WakeCount(), wakesBefore) << "a held new record waiting for its content woke the workers";
  EXPECT_EQ(askedElsewhere.load(), 0);
  auto existing = Element("x.jpg");
  {
    std::lock_guard<std::mutex> lock(existing->mutex);
    ScheduleStoreUpdate(manager, existing, 0x1, existing->pending, existing->job);
  }
  EXPECT_GT(controller.WakeCount(), wakesBefore) << "the existing record's update woke no worker";
  EXPECT_TRUE(KelvraTest::WaitUntil([&] { return existing->persists.load() == 1; })) << "the existing record";
  for (const auto& e : waiting)
    EXPECT_EQ(e->persists.load(), 0) << e->name;
  manager.Release();
  EXPECT_TRUE(KelvraTest::WaitUntil([&] { return manager.GetJobCount() == 0 && !controller.IsBusy(); }))
      << "the released updates";
  for (const auto& e : waiting)
    EXPECT_EQ(e->persists.load(), 1) << e->name;
  controller.Shutdown();
  SetKelvraController(nullptr);
  gManager = &fManager;
}

} // namespace
