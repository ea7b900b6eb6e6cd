//===- framework/tests/ImmediateRedrawTests.cpp - Redraws that show at once
//
// An immediate redraw of a view or pane paints into the window's port and
// shows on the screen at once: the window's backing image (what was
// flushed) carries the new drawing without waiting for an update.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <functional>

#include "WindowTestSupport.h"

namespace Tarvo {
namespace {

/// A pane that fills its bounds, as its content and as its border (a frame
/// over the whole pane), with whatever colour it has now.
class Paint : public CPane {
public:
  Paint(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  void Draw(const CRegion&) override { Fill(); }
  void DrawBorder(const CRegion&) override { Fill(); }
  void MakeFrameRegion(CRegion& r) const override { GetPaneRegion(r); }
  void Fill() { GetPort()->FillRect(Bounds(), CBrush(CColor(colour))); }
  uint32_t colour = 0xFF0000;
};

class ImmediateRedrawTest : public testing::WindowTest {};

TEST_F(ImmediateRedrawTest, EachImmediateRedrawShowsOnTheScreenAtOnce) {
  testing::RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 250));
  w.BuildWindow();
  auto* pane = new Paint(w, CRectL(10, 20, 50, 60));
  w.Open();
  WindowRef os = w.GetOSWindow();
  ASSERT_EQ(plat::GetWindowBackingPixel(os, 30, 40), 0xFFFF0000u);

  const struct {
    const char* what;
    std::function<void()> redraw;
  } cases[] = {
      {"RedrawView", [&] { pane->RedrawView(true); }},
      {"RedrawView over a region", [&] { pane->RedrawView(CRegion(CRectL(0, 0, 40, 40)), true); }},
      {"RedrawContent", [&] { pane->RedrawContent(true); }},
      {"RedrawBounds", [&] { pane->RedrawBounds(true); }},
      {"RedrawPane", [&] { pane->RedrawPane(true); }},
      {"RedrawPane over a region", [&] { pane->RedrawPane(CRegion(CRectL(0, 0, 40, 40)), true); }},
      {"RedrawFrame", [&] { pane->RedrawFrame(true); }},
      {"RedrawFrame over a region", [&] { pane->RedrawFrame(CRegion(CRectL(0, 0, 40, 40)), true); }},
  };
  const uint32_t colours[] = {0x00FF00, 0x0000FF};
  int turn = 0;
  for (const auto& c : cases) {
    const uint32_t colour = colours[turn++ % 2];
    pane->colour = colour;
    c.redraw();
    EXPECT_EQ(plat::GetWindowBackingPixel(os, 30, 40), 0xFF000000u | colour) << c.what;
    // Only the pane's own pixels changed.
    EXPECT_EQ(plat::GetWindowBackingPixel(os, 60, 40), 0xFFFFFFFFu) << c.what;
  }

  // A redraw that is not immediate waits for the update.
  pane->colour = 0xFF0000;
  pane->RedrawView(false);
  EXPECT_NE(plat::GetWindowBackingPixel(os, 30, 40), 0xFFFF0000u);
  w.UpdateAll();
  EXPECT_EQ(plat::GetWindowBackingPixel(os, 30, 40), 0xFFFF0000u);
}

} // namespace
} // namespace Tarvo
