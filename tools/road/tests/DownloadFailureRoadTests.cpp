// DownloadFailureRoadTests.cpp - Fetchora on a card that fails in the middle of a download.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

// Links FROM at TO, or copies it where the two lie on different disks.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_hard_link(from, to, error);
  if (error) fs::copy_file(from, to);
}

class DownloadFailureRoad : public RoadTest {
protected:
  // A program folder of the test's own: the program and its plug-ins
  // linked (or copied) from the build, its shared assets reached as the
  // build's, and a common configuration that says the client imports what
  // was copied. Returns the program's path.
  std::string ImportingProgram() {
    const fs::path bin = fs::path(root_) / "program" / "bin";
    const fs::path built = BinFolder();
    fs::create_directories(bin / "quixplugins");
    fs::permissions(bin / "quixplugins", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    LinkOrCopy(built / "fetchora", bin / "fetchora");
    for (const auto& entry : fs::directory_iterator(built))
      if (entry.path().extension() == ".so") LinkOrCopy(entry.path(), bin / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(built / "quixplugins"))
      LinkOrCopy(entry.path(), bin / "quixplugins" / entry.path().filename());
    fs::create_directory_symlink(fs::canonical(built / ".." / "shared_assets"), bin / ".." / "shared_assets");
    std::ofstream(bin / "qxf_common_config.xml")
        << "<plist><dict><key>ClientSupportsImport</key><string>true</string></dict></plist>\n";
    return (bin / "fetchora").string();
  }
};

// The third of five photos cannot be read when its turn comes (it is gone
// from the card). Fetchora says it could not obtain all files and that the
// files obtained till now are sent on; they are: the two copied before it
// are in Pictures, equal to their originals, and the folder sink, set to
// delete what it was given, removed just those two from the card.
TEST_F(DownloadFailureRoad, TheFilesCopiedBeforeAnUnreadableOneAreSentOnAsTheMessageSays) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 5);
  std::vector<std::string> sums;
  for (const auto& f : originals) sums.push_back(Sha256(f));
  fs::create_directories(home_->config + "/fetchora");
  std::ofstream(home_->config + "/fetchora/FolderSink.plist")
      << "<plist><dict><key>DeleteOriginals</key><true/></dict></plist>\n";

  Program fetchora(*display_, *home_, {ImportingProgram()}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  ASSERT_TRUE(fs::remove(originals[2]));

  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  auto failure = desk_->WaitWindowNamed("Files were Not Obtained from Device", kLongWait);
  ASSERT_TRUE(failure) << "no word of the failure";
  EXPECT_TRUE(WaitUntil([&] { return !TextBoxes(desk_->Grab().Crop(failure->frame)).empty(); }, kLongWait))
      << "the message shows no text";
  Picture("failure-message");
  // OK, the message's one button, takes the Return key.
  desk_->Key("Return");

  const std::string target = home_->home + "/Pictures";
  for (size_t i : {0, 1}) {
    const std::string name = fs::path(originals[i]).filename().string();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(target + "/" + name) && !fs::exists(originals[i]); }, kLongWait))
        << name << " was not sent on: its copy is missing or its original stays";
    EXPECT_EQ(Sha256(target + "/" + name), sums[i]) << name;
  }
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  for (size_t i : {3, 4}) {
    EXPECT_EQ(Sha256(originals[i]), sums[i]) << "a photo not copied left the card or changed";
    EXPECT_FALSE(fs::exists(target + "/" + fs::path(originals[i]).filename().string()));
  }
}

// How well the best text box of PICTURE reads as TEXT.
double BestScore(const Image& picture, const std::string& text) {
  double score = 0;
  BestReading(picture, TextBoxes(picture), text, &score);
  return score;
}

// With Shot Date subfolders, the folder of the second photo's date is there
// already and cannot be written. The first photo lands in its own date's
// folder; the message then names the folder that failed, not Pictures,
// which was written; the second photo stays on the card alone.
TEST_F(DownloadFailureRoad, AFolderThatCannotBeWrittenIsTheOneTheMessageNames) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 2);  // shot on 1 and 2 July 2025
  std::vector<std::string> sums;
  for (const auto& f : originals) sums.push_back(Sha256(f));
  fs::create_directories(home_->config + "/fetchora");
  std::ofstream(home_->config + "/fetchora/FolderSink.plist")
      << "<plist><dict><key>SubfolderPreset</key><integer>3</integer></dict></plist>\n";
  const std::string target = home_->home + "/Pictures";
  const std::string closed = target + "/2025 07 02";
  fs::create_directories(closed);
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  auto failure = desk_->WaitWindowNamed("Folder Cannot be Created", kLongWait);
  ASSERT_TRUE(failure) << "no word of the folder that failed";
  Image message;
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (auto now = desk_->Refresh(*failure)) failure = now;
        message = desk_->Grab().Crop(failure->frame);
        return BestScore(message, "2025 07 02") > 0.5;
      },
      kLongWait))
      << "the message does not name the folder 2025 07 02";
  Picture("folder-message");
  EXPECT_GT(BestScore(message, "2025 07 02"), BestScore(message, "Pictures"))
      << "the message names Pictures, which was written";
  desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return !fetchora.Running(); }, kLongWait)) << "the download program stays";

  const std::string first = target + "/2025 07 01/" + fs::path(originals[0]).filename().string();
  EXPECT_TRUE(fs::exists(first) && Sha256(first) == sums[0]) << first << " is missing or differs from its original";
  EXPECT_TRUE(fs::is_empty(closed)) << "something was written into the folder that cannot be written";
  for (size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(Sha256(originals[i]), sums[i]) << "the card changed";
}

// A card of 100 photos whose folder cannot be written: every photo is
// copied, none deleted. Fetchora says so in a message that lists them all,
// longer than the screen is tall: the message, its button row with it,
// stays on the screen.
TEST_F(DownloadFailureRoad, ALongListOfFilesNotDeletedStaysOnTheScreen) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  std::vector<std::string> originals = MakeCard(card, 4);
  const fs::path dcim = fs::path(originals[0]).parent_path();
  for (int i = 5; i <= 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
    fs::copy_file(originals[size_t(i) % 4], dcim / name);
    originals.push_back((dcim / name).string());
  }
  fs::create_directories(home_->config + "/fetchora");
  std::ofstream(home_->config + "/fetchora/FolderSink.plist")
      << "<plist><dict><key>DeleteOriginals</key><true/></dict></plist>\n";

  Program fetchora(*display_, *home_, {ImportingProgram()}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), 4); }, kLongWait))
      << "the card's photos show no thumbnails";
  fs::permissions(dcim, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  auto kept = desk_->WaitWindowNamed("Files were Not Deleted from Device", kLongWait);
  ASSERT_TRUE(kept) << "no word of the originals left on the card";
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (auto now = desk_->Refresh(*kept)) kept = now;
        return !TextBoxes(desk_->Grab().Crop(kept->frame)).empty();
      },
      kLongWait))
      << "the message shows no text";
  Picture("not-deleted-message");
  EXPECT_GE(kept->frame.y, 0) << "the message's top is above the screen";
  EXPECT_LE(kept->frame.y + kept->frame.height, 1000) << "the message runs below the screen: " << kept->frame.height
                                                      << " pixels tall";
  // OK, the message's one button, on the screen below the list, takes the
  // Return key.
  desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Files were Not Deleted from Device").empty(); }, kLongWait))
      << "the message stays after OK";
  EXPECT_TRUE(WaitUntil([&] { return !fetchora.Running(); }, kLongWait)) << "the download program stays";
  fs::permissions(dcim, fs::perms::owner_write, fs::perm_options::add);
  const std::string target = home_->home + "/Pictures";
  for (const std::string& original : originals) {
    EXPECT_TRUE(fs::exists(original)) << original << " left the card";
    EXPECT_TRUE(fs::exists(target + "/" + fs::path(original).filename().string()))
        << fs::path(original).filename() << " was not copied";
  }
}

}  // namespace
