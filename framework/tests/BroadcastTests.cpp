//===- framework/tests/BroadcastTests.cpp ---------------------------------===//
//
// Tests of broadcasters and listeners.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/FrameworkIDs.h"

namespace Tarvo {
namespace {

// Keeps the ID of each broadcast heard, and can then run a reaction that throws or changes the
// links.
class Recorder : public CListener {
public:
  std::vector<CObjID> heard;
  std::function<void(const CBroadcast&, CBroadcaster*)> react;

  void HandleBroadcast(const CBroadcast& b, CBroadcaster* sender) override {
    // Recorded before the reaction runs, so a listener that throws still shows that it was told.
    heard.push_back(b.ID());
    // The reaction is optional, and calling an empty std::function would throw.
    if (react)
      react(b, sender);
  }
};

const CObjID kNews(123456);

TEST(Broadcast, ListenersAreLinkedBothWaysOnce) {
  CBroadcaster b;
  Recorder l;
  b.AddListener(&l);
  // Adding the same listener twice makes one link, and adding null makes none.
  b.AddListener(&l);
  b.AddListener(nullptr);
  EXPECT_EQ(b.ListenerCount(), 1u);
  EXPECT_EQ(l.BroadcasterCount(), 1u);
  EXPECT_TRUE(l.ListensTo(&b));
  // Removing from the broadcaster's side also clears the listener's record of it, so neither keeps
  // a pointer to the other.
  b.RemoveListener(&l);
  EXPECT_EQ(b.ListenerCount(), 0u);
  EXPECT_FALSE(l.ListensTo(&b));
  EXPECT_TRUE(b.SendBroadcast(CBroadcast(kNews))); // nobody to tell
}

TEST(Broadcast, DeletedBroadcasterSaysGoodbyeToEveryListener) {
  Recorder first, second;
  // The first listener throws on the goodbye. The second must still be told, and the exception
  // must not leave the broadcaster's destructor, which would end the program.
  first.react = [](const CBroadcast&, CBroadcaster*) { throw std::runtime_error("x"); };
  {
    CBroadcaster b;
    b.AddListener(&first);
    b.AddListener(&second);
  }
  ASSERT_EQ(first.heard.size(), 1u);
  ASSERT_EQ(second.heard.size(), 1u);
  EXPECT_EQ(first.heard[0], kID_BroadcasterDisposed);
  EXPECT_EQ(second.heard[0], kID_BroadcasterDisposed);
  // The links are gone on the listeners' side too, so destroying them later does not reach back to
  // the dead broadcaster.
  EXPECT_EQ(first.BroadcasterCount(), 0u);
  EXPECT_EQ(second.BroadcasterCount(), 0u);
}

TEST(Broadcast, DeletedListenerLeavesEveryBroadcaster) {
  CBroadcaster a, b;
  Recorder stays;
  // Held by a pointer so that it can be destroyed while both broadcasters are still alive.
  auto goes = std::make_unique<Recorder>();
  a.AddListener(goes.get());
  b.AddListener(goes.get());
  a.AddListener(&stays);
  goes.reset();
  EXPECT_EQ(a.ListenerCount(), 1u);
  EXPECT_EQ(b.ListenerCount(), 0u);
  // The walk passes over the place the deleted listener had and reaches only the one that stays.
  EXPECT_TRUE(a.SendBroadcast(CBroadcast(kNews)));
  EXPECT_EQ(stays.heard.size(), 1u);
}

TEST(Broadcast, DisabledSidesDeliverNothing) {
  CBroadcaster b;
  Recorder l;
  b.AddListener(&l);
  b.EnableBroadcasting(false);
  // Answers true although nothing was delivered: a switched-off side does not count as a failure.
  // The same holds when the listener is the one switched off.
  EXPECT_TRUE(b.SendBroadcast(CBroadcast(kNews)));
  b.EnableBroadcasting(true);
  l.EnableReceiving(false);
  EXPECT_TRUE(b.SendBroadcast(CBroadcast(kNews)));
  EXPECT_TRUE(l.heard.empty());
}

TEST(Broadcast, ThrowingListenerEndsTheWalkUnlessAllMustHear) {
  CBroadcaster b;
  Recorder thrower, after;
  thrower.react = [](const CBroadcast&, CBroadcaster*) { throw std::runtime_error("x"); };
  // The order matters, because the thrower has to stand ahead of the listener that is cut off.
  b.AddListener(&thrower);
  b.AddListener(&after);
  EXPECT_THROW(b.SendBroadcast(CBroadcast(kNews)), std::runtime_error);
  EXPECT_TRUE(after.heard.empty());
  int marker = 0;
  CBroadcast all(kNews, CObjID(5), CBroadcast::kDeliverToAll, &marker);
  // With kDeliverToAll the exception is held back, the walk goes on, and false reports that a
  // listener failed. An ordinary broadcast instead passes the exception to its sender.
  EXPECT_FALSE(b.SendBroadcast(all));
  // Exactly one, from the second broadcast; the first ended before reaching this listener.
  ASSERT_EQ(after.heard.size(), 1u);
}

TEST(Broadcast, ListenersMayLeaveOrJoinDuringADelivery) {
  CBroadcaster b;
  Recorder first, second, late;
  auto third = std::make_unique<Recorder>();
  // All the changes are made by the first listener in the middle of the walk, so the delivery has
  // to cope with its own place being removed, with later ones leaving or being destroyed, and with
  // one being added behind it.
  first.react = [&](const CBroadcast&, CBroadcaster* sender) {
    sender->RemoveListener(&first);  // itself
    sender->RemoveListener(&second); // another
    third.reset();                   // and one is deleted
    sender->AddListener(&late);      // joins: not told this time
  };
  b.AddListener(&first);
  b.AddListener(&second);
  b.AddListener(third.get());
  EXPECT_TRUE(b.SendBroadcast(CBroadcast(kNews)));
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(second.heard.empty());
  EXPECT_TRUE(late.heard.empty());
  EXPECT_EQ(b.ListenerCount(), 1u);
  // The reaction does not run again, since first removed itself, and the late listener now gets
  // its first broadcast.
  EXPECT_TRUE(b.SendBroadcast(CBroadcast(kNews)));
  EXPECT_EQ(late.heard.size(), 1u);
}

} // namespace
} // namespace Tarvo
