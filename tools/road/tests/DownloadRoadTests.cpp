// DownloadRoadTests.cpp - Fetchora on a card whose files a person finds as a camera left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class DownloadRoad : public RoadTest {};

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

// Like OnCard, but the card is mounted only once the file TRIGGER exists:
// as a person puts a card in while the program runs.
std::vector<std::string> OnCardLater(const std::string& card, const std::string& trigger) {
  // As OnCard, a namespace of root's own when root runs the program as
  // another user.
  if (IsOtherUser(ProgramUser()))
    return {"unshare", "-m", "sh", "-c",
            "card=$0; trigger=$1; user=$2; shift 2; "
            "mount -t tmpfs tmpfs /media && mkdir -p \"/media/$user/ROADCARD\" && "
            "( while [ ! -e \"$trigger\" ]; do sleep 0.05; done; "
            "mount --bind \"$card\" \"/media/$user/ROADCARD\" ) & exec \"$@\"",
            card, trigger, ProgramUser().name};
  return {"unshare", "-Urm", "sh", "-c",
          "card=$0; trigger=$1; shift; "
          "mount -t tmpfs tmpfs /media && mkdir -p /media/$(id -un)/ROADCARD && "
          "( while [ ! -e \"$trigger\" ]; do sleep 0.05; done; "
          "mount --bind \"$card\" /media/$(id -un)/ROADCARD ) & exec \"$@\"",
          card, trigger};
}

// The names in FOLDER as the file system gives them, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Two photos whose names are not valid UTF-8 (as some cameras and card
// readers write them) and differ only in those bytes show their own
// thumbnails in the grid beside the others, and Get Photos copies each,
// equal to its original, under its own bytes; the download log keeps them.
TEST_F(DownloadRoad, PhotosNamedInOtherBytesShowTheirThumbnailsAndKeepTheirBytes) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  std::vector<std::string> originals = MakeCard(card, 3);
  // The second and third photos take Latin-1 names.
  const std::string folder = fs::path(originals[1]).parent_path().string();
  const std::vector<std::string> odd = {"IMG_\xE9t\xE9.JPG", "IMG_\xE8t\xE8.JPG"};
  for (size_t i = 0; i < odd.size(); ++i) {
    ASSERT_EQ(std::rename(originals[i + 1].c_str(), (folder + "/" + odd[i]).c_str()), 0);
    originals[i + 1] = folder + "/" + odd[i];
  }
  std::vector<std::string> sums;
  for (const auto& f : originals) sums.push_back(Sha256(f));

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  Picture("odd-name-thumbnails");

  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  const std::string target = home_->home + "/Pictures";
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string copy = target + "/" + fs::path(originals[i]).filename().string();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == sums[i]; }, kLongWait))
        << copy << " is missing or differs from its original";
  }
  for (size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(Sha256(originals[i]), sums[i]) << "the card changed";
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  // The copies under their own bytes and nothing else: no name with U+FFFD,
  // nothing made for the thumbnails.
  EXPECT_EQ(NamesIn(target), (std::vector<std::string>{fs::path(originals[0]).filename().string(), odd[1], odd[0]}));
  const std::string logs = home_->data + "/fetchora/logs";
  std::string log;
  const auto logKeepsBytes = [&] {
    if (!fs::is_directory(logs)) return false;
    const std::vector<std::string> written = NamesIn(logs);
    if (written.size() != 1) return false;
    std::ifstream in(logs + "/" + written[0]);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return log.find("nameondevicebytes=\"IMG_\\xE9t\\xE9.JPG\"") != std::string::npos &&
           log.find("nameondevicebytes=\"IMG_\\xE8t\\xE8.JPG\"") != std::string::npos;
  };
  EXPECT_TRUE(WaitUntil(logKeepsBytes, kLongWait)) << "no download log with the names' bytes:\n" << log;
}

// A photo whose name holds a right-to-left override (U+202E), which would
// have U+202E "gpj.JPG" pass for "GPJ.jpg", shows in its cell with the
// override as a visible mark.
TEST_F(DownloadRoad, ACellShowsABidirectionalControlOfANameAsAMark) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  std::vector<std::string> originals = MakeCard(card, 2);
  const std::string odd = fs::path(originals[1]).parent_path().string() + "/\u202Egpj.JPG";
  ASSERT_EQ(std::rename(originals[1].c_str(), odd.c_str()), 0);

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  Picture("override-mark");
  // The second photo's cell: its date and name below its thumbnail, whose
  // left half is the photo's solid colour, short of the check box at the
  // thumbnail's right edge.
  const Image shot = desk_->Grab().Crop(dialog->frame);
  const Rect thumbnail = SolidBox(shot, SignatureColours()[1]);
  ASSERT_GE(thumbnail.width * thumbnail.height, 200) << "the second photo shows no thumbnail";
  const Image cell =
      shot.Crop(Rect{thumbnail.x - 4, thumbnail.Bottom() + 2, thumbnail.width * 2 - 16, 44}.Intersect(shot.Bounds()));
  Keep("override-cell", cell);
  const std::vector<Rect> boxes = TextBoxes(cell);
  double score = 0;
  const int at = BestReading(cell, boxes, "<U+202E>gpj.JPG", &score);
  ASSERT_GE(at, 0) << "the cell's name does not read \"<U+202E>gpj.JPG\"";
  EXPECT_GT(score, ReadsAs(cell, boxes[size_t(at)], "GPJ.jpg")) << "the cell's name reads as the override turns it";
  EXPECT_GT(score, ReadsAs(cell, boxes[size_t(at)], "gpj.JPG")) << "the cell's name hides its override";
}

// A card put in while the download window is open, with no device listed
// before, is listed and its photos come in, without a Refresh.
TEST_F(DownloadRoad, ACardMountedWhileTheWindowIsOpenIsListedAndShown) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 2);
  const std::string trigger = root_ + "/put-the-card-in";
  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCardLater(card, trigger));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  // The first look at the devices found none.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Image shot = desk_->Grab().Crop(dialog->frame);
        return BestReading(shot, TextBoxes(shot), "No Device Found") >= 0;
      },
      kLongWait))
      << "the window never says that no device was found";
  EXPECT_FALSE(ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()))
      << "the card's photos show before the card is in";
  Picture("no-card-yet");
  std::ofstream(trigger) << "now\n";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "the card put in is not listed: its photos never show";
  Picture("card-put-in");
  EXPECT_TRUE(fetchora.Running()) << "the download program ended";
}

// A download killed in the middle leaves its hidden folder in Pictures: the
// owner file of the process that is gone, a partial copy and a whole copy
// that never moved into place. The next download takes the card's photos
// and removes all of it: nothing hidden stays beside the copies.
TEST_F(DownloadRoad, ADownloadAfterAKilledOneLeavesNothingHiddenBehind) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 2);
  const std::string target = home_->home + "/Pictures";
  const std::string left = target + "/.qxfdownload";
  fs::create_directories(left);
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::ofstream(left + "/.qxfowner") << gone << "\n";
  std::ofstream(left + "/.qxfcopy-k1ll3d") << std::string(300000, 'p');
  fs::copy_file(originals[1], left + "/IMG_0002.JPG");

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  for (const auto& original : originals) {
    const std::string copy = target + "/" + fs::path(original).filename().string();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == Sha256(original); }, kLongWait))
        << copy << " is missing or differs from its original";
  }
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(target)) entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
}

// A raw file and its JPEG, the raw first in name order, its own date
// unknown (the card's file date): with Shot Date subfolders and Advanced
// Rename rules that begin with the date the photo was taken, both land in
// the JPEG's shot-date folder under one name made from that date.
TEST_F(DownloadRoad, APairWhoseRawSortsFirstIsNamedAndFiledByTheJpegsShotDate) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> photos = MakeCard(card, 1);
  ASSERT_TRUE(road::Run({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2003:12:14 10:30:00", photos[0]}).Ok());
  const std::string raw = fs::path(photos[0]).replace_extension(".CRW").string();
  std::ofstream(raw, std::ios::binary) << std::string(6000, 'r');
  // Shot Date (yyyy mm dd) folders; Advanced Rename: the date taken as
  // yyyymmdd, "_iso_", a four-digit number from 1.
  const std::string rules = "6#\"\"#6#11|$%0#\"_iso_\"#-1#-1|$%4#\"1\"#-1#6|$%";
  fs::create_directories(home_->config + "/fetchora");
  std::ofstream(home_->config + "/fetchora/FolderSink.plist")
      << "<plist><dict><key>SubfolderPreset</key><integer>3</integer>"
         "<key>RenamePreset</key><integer>22</integer>"
         "<key>RenameRules</key><data>"
      << Base64(rules) << "</data></dict></plist>\n";

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), 1); }, kLongWait))
      << "the JPEG shows no thumbnail";
  Picture("pair");
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  const std::string folder = home_->home + "/Pictures/2003 12 14";
  for (const auto& [name, original] : {std::pair{"20031214_iso_0001.JPG", photos[0]}, std::pair{"20031214_iso_0001.CRW", raw}}) {
    const std::string copy = folder + "/" + name;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == Sha256(original); }, kLongWait))
        << copy << " is missing or differs from its original";
  }
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  std::vector<std::string> landed;
  for (const auto& entry : fs::recursive_directory_iterator(home_->home + "/Pictures"))
    landed.push_back(fs::relative(entry.path(), home_->home + "/Pictures").string());
  std::sort(landed.begin(), landed.end());
  EXPECT_EQ(landed, (std::vector<std::string>{"2003 12 14", "2003 12 14/20031214_iso_0001.CRW",
                                              "2003 12 14/20031214_iso_0001.JPG"}));
}

}  // namespace
