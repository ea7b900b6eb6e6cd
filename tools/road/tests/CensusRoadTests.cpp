// CensusRoadTests.cpp - Menu commands of the census (CommandCensus.tsv)
// that no other road test chooses, chosen by their titles or keys: Tools >
// Create Metadata Template..., Window > Workspace > New Workspace..., View
// > Refresh, Tools > Cache > Purge Cache For Folder, the Edit menu's
// selection commands and turns, View > Show Reject Files and Sort >
// Ascending Order, the Label menu's ratings and labels, the Tools menu's
// template commands, the thumbnail menu's Duplicate and Move to Trash, and
// the View menu's switches of what the grid shows and how.
// Commands that share a start share one program run, each check naming
// its command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "tools/road/RoadCensus.h"
#include "tools/road/RoadScreen.h"
#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"
#include "tools/road/RoadText.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The check every road test makes as it ends: a row naming it whose command
// it chose by another path, or never, is told, with how it was chosen; a
// row naming another test, or none, is not the test's.
TEST(RoadCensusCheck, ARowsTestThatStopsChoosingItsCommandByItsPathIsTold) {
  const std::vector<CensusRow> rows = {
      {"OpenWith", "File > Open With", "", "ContextMenuRoad.Opens", 10},
      {"OpenWith", "Thumbnail menu > Open With", "", "ContextMenuRoad.Opens", 11},
      {"tarvo/command/quit", "key Ctrl+Q", "", "QuitRoad.Quits; ContextMenuRoad.Opens", 12},
      {"fetchora/quickviewer.getphoto", "Fetchora > Get Photos", "", "Managers/FetchoraRoad.Gets/none", 13},
      {"Eject", "File > Eject", "", "cannot here: none", 14},
      {"ViewPanel", "Window > <panel> Panel", "", "ContextMenuRoad.Opens", 15}};
  EXPECT_EQ(UnchosenRows(rows, "ContextMenuRoad.Opens",
                         "OpenWith\tmenu bar\ntarvo/command/quit\tkey\nViewPanel?ViewPanels=x\tmenu bar\n"),
            std::vector<std::string>{"census line 11 says this test chooses OpenWith by Thumbnail menu > Open With "
                                     "(context menu); it chose it only by menu bar"});
  EXPECT_EQ(UnchosenRows(rows, "ContextMenuRoad.Opens",
                         "OpenWith\tmenu bar\nOpenWith\tcontext menu\ntarvo/command/quit\tkey\nViewPanel\tmenu bar\n"),
            std::vector<std::string>{});
  EXPECT_EQ(UnchosenRows(rows, "Managers/FetchoraRoad.Gets/none", "fetchora/quickviewer.getphoto\tkey\n"),
            std::vector<std::string>{"census line 13 says this test chooses fetchora/quickviewer.getphoto by "
                                     "Fetchora > Get Photos (button); it chose it only by key"});
  EXPECT_EQ(UnchosenRows(rows, "QuitRoad.Quits", "").size(), 1u);
  EXPECT_EQ(UnchosenRows(rows, "QuitRoad", "").size(), 0u) << "a test named in part is not named";
}

class CensusRoad : public RoadTest {
protected:
  // PREPARE, when given, changes the folder's files before the program
  // first reads them.
  void Start(int photos, const std::function<void()>& prepare = {}) {
    folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", photos, false);
    if (prepare) prepare();
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) EXPECT_TRUE(kelvra_->Quit().Clean());
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  // Every file under the user's home whose name ends in SUFFIX.
  std::vector<std::string> FilesEndingIn(const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home_->root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file() && it->path().string().ends_with(suffix)) out.push_back(it->path().string());
    return out;
  }

  // How many cells show PHOTO's picture on the row of its first: runs of
  // its signature colour as wide as a thumbnail's plain half.
  int CellsShowing(const Photo& photo) {
    const auto at = kelvra_->CellOf(photo);
    if (!at) return 0;
    const Rect frame = kelvra_->Browser().frame;
    const Image shot = kelvra_->Shot();
    const int y = at->y - frame.y;
    const auto near = [&](Rgb c) {
      return std::abs(int(c.r) - photo.signature.r) < 30 && std::abs(int(c.g) - photo.signature.g) < 30 &&
             std::abs(int(c.b) - photo.signature.b) < 30;
    };
    int cells = 0, run = 0;
    for (int x = 0; x <= shot.Width(); ++x) {
      if (x < shot.Width() && near(shot.At(x, y))) {
        ++run;
        continue;
      }
      if (run >= 20) ++cells;
      run = 0;
    }
    return cells;
  }

  // The words of the status bar's text ("3 items, 1 selected - 42 KB"),
  // in its left half, and the picture they are in.
  std::vector<Rect> StatusWords(Image& bar) {
    const Rect b = kelvra_->Browser().frame;
    bar = desk_->Grab().Crop(Rect{b.x, b.y + b.height - 26, b.width / 2, 26});
    const std::vector<Rect> lines = InkLines(bar);
    if (lines.empty()) return {};
    std::vector<Rect> words;
    // Words are more than 3 columns apart; the window's edge is no word.
    for (const Rect& run : InkRuns(bar.Crop(lines[0]), 3))
      if (run.x > 3) words.push_back({run.x, lines[0].y, run.width, lines[0].height});
    return words;
  }
  // The status bar's text begins with WANT rather than with any of OTHERS
  // (as many words each); with ALONE, it holds no more words than WANT.
  bool StatusReads(const std::string& want, const std::vector<std::string>& others, bool alone = false) {
    Image bar;
    const std::vector<Rect> words = StatusWords(bar);
    const size_t n = size_t(std::count(want.begin(), want.end(), ' ')) + 1;
    if (words.size() < n || (alone && words.size() != n)) return false;
    const Rect box{words[0].x, words[0].y, words[n - 1].Right() - words[0].x, words[0].height};
    const double wanted = ReadsAs(bar, box, want);
    for (const std::string& other : others)
      if (ReadsAs(bar, box, other) >= wanted) return false;
    return wanted > 0.45;
  }
  bool WaitStatus(const std::string& want, const std::vector<std::string>& others, bool alone = false) {
    return WaitUntil([&] { return StatusReads(want, others, alone); }, kShortWait, 300ms);
  }

  // Chooses the menu command at PATH, each item read right of its menu's
  // tick column: a tick beside a title joins it into one run of ink.
  bool ChooseTicked(const std::vector<std::string>& path, std::string* why) {
    auto menu = kelvra_->OpenMenu(path[0], why);
    for (size_t i = 1; menu && i < path.size(); ++i) {
      const size_t open = kelvra_->OtherWindows().size();
      const Window right{menu->id, menu->name,
                         Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
      if (!kelvra_->ClickText(right, path[i], why)) break;
      if (i + 1 == path.size()) return true;
      // The submenu: the menu window that opened right of this one.
      const Rect parent = menu->frame;
      menu.reset();
      WaitUntil(
          [&] {
            const auto windows = kelvra_->OtherWindows();
            if (windows.size() <= open) return false;
            for (const Window& w : windows)
              if (w.frame.x > parent.x + parent.width / 2) menu = w;
            return bool(menu);
          },
          kShortWait, 100ms);
      if (!menu && why) *why = "the submenu \"" + path[i] + "\" did not open";
      if (menu) kelvra_->Settle();
    }
    for (size_t i = 0; i < path.size(); ++i) desk_->Key("Escape");
    return false;
  }

  // Right-clicks PHOTO's cell and chooses ITEM of the menu it opens; the
  // menu in CHOSEN. The cell is found again once the click that selects it
  // has settled, and the menu is the window that the right click opened,
  // read once it has stopped drawing.
  bool ChooseOnPhoto(const Photo& photo, const std::string& item, std::string* why, Window* chosen = nullptr) {
    auto at = kelvra_->CellOf(photo);
    if (!at) {
      *why = "no cell shows " + photo.name;
      return false;
    }
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
    at = kelvra_->CellOf(photo);
    if (!at) {
      *why = "no cell shows " + photo.name + " once it is selected";
      return false;
    }
    std::set<unsigned long> before;
    for (const Window& w : kelvra_->OtherWindows()) before.insert(w.id);
    desk_->Click(at->x, at->y, 3);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          for (const Window& w : kelvra_->OtherWindows())
            if (!before.count(w.id)) menu = w;
          return bool(menu);
        },
        kShortWait);
    if (!menu) {
      *why = "a right click on " + photo.name + " opened no menu";
      return false;
    }
    WaitAreaStill("the context menu of " + photo.name, menu->frame, 400ms);
    if (chosen) *chosen = *menu;
    if (kelvra_->ClickText(*menu, item, why)) return true;
    desk_->Key("Escape");
    return false;
  }

  // Whether PHOTO's cell marks it a reject: the red "Reject" drawn in the
  // line between its thumbnail and its name, once the window holds the
  // rating it wrote.
  bool MarkedRejected(const Photo& photo) {
    const Image shot = kelvra_->Shot();
    const Rect plain = SolidBox(shot, photo.signature, 30);
    if (plain.Empty()) return false;
    int red = 0;
    for (int y = plain.Bottom() + 2; y < std::min(shot.Height(), plain.Bottom() + 20); ++y)
      for (int x = plain.x; x < std::min(shot.Width(), plain.x + 2 * plain.width); ++x) {
        const Rgb c = shot.At(x, y);
        red += c.r >= 170 && c.g <= 110 && c.b <= 110;
      }
    return red >= 20;
  }

  // Clicks PHOTO's cell, which selects it alone.
  void ClickPhoto(const Photo& photo) {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << "no cell shows " << photo.name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
  }
  // The heading rows of the template dialog's list, top to bottom: the
  // runs of rows drawn in the headings' grey band (headings one under the
  // other make one run), found at column X of the screen right of their
  // titles, each from LEFT on.
  std::vector<Window> HeadingRows(const Window& dialog, int left, int x) {
    const Image screen = desk_->Grab();
    std::vector<Window> rows;
    int start = -1;
    for (int y = dialog.frame.y; y <= dialog.frame.y + dialog.frame.height; ++y) {
      const Rgb c = y < dialog.frame.y + dialog.frame.height ? screen.At(x, y) : Rgb{};
      const bool band = std::abs(int(c.r) - 0xC1) < 6 && std::abs(int(c.g) - 0xC1) < 6 && std::abs(int(c.b) - 0xC1) < 6;
      if (band && start < 0) start = y;
      if (!band && start >= 0) {
        if (y - start >= 10) rows.push_back(Window{0, "heading", Rect{left, start, x - left, y - start}});
        start = -1;
      }
    }
    return rows;
  }
  static bool WaitTag(const std::string& path, const std::string& tag, const std::string& value) {
    return WaitUntil([&] { return ExifTag(path, tag) == value; }, kShortWait, 500ms);
  }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

// Tools > Create Metadata Template... saves a template under the name
// typed in its dialog, with the values typed into its checked fields; its
// list names every group, the closed ones too. Tools > Append Metadata then
// gives the template's values to the properties a photo's file lacks and
// keeps the values it holds, and Replace Metadata puts the template's values
// in their place; Tools > Edit Metadata Template opens the dialog with them.
TEST_F(CensusRoad, CreateMetadataTemplateSavesTheTypedTemplate) {
  Start(2, [&] {
    const Output o = road::Run({"exiftool", "-q", "-overwrite_original", "-XMP-xmpDM:Artist=Old Name",
                          folder_.photos[1].path});
    ASSERT_TRUE(o.Ok()) << o.err;
  });
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Tools", "Create Metadata Template..."}, &why)) << why;
  auto dialog = kelvra_->WaitWindow(kNewTemplate, &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  // The name field, as a person clicks into it, right of its label.
  auto name = kelvra_->FindText(*dialog, "Template Name:");
  ASSERT_TRUE(name) << "no template name field shows";
  // Every group heading names its group, the closed ones too.
  const std::vector<Window> headings = HeadingRows(*dialog, name->x + 34, name->x + 250);
  std::optional<Rect> core, audio;
  for (const Window& band : headings) {
    if (!core) core = kelvra_->FindText(band, "IPTC Core");
    if (!audio) audio = kelvra_->FindText(band, "Audio");
  }
  EXPECT_TRUE(core) << "the first heading, of a closed group, shows no title";
  ASSERT_TRUE(audio) << "no heading names the Audio group";
  desk_->Click(name->Right() + 120, name->y + name->height / 2);
  ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
  desk_->Key("ctrl+a");
  desk_->Type("Pier");
  // A value typed into the Artist field, the first row under the open
  // Audio group's heading, then the group ticked whole.
  const int audioMiddle = audio->y + audio->height / 2;
  desk_->Click(audio->x + 250, audioMiddle + 19);
  desk_->Type("Ana Lind");
  desk_->Click(audio->x - 12, audioMiddle);
  kelvra_->Settle();
  Picture("filled-in");
  // Inside the name field's frame, right of its label.
  const Window field{0, "name field", Rect{name->Right() + 14, name->y - 1, 160, name->height + 2}};
  ASSERT_TRUE(kelvra_->FindText(field, "Pier")) << "the name field shows no typed name";
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Save", &why)) << why;
  kelvra_->WaitGone(kelvra_->Prog().Proc().Pid());
  std::vector<std::string> saved;
  EXPECT_TRUE(WaitUntil([&] { return !(saved = FilesEndingIn("/Pier.xmp")).empty(); }, kShortWait, 200ms))
      << "no template Pier.xmp saved";
  if (!saved.empty())
    EXPECT_EQ(ExifTag(saved[0], "-XMP-xmpDM:Artist"), "Ana Lind") << saved[0];
  EXPECT_TRUE(FilesEndingIn("/Untitled.xmp").empty()) << "a template saved under the default name";
  ASSERT_FALSE(saved.empty());

  const auto& p = folder_.photos;
  {
    SCOPED_TRACE("Tools > Append Metadata > Pier, on a photo without an Artist");
    ClickPhoto(p[0]);
    ASSERT_TRUE(kelvra_->Choose({"Tools", "Append Metadata", "Pier"}, &why)) << why;
    EXPECT_TRUE(WaitTag(p[0].path, "-XMP-xmpDM:Artist", "Ana Lind")) << ExifTag(p[0].path, "-XMP-xmpDM:Artist");
    EXPECT_EQ(ExifTag(p[1].path, "-XMP-xmpDM:Artist"), "Old Name") << "a photo not selected";
  }
  {
    SCOPED_TRACE("Tools > Append Metadata > Pier, on a photo with an Artist");
    const std::string before = ExifTag(p[1].path, "-XMP-xmp:MetadataDate");
    ClickPhoto(p[1]);
    ASSERT_TRUE(kelvra_->Choose({"Tools", "Append Metadata", "Pier"}, &why)) << why;
    // Written: the file's metadata date is the write's.
    EXPECT_TRUE(WaitUntil([&] { return ExifTag(p[1].path, "-XMP-xmp:MetadataDate") != before; }, kShortWait, 300ms))
        << "the template was not applied";
    EXPECT_EQ(ExifTag(p[1].path, "-XMP-xmpDM:Artist"), "Old Name") << "Append replaced a value the file held";
  }
  {
    SCOPED_TRACE("Tools > Replace Metadata > Pier");
    ASSERT_TRUE(kelvra_->Choose({"Tools", "Replace Metadata", "Pier"}, &why)) << why;
    EXPECT_TRUE(WaitTag(p[1].path, "-XMP-xmpDM:Artist", "Ana Lind")) << ExifTag(p[1].path, "-XMP-xmpDM:Artist");
  }
  {
    SCOPED_TRACE("Tools > Edit Metadata Template > Pier");
    ASSERT_TRUE(kelvra_->Choose({"Tools", "Edit Metadata Template", "Pier"}, &why)) << why;
    auto edit = kelvra_->WaitWindow(kEditTemplate, &why);
    ASSERT_TRUE(edit) << why;
    kelvra_->Settle();
    // The Artist field, inside its frame, in the row under the Audio heading.
    const auto label = kelvra_->FindText(*edit, "Template Name:");
    ASSERT_TRUE(label) << "no template name field shows";
    std::optional<Rect> heading;
    for (const Window& band : HeadingRows(*edit, label->x + 34, label->x + 250))
      if (!heading) heading = kelvra_->FindText(band, "Audio");
    ASSERT_TRUE(heading) << "no heading names the Audio group";
    const Window field{0, "Artist field",
                       Rect{heading->x + 140, heading->y + heading->height / 2 + 11, 200, 16}};
    EXPECT_TRUE(kelvra_->FindText(field, "Ana Lind")) << "the stored Artist does not show";
    ASSERT_TRUE(kelvra_->ClickText(*edit, "Cancel", &why)) << why;
    kelvra_->Settle();
  }
}

// Window > Workspace > New Workspace... saves the workspace under the name
// typed in its dialog, and the Workspace menu lists it, in this run and in
// the next: choosing it there works.
TEST_F(CensusRoad, ANewWorkspaceIsListedInTheWorkspaceMenu) {
  Start(2);
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "New Workspace..."}, &why)) << why;
  auto dialog = kelvra_->WaitWindow(WithKeys(kNewWorkspace), &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  // The proposed name is selected: typing replaces it.
  desk_->Type("Pier");
  desk_->Key("Return");
  kelvra_->WaitGone(kelvra_->Prog().Proc().Pid());
  kelvra_->Settle();
  EXPECT_FALSE(FilesEndingIn("Pier.workspace").empty()) << "no workspace file named Pier";
  if (!kelvra_->Choose({"Window", "Workspace", "Pier"}, &why)) {
    ADD_FAILURE() << "the new workspace is not listed: " << why;
    // The menus left open close before the quit.
    desk_->Key("Escape");
    desk_->Key("Escape");
  }
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->Quit().Clean());
  ExpectQuiet(kelvra_->Prog(), "kelvra");
  kelvra_ = StartKelvra(folder_.path, "kelvra-again");
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
  EXPECT_TRUE(kelvra_->Choose({"Window", "Workspace", "Pier"}, &why))
      << "the workspace saved in the last run is not listed: " << why;
}

// On three photos: View > Refresh and Tools > Cache > Purge Cache For
// Folder each show the folder's photos again, once each; Edit > Invert
// Selection, Select All and Deselect All change what the status bar counts
// as selected; View > Show Reject Files hides a rejected photo and shows
// it again; View > Sort > Ascending Order turns the order round.
TEST_F(CensusRoad, ThreePhotosRefreshSelectShowRejectsAndSort) {
  Start(3);
  std::string why;
  const auto& photos = folder_.photos;
  for (const Photo& photo : photos) ASSERT_EQ(CellsShowing(photo), 1) << photo.name << " at the start";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"View", "Refresh"},
        std::vector<std::string>{"Tools", "Cache", "Purge Cache For Folder \"Harbour\""}}) {
    SCOPED_TRACE(command.back());
    ASSERT_TRUE(kelvra_->Choose(command, &why)) << why;
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
    EXPECT_TRUE(kelvra_->WaitThumbnails(photos, kLongWait));
    kelvra_->Settle();
    Picture(command.front());
    for (const Photo& photo : photos)
      EXPECT_EQ(CellsShowing(photo), 1) << photo.name << " shows in more or fewer cells than one";
  }

  const std::vector<std::string> counts = {"3 items, 1 selected", "3 items, 2 selected", "3 items, 3 selected"};
  const auto others = [&](const std::string& want) {
    std::vector<std::string> out;
    for (const std::string& c : counts)
      if (c != want) out.push_back(c);
    return out;
  };
  ClickPhoto(photos[0]);
  ASSERT_TRUE(WaitStatus(counts[0], others(counts[0]))) << "a clicked photo is not counted as selected";
  {
    SCOPED_TRACE("Edit > Invert Selection");
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Invert Selection"}, &why)) << why;
    EXPECT_TRUE(WaitStatus(counts[1], others(counts[1]))) << "the other two are not selected";
  }
  {
    SCOPED_TRACE("Edit > Select All");
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Select All"}, &why)) << why;
    EXPECT_TRUE(WaitStatus(counts[2], others(counts[2]))) << "not all three are selected";
  }
  {
    SCOPED_TRACE("Edit > Deselect All");
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Deselect All"}, &why)) << why;
    EXPECT_TRUE(WaitStatus("3 items", {"2 items"}, true)) << "something is still counted as selected";
  }

  {
    SCOPED_TRACE("View > Show Reject Files");
    ClickPhoto(photos[1]);
    desk_->Key("alt+BackSpace");
    ASSERT_TRUE(WaitTag(photos[1].path, "-XMP:Rating", "-1")) << ExifTag(photos[1].path, "-XMP:Rating");
    // The window takes the written rating a moment after the file holds
    // it; hiding the rejects before that hides the photo only once the
    // rating arrives, and then as a change of its own, which moves the
    // selection on to the next photo.
    ASSERT_TRUE(WaitUntil([&] { return MarkedRejected(photos[1]); }, kShortWait, 300ms))
        << photos[1].name << "'s cell never shows it rejected";
    ASSERT_TRUE(ChooseTicked({"View", "Show Reject Files"}, &why)) << why;
    // The status bar counts the rejected photo as hidden; the Preview
    // panel may still show it.
    EXPECT_TRUE(WaitStatus("2 items, 1 hidden", {"3 items, 1 hidden", "2 items, 2 hidden"}, true))
        << "the rejected photo is not hidden";
    // Whether PHOTO's picture shows in the Content panel, not the Preview
    // panel beside it.
    const auto inContent = [&](const Photo& photo) {
      const Rect f = kelvra_->Browser().frame;
      const Rect box = SolidBox(kelvra_->Shot().Crop(Rect{160, 110, f.width - 320, f.height - 140}), photo.signature, 30);
      return box.width >= 20 && box.height >= 20;
    };
    EXPECT_TRUE(WaitUntil([&] { return !inContent(photos[1]); }, kShortWait, 300ms))
        << "the rejected photo's cell still shows";
    EXPECT_EQ(CellsShowing(photos[0]), 1) << "a photo not rejected is hidden";
    ASSERT_TRUE(ChooseTicked({"View", "Show Reject Files"}, &why)) << why;
    // (The photo shows selected again: "3 items, 1 selected - ...".)
    EXPECT_TRUE(WaitStatus("3 items,", {"2 items,"})) << "the rejected photo does not show again";
    EXPECT_TRUE(WaitUntil([&] { return inContent(photos[1]); }, kShortWait, 300ms))
        << "the rejected photo's cell does not show again";
  }

  {
    SCOPED_TRACE("View > Sort > Ascending Order");
    const auto leftOf = [&](const Photo& a, const Photo& b) {
      const auto pa = kelvra_->CellOf(a), pb = kelvra_->CellOf(b);
      return pa && pb && (pa->y < pb->y || (pa->y == pb->y && pa->x < pb->x));
    };
    ASSERT_TRUE(leftOf(photos[0], photos[2])) << "the first photo is not shown first";
    ASSERT_TRUE(ChooseTicked({"View", "Sort", "Ascending Order"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return leftOf(photos[2], photos[0]); }, kShortWait, 300ms))
        << "the order did not turn round";
  }
}

// The Edit menu's turns and the Label menu's ratings and labels reach the
// chosen photo's file, each on a photo of its own: Rotate 90° Counter-
// clockwise and Rotate 180° by their titles; a rating of four (Ctrl+4),
// Increase Rating (Ctrl+.), Decrease Rating (Ctrl+,), Reject
// (Alt+Backspace) and No Rating (Ctrl+0), which leaves no rating in the
// file; a red label (Ctrl+6) taken off by Label > No Label; one star
// (Ctrl+1) undone by Edit > Undo; the yellow, green and blue labels by
// their keys and To Do by its title, undone back to blue.
TEST_F(CensusRoad, EditAndLabelCommandsReachTheFile) {
  Start(6);
  std::string why;
  const auto& photos = folder_.photos;
  {
    SCOPED_TRACE("Edit > Rotate 90° Counterclockwise");
    ClickPhoto(photos[0]);
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Rotate 90° Counterclockwise"}, &why)) << why;
    EXPECT_TRUE(WaitTag(photos[0].path, "-IFD0:Orientation", "8")) << ExifTag(photos[0].path, "-IFD0:Orientation");
  }
  {
    SCOPED_TRACE("Edit > Rotate 180°");
    ClickPhoto(photos[1]);
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Rotate 180°"}, &why)) << why;
    EXPECT_TRUE(WaitTag(photos[1].path, "-IFD0:Orientation", "3")) << ExifTag(photos[1].path, "-IFD0:Orientation");
  }
  ClickPhoto(photos[2]);
  const struct {
    const char* command;
    const char* key;
    const char* rating;
  } ratings[] = {
      {"Label > ★★★★", "ctrl+4", "4"},
      {"Label > Increase Rating", "ctrl+period", "5"},
      {"Label > Decrease Rating", "ctrl+comma", "4"},
      {"Label > Reject", "alt+BackSpace", "-1"},
      {"Label > No Rating", "ctrl+0", ""},
  };
  for (const auto& step : ratings) {
    SCOPED_TRACE(step.command);
    desk_->Key(step.key);
    EXPECT_TRUE(WaitTag(photos[2].path, "-XMP:Rating", step.rating)) << ExifTag(photos[2].path, "-XMP:Rating");
  }
  {
    SCOPED_TRACE("Label > ★ (Ctrl+1), then Edit > Undo (Ctrl+Z)");
    ClickPhoto(photos[4]);
    desk_->Key("ctrl+1");
    EXPECT_TRUE(WaitTag(photos[4].path, "-XMP:Rating", "1")) << ExifTag(photos[4].path, "-XMP:Rating");
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitTag(photos[4].path, "-XMP:Rating", "")) << ExifTag(photos[4].path, "-XMP:Rating");
  }
  {
    ClickPhoto(photos[5]);
    const struct {
      const char* command;
      const char* key;
      const char* label;
    } labels[] = {
        {"Label > Second (Ctrl+7)", "ctrl+7", "Second"},
        {"Label > Approved (Ctrl+8)", "ctrl+8", "Approved"},
        {"Label > Review (Ctrl+9)", "ctrl+9", "Review"},
    };
    for (const auto& step : labels) {
      SCOPED_TRACE(step.command);
      desk_->Key(step.key);
      EXPECT_TRUE(WaitTag(photos[5].path, "-XMP:Label", step.label)) << ExifTag(photos[5].path, "-XMP:Label");
    }
    SCOPED_TRACE("Label > To Do, then Edit > Undo (Ctrl+Z)");
    ASSERT_TRUE(kelvra_->Choose({"Label", "To Do"}, &why)) << why;
    EXPECT_TRUE(WaitTag(photos[5].path, "-XMP:Label", "To Do")) << ExifTag(photos[5].path, "-XMP:Label");
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitTag(photos[5].path, "-XMP:Label", "Review")) << ExifTag(photos[5].path, "-XMP:Label");
  }
  {
    SCOPED_TRACE("Label > No Label");
    ClickPhoto(photos[3]);
    desk_->Key("ctrl+6");
    ASSERT_TRUE(WaitTag(photos[3].path, "-XMP:Label", "Select")) << ExifTag(photos[3].path, "-XMP:Label");
    ASSERT_TRUE(kelvra_->Choose({"Label", "No Label"}, &why)) << why;
    EXPECT_TRUE(WaitTag(photos[3].path, "-XMP:Label", "")) << ExifTag(photos[3].path, "-XMP:Label");
  }
  // The photos not chosen are left as they were.
  EXPECT_EQ(ExifTag(photos[2].path, "-IFD0:Orientation"), "1");
  EXPECT_EQ(ExifTag(photos[0].path, "-XMP:Rating"), "");
}

// The thumbnail menu's Duplicate makes a copy of the photo beside it, and
// its Move to Trash moves the photo to the desktop's Trash, which Edit >
// Undo (Ctrl+Z) brings back unchanged.
TEST_F(CensusRoad, ThumbnailMenuDuplicatesAndTrashes) {
  Start(3);
  std::string why;
  const auto& photos = folder_.photos;
  {
    SCOPED_TRACE("Thumbnail menu > Duplicate");
    ASSERT_TRUE(ChooseOnPhoto(photos[0], "Duplicate", &why)) << why;
    const std::string copy = folder_.path + "/photo-01 copy.jpg";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == Sha256(photos[0].path); },
                          kShortWait, 300ms))
        << "no whole copy " << copy;
    // The copy's cell joins the grid by name and moves every cell after it
    // one place on: the grid holds its 4 cells, still, before the next
    // cell is found (else a click meant for photo-03 lands on photo-02).
    ASSERT_TRUE(WaitUntil([&] { return CellsShowing(photos[0]) == 2; }, kShortWait, 300ms))
        << "the copy's cell does not show beside photo-01's";
    ASSERT_TRUE(kelvra_->WaitThumbnails(photos, kLongWait));
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Thumbnail menu > Move to Trash, then Edit > Undo (Ctrl+Z)");
    const Photo& p = photos[2];
    const std::string sum = Sha256(p.path);
    ASSERT_TRUE(ChooseOnPhoto(p, "Move to Trash", &why)) << why;
    // A photo goes to the Trash once its question is answered OK (the
    // question has a don't-ask-again box, left unticked).
    const std::optional<Window> question = kelvra_->WaitWindow(Alert("question of Move to Trash"), &why);
    ASSERT_TRUE(question) << p.name << ": " << why;
    ASSERT_TRUE(kelvra_->ClickText(*question, "OK", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(p.path); }, kShortWait)) << p.name << " is still in its folder";
    EXPECT_TRUE(fs::exists(home_->data + "/Trash/files/" + p.name)) << "not in the Trash";
    for (const Photo& other : {photos[0], photos[1]}) EXPECT_TRUE(fs::exists(other.path)) << other.name << " went";
    // Undone once the operation has ended (the file leaves its folder
    // before that), when the Edit menu offers it.
    EXPECT_TRUE(kelvra_->WaitOffers("Edit", "Undo Delete", &why)) << why;
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(p.path); }, kShortWait)) << p.name << " did not come back";
    if (fs::exists(p.path)) EXPECT_EQ(Sha256(p.path), sum);
  }
}

// The View menu's switches, each chosen twice: Show Hidden Files shows a
// dot-file's photo and hides it again; Show Folders takes a subfolder's
// cell away and brings it back; Show Items from Subfolders shows the
// subfolder's photo among the folder's own; Show Thumbnail Only leaves the
// cells without their names; Grid Lock keeps the count of columns, so the
// cells shrink with a narrower window; Compact Mode makes the window
// smaller, and its Full Mode (Ctrl+Return) makes it whole again.
TEST_F(CensusRoad, ViewMenuSwitchesWhatTheGridShows) {
  folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", 2, false);
  const auto& colours = SignatureColours();
  const Photo hidden{".pier.jpg", folder_.path + "/.pier.jpg", colours[4], ""};
  const Photo boat{"boat.jpg", folder_.path + "/Boats/boat.jpg", colours[5], ""};
  MakePhoto(hidden.path, hidden.signature);
  fs::create_directories(folder_.path + "/Boats");
  MakePhoto(boat.path, boat.signature);
  kelvra_ = StartKelvra(folder_.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
  kelvra_->Settle();
  std::string why;
  // The pointer is parked on the grid's empty part first: over an item or
  // a name it hides part of the text.
  const auto park = [&] {
    const Rect f = kelvra_->Browser().frame;
    desk_->MoveTo(f.x + f.width / 2, f.y + f.height * 3 / 4);
  };
  const auto toggle = [&](const std::string& item) {
    park();
    kelvra_->Settle(300ms);
    return ChooseTicked({"View", item}, &why);
  };
  const auto shows = [&](const Photo& photo) { return CellsShowing(photo) > 0; };
  const auto waitShows = [&](const Photo& photo, bool want) {
    return WaitUntil([&] { return shows(photo) == want; }, kShortWait, 300ms);
  };
  ASSERT_FALSE(shows(hidden)) << "the dot-file shows at the start";
  ASSERT_FALSE(shows(boat)) << "the subfolder's photo shows at the start";
  {
    SCOPED_TRACE("View > Show Hidden Files");
    ASSERT_TRUE(toggle("Show Hidden Files")) << why;
    EXPECT_TRUE(waitShows(hidden, true)) << "the dot-file's photo does not show";
    ASSERT_TRUE(toggle("Show Hidden Files")) << why;
    EXPECT_TRUE(waitShows(hidden, false)) << "the dot-file's photo still shows";
  }
  {
    SCOPED_TRACE("View > Show Folders");
    // The subfolder's name, on the row of names under the grid's cells,
    // right of the panels.
    const auto folderShows = [&] {
      park();
      const auto at = kelvra_->CellOf(folder_.photos[0]);
      if (!at) return false;
      const Rect frame = kelvra_->Browser().frame;
      const Window row{kelvra_->Browser().id, "the row of names",
                       Rect{frame.x + 150, at->y + 20, frame.width - 400, 110}};
      return kelvra_->FindText(row, "Boats").has_value();
    };
    ASSERT_TRUE(folderShows()) << "the subfolder's cell does not show at the start";
    ASSERT_TRUE(toggle("Show Folders")) << why;
    EXPECT_TRUE(WaitUntil([&] { return !folderShows(); }, kShortWait, 300ms)) << "the subfolder's cell did not go";
    ASSERT_TRUE(toggle("Show Folders")) << why;
    EXPECT_TRUE(WaitUntil(folderShows, kShortWait, 300ms)) << "the subfolder's cell did not come back";
  }
  {
    SCOPED_TRACE("View > Show Items from Subfolders");
    ASSERT_TRUE(toggle("Show Items from Subfolders")) << why;
    EXPECT_TRUE(kelvra_->WaitThumbnails({boat}, kLongWait)) << "the subfolder's photo does not show";
    EXPECT_TRUE(shows(folder_.photos[0])) << "the folder's own photo went";
    ASSERT_TRUE(toggle("Show Items from Subfolders")) << why;
    EXPECT_TRUE(waitShows(boat, false)) << "the subfolder's photo still shows";
  }
  {
    SCOPED_TRACE("View > Show Thumbnail Only");
    const Photo& first = folder_.photos[0];
    // The name under the first cell, between it and the next row.
    const auto nameShows = [&] {
      park();
      const auto at = kelvra_->CellOf(first);
      if (!at) return false;
      const Window under{kelvra_->Browser().id, "under the cell", Rect{at->x - 100, at->y + 20, 200, 110}};
      return kelvra_->FindText(under, first.name).has_value();
    };
    ASSERT_TRUE(nameShows()) << "no name shows under the cell at the start";
    ASSERT_TRUE(toggle("Show Thumbnail Only")) << why;
    EXPECT_TRUE(WaitUntil([&] { return !nameShows(); }, kShortWait, 300ms)) << "the cell still shows its name";
    ASSERT_TRUE(toggle("Show Thumbnail Only")) << why;
    EXPECT_TRUE(WaitUntil(nameShows, kShortWait, 300ms)) << "the cell's name does not come back";
  }
  {
    SCOPED_TRACE("View > Grid Lock");
    // Its short title reads poorly on its own: the item is the row under
    // Show Thumbnail Only, one row's height down.
    const auto toggleLock = [&] {
      park();
      kelvra_->Settle(300ms);
      auto menu = kelvra_->OpenMenu("View", &why);
      if (!menu) return false;
      kelvra_->Settle(300ms);
      const Window right{menu->id, menu->name,
                         Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
      const auto above = kelvra_->FindText(right, "Show Thumbnail Only");
      const auto below = kelvra_->FindText(right, "Show Reject Files");
      if (!above || !below) {
        why = "the View menu shows no Show Thumbnail Only or Show Reject Files";
        desk_->Key("Escape");
        return false;
      }
      // Grid Lock's row lies between the two, next to the upper one.
      const int step = (below->y - above->y) / 2;
      desk_->Click(above->x + 10, above->y + above->height / 2 + step - 1);
      return true;
    };
    const auto width = [&](const Photo& photo) { return SolidBox(kelvra_->Shot(), photo.signature, 30).width; };
    const int before = width(folder_.photos[0]);
    ASSERT_GT(before, 20) << "the first photo's cell does not show";
    ASSERT_TRUE(toggleLock()) << why;
    kelvra_->Settle();
    const int locked = width(folder_.photos[0]);
    kelvra_->Resize(1000, 900);
    EXPECT_TRUE(WaitUntil([&] { return width(folder_.photos[0]) < locked * 9 / 10; }, kShortWait, 300ms))
        << "the locked cells kept their size in a narrower window: " << before << ", " << locked << ", "
        << width(folder_.photos[0]);
    ASSERT_TRUE(toggleLock()) << why;
    EXPECT_TRUE(WaitUntil([&] { return std::abs(width(folder_.photos[0]) - before) < 4; }, kShortWait, 300ms))
        << "the cells do not take their own size again: " << before << ", " << width(folder_.photos[0]);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("View > Compact Mode");
    const Rect full = kelvra_->Browser().frame;
    ASSERT_TRUE(kelvra_->Choose({"View", "Compact Mode"}, &why)) << why;
    const auto area = [](const Rect& r) { return long(r.width) * r.height; };
    EXPECT_TRUE(WaitUntil([&] { return area(kelvra_->Browser().frame) < area(full) * 3 / 4; }, kShortWait, 300ms))
        << "the window did not get smaller: " << kelvra_->Browser().frame.Describe();
    kelvra_->Settle();
    desk_->Key("ctrl+Return");
    EXPECT_TRUE(WaitUntil([&] { return area(kelvra_->Browser().frame) > area(full) * 9 / 10; }, kShortWait, 300ms))
        << "Full Mode did not make the window whole again: " << kelvra_->Browser().frame.Describe();
    kelvra_->Settle();
  }
}

}  // namespace
