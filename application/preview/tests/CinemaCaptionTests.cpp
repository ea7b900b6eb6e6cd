// Captions: what the bitmap shows for a rating, how wide its box and its
// caption may be, and when it is drawn again.
#include <gtest/gtest.h>

#include <cstring>

#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaView2D.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

class CaptionFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    envelope = std::make_unique<CinemaViewEnvelope>(
        UnsetServices(), context, CRectL(0, 0, 400, 200), 0, 0, 0, 0, Tarvo::CObjID());
    envelope->InitializeHierarchy();
    caption = envelope->NewCaption(kCinemaSceneLayer);
    caption->SetPosition({0, -0.5f, 0});
  }
  uint32_t Word(int x, int y) const {
    uint32_t w;
    std::memcpy(&w, caption->GetBitmap() + y * CinemaCaption::kWidth * 4 + x * 4, 4);
    return w;
  }
  /// Pixels of the upper line (rows 0..15) that are reddish, and that are
  /// drawn at all.
  void Upper(int& red, int& drawn) const {
    red = drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < CinemaCaption::kWidth; ++x) {
        const uint32_t w = Word(x, y);
        if ((w >> 24) == 0)
          continue;
        ++drawn;
        if (((w >> 16) & 0xFF) > 150 && ((w >> 8) & 0xFF) < 120)
          ++red;
      }
  }

  PPreferences prefs{"com.tovik.Kelvra.CaptionTests"};
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 200};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 400, 200), 0, Tarvo::CObjID()};
  std::unique_ptr<CinemaViewEnvelope> envelope;
  CinemaCaption* caption = nullptr;
};

TEST_F(CaptionFixture, IsMadeTransparentAndMapsItsBitmapOneToOne) {
  EXPECT_EQ(caption->GetOpacity(), 0.0f);
  EXPECT_NE(dynamic_cast<CinemaImage2D*>(caption->GetInner()), nullptr);
  // 100 pixels a unit at depth 0: 512 x 32 pixels are 5.12 x 0.32 units.
  EXPECT_FLOAT_EQ(caption->GetInner()->GetSize().width, 5.12f);
  EXPECT_FLOAT_EQ(caption->GetInner()->GetSize().height, 0.32f);
}

// A caption under a narrow picture keeps its box narrow, but the view draws
// its bitmap at its own size, so that its text reads at its own size.
TEST_F(CaptionFixture, UnderANarrowPictureIsDrawnAtItsOwnSize) {
  auto* view = dynamic_cast<CinemaView2D*>(envelope->GetInnerView());
  ASSERT_NE(view, nullptr);
  caption->SetText(CString("IMG_0001.JPG"));
  caption->SetOpacity(1.0f);
  caption->SetSize({0.4f, 0.1f}); // 40 pixels at 100 a unit
  EXPECT_EQ(caption->GetCaptionWidth(), 40);
  caption->RenderNow();
  view->Draw(Tarvo::CRegion(CRectL(0, 0, 400, 200)));
  auto* picture = dynamic_cast<CinemaImage2D*>(caption->GetInner());
  ASSERT_NE(picture, nullptr);
  // Within the placement's truncations, which the view draws one to one.
  EXPECT_NEAR(double(picture->GetPlacement().pixelWidth), CinemaCaption::kWidth, 2);
  EXPECT_NEAR(double(picture->GetPlacement().pixelHeight), CinemaCaption::kHeight, 2);
}

TEST_F(CaptionFixture, ShowsTheRejectWordForANegativeRatingAndNothingForZero) {
  caption->SetText(CString("IMG_0001.JPG"));
  caption->SetSize({4, 1});
  int red = 0, drawn = 0;
  caption->SetRating(0);
  caption->RenderNow();
  Upper(red, drawn);
  EXPECT_EQ(drawn, 0);
  caption->SetRating(-1);
  caption->RenderNow();
  Upper(red, drawn);
  EXPECT_GT(red, 10);
  // The lower box holds the name.
  EXPECT_NE(Word(256, 24) >> 24, 0u);
}

TEST_F(CaptionFixture, HoldsItsWidthAt512AndItsBoxAtLeastFiveGlyphsWide) {
  caption->SetSize({20, 1}); // 2000 pixels
  EXPECT_EQ(caption->GetCaptionWidth(), 512);
  EXPECT_FLOAT_EQ(caption->GetSize().width, 5.12f);
  caption->SetText(CString("a"));
  caption->RenderNow();
  EXPECT_EQ(caption->GetBoxWidth(), caption->GetMinimumBoxWidth());
  caption->SetText(CString(std::string(200, 'W').c_str()));
  caption->SetSize({3, 1}); // 300 pixels
  caption->RenderNow();
  EXPECT_EQ(caption->GetBoxWidth(), 294);
}

TEST_F(CaptionFixture, RedrawsOnTheNextTickOnlyWhenSomethingChangedAndItShows) {
  Tarvo::CManualClock clock;
  caption->SetOpacity(1);
  caption->SetText(CString("one"));
  caption->AnimateStep(clock.Now());
  EXPECT_EQ(caption->RenderCount(), 1);
  caption->SetText(CString("one"));
  caption->SetRating(0);
  caption->AnimateStep(clock.Now());
  EXPECT_EQ(caption->RenderCount(), 1);
  // A change made while transparent is dropped at the next tick.
  caption->SetOpacity(0);
  caption->SetText(CString("two"));
  caption->AnimateStep(clock.Now());
  EXPECT_EQ(caption->RenderCount(), 1);
  EXPECT_FALSE(caption->IsDirty());
}

} // namespace
