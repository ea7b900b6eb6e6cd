// The front handed back to another program when an alert closes: what our
// side does after that (the end of a modal state highlighting the window
// behind again) asks the window system to activate nothing of ours, and a
// window shown meanwhile still takes the front.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <vector>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinInternal.h"
#include "platform/win/PlatWinTesting.h"

using namespace plat;

namespace {

class WinFrontTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
  }
  void TearDown() override {
    GiveFrontAwayForTesting(0);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      DisposeWindow(*it);
    FlushEventQueue(GetMainEventQueue());
  }
  WindowRef Make(uint32_t cls, int16_t left) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, 0, Rect{100, left, 300, int16_t(left + 300)}, &w), noErr);
    windows.push_back(w);
    return w;
  }
  /// Lets Qt deliver what the window system reported, until FOCUS has the
  /// focus or a bounded number of rounds passed; whether it has it.
  static bool Focused(const QWindow* focus) {
    for (int round = 0; round < 50 && QGuiApplication::focusWindow() != focus; ++round)
      QCoreApplication::processEvents();
    return QGuiApplication::focusWindow() == focus;
  }
  /// Lets Qt deliver what is due, a few rounds.
  static void Deliver() {
    for (int round = 0; round < 10; ++round)
      QCoreApplication::processEvents();
  }
  std::vector<WindowRef> windows;
};

TEST_F(WinFrontTest, NoActivationOfOursIsAskedForWhileTheFrontIsHandedBack) {
  WindowRef browser = Make(kDocumentWindowClass, 100);
  ShowWindow(browser);
  SelectWindow(browser);
  ASSERT_TRUE(Focused(LiveWindow(browser)->qt)) << "the browser did not take the focus";

  // An alert over it, taken down as alerts are.
  WindowRef alert = Make(kMovableAlertWindowClass, 500);
  SetWindowModality(alert, kWindowModalityAppModal, nullptr);
  ShowWindow(alert);
  SelectWindow(alert);
  ASSERT_TRUE(Focused(LiveWindow(alert)->qt)) << "the alert did not take the focus";
  HideWindow(alert);
  SetWindowModality(alert, kWindowModalityNone, nullptr);
  DisposeWindow(alert);
  windows.pop_back();

  // The front goes to the other program (a window that is none of ours
  // stands for it), which the window manager then activates.
  QWindow other;
  other.setGeometry(900, 100, 200, 100);
  other.show();
  GiveFrontAwayForTesting(static_cast<unsigned long>(other.winId()));
  other.requestActivate();
  ASSERT_TRUE(Focused(&other)) << "the other program's window did not take the focus";

  // What follows on our side: the window behind is highlighted and
  // selected again. It is the active one of ours, but the other program
  // keeps the focus.
  HiliteWindow(browser, true);
  SelectWindow(browser);
  ShowWindow(browser);
  Deliver();
  EXPECT_EQ(ActiveWindow(), browser);
  EXPECT_EQ(QGuiApplication::focusWindow(), &other) << "one of our own requests took the front back";

  // A window that shows now is the program's own wish: it takes the front.
  WindowRef next = Make(kMovableAlertWindowClass, 500);
  ShowWindow(next);
  SelectWindow(next);
  EXPECT_TRUE(Focused(LiveWindow(next)->qt)) << "a window shown after the hand-back did not take the focus";
  HideWindow(next);
}

}  // namespace
