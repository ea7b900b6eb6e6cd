// Tests of the PICT 2 reader and writer.
#include "platform/pict/PlatPict.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace plat::pict;

namespace {

// Gives the file's bytes unchanged. A file that cannot be opened gives an empty string, so the
// caller's check of the size is what reports a missing test file.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A binary PPM (P6, maxval 255) as width, height and RGB bytes.
struct PPM {
  int width = 0, height = 0;
  std::string rgb;
};

PPM ReadPPM(const std::string& path) {
  PPM p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  // Extraction stops before the single whitespace byte that ends the header. Taking it here keeps
  // the pixel bytes from being read one place late.
  in.get();
  p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
  in.read(p.rgb.data(), std::streamsize(p.rgb.size()));
  return p;
}

struct Drawn {
  int32_t result = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Rows are packed, four bytes a pixel: on a canvas 8 wide, (2, 1) starts at byte (1 * 8 + 2) * 4
  // = 40. The coordinates must lie on the canvas, nothing checks them.
  const uint8_t* At(int x, int y) const { return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

Drawn Draw(const std::string& picture, int32_t width, int32_t height, const ImageDecoder& decoder = {}) {
  Drawn d;
  d.width = width;
  d.height = height;
  // The canvas starts as zeros and drawing sets the filler byte to 255, so a filler of 0 marks a
  // pixel that was never drawn. The clipping and missing-decoder tests rely on this.
  d.pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  Canvas canvas{d.pixels.data(), width, height, std::size_t(width) * 4};
  d.result = DrawPicture(picture.data(), picture.size(), canvas, decoder);
  return d;
}

void ExpectSameAsPPM(const Drawn& d, const PPM& p) {
  ASSERT_EQ(d.width, p.width);
  ASSERT_EQ(d.height, p.height);
  // Colour mismatches are counted and reported once, so a wrong picture gives one number instead
  // of a failure per pixel.
  int differing = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = d.At(x, y);
      const auto* e = reinterpret_cast<const uint8_t*>(p.rgb.data()) + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3;
      EXPECT_EQ(q[0], 255);
      if (q[1] != e[0] || q[2] != e[1] || q[3] != e[2])
        ++differing;
    }
  EXPECT_EQ(differing, 0);
}

} // namespace

TEST(PictReader, ImageMagickPicturesDrawTheirPixels) {
  for (const char* name : {"truecolor", "palette"}) {
    SCOPED_TRACE(name);
    const std::string file = Read(std::string("tests/data/") + name + ".pict");
    ASSERT_GT(file.size(), 512u);
    const std::string picture = file.substr(512); // the picture file header
    Rect frame;
    ASSERT_TRUE(GetPictureFrame(picture.data(), picture.size(), frame));
    const PPM expected = ReadPPM(std::string("tests/data/") + name + ".ppm");
    EXPECT_EQ(frame.right - frame.left, expected.width);
    EXPECT_EQ(frame.bottom - frame.top, expected.height);
    const Drawn d = Draw(picture, expected.width, expected.height);
    EXPECT_EQ(d.result, kPictNoErr);
    ExpectSameAsPPM(d, expected);
  }
}

TEST(PictReader, WrittenDirectBitsComeBackExactlyAndScaleToTheCanvas) {
  const int w = 300, h = 7; // rows above 250 bytes use a two-byte count
  std::vector<uint8_t> pixels(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[(std::size_t(y) * w + std::size_t(x)) * 4];
      p[0] = 0;
      // Red follows the column modulo 256, so column 299 holds 43. The scaling check below reads
      // the source column back from it.
      p[1] = uint8_t(x);
      p[2] = uint8_t(y * 30);
      p[3] = uint8_t(x / 10 == 3 ? 200 : 7); // runs and literals
    }
  const std::string picture = MakeDirectBitsPicture(pixels.data(), w, h, std::size_t(w) * 4);
  ASSERT_FALSE(picture.empty());
  Drawn d = Draw(picture, w, h);
  ASSERT_EQ(d.result, kPictNoErr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* q = d.At(x, y);
      const uint8_t* p = &pixels[(std::size_t(y) * w + std::size_t(x)) * 4];
      ASSERT_EQ(std::vector<int>({q[0], q[1], q[2], q[3]}), std::vector<int>({255, p[1], p[2], p[3]}))
          << x << "," << y;
    }
  // Half the size: every other pixel.
  Drawn half = Draw(picture, w / 2, 3);
  // Column 10 of 150 has its centre at (10 + 0.5) * 300 / 150 = 21 in the source, where red is 21.
  // Sampling by the left edge would give 20.
  EXPECT_EQ(half.At(10, 0)[1], uint8_t(21));
  // The buffer holds 300 * 7 * 4 = 8400 bytes, less than the 16384 of the row claimed here, so the
  // refusal has to come before a pixel is read.
  EXPECT_TRUE(MakeDirectBitsPicture(pixels.data(), 4096, 1, 4096 * 4).empty());
}

TEST(PictReader, CompressedImagesGoThroughTheDecoderAndItsMatrix) {
  const std::string picture = MakeCompressedPicture("not really jpeg", 8, 4);
  uint32_t seenCodec = 0;
  std::string seenData;
  auto decoder = [&](uint32_t codec, const uint8_t* data, std::size_t size, DecodedImage& out) {
    seenCodec = codec;
    seenData.assign(reinterpret_cast<const char*>(data), size);
    out.width = 4; // a reduced decode: scaled up to the rectangle
    out.height = 2;
    out.pixels.assign(4 * 2 * 4, 0);
    // Red is ten times the pixel's index, so a drawn value tells which decoded pixel it came from.
    for (int i = 0; i < 8; ++i)
      out.pixels[std::size_t(i) * 4 + 1] = uint8_t(10 * i);
    return true;
  };
  Drawn d = Draw(picture, 8, 4, decoder);
  EXPECT_EQ(seenCodec, 0x6A706567u);
  EXPECT_EQ(seenData, "not really jpeg");
  EXPECT_EQ(d.At(0, 0)[1], 0);
  // (7, 3) on the 8 × 4 canvas falls on (3, 1) of the 4 × 2 image, index 1 * 4 + 3 = 7, hence 70.
  EXPECT_EQ(d.At(7, 3)[1], 70);
  EXPECT_EQ(d.At(2, 0)[1], 10);
  // Without a decoder the image is skipped and the picture still ends well.
  Drawn none = Draw(picture, 8, 4);
  EXPECT_EQ(none.result, kPictNoErr);
  EXPECT_EQ(none.At(0, 0)[0], 0);
}

namespace {

// High byte first, the byte order of pictures: 0x02FF becomes 02 FF.
void Put16(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}

/// A picture of one 8 × 8 one-bit BitsRgn (all black) clipped by a region
/// that holds the square (2,2)-(6,6).
std::string MaskedBitmapPicture() {
  std::string s;
  // The leading size word puts the frame at bytes 2 to 9 and the version opcode at byte 10. The
  // refusal tests overwrite bytes at these fixed places.
  Put16(s, 0);
  for (int v : {0, 0, 8, 8})
    Put16(s, v);
  Put16(s, 0x0011);
  Put16(s, 0x02FF);
  Put16(s, 0x0091);
  Put16(s, 2); // row bytes: a bitmap
  for (int v : {0, 0, 8, 8})
    Put16(s, v);
  for (int r = 0; r < 2; ++r)
    for (int v : {0, 0, 8, 8})
      Put16(s, v);
  Put16(s, 0); // mode
  std::string region;
  for (int v : {2, 2, 6, 6})
    Put16(region, v);
  // Each row is a y, the x positions where inside and outside swap, then 0x7FFF. Row 2 opens the
  // span 2 to 6, row 6 repeats both positions to close it, and the last 0x7FFF ends the region.
  for (int v : {2, 2, 6, 0x7FFF, 6, 2, 6, 0x7FFF, 0x7FFF})
    Put16(region, v);
  // The size word counts itself: 8 bytes of bounds, 18 of rows and 2 make 28.
  Put16(s, int(region.size()) + 2);
  s += region;
  for (int row = 0; row < 8; ++row)
    s += std::string("\xFF\xFF", 2);
  Put16(s, 0x00FF);
  return s;
}

} // namespace

TEST(PictReader, RegionFormsClipToTheirMask) {
  Drawn d = Draw(MaskedBitmapPicture(), 8, 8);
  ASSERT_EQ(d.result, kPictNoErr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(d.At(x, y)[0], inside ? 255 : 0) << x << "," << y;
      if (inside) {
        EXPECT_EQ(d.At(x, y)[1], 0); // black
      }
    }
}

TEST(PictReader, BadPicturesAreRefusedOrCutShort) {
  // Nine bytes are one short of the ten that the size word and the frame need.
  EXPECT_EQ(Draw(std::string(9, '\0'), 4, 4).result, kPictNotAPicture);
  std::string noArea = MaskedBitmapPicture();
  noArea[6] = noArea[7] = 0; // bottom = 0
  EXPECT_EQ(Draw(noArea, 4, 4).result, kPictNotAPicture);
  std::string version1 = MaskedBitmapPicture();
  version1[10] = 0x11;
  version1[11] = 0x01;
  EXPECT_EQ(Draw(version1, 8, 8).result, kPictUnsupported);
  // Cut anywhere, a picture draws what it can and never reads past its end.
  const std::string whole = MakeCompressedPicture("x", 3, 3);
  // No result is compared. Each prefix is a string of its own, so the bytes after the cut are not
  // simply the rest of the picture.
  for (std::size_t n = 10; n < whole.size(); ++n)
    Draw(whole.substr(0, n), 3, 3);
  const std::string masked = MaskedBitmapPicture();
  for (std::size_t n = 10; n < masked.size(); ++n)
    Draw(masked.substr(0, n), 8, 8);
}

TEST(PackBits, RoundTripsAndRefusesOverruns) {
  std::vector<uint8_t> bytes;
  // A hundred equal bytes make runs; after them neighbours differ by 7, which forces literals.
  for (int i = 0; i < 300; ++i)
    bytes.push_back(uint8_t(i < 100 ? 5 : i * 7));
  const std::string packed = PackBits(bytes.data(), bytes.size());
  std::vector<uint8_t> out(bytes.size());
  EXPECT_EQ(UnpackBits(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out, 1), packed.size());
  EXPECT_EQ(out, bytes);
  // A count byte of 0xFD repeats the next unit 257 - 253 = 4 times.
  const uint8_t run[] = {0xFD, 0x12, 0x34}; // four 16-bit units
  std::vector<uint8_t> words(8);
  EXPECT_EQ(UnpackBits(run, sizeof run, words, 2), 3u);
  EXPECT_EQ(words, (std::vector<uint8_t>{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}));
  std::vector<uint8_t> small(2);
  EXPECT_EQ(UnpackBits(run, sizeof run, small, 1), 0u); // a run past the end
  const uint8_t literal[] = {0x05, 1, 2};               // six bytes promised, two given
  std::vector<uint8_t> six(6);
  EXPECT_EQ(UnpackBits(literal, sizeof literal, six, 1), 0u);
}
