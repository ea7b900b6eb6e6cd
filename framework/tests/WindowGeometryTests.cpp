//===- framework/tests/WindowGeometryTests.cpp - Placing, zoom, fitting ----===//
#include "framework/tests/WindowTestSupport.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo {
namespace {

using testing::Monitor;
using testing::RecordingWindow;
using testing::WindowTest;

/// Frames 22 pixels high above and one pixel wide elsewhere.
class GeometryTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::SetFrameMarginsForTesting(std::array<int16_t, 4>{-1, -22, 1, 1});
  }
  void TearDown() override { WindowTest::TearDown(); }
  static CRectL Frame(CWindow& w) {
    CRectL r;
    w.GetGlobalFrame(r);
    return r;
  }
  static CRectL Content(CWindow& w) {
    CRectL r;
    w.GetDesktopBounds(r);
    return r;
  }
};

class MinSizeWindow : public RecordingWindow {
public:
  using RecordingWindow::RecordingWindow;
  CPointL GetMinSize() const override { return {1200, 16}; }
};

TEST_F(GeometryTest, FrameDeltaAndPlacingByFrame) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 200));
  w.BuildWindow();
  CRectL delta;
  w.GetFrameDelta(delta);
  EXPECT_EQ(delta, CRectL(-1, -22, 1, 1));
  EXPECT_EQ(Frame(w), CRectL(99, 78, 301, 201));
  EXPECT_EQ(w.GetFrameSize(), CPointL(202, 123));
  EXPECT_EQ(w.GetBoundsSize(), CPointL(200, 100));

  w.MoveFrame(CPointL(0, 22));
  EXPECT_EQ(Content(w), CRectL(1, 44, 201, 144));
  w.PositionFrame(CRectL(10, 30, 110, 130));
  EXPECT_EQ(Content(w), CRectL(11, 52, 109, 129));
  EXPECT_EQ(w.View(), CRectL(0, 0, 98, 77));

  // Place(1, 1): the frame's bottom-right on the work area's; Place(0, 0)
  // its top-left on the work area's top-left.
  w.Place(1, 1);
  EXPECT_EQ(Frame(w).right, 1024);
  EXPECT_EQ(Frame(w).bottom, 768);
  w.Place(0, 0);
  EXPECT_EQ(Frame(w).left, 0);
  EXPECT_EQ(Frame(w).top, 22);
}

TEST_F(GeometryTest, SizesOfNothingChangeNothing) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 200));
  w.Open();
  const CRectL before = Content(w);
  w.values.clear();
  w.Size(0, 100);
  w.SizeDelta(0, 0);
  w.PositionDelta(CRectL());
  w.Normalize(); // neither collapsed nor zoomed
  EXPECT_EQ(Content(w), before);
  EXPECT_TRUE(w.values.empty());
}

TEST_F(GeometryTest, ZoomFillsTheWorkAreaLessTheSlopAndNormalizeGoesBack) {
  RecordingWindow w(kWin_Document, kWin_CanZoom, CRectL(100, 100, 300, 200));
  w.Open();
  const CRectL before = Content(w);
  CRectL zoomed;
  EXPECT_FALSE(w.GetZoomBounds(zoomed));
  // The work area (0, 22, 1024, 768) inset by 2, the frame included.
  EXPECT_EQ(zoomed, CRectL(3, 46, 1021, 765));
  w.Zoom();
  EXPECT_EQ(Content(w), zoomed);
  EXPECT_EQ(Frame(w), CRectL(2, 24, 1022, 766));
  EXPECT_TRUE(w.IsZoomed());
  EXPECT_EQ(w.View(), CRectL(0, 0, zoomed.Width(), zoomed.Height()));
  w.Zoom(); // already zoomed: nothing
  EXPECT_EQ(Content(w), zoomed);
  w.Normalize();
  EXPECT_EQ(Content(w), before);
  EXPECT_FALSE(w.IsZoomed());
}

TEST_F(GeometryTest, ConfirmOnScreenPushesFramesIntoTheWorkArea) {
  // Wider than the work area, not to be resized: it keeps its width with the
  // frame's left on the work area's left.
  RecordingWindow wide(kWin_Document, 0, CRectL(300, 100, 2300, 300));
  wide.BuildWindow();
  wide.ConfirmOnScreen(false);
  EXPECT_EQ(Frame(wide).left, 0);
  EXPECT_EQ(Content(wide).Width(), 2000);
  // Allowed to resize, it fits the width.
  wide.ConfirmOnScreen(true);
  EXPECT_EQ(Frame(wide), CRectL(0, 78, 1024, 301));

  // Never smaller than the minimum content size.
  MinSizeWindow big(kWin_Document, 0, CRectL(300, 100, 1800, 300));
  big.BuildWindow();
  big.ConfirmOnScreen(true);
  EXPECT_EQ(Content(big).Width(), 1200);
  EXPECT_EQ(Frame(big).left, 0);

  // Too low: moved up until its bottom is the work area's.
  RecordingWindow low(kWin_Document, 0, CRectL(100, 700, 300, 900));
  low.BuildWindow();
  low.ConfirmOnScreen(false);
  EXPECT_EQ(Frame(low).bottom, 768);
}

TEST_F(GeometryTest, AWindowAcrossTwoMonitorsStaysWhereItIs) {
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
      Monitor(0, 0, 1024, 768, 22, true, 0), Monitor(1024, 0, 2048, 768, 0, false, 1)});
  RecordingWindow w(kWin_Document, 0, CRectL(900, 100, 1200, 300));
  w.BuildWindow();
  const CRectL before = Content(w);
  w.ConfirmOnScreen(true);
  EXPECT_EQ(Content(w), before);
  // Its zoom area is the monitor with the larger share of it.
  CRectL area;
  w.GetZoomArea(area);
  EXPECT_EQ(area, CRectL(1024, 0, 2048, 768));
}

TEST_F(GeometryTest, TheDefaultStateFillsTheMonitorLessTwoPixels) {
  CWindow w(nullptr, kWin_Document, CFlags<unsigned long>(0), CWindowState(), CObjID(), false);
  w.BuildWindow();
  EXPECT_EQ(Frame(w), CRectL(2, 24, 1022, 766));
  CWindowState half(kMonitor_Main, CPointL(-50, -50), CPointL(-50, -50));
  CRectL bounds;
  half.GetDefaultBounds(w, bounds);
  // Half the area's outer size, centred.
  const CRectL frame(bounds.left - 1, bounds.top - 22, bounds.right + 1, bounds.bottom + 1);
  EXPECT_EQ(frame.Width(), 510);
  EXPECT_EQ(frame.Height(), 371);
  EXPECT_EQ(frame.left - 2, 1022 - frame.right);
}

TEST_F(GeometryTest, HidingRecordsTheBoundsAndBuildingAppliesThem) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 200));
  w.Open();
  w.Move(CPointL(150, 160));
  w.Hide();
  CWindowState saved;
  w.GetWindowState(saved);
  EXPECT_EQ(saved.State(), kWinState_Normal);
  EXPECT_EQ(saved.LastBounds(), CRectL(150, 160, 350, 260));
  w.DisposeWindow();
  w.BuildWindow();
  EXPECT_EQ(Content(w), CRectL(150, 160, 350, 260));
}

TEST_F(GeometryTest, CollapseOnlyWhatMayCollapse) {
  RecordingWindow doc(kWin_Document, 0, CRectL(100, 100, 300, 200));
  doc.Open();
  doc.Collapse();
  EXPECT_TRUE(doc.IsCollapsed());
  EXPECT_TRUE(doc.IsMinimized());
  doc.Normalize();
  EXPECT_FALSE(doc.IsCollapsed());
  EXPECT_TRUE(doc.IsNormalized());

  RecordingWindow dialog(kWin_Dialog, kWin_CanMove, CRectL(100, 100, 300, 200));
  dialog.Open();
  dialog.Collapse();
  EXPECT_FALSE(dialog.IsCollapsed());
  EXPECT_FALSE(dialog.IsMinimized());
  dialog.Hide();
}

} // namespace
} // namespace Tarvo
