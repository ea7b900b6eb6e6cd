// TrackingRoadTests.cpp - Drags that follow the pointer until the button is
// released: across a selected cell's rating stars, and along a slider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class Tracking : public RoadTest {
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

// The rating glyphs under a selected cell's picture (the dots of an
// unrated photo), in window coordinates: the box of what stands out from
// the cell's ground in the band under the photo. Empty when none.
Rect RatingRow(const Image& shot, const Rect& photo) {
  const Rect band = Rect{photo.x - 10, photo.Bottom() + 1, photo.width * 2 + 20, 24}.Intersect(shot.Bounds());
  const Image area = shot.Crop(band);
  const Rgb ground = area.At(2, area.Height() / 2);
  Rect box;
  int left = area.Width(), right = -1, top = area.Height(), bottom = -1;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) {
      const Rgb c = area.At(x, y);
      if (std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) < 60) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right < 0) return box;
  return {band.x + left, band.y + top, right - left + 1, bottom - top + 1};
}

// A press on a selected photo's middle star and a drag past its last star
// rates it five: the drag follows the pointer, where a press alone would
// give three. The rating reaches the file.
TEST_F(Tracking, DraggingAcrossTheStarsRatesThePhoto) {
  Open(3);
  const Photo& photo = folder_.photos[1];
  auto at = kelvra_->CellOf(photo);
  ASSERT_TRUE(at) << photo.name << " is not shown";
  desk_->Click(at->x, at->y);
  Rect stars;
  ASSERT_TRUE(WaitUntil([&] {
    const Image shot = kelvra_->Shot();
    stars = RatingRow(shot, SolidBox(shot, photo.signature));
    return stars.width > 30;
  }, kShortWait)) << "the selected photo shows no rating glyphs";
  const Rect b = kelvra_->Browser().frame;
  const int y = b.y + stars.y + stars.height / 2;
  const int middle = b.x + stars.x + stars.width / 2;
  Keep("stars-before", desk_->Grab().Crop({b.x + stars.x - 20, y - 20, stars.width + 40, 40}));
  desk_->Drag(middle, y, b.x + stars.Right() + 12, y);
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(photo.path, "-XMP:Rating") == "5"; }, kLongWait, 500ms))
      << "the drag rated the photo " << ExifTag(photo.path, "-XMP:Rating");
  Keep("stars-after", desk_->Grab().Crop({b.x + stars.x - 20, y - 20, stars.width + 40, 40}));
  EXPECT_EQ(ExifTag(folder_.photos[0].path, "-XMP:Rating"), "");
}

// The grey of a slider's track.
constexpr Rgb kSliderTrack{0xA6, 0xA6, 0xA6};

// The thumbnail-size slider's track at the foot of the window, in window
// coordinates: the longest run of its grey along the status bar's right
// half. Empty when none.
Rect SliderTrack(const Image& shot) {
  const Rect bar{shot.Width() / 2, shot.Height() - 30, shot.Width() / 2, 30};
  const Rect run = LongestRun(shot.Crop(bar), kSliderTrack, 3);
  return run.Empty() ? run : Rect{bar.x + run.x, bar.y + run.y, run.width, 1};
}

// Dragging the thumbnail-size slider from its left end to its right end
// makes the thumbnails larger as the knob follows the pointer.
TEST_F(Tracking, DraggingTheSizeSliderGrowsTheThumbnails) {
  Open(3);
  const Photo& photo = folder_.photos[0];
  const Rect before = SolidBox(kelvra_->Shot(), photo.signature);
  ASSERT_FALSE(before.Empty()) << photo.name << " is not shown";
  const Rect track = SliderTrack(kelvra_->Shot());
  ASSERT_GT(track.width, 60) << "no thumbnail-size slider at the foot of the window";
  const Rect b = kelvra_->Browser().frame;
  const int y = b.y + track.y;
  Keep("slider-before", desk_->Grab().Crop({b.x + track.x - 20, y - 12, track.width + 40, 24}));
  desk_->Drag(b.x + track.x + 2, y, b.x + track.Right() + 10, y);
  Rect after;
  EXPECT_TRUE(WaitUntil([&] {
    after = SolidBox(kelvra_->Shot(), photo.signature);
    return after.height > before.height * 3 / 2;
  }, kShortWait)) << "the thumbnail stays " << before.Describe() << " (now " << after.Describe() << ")";
  Keep("slider-after", desk_->Grab().Crop({b.x + track.x - 20, y - 12, track.width + 40, 24}));
}

// The bar between the side panels and the content pane follows the
// pointer: dragged 150 pixels right, the content pane starts 150 pixels
// further right.
TEST_F(Tracking, DraggingTheSplitterWidensTheSidePanels) {
  Open(3);
  constexpr Rgb kContent{0x82, 0x82, 0x82};
  const Rect content = SolidBox(kelvra_->Shot(), kContent, 2, 300);
  ASSERT_FALSE(content.Empty()) << "no content pane";
  const Rect b = kelvra_->Browser().frame;
  const int x = b.x + content.x - 3, y = b.y + content.y + content.height / 2;
  desk_->Drag(x, y, x + 150, y);
  Rect moved;
  EXPECT_TRUE(WaitUntil([&] {
    moved = SolidBox(kelvra_->Shot(), kContent, 2, 300);
    return std::abs(moved.x - (content.x + 150)) <= 4;
  }, kShortWait)) << "the content pane starts at " << moved.x << ", was " << content.x;
}

}  // namespace
