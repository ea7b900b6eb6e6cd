//===- core/extraction/tests/NewExtractorTests.cpp ------------------------===//
//
// The extraction job over a fake model and a manager of its own: requests
// and their queue entries, runs of the current task, aborts and failures,
// cancelling, and a stress run of requests and cancels against a running
// controller thread.
//
//===----------------------------------------------------------------------===//
#include "core/extraction/NewExtractor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/extraction/tests/ExtractionTestSupport.h"
#include "framework/support/CException.h"

using namespace KelvraCore;
using KelvraTest::FakeModel;

namespace {

/// A job whose tasks run test code in place of the file reading.
class ScriptedJob : public NewExtractor {
public:
  using NewExtractor::NewExtractor;
};

class NewExtractorTest : public ::testing::Test {
protected:
  void SetUp() override {
    fPath = ::testing::TempDir() + "kelvra-extraction-item";
    std::ofstream(fPath) << "x";
  }
  void TearDown() override { std::remove(fPath.c_str()); }
  boost::shared_ptr<FakeModel> Model(const char* path = nullptr) {
    return boost::make_shared<FakeModel>(path ? path : fPath.c_str());
  }
  /// A job of the model; held: the model keeps it (the test must see it
  /// released, or the two keep each other).
  NewExtractorRef Job(const boost::shared_ptr<FakeModel>& model, bool held = false) {
    NewExtractorRef job(new NewExtractor(model, &fManager));
    if (held)
      model->held = job;
    return job;
  }
  /// Takes and runs the next job; false when none was queued.
  bool RunNext() {
    ManagedJobRef job = fManager.GetNextJob();
    if (!job)
      return false;
    job->Run();
    return true;
  }

  std::string fPath;
  NewExtractionManager fManager{nullptr};
};

} // namespace

TEST_F(NewExtractorTest, RequestsQueueByPriorityChange) {
  auto model = Model();
  NewExtractorRef job = Job(model);
  job->RequestTask(kThumbnailTaskIndex, 2);
  EXPECT_EQ(job->GetKind(), 3);
  // Lowered from 2 to 1: the old entry stays, one more goes to the back.
  job->RequestTask(kThumbnailTaskIndex, 1);
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 2);
  // The same low priority again queues nothing.
  job->RequestTask(kThumbnailTaskIndex, 1);
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 2);
  // Raised: earlier entries are dropped.
  job->RequestTask(kThumbnailTaskIndex, 3);
  EXPECT_EQ(fManager.GetQueueCount(kThumbnailTaskIndex), 1);
  job->RequestTask(kFullsizeTaskIndex, 0, 5);
  EXPECT_EQ(job->GetKind(), 6);
  EXPECT_EQ(job->GetFullsizePage(), 5);
  EXPECT_EQ(job->GetRequestedTasks(), kThumbnailTaskBit | kFullsizeTaskBit);
}

TEST_F(NewExtractorTest, OptionsFollowTheRequests) {
  auto model = Model();
  NewExtractorRef job = Job(model);
  job->RequestThumbnail(NewExtractor::kThumbnailMetadata, 1);
  job->RequestThumbnail(NewExtractor::kDraftThumbnail, 1);
  EXPECT_EQ(job->GetThumbnailOptions(), 5u);
  job->RequestThumbnail(NewExtractor::kHighQualityThumbnail, 1);
  EXPECT_EQ(job->GetThumbnailOptions(), 6u);
  job->RequestPreview(NewExtractor::kQuickPreview, 1, 0);
  EXPECT_EQ(job->GetPreviewOptions(), 1u);
  job->RequestPreview(NewExtractor::kQuickPreview, 1, 3);
  EXPECT_EQ(job->GetPreviewOptions(), 2u);
  EXPECT_EQ(job->GetPreviewPage(), 3);
}

TEST_F(NewExtractorTest, TheLastTaskDoneReleasesTheJobAndADoneTaskCanComeBack) {
  auto model = Model();
  NewExtractorRef job = Job(model, true);
  job->RequestFormat(1);
  job->RequestTask(kMetadataTaskIndex, 2);
  ASSERT_TRUE(RunNext()); // the format queue goes first
  EXPECT_EQ(job->GetDoneTasks(), kFormatTaskBit);
  EXPECT_EQ(model->formatCalls.load(), 1);
  EXPECT_EQ(model->releases.load(), 0);
  ASSERT_TRUE(RunNext()); // metadata: a folder-like item without a handler
  EXPECT_EQ(model->emptyExtractions.load(), 1);
  EXPECT_EQ(job->GetDoneTasks(), kFormatTaskBit | kMetadataTaskBit);
  EXPECT_EQ(job->GetRequestedTasks(), 0u);
  EXPECT_EQ(job->GetCurrentTask(), 0u);
  EXPECT_EQ(model->releases.load(), 1);
  EXPECT_FALSE(model->held);
  // Requested again: queued again, no longer done.
  job->RequestFormat(0);
  EXPECT_EQ(job->GetDoneTasks(), kMetadataTaskBit);
  EXPECT_EQ(fManager.GetQueueCount(kFormatTaskIndex), 1);
}

TEST_F(NewExtractorTest, CancelledAndVolumeJobsRunNothing) {
  auto model = Model();
  NewExtractorRef job = Job(model);
  job->Cancel();
  EXPECT_TRUE(job->IsCancelled());
  job->RequestTask(kMetadataTaskIndex, 3);
  job->SetCurrentTask(kMetadataTaskBit);
  EXPECT_EQ(job->GetPriority(), 0);
  job->Run();
  EXPECT_EQ(model->emptyExtractions.load(), 0);
  // Cancelling withdraws the queued tasks.
  job->CancelTasks(kAllExtractionTaskBits);
  EXPECT_EQ(fManager.GetQueueCount(kMetadataTaskIndex), 0);
  EXPECT_EQ(job->GetRequestedTasks(), 0u);

  auto volume = Model("/");
  NewExtractorRef onVolume = Job(volume);
  onVolume->RequestTask(kMetadataTaskIndex, 2);
  ASSERT_TRUE(RunNext());
  EXPECT_EQ(volume->emptyExtractions.load(), 0);
  EXPECT_EQ(volume->formatCalls.load(), 0);
}

namespace {

/// A model whose format lookup throws what the test sets.
class ThrowingModel : public FakeModel {
public:
  explicit ThrowingModel(const std::string& path) : FakeModel(path.c_str()) {}
  Velmira::FBFileFormat* GetFileFormat() override {
    if (throwAbort)
      throw Tarvo::CAbort(true, false);
    throw std::runtime_error("unreadable");
  }
  bool throwAbort = true;
};

} // namespace

TEST_F(NewExtractorTest, AnAbortQueuesTheTaskAgainAndOtherFailuresLeaveItIdle) {
  auto model = boost::make_shared<ThrowingModel>(fPath);
  NewExtractorRef job(new NewExtractor(model, &fManager));
  job->RequestTask(kPreviewTaskIndex, 2);
  ManagedJobRef taken = fManager.GetNextJob();
  ASSERT_TRUE(taken);
  EXPECT_THROW(taken->Run(), Tarvo::CAbort);
  EXPECT_EQ(job->GetRunningTasks(), 0u);
  EXPECT_EQ(job->GetDoneTasks(), 0u);
  EXPECT_EQ(job->GetTaskPriority(kPreviewTaskIndex), 0);
  EXPECT_EQ(fManager.GetQueueCount(kPreviewTaskIndex), 1);
  // A newer request at priority 2 moves it up.
  auto other = Model();
  NewExtractorRef low = Job(other);
  low->RequestTask(kPreviewTaskIndex, 1);
  job->RequestTask(kPreviewTaskIndex, 2);
  EXPECT_EQ(fManager.PeekNextJob().get(), job.get());

  model->throwAbort = false;
  taken = fManager.GetNextJob();
  EXPECT_THROW(taken->Run(), std::runtime_error);
  EXPECT_EQ(job->GetRunningTasks(), 0u);
  EXPECT_EQ(job->GetCurrentTask(), 0u);
  EXPECT_EQ(job->GetDoneTasks(), 0u);
  EXPECT_EQ(job->GetRequestedTasks(), 0u);
  EXPECT_EQ(fManager.PeekNextJob().get(), low.get());
}

TEST_F(NewExtractorTest, RequestsAndCancelsOnFourThreadsAgainstARunningThread) {
  constexpr int kJobs = 1000;
  std::vector<boost::shared_ptr<FakeModel>> models;
  std::vector<NewExtractorRef> jobs;
  for (int i = 0; i < kJobs; ++i) {
    models.push_back(Model());
    jobs.push_back(NewExtractorRef(new NewExtractor(models.back(), &fManager)));
  }
  std::atomic<bool> stop{false};
  std::thread runner([&] {
    while (!stop.load()) {
      ManagedJobRef job = fManager.GetNextJob();
      if (!job) {
        std::this_thread::yield();
        continue;
      }
      try {
        job->Run();
      } catch (...) {
      }
    }
  });
  std::vector<std::thread> requesters;
  for (int t = 0; t < 4; ++t) {
    requesters.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int step = 0; step < 4000; ++step) {
        NewExtractorRef& job = jobs[random() % kJobs];
        const int32_t task = static_cast<int32_t>(random() % kExtractionTaskCount);
        switch (random() % 4) {
        case 0: job->CancelTasks(1u << task); break;
        case 1:
          job->RequestThumbnail(NewExtractor::kDraftThumbnail, static_cast<int32_t>(random() % 4));
          break;
        default: job->RequestTask(task, static_cast<int32_t>(random() % 4), 0); break;
        }
        if (step % 64 == 0)
          fManager.HasJobs();
      }
    });
  }
  for (std::thread& thread : requesters)
    thread.join();
  stop = true;
  runner.join();
  fManager.RemoveAllJobs();
  EXPECT_EQ(fManager.GetJobCount(), 0);
  for (const NewExtractorRef& job : jobs)
    EXPECT_EQ(job->RefCount(), 1);
}
