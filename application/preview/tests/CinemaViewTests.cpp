// The software presentation view, its pictures and the envelopes: exact
// pixels of an offscreen view, the picture's copy, mask and composition
// rules, the animations' steps, and the one choice of the view.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaImageEnvelope.h"
#include "application/preview/CinemaView2D.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PreviewViewChoice.h"
#include "application/shell/tests/PreviewViewChoiceFake.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"

using namespace KelvraUI;
using Tarvo::CRectL;

namespace {

// Pixel words hold alpha in the top byte, then red, green and blue. Px reads back without the
// alpha, so a drawn kRed is expected as 0xFF0000.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Rows follow each other without padding. The cast comes before the multiplication, so the product
// is formed in size_t and not in int32_t.
std::vector<uint32_t> Block(int32_t width, int32_t height, uint32_t word) {
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, word);
}
// The pointer refers to the vector's own storage, so it holds only while the vector lives and is
// not resized.
const uint8_t* Bytes(const std::vector<uint32_t>& block) {
  return reinterpret_cast<const uint8_t*>(block.data());
}

/// A 200 x 100 offscreen view in an envelope.
class ViewFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // The choice of view outlives a single envelope, so it is reset on both sides of each test;
    // otherwise one test's decision would reach the next.
    ResetCinemaViewChoice();
    envelope = new CinemaViewEnvelope(UnsetServices(), context, CRectL(0, 0, 200, 100),
                                      Tarvo::kView_NoOptions, 0, 0, 0, Tarvo::CObjID());
    envelope->InitializeHierarchy();
    // Taken only after InitializeHierarchy, because that call may replace the inner view when the
    // first one fails to initialise.
    view = dynamic_cast<CinemaView2D*>(envelope->GetInnerView());
    // A fatal failure here skips the test body, but TearDown still runs and deletes the envelope.
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    // The envelope goes while the image and the context it was built on still exist, since the
    // fixture's members are destroyed after TearDown.
    delete envelope;
    ResetCinemaViewChoice();
  }
  void Draw() { view->Draw(Tarvo::CRegion(CRectL(0, 0, 200, 100))); }
  // Here y counts down from the top row, while overlay positions count up from the bottom: an item
  // at y = 90 is centred on row 10 of the 100.
  uint32_t Px(int x, int y) const {
    return plat::GetPixelColor(image.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  // x and y give the item's centre in pixels from the bottom left corner. The local block dies on
  // return, so the tests that draw the item also depend on its words having been copied.
  CinemaImage* Overlay(int32_t layer, int32_t w, int32_t h, uint32_t word, float x, float y) {
    const auto block = Block(w, h, word);
    CinemaImage* item = envelope->NewImageFromPixels(Bytes(block), w, h, true, layer);
    item->SetPosition({x, y, 0});
    return item;
  }

  // The image and the supervisor must stay declared before the context, which is built from both;
  // members are initialised in declaration order.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 200, 100};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 200, 100), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  CinemaViewEnvelope* envelope = nullptr;
  CinemaView2D* view = nullptr;
};

TEST_F(ViewFixture, FillsItsBackgroundAndReportsTheColour) {
  envelope->SetBackgroundColor(0x20, 0x40, 0x60);
  // The reported colour carries its alpha in the lowest byte, unlike the pixel words: 0x20, 0x40,
  // 0x60 gives 0x204060FF here and 0x204060 from Px.
  EXPECT_EQ(envelope->GetBackgroundColor(), 0x204060FFu);
  Draw();
  EXPECT_EQ(Px(0, 0), 0x204060u);
  EXPECT_EQ(Px(199, 99), 0x204060u);
  EXPECT_FALSE(envelope->IsHardwareAccelerated());
  EXPECT_EQ(envelope->GetViewParameterA(), 32000);
  EXPECT_EQ(envelope->GetViewParameterB(), (CinemaPixelSize{32000, 32000}));
}

TEST_F(ViewFixture, AnOverlayItemIsPlacedByItsCentreFromTheBottomLeftCorner) {
  // Centred on the corner, the 100 x 50 item shows only its upper right quarter: columns 0 to 49
  // and rows 75 to 99. The pixels checked below lie on both sides of those edges.
  Overlay(kCinemaFrontLayer, 100, 50, kRed, 0, 0);
  Draw();
  EXPECT_EQ(Px(0, 99), 0xFF0000u);
  EXPECT_EQ(Px(49, 75), 0xFF0000u);
  EXPECT_EQ(Px(50, 90), 0u);
  EXPECT_EQ(Px(10, 74), 0u);
}

TEST_F(ViewFixture, FrontCoversSceneCoversBackAndLaterItemsCoverEarlierOnes) {
  // The scene item fills the view: at depth 0 the camera (z 1) sees 4 x 2.
  EXPECT_EQ(envelope->GetVisibleSizeAtDepth(0), (CinemaSize{4, 2}));
  const auto green = Block(4, 2, kGreen);
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer);
  ASSERT_TRUE(scene->SetPixels(Bytes(green), 4, 2, false));
  // This item fills the whole view and is made after the scene item, yet green stays on top: the
  // layer decides before the order of creation does.
  Overlay(kCinemaBackLayer, 200, 100, kBlue, 100, 50);
  // Centred at (100, 50), the red square covers columns 90 to 109 and rows 40 to 59, and the blue
  // one after it columns 95 to 104 and rows 45 to 54. So (92, 42) is red only, and (100, 50) lies
  // in both.
  Overlay(kCinemaFrontLayer, 20, 20, kRed, 100, 50);
  Overlay(kCinemaFrontLayer, 10, 10, kBlue, 100, 50);
  Draw();
  EXPECT_EQ(Px(0, 0), 0x00FF00u);
  EXPECT_EQ(Px(199, 99), 0x00FF00u);
  EXPECT_EQ(Px(92, 42), 0xFF0000u);
  EXPECT_EQ(Px(100, 50), 0x0000FFu);
}

TEST_F(ViewFixture, AFrameOfTheSameSizeReplacesThePictureAndTheCallersBlockIsCopied) {
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer);
  auto frame = Block(200, 100, kRed);
  ASSERT_TRUE(scene->SetPixels(Bytes(frame), 200, 100, false));
  Draw();
  EXPECT_EQ(Px(10, 10), 0xFF0000u);
  // The next frame in the same block: the picture shows it once set, and
  // not a change to the caller's block after that.
  std::fill(frame.begin(), frame.end(), kGreen);
  ASSERT_TRUE(scene->SetPixels(Bytes(frame), 200, 100, false));
  std::fill(frame.begin(), frame.end(), kBlue);
  Draw();
  EXPECT_EQ(Px(10, 10), 0x00FF00u);
  EXPECT_EQ(Px(199, 99), 0x00FF00u);
  // A frame of another size after it.
  const auto small = Block(100, 50, kRed);
  ASSERT_TRUE(scene->SetPixels(Bytes(small), 100, 50, false));
  Draw();
  EXPECT_EQ(Px(100, 50), 0xFF0000u);
}

TEST_F(ViewFixture, PixelsMadeLaterGoStraightIntoThePortWhenDrawnWholeElseIntoTheBlockOnce) {
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer); // 200 x 100 pixels
  CinemaImage2D* picture = CinemaView2D::SoftwareImageOf(scene);
  ASSERT_NE(picture, nullptr);
  int calls = 0;
  // Red on the left half, blue on the right, rows rowBytes apart.
  const auto halves = [&calls](uint8_t* pixels, size_t rowBytes) {
    ++calls;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint32_t word = x < 100 ? kRed : kBlue;
        std::memcpy(pixels + size_t(y) * rowBytes + size_t(x) * 4, &word, 4);
      }
    return true;
  };
  // Setting the source does not run it: the count is still 1 after the first draw.
  ASSERT_TRUE(picture->SetPixelsLater(200, 100, halves));
  EXPECT_TRUE(picture->IsOpaque());
  Draw();
  EXPECT_EQ(picture->DirectDrawCount(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(picture->HasPixelsLater()) << "the item's block was not written";
  EXPECT_EQ(Px(0, 0), 0xFF0000u);
  EXPECT_EQ(Px(99, 99), 0xFF0000u);
  EXPECT_EQ(Px(100, 0), 0x0000FFu);
  EXPECT_EQ(Px(199, 99), 0x0000FFu);
  // Faded: made in the block once, then drawn from it.
  envelope->SetBackgroundColor(0, 0, 0);
  scene->SetOpacity(0.5f);
  Draw();
  Draw();
  // Two faded draws add one call, not two. The first fills the item's block and drops the pending
  // source, and the second reuses the block.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(picture->DirectDrawCount(), 1);
  EXPECT_FALSE(picture->HasPixelsLater());
  // Red at half opacity over black is 255 * 0.5 = 127.5; the tolerance of 2 leaves room for
  // rounding.
  EXPECT_NEAR(static_cast<int>(Px(10, 10) >> 16), 0x80, 2);
  // Read before it is drawn: made then.
  ASSERT_TRUE(picture->SetPixelsLater(200, 100, halves));
  // Reading a pixel needs the block, so this call runs the source without any draw. Column 150
  // lies in the blue right half.
  EXPECT_EQ(picture->PixelAt(150, 50), kBlue);
  EXPECT_EQ(calls, 3);
  // Turned or at another size, it is drawn from the block too.
  scene->SetOpacity(1);
  ASSERT_TRUE(picture->SetPixelsLater(200, 100, halves));
  // 2 x 1 units are 100 x 50 pixels, in columns 50 to 149. The colours still meet at column 100,
  // so 60 is red and 140 is blue.
  scene->SetSize({2, 1});
  Draw();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(picture->DirectDrawCount(), 1);
  EXPECT_EQ(Px(60, 50), 0xFF0000u);
  EXPECT_EQ(Px(140, 50), 0x0000FFu);
  // An empty size keeps the picture; a source that fails leaves none.
  EXPECT_FALSE(picture->SetPixelsLater(0, 100, halves));
  EXPECT_TRUE(picture->HasPicture());
  // The call succeeds although the source will fail, because the source has not run yet. The
  // failure shows at the next draw, which leaves the item without a picture.
  ASSERT_TRUE(picture->SetPixelsLater(200, 100, [](uint8_t*, size_t) { return false; }));
  Draw();
  EXPECT_FALSE(picture->HasPicture());
}

TEST_F(ViewFixture, TheBackgroundIsLeftOutOnlyUnderAnOpaqueUnrotatedPicture) {
  envelope->SetBackgroundColor(0x20, 0x40, 0x60);
  const auto red = Block(4, 2, kRed);
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer);
  ASSERT_TRUE(scene->SetPixels(Bytes(red), 4, 2, false));
  Draw();
  EXPECT_EQ(Px(0, 0), 0xFF0000u);
  // Half the size: the background comes back around it.
  scene->SetSize({2, 1});
  Draw();
  // At 50 pixels per unit the picture now covers columns 50 to 149 and rows 25 to 74. The checks
  // take its outermost pixels and the ones just beyond.
  EXPECT_EQ(Px(0, 0), 0x204060u);
  EXPECT_EQ(Px(49, 50), 0x204060u);
  EXPECT_EQ(Px(50, 25), 0xFF0000u);
  EXPECT_EQ(Px(149, 74), 0xFF0000u);
  EXPECT_EQ(Px(150, 50), 0x204060u);
  // Transparent pixels, a turned picture and a faded one show what lies
  // under them.
  const auto clear = Block(4, 2, 0x00000000u);
  ASSERT_TRUE(scene->SetPixels(Bytes(clear), 4, 2, true));
  Draw();
  EXPECT_EQ(Px(100, 50), 0x204060u);
  // The opaque red picture is drawn over the whole view first, so the port holds red everywhere.
  // If the next draw left the background out, the corner at (50, 25) would still be red.
  ASSERT_TRUE(scene->SetPixels(Bytes(red), 4, 2, false));
  scene->SetSize({4, 2});
  Draw();
  scene->SetSize({2, 1});
  scene->SetRotation({0, 0, 45});
  Draw();
  EXPECT_EQ(Px(50, 25), 0x204060u) << "a corner the turned picture left";
  // The turn is undone and the full size restored, so that opacity is the only reason left for the
  // background to show.
  scene->SetRotation({0, 0, 0});
  scene->SetOpacity(0.5f);
  scene->SetSize({4, 2});
  Draw();
  // Half of the red 0xFF over the background's 0x20 gives (255 + 32) / 2, about 143.
  EXPECT_NEAR(static_cast<int>(Px(10, 10) >> 16), (0xFF + 0x20) / 2, 2);
}

TEST_F(ViewFixture, APicturePlacedWithinTwoPixelsOfItsSizeIsDrawnOneToOne) {
  // Stripes one pixel wide stay pure; a resampled picture would blend them.
  std::vector<uint32_t> stripes(202 * 100);
  for (size_t i = 0; i < stripes.size(); ++i)
    stripes[i] = (i % 202) % 2 == 0 ? kRed : kBlue;
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer); // 200 x 100 pixels
  // The picture is 202 pixels wide for an item 200 pixels wide, so scaling it to fit would mix
  // neighbouring stripes.
  ASSERT_TRUE(scene->SetPixels(Bytes(stripes), 202, 100, false));
  Draw();
  for (int x : {10, 11, 100, 101})
    EXPECT_TRUE(Px(x, 50) == 0xFF0000u || Px(x, 50) == 0x0000FFu) << x << ": " << std::hex << Px(x, 50);
  // Either colour is accepted at a given column, since that depends on which source columns are
  // cut off, but two neighbours must differ.
  EXPECT_NE(Px(100, 50), Px(101, 50));
}

TEST_F(ViewFixture, AnAdoptedBlockIsThePictureAndTheOldBlockComesBack) {
  CinemaImage* scene = envelope->NewImage(4, 2, kCinemaSceneLayer);
  CinemaImage2D* picture = CinemaView2D::SoftwareImageOf(scene);
  ASSERT_NE(picture, nullptr);
  auto red = Block(200, 100, kRed);
  // Kept only to compare addresses later, which tells a swap of the storage from a copy of the
  // words.
  const uint32_t* redWords = red.data();
  ASSERT_TRUE(picture->AdoptPixels(red, 200, 100, false));
  EXPECT_TRUE(red.empty()) << "the item held nothing before";
  Draw();
  EXPECT_EQ(Px(10, 10), 0xFF0000u);
  auto green = Block(200, 100, kGreen);
  // The vector is exchanged with the one the item holds: the green words go in, and the red block
  // from the first call comes back in the caller's variable.
  ASSERT_TRUE(picture->AdoptPixels(green, 200, 100, false));
  EXPECT_EQ(green.data(), redWords) << "no copy either way";
  Draw();
  EXPECT_EQ(Px(199, 99), 0x00FF00u);
  // Too few words for the size: refused, both kept.
  auto small = Block(10, 10, kBlue);
  // 20 x 10 needs 200 words and the vector has 100. The caller keeps its vector and the item its
  // green picture.
  EXPECT_FALSE(picture->AdoptPixels(small, 20, 10, false));
  EXPECT_EQ(small.size(), 100u);
  EXPECT_EQ(picture->PixelAt(5, 5), kGreen);
  // A copy after it takes a block of its own again.
  ASSERT_TRUE(scene->SetPixels(Bytes(small), 10, 10, false));
  EXPECT_EQ(picture->PixelAt(5, 5), kBlue);
}

TEST_F(ViewFixture, OpacityIsTheAlphaAndHiddenOrTransparentItemsAreNotDrawn) {
  // At y = 90 from the bottom the squares are centred on row 10. They stand 40 pixels apart and
  // are 20 wide, so none affects another's check.
  CinemaImage* half = Overlay(kCinemaFrontLayer, 20, 20, kRed, 10, 90);
  half->SetOpacity(0.5f);
  Overlay(kCinemaFrontLayer, 20, 20, kRed, 50, 90)->SetOpacity(0);
  Overlay(kCinemaFrontLayer, 20, 20, kRed, 90, 90)->SetVisible(false);
  Draw();
  const uint32_t red = Px(10, 10) >> 16;
  EXPECT_NEAR(static_cast<int>(red), 128, 2);
  EXPECT_EQ(Px(50, 10), 0u);
  EXPECT_EQ(Px(90, 10), 0u);
  // Opacity above 1 is limited to 1 when it is set.
  half->SetOpacity(2);
  EXPECT_EQ(half->GetOpacity(), 1.0f);
}

TEST_F(ViewFixture, ProjectsAndHitTestsTheScene) {
  // Camera (0, 0, 1): at depth 0, 4 x 2 units over 200 x 100 pixels.
  EXPECT_EQ(envelope->GetPixelsPerUnitAtDepth(0), 50.0f);
  EXPECT_EQ(envelope->WorldToScreenRounded({0, 0, 0}), (Tarvo::CPointL{100, 50}));
  // World y points up and screen y down: x is 100 - 2 * 50 = 0 and y is 50 - 1 * 50 = 0.
  EXPECT_EQ(envelope->WorldToScreenRounded({-2, 1, 0}), (Tarvo::CPointL{0, 0}));
  // The result is unsigned, so the magnitude is returned: -1 unit at 50 pixels per unit is 50. A
  // value too large for 32 bits, as in the next line, stops at the maximum.
  EXPECT_EQ(envelope->UnitsToPixels(-1.0f, 0), 50u);
  EXPECT_EQ(envelope->UnitsToPixels(1e30f, 0), 0xFFFFFFFFu);
  EXPECT_EQ(envelope->PixelsToUnits(25, 0), 0.5f);
  // Behind the camera the scale turns negative.
  EXPECT_LT(envelope->GetPixelsPerUnitAtDepth(2), 0);
  // 50 pixels over one unit: the picture's density matches the view's.
  const auto block = Block(50, 50, kRed);
  CinemaImage* item = envelope->NewImage(1, 1, kCinemaSceneLayer);
  ASSERT_TRUE(item->SetPixels(Bytes(block), 50, 50, false));
  item->SetSize({1, 1});
  CinemaVector at;
  // The point lies 10 pixels right of and 10 below the centre, which is (0.2, -0.2) units and
  // inside the item's half width of 0.5. The point at x = 180 is 1.6 units out and misses.
  EXPECT_EQ(envelope->HitTest({110, 60}, &at), item);
  EXPECT_FLOAT_EQ(at.x, 0.2f);
  EXPECT_FLOAT_EQ(at.y, -0.2f);
  EXPECT_EQ(envelope->HitTest({180, 60}, &at), nullptr);
  // This overlay covers columns 80 to 119 and rows 30 to 69, so it lies over the same point, and
  // the front layer is hit before the scene.
  CinemaImage* front = Overlay(kCinemaFrontLayer, 40, 40, kRed, 100, 50);
  EXPECT_EQ(envelope->HitTest({110, 60}, &at), front);
}

// Pictures ---------------------------------------------------------------------------

TEST(CinemaImage2D, CopiesRectanglesAndKeepsThePictureWhenTheRectangleIsOutside) {
  // The item has no view here; copying, masking and composing work without one.
  CinemaImage2D item(nullptr, 1.0f, 1.0f);
  // A 4 x 3 block of distinct words, rows padded to 6 words.
  std::vector<uint32_t> block(6 * 3);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = 0xFF000000u | static_cast<uint32_t>(i);
  // The arguments are 24 bytes per row, 3 rows, and a 2 x 2 rectangle at (1, 1). Its first word is
  // 1 * 6 + 1 = 7 and its last is 2 * 6 + 2 = 14, or 0x0E. The copy is packed, so its rows are 8
  // bytes.
  ASSERT_TRUE(item.SetPixelsFromRect(Bytes(block), 24, 3, 1, 1, 2, 2, true));
  EXPECT_EQ(item.GetPixelSize(), (CinemaPixelSize{2, 2}));
  EXPECT_EQ(item.PictureRowBytes(), 8);
  EXPECT_EQ(item.PixelAt(0, 0), 0xFF000007u);
  EXPECT_EQ(item.PixelAt(1, 1), 0xFF00000Eu);
  // In order: past the right edge (5 + 2 > 6 words), past the last row (2 + 2 > 3), a negative x,
  // a zero width, and an x so large that x + w would overflow a 32-bit sum.
  struct Bad {
    int32_t rowBytes, rows, x, y, w, h;
  } bad[] = {{24, 3, 5, 0, 2, 1}, {24, 3, 0, 2, 1, 2}, {24, 3, -1, 0, 2, 1}, {24, 3, 0, 0, 0, 1},
             {24, 3, 0x7FFFFFFF, 0, 2, 1}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(item.SetPixelsFromRect(Bytes(block), b.rowBytes, b.rows, b.x, b.y, b.w, b.h, true));
    EXPECT_EQ(item.PixelAt(0, 0), 0xFF000007u) << b.x;
    // After a refusal the tile count is 0 although the old picture can still be read.
    EXPECT_EQ(item.GetTiles().count, 0);
  }
  // At (0, 0) the padded rows are kept whole.
  ASSERT_TRUE(item.SetPixelsWithRowBytes(Bytes(block), 24, 4, 3, false));
  EXPECT_EQ(item.PictureRowBytes(), 24);
  // With the padding kept, the word is found at 2 * 6 + 3 = 15, or 0x0F.
  EXPECT_EQ(item.PixelAt(3, 2), 0xFF00000Fu);
  EXPECT_EQ(item.GetTiles().count, 1);
}

TEST(CinemaImage2D, AnAllocationThatFailsLeavesNoPicture) {
  CinemaImage2D item(nullptr, 1.0f, 1.0f);
  const auto block = Block(4, 2, kRed);
  ASSERT_TRUE(item.SetPixels(Bytes(block), 4, 2, false));
  // The check is shared by all items, so the previous one is kept and must be put back before
  // other tests allocate.
  const auto previous = CinemaImage2D::SetAllocationCheck([](uint64_t) { return false; });
  // A block of the same size is written again; another size needs memory.
  const auto wider = Block(8, 2, kRed);
  EXPECT_FALSE(item.SetPixels(Bytes(wider), 8, 2, false));
  CinemaImage2D::SetAllocationCheck(previous);
  // The old 4 x 2 picture is not kept when the larger block cannot be had: the item ends up empty.
  EXPECT_FALSE(item.HasPicture());
}

TEST(CinemaImage2D, MasksShadeAndCutTheSource) {
  using cinema2d::Combine;
  const uint32_t source = 0xFF80C0FFu;
  EXPECT_EQ(Combine(source, 0x00FFFFFFu), 0u);         // alpha 0: transparent
  EXPECT_EQ(Combine(source, 0xFF000000u), 0xFF000000u); // red 0: opaque black
  EXPECT_EQ(Combine(source, 0x80FF0000u), 0x8080C0FFu); // red 255: the source, mask alpha
  // Each channel is multiplied by 128 and divided by 255: 0x80 gives 64.2 and becomes 0x40, 0xC0
  // gives 96.4 and becomes 0x60, and 0xFF gives 0x80.
  EXPECT_EQ(Combine(source, 0xFF800000u), 0xFF406080u); // red 128: x 128/255, truncated
  // Angles go to the nearest quarter turn, with the halfway point going up: 44 stays at 0, 45
  // becomes 1, and 315 comes round to 0. A negative angle counts from the full circle, so -90 is
  // 270, or 3 turns.
  struct Turn {
    float degrees;
    int32_t turns;
  } turns[] = {{90, 1}, {120, 1}, {-90, 3}, {44, 0}, {45, 1}, {180, 2}, {314, 3}, {315, 0}};
  for (const Turn& t : turns)
    EXPECT_EQ(cinema2d::QuarterTurns(t.degrees), t.turns) << t.degrees;
  // At scale 1 output 0 takes the last source pixel and k takes k - 1.
  EXPECT_EQ(cinema2d::Sample(0, 1.0f, 4), 3u);
  EXPECT_EQ(cinema2d::Sample(2, 1.0f, 4), 1u);
  // At scale 0.5 the middle half of the source fills the output.
  EXPECT_EQ(cinema2d::Sample(0, 0.5f, 8), 1u);
  EXPECT_EQ(cinema2d::Sample(4, 0.5f, 8), 3u);
}

TEST(CinemaImage2D, AWhiteMaskShowsTheSourceShiftedByOneAndComposesOncePerChange) {
  CinemaImage2D item(nullptr, 1.0f, 1.0f);
  std::vector<uint32_t> block(9);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
  ASSERT_TRUE(item.SetPixels(Bytes(block), 3, 3, true));
  const auto white = Block(3, 3, 0xFFFFFFFF);
  ASSERT_TRUE(item.SetMask(Bytes(white), 12, 3, 3));
  item.Compose();
  ASSERT_TRUE(item.HasComposed());
  // Row 0 and column 0 come from the last row and column.
  EXPECT_EQ(item.PixelAt(0, 0), 0xFF000009u);
  EXPECT_EQ(item.PixelAt(1, 1), 0xFF000001u);
  EXPECT_EQ(item.PixelAt(2, 1), 0xFF000002u);
  EXPECT_EQ(item.CompositionCount(), 1);
  // Nothing has changed since the last composition, so this call does no work. The two setters
  // after it cost one composition together, not one each.
  item.Compose();
  EXPECT_EQ(item.CompositionCount(), 1);
  item.SetTextureScaleX(0.5f);
  item.SetTextureOrigin({3, 3, 0});
  item.Compose();
  EXPECT_EQ(item.CompositionCount(), 2);
  // A scale above 1 or a turn past the origin stays inside the source.
  item.SetTextureScaleX(8.0f);
  item.SetTextureRotation({0, 0, 90});
  item.SetTextureOrigin({-50, -50, 0});
  item.Compose();
  EXPECT_EQ(item.CompositionCount(), 3);
  // Every source word has alpha 0xFF and the mask is white, so any source pixel that is read gives
  // a nonzero result.
  EXPECT_NE(item.PixelAt(2, 2), 0u);
}

// Envelopes and animations ------------------------------------------------------------

TEST_F(ViewFixture, EnvelopesHoldASoftwarePictureAndAnimateThroughTheirOwnSetters) {
  Tarvo::CManualClock clock;
  // Overrides the public setter to show that a fade goes through the envelope's virtual SetOpacity
  // and does not write to the inner picture behind its back.
  struct Counting : CinemaImageEnvelope {
    using CinemaImageEnvelope::CinemaImageEnvelope;
    void SetOpacity(float opacity) override {
      ++sets;
      CinemaImageEnvelope::SetOpacity(opacity);
    }
    int sets = 0;
  };
  auto* item = new Counting(view, 1.0f, 1.0f);
  EXPECT_NE(dynamic_cast<CinemaImage2D*>(item->GetInner()), nullptr);
  // The item is destroyed at the end of the test body, before TearDown deletes the view it was
  // made on.
  std::unique_ptr<Counting> owned(item);

  item->SetRotation({0, 0, 10});
  item->AnimateRotateTo({0, 0, 350}, 1.0f);
  ASSERT_NE(item->Animations().Rotate(), nullptr);
  // The shorter way round is taken: from 10 to 350 is +340 or -20, so the delta is -20.
  EXPECT_FLOAT_EQ(item->Animations().Rotate()->Delta().z, -20.0f);
  item->SetRotation({0, 0, 370});
  item->AnimateRotateTo({0, 0, 90}, 1.0f);
  // 370 is the same direction as 10, so the way to 90 is +80 and not 90 - 370 = -280. The angle is
  // not reduced first, which is why it ends at 450.
  EXPECT_FLOAT_EQ(item->Animations().Rotate()->Delta().z, 80.0f);

  // A move to the place the item already has still creates an animation, with a zero delta.
  item->AnimateMoveTo(item->GetPosition(), 1.0f);
  ASSERT_NE(item->Animations().Move(), nullptr);
  EXPECT_EQ(item->Animations().Move()->Delta(), (CinemaVector{0, 0, 0}));

  item->FadeOut(1.0f);
  const FadeAnimation* first = item->Animations().Fade();
  // A second fade replaces the running one, so the duration that counts from here on is 0.5
  // seconds.
  item->FadeOut(0.5f);
  EXPECT_NE(item->Animations().Fade(), first);
  EXPECT_TRUE(item->IsFading());
  ASSERT_NE(view->GetAnimationTimer(), nullptr);
  EXPECT_TRUE(view->GetAnimationTimer()->IsTicking());

  clock.Set(clock.Now() + Tarvo::CSystemTime(0.25));
  // The step is made by hand. It returns true only once nothing is left to animate; a quarter
  // second in, the fade is halfway and the others are running too.
  EXPECT_FALSE(item->AnimateStep(clock.Now()));
  EXPECT_GT(item->sets, 0);
  EXPECT_GT(item->GetOpacity(), 0.0f);
  clock.Set(clock.Now() + Tarvo::CSystemTime(1.0));
  // 1.25 seconds have passed, more than any of the durations. This step sets the end values but
  // still returns false; the next one finds nothing left and returns true.
  EXPECT_FALSE(item->AnimateStep(clock.Now())); // the ending tick
  EXPECT_EQ(item->GetOpacity(), 0.0f);
  EXPECT_FLOAT_EQ(item->GetRotation().z, 450.0f); // 370 + 80
  EXPECT_FALSE(item->IsFading());
  EXPECT_TRUE(item->AnimateStep(clock.Now()));
}

TEST_F(ViewFixture, TicksGoThroughTheEnvelopeAndTheTimerStopsWhenAllIsDone) {
  Tarvo::CManualClock clock;
  CinemaImage* item = Overlay(kCinemaFrontLayer, 4, 4, kRed, 10, 10);
  item->SetOpacity(0);
  item->FadeIn(0.1f);
  Tarvo::CTimer* timer = envelope->GetAnimationTimer();
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(timer->IsTicking());
  // No step is called here: moving the clock past the 0.1 second fade makes the timer tick, and
  // the tick must find its way to the item.
  clock.Advance(Tarvo::CSystemTime(0.2));
  EXPECT_EQ(item->GetOpacity(), 1.0f);
  EXPECT_FALSE(timer->IsTicking());
}

// The choice of the view --------------------------------------------------------------

struct FailingView : CinemaView2D {
  using CinemaView2D::CinemaView2D;
  void InitializeView() override {} // never initialised
  static int made;
};
int FailingView::made = 0;

/// The graphics check and accelerated view a test gives the envelopes.
struct FailingChoice final : FakePreviewViewChoice {
  bool PassesGraphicsCheck() override { return check(); }
  bool HasAcceleratedView() override { return true; }
  CinemaView* MakeAcceleratedView(Tarvo::CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                                  int32_t w, int32_t h, Tarvo::CObjID id) override {
    ++FailingView::made;
    return new FailingView(parent, frame, options, binding, w, h, id);
  }
  // A plain function pointer, so a test can exchange the check while the choice is already
  // installed.
  bool (*check)() = [] { return true; };
};

TEST_F(ViewFixture, AnAcceleratedViewThatFailsIsReplacedAndSoftwareIsKept) {
  // Declared before the application, so it is destroyed after it; the services keep a pointer to
  // it.
  FailingChoice choice;
  PApplication app("com.tovik.Kelvra.ViewTests");
  app.Services().SetPreviewViews(&choice);
  // The fixture's own envelope was made in SetUp, so whatever was decided then is dropped before
  // this choice is asked.
  ResetCinemaViewChoice();
  FailingView::made = 0;
  {
    CinemaViewEnvelope first(app.Services(), context, CRectL(0, 0, 50, 50), 0, 0, 0, 0,
                             Tarvo::CObjID());
    // The constructor already makes the accelerated view. Only the initialisation below shows that
    // it fails, so until then rendering does not count as software.
    EXPECT_NE(dynamic_cast<FailingView*>(first.GetInnerView()), nullptr);
    EXPECT_FALSE(IsSoftwareRendering(app.Services().PreviewViews()));
    first.InitializeHierarchy();
    EXPECT_EQ(dynamic_cast<FailingView*>(first.GetInnerView()), nullptr);
    EXPECT_NE(dynamic_cast<CinemaView2D*>(first.GetInnerView()), nullptr);
    EXPECT_TRUE(first.GetInnerView()->IsInitialized());
    // The failed view has been taken out of the envelope, not left beside its replacement.
    EXPECT_EQ(first.ChildCount(), 1);
    EXPECT_TRUE(IsSoftwareRendering(app.Services().PreviewViews()));
    // The failure is remembered beyond the first envelope: this one starts with the software view,
    // and the count of accelerated views stays at 1.
    CinemaViewEnvelope second(app.Services(), context, CRectL(0, 0, 50, 50), 0, 0, 0, 0,
                              Tarvo::CObjID());
    EXPECT_NE(dynamic_cast<CinemaView2D*>(second.GetInnerView()), nullptr);
    EXPECT_EQ(FailingView::made, 1);
  }
  // A failing check means software at once, whatever the preference.
  ResetCinemaViewChoice();
  // 96 MiB does not pass with a second argument of 2, while 128 MiB does, as the last check of
  // this test shows.
  choice.check = [] { return CheckVideoMemory(96ull << 20, 2); };
  {
    CinemaViewEnvelope third(app.Services(), context, CRectL(0, 0, 50, 50), 0, 0, 0, 0,
                             Tarvo::CObjID());
    EXPECT_TRUE(IsSoftwareRendering(app.Services().PreviewViews()));
    EXPECT_EQ(FailingView::made, 1);
  }
  EXPECT_TRUE(CheckVideoMemory(128ull << 20, 2));
}

/// A check that counts its calls, with no accelerated view.
struct SoftwareOnlyChoice final : FakePreviewViewChoice {
  bool PassesGraphicsCheck() override {
    ++checks;
    return passes;
  }
  int checks = 0;
  bool passes = true;
};

TEST_F(ViewFixture, WithoutAnAcceleratedViewTheCheckWaitsUntilTheDecisionIsRead) {
  for (const bool passes : {true, false}) {
    SCOPED_TRACE(passes ? "a passing check" : "a failing check");
    SoftwareOnlyChoice choice;
    choice.passes = passes;
    PApplication app("com.tovik.Kelvra.ViewTests");
    app.Services().SetPreviewViews(&choice);
    // Reset in each pass, or the decision read in the first pass would answer for the second and
    // its check would never run.
    ResetCinemaViewChoice();
    // Hides the fixture's envelope of the same name; this one uses the services with the counting
    // choice.
    CinemaViewEnvelope envelope(app.Services(), context, CRectL(0, 0, 50, 50), 0, 0, 0, 0,
                                Tarvo::CObjID());
    EXPECT_NE(dynamic_cast<CinemaView2D*>(envelope.GetInnerView()), nullptr);
    EXPECT_EQ(choice.checks, 0) << "the surface draws in software without asking";
    // The answer follows the check and not the kind of view: with a passing check it is false
    // although the view above draws in software. The second read gets the stored answer, so the
    // count stays at 1.
    EXPECT_EQ(IsSoftwareRendering(app.Services().PreviewViews()), !passes);
    EXPECT_EQ(IsSoftwareRendering(app.Services().PreviewViews()), !passes);
    EXPECT_EQ(choice.checks, 1) << "asked once, when read";
    // Removes the pointer to the choice, which is local to this pass of the loop.
    app.Services().SetPreviewViews(nullptr);
  }
  ResetCinemaViewChoice();
}

} // namespace
