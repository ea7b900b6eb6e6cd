// FetchoraGroupsRoadTests.cpp - Fetchora's automatic groups, its two
// layouts switched back and forth, and the keyboard after a click on the
// grid, used as a person uses them on a card's photos. Each effect is
// checked where a person sees it (the grid's rows, the cells' places, the
// check marks) or finds it (the folders and files of the download). The
// keys are tried once more under a window manager, which hands the front
// from window to window as the loading note comes and goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
#include "tools/road/tests/FetchoraRoadFixture.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// A card of five photos shot in three bursts: two a few minutes apart on
// 1 July, two on 10 July, one on 20 July.
std::vector<std::string> MakeBurstCard(const std::string& card) {
  std::vector<std::string> files = MakeCard(card, 5);
  const char* const dates[] = {"2025:07:01 09:00:00", "2025:07:01 09:05:00", "2025:07:10 09:00:00",
                               "2025:07:10 09:05:00", "2025:07:20 12:00:00"};
  for (size_t i = 0; i < files.size(); ++i) {
    const Output o = road::Run({"exiftool", "-q", "-overwrite_original",
                                std::string("-DateTimeOriginal=") + dates[i], files[i]},
                               std::chrono::seconds(60));
    if (!o.Ok()) throw std::runtime_error("exiftool failed: " + o.err);
  }
  return files;
}

class FetchoraGroupsRoad : public FetchoraRoadFixture {
protected:
  // The light bulb of the Automatic Download row's tip button, in the
  // dialog.
  Rect TipButton() { return BoxOfColour(Shot(), Rgb{255, 250, 200}, 6); }
  // Starts on a card of PHOTOS.size() photos, gives the photos' cells in
  // CELLS, and unchecks them all with UnCheck All, under the grid.
  void StartUnchecked(const std::vector<Rgb>& photos, std::vector<Rect>& cells) {
    const std::string card = root_ + "/card";
    MakeCard(card, int(photos.size()));
    Start(card, photos.size());
    if (HasFatalFailure()) return;
    for (const Rgb& c : photos) cells.push_back(Cell(c));
    ClickAt(dialog_->frame.x + 255, dialog_->frame.y + 590);
    ASSERT_TRUE(WaitUntil([&] { return TickedOf(cells) == 0; }, kShortWait, 300ms))
        << "UnCheck All left photos checked";
  }
  // Presses Get Photos and waits for the download to end, with COPY copied.
  void GetPhotos(const std::string& copy) {
    Press("Get Photos");
    EXPECT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
    ASSERT_TRUE(fs::exists(copy)) << "the photos were not copied";
  }
};

// The fewer-groups and more-groups buttons beside the groups slider, on the
// screen: the leftmost and the rightmost of the folder pictures in the
// settings column (right of the grid's banners and their folder icons).
// Not found when the settings column shows none.
struct GroupButtons {
  Point fewer, more;
  bool found = false;
};

GroupButtons FindGroupButtons(const Image& dialog, const Rect& frame) {
  const Rgb folder{240, 200, 90};
  int left = dialog.Width(), right = -1, top = dialog.Height(), bottom = -1;
  for (int y = 0; y < dialog.Height(); ++y)
    for (int x = dialog.Width() * 60 / 100; x < dialog.Width(); ++x) {
      const Rgb c = dialog.At(x, y);
      if (std::abs(int(c.r) - folder.r) + std::abs(int(c.g) - folder.g) + std::abs(int(c.b) - folder.b) > 40)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  GroupButtons b;
  if (right < 0 || right - left < 40) return b;
  const int y = frame.y + (top + bottom) / 2;
  b.fewer = {frame.x + left + 5, y};
  b.more = {frame.x + right - 5, y};
  b.found = true;
  return b;
}

// Create Subfolder(s) > Custom Groups(Advanced) puts the photos in groups
// of shots taken close together and shows the box of the groups slider.
// More groups gives each photo a group of its own, each on rows of its
// own under its banner; fewer groups puts them all in one group, side by
// side on one row. Get Photos then makes one subfolder per group, named by
// the group's shot date, with that group's photos in it.
TEST_F(FetchoraGroupsRoad, MoreAndFewerGroupsSetTheSubfoldersOfTheDownload) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeBurstCard(card);
  const std::vector<Rgb> photos(SignatureColours().begin(), SignatureColours().begin() + 5);
  Start(card, 5);
  if (HasFatalFailure()) return;
  Picture("start");
  EXPECT_FALSE(FindGroupButtons(Shot(), dialog_->frame).found) << "the groups box shows before it is chosen";
  {
    SCOPED_TRACE("Create Subfolder(s): Custom Groups(Advanced)");
    const Image before = Shot();
    Press("None");
    ASSERT_TRUE(WaitUntil([&] { return DifferingFraction(Shot(), before) > 0.01; }, kShortWait))
        << "the subfolder list did not open";
    // Its last entry, chosen with the list's keys.
    desk_->Key("End");
    desk_->Key("Return");
  }
  GroupButtons buttons;
  ASSERT_TRUE(WaitUntil(
      [&] {
        buttons = FindGroupButtons(Shot(), dialog_->frame);
        return buttons.found;
      },
      kShortWait))
      << "the groups box with its fewer and more buttons does not show";
  Settle();
  Picture("groups");
  // Each photo in a group of its own: the first two photos in one column,
  // one under the other.
  const auto apart = [&] {
    const Rect a = Cell(photos[0]), b = Cell(photos[1]);
    return !a.Empty() && !b.Empty() && std::abs(a.x - b.x) <= 3 && b.y > a.Bottom();
  };
  // All in one group: the first three photos side by side on one row.
  const auto together = [&] {
    const Rect a = Cell(photos[0]), b = Cell(photos[1]), c = Cell(photos[2]);
    return !a.Empty() && !b.Empty() && !c.Empty() && std::abs(a.y - b.y) <= 3 && std::abs(b.y - c.y) <= 3 &&
           b.x > a.Right() && c.x > b.Right();
  };
  {
    SCOPED_TRACE("more groups");
    ClickAt(buttons.more.x, buttons.more.y);
    EXPECT_TRUE(WaitUntil(apart, kShortWait)) << "more groups did not give the first two photos groups of their own";
    Picture("more");
    // The image filter off and on again shows the grid anew, with the
    // groups still as many as chosen.
    const auto imageFilter = [&] {
      if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
      ClickAt(dialog_->frame.x + 81, dialog_->frame.y + 127);
    };
    imageFilter();
    EXPECT_TRUE(WaitUntil([&] { return Cell(photos[0]).Empty(); }, kShortWait)) << "the image filter hid nothing";
    imageFilter();
    EXPECT_TRUE(WaitUntil(apart, kShortWait)) << "the grid shown anew lost the groups chosen";
  }
  {
    SCOPED_TRACE("fewer groups");
    buttons = FindGroupButtons(Shot(), dialog_->frame);
    ASSERT_TRUE(buttons.found) << "the groups box went";
    ClickAt(buttons.fewer.x, buttons.fewer.y);
    EXPECT_TRUE(WaitUntil(together, kShortWait)) << "fewer groups did not put the photos in one group";
    Picture("fewer");
  }
  {
    SCOPED_TRACE("more groups, then Get Photos");
    buttons = FindGroupButtons(Shot(), dialog_->frame);
    ASSERT_TRUE(buttons.found) << "the groups box went";
    ClickAt(buttons.more.x, buttons.more.y);
    ASSERT_TRUE(WaitUntil(apart, kShortWait)) << "more groups did not split the photos again";
    Press("Get Photos");
    EXPECT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
    const std::string pictures = home_->home + "/Pictures";
    std::map<std::string, std::set<std::string>> folders;
    std::error_code error;
    for (const auto& e : fs::recursive_directory_iterator(pictures, error))
      if (e.is_regular_file())
        folders[e.path().parent_path().lexically_relative(pictures).string()].insert(e.path().filename().string());
    EXPECT_EQ(folders.size(), 5u) << "not one subfolder per group";
    for (const auto& [folder, names] : folders)
      EXPECT_EQ(names.size(), 1u) << "the subfolder " << folder << " holds more than its group's photo";
    EXPECT_EQ(folders["2025 07 01"], (std::set<std::string>{"IMG_0001.JPG"}));
    EXPECT_EQ(folders["2025 07 10"], (std::set<std::string>{"IMG_0003.JPG"}));
    EXPECT_EQ(folders["2025 07 20"], (std::set<std::string>{"IMG_0005.JPG"}));
  }
  ExpectQuiet(*fetchora_, "fetchora");
}

// Standard Dialog, then Advanced Dialog, twice: the Advanced layout comes
// back as it was first shown, the dialog of the same size, every photo's
// cell in its place and whole, and the settings column's rows where they
// were.
TEST_F(FetchoraGroupsRoad, TheAdvancedLayoutComesBackAsFirstShown) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 5);
  const std::vector<Rgb> photos(SignatureColours().begin(), SignatureColours().begin() + 5);
  Start(card, 5);
  if (HasFatalFailure()) return;
  Picture("first");
  const Rect frame = dialog_->frame;
  std::vector<Rect> cells;
  for (const Rgb& c : photos) cells.push_back(Cell(c));
  const Rect automatic = TipButton();
  ASSERT_FALSE(automatic.Empty()) << "the Automatic Download row does not show";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PressStandardDialog();
    ASSERT_TRUE(WaitUntil([&] { return Cell(photos[2]).Empty() && Cell(photos[4]).Empty(); }, kShortWait))
        << "the Standard layout still shows the grid";
    PressAdvancedDialog();
    ASSERT_TRUE(WaitUntil([&] { return !Cell(photos[4]).Empty(); }, kShortWait)) << "the grid does not come back";
    Settle();
    Picture("again-" + std::to_string(round));
    EXPECT_EQ(dialog_->frame.width, frame.width) << "the dialog came back of another width";
    EXPECT_EQ(dialog_->frame.height, frame.height) << "the dialog came back of another height";
    for (size_t i = 0; i < photos.size(); ++i) {
      const Rect now = Cell(photos[i]);
      EXPECT_EQ(now.x - dialog_->frame.x, cells[i].x - frame.x) << "photo " << i + 1 << " moved across";
      EXPECT_EQ(now.y - dialog_->frame.y, cells[i].y - frame.y) << "photo " << i + 1 << " moved up or down";
      EXPECT_EQ(now.width, cells[i].width) << "photo " << i + 1 << " is cut off";
      EXPECT_EQ(now.height, cells[i].height) << "photo " << i + 1 << " is cut off";
    }
    const Rect row = TipButton();
    ASSERT_FALSE(row.Empty()) << "the Automatic Download row does not show";
    EXPECT_EQ(row.y - dialog_->frame.y, automatic.y - frame.y) << "the Automatic Download row moved";
  }
}

// With the Creator field holding the keys, Ctrl+A selects its text (what
// is typed next replaces it) and checks no photo. A click on a photo takes
// the keys to the grid: Ctrl+A then checks every photo, Ctrl+Left turns the
// clicked photo left, and Ctrl+M hides the photos. The download carries
// the Creator as typed and the turn.
TEST_F(FetchoraGroupsRoad, AClickOnTheGridTakesTheKeysFromATextField) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::vector<Rgb> photos(SignatureColours().begin(), SignatureColours().begin() + 3);
  std::vector<Rect> cells;
  StartUnchecked(photos, cells);
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("the Creator field");
    const std::optional<Rect> label = TextAt("Creator:");
    ASSERT_TRUE(label) << "the Creator field does not show";
    ClickAt(label->x + 60, label->Bottom() + 12);
    desk_->Type("Ann");
    desk_->Key("ctrl+a");
    desk_->Type("Bob");
    Settle();
    EXPECT_EQ(TickedOf(cells), 0) << "Ctrl+A in the Creator field checked photos";
  }
  const Rect first = cells[0];
  {
    SCOPED_TRACE("a click on a photo, then the dialog's keys");
    ClickAt(first.x + first.width / 2, first.y + first.height / 2);
    EXPECT_EQ(TickedOf(cells), 0) << "a click on a photo changed its check mark";
    desk_->Key("ctrl+a");
    EXPECT_TRUE(WaitUntil([&] { return TickedOf(cells) == 3; }, kShortWait, 300ms))
        << "after a click on the grid, Ctrl+A did not check every photo";
    desk_->Key("ctrl+Left");
    Rect turned;
    EXPECT_TRUE(WaitTurnedLeft(photos[0], first, turned))
        << "after a click on the grid, Ctrl+Left did not turn the photo left";
    desk_->Key("ctrl+m");
    EXPECT_TRUE(WaitUntil([&] { return Cell(photos[1]).Empty() && Cell(photos[2]).Empty(); }, kShortWait))
        << "after a click on the grid, Ctrl+M did not hide the photos";
    desk_->Key("ctrl+m");
    EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(Shot(), 3); }, kShortWait))
        << "a second Ctrl+M did not show the photos again";
  }
  const std::string copy = home_->home + "/Pictures/IMG_0001.JPG";
  GetPhotos(copy);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ExifTag(copy, "-XMP-dc:Creator"), "Bob") << "the Creator field's Ctrl+A did not select its text";
  // Turned left: shown turned 90 degrees anticlockwise.
  EXPECT_EQ(ExifTag(copy, "-Orientation"), "8") << "the turn did not reach the copy";
}

// The same dialog under openbox.
class FetchoraGroupsOpenboxRoad : public FetchoraGroupsRoad {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }
};

// Under a window manager, once the loading note has come and gone, the
// keys still reach the dialog: typed into the Creator field they reach the
// copy, and Ctrl+A after a click on the grid checks every photo.
TEST_F(FetchoraGroupsOpenboxRoad, KeysReachTheDialogAfterTheLoadingNote) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::vector<Rgb> photos(SignatureColours().begin(), SignatureColours().begin() + 3);
  std::vector<Rect> cells;
  StartUnchecked(photos, cells);
  if (HasFatalFailure()) return;
  const std::optional<Rect> label = TextAt("Creator:");
  ASSERT_TRUE(label) << "the Creator field does not show";
  ClickAt(label->x + 60, label->Bottom() + 12);
  desk_->Type("Ann");
  Settle();
  const Rect first = cells[0];
  ClickAt(first.x + first.width / 2, first.y + first.height / 2);
  desk_->Key("ctrl+a");
  ASSERT_TRUE(WaitUntil([&] { return TickedOf(cells) == 3; }, kShortWait, 300ms))
      << "after a click on the grid, Ctrl+A did not check every photo";
  const std::string copy = home_->home + "/Pictures/IMG_0001.JPG";
  GetPhotos(copy);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ExifTag(copy, "-XMP-dc:Creator"), "Ann") << "the keys typed into the Creator field went elsewhere";
}

}  // namespace
