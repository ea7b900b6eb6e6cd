// Eased scrolling: the steps a view receives as the clock advances.
#include <gtest/gtest.h>

#include <vector>

#include "application/content/SmoothScroll.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CView.h"

using namespace KelvraUI;

namespace {

// A view that records each scroll and moves the manual clock on by one
// step's drawing time.
class StepView : public Tarvo::CView {
public:
  StepView(Tarvo::CManualClock& clock, double stepSeconds)
      : Tarvo::CView(nullptr, nullptr, Tarvo::CRectL(0, 0, 100, 100), 0, 0, 100, 100,
                     Tarvo::CObjID()),
        fClock(clock), fStep(stepSeconds) {}
  // This override and the next only give the base class something to call. The tests look at the
  // deltas passed to ScrollView, never at geometry or drawing.
  Tarvo::CPointL LocalToPortOffset() const override { return {}; }
  void GetEnclosureBounds(Tarvo::CRectL& rect) const override { rect = Tarvo::CRectL(); }
  void ScrollView(int32_t dx, int32_t dy, bool, bool) override {
    // The time is taken before the clock moves, so the first step carries the start time and each
    // later one the time its drawing would begin.
    steps.push_back({dx, dy, fClock.Now().Seconds()});
    fClock.Set(fClock.Now() + Tarvo::CSystemTime(fStep));
  }
  struct Step {
    int32_t dx, dy;
    double at;
  };
  std::vector<Step> steps;

private:
  Tarvo::CManualClock& fClock;
  double fStep;
};

} // namespace

// The curve is a quadratic ease-out: halfway through, 100 * (1 - 0.5 * 0.5) gives 75. Past the
// duration the value stays at the full distance.
TEST(SmoothScroll, EasesOutAndEndsAtTheDuration) {
  EasingFunction easing;
  easing.Setup(0.5f, 100);
  EXPECT_FLOAT_EQ(easing.GetValue(0), 0);
  EXPECT_FLOAT_EQ(easing.GetValue(0.25f), 75);
  EXPECT_FLOAT_EQ(easing.GetValue(0.5f), 100);
  EXPECT_FLOAT_EQ(easing.GetValue(9), 100);
}

TEST(SmoothScroll, StepsSumToTheDistanceAndStayBetweenItsEnds) {
  struct Case {
    int32_t dx, dy;
    double stepSeconds;
  };
  for (const Case c : {Case{0, 240, 0.01}, Case{-37, 0, 0.01}, Case{0, -500, 0.3}, Case{0, 1, 0.02}}) {
    Tarvo::CManualClock clock;
    StepView view(clock, c.stepSeconds);
    SmoothScroll scroll;
    scroll.Setup(&view, c.dx, c.dy);
    scroll.Run();
    // One of dx and dy is zero in each case, so the other is the signed distance.
    const int32_t distance = c.dy != 0 ? c.dy : c.dx;
    int32_t position = 0;
    for (const auto& s : view.steps) {
      EXPECT_EQ(c.dy != 0 ? s.dx : s.dy, 0) << "one axis only";
      position += c.dy != 0 ? s.dy : s.dx;
      EXPECT_LE(std::abs(position), std::abs(distance));
      // A product of zero or more means position and distance share a sign or nothing has moved
      // yet, which covers scrolls in both directions.
      EXPECT_GE(position * distance, 0) << "never past the start";
    }
    EXPECT_EQ(position, distance);
    if (c.stepSeconds >= 0.3) {
      // With 0.3 s per step, elapsed time alone would end a half-second scroll after about two
      // steps.
      EXPECT_EQ(view.steps.size(), 4u) << "slow drawing still shows four steps";
    }
  }
}

TEST(SmoothScroll, OnePixelMovesOnlyAtTheEnd) {
  Tarvo::CManualClock clock;
  StepView view(clock, 0.02);
  SmoothScroll scroll;
  scroll.Setup(&view, 0, 1);
  scroll.Run();
  // Steps with a zero delta are recorded too, so the first entry marks the start although the
  // pixel has not moved yet.
  const double start = view.steps.front().at;
  for (const auto& s : view.steps)
    if (s.dy != 0)
      EXPECT_GE(s.at - start, 0.5 - 1e-6);
}

TEST(SmoothScroll, NoDistanceScrollsNothing) {
  Tarvo::CManualClock clock;
  StepView view(clock, 0.02);
  SmoothScroll scroll;
  scroll.Setup(&view, 0, 0);
  scroll.Run();
  EXPECT_TRUE(view.steps.empty());
  EXPECT_FALSE(scroll.IsVertical());
}

TEST(SmoothScroll, FollowsTheClockAfterALongUptime) {
  // A year after start-up a float holds whole seconds only: the elapsed
  // time must be taken before the conversion.
  Tarvo::CManualClock clock{Tarvo::CSystemTime(3.2e7)};
  // Near 3.2e7 neighbouring floats are 2 apart, so 0.01 s steps would vanish in a float of the
  // absolute time.
  StepView view(clock, 0.01);
  SmoothScroll scroll;
  scroll.Setup(&view, 0, 300);
  scroll.Run();
  EXPECT_GT(view.steps.size(), 20u) << "about one step per 0.01 s, not four capped jumps";
  EXPECT_LT(view.steps.back().at - view.steps.front().at, 0.6);
}
