// Compares the camera and image readers with what exiftool and exiv2 print
// for packets they wrote. Each data/NAME.xmp was written by the tool its
// name starts with; data/NAME.txt is what that tool prints for it:
//   exiftool -s -s -XMP:all NAME.xmp | grep -v XMPToolkit > NAME.txt
//   exiv2 -PXkt NAME.xmp > NAME.txt
// The tools format differently from us (exiv2 writes "F4" and does not snap
// shutter speeds to standard times), so values are compared as numbers:
// f-numbers to a tenth, times within the 2.5 percent that snapping to a
// standard time may move them. When a tool is installed, a second test
// checks that it still prints what was recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"

using namespace KelvraCore;

namespace {

const char* const kFiles[] = {"exiftool-camera", "exiftool-apex", "exiftool-long", "exiv2-camera",
                              "exiv2-rotated"};

std::string ToolComparisonReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsExiv2(const std::string& name) { return name.rfind("exiv2", 0) == 0; }

// The tool's printed values by property name.
std::map<std::string, std::string> Printed(const std::string& name, const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string key, value;
    if (IsExiv2(name)) {
      // "Xmp.exif.FNumber       F7.1"
      std::size_t space = line.find(' ');
      if (space == std::string::npos)
        continue;
      key = line.substr(line.rfind('.', space) + 1, space - line.rfind('.', space) - 1);
      value = line.substr(line.find_first_not_of(' ', space));
    } else {
      // "FNumber: 5.6"
      std::size_t colon = line.find(": ");
      if (colon == std::string::npos)
        continue;
      key = line.substr(0, colon);
      value = line.substr(colon + 2);
    }
    values[key] = value;
  }
  return values;
}

std::string First(const std::map<std::string, std::string>& v, std::initializer_list<const char*> keys) {
  for (const char* k : keys) {
    auto it = v.find(k);
    if (it != v.end())
      return it->second;
  }
  return std::string();
}

// "f/5.6", "F7.1", "16.0" as a number.
double FNumber(std::string text) {
  if (text.rfind("f/", 0) == 0)
    text = text.substr(2);
  if (!text.empty() && text[0] == 'F')
    text = text.substr(1);
  return std::strtod(text.c_str(), nullptr);
}

// "1/250 s", "2.5", "0.3 s" as seconds.
double Seconds(const std::string& text) {
  std::size_t slash = text.find('/');
  if (slash != std::string::npos)
    return std::strtod(text.c_str(), nullptr) / std::strtod(text.c_str() + slash + 1, nullptr);
  return std::strtod(text.c_str(), nullptr);
}

int Orientation(const std::string& word) {
  static const std::map<std::string, int> codes = {
      {"Horizontal (normal)", 1}, {"Rotate 180", 3}, {"Rotate 90 CW", 6}, {"Rotate 270 CW", 8},
      {"top, left", 1},           {"bottom, right", 3}, {"right, top", 6}, {"left, bottom", 8},
  };
  auto it = codes.find(word);
  return it == codes.end() ? -1 : it->second;
}

// "2021:07:14 09:30:15+02:00" or "2019-03-02T17:45:09-05:00", zone optional.
bool ParseDate(const std::string& text, XMP_DateTime& d) {
  char sep1, sep2, t;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%c%d:%d:%d%n", &d.year, &sep1, &d.month, &sep2, &d.day, &t,
                  &d.hour, &d.minute, &d.second, &consumed) != 9)
    return false;
  std::string zone = text.substr(consumed);
  d.hasTimeZone = !zone.empty();
  if (zone == "Z" || zone.empty())
    return true;
  d.tzSign = zone[0] == '-' ? -1 : 1;
  return std::sscanf(zone.c_str() + 1, "%d:%d", &d.tzHour, &d.tzMinute) == 2;
}

TEST(ToolComparison, ReadersAgreeWithWhatTheToolsPrint) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const std::string name = file;
    const std::string packet = ToolComparisonReadFile(CORE_METADATA_TEST_DATA "/" + name + ".xmp");
    const auto printed = Printed(name, ToolComparisonReadFile(CORE_METADATA_TEST_DATA "/" + name + ".txt"));
    ASSERT_FALSE(packet.empty());
    ASSERT_FALSE(printed.empty());
    auto m = boost::make_shared<Metadata>(packet.data(), packet.size());
    ASSERT_FALSE(m->ParseFailed());

    EXPECT_NEAR(FNumber(GetApertureDisplayString(m).UTF8String()),
                FNumber(First(printed, {"FNumber", "ApertureValue"})), 0.051);

    const double ours = Seconds(GetExposureTimeDisplayString(m).UTF8String());
    const std::string theirs = First(printed, {"ExposureTime", "ShutterSpeedValue"});
    EXPECT_NEAR(ours / Seconds(theirs), 1.0, 0.025) << theirs;

    const int orientation = Orientation(First(printed, {"Orientation"}));
    EXPECT_EQ(GetOrientationFromMetadata(m), orientation);

    int32_t width, height;
    ASSERT_TRUE(GetPixelDimensions(nullptr, m, width, height));
    int32_t theirWidth = std::atoi(First(printed, {"ExifImageWidth", "PixelXDimension", "ImageWidth"}).c_str());
    int32_t theirHeight =
        std::atoi(First(printed, {"ExifImageHeight", "PixelYDimension", "ImageHeight", "ImageLength"}).c_str());
    if (orientation >= 5)
      std::swap(theirWidth, theirHeight); // we report the turned image
    EXPECT_EQ(width, theirWidth);
    EXPECT_EQ(height, theirHeight);

    XMP_DateTime date, expected;
    ASSERT_TRUE(GetBestCreationDate(nullptr, m, date));
    ASSERT_TRUE(ParseDate(First(printed, {"DateTimeOriginal", "CreateDate"}), expected));
    EXPECT_EQ(CompareXMPDateTime(date, expected), 0);
    EXPECT_TRUE(date.hasTimeZone); // stored without a zone: UTC
    EXPECT_EQ(date.tzSign, expected.tzSign);
    EXPECT_EQ(date.tzHour, expected.tzHour);
    EXPECT_EQ(date.tzMinute, expected.tzMinute);
  }
}

std::string RunTool(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(ToolComparison, RecordedOutputIsStillWhatTheToolsPrint) {
  const bool haveExiftool = std::system("exiftool -ver >/dev/null 2>&1") == 0;
  const bool haveExiv2 = std::system("exiv2 --version >/dev/null 2>&1") == 0;
  if (!haveExiftool && !haveExiv2)
    GTEST_SKIP() << "neither exiftool nor exiv2 is installed";
  for (const char* file : kFiles) {
    const std::string name = file;
    const std::string path = CORE_METADATA_TEST_DATA "/" + name + ".xmp";
    std::string printed;
    if (IsExiv2(name) && haveExiv2)
      printed = RunTool("exiv2 -PXkt '" + path + "'");
    else if (!IsExiv2(name) && haveExiftool)
      printed = RunTool("exiftool -s -s -XMP:all '" + path + "' | grep -v XMPToolkit");
    else
      continue;
    EXPECT_EQ(Printed(name, printed), Printed(name, ToolComparisonReadFile(CORE_METADATA_TEST_DATA "/" + name + ".txt"))) << name;
  }
}

} // namespace
