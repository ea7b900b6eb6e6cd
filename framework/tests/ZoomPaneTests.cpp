//===- framework/tests/ZoomPaneTests.cpp - A scale pane that zooms --------===//
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CZoomPane.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"

namespace Tarvo {
namespace {

using ZoomPaneTest = testing::WindowTest;

// Counts the notices of a changed zoom, so that a test can tell a real change from a call that
// changed nothing.
class Counting : public CZoomPane {
public:
  using CZoomPane::CZoomPane;
  void ZoomChanged() override { ++changes; }
  int changes = 0;
};

struct ZoomPaneFixture {
  // The pane is made between building and opening the window. It is the window's child, so the
  // fixture does not delete it. Its view of 200 x 150 on bounds of 400 x 300 makes the fitting
  // zoom 0.5.
  ZoomPaneFixture() : window(kWin_Document, kWin_CanTarget, CRectL(100, 100, 500, 400)) {
    window.BuildWindow();
    pane = new Counting(window, CRectL(0, 0, 200, 150), kView_NoOptions,
                        kBind_XScrollable | kBind_YScrollable, CRectL(0, 0, 400, 300), CObjID(5));
    window.Open();
  }
  testing::RecordingWindow window;
  Counting* pane;
};

TEST_F(ZoomPaneTest, StepsInAndOutStopAtTheLimits) {
  ZoomPaneFixture f;
  CZoomPane& z = *f.pane;
  struct Case {
    double from;
    bool in;
    double to;
  };
  // A step goes to the next fixed stop and not by a factor: 0.3 goes in to 1/3, and 13 goes out to
  // 12. At 16 and at 0.0625 a step stays put.
  const Case cases[] = {
      {0.3, true, 1.0 / 3}, {1.0 / 3, true, 0.5},    {1, false, 2.0 / 3},   {12, true, 16},
      {16, true, 16},       {0.0625, false, 0.0625}, {0.07, false, 0.0625}, {13, false, 12},
  };
  for (const Case& c : cases) {
    z.SetZoom(c.from, nullptr);
    ASSERT_EQ(z.Zoom(), c.from);
    if (c.in)
      z.IncZoom(nullptr);
    else
      z.DecZoom(nullptr);
    // Compared exactly, so a step has to land on the stop's own value, without rounding built up
    // on the way.
    EXPECT_EQ(z.Zoom(), c.to) << c.from << (c.in ? " in" : " out");
    EXPECT_EQ(z.Scale().x, c.to);
  }
  z.SetZoom(100, nullptr);
  EXPECT_EQ(z.Zoom(), 16);
  z.SetZoom(0.0001, nullptr);
  EXPECT_EQ(z.Zoom(), 0.0625);
  z.SetZoom(2, nullptr);
  const int before = f.pane->changes;
  // Not a number falls to the minimum. Coming from 2, that is a change and gives the one notice
  // counted below.
  z.SetZoom(std::numeric_limits<double>::quiet_NaN(), nullptr);
  EXPECT_EQ(z.Zoom(), 0.0625);
  z.SetZoom(0.0625, nullptr); // unchanged: no notice
  EXPECT_EQ(f.pane->changes, before + 1);
}

// A Command-drag over the pane between two points given from the view's
// top-left corner.
void ZoomDrag(CZoomPane& pane, CPointL from, CPointL to) {
  const CPointL corner = pane.View().TopLeft();
  from += corner;
  to += corner;
  // Click takes local points and the tracker global ones, so the offset is added to the end point
  // alone.
  const CPointL toGlobal = pane.LocalToGlobalOffset();
  int steps = 0;
  CTracker::SetStepFunction([&](CTracker& t) {
    // The first step moves to the end point and the second releases there.
    if (steps++ > 0) {
      t.MouseUp();
      return;
    }
    t.HandleMouse(
        CMouseState(to + toGlobal, CKeyboardMod(CKeyboardMod::kCommand), CSystemTime(11)));
  });
  // The click goes straight to the pane and not through its window, so the pane has to be oriented
  // and clipped here first.
  pane.Orient();
  pane.ClipContent();
  pane.Click(CMouseClick(from, CKeyboardMod(CKeyboardMod::kCommand), CSystemTime(10),
                         kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
}

TEST_F(ZoomPaneTest, ASmallDragCountsAsAClickAndALargerOneZoomsToIt) {
  ZoomPaneFixture f;
  CZoomPane& z = *f.pane;
  // Both end pixels count, so 20 to 23 makes 4. The drag is taken for a click, and a click at zoom
  // 1 steps in to 2.
  ZoomDrag(z, CPointL(20, 20), CPointL(23, 23)); // 4 x 4 with the pixel under the mouse
  EXPECT_EQ(z.Zoom(), 2);
  z.SetZoom(1, nullptr);
  ZoomDrag(z, CPointL(20, 20), CPointL(24, 23)); // 5 x 4: the rectangle fills the view
  // The bounds are 400 wide at zoom 1 and the view 200: the 5-pixel-wide
  // rectangle becomes 200 wide (zoom 400 / 5 * 0.5), held by the 4-pixel
  // height (300 / 4 * 0.5) and then by the maximum.
  EXPECT_EQ(z.Zoom(), 16);
  z.SetZoom(1, nullptr);
  // The width gives 400 / 200 * 0.5 = 1 and the height 300 / 100 * 0.5 = 1.5; the smaller one
  // wins, so that the whole rectangle stays in view.
  ZoomDrag(z, CPointL(0, 20), CPointL(199, 119)); // 200 x 100, the view's width
  EXPECT_DOUBLE_EQ(z.Zoom(), 1.0);

  // Option-click: one step out.
  z.Orient();
  z.Click(CMouseClick(z.View().TopLeft() + CPointL(20, 20), CKeyboardMod(CKeyboardMod::kOption),
                      CSystemTime(10),
                      kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  EXPECT_EQ(z.Zoom(), 2.0 / 3);
}

TEST_F(ZoomPaneTest, FitIfBiggerNeverEnlarges) {
  ZoomPaneFixture f;
  CZoomPane& z = *f.pane;
  z.SetZoom(1, nullptr);
  z.FitIfBigger(); // 400 x 300 into 200 x 150: shrinks to 0.5
  EXPECT_DOUBLE_EQ(z.Zoom(), 0.5);
  EXPECT_DOUBLE_EQ(z.GetFitZoom(), 0.5);
  z.SetZoom(0.25, nullptr);
  // Unlike FitIfBigger, FitZoom also enlarges: from 0.25 up to 0.5.
  z.FitZoom();
  EXPECT_DOUBLE_EQ(z.Zoom(), 0.5);

  // An image smaller than the view: the fit (2) would enlarge it.
  auto* small =
      new CZoomPane(f.window, CRectL(0, 160, 200, 310), kView_NoOptions,
                    kBind_XScrollable | kBind_YScrollable, CRectL(0, 0, 100, 75), CObjID(6));
  // Starts below the fitting zoom of 200 / 100 = 2, so there is something FitIfBigger could
  // enlarge and must leave alone.
  small->SetZoom(0.25, nullptr);
  small->FitIfBigger();
  EXPECT_EQ(small->Zoom(), 0.25);
  small->FitZoom();
  EXPECT_DOUBLE_EQ(small->Zoom(), 2);
  z.SetPrintSize(true);
  EXPECT_TRUE(z.IsPrintSize());
  // Ends the print size as well as setting the zoom to 1.
  z.SetActualPixels();
  EXPECT_FALSE(z.IsPrintSize());
  EXPECT_EQ(z.Zoom(), 1);
}

TEST_F(ZoomPaneTest, ALayoutsStartingZoomIsShown) {
  testing::RecordingWindow window(kWin_Document, kWin_CanTarget, CRectL(100, 100, 500, 400));
  window.BuildWindow();
  CExpressView view;
  view.SetLong("view_bounds_width", 400);
  view.SetLong("view_bounds_height", 300);
  view.SetLong("view_binding", kBind_XScrollable | kBind_YScrollable);
  view.SetString("zoom", CString("2"));
  // The measured size becomes the pane's frame, while the view_bounds keys describe the content
  // that scrolls inside it.
  view.MeasuredWidth() = 200;
  view.MeasuredHeight() = 150;
  // Build makes the pane as a child of the window, which then owns it; the pointer here must not
  // be deleted.
  auto* z = dynamic_cast<CZoomPane*>(
      static_cast<CPaneBuilderBase*>(CZoomPane::GetBuilder())->Build(window, view));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->Zoom(), 2);
  EXPECT_EQ(z->Scale().x, 2); // the scale follows the starting zoom
  EXPECT_EQ(z->EffectiveMin(), 0.0625);
  EXPECT_EQ(z->EffectiveMax(), 16);
}

} // namespace
} // namespace Tarvo

namespace Tarvo {
namespace {

TEST_F(ZoomPaneTest, ASpaceDragPansAndAPlainClickDoesNot) {
  ZoomPaneFixture f;
  CZoomPane& z = *f.pane;
  const CPointL start = z.GetScrollPosition();
  // Drags from (50, 50) to (30, 40) with the same modifiers on the press and on the move, then
  // releases. The two calls below thus differ in the space bar alone.
  auto drag = [&](uint32_t mods) {
    const CPointL toGlobal = z.LocalToGlobalOffset();
    int steps = 0;
    CTracker::SetStepFunction([&](CTracker& t) {
      if (steps++ > 0) {
        t.MouseUp();
        return;
      }
      t.HandleMouse(CMouseState(CPointL(30, 40) + toGlobal, CKeyboardMod(mods), CSystemTime(11)));
    });
    z.Orient();
    z.ClipContent();
    z.Click(CMouseClick(CPointL(50, 50), CKeyboardMod(mods), CSystemTime(10),
                        kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
    CTracker::SetStepFunction(nullptr);
  };
  drag(0);
  EXPECT_EQ(z.GetScrollPosition(), start);
  drag(CKeyboardMod::kSpacebar);
  EXPECT_NE(z.GetScrollPosition(), start);
  // Neither drag may zoom: the plain one does nothing, and the one with the space bar only
  // scrolls.
  EXPECT_EQ(z.Zoom(), 1);
}

} // namespace
} // namespace Tarvo
