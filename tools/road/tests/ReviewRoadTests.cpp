// ReviewRoadTests.cpp - Review mode's keys act on the photo it shows: a
// rating, a label and a quarter turn land in the photo's file.
#include <gtest/gtest.h>

#include <string>

#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class ReviewRoad : public InputRoadFixture {};

// Review mode (Ctrl+B) over three photos shows the first; 3 rates it, 6
// gives it the first label and ] turns it clockwise, each read back from
// the file by exiftool, and the other photos stay as they were.
TEST_P(ReviewRoad, RatesLabelsAndTurnsTheShownPhotoIntoItsFile) {
  Open(3);
  const auto& p = folder_.photos;
  ClickPhoto(p[0]);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+b");
  std::string why;
  auto review = kelvra_->WaitWindow(FullScreen(*display_, "review window"), &why);
  ASSERT_TRUE(review) << why;
  ASSERT_TRUE(WaitUntil([&] { return SolidBox(desk_->Grab().Crop(review->frame), p[0].signature).width > 40; },
                        kShortWait))
      << "review mode does not show the first photo";
  const auto reads = [&](const std::string& tag, const std::string& value) {
    return WaitUntil([&] { return ExifTag(p[0].path, tag) == value; }, kLongWait, 500ms);
  };
  // The caption's band under the photo, where its rating shows.
  const Rect photo = SolidBox(desk_->Grab().Crop(review->frame), p[0].signature);
  const Rect band{review->frame.x, review->frame.y + photo.Bottom(), review->frame.width, 60};
  WaitScreenStill(700ms);
  const Image unrated = desk_->Grab().Crop(band);
  desk_->Key("3");
  EXPECT_TRUE(reads("-XMP:Rating", "3")) << ExifTag(p[0].path, "-XMP:Rating");
  EXPECT_TRUE(WaitUntil([&] { return DifferingFraction(desk_->Grab().Crop(band), unrated) > 0.001; }, kShortWait))
      << "the caption under the photo does not show the new rating";
  // Still showing it once the caption has settled, not a passing redraw.
  const Image rated = WaitAreaStill("the caption's band", band, 700ms);
  EXPECT_GT(DifferingFraction(rated, unrated), 0.001) << "the caption's new rating does not stay";
  Keep("rated-caption", rated);
  desk_->Key("6");
  EXPECT_TRUE(reads("-XMP:Label", "Select")) << ExifTag(p[0].path, "-XMP:Label");
  desk_->Key("bracketright");
  EXPECT_TRUE(reads("-IFD0:Orientation", "6")) << ExifTag(p[0].path, "-IFD0:Orientation");
  EXPECT_EQ(ExifTag(p[1].path, "-XMP:Rating"), "");
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kLongWait)) << "review mode did not end";
}

INSTANTIATE_TEST_SUITE_P(Managers, ReviewRoad, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
