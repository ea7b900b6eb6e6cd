//===- platform/tests/PlatLoopTests.cpp -----------------------------------===//
//
// Tests of the event manager: queues, waits, quitting, handler chains and
// timers of the main loop.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/loop/PlatLoop.h"
#include "platform/loop/PlatLoopInternal.h"

namespace {

using namespace plat;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTest = FourCharCode("test");

EventPtr Make(uint32_t cls, uint32_t kind) {
  EventPtr e;
  EXPECT_EQ(CreateEvent(cls, kind, 0, e), noErr);
  return e;
}

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A time-out that only a missing wake-up or quit lets pass. Waits that
// must end early are checked against it, never against a guess of how
// quickly a loaded machine answers.
constexpr double kLongWait = 60.0;

class LoopTest : public ::testing::Test {
protected:
  void SetUp() override { FlushEventQueue(GetMainEventQueue()); }
  void TearDown() override { FlushEventQueue(GetMainEventQueue()); }
};

TEST_F(LoopTest, QueueKeepsPriorityThenPostingOrder) {
  EventQueueRef q = GetMainEventQueue();
  struct Post {
    uint32_t kind;
    EventPriority priority;
  } posts[] = {{1, kEventPriorityLow},      {2, kEventPriorityStandard}, {3, kEventPriorityHigh},
               {4, kEventPriorityStandard}, {5, kEventPriorityLow},      {6, kEventPriorityHigh}};
  for (const Post& p : posts)
    ASSERT_EQ(PostEventToQueue(q, Make(kTest, p.kind), p.priority), noErr);
  EXPECT_EQ(GetNumEventsInQueue(q), 6u);

  std::vector<uint32_t> order;
  EventPtr e;
  while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, e) == noErr)
    order.push_back(e->Kind());
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 6, 2, 4, 1, 5}));
}

TEST_F(LoopTest, PeekFilterRemoveAndDoublePost) {
  EventQueueRef q = GetMainEventQueue();
  EventPtr a = Make(kTest, 1), b = Make(kEventClassWindow, kEventWindowUpdate);
  ASSERT_EQ(PostEventToQueue(q, a, kEventPriorityStandard), noErr);
  EXPECT_EQ(PostEventToQueue(q, a, kEventPriorityHigh), eventAlreadyPostedErr);
  ASSERT_EQ(PostEventToQueue(q, b, kEventPriorityStandard), noErr);

  EventPtr got;
  // A peek leaves the event where it is.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, 0, false, got), noErr);
  EXPECT_EQ(got, a);
  EXPECT_EQ(GetNumEventsInQueue(q), 2u);

  // A type list skips what it does not name.
  EventTypeSpec update{kEventClassWindow, kEventWindowUpdate};
  ASSERT_EQ(ReceiveNextEvent(1, &update, 0, true, got), noErr);
  EXPECT_EQ(got, b);
  EventTypeSpec other{kTest, 2};
  EXPECT_EQ(ReceiveNextEvent(1, &other, 0, true, got), eventLoopTimedOutErr);
  EXPECT_FALSE(got);

  EXPECT_EQ(RemoveEventFromQueue(q, a.get()), noErr);
  EXPECT_EQ(RemoveEventFromQueue(q, a.get()), eventNotInQueueErr);
  EXPECT_EQ(GetNumEventsInQueue(q), 0u);
}

// An event may be posted again once it has left the queue, whichever way
// it left, and not before.
TEST_F(LoopTest, AnEventThatLeftTheQueueMayBePostedAgain) {
  EventQueueRef q = GetMainEventQueue();
  EventPtr a = Make(kTest, 1), b = Make(kTest, 2);
  EventPtr got;
  ASSERT_EQ(PostEventToQueue(q, a, kEventPriorityStandard), noErr);
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, 0, true, got), noErr);
  EXPECT_EQ(PostEventToQueue(q, a, kEventPriorityLow), noErr) << "received";
  EXPECT_EQ(PostEventToQueue(q, a, kEventPriorityLow), eventAlreadyPostedErr);
  ASSERT_EQ(RemoveEventFromQueue(q, a.get()), noErr);
  EXPECT_EQ(RemoveEventFromQueue(q, b.get()), eventNotInQueueErr) << "never posted";
  EXPECT_EQ(PostEventToQueue(q, a, kEventPriorityStandard), noErr) << "removed";
  ASSERT_EQ(PostEventToQueue(q, b, kEventPriorityHigh), noErr);
  FlushEventQueue(q);
  EXPECT_EQ(PostEventToQueue(q, b, kEventPriorityLow), noErr) << "flushed";
  EXPECT_EQ(PostEventToQueue(q, a, kEventPriorityHigh), noErr) << "flushed";
  std::vector<uint32_t> order;
  while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, got) == noErr)
    order.push_back(got->Kind());
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2}));
}
TEST_F(LoopTest, FindingAnEventLooksInReceivingOrderAndLeavesTheQueue) {
  EventQueueRef q = GetMainEventQueue();
  EventPtr low = Make(kTest, 7), high = Make(kTest, 7), other = Make(kTest, 8);
  ASSERT_EQ(PostEventToQueue(q, low, kEventPriorityLow), noErr);
  ASSERT_EQ(PostEventToQueue(q, other, kEventPriorityStandard), noErr);
  ASSERT_EQ(PostEventToQueue(q, high, kEventPriorityHigh), noErr);
  auto kindIs = [](EventRef e, void* kind) { return e->Kind() == *static_cast<uint32_t*>(kind); };
  uint32_t seven = 7, eight = 8, nine = 9;
  EXPECT_EQ(FindSpecificEventInQueue(q, kindIs, &seven), high) << "the one received first";
  EXPECT_EQ(FindSpecificEventInQueue(q, kindIs, &eight), other);
  EXPECT_FALSE(FindSpecificEventInQueue(q, kindIs, &nine));
  EXPECT_FALSE(FindSpecificEventInQueue(q, nullptr, &seven));
  EXPECT_EQ(GetNumEventsInQueue(q), 3u);
}

TEST_F(LoopTest, WaitLastsItsTimeOutWhenNothingComes) {
  auto start = Clock::now();
  EventPtr e;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, 0.3, true, e), eventLoopTimedOutErr);
  EXPECT_GE(Since(start), 0.29);
}

TEST_F(LoopTest, PostFromAnotherThreadEndsTheWaitAtOnce) {
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 7), kEventPriorityLow);
  });
  auto start = Clock::now();
  EventPtr e;
  OSStatus status = ReceiveNextEvent(0, nullptr, kLongWait, true, e);
  double waited = Since(start);
  poster.join();
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(e->Kind(), 7u);
  // Without the wake-up the event would only be seen when the time-out ends.
  EXPECT_LT(waited, kLongWait);
}

TEST_F(LoopTest, QuitFromAnotherThreadEndsWaitAndRun) {
  for (bool run : {false, true}) {
    std::atomic<bool> stop{false};
    std::thread quitter([&] {
      // Quits are only heard while the loop waits: repeat until it does.
      while (!stop.load()) {
        QuitEventLoop(GetMainEventLoop());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    EventPtr e;
    OSStatus status =
        run ? RunCurrentEventLoop(kLongWait) : ReceiveNextEvent(0, nullptr, kLongWait, true, e);
    stop = true;
    quitter.join();
    EXPECT_EQ(status, eventLoopQuitErr) << "run " << run;
  }
  // A quit while nobody waits is not kept for the next wait.
  EXPECT_EQ(QuitEventLoop(GetMainEventLoop()), noErr);
  EXPECT_EQ(RunCurrentEventLoop(0.05), eventLoopTimedOutErr);
}

TEST_F(LoopTest, OtherThreadsHaveTheirOwnLoopAndQueue) {
  std::atomic<EventQueueRef> queue{nullptr};
  OSStatus status = noErr;
  uint32_t kind = 0;
  std::thread worker([&] {
    queue = GetCurrentEventQueue();
    EventPtr e;
    status = ReceiveNextEvent(0, nullptr, 10.0, true, e);
    if (e)
      kind = e->Kind();
  });
  while (queue.load() == nullptr)
    std::this_thread::yield();
  EXPECT_NE(queue.load(), GetMainEventQueue());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  PostEventToQueue(queue.load(), Make(kTest, 9), kEventPriorityStandard);
  worker.join();
  EXPECT_EQ(status, noErr);
  EXPECT_EQ(kind, 9u);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

// Handler chains ----------------------------------------------------------------

struct Trace {
  std::vector<int> calls;
};

struct HandlerData {
  Trace* trace;
  int id;
  OSStatus answer;
  bool callNext = false;
  EventHandlerRef self = nullptr;
  bool removeSelf = false;
};

OSStatus Record(EventHandlerCallRef call, EventRef event, void* data) {
  auto* d = static_cast<HandlerData*>(data);
  d->trace->calls.push_back(d->id);
  if (d->removeSelf)
    RemoveEventHandler(d->self);
  if (d->callNext) {
    OSStatus next = CallNextEventHandler(call, event);
    d->trace->calls.push_back(-d->id);
    return next;
  }
  return d->answer;
}

TEST(EventTargetTest, NewestHandlerFirstAndNotHandledFallsThrough) {
  EventTargetRef target = NewEventTarget();
  Trace trace;
  EventTypeSpec spec{kTest, 1};
  HandlerData oldest{&trace, 1, noErr}, middle{&trace, 2, eventNotHandledErr},
      newest{&trace, 3, eventNotHandledErr};
  oldest.answer = 42;
  EventTypeSpec otherSpec{kTest, 2};
  HandlerData other{&trace, 9, noErr};
  ASSERT_EQ(InstallEventHandler(target, Record, 1, &spec, &oldest, &oldest.self), noErr);
  ASSERT_EQ(InstallEventHandler(target, Record, 1, &spec, &middle, &middle.self), noErr);
  ASSERT_EQ(InstallEventHandler(target, Record, 1, &otherSpec, &other, &other.self), noErr);
  ASSERT_EQ(InstallEventHandler(target, Record, 1, &spec, &newest, &newest.self), noErr);

  EventPtr e = Make(kTest, 1);
  EXPECT_EQ(SendEventToEventTarget(e.get(), target), 42);
  EXPECT_EQ(trace.calls, (std::vector<int>{3, 2, 1}));

  // Calling the next handler explicitly; the chain's end is "not handled".
  trace.calls.clear();
  newest.callNext = true;
  oldest.answer = eventNotHandledErr;
  EXPECT_EQ(SendEventToEventTarget(e.get(), target), eventNotHandledErr);
  EXPECT_EQ(trace.calls, (std::vector<int>{3, 2, 1, -3}));

  // A handler may remove itself while it runs; it is gone next time.
  trace.calls.clear();
  newest.callNext = false;
  middle.removeSelf = true;
  SendEventToEventTarget(e.get(), target);
  trace.calls.clear();
  SendEventToEventTarget(e.get(), target);
  EXPECT_EQ(trace.calls, (std::vector<int>{3, 1}));
  DisposeEventTarget(target);
}

TEST(EventTargetTest, DispatcherSendsUnhandledEventsToTheApplication) {
  Trace trace;
  EventTypeSpec spec{kTest, 5};
  HandlerData atDispatcher{&trace, 1, eventNotHandledErr}, atApp{&trace, 2, 7};
  EventHandlerRef h1 = nullptr, h2 = nullptr;
  ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), Record, 1, &spec, &atDispatcher, &h1),
            noErr);
  ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), Record, 1, &spec, &atApp, &h2), noErr);
  EventPtr e = Make(kTest, 5);
  EXPECT_EQ(SendEventToEventTarget(e.get(), GetEventDispatcherTarget()), 7);
  EXPECT_EQ(trace.calls, (std::vector<int>{1, 2}));
  RemoveEventHandler(h2);
  EXPECT_EQ(SendEventToEventTarget(e.get(), GetEventDispatcherTarget()), eventNotHandledErr);
  EXPECT_EQ(RemoveEventHandler(h1), noErr);
  EXPECT_EQ(RemoveEventHandler(nullptr), paramErr);
}

// A pane that outlives its window removes its handler after the window's
// target is gone: the removal finds the handler and touches no other
// target's list, whose own handler still answers.
TEST(EventTargetTest, AHandlerIsRemovedAfterItsTargetWasDisposed) {
  Trace trace;
  EventTypeSpec spec{kTest, 6};
  HandlerData gone{&trace, 1, 7}, kept{&trace, 2, 8};
  EventTargetRef window = NewEventTarget(), other = NewEventTarget();
  EventHandlerRef late = nullptr, live = nullptr;
  ASSERT_EQ(InstallEventHandler(window, Record, 1, &spec, &gone, &late), noErr);
  ASSERT_EQ(InstallEventHandler(window, Record, 1, &spec, &gone, nullptr), noErr);
  ASSERT_EQ(InstallEventHandler(other, Record, 1, &spec, &kept, &live), noErr);
  DisposeEventTarget(window);
  EXPECT_EQ(RemoveEventHandler(late), noErr);
  EventPtr e = Make(kTest, 6);
  EXPECT_EQ(SendEventToEventTarget(e.get(), other), 8);
  EXPECT_EQ(trace.calls, (std::vector<int>{2}));
  EXPECT_EQ(RemoveEventHandler(live), noErr);
  DisposeEventTarget(other);
}

TEST(EventRecordTest, ConvertsHighLevelAndKeyEvents) {
  EventPtr ae = Make(kEventClassAppleEvent, kEventAppleEvent);
  ae->SetParameter(kEventParamAEEventClass, FourCharCode("aevt"));
  ae->SetParameter(kEventParamAEEventID, FourCharCode("odoc"));
  EventRecord r;
  ASSERT_TRUE(ConvertEventRefToEventRecord(ae.get(), r));
  EXPECT_EQ(r.what, kHighLevelEvent);
  EXPECT_EQ(r.message, FourCharCode("aevt"));
  EXPECT_EQ((uint32_t(uint16_t(r.where.v)) << 16) | uint16_t(r.where.h), FourCharCode("odoc"));

  EventPtr key = Make(kEventClassKeyboard, kEventRawKeyDown);
  key->SetParameter(kEventParamKeyCode, 0x24u);
  key->SetParameter(kEventParamKeyMacCharCodes, std::string("\r"));
  key->SetParameter(kEventParamKeyModifiers, uint32_t(shiftKey));
  ASSERT_TRUE(ConvertEventRefToEventRecord(key.get(), r));
  EXPECT_EQ(r.what, keyDown);
  EXPECT_EQ(r.message, 0x240Du);
  EXPECT_EQ(r.modifiers, shiftKey);

  EventPtr wake = Make(FourCharCode("Trvo"), 1);
  EXPECT_FALSE(ConvertEventRefToEventRecord(wake.get(), r));
  EXPECT_EQ(r.what, nullEvent);
}

// Timers -----------------------------------------------------------------------

struct TimerLog {
  std::vector<double> at;
  Clock::time_point start = Clock::now();
  int removeAfter = 0;
  EventLoopTimerRef self = nullptr;
  int resetAt = 0;
  double resetDelay = 0;
};

void LogFiring(EventLoopTimerRef timer, void* data) {
  auto* log = static_cast<TimerLog*>(data);
  log->at.push_back(Since(log->start));
  if (log->resetAt > 0 && int(log->at.size()) == log->resetAt)
    SetEventLoopTimerNextFireTime(timer, log->resetDelay);
  if (log->removeAfter > 0 && int(log->at.size()) == log->removeAfter)
    RemoveEventLoopTimer(timer);
}

/// Runs the main loop until the timer fired n times; the limit only ends a
/// test whose timer never fires.
void RunUntilFired(const TimerLog& log, size_t n) {
  auto start = Clock::now();
  while (log.at.size() < n && Since(start) < kLongWait)
    RunCurrentEventLoop(0.05);
}

TEST(LoopTimerTest, FirstFiringAfterTheDelayThenEveryInterval) {
  TimerLog log;
  log.removeAfter = 3;
  EventLoopTimerRef t = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, LogFiring, &log, &t), noErr);
  RunUntilFired(log, 3);
  // Removed from inside its own callback after the third firing: no more.
  RunCurrentEventLoop(0.25);
  ASSERT_EQ(log.at.size(), 3u);
  // A late firing does not move the ones after it, so only the times since
  // the start are bounded.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_GE(log.at[i], 0.1 * double(i + 1) - 0.002) << i;
}

TEST(LoopTimerTest, NextFireTimeResetsTheCount) {
  TimerLog log;
  log.resetAt = 1;
  log.resetDelay = 0.3;
  EventLoopTimerRef t = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0.05, LogFiring, &log, &t), noErr);
  RunUntilFired(log, 2);
  RemoveEventLoopTimer(t);
  ASSERT_GE(log.at.size(), 2u);
  EXPECT_GE(log.at[1] - log.at[0], 0.29);
}

TEST(LoopTimerTest, TimerFiresDuringAReceiveWaitAndItsPostEndsIt) {
  struct Data {
    int fired = 0;
  } data;
  auto proc = [](EventLoopTimerRef, void* d) {
    ++static_cast<Data*>(d)->fired;
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 3), kEventPriorityStandard);
  };
  EventLoopTimerRef t = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0, proc, &data, &t), noErr);
  auto start = Clock::now();
  EventPtr e;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kLongWait, true, e), noErr);
  EXPECT_LT(Since(start), kLongWait);
  EXPECT_EQ(data.fired, 1);
  EXPECT_EQ(e->Kind(), 3u);
  RemoveEventLoopTimer(t);
  EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 1, 1, proc, &data, nullptr), paramErr);
}

TEST(LoopTimerTest, WhatTheToolkitHoldsComesBeforeALowPriorityEventThatKeepsPostingItself) {
  FlushEventQueue(GetMainEventQueue());
  // The timer stands for input that has reached the toolkit: it reaches
  // the queue, at standard priority, only as the toolkit delivers it.
  auto proc = [](EventLoopTimerRef, void*) {
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 2), kEventPriorityStandard);
  };
  EventLoopTimerRef t = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, proc, nullptr, &t), noErr);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), Make(kTest, 1), kEventPriorityLow), noErr);
  // Each low-priority event taken is posted again, as a message that waits
  // for a mouse tracker to end posts itself: the other event still comes.
  int lows = 0;
  EventPtr e;
  while (lows < 1000 && ReceiveNextEvent(0, nullptr, kLongWait, true, e) == noErr && e->Kind() == 1) {
    ++lows;
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), Make(kTest, 1), kEventPriorityLow), noErr);
  }
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Kind(), 2u) << "after " << lows << " low-priority events";
  EXPECT_LT(lows, 1000);
  RemoveEventLoopTimer(t);
  FlushEventQueue(GetMainEventQueue());
}

TEST(LoopTimerTest, AWaitUntilWokenEndsAfterATimerFiredOrWithItsPost) {
  struct Data {
    int fired = 0;
    bool post = false;
  } data;
  auto proc = [](EventLoopTimerRef, void* d) {
    auto* data = static_cast<Data*>(d);
    ++data->fired;
    if (data->post)
      PostEventToQueue(GetMainEventQueue(), Make(kTest, 4), kEventPriorityStandard);
  };
  EventPtr e;
  // What is queued already is taken at once.
  PostEventToQueue(GetMainEventQueue(), Make(kTest, 2), kEventPriorityStandard);
  EXPECT_EQ(ReceiveNextEventUntilWoken(true, e), noErr);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Kind(), 2u);
  for (const bool post : {false, true}) {
    data.post = post;
    data.fired = 0;
    EventLoopTimerRef t = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.2, 0, proc, &data, &t), noErr);
    // The wake-up that ended an earlier wait of the dispatcher's may end
    // one wait early; a wait that ends again and again without anything
    // happening would spin here and never see the timer.
    int early = 0;
    OSStatus status;
    while ((status = ReceiveNextEventUntilWoken(true, e)) == eventLoopTimedOutErr && data.fired == 0 &&
           ++early < 10) {
    }
    EXPECT_LE(early, 1) << "post " << post;
    EXPECT_EQ(data.fired, 1) << "post " << post;
    if (post) {
      ASSERT_EQ(status, noErr);
      EXPECT_EQ(e->Kind(), 4u);
    } else {
      EXPECT_EQ(status, eventLoopTimedOutErr);
      EXPECT_FALSE(e);
    }
    RemoveEventLoopTimer(t);
  }
}

// The main loop at rest --------------------------------------------------------

// Counts the dispatcher's blocking passes while it lives.
struct BlockCounter {
  BlockCounter() {
    connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                  &QAbstractEventDispatcher::aboutToBlock, [this] { ++blocks; });
  }
  ~BlockCounter() { QObject::disconnect(connection); }
  int blocks = 0;
  QMetaObject::Connection connection;
};

TEST(MainWaitTest, AnEventPostedByATimerTakesOnePassOfTheDispatcher) {
  FlushEventQueue(GetMainEventQueue());
  auto proc = [](EventLoopTimerRef, void*) {
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 5), kEventPriorityStandard);
  };
  for (const bool untilWoken : {false, true}) {
    EventLoopTimerRef t = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.002, 0.002, proc, nullptr, &t), noErr);
    EventPtr e;
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, e), noErr);
    constexpr int kEvents = 40;
    BlockCounter counter;
    int received = 0;
    for (int i = 0; i < kEvents; ++i) {
      const OSStatus status = untilWoken ? ReceiveNextEventUntilWoken(true, e)
                                         : ReceiveNextEvent(0, nullptr, kEventDurationForever, true, e);
      received += status == noErr && e && e->Kind() == 5u;
    }
    RemoveEventLoopTimer(t);
    FlushEventQueue(GetMainEventQueue());
    EXPECT_EQ(received, kEvents) << "until woken " << untilWoken;
    // One sleep for each firing: ending a wait leaves the dispatcher no
    // wake-up of its own for the next wait to sleep through first.
    EXPECT_LE(counter.blocks, kEvents + kEvents / 4) << "until woken " << untilWoken;
  }
}

// A timer that posts an event of low priority (the framework's wake-up for
// the notices that waited for the timer's tick) ends the wait with it
// after the pass that fired the timer, which delivered what the toolkit
// held: no second pass for the toolkit first.
TEST(MainWaitTest, ALowEventPostedByATimerTakesOnePassOfTheDispatcher) {
  FlushEventQueue(GetMainEventQueue());
  auto proc = [](EventLoopTimerRef, void*) {
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 6), kEventPriorityLow);
  };
  for (const bool untilWoken : {false, true}) {
    EventLoopTimerRef t = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.002, 0.002, proc, nullptr, &t), noErr);
    EventPtr e;
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, e), noErr);
    constexpr int kEvents = 40;
    const uint64_t passes = loopinternal::GetMainWaitCounts().passes;
    int received = 0;
    for (int i = 0; i < kEvents; ++i) {
      const OSStatus status = untilWoken ? ReceiveNextEventUntilWoken(true, e)
                                         : ReceiveNextEvent(0, nullptr, kEventDurationForever, true, e);
      received += status == noErr && e && e->Kind() == 6u;
    }
    RemoveEventLoopTimer(t);
    FlushEventQueue(GetMainEventQueue());
    EXPECT_EQ(received, kEvents) << "until woken " << untilWoken;
    EXPECT_LE(loopinternal::GetMainWaitCounts().passes - passes, uint64_t(kEvents + kEvents / 4))
        << "until woken " << untilWoken;
  }
}

TEST(MainWaitTest, TimedWaitsReuseTheirTimerAtEachDepth) {
  RunCurrentEventLoop(0.001);
  const uint64_t made = loopinternal::GetMainWaitCounts().timersMade;
  for (int i = 0; i < 20; ++i)
    RunCurrentEventLoop(0.001);
  // A wait nested in what a timer runs has a timer of its own, made once.
  struct Data {
    int nested = 0;
    bool inside = false;
  } data;
  auto proc = [](EventLoopTimerRef, void* d) {
    auto* data = static_cast<Data*>(d);
    if (data->inside || data->nested >= 5)
      return;
    ++data->nested;
    data->inside = true;
    RunCurrentEventLoop(0.001);
    data->inside = false;
  };
  EventLoopTimerRef t = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0.001, proc, &data, &t), noErr);
  while (data.nested < 5)
    RunCurrentEventLoop(0.01);
  RemoveEventLoopTimer(t);
  EXPECT_LE(loopinternal::GetMainWaitCounts().timersMade, made + 1);
}

TEST(MainWaitTest, ObjectsGivenUpAreDeletedOnlyOnceOutsideTheLoopThatGaveThemUp) {
  HaveGuiApplication(); // the toolkit's loop below needs the application
  // Given up between waits: the next wait deletes it.
  QPointer<QObject> between = new QObject;
  between->deleteLater();
  RunCurrentEventLoop(0.002);
  EXPECT_TRUE(between.isNull());
  // Given up inside a loop of the toolkit's: a wait nested in it leaves it.
  QPointer<QObject> inside = new QObject;
  bool aliveInNestedWait = false;
  QEventLoop modal;
  QTimer::singleShot(0, &modal, [&] {
    inside->deleteLater();
    RunCurrentEventLoop(0.002);
    aliveInNestedWait = !inside.isNull();
    modal.quit();
  });
  modal.exec();
  EXPECT_TRUE(aliveInNestedWait);
  RunCurrentEventLoop(0.002);
  EXPECT_TRUE(inside.isNull());
}

TEST(MainWaitTest, AWaitInsideAToolkitLoopEndsWithAPostFromAnotherThread) {
  HaveGuiApplication();
  FlushEventQueue(GetMainEventQueue());
  static std::atomic<bool> waiting{false};
  waiting = false;
  SetMainWaitObserver([](double, void*) { waiting = true; }, nullptr);
  std::thread poster([] {
    while (!waiting.load())
      std::this_thread::yield();
    PostEventToQueue(GetMainEventQueue(), Make(kTest, 6), kEventPriorityStandard);
  });
  OSStatus status = paramErr;
  EventPtr e;
  auto start = Clock::now();
  QEventLoop modal;
  QTimer::singleShot(0, &modal, [&] {
    status = ReceiveNextEvent(0, nullptr, kLongWait, true, e);
    modal.quit();
  });
  modal.exec();
  poster.join();
  SetMainWaitObserver(nullptr, nullptr);
  EXPECT_EQ(status, noErr);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Kind(), 6u);
  EXPECT_LT(Since(start), kLongWait);
}

} // namespace
