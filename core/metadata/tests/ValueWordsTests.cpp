// Tests of the white-balance words, bit-depth texts and swatch colours.
#include "core/metadata/ValueWords.h"

#include <gtest/gtest.h>

#include "FakeNode.h"
#include "TestPackets.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Known words match in any letter case and come back in one fixed spelling. The last row shows
// that input isn't trimmed: "auto " keeps its trailing space and small a.
TEST(ValueWords, WhiteBalanceWords) {
  struct Case {
    const char* word;
    const char* name;
  } cases[] = {{"As Shot", "As Shot"}, {"AS SHOT", "As Shot"}, {"daylight", "Daylight"},
               {"CUSTOM", "Custom"},   {"Kelvin", "Kelvin"},   {"", ""},
               {"auto ", "auto "}};
  for (const Case& c : cases)
    EXPECT_EQ(S(GetWhiteBalanceWord(Tarvo::CString(c.word))), c.name) << c.word;
}

// Equal entries collapse to one number and a blank entry is passed over, so 8, blank, 8 gives "8".
// Zeros are the exception: three of them stay listed in full.
TEST(ValueWords, BitDepthFromMetadata) {
  struct Case {
    // Owns its text, because Array returns a temporary that a plain pointer would outlive.
    std::string body;
    const char* text;
  } cases[] = {
      {Array("tiff:BitsPerSample", {"16", "16", "16"}, "Seq"), "16"},
      {Array("tiff:BitsPerSample", {"8", "8", "8", "8"}, "Seq"), "8"},
      {Array("tiff:BitsPerSample", {"0", "0", "0"}, "Seq"), "0, 0, 0"},
      {Array("tiff:BitsPerSample", {"5", "6", "5"}, "Seq"), "5, 6, 5"},
      {Array("tiff:BitsPerSample", {"8", " ", "8"}, "Seq"), "8"},
      {Array("tiff:BitsPerSample", {}, "Seq"), ""},
      {"<tiff:BitsPerSample>8</tiff:BitsPerSample>", ""}, // not an array
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(GetBitDepthDisplayString(nullptr, Make(c.body))), c.text) << c.body;
  EXPECT_EQ(S(GetBitDepthDisplayString(nullptr, nullptr)), "");
}

TEST(ValueWords, BitDepthFromTheNodeWhateverItsState) {
  auto node = fake_node::MakeFakeNode();
  node->bitDepth = Tarvo::CString("12");
  auto m = Make(Array("tiff:BitsPerSample", {"8", "8", "8"}, "Seq"));
  EXPECT_EQ(S(GetBitDepthDisplayString(node, m)), "12"); // not loaded, still the node's
  // An empty depth on the node still wins: the result is empty, not the packet's 8.
  node->bitDepth.Clear();
  EXPECT_EQ(S(GetBitDepthDisplayString(node, m)), "");
}

TEST(ValueWords, SwatchColours) {
  struct Cmyk {
    // Inks are percentages and the result is 0xAARRGGBB. Cyan 50 leaves half of red, 127.5, which
    // ends as 127 (0x7F).
    int32_t c, m, y, k;
    uint32_t rgb;
  } cmyk[] = {
      {0, 0, 0, 0, 0xFFFFFFFF},   {0, 0, 0, 100, 0xFF000000},   {100, 0, 0, 0, 0xFF00FFFF},
      {50, 0, 0, 0, 0xFF7FFFFF},  {-50, 200, 0, 0, 0xFFFF00FF}, {0, 0, 0, -100, 0xFFFFFFFF},
      {INT32_MAX, INT32_MIN, 0, INT32_MAX, 0xFFFF0000}, // held, never overflowing
  };
  for (const Cmyk& c : cmyk)
    EXPECT_EQ(CMYKToRGB(c.c, c.m, c.y, c.k), c.rgb) << c.c << " " << c.m << " " << c.y << " " << c.k;

  EXPECT_EQ(LabToRGB(100, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(LabToRGB(0, 0, 0), 0xFF000000u);
  // Worked through: ((50 + 16) / 116) cubed is about 0.1842, and times 255 that is 46.97, so 47 or
  // 0x2F.
  EXPECT_EQ(LabToRGB(50, 0, 0), 0xFF2F2F2Fu); // grey 47: no tone curve
  // Checks only that the alpha byte is opaque; the colour itself is left open.
  EXPECT_EQ(LabToRGB(50, 80, 0) >> 24, 0xFFu);
  EXPECT_EQ(LabToRGB(INT32_MAX, INT32_MIN, INT32_MAX) >> 24, 0xFFu); // held, never overflowing
  EXPECT_EQ(LabToRGB(-1000, 0, 0), 0xFF000000u);
}

} // namespace
