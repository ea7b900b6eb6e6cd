// ThumbnailMenuCensusRoadTests.cpp - The Stacks menu, the thumbnail's and
// the background's context menus and the Content panel's layout menu,
// chosen by their titles as a person does: stacks grouped, opened, closed,
// promoted and ungrouped, their frame rate and onion skin; a click and a
// shift-click read together; the folder's
// files copied, cut, pasted, locked, renamed, labelled, opened, revealed
// and taken out of a collection; a new folder and a new window; a script
// installed; thumbnails made again; the cells laid down or across.
// Commands that share a start share one program run, each check naming
// its command.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"
#include "tools/road/RoadText.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ThumbnailMenuRoad : public RoadTest {
protected:
  void Start(int photos) {
    folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", photos, false);
    Open();
  }
  void Open() {
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    kelvra_->Settle();
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) {
        CloseMenus();
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  void CloseMenus() {
    for (int i = 0; i < 3 && !kelvra_->OtherWindows().empty(); ++i) {
      desk_->Key("Escape");
      kelvra_->Settle(300ms);
    }
  }

  // The Content panel's part of the window's picture, in the window's
  // coordinates: the Preview panel beside it shows the selected photos too.
  Rect ContentArea() {
    const Rect f = kelvra_->Browser().frame;
    return Rect{160, 110, f.width - 320, f.height - 140};
  }
  // Where PHOTO's cell shows its picture in the Content panel (the centre
  // of its signature colour's largest area), on the screen.
  std::optional<Point> CellOf(const Photo& photo, int tolerance = 30) {
    const Rect f = kelvra_->Browser().frame, area = ContentArea();
    const Rect box = SolidBox(kelvra_->Shot().Crop(area), photo.signature, tolerance);
    if (box.width < 20 || box.height < 20) return std::nullopt;
    return Point{f.x + area.x + box.x + box.width / 2, f.y + area.y + box.y + box.height / 2};
  }
  // PHOTO's cell, waited for: a menu that closed a moment ago, or cells
  // rebuilt after a change, can hide it for a while under load.
  std::optional<Point> WaitCellOf(const Photo& photo) {
    std::optional<Point> at;
    WaitUntil([&] { return bool(at = CellOf(photo)); }, kShortWait, 100ms);
    return at;
  }
  // Whether PHOTO's picture shows in a cell of the Content panel.
  bool Shows(const Photo& photo, int tolerance = 30) { return CellOf(photo, tolerance).has_value(); }
  static bool ShowsIn(const Image& shot, Rgb signature) {
    const Rect box = SolidBox(shot, signature, 30);
    return box.width >= 20 && box.height >= 20;
  }
  bool WaitShows(const Photo& photo, bool want) {
    return WaitUntil([&] { return Shows(photo) == want; }, kShortWait, 300ms);
  }
  // Whether A's cell comes before B's in reading order.
  bool Before(const Photo& a, const Photo& b) {
    const auto pa = CellOf(a), pb = CellOf(b);
    return pa && pb && (pa->y + 40 < pb->y || (std::abs(pa->y - pb->y) <= 40 && pa->x < pb->x));
  }

  // Clicks PHOTO's cell, which selects it alone.
  void ClickPhoto(const Photo& photo) {
    const auto at = WaitCellOf(photo);
    ASSERT_TRUE(at) << "no cell shows " << photo.name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
  }
  // Selects the cells of FIRST to LAST, as a click and a shift-click do.
  void SelectRange(const Photo& first, const Photo& last) {
    ClickPhoto(first);
    const auto at = WaitCellOf(last);
    ASSERT_TRUE(at) << "no cell shows " << last.name;
    desk_->ClickWith("shift", at->x, at->y);
    kelvra_->Settle();
  }

  // The menu window that opened since there were OPEN other windows,
  // right of PARENT when given.
  std::optional<Window> WaitMenu(size_t open, const std::optional<Rect>& parent) {
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const auto windows = kelvra_->OtherWindows();
          if (windows.size() <= open) return false;
          for (const Window& w : windows)
            if (!parent || w.frame.x > parent->x + parent->width / 2) menu = w;
          return bool(menu);
        },
        kShortWait, 100ms);
    // Drawn a moment after it maps. The menu alone: the window under it
    // may stay busy meanwhile (the Preview panel making the picture of the
    // photo a right click selected).
    if (menu) WaitAreaStill("the menu", menu->frame, 400ms);
    return menu;
  }
  // Walks PATH from the menu MENU: each item clicked, each submenu waited for.
  bool Walk(std::optional<Window> menu, const std::vector<std::string>& path, std::string* why) {
    for (size_t i = 0; menu && i < path.size(); ++i) {
      const size_t open = kelvra_->OtherWindows().size();
      // Right of the menu's tick column: a tick beside a title joins it
      // into one run of ink.
      const Window right{menu->id, menu->name,
                         Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
      if (!kelvra_->ClickText(right, path[i], why)) {
        Picture("menu-without-" + std::to_string(i));
        break;
      }
      if (i + 1 == path.size()) return true;
      const Rect parent = menu->frame;
      menu = WaitMenu(open, parent);
      if (!menu && why) *why = "the submenu \"" + path[i] + "\" did not open";
    }
    CloseMenus();
    return false;
  }
  // Right-clicks at (X, Y) and clicks the item ROWS rows below ANCHOR (above
  // when negative) in the menu that opens, a row being as high as from the
  // item FROM to the item TO under it: titles that begin alike ("Reveal
  // in ...", "Open ...") read poorly on their own.
  bool ChooseRowNear(int x, int y, const std::string& anchor, int rows, const std::string& from,
                     const std::string& to, std::string* why) {
    const size_t open = kelvra_->OtherWindows().size();
    desk_->Click(x, y, 3);
    const auto menu = WaitMenu(open, std::nullopt);
    if (!menu) {
      *why = "a right click opened no menu";
      return false;
    }
    const auto a = kelvra_->FindText(*menu, anchor), f = kelvra_->FindText(*menu, from),
               t = kelvra_->FindText(*menu, to);
    if (!a || !f || !t || t->y <= f->y) {
      *why = "the menu shows no " + anchor + ", or no " + from + " over " + to;
      Picture("menu-without-" + anchor);
      CloseMenus();
      return false;
    }
    desk_->Click(a->x + 10, a->y + a->height / 2 + rows * (t->y - f->y));
    return true;
  }
  // Right-clicks at (X, Y) and chooses PATH of the menu that opens.
  bool ChooseAt(int x, int y, const std::vector<std::string>& path, std::string* why) {
    const size_t open = kelvra_->OtherWindows().size();
    desk_->Click(x, y, 3);
    auto menu = WaitMenu(open, std::nullopt);
    if (!menu) {
      *why = "a right click opened no menu";
      return false;
    }
    return Walk(menu, path, why);
  }
  // Right-clicks PHOTO's cell (clicked first unless KEEP, which keeps the
  // selection) and chooses PATH of its menu.
  bool ChooseOnPhoto(const Photo& photo, const std::vector<std::string>& path, std::string* why, bool keep = false) {
    const auto at = WaitCellOf(photo);
    if (!at) {
      *why = "no cell shows " + photo.name;
      return false;
    }
    if (!keep) {
      desk_->Click(at->x, at->y);
      kelvra_->Settle();
      // The cells may have moved meanwhile (one coming back after an
      // undo): the menu is opened where the photo shows now. (A selected
      // cell can draw its picture another way; then it stays where it was.)
      const auto now = CellOf(photo);
      if (now && (std::abs(now->x - at->x) > 8 || std::abs(now->y - at->y) > 8)) {
        desk_->Click(now->x, now->y);
        kelvra_->Settle();
        return ChooseAt(now->x, now->y, path, why);
      }
    }
    return ChooseAt(at->x, at->y, path, why);
  }
  // The menu bar's PATH, each item read right of its menu's tick column.
  bool ChooseInBar(const std::vector<std::string>& path, std::string* why) {
    auto menu = kelvra_->OpenMenu(path[0], why);
    if (!menu) return false;
    kelvra_->Settle(300ms);
    return Walk(menu, std::vector<std::string>(path.begin() + 1, path.end()), why);
  }

  // Where NAME shows in the Content panel (a cell's name), on the screen.
  std::optional<Rect> NameInContent(const std::string& name) {
    const Rect f = kelvra_->Browser().frame, area = ContentArea();
    return kelvra_->FindText(Window{kelvra_->Browser().id, "the Content panel",
                                    Rect{f.x + area.x, f.y + area.y, area.width, area.height}},
                             name);
  }
  // The centre of the icon of the cell named NAME (a folder's, a
  // script's), above its name; clicked, it is selected alone.
  std::optional<Point> IconOf(const std::string& name, bool click) {
    const auto text = NameInContent(name);
    if (!text) return std::nullopt;
    const Point at{text->x + text->width / 2, text->y - 40};
    if (click) {
      desk_->Click(at.x, at.y);
      kelvra_->Settle();
    }
    return at;
  }
  // Every file under the user's home whose path ends in SUFFIX.
  std::vector<std::string> FilesEndingIn(const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home_->root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file() && it->path().string().ends_with(suffix)) out.push_back(it->path().string());
    return out;
  }
  static bool WaitTag(const std::string& path, const std::string& tag, const std::string& value) {
    return WaitUntil([&] { return ExifTag(path, tag) == value; }, kShortWait, 500ms);
  }
  static bool WaitExists(const std::string& path, bool want = true) {
    return WaitUntil([&] { return fs::exists(path) == want; }, kShortWait, 200ms);
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  // Whether the menu that a right click at (X, Y) opens offers ITEM.
  bool MenuOffers(int x, int y, const std::string& item) {
    const size_t open = kelvra_->OtherWindows().size();
    desk_->Click(x, y, 3);
    const auto menu = WaitMenu(open, std::nullopt);
    const bool offered = menu && kelvra_->FindText(*menu, item).has_value();
    CloseMenus();
    return offered;
  }

  // The folder's stored order and stacks.
  std::string Stacks() { return ReadWhole(folder_.path + "/.KelvraSort"); }
  bool WaitStacksHold(const std::string& text) {
    return WaitUntil([&] { return Stacks().find(text) != std::string::npos; }, kShortWait, 300ms);
  }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

// Purge Cache for Selection on one of two photos: the cache's thumbnail
// file of that photo ("<name>.jpg" in its "256" folder) goes and is made
// anew, another file; the other photo's stays as it was. Tools > Cache >
// Purge Cache For Folder then makes both anew.
TEST_F(ThumbnailMenuRoad, PurgeCacheForSelectionMakesTheCachedThumbnailAnew) {
  SkipFirstStartQuestion(*home_);
  Start(2);
  const auto& p = folder_.photos;
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
  // The cached thumbnail's file and what tells it from another made in its
  // place (a new file may take a deleted one's inode, never its write time).
  struct Cached {
    std::string path;
    ino_t inode = 0;
    timespec written{};
    bool Same(const Cached& o) const {
      return inode == o.inode && written.tv_sec == o.written.tv_sec && written.tv_nsec == o.written.tv_nsec;
    }
  };
  const auto cached = [&](const Photo& photo) {
    for (const std::string& f : FilesEndingIn("/" + photo.name + ".jpg")) {
      struct stat st {};
      if (f.find("/Cache/256/") != std::string::npos && ::stat(f.c_str(), &st) == 0)
        return Cached{f, st.st_ino, st.st_mtim};
    }
    return Cached{};
  };
  const auto madeAnew = [&](const Photo& photo, const Cached& before) {
    return WaitUntil(
        [&] {
          const Cached now = cached(photo);
          return !now.path.empty() && !now.Same(before);
        },
        kLongWait, 300ms);
  };
  Cached before = cached(p[0]), other = cached(p[1]);
  ASSERT_FALSE(before.path.empty()) << "no thumbnail of " << p[0].name << " in the cache";
  ASSERT_FALSE(other.path.empty()) << "no thumbnail of " << p[1].name << " in the cache";
  std::string why;
  {
    SCOPED_TRACE("Thumbnail menu > Purge Cache for Selection");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Purge Cache for Selection"}, &why)) << why;
    EXPECT_TRUE(madeAnew(p[0], before)) << "the cache's thumbnail of " << p[0].name << " was not made again: "
                                        << before.path;
    EXPECT_TRUE(WaitShows(p[0], true)) << "the photo's thumbnail does not show again";
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
    EXPECT_TRUE(cached(p[1]).Same(other)) << "the other photo's cached thumbnail was made again";
  }
  {
    SCOPED_TRACE("Tools > Cache > Purge Cache For Folder");
    before = cached(p[0]);
    ASSERT_TRUE(ChooseInBar({"Tools", "Cache", "Purge Cache For Folder \"Harbour\""}, &why)) << why;
    EXPECT_TRUE(madeAnew(p[0], before)) << p[0].name << "'s cached thumbnail was not made again";
    EXPECT_TRUE(madeAnew(p[1], other)) << p[1].name << "'s cached thumbnail was not made again";
    EXPECT_TRUE(WaitShows(p[0], true) && WaitShows(p[1], true)) << "the thumbnails do not show again";
  }
}

// Four photos: the first three grouped as a stack show as one cell, its
// top, until the stack is opened (Open Stack, Expand All Stacks) and again
// after it is closed (Close Stack, Collapse All Stacks); a promoted member
// becomes the top the closed stack shows; the frame rates chosen are the
// stack's stored rate; the onion skin fades the closed stack's top and is
// stored; ungrouped, the photos show each in its cell again. The Stacks
// menu of the menu bar and the thumbnail menu's Stack submenu each.
TEST_F(ThumbnailMenuRoad, StacksGroupOpenPromoteAndUngroup) {
  Start(4);
  std::string why;
  const auto& p = folder_.photos;
  const auto shown = [&](std::initializer_list<int> want) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
      const bool expected = std::find(want.begin(), want.end(), i) != want.end();
      if (!WaitShows(p[size_t(i)], expected)) out += p[size_t(i)].name + (expected ? " hidden; " : " shown; ");
    }
    return out;
  };
  {
    SCOPED_TRACE("Stacks > Group as Stack");
    SelectRange(p[0], p[2]);
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Group as Stack"}, &why)) << why;
    EXPECT_EQ(shown({0, 3}), "") << "the stack does not show as its top alone";
    EXPECT_TRUE(WaitStacksHold("<stack")) << Stacks();
    Picture("grouped");
  }
  {
    SCOPED_TRACE("Stacks > Open Stack");
    ClickPhoto(p[0]);
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Open Stack"}, &why)) << why;
    EXPECT_EQ(shown({0, 1, 2, 3}), "");
  }
  {
    SCOPED_TRACE("Stacks > Close Stack");
    ClickPhoto(p[1]);
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Close Stack"}, &why)) << why;
    EXPECT_EQ(shown({0, 3}), "");
  }
  {
    SCOPED_TRACE("Stacks > Expand All Stacks");
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Expand All Stacks"}, &why)) << why;
    EXPECT_EQ(shown({0, 1, 2, 3}), "");
  }
  {
    SCOPED_TRACE("Stacks > Promote to Top of Stack, then Collapse All Stacks");
    ClickPhoto(p[2]);
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Promote to Top of Stack"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return Before(p[2], p[0]); }, kShortWait, 300ms)) << "the promoted photo is not first";
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Collapse All Stacks"}, &why)) << why;
    EXPECT_EQ(shown({2, 3}), "") << "the closed stack does not show its new top";
  }
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Promote to Top of Stack");
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Expand All Stacks"}, &why)) << why;
    ASSERT_EQ(shown({0, 1, 2, 3}), "");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Stack", "Promote to Top of Stack"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return Before(p[0], p[2]); }, kShortWait, 300ms)) << "the promoted photo is not first";
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Collapse All Stacks"}, &why)) << why;
    EXPECT_EQ(shown({0, 3}), "") << "the closed stack does not show its new top";
  }
  // Each rate of the Frame Rate submenu, stored with the stack.
  const struct {
    const char* title;
    const char* stored;
  } rates[] = {{"23.976", "23.976"}, {"24.00", "24.0"}, {"25.00", "25.0"},  {"29.97", "29.97"},
               {"30.00", "30.0"},    {"50.00", "50.0"}, {"59.94", "59.94"}, {"60.00", "60.0"}};
  for (const auto& rate : rates) {
    SCOPED_TRACE(std::string("Stacks > Frame Rate > ") + rate.title);
    ClickPhoto(p[0]);
    ASSERT_TRUE(ChooseInBar({"Stacks", "Frame Rate", rate.title}, &why)) << why;
    EXPECT_TRUE(WaitStacksHold(std::string("framerate='") + rate.stored + "'")) << Stacks();
  }
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Frame Rate > 25.00");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Stack", "Frame Rate", "25.00"}, &why)) << why;
    EXPECT_TRUE(WaitStacksHold("framerate='25.0'")) << Stacks();
  }
  // Faded, the top is found where it was.
  const auto top = WaitCellOf(p[0]);
  ASSERT_TRUE(top) << "the stack's top does not show";
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Enable Onion Skin");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Stack", "Enable Onion Skin"}, &why)) << why;
    EXPECT_TRUE(WaitStacksHold("onionskin='1'")) << Stacks();
    // Faded: its signature colour no longer shows as it is.
    EXPECT_TRUE(WaitUntil([&] { return !Shows(p[0], 12); }, kShortWait, 300ms))
        << "the top is drawn as before";
    Picture("onion-skin");
  }
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Disable Onion Skin");
    ASSERT_TRUE(ChooseAt(top->x, top->y, {"Stack", "Disable Onion Skin"}, &why)) << why;
    EXPECT_TRUE(WaitStacksHold("onionskin='0'")) << Stacks();
    EXPECT_TRUE(WaitUntil([&] { return Shows(p[0], 12); }, kShortWait, 300ms))
        << "the top is still faded";
  }
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Ungroup from Stack");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Stack", "Ungroup from Stack"}, &why)) << why;
    EXPECT_EQ(shown({0, 1, 2, 3}), "");
  }
  {
    SCOPED_TRACE("Thumbnail menu > Stack > Group as Stack");
    SelectRange(p[1], p[3]);
    ASSERT_TRUE(ChooseOnPhoto(p[3], {"Stack", "Group as Stack"}, &why, true)) << why;
    EXPECT_EQ(shown({0, 1}), "") << "the stack does not show as its top alone";
  }
  {
    SCOPED_TRACE("Stacks > Ungroup from Stack");
    ClickPhoto(p[1]);
    ASSERT_TRUE(kelvra_->Choose({"Stacks", "Ungroup from Stack"}, &why)) << why;
    EXPECT_EQ(shown({0, 1, 2, 3}), "");
  }
}

// Of three selected photos, the second clicked and then the fourth
// shift-clicked while the program is held still, as a busy machine holds
// it, so that it reads both clicks at once: the click selects its photo
// alone, as it does when read on its own, and the shift-click the photos
// from there to the fourth, which Group as Stack stacks under the second.
TEST_F(ThumbnailMenuRoad, AClickAndAShiftClickReadTogetherSelectTheRunBetween) {
  Start(4);
  std::string why;
  const auto& p = folder_.photos;
  SelectRange(p[0], p[2]);
  const auto from = WaitCellOf(p[1]), to = WaitCellOf(p[3]);
  ASSERT_TRUE(from && to) << "the cells of " << p[1].name << " and " << p[3].name << " do not show";
  {
    const Held held(kelvra_->Prog().Pid());
    desk_->Click(from->x, from->y);
    desk_->ClickWith("shift", to->x, to->y);
  }
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->Choose({"Stacks", "Group as Stack"}, &why)) << why;
  EXPECT_TRUE(WaitStacksHold("<stack")) << Stacks();
  std::string wrong;
  for (size_t i = 0; i < 4; ++i)
    if (!WaitShows(p[i], i < 2)) wrong += p[i].name + (i < 2 ? " hidden; " : " shown; ");
  EXPECT_EQ(wrong, "") << "the stack is not " << p[1].name << " to " << p[3].name << " under " << p[1].name;
}

// A folder of three photos, a subfolder and a script. The thumbnail menu's
// Copy and Cut put a photo on the clipboard, which its Paste on the
// subfolder's cell copies or moves there, and Undo takes back once the
// Edit menu offers it; Lock Item takes the file's write permission away
// and Unlock Item gives it back; Rename renames the file
// to the name typed in the cell, which Edit > Undo (Ctrl+Z) takes back;
// Label gives the file its label; Add to Favorites makes the photo a
// favourite until Remove from Favorites; the background menu's New
// Folder makes a folder and selects its cell, and Undo moves it to the
// Trash; Install copies the script into the user's start-up scripts after
// asking; Batch Rename... renames the selected photos with the dialog's
// naming.
TEST_F(ThumbnailMenuRoad, FilesCopiedLockedRenamedAndLabelled) {
  folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", 3, false);
  fs::create_directories(folder_.path + "/Boats");
  std::ofstream(folder_.path + "/zz-hello.jsx") << "// A start-up script.\n";
  Open();
  std::string why;
  const auto& p = folder_.photos;
  const std::string boats = folder_.path + "/Boats/";
  ASSERT_TRUE(NameInContent("Boats")) << "the subfolder's cell does not show";
  const auto pasteOnBoats = [&] {
    const auto at = IconOf("Boats", true);
    if (!at) {
      why = "the subfolder's cell does not show";
      return false;
    }
    return ChooseAt(at->x, at->y, {"Paste"}, &why);
  };
  {
    SCOPED_TRACE("Thumbnail menu > Copy, then Paste on the subfolder, then Edit > Undo (Ctrl+Z)");
    const std::string sum = Sha256(p[0].path);
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Copy"}, &why)) << why;
    ASSERT_TRUE(pasteOnBoats()) << why;
    EXPECT_TRUE(WaitUntil([&] { return Sha256(boats + p[0].name) == sum; }, kShortWait, 300ms))
        << "no whole copy in the subfolder";
    EXPECT_EQ(Sha256(p[0].path), sum) << "the photo copied is not left as it was";
    kelvra_->Settle();
    // The copy can be undone once it has ended, not as soon as its file is
    // whole: a person presses the key when the Edit menu offers it.
    EXPECT_TRUE(kelvra_->WaitOffers("Edit", "Undo Copy", &why)) << why;
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitExists(boats + p[0].name, false)) << "Undo left the copy";
    EXPECT_EQ(Sha256(p[0].path), sum) << "Undo touched the photo copied";
  }
  {
    SCOPED_TRACE("Thumbnail menu > Cut, then Paste on the subfolder, then Edit > Undo (Ctrl+Z)");
    const std::string sum = Sha256(p[1].path);
    ASSERT_TRUE(ChooseOnPhoto(p[1], {"Cut"}, &why)) << why;
    ASSERT_TRUE(pasteOnBoats()) << why;
    EXPECT_TRUE(WaitUntil([&] { return Sha256(boats + p[1].name) == sum; }, kShortWait, 300ms))
        << "the photo is not in the subfolder";
    EXPECT_TRUE(WaitExists(p[1].path, false)) << "the photo cut is still in its folder";
    EXPECT_TRUE(WaitShows(p[1], false)) << "the photo moved still shows";
    kelvra_->Settle();
    EXPECT_TRUE(kelvra_->WaitOffers("Edit", "Undo Move", &why)) << why;
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return Sha256(p[1].path) == sum; }, kShortWait, 300ms))
        << "Undo did not move the photo back";
    EXPECT_FALSE(fs::exists(boats + p[1].name)) << "Undo left the photo in the subfolder";
    // Its cell comes back between its neighbours' and moves the next
    // photo's: a click meant for that photo waits for the cells to stand.
    EXPECT_TRUE(WaitShows(p[1], true)) << "the photo moved back does not show";
    kelvra_->Settle();
  }
  const Photo& photo = p[2];
  {
    SCOPED_TRACE("Thumbnail menu > Lock Item");
    ASSERT_TRUE(ChooseOnPhoto(photo, {"Lock Item"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return (ModeOf(photo.path) & 0222) == 0; }, kShortWait, 200ms))
        << "the file can still be written: " << std::oct << ModeOf(photo.path);
  }
  {
    SCOPED_TRACE("Thumbnail menu > Unlock Item");
    ASSERT_TRUE(ChooseOnPhoto(photo, {"Unlock Item"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return (ModeOf(photo.path) & 0200) != 0; }, kShortWait, 200ms))
        << "the file cannot be written: " << std::oct << ModeOf(photo.path);
  }
  {
    SCOPED_TRACE("Thumbnail menu > Rename, then Edit > Undo (Ctrl+Z)");
    ASSERT_TRUE(ChooseOnPhoto(photo, {"Rename"}, &why)) << why;
    kelvra_->Settle();
    Picture("renaming");
    // The name without its extension is selected: typing replaces it.
    desk_->Type("pier");
    desk_->Key("Return");
    EXPECT_TRUE(WaitExists(folder_.path + "/pier.jpg")) << "the file is not renamed to the name typed";
    EXPECT_FALSE(fs::exists(photo.path)) << "the old name is left";
    kelvra_->Settle();
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitExists(photo.path)) << "Undo did not give the file its name back";
    EXPECT_FALSE(fs::exists(folder_.path + "/pier.jpg"));
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Thumbnail menu > Label > Review");
    ASSERT_TRUE(ChooseOnPhoto(photo, {"Label", "Review"}, &why)) << why;
    EXPECT_TRUE(WaitTag(photo.path, "-XMP:Label", "Review")) << ExifTag(photo.path, "-XMP:Label");
  }
  {
    SCOPED_TRACE("Thumbnail menu > Add to Favorites, then Remove from Favorites");
    const auto at = WaitCellOf(p[0]);
    ASSERT_TRUE(at) << "no cell shows " << p[0].name;
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Add to Favorites"}, &why)) << why;
    kelvra_->Settle();
    Picture("favourite-added");
    // Its menu now offers to take it out again.
    EXPECT_TRUE(MenuOffers(at->x, at->y, "Remove from Favorites")) << "the photo is not a favourite";
    ASSERT_TRUE(ChooseAt(at->x, at->y, {"Remove from Favorites"}, &why)) << why;
    kelvra_->Settle();
    EXPECT_TRUE(MenuOffers(at->x, at->y, "Add to Favorites")) << "the photo is still a favourite";
  }
  {
    SCOPED_TRACE("Background menu > New Folder");
    const Rect f = kelvra_->Browser().frame;
    ASSERT_TRUE(ChooseAt(f.x + f.width / 2, f.y + f.height * 3 / 4, {"New Folder"}, &why)) << why;
    EXPECT_TRUE(WaitExists(folder_.path + "/untitled folder")) << "no new folder";
    kelvra_->Settle();
    Picture("new-folder");
    SCOPED_TRACE("Edit > Undo (Ctrl+Z)");
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitExists(folder_.path + "/untitled folder", false)) << "Undo left the new folder";
    EXPECT_TRUE(fs::exists(home_->data + "/Trash/files/untitled folder")) << "not in the Trash";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Thumbnail menu > Install");
    // The script's cell: the only white page among the cells.
    const Rect f = kelvra_->Browser().frame, area = ContentArea();
    const Rect page = SolidBox(kelvra_->Shot().Crop(area), Rgb{255, 255, 255}, 8);
    ASSERT_TRUE(page.width >= 20 && page.height >= 20) << "the script's cell does not show";
    const Point at{f.x + area.x + page.x + page.width / 2, f.y + area.y + page.y + page.height / 2};
    desk_->Click(at.x, at.y);
    kelvra_->Settle();
    ASSERT_TRUE(ChooseAt(at.x, at.y, {"Install"}, &why)) << why;
    const auto question = kelvra_->WaitWindow(Alert("question of Install"), &why);
    ASSERT_TRUE(question) << why;
    kelvra_->Settle();
    Picture("install-question");
    ASSERT_TRUE(kelvra_->ClickText(*question, "Yes", &why)) << why;
    EXPECT_TRUE(
        WaitUntil([&] { return !FilesEndingIn("/Startup Scripts/zz-hello.jsx").empty(); }, kShortWait, 300ms))
        << "the script is not among the user's start-up scripts";
  }
  {
    SCOPED_TRACE("Thumbnail menu > Batch Rename...");
    SelectRange(p[0], photo);
    ASSERT_TRUE(ChooseOnPhoto(photo, {"Batch Rename..."}, &why, true)) << why;
    const auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(p[0].path) && !fs::exists(photo.path); }, kShortWait, 300ms))
        << "the photos keep their names";
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  }
}

// Thumbnail menu > Open hands the photo to the application that opens
// JPEG files and Reveal in File Manager its folder to the desktop's file
// manager; Open in New Window on a subfolder opens a second window that
// shows the subfolder's photo; Purge Cache for Selection makes the photo's
// thumbnail anew. Under quick thumbnails, a turned camera photo's first
// thumbnail is the quick one it holds: Generate High Quality Thumbnail
// makes it of high quality, so that the menu then offers Generate Quick
// Thumbnail, which makes it again, drawn upright.
TEST_F(ThumbnailMenuRoad, OpenRevealNewWindowAndThumbnails) {
  const std::string marks = root_ + "/opened.txt";
  const std::string opener = root_ + "/opener.sh";
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << marks << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  const std::string applications = home_->data + "/applications";
  fs::create_directories(applications);
  std::ofstream(applications + "/road-opener.desktop")
      << "[Desktop Entry]\nType=Application\nName=Road Opener\nExec=" << opener
      << " %f\nMimeType=image/jpeg;inode/directory;\n";
  std::ofstream(home_->config + "/mimeapps.list")
      << "[Default Applications]\nimage/jpeg=road-opener.desktop\ninode/directory=road-opener.desktop\n"
         "[Added Associations]\nimage/jpeg=road-opener.desktop;\ninode/directory=road-opener.desktop;\n";
  // Quick thumbnails, as the user chose them in an earlier run.
  SkipFirstStartQuestion(*home_);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ThumbnailQuality</key>\n\t<string>draft</string>\n"
         "</dict>\n</plist>\n";
  folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", 2, false);
  fs::create_directories(folder_.path + "/Boats");
  const Photo boat{"boat.jpg", folder_.path + "/Boats/boat.jpg", SignatureColours()[5], ""};
  MakePhoto(boat.path, boat.signature);
  // A camera's photo, stored turned, whose first thumbnail is the one it
  // holds.
  const Photo turned{"turned.jpg", folder_.path + "/turned.jpg", SignatureColours()[6], ""};
  MakeOrientedPhoto(turned.path, root_ + "/turned-upright.png", 6, turned.signature, 2400, 1600);
  kelvra_ = StartKelvra(folder_.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
  ASSERT_TRUE(WaitShows(turned, true)) << "the turned photo's thumbnail does not show";
  kelvra_->Settle();
  std::string why;
  const auto& p = folder_.photos;
  const auto marked = [&](const std::string& path) {
    return WaitUntil([&] { return ReadWhole(marks).find(path + "\n") != std::string::npos; }, kShortWait, 300ms);
  };
  {
    // With the Preview panel hidden: it makes a selected photo's preview,
    // and its thumbnail with it, of high quality, and the right click
    // selects the photo, so that the menu would show either item as the
    // panel's work or the menu came first.
    SCOPED_TRACE("Thumbnail menu > Generate High Quality Thumbnail");
    ASSERT_TRUE(kelvra_->Choose({"Window", "Preview Panel"}, &why)) << why;
    kelvra_->Settle();
    const auto at = WaitCellOf(turned);
    ASSERT_TRUE(at) << "no cell shows " << turned.name;
    ASSERT_TRUE(ChooseOnPhoto(turned, {"Generate High Quality Thumbnail"}, &why, true)) << why;
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
    EXPECT_TRUE(WaitShows(turned, true)) << "the photo's thumbnail does not show";
    EXPECT_TRUE(WaitUntil([&] { return MenuOffers(at->x, at->y, "Generate Quick Thumbnail"); }, kShortWait, 500ms))
        << "the thumbnail is not of high quality";
    ASSERT_TRUE(kelvra_->Choose({"Window", "Preview Panel"}, &why)) << why;
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Thumbnail menu > Open");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Open"}, &why)) << why;
    EXPECT_TRUE(marked(p[0].path)) << "the opener got: " << ReadWhole(marks);
  }
  {
    SCOPED_TRACE("Thumbnail menu > Reveal in File Manager");
    // The row above Add to Favorites.
    const auto at = WaitCellOf(p[1]);
    ASSERT_TRUE(at) << "no cell shows " << p[1].name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
    ASSERT_TRUE(ChooseRowNear(at->x, at->y, "Add to Favorites", -1, "Add to Favorites", "Rename", &why)) << why;
    EXPECT_TRUE(marked(folder_.path)) << "the file manager got: " << ReadWhole(marks);
  }
  {
    SCOPED_TRACE("Thumbnail menu > Purge Cache for Selection");
    ASSERT_TRUE(ChooseOnPhoto(p[0], {"Purge Cache for Selection"}, &why)) << why;
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
    EXPECT_TRUE(WaitShows(p[0], true)) << "the photo's thumbnail is not made again";
    EXPECT_TRUE(Shows(p[1])) << "the other photo's went";
  }
  {
    SCOPED_TRACE("Thumbnail menu > Generate Quick Thumbnail");
    ASSERT_TRUE(ChooseOnPhoto(turned, {"Generate Quick Thumbnail"}, &why)) << why;
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "still working";
    // Made again and drawn upright: its colour's quarter top left, the
    // black one right of it.
    const auto upright = [&] {
      const Rect area = ContentArea();
      const Image shot = kelvra_->Shot();
      const Rect box = SolidBox(shot.Crop(area), turned.signature, 30);
      if (box.width < 20 || box.height < 20) return false;
      const Rgb right = shot.At(area.x + box.Right() + box.width / 2, area.y + box.y + box.height / 2);
      return int(right.r) + right.g + right.b < 3 * 40;
    };
    EXPECT_TRUE(WaitUntil(upright, kShortWait, 300ms)) << "the photo's thumbnail does not show upright";
    Picture("quick");
  }
  {
    SCOPED_TRACE("Thumbnail menu > Open in New Window");
    const auto at = IconOf("Boats", true);
    ASSERT_TRUE(at) << "the subfolder's cell does not show";
    const size_t before = desk_->WindowsOf(kelvra_->Prog().Proc().Pid()).size();
    // The row under Open.
    ASSERT_TRUE(ChooseRowNear(at->x, at->y, "Open", 1, "Cut", "Copy", &why)) << why;
    // The new window opens behind this one, with no window manager to
    // raise it: it is named after the subfolder, and shows its photo once
    // this one is moved aside.
    std::optional<Window> second;
    std::string names;
    ASSERT_TRUE(WaitUntil(
        [&] {
          names.clear();
          for (const Window& w : desk_->WindowsOf(kelvra_->Prog().Proc().Pid())) {
            names += " \"" + w.name + "\"";
            if (w.id != kelvra_->Browser().id && w.frame.width > 600 && w.frame.height > 400) second = w;
          }
          return second.has_value();
        },
        kLongWait, 500ms))
        << "no second window opened (" << before << " windows before):" << names;
    EXPECT_NE(second->name.find("Boats"), std::string::npos) << "the new window is named" << names;
    const Window first = kelvra_->Browser();
    desk_->Move(first, first.frame.x + first.frame.width - 100, first.frame.y);
    EXPECT_TRUE(WaitUntil([&] { return ShowsIn(desk_->Grab().Crop(second->frame), boat.signature); }, kLongWait,
                          500ms))
        << "the second window does not show the subfolder's photo";
    Picture("new-window");
  }
}

// The Content panel's menu, the button at the right end of its tab's
// header: Horizontal Layout fills the cells down a column first, Vertical
// Layout and, in a window wider than tall, Auto Layout along a row.
TEST_F(ThumbnailMenuRoad, ContentPanelMenuLaysTheCellsDownOrAcross) {
  Start(3);
  std::string why;
  const auto& p = folder_.photos;
  // The menu's button: the darkest ink at the right end of the Content
  // tab's header, just left of the Preview panel (in a 1400 x 900 window).
  const Rect f = kelvra_->Browser().frame;
  const Image shot = kelvra_->Shot();
  long sumX = 0, sumY = 0, ink = 0;
  for (int y = 97; y < 117; ++y)
    for (int x = f.width - 172; x < f.width - 150; ++x) {
      const Rgb c = shot.At(x, y);
      if (int(c.r) + c.g + c.b < 3 * 100) sumX += x, sumY += y, ++ink;
    }
  ASSERT_GT(ink, 6) << "no menu button at the right end of the Content tab's header";
  const int buttonX = int(sumX / ink), buttonY = int(sumY / ink);
  const int x = f.x + buttonX, y = f.y + buttonY;
  const auto across = [&] {
    const auto a = CellOf(p[0]), b = CellOf(p[1]);
    return a && b && std::abs(a->y - b->y) < 20 && b->x > a->x + 40;
  };
  const auto down = [&] {
    const auto a = CellOf(p[0]), b = CellOf(p[1]);
    return a && b && std::abs(a->x - b->x) < 20 && b->y > a->y + 40;
  };
  ASSERT_TRUE(across()) << "the cells are not laid along a row at the start";
  const struct {
    const char* item;
    int row;
    bool downward;
  } steps[] = {{"Horizontal Layout", 0, true}, {"Auto Layout", 2, false}, {"Horizontal Layout", 0, true},
               {"Vertical Layout", 1, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("Content panel menu > ") + step.item);
    const size_t open = kelvra_->OtherWindows().size();
    desk_->Click(x, y);
    const auto menu = WaitMenu(open, std::nullopt);
    ASSERT_TRUE(menu) << "the Content panel's button opened no menu";
    ASSERT_TRUE(kelvra_->FindText(*menu, "Vertical Layout")) << "the menu is not the layout menu";
    // Three rows of one height, the item's among them (the short titles
    // read too alike to be told apart on their own).
    desk_->Click(menu->frame.x + menu->frame.width / 2, menu->frame.y + menu->frame.height * (2 * step.row + 1) / 6);
    EXPECT_TRUE(WaitUntil(step.downward ? std::function<bool()>(down) : std::function<bool()>(across), kShortWait,
                          300ms))
        << (step.downward ? "the cells are not laid down a column" : "the cells are not laid along a row");
    Picture(step.item);
  }
}

// A hand-made collection of two of the folder's three photos, opened from
// the Collections panel: the thumbnail menu's Reveal in Kelvra shows the
// photo's own folder, with the photo left out of the collection; back in
// the collection, Remove From Collection takes the photo out of its file,
// and Edit > Undo (Ctrl+Z) puts it back.
TEST_F(ThumbnailMenuRoad, CollectionRevealAndRemove) {
  folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", 3, false);
  const auto& p = folder_.photos;
  const std::string collections = SupportFolder(*home_) + "/Collections";
  fs::create_directories(collections);
  const std::string picks = collections + "/Picks.filelist";
  const auto member = [&](const Photo& photo) { return "kelvra:fs:file://" + photo.path; };
  std::ofstream(picks) << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                          "<arbitrary_collection version='1'>\n\t<file uri='"
                       << member(p[0]) << "'/>\n\t<file uri='" << member(p[1]) << "'/>\n</arbitrary_collection>";
  Open();
  std::string why;
  // The Collections tab, second of the dock below the Favorites, and its
  // first row.
  const auto openPicks = [&] {
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + 76, b.y + 426);
    kelvra_->Settle();
    desk_->Click(b.x + 60, b.y + 446);
    kelvra_->Settle();
    return WaitShows(p[2], false) && WaitShows(p[0], true);
  };
  ASSERT_TRUE(openPicks()) << "the collection does not show its two photos alone";
  Picture("collection");
  {
    SCOPED_TRACE("Thumbnail menu > Reveal in Kelvra");
    // The row above Add to Favorites.
    const auto at = WaitCellOf(p[1]);
    ASSERT_TRUE(at) << "no cell shows " << p[1].name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
    ASSERT_TRUE(ChooseRowNear(at->x, at->y, "Add to Favorites", -1, "Add to Favorites", "Rename", &why)) << why;
    EXPECT_TRUE(WaitShows(p[2], true)) << "the photo's folder does not show";
    Picture("revealed");
  }
  {
    SCOPED_TRACE("Thumbnail menu > Remove From Collection, then Edit > Undo (Ctrl+Z)");
    ASSERT_TRUE(openPicks()) << "the collection does not show its two photos alone";
    ASSERT_TRUE(ChooseOnPhoto(p[1], {"Remove From Collection"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return ReadWhole(picks).find(member(p[1])) == std::string::npos; }, kShortWait,
                          300ms))
        << ReadWhole(picks);
    EXPECT_TRUE(WaitShows(p[1], false)) << "the photo removed still shows";
    EXPECT_NE(ReadWhole(picks).find(member(p[0])), std::string::npos) << "the other member went";
    EXPECT_TRUE(fs::exists(p[1].path)) << "a collection only links its members";
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return ReadWhole(picks).find(member(p[1])) != std::string::npos; }, kShortWait,
                          300ms))
        << ReadWhole(picks);
  }
}

}  // namespace
