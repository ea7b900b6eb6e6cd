// ShownTextRoadTests.cpp - What Kelvra draws reads as finished text: a rated
// photo's small cell, every menu of the menu bar and the first Ctrl+D
// question show no string escape, parameter or localisation key left in
// them and name the keys of this keyboard (every road test checks the texts
// its programs drew, typed fields, Qt-built dialogs, web panels and
// Fetchora's dialog among them, in RoadTest's TearDown; this one goes where
// no other test does); Help without a web browser says so. Every dialog
// the menu bar opens reads so too and is titled, not named as the program
// is; and faults planted in a dialog's title and field and in Fetchora's
// dialog are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class ShownTextRoad : public RoadTestWithManagers {};

class ShownTextRoadDialogs : public RoadTest {
protected:
  void Start() {
    folder_ = MakePhotoFolder(root_ + "/Pictures", 2, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    const auto cell = kelvra_->CellOf(folder_.photos[0]);
    ASSERT_TRUE(cell);
    desk_->Click(cell->x, cell->y);
    kelvra_->Settle(250ms);
  }
  // Closes what a step opened: Escape, then Cancel where Escape is not
  // enough.
  void Close() {
    desk_->Key("Escape");
    if (WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, 5s)) return;
    for (const Window& w : kelvra_->OtherWindows()) {
      std::string why;
      if (!kelvra_->ClickText(w, "Cancel", &why)) kelvra_->ClickText(w, "OK", &why);
    }
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "a dialog stays open";
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

TEST_P(ShownTextRoad, RatedCellsMenusAndTheCtrlDQuestionReadAsFinished) {
  PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  // Rated and labelled: beside a label's pill a cell's rating is a short
  // text ("3" and a star).
  for (size_t i = 0; i < folder.photos.size(); ++i)
    ASSERT_TRUE(road::Run({"exiftool", "-q", "-overwrite_original", "-XMP:Rating=" + std::to_string(i + 1),
                           "-XMP:Label=Select", folder.photos[i].path})
                    .Ok());
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  std::string missing;
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  kelvra->Settle();
  // Smaller thumbnails, where the rating shows as its short text.
  auto cell = kelvra->CellOf(folder.photos[0]);
  ASSERT_TRUE(cell);
  desk_->Click(cell->x, cell->y);
  kelvra->Settle(250ms);
  for (int step = 0; step < 4; ++step) desk_->Key("ctrl+shift+minus");
  kelvra->Settle();
  Picture("rated-cells");

  for (const char* title : {"File", "Edit", "View", "Stacks", "Label", "Tools", "Window", "Help"}) {
    std::string why;
    auto menu = kelvra->OpenMenu(title, &why);
    EXPECT_TRUE(menu) << why;
    if (menu) Keep(std::string("menu-") + title, desk_->Grab().Crop(menu->frame));
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra->OtherWindows().empty(); }, kShortWait))
        << "the menu " << title << " stays open after Escape";
  }

  // Ctrl+D asks once what it should mean.
  desk_->Key("ctrl+d");
  std::string why;
  auto question = kelvra->WaitWindow(WithKeys(Alert("question of Ctrl+D")), &why);
  ASSERT_TRUE(question) << why;
  WaitScreenStill(300ms);
  Keep("ctrl-d-question", desk_->Grab().Crop(question->frame));
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra->OtherWindows().empty(); }, kShortWait)) << "the question stayed";

  // Help, with no web browser on this machine, says so.
  if (!OnPath("x-www-browser") && !OnPath("www-browser")) {
    desk_->Key("ctrl+slash");
    auto alert = kelvra->WaitWindow(WithKeys(Alert("alert of Help")), &why);
    ASSERT_TRUE(alert) << why;
    WaitScreenStill(300ms);
    Keep("help-alert", desk_->Grab().Crop(alert->frame));
    desk_->Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return kelvra->OtherWindows().empty(); }, kShortWait)) << "the alert stayed";
  }

  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
  // The texts drawn are checked as the test ends, as in every road test.
}

INSTANTIATE_TEST_SUITE_P(Managers, ShownTextRoad, ::testing::Values(WindowManager::None), ManagerName);

// The dialogs of the menu bar, a photo selected: each shows, is read as it
// is drawn (as every window is, in RoadTest's TearDown) and is closed with
// Escape. A dialog titled with the program's bare name ("kelvra") tells a
// person nothing of what it is.
TEST_F(ShownTextRoadDialogs, EveryDialogOfTheMenuBarReadsAsFinishedAndIsTitled) {
  Start();
  const std::vector<std::vector<std::string>> dialogs = {
      {"Kelvra", "About Kelvra..."},
      {"Kelvra", "Preferences..."},
      {"File", "File Info..."},
      {"File", "Move to", "Choose Folder..."},
      {"Edit", "Find..."},
      {"Edit", "Zandria Color Settings..."},
      {"View", "Slideshow Options..."},
      {"Tools", "Batch Rename..."},
      {"Tools", "Create Metadata Template..."},
      {"Tools", "Cache", "Build and Export Cache..."},
      {"Window", "Workspace", "New Workspace..."},
  };
  for (const auto& path : dialogs) {
    const std::string what = path.back();
    std::string why;
    if (!kelvra_->Choose(path, &why)) {
      ADD_FAILURE() << what << ": " << why;
      Close();
      continue;
    }
    const auto dialog = kelvra_->WaitWindow({.what = what + " dialog"}, &why);
    if (!dialog) {
      ADD_FAILURE() << why;
      continue;
    }
    WaitScreenStill(300ms);
    Keep("dialog-" + std::to_string(&path - dialogs.data()), desk_->Grab().Crop(dialog->frame));
    Close();
  }
  std::string titles;
  for (const std::string& bare : kelvra_->BareTitledWindows()) titles += "\n  " + bare;
  // Until the dialogs named so are given their titles, this names them
  // (nine of them today).
  EXPECT_EQ(titles, "") << "dialogs without a title of their own";
}

// The check finds what a dialog plants when told to (a seam of this test
// alone): Kelvra's first Qt-built dialog (File Info) titled "kelvra" and an
// escape in its field; and Fetchora's dialog, titled as the program is and
// an escape in its field.
TEST_F(ShownTextRoadDialogs, FaultsPlantedInADialogsTitleAndFieldAndInFetchoraAreFound) {
  home_->extra["KELVRA_PLANT_SHOWN_TEXT_FAULTS"] = "1";
  Start();
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"File", "File Info..."}, &why)) << why;
  ASSERT_TRUE(kelvra_->WaitWindow({.what = "File Info dialog, its title planted", .name = "^kelvra$"}, &why))
      << why;
  WaitScreenStill(300ms);
  Close();
  EXPECT_EQ(kelvra_->BareTitledWindows().size(), 1u) << "the planted title \"kelvra\" is not found";
  const auto Planted = [&] {
    const std::vector<std::string> faults = home_->ShownTextFaults();
    return std::count(faults.begin(), faults.end(), "a string escape left unconverted: planted ^B escape");
  };
  EXPECT_EQ(Planted(), 1) << "the escape planted in File Info's field is not found";
  const Ending end = kelvra_->Quit();
  EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
  kelvra_.reset();

  // Fetchora's dialog: the same plant, found in its own record.
  std::filesystem::remove(home_->shownTexts);
  const std::string card = root_ + "/card";
  MakeCard(card, 2);
  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  // Its dialog titled with the program's bare name, as planted.
  const auto shown = desk_->WaitWindowNamed("^([Ff]etchora|.*Fetchora)$", kLongWait);
  ASSERT_TRUE(shown) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = desk_->Refresh(*shown);
        return now && (now->name == "fetchora" || now->name == "Fetchora");
      },
      kShortWait))
      << "the planted title of Fetchora's dialog does not show: " << shown->name;
  EXPECT_TRUE(WaitUntil([&] { return Planted() == 1; }, kShortWait))
      << "the escape planted in Fetchora's dialog is not found";
  EXPECT_TRUE(ClickWindowText(*desk_, *shown, "Cancel", &why)) << why;
  WaitUntil([&] { return !fetchora.Running(); }, kShortWait);
  // What was planted is not a fault of the programs.
  std::filesystem::remove(home_->shownTexts);
}

}  // namespace
