//===- framework/tests/EditSliderTests.cpp - Edit slider and slider pop-up -===//
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditSlider.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

struct EditSliderHeard {
  CObjID id;
  long kind;
  double value, old, start;
  // Compares each member exactly, doubles included. That works here because the tests expect whole
  // numbers.
  bool operator==(const EditSliderHeard&) const = default;
};

class EditSliderHost : public testing::PopupHost {
public:
  std::vector<EditSliderHeard> heard;
  std::vector<long> Kinds() const {
    std::vector<long> k;
    for (const EditSliderHeard& h : heard)
      k.push_back(h.kind);
    return k;
  }
  // Unlike a filtered log, this one keeps all kinds of number message, including the commit of a
  // field that loses the focus. Tests have to clear or erase those entries themselves.
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      heard.push_back({msg.ID(), msg.Kind(), n->value, n->oldValue, n->startValue});
    return true;
  }
};

using EditSliderTest = testing::WindowTest;

// Presses at a point in the view's own coordinates, visits the moves in turn and then releases. An
// empty list makes a plain click.
void EditSliderDrive(CView& view, CPointL press, std::vector<CPointL> moves) {
  // The list and index are shared so that copies of the callback advance the same position; a
  // plain index captured by value could not be advanced in this lambda.
  auto shared = std::make_shared<std::vector<CPointL>>(std::move(moves));
  auto index = std::make_shared<size_t>(0);
  const CPointL toGlobal = view.LocalToGlobalOffset();
  // The offset is captured before tracking starts and added to each move, since the tracker
  // expects global points while the press stays local.
  CTracker::SetStepFunction([shared, index, toGlobal](CTracker& t) {
    if (*index >= shared->size()) {
      t.MouseUp();
      return;
    }
    t.HandleMouse(CMouseState((*shared)[(*index)++] + toGlobal, CKeyboardMod(), CSystemTime(11)));
  });
  // As the window hands a click down: the port oriented to the view.
  view.Orient();
  view.ClipContent();
  view.ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(10), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
}

CKeyboardMessage EditSliderKey(uint32_t code, bool shift = false) {
  return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(code, 0),
                          CKeyboardMod(shift ? CKeyboardMod::kShift : 0), false);
}

/// child's bounds in the coordinates of parent's.
CRectL Within(const CView& child, const CView& parent) {
  CRectL r = child.Bounds();
  const CPointL d = child.LocalToPortOffset() - parent.LocalToPortOffset();
  r.Offset(d.x, d.y);
  return r;
}

// The width of 40 and the 6 pixel inset explain the right edge minus 46 used in the layout checks.
EditSliderField Field(int32_t height) {
  EditSliderField f;
  f.width = 40;
  f.height = height;
  f.font = *CDrawTools::Get(true)->GetFont(kFont_UI);
  return f;
}

// The pane is 200 wide and steps by 1 and 10. Its identifier 42 is the one expected on messages
// from both the slider and the field inside it.
CEditSlider* EditSliderMake(CWindow& w, int32_t height, double value = 0, double lo = 0, double hi = 100,
                  int32_t fieldHeight = 20) {
  return new CEditSlider(w, CRectL(10, 10, 210, 10 + height), kView_NoOptions, kBind_Fixed,
                         CObjID(42), value, lo, hi, 1, 10, Field(fieldHeight), kTicks_None, 0);
}

TEST_F(EditSliderTest, TheSliderMovesUpTowardTheFieldByAtMostFourPixels) {
  EditSliderHost w;
  struct Case {
    int32_t height, sliderTop;
  };
  // Field 20 high; the slider 12 high at the bottom, then moved up.
  for (const Case& c : {Case{40, 40 - 12 - 4}, Case{34, 20}, Case{32, 20}, Case{30, 18}}) {
    CEditSlider* e = EditSliderMake(w, c.height);
    const CRectL b = e->Bounds(), f = Within(*e->Edit(), *e), s = Within(*e->Slider(), *e);
    EXPECT_EQ(s.top - b.top, c.sliderTop) << c.height;
    EXPECT_EQ(s.Height(), 12);
    EXPECT_EQ(CRectL(s.left, 0, s.right, 0), CRectL(b.left, 0, b.right, 0));
    // The field at the top right, 6 pixels in from the right edge.
    EXPECT_EQ(f, CRectL(b.right - 46, b.top, b.right - 6, b.top + 20)) << c.height;
    EXPECT_EQ(e->Slider()->GetSize(), kControlSize_Small);
  }
  CEditSlider* e = EditSliderMake(w, 40);
  const CRectL b = e->Bounds();
  CRectL r;
  e->GetInterior(r, 0);
  // The interior ends 4 pixels left of the field, at the right edge minus 50, and its bottom is
  // the slider's top at 24.
  EXPECT_EQ(r, CRectL(b.left + 6, b.top, b.right - 50, b.top + 24));
  e->GetInterior(r, 3);
  EXPECT_EQ(r, CRectL(b.right - 2, b.top, b.right - 6, b.top + 20));
}

TEST_F(EditSliderTest, ArrowKeysStepTheSliderAndEveryMessageComesUnderThePanesIdentifier) {
  EditSliderHost w;
  CEditSlider* e = EditSliderMake(w, 40, 50);
  w.Open();
  // The steps run 50, 51, 61, 60. After them the pane, the field and the slider must all agree on
  // the value.
  EXPECT_TRUE(e->HandleKeyboard(EditSliderKey(126)));
  EXPECT_TRUE(e->HandleKeyboard(EditSliderKey(126, true)));
  EXPECT_TRUE(e->HandleKeyboard(EditSliderKey(125)));
  EXPECT_EQ(e->GetValue().Value(), 60);
  EXPECT_EQ(e->Edit()->Value().Value(), 60);
  EXPECT_EQ(e->Slider()->GetValue().Value(), 60);
  const CObjID id(42);
  EXPECT_EQ(w.heard,
            (std::vector<EditSliderHeard>{{id, 3, 51, 50, 50}, {id, 3, 61, 51, 51}, {id, 3, 60, 61, 61}}));
  // Cleared after SetValue so that the check sees just what the key sends. Pinning at the maximum
  // changes nothing, so no message may follow.
  e->SetValue(100);
  w.heard.clear();
  e->HandleKeyboard(EditSliderKey(126, true)); // at the maximum: nothing
  EXPECT_TRUE(w.heard.empty());

  // The field's own change moves the slider and is sent on unchanged.
  e->Edit()->Decrement(30);
  EXPECT_EQ(e->Slider()->GetValue().Value(), 70);
  EXPECT_EQ(w.heard, (std::vector<EditSliderHeard>{{id, 3, 70, 100, 100}}));
}

TEST_F(EditSliderTest, DraggingTheSliderRewritesAMixedFieldAndFocusesIt) {
  EditSliderHost w;
  CEditSlider* e = EditSliderMake(w, 40, 10);
  auto* other = new CEditNumber(w, CRectL(10, 100, 60, 120), CEditString::DefaultWhiteSpace(),
                                kView_NoOptions, kBind_Fixed, CObjID(5), 0,
                                *CDrawTools::Get(true)->GetFont(kFont_UI), kAlign_Default, 0, 0, 2,
                                0, 0, 100, 1, 10);
  w.Open();
  // The other field needs the focus first, so that the drag has something to take it from.
  other->BecomeBullseye(false);
  e->SetMixed(true);
  CTovikSlider* s = e->Slider();
  const CRectL b = s->Bounds();
  long start = 0, end = 0;
  s->GetPositionRange(start, end);
  const int32_t y = b.bottom - 3;
  w.heard.clear();
  // The press at the middle and the move to the end each change the value, which accounts for the
  // two messages of kind 6.
  EditSliderDrive(*s, CPointL(static_cast<int32_t>(start + (end - start) / 2), y),
        {CPointL(static_cast<int32_t>(end), y)});
  // The other field commits (kind 4) as the focus leaves it.
  ASSERT_FALSE(w.heard.empty());
  EXPECT_EQ(w.heard.front().id, CObjID(5));
  // Removed so that the remaining entries belong to the drag alone. That the commit came first
  // shows the focus moves before tracking begins.
  w.heard.erase(w.heard.begin());
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 6, 2, 7}));
  for (const EditSliderHeard& h : w.heard)
    EXPECT_EQ(h.id, CObjID(42));
  EXPECT_FALSE(e->GetMixed());
  EXPECT_EQ(e->Edit()->Value().Value(), 100);
  EXPECT_EQ(e->GetValue().Value(), 100);
  EXPECT_TRUE(e->Edit()->IsBullseye());

  // With kView_NoFocusOnClick the focus stays where it is.
  other->BecomeBullseye(false);
  e->SetNoFocusOnClick(true);
  // A click without moves at the slider's start sets 0, which proves the click was handled even
  // though the focus did not move.
  EditSliderDrive(*s, CPointL(static_cast<int32_t>(start), y), {});
  EXPECT_EQ(e->GetValue().Value(), 0);
  EXPECT_TRUE(other->IsBullseye());
}

TEST_F(EditSliderTest, ALayoutFallsBackToTheNumberFieldsNames) {
  EditSliderHost w;
  CExpressView view;
  // Value and maximum are given under the field's names, the minimum under the slider's. Each must
  // reach both children, and the missing major increment becomes 10 × 2 = 20.
  view.SetLong("number_value", 5);
  view.SetLong("number_maximum", 50);
  view.SetLong("slider_minimum", -10);
  view.SetLong("increment", 2);
  view.MeasuredWidth() = 200;
  view.MeasuredHeight() = 40;
  auto* e = dynamic_cast<CEditSlider*>(
      static_cast<CPaneBuilderBase*>(CEditSlider::GetBuilder())->Build(w, view));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetValue().Value(), 5);
  EXPECT_EQ(e->Slider()->GetMinimum().Value(), -10);
  EXPECT_EQ(e->Edit()->GetMaximum().Value(), 50);
  EXPECT_EQ(e->Edit()->MinorIncrement().Value(), 2);
  EXPECT_EQ(e->Edit()->MajorIncrement().Value(), 20);
}

// Without a width in the layout the field still shows every value of the
// range whole: its text is not scrolled to show only the number's end.
TEST_F(EditSliderTest, ALayoutsFieldFitsTheLongestValueOfTheRange) {
  EditSliderHost w;
  // The longest text may belong to either limit: with -50 to 5 it is the minimum, so sizing by the
  // maximum alone would be too narrow. The longest member serves just as a label in failure
  // output.
  const struct {
    long value, minimum, maximum;
    const char* longest;
  } cases[] = {{25, 0, 100, "100"}, {-5, -50, 5, "-50"}, {1999, 0, 2000, "2000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longest);
    CExpressView view;
    view.SetLong("number_value", c.value);
    view.SetLong("number_minimum", c.minimum);
    view.SetLong("number_maximum", c.maximum);
    auto* builder = static_cast<CPaneBuilderBase*>(CEditSlider::GetBuilder());
    // No size was set by hand, so Measure has to run first to provide the width that Build uses.
    builder->Measure(*w.GetContext(), view);
    auto* e = dynamic_cast<CEditSlider*>(builder->Build(w, view));
    ASSERT_NE(e, nullptr);
    w.Open();
    for (long value : {c.value, c.minimum, c.maximum}) {
      e->SetValue(value);
      plat::Rect textView, destination;
      // The destination rectangle shifts against the view when text is scrolled sideways. Equal
      // left edges therefore mean the start of the number is visible.
      plat::TXNGetRectBounds(e->Edit()->TextObject(), &textView, &destination, nullptr);
      const int32_t width = e->GetPort()->StringWidth(
          CEditNumber::FormatValue(double(value), CFlags<unsigned long>(0), 2),
          *CDrawTools::Get(true)->GetFont(kFont_UI), CTextFlags(0));
      EXPECT_EQ(destination.left, textView.left) << value;
      EXPECT_LE(width, textView.right - textView.left) << value;
    }
    // The pane is wide enough for the field and its slider.
    EXPECT_GE(Within(*e->Edit(), *e).left, e->Bounds().left);
  }
}

TEST_F(EditSliderTest, ASliderPopupIsSizedByItsTravelAndStepsWithTheArrows) {
  EditSliderHost w;
  auto* owner = new testing::Swatch(w, CRectL(10, 10, 30, 30), 0);
  w.Open();
  struct Case {
    EControlOrient orient;
    EControlSize size;
    CPointL popupSize;
    CRectL slider;
  };
  // With a travel of 100 and a thickness of 12, the slider is 112 long, and 3 pixels at each end
  // make 118. Across, 12 plus margins of 6 and 3 make 21; the orientation decides which side gets
  // the 6. The large size is 16 thick, giving 116 + 6 = 122 by 16 + 9 = 25.
  const Case cases[] = {
      {kControlOrient_Horizontal, kControlSize_Normal, {118, 21}, {3, 6, 115, 18}},
      {kControlOrient_Down, kControlSize_Normal, {118, 21}, {3, 3, 115, 15}},
      {kControlOrient_Left, kControlSize_Large, {25, 122}, {6, 3, 22, 119}},
      {kControlOrient_Right, kControlSize_Normal, {21, 118}, {3, 3, 15, 115}},
  };
  for (const Case& c : cases) {
    CSliderPopup popup(*owner, 100, CObjID(9), c.size, c.orient, kTicks_None, 0, 40, 0, 100, 1, 10);
    // The size is known before the pop-up opens; the slider is checked after opening.
    EXPECT_EQ(popup.PopupSize(), c.popupSize) << c.orient;
    popup.Popup(CPointL(300, 300), 0, 0, NoRound);
    ASSERT_NE(popup.Slider(), nullptr);
    EXPECT_EQ(popup.PopupView(), popup.Slider());
    EXPECT_EQ(Within(*popup.Slider(), popup), c.slider) << c.orient;
    long start = 0, end = 0;
    popup.Slider()->GetPositionRange(start, end);
    // Both ends of the position range count, hence the plus one.
    EXPECT_EQ(end - start + 1, 100);
    popup.Close();
  }

  CSliderPopup popup(*owner, 100, CObjID(9), kControlSize_Normal, kControlOrient_Horizontal,
                     kTicks_None, 0, 40, 0, 100, 1, 10);
  popup.Popup(CPointL(300, 300), 0, 0, NoRound);
  w.heard.clear();
  // The pop-up steps 40, 39, 49, 50. The down arrow raises the value here, whereas in the edit
  // slider it lowers it.
  popup.HandleKeyboard(EditSliderKey(123));       // left: down by 1
  popup.HandleKeyboard(EditSliderKey(124, true)); // right with Shift: up by 10
  popup.HandleKeyboard(EditSliderKey(125));       // down: up by 1
  EXPECT_EQ(popup.GetValue().Value(), 50);
  EXPECT_EQ(w.heard, (std::vector<EditSliderHeard>{{CObjID(9), 3, 39, 40, 40},
                                         {CObjID(9), 3, 49, 39, 39},
                                         {CObjID(9), 3, 50, 49, 49}}));
  popup.Close();
  // The slider exists while the pop-up is open, so a pointer to it must not be kept past Close.
  EXPECT_EQ(popup.Slider(), nullptr);
}

} // namespace
} // namespace Tarvo
