// KelvraRoadTests.cpp - Kelvra's browser window used as a person uses it.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// Places in the browser window of 1400 x 900, from its top-left corner (and
// from its top-right one for the search field).
constexpr Point kBack{17, 34};
constexpr int kSearchFromRight = 136, kSearchY = 36;

// Waits until exiftool reads VALUE for TAG of PATH.
bool WaitTag(const std::string& path, const std::string& tag, const std::string& value,
             std::chrono::milliseconds timeout = kLongWait) {
  return WaitUntil([&] { return ExifTag(path, tag) == value; }, timeout, 500ms);
}

// Where NAME reads in the caption under the picture of the cell whose plain
// half is SIGNATURE, in SHOT of KELVRA's window; none when it does not.
std::optional<Rect> Caption(Kelvra& kelvra, const Image& shot, Rgb signature, const std::string& name) {
  const Rect box = SolidBox(shot, signature);
  if (box.width < 10) return std::nullopt;
  const Rect f = kelvra.Browser().frame;
  // As wide as the picture (twice its plain half), and a little more.
  const Rect below{f.x + box.x - 4, f.y + box.y + box.height, box.width * 2 + 8, 44};
  return kelvra.FindText(Window{kelvra.Browser().id, "a cell's caption", below}, name);
}

// Whether the cell whose plain half is SIGNATURE carries the lock badge:
// the lock's gold body over its picture's top right corner.
bool ShowsLockBadge(const Image& shot, Rgb signature) {
  const Rect box = SolidBox(shot, signature);
  if (box.width < 10) return false;
  const Image corner = shot.Crop({box.x + box.width, box.y - 12, box.width + 12, box.height / 3 + 12});
  return CountNear(corner, Rgb{205, 160, 55}, 30) >= 8;
}

// A folder of photos, Kelvra started on it, its window enlarged and every
// thumbnail drawn.
class KelvraOnFolder : public RoadTest {
protected:
  void Open(int photos = 6, bool mixed = false) {
    folder_ = MakePhotoFolder(root_ + "/Pictures", photos, mixed);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
    // A person clicks into the window before using its keys: an empty
    // place of the content pane, which selects nothing.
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
  // Clicks a photo's thumbnail; fails the test when it is not shown.
  Point ClickPhoto(const Photo& p, const std::string& modifiers = {}) {
    auto at = kelvra_->CellOf(p);
    EXPECT_TRUE(at) << p.name << " is not shown";
    if (!at) return {};
    if (modifiers.empty()) desk_->Click(at->x, at->y);
    else desk_->ClickWith(modifiers, at->x, at->y);
    kelvra_->Settle(250ms);
    return *at;
  }
  // Whether a photo's cell shows as selected: its frame around the picture
  // is the selection's dark grey, not the pane's.
  bool Selected(const Photo& p) {
    const Image shot = kelvra_->Shot();
    const Rect box = SolidBox(shot, p.signature);
    if (box.Empty()) return false;
    // A selected cell is dark grey above its picture; an unselected one
    // shows the pane there.
    const Rgb above = Mean(shot.Crop({box.x + box.width / 2, box.y - 10, 6, 4}));
    return (above.r + above.g + above.b) / 3 < 100;
  }
  Point Window(Point p) { return {kelvra_->Browser().frame.x + p.x, kelvra_->Browser().frame.y + p.y}; }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

class KelvraRoad : public RoadTestWithManagers {};

// A first start on a folder: the start-at-login question is answered, the
// window shows the folder, every photo's thumbnail is drawn and so is the
// picture of every other kind (the TIFF, the PNG, the PDF, the movie, the
// raw), and the program quits cleanly, says nothing alarming and did not
// ask to start at login.
TEST_P(KelvraRoad, FirstStartDrawsEveryThumbnail) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 8, true);
  auto kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  EXPECT_NE(kelvra->Browser().name.find("Pictures"), std::string::npos) << kelvra->Browser().name;
  std::string missing;
  EXPECT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  // The locked photo and the one whose name is not UTF-8 show their
  // pictures and their names, the byte that is not UTF-8 as U+FFFD.
  const std::vector<Photo> others = {{"locked.jpg", folder.path + "/locked.jpg", kLockedColour, ""},
                                     {"caf\xe9.jpg", folder.path + "/caf\xe9.jpg", kCafeColour, ""},
                                     {"scan.tif", folder.path + "/scan.tif", kScanColour, ""},
                                     {"logo.png", folder.path + "/logo.png", kLogoColour, ""},
                                     {"letter.pdf", folder.path + "/letter.pdf", kLetterColour, ""},
                                     {"clip.mp4", folder.path + "/clip.mp4", kClipColour, ""},
                                     {"IMG_0100.dng", folder.path + "/IMG_0100.dng", kRawColour, ""}};
  EXPECT_TRUE(kelvra->WaitThumbnails(others, kLongWait, &missing)) << "no thumbnail for " << missing;
  kelvra->Settle();
  const Image shot = kelvra->Shot();
  EXPECT_TRUE(Caption(*kelvra, shot, kLockedColour, "locked.jpg")) << "the locked photo's name does not show";
  EXPECT_TRUE(Caption(*kelvra, shot, kCafeColour, "caf\uFFFD.jpg")) << "caf\\xe9.jpg's name does not show";
  Picture("thumbnails");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
  EXPECT_FALSE(fs::exists(home_->config + "/autostart/com.tovik.Kelvra.desktop"));
}

// Quit with Ctrl+Q and start again without naming a folder: the window comes
// back on the folder it showed.
TEST_P(KelvraRoad, StartsAgainIntoTheSameFolder) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  fs::create_directories(folder.path + "/Holiday");
  MakePhoto(folder.path + "/Holiday/beach.jpg", SignatureColours()[9]);
  {
    auto kelvra = StartKelvra(folder.path + "/Holiday");
    ASSERT_TRUE(kelvra->WaitThumbnails({Photo{"beach.jpg", "", SignatureColours()[9], ""}}, kLongWait));
    const Ending end = kelvra->Quit();
    EXPECT_TRUE(end.Clean()) << end.Describe();
  }
  auto again = StartKelvra("", "kelvra-again");
  EXPECT_NE(again->Browser().name.find("Holiday"), std::string::npos) << again->Browser().name;
  EXPECT_TRUE(again->WaitThumbnails({Photo{"beach.jpg", "", SignatureColours()[9], ""}}, kLongWait));
  const Ending end = again->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(again->Prog(), "kelvra");
}

// Rotate 90 degrees clockwise with Ctrl+], then again from the Edit menu:
// the photo's thumbnail turns each time (its plain half moves from the left
// to the top, then to the right).
TEST_P(KelvraRoad, RotatesWithTheKeyAndFromTheMenu) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));
  kelvra->Settle();
  const Photo& p = folder.photos[1];
  auto at = kelvra->CellOf(p);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  kelvra->Settle(250ms);
  const Rect before = SolidBox(kelvra->Shot(), p.signature);
  ASSERT_GT(before.height, before.width) << "the plain half is the left one";
  desk_->Key("ctrl+bracketright");
  Rect turned;
  EXPECT_TRUE(WaitUntil([&] { turned = SolidBox(kelvra->Shot(), p.signature); return turned.width > turned.height; }, kShortWait))
      << "Ctrl+] did not turn the photo";
  Picture("rotated-once");
  std::string why;
  ASSERT_TRUE(kelvra->Choose({"Edit", "Rotate 90° Clockwise"}, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] {
    const Rect now = SolidBox(kelvra->Shot(), p.signature);
    return now.height > now.width && now.x > turned.x;
  }, kShortWait)) << "the menu item did not turn the photo again";
  Picture("rotated-twice");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
}

INSTANTIATE_TEST_SUITE_P(Managers, KelvraRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);


// What a person cannot do yet. Each test is written as the task should go;
// the issue that mends it enables it.

// The first click after the start-at-login question selects the photo
// clicked. (Input: the first click after a dialog is ignored.)
TEST_P(KelvraRoad, FirstClickAfterTheFirstStartQuestionSelects) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  auto kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));
  auto at = kelvra->CellOf(folder.photos[1]);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  const Rect box = SolidBox(kelvra->Shot(), folder.photos[1].signature);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Rgb above = Mean(kelvra->Shot().Crop({box.x + box.width / 2, box.y - 10, 6, 4}));
        return (above.r + above.g + above.b) / 3 < 100;
      },
      5s))
      << "the click did not select the photo";
  EXPECT_TRUE(kelvra->Quit().Clean());
}

// The picture the Preview panel shows in SHOT of the window: the panel is
// the widest black area of the window's right quarter, as high as its
// black margin at the left goes, and its picture the first band of rows
// there that is not all black (the caption lies below it, apart). Empty
// when there is no panel or no picture.
Image PreviewPicture(const Image& shot) {
  const Rect right{shot.Width() * 3 / 4, 0, shot.Width() / 4, shot.Height()};
  const Image quarter = shot.Crop(right);
  const Rect view = SolidBox(quarter, Rgb{0, 0, 0}, 8, 100);
  if (view.Empty()) return {};
  auto margin = [&](int y) {
    for (int x = view.x; x < view.x + 3; ++x) {
      const Rgb c = quarter.At(x, y);
      if (c.r + c.g + c.b > 24) return false;
    }
    return true;
  };
  int first = view.y, last = view.y + view.height;
  while (first > 0 && margin(first - 1)) --first;
  while (last < quarter.Height() && margin(last)) ++last;
  const Image panel = quarter.Crop({view.x, first, view.width, last - first});
  auto dark = [&](int y) {
    for (int x = 0; x < panel.Width(); ++x) {
      const Rgb c = panel.At(x, y);
      if (c.r + c.g + c.b > 48) return false;
    }
    return true;
  };
  int top = 0;
  while (top < panel.Height() && dark(top)) ++top;
  int bottom = top;
  while (bottom < panel.Height() && !dark(bottom)) ++bottom;
  if (bottom - top < 8) return {};
  return panel.Crop({0, top, panel.Width(), bottom - top});
}

// The Preview panel shows the selected photo, TIFF and PDF page.
TEST_F(KelvraOnFolder, PreviewPanelShowsTheSelectedItem) {
  Open(2, true);
  ASSERT_EQ(road::Run({"pdftoppm", "-r", "40", "-png", "-singlefile", folder_.path + "/letter.pdf", root_ + "/letter"}).ending.Clean(),
            true);
  const struct {
    std::string name;
    Rgb colour;
    Image picture;
  } items[] = {{"photo-02.jpg", folder_.photos[1].signature, Load(folder_.photos[1].path)},
               {"scan.tif", kScanColour, Load(folder_.path + "/scan.tif")},
               {"letter.pdf", kLetterColour, Load(root_ + "/letter.png")}};
  const Rect b = kelvra_->Browser().frame;
  for (const auto& item : items) {
    ASSERT_FALSE(item.picture.Empty()) << item.name;
    // Its cell is in the content pane, left of the panels on the right.
    const Rect cell = SolidBox(kelvra_->Shot().Crop({0, 0, b.width * 3 / 4, b.height}), item.colour);
    ASSERT_FALSE(cell.Empty()) << item.name << " is not shown in the grid";
    desk_->Click(b.x + cell.x + cell.width / 2, b.y + cell.y + cell.height / 2);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPhoto(PreviewPicture(kelvra_->Shot()), item.picture) > 0.8; }, kLongWait))
        << "the Preview panel does not show " << item.name;
    Keep("preview-" + item.name, kelvra_->Shot().Crop({b.width * 3 / 4, 0, b.width / 4, b.height / 2}));
  }
}

// With quick thumbnails nothing makes previews ahead: a photo selected
// while the Preview panel shows is still shown there, once its preview is
// made, not left black.
TEST_F(KelvraOnFolder, PreviewPanelShowsASelectedPhotoUnderQuickThumbnails) {
  fs::create_directories(home_->config);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ThumbnailQuality</key>\n\t<string>draft</string>\n"
         "</dict>\n</plist>\n";
  Open(4);
  const Photo& chosen = folder_.photos[2];
  const Image picture = Load(chosen.path);
  ASSERT_FALSE(picture.Empty());
  ClickPhoto(chosen);
  EXPECT_TRUE(WaitUntil([&] { return ShowsPhoto(PreviewPicture(kelvra_->Shot()), picture) > 0.8; }, kLongWait))
      << "the Preview panel does not show " << chosen.name;
}

// A movie selected in the content pane shows in the Preview panel; Space
// plays it (its frames change) and Space again pauses it (they stay).
TEST_F(KelvraOnFolder, SpacePlaysAndPausesTheMovieInThePreviewPanel) {
  Open(2, true);
  // The movie's cell is two before the PDF's (by name: clip.mp4,
  // IMG_0100.dng, letter.pdf).
  const Rect b = kelvra_->Browser().frame;
  const Rect letter = SolidBox(kelvra_->Shot().Crop({0, 0, b.width * 3 / 4, b.height}), kLetterColour);
  ASSERT_FALSE(letter.Empty()) << "letter.pdf is not shown in the grid";
  // The Preview panel's part of the screen.
  const Rect preview{b.x + b.width * 3 / 4, b.y, b.width / 4, b.height / 2};
  desk_->Click(b.x + letter.x + letter.width / 2, b.y + letter.y + letter.height / 2);
  kelvra_->Settle(250ms);
  desk_->Key("Left");
  desk_->Key("Left");
  const auto same = [](const Image& a, const Image& b) {
    return !a.Empty() && a.Width() == b.Width() && a.Height() == b.Height() && a.Bytes() == b.Bytes();
  };
  // A still picture once it is loaded: the movie does not play by itself.
  Image poster;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Image before = PreviewPicture(kelvra_->Shot());
        // May miss: a movie that plays by itself never stills, which the
        // comparison after it finds.
        WaitStill(display_->FrameBuffer(), preview, 700ms, kShortWait);
        poster = PreviewPicture(kelvra_->Shot());
        return same(before, poster);
      },
      kShortWait))
      << "the Preview panel shows no still picture of the movie";
  desk_->Key("space");
  EXPECT_TRUE(WaitUntil([&] { return !same(poster, PreviewPicture(kelvra_->Shot())); }, kShortWait))
      << "Space does not play the movie";
  // It goes on playing before the second Space.
  const Image playing = PreviewPicture(kelvra_->Shot());
  EXPECT_TRUE(WaitUntil([&] { return !same(playing, PreviewPicture(kelvra_->Shot())); }, kShortWait))
      << "the movie in the Preview panel does not go on playing";
  desk_->Key("space");
  // These may miss: a movie that does not pause never stills, which the
  // comparison after them finds.
  WaitStill(display_->FrameBuffer(), preview, 500ms, kShortWait);
  const Image paused = PreviewPicture(kelvra_->Shot());
  WaitStill(display_->FrameBuffer(), preview, 800ms, kShortWait);
  EXPECT_TRUE(same(paused, PreviewPicture(kelvra_->Shot()))) << "a second Space does not pause the movie";
  Keep("movie-paused", kelvra_->Shot().Crop({b.width * 3 / 4, 0, b.width / 4, b.height / 2}));
}

// Review mode (Ctrl+B) shows the selection, steps with Right and ends with
// Escape; then the slideshow (Ctrl+L) of the five photos shows the first,
// steps with Right and ends with Escape. One start for both: each ends
// where it began, the browser in front with the photos selected.
TEST_F(KelvraOnFolder, ReviewModeAndTheSlideshowShowStepAndEnd) {
  Open(5);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+b");
  std::string why;
  auto review = kelvra_->WaitWindow(FullScreen(*display_, "review window"), &why);
  ASSERT_TRUE(review) << why;
  EXPECT_TRUE(WaitUntil([&] { return SolidBox(desk_->Grab().Crop(review->frame), folder_.photos[0].signature).width > 40; },
                        kShortWait))
      << "review mode does not show the first photo";
  // The next photo in the carousel's middle, its plain half ending at the
  // window's middle: it shows beside the first from the start.
  desk_->Key("Right");
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Rect plain = SolidBox(desk_->Grab().Crop(review->frame), folder_.photos[1].signature);
        return plain.width > 40 && std::abs(plain.Right() - review->frame.width / 2) <= 6;
      },
      kShortWait))
      << "Right does not bring the next photo to the middle in review mode";
  desk_->Key("Escape");
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "review mode did not end";
  kelvra_->Settle(250ms);

  desk_->Key("ctrl+a");
  desk_->Key("ctrl+l");
  auto show = kelvra_->WaitWindow(FullScreen(*display_, "slideshow window"), &why);
  ASSERT_TRUE(show) << why;
  const Image first = Load(folder_.photos[0].path);
  EXPECT_TRUE(WaitUntil([&] { return ShowsPhoto(desk_->Grab().Crop(show->frame), first) > 0.8; }, kShortWait))
      << "the slideshow does not show the first photo";
  desk_->Key("Right");
  const Image second = Load(folder_.photos[1].path);
  EXPECT_TRUE(WaitUntil([&] { return ShowsPhoto(desk_->Grab().Crop(show->frame), second) > 0.8; }, kShortWait))
      << "Right does not step to the next photo in the slideshow";
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the slideshow did not end";
}

// In review mode a click on the photo brings the loupe there: a magnified
// square from the place clicked.
TEST_F(KelvraOnFolder, TheLoupeMagnifiesWhereClickedInReviewMode) {
  Open(3);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+b");
  std::string why;
  auto review = kelvra_->WaitWindow(FullScreen(*display_, "review window"), &why);
  ASSERT_TRUE(review) << why;
  Rect front;
  ASSERT_TRUE(WaitUntil(
      [&] {
        front = SolidBox(desk_->Grab().Crop(review->frame), folder_.photos[0].signature);
        return front.width > 40;
      },
      kShortWait))
      << "review mode does not show the first photo";
  WaitAreaStill("the review window", review->frame, 700ms);
  // The photo's patterned half, right of its plain one.
  const int x = review->frame.x + front.Right() + front.width / 2, y = review->frame.y + front.y + front.height / 2;
  const Rect around{x, y, 120, 120};
  const Image before = desk_->Grab().Crop(around);
  desk_->Click(x, y);
  EXPECT_TRUE(WaitUntil([&] { return DifferingFraction(before, desk_->Grab().Crop(around)) > 0.3; }, kShortWait))
      << "no loupe where the photo was clicked";
  Picture("loupe");
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kLongWait)) << "review mode did not end";
}

// Full-screen preview (Space) shows the photo and steps with the arrows.
TEST_F(KelvraOnFolder, FullScreenPreviewStepsWithTheArrows) {
  Open(3);
  ClickPhoto(folder_.photos[0]);
  desk_->Key("space");
  std::string why;
  auto full = kelvra_->WaitWindow(FullScreen(*display_, "full-screen window"), &why);
  ASSERT_TRUE(full) << why;
  for (size_t i = 0; i < 3; ++i) {
    const Image photo = Load(folder_.photos[i].path);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPhoto(desk_->Grab().Crop(full->frame), photo) > 0.8; }, kShortWait))
        << "full screen does not show " << folder_.photos[i].name;
    desk_->Key("Right");
  }
  desk_->Key("Escape");
}

// Where the thumb of the grid's scroll bar shows, on the screen: the bar is
// the first long run of one light colour right of POINT (in the grid) on its
// row, the thumb the darker run inside it. Nothing when there is none.
std::optional<Point> GridScrollThumb(const Image& shot, const Rect& frame, Point point) {
  const int y = point.y - frame.y;
  int barX = -1;
  for (int x = point.x - frame.x, run = 0; x + 1 < shot.Width() && barX < 0; ++x) {
    const Rgb c = shot.At(x, y), n = shot.At(x + 1, y);
    run = (c == n && c.r > 200 && c.r == c.g && c.g == c.b) ? run + 1 : 0;
    if (run == 8) barX = x - 3;
  }
  if (barX < 0) return std::nullopt;
  const Rgb track = shot.At(barX, y);
  for (int top = 1; top + 1 < shot.Height(); ++top) {
    if (!(shot.At(barX, top - 1) == track) || shot.At(barX, top).r + 30 > track.r) continue;
    int bottom = top;
    while (bottom + 1 < shot.Height() && shot.At(barX, bottom + 1) == shot.At(barX, top)) ++bottom;
    if (bottom - top >= 3 && bottom + 1 < shot.Height() && shot.At(barX, bottom + 1) == track)
      return Point{frame.x + barX, frame.y + (top + bottom) / 2};
  }
  return std::nullopt;
}

// The wheel, Page Down and the scroll bar scroll the grid: a notch by one
// row of cells, Page Down by a page, and dragging the bar's thumb to its end
// shows the last of 2,000 photos.
TEST_F(KelvraOnFolder, WheelPageDownAndTheScrollBarScrollTheGrid) {
  fs::create_directories(root_ + "/Pictures");
  // The photos made here leave with the test: the next test's folder is
  // the same.
  struct Remove {
    std::string folder;
    ~Remove() {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("zz", 0) == 0) fs::remove(e.path(), ec);
    }
  } remove{root_ + "/Pictures"};
  const auto& colours = SignatureColours();
  std::vector<Photo> marked;  // the first ones after the folder's own two, for the rows
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "zz-" + std::to_string(10000 + i) + ".jpg";
    if (i < 9) {
      marked.push_back({name, root_ + "/Pictures/" + name, colours[size_t(2 + i)], {}});
      MakePhoto(marked.back().path, marked.back().signature);
    } else if (i == 9) {
      MakePhoto(root_ + "/Pictures/" + name, {128, 128, 128}, 64, 48, i);
    } else {
      // The rest are copies of one small photo: what the test needs of them
      // is their number, and making each anew would cost minutes.
      fs::copy_file(root_ + "/Pictures/zz-10009.jpg", root_ + "/Pictures/" + name);
    }
  }
  const Photo last{"zzz-last.jpg", root_ + "/Pictures/zzz-last.jpg", colours[11], {}};
  MakePhoto(last.path, last.signature);
  Open(2);
  // Narrow enough that the marked photos wrap into a second row at the
  // workspace's thumbnail size.
  kelvra_->Resize(1000, 900);
  kelvra_->Settle();
  // The folder's 2,000 photos are listed, sorted and given their thumbnails
  // first: a sort that settles later keeps the selected photo in view, and
  // would scroll the grid between the steps below on a slow machine.
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "Kelvra is still busy with the folder's photos";
  // Open's click into the full grid selected a photo, which the narrower
  // grid keeps in view: the wheel goes back to the top and leaves the
  // selection where it was.
  {
    const Rect b = kelvra_->Browser().frame;
    desk_->Wheel(b.x + b.width / 2, b.y + b.height / 2, -30);
  }
  ASSERT_TRUE(kelvra_->WaitThumbnails(marked, kLongWait));
  // The grid scrolls smoothly: the marked photos show before it stops at
  // its top, and the steps below measure from where the first one stands.
  {
    const Rect b = kelvra_->Browser().frame;
    WaitAreaStill("the grid scrolled back to its top", {b.x, b.y + 150, b.width, b.height - 180}, 500ms);
  }
  const auto start = kelvra_->CellOf(folder_.photos[0]);
  ASSERT_TRUE(start);
  // The cell under the first one is a row further down.
  std::optional<Point> below;
  size_t under = 0;
  for (size_t i = 0; i < marked.size(); ++i)
    if (auto at = kelvra_->CellOf(marked[i]); at && std::abs(at->x - start->x) <= 2 && at->y > start->y) {
      below = at;
      under = i;
      break;
    }
  ASSERT_TRUE(below) << "no marked photo under the first";
  const int row = below->y - start->y;

  desk_->Wheel(start->x, start->y, 1);
  EXPECT_TRUE(WaitUntil([&] { auto now = kelvra_->CellOf(marked[under]); return now && std::abs(now->y - start->y) <= 1; }, kShortWait))
      << "a notch did not scroll one row of " << row << " pixels";
  desk_->Wheel(start->x, start->y, -1);
  EXPECT_TRUE(WaitUntil([&] { auto now = kelvra_->CellOf(folder_.photos[0]); return now && now->y == start->y; }, kShortWait))
      << "a notch back did not return to the top";

  desk_->Key("Next");
  // A page is the view less a row: the second row is gone or above where
  // the first was.
  EXPECT_TRUE(WaitUntil([&] {
    auto second = kelvra_->CellOf(marked[under]);
    return !kelvra_->CellOf(folder_.photos[0]) && (!second || second->y < start->y);
  }, kShortWait)) << "Page Down did not move a page";
  desk_->Key("Prior");
  EXPECT_TRUE(WaitUntil([&] { auto now = kelvra_->CellOf(folder_.photos[0]); return now && now->y == start->y; }, kShortWait))
      << "Page Up did not come back";
  Picture("grid-top");

  const Rect frame = kelvra_->Browser().frame;
  const auto thumb = GridScrollThumb(kelvra_->Shot(), frame, *start);
  ASSERT_TRUE(thumb) << "the grid shows no scroll bar";
  desk_->Drag(thumb->x, thumb->y, thumb->x, frame.Bottom() - 5);
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(last).has_value(); }, kLongWait))
      << "dragging the bar's thumb down did not reach the last photo";
  Picture("grid-end");
}

// Where the run of the colour at (x, y) of the picture ends going right.
int RunEnd(const Image& shot, int x, int y) {
  const Rgb c = shot.At(x, y);
  while (x + 1 < shot.Width() && shot.At(x + 1, y) == c) ++x;
  return x;
}

// Selecting a folder in the Favorites panel paints the selection inside the
// panel: the selected row's colour ends where the other rows' background
// does.
TEST_F(KelvraOnFolder, TheFavoritesSelectionPaintsInsideThePanel) {
  Open(3);
  const Rect frame = kelvra_->Browser().frame;
  // The Favorites rows are 36 pixels high: Computer, home, Desktop, ...;
  // Desktop's row is the one of the second folder icon.
  const Image panel = kelvra_->Shot().Crop({0, 0, frame.width / 5, frame.height / 2});
  constexpr Rgb kFolder{233, 185, 79};
  const Rect icons = BoxOfColour(panel, kFolder, 6);
  ASSERT_FALSE(icons.Empty()) << "the Favorites panel shows no folders";
  std::vector<int> middles;
  const int column = icons.x + icons.width / 2;
  for (int y = 0, run = 0; y <= panel.Height(); ++y) {
    const bool on = y < panel.Height() && CountNear(panel.Crop({column, y, 1, 1}), kFolder, 6) == 1;
    if (on) ++run;
    else if (run > 0) {
      if (run >= 8) middles.push_back(y - run / 2);
      run = 0;
    }
  }
  ASSERT_GE(middles.size(), 2u) << "the Favorites panel shows fewer than two folders";
  const int x = 70, desktop = middles[1], home = desktop - 36;
  desk_->Click(frame.x + x, frame.y + desktop);
  kelvra_->Settle(1000ms);
  const Image shot = kelvra_->Shot();
  // Right of the names, inside the panel.
  const int after = 130;
  EXPECT_FALSE(shot.At(after, desktop) == shot.At(after, home)) << "the row shows no selection";
  EXPECT_EQ(RunEnd(shot, after, desktop), RunEnd(shot, after, home))
      << "the selection ends elsewhere than the panel's rows";
  Picture("favourite-selected");
}

// Batch Rename (Ctrl+Shift+R) renames every selected file when Rename is
// clicked.
TEST_F(KelvraOnFolder, BatchRenameRenamesTheFiles) {
  Open(3);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+shift+r");
  std::string why;
  auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  Picture("batch-rename");
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  EXPECT_TRUE(WaitUntil(
      [&] {
        int photos = 0, old = 0;
        for (auto& e : fs::directory_iterator(folder_.path))
          if (e.path().extension() == ".jpg") {
            ++photos;
            old += e.path().filename().string().rfind("photo-", 0) == 0;
          }
        return photos == 3 && old == 0;
      },
      kShortWait))
      << "the files were not renamed";
}

// Delete asks whether to reject or delete: Escape cancels and leaves the
// file as it was, Reject rates it a reject, Delete moves it to the Trash.
// (Write safety: the buttons read No, Cancel, Yes and Escape deletes.)
TEST_F(KelvraOnFolder, DeleteAsksToRejectOrDelete) {
  Open(3);
  const auto& p = folder_.photos;
  const std::string sum = Sha256(p[0].path);
  std::string why;
  ClickPhoto(p[0]);
  desk_->Key("Delete");
  ASSERT_TRUE(kelvra_->WaitWindow(WithKeys(Alert("question of Delete")), &why)) << why;
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the question stays";
  WaitScreenStill(2000ms);
  EXPECT_TRUE(kelvra_->OtherWindows().empty()) << "Escape led to another question";
  EXPECT_EQ(Sha256(p[0].path), sum) << "Escape changed or removed the file";

  ClickPhoto(p[1]);
  desk_->Key("Delete");
  auto ask = kelvra_->WaitWindow(Alert("question of Delete"), &why);
  ASSERT_TRUE(ask) << why;
  EXPECT_TRUE(kelvra_->ClickText(*ask, "Reject", &why)) << why;
  EXPECT_TRUE(WaitTag(p[1].path, "-XMP:Rating", "-1"));

  ClickPhoto(p[2]);
  desk_->Key("Delete");
  ask = kelvra_->WaitWindow(Alert("question of Delete"), &why);
  ASSERT_TRUE(ask) << why;
  EXPECT_TRUE(kelvra_->ClickText(*ask, "Delete", &why)) << why;
  if (kelvra_->WaitWindow(WithKeys(Alert("confirmation", &*ask)), nullptr, 3s))
    desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(p[2].path); }, kShortWait)) << "Delete left the file";
  EXPECT_TRUE(fs::exists(home_->data + "/Trash/files/" + p[2].name)) << "not in the Trash";
}

// A double-click on a folder opens it; Back returns.
TEST_F(KelvraOnFolder, OpensAFolderByDoubleClickAndGoesBack) {
  fs::create_directories(root_ + "/Pictures/Holiday");
  MakePhoto(root_ + "/Pictures/Holiday/beach.jpg", SignatureColours()[9]);
  Open(3);
  // The folder's name stands in the row of names under the photos'.
  const Image shot = kelvra_->Shot();
  const Rect first = SolidBox(shot, folder_.photos[0].signature);
  ASSERT_FALSE(first.Empty());
  const Rect names{std::max(0, first.x - 200), first.Bottom() + 4, 800, 36};
  Keep("names", shot.Crop(names));
  std::vector<Rect> runs;
  for (const Rect& r : InkRuns(shot.Crop(names), 8)) runs.push_back({names.x + r.x, names.y, r.width, names.height});
  const int holiday = BestReading(shot, runs, "Holiday");
  ASSERT_GE(holiday, 0) << "the folder's name is not shown";
  const Rect name = runs[size_t(holiday)];
  // The folder's icon stands above its name.
  desk_->DoubleClick(kelvra_->Browser().frame.x + name.x + name.width / 2, kelvra_->Browser().frame.y + first.y + 20);
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->Browser().name.find("Holiday") != std::string::npos; }, kShortWait))
      << kelvra_->Browser().name;
  EXPECT_TRUE(kelvra_->WaitThumbnails({Photo{"beach.jpg", "", SignatureColours()[9], ""}}, kLongWait));
  const Point back = Window(kBack);
  desk_->Click(back.x, back.y);
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->Browser().name.find("Holiday") == std::string::npos; }, kShortWait))
      << kelvra_->Browser().name;
  EXPECT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
}

// A click selects one photo, Shift-click extends to a range, Ctrl-click adds
// and removes one.
TEST_F(KelvraOnFolder, SelectsWithClicksShiftAndCtrl) {
  Open(6);
  const auto& p = folder_.photos;
  // Waits until the cells show SELECTED (by index) and no other selected.
  auto showsSelected = [&](std::vector<size_t> selected) {
    return WaitUntil(
        [&] {
          for (size_t i = 0; i < p.size(); ++i)
            if (Selected(p[i]) != (std::find(selected.begin(), selected.end(), i) != selected.end())) return false;
          return true;
        },
        kShortWait);
  };
  ClickPhoto(p[0]);
  EXPECT_TRUE(showsSelected({0})) << "a click selects the photo alone";
  ClickPhoto(p[2], "shift");
  EXPECT_TRUE(showsSelected({0, 1, 2})) << "Shift-click selects the range";
  ClickPhoto(p[4], "ctrl");
  EXPECT_TRUE(showsSelected({0, 1, 2, 4})) << "Ctrl-click adds the photo";
  ClickPhoto(p[1], "ctrl");
  EXPECT_TRUE(showsSelected({0, 2, 4})) << "Ctrl-click on a selected photo removes it";
  Picture("selection");
}

// Ctrl+3 rates the selected photo and Ctrl+6 gives it the first label; both
// land in the file, where exiftool reads them.
TEST_F(KelvraOnFolder, RatesAndLabelsIntoTheFile) {
  Open(3);
  ClickPhoto(folder_.photos[1]);
  desk_->Key("ctrl+3");
  EXPECT_TRUE(WaitTag(folder_.photos[1].path, "-XMP:Rating", "3")) << ExifTag(folder_.photos[1].path, "-XMP:Rating");
  desk_->Key("ctrl+6");
  EXPECT_TRUE(WaitTag(folder_.photos[1].path, "-XMP:Label", "Select")) << ExifTag(folder_.photos[1].path, "-XMP:Label");
  // The others are left as they were.
  EXPECT_EQ(ExifTag(folder_.photos[0].path, "-XMP:Rating"), "");
  EXPECT_FALSE(fs::exists(root_ + "/Pictures/photo-02.xmp"));
}

// A photo whose file no one may write (mode 0444, as a shared folder's
// are) rated together with a writable one: the writable one takes the
// rating, the locked file stays as it was, byte for byte, and its cell
// says it is locked with the lock badge at its picture's top right, which
// the writable photo's cell does not carry. The program runs as a user
// without root's right to write any file.
TEST_F(KelvraOnFolder, ARatingLeavesALockedPhotoAsItIsAndItsCellShowsTheLock) {
  Open(2, true);
  const Photo locked{"locked.jpg", folder_.path + "/locked.jpg", kLockedColour, ""};
  ASSERT_EQ(fs::status(locked.path).permissions() & fs::perms::all, fs::perms(0444));
  ASSERT_TRUE(kelvra_->WaitThumbnails({locked}, kLongWait)) << "the locked photo shows no thumbnail";
  const std::string before = Sha256(locked.path);
  ClickPhoto(folder_.photos[0]);
  ClickPhoto(locked, "ctrl");
  desk_->Key("ctrl+3");
  // The locked photo is named in an alert, which a person answers.
  std::string why;
  const auto alert = kelvra_->WaitWindow(Alert("alert of the locked photo"), &why);
  ASSERT_TRUE(alert) << why;
  EXPECT_TRUE(kelvra_->ClickText(*alert, "OK", &why)) << why;
  EXPECT_TRUE(WaitTag(folder_.photos[0].path, "-XMP:Rating", "3")) << "the writable photo was not rated";
  kelvra_->Settle();
  Picture("after-rating");
  EXPECT_EQ(Sha256(locked.path), before) << "the locked photo changed on disk";
  EXPECT_EQ(ExifTag(locked.path, "-XMP:Rating"), "");
  const Image shot = kelvra_->Shot();
  EXPECT_TRUE(ShowsLockBadge(shot, locked.signature)) << "the locked photo's cell shows no lock";
  EXPECT_FALSE(ShowsLockBadge(shot, folder_.photos[0].signature)) << "the writable photo's cell shows a lock";
}

// A symbolic link to a photo kept elsewhere shows that photo's picture in
// its cell, as the photo's own cell would.
TEST_F(KelvraOnFolder, ALinkToAPhotoShowsThePhoto) {
  const std::string elsewhere = root_ + "/Elsewhere";
  fs::create_directories(elsewhere);
  const Photo target{"far.jpg", elsewhere + "/far.jpg", SignatureColours()[7], ""};
  MakePhoto(target.path, target.signature, 640, 480, 31);
  fs::create_directories(root_ + "/Pictures");
  fs::create_symlink(target.path, root_ + "/Pictures/link-to-far.jpg");
  Open(2);
  std::string missing;
  EXPECT_TRUE(kelvra_->WaitThumbnails({target}, kLongWait, &missing)) << "the link's cell shows no picture of " << missing;
  Picture("link");
}

// Ctrl+] turns the selected photo 90 degrees clockwise: its EXIF says so
// too, which is what other photo programs read, and its IPTC keywords stay
// those of its XMP.
TEST_F(KelvraOnFolder, RotationReachesTheExifOrientation) {
  Open(3);
  const auto& photo = folder_.photos[1];
  ClickPhoto(photo);
  desk_->Key("ctrl+bracketright");
  EXPECT_TRUE(WaitTag(photo.path, "-IFD0:Orientation", "6")) << ExifTag(photo.path, "-IFD0:Orientation");
  EXPECT_EQ(ExifTag(photo.path, "-XMP:Orientation"), "6");
  EXPECT_EQ(ExifTag(photo.path, "-IPTC:Keywords"), ExifTag(photo.path, "-XMP:Subject"));
  EXPECT_EQ(ExifTag(folder_.photos[0].path, "-IFD0:Orientation"), "1");
}

// Edit > Duplicate (Ctrl+D) makes a copy beside the photo, equal to it.
TEST_F(KelvraOnFolder, DuplicatesAPhoto) {
  Open(3);
  ClickPhoto(folder_.photos[0]);
  desk_->Key("ctrl+d");
  // The first Ctrl+D asks what the key should do from now on.
  std::string why;
  if (auto ask = kelvra_->WaitWindow(Alert("question"), nullptr, 5s)) {
    EXPECT_TRUE(kelvra_->ClickText(*ask, "Duplicate", &why)) << why;
  }
  const std::string copy = folder_.path + "/photo-01 copy.jpg";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy); }, kShortWait)) << "no " << copy;
  WaitUntil([&] { return Sha256(copy) == Sha256(folder_.photos[0].path); }, kShortWait);
  EXPECT_EQ(Sha256(copy), Sha256(folder_.photos[0].path));
}

// File > Move to Trash (Ctrl+Backspace) moves the photo to the desktop's
// Trash; Edit > Undo brings it back where it was, unchanged.
TEST_F(KelvraOnFolder, MovesToTrashAndUndoes) {
  Open(3);
  const Photo& p = folder_.photos[2];
  const std::string sum = Sha256(p.path);
  ClickPhoto(p);
  desk_->Key("ctrl+BackSpace");
  // The move may ask first.
  if (kelvra_->WaitWindow(WithKeys(Alert("question")), nullptr, 3s)) {
    Picture("trash-question");
    desk_->Key("Return");
  }
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(p.path); }, kShortWait)) << p.name << " is still in its folder";
  const std::string trashed = home_->data + "/Trash/files/" + p.name;
  EXPECT_TRUE(fs::exists(trashed)) << "not in the Trash";
  WaitUntil([&] { return !kelvra_->CellOf(p); }, kShortWait);
  EXPECT_FALSE(kelvra_->CellOf(p)) << "its thumbnail still shows";
  desk_->Key("ctrl+z");
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(p.path); }, kShortWait)) << p.name << " did not come back";
  EXPECT_EQ(Sha256(p.path), sum);
  EXPECT_TRUE(kelvra_->WaitThumbnails({p}, kLongWait));
}

// File > New Folder (Ctrl+Shift+N) makes a folder in the one shown.
TEST_F(KelvraOnFolder, MakesANewFolder) {
  Open(2);
  desk_->Key("ctrl+shift+n");
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (auto& e : fs::directory_iterator(folder_.path))
          if (e.is_directory()) return true;
        return false;
      },
      kShortWait))
      << "no new folder";
  desk_->Key("Escape");
}

// View > Sort > By Rating puts the photos in their ratings' order.
TEST_F(KelvraOnFolder, SortsByRating) {
  Open(4);
  const auto& p = folder_.photos;
  ClickPhoto(p[3]);
  desk_->Key("ctrl+5");
  ASSERT_TRUE(WaitTag(p[3].path, "-XMP:Rating", "5"));
  ClickPhoto(p[0]);
  desk_->Key("ctrl+2");
  ASSERT_TRUE(WaitTag(p[0].path, "-XMP:Rating", "2"));
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"View", "Sort", "By Rating"}, &why)) << why;
  // Ascending: the unrated ones, then 2, then 5.
  EXPECT_TRUE(WaitUntil(
      [&] {
        auto a = kelvra_->CellOf(p[0]), b = kelvra_->CellOf(p[3]), c = kelvra_->CellOf(p[1]);
        return a && b && c && c->x < a->x && a->x < b->x;
      },
      kShortWait))
      << "not in the ratings' order";
  Picture("sorted");
}

// View > As Details and As List show the same photos at other sizes, and As
// Thumbnails brings the grid back.
TEST_F(KelvraOnFolder, SwitchesToDetailsAndList) {
  Open(3);
  const Rect grid = SolidBox(kelvra_->Shot(), folder_.photos[0].signature);
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"View", "As Details"}, &why)) << why;
  kelvra_->Settle();
  const Rect details = SolidBox(kelvra_->Shot(), folder_.photos[0].signature);
  ASSERT_TRUE(kelvra_->Choose({"View", "As List"}, &why)) << why;
  kelvra_->Settle();
  const Rect list = SolidBox(kelvra_->Shot(), folder_.photos[0].signature);
  EXPECT_FALSE(details.Empty()) << "no picture in the details view";
  EXPECT_FALSE(list.Empty()) << "no picture in the list view";
  EXPECT_LT(list.height, grid.height);
  EXPECT_NE(details.Describe(), grid.Describe());
  ASSERT_TRUE(kelvra_->Choose({"View", "As Thumbnails"}, &why)) << why;
  kelvra_->Settle();
  EXPECT_EQ(SolidBox(kelvra_->Shot(), folder_.photos[0].signature).height, grid.height);
}

// A quick search for a keyword shows the photos that have it and not the
// others.
TEST_F(KelvraOnFolder, QuickSearchFindsAKeyword) {
  Open(4);
  const Rect b = kelvra_->Browser().frame;
  desk_->Click(b.x + b.width - kSearchFromRight, b.y + kSearchY);
  desk_->Type("mountain");
  desk_->Key("Return");
  const auto& p = folder_.photos;  // 02 and 04 have "mountain", 01 and 03 "beach"
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(p[1]) && kelvra_->CellOf(p[3]) && !kelvra_->CellOf(p[0]) &&
                                     !kelvra_->CellOf(p[2]); },
                        kLongWait))
      << "the results are not the photos with the keyword";
  Picture("search");
}

// Window > Workspace > Light Table lays the window out as that workspace
// keeps it: its side columns closed, the Content panel across the window
// with no Preview panel beside it; Essentials brings back each panel where
// it was: the Content panel's grey and the Preview panel's black, and each
// photo's cell. Then Preferences open from the application menu and
// Cancel closes them. One start for both: the workspace ends as it began.
TEST_F(KelvraOnFolder, SwitchesWorkspaceAndOpensPreferencesAndCancels) {
  Open(3);
  struct Layout {
    Rect content, preview;
    std::vector<std::optional<Point>> cells;
  };
  const auto layout = [&] {
    Layout l;
    const Image shot = kelvra_->Shot();
    l.content = SolidBox(shot, Rgb{128, 128, 128}, 6, 200);
    l.preview = SolidBox(shot, Rgb{0, 0, 0}, 8, 100);
    for (const Photo& photo : folder_.photos) l.cells.push_back(kelvra_->CellOf(photo));
    return l;
  };
  const auto describe = [](const Layout& l) {
    std::string s = "content " + l.content.Describe() + ", preview " + l.preview.Describe() + ", cells";
    for (const auto& c : l.cells) s += c ? " " + std::to_string(c->x) + "," + std::to_string(c->y) : " none";
    return s;
  };
  const int width = kelvra_->Browser().frame.width;
  const Layout essentials = layout();
  Layout now;
  ASSERT_GT(essentials.content.width, width / 2) << describe(essentials);
  ASSERT_LT(essentials.content.width, width * 9 / 10) << "Essentials at the start shows no side panels: "
                                                      << describe(essentials);
  ASSERT_GT(essentials.preview.width, 80) << "Essentials at the start shows no Preview panel: " << describe(essentials);
  EXPECT_GT(essentials.preview.x, essentials.content.Right() - 4) << describe(essentials);
  for (const auto& c : essentials.cells) ASSERT_TRUE(c) << describe(essentials);
  std::string why;
  // Each switch is a command the window takes in its turn: wait for the
  // layout, not for a screen that has held still a while.
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Light Table"}, &why)) << why;
  EXPECT_TRUE(WaitUntil(
      [&] {
        now = layout();
        return now.content.width > width * 9 / 10 && now.preview.Empty();
      },
      kLongWait))
      << "Light Table does not show the Content panel alone: " << describe(now);
  kelvra_->Settle();
  Picture("light-table");
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Essentials"}, &why)) << why;
  const auto near = [](const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3 && std::abs(a.Right() - b.Right()) <= 3 &&
           std::abs(a.Bottom() - b.Bottom()) <= 3;
  };
  EXPECT_TRUE(WaitUntil(
      [&] {
        now = layout();
        if (!near(now.content, essentials.content) || !near(now.preview, essentials.preview)) return false;
        for (size_t i = 0; i < now.cells.size(); ++i)
          if (!now.cells[i] || std::abs(now.cells[i]->x - essentials.cells[i]->x) > 3 ||
              std::abs(now.cells[i]->y - essentials.cells[i]->y) > 3)
            return false;
        return true;
      },
      kLongWait))
      << "Essentials does not bring the panels back where they were: " << describe(now) << "; at the start: "
      << describe(essentials);
  kelvra_->Settle();

  ASSERT_TRUE(kelvra_->Choose({"Kelvra", "Preferences..."}, &why)) << why;
  auto prefs = kelvra_->WaitWindow(kPreferences, &why);
  ASSERT_TRUE(prefs) << why;
  Picture("preferences");
  EXPECT_GT(prefs->frame.width, 400) << "too small for the preferences: " << prefs->frame.Describe();
  ASSERT_TRUE(kelvra_->ClickText(*prefs, "Cancel", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the Preferences window stays";
}

}  // namespace
