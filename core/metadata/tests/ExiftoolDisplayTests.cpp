// The display words of a packet that exiftool made from real EXIF: a small
// JPEG tagged by exiftool with the codes below, then copied into XMP by
//   exiftool '-xmp:all<exif:all' a.jpg; exiftool -xmp -b a.jpg
// (blank padding lines dropped) is data/exiftool-codes.xmp. When exiftool
// and cjpeg are installed, a second test makes the packet again and checks
// that it still reads the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"

using namespace KelvraCore;

namespace {

// Spliced unquoted into a shell command, so a value with a blank needs its own quotes and each
// piece a trailing space. A "#" after a tag makes exiftool take the number as the raw code.
// Changing a value here also means renewing the recorded packet and kWords.
const char kTagging[] =
    "-Make='NIKON CORPORATION' -Model=D700 -MeteringMode#=5 -Flash#=95 -ExposureTime=1/60 "
    "-FNumber=2.8 -ExposureCompensation=-0.67 -ExposureProgram#=3 -ISO=200 -FocalLength=50 "
    "-FocalLengthIn35mmFormat=75 -LightSource#=10 -WhiteBalance#=1 -ColorSpace#=65535 "
    "-SceneCaptureType#=2 -Sharpness#=1 -CustomRendered#=1 -ExposureMode#=2 -SensingMethod#=2 "
    "-SubjectDistanceRange#=1 -DigitalZoomRatio=1.5 -SubjectDistance=3.5 -GPSAltitude=123.4 "
    "-GPSAltitudeRef#=1 -Orientation#=6 -MaxApertureValue=2.8 -BrightnessValue=-1.4 "
    "-FileSource#=3";

// A file that cannot be opened gives an empty string, not an error, so a wrong path only shows up
// later in CheckWords.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Expected {
  const char* ns; // null for a field key
  const char* property;
  const char* text;
};

// Flash 95 is 64 + 16 + 8 + 4 + 2 + 1: red-eye, auto mode (16 + 8), return light detected (4 + 2)
// and fired. The altitude reads "below sea level" because its reference code is 1.
const Expected kWords[] = {
    {kNS_EXIF, "MeteringMode", "Matrix"},
    {kNS_EXIF, "Flash", "Return light detected, red-eye reduction mode, auto mode"},
    {kNS_EXIF, "LightSource", "Cloudy weather"},
    {kNS_EXIF, "WhiteBalance", "Manual"},
    {kNS_EXIF, "ColorSpace", "Uncalibrated"},
    {kNS_EXIF, "SceneCaptureType", "Portrait"},
    {kNS_EXIF, "Sharpness", "Soft"},
    {kNS_EXIF, "CustomRendered", "Custom Process"},
    {kNS_EXIF, "ExposureMode", "Auto bracket"},
    {kNS_EXIF, "SensingMethod", "One-chip sensor"},
    {kNS_EXIF, "SubjectDistanceRange", "Macro"},
    {kNS_EXIF, "FileSource", "Digital Camera"},
    {kNS_EXIF, "DigitalZoomRatio", "150 %"},
    {kNS_EXIF, "SubjectDistance", "3.5 m"},
    {kNS_EXIF, "FocalLength", "50.0 mm"},
    {kNS_EXIF, "FocalLengthIn35mmFilm", "75.0 mm"},
    {kNS_EXIF, "MaxApertureValue", "f/2.8"},
    {kNS_EXIF, "BrightnessValue", "-1.40"},
    {kNS_EXIF, "ISOSpeedRatings", "200"},
    {kNS_TIFF, "Orientation", "Rotate 90\u00B0"},
    {nullptr, "Exposure", "1/60 s at f/2.8"},
    {nullptr, "ExposureBias", "-0.67"},
    {nullptr, "ExposureProgram", "Aperture priority"},
    {nullptr, "GPSAltitude", "123.40 m below sea level"},
};

// Both tests end here, so a recorded and a fresh packet meet the same table. A packet that does
// not parse stops the function before any word is compared.
void CheckWords(const std::string& packet, const std::string& where) {
  auto m = boost::make_shared<Metadata>(packet.data(), packet.size());
  ASSERT_FALSE(m->ParseFailed()) << where;
  for (const Expected& e : kWords)
    EXPECT_EQ(GetMetadataDisplayString(nullptr, m, e.ns, e.property, 0).UTF8String(), e.text)
        << where << ": " << e.property;
  EXPECT_EQ(
      GetFieldDisplayString(nullptr, m, Tarvo::CString("exposure"), FieldDisplayMode::ValueOnly)
          .UTF8String(),
      "1/60 s at f/2.8 -0.67, ISO 200")
      << where;
}

// The folder macro must be a string literal, as it is joined to the file name at compile time.
TEST(ExiftoolPackets, CodesReadAsWords) {
  CheckWords(ReadFile(CORE_METADATA_TEST_DATA "/exiftool-codes.xmp"), "recorded");
}

TEST(ExiftoolPackets, FreshlyMadePacketReadsTheSame) {
  if (std::system("command -v exiftool >/dev/null 2>&1 && command -v cjpeg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "exiftool or cjpeg is not installed";
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/kelvra-exiftool-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir(folder);
  // The steps are chained with "&&", so the first failure gives a non-zero status. The image is an
  // 8 by 8 grey map: a text header and 64 zero bytes, one per pixel.
  const std::string script =
      "cd '" + dir +
      "' && printf 'P5\\n8 8\\n255\\n' > g.pgm && head -c 64 /dev/zero >> g.pgm && "
      "cjpeg g.pgm > a.jpg && exiftool -q -overwrite_original " +
      std::string(kTagging) +
      " a.jpg && exiftool -q -overwrite_original '-xmp:all<exif:all' a.jpg && "
      "exiftool -xmp -b a.jpg > a.xmp";
  const int status = std::system(script.c_str());
  // Read before the folder is removed. The status is asserted only after the removal, so a failed
  // script leaves no folder behind.
  const std::string packet = ReadFile(dir + "/a.xmp");
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_EQ(status, 0);
  CheckWords(packet, "exiftool");
}

} // namespace
