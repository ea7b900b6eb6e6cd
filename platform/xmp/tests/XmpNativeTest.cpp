// XmpNativeTest.cpp - A JPEG's EXIF and IPTC read as XMP: the values are
// those exiftool reads from the same blocks, over real camera files, and the
// file's own XMP wins where it has the property.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpNative.h"
#include "Exiftool.h"

namespace fs = std::filesystem;
using namespace plat::xmp::files;

namespace {

bool NativeHaveExiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }

std::string NativeShell(const std::string& command) {
  std::string out = kelvra_testing::ShellOutput(command, kelvra_testing::ErrTo::Discard);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

/// The name exiftool prints for TAG ("GPSLatitude" for "EXIF:GPSLatitude#").
std::string NativeToolName(const std::string& tag) {
  std::string name = tag.substr(tag.find(':') + 1);
  if (!name.empty() && name.back() == '#')
    name.pop_back();
  return name;
}

/// What exiftool reads from P for each of TAGS that it finds, by ToolName:
/// one run of it for them all (a run costs far more than a tag).
std::map<std::string, std::string> NativeTools(const fs::path& p, const std::vector<std::string>& tags) {
  std::string command = "exiftool -args -n";
  for (const std::string& tag : tags)
    command += " -" + tag;
  std::map<std::string, std::string> out;
  std::istringstream lines(NativeShell(command + " '" + p.string() + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (line.size() > 1 && line[0] == '-' && eq != std::string::npos)
      out.emplace(line.substr(1, eq - 1), line.substr(eq + 1));
  }
  return out;
}

/// An XMP number or rational ("10/4") as a number.
double Value(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos)
    return std::strtod(text.c_str(), nullptr);
  const double d = std::strtod(text.c_str() + slash + 1, nullptr);
  return d ? std::strtod(text.c_str(), nullptr) / d : 0;
}

/// An XMP GPS coordinate ("37,53.1N") as signed degrees.
double Degrees(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.size() < comma + 2)
    return NAN;
  const double v = std::strtod(text.c_str(), nullptr) + std::strtod(text.c_str() + comma + 1, nullptr) / 60;
  return text.back() == 'S' || text.back() == 'W' ? -v : v;
}

struct Read {
  SXMPMeta exif, iptc;
  NativeMetadata native;
};

Read ReadFile(const fs::path& p) {
  Read r;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << p;
  FileSource source(fd);
  r.native = ReadNative(source, r.exif, r.iptc);
  return r;
}

std::string Prop(const SXMPMeta& m, const char* ns, const char* name) {
  std::string v;
  return m.GetProperty(ns, name, &v, nullptr) ? v : std::string();
}

} // namespace

class XmpNative : public ::testing::Test {
protected:
  void SetUp() override {
    if (!NativeHaveExiftool())
      GTEST_SKIP() << "exiftool not installed";
    char tmpl[] = "/tmp/kelvra-native-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty())
      fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Every camera file's EXIF, read as XMP, says what exiftool reads from it.
TEST_F(XmpNative, CameraExifAgreesWithExiftool) {
  struct Field {
    const char* ns;
    const char* name;
    const char* tool; // exiftool's tag
    enum { kText, kNumber, kFirst, kCoordinate, kFlash } kind;
  };
  const char* const exifEX = "http://cipa.jp/exif/1.0/";
  const Field fields[] = {
      {kXMP_NS_TIFF, "Make", "EXIF:Make", Field::kText},
      {kXMP_NS_TIFF, "Model", "EXIF:Model", Field::kText},
      {kXMP_NS_TIFF, "Orientation", "EXIF:Orientation", Field::kNumber},
      {kXMP_NS_TIFF, "XResolution", "EXIF:XResolution", Field::kNumber},
      {kXMP_NS_XMP, "CreatorTool", "EXIF:Software", Field::kText},
      {kXMP_NS_EXIF, "ExposureTime", "EXIF:ExposureTime", Field::kNumber},
      {kXMP_NS_EXIF, "FNumber", "EXIF:FNumber", Field::kNumber},
      {kXMP_NS_EXIF, "ExposureProgram", "EXIF:ExposureProgram", Field::kNumber},
      {kXMP_NS_EXIF, "ISOSpeedRatings", "EXIF:ISO", Field::kFirst},
      {kXMP_NS_EXIF, "ExposureBiasValue", "EXIF:ExposureCompensation", Field::kNumber},
      {kXMP_NS_EXIF, "MeteringMode", "EXIF:MeteringMode", Field::kNumber},
      {kXMP_NS_EXIF, "WhiteBalance", "EXIF:WhiteBalance", Field::kNumber},
      {kXMP_NS_EXIF, "FocalLength", "EXIF:FocalLength", Field::kNumber},
      {kXMP_NS_EXIF, "FocalLengthIn35mmFilm", "EXIF:FocalLengthIn35mmFormat", Field::kNumber},
      {kXMP_NS_EXIF, "Flash", "EXIF:Flash", Field::kFlash},
      {kXMP_NS_EXIF, "PixelXDimension", "EXIF:ExifImageWidth", Field::kNumber},
      {kXMP_NS_EXIF, "ColorSpace", "EXIF:ColorSpace", Field::kNumber},
      {kXMP_NS_EXIF, "SceneCaptureType", "EXIF:SceneCaptureType", Field::kNumber},
      {kXMP_NS_EXIF, "GPSLatitude", "EXIF:GPSLatitude#", Field::kCoordinate},
      {kXMP_NS_EXIF, "GPSLongitude", "EXIF:GPSLongitude#", Field::kCoordinate},
      {kXMP_NS_EXIF, "GPSAltitude", "EXIF:GPSAltitude", Field::kNumber},
      {exifEX, "LensModel", "EXIF:LensModel", Field::kText},
      {exifEX, "LensMake", "EXIF:LensMake", Field::kText},
  };
  // A coordinate's reference, which signs it.
  auto refOf = [](const Field& f) { return std::string(f.tool).substr(0, std::string(f.tool).size() - 1) + "Ref"; };
  std::vector<std::string> tags = {"EXIF:DateTimeOriginal"};
  for (const Field& f : fields) {
    tags.push_back(f.tool);
    if (f.kind == Field::kCoordinate)
      tags.push_back(refOf(f));
  }
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(XMP_CAMERA_DATA)) {
    if (entry.path().extension() != ".jpg")
      continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Read r = ReadFile(entry.path());
    const std::map<std::string, std::string> read = NativeTools(entry.path(), tags);
    auto toolSays = [&](const std::string& tag) {
      const auto it = read.find(NativeToolName(tag));
      return it == read.end() ? std::string() : it->second;
    };
    for (const Field& f : fields) {
      std::string tool = toolSays(f.tool);
      if (f.kind == Field::kCoordinate) {
        // Signed, as exiftool gives a coordinate with its reference.
        const std::string ref = toolSays(refOf(f));
        if (!tool.empty() && (ref == "S" || ref == "W"))
          tool = "-" + tool;
      }
      std::string ours;
      if (f.kind == Field::kFirst)
        r.exif.GetArrayItem(f.ns, f.name, 1, &ours, nullptr);
      else if (f.kind == Field::kFlash)
        r.exif.GetStructField(f.ns, f.name, f.ns, "Fired", &ours, nullptr);
      else
        ours = Prop(r.exif, f.ns, f.name);
      SCOPED_TRACE(f.name);
      if (tool.empty()) {
        // A tag exiftool does not find is not made up.
        EXPECT_TRUE(ours.empty()) << ours;
        continue;
      }
      ++compared;
      switch (f.kind) {
      case Field::kText: EXPECT_EQ(ours, tool); break;
      case Field::kNumber:
      case Field::kFirst: EXPECT_NEAR(Value(ours), std::strtod(tool.c_str(), nullptr), 1e-3) << ours; break;
      case Field::kCoordinate: EXPECT_NEAR(Degrees(ours), std::strtod(tool.c_str(), nullptr), 1e-5) << ours; break;
      case Field::kFlash: EXPECT_EQ(ours, (std::atoi(tool.c_str()) & 1) ? "True" : "False"); break;
      }
    }
    const std::string taken = toolSays("EXIF:DateTimeOriginal");
    if (taken.size() >= 19) {
      EXPECT_EQ(Prop(r.exif, kXMP_NS_EXIF, "DateTimeOriginal").substr(0, 19),
                taken.substr(0, 4) + "-" + taken.substr(5, 2) + "-" + taken.substr(8, 2) + "T" + taken.substr(11, 8));
    }
  }
  EXPECT_GT(compared, 40); // the files hold the tags compared
}

// The IPTC that another program wrote comes into the XMP where the XMP lacks
// it; where the XMP has the property, the XMP's value stays.
TEST_F(XmpNative, IptcFillsWhatTheXmpLacksAndTheXmpWins) {
  const fs::path p = dir_ / "iptc.jpg";
  fs::copy_file(fs::path(XMP_CAMERA_DATA) / "test1.jpg", p);
  NativeShell("exiftool -q -overwrite_original -XMP:all= -IPTC:Keywords=river -IPTC:Keywords=bridge "
        "-IPTC:By-line='Ann Writer' -IPTC:City=Lyon -IPTC:Caption-Abstract='On the bank' -IPTC:DateCreated=2024:05:06 "
        "-IPTC:TimeCreated=10:11:12+02:00 '" + p.string() + "'");
  const Read r = ReadFile(p);
  ASSERT_TRUE(r.native.found);
  std::string v;
  ASSERT_TRUE(r.iptc.GetArrayItem(kXMP_NS_DC, "subject", 1, &v, nullptr));
  EXPECT_EQ(v, "river");
  ASSERT_TRUE(r.iptc.GetArrayItem(kXMP_NS_DC, "subject", 2, &v, nullptr));
  EXPECT_EQ(v, "bridge");
  EXPECT_EQ(Prop(r.iptc, kXMP_NS_Tessaline, "City"), "Lyon");
  EXPECT_EQ(Prop(r.iptc, kXMP_NS_Tessaline, "DateCreated"), "2024-05-06T10:11:12+02:00");

  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  FileSource source(fd);
  SXMPMeta xmp;
  xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bo Xmp", 0);
  ASSERT_TRUE(MergeNative(source, xmp));
  ASSERT_TRUE(xmp.GetArrayItem(kXMP_NS_DC, "creator", 1, &v, nullptr));
  EXPECT_EQ(v, "Bo Xmp");
  EXPECT_FALSE(xmp.GetArrayItem(kXMP_NS_DC, "creator", 2, &v, nullptr));
  ASSERT_TRUE(xmp.GetArrayItem(kXMP_NS_DC, "subject", 2, &v, nullptr));
  EXPECT_EQ(v, "bridge");
  EXPECT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "description", "", "x-default", nullptr, &v, nullptr));
  EXPECT_EQ(v, "On the bank");
  EXPECT_EQ(Prop(xmp, kXMP_NS_TIFF, "Make"), "Apple");
}

// Keywords kept in the IPTC alone, by a program that also made the IPTC
// digest: the XMP (a rating, no keywords) still shows them; another IPTC
// value the XMP lacks stays out, as the digest says.
TEST_F(XmpNative, IptcKeywordsShowWhereTheXmpHasNone) {
  const fs::path p = dir_ / "keywords.jpg";
  fs::copy_file(fs::path(XMP_CAMERA_DATA) / "test1.jpg", p);
  NativeShell("exiftool -q -overwrite_original -XMP:all= -XMP-xmp:Rating=3 -IPTC:Keywords=harbour "
              "-IPTC:Keywords=boat -IPTC:City=Lyon -IPTCDigest=new '" + p.string() + "'");
  const Read r = ReadFile(p);
  ASSERT_TRUE(r.native.iptcInStep);
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  FileSource source(fd);
  SXMPMeta xmp;
  xmp.SetProperty(kXMP_NS_XMP, "Rating", "3", 0);
  ASSERT_TRUE(MergeNative(source, xmp));
  std::string v;
  ASSERT_TRUE(xmp.GetArrayItem(kXMP_NS_DC, "subject", 1, &v, nullptr));
  EXPECT_EQ(v, "harbour");
  ASSERT_TRUE(xmp.GetArrayItem(kXMP_NS_DC, "subject", 2, &v, nullptr));
  EXPECT_EQ(v, "boat");
  EXPECT_EQ(Prop(xmp, kXMP_NS_Tessaline, "City"), "");

  // The XMP's own keywords win.
  SXMPMeta own;
  own.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "river", 0);
  ASSERT_TRUE(MergeNative(source, own));
  EXPECT_EQ(own.CountArrayItems(kXMP_NS_DC, "subject"), 1);
}

// A rational of no value (denominator 0: exiftool's "undef" and "inf") is
// no XMP value: it is left out, and so is a list that holds one, while the
// values beside them come through.
TEST_F(XmpNative, RationalsWithoutADenominatorAreLeftOut) {
  const fs::path p = dir_ / "undefined.jpg";
  fs::copy_file(fs::path(XMP_CAMERA_DATA) / "test1.jpg", p);
  NativeShell("exiftool -q -overwrite_original -ExifIFD:DigitalZoomRatio=undef -ExifIFD:SubjectDistance=inf "
              "-ExifIFD:LensInfo='18 55 undef undef' -ExifIFD:FocalLength=35 '" +
              p.string() + "'");
  const Read r = ReadFile(p);
  ASSERT_TRUE(r.native.found);
  EXPECT_EQ(Prop(r.exif, kXMP_NS_EXIF, "FocalLength"), "35/1");
  for (const char* name : {"DigitalZoomRatio", "SubjectDistance"})
    EXPECT_FALSE(r.exif.DoesPropertyExist(kXMP_NS_EXIF, name)) << name;
  EXPECT_FALSE(r.exif.DoesPropertyExist("http://cipa.jp/exif/1.0/", "LensSpecification"));
}
