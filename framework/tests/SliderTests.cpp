//===- framework/tests/SliderTests.cpp - Custom and styled sliders --------===//
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// One recorded value message. The defaulted == compares the doubles exactly, so a test can match a
// whole gesture against a literal list; the expected values are whole numbers and need no
// tolerance.
struct SliderHeard {
  long kind;
  double value, old, start;
  bool operator==(const SliderHeard&) const = default;
};

// Collects the value messages of its sliders in arrival order. The tests read the kinds as 5 when
// a drag begins, 6 for a change during it, 2 when it ends with a new value, 7 as the last message
// of the gesture, and 3 for a single step.
class SliderHost : public testing::DialogHost {
public:
  SliderHost() : DialogHost(CRectL(100, 100, 500, 400)) {}
  std::vector<SliderHeard> heard;
  std::vector<long> Kinds() const {
    std::vector<long> k;
    for (const SliderHeard& h : heard)
      k.push_back(h.kind);
    return k;
  }
  // Messages that carry another type than CNumber are left out of the list, yet the method returns
  // true for them too.
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      heard.push_back({msg.Kind(), n->value, n->oldValue, n->startValue});
    return true;
  }
};

/// Records the areas it is asked to redraw.
class Watched : public CTovikSlider {
public:
  using CTovikSlider::CTovikSlider;
  void RedrawContent(bool now) override {
    whole = true;
    CTovikSlider::RedrawContent(now);
  }
  // Only the bounds are kept, so a region of several separate rectangles is recorded as the one
  // rectangle that encloses them. Both overloads pass the call on, so the slider still redraws.
  void RedrawContent(const CRegion& region, bool now) override {
    areas.push_back(region.GetBounds());
    CTovikSlider::RedrawContent(region, now);
  }
  bool whole = false;
  std::vector<CRectL> areas;
};

using SliderTest = testing::WindowTest;

// One step of the tracking loop: a mouse position local to the slider's
// bounds with its modifier keys, or a cancel.
struct SliderStep {
  // The default member values let a cancel be written as {kCancel} and a plain move without its
  // modifiers.
  enum { kMove, kCancel } what;
  int32_t x = 0, y = 0;
  uint32_t mods = 0;
};

// Plays one complete mouse gesture: a press at a point local to the view, then the steps, then a
// release. The step function must be installed before ClickView, because the tracking loop takes
// its input from it. An empty list means press and release at once.
void SliderDrive(CView& view, CPointL press, std::vector<SliderStep> steps) {
  // The list and the index sit behind shared pointers so that copies of the lambda advance one
  // common position, and so that the lambda's call operator can change the index without being
  // mutable.
  auto shared = std::make_shared<std::vector<SliderStep>>(std::move(steps));
  auto index = std::make_shared<size_t>(0);
  const CPointL toGlobal = view.LocalToGlobalOffset();
  CTracker::SetStepFunction([shared, index, toGlobal](CTracker& t) {
    // Once the list is used up, the button goes up, which is what ends the loop. After a cancel no
    // further step is needed.
    if (*index >= shared->size()) {
      t.MouseUp();
      return;
    }
    const SliderStep& s = (*shared)[(*index)++];
    if (s.what == SliderStep::kCancel)
      t.Cancel();
    else
      t.HandleMouse(
          CMouseState(CPointL(s.x, s.y) + toGlobal, CKeyboardMod(s.mods), CSystemTime(11)));
  });
  // As the window hands a click down: the port oriented to the view.
  view.Orient();
  view.ClipContent();
  view.ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(10), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  // Removes the script, so that a later gesture cannot run on this one's used-up list.
  CTracker::SetStepFunction(nullptr);
}

// A normal horizontal slider 0...200 whose 201 positions are x = L+6...R-7.
CTovikSlider* MakeSlider(CWindow& w, EControlOrient orient = kControlOrient_Horizontal,
                         EControlSize size = kControlSize_Normal, CNumber value = 0,
                         CNumber minimum = 0, CNumber maximum = 200) {
  // The frame has to agree with the slider's own idea of its axis: orientations 2 to 4 are the
  // vertical ones, and the others lie flat.
  const bool vertical = orient >= 2 && orient <= 4;
  // The default length without a range is the two end caps alone, 13 pixels for the normal size
  // and 17 for the large one. Adding 200 leaves 201 positions, so with limits 0...200 one pixel is
  // one unit. A normal slider spans x = 20...233, with value 0 at 26 and value 200 at 226.
  const int32_t t = CTovikSlider::DefaultThickness(size),
                l = 200 + CTovikSlider::DefaultLength(size);
  const CRectL frame = vertical ? CRectL(20, 20, 20 + t, 20 + l) : CRectL(20, 20, 20 + l, 20 + t);
  // Returns a Watched behind the base pointer, which is why the redraw test may cast it back with
  // static_cast. The tests do not delete the slider.
  return new Watched(w, frame, kView_NoOptions, kBind_Fixed, CObjID(7), size, orient, kTicks_None,
                     0, value, minimum, maximum);
}

// Compares the track, the position range and the indicator of each orientation and size with
// offsets from the bounds. Each case puts the value 50 on a 0...200 scale, so the indicator
// belongs a quarter of the way along.
TEST_F(SliderTest, GeometryFollowsOrientationAndSize) {
  SliderHost w;
  struct Case {
    EControlOrient orient;
    EControlSize size;
    bool vertical, flipped;
    CRectL track;     // relative to L, T, R, B
    CRectL indicator; // at position p, relative to p along the axis
  };
  // Rectangles as (left, top, right, bottom) offsets: along the axis from
  // the start edge (track) or the position (indicator); across from L/T,
  // or from R/B when negative.
  const Case cases[] = {
      {kControlOrient_Horizontal,
       kControlSize_Normal,
       false,
       false,
       {2, -7, -2, -2},
       {-4, -11, 5, -1}},
      {kControlOrient_Default, kControlSize_Small, false, false, {2, -7, -2, -2}, {-4, -11, 5, -1}},
      {kControlOrient_Down, kControlSize_Normal, false, true, {2, 2, -2, 7}, {-4, 1, 5, 11}},
      {kControlOrient_Up, kControlSize_Large, false, false, {4, -9, -4, -4}, {-6, -15, 7, -1}},
      {kControlOrient_Vertical,
       kControlSize_Normal,
       true,
       false,
       {-7, 2, -2, -2},
       {-11, -4, -1, 5}},
      {kControlOrient_Left, kControlSize_Normal, true, false, {-7, 2, -2, -2}, {-11, -4, -1, 5}},
      {kControlOrient_Right, kControlSize_Large, true, true, {4, 4, 9, -4}, {1, -6, 15, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orient);
    CTovikSlider* s = MakeSlider(w, c.orient, c.size, 50);
    EXPECT_EQ(s->IsVertical(), c.vertical);
    EXPECT_EQ(s->IsFlipped(), c.flipped);
    const CRectL b = s->Bounds();
    // A negative offset counts back from the far edge. For the first case, with bounds (20, 20,
    // 233, 32), the track {2, -7, -2, -2} becomes (22, 25, 231, 30).
    auto edge = [](int32_t lo, int32_t hi, int32_t d) { return d >= 0 ? lo + d : hi + d; };
    const CRectL track(edge(b.left, b.right, c.track.left), edge(b.top, b.bottom, c.track.top),
                       edge(b.left, b.right, c.track.right), edge(b.top, b.bottom, c.track.bottom));
    CRegion r;
    s->GetTrackRegion(r);
    EXPECT_EQ(r.GetBounds(), track);

    const bool large = c.size == kControlSize_Large;
    long start = 0, end = 0;
    s->GetPositionRange(start, end);
    EXPECT_EQ(start, (c.vertical ? b.top : b.left) + (large ? 8 : 6));
    EXPECT_EQ(end, (c.vertical ? b.bottom : b.right) - (large ? 9 : 7));
    const long p = s->CurrentPosition();
    EXPECT_EQ(p, start + (end - start) / 4); // 50 of 0...200
    s->GetIndicatorRegion(r, p);
    // Along the axis the offsets are added to p as they stand, since a negative one there means
    // before the position; only the offsets across the axis go through edge(). In the first case p
    // is 76 and the indicator is (72, 21, 81, 31).
    const CRectL ind =
        c.vertical ? CRectL(edge(b.left, b.right, c.indicator.left), p + c.indicator.top,
                            edge(b.left, b.right, c.indicator.right), p + c.indicator.bottom)
                   : CRectL(p + c.indicator.left, edge(b.top, b.bottom, c.indicator.top),
                            p + c.indicator.right, edge(b.top, b.bottom, c.indicator.bottom));
    EXPECT_EQ(r.GetBounds(), ind);
  }
}

// Covers both conversions, the pinning at each end, and two ranges that would leave nothing to
// divide by: equal limits, and a slider too short for its end caps.
TEST_F(SliderTest, ValuesAndPositionsArePinnedAndDegenerateRangesMapToTheMinimum) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 0, 0, 200);
  const long start = s->Bounds().left + 6;
  EXPECT_EQ(s->ValueToPosition(100), start + 100);
  EXPECT_EQ(s->PositionToValue(start + 150).Value(), 150);
  EXPECT_EQ(s->PinPosition(start - 50), start);
  EXPECT_EQ(s->PinPosition(start + 500), start + 200);
  // NaN must not be stored, since it compares false with both limits. The value reads back as 0,
  // the minimum.
  s->SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(s->GetValue().Value(), 0);
  s->SetValue(999);
  EXPECT_EQ(s->GetValue().Value(), 200);

  // Maximum equal to the minimum: the start position; any position gives it.
  s->SetValueAndLimits(5, 5, 5);
  EXPECT_EQ(s->CurrentPosition(), start);
  EXPECT_EQ(s->PositionToValue(start + 80).Value(), 5);

  // A slider 1 pixel long: one position, every position the minimum.
  auto* thin =
      new CTovikSlider(w, CRectL(0, 50, 1, 62), kView_NoOptions, kBind_Fixed, CObjID(),
                       kControlSize_Normal, kControlOrient_Horizontal, kTicks_None, 0, 30, 10, 90);
  // One pixel cannot hold the 13 pixels of end caps, so the end must not fall before the start.
  // The value is 30, yet each position gives the minimum 10, which shows that the answer comes
  // from the range and not from the current value.
  long a = 0, b = 0;
  thin->GetPositionRange(a, b);
  EXPECT_EQ(a, b);
  for (long x : {a - 3, a, a + 10})
    EXPECT_EQ(thin->PositionToValue(x).Value(), 10);
}

// A length is the span of values plus the end caps, 13 or 17 pixels. The minimum length caps that
// span at 100; the default length keeps it between 50 and 200. For 0...120 in the large size this
// gives 100 + 17 = 117 and 120 + 17 = 137.
TEST_F(SliderTest, SizesFromTheRange) {
  SliderHost w;
  struct Case {
    double lo, hi;
    EControlSize size;
    int32_t minLength, defaultLength;
  };
  const Case cases[] = {
      {0, 1000, kControlSize_Normal, 113, 213}, // capped: 100 and 201 positions
      {0, 10, kControlSize_Normal, 23, 63},     // at least 51 positions
      {-2.5, 2.5, kControlSize_Large, 23, 67},  // rounded away from zero: -3...3
      {0, 120, kControlSize_Large, 117, 137},
  };
  for (const Case& c : cases) {
    // The 50 by 12 frame matches none of the expected lengths, so the results must come from the
    // limits.
    auto* s = new CTovikSlider(w, CRectL(0, 0, 50, 12), kView_NoOptions, kBind_Fixed, CObjID(),
                               c.size, kControlOrient_Horizontal, kTicks_None, 0, c.lo, c.lo, c.hi);
    const int32_t t = CTovikSlider::DefaultThickness(c.size);
    EXPECT_EQ(s->GetMinSize(), CPointL(c.minLength, t)) << c.hi;
    EXPECT_EQ(s->GetDefaultSize(), CPointL(c.defaultLength, t)) << c.hi;
  }
  // A vertical slider has the same numbers with the axes exchanged: the thickness is x and the
  // length is y.
  auto* v = new CTovikSlider(w, CRectL(0, 0, 12, 50), kView_NoOptions, kBind_Fixed, CObjID(),
                             kControlSize_Normal, kControlOrient_Left, kTicks_None, 0, 0, 0, 1000);
  EXPECT_EQ(v->GetDefaultSize(), CPointL(12, 213));
}

// The builder measures by its own bounds, 33 to 303 positions, when the layout gives no count. A
// length is one less than the positions plus the end caps, so 50 positions at normal thickness
// take 49 + 13 = 62 pixels.
TEST_F(SliderTest, ABuilderMeasuresFromTheLayoutsRange) {
  SliderHost w;
  auto* builder = static_cast<CPaneBuilder<CPane>*>(CTovikSlider::GetBuilder());
  struct Case {
    int32_t orient, size, positions, lo, hi;
    int32_t width, height;
  };
  const Case cases[] = {
      {0, 0, -1, 0, 1000, 302 + 13, 12}, // 303 positions at most
      {2, 2, -1, 0, 10, 16, 32 + 17},    // 33 at least
      {1, 1, 50, 0, 1000, 49 + 13, 12},  // positions given
      {4, 0, 0, 0, 5, 12, 13},           // no positions: the end caps alone
  };
  for (const Case& c : cases) {
    CExpressView view;
    view.SetLong("control_orient", c.orient);
    view.SetLong("control_size", c.size);
    view.SetLong("number_minimum", c.lo);
    view.SetLong("slider_maximum", c.hi);
    // A negative count in the table means that the property is left out. Zero is a real setting
    // and must reach the builder, because it gives a different size from a missing one.
    if (c.positions >= 0)
      view.SetLong("slider_positions", c.positions);
    // Both sizes start undefined, so the numbers checked below are the ones Measure filled in.
    view.MeasuredWidth() = kUndefinedLong;
    view.MeasuredHeight() = kUndefinedLong;
    builder->Measure(*w.GetContext(), view);
    EXPECT_EQ(view.MeasuredWidth(), c.width) << c.orient;
    EXPECT_EQ(view.MeasuredHeight(), c.height) << c.orient;
  }
  CExpressView view;
  view.SetLong("number_value", 5);
  view.SetLong("slider_maximum", 9);
  view.SetLong("control_orient", kControlOrient_Down);
  view.SetLong("slider_ticks", 1);
  view.SetLong("slider_tick_loc", 3);
  view.MeasuredWidth() = 100;
  view.MeasuredHeight() = 12;
  auto* s = dynamic_cast<CTovikSlider*>(static_cast<CPaneBuilderBase*>(builder)->Build(w, view));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetValue().Value(), 5);
  EXPECT_EQ(s->GetMaximum().Value(), 9);
  EXPECT_TRUE(s->IsFlipped());
  EXPECT_EQ(s->GetTicks(), kTicks_OneLoc);
  EXPECT_EQ(s->GetTickLocation().Value(), 3);
  EXPECT_EQ(static_cast<CPaneBuilderBase*>(CCustomSlider::GetBuilder())->Build(w, view), nullptr);
}

// A press on the track away from the indicator moves the value to the mouse at once. The x of L +
// 156 is 150 pixels past the first position, so 20 becomes 150, and the old and start values in
// the messages stay 20.
TEST_F(SliderTest, AClickOnTheTrackJumpsThereAndReportsTheWholeGesture) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 20);
  w.Open();
  const CRectL b = s->Bounds();
  const CPointL at(b.left + 6 + 150, b.bottom - 4);
  SliderDrive(*s, at, {});
  EXPECT_EQ(s->GetValue().Value(), 150);
  EXPECT_EQ(w.heard, (std::vector<SliderHeard>{
                         {5, 20, 20, 20}, {6, 150, 20, 20}, {2, 150, 20, 20}, {7, 150, 20, 20}}));

  // Outside the 14-pixel band nothing happens until the mouse enters it,
  // and the drag starts then.
  auto* tall =
      new CTovikSlider(w, CRectL(20, 60, 233, 90), kView_NoOptions, kBind_Fixed, CObjID(8),
                       kControlSize_Normal, kControlOrient_Horizontal, kTicks_None, 0, 0, 0, 200);
  const CRectL t = tall->Bounds();
  w.heard.clear();
  // The mouse moves one row but stays outside the band, so the gesture ends without any message,
  // not even the opening kind 5.
  SliderDrive(*tall, CPointL(t.left + 56, t.top + 2), {{SliderStep::kMove, t.left + 56, t.top + 3}});
  EXPECT_TRUE(w.heard.empty());
  EXPECT_EQ(tall->GetValue().Value(), 0);
  // The drag starts where the mouse enters the band, at L + 66, and gives 66 - 6 = 60. The x of
  // the press, which would stand for 50, has no effect.
  SliderDrive(*tall, CPointL(t.left + 56, t.top + 2), {{SliderStep::kMove, t.left + 66, t.bottom - 3}});
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 2, 7}));
  EXPECT_EQ(tall->GetValue().Value(), 60);
}

TEST_F(SliderTest, APressOnTheIndicatorKeepsItsOffset) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 100);
  w.Open();
  const CRectL b = s->Bounds();
  const long p = s->CurrentPosition(); // L + 106
  const int32_t y = b.bottom - 4;
  // The press lies 3 pixels right of the position, inside the indicator's p - 4 ... p + 5. That
  // distance is kept, so a mouse at p + 13 puts the indicator at p + 10, which is 110 and not 113.
  SliderDrive(*s, CPointL(p + 3, y), {{SliderStep::kMove, static_cast<int32_t>(p + 13), y}});
  // The press itself moves nothing; the drag moves by the mouse's 10 pixels.
  EXPECT_EQ(w.heard,
            (std::vector<SliderHeard>{
                {5, 100, 100, 100}, {6, 110, 100, 100}, {2, 110, 100, 100}, {7, 110, 100, 100}}));
}

// The drag area reaches 99 pixels past the right edge and 49 below the bottom; one pixel further
// counts as outside. Leaving it reports the start value 100 as a normal kind 6, and coming back
// follows the mouse again. The old value in each change is the one reported just before.
TEST_F(SliderTest, LeavingTheDragAreaSnapsBackAndReturningResumes) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 100);
  w.Open();
  const CRectL b = s->Bounds();
  const long p = s->CurrentPosition();
  const int32_t y = b.bottom - 4, x = static_cast<int32_t>(p);
  SliderDrive(*s, CPointL(x, y),
        {{SliderStep::kMove, b.right + 99, y},  // still inside: the maximum
         {SliderStep::kMove, b.right + 100, y}, // beyond: back to the start
         {SliderStep::kMove, b.right + 20, b.bottom + 49},
         {SliderStep::kMove, b.right + 20, b.bottom + 50},
         {SliderStep::kMove, x + 30, y}});
  EXPECT_EQ(w.heard, (std::vector<SliderHeard>{{5, 100, 100, 100},
                                         {6, 200, 100, 100},
                                         {6, 100, 200, 100},
                                         {6, 200, 100, 100},
                                         {6, 100, 200, 100},
                                         {6, 130, 100, 100},
                                         {2, 130, 100, 100},
                                         {7, 130, 100, 100}}));
}

// A cancelled drag that had moved sends one more kind 6 back to the start value and then kind 7,
// with no kind 2. A change of the modifier keys alone repeats the value, so that message has 120
// as both value and old value.
TEST_F(SliderTest, ACancelRestoresTheStartAndAModifierChangeRepeatsTheValue) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 100);
  w.Open();
  const CRectL b = s->Bounds();
  const int32_t x = static_cast<int32_t>(s->CurrentPosition()), y = b.bottom - 4;
  SliderDrive(*s, CPointL(x, y),
        {{SliderStep::kMove, x + 20, y},
         {SliderStep::kMove, x + 20, y, CKeyboardMod::kShift}, // keys alone
         {SliderStep::kCancel}});
  EXPECT_EQ(s->GetValue().Value(), 100);
  EXPECT_EQ(w.heard, (std::vector<SliderHeard>{{5, 100, 100, 100},
                                         {6, 120, 100, 100},
                                         {6, 120, 120, 100},
                                         {6, 100, 120, 100},
                                         {7, 100, 100, 100}}));

  // A cancel before anything moved: no kind 6.
  w.heard.clear();
  // The first cancel put the value back to 100, so the same x is on the indicator again and the
  // press moves nothing.
  SliderDrive(*s, CPointL(x, y), {{SliderStep::kCancel}});
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 7}));
  unsigned long state = 0;
  CNumber v;
  long pos = 0;
  s->GetState(state, v, pos);
  EXPECT_EQ(state & (CCustomSlider::kState_InTrack | CCustomSlider::kState_InDrag |
                     CCustomSlider::kState_Tracking),
            0u);
}

// 195 + 10 stops at 200 and is reported as 200. The second step changes nothing and sends nothing,
// so only two messages arrive for three calls. In a step, the old and start values are the same.
TEST_F(SliderTest, StepsArePinnedAndReportedAsKind3) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 195);
  s->Increment(10);
  s->Increment(10); // at the maximum: nothing
  s->Decrement(50);
  EXPECT_EQ(w.heard, (std::vector<SliderHeard>{{3, 200, 195, 195}, {3, 150, 200, 200}}));
}

TEST_F(SliderTest, AValueChangeRedrawsOnlyTheTwoIndicatorRectangles) {
  SliderHost w;
  auto* s =
      static_cast<Watched*>(MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 10));
  w.Open();
  // Cleared after the window opens, so that only redraws caused by the SetState calls are counted.
  s->whole = false;
  s->areas.clear();
  const long from = s->CurrentPosition(), to = from + 30;
  unsigned long state = 0;
  CNumber v;
  long pos = 0;
  // The state bits and the last argument are read first and handed back unchanged, so the value is
  // the only thing that differs in the first SetState.
  s->GetState(state, v, pos);
  s->SetState(state, 40, pos, false);
  EXPECT_FALSE(s->whole);
  ASSERT_EQ(s->areas.size(), 1u);
  const int32_t B = s->Bounds().bottom;
  // Two rectangles (x - 4 ... x + 5) far apart: the union's bounds span both.
  EXPECT_EQ(s->areas[0], CRectL(from - 4, B - 11, to + 5, B - 1));
  // A change of the state bits redraws everything.
  s->SetState(state | CCustomSlider::kState_Rollover, 40, pos, false);
  EXPECT_TRUE(s->whole);
}

void Squares(long& offset, CNumber& value, bool toValue, const CSliderControl& model, long span,
             void*) {
  const double range = model.GetMaximum().Value() - model.GetMinimum().Value();
  if (toValue) {
    const double f = double(offset) / span;
    value = model.GetMinimum().Value() + f * f * range;
  } else {
    const double f = (value.Value() - model.GetMinimum().Value()) / range;
    offset = std::lround(std::sqrt(f) * span);
  }
}

TEST_F(SliderTest, AMappingFunctionReshapesTheScale) {
  SliderHost w;
  CTovikSlider* s = MakeSlider(w, kControlOrient_Horizontal, kControlSize_Normal, 50, 0, 200);
  const long start = s->Bounds().left + 6;
  s->SetMapProc(Squares, &w);
  EXPECT_EQ(s->CurrentPosition(), start + 100); // sqrt(1/4) of the span
  EXPECT_EQ(s->PositionToValue(start + 100).Value(), 50);
  // Without pinning, an offset of 400 would give (400 / 200) squared times 200, or 800.
  EXPECT_EQ(s->PositionToValue(start + 400).Value(), 200); // pinned
  // A null function brings back the linear scale, where 50 lies 50 pixels from the start.
  s->SetMapProc(nullptr, &w);
  EXPECT_EQ(s->CurrentPosition(), start + 50);
}

} // namespace
} // namespace Tarvo
