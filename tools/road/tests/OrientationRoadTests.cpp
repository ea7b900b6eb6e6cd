// OrientationRoadTests.cpp - Photos of every EXIF orientation shown the
// right way up in every view (the Preview panel, full screen, review mode
// and its loupe, the slideshow), and a rotation followed in the Preview
// panel at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

// How well AREA shows PICTURE where it lies: the picture is found by its
// quarter of plain COLOUR (the leftmost solid area of it, in the quarter
// QX, QY of the picture), and the part of AREA the picture would cover is
// correlated with PICTURE scaled to it. -1 when the colour is not seen or
// the picture would reach out of AREA (a picture turned the wrong way has
// its colour in another quarter). WHERE gets the part.
double ShowsUpright(const Image& area, const Image& picture, Rgb colour, int qx = 0, int qy = 0,
                    Rect* where = nullptr) {
  const Rect box = SolidBox(area, colour, 24, 20);
  if (box.width < 20 || box.height < 12) return -1;
  const Rect part{box.x - qx * box.width, box.y - qy * box.height, 2 * box.width, 2 * box.height};
  if (part.x < 0 || part.y < 0 || part.Right() > area.Width() || part.Bottom() > area.Height()) return -1;
  if (where) *where = part;
  return Correlation(area.Crop(part), picture.Scaled(part.width, part.height));
}

// Whether PART of AREA is where a presentation window shows its picture:
// across the middle of the window and at least a third of its width. A
// window drawn late still shows what lay under it (the browser's cells)
// for a moment, and review mode's carousel shows its neighbours small at
// the sides and moving: neither counts.
bool InTheMiddle(const Rect& part, const Image& area) {
  return std::abs(part.x + part.width / 2 - area.Width() / 2) <= 4 && part.width * 3 >= area.Width();
}

// PICTURE turned a quarter clockwise.
Image TurnedClockwise(const Image& picture) {
  Image out(picture.Height(), picture.Width());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) out.Set(picture.Height() - 1 - y, x, picture.At(x, y));
  return out;
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class Orientations : public RoadTest {
protected:
  void Open() {
    folder_ = MakeOrientedFolder(root_ + "/Pictures", root_ + "/upright");
    for (int n = 1; n <= 8; ++n) {
      upright_.push_back(Load(root_ + "/upright/orient-" + std::to_string(n) + ".png"));
      ASSERT_FALSE(upright_.back().Empty()) << "no upright picture " << n;
    }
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
  // The Preview panel's side of the window: right of the content pane.
  Image PreviewSide() {
    const Image shot = kelvra_->Shot();
    return shot.Crop({shot.Width() * 3 / 4, 0, shot.Width() / 4, shot.Height()});
  }
  // Waits until SHOT () shows photo N (1 to 8) upright, and with MIDDLE
  // in the middle of it (InTheMiddle); keeps the last picture as NAME
  // when it does not. WHERE gets its place.
  template <class Shot>
  bool WaitUpright(const std::string& name, int n, Shot shot, bool middle = false, Rect* where = nullptr) {
    Image last;
    Rect part;
    const bool shown = WaitUntil(
        [&] {
          last = shot();
          return ShowsUpright(last, upright_[size_t(n - 1)], folder_.photos[size_t(n - 1)].signature, 0, 0, &part) >
                     0.8 &&
                 (!middle || InTheMiddle(part, last));
        },
        kShortWait);
    if (!shown) Keep(name + "-" + std::to_string(n), last);
    if (shown && where) *where = part;
    return shown;
  }
  // Closes the presentation window and waits until only the browser shows.
  void Close(const std::string& what) {
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kLongWait)) << what << " did not end";
    kelvra_->Settle(250ms);
  }

  PhotoFolder folder_;
  std::vector<Image> upright_;
  std::unique_ptr<Kelvra> kelvra_;
};

// Eight photos, each stored turned or mirrored as one EXIF orientation
// says and tagged so, show upright in every view, as their cells do; the
// loupe magnifies the part of the picture under it; and a quarter turn of
// a photo (Ctrl+]) shows in the Preview panel as soon as its file says so.
TEST_F(Orientations, EveryViewShowsEachOrientationUprightAndFollowsARotation) {
  Open();
  const auto& photos = folder_.photos;

  // The Preview panel, each photo selected in turn. Each view's steps
  // stop at its first failure, and the test at the first view that fails:
  // the steps and views after it would each wait out their time on a
  // program that no longer answers (an alert in front of the view, say),
  // and together they outlast the test's own time limit, which ends it
  // without its screen and logs.
  for (int n = 1; n <= 8; ++n) {
    auto at = kelvra_->CellOf(photos[size_t(n - 1)]);
    ASSERT_TRUE(at) << photos[size_t(n - 1)].name << " has no cell";
    desk_->Click(at->x, at->y);
    const bool upright = WaitUpright("preview", n, [&] { return PreviewSide(); });
    EXPECT_TRUE(upright) << "the Preview panel does not show orientation " << n << " upright";
    if (!upright) return;
  }

  // Full screen (Space) from the first photo, stepping with Right.
  auto at = kelvra_->CellOf(photos[0]);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  kelvra_->Settle(250ms);
  desk_->Key("space");
  std::string why;
  auto full = kelvra_->WaitWindow(FullScreen(*display_, "full-screen window"), &why);
  ASSERT_TRUE(full) << why;
  for (int n = 1; n <= 8; ++n) {
    const bool upright = WaitUpright("full", n, [&] { return desk_->Grab().Crop(full->frame); }, true);
    EXPECT_TRUE(upright) << "full screen does not show orientation " << n << " upright";
    if (!upright) return;
    desk_->Key("Right");
  }
  Close("full screen");
  if (HasFailure()) return;

  // Review mode (Ctrl+B) of all eight: the carousel's middle picture,
  // stepping with Right, round to the first again.
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+b");
  auto review = kelvra_->WaitWindow(FullScreen(*display_, "review window"), &why);
  ASSERT_TRUE(review) << why;
  const auto reviewShot = [&] { return desk_->Grab().Crop(review->frame); };
  for (int n = 1; n <= 8; ++n) {
    const bool upright = WaitUpright("review", n, reviewShot, true);
    EXPECT_TRUE(upright) << "review mode does not show orientation " << n << " upright in the middle";
    if (!upright) return;
    desk_->Key("Right");
  }
  // The loupe, clicked on the plain quarter and then on the white one of
  // each picture (all eight show the same size in the same place), shows
  // what lies there. The place is the first photo's once the carousel has
  // come round to it and stopped there.
  Rect first;
  ASSERT_TRUE(WaitUpright("review-round", 1, reviewShot, true, &first))
      << "review mode does not come round to the first photo in the middle";
  const Point plain{review->frame.x + first.x + first.width / 4, review->frame.y + first.y + first.height / 4};
  const Point white{plain.x, review->frame.y + first.y + first.height * 3 / 4};
  for (int n = 1; n <= 8; ++n) {
    for (const auto& [spot, colour, what] : {std::tuple{plain, photos[size_t(n - 1)].signature, "plain"},
                                              std::tuple{white, Rgb{255, 255, 255}, "white"}}) {
      desk_->Click(spot.x, spot.y);
      Rgb seen;
      const bool shown = WaitUntil(
          [&] {
            seen = Mean(desk_->Grab().Crop({spot.x - 12, spot.y - 12, 24, 24}));
            return Near(seen, colour, 40);
          },
          kShortWait);
      EXPECT_TRUE(shown) << "the loupe over the " << what << " quarter of orientation " << n << " shows "
                         << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
      if (!shown) {
        Keep("loupe-" + std::to_string(n) + "-" + what, desk_->Grab().Crop(review->frame));
        return;
      }
    }
    if (n == 8) break;
    // The next photo where this one was, before the next clicks.
    desk_->Key("Right");
    const bool next = WaitUpright("review-loupe", n + 1, reviewShot, true);
    EXPECT_TRUE(next) << "Right with the loupe shown does not bring orientation " << n + 1 << " to the middle";
    if (!next) return;
  }
  Close("review mode");
  if (HasFailure()) return;

  // The slideshow (Ctrl+L) of all eight, which may also step by itself:
  // each photo is to be seen upright once.
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+l");
  auto show = kelvra_->WaitWindow(FullScreen(*display_, "slideshow window"), &why);
  ASSERT_TRUE(show) << why;
  std::vector<bool> seen(8, false);
  WaitUntil(
      [&] {
        const Image shot = desk_->Grab().Crop(show->frame);
        for (int n = 1; n <= 8; ++n) {
          Rect part;
          if (!seen[size_t(n - 1)] &&
              ShowsUpright(shot, upright_[size_t(n - 1)], photos[size_t(n - 1)].signature, 0, 0, &part) > 0.8 &&
              InTheMiddle(part, shot)) {
            seen[size_t(n - 1)] = true;
            desk_->Key("Right");
          }
        }
        return std::find(seen.begin(), seen.end(), false) == seen.end();
      },
      kLongWait, 200ms);
  for (int n = 1; n <= 8; ++n)
    EXPECT_TRUE(seen[size_t(n - 1)]) << "the slideshow never shows orientation " << n << " upright";
  if (HasFailure()) return;
  Close("the slideshow");
  if (HasFailure()) return;

  // Ctrl+] turns the first photo; the Preview panel follows.
  desk_->Click(kelvra_->Browser().frame.x + kelvra_->Browser().frame.width / 2,
               kelvra_->Browser().frame.y + kelvra_->Browser().frame.height - 60);
  at = kelvra_->CellOf(photos[0]);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  ASSERT_TRUE(WaitUpright("before-turn", 1, [&] { return PreviewSide(); }));
  desk_->Key("ctrl+bracketright");
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(photos[0].path, "-IFD0:Orientation") == "6"; }, kLongWait, 500ms))
      << "Ctrl+] does not turn the file: " << ExifTag(photos[0].path, "-IFD0:Orientation");
  const Image turned = TurnedClockwise(upright_[0]);
  Image last;
  EXPECT_TRUE(WaitUntil(
      [&] {
        last = PreviewSide();
        return ShowsUpright(last, turned, photos[0].signature, 1, 0) > 0.8;
      },
      kShortWait))
      << "the Preview panel does not follow the turn";
  Keep("turned", last);
}

}  // namespace
