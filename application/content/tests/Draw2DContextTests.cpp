// The 2D drawing context: exact pixels of its geometry, the program's
// alignment and truncation rules, the message box's fit, and pictures that
// cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "application/content/BrowserCell.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ToolbarButtonGraphic.h"
#include "application/shell/PPreferences.h"
#include "formats/pixels/Pixels.h"
#include "platform/cg/PlatCG.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CImagePort.h"
#include "framework/support/CException.h"
#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Checks the 2D drawing context by drawing into small offscreen bitmaps and reading their memory
// back. Many tests draw the same thing in two ways, once through the call under test and once
// through simpler calls, and require equal bytes. Others look at single pixels, at measured text
// widths or at the errors raised for impossible sizes. The fixture starts the event loop once for
// the suite and supplies the byte reader, the blank check and a basic text style. The toolbar
// button tests stand apart from it and read their pixels from an image port.
class Draw2D : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }

  static std::vector<uint8_t> Pixels(const Draw2DContext& c, Draw2DContext& mutableC) {
    (void)c;
    // The length is the row size times the height, so any padding at the end of the rows is
    // compared as well.
    const uint8_t* data = mutableC.GetBitmapData();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(mutableC.GetBytesPerRow()) *
                                                 mutableC.GetBitmapHeight());
  }
  static std::vector<uint8_t> Bytes(Draw2DContext& c) { return Pixels(c, c); }
  // Blank means that every byte is zero, alpha included. Opaque black does not count as blank,
  // since its alpha is set.
  static bool Blank(Draw2DContext& c) {
    for (uint8_t b : Bytes(c))
      if (b != 0)
        return false;
    return true;
  }
  // Builds black, opaque text in the interface font; tests vary the horizontal alignment code, and
  // change the colour or font on their own copy.
  static TextStyle Style(int32_t hAlign) {
    TextStyle style;
    // If the tools have no interface font, the style keeps the font it was constructed with.
    if (const Tarvo::CFont* f = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UI))
      style.font = *f;
    style.hAlign = hAlign;
    style.vAlign = 2;
    style.color = 0xFF000000;
    return style;
  }
};

TEST_F(Draw2D, RoundRectsOfRadiusZeroAreRects) {
  // An ordinary rectangle, a single pixel and a larger one away from the corner, so that the
  // smallest outline is covered too.
  for (const CRectL r : {CRectL(3, 4, 20, 15), CRectL(0, 0, 1, 1), CRectL(10, 2, 31, 29)}) {
    Draw2DContext a(Draw2DContext::kBitmapARGB, 32, 32), b(Draw2DContext::kBitmapARGB, 32, 32);
    for (Draw2DContext* c : {&a, &b}) {
      c->SetFillColor(0.2f, 0.4f, 0.6f, 1);
      c->SetStrokeColor(1, 0, 0, 1);
    }
    a.FillRoundRect(r, 0);
    a.StrokeRoundRect(r, 0);
    // Fill and outline follow in the same order as for the first bitmap, because the outline
    // partly covers the fill.
    b.FillRect(r);
    b.StrokeRect(r);
    EXPECT_EQ(Bytes(a), Bytes(b));
    // A plain rectangle covers exactly its pixels.
    Draw2DContext c(Draw2DContext::kBitmapARGB, 32, 32);
    c.SetFillColor(1, 1, 1, 1);
    c.FillRect(r);
    // Indexing with y * 32 + x relies on rows of exactly 32 words without padding.
    const auto* words = reinterpret_cast<const uint32_t*>(c.GetBitmapData());
    // Left and top belong to the rectangle, right and bottom do not: (3, 4, 20, 15) covers x 3 to
    // 19 and y 4 to 14, which is 17 by 11 pixels.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(words[y * 32 + x], (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                                         ? 0xFFFFFFFFu
                                         : 0u);
  }
}

TEST_F(Draw2D, BoxFillsFollowTheirColoursAndFlags) {
  // A style left as constructed has both colours transparent.
  BoxStyle clear;
  Draw2DContext none(Draw2DContext::kBitmapARGB, 20, 20);
  none.DrawBox(CRectL(2, 2, 18, 18), clear);
  EXPECT_TRUE(Blank(none)) << "two transparent colours fill nothing";

  BoxStyle solid;
  solid.topColor = 0xFF336699;
  // Differs from the top colour on purpose: with flags 0 it must not show up anywhere, not even in
  // the last pixel.
  solid.bottomColor = 0xFF000000;
  Draw2DContext flat(Draw2DContext::kBitmapARGB, 20, 20);
  flat.DrawBox(CRectL(0, 0, 20, 20), solid);
  const auto* words = reinterpret_cast<const uint32_t*>(flat.GetBitmapData());
  EXPECT_EQ(words[0], 0xFF336699u);
  EXPECT_EQ(words[19 * 20 + 19], 0xFF336699u) << "flags 0: the top colour throughout";

  solid.flags = 1;
  Draw2DContext graded(Draw2DContext::kBitmapARGB, 20, 20);
  graded.DrawBox(CRectL(0, 0, 20, 20), solid);
  words = reinterpret_cast<const uint32_t*>(graded.GetBitmapData());
  // The lowest byte is blue. It starts near 0x99 in the first row and falls towards 0 in the last,
  // whose first pixel is word 19 * 20.
  EXPECT_GT(words[0] & 0xFF, words[19 * 20] & 0xFF) << "a gradient darkens downwards";
}

// A plain box of whole pixels fills as a traced rectangle does, opaque or
// not, on any target.
TEST_F(Draw2D, PlainBoxesFillAsTracedRectangles) {
  // Two bitmap kinds with three colours, one opaque, one about half transparent and one almost
  // invisible, where rounding differences in the blending would show first.
  for (const int32_t kind : {Draw2DContext::kBitmapXRGB, Draw2DContext::kBitmapARGB})
    for (const uint32_t colour : {0xFF336699u, 0x80FF2010u, 0x0AFFFFFFu}) {
      Draw2DContext boxed(kind, 24, 16), traced(kind, 24, 16);
      for (Draw2DContext* c : {&boxed, &traced}) {
        auto* words = reinterpret_cast<uint32_t*>(c->GetBitmapData());
        // Gives the pixels varied opaque colours, so that blending is compared over many
        // backgrounds. Word 1, for example, is 0xFF01F3A7.
        for (int i = 0; i < 24 * 16; ++i)
          words[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x01F3A7u & 0xFFFFFF);
        // Together with the box below this moves the edges off the bitmap: x runs from -1 to 21
        // and y from 3 to 31 on a 24 by 16 target, so the clipping is compared as well.
        c->Translate(2, 1);
      }
      BoxStyle box;
      box.topColor = box.bottomColor = colour;
      boxed.DrawBox(CRectL(-3, 2, 19, 30), box);
      plat::cg::Context& cg = *traced.GetCGContext();
      // The colour is split into parts from 0 to 1, not premultiplied: 0x80FF2010 gives red 1,
      // green 32/255, blue 16/255 and alpha 128/255.
      cg.SetRGBFillColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                         (colour & 0xFF) / 255.0f, (colour >> 24) / 255.0f);
      cg.BeginPath();
      // Takes an origin and a size where the box takes edges: 19 - (-3) is 22 and 30 - 2 is 28.
      cg.AddRect({-3, 2, 22, 28});
      cg.FillPath();
      EXPECT_EQ(Bytes(boxed), Bytes(traced)) << kind << " " << std::hex << colour;
    }
}

TEST_F(Draw2D, TextMeasuresAndAligns) {
  Draw2DContext c(Draw2DContext::kBitmapARGB, 100, 30);
  const TextStyle style = Style(2);
  EXPECT_EQ(c.GetTextWidth(CString(), style.font, true), 0);
  // The last argument adds a margin of 2 to the width; the empty text above gets none.
  EXPECT_EQ(c.GetTextWidth(CString("Wide"), style.font, true),
            c.GetTextWidth(CString("Wide"), style.font, false) + 2);
  // Widths measured before are those of their own font and text.
  const Tarvo::CFont small(0, 10, 0), large(0, 20, 0);
  // The second round asks for the same widths after the other font and the longer text were
  // measured, so a remembered width returned for the wrong font or text would fail.
  for (int round = 0; round < 2; ++round) {
    const int32_t w = c.GetTextWidth(CString("WWWW"), small, false);
    EXPECT_GT(w, 0);
    EXPECT_GT(c.GetTextWidth(CString("WWWW"), large, false), w) << "round " << round;
    EXPECT_GT(c.GetTextWidth(CString("WWWWW"), small, false), w) << "round " << round;
  }
  Tarvo::CPointL size;
  // The limits are 40 by 20. With the margin asked for, as in the second call, the result may
  // exceed each of them by 2.
  c.MeasureText(CString("a long text that wraps over several lines"), 40, 20, style.font, size, false);
  EXPECT_LE(size.x, 40);
  EXPECT_LE(size.y, 20);
  c.MeasureText(CString("a long text that wraps"), 40, 20, style.font, size, true);
  EXPECT_LE(size.x, 42);
  EXPECT_LE(size.y, 22);

  // The same word in three bitmaps that differ only in the alignment code.
  Draw2DContext two(Draw2DContext::kBitmapARGB, 100, 30), four(Draw2DContext::kBitmapARGB, 100, 30),
      left(Draw2DContext::kBitmapARGB, 100, 30);
  two.DrawStyledText(CString("Mid"), CRectL(0, 0, 100, 30), Style(2));
  four.DrawStyledText(CString("Mid"), CRectL(0, 0, 100, 30), Style(4));
  left.DrawStyledText(CString("Mid"), CRectL(0, 0, 100, 30), Style(0));
  // Without this check, the comparison below would also hold for two bitmaps on which nothing was
  // drawn.
  EXPECT_FALSE(Blank(two));
  EXPECT_EQ(Bytes(two), Bytes(four)) << "code 4 centres like 2";
  EXPECT_NE(Bytes(two), Bytes(left));
}

// A theme's font drawn with a style of its own (italic, bold, underlined)
// shows that style: the same text draws otherwise than in the plain font.
TEST_F(Draw2D, AStyleSetOnAThemesFontIsDrawn) {
  const TextStyle plain = Style(0);
  // Draws into a fresh bitmap each time, so nothing remains from the style drawn before.
  auto draw = [](const TextStyle& style) {
    Draw2DContext c(Draw2DContext::kBitmapARGB, 100, 30);
    c.DrawStyledText(CString("Quay"), CRectL(0, 0, 100, 30), style);
    return Bytes(c);
  };
  const std::vector<uint8_t> upright = draw(plain);
  for (const unsigned long face : {Tarvo::kStyle_Italic, Tarvo::kStyle_Bold, Tarvo::kStyle_Underline}) {
    // A copy, so the styles do not add up from one turn to the next.
    TextStyle styled = plain;
    styled.font.SetStyle(Tarvo::CFlags<unsigned long>(face));
    EXPECT_TRUE(draw(styled) != upright) << "style " << face << " draws as the plain font";
  }
  // Clearing the style gives the theme's face back.
  TextStyle cleared = plain;
  // Italic is set and taken away again on the same font, so the result depends on the clearing and
  // not on a font that was never touched.
  cleared.font.SetStyle(Tarvo::CFlags<unsigned long>(Tarvo::kStyle_Italic));
  cleared.font.SetStyle(Tarvo::CFlags<unsigned long>(0));
  EXPECT_TRUE(draw(cleared) == upright) << "the cleared style does not draw as the plain font";
}

TEST_F(Draw2D, CaptionsOfNoTextOrNoRoomDrawNothingAndTheStyleColourSplitsByBytes) {
  TextStyle style = Style(0);
  // The first rectangle has room and gets the empty text. The others have no width, no height, or
  // edges in reverse order, and get a real caption.
  for (const CRectL rect : {CRectL(0, 0, 60, 20), CRectL(5, 5, 5, 20), CRectL(5, 5, 60, 5),
                            CRectL(60, 20, 0, 0)}) {
    // Only the first rectangle is 60 wide: the others measure 0, 55 and -60.
    const CString text(rect.Width() == 60 ? "" : "Caption");
    Draw2DContext c(Draw2DContext::kBitmapARGB, 60, 20);
    c.DrawStyledText(text, rect, style);
    EXPECT_TRUE(Blank(c)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
  // Starts at 7 by 7 to show that the size is really written, and that an empty text gets no
  // margin although one is asked for.
  Tarvo::CPointL size(7, 7);
  Draw2DContext measuring(Draw2DContext::kBitmapARGB, 4, 4);
  measuring.MeasureText(CString(), 100, 100, style.font, size, true);
  EXPECT_EQ(size, Tarvo::CPointL(0, 0));

  // 0x80FF0000: red 255, green and blue 0, alpha 128 (premultiplied in
  // the bitmap: a fully covered pixel reads 0x80800000).
  style.color = 0x80FF0000;
  Draw2DContext red(Draw2DContext::kBitmapARGB, 60, 20);
  // The upright strokes of the letter H are broad enough to cover some pixels fully; the highest
  // alpha is read from those.
  red.DrawStyledText(CString("HHHH"), CRectL(0, 0, 60, 20), style);
  const auto* words = reinterpret_cast<const uint32_t*>(red.GetBitmapData());
  uint32_t alpha = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    const uint32_t w = words[i];
    EXPECT_EQ(w & 0xFFFF, 0u) << "no green or blue";
    // In premultiplied form red equals alpha here; the 1 allows for rounding at the edges of the
    // letters.
    EXPECT_LE(((w >> 16) & 0xFF), (w >> 24) + 1) << "red never above its alpha";
    alpha = std::max(alpha, w >> 24);
  }
  // The style's alpha of 128 is the most a pixel can reach, and it is reached where the letter
  // covers the pixel.
  EXPECT_NEAR(static_cast<int>(alpha), 128, 1);
}

TEST_F(Draw2D, MiddleTruncationKeepsBothEnds) {
  Draw2DContext c(Draw2DContext::kBitmapARGB, 10, 10);
  const TextStyle style = Style(0);
  // The ellipsis is looked up as the program does it, so the test holds whatever characters it
  // turns out to be.
  const CString ellipsis = CString("$$$/Tarvo/Ellipsis=...").ConvertZString();

  CString fits("short");
  // The text is changed in place. A text that fits comes back as it was.
  c.TruncateTextMiddle(fits, CRectL(0, 0, 500, 20), style);
  EXPECT_EQ(fits.UTF8String(), "short");

  const std::string original = "IMG_20240613_holiday_beach_sunset_final.jpg";
  CString text(original.c_str());
  c.TruncateTextMiddle(text, CRectL(0, 0, 120, 20), style);
  const std::string out = text.UTF8String();
  const std::string dots = ellipsis.UTF8String();
  // Splits the result around the ellipsis, so both remaining pieces can be compared with the
  // original.
  const size_t at = out.find(dots);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string head = out.substr(0, at), tail = out.substr(at + dots.size());
  EXPECT_EQ(original.compare(0, head.size(), head), 0);
  EXPECT_EQ(original.compare(original.size() - tail.size(), tail.size(), tail), 0);
  // The original has 43 characters, and at least one must have gone to make room for the ellipsis.
  EXPECT_LE(head.size() + tail.size(), original.size() - 1);
  // When the kept characters cannot be shared evenly, the front must not get the smaller part.
  EXPECT_GE(head.size(), tail.size());
  EXPECT_LE(c.GetTextWidth(text, style.font, false), 120);

  CString none("impossible");
  c.TruncateTextMiddle(none, CRectL(0, 0, 2, 20), style);
  EXPECT_TRUE(none.IsEmpty()) << "not even the ellipsis fits";
}

TEST_F(Draw2D, AShortenedNameKeepsItsSuffixAndUsesTheLinesItIsGiven) {
  Draw2DContext c(Draw2DContext::kBitmapARGB, 10, 10);
  const TextStyle style = Style(0);
  const std::string dots = CString("$$$/Tarvo/Ellipsis=...").ConvertZString().UTF8String();
  const CString name("IMG_20240613_holiday_beach_sunset_final"), suffix(".jpg");
  // Name and suffix are passed separately, so the shortening can take characters from the name
  // alone.
  auto fit = [&](int32_t width, int32_t lines) {
    return BrowserCell::FitTextWithMiddleEllipsis(c, name, suffix, style.font, width, lines)
        .UTF8String();
  };
  const std::string one = fit(120, 1);
  ASSERT_NE(one.find(dots), std::string::npos) << one;
  EXPECT_EQ(one.substr(one.size() - 4), ".jpg") << one;
  EXPECT_EQ(one.compare(0, 3, "IMG"), 0) << one;
  // Of the 120 pixels the text may use 118; the function keeps a margin of 2.
  EXPECT_LE(c.GetTextWidth(CString(one.c_str()), style.font, false), 118);
  EXPECT_GT(fit(120, 3).size(), one.size()) << "three lines keep more of the name";
  EXPECT_EQ(fit(2000, 1), name.UTF8String() + ".jpg") << "a name that fits stays whole";
  // The width is that of the ellipsis and suffix plus 3. After the margin of 2 a single pixel is
  // left, too little for a character of the name.
  const std::string tiny = fit(c.GetTextWidth(CString((dots + ".jpg").c_str()), style.font, false) + 3, 1);
  EXPECT_EQ(tiny, dots + ".jpg") << "no character fits: the ellipsis and the suffix";
}

TEST_F(Draw2D, MessageBoxDrawsOnlyWhereItsTextFits) {
  const CString text("No items to display");
  Draw2DContext wide(Draw2DContext::kBitmapARGB, 300, 100);
  // This form takes a second line of text; the narrow case below uses the form with one.
  wide.DrawMessageBox(text, CString("3 items hidden"), CRectL(0, 0, 300, 100), true);
  EXPECT_FALSE(Blank(wide));
  TextStyle small = Style(2);
  // The box may fall back to a font 2 smaller, so the limit is measured with that font.
  AdjustThemeFontSize(small.font, -2);
  const int32_t smallWidth = wide.GetTextWidth(text, small.font, false);
  Draw2DContext narrow(Draw2DContext::kBitmapARGB, 300, 100);
  // One pixel short of the text width plus 16, the least at which the message is drawn.
  narrow.DrawMessageBox(text, CRectL(0, 0, smallWidth + 15, 100));
  EXPECT_TRUE(Blank(narrow)) << "narrower than the smaller text + 16";
}

TEST_F(Draw2D, PicturesThatCannotBeMadeThrowMemoryFull) {
  // Four opaque green pixels, used as a picture of 2 by 2 with rows of 8 bytes.
  std::vector<uint32_t> pixels(4, 0xFF00FF00u);
  const auto* data = reinterpret_cast<const uint8_t*>(pixels.data());
  // A width of 0 is refused with an exception; the caller gets no empty picture.
  EXPECT_THROW(Draw2DImage(1, 0, 2, 8, data, true), Tarvo::CSystemError);
  // Two pixels of 4 bytes need rows of 8, and 4 are given.
  EXPECT_THROW(Draw2DImage(1, 2, 2, 4, data, true), Tarvo::CSystemError) << "rows too short";
  Draw2DContext c(Draw2DContext::kBitmapARGB, 4, 4);
  EXPECT_THROW(Draw2DLayer(1, 0.5f, 0, 2, 8, data, c), Tarvo::CSystemError);
  // The same pixels with a proper size are accepted, so the failures above come from the sizes and
  // not from the data.
  Draw2DImage image(1, 2, 2, 8, data, true);
  EXPECT_EQ(image.GetWidth(), 2);
  Draw2DLayer layer(1, 1.0f, 2, 2, 8, data, c);
  EXPECT_TRUE(c.DrawLayer(&layer, CRectL(0, 0, 2, 2)));
  // A null layer is answered with false and draws nothing, which leaves the pixel checked below
  // intact.
  EXPECT_FALSE(c.DrawLayer(nullptr, CRectL(0, 0, 2, 2)));
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(c.GetBitmapData())[0], 0xFF00FF00u);
  // Unlike a picture, a context of width 0 does not throw. It reports itself invalid, has no
  // bitmap memory and returns null for images and pixels.
  Draw2DContext bad(Draw2DContext::kBitmapARGB, 0, 4);
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.GetBitmapData(), nullptr);
  EXPECT_FALSE(bad.MakeImage());
  EXPECT_FALSE(bad.MakePixels());
}

TEST_F(Draw2D, OffscreenBitmapsReadBackAsImagesAndPixels) {
  Draw2DContext c(Draw2DContext::kBitmapARGB, 3, 2);
  c.SetFillColor(1, 0, 0, 1);
  // Colours just the top left pixel, the one both results are read at.
  c.FillRect(CRectL(0, 0, 1, 1));
  const auto image = c.MakeImage();
  ASSERT_TRUE(image);
  // The image gives a pixel as one word with alpha in the highest byte, while the pixels below are
  // read byte by byte in the order alpha, red, green, blue.
  EXPECT_EQ(image->GetImage().PixelAt(0, 0), 0xFFFF0000u);
  const auto pixels = c.MakePixels();
  ASSERT_TRUE(pixels);
  const uint8_t* p = pixels->Base();
  EXPECT_EQ(p[0], 0xFF); // alpha first
  EXPECT_EQ(p[1], 0xFF);
  EXPECT_EQ(p[2], 0x00);
  EXPECT_EQ(p[3], 0x00);
}

TEST(ToolbarButtonGraphic, OnFaceIsGreyNearTheInterfaceBrightness) {
  // For a light interface the face is about 41 levels darker: 214 gives 173, and 0.47, about 120,
  // gives 79. For a dark one it is about 40 levels lighter: 0.3, about 76, gives 117.
  EXPECT_EQ(Tarvo::ToolbarButtonGraphic::OnGrey(214.0f / 255.0f), 173);
  EXPECT_EQ(Tarvo::ToolbarButtonGraphic::OnGrey(0.3f), 117);
  EXPECT_EQ(Tarvo::ToolbarButtonGraphic::OnGrey(0.47f), 79) << "0.47 counts as light";
}

TEST(ToolbarButtonGraphic, OffAndInactiveFacesDrawNothing) {
  Tarvo::CImage image(Tarvo::kRGBImage, 32, 20, 20);
  // A background colour that differs from the button's grey, so any drawing shows.
  image.FillRect(CRectL(0, 0, 20, 20), Tarvo::CBrush(Tarvo::CColor(0x123456)));
  Tarvo::ToolbarButtonGraphic face;
  // Leaves a border of 2 pixels around the button; the last check reads (1, 1) in that border.
  face.fBounds = CRectL(2, 2, 18, 18);
  EXPECT_TRUE(face.TransparentButton());
  auto px = [&](int x, int y) { return plat::GetPixelColor(image.GetOSPort(), int16_t(x), int16_t(y)); };
  face.DrawNormalOff(image);
  face.DrawRolloverOff(image);
  face.DrawInactiveOn(image);
  face.DrawInactiveOff(image);
  // Read after all four calls, so none of them may have touched the middle.
  EXPECT_EQ(px(10, 10), 0x123456u);
  face.DrawPressOff(image);
  // 0xAD is 173 in each channel, the value OnGrey gives for a brightness of 214.
  EXPECT_EQ(px(10, 10), 0xADADADu) << "default brightness 214: grey 173";
  EXPECT_EQ(px(1, 1), 0x123456u);
}

} // namespace

namespace {

TEST_F(Draw2D, RatingGlyphsAndBadgeIconsComeFromTheBuiltInArtwork) {
  // Five glyphs with their gaps fit the 79-pixel rating row.
  Draw2DContext probe(Draw2DContext::kBitmapARGB, 8, 8);
  // Each variant has to fit the row by itself.
  for (int32_t variant : {0, 1}) {
    const int32_t row = probe.GetRatingGlyphsWidth(5, variant);
    EXPECT_GT(row, 0);
    EXPECT_LE(row, 79);
  }
  for (const char* name : {"P_Lock_16x16", "P_Raw_16x16", "P_Cropped_16x16",
                          "P_Link_16x16"}) {
    // The icon is found by name; a width of 16 shows that artwork of the expected size was loaded.
    const Tarvo::CIcon icon(name);
    EXPECT_EQ(icon.Width(), 16) << name;
  }
  // Three stars draw ink; no stars and no dots draw none; dots alone do.
  const CRectL row(0, 0, 100, 20);
  Draw2DContext three(Draw2DContext::kBitmapARGB, 100, 20), none(Draw2DContext::kBitmapARGB, 100, 20),
      dots(Draw2DContext::kBitmapARGB, 100, 20);
  // The three calls differ in the count and in the last flag, which turns on the dots for missing
  // stars.
  three.DrawRatingGlyphs(3, row, 0, false, false, false, false, true, false);
  none.DrawRatingGlyphs(0, row, 0, false, false, false, false, true, false);
  dots.DrawRatingGlyphs(0, row, 0, false, false, false, false, true, true);
  EXPECT_FALSE(Blank(three));
  EXPECT_TRUE(Blank(none));
  EXPECT_FALSE(Blank(dots));
}

// A label's pill is its filled rounded rectangle with its outline over it,
// whatever its shape.
TEST_F(Draw2D, LabelPillsAreFilledAndOutlinedRoundRects) {
  // Shapes from 57 by 14 down to 25 by 1 and 1 by 28, including ones much taller than wide, where
  // half the height is more than half the width.
  for (const CRectL r : {CRectL(3, 4, 60, 18), CRectL(2, 3, 9, 25), CRectL(5, 5, 30, 6),
                         CRectL(4, 2, 5, 30), CRectL(1, 1, 40, 28)}) {
    Draw2DContext pill(Draw2DContext::kBitmapXRGB, 64, 32), shapes(Draw2DContext::kBitmapXRGB, 64, 32);
    for (Draw2DContext* c : {&pill, &shapes}) {
      auto* words = reinterpret_cast<uint32_t*>(c->GetBitmapData());
      // An uneven opaque background, so a pixel blended differently at the rounded edge changes
      // the bytes.
      for (int i = 0; i < 64 * 32; ++i)
        words[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0135B7u & 0xFFFFFF);
      c->Translate(1, 0);
    }
    pill.DrawLabelBadge(CString("Second"), r, false, true);
    // The second label's colours (outline, fill), or the grey of a label
    // that is not known.
    PPreferences* prefs = GetPreferences();
    // There may be no preferences at all, or the label may have another place in them; the pill is
    // then expected in grey.
    const bool known = prefs != nullptr && prefs->FindLabelIndex(CString("Second")) == 2;
    // The first three numbers are the outline's red, green and blue, the last three the fill's.
    const uint8_t c[6] = {139, 141, 69, 246, 247, 50}, grey[6] = {137, 137, 137, 243, 243, 243};
    const uint8_t* shown = known ? c : grey;
    shapes.SetLineWidth(1);
    shapes.SetStrokeColor(shown[0] / 255.0f, shown[1] / 255.0f, shown[2] / 255.0f, 1);
    shapes.SetFillColor(shown[3] / 255.0f, shown[4] / 255.0f, shown[5] / 255.0f, 1);
    // Whole-number division: a height of 14 gives 7, and a height of 1 gives 0, which makes the
    // pill a plain rectangle.
    const int32_t radius = r.Height() / 2;
    // The fill goes first, so that the outline lies over its edge.
    shapes.FillRoundRect(r, radius);
    shapes.StrokeRoundRect(r, radius);
    EXPECT_EQ(Bytes(pill), Bytes(shapes)) << r.left << "," << r.top << " " << r.Width() << "x"
                                          << r.Height();
  }
}

// A kept icon draws as the icon does, the first time and every time after.
TEST_F(Draw2D, KeptIconsDrawAsTheirIcons) {
  // The icons are created once and not deleted, so their addresses stay valid and distinct for the
  // rest of the run, whatever is kept for them.
  static const Tarvo::CIcon* const lock = new Tarvo::CIcon("P_Lock_16x16");
  static const Tarvo::CIcon* const raw = new Tarvo::CIcon("P_Raw_16x16");
  for (const float alpha : {1.0f, 0.8f})
    for (int round = 0; round < 2; ++round) {
      // New bitmaps in each round. The first round draws the icon for the first time at this
      // alpha, the second repeats it, and both must match the plain drawing.
      Draw2DContext plain(Draw2DContext::kBitmapARGB, 40, 20), kept(Draw2DContext::kBitmapARGB, 40, 20);
      for (Draw2DContext* c : {&plain, &kept}) {
        // A coloured ground under both bitmaps, so that an alpha of 0.8 has something to blend
        // with.
        c->SetFillColor(0.3f, 0.5f, 0.7f, 1);
        c->FillRect(CRectL(0, 0, 40, 20));
      }
      plain.DrawIcon(*lock, CRectL(1, 2, 17, 18), alpha);
      plain.DrawIcon(*raw, CRectL(20, 2, 36, 18), alpha);
      // Two icons take turns on the same bitmap, so a kept drawing returned for the wrong icon
      // would show.
      kept.DrawKeptIcon(*lock, CRectL(1, 2, 17, 18), alpha);
      kept.DrawKeptIcon(*raw, CRectL(20, 2, 36, 18), alpha);
      EXPECT_EQ(Bytes(kept), Bytes(plain)) << alpha << " round " << round;
    }
}

} // namespace
