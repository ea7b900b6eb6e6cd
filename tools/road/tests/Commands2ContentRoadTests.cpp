// Commands2ContentRoadTests.cpp - Commands of the content pane that once
// did nothing or left the wrong thing behind, used as a person uses them:
// File > Place with a script's item and without one, the Filter panel's
// counts after a rename while filtered, the selection Review Mode leaves,
// the status bar's hidden count, the Trash's names for two new folders
// undone, and the cells' lines under Grid Lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class Commands2ContentRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  void Start(const std::string& folder) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  void Select(const Photo& photo) {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << photo.name << " shows in no cell";
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
  }
  // A part of the browser window, as a window of its own.
  Window Part(int x, int y, int width, int height) {
    const Rect b = kelvra_->Browser().frame;
    return Window{0, "part of the browser", Rect{b.x + x, b.y + y, width, height}};
  }
  // The left column, where the default workspace shows the Filter panel.
  Window LeftColumn() {
    const Rect b = kelvra_->Browser().frame;
    return Part(0, b.height * 2 / 5, 240, b.height * 3 / 5 - 30);
  }
  // The status bar's text begins with WANT rather than with any of OTHERS
  // (as many words each), within a while.
  bool StatusReads(const std::string& want, const std::vector<std::string>& others) {
    const auto reads = [&] {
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
    };
    return WaitUntil(reads, kShortWait, 300ms);
  }
  // The names of PHOTOS whose thumbnails show now.
  std::set<std::string> Shown(const std::vector<Photo>& photos) {
    std::set<std::string> out;
    for (const Photo& p : photos)
      if (kelvra_->CellOf(p)) out.insert(p.name);
    return out;
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// A start-up script that puts "Stamp Here" into File > Place; its handler
// names the selected items in the title of a palette of its own (a script
// cannot write files).
void WritePlaceScript(const std::string& scripts) {
  fs::create_directories(scripts);
  std::ofstream(scripts + "/Place.jsx")
      << "#target kelvra\n"
      << "var stamp = new MenuElement('command', 'Stamp Here', 'at the end of submenu/Place', 'stampHere');\n"
      << "stamp.onSelect = function () {\n"
      << "  var names = [];\n"
      << "  var chosen = app.document.selections;\n"
      << "  for (var i = 0; i < chosen.length; ++i) names.push(chosen[i].name);\n"
      << "  var report = new Window('palette', 'placed: ' + names.join(', '), [900, 650, 1000, 690]);\n"
      << "  report.show();\n"
      << "};\n";
}

// File > Place holds only what scripts put there: a script's item shows in
// it with a selection, and choosing it runs the script's handler on the
// selected photo; with nothing put there the item is drawn disabled, in
// grey where it stood, and resting on it opens no empty submenu.
TEST_F(Commands2ContentRoad, PlaceOffersAScriptsItemAndRunsIt) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  const std::string scripts = SupportFolder(*home_) + "/Startup Scripts";
  WritePlaceScript(scripts);
  std::string why;
  Rect place;  // where Place stands in the File menu, from the menu's corner
  {
    SCOPED_TRACE("a start-up script's item in Place");
    Start(folder.path);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
    Select(folder.photos[1]);
    ASSERT_TRUE(kelvra_->WaitOffers("File", "Place", &why)) << why;
    const auto menu = kelvra_->OpenMenu("File", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(400ms);
    const auto at = kelvra_->FindText(*menu, "Place");
    ASSERT_TRUE(at) << "the File menu lists no Place";
    place = Rect{at->x - menu->frame.x, at->y - menu->frame.y, at->width, at->height};
    desk_->Key("Escape");
    kelvra_->Settle();
    ASSERT_TRUE(kelvra_->Choose({"File", "Place", "Stamp Here"}, &why)) << why;
    const std::optional<Window> report = desk_->WaitWindowOf(kelvra_->Prog().Pid(), "^placed: ", kShortWait);
    ASSERT_TRUE(report) << "choosing Stamp Here ran no handler";
    EXPECT_EQ(report->name, "placed: " + folder.photos[1].name);
    const Ending end = kelvra_->Quit();
    EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    kelvra_.reset();
  }
  SCOPED_TRACE("no script: Place is disabled");
  fs::remove_all(scripts);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  Select(folder.photos[1]);
  EXPECT_FALSE(kelvra_->Offers("File", "Place", &why)) << "File > Place is offered with nothing in it";
  const auto menu = kelvra_->OpenMenu("File", &why);
  ASSERT_TRUE(menu) << why;
  kelvra_->Settle(400ms);
  const Rect at{menu->frame.x + place.x, menu->frame.y + place.y, place.width, place.height};
  const Image item = desk_->Grab(at);
  Keep("place-item", item);
  EXPECT_GT(LumaSpread(item), 8) << "no item stands where Place stood";
  EXPECT_LT(CountNear(item, Rgb{0, 0, 0}, 80), 8) << "Place is drawn in an enabled item's ink";
  desk_->MoveTo(at.x + at.width / 2, at.y + at.height / 2);
  kelvra_->Settle(700ms);
  for (const Window& w : kelvra_->OtherWindows())
    EXPECT_EQ(w.id, menu->id) << "resting on Place opened a submenu";
  desk_->Key("Escape");
}

// Filtered by two labels, every shown photo renamed by Batch Rename: the
// Filter panel reads as it did before, each label with its count, and F5
// keeps it so.
TEST_F(Commands2ContentRoad, TheFilterPanelsCountsFollowARenameWhileFiltered) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 6, false);
  const char* labels[] = {"Approved", "Approved", "Approved", "Select", "Select", ""};
  for (size_t i = 0; i < folder.photos.size(); ++i) {
    if (!*labels[i]) continue;
    ASSERT_TRUE(road::Run({"exiftool", "-q", "-overwrite_original", std::string("-XMP:Label=") + labels[i],
                           folder.photos[i].path})
                    .ending.Clean());
  }
  const std::vector<Photo> labelled(folder.photos.begin(), folder.photos.begin() + 5);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  std::string why;
  // Approved, which the screen's reading does not take, is the row
  // between No Label and Select.
  std::optional<Rect> none, select;
  ASSERT_TRUE(WaitUntil(
      [&] {
        desk_->MoveTo(5, 5);
        WaitAreaStill("the Filter panel", LeftColumn().frame, 150ms);
        none = kelvra_->FindText(LeftColumn(), "No Label");
        select = kelvra_->FindText(LeftColumn(), "Select");
        return none && select && select->y > none->y + none->height;
      },
      kLongWait, 500ms))
      << "the Filter panel lists no No Label above Select";
  desk_->Click(select->x + 8, (none->y + select->y) / 2 + select->height / 2);
  kelvra_->Settle();
  desk_->Click(select->x + 8, select->y + select->height / 2);
  kelvra_->Settle();
  ASSERT_TRUE(WaitUntil([&] { return Shown(folder.photos).size() == labelled.size(); }, kLongWait, 300ms))
      << Shown(folder.photos).size() << " shown with the labels ticked";
  desk_->MoveTo(5, 5);
  const Image before = WaitAreaStill("the Filter panel", LeftColumn().frame, 700ms);
  Keep("filter-before", before);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+shift+r");
  const auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  ASSERT_TRUE(WaitUntil(
      [&] {
        int renamed = 0;
        for (const Photo& p : labelled) renamed += !fs::exists(p.path);
        return renamed == 5;
      },
      kLongWait, 300ms))
      << "the photos were not renamed";
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  const auto readsAsBefore = [&](const char* what) {
    desk_->MoveTo(5, 5);
    const Image now = WaitAreaStill("the Filter panel", LeftColumn().frame, 700ms);
    Keep(what, now);
    return DifferingFraction(before, now) < 0.002;
  };
  EXPECT_TRUE(WaitUntil([&] { return readsAsBefore("filter-after-rename"); }, kLongWait, 500ms))
      << "the Filter panel's counts changed with the names";
  EXPECT_EQ(Shown(folder.photos).size(), labelled.size()) << "the renamed photos left the filter's view";
  desk_->Key("F5");
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  EXPECT_TRUE(WaitUntil([&] { return readsAsBefore("filter-after-refresh"); }, kLongWait, 500ms))
      << "the Filter panel's counts changed with a refresh";
  EXPECT_TRUE(kelvra_->FindText(LeftColumn(), "Select")) << "the panel lists no Select";
}

// Review Mode leaves the items still in review selected: of two selected
// photos the two, and of a whole folder reviewed the ones not taken out.
TEST_F(Commands2ContentRoad, ReviewModeLeavesWhatWasReviewedSelected) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 4, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto& p = folder.photos;
  std::string why;
  const auto review = [&](const std::vector<std::string>& keys) {
    desk_->Key("ctrl+b");
    const auto window = kelvra_->WaitWindow(FullScreen(*display_, "review window"), &why);
    ASSERT_TRUE(window) << why;
    kelvra_->Settle();
    for (const std::string& key : keys) {
      desk_->Key(key);
      kelvra_->Settle();
    }
    desk_->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kLongWait)) << "review mode did not end";
    kelvra_->Settle();
  };
  {
    SCOPED_TRACE("two selected");
    Select(p[0]);
    const auto at = kelvra_->CellOf(p[2]);
    ASSERT_TRUE(at);
    desk_->ClickWith("ctrl", at->x, at->y);
    kelvra_->Settle();
    ASSERT_TRUE(StatusReads("4 items, 2 selected", {"4 items, 1 selected"}));
    review({});
    Picture("after-two");
    EXPECT_TRUE(StatusReads("4 items, 2 selected", {"4 items, 4 selected", "4 items, 3 selected"}))
        << "review of two photos left another selection";
  }
  {
    SCOPED_TRACE("the whole folder, one taken out");
    Select(p[1]);
    // Down takes the shown photo out of review.
    review({"Down"});
    Picture("after-all-but-one");
    EXPECT_TRUE(StatusReads("4 items, 3 selected", {"4 items, 4 selected", "4 items, 1 selected"}))
        << "review of the folder without one left another selection";
  }
}

// The program's own files in a folder, its sort order and its exported
// cache, are not the folder's hidden items: the status bar counts only the
// one hidden file a person put there.
TEST_F(Commands2ContentRoad, TheStatusBarCountsNoneOfTheProgramsOwnFilesAsHidden) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  std::ofstream(folder.path + "/.notes") << "harbour survey\n";
  std::ofstream(folder.path + "/.KelvraSort") << "";
  std::ofstream(folder.path + "/.KelvraCache") << "";
  std::ofstream(folder.path + "/.KelvraCacheT") << "";
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  EXPECT_TRUE(StatusReads("3 items, 1 hidden", {"3 items, 4 hidden", "3 items, 3 hidden", "3 items, 2 hidden"}))
      << "the status bar counts the program's own files as hidden";
  Picture("status-bar");
}

// Two new folders, each undone, lie in the Trash as "untitled folder" and
// "untitled folder 2", as a second new folder is named.
TEST_F(Commands2ContentRoad, TwoUndoneNewFoldersAreNamedInTheTrashAsNewFoldersAre) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const std::string made = folder.path + "/untitled folder";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    desk_->Key("ctrl+shift+n");
    ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(made); }, kShortWait, 200ms)) << "no " << made;
    kelvra_->Settle();
    desk_->Key("ctrl+z");
    ASSERT_TRUE(WaitUntil([&] { return !fs::exists(made); }, kShortWait, 200ms)) << "Undo left the new folder";
    kelvra_->Settle();
  }
  std::set<std::string> trashed;
  for (const auto& e : fs::directory_iterator(home_->data + "/Trash/files")) trashed.insert(e.path().filename());
  EXPECT_EQ(trashed, (std::set<std::string>{"untitled folder", "untitled folder 2"}));
  std::ifstream info(home_->data + "/Trash/info/untitled folder 2.trashinfo");
  std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Path=" + folder.path + "/untitled%20folder\n"), std::string::npos) << text;
}

// Under Grid Lock each cell keeps its lines: the name and the Date Created
// line under it.
TEST_F(Commands2ContentRoad, GridLockKeepsTheCellsDateLine) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  fs::create_directories(home_->config);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ShowSecondLineMetadata</key>\n\t<true/>\n"
         "\t<key>SecondLineMetadataType</key>\n\t<string>date-created</string>\n"
         "</dict>\n</plist>\n";
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  // The ink of the line under the first photo's name (its grey date), in
  // its cell: the pixels that stand out from the backdrop there.
  const auto dateInk = [&](const char* what) {
    desk_->MoveTo(5, 5);
    const Image shot = kelvra_->Shot();
    const Rect box = SolidBox(shot, folder.photos[0].signature);
    if (box.Empty()) return -1;
    // The photo is its plain half and a patterned half: the cell's texts
    // stand centred under the two, inside the cell's frame (as wide as the
    // smallest cell, whatever the picture's size).
    const Image under = shot.Crop({std::max(0, box.x + box.width - 34), box.Bottom() + 2, 68, 80});
    const std::vector<Rect> lines = InkLines(under);
    if (lines.empty()) return -2;
    const Image date = under.Crop({0, lines[0].Bottom() + 1, under.Width(), 16});
    Keep(what, under);
    if (date.Height() < 4) return -3;
    const Rgb backdrop = date.At(0, date.Height() - 1);
    int ink = 0;
    for (int y = 0; y < date.Height(); ++y)
      for (int x = 0; x < date.Width(); ++x) {
        const Rgb c = date.At(x, y);
        ink += std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) + std::abs(c.b - backdrop.b) > 40;
      }
    return ink;
  };
  const int before = dateInk("cell-before");
  ASSERT_GT(before, 30) << "the cell shows no date under its name";
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"View", "Grid Lock"}, &why) || kelvra_->Choose({"View", "Lock"}, &why)) << why;
  kelvra_->Settle();
  EXPECT_TRUE(WaitUntil([&] { return dateInk("cell-locked") > before / 2; }, kShortWait, 300ms))
      << "the date under the name has " << dateInk("cell-locked") << " pixels of ink under Grid Lock, "
      << before << " before";
  // The lock keeps its rows and columns: a shorter window makes every row
  // shorter than a natural cell, and the picture gives up the height.
  const Rect frame = desk_->Refresh(kelvra_->Browser()).value_or(kelvra_->Browser()).frame;
  kelvra_->Resize(frame.width, frame.height * 2 / 3);
  kelvra_->Settle();
  EXPECT_TRUE(WaitUntil([&] { return dateInk("cell-locked-shorter") > before * 3 / 4; }, kShortWait, 300ms))
      << "the date under the name has " << dateInk("cell-locked-shorter")
      << " pixels of ink in a shorter locked row, " << before << " before";
  Picture("grid-lock");
}

}  // namespace
