//===- framework/tests/TaskStackTests.cpp ---------------------------------===//
//
// Tests of undoable tasks and the task stack: doing, undoing, redoing, trimming
// to the maximum and the Edit menu's texts.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace Tarvo {
namespace {

using TaskStackLog = std::vector<std::string>;

// Runs task stacks with tasks that write each run, undo and deletion into a shared log, so a test
// can compare the exact order of events. The stack runs a task through DoRedo both the first time
// and on a redo, so both show up as ".do". A task keeps its log by reference and still writes to
// it in its destructor, so every test declares the log before the stack that takes the tasks.
class LoggedTask : public CTask {
public:
  LoggedTask(TaskStackLog& log, std::string name, bool done = false, const char* title = nullptr)
      : CTask(done), fLog(log), fName(std::move(name)), fTitle(title) {}
  ~LoggedTask() override { fLog.push_back(fName + ".deleted"); }

  bool throwOnDo = false;

  bool TaskString(CString& name) const override {
    // An untitled task leaves name untouched and answers false; the menu then shows plain "Undo"
    // instead of, say, "Undo Rename".
    if (fTitle == nullptr)
      return false;
    name = fTitle;
    return true;
  }
  void DoUndo() override { fLog.push_back(fName + ".undo"); }
  void DoRedo() override {
    // The throw comes before the log entry, so a failed run leaves no ".do" behind.
    if (throwOnDo)
      throw std::runtime_error("body");
    fLog.push_back(fName + ".do");
  }

private:
  TaskStackLog& fLog;
  std::string fName;
  const char* fTitle;
};

class LimitedStack : public CTaskStack {
public:
  explicit LimitedStack(unsigned long max, bool limited = true) : fMax(max), fLimited(limited) {}
  // The result says whether the maximum applies at all; max is filled in either way.
  bool GetMaxTasks(unsigned long& max) const override {
    max = fMax;
    return fLimited;
  }

private:
  unsigned long fMax;
  bool fLimited;
};

std::string TaskStackText(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

TEST(TaskStack, MenuTextsOfANamedTask) {
  TaskStackLog log;
  CTaskStack stack;
  CString text;
  // The text is set even when the answer is false, so the menu can show it on a disabled item.
  EXPECT_FALSE(stack.CanMenuUndo(text));
  EXPECT_EQ(TaskStackText(text), "Cannot Undo");
  EXPECT_FALSE(stack.CanMenuRedo(text));
  EXPECT_EQ(TaskStackText(text), "Cannot Redo");

  stack.Do(new LoggedTask(log, "rename", false, "Rename"));
  ASSERT_TRUE(stack.CanMenuUndo(text));
  EXPECT_EQ(TaskStackText(text), "Undo Rename");
  stack.Undo();
  ASSERT_TRUE(stack.CanMenuRedo(text));
  EXPECT_EQ(TaskStackText(text), "Redo Rename");

  // A task without a name gets the plain texts.
  stack.Do(new LoggedTask(log, "plain"));
  ASSERT_TRUE(stack.CanMenuUndo(text));
  EXPECT_EQ(TaskStackText(text), "Undo");
  stack.Undo();
  ASSERT_TRUE(stack.CanMenuRedo(text));
  EXPECT_EQ(TaskStackText(text), "Redo");
}

TEST(TaskStack, DefaultMaximumKeepsOnlyTheLastTask) {
  TaskStackLog log;
  CTaskStack stack;
  stack.Do(new LoggedTask(log, "a"));
  stack.Do(new LoggedTask(log, "b"));
  // b runs before a is deleted: the stack trims only after the new task has run.
  EXPECT_EQ(log, (TaskStackLog{"a.do", "b.do", "a.deleted"}));
  EXPECT_TRUE(stack.CanUndo());
  EXPECT_FALSE(stack.CanRedo());
  EXPECT_EQ(stack.UndoCount(), 1u);

  // An undone task goes with the redos when a new task is done.
  log.clear();
  stack.Undo();
  stack.Do(new LoggedTask(log, "c"));
  EXPECT_EQ(log, (TaskStackLog{"b.undo", "c.do", "b.deleted"}));
}

TEST(TaskStack, ToggleFollowsTheLastAction) {
  TaskStackLog log;
  LimitedStack stack(10);
  stack.Do(new LoggedTask(log, "a"));
  EXPECT_TRUE(stack.ToggleWillUndo());
  stack.Toggle(); // after Do: undo
  EXPECT_FALSE(stack.ToggleWillUndo());
  stack.Toggle(); // after Undo: redo
  EXPECT_TRUE(stack.ToggleWillUndo());
  stack.Toggle();
  EXPECT_EQ(log, (TaskStackLog{"a.do", "a.undo", "a.do", "a.undo"}));
}

TEST(TaskStack, TrimmingRemovesRedosBeforeUndosOldestFirst) {
  TaskStackLog log;
  LimitedStack stack(3);
  for (const char* n : {"a", "b", "c"})
    stack.Do(new LoggedTask(log, n));
  stack.Undo(); // c becomes a redo
  stack.Undo(); // b too
  log.clear();
  // One undo and two redos make 3, exactly the maximum, so nothing is deleted.
  static_cast<CTaskStack&>(stack).ConfirmMaxTasks();
  EXPECT_TRUE(log.empty());

  struct Case {
    unsigned long max;
    bool limited;
    unsigned long kept;
  };
  // Each case does four tasks. A maximum of 0 still keeps one, an unlimited stack keeps all 4, and
  // a maximum of 2 keeps 2.
  for (const Case& c : {Case{0, true, 1}, Case{5, false, 4}, Case{2, true, 2}}) {
    TaskStackLog l;
    LimitedStack s(c.max, c.limited);
    for (const char* n : {"a", "b", "c", "d"})
      s.Do(new LoggedTask(l, n));
    EXPECT_EQ(s.UndoCount() + s.RedoCount(), c.kept) << c.max;
  }

  // Do(nullptr) only trims.
  LimitedStack big(10);
  for (const char* n : {"a", "b", "c"})
    big.Do(new LoggedTask(log, n));
  big.Undo();
  log.clear();
  // Two undos and one redo are well within 10, so nothing goes. The redo of c survives here, while
  // doing a real task would have dropped it.
  big.Do(nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(big.UndoCount(), 2u);
  EXPECT_EQ(big.RedoCount(), 1u);
}

TEST(TaskStack, DoneTasksAndFailingBodies) {
  TaskStackLog log;
  CTaskStack stack;
  stack.Do(new LoggedTask(log, "done", true));
  EXPECT_TRUE(log.empty()); // pushed without running
  EXPECT_TRUE(stack.CanUndo());

  auto* failing = new LoggedTask(log, "fail");
  failing->throwOnDo = true;
  // The stack deletes the failing task before the exception reaches the caller, so the pointer
  // must not be used after this line. The earlier task stays the last undo, even with the default
  // maximum of one.
  EXPECT_THROW(stack.Do(failing), std::runtime_error);
  EXPECT_EQ(log, (TaskStackLog{"fail.deleted"}));
  EXPECT_EQ(stack.UndoCount(), 1u);
  EXPECT_EQ(stack.LastUndo()->IsDone(), true);
}

} // namespace
} // namespace Tarvo
