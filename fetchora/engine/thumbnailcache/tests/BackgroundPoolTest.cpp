// BackgroundPoolTest.cpp - the background pool: priorities, worker counts, cancel, shut-down and failures.
#include "fetchora/engine/thumbnailcache/PtBackground.h"

#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the test requests did, in order.
struct Journal {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;
  bool gateOpen = false;
  int destroyed = 0;

  void add(const std::string& e) {
    {
      std::lock_guard<std::mutex> g(lock);
      events.push_back(e);
    }
    changed.notify_all();
  }
  // The predicate searches the whole history, so an event journalled before the call returns at
  // once. There is no timeout: an event that does not come hangs the test.
  void waitFor(const std::string& e) {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
  }
  void openGate() {
    {
      std::lock_guard<std::mutex> g(lock);
      gateOpen = true;
    }
    changed.notify_all();
  }
  std::vector<std::string> copy() {
    std::lock_guard<std::mutex> g(lock);
    return events;
  }
};

// Journals its name when a worker starts it, then behaves as kind_ says. It keeps a reference to
// the Journal and locks it again when destroyed, so the Journal must outlive the request, and the
// last pointer must not be dropped while that lock is held.
class Request : public PtBackgroundRequest {
public:
  enum Kind { kPlain, kBlock, kThrowPt, kThrowOther };
  Request(Journal& j, std::string name, Kind kind = kPlain)
      : PtBackgroundRequest(1), j_(j), name_(std::move(name)), kind_(kind) {}
  ~Request() override {
    std::lock_guard<std::mutex> g(j_.lock);
    ++j_.destroyed;
  }

  void process() override {
    worker = std::this_thread::get_id();
    // Comes before the gate wait and the throws, so waitFor(name) returning means a worker has
    // taken the request.
    j_.add(name_);
    if (kind_ == kBlock) {
      std::unique_lock<std::mutex> g(j_.lock);
      j_.changed.wait(g, [&] { return j_.gateOpen; });
    }
    if (kind_ == kThrowPt)
      throw PtExSystem(EIO, PT_WHERE, nullptr);
    if (kind_ == kThrowOther)
      throw std::runtime_error("broken");
  }
  void handleException() override {
    handler = std::this_thread::get_id();
    j_.add(name_ + ":other");
  }
  void handleException(PtException& e) override {
    handler = std::this_thread::get_id();
    // The cast finds out whether the exception arrives as the PtExSystem that was thrown; a copy
    // cut down to PtException would journal plain ":pt".
    j_.add(name_ + ":pt" + (dynamic_cast<PtExSystem*>(&e) ? "-system" : ""));
  }

  // Written without the lock, but before the add that follows; a test that has waited for that
  // event sees the values.
  std::thread::id worker, handler;

private:
  Journal& j_;
  std::string name_;
  Kind kind_;
};

class BackgroundPool : public ::testing::Test {
protected:
  // Shutdown comes first so that no worker touches j while the fixture goes. ThreadCount outlives
  // a shut-down, and the count of one test would carry into the next.
  void TearDown() override {
    PtBackground::Shutdown();
    PtBackground::ThreadCount = kDefault;
  }
  void Start(int count, int priorityClass = 1) {
    PtBackgroundConfig config;
    config.threadCount = count;
    config.priorityClass = priorityClass;
    PtBackground::Startup(config);
  }
  const int kDefault = PtDefaultPoolThreadCount();
  Journal j;
};

TEST_F(BackgroundPool, HigherPriorityFirstThenPostingOrder) {
  Start(1);
  PtSmartPointer<Request> blocker(new Request(j, "blocker", Request::kBlock));
  PtBackground::Post(blocker.get(), 1);
  // With the single worker held here, the next three posts must queue, and the pool alone decides
  // their order.
  j.waitFor("blocker");
  PtSmartPointer<Request> a(new Request(j, "a")), b(new Request(j, "b")), c(new Request(j, "c"));
  const int idA = PtBackground::Post(a.get(), 1);
  const int idB = PtBackground::Post(b.get(), 1);
  const int idC = PtBackground::Post(c.get(), 2);
  EXPECT_GT(idA, blocker->getRequestId());
  EXPECT_EQ(idB, idA + 1);
  EXPECT_EQ(c->getRequestId(), idC);
  j.openGate();
  // b is expected last, so its event settles the order of the others: c at priority 2 overtakes a
  // and b, which share 1 and keep posting order.
  j.waitFor("b");
  EXPECT_EQ(j.copy(), (std::vector<std::string>{"blocker", "c", "a", "b"}));
}

TEST_F(BackgroundPool, WorkerCountsAndPriorityClasses) {
  EXPECT_EQ(kDefault, 2); // 1.5 per processor, one processor
  EXPECT_FALSE(PtBackground::IsRunning());
  // A count of 0 falls back to the default, 2 here, and class 7 is reported as 1 for both workers.
  Start(0, 7);
  EXPECT_TRUE(PtBackground::IsRunning());
  EXPECT_EQ(PtBackground::ThreadCount, 2);
  EXPECT_EQ(PtBackground::WorkerPriorityClass(0), 1);
  EXPECT_EQ(PtBackground::WorkerPriorityClass(1), 1);
  EXPECT_EQ(PtBackground::WorkerPriorityClass(2), -1);
  Start(5); // a second start while running changes nothing
  EXPECT_EQ(PtBackground::ThreadCount, 2);
  PtBackground::Shutdown();
  EXPECT_FALSE(PtBackground::IsRunning());

  Start(20, 2);
  EXPECT_EQ(PtBackground::ThreadCount, 8);
  EXPECT_EQ(PtBackground::WorkerPriorityClass(7), 2);
  // Every worker serves.
  std::vector<PtSmartPointer<Request>> held;
  // Each request holds its worker until the gate opens, so the eight names can appear together
  // only with eight workers serving; with seven, a waitFor below would hang.
  for (int i = 0; i < 8; ++i) {
    held.emplace_back(new Request(j, "w" + std::to_string(i), Request::kBlock));
    PtBackground::Post(held.back().get(), 0);
  }
  for (int i = 0; i < 8; ++i)
    j.waitFor("w" + std::to_string(i));
  j.openGate();
}

TEST_F(BackgroundPool, CancelHandsAQueuedRequestBackOnce) {
  // Not started: requests wait and nothing runs them.
  PtSmartPointer<Request> a(new Request(j, "a"));
  const int id = PtBackground::Post(a.get(), 1);
  EXPECT_EQ(PtBackground::QueuedCount(), 1);
  EXPECT_EQ(a->getRefCount(), 2);
  // Cancel hands over the queue's reference: once back is cleared, the count falls from 2 to 1.
  // Asking again, or with an id that was not given out, yields null.
  PtSmartPointer<PtBackgroundRequest> back = PtBackground::Cancel(id);
  EXPECT_EQ(back.get(), a.get());
  EXPECT_FALSE(PtBackground::Cancel(id));
  EXPECT_FALSE(PtBackground::Cancel(0));
  EXPECT_FALSE(PtBackground::Cancel(id + 1000));
  EXPECT_EQ(PtBackground::QueuedCount(), 0);
  back = 0;
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(PtBackground::Post(nullptr, 1), 0);

  // A request a worker has taken cannot be withdrawn and completes.
  Start(1);
  PtSmartPointer<Request> running(new Request(j, "running", Request::kBlock));
  const int runningId = PtBackground::Post(running.get(), 1);
  j.waitFor("running");
  EXPECT_FALSE(PtBackground::Cancel(runningId));
  PtSmartPointer<Request> after(new Request(j, "after"));
  PtBackground::Post(after.get(), 1);
  j.openGate();
  j.waitFor("after");
  EXPECT_TRUE(j.copy() == (std::vector<std::string>{"running", "after"}));
}

TEST_F(BackgroundPool, ShutdownDiscardsTheQueueAndJoins) {
  Start(1);
  // No smart pointer is kept here, so the pool holds the last references and j.destroyed shows
  // whether it lets go of them.
  Request* blocker = new Request(j, "blocker", Request::kBlock);
  PtBackground::Post(blocker, 1);
  j.waitFor("blocker");
  for (int p : {0, 1, 2, 2})
    PtBackground::Post(new Request(j, "queued" + std::to_string(p)), p);
  EXPECT_EQ(PtBackground::QueuedCount(), 4);
  // The running request is let go once the shut-down has emptied the queue.
  std::thread opener([&] {
    while (PtBackground::QueuedCount() != 0)
      std::this_thread::yield();
    j.openGate();
  });
  PtBackground::Shutdown(); // waits for the running request, runs no queued one
  opener.join();
  EXPECT_EQ(j.copy(), (std::vector<std::string>{"blocker"}));
  // The blocker and the four queued requests. No worker is left to change the count, so it is read
  // without the lock.
  EXPECT_EQ(j.destroyed, 5);
  EXPECT_EQ(PtBackground::QueuedCount(), 0);
  PtBackground::Shutdown(); // a second shut-down does nothing
  // Posting after shut-down queues again; nothing runs it.
  PtSmartPointer<Request> late(new Request(j, "late"));
  const int id = PtBackground::Post(late.get(), 1);
  EXPECT_EQ(PtBackground::QueuedCount(), 1);
  EXPECT_TRUE(PtBackground::Cancel(id));
}

TEST_F(BackgroundPool, FailuresReachTheRequestOnItsWorker) {
  Start(2);
  PtSmartPointer<Request> pt(new Request(j, "pt", Request::kThrowPt));
  PtSmartPointer<Request> other(new Request(j, "other", Request::kThrowOther));
  PtSmartPointer<Request> fine(new Request(j, "fine"));
  PtBackground::Post(pt.get(), 1);
  PtBackground::Post(other.get(), 1);
  j.waitFor("pt:pt-system");
  j.waitFor("other:other");
  PtBackground::Post(fine.get(), 0); // the workers live on
  j.waitFor("fine");
  EXPECT_EQ(pt->handler, pt->worker);
  EXPECT_EQ(other->handler, other->worker);
  const std::vector<std::string> events = j.copy();
  EXPECT_EQ(std::count(events.begin(), events.end(), "pt:pt-system"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "other:other"), 1);
  // A PtException goes to its own overload and does not reach the general handler as well.
  EXPECT_EQ(std::count(events.begin(), events.end(), "pt:other"), 0);
}

} // namespace

// Stands outside the unnamed namespace so that ControllerPoolTest.cpp can link to it. The 2 is the
// default count the tests above expect, so a pool running with another count answers false.
bool PoolRunningForTest() { return PtBackground::IsRunning() && PtBackground::ThreadCount == 2; }
