// Tests of the camera data display rules: EXIF codes as words, by camera
// maker where makers differ, rationals with units, the flash phrase and the
// camera field keys.
#include "core/metadata/MetadataDisplayStrings.h"

#include <gtest/gtest.h>

#include "FakeNode.h"
#include "TestPackets.h"
#include "core/metadata/MetadataNamespaces.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Feeds small metadata packets through the display functions and compares the text that comes
// back. Element wraps one name and value as XML, Make parses the body, and then this helper asks
// by namespace and property while Key asks by field key. Both pass a null node, so their answers
// rest on the packet alone; the orientation and unique id tests call the display functions
// directly to bring a node in. Most checks are rows of a table, and the text streamed after each
// comparison tells which row failed.
std::string Exif(const std::string& body, const char* property) {
  return S(GetMetadataDisplayString(nullptr, Make(body), kNS_EXIF, property, 0));
}

// Goes in by field key, which follows rules of its own: a stored ExposureProgram of 3 reads "3"
// through Exif but "Aperture priority" through this call.
std::string Key(const std::string& body, const char* key) {
  return S(GetMetadataDisplayStringForKey(nullptr, Make(body), key));
}

// Pastes the value in without escaping, so it may hold markup, but a bare "&" or "<" would make
// the packet malformed. The name has to carry a prefix, such as exif: or tiff:, that the packet
// declares.
std::string Element(const char* name, const char* value) {
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

// The maker is looked for inside the whole make text and in either case, so a longer company name
// still matches. When the make names two makers, code 5 takes the word of the first, but code 2
// gives "Center Weight" and not "Centerweighted-Average", so the order of the maker checks differs
// by code. Numbers without a word read "Reserved" up to 254, while 300, -5 and an empty value give
// no text.
TEST(CameraDisplayRules, MeteringModeByMaker) {
  struct Case {
    const char* make;
    const char* value;
    const char* text;
  } cases[] = {
      {"Canon", "5", "Evaluative"},
      {"NIKON CORPORATION", "5", "Matrix"},
      {"OLYMPUS IMAGING CORP.", "5", "Digital ESP"},
      {"Sony", "5", "Pattern"},
      {"", "5", "Pattern"},
      {"Canon Nikon", "5", "Evaluative"}, // Canon first
      {"Canon Nikon", "2", "Center Weight"},
      {"Canon", "2", "Centerweighted-Average"},
      {"Canon", "1", "Not Applicable"},
      {"Sony", "1", "Average"},
      {"Olympus", "4", "Not Applicable"},
      {"Sony", "4", "Multi-Spot"},
      {"Nikon", "6", "Not Applicable"},
      {"Sony", "6", "Partial"},
      {"Sony", "3", "Spot"},
      {"Sony", "255", "Other"},
      {"Sony", "0", "Unknown"},
      {"Sony", "17", "Reserved"},
      {"Sony", "7", "Reserved"},
      {"Sony", "254", "Reserved"},
      {"Sony", "300", ""},
      {"Sony", "", ""},
      {"Sony", "-5", ""},
  };
  for (const Case& c : cases) {
    std::string body = Element("exif:MeteringMode", c.value);
    // An empty make leaves tiff:Make out of the packet, so that row tests a missing maker and not
    // a blank one.
    if (*c.make)
      body += Element("tiff:Make", c.make);
    EXPECT_EQ(Exif(body, "MeteringMode"), c.text) << c.make << " " << c.value;
  }
  // A maker without a metering value gives no text, unlike a stored 0, which reads "Unknown".
  EXPECT_EQ(Exif(Element("tiff:Make", "Canon"), "MeteringMode"), "");
}

// With parseType='Resource' the child elements become fields of one exif:Flash struct, which is
// the form the phrase is built from. The fields are raw XML, so a row can leave out whichever it
// likes.
std::string Flash(const char* fields) {
  return Exif(std::string("<exif:Flash rdf:parseType='Resource'>") + fields + "</exif:Flash>",
              "Flash");
}

// Without a Fired field the phrase is empty, whatever the other fields say. A Fired value of "yes"
// still counts as fired, and "FALSE" counts as not fired. Return 2 or 3 replaces the word "Fired",
// then red-eye and mode are added after commas; Return 1 gives "undefined value" and Function True
// gives "no function".
TEST(CameraDisplayRules, FlashPhrases) {
  struct Case {
    const char* fields;
    const char* text;
  } cases[] = {
      {"<exif:Fired>True</exif:Fired><exif:Return>3</exif:Return>"
       "<exif:RedEyeMode>true</exif:RedEyeMode><exif:Mode>3</exif:Mode>",
       "Return light detected, red-eye reduction mode, auto mode"},
      {"<exif:Fired>False</exif:Fired><exif:Function>True</exif:Function>", "no function"},
      {"<exif:Fired>FALSE</exif:Fired><exif:Function>False</exif:Function>", "Did not fire"},
      {"<exif:Fired>False</exif:Fired><exif:Mode>2</exif:Mode>", "Did not fire, compulsory mode"},
      {"<exif:Fired>True</exif:Fired><exif:Mode>1</exif:Mode>", "Fired, compulsory mode"},
      {"<exif:Fired>True</exif:Fired><exif:Return>1</exif:Return>", "undefined value"},
      {"<exif:Fired>True</exif:Fired><exif:Return>2</exif:Return><exif:Mode>0</exif:Mode>",
       "Return light not detected"},
      {"<exif:Fired>yes</exif:Fired><exif:Return>0</exif:Return>", "Fired"},
      {"<exif:Return>3</exif:Return><exif:Mode>3</exif:Mode>", ""}, // no "Fired"
  };
  for (const Case& c : cases)
    EXPECT_EQ(Flash(c.fields), c.text) << c.fields;
  // No flash struct at all, a different case from a struct that lacks Fired.
  EXPECT_EQ(Exif("", "Flash"), "");
}

// Codes without a word are treated in two ways: WhiteBalance, ColorSpace and SensingMethod show
// the number itself, while CustomRendered and FileSource show nothing. A new row has to follow the
// habit of its property.
TEST(CameraDisplayRules, CodedAndNumericProperties) {
  // The zoom ratio becomes a percentage: 3/2 gives 150, 1/3 gives 33, and results beyond the
  // 32-bit range stop at its ends. MaxApertureValue is an APEX number, so 3 means the square root
  // of 2 to the power 3, about 2.83, shown as f/2.8. A zero denominator gives no text.
  struct Case {
    const char* property;
    const char* value;
    const char* text;
  } cases[] = {
      {"CustomRendered", "1", "Custom Process"},
      {"CustomRendered", "x", "Normal Process"}, // a non-number reads 0
      {"CustomRendered", "2", ""},
      {"SceneCaptureType", "3", "Night"},
      {"Sharpness", "2", "Hard"},
      {"WhiteBalance", "1", "Manual"},
      {"WhiteBalance", "7", "7"},
      {"ExposureMode", "2", "Auto bracket"},
      {"ColorSpace", "65535", "Uncalibrated"},
      {"ColorSpace", "4294967295", "Uncalibrated"},
      {"ColorSpace", "2", "2"},
      {"SensingMethod", "8", "Color sequential linear sensor"},
      {"SensingMethod", "1", "1"},
      {"SubjectDistanceRange", "0", ""},
      {"FileSource", "3", "Digital Camera"},
      {"FileSource", "5", "Other"},
      {"FileSource", "6", ""},
      {"LightSource", "255", "Other"},
      {"LightSource", "24", "ISO studio tungsten"},
      {"LightSource", "0", ""},
      {"DigitalZoomRatio", "3/2", "150 %"},
      {"DigitalZoomRatio", "1/3", "33 %"},
      {"DigitalZoomRatio", "0/1", ""},
      {"DigitalZoomRatio", "2", ""},
      {"DigitalZoomRatio", "9223372036854775807/1", "2147483647 %"},
      {"DigitalZoomRatio", "-9223372036854775807/1", "-2147483648 %"},
      {"SubjectDistance", "0/1", "Unknown"},
      {"SubjectDistance", "4294967295/1", "Infinity"},
      {"SubjectDistance", "35/10", "3.5 m"},
      {"SubjectDistance", "5/0", ""},
      {"FocalLengthIn35mmFilm", "0", ""},
      {"FocalLengthIn35mmFilm", "50", "50.0 mm"},
      {"FocalLength", "50/1", "50.0 mm"},
      {"FocalLength", "50/0", ""},
      {"MaxApertureValue", "3/1", "f/2.8"},
      {"BrightnessValue", "-7/5", "-1.40"},
      {"ExposureProgram", "3", "3"}, // only the field key has words
  };
  // The prefix is needed only to write the packet; the query takes the bare property name, because
  // the namespace is passed separately.
  for (const Case& c : cases)
    EXPECT_EQ(Exif(Element((std::string("exif:") + c.property).c_str(), c.value), c.property),
              c.text)
        << c.property << " " << c.value;
}

TEST(CameraDisplayRules, TiffOrientationFromNodeOrMetadata) {
  // Code 6 is a quarter turn. The packet is used again below with a node that disagrees with it.
  auto m = Make(Element("tiff:Orientation", "6"));
  // The escape is stored in the compiler's execution character set, which must match the encoding
  // S returns for the degree sign to compare equal.
  EXPECT_EQ(S(GetMetadataDisplayString(nullptr, m, kNS_TIFF, "Orientation", 0)), "Rotate 90\u00B0");
  // TIFF defines the codes 1 to 8, so 0 here and 9 below test just outside each end.
  EXPECT_EQ(S(GetMetadataDisplayString(nullptr, Make(Element("tiff:Orientation", "0")), kNS_TIFF,
                                       "Orientation", 0)),
            "");
  EXPECT_EQ(S(GetMetadataDisplayString(nullptr, Make(Element("tiff:Orientation", "9")), kNS_TIFF,
                                       "Orientation", 0)),
            "");
  auto node = fake_node::MakeFakeNode();
  // The node holds the same kind of code as the tag, so 3 means a half turn.
  node->rotation = 3; // the node decides, loaded or not
  EXPECT_EQ(S(GetMetadataDisplayString(node, m, kNS_TIFF, "Orientation", 0)), "Rotate 180\u00B0");
  // The node's value is enough by itself; null metadata must not cut the lookup short.
  EXPECT_EQ(S(GetMetadataDisplayString(node, nullptr, kNS_TIFF, "Orientation", 0)),
            "Rotate 180\u00B0");
}

// Times shorter than half a second show as a fraction and 1/2 as "0.5 s"; the "Pure" keys drop the
// unit. An APEX shutter value of 8 means 1/256 s, yet the text is the customary 1/250. Exposure
// joins time and aperture with "at" and copes with either one missing. Altitude keeps two
// decimals, while the bias drops a trailing zero (-0.5), carries its sign and is blank at 0.
TEST(CameraDisplayRules, CameraKeys) {
  struct Case {
    // Holds its own string, since the text Element returns is a temporary that a plain pointer
    // would outlive.
    std::string body;
    const char* key;
    const char* text;
  } cases[] = {
      {Element("exif:ExposureTime", "1/250"), "ExposureTime", "1/250 s"},
      {Element("exif:ExposureTime", "1/2"), "ExposureTime", "0.5 s"},
      {Element("exif:ExposureTime", "30/1"), "ExposureTime", "30.0 s"},
      {Element("exif:ExposureTime", "1/250"), "ExposureTimePure", "1/250"},
      // A time that is 0, negative or not a rational takes the APEX value.
      {Element("exif:ExposureTime", "0/1") + Element("exif:ShutterSpeedValue", "8/1"),
       "ExposureTime", "1/250 s"},
      {Element("exif:ExposureTime", "-1/60") + Element("exif:ShutterSpeedValue", "8/1"),
       "ExposureTimePure", "1/250"},
      {Element("exif:ExposureTime", "1/0"), "ExposureTime", ""},
      {Element("exif:ShutterSpeedValue", "8/1"), "ExposureTime", "1/250 s"},
      {Element("exif:FNumber", "28/10"), "Aperture", "f/2.8"},
      {Element("exif:FNumber", "28/10"), "AperturePure", "2.8"},
      {Element("exif:ApertureValue", "6/1"), "AperturePure", "8"},
      {Element("exif:ExposureTime", "1/60") + Element("exif:FNumber", "28/10"), "Exposure",
       "1/60 s at f/2.8"},
      {Element("exif:FNumber", "28/10"), "Exposure", "f/2.8"},
      {"", "Exposure", ""},
      {Element("exif:ExposureBiasValue", "0/3"), "ExposureBias", ""},
      {Element("exif:ExposureBiasValue", "2/3"), "ExposureBias", "+0.67"},
      {Element("exif:ExposureBiasValue", "-1/2"), "ExposureBias", "-0.5"},
      {Element("exif:ExposureProgram", "3"), "ExposureProgram", "Aperture priority"},
      {Element("exif:ExposureProgram", "9"), "ExposureProgram", ""},
      {Element("exif:GPSAltitude", "1234/10") + Element("exif:GPSAltitudeRef", "1"), "GPSAltitude",
       "123.40 m below sea level"},
      {Element("exif:GPSAltitude", "1234/10") + Element("exif:GPSAltitudeRef", "0"), "GPSAltitude",
       "123.40 m"},
      {Element("exif:GPSAltitude", "1/0"), "GPSAltitude", ""},
      {Element("exif:ImageUniqueID", "ab12"), "UniqueID", "ab12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Key(c.body, c.key), c.text) << c.key << " " << c.body;
  EXPECT_EQ(S(GetMetadataDisplayStringForKey(nullptr, nullptr, "Aperture")), "");
}

// The id is the longest run of digits in the name, so 12345 wins over 0042, and of two equal runs
// the first wins, so "a12b34" gives 12. It stays text throughout: the 32-digit name would not fit
// a 64-bit integer.
TEST(CameraDisplayRules, UniqueIdFromTheNodeName) {
  auto node = fake_node::MakeFakeNode();
  struct Case {
    const char* name;
    const char* id;
  } cases[] = {{"IMG_0042_v12345.jpg", "12345"},
               {"a12b34", "12"},
               {"no digits", ""},
               {"99999999999999999999999999999999.jpg", "99999999999999999999999999999999"}};
  for (const Case& c : cases) {
    // The same node is renamed for each row, so the id has to be worked out from the current name
    // on each call.
    node->name = Tarvo::CString(c.name);
    // An empty packet and, on the next line, null metadata must both lead to the name.
    EXPECT_EQ(S(GetMetadataDisplayStringForKey(node, Make(""), "UniqueID")), c.id) << c.name;
    EXPECT_EQ(S(GetMetadataDisplayStringForKey(node, nullptr, "UniqueID")), c.id) << c.name;
  }
  EXPECT_EQ(S(GetMetadataDisplayStringForKey(nullptr, nullptr, "UniqueID")), "");
}

} // namespace
