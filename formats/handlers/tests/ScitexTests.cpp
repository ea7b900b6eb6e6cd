// Tests of the Scitex CT handler.
#include <gtest/gtest.h>

#include "formats/handlers/FBScitexFormat.h"
#include "formats/handlers/tests/HandlerTestSupport.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

// The defaults form a valid header: 2 by 3 inches, 4 lines of 6 pixels and three separations. A
// test changes just the fields it is about.
struct Header {
  uint8_t units = 1;
  uint8_t separations = 3;
  // Sizes are 14 characters with a signed exponent: "+.20000000E+01" is 0.2 * 10 = 2. The counts
  // below are 12 characters, a sign and 11 digits.
  std::string height = "+.20000000E+01";
  std::string width = "+.30000000E+01";
  std::string lines = "+00000000004";
  std::string pixels = "+00000000006";
};

std::string HeaderBytes(const Header& h) {
  std::string b(2048, '\0');
  b[1024] = char(h.units);
  b[1025] = char(h.separations);
  // The text fields lie end to end: 1028 + 14 = 1042, + 14 = 1056, + 12 = 1068. Each string must
  // have exactly its field's length, or replace would shift all the bytes behind it.
  b.replace(1028, 14, h.height);
  b.replace(1042, 14, h.width);
  b.replace(1056, 12, h.lines);
  b.replace(1068, 12, h.pixels);
  return b;
}

PixelsPtr Read(const std::string& bytes, ThumbnailMetaInfo& info) {
  return FBScitexFormat::Instance()->ReadFile(SpecFor(WriteFile("picture.sct", bytes)), 0, info);
}

} // namespace

TEST(Scitex, Registration) {
  FBFileFormat& f = *FBScitexFormat::Instance();
  EXPECT_EQ(f.GetTypes(), std::vector<uint32_t>{0x2E2E4354});
  EXPECT_TRUE(f.AcceptExtension("sct"));
  EXPECT_FALSE(f.CanGenerateDraftThumbnail());
  EXPECT_TRUE(f.GetName().Equals(Tarvo::CString("Scitex CT image")));
}

TEST(Scitex, OddLinesArePaddedRunsInFileAndWordRowsInMemory) {
  Header h;
  h.separations = 3;
  h.lines = "+00000000002";
  // An odd width makes the three sizes differ: 601 pixels, 602 bytes for a run in the file and 604
  // bytes for a row in memory, the next multiple of four.
  h.pixels = "+00000000601";
  std::string bytes = HeaderBytes(h);
  for (int line = 0; line < 2; ++line)
    for (int k = 0; k < 3; ++k) {
      std::string run(602, char(10 * (line + 1) + k));
      // If the reader did not skip this byte, each following run would start one byte too early.
      run[601] = '\x77'; // the pad byte
      bytes += run;
    }
  ThumbnailMetaInfo info;
  PixelsPtr p = Read(bytes, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, Pixels::kPlanar);
  EXPECT_EQ(p->rowBytes, 604u);
  EXPECT_EQ(p->channels, 3);
  EXPECT_EQ(p->colorSpace, kRGB);
  const uint64_t plane = 2 * 604;
  EXPECT_EQ(p->Base()[0], 10);              // line 0, red
  EXPECT_EQ(p->Base()[plane + 600], 11);    // line 0, green, last pixel
  EXPECT_EQ(p->Base()[2 * plane + 604], 22); // line 1, blue
  EXPECT_EQ(info.imageWidth, 601);
  EXPECT_EQ(info.imageHeight, 2);
  EXPECT_EQ(info.bitsPerChannel, 8);
  EXPECT_EQ(info.metadataState, 1);
  EXPECT_EQ(info.colorMode, kRGB);
}

// Resolution is pixels per inch: 600 / 3 = 200, and for millimetres 76.2 / 25.4 = 3 inches gives
// the same. In each row both directions yield one figure, such as 400 / 4 = 100 / 1 = 100.
TEST(Scitex, ResolutionFromInchesOrMillimetres) {
  struct Case {
    const char* name;
    uint8_t units;
    std::string height, width, lines, pixels;
    int32_t expected;
  } cases[] = {
      {"inches", 1, "+.20000000E+01", "+.30000000E+01", "+00000000400", "+00000000600", 200},
      {"millimetres", 0, "+.50800000E+02", "+.76200000E+02", "+00000000400", "+00000000600", 200},
      {"more lines than pixels", 1, "+.40000000E+01", "+.10000000E+01", "+00000000400", "+00000000100", 100},
      {"an exponent of -02 divides by 100", 1, "+.20000000E-02", "+.30000000E-02", "+00000000004",
       "+00000000006", 2000},
      {"below 1: unchanged", 1, "+.20000000E+04", "+.30000000E+04", "+00000000004", "+00000000006", -5},
      {"above 9999: unchanged", 1, "+.20000000E-04", "+.30000000E-04", "+00000000004", "+00000000006", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header h;
    h.units = c.units;
    h.separations = 1;
    h.height = c.height;
    h.width = c.width;
    h.lines = c.lines;
    h.pixels = c.pixels;
    ThumbnailMetaInfo info;
    // No calculation gives -5, so finding it afterwards means that the field was left alone.
    info.resolution = -5;
    Read(HeaderBytes(h), info); // no image data: the resolution is still set
    EXPECT_EQ(info.resolution, c.expected);
  }
}

TEST(Scitex, MalformedHeadersAndShortFilesGiveNothing) {
  struct Case {
    const char* name;
    Header header;
  } cases[5];
  cases[0] = {"30001 pixels", {}};
  cases[0].header.pixels = "+00000030001";
  cases[1] = {"negative count", {}};
  cases[1].header.lines = "-00000000100";
  cases[2] = {"bad units", {}};
  cases[2].header.units = 2;
  cases[3] = {"two separations", {}};
  cases[3].header.separations = 2;
  cases[4] = {"zero height", {}};
  cases[4].header.height = "+.00000000E+00";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailMetaInfo info;
    // The default header needs only 4 * 3 * 6 = 72 bytes of image data, so the rows with altered
    // units, separations or height cannot fail for lack of data.
    EXPECT_FALSE(Read(HeaderBytes(c.header) + std::string(100000, '\0'), info));
  }
  Header h;
  ThumbnailMetaInfo info;
  EXPECT_FALSE(Read(HeaderBytes(h).substr(0, 2047), info));
  // The image data is checked against the file before memory is asked for.
  h.lines = "+00000030000";
  // These counts call for 30000 * 30000 * 4 = 3600000000 bytes, while the file holds 1000 after
  // its header.
  h.pixels = "+00000030000";
  h.separations = 4;
  EXPECT_FALSE(Read(HeaderBytes(h) + std::string(1000, '\0'), info));
  h.lines = "+00000000004";
  h.pixels = "+00000000006";
  h.separations = 3;
  // One byte less than the 72 needed is already refused; no partly filled image is returned.
  EXPECT_FALSE(Read(HeaderBytes(h) + std::string(4 * 3 * 6 - 1, '\0'), info));
}

TEST(Scitex, ZeroLinesAndCMYK) {
  Header h;
  h.lines = "+00000000000";
  ThumbnailMetaInfo info;
  // Zero lines is a valid image without rows, unlike a zero height, and the width is still
  // reported.
  PixelsPtr p = Read(HeaderBytes(h), info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->height, 0u);
  EXPECT_EQ(info.imageWidth, 6);

  h.lines = "+00000000003";
  h.pixels = "+00000000005";
  h.separations = 4;
  // The 5 pixels are padded to 6 in the file, hence 3 lines * 4 separations * 6 bytes.
  p = Read(HeaderBytes(h) + std::string(3 * 4 * 6, '\0'), info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->colorSpace, kCMYK);
  EXPECT_EQ(p->channels, 4);
  // Zero bytes of a CMYK file arrive as 255, whereas the RGB test above finds its values
  // unchanged. Only the 5 real pixels of a row are checked, not its padding.
  for (uint32_t k = 0; k < 4; ++k)
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 5; ++x)
        ASSERT_EQ(p->Base()[k * 3 * p->rowBytes + y * p->rowBytes + x], 255);
}
