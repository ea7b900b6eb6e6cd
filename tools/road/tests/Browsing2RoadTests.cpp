// Browsing2RoadTests.cpp - the browser window's grid, Folders tree,
// collections, batch rename and window state, used as a person uses them:
// each item shows once however often the folder is read again, names typed
// are kept, and what one run leaves fits the next run's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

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
  const std::optional<Window> dialog = kelvra_->WaitWindowShowing("Preview...", kelvra_->Browser());
  ASSERT_TRUE(dialog) << "no batch rename dialog";
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Preview...", &why)) << why;
  const std::optional<Window> preview = kelvra_->WaitWindowShowing("OK", *dialog);
  ASSERT_TRUE(preview) << "no preview";
  Picture("preview");
  ASSERT_TRUE(kelvra_->ClickText(*preview, "OK", &why)) << why;
  WaitUntil([&] { return !desk_->Refresh(*preview) || desk_->Refresh(*preview)->frame.width == 0; }, kShortWait,
            200ms);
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

}  // namespace
