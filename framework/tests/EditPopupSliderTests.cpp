//===- framework/tests/EditPopupSliderTests.cpp - Number field with a drop-down slider
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditPopupSlider.h"
#include "framework/controls/CEditSlider.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Kinds and identifiers are logged in step with each other, but values gets an entry just for
// messages that carry a CNumber, so it can be the shorter list.
class EditPopupSliderHost : public testing::PopupHost {
public:
  std::vector<long> kinds;
  std::vector<double> values;
  std::vector<CObjID> ids;
  /// The field's own notices (1, start of editing) and the commits of a
  /// field losing the focus to the pop-up (4) are left out.
  bool HandleValue(const CValueMessage& msg) override {
    if (msg.Kind() == kValue_Default || msg.Kind() == kValue_Entered)
      return true;
    kinds.push_back(msg.Kind());
    ids.push_back(msg.ID());
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      values.push_back(n->value);
    return true;
  }
};

using EditPopupSliderTest = testing::WindowTest;

// The layout deliberately mixes number_ and slider_ names, as the control accepts both. The
// measured size is set by hand, so Build runs without a Measure before it. The result is null if
// the builder yields another type.
CEditPopupSlider* Make(CWindow& w, int32_t lo = 0, int32_t hi = 100) {
  CExpressView view;
  view.Metrics().left = 30;
  view.Metrics().top = 40;
  view.SetLong("view_id", 88);
  view.SetLong("number_minimum", lo);
  view.SetLong("slider_maximum", hi);
  view.SetLong("slider_value", 10);
  view.MeasuredWidth() = 80;
  view.MeasuredHeight() = 22;
  return dynamic_cast<CEditPopupSlider*>(
      static_cast<CPaneBuilderBase*>(CEditPopupSlider::GetBuilder())->Build(w, view));
}

void EditPopupSliderPress(CPane& pane, CPointL at, const CSystemTime& time, std::function<bool(CTracker&)> step) {
  // ClickView tracks the mouse until release, so the test acts from inside that loop through this
  // callback. A false result from step releases the button; a step that never returned false would
  // keep the loop going.
  CTracker::SetStepFunction([&](CTracker& t) {
    if (!step(t))
      t.MouseUp();
  });
  // The port must be set up for the pane before the click, because this call bypasses the window
  // that would normally do it.
  pane.Orient();
  pane.ClipContent();
  pane.ClickView(
      CMouseClick(at, CKeyboardMod(), time, kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  // The callback refers to the local step by reference, so it must be removed before this function
  // returns.
  CTracker::SetStepFunction(nullptr);
}

CPointL OnArrow(const CEditPopupSlider& c) {
  const CRectL a = c.GetPopupRect();
  return CPointL((a.left + a.right) / 2, (a.top + a.bottom) / 2);
}

TEST_F(EditPopupSliderTest, TheMeasuredTextHoldsTheLongestLimitAndItsSign) {
  EditPopupSliderHost w;
  CExpressView view;
  view.SetLong("number_minimum", -50);
  view.SetLong("number_maximum", 100);
  view.MeasuredWidth() = kUndefinedLong;
  view.MeasuredHeight() = kUndefinedLong;
  CContext& context = *w.GetContext();
  static_cast<CPaneBuilderBase*>(CEditPopupSlider::GetBuilder())->Measure(context, view);
  ASSERT_NE(context.GetPort(), nullptr);
  const CFont font = *CDrawTools::Get(true)->GetFont(kFont_UI);
  const int32_t zero = context.GetPort()->StringWidth(CString("0"), font, CTextFlags(0));
  // Four zeros are expected, one more than the three characters of either "-50" or "100".
  EXPECT_EQ(view.MeasuredWidth(),
            4 * zero + CEditPopupSlider::DefaultWidth(view.MeasuredHeight()) + 2);
}

TEST_F(EditPopupSliderTest, ALongPressDragsThePopupAndTheFieldFollows) {
  EditPopupSliderHost w;
  CEditPopupSlider* c = Make(w);
  ASSERT_NE(c, nullptr);
  w.Open();
  // Taken in global coordinates before the press, to compare with the pop-up's global frame.
  CPointL bottomRight(c->Bounds().right, c->Bounds().bottom);
  c->LocalToGlobal(bottomRight);
  CRectL frame;
  bool openSeen = false;
  int steps = 0;
  // The early time stamp makes this a long press, so releasing the button closes the pop-up. The
  // quick click test stamps its presses with Now() instead.
  EditPopupSliderPress(*c, OnArrow(*c), CSystemTime(1), [&](CTracker& t) {
    // The first call makes the one move; the second returns false and so lets go of the button.
    if (steps++ > 0)
      return false;
    // Frame and open state are read here because the pop-up is closed again by the time the press
    // returns.
    c->Popup()->GetGlobalFrame(frame);
    openSeen = c->IsOpen();
    CTovikSlider* s = c->Popup()->Slider();
    long start = 0, end = 0;
    s->GetPositionRange(start, end);
    // Seventy positions from the start give the value 70 on the 0 to 100 range. The point is made
    // global because the tracker takes mouse positions in that form.
    CPointL p(static_cast<int32_t>(start + 70), s->Bounds().bottom - 3);
    s->LocalToGlobal(p);
    t.HandleMouse(CMouseState(p, CKeyboardMod(), CSystemTime(2)));
    return true;
  });
  EXPECT_TRUE(openSeen);
  EXPECT_EQ(CPointL(frame.right, frame.top), bottomRight); // right-aligned below
  EXPECT_FALSE(c->IsOpen());
  EXPECT_FALSE(c->Popup()->IsOpen());
  EXPECT_EQ(c->GetValue().Value(), 70);
  EXPECT_EQ(c->Edit()->Value().Value(), 70);
  // Kind 2 comes before the closing 7 here, while scrubbing a CEditNumber directly sends 7 and
  // then 2. Code that listens to both should not rely on one order.
  EXPECT_EQ(w.kinds, (std::vector<long>{5, 6, 2, 7}));
  for (CObjID id : w.ids)
    EXPECT_EQ(id, CObjID(88));
}

TEST_F(EditPopupSliderTest, AQuickClickLeavesItOpenAndASecondClickClosesItUnchanged) {
  EditPopupSliderHost w;
  CEditPopupSlider* c = Make(w);
  w.Open();
  EditPopupSliderPress(*c, OnArrow(*c), CSystemTime::Now(), [](CTracker&) { return false; });
  ASSERT_NE(c->Popup(), nullptr);
  EXPECT_TRUE(c->IsOpen());
  EXPECT_TRUE(c->Popup()->IsOpen());
  EditPopupSliderPress(*c, OnArrow(*c), CSystemTime::Now(), [](CTracker&) { return false; });
  EXPECT_FALSE(c->IsOpen());
  EXPECT_FALSE(CPopup::PopupsAreOpen());
  EXPECT_EQ(c->GetValue().Value(), 10);
  // The host drops kinds 1 and 4, so an empty list means that no step, drag or final value was
  // reported.
  EXPECT_TRUE(w.kinds.empty());

  // A click on the field's part closes an open pop-up.
  EditPopupSliderPress(*c, OnArrow(*c), CSystemTime::Now(), [](CTracker&) { return false; });
  ASSERT_TRUE(CPopup::PopupsAreOpen());
  c->Click(CMouseClick(CPointL(c->Bounds().left + 3, c->Bounds().top + 3), CKeyboardMod(),
                       CSystemTime::Now(), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  EXPECT_FALSE(CPopup::PopupsAreOpen());

  // Open again, then the control goes: its pop-up goes with it.
  EditPopupSliderPress(*c, OnArrow(*c), CSystemTime::Now(), [](CTracker&) { return false; });
  ASSERT_TRUE(CPopup::PopupsAreOpen());
  // Nothing may use c after this line. The open pop-up must not outlive the control it reports to.
  delete c;
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

TEST_F(EditPopupSliderTest, ArrowKeysStepTheFieldUnderTheControlsIdentifier) {
  EditPopupSliderHost w;
  CEditPopupSlider* c = Make(w);
  w.Open();
  // Builds key messages that go straight to the control, so no event queue or focus is involved.
  auto key = [](uint32_t code, bool shift) {
    return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(code, 0),
                            CKeyboardMod(shift ? CKeyboardMod::kShift : 0), false);
  };
  // Shift takes the major step, 10 to 20, and the plain down arrow then takes the minor step to
  // 19.
  EXPECT_TRUE(c->HandleKeyboard(key(126, true)));
  EXPECT_TRUE(c->HandleKeyboard(key(125, false)));
  EXPECT_EQ(c->GetValue().Value(), 19);
  EXPECT_EQ(w.values, (std::vector<double>{20, 19}));
  EXPECT_EQ(w.ids, (std::vector<CObjID>{CObjID(88), CObjID(88)}));
}

} // namespace
} // namespace Tarvo
