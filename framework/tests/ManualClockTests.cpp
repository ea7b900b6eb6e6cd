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

} // namespace
} // namespace Tarvo
