//===- framework/tests/ProcessTests.cpp -----------------------------------===//
//
// Tests of the process's loop step and its queue of process events: ordering by
// priority, the rules against waiting system events, waits and wake-ups,
// delivery of posted messages and dead receivers.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CIdler.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/UnhurriedPosts.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {
namespace {

/// Alerts shown (each alert also beeps).
size_t ProcessAlerts(const CRecordingPresenter& p) {
  size_t n = 0;
  for (const auto& e : p.Entries())
    n += e.beep ? 0 : 1;
  return n;
}

using ProcessLog = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

constexpr uint32_t kTestClass = plat::FourCharCode("tEST");

class LoggedEvent : public CProcessEvent {
public:
  LoggedEvent(ProcessLog& log, std::string name, signed char priority)
      : CProcessEvent(priority), fLog(log), fName(std::move(name)) {}
  std::function<void()> body;
  void Execute() override {
    fLog.push_back(fName);
    if (body)
      body();
  }

private:
  ProcessLog& fLog;
  std::string fName;
};

class ProcessReceiver : public CMessenger {
public:
  ProcessReceiver(ProcessLog& log, std::string name) : fLog(log), fName(std::move(name)) {}
  bool HandleCommand(const CCommandMessage& msg) override {
    fLog.push_back(fName + (msg.Posted() ? ":posted" : ":sent"));
    return true;
  }

private:
  ProcessLog& fLog;
  std::string fName;
};

class CountingIdler : public CIdler {
public:
  int turns = 0;
  bool DoProcess() override {
    ++turns;
    return true;
  }
};

/// An event for one messenger. Its destructor asks another thread to look
/// at the queue and waits for the answer, which comes only while the
/// deleting thread holds no queue lock (the wait is a hang guard only).
class QueueProbingEvent : public CProcessEvent {
public:
  QueueProbingEvent(CProcess& process, CMessenger* target, std::thread& prober, bool& answered)
      : fProcess(process), fTarget(target), fProber(prober), fAnswered(answered) {}
  ~QueueProbingEvent() override {
    auto reply = std::make_shared<std::promise<void>>();
    std::future<void> replied = reply->get_future();
    fProber = std::thread([process = &fProcess, reply] {
      process->NextProcessEvent();
      reply->set_value();
    });
    fAnswered = replied.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  }
  bool IsValid() const override { return fTarget != nullptr; }
  void VoidMessenger(CMessenger* m) override {
    if (m == fTarget)
      fTarget = nullptr;
  }
  void Execute() override {}

private:
  CProcess& fProcess;
  CMessenger* fTarget;
  std::thread& fProber;
  bool& fAnswered;
};

/// Logs its number when it runs; invalid once its messenger went away.
/// Named, it tells the queue the messenger it holds (twice over); unnamed,
/// it is told of every messenger that goes away.
class HeldEvent : public CProcessEvent {
public:
  HeldEvent(std::vector<int>& ran, int number, CMessenger* held, bool named, signed char priority)
      : CProcessEvent(priority), fRan(ran), fNumber(number), fHeld(held), fNamed(named) {}
  std::function<void()> body;
  bool IsValid() const override { return fHeld != nullptr; }
  void VoidMessenger(CMessenger* m) override {
    if (m == fHeld)
      fHeld = nullptr;
  }
  int HeldMessengers(CMessenger* held[kMaxHeld]) const override {
    if (!fNamed)
      return -1;
    held[0] = fHeld;
    held[1] = fHeld;
    return 2;
  }
  void Execute() override {
    fRan.push_back(fNumber);
    if (body)
      body();
  }

private:
  std::vector<int>& fRan;
  int fNumber;
  CMessenger* fHeld;
  bool fNamed;
};

/// Keeps the messenger of the last command it received.
class SenderKeeper : public CMessenger {
public:
  bool HandleCommand(const CCommandMessage& msg) override {
    ++received;
    sender = msg.Messenger();
    return true;
  }
  int received = 0;
  CMessenger* sender = nullptr;
};

/// Logs every test-class system event that reaches the application target.
plat::OSStatus LogSystemEvent(plat::EventHandlerCall*, plat::EventRef e, void* log) {
  static_cast<ProcessLog*>(log)->push_back("system" + std::to_string(e->Kind()));
  return plat::noErr;
}

class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<CProcess>();
    plat::EventTypeSpec specs[] = {{kTestClass, 1}, {kTestClass, 2}, {kTestClass, 3}};
    plat::InstallEventHandler(plat::GetApplicationEventTarget(), LogSystemEvent, 3, specs, &log,
                              &handler);
    plat::SetMainWaitObserver(ObserveWait, this);
  }
  void TearDown() override {
    plat::SetMainWaitObserver(nullptr, nullptr);
    plat::RemoveEventHandler(handler);
    process.reset();
    plat::FlushEventQueue(plat::GetMainEventQueue());
  }

  void PostSystem(uint32_t kind) {
    plat::EventPtr e;
    plat::CreateEvent(kTestClass, kind, 0, e);
    plat::PostEventToQueue(plat::GetMainEventQueue(), e, plat::kEventPriorityStandard);
  }
  LoggedEvent* Post(const std::string& name, signed char priority) {
    auto* e = new LoggedEvent(log, name, priority);
    process->PostProcessEvent(e);
    return e;
  }
  /// Runs steps that do not wait until nothing is left (bounded).
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  }

  /// The longest time-out the main loop was asked to wait since the last
  /// call (steps also peek without waiting).
  double LongestWait() {
    double longest = 0;
    for (double w : waits)
      longest = w < 0 || longest < 0 ? -1 : std::max(longest, w);
    waits.clear();
    return longest;
  }

  ProcessLog log;
  std::unique_ptr<CProcess> process;
  plat::EventHandler* handler = nullptr;
  std::vector<double> waits;          // time-outs the main loop was asked for
  std::function<void()> onWaitBegins; // called as a wait with a time-out begins

private:
  static void ObserveWait(double timeout, void* data) {
    auto* self = static_cast<ProcessTest*>(data);
    self->waits.push_back(timeout);
    if (timeout != 0 && self->onWaitBegins)
      self->onWaitBegins();
  }
};

// Core threads hand work to the main thread while a process ends (a test's
// application, or the program at its quit): each event is queued to a live
// process or deleted, never handed to one that is gone.
TEST(ProcessPostTest, EventsPostedFromOtherThreadsWhileProcessesEndAreEachDeletedOnce) {
  static std::atomic<int> made{0}, gone{0};
  class CountedEvent : public CProcessEvent {
  public:
    CountedEvent() : CProcessEvent(0) { ++made; }
    ~CountedEvent() override { ++gone; }
    void Execute() override {}
  };
  std::atomic<bool> done{false};
  auto post = [&] {
    while (!done.load())
      CProcess::Post(new CountedEvent);
  };
  std::thread one(post), two(post);
  // At least 300 processes, and on until the threads have posted a while
  // (on a loaded machine they may start late).
  int ended = 0;
  for (; ended < 300 || made.load() < 5000; ++ended) {
    if (ended == 200000)
      break;
    auto process = std::make_unique<CProcess>();
    process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
    process.reset();
  }
  done = true;
  one.join();
  two.join();
  EXPECT_GE(made.load(), 5000) << "the posting threads hardly ran in " << ended << " processes";
  EXPECT_EQ(gone.load(), made.load());
  EXPECT_FALSE(CProcess::Post(new CountedEvent)); // none running: deleted at once
  EXPECT_EQ(gone.load(), made.load());
  plat::FlushEventQueue(plat::GetMainEventQueue());
}

TEST_F(ProcessTest, EventsRunByPriorityThenInPostingOrder) {
  Post("1a", 1);
  Post("0", 0);
  Post("1b", 1);
  Post("127", 127);
  Post("-50", -50);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"127", "1a", "1b", "0", "-50"}));
  EXPECT_EQ(process->NextProcessEvent(), nullptr);
}

// The events queued when a step begins (a tick's notices) run in that one
// step; what they post waits for the next, and an event that must wait for
// a system event still does.
TEST_F(ProcessTest, OneStepRunsEveryEventQueuedBeforeIt) {
  const auto step = [&] {
    process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  };
  Post("a", 0);
  Post("b", 0)->body = [&] { Post("posted", 0); };
  Post("c", 0);
  step();
  EXPECT_EQ(log, (ProcessLog{"a", "b", "c"}));
  Drain();
  EXPECT_EQ(log, (ProcessLog{"a", "b", "c", "posted"}));

  // With a system event waiting, the step stops at the first event that
  // goes after it.
  log.clear();
  Post("one", 1);
  Post("early", 0);
  PostSystem(1);
  Post("minus", -1);
  step();
  EXPECT_EQ(log, (ProcessLog{"one", "early"}));
  Drain();
  EXPECT_EQ(log, (ProcessLog{"one", "early", "system1", "minus"}));
}

// A step that sleeps until a timer posts events takes their wake-up and
// runs them in that step, as a step that finds them queued would; the
// step after it asks the toolkit once, not twice.
TEST_F(ProcessTest, TheWakeUpThatEndsASleepRunsItsEventsInThatStep) {
  struct Fired {
    std::function<void()> post;
    bool fired = false;
  } fired{[this] {
    Post("a", 0);
    Post("b", 0);
  }};
  CTimer timer(CSystemTime(0.02), [](CTimer& t, const CSystemTime&, const CSystemTime&, void* data) {
    t.StopTicking();
    auto* f = static_cast<Fired*>(data);
    f->post();
    f->fired = true;
  }, &fired);
  timer.StartTicking();
  for (int i = 0; i < 100 && !fired.fired; ++i)
    process->Execute(CProcess::kExecuteNoIdlers);
  ASSERT_TRUE(fired.fired);
  EXPECT_EQ(log, (ProcessLog{"a", "b"}));
  Drain();
  EXPECT_EQ(log, (ProcessLog{"a", "b"}));

  // The toolkit delivered everything as the look before ended: the next
  // step reads the main queue, then takes what the toolkit holds once.
  process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  waits.clear();
  process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  EXPECT_EQ(waits.size(), 1u);
  // After a system event's handlers have run, it looks at the toolkit's
  // events first again.
  PostSystem(1);
  process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  EXPECT_EQ(log.back(), "system1");
  waits.clear();
  process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  EXPECT_EQ(waits.size(), 2u);
}

TEST_F(ProcessTest, ProcessEventsAgainstWaitingSystemEvents) {
  // Priority 0 queued before the system event came: it runs first.
  Post("zero-early", 0);
  PostSystem(1);
  EXPECT_TRUE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_EQ(log, (ProcessLog{"zero-early"}));
  Drain();

  // Priority 0 queued after the system event's time: the system event
  // first, the process event in the next step.
  log.clear();
  PostSystem(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Post("zero-late", 0);
  EXPECT_TRUE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_TRUE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_EQ(log, (ProcessLog{"system2", "zero-late"}));
  Drain();

  // Priority 1 runs even while system events wait; -1 waits for all of them.
  log.clear();
  Post("minus", -1);
  PostSystem(1);
  PostSystem(2);
  Post("one", 1);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"one", "system1", "system2", "minus"}));
}

// How quickly a post ends a wait is the event loop's own test; here the
// idle step waits without a time-out, in front and behind, until a timer
// of the loop fires (a null step that gives the idler the timer started
// its turn at once) or a post from a worker ends it with the posted event.
TEST_F(ProcessTest, IdleStepSleepsUntilATimerOrAPostWakesIt) {
  struct Started {
    CountingIdler idler;
    int fired = 0;
  } started;
  const auto startIdler = [](plat::EventLoopTimerRef, void* data) {
    auto* s = static_cast<Started*>(data);
    ++s->fired;
    s->idler.StartRunning();
  };
  for (const bool front : {true, false}) {
    Drain();
    if (!front) {
      process->Suspend();
      ASSERT_FALSE(process->IsFrontProcess());
    }
    started.idler.StopRunning();
    started.fired = 0;
    const int turns = started.idler.turns;
    plat::EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0.3, 0, startIdler, &started, &timer),
              plat::noErr);
    waits.clear();
    const auto start = Clock::now();
    // The dispatcher's own wake-up left by an earlier wait may end one
    // step early; steps that end again and again would spin here.
    int early = 0;
    while (!process->Execute(0) && started.fired == 0 && ++early < 10) {
    }
    EXPECT_LE(early, 1) << "front " << front;
    EXPECT_EQ(LongestWait(), -1.0) << "front " << front; // no time-out of its own
    EXPECT_GE(Since(start), 0.25) << "front " << front;
    EXPECT_EQ(started.fired, 1) << "front " << front;
    EXPECT_EQ(started.idler.turns, turns + 1) << "front " << front;
    plat::RemoveEventLoopTimer(timer);
  }
  started.idler.StopRunning();

  std::thread poster;
  onWaitBegins = [&] {
    if (!poster.joinable())
      poster =
          std::thread([&] { process->PostProcessEvent(new LoggedEvent(log, "from-worker", 1)); });
  };
  EXPECT_TRUE(process->Execute(0)); // the wake-up event ends the wait
  onWaitBegins = nullptr;
  ASSERT_TRUE(poster.joinable());
  poster.join();
  EXPECT_EQ(LongestWait(), -1.0);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"from-worker"}));
}

// A worker's unhurried posts wake the main loop only when no wake-up is
// due: while one is held they wait in the queue (no wake event in the main
// queue), the holder's tick wakes the loop once for all of them, and the
// last holder's release wakes it for those still waiting. Other posts wake
// it as ever.
TEST_F(ProcessTest, UnhurriedPostsWaitForTheDueWakeUp) {
  Drain();
  const auto wakes = [] { return plat::GetNumEventsInQueue(plat::GetMainEventQueue()); };
  const auto postFromWorker = [&](const std::string& name, bool unhurried) {
    std::thread([&, name, unhurried] {
      std::optional<CUnhurriedPosts> scope;
      if (unhurried)
        scope.emplace();
      process->PostProcessEvent(new LoggedEvent(log, name, 0));
    }).join();
  };

  postFromWorker("not-held", true);
  EXPECT_EQ(wakes(), 1u) << "no wake-up due: the post wakes the loop";
  Drain();

  HoldDueWake();
  HoldDueWake(); // two holders
  const uint64_t waited = UnhurriedPostCount();
  postFromWorker("a", true);
  postFromWorker("b", true);
  EXPECT_EQ(wakes(), 0u) << "unhurried posts woke the loop while a wake-up was due";
  EXPECT_EQ(UnhurriedPostCount(), waited + 2);
  EXPECT_NE(process->NextProcessEvent(), nullptr);
  WakeForUnhurried();
  WakeForUnhurried();
  EXPECT_EQ(wakes(), 1u) << "one wake-up for what waited";
  postFromWorker("hurried", false);
  EXPECT_EQ(wakes(), 2u) << "a post outside the scope wakes the loop";
  Drain();

  postFromWorker("c", true);
  ReleaseDueWake();
  EXPECT_EQ(wakes(), 0u) << "another holder's tick is still due";
  ReleaseDueWake();
  EXPECT_EQ(wakes(), 1u) << "the last release wakes the loop for what waits";
  Drain();
  postFromWorker("released", true);
  EXPECT_EQ(wakes(), 1u);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"not-held", "a", "b", "hurried", "c", "released"}));
}

TEST_F(ProcessTest, NoWaitStepsAndIdlers) {
  Drain();
  CountingIdler idler;
  idler.StartRunning();
  waits.clear();
  EXPECT_FALSE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_EQ(idler.turns, 1);
  EXPECT_FALSE(process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers));
  EXPECT_EQ(idler.turns, 1);
  // A running idler keeps the wait at 0.
  EXPECT_FALSE(process->Execute(0));
  EXPECT_EQ(idler.turns, 2);
  EXPECT_EQ(LongestWait(), 0.0);

  // A window update is no work: an idler runs after it.
  plat::EventPtr update;
  plat::CreateEvent(plat::kEventClassWindow, plat::kEventWindowUpdate, 0, update);
  plat::PostEventToQueue(plat::GetMainEventQueue(), update, plat::kEventPriorityStandard);
  EXPECT_FALSE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_EQ(idler.turns, 3);
  plat::EventRecord last;
  process->GetLastOSEvent(last);
  EXPECT_EQ(last.what, plat::updateEvt);
}

TEST_F(ProcessTest, PostedMessagesReachLiveReceiversOnly) {
  auto a = std::make_unique<ProcessReceiver>(log, "a");
  ProcessReceiver b(log, "b");
  CCommandMessage cmd{CObjID(7)};

  EXPECT_EQ(CMessageEvent::Post(cmd, nullptr, CMessageEvent::kRouteTarget, 1), nullptr);
  EXPECT_EQ(process->NextProcessEvent(), nullptr);

  ASSERT_NE(CMessageEvent::Post(cmd, a.get(), CMessageEvent::kRouteTarget, 1), nullptr);
  ASSERT_NE(CMessageEvent::Post(cmd, &b, CMessageEvent::kRouteTarget, 1), nullptr);
  // Route 2 delivers to the bullseye of the moment it runs.
  CMessageEvent::Post(cmd, nullptr, CMessageEvent::kRouteBullseye, 0);
  a.reset(); // the first event becomes invalid and is deleted at once
  b.SetCanTarget(true);
  b.SetCanBullseye(true);
  b.SetBullseye(true);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"b:posted", "b:posted"}));
}

TEST_F(ProcessTest, ThrowingEventIsReportedAndTheNextStillRuns) {
  CRecordingPresenter presenter;
  CScopedPresenter scope(presenter);
  LoggedEvent* bad = Post("bad", 2);
  bad->body = [] { throw std::runtime_error("x"); };
  Post("good", 1);
  EXPECT_TRUE(process->Execute(CProcess::kExecuteNoWait));
  EXPECT_EQ(ProcessAlerts(presenter), 1u);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"bad", "good"}));
}

TEST_F(ProcessTest, PostingFromARunningEventQueuesBehindItsEquals) {
  LoggedEvent* first = Post("first", 1);
  Post("second", 1);
  first->body = [this] { process->PostProcessEvent(new LoggedEvent(log, "third", 1)); };
  Drain();
  EXPECT_EQ(log, (ProcessLog{"first", "second", "third"}));
}

// A voided event's destructor may post or take locks that posting threads
// hold while they post (a node's, a model's): it runs with the queue free.
TEST_F(ProcessTest, EventsOfAGoneMessengerAreDeletedWithTheQueueUnlocked) {
  std::thread prober;
  bool answered = false;
  auto receiver = std::make_unique<ProcessReceiver>(log, "gone");
  process->PostProcessEvent(new QueueProbingEvent(*process, receiver.get(), prober, answered));
  Post("kept", 0);
  receiver.reset();
  ASSERT_TRUE(prober.joinable());
  prober.join();
  EXPECT_TRUE(answered);
  Drain();
  EXPECT_EQ(log, (ProcessLog{"kept"}));
}

// Thousands of events over a few priorities and messengers, named and
// unnamed: they run in queue order; those of a messenger destroyed before
// they run never do, whether it goes while they wait or while another
// event runs, and a new messenger at a reused address gets its own.
TEST_F(ProcessTest, ManyEventsRunInOrderAndThoseOfGoneMessengersNever) {
  constexpr int kPosted = 6000;
  constexpr signed char kPriorities[] = {2, 0, -3};
  std::vector<std::unique_ptr<ProcessReceiver>> held;
  for (int i = 0; i < 4; ++i)
    held.push_back(std::make_unique<ProcessReceiver>(log, "m" + std::to_string(i)));

  struct Posted {
    int number;
    signed char priority;
    int holder; // index into held, or 4 for the messenger made later
  };
  std::vector<Posted> posted;
  std::vector<int> ran;
  std::vector<CMessenger*> holders(5, nullptr);
  for (int i = 0; i < 4; ++i)
    holders[i] = held[i].get();
  const auto post = [&](int number, signed char priority, int holder) {
    posted.push_back(Posted{number, priority, holder});
    auto* e = new HeldEvent(ran, number, holders[holder], number % 5 != 0, priority);
    process->PostProcessEvent(e);
    return e;
  };

  // The first to run (priority 2, held by m0) posts more and destroys m2;
  // the last it posts at priority 0 destroys m3 when only priority -3 is
  // left, long after the queue began to forget the places of events run.
  HeldEvent* first = post(0, 2, 0);
  for (int i = 1; i < kPosted; ++i)
    post(i, kPriorities[(i / 3) % 3], (i / 7) % 4);
  first->body = [&] {
    HeldEvent* last = nullptr;
    for (int i = 0; i < 100; ++i)
      last = post(kPosted + i, kPriorities[i % 2], 0);
    last->body = [&] { held[3].reset(); };
    held[2].reset();
  };

  held[1].reset();
  auto later = std::make_unique<ProcessReceiver>(log, "later");
  holders[4] = later.get();
  for (int i = 0; i < 50; ++i)
    post(kPosted + 1000 + i, kPriorities[i % 3], 4);

  // Queue order: by priority, then in posting order (those posted by the
  // first event come after everything posted before it ran).
  const auto expectedOrder = [&] {
    std::vector<Posted> order = posted;
    std::stable_sort(order.begin(), order.end(),
                     [](const Posted& a, const Posted& b) { return a.priority > b.priority; });
    std::vector<int> numbers;
    for (const Posted& p : order)
      if (p.holder != 1 && (p.holder != 2 || p.number == 0) && (p.holder != 3 || p.priority != -3))
        numbers.push_back(p.number);
    return numbers;
  };

  const size_t bound = 20 * kPosted;
  size_t steps = 0;
  while (steps < bound && process->Pending()) {
    process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
    ++steps;
  }
  ASSERT_LT(steps, bound) << "the queue did not drain within " << bound << " steps";
  EXPECT_EQ(process->NextProcessEvent(), nullptr);
  ASSERT_EQ(posted.size(), size_t(kPosted + 150));
  EXPECT_EQ(ran, expectedOrder());
}

// A posted message whose messenger (not its target) goes away is still
// delivered, without that messenger.
TEST_F(ProcessTest, PostedMessageForgetsItsGoneMessenger) {
  SenderKeeper target;
  auto sender = std::make_unique<ProcessReceiver>(log, "sender");
  CCommandMessage cmd(sender.get(), CObjID(7));
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(CMessageEvent::Post(cmd, &target, CMessageEvent::kRouteTarget, 0), nullptr);
  sender.reset();
  Drain();
  EXPECT_EQ(target.received, 3);
  EXPECT_EQ(target.sender, nullptr);
}

} // namespace
} // namespace Tarvo
