// Controls as views: frames that count from the super view, best sizes,
// registered view classes, focus changes they hear of, the auto-toggle
// check box and a window's controls disposed together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/PlatCtl.h"
#include "platform/ctl/PlatCtlTesting.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

// Drives controls in a real window and checks their frames, best sizes, clicks, focus and
// registered classes. The fixture opens a new window for each test and disposes of its controls
// before the window itself. Tests make controls through Make, and those that watch events have
// RecordViewEvent write them to the log behind Heard. That log and the tracking step set for
// clicks outlive a single test, so tests clear the log before use and reset the step after it.
class CtlViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 100, 300, 400}, &window),
              noErr);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when no window was made.
    if (window != nullptr) {
      DisposeWindowControls(window);
      DisposeWindow(window);
    }
  }
  ControlRef Make(int16_t procID, const std::string& title = std::string()) {
    // The bounds start empty, so a test that depends on position or size sets them itself.
    return NewControl(window, CtlRect{0, 0, 0, 0}, title, true, 0, 0, 1, procID, 0);
  }
  WindowRef window = nullptr;
};

/// Records the control events a control's target hears.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}
// Writes one "kind:part:features" entry for each event. A parameter the event doesn't carry stays
// 0, as in "1000:0:128". Answering eventNotHandledErr leaves the event to the other handlers, so
// listening doesn't replace the control's own behaviour.
OSStatus RecordViewEvent(EventHandlerCallRef, EventRef event, void*) {
  uint32_t part = 0, features = 0;
  event->GetParameter(kEventParamControlPart, part);
  event->GetParameter(kEventParamControlFeatures, features);
  Heard().push_back(std::to_string(event->Kind()) + ":" + std::to_string(part) + ":" + std::to_string(features));
  return eventNotHandledErr;
}
void Listen(ControlRef c) {
  // The count passed below must match the length of this list.
  static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlSetFocusPart},
                                         {kEventClassControl, kEventControlDispose}};
  InstallEventHandler(GetControlEventTarget(c), RecordViewEvent, 2, kTypes, nullptr, nullptr);
}

TEST_F(CtlViewTest, FramesCountFromTheSuperViewAndTakeItsChildrenAlong) {
  ControlRef pane = Make(kControlUserPaneProc);
  ControlRef inner = Make(kControlPushButtonProc, "In");
  ASSERT_EQ(EmbedControl(inner, pane), noErr);
  HIViewSetFrame(pane, CtlRect{20, 10, 120, 210});
  HIViewSetFrame(inner, CtlRect{5, 5, 25, 85});
  // Rects run top, left, bottom, right. The pane's top 20 and left 10 are added to the frame {5,
  // 5, 25, 85}, giving {25, 15, 45, 95} in the window.
  EXPECT_EQ(GetControlBounds(inner), (CtlRect{25, 15, 45, 95}));
  EXPECT_EQ(HIViewGetFrame(inner), (CtlRect{5, 5, 25, 85}));
  HIViewSetFrame(pane, CtlRect{30, 40, 130, 240});
  // Only the pane moved, to top 30 and left 40. The child keeps its frame of {5, 5, 25, 85}, and
  // its bounds follow to {35, 45, 55, 125}.
  EXPECT_EQ(GetControlBounds(inner), (CtlRect{35, 45, 55, 125}));
  EXPECT_EQ(GetControlBounds(pane), (CtlRect{30, 40, 130, 240}));
}

TEST_F(CtlViewTest, BestSizesComeFromTheTitleAndTheKindsMetrics) {
  ControlRef button = Make(kControlPushButtonProc, "OK");
  ControlRef longer = Make(kControlPushButtonProc, "A much longer title");
  CtlRect best, wide;
  int16_t baseline = 0;
  ASSERT_EQ(GetBestControlRect(button, &best, &baseline), noErr);
  ASSERT_EQ(GetBestControlRect(longer, &wide, nullptr), noErr);
  EXPECT_EQ(best.bottom - best.top, 20);
  EXPECT_GT(wide.right - wide.left, best.right - best.left);
  EXPECT_GT(baseline, 0);
  ControlRef box = Make(kControlCheckBoxAutoToggleProc);
  ASSERT_EQ(GetBestControlRect(box, &best, nullptr), noErr);
  // The title is empty, so this is 18 high and 14 wide with no text. A separator line answers 1 by
  // 1, and a user pane has no best size and answers an error.
  EXPECT_EQ(best, (CtlRect{0, 0, 18, 14}));
  ControlRef line = Make(kControlSeparatorLineProc);
  ASSERT_EQ(GetBestControlRect(line, &best, nullptr), noErr);
  EXPECT_EQ(best, (CtlRect{0, 0, 1, 1}));
  EXPECT_EQ(GetBestControlRect(Make(kControlUserPaneProc), &best, nullptr), errUnknownControl);
}

TEST_F(CtlViewTest, AnAutoToggleCheckBoxFlipsOnAReleaseOnIt) {
  ControlRef box = Make(kControlCheckBoxAutoToggleProc, "Keep");
  ControlRef plain = Make(kControlCheckBoxProc, "Keep");
  MoveControl(box, 10, 10);
  SizeControl(box, 80, 18);
  MoveControl(plain, 10, 40);
  SizeControl(plain, 80, 18);
  // Installs a tracking step that puts the pointer at the given point and returns false, which
  // stands for letting the button go there. No real mouse is needed.
  auto releaseAt = [](Point at) {
    SetControlTrackStepForTesting([at](Point& where) {
      where = at;
      return false;
    });
  };
  // Points give the vertical first. The box covers 10 to 28 down and 10 to 90 across, so {15, 20}
  // is on it and {100, 300} is off it.
  releaseAt(Point{15, 20});
  EXPECT_EQ(HandleControlClick(box, Point{15, 20}, 0, nullptr), kControlButtonPart);
  EXPECT_EQ(GetControlValue(box), 1);
  releaseAt(Point{100, 300});
  EXPECT_EQ(HandleControlClick(box, Point{15, 20}, 0, nullptr), kControlNoPart);
  EXPECT_EQ(GetControlValue(box), 1);
  releaseAt(Point{45, 20});
  // The plain box lies 40 to 58 down, so the click at 45 hits and reports the part, but its value
  // is left for the caller to change.
  EXPECT_EQ(HandleControlClick(plain, Point{45, 20}, 0, nullptr), kControlButtonPart);
  EXPECT_EQ(GetControlValue(plain), 0);
  SetControlTrackStepForTesting(nullptr);
}

TEST_F(CtlViewTest, FocusChangesAndDisposalAreHeard) {
  Heard().clear();
  ControlRef a = Make(kControlPushButtonProc, "A");
  ControlRef b = Make(kControlPushButtonProc, "B");
  Listen(a);
  Listen(b);
  ASSERT_EQ(SetKeyboardFocus(window, a, kControlButtonPart), noErr);
  // Setting the same focus again is not heard: four calls give four entries, because moving from a
  // to b makes two, a's loss (part 0) and b's gain (part 10).
  ASSERT_EQ(SetKeyboardFocus(window, a, kControlButtonPart), noErr);
  ASSERT_EQ(SetKeyboardFocus(window, b, kControlButtonPart), noErr);
  ASSERT_EQ(SetKeyboardFocus(window, nullptr, kControlNoPart), noErr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"7:10:0", "7:0:0", "7:10:0", "7:0:0"}));
  Heard().clear();
  // TearDown disposes of the window's controls once more, so the call must also work on a window
  // with none left.
  DisposeWindowControls(window);
  EXPECT_FALSE(IsValidControlHandle(a));
  EXPECT_FALSE(IsValidControlHandle(b));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"1001:0:0", "1001:0:0"}));
}

TEST_F(CtlViewTest, RegisteredClassesMakeEmbeddingViewsThatHearTheirFeatures) {
  Heard().clear();
  static const EventTypeSpec kInit[] = {{kEventClassControl, kEventControlInitialize}};
  ASSERT_EQ(RegisterControlClass("test.view", RecordViewEvent, 1, kInit), noErr);
  // A name can be registered only once, and an empty name is refused; both answer paramErr.
  EXPECT_EQ(RegisterControlClass("test.view", RecordViewEvent, 1, kInit), paramErr);
  EXPECT_EQ(RegisterControlClass("", RecordViewEvent, 1, kInit), paramErr);
  ControlRef view = nullptr;
  ASSERT_EQ(CreateControlOfClass("test.view", window, 128, &view), noErr);
  // The features given at creation, 128, reach the handler with the initialize event, before the
  // view has been used.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"1000:0:128"}));
  uint32_t features = 0;
  GetControlFeatures(view, &features);
  EXPECT_NE(features & kControlSupportsEmbedding, 0u);
  EXPECT_EQ(EmbedControl(Make(kControlPushButtonProc), view), noErr);
  // The registration isn't tied to the window. Left in place, it would make the first registration
  // fail when the test is repeated in the same process.
  EXPECT_EQ(UnregisterControlClass("test.view"), noErr);
  EXPECT_EQ(CreateControlOfClass("test.view", window, 0, &view), errUnknownControl);
}

} // namespace
