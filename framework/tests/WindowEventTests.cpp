//===- framework/tests/WindowEventTests.cpp - Window events and messages ---===//
#include "framework/tests/WindowTestSupport.h"

#include "framework/views/CTracker.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

using testing::RecordingWindow;
using testing::Swatch;
using testing::WindowTest;
using WindowEventLog = std::vector<std::string>;

/// A pane that records clicks and mouse-ups in its own coordinates.
class ClickPane : public CPane {
public:
  ClickPane(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  WindowEventLog log;
  // The left button's handlers also log the position, so a test can check the routing and the
  // change to pane coordinates together.
  void Click(const CMouseClick& c) override {
    log.push_back("click " + std::to_string(c.Where().x) + "," + std::to_string(c.Where().y));
  }
  void MouseUp(const CMouseClick& c) override {
    log.push_back("up " + std::to_string(c.Where().x) + "," + std::to_string(c.Where().y));
  }
  // The other buttons log a bare name, which shows the handler that ran but not where the click
  // fell.
  void ClickContextual(const CMouseClick&) override { log.push_back("context"); }
  void ClickTertiary(const CMouseClick&) override { log.push_back("tertiary"); }
  void ClickBackward(const CMouseClick&) override { log.push_back("backward"); }
  void ClickForward(const CMouseClick&) override { log.push_back("forward"); }
  void MouseUpBackward(const CMouseClick&) override { log.push_back("up backward"); }
  void MouseUpForward(const CMouseClick&) override { log.push_back("up forward"); }
};

/// Hands the events waiting in the main queue to the dispatcher, as the
/// process's loop does.
void WindowEventDispatchPending() {
  plat::EventPtr e;
  // An empty type list takes events of any kind, the zero timeout returns at once when the queue
  // is empty, and true takes the event off the queue. The first status other than noErr ends the
  // loop.
  while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
    plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
}

// Makes a window-class event with time 0 and no parameters. It is not queued: the caller sends it
// to a target itself and reads the answer from the parameters the handler sets.
plat::EventPtr WindowEvent(uint32_t kind) {
  plat::EventPtr e;
  plat::CreateEvent(plat::kEventClassWindow, kind, 0, e);
  return e;
}

class WindowEventTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Drops whatever is already in the main queue, so that the dispatch loop delivers the test's
    // own events and the logs can be compared whole.
    plat::FlushEventQueue(plat::GetMainEventQueue());
  }
};

TEST_F(WindowEventTest, TheCloseBoxAsksTheProgramAndTheWindowStays) {
  RecordingWindow w(kWin_Document, kWin_CanClose, CRectL(100, 100, 300, 300));
  w.Open();
  plat::SimulateCloseRequest(w.GetOSWindow());
  // The request arrives as one command. IsClosing turns true, yet the platform window and the view
  // both stay visible, so closing is a state here and not yet a disposal.
  EXPECT_EQ(w.commands, (WindowEventLog{"Tarvo/Window/CloseBox"}));
  EXPECT_TRUE(w.IsClosing());
  EXPECT_TRUE(plat::IsWindowVisible(w.GetOSWindow()));
  EXPECT_TRUE(w.IsVisible());
}

TEST_F(WindowEventTest, MovingAndSizingByProgramReportLikeTheUser) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.Open();
  // Opening may log values of its own; the comparisons below need a log that starts empty.
  w.values.clear();
  CRectL b;
  w.GetDesktopBounds(b);
  w.Move(CPointL(b.left + 30, b.top + 5));
  // One call gives the whole sequence 5, 6, 7, 2, in that order and without repeats. Size below
  // gives the same four numbers under its own message name.
  EXPECT_EQ(w.values, (WindowEventLog{"Tarvo/Message/WindowMove 5", "Tarvo/Message/WindowMove 6",
                           "Tarvo/Message/WindowMove 7", "Tarvo/Message/WindowMove 2"}));
  w.values.clear();
  w.Size(250, 120);
  EXPECT_EQ(w.values, (WindowEventLog{"Tarvo/Message/WindowResize 5", "Tarvo/Message/WindowResize 6",
                           "Tarvo/Message/WindowResize 7", "Tarvo/Message/WindowResize 2"}));
  EXPECT_EQ(w.View().Width(), 250);
  EXPECT_EQ(w.View().Height(), 120);

  // The window manager resizing it: the view follows, with the messages.
  w.values.clear();
  // Read again because Move and Size have changed the bounds since b was filled.
  w.GetDesktopBounds(b);
  plat::SimulateUserBounds(w.GetOSWindow(), CRectL(b.left, b.top, b.left + 180, b.top + 90).ToOS());
  // The view keeps its origin at 0, 0 wherever the window lies on the desktop; only the size
  // follows, 180 by 90.
  EXPECT_EQ(w.View(), CRectL(0, 0, 180, 90));
  EXPECT_EQ(w.values.size(), 4u);

  // While the user resizes, only tracking messages come.
  w.SetResizing(true);
  // Cleared after SetResizing, so anything that call logs is not counted with the resize.
  w.values.clear();
  w.Size(200, 100);
  EXPECT_EQ(w.values, (WindowEventLog{"Tarvo/Message/WindowResize 6"}));
  w.SetResizing(false);
  // The closing 2 that was held back during the resize comes when the resizing state ends.
  EXPECT_EQ(w.values.back(), "Tarvo/Message/WindowResize 2");
}

TEST_F(WindowEventTest, SizeLimitsAreClampedForTheSystem) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  // The limits are asked of the platform window, which BuildWindow creates; the window need not be
  // opened for that.
  w.BuildWindow();
  // Each row pairs an event kind with the size expected in the answer. 32767 is the largest
  // int16_t, and 16383 is half of it, rounded down.
  const struct {
    uint32_t kind;
    float width, height;
  } cases[] = {{82, 32767, 32767}, {80, 16383, 16383}, {81, 16, 16}};
  for (const auto& c : cases) {
    // A fresh event for each row, so a size left by the row before cannot pass for an answer.
    plat::EventPtr e = WindowEvent(c.kind);
    EXPECT_EQ(plat::SendEventToEventTarget(e.get(), plat::GetWindowEventTarget(w.GetOSWindow())),
              0);
    plat::HIPoint dims;
    // Stops the test if the handler set no size, since dims would then hold nothing worth
    // comparing. The point carries the width in x and the height in y.
    ASSERT_TRUE(e->GetParameter(plat::kEventParamDimensions, dims));
    EXPECT_EQ(dims.x, c.width);
    EXPECT_EQ(dims.y, c.height);
  }
}

TEST_F(WindowEventTest, InvalidationsArePaintedOnceBeforeTheLoopWaits) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* green = new Swatch(w, CRectL(0, 0, 50, 50), 0x00FF00);
  w.Open();
  // Lets the painting that follows from opening finish first, so that the count taken next is a
  // steady base.
  Idle();
  const int before = green->draws;
  for (int i = 0; i < 10; ++i)
    green->InvalidateView();
  // Ten invalidations leave one pending update and draw nothing by themselves; the next Idle does
  // the single draw.
  EXPECT_TRUE(w.UpdatePending());
  EXPECT_EQ(green->draws, before);
  Idle();
  EXPECT_EQ(green->draws, before + 1);
  EXPECT_FALSE(w.UpdatePending());
  // 49, 49 is the last pixel inside the 50 by 50 swatch, so this also shows that the fill reaches
  // its far corner. The backing adds an opaque alpha to 0x00FF00.
  EXPECT_EQ(plat::GetWindowBackingPixel(w.GetOSWindow(), 49, 49), 0xFF00FF00u);
}

TEST_F(WindowEventTest, ClicksReachTheViewsThroughTheLoop) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* pane = new ClickPane(w, CRectL(20, 30, 120, 130));
  w.Open();
  CRectL b;
  w.GetDesktopBounds(b);
  // A Point takes the vertical value first. The pane starts 20 across and 30 down in the window,
  // so 25 across and 40 down becomes 5,10 in the pane.
  const plat::Point at{static_cast<int16_t>(b.top + 40), static_cast<int16_t>(b.left + 25)};
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
  WindowEventDispatchPending();
  EXPECT_EQ(pane->log, (WindowEventLog{"click 5,10", "up 5,10"}));

  // While a tracker runs, a mouse-up is not the views'.
  pane->log.clear();
  CTracker tracker(pane, 0);
  CTracker* running = CTracker::gTracker;
  CTracker::gTracker = &tracker;
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
  WindowEventDispatchPending();
  // Put back before the local tracker goes out of scope, or the global would point at a dead
  // object in later tests.
  CTracker::gTracker = running;
  EXPECT_TRUE(pane->log.empty());
}

TEST_F(WindowEventTest, EachMouseButtonReachesItsOwnHandler) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* pane = new ClickPane(w, CRectL(20, 30, 120, 130));
  w.Open();
  CRectL b;
  w.GetDesktopBounds(b);
  const plat::Point at{static_cast<int16_t>(b.top + 40), static_cast<int16_t>(b.left + 25)};
  // Buttons 2 and 3 expect one entry although a mouse-up is sent too: their release must not
  // arrive at MouseUp, which would log a position.
  const struct {
    uint32_t button;
    WindowEventLog log;
  } cases[] = {{1, {"click 5,10", "up 5,10"}}, {2, {"context"}},
               {3, {"tertiary"}},              {4, {"backward", "up backward"}},
               {5, {"forward", "up forward"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    pane->log.clear();
    // The presses follow each other at one spot, so the click count is reset to make each of them
    // a first click.
    pane->ResetMultiClick();
    plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at, c.button, 0);
    plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, c.button, 0);
    WindowEventDispatchPending();
    EXPECT_EQ(pane->log, c.log);
  }
}

TEST_F(WindowEventTest, AClickOnAnInactiveWindowOnlyActivatesIt) {
  RecordingWindow back(kWin_Document, 0, CRectL(10, 40, 210, 240));
  back.BuildWindow();
  auto* pane = new ClickPane(back, CRectL(0, 0, 200, 200));
  back.Open();
  RecordingWindow front(kWin_Document, 0, CRectL(400, 40, 600, 240));
  front.Open();
  // Pins both content areas to known places after opening, because the clicks below use fixed
  // global points.
  front.Move(CPointL(400, 40));
  back.Move(CPointL(10, 40));
  ASSERT_TRUE(front.IsActive());
  ASSERT_FALSE(back.IsActive());
  plat::SimulateMouse(back.GetOSWindow(), plat::kSimMouseDown, plat::Point{60, 30}, 1, 0);
  WindowEventDispatchPending();
  EXPECT_TRUE(back.IsActive());
  EXPECT_FALSE(front.IsActive());
  EXPECT_TRUE(pane->log.empty());
  // The same point again, now on an active window: 60 - 40 down and 30 - 10 across give 20,20.
  plat::SimulateMouse(back.GetOSWindow(), plat::kSimMouseDown, plat::Point{60, 30}, 1, 0);
  WindowEventDispatchPending();
  EXPECT_EQ(pane->log, (WindowEventLog{"click 20,20"}));
}

TEST_F(WindowEventTest, AWheelOverNoViewGoesOnAndAModalStateRefusesClicks) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.Open();
  // With no view recorded under the mouse the wheel has no receiver, and eventNotHandledErr lets
  // the event pass on to other handlers.
  CView::ClearMouseView();
  plat::EventPtr wheel;
  plat::CreateEvent(plat::kEventClassMouse, plat::kEventMouseWheelMoved, 0, wheel);
  EXPECT_EQ(plat::SendEventToEventTarget(wheel.get(), plat::GetWindowEventTarget(w.GetOSWindow())),
            plat::eventNotHandledErr);

  RecordingWindow other(kWin_Document, 0, CRectL(100, 100, 300, 300));
  other.Open();
  // Opening the second window must have taken the selection from w; otherwise the checks after the
  // click would prove nothing.
  ASSERT_FALSE(w.IsSelected());
  desktop->EnterModalState();
  const uint32_t beeps = plat::BeepCount();
  plat::EventRecord record;
  // Called directly, without the queue. The modal state answers with one beep and leaves both
  // activation and selection alone.
  w.ClassicMouseDown(record, plat::inContent);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  EXPECT_FALSE(w.IsActive());
  EXPECT_FALSE(w.IsSelected());
  desktop->LeaveModalState();
}

TEST_F(WindowEventTest, AGroupThatSharesItsActivationTakesClicksAsOneSelectedWindow) {
  // A modal dialog with a plain window beside it in one group, as the
  // about box keeps its picture, text and buttons.
  RecordingWindow dialog(kWin_Dialog, 0, CRectL(10, 40, 210, 240));
  dialog.Open();
  RecordingWindow member(kWin_Document, 0, CRectL(400, 40, 600, 240));
  member.BuildWindow();
  auto* pane = new ClickPane(member, CRectL(0, 0, 200, 200));
  member.Open();
  member.Move(CPointL(400, 40));
  // The member was opened last, so the dialog is selected again before the two are grouped.
  dialog.Select();
  ASSERT_TRUE(dialog.IsSelected());
  plat::WindowGroupRef group = nullptr;
  ASSERT_EQ(plat::CreateWindowGroup(plat::kWindowGroupAttrSharedActivation, &group), plat::noErr);
  ASSERT_EQ(plat::SetWindowGroup(member.GetOSWindow(), group), plat::noErr);
  ASSERT_EQ(plat::SetWindowGroup(dialog.GetOSWindow(), group), plat::noErr);

  // The first click is the member's own: nothing to activate first.
  plat::SimulateMouse(member.GetOSWindow(), plat::kSimMouseDown, plat::Point{60, 420}, 1, 0);
  WindowEventDispatchPending();
  EXPECT_EQ(pane->log, (WindowEventLog{"click 20,20"}));
  // The click reached the member's pane while the selection stayed with the dialog, as both share
  // one activation.
  EXPECT_TRUE(dialog.IsSelected());

  // The modal state refuses clicks on other windows, not on the group's.
  desktop->EnterModalState();
  const uint32_t beeps = plat::BeepCount();
  plat::EventRecord record;
  record.where = plat::Point{70, 430}; // global: 30 down and 30 across the member
  member.ClassicMouseDown(record, plat::inContent);
  EXPECT_EQ(plat::BeepCount(), beeps);
  // The log was not cleared, so the first click is still in it: 70 - 40 and 430 - 400 give 30,30.
  EXPECT_EQ(pane->log, (WindowEventLog{"click 20,20", "click 30,30"}));
  desktop->LeaveModalState();
  // Both windows leave the group before it is released, so neither stays in a group the test has
  // given up.
  plat::SetWindowGroup(member.GetOSWindow(), nullptr);
  plat::SetWindowGroup(dialog.GetOSWindow(), nullptr);
  plat::ReleaseWindowGroup(group);
}

} // namespace
} // namespace Tarvo
