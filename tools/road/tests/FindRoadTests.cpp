// FindRoadTests.cpp - Finding photos, smart and hand-made collections, and
// display templates that run a script, as a person meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string CollectionsFolder(const Home& home) { return SupportFolder(home) + "/Collections"; }

// Writes keywords and a rating into a photo, as another program would.
void Tag(const Photo& photo, const std::string& keyword, int rating) {
  const Output o = Run({"exiftool", "-q", "-overwrite_original", "-XMP:Subject=" + keyword,
                        "-XMP:Rating=" + std::to_string(rating), photo.path},
                       std::chrono::seconds(60));
  if (!o.ending.Clean()) throw std::runtime_error("exiftool failed on " + photo.path);
}

// The photos of the find: two with "Paris" rated 3 and up (one in a
// subfolder), one with "Paris" rated 1 and one with "Rome" rated 5.
struct FindFixture {
  Photo parisTop, parisDeep, parisLow, rome;
  std::string folder;
};

FindFixture MakeFindFolder(const std::string& root) {
  FindFixture f;
  f.folder = root + "/Pictures";
  fs::create_directories(f.folder + "/Trip");
  const auto& colours = SignatureColours();
  auto photo = [&](const std::string& relative, int colour) {
    Photo p{fs::path(relative).filename().string(), f.folder + "/" + relative, colours[size_t(colour)], ""};
    MakePhoto(p.path, p.signature, 640, 480, colour + 1);
    return p;
  };
  f.parisTop = photo("paris-top.jpg", 0);
  f.rome = photo("rome.jpg", 1);
  f.parisDeep = photo("Trip/paris-deep.jpg", 2);
  f.parisLow = photo("Trip/paris-low.jpg", 3);
  Tag(f.parisTop, "Paris", 4);
  Tag(f.rome, "Rome", 5);
  Tag(f.parisDeep, "Paris", 3);
  Tag(f.parisLow, "Paris", 1);
  return f;
}

// Places in the browser window of 1400 x 900, from its top-left corner:
// the Collections tab, second of the dock below the Favorites, and the
// first row of its list.
constexpr int kCollectionsTabX = 76, kCollectionsTabY = 426;
constexpr int kFirstCollectionX = 60, kFirstCollectionY = 446;
// Places in the Find dialog, from its left edge and from the top of the
// "Criteria" title: the first row's field, operator, value and add button;
// each further row 30 pixels lower.
// The refine task drop-down in the tool bar, from the window's top-left
// corner.
constexpr int kRefineX = 369, kRefineY = 35;
constexpr int kFieldX = 100, kOperatorX = 272, kValueX = 470, kAddX = 632, kRowY = 40, kRowStep = 30;

class FindRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  // Starts Kelvra on the folder with its window enlarged.
  void Start(const std::string& folder, const std::string& log = "kelvra") {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder, log);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  // The menu window that a click on a pop-up opened (a window of the
  // program other than the browser and OWNER).
  std::optional<Window> WaitMenu(const Window& owner) {
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          for (const Window& w : kelvra_->OtherWindows())
            if (w.id != owner.id) {
              menu = w;
              return true;
            }
          return false;
        },
        kShortWait);
    return menu;
  }
  // Clicks at (X, Y) of the screen to open a pop-up of OWNER and chooses the
  // item of its menu that reads ITEM, or else the FROM_END-th line counted
  // from its last (1: the last; the pointer may hide the first lines).
  void ChooseFromPopup(const Window& owner, int x, int y, const std::string& item, int fromEnd = 0) {
    desk_->Click(x, y);
    const std::optional<Window> menu = WaitMenu(owner);
    ASSERT_TRUE(menu) << "no menu opened for " << item;
    // The menu opens with its current line under the pointer, which hides
    // that line's text: the pointer goes beside the menu before it is read.
    desk_->MoveTo(menu->frame.Right() + 20, menu->frame.y + 4);
    kelvra_->Settle(400ms);
    Picture("menu-for-" + item);
    if (fromEnd <= 0) {
      std::string why;
      ASSERT_TRUE(kelvra_->ClickText(*menu, item, &why)) << why;
    } else {
      const std::vector<Rect> lines = InkLines(desk_->Grab().Crop(menu->frame));
      ASSERT_GE(int(lines.size()), fromEnd) << "the menu has " << lines.size() << " lines";
      const Rect& r = lines[lines.size() - size_t(fromEnd)];
      desk_->Click(menu->frame.x + menu->frame.width / 2, menu->frame.y + r.y + r.height / 2);
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const Window& w : kelvra_->OtherWindows())
            if (w.id == menu->id) return false;
          return true;
        },
        kShortWait))
        << "the menu stays";
  }
  // Waits for the browser window W to show exactly the photos in SHOWN of
  // ALL.
  bool ShowsOnly(const Window& w, const std::vector<Photo>& shown, const std::vector<Photo>& all) {
    return WaitUntil(
        [&] {
          const std::optional<Window> now = desk_->Refresh(w);
          if (!now) return false;
          const Image shot = desk_->Grab().Crop(now->frame);
          for (const Photo& p : all) {
            const bool wanted = std::any_of(shown.begin(), shown.end(),
                                            [&](const Photo& s) { return s.path == p.path; });
            const Rect box = SolidBox(shot, p.signature);
            if ((box.width * box.height >= 60) != wanted) return false;
          }
          return true;
        },
        kLongWait, 500ms);
  }
  // Hands PATH to the running Kelvra as the desktop does (a second
  // "kelvra PATH", which ends once the running copy has it) and waits for
  // the browser window that it opens.
  std::optional<Window> HandOver(const std::string& path) {
    const pid_t pid = kelvra_->Prog().Pid();
    std::vector<unsigned long> known;
    for (const Window& w : desk_->WindowsOf(pid)) known.push_back(w.id);
    const Output handed = road::Run({BinFolder() + "/kelvra", path}, home_->For(*display_), kShortWait, &home_->user);
    EXPECT_TRUE(handed.ending.Clean()) << "the second start " << handed.ending.Describe() << ": " << handed.err;
    const std::regex browser("Kelvra$");
    std::optional<Window> made;
    WaitUntil(
        [&] {
          for (const Window& w : desk_->WindowsOf(pid))
            if (std::find(known.begin(), known.end(), w.id) == known.end() && std::regex_search(w.name, browser)) {
              made = w;
              return true;
            }
          return false;
        },
        kLongWait);
    return made;
  }
  void ClickCollectionsTab() {
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + kCollectionsTabX, b.y + kCollectionsTabY);
  }
  // Clicks the button of the search bar over the thumbnails that reads
  // TEXT (the bar's right part, under the window's tool bar).
  bool ClickInSearchBar(const std::string& text) {
    const Rect b = kelvra_->Browser().frame;
    const auto at = kelvra_->FindText(Window{0, "", {b.x + b.width - 700, b.y + 116, 700, 30}}, text);
    if (!at) return false;
    desk_->Click(at->x + at->width / 2, at->y + at->height / 2);
    return true;
  }
  // The first row of the Collections panel's list, on the screen.
  Point FirstCollection() {
    const Rect b = kelvra_->Browser().frame;
    return {b.x + kFirstCollectionX, b.y + kFirstCollectionY};
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// Ctrl+F, keyword contains "Paris" and rating at least 3 stars, across
// subfolders: the window shows the two photos that match. Saved as a smart
// collection it is a file in the collections folder and a row of the
// Collections panel; after a restart the file opens in a window of its
// own, and handed to the running program in another.
TEST_F(FindRoad, FindsKeywordAndRatingAcrossSubfoldersAndSavesASmartCollection) {
  const FindFixture f = MakeFindFolder(root_);
  const std::vector<Photo> all{f.parisTop, f.rome, f.parisDeep, f.parisLow};
  // The subfolder was browsed once before: the cache knows its photos.
  Start(f.folder + "/Trip", "kelvra-trip");
  ASSERT_TRUE(kelvra_->WaitThumbnails({f.parisDeep, f.parisLow}, kLongWait));
  const Ending browsed = kelvra_->Quit();
  ASSERT_TRUE(browsed.Clean()) << browsed.Describe();
  kelvra_.reset();
  Start(f.folder);
  ASSERT_TRUE(kelvra_->WaitThumbnails({f.parisTop, f.rome}, kLongWait));
  const Rect b = kelvra_->Browser().frame;
  desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
  desk_->Key("ctrl+f");
  std::string why;
  std::optional<Window> dialog = kelvra_->WaitWindow(kFind, &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  Picture("find-dialog");
  const std::optional<Rect> criteria = kelvra_->FindText(*dialog, "Criteria");
  ASSERT_TRUE(criteria) << "no criteria in the dialog";
  const int x0 = dialog->frame.x, row1 = criteria->y + kRowY, row2 = row1 + kRowStep;

  // The first row: Keywords contains Paris (the text cursor waits in the
  // value once the field is chosen).
  ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(*dialog, x0 + kFieldX, row1, "Keywords"));
  desk_->Click(x0 + kValueX, row1);
  ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
  desk_->Type("Paris");
  // A second row after it: Rating, is greater than or equal to (the last
  // of its operators), three stars (the third of its values from the last:
  // five, four, three).
  desk_->Click(x0 + kAddX, row1);
  ASSERT_TRUE(WaitUntil(
      [&] {
        auto now = desk_->Refresh(*dialog);
        return now && now->frame.height >= dialog->frame.height + kRowStep;
      },
      kShortWait))
      << "no second row";
  dialog = desk_->Refresh(*dialog);
  kelvra_->Settle();
  ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(*dialog, x0 + kFieldX, row2, "Rating"));
  ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(*dialog, x0 + kOperatorX, row2, "at-least", 1));
  ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(*dialog, x0 + kValueX, row2, "three-stars", 3));
  Picture("criteria");
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Find", &why)) << why;
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  EXPECT_TRUE(ShowsOnly(kelvra_->Browser(), {f.parisTop, f.parisDeep}, all)) << "not the photos of the find";
  Picture("results");

  // Save As Smart Collection, named by the user.
  ASSERT_TRUE(WaitUntil([&] { return ClickInSearchBar("Save As Smart Collection"); }, kShortWait))
      << "no Save As Smart Collection in the window at " << kelvra_->Browser().frame.Describe();
  auto name = kelvra_->WaitWindow(WithKeys(kSmartCollectionName), &why);
  ASSERT_TRUE(name) << why;
  desk_->Key("ctrl+a");
  desk_->Type("Paris-trip");
  desk_->Key("Return");
  const std::string file = CollectionsFolder(*home_) + "/Paris-trip.collection";
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(file); }, kShortWait)) << "no collection file";
  EXPECT_NE(ReadText(file).find("keyword"), std::string::npos) << ReadText(file);
  EXPECT_NE(ReadText(file).find("rating"), std::string::npos) << ReadText(file);

  // The Collections panel lists it: from a folder, a click on its row
  // shows the collection.
  ASSERT_TRUE(ClickInSearchBar("Close")) << "no Close in the search bar";
  EXPECT_TRUE(ShowsOnly(kelvra_->Browser(), {f.parisTop, f.rome}, all)) << "the search did not close";
  ClickCollectionsTab();
  kelvra_->Settle();
  const Point first = FirstCollection();
  desk_->Click(first.x, first.y);
  EXPECT_TRUE(ShowsOnly(kelvra_->Browser(), {f.parisTop, f.parisDeep}, all)) << "the panel's row does not show it";
  Picture("collections-panel");
  const Ending end = kelvra_->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  kelvra_.reset();

  // After a restart the file opens in a window of its own.
  kelvra_ = StartKelvra(file, "kelvra-again");
  kelvra_->Resize(1400, 900);
  EXPECT_TRUE(ShowsOnly(kelvra_->Browser(), {f.parisTop, f.parisDeep}, all)) << "the collection's photos do not show";
  Picture("reopened");

  // Handed to the running program, as the desktop opens the file, it opens
  // in one more window.
  const std::optional<Window> handed = HandOver(file);
  ASSERT_TRUE(handed) << "no window for the handed collection";
  EXPECT_TRUE(ShowsOnly(*handed, {f.parisTop, f.parisDeep}, all)) << "the handed collection's photos do not show";
  Picture("handed-over");
}

// A folder handed to the running program (a second "kelvra FOLDER", as the
// desktop starts it) opens in another window of the running program.
TEST_F(FindRoad, AFolderHandedToTheRunningProgramOpensInANewWindow) {
  const FindFixture f = MakeFindFolder(root_);
  Start(f.folder);
  ASSERT_TRUE(kelvra_->WaitThumbnails({f.parisTop, f.rome}, kLongWait));
  const std::optional<Window> trip = HandOver(f.folder + "/Trip");
  ASSERT_TRUE(trip) << "no window for the handed folder";
  EXPECT_TRUE(ShowsOnly(*trip, {f.parisDeep, f.parisLow}, {f.parisTop, f.rome, f.parisDeep, f.parisLow}))
      << "the new window does not show the handed folder";
  Picture("handed-over");
}

// Two photos dropped onto a hand-made collection in the Collections panel
// become its members in its file; Undo takes both out again.
TEST_F(FindRoad, PhotosDroppedOnAHandMadeCollectionAreAddedAndUndone) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  fs::create_directories(CollectionsFolder(*home_));
  const std::string picks = CollectionsFolder(*home_) + "/Picks.filelist";
  std::ofstream(picks) << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                          "<arbitrary_collection version='1'></arbitrary_collection>";
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  ClickCollectionsTab();
  kelvra_->Settle();
  Picture("collections-panel");
  const Point row = FirstCollection();
  auto a = kelvra_->CellOf(folder.photos[0]);
  auto b = kelvra_->CellOf(folder.photos[1]);
  ASSERT_TRUE(a && b);
  desk_->Click(a->x, a->y);
  desk_->ClickWith("ctrl", b->x, b->y);
  kelvra_->Settle();
  desk_->Drag(b->x, b->y, row.x, row.y);
  auto members = [&] {
    const std::string text = ReadText(picks);
    int n = 0;
    for (size_t at = text.find("<file "); at != std::string::npos; at = text.find("<file ", at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(WaitUntil([&] { return members() == 2; }, kShortWait)) << ReadText(picks);
  EXPECT_NE(ReadText(picks).find(folder.photos[0].name), std::string::npos);
  EXPECT_NE(ReadText(picks).find(folder.photos[1].name), std::string::npos);
  Picture("dropped");
  desk_->Click(a->x, a->y);
  desk_->Key("ctrl+z");
  EXPECT_TRUE(WaitUntil([&] { return members() == 0; }, kShortWait)) << ReadText(picks);
  for (const Photo& p : folder.photos) EXPECT_TRUE(fs::exists(p.path)) << "a collection only links its members";
}

// An extra line of the thumbnails whose display template runs a script
// shows the script's value under each photo, not an error.
TEST_F(FindRoad, ADisplayTemplatesScriptShowsItsValue) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  fs::create_directories(home_->config);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ShowSecondLineMetadata</key>\n\t<true/>\n"
         "\t<key>SecondLineMetadataType</key>\n"
         "\t<string>[[javascript:'Score' + (6 * 7)]]</string>\n"
         "</dict>\n</plist>\n";
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  // The line under each photo's name.
  auto below = [&](const Photo& p) {
    const auto at = kelvra_->CellOf(p);
    return at ? Window{0, "", {at->x - 80, at->y + 58, 160, 36}} : Window{};
  };
  for (const Photo& p : folder.photos) {
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->FindText(below(p), "Score42").has_value(); }, kLongWait))
        << "the script's value does not show under " << p.name;
    EXPECT_FALSE(kelvra_->FindText(below(p), "<javascript").has_value()) << p.name;
  }
  Picture("template");
}

// The refine task drop-down of the tool bar offers Review Mode, Batch
// Rename... and File Info... for the selected photos; Batch Rename...
// opens its dialog.
TEST_F(FindRoad, TheRefineTaskDropDownOpensBatchRename) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto photo = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(photo);
  desk_->Click(photo->x, photo->y);
  kelvra_->Settle();
  const Window browser = kelvra_->Browser();
  desk_->Click(browser.frame.x + kRefineX, browser.frame.y + kRefineY);
  const std::optional<Window> menu = WaitMenu(browser);
  ASSERT_TRUE(menu) << "no menu from the refine drop-down";
  kelvra_->Settle(400ms);
  Picture("refine-menu");
  for (const char* item : {"Review Mode", "File Info..."})
    EXPECT_TRUE(kelvra_->FindText(*menu, item)) << "the menu has no " << item;
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*menu, "Batch Rename...", &why)) << why;
  const std::optional<Window> dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  Picture("batch-rename");
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
}

}  // namespace
