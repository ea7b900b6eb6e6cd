//===- framework/tests/WindowViewInputTests.cpp - Views under real windows -===//
#include "framework/tests/WindowTestSupport.h"

namespace Tarvo {
namespace {

using testing::RecordingWindow;
using testing::WindowTest;

TEST_F(WindowTest, AGlobalPointFindsTheViewInAWindowsContentOnly) {
  RecordingWindow w(kWin_Document, 0, CRectL(10, 40, 210, 240));
  w.BuildWindow();
  auto* outer = new CPane(w, CRectL(20, 20, 120, 120), kView_NoOptions, kBind_Fixed, CObjID());
  // The frame is relative to the outer pane, so in the window's coordinates it covers (30, 30) to
  // (50, 50). The point (35, 35) lies in both panes and must give the inner one.
  auto* inner = new CPane(*outer, CRectL(10, 10, 30, 30), kView_NoOptions, kBind_Fixed, CObjID());
  w.Open();
  // Opening can move the window, so the global points are built from its actual bounds.
  CRectL b;
  w.GetDesktopBounds(b);
  struct Case {
    CPointL local;
    CView* view;
  } cases[] = {
      {{35, 35}, inner},
      {{25, 25}, outer},
      {{5, 5}, &w},
      {{150, 150}, &w},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CView::ViewFromPoint(CPointL(b.left + c.local.x, b.top + c.local.y)), c.view)
        << c.local.x << "," << c.local.y;
  // Beside the window there is no view.
  EXPECT_EQ(CView::ViewFromPoint(CPointL(b.left - 50, b.top)), nullptr);
}

TEST_F(WindowTest, APressOnTheFocusedViewGivesItsWindowTheKeyboard) {
  RecordingWindow a(kWin_Document, kWin_CanTarget, CRectL(10, 40, 210, 240));
  RecordingWindow other(kWin_Document, 0, CRectL(300, 40, 500, 240));
  a.BuildWindow();
  auto* field = new CPane(a, CRectL(20, 20, 80, 40), kView_TabStop, kBind_Fixed, CObjID());
  a.Open();
  other.Open();
  ASSERT_TRUE(field->BecomeBullseye(false));
  // Moves the keyboard to the other window while the field stays the focused view of its own. The
  // press then has no focus to change, yet it must still bring the keyboard back.
  plat::SetUserFocusWindow(other.GetOSWindow());
  ASSERT_EQ(plat::GetUserFocusWindow(), other.GetOSWindow());
  a.ClickView(CMouseClick(CPointL(30, 30), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                          kMsg_MouseDown.ID()));
  EXPECT_TRUE(field->IsBullseye());
  EXPECT_EQ(plat::GetUserFocusWindow(), a.GetOSWindow());
  // The click memory is shared by all views; cleared, it cannot make a later test's press a double
  // click.
  CView::VoidMultiClick();
}

} // namespace
} // namespace Tarvo
