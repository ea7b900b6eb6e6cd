// Immediate redraws leave the drawing port's origin and clip as they found
// them, also when a view's drawing throws.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"

using namespace Tarvo;

namespace {

/// A two-pixel ring outside the pane that moves the port about when drawn.
class Ring : public CBorder {
public:
  void GetBorderRegion(CRegion& region, const CRectL& view) const override {
    // Covers the view as well as the ring: a view of (0, 0, 100, 100) gives (-2, -2, 102, 102).
    // GetFrameRegion takes the view out again, which leaves the two-pixel band.
    region = CRectL(view.left - 2, view.top - 2, view.right + 2, view.bottom + 2);
  }
  void GetViewRegion(CRegion& region, const CRectL& view) const override { region = view; }
  void GetFrameRegion(CRegion& region, const CRectL& view) const override {
    GetBorderRegion(region, view);
    RgnDiff(region, CRegion(view));
  }
  void Draw(const CRegion&, const CRectL&) override {
    ++draws;
    // The origin is deliberately not put back; undoing the move is the job of the redraw that
    // called this.
    Owner()->GetPort()->SetOrigin(CPointL(-1, -1));
  }
  int draws = 0;
};

class Painter : public CPane {
public:
  Painter(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Scrollable, 200, 200, CObjID()) {}
  void Draw(const CRegion&) override {
    // Counted before the throw, so a failing draw still shows that drawing was reached. The origin
    // and clip have been changed by then too, which leaves the redraw something to restore while
    // the exception passes through it.
    ++draws;
    // Drawing moves the port about, as views do.
    GetPort()->SetOrigin(CPointL(-3, -4));
    GetPort()->SetClipRegion(CRegion(CRectL(0, 0, 1, 1)));
    if (fails)
      throw std::runtime_error("draw failed");
  }
  int draws = 0;
  bool fails = false;
};

} // namespace

TEST(ViewPortState, ImmediateRedrawsGiveBackTheOriginAndClip) {
  CImage image(kRGBImage, 32, 200, 200);
  CContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID());
  Painter pane(context, CRectL(20, 30, 120, 130));
  auto* ring = new Ring;
  pane.GiveBorder(ring, false);
  // Neither value is a plain default: a redraw that reset the port to a zero origin and the whole
  // image, instead of restoring it, would fail the comparison.
  const CPointL origin(7, 9);
  const CRegion clip(CRectL(5, 5, 150, 160));

  struct Case {
    std::string name;
    std::function<void()> redraw;
    bool throws;
  } cases[] = {
      {"pane", [&] { pane.RedrawPane(true); }, false},
      {"pane region", [&] { pane.RedrawPane(CRegion(CRectL(0, 0, 10, 10)), true); }, false},
      {"frame", [&] { pane.RedrawFrame(true); }, false},
      {"view", [&] { pane.RedrawView(true); }, false},
      {"content", [&] { pane.RedrawContent(true); }, false},
      {"bounds", [&] { pane.RedrawBounds(true); }, false},
      {"context", [&] { context.RedrawView(true); }, false},
      {"throwing pane", [&] { pane.RedrawPane(true); }, true},
      {"throwing view", [&] { pane.RedrawView(true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pane.fails = c.throws;
    // Set again for each case, so that one redraw's leftovers cannot affect the next.
    image.SetOriginAndClip(origin, clip);
    // Pane and ring are counted together because a frame redraw may draw the ring alone. The sum
    // must grow, or a redraw that did nothing would pass by leaving the port untouched.
    const int before = pane.draws + ring->draws;
    if (c.throws)
      EXPECT_THROW(c.redraw(), std::runtime_error);
    else
      c.redraw();
    EXPECT_GT(pane.draws + ring->draws, before);
    CPointL o;
    CRegion k;
    image.GetOriginAndClip(o, k);
    EXPECT_EQ(o, origin);
    EXPECT_EQ(k.GetBounds(), clip.GetBounds());
  }
}
