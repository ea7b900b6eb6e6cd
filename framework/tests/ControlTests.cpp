//===- framework/tests/ControlTests.cpp - System controls ------------------===//
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/runtime/CReporter.h"
#include "framework/views/CBuilders.h"
#include "WindowTestSupport.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

// A dialog window that keeps every value message's kind and numbers.
class Dialog : public CWindow {
public:
  explicit Dialog(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  ~Dialog() override { DestructWindow(); }

  struct Value {
    long kind;
    double value, old, start;
  };
  std::vector<Value> values;
  std::vector<CObjID> commands;
  std::vector<long> Kinds() const {
    std::vector<long> k;
    for (const Value& v : values)
      k.push_back(v.kind);
    return k;
  }
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      values.push_back({msg.Kind(), n->value, n->oldValue, n->startValue});
    else if (auto* b = dynamic_cast<const CValMsg<EButtonValue>*>(&msg))
      values.push_back({msg.Kind(), double(b->value), double(b->oldValue), double(b->startValue)});
    return true;
  }
  bool HandleCommand(const CCommandMessage& msg) override {
    commands.push_back(msg.ID());
    return true;
  }
};

// Feeds the control tracker points (port coordinates), then releases at
// the last one.
struct Steps {
  explicit Steps(std::vector<plat::Point> points) {
    auto shared = std::make_shared<std::vector<plat::Point>>(std::move(points));
    auto index = std::make_shared<size_t>(0);
    plat::SetControlTrackStepForTesting([shared, index](plat::Point& where) {
      if (*index >= shared->size())
        return false;
      where = (*shared)[(*index)++];
      return *index < shared->size();
    });
  }
  ~Steps() { plat::SetControlTrackStepForTesting(nullptr); }
};

CMouseClick Press(const CView& view, int32_t portX, int32_t portY) {
  const CPointL local = CPointL(portX, portY) - view.LocalToPortOffset();
  return {local, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
}

plat::Point P(int32_t x, int32_t y) { return {static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

const CNamedID kID_Box{"test/box"};
const CNamedID kID_Bar{"test/bar"};

using ControlTest = WindowTest;

TEST_F(ControlTest, TriStateCheckBoxTurnsOnFromNeutralAndReleaseOutsideSendsNothing) {
  Dialog w;
  auto* box = new CCheckButton(w, CRectL(20, 20, 160, 38), kView_NoOptions, kBind_Fixed,
                               kID_Box.ID(), w.ControlFont(), CString("Tri"), kNeutral, true);
  w.Open();
  ASSERT_NE(box->Control(), nullptr);
  EXPECT_EQ(plat::GetControlMaximum(box->Control()), 2);
  EXPECT_EQ(box->GetValue(), kNeutral);
  {
    Steps s({P(30, 28), P(31, 28)});
    box->ClickView(Press(*box, 30, 28));
  }
  ASSERT_EQ(w.values.size(), 1u);
  EXPECT_EQ(w.values[0].kind, kValue_Changed);
  EXPECT_EQ(w.values[0].value, kOn);
  EXPECT_EQ(w.values[0].old, kNeutral);
  EXPECT_EQ(w.values[0].start, kNeutral);
  EXPECT_EQ(box->GetValue(), kOn);

  // Dragged out and released outside: nothing happens.
  {
    Steps s({P(30, 28), P(300, 200)});
    box->ClickView(Press(*box, 30, 28));
  }
  EXPECT_EQ(w.values.size(), 1u);
  EXPECT_EQ(box->GetValue(), kOn);

  // The same value again neither redraws nor sends.
  w.UpdateAll();
  box->SetValue(kOn);
  CRegion invalid;
  w.GetContextInvalid(invalid);
  EXPECT_TRUE(invalid.IsEmpty());
  EXPECT_EQ(w.values.size(), 1u);
  box->SetValue(kOff);
  w.GetContextInvalid(invalid);
  EXPECT_FALSE(invalid.IsEmpty());
  EXPECT_EQ(w.values.size(), 1u);
}

TEST_F(ControlTest, PressingANonDefaultPushButtonLendsItTheDefaultLook) {
  Dialog w;
  auto* ok = new CPushButton(w, CRectL(200, 150, 280, 170), kView_NoOptions, kBind_Fixed,
                             kAlert_OK.ID(), w.PushButtonFont(), CString("OK"), true, false);
  auto* other = new CPushButton(w, CRectL(100, 150, 180, 170), kView_NoOptions, kBind_Fixed,
                                kAlert_Cancel.ID(), w.PushButtonFont(), CString("Other"), false,
                                false);
  w.Open();
  ASSERT_TRUE(ok->IsDefaultState());
  std::vector<std::pair<bool, bool>> during;
  plat::SetControlTrackStepForTesting([&](plat::Point& where) {
    during.emplace_back(other->IsDefaultState(), ok->IsDefaultState());
    where = P(120, 160);
    return false;
  });
  other->ClickView(Press(*other, 120, 160));
  plat::SetControlTrackStepForTesting(nullptr);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0], std::make_pair(true, false));
  EXPECT_FALSE(other->IsDefaultState());
  EXPECT_TRUE(ok->IsDefaultState());
  ASSERT_EQ(w.commands.size(), 1u);
  EXPECT_EQ(w.commands[0], kAlert_Cancel.ID());
  EXPECT_TRUE(w.values.empty());
}

TEST_F(ControlTest, SystemScrollBarMapsItsRangeAndReportsEachGesture) {
  Dialog w;
  auto* bar = new CScrollBar(w, CRectL(20, 20, 35, 220), kView_NoOptions, kBind_Fixed,
                             kID_Bar.ID(), kSlider_AutoOrient, 0, 0, 100000, 0);
  w.Open();
  ASSERT_TRUE(bar->IsVertical());
  EXPECT_EQ(plat::GetControlMaximum(bar->Control()), 32767);

  // An arrow at the minimum: begin and end only.
  {
    Steps s({P(27, 25)});
    bar->ClickView(Press(*bar, 27, 25));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 7}));

  // One arrow step down: begin, tracking, changed, end.
  w.values.clear();
  {
    Steps s({P(27, 215)});
    bar->ClickView(Press(*bar, 27, 215));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 2, 7}));
  EXPECT_EQ(bar->GetValue(), 1);
  bar->SetValue(0);

  // The thumb dragged from one end to the other.
  const plat::ScrollBarGeometry g = plat::GetScrollBarGeometry(bar->Control());
  const int32_t grabY = g.thumb.top + 5;
  w.values.clear();
  {
    Steps s({P(27, grabY + 60), P(27, grabY + 500), P(27, grabY + 500)});
    bar->ClickView(Press(*bar, 27, grabY));
  }
  EXPECT_EQ(bar->GetValue(), 100000);
  ASSERT_GE(w.values.size(), 4u);
  EXPECT_EQ(w.values.front().kind, 5);
  EXPECT_EQ(w.values[w.values.size() - 2].kind, 2);
  EXPECT_EQ(w.values.back().kind, 7);
  EXPECT_EQ(w.values.back().value, 100000);

  // Dragged away and back to its start: no kind 2.
  bar->SetValue(0);
  w.values.clear();
  {
    Steps s({P(27, grabY + 40), P(27, grabY)});
    bar->ClickView(Press(*bar, 27, grabY));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 6, 7}));
  EXPECT_EQ(bar->GetValue(), 0);
}

TEST(ScrollBarScale, MapsValuesOntoSixteenBits) {
  struct Case {
    double minimum, maximum, value, page;
    int32_t max, scroll, viewSize;
  } cases[] = {
      {0, 100000, 50000, 1000, 32767, 16384, 328},
      {0, 100, 30, 10, 100, 30, 10},
      {5, 5, 5, 3, 0, 0, 0},          // no range
      {0, 10.5, 10.5, 0, 11, 11, 0},  // the ceiling of the span
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CScrollBar::ScrollMax(c.minimum, c.maximum), c.max);
    EXPECT_EQ(CScrollBar::ValueToScroll(c.value, c.minimum, c.maximum), c.scroll);
    EXPECT_EQ(CScrollBar::ScrollPage(c.page, c.minimum, c.maximum), c.viewSize);
  }
  EXPECT_EQ(CScrollBar::ScrollToValue(32767, 0, 100000).Value(), 100000);
  EXPECT_EQ(CScrollBar::ScrollToValue(0, 5, 5).Value(), 5);
}

TEST_F(ControlTest, SizeBoxRidgesAtFullBrightness) {
  Dialog w;
  auto* box = new CSizeBox(w, CRectL(100, 100, 115, 115), kView_NoOptions, kBind_Fixed, CObjID(),
                           false);
  w.Open();
  w.InvalidateAll();
  w.UpdateAll();
  const CRectL v = box->View();
  CPointL offset = box->LocalToPortOffset();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  const auto at = [&](int32_t x, int32_t y) {
    return plat::GetPixelColor(port, static_cast<int16_t>(x + offset.x),
                               static_cast<int16_t>(y + offset.y));
  };
  EXPECT_EQ(at(v.left + 2, v.bottom - 2), 0xD3D3D3u); // 211
  EXPECT_EQ(at(v.left + 3, v.bottom - 2), 0x545454u); // 84
}

TEST_F(ControlTest, ControlStateFollowsThePane) {
  Dialog w;
  // A pane smaller than its inset gives a control of size 0.
  auto* push = new CPushButton(w, CRectL(10, 10, 11, 11), kView_NoOptions, kBind_Fixed,
                               CObjID(), w.PushButtonFont(), CString("x"), false, false);
  push->SetEnclosureView(CRectL(10, 10, 10, 10));
  const plat::CtlRect r = plat::GetControlBounds(push->Control());
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);

  // Enabling an inactive pane leaves the control inactive until activated.
  auto* box = new CCheckButton(w, CRectL(20, 40, 160, 58), kView_NoOptions, kBind_Fixed,
                               CObjID(), w.ControlFont(), CString("c"), kOff, false);
  box->Disable();
  box->Deactivate();
  box->Enable();
  EXPECT_FALSE(plat::IsControlActive(box->Control()));
  box->Activate();
  EXPECT_TRUE(plat::IsControlActive(box->Control()));
  EXPECT_EQ(CSystemControl::OSToControl(box->Control()), box);

  // A control event whose handler data is null is passed on; an exception
  // inside one is reported and counts as handled.
  EXPECT_EQ(CSystemControl::ControlHandlerProc(nullptr, nullptr, nullptr), plat::paramErr);
}

// Layout descriptions reach every control through its registered builder:
// unset sizes are measured, properties read with their defaults.
TEST_F(ControlTest, BuildersMeasureAndBuildFromLayouts) {
  Dialog w;
  w.Open();
  CContext& context = *w.GetContext();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> longs;
    int32_t width, height; // measured; -1: only positive
  };
  const std::vector<Case> cases = {
      {"CScrollBar", {{"slider_orientation", 1}}, 64, 15},
      {"CScrollBar", {{"slider_orientation", 2}}, 15, 64},
      {"CSizeBox", {}, 15, 15},
      {"CCustomButton", {}, 16, 16},
      {"CCustomScrollbar", {{"scrollbar_style", 2}, {"slider_orientation", 2}}, 15, 64},
      {"CPushButton", {{"pad_height", 4}}, -1, -1},
      {"CCheckButton", {}, -1, -1},
      {"CRadioButton", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(c.name));
    ASSERT_NE(builder, nullptr);
    CExpressView view;
    for (const auto& [key, value] : c.longs)
      view.SetLong(key, value);
    view.SetString("button_label", CString("Label"));
    builder->Measure(context, view);
    if (c.width >= 0) {
      EXPECT_EQ(view.MeasuredWidth(), c.width);
      EXPECT_EQ(view.MeasuredHeight(), c.height);
    } else {
      EXPECT_GT(view.MeasuredWidth(), 0);
      EXPECT_GT(view.MeasuredHeight(), 0);
    }
    EXPECT_NE(builder->Build(w, view), nullptr);
  }

  // Properties with their defaults.
  CExpressView push;
  push.SetLong("ok_button", 1);
  push.SetString("button_label", CString("OK"));
  push.MeasuredWidth() = 80;
  push.MeasuredHeight() = 20;
  auto* ok = dynamic_cast<CPushButton*>(
      static_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CPushButton"))->Build(w, push));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->IsOKButton());
  EXPECT_FALSE(ok->IsCancelButton());
  EXPECT_EQ(ok->Title(), CString("OK"));

  CExpressView box;
  box.SetLong("tri_state", 1);
  box.SetLong("button_value", kNeutral);
  box.MeasuredWidth() = 100;
  box.MeasuredHeight() = 18;
  auto* check = new CCheckButton(w, box);
  EXPECT_EQ(check->GetValue(), kNeutral);
  EXPECT_TRUE(check->HasNeutralValue());
  EXPECT_TRUE(check->NoFocusOnClick());
  EXPECT_FALSE(check->IsTabStopView());

  CExpressView bar;
  bar.SetLong("number_maximum", 200);
  bar.SetLong("slider_value", 50);
  bar.MeasuredWidth() = 15;
  bar.MeasuredHeight() = 100;
  auto* scroll = new CScrollBar(w, bar);
  EXPECT_TRUE(scroll->IsVertical());
  EXPECT_EQ(scroll->GetMaximum().Value(), 200);
  EXPECT_EQ(scroll->GetValue().Value(), 50);
  EXPECT_EQ(scroll->GetButtonInc().Value(), 1);
  EXPECT_EQ(scroll->GetPageInc().Value(), 10);

  EXPECT_EQ(dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CSystemButton"))
                ->Build(w, bar),
            nullptr);
}

} // namespace
} // namespace Tarvo
