// Scroll panes and scrollers, scale panes, group panes and grid panes.
#include <gtest/gtest.h>

#include <vector>

#include "framework/controls/CButtonControl.h"
#include "framework/controls/CGroupPane.h"
#include "framework/controls/CScalePane.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CScrollPane.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"

using namespace Tarvo;

namespace {

/// Hears what climbs out of the view tree.
struct ScrollPaneListener : CMessenger {
  // Copies of the messages whose value is an ID, which is how a group pane reports its choice.
  // Copies are kept because a message lasts just for the call.
  std::vector<CValMsg<CObjID>> stations;
  int others = 0;
  // Answers true for other value types too, so the climb ends here whether or not the message was
  // recorded.
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* m = dynamic_cast<const CValMsg<CObjID>*>(&msg))
      stations.push_back(*m);
    return true;
  }
  // Counts the messages without a value, such as scroll messages that no view on the way took.
  bool HandleOther(const CMessage&) override {
    ++others;
    return true;
  }
};

// The order of the members matters: the context is given the listener and the image, so both must
// be built before it and destroyed after it.
struct ScrollPaneRoot {
  ScrollPaneListener listener;
  CImage image{kRGBImage, 32, 400, 300};
  CContext context{&listener, image, CRectL(0, 0, 400, 300), kView_NoOptions, CObjID()};
};

// Scrollable on both axes, the usual binding here; the scale pane tests also use one axis alone.
constexpr uint32_t kScroll = kBind_XScrollable | kBind_YScrollable;
const CObjID kPaneID(0x5043);

CRectL ScrollPaneFrame(const CView* v) { return v->EnclosureView(); }
/// The size of a view's bounds, wherever scrolling has put them.
CPointL Extent(const CView* v) { return {v->Bounds().Width(), v->Bounds().Height()}; }

// A drawn-bar scroller (thickness 15, overlap 0) of 200 x 100 at the
// context's origin, with its scroll pane filling the scroll area.
struct ScrollerFixture {
  // The root comes first because the constructor creates the scroller inside its context. The
  // scroller and the pane are plain pointers to views in that tree.
  ScrollPaneRoot root;
  CScroller* scroller;
  CScrollPane* pane = nullptr;
  explicit ScrollerFixture(uint32_t attributes, CRectL gaps = CRectL())
      : scroller(new CScroller(root.context, CRectL(0, 0, 200, 100), kView_NoOptions, kBind_Fixed,
                               CObjID(1), gaps, attributes, kFrameEmpty, kScrollbarStyle_Kelvra)) {}
  // Takes the scroller's own scroll area as the pane's frame, so the pane starts out exactly
  // between the bars. Width and height are the size of the content.
  CScrollPane& AddPane(int32_t width, int32_t height) {
    pane = new CScrollPane(*scroller, scroller->Interior(0), kView_NoOptions, kScroll, width,
                           height, kPaneID);
    return *pane;
  }
  // The getter returns the control interface, and the cast leads from there to the view that has a
  // frame. A missing bar stays null through the cast, which the tests rely on.
  CView* XBar() const { return dynamic_cast<CView*>(scroller->GetScrollBarX()); }
  CView* YBar() const { return dynamic_cast<CView*>(scroller->GetScrollBarY()); }
};

// A key press without modifiers, given by key code and character code.
CKeyboardMessage ScrollPaneKey(uint32_t code, uint32_t ch) {
  return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(code, ch), CKeyboardMod(), false);
}

} // namespace

TEST(Scroller, ControlsAndScrollAreaFollowTheAttributes) {
  struct Case {
    uint32_t attributes;
    bool x, y, box, filler;
    CRectL xBar, yBar, area;
  };
  // With bars 15 thick in a frame of 200 x 100, the inner edges lie at 200 - 15 = 185 and 100 - 15
  // = 85; these two numbers make up all the frames below.
  const Case cases[] = {
      // Both bars without the size box still get one, as a corner filler.
      {kScroller_XBar | kScroller_YBar,
       true,
       true,
       true,
       true,
       {0, 85, 185, 100},
       {185, 0, 200, 85},
       {0, 0, 185, 85}},
      {kScroller_AllControls,
       true,
       true,
       true,
       false,
       {0, 85, 185, 100},
       {185, 0, 200, 85},
       {0, 0, 185, 85}},
      // Alone, a bar runs to the interior's end.
      {kScroller_XBar, true, false, false, false, {0, 85, 200, 100}, {}, {0, 0, 200, 85}},
      {kScroller_YBar, false, true, false, false, {}, {185, 0, 200, 100}, {0, 0, 185, 100}},
      {kScroller_XBar | kScroller_SizeBox,
       true,
       false,
       true,
       false,
       {0, 85, 185, 100},
       {},
       {0, 0, 200, 85}},
      {kScroller_NoControls, false, false, false, false, {}, {}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ScrollerFixture f(c.attributes);
    // Asserted rather than expected, because the frames below are read through these pointers.
    ASSERT_EQ(f.XBar() != nullptr, c.x);
    ASSERT_EQ(f.YBar() != nullptr, c.y);
    ASSERT_EQ(f.scroller->GetSizeBox() != nullptr, c.box);
    if (c.x) {
      EXPECT_EQ(ScrollPaneFrame(f.XBar()), c.xBar);
    }
    if (c.y) {
      EXPECT_EQ(ScrollPaneFrame(f.YBar()), c.yBar);
    }
    if (c.box) {
      EXPECT_EQ(ScrollPaneFrame(f.scroller->GetSizeBox()), CRectL(185, 85, 200, 100));
      EXPECT_EQ(f.scroller->GetSizeBox()->Filler(), c.filler);
    }
    // A size box beside a lone horizontal bar shortens the bar to 185 but not the scroll area,
    // which keeps its full width of 200, since the box lies in the strip the bar already takes.
    EXPECT_EQ(f.scroller->Interior(0), c.area);
  }
}

TEST(Scroller, GapsShortenTheBarsAndNameTheirInteriors) {
  // Gaps are given as left, top, right and bottom. The horizontal bar runs from 20 to 185 - 30 =
  // 155, the vertical one from 10 to 85 - 5 = 80. Interiors 5 to 8 are the freed pieces in the
  // same order, for a layout to put other views in.
  ScrollerFixture f(kScroller_AllControls, CRectL(20, 10, 30, 5));
  EXPECT_EQ(ScrollPaneFrame(f.XBar()), CRectL(20, 85, 155, 100));
  EXPECT_EQ(ScrollPaneFrame(f.YBar()), CRectL(185, 10, 200, 80));
  EXPECT_EQ(f.scroller->Interior(5), CRectL(0, 85, 20, 100));
  EXPECT_EQ(f.scroller->Interior(6), CRectL(185, 0, 200, 10));
  EXPECT_EQ(f.scroller->Interior(7), CRectL(155, 85, 185, 100));
  EXPECT_EQ(f.scroller->Interior(8), CRectL(185, 80, 200, 85));

  // Without a corner the gap is measured from the interior's end: 200 - 30 = 170.
  ScrollerFixture lone(kScroller_XBar, CRectL(0, 0, 30, 0));
  EXPECT_EQ(lone.scroller->Interior(7), CRectL(170, 85, 200, 100)); // no corner to skip
}

TEST(Scroller, BarsFollowThePaneAndAWheelOrKeyMovesBoth) {
  ScrollerFixture f(kScroller_AllControls);
  // Content of 400 x 300 in a scroll area of 185 x 85, so both axes have room to scroll.
  CScrollPane& pane = f.AddPane(400, 300);
  EXPECT_EQ(f.scroller->ScrollPaneID(), kPaneID);
  EXPECT_EQ(f.scroller->GetScrollPane(), &pane);
  CScrollbarControl* x = f.scroller->GetScrollBarX();
  CScrollbarControl* y = f.scroller->GetScrollBarY();
  // The maximum is the largest scroll position, content less visible part, and not the content
  // size itself.
  EXPECT_EQ(x->GetMaximum().Value(), 400 - 185);
  EXPECT_EQ(y->GetMaximum().Value(), 300 - 85);
  EXPECT_EQ(y->GetPage().Value(), 85);
  // A page step is the visible length less one line of 16, so one line stays in sight after
  // paging: 85 - 16 = 69.
  EXPECT_EQ(y->GetPageInc().Value(), 85 - 16);
  EXPECT_EQ(x->GetButtonInc().Value(), 16);

  // A bar's value is rounded to the nearest pixel.
  f.scroller->HandleValue(CValMsg<CNumber>(f.XBar(), kID_ScrollerXBar, kValue_Tracking, 2.5));
  // 2.5 goes up to 3. The value left here also shows below that paging down leaves the horizontal
  // position alone.
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(3, 0));

  // The key is acted on and yet the answer is false, so the return value doesn't tell whether
  // anything scrolled.
  EXPECT_FALSE(f.scroller->HandleKeyboard(ScrollPaneKey(121, 12))); // Page Down
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(3, 69));
  EXPECT_EQ(y->GetValue().Value(), 69);
  f.scroller->HandleKeyboard(ScrollPaneKey(116, 11)); // Page Up
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(3, 0));
  f.scroller->HandleKeyboard(ScrollPaneKey(119, 4)); // End
  // End goes to the maximum on both axes, which happens to be the same number: 400 - 185 and 300 -
  // 85 are both 215. Home likewise resets both.
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(215, 215));
  EXPECT_EQ(x->GetValue().Value(), 215);
  f.scroller->HandleKeyboard(ScrollPaneKey(115, 1)); // Home
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(0, 0));

  // A wheel turn toward the user scrolls down by a line, with bit 0x40 by
  // a page; axis 3 moves both.
  EXPECT_TRUE(f.scroller->HandleScrollWheelMoved(-2, 2, CKeyboardMod()));
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(0, 32));
  EXPECT_EQ(y->GetValue().Value(), 32);
  EXPECT_TRUE(f.scroller->HandleScrollWheelMoved(-1, 3, CKeyboardMod(0x40)));
  // A page across is 185 - 16 = 169 and a page down is 69, added to the 32 already scrolled: 101.
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(169, 101));
  EXPECT_EQ(x->GetValue().Value(), 169);

  // The pane's own scrolling moves the bars through its scroll message.
  pane.ScrollTo(CPointL(10, 20), true, false);
  // This is the way back: the pane moved first and the bars take its position. If they didn't, the
  // next step on a bar would start from an old value.
  EXPECT_EQ(x->GetValue().Value(), 10);
  EXPECT_EQ(y->GetValue().Value(), 20);
}

TEST(Scroller, MessagesAndKeysWithoutTheirPartsChangeNothing) {
  // Only a horizontal bar, although the content is far taller than the view, so the vertical keys
  // have something they could wrongly scroll.
  ScrollerFixture f(kScroller_XBar);
  CScrollPane& pane = f.AddPane(400, 300);
  f.scroller->PageDown();
  f.scroller->HandleKeyboard(ScrollPaneKey(116, 11));
  EXPECT_EQ(pane.GetScrollPosition(), CPointL(0, 0)); // no vertical bar

  // Another pane's scroll message passes on up and moves no bar.
  CScrollPane stranger(f.root.context, CRectL(0, 200, 50, 250), kView_NoOptions, kScroll, 100, 100,
                       CObjID(7));
  // Set away from 0 first, so that a bar wrongly reset or moved by the foreign message would show.
  f.scroller->GetScrollBarX()->SetValue(5);
  const CScrollMessage foreign(&stranger, CObjID(7), {1, 0}, {50, 0}, {50, 0}, {50, 50});
  // Compared as a difference, because messages sent while the scene was set up may have reached
  // the listener already.
  const int before = f.root.listener.others;
  EXPECT_TRUE(f.scroller->ReceiveOther(foreign));
  EXPECT_EQ(f.root.listener.others, before + 1);
  EXPECT_EQ(f.scroller->GetScrollBarX()->GetValue().Value(), 5);

  // Without a pane the wheel is not taken and the bars are emptied.
  ScrollerFixture empty(kScroller_AllControls);
  // False leaves the wheel free for another view to take.
  EXPECT_FALSE(empty.scroller->HandleScrollWheelMoved(1, 2, CKeyboardMod()));
  EXPECT_EQ(empty.scroller->GetScrollBarY()->GetMaximum().Value(), 0);
}

TEST(Scroller, AutoHideGivesAnIdleBarsRoomToThePane) {
  ScrollerFixture f(kScroller_AllControls | kScroller_AutoHideScrollBars);
  // The content is exactly as wide as the area beside the vertical bar, so the horizontal range is
  // 185 - 185 = 0 and its bar hides.
  CScrollPane& pane = f.AddPane(185, 300); // nothing to scroll across
  EXPECT_FALSE(f.XBar()->IsShown());
  EXPECT_EQ(f.scroller->State() & CScroller::kXBarHidden, CScroller::kXBarHidden);
  // The pane takes over the hidden bar's strip and grows from 85 to 100 in height; the vertical
  // bar below grows with it.
  EXPECT_EQ(ScrollPaneFrame(&pane), CRectL(0, 0, 185, 100));
  EXPECT_EQ(ScrollPaneFrame(f.YBar()), CRectL(185, 0, 200, 100));
  EXPECT_TRUE(f.scroller->GetSizeBox()->IsShown());

  // Wider content brings the bar back and takes the room again.
  pane.SetViewBounds(CRectL(0, 0, 500, 300), CPointL(0, 0), 0, 0, NoRound, false);
  EXPECT_TRUE(f.XBar()->IsShown());
  EXPECT_EQ(f.scroller->State() & CScroller::kXBarHidden, 0u);
  // Showing the bar again has to shrink the pane as well, or the bar would cover its last 15 rows.
  EXPECT_EQ(ScrollPaneFrame(&pane), CRectL(0, 0, 185, 85));
  EXPECT_EQ(ScrollPaneFrame(f.YBar()), CRectL(185, 0, 200, 85));
  EXPECT_EQ(f.scroller->GetScrollBarX()->GetMaximum().Value(), 500 - 185);

  // The size box goes only when both bars are idle.
  pane.SetViewBounds(CRectL(0, 0, 185, 85), CPointL(0, 0), 0, 0, NoRound, false);
  // Content of 185 x 85 fits even with both bars in place, so neither axis has a range left.
  EXPECT_FALSE(f.XBar()->IsShown());
  EXPECT_FALSE(f.YBar()->IsShown());
  EXPECT_FALSE(f.scroller->GetSizeBox()->IsShown());
}

TEST(Scroller, SystemBarsOverlapTheFrameByThePlatformsOverlap) {
  // In a window, so that the platform's bars exist; the well frame gives
  // the interior a one-pixel ring at least.
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI platform";
  CWindow window(nullptr, kWin_Document, CFlags<unsigned long>(kWin_NoFeatures),
                 CWindowState(kWinState_Normal, CRectL(100, 100, 400, 300)), CObjID(), false);
  window.BuildWindow();
  auto* scroller = new CScroller(window, CRectL(0, 0, 200, 100), kView_NoOptions, kBind_Fixed,
                                 CObjID(1), CRectL(), kScroller_AllControls | kScroller_WellFrame,
                                 kFrameEmpty, kScrollbarStyle_Default);
  EXPECT_EQ(scroller->Style(), kFrameScrollerWell);
  const int32_t t = CScrollBar::DefaultThickness(), o = CScrollBar::DefaultOverlap();
  EXPECT_EQ(CScroller::DefaultBarThickness(kScrollbarStyle_Default), t);
  EXPECT_EQ(CScroller::DefaultBarOverlap(static_cast<EScrollbarStyle>(9)), o);
  CRectL i;
  // The qualified call goes past CScroller's own areas to the frame's interior, the rectangle the
  // bars are laid out in. Asking the scroller would give the area already reduced by the bars.
  scroller->CFramePane::GetInterior(i, 0);
  ASSERT_NE(dynamic_cast<CScrollBar*>(scroller->GetScrollBarY()), nullptr);
  // The bar is pushed out by the overlap at the top and right so that it covers the frame's ring.
  // With a thickness of 16 and an overlap of 1 it would end 14 above the interior's bottom. With
  // no overlap the formula comes down to the plain layout of the drawn bars.
  EXPECT_EQ(dynamic_cast<CView*>(scroller->GetScrollBarY())->EnclosureView(),
            CRectL(i.right - t + o, i.top - o, i.right + o, i.bottom - t + 2 * o));
  // The area loses just thickness less overlap on each axis, because the overlapping part of a bar
  // lies on the frame.
  EXPECT_EQ(scroller->Interior(0), CRectL(i.left, i.top, i.right - (t - o), i.bottom - (t - o)));
  auto* pane = new CScrollPane(*scroller, scroller->Interior(0), kView_NoOptions, kScroll, 500, 500,
                               kPaneID);
  // 40.4 goes down to 40, the other direction from the 2.5 tried with the drawn bars.
  scroller->HandleValue(CValMsg<CNumber>(dynamic_cast<CView*>(scroller->GetScrollBarY()),
                                         kID_ScrollerYBar, kValue_Tracking, 40.4));
  EXPECT_EQ(pane->GetScrollPosition(), CPointL(0, 40));
  window.DestructWindow();
}

TEST(Scroller, MeasuresBarsFramesAndMargins) {
  // Builders are looked up by class name and returned as a general type, so the cast also catches
  // a builder of another kind.
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CScroller"));
  ASSERT_NE(builder, nullptr);
  ScrollPaneRoot root;
  struct Case {
    std::vector<std::pair<const char*, int32_t>> keys;
    int32_t width, height, marginRight, marginBottom;
  };
  // Each bar asks for a least length of 64 along its own axis. Without the vertical bar the height
  // falls to the horizontal bar's thickness, 15, and the right margin to 0. With a frame of 3 and
  // a left gap of 10, the width is 64 + 10 + 2 * 3 = 80, the height 64 + 2 * 3 = 70, and each
  // margin 15 + 3 = 18.
  const Case cases[] = {
      {{{"scrollbar_style", 2}}, 64, 64, 15, 15},
      {{{"scrollbar_style", 2}, {"scroller_vertical_bar", 0}}, 64, 15, 0, 15},
      {{{"scrollbar_style", 3}, {"scroller_attributes", 4}}, 15, 15, 0, 0},
      {{{"scrollbar_style", 2}, {"frame_size", 3}, {"scroller_gap_left", 10}}, 80, 70, 18, 18},
      // Well frame: style 0 becomes the scroller well and its width counts.
      {{{"scrollbar_style", 2}, {"scroller_well_frame", 1}},
       64 + 2 * CFrameGraphic::FrameSize(kFrameScrollerWell).left,
       64 + 2 * CFrameGraphic::FrameSize(kFrameScrollerWell).top,
       15 + CFrameGraphic::FrameSize(kFrameScrollerWell).right,
       15 + CFrameGraphic::FrameSize(kFrameScrollerWell).bottom},
  };
  for (const Case& c : cases) {
    // A fresh view for each case, since Measure writes its sizes and margins back into the view
    // that holds the keys.
    CExpressView view;
    for (const auto& [key, value] : c.keys)
      view.SetLong(key, value);
    builder->Measure(root.context, view);
    EXPECT_EQ(view.MeasuredWidth(), c.width);
    EXPECT_EQ(view.MeasuredHeight(), c.height);
    // The default of -1 tells a margin that was never written from one that was written as 0.
    EXPECT_EQ(view.Get_num32("margin_right", -1), c.marginRight);
    EXPECT_EQ(view.Get_num32("margin_bottom", -1), c.marginBottom);
  }
}

TEST(Scroller, BuildsFromALayoutWithItsPane) {
  ScrollPaneRoot root;
  CExpressView outer;
  // This style has thinner bars of 11: the area of a 120 x 80 scroller is 120 - 11 = 109 by 80 -
  // 11 = 69.
  outer.SetLong("scrollbar_style", 3);
  outer.MeasuredWidth() = 120;
  outer.MeasuredHeight() = 80;
  auto* scrollerBuilder =
      dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CScroller"));
  auto* paneBuilder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CScrollPane"));
  ASSERT_NE(paneBuilder, nullptr);
  CPane* scroller = scrollerBuilder->Build(root.context, outer);
  auto* s = dynamic_cast<CScroller*>(scroller);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Interior(0), CRectL(0, 0, 109, 69));
  CExpressView inner;
  inner.SetLong("view_id", 99);
  inner.SetLong("view_binding", kScroll);
  inner.SetLong("view_bounds_width", 300);
  inner.SetLong("view_bounds_height", 69);
  inner.MeasuredWidth() = 109;
  inner.MeasuredHeight() = 69;
  // Building the pane inside the scroller is enough to join them; no further call passes the ID or
  // sets the bars.
  paneBuilder->Build(*s, inner);
  EXPECT_EQ(s->ScrollPaneID(), CObjID(99));
  EXPECT_EQ(s->GetScrollBarX()->GetMaximum().Value(), 300 - 109);
  // The content is as high as the pane, 69, so the vertical bar has nothing to scroll.
  EXPECT_EQ(s->GetScrollBarY()->GetMaximum().Value(), 0);
}

// Scale panes ------------------------------------------------------------------

namespace {

// Counts the calls of the hook that follows a scale change. The override doesn't call the
// inherited one.
struct CountingScale : CScalePane {
  using CScalePane::CScalePane;
  void PostSetScale() override { ++posts; }
  int posts = 0;
};

// Uses one scale for both axes and 72 for both resolutions, so the resolutions cancel out and
// local sizes are simply base sizes times the scale.
CountingScale* MakeScale(CView& parent, const CRectL& frame, const CRectL& base, double scale,
                         uint32_t binding = kScroll) {
  return new CountingScale(parent, frame, kView_NoOptions, binding, base, {scale, scale}, {72, 72},
                           {72, 72}, CObjID());
}

} // namespace

TEST(ScalePane, FitScaleFollowsTheNarrowerSide) {
  const CScaleXY same{72, 72};
  // Across 100 / 200 = 0.5 and down 100 / 100 = 1; the smaller wins, since the larger would cut
  // the content off.
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 100, 100}, {0, 0, 200, 100}, same, same, 0),
                   0.5);
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 400, 100}, {0, 0, 200, 100}, same, same, 0),
                   1.0);
  // The margin of 10 comes off both sides, 120 - 20 = 100, which makes this the first case again.
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 120, 120}, {0, 0, 200, 100}, same, same, 10),
                   0.5);
  // A base of 300 dpi shown at 72 dpi fills the view at 300/72 of the
  // fitting scale.
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 72, 72}, {0, 0, 300, 300}, {300, 300}, same, 0),
                   1.0);
}

TEST(ScalePane, FittingNoContentKeepsTheNaturalScale) {
  const CScaleXY same{72, 72};
  // One empty side is enough for the fallback. The width alone would have given 0.5, but no ratio
  // can be formed from a height of 0.
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 100, 100}, {0, 0, 200, 0}, same, same, 0), 1.0);
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 100, 100}, {0, 0, 0, 0}, same, same, 0), 1.0);
  // A resolution of 0 is caught in the same way, instead of running through a division into the
  // scale.
  EXPECT_DOUBLE_EQ(CScalePane::CalcFitScale({0, 0, 100, 100}, {0, 0, 10, 10}, {0, 72}, same, 0),
                   1.0);
  ScrollPaneRoot root;
  auto* pane = new CScalePane(root.context, {0, 0, 100, 100}, kView_NoOptions, kScroll,
                              {0, 0, 0, 0}, {1, 1}, {72, 72}, {72, 72}, CObjID());
  pane->FitInViewOn();
  EXPECT_DOUBLE_EQ(pane->Scale().x, 1.0);
  EXPECT_EQ(Extent(pane), CPointL(0, 0));
}

TEST(ScalePane, ScaleQueriesAndFitting) {
  ScrollPaneRoot root;
  CountingScale* pane = MakeScale(root.context, {0, 0, 100, 100}, {0, 0, 200, 100}, 1.0);
  EXPECT_DOUBLE_EQ(pane->XScaleOf(0), 1.0);
  // A length is turned into the scale at which the base would have that length: 100 / 200 across,
  // and 300 / 100 down in the next line. A length of 0 gives 1.0 and not 0.
  EXPECT_DOUBLE_EQ(pane->XScaleOf(100), 0.5);
  EXPECT_DOUBLE_EQ(pane->YScaleOf(300), 3.0);
  // Picks between the two axes for the same length: 100 / 200 = 0.5 across and 100 / 100 = 1.0
  // down.
  EXPECT_DOUBLE_EQ(pane->MaxScaleOf(100), 1.0);
  EXPECT_DOUBLE_EQ(pane->MinScaleOf(100), 0.5);
  EXPECT_EQ(Extent(pane), CPointL(200, 100));

  pane->FitInViewOn();
  EXPECT_TRUE(pane->IsFitInView());
  // The base of 200 x 100 fits a view of 100 x 100 at 0.5, so it fills the width and leaves half
  // the height empty.
  EXPECT_DOUBLE_EQ(pane->Scale().x, 0.5);
  EXPECT_EQ(Extent(pane), CPointL(100, 50));
  // While fitting, a resize refits and a caller's scale is ignored.
  pane->ChangeEnclosureView(CRectL(0, 0, 100, 0));
  EXPECT_DOUBLE_EQ(pane->Scale().x, 1.0);
  const CScaleXY three{3, 3};
  // Fitting owns the scale while it is on; a caller who wants a scale of their own must turn it
  // off first.
  pane->SetScale(nullptr, &three, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
  EXPECT_DOUBLE_EQ(pane->Scale().x, 1.0);
  // The scale to go on with is passed in rather than an earlier one restored: 200 * 3 = 600 and
  // 100 * 3 = 300.
  pane->FitInViewOff(three);
  EXPECT_FALSE(pane->IsFitInView());
  EXPECT_EQ(Extent(pane), CPointL(600, 300));

  CountingScale* empty = MakeScale(root.context, {0, 0, 10, 10}, {0, 0, 0, 0}, 1.0);
  // With an empty base there is nothing to divide by, so the queries answer 1.0.
  EXPECT_DOUBLE_EQ(empty->XScaleOf(50), 1.0);
  EXPECT_DOUBLE_EQ(empty->YScaleOf(50), 1.0);
}

TEST(ScalePane, UnchangedScaleOnlyCallsTheHookAndAnchorsAreClamped) {
  ScrollPaneRoot root;
  CountingScale* pane = MakeScale(root.context, {0, 0, 100, 100}, {0, 0, 400, 400}, 1.0);
  pane->ScrollTo(CPointL(30, 40), false, false);
  const CScaleXY one{1, 1};
  // Setting the scale already in use still calls the hook once, but leaves the scroll position
  // alone instead of centring anew.
  pane->SetScale(nullptr, &one, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
  EXPECT_EQ(pane->posts, 1);
  EXPECT_EQ(pane->GetScrollPosition(), CPointL(30, 40));

  // Doubling around the view's centre (80, 90) keeps it at the centre.
  const CScaleXY two{2, 2};
  pane->SetScale(nullptr, &two, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
  EXPECT_EQ(pane->posts, 2);
  EXPECT_EQ(Extent(pane), CPointL(800, 800));
  // The centre was at 30 + 50 = 80 and 40 + 50 = 90. Doubled, it lies at 160 and 180, and taking
  // off half the view, 50, gives 110 and 130.
  EXPECT_EQ(pane->GetScrollPosition(), CPointL(110, 130));

  // An anchor past the base lands on its last column and row (399), which
  // the view's right and bottom edges then reach.
  const CPointL far(1000, 1000);
  pane->SetScale(nullptr, &one, nullptr, nullptr, &far, 1.0, 1.0, NoRound);
  // The fractions of 1.0 put the anchor at the far edges of the view, so the position is 399 - 100
  // = 299 on both axes.
  EXPECT_EQ(pane->GetScrollPosition(), CPointL(299, 299));
  // At scale 1 with equal resolutions, a local distance from the bounds' origin is the same
  // distance in the base, wherever the pane is scrolled.
  EXPECT_EQ(pane->LocalToBase(pane->Bounds().TopLeft() + CPointL(200, 100), NoRound),
            CPointL(200, 100));
}

TEST(ScalePane, ScaleToFitWithoutEnlargingAndAFixedAxis) {
  ScrollPaneRoot root;
  CountingScale* pane = MakeScale(root.context, {0, 0, 200, 200}, {0, 0, 50, 50}, 0.5);
  // The fitting scale is 200 / 50 = 4.0, and the argument true limits it to the natural size. It
  // still enlarges from 0.5 to 1.0, so the limit is on the result and not on the direction.
  pane->ScaleToFitInView(true); // would be 4.0: back to 1.0
  EXPECT_DOUBLE_EQ(pane->Scale().x, 1.0);
  EXPECT_EQ(Extent(pane), CPointL(50, 50));
  const int posts = pane->posts;
  pane->ScaleToFitInView(true); // at 1.0 already
  EXPECT_DOUBLE_EQ(pane->Scale().x, 1.0);
  // As with SetScale, the hook runs although the scale stays the same.
  EXPECT_EQ(pane->posts, posts + 1);
  pane->ScaleToFitInView(false);
  EXPECT_DOUBLE_EQ(pane->Scale().x, 4.0);

  // Scrollable across only: the height keeps its bounds and the base
  // follows them.
  CountingScale* row =
      MakeScale(root.context, {0, 0, 100, 60}, {0, 0, 300, 10}, 1.0, kBind_XScrollable);
  // Asks for 2 on both axes, but just the scrollable one can take it: 300 * 2 = 600.
  const CScaleXY two{2, 2};
  row->SetScale(nullptr, &two, nullptr, nullptr, nullptr, 0.5, 0.5, NoRound);
  EXPECT_EQ(Extent(row), CPointL(600, 60));
  // The height is fixed at the view's 60 and its scale stays 1.0, so the base must grow from 10 to
  // 60 to agree with it.
  EXPECT_EQ(row->BaseRect(), CRectL(0, 0, 300, 60));
  EXPECT_DOUBLE_EQ(row->Scale().y, 1.0);

  CRectL base, local;
  // At scale 4 the local range 10 to 20 is 2.5 to 5 in the base. The result is whole base pixels
  // around it, 1 to 6, and local is that same rectangle times 4, so it contains the one asked for
  // and its edges fall on pixel borders.
  pane->LocalFit(CRectL(10, 10, 20, 20), base, local);
  EXPECT_EQ(base, CRectL(1, 1, 6, 6));
  EXPECT_EQ(local, CRectL(4, 4, 24, 24));
}

TEST(ScalePane, BuildsAtTheLayoutsScale) {
  ScrollPaneRoot root;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CScalePane"));
  ASSERT_NE(builder, nullptr);
  CExpressView view;
  view.SetLong("view_binding", kScroll);
  view.SetLong("view_bounds_width", 300);
  view.SetLong("view_bounds_height", 150);
  view.SetString("scale", CString("0.5"));
  // Sets the base resolution across alone; the one down stays at its default of 72, which is why
  // the two axes come out differently below.
  view.SetLong("base_resolution_x", 300);
  view.SetLong("local_resolution", 150);
  view.MeasuredWidth() = 50;
  view.MeasuredHeight() = 50;
  auto* pane = dynamic_cast<CScalePane*>(builder->Build(root.context, view));
  ASSERT_NE(pane, nullptr);
  // The height works out as 156.25 and is cut to whole pixels.
  EXPECT_EQ(pane->Bounds(), CRectL(0, 0, 75, 156)); // 300 * .5 * 150/300; 150 * .5 * 150/72
  EXPECT_EQ(pane->BaseRect(), CRectL(0, 0, 300, 150));
  // The effective scale includes the resolutions, 0.5 * 150 / 300, while Scale would give the
  // layout's 0.5.
  EXPECT_DOUBLE_EQ(pane->EffectiveScale().x, 0.25);
}

// Group and grid panes ---------------------------------------------------------

namespace {

// A minimal button that is a view and a control at once, so the group can find it among its
// children and set its value.
class Radio : public CPane, public CButtonControl {
public:
  Radio(CView& parent, int32_t top, CObjID id, EButtonKind kind = kRadioButton)
      : CPane(parent, CRectL(0, top, 50, top + 10), kView_Target | kView_Bullseye, kBind_Fixed, id),
        CButtonControl(kind) {}
  // Both bases deal in IDs; sending them to CMessenger gives the button one identity, whichever
  // base it is asked through.
  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  // Just sends the command and leaves fValue alone. A button that is on after a press was
  // therefore turned on by the group.
  bool SimulatePress() override {
    SendCommand(CCommandMessage(this, ID()));
    return true;
  }
  EButtonValue GetValue() const override { return fValue; }
  void SetValue(EButtonValue v) override { fValue = v; }

private:
  EButtonValue fValue = kOff;
};

} // namespace

TEST(GroupPane, RadioButtonsFormOneChoice) {
  ScrollPaneRoot root;
  auto* group = new CGroupPane(root.context, CRectL(0, 0, 100, 100), CRectL(), kView_NoOptions,
                               kBind_Fixed, CObjID(50), kFrameEmpty);
  auto* a = new Radio(*group, 0, CObjID(1));
  auto* check = new Radio(*group, 10, CObjID(2), kCheckButton);
  auto* b = new Radio(*group, 20, CObjID(3));
  // Turned on before anything is pressed: the group must still report no station, since a check
  // button isn't part of the choice.
  check->SetOn();

  EXPECT_EQ(group->GetStation(), CObjID());
  b->SimulatePress();
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(group->GetStation(), CObjID(3));
  ASSERT_EQ(root.listener.stations.size(), 1u);
  // The message carries the group's ID, not the button's; the chosen button is in the value.
  EXPECT_EQ(root.listener.stations[0].ID(), CObjID(50));
  EXPECT_EQ(root.listener.stations[0].Kind(), kValue_Changed);
  EXPECT_EQ(root.listener.stations[0].value, CObjID(3));
  // The first choice has no predecessor, so the old value is an empty ID.
  EXPECT_EQ(root.listener.stations[0].oldValue, CObjID());

  b->SimulatePress(); // already on: nothing new
  EXPECT_EQ(root.listener.stations.size(), 1u);
  a->SimulatePress();
  EXPECT_TRUE(a->IsOn());
  EXPECT_FALSE(b->IsOn());
  ASSERT_EQ(root.listener.stations.size(), 2u);
  EXPECT_EQ(root.listener.stations[1].oldValue, CObjID(3));
  EXPECT_TRUE(check->IsOn()); // not a radio button

  group->SetStation(CObjID(3));
  EXPECT_EQ(group->GetStation(), CObjID(3));
  // No button has this ID, so the radio buttons all go off and the station is empty.
  group->SetStation(CObjID(77));
  EXPECT_FALSE(a->IsOn());
  EXPECT_FALSE(b->IsOn());
  EXPECT_EQ(group->GetStation(), CObjID());
  EXPECT_EQ(root.listener.stations.size(), 2u); // setting sends nothing
}

TEST(GroupPane, KeyboardStopsWrapAcrossAllButtons) {
  ScrollPaneRoot root;
  auto* group = new CGroupPane(root.context, CRectL(0, 0, 100, 100), CRectL(), kView_NoOptions,
                               kBind_Fixed, CObjID(50), kFrameEmpty);
  auto* a = new Radio(*group, 0, CObjID(1));
  // A pane that can be a target but is no button. The walk from the first button has to step over
  // it to reach the check button.
  new CPane(*group, CRectL(0, 10, 10, 20), kView_Target | kView_Bullseye, kBind_Fixed, CObjID(9));
  auto* check = new Radio(*group, 20, CObjID(2), kCheckButton);
  auto* b = new Radio(*group, 30, CObjID(3));
  EXPECT_EQ(group->FirstButtonStop(), a);
  EXPECT_EQ(group->LastButtonStop(), b);
  // Check buttons are stops too, although they take no part in the group's choice.
  EXPECT_EQ(group->NextButtonStop(a, true), check);
  EXPECT_EQ(group->NextButtonStop(b, true), a);
  EXPECT_EQ(group->NextButtonStop(a, false), b);
  // With no button to start from, going backward begins at the end.
  EXPECT_EQ(group->NextButtonStop(nullptr, false), b);
  // A group that can't be a target offers no stops at all, even from a button inside it.
  group->SetCanTarget(false);
  EXPECT_EQ(group->FirstButtonStop(), nullptr);
  EXPECT_EQ(group->NextButtonStop(a, true), nullptr);
}

TEST(GridPane, CellsAndMeasure) {
  ScrollPaneRoot root;
  CExpressView view;
  // Three columns and two rows of 20 x 10 cells with spacings of 2 and 3, starting at (5, 6).
  auto* grid = new CGridPane(root.context, view, CPointL(3, 2), CPointL(20, 10), CPointL(2, 3),
                             CRectL(5, 6, 0, 0));
  struct Case {
    uint32_t kind;
    CRectL cell;
  };
  // Cells are counted along the rows, so the column is kind % 3 and the row kind / 3, with steps
  // of 20 + 2 = 22 and 10 + 3 = 13. Cell 4 is in column 1 and row 1: 5 + 22 = 27 and 6 + 13 = 19.
  const Case cases[] = {{0, {5, 6, 25, 16}},
                        {2, {49, 6, 69, 16}},
                        {4, {27, 19, 47, 29}},
                        {7, {27, 32, 47, 42}}}; // past the last cell: below the grid
  for (const Case& c : cases)
    EXPECT_EQ(grid->Interior(c.kind), c.cell) << c.kind;

  auto* none = new CGridPane(root.context, view, CPointL(0, 2), CPointL(20, 10), CPointL(),
                             CRectL(5, 6, 0, 0));
  // No columns means no valid division into row and column, so the answer is an empty rectangle at
  // the grid's start.
  EXPECT_EQ(none->Interior(3), CRectL(5, 6, 5, 6));

  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CGridPane"));
  ASSERT_NE(builder, nullptr);
  CExpressView plain;
  plain.SetLong("frame_size_x", 4);
  builder->Measure(root.context, plain);
  // Without cell keys the grid measures 1 x 1, and the frame size across adds 4 on both sides: 2 *
  // 4 + 1 = 9.
  EXPECT_EQ(plain.MeasuredWidth(), 9);
  EXPECT_EQ(plain.MeasuredHeight(), 1);
  CExpressView sized;
  sized.SetLong("cell_count_x", 3);
  sized.SetLong("cell_size", 20);
  sized.SetLong("cell_spacing", 2);
  sized.Metrics().cushion = 1;
  builder->Measure(root.context, sized);
  // Three cells and the two spacings between them make 3 * 20 + 2 * 2 = 64, plus a cushion of 1 on
  // both sides. The single row has no spacing: 20 + 2 = 22.
  EXPECT_EQ(sized.MeasuredWidth(), 66);
  EXPECT_EQ(sized.MeasuredHeight(), 22);
}
