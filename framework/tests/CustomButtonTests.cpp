//===- framework/tests/CustomButtonTests.cpp - Self-drawn buttons' base ---===//
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/controls/CCustomButton.h"
#include "WindowTestSupport.h"

namespace Tarvo {
namespace {

// The window that receives what the buttons send. It reports each message as handled and keeps a
// tally, so a test can tell one click from two and see which values a check button passed through.
class CustomButtonHost : public testing::DialogHost {
public:
  CustomButtonHost() : DialogHost(CRectL(100, 100, 400, 400)) {}
  int commands = 0;
  std::vector<std::pair<int, int>> values;
  bool HandleCommand(const CCommandMessage&) override {
    ++commands;
    return true;
  }
  bool HandleValue(const CValueMessage& msg) override {
    // Other kinds of value message are accepted below without being recorded. Each pair holds the
    // new value first, then the old one.
    if (auto* b = dynamic_cast<const CValMsg<EButtonValue>*>(&msg))
      values.emplace_back(b->value, b->oldValue);
    return true;
  }
};

// A button that records its pressed flag at every redraw request.
class CustomButtonProbe : public CCustomButton {
public:
  using CCustomButton::CCustomButton;
  std::vector<bool> pressed;
  // The base class runs first, so the entry shows the flag as it stands after the call. An entry
  // is added at each call, even if the state did not change.
  void SetState(EButtonValue value, unsigned long state, bool now) override {
    CCustomButton::SetState(value, state, now);
    pressed.push_back(State() & kButtonFlag_Pressed);
  }
};

using CustomButtonTest = testing::WindowTest;

// Moves (local points), then a release or a cancel.
void CustomButtonDrive(CCustomButton& b, CPointL press, std::vector<CPointL> moves, bool cancel,
           bool contextual = false) {
  // The step function is called again and again during one track. The lambda's own captures are
  // const, so the position in the list is kept behind a pointer to survive from one call to the
  // next.
  auto shared = std::make_shared<std::vector<CPointL>>(std::move(moves));
  auto index = std::make_shared<size_t>(0);
  // The moves are given in local points but the tracker takes global ones, so this offset is added
  // to each.
  const CPointL g = b.LocalToGlobalOffset();
  CTracker::SetStepFunction([shared, index, g, cancel](CTracker& t) {
    if (*index < shared->size())
      t.HandleMouse(CMouseState((*shared)[(*index)++] + g, CKeyboardMod(), CSystemTime(2)));
    else if (cancel)
      t.Cancel();
    else
      t.MouseUp();
  });
  // Only the button ID differs between the two kinds of click; the message and the time are the
  // same.
  const CMouseClick click(press, CKeyboardMod(), CSystemTime(1),
                          contextual ? kID_ContextButton.ID() : kID_PrimaryButton.ID(),
                          kMsg_MouseDown.ID());
  contextual ? b.ClickContextual(click) : b.Click(click);
  // Without this the finished script would stay installed and steer the next track.
  CTracker::SetStepFunction(nullptr);
}

TEST_F(CustomButtonTest, APressFollowsTheMouseAndClicksOnceWhereItEnds) {
  CustomButtonHost w;
  auto* b = new CustomButtonProbe(w, CRectL(10, 10, 40, 30), kView_NoOptions, kBind_Fixed, CObjID(),
                      kPushButton, kOff);
  w.Open();
  const CRectL r = b->Bounds();
  // The button is 30 wide and 20 high: the first point is 5 inside its corner, the second 20 past
  // its right edge.
  const CPointL in(r.left + 5, r.top + 5), out(r.right + 20, r.top + 5);
  CustomButtonDrive(*b, in, {out, in}, false);
  // One entry each for the press, the move out, the move back in and the release.
  EXPECT_EQ(b->pressed, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(w.commands, 1);
  EXPECT_EQ(b->State(), 0u);

  // Released outside: nothing is sent and the flags are back.
  CustomButtonDrive(*b, in, {out}, false);
  EXPECT_EQ(w.commands, 1);
  EXPECT_EQ(b->State(), 0u);

  // A cancelled track with the mouse inside still clicks; a contextual
  // click presses like a left one.
  CustomButtonDrive(*b, in, {}, true);
  EXPECT_EQ(w.commands, 2);
  CustomButtonDrive(*b, in, {}, false, true);
  EXPECT_EQ(w.commands, 3);

  // Disabled: ignored.
  b->Disable();
  // The simulated press below is refused too, so the count stays at the 3 reached above.
  CustomButtonDrive(*b, in, {}, false);
  EXPECT_FALSE(b->SimulatePress());
  EXPECT_EQ(w.commands, 3);
}

TEST_F(CustomButtonTest, ANeutralCheckTurnsOnAndUnchangedStatesDoNotRedraw) {
  CustomButtonHost w;
  auto* b = new CustomButtonProbe(w, CRectL(10, 10, 40, 30), kView_NoOptions, kBind_Fixed, CObjID(),
                      kCheckButton, kNeutral);
  w.Open();
  const CRectL r = b->Bounds();
  CustomButtonDrive(*b, CPointL(r.left + 5, r.top + 5), {}, false);
  ASSERT_EQ(w.values.size(), 1u);
  // New value first: a neutral check button goes to on, not to off.
  EXPECT_EQ(w.values[0], std::make_pair(int(kOn), int(kNeutral)));

  // The click left areas to redraw. Updating clears them, so what the region shows below comes
  // from the next SetState calls alone.
  w.UpdateAll();
  b->SetState(kOn, 0x100, false); // other bits only: no redraw
  CRegion invalid;
  w.GetContextInvalid(invalid);
  EXPECT_TRUE(invalid.IsEmpty());
  // The value stays on and only the rollover flag is new. That is enough to invalidate the button,
  // unlike the bit 0x100 before.
  b->SetState(kOn, kButtonFlag_Rollover, false);
  w.GetContextInvalid(invalid);
  EXPECT_FALSE(invalid.IsEmpty());
  EXPECT_EQ(b->ButtonState(), kButtonRollover);
}

} // namespace
} // namespace Tarvo
