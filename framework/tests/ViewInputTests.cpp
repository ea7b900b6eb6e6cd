// Mouse, keyboard and focus routing in view trees over off-screen contexts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"

using namespace Tarvo;

namespace {

using ViewInputLog = std::vector<std::string>;

// Writes its callbacks as text into a log shared by the panes of a test, so one comparison checks
// which pane was called, in what order and at which point. The click overrides do not call the
// base class. Points are in the pane's own coordinates: a press at 15,15 in the context reaches a
// pane placed at 10,10 as "a click 5,5".
class InputPane : public CPane {
public:
  InputPane(CView& parent, const CRectL& frame, uint32_t options, std::string name, ViewInputLog* log)
      : CPane(parent, frame, options, kBind_Fixed, CObjID()), fName(std::move(name)), fLog(log) {}
  void Click(const CMouseClick& c) override { Note("click", c); }
  void ClickContextual(const CMouseClick& c) override { Note("context", c); }
  void MouseUp(const CMouseClick& c) override { Note("up", c); }
  bool MultiClick(const CMouseClick& c, uint32_t count) override {
    Note("multi" + std::to_string(count), c);
    return true;
  }
  void MouseEnter(const CMouseState&) override { fLog->push_back(fName + " enter"); }
  void MouseLeave() override { fLog->push_back(fName + " leave"); }

private:
  void Note(const std::string& what, const CMouseClick& c) {
    fLog->push_back(fName + " " + what + " " + std::to_string(c.Where().x) + "," +
                    std::to_string(c.Where().y));
  }
  std::string fName;
  // Not owned. The log lives in the ViewInputTree, which the tests declare before their panes, so
  // it outlives them.
  ViewInputLog* fLog;
};

// The context draws on the image, so the image is declared first and destroyed last. The context
// is activated at construction, before a test adds panes.
struct ViewInputTree {
  CImage image{kRGBImage, 32, 200, 200};
  CContext context{nullptr, image, CRectL(0, 0, 200, 200), kView_Target, CObjID()};
  ViewInputLog log;
  ViewInputTree() { context.Activate(); }
  // The multiple-click record is static and outlives the tree. Left in place, a press from one
  // test or table case could pair with the first press of the next.
  ~ViewInputTree() { CView::VoidMultiClick(); }
  // The point is in context coordinates. The time is passed in by the test, so the gap between two
  // presses does not depend on how fast the test runs.
  CMouseClick Press(CPointL p, double t, uint32_t mods = 0) {
    return {p, CKeyboardMod(mods), CSystemTime(t), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
  }
};

} // namespace

// The time gap stays at 0.05 while the distance varies. Two pixels on both axes still pair up, and
// the second press reports 7,7 with a count of 2; three pixels on a single axis, in either
// direction, make a new single click.
TEST(ViewInput, PressesCloseTogetherFormAMultipleClick) {
  struct Case {
    int32_t dx, dy;
    ViewInputLog expected;
  } cases[] = {
      {2, 2, {"a click 5,5", "a multi2 7,7"}},
      {3, 0, {"a click 5,5", "a click 8,5"}},
      {0, -3, {"a click 5,5", "a click 5,2"}},
  };
  for (const Case& c : cases) {
    ViewInputTree t;
    InputPane a(t.context, {10, 10, 60, 60}, kView_NoFocusOnClick | kView_SupressSurrenders, "a",
                &t.log);
    t.context.ClickView(t.Press({15, 15}, 100.0));
    t.context.ClickView(t.Press({15 + c.dx, 15 + c.dy}, 100.05));
    EXPECT_EQ(t.log, c.expected) << c.dx << "," << c.dy;
  }
}

TEST(ViewInput, ASecondPressElsewhereOrLateStartsAgain) {
  ViewInputTree t;
  InputPane a(t.context, {10, 10, 60, 60}, kView_NoFocusOnClick | kView_SupressSurrenders, "a",
              &t.log);
  InputPane b(t.context, {60, 10, 110, 60}, kView_NoFocusOnClick | kView_SupressSurrenders, "b",
              &t.log);
  // Column 59 is the last one of a, whose right edge 60 is exclusive, and column 60 is the first
  // of b. The presses are near enough in place and time to pair, so the change of view alone
  // separates them. The third press repeats the second's place and differs in time alone.
  t.context.ClickView(t.Press({59, 15}, 100.0));
  t.context.ClickView(t.Press({60, 15}, 100.05)); // 1 pixel on, but in b
  t.context.ClickView(t.Press({60, 15}, 200.0));  // too late
  EXPECT_EQ(t.log, (ViewInputLog{"a click 49,5", "b click 0,5", "b click 0,5"}));
  EXPECT_EQ(CView::GetMultiClick().count, 1u);
}

TEST(ViewInput, ContextClicksAndTheIgnoringChild) {
  ViewInputTree t;
  InputPane back(t.context, {0, 0, 100, 100}, kView_ContextClick | kView_NoFocusOnClick |
                                                  kView_SupressSurrenders,
                 "back", &t.log);
  InputPane glass(t.context, {0, 0, 50, 50}, kView_IgnoreMouseEvents, "glass", &t.log);
  // glass is in front (appended later means behind: move it to the front).
  t.context.RemoveChild(&glass);
  t.context.InsertChild(0, &glass);
  ASSERT_EQ(t.context.GetChild(0), &glass);

  t.context.MouseInView(CMouseState({10, 10}, CKeyboardMod(), CSystemTime(1)));
  EXPECT_EQ(CView::GetMouseView(), &back);
  // With the Control modifier the press arrives as a contextual click. It passes through glass to
  // back, as the pointer move before it did, which is where the "back enter" entry comes from.
  t.context.ClickView(t.Press({10, 10}, 1, CKeyboardMod::kControl));
  EXPECT_EQ(t.log, (ViewInputLog{"back enter", "back context 10,10"}));
  EXPECT_EQ(t.context.FindViewByLocation({10, 10}), &glass); // locating ignores the option
}

TEST(ViewInput, DestroyedViewsLeaveThePointerRecords) {
  ViewInputTree t;
  // Allocated on the heap so that the test can destroy it while the static pointer records still
  // refer to it.
  auto* a = new InputPane(t.context, {10, 10, 60, 60}, kView_NoFocusOnClick, "a", &t.log);
  t.context.MouseInView(CMouseState({20, 20}, CKeyboardMod(), CSystemTime(1)));
  t.context.ClickView(t.Press({20, 20}, 1));
  CView::SetDragView(a);
  // Confirms that the click was recorded; otherwise the null check after the deletion would prove
  // nothing.
  ASSERT_EQ(CView::GetMultiClick().view, a);
  delete a;
  EXPECT_EQ(CView::GetMouseView(), nullptr);
  EXPECT_EQ(CView::GetDragView(), nullptr);
  EXPECT_EQ(CView::GetMultiClick().view, nullptr);
}

TEST(ViewInput, TabMovesTheFocusAndWrapsAround) {
  ViewInputTree t;
  InputPane a(t.context, {0, 0, 10, 10}, kView_TabStop, "a", &t.log);
  InputPane skip(t.context, {20, 0, 30, 10}, kView_Target, "skip", &t.log);
  InputPane b(t.context, {40, 0, 50, 10}, kView_TabStop, "b", &t.log);
  // Starting on the last tab stop makes one Tab wrap to a, and Shift-Tab from a wraps back to b.
  // The pane between them can take the focus but is no tab stop, so it is passed over.
  ASSERT_TRUE(b.BecomeBullseye(true));
  CKeyboardMessage tab(kMsg_KeyChar.ID(), CKeyboardKey(48, 9), CKeyboardMod(), false);
  EXPECT_TRUE(b.HandleKeyboard(tab));
  EXPECT_TRUE(a.IsBullseye());
  CKeyboardMessage shiftTab(kMsg_KeyChar.ID(), CKeyboardKey(48, 9),
                            CKeyboardMod(CKeyboardMod::kShift), false);
  EXPECT_TRUE(a.HandleKeyboard(shiftTab));
  EXPECT_TRUE(b.IsBullseye());
  // Command-Tab is not navigation.
  CKeyboardMessage cmdTab(kMsg_KeyChar.ID(), CKeyboardKey(48, 9),
                          CKeyboardMod(CKeyboardMod::kCommand), false);
  b.HandleKeyboard(cmdTab);
  EXPECT_TRUE(b.IsBullseye());
}

TEST(ViewInput, TheWheelClimbsToTheFirstViewThatTakesIt) {
  struct Wheel : InputPane {
    using InputPane::InputPane;
    bool HandleScrollWheelMoved(int32_t delta, int32_t, const CKeyboardMod&) override {
      // Counted before answering, so the total also shows a view that was asked and refused. Inner
      // is asked first and declines, then outer gets the same 3; when both decline, the caller
      // gets false.
      taken += delta;
      return takes;
    }
    bool takes = false;
    int32_t taken = 0;
  };
  ViewInputTree t;
  Wheel outer(t.context, {0, 0, 100, 100}, kView_NoOptions, "outer", &t.log);
  Wheel inner(outer, {0, 0, 50, 50}, kView_NoOptions, "inner", &t.log);
  outer.takes = true;
  EXPECT_TRUE(inner.ScrollWheelMoved(3, 0, CKeyboardMod()));
  EXPECT_EQ(inner.taken, 3);
  EXPECT_EQ(outer.taken, 3);
  outer.takes = false;
  EXPECT_FALSE(inner.ScrollWheelMoved(1, 0, CKeyboardMod()));
  // Drops go to the view the parent names; a plain view names none.
  EXPECT_EQ(inner.DragTarget(nullptr), nullptr);
  EXPECT_EQ(t.context.FindViewByLocation({10, 10}), &inner);
}

// The pointer's walk: a pane's border (its pane region beyond its view)
// keeps the pointer in its frame; inside its view the walk goes on into its
// children. Walks one after another, in and out, each find their own view.
TEST(ViewInput, ThePointerWalkTellsFramesViewsAndChildrenApart) {
  struct Framed : InputPane {
    using InputPane::InputPane;
    void MakeBorderRegion(CRegion& r) const override {
      // A negative inset grows the rectangle. Outer's view covers 20 to 120 in the context, so its
      // border reaches from 15 up to, but not including, 125.
      r = fView;
      r.Inset(-5, -5);
    }
    void MouseInFrame(const CMouseState& s) override {
      InputPane::MouseInFrame(s);
      framed.push_back(std::to_string(s.Where().x) + "," + std::to_string(s.Where().y));
    }
    std::vector<std::string> framed;
  };
  ViewInputTree t;
  Framed outer(t.context, {20, 20, 120, 120}, kView_NoFocusOnClick, "outer", &t.log);
  InputPane inner(outer, {10, 10, 40, 40}, kView_NoFocusOnClick, "inner", &t.log);
  // Points are in context coordinates. Inner sits at 10 to 40 within outer, which is 30 to 60
  // here: 59 is still inside it and 60 is back in outer. At 124 the pointer is on the last column
  // of the border, at 125 in the context.
  struct Case {
    CPointL at;
    CView* view;
    bool inFrame;
  } cases[] = {
      {{5, 5}, &t.context, false},   {{17, 17}, &outer, true},  {{25, 25}, &outer, false},
      {{35, 35}, &inner, false},     {{59, 59}, &inner, false}, {{60, 60}, &outer, false},
      {{124, 60}, &outer, true},     {{125, 60}, &t.context, false}, {{35, 35}, &inner, false},
  };
  for (const Case& c : cases) {
    // Emptied before each walk, so the count below belongs to this point alone.
    outer.framed.clear();
    t.context.MouseInView(CMouseState(c.at, CKeyboardMod(), CSystemTime(1)));
    EXPECT_EQ(CView::GetMouseView(), c.view) << c.at.x << "," << c.at.y;
    EXPECT_EQ(outer.framed.size(), c.inFrame ? 1u : 0u) << c.at.x << "," << c.at.y;
  }
  // The last point leaves the static record on inner, so it is cleared while the views still
  // exist.
  CView::ClearMouseView();
}
