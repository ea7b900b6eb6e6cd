//===- framework/tests/TrackerLoopTests.cpp - Trackers on the process's loop
//
// A running program's trackers take their events from the process: moves,
// presses, keys and the release come from the window system's queue.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CTracker.h"

namespace Tarvo {
namespace {

/// A tracker without a view that records what reaches its callbacks.
class TrackerLoopRecorder : public CTracker {
public:
  explicit TrackerLoopRecorder(uint32_t options) : CTracker(options, nullptr) {}
  std::vector<std::string> seen;
  bool TrackChange(bool moved, bool) override {
    if (moved)
      seen.push_back("move " + std::to_string(CurrentState().Where().x) + "," +
                     std::to_string(CurrentState().Where().y));
    return true;
  }
  bool TrackKeyboard(const CKeyboardMessage& msg) override {
    seen.push_back(msg.ID() == kMsg_KeyChar.ID() ? "char" : "key");
    return true;
  }
  bool TrackClick(const CMouseClick& click) override {
    seen.push_back(click.Button() == kID_ContextButton.ID() ? "context press" : "press");
    return true;
  }
};

class TrackerLoopTest : public testing::WindowTest {};

plat::Point TrackerLoopAt(int32_t x, int32_t y) { return {static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

TEST_F(TrackerLoopTest, TheProcessFeedsTheTrackerUntilTheReleaseOfItsButton) {
  CProcess process;
  testing::RecordingWindow w(kWin_Document, kWin_CanTarget, CRectL(100, 100, 300, 250));
  w.Open();
  WindowRef os = w.GetOSWindow();
  const CMouseClick start(CPointL(120, 130), CKeyboardMod(), CSystemTime::Now(),
                          kID_PrimaryButton.ID(), kMsg_MouseDown.ID());

  // Keys and other buttons only when the tracker asks for them; another
  // button's release goes on; the start button's release ends tracking.
  const struct {
    const char* what;
    uint32_t options;
    std::vector<std::string> seen;
  } cases[] = {
      {"moves only", 0, {"move 150,140", "move 160,170"}},
      {"keys and clicks",
       kTracker_KeyEvents | kTracker_ClickEvents,
       {"move 150,140", "context press", "key", "char", "move 160,170"}},
  };
  for (const auto& c : cases) {
    plat::SimulateMouse(os, plat::kSimMouseMove, TrackerLoopAt(150, 140), 0, 0);
    plat::SimulateMouse(os, plat::kSimMouseDown, TrackerLoopAt(150, 140), 2, 0);
    plat::SimulateMouse(os, plat::kSimMouseUp, TrackerLoopAt(150, 140), 2, 0);
    plat::SimulateKey(os, 0, u"a", 0, false);
    plat::SimulateMouse(os, plat::kSimMouseMove, TrackerLoopAt(160, 170), 0, 0);
    plat::SimulateMouse(os, plat::kSimMouseUp, TrackerLoopAt(160, 170), 1, 0);
    TrackerLoopRecorder tracker(c.options);
    tracker.Track(start);
    EXPECT_EQ(tracker.seen, c.seen) << c.what;
    EXPECT_TRUE(tracker.IsCompleted()) << c.what;
    EXPECT_FALSE(tracker.IsTracking()) << c.what;

    // The release is back in the queue for the ordinary loop.
    plat::EventPtr next;
    ASSERT_EQ(plat::ReceiveNextEvent(0, nullptr, 0, true, next), plat::noErr) << c.what;
    EXPECT_EQ(next->Class(), plat::FourCharCode("mous")) << c.what;
    EXPECT_EQ(next->Kind(), 2u) << c.what;
    while (plat::ReceiveNextEvent(0, nullptr, 0, true, next) == plat::noErr) {
    }
  }
}

} // namespace
} // namespace Tarvo
