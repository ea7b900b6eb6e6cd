// DesktopRoadTests.cpp - The tests' desktop answers as soon as it is up.
#include <gtest/gtest.h>

#include "tools/road/RoadTest.h"

using namespace road;

namespace {

class DesktopRoad : public RoadTest {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }
};

// The window manager is held the moment the display is up, while another
// program maps its window: once it goes on, it frames that window, with
// nothing else happening on the display to wake it.
TEST_F(DesktopRoad, AWindowMappedWhileTheNewDesktopIsHeldIsFramedOnceItGoesOn) {
  display_->HoldManager(true);
  Process note = Process::Start({"xmessage", "-geometry", "+40+40", "Held"}, display_->With(BaseEnvironment()),
                                LogFile("xmessage"));
  // Its window is made (and its map request waits for the window manager).
  const bool made = WaitUntil(
      [&] {
        return road::Run({"xwininfo", "-root", "-tree"}, display_->With(BaseEnvironment())).out.find("\"xmessage\"") !=
               std::string::npos;
      },
      kShortWait);
  display_->HoldManager(false);
  ASSERT_TRUE(made) << "xmessage made no window within " << kShortWait.count() << " s";
  EXPECT_TRUE(desk_->WaitWindowNamed("^xmessage$", kShortWait))
      << "the window manager did not frame the window mapped while it was held, within " << kShortWait.count()
      << " s";
  note.Stop();
}

// The window manager held at any moment of its work, here while it takes
// windows in and lets them go, holds only itself: the other clients of the
// display (a program under test, the test's own looks at the screen) are
// answered while it is held. Stopped inside one of its short grabs of the
// server, it would hold them all until it went on.
TEST_F(DesktopRoad, AManagerHeldWhileItFramesWindowsLeavesTheOthersAnswered) {
  int frozen = 0;
  for (int i = 0; i < 150; ++i) {
    Process note = Process::Start({"xmessage", "-geometry", "+40+40", "Held " + std::to_string(i)},
                                  display_->With(BaseEnvironment()), LogFile("xmessage"));
    // The hold comes at another moment of the manager's work each time.
    Pause(i % 50);
    display_->HoldManager(true);
    const Output look = road::Run({"xprop", "-root", "_NET_SUPPORTED"}, display_->With(BaseEnvironment()), kShortWait);
    display_->HoldManager(false);
    if (!look.Ok()) ++frozen;
    note.Stop();
  }
  EXPECT_EQ(frozen, 0) << "in " << frozen << " of 150 holds the display answered no other client";
}

}  // namespace
