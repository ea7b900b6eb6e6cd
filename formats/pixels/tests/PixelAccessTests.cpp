// Tests of single pixels, drawing output, chunky conversion, rotation and the resize entry points.
#include "formats/pixels/Pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/Resize.h"
#include "framework/support/CBlock.h"
#include "framework/runtime/CRect.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

using namespace Velmira;

namespace {

// The buffer is cleared with its row padding, so whole buffers can be compared with memcmp. The
// bytes are laid down from the start as stored: padding between rows or planes must be written out
// in the list, and the list must fit the buffer.
PixelsPtr Filled(uint32_t w, uint32_t h, int32_t space, Pixels::Format format, int32_t channels,
                 std::initializer_list<uint8_t> bytes = {}) {
  PixelsPtr p = Pixels::Make(w, h, false, space, format, false, channels, true);
  std::memset(p->Base(), 0, p->ByteCount());
  std::copy(bytes.begin(), bytes.end(), p->Base());
  return p;
}

} // namespace

TEST(PixelAccess, ValuesClampTheirPositionAndFollowTheLayout) {
  PixelsPtr gray = Filled(10, 10, kGrayscale, Pixels::kChunky, 1);
  gray->Base()[9 * gray->rowBytes + 0] = 0x40;
  PixelValue v = 0;
  // Positions are clamped to the nearest pixel: (-5, 1000) becomes (0, 9), the sample set above.
  // Its 0x40 fills the three colour bytes under an opaque 0xFF.
  ASSERT_TRUE(gray->GetPixelValue(-5, 1000, v));
  EXPECT_EQ(v, 0xFF404040u);
  // A gray buffer has one byte for the pixel, so of the four bytes given just the 0x56 is kept.
  ASSERT_TRUE(gray->SetPixelValue(3, 2, 0x12345656));
  EXPECT_EQ(gray->Base()[2 * gray->rowBytes + 3], 0x56);

  // Samples are listed in storage order, alpha first where there is one. Without alpha the value
  // is opaque: {10, 20, 30} reads 0xFF0A141E. CMYK has no alpha byte, so its four inks fill the
  // value.
  struct Case {
    int32_t space;
    Pixels::Format format;
    int32_t channels;
    std::vector<uint8_t> pixel; // chunky bytes or one byte per plane
    PixelValue value;
  } cases[] = {
      {kRGB, Pixels::kChunky, 3, {10, 20, 30}, 0xFF0A141E},
      {kRGB, Pixels::kChunky, 4, {128, 10, 20, 30}, 0x800A141E},
      {kCMYK, Pixels::kChunky, 4, {1, 2, 3, 4}, 0x01020304},
      {kGrayscale, Pixels::kChunky, 2, {7, 9}, 0x07090909},
      {kRGB, Pixels::kPlanar, 4, {128, 10, 20, 30}, 0x800A141E},
      {kRGB, Pixels::kPlanar, 3, {10, 20, 30}, 0xFF0A141E},
      {kGrayscale, Pixels::kPlanar, 2, {7, 9}, 0x07090909},
  };
  for (const Case& c : cases) {
    PixelsPtr p = Filled(3, 2, c.space, c.format, c.channels);
    const uint64_t plane = uint64_t(p->rowBytes) * p->height;
    // Points at pixel (2, 1). For three chunky channels a row is 12 bytes, so the offset is 12 + 6
    // = 18; in a planar buffer the column adds 2 and further channels lie a whole plane apart.
    uint8_t* at = p->Base() + p->rowBytes + (c.format == Pixels::kChunky ? 2 * c.channels : 2);
    for (size_t k = 0; k < c.pixel.size(); ++k)
      at[c.format == Pixels::kChunky ? k : k * plane] = c.pixel[k];
    PixelValue read = 0;
    ASSERT_TRUE(p->GetPixelValue(2, 1, read));
    EXPECT_EQ(read, c.value) << c.space << " " << c.format << " " << c.channels;
    // Written back it lands in the same bytes.
    PixelsPtr q = Filled(3, 2, c.space, c.format, c.channels);
    ASSERT_TRUE(q->SetPixelValue(2, 1, c.value));
    // Comparing the complete buffers also catches a write outside the pixel, because both started
    // out cleared.
    EXPECT_EQ(std::memcmp(p->Base(), q->Base(), p->ByteCount()), 0);
  }

  // The planar A, R, G, B pixel reads the same after chunky conversion.
  PixelsPtr planar = Filled(3, 2, kRGB, Pixels::kPlanar, 4);
  // Puts 128, 10, 20, 30 at pixel (1, 1) of the four planes. A plane is two rows long, hence the
  // step of rowBytes × 2.
  for (int k = 0; k < 4; ++k)
    planar->Base()[k * planar->rowBytes * 2 + planar->rowBytes + 1] = uint8_t(k == 0 ? 128 : 10 * k);
  PixelsPtr chunky = planar->ConvertToChunky();
  PixelValue a = 0, b = 0;
  ASSERT_TRUE(planar->GetPixelValue(1, 1, a) && chunky->GetPixelValue(1, 1, b));
  EXPECT_EQ(a, 0x800A141Eu);
  EXPECT_EQ(b, a);

  // Lab answers true and leaves the value; no samples answers false.
  PixelsPtr lab = Filled(2, 2, kLab, Pixels::kChunky, 3);
  v = 0xDEADBEEF;
  // True does not promise a value here: the caller's variable keeps what it held, so it should be
  // set before the call.
  EXPECT_TRUE(lab->GetPixelValue(0, 0, v));
  EXPECT_EQ(v, 0xDEADBEEFu);
  PixelsPtr empty = Pixels::Make(2, 2, false, kRGB, Pixels::kChunky, false, -1, false);
  EXPECT_FALSE(empty->GetPixelValue(0, 0, v));
  EXPECT_FALSE(empty->SetPixelValue(0, 0, v));
}

namespace {

// Sets up one 100 × 100 monitor that contains kScreen, so the drawing tests find the same monitor
// transform on any machine.
class DrawingFixture : public testing::Test {
protected:
  void SetUp() override {
    plat::MonitorInfo screen;
    screen.bounds = screen.work = plat::Rect{0, 0, 100, 100};
    screen.main = true;
    plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{screen});
    Tarvo::CDesktop::Get(true)->UpdateMonitors();
    // Drops transforms built for other monitors; the next drawing call then builds them for this
    // one.
    MonitorTransformMgr::Release();
  }
  void TearDown() override {
    MonitorTransformMgr::Release();
    plat::SetMonitorsForTesting(std::nullopt);
    Tarvo::CDesktop::Get(true)->UpdateMonitors();
  }
  static constexpr Tarvo::CRectL kScreen{0, 0, 10, 10};
};

} // namespace

TEST_F(DrawingFixture, RGBIsConvertedOnlyWhenManagedOtherModesAlways) {
  // RGB without colorManaged: copied as it is, even with compensate.
  PixelsPtr rgb = Filled(2, 1, kRGB, Pixels::kChunky, 3, {10, 20, 30, 40, 50, 60});
  std::vector<uint8_t> out(8, 0);
  // The output is read as bytes in memory order: alpha, red, green, blue. Three-channel pixels get
  // 255 as alpha.
  rgb->GetPixelsRect(reinterpret_cast<uint32_t*>(out.data()), 8, {0, 0, 2, 1}, kScreen, true);
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 10, 20, 30, 255, 40, 50, 60}));

  // Grayscale goes through the monitor without compensate: opaque and gray.
  PixelsPtr gray = Filled(2, 1, kGrayscale, Pixels::kChunky, 1, {100, 200});
  std::fill(out.begin(), out.end(), 0);
  gray->GetPixelsRect(reinterpret_cast<uint32_t*>(out.data()), 8, {0, 0, 2, 1}, kScreen, false);
  // The exact level depends on the gray and monitor profiles, so just the properties that must
  // survive are tested: opaque, neutral, not black, and 100 still darker than 200.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(out[i * 4], 255);
    EXPECT_NE(out[i * 4 + 1], 0);
    EXPECT_EQ(out[i * 4 + 1], out[i * 4 + 2]);
    EXPECT_EQ(out[i * 4 + 2], out[i * 4 + 3]);
  }
  EXPECT_LT(out[1], out[5]);

  // Lab writes nothing.
  PixelsPtr lab = Filled(2, 1, kLab, Pixels::kChunky, 3, {50, 128, 128, 50, 128, 128});
  // A fill value that no conversion wrote shows that the call left the output alone, rather than
  // clearing it.
  std::fill(out.begin(), out.end(), 0xAB);
  lab->GetPixelsRect(reinterpret_cast<uint32_t*>(out.data()), 8, {0, 0, 2, 1}, kScreen, true);
  EXPECT_EQ(out, std::vector<uint8_t>(8, 0xAB));
}

TEST(PixelAccess, UnmanagedPixelsClipTheSourceAndOffsetTheDestination) {
  PixelsPtr argb = Filled(3, 2, kRGB, Pixels::kChunky, 4);
  // Four channels by three columns make 12-byte rows without padding, so the 24 bytes are all
  // different and a misplaced pixel cannot go unnoticed.
  for (uint32_t i = 0; i < argb->ByteCount(); ++i)
    argb->Base()[i] = uint8_t(i);
  // Two columns and one row lie outside on the left and top.
  std::vector<uint32_t> out(5 * 3, 0xABABABAB);
  // The rectangle is 5 × 3 pixels, which gives the 20-byte output row. Its part outside the image
  // is skipped in the output too, so source pixel (0, 0) lands at column 2, row 1.
  argb->GetUnmanagedPixels(out.data(), 20, {-2, -1, 3, 2});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t expected = 0xABABABAB;
      if (y >= 1 && x >= 2) {
        const uint8_t* p = argb->Base() + (y - 1) * argb->rowBytes + (x - 2) * 4;
        // Both sides are compared as stored bytes, so the expectation does not depend on the
        // machine's byte order.
        std::memcpy(&expected, p, 4);
      }
      EXPECT_EQ(out[size_t(y * 5 + x)], expected) << x << "," << y;
    }

  // Planar four channels: the alpha plane is skipped and every pixel opaque.
  PixelsPtr planar = Filled(1, 1, kRGB, Pixels::kPlanar, 4);
  // A one-pixel row is padded to four bytes, so the planes start at 0, 4, 8 and 12. The alpha
  // plane's 1 is replaced by 255 in the result.
  for (int k = 0; k < 4; ++k)
    planar->Base()[k * 4] = uint8_t(1 + k);
  uint32_t one = 0;
  planar->GetUnmanagedPixels(&one, 4, {0, 0, 1, 1});
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&one);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{255, 2, 3, 4}));
}

TEST(PixelAccess, SwapRedBlueTouchesOnlyChunkyFourChannelBuffers) {
  PixelsPtr argb = Filled(2, 1, kRGB, Pixels::kChunky, 4, {1, 2, 3, 4, 5, 6, 7, 8});
  // Bytes 1 and 3 of each pixel change places; alpha in byte 0 and green in byte 2 stay.
  argb->SwapRedBlueChannels();
  EXPECT_EQ(std::vector<uint8_t>(argb->Base(), argb->Base() + 8), (std::vector<uint8_t>{1, 4, 3, 2, 5, 8, 7, 6}));
  // A three-channel row is 8 bytes for 2 pixels: swapping it as four-byte
  // pixels would write past the buffer.
  PixelsPtr rgb = Filled(2, 1, kRGB, Pixels::kChunky, 3, {1, 2, 3, 4, 5, 6});
  rgb->SwapRedBlueChannels();
  EXPECT_EQ(std::vector<uint8_t>(rgb->Base(), rgb->Base() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  PixelsPtr planar = Filled(2, 1, kRGB, Pixels::kPlanar, 4, {1, 2, 0, 0, 3, 4});
  planar->SwapRedBlueChannels();
  EXPECT_EQ(planar->Base()[1], 2);
}

TEST(PixelAccess, ChunkyConversionInterleavesEveryPlane) {
  // Five planes are included so that the interleaving is tested beyond the four channels of the
  // usual colour modes.
  for (int32_t n : {1, 2, 3, 4, 5}) {
    PixelsPtr planar = Filled(3, 2, kMultichannel, Pixels::kPlanar, n);
    const uint64_t plane = uint64_t(planar->rowBytes) * 2;
    // Row, column and plane go into separate decimal digits. The largest value, 100 + 20 + 4 =
    // 124, fits a byte, so a wrong sample names the place it came from.
    for (int k = 0; k < n; ++k)
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
          planar->Base()[k * plane + y * planar->rowBytes + x] = uint8_t(100 * y + 10 * x + k);
    planar->profile = ColorProfile::GetDefaultRGBProfile();
    PixelsPtr chunky = planar->ConvertToChunky();
    ASSERT_TRUE(chunky);
    EXPECT_EQ(chunky->format, Pixels::kChunky);
    EXPECT_EQ(chunky->channels, n);
    EXPECT_TRUE(chunky->profile == planar->profile);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x)
        for (int k = 0; k < n; ++k)
          EXPECT_EQ(chunky->Base()[y * chunky->rowBytes + x * uint32_t(n) + uint32_t(k)],
                    uint8_t(100 * y + 10 * x + k))
              << n << " planes, " << x << "," << y << " k " << k;
    // A chunky buffer answers itself.
    EXPECT_EQ(chunky->ConvertToChunky(), chunky);
  }
  // One plane whose rows are padded beyond a chunky row's 4 bytes.
  PixelsPtr wide = Pixels::Make(0, 0, false, kGrayscale, Pixels::kChunky, false, -1, false);
  wide->format = Pixels::kPlanar;
  wide->channels = 1;
  wide->width = 3;
  wide->height = 2;
  wide->rowBytes = 12;
  wide->colorSpace = kGrayscale;
  wide->SetPixelsAsMemoryBlock(new Tarvo::CMemoryBlock(24));
  for (int i = 0; i < 24; ++i)
    wide->Base()[i] = uint8_t(i);
  PixelsPtr narrow = wide->ConvertToChunky();
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->rowBytes, 4u);
  EXPECT_EQ(std::vector<uint8_t>(narrow->Base(), narrow->Base() + 3), (std::vector<uint8_t>{0, 1, 2}));
  // The second row must come from source byte 12. Copying the plane as one run would have given 4,
  // 5, 6 here.
  EXPECT_EQ(std::vector<uint8_t>(narrow->Base() + 4, narrow->Base() + 7), (std::vector<uint8_t>{12, 13, 14}));

  PixelsPtr empty = Pixels::Make(2, 2, false, kRGB, Pixels::kPlanar, false, -1, false);
  EXPECT_FALSE(empty->ConvertToChunky());
}

// The turn is clockwise. Rows 0 1 2 and 3 4 5 become 3 0, 4 1 and 5 2 after 90 degrees, and 2 5, 1
// 4 and 0 3 after 270.
TEST(PixelAccess, RotateByQuarterTurns) {
  // Pixels numbered 0..5 row by row (one byte per channel repeats it).
  PixelsPtr p = Filled(3, 2, kRGB, Pixels::kChunky, 3);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      std::memset(p->Base() + y * p->rowBytes + x * 3, int(y * 3 + x), 3);
  auto at = [](const PixelsPtr& r, uint32_t x, uint32_t y) { return r->Base()[y * r->rowBytes + x * 3]; };
  PixelsPtr r90 = p->Rotate(90);
  ASSERT_TRUE(r90);
  EXPECT_EQ(r90->width, 2u);
  EXPECT_EQ(r90->height, 3u);
  EXPECT_EQ(at(r90, 1, 0), 0); // the top-left pixel
  EXPECT_EQ(at(r90, 0, 0), 3);
  EXPECT_EQ(at(r90, 0, 2), 5);
  PixelsPtr r180 = p->Rotate(180);
  EXPECT_EQ(at(r180, 0, 0), 5);
  EXPECT_EQ(at(r180, 2, 1), 0);
  PixelsPtr r270 = p->Rotate(270);
  EXPECT_EQ(r270->width, 2u);
  EXPECT_EQ(at(r270, 0, 2), 0);
  EXPECT_EQ(at(r270, 1, 0), 5);
  // An angle of 0 gives null like the unsupported 45, not a copy, so the caller has to keep using
  // the original.
  EXPECT_FALSE(p->Rotate(0));
  EXPECT_FALSE(p->Rotate(45));

  // A planar buffer rotates as its chunky conversion.
  PixelsPtr planar = Filled(2, 1, kRGB, Pixels::kPlanar, 3, {1, 2, 0, 0, 3, 4, 0, 0, 5, 6});
  PixelsPtr turned = planar->Rotate(90);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->format, Pixels::kChunky);
  EXPECT_EQ(std::vector<uint8_t>(turned->Base(), turned->Base() + 3), (std::vector<uint8_t>{1, 3, 5}));
}

// An empty result means that no resize was made, as for an image already at the asked size; the
// caller goes on with the buffer it has.
TEST(PixelAccess, ResizeEntryPointsChooseTheTarget) {
  struct Case {
    uint32_t w, h;
    int kind; // 0 Resize(size), 1 Resize(w, h), 2 ResizeAndAllowUpSampling
    uint32_t a, b;
    // Resize(256) fits the longer side: 1000 × 500 gives 256 × 128, and 200 × 100 is not enlarged.
    // Zero sides become 1. The upsampling call turns its box for portrait images, so 600 × 800
    // grows to 768 × 1024, while 1024 × 500 already has the box's width and gives null.
    uint32_t expectW, expectH; // 0: empty
  } cases[] = {
      {1000, 500, 0, 256, 0, 256, 128},   {500, 1000, 0, 256, 0, 128, 256},  {200, 100, 0, 256, 0, 0, 0},
      {10, 10, 1, 0, 0, 1, 1},            {10, 10, 1, 10, 10, 0, 0},         {800, 600, 2, 1024, 768, 1024, 768},
      {600, 800, 2, 1024, 768, 768, 1024}, {1024, 500, 2, 1024, 768, 0, 0},
  };
  for (const Case& c : cases) {
    PixelsPtr p = Filled(c.w, c.h, kRGB, Pixels::kChunky, 3);
    PixelsPtr r = c.kind == 0   ? p->Resize(c.a, kBilinear)
                  : c.kind == 1 ? p->Resize(c.a, c.b, kBilinear)
                                : p->ResizeAndAllowUpSampling(c.a, c.b, kBilinear);
    if (c.expectW == 0) {
      EXPECT_FALSE(r) << c.w << "x" << c.h << " kind " << c.kind;
      continue;
    }
    ASSERT_TRUE(r) << c.w << "x" << c.h << " kind " << c.kind;
    EXPECT_EQ(r->width, c.expectW);
    EXPECT_EQ(r->height, c.expectH);
  }
}
