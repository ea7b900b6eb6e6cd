//===- framework/tests/PopupSliderTests.cpp - A button that drops a slider -===//
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CEditSlider.h"
#include "framework/controls/CPopupSlider.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Drives a button with a pop-up slider through whole mouse presses and checks the pop-up, the
// button's open state and the value messages its window receives. PopupSliderMake builds the
// button from view settings, and PopupSliderPress clicks it while a step function set on CTracker
// plays the mouse. The host records the messages, or throws at the start of a track when told to.
class PopupSliderHost : public testing::PopupHost {
public:
  std::vector<long> kinds;
  std::vector<CObjID> ids;
  bool throwAtStart = false;
  bool HandleValue(const CValueMessage& msg) override {
    if (throwAtStart && msg.Kind() == kValue_TrackBegin)
      throw std::runtime_error("listener");
    kinds.push_back(msg.Kind());
    ids.push_back(msg.ID());
    return true;
  }
};

using PopupSliderTest = testing::WindowTest;

CPopupSlider* PopupSliderMake(CWindow& w) {
  CExpressView view;
  view.Metrics().left = 30;
  view.Metrics().top = 40;
  view.SetLong("view_id", 77);
  view.SetLong("slider_maximum", 100);
  view.SetLong("slider_value", 10);
  view.MeasuredWidth() = 24;
  view.MeasuredHeight() = 20;
  return dynamic_cast<CPopupSlider*>(
      static_cast<CPaneBuilderBase*>(CPopupSlider::GetBuilder())->Build(w, view));
}

/// Presses the button; each step runs `step` with the open pop-up's
/// slider, until it answers false.
void PopupSliderPress(CPopupSlider& button, const CSystemTime& time,
           std::function<bool(CTracker&, CTovikSlider&)> step) {
  // The step runs only once the pop-up and its slider exist; without them, or when it answers
  // false, the mouse goes up. The lambda refers to button and step, so it must not stay installed
  // after this function.
  CTracker::SetStepFunction([&](CTracker& t) {
    CSliderPopup* popup = button.Popup();
    if (popup == nullptr || popup->Slider() == nullptr || !step(t, *popup->Slider()))
      t.MouseUp();
  });
  const CRectL b = button.Bounds();
  button.Orient();
  button.ClipContent();
  // The click time decides the outcome: CSystemTime(1) counts as a long press, which closes the
  // pop-up on release, and Now() as a quick click, which leaves it open.
  button.ClickView(CMouseClick(CPointL(b.left + 5, b.top + 5), CKeyboardMod(), time,
                               kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
}

/// A point of a view's bounds as the tracker's mouse position.
CPointL Global(const CView& v, CPointL p) { return p + v.LocalToGlobalOffset(); }

TEST_F(PopupSliderTest, APressOpensThePopupBelowAndDragsItsSlider) {
  PopupSliderHost w;
  CPopupSlider* button = PopupSliderMake(w);
  ASSERT_NE(button, nullptr);
  w.Open();
  CPointL bottomLeft(button->Bounds().left, button->Bounds().bottom);
  button->LocalToGlobal(bottomLeft);
  int steps = 0;
  CRectL frame;
  bool pressedWhileOpen = false;
  // The first step moves the mouse and the second answers false, which releases it. Frame and
  // state are read in here because the pop-up is closed by the time the press returns.
  PopupSliderPress(*button, CSystemTime(1), [&](CTracker& t, CTovikSlider& slider) {
    if (steps++ > 0)
      return false;
    button->Popup()->GetGlobalFrame(frame);
    pressedWhileOpen = (button->GetState() & CPopupSlider::kState_Open) != 0;
    const CRectL s = slider.Bounds();
    long start = 0, end = 0;
    slider.GetPositionRange(start, end);
    // The track has 101 positions for the values 0 to 100, one pixel each, so start + 50 takes the
    // slider from 10 to 50.
    t.HandleMouse(
        CMouseState(Global(slider, CPointL(static_cast<int32_t>(start + 50), s.bottom - 3)),
                    CKeyboardMod(), CSystemTime(2)));
    return true;
  });
  EXPECT_EQ(frame.TopLeft(), bottomLeft);
  EXPECT_EQ(frame.Width(), 13 + 101 + 5); // 101 positions by default
  EXPECT_TRUE(pressedWhileOpen);
  // The press outlasted the double-click time: closed and unpressed again.
  EXPECT_FALSE(button->Popup()->IsOpen());
  EXPECT_EQ(button->GetState() & CPopupSlider::kState_Open, 0u);
  EXPECT_EQ(button->GetValue().Value(), 50);
  // Order matters: 5, the start of tracking, comes first. The IDs below show that the window sees
  // the button's 77, the view_id it was built with.
  EXPECT_EQ(w.kinds, (std::vector<long>{5, 6, 2, 7}));
  for (CObjID id : w.ids)
    EXPECT_EQ(id, CObjID(77));
}

TEST_F(PopupSliderTest, AQuickClickLeavesThePopupOpenUntilTheButtonIsPressedAgain) {
  PopupSliderHost w;
  CPopupSlider* button = PopupSliderMake(w);
  w.Open();
  // Answering false at once lets the mouse go up on the first step, without touching the slider.
  PopupSliderPress(*button, CSystemTime::Now(), [](CTracker&, CTovikSlider&) { return false; });
  ASSERT_NE(button->Popup(), nullptr);
  EXPECT_TRUE(button->Popup()->IsOpen());
  EXPECT_NE(button->GetState() & CPopupSlider::kState_Open, 0u);
  PopupSliderPress(*button, CSystemTime::Now(), [](CTracker&, CTovikSlider&) { return false; });
  EXPECT_FALSE(button->Popup()->IsOpen());
  EXPECT_EQ(button->GetState() & CPopupSlider::kState_Open, 0u);

  // Open again, then the button goes: its pop-up goes with it.
  PopupSliderPress(*button, CSystemTime::Now(), [](CTracker&, CTovikSlider&) { return false; });
  ASSERT_TRUE(CPopup::PopupsAreOpen());
  delete button;
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

TEST_F(PopupSliderTest, AnExceptionFromAListenerLeavesTheButtonUnpressed) {
  PopupSliderHost w;
  CPopupSlider* button = PopupSliderMake(w);
  w.Open();
  w.throwAtStart = true;
  // The mouse enters the pop-up's track: the drag starts and its kind 5 throws.
  auto intoTrack = [](CTracker& t, CTovikSlider& slider) {
    const CRectL s = slider.Bounds();
    t.HandleMouse(CMouseState(Global(slider, CPointL(s.left + 20, s.bottom - 3)), CKeyboardMod(),
                              CSystemTime(2)));
    return true;
  };
  EXPECT_THROW(PopupSliderPress(*button, CSystemTime(1), intoTrack), std::runtime_error);
  // The exception left PopupSliderPress before its own reset, so the step function still refers to
  // locals that are gone; it is cleared before another tracker can call it.
  CTracker::SetStepFunction(nullptr);
  EXPECT_EQ(button->GetState() & CPopupSlider::kState_Open, 0u);
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

} // namespace
} // namespace Tarvo
