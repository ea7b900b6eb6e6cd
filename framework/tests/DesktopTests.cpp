//===- framework/tests/DesktopTests.cpp - Monitors, modal state, drops -----===//
#include "framework/tests/WindowTestSupport.h"

#include "framework/docking/CDrop.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/win/PlatCursor.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo {
namespace {

using testing::Monitor;
using testing::RecordingWindow;
using testing::WindowTest;
using DesktopLog = std::vector<std::string>;

/// A pane that takes drops: it keeps the action proposed to it, may refuse
/// the drop, and copies when Option is held (the default rule).
class DropPane : public CPane {
public:
  DropPane(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  DesktopLog log;
  bool refuse = false;
  // Naming itself the target is what brings the enter, move, drop and leave calls to this pane.
  CView* DragTarget(const CDrop*) override { return this; }
  void DragEnter(const CDrop*) override { log.push_back("enter"); }
  // The logged number is the proposed action: 1 by default, 2 with Option held.
  void DragMove(const CDrop* d) override {
    log.push_back("move " + std::to_string(d->GetDropAction()));
  }
  void DragLeave(const CDrop*) override { log.push_back("leave"); }
  void DragDrop(const CDrop* d) override {
    const CDrop& drop = *d;
    // Here the number is the count of files, so "drop 2" means two files and not the copy action
    // of "move 2".
    log.push_back("drop " + std::to_string(drop.FilePaths().size()));
    if (refuse)
      drop.SetDropAction(0);
  }
};

TEST_F(WindowTest, ModalStatesNestAndSwitchTheFrontWindowsOnce) {
  RecordingWindow back(kWin_Document, 0, CRectL(10, 40, 210, 240));
  RecordingWindow front(kWin_Document, 0, CRectL(50, 80, 250, 280));
  // A palette is active along with the front document, so entering the modal state has to switch
  // off both.
  RecordingWindow palette(kWin_Palette, 0, CRectL(600, 80, 700, 280));
  back.Open();
  front.Open();
  palette.Open();
  ASSERT_TRUE(front.IsActive());
  ASSERT_TRUE(palette.IsActive());

  // The calls are counted. After two of them the first leave only brings the count to 1, and the
  // windows stay inactive until it reaches 0.
  desktop->EnterModalState();
  desktop->EnterModalState();
  EXPECT_FALSE(front.IsActive());
  EXPECT_FALSE(palette.IsActive());
  desktop->LeaveModalState();
  EXPECT_TRUE(desktop->InModalState());
  EXPECT_FALSE(front.IsActive());
  desktop->LeaveModalState();
  EXPECT_TRUE(front.IsActive());
  EXPECT_TRUE(palette.IsActive());
  EXPECT_FALSE(back.IsActive()); // the walk stops at the first document
  desktop->LeaveModalState();   // nothing at 0
  EXPECT_EQ(desktop->ModalCount(), 0);

  // The dormant state counts as modal while it lasts and switches the front windows in the same
  // way.
  desktop->BeginDormantState();
  EXPECT_FALSE(front.IsActive());
  EXPECT_TRUE(desktop->InModalState());
  desktop->EndDormantState();
  EXPECT_TRUE(front.IsActive());
  EXPECT_FALSE(desktop->InModalState());
}

TEST_F(WindowTest, IntersectingMonitorQueriesPreferTheMainMonitor) {
  // The main monitor listed second, to the right of the other.
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
      Monitor(-1280, 0, 0, 1024, 0, false, 1), Monitor(0, 0, 1024, 768, 22, true, 0)});
  // The desktop has to take over the platform's new list before it is asked about monitors.
  desktop->UpdateMonitors();
  ASSERT_EQ(desktop->MonitorCount(), 2u);
  CMonitor* main = desktop->GetMainMonitor();
  ASSERT_TRUE(main->IsMain());
  EXPECT_EQ(main->Bounds(), CRectL(0, 0, 1024, 768));
  // The work area begins at 22, the fifth value given for this monitor, while MenuFreeBounds keeps
  // the full height.
  EXPECT_EQ(main->WorkBounds(), CRectL(0, 22, 1024, 768));
  EXPECT_EQ(main->MenuFreeBounds(), CRectL(0, 0, 1024, 768));
  // The other monitor has more area, 1280 by 1024 against 1024 by 768, yet the main one is the
  // answer.
  EXPECT_EQ(desktop->FindMonitor(kMonitor_Big), main);

  // Nowhere near a monitor: the main one, whatever the question.
  const CRectL nowhere(5000, 5000, 5100, 5100);
  // The count is truly 0 here, so a caller of the queries below cannot tell from their result that
  // nothing was hit.
  EXPECT_EQ(desktop->CountIntersectingMonitors(nowhere), 0);
  EXPECT_EQ(desktop->GetMaximumIntersectingMonitor(nowhere), main);
  EXPECT_EQ(desktop->GetLargestIntersectingMonitor(nowhere), main);
  EXPECT_EQ(desktop->GetDeepestIntersectingMonitor(nowhere), main);

  // Equal shares on both: the main one; a larger share elsewhere wins.
  EXPECT_EQ(desktop->GetMaximumIntersectingMonitor(CRectL(-50, 100, 50, 200)), main);
  EXPECT_EQ(desktop->CountIntersectingMonitors(CRectL(-50, 100, 50, 200)), 2);
  // 80 of the 100 columns lie left of 0, so the other monitor has 8000 of the area against 2000.
  EXPECT_NE(desktop->GetMaximumIntersectingMonitor(CRectL(-80, 100, 20, 200)), main);
  // This query goes by the size of the monitor, not of the share: both hold 5000, and the larger
  // monitor is chosen.
  EXPECT_NE(desktop->GetLargestIntersectingMonitor(CRectL(-50, 100, 50, 200)), main);

  CRectL all, work;
  desktop->GetMonitorsBounds(all);
  desktop->GetWorkBounds(work);
  EXPECT_EQ(all, CRectL(-1280, 0, 1024, 1024));
  // The strip of 22 above the main work area does not show, because the other monitor's work area
  // starts at 0 and the result is the rectangle around both.
  EXPECT_EQ(work, CRectL(-1280, 0, 1024, 1024));
  CRectL desk;
  desktop->GetDeskBounds(desk);
  EXPECT_EQ(desk, all);
  // The start value 99 would show up if the call left the ID unset. The monitor listed first has
  // ID 1 although its index is 0.
  unsigned long id = 99;
  EXPECT_EQ(desktop->GetMonitor(0)->GetMonitorID(id), 0);
  EXPECT_EQ(id, 1u);
}

TEST_F(WindowTest, TheMouseIsThePlatformsMouse) {
  // A platform point is vertical first, a CPointL horizontal first, so 40, 30 comes back as 30,
  // 40.
  plat::SetMouseForTesting(plat::Point{40, 30}, true);
  EXPECT_EQ(CMouse::Location(), CPointL(30, 40));
  EXPECT_TRUE(CMouse::ButtonDown());
}

class DropTest : public WindowTest {
protected:
  void TearDown() override {
    // The modifiers set for a test are global to the platform layer and would otherwise reach the
    // tests that follow.
    plat::SetDragModifiersForTesting(std::nullopt);
    WindowTest::TearDown();
  }
};

TEST_F(DropTest, DragsReachTheViewUnderTheMouseAndDropsAreAcceptedByAction) {
  RecordingWindow w(kWin_Document, kWin_DropFiles, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* pane = new DropPane(w, CRectL(0, 0, 100, 100));
  w.Open();
  CRectL b;
  w.GetDesktopBounds(b);
  // Vertical comes first here too, and the casts are needed because braces allow no narrowing. The
  // point is 10 inside the pane.
  const plat::Point in{static_cast<int16_t>(b.top + 10), static_cast<int16_t>(b.left + 10)};
  // At 150 the point is outside the 100 wide pane but still in the 200 wide window, so the window
  // gets the message and finds no target.
  const plat::Point out{static_cast<int16_t>(b.top + 150), static_cast<int16_t>(b.left + 150)};
  const std::vector<std::string> files{"/tmp/a.jpg", "/tmp/b.jpg"};

  EXPECT_TRUE(plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragEnter, in, files, 0));
  EXPECT_EQ(desktop->DragWindow(), &w);
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeArrowCursor);
  // Option proposes a copy.
  EXPECT_TRUE(plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragMove, in, files, plat::optionKey));
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeCopyArrowCursor);
  // Outside the pane nobody takes it.
  EXPECT_FALSE(plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragMove, out, files, 0));
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeNotAllowedCursor);
  // The last move left the pane, so the drop first finds its target again. That is why the log has
  // a second enter and move before the drop, and a leave after it.
  EXPECT_TRUE(plat::SimulateDrag(w.GetOSWindow(), plat::kSimDrop, in, files, 0));
  // Entering the window and being in it are two messages.
  EXPECT_EQ(pane->log, (DesktopLog{"enter", "move 1", "move 1", "move 2", "leave", "enter", "move 1",
                            "drop 2", "leave"}));
  // A drop ends the drag, so the desktop no longer keeps the window.
  EXPECT_EQ(desktop->DragWindow(), nullptr);

  // A target that sets no action refuses the drop.
  pane->refuse = true;
  pane->log.clear();
  plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragEnter, in, files, 0);
  // The pane still gets the drop, but it sets the action to 0, and that becomes the false result.
  EXPECT_FALSE(plat::SimulateDrag(w.GetOSWindow(), plat::kSimDrop, in, files, 0));
}

TEST_F(DropTest, OptionHeldWithoutMovingChangesTheProposalWithinATick) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* pane = new DropPane(w, CRectL(0, 0, 200, 200));
  w.Open();
  CRectL b;
  w.GetDesktopBounds(b);
  const plat::Point in{static_cast<int16_t>(b.top + 10), static_cast<int16_t>(b.left + 10)};
  // The modifiers are fixed before the drag starts, so that the real keyboard has no part in the
  // result.
  plat::SetDragModifiersForTesting(0);
  plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragEnter, in, {"/tmp/a"}, 0);
  // Only the key changes; no drag message follows.
  plat::SetDragModifiersForTesting(plat::optionKey);
  // Running the event loop lets the drag's timer look at the modifiers again. The "move 2" below
  // can come from nowhere else.
  plat::RunCurrentEventLoop(0.25);
  EXPECT_EQ(pane->log.back(), "move 2");
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeCopyArrowCursor);
  plat::SimulateDrag(w.GetOSWindow(), plat::kSimDragLeave, in, {}, 0);
  EXPECT_EQ(pane->log.back(), "leave");
  // After the drag the timer is gone.
  const size_t n = pane->log.size();
  // The key changes once more, so a timer still running would have a new proposal to log.
  plat::SetDragModifiersForTesting(0);
  plat::RunCurrentEventLoop(0.25);
  EXPECT_EQ(pane->log.size(), n);
}

} // namespace
} // namespace Tarvo
