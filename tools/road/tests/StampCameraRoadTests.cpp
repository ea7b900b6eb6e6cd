// StampCameraRoadTests.cpp - Real camera photos, JPEGs and a TIFF,
// downloaded by Fetchora with an author and a copyright stamped: exiftool
// finds only the stamped tags changed on the copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class StampCameraRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    RoadTest::TearDown();
  }
};

std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= uint8_t(bytes[i + 2]);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// exiftool's listing of a file: "[group] Tag" -> value, every tag.
std::map<std::string, std::string> Listing(const std::string& path) {
  std::map<std::string, std::string> out;
  std::istringstream lines(Run({"exiftool", "-a", "-G1", "-s", "-n", path}).out);
  for (std::string line; std::getline(lines, line);)
    if (const size_t colon = line.find(" : "); colon != std::string::npos) {
      // "[IPTC]          By-line" -> "[IPTC] By-line"
      std::istringstream words(line.substr(0, colon));
      std::string group, tag;
      words >> group >> tag;
      const std::string key = group + " " + tag;
      out[key] += line.substr(colon + 3) + "\n";
    }
  return out;
}

// Whether the tag changes with a stamp: the stamped fields and their twins,
// the time of the write, and what describes the file rather than its photo.
bool Stamped(const std::string& key) {
  static const std::set<std::string> kTags = {
      "[IFD0] Artist", "[IFD0] Copyright", "[IFD0] ModifyDate", "[IPTC] By-line", "[IPTC] CopyrightNotice",
      "[IPTC] ApplicationRecordVersion", "[IPTC] CodedCharacterSet", "[ExifIFD] SubSecTime",
      "[IFD1] ThumbnailOffset", "[IFD0] StripOffsets", "[File] CurrentIPTCDigest"};
  for (const char* group : {"[System]", "[ExifTool]", "[Composite]", "[XMP-", "[Photoshop]", "[File] FileSize"})
    if (key.rfind(group, 0) == 0) return true;
  return kTags.count(key) != 0;
}

// Camera JPEGs and a TIFF on a card, downloaded with an author and a
// copyright: each copy holds them, and every other tag exiftool lists
// reads as it did on the card.
TEST_F(StampCameraRoad, DownloadedCameraPhotosChangeOnlyTheStampedTags) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card", folder = card + "/DCIM/100CAMRA";
  fs::create_directories(folder);
  const std::vector<std::pair<std::string, std::string>> photos = {
      {std::string(ROAD_CAMERA_DATA) + "/test1.jpg", "IMG_0001.JPG"},
      {std::string(ROAD_CAMERA_DATA) + "/lens_info.jpg", "IMG_0002.JPG"},
      {std::string(ROAD_CAMERA_DATA) + "/short-ascii-MM.jpg", "IMG_0003.JPG"},
      {std::string(KELVRA_ROAD_SOURCE_DIR) + "/fetchora/imagelibrary/metadata/tests/data/camera.tif", "IMG_0004.TIF"}};
  for (const auto& [from, name] : photos) fs::copy_file(from, folder + "/" + name);
  fs::create_directories(home_->config + "/fetchora");
  std::ofstream(home_->config + "/fetchora/FolderSink.plist")
      << "<plist><dict><key>MetadataOn</key><integer>1</integer>"
         "<key>TemplateName</key><data>" + Base64("Basic Metadata") + "</data>"
         "<key>Author</key><data>" + Base64("Ann Road") + "</data>"
         "<key>Copyright</key><data>" + Base64("(c) 2025 Ann Road") + "</data></dict></plist>\n";

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  const pid_t pid = desk_->PidOf(*dialog);
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsOf(pid).size() == 1; }, kLongWait)) << "the search does not end";
  WaitScreenStill(std::chrono::milliseconds(1000));
  dialog = desk_->Refresh(*dialog);
  ASSERT_TRUE(dialog);
  Picture("camera-photos-to-stamp");
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  for (const auto& [from, name] : photos) {
    const std::string copy = home_->home + "/Pictures/" + name;
    SCOPED_TRACE(copy);
    ASSERT_TRUE(fs::exists(copy)) << copy << " is missing";
    EXPECT_EQ(ExifTag(copy, "-XMP-dc:Creator"), "Ann Road");
    EXPECT_EQ(ExifTag(copy, "-XMP-dc:Rights"), "(c) 2025 Ann Road");
    EXPECT_EQ(ExifTag(copy, "-IFD0:Artist"), "Ann Road");
    const auto before = Listing(folder + "/" + name), after = Listing(copy);
    for (const auto& [key, value] : before)
      if (!Stamped(key)) {
        const auto found = after.find(key);
        EXPECT_TRUE(found != after.end() && found->second == value)
            << key << ": " << value << " -> " << (found == after.end() ? "(gone)" : found->second);
      }
    for (const auto& [key, value] : after)
      EXPECT_TRUE(before.count(key) || Stamped(key)) << "new " << key << ": " << value;
  }
  EXPECT_TRUE(desk_->WindowsNamed("Metadata was Not Written").empty());
}

}  // namespace
