// Browsing2RoadTests.cpp - the browser window's grid, Folders tree,
// collections, batch rename and window state, used as a person uses them:
// each item shows once however often the folder is read again, names typed
// are kept, and what one run leaves fits the next run's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The separate thumbnail-sized areas of COLOUR in SHOT: each cell that shows
// a photo of that signature counts once.
int CountAreas(Image shot, Rgb colour) {
  int count = 0;
  for (int guard = 0; guard < 64; ++guard) {
    const Rect box = SolidBox(shot, colour);
    if (box.Empty()) break;
    if (box.width * box.height >= 200) ++count;
    for (int y = box.y; y < box.Bottom(); ++y)
      for (int x = box.x; x < box.Right(); ++x) shot.Set(x, y, Rgb{128, 128, 128});
  }
  return count;
}

// How well the best text box of PICTURE reads as TEXT.
double BestScore(const Image& picture, const std::string& text) {
  double score = 0;
  BestReading(picture, TextBoxes(picture), text, &score);
  return score;
}

class Browsing2Road : public RoadTest {
protected:
  void Start(const std::string& folder, std::vector<std::string> wrapper = {}) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder, "kelvra", std::move(wrapper));
    kelvra_->Resize(1200, 760);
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
  // A part of the browser window, as a window of its own.
  Window Part(int x, int y, int width, int height) {
    const Rect b = kelvra_->Browser().frame;
    return Window{0, "part of the browser", Rect{b.x + x, b.y + y, width, height}};
  }
  // The content pane: the browser window between its side columns.
  Window Content() {
    const Rect b = kelvra_->Browser().frame;
    return Part(150, 90, b.width - 320, b.height - 130);
  }
  Window StatusBar() {
    const Rect b = kelvra_->Browser().frame;
    return Part(0, b.height - 26, b.width, 26);
  }
  // The status bar reads as WANT rather than as any of OTHERS.
  bool StatusReads(const std::string& want, const std::vector<std::string>& others) {
    const Image bar = desk_->Grab().Crop(StatusBar().frame);
    const double score = BestScore(bar, want);
    for (const std::string& other : others)
      if (BestScore(bar, other) >= score) return false;
    return score > 0;
  }
  // The names of PHOTOS that do not show exactly once.
  std::string NotOnce(const std::vector<Photo>& photos) {
    const Image shot = kelvra_->Shot();
    std::string out;
    for (const Photo& p : photos)
      if (const int n = CountAreas(shot, p.signature); n != 1) out += p.name + " x" + std::to_string(n) + " ";
    return out;
  }
  bool WaitEachOnce(const std::vector<Photo>& photos, std::string* why) {
    const bool once = WaitUntil([&] { return NotOnce(photos).empty(); }, kShortWait, 400ms);
    if (!once) *why = NotOnce(photos);
    return once;
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// Makes FOLDER with COUNT distinct camera-size JPEGs named as a camera
// names them: one photo, each copy with bytes of its own after the image's
// end, which readers skip.
void MakeCameraFolder(const std::string& folder, int count) {
  fs::create_directories(folder);
  const std::string base = folder + "/.base.jpg";
  MakePhoto(base, SignatureColours()[7], 1600, 1200, 5);
  std::string bytes;
  {
    std::ifstream in(base, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove(base);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/DSC_%04d.JPG", 3000 + i);
    std::ofstream(folder + name, std::ios::binary) << bytes << "road " << i;
  }
}

// View > Refresh (F5), three times, reads the folder again: each item still
// shows once, and the status bar counts each once, in a folder of 6 photos
// and a subfolder and in one of 113 camera JPEGs reached from it.
TEST_F(Browsing2Road, RefreshShowsEachItemOnce) {
  PhotoFolder pictures = MakePhotoFolder(home_->home + "/Pictures", 6, false);
  MakeCameraFolder(pictures.path + "/many", 113);
  const std::vector<std::string> sevens = {"14 items", "21 items", "28 items"};
  const std::vector<std::string> many = {"226 items", "339 items", "452 items"};

  Start(pictures.path);
  std::string why;
  ASSERT_TRUE(kelvra_->WaitThumbnails(pictures.photos, kLongWait, &why)) << "no thumbnail for " << why;
  kelvra_->Settle();
  ASSERT_TRUE(WaitEachOnce(pictures.photos, &why)) << "before any refresh: " << why;
  ASSERT_TRUE(StatusReads("7 items", sevens)) << "before any refresh";
  for (int i = 1; i <= 3; ++i) {
    desk_->Key("F5");
    kelvra_->Settle(1500ms);
    EXPECT_TRUE(WaitEachOnce(pictures.photos, &why)) << "after refresh " << i << ": " << why;
    EXPECT_TRUE(StatusReads("7 items", sevens)) << "after refresh " << i;
  }
  Picture("after-three-refreshes");
  // Into the folder of 113, as a person opens it: a double click on it.
  const std::optional<Rect> folder = kelvra_->FindText(Content(), "many");
  ASSERT_TRUE(folder) << "no folder named many in the grid";
  desk_->DoubleClick(folder->x + folder->width / 2, folder->y - 30);
  ASSERT_TRUE(WaitUntil([&] { return StatusReads("113 items", {"7 items", "6 items"}); }, kLongWait, 500ms))
      << "the folder of 113 did not open";
  kelvra_->Settle(1500ms);
  for (int i = 1; i <= 3; ++i) {
    desk_->Key("F5");
    kelvra_->Settle(1500ms);
    EXPECT_TRUE(WaitUntil([&] { return StatusReads("113 items", many); }, kShortWait, 500ms))
        << "after refresh " << i << " of the folder of 113";
  }
  Picture("many-after-three-refreshes");
}

// The folder of Kelvra's plain and smart collections.
std::string CollectionsFolder(const Home& home) { return SupportFolder(home) + "/Collections"; }

// The names of FOLDER's entries.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

// A new plain collection, made from the Collections panel's menu, takes the
// name typed at once; a batch rename after a preview renames on the first
// click of Rename and numbers the photos in the order the grid shows them.
TEST_F(Browsing2Road, TheNamesTypedAndTheOrderShownAreKept) {
  // The grid sorts by name; the files' sizes run the other way.
  fs::create_directories(home_->home + "/Pictures");
  std::vector<Photo> photos;
  std::map<std::string, std::string> digestOf; // file name -> SHA-256
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%02d.jpg", i + 1);
    Photo p{name, home_->home + "/Pictures/" + name, SignatureColours()[size_t(i)], ""};
    MakePhoto(p.path, p.signature, 1200 - 150 * i, 900 - 110 * i, i + 1);
    digestOf[p.name] = Sha256(p.path);
    photos.push_back(p);
  }
  for (size_t i = 1; i < photos.size(); ++i)
    ASSERT_LT(fs::file_size(photos[i].path), fs::file_size(photos[i - 1].path)) << photos[i].name;
  // The last used batch rename: "trip-", a three-digit number from 1, .jpg.
  const std::string presets = SupportFolder(*home_) + "/Batch Rename Settings";
  fs::create_directories(presets);
  std::ofstream(presets + "/!!Last.setting")
      << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<setting>"
         "\n<element type='Text' value='trip-' enumerated='false' priority='normal'>\n</element>"
         "\n<element type='SequenceNumber' format='ThreeDigits' value='1' enumerated='false' priority='normal'>\n</element>"
         "\n<element type='NewExtension' value='jpg' enumerated='false' priority='normal'>\n</element>"
         "\n</setting>";

  Start(home_->home + "/Pictures");
  std::string why;
  ASSERT_TRUE(kelvra_->WaitThumbnails(photos, kLongWait, &why)) << "no thumbnail for " << why;
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->InReadingOrder(photos)) << "the grid does not show the photos by name";

  // Collections panel > New Collection, then the name typed and Return.
  const Rect b = kelvra_->Browser().frame;
  const int tabY = b.height * 2 / 5 + 65;
  desk_->Click(b.x + 76, b.y + tabY);
  kelvra_->Settle();
  desk_->Click(b.x + 90, b.y + tabY + 150, 3);
  const std::optional<Window> menu = kelvra_->WaitOtherWindow();
  ASSERT_TRUE(menu) << "no context menu in the Collections panel";
  ASSERT_TRUE(kelvra_->ClickText(*menu, "New Collection", &why)) << why;
  kelvra_->Settle();
  Picture("collection-naming");
  // The keys go where the pointer is when no window manager gives the
  // focus: over the list, as a person's hand rests after the menu.
  desk_->MoveTo(b.x + 90, b.y + tabY + 100);
  desk_->Type("Iceland");
  desk_->Key("Return");
  const std::string iceland = CollectionsFolder(*home_) + "/Iceland.filelist";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(iceland); }, kShortWait, 300ms))
      << "the collection's files: " << [&] {
           std::string out;
           if (fs::is_directory(CollectionsFolder(*home_)))
             for (const std::string& n : Names(CollectionsFolder(*home_))) out += n + " ";
           return out;
         }();
  Picture("collection-named");

  // Back to the photos: all selected, Batch Rename, Preview..., OK, Rename.
  desk_->Click(b.x + 80, b.y + 276);  // Pictures among the favourites
  ASSERT_TRUE(kelvra_->WaitThumbnails(photos, kLongWait, &why)) << "no thumbnail for " << why;
  kelvra_->Settle();
  const std::optional<Point> first = kelvra_->CellOf(photos[0]);
  ASSERT_TRUE(first);
  desk_->Click(first->x, first->y);
  desk_->Key("ctrl+a");
  kelvra_->Settle();
  desk_->Key("ctrl+shift+r");
  const std::optional<Window> dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Preview...", &why)) << why;
  const std::optional<Window> preview = kelvra_->WaitWindow({.what = "preview of the names", .besides = &*dialog}, &why);
  ASSERT_TRUE(preview) << why;
  Picture("preview");
  ASSERT_TRUE(kelvra_->ClickText(*preview, "OK", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return !desk_->Refresh(*preview) || desk_->Refresh(*preview)->frame.width == 0; },
                        kShortWait, 200ms))
      << "the preview of the names stays after OK";
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  const std::set<std::string> renamed = {"trip-001.jpg", "trip-002.jpg", "trip-003.jpg", "trip-004.jpg",
                                         "trip-005.jpg"};
  const bool once = WaitUntil([&] { return Names(home_->home + "/Pictures") == renamed; }, kShortWait, 300ms);
  Picture("after-one-click-of-rename");
  ASSERT_TRUE(once) << "one click of Rename left " << [&] {
    std::string out;
    for (const std::string& n : Names(home_->home + "/Pictures")) out += n + " ";
    return out;
  }();
  for (size_t i = 0; i < photos.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "trip-%03zu.jpg", i + 1);
    EXPECT_EQ(Sha256(home_->home + "/Pictures/" + name), digestOf[photos[i].name])
        << name << " is not " << photos[i].name << ", the photo shown " << i + 1 << ". in the grid";
  }
}

// A run at twice the scale leaves a window state that the next run, at the
// screen's own scale, fits to its screen: the window takes the share of the
// screen it had, not the pixels of the smaller screen the run at twice the
// scale saw.
TEST_F(Browsing2Road, AWindowStateLeftAtTwiceTheScaleFitsTheNextRunsScreen) {
  PhotoFolder pictures = MakePhotoFolder(home_->home + "/Pictures", 3, false);
  SkipFirstStartQuestion(*home_);
  std::string why;
  {
    // A first run at the screen's own scale sets the window's size.
    kelvra_ = StartKelvra(pictures.path, "kelvra-first");
    kelvra_->Resize(1200, 760);
    ASSERT_TRUE(kelvra_->WaitThumbnails(pictures.photos, kLongWait, &why)) << why;
    kelvra_->Settle();
    ASSERT_TRUE(kelvra_->Quit().Clean());
  }
  {
    kelvra_ = StartKelvra(pictures.path, "kelvra-twice", {"env", "QT_SCALE_FACTOR=2"});
    kelvra_->Settle(1500ms);
    Picture("at-twice-the-scale");
    ASSERT_TRUE(kelvra_->Quit().Clean());
  }
  kelvra_ = StartKelvra(pictures.path, "kelvra-again");
  ASSERT_TRUE(kelvra_->WaitThumbnails(pictures.photos, kLongWait, &why)) << why;
  kelvra_->Settle();
  Picture("after-the-run-at-twice-the-scale");
  const Rect frame = kelvra_->Browser().frame;
  const Rect screen{0, 0, 1600, 1000};
  EXPECT_GE(frame.width, 1100) << frame.Describe();
  EXPECT_GE(frame.height, 680) << frame.Describe();
  EXPECT_LE(frame.Right(), screen.Right()) << frame.Describe();
  EXPECT_LE(frame.Bottom(), screen.Bottom()) << frame.Describe();
}

// The colours of COUNT photos that a test tells apart on the screen: each
// channel at one of six levels, far from grey (the content pane, the
// pattern halves, white) and from the selection's blue.
std::vector<Rgb> DistinctColours(size_t count) {
  std::vector<Rgb> out;
  const int levels[] = {15, 60, 105, 150, 195, 240};
  for (int r : levels)
    for (int g : levels)
      for (int b : levels) {
        if (std::max({r, g, b}) - std::min({r, g, b}) < 90) continue;
        if (std::abs(r - kSelectionBlue.r) < 50 && std::abs(g - kSelectionBlue.g) < 50 &&
            std::abs(b - kSelectionBlue.b) < 50)
          continue;
        if (out.size() < count) out.push_back(Rgb{uint8_t(r), uint8_t(g), uint8_t(b)});
      }
  return out;
}

// Makes FOLDER with COUNT small JPEGs, each half a colour of its own and
// half a grey pattern, their sizes growing with their number by a comment
// of that many bytes times 256: sorted by size, they show in number order.
std::vector<Photo> MakeSizedFolder(const std::string& folder, size_t count) {
  fs::create_directories(folder);
  const std::vector<Rgb> colours = DistinctColours(count);
  if (colours.size() < count) throw std::runtime_error("road: too few distinct colours");
  std::vector<Photo> photos;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sized-%03zu.jpg", count - i);  // by name, the other way round
    Photo p{name, fs::canonical(folder).string() + "/" + name, colours[i], ""};
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colours[i].r, colours[i].g, colours[i].b);
    const Output made = Run({"convert", "(", "-size", "120x180", std::string("xc:") + hex, ")", "(", "-size", "120x180",
                             "pattern:checkerboard", "-colorspace", "gray", ")", "+append", "-quality", "92",
                             "-set", "comment", std::string(256 * (i + 1), 'x'), p.path});
    if (!made.Ok()) throw std::runtime_error("road: convert failed: " + made.err);
    photos.push_back(p);
  }
  return photos;
}

// Kelvra's window of 1400 x 900 on a folder of photos told apart by their
// colours, reached through the Metadata panel and read by their colours.
class BatchEdit : public InputRoadFixture {
protected:
  // The content pane's cells, in the window, left of its scroll bar.
  static constexpr Rect kCells{154, 118, 684, 754};

  // How many separate thumbnail-sized areas of each of PHOTOS' colours the
  // content pane shows now, by photo.
  std::vector<int> Counts(const std::vector<Photo>& photos) {
    const Image cells = kelvra_->Shot().Crop(kCells);
    std::vector<int> out;
    for (const Photo& p : photos) out.push_back(CountAreas(cells, p.signature));
    return out;
  }
  // The status bar's text begins with WANT rather than with any of OTHERS
  // (as many words each).
  bool StatusReads(const std::string& want, const std::vector<std::string>& others) {
    const Rect b = kelvra_->Browser().frame;
    const Image bar = desk_->Grab().Crop(Rect{b.x, b.y + b.height - 26, b.width / 2, 26});
    const std::vector<Rect> lines = InkLines(bar);
    if (lines.empty()) return false;
    std::vector<Rect> words;
    for (const Rect& run : InkRuns(bar.Crop(lines[0]), 3))
      if (run.x > 3) words.push_back({run.x, lines[0].y, run.width, lines[0].height});
    const size_t n = size_t(std::count(want.begin(), want.end(), ' ')) + 1;
    if (words.size() < n) return false;
    const Rect box{words[0].x, words[0].y, words[n - 1].Right() - words[0].x, words[0].height};
    const double wanted = ReadsAs(bar, box, want);
    for (const std::string& other : others)
      if (ReadsAs(bar, box, other) >= wanted) return false;
    return wanted > 0.45;
  }
};

// Sorted by size, twenty photos given a description in the Metadata panel
// grow, and their cells move behind others with the count unchanged: the
// grid, read from its top to its end, shows no photo twice on a screen and
// every photo somewhere, and the status bar still counts 113 items.
TEST_P(BatchEdit, ADescriptionGivenToTwentyPhotosSortedBySizeLeavesEachShownOnce) {
  const std::vector<Photo> photos = MakeSizedFolder(root_ + "/Pictures", 113);
  for (size_t i = 1; i < photos.size(); ++i)
    ASSERT_GT(fs::file_size(photos[i].path), fs::file_size(photos[i - 1].path)) << photos[i].name;
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(root_ + "/Pictures");
  kelvra_->Resize(1400, 900);
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"View", "Sort", "By Size"}, &why)) << why;
  const std::vector<Photo> first(photos.begin(), photos.begin() + 20);
  ASSERT_TRUE(kelvra_->WaitThumbnails(first, kLongWait, &why)) << "no thumbnail for " << why;
  kelvra_->Settle();
  WidenPanels();
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "Kelvra is still busy with the folder";
  ASSERT_TRUE(kelvra_->InReadingOrder(first)) << "the grid does not show the smallest photos first";

  // The twenty smallest: a click on the first, a shift-click on the last.
  ClickPhoto(photos[0]);
  const std::optional<Point> last = kelvra_->CellOf(photos[19]);
  ASSERT_TRUE(last) << photos[19].name << " is not shown";
  desk_->ClickWith("shift", last->x, last->y);
  kelvra_->Settle();
  // Counted as many as the folder holds before the edit too: a photo shown
  // twice from the folder's opening counts twice.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return StatusReads("113 items, 20 selected",
                           {"113 items, 1 selected", "112 items, 20 selected", "114 items, 20 selected"});
      },
      kShortWait, 300ms))
      << "the status bar does not read 113 items, 20 selected";
  // The Description field, eleven tabs after Creator; then Apply.
  EditCreator();
  for (int i = 0; i < 11; ++i) desk_->Key("Tab");
  kelvra_->Settle(200ms);
  desk_->Type("Harbour at dawn");
  ClickAt(kApply);
  for (const Photo& p : first)
    ASSERT_TRUE(WaitUntil([&] { return ExifTag(p.path, "-XMP-dc:Description") == "Harbour at dawn"; }, kLongWait,
                          500ms))
        << p.name << " holds the description " << ExifTag(p.path, "-XMP-dc:Description");
  ASSERT_GT(fs::file_size(photos[19].path), fs::file_size(photos[20].path)) << "the edit did not reorder the sizes";
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "Kelvra is still busy with the folder";
  kelvra_->Settle();
  Picture("after-the-edit");

  // From the top of the grid to its end, a notch of the wheel at a time:
  // no screen shows a photo twice, and every photo shows on one of them.
  std::vector<bool> seen(photos.size(), false);
  std::string twice;
  const Point wheel = At({kCells.x + kCells.width / 2, kCells.y + kCells.height / 2});
  Image before = kelvra_->Shot().Crop(kCells);
  for (int step = 0; step < 200; ++step) {
    const std::vector<int> counts = Counts(photos);
    for (size_t i = 0; i < photos.size(); ++i) {
      if (counts[i] > 0) seen[i] = true;
      if (counts[i] > 1 && twice.find(photos[i].name) == std::string::npos)
        twice += photos[i].name + " x" + std::to_string(counts[i]) + " ";
    }
    desk_->Wheel(wheel.x, wheel.y, 1);
    // Off the cells and the status bar, onto the empty end of the menu bar.
    const Point aside = At({700, 8});
    desk_->MoveTo(aside.x, aside.y);
    // The cells alone: the rest of the window may go on changing.
    const Point corner = At({kCells.x, kCells.y});
    const Image now =
        WaitAreaStill("the grid's cells after a scroll", Rect{corner.x, corner.y, kCells.width, kCells.height}, 400ms);
    if (DifferingFraction(before, now) < 0.0005) break;  // the end of the grid
    before = now;
  }
  std::string missing;
  for (size_t i = 0; i < photos.size(); ++i)
    if (!seen[i]) missing += photos[i].name + " ";
  EXPECT_EQ(twice, "") << "photos shown twice on one screen";
  EXPECT_EQ(missing, "") << "photos not shown at all";
  EXPECT_TRUE(StatusReads("113 items, 20 selected",
                          {"112 items, 20 selected", "114 items, 20 selected", "133 items, 20 selected"}))
      << "the status bar does not count 113 items";
}

INSTANTIATE_TEST_SUITE_P(Browsing2Road, BatchEdit, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
