//===- core/services/tests/ExtractionManagerTests.cpp ---------------------===//
//
// The extraction manager's five queues and its choice of the next job,
// with plain extraction jobs whose task priorities the tests set.
//
//===----------------------------------------------------------------------===//
#include "core/services/ExtractionManager.h"

#include <gtest/gtest.h>

#include "core/services/tests/ControllerTestSupport.h"

using namespace KelvraCore;

namespace {

class Job : public ExtractionTaskJob {
public:
  explicit Job(const char* name) : ExtractionTaskJob(nullptr), fName(name) {}
  void Run() override {}
  void Cancel() override {}
  void Request(uint32_t bits) { fRequested.fetch_or(bits); }
  const char* fName;
};

using JobRef = RCPtr<Job>;

class ExtractionManagerTest : public ::testing::Test {
protected:
  JobRef Make(const char* name) { return JobRef(new Job(name)); }
  /// Sets the task's priority and queues the job as the extraction job's
  /// requests do.
  void Request(const JobRef& job, int32_t task, int32_t priority, bool reposition = true) {
    job->SetTaskPriority(task, priority);
    job->Request(1u << task);
    fManager.EnqueueTask(task, ExtractionTaskJobRef(job.get()), reposition);
  }
  /// The next job's name and the task it runs, or "" when there is none.
  std::string Next() {
    ManagedJobRef job = fManager.GetNextJob();
    if (!job)
      return "";
    auto* j = static_cast<Job*>(job.get());
    return std::string(j->fName) + ":" + std::to_string(j->GetCurrentTaskIndex());
  }

  NewExtractionManager fManager{nullptr};
};

} // namespace

TEST_F(ExtractionManagerTest, NewestFirstAtPriorityTwoAndThreeOldestFirstBelow) {
  struct Case {
    int32_t priority;
    const char* first;
  } cases[] = {{3, "B"}, {2, "B"}, {1, "A"}, {0, "A"}};
  for (const Case& c : cases) {
    JobRef a = Make("A"), b = Make("B");
    Request(a, kThumbnailTaskIndex, c.priority);
    Request(b, kThumbnailTaskIndex, c.priority);
    EXPECT_EQ(Next(), std::string(c.first) + ":0") << c.priority;
    EXPECT_EQ(Next(), std::string(c.first[0] == 'A' ? "B" : "A") + ":0") << c.priority;
    EXPECT_EQ(Next(), "");
  }
}

TEST_F(ExtractionManagerTest, PriorityThreeTakesTheFrontAndLowersTheOldFront) {
  JobRef a = Make("A"), b = Make("B"), c = Make("C"), d = Make("D");
  Request(a, kThumbnailTaskIndex, 3);
  Request(b, kThumbnailTaskIndex, 3);
  EXPECT_EQ(a->GetTaskPriority(kThumbnailTaskIndex), 2);
  EXPECT_EQ(b->GetTaskPriority(kThumbnailTaskIndex), 3);
  // Priority 2 goes behind every entry above 2 and before the first at 2.
  Request(c, kThumbnailTaskIndex, 1);
  Request(d, kThumbnailTaskIndex, 2);
  EXPECT_EQ(Next(), "B:0");
  EXPECT_EQ(Next(), "D:0"); // newer than A at priority 2
  EXPECT_EQ(Next(), "A:0");
  EXPECT_EQ(Next(), "C:0");
}

TEST_F(ExtractionManagerTest, FormatQueueWinsAndIsNotCounted) {
  JobRef a = Make("A"), f = Make("F");
  Request(f, kFormatTaskIndex, 0);
  EXPECT_FALSE(fManager.HasJobs());
  EXPECT_EQ(fManager.GetJobCount(), 0);
  Request(a, kFullsizeTaskIndex, 3);
  EXPECT_TRUE(fManager.HasJobs());
  EXPECT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(Next(), "F:2");
  EXPECT_EQ(Next(), "A:4");
  EXPECT_FALSE(fManager.HasJobs());
}

TEST_F(ExtractionManagerTest, EqualKeysRunFullSizeThenPreviewThenThumbnailThenMetadata) {
  // One job, one stamp: its last request stamped it for all queues.
  JobRef a = Make("A");
  for (int32_t task :
       {kMetadataTaskIndex, kThumbnailTaskIndex, kPreviewTaskIndex, kFullsizeTaskIndex})
    a->SetTaskPriority(task, 2);
  for (int32_t task :
       {kMetadataTaskIndex, kThumbnailTaskIndex, kPreviewTaskIndex, kFullsizeTaskIndex}) {
    a->Request(1u << task);
    fManager.EnqueueTask(task, ExtractionTaskJobRef(a.get()), true);
  }
  EXPECT_EQ(Next(), "A:4");
  EXPECT_EQ(Next(), "A:3");
  EXPECT_EQ(Next(), "A:0");
  EXPECT_EQ(Next(), "A:1");
  EXPECT_EQ(Next(), "");
}

TEST_F(ExtractionManagerTest, StampCounterStartsAgainOnceAllQueuesRanEmpty) {
  JobRef a = Make("A"), b = Make("B");
  Request(a, kThumbnailTaskIndex, 2);
  Request(b, kPreviewTaskIndex, 1);
  EXPECT_EQ(fManager.GetStampCounter(), 2u);
  EXPECT_EQ(b->GetStamp(), 0x1FFFFFFFu - 1);
  Next();
  EXPECT_EQ(fManager.GetStampCounter(), 2u);
  Next();
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(fManager.GetStampCounter(), 0u);
  Request(a, kThumbnailTaskIndex, 2);
  EXPECT_EQ(a->GetStamp(), 0u);
}

TEST_F(ExtractionManagerTest, RemovingThePeekedTaskClearsThePeekAndAddJobDoesNothing) {
  JobRef a = Make("A"), b = Make("B");
  Request(a, kThumbnailTaskIndex, 2);
  Request(b, kMetadataTaskIndex, 1);
  fManager.AddJob(KelvraTest::MakeJob(3), false);
  fManager.AddJobAtFront(KelvraTest::MakeJob(3));
  EXPECT_EQ(fManager.GetJobCount(), 2);
  EXPECT_EQ(fManager.PeekNextJob().get(), a.get());
  EXPECT_EQ(a->GetPriority(), 2);
  fManager.RemoveTask(kThumbnailTaskIndex, a.get());
  EXPECT_EQ(a->GetCurrentTask(), 0u);
  EXPECT_EQ(a->GetPriority(), 0);
  EXPECT_EQ(Next(), "B:1");
  // A job leaving every queue while peeked is no longer peeked.
  Request(a, kPreviewTaskIndex, 3);
  EXPECT_EQ(fManager.PeekNextJob().get(), a.get());
  fManager.RemoveJob(ManagedJobRef(a.get()));
  EXPECT_FALSE(fManager.HasJobs());
  EXPECT_EQ(Next(), "");
}

TEST_F(ExtractionManagerTest, GetNextJobTakesThePeekedEntryEvenWhenTheFrontChanged) {
  JobRef a = Make("A"), b = Make("B");
  Request(a, kThumbnailTaskIndex, 2);
  ASSERT_EQ(fManager.PeekNextJob().get(), a.get());
  Request(b, kThumbnailTaskIndex, 3); // B now stands first
  EXPECT_EQ(Next(), "A:0");
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 1);
  EXPECT_EQ(Next(), "B:0");
}

TEST_F(ExtractionManagerTest, RepeatedEntriesAllGoAtOnce) {
  JobRef a = Make("A"), b = Make("B");
  Request(a, kThumbnailTaskIndex, 2);
  Request(b, kThumbnailTaskIndex, 2);
  Request(a, kThumbnailTaskIndex, 1, false);
  Request(a, kThumbnailTaskIndex, 0, false);
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 4);
  fManager.RemoveTask(kThumbnailTaskIndex, a.get());
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 1);
  fManager.RemoveAllJobs();
  EXPECT_EQ(fManager.GetJobCount(), 0);
  EXPECT_EQ(a->RefCount(), 1);
}

namespace {

/// Notes, as its last reference goes, whether the thread held the
/// manager's or a queue's lock then.
class ReleaseProbe : public Job {
public:
  ReleaseProbe(bool& released, bool& underLock)
      : Job("probe"), fReleased(released), fUnderLock(underLock) {}
  ~ReleaseProbe() override {
    fReleased = true;
    fUnderLock = HoldsExtractionManagerLock();
  }

private:
  bool& fReleased;
  bool& fUnderLock;
};

} // namespace

// A job's last release can end its extractor and with it a model, whose
// mutex comes before the manager's: it happens with no manager lock held.
TEST_F(ExtractionManagerTest, RemovingAllJobsReleasesThemAfterTheManagersLock) {
#ifdef NDEBUG
  GTEST_SKIP() << "the lock bookkeeping exists in checked builds only";
#endif
  bool released = false, underLock = true;
  {
    JobRef probe(new ReleaseProbe(released, underLock));
    Request(probe, kThumbnailTaskIndex, 1);
    Request(probe, kMetadataTaskIndex, 1);
  }
  ASSERT_FALSE(released);
  fManager.RemoveAllJobs();
  EXPECT_TRUE(released);
  EXPECT_FALSE(underLock);
  EXPECT_EQ(fManager.GetJobCount(), 0);
}
