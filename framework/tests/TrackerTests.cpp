// The modal tracking loop over off-screen contexts: auto-scrolling, the
// callbacks' order and cancellation, and panning.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CTracker.h"

using namespace Tarvo;

namespace {

using TrackerLog = std::vector<std::string>;

// Runs trackers and the panner over a 300 by 200 image, with no window or real input. A step
// function stands in for the event source: at each turn of Track it passes in a mouse state,
// cancels, or releases the button. The context and the tracker write to one log, so the order of
// capture and callbacks can be compared as a whole. The step function is shared by all trackers,
// so it must be set before Track, and the fixture clears it when it goes.
class CapturingContext : public CContext {
public:
  CapturingContext(CSystemPort& port, TrackerLog* log)
      : CContext(nullptr, port, CRectL(0, 0, 300, 200), kView_NoOptions, CObjID()), fLog(log) {}
  void CaptureMouse() override { fLog->push_back("capture"); }
  void ReleaseMouse() override { fLog->push_back("release"); }

private:
  TrackerLog* fLog;
};

class LoggingTracker : public CTracker {
public:
  LoggingTracker(CView* view, uint32_t options, TrackerLog* log) : CTracker(view, options), fLog(log) {}
  void TrackInitialize() override { fLog->push_back("init"); }
  bool TrackBegin() override {
    fLog->push_back("begin");
    return begin;
  }
  // The two digits are moved and mods: "change 10" is a move, "change 01" a modifier change alone.
  // The entry is written before the throw, so a failing call still shows in the log.
  bool TrackChange(bool moved, bool mods) override {
    fLog->push_back(std::string("change ") + (moved ? "1" : "0") + (mods ? "1" : "0"));
    if (throwOnChange)
      throw std::runtime_error("callback failed");
    return true;
  }
  void TrackEnd(bool cancelled) override { fLog->push_back(cancelled ? "end cancelled" : "end"); }
  void TrackDispose() override { fLog->push_back("dispose"); }
  bool begin = true;
  bool throwOnChange = false;

private:
  TrackerLog* fLog;
};

// Member order matters: the context uses the image and the log, and the pane uses the context, so
// each is built after what it needs and destroyed before it.
struct Fixture {
  CImage image{kRGBImage, 32, 300, 200};
  TrackerLog log;
  CapturingContext context{image, &log};
  // At (20, 30) in the port, 100 x 50, content 1000 x 1000 scrolled to (100, 100).
  CPane pane{context, CRectL(20, 30, 120, 80), kView_NoOptions, kBind_Scrollable, 1000, 1000,
             CObjID()};
  Fixture() {
    pane.SetScrollPosition({100, 100});
    context.InvalidateView();
    context.UpdateView();
    pane.Orient();
  }
  ~Fixture() { CTracker::SetStepFunction(nullptr); }
  // Port point of a local point at the start.
  CMouseClick Press(CPointL local) {
    // The press is in the pane's local coordinates, while the states fed later are global. With
    // the pane at (20, 30) scrolled to (100, 100), local (130, 120) is global (50, 50).
    return {local, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
  }
  // Steps: feed the given global points, one per turn, then release.
  void Feed(std::vector<CMouseState> states) {
    // The lambda outlives this call, so the states and the index are held by shared pointers. The
    // index also has to advance inside a lambda that is not mutable.
    auto shared = std::make_shared<std::vector<CMouseState>>(std::move(states));
    auto index = std::make_shared<size_t>(0);
    // Once the states run out, or at once if there were none, the turn releases the button, which
    // lets Track return.
    CTracker::SetStepFunction([shared, index](CTracker& t) {
      if (*index < shared->size())
        t.HandleMouse((*shared)[(*index)++]);
      else
        t.MouseUp();
    });
  }
};

CMouseState TrackerAt(int32_t x, int32_t y, uint32_t mods = 0) {
  return {CPointL(x, y), CKeyboardMod(mods), CSystemTime(2)};
}

} // namespace

// Three states at the same point give three turns of one pixel each: 100 - 3 = 97 at the left and
// top, 100 + 3 = 103 at the right. The releasing turn adds no scrolling.
TEST(Tracker, AutoScrollsOnePixelPerTurnAtTheEdges) {
  struct Case {
    CPointL global;
    CPointL scrolled;
  } cases[] = {
      {{19, 40}, {97, 100}},  // 1 pixel left of the view
      {{120, 40}, {103, 100}}, // on v.right: the edge pixel counts
      {{50, 29}, {100, 97}},
      {{50, 55}, {100, 100}}, // inside: no scrolling
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Feed({TrackerAt(c.global.x, c.global.y), TrackerAt(c.global.x, c.global.y), TrackerAt(c.global.x, c.global.y)});
    LoggingTracker t(&f.pane, kTracker_XAutoScroll | kTracker_YAutoScroll, &f.log);
    t.Track(f.Press({110, 110}));
    EXPECT_EQ(f.pane.GetScrollPosition(), c.scrolled) << c.global.x << "," << c.global.y;
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(CTracker::gTracker, nullptr);
  }
}

TEST(Tracker, CallbacksRunInOrderAndCancelEndsOnce) {
  {
    Fixture f;
    // The press is at global (50, 50), so the first state changes nothing and logs nothing. The
    // second moves, and the third only adds Shift.
    f.Feed({TrackerAt(50, 50), TrackerAt(55, 50), TrackerAt(55, 50, CKeyboardMod::kShift)});
    LoggingTracker t(&f.pane, 0, &f.log);
    t.Track(f.Press({100 + 30, 100 + 20}));
    EXPECT_EQ(f.log, (TrackerLog{"init", "begin", "capture", "change 10", "change 01", "release", "end",
                          "dispose"}));
  }
  {
    Fixture f;
    LoggingTracker* running = nullptr;
    CTracker::SetStepFunction([&](CTracker& t) {
      running = static_cast<LoggingTracker*>(&t);
      t.Cancel();
    });
    LoggingTracker t(&f.pane, 0, &f.log);
    t.Track(f.Press({110, 110}));
    EXPECT_EQ(running, &t);
    // The cancel comes at the first turn, so there is no change entry, and the end is reported
    // once, after the mouse is released.
    EXPECT_EQ(f.log, (TrackerLog{"init", "begin", "capture", "release", "end cancelled", "dispose"}));
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_FALSE(t.IsCompleted());
  }
  {
    Fixture f;
    LoggingTracker t(&f.pane, 0, &f.log);
    // A refusal in TrackBegin comes before the capture, so neither release nor end follows, but
    // dispose still pairs with init.
    t.begin = false;
    t.Track(f.Press({110, 110}));
    EXPECT_EQ(f.log, (TrackerLog{"init", "begin", "dispose"}));
    EXPECT_FALSE(t.IsCompleted());
  }
}

TEST(Tracker, AThrowingCallbackStillReleasesAndDisposes) {
  Fixture f;
  CPointL origin;
  CRegion clip;
  f.image.GetOriginAndClip(origin, clip);
  f.Feed({TrackerAt(60, 60)});
  LoggingTracker t(&f.pane, 0, &f.log);
  t.throwOnChange = true;
  // The exception reaches the caller of Track only after the mouse is released and the tracker has
  // ended as cancelled and been disposed.
  EXPECT_THROW(t.Track(f.Press({110, 110})), std::runtime_error);
  EXPECT_EQ(f.log, (TrackerLog{"init", "begin", "capture", "change 10", "release", "end cancelled",
                        "dispose"}));
  EXPECT_EQ(CTracker::gTracker, nullptr);
  EXPECT_TRUE(t.IsCancelled());
}

TEST(Tracker, PinnedPointsStayInTheBounds) {
  Fixture f;
  f.pane.SetScrollPosition({0, 0});
  f.pane.Orient();
  f.Feed({TrackerAt(-500, -500)});
  struct Pinned : LoggingTracker {
    using LoggingTracker::LoggingTracker;
    bool TrackChange(bool, bool) override {
      seen = CurrentState().Where();
      return true;
    }
    // Starts away from the expected (0, 0), so the test fails if TrackChange is never called.
    CPointL seen{99, 99};
  } t(&f.pane, kTracker_PinMouse, &f.log);
  t.Track(f.Press({5, 5}));
  EXPECT_EQ(t.seen, CPointL(0, 0));
}

TEST(Panner, ShiftWithBothConstraintsKeepsTheLargerAxis) {
  // The drag is 10 across and 3 down, and the content follows the mouse, so a free pan gives 100 -
  // 10 = 90 and 100 - 3 = 97. Shift keeps only the 10, being the larger, and Shift with Command
  // expects only the 3.
  struct Case {
    uint32_t options, mods;
    CPointL scrolled;
  } cases[] = {
      {kPanner_Horizontal | kPanner_Vertical, CKeyboardMod::kShift, {90, 100}},
      {kPanner_Horizontal | kPanner_Vertical, 0, {90, 97}},
      {kPanner_Vertical, 0, {100, 97}},
      {kPanner_Horizontal | kPanner_Vertical, CKeyboardMod::kShift | CKeyboardMod::kCommand,
       {100, 97}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Press at port (50, 50), drag to (60, 53).
    CPointL local(50 - 20 + 100, 50 - 30 + 100);
    f.Feed({TrackerAt(55, 51, c.mods), TrackerAt(60, 53, c.mods)});
    CPanner p(&f.pane, c.options);
    p.Track(f.Press(local));
    EXPECT_EQ(f.pane.GetScrollPosition(), c.scrolled) << c.options << "/" << c.mods;
  }
}
