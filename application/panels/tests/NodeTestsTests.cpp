// What a node allows, asked through the panels' tests: answers before and
// after the infoset arrives, the requests a callback handle makes and an
// empty one does not, the notice that reaches the asking list, and the
// combined write protection.
#include <gtest/gtest.h>

#include <memory>

#include "application/shell/KelvraNodeMessage.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/NodeTests.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;

// Counts node notices sent to the list. Messages of other types leave the count alone but are
// still reported as handled, so a test reads nothing but the count.
struct NoticeCounter : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    if (dynamic_cast<const KelvraNodeMessage*>(&message) != nullptr)
      ++notices;
    return true;
  }
  int notices = 0;
};

class NodeAnswers : public KelvraCore::test::NodeTest {
protected:
  // The main queue is flushed before the process is made, so events left by an earlier test do not
  // reach this one. With answerAtOnce off, the tests see the unknown answer 2 until they call
  // ItemArrives themselves.
  void SetUp() override {
    NodeTest::SetUp();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<Tarvo::CProcess>();
    handler->answerAtOnce = false;
    node = KelvraNode::MakeNode(KelvraCore::test::C(File("n.jpg")), Tarvo::CString());
    ASSERT_TRUE(node);
    model = handler->ModelOf(Uri(folder.path + "/n.jpg"));
    ASSERT_TRUE(model);
  }
  // Undoes SetUp in reverse: the node goes while the process still exists, the queue is emptied of
  // what both left behind, and the base class comes last.
  void TearDown() override {
    node.reset();
    process.reset();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    NodeTest::TearDown();
  }
  // Writes the value straight into the item infoset and leaves the status alone. Before the
  // infoset has arrived a test therefore needs ItemArrives as well; after that, a new value shows
  // at once.
  void SetItem(const char* property, bool value) {
    node->GetCacheElement()->SetPropertyValue(KelvraCore::kItemInfoset, Tarvo::CString(),
                                              Tarvo::CString(), KelvraCore::test::C(property), value);
  }
  void ItemArrives() {
    node->GetCacheElement()->SetInfosetStatus(KelvraCore::kItemInfoset, Tarvo::CString(),
                                              Tarvo::CString(),
                                              KelvraCore::InfosetStatus(KelvraCore::test::C("s"),
                                                                        KelvraCore::kStatusGood, 0));
  }
  // Runs what is pending without waiting and without idlers. The limit of 100 rounds keeps events
  // that post new events from hanging the test.
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }

  std::unique_ptr<Tarvo::CProcess> process;
  KelvraNodeRef node;
  boost::shared_ptr<KelvraCore::test::FsModel> model;
};

using ItemTest = int (*)(const NodeTestRef&, const CoreArgHandle&);
// Pairs each question with the item property that must decide it, so that a question wired to the
// wrong property shows up in the cross check below.
const struct {
  ItemTest test;
  const char* property;
} kItemTests[] = {{&NodeCanCreateNewContainer, "canCreateNewContainer"},
                  {&NodeCanDelete, "canDelete"},
                  {&NodeCanDuplicate, "canDuplicate"},
                  {&NodeCanBeDragSource, "canBeDragSource"},
                  {&NodeCanBeDropTarget, "canBeDropTarget"},
                  {&NodeCanGetFileUrl, "canGetFileUrl"},
                  {&NodeCanSetName, "canSetName"},
                  {&NodeIsExternalEditInProgress, "isExternalEditInProgress"},
                  {&NodeIsLinkToContainer, "isLinkToContainer"},
                  {&NodeIsLockedByUser, "isLockedByUser"},
                  {&NodeIsNeverWritable, "isNeverWritable"}};

TEST_F(NodeAnswers, ItemTestsAnswerNotYetThenTheirOwnBit) {
  // Taken before the first question, so the later comparison shows that asking with an empty
  // handle adds no listener to the element.
  const size_t listeners = node->GetCacheElement()->GetListeners().size();
  for (const auto& c : kItemTests)
    EXPECT_EQ(c.test(node, CoreArgHandle()), 2) << c.property;
  EXPECT_TRUE(model->Refreshed().empty()) << "an empty handle requests nothing";
  EXPECT_EQ(node->GetCacheElement()->GetListeners().size(), listeners);

  // One property is true per round and every question is asked: 11 rounds of 11 questions, with 1
  // expected where the question belongs to the property and 0 elsewhere.
  for (const auto& c : kItemTests) {
    SetItem(c.property, true);
    ItemArrives();
    // The expected answer compares addresses within the table, so both loops must go by reference;
    // copies would never be equal.
    for (const auto& other : kItemTests)
      EXPECT_EQ(other.test(node, CoreArgHandle()), &other == &c ? 1 : 0)
          << c.property << " set, " << other.property << " asked";
    // Cleared again, or the next round would have two properties set and the zeros would fail.
    SetItem(c.property, false);
  }
}

TEST_F(NodeAnswers, AHandleRequestsTheInfosetAndItsListHearsWhenItArrives) {
  NoticeCounter list;
  NodeNoticeLink link(&list);
  // The answer is still 2, but unlike the empty handle this one makes the node request the item
  // infoset.
  EXPECT_EQ(NodeCanDelete(node, link.Handle()), 2);
  ASSERT_FALSE(model->Refreshed().empty());
  EXPECT_EQ(model->Refreshed().back(), KelvraCore::kItemInfoset);
  SetItem("canDelete", true);
  ItemArrives();
  // The notice reaches the list through the process's events, so the count is read after they have
  // run.
  Drain();
  EXPECT_GE(list.notices, 1);
  EXPECT_EQ(NodeCanDelete(node, CoreArgHandle()), 1);
  // The handle is taken off the node while link and list are still alive; both are locals and end
  // with this test.
  node->RemoveInfosetCallback(link.Handle());
}

TEST_F(NodeAnswers, WriteProtectionCombinesItsThreeAnswers) {
  EXPECT_EQ(NodeIsWriteProtected(node, CoreArgHandle()), 2);
  ItemArrives();
  EXPECT_EQ(NodeIsWriteProtected(node, CoreArgHandle()), 0);
  // This property belongs to none of the questions in the table. Set after the infoset arrived, it
  // turns the combined answer from 0 to 1 without another arrival.
  SetItem("noWritePermission", true);
  EXPECT_EQ(NodeIsWriteProtected(node, CoreArgHandle()), 1) << "no write permission alone";

  // The inputs are answers of 0, 1 or 2. A single 2 makes the result 2 even beside a 1, as in 1,
  // 2, 2; without a 2, a single 1 is enough for 1, and three zeros give 0.
  const struct {
    int locked, never, permission, combined;
  } cases[] = {{1, 2, 2, 2}, {2, 0, 0, 2}, {0, 0, 2, 2}, {0, 0, 1, 1},
               {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CombineNodeAnswers(c.locked, c.never, c.permission), c.combined)
        << c.locked << c.never << c.permission << ": an unknown answer wins over a set one";
}

} // namespace
} // namespace KelvraUI
