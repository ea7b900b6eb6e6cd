//===- framework/tests/MessengerTests.cpp ---------------------------------===//
//
// Tests of messengers: the supervisor chain, the target chain and the live
// registry.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcessLink.h"

namespace Tarvo {
namespace {

using MessengerLog = std::vector<std::string>;

// A messenger that records its hooks and handles what it is told to.
class MessengerNode : public CMessenger {
public:
  // The supervisor is linked before the abilities are switched on. The log is shared by the nodes
  // of a test and is cleared here, which removes earlier entries too, so make the nodes before the
  // steps whose order is checked.
  MessengerNode(const char* name, MessengerLog& log, CMessenger* supervisor, uint32_t can) : fName(name), fLog(log) {
    SetSupervisor(supervisor);
    if (can & kCanTarget)
      SetCanTarget(true);
    if (can & kCanBullseye)
      SetCanBullseye(true);
    fLog.clear();
  }

  // While this is false the handlers decline, and a message goes on up the chain.
  bool handles = false;
  bool refuse = false;
  // The kind of the last message this node accepted; a refused one leaves it unchanged.
  std::string handled;

  // Ignores the argument: whether a refusal can be overridden is left to the caller.
  bool ConfirmSurrender(bool) override { return !refuse; }
  bool HandleCommand(const CCommandMessage&) override { return Note("command"); }
  bool HandleValue(const CValueMessage&) override { return Note("value"); }
  bool HandleKeyboard(const CKeyboardMessage&) override { return Note("keyboard"); }
  bool HandleMenu(const CMenuMessage&) override { return Note("menu"); }
  bool HandleOther(const CMessage&) override { return Note("other"); }
  bool HandleApple(const CAppleEventMessage&) override { return Note("apple"); }
  void PrepareMenu(CMenu*, bool) override { Hook("prepare"); }

  // Logs first and then calls the base class, so that the activation itself still takes place. The
  // plain hooks below only log.
  void ActivateBullseye() override {
    Hook("ActivateBullseye");
    CMessenger::ActivateBullseye();
  }
  void Target_Activate() override { Hook("Target_Activate"); }
  void Target_Deactivate() override { Hook("Target_Deactivate"); }
  void Bullseye_Activate() override { Hook("Bullseye_Activate"); }
  void Bullseye_Deactivate() override { Hook("Bullseye_Deactivate"); }
  void Bullseye_Changed() override { Hook("Bullseye_Changed"); }
  // Notes whether the node still has the focus at this moment, either by its own flag or as the
  // current bullseye. A test can then see that the focus moved before the disabling.
  void Target_Disable() override {
    Hook(std::string("Target_Disable") + (IsBullseye() || Bullseye() == this ? "(focused)" : ""));
  }

private:
  // Returns what the handler answers: true ends the message's way, false sends it to the next
  // supervisor.
  bool Note(const char* kind) {
    if (handles)
      handled = kind;
    return handles;
  }
  void Hook(const std::string& what) { fLog.push_back(fName + "." + what); }

  std::string fName;
  // A reference, so the log has to live longer than the nodes that write to it.
  MessengerLog& fLog;
};

// The process: the root of the chain and the bullseye of last resort.
class Process : public MessengerNode, public CProcessLink {
public:
  // Named P in the log and without a supervisor. It starts as the bullseye, so that the focus has
  // an owner before a test moves it.
  explicit Process(MessengerLog& log) : MessengerNode("P", log, nullptr, kCanTarget | kCanBullseye) {
    SetBullseye(true);
    log.clear();
  }
  CMessenger* ProcessMessenger() override { return this; }
  // The pointers are kept for comparing addresses; the messengers behind them are going away and
  // must not be used.
  void VoidMessenger(CMessenger* m) override { voided.push_back(m); }
  bool Execute(CFlags<unsigned long>) override { return false; }
  std::vector<CMessenger*> voided;
};

constexpr uint32_t kBoth = CMessenger::kCanTarget | CMessenger::kCanBullseye;

class Messengers : public ::testing::Test {
protected:
  // Declared before the process, which writes to it while being built, and therefore also
  // destroyed after it.
  MessengerLog log;
  Process process{log};
};

TEST_F(Messengers, WithoutTheRightFlagsNothingChanges) {
  MessengerNode plain("N", log, &process, 0);
  EXPECT_FALSE(plain.BecomeBullseye(false));
  // A refused request leaves no trace: no state bits are set and the process keeps the focus.
  EXPECT_EQ(plain.StateFlags(), 0u);
  EXPECT_EQ(CMessenger::Bullseye(), &process);

  MessengerNode targetOnly("T", log, &process, CMessenger::kCanTarget);
  EXPECT_FALSE(targetOnly.CanBullseye());
  // A target has to lead to a bullseye. This node can't be one itself and has none below it, so
  // the request fails although the node may be a target.
  EXPECT_FALSE(targetOnly.BecomeTarget(false));
  EXPECT_TRUE(process.IsBullseye());

  MessengerNode bullseyeOnly("B", log, &process, CMessenger::kCanBullseye);
  EXPECT_FALSE(bullseyeOnly.CanBullseye()); // needs both bits
  EXPECT_TRUE(log.empty());
}

TEST_F(Messengers, FocusMovesFromASiblingToAChild) {
  MessengerNode parent("A", log, &process, kBoth);
  MessengerNode sibling("B", log, &parent, kBoth);
  MessengerNode child("C", log, &parent, kBoth);
  ASSERT_TRUE(sibling.BecomeBullseye(false));
  EXPECT_EQ(CMessenger::Bullseye(), &sibling);
  // The nodes above the bullseye are targets, because the chain to it runs through them, but the
  // bullseye is just the one at the end.
  EXPECT_TRUE(process.IsTarget());
  EXPECT_FALSE(process.IsBullseye());
  // Clears the entries of the first move, so that the list below shows the second one alone.
  log.clear();

  ASSERT_TRUE(child.BecomeBullseye(false));
  EXPECT_EQ(sibling.StateFlags() & (CMessenger::kIsTarget | CMessenger::kIsBullseye), 0u);
  EXPECT_EQ(child.StateFlags() & (CMessenger::kIsTarget | CMessenger::kIsBullseye),
            CMessenger::kIsTarget | CMessenger::kIsBullseye);
  EXPECT_EQ(parent.Target(), &child);
  EXPECT_EQ(CMessenger::Bullseye(), &child);
  // The old bullseye is taken down completely before the new one is set up. A stays a target
  // throughout and gets no target hooks. The change is then announced from the new bullseye up to
  // the root: C, A, P.
  EXPECT_EQ(log, (MessengerLog{"B.Bullseye_Deactivate", "B.Target_Deactivate", "C.Target_Activate",
                      "C.ActivateBullseye", "C.Bullseye_Activate", "C.Bullseye_Changed",
                      "A.Bullseye_Changed", "P.Bullseye_Changed"}));
}

TEST_F(Messengers, ARefusingBullseyeKeepsTheFocusUnlessForced) {
  MessengerNode a("A", log, &process, kBoth);
  MessengerNode b("B", log, &process, kBoth);
  ASSERT_TRUE(a.BecomeBullseye(false));
  a.refuse = true;
  // Asks the current bullseye whether it would give up the focus, without moving it.
  EXPECT_FALSE(CMessenger::ConfirmBullseyeSurrender(false));
  // The refusal comes before anything is changed, so a stays the bullseye and b has not become a
  // target.
  EXPECT_FALSE(b.BecomeBullseye(false));
  EXPECT_EQ(CMessenger::Bullseye(), &a);
  EXPECT_TRUE(a.IsBullseye());
  EXPECT_FALSE(b.IsTarget());
  // With true the refusal no longer counts and the move goes through.
  EXPECT_TRUE(b.BecomeBullseye(true));
  EXPECT_EQ(CMessenger::Bullseye(), &b);
  EXPECT_FALSE(a.IsTarget());
}

TEST_F(Messengers, TargetFindsTheDeepestBullseyeBelow) {
  MessengerNode a("A", log, &process, CMessenger::kCanTarget);
  MessengerNode b("B", log, &a, kBoth);
  MessengerNode c("C", log, &b, CMessenger::kCanTarget);
  // Links the chain from the process through a to b. The node c is never part of it and can't be a
  // bullseye.
  ASSERT_TRUE(b.BecomeBullseye(false));
  ASSERT_TRUE(process.BecomeBullseye(false)); // the chain below stays linked
  EXPECT_FALSE(a.IsTarget());
  EXPECT_EQ(a.GetTargetBullseye(), &b);
  // Although a can't be a bullseye, it still leads to b, so making a the target gives the focus
  // back to b. Compare the target-only node without such a link, which is refused.
  EXPECT_TRUE(a.BecomeTarget(false));
  EXPECT_EQ(CMessenger::Bullseye(), &b);
}

TEST_F(Messengers, RetiringHandsTheFocusUpOrToTheProcess) {
  MessengerNode other("X", log, &process, kBoth);
  ASSERT_TRUE(other.BecomeBullseye(false)); // the process is a target now
  // With no supervisor to take over, the focus falls back to the process.
  MessengerNode loose("L", log, nullptr, kBoth);     // no supervisor
  ASSERT_TRUE(loose.BecomeBullseye(false));
  EXPECT_TRUE(loose.RetireBullseye(false));
  EXPECT_EQ(CMessenger::Bullseye(), &process);

  MessengerNode parent("A", log, &process, kBoth);
  MessengerNode child("C", log, &parent, kBoth);
  ASSERT_TRUE(child.BecomeBullseye(false));
  // Here there is a supervisor that can be the bullseye, so the focus goes one step up to it and
  // not to the process.
  EXPECT_TRUE(child.RetireTarget(false));
  EXPECT_EQ(CMessenger::Bullseye(), &parent);
}

TEST_F(Messengers, DisablingTheBullseyeMovesTheFocusFirst) {
  MessengerNode parent("A", log, &process, kBoth);
  MessengerNode child("C", log, &parent, kBoth);
  ASSERT_TRUE(child.BecomeBullseye(false));
  log.clear();
  // A node that can't be a target can't keep the focus, so this call first passes it to the
  // parent.
  child.SetCanTarget(false);
  EXPECT_EQ(CMessenger::Bullseye(), &parent);
  ASSERT_FALSE(log.empty());
  // The entry has no "(focused)" after it, which shows that the focus had already gone when the
  // hook ran, and the hook is the last step.
  EXPECT_EQ(log.back(), "C.Target_Disable");
}

TEST_F(Messengers, MessagesTravelUpToTheirHandler) {
  MessengerNode top("A", log, &process, 0);
  MessengerNode middle("B", log, &top, 0);
  MessengerNode bottom("C", log, &middle, 0);
  CCommandMessage command(CObjID(5));
  // The message is offered to C, B, A and P in turn; all decline, so the answer is false.
  EXPECT_FALSE(bottom.Receive(command));
  top.handles = true;
  EXPECT_TRUE(bottom.Receive(command));
  EXPECT_EQ(top.handled, "command");
  // Sending starts at the supervisor and receiving at the node itself. From B the command goes
  // straight to A, which handles it.
  EXPECT_TRUE(middle.SendCommand(command)); // the supervisor's, not its own
  EXPECT_FALSE(process.Send(command));      // no supervisor

  struct Case {
    std::unique_ptr<CMessage> msg;
    const char* kind;
  };
  // Declared before the table and so destroyed after it; the Apple event message is built from
  // both.
  CAppleEvent event(nullptr), reply(nullptr);
  // Each message type has to reach its own handler through a plain CMessage reference. A scroll
  // message has none of its own and ends in HandleOther.
  Case cases[] = {
      {std::make_unique<CMenuMessage>(CItemID(1), nullptr, false), "menu"},
      {std::make_unique<CKeyboardMessage>(CObjID(), CKeyboardKey(), CKeyboardMod(), false),
       "keyboard"},
      {std::make_unique<CValueMessage>(nullptr, CObjID(2), 1), "value"},
      {std::make_unique<CAppleEventMessage>(1, 2, event, reply, nullptr), "apple"},
      {std::make_unique<CScrollMessage>(nullptr, CObjID(4), CPointL(), CPointL(), CPointL(),
                                        CPointL()),
       "other"},
  };
  for (const Case& c : cases) {
    // Emptied first, so that a kind left from the case before can't pass the check.
    top.handled.clear();
    EXPECT_TRUE(bottom.Receive(*c.msg)) << c.kind;
    EXPECT_EQ(top.handled, c.kind);
  }
}

TEST_F(Messengers, MenuPreparationRunsNearestFirst) {
  MessengerNode top("A", log, &process, 0);
  MessengerNode bottom("C", log, &top, 0);
  // Unlike a message, this doesn't stop at a node that answers: each one up to the root gets its
  // turn. The null menu is harmless here, as these nodes just log the call.
  bottom.PropagateMenuPrepare(nullptr, false);
  EXPECT_EQ(log, (MessengerLog{"C.prepare", "A.prepare", "P.prepare"}));
}

TEST_F(Messengers, DeletionLeavesTheRegistryAndTheFocus) {
  auto n = std::make_unique<MessengerNode>("N", log, &process, kBoth);
  // After the reset this serves as an address to compare and look up, and is not dereferenced.
  CMessenger* address = n.get();
  ASSERT_TRUE(n->BecomeBullseye(false));
  EXPECT_TRUE(CMessenger::IsValid(address));
  EXPECT_EQ(process.Target(), address);
  // Deleting the node that has the focus has to clear the current bullseye, the supervisor's link
  // to it and its place in the registry. It also reports the address to the process.
  n.reset();
  EXPECT_FALSE(CMessenger::IsValid(address));
  // With no current bullseye the process stands in, so the answer is not null while a process
  // exists.
  EXPECT_EQ(CMessenger::Bullseye(), &process); // no current bullseye left
  EXPECT_EQ(process.Target(), nullptr);
  ASSERT_FALSE(process.voided.empty());
  EXPECT_EQ(process.voided.back(), address);
}

TEST_F(Messengers, TheRegistryKnowsEveryLiveMessengerThroughGrowthAndRemovals) {
  // Enough to grow the registry several times; every third one removed
  // while the rest live, then more made, so that removed places are passed
  // over and taken again.
  std::vector<std::unique_ptr<MessengerNode>> live;
  std::vector<const CMessenger*> gone;
  for (int i = 0; i < 3000; ++i) {
    live.push_back(std::make_unique<MessengerNode>("M", log, nullptr, 0));
    // Removes the node before the newest one. At i = 1 that is number 0, at i = 4 number 3. Over
    // the loop 1000 of 3000 go, and the 500 made next bring the live ones to 2500.
    if (i % 3 == 1) {
      gone.push_back(live[live.size() - 2].get());
      live.erase(live.end() - 2);
    }
  }
  for (int i = 0; i < 500; ++i)
    live.push_back(std::make_unique<MessengerNode>("M", log, nullptr, 0));
  for (const auto& m : live)
    ASSERT_TRUE(CMessenger::IsValid(m.get()));
  // The allocator may give a freed address to a later node, which is then rightly valid. Such
  // addresses are sorted out before the removed ones are checked.
  std::set<const CMessenger*> liveAddresses;
  for (const auto& m : live)
    liveAddresses.insert(m.get());
  for (const CMessenger* m : gone) {
    if (liveAddresses.count(m) == 0) { // an address may have been given out again
      EXPECT_FALSE(CMessenger::IsValid(m));
    }
  }
  EXPECT_FALSE(CMessenger::IsValid(nullptr));
  // Most of them go, so that the registry is made smaller under the few
  // left, which it still knows, as it knows those made after.
  std::vector<std::unique_ptr<MessengerNode>> few;
  // Takes indices 0, 100 and so on to 2400, so 25 nodes stay. The moved entries are null, and
  // clearing the vector deletes the other 2475.
  for (size_t i = 0; i < live.size(); i += 100)
    few.push_back(std::move(live[i]));
  live.clear();
  for (int i = 0; i < 40; ++i)
    few.push_back(std::make_unique<MessengerNode>("M", log, nullptr, 0));
  for (const auto& m : few)
    ASSERT_TRUE(CMessenger::IsValid(m.get()));
  // Taken before the nodes are deleted. No messenger is made between that and the check, so the
  // address can't have become valid again.
  const CMessenger* first = few.front().get();
  few.clear();
  EXPECT_FALSE(CMessenger::IsValid(first));
}

TEST_F(Messengers, LocateAnswersItselfOrWhatSubLocateFinds) {
  MessengerNode n("N", log, nullptr, 0);
  // Nothing stands below this node, so it can be found by its own ID and any other gives null.
  n.ID(CObjID(70000));
  EXPECT_EQ(n.Locate(CObjID(70000)), &n);
  EXPECT_EQ(n.Locate(CObjID(70001)), nullptr);
}

// A plain TEST without the fixture, so no process exists to stand in as the bullseye.
TEST(MessengerWithoutProcess, BullseyeIsNull) {
  EXPECT_EQ(CProcessLink::Get(), nullptr);
  EXPECT_EQ(CMessenger::Bullseye(), nullptr);
  MessengerLog log;
  MessengerNode loose("L", log, nullptr, kBoth);
  // A single node can take the focus without a process; what it lacks is somebody to hand it on
  // to.
  ASSERT_TRUE(loose.BecomeBullseye(false));
  EXPECT_FALSE(loose.RetireTarget(false)); // nobody to take it
  // Retiring failed and left the focus in place, so the flag is cleared by hand before the node
  // goes out of scope.
  loose.SetBullseye(false);
}

} // namespace
} // namespace Tarvo
