// Tests of the file, node and raw-setting display rules and of the raw
// converter's settings summary.
#include "core/metadata/MetadataDisplayStrings.h"

#include <gtest/gtest.h>

#include "FakeNode.h"
#include "TestPackets.h"
#include "common/FileSystemUtilities.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/GloamSettings.h"
#include "core/metadata/MetadataNamespaces.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Checks the rules that turn file facts, pixel sizes, ratings and raw converter settings into
// display text, and the two badge functions for raw settings and crop. Most cases are tables: a
// small packet is built for a row, passed to GetMetadataDisplayString and compared with the
// expected text. Where a node is given it is the source for names, dates, sizes, rating and label,
// and the packet fills in when there is none. An unknown fact gives an empty text in most rules,
// but a missing file date gives "--" and a missing profile "Untagged". Tests that reuse a node
// change it between checks, so those lines depend on their order.
typedef boost::shared_ptr<KelvraNode> NodePtr;

// For the display's own field keys; tests of real XMP properties call GetMetadataDisplayString
// directly with a schema namespace. The options matter to the date checks.
std::string FileDisplayRulesKey(const NodePtr& node, const MetadataPtr& m, const char* key, uint32_t options = 0) {
  return S(GetMetadataDisplayString(node, m, "", key, options));
}

// A null resolution leaves the element out instead of writing it empty, which gives the "no
// resolution" cases. The vertical resolution is never written, so the horizontal one has to serve
// for both sides.
MetadataPtr Pixels(int w, int h, const char* resolution = nullptr) {
  std::string body = "<exif:PixelXDimension>" + std::to_string(w) + "</exif:PixelXDimension>" +
                     "<exif:PixelYDimension>" + std::to_string(h) + "</exif:PixelYDimension>";
  if (resolution)
    body += std::string("<tiff:XResolution>") + resolution + "</tiff:XResolution>";
  return Make(body);
}

TEST(FileDisplayRules, AspectRatioAndShape) {
  // Most ratios are written smaller number first whichever way the picture lies, so 3000 x 2000 is
  // "2:3"; 1920 x 1080 is the exception with "16:9". Near squares count as square: 1050/1000 is
  // 1.05 and gives "1:1". 5:1 is "Panoramic", but 3:1 and 100000:1 match nothing and leave the
  // ratio blank while the shape is still known. A zero side blanks both.
  struct Case {
    int w, h;
    const char* ratio;
    const char* shape;
  } cases[] = {
      {3000, 2000, "2:3", "Landscape"},  {2000, 3000, "2:3", "Portrait"},
      {1920, 1080, "16:9", "Landscape"}, {3000, 3100, "1:1", "Square"},
      {1000, 1050, "1:1", "Square"},     {5000, 1000, "Panoramic", "Landscape"},
      {3000, 1000, "", "Landscape"},     {4000, 3000, "3:4", "Landscape"},
      {5000, 4000, "4:5", "Landscape"},  {7000, 5000, "5:7", "Landscape"},
      {100000, 1, "", "Landscape"},      {0, 100, "", ""},
  };
  for (const Case& c : cases) {
    // The "Dimensions" key yields the aspect ratio; the pixel size has its own key,
    // "FileDimensions".
    EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(c.w, c.h), "Dimensions"), c.ratio) << c.w << "x" << c.h;
    EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(c.w, c.h), "Orientation"), c.shape) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FileDisplayRulesKey(nullptr, nullptr, "Dimensions"), "");
  auto node = fake_node::MakeFakeNode();
  // With no packet the size comes from the node. 1080 x 1920 is upright, yet the ratio still reads
  // "16:9"; only the shape tells the direction.
  node->quickMetadataLoaded = true;
  node->width = 1080;
  node->height = 1920;
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "Dimensions"), "16:9");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "Orientation"), "Portrait");
}

TEST(FileDisplayRules, SizesAndResolution) {
  // 3000/300 is 10.0 inches and 2000/300 is 6.67, rounded to 6.7.
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(3000, 2000, "300/1"), "FileDimensionsInInches"), "10.0\" x 6.7\"");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(3000, 2000), "FileDimensionsInInches"), "");
  // 300 pixels at 300 ppi are one inch, 2.54 cm, shown with one decimal as 2.5.
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(300, 300, "300/1"), "FileDimensionsInCentimers"),
            "2.5 cm x 2.5 cm");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Pixels(3000, 2000), "FileDimensions"), "3000 x 2000");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make(""), "FileDimensions"), "");
  // Equal resolutions are shown once and different ones as a pair. A zero vertical value is
  // ignored, so 72 and 0 give "72 ppi", but a zero horizontal value blanks the text even when the
  // vertical one is usable.
  struct Res {
    const char* x;
    const char* y;
    const char* text;
  } res[] = {{"300/1", "300/1", "300 ppi"},
             {"300/1", "150/1", "300 x 150 ppi"},
             {"72/1", "0/1", "72 ppi"},
             {"0/1", "72/1", ""}};
  for (const Res& r : res)
    EXPECT_EQ(FileDisplayRulesKey(nullptr,
                  Make(std::string("<tiff:XResolution>") + r.x +
                       "</tiff:XResolution><tiff:YResolution>" + r.y + "</tiff:YResolution>"),
                  "FileResolution"),
              r.text)
        << r.x << " " << r.y;
}

TEST(FileDisplayRules, NodeKeys) {
  auto node = fake_node::MakeFakeNode();
  // The two names differ so that a mix-up between file name and display name would show.
  node->name = Tarvo::CString("Beach");
  node->physicalFileName = Tarvo::CString("beach.jpg");
  // A size of one checks the singular "byte".
  node->size = 1;
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileName"), "beach.jpg");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "DisplayName"), "Beach");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileSize"), "1 byte");
  // A node without a date gives the "--" placeholder; without any node the text is empty, as
  // checked two lines below.
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileCreateDate"), "--");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileModifyDate"), "--");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make(""), "FileCreateDate"), "");
  node->hasCreationDate = true;
  node->creationDate.year = 2008;
  node->creationDate.month = 3;
  node->creationDate.day = 5;
  node->creationDate.hour = 7;
  // The flags say which parts of the date are filled in, so they are set along with the numbers.
  node->creationDate.hasDate = node->creationDate.hasTime = true;
  // Field-key dates ignore the XMP-text option.
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileCreateDate", kDisplayXMPDates),
            S(FormatDateTime(node->creationDate, DateAndTime)));
  // The date-only option does work here, even when combined with the XMP-text option that is
  // ignored.
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileCreateDate", kDisplayDateOnly | kDisplayXMPDates),
            S(FormatDateTime(node->creationDate, DateOnly)));
  // The size is still 1 at this point, so the blank text comes from the container flag.
  node->isContainer = true;
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "FileSize"), "");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "DocumentKind"), "");
  node->isContainer = false;
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "DocumentKind"), ""); // MIME type not known yet
  node->mimeTypeLoaded = true;
  node->mimeType = Tarvo::CString("image/jpeg");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "DocumentKind"),
            S(KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(node->mimeType)));
  // Guards the comparison above, which would also pass if the conversion and the display text were
  // both empty.
  EXPECT_NE(FileDisplayRulesKey(node, nullptr, "DocumentKind"), "");
}

TEST(FileDisplayRules, XmpSupportProfileAndDepth) {
  auto node = fake_node::MakeFakeNode();
  // The xmpMM prefix is declared here as an extra argument, for the document ID.
  auto withId = Make("<xmpMM:DocumentID>uuid:1</xmpMM:DocumentID>",
                     "xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'");
  // The three states of canSetXmp are walked through: 1 gives "Yes" and 0 "Read-Only" for the same
  // packet, and 2 with an empty packet gives "No". Without a packet the answer is blank whatever
  // the state.
  node->canSetXmp = 1;
  EXPECT_EQ(FileDisplayRulesKey(node, withId, "SupportsXMP"), "Yes");
  node->canSetXmp = 0;
  EXPECT_EQ(FileDisplayRulesKey(node, withId, "SupportsXMP"), "Read-Only");
  node->canSetXmp = 2;
  EXPECT_EQ(FileDisplayRulesKey(node, Make(""), "SupportsXMP"), "No");
  EXPECT_EQ(FileDisplayRulesKey(node, nullptr, "SupportsXMP"), "");
  // No profile in a readable packet is itself an answer, "Untagged", rather than a blank.
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make(""), "FileColorProfile"), "Untagged");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make("", "photoshop:ICCProfile='Adobe RGB (1998)'"), "FileColorProfile"),
            "Adobe RGB (1998)");
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make("", "photoshop:ColorMode='3'"), "FileColorMode"), "RGB");
  EXPECT_EQ(
      FileDisplayRulesKey(nullptr, Make(Array("tiff:BitsPerSample", {"16", "16", "16"}, "Seq")), "FileBitDepth"),
      "16");
}

TEST(FileDisplayRules, RatingAndLabel) {
  // Ratings are rounded to the nearest whole number: 3.5 gives 4, 4.49 gives 4 and -1.4 gives -1.
  // Results such as 0 and 7 are left blank, and so is text that is no number. 1e308 is a valid
  // double that no int can hold, so its range has to be judged before any conversion.
  struct Case {
    const char* stored;
    const char* text;
  } cases[] = {{"3.5", "4"},   {"-1", "-1"},  {"0", ""},     {"7", ""},
               {"-1.4", "-1"}, {"4.49", "4"}, {"1e308", ""}, {"x", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(S(GetMetadataDisplayString(
                  nullptr, Make(std::string("<xmp:Rating>") + c.stored + "</xmp:Rating>"), kNS_XMP,
                  "Rating", 0)),
              c.text)
        << c.stored;
  auto node = fake_node::MakeFakeNode();
  // Once a node is given, its own rating counts and the packet's 5 is ignored. The node's unset
  // rating shows as "0", whereas a 0 stored in a packet without a node is blank.
  EXPECT_EQ(
      S(GetMetadataDisplayString(node, Make("<xmp:Rating>5</xmp:Rating>"), kNS_XMP, "Rating", 0)),
      "0");
  node->label = Tarvo::CString("Green");
  EXPECT_EQ(S(GetMetadataDisplayString(node, nullptr, kNS_XMP, "Label", 0)), "Green");
  EXPECT_EQ(
      S(GetMetadataDisplayString(nullptr, Make("<xmp:Label>Red</xmp:Label>"), kNS_XMP, "Label", 0)),
      "Red");
  EXPECT_EQ(S(GetMetadataDisplayString(nullptr, nullptr, kNS_XMP, "Rating", 0)), "");
}

TEST(FileDisplayRules, RawConverterKeysAndSettings) {
  // Puts the settings on the packet as attributes with an empty body, so a table row needs just
  // the attribute text.
  auto raw = [](const std::string& attributes) { return Make("", attributes); };
  // "True", "true" and "T" all switch the crop on, and "False" hides it even when a size is
  // stored. Without a size the crop is "Normal"; with one, the unit picks the wording: 2 is cm, 0
  // is pixels, and the unknown 7 falls back to "1 to 2". White balance names are matched without
  // regard to case and shown in their standard spelling. A Defringe value with no name, such as 3,
  // stays blank.
  struct Case {
    const char* attributes;
    const char* key;
    const char* text;
  } cases[] = {
      {"crs:HasCrop='True'", "GloamCrop", "Normal"},
      {"crs:HasCrop='true' crs:CropUnit='2' crs:CropWidth='10' crs:CropHeight='15'", "GloamCrop",
       "10 by 15 cm"},
      {"crs:HasCrop='T' crs:CropUnit='0' crs:CropWidth='10' crs:CropHeight='15'", "GloamCrop",
       "10 by 15 pixels"},
      {"crs:HasCrop='T' crs:CropUnit='7' crs:CropWidth='1' crs:CropHeight='2'", "GloamCrop",
       "1 to 2"},
      {"crs:HasCrop='False' crs:CropUnit='2' crs:CropWidth='10' crs:CropHeight='15'", "GloamCrop",
       ""},
      {"crs:ToneCurveName='Medium Contrast'", "GloamCurve", "Medium Contrast"},
      {"crs:WhiteBalance='as shot'", "GloamLWB", "As Shot"},
      {"crs:Defringe='1'", "GloamDefringe", "Highlight Edges"},
      {"crs:Defringe='3'", "GloamDefringe", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileDisplayRulesKey(nullptr, raw(c.attributes), c.key), c.text) << c.attributes;
  // Without a curve name the curve's points are listed instead, joined by a comma and a space.
  EXPECT_EQ(FileDisplayRulesKey(nullptr, Make(Array("crs:ToneCurve", {"0, 0", "255, 255"}, "Seq")), "GloamCurve"),
            "\"0, 0\", \"255, 255\""); // items holding the separator are quoted
  EXPECT_EQ(FileDisplayRulesKey(nullptr, nullptr, "GloamCrop"), "");

  // An automatic setting wraps its stored value, "Auto (+0.50)", and is plain "Auto" when the
  // value is missing or made of spaces. With the flag off the value stands alone. The temperature
  // gets its unit only when there is a value.
  struct Setting {
    const char* attributes;
    const char* property;
    const char* text;
  } settings[] = {
      {"crs:Exposure='+0.50' crs:AutoExposure='True'", "Exposure", "Auto (+0.50)"},
      {"crs:Exposure='+0.50' crs:AutoExposure='False'", "Exposure", "+0.50"},
      {"crs:AutoExposure='True'", "Exposure", "Auto"},
      {"crs:Shadows='  ' crs:AutoShadows='true'", "Shadows", "Auto"},
      {"crs:Contrast='&#9;' crs:AutoContrast='true'", "Contrast",
       "Auto (\t)"}, // a tab is not blank
      {"crs:Temperature='5500'", "Temperature", "5500 \u00B0K"},
      {"", "Temperature", ""},
  };
  for (const Setting& s : settings)
    EXPECT_EQ(
        S(GetMetadataDisplayString(nullptr, raw(s.attributes), kNS_RawSettings, s.property, 0)),
        s.text)
        << s.attributes;
}

TEST(GloamSettings, BadgesFromNodeOrMetadata) {
  // An explicit HasSettings='False' wins over a stored temperature. Without that flag a setting
  // such as Tint is enough, but a Version alone is not. Crop edges without HasCrop do not count as
  // a crop.
  struct Case {
    const char* attributes;
    bool settings, crop;
  } cases[] = {
      {"crs:HasSettings='False' crs:Temperature='5000'", false, false},
      {"crs:HasSettings='True'", true, false},
      {"crs:Version='4.4'", false, false},
      {"crs:Tint='+3'", true, false},
      {"crs:HasCrop='true'", false, true},
      {"crs:CropTop='0.1' crs:CropLeft='0.2'", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    auto m = Make("", c.attributes);
    EXPECT_EQ(HasGloamSettings(nullptr, m), c.settings) << c.attributes;
    EXPECT_EQ(HasGloamCrop(nullptr, m), c.crop) << c.attributes;
  }
  EXPECT_FALSE(HasGloamSettings(nullptr, nullptr));
  auto node = fake_node::MakeFakeNode();
  auto m = Make("", "crs:HasSettings='True' crs:HasCrop='True'");
  // With a node the packet is not consulted: it says True for both, yet the fresh node decides.
  EXPECT_FALSE(HasGloamSettings(node, m)); // not known yet: no badge
  EXPECT_FALSE(HasGloamCrop(node, m));
  node->hasRawSettings = 1;
  node->hasCrop = 1;
  // The same node with its flags set to 1 gives both badges without any packet.
  EXPECT_TRUE(HasGloamSettings(node, nullptr));
  EXPECT_TRUE(HasGloamCrop(node, nullptr));
}

} // namespace
