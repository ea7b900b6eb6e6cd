// FilterRoadTests.cpp - the Filter panel, the path bar and the workspace
// switcher of Kelvra's browser window, used as a person uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class FilterRoad : public RoadTest {
protected:
  void Start(const std::string& folder, const std::vector<Photo>& shown) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(shown, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    } else if (kelvra_) {
      ADD_FAILURE() << "kelvra ended before the test did: "
                    << kelvra_->Prog().Proc().Ended().value_or(Ending{}).Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  // A part of the browser window, as a window of its own for ClickText.
  Window Part(int x, int y, int width, int height) {
    const Rect b = kelvra_->Browser().frame;
    return Window{0, "part of the browser", Rect{b.x + x, b.y + y, width, height}};
  }
  // The left column, where the default workspace shows the Filter panel
  // under the Favorites and Folders panels.
  Window LeftColumn() {
    const Rect b = kelvra_->Browser().frame;
    return Part(0, b.height * 2 / 5, 240, b.height * 3 / 5 - 30);
  }
  // The strip under the menu bar: the tool bar and the path bar.
  Window TopStrip() { return Part(0, 0, kelvra_->Browser().frame.width, 110); }
  // The names of PHOTOS whose thumbnails show now.
  std::set<std::string> Shown(const std::vector<Photo>& photos) {
    std::set<std::string> out;
    for (const Photo& p : photos)
      if (kelvra_->CellOf(p)) out.insert(p.name);
    return out;
  }
  // Clicks the text of PART that reads as TEXT, the mouse first taken off
  // whatever it last clicked (the pointer over a text hides it).
  bool ClickText(const Window& part, const std::string& text, std::string* why) {
    desk_->MoveTo(5, 5);
    WaitAreaStill("the window \"" + part.name + "\"", part.frame, 150ms);
    return kelvra_->ClickText(part, text, why);
  }
  bool WaitShown(const std::vector<Photo>& photos, const std::set<std::string>& want) {
    return WaitUntil([&] { return Shown(photos) == want; }, kLongWait, 300ms);
  }

  std::unique_ptr<Kelvra> kelvra_;
};

std::string Describe(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return "{" + out + "}";
}

// Checking "4 stars" and then the label "Red" in the Filter panel leaves
// the photos exiftool reads as rated 4 and then also labelled Red;
// unchecking both brings every photo back.
TEST_F(FilterRoad, ChecksInTheFilterPanelShowOnlyTheMatchingPhotos) {
  PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 6, false);
  const struct {
    const char* rating;
    const char* label;
  } marks[] = {{"4", "Red"}, {"4", ""}, {"2", "Red"}, {"4", "Red"}, {"5", "Red"}, {"", ""}};
  for (size_t i = 0; i < folder.photos.size(); ++i) {
    std::vector<std::string> argv{"exiftool", "-q", "-overwrite_original"};
    if (*marks[i].rating) argv.push_back(std::string("-XMP:Rating=") + marks[i].rating);
    if (*marks[i].label) argv.push_back(std::string("-XMP:Label=") + marks[i].label);
    if (argv.size() == 3) continue;
    argv.push_back(folder.photos[i].path);
    ASSERT_TRUE(road::Run(argv).ending.Clean()) << folder.photos[i].name;
  }
  // What the files say, as another program reads them.
  std::set<std::string> all, fourStars, fourStarsRed;
  for (const Photo& p : folder.photos) {
    all.insert(p.name);
    if (ExifTag(p.path, "-XMP:Rating") == "4") {
      fourStars.insert(p.name);
      if (ExifTag(p.path, "-XMP:Label") == "Red") fourStarsRed.insert(p.name);
    }
  }
  ASSERT_EQ(fourStars.size(), 3u);
  ASSERT_EQ(fourStarsRed.size(), 2u);

  Start(folder.path, folder.photos);
  std::string why;
  ASSERT_TRUE(WaitUntil([&] { return ClickText(LeftColumn(), "4 stars", &why); }, kLongWait, 500ms))
      << why;
  EXPECT_TRUE(WaitShown(folder.photos, fourStars)) << "shown " << Describe(Shown(folder.photos));
  Picture("four-stars");
  ASSERT_TRUE(ClickText(LeftColumn(), "Red", &why)) << why;
  EXPECT_TRUE(WaitShown(folder.photos, fourStarsRed)) << "shown " << Describe(Shown(folder.photos));
  Picture("four-stars-red");
  ASSERT_TRUE(ClickText(LeftColumn(), "Red", &why)) << why;
  EXPECT_TRUE(WaitShown(folder.photos, fourStars)) << "shown " << Describe(Shown(folder.photos));
  ASSERT_TRUE(ClickText(LeftColumn(), "4 stars", &why)) << why;
  EXPECT_TRUE(WaitShown(folder.photos, all)) << "shown " << Describe(Shown(folder.photos));
}

// The path bar shows the folder's path; a click on its parent's name shows
// the parent folder.
TEST_F(FilterRoad, ThePathBarShowsTheFolderAndAClickGoesUp) {
  const std::string pictures = root_ + "/Pictures";
  PhotoFolder trip = MakePhotoFolder(pictures + "/Trip", 2, false);
  const Photo top{"top.jpg", pictures + "/top.jpg", SignatureColours()[5], ""};
  MakePhoto(top.path, top.signature);
  Start(trip.path, trip.photos);
  std::string why;
  Picture("path-bar");
  EXPECT_TRUE(WaitUntil([&] { return ClickText(TopStrip(), "Trip", nullptr); }, kShortWait, 300ms))
      << "the path bar does not show the folder's name";
  kelvra_->Settle();
  ASSERT_TRUE(ClickText(TopStrip(), "Pictures", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(top) && !kelvra_->CellOf(trip.photos[0]); }, kLongWait, 300ms))
      << "the parent folder is not shown";
  Picture("parent");
}

// The workspace switcher in the tool bar shows the workspaces by name; a
// click on one changes the window's layout, and on Essentials brings it
// back.
TEST_F(FilterRoad, TheWorkspaceSwitcherSwitches) {
  PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  Start(folder.path, folder.photos);
  const Image before = kelvra_->Shot();
  std::string why;
  // The switch is a command the window takes in its turn: a busy window
  // may not have begun it by the time its screen has held still a while.
  ASSERT_TRUE(ClickText(TopStrip(), "FILMSTRIP", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return DifferingFraction(before, kelvra_->Shot()) > 0.2; }, kLongWait))
      << "the layout did not change";
  kelvra_->Settle();
  Picture("filmstrip");
  ASSERT_TRUE(ClickText(TopStrip(), "ESSENTIALS", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return DifferingFraction(before, kelvra_->Shot()) < 0.1; }, kLongWait))
      << "the layout did not come back";
}

}  // namespace
