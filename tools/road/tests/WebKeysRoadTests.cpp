// WebKeysRoadTests.cpp - While the Export panel's page has the keyboard, the
// menus keep their keys and the menu bar keeps opening.
#include <gtest/gtest.h>

#include "tools/road/tests/ExportPanelRoad.h"

using namespace road;

namespace {

class WebKeysRoad : public ExportPanelRoad {
protected:
  // Shows the Export panel with the chosen photos and empties its queue
  // (Clear, the stop before Save In), so that quitting asks nothing.
  void ShowEmptiedPanel() {
    const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
    StartOn(folder);
    if (HasFatalFailure()) return;
    ExportToLastLine(2);
    if (HasFatalFailure()) return;
    ShowPanel();
    if (HasFatalFailure()) return;
    const size_t shown = InkLines(kelvra_->Shot().Crop(panel_)).size();
    ClickSaveIn();
    desk_->Key("shift+Tab");
    desk_->Key("Return");
    std::vector<Rect> lines;
    ASSERT_TRUE(WaitUntil([&] { return (lines = InkLines(kelvra_->Shot().Crop(panel_))).size() < shown; },
                          kShortWait))
        << "the files stay in the panel";
    // Save In now lies below "No files".
    saveIn_ = {panel_.x + 110, panel_.y + lines[1].Bottom() + 6, 150, 14};
  }
  // File opens its menu.
  void ExpectFileOpens(const std::string& when) {
    std::string why;
    const std::optional<Window> menu = kelvra_->OpenMenu("File", &why);
    ASSERT_TRUE(menu) << when << ": " << why;
    desk_->Key("Escape");
    const auto shown = [&] {
      for (const Window& w : kelvra_->OtherWindows())
        if (w.id == menu->id) return true;
      return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return !shown(); }, kShortWait)) << when << ": Escape leaves the menu open";
  }
};

// Text typed into the panel's Save In field shows there, and Ctrl+Q, pressed
// in that field, quits the program.
TEST_P(WebKeysRoad, CtrlQInAFieldOfTheExportPanelQuits) {
  ShowEmptiedPanel();
  if (HasFatalFailure()) return;
  TypeFolder("/tmp/typed");
  if (HasFatalFailure()) return;
  desk_->Key("ctrl+q");
  const std::optional<Ending> end = kelvra_->Prog().Proc().WaitFor(kShortWait);
  ASSERT_TRUE(end) << "Ctrl+Q in the panel's field leaves the program running";
  EXPECT_TRUE(end->Clean()) << end->Describe();
}

// The menu bar opens File while the panel's page shows, with the keys in
// its field, and again after Escape and a click in the content pane.
TEST_P(WebKeysRoad, FileOpensItsMenuWhileThePanelsPageShows) {
  ShowEmptiedPanel();
  if (HasFatalFailure()) return;
  ExpectFileOpens("the keys in the panel's field");
  if (HasFatalFailure()) return;
  desk_->Key("Escape");
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
  ExpectFileOpens("after a click in the content pane");
}

INSTANTIATE_TEST_SUITE_P(Managers, WebKeysRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
