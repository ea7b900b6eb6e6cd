// The before-waiting observers, which draw what windows invalidated, run
// also while the main loop is only looked at and never sleeps.
#include <gtest/gtest.h>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

// An idler that needs every turn keeps the loop at waits of no time: the
// observer still runs within a few of them.
TEST(BeforeWaiting, ObserversRunWhileTheLoopIsOnlyPolled) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI application";
  int runs = 0;
  RunLoopObserverRef o =
      AddBeforeWaitingObserver([](RunLoopObserverRef, void* runs) { ++*static_cast<int*>(runs); }, &runs);
  ASSERT_NE(o, nullptr);
  EventPtr e;
  for (int i = 0; i < 10 && runs == 0; ++i)
    ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, e);
  EXPECT_EQ(runs, 1);
  if (runs == 0)
    RemoveBeforeWaitingObserver(o);
}

} // namespace
