//===- framework/tests/TabEnclosureTests.cpp - Panes that hold a stack ----===//
//
// Enclosure panes in a dialog: their size and window as the docking code
// sees them, the builder's defaults, the stack they own (re-snapped on
// every resize, deleted before their other children) and the notifications
// that change nothing.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "framework/docking/CTabEnclosurePane.h"
#include "framework/docking/CTabStack.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CBuilders.h"
#include "platform/port/PlatPort.h"

namespace Tarvo {
namespace {

using TabEnclosureTest = testing::WindowTest;

/// An enclosure whose stack the test sets, as a subclass's constructor does.
class TestEnclosure : public CTabEnclosurePane {
public:
  TestEnclosure(CView& parent, const CRectL& frame)
      : CTabEnclosurePane(parent, frame, kView_NoOptions, kBind_Sizeable, CObjID(40), 2) {}
  using CTabEnclosurePane::SetStack;
};

/// A stack that counts its snaps and records, when deleted, how many
/// children its enclosure still had.
class CountingStack : public CTabStack {
public:
  CountingStack(CTabEnclosurePane& enclosure, int& deleted, int& childrenAtDelete)
      : CTabStack(enclosure, enclosure.Bounds(), CFlags<unsigned long>(),
                  static_cast<unsigned long>(enclosure.EnclosureIndex())),
        fDeleted(deleted), fChildren(childrenAtDelete), fEnclosure(enclosure) {}
  ~CountingStack() override {
    ++fDeleted;
    fChildren = fEnclosure.ChildCount();
  }
  void SnapDocks() override { ++snaps; }
  int snaps = 0;

private:
  int& fDeleted;
  int& fChildren;
  CTabEnclosurePane& fEnclosure;
};

TEST_F(TabEnclosureTest, AnEnclosurePaneIsTheRoomOfItsStack) {
  testing::DialogHost w(CRectL(100, 100, 500, 400));
  auto* pane = new TestEnclosure(w, CRectL(10, 0, 216, 300));
  w.Open();
  const CTabEnclosure& enclosure = *pane;
  EXPECT_EQ(enclosure.EnclosureSize(), CPointL(206, 300));
  EXPECT_EQ(enclosure.GetStackParent(), pane);
  EXPECT_EQ(enclosure.GetStackWindow(), &w);
  EXPECT_EQ(enclosure.EnclosureIndex(), 2);
  EXPECT_EQ(enclosure.GetHub(), nullptr);
  EXPECT_EQ(enclosure.GetStack(), nullptr);
  EXPECT_TRUE(pane->IsTargetView());

  // Without a stack it adjusts and draws like any pane, in the workspace
  // brush.
  pane->SetEnclosureView(CRectL(10, 0, 226, 280));
  EXPECT_EQ(enclosure.EnclosureSize(), CPointL(216, 280));
  w.InvalidateAll();
  w.UpdateAll();
  const CPointL at = CPointL(50, 50) + pane->LocalToPortOffset();
  EXPECT_EQ(plat::GetPixelColor(pane->GetPort()->GetOSPort(), static_cast<int16_t>(at.x),
                                static_cast<int16_t>(at.y)),
            0xAAAAAAu);
}

TEST_F(TabEnclosureTest, ThePaneResnapsItsStackAndDeletesItFirst) {
  int deleted = 0, childrenAtDelete = -1;
  {
    testing::DialogHost w(CRectL(100, 100, 500, 400));
    auto* pane = new TestEnclosure(w, CRectL(0, 0, 206, 300));
    new CPane(*pane, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID(41));
    auto* stack = new CountingStack(*pane, deleted, childrenAtDelete);
    pane->SetStack(stack);
    w.Open();
    EXPECT_EQ(pane->GetStack(), stack);
    EXPECT_EQ(stack->GetParent(), pane);
    EXPECT_EQ(stack->Enclosure(), pane);

    // Every resize re-snaps the docks; the four notifications change
    // nothing.
    const int before = stack->snaps;
    pane->SetEnclosureView(CRectL(0, 0, 206, 250));
    EXPECT_EQ(stack->snaps, before + 1);
    const CRectL frame = pane->EnclosureView(), stackFrame = stack->EnclosureView();
    pane->SnapToStack();
    pane->DeltaStack(30, 40);
    pane->StackEmpty();
    pane->StackMove(CPointL(5, 5));
    EXPECT_EQ(pane->EnclosureView(), frame);
    EXPECT_EQ(stack->EnclosureView(), stackFrame);
    EXPECT_EQ(pane->GetStack(), stack);
    EXPECT_EQ(deleted, 0);
  }
  // Deleted once, while the pane still held its other child.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(childrenAtDelete, 2);
}

TEST_F(TabEnclosureTest, TheBuilderGivesAWidthAndIndexByDefault) {
  testing::DialogHost w(CRectL(100, 100, 600, 500));
  w.Open();
  auto* builder =
      dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CTabEnclosurePane"));
  ASSERT_NE(builder, nullptr);
  CExpressView measured;
  builder->Measure(*w.GetContext(), measured);
  EXPECT_EQ(measured.MeasuredWidth(), 206);

  CExpressView view;
  view.SetParentView(&w);
  view.SetContext(w.GetContext());
  CView* root = view.Make(
      "CPane(placement: place_row, width: 500, height: 300) {"
      " CTabEnclosurePane(view_id: 1, height: 300);"
      " CTabEnclosurePane(view_id: 2, width: 150, height: 300, enclosure_index: 3); }");
  ASSERT_NE(root, nullptr);
  auto* first = dynamic_cast<CTabEnclosurePane*>(root->FindChildPane(CObjID(1), false));
  auto* second = dynamic_cast<CTabEnclosurePane*>(root->FindChildPane(CObjID(2), false));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->EnclosureSize(), CPointL(206, 300));
  EXPECT_EQ(first->EnclosureIndex(), 0);
  EXPECT_EQ(second->EnclosureSize(), CPointL(150, 300));
  EXPECT_EQ(second->EnclosureIndex(), 3);
  EXPECT_TRUE(first->IsTargetView());
}

} // namespace
} // namespace Tarvo
