// The scaffolding every side panel shares: notices reach only the list
// whose handle the core called, and never one that is gone; the context
// menu factory's flags, separators and script-defined items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/content/KelvraNodeMessage.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/StContextualMenuFactory.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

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
    link.reset();
    list.reset();
  }
  kept->Invoke(2, 2, KelvraCore::NoticeRef());
  kept->Invoke(1, 3, KelvraCore::NoticeRef());
  Drain();
  EXPECT_FALSE(process->Pending()) << "the late notices were dropped";
}

// The context menu factory --------------------------------------------------------------------

class ContextMenus : public ::testing::Test {
protected:
  void TearDown() override { ClearScriptMenuItems(); }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
      Tarvo::CMenuItem* item = menu.GetItem(i);
      items.push_back(dynamic_cast<Tarvo::CSeparatorItem*>(item) ? "-" : item->GetText().UTF8String());
    }
    return items;
  }
  Tarvo::CMenu menu{Tarvo::CString("Context"), Tarvo::CMenuID(77), Tarvo::CItemFlags()};
};

TEST_F(ContextMenus, AnItemLeftOutKeepsItsScriptItemsButNoSeparator) {
  RegisterScriptMenuItem(Tarvo::CMenuID(77), Tarvo::CItemID(2), ScriptItemPlace::kBefore,
                         Tarvo::CString("before"), Tarvo::CItemID(100));
  RegisterScriptMenuItem(Tarvo::CMenuID(77), Tarvo::CItemID(2), ScriptItemPlace::kAfter,
                         Tarvo::CString("after"), Tarvo::CItemID(101));
  RegisterScriptMenuItem(Tarvo::CMenuID(77), Tarvo::CItemID(), ScriptItemPlace::kAtEnd,
                         Tarvo::CString("end"), Tarvo::CItemID(102));
  RegisterScriptMenuItem(Tarvo::CMenuID(78), Tarvo::CItemID(1), ScriptItemPlace::kAfter,
                         Tarvo::CString("other menu"), Tarvo::CItemID(103));
  {
    StContextualMenuFactory factory(menu);
    EXPECT_TRUE(factory.IsContextual());
    EXPECT_TRUE(factory.AddCommand(Tarvo::CString("Open"), Tarvo::CItemID(1), true, true, 0));
    EXPECT_TRUE(factory.AddCommand(Tarvo::CString("Hidden"), Tarvo::CItemID(2), true, false, 0));
    EXPECT_FALSE(factory.AddCommand(Tarvo::CString("Gone"), Tarvo::CItemID(3), true, false, 0));
    EXPECT_TRUE(factory.AddCommand(Tarvo::CString("Copy"), Tarvo::CItemID(4), true, true, 0x20));
    EXPECT_TRUE(factory.AddCommand(Tarvo::CString("Paste"), Tarvo::CItemID(5), false, true, 0));
  }
  EXPECT_EQ(Items(), (std::vector<std::string>{"Open", "before", "after", "-", "Copy", "Paste", "end"}))
      << "the first item gets no separator; the left-out one leaves none";
  auto* copy = dynamic_cast<Tarvo::CTextItem*>(menu.LocateItem(Tarvo::CItemID(4)));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->DoesUpdate());
  EXPECT_TRUE(copy->IsEnabled());
  EXPECT_TRUE(copy->IsEnabledByDefault());
  EXPECT_TRUE(copy->IsCheckedByDefault()) << "0x15 joins the item's own flags";
}

TEST_F(ContextMenus, AScriptItemBeforeTakesTheSeparatorsPlace) {
  RegisterScriptMenuItem(Tarvo::CMenuID(77), Tarvo::CItemID(2), ScriptItemPlace::kBefore,
                         Tarvo::CString("script"), Tarvo::CItemID(100));
  {
    StContextualMenuFactory factory(menu);
    factory.AddCommand(Tarvo::CString("Open"), Tarvo::CItemID(1), false, true, 0);
    factory.AddCommand(Tarvo::CString("Rename"), Tarvo::CItemID(2), true, true, 0);
  }
  EXPECT_EQ(Items(), (std::vector<std::string>{"Open", "script", "Rename"}));
}

} // namespace
} // namespace KelvraUI
