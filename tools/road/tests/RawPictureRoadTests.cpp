// RawPictureRoadTests.cpp - Raws laid out as cameras write them, whole and
// cut short, show the pictures their cameras put in them: in the grid and
// in the Preview panel, never an empty cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class RawPictures : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    // LibRaw says what it cannot decode; the program goes on quietly
    // otherwise.
    RoadTest::TearDown();
  }
  std::unique_ptr<Kelvra> kelvra_;
};

// A PowerShot's CRW (only its 160 x 120 thumbnail record), a CR2's layout
// and a phone's small DNG, each with its sensor data cut short, which
// LibRaw cannot decode: each cell shows the camera's picture, and so does
// the Preview panel.
TEST_F(RawPictures, CameraRawsShowTheirEmbeddedPicturesInTheGridAndThePreviewPanel) {
  const std::vector<Photo> raws = MakeCameraRaws(root_ + "/Raws");
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(root_ + "/Raws");
  kelvra_->Resize(1400, 900);
  std::string missing;
  EXPECT_TRUE(kelvra_->WaitThumbnails(raws, kLongWait, &missing)) << "no thumbnail for " << missing;
  Picture("grid");
  for (size_t i = 0; i < raws.size(); ++i) {
    auto at = kelvra_->CellOf(raws[i]);
    if (!at) {
      ADD_FAILURE() << raws[i].name << " has no cell to click";
      continue;
    }
    desk_->Click(at->x, at->y);
    // The Preview panel, right of the content pane: the picture's plain
    // half and its pattern beside it.
    Image side;
    const bool shown = WaitUntil(
        [&] {
          const Image shot = kelvra_->Shot();
          side = shot.Crop({shot.Width() * 3 / 4, 0, shot.Width() / 4, shot.Height()});
          const Rect plain = SolidBox(side, raws[i].signature);
          if (plain.width < 30 || plain.height < 40) return false;
          return LumaSpread(side.Crop({plain.Right() + 2, plain.y, plain.width - 4, plain.height})) > 8;
        },
        kLongWait);
    EXPECT_TRUE(shown) << "the Preview panel does not show the picture of " << raws[i].name;
    if (!shown) Keep("preview-" + raws[i].name, side);
  }
}

// A CRW with no picture record and its sensor data cut short has nothing to
// draw: its cell shows the file's icon, never an empty cell.
TEST_F(RawPictures, ARawWithNothingToDrawShowsTheFilesIcon) {
  MakePictureLessCrw(root_ + "/Bare");
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(root_ + "/Bare");
  // The content pane, right of the panels and below the toolbar, in the
  // browser window; the one cell stands at its top left. The generic file
  // icon is a white page on the pane's grey; an empty cell shows only its
  // name, dark on grey.
  const Rect content{160, 120, 420, 340};
  Rect page;
  const bool icon = WaitUntil(
      [&] {
        page = SolidBox(kelvra_->Shot().Crop(content), Rgb{255, 255, 255});
        return page.width >= 24 && page.height >= 30;
      },
      kLongWait);
  Picture("bare-raw");
  EXPECT_TRUE(icon) << "the picture-less raw's cell shows no icon (white area " << page.Describe() << ")";
}

}  // namespace
