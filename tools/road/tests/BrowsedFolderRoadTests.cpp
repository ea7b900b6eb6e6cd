// BrowsedFolderRoadTests.cpp - What a planted program in a browsed folder is
// called: its real kind, read from the record of the texts Kelvra drew
// (the text finder cannot read a kind this long in the panels' columns).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class BrowsedFolderKindRoad : public RoadTest {
protected:
  // A shared folder with two photos and an executable script named like a
  // photo; Kelvra notes every text it draws in record_.
  void Plant() {
    folder_ = MakePhotoFolder(root_ + "/Shared", 2, false);
    std::ofstream(folder_.path + "/Clip.jpg") << "#!/bin/sh\nexit 0\n";
    chmod((folder_.path + "/Clip.jpg").c_str(), 0755);
    record_ = root_ + "/shown-texts.log";
    home_->extra["KELVRA_SHOWN_TEXT_RECORD"] = record_;
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path, "kelvra");
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    // Cells in name order: Clip.jpg, photo-01, photo-02.
    const auto a = kelvra_->CellOf(folder_.photos[0]), b = kelvra_->CellOf(folder_.photos[1]);
    ASSERT_TRUE(a && b);
    clip_ = {a->x - (b->x - a->x), a->y};
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      EXPECT_TRUE(kelvra_->Quit().Clean());
    }
    RoadTest::TearDown();
  }
  // Forgets what was drawn so far: the next texts drawn are noted anew.
  void Forget() { fs::remove(record_); }
  // Whether a text drawn since the last Forget holds TEXT whole.
  bool Drawn(const std::string& text) const {
    std::istringstream lines(ReadFile(record_));
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  PhotoFolder folder_;
  std::string record_;
  Point clip_;
  std::unique_ptr<Kelvra> kelvra_;
};

// An executable script dressed as a photo is a "Unix Executable File"
// among the Filter panel's file types and in the Metadata panel, never the
// "JPEG file" its name claims.
TEST_F(BrowsedFolderKindRoad, APlantedExecutablesKindIsItsOwn) {
  Plant();
  // Nothing selected, the Filter panel alone names the folder's kinds.
  EXPECT_TRUE(WaitUntil([&] { return Drawn("JPEG file"); }, kShortWait, 500ms))
      << "the Filter panel names no kind of the photos";
  EXPECT_TRUE(Drawn("Unix Executable File")) << "the Filter panel's file types hold no Unix Executable File";
  Keep("filter-with-the-script", kelvra_->Shot());
  // A photo selected, the Metadata panel draws its kind, and nothing else
  // draws the script's again.
  const auto photo = kelvra_->CellOf(folder_.photos[0]);
  ASSERT_TRUE(photo);
  Forget();
  desk_->Click(photo->x, photo->y);
  ASSERT_TRUE(WaitUntil([&] { return Drawn("JPEG file"); }, kShortWait, 500ms))
      << "the Metadata panel does not show the photo's kind";
  kelvra_->Settle();
  ASSERT_FALSE(Drawn("Unix Executable File")) << "selecting draws the file types again: the panels cannot be told apart";
  // The script selected, the Metadata panel gives its real kind.
  Forget();
  desk_->Click(clip_.x, clip_.y);
  EXPECT_TRUE(WaitUntil([&] { return Drawn("Unix Executable File"); }, kShortWait, 500ms))
      << "the Metadata panel does not call the script a Unix Executable File";
  Keep("metadata-of-the-script", kelvra_->Shot());
}

}  // namespace
