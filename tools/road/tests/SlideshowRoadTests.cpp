// SlideshowRoadTests.cpp - The slideshow options dialog: options chosen
// there shape the show that its Play button starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class Slideshow : public RoadTest {
protected:
  void Open(int photos) {
    folder_ = MakePhotoFolder(root_ + "/Pictures", photos, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
    kelvra_->Settle(250ms);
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

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

// The stored preferences of the user, as the program left them.
std::string StoredPreferences(const Home& home) {
  for (const auto& entry : fs::recursive_directory_iterator(home.config))
    if (entry.path().filename() == "com.tovik.Kelvra.plist") return ReadFile(entry.path().string());
  return {};
}

// Whether the plist text stores VALUE (as it is written there) under KEY.
bool Stores(const std::string& plist, const std::string& key, const std::string& value) {
  const std::string tag = "<key>" + key + "</key>";
  const size_t at = plist.find(tag);
  if (at == std::string::npos) return false;
  const size_t open = plist.find('>', plist.find('<', at + tag.size()));
  const size_t close = open == std::string::npos ? open : plist.find('<', open);
  return close != std::string::npos && plist.substr(open + 1, close - open - 1) == value;
}

// The rightmost of the empty round or square buttons on the row of the
// dialog that shows the most of them (the border's radio buttons: the
// chosen one is filled, the other two empty), in the picture's
// coordinates: their white insides, 10 to 14 pixels across between their
// grey edges. Empty when there is no such row.
std::optional<Point> LastEmptyButtonOfTheFullestRow(const Image& dialog) {
  constexpr Rgb kEdge{0x8A, 0x8A, 0x8A}, kWhite{0xFF, 0xFF, 0xFF};
  std::optional<Point> best;
  size_t most = 1;
  for (int y = 0; y < dialog.Height(); ++y) {
    std::vector<int> centres;
    for (int x = 0; x + 1 < dialog.Width(); ++x) {
      if (!(dialog.At(x, y) == kEdge)) continue;
      int end = x + 1;
      while (end < dialog.Width() && dialog.At(end, y) == kWhite) ++end;
      if (end < dialog.Width() && end - x - 1 >= 10 && end - x - 1 <= 14 && dialog.At(end, y) == kEdge)
        centres.push_back((x + end) / 2);
    }
    if (centres.size() > most) most = centres.size(), best = Point{centres.back(), y};
  }
  return best;
}

// The options dialog opened from the View menu: "Scaled to Fill" and the
// transition-speed slider dragged to its fast end, then Play. The show
// fills the screen with the photo (no black margins beside it, as a photo
// scaled to fit would have), and the options are stored.
TEST_F(Slideshow, TheOptionsDialogShapesTheShowItStarts) {
  Open(5);
  desk_->Key("ctrl+a");
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"View", "Slideshow Options..."}, &why)) << why;
  auto dialog = kelvra_->WaitWindow(kSlideshowOptions, &why);
  ASSERT_TRUE(dialog) << why;
  WaitAreaStill("the Slideshow Options dialog", dialog->frame, 500ms);
  const auto fill = LastEmptyButtonOfTheFullestRow(desk_->Grab().Crop(dialog->frame));
  ASSERT_TRUE(fill) << "no border buttons in the dialog";
  desk_->Click(dialog->frame.x + fill->x, dialog->frame.y + fill->y);

  // The slider, pressed at its slow end and dragged past its fast end.
  const Image before = desk_->Grab().Crop(dialog->frame);
  const Rect track = LongestRun(before, Rgb{0xA6, 0xA6, 0xA6}, 3);
  ASSERT_GT(track.width, 60) << "no transition-speed slider in the dialog";
  const int y = dialog->frame.y + track.y;
  desk_->Drag(dialog->frame.x + track.Right() - 2, y, dialog->frame.x + track.x - 30, y);
  Keep("dialog", desk_->Grab().Crop(dialog->frame));
  // The knob shows at the fast end: the longest stretch of the track's
  // grey, right of the knob, starts further left than before and still
  // reaches the slow end.
  EXPECT_TRUE(WaitUntil([&] {
    const Rect now = LongestRun(desk_->Grab().Crop(dialog->frame), Rgb{0xA6, 0xA6, 0xA6}, 3);
    return now.x < track.x - 3 && now.Right() >= track.Right() - 2;
  }, kShortWait)) << "the slider's knob is not at its fast end";

  // Play is the default button, the blue one in the row of buttons at the
  // dialog's foot.
  const Rect foot{dialog->frame.x, dialog->frame.Bottom() - 40, dialog->frame.width, 40};
  const Rect play = BoxOfColour(desk_->Grab().Crop(foot), Rgb{0x6B, 0xA4, 0xE7}, 6);
  ASSERT_GT(play.width, 20) << "no default button in the dialog";
  desk_->Click(foot.x + play.x + play.width / 2, foot.y + play.y + play.height / 2);
  const std::optional<Window> show = kelvra_->WaitWindow(FullScreen(*display_, "slideshow window"), &why);
  ASSERT_TRUE(show) << "Play: " << why;
  const Photo& first = folder_.photos[0];
  auto filled = [&] {
    const Image shown = desk_->Grab().Crop(show->frame);
    const Image edge = shown.Crop({0, shown.Height() / 4, 6, shown.Height() / 2});
    return CountNear(edge, first.signature, 24) > edge.Width() * edge.Height() * 9 / 10;
  };
  EXPECT_TRUE(WaitUntil(filled, kShortWait)) << "the first photo does not fill the screen to its left edge";
  Picture("show");
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the slideshow did not end";

  const Ending end = kelvra_->Quit();
  EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
  ExpectQuiet(kelvra_->Prog(), "kelvra");
  kelvra_.reset();
  const std::string plist = StoredPreferences(*home_);
  EXPECT_TRUE(Stores(plist, "SlideShowBorder", "Filled")) << plist;
  EXPECT_TRUE(Stores(plist, "SlideShowTransitionSpeed", "1")) << plist;
}

}  // namespace
