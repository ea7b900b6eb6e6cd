//===- framework/tests/TimerIdlerTests.cpp --------------------------------===//
//
// Tests of main-loop timers and idle-time tasks.
//
//===----------------------------------------------------------------------===//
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
size_t TimerIdlerAlerts(const CRecordingPresenter& p) {
  size_t n = 0;
  for (const auto& e : p.Entries())
    n += e.beep ? 0 : 1;
  return n;
}

// Timing checks here are lower bounds measured from the real start or reset
// time, exact agreement between the reported elapsed times and the firing
// times, and the order of firings against a reference timer due at a known
// moment. None bounds how late a loaded machine may fire.

struct Firings {
  std::vector<double> at;      // seconds since start
  std::vector<double> elapsed; // as the timer reported it
  CSystemTime start;
  bool throws = false;
  char name = '?';
  std::string* order = nullptr; // names of the timers in firing order
};

void Record(CTimer&, const CSystemTime& now, const CSystemTime& elapsed, void* data) {
  auto* f = static_cast<Firings*>(data);
  f->at.push_back((now - f->start).Seconds());
  f->elapsed.push_back(elapsed.Seconds());
  if (f->order != nullptr)
    *f->order += f->name;
  if (f->throws)
    throw std::runtime_error("timer");
}

/// Runs the main loop until done(); the limit only ends a test whose timer
/// never fires.
template <typename Done> void RunUntil(Done done) {
  CSystemTime until = CSystemTime::Now() + CSystemTime(60.0);
  while (!done() && CSystemTime::Now() < until)
    plat::RunCurrentEventLoop(0.01);
}

void RunUntil(const Firings& f, size_t n) {
  RunUntil([&] { return f.at.size() >= n; });
}

/// Loses a little more than the given seconds inside the main loop.
void RunFor(double seconds) {
  CSystemTime until = CSystemTime::Now() + CSystemTime(seconds);
  while (CSystemTime::Now() < until)
    plat::RunCurrentEventLoop(0.005);
}

// Qt's precise timers never fire early; a millisecond covers rounding.
constexpr double kSlack = 0.002;

TEST(TimerTest, FirstFiringOnePeriodAfterStartAndResetMovesIt) {
  std::string order;
  Firings f;
  f.name = 'T';
  f.order = &order;
  CTimer timer(CSystemTime(0.25), Record, &f);
  timer.StartTicking();
  f.start = timer.LastFireTime();
  EXPECT_TRUE(timer.IsTicking());
  EXPECT_EQ(CTimer::FirstTicking(), &timer);
  RunUntil(f, 1);
  ASSERT_EQ(f.at.size(), 1u);
  EXPECT_GE(f.at[0], 0.25 - kSlack);
  EXPECT_DOUBLE_EQ(f.elapsed[0], f.at[0]); // measured from the start

  // Reset some time after a firing: the next firing is one period after
  // the reset, and before a reference timer started with the reset and
  // due a little later.
  RunFor(0.1);
  Firings ref;
  ref.name = 'R';
  ref.order = &order;
  CTimer reference(CSystemTime(0.3), Record, &ref);
  timer.ResetTime();
  const double resetAt = (timer.LastFireTime() - f.start).Seconds();
  reference.StartTicking();
  RunUntil([&] { return f.at.size() >= 2 && ref.at.size() >= 1; });
  reference.StopTicking();
  timer.StopTicking();
  ASSERT_GE(f.at.size(), 2u);
  EXPECT_GE(f.at[1] - resetAt, 0.25 - kSlack);
  EXPECT_NEAR(f.elapsed[1], f.at[1] - resetAt, 1e-9);
  EXPECT_EQ(order.substr(0, 3), "TTR");
  EXPECT_EQ(CTimer::FirstTicking(), nullptr);
}

TEST(TimerTest, PeriodChangesRestartTheCountOnlyWhenTheyChangeSomething) {
  std::string order;
  Firings f, ref;
  f.name = 'T';
  ref.name = 'R';
  f.order = ref.order = &order;
  CTimer timer(CSystemTime(0.3), Record, &f);
  CTimer reference(CSystemTime(0.3), Record, &ref);
  timer.StartTicking();
  f.start = timer.LastFireTime();
  reference.StartTicking(); // due just after the timer's first firing
  RunFor(0.15);
  timer.SetPeriod(CSystemTime(0.3)); // same: nothing restarts
  RunUntil([&] { return f.at.size() >= 1 && ref.at.size() >= 1; });
  reference.StopTicking();
  ASSERT_GE(f.at.size(), 1u);
  EXPECT_EQ(order.substr(0, 2), "TR");
  EXPECT_GE(f.at[0], 0.3 - kSlack);
  EXPECT_DOUBLE_EQ(f.elapsed[0], f.at[0]); // still counted from the start

  // A new period counts from the change: the next firing comes 0.1 s after
  // it, before a reference started with the change and due 0.2 s after it
  // (the old period would have put it 0.3 s after the last firing).
  order.clear();
  ref.at.clear();
  const size_t before = f.at.size();
  reference.SetPeriod(CSystemTime(0.2));
  timer.SetPeriod(CSystemTime(0.1));
  const double changedAt = (timer.LastFireTime() - f.start).Seconds();
  reference.StartTicking();
  RunUntil([&] { return f.at.size() > before && ref.at.size() >= 1; });
  reference.StopTicking();
  timer.StopTicking();
  ASSERT_GT(f.at.size(), before);
  EXPECT_EQ(order.substr(0, 1), "T");
  EXPECT_GE(f.at[before] - changedAt, 0.1 - kSlack);
  EXPECT_NEAR(f.elapsed[before], f.at[before] - changedAt, 1e-9);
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
    RunUntil(f, 3);
    EXPECT_TRUE(timer.IsTicking());
  } // destroyed while ticking: no firing after this
  size_t fired = f.at.size();
  EXPECT_GE(fired, 3u);
  EXPECT_EQ(TimerIdlerAlerts(presenter), fired);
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
