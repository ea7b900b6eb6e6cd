//===- framework/tests/ManualClockTests.cpp -------------------------------===//
//
// The manual clock: Now follows it, and main-loop timers fire only as it is
// advanced, in order of their due times.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CTimer.h"

namespace Tarvo {
namespace {

struct Log {
  char name = '?';
  std::string* order = nullptr;
  std::vector<double> at, elapsed;
  int stopAfter = 0;
};

void Note(CTimer& timer, const CSystemTime& now, const CSystemTime& elapsed, void* data) {
  auto* log = static_cast<Log*>(data);
  log->at.push_back(now.Seconds());
  log->elapsed.push_back(elapsed.Seconds());
  if (log->order != nullptr)
    *log->order += log->name;
  if (log->stopAfter > 0 && int(log->at.size()) == log->stopAfter)
    timer.StopTicking();
}

TEST(ManualClock, NowFollowsTheClockAndTimersFireOnlyWhenItAdvances) {
  {
    CManualClock clock(CSystemTime(1000.0));
    EXPECT_TRUE(plat::HasManualClock());
    EXPECT_EQ(CSystemTime::Now().Seconds(), 1000.0);

    Log log;
    CTimer timer(CSystemTime(0.5), Note, &log);
    timer.StartTicking();
    EXPECT_EQ(clock.Advance(CSystemTime(0.49)), 0);
    EXPECT_EQ(clock.Advance(CSystemTime(0.71)), 2);
    EXPECT_DOUBLE_EQ(clock.Now().Seconds(), 1001.2);
    ASSERT_EQ(log.at.size(), 2u);
    EXPECT_DOUBLE_EQ(log.at[0], 1000.5);
    EXPECT_DOUBLE_EQ(log.at[1], 1001.0);
    EXPECT_DOUBLE_EQ(log.elapsed[0], 0.5);
    EXPECT_DOUBLE_EQ(log.elapsed[1], 0.5);

    // A reset counts a whole period from now; a jump fires nothing.
    timer.ResetTime();
    EXPECT_EQ(clock.Advance(CSystemTime(0.4)), 0);
    EXPECT_EQ(clock.Advance(CSystemTime(0.1)), 1);
    EXPECT_DOUBLE_EQ(log.at.back(), 1001.7);
    clock.Set(CSystemTime(2000.0));
    EXPECT_EQ(log.at.size(), 3u);
    timer.StopTicking();
    EXPECT_EQ(clock.Advance(CSystemTime(10.0)), 0);
  }
  EXPECT_FALSE(plat::HasManualClock());
}

TEST(ManualClock, TimersFireInDueOrderAndTiesInStartingOrder) {
  CManualClock clock;
  std::string order;
  Log a, b, once;
  for (auto [log, name] : {std::pair{&a, 'A'}, {&b, 'B'}, {&once, 'S'}}) {
    log->name = name;
    log->order = &order;
  }
  once.stopAfter = 1;
  CTimer ta(CSystemTime(0.3), Note, &a), tb(CSystemTime(0.2), Note, &b),
      ts(CSystemTime(0.1), Note, &once);
  ta.StartTicking();
  tb.StartTicking();
  ts.StartTicking(); // stops itself in its first firing
  EXPECT_EQ(clock.Advance(CSystemTime(0.6)), 6);
  EXPECT_EQ(order, "SBABAB");
  EXPECT_FALSE(ts.IsTicking());
}

// A timer that sets its next firing itself stops in each firing and starts
// again, as the content pane's image loading does.
struct Restarting {
  Log log;
  double period = 0.02;
  bool changePeriod = false;
};

void StopAndStartAgain(CTimer& timer, const CSystemTime& now, const CSystemTime& elapsed, void* data) {
  auto* r = static_cast<Restarting*>(data);
  Note(timer, now, elapsed, &r->log);
  timer.StopTicking();
  if (r->changePeriod)
    timer.SetPeriod(CSystemTime(timer.Period().Seconds() * 2));
  timer.StartTicking();
}

TEST(ManualClock, ATimerStartedAgainFiresAtItsPeriodAfterThoseStartedBeforeIt) {
  CManualClock clock(CSystemTime(100.0));
  std::string order;
  Restarting r;
  r.log.name = 'R';
  r.log.order = &order;
  Log other;
  other.name = 'O';
  other.order = &order;
  CTimer restarting(CSystemTime(0.25), StopAndStartAgain, &r);
  CTimer steady(CSystemTime(0.25), Note, &other);
  restarting.StartTicking();
  steady.StartTicking();
  // At 100.25 both are due: the restarting one was started first. Started
  // again in its firing, it comes after the other at 100.5 and on.
  EXPECT_EQ(clock.Advance(CSystemTime(0.75)), 6);
  EXPECT_EQ(order, "ROOROR");
  ASSERT_EQ(r.log.at.size(), 3u);
  EXPECT_DOUBLE_EQ(r.log.at[2], 100.75);

  // Stopped, it fires no more; a period set meanwhile is the one it starts with.
  restarting.StopTicking();
  steady.StopTicking();
  EXPECT_EQ(clock.Advance(CSystemTime(5.0)), 0);
  restarting.SetPeriod(CSystemTime(1.0));
  r.changePeriod = true;
  restarting.StartTicking();
  EXPECT_EQ(clock.Advance(CSystemTime(0.99)), 0);
  EXPECT_EQ(clock.Advance(CSystemTime(0.01)), 1); // then every 2 s
  EXPECT_EQ(clock.Advance(CSystemTime(1.99)), 0);
  EXPECT_EQ(clock.Advance(CSystemTime(0.01)), 1);
  EXPECT_DOUBLE_EQ(r.log.at.back(), 108.75);
}

} // namespace
} // namespace Tarvo
