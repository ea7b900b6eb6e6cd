// Framed panes and their inserts, and switch panes with their cases.
#include <gtest/gtest.h>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/views/CFramePane.h"
#include "framework/views/CSwitchPane.h"

using namespace Tarvo;

namespace {

// Exercises framed panes, the inserts that widen their frames, and switch panes that show one case
// among their children. Each test builds its views under a fresh 200 x 200 context that draws into
// an image. Some views are constructed directly, others measured or built from a layout through
// the builder registered for their class name. Measuring writes sizes and margins back into the
// layout, and a switch pane applies its starting case only when InitializeView runs, after its
// children have been added.
struct FramePaneRoot {
  // Has to stay declared before the context, whose constructor takes it; members are initialized
  // in order of declaration.
  CImage image{kRGBImage, 32, 200, 200};
  CContext context{nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID()};
};

} // namespace

TEST(FramePane, FrameRectsSplitTheSpareRoom) {
  CRectL outer, inner, interior;
  // Thickness 1, inset 4: 2 pixels between bounds and frame, 1 between
  // frame and interior.
  CFramePane::CalcFrameRects(kFrameSolidDark, CRectL(4, 4, 4, 4), CRectL(0, 0, 100, 50), outer,
                             inner, interior);
  // The spare room is 4 - 1 = 3 on each side. It does not halve evenly, and the odd pixel goes
  // outside the frame.
  EXPECT_EQ(outer, CRectL(2, 2, 98, 48));
  EXPECT_EQ(inner, CRectL(3, 3, 97, 47));
  EXPECT_EQ(interior, CRectL(4, 4, 96, 46));
  // An inset below the thickness counts as the thickness.
  CFramePane::CalcFrameRects(kDividerLeftRight, CRectL(0, 5, 0, 0), CRectL(0, 0, 100, 50), outer,
                             inner, interior);
  // Left: inset 0 is raised to the thickness 1, so the frame starts at 0 and the interior at 1.
  // Top: thickness 0 leaves all 5 spare, 3 outside and 2 inside, so outer and inner are both at 3
  // and the interior is at 5.
  EXPECT_EQ(outer, CRectL(0, 3, 100, 50));
  EXPECT_EQ(inner, CRectL(1, 3, 99, 50));
  EXPECT_EQ(interior, CRectL(1, 5, 99, 50));
}

TEST(FramePane, InteriorPartsAndDelta) {
  FramePaneRoot root;
  CFramePane pane(root.context, CRectL(10, 10, 110, 60), CRectL(4, 6, 4, 2), kView_NoOptions, 0,
                  CObjID(), kFrameSolidGray);
  // Expected parts are built from the pane's own bounds, so the test does not depend on their
  // origin.
  const CRectL b = pane.Bounds();
  EXPECT_EQ(pane.Interior(0), CRectL(b.left + 4, b.top + 6, b.right - 4, b.bottom - 2));
  // A part number without a strip of its own gives the whole interior, like 0.
  EXPECT_EQ(pane.Interior(5), pane.Interior(0));
  // The left strip runs the full height and the top strip the full width, so the two overlap in
  // the corner.
  EXPECT_EQ(pane.Interior(2), CRectL(b.left, b.top, b.left + 4, b.bottom));
  EXPECT_EQ(pane.Interior(1), CRectL(b.left, b.top, b.right, b.top + 6));
  EXPECT_EQ(pane.GetInteriorDelta(), CRectL(4, 6, 4, 2));
}

TEST(FramePane, MeasuresFromFrameSizesAndMargins) {
  CPaneBuilderBase* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CFramePane"));
  // Also catches a missing builder, since dynamic_cast of a null pointer is null.
  ASSERT_NE(builder, nullptr);
  FramePaneRoot root;
  CExpressView plain;
  plain.SetLong("frame_size_x", 3);
  // The general size fills in where no axis size is given: the width uses 3 + 3 = 6, the height 7
  // + 7 = 14.
  plain.SetLong("frame_size", 7);
  builder->Measure(root.context, plain);
  EXPECT_EQ(plain.MeasuredWidth(), 6);
  EXPECT_EQ(plain.MeasuredHeight(), 14);
  // The default of -1 tells a margin that Measure wrote from one that is absent.
  EXPECT_EQ(plain.Get_num32("margin_left", -1), 3);
  EXPECT_EQ(plain.Get_num32("margin_bottom", -1), 7);

  CExpressView margin;
  margin.SetLong("frame_style", kFrameSolidDark);
  // A margin set by the layout is respected: no side margin is written, and the measured width
  // counts only the frame, 1 + 1 = 2, not the 9.
  margin.SetLong("margin", 9);
  builder->Measure(root.context, margin);
  EXPECT_EQ(margin.MeasuredWidth(), 2);
  EXPECT_FALSE(margin.Has("margin_left"));

  CExpressView width;
  width.SetLong("frame_style", kFrameSolidDark);
  // Covers left and right only, so those stay unwritten while the top still receives the frame's
  // thickness of 1.
  width.SetLong("margin_width", 9);
  builder->Measure(root.context, width);
  EXPECT_FALSE(width.Has("margin_left"));
  EXPECT_FALSE(width.Has("margin_right"));
  EXPECT_EQ(width.Get_num32("margin_top", -1), 1);
}

TEST(FrameInsert, RaisesItsSideOfTheFrameInset) {
  FramePaneRoot root;
  CExpressView frameView;
  frameView.SetLong("frame_style", kFrameSolidDark);
  frameView.SetLong("frame_size_bottom", 4);
  // Filled in by hand through the returned reference, because no Measure call runs for this
  // layout.
  frameView.MeasuredWidth() = 100;
  frameView.MeasuredHeight() = 80;
  CFramePane frame(root.context, frameView);
  // Only the size key counts here: the solid style does not lift the other sides to its thickness.
  EXPECT_EQ(frame.GetInset(), CRectL(0, 0, 0, 4));
  EXPECT_EQ(frame.Style(), kFrameSolidDark);

  CExpressView insertView;
  insertView.SetString("vertical", CString::FromUTF8("align_bottom"));
  insertView.MeasuredWidth() = 100;
  insertView.MeasuredHeight() = 20;
  // The constructor attaches the insert to its parent and raises the bottom inset from 4 to the
  // insert's height of 20.
  auto* insert = new CFrameInsert(frame, insertView);
  (void)insert;
  EXPECT_EQ(frame.GetInset(), CRectL(0, 0, 0, 20));

  // Already larger than the insert's 20, so it must stay: an insert raises an inset but does not
  // lower it.
  frame.SetInset(CRectL(0, 0, 0, 30));
  new CFrameInsert(frame, insertView);
  EXPECT_EQ(frame.GetInset().bottom, 30);

  CExpressView leftView;
  leftView.SetString("horizontal", CString::FromUTF8("align_left"));
  // For a side insert the width counts, not the height: the left inset becomes 12 and the bottom
  // keeps its 30.
  leftView.MeasuredWidth() = 12;
  leftView.MeasuredHeight() = 5;
  new CFrameInsert(frame, leftView);
  EXPECT_EQ(frame.GetInset(), CRectL(12, 0, 0, 30));
  EXPECT_EQ(CFrameInsert::LayoutSide(CExpressView()), kSide_Top);

  // Another parent: nothing changes, nothing fails.
  CPane plain(root.context, CRectL(0, 0, 50, 50), kView_NoOptions, 0, CObjID());
  // The insert still joins the plain pane as a child; only the inset step drops out.
  new CFrameInsert(plain, insertView);
  EXPECT_EQ(plain.ChildCount(), 1);
}

TEST(SwitchPane, ShowsOneCaseAtATime) {
  FramePaneRoot root;
  CSwitchPane sw(root.context, CRectL(0, 0, 100, 100), kView_NoOptions, 0, CObjID(), CObjID(99));
  // Added ahead of the cases to show that case indices skip other children: a is 1 and b is 2.
  auto* plain = new CPane(sw, CRectL(0, 0, 10, 10), kView_NoOptions, 0, CObjID(1));
  auto* a = new CCasePane(sw, CRectL(0, 0, 10, 10), kView_NoOptions, 0, CObjID(2),
                          CString::FromUTF8("A"));
  auto* b = new CCasePane(sw, CRectL(0, 0, 10, 10), kView_NoOptions, 0, CObjID(3),
                          CString::FromUTF8("B"));
  sw.InitializeView();
  // "case_id" 99 names no case: none is shown.
  EXPECT_FALSE(a->IsShown());
  EXPECT_FALSE(b->IsShown());
  // Indices start at 1, which leaves 0 free to mean that no case is shown.
  EXPECT_EQ(sw.GetCaseIndex(), 0u);
  EXPECT_EQ(sw.GetCaseID(), kID_NULL);

  sw.SetCaseIndex(2);
  EXPECT_TRUE(b->IsShown());
  EXPECT_FALSE(a->IsShown());
  EXPECT_TRUE(plain->IsShown()); // not a case: left alone
  EXPECT_EQ(sw.GetCaseID(), CObjID(3));
  EXPECT_EQ(sw.GetCasePane(), b);
  EXPECT_EQ(sw.GetCaseIndex(), 2u);
  EXPECT_EQ(sw.GetCaseCount(), 2u);
  // Positions outside 1 to the case count, 0 included, answer null.
  EXPECT_EQ(sw.GetCaseByPosition(5), nullptr);
  EXPECT_EQ(sw.GetCaseByPosition(0), nullptr);
  EXPECT_EQ(sw.CaseIndexToID(1), CObjID(2));
  EXPECT_EQ(sw.GetCaseByIndex(1)->Title().UTF8String(), "A");

  sw.SetCaseID(kID_NULL);
  EXPECT_FALSE(a->IsShown());
  EXPECT_FALSE(b->IsShown());

  // Two cases of one ID: both shown, the first one's index answered.
  b->ID(CObjID(2));
  sw.SetCaseID(CObjID(2));
  EXPECT_TRUE(a->IsShown());
  EXPECT_TRUE(b->IsShown());
  EXPECT_EQ(sw.CaseIDToIndex(CObjID(2)), 1u);
  // Index 0 hides every case, including both that share the ID.
  sw.SetCaseIndex(0);
  EXPECT_FALSE(a->IsShown());
  EXPECT_FALSE(b->IsShown());
}

TEST(SwitchPane, BuildsFromALayout) {
  FramePaneRoot root;
  CExpressView view;
  // Matches the "view_id" given to the case below; this link selects the starting case.
  view.SetLong("case_id", 5);
  view.MeasuredWidth() = 50;
  view.MeasuredHeight() = 50;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CSwitchPane"));
  ASSERT_NE(builder, nullptr);
  auto* sw = static_cast<CSwitchPane*>(builder->Build(root.context, view));
  CExpressView caseView;
  caseView.SetLong("view_id", 5);
  // The title resolves to the text after the equals sign.
  caseView.SetString("title", CString::FromUTF8("$$$/Tests/Case/Title=Options"));
  auto* caseBuilder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CCasePane"));
  ASSERT_NE(caseBuilder, nullptr);
  auto* c = static_cast<CCasePane*>(caseBuilder->Build(*sw, caseView));
  EXPECT_EQ(c->Title().UTF8String(), "Options");
  // Hidden beforehand, so that being shown afterwards proves InitializeView selected it.
  c->Hide();
  sw->InitializeView();
  EXPECT_TRUE(c->IsShown());
  EXPECT_EQ(sw->GetCaseIndex(), 1u);
}
