// Tests of the JPEG stream layer: reduced and full decodes, metadata,
// profile chunks and the colour-managed marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/handlers/tests/ExifTestSupport.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"

using namespace Velmira;
using namespace exif_test;
using namespace handlers_test;

namespace {

// The payload leaves out the marker and the two length bytes.
struct SegmentInfo {
  uint8_t marker;
  std::string payload;
};

/// The markers of a stream up to its first scan, with their payloads.
std::vector<SegmentInfo> Segments(const std::string& jpeg) {
  std::vector<SegmentInfo> out;
  // The start of image has no length field, so it is added by hand and the walk begins behind it.
  std::size_t p = 2;
  out.push_back({0xD8, ""});
  // Four bytes are needed for 0xFF, the marker and the length; the walk also stops where a segment
  // does not begin with 0xFF.
  while (p + 4 <= jpeg.size() && uint8_t(jpeg[p]) == 0xFF) {
    const uint8_t marker = uint8_t(jpeg[p + 1]);
    // The length is big-endian and counts its own two bytes. For FF E2 00 06 it is 6: the payload
    // is 4 bytes long, and the next segment starts 8 bytes further on.
    const std::size_t length = (uint8_t(jpeg[p + 2]) << 8) | uint8_t(jpeg[p + 3]);
    out.push_back({marker, jpeg.substr(p + 4, length - 2)});
    // Coded picture data follows the scan header and is not divided into segments with lengths, so
    // the walk ends here.
    if (marker == 0xDA)
      break;
    p += 2 + length;
  }
  return out;
}

// Copies from the start of the container, wherever its read position stands.
std::string Bytes(Tarvo::CMemoryContainer& c) {
  return std::string(static_cast<const char*>(c.Block().Data()), c.GetLength());
}

// Replaces the contents and rewinds, so one container can serve several decodes. It returns the
// container so that the call can stand inside an argument, as in &Load(c, bytes).
Tarvo::CMemoryContainer& Load(Tarvo::CMemoryContainer& c, const std::string& bytes) {
  c.SetLength(0);
  c.SetWritePosition(0);
  c.Put(bytes.data(), bytes.size());
  c.SetReadPosition(0);
  return c;
}

// The bytes run through seven values, seed to seed + 18, in steps of 3. The variation is small,
// and a seed up to 237 does not wrap.
PixelsPtr Filled(uint32_t w, uint32_t h, int32_t space, int32_t channels, uint8_t seed) {
  PixelsPtr p = Pixels::Make(w, h, false, space, Pixels::kChunky, false, channels, true);
  for (uint64_t i = 0; i < p->ByteCount(); ++i)
    p->Base()[i] = uint8_t(seed + (i % 7) * 3);
  return p;
}

// Each call uses a stream of its own, which ends before the bytes are returned. A failed encode is
// reported by EXPECT, and the function still returns what was written.
std::string Encode(const PixelsPtr& pixels, bool embedProfile, int quality = 10) {
  Tarvo::CMemoryContainer out(4096);
  FBJPEGStream stream;
  EXPECT_TRUE(stream.Compress(pixels, &out, quality, embedProfile));
  return Bytes(out);
}

/// The stream with extra segments put right after its start of image.
std::string WithSegments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

std::string ICCChunk(uint8_t sequence, uint8_t count, const std::string& data) {
  // The explicit length of 12 keeps the zero that ends the identifier; without it the string would
  // stop before that zero. The sequence number starts at 1.
  return Segment(0xE2, std::string("ICC_PROFILE\0", 12) + char(sequence) + char(count) + data);
}

std::string DefaultRGBBytes() {
  const ICCProfile icc = ColorProfile::GetDefaultRGBProfile().AsICCProfile();
  return std::string(static_cast<const char*>(icc.Data()), icc.Size());
}

// The worst difference is rounded to a whole level, while the mean keeps its fraction.
struct BoxDifference {
  int worst = 0;
  double mean = 0;
};

/// How far the colour channels of `scaled` (four channels a pixel) are from
/// `full` averaged over `scale` x `scale` squares, over the squares wholly
/// inside `full`.
BoxDifference CompareWithBoxFilter(const Pixels& full, const Pixels& scaled, uint32_t scale) {
  BoxDifference d;
  double total = 0;
  uint64_t count = 0;
  // Squares that would reach past the bottom or right edge are left out, as they have no full set
  // of pixels to average.
  for (uint32_t y = 0; y < scaled.height && (y + 1) * scale <= full.height; ++y) {
    for (uint32_t x = 0; x < scaled.width && (x + 1) * scale <= full.width; ++x) {
      // The colours sit in bytes 1 to 3 of each pixel; byte 0 is not compared.
      for (int channel = 1; channel < 4; ++channel) {
        double sum = 0;
        for (uint32_t j = 0; j < scale; ++j) {
          // Points at this channel in the first pixel of the square on line j; row[4 * i] then
          // steps from pixel to pixel.
          const uint8_t* row = full.Base() + (y * scale + j) * full.rowBytes + 4 * x * scale + channel;
          for (uint32_t i = 0; i < scale; ++i)
            sum += row[4 * i];
        }
        const double difference = std::fabs(scaled.Base()[y * scaled.rowBytes + 4 * x + channel] - sum / (scale * scale));
        d.worst = std::max(d.worst, int(std::lround(difference)));
        total += difference;
        ++count;
      }
    }
  }
  // If no whole square fits, the count is zero and the mean stays 0 instead of dividing by it.
  d.mean = count ? total / double(count) : 0;
  return d;
}

} // namespace

TEST(JPEGStream, ThumbnailSizesDecodeOnePixelPerBlockForLargeImages) {
  // A grey 4000 × 3000 image of our own encoder.
  PixelsPtr grey = Pixels::Make(4000, 3000, false, kGrayscale, Pixels::kChunky, false, 1, true);
  std::memset(grey->Base(), 77, grey->ByteCount());
  Tarvo::CMemoryContainer c(4096);
  Load(c, Encode(grey, false, 0));
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  PixelsPtr p = stream.Decompress(&c, 256, &info, true, true);
  ASSERT_TRUE(p);
  // Grey has one 8 x 8 block to an MCU, and both sides divide evenly: 4000 / 8 is 500 and 3000 / 8
  // is 375.
  EXPECT_EQ(p->width, 500u);
  EXPECT_EQ(p->height, 375u);
  // The last argument asks for four channels, and at thumbnail size even a grey picture comes back
  // as RGB; the info still says that the file is grey.
  EXPECT_EQ(p->channels, 4);
  EXPECT_EQ(p->colorSpace, kRGB);
  EXPECT_EQ(info.imageWidth, 4000);
  EXPECT_EQ(info.imageHeight, 3000);
  EXPECT_EQ(info.colorMode, kGrayscale);
  // Looks at row 100, pixel 200, channel 2. The flat value 77 has to survive the coding to within
  // 2 levels.
  EXPECT_NEAR(p->Base()[p->rowBytes * 100 + 4 * 200 + 2], 77, 2);

  // cjpeg's 4:2:0 3000 × 2000: the grid of 16 × 16 MCUs, times 8.
  Load(c, ReadWholeFile(DataPath("cjpeg-3000x2000.jpg")));
  ThumbnailMetaInfo info2;
  FBJPEGStream stream2;
  p = stream2.Decompress(&c, 256, &info2, true, false);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 376u);
  EXPECT_EQ(p->height, 250u);
  // With the last argument false, a pixel has three channels.
  EXPECT_EQ(p->channels, 3);
  EXPECT_EQ(info2.imageWidth, 3000); // the frame's size, not the grid's
  EXPECT_EQ(info2.imageHeight, 2000);
  EXPECT_NEAR(p->Base()[0], 120, 4);
}

TEST(JPEGStream, TheImageSizeIsTheFramesAtEveryScale) {
  // Header-only 4:2:0 frames whose sizes are not whole 16 x 16 MCUs.
  struct Case {
    uint16_t width, height;
  };
  for (const Case k : {Case{65000, 65000}, Case{1001, 667}}) {
    SCOPED_TRACE(k.width);
    const std::string jpeg = HeaderOnlyJPEG(k.width, k.height);
    Tarvo::CMemoryContainer c(4096);
    // The sizes ask for different scales, and the reported size must not change with them.
    for (const unsigned long size : {0ul, 256ul, 1000ul}) {
      ThumbnailMetaInfo info;
      FBJPEGStream stream;
      // The result is not checked, since a header without picture data is enough to fill in the
      // info.
      stream.Decompress(&Load(c, jpeg), size, &info, false, true);
      EXPECT_EQ(info.imageWidth, k.width) << size;
      EXPECT_EQ(info.imageHeight, k.height) << size;
    }
    ThumbnailMetaInfo metadata;
    FBJPEGStream stream;
    stream.DecompressMetadata(&Load(c, jpeg), &metadata);
    EXPECT_EQ(metadata.imageWidth, k.width);
    EXPECT_EQ(metadata.imageHeight, k.height);
  }

  // The thumbnail-size decode of a whole picture of the small size: pixels
  // on the padded block grid, the image's size the frame's.
  Tarvo::CMemoryContainer c(4096);
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  PixelsPtr p = stream.Decompress(&Load(c, Encode(Filled(1001, 667, kRGB, 3, 9), false)), 256, &info, true, true);
  ASSERT_TRUE(p);
  // The sides in blocks are rounded up: 1001 / 8 gives 126 and 667 / 8 gives 84.
  EXPECT_EQ(p->width, 126u);
  EXPECT_EQ(p->height, 84u);
  EXPECT_EQ(info.imageWidth, 1001);
  EXPECT_EQ(info.imageHeight, 667);
}

TEST(JPEGStream, APixelLimitRefusesLargerFramesBeforeDecoding) {
  const std::string jpeg = Encode(Filled(16, 8, kRGB, 3, 40), false);
  struct Case {
    uint64_t limit;
    unsigned long size;
    // The picture has 16 x 8 = 128 pixels. A limit of 0 means none, 128 still passes, and 127
    // refuses even the reduced decode, because the limit counts the frame's pixels and not those
    // that would be produced.
    bool decodes;
  } cases[] = {{0, 0, true}, {128, 0, true}, {127, 0, false}, {127, 256, false}, {kMaxEmbeddedJPEGPixels, 0, true}};
  Tarvo::CMemoryContainer c(4096);
  for (const Case& k : cases) {
    FBJPEGStream stream;
    stream.SetMaxPixels(k.limit);
    PixelsPtr p = stream.Decompress(&Load(c, jpeg), k.size, nullptr, true, true);
    EXPECT_EQ(bool(p), k.decodes) << k.limit << " " << k.size;
  }
}

TEST(JPEGStream, FramesTheirBytesCannotFillAreRefusedBeforeAnyPixelIsTaken) {
  // Cut to a few bytes after its header, a picture of 640 x 480 keeps a
  // frame that a byte for each 512 pixels cannot fill; whole, it decodes.
  const std::string whole = Encode(Filled(640, 480, kGrayscale, 1, 3), false, 0);
  // The scan marker divides the headers from the picture data, so cutting shortly behind it keeps
  // the whole frame header.
  const std::size_t scan = whole.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const std::string cut = whole.substr(0, scan + 20);
  // 640 x 480 is 307200 pixels, which at 512 pixels a byte needs 600 bytes. The cut stream has to
  // be shorter than that for the refusals below to mean anything.
  ASSERT_LT(cut.size() * 512, 640u * 480u);
  Tarvo::CMemoryContainer c(4096);
  for (const unsigned long size : {0ul, 256ul}) {
    FBJPEGStream stream;
    EXPECT_TRUE(stream.Decompress(&Load(c, whole), size, nullptr, true, true)) << size;
    ThumbnailMetaInfo info;
    EXPECT_FALSE(stream.Decompress(&Load(c, cut), size, &info, true, true)) << size;
    EXPECT_EQ(info.imageWidth, 640) << size; // the header was read
    // With no pixels asked for, the same cut stream is accepted, since the geometry comes from the
    // header.
    EXPECT_TRUE(stream.Decompress(&Load(c, cut), size, nullptr, false, true)) << size;
  }
  // The bytes are counted from the stream's start to the container's end.
  Load(c, std::string(4000, '\0') + cut);
  c.SetReadPosition(4000);
  EXPECT_FALSE(FBJPEGStream().Decompress(&c, 0, nullptr, true, true));
  // The 600 added zeros satisfy the byte count, and the decode goes through although they are not
  // the missing picture data. The rule looks at the amount, not at the content.
  Load(c, cut + std::string(640 * 480 / 512, '\0'));
  EXPECT_TRUE(FBJPEGStream().Decompress(&c, 0, nullptr, true, true));
}

TEST(JPEGStream, PreviewSizesDecodeAtAQuarterOrAHalfWhenThatIsLargeEnough) {
  // cjpeg's 4:2:0 3000 x 2000.
  const std::string jpeg = ReadWholeFile(DataPath("cjpeg-3000x2000.jpg"));
  Tarvo::CMemoryContainer c(4096);
  Load(c, jpeg);
  FBJPEGStream fullStream;
  // The full decode is the reference against which the reduced ones are measured.
  PixelsPtr full = fullStream.Decompress(&c, 0, nullptr, true, true);
  ASSERT_TRUE(full);
  ASSERT_EQ(full->width, 3000u);
  struct Case {
    unsigned long size;
    uint32_t width, height, scale;
  };
  // The scale is the smallest one whose longer side still reaches the size. A quarter gives 750,
  // which serves 700 and 750; 751 needs the half at 1500; 1501 needs the full 3000.
  for (const Case& k : {Case{700, 750, 500, 4}, Case{750, 750, 500, 4}, Case{751, 1500, 1000, 2},
                        Case{1500, 1500, 1000, 2}, Case{1501, 3000, 2000, 1}}) {
    SCOPED_TRACE(k.size);
    Load(c, jpeg);
    ThumbnailMetaInfo info;
    FBJPEGStream stream;
    PixelsPtr p = stream.Decompress(&c, k.size, &info, true, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, k.width);
    EXPECT_EQ(p->height, k.height);
    EXPECT_EQ(p->channels, 4);
    EXPECT_EQ(info.imageWidth, 3000);
    EXPECT_EQ(info.imageHeight, 2000);
    // Each pixel, in every channel, is the mean of the full image's pixels it
    // stands for, colour included: a box-filtered full decode.
    const BoxDifference d = CompareWithBoxFilter(*full, *p, k.scale);
    // Rounding and the separate inverse transforms allow a few levels in a single pixel, while the
    // low mean rules out a shift over the whole picture.
    EXPECT_LE(d.worst, 3);
    EXPECT_LT(d.mean, 0.5);
  }
}

// The previews and the grid thumbnail of a 4:2:0 photo with sharp colour
// edges (bars of magenta and green over a blue and yellow shading) are its
// full decode box-filtered, in every channel: colour does not bleed across
// the edges. The grid thumbnail takes colour once per 16 x 16 pixels, so it
// may part from the filtered image at colour edges, but not over the image.
TEST(JPEGStream, PreviewsAndGridThumbnailsOfASubsampledPhotoAreItsBoxFilteredPixels) {
  PixelsPtr photo = Pixels::Make(1600, 1200, false, kRGB, Pixels::kChunky, false, 3, true);
  for (uint32_t y = 0; y < photo->height; ++y) {
    uint8_t* row = photo->Base() + y * photo->rowBytes;
    for (uint32_t x = 0; x < photo->width; ++x) {
      // The shading runs from 40 to 189 in red across the width, from 60 to 179 in green down the
      // height, and from 200 down to 101 in blue across.
      uint8_t rgb[3] = {uint8_t(40 + x * 150 / 1600), uint8_t(60 + y * 120 / 1200), uint8_t(200 - x * 100 / 1600)};
      // The bars are 13 pixels wide in each 37 and move one pixel to the left every three rows, so
      // their edges fall at changing places within the blocks. Where both bars meet, magenta wins.
      if ((x + y / 3) % 37 < 13) {
        rgb[0] = 230, rgb[1] = 30, rgb[2] = 200;  // magenta
      } else if ((y + x / 5) % 53 < 9) {
        rgb[0] = 30, rgb[1] = 210, rgb[2] = 40;  // green
      }
      std::memcpy(row + 3 * x, rgb, 3);
    }
  }
  const std::string jpeg = Encode(photo, false, 6);
  // Ending on the scan marker proves that the segments could be walked up to the picture data.
  ASSERT_EQ(Segments(jpeg).back().marker, 0xDA);
  Tarvo::CMemoryContainer c(4096);
  Load(c, jpeg);
  FBJPEGStream fullStream;
  PixelsPtr full = fullStream.Decompress(&c, 0, nullptr, true, true);
  ASSERT_TRUE(full);
  ASSERT_EQ(full->width, 1600u);
  // 400 and 800 are exactly a quarter and a half of 1600, so each is met by its scale without
  // going up to the next.
  for (const auto& [size, scale] : {std::pair{400ul, 4u}, std::pair{800ul, 2u}}) {
    SCOPED_TRACE(size);
    Load(c, jpeg);
    FBJPEGStream stream;
    PixelsPtr preview = stream.Decompress(&c, size, nullptr, true, true);
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->width, 1600u / scale);
    // Where a square straddles a clipped level, the mean of clipped pixels
    // and the clipped mean part by a few levels; elsewhere only rounding.
    const BoxDifference d = CompareWithBoxFilter(*full, *preview, scale);
    // The worst pixel may part further than in the smoother photo tested before, but the limit on
    // the mean is the same.
    EXPECT_LE(d.worst, 12);
    EXPECT_LT(d.mean, 0.5);
  }
  Load(c, jpeg);
  FBJPEGStream stream;
  PixelsPtr grid = stream.Decompress(&c, 256, nullptr, true, true);
  ASSERT_TRUE(grid);
  // At size 256 the decode gives one pixel per block, 1600 / 8 = 200, even though that is less
  // than 256. The preview sizes above are met in full instead.
  ASSERT_EQ(grid->width, 200u);
  ASSERT_EQ(grid->height, 150u);
  // Luma against the 8 x 8 means, colour against the 16 x 16 means.
  const auto luma = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
  // The two colour differences leave out the usual offset of 128, because it would cancel when a
  // pixel is compared with a mean.
  const auto blue = [](const uint8_t* p) { return -0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2]; };
  const auto red = [](const uint8_t* p) { return 0.5 * p[0] - 0.418688 * p[1] - 0.081312 * p[2]; };
  // Averages f over a square of the full decode whose top left corner is x0, y0. The + 1 steps
  // over byte 0 of the pixel, so f sees red, green and blue.
  const auto mean = [&](auto f, uint32_t x0, uint32_t y0, uint32_t side) {
    double sum = 0;
    for (uint32_t j = 0; j < side; ++j) {
      for (uint32_t i = 0; i < side; ++i)
        sum += f(full->Base() + (y0 + j) * full->rowBytes + 4 * (x0 + i) + 1);
    }
    return sum / (side * side);
  };
  double worstLuma = 0, worstColour = 0, totalColour = 0;
  for (uint32_t y = 0; y < grid->height; ++y) {
    for (uint32_t x = 0; x < grid->width; ++x) {
      const uint8_t* g = grid->Base() + y * grid->rowBytes + 4 * x + 1;
      worstLuma = std::max(worstLuma, std::fabs(luma(g) - mean(luma, 8 * x, 8 * y, 8)));
      // The division drops the remainder, so grid columns 4 and 5 both give x0 = 32 and are
      // compared with the same 16 x 16 square. As 1600 and 1200 are multiples of 16, no square
      // leaves the picture.
      const uint32_t x0 = 16 * (x / 2), y0 = 16 * (y / 2);
      const double colour = std::max(std::fabs(blue(g) - mean(blue, x0, y0, 16)), std::fabs(red(g) - mean(red, x0, y0, 16)));
      worstColour = std::max(worstColour, colour);
      totalColour += colour;
    }
  }
  // A single pixel may be off by 8 levels in luma or colour, which allows for the sharp edges.
  EXPECT_LE(worstLuma, 8);
  EXPECT_LE(worstColour, 8);
  // The average holds colour to a much closer limit, so a general tint would fail even if no
  // single pixel did.
  EXPECT_LT(totalColour / (grid->width * grid->height), 1.5);
}

TEST(JPEGStream, GreyAtThumbnailSizeIsRGBAndAtFullSizeOneChannel) {
  Tarvo::CMemoryContainer c(4096);
  const std::string grey = ReadWholeFile(DataPath("grey-400x300.jpg"));
  Load(c, grey);
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  PixelsPtr p = stream.Decompress(&c, 256, &info, true, false);
  ASSERT_TRUE(p);
  // This picture keeps its full 400 x 300 at size 256, unlike the larger ones that come back at
  // one pixel per block.
  EXPECT_EQ(p->width, 400u);
  EXPECT_EQ(p->height, 300u);
  EXPECT_EQ(p->channels, 3);
  EXPECT_EQ(info.imageWidth, 400);
  for (uint32_t y : {0u, 120u, 299u}) {
    const uint8_t* px = p->Base() + y * p->rowBytes + 3 * 57;
    // Grey turned into RGB must have three equal channels, which is checked at the top, in the
    // middle and on the last row.
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[1], px[2]);
  }
  Load(c, grey);
  FBJPEGStream full;
  p = full.Decompress(&c, 0, nullptr, true, true);
  ASSERT_TRUE(p);
  // At size 0 grey stays in one channel, although the last argument asks for four.
  EXPECT_EQ(p->channels, 1);
  EXPECT_EQ(p->colorSpace, kGrayscale);
  EXPECT_EQ(p->rowBytes, 400u);

  // Without pixels: the geometry only.
  Load(c, grey);
  FBJPEGStream described;
  p = described.Decompress(&c, 0, nullptr, false, true);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 400u);
  // The returned object carries the size but has no pixel memory, so Base() must not be read
  // through.
  EXPECT_EQ(p->Base(), nullptr);
}

TEST(JPEGStream, CMYKBuffersRoundTripAndAreLeftUnchanged) {
  PixelsPtr cmyk = Filled(24, 16, kCMYK, 4, 100);
  // This copy is taken before the encode, to show that the caller's buffer is the same byte for
  // byte afterwards.
  const std::string before(reinterpret_cast<const char*>(cmyk->Base()), cmyk->ByteCount());
  Tarvo::CMemoryContainer c(4096);
  Load(c, Encode(cmyk, false, 12));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cmyk->Base()), cmyk->ByteCount()), before);
  FBJPEGStream stream;
  PixelsPtr back = stream.Decompress(&c, 0, nullptr, true, true);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colorSpace, kCMYK);
  EXPECT_EQ(back->channels, 4);
  int worst = 0;
  // The rows are compared through each buffer's own rowBytes, as the two need not be padded alike.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 24 * 4; ++x)
      worst = std::max(worst, std::abs(int(back->Base()[y * back->rowBytes + x]) - int(cmyk->Base()[y * cmyk->rowBytes + x])));
  EXPECT_LE(worst, 12);

  // A failed encode (no sink) leaves the buffer as it was too.
  FBJPEGStream failing;
  // The failing path is checked separately, because it leaves Compress at a different point from
  // the successful one.
  EXPECT_FALSE(failing.Compress(cmyk, nullptr, 10, true));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cmyk->Base()), cmyk->ByteCount()), before);
}

TEST(JPEGStream, StreamOrderProfileAndColourManagedMarker) {
  PixelsPtr rgb = Filled(16, 16, kRGB, 4, 30);
  // The flag is written as the last byte of the marker segment: 1 here, and 0 for the grey picture
  // at the end of this test.
  rgb->colorManaged = true;
  const std::string jpeg = Encode(rgb, true);
  const std::vector<SegmentInfo> s = Segments(jpeg);
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0].marker, 0xD8);
  EXPECT_EQ(s[1].marker, 0xE2);
  // The 14 bytes are the identifier of 12 with its zero, the sequence number 1 and the count 1;
  // the whole profile follows in a single chunk.
  EXPECT_EQ(s[1].payload, std::string("ICC_PROFILE\0\1\1", 14) + DefaultRGBBytes());
  EXPECT_EQ(s[2].marker, 0xE0);
  EXPECT_EQ(s[2].payload, std::string("Tovik_CM\0\1", 10));
  EXPECT_NE(s[3].marker, 0xE0); // then the codec's own segments
  // The codec's tables and frame header have markers below 0xE0, so no further application segment
  // comes next.
  EXPECT_LT(s[3].marker, 0xE0);

  Tarvo::CMemoryContainer c(4096);
  Load(c, jpeg);
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  PixelsPtr p = stream.Decompress(&c, 0, &info, true, true);
  ASSERT_TRUE(p);
  // The decoder reads the marker back into the flag on the pixels.
  EXPECT_TRUE(p->colorManaged);
  ASSERT_TRUE(stream.HasColorProfile());
  ColorProfile profile;
  ASSERT_TRUE(stream.GetColorProfile(profile));
  EXPECT_TRUE(profile == ColorProfile::GetDefaultRGBProfile());
  EXPECT_TRUE(info.profileName.Equals(ColorProfile::GetDefaultRGBProfile().GetDescription()));

  // Grey without a profile of its own gets the default grey one; no profile
  // when not asked.
  PixelsPtr grey = Filled(8, 8, kGrayscale, 1, 0);
  EXPECT_EQ(Segments(Encode(grey, true))[1].marker, 0xE2);
  EXPECT_EQ(Segments(Encode(grey, false))[1].payload, std::string("Tovik_CM\0\0", 10));
}

TEST(JPEGStream, ProfilesAreWrittenInChunksOf65400Bytes) {
  // Collects the encoder's output in memory. It takes every write in full, and reports the count
  // if the encoder passes a place for it.
  struct Sink : DexJPEG::Writer {
    std::string bytes;
    bool Write(unsigned char* b, unsigned int n, unsigned int* written) override {
      bytes.append(reinterpret_cast<const char*>(b), n);
      if (written)
        *written = n;
      return true;
    }
    void Close() override {}
  };
  FBJPEGStream library; // keeps the codec started
  std::string profile(70000, '\0');
  // The bytes follow a pattern, so chunks that were swapped or cut in the wrong place would not
  // join up to the same profile.
  for (std::size_t i = 0; i < profile.size(); ++i)
    profile[i] = char(i * 13);
  {
    Sink sink;
    DexJPEGEncodeOptions options;
    DexJPEGEncodeOptionsInitDefault(&options);
    DexJPEG::Encoder encoder(sink, options);
    // The profile goes out before the content, which is why its chunks are the first segments
    // after the start of image.
    FBJPEGStream::EncodeICCBytes(&encoder, reinterpret_cast<const uint8_t*>(profile.data()), profile.size());
    PixelsPtr rgb = Filled(8, 8, kRGB, 3, 0);
    // The three plane pointers start one byte apart in the same interleaved buffer, with a step of
    // 3 bytes from pixel to pixel.
    encoder.WriteContent(DexJPEGHeader{8, 8, 3, DexJPEGColorSpaceRGB},
                         DexJPEGImageContent{{rgb->Base(), rgb->Base() + 1, rgb->Base() + 2, nullptr}, 3,
                                             int32_t(rgb->rowBytes), 3});
    const std::vector<SegmentInfo> s = Segments(sink.bytes);
    ASSERT_GE(s.size(), 3u);
    // 70000 bytes split into 65400 and 4600. Each payload also has the 14 bytes of identifier,
    // sequence and count, which gives 65414 and 4614.
    EXPECT_EQ(s[1].payload.size(), 65414u);
    EXPECT_EQ(s[2].payload.size(), 4614u);
    EXPECT_EQ(s[1].payload.substr(0, 14), std::string("ICC_PROFILE\0\1\2", 14));
    EXPECT_EQ(s[2].payload.substr(0, 14), std::string("ICC_PROFILE\0\2\2", 14));
    EXPECT_EQ(s[1].payload.substr(14) + s[2].payload.substr(14), profile);
  }
  {
    Sink sink;
    DexJPEGEncodeOptions options;
    DexJPEGEncodeOptionsInitDefault(&options);
    DexJPEG::Encoder encoder(sink, options);
    // One byte more than 255 full chunks would need a 256th, and the one-byte chunk count cannot
    // express that. The profile is left out as a whole.
    std::vector<uint8_t> tooLarge(255ull * 65400 + 1);
    FBJPEGStream::EncodeICCBytes(&encoder, tooLarge.data(), tooLarge.size());
    EXPECT_LE(sink.bytes.size(), 2u); // nothing but what the encoder began with
  }
}

TEST(JPEGStream, ProfileChunksInOrderMakeTheProfileOthersNone) {
  PixelsPtr rgb = Filled(16, 8, kRGB, 3, 60);
  const std::string plain = Encode(rgb, false);
  const std::string icc = DefaultRGBBytes();
  const std::size_t half = icc.size() / 2;
  struct Case {
    const char* name;
    std::string segments;
    bool expected;
  } cases[] = {
      {"1 then 2", ICCChunk(1, 2, icc.substr(0, half)) + ICCChunk(2, 2, icc.substr(half)), true},
      {"2 then 1", ICCChunk(2, 2, icc.substr(half)) + ICCChunk(1, 2, icc.substr(0, half)), false},
      {"identifier only", ICCChunk(1, 1, ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvo::CMemoryContainer container(4096);
    Load(container, WithSegments(plain, c.segments));
    ThumbnailMetaInfo info;
    FBJPEGStream stream;
    // A profile that is turned down does not stop the picture from decoding.
    EXPECT_TRUE(stream.Decompress(&container, 0, &info, true, true));
    EXPECT_EQ(stream.HasColorProfile(), c.expected);
    EXPECT_EQ(info.profileName.IsEmpty(), !c.expected);
  }
}

TEST(JPEGStream, ExifImpliesAProfileAndGivesTheOrientation) {
  PixelsPtr rgb = Filled(16, 8, kRGB, 3, 60);
  const std::string plain = Encode(rgb, false);
  struct Case {
    const char* name;
    uint16_t colorSpace;
    std::string interop;
    bool profile;
    bool tovik;
  } cases[] = {
      {"sRGB colour space", 1, "", true, false},
      {"R98", 0xFFFF, "R98", true, false},
      {"R03", 0xFFFF, "R03", true, true},
      {"uncalibrated", 0xFFFF, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBuilder t;
    // The first directory, at offset 8, holds orientation 6 and a pointer to the Exif directory at
    // offset 100. If there is an interoperability entry, the Exif directory points on to offset
    // 200.
    t.IFD(8, {{274, 3, 1, 6}, {34665, 4, 1, 100}}, 0);
    std::vector<TiffBuilder::Entry> exif = {{40961, 3, 1, c.colorSpace}};
    if (!c.interop.empty())
      exif.push_back({40965, 4, 1, 200});
    t.IFD(100, exif, 0);
    // The value is text of 4 bytes with its closing zero, short enough to sit in the entry itself.
    // The first letter goes into the low byte, so "R98" becomes 0x00383952.
    if (!c.interop.empty())
      t.IFD(200, {{1, 2, 4, uint32_t(uint8_t(c.interop[0])) | uint32_t(uint8_t(c.interop[1])) << 8 |
                                  uint32_t(uint8_t(c.interop[2])) << 16}},
            0);
    Tarvo::CMemoryContainer container(4096);
    // The Exif segment starts with a 6 byte identifier that holds two zeros, hence the explicit
    // length; offsets in the TIFF data count from behind it.
    Load(container, WithSegments(plain, Segment(0xE1, std::string("Exif\0\0", 6) + t.bytes)));
    ThumbnailMetaInfo info;
    FBJPEGStream stream;
    EXPECT_TRUE(stream.Decompress(&container, 0, &info, true, true));
    EXPECT_EQ(info.orientation, 6);
    // A colour space of 1 implies the default RGB profile by itself. With 0xFFFF the
    // interoperability text decides, and without that text there is no profile.
    ASSERT_EQ(stream.HasColorProfile(), c.profile);
    if (c.profile) {
      ColorProfile profile;
      stream.GetColorProfile(profile);
      EXPECT_TRUE(profile == (c.tovik ? ColorProfile::GetTovikRGBProfile() : ColorProfile::GetDefaultRGBProfile()));
    }
  }
}

TEST(JPEGStream, MetadataOnlyAndDamagedStreams) {
  Tarvo::CMemoryContainer c(4096);
  Load(c, ReadWholeFile(DataPath("cjpeg-3000x2000.jpg")));
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  stream.DecompressMetadata(&c, &info);
  EXPECT_EQ(info.imageWidth, 3000);
  EXPECT_EQ(info.imageHeight, 2000);
  EXPECT_EQ(info.colorMode, kRGB);
  EXPECT_EQ(info.bitsPerChannel, 8);

  // The three streams are an empty one, a frame header cut off after its length, and bytes that
  // are not a JPEG. The explicit length of 6 keeps the zero byte inside the second.
  for (const std::string& bytes : {std::string(), std::string("\xFF\xD8\xFF\xC0\x00\x02", 6), std::string(100, 'x')}) {
    Load(c, bytes);
    FBJPEGStream damaged;
    ThumbnailMetaInfo none;
    EXPECT_FALSE(damaged.Decompress(&c, 256, &none, true, true));
    // Loaded again because the failed decode may have moved the read position.
    Load(c, bytes);
    damaged.DecompressMetadata(&c, &none);
    EXPECT_EQ(none.imageWidth, 0);
  }
}

TEST(JPEGStream, ReaderSkipsOnlyWithinTheData) {
  Tarvo::CMemoryContainer c(4096);
  Load(c, std::string(10, 'a'));
  FBJPEGContainerReader reader(&c);
  EXPECT_TRUE(reader.Skip(4));
  // After the first skip 4 bytes are used and 6 remain. Skipping all 6 would land on the end, so
  // it is refused and the position stays at 4.
  EXPECT_FALSE(reader.Skip(6)); // would end exactly at the end
  EXPECT_EQ(c.GetPosition(), 4u);
  unsigned char buffer[16];
  unsigned int got = 0;
  // A short read returns false but still delivers what there was, so the caller has to look at the
  // count: 6 of the 16 bytes.
  EXPECT_FALSE(reader.Read(buffer, 16, &got));
  EXPECT_EQ(got, 6u);
  EXPECT_FALSE(reader.Read(buffer, 1, &got));
  FBJPEGContainerReader none(nullptr);
  // A reader without a container refuses to skip instead of using the null pointer.
  EXPECT_FALSE(none.Skip(1));
}

TEST(JPEGStream, AFileIsReadAheadAndLeftWhereTheReaderStopped) {
  // More than two read-ahead blocks of bytes that tell their place.
  std::string bytes(2 * FBJPEGContainerReader::kReadAhead + 1000, '\0');
  // The values repeat after 251 bytes, so data taken from a slightly wrong place does not match.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 7 % 251);
  const std::string path = WriteFile("read-ahead.bin", bytes);
  Tarvo::CFile file;
  ASSERT_EQ(MakeCFileFromZFileSpec(SpecFor(path), file, false), 0);
  Tarvo::CFileContainer c(file, Tarvo::kFileRead, Tarvo::kDataFork);
  unsigned char buffer[5000];
  unsigned int n = 0;
  {
    // The scope ends the reader before the position check below, since the file is put back where
    // reading stopped when the reader goes away.
    FBJPEGContainerReader reader(&c);
    ASSERT_TRUE(reader.Skip(10));
    // Reads that straddle the blocks, each from where the last one ended.
    uint64_t at = 10;
    // The position is declared outside the loop, because the short read after it needs to know how
    // much is left, less than one buffer.
    for (; at + sizeof buffer <= bytes.size(); at += sizeof buffer) {
      ASSERT_TRUE(reader.Read(buffer, sizeof buffer, &n));
      ASSERT_EQ(n, sizeof buffer);
      ASSERT_EQ(std::memcmp(buffer, bytes.data() + at, n), 0) << at;
    }
    // The rest, and false: not all that was asked came.
    EXPECT_FALSE(reader.Read(buffer, sizeof buffer, &n));
    EXPECT_EQ(n, bytes.size() - at);
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + at, n), 0);
    EXPECT_FALSE(reader.Read(buffer, 1, &n));
    // At the end even a skip of nothing fails, as a skip has to finish before the end of the data.
    EXPECT_FALSE(reader.Skip(0));
    // The owner moves the file back to read again: the reader follows.
    c.SetReadPosition(3);
    // The bytes read ahead earlier belong to another place. The reader has to notice the new
    // position and not serve them.
    ASSERT_TRUE(reader.Read(buffer, 4, &n));
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + 3, 4), 0);
    ASSERT_TRUE(reader.Skip(100));
    // The position is 3 + 4 + 100 = 107, so this skip would reach the end exactly. It is refused
    // and leaves the position at 107.
    EXPECT_FALSE(reader.Skip(uint32_t(bytes.size() - 107))); // would end exactly at the end
  }
  // Once the reader ends, the file stands where it stopped, not ahead.
  EXPECT_EQ(c.GetPosition(), 107u);
}

TEST(JPEGStream, AFileDecodesAsItsBytesInMemoryAtEveryScale) {
  const std::string jpeg = ReadWholeFile(DataPath("cjpeg-3000x2000.jpg"));
  // The four extra bytes put the JPEG at offset 4. A decode that starts over must go back to there
  // and not to the start of the file.
  const std::string path = WriteFile("decode-from-file.jpg", "head" + jpeg);
  // 0: the whole image; 256: one pixel a block; 1024 and 1500: a half and a
  // quarter, decoded again from the start after the header.
  for (const unsigned long size : {0ul, 256ul, 1024ul, 1500ul}) {
    Tarvo::CMemoryContainer memory(4096);
    Load(memory, jpeg);
    ThumbnailMetaInfo fromMemory, fromFile;
    PixelsPtr expected = FBJPEGStream().Decompress(&memory, size, &fromMemory, true, true);
    ASSERT_TRUE(expected) << size;
    Tarvo::CFile file;
    ASSERT_EQ(MakeCFileFromZFileSpec(SpecFor(path), file, false), 0);
    Tarvo::CFileContainer c(file, Tarvo::kFileRead, Tarvo::kDataFork);
    c.SetReadPosition(4);
    PixelsPtr got = FBJPEGStream().Decompress(&c, size, &fromFile, true, true);
    ASSERT_TRUE(got) << size;
    EXPECT_EQ(got->width, expected->width);
    EXPECT_EQ(got->height, expected->height);
    // Equal row sizes are required before the buffers are compared in one piece, or the comparison
    // could run past the smaller one.
    ASSERT_EQ(got->rowBytes, expected->rowBytes);
    EXPECT_EQ(std::memcmp(got->Base(), expected->Base(), size_t(got->rowBytes) * got->height), 0) << size;
    EXPECT_EQ(fromFile.imageWidth, 3000);
  }
}

TEST(JPEGStream, ProfileChunksBeyondTheWritersLimitAreIgnored) {
  ThumbnailMetaInfo info;
  MetaDataHandler handler(&info);
  // The chunk is 14 bytes of identifier, sequence and count and then 4 bytes of data.
  const std::string chunk = std::string("ICC_PROFILE\0\1\1", 14) + "abcd";
  for (int i = 0; i < 300; ++i) {
    unsigned char* buffer = nullptr;
    // The handler supplies the buffer, the caller fills it, and ProcessMetaData then takes it in:
    // the two calls belong together for each segment.
    handler.InitMetaData(2, uint16_t(chunk.size()), &buffer);
    ASSERT_NE(buffer, nullptr);
    std::memcpy(buffer, chunk.data(), chunk.size());
    handler.ProcessMetaData(2, uint16_t(chunk.size()), buffer, 1);
  }
  // Of the 300 chunks the first 255 are kept, each with its 4 data bytes, which makes 1020 bytes.
  EXPECT_EQ(handler.iccData.Size(), 255u * 4);
  // Data was collected, but the chunks all claim to be number 1 of 1, so they do not count as a
  // profile.
  EXPECT_FALSE(handler.hasProfile);
}

namespace {

/// Counts what the codec allocates through it.
std::atomic<int> gCodecAllocations{0};
// Counts and passes the request on to the default allocator. The counter is atomic because the
// codec may allocate on several threads.
void* CountedAllocate(void* context, uint32_t size, uint8_t scratch) {
  ++gCodecAllocations;
  return defaultDexJPEGMemoryManager.allocate(context, size, scratch);
}
// Memory from the default allocator has to go back to the default release function.
void CountedRelease(void* context, void* pointer, uint8_t scratch) {
  defaultDexJPEGMemoryManager.release(context, pointer, scratch);
}

} // namespace

TEST(JPEGStream, AStreamsEndLeavesTheCodecAsTheProcessStartedIt) {
  // Streams on other threads may be coding when one ends: its end must not
  // end the codec, or the next stream would start it again and rewrite the
  // host records under those threads.
  DexJPEGLibTerminate();
  // The codec is started again with the counting functions, so a later start with other functions
  // would show as a count that stands still.
  ASSERT_EQ(DexJPEGLibInit({nullptr, &CountedAllocate, &CountedRelease}, defaultDexJPEGTaskManager), 0);
  ASSERT_FALSE(Encode(Filled(64, 48, kRGB, 3, 9), false).empty());
  // Taken after the first encode has ended its stream, so that the second encode alone can raise
  // the count.
  const int before = gCodecAllocations.load();
  EXPECT_FALSE(Encode(Filled(64, 48, kRGB, 3, 9), false).empty()); // after the first stream ended
  // A higher count proves that the counting functions are still in place after a stream has ended.
  EXPECT_GT(gCodecAllocations.load(), before);
  // Puts the default functions back, so that later tests do not run through the counting ones.
  DexJPEGLibTerminate();
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
}
