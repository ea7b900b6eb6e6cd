//===- framework/tests/ProcessInputTests.cpp ------------------------------===//
//
// Tests of the process's input and command dispatch, its files and preference
// data, and the framework's registrations made before main.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/drawing/CButtonGraphic.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/menus/CMenu.h"
#include "framework/pixmaps/CPixBufPool.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/text/CString.h"
#include "framework/views/CCursor.h"
#include "framework/views/CPane.h"
#include "framework/views/CTip.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CWindow.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatCursor.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {
namespace {

using ProcessInputLog = std::vector<std::string>;
constexpr OSStatus kDefault = -50; // the default handling without a handler call

// Takes the length from Bytes instead of looking for a terminator.
std::string ProcessInputText(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

// Logs to a vector owned by the test, which must outlive the task. The first run is logged as "do"
// by DoRedo, since the stack carries out a new task through the same method as a redo.
class NamedTask : public CTask {
public:
  explicit NamedTask(ProcessInputLog& log) : CTask(false), fLog(log) {}
  bool TaskString(CString& name) const override {
    name = "Rename";
    return true;
  }
  void DoUndo() override { fLog.push_back("undo"); }
  void DoRedo() override { fLog.push_back("do"); }

private:
  ProcessInputLog& fLog;
};

class TestProcess : public CProcess {
public:
  // The counters show whether the process keeps an answer or asks its hook again.
  int menuBarsMade = 0;
  int selfLocalizeAsked = 0;
  bool withStack = true;
  CMenuBar* MakeMainMenuBar() override {
    ++menuBarsMade;
    // With no menu bar made, the process has nothing to keep, so later requests come back to this
    // hook.
    return nullptr;
  }
  CTaskStack* MakeTaskStack() override { return withStack ? new CTaskStack : nullptr; }
  bool SelfLocalize() override {
    ++selfLocalizeAsked;
    return true;
  }
};

/// A messenger under the process that takes the focus and records commands.
class Sink : public CMessenger {
public:
  // Both flags are set here so that a test can call BecomeBullseye straight after construction.
  explicit Sink(CMessenger* supervisor) {
    SetSupervisor(supervisor);
    SetCanTarget(true);
    SetCanBullseye(true);
  }
  ProcessInputLog commands;
  bool HandleCommand(const CCommandMessage& msg) override {
    commands.push_back(ProcessInputText(msg.ID().GetNameString()));
    // Returning true ends the command's way here, so it does not go on to the process above.
    return true;
  }
};

// Stands in for a real item in two ways: appended to a menu it counts selections, and passed in a
// CMenuMessage it keeps the enabled state and text that the process gives it.
class ProcessInputRecordingItem : public CMenuItem {
public:
  explicit ProcessInputRecordingItem(CItemID id) : CMenuItem(id) {}
  int selected = 0;
  bool enabled = false;
  std::string text;
  bool DispatchItemSelect(const plat::Event*, const plat::HICommand&) override {
    ++selected;
    // True reports the command as taken, so the process does not also send it to the bullseye.
    return true;
  }
  void SetEnabled(bool on, CMenu*, unsigned long) override { enabled = on; }
  void SetChecked(bool, CMenu*, unsigned long) override {}
  void SetText(const CString& t, CMenu*, unsigned long) override { text = ProcessInputText(t); }
  void SetRadio(CItemID, CMenu*, unsigned long) override {}
};

// Counts menu openings without tracking a menu, so a click in the bar returns at once. The check
// inside shows that the process sets gMenuTracking before it calls.
class TestDesktop : public CDesktop {
public:
  int menuSelects = 0;
  void MenuSelect(const CPointL&) override {
    EXPECT_TRUE(CProcess::gMenuTracking);
    ++menuSelects;
  }
};

/// A real window, shown at the given content bounds; it records what the
/// process gives it.
class TestWindow : public CWindow {
public:
  // The active state is fixed by the caller, so tests do not depend on which window the system has
  // in front.
  TestWindow(CExecutable* owner, CRectL bounds, bool active, long kind = kWin_Document)
      : CWindow(owner, kind, CFlags<unsigned long>(kWin_CanTarget | kWin_CanBullseye),
                CWindowState(kWinState_Normal, bounds), CObjID(), false),
        fActive(active) {
    BuildWindow();
    Show();
  }
  // Matches the BuildWindow call in the constructor and runs while the overrides of this class are
  // still in place.
  ~TestWindow() override { DestructWindow(); }
  ProcessInputLog log;
  // Logs the call without passing it on to CWindow.
  void Select() override { log.push_back("select"); }
  bool IsActive() const override { return fActive; }
  // Logs the position as the window receives it, already in the window's own coordinates.
  void MouseInView(const CMouseState& s) override {
    log.push_back("mouse " + std::to_string(s.Where().x) + "," + std::to_string(s.Where().y));
  }
  void GestureRotate(const CRotateGesture& g) override {
    // The angle is cut to a whole number, so 30 degrees the other way reads "rotate -30".
    log.push_back(g.Ended() ? "rotate end" : "rotate " + std::to_string(int(g.Degrees())));
  }
  void GestureMagnify(const CMagnifyGesture& g) override {
    log.push_back(g.Ended() ? "magnify end" : "magnify " + std::to_string(g.Amount()));
  }

private:
  bool fActive;
};

// Gives each test a new process and desktop and an empty event queue. Tests call the process's
// handlers directly through Handle, or post events and let the loop run.
class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Events left by an earlier test would otherwise be taken by the first step of this one.
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<TestProcess>();
    // An earlier test in this process may have made the default desktop
    // (CDesktop::Get(true)), which would keep this one from becoming the
    // desktop; fixtures delete their own, so what is left is that one.
    delete CDesktop::Get(false);
    desktop = std::make_unique<TestDesktop>();
    ASSERT_EQ(CDesktop::Get(false), desktop.get());
    // The bar covers y from 0 to 22: a click at y 5 falls inside it and one at y 50 below it.
    desktop->SetMenuBarBounds({0, 0, 1000, 22});
  }
  // Open pop-ups are closed while the desktop and process still exist; then the two go in the
  // reverse order of their making.
  void TearDown() override {
    CPopup::CloseAllPopups(false);
    desktop.reset();
    process.reset();
  }
  // Makes an event without parameters; tests add what a handler reads, or leave it bare to try the
  // handling of missing data.
  static plat::EventPtr Event(uint32_t cls, uint32_t kind) {
    plat::EventPtr e;
    plat::CreateEvent(cls, kind, 0, e);
    return e;
  }
  // The parameter type admits only arrays of five characters, a four-character code and its
  // terminator, so a literal of another length does not compile.
  static plat::EventPtr Command(const char (&code)[5]) {
    plat::EventPtr e = Event(plat::FourCharCode("cmds"), 1);
    plat::HICommand c;
    c.commandID = plat::FourCharCode(code);
    e->SetParameter(plat::kEventParamDirectObject, c);
    return e;
  }
  static plat::EventPtr MouseDown(float x, float y, uint32_t button) {
    plat::EventPtr e = Event(plat::FourCharCode("mous"), 1);
    e->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{x, y});
    e->SetParameter(plat::kEventParamMouseButton, button);
    return e;
  }
  // Calls one handler without going through the loop. The info holds a plain pointer, so the event
  // must live until the handler returns. The call goes through get() because unique_ptr has no
  // member-pointer operator.
  OSStatus Handle(OSStatus (CProcess::*handler)(THandlerInfo&), const plat::EventPtr& e) {
    THandlerInfo info{e.get(), nullptr};
    return (process.get()->*handler)(info);
  }

  // The process is declared first, so even without TearDown the desktop would be destroyed before
  // it.
  std::unique_ptr<TestProcess> process;
  std::unique_ptr<TestDesktop> desktop;
};

// A system command is first offered to the installed menu bar; without a matching item it becomes
// a framework command if it is known, and otherwise falls to the default handling.
TEST_F(InputTest, SystemCommandsReachMenuItemsOrBecomeFrameworkCommands) {
  Sink sink(process.get());
  ASSERT_TRUE(sink.BecomeBullseye(true));

  // No menu item carries 'abou': it reaches the bullseye as the about command.
  EXPECT_EQ(Handle(&CProcess::HandleCommandProcess, Command("abou")), 0);
  EXPECT_EQ(sink.commands, (ProcessInputLog{"tarvo/command/about"}));

  // An item of the menu bar that carries the command is chosen instead.
  const uint32_t own = kCmnd_New.ID().Value();
  auto* item = new ProcessInputRecordingItem(kCmnd_New.ID());
  CMenuBar bar;
  auto* menu = new CMenu(&bar, CString("File"), CMenuID(16100), CItemFlags(kItemFlag_Enabled));
  menu->Append(item);
  desktop->InstallMenuBar(&bar);
  plat::EventPtr e = Event(plat::FourCharCode("cmds"), 1);
  plat::HICommand c;
  c.commandID = own;
  e->SetParameter(plat::kEventParamDirectObject, c);
  EXPECT_EQ(Handle(&CProcess::HandleCommandProcess, e), 0);
  EXPECT_EQ(item->selected, 1);
  // Still the one entry from the about command: the item took this one, so the bullseye did not
  // hear of it.
  EXPECT_EQ(sink.commands.size(), 1u);

  // Unknown commands and unreadable ones go to the default handling.
  EXPECT_EQ(Handle(&CProcess::HandleCommandProcess, Command("zzzz")), kDefault);
  EXPECT_EQ(Handle(&CProcess::HandleCommandProcess, Event(plat::FourCharCode("cmds"), 1)),
            kDefault);
  // The bar is a local that goes away before TearDown deletes the desktop, so it has to be taken
  // out first.
  desktop->RemoveMenuBar();
}

// The process supplies the end of the command chain for undo, redo and quit, and keeps the
// matching menu items up to date from the task stack.
TEST_F(InputTest, UndoRedoAndQuitThroughTheProcess) {
  ProcessInputLog log;
  CCommandMessage toggle(kCmnd_UndoRedo.ID());
  EXPECT_FALSE(process->HandleCommand(toggle)); // empty stack: on to the chain

  // Do carries the task out at once, which gives the first "do" in the log.
  process->GetTaskStack()->Do(new NamedTask(log));
  ProcessInputRecordingItem undoItem(kCmnd_Undo.ID()), redoItem(kCmnd_Redo.ID());
  EXPECT_TRUE(process->HandleMenu(CMenuMessage(kCmnd_Undo.ID(), &undoItem, false)));
  EXPECT_TRUE(undoItem.enabled);
  // The text joins the verb with the name from TaskString: "Undo" and "Rename".
  EXPECT_EQ(undoItem.text, "Undo Rename");
  // Nothing has been undone yet, so the redo item is not handled.
  EXPECT_FALSE(process->HandleMenu(CMenuMessage(kCmnd_Redo.ID(), &redoItem, false)));

  EXPECT_TRUE(process->HandleCommand(CCommandMessage(kCmnd_Undo.ID())));
  EXPECT_TRUE(process->HandleMenu(CMenuMessage(kCmnd_Redo.ID(), &redoItem, false)));
  EXPECT_EQ(redoItem.text, "Redo Rename");
  // The toggle redoes here because the last step was an undo.
  EXPECT_TRUE(process->HandleCommand(toggle)); // redoes
  EXPECT_EQ(log, (ProcessInputLog{"do", "undo", "do"}));

  // In a modal state the process leaves menus alone.
  desktop->EnterModalState();
  // A task is still there to undo, so the refusal below comes from the modal state and not from an
  // empty stack.
  ProcessInputRecordingItem modal(kCmnd_Undo.ID());
  EXPECT_FALSE(process->HandleMenu(CMenuMessage(kCmnd_Undo.ID(), &modal, false)));
  desktop->LeaveModalState();

  // The process is opened first, so that the change in IsClosing is the work of the quit command.
  process->Open();
  EXPECT_FALSE(process->IsClosing());
  EXPECT_TRUE(process->HandleCommand(CCommandMessage(kCmnd_Quit.ID())));
  EXPECT_TRUE(process->IsClosing());
}

// Covers clicks inside and below the menu bar, then the way the mouse position reaches a window
// and the cursor.
TEST_F(InputTest, MenuBarClicksAndTheMouse) {
  // A middle-button click in the menu bar opens no menu.
  EXPECT_EQ(Handle(&CProcess::HandleMouseDown, MouseDown(10, 5, 3)), kDefault);
  EXPECT_EQ(desktop->menuSelects, 0);
  EXPECT_EQ(Handle(&CProcess::HandleMouseDown, MouseDown(10, 5, 1)), 0);
  EXPECT_EQ(desktop->menuSelects, 1);
  // The flag is set just for the time of MenuSelect; left on, it would claim that a menu is still
  // open.
  EXPECT_FALSE(CProcess::gMenuTracking);
  EXPECT_EQ(Handle(&CProcess::HandleMouseDown, MouseDown(10, 50, 1)), kDefault);

  // The mouse over an active window reaches it in its own coordinates.
  TestWindow window(process.get(), {100, 100, 300, 300}, true);
  // The window's content starts at 100,100, so the global point 150,120 arrives as 50,20.
  process->MouseEvent(CMouseState(CPointL(150, 120), CKeyboardMod(), CSystemTime()));
  EXPECT_EQ(window.log, (ProcessInputLog{"mouse 50,20"}));

  // In the background the process only clears the mouse view.
  IBeamCursor().Set();
  process->Suspend();
  process->MouseEvent(CMouseState(CPointL(5, 500), CKeyboardMod(), CSystemTime()));
  EXPECT_FALSE(plat::GetShownCursor().theme);
  process->Resume(false);
  // The same point, over no window, now brings the arrow, because the process is in front again.
  process->MouseEvent(CMouseState(CPointL(5, 500), CKeyboardMod(), CSystemTime()));
  EXPECT_TRUE(plat::GetShownCursor().theme);
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeArrowCursor);
}

// Each turn of the loop follows the pointer once: the state of an event is
// walked once, however many of the step and its handlers see it.
TEST_F(InputTest, EachStepWalksThePointerOnceForOneEvent) {
  // Records positions and does not call the base method, so the views are left out and the number
  // of entries is the number of walks.
  class CountingProcess : public TestProcess {
  public:
    std::vector<std::string> walks;
    void MouseEvent(const CMouseState& s) override {
      walks.push_back(std::to_string(s.Where().x) + "," + std::to_string(s.Where().y));
    }
  };
  // The fixture's process goes before the new one is made, so the two do not exist together.
  process.reset();
  auto counting = std::make_unique<CountingProcess>();
  CountingProcess& p = *counting;
  // Moving the unique_ptr hands over ownership and leaves the object where it is, so p stays
  // valid.
  process = std::move(counting);
  p.InstallEventHooks(); // moves and modifier changes reach their handlers
  // Without the no-wait flag a step with an empty queue would sleep.
  const auto step = [&] { p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers); };
  // ASSERT macros return from the function they stand in, so this lambda returns nothing, and a
  // failure leaves the lambda, not the whole test.
  const auto post = [](const plat::EventPtr& e) {
    ASSERT_EQ(plat::PostEventToQueue(plat::GetMainEventQueue(), e, plat::kEventPriorityStandard),
              plat::noErr);
  };
  struct Case {
    const char* what;
    uint32_t cls, kind;
  };
  // The first three kinds also reach handlers that follow the pointer, so a second walk could slip
  // in there; the last is a kind made up for the test.
  for (const Case& c : {Case{"move", plat::FourCharCode("mous"), 5},
                        Case{"drag", plat::FourCharCode("mous"), 6},
                        Case{"modifiers", plat::FourCharCode("keyb"), 4},
                        Case{"other", plat::FourCharCode("zzzz"), 1}}) {
    SCOPED_TRACE(c.what);
    plat::EventPtr e = Event(c.cls, c.kind);
    e->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{40, 30});
    post(e);
    p.walks.clear();
    step();
    EXPECT_EQ(p.walks, (std::vector<std::string>{"40,30"}));
    // The handler of an event the step did not walk still follows it.
    p.walks.clear();
    // Called outside a step, the handler makes the walk itself and still reports the default
    // handling.
    if (c.cls == plat::FourCharCode("mous")) {
      EXPECT_EQ(Handle(&CProcess::HandleMouseMoved, e), kDefault);
      EXPECT_EQ(p.walks, (std::vector<std::string>{"40,30"}));
    }
  }
  // With nothing waiting, the step follows the pointer where it is, once.
  plat::FlushEventQueue(plat::GetMainEventQueue());
  p.walks.clear();
  step();
  // Only the number is checked, because the place of the real pointer is not known here.
  EXPECT_EQ(p.walks.size(), 1u);
  // Without mouse tracking nothing is walked.
  post(Event(plat::FourCharCode("mous"), 5));
  p.walks.clear();
  p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers | CProcess::kExecuteNoMouse);
  EXPECT_TRUE(p.walks.empty());
}

// A pointer that has not moved is walked through the views again only when
// what lies under it may have changed: a view moved, shown, hidden, added,
// its flags or tips changed, or a cursor set outside the walk. An event
// comes with a walk of its own, and the pointer is walked afresh after it.
TEST_F(InputTest, AStillPointerIsWalkedAgainOnlyWhenTheViewsChange) {
  class CountingProcess : public TestProcess {
  public:
    int walks = 0;
    // Counts the walk without passing it to the views, so the walk itself cannot change a cursor
    // and cause another one.
    void MouseEvent(const CMouseState&) override { ++walks; }
  };
  process.reset();
  auto counting = std::make_unique<CountingProcess>();
  CountingProcess& p = *counting;
  process = std::move(counting);
  p.InstallEventHooks();
  plat::FlushEventQueue(plat::GetMainEventQueue());
  // Runs one step and returns the walks of that step alone, since the count is cleared first.
  const auto walksOfStep = [&] {
    p.walks = 0;
    p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
    return p.walks;
  };
  TestWindow window(process.get(), {100, 100, 300, 300}, true);
  CPane view(window, CRectL(0, 0, 50, 50), kView_NoOptions, kBind_Fixed, CObjID());
  // What showing the window queued is taken first.
  for (int i = 0; i < 16 && p.Pending(); ++i)
    walksOfStep();
  // Uses up the walk still owed for building the window and the view, so that the next step has no
  // reason for one.
  walksOfStep();
  EXPECT_EQ(walksOfStep(), 0) << "nothing changed";

  // Declared after the window, so a pane still held here is destroyed before the window it lies
  // in.
  std::unique_ptr<CPane> added;
  struct Case {
    const char* what;
    std::function<void()> change;
    int walks;
  };
  // The order matters, because the cases share one view and one cursor: showing needs the hiding
  // before it, removal needs the added pane, and the two repeats that expect 0 need the same value
  // set earlier.
  const Case cases[] = {
      {"a view moves", [&] { view.SetEnclosureView(CRectL(10, 10, 60, 60)); }, 1},
      {"a view is resized", [&] { view.SetViewSize(80, 80); }, 1},
      {"a view hides", [&] { view.Hide(); }, 1},
      {"a view appears", [&] { view.Show(); }, 1},
      {"a view is disabled", [&] { view.Disable(); }, 1},
      {"a view is added",
       [&] { added = std::make_unique<CPane>(window, CRectL(0, 0, 5, 5), kView_NoOptions,
                                             kBind_Fixed, CObjID()); },
       1},
      {"a view is removed", [&] { added.reset(); }, 1},
      {"a view stops taking the mouse", [&] { view.SetIgnoreMouseEvents(true); }, 1},
      {"a tip is added", [&] { view.AddTip(CString("tip"), 1); }, 1},
      {"a cursor is set outside the walk", [&] { CrossCursor().Set(); }, 1},
      {"the same cursor again", [&] { CrossCursor().Set(); }, 0},
      {"a view's own change of its cursor regions", [] { CMouse::SceneChanged(); }, 1},
      {"flags set as they were", [&] { view.SetIgnoreMouseEvents(true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(walksOfStep(), c.walks);
    // The second step shows that a change is used up by its walk and does not keep the pointer
    // busy.
    EXPECT_EQ(walksOfStep(), 0) << "walked once for one change";
  }

  // A framework event that changes nothing leaves the still pointer be; one
  // that hides a view under it has it walked on the step after.
  class Run : public CProcessEvent {
  public:
    explicit Run(std::function<void()> f) : fRun(std::move(f)) {}
    void Execute() override { fRun(); }
    std::function<void()> fRun;
  };
  // The first step runs the event and the second would show a walk put off until after it; neither
  // has one.
  p.PostProcessEvent(new Run([] {}));
  EXPECT_EQ(walksOfStep(), 0);
  EXPECT_EQ(walksOfStep(), 0);
  // The view is hidden while the event runs, and the change is noticed on the following step.
  p.PostProcessEvent(new Run([&] { view.Hide(); }));
  EXPECT_EQ(walksOfStep(), 0) << "the event runs first";
  EXPECT_EQ(walksOfStep(), 1);
  plat::FlushEventQueue(plat::GetMainEventQueue());

  // A system event is walked, and the pointer is asked and walked afresh
  // on the quiet step after it.
  ASSERT_EQ(plat::PostEventToQueue(plat::GetMainEventQueue(), Event(plat::FourCharCode("zzzz"), 1),
                                   plat::kEventPriorityStandard),
            plat::noErr);
  // Three steps in turn: the event's own walk, a new look at the pointer after it, then rest.
  EXPECT_EQ(walksOfStep(), 1);
  EXPECT_EQ(walksOfStep(), 1);
  EXPECT_EQ(walksOfStep(), 0);
}

// A step that sleeps is woken by a timer whose event brings the
// framework's own wake-up: no input, so the still pointer is not walked for
// it, nor after the event when it changed nothing.
TEST_F(InputTest, TheWakeUpThatEndsASleepIsNotWalked) {
  // Counts walks as in the test above; here the total has to stay at zero over the whole sleep and
  // wake-up.
  class CountingProcess : public TestProcess {
  public:
    int walks = 0;
    void MouseEvent(const CMouseState&) override { ++walks; }
  };
  process.reset();
  auto counting = std::make_unique<CountingProcess>();
  CountingProcess& p = *counting;
  process = std::move(counting);
  p.InstallEventHooks();
  plat::FlushEventQueue(plat::GetMainEventQueue());
  TestWindow window(process.get(), {100, 100, 300, 300}, true);
  for (int i = 0; i < 16 && p.Pending(); ++i)
    p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers); // the pointer walked once

  // Reports through a reference that it has run, which ends the sleeping loop below.
  class Ran : public CProcessEvent {
  public:
    explicit Ran(bool& ran) : fRan(ran) {}
    void Execute() override { fRan = true; }
    bool& fRan;
  };
  bool ran = false;
  // The timer stops itself on its first tick, so one event is posted however long the loop takes.
  // It is declared after the flag it writes to and is destroyed before it.
  CTimer timer(CSystemTime(0.001), [](CTimer& t, const CSystemTime&, const CSystemTime&, void* data) {
    t.StopTicking();
    CProcess::Post(new Ran(*static_cast<bool*>(data)));
  }, &ran);
  timer.StartTicking();
  // Cleared after the settling steps, so that what is counted belongs to the sleep and what
  // follows it.
  p.walks = 0;
  // These steps lack the no-wait flag and so may sleep. The loop allows for a step that ends
  // before the timer's event has run, and its limit keeps a lost event from hanging the test.
  for (int i = 0; i < 100 && !ran; ++i)
    p.Execute(CProcess::kExecuteNoIdlers); // sleeps until the timer's event wakes it
  ASSERT_TRUE(ran);
  for (int i = 0; i < 16 && p.Pending(); ++i)
    p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  // One more quiet step, in which a walk owed because of the event would show.
  p.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  EXPECT_EQ(p.walks, 0);
}

// Unlike the tests that use Handle, this one sends the events through the dispatcher, so it also
// covers the installed hooks.
TEST_F(InputTest, TheApplicationsActivationReachesTheProcessThroughTheLoop) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  process->InstallEventHooks();
  // Takes what is queued without waiting and sends it on, until the queue has nothing more.
  auto dispatch = [] {
    plat::EventPtr e;
    while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
      plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
  };
  // What the window system said before this test is heard first.
  dispatch();
  // Makes the application active first, so that the deactivation after it is a real change
  // whatever the state was before.
  plat::SimulateApplicationActive(true);
  dispatch();
  ASSERT_TRUE(process->IsFrontProcess());
  plat::SimulateApplicationActive(false);
  dispatch();
  EXPECT_FALSE(process->IsFrontProcess());
  plat::SimulateApplicationActive(true);
  dispatch();
  EXPECT_TRUE(process->IsFrontProcess());
}

// An outside click closes the pop-up in both cases; what differs is whether the click goes on. One
// that hits no window is still dispatched, while one in another window is swallowed.
TEST_F(InputTest, PopupsDecideAboutClicks) {
  // A pop-up that does not let clicks behind it through.
  struct Modal : CPopup {
    Modal(CView& owner, const CRectL& bounds)
        : CPopup(owner, CFlags<unsigned long>(kWin_NoFeatures),
                 CWindowState(kWinState_Normal, bounds), CObjID()) {}
    bool AllowClicksBehind() const override { return false; }
  };
  // This window covers 0 to 50 across and 100 to 150 down, and the pop-up starts at 200 across.
  // The click at 10,120 therefore hits this window, and the one at 500,500 hits neither.
  TestWindow other(process.get(), {0, 100, 50, 150}, true);
  Modal popup(other, {200, 100, 250, 150});
  const uint32_t mous = plat::FourCharCode("mous");

  popup.Open();
  // Without this check a pop-up that failed to open would pass for one that was closed.
  ASSERT_TRUE(CPopup::PopupsAreOpen());
  plat::EventPtr onDesktop = MouseDown(500, 500, 1);
  EXPECT_TRUE(process->PreprocessEvent(onDesktop.get(), mous, 1)); // still dispatched
  EXPECT_FALSE(CPopup::PopupsAreOpen());

  popup.Open();
  plat::EventPtr inOther = MouseDown(10, 120, 1);
  EXPECT_FALSE(process->PreprocessEvent(inOther.get(), mous, 1)); // swallowed
  EXPECT_FALSE(CPopup::PopupsAreOpen());

  // Deactivating the application closes them too.
  popup.Open();
  Handle(&CProcess::HandleAppDeactivated, Event(plat::FourCharCode("appl"), 2));
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

// The event and the framework count rotation in opposite directions, so 30 in the event reaches
// the window as -30.
TEST_F(InputTest, RotationIsNegatedAndEndsOnce) {
  TestWindow window(process.get(), {0, 30, 400, 400}, true);
  plat::EventPtr rotate = Event(plat::FourCharCode("gest"), 6);
  rotate->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{50, 50});
  rotate->SetParameter(plat::kEventParamRotationAmount, plat::Float32{30});
  EXPECT_EQ(Handle(&CProcess::HandleGestureRotate, rotate), 0);
  EXPECT_TRUE(process->IsRotating());

  plat::EventPtr ended = Event(plat::FourCharCode("gest"), 2);
  ended->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{50, 50});
  EXPECT_EQ(Handle(&CProcess::HandleGestureEnded, ended), 0);
  // The second end is accepted as well, but no rotation is running any more, so the window is not
  // told again.
  EXPECT_EQ(Handle(&CProcess::HandleGestureEnded, ended), 0);
  EXPECT_EQ(window.log, (ProcessInputLog{"rotate -30", "rotate end"}));

  // An event without its parameters returns the error from reading them, not the default answer.
  EXPECT_EQ(Handle(&CProcess::HandleGestureRotate, Event(plat::FourCharCode("gest"), 6)),
            plat::eventParameterNotFoundErr);
}

// A touchpad's pinch, as the window system hands it to the platform layer,
// reaches the window under it with its amounts, then its end once.
TEST_F(InputTest, APinchReachesTheWindowWithItsAmounts) {
  TestWindow window(process.get(), {0, 30, 400, 400}, true);
  plat::FlushEventQueue(plat::GetMainEventQueue());
  // Five steps give three log entries: the begin and the smart zoom leave none, the two zooms
  // bring their amounts, and the end closes the gesture.
  const struct {
    plat::NativeGesture kind;
    double value;
  } steps[] = {{plat::NativeGesture::Begin, 0},   {plat::NativeGesture::Zoom, 0.25},
               {plat::NativeGesture::Zoom, -0.5}, {plat::NativeGesture::SmartZoom, 1},
               {plat::NativeGesture::End, 0}};
  for (const auto& step : steps) {
    plat::SimulateNativeGesture(static_cast<plat::WindowRef>(window.GetOSWindow()), plat::Point{100, 50}, step.kind,
                                step.value);
    plat::EventPtr e;
    // Takes events until the queue is empty but hands on those of the gesture class alone, so that
    // others cannot add to the window's log.
    while (plat::ReceiveNextEvent(0, nullptr, plat::kEventDurationNoWait, true, e) == plat::noErr)
      if (e->Class() == plat::FourCharCode("gest"))
        Handle(&CProcess::HandleProcessEvent, e);
  }
  // std::to_string writes six decimals, so 0.25 reads 0.250000.
  EXPECT_EQ(window.log, (ProcessInputLog{"magnify 0.250000", "magnify -0.500000", "magnify end"}));
}

// Key presses, repeats and wheel turns are the input a scrolling step may
// leave its drawing to; releases, moves and clicks are not.
TEST_F(InputTest, InputWaitingSeesOnlyQueuedPressesRepeatsAndWheelTurns) {
  const uint32_t keyboard = plat::kEventClassKeyboard, mouse = plat::kEventClassMouse;
  struct Case {
    uint32_t cls, kind;
    // The last case has the kind number of a wheel turn under another class, so a check of the
    // kind alone would wrongly count it.
    bool waiting;
  } cases[] = {{keyboard, plat::kEventRawKeyDown, true},
               {keyboard, plat::kEventRawKeyRepeat, true},
               {mouse, plat::kEventMouseWheelMoved, true},
               {keyboard, 3 /* key up */, false},
               {mouse, 5 /* moved */, false},
               {mouse, 1 /* down */, false},
               {plat::FourCharCode("wind"), plat::kEventMouseWheelMoved, false}};
  EXPECT_FALSE(CProcess::InputWaiting()) << "an empty queue";
  for (const Case& c : cases) {
    // Leaves the event of this case as the only one in the queue, which the count of 1 below
    // relies on.
    plat::FlushEventQueue(plat::GetMainEventQueue());
    const plat::EventPtr e = Event(c.cls, c.kind);
    ASSERT_EQ(plat::PostEventToQueue(plat::GetMainEventQueue(), e, plat::kEventPriorityStandard), plat::noErr);
    EXPECT_EQ(CProcess::InputWaiting(), c.waiting) << c.cls << " " << c.kind;
    EXPECT_EQ(plat::GetNumEventsInQueue(plat::GetMainEventQueue()), 1u) << "looking takes nothing";
  }
  plat::FlushEventQueue(plat::GetMainEventQueue());
}

// An OK key that nothing in the owned window uses brings its owner forward and takes the focus
// away from the view.
TEST_F(InputTest, OKKeyInAnOwnedWindowSelectsItsOwner) {
  TestWindow owner(process.get(), {0, 30, 100, 100}, true);
  // A floating window made for the owner window has it as its owner.
  TestWindow sheet(&owner, {0, 30, 100, 100}, true, kWin_Palette);
  // The two checks confirm the setup: without an owner there would be no window to select.
  ASSERT_TRUE(sheet.KindFlags() & CWindow::kKindOwned);
  ASSERT_EQ(sheet.GetOwnerWindow(), &owner);
  class Focus : public CPane {
  public:
    using CPane::CPane;
    void Take() {
      SetCanTarget(true);
      SetCanBullseye(true);
    }
  } view(sheet, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID());
  // A pane has to be allowed to take the focus before BecomeBullseye can succeed.
  view.Take();
  ASSERT_TRUE(view.BecomeBullseye(true));
  // A carriage return is the key that IsOK accepts here.
  CKeyboardMessage ok(kMsg_KeyChar.ID(), CKeyboardKey(36, '\r'), CKeyboardMod(), false);
  ASSERT_TRUE(ok.IsOK());
  EXPECT_TRUE(process->HandleKeyboard(ok));
  EXPECT_EQ(owner.log, (ProcessInputLog{"select"}));
  EXPECT_FALSE(view.IsBullseye());
}

// Process files ----------------------------------------------------------------------------

class PrefsTest : public InputTest {
protected:
  // Points XDG_CONFIG_HOME at a new directory, so that tests write there and leave the user's own
  // preferences alone.
  void SetUp() override {
    InputTest::SetUp();
    char tmpl[] = "/tmp/kelvra-h7p-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv, which may invalidate the pointer from getenv. Whether it
    // existed is kept apart, because a variable set to an empty text is not the same as an unset
    // one.
    savedConfig = old ? old : "";
    hadConfig = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  void TearDown() override {
    (void)std::system(("rm -rf '" + root + "'").c_str());
    // Restores the variable or removes it, so that later tests in this program see the environment
    // they would have had.
    hadConfig ? (void)::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1)
              : (void)::unsetenv("XDG_CONFIG_HOME");
    InputTest::TearDown();
  }
  // Saves under the fixed name Prefs.dat with empty folder names, which puts the file directly in
  // the test directory.
  bool Save(const std::string& bytes) {
    CMemoryContainer data(16);
    data.Put(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return process->SavePrefsData(CString(), CString(), CString("Prefs.dat"), data, false);
  }
  std::string root, savedConfig;
  bool hadConfig = false;
};

TEST_F(PrefsTest, WholeFilePreferenceData) {
  CMemoryContainer data(16);
  // Fills the container first, to show that a failed load empties it and sets the position back
  // instead of leaving old bytes.
  data.Put("junk", 4);
  EXPECT_FALSE(process->LoadPrefsData(CString(), CString(), CString("Prefs.dat"), data, false));
  EXPECT_EQ(data.GetLength(), 0u);
  EXPECT_EQ(data.GetPosition(), 0u);

  ASSERT_TRUE(Save(std::string(100, 'x')));
  // Writes 10 bytes over 100; the size of 10 shows that no tail of the longer file remains.
  ASSERT_TRUE(Save("0123456789"));
  struct stat st;
  ASSERT_EQ(::stat((root + "/Prefs.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 10);
  ASSERT_TRUE(process->LoadPrefsData(CString(), CString(), CString("Prefs.dat"), data, false));
  EXPECT_EQ(data.GetLength(), 10u);
  // The position is back at the start, so a reader begins with the first byte loaded.
  EXPECT_EQ(data.GetPosition(), 0u);
  EXPECT_EQ(std::string(static_cast<const char*>(data.Block().Data()), 10), "0123456789");

  // An empty container leaves an empty file, which then loads as nothing.
  ASSERT_TRUE(Save(""));
  ASSERT_EQ(::stat((root + "/Prefs.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  // An empty file answers false like a missing one, so callers cannot tell the two apart by the
  // result.
  EXPECT_FALSE(process->LoadPrefsData(CString(), CString(), CString("Prefs.dat"), data, false));

  // No temporary file is left beside it; a name with a slash stays a leaf.
  CMemoryContainer other(16);
  other.Put("a", 1);
  // The slash is turned into a colon, so "../up" becomes the file "..:up" in the preference
  // directory and not one in its parent.
  EXPECT_TRUE(process->SavePrefsData(CString(), CString(), CString("../up"), other, false));
  std::string listing;
  (void)std::system(("ls -A '" + root + "' > '" + root + ".ls'").c_str());
  // The listing is written next to the directory, not in it, so it does not list itself.
  std::ifstream in(root + ".ls");
  std::stringstream ss;
  ss << in.rdbuf();
  ::unlink((root + ".ls").c_str());
  EXPECT_EQ(ss.str(), "..:up\nPrefs.dat\n");
}

// A name is localised once on both ways, also when its text is a key itself.
TEST_F(PrefsTest, ANameWhoseTextIsAKeyLoadsWhatWasSavedUnderIt) {
  // The text after the equals sign has the form of a key too. If saving localised the name once
  // and loading twice, they could end up at different files.
  const CString name("$$$/Prefs/Name=$$$/Prefs/Other");
  CMemoryContainer out(16);
  out.Put("kept", 4);
  ASSERT_TRUE(process->SavePrefsData(CString(), CString(), name, out, false));
  CMemoryContainer in(16);
  ASSERT_TRUE(process->LoadPrefsData(CString(), CString(), name, in, false));
  EXPECT_EQ(std::string(static_cast<const char*>(in.Block().Data()), in.GetLength()), "kept");
}

// A save replaces the bytes only: type and creator stay, and a locked file
// is refused and left as it was.
TEST_F(PrefsTest, SavingKeepsTheFilesSignaturesAndRefusesALockedFile) {
  ASSERT_TRUE(Save("first"));
  const CString path((root + "/Prefs.dat").c_str());
  // The signatures are set after the first save, so the second one has to carry them over while it
  // replaces the contents.
  CFile(path).SetSignatures(plat::FourCharCode("TEXT"), plat::FourCharCode("Kvra"));
  ASSERT_TRUE(Save("second version"));
  uint32_t type = 0, creator = 0;
  CFile(path).GetSignatures(type, creator);
  EXPECT_EQ(type, plat::FourCharCode("TEXT"));
  EXPECT_EQ(creator, plat::FourCharCode("Kvra"));
  CMemoryContainer data(16);
  ASSERT_TRUE(process->LoadPrefsData(CString(), CString(), CString("Prefs.dat"), data, false));
  // The text is 14 bytes long, longer than "first", so the file also grows correctly.
  EXPECT_EQ(std::string(static_cast<const char*>(data.Block().Data()), 14), "second version");

  // Takes the write permission from the file but not from its directory. Replacing a file by
  // renaming would still be possible there, so the refusal must come from looking at the file
  // itself.
  ASSERT_EQ(::chmod((root + "/Prefs.dat").c_str(), 0444), 0);
  EXPECT_FALSE(Save("third"));
  ASSERT_TRUE(process->LoadPrefsData(CString(), CString(), CString("Prefs.dat"), data, false));
  EXPECT_EQ(std::string(static_cast<const char*>(data.Block().Data()), data.GetLength()),
            "second version");
}

// Covers what the process makes or asks for on first use, and the fixed names and signatures for
// window kinds.
TEST_F(InputTest, ObjectsMadeOnDemandAndFixedAnswers) {
  EXPECT_EQ(process->GetMainMenuBar(), nullptr);
  EXPECT_EQ(process->GetMainMenuBar(), nullptr);
  // A null menu bar is not remembered as an answer, so both requests reached the hook; the
  // localisation answer below is kept after the first.
  EXPECT_EQ(process->menuBarsMade, 2);
  EXPECT_TRUE(process->IsSelfLocalized());
  EXPECT_TRUE(process->IsSelfLocalized());
  EXPECT_EQ(process->selfLocalizeAsked, 1);
  CPixBufPool* pool = process->GetPixBufPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool, process->GetPixBufPool());
  EXPECT_EQ(pool->Count(), 4);
  EXPECT_EQ(pool->Size(), 4096u);

  struct Case {
    int kind;
    const char* name;
    // A reference to an array of five characters keeps the length that FourCharCode needs; a plain
    // pointer would lose it.
    const char (&sig)[5];
  };
  // Names and signatures are chosen separately: kind 9 shares its name with kind 1 but its
  // signature with kind 7.
  for (const Case& c :
       {Case{1, "Tarvo_WindowClass", "Tmvw"}, Case{2, "Tarvo_ModalClass", "Tctl"},
        Case{3, "Tarvo_FloatingClass", "Tpop"}, Case{4, "Tarvo_PopupClass", "Tcbx"},
        Case{7, "Tarvo_MDIChildClass", "Twin"}, Case{9, "Tarvo_WindowClass", "Twin"}}) {
    EXPECT_STREQ(process->GetWindowClassName(c.kind), c.name) << c.kind;
    EXPECT_EQ(process->GetWindowSignature(c.kind), plat::FourCharCode(c.sig)) << c.kind;
  }
}

// For a program in a bin directory the prefix is the parent of that directory; elsewhere it is the
// program's own directory, as with /b/framework/tests_bin. The other paths are built from the
// prefix.
TEST(BundleLayout, InstalledAndBuildTreeLayouts) {
  const plat::app::BundleLayout installed = plat::app::LayoutForExecutable("/opt/k/bin/kelvra");
  EXPECT_EQ(installed.prefix, "/opt/k");
  EXPECT_EQ(installed.executable, "/opt/k/bin");
  EXPECT_EQ(installed.resources, "/opt/k/share/kelvra");
  EXPECT_EQ(installed.frameworks, "/opt/k/lib/kelvra");
  EXPECT_EQ(installed.plugins, "/opt/k/lib/kelvra/plugins");
  const plat::app::BundleLayout built = plat::app::LayoutForExecutable("/b/framework/tests_bin");
  EXPECT_EQ(built.prefix, "/b/framework");
  EXPECT_EQ(built.resources, "/b/framework/share/kelvra");
  EXPECT_FALSE(plat::app::MainBundle().executableFile.empty());
  // The second argument must be a plain file name: both ".." and a name with a slash are refused,
  // since they would lead out of the given directory.
  EXPECT_EQ(plat::fs::ReplaceFileContents("/tmp", "..", "x", 1), -37);
  EXPECT_EQ(plat::fs::ReplaceFileContents("/tmp", "a/b", "x", 1), -37);
}

// Registrations made before main --------------------------------------------------------------

TEST(FrameworkStatics, VocabularyAndRegistries) {
  // Some names are aliases that share one ID, so code comparing IDs cannot tell Yes from OK.
  EXPECT_EQ(kAlert_Yes.ID(), kAlert_OK.ID());
  EXPECT_EQ(kAlert_DontSave.ID(), kAlert_Other.ID());
  // Building an ID again from its name gives the registered value, so the two can be used
  // interchangeably.
  EXPECT_EQ(CObjID("Tarvo/Message/KeyDown"), kMsg_KeyDown.ID());
  // The name stands for a block of 100 IDs and the last argument picks one, so index 5 is the base
  // value plus 5.
  EXPECT_EQ(CObjID("tarvo/tab/pane", 100, 5).Value(), kID_TabPane.ID().Value() + 5);
  // The blocks must not overlap. The checks use "at least", because other IDs may have been given
  // out between them.
  EXPECT_GE(kID_TabStack.ID().Value(), kID_TabPane.ID().Value() + 100);
  EXPECT_GE(kID_TabDock.ID().Value(), kID_TabStack.ID().Value() + 100);
  EXPECT_GE(CObjID("tests/after-the-tabs").Value(), kID_TabDock.ID().Value() + 100);
  EXPECT_TRUE(CObjID::IsMenuID(kMenu_Edit.ID().Value()));
  EXPECT_EQ(kItem_NULL.Value(), 0u);

  // The builders are found without a registering call in this test. The assertion comes first
  // because the next line dereferences the result.
  ASSERT_NE(CViewBuilderBase::GetBuilder("CStaticText"), nullptr);
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CStaticText")->Family(), CViewBuilderBase::kPaneBuilder);
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CDialog")->Family(), CViewBuilderBase::kWindowBuilder);
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CContext")->Family(), CViewBuilderBase::kViewBuilder);
  // An unknown class name gives null, which callers have to check.
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CNoSuchView"), nullptr);
  EXPECT_NE(CButtonGraphic::FindStyle("CBevelButtonGraphic"), nullptr);

  struct Case {
    bool enabled, active, a, b;
    EButtonState state;
  };
  // The enabled and active flags outrank the other two: a disabled or inactive button ignores a
  // and b. For an enabled, active button, a gives pressed, b alone gives rollover and neither
  // gives normal.
  for (const Case& c : {Case{true, false, true, true, kButtonInactive},
                        Case{true, true, true, false, kButtonPressed},
                        Case{true, true, false, true, kButtonRollover},
                        Case{true, true, false, false, kButtonNormal},
                        Case{false, true, true, true, kButtonDisabled},
                        Case{false, false, true, true, kButtonDisabledInactive}})
    EXPECT_EQ(MakeButtonState(c.enabled, c.active, c.a, c.b), c.state);
  // This kind with default draw info gets default margins, so it adds no outset of its own.
  EXPECT_EQ(ThemeButtonOutset(0xFFFF, ThemeButtonDrawInfo()), ThemeMargins());
}

} // namespace
} // namespace Tarvo
