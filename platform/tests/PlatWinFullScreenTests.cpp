// A window in the full-screen state covers the monitor that holds most of
// it and goes back to its bounds afterwards.
#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

class WinFullScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
    MonitorInfo main;
    main.bounds = main.work = Rect{0, 0, 1080, 1920};
    main.main = true;
    MonitorInfo second;
    second.bounds = second.work = Rect{0, 1920, 1200, 3520};
    second.displayID = 1;
    SetMonitorsForTesting(std::vector<MonitorInfo>{main, second});
  }
  void TearDown() override {
    if (window != nullptr)
      DisposeWindow(window);
    SetMonitorsForTesting(std::nullopt);
    FlushEventQueue(GetMainEventQueue());
  }
  Rect Content() const {
    Rect r{};
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
  }
  WindowRef window = nullptr;
};

TEST_F(WinFullScreenTest, CoversTheMonitorHoldingMostOfTheWindowAndComesBack) {
  struct Case {
    Rect content;
    Rect covered;
  } cases[] = {
      {Rect{100, 1800, 400, 2300}, Rect{0, 1920, 1200, 3520}}, // mostly on the second
      {Rect{100, 1500, 400, 2000}, Rect{0, 0, 1080, 1920}},    // mostly on the main one
      {Rect{100, 5000, 400, 5200}, Rect{0, 0, 1080, 1920}},    // on neither
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, c.content, &window), noErr);
    ShowWindow(window);
    EXPECT_FALSE(IsWindowFullScreen(window));
    ASSERT_EQ(SetWindowFullScreen(window, true), noErr);
    EXPECT_TRUE(IsWindowFullScreen(window));
    // Whatever the window system reports on the way, it keeps the monitor.
    QCoreApplication::processEvents();
    const Rect r = Content();
    EXPECT_EQ(r.left, c.covered.left);
    EXPECT_EQ(r.top, c.covered.top);
    EXPECT_EQ(r.right, c.covered.right);
    EXPECT_EQ(r.bottom, c.covered.bottom);
    ASSERT_EQ(SetWindowFullScreen(window, false), noErr);
    EXPECT_FALSE(IsWindowFullScreen(window));
    const Rect back = Content();
    EXPECT_EQ(back.left, c.content.left);
    EXPECT_EQ(back.top, c.content.top);
    EXPECT_EQ(back.right, c.content.right);
    EXPECT_EQ(back.bottom, c.content.bottom);
    DisposeWindow(window);
    window = nullptr;
  }
  EXPECT_EQ(SetWindowFullScreen(nullptr, true), errInvalidWindowRef);
  EXPECT_FALSE(IsWindowFullScreen(nullptr));
}

} // namespace
