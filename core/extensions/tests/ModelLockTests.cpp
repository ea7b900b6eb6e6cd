//===- core/extensions/tests/ModelLockTests.cpp ---------------------------===//

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/extensions/ModelLock.h"

namespace KelvraCore {
namespace {

// Checks that work given to EndAfterModelLocks waits until the thread lets go of its last model
// mutex and then runs in the order given. The callbacks append their text to the record gEnds
// points to, so a test must set that pointer before handing work over.
struct Ends {
  std::string order;
  bool heldWhenRun = false;
};

Ends* gEnds = nullptr;

void EndA(void* what) {
  if (HoldsModelLock())
    gEnds->heldWhenRun = true;
  gEnds->order += static_cast<const char*>(what);
}

TEST(ModelLock, WorkHandedOverRunsInOrderOnceTheOutermostHoldHasLetGo) {
  Ends ends;
  gEnds = &ends;
  Tarvo::CMutex first, second;
  EXPECT_FALSE(HoldsModelLock());
  // With no model mutex held the work is refused, not run: no "x" appears in the final order.
  EXPECT_FALSE(EndAfterModelLocks(&EndA, const_cast<char*>("x")));
  {
    ModelMutexLocker outer(first);
    EXPECT_TRUE(EndAfterModelLocks(&EndA, const_cast<char*>("a")));
    {
      // Locks a mutex this thread already holds. Leaving the inner block ends two holds, but the
      // outer one remains, so "b" must still wait.
      ModelMutexLocker again(first);
      ModelMutexLocker other(second);
      EXPECT_TRUE(EndAfterModelLocks(&EndA, const_cast<char*>("b")));
    }
    EXPECT_TRUE(HoldsModelLock());
    EXPECT_EQ(ends.order, "");
    // Entering and leaving by hand must count just as the scoped locker does.
    EnterModelLock(second);
    EXPECT_TRUE(EndAfterModelLocks(&EndA, const_cast<char*>("c")));
    LeaveModelLock(second);
    EXPECT_EQ(ends.order, "");
  }
  EXPECT_FALSE(HoldsModelLock());
  EXPECT_EQ(ends.order, "abc");
  EXPECT_FALSE(ends.heldWhenRun);
  gEnds = nullptr;
}

void EndAndHandOverAgain(void* what) {
  gEnds->order += static_cast<const char*>(what);
  Tarvo::CMutex mutex;
  ModelMutexLocker hold(mutex);
  EXPECT_TRUE(EndAfterModelLocks(&EndA, const_cast<char*>("d")));
}

TEST(ModelLock, WorkThatHoldsAModelMutexItselfHasWhatItHandsOverRunToo) {
  Ends ends;
  gEnds = &ends;
  Tarvo::CMutex mutex;
  {
    ModelMutexLocker hold(mutex);
    EndAfterModelLocks(&EndAndHandOverAgain, const_cast<char*>("c"));
  }
  // "c" runs once the hold ends, then takes a mutex of its own and hands over "d", which must run
  // when that one is released.
  EXPECT_EQ(ends.order, "cd");
  gEnds = nullptr;
}

TEST(ModelLock, HoldsAreCountedForEachThread) {
  Tarvo::CMutex mutex;
  ModelMutexLocker hold(mutex);
  // Starts as true, so a false afterwards can only have come from the other thread.
  bool elsewhere = true;
  std::thread([&] { elsewhere = HoldsModelLock(); }).join();
  EXPECT_FALSE(elsewhere);
  EXPECT_TRUE(HoldsModelLock());
}

} // namespace
} // namespace KelvraCore
