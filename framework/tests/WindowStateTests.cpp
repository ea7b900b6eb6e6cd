//===- framework/tests/WindowStateTests.cpp - Window placement, live resize ===//
#include <memory>
#include <stdexcept>

#include "framework/tests/WindowTestSupport.h"
#include "framework/controls/CScrollBar.h"
#include "framework/windows/CLiveResizer.h"
#include "framework/windows/CWindowState.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo {
namespace {

using testing::RecordingWindow;
using testing::WindowTest;

/// Frames 22 pixels high above and one pixel wide elsewhere, on a main
/// monitor whose area is (0, 22, 1024, 768).
class WindowStateTest : public WindowTest {
protected:
  // The base SetUp installs frame margins of zero, so this fixture's own margins have to go in
  // after it; in the other order the zeros would replace them. The base TearDown resets the
  // margins and monitors, which is why there is no TearDown here.
  void SetUp() override {
    WindowTest::SetUp();
    // The four offsets run left, top, right, bottom and lead from the content to the frame.
    // Content (3, 46, 1021, 765) therefore has the frame (2, 24, 1022, 766).
    plat::SetFrameMarginsForTesting(std::array<int16_t, 4>{-1, -22, 1, 1});
  }
  static CRectL Content(const CWindow& w) {
    CRectL r;
    w.GetDesktopBounds(r);
    return r;
  }
};

TEST_F(WindowStateTest, ThePlacementRuleGivesTheseContentBounds) {
  CWindow w(nullptr, kWin_Document, CFlags<unsigned long>(0), CWindowState(), CObjID(), false);
  w.BuildWindow();
  // The area less the slop of 2 is (2, 24, 1022, 766): 1020 x 742.
  const struct {
    const char* what;
    // After the monitor come the size and the position. A positive size counts content pixels, and
    // a negative one is a percentage of the area, taken for the frame. A positive position is a
    // pixel offset of the frame, and a negative one a percentage of the free space. In the second
    // case half of 1020 x 742 is 510 x 371, which leaves as much free; half of that, 255 and 186,
    // puts the frame at (257, 210) and the content at (258, 232).
    CWindowState state;
    CRectL content;
  } cases[] = {
      {"defaults: the frame on the area less 2", CWindowState(), CRectL(3, 46, 1021, 765)},
      {"half the area's outer size, centred (185.5 rounds up)",
       CWindowState(kMonitor_Main, CPointL(-50, -50), CPointL(-50, -50)),
       CRectL(258, 232, 766, 580)},
      {"pixels from the area's top-left; width 0 gives width 1",
       CWindowState(kMonitor_Main, CPointL(0, 100), CPointL(10, 20)), CRectL(13, 66, 14, 166)},
      {"all of the free space: the frame's bottom-right on the area's",
       CWindowState(kMonitor_Main, CPointL(300, 200), CPointL(-100, -100)),
       CRectL(721, 565, 1021, 765)},
  };
  // The last case traced: content of 300 x 200 has a frame of 302 x 223. To end at (1022, 766)
  // that frame must start at (720, 543), and the content lies one pixel right and 22 down from
  // there, at (721, 565).
  for (const auto& c : cases) {
    CRectL bounds;
    c.state.GetDefaultBounds(w, bounds);
    EXPECT_EQ(bounds, c.content) << c.what;
  }
  // Built with the defaults, the window's frame is the area less 2.
  CRectL frame;
  w.GetGlobalFrame(frame);
  EXPECT_EQ(frame, CRectL(2, 24, 1022, 766));
}

TEST_F(WindowStateTest, ADescriptionGivesTheStateItsKeysAndMeasuredSize) {
  // Nothing given: the defaults, and a size of 0 where the description has
  // no width or height, which the measured size then fills.
  CExpressView bare;
  CWindowState state(bare);
  EXPECT_EQ(state.State(), kWinState_Default);
  EXPECT_EQ(state.Monitor(), kMonitor_Main);
  EXPECT_EQ(state.Size(), CPointL(0, 0));
  EXPECT_EQ(state.Position(), CPointL(0, 0));
  EXPECT_EQ(state.Slop(), CPointL(2, 2));
  EXPECT_EQ(state.LastBounds(), CRectL());
  state.SetSizeIfZero(CPointL(300, 200));
  EXPECT_EQ(state.Size(), CPointL(300, 200));
  // Both components are non-zero by now, so a second measured size has nothing to fill.
  state.SetSizeIfZero(CPointL(5, 5));
  EXPECT_EQ(state.Size(), CPointL(300, 200));

  // The description's own width stands in for an absent "window_size_x".
  CExpressView sized;
  sized.MeasuredWidth() = 400;
  sized.SetLong("window_size_y", -50);
  // The state is filled a second time, so the 300 x 200 from before must give way. The -50 comes
  // through as given: it stays a percentage in the state.
  state.SetEve(sized);
  EXPECT_EQ(state.Size(), CPointL(400, -50));

  CExpressView full;
  // The edges of the last bounds run from 1 to 4 and those of the user bounds from 5 to 8, so a
  // key read into the wrong edge or the wrong rectangle fails the comparison.
  const struct {
    const char* key;
    int32_t value;
  } keys[] = {{"window_state", 1},         {"window_monitor", 2},       {"window_size_x", 10},
              {"window_size_y", 20},       {"window_position_x", -50},  {"window_position_y", 7},
              {"window_slop_x", 0},        {"window_slop_y", 9},        {"window_last_left", 1},
              {"window_last_top", 2},      {"window_last_right", 3},    {"window_last_bottom", 4},
              {"window_user_left", 5},     {"window_user_top", 6},      {"window_user_right", 7},
              {"window_user_bottom", 8}};
  for (const auto& k : keys)
    full.SetLong(k.key, k.value);
  state.SetEve(full);
  EXPECT_EQ(state.State(), kWinState_Normal);
  EXPECT_EQ(state.Monitor(), kMonitor_Small);
  EXPECT_EQ(state.Size(), CPointL(10, 20));
  EXPECT_EQ(state.Position(), CPointL(-50, 7));
  // A slop given as 0 stays 0; the default of 2 stands in for an absent key, not for a zero.
  EXPECT_EQ(state.Slop(), CPointL(0, 9));
  CRectL last, user;
  state.GetLastBounds(last);
  state.GetUserBounds(user);
  EXPECT_EQ(last, CRectL(1, 2, 3, 4));
  EXPECT_EQ(user, CRectL(5, 6, 7, 8));
}

TEST_F(WindowStateTest, ADescribedWindowOpensWhereItsDescriptionSays) {
  CExpressView view;
  std::unique_ptr<CView> made(view.Make(
      "CWindow(margin: 4, window_position_x: 100, window_position_y: 50) {"
      "  CPane(width: 30, height: 20);"
      "}"));
  // The unique_ptr keeps the ownership; this is a second pointer to the same object and must not
  // be deleted.
  auto* window = dynamic_cast<CWindow*>(made.get());
  ASSERT_NE(window, nullptr);
  CWindowState state;
  window->GetWindowState(state);
  // The size is known before the window is built: the pane's 30 x 20 with the margin of 4 on each
  // side, so 30 + 2 * 4 by 20 + 2 * 4.
  EXPECT_EQ(state.Size(), CPointL(38, 28));
  EXPECT_EQ(state.Position(), CPointL(100, 50));
  // The area less the slop starts at (2, 24), so the frame starts at (102, 74) and the content at
  // (103, 96). At 38 x 28 it ends at (141, 124).
  window->BuildWindow();
  // The frame 100 and 50 pixels into the area less the slop.
  EXPECT_EQ(Content(*window), CRectL(103, 96, 141, 124));
}

/// Resizes w live from start to each of the points, with mods held.
void LiveResizeDrag(CWindow& w, CPointL start, std::vector<CPointL> points, CKeyboardMod mods) {
  size_t next = 0;
  // The step function stands in for the mouse: the tracker calls it while it tracks, and a call
  // delivers the next point or, once they have run out, releases the button. It captures locals by
  // reference, so it must be cleared before this function returns.
  CTracker::SetStepFunction([&](CTracker& t) {
    if (next < points.size())
      t.HandleMouse(CMouseState(points[next++], mods, CSystemTime()));
    else
      t.MouseUp();
  });
  CLiveResizer resizer(w);
  resizer.Track(CMouseClick(start, mods, CSystemTime(), kID_PrimaryButton.ID(),
                            kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
}

class LiveResizeLimitedWindow : public RecordingWindow {
public:
  using RecordingWindow::RecordingWindow;
  // The drags start from a content size of 200 x 80, so these limits leave 50 pixels to shrink and
  // 120 to grow across, and 20 either way in height.
  CPointL GetMinSize() const override { return {150, 60}; }
  CPointL GetMaxSize() const override { return {320, 100}; }
};

TEST_F(WindowStateTest, LiveResizingFollowsThePointerWithinTheLimits) {
  using M = CKeyboardMod;
  // The travel from this point is what counts. To (330, 180) it is 30 across and 20 up, so 200 x
  // 80 becomes 230 x 60. With shift alone the axis of the larger travel is kept, and a tie goes to
  // the height.
  const CPointL s(300, 200);
  const struct {
    const char* what;
    uint32_t mods;
    CPointL to;
    CPointL size;
  } cases[] = {
      {"both axes", 0, CPointL(330, 180), CPointL(230, 60)},
      {"shift, equal travel: the height only", M::kShift, CPointL(320, 220), CPointL(200, 100)},
      {"shift, further across: the width only", M::kShift, CPointL(330, 190), CPointL(230, 80)},
      {"shift+option: the width only", M::kShift | M::kOption, CPointL(310, 230),
       CPointL(210, 80)},
      {"shift+command: the height only", M::kShift | M::kCommand, CPointL(350, 190),
       CPointL(200, 70)},
      {"option alone limits nothing", M::kOption, CPointL(310, 190), CPointL(210, 70)},
      {"held by the maximum", 0, CPointL(900, 900), CPointL(320, 100)},
      {"held by the minimum", 0, CPointL(0, 0), CPointL(150, 60)},
  };
  for (const auto& c : cases) {
    // Each case needs its own window, since the expected sizes are all counted from 200 x 80.
    LiveResizeLimitedWindow w(kWin_Document, kWin_CanSize, CRectL(100, 100, 300, 180));
    w.Open();
    // Opening may already have sent value messages; left in the list, they could be taken for the
    // first one of the resize.
    w.values.clear();
    // Read after opening, since Open can move the window away from the bounds it was given.
    // Resizing must then move the right and bottom edges alone.
    const CPointL topLeft = Content(w).TopLeft();
    LiveResizeDrag(w, s, {c.to}, CKeyboardMod(c.mods));
    EXPECT_EQ(w.GetBoundsSize(), c.size) << c.what;
    EXPECT_EQ(Content(w).TopLeft(), topLeft) << c.what;
    EXPECT_FALSE(w.IsResizing()) << c.what;
    // Told it is being resized, then that it no longer is.
    ASSERT_GE(w.values.size(), 2u) << c.what;
    // The number after the name is the message's kind, as RecordingWindow writes it. Messages
    // between the first and the last are not compared.
    EXPECT_EQ(w.values.front(), "Tarvo/Message/WindowResize 5") << c.what;
    EXPECT_EQ(w.values.back(), "Tarvo/Message/WindowResize 2") << c.what;
    w.Close();
  }

  // A minimum beyond the maximum wins.
  class LiveResizeConflicting : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;
    CPointL GetMinSize() const override { return {250, 16}; }
    CPointL GetMaxSize() const override { return {200, 1000}; }
  } conflicting(kWin_Document, kWin_CanSize, CRectL(100, 100, 300, 180));
  conflicting.Open();
  // The drag asks for 190 x 90. That width is under the maximum of 200, yet the result is the
  // minimum of 250; a maximum applied last would give 200.
  LiveResizeDrag(conflicting, s, {CPointL(290, 210)}, CKeyboardMod());
  EXPECT_EQ(conflicting.GetBoundsSize(), CPointL(250, 90));
  conflicting.Close();
}

TEST_F(WindowStateTest, ThroughTheEventLoopShiftAltLimitsToWidthAndShiftCtrlToHeight) {
  // The window system's Alt is Option and its Ctrl is Command.
  CProcess process;
  const struct {
    const char* what;
    uint32_t modifiers;
    CPointL size;
  } cases[] = {{"shift+alt", plat::shiftKey | plat::optionKey, CPointL(230, 80)},
               {"shift+ctrl", plat::shiftKey | plat::cmdKey, CPointL(200, 90)}};
  for (const auto& c : cases) {
    RecordingWindow w(kWin_Document, kWin_CanSize, CRectL(100, 100, 300, 180));
    w.Open();
    // plat::Point takes the vertical coordinate first, hence the swap.
    auto at = [](int32_t x, int32_t y) {
      return plat::Point{static_cast<int16_t>(y), static_cast<int16_t>(x)};
    };
    // Both events are queued before tracking begins, because Track returns only after the release.
    // With no step function set, the tracker has to fetch them from the queue itself.
    plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseMove, at(330, 210), 0, c.modifiers);
    plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at(330, 210), 1, c.modifiers);
    CLiveResizer resizer(w);
    // The press carries no modifiers, so the limit must come from those of the queued events. The
    // travel is 30 across and 10 down: the width alone gives 230 x 80, the height alone 200 x 90.
    resizer.Track(CMouseClick(CPointL(300, 200), CKeyboardMod(), CSystemTime(),
                              kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
    EXPECT_EQ(w.GetBoundsSize(), c.size) << c.what;
    plat::EventPtr next;
    // Empties the queue without waiting, so that nothing left from this window reaches the next
    // case.
    while (plat::ReceiveNextEvent(0, nullptr, 0, true, next) == plat::noErr) {
    }
    w.Close();
  }
}

TEST_F(WindowStateTest, AStepThatThrowsStillEndsTheResize) {
  RecordingWindow w(kWin_Document, kWin_CanSize, CRectL(100, 100, 300, 180));
  w.Open();
  int steps = 0;
  CTracker::SetStepFunction([&](CTracker& t) {
    // The first step moves the pointer by 20 x 10, so that there is a changed size to look at
    // afterwards; the second throws out of the tracking loop.
    if (steps++ == 0) {
      t.HandleMouse(CMouseState(CPointL(320, 210), CKeyboardMod(), CSystemTime()));
      return;
    }
    throw std::runtime_error("lost the pointer");
  });
  {
    // The block destroys the resizer before the window is checked below. The two checks inside it
    // look at the tracker straight after the exception, while the resizer still exists.
    CLiveResizer resizer(w);
    EXPECT_THROW(resizer.Track(CMouseClick(CPointL(300, 200), CKeyboardMod(), CSystemTime(),
                                           kID_PrimaryButton.ID(), kMsg_MouseDown.ID())),
                 std::runtime_error);
    EXPECT_TRUE(resizer.IsCancelled());
    EXPECT_EQ(CTracker::gTracker, nullptr);
  }
  CTracker::SetStepFunction(nullptr);
  EXPECT_FALSE(w.IsResizing());
  // The size of the completed step stands, 200 + 20 by 80 + 10: cancelling does not bring back the
  // old one.
  EXPECT_EQ(w.GetBoundsSize(), CPointL(220, 90));
  w.Close();
}

TEST_F(WindowStateTest, ALiveSizeBoxResizesThroughTheTrackerAndTellsItsWindow) {
  RecordingWindow w(kWin_Document, kWin_CanSize | kWin_HasSizeBox | kWin_LiveResize,
                    CRectL(100, 100, 300, 180));
  w.Open();
  auto* box = dynamic_cast<CSizeBox*>(w.FindChildPane(kID_SizeBox, false));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->LiveResize());
  w.commands.clear();
  // The box's corner is local to it; the tracker takes global points.
  const CRectL b = box->Bounds();
  const CPointL local(b.left + 5, b.top + 5);
  CPointL global = local;
  // Converts in place, which is why a copy is used: the click below still needs the local point.
  box->LocalToGlobal(global);
  const CPointL to = global + CPointL(40, 25);
  bool moved = false;
  CTracker::SetStepFunction([&](CTracker& t) {
    if (!moved) {
      moved = true;
      t.HandleMouse(CMouseState(to, CKeyboardMod(), CSystemTime()));
    } else {
      t.MouseUp();
    }
  });
  box->ClickView(CMouseClick(local, CKeyboardMod(), CSystemTime(), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
  // The travel of 40 x 25 is added to the starting 200 x 80.
  EXPECT_EQ(w.GetBoundsSize(), CPointL(240, 105));
  EXPECT_FALSE(w.IsResizing());
  const std::vector<std::string> box_commands{"tarvo/message/sizeBoxBegin",
                                              "tarvo/message/sizeBoxEnd"};
  // The window may hear other commands during the click. Keeping those with the size-box prefix
  // leaves a check of order and number: one begin, then one end.
  std::vector<std::string> seen;
  for (const auto& c : w.commands)
    if (c.rfind("tarvo/message/sizeBox", 0) == 0)
      seen.push_back(c);
  EXPECT_EQ(seen, box_commands);
  w.Close();
}

TEST(WindowSignatures, WithoutAProcessTheBuiltInOnes) {
  // The expected codes hold while no process exists, so one left over from an earlier test stops
  // this test here.
  ASSERT_EQ(CProcess::Get(), nullptr);
  const struct {
    int kind;
    // A reference to five characters admits a four-letter literal with its terminator; a code of
    // another length does not compile.
    const char (&sig)[5];
  } cases[] = {{1, "Tmvw"}, {2, "Tctl"}, {3, "Tpop"}, {4, "Tcbx"}, {9, "Twin"}};
  for (const auto& c : cases)
    EXPECT_EQ(WindowSignature(c.kind), plat::FourCharCode(c.sig)) << c.kind;
}

} // namespace
} // namespace Tarvo
