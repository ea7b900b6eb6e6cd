// Tests of main-loop timers and idle-time tasks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CIdler.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {
namespace {

/// Alerts shown (each alert also beeps).
size_t Alerts(const CRecordingPresenter& p) {
  size_t n = 0;
  for (const auto& e : p.Entries())
    n += e.beep ? 0 : 1;
  return n;
}

struct Firings {
  std::vector<double> at;      // seconds since the start
  std::vector<double> elapsed; // as the timer reported it
  CSystemTime start;
  bool throws = false;
};

void Record(CTimer&, const CSystemTime& now, const CSystemTime& elapsed, void* data) {
  auto* f = static_cast<Firings*>(data);
  f->at.push_back((now - f->start).Seconds());
  f->elapsed.push_back(elapsed.Seconds());
  if (f->throws)
    throw std::runtime_error("timer");
}

/// Runs the main loop until the timer fired n times (at most limit s).
void RunUntil(const Firings& f, size_t n, double limit) {
  CSystemTime until = CSystemTime::Now() + CSystemTime(limit);
  while (f.at.size() < n && CSystemTime::Now() < until)
    plat::RunCurrentEventLoop(0.01);
}

TEST(TimerTest, FirstFiringOnePeriodAfterStartAndResetMovesIt) {
  Firings f;
  CTimer timer(CSystemTime(0.25), Record, &f);
  f.start = CSystemTime::Now();
  timer.StartTicking();
  EXPECT_TRUE(timer.IsTicking());
  EXPECT_EQ(CTimer::FirstTicking(), &timer);
  RunUntil(f, 1, 2.0);
  ASSERT_EQ(f.at.size(), 1u);
  EXPECT_NEAR(f.at[0], 0.25, 0.1);
  EXPECT_NEAR(f.elapsed[0], 0.25, 0.1);

  // Reset 0.2 s after a firing: the next comes 0.45 s after it.
  double base = f.at[0];
  while ((CSystemTime::Now() - f.start).Seconds() < base + 0.2)
    plat::RunCurrentEventLoop(0.005);
  timer.ResetTime();
  RunUntil(f, 2, 2.0);
  ASSERT_EQ(f.at.size(), 2u);
  EXPECT_NEAR(f.at[1] - base, 0.45, 0.1);
  EXPECT_NEAR(f.elapsed[1], 0.25, 0.1);
  timer.StopTicking();
  EXPECT_EQ(CTimer::FirstTicking(), nullptr);
}

TEST(TimerTest, PeriodChangesRestartTheCountOnlyWhenTheyChangeSomething) {
  Firings f;
  CTimer timer(CSystemTime(0.3), Record, &f);
  f.start = CSystemTime::Now();
  timer.StartTicking();
  plat::RunCurrentEventLoop(0.15);
  timer.SetPeriod(CSystemTime(0.3)); // same: the first firing stays at 0.3
  RunUntil(f, 1, 2.0);
  ASSERT_EQ(f.at.size(), 1u);
  EXPECT_NEAR(f.at[0], 0.3, 0.1);

  plat::RunCurrentEventLoop(0.15);
  double changedAt = (CSystemTime::Now() - f.start).Seconds();
  timer.SetPeriod(CSystemTime(0.1));
  RunUntil(f, 2, 2.0);
  ASSERT_EQ(f.at.size(), 2u);
  EXPECT_NEAR(f.at[1] - changedAt, 0.1, 0.08);
}

TEST(TimerTest, ThrowingCallbackShowsOneAlertPerFiringAndKeepsTicking) {
  CRecordingPresenter presenter;
  CScopedPresenter scope(presenter);
  Firings f;
  f.throws = true;
  f.start = CSystemTime::Now();
  {
    CTimer timer(CSystemTime(0.05), Record, &f);
    timer.StartTicking();
    RunUntil(f, 3, 3.0);
    EXPECT_TRUE(timer.IsTicking());
  } // destroyed while ticking: no firing after this
  size_t fired = f.at.size();
  EXPECT_GE(fired, 3u);
  EXPECT_EQ(Alerts(presenter), fired);
  plat::RunCurrentEventLoop(0.15);
  EXPECT_EQ(f.at.size(), fired);
}

class Named : public CIdler {
public:
  Named(std::string& log, char name, int turns = -1) : fLog(log), fName(name), fTurns(turns) {}
  bool DoProcess() override {
    fLog += fName;
    return fTurns < 0 || --fTurns > 0;
  }

private:
  std::string& fLog;
  char fName;
  int fTurns;
};

std::string Turns(int n) {
  for (int i = 0; i < n; ++i)
    CIdler::ProcessNext();
  return {};
}

TEST(IdlerTest, EqualsTakeTurnsAndHigherPrioritiesGoFirst) {
  std::string log;
  Named a(log, 'A'), b(log, 'B'), c(log, 'C'), d(log, 'D', 3);
  a.StartRunning();
  b.StartRunning();
  c.StartRunning();
  Turns(4);
  EXPECT_EQ(log, "ABCA");
  d.SetPriority(1);
  d.StartRunning();
  Turns(5);
  // D runs at every turn until it stops, then the others go on.
  EXPECT_EQ(log, "ABCADDDBC");
  EXPECT_FALSE(d.IsRunning());

  // At the front of its group, behind every higher priority.
  log.clear();
  Named e(log, 'E'), h(log, 'H');
  h.SetPriority(2);
  h.StartRunning();
  e.StartRunning(true);
  EXPECT_EQ(CIdler::First(), &h);
  h.StopRunning();
  EXPECT_EQ(CIdler::First(), &e);
}

TEST(IdlerTest, AnIdlerThatAnswersFalseRunsOnceAndLeaves) {
  std::string log;
  EXPECT_FALSE(CIdler::NeedsTime());
  {
    Named once(log, 'O', 1);
    once.StartRunning();
    EXPECT_TRUE(CIdler::NeedsTime());
    EXPECT_FALSE(CIdler::ProcessNext());
    EXPECT_FALSE(CIdler::NeedsTime());
    EXPECT_EQ(log, "O");
    Named left(log, 'L');
    left.StartRunning();
  } // a running idler leaves the list when destroyed
  EXPECT_FALSE(CIdler::NeedsTime());
}

} // namespace
} // namespace Tarvo
