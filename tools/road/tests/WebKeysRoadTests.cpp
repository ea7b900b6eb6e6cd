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
    // Each key waits for the page to ring the control it is meant for: the
    // click reaches the page's field only once the engine has handled it,
    // and a key sent before goes to the browser window instead.
    const Rect field = {saveIn_.x - 6, saveIn_.y - 6, saveIn_.width + 12, saveIn_.height + 12};
    const Rect above = {panel_.x, panel_.y, panel_.width, saveIn_.y - 8 - panel_.y};
    ClickSaveIn();
    ASSERT_TRUE(WaitUntil([&] { return Ringed(field, 100); }, kShortWait)) << "Save In shows no focus ring";
    desk_->Key("shift+Tab");
    ASSERT_TRUE(WaitUntil([&] { return Ringed(above, 60) && !Ringed(field, 20); }, kShortWait))
        << "shift+Tab from Save In rings no Clear above it";
    ClearFiles();
  }
  // Whether AREA of the browser window shows at least COUNT pixels of the
  // web engine's orange ring round the control with the page's keyboard.
  bool Ringed(const Rect& area, int count) {
    return CountNear(kelvra_->Shot().Crop(area), Rgb{0xe5, 0x97, 0x00}, 24) >= count;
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
