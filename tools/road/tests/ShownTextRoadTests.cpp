// ShownTextRoadTests.cpp - What Kelvra draws reads as finished text: a rated
// photo's small cell, every menu of the menu bar and the first Ctrl+D
// question show no string escape, parameter or localisation key left in
// them and name the keys of this keyboard (every road test checks the texts
// its programs drew, in RoadTest's TearDown; this one goes where no other
// test does); Help without a web browser says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class ShownTextRoad : public RoadTestWithManagers {};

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

}  // namespace
