//===- core/nodes/tests/CompactSharedTests.cpp ----------------------------===//
//
// Tests of objects made in one block with their reference count.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/CompactShared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>

using KelvraCore::MakeCompactShared;

namespace {

// Checks that MakeCompactShared gives an ordinary shared object: weak references,
// shared_from_this, derived types and throwing constructors all work. Counted raises gLive when
// its construction succeeds and lowers it when destroyed, so a count of 0 at the end of a test
// means that nothing leaked and nothing was destroyed twice.
std::atomic<int> gLive{0};

struct Counted : boost::enable_shared_from_this<Counted> {
  explicit Counted(int v, bool fail = false) : value(v) {
    // Thrown before the increment, because no destructor runs for an object whose constructor
    // failed; the count stays balanced.
    if (fail)
      throw std::runtime_error("made badly");
    ++gLive;
  }
  virtual ~Counted() { --gLive; }
  int value;
};

struct Derived final : Counted {
  Derived() : Counted(2) {}
};

TEST(CompactSharedTest, BehavesAsAMadeSharedObject) {
  boost::weak_ptr<Counted> weak;
  {
    boost::shared_ptr<Counted> made = MakeCompactShared<Counted>(7);
    EXPECT_EQ(made->value, 7);
    EXPECT_EQ(gLive.load(), 1);
    EXPECT_EQ(made->shared_from_this(), made) << "its own weak reference is set up";
    EXPECT_EQ(made.use_count(), 1);
    weak = made;
    boost::shared_ptr<Counted> copy = weak.lock();
    EXPECT_EQ(copy, made);
    // The locked copy is a second strong owner; the weak reference does not count.
    EXPECT_EQ(made.use_count(), 2);
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(gLive.load(), 0) << "ended with the last strong reference";

  // The object is made as Derived but held and released through a Counted pointer.
  boost::shared_ptr<Counted> base = MakeCompactShared<Derived>();
  EXPECT_EQ(base->value, 2);
  EXPECT_EQ(base->shared_from_this(), base);
  base.reset();
  EXPECT_EQ(gLive.load(), 0) << "a derived object ends whole";

  EXPECT_THROW(MakeCompactShared<Counted>(1, true), std::runtime_error);
  EXPECT_EQ(gLive.load(), 0);
}

TEST(CompactSharedTest, CopiesOnManyThreadsKeepTheCount) {
  boost::shared_ptr<Counted> made = MakeCompactShared<Counted>(3);
  boost::weak_ptr<Counted> weak = made;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([made, weak] {
      for (int i = 0; i < 20000; ++i) {
        boost::shared_ptr<Counted> copy = made;
        boost::shared_ptr<Counted> locked = weak.lock();
        ASSERT_EQ(locked->value, 3);
      }
    });
  for (auto& thread : threads)
    thread.join();
  // The threads' captured copies ended with them, so 1 remains only if no increment or decrement
  // was lost.
  EXPECT_EQ(made.use_count(), 1);
  made.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(gLive.load(), 0);
}

} // namespace
