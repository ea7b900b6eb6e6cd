//===- framework/tests/WindowStateTests.cpp - Window placement ---------------===//
#include <memory>

#include "framework/tests/WindowTestSupport.h"
#include "framework/docking/CWindowState.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcess.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

/// Frames 22 pixels high above and one pixel wide elsewhere, on a main
/// monitor whose area is (0, 22, 1024, 768).
class WindowStateTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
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
  state.SetSizeIfZero(CPointL(5, 5));
  EXPECT_EQ(state.Size(), CPointL(300, 200));

  // The description's own width stands in for an absent "window_size_x".
  CExpressView sized;
  sized.MeasuredWidth() = 400;
  sized.SetLong("window_size_y", -50);
  state.SetEve(sized);
  EXPECT_EQ(state.Size(), CPointL(400, -50));

  CExpressView full;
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
  auto* window = dynamic_cast<CWindow*>(made.get());
  ASSERT_NE(window, nullptr);
  CWindowState state;
  window->GetWindowState(state);
  EXPECT_EQ(state.Size(), CPointL(38, 28));
  EXPECT_EQ(state.Position(), CPointL(100, 50));
  window->BuildWindow();
  // The frame 100 and 50 pixels into the area less the slop.
  EXPECT_EQ(Content(*window), CRectL(103, 96, 141, 124));
}

TEST(WindowSignatures, WithoutAProcessTheBuiltInOnes) {
  ASSERT_EQ(CProcess::Get(), nullptr);
  const struct {
    int kind;
    const char (&sig)[5];
  } cases[] = {{1, "Tmvw"}, {2, "Tctl"}, {3, "Tpop"}, {4, "Tcbx"}, {9, "Twin"}};
  for (const auto& c : cases)
    EXPECT_EQ(WindowSignature(c.kind), plat::FourCharCode(c.sig)) << c.kind;
}

} // namespace
} // namespace Tarvo
