// The scaffolding every side panel shares: notices reach only the list
// whose handle the core called, and never one that is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/shell/KelvraNodeMessage.h"
#include "application/panels/LivenessToken.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

// Checks that NodeNoticeLink ties a handle, which others may keep, to one list for as long as the
// link lives. Invoke's first argument decides the path: class 1 is queued until Drain runs the
// process, class 2 on the main thread arrives within the call. The log keeps node message values
// in order of arrival.
struct NoticeLog : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    if (const auto* node = dynamic_cast<const KelvraNodeMessage*>(&message))
      values.push_back(node->Value());
    return true;
  }
  std::vector<int32_t> values;
};

class Notices : public ::testing::Test {
protected:
  void SetUp() override {
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<Tarvo::CProcess>();
  }
  void TearDown() override {
    // The process goes before the flush, so events it leaves behind cannot reach the next test's
    // process.
    process.reset();
    plat::FlushEventQueue(plat::GetMainEventQueue());
  }
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  std::unique_ptr<Tarvo::CProcess> process;
};

TEST_F(Notices, EachListHearsOnlyItsOwnHandle) {
  NoticeLog first, second;
  // Declared after the logs they point to, so the links are destroyed first.
  NodeNoticeLink firstLink(&first), secondLink(&second);
  firstLink.Handle()->Invoke(1, 10, KelvraCore::NoticeRef());
  secondLink.Handle()->Invoke(1, 20, KelvraCore::NoticeRef());
  EXPECT_TRUE(first.values.empty()) << "class 1 is posted, not delivered at once";
  Drain();
  EXPECT_EQ(first.values, std::vector<int32_t>{10});
  EXPECT_EQ(second.values, std::vector<int32_t>{20});

  firstLink.Handle()->Invoke(2, 30, KelvraCore::NoticeRef());
  EXPECT_EQ(first.values, (std::vector<int32_t>{10, 30})) << "class 2 on the main thread: at once";
  EXPECT_FALSE(process->Pending());
}

TEST_F(Notices, AGoneListHearsNothingFromAHandleTheCoreStillHolds) {
  CoreArgHandle kept;
  {
    auto list = std::make_unique<NoticeLog>();
    auto link = std::make_unique<NodeNoticeLink>(list.get());
    kept = link->Handle();
    kept->Invoke(1, 1, KelvraCore::NoticeRef()); // posted before the list goes
    // The link holds a plain pointer to the list and so must go first.
    link.reset();
    list.reset();
  }
  // Class 2 is delivered within the call, so a handle still pointing at the list would touch freed
  // memory here.
  kept->Invoke(2, 2, KelvraCore::NoticeRef());
  kept->Invoke(1, 3, KelvraCore::NoticeRef());
  Drain();
  EXPECT_FALSE(process->Pending()) << "the late notices were dropped";
}

} // namespace
} // namespace KelvraUI
