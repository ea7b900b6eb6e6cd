// ContextMenuRoadTests.cpp - The content pane's context menus, as a person
// meets them: a right click on a photo offers what can be done with it
// (File Info... among it, which opens the dialog, and Open With, which
// lists the applications that open it), and a right click on
// the empty space of the pane what can be done with the folder (Add to
// Favorites, which then reads Remove from Favorites).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class ContextMenuRoad : public RoadTest {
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
  void Start(const std::string& folder) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  // Right-clicks at (X, Y) of the screen and waits for the menu it opens.
  std::optional<Window> RightClick(int x, int y) {
    desk_->Click(x, y, 3);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const std::vector<Window> others = kelvra_->OtherWindows();
          if (others.empty()) return false;
          menu = others.front();
          return true;
        },
        kShortWait);
    if (menu) kelvra_->Settle(400ms);
    return menu;
  }
  void CloseMenu() {
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the menu stays";
  }

  std::unique_ptr<Kelvra> kelvra_;
};

TEST_F(ContextMenuRoad, APhotosMenuOffersItsItemsAndFileInfoOpensTheDialog) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto photo = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(photo);
  desk_->Click(photo->x, photo->y);
  kelvra_->Settle();
  std::optional<Window> menu = RightClick(photo->x, photo->y);
  ASSERT_TRUE(menu) << "a right click on the photo opened no menu";
  Picture("photo-menu");
  // Batch Rename..., Sort, Copy to and Move to come from above the pane.
  for (const char* item : {"Open", "Copy", "Move to Trash", "Copy to", "Move to", "Add to Favorites",
                           "Batch Rename...", "File Info...", "Sort"})
    EXPECT_TRUE(kelvra_->FindText(*menu, item)) << "the photo's menu has no " << item;
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*menu, "File Info...", &why)) << why;
  const std::optional<Window> dialog = kelvra_->WaitWindow(kFileInfo, &why);
  ASSERT_TRUE(dialog) << why;
  Picture("file-info");
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Cancel", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
}

// An application the user added for JPEG files.
TEST_F(ContextMenuRoad, APhotosMenuOffersTheApplicationsThatOpenIt) {
  const std::string applications = home_->data + "/applications";
  std::filesystem::create_directories(applications);
  std::ofstream(applications + "/road-viewer.desktop")
      << ("[Desktop Entry]\nType=Application\nName=Road Viewer\nExec=true %f\n"
            "MimeType=image/jpeg;\n");
  std::ofstream(home_->config + "/mimeapps.list") << "[Added Associations]\nimage/jpeg=road-viewer.desktop;\n";
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto photo = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(photo);
  desk_->Click(photo->x, photo->y);
  kelvra_->Settle();
  std::optional<Window> menu = RightClick(photo->x, photo->y);
  ASSERT_TRUE(menu) << "a right click on the photo opened no menu";
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*menu, "Open With", &why)) << "the photo's menu has no Open With: " << why;
  // The user's added application is the default, and marked so.
  const std::optional<Window> submenu = kelvra_->WaitWindowShowing("Road Viewer (default)", *menu);
  Picture("open-with");
  EXPECT_TRUE(submenu) << "Open With does not list the application that opens JPEG files";
  desk_->Key("Escape");
  CloseMenu();
}

TEST_F(ContextMenuRoad, TheFoldersMenuAddsItToTheFavorites) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto photo = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(photo);
  // Well below the one row of thumbnails.
  const int x = photo->x, y = photo->y + 300;
  std::optional<Window> menu = RightClick(x, y);
  ASSERT_TRUE(menu) << "a right click on the pane opened no menu";
  Picture("folder-menu");
  for (const char* item : {"New Folder", "Sort"})
    EXPECT_TRUE(kelvra_->FindText(*menu, item)) << "the folder's menu has no " << item;
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*menu, "Add to Favorites", &why)) << why;
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the menu stays";
  kelvra_->Settle();
  menu = RightClick(x, y);
  ASSERT_TRUE(menu) << "a second right click on the pane opened no menu";
  Picture("folder-menu-again");
  EXPECT_TRUE(kelvra_->FindText(*menu, "Remove from Favorites")) << "the folder is not among the favourites";
  CloseMenu();
}

}  // namespace
