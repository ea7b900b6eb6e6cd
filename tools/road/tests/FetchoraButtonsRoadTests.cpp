// FetchoraButtonsRoadTests.cpp - Fetchora's buttons and keys, pressed as a
// person presses them on a card's files: the dialog's two layouts, the
// kind filters, the check marks, the turns, the target folder chosen with
// Choose..., and Cancel. Each effect is checked where a person sees it
// (the cells shown, the status line's counts, a turned thumbnail) or finds
// it (the copied files and their orientation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
#include "tools/road/tests/FetchoraRoadFixture.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// A card of three photos, a movie of one plain colour and a sound.
constexpr Rgb kMovieColour{40, 80, 210};

std::vector<std::string> MakeMixedCard(const std::string& card) {
  std::vector<std::string> files = MakeCard(card, 3);
  const std::string dcim = card + "/DCIM/100ROAD";
  char colour[32];
  std::snprintf(colour, sizeof colour, "color=c=0x%02x%02x%02x:s=320x240:d=1", kMovieColour.r, kMovieColour.g,
                kMovieColour.b);
  const Output movie = road::Run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", colour, "-f", "lavfi",
                                  "-i", "sine=d=1", "-shortest", "-pix_fmt", "yuv420p", dcim + "/MVI_0004.MP4"},
                                 std::chrono::seconds(120));
  const Output sound = road::Run(
      {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", dcim + "/SND_0005.WAV"},
      std::chrono::seconds(120));
  if (!movie.Ok() || !sound.Ok()) throw std::runtime_error("ffmpeg failed: " + movie.err + sound.err);
  files.push_back(dcim + "/MVI_0004.MP4");
  files.push_back(dcim + "/SND_0005.WAV");
  return files;
}

class FetchoraButtonsRoad : public FetchoraRoadFixture {
protected:
  bool Shows(Rgb colour) { return !Cell(colour).Empty(); }
  bool WaitTicked(const std::vector<Rect>& cells, int n) {
    return WaitUntil([&] { return TickedOf(cells) == n; }, kShortWait, 300ms);
  }
  // Whether AREA of the screen shows something other than the grid's
  // plain background (BACKGROUND): a cell drawn there.
  bool Drawn(const Rect& area, Rgb background) {
    const Image part = desk_->Grab().Crop(area);
    int other = 0;
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) {
        const Rgb c = part.At(x, y);
        if (std::abs(int(c.r) - background.r) + std::abs(int(c.g) - background.g) +
                std::abs(int(c.b) - background.b) > 60)
          ++other;
      }
    return other > 200;
  }
  // Clicks the button at AT of the dialog (from its top-left corner; from
  // its bottom when AT's y is negative): the tool buttons show pictures,
  // not words.
  void PressAt(Point at) {
    if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
    const Rect f = dialog_->frame;
    desk_->Click(f.x + at.x, at.y < 0 ? f.Bottom() + at.y : f.y + at.y);
    Settle();
  }
  void ClickCell(const Rect& cell) {
    desk_->Click(cell.x + cell.width / 2, cell.y + cell.height / 2);
    Settle();
  }
  // The dialog's buttons that show pictures, in the dialog of the Advanced
  // layout.
  static constexpr Point kImages{81, 127}, kVideos{118, 127}, kSounds{153, 127};
  static constexpr Point kRotateLeft{37, 590}, kRotateRight{74, 590}, kCheckAll{159, 590}, kUncheckAll{255, 590};
};

// In the Advanced layout: the kind filters hide and show their kind's
// cells; UnCheck All and Check All clear and set every check mark; Rotate
// Right and Rotate Left turn the selected thumbnail; Standard Dialog hides
// the grid and Advanced Dialog brings it back; Choose... sets the folder
// the files go to. With one file checked, Get Photos copies that file
// alone, into the chosen folder, its turn in its orientation.
TEST_F(FetchoraButtonsRoad, TheGridsButtonsShowCheckAndTurnWhatIsCopied) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> files = MakeMixedCard(card);
  const std::vector<Rgb> photos(SignatureColours().begin(), SignatureColours().begin() + 3);
  Start(card, 3);
  if (HasFatalFailure()) return;
  Picture("start");
  std::vector<Rect> cells;
  for (const Rgb& c : photos) cells.push_back(Cell(c));
  const Rect movie = Cell(kMovieColour);
  ASSERT_FALSE(movie.Empty()) << "the movie shows no cell";
  stillAbove_ = movie.y - 4;
  EXPECT_EQ(TickedOf(cells), 3) << "the photos are not all checked at first";
  // The sound's cell, when shown, is the one right of the movie's; the
  // grid's background shows there until then.
  const int pitch = cells[1].x - cells[0].x;
  const Rect soundArea{movie.x + pitch, movie.y, movie.width, movie.height};
  const Rgb background = desk_->Grab().At(soundArea.x + soundArea.width / 2, soundArea.Bottom() + 60);
  EXPECT_FALSE(Drawn(soundArea, background)) << "the sound shows before its filter is on";
  {
    SCOPED_TRACE("the audio filter");
    PressAt(kSounds);
    EXPECT_TRUE(WaitUntil([&] { return Drawn(soundArea, background); }, kShortWait)) << "the sound is not shown";
    Picture("audio-shown");
    PressAt(kSounds);
    EXPECT_TRUE(WaitUntil([&] { return !Drawn(soundArea, background); }, kShortWait))
        << "the sound is not hidden again";
  }
  {
    SCOPED_TRACE("the video filter");
    PressAt(kVideos);
    EXPECT_TRUE(WaitUntil([&] { return !Shows(kMovieColour); }, kShortWait)) << "the movie still shows";
    EXPECT_TRUE(ShowsCardThumbnails(Shot(), 3)) << "the photos went with it";
    PressAt(kVideos);
    EXPECT_TRUE(WaitUntil([&] { return Shows(kMovieColour); }, kShortWait)) << "the movie does not come back";
  }
  {
    SCOPED_TRACE("the image filter");
    PressAt(kImages);
    EXPECT_TRUE(WaitUntil([&] { return !Shows(photos[0]) && !Shows(photos[1]) && !Shows(photos[2]); }, kShortWait))
        << "a photo still shows";
    EXPECT_TRUE(Shows(kMovieColour)) << "the movie went with them";
    PressAt(kImages);
    EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(Shot(), 3); }, kShortWait))
        << "the photos do not come back";
  }
  {
    SCOPED_TRACE("UnCheck All, Check All");
    PressAt(kUncheckAll);
    EXPECT_TRUE(WaitTicked(cells, 0)) << "Uncheck All left check marks";
    PressAt(kCheckAll);
    EXPECT_TRUE(WaitTicked(cells, 3)) << "Check All left photos unchecked";
    PressAt(kUncheckAll);
    EXPECT_TRUE(WaitTicked(cells, 0)) << "Uncheck All left check marks";
    Picture("unchecked");
  }
  // Each photo's picture is half its colour on the left: turned right that
  // half is on top, turned left at the bottom.
  const Rect first = cells[0], second = cells[1];
  ASSERT_GT(first.height, first.width) << "the plain half is not a standing strip";
  {
    SCOPED_TRACE("Rotate Right");
    ClickCell(second);
    PressAt(kRotateRight);
    Rect turned;
    EXPECT_TRUE(WaitUntil(
        [&] {
          turned = Cell(photos[1]);
          return turned.width > turned.height && turned.y < second.y + second.height / 3;
        },
        kShortWait))
        << "the thumbnail is not turned right: its plain half at " << turned.x << "," << turned.y << " "
        << turned.width << "x" << turned.height;
  }
  {
    SCOPED_TRACE("Rotate Left");
    ClickCell(first);
    PressAt(kRotateLeft);
    Rect turned;
    EXPECT_TRUE(WaitTurnedLeft(photos[0], first, turned))
        << "the thumbnail is not turned left: its plain half at " << turned.x << "," << turned.y << " "
        << turned.width << "x" << turned.height;
  }
  Picture("turned");
  EXPECT_EQ(TickedOf({cells[2]}), 0) << "a click on a cell changed its check mark";
  // The second photo's check box, a person's click.
  desk_->Click(second.x + 2 * second.width - 9, second.Bottom() + 18);
  EXPECT_TRUE(WaitUntil([&] { return Ticked(second) && !Ticked(cells[2]); }, kShortWait))
      << "the check box did not check the photo alone";
  {
    SCOPED_TRACE("Standard Dialog, then Advanced Dialog");
    PressStandardDialog();
    // The Standard layout previews the checked photo beside the device's
    // name, and shows no grid.
    EXPECT_TRUE(WaitUntil([&] { return !Shows(photos[0]) && !Shows(photos[2]) && !Shows(kMovieColour); },
                          kShortWait))
        << "the grid still shows";
    Picture("standard");
    PressAdvancedDialog();
    EXPECT_TRUE(WaitUntil([&] { return Shows(photos[0]) && Shows(photos[1]) && Shows(kMovieColour); }, kShortWait))
        << "the grid does not come back";
  }
  {
    SCOPED_TRACE("Choose...");
    const std::string landed = home_->home + "/Landed";
    fs::create_directories(landed);
    home_->Give();  // a folder of the user's, made while the program runs
    Press("Choose...");
    const auto chooser = desk_->WaitWindowNamed("Select directory", kShortWait);
    ASSERT_TRUE(chooser) << "Choose... opened no folder dialog";
    std::string why;
    ASSERT_TRUE(TypePathInFileDialog(*desk_, *chooser, landed, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Select directory").empty(); }, kShortWait))
        << "the folder dialog stays";
    Settle();
    Picture("chosen");
    Press("Get Photos");
    const std::string copy = landed + "/IMG_0002.JPG";
    EXPECT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the download window stays";
    EXPECT_TRUE(fs::exists(copy)) << "the checked photo was not copied to the chosen folder";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(landed)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"IMG_0002.JPG"})) << "files not checked were copied";
    EXPECT_FALSE(fs::exists(home_->home + "/Pictures/IMG_0002.JPG")) << "copied to the old folder";
    // Turned right: shown turned 90 degrees clockwise.
    EXPECT_EQ(ExifTag(copy, "-Orientation"), "6") << "the turn did not reach the copy";
    EXPECT_EQ(ExifTag(files[1], "-Orientation"), "") << "the card's file changed";
  }
}

// Cancel closes the dialog and ends the program, and nothing is copied.
TEST_F(FetchoraButtonsRoad, CancelClosesWithoutCopying) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 2);
  Start(card, 2);
  if (HasFatalFailure()) return;
  Press("Cancel");
  EXPECT_TRUE(WaitUntil([&] { return !fetchora_->Running(); }, kLongWait)) << "the program did not end";
  EXPECT_TRUE(desk_->WindowsNamed("Fetchora$").empty()) << "the dialog stays";
  std::error_code error;
  EXPECT_TRUE(!fs::exists(home_->home + "/Pictures", error) || fs::is_empty(home_->home + "/Pictures", error))
      << "files were copied";
  ExpectQuiet(*fetchora_, "fetchora");
}

}  // namespace
