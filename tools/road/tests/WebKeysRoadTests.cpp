// WebKeysRoadTests.cpp - While the Export panel's page has the keyboard, the
// menus keep their keys.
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

INSTANTIATE_TEST_SUITE_P(Managers, WebKeysRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
