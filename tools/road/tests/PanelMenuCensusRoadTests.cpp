// PanelMenuCensusRoadTests.cpp - The menus of Kelvra's panels, chosen as a
// person chooses them: the Folders tree's menu on a folder, the
// Collections panel's menu, and the Keywords panel's menu. Each command's
// effect is checked on disk (the folders, the collection files, the
// keywords file) or in the window; the commands of one panel share one
// program run, each check naming its command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/PanelMenuRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class PanelMenuRoad : public PanelMenuRoadFixture {
protected:
  // The Favorites tab, left of the Folders tab, and its rows' names, in the
  // browser window of 1400 x 900.
  static constexpr Point kFavoritesTab{35, 105};
  static constexpr Rect kFavoriteNames{40, 112, 92, 300};
};

// The Folders panel's menu on a folder of the Desktop, the first row of
// the tree: New Folder makes a new folder in the folder shown; Copy and Cut
// then Paste on another folder copy and move the folder there; Rename
// renames it as typed; Move to Trash moves it to the Trash; Remove from
// Favorites takes off what Add to Favorites put on; Reveal in File Manager
// hands the folder's parent to the desktop's file manager; Open in New
// Window opens a second browser window on the folder.
TEST_F(PanelMenuRoad, TheFoldersMenuActsOnTheFolderClicked) {
  const std::string desktop = home_->home + "/Desktop";
  const PhotoFolder harbour = MakePhotoFolder(desktop + "/Harbour", 2, false);
  for (const char* name : {"Quay", "Nets", "Old"}) fs::create_directories(desktop + "/" + name);
  std::ofstream(desktop + "/Nets/list.txt") << "nets\n";
  // The desktop's file manager, standing in: it notes what it is asked to open.
  const std::string stub = root_ + "/bin", opened = root_ + "/opened";
  fs::create_directories(stub);
  std::ofstream(stub + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << opened << "\n";
  fs::permissions(stub + "/xdg-open", fs::perms::owner_all);
  SkipFirstStartQuestion(*home_);
  const char* path = std::getenv("PATH");
  kelvra_ = StartKelvra(harbour.path, "kelvra", {"env", "PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin")});
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(harbour.photos, kLongWait));
  kelvra_->Settle();
  ClickInWindow(kFoldersTab);
  kelvra_->Settle();
  // The Desktop's row opens on the folder shown, Harbour, whose selected
  // row lies one row above Nets.
  ASSERT_TRUE(WaitRow("Nets")) << "the Desktop's folders do not show";
  ASSERT_TRUE(WaitRow("Old")) << "the Desktop's folders do not show";
  const Rect nets = *Row("Nets"), old = *Row("Old");
  pitch_ = old.y - nets.y;
  first_ = Rect{nets.x, nets.y - pitch_, nets.width, nets.height};
  Picture("folders");
  std::string why;
  {
    SCOPED_TRACE("New Folder");
    ASSERT_TRUE(ChooseOnRow(1, "New Folder", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return fs::is_directory(harbour.path + "/untitled folder"); }, kShortWait, 300ms))
        << "no new folder in Harbour: " << Names(harbour.path);
    kelvra_->Settle();
    Picture("new-folder");
  }
  {
    SCOPED_TRACE("Copy, then Paste");
    ASSERT_TRUE(ChooseOnRow(2, "Copy", &why)) << why;
    kelvra_->Settle();
    ASSERT_TRUE(ChooseOnRow(4, "Paste", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(desktop + "/Quay/Nets/list.txt"); }, kShortWait, 300ms))
        << "Nets was not copied into Quay: " << Names(desktop + "/Quay");
    EXPECT_TRUE(fs::exists(desktop + "/Nets/list.txt")) << "the copied folder left its place";
  }
  {
    SCOPED_TRACE("Cut, then Paste");
    ASSERT_TRUE(ChooseOnRow(3, "Cut", &why)) << why;
    kelvra_->Settle();
    ASSERT_TRUE(ChooseOnRow(4, "Paste", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return fs::is_directory(desktop + "/Quay/Old") && !fs::exists(desktop + "/Old"); },
                          kShortWait, 300ms))
        << "Old was not moved into Quay: " << Names(desktop) << " / " << Names(desktop + "/Quay");
  }
  {
    SCOPED_TRACE("Rename");
    ASSERT_TRUE(ChooseOnRow(3, "Rename", &why)) << why;
    kelvra_->Settle();
    TypeName({RowAt(3).x + 10 - kelvra_->Browser().frame.x, RowAt(3).y + RowAt(3).height / 2 - kelvra_->Browser().frame.y},
             "Wharf");
    EXPECT_TRUE(WaitUntil([&] { return fs::is_directory(desktop + "/Wharf") && !fs::exists(desktop + "/Quay"); },
                          kShortWait, 300ms))
        << "Quay was not renamed: " << Names(desktop);
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Move to Trash");
    ASSERT_TRUE(ChooseOnRow(2, "Move to Trash", &why)) << why;
    kelvra_->Settle();
    if (auto ask = kelvra_->WaitWindow(Alert("question"), nullptr, 3s)) {
      Picture("trash-question");
      kelvra_->ClickText(*ask, "OK", &why);
    }
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(desktop + "/Nets"); }, kShortWait, 300ms)) << "Nets is still there";
    EXPECT_TRUE(fs::exists(home_->data + "/Trash/files/Nets/list.txt")) << "Nets is not in the Trash";
  }
  {
    SCOPED_TRACE("Add to Favorites, then Remove from Favorites");
    // Whether the Favorites panel, the tab beside the Folders, lists the
    // folder of the first row (Harbour); the Folders tab is brought back.
    const auto favourite = [&] {
      ClickInWindow(kFavoritesTab);
      kelvra_->Settle();
      const Rect b = kelvra_->Browser().frame;
      const bool listed = kelvra_->FindText(Window{kelvra_->Browser().id, "the Favorites panel",
                                                   Rect{b.x + kFavoriteNames.x, b.y + kFavoriteNames.y,
                                                        kFavoriteNames.width, kFavoriteNames.height}},
                                            "Harbour")
                              .has_value();
      ClickInWindow(kFoldersTab);
      kelvra_->Settle();
      return listed;
    };
    ASSERT_FALSE(favourite()) << "Harbour is a favourite from the start";
    ASSERT_TRUE(ChooseOnRow(1, "Add to Favorites", &why)) << why;
    kelvra_->Settle();
    EXPECT_TRUE(favourite()) << "the Favorites panel does not list Harbour";
    ASSERT_TRUE(ChooseOnRow(1, "Remove from Favorites", &why)) << "not made a favourite: " << why;
    kelvra_->Settle();
    EXPECT_FALSE(favourite()) << "the Favorites panel still lists Harbour";
    auto menu = MenuOnRow(1);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(kelvra_->FindText(*menu, "Add to Favorites")) << "still a favourite";
    desk_->Key("Escape");
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Reveal in File Manager");
    ASSERT_TRUE(ChooseOnRow(1, "Reveal in File Manager", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(opened) == desktop + "\n"; }, kShortWait, 300ms))
        << "the file manager was asked for: " << ReadAll(opened);
  }
  {
    SCOPED_TRACE("Open in New Window");
    const pid_t pid = kelvra_->Prog().Pid();
    const size_t before = desk_->WindowsOf(pid).size();
    ASSERT_TRUE(ChooseOnRow(1, "Open in New Window", &why)) << why;
    std::optional<Window> second;
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (const Window& w : desk_->WindowsOf(pid))
            if (w.id != kelvra_->Browser().id && std::regex_search(w.name, std::regex("Harbour"))) second = w;
          return bool(second);
        },
        kLongWait))
        << "no second window on Harbour (" << before << " windows before)";
    if (second) {
      EXPECT_TRUE(WaitUntil([&] { return !SolidBox(desk_->Grab().Crop(desk_->Refresh(*second)->frame),
                                                   harbour.photos[0].signature).Empty(); },
                            kLongWait))
          << "the second window shows no photo of Harbour";
      Picture("second-window");
    }
  }
}

// The Collections panel's menu: New Collection makes a collection file
// named as typed, and New Smart Collection one from the Find dialog's
// criteria; on a collection, Rename renames its file as typed, and its
// row then stands for the renamed file: Edit on it opens the smart
// collection's criteria and saves them changed; Add to Favorites puts it
// among the favourites and Remove from Favorites takes it off; Delete
// moves another's file to the Trash.
TEST_F(PanelMenuRoad, TheCollectionsMenuMakesNamesEditsAndDeletesCollections) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  kelvra_->Settle();
  ClickInWindow(kCollectionsTab);
  kelvra_->Settle();
  const std::string collections = SupportFolder(*home_) + "/Collections";
  std::string why;
  {
    SCOPED_TRACE("New Collection");
    ASSERT_TRUE(ChooseInPanel(kCollectionsEmpty, "New Collection", &why)) << why;
    kelvra_->Settle();
    TypeAt(kCollectionsEmpty, "Iceland");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(collections + "/Iceland.filelist"); }, kShortWait, 300ms))
        << "no Iceland collection: " << Names(collections);
  }
  {
    SCOPED_TRACE("New Smart Collection");
    ASSERT_TRUE(ChooseInPanel(kCollectionsEmpty, "New Smart Collection", &why)) << why;
    auto dialog = kelvra_->WaitWindow(kSmartCollection, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    Picture("smart-dialog");
    // The criterion's value: file names containing "photo-01".
    desk_->Click(dialog->frame.x + kCriterionValue.x, dialog->frame.y + kCriterionValue.y);
    ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
    desk_->Type("photo-01");
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Save", &why)) << why;
    // By its name: the smart collection's dialog may still be up.
    if (auto name = kelvra_->WaitWindow(WithKeys(kSmartCollectionName), nullptr, 10s)) {
      Picture("smart-name");
      desk_->MoveTo(name->frame.x + name->frame.width / 2, name->frame.y + name->frame.height / 2);
      desk_->Key("End");
      desk_->Key("shift+Home");
      desk_->Type("Reds");
      desk_->Key("Return");
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(collections + "/Reds.collection").find("photo-01") != std::string::npos; },
                          kShortWait, 300ms))
        << "no Reds collection of the criterion: " << Names(collections);
    // The window shows the collection: the first photo, not the second.
    EXPECT_TRUE(ShowsOnly(folder.photos[0], folder.photos[1])) << "the window does not show the collection";
    Picture("smart-saved");
  }
  // The rows: the smart collection Reds first, then Iceland.
  {
    SCOPED_TRACE("Rename");
    ASSERT_TRUE(ChooseInPanel(CollectionRow(0), "Rename", &why)) << why;
    kelvra_->Settle();
    TypeName(CollectionRow(0), "Picks");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(collections + "/Picks.collection") && !fs::exists(collections + "/Reds.collection"); },
                          kShortWait, 300ms))
        << "Reds was not renamed: " << Names(collections);
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Edit");
    ASSERT_TRUE(ChooseInPanel(CollectionRow(0), "Edit", &why)) << why;
    auto dialog = kelvra_->WaitWindow(kSmartCollection, &why);
    ASSERT_TRUE(dialog) << "Edit: " << why;
    kelvra_->Settle();
    Picture("edit-dialog");
    desk_->Click(dialog->frame.x + kCriterionValue.x, dialog->frame.y + kCriterionValue.y);
    ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
    desk_->Key("End");
    desk_->Key("BackSpace");
    desk_->Type("2");
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Save", &why)) << why;
    if (auto more = kelvra_->WaitWindow(WithKeys(Alert("question", &*dialog)), nullptr, 5s)) {
      Picture("edit-question");
      desk_->Key("Return");
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(collections + "/Picks.collection").find("photo-02") != std::string::npos; },
                          kShortWait, 300ms))
        << "the criterion was not saved: " << ReadAll(collections + "/Picks.collection");
    EXPECT_TRUE(ShowsOnly(folder.photos[1], folder.photos[0])) << "the window does not show the edited collection";
  }
  {
    SCOPED_TRACE("Add to Favorites, then Remove from Favorites");
    ASSERT_TRUE(ChooseInPanel(CollectionRow(0), "Add to Favorites", &why)) << why;
    kelvra_->Settle();
    ASSERT_TRUE(ChooseInPanel(CollectionRow(0), "Remove from Favorites", &why)) << "not made a favourite: " << why;
    kelvra_->Settle();
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + CollectionRow(0).x, b.y + CollectionRow(0).y, 3);
    auto menu = kelvra_->WaitOtherWindow();
    ASSERT_TRUE(menu) << "no menu on the collection";
    kelvra_->Settle(400ms);
    EXPECT_TRUE(kelvra_->FindText(*menu, "Add to Favorites")) << "still a favourite";
    desk_->Key("Escape");
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Delete");
    ASSERT_TRUE(ChooseInPanel(CollectionRow(1), "Delete", &why)) << why;
    if (auto ask = kelvra_->WaitWindow(Alert("question"), nullptr, 5s)) {
      Picture("delete-question");
      kelvra_->ClickText(*ask, "Delete", &why) || kelvra_->ClickText(*ask, "OK", &why) || kelvra_->ClickText(*ask, "Yes", &why);
    }
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(collections + "/Iceland.filelist"); }, kShortWait, 300ms))
        << "Iceland was not deleted: " << Names(collections);
    EXPECT_TRUE(fs::exists(collections + "/Picks.collection")) << "the other collection went too";
  }
}

// The Keywords panel's menu: Collapse All leaves the top rows alone and
// Expand All opens them again; New Keyword adds the keyword typed;
// Export... writes the keywords into the file named in its dialog; Clear
// and Import... replaces them with those of a file chosen in its dialog,
// and Import... adds those of another. The panel's rows show each change
// and the keywords file holds the last on quitting.
TEST_F(PanelMenuRoad, TheKeywordsMenuChangesTheKeywordsAndTheirFile) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  std::ofstream(root_ + "/boats.txt") << "Boats\n\tDinghy\n\tKetch\n";
  std::ofstream(root_ + "/nets.txt") << "Nets\n";
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  kelvra_->Settle();
  ClickInWindow(kKeywordsTab);
  kelvra_->Settle();
  // The default keywords: Events and its three, People and its two,
  // Places and its five.
  ASSERT_TRUE(WaitKeywordRows(13)) << "the panel shows " << KeywordRows() << " rows";
  std::string why;
  {
    SCOPED_TRACE("Collapse All");
    ASSERT_TRUE(ChooseInKeywordsMenu("Collapse All", &why)) << why;
    EXPECT_TRUE(WaitKeywordRows(3)) << "the panel shows " << KeywordRows() << " rows";
  }
  {
    SCOPED_TRACE("Expand All");
    ASSERT_TRUE(ChooseInKeywordsMenu("Expand All", &why)) << why;
    EXPECT_TRUE(WaitKeywordRows(13)) << "the panel shows " << KeywordRows() << " rows";
  }
  {
    SCOPED_TRACE("New Keyword");
    ASSERT_TRUE(ChooseInKeywordsMenu("New Keyword", &why)) << why;
    kelvra_->Settle(700ms, 8s);
    TypeAt({kKeywordRows.x + 40, kKeywordRows.y + 40}, "Harbour");
    kelvra_->Settle(700ms, 8s);
    // Export... below finds it among the keywords.
  }
  {
    SCOPED_TRACE("Export...");
    const std::string exported = root_ + "/exported.txt";
    ASSERT_TRUE(ChooseInKeywordsMenu("Export...", &why)) << why;
    ASSERT_NO_FATAL_FAILURE(NameInFileDialog(exported));
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(exported).find("Harbour") != std::string::npos; }, kShortWait, 300ms))
        << "the exported keywords: " << ReadAll(exported);
    EXPECT_NE(ReadAll(exported).find("Birthday"), std::string::npos) << ReadAll(exported);
  }
  {
    SCOPED_TRACE("Clear and Import...");
    ASSERT_TRUE(ChooseInKeywordsMenu("Clear and Import...", &why)) << why;
    ASSERT_NO_FATAL_FAILURE(NameInFileDialog(root_ + "/boats.txt"));
    // Boats alone, closed over its two.
    EXPECT_TRUE(WaitKeywordRows(1)) << "the panel shows " << KeywordRows() << " rows";
  }
  {
    SCOPED_TRACE("Import...");
    ASSERT_TRUE(ChooseInKeywordsMenu("Import...", &why)) << why;
    ASSERT_NO_FATAL_FAILURE(NameInFileDialog(root_ + "/nets.txt"));
    // Boats and Nets.
    EXPECT_TRUE(WaitKeywordRows(2)) << "the panel shows " << KeywordRows() << " rows";
  }
  const Ending end = kelvra_->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  const std::string saved = ReadAll(SupportFolder(*home_) + "/Tovik Kelvra Keywords.xml");
  for (const char* kept : {"Boats", "Dinghy", "Nets"}) EXPECT_NE(saved.find(kept), std::string::npos) << kept << ": " << saved;
  for (const char* gone : {"Birthday", "Harbour"}) EXPECT_EQ(saved.find(gone), std::string::npos) << gone << ": " << saved;
}

}  // namespace
