//===- framework/tests/ZoomPanelTests.cpp - Zoom panel and zoom/progress combo
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "WindowTestSupport.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/controls/CZoomPanel.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

using ZoomPanelTest = testing::WindowTest;

std::string ZoomPanelText(const CString& s) { return s.UTF8String(); }

// The tests make their panels with new over this window and never delete them, so the fixture has
// to live for the whole test.
struct ZoomPanelFixture {
  ZoomPanelFixture() : window(kWin_Document, kWin_CanTarget, CRectL(100, 100, 500, 400)) {
    window.BuildWindow();
  }
  testing::RecordingWindow window;
};

TEST_F(ZoomPanelTest, ThePercentageHasOneDecimalAtMost) {
  ZoomPanelFixture f;
  auto* panel = new CZoomPanel(f.window, CRectL(0, 0, 113, 18), 0, kBind_Fixed, CObjID(), false);
  struct Case {
    double zoom;
    const char* text;
  };
  // Zoom times 100, rounded to one decimal, and the decimal is dropped when it is zero: 1/3 gives
  // 33.3%, 16 gives 1600%. 0.0625 is exactly 6.25, a true half, so "6.3%" fixes that this half
  // rounds up.
  for (const Case& c : {Case{1.0, "100%"}, Case{1.0 / 3, "33.3%"}, Case{2.0 / 3, "66.7%"},
                        Case{0.0625, "6.3%"}, Case{0.001, "0.1%"}, Case{16, "1600%"}}) {
    panel->SetZoom(c.zoom);
    EXPECT_EQ(ZoomPanelText(panel->ZoomText()), c.text) << c.zoom;
  }
}

TEST_F(ZoomPanelTest, SizesInAndOutOfTheScrollGapAndItsParts) {
  ZoomPanelFixture f;
  auto* gap = new CZoomPanel(f.window, CRectL(0, 0, 112, 15), 0, kBind_Fixed, CObjID(), true);
  auto* plain = new CZoomPanel(f.window, CRectL(0, 20, 113, 38), 0, kBind_Fixed, CObjID(), false);
  // The height passed in was 15, but a panel in the scroll gap reports the scroll bar's thickness;
  // the plain panel keeps its own 113 by 18.
  EXPECT_EQ(gap->GetMinSize(), CPointL(112, CScrollBar::DefaultThickness()));
  EXPECT_EQ(plain->GetMinSize(), CPointL(113, 18));
  ASSERT_NE(plain->GetDecButton(), nullptr);
  ASSERT_NE(plain->GetIncButton(), nullptr);
  const CRectL b = plain->Bounds();
  // The 19 pixels at the right end lie inside the zoom rectangle, which runs from the end of the
  // 38-pixel button strip to the right edge.
  EXPECT_EQ(plain->GetPopupRect(), CRectL(b.right - 19, b.top, b.right, b.bottom));
  EXPECT_EQ(plain->GetZoomRect(), CRectL(b.left + 38, b.top, b.right, b.bottom));
  EXPECT_EQ(plain->GetButtonsRect(), CRectL(b.left, b.top, b.left + 38, b.top + 18));

  auto* combo =
      new CZoomProgressCombo(f.window, CRectL(0, 50, 232, 65), 0, kBind_Fixed, CObjID(), true);
  EXPECT_EQ(combo->GetMinSize(), CPointL(232, CScrollBar::DefaultThickness()));
  // dynamic_cast gives null for a missing child and for one of another class, so these checks
  // cover the ID and the type together.
  EXPECT_NE(dynamic_cast<CZoomPanel*>(combo->FindChildPane(kZoomCombo_Zoom.ID(), false)), nullptr);
  EXPECT_NE(dynamic_cast<CSystemProgress*>(combo->FindChildPane(kZoomCombo_Progress.ID(), false)),
            nullptr);
  const CRectL cb = combo->Bounds(), frame = combo->GetComboFrame();
  EXPECT_EQ(frame.left, cb.left - 1);
  EXPECT_EQ(frame.bottom, cb.bottom + 1);

  CExpressView view;
  view.SetLong("in_scroll_gap", 1);
  // Both measures start undefined, so the 232 read below has to come from the builder.
  view.MeasuredWidth() = kUndefinedLong;
  view.MeasuredHeight() = kUndefinedLong;
  auto* builder = static_cast<CPaneBuilderBase*>(CZoomProgressCombo::GetBuilder());
  builder->Measure(*f.window.GetContext(), view);
  EXPECT_EQ(view.MeasuredWidth(), 232);
  CExpressView globals;
  builder->SetGlobals(globals);
  EXPECT_EQ(globals.Get_num32("kZoomCombo_DefaultWidth", 0), 232);
}

class ThrowingMenu : public CMenu {
public:
  ThrowingMenu() : CMenu(CString("Zoom"), CMenuID(9), CItemFlags()) {}
  void Popup(CMessenger*, const CPointL&, double, double, long (*)(double)) override {
    // Set before the throw, so that the test can tell that the click reached the menu at all.
    pressedDuring = true;
    throw std::runtime_error("menu");
  }
  bool pressedDuring = false;
};

TEST_F(ZoomPanelTest, AnExceptionFromTheMenuLeavesTheDropDownUnpressed) {
  ZoomPanelFixture f;
  auto* panel = new CZoomPanel(f.window, CRectL(10, 10, 123, 28), 0, kBind_Fixed, CObjID(), false);
  f.window.Open();
  ThrowingMenu menu;
  panel->SetZoomPopup(&menu);
  const CRectL r = panel->GetPopupRect();
  EXPECT_THROW(
      panel->Click(CMouseClick(CPointL(r.left + 5, r.top + 5), CKeyboardMod(), CSystemTime(1),
                               kID_PrimaryButton.ID(), kMsg_MouseDown.ID())),
      std::runtime_error);
  EXPECT_TRUE(menu.pressedDuring);
  unsigned long state = 0;
  panel->GetPopupState(state);
  EXPECT_EQ(state, 0u);
  // The menu is a local declared after the fixture, so it is destroyed before the window; the
  // panel has to let go of the pointer first.
  panel->SetZoomPopup(nullptr);
}

} // namespace
} // namespace Tarvo
