//===- framework/tests/ToolGridTests.cpp - Tool palettes ------------------===//
#include <gtest/gtest.h>

#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CToolButton.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Drives tool buttons and a tool grid in a test window against a small hand-made tool set. A
// button finds its set by ID and turns its own ID into a group and perhaps a tool through
// ResolveButton. A click ends in SelectTool, which records the choice in the set and in the chosen
// group, and the tests then read back which buttons are lit. The last test checks builder sizes
// and needs no set.
class ToolGridHost : public testing::DialogHost {
public:
  ToolGridHost() : DialogHost(CRectL(100, 100, 400, 300)) {}
};

struct Tool : CTool {
  int clicks = 0;
  void Clicked(CToolButton&, const CMouseClick&) override { ++clicks; }
};
struct Group : CToolGroup {
  CTool* current = nullptr;
  CTool* CurrentTool() const override { return current; }
};

// Two groups: pen (pencil, brush) and eraser (eraser). Button 1 is the pen
// group's button, 2 the pencil's, 3 the brush's, 4 the eraser's.
class Set : public CToolSet {
public:
  CObjID GetID() const override { return kTool_DefaultSet; }
  // A group without a tool makes a group button, and both together make a tool button. Both
  // results are cleared first, so an ID outside 1 to 4 yields two nulls instead of whatever the
  // caller held. The casts are needed because this method is const but hands out mutable pointers.
  void ResolveButton(CObjID id, CToolGroup*& group, CTool*& tool) const override {
    group = nullptr;
    tool = nullptr;
    switch (id.Value()) {
    case 1: group = const_cast<Group*>(&pen); break;
    case 2: group = const_cast<Group*>(&pen), tool = const_cast<Tool*>(&pencil); break;
    case 3: group = const_cast<Group*>(&pen), tool = const_cast<Tool*>(&brush); break;
    case 4: group = const_cast<Group*>(&eraserGroup), tool = const_cast<Tool*>(&eraser); break;
    }
  }
  CToolGroup* CurrentGroup() const override { return group; }
  CTool* CurrentTool() const override { return tool; }
  // The group's own current tool is stored before NotifySelection, so whoever asks during the
  // notification sees the finished choice. For the brush, group becomes pen and pen.current
  // becomes the brush. Any pointer other than the eraser's, null included, lands in the pen group.
  void SelectTool(CTool* t) override {
    tool = t;
    group = t == &eraser ? static_cast<CToolGroup*>(&eraserGroup) : &pen;
    static_cast<Group*>(group)->current = t;
    NotifySelection(false);
  }
  Group pen, eraserGroup;
  Tool pencil, brush, eraser;
  CToolGroup* group = nullptr;
  CTool* tool = nullptr;
};

using ToolGridTest = testing::WindowTest;

CMouseClick Down() {
  return CMouseClick(CPointL(1, 1), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                     kMsg_MouseDown.ID());
}

TEST_F(ToolGridTest, GroupButtonsLightForAnyToolOfTheirGroupToolButtonsForTheirOwn) {
  ToolGridHost w;
  Set set;
  std::vector<CToolButton*> b;
  // IDs start at 1 and the vector at 0, so b[2] is button 3, the brush.
  for (int id = 1; id <= 4; ++id)
    b.push_back(new CToolButton(w, CRectL(0, 0, 24, 20), kView_NoOptions, kBind_Fixed, CObjID(id),
                                kTool_DefaultSet));
  w.Open();
  EXPECT_TRUE(b[0]->IsGroupButton());
  EXPECT_TRUE(b[1]->IsToolButton());
  const auto lit = [&] {
    std::vector<bool> on;
    for (CToolButton* button : b)
      on.push_back(button->IsOn());
    return on;
  };
  EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, false}));
  b[2]->Click(Down()); // the brush, on the mouse-down
  EXPECT_EQ(set.brush.clicks, 1);
  EXPECT_EQ(lit(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(b[0]->GetTool(), &set.brush) << "the group button stands for its current tool";
  b[1]->Click(Down());
  EXPECT_EQ(lit(), (std::vector<bool>{true, true, false, false}));
  // No button stands for the eraser group as a whole, so only the eraser's own button lights.
  b[3]->Click(Down());
  EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, true}));
  // The group button selects whatever its group has current.
  b[0]->Click(Down());
  // The eraser click wrote only eraserGroup.current, so pen.current is still the pencil from the
  // click on b[1].
  EXPECT_EQ(set.tool, &set.pencil);
  EXPECT_EQ(lit(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(ToolGridTest, AButtonWithoutItsSetDoesNothingAndASetThatGoesIsForgotten) {
  ToolGridHost w;
  auto* lonely = new CToolButton(w, CRectL(0, 0, 24, 20), kView_NoOptions, kBind_Fixed, CObjID(2),
                                 CObjID(7777u));
  EXPECT_EQ(lonely->GetSet(), nullptr);
  EXPECT_EQ(lonely->GetIcon(), nullptr);
  lonely->Click(Down());
  EXPECT_FALSE(lonely->IsOn());
  CToolButton* bound = nullptr;
  {
    // The inner scope destroys the set while the button lives on, so the button must drop its
    // pointers to the set and its tools.
    Set set;
    bound = new CToolButton(w, CRectL(30, 0, 54, 20), kView_NoOptions, kBind_Fixed, CObjID(2),
                            kTool_DefaultSet);
    EXPECT_EQ(bound->GetSet(), &set);
  }
  EXPECT_EQ(bound->GetSet(), nullptr);
  EXPECT_EQ(bound->GetTool(), nullptr) << "the set's tools went with it";
  EXPECT_EQ(bound->GetIcon(), nullptr);
  bound->Click(Down()); // the set is gone: nothing to select
  w.Open();
}

TEST_F(ToolGridTest, AGridMeasuresItsCellsAndFrame) {
  ToolGridHost w;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CToolGrid"));
  ASSERT_NE(builder, nullptr);
  CExpressView v;
  v.SetLong("cell_count_x", 3);
  v.SetLong("cell_count_y", 2);
  builder->Measure(*w.GetContext(), v);
  const int32_t frame = GAquaAppearance() ? 1 : 2;
  // 78 is 3 * 26 and 44 is 2 * 22, one pixel more per cell than the 25 by 21 checked below. Taking
  // one off leaves 3 * 25 + 2 = 77 and 2 * 21 + 1 = 43, to which the frame adds both sides.
  EXPECT_EQ(v.MeasuredWidth(), 2 * frame + 78 - 1);
  EXPECT_EQ(v.MeasuredHeight(), 2 * frame + 44 - 1);
  if (GAquaAppearance()) {
    EXPECT_EQ(v.MeasuredWidth(), 79);
    EXPECT_EQ(v.MeasuredHeight(), 45);
  }
  auto* grid = dynamic_cast<CToolGrid*>(builder->Build(w, v));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->CellSize(), CPointL(25, 21));
  // Cells count from zero, so (2, 1) is the last of 3 by 2 and must touch the frame.
  CRectL last;
  grid->GetCellBounds(CPointL(2, 1), last);
  EXPECT_EQ(last.right, grid->Bounds().right - frame);
  EXPECT_EQ(last.bottom, grid->Bounds().bottom - frame);

  auto* buttonBuilder =
      dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CToolButton"));
  ASSERT_NE(buttonBuilder, nullptr);
  CExpressView button;
  // Nothing was set on this view, so the measured size is the builder's default.
  buttonBuilder->Measure(*w.GetContext(), button);
  EXPECT_EQ(button.MeasuredWidth(), 24);
  EXPECT_EQ(button.MeasuredHeight(), 20);
}

} // namespace
} // namespace Tarvo
