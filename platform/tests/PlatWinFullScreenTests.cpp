// A window in the full-screen state covers the monitor that holds most of
// it and goes back to its bounds afterwards; a zoom that fills the work
// area maximises the window, and zooming in restores it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <QCoreApplication>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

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
    SetFrameMarginsForTesting(std::nullopt);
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

TEST_F(WinFullScreenTest, AZoomFillingTheWorkAreaMaximisesAndZoomingInRestores) {
  SetFrameMarginsForTesting(std::array<int16_t, 4>{-1, -22, 1, 1});
  const Rect user{100, 100, 400, 600};
  struct Case {
    Rect standard;
    bool maximized;
  } cases[] = {
      {Rect{22, 1, 1079, 1919}, true},    // the frame is the work area
      {Rect{24, 3, 1077, 1917}, true},    // two pixels of slop each side
      {Rect{22, 1921, 1199, 3519}, true}, // the second monitor's
      {Rect{22, 1, 540, 1919}, false},    // half its height
      {Rect{40, 20, 1060, 1900}, false},  // twenty pixels short
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, user, &window), noErr);
    ShowWindow(window);
    SetWindowUserState(window, user);
    SetWindowStandardState(window, c.standard);
    ASSERT_EQ(ZoomWindow(window, inZoomOut, false), noErr);
    QCoreApplication::processEvents();
    EXPECT_EQ(IsWindowMaximized(window), c.maximized) << c.standard.top << "," << c.standard.left;
    ASSERT_EQ(ZoomWindow(window, inZoomIn, false), noErr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindowMaximized(window));
    const Rect back = Content();
    EXPECT_EQ(back.left, user.left);
    EXPECT_EQ(back.top, user.top);
    EXPECT_EQ(back.right, user.right);
    EXPECT_EQ(back.bottom, user.bottom);
    DisposeWindow(window);
    window = nullptr;
  }
  EXPECT_FALSE(IsWindowMaximized(nullptr));
}

} // namespace
