// SecurityRoadTests.cpp - What a browsed folder cannot make Kelvra do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class BrowsedFolderRoad : public RoadTest {
protected:
  // A folder another user could have filled: a desktop entry dressed as a
  // photo, an executable script named like a movie, and two photos.
  void Plant() {
    folder_ = MakePhotoFolder(root_ + "/Shared", 2, false);
    marks_ = root_ + "/marks";
    fs::create_directories(marks_);
    std::ofstream(folder_.path + "/Holiday.jpg.desktop")
        << "[Desktop Entry]\nType=Application\nName=Holiday.jpg\nExec=sh -c \"touch " << marks_ << "/ran-desktop\"\n";
    std::ofstream(folder_.path + "/Clip.jpg") << "#!/bin/sh\ntouch " << marks_ << "/ran-clip\n";
    chmod((folder_.path + "/Clip.jpg").c_str(), 0755);
    // The desktop's opener, standing in for the file's default program:
    // it notes each file it is asked to open.
    stub_ = root_ + "/bin";
    fs::create_directories(stub_);
    std::ofstream(stub_ + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << marks_ << "/opened\n";
    chmod((stub_ + "/xdg-open").c_str(), 0755);
    // ... and the user's default program for photos, as the desktop's
    // associations name it.
    fs::create_directories(home_->data + "/applications");
    std::ofstream(home_->data + "/applications/road-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Road Opener\nExec=" << stub_ << "/xdg-open %f\n"
        << "MimeType=image/jpeg;\n";
    std::ofstream(home_->config + "/mimeapps.list") << "[Default Applications]\nimage/jpeg=road-opener.desktop\n";
    SkipFirstStartQuestion(*home_);
    const char* path = std::getenv("PATH");
    kelvra_ = StartKelvra(folder_.path, "kelvra", {"env", "PATH=" + stub_ + ":" + (path ? path : "/usr/bin:/bin")});
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    // Cells in name order: Clip.jpg, Holiday.jpg.desktop, photo-01, photo-02.
    const auto a = kelvra_->CellOf(folder_.photos[0]), b = kelvra_->CellOf(folder_.photos[1]);
    ASSERT_TRUE(a && b);
    const int pitch = b->x - a->x;
    ASSERT_GT(pitch, 20);
    clip_ = {a->x - 2 * pitch, a->y};
    entry_ = {a->x - pitch, a->y};
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running()) << "kelvra ended";
      if (kelvra_->Prog().Running()) {
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  // Double-clicks at P and expects exactly one question; Escape answers it.
  void OpenAndRefuse(Point p, const std::string& what) {
    desk_->DoubleClick(p.x, p.y);
    auto ask = kelvra_->WaitOtherWindow(kShortWait);
    ASSERT_TRUE(ask) << "opening " << what << " asked nothing";
    WaitScreenStill(1000ms);
    EXPECT_EQ(kelvra_->OtherWindows().size(), 1u) << "opening " << what << " asked more than once";
    Picture("question-" + what);
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the question stays";
  }

  PhotoFolder folder_;
  std::string marks_, stub_;
  Point clip_, entry_;
  std::unique_ptr<Kelvra> kelvra_;
};

// A planted desktop entry and an executable file show under their real
// names, and opening them asks first; answered no, nothing runs.
TEST_F(BrowsedFolderRoad, PlantedProgramsAskBeforeTheyRun) {
  Plant();
  const Image shot = kelvra_->Shot();
  const Rect names{entry_.x - kelvra_->Browser().frame.x - 70, entry_.y - kelvra_->Browser().frame.y + 40, 140, 40};
  Keep("entry-name", shot.Crop(names));
  OpenAndRefuse(entry_, "the desktop entry");
  OpenAndRefuse(clip_, "the executable");
  WaitScreenStill(2000ms);
  EXPECT_FALSE(fs::exists(marks_ + "/ran-desktop")) << "the desktop entry ran";
  EXPECT_FALSE(fs::exists(marks_ + "/ran-clip")) << "the executable ran";
  EXPECT_FALSE(fs::exists(marks_ + "/opened")) << "a planted program was handed to the desktop's opener";
}

// One double-click on a photo opens it once in the desktop's program for it.
TEST_F(BrowsedFolderRoad, ADoubleClickOpensOnce) {
  Plant();
  const auto at = kelvra_->CellOf(folder_.photos[0]);
  ASSERT_TRUE(at);
  desk_->DoubleClick(at->x, at->y);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(marks_ + "/opened"); }, kShortWait)) << "the photo was not opened";
  WaitScreenStill(3000ms);
  const std::string log = ReadFile(marks_ + "/opened");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "opened as:\n" << log;
  EXPECT_NE(log.find("photo-01.jpg"), std::string::npos) << log;
}

}  // namespace
