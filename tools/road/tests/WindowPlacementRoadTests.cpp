// WindowPlacementRoadTests.cpp - The browser window comes back where it was left.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

std::string Describe(const Rect& r) {
  std::ostringstream out;
  out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
  return out.str();
}

class WindowPlacementRoad : public RoadTestWithManagers {
protected:
  // The window resized to 1400 x 900 keeps that size once the program has
  // drawn it there (its status bar along the new bottom), and quits cleanly.
  void ExpectKeeps1400x900(Kelvra& kelvra) {
    double spread = 0;
    EXPECT_TRUE(WaitUntil([&] {
      spread = LumaSpread(kelvra.Shot().Crop({0, 900 - 24, 1400, 24}));
      return spread > 2;
    }, kLongWait)) << "the status bar is not along the window's bottom (luma spread " << spread << ")";
    kelvra.Settle();
    const Rect now = kelvra.Browser().frame;
    EXPECT_EQ(Describe(now), Describe({now.x, now.y, 1400, 900})) << "the window went back to another size";
    if (HasFailure()) Picture("after-resize");
    const Ending end = kelvra.Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
  }
};

// Sized and moved before the first quit, the browser window comes back at
// that size and place at each of the next two starts: it neither shrinks by
// the frame's edges nor creeps by the title bar's height.
TEST_P(WindowPlacementRoad, ComesBackAtTheSizeAndPlaceItWasLeft) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  Rect left;
  {
    auto kelvra = StartKelvra(folder.path, "kelvra-1");
    kelvra->Resize(1200, 760);
    // The window follows the move (a manager may place its frame there
    // rather than the window itself), then stays.
    const Rect before = kelvra->Browser().frame;
    desk_->Move(kelvra->Browser(), 130, 90);
    ASSERT_TRUE(WaitUntil([&] {
      const Rect now = kelvra->Browser().frame;
      return now.x != before.x || now.y != before.y;
    }, kShortWait)) << "the window did not move from " << Describe(before);
    kelvra->Settle();
    left = kelvra->Browser().frame;
    ASSERT_EQ(left.width, 1200) << Describe(left);
    ASSERT_EQ(left.height, 760) << Describe(left);
    const Ending end = kelvra->Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
  }
  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    auto kelvra = StartKelvra("", "kelvra-" + std::to_string(start));
    kelvra->Settle();
    const Rect now = kelvra->Browser().frame;
    EXPECT_EQ(Describe(now), Describe(left)) << "the window came back elsewhere or at another size";
    if (HasFailure()) Picture("start-" + std::to_string(start));
    const Ending end = kelvra->Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
    ExpectQuiet(kelvra->Prog(), "kelvra");
  }
}

// Resized while the program is too busy to take in that its window showed
// (it has not read the window's first exposure yet), the browser window
// keeps the new size once the program goes on, and its contents follow it.
TEST_P(WindowPlacementRoad, KeepsASizeGivenBeforeTheProgramSawItShow) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  const pid_t pid = kelvra->Prog().Pid();
  {
    // Held as soon as its window maps, the program reads nothing; the
    // resize is the window manager's (or the server's) alone.
    const Held held(pid);
    desk_->Resize(kelvra->Browser(), 1400, 900);
    ASSERT_TRUE(WaitUntil([&] {
      const Rect now = kelvra->Browser().frame;
      return now.width == 1400 && now.height == 900;
    }, kShortWait)) << "the held window did not take the size 1400x900: " << Describe(kelvra->Browser().frame);
  }
  // Let go, the program may take a while to draw the window it never drew
  // (a window not drawn yet is black, and as still as a drawn one): wait
  // for the status bar along the new bottom.
  ExpectKeeps1400x900(*kelvra);
}

// Resized through the window manager before the program has drawn its
// window, the resize being answered only after the program went on to draw
// it (the manager held meanwhile), the browser window keeps the new size:
// the program sends no placement of its own after the window maps that the
// manager would answer after the resize.
TEST_P(WindowPlacementRoad, KeepsASizeTheManagerAnswersAfterTheFirstDrawing) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  const pid_t pid = kelvra->Prog().Pid();
  struct ManagerHeld {
    Display& display;
    explicit ManagerHeld(Display& d) : display(d) { display.HoldManager(true); }
    ~ManagerHeld() { display.HoldManager(false); }
  };
  {
    std::optional<ManagerHeld> manager;
    {
      // Held as soon as its window maps, the program has read nothing when
      // the request reaches the manager.
      const Held held(pid);
      manager.emplace(*display_);
      desk_->Resize(kelvra->Browser(), 1400, 900);
    }
    // The program draws its window at the size it has (the status bar
    // along its bottom) before the manager answers anything.
    const Rect first = kelvra->Browser().frame;
    double spread = 0;
    ASSERT_TRUE(WaitUntil([&] {
      spread = LumaSpread(kelvra->Shot().Crop({0, first.height - 24, first.width, 24}));
      return spread > 2;
    }, kLongWait)) << "the program drew no status bar along the bottom of its window at "
                   << Describe(first) << " (luma spread " << spread << ")";
  }
  // Let go, the manager answers what it was asked, in order.
  ASSERT_TRUE(WaitUntil([&] {
    const Rect now = kelvra->Browser().frame;
    return now.width == 1400 && now.height == 900;
  }, kShortWait)) << "the window did not take the size 1400x900: " << Describe(kelvra->Browser().frame);
  ExpectKeeps1400x900(*kelvra);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowPlacementRoad,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox), ManagerName);

}  // namespace
