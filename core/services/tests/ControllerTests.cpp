//===- core/services/tests/ControllerTests.cpp ----------------------------===//
//
// Tests of the controller: its scheduling policy (asked directly, so the
// order is deterministic), its running threads with halts, resumes and
// shutdown, main-thread requests, and the neutral answers without a
// controller.
//
//===----------------------------------------------------------------------===//
#include "core/services/KelvraController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/tests/ControllerTestSupport.h"
#include "framework/runtime/CError.h"
#include "framework/support/CException.h"

using namespace KelvraCore;
using KelvraTest::AsFunctionJob;
using KelvraTest::EnqueueExtraction;
using KelvraTest::MakeExtractionJob;
using KelvraTest::MakeJob;
using KelvraTest::WaitUntil;

namespace {

/// Publishes a controller for the test and takes it down after.
class ControllerFixture : public ::testing::Test {
protected:
  // A test may call this more than once. The new controller is built before the old one is
  // destroyed, and is then published. Tests that ask GetNextJob themselves leave out StartThreads,
  // so that no worker competes for the queued jobs.
  void Make(uint32_t processors) {
    fController = std::make_unique<KelvraController>(processors);
    SetKelvraController(fController.get());
  }
  void TearDown() override {
    if (fController) {
      // The threads stop first, then the global pointer is cleared, and only then is the object
      // destroyed, so that nothing can reach a dead controller through the pointer.
      fController->Shutdown();
      SetKelvraController(nullptr);
      fController.reset();
    }
    // These settings and the metadata write manager are process-wide and outlive the controller;
    // left as they are, they would carry over into the next test.
    SetCoreInitParams(CoreInitParams());
    SetFormatLibraryCalls(FormatLibraryCalls());
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
  }
  // The jobs have no body: the tests care about how many are queued, not about what they do.
  void QueueStoreUpdates(int n) {
    for (int i = 0; i < n; ++i)
      fController->GetStoreUpdateManager()->AddJob(MakeJob(1), false);
  }
  KelvraControllerThread* First() { return fController->FirstThread(); }
  KelvraControllerThread* Second() { return fController->SecondThread(); }

  std::unique_ptr<KelvraController> fController;
};

} // namespace

TEST(SignalEventTest, ASignalWithoutWaiterStaysSetAndCountsOnce) {
  SignalEvent event;
  event.Signal();
  // The event is already set, so this signal adds nothing: the first wait below uses up both, and
  // the second runs out of time.
  event.Signal();
  EXPECT_EQ(event.Wait(-1), SignalEvent::kSignalled);
  EXPECT_EQ(event.Wait(5), SignalEvent::kTimedOut);
  // The signal may come before or after the wait begins, and the wait must end with kSignalled
  // either way.
  std::thread signaller([&] { event.Signal(); });
  EXPECT_EQ(event.Wait(-1), SignalEvent::kSignalled);
  signaller.join();
}

TEST_F(ControllerFixture, OneProcessorMakesOneThreadAndTwoMakeTwo) {
  Make(1);
  EXPECT_EQ(Second(), nullptr);
  Make(2);
  ASSERT_NE(Second(), nullptr);
  EXPECT_EQ(Second()->GetCThreadPriority(), Tarvo::CThread::kPriority_Low);
}

TEST_F(ControllerFixture, UrgentExtractionGoesOutDespiteAStoreBacklog) {
  Make(2);
  // Far above the 1,000 queued updates that hold back priority 3 in the next test; priority 4
  // passes regardless.
  QueueStoreUpdates(5000);
  auto job = MakeExtractionJob(4);
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    job, false);
  EXPECT_EQ(fController->GetNextJob(First()), job);
}

TEST_F(ControllerFixture, PriorityThreeWaitsForTheBacklogThenGetsNothing) {
  Make(2);
  // One more than the limit, so that taking a single update off the queue is enough to let the
  // extraction go.
  QueueStoreUpdates(1001);
  auto job = MakeExtractionJob(3);
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kPreviewQueue,
                    job, false);
  // The call waits for the backlog to fall, gives up after a while and returns an empty reference;
  // the extraction job is not taken from its queue.
  EXPECT_FALSE(fController->GetNextJob(First()));
  EXPECT_EQ(fController->GetPendingJobCount(5), 1); // still queued

  // Once the backlog falls to 1,000 while it waits, the job goes out.
  std::thread drain([&] {
    // Gives the main test thread time to enter its wait, so that the backlog falls during the
    // call. Should the drain come first, the job goes out just the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fController->GetStoreUpdateManager()->GetNextJob();
  });
  EXPECT_EQ(fController->GetNextJob(First()), job);
  drain.join();
}

TEST_F(ControllerFixture, PendingImageCountsAlsoHoldExtractionBack) {
  Make(2);
  QueueStoreUpdates(1);
  StoreUpdateManager* store = fController->GetStoreUpdateManager();
  // The first flag raises the count of pending previews, the second that of full-size images. With
  // 26 previews pending, the single drop below brings the count to 25, at which the priority 2 job
  // goes out.
  for (int i = 0; i < 26; ++i)
    store->AddPendingCounts(true, false);
  auto job = MakeExtractionJob(2);
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    job, false);
  std::thread ease([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    store->DropPendingPreview();
  });
  EXPECT_EQ(fController->GetNextJob(First()), job);
  ease.join();
  // Six full-size images pending: nothing within the wait.
  for (int i = 0; i < 6; ++i)
    store->AddPendingCounts(false, true);
  // The 25 previews still pending did not stop the previous job, so it is the six full-size images
  // that hold this one back.
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    MakeExtractionJob(1), false);
  EXPECT_FALSE(fController->GetNextJob(First()));
}

TEST_F(ControllerFixture, ExportsAndBuildsWaitWhileStoreUpdatesAreQueued) {
  Make(2);
  auto exportJob = MakeJob(2);
  auto buildJob = MakeJob(2);
  fController->GetCacheExportManager()->AddJob(exportJob, false);
  fController->GetFSCacheBuilderManager()->AddJob(buildJob, false);
  // One queued update is enough to hold back exports and builds, whereas an extraction of priority
  // 3 is held only above 1,000.
  QueueStoreUpdates(1);
  EXPECT_FALSE(fController->GetNextJob(First()));
  // The second thread takes the store update; then exports, then builds.
  EXPECT_TRUE(fController->GetNextJob(Second()));
  // Both jobs have priority 2, so it is not their priority that puts the export before the build.
  EXPECT_EQ(fController->GetNextJob(First()), exportJob);
  EXPECT_EQ(fController->GetNextJob(First()), buildJob);
  EXPECT_FALSE(fController->GetNextJob(First()));
}

TEST_F(ControllerFixture, FirstThreadOrder) {
  Make(2);
  // The order traced here is metadata write, extraction of priority 2, file search, extraction of
  // priority 1. The priority of an extraction thus decides on which side of a search it falls.
  auto write = MakeJob(2, {}, kMetadataWriteJobKind);
  auto high = MakeExtractionJob(2);
  auto low = MakeExtractionJob(1);
  auto search = MakeJob(1);
  auto load = MakeJob(1);
  MetadataWriteJobManager::GetInstance()->AddJob(write, false);
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    low, false);
  fController->GetFSSearchManager()->AddJob(search, false);
  fController->GetLoadPixelsToMemoryManager()->AddJob(load, false);
  EXPECT_EQ(fController->GetNextJob(First()), write);
  // Queued after the search and the low extraction, and in a different extraction queue, yet it
  // must overtake both.
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kMetadataQueue,
                    high, false);
  EXPECT_EQ(fController->GetNextJob(First()), high);
  EXPECT_EQ(fController->GetNextJob(First()), search);
  EXPECT_EQ(fController->GetNextJob(First()), low);
  // Loads into memory belong to the second thread.
  EXPECT_FALSE(fController->GetNextJob(First()));
  EXPECT_EQ(fController->GetNextJob(Second()), load);
}

TEST_F(ControllerFixture, SecondThreadServesLoadsThenStoreUpdatesAndWakesTheFirst) {
  Make(2);
  auto load = MakeJob(1);
  auto update = MakeJob(1);
  fController->GetLoadPixelsToMemoryManager()->AddJob(load, false);
  fController->GetStoreUpdateManager()->AddJob(update, false);
  EXPECT_EQ(fController->GetNextJob(Second()), load);
  EXPECT_EQ(fController->GetNextJob(Second()), update);
  EXPECT_FALSE(fController->GetNextJob(Second()));
  // A paused manager hands out nothing even though a job is queued, so the second thread comes
  // back empty.
  fController->GetStoreUpdateManager()->Pause();
  QueueStoreUpdates(1);
  EXPECT_FALSE(fController->GetNextJob(Second()));
}

TEST_F(ControllerFixture, OnlyThreadServesEverythingIncludingStoreUpdates) {
  Make(1);
  QueueStoreUpdates(1001);
  auto extraction = MakeExtractionJob(3);
  auto load = MakeJob(1);
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    extraction, false);
  fController->GetLoadPixelsToMemoryManager()->AddJob(load, false);
  // The load goes first even with 1,001 store updates waiting.
  EXPECT_EQ(fController->GetNextJob(First()), load);
  // Heavy backlog: the thread writes one store update itself.
  ManagedJobRef job = fController->GetNextJob(First());
  ASSERT_TRUE(job);
  EXPECT_NE(job, extraction);
  // Kind 7 counts the store updates: 1,001 less the one just taken leaves 1,000, which no longer
  // holds back priority 3, so the extraction is next.
  EXPECT_EQ(fController->GetPendingJobCount(7), 1000);
  EXPECT_EQ(fController->GetNextJob(First()), extraction);
  // With nothing else queued it writes the rest.
  int updates = 0;
  while (fController->GetNextJob(First()))
    ++updates;
  EXPECT_EQ(updates, 1000);
}

TEST_F(ControllerFixture, PendingJobCounts) {
  Make(2);
  MetadataWriteJobManager::GetInstance()->AddJob(MakeJob(2), false);
  fController->GetCacheExportManager()->AddJob(MakeJob(1), false);
  fController->GetCacheExportManager()->AddJob(MakeJob(3), false);
  NewExtractionManager* extraction = fController->GetNewExtractionManager();
  EnqueueExtraction(extraction, NewExtractionManager::kThumbnailQueue, MakeExtractionJob(1), false);
  EnqueueExtraction(extraction, NewExtractionManager::kMetadataQueue, MakeExtractionJob(1), false);
  EnqueueExtraction(extraction, NewExtractionManager::kPreviewQueue, MakeExtractionJob(1), false);
  EnqueueExtraction(extraction, NewExtractionManager::kFullsizeQueue, MakeExtractionJob(1), false);
  EnqueueExtraction(extraction, NewExtractionManager::kFullsizeQueue, MakeExtractionJob(1), false);
  QueueStoreUpdates(7);
  for (int i = 0; i < 3; ++i)
    fController->GetLoadPixelsToMemoryManager()->AddJob(MakeJob(1), false);

  // The index is the kind of job. Kind 2 covers all extraction, and its 5 is the sum of kinds 3 to
  // 6, the single extraction queues: 1 + 1 + 1 + 2.
  const int expected[] = {1, 2, 5, 1, 1, 1, 2, 7, 3};
  for (int kind = 0; kind <= 8; ++kind)
    EXPECT_EQ(fController->GetPendingJobCount(kind), expected[kind]) << kind;
  // Kind 9 is the total, 18. It adds kinds 0, 1, 2, 7 and 8 and leaves out 3 to 6, which kind 2
  // already contains. Numbers outside 0 to 9 answer 0.
  EXPECT_EQ(fController->GetPendingJobCount(9), 1 + 2 + 5 + 7 + 3);
  EXPECT_EQ(fController->GetPendingJobCount(10), 0);
  EXPECT_EQ(fController->GetPendingJobCount(-1), 0);

  // This does not empty the queue: of the two exports, queued with priorities 1 and 3, one stays.
  DropQueuedExportJobs();
  EXPECT_EQ(fController->GetPendingJobCount(1), 1);
}

TEST_F(ControllerFixture, QueuedJobsWakeTheRunningThreads) {
  Make(2);
  fController->StartThreads();
  std::atomic<int> ran{0};
  // The four jobs go to four different managers and between them need both threads, so the count
  // reaches 4 only if each thread was woken for its work.
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    MakeExtractionJob(2, [&] { ++ran; }), false);
  fController->GetStoreUpdateManager()->AddJob(MakeJob(1, [&] { ++ran; }), false);
  fController->GetLoadPixelsToMemoryManager()->AddJob(MakeJob(1, [&] { ++ran; }), false);
  MetadataWriteJobManager::GetInstance()->AddJob(MakeJob(
                                                     2, [&] { ++ran; }, kMetadataWriteJobKind),
                                                 false);
  EXPECT_TRUE(WaitUntil([&] { return ran.load() == 4; }));
  // A job raises the counter from inside its body, so a thread can still count as busy for a
  // moment after the fourth one; idleness needs a wait of its own.
  EXPECT_TRUE(WaitUntil([&] { return !fController->IsBusy(); }));
  EXPECT_EQ(fController->GetCurrentJobKind(), kNoJobKind);

  fController->Shutdown();
  EXPECT_FALSE(fController->AreThreadsRunning());
}

// A load into memory wakes only the thread that takes loads: alone in the
// queues, it is run, by the only thread or else by the second.
TEST_F(ControllerFixture, ALoadWakesTheThreadThatTakesLoads) {
  for (const uint32_t processors : {1u, 2u}) {
    Make(processors);
    fController->StartThreads();
    ASSERT_TRUE(WaitUntil([&] { return !fController->IsBusy(); }));
    // The baseline is read while the threads are idle; the single load queued below must raise it
    // by exactly one.
    const uint64_t wakes = fController->WakeCount();
    std::atomic<int> ran{0};
    std::atomic<bool> onFirst{false};
    fController->GetLoadPixelsToMemoryManager()->AddJob(MakeJob(1,
                                                                [&] {
                                                                  // Stored before the counter goes up, so that the
                                                                  // test reads a settled value once it sees the count
                                                                  // of 1. With two processors the load runs on the
                                                                  // second thread, for which IsControllerThread
                                                                  // answers false.
                                                                  onFirst = IsControllerThread();
                                                                  ++ran;
                                                                }),
                                                        false);
    EXPECT_TRUE(WaitUntil([&] { return ran.load() == 1; })) << processors << " processors";
    EXPECT_EQ(onFirst.load(), processors == 1) << processors << " processors";
    EXPECT_EQ(fController->WakeCount(), wakes + 1);
    // Stops the threads before the next pass replaces the controller.
    fController->Shutdown();
  }
}

TEST_F(ControllerFixture, RunningJobKindIsPublishedAndAJobThatThrowsEndsOnlyItself) {
  Make(1);
  fController->StartThreads();
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  fController->GetFSSearchManager()->AddJob(
      MakeJob(1, [&] { throw std::runtime_error("bad file"); }), false);
  // What the store throws for a statement it refuses.
  fController->GetFSSearchManager()->AddJob(
      MakeJob(1, [&] { throw Tarvo::CError("Incorrect string value", true, false); }), false);
  // With a single thread, this job can start only if the thread survived the exceptions of the two
  // queued before it.
  fController->GetFSSearchManager()->AddJob(MakeJob(
                                                1,
                                                [&] {
                                                  started = true;
                                                  // Keeps the job running while the test reads its
                                                  // kind and the busy state; without the release below
                                                  // the thread would never come free.
                                                  while (!release.load())
                                                    std::this_thread::yield();
                                                },
                                                kMetadataWriteJobKind),
                                            false);
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  EXPECT_EQ(GetCurrentJobKind(), kMetadataWriteJobKind);
  EXPECT_TRUE(IsControllerBusy());
  release = true;
  EXPECT_TRUE(WaitUntil([&] { return !IsControllerBusy(); }));
}

TEST_F(ControllerFixture, HaltAbortsRunningJobsAndNestedScopesHaltAndResumeOnce) {
  Make(2);
  fController->StartThreads();
  std::atomic<bool> running{false};
  std::atomic<int> aborted{0};
  // Behaves like a long job that polls the halt flag and leaves by throwing CAbort, which must end
  // the job but not its thread.
  auto poller = MakeExtractionJob(2, [&] {
    running = true;
    while (!KelvraCommon::GlobalHaltSignal::fHalted.load())
      std::this_thread::yield();
    ++aborted;
    throw Tarvo::CAbort(true, false);
  });
  EnqueueExtraction(fController->GetNewExtractionManager(), NewExtractionManager::kThumbnailQueue,
                    poller, false);
  // The halt has to find the job running. Halted earlier, the job would still sit in its queue and
  // the abort count would stay at 0.
  ASSERT_TRUE(WaitUntil([&] { return running.load(); }));

  std::atomic<int> later{0};
  {
    CHaltWorkerThreads outer;
    // The halt returned only once the running job had stopped.
    EXPECT_EQ(aborted.load(), 1);
    EXPECT_FALSE(fController->IsBusy());
    // The flag is raised only to make running jobs stop. It is down again once the halt has
    // returned, while the threads themselves stay halted, so AreThreadsHalted is the state to ask
    // for.
    EXPECT_FALSE(KelvraCommon::GlobalHaltSignal::fHalted.load());
    EXPECT_TRUE(fController->AreThreadsHalted());
    {
      CHaltWorkerThreads inner;
      EXPECT_TRUE(IsCoreComponentPaused(0));
    }
    // The inner scope resumed nothing.
    EXPECT_TRUE(fController->AreThreadsHalted());
    fController->GetFSSearchManager()->AddJob(MakeJob(1, [&] { ++later; }), false);
    // Gives a thread that wrongly kept running time to take the job. A slow machine cannot make
    // this check fail, as the job must not run at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(later.load(), 0);
  }
  EXPECT_FALSE(fController->AreThreadsHalted());
  // The job queued during the halt runs once the outer scope ends, with no further job added to
  // wake the threads.
  EXPECT_TRUE(WaitUntil([&] { return later.load() == 1; }));
}

TEST_F(ControllerFixture, NoJobStartsWhileTheThreadsAreHalted) {
  Make(2);
  fController->StartThreads();
  std::atomic<bool> halted{false}, stop{false};
  std::atomic<int> ranWhileHalted{0}, ran{0};
  // Jobs keep coming for both threads while the main thread halts them
  // again and again: a worker taking its next job as a halt begins must
  // either finish it before the halt returns or not start it.
  std::thread feeder([&] {
    while (!stop.load()) {
      // Searches go to the first thread and loads to the second. Topping up both queues to about
      // four jobs keeps the two workers taking jobs, which makes it likely that a halt begins just
      // as one is being taken.
      for (JobManager* manager : {static_cast<JobManager*>(fController->GetFSSearchManager()),
                                  static_cast<JobManager*>(fController->GetLoadPixelsToMemoryManager())})
        if (manager->GetJobCount() < 4)
          manager->AddJob(MakeJob(1, [&] {
                            // The flag is set after the halt has returned and cleared before the
                            // threads resume, so a job that sees it set has run when none may.
                            if (halted.load())
                              ++ranWhileHalted;
                            ++ran;
                          }),
                          false);
      std::this_thread::yield();
    }
  });
  // Asks for at least 300 halts and 300 finished jobs; the second condition keeps the loop going
  // when frequent halts leave the workers little time.
  for (int i = 0; i < 300 || ran.load() < 300; ++i) {
    CHaltWorkerThreads halt;
    halted = true;
    std::this_thread::yield();
    halted = false;
  }
  // The feeder uses the controller's managers, so it is stopped and joined before the shutdown.
  stop = true;
  feeder.join();
  fController->Shutdown(); // no job runs once the counters are gone
  EXPECT_EQ(ranWhileHalted.load(), 0);
}

TEST_F(ControllerFixture, ComponentPausesAndAHaltScopeOnTheControllerThreadDoesNothing) {
  Make(1);
  // Component 2 stays paused until the test ends, and the search job further down must run all the
  // same.
  CHaltKelvraCoreComponent pauseStore(2);
  EXPECT_TRUE(IsCoreComponentPaused(2));
  {
    CHaltKelvraCoreComponent pauseExtraction(1);
    EXPECT_TRUE(IsCoreComponentPaused(1));
  }
  // Each scope ends only its own pause. The number 7, which nothing here has paused, answers
  // false.
  EXPECT_FALSE(IsCoreComponentPaused(1));
  EXPECT_FALSE(IsCoreComponentPaused(7));

  fController->StartThreads();
  std::atomic<int> halted{-1};
  fController->GetFSSearchManager()->AddJob(MakeJob(1,
                                                    [&] {
                                                      // A halt waits for running jobs to stop. Made on the
                                                      // controller thread it would wait for the very job
                                                      // that makes it, so there the scope must leave the
                                                      // threads alone.
                                                      CHaltWorkerThreads scope;
                                                      halted =
                                                          fController->AreThreadsHalted() ? 1 : 0;
                                                    }),
                                            false);
  // The value -1 means that the job has not run yet; 0 and 1 are its answers.
  ASSERT_TRUE(WaitUntil([&] { return halted.load() >= 0; }));
  EXPECT_EQ(halted.load(), 0);
  EXPECT_FALSE(IsControllerThread());
}

namespace {

// Counted atomically, because several workers may send their message at the same time. Each test
// that reads the count sets it to 0 before it starts its workers.
std::atomic<int> gRequestMessages{0};
void CountRequests(int32_t kind, const boost::shared_ptr<MessageData>&) {
  if (kind == kAppMessageMainThreadRequest)
    ++gRequestMessages;
}

/// Main-thread pixels whose width is the number in the file's name.
Velmira::PixelsPtr PixelsNamedByFile(const ZFileSpec& file, long size) {
  const std::string name = file.GetBaseName(false, true).UTF8String();
  // For movie103 the text from the first digit on is 103, which becomes the width. The conversion
  // stops at the first character that is not a digit, so an extension would do no harm. A name
  // without digits would throw.
  const uint32_t width = uint32_t(std::stoul(name.substr(name.find_first_of("0123456789"))));
  // The tests set only the file of a request, so this checks the size passed on when none is
  // chosen.
  EXPECT_EQ(size, 1024);
  return Velmira::Pixels::Make(width, 1, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0,
                               true);
}

} // namespace

TEST_F(ControllerFixture, TwoWorkersAskingAtOnceEachGetTheirOwnPixels) {
  Make(2);
  CoreInitParams params;
  params.appMessage = CountRequests;
  SetCoreInitParams(params);
  FormatLibraryCalls calls;
  calls.makeFromQuickTime = PixelsNamedByFile;
  SetFormatLibraryCalls(calls);
  gRequestMessages = 0;

  constexpr int kWorkers = 4;
  std::vector<uint32_t> widths(kWorkers, 0);
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    // The index is captured by value, as the loop changes it while the workers run. Each worker
    // writes only its own element of widths, which therefore needs no lock.
    workers.emplace_back([&, i] {
      MainThreadPixelRequest request;
      request.file =
          ZFileSpec(Tarvo::CString(("/tmp/movie" + std::to_string(100 + i) + ".mov").c_str()));
      fController->RunOnMainThread(request);
      EXPECT_EQ(request.state, MainThreadPixelRequest::kDone);
      // A width of 0 stands for a missing result and cannot match an expected width, the smallest
      // of which is 100.
      widths[size_t(i)] = request.result ? request.result->width : 0;
      ++done;
    });
  }
  // The main thread serves each request as its message arrives.
  while (done.load() < kWorkers) {
    // The test's own thread plays the main thread. It calls this on every turn, whether or not a
    // request is waiting.
    ServeMainThreadRequest();
    std::this_thread::yield();
  }
  for (auto& w : workers)
    w.join();
  // Worker 2 asked for movie102 and must get width 102; a result handed to the wrong worker would
  // show up as another number.
  for (int i = 0; i < kWorkers; ++i)
    EXPECT_EQ(widths[size_t(i)], uint32_t(100 + i));
  EXPECT_EQ(gRequestMessages.load(), kWorkers);
}

TEST_F(ControllerFixture, WaitingWorkersGiveUpWhenTheThreadsHalt) {
  Make(2);
  CoreInitParams params;
  params.appMessage = CountRequests;
  SetCoreInitParams(params);
  gRequestMessages = 0;
  std::atomic<int> aborted{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i) {
    workers.emplace_back([&] {
      MainThreadPixelRequest request;
      request.file = ZFileSpec(Tarvo::CString("/tmp/movie1.mov"));
      // An exception that leaves a thread's function ends the whole program, so the abort has to
      // be caught here.
      try {
        fController->RunOnMainThread(request);
      } catch (const Tarvo::CAbort&) {
        ++aborted;
      }
    });
  }
  // One message is enough to wait for, since the other workers may still be queued for the slot.
  // The halt must release those too, and any worker that asks only after it has begun.
  ASSERT_TRUE(WaitUntil([&] { return gRequestMessages.load() >= 1; }));
  {
    CHaltWorkerThreads halt; // nobody serves the request
    // Joined inside the scope, which shows that the workers leave because of the halt and not
    // because the threads resume.
    for (auto& w : workers)
      w.join();
  }
  EXPECT_EQ(aborted.load(), 3);
  // The slot is free again, and a late serve changes nothing.
  ServeMainThreadRequest();
}

TEST_F(ControllerFixture, WithoutAnApplicationARequestAnswersNoPixelsAtOnce) {
  Make(2);
  SetCoreInitParams(CoreInitParams());
  FormatLibraryCalls calls;
  // The pixel maker is installed, so the empty result below comes from the lack of an application
  // to notify and not from a missing maker.
  calls.makeFromQuickTime = PixelsNamedByFile;
  SetFormatLibraryCalls(calls);
  MainThreadPixelRequest request;
  request.file = ZFileSpec(Tarvo::CString("/tmp/movie7.mov"));
  // Runs the request on another thread, as a worker would, and joins it at once: the call must
  // return although nobody serves it.
  std::thread([&] { fController->RunOnMainThread(request); }).join();
  EXPECT_EQ(request.state, MainThreadPixelRequest::kDone);
  EXPECT_FALSE(request.result);
  // The slot is free for the next request.
  CoreInitParams params;
  params.appMessage = CountRequests;
  SetCoreInitParams(params);
  gRequestMessages = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    MainThreadPixelRequest next;
    next.file = ZFileSpec(Tarvo::CString("/tmp/movie8.mov"));
    fController->RunOnMainThread(next);
    // The 8 comes from the name movie8, so the pixels belong to this request and not to the
    // earlier one for movie7.
    EXPECT_EQ(next.result ? next.result->width : 0u, 8u);
    done = true;
  });
  while (!done.load()) {
    ServeMainThreadRequest();
    std::this_thread::yield();
  }
  worker.join();
}

TEST(ControllerGlobalsTest, WithoutAControllerEverythingAnswersNeutrally) {
  // Holds only if every earlier fixture has cleared the global pointer in its TearDown.
  ASSERT_EQ(GetKelvraController(), nullptr);
  EXPECT_FALSE(IsControllerThread());
  EXPECT_EQ(GetPendingJobCount(9), 0);
  EXPECT_EQ(GetCurrentJobKind(), kNoJobKind);
  EXPECT_FALSE(IsControllerBusy());
  EXPECT_FALSE(IsCoreComponentPaused(0));
  // The calls from here on give no result to check; the test is that they return. The two scopes
  // also run their destructors without a controller.
  HaltCoreComponent(0);
  ResumeCoreComponent(1);
  DropQueuedExportJobs();
  ServeMainThreadRequest();
  CHaltWorkerThreads nothing;
  PauseArbitraryCollectionThreadScope collections;
}

TEST(DbSearchManagerTest, QueueOperationsAndTheProcessWidePointer) {
  // The pointer follows the lifetime of the manager: set once one is constructed, null again after
  // its destruction.
  EXPECT_EQ(DbSearchManager::Get(), nullptr);
  {
    DbSearchManager manager;
    EXPECT_EQ(DbSearchManager::Get(), &manager);
    EXPECT_FALSE(manager.GetNextJob());
    EXPECT_FALSE(manager.PeekNextJob());
    auto a = MakeJob(2), b = MakeJob(2);
    manager.AddJob(a, false);
    manager.AddJob(b, false);
    manager.AddJob(a, true); // replaced: one entry, behind b
    EXPECT_EQ(manager.GetJobCount(), 2);
    EXPECT_EQ(manager.PeekNextJob(), b);
    // Moves ahead of b, although both have priority 2 and b was next in line.
    manager.AddJobAtFront(a);
    EXPECT_EQ(manager.GetNextJob(), a);
    manager.RemoveAllJobs();
    EXPECT_FALSE(manager.HasJobs());
    EXPECT_EQ(manager.GetJobCount(), 0);
  }
  EXPECT_EQ(DbSearchManager::Get(), nullptr);
}
