//===- framework/tests/AngleSliderTests.cpp - The dial for angles ---------===//
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CAngleSlider.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// One recorded value message. The defaulted comparison lets a test match a whole vector, so order,
// count and exact numbers all matter.
struct Heard {
  long kind;
  double value, old, start;
  bool operator==(const Heard&) const = default;
};

class Host : public testing::DialogHost {
public:
  Host() : DialogHost(CRectL(100, 100, 400, 400)) {}
  std::vector<Heard> heard;
  bool HandleValue(const CValueMessage& msg) override {
    // Messages that do not carry a CNumber are left out of the record but still answered with
    // true.
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      heard.push_back({msg.Kind(), n->value, n->oldValue, n->startValue});
    return true;
  }
};

using AngleSliderTest = testing::WindowTest;

// Plays a press, the moves and then a release or cancel without real input. The press and the
// moves are given in view coordinates. An empty list of moves makes a plain click.
void Drive(CView& view, CPointL press, std::vector<CPointL> moves, bool cancel = false) {
  auto shared = std::make_shared<std::vector<CPointL>>(std::move(moves));
  // The position lives behind a shared pointer because the lambda's call operator is const and
  // could not advance a counter captured by value; copies of the lambda also share it.
  auto index = std::make_shared<size_t>(0);
  const CPointL toGlobal = view.LocalToGlobalOffset();
  CTracker::SetStepFunction([shared, index, toGlobal, cancel](CTracker& t) {
    // Each step delivers one move; once the list is used up, the next step ends the tracking, so
    // the tracker is not left waiting.
    if (*index >= shared->size()) {
      if (cancel)
        t.Cancel();
      else
        t.MouseUp();
      return;
    }
    // The tracker gets global points, so the view's offset is added here, while ClickView below
    // takes the press as it is.
    t.HandleMouse(CMouseState((*shared)[(*index)++] + toGlobal, CKeyboardMod(), CSystemTime(11)));
  });
  // As the window hands a click down: the port oriented to the view.
  view.Orient();
  view.ClipContent();
  view.ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(10), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  // Removes the script, so that later tracking does not run with this call's moves.
  CTracker::SetStepFunction(nullptr);
}

// The point at a screen angle (counter-clockwise from three o'clock) 15
// pixels from the centre of a dial's bounds.
CPointL At(const CAngleSlider& s, double degrees) {
  const CRectL b = s.Bounds();
  const double a = degrees * std::numbers::pi / 180.0;
  // The vertical part is subtracted because screen y grows downwards: 90 degrees gives a point 15
  // pixels above the centre. Rounding to whole pixels can shift the angle by a degree or two,
  // though 45 stays exact with 11 pixels each way.
  return CPointL((b.left + b.right) / 2 + static_cast<int32_t>(std::lround(std::cos(a) * 15)),
                 (b.top + b.bottom) / 2 - static_cast<int32_t>(std::lround(std::sin(a) * 15)));
}

// Every dial has the same 36 by 36 frame, which the pointer lengths checked further down depend
// on.
CAngleSlider* Dial(CWindow& w, unsigned long options, double offset, double range, double value,
                   double lo, double hi) {
  return new CAngleSlider(w, CRectL(20, 20, 56, 56), kView_NoOptions, kBind_Fixed, CObjID(3),
                          options, offset, range, value, lo, hi);
}

// A range of 270 leaves a gap from 270 to 360 with its middle at 315. Angles 300 and 314 lie
// nearer the end and give 270, while 330 lies nearer the start and gives 0.
TEST_F(AngleSliderTest, TheGapPastTheRangeSplitsBetweenItsEnds) {
  Host w;
  CAngleSlider* s = Dial(w, CAngleSlider::kCCW, 0, 270, 90, 0, 270);
  w.Open();
  struct Case {
    double angle, value;
  };
  for (const Case& c : {Case{300, 270}, Case{330, 0}, Case{45, 45}, Case{314, 270}}) {
    // Each drag starts from 90, away from all the expected results, so a move that was ignored
    // would show.
    Drive(*s, At(*s, 90), {At(*s, c.angle)});
    EXPECT_NEAR(s->GetValue().Value(), c.value, 0.5) << c.angle;
  }
  // A click on the centre itself reads as angle 0.
  const CRectL b = s->Bounds();
  Drive(*s, CPointL((b.left + b.right) / 2, (b.top + b.bottom) / 2), {});
  EXPECT_EQ(s->GetValue().Value(), 0);
  // -45 is the same as 315, the exact middle of the gap, and the tie goes to the end of the range.
  EXPECT_EQ(s->PinPosition(-45), 270);
  EXPECT_EQ(s->PinPosition(720 + 10), 10);
}

TEST_F(AngleSliderTest, StepsWrapAroundUnlessPinned) {
  Host w;
  CAngleSlider* wrap = Dial(w, 0, 0, 360, 350, 0, 360);
  // 350 + 30 = 380, which wraps past 360 to 20; the pinned dial below stops at 360 instead.
  wrap->Increment(30);
  EXPECT_EQ(wrap->GetValue().Value(), 20);
  CAngleSlider* pin = Dial(w, CAngleSlider::kPinValue, 0, 360, 350, 0, 360);
  pin->Increment(30);
  pin->Increment(30); // at the maximum: nothing
  EXPECT_EQ(pin->GetValue().Value(), 360);
  // Three steps but two messages: the second pinned step changes no value and so reports nothing.
  EXPECT_EQ(w.heard, (std::vector<Heard>{{3, 20, 350, 350}, {3, 360, 350, 350}}));

  struct Case {
    unsigned long options;
    double lo, hi, in, out;
  };
  // Wrapping works on the distance from the lower limit: for 10 to 20, 47 is 37 above it, and the
  // remainder 7 gives 17. Equal limits leave no span to wrap in and answer the limit itself; a NaN
  // gives the minimum.
  const Case cases[] = {
      {0, 0, 360, -30, 330},
      {0, 10, 20, 47, 17},
      {0, 20, 10, 5, 15}, // reversed limits: wrapped within the lower and upper
      {CAngleSlider::kPinValue, 20, 10, 5, 10},
      {0, 7, 7, 100, 7},
      {0, 0, 100, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    CAngleSlider* s = Dial(w, c.options, 0, 360, c.lo, c.lo, c.hi);
    EXPECT_EQ(s->PinValue(c.in).Value(), c.out) << c.in;
  }
  // A range of 0 maps every position to the minimum.
  CAngleSlider* flat = Dial(w, 0, 0, 0, 5, 0, 10);
  EXPECT_EQ(flat->PositionToValue(120).Value(), 0);
}

TEST_F(AngleSliderTest, ClockwiseWithAnOffsetAndThePointerFollowingTheMouse) {
  Host w;
  // Turning clockwise, an offset of 90 puts position 0 at six o'clock, so the top of the dial is
  // 180.
  CAngleSlider* s = Dial(w, CAngleSlider::kCW, 90, 360, 0, 0, 360);
  w.Open();
  const CRectL b = s->Bounds();
  const CPointL c((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_EQ(s->PointToPosition(CPointL(c.x, c.y + 10)), 0);   // straight below
  EXPECT_EQ(s->PointToPosition(CPointL(c.x, c.y - 10)), 180); // straight above
  CPointL tail, tip;
  // A click without moves is enough to set the value, and the pointer then aims at the clicked
  // point. The tip lies at the full radius, although the click was only 10 pixels out.
  Drive(*s, CPointL(c.x, c.y + 10), {});
  s->GetPointer(tail, tip);
  EXPECT_EQ(tail, c);
  EXPECT_EQ(tip, CPointL(c.x, c.y + 17)); // radius 36 / 2 - 1
  Drive(*s, CPointL(c.x, c.y - 10), {});
  s->GetPointer(tail, tip);
  EXPECT_EQ(tip, CPointL(c.x, c.y - 17));

  // With two directions the tail sits on the opposite rim instead of at the centre, 17 pixels out
  // on both sides.
  CAngleSlider* both = Dial(w, CAngleSlider::kBiDirectional, 0, 360, 0, 0, 360);
  both->GetPointer(tail, tip);
  const CRectL bb = both->Bounds();
  const CPointL bc((bb.left + bb.right) / 2, (bb.top + bb.bottom) / 2);
  EXPECT_EQ(tip, CPointL(bc.x + 17, bc.y));
  EXPECT_EQ(tail, CPointL(bc.x - 17, bc.y));
}

TEST_F(AngleSliderTest, ADragReportsLikeTheLinearSliderAndACancelGoesBack) {
  Host w;
  CAngleSlider* s = Dial(w, 0, 0, 360, 90, 0, 360);
  w.Open();
  Drive(*s, At(*s, 90), {At(*s, 180)});
  // Kind 5 comes with the press, 6 with the move, then 2 and 7 after the release. The start value
  // remains 90 throughout.
  EXPECT_EQ(w.heard, (std::vector<Heard>{
                         {5, 90, 90, 90}, {6, 180, 90, 90}, {2, 180, 90, 90}, {7, 180, 90, 90}}));
  w.heard.clear();
  Drive(*s, At(*s, 180), {At(*s, 0)}, true);
  EXPECT_EQ(s->GetValue().Value(), 180);
  // The cancel reports the way back as another kind 6, from 0 to 180, and no kind 2 is sent before
  // the closing 7.
  EXPECT_EQ(w.heard,
            (std::vector<Heard>{
                {5, 180, 180, 180}, {6, 0, 180, 180}, {6, 180, 0, 180}, {7, 180, 180, 180}}));
}

TEST_F(AngleSliderTest, ALayoutReadsOptionsOffsetAndRange) {
  Host w;
  CExpressView view;
  // The separate keys override the options word: clockwise adds kCW and the pin key set to 0 takes
  // kPinValue away, leaving just kCW.
  view.SetLong("angle_slider_options", CAngleSlider::kPinValue);
  view.SetLong("angle_slider_clockwise", 1);
  view.SetLong("angle_slider_pin_value", 0);
  // Both angles are out of range on purpose: -450 loses one full turn and becomes -90, while 500
  // is limited to 360.
  view.SetLong("angle_offset", -450);
  view.SetLong("angle_range", 500);
  view.SetLong("number_maximum", 100);
  // Undefined measures make the builder supply its own size, 36 by 36.
  view.MeasuredWidth() = kUndefinedLong;
  view.MeasuredHeight() = kUndefinedLong;
  auto* builder = static_cast<CPaneBuilderBase*>(CAngleSlider::GetBuilder());
  builder->Measure(*w.GetContext(), view);
  EXPECT_EQ(view.MeasuredWidth(), 36);
  EXPECT_EQ(view.MeasuredHeight(), 36);
  auto* s = dynamic_cast<CAngleSlider*>(builder->Build(w, view));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Options(), CAngleSlider::kCW);
  EXPECT_EQ(s->AngleOffset(), -90);
  EXPECT_EQ(s->AngleRange(), 360);
  EXPECT_EQ(s->GetMaximum().Value(), 100);
}

} // namespace
} // namespace Tarvo
