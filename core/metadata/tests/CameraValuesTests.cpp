// Tests of the camera and image value readers and their fallbacks between
// the node's cache and the metadata.
#include "core/metadata/CameraValues.h"

#include <gtest/gtest.h>

#include "core/metadata/MetadataNamespaces.h"
#include "FakeNode.h"
#include "TestPackets.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Checks the readers for aperture, time, white balance, colour, resolution, orientation, size and
// array text. Values are mostly written as attributes of the packet, which this helper passes to
// Make with an empty body. The tests start from metadata alone and, where a node's cache matters,
// then add a fake node and change its fields step by step, so the order of those statements
// decides what each check means. For the profile name, the resolution and the pixel size, the
// cache counts only when quickMetadataLoaded is set and the cached values are usable.
boost::shared_ptr<Metadata> CameraValuesExif(const std::string& attributes) { return Make("", attributes); }

// FNumber wins when it is a usable rational; 4/0 is not, so the APEX value decides. An APEX value
// v means the square root of 2 to the power v: 7 gives about 11.3, shown as f/11, and 21 gives
// about 1448, which is past the limit and shows as ">f/1024".
TEST(CameraValues, Aperture) {
  struct Case {
    const char* attributes;
    const char* text;
  } cases[] = {
      {"exif:FNumber='28/10'", "f/2.8"},
      {"exif:FNumber='56/10' exif:ApertureValue='7/1'", "f/5.6"},
      {"exif:ApertureValue='3/1'", "f/2.8"},
      {"exif:FNumber='4/0' exif:ApertureValue='7/1'", "f/11"},
      {"exif:ApertureValue='21/1'", ">f/1024"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(GetApertureDisplayString(CameraValuesExif(c.attributes))), c.text) << c.attributes;
  EXPECT_EQ(S(GetApertureDisplayString(nullptr)), "");
}

// Times of 0.3 s and longer show as decimals here, the short ones as a reciprocal. The very long
// denominator comes back one higher because the sum is done in floating point, where
// 9223372036854775807 rounds to 2 to the power 63. A shutter value of -11 means 2048 s and so
// passes the 1024 s limit.
TEST(CameraValues, ExposureTime) {
  struct Case {
    const char* attributes;
    const char* text;
  } cases[] = {
      {"exif:ExposureTime='1/250'", "1/250 s"},
      {"exif:ExposureTime='1/125'", "1/125 s"},
      {"exif:ExposureTime='4/1'", "4.0 s"},
      {"exif:ExposureTime='13/10'", "1.3 s"},
      {"exif:ExposureTime='30/100'", "0.3 s"},
      {"exif:ExposureTime='1/9223372036854775807'", "1/9223372036854775808 s"},
      // No time to take a reciprocal of: the shutter-speed value decides.
      {"exif:ExposureTime='0/1' exif:ShutterSpeedValue='8/1'", "1/250 s"},
      {"exif:ExposureTime='-1/60' exif:ShutterSpeedValue='8/1'", "1/250 s"},
      {"exif:ExposureTime='1/0' exif:ShutterSpeedValue='8/1'", "1/250 s"},
      {"exif:ExposureTime='0.004' exif:ShutterSpeedValue='8/1'", "1/250 s"},
      {"exif:ExposureTime='0/1'", ""},
      {"exif:ShutterSpeedValue='-11/1'", ">1024 s"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(GetExposureTimeDisplayString(CameraValuesExif(c.attributes))), c.text) << c.attributes;
  // An array where a simple value belongs reads as empty.
  auto m = Make(Array("exif:ExposureTime", {"1/60"}, "Seq"), "exif:ShutterSpeedValue='8/1'");
  // The array holds 1/60, so a reader that took its first item would show that and not the shutter
  // value.
  EXPECT_EQ(S(GetExposureTimeDisplayString(m)), "1/250 s");
}

// The raw converter's word comes before the EXIF fields. Words with a code of their own get
// negative numbers, and a manual EXIF balance takes its LightSource number when that is not 0.
// Code 0 covers "Custom", "Kelvin" and an EXIF value of 2 alike, so the code alone cannot give
// back the text.
TEST(CameraValues, WhiteBalance) {
  struct Case {
    const char* attributes;
    bool found;
    int32_t code;
    const char* text;
  } cases[] = {
      {"crs:WhiteBalance='Daylight'", true, -3, "Daylight"},
      {"crs:WhiteBalance='as shot' exif:WhiteBalance='0'", true, -1, "As Shot"},
      {"crs:WhiteBalance='Custom'", true, 0, "Custom"},
      {"crs:WhiteBalance='Kelvin'", true, 0, "Kelvin"},
      {"exif:WhiteBalance='0'", true, -2, "Auto"},
      {"exif:WhiteBalance='1' exif:LightSource='10'", true, 10, "Cloudy weather"},
      {"exif:WhiteBalance='1' exif:LightSource='0'", true, 0, "Custom"},
      {"exif:WhiteBalance='1'", true, 0, "Custom"},
      {"exif:WhiteBalance='2'", true, 0, "2"},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    auto m = CameraValuesExif(c.attributes);
    // No row expects 99, so the last row proves that a failed lookup still writes 0.
    WhiteBalanceCode code = 99;
    EXPECT_EQ(GetWhiteBalanceCode(m, code), c.found) << c.attributes;
    EXPECT_EQ(code, c.code) << c.attributes;
    EXPECT_EQ(S(GetWhiteBalanceDisplayString(m)), c.text) << c.attributes;
  }
}

TEST(CameraValues, ColourProfileAndMode) {
  auto m = Make("", "photoshop:ICCProfile='sRGB IEC61966-2.1' photoshop:ColorMode='4'");
  EXPECT_EQ(S(GetColorProfileName(nullptr, m)), "sRGB IEC61966-2.1");
  EXPECT_EQ(GetColorModeValue(nullptr, m), 4);
  EXPECT_EQ(S(GetColorModeDisplayString(nullptr, m)), "CMYK");

  auto node = fake_node::MakeFakeNode();
  node->colorProfile = Tarvo::CString("Adobe RGB (1998)");
  // The node already has another profile name, but the flag is not set, so the packet's name must
  // win.
  EXPECT_EQ(S(GetColorProfileName(node, m)), "sRGB IEC61966-2.1"); // cache not loaded
  node->quickMetadataLoaded = true;
  EXPECT_EQ(S(GetColorProfileName(node, m)), "Adobe RGB (1998)");
  // An empty cached name counts as none even with the flag set, and the packet is asked again.
  node->colorProfile.Clear();
  EXPECT_EQ(S(GetColorProfileName(node, m)), "sRGB IEC61966-2.1");

  // A node's colour mode decides, -1 included.
  node->colorMode = -1;
  // The packet says 4, so getting -1 back shows that the node's value is not taken as a sign to
  // look further.
  EXPECT_EQ(GetColorModeValue(node, m), -1);
  EXPECT_EQ(S(GetColorModeDisplayString(node, m)), "");
  node->colorMode = 1;
  EXPECT_EQ(S(GetColorModeDisplayString(node, m)), "B&W");

  // Mode 11 keeps its number but has no text. A stored -1 and a missing value both read as -1, yet
  // only the stored one shows "-1", so the text depends on more than the number.
  struct Case {
    const char* attributes;
    int32_t mode;
    const char* text;
  } cases[] = {
      {"photoshop:ColorMode='3'", 3, "RGB"}, {"photoshop:ColorMode='10'", 10, "XYZ"},
      {"photoshop:ColorMode='11'", 11, ""},   {"photoshop:ColorMode='-1'", -1, "-1"},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetColorModeValue(nullptr, CameraValuesExif(c.attributes)), c.mode) << c.attributes;
    EXPECT_EQ(S(GetColorModeDisplayString(nullptr, CameraValuesExif(c.attributes))), c.text) << c.attributes;
  }
  EXPECT_EQ(GetColorModeValue(nullptr, nullptr), -1);
}

// Unit 3 means per centimetre: 300 is 762 per inch in exact arithmetic, but the expected result is
// 761, so rounding the conversion would change it. Unit 1 has no absolute size and fails, while a
// missing unit leaves 72 as 72. A missing Y is accepted as 0, a missing X is not, and values too
// large for 32 bits stop at the ends of the range.
TEST(CameraValues, Resolution) {
  struct Case {
    const char* attributes;
    bool found;
    int32_t x, y;
  } cases[] = {
      {"tiff:XResolution='300/1' tiff:YResolution='300/1' tiff:ResolutionUnit='3'", true, 761, 761},
      {"tiff:XResolution='300/1' tiff:ResolutionUnit='1'", false, 0, 0},
      {"tiff:XResolution='72/1'", true, 72, 0},
      {"tiff:XResolution='72/1' tiff:YResolution='144/2' tiff:ResolutionUnit='2'", true, 72, 72},
      {"tiff:XResolution='1/0'", false, 0, 0},
      {"tiff:XResolution='99999999999/1' tiff:YResolution='-99999999999/1'", true, INT32_MAX,
       INT32_MIN},
      {"tiff:YResolution='72/1'", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Rows that find nothing expect 0, not 5, so both outputs must be written on failure too.
    int32_t x = 5, y = 5;
    EXPECT_EQ(GetResolution(nullptr, CameraValuesExif(c.attributes), x, y), c.found) << c.attributes;
    EXPECT_EQ(x, c.x) << c.attributes;
    EXPECT_EQ(y, c.y) << c.attributes;
  }
  auto node = fake_node::MakeFakeNode();
  node->quickMetadataLoaded = true;
  node->xResolution = 240;
  node->yResolution = 180;
  int32_t x, y;
  // The packet's 72 differs from the cached 240, which shows where the answer came from.
  EXPECT_TRUE(GetResolution(node, CameraValuesExif("tiff:XResolution='72/1'"), x, y));
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 180);
  // A zero X makes the cached pair unusable although Y is still 180.
  node->xResolution = 0;
  EXPECT_TRUE(GetResolution(node, CameraValuesExif("tiff:XResolution='72/1'"), x, y));
  EXPECT_EQ(x, 72);
}

// The tag may hold an angle, a name in any case, or a code. 90 becomes 6, both -90 and 270 become
// 8, and either sign of 180 becomes 3. Other numbers pass through and are cut to 16 bits: 70000 -
// 65536 = 4464.
TEST(CameraValues, Orientation) {
  struct Case {
    const char* value;
    uint16_t code;
  } cases[] = {{"90", 6},  {"-90", 8},       {"180", 3}, {"-180", 3}, {"270", 8},
               {"6", 6},   {"topleft", 1},   {"TopLeft", 1}, {"1", 1}, {"45", 45},
               {"", 0},    {"70000", 4464}};
  for (const Case& c : cases)
    EXPECT_EQ(GetOrientationFromMetadata(CameraValuesExif(std::string("tiff:Orientation='") + c.value + "'")),
              c.code)
        << c.value;
  // A missing tag reads as 0, the same as an empty one.
  EXPECT_EQ(GetOrientationFromMetadata(CameraValuesExif("")), 0);
}

// Width and height look for their source separately, so an EXIF width of 100 can pair with a TIFF
// height of 480. A video frame size comes before the TIFF width. Orientation 6 lies on its side
// and swaps the two; 4 does not. 4294967297 is one more than 2 to the power 32 and wraps to 1, and
// the negative height makes the call fail although both numbers are still handed back.
TEST(CameraValues, Dimensions) {
  struct Case {
    std::string body, attributes;
    bool found;
    int32_t width, height;
  } cases[] = {
      {"", "exif:PixelXDimension='4000' exif:PixelYDimension='3000' tiff:Orientation='6'", true,
       3000, 4000},
      {"", "exif:PixelXDimension='4000' exif:PixelYDimension='3000' tiff:Orientation='4'", true,
       4000, 3000},
      {"", "tiff:ImageWidth='640' tiff:ImageLength='480'", true, 640, 480},
      {"", "exif:PixelXDimension='100' tiff:ImageWidth='640' tiff:ImageLength='480'", true, 100,
       480},
      {"<xmpDM:videoFrameSize stDim:w='1920' stDim:h='1080' stDim:unit='pixel'/>", "", true, 1920,
       1080},
      {"<xmpDM:videoFrameSize stDim:w='1920' stDim:h='1080'/>", "tiff:ImageWidth='640'", true,
       1920, 1080},
      {"", "exif:PixelXDimension='4294967297' exif:PixelYDimension='-5'", false, 1, -5},
      {"", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The last row expects 0 and not 7, so the outputs are reset even when nothing is found.
    int32_t w = 7, h = 7;
    EXPECT_EQ(GetPixelDimensions(nullptr, Make(c.body, c.attributes), w, h), c.found) << c.attributes;
    EXPECT_EQ(w, c.width) << c.attributes << c.body;
    EXPECT_EQ(h, c.height) << c.attributes << c.body;
  }

  auto m = CameraValuesExif("exif:PixelXDimension='4000' exif:PixelYDimension='3000' tiff:Orientation='6' "
                "tiff:XResolution='300/1'");
  auto node = fake_node::MakeFakeNode();
  node->quickMetadataLoaded = true;
  node->width = 200;
  node->height = 100;
  int32_t w, h, xres = -1;
  // The cached size is returned as it stands, without the swap that the packet's orientation 6
  // would cause, and the resolution comes out as the packet's 300.
  EXPECT_TRUE(GetPixelDimensions(node, m, w, h, &xres));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(xres, 300);
  node->height = 0; // incomplete: the metadata decides
  EXPECT_TRUE(GetPixelDimensions(node, m, w, h));
  // Now the size comes from the packet, 4000 by 3000, and is swapped.
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 4000);
}

TEST(CameraValues, ArrayText) {
  // One packet holds each shape the reader may meet: lists, language alternatives with and without
  // a default, a list of structs, a lone struct and a simple value.
  auto m = Make(Array("dc:subject", {"a", "b"}) + Array("dc:creator", {"Doe, Jane", "X"}, "Seq") +
                "<dc:title><rdf:Alt><rdf:li xml:lang='fr'>Bonjour</rdf:li>"
                "<rdf:li xml:lang='x-default'>Hello</rdf:li></rdf:Alt></dc:title>"
                "<dc:rights><rdf:Alt><rdf:li xml:lang='de'>Nur</rdf:li></rdf:Alt></dc:rights>" +
                Array("dc:type", {"<rdf:Description><dc:x>1</dc:x></rdf:Description>"}) +
                "<xmpDM:videoFrameSize stDim:w='1'/>",
                "xmp:Label='Red'");
  // An empty separator asks for the usual one, a comma.
  auto text = [&](const char* ns, const char* path, const char* separator = "") {
    return S(GetArrayDisplayString(m, ns, path, Tarvo::CString(separator)));
  };
  EXPECT_EQ(text(kNS_DC, "subject"), "a, b");
  // A space is added after the separator, so ";" joins as "; ".
  EXPECT_EQ(text(kNS_DC, "subject", ";"), "a; b");
  // A separator may also come as a localisation key, whose text after "=" is used when no
  // translation replaces it.
  EXPECT_EQ(text(kNS_DC, "subject", "$$$/Kelvra/Metadata/KeywordSeperator=;"), "a; b");
  // An item that contains the comma is put in quotes, otherwise "Doe, Jane" would read as two
  // names.
  EXPECT_EQ(text(kNS_DC, "creator"), "\"Doe, Jane\", X");
  // Of the language alternatives one text is shown, not a list: x-default wins although the French
  // item is stored first.
  EXPECT_EQ(text(kNS_DC, "title"), "Hello");
  EXPECT_EQ(text(kNS_DC, "rights"), "Nur"); // the library's choice without x-default
  EXPECT_EQ(text(kNS_XMP, "Label"), "Red");
  EXPECT_EQ(text(kNS_XMPDM, "videoFrameSize"), "");
  EXPECT_EQ(text(kNS_DC, "type"), ""); // items that are not simple: refused, caught
  EXPECT_EQ(text(kNS_DC, "missing"), "");
  // The XMP toolkit throws for a namespace that was not registered; callers get empty text
  // instead.
  EXPECT_EQ(text("http://unregistered.example/", "x"), "");
  EXPECT_EQ(S(GetArrayDisplayString(nullptr, kNS_DC, "subject", Tarvo::CString())), "");
}

} // namespace
