//===- framework/tests/TextIconButtonTests.cpp - Text, icon, drop-down buttons, menu pop-ups ===//
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CMenuPopup.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Checks how buttons, drop-downs, menu pop-ups and fly-outs measure themselves, choose their icons
// and open their menus. Most tests put the control into this host window, while those that count
// drawing calls use a context over an image. A probe menu stands in for a real one: a click on the
// control reaches its Popup, which notes the anchor point and fractions and then runs a hook, so a
// test can look at the control while its menu is up or make the menu fail. Probe menus live on the
// stack and are destroyed before the host, so tests that set one take it off the control at the
// end.
class TextIconButtonHost : public testing::DialogHost {
public:
  TextIconButtonHost() : DialogHost(CRectL(100, 100, 500, 400)) {}
};

class BrightProcess : public CProcess {
public:
  // Public so that a test can change it between cases while the process object stays the same.
  double brightness = 1.0;
  double GetBrightness() const override { return brightness; }
};

/// A menu that records where it would open and runs a hook instead of
/// showing itself.
class TextIconButtonProbeMenu : public CMenu {
public:
  TextIconButtonProbeMenu()
      : CMenu(CString("Probe"), CMenuID(16300),
              CItemFlags(kItemFlag_NoUpdate | kItemFlag_Enabled | kItemFlag_EnabledByDefault)) {}
  void Popup(CMessenger* receiver, const CPointL& click, double fx, double fy,
             long (*)(double)) override {
    // Counted before the hook runs, so an opening whose hook throws is counted too.
    ++opened;
    this->receiver = receiver;
    where = click;
    fractions = {fx, fy};
    // An empty hook is skipped, since calling an empty std::function would throw.
    if (during)
      during();
  }
  int opened = 0;
  CMessenger* receiver = nullptr;
  CPointL where;
  std::pair<double, double> fractions;
  std::function<void()> during;
};

// Builds a mouse-down at p, given in the control's local coordinates. The contextual flag only
// changes which mouse button the click reports.
CMouseClick TextIconButtonClickAt(const CPointL& p, bool contextual = false) {
  return CMouseClick(p, CKeyboardMod(), CSystemTime(1),
                     contextual ? kID_ContextButton.ID() : kID_PrimaryButton.ID(),
                     kMsg_MouseDown.ID());
}

// Sets just the measured size; passing kUndefinedLong for a side leaves that side for a builder's
// Measure to fill in.
CExpressView TextIconButtonLayout(int32_t width, int32_t height) {
  CExpressView v;
  v.MeasuredWidth() = width;
  v.MeasuredHeight() = height;
  return v;
}

using ButtonTest = testing::WindowTest;

TEST_F(ButtonTest, AButtonGrowsByItsStyleCushionAndMeasuresFaceAndInterior) {
  TextIconButtonHost w;
  for (EButtonStyle style : {kButtonStyle_Default, kButtonStyle_Disclosure, kButtonStyle_Tool}) {
    const CRectL frame(20, 20, 60, 44), c = CButtonGraphic::StyleCushion(style);
    auto* b =
        new CButton(w, frame, kView_NoOptions, kBind_Fixed, CObjID(), style, kPushButton, kOff);
    // The frame is 40 by 24, and the button adds the cushion of its style on every side, so its
    // bounds are larger than the rectangle passed in.
    EXPECT_EQ(b->Bounds().Width(), frame.Width() + c.left + c.right) << style;
    EXPECT_EQ(b->Bounds().Height(), frame.Height() + c.top + c.bottom) << style;
    const CRectL cu = b->Graphic()->Cushion(), o = b->Graphic()->Outset();
    // The minimum size is the default interior plus cushion and outset on both sides of each axis.
    EXPECT_EQ(
        b->GetMinSize(),
        CPointL(b->Graphic()->DefaultInteriorWidth() + cu.left + cu.right + o.left + o.right,
                b->Graphic()->DefaultInteriorHeight() + cu.top + cu.bottom + o.top + o.bottom))
        << style;
    EXPECT_EQ(b->GetDefaultSize(), b->GetMinSize());
  }
}

// A button whose frame is no larger than its cushion paints only what lies
// behind it and never reaches DrawInterior.
TEST_F(ButtonTest, AFaceWithoutRoomDrawsOnlyTheBackground) {
  class Probe : public CButton {
  public:
    using CButton::CButton;
    int interiors = 0;
    void DrawInterior(const CRegion&, const CRectL&) override { ++interiors; }
  };
  CImage image(kRGBImage, 32, 80, 40);
  CContext context(nullptr, image, CRectL(0, 0, 80, 40), kView_NoOptions, CObjID());
  context.Activate();
  auto* roomy = new Probe(context, CRectL(2, 2, 40, 30), kView_NoOptions, kBind_Fixed, CObjID(),
                          kButtonStyle_Default, kPushButton, kOff);
  // The frame is empty, so the bounds consist of the cushion alone and leave no room for a face.
  auto* cramped = new Probe(context, CRectL(50, 2, 50, 2), kView_NoOptions, kBind_Fixed, CObjID(),
                            kButtonStyle_Disclosure, kPushButton, kOff);
  const CRectL c = cramped->Graphic()->Cushion();
  // Checks the precondition of the test: if the bounds were wider than the cushion, a missing
  // DrawInterior call would prove something else.
  ASSERT_LE(cramped->Bounds().Width(), c.left + c.right);
  context.InvalidateAll();
  context.UpdateAll();
  EXPECT_EQ(roomy->interiors, 1);
  EXPECT_EQ(cramped->interiors, 0);
}

TEST_F(ButtonTest, TheBuilderMeasuresOnlyWhatTheLayoutLeavesOut) {
  TextIconButtonHost w;
  // Builders are looked up by class name. The cast gives access to Measure and yields null if the
  // builder is of another kind.
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CIconButton"));
  ASSERT_NE(builder, nullptr);
  std::unique_ptr<CButtonGraphic> face(CButtonGraphic::MakeStyle(kButtonStyle_Tool));
  const CRectL o = face->Outset();
  // The wanted sizes hold interior and outset but no cushion, because the button adds that itself
  // when it is constructed. Width and height are settled separately: 50 by undefined keeps 50 and
  // measures only the height.
  struct Case {
    int32_t width, height, wantWidth, wantHeight;
  } cases[] = {
      {kUndefinedLong, kUndefinedLong, face->DefaultInteriorWidth() + o.left + o.right,
       face->DefaultInteriorHeight() + o.top + o.bottom},
      {50, kUndefinedLong, 50, face->DefaultInteriorHeight() + o.top + o.bottom},
      {kUndefinedLong, 30, face->DefaultInteriorWidth() + o.left + o.right, 30},
      {50, 30, 50, 30},
  };
  for (const Case& c : cases) {
    CExpressView v = TextIconButtonLayout(c.width, c.height);
    v.SetLong("button_style", kButtonStyle_Tool);
    builder->Measure(*w.GetContext(), v);
    EXPECT_EQ(v.MeasuredWidth(), c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(v.MeasuredHeight(), c.wantHeight) << c.width << "x" << c.height;
  }
  CExpressView interior = TextIconButtonLayout(kUndefinedLong, kUndefinedLong);
  interior.SetLong("button_style", kButtonStyle_Tool);
  // An explicit interior width replaces the default one, and the outset is still added to it.
  interior.SetLong("interior_width", 40);
  builder->Measure(*w.GetContext(), interior);
  EXPECT_EQ(interior.MeasuredWidth(), 40 + o.left + o.right);
}

TEST_F(ButtonTest, DarkIconSetsAreUsedOnlyBelowTheBrightnessThreshold) {
  BrightProcess process;
  TextIconButtonHost w;
  const CIconSet normal = CDrawTools::IconSet(IconSet_Plus);
  const CIconSet dark = CDrawTools::IconSet(IconSet_Minus);
  // Both sets must have content and must differ, or the comparisons below could pass with the
  // wrong set chosen.
  ASSERT_NE(normal.Width(), 0);
  ASSERT_NE(dark.Width(), 0);
  auto* b = new CIconButton(w, CRectL(10, 10, 40, 40), kView_NoOptions, kBind_Fixed, CObjID(),
                            normal, CPointL(), kButtonStyle_Default, kPushButton, kOff);
  struct Case {
    double brightness;
    // The cases at 0.46 and 0.47 enclose the threshold: the first takes the dark set, the second
    // the normal one. The last case is dark enough at 0.1 but has no dark set, so the normal one
    // is used.
    bool withDark;
    bool wantDark;
  } cases[] = {{0.46, true, true}, {0.47, true, false}, {0.9, true, false}, {0.1, false, false}};
  // Two sets count as the same when their normal state uses the same pixmap.
  const auto same = [](const CIconSet& a, const CIconSet& b) {
    return a.ButtonState(kButtonNormal).Pixmap() == b.ButtonState(kButtonNormal).Pixmap();
  };
  ASSERT_FALSE(same(normal, dark));
  for (const Case& c : cases) {
    process.brightness = c.brightness;
    // An empty set takes away the dark set left by the case before.
    b->SetIconDBG(c.withDark ? dark : CIconSet(), false);
    EXPECT_TRUE(same(b->GetBestIconSet(), c.wantDark ? dark : normal)) << c.brightness;
  }
}

// The drop-down -----------------------------------------------------------------

CExpressView DropLayout(int32_t width, int32_t height) {
  CExpressView v = TextIconButtonLayout(width, height);
  v.SetLong("button_style", kButtonStyle_None);
  return v;
}

TEST_F(ButtonTest, ADropDownOpensItsMenuBelowAndIsPressedOnlyWhileItIsUp) {
  TextIconButtonHost w;
  CExpressView v = DropLayout(30, 20);
  v.Metrics().left = 10;
  v.Metrics().top = 10;
  auto* b = new CIconButtonDropDown(w, v);
  w.Open();
  TextIconButtonProbeMenu menu;
  b->SetMenu(&menu);
  const CRectL r = b->Bounds();
  // Lights the button first, so that the check after the click shows the rollover being cleared
  // and not merely never set.
  b->MouseEnter(CMouseState(CPointL(r.left + 2, r.top + 2), CKeyboardMod(), CSystemTime(1)));
  unsigned long during = 0;
  // Runs inside Popup, the only moment when the pressed state can be seen, as Click has cleared it
  // by the time it returns.
  menu.during = [&] { b->GetState(during); };
  b->Click(TextIconButtonClickAt(CPointL(r.left + 2, r.top + 2)));
  EXPECT_EQ(menu.opened, 1);
  EXPECT_EQ(menu.receiver, static_cast<CMessenger*>(b));
  // The default anchor is the bottom-left corner. It is converted because the menu receives global
  // coordinates while the bounds are local.
  CPointL anchor(r.left, r.bottom);
  b->LocalToGlobal(anchor);
  EXPECT_EQ(menu.where, anchor);
  EXPECT_EQ(menu.fractions, std::make_pair(0.0, 0.0));
  EXPECT_TRUE(during & kButtonFlag_Pressed);
  EXPECT_EQ(b->State() & (kButtonFlag_Pressed | kButtonFlag_Rollover), 0u)
      << "unpressed and un-lit once the menu is down";

  // A contextual click opens it too; a right-aligned anchor and menu.
  b->SetPosition(1, 1, 1, 0);
  b->ClickContextual(TextIconButtonClickAt(CPointL(r.left + 2, r.top + 2), true));
  EXPECT_EQ(menu.opened, 2);
  CPointL right(r.right, r.bottom);
  b->LocalToGlobal(right);
  EXPECT_EQ(menu.where, right);
  EXPECT_EQ(menu.fractions, std::make_pair(1.0, 0.0));

  // A menu that throws leaves the button unpressed and un-lit.
  b->MouseEnter(CMouseState(CPointL(r.left + 2, r.top + 2), CKeyboardMod(), CSystemTime(1)));
  menu.during = [] { throw std::runtime_error("menu failed"); };
  // The exception still reaches the caller, but the button resets its state on the way out.
  EXPECT_THROW(b->Click(TextIconButtonClickAt(CPointL(r.left + 2, r.top + 2))), std::runtime_error);
  EXPECT_EQ(b->State() & (kButtonFlag_Pressed | kButtonFlag_Rollover), 0u);
  // The menu is declared after the host and so is destroyed first; the button must not keep a
  // pointer to it.
  b->SetMenu(nullptr);
}

TEST_F(ButtonTest, ADropDownWithoutAMenuIgnoresClicksButStillLights) {
  TextIconButtonHost w;
  CExpressView v = DropLayout(30, 20);
  auto* b = new CIconButtonDropDown(w, v);
  w.Open();
  TextIconButtonProbeMenu menu; // never set
  const CRectL r = b->Bounds();
  b->Click(TextIconButtonClickAt(CPointL(r.left + 2, r.top + 2)));
  b->ClickContextual(TextIconButtonClickAt(CPointL(r.left + 2, r.top + 2), true));
  EXPECT_EQ(b->State() & kButtonFlag_Pressed, 0u);
  EXPECT_EQ(menu.opened, 0);
  b->MouseEnter(CMouseState(CPointL(r.left + 2, r.top + 2), CKeyboardMod(), CSystemTime(1)));
  // Rollover follows the mouse alone and needs no menu, unlike the pressed state.
  EXPECT_TRUE(b->State() & kButtonFlag_Rollover);
  b->MouseLeave();
  EXPECT_FALSE(b->State() & kButtonFlag_Rollover);
}

// Square or tall content shows only the large arrow; wide content the icon
// and the medium arrow.
TEST_F(ButtonTest, ADropDownDrawsItsIconOnlyWhenItsContentIsWide) {
  class Probe : public CIconButtonDropDown {
  public:
    using CIconButtonDropDown::CIconButtonDropDown;
    // Mutable because the overridden lookup is const. The count shows whether the icon was drawn,
    // since only the wide layout asks for the icon set.
    mutable int iconLookups = 0;
    const CIconSet& GetBestIconSet() const override {
      ++iconLookups;
      return CIconButtonDropDown::GetBestIconSet();
    }
  };
  CImage image(kRGBImage, 32, 80, 40);
  CContext context(nullptr, image, CRectL(0, 0, 80, 40), kView_NoOptions, CObjID());
  context.Activate();
  CExpressView v = DropLayout(30, 20);
  auto* b = new Probe(context, v);
  // Calls DrawInterior directly with a chosen content rectangle, so the button's real size plays
  // no part.
  b->DrawInterior(CRegion(b->Bounds()), CRectL(0, 0, 20, 20));
  EXPECT_EQ(b->iconLookups, 0);
  b->DrawInterior(CRegion(b->Bounds()), CRectL(0, 0, 20, 30));
  EXPECT_EQ(b->iconLookups, 0);
  // One pixel wider than tall is enough: at 20 by 20 the icon is left out, at 21 by 20 it is
  // looked up once.
  b->DrawInterior(CRegion(b->Bounds()), CRectL(0, 0, 21, 20));
  EXPECT_EQ(b->iconLookups, 1);
  // Compares addresses, so ArrowSet has to return the shared sets themselves and not copies.
  EXPECT_EQ(&b->ArrowSet(false), &CDrawTools::IconSet(IconSet_PopupDnArrowLg));
  EXPECT_EQ(&b->ArrowSet(true), &CDrawTools::IconSet(IconSet_PopupDnArrowMd));
}

// Menu pop-ups and fly-outs -----------------------------------------------------------

TEST_F(ButtonTest, AMenuPopupOpensAtItsFractionsAndRestoresItsStateOnEveryExit) {
  TextIconButtonHost w;
  CExpressView v = TextIconButtonLayout(40, 18);
  v.Metrics().left = 30;
  v.Metrics().top = 40;
  auto* p = new CMenuPopup(w, v);
  w.Open();
  TextIconButtonProbeMenu menu;
  p->SetMenu(&menu);
  const CRectL r = p->Bounds();
  unsigned long during = 0;
  menu.during = [&] { p->GetState(during); };
  p->MouseEnter(CMouseState(CPointL(r.left + 1, r.top + 1), CKeyboardMod(), CSystemTime(1)));
  p->Click(TextIconButtonClickAt(CPointL(r.left + 1, r.top + 1)));
  CPointL bottomLeft(r.left, r.bottom);
  p->LocalToGlobal(bottomLeft);
  EXPECT_EQ(menu.where, bottomLeft) << "the menu's top-left goes to the pane's bottom-left";
  EXPECT_EQ(menu.fractions, std::make_pair(0.0, 0.0));
  EXPECT_EQ(menu.receiver, static_cast<CMessenger*>(p));
  // Compared as a whole, so no other state bit may be set while the menu is up.
  EXPECT_EQ(during, kMenuPopup_Pressed | kMenuPopup_Rollover);
  EXPECT_EQ(p->State(), 0u) << "the rollover waits for the next mouse move";

  CExpressView right = TextIconButtonLayout(40, 18);
  // Positions come from the layout as strings, and "1" and "1.0" both give 1.0. The first moves
  // the anchor to the pane's right edge, the second picks the menu's right edge. The vertical
  // positions keep their defaults, so the menu still hangs from the pane's bottom.
  right.SetString("popup_pos_x", CString("1"));
  right.SetString("menu_pos_x", CString("1.0"));
  auto* q = new CMenuPopup(w, right);
  q->SetMenu(&menu);
  q->Click(TextIconButtonClickAt(CPointL(q->Bounds().left + 1, q->Bounds().top + 1)));
  CPointL bottomRight(q->Bounds().right, q->Bounds().bottom);
  q->LocalToGlobal(bottomRight);
  EXPECT_EQ(menu.where, bottomRight);
  EXPECT_EQ(menu.fractions, std::make_pair(1.0, 0.0)) << "right edges aligned";

  menu.during = [] { throw std::runtime_error("menu failed"); };
  p->MouseEnter(CMouseState(CPointL(r.left + 1, r.top + 1), CKeyboardMod(), CSystemTime(1)));
  EXPECT_THROW(p->Click(TextIconButtonClickAt(CPointL(r.left + 1, r.top + 1))), std::runtime_error);
  // Pressed and rollover are both gone although the menu threw, just as after a normal return.
  EXPECT_EQ(p->State(), 0u);

  // Inactive or disabled panes open nothing.
  menu.during = nullptr;
  // The count is 3 by now, the throwing opening included; comparing with a saved value keeps the
  // check independent of the clicks above.
  const int before = menu.opened;
  p->Disable();
  p->Click(TextIconButtonClickAt(CPointL(r.left + 1, r.top + 1)));
  EXPECT_EQ(menu.opened, before);
  // Both pop-ups share the one menu, so both have to let go of it before it is destroyed.
  p->SetMenu(nullptr);
  q->SetMenu(nullptr);
}

TEST_F(ButtonTest, AFlyoutWithoutAMenuDrawsDisabledAndIgnoresClicks) {
  TextIconButtonHost w;
  CExpressView v = TextIconButtonLayout(15, 15);
  auto* f = new CFlyoutPopup(w, v);
  w.Open();
  EXPECT_EQ(f->GetMinSize(), CPointL(15, 15));
  // The state is derived from the menu: without one the fly-out is disabled, and setting one makes
  // it normal at once, with no call to enable it.
  EXPECT_EQ(f->FlyoutState(), kButtonDisabled);
  f->Click(TextIconButtonClickAt(CPointL(f->Bounds().left + 1, f->Bounds().top + 1)));
  // The ignored click leaves no pressed bit behind.
  EXPECT_EQ(f->State(), 0u);
  TextIconButtonProbeMenu menu;
  f->SetMenu(&menu);
  EXPECT_EQ(f->FlyoutState(), kButtonNormal);
  f->MouseEnter(CMouseState(CPointL(1, 1), CKeyboardMod(), CSystemTime(1)));
  EXPECT_EQ(f->FlyoutState(), kButtonRollover);
  f->SetMenu(nullptr);

  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CFlyoutPopup"));
  ASSERT_NE(builder, nullptr);
  // With both sides undefined the builder falls back to 15 by 15, the same as the fly-out's
  // minimum size.
  CExpressView measured = TextIconButtonLayout(kUndefinedLong, kUndefinedLong);
  builder->Measure(*w.GetContext(), measured);
  EXPECT_EQ(measured.MeasuredWidth(), 15);
  EXPECT_EQ(measured.MeasuredHeight(), 15);
}

} // namespace
} // namespace Tarvo
