// Help tips of views: the list, the lookup by kind, the tip and help text
// under the pointer, and the tips a layout description gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CPane.h"
#include "framework/views/CTip.h"

using namespace Tarvo;

namespace {

std::string Text(const CTip* tip) { return tip != nullptr ? tip->Text().UTF8String() : "-"; }

struct ViewTipTree {
  CImage image{kRGBImage, 32, 200, 200};
  CContext context{nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID()};
  ViewTipTree() { context.Activate(); }
  ~ViewTipTree() { CView::ClearMouseView(); }
  void Move(int32_t x, int32_t y) {
    context.MouseInView(CMouseState({x, y}, CKeyboardMod(), CSystemTime(1)));
  }
};

} // namespace

TEST(ViewTips, FindTipTakesTheNewestOfTheKindElseTheOldestFallback) {
  ViewTipTree t;
  CPane pane(t.context, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID());
  pane.PrependTip(nullptr);
  EXPECT_EQ(pane.Tips(), nullptr);
  // Added oldest first; the list is newest first: 0 "new", 2 "off", 0 "old".
  pane.AddTip(CString("old"), 0);
  pane.AddTip(CString("off"), 2);
  pane.AddTipRect(CString("new"), CRectL(1, 1, 5, 5), 0);
  pane.AddTip(CString("able"), 1);
  pane.AddTip(CString("able too"), 1);
  struct Case {
    uint32_t kind, fallback;
    const char* found;
  } cases[] = {
      {1, 0, "able too"}, {2, 0, "off"}, {3, 0, "old"}, {11, 10, "-"}, {10, 2, "off"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(pane.FindTip(c.kind, c.fallback)), c.found) << c.kind << "/" << c.fallback;
  EXPECT_EQ(pane.FindTip(3, 0)->Rect(), CRectL());
  EXPECT_EQ(pane.FindTip(7, 0)->View(), &pane);

  // Without a rectangle of its own a tip covers the view rectangle.
  CRectL r;
  pane.CalcTipRect(*pane.FindTip(1, 0), r);
  EXPECT_EQ(r, CRectL(0, 0, 10, 10));

  pane.DeleteAllTips();
  EXPECT_EQ(pane.Tips(), nullptr);
  EXPECT_EQ(pane.FindTip(0, 0), nullptr);
}

TEST(ViewTips, ThePointerNamesTheTipAndHelpTextOfTheViewOrItsEnclosure) {
  ViewTipTree t;
  CPane outer(t.context, CRectL(0, 0, 100, 100), kView_NoOptions, kBind_Fixed, CObjID());
  CPane tipped(outer, CRectL(10, 10, 40, 40), kView_NoOptions, kBind_Fixed, CObjID());
  CPane bare(outer, CRectL(50, 10, 80, 40), kView_NoOptions, kBind_Fixed, CObjID());
  outer.AddTip(CString("outer"), 0);
  outer.AddTip(CString("outer help"), 10);
  tipped.AddTip(CString("on"), 1);
  tipped.AddTip(CString("off"), 2);
  tipped.AddTip(CString("help off"), 12);

  t.Move(20, 20);
  EXPECT_EQ(Text(CTip::CurrentTip()), "on");
  EXPECT_EQ(Text(CTip::CurrentHelpText()), "outer help"); // no help while able: the parent's
  t.Move(60, 20);
  EXPECT_EQ(CView::GetMouseView(), &bare);
  EXPECT_EQ(Text(CTip::CurrentTip()), "outer");
  EXPECT_EQ(Text(CTip::CurrentHelpText()), "outer help");

  tipped.Disable();
  t.Move(20, 20);
  EXPECT_EQ(Text(CTip::CurrentTip()), "off");
  EXPECT_EQ(Text(CTip::CurrentHelpText()), "help off");

  // Over the context, which has no tips and no parent, nothing is current.
  t.Move(150, 150);
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
  EXPECT_EQ(CTip::CurrentHelpText(), nullptr);

  // Leaving the tree clears them too.
  t.Move(20, 20);
  ASSERT_NE(CTip::CurrentTip(), nullptr);
  CView::ClearMouseView();
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
  EXPECT_EQ(CTip::CurrentHelpText(), nullptr);
}

TEST(ViewTips, AViewThatGoesTakesItsCurrentTipAlong) {
  ViewTipTree t;
  auto* pane = new CPane(t.context, CRectL(10, 10, 40, 40), kView_NoOptions, kBind_Fixed, CObjID());
  pane->AddTip(CString("tip"), 0);
  pane->AddTip(CString("help"), 10);
  t.Move(20, 20);
  ASSERT_EQ(Text(CTip::CurrentTip()), "tip");
  pane->Hide();
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
  EXPECT_EQ(CTip::CurrentHelpText(), nullptr);

  pane->Show();
  t.Move(20, 20);
  ASSERT_EQ(Text(CTip::CurrentHelpText()), "help");
  // Setting the current tip by hand, then destroying the view.
  CView::SetViewTip(pane->FindTip(0, 0));
  delete pane;
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
  EXPECT_EQ(CTip::CurrentHelpText(), nullptr);
  EXPECT_EQ(CView::GetMouseView(), nullptr);
}

TEST(ViewTips, ADescriptionGivesEachKindItsTipWithThePlatformFormFirst) {
  ViewTipTree t;
  CExpressView d;
  d.SetString("view_tip", CString("plain"));
  d.SetString("view_tip_mac", CString("platform"));
  d.SetString("view_tip_disabled", CString("disabled"));
  d.SetString("view_help_enabled", CString("help enabled"));
  d.SetString("view_help", CString(""));
  d.MeasuredWidth() = 20;
  d.MeasuredHeight() = 10;
  CPane pane(t.context, d);
  EXPECT_EQ(Text(pane.FindTip(0, 99)), "platform");
  EXPECT_EQ(Text(pane.FindTip(1, 99)), "-");
  EXPECT_EQ(Text(pane.FindTip(2, 99)), "disabled");
  EXPECT_EQ(Text(pane.FindTip(11, 99)), "help enabled");
  ASSERT_NE(pane.FindTip(10, 99), nullptr); // an empty text is asked from the view later
  EXPECT_TRUE(pane.FindTip(10, 99)->Text().IsEmpty());
  EXPECT_EQ(pane.FindTip(12, 99), nullptr);

  // The constructor with its own geometry reads them too.
  CPane placed(t.context, d, CRectL(0, 0, 5, 5), kView_NoOptions, kBind_Fixed, CObjID());
  EXPECT_EQ(Text(placed.FindTip(2, 99)), "disabled");
  EXPECT_EQ(placed.View(), CRectL(0, 0, 5, 5));
}
