//===- tools/road/tests/PanelMenuRoadFixture.h - Kelvra's panel menus ----===//
//
// The frame of the road tests that choose the commands of Kelvra's panels'
// menus: the browser window at 1400 x 900, the places of the Folders tree,
// the Collections list and the Keywords panel in it, and the moves that
// open a panel's menu and choose an item, name a file in a file dialog or
// type a name into a field being edited.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_TESTS_PANELMENUROADFIXTURE_H
#define TOOLS_ROAD_TESTS_PANELMENUROADFIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"

namespace road {

class PanelMenuRoadFixture : public RoadTest {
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
  // Places in the browser window of 1400 x 900, from its top-left corner:
  // the Folders tab beside the Favorites, and the names of its tree's rows
  // one level below the top, right of their icons.
  static constexpr Point kFoldersTab{92, 105};
  static constexpr Rect kFoldersTree{53, 112, 79, 295};
  // The Collections tab, second of the dock below, and a place in its list
  // below its rows.
  static constexpr Point kCollectionsTab{76, 426}, kCollectionsEmpty{70, 700};
  // The Find dialog's first criterion's value field, from its top-left
  // corner.
  static constexpr Point kCriterionValue{470, 138};

  // Right-clicks AT of the window and chooses ITEM of the menu it opens.
  bool ChooseInPanel(Point at, const std::string& item, std::string* why) {
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + at.x, b.y + at.y, 3);
    const std::optional<Window> menu = kelvra_->WaitOtherWindow();
    if (!menu) {
      *why = "no menu in the panel";
      return false;
    }
    kelvra_->Settle(std::chrono::milliseconds(400));
    Picture("menu-" + item);
    if (kelvra_->ClickText(*menu, item, why)) return true;
    desk_->Key("Escape");
    return false;
  }
  // The Keywords tab, the panels' menu button right of the tabs, and the
  // Keywords panel's rows (right of their check boxes), in the window.
  static constexpr Point kKeywordsTab{1348, 424}, kPanelMenu{1389, 424};
  static constexpr Rect kKeywordRows{1262, 478, 120, 370};
  int KeywordRows() {
    const Rect b = kelvra_->Browser().frame;
    return int(InkLines(desk_->Grab().Crop(Rect{b.x + kKeywordRows.x, b.y + kKeywordRows.y, kKeywordRows.width,
                                                kKeywordRows.height}))
                   .size());
  }
  bool WaitKeywordRows(int n) {
    return WaitUntil([&] { return KeywordRows() == n; }, kShortWait, std::chrono::milliseconds(300));
  }
  bool ChooseInKeywordsMenu(const std::string& item, std::string* why) {
    ClickInWindow(kPanelMenu);
    const std::optional<Window> menu = kelvra_->WaitOtherWindow();
    if (!menu) {
      *why = "the panels' menu did not open";
      return false;
    }
    kelvra_->Settle(std::chrono::milliseconds(400));
    Picture("keywords-menu-" + item);
    if (kelvra_->ClickText(*menu, item, why)) return true;
    // Some titles read poorly in the menu's small type: the item by its
    // place among the menu's eleven.
    static const char* const kItems[] = {"New Keyword", "New Sub Keyword", "Rename", "Delete",
                                         "Expand All", "Collapse All", "Find...", "Remove Keywords",
                                         "Import...", "Clear and Import...", "Export..."};
    const std::vector<Rect> lines = InkLines(desk_->Grab().Crop(menu->frame));
    for (size_t i = 0; i < std::size(kItems); ++i)
      if (item == kItems[i] && lines.size() == std::size(kItems)) {
        desk_->Click(menu->frame.x + lines[i].x + 20, menu->frame.y + lines[i].y + lines[i].height / 2);
        return true;
      }
    *why += "; the menu shows " + std::to_string(lines.size()) + " items";
    desk_->Key("Escape");
    return false;
  }
  // Names PATH in the file dialog that opens, as a person types it.
  void NameInFileDialog(const std::string& path) {
    const std::optional<Window> dialog = kelvra_->WaitDialog();
    ASSERT_TRUE(dialog) << "no file dialog";
    Picture("file-dialog");
    std::string why;
    ASSERT_TRUE(TypePathInFileDialog(*desk_, *dialog, path, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the file dialog stays";
    kelvra_->Settle();
  }
  // The INDEX-th row of the Collections list, in the window.
  static Point CollectionRow(int index) { return {60, 446 + 22 * index}; }
  // Whether the window shows SHOWN's picture and not HIDDEN's.
  bool ShowsOnly(const Photo& shown, const Photo& hidden) {
    return WaitUntil([&] { return kelvra_->CellOf(shown) && !kelvra_->CellOf(hidden); }, kLongWait, std::chrono::milliseconds(300));
  }
  // Replaces the name in the field being edited at AT of the window by
  // TEXT, from its end (Ctrl+A is the window's Select All), and Return.
  void TypeName(Point at, const std::string& text) {
    const Rect b = kelvra_->Browser().frame;
    desk_->MoveTo(b.x + at.x, b.y + at.y);
    desk_->Key("End");
    desk_->Key("shift+Home");
    desk_->Type(text);
    desk_->Key("Return");
  }
  // Types TEXT and Return with the pointer resting at AT of the window
  // (without a window manager the keys go where the pointer is).
  void TypeAt(Point at, const std::string& text) {
    const Rect b = kelvra_->Browser().frame;
    desk_->MoveTo(b.x + at.x, b.y + at.y);
    desk_->Key("ctrl+a");
    desk_->Type(text);
    desk_->Key("Return");
  }

  void ClickInWindow(Point p) {
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + p.x, b.y + p.y);
  }
  // The row of the Folders tree that reads NAME, on the screen: the
  // panel's small type is told apart among the names the tree may show.
  std::optional<Rect> Row(const std::string& name) {
    static const char* const kNames[] = {"Desktop", "Harbour", "Nets", "Old", "Quay", "Wharf", "Computer"};
    const Rect b = kelvra_->Browser().frame;
    const Rect area{b.x + kFoldersTree.x, b.y + kFoldersTree.y, kFoldersTree.width, kFoldersTree.height};
    const Image part = desk_->Grab().Crop(area);
    std::optional<Rect> best;
    double bestScore = 0.2;
    for (const Rect& box : TextBoxes(part)) {
      const double score = ReadsAs(part, box, name);
      bool others = false;
      for (const char* other : kNames)
        if (other != name && ReadsAs(part, box, other) >= score) others = true;
      if (!others && score > bestScore) {
        bestScore = score;
        best = Rect{area.x + box.x, area.y + box.y, box.width, box.height};
      }
    }
    return best;
  }
  // The INDEX-th row below the Desktop's (Harbour, the folder shown, the
  // first), the folders in name order.
  Rect RowAt(int index) const { return Rect{first_.x, first_.y + (index - 1) * pitch_, first_.width, first_.height}; }
  bool WaitRow(const std::string& name, std::chrono::milliseconds timeout = kShortWait) {
    return WaitUntil([&] { return bool(Row(name)); }, timeout, std::chrono::milliseconds(300));
  }
  // Right-clicks the tree's INDEX-th row and waits for its menu.
  std::optional<Window> MenuOnRow(int index) {
    const Rect row = RowAt(index);
    desk_->Click(row.x + row.width / 2, row.y + row.height / 2, 3);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const std::vector<Window> others = kelvra_->OtherWindows();
          if (!others.empty()) menu = others.front();
          return bool(menu);
        },
        kShortWait);
    if (menu) kelvra_->Settle(std::chrono::milliseconds(400));
    return menu;
  }
  bool ChooseOnRow(int index, const std::string& item, std::string* why) {
    const std::optional<Window> menu = MenuOnRow(index);
    if (!menu) {
      *why = "no menu on the row " + std::to_string(index);
      return false;
    }
    Picture("menu-" + item);
    if (item == "Reveal in File Manager") {
      // Its long title reads poorly in the menu's small type: the sixth
      // item (Open in New Window, Cut, Copy, New Folder, Sort, then it).
      const std::vector<Rect> lines = InkLines(desk_->Grab().Crop(menu->frame));
      if (lines.size() == 9) {
        desk_->Click(menu->frame.x + menu->frame.width / 2, menu->frame.y + lines[5].y + lines[5].height / 2);
        return true;
      }
      *why = "the menu shows " + std::to_string(lines.size()) + " items, not 9";
    } else if (kelvra_->ClickText(*menu, item, why)) {
      return true;
    }
    desk_->Key("Escape");
    return false;
  }
  static std::string Names(const std::string& folder) {
    std::string out;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) out += e.path().filename().string() + " ";
    return out;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<Kelvra> kelvra_;
  Rect first_;
  int pitch_ = 0;
};

}  // namespace road

#endif
