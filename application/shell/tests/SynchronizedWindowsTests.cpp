//===- application/shell/tests/SynchronizedWindowsTests.cpp ---------------===//
//
// Synchronized browser windows (their titles and their navigation passed
// on once) and the operators waiting to start.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/shell/SynchronizedWindows.h"
#include "application/shell/tests/AppFixture.h"
#include "core/services/Operator.h"
#include "application/shell/tests/OperatorRunnersFake.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Tests a group of synchronized windows and the list of operators waiting to finish. Seen stands
// in for the real windows: it records the titles and navigations the group hands out, and its
// Navigate broadcasts again, so a group that echoed would show extra entries. The window pointers
// are made from small integers and serve only as keys, so nothing here may dereference them. The
// operator test puts a recording runner into the application's services and compares what was run
// with what is pending. That list is reached through free functions, so the test empties it
// itself.
BrowserWindow* Window(int n) { return reinterpret_cast<BrowserWindow*>(static_cast<uintptr_t>(0x1000 * n)); }

/// Windows are only addresses here; what the group does to them is recorded.
struct Seen : WindowGroupMembers {
  // The base title is the same for each window, so a suffix such as " - 1:2" can come only from
  // the group.
  CString DocumentTitle(BrowserWindow*) override { return CString("Title"); }
  void SetTitle(BrowserWindow* w, const CString& t) override { titles[w] = t.UTF8String(); }
  void Navigate(BrowserWindow* w, const KelvraCore::NodeList& path) override {
    // Recorded before the nested broadcast, so the vector shows the order in which the group
    // reached its members.
    navigated.push_back(w);
    // The member's own navigation comes back to the group.
    group->BroadcastNavigation(path, w);
  }
  void SetGroup(BrowserWindow*, SynchronizedWindowGroup*) override {}
  bool RemoveWorkspaceEntry(int32_t, size_t) override { return true; }
  std::map<BrowserWindow*, std::string> titles;
  std::vector<BrowserWindow*> navigated;
  // Not owned, and Navigate uses it unchecked, so a test must set it before the first broadcast.
  SynchronizedWindowGroup* group = nullptr;
};

class SynchronizedWindows : public ::testing::Test {
protected:
  Seen seen;
};

TEST_F(SynchronizedWindows, MembersAreTitledByPositionAndCountWhenThereAreTwoOrMore) {
  SynchronizedWindowGroup group(Window(1), seen);
  EXPECT_EQ(group.MakeTitle(Window(1), CString("Title")), CString("Title"));
  group.Add(Window(2));
  // The suffix is the index plus one, then the count: Window(2) has index 1 of 2, giving "2:2".
  // Adding a member retitles the earlier ones too.
  EXPECT_EQ(seen.titles[Window(1)], "Title - 1:2");
  EXPECT_EQ(seen.titles[Window(2)], "Title - 2:2");
  EXPECT_EQ(group.IndexOf(Window(2)), 1);
  EXPECT_EQ(group.IndexOf(Window(3)), -1);
  EXPECT_EQ(group.At(1), Window(2));
  // Count() is 2 here, one past the last index; that and -1 both give null.
  EXPECT_EQ(group.At(static_cast<int32_t>(group.Count())), nullptr);
  EXPECT_EQ(group.At(-1), nullptr);
  // False while a member is left, true when the last one goes.
  EXPECT_FALSE(group.Remove(Window(1)));
  EXPECT_EQ(seen.titles[Window(2)], "Title") << "alone again";
  EXPECT_TRUE(group.Remove(Window(2)));
}

TEST_F(SynchronizedWindows, ANavigationIsPassedOnOnceWithoutBouncingBack) {
  SynchronizedWindowGroup group(Window(1), seen);
  group.Add(Window(2));
  group.Add(Window(3));
  seen.group = &group;
  // The source is skipped. Windows 1 and 3 each broadcast again from inside Navigate, and none of
  // those nested calls may add an entry.
  group.BroadcastNavigation(KelvraCore::NodeList(), Window(2));
  EXPECT_EQ(seen.navigated, (std::vector<BrowserWindow*>{Window(1), Window(3)}));
  seen.navigated.clear();
  // A second broadcast from another member shows that nested calls are held back only while one is
  // running.
  group.BroadcastNavigation(KelvraCore::NodeList(), Window(1));
  EXPECT_EQ(seen.navigated, (std::vector<BrowserWindow*>{Window(2), Window(3)}));
  // The group is a local and dies before the fixture's seen, so the pointer is cleared first.
  seen.group = nullptr;
}

class FakeOperator : public KelvraCore::Operator {
public:
  // The kind selects the runner: 1 is modal, 2 modal with a dialog, 3 background, and 9 has none.
  explicit FakeOperator(int32_t kind) : Operator(0) { SetType(kind); }
  void Start() override {}
  void Stop() override {}
  bool Resume() override { return false; }
  bool Restart() override { return false; }
};

class PendingOperators : public testing::AppTest {};

TEST_F(PendingOperators, AnOperatorStartsOnceWhileItIsPending) {
  struct Runs final : FakeOperatorRunners {
    // Kinds 1 and 2 both arrive here; only a non-null dialog tells them apart.
    bool RunModal(const OperatorRef&, void* dialog) override {
      runs.push_back(dialog != nullptr ? "modal with dialog" : "modal");
      return true;
    }
    bool RunInBackground(const OperatorRef&) override {
      runs.push_back("background");
      return true;
    }
    // RunModal only compares the pointer with null, so the address of runs will do as a dialog.
    void* MakeProgressDialog(const OperatorRef&, void*) override { return &runs; }
    std::vector<std::string> runs;
  } starts;
  PApplication app(testing::kAppDomain, DocumentHost(), Faked());
  app.Services().SetOperators(&starts);
  std::vector<std::string>& runs = starts.runs;

  const OperatorRef modal = boost::make_shared<FakeOperator>(1);
  const OperatorRef withDialog = boost::make_shared<FakeOperator>(2);
  const OperatorRef background = boost::make_shared<FakeOperator>(3);
  const OperatorRef unknown = boost::make_shared<FakeOperator>(9);
  EXPECT_FALSE(HasPendingOperators());
  EXPECT_TRUE(StartOperator(app.Services().Operators(), modal, nullptr));
  EXPECT_FALSE(StartOperator(app.Services().Operators(), modal, nullptr)) << "already pending";
  EXPECT_TRUE(StartOperator(app.Services().Operators(), withDialog, nullptr));
  EXPECT_TRUE(StartOperator(app.Services().Operators(), background, nullptr));
  EXPECT_FALSE(StartOperator(app.Services().Operators(), unknown, nullptr))
      << "a type of no runner";
  EXPECT_FALSE(StartOperator(app.Services().Operators(), OperatorRef(), nullptr));
  EXPECT_EQ(runs, (std::vector<std::string>{"modal", "modal with dialog", "background"}));
  // Pending operators keep their starting order, and the refused ones left no entry.
  EXPECT_EQ(GetPendingOperators(), (std::vector<OperatorRef>{modal, withDialog, background}));
  // The runners take them off once they end.
  for (const OperatorRef& op : {modal, withDialog, background})
    RemovePendingOperator(op);
  EXPECT_FALSE(HasPendingOperators());

  // Without the dialogs' runs nothing starts, nothing says it did, and
  // nothing stays pending.
  app.Services().SetOperators(nullptr);
  // modal is no longer pending, so this refusal comes from the absent runners.
  EXPECT_FALSE(StartOperator(app.Services().Operators(), modal, nullptr));
  EXPECT_FALSE(HasPendingOperators());
}

} // namespace
} // namespace KelvraUI
