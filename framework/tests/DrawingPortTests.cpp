// The drawing port over off-screen images: exact colours at exact points.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "framework/drawing/CDrawState.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CToolSet.h"
#include "framework/drawing/CWindowPort.h"
#include "framework/pixmaps/CBlendTable.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/CException.h"

using namespace Tarvo;

namespace {

// Colours are 0xRRGGBB. They serve both as CColor arguments and as the values Px reads back, so a
// painted colour can be compared directly with the one asked for.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// Takes the port's own drawing coordinates, which may be negative: on a port whose origin is (-20,
// -10) that pair names the top left pixel. Both are narrowed to 16 bits, so callers keep within
// that range.
uint32_t Px(const CSystemPort& port, int32_t x, int32_t y) {
  return plat::GetPixelColor(port.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// A white 64 x 64 image.
struct Canvas {
  CImage image{kRGBImage, 32, 64, 64};
  // The fill matters because Painted counts whatever is not white. It also leaves a white brush
  // current in the image, so a test has to pass its own brush before it fills without one.
  Canvas() { image.FillRect(CRectL(0, 0, 64, 64), CBrush(CColor(kWhite))); }
  // Every pixel not white.
  std::set<std::pair<int32_t, int32_t>> Painted() const {
    // A set lets tests compare whole shapes regardless of drawing order. White drawing does not
    // show up here, and the loop expects the image's origin to be at (0, 0).
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x)
        if (Px(image, x, y) != kWhite)
          out.insert({x, y});
    return out;
  }
};

// Right and bottom are exclusive: (10, 10, 21, 11) gives the eleven pixels x = 10 to 20 of row 10.
std::set<std::pair<int32_t, int32_t>> RectPixels(int32_t l, int32_t t, int32_t r, int32_t b) {
  std::set<std::pair<int32_t, int32_t>> out;
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < r; ++x)
      out.insert({x, y});
  return out;
}

} // namespace

// Both end points are painted. The line from x = 10 to 20 with a 3-pixel pen covers x 9 to 21 and
// y 9 to 11, one pixel beyond on each side; with a 1-pixel pen it covers just x 10 to 20 of row
// 10.
TEST(DrawingPort, LinesCentreThickPensAndMoveTheCurrentPoint) {
  struct Case {
    int32_t pen;
    std::set<std::pair<int32_t, int32_t>> painted;
  } cases[] = {{3, RectPixels(9, 9, 22, 12)}, {1, RectPixels(10, 10, 21, 11)}};
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.image.DrawLine(10, 10, 20, 10, CPen(CColor(kBlack), c.pen, -1));
    EXPECT_EQ(canvas.Painted(), c.painted) << c.pen;
    // The current point is the end that was asked for, not the position shifted to centre the pen.
    // Were the shift to leak into it, a following LineTo would start off the line.
    EXPECT_EQ(canvas.image.CurrentPoint(), CPointL(20, 10));
  }
  Canvas canvas;
  // No pen has been passed on this canvas, so the port's initial one draws, a single pixel thick.
  canvas.image.DrawLine(10, 10, 20, 10);
  // Starts at (20, 10), where DrawLine ended. Both lines hold that pixel, and the set keeps it
  // once.
  canvas.image.LineTo(20, 30);
  auto expected = RectPixels(10, 10, 21, 11);
  expected.merge(RectPixels(20, 10, 21, 31));
  EXPECT_EQ(canvas.Painted(), expected);
  // A zero-width pen draws nothing.
  Canvas empty;
  empty.image.DrawLine(5, 5, 30, 30, CPen(3, 0, kDrawMode_Copy));
  EXPECT_TRUE(empty.Painted().empty());
}

TEST(DrawingPort, ValuesPassedToPrimitivesBecomeCurrent) {
  Canvas canvas;
  CImage& im = canvas.image;
  im.FillRect(CRectL(0, 0, 10, 10), CBrush(CColor(kRed)));
  // No brush is named, so the red one from the call before must still be current.
  im.FillRect(CRectL(20, 20, 30, 30));
  EXPECT_EQ(Px(im, 25, 25), kRed);
  EXPECT_EQ(Px(im, 30, 30), kWhite); // right and bottom exclusive
  // Paint then frame; nothing without values.
  im.DrawRect(CRectL(40, 40, 50, 50), CBrush(CColor(kBlue)), CPen(CColor(kBlack), 2, -1));
  // The 2-pixel frame lies inside the rectangle 40 to 50: it takes 40, 41 and 48, 49, and leaves
  // 42 to 47 to the fill.
  EXPECT_EQ(Px(im, 41, 41), kBlack);
  EXPECT_EQ(Px(im, 42, 42), kBlue);
  EXPECT_EQ(Px(im, 48, 45), kBlack);
  EXPECT_EQ(Px(im, 47, 45), kBlue);
  const auto before = canvas.Painted();
  // Null values mean draw nothing. They do not fall back on the brush and pen that the previous
  // call made current.
  im.RenderRect(CRectL(0, 0, 64, 64), nullptr, nullptr, nullptr);
  EXPECT_EQ(canvas.Painted(), before);
}

TEST(DrawingPort, TexturesModesEraseAndInvert) {
  Canvas canvas;
  CImage& im = canvas.image;
  // Each byte is one row with its high bit leftmost. AA sets the even pixels of row 0 and 55 the
  // odd ones of row 1; set bits take the black foreground.
  const CBrush checker(CTexture(0xAA55AA55u, 0xAA55AA55u));
  im.FillRect(CRectL(0, 0, 8, 8), checker);
  EXPECT_EQ(Px(im, 0, 0), kBlack);
  EXPECT_EQ(Px(im, 1, 0), kWhite);
  EXPECT_EQ(Px(im, 0, 1), kWhite);
  EXPECT_EQ(Px(im, 1, 1), kBlack);
  // Erasing uses the complementary pattern with the colours exchanged: the
  // same picture.
  im.EraseRect(CRectL(8, 0, 16, 8), checker);
  for (int32_t x = 0; x < 8; ++x)
    EXPECT_EQ(Px(im, 8 + x, 0), Px(im, x, 0)) << x;
  // A solid brush erases with its foreground colour.
  im.EraseRect(CRectL(16, 0, 20, 4), CBrush(CColor(kRed)));
  EXPECT_EQ(Px(im, 17, 2), kRed);
  // Exclusive-or inverts what is there, a mode out of range copies.
  im.FillRect(CRectL(0, 20, 4, 24), CBrush(CColor(kBlue), kDrawMode_Xor));
  // The brush's blue does not enter into it. White becomes black, not the FFFF00 that combining
  // the two colour values would give.
  EXPECT_EQ(Px(im, 1, 21), kBlack);
  im.FillRect(CRectL(0, 30, 4, 34), CBrush(CColor(kBlue), static_cast<EDrawMode>(9)));
  EXPECT_EQ(Px(im, 1, 31), kBlue);
  // Inverting twice restores every pixel.
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      pixels.push_back(Px(im, x, y));
  // The rectangle hangs over the top left of the image, and just the part inside, 0 to 39 each
  // way, is inverted. Pixel (40, 40) is on the exclusive edge and stays white.
  im.InvertRect(CRectL(-5, -5, 40, 40));
  EXPECT_EQ(Px(im, 1, 21), kWhite);
  EXPECT_EQ(Px(im, 1, 31), 0xFFFF00u);
  EXPECT_EQ(Px(im, 40, 40), kWhite);
  im.InvertRect(CRectL(-5, -5, 40, 40));
  // The second pass walks the rows in the order the pixels were stored, so one running index
  // matches them up.
  std::size_t i = 0;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      ASSERT_EQ(Px(im, x, y), pixels[i++]) << x << "," << y;
}

// The brushes go left, top, right, bottom. The flag decides who gets the two corners shared by a
// light and a dark side: false gives top right and bottom left to the dark brush, true to the
// light one.
TEST(DrawingPort, BandedFramesGiveCornersByOrder) {
  const CBrush light{CColor(kRed)}, dark{CColor(kBlue)};
  struct Case {
    bool flag;
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {{false, kRed, kBlue, kBlue, kBlue}, {true, kRed, kRed, kRed, kBlue}};
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.image.Frame(CRectL(10, 10, 20, 20), CRectL(1, 1, 1, 1), &light, &light, &dark, &dark,
                       c.flag);
    EXPECT_EQ(Px(canvas.image, 10, 10), c.topLeft) << c.flag;
    EXPECT_EQ(Px(canvas.image, 19, 10), c.topRight) << c.flag;
    EXPECT_EQ(Px(canvas.image, 10, 19), c.bottomLeft) << c.flag;
    EXPECT_EQ(Px(canvas.image, 19, 19), c.bottomRight) << c.flag;
    EXPECT_EQ(Px(canvas.image, 15, 15), kWhite);
    // A 1-pixel band around 10 x 10 is 100 - 64 = 36 pixels, so no part is missing and the inside
    // is untouched.
    EXPECT_EQ(canvas.Painted().size(), 36u);
  }
  // Eight pieces, each on its own.
  Canvas canvas;
  const CBrush b{CColor(kBlack)};
  // Of the eight brushes just the second is given, and it paints the top left corner: 2 wide and 3
  // high, from the left and top bands. Null pieces are left out.
  canvas.image.Frame(CRectL(10, 10, 20, 20), CRectL(2, 3, 4, 5), nullptr, &b, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(canvas.Painted(), RectPixels(10, 10, 12, 13));
}

TEST(DrawingPort, RoundRectanglesAndOvals) {
  Canvas plain;
  // A negative corner size means no rounding, so the whole rectangle is filled.
  plain.image.FillRoundRect(CRectL(10, 10, 30, 20), CBrush(CColor(kBlack)), -5, -1);
  EXPECT_EQ(plain.Painted(), RectPixels(10, 10, 30, 20));
  Canvas round;
  // A corner size of 8 curves over 4 pixels. The corner pixel (10, 10) stays white while (14, 10)
  // and (10, 14), where the straight edges begin, are black.
  round.image.FillRoundRect(CRectL(10, 10, 30, 20), CBrush(CColor(kBlack)), 8, -1);
  EXPECT_EQ(Px(round.image, 10, 10), kWhite);
  EXPECT_EQ(Px(round.image, 14, 10), kBlack);
  EXPECT_EQ(Px(round.image, 10, 14), kBlack);
  EXPECT_EQ(Px(round.image, 29, 19), kWhite);
  Canvas oval;
  // The oval touches its 20 x 20 box near the middle of each side and leaves the corners white.
  oval.image.FillOval(CRectL(0, 0, 20, 20), CBrush(CColor(kBlack)));
  EXPECT_EQ(Px(oval.image, 0, 0), kWhite);
  EXPECT_EQ(Px(oval.image, 10, 0), kBlack);
  EXPECT_EQ(Px(oval.image, 0, 10), kBlack);
  EXPECT_EQ(Px(oval.image, 19, 10), kBlack);
  EXPECT_EQ(Px(oval.image, 19, 19), kWhite);
  // Symmetric about both axes.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      ASSERT_EQ(Px(oval.image, x, y), Px(oval.image, 19 - x, 19 - y)) << x << "," << y;
}

TEST(DrawingPort, OriginClipAndSixteenBitCoordinates) {
  Canvas canvas;
  CImage& im = canvas.image;
  im.SetClipRegion(CRegion(CRectL(0, 0, 50, 64)));
  // Moving the origin renames the pixels without moving the clip. The clip still covers the same
  // 50 columns, now reported as 100 to 150.
  im.SetOrigin(CPointL(100, 0));
  CRegion clip;
  im.GetClipRegion(clip);
  EXPECT_EQ(clip.GetBounds(), CRectL(100, 0, 150, 64));
  CRectL bounds;
  im.GetBounds(bounds);
  EXPECT_EQ(bounds, CRectL(100, 0, 164, 64));
  // Port bounds start at zero whatever the origin is, while GetBounds follows the origin.
  im.GetPortBounds(bounds);
  EXPECT_EQ(bounds, CRectL(0, 0, 64, 64));
  // The clip is meant in the coordinates of the new origin. If it were applied while the origin
  // was still 100, it would come back shifted by the change.
  im.SetOriginAndClip(CPointL(0, 0), CRegion(CRectL(5, 5, 6, 6)));
  im.GetClipRegion(clip);
  EXPECT_EQ(clip.GetBounds(), CRectL(5, 5, 6, 6));
  im.FillRect(CRectL(0, 0, 64, 64), CBrush(CColor(kBlack)));
  EXPECT_EQ(canvas.Painted(), RectPixels(5, 5, 6, 6));
  // Opens the clip to the image again. Under the one-pixel clip set above, the next fill would
  // show nothing.
  im.ClipAll();
  // 70000 reaches the port as 4464: a rectangle from 70000 to 70010 lies
  // outside, one from 65536 + 2 at 2.
  im.FillRect(CRectL(65536 + 2, 0, 65536 + 4, 1), CBrush(CColor(kRed)));
  EXPECT_EQ(Px(im, 2, 0), kRed);
  EXPECT_EQ(Px(im, 3, 0), kRed);
  EXPECT_EQ(Px(im, 4, 0), kWhite);
}

TEST(DrawingPort, ThemeFramesStayWithinTheirOutset) {
  // The sizes below hold for this appearance, so the test stops here without it.
  ASSERT_TRUE(GAquaAppearance());
  EXPECT_EQ(ThemeItemSize(7), 4);
  EXPECT_EQ(ThemeFrameSize(kThemeFrame_Focus), CRectL(4, 4, 4, 4));
  EXPECT_EQ(ThemeFrameSize(kThemeFrame_Placard), CRectL(1, 1, 1, 1));
  EXPECT_EQ(ThemeFrameSize(kThemeFrame_ModelessDialog), CRectL(0, 0, 0, 0));
  // A frame number outside the known ones gives an empty rectangle, and an unknown item a size of
  // 0, rather than failing.
  EXPECT_EQ(ThemeFrameSize(static_cast<EThemeFrame>(10)), CRectL());
  EXPECT_EQ(ThemeItemSize(1000), 0);
  const CRectL r(20, 20, 40, 40);
  // With interior true, the rectangle is what the frame surrounds, so it reaches 4 pixels
  // outwards: 20 - 4 = 16 and 40 + 4 = 44. With false, the rectangle is itself the outer limit.
  for (bool interior : {true, false}) {
    Canvas canvas;
    canvas.image.DrawThemeFrame(r, kThemeFrame_Focus, MakeThemeDrawState(true, true, false, false),
                                interior);
    const auto painted = canvas.Painted();
    ASSERT_FALSE(painted.empty());
    const CRectL limit = interior ? CRectL(16, 16, 44, 44) : r;
    // Staying within the limit would also hold for a frame drawn too small, so at least one pixel
    // has to lie on the left edge.
    bool reachesLimit = false;
    for (const auto& [x, y] : painted) {
      EXPECT_TRUE(limit.Contains(CPointL(x, y))) << x << "," << y << " " << interior;
      reachesLimit = reachesLimit || x == limit.left;
    }
    EXPECT_TRUE(reachesLimit) << interior;
  }
  // Inactive ignores pressed and rollover and tells just enabled (0) from disabled (8). When
  // active, disabled wins over pressed and rollover, and pressed wins over rollover, as in the row
  // with all four true, which gives 2.
  struct Case {
    bool active, enabled, pressed, rollover;
    uint32_t state;
  } states[] = {{false, true, true, true, 0}, {false, false, false, false, 8},
                {true, false, true, true, 7}, {true, true, true, true, 2},
                {true, true, false, true, 6}, {true, true, false, false, 1}};
  for (const Case& c : states)
    EXPECT_EQ(MakeThemeDrawState(c.active, c.enabled, c.pressed, c.rollover), c.state);
  // The width goes in steps: 21 gives 19, while 22 gives 22.
  EXPECT_EQ(DropDownButtonWidth(21), 19);
  EXPECT_EQ(DropDownButtonWidth(22), 22);
}

TEST(DrawingPort, DropDownButtonOutsideTheClipDrawsNothing) {
  Canvas canvas;
  CImage& im = canvas.image;
  const CRegion clip(CRectL(0, 0, 10, 10));
  im.SetClipRegion(clip);
  PlotDropDownButton(im, CRectL(40, 40, 60, 62), 1);
  CRegion after;
  // The caller's clip has to come back unchanged, whatever the call did with it meanwhile.
  im.GetClipRegion(after);
  EXPECT_EQ(after.GetBounds(), CRectL(0, 0, 10, 10));
  EXPECT_TRUE(canvas.Painted().empty());
  im.ClipAll();
  PlotDropDownButton(im, CRectL(30, 10, 50, 32), 1);
  for (const auto& [x, y] : canvas.Painted())
    EXPECT_TRUE(CRectL(30, 10, 50, 32).Contains(CPointL(x, y))) << x << "," << y;
  // The loop above passes on an empty set, so this makes sure that something was drawn.
  EXPECT_FALSE(canvas.Painted().empty());
}

TEST(DrawingPort, PixmapsDrawThroughTheDisplayImages) {
  Canvas canvas;
  CImage& im = canvas.image;
  // Planes follow one another, here 2 x 2 = 4 bytes each, which is why the loop writes at plane *
  // 4 + i.
  CMemoryPixmap rgb(8, 2, 2, 3, 1);
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < 4; ++i)
      rgb.Base()[plane * 4 + i] = plane == 0 ? 255 : 0; // red
  // A source without width draws nothing, and neither does a pixmap of five planes below. One
  // check covers both.
  im.DrawPixmap(rgb, CRectL(0, 0, 0, 2), CRectL(0, 0, 4, 4));
  CMemoryPixmap five(8, 2, 2, 5, 1);
  im.DrawPixmap(five, CRectL(0, 0, 2, 2), CRectL(0, 0, 4, 4));
  EXPECT_TRUE(canvas.Painted().empty());
  // Each source pixel is doubled both ways, so 2 x 2 fills exactly 4 x 4.
  im.DrawPixmap(rgb, CRectL(0, 0, 2, 2), CRectL(10, 10, 14, 14));
  EXPECT_EQ(canvas.Painted(), RectPixels(10, 10, 14, 14));
  EXPECT_EQ(Px(im, 13, 13), kRed);
  // Grey with alpha: the alpha plane is the mask.
  CMemoryPixmap ga(8, 2, 1, 2, 1);
  ga.Base()[0] = 0;
  ga.Base()[1] = 0; // black
  ga.Base()[2] = 255;
  ga.Base()[3] = 0; // opaque, then clear
  // Both pixels are black in the grey plane. Just the first is opaque; under the second, the white
  // canvas remains.
  im.DrawPixmap(ga, CRectL(0, 0, 2, 1), CRectL(20, 20, 22, 21));
  EXPECT_EQ(Px(im, 20, 20), kBlack);
  EXPECT_EQ(Px(im, 21, 20), kWhite);
  // A brush through the last plane as a mask, and through its inverse.
  CMemoryPixmap mask(8, 2, 1, 1, 1);
  mask.Base()[0] = 255;
  mask.Base()[1] = 0;
  // Mask value 255 lets the brush through and 0 holds it back. With the last argument true, as in
  // the next call, it is the other way round.
  im.FillPixmap(mask, CRectL(0, 0, 2, 1), CRectL(30, 30, 32, 31), CBrush(CColor(kRed)), false);
  EXPECT_EQ(Px(im, 30, 30), kRed);
  EXPECT_EQ(Px(im, 31, 30), kWhite);
  im.FillPixmap(mask, CRectL(0, 0, 2, 1), CRectL(30, 40, 32, 41), CBrush(CColor(kBlue)), true);
  EXPECT_EQ(Px(im, 30, 40), kWhite);
  EXPECT_EQ(Px(im, 31, 40), kBlue);
}

TEST(DrawingPort, AClippedPixmapDrawsTheSamePixelsWithinTheClip) {
  // Each pixel a colour of its own, in three planes.
  CMemoryPixmap rgb(8, 20, 16, 3, 1);
  // The largest values, 19 * 12 = 228 and 15 * 15 = 225, fit in a byte, so no colour repeats. Blue
  // is fixed at 200, so no pixmap pixel can be mistaken for the white canvas.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 20; ++x)
      for (int plane = 0; plane < 3; ++plane)
        rgb.Base()[plane * rgb.GetPlaneBytes() + y * rgb.GetRowBytes() + x] =
            static_cast<uint8_t>(plane == 0   ? x * 12
                                 : plane == 1 ? y * 15
                                              : 200);
  const struct {
    CRectL source, destination;
  } cases[] = {{{0, 0, 20, 16}, {7, 9, 27, 25}},
               {{3, 2, 15, 14}, {20, 30, 32, 42}},
               {{0, 0, 20, 16}, {10, 10, 50, 26}}}; // the last one scaled
  for (const auto& c : cases) {
    Canvas whole, clipped;
    whole.image.DrawPixmap(rgb, c.source, c.destination);
    // The clip cuts the first destination at left and top, the second at right and bottom, and the
    // third at left, right and top.
    const CRectL clip(12, 13, 30, 35);
    clipped.image.SetClipRegion(CRegion(clip));
    clipped.image.DrawPixmap(rgb, c.source, c.destination);
    // Inside the clip the pixels must equal those of the unclipped drawing. Scaling therefore has
    // to be worked out from the full destination, not from the part that is visible.
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x)
        ASSERT_EQ(Px(clipped.image, x, y),
                  clip.Contains(CPointL(x, y)) ? Px(whole.image, x, y) : kWhite)
            << x << ", " << y;
  }
}

TEST(DrawingPort, ScrollMovesPixelsAndReportsTheExposedArea) {
  Canvas canvas;
  CImage& im = canvas.image;
  im.FillRect(CRectL(0, 0, 64, 1), CBrush(CColor(kRed)));
  CRegion update;
  // Everything moves down by 10 rows, so the red line of row 0 arrives at row 10 and the top 10
  // rows are reported for redrawing.
  im.Scroll(CRectL(0, 0, 64, 64), 0, 10, update);
  EXPECT_EQ(update.GetBounds(), CRectL(0, 0, 64, 10));
  EXPECT_EQ(Px(im, 5, 10), kRed);
  EXPECT_EQ(Px(im, 5, 0), kRed); // exposed pixels are left for the caller
}

TEST(Brushes, SharingCopiesOnChange) {
  CBrush a{CColor(kRed)};
  CBrush b(a);
  EXPECT_TRUE(a.SharesData(b));
  // Changing a shared brush first gives it data of its own, so a keeps its red and its count falls
  // back to 1.
  b.SetForeground(CColor(kBlue));
  EXPECT_FALSE(a.SharesData(b));
  EXPECT_EQ(a.Data().foreground, CColor(kRed));
  EXPECT_EQ(b.Data().foreground, CColor(kBlue));
  EXPECT_EQ(a.Data().refCount, 1u);
  // Self-assignment must not release the only reference before taking it again.
  a = a;
  EXPECT_EQ(a.Data().refCount, 1u);
  // A height of -1 takes the width, whereas 0, as in the next pen, is kept as 0.
  CPen p(a, 2, -1);
  EXPECT_EQ(p.Width(), 2);
  EXPECT_EQ(p.Height(), 2);
  CPen q(3, 0, kDrawMode_Copy);
  EXPECT_EQ(q.Height(), 0);
  EXPECT_EQ(OSDrawMode(kDrawMode_Xor), plat::patXor);
  EXPECT_EQ(OSDrawMode(static_cast<EDrawMode>(9)), plat::patCopy);
  plat::Pattern pat;
  // The eight rows come from the two words in order, high byte first.
  CTexture(0x01020304u, 0x05060708u).GetOSTexture(pat);
  EXPECT_EQ(pat.pat, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  plat::RGBColor c;
  // The top byte is not part of the colour. Each 8-bit channel is repeated to fill 16 bits: 80
  // becomes 8080, and FF becomes the full FFFF.
  CColor(0xFF80FF01u).GetOSColor(c);
  EXPECT_EQ(c, (plat::RGBColor{0x8080, 0xFFFF, 0x0101}));
}

TEST(ImagePorts, BoundsDevicesAndTables) {
  {
    CImage image(kRGBImage, 32, 30, 40);
    image.SetOrigin(CPointL(10, 20));
    CRectL r;
    image.GetPortBounds(r);
    EXPECT_EQ(r, CRectL(0, 0, 30, 40));
    image.GetBounds(r);
    EXPECT_EQ(r, CRectL(10, 20, 40, 60));
  }
  // Other images in the process may already be using this device, so the counts are compared with
  // what was there before.
  const uint32_t base = CImagePort::SharedDeviceUses(kRGBImage, 32);
  void* device = nullptr;
  {
    auto first = std::make_unique<CImage>(kRGBImage, 32, 4, 4);
    CImage second(kRGBImage, 32, 4, 4);
    EXPECT_EQ(first->GetOSDevice(), second.GetOSDevice());
    EXPECT_EQ(CImagePort::SharedDeviceUses(kRGBImage, 32), base + 2);
    // Destroying one image must leave the shared device alive for the other. The count returns to
    // its start once the second is gone too.
    first.reset();
    EXPECT_EQ(CImagePort::SharedDeviceUses(kRGBImage, 32), base + 1);
    device = second.GetOSDevice();
    EXPECT_NE(device, nullptr);
  }
  EXPECT_EQ(CImagePort::SharedDeviceUses(kRGBImage, 32), base);
  // Two bits make four greys from white to black, in equal steps of 5555.
  CImagePort gray(kGrayImage, 2);
  ASSERT_NE(gray.ColorTable(), nullptr);
  std::vector<uint16_t> reds;
  for (const plat::RGBColor& c : *gray.ColorTable())
    reds.push_back(c.red);
  EXPECT_EQ(reds, (std::vector<uint16_t>{0xFFFF, 0xAAAA, 0x5555, 0x0000}));
  // A 16-bit image has its device but draws nothing into its pixmap.
  CImage deep16(kRGBImage, 16, 4, 4);
  EXPECT_NE(deep16.GetOSDevice(), nullptr);
  deep16.FillRect(CRectL(0, 0, 4, 4), CBrush(CColor(kRed)));
  EXPECT_EQ(Px(deep16, 0, 0), 0u);
  CImagePort odd(kRGBImage, 8);
  EXPECT_EQ(odd.GetOSDevice(), nullptr);
  // Starts out non-empty, so the check shows that GetBounds really writes an empty rectangle for a
  // port without a device.
  CRectL r(1, 1, 2, 2);
  odd.SetBounds(CRectL(0, 0, 10, 10));
  odd.GetBounds(r);
  EXPECT_EQ(r, CRectL());
  // Blend entries.
  const CBlendTable* blend = CBlendTable::Get(true);
  // Entries are the product divided by 255 and rounded to nearest: 1 * 127 is just under a half
  // and gives 0, 1 * 128 just over and gives 1.
  EXPECT_EQ(blend->At(128, 255), 128);
  EXPECT_EQ(blend->At(1, 127), 0);
  EXPECT_EQ(blend->At(1, 128), 1);
}

TEST(ImagePorts, DisplayImagesGrowAndNeverShrink) {
  // The display image keeps its size between uses, so an earlier test could have left it larger
  // than the first row expects.
  CDrawTools::Reset();
  // Width and height grow separately. 10 x 10 gets the least size of 128; 300 wide gives 304 while
  // the height stays; 400 high gives 404 while the width stays; 20 x 20 changes nothing.
  struct Case {
    CRectL rect;
    int32_t width, height;
  } cases[] = {{{0, 0, 10, 10}, 128, 128},
               {{5, 5, 305, 55}, 304, 128},
               {{-3, 0, 197, 400}, 304, 404},
               {{7, 9, 27, 29}, 304, 404}};
  for (const Case& c : cases) {
    CImage& image = CDrawTools::RGBDisplayImage(c.rect);
    CRectL b;
    image.GetBounds(b);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    // The image takes on the rectangle's own coordinates and is clipped to it, so a caller draws
    // where it would on the real port, and the surplus size stays out of reach.
    EXPECT_EQ(b.TopLeft(), c.rect.TopLeft());
    CRegion clip;
    image.GetClipRegion(clip);
    EXPECT_EQ(clip.GetBounds(), c.rect);
  }
  // Accessors keep one object; copies share the data.
  CDrawTools* tools = CDrawTools::Get(true);
  EXPECT_EQ(tools->GetBrush(Brush_White), tools->GetBrush(Brush_White));
  // Two different identifiers may lead to the same brush data.
  EXPECT_TRUE(tools->GetBrush(Brush_WindowContent)->SharesData(*tools->GetBrush(Brush_3DContent)));
  const CBrush* before = tools->GetBrush(Brush_Black);
  (void)before;
  CDrawTools::Reset();
  EXPECT_EQ(CDrawTools::Get(true)->Color(Color_3DSelect)->Value(), 0x5075D4u);
}

namespace {

// A window port over a backing image of 400 x 300 whose drawing origin is
// (-20, -10), shown at global (100, 200).
class TestWindowPort : public CWindowPort {
public:
  TestWindowPort() : fPixels(400 * 300 * 4, 0xFF), fPort(plat::CreateNewPort()) {
    // Rows are 400 * 4 = 1600 bytes. The platform's rectangle goes top, left, bottom, right, and
    // its points vertical first, so {200, 100} below is global (100, 200).
    plat::SetPortPixels(fPort, fPixels.data(), 1600, 32, plat::Rect{-10, -20, 290, 380});
    plat::SetPortGlobalOrigin(fPort, plat::Point{200, 100});
  }
  // The body runs before the members are destroyed, so the port is gone before the pixels it
  // points to are freed.
  ~TestWindowPort() override { plat::DisposePort(fPort); }
  plat::CGrafPtr GetOSPort() const override { return fPort; }
  void* GetOSWindow() const override { return nullptr; }

private:
  std::vector<uint8_t> fPixels;
  plat::CGrafPtr fPort;
};

} // namespace

TEST(WindowPorts, BoundsAndGlobalCoordinates) {
  TestWindowPort port;
  CRectL r;
  port.GetPortBounds(r);
  EXPECT_EQ(r, CRectL(0, 0, 400, 300));
  port.GetDrawBounds(r);
  EXPECT_EQ(r, CRectL(-20, -10, 380, 290));
  EXPECT_EQ(port.GetOrigin(), CPointL(-20, -10));
  EXPECT_EQ(port.GetGlobalOrigin(), CPointL(100, 200));
  // Global origin minus drawing origin: 100 + 20 = 120 and 200 + 10 = 210. GlobalToDraw subtracts
  // this, taking (130, 220) to (10, 10).
  EXPECT_EQ(port.DrawToGlobalOffset(), CPointL(120, 210));
  CPointL p(130, 220);
  port.GlobalToDraw(p);
  EXPECT_EQ(p, CPointL(10, 10));
  port.GetGlobalBounds(r);
  EXPECT_EQ(r, CRectL(100, 200, 500, 500));
  CRegion visible;
  port.GetVisibleRegion(visible);
  // The visible region starts at zero like the port bounds, not at the drawing origin.
  EXPECT_EQ(visible.GetBounds(), CRectL(0, 0, 400, 300));
  // Drawing lands at the drawing coordinates.
  port.FillRect(CRectL(-20, -10, -19, -9), CBrush(CColor(kRed)));
  EXPECT_EQ(Px(port, -20, -10), kRed);
  // A scroll wholly outside the clip scrolls nothing.
  port.SetClipRegion(CRegion(CRectL(0, 0, 50, 50)));
  // Filled beforehand, so the check below shows that Scroll clears the region even when it moves
  // nothing.
  CRegion update(CRectL(1, 1, 2, 2));
  port.Scroll(CRectL(100, 100, 200, 200), 0, 5, update);
  EXPECT_TRUE(update.IsEmpty());
  port.FillRect(CRectL(0, 0, 50, 1), CBrush(CColor(kBlue)));
  // The whole port is asked to scroll, but just the clip moves, so the exposed area is 50 wide and
  // 5 high, not the width of the port.
  port.Scroll(CRectL(-20, -10, 380, 290), 0, 5, update);
  EXPECT_EQ(update.GetBounds(), CRectL(0, 0, 50, 5));
  EXPECT_EQ(Px(port, 10, 5), kBlue);
}

TEST(DrawingPort, ThemeButtonsPaintWithinTheirBoundsAndReportMargins) {
  struct Case {
    uint16_t kind;
    ThemeMargins inset;
  } cases[] = {{4, {2, 2, 2, 2}}, {8, {2, 2, 2, 2}}, {5, {6, 2, 20, 2}}, {3, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ThemeButtonInset(c.kind, ThemeButtonDrawInfo()), c.inset) << c.kind;
    // No outset means that a button stays within the rectangle it is given, which the pixel loop
    // then confirms.
    EXPECT_EQ(ThemeButtonOutset(c.kind, ThemeButtonDrawInfo()), ThemeMargins()) << c.kind;
    Canvas canvas;
    const CRectL r(10, 10, 50, 30);
    canvas.image.DrawThemeButton(r, c.kind, 0, 1, 0);
    const auto painted = canvas.Painted();
    // Kind 3 has no inset and paints nothing; the other kinds have to paint.
    EXPECT_EQ(painted.empty(), c.kind == 3) << c.kind;
    for (const auto& [x, y] : painted)
      EXPECT_TRUE(r.Contains(CPointL(x, y))) << c.kind << ": " << x << "," << y;
  }
}

TEST(Brushes, ColourPatternsPaintTheirPixelsAndComeBackWithTheDrawState) {
  const CPattern face(25000);
  ASSERT_NE(face.OSPattern(), nullptr);
  EXPECT_EQ(face.Width(), 8);
  EXPECT_EQ(face.Height(), 8);
  CPattern copy(face);
  // Copying makes a platform pattern of its own, and assigning the copy to itself must not lose
  // it.
  EXPECT_NE(copy.OSPattern(), face.OSPattern());
  copy = copy;
  EXPECT_NE(copy.OSPattern(), nullptr);
  // An identifier without a pattern throws instead of giving an empty pattern.
  EXPECT_THROW(CPattern(4242), CException);
  Canvas canvas;
  CImage& im = canvas.image;
  const CBrush brush(face);
  im.FillRect(CRectL(0, 0, 8, 8), brush);
  // Pixels are stored row by row, eight to a row, so index 8 begins row 1.
  const uint32_t row0 = face.OSPattern()->pixels[0], row1 = face.OSPattern()->pixels[8];
  EXPECT_EQ(Px(im, 3, 0), row0);
  EXPECT_EQ(Px(im, 3, 1), row1);
  // A copy of the brush that changes colour leaves the pattern to the first.
  CBrush changed(brush);
  // The change separates the two brushes, so the first keeps its platform pattern.
  changed.SetForeground(CColor(kRed));
  EXPECT_NE(changed.Data().osColorPattern, brush.Data().osColorPattern);
  // Erasing with a pattern brush paints the pattern.
  im.EraseRect(CRectL(8, 0, 16, 8), brush);
  EXPECT_EQ(Px(im, 9, 1), row1);
  // The draw state brings back the pen and colours.
  CDrawState state;
  im.SetPen(CPen(CColor(kBlue), 3, -1));
  im.GetDrawState(state);
  im.SetPen(CPen(CColor(kRed), 1, -1));
  im.SetDrawState(state);
  // Draws through the platform directly, so what counts is the pen and colour restored in the port
  // itself. The platform hangs the pen below and to the right of the point: 3 pixels from 30 cover
  // 30 to 32, with none of DrawLine's centring.
  plat::MoveTo(im.GetOSPort(), 30, 30);
  plat::LineTo(im.GetOSPort(), 30, 30);
  EXPECT_EQ(Px(im, 32, 32), kBlue);
  EXPECT_EQ(Px(im, 33, 33), kWhite);
  const CPattern dim(25001);
  EXPECT_NE(dim.OSPattern()->pixels[0], row0);
}

TEST(ToolSets, FoundByIdentifierFromTheHead) {
  EXPECT_EQ(CToolSet::FindSet(kTool_DefaultSet), nullptr);
  // Building a set is enough to make it findable, through its base class; the test does not
  // register anything.
  struct Set : CToolSet {
    explicit Set(CObjID id) : fID(id) {}
    CObjID GetID() const override { return fID; }
    CObjID fID;
  };
  {
    Set a(kTool_DefaultSet), b(CObjID(7u)), c(kTool_DefaultSet);
    // Sets a and c have the same identifier. The search begins with the newest, so c hides a.
    EXPECT_EQ(CToolSet::FindSet(kTool_DefaultSet), &c);
    EXPECT_EQ(CToolSet::FindSet(CObjID(7u)), &b);
    EXPECT_EQ(CToolSet::FindSet(CObjID(8u)), nullptr);
  }
  // Leaving the block destroyed the sets, and each must have left the list, or the search would
  // reach dead objects.
  EXPECT_EQ(CToolSet::FindSet(kTool_DefaultSet), nullptr);
}
