// Tests of the tile buffer: scaling decision, tiles at full and thumbnail size, clipping, alpha and mattes.
#include "formats/pixels/ThumbPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/kernels/core/BNCore.h"
#include "framework/support/CBlock.h"
#include "platform/xmp/XMPCalls.h"

using namespace Velmira;

namespace {

using Rect = Tarvo::CRectL;

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

uint8_t ThumbPixelsAt(const ThumbPixels& t, ChannelIndex k, int32_t x, int32_t y) {
  return t.Plane(k)[uint64_t(y) * uint32_t(t.rowBytes) + uint32_t(x)];
}

} // namespace

TEST(ThumbPixels, LargeImagesAreScaledToTheTarget) {
  struct Case {
    int32_t w, h;
    ThumbPixels::EScalePixels mode;
    Rect dest;
    bool scaled;
  } cases[] = {
      {4000, 3000, ThumbPixels::kScaleLargeImages, {0, 0, 1024, 768}, true},
      {4000, 3000, ThumbPixels::kNeverScale, {0, 0, 4000, 3000}, false},
      {3072, 3072, ThumbPixels::kScaleLargeImages, {0, 0, 3072, 3072}, false},
      {3073, 3072, ThumbPixels::kScaleLargeImages, {0, 0, 1024, 1023}, true},
      // The pixel count passes 2^31: still scaled.
      {50000, 50000, ThumbPixels::kScaleLargeImages, {0, 0, 1024, 1024}, true},
  };
  for (const Case& c : cases) {
    ThumbPixels t(1024, Rect{0, 0, c.w, c.h}, 1, kGrayscale, c.mode);
    EXPECT_TRUE(SameRect(t.destRect, c.dest)) << c.w << "x" << c.h << ": " << t.destRect.right << "x"
                                              << t.destRect.bottom;
    EXPECT_EQ(t.scale != 1.0, c.scaled) << c.w << "x" << c.h;
    EXPECT_EQ(t.rowBytes, (c.dest.right + 3) / 4 * 4);
    EXPECT_EQ(t.planes->Size(), uint64_t(t.rowBytes) * uint32_t(c.dest.bottom));
  }
  ThumbPixels t(1024, Rect{0, 0, 4000, 3000}, 3, kRGB, ThumbPixels::kScaleLargeImages);
  EXPECT_FLOAT_EQ(float(t.scale), 0.256f);

  // Described later: the constructor's target is the scaling target.
  ThumbPixels later(256, ThumbPixels::kScaleLargeImages);
  EXPECT_FALSE(later.planes);
  later.SetPixelInfo(600, 400, 3, kRGB);
  EXPECT_TRUE(SameRect(later.destRect, Rect{0, 0, 600, 400}));
  EXPECT_EQ(later.rowBytes, 600);
  EXPECT_EQ(later.planes->Size(), 720000u);
  // New planes are cleared.
  EXPECT_EQ(ThumbPixelsAt(later, 2, 599, 399), 0);
}

TEST(ThumbPixels, TilesAreClippedOnEverySideAndIgnoredOutsideTheImage) {
  // A tile hanging over the right edge of a 4000-wide image writes 160 columns.
  ThumbPixels wide(1024, Rect{0, 0, 4000, 256}, 1, kGrayscale, ThumbPixels::kNeverScale);
  std::vector<uint8_t> tile(256 * 256, 9);
  wide.SetChannelTile(0, {3840, 0, 4096, 256}, tile.data(), 256, 1, true);
  EXPECT_EQ(ThumbPixelsAt(wide, 0, 3839, 0), 0);
  EXPECT_EQ(ThumbPixelsAt(wide, 0, 3840, 0), 9);
  EXPECT_EQ(ThumbPixelsAt(wide, 0, 3999, 255), 9);

  // A tile starting above and left of the image: only its inside part lands,
  // read from the matching place of the tile.
  ThumbPixels t(1024, Rect{0, 0, 256, 256}, 2, kGrayscale, ThumbPixels::kScaleLargeImages);
  std::vector<uint8_t> ramp(256 * 256 * 2); // interleaved with a second channel
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      ramp[size_t(y * 512 + x * 2)] = uint8_t(x ^ y);
  t.SetChannelTile(1, {-16, -16, 240, 240}, ramp.data(), 512, 2, true);
  EXPECT_EQ(ThumbPixelsAt(t, 1, 0, 0), uint8_t(16 ^ 16));
  EXPECT_EQ(ThumbPixelsAt(t, 1, 5, 9), uint8_t(21 ^ 25));
  EXPECT_EQ(ThumbPixelsAt(t, 1, 239, 0), uint8_t(255 ^ 16));
  EXPECT_EQ(ThumbPixelsAt(t, 1, 240, 0), 0);
  EXPECT_EQ(ThumbPixelsAt(t, 1, 0, 240), 0);
  for (int x = 0; x < 256; ++x)
    EXPECT_EQ(ThumbPixelsAt(t, 0, x, 0), 0); // the other plane untouched

  // Channels the image does not have, tiles entirely outside, null data.
  t.SetChannelTile(2, {0, 0, 16, 16}, tile.data(), 16, 1, true);
  t.SetChannelTile(-1, {0, 0, 16, 16}, tile.data(), 16, 1, true);
  t.SetChannelTile(0, {256, 0, 300, 16}, tile.data(), 44, 1, true);
  t.SetChannelTile(0, {0, 0, 16, 16}, nullptr, 16, 1, true);
  for (int x = 0; x < 256; ++x)
    EXPECT_EQ(ThumbPixelsAt(t, 0, x, 0), 0);

  // Before SetPixelInfo every tile is ignored.
  ThumbPixels early(256, ThumbPixels::kScaleLargeImages);
  early.SetChannelTile(0, {0, 0, 16, 16}, tile.data(), 16, 1, true);
  early.SetAlphaTile({0, 0, 16, 16}, tile.data(), 16, 1);
  EXPECT_FALSE(early.planes);
  EXPECT_FALSE(early.alphaPlane);
}

TEST(ThumbPixels, ScaledTilesLandAtTheirScaledRectangle) {
  ThumbPixels t(1024, Rect{0, 0, 4000, 3000}, 1, kGrayscale, ThumbPixels::kScaleLargeImages);
  std::vector<uint8_t> tile(256 * 256, 200);
  t.SetChannelTile(0, {0, 0, 256, 256}, tile.data(), 256, 1, false);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 0, 0), 200);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 64, 64), 200);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 65, 0), 0);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 0, 65), 0);
  const uint8_t one = 77;
  t.SetChannelTile(0, {10, 10, 11, 11}, &one, 1, 1, false);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 2, 2), 77);
  // Scaled float tiles: 0.5 becomes 128.
  std::vector<float> half(64 * 64, 0.5f);
  t.SetChannelTileFloat(0, {3000, 2000, 3064, 2064}, half.data(), 64 * 4, 4, false);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 768, 512), 128);
  // A tile over the bottom-right corner of the image stays inside the planes.
  t.SetChannelTile(0, {3900, 2900, 4156, 3156}, tile.data(), 256, 1, false);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 1023, 767), 200);
}

TEST(ThumbPixels, AlphaTilesFloatTilesProfileAndXMP) {
  ThumbPixels t(1024, Rect{0, 0, 4, 2}, 1, kGrayscale, ThumbPixels::kScaleLargeImages);
  const uint16_t deep[8] = {0x1234, 0xAB00, 0x00FF, 0x7F80, 1, 2, 3, 0xFFFF};
  t.bitsPerChannel = 16;
  t.SetAlphaTile({0, 0, 4, 2}, reinterpret_cast<const uint8_t*>(deep), 8, 2);
  ASSERT_TRUE(t.alphaPlane);
  const auto* alpha = static_cast<const uint8_t*>(t.alphaPlane->Data());
  EXPECT_EQ(std::vector<uint8_t>(alpha, alpha + 4), (std::vector<uint8_t>{0x12, 0xAB, 0x00, 0x7F}));
  EXPECT_EQ(alpha[4 + 3], 0xFF);

  const float f[4] = {0.0f, 1.0f, 0.5f, 2.0f};
  t.SetChannelTileFloat(0, {0, 1, 4, 2}, f, 16, 4, false);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 0, 1), 0);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 1, 1), 255);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 2, 1), 128);
  EXPECT_EQ(ThumbPixelsAt(t, 0, 3, 1), 255);

  const char icc[5] = {1, 2, 3, 4, 5};
  t.SetProfileData(icc, 5);
  ASSERT_EQ(t.profileData->Size(), 5u);
  EXPECT_EQ(std::memcmp(t.profileData->Data(), icc, 5), 0);

  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                             "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/></rdf:RDF></x:xmpmeta>";
  t.SetXMPBuffer(packet.data(), uint32_t(packet.size()));
  EXPECT_TRUE(t.hasXMP);
  std::string rating;
  EXPECT_TRUE(t.xmp.GetProperty("http://ns.adobe.com/xap/1.0/", "Rating", &rating));
  EXPECT_EQ(rating, "3");
  ThumbPixels bad(16, ThumbPixels::kScaleLargeImages);
  EXPECT_THROW(bad.SetXMPBuffer("<x:xmpmeta", 10), XMP_Error);
  EXPECT_TRUE(bad.hasXMP);
}

TEST(ThumbPixels, WhiteMatteCompositesOverTheBackgroundOfEachPlane) {
  InitBottlenecks();
  struct Case {
    int32_t space;
    int16_t matte;
    std::vector<uint8_t> expected; // plane k's first sample (alpha 0)
  } cases[] = {
      {kRGB, ThumbPixels::kMatteNone, {255, 255, 255}},
      {kRGB, ThumbPixels::kMatteWhite, {0, 0, 0}}, // already over white: left alone
      {kLab, ThumbPixels::kMatteNone, {255, 128, 128}},
      {kCMYK, ThumbPixels::kMatteNone, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const uint32_t n = uint32_t(c.expected.size());
    ThumbPixels t(1024, Rect{0, 0, 2, 1}, n, c.space, ThumbPixels::kScaleLargeImages);
    t.matte = c.matte;
    std::vector<uint8_t> colour = {0, 77};
    for (uint32_t k = 0; k < n; ++k)
      t.SetChannelTile(ChannelIndex(k), {0, 0, 2, 1}, colour.data(), 2, 1, true);
    const uint8_t alpha[2] = {0, 255};
    t.SetAlphaTile({0, 0, 2, 1}, alpha, 2, 1);
    t.WhiteMatteTransparency();
    for (uint32_t k = 0; k < n; ++k) {
      EXPECT_EQ(ThumbPixelsAt(t, ChannelIndex(k), 0, 0), c.expected[k]) << c.space << " plane " << k;
      EXPECT_EQ(ThumbPixelsAt(t, ChannelIndex(k), 1, 0), 77); // opaque keeps its colour
    }
    EXPECT_EQ(t.matte, c.matte);
  }
  // Without an alpha plane nothing changes.
  ThumbPixels t(1024, Rect{0, 0, 2, 1}, 1, kRGB, ThumbPixels::kScaleLargeImages);
  t.WhiteMatteTransparency();
  EXPECT_EQ(ThumbPixelsAt(t, 0, 0, 0), 0);
}
