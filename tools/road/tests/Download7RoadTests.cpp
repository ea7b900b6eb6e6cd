// Download7RoadTests.cpp - Fetchora downloading raws by their own dates and ISO speeds, names in
// other bytes with their metadata, and a card that goes while it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/road/RoadTest.h"
#include "tools/testing/CameraCorpus.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class Download7Road : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    RoadTest::TearDown();
  }
  // Fetchora's stored choices: the download dialog's presets and texts.
  void Prefer(const std::string& entries) {
    fs::create_directories(home_->config + "/fetchora");
    std::ofstream(home_->config + "/fetchora/FolderSink.plist") << "<plist><dict>" << entries << "</dict></plist>\n";
  }
  // Waits until the dialog's text reads TEXT.
  bool WaitText(Window& dialog, const std::string& text) {
    return WaitUntil(
        [&] {
          if (auto now = desk_->Refresh(dialog)) dialog = *now;
          const Image shot = desk_->Grab().Crop(dialog.frame);
          return BestReading(shot, TextBoxes(shot), text) >= 0;
        },
        kLongWait);
  }
  // Every file under FOLDER, as paths relative to it, sorted.
  static std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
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

// Like OnCard, but the card is unmounted once the file TRIGGER exists: as
// a person takes the card out while the program shows it.
std::vector<std::string> OnCardUntil(const std::string& card, const std::string& trigger) {
  if (IsOtherUser(ProgramUser()))
    return {"unshare", "-m", "sh", "-c",
            "card=$0; trigger=$1; user=$2; shift 2; "
            "mount -t tmpfs tmpfs /media && mkdir -p \"/media/$user/ROADCARD\" && "
            "mount --bind \"$card\" \"/media/$user/ROADCARD\" && "
            "( while [ ! -e \"$trigger\" ]; do sleep 0.05; done; umount -l \"/media/$user/ROADCARD\" ) & exec \"$@\"",
            card, trigger, ProgramUser().name};
  return {"unshare", "-Urm", "sh", "-c",
          "card=$0; trigger=$1; shift; "
          "mount -t tmpfs tmpfs /media && mkdir -p /media/$(id -un)/ROADCARD && "
          "mount --bind \"$card\" /media/$(id -un)/ROADCARD && "
          "( while [ ! -e \"$trigger\" ]; do sleep 0.05; done; umount -l /media/$(id -un)/ROADCARD ) & exec \"$@\"",
          card, trigger};
}

// A Canon CRW alone on a card, with Shot Date subfolders, lands in the
// folder of the date its CIFF heaps hold (exiftool reads 2003:11:10), not
// in today's, and Advanced Rename rules with the ISO speed name it with
// its own (100).
TEST_F(Download7Road, ALoneCrwIsFiledAndNamedByItsOwnDateAndIso) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const auto crws = kelvra_testing::CameraFilesOfKinds({"CRW"});
  ASSERT_FALSE(crws.empty()) << "the camera set has no CRW";
  ASSERT_EQ(ExifTag(crws[0].path, "-DateTimeOriginal"), "2003:11:10 17:39:26");
  const std::string card = root_ + "/card";
  fs::create_directories(card + "/DCIM/100CANON");
  const std::string crw = card + "/DCIM/100CANON/CRW_0001.CRW";
  fs::copy_file(crws[0].path, crw);
  ASSERT_EQ(ExifTag(crws[0].path, "-ISO"), "100");
  const std::string rules = "0#\"CRW_\"#-1#-1|$%7#\"\"#13#-1|$%";
  Prefer("<key>SubfolderPreset</key><integer>3</integer><key>RenamePreset</key><integer>22</integer>"
         "<key>RenameRules</key><data>" + Base64(rules) + "</data>");

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  // The card's search shows its progress over the dialog until it ends.
  const pid_t pid = desk_->PidOf(*dialog);
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsOf(pid).size() == 1; }, kLongWait)) << "the search does not end";
  WaitScreenStill(std::chrono::milliseconds(1000));
  Picture("crw-alone");
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  const std::string copy = home_->home + "/Pictures/2003 11 10/CRW_100.CRW";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == Sha256(crw); }, kLongWait))
      << "not filed by its shot date or named with its ISO speed; Pictures holds:\n"
      << testing::PrintToString(FilesUnder(home_->home + "/Pictures"));
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  EXPECT_EQ(FilesUnder(home_->home + "/Pictures"), std::vector<std::string>{"2003 11 10/CRW_100.CRW"});
}

// A raw and its JPEG, the raw first in name order and without an ISO speed
// of its own, renamed by Advanced Rename rules with the ISO speed: both
// copies take the JPEG's ISO 100 in their one name.
TEST_F(Download7Road, APairWhoseRawSortsFirstTakesTheJpegsIsoInItsName) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> photos = MakeCard(card, 1);
  ASSERT_TRUE(road::Run({"exiftool", "-q", "-overwrite_original", "-ISO=100", photos[0]}).Ok());
  ASSERT_EQ(ExifTag(photos[0], "-ISO"), "100");
  const std::string raw = fs::path(photos[0]).replace_extension(".CRW").string();
  std::ofstream(raw, std::ios::binary) << std::string(6000, 'r');
  // No subfolder; Advanced Rename: "ROAD_", the ISO speed, "_", a
  // four-digit number from 1.
  const std::string rules = "0#\"ROAD_\"#-1#-1|$%7#\"\"#13#-1|$%0#\"_\"#-1#-1|$%4#\"1\"#-1#6|$%";
  Prefer("<key>SubfolderPreset</key><integer>0</integer><key>RenamePreset</key><integer>22</integer>"
         "<key>RenameRules</key><data>" + Base64(rules) + "</data>");

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), 1); }, kLongWait))
      << "the JPEG shows no thumbnail";
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  const std::string pictures = home_->home + "/Pictures";
  const std::vector<std::string> wanted = {"ROAD_100_0001.CRW", "ROAD_100_0001.JPG"};
  const auto landed = [&] {
    std::vector<std::string> names;
    for (const std::string& f : FilesUnder(pictures)) names.push_back(fs::path(f).filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_TRUE(WaitUntil([&] { return landed() == wanted; }, kLongWait))
      << "the copies are named " << testing::PrintToString(landed());
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
}

// Photos whose names are not UTF-8 (Latin-1, as some cameras write them),
// downloaded with an author and the original names preserved: each copy
// under its own bytes holds the author and its preserved name, whose stray
// bytes are written \xE9 so that they can be read back.
TEST_F(Download7Road, PhotosNamedInOtherBytesTakeTheirMetadata) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  std::vector<std::string> originals = MakeCard(card, 2);
  const std::string folder = fs::path(originals[0]).parent_path().string();
  const std::vector<std::string> odd = {"IMG_\xE9t\xE9.JPG", "IMG_\xE8t\xE8.JPG"};
  for (size_t i = 0; i < odd.size(); ++i) {
    ASSERT_EQ(std::rename(originals[i].c_str(), (folder + "/" + odd[i]).c_str()), 0);
    originals[i] = folder + "/" + odd[i];
  }
  Prefer("<key>MetadataOn</key><integer>1</integer><key>PreserveFileName</key><integer>1</integer>"
         "<key>TemplateName</key><data>" + Base64("Basic Metadata") + "</data>"
         "<key>Author</key><data>" + Base64("Ann Road") + "</data>");

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  Picture("odd-names-to-stamp");
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  const std::string target = home_->home + "/Pictures";
  for (const std::string& name : odd) {
    const std::string copy = target + "/" + name;
    ASSERT_TRUE(fs::exists(copy)) << copy << " is missing";
    EXPECT_EQ(ExifTag(copy, "-XMP-dc:Creator"), "Ann Road") << copy;
    std::string escaped;
    for (unsigned char c : name) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      escaped += c < 0x80 ? std::string(1, char(c)) : std::string(hex);
    }
    EXPECT_EQ(ExifTag(copy, "-XMP-xmpMM:PreservedFileName"), escaped) << copy;
  }
  // Nothing failed, so nothing is told.
  EXPECT_TRUE(desk_->WindowsNamed("Metadata was Not Written").empty());
}

// A card taken out while its photos are shown: the window says that no
// device is found and shows its photos no more; Get Photos, with nothing
// to get, is off.
TEST_F(Download7Road, ACardTakenOutWhileShownIsSaidToBeGone) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 3);
  const std::string trigger = root_ + "/take-the-card-out";
  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCardUntil(card, trigger));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  ASSERT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "the card's photos show no thumbnails";
  WaitScreenStill(std::chrono::milliseconds(700));
  Picture("card-in");
  std::ofstream(trigger) << "now\n";
  EXPECT_TRUE(WaitText(*dialog, "No Device Found")) << "the window does not say that the card is gone";
  Picture("card-out");
  // The status line that counted the card's photos says it instead.
  const Image shot = desk_->Grab().Crop(dialog->frame);
  EXPECT_FALSE(ShowsCardThumbnails(shot, 1)) << "the photos of the card that is gone still show";
  EXPECT_TRUE(fetchora.Running()) << "the download program ended";
}

}  // namespace
