// CensusFetchoraRoadTests.cpp - Fetchora's duplicates filter, its Help and
// the folder it downloads to, as a person meets them: files downloaded
// from a card once start hidden and unchecked the next time, and the
// duplicates button shows them; Help opens the dialog's help page; a new
// user's Location is the Pictures folder of their own home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
#include "tools/road/tests/FetchoraRoadFixture.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class FetchoraCensusRoad : public FetchoraRoadFixture {
protected:
  // Starts Fetchora on CARD with a stand-in for the desktop's opener on
  // PATH that notes what it is asked to open; waits for the dialog and for
  // the thumbnail of the card's photo of the signature colour SHOWN.
  void StartNoting(const std::string& card, size_t shown) {
    marks_ = root_ + "/marks";
    const std::string stub = root_ + "/bin";
    fs::create_directories(marks_);
    fs::create_directories(stub);
    std::ofstream(stub + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << marks_ << "/opened\n";
    chmod((stub + "/xdg-open").c_str(), 0755);
    home_->Give();
    const char* path = std::getenv("PATH");
    std::vector<std::string> wrapper = {"env", "PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin")};
    for (const std::string& part : OnCard(card)) wrapper.push_back(part);
    fetchora_ = std::make_unique<Program>(*display_, *home_, std::vector<std::string>{"fetchora"},
                                          LogFile("fetchora"), wrapper);
    dialog_ = desk_->WaitWindowNamed("Fetchora$", kLongWait);
    ASSERT_TRUE(dialog_) << "the download program showed no window";
    const Rgb colour = SignatureColours()[shown];
    ASSERT_TRUE(WaitUntil([&] { return !Cell(colour).Empty(); }, kLongWait)) << "the card's photo shows no thumbnail";
    Settle();
  }
  bool Shows(size_t photo) { return !Cell(SignatureColours()[photo]).Empty(); }
  void PressAt(Point at) {
    if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
    desk_->Click(dialog_->frame.x + at.x, dialog_->frame.y + at.y);
    desk_->MoveTo(dialog_->frame.x + at.x, dialog_->frame.y + at.y + 300);  // off the cells' boxes
    Settle();
  }
  std::string Opened() { return ReadFile(marks_ + "/opened"); }

  // The duplicates button, at the end of the filter bar of the Advanced
  // layout (after the image, video and audio buttons).
  static constexpr Point kDuplicates{197, 127};
  std::string marks_;
};

// A card of three photos, two of them downloaded: started again on the
// card, the dialog shows only the third; the duplicates button shows the
// two, unchecked, and hides them again. Get Photos then copies the third
// alone.
TEST_F(FetchoraCensusRoad, TheDuplicatesFilterShowsTheFilesDownloadedBefore) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 3);
  Start(card, 3);
  if (HasFatalFailure()) return;
  const Rect third = Cell(SignatureColours()[2]);
  desk_->Click(third.x + 2 * third.width - 9, third.Bottom() + 18);  // its check box
  desk_->MoveTo(third.x, third.Bottom() + 120);  // the pointer off the box
  ASSERT_TRUE(WaitUntil([&] { return !Ticked(third); }, kShortWait)) << "the third photo stays checked";
  Press("Get Photos");
  ASSERT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
  std::vector<std::string> landed;
  for (const auto& e : fs::recursive_directory_iterator(home_->home + "/Pictures"))
    if (e.is_regular_file()) landed.push_back(e.path().filename().string());
  std::sort(landed.begin(), landed.end());
  ASSERT_EQ(landed, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));

  StartNoting(card, 2);
  if (HasFatalFailure()) return;
  Picture("again");
  // The third photo's thumbnail came after the first two's.
  EXPECT_FALSE(Shows(0) || Shows(1)) << "the photos downloaded before show";
  const Rect fresh = Cell(SignatureColours()[2]);
  EXPECT_TRUE(Ticked(fresh)) << "the new photo is not checked";
  PressAt(kDuplicates);
  EXPECT_TRUE(WaitUntil([&] { return Shows(0) && Shows(1) && Shows(2); }, kShortWait))
      << "the duplicates button does not show the photos downloaded before";
  Picture("duplicates-shown");
  EXPECT_FALSE(Ticked(Cell(SignatureColours()[0])) || Ticked(Cell(SignatureColours()[1])))
      << "a photo downloaded before is checked";
  PressAt(kDuplicates);
  EXPECT_TRUE(WaitUntil([&] { return !Shows(0) && !Shows(1) && Shows(2); }, kShortWait))
      << "the duplicates button does not hide them again";
  Press("Get Photos");
  ASSERT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
  size_t copies = 0;
  for (const auto& e : fs::recursive_directory_iterator(home_->home + "/Pictures"))
    copies += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(copies, 3u) << "a photo downloaded before was copied again";
}

// Help opens the download dialog's help page, kept with the program, in
// the desktop's browser; the page is there and is Fetchora's.
TEST_F(FetchoraCensusRoad, HelpOpensTheDownloadHelpPage) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 1);
  StartNoting(card, 0);
  if (HasFatalFailure()) return;
  Press("Help");
  std::string opened;
  ASSERT_TRUE(WaitUntil([&] { return !(opened = Opened()).empty() && opened.back() == '\n'; }, kShortWait))
      << "Help opened nothing";
  opened.pop_back();
  EXPECT_TRUE(opened.ends_with("/share/kelvra/Help/Fetchora/en_US/HV_DOWNLOAD.html")) << opened;
  EXPECT_NE(ReadFile(opened).find("<title>Fetchora Help</title>"), std::string::npos) << opened;
  EXPECT_TRUE(fetchora_->Running()) << "the dialog went";
}

// A new user's download folder is the Pictures folder of their home: the
// files land there (the Location line is kept as the picture "location").
TEST_F(FetchoraCensusRoad, ANewUsersLocationIsThePicturesFolderOfTheirHome) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 1);
  StartNoting(card, 0);
  if (HasFatalFailure()) return;
  Picture("location");
  Press("Get Photos");
  ASSERT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
  EXPECT_TRUE(fs::exists(home_->home + "/Pictures/IMG_0001.JPG")) << "the photo did not land in the home's Pictures";
}

}  // namespace
