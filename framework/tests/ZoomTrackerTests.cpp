//===- framework/tests/ZoomTrackerTests.cpp - Drag out a rectangle to zoom -===//
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CZoomTracker.h"

namespace Tarvo {
namespace {

using ZoomTrackerTest = testing::WindowTest;

/// Records the areas it is asked to draw.
class ZoomTrackerCanvas : public CPane {
public:
  ZoomTrackerCanvas(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  void Draw(const CRegion& region) override {
    // One entry for each call, in call order; the repaint test reads them by index.
    drawn.push_back(region.GetBounds());
    GetPort()->FillRect(Bounds(), CBrush(CColor(0xFFFFFF)));
  }
  std::vector<CRectL> drawn;
};

struct ZoomTrackerStep {
  enum { kMove, kIdle, kCancel } what;
  // In the canvas's own coordinates; Run adds the offset to global. Idle and cancel steps ignore
  // them.
  int32_t x = 0, y = 0;
  double later = 0; // seconds after the tracker was made
  long phaseSeen = -1;
};

class ZoomTrackerFixture {
public:
  ZoomTrackerFixture() : window(kWin_Document, kWin_CanTarget, CRectL(100, 100, 400, 400)) {
    window.BuildWindow();
    canvas = new ZoomTrackerCanvas(window, CRectL(10, 10, 210, 160));
    window.Open();
  }
  /// Runs a tracker over the canvas; returns the phases seen after each step.
  std::vector<long> Run(CZoomTracker& tracker, CPointL press, std::vector<ZoomTrackerStep> steps) {
    // HandleIdle is given absolute seconds, so idle steps count from here: a later of 0.06 is sent
    // as base + 0.06.
    const CSystemTime base = CSystemTime::Now();
    const CPointL toGlobal = canvas->LocalToGlobalOffset();
    std::vector<long> phases;
    size_t index = 0;
    CTracker::SetStepFunction([&](CTracker& t) {
      // Once the steps run out the mouse is let go, which ends the drag. This branch returns
      // before the push_back, so the phases match the steps one to one.
      if (index >= steps.size()) {
        t.MouseUp();
        return;
      }
      const ZoomTrackerStep& s = steps[index++];
      switch (s.what) {
      case ZoomTrackerStep::kMove:
        t.HandleMouse(CMouseState(CPointL(s.x, s.y) + toGlobal, CKeyboardMod(), CSystemTime(11)));
        break;
      case ZoomTrackerStep::kIdle: t.HandleIdle(CSystemTime(base.Seconds() + s.later)); break;
      case ZoomTrackerStep::kCancel: t.Cancel(); break;
      }
      phases.push_back(tracker.Phase());
    });
    canvas->Orient();
    canvas->ClipContent();
    tracker.Track(CMouseClick(press, CKeyboardMod(), CSystemTime(10), kID_PrimaryButton.ID(),
                              kMsg_MouseDown.ID()));
    // The step function refers to locals of Run, so it must be taken out before they go.
    CTracker::SetStepFunction(nullptr);
    return phases;
  }
  testing::RecordingWindow window;
  ZoomTrackerCanvas* canvas;
};

TEST_F(ZoomTrackerTest, TheRectangleIsNormalisedAndHoldsThePixelUnderTheMouse) {
  ZoomTrackerFixture f;
  struct Case {
    std::vector<ZoomTrackerStep> steps;
    CRectL expected;
  };
  // With the press at (50, 50), the right and bottom edges lie one past the larger coordinate: a
  // move to (30, 20) gives left 30, top 20, right 50 + 1 and bottom 50 + 1.
  const Case cases[] = {
      {{{ZoomTrackerStep::kMove, 30, 20}}, CRectL(30, 20, 51, 51)}, // up and to the left
      {{{ZoomTrackerStep::kMove, 70, 60}}, CRectL(50, 50, 71, 61)},
      {{}, CRectL(50, 50, 50, 50)}, // no movement: empty at the press
      {{{ZoomTrackerStep::kMove, 70, 60}, {ZoomTrackerStep::kMove, 50, 50}}, CRectL(50, 50, 51, 51)}, // back: 1 pixel
  };
  for (const Case& c : cases) {
    CZoomTracker tracker(*f.canvas, 0);
    f.Run(tracker, CPointL(50, 50), c.steps);
    CRectL r;
    tracker.GetZoomRect(r);
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(tracker.Marquee().IsEmpty()); // the outline is gone
  }
}

TEST_F(ZoomTrackerTest, AMoveRepaintsOnlyTheOldAndNewOutlines) {
  ZoomTrackerFixture f;
  // Painting still due from opening the window is done and forgotten here, so that drawn starts
  // with the tracker's own repaints.
  f.window.UpdateAll();
  f.canvas->drawn.clear();
  CZoomTracker tracker(*f.canvas, 0);
  f.Run(tracker, CPointL(50, 50), {{ZoomTrackerStep::kMove, 60, 55}, {ZoomTrackerStep::kMove, 40, 70}});
  ASSERT_GE(f.canvas->drawn.size(), 2u);
  EXPECT_EQ(f.canvas->drawn[0], CRectL(50, 50, 61, 56));
  // The union of the old outline (50, 50, 61, 56) and the new one (40, 50, 51, 71): least left and
  // top, greatest right and bottom.
  EXPECT_EQ(f.canvas->drawn[1], CRectL(40, 50, 61, 71));
}

TEST_F(ZoomTrackerTest, TheOutlineMovesAtMostEveryFiftiethOfASecondOfIdleTime) {
  ZoomTrackerFixture f;
  CZoomTracker tracker(*f.canvas, kTracker_IdleEvents);
  const std::vector<long> phases = f.Run(tracker, CPointL(50, 50),
                                         {{ZoomTrackerStep::kMove, 80, 80},
                                          {ZoomTrackerStep::kIdle, 0, 0, 0.02},
                                          {ZoomTrackerStep::kIdle, 0, 0, 0.06},
                                          {ZoomTrackerStep::kIdle, 0, 0, 0.10},
                                          {ZoomTrackerStep::kIdle, 0, 0, 0.12},
                                          {ZoomTrackerStep::kIdle, 0, 0, 0.50},
                                          {ZoomTrackerStep::kCancel}});
  // The idle at 0.10 comes 0.04 s after the one that moved the phase and changes nothing; the one
  // at 0.12 comes 0.06 s after it and does. The long gap to 0.50 still makes a single step, and
  // the cancel leaves the phase at 3.
  EXPECT_EQ(phases, (std::vector<long>{0, 0, 1, 1, 2, 3, 3}));
  CRectL r;
  tracker.GetZoomRect(r);
  EXPECT_EQ(r, CRectL(50, 50, 81, 81)); // kept after the cancel
  EXPECT_TRUE(tracker.Marquee().IsEmpty());

  // Without idle events the phase stays.
  CZoomTracker still(*f.canvas, 0);
  EXPECT_EQ(f.Run(still, CPointL(50, 50), {{ZoomTrackerStep::kMove, 80, 80}, {ZoomTrackerStep::kIdle, 0, 0, 1}}),
            (std::vector<long>{0, 0}));
}

TEST_F(ZoomTrackerTest, TheBandsMoveOneRowAStep) {
  EXPECT_EQ(CZoomTracker::MarqueeTexture(0), CTexture(0x87C3E1F0u, 0x783C1E0Fu));
  // Phase 1 is phase 0 moved on by one byte, with the leading 0x87 wrapping to the end. There are
  // eight bytes, so phase 8 is phase 0 again.
  EXPECT_EQ(CZoomTracker::MarqueeTexture(1), CTexture(0xC3E1F078u, 0x3C1E0F87u));
  EXPECT_EQ(CZoomTracker::MarqueeTexture(8), CZoomTracker::MarqueeTexture(0));
}

} // namespace
} // namespace Tarvo
