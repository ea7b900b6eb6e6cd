//===- framework/tests/CustomScrollbarTests.cpp - Self-drawn scroll bar ---===//
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/controls/CCustomScrollbar.h"
#include "WindowTestSupport.h"

namespace Tarvo {
namespace {

// The window that receives the scroll bar's messages. Their kinds show the order of a track's
// phases and the numbers show the values it went through; the drag and repeat tests compare these
// lists with a full expected sequence.
class CustomScrollbarHost : public testing::DialogHost {
public:
  CustomScrollbarHost() : DialogHost(CRectL(100, 100, 400, 400)) {}
  std::vector<long> kinds;
  std::vector<double> numbers;
  bool HandleValue(const CValueMessage& msg) override {
    kinds.push_back(msg.Kind());
    // Every message adds a kind, but only those carrying a CNumber add a number, so the two lists
    // match entry by entry only when all messages carry one.
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      numbers.push_back(n->value);
    return true;
  }
};

using CustomScrollbarTest = testing::WindowTest;

// One step of the loop: a mouse position (local to the bar), an idle call
// at a time, a cancel, or the release.
struct Step {
  enum { kMove, kIdle, kCancel } what;
  int32_t x = 0, y = 0;
  double time = 0;
};

// Plays a script through the tracker: the press starts the track, each call of the step function
// takes one step, and the mouse is released when the steps run out. The press time matters for
// repeats, which are measured from it.
void CustomScrollbarDrive(CCustomScrollbar& bar, CPointL press, std::vector<Step> steps, double pressTime = 10) {
  auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
  auto index = std::make_shared<size_t>(0);
  const CPointL toGlobal = bar.LocalToGlobalOffset();
  CTracker::SetStepFunction([shared, index, toGlobal](CTracker& t) {
    // A script needs no release of its own; an empty one is a plain click.
    if (*index >= shared->size()) {
      t.MouseUp();
      return;
    }
    const Step& s = (*shared)[(*index)++];
    switch (s.what) {
    case Step::kMove:
      // Moves take local points and all carry the same time, 11, one after the default press time.
      // Only idle steps choose their own time.
      t.HandleMouse(CMouseState(CPointL(s.x, s.y) + toGlobal, CKeyboardMod(), CSystemTime(11)));
      break;
    case Step::kIdle: t.HandleIdle(CSystemTime(s.time)); break;
    case Step::kCancel: t.Cancel(); break;
    }
  });
  bar.ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(pressTime), kID_PrimaryButton.ID(),
                            kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
}

TEST_F(CustomScrollbarTest, BoxesOfTheRegularStyle) {
  CustomScrollbarHost w;
  auto* bar = new CCustomScrollbar(w, CRectL(0, 0, 15, 100), kView_NoOptions, kBind_Fixed,
                                   CObjID(), kScrollbarStyle_Kelvra, kSlider_AutoOrient, 0, 0, 100,
                                   0, true);
  ASSERT_TRUE(bar->IsVertical());
  const CRectL origin = bar->Bounds();
  // Boxes come in the same coordinates as Bounds, which need not start at 0, so the origin is
  // taken off before comparing with plain numbers.
  auto local = [&](CRectL r) {
    r.Offset(-origin.left, -origin.top);
    return r;
  };
  CRectL track, thumb, back, forward;
  bar->GetBoxes(&track, &thumb, &back, &forward);
  // Each arrow box takes 14 of the 100, which leaves a track of 72.
  EXPECT_EQ(local(track), CRectL(0, 14, 15, 86));
  EXPECT_EQ(thumb.Height(), 15); // page 0: the minimum thumb
  EXPECT_EQ(local(back), CRectL(0, 0, 15, 14));
  bar->SetPage(100); // the page equals the range: half the track
  bar->GetBoxes(&track, &thumb, &back, &forward);
  // Half of the track's 72.
  EXPECT_EQ(thumb.Height(), 36);

  // No range: the whole bar is track, nothing else.
  bar->SetLimits(5, 5);
  bar->GetBoxes(&track, &thumb, &back, &forward);
  EXPECT_EQ(track, bar->Bounds());
  EXPECT_TRUE(thumb.IsEmpty() && back.IsEmpty() && forward.IsEmpty());
  EXPECT_EQ(bar->PointToPart(CPointL(origin.left + 5, origin.top + 50)), kScrollbarPart_Track);
}

TEST_F(CustomScrollbarTest, ThumbDragsReachBothEndsAndACancelGoesBack) {
  CustomScrollbarHost w;
  auto* bar = new CCustomScrollbar(w, CRectL(0, 0, 15, 100), kView_NoOptions, kBind_Fixed,
                                   CObjID(), kScrollbarStyle_Kelvra, kSlider_Vertical, 10, 10, 110,
                                   0, true);
  w.Open();
  const CRectL b = bar->Bounds();
  // At the lowest value the 15 long thumb covers 14 to 29, so 20 is on it.
  const CPointL grab(b.left + 7, b.top + 20); // on the thumb at the top
  ASSERT_EQ(bar->PointToPart(grab), kScrollbarPart_Thumb);
  // 200 down is far past the end of the bar; the value stops at the upper limit.
  CustomScrollbarDrive(*bar, grab, {{Step::kMove, grab.x, grab.y + 200}});
  EXPECT_EQ(bar->GetValue().Value(), 110);
  // The bar keeps its value from the first drag, so the thumb now covers 71 to 86 and has to be
  // grabbed at 80.
  CustomScrollbarDrive(*bar, CPointL(grab.x, b.top + 80), {{Step::kMove, grab.x, b.top - 100}});
  EXPECT_EQ(bar->GetValue().Value(), 10);

  // The two drags above have filled the list; only the cancelled one is to be compared.
  w.kinds.clear();
  CustomScrollbarDrive(*bar, grab, {{Step::kMove, grab.x, grab.y + 30}, {Step::kCancel}});
  EXPECT_EQ(bar->GetValue().Value(), 10);
  // The two 6s are the move away and the return to 10. A cancelled track has no 2 before its
  // closing 7, unlike the released one in the next test.
  EXPECT_EQ(w.kinds, (std::vector<long>{5, 6, 6, 7}));
}

TEST_F(CustomScrollbarTest, AHeldPageAreaRepeatsHalvingItsWaitUntilTheThumbArrives) {
  CustomScrollbarHost w;
  auto* bar = new CCustomScrollbar(w, CRectL(0, 0, 15, 100), kView_NoOptions, kBind_Fixed,
                                   CObjID(), kScrollbarStyle_Kelvra, kSlider_Vertical, 0, 0, 100,
                                   0, true);
  w.Open();
  const CRectL b = bar->Bounds();
  const CPointL at(b.left + 7, b.top + 60); // below the thumb
  ASSERT_EQ(bar->PointToPart(at), kScrollbarPart_PageForward);
  // The first wait is 0.333 and the second half of it, 0.1665. The second repeat is therefore due
  // at 0.4995: 0.49 is too early and 0.5 is enough. An idle call makes one step at most, however
  // late it comes, so the long gaps after 1 add only 10 each.
  CustomScrollbarDrive(*bar, at,
      {{Step::kIdle, 0, 0, 0.2},   // too early: nothing
       {Step::kIdle, 0, 0, 0.333}, // first repeat
       {Step::kIdle, 0, 0, 0.49},  // less than 0.1665 later: nothing
       {Step::kIdle, 0, 0, 0.5},   // second repeat
       {Step::kIdle, 0, 0, 1},
       {Step::kIdle, 0, 0, 2},
       {Step::kIdle, 0, 0, 3},     // the thumb reaches the mouse here
       {Step::kIdle, 0, 0, 4}},    // stopped
      0);
  // The press steps to 10; at 60 the thumb (track 14..86, 15 long) covers
  // y = 60 and the repeat stops.
  EXPECT_EQ(w.numbers, (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 60, 60}));
  // These pair up with the numbers above: 5 still carries the old value 0, each 6 a new value, and
  // 2 and 7 the final 60. The thumb can travel 72 - 15 = 57, so at 50 it ends near 57, short of
  // the mouse, and at 60 it covers about 48 to 63.
  EXPECT_EQ(w.kinds, (std::vector<long>{5, 6, 6, 6, 6, 6, 6, 2, 7}));
  EXPECT_EQ(bar->PressedPart(), kScrollbarPart_None);
}

} // namespace
} // namespace Tarvo
