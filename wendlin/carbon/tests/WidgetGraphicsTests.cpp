// What onDraw handlers paint, as exact pixels of an offscreen 32-bit port:
// paths with brushes and pens, theme colours, the view's origin and clip,
// nested begin and end, text, and the calls refused outside a draw event.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"
#include "wendlin/carbon/MacOSGraphics.h"
#include "wendlin/carbon/MacOSUIFont.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/support/RuntimeError.h"

namespace {

using Wendlin::ColorRecord;
using Wendlin::PathSegment;

/// A port of width x height white pixels and a view at frame within it.
struct PortSource : Wendlin::DrawContextSource {
  int32_t width, height;
  // The port draws straight into this vector, so it must not be resized while the port exists.
  std::vector<uint32_t> pixels;
  plat::CGrafPtr port = plat::CreateNewPort();
  Wendlin::DrawContext draw;
  NbCore::Rect frame;
  bool drawing = true;
  PortSource(int32_t w, int32_t h, NbCore::Rect viewFrame)
      : width(w), height(h), pixels(size_t(w) * size_t(h), 0xFFFFFFFF), frame(viewFrame) {
    plat::Rect bounds;
    bounds.right = int16_t(w);
    bounds.bottom = int16_t(h);
    // Rows are w * 4 bytes apart, four bytes to a 32-bit pixel, without padding. At() relies on
    // this when it indexes by y * width + x.
    plat::SetPortPixels(port, reinterpret_cast<uint8_t*>(pixels.data()), w * 4, 32, bounds);
    draw.port = port;
  }
  ~PortSource() override { plat::DisposePort(port); }
  // Null stands for being outside a draw event, which a test selects by clearing drawing.
  Wendlin::DrawContext* getDrawContext() override { return drawing ? &draw : nullptr; }
  NbCore::Rect viewFrame() override { return frame; }
  // The alpha byte is forced to FF, so comparisons concern the colour alone.
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000; }
};

NbCore::Rect R(double l, double t, double r, double b) {
  NbCore::Rect out;
  out.left = l, out.top = t, out.right = r, out.bottom = b;
  return out;
}

PathSegment Rectangle(double x, double y, double w, double h) {
  PathSegment s;
  s.kind = Wendlin::kSegmentRect, s.x = x, s.y = y, s.width = w, s.height = h;
  return s;
}

// Carries no theme number, so a fill uses the components given. Tests set themeId afterwards to
// see which of the two wins.
ColorRecord Solid(float r, float g, float b) {
  ColorRecord c;
  c.hasColor = true, c.red = r, c.green = g, c.blue = b, c.alpha = 1, c.themeId = Wendlin::kNoThemeColour;
  return c;
}

} // namespace

TEST(WidgetGraphics, AnEllipseIsTwoCurvesThroughItsSides) {
  PortSource source(40, 20, R(0, 0, 40, 20));
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  graphics.begin();
  PathSegment ellipse;
  ellipse.kind = Wendlin::kSegmentEllipse, ellipse.width = 20, ellipse.height = 10;
  graphics.buildPath({ellipse});
  const std::vector<plat::cg::Context::PathElement> e = graphics.context()->PathElements();
  ASSERT_GE(e.size(), 7u);
  // Each half is one cubic curve whose two control points lie c beyond the centre line. Such a
  // curve reaches 3/4 of c, here 0.75 * 6.67 = 5.0025, practically half of the height of 10. The
  // upper control points are therefore at 5 - 6.67 = -1.67.
  const float c = 0.667f * 10;
  const struct {
    // 0 is the move to the left side, and each curve is a 2 followed by two 3s: two control points
    // and the end point.
    int32_t kind;
    float x, y;
  } expected[] = {{0, 0, 5},      {2, 0, 5 - c},  {3, 20, 5 - c}, {3, 20, 5},
                  {2, 20, 5 + c}, {3, 0, 5 + c},  {3, 0, 5}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(e[i].kind, expected[i].kind) << i;
    EXPECT_NEAR(e[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(e[i].y, expected[i].y, 1e-4) << i;
  }
  EXPECT_NEAR(5 - e[1].y, 6.67, 1e-3) << "control offset";
  PathSegment unknown;
  unknown.kind = 9;
  try {
    graphics.buildPath({unknown});
    ADD_FAILURE() << "an unknown segment was drawn";
  } catch (const Wendlin::RuntimeError& error) {
    EXPECT_EQ(error.getCode(), -36);
  }
  // The refused segment does not undo begin, so the matching end is still due.
  graphics.end();
}

TEST(WidgetGraphics, FillsWithTheBrushColourOrItsThemeWithinTheView) {
  PortSource source(40, 40, R(10, 10, 30, 30));
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  graphics.begin();
  // The view starts at 10, 10 in the port, so this covers 12 to 16 both ways: pixel 13, 13 is red
  // and 11, 11 stays white.
  graphics.fillPath({Rectangle(2, 2, 4, 4)}, Solid(1, 0, 0));
  ColorRecord selection = Solid(0, 1, 0);
  selection.themeId = -3; // the theme's highlight, not the components
  graphics.fillPath({Rectangle(8, 2, 4, 4)}, selection);
  // Runs from -40 to 160 across the port in rows 25 and 26, but the view ends it at 10 and 30.
  // Pixel 15 in row 26 is blue, while 5 and 35 stay white.
  graphics.fillPath({Rectangle(-50, 15, 200, 2)}, Solid(0, 0, 1));
  graphics.end();
  EXPECT_EQ(source.At(13, 13), 0xFFFF0000u) << "in view coordinates";
  EXPECT_EQ(source.At(11, 11), 0xFFFFFFFFu);
  EXPECT_EQ(source.At(19, 13), 0xFF3875D7u);
  EXPECT_EQ(source.At(15, 26), 0xFF0000FFu);
  EXPECT_EQ(source.At(5, 26), 0xFFFFFFFFu) << "clipped to the view";
  EXPECT_EQ(source.At(35, 26), 0xFFFFFFFFu) << "clipped to the view";
}

TEST(WidgetGraphics, ThemeBrushesWithAColourDrawThatColourAndStrokesNeverUseTheTheme) {
  PortSource source(20, 20, R(0, 0, 20, 20));
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  // The brush record a "THEME_COLOR" brush with an explicit colour makes.
  auto* brush = new Wendlin::OS_UIBrush(-3);
  int32_t theme = 0;
  EXPECT_TRUE(brush->getThemeId(theme)) << "a brush from the theme constant keeps its theme";
  EXPECT_EQ(theme, -3);
  brush->setColor(0, 0.5f, 0, 1);
  // Once a colour is set, this makes the brush give up its theme, so the fill below uses the
  // components instead of the highlight.
  brush->resolveTheme();
  EXPECT_FALSE(brush->getThemeId(theme));
  graphics.begin();
  graphics.fillPath({Rectangle(0, 0, 10, 10)}, brush->record());
  ColorRecord pen = Solid(1, 0, 0);
  // A theme number that the stroke has to ignore: the line must come out in the pen's own red.
  pen.themeId = 35;
  // A line of width 2 along y = 15 covers rows 14 and 15, so row 14 is checked as red and row 17
  // as untouched.
  pen.lineWidth = 2;
  PathSegment move, line;
  move.kind = Wendlin::kSegmentMove, move.x = 0, move.y = 15;
  line.kind = Wendlin::kSegmentLine, line.x = 20, line.y = 15;
  graphics.strokePath({move, line}, pen);
  graphics.end();
  brush->release();
  // Half of 255 is 127.5, which is rounded up to 0x80.
  EXPECT_EQ(source.At(5, 5), 0xFF008000u);
  EXPECT_EQ(source.At(10, 14), 0xFFFF0000u);
  EXPECT_EQ(source.At(10, 17), 0xFFFFFFFFu);
}

TEST(WidgetGraphics, NestedBeginsShareOneContextThatTheLastEndReleases) {
  PortSource source(10, 10, R(0, 0, 10, 10));
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  graphics.begin();
  plat::cg::Context* first = graphics.context();
  graphics.begin();
  EXPECT_EQ(graphics.context(), first);
  graphics.end();
  // The context is kept in the source's draw context, where the inner end must leave it for the
  // outer level.
  EXPECT_NE(source.draw.context, nullptr) << "released by the inner end";
  graphics.end();
  EXPECT_EQ(graphics.context(), nullptr);
  EXPECT_EQ(source.draw.context, nullptr);
  graphics.end(); // one end too many changes nothing
  EXPECT_EQ(graphics.nesting(), 0);
}

TEST(WidgetGraphics, OutsideADrawEventBeginAndTheControlsLookAreRefused) {
  PortSource source(10, 10, R(0, 0, 10, 10));
  source.drawing = false;
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  // Lambdas without captures convert to plain function pointers, which lets the refused calls
  // share one table with their codes.
  const struct {
    void (*call)(Wendlin::MacOS_Graphics&);
    int32_t code;
  } cases[] = {{[](Wendlin::MacOS_Graphics& g) { g.begin(); }, -33},
               {[](Wendlin::MacOS_Graphics& g) { g.drawOSControl(); }, -9874},
               {[](Wendlin::MacOS_Graphics& g) { g.fillPath({}, ColorRecord()); }, -33}};
  for (const auto& c : cases) {
    try {
      c.call(graphics);
      ADD_FAILURE() << c.code << " not raised";
    } catch (const Wendlin::RuntimeError& error) {
      EXPECT_EQ(error.getCode(), c.code);
    }
  }
  // A refused begin must not count as a level, otherwise a later end would be matched with it.
  EXPECT_EQ(graphics.nesting(), 0);
}

TEST(WidgetGraphics, DrawsTextInThePenColourAndNothingForEmptyText) {
  // No Started object is made in this test, so it sets up the event loop itself.
  plat::InitEventLoop(0, nullptr, true);
  PortSource source(80, 30, R(0, 0, 80, 30));
  Wendlin::MacOS_Graphics graphics(nullptr, &source);
  NbCore::Array arguments;
  arguments[0] = NbCore::Variant(NbCore::String("DejaVu Sans"));
  arguments[1] = NbCore::Variant(0.0);
  arguments[2] = NbCore::Variant(14.0);
  auto* font = new Wendlin::MacOS_UIFont(arguments);
  graphics.begin();
  graphics.drawString(NbCore::String(), Solid(1, 0, 0), 0, 0, font);
  // All 2400 pixels must still be white before the label is drawn, so the red counted later can
  // only come from drawLabel.
  EXPECT_EQ(std::count(source.pixels.begin(), source.pixels.end(), 0xFFFFFFFFu), 80 * 30);
  graphics.drawLabel(NbCore::String("&HH"), Solid(1, 0, 0), 2, 2, font);
  graphics.end();
  font->release();
  int32_t red = 0;
  for (uint32_t p : source.pixels) {
    // Adds 1 for each pixel of pure red. Blended pixels at the edges of the glyphs do not match,
    // hence the modest threshold.
    red += (p | 0xFF000000) == 0xFFFF0000u;
  }
  EXPECT_GT(red, 10) << "the text's solid pixels are the pen's";
}
