//===- framework/tests/ExecutableTests.cpp --------------------------------===//
//
// Tests of the executable tree: opening, closing negotiation, nested loops.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CProcessLink.h"

namespace Tarvo {
namespace {

using ExecutableLog = std::vector<std::string>;

// Writes an entry to a shared log from most of its hooks, so a test can compare the order of calls
// across a whole tree as one list of strings. The public switches let a test refuse a close, fail
// an open or act inside DoOpen.
class Exec : public CExecutable {
public:
  Exec(const char* name, ExecutableLog& log, CExecutable* owner, bool autoOpen, bool autoDelete)
      : CExecutable(owner, autoOpen, autoDelete), fName(name), fLog(log) {}
  ~Exec() override {
    // Closes here, not in the base destructor, because DoClose still reaches this override and
    // fName is still alive when the owner's JustClosed reads it. An object that was not opened
    // adds no close entry, only its destructor's.
    Close();
    fLog.push_back("~" + fName);
  }

  bool refuse = false;
  bool throwOnOpen = false;
  std::function<void()> onOpen;

  bool ConfirmClose() override { return !refuse; }
  void DoOpen() override {
    // Logged before the throw, so an open that fails still leaves its entry.
    fLog.push_back(fName + ".open");
    if (throwOnOpen)
      throw std::runtime_error("no");
    if (onOpen)
      onOpen();
  }
  void DoClose() override { fLog.push_back(fName + ".close"); }
  void DoSuspend() override { fLog.push_back(fName + ".suspend"); }
  void DoResume(bool) override { fLog.push_back(fName + ".resume"); }
  void JustClosed(CExecutable* child) override {
    // The cast needs children that close after being open to be Exec objects. The name is read
    // from the child, so the owner must be told before the child is deleted.
    fLog.push_back(fName + ".justClosed(" + static_cast<Exec*>(child)->fName + ")");
  }

  const std::string& Name() const { return fName; }

private:
  std::string fName;
  // Held by reference, and the destructor writes to it, so the log must outlive the object.
  ExecutableLog& fLog;
};

// The root executable and the process's loop: each step runs the next
// scripted action (or nothing).
class App : public Exec, public CProcessLink {
public:
  explicit App(ExecutableLog& log) : Exec("app", log, nullptr, false, false) {}
  CMessenger* ProcessMessenger() override { return this; }
  void VoidMessenger(CMessenger*) override {}
  // A loop started by another executable's Run also arrives here, so steps counts across nested
  // loops. It is raised before the script runs, which makes the first step number 1.
  bool Execute(CFlags<unsigned long>) override {
    ++steps;
    if (step)
      step(steps);
    return true;
  }
  int steps = 0;
  std::function<void(int)> step;
};

class Executables : public ::testing::Test {
protected:
  // Declared before app so that it is destroyed after it: app's destructor still appends entries.
  ExecutableLog log;
  App app{log};
};

TEST_F(Executables, OpenOpensAutoOpenChildrenOnce) {
  Exec a("a", log, &app, true, false);
  Exec b("b", log, &app, false, false);
  app.Open();
  // The owner opens before its child, and b stays out because its autoOpen argument is false.
  EXPECT_EQ(log, (ExecutableLog{"app.open", "a.open"}));
  EXPECT_TRUE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());

  app.SetClosing(true);
  EXPECT_TRUE(app.IsClosing());
  log.clear();
  app.Open(); // already open: only the close request goes
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(app.IsOpen());
  EXPECT_FALSE(app.IsClosing());

  b.SetClosing(true);
  EXPECT_FALSE(b.IsClosing()); // never closing while closed
}

TEST_F(Executables, FailingDoOpenLeavesItClosedWithChildrenUnopened) {
  Exec a("a", log, &app, true, false);
  app.throwOnOpen = true;
  EXPECT_THROW(app.Open(), std::runtime_error);
  // Both bits are masked together, so a leftover closing request would fail this as well as a
  // leftover open state.
  EXPECT_EQ(app.ExecutableFlags() & (CExecutable::kOpen | CExecutable::kClosing), 0u);
  EXPECT_FALSE(a.IsOpen());
}

TEST_F(Executables, RefusingChildKeepsEveryOwnerOpenAndTheLoopRunning) {
  Exec doc("doc", log, &app, true, false);
  Exec child("child", log, &doc, true, false);
  child.refuse = true;
  app.Open();
  app.SetClosing(true);
  // Step 1 returns and the pending request is then refused by the grandchild. Step 2 finds the
  // whole chain open with the request withdrawn. Step 3 calls Close, which ends the loop although
  // child still refuses, so Close does not depend on ConfirmClose.
  app.step = [&](int n) {
    if (n == 1)
      return; // the first step ends with the close request refused
    EXPECT_TRUE(app.IsOpen());
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_TRUE(child.IsOpen());
    EXPECT_FALSE(app.IsClosing());
    if (n == 3)
      app.Close();
  };
  app.RunExecute();
  EXPECT_EQ(app.steps, 3);
  EXPECT_EQ(app.ExecutableFlags() & CExecutable::kClosing, 0u);
  EXPECT_EQ(doc.ExecutableFlags() & CExecutable::kClosing, 0u);
  EXPECT_EQ(child.ExecutableFlags() & CExecutable::kClosing, 0u);
}

TEST_F(Executables, ClosingChildClosesInsideAnOwnerThatStaysOpen) {
  // Allocated with new because the owner deletes it once it closes; the pointer must not be used
  // after StillOpen.
  auto* dialog = new Exec("dialog", log, &app, true, true);
  Exec other("other", log, &app, true, false);
  app.Open();
  dialog->SetClosing(true);
  // Cleared after the request, so the entries below come from StillOpen alone.
  log.clear();
  bool closing = app.IsClosing();
  EXPECT_TRUE(app.StillOpen(closing));
  EXPECT_EQ(log, (ExecutableLog{"dialog.close", "app.justClosed(dialog)", "~dialog"}));
  EXPECT_EQ(app.ChildCount(), 1u);
  EXPECT_TRUE(other.IsOpen());
}

TEST_F(Executables, ClosingAnOwnerDeletesAutoDeleteChildrenLastFirst) {
  new Exec("c1", log, &app, true, true);
  new Exec("c2", log, &app, false, true); // never opened
  new Exec("c3", log, &app, true, true);
  app.Open();
  log.clear();
  app.Close();
  // Children go in reverse order of creation and the owner's own close comes last. The unopened c2
  // is deleted without a close entry or a notice to app.
  EXPECT_EQ(log, (ExecutableLog{"c3.close", "app.justClosed(c3)", "~c3", "~c2", "c1.close",
                      "app.justClosed(c1)", "~c1", "app.close"}));
  EXPECT_EQ(app.ChildCount(), 0u);
  EXPECT_FALSE(app.IsOpen());
}

TEST_F(Executables, DestroyingAClosedOwnerLeavesItsChildren) {
  auto owner = std::make_unique<Exec>("owner", log, &app, false, false);
  // Auto-delete, yet on the stack: this works because owner was not opened, so its destruction
  // detaches the child and does not delete it.
  Exec child("child", log, owner.get(), false, true);
  child.Open();
  owner.reset();
  EXPECT_EQ(child.Owner(), nullptr);
  EXPECT_EQ(child.Supervisor(), nullptr);
  EXPECT_TRUE(child.IsOpen());
  EXPECT_EQ(app.ChildCount(), 0u);
}

TEST_F(Executables, NestedLoopIsTheRunningExecutableUntilItEnds) {
  app.Open();
  Exec dialog("dialog", log, &app, false, false);
  CExecutable* insideDialog = nullptr;
  CExecutable* afterDialog = nullptr;
  // Step 1 belongs to app's loop and blocks in dialog.Run, whose loop produces step 2. Closing the
  // dialog there lets Run return into step 1, where app must be the running executable again.
  app.step = [&](int n) {
    if (n == 1) {
      EXPECT_EQ(CExecutable::GetRunning(), &app);
      dialog.Run(); // a modal loop inside the application's
      afterDialog = CExecutable::GetRunning();
      app.Close();
    } else if (n == 2) {
      insideDialog = CExecutable::GetRunning();
      dialog.Close();
    }
  };
  app.RunExecute();
  EXPECT_EQ(insideDialog, &dialog);
  EXPECT_EQ(afterDialog, &app);
  EXPECT_EQ(CExecutable::GetRunning(), nullptr);
}

TEST_F(Executables, FailureInsideALoopRestoresAndCloses) {
  // RunEnd throws after the loop has ended normally, which tests cleanup on the way out rather
  // than a failure in a step.
  struct Failing : Exec {
    using Exec::Exec;
    bool RunStart() override { return true; }
    void RunEnd() override { throw std::runtime_error("end"); }
  };
  Failing f("f", log, &app, false, false);
  app.step = [&](int) { f.SetClosing(true); };
  EXPECT_THROW(f.Run(), std::runtime_error);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(CExecutable::GetRunning(), nullptr);

  // Here the step itself throws, so the exception leaves from the middle of the loop. The running
  // executable must still go back to null.
  app.step = [](int) { throw std::logic_error("step"); };
  app.Open();
  EXPECT_THROW(app.RunExecute(), std::logic_error);
  EXPECT_EQ(CExecutable::GetRunning(), nullptr);
}

TEST_F(Executables, AutoDeleteExecutableDeletedDuringItsOwnLoopEndsIt) {
  app.Open();
  auto* dialog = new Exec("dialog", log, &app, false, true);
  app.step = [&](int) { app.Close(); }; // deletes the auto-delete dialog
  // The dialog is gone by the time its loop ends, so Run must come back without touching its own
  // object. The test must not use the pointer afterwards either.
  dialog->Run();
  EXPECT_EQ(app.ChildCount(), 0u);
  EXPECT_EQ(CExecutable::GetRunning(), nullptr);
}

TEST_F(Executables, SuspendChildrenFirstResumeOwnerFirst) {
  Exec a("a", log, &app, false, false);
  Exec b("b", log, &a, false, false);
  app.Suspend();
  app.Resume(true);
  // With the chain app, a, b, suspending works up from the deepest child and resuming works down
  // from the root.
  EXPECT_EQ(log,
            (ExecutableLog{"b.suspend", "a.suspend", "app.suspend", "app.resume", "a.resume", "b.resume"}));
}

TEST_F(Executables, SubLocateAnswersTheFirstChildInOrder) {
  Exec a("a", log, &app, false, false);
  Exec b("b", log, &app, false, false);
  a.ID(CObjID(90000));
  b.ID(CObjID(90000));
  // Both children carry the same ID, so creation order decides and a wins.
  EXPECT_EQ(app.Locate(CObjID(90000)), static_cast<CMessenger*>(&a));
  EXPECT_EQ(app.SubLocate(CObjID(90001)), nullptr);
  CExecutable* owner = &app;
  EXPECT_EQ(a.DefaultWindowOwner(), &a);
  EXPECT_EQ(owner->DefaultDocumentOwner(), owner);

  CExecutable targetable(&app, CObjID(90002), true, true, false, false);
  EXPECT_TRUE(targetable.CanBullseye());
  EXPECT_EQ(app.Locate(CObjID(90002)), static_cast<CMessenger*>(&targetable));
  EXPECT_EQ(targetable.Supervisor(), static_cast<CMessenger*>(&app));
}

} // namespace
} // namespace Tarvo
