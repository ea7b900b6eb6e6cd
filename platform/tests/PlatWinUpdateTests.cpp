// The before-waiting observers, which draw what windows invalidated, run
// when the loop is about to sleep, and when a loop that may not sleep asks.
#include <gtest/gtest.h>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

// Waits of no time alone do not run an observer; asked for, it runs at the
// next of them.
TEST(BeforeWaiting, ALoopThatMayNotSleepGivesTheObserversTheirTurnWhenItAsks) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI application";
  int runs = 0;
  RunLoopObserverRef o =
      AddBeforeWaitingObserver([](RunLoopObserverRef, void* runs) { ++*static_cast<int*>(runs); }, &runs);
  ASSERT_NE(o, nullptr);
  EventPtr e;
  for (int i = 0; i < 3; ++i)
    ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, e);
  EXPECT_EQ(runs, 0);
  ObserveBeforeWaiting();
  ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, e);
  EXPECT_EQ(runs, 1);
  if (runs == 0)
    RemoveBeforeWaitingObserver(o);
}

} // namespace
