// Frame styles and frame borders, and the faces of self-drawn buttons.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/drawing/CButtonGraphic.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CImagePort.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CFrameBorder.h"

using namespace Tarvo;

namespace {

// Checks frame and button graphics in three ways: geometry and brush answers against fixed
// numbers, pixels read back from an image after drawing, and theme calls caught by a recording
// port. A face that draws through the theme is handed to the recorder, and the call it makes is
// compared field by field. Wrapping the same face class so that it refuses the Aqua look sends it
// down its own drawing path, which is then judged by its pixels. State, value and bounds are plain
// fields on a face, so a test sets them before it draws or asks for geometry.
uint32_t FrameAndButtonGraphicPx(const CSystemPort& port, int32_t x, int32_t y) {
  return plat::GetPixelColor(port.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
}

/// A port that records the theme buttons drawn through it.
struct ThemeCall {
  // Fields stand in the order of the DrawThemeButton parameters, because both the recorder and the
  // expected rows fill them by position.
  CRectL bounds;
  uint16_t kind, value;
  uint32_t state;
  uint16_t adornment;
  friend bool operator==(const ThemeCall&, const ThemeCall&) = default;
};

// A real image, so that DrawGraphic has something to draw on, but its theme override only stores
// the arguments. Nothing is forwarded to CImage, so a theme button leaves no pixels here.
class RecordingImage : public CImage {
public:
  RecordingImage() : CImage(kRGBImage, 32, 64, 64) {}
  void DrawThemeButton(const CRectL& r, uint16_t kind, uint16_t value, uint32_t state,
                       uint16_t adornment) override {
    calls.push_back({r, kind, value, state, adornment});
  }
  std::vector<ThemeCall> calls;
};

/// Faces in the framework's own look.
template <class Face> class Flat : public Face {
public:
  bool UseAqua() const override { return false; }
};

} // namespace

TEST(FrameGraphic, SizesInsetsAndTransparency) {
  // A thickness of 1 moves each edge inward by one: 0 becomes 1, 100 becomes 99 and 50 becomes 49.
  // OuterFrame undoes exactly that.
  EXPECT_EQ(CFrameGraphic::InnerFrame(CRectL(0, 0, 100, 50), kFrameSolidDark), CRectL(1, 1, 99, 49));
  EXPECT_EQ(CFrameGraphic::OuterFrame(CRectL(1, 1, 99, 49), kFrameSolidDark), CRectL(0, 0, 100, 50));
  struct Case {
    // Held as a plain integer so that the table can also carry 99, which yields zero thickness
    // just as kFrameEmpty does.
    int32_t style;
    // A frame size is four edge thicknesses packed in a rectangle (left, top, right, bottom), not
    // a position. kDividerLeftRight thus takes one pixel at the left and one at the right.
    CRectL size;
  } cases[] = {{kDividerLeftRight, CRectL(1, 0, 1, 0)}, {kDividerBottomUIB, CRectL(0, 0, 0, 1)},
               {99, CRectL(0, 0, 0, 0)},                {kFrameEmpty, CRectL(0, 0, 0, 0)},
               {kFrameEtched, CRectL(1, 1, 1, 1)},      {kDividerTop, CRectL(0, 1, 0, 0)}};
  for (const Case& c : cases)
    EXPECT_EQ(CFrameGraphic::FrameSize(static_cast<EFrameStyle>(c.style)), c.size) << c.style;
  // The focus ring's size is asked of the theme at run time, so the expectation is relative: each
  // side of the target ring is one less than the theme's answer.
  const CRectL ring = ThemeFrameSize(kThemeFrame_Focus);
  EXPECT_EQ(CFrameGraphic::FrameSize(kFrameTargetRing),
            CRectL(ring.left - 1, ring.top - 1, ring.right - 1, ring.bottom - 1));

  for (int32_t style : {14, 3, 50, 55, 60, 63})
    EXPECT_FALSE(CFrameGraphic(static_cast<EFrameStyle>(style)).TransparentFrame()) << style;
  for (int32_t style : {1, 2, 12, 13})
    EXPECT_TRUE(CFrameGraphic(static_cast<EFrameStyle>(style)).TransparentFrame()) << style;
}

TEST(FrameGraphic, DividerGreyFollowsTheBrightness) {
  // The grey does not rise steadily with the brightness: 0.47 gives 58, darker than the 137 at
  // 0.3. A single linear formula would fail one of these three.
  EXPECT_EQ(CFrameGraphic::DividerGrey(1.0), 193);
  EXPECT_EQ(CFrameGraphic::DividerGrey(0.3), 137);
  EXPECT_EQ(CFrameGraphic::DividerGrey(0.47), 58);
  CBrush brush;
  // The result tells whether the style has a fill brush at all; the brush itself comes back
  // through the second argument.
  EXPECT_TRUE(CFrameGraphic::FrameFillBrush(kDividerTopUIB, brush));
  EXPECT_TRUE(CFrameGraphic::FrameFillBrush(kFramePlacard, brush));
  EXPECT_FALSE(CFrameGraphic::FrameFillBrush(kFrameSolidDark, brush));
}

TEST(FrameGraphic, DrawsExactlyItsRingOrDivider) {
  CImage image(kRGBImage, 32, 128, 64);
  image.FillRect(CRectL(0, 0, 128, 64), CBrush(CColor(0xFF0000)));
  image.DrawGraphic(CFrameGraphic(CRectL(10, 20, 110, 60), kDividerTopUIB));
  // The scan reaches two pixels past the frame at the left, right and top, so a line that is too
  // long or too thick is caught as well as a missing one.
  for (int32_t y = 18; y < 23; ++y)
    for (int32_t x = 8; x < 112; ++x) {
      // The right edge is exclusive: bounds of 10 to 110 colour x 10 to 109. The expected 0xC1 is
      // 193, the same grey that DividerGrey gives for 1.0.
      const bool line = y == 20 && x >= 10 && x < 110;
      EXPECT_EQ(FrameAndButtonGraphicPx(image, x, y), line ? 0xC1C1C1u : 0xFF0000u) << x << "," << y;
    }
  // Wipes out the divider, so that the checks below see only the solid frame on red.
  image.FillRect(CRectL(0, 0, 128, 64), CBrush(CColor(0xFF0000)));
  CFrameGraphic::DrawFrame(image, CRectL(4, 4, 20, 12), kFrameSolidDark);
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 4, 4), 0x000000u);
  // The last pixel inside (4, 4, 20, 12) is (19, 11); (20, 12) already lies outside and has to
  // stay red.
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 19, 11), 0x000000u);
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 5, 5), 0xFF0000u);
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 20, 12), 0xFF0000u);
}

TEST(FrameBorder, RegionsAroundTheView) {
  CFrameBorder border(kFrameSolidGray);
  CRegion ring;
  // The frame lies outside the rectangle passed in: 5 - 1 = 4 and 50 + 1 = 51.
  border.GetFrameRegion(ring, CRectL(5, 5, 50, 50));
  EXPECT_EQ(ring.GetBounds(), CRectL(4, 4, 51, 51));
  EXPECT_TRUE(ring.Contains(CPointL(4, 4)));
  // x 50 is the column just past the view's exclusive right edge, so it belongs to the ring, while
  // the view's own corner pixels (5, 5) and (49, 49) are in the hole.
  EXPECT_TRUE(ring.Contains(CPointL(50, 30)));
  EXPECT_FALSE(ring.Contains(CPointL(5, 5)));
  EXPECT_FALSE(ring.Contains(CPointL(49, 49)));
  CRegion outer;
  border.GetBorderRegion(outer, CRectL(5, 5, 50, 50));
  EXPECT_EQ(outer.GetBounds(), CRectL(4, 4, 51, 51));
}

TEST(ButtonGraphic, StatesGeometryAndDefaults) {
  CButtonGraphic face;
  // A false first argument outranks the other three; once it is true, pressed wins.
  face.SetState(false, true, true, true);
  EXPECT_EQ(face.fState, kButtonDisabled);
  face.SetState(true, true, true, true);
  EXPECT_EQ(face.fState, kButtonPressed);

  struct Case {
    std::unique_ptr<CButtonGraphic> face;
    int32_t width, height;
  };
  Case cases[] = {{std::make_unique<CButtonGraphic>(), 26, 23},
                  {std::make_unique<CToolButtonGraphic>(), 27, 23},
                  {std::make_unique<CDisclosureButtonGraphic>(), 21, 21},
                  {std::make_unique<CEmptyButtonGraphic>(), 26, 22}};
  // Taken by reference because a case owns its face through a unique_ptr and cannot be copied.
  for (const Case& c : cases) {
    EXPECT_EQ(c.face->DefaultWidth(), c.width);
    EXPECT_EQ(c.face->DefaultHeight(), c.height);
  }

  // Press shifts of the interior of bounds (0, 0, 40, 30).
  auto pressed = [](CButtonGraphic& f) {
    // GetInterior works from the bounds and state stored in the face, so both are set first.
    f.fBounds = CRectL(0, 0, 40, 30);
    f.fState = kButtonPressed;
    CRectL r;
    f.GetInterior(r);
    return r;
  };
  CButtonGraphic aquaBase;
  Flat<CButtonGraphic> flatBase;
  CToolButtonGraphic aquaTool;
  Flat<CToolButtonGraphic> flatTool;
  CDisclosureButtonGraphic disclosure;
  CEmptyButtonGraphic empty;
  // Both base looks leave an interior of 36 x 25, but the flat one sits one pixel further right.
  // The tool face gives the same 36 x 26 in either look, and the last two are inset evenly.
  EXPECT_EQ(pressed(aquaBase), CRectL(2, 3, 38, 28));
  EXPECT_EQ(pressed(flatBase), CRectL(3, 3, 39, 28));
  EXPECT_EQ(pressed(aquaTool), CRectL(3, 3, 39, 29));
  EXPECT_EQ(pressed(flatTool), CRectL(3, 3, 39, 29));
  EXPECT_EQ(pressed(disclosure), CRectL(1, 1, 39, 29));
  EXPECT_EQ(pressed(empty), CRectL(2, 2, 38, 28));

  // The style lookup needs no face and answers 1, 0, 1, 1; a disclosure face with Aqua turned off
  // has no cushion.
  EXPECT_EQ(CButtonGraphic::StyleCushion(kButtonStyle_Disclosure), CRectL(1, 0, 1, 1));
  EXPECT_EQ(Flat<CDisclosureButtonGraphic>().Cushion(), CRectL(0, 0, 0, 0));
  EXPECT_TRUE(empty.TransparentButton());
  // The face is still pressed from the lambda above, so the state is replaced before each
  // question.
  aquaBase.fState = kButtonInactive;
  EXPECT_TRUE(aquaBase.TransparentButton());
  aquaBase.fState = kButtonRollover;
  EXPECT_FALSE(aquaBase.TransparentButton());
}

TEST(ButtonGraphic, DrawersForwardToTheThemeButtons) {
  struct Case {
    std::unique_ptr<CButtonGraphic> face;
    EButtonState state;
    EButtonValue value;
    ThemeCall call;
  };
  const CRectL b(2, 3, 30, 25);
  // Expected calls read bounds, kind, value, state, adornment. A pressed neutral base face is sent
  // as value 1, state 1, whereas the bevel face keeps state 2. State 9 with value 5 falls back to
  // value 0, state 1. For disclosure faces the adornment follows the value: 128 for off, 512 for
  // neutral and on.
  Case cases[] = {
      // press neutral -> press on -> press off -> normal on
      {std::make_unique<CButtonGraphic>(), kButtonPressed, kNeutral, {b, 8, 1, 1, 0}},
      {std::make_unique<CButtonGraphic>(), kButtonDisabledInactive, kOff, {b, 8, 0, 0, 0}},
      {std::make_unique<CButtonGraphic>(), static_cast<EButtonState>(9), static_cast<EButtonValue>(5),
       {b, 8, 0, 1, 0}},
      {std::make_unique<CBevelButtonGraphic>(), kButtonPressed, kOff, {b, 8, 0, 2, 0}},
      {std::make_unique<CBevelButtonGraphic>(), kButtonPressed, kNeutral, {b, 8, 1, 2, 0}},
      {std::make_unique<CDisclosureButtonGraphic>(), kButtonNormal, kOff, {b, 4, 0, 1, 128}},
      {std::make_unique<CDisclosureButtonGraphic>(), kButtonRollover, kNeutral, {b, 4, 1, 1, 512}},
      {std::make_unique<CDisclosureButtonGraphic>(), kButtonDisabled, kOn, {b, 4, 1, 0, 512}},
  };
  for (Case& c : cases) {
    // A new port for each case, so that the count of one covers this face alone.
    RecordingImage port;
    c.face->fBounds = b;
    c.face->fState = c.state;
    c.face->fValue = c.value;
    port.DrawGraphic(*c.face);
    // An assertion that ends the test, since the next line would index an empty vector.
    ASSERT_EQ(port.calls.size(), 1u);
    EXPECT_EQ(port.calls[0], c.call);
  }
  RecordingImage port;
  CEmptyButtonGraphic().Draw(port);
  EXPECT_TRUE(port.calls.empty());
}

TEST(ButtonGraphic, FlatFacesDrawTheirOwnBevel) {
  CImage image(kRGBImage, 32, 64, 64);
  Flat<CBevelButtonGraphic> face;
  face.fBounds = CRectL(10, 10, 30, 30);
  image.DrawGraphic(face);
  // Colours are looked up rather than written out, so the test holds when the table's values
  // change.
  const uint32_t dark = CDrawTools::Get(true)->Color(Color_3DDark)->Value();
  const uint32_t light = CDrawTools::Get(true)->Color(Color_3DLight)->Value();
  const uint32_t fill = CDrawTools::Get(true)->Color(Color_3DFace)->Value();
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 10, 10), dark);
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 11, 11), light);
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 20, 20), fill);

  Flat<CDisclosureButtonGraphic> arrow;
  // This face overlaps the bevel drawn before. Pixel (10, 11) was in the bevel's leftmost column,
  // so it must be painted over.
  arrow.fBounds = CRectL(0, 0, 21, 21);
  image.DrawGraphic(arrow);
  // The large down arrow sits in the middle of the face.
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 10, 11), CDrawTools::Get(true)->Color(Color_3DTextNormal)->Value());
  EXPECT_EQ(FrameAndButtonGraphicPx(image, 3, 3), fill);
}

TEST(ButtonGraphic, StylesByNameNumberAndLayout) {
  std::unique_ptr<CButtonGraphic> tool(CButtonGraphic::MakeStyle("CToolButtonGraphic"));
  EXPECT_NE(dynamic_cast<CToolButtonGraphic*>(tool.get()), nullptr);
  // The name already has a maker, and a second registration does not replace it: FindStyle still
  // answers the tool face's Make.
  CButtonGraphic::RegisterStyle(gToolButtonGraphic, CEmptyButtonGraphic::Make);
  EXPECT_EQ(CButtonGraphic::FindStyle(gToolButtonGraphic), &CToolButtonGraphic::Make);

  struct Case {
    int32_t style;
    // Style 2 is tested with typeid, because a dynamic_cast to the base class would succeed for
    // every derived face too.
    bool (*is)(CButtonGraphic*);
  } cases[] = {
      {1, [](CButtonGraphic* f) { return dynamic_cast<CBevelButtonGraphic*>(f) != nullptr; }},
      {9, [](CButtonGraphic* f) { return dynamic_cast<CDisclosureButtonGraphic*>(f) != nullptr; }},
      {10, [](CButtonGraphic* f) { return dynamic_cast<CToolButtonGraphic*>(f) != nullptr; }},
      {11, [](CButtonGraphic* f) { return dynamic_cast<CEmptyButtonGraphic*>(f) != nullptr; }},
      {2, [](CButtonGraphic* f) { return typeid(*f) == typeid(CButtonGraphic); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CButtonGraphic> face(CButtonGraphic::MakeStyle(static_cast<EButtonStyle>(c.style)));
    EXPECT_TRUE(c.is(face.get())) << c.style;
  }

  CExpressView view;
  view.SetLong("button_style", 10);
  // The class name takes precedence over the number. As no style has this name, the plain base
  // face is made, not the tool face that 10 alone would give.
  view.SetString("button_style_class", CString::FromUTF8("NoSuchGraphic"));
  std::unique_ptr<CButtonGraphic> base(CButtonGraphic::MakeStyle(view));
  EXPECT_TRUE(typeid(*base) == typeid(CButtonGraphic));
  CExpressView byNumber;
  byNumber.SetLong("button_style", 9);
  EXPECT_EQ(CButtonGraphic::StyleCushion(byNumber), CRectL(1, 0, 1, 1));
}
