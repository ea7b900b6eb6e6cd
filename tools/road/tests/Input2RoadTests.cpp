// Input2RoadTests.cpp - Kelvra's folder commands used as a person uses
// them: Add to Favorites, Copy to and Move to a folder chosen in a dialog
// (also one that opens late, as does a workspace's name dialog in another
// test), a new folder named by typing, and the Folders
// tree after opening a folder; and Return in a Metadata panel field of many
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// Places in the browser window of 1400 x 900, from its top-left corner:
// the left column's panels (Favorites, and the Folders tab beside it) and
// the content pane right of them.
constexpr Rect kLeftPanel{0, 112, 132, 300}, kFavoriteNames{40, 112, 92, 300}, kContent{160, 112, 1080, 700};
constexpr Point kFavoritesTab{48, 104}, kFoldersTab{105, 104};
// The quick-search field, from the window's top-right corner; where the
// search bar's Close button stands.
constexpr Point kSearchFromRight{136, 36};
constexpr Rect kSearchBarRight{1100, 115, 200, 35};
// A folder's icon in the panels and the content pane; the background of
// the panels' lists.
constexpr Rgb kFolderColour{233, 185, 79}, kPanelGrey{214, 214, 214};

class Input2Road : public InputRoadFixture {
protected:
  // Opens a folder of three photos and a folder NAME with one more.
  void OpenWithHoliday(const std::string& name = "Holiday") {
    fs::create_directories(root_ + "/Pictures/" + name);
    MakePhoto(root_ + "/Pictures/" + name + "/beach.jpg", SignatureColours()[9]);
    Open();
  }
  // Opens Pictures of three photos under the Desktop, one of the Folders
  // tree's own roots, with Pictures/NAME of one more photo.
  void OpenOnDesktop(const std::string& name = "Holiday") {
    desktop_ = home_->home + "/Desktop";
    folder_ = MakePhotoFolder(desktop_ + "/Pictures", 3, false);
    fs::create_directories(desktop_ + "/Pictures/" + name);
    MakePhoto(desktop_ + "/Pictures/" + name + "/beach.jpg", SignatureColours()[9]);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
  }
  // Waits until the window shows the folder NAME.
  bool WaitFolder(const std::string& name) {
    return WaitUntil([&] { return kelvra_->Browser().name.find(name) != std::string::npos; }, kShortWait);
  }
  std::string desktop_;
  // The middle of the folder's icon in the content pane (the first folder
  // shown), in the window.
  Point FolderCell() {
    const Rect icon = SolidBox(kelvra_->Shot().Crop(kContent), kFolderColour, 6);
    EXPECT_FALSE(icon.Empty()) << "the content pane shows no folder";
    return {kContent.x + icon.x + icon.width / 2, kContent.y + icon.y + icon.height / 2};
  }
};

// File > Add to Favorites with a folder selected in the content pane puts
// that folder in the Favorites panel.
TEST_P(Input2Road, AddToFavoritesPutsTheSelectedFolderInTheFavorites) {
  OpenWithHoliday();
  ASSERT_FALSE(Find(kFavoriteNames, "Holiday")) << "a Holiday favourite from the start";
  ClickAt(FolderCell());
  kelvra_->Settle();
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"File", "Add to Favorites"}, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return Find(kFavoriteNames, "Holiday").has_value(); }, kShortWait))
      << "the Favorites panel does not show Holiday";
  Picture("favorites");
}

// Copy to > Choose Folder... copies the selected photo into the folder
// typed in the dialog; Move to > Choose Folder... moves one there.
TEST_P(Input2Road, CopyToAndMoveToAFolderChosenInTheDialog) {
  Open();
  const std::string target = root_ + "/Elsewhere";
  fs::create_directories(target);
  home_->Give();  // a folder of the user's, made while the program runs
  const struct {
    const char* command;
    const Photo& photo;
    bool stays;
  } cases[] = {{"Copy to", folder_.photos[0], true}, {"Move to", folder_.photos[1], false}};
  for (const auto& [command, photo, stays] : cases) {
    const std::string sum = Sha256(photo.path);
    ClickPhoto(photo);
    std::string why;
    ASSERT_TRUE(kelvra_->Choose({"File", command, "Choose Folder..."}, &why)) << why;
    auto dialog = kelvra_->WaitDialog();
    ASSERT_TRUE(dialog) << command << " > Choose Folder... opened no dialog";
    Picture(std::string("choose-folder-") + command);
    ASSERT_TRUE(TypePathInFileDialog(*desk_, *dialog, target, &why)) << command << ": " << why;
    const std::string arrived = target + "/" + photo.name;
    EXPECT_TRUE(WaitUntil([&] { return Sha256(arrived) == sum; }, kShortWait)) << command << ": no " << arrived;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(photo.path) == stays; }, kShortWait))
        << command << ": " << photo.name << (stays ? " is gone" : " stays");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  }
}

// On a busy machine Kelvra may answer the click on Choose Folder... late,
// its menus still up: here it is held still over the click. The menus are
// not taken for the dialog, and the dialog, once it shows, gets the whole
// folder typed into it.
TEST_P(Input2Road, AFolderDialogThatOpensLateGetsTheWholeTypedFolder) {
  Open();
  const std::string target = root_ + "/Elsewhere";
  fs::create_directories(target);
  home_->Give();  // a folder of the user's, made while the program runs
  const Photo& photo = folder_.photos[1];
  ClickPhoto(photo);
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"File", "Move to"}, &why)) << why;
  std::vector<Window> menus;
  ASSERT_TRUE(WaitUntil([&] { return (menus = kelvra_->OtherWindows()).size() == 2; }, kShortWait))
      << "Move to opened no submenu";
  const Window& submenu = menus.back();  // the smaller
  WaitAreaStill("the Move to submenu", submenu.frame, 150ms);
  bool clicked = false, dialogWhileHeld = false;
  {
    const Held held(kelvra_->Prog().Pid());
    clicked = kelvra_->ClickText(submenu, "Choose Folder...", &why);
    dialogWhileHeld = clicked && kelvra_->WaitDialog(nullptr, 2s).has_value();
  }
  ASSERT_TRUE(clicked) << why;
  EXPECT_FALSE(dialogWhileHeld) << "a menu was taken for the dialog";
  const auto dialog = kelvra_->WaitDialog();
  ASSERT_TRUE(dialog) << "Choose Folder... opened no dialog";
  ASSERT_TRUE(TypePathInFileDialog(*desk_, *dialog, target, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(target + "/" + photo.name) && !fs::exists(photo.path); }, kShortWait))
      << photo.name << " was not moved into " << target;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
}

// Held still over the click on Window > Workspace > New Workspace..., as a
// busy machine may hold it, Kelvra still shows its menus: they are not
// taken for the dialog, and the name typed once the dialog takes the keys
// is the new workspace's whole name.
TEST_P(Input2Road, AWorkspaceDialogThatOpensLateGetsTheWholeTypedName) {
  Open();
  std::string why;
  const std::optional<Window> menu = kelvra_->OpenMenu("Window", &why);
  ASSERT_TRUE(menu) << why;
  // "Workspace" right of the menu's column of ticks, where no other item
  // reads as it.
  const Window items{menu->id, menu->name,
                     Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
  ASSERT_TRUE(kelvra_->ClickText(items, "Workspace", &why)) << why;
  std::optional<Window> submenu;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const Window& w : kelvra_->OtherWindows())
          if (w.id != menu->id) submenu = w;
        return submenu.has_value();
      },
      kShortWait))
      << "Workspace opened no submenu";
  WaitAreaStill("the Workspace submenu", submenu->frame, 150ms);
  bool clicked = false, dialogWhileHeld = false;
  {
    const Held held(kelvra_->Prog().Pid());
    clicked = kelvra_->ClickText(*submenu, "New Workspace...", &why);
    dialogWhileHeld = clicked && kelvra_->WaitWindow(kNewWorkspace, nullptr, 2s).has_value();
  }
  ASSERT_TRUE(clicked) << why;
  EXPECT_FALSE(dialogWhileHeld) << "a menu was taken for the dialog";
  const auto dialog = kelvra_->WaitWindow(WithKeys(kNewWorkspace), &why);
  ASSERT_TRUE(dialog) << why;
  // The proposed name is selected: typing replaces it.
  desk_->Type("Pier");
  desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  const auto named = [&](const std::string& leaf) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home_->root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file() && it->path().filename() == leaf) return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil([&] { return named("Pier.workspace"); }, kShortWait)) << "no workspace file Pier.workspace";
}

// File > New Folder (Ctrl+Shift+N) makes a folder; F2 puts its name into
// renaming, and the name typed there with Return is the folder's name on
// disk, while the window stays on the folder it showed.
TEST_P(Input2Road, ANewFolderIsNamedByTyping) {
  Open();
  desk_->Key("ctrl+shift+n");
  const std::string made = folder_.path + "/untitled folder";
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(made); }, kShortWait)) << "no " << made;
  kelvra_->Settle();
  desk_->Key("F2");
  // The rename field is white over the pane's grey.
  ASSERT_TRUE(WaitUntil([&] { return !SolidBox(kelvra_->Shot().Crop(kContent), {255, 255, 255}, 2, 10).Empty(); },
                        kShortWait))
      << "F2 shows no rename field";
  desk_->Type("Trips");
  desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return fs::is_directory(folder_.path + "/Trips"); }, kShortWait)) << "no Trips";
  EXPECT_FALSE(fs::exists(made));
  kelvra_->Settle();
  EXPECT_EQ(kelvra_->Browser().name.find("Trips"), std::string::npos) << "Return opened the folder";
}

// Where folder icons stand in PANEL, top down: the left edge of each.
std::vector<Point> FolderIcons(const Image& panel) {
  std::vector<Point> icons;
  int run = 0, left = panel.Width();
  for (int y = 0; y <= panel.Height(); ++y) {
    const Rect row = y < panel.Height() ? BoxOfColour(panel.Crop({0, y, panel.Width(), 1}), kFolderColour, 6) : Rect{};
    if (!row.Empty()) {
      ++run;
      left = std::min(left, row.x);
    } else if (run > 0) {
      if (run >= 6) icons.push_back({left, y - run / 2});
      run = 0;
      left = panel.Width();
    }
  }
  return icons;
}

// The rows of the Folders tree that show a selection, in PANEL.
Rect SelectedRow(const Image& panel) { return SolidBox(panel, kSelectionBlue, 6, 8); }

// After a double-click opens a folder in the content pane, the Folders tree
// keeps its roots and shows the folder under its parent, selected; the
// selection's fill ends where the panel does, though the folder's name is
// wider than the panel.
TEST_P(Input2Road, TheFoldersTreeKeepsItsRootsAndPaintsInsideItsPanel) {
  OpenOnDesktop("Holiday by the sea at Portmoor");
  ClickAt(kFoldersTab);
  // The tree shows the opened folder selected.
  ASSERT_TRUE(WaitUntil([&] { return !SelectedRow(kelvra_->Shot().Crop(kLeftPanel)).Empty(); }, kShortWait))
      << "the Folders tree shows no selected folder";
  kelvra_->Settle();
  const Image first = kelvra_->Shot().Crop(kLeftPanel);
  const std::vector<Point> before = FolderIcons(first);
  ASSERT_FALSE(before.empty()) << "the Folders tree shows no folders";
  const Rect pictures = SelectedRow(first);
  Picture("folders");
  const Point holiday = At(FolderCell());
  desk_->DoubleClick(holiday.x, holiday.y);
  ASSERT_TRUE(WaitFolder("Holiday")) << kelvra_->Browser().name;
  ASSERT_TRUE(kelvra_->WaitThumbnails({Photo{"beach.jpg", "", SignatureColours()[9], ""}}, kLongWait));
  kelvra_->Settle();
  Picture("holiday");
  // The panel and a strip of the content pane right of it.
  const Image shot = kelvra_->Shot();
  const Image strip = shot.Crop({kLeftPanel.x, kLeftPanel.y, kContent.x + 60, kLeftPanel.height});
  const std::vector<Point> after = FolderIcons(strip);
  ASSERT_EQ(after.size(), before.size() + 1) << "the tree shows other folders than before and Holiday";
  const int left = std::min_element(before.begin(), before.end(), [](Point a, Point b) { return a.x < b.x; })->x;
  const auto roots = [&](const std::vector<Point>& icons) {
    return std::count_if(icons.begin(), icons.end(), [&](Point p) { return p.x == left; });
  };
  EXPECT_EQ(roots(after), roots(before)) << "the tree's top-level folders changed";
  const Rect selected = SelectedRow(strip);
  ASSERT_FALSE(selected.Empty()) << "no folder is selected";
  const auto in = [](const Point& p, const Rect& r) { return p.y > r.y && p.y < r.Bottom(); };
  const auto parent = std::find_if(before.begin(), before.end(), [&](Point p) { return in(p, pictures); });
  const auto shown = std::find_if(after.begin(), after.end(), [&](Point p) { return in(p, selected); });
  ASSERT_NE(parent, before.end()) << "Pictures shows no icon";
  ASSERT_NE(shown, after.end()) << "the selected folder shows no icon";
  EXPECT_GT(shown->x, parent->x + 6) << "Holiday is not under its parent";
  // The selection's top row ends where the panel's background does below
  // the rows.
  const Rect background = LongestRun(strip.Crop({0, strip.Height() - 20, strip.Width(), 1}), kPanelGrey, 2);
  const Rect fill = LongestRun(strip.Crop({0, selected.y + 1, strip.Width(), 1}), kSelectionBlue, 6);
  EXPECT_EQ(fill.Right(), background.Right()) << "the selection paints outside the panel";
}

// However the window reaches a folder (the folder it starts in, a
// double-click in the content pane, Up, Back, a favourite, Up to a folder
// far below the computer's volumes), the Folders tree shows it under the
// root that holds it, selected, and gains no top-level row.
TEST_P(Input2Road, NavigatingLeavesTheFoldersTreesTopLevelRowsAsTheyAre) {
  OpenOnDesktop();
  ClickAt(kFoldersTab);
  ASSERT_TRUE(WaitUntil([&] { return !SelectedRow(kelvra_->Shot().Crop(kLeftPanel)).Empty(); }, kShortWait))
      << "the Folders tree shows no selected folder";
  kelvra_->Settle();
  // Where a top-level row's folder icon stands: the Desktop's, the
  // left-most (the computer's icon is no folder).
  const std::vector<Point> start = FolderIcons(kelvra_->Shot().Crop(kLeftPanel));
  ASSERT_FALSE(start.empty()) << "the Folders tree shows no folders";
  const int rootX = std::min_element(start.begin(), start.end(), [](Point a, Point b) { return a.x < b.x; })->x;
  const auto topLevel = [&](const std::vector<Point>& icons) {
    return std::count_if(icons.begin(), icons.end(), [&](Point p) { return p.x == rootX; });
  };
  ASSERT_EQ(topLevel(start), 1) << "the tree shows other top-level folders than the Desktop";
  // The folder just reached by HOW shows selected and indented.
  const auto check = [&](const std::string& how) {
    EXPECT_TRUE(WaitUntil([&] { return !SelectedRow(kelvra_->Shot().Crop(kLeftPanel)).Empty(); }, kLongWait))
        << "no row of the Folders panel shows selected after " << how;
    kelvra_->Settle();
    Picture("after-" + how);
    const Image panel = kelvra_->Shot().Crop(kLeftPanel);
    const Rect selected = SelectedRow(panel);
    ASSERT_FALSE(selected.Empty()) << how << ": the tree shows no selected folder";
    const std::vector<Point> icons = FolderIcons(panel);
    const auto row = std::find_if(icons.begin(), icons.end(),
                                  [&](Point p) { return p.y > selected.y && p.y < selected.Bottom(); });
    ASSERT_NE(row, icons.end()) << how << ": the selected row shows no folder";
    EXPECT_GT(row->x, rootX + 8) << how << ": the folder became a top-level row";
    EXPECT_EQ(topLevel(icons), 1) << how << ": the tree's top-level folders changed";
  };
  // Keys go to the content pane once it has been clicked.
  const Point empty{1200, 790};
  const auto up = [&](const std::string& from) {
    ClickAt(empty);
    desk_->Key("ctrl+Up");
    return WaitUntil([&] { return kelvra_->Browser().name.find(from) == std::string::npos; }, kShortWait);
  };
  check("start");
  // Holiday, the one folder in Pictures, becomes a favourite.
  ClickAt(FolderCell());
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"File", "Add to Favorites"}, &why)) << why;
  const Point holiday = At(FolderCell());
  desk_->DoubleClick(holiday.x, holiday.y);
  ASSERT_TRUE(WaitFolder("Holiday")) << kelvra_->Browser().name;
  check("double-click");
  ASSERT_TRUE(up("Holiday")) << "Up stays in " << kelvra_->Browser().name;
  check("up");
  desk_->Key("ctrl+Left");
  ASSERT_TRUE(WaitFolder("Holiday")) << "Back went to " << kelvra_->Browser().name;
  check("back");
  ASSERT_TRUE(up("Holiday") && up("Pictures")) << "Up stays in " << kelvra_->Browser().name;
  ASSERT_TRUE(WaitFolder("Desktop")) << kelvra_->Browser().name;
  kelvra_->Settle();
  // The favourite, chosen in the Favorites panel.
  ClickAt(kFavoritesTab);
  ASSERT_TRUE(WaitUntil([&] { return Find(kFavoriteNames, "Holiday").has_value(); }, kShortWait))
      << "the Favorites panel does not show Holiday";
  const Rect favourite = *Find(kFavoriteNames, "Holiday");
  ClickAt({favourite.x + favourite.width / 2, favourite.y + favourite.height / 2});
  ASSERT_TRUE(WaitFolder("Holiday")) << kelvra_->Browser().name;
  ClickAt(kFoldersTab);
  check("favourite");
  // Up three times: the home folder, below the machine's temporary folder,
  // whose listing is long and changing.
  ASSERT_TRUE(up("Holiday") && up("Pictures") && up("Desktop")) << "Up stays in " << kelvra_->Browser().name;
  ASSERT_TRUE(WaitFolder("home")) << kelvra_->Browser().name;
  // The tree opens down to it, through the long listing, which may push
  // its row out of view.
  kelvra_->Settle();
  Picture("after-up-to-home");
  // Back on the Desktop, the Desktop is the one top-level folder still.
  desk_->Key("ctrl+Left");
  ASSERT_TRUE(WaitFolder("Desktop")) << kelvra_->Browser().name;
  kelvra_->Settle();
  Picture("back-on-desktop");
  EXPECT_EQ(topLevel(FolderIcons(kelvra_->Shot().Crop(kLeftPanel))), 1) << "the tree's top-level folders changed";
}

// A description of two lines (Shift+Return between them) typed into the
// Metadata panel is written by Return alone, and the content pane then
// takes the keys: the right arrow selects the next photo.
TEST_P(Input2Road, ReturnWritesADescriptionOfTwoLines) {
  Open();
  const Photo& p = folder_.photos[1];
  ClickPhoto(p);
  WidenPanels();
  EditCreator();
  // Description is the twelfth field of IPTC Core.
  for (int i = 0; i < 11; ++i) desk_->Key("Tab");
  desk_->Type("Harbour at dawn");
  desk_->Key("shift+Return");
  desk_->Type("Boats at rest");
  Picture("typed");
  desk_->Key("Return");
  const auto description = [&] { return road::Run({"exiftool", "-b", "-XMP-dc:Description", p.path}).out; };
  EXPECT_TRUE(WaitUntil([&] { return description() == "Harbour at dawn\nBoats at rest"; }, kLongWait, 500ms))
      << description();
  desk_->Key("Right");
  // The preview, above the Metadata panel, shows the next photo.
  const Rect preview{kWideDivider.x, 120, 500, 280};
  EXPECT_TRUE(WaitUntil([&] { return !SolidBox(kelvra_->Shot().Crop(preview), folder_.photos[2].signature).Empty(); },
                        kShortWait))
      << "the right arrow did not reach the content pane";
}

// A quick search shows its results under a search bar; one click on the
// bar's Close, with nothing selected, shows the folder that was searched.
TEST_P(Input2Road, OneClickOnTheSearchBarsCloseShowsTheFolderAgain) {
  Open(4);
  const Rect b = kelvra_->Browser().frame;
  desk_->Click(b.x + b.width - kSearchFromRight.x, b.y + kSearchFromRight.y);
  desk_->Type("mountain");
  desk_->Key("Return");
  // Photos 02 and 04 have the keyword, 01 and 03 do not.
  ASSERT_TRUE(WaitUntil([&] { return !kelvra_->CellOf(folder_.photos[0]) && kelvra_->CellOf(folder_.photos[1]); },
                        kLongWait))
      << "the search shows other photos";
  kelvra_->Settle();
  const std::optional<Rect> close = Find(kSearchBarRight, "Close");
  ASSERT_TRUE(close) << "the search bar shows no Close";
  Picture("search");
  ClickAt({close->x + close->width / 2, close->y + close->height / 2});
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(folder_.photos[0]).has_value(); }, kShortWait))
      << "the folder's photos do not come back";
  EXPECT_FALSE(Find(kSearchBarRight, "Close")) << "the search bar stays";
}

INSTANTIATE_TEST_SUITE_P(Managers, Input2Road, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
