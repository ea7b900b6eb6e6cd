// Fonts and port text over an off-screen image.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/text/TextEncodings.h"
#include "platform/loop/PlatLoop.h"
#include "platform/text/PlatFont.h"

using namespace Tarvo;

namespace {

// Checks font settings and the measuring, trimming and drawing of text by painting into off-screen
// images and reading the pixels back. Tests that need real fonts call StartTextEngine first and
// skip when it fails, so a machine without fonts reports skips instead of failures. Drawing tests
// fill the image with white beforehand and take any other colour as ink. Text widths are measured
// at run time, since they depend on the installed fonts.
bool StartTextEngine() {
  // Qt reads this variable when its application object is made, so it is set before the event loop
  // starts. The last 0 keeps a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::InitEventLoop(0, nullptr, true);
  std::string name;
  int16_t size = 0, style = 0;
  return plat::GetThemeFont(0, &name, &size, &style) && !name.empty();
}

uint32_t PortTextPx(const CSystemPort& port, int32_t x, int32_t y) {
  return plat::GetPixelColor(port.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
}

CString S(const char* s) { return CString::FromUTF8(s); }

// A port whose text widths are counted in characters x 10: trimming is
// then exact whatever fonts are installed.
class CountingPort : public CImage {
public:
  CountingPort() : CImage(kRGBImage, 32, 8, 8) {}
  int32_t Width(const CString& s) { return static_cast<int32_t>(s.Count()) * 10; }
};

} // namespace

TEST(Fonts, StylesSharingAndKeys) {
  CFont f;
  // Stored style bits differ from the framework's: 0x10 is stored as 0x08 and 0x08 itself is
  // dropped, so 0x11 becomes 0x09 while GetStyle still answers 0x11.
  f.SetStyle(0x08);
  EXPECT_EQ(f.Data().style, 0);
  f.SetStyle(0x11);
  EXPECT_EQ(f.Data().style, 0x09);
  EXPECT_EQ(f.GetStyle().Get(), 0x11ul);
  // The copy must not write through to its source: SetSize on g leaves f at 12.
  CFont g(f);
  g.SetSize(30);
  EXPECT_EQ(f.GetSize(), 12);
  EXPECT_EQ(g.GetSize(), 30);
  EXPECT_EQ(OSTextMode(kTextMode_Opaque), 0);
  EXPECT_EQ(OSTextMode(static_cast<ETextMode>(7)), 1);
  // Keys without localisation keep the base, shared.
  const CFont base(static_cast<int16_t>(1), static_cast<int16_t>(15), static_cast<int16_t>(0));
  CFont same = MakeFrameworkFont(S("$$$/private/Tarvo/Font/Mac/Test/Name=<default>"),
                                 S("$$$/private/Tarvo/Font/Mac/Test/Size=<default>"), 0, base);
  EXPECT_TRUE(same.SharesData(base));
  struct Case {
    const char* sizeKey;
    long size;
  } cases[] = {{"$$$/private/Tarvo/Font/Mac/Zero/Size=0", 1},
               {"$$$/private/Tarvo/Font/Mac/Negative/Size=-4", 1},
               {"$$$/private/Tarvo/Font/Mac/Seventeen/Size=17", 17}};
  // Sizes below 1 become 1, as 0 and -4 show, and 17 passes through unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(MakeFrameworkFont(S("$$$/private/Tarvo/Font/Mac/Test/Name=<default>"), S(c.sizeKey),
                                0, base)
                  .GetSize(),
              c.size)
        << c.sizeKey;
  // Small sizes are raised by language: 10 becomes 11 for ja, and 9 becomes 12 for zh_TW.
  EXPECT_EQ(AdjustMinFontSize(10, S("ja")), 11);
  EXPECT_EQ(AdjustMinFontSize(9, S("zh_TW")), 12);
}

TEST(Fonts, ThemeFontsAndFamilies) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no font engine";
  const CFont ui(CFontSpec(0, 0, 1, 0), kTextMode_Transparent);
  EXPECT_EQ(ui.GetSize(), 13);
  EXPECT_EQ(ui.GetStyle().Get(), kStyle_Bold);
  EXPECT_EQ(ui.Family(), 0);
  // The uint16_t cast selects the theme font constructor; the int16_t casts elsewhere select the
  // one that takes family, size and style.
  EXPECT_EQ(CFont(static_cast<uint16_t>(1), kTextMode_Transparent).GetSize(), 11);
  // An unknown family falls back to family 1 and keeps the size asked for.
  const CFont unknown(S("No Such Family 7f3a"), 10, 0);
  EXPECT_EQ(unknown.Family(), 1);
  EXPECT_EQ(unknown.GetSize(), 10);
  CDrawTools::Reset();
  const CFont& small = GetDrawToolsFont(kFont_UISmall);
  EXPECT_EQ(small.GetSize(), AdjustMinFontSize(10));
  EXPECT_EQ(GetDrawToolsFont(kFont_UILarge).GetSize(), GetDrawToolsFont(kFont_UI).GetSize());
  EXPECT_EQ(GetDrawToolsFont(kFont_UIBold).GetStyle().Get(), kStyle_Bold);
  // Addresses are compared: an unknown font number yields the very object kept for kFont_System.
  EXPECT_EQ(&GetDrawToolsFont(static_cast<EFont>(99)), &GetDrawToolsFont(kFont_System));
}

// A line break of a text ("^n" or "^r" of a localised text) starts a new
// line when the text is measured and drawn in a box.
TEST(PortText, LineBreaksStartNewLines) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no font engine";
  CImage image(kRGBImage, 32, 8, 8);
  const CFont font(static_cast<uint16_t>(0), kTextMode_Transparent);
  const CPointL one = image.TextDimensions(S("Show/hide panels"), font, 1000, 0);
  ASSERT_GT(one.y, 0);
  for (const char* text : {"Show/hide panels\nTab", "Show/hide panels\rTab", "Show/hide panels\r\nTab"}) {
    const CPointL two = image.TextDimensions(S(text), font, 1000, 0);
    // Tab is narrower than the first line, so the width stays the same. The height is two lines,
    // give or take a pixel, which also shows that a carriage return with a line feed counts as one
    // break.
    EXPECT_EQ(two.x, one.x) << text;
    EXPECT_GE(two.y, 2 * one.y - 1) << text;
    EXPECT_LE(two.y, 2 * one.y + 1) << text;
  }
  // After conversion ^n is a line break, so the height equals that of another two-line text.
  CString tip("$$$/Test/PortText/Tip=Show/hide panels^nTab");
  tip.ConvertZString();
  EXPECT_EQ(image.TextDimensions(tip, font, 1000, 0).y, image.TextDimensions(S("a\nb"), font, 1000, 0).y);
}

TEST(PortText, TrimmingKeepsWhatFits) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no font engine";
  CImage image(kRGBImage, 32, 8, 8);
  const CFont font(static_cast<uint16_t>(0), kTextMode_Transparent);
  const CString text = S("abcdefghij");
  const int32_t full = image.StringWidth(text, font, 0);
  ASSERT_GT(full, 0);
  // Fits exactly at the limit: unchanged.
  CString same = text;
  image.TrimStringToFit(same, font, full + 2, kTrim_End, 0);
  EXPECT_EQ(same, text);
  // One pixel narrower and it no longer fits: the limit is width - 2.
  CString shorter = text;
  image.TrimStringToFit(shorter, font, full + 1, kTrim_End, 0);
  EXPECT_NE(shorter, text);
  CString none = text;
  image.TrimStringToFit(none, font, 1, kTrim_None, 0);
  EXPECT_EQ(none, text);
  // Too narrow for one character and the ellipsis: empty.
  CString empty = text;
  // A limit of 3 leaves only 3 - 2 = 1 pixel for text.
  image.TrimStringToFit(empty, font, 3, kTrim_End, 0);
  EXPECT_TRUE(empty.IsEmpty());
  // The middle form with five characters kept: three, ellipsis, two.
  const int32_t fiveWide = image.StringWidth(S("abc...ij"), font, 0);
  const int32_t sixWide = image.StringWidth(S("abc...hij"), font, 0);
  // Were the six-character form no wider, it would fit the same limit and be the better answer, so
  // the exact result is checked only when the widths differ.
  if (sixWide > fiveWide) {
    CString middle = text;
    image.TrimStringToFit(middle, font, fiveWide + 2, kTrim_Middle, 0);
    EXPECT_EQ(middle, S("abc...ij"));
  }
  CString end = text;
  image.TrimStringToFit(end, font, full / 2 + 2, kTrim_End, 0);
  EXPECT_TRUE(end.UTF8String().ends_with("...")) << end.UTF8String();
  EXPECT_LE(image.StringWidth(end, font, 0), full / 2);
  CString start = text;
  image.TrimStringToFit(start, font, full / 2 + 2, kTrim_Start, 0);
  EXPECT_TRUE(start.UTF8String().starts_with("...")) << start.UTF8String();
  EXPECT_TRUE(start.UTF8String().ends_with("j"));
}

TEST(PortText, DrawingInARectangleStaysInsideAndKeepsTheClip) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no font engine";
  CImage image(kRGBImage, 32, 120, 60);
  image.FillRect(CRectL(0, 0, 120, 60), CBrush(CColor(0xFFFFFF)));
  const CRegion clip(CRectL(0, 0, 100, 60));
  // The clip is set after the fill, which must whiten the whole image. It is wider than rect, so a
  // clip cut down to rect and left behind by DrawString would show in the bounds.
  image.SetClipRegion(clip);
  const CFont font(static_cast<uint16_t>(0), kTextMode_Transparent);
  const CRectL rect(20, 20, 60, 34);
  image.DrawString(S("Wide text that will not fit"), rect, font, kAlign_Center, kAlign_Center, 0);
  CRegion after;
  image.GetClipRegion(after);
  EXPECT_EQ(after.GetBounds(), CRectL(0, 0, 100, 60));
  int painted = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 120; ++x)
      if (PortTextPx(image, x, y) != 0xFFFFFF) {
        EXPECT_TRUE(rect.Contains(CPointL(x, y))) << x << "," << y;
        ++painted;
      }
  // Without this, an image with no ink at all would pass the loop above.
  EXPECT_GT(painted, 0);
  EXPECT_TRUE(image.Font().SharesData(font));
  // Baseline placement: nothing above baseline - ascent.
  CImage line(kRGBImage, 32, 200, 100);
  line.FillRect(CRectL(0, 0, 200, 100), CBrush(CColor(0xFFFFFF)));
  CFontMetrics m;
  line.FontMetrics(font, m);
  ASSERT_GT(m.ascent, 0);
  line.DrawString(S("Hg"), CPointL(100, 50), font, kAlign_Left, kTextPos_Baseline, 0);
  for (int32_t y = 0; y < 50 - m.ascent; ++y)
    for (int32_t x = 0; x < 200; ++x)
      ASSERT_EQ(PortTextPx(line, x, y), 0xFFFFFFu) << x << "," << y;
  bool below = false;
  // Row 49 is the last one above the baseline at 50, where the foot of the H has to leave ink.
  for (int32_t x = 100; x < 200; ++x)
    below = below || PortTextPx(line, x, 49) != 0xFFFFFF;
  EXPECT_TRUE(below);
  // Dimensions without wrapping ignore the width.
  EXPECT_EQ(line.TextDimensions(S("Hg Hg Hg"), font, 5, 0),
            line.TextDimensions(S("Hg Hg Hg"), font, 500, 0));
}

TEST(PortText, IconReferencesDrawInsideTheirRectangleOrNothing) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no GUI";
  CImage image(kRGBImage, 32, 64, 64);
  image.FillRect(CRectL(0, 0, 64, 64), CBrush(CColor(0xFFFFFF)));
  image.Plot(S("no-such-icon-7f3a"), CRectL(10, 10, 42, 42));
  // A 20 by 20 square centred in this 32 by 20 rectangle starts at 10 + (32 - 20) / 2 = 16, which
  // gives the area allowed below. No ink is demanded, since the icon may not be installed.
  image.Plot(S("folder"), CRectL(10, 10, 42, 30));
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if (PortTextPx(image, x, y) != 0xFFFFFF) {
        ASSERT_TRUE(CRectL(16, 10, 36, 30).Contains(CPointL(x, y))) << x << "," << y;
      }
}

// Text laid out once and drawn gives the size and the pixels of a text
// measured and then laid out again to be drawn in a box of that size,
// whether the line is new or kept from before, in every font.
TEST(PortText, TextLaidOutOnceDrawsAsMeasuredAndLaidOutAgain) {
  if (!StartTextEngine())
    GTEST_SKIP() << "no font engine";
  const char* const texts[] = {"IMG_00001.JPG", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12 abc",
                               "abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123",
                               "\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D",
                               "first line\nsecond, longer line\r\nthird", "trailing  ", "i", ""};
  const CFont fonts[] = {CFont(static_cast<uint16_t>(0), kTextMode_Transparent),
                         CFont(static_cast<int16_t>(0), static_cast<int16_t>(9), static_cast<int16_t>(1)),
                         CFont(static_cast<int16_t>(1), static_cast<int16_t>(24), static_cast<int16_t>(0))};
  // The second round repeats each text and font, so GetTextLine can answer with a line kept from
  // the first.
  for (int round = 0; round < 2; ++round)
    for (const CFont& font : fonts)
      for (const std::string text : texts) {
        CImage once(kRGBImage, 32, 400, 120), twice(kRGBImage, 32, 400, 120);
        for (CImage* image : {&once, &twice}) {
          image->FillRect(CRectL(0, 0, 400, 120), CBrush(CColor(0xFFFFFF)));
          // Neither layout call below takes a font, so both ports must have it selected first.
          image->SetFont(font);
        }
        const auto line = plat::GetTextLine(once.GetOSPort(), text);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(plat::GetThemeTextDimensions(twice.GetOSPort(), text, -1, &w, &h));
        ASSERT_EQ(line->Width(), w) << text;
        ASSERT_EQ(line->Height(), h) << text;
        // plat::Rect runs top, left, bottom, right, unlike CRectL, which starts with left; the
        // height therefore goes into the third field and the width into the fourth.
        const plat::Rect box{7, 5, static_cast<int16_t>(7 + h), static_cast<int16_t>(5 + w)};
        line->Draw(once.GetOSPort(), box);
        plat::DrawThemeTextBox(twice.GetOSPort(), text, box, false, plat::teFlushDefault);
        int inked = 0;
        for (int32_t y = 0; y < 120; ++y)
          for (int32_t x = 0; x < 400; ++x) {
            ASSERT_EQ(PortTextPx(once, x, y), PortTextPx(twice, x, y)) << text << " " << x << "," << y;
            inked += PortTextPx(once, x, y) != 0xFFFFFF;
          }
        // Two blank images would pass the pixel comparison, so each text must leave ink, except
        // the empty one, which must leave none.
        EXPECT_EQ(inked > 0, !text.empty()) << text;
      }
}
