// The loupe: its magnification by zoom level, the window it cuts out of a
// full-size picture (background where the window leaves the picture), the
// turn of a rotated target and following a target that moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "application/preview/CinemaLoupe.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/shell/ApplicationServices.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CRectL;

namespace {

/// A 400 x 200 view (100 pixels a unit at depth 0) with a 100 x 50 preview
/// picture of 2 x 1 units at the origin, and its full-size pixels: 1000 x
/// 500, red on the left half, blue on the right.
class LoupeFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    envelope = std::make_unique<CinemaViewEnvelope>(
        UnsetServices(), context, CRectL(0, 0, 400, 200), 0, 0, 0, 0, Tarvo::CObjID());
    envelope->InitializeHierarchy();
    envelope->SetBackgroundColor(0x20, 0x40, 0x60);
    // The preview is one flat grey, a colour neither the full-size pixels nor the background has,
    // so red, blue or background in the window cannot come from the preview.
    std::vector<uint32_t> preview(100 * 50, 0xFF808080u);
    target = envelope->NewImageFromPixels(reinterpret_cast<const uint8_t*>(preview.data()), 100, 50,
                                          false, kCinemaSceneLayer);
    ASSERT_NE(target, nullptr);
    target->SetSizeAndPosition({2, 1}, {0, 0, 0});
    full = Velmira::Pixels::Make(1000, 500, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
    ASSERT_TRUE(full && full->Base());
    for (uint32_t y = 0; y < full->height; ++y) {
      // Rows are reached by rowBytes and not by three times the width, because a row may carry
      // padding after its last pixel.
      uint8_t* p = full->Base() + uint64_t(y) * full->rowBytes;
      for (uint32_t x = 0; x < full->width; ++x, p += 3) {
        p[0] = x < 500 ? 255 : 0;
        p[1] = 0;
        p[2] = x < 500 ? 0 : 255;
      }
    }
    loupe = envelope->NewLoupe(kCinemaFrontLayer);
    ASSERT_NE(loupe, nullptr);
    // At 100 pixels a unit the lens is 128 view pixels wide; half of it, 0.64 units, comes back as
    // the offset in the magnification test.
    loupe->SetSize({1.28f, 1.28f});
  }
  uint32_t Window(int x, int y) const {
    // The window is stored row after row without gaps. Nothing checks the range, so x and y must
    // lie between 0 and kWindowSide - 1.
    return loupe->GetWindow()[static_cast<size_t>(y) * CinemaLoupe::kWindowSide + x];
  }

  // The order of these members matters: the context takes the image and the supervisor, and the
  // envelope takes the context. Members are destroyed from the last to the first, so the envelope
  // goes before what it uses.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 200};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 400, 200), 0, Tarvo::CObjID()};
  std::unique_ptr<CinemaViewEnvelope> envelope;
  // Plain pointers to items the envelope made. After DeleteImage such a pointer must not be
  // followed any more.
  CinemaImage* target = nullptr;
  CinemaLoupe* loupe = nullptr;
  boost::shared_ptr<Velmira::Pixels> full;
};

constexpr uint32_t kLoupeBackground = 0xFF204060u, kLoupeRed = 0xFFFF0000u, kLoupeBlue = 0xFF0000FFu;

TEST_F(LoupeFixture, MagnifiesByItsZoomLevelTimesTheTexturePixelRatio) {
  ASSERT_TRUE(loupe->SetTarget(target));
  EXPECT_EQ(loupe->GetMode(), CinemaLoupe::kTextureMode);
  struct Level {
    int32_t level;
    // Levels 0 to 3 double from 1 to 8; a level on either side of that range, here 4 and -1,
    // magnifies by 1.
    float factor;
  } levels[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 1}, {-1, 1}};
  for (const Level& l : levels) {
    loupe->SetZoomLevel(l.level);
    EXPECT_FLOAT_EQ(loupe->GetMagnification(), l.factor) << l.level;
  }
  // Over the full-size pixels a preview pixel stands for ten: 50 / 500.
  ASSERT_TRUE(loupe->SetTargetWithPixels(target, full));
  EXPECT_EQ(loupe->GetMode(), CinemaLoupe::kPixelMode);
  loupe->SetZoomLevel(3);
  // Level 3 gives 8, times 50 / 500 for the picture's ratio: 0.8.
  EXPECT_FLOAT_EQ(loupe->GetMagnification(), 0.8f);
  // Source pixels per output pixel: 100 view pixels a unit over the
  // loupe's own density, divided by the magnification.
  EXPECT_FLOAT_EQ(loupe->GetTextureScale().width, 100.0f / loupe->GetPixelDensity() / 0.8f);
  EXPECT_FLOAT_EQ(loupe->GetOffset().x, -0.64f);
  EXPECT_FLOAT_EQ(loupe->GetOffset().y, 0.64f);
}

TEST_F(LoupeFixture, CutsTheWindowAroundTheLensAndShowsTheBackgroundOutsideThePicture) {
  ASSERT_TRUE(loupe->SetTargetWithPixels(target, full));
  loupe->SetPosition({0, 0, 0.1f});
  CinemaLoupe::Cut cut = loupe->GetLastCut();
  // The lens is over the picture's centre, pixel (500, 250), and half of the 256-pixel window lies
  // on each side: the cut starts at (372, 122).
  EXPECT_EQ(cut.sourceLeft, 500 - 128);
  EXPECT_EQ(cut.sourceTop, 250 - 128);
  EXPECT_EQ(cut.width, 256);
  EXPECT_EQ(cut.height, 256);
  // Window column 127 is source column 372 + 127 = 499, the last red one; the next is 500, the
  // first blue one. A shift of one pixel fails here.
  EXPECT_EQ(Window(127, 128), kLoupeRed);
  EXPECT_EQ(Window(128, 128), kLoupeBlue);
  EXPECT_EQ(loupe->GetPixelSize(), (CinemaPixelSize{256, 256}));

  // At the picture's left edge the left half is the view's colour.
  loupe->SetPosition({-1, 0, 0.1f});
  cut = loupe->GetLastCut();
  // Centred on column 0 the window would start at -128, so its first 128 columns have no source
  // and the cut fills the rest from source column 0.
  EXPECT_EQ(cut.windowX, 128);
  EXPECT_EQ(cut.sourceLeft, 0);
  EXPECT_EQ(cut.width, 128);
  for (int x : {0, 64, 127})
    EXPECT_EQ(Window(x, 128), kLoupeBackground) << x;
  EXPECT_EQ(Window(128, 128), kLoupeRed);
  EXPECT_EQ(Window(255, 255), kLoupeRed);

  // Cuts at every edge stay inside the picture and the window.
  struct Case {
    // The centre's column and row, then the picture's size. The cut lists source left and top,
    // width and height, window x and y. For column 999 of 1000 the source starts at 871 and 129
    // columns remain. For column -500 no column is left, and the window x stops at 256.
    int32_t c, r, w, h;
    CinemaLoupe::Cut cut;
  } cases[] = {
      {0, 0, 1000, 500, {0, 0, 128, 128, 128, 128}},
      {999, 499, 1000, 500, {871, 371, 129, 129, 0, 0}},
      {50, 50, 100, 100, {0, 0, 100, 100, 78, 78}},
      {-500, 10, 1000, 500, {0, 0, 0, 138, 256, 118}},
      {5000, 10, 1000, 500, {1000, 0, 0, 138, 0, 118}},
  };
  for (const Case& c : cases) {
    const CinemaLoupe::Cut got = CinemaLoupe::CutWindow(c.c, c.r, c.w, c.h);
    // The messages print just the column, which differs from row to row of the table and so names
    // the failing case.
    EXPECT_EQ(got.sourceLeft, c.cut.sourceLeft) << c.c;
    EXPECT_EQ(got.sourceTop, c.cut.sourceTop) << c.c;
    EXPECT_EQ(got.width, c.cut.width) << c.c;
    EXPECT_EQ(got.height, c.cut.height) << c.c;
    EXPECT_EQ(got.windowX, c.cut.windowX) << c.c;
    EXPECT_EQ(got.windowY, c.cut.windowY) << c.c;
  }
}

TEST_F(LoupeFixture, ATurnedTargetTurnsTheOffsetAndTheWindowOrigin) {
  target->SetRotation({0, 0, 90});
  ASSERT_TRUE(loupe->SetTargetWithPixels(target, full));
  loupe->SetPosition({0.5f, 0, 0.1f});
  // The lens is half a unit to the right in the view, which along the axes of a target turned by
  // 90 degrees is half a unit of y. The tolerance is there because the cosine of a right angle
  // does not come out as exactly zero in floating point.
  EXPECT_NEAR(loupe->GetTargetOffset().x, 0.0f, 1e-6);
  EXPECT_NEAR(loupe->GetTargetOffset().y, 0.5f, 1e-6);
  EXPECT_EQ(loupe->GetTextureOrigin(), (CinemaVector{0, 256, 0})) << "-90 degrees: the 270 corner";
  EXPECT_FLOAT_EQ(loupe->GetTextureRotation().z, 90.0f);
  loupe->SetOrientation(1);
  EXPECT_EQ(loupe->GetTextureOrigin(), (CinemaVector{0, 0, 0})) << "turned with the target";
  // Three quarter turns less the target's one leave 180 degrees, so the origin is the corner
  // opposite to the first.
  loupe->SetOrientation(3);
  EXPECT_EQ(loupe->GetTextureOrigin(), (CinemaVector{256, 256, 0}));

  // Texture mode: the origin is the lens centre in the preview's pixels.
  target->SetRotation({0, 0, 0});
  ASSERT_TRUE(loupe->SetTarget(target));
  // The preview has 50 pixels a unit. Units count upwards and rows downwards, hence the plus for x
  // and the minus for y.
  loupe->SetPosition({0.5f, 0.25f, 0.1f});
  EXPECT_EQ(loupe->GetTextureOrigin(), (CinemaVector{75, 13, 0})) << "50 + 25, 25 - trunc(12.5)";
}

TEST(LoupeAlignment, TheTextureTurnsByTheDifferenceAndPixelModeStartsAtTheTurnedCorner) {
  struct Case {
    // Expected throughout: z is the target's angle less the loupe's, and the corner follows from a
    // = trunc(loupe - target + 360) % 360. Exactly 90 gives (width, 0), 180 gives (width, height),
    // 270 gives (0, height), and other remainders give (0, 0).
    float loupe;
    float target;
    bool hasTarget;
    float z;
    CinemaVector origin;
  } cases[] = {
      {90, 0, true, -90, {300, 0, 0}},
      {0, 90, true, 90, {0, 200, 0}}, // d = -90: a = 270
      {180, 0, true, -180, {300, 200, 0}},
      {450, 0, true, -450, {300, 0, 0}},
      {45, 0, true, -45, {0, 0, 0}},    // no quarter turn
      {90.7f, 0, true, -90.7f, {300, 0, 0}}, // trunc(450.7) = 450
      {-90.5f, 0, true, 90.5f, {0, 0, 0}},  // trunc(269.5) = 269
      {-450, 0, true, 450, {0, 0, 0}},      // a = -90: a negative remainder
      {-720, 0, true, 720, {0, 0, 0}},
      {30, 0, false, -30, {0, 0, 0}},       // no target: the loupe's own, negated
  };
  for (const Case& c : cases) {
    // The target's x and y are 5 and 6 so that the checks below show they are not used: x and y
    // stay the loupe's 1 and 2.
    const CinemaRotation target{5, 6, c.target};
    const CinemaRotation r =
        CinemaLoupe::AlignedTextureRotation({1, 2, c.loupe}, c.hasTarget ? &target : nullptr);
    EXPECT_FLOAT_EQ(r.z, c.z) << c.loupe << " over " << c.target;
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.y, 2.0f);
    EXPECT_EQ(CinemaLoupe::AlignedTextureOrigin(c.loupe, c.hasTarget ? c.target : 0, 300, 200),
              c.origin)
        << c.loupe << " over " << c.target;
  }
}

TEST_F(LoupeFixture, TextureModeKeepsItsOriginWhenTheLoupeTurns) {
  ASSERT_TRUE(loupe->SetTarget(target));
  loupe->SetPosition({0.5f, 0.25f, 0.1f});
  const CinemaVector origin = loupe->GetTextureOrigin();
  loupe->SetRotation({0, 0, 90});
  EXPECT_EQ(loupe->GetTextureOrigin(), origin);
  EXPECT_FLOAT_EQ(loupe->GetTextureRotation().z, -90.0f);
  // Without a target there is no angle to take a difference from, so the loupe's own 180 comes
  // back negated.
  loupe->ClearTarget();
  loupe->SetRotation({0, 0, 180});
  EXPECT_FLOAT_EQ(loupe->GetTextureRotation().z, -180.0f);
}

TEST_F(LoupeFixture, FollowsAMovingTargetOnTheNextTickAndLetsADeletedOneGo) {
  ASSERT_TRUE(loupe->SetTargetWithPixels(target, full));
  loupe->SetPosition({0, 0, 0.1f});
  EXPECT_EQ(loupe->GetLastCut().sourceLeft, 372);
  // The target moves right by half a unit. At 1000 pixels for 2 units that is 250 source pixels,
  // by which the lens now lies further left in the picture.
  target->SetPosition({0.5f, 0, 0});
  loupe->AnimateStep(Tarvo::CSystemTime(0.0));
  EXPECT_EQ(loupe->GetLastCut().sourceLeft, 372 - 250) << "the lens now lies left of the centre";

  EXPECT_FALSE(loupe->SetTarget(nullptr));
  EXPECT_TRUE(loupe->IsTarget(target)) << "a null target changes nothing";
  EXPECT_TRUE(loupe->SetTargetWithPixels(target, nullptr));
  EXPECT_EQ(loupe->GetMode(), CinemaLoupe::kTextureMode) << "no pixels: texture mode";
  envelope->DeleteImage(target);
  EXPECT_EQ(loupe->GetTarget(), nullptr);
  // With its target deleted the loupe must still take a position and a tick.
  loupe->SetPosition({0, 0, 0});
  EXPECT_TRUE(loupe->AnimateStep(Tarvo::CSystemTime(0.0)));
}

} // namespace
