//===- framework/tests/TabDockTests.cpp - Panels docked as tabs -----------===//
//
// Panels of a hub shown as tabs in docks of a stack inside a fixed
// enclosure of a dialog: locations, selection and sizes, the stack's
// limits and how it shares the enclosure's height, the drag bar, the tab
// layout and drawing, clicks and tab moves by drag and drop (the system
// drag injected through the platform's test session).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabDrag.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CCursor.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/port/PlatPort.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

constexpr int32_t kUnbounded = 2147483647;

class TabTestProcess : public CProcess {
public:
  double brightness = 1.0;
  double GetBrightness() const override { return brightness; }
};

/// A fixed (or snapping) enclosure pane that builds its stack from the
/// hub's panels and counts the notifications.
class TabTestEnclosure : public CPane, public CTabEnclosure {
public:
  TabTestEnclosure(CView& parent, const CRectL& frame, CTabHub& hub, long index = 0)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()), fHub(hub), fIndex(index) {}
  ~TabTestEnclosure() override { DeleteStack(); }

  void Open() {
    fStack = new CTabStack(*this, Bounds(), CFlags<unsigned long>(kView_Target),
                           static_cast<unsigned long>(fIndex));
    const unsigned long n = fHub.DockCount(static_cast<unsigned long>(fIndex));
    for (unsigned long i = 0; i < (n == 0 ? 1 : n); ++i)
      fStack->AppendDock();
    fStack->ArrangeDocks();
    SnapToStack();
  }
  void DeleteStack() {
    CTabStack* s = fStack;
    fStack = nullptr;
    delete s;
  }
  CTabDock* Dock(unsigned long i) const { return fStack->GetDock(i); }

  CTabHub* GetHub() const override { return &fHub; }
  CTabStack* GetStack() const override { return fStack; }
  CView* GetStackParent() const override { return const_cast<TabTestEnclosure*>(this); }
  long EnclosureIndex() const override { return fIndex; }
  bool DoesSnap() override { return snaps; }
  void UpdateStack() override { ++updates; }
  void StackMove(const CPointL& where) override { moves.push_back(where); }

  int updates = 0;
  bool snaps = false;
  std::vector<CPointL> moves;

private:
  CTabHub& fHub;
  long fIndex;
  CTabStack* fStack = nullptr;
};

class TearingHub : public CTabHub {
public:
  bool tearOff = false;
  mutable std::vector<unsigned long> opened;
  bool CanTearOff() const override { return tearOff; }
  unsigned long FindFreeEnclosure() const override { return 7; }
  void OpenEnclosureAt(unsigned long e, const CPointL&) const override { opened.push_back(e); }
};

CTabPanel* AddPanel(CTabHub& hub, const char* title, unsigned long dock, unsigned long tab,
                    bool selected, CPointL size = CPointL(206, 96), CPointL minimum = CPointL(100, 30),
                    CPointL maximum = CPointL(kUnbounded, 1000), unsigned long enclosure = 0) {
  return new CTabPanel(hub, CString(title), size, minimum, maximum, enclosure, dock, tab, selected);
}

std::vector<std::string> Titles(const CTabDock& dock) {
  std::vector<std::string> out;
  for (unsigned long i = 0; i < dock.TabCount(); ++i)
    out.push_back(dock.GetTab(i)->Panel()->Title().UTF8String());
  return out;
}

std::string SelectedTitle(const CTabDock& dock) {
  return dock.SelectedTab() != nullptr ? dock.SelectedTab()->Panel()->Title().UTF8String() : "";
}

CMouseClick ClickAt(const CPointL& where, uint32_t modifiers = 0) {
  CKeyboardMod mods;
  mods.SetMacModifiers(static_cast<uint16_t>(modifiers));
  return CMouseClick(where, mods, CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID());
}

/// A dialog with one enclosure 206 x 300 at (10, 10).
class TabDockTest : public testing::WindowTest {
protected:
  void SetUp() override {
    testing::WindowTest::SetUp();
    if (IsSkipped())
      return;
    window = std::make_unique<testing::RecordingWindow>(kWin_Document, kWin_DropFiles,
                                                        CRectL(100, 100, 500, 500));
    window->BuildWindow();
    enclosure = new TabTestEnclosure(*window, CRectL(10, 10, 216, 310), hub);
  }
  void TearDown() override {
    CTracker::SetStepFunction(nullptr);
    plat::SetTrackDragForTesting(nullptr, nullptr);
    window.reset();
    testing::WindowTest::TearDown();
  }
  void Open() {
    enclosure->Open();
    window->Open();
  }
  /// Presses at the local point of the dock, moves the mouse by each of
  /// moves in turn (global offsets from the press), then releases.
  void Press(CTabDock& dock, const CPointL& local, const std::vector<CPointL>& moves,
             uint32_t modifiers = 0, uint32_t count = 1) {
    const CPointL global = local + dock.LocalToGlobalOffset();
    size_t i = 0;
    CTracker::SetStepFunction([&](CTracker& t) {
      if (i >= moves.size()) {
        t.MouseUp();
        return;
      }
      CKeyboardMod mods;
      mods.SetMacModifiers(static_cast<uint16_t>(modifiers));
      t.HandleMouse(CMouseState(global + moves[i++], mods, CSystemTime(2)));
    });
    if (count > 1)
      dock.MultiClick(ClickAt(local, modifiers), count);
    else
      dock.Click(ClickAt(local, modifiers));
    CTracker::SetStepFunction(nullptr);
  }
  /// Runs the queued process events.
  void RunEvents() {
    for (int i = 0; i < 10 && process.NextProcessEvent() != nullptr; ++i)
      process.DispatchProcessEvent();
  }

  TabTestProcess process;
  TearingHub hub;
  std::unique_ptr<testing::RecordingWindow> window;
  TabTestEnclosure* enclosure = nullptr;
};

// Model ---------------------------------------------------------------------------------------

// The hub answers by location; a dock shows the first panel of a location
// and stops at the first missing tab number; one without a selected panel
// has no selected tab.
TEST_F(TabDockTest, DocksCollectTheFirstPanelOfEachLocationUpToAGap) {
  EXPECT_EQ(hub.DockCount(0), 0u);
  EXPECT_EQ(hub.TabCount(0, 0), 0u);
  EXPECT_EQ(hub.TabPanel(0, 0, 0), nullptr);
  CTabPanel* a = AddPanel(hub, "A", 0, 0, true);
  AddPanel(hub, "B", 0, 0, false);
  AddPanel(hub, "C", 0, 2, false);
  AddPanel(hub, "D", 1, 0, false);
  AddPanel(hub, "E", 0, 0, false, CPointL(206, 96), CPointL(100, 30), CPointL(kUnbounded, 1000), 1);
  EXPECT_EQ(hub.DockCount(0), 2u);
  EXPECT_EQ(hub.TabCount(0, 0), 3u);
  EXPECT_EQ(hub.TabPanel(0, 0, 0), a);
  Open();
  ASSERT_EQ(enclosure->GetStack()->DockCount(), 2u);
  EXPECT_EQ(Titles(*enclosure->Dock(0)), (std::vector<std::string>{"A"}));
  EXPECT_EQ(SelectedTitle(*enclosure->Dock(0)), "A");
  EXPECT_EQ(Titles(*enclosure->Dock(1)), (std::vector<std::string>{"D"}));
  EXPECT_EQ(enclosure->Dock(1)->SelectedTab(), nullptr);
  EXPECT_EQ(a->Pane(), enclosure->Dock(0)->GetTab(0));
  EXPECT_EQ(a->Pane()->ID(), CObjID(kID_TabPane.ID().Value()));
  EXPECT_EQ(enclosure->Dock(1)->ID(), CObjID(kID_TabDock.ID().Value() + 1));
  // Show of a shown panel without a pane changes nothing.
  CTabPanel* hidden = hub.TabPanel(0, 0, 2);
  hidden->Show();
  EXPECT_EQ(SelectedTitle(*enclosure->Dock(0)), "A");
}

// A size below the minimum stores the minimum, any other the maximum when
// the limits cross; SetSizeInfo raises a maximum below the minimum.
TEST_F(TabDockTest, PanelSizesKeepTheirLimits) {
  CTabPanel* crossed =
      AddPanel(hub, "X", 0, 0, false, CPointL(0, 0), CPointL(100, 40), CPointL(80, 30));
  const struct {
    long in, width, height;
  } cases[] = {{10, 100, 40}, {50, 100, 30}, {90, 100, 30}, {100, 80, 30}, {200, 80, 30}};
  for (const auto& c : cases) {
    crossed->SetSize(CPointL(static_cast<int32_t>(c.in), static_cast<int32_t>(c.in)));
    EXPECT_EQ(crossed->Size(), CPointL(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height)))
        << c.in;
  }
  crossed->SetSizeInfo(CPointL(50, 50), CPointL(100, 40), CPointL(80, 30));
  EXPECT_EQ(crossed->MaximumSize(), CPointL(100, 40));
  EXPECT_EQ(crossed->Size(), CPointL(100, 40));
  EXPECT_EQ(crossed->InitialSize(), CPointL(100, 40));
}

// Removing the selected last tab selects the one before; the only tab
// leaves no selection and a panel size of (206, 0); a kept pane is the one
// the next insertion shows.
TEST_F(TabDockTest, RemovingTabsMovesTheSelectionAndKeptPanesComeBack) {
  AddPanel(hub, "A", 0, 0, false);
  AddPanel(hub, "B", 0, 1, false);
  AddPanel(hub, "C", 0, 2, true);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  EXPECT_TRUE(dock.RemoveTab(2, false));
  EXPECT_EQ(SelectedTitle(dock), "B");
  EXPECT_FALSE(dock.RemoveTab(5, false));
  EXPECT_FALSE(dock.RemoveTab(0, false)); // A, not selected
  ASSERT_EQ(Titles(dock), (std::vector<std::string>{"B"}));
  EXPECT_EQ(dock.GetTab(0)->Panel()->Tab(), 0u);
  EXPECT_EQ(dock.GetTab(0)->ID(), CObjID(kID_TabPane.ID().Value()));

  CTabPane* b = dock.GetTab(0);
  CTabPanel* panelB = b->Panel();
  EXPECT_TRUE(dock.RemoveTab(0, true));
  EXPECT_EQ(dock.SelectedTab(), nullptr);
  long w = 0, h = 0;
  dock.GetPanelSize(w, h);
  EXPECT_EQ(w, 206);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(panelB->Undocked(), b);
  EXPECT_EQ(b->Dock(), nullptr);
  EXPECT_EQ(dock.AppendTab(*panelB), b);
  EXPECT_EQ(panelB->Undocked(), nullptr);
  EXPECT_EQ(b->GetParent(), &dock);
}

// A description-built pane takes its panel's limits from the description,
// each defaulting to the frame's size; an automatic identifier follows the
// tab number and a described one stays.
TEST_F(TabDockTest, DescriptionBuiltPanesTakeTheirLimitsAndKeepDescribedIDs) {
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  const auto build = [&](CTabPanel& panel, bool limits, bool named) {
    CExpressView view;
    view.Metrics().width = 150;
    view.Metrics().height = 80;
    view.SetClientPointer(&panel);
    if (limits) {
      view.SetLong("panel_min_y", 40);
      view.SetLong("panel_max_y", 200);
    }
    if (named)
      view.SetString("view_id", CString("test/tab/named"));
    return new CTabPane(dock, view);
  };
  CTabPanel* fixed = AddPanel(hub, "F", 0, 0, false);
  CTabPane* plain = build(*fixed, false, false);
  EXPECT_EQ(plain->EnclosureView(), CRectL(0, 18, 150, 98));
  EXPECT_EQ(fixed->MinimumSize(), CPointL(150, 80));
  EXPECT_EQ(fixed->MaximumSize(), CPointL(150, 80));
  EXPECT_EQ(fixed->Pane(), plain);
  CTabPanel* sized = AddPanel(hub, "S", 0, 1, false);
  CTabPane* named = build(*sized, true, true);
  EXPECT_EQ(sized->MinimumSize(), CPointL(150, 40));
  EXPECT_EQ(sized->MaximumSize(), CPointL(150, 200));
  plain->SetTabIndex(3);
  named->SetTabIndex(3);
  EXPECT_EQ(plain->ID(), CObjID(kID_TabPane.ID().Value() + 3));
  EXPECT_EQ(named->ID(), CObjID("test/tab/named"));
  EXPECT_EQ(sized->Tab(), 3u);
}

// Stack geometry --------------------------------------------------------------------------------

TEST_F(TabDockTest, AStacksLimitsFollowItsDocksAndTheirBindings) {
  auto* stack = new CTabStack(*enclosure, enclosure->Bounds(), CFlags<unsigned long>(kView_Target), 0);
  CPointL size, minimum, maximum;
  EXPECT_FALSE(stack->GetSizeInfo(size, minimum, maximum));
  EXPECT_EQ(size, CPointL(206, 0));
  EXPECT_EQ(minimum, CPointL(0, 0));
  EXPECT_EQ(maximum, CPointL(kUnbounded, kUnbounded));

  CTabDock* dock = stack->AppendDock();
  EXPECT_EQ(dock->GetBinding(), kBind_Top | kBind_XSizeable);
  EXPECT_TRUE(stack->GetSizeInfo(size, minimum, maximum));
  EXPECT_EQ(size, CPointL(206, 18));
  EXPECT_EQ(minimum, CPointL(0, 18));
  EXPECT_EQ(maximum, CPointL(kUnbounded, 18));

  stack->SetDefaultBindings();
  EXPECT_EQ(dock->GetBinding(), kBind_Sizeable);
  EXPECT_TRUE(dock->GetSizeInfo(size, minimum, maximum));
  EXPECT_EQ(size, CPointL(0, 25));
  EXPECT_EQ(minimum, CPointL(0, 25));
  EXPECT_EQ(maximum, CPointL(kUnbounded, kUnbounded));
  EXPECT_TRUE(stack->GetSizeInfo(size, minimum, maximum));
  EXPECT_EQ(size, CPointL(206, 25));
  EXPECT_EQ(minimum, CPointL(0, 18));
  EXPECT_EQ(maximum, CPointL(kUnbounded, kUnbounded));
  delete stack;
}

// Two docks share 11 pixels by halves: each half rounds to 6, and the
// pixel too many comes off the first dock. Minimums larger than the room
// hold and make the stack taller than the enclosure.
TEST_F(TabDockTest, DocksShareTheEnclosureByRoundedProportionsWithinTheirMinimums) {
  delete enclosure;
  enclosure = new TabTestEnclosure(*window, CRectL(10, 10, 216, 10 + 54), hub);
  CTabPanel* a = AddPanel(hub, "A", 0, 0, true, CPointL(206, 20), CPointL(100, 0));
  CTabPanel* b = AddPanel(hub, "B", 1, 0, true, CPointL(206, 20), CPointL(100, 0));
  Open();
  CTabStack& stack = *enclosure->GetStack();
  stack.GetDock(0)->SetProportion(0.5);
  stack.GetDock(1)->SetProportion(0.5);
  stack.SnapDocks();
  EXPECT_EQ(stack.GetDock(0)->EnclosureView(), CRectL(0, 0, 206, 30));
  EXPECT_EQ(stack.GetDock(1)->EnclosureView(), CRectL(0, 30, 206, 61));
  EXPECT_EQ(stack.EnclosureView().Height(), 54);
  EXPECT_EQ(a->Height(), 5);
  EXPECT_EQ(b->Height(), 6);

  a->SetSizeInfo(CPointL(206, 40), CPointL(100, 40), CPointL(206, 1000));
  b->SetSizeInfo(CPointL(206, 40), CPointL(100, 40), CPointL(206, 1000));
  stack.ArrangeDocks();
  EXPECT_EQ(stack.GetDock(0)->EnclosureView().Height(), 65);
  EXPECT_EQ(stack.GetDock(1)->EnclosureView().Height(), 65);
  EXPECT_EQ(stack.EnclosureView().Height(), 123);
}

// A fixed enclosure narrower than its panels' minimum width holds its
// docks and their panes at its own width, and they follow it when it is
// widened or narrowed again.
TEST_F(TabDockTest, AFixedEnclosureNarrowerThanItsPanelsHoldsThemAtItsWidth) {
  delete enclosure;
  enclosure = new TabTestEnclosure(*window, CRectL(10, 10, 152, 310), hub);
  CTabPanel* a = AddPanel(hub, "A", 0, 0, true, CPointL(206, 96), CPointL(206, 30));
  AddPanel(hub, "B", 1, 0, true, CPointL(206, 96), CPointL(206, 30));
  Open();
  CTabStack& stack = *enclosure->GetStack();
  for (const int32_t width : {142, 300, 120}) {
    enclosure->SetEnclosureView(CRectL(10, 10, 10 + width, 310));
    stack.SnapDocks();
    EXPECT_EQ(stack.EnclosureView().Width(), width);
    for (unsigned long i = 0; i < stack.DockCount(); ++i) {
      EXPECT_EQ(stack.GetDock(i)->EnclosureView().Width(), width) << "dock " << i;
      EXPECT_EQ(stack.GetDock(i)->SelectedTab()->EnclosureView().Width(), width) << "pane " << i;
    }
  }
  // The panel keeps its minimum as the size it remembers.
  EXPECT_EQ(a->Width(), 206);
}

// A bar drag moves height between the docks above and below within their
// limits, keeps the total, and moving back restores the start exactly.
TEST_F(TabDockTest, DraggingABarSharesHeightAndComesBackExactly) {
  AddPanel(hub, "A", 0, 0, true);
  AddPanel(hub, "B", 1, 0, true);
  Open();
  CTabDock& top = *enclosure->Dock(0);
  CTabDock& bottom = *enclosure->Dock(1);
  ASSERT_TRUE(top.CanDragBar());
  const int32_t h0 = top.EnclosureView().Height(), h1 = bottom.EnclosureView().Height();
  ASSERT_EQ(h0 + h1, 307);
  const CPointL bar(20, top.Bounds().bottom - 3);
  std::vector<int32_t> seen;
  enclosure->updates = 0;
  Press(top, bar, {{0, -20}});
  EXPECT_EQ(top.EnclosureView().Height(), h0 - 20);
  EXPECT_EQ(bottom.EnclosureView().Height(), h1 + 20);
  EXPECT_EQ(bottom.EnclosureView().top, top.EnclosureView().bottom);
  EXPECT_GT(enclosure->updates, 0);
  EXPECT_FALSE(window->IsResizing());
  EXPECT_EQ(top.GetBinding(), kBind_Top | kBind_XSizeable);
  EXPECT_EQ(bottom.GetBinding(), kBind_Sizeable);

  // Beyond every limit and back: the panel minimums (30 + 25) hold.
  const int32_t start0 = top.EnclosureView().Height(), start1 = bottom.EnclosureView().Height();
  Press(top, CPointL(20, top.Bounds().bottom - 3), {{0, -1000}, {0, 2000}, {0, 5}, {0, 0}});
  EXPECT_EQ(top.EnclosureView().Height(), start0);
  EXPECT_EQ(bottom.EnclosureView().Height(), start1);
  Press(top, CPointL(20, top.Bounds().bottom - 3), {{0, 1000}});
  EXPECT_EQ(bottom.EnclosureView().Height(), 55);
  EXPECT_EQ(top.EnclosureView().Height(), 307 - 55);
}

// A snapping enclosure takes its stack's size: each dock keeps its own
// height at the common width, and a panel keeps its remembered size while
// the stack arranges (the narrower panel is widened without recording).
TEST_F(TabDockTest, AStackOfASnappingEnclosureKeepsEachDocksHeight) {
  enclosure->snaps = true;
  CTabPanel* a = AddPanel(hub, "A", 0, 0, true, CPointL(150, 60));
  AddPanel(hub, "B", 1, 0, true, CPointL(206, 90));
  Open();
  CTabStack& stack = *enclosure->GetStack();
  EXPECT_EQ(stack.GetBinding(), kBind_Sizeable);
  EXPECT_EQ(stack.GetDock(0)->EnclosureView(), CRectL(0, 0, 206, 85));
  EXPECT_EQ(stack.GetDock(1)->EnclosureView(), CRectL(0, 85, 206, 200));
  EXPECT_EQ(stack.EnclosureView().Height(), 200 - 7);
  EXPECT_EQ(a->Size(), CPointL(150, 60));
  EXPECT_TRUE(stack.RecordPanelResizes());
  stack.GetDock(0)->SetEnclosureView(CRectL(0, 0, 206, 40));
  stack.ArrangeDocks();
  EXPECT_EQ(stack.GetDock(1)->EnclosureView(), CRectL(0, 40, 206, 155));
}

// Over a bar that can be dragged the cursor shows the drag, with Option
// the opening form; elsewhere the arrow.
TEST_F(TabDockTest, TheCursorShowsWhereTheBarCanBeDragged) {
  AddPanel(hub, "A", 0, 0, true);
  AddPanel(hub, "B", 1, 0, true);
  Open();
  const auto shows = [](const CSystemCursor& c) {
    const plat::ShownCursor shown = plat::GetShownCursor();
    return !shown.theme && std::memcmp(shown.image.data, c.Record().data, 32) == 0;
  };
  CTabDock& top = *enclosure->Dock(0);
  const int32_t bar = top.Bounds().bottom - 7;
  CKeyboardMod option;
  option.SetMacModifiers(0x0800);
  top.SetCursor(CMouseState(CPointL(5, bar), CKeyboardMod(), CSystemTime(1)));
  EXPECT_TRUE(shows(BarTtoBCursor()));
  top.SetCursor(CMouseState(CPointL(5, bar + 6), option, CSystemTime(1)));
  EXPECT_TRUE(shows(OpenTtoBCursor()));
  top.SetCursor(CMouseState(CPointL(5, bar - 1), CKeyboardMod(), CSystemTime(1)));
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeArrowCursor);
  // The last dock's bar has nothing below it in a fixed enclosure.
  CTabDock& last = *enclosure->Dock(1);
  EXPECT_FALSE(last.CanDragBar());
  last.SetCursor(CMouseState(CPointL(5, last.Bounds().bottom - 3), CKeyboardMod(), CSystemTime(1)));
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeArrowCursor);
}

// Tab layout and drawing ----------------------------------------------------------------------

// Tabs that do not fit before the flyout box overlap more and keep their
// widths: each ends 4 pixels before the next one's limit. An empty title
// gives an 18-pixel tab.
TEST_F(TabDockTest, CrowdedTabsOverlapBeforeTheFlyoutBox) {
  const char* titles[] = {"Favorites", "Folders", "Filter", "Collections", "Keywords", ""};
  for (unsigned long i = 0; i < 6; ++i)
    AddPanel(hub, titles[i], 0, i, i == 0);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  dock.UpdateTabGraphics();
  const CRectL b = dock.Bounds();
  const int32_t limit = b.right - 22;
  const unsigned long n = dock.TabCount();
  ASSERT_EQ(n, 6u);
  EXPECT_EQ(dock.GetTab(5)->TabRect().Width(), 18);
  EXPECT_EQ(dock.GetTab(0)->TabRect().left, b.left);
  EXPECT_LE(dock.GetTab(n - 1)->TabRect().right, limit);
  for (unsigned long i = 0; i < n; ++i) {
    const CRectL r = dock.GetTab(i)->TabRect();
    EXPECT_LE(r.right, limit - 4 * static_cast<int32_t>(n - 1 - i)) << i;
    EXPECT_GE(r.left, b.left + 4 * static_cast<int32_t>(i)) << i;
    EXPECT_EQ(r.top, b.top);
    EXPECT_EQ(r.bottom, b.top + 18);
    EXPECT_TRUE(dock.GetTab(i)->TabRegion().Contains(CPointL(b.right - 1, b.top + 17)));
  }
  // Uncrowded, neighbours overlap by one pixel.
  dock.RemoveTab(4, false);
  dock.RemoveTab(3, false);
  dock.RemoveTab(2, false);
  dock.UpdateTabGraphics();
  EXPECT_EQ(dock.GetTab(1)->TabRect().left, dock.GetTab(0)->TabRect().right - 1);
}

uint32_t TabPixel(const CView& view, int32_t x, int32_t y) {
  const CPointL offset = view.LocalToPortOffset();
  return plat::GetPixelColor(view.GetPort()->GetOSPort(), static_cast<int16_t>(x + offset.x),
                             static_cast<int16_t>(y + offset.y)) & 0xFFFFFF;
}

uint32_t TabScaled(EBrushTool tool, double f) {
  const uint32_t c = CDrawTools::Brush(tool).Data().foreground.Value();
  const auto ch = [&](int s) { return static_cast<uint32_t>(((c >> s) & 0xFF) * f) & 0xFF; };
  return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// At brightness 0.47 the interface counts as dark for the tab text (light
// text) and as light for the drag bar's grip; the body is Gray(b).
TEST_F(TabDockTest, BrightnessDecidesTheShadesOfTabsBodyAndBar) {
  AddPanel(hub, "MMMMMMMM", 0, 0, true);
  AddPanel(hub, "B", 1, 0, true);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  ASSERT_TRUE(dock.CanDragBar());
  for (const double b : {0.47, 0.48}) {
    SCOPED_TRACE(b);
    process.brightness = b;
    window->InvalidateAll();
    window->UpdateAll();
    const uint32_t gray = CTabDock::GrayOf(b);
    EXPECT_EQ(TabPixel(dock, 3, 30), (gray << 16) | (gray << 8) | gray);
    const CRectL r = dock.Bounds();
    const int32_t mid = r.left + r.Width() / 2;
    EXPECT_EQ(TabPixel(dock, mid, r.bottom - 5),
              TabScaled(Brush_3DShadow, b >= 0.47 ? b : 1 - b));
    // The tab's text: its brightest and darkest pixels.
    const CRectL tab = dock.GetTab(0)->TabRect();
    uint32_t lightest = 0, darkest = 255;
    for (int32_t y = tab.top + 2; y < tab.bottom - 2; ++y)
      for (int32_t x = tab.left + 8; x < tab.right - 8; ++x) {
        const uint32_t v = TabPixel(dock, x, y) & 0xFF;
        lightest = std::max(lightest, v);
        darkest = std::min(darkest, v);
      }
    if (b <= 0.47)
      EXPECT_GE(lightest, 200u);
    else
      EXPECT_LE(darkest, 40u);
  }
  EXPECT_EQ(CTabDock::GrayOf(1.0), 255u);
}

// Clicks ----------------------------------------------------------------------------------------

// A press released without moving selects the tab; a double click
// collapses a dock unless it is the only expanded one.
TEST_F(TabDockTest, ClicksSelectAndDoubleClicksCollapseExceptTheOnlyExpandedDock) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 0, 1, false);
  AddPanel(hub, "Gamma", 1, 0, true);
  Open();
  CTabDock& top = *enclosure->Dock(0);
  CTabDock& bottom = *enclosure->Dock(1);
  top.UpdateTabGraphics();
  const CRectL beta = top.GetTab(1)->TabRect();
  const CPointL onBeta(beta.right - 3, beta.top + 5);
  Press(top, onBeta, {});
  EXPECT_EQ(SelectedTitle(top), "Beta");
  EXPECT_TRUE(top.GetTab(1)->IsShown());
  EXPECT_FALSE(top.GetTab(0)->IsShown());
  EXPECT_EQ(top.PressedTab(), nullptr);

  Press(top, onBeta, {}, 0, 2);
  EXPECT_TRUE(top.IsCollapsed());
  EXPECT_EQ(top.EnclosureView().Height(), 25);
  EXPECT_EQ(bottom.EnclosureView().Height(), 307 - 25);
  // Now the bottom dock is the only expanded one: its double click selects.
  bottom.UpdateTabGraphics();
  const CRectL gamma = bottom.GetTab(0)->TabRect();
  Press(bottom, CPointL(gamma.left + 5, gamma.top + 5), {});
  Press(bottom, CPointL(gamma.left + 5, gamma.top + 5), {}, 0, 2);
  EXPECT_FALSE(bottom.IsCollapsed());
  // The collapsed dock expands again on a click of a tab.
  Press(top, CPointL(top.GetTab(0)->TabRect().left + 3, 5), {});
  EXPECT_FALSE(top.IsCollapsed());
  EXPECT_EQ(SelectedTitle(top), "Alpha");
}

/// A menu that records where it popped up, for whom and the dock's popup
/// state meanwhile; it may throw.
class FlyoutMenu : public CMenu {
public:
  FlyoutMenu() : CMenu(CString("Panel"), CMenuID(16321), CItemFlags(kItemFlag_Enabled)) {}
  void Popup(CMessenger* receiver, const CPointL& where, double, double, long (*)(double)) override {
    receivers.push_back(receiver);
    at = where;
    if (dock != nullptr)
      dock->GetPopupState(during);
    if (fail)
      throw std::runtime_error("menu");
  }
  std::vector<CMessenger*> receivers;
  CPointL at;
  CTabDock* dock = nullptr;
  CFlags<unsigned long> during;
  bool fail = false;
};

class FlyoutPanel : public CTabPanel {
public:
  FlyoutPanel(CTabHub& hub, CMenu& menu)
      : CTabPanel(hub, CString("Menu"), CPointL(206, 96), CPointL(100, 30), CPointL(400, 400), 0, 0,
                  0, true),
        fMenu(menu) {}
  CMenu* GetFlyoutMenu() override { return &fMenu; }

private:
  CMenu& fMenu;
};

// The flyout box is hot under the mouse; a click in it pops the selected
// panel's menu up below the box for the pane, pressed meanwhile and
// released after, also when the menu throws.
TEST_F(TabDockTest, TheFlyoutButtonPopsUpTheSelectedPanelsMenu) {
  FlyoutMenu menu;
  new FlyoutPanel(hub, menu);
  AddPanel(hub, "Other", 0, 1, false);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  menu.dock = &dock;
  CRectL box;
  dock.GetPopupBox(box);
  EXPECT_EQ(box, CRectL(206 - 22, 0, 206, 18));
  CFlags<unsigned long> state;
  dock.MouseMove(CMouseState(CPointL(box.left, box.top), CKeyboardMod(), CSystemTime(1)));
  dock.GetPopupState(state);
  EXPECT_EQ(state.Get(), CTabDock::kPopup_Hot);
  dock.MouseMove(CMouseState(CPointL(box.right, box.top), CKeyboardMod(), CSystemTime(1)));
  dock.GetPopupState(state);
  EXPECT_EQ(state.Get(), 0u);
  dock.MouseMove(CMouseState(CPointL(box.left + 2, 2), CKeyboardMod(), CSystemTime(1)));

  Press(dock, CPointL(box.left + 2, 2), {});
  ASSERT_EQ(menu.receivers.size(), 1u);
  EXPECT_EQ(menu.receivers[0], static_cast<CMessenger*>(dock.SelectedTab()));
  EXPECT_EQ(menu.at, CPointL(box.left + 1, box.bottom) + dock.LocalToGlobalOffset());
  EXPECT_EQ(menu.during.Get(), CTabDock::kPopup_Pressed);
  dock.GetPopupState(state);
  EXPECT_EQ(state.Get(), 0u);
  menu.fail = true;
  EXPECT_THROW(Press(dock, CPointL(box.left + 2, 2), {}), std::runtime_error);
  dock.GetPopupState(state);
  EXPECT_EQ(state.Get(), 0u);
  // Clicks on the box select no tab.
  EXPECT_EQ(SelectedTitle(dock), "Menu");
}

// Drag and drop ---------------------------------------------------------------------------------

/// The drag session a test runs inside TrackDrag: the simulated events.
struct TabSession {
  WindowRef window = nullptr;
  std::vector<std::pair<plat::ESimulatedDrag, CPointL>> steps;
  std::vector<bool> answers;
  std::vector<ETabDrag> kinds;
  std::vector<CRegion> highlights;
  CTabDock* watched = nullptr;
  bool ran = false;
  static void Run(plat::DragRef, void* data) {
    auto* s = static_cast<TabSession*>(data);
    s->ran = true;
    for (const auto& [kind, where] : s->steps) {
      s->answers.push_back(plat::SimulateDrag(
          s->window, kind, plat::Point{static_cast<int16_t>(where.y), static_cast<int16_t>(where.x)},
          {}, 0));
      if (s->watched != nullptr) {
        s->kinds.push_back(s->watched->DropKind());
        s->highlights.push_back(s->watched->DropHighlight());
      }
    }
  }
};

// A tab dragged 4 pixels starts a system drag even when the mouse comes
// back; dropped on its own dock it is only selected, and its own dock
// shows a 6-pixel frame meanwhile.
TEST_F(TabDockTest, ATabDropOnItsOwnDockOnlySelectsIt) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 0, 1, false);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  dock.UpdateTabGraphics();
  const CPointL onBeta(dock.GetTab(1)->TabRect().left + 6, 6);
  const CPointL body = CPointL(100, 100) + dock.LocalToGlobalOffset();
  TabSession session{window->GetOSWindow(), {{plat::kSimDragEnter, body}, {plat::kSimDragMove, body}}};
  session.watched = &dock;
  CRegion highlight;
  plat::SetTrackDragForTesting(
      [](plat::DragRef drag, void* data) {
        TabSession::Run(drag, data);
        auto* s = static_cast<TabSession*>(data);
        s->answers.push_back(plat::SimulateDrag(
            s->window, plat::kSimDrop,
            plat::Point{static_cast<int16_t>(s->steps.back().second.y),
                        static_cast<int16_t>(s->steps.back().second.x)},
            {}, 0));
      },
      &session);
  session.answers.clear();
  Press(dock, onBeta, {{4, 0}, {0, 0}});
  EXPECT_TRUE(session.ran);
  EXPECT_EQ(session.kinds, (std::vector<ETabDrag>{kTabDrag_Into, kTabDrag_Into}));
  // The only dock is also the first and the last: the frame runs from 7
  // below its top to 14 above its bottom, 6 pixels wide.
  ASSERT_EQ(session.highlights.size(), 2u);
  const CRectL d = dock.Bounds();
  EXPECT_EQ(session.highlights[1].GetBounds(), CRectL(d.left, d.top + 7, d.right, d.bottom - 14));
  for (const CPointL p : {CPointL(d.left + 5, d.top + 40), CPointL(d.right - 6, d.top + 40),
                          CPointL(d.left + 40, d.top + 12), CPointL(d.left + 40, d.bottom - 20)})
    EXPECT_TRUE(session.highlights[1].Contains(p)) << p.x << "," << p.y;
  for (const CPointL p : {CPointL(d.left + 6, d.top + 40), CPointL(d.right - 7, d.top + 40),
                          CPointL(d.left + 40, d.top + 13), CPointL(d.left + 40, d.bottom - 21)})
    EXPECT_FALSE(session.highlights[1].Contains(p)) << p.x << "," << p.y;
  EXPECT_EQ(session.answers, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(SelectedTitle(dock), "Beta");
  EXPECT_EQ(dock.DropKind(), kTabDrag_None);
  EXPECT_EQ(dock.DragOverPane(), nullptr);
  EXPECT_EQ(process.NextProcessEvent(), nullptr);

  // 3 pixels never start it: a click.
  session = TabSession{window->GetOSWindow(), {}};
  Press(dock, CPointL(dock.GetTab(0)->TabRect().left + 6, 6), {{3, 3}, {-3, -3}});
  EXPECT_FALSE(session.ran);
  EXPECT_EQ(SelectedTitle(dock), "Alpha");
}

TEST_F(TabDockTest, TheDropKindFollowsTheMouseAndIntoShowsASixPixelFrame) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 1, 0, true);
  Open();
  CTabDock& top = *enclosure->Dock(0);
  CTabDock& last = *enclosure->Dock(1);
  const CRectL t = top.Bounds(), l = last.Bounds();
  const struct {
    CTabDock* dock;
    int32_t y;
    ETabDrag kind;
  } cases[] = {
      {&top, t.top, kTabDrag_Above},          {&top, t.top + 6, kTabDrag_Above},
      {&top, t.top + 7, kTabDrag_Into},       {&top, t.bottom - 8, kTabDrag_Into},
      {&top, t.bottom - 7, kTabDrag_Below},   {&last, l.top, kTabDrag_Into},
      {&last, l.bottom - 15, kTabDrag_Into},  {&last, l.bottom - 14, kTabDrag_Below},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.dock->DropKindAt(CPointL(50, c.y)), c.kind) << c.y;
  // The only, empty dock takes everything into it.
  enclosure->DeleteStack();
  hub.DisposePanels();
  enclosure->Open();
  EXPECT_EQ(enclosure->Dock(0)->DropKindAt(CPointL(5, 0)), kTabDrag_Into);
}

// Dropped as a new dock above the first one, the tab's panel goes to dock
// 0 after the drag, by a priority-50 event, and the others renumber.
TEST_F(TabDockTest, ATabDroppedAboveTheFirstDockMakesANewDockZero) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 1, 0, true);
  CTabPanel* gamma = AddPanel(hub, "Gamma", 1, 1, false);
  Open();
  CTabDock& top = *enclosure->Dock(0);
  CTabDock& bottom = *enclosure->Dock(1);
  bottom.UpdateTabGraphics();
  const CPointL above = CPointL(100, 2) + top.LocalToGlobalOffset();
  TabSession session{window->GetOSWindow(),
                     {{plat::kSimDragEnter, above}, {plat::kSimDragMove, above},
                      {plat::kSimDrop, above}}};
  session.watched = &top;
  plat::SetTrackDragForTesting(TabSession::Run, &session);
  Press(bottom, CPointL(bottom.GetTab(1)->TabRect().left + 6, 6), {{0, -40}});
  EXPECT_EQ(session.kinds[1], kTabDrag_Above);
  EXPECT_EQ(session.answers.back(), true);
  // Nothing moved yet: the event waits.
  EXPECT_EQ(enclosure->GetStack()->DockCount(), 2u);
  CProcessEvent* event = process.NextProcessEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Priority(), 50);
  RunEvents();
  CTabStack& stack = *enclosure->GetStack();
  ASSERT_EQ(stack.DockCount(), 3u);
  EXPECT_EQ(Titles(*stack.GetDock(0)), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(SelectedTitle(*stack.GetDock(0)), "Gamma");
  EXPECT_EQ(Titles(*stack.GetDock(1)), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(Titles(*stack.GetDock(2)), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(gamma->Dock(), 0u);
  EXPECT_EQ(hub.TabPanel(0, 1, 0)->Title().UTF8String(), "Alpha");
  EXPECT_EQ(hub.TabPanel(0, 2, 0)->Title().UTF8String(), "Beta");
  EXPECT_EQ(stack.GetDock(2)->DockIndex(), 2u);
}

// Dropped outside every dock: without tear-off nothing changes; with it
// the panel opens in a free enclosure, selected.
TEST_F(TabDockTest, ATabDroppedNowhereTearsOffOnlyWhenTheHubAllowsIt) {
  AddPanel(hub, "Alpha", 0, 0, true);
  CTabPanel* beta = AddPanel(hub, "Beta", 0, 1, false);
  Open();
  CTabDock& dock = *enclosure->Dock(0);
  dock.UpdateTabGraphics();
  const CPointL press(dock.GetTab(1)->TabRect().left + 6, 6);
  TabSession session{window->GetOSWindow(), {}};
  plat::SetTrackDragForTesting(TabSession::Run, &session);
  Press(dock, press, {{0, 200}});
  EXPECT_TRUE(session.ran);
  EXPECT_EQ(process.NextProcessEvent(), nullptr);
  EXPECT_EQ(Titles(dock), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(SelectedTitle(dock), "Alpha");

  hub.tearOff = true;
  Press(dock, press, {{0, 200}});
  RunEvents();
  EXPECT_EQ(Titles(dock), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(hub.opened, (std::vector<unsigned long>{7}));
  EXPECT_EQ(beta->Enclosure(), 7u);
  EXPECT_EQ(beta->Dock(), 0u);
  EXPECT_EQ(beta->Tab(), 0u);
  EXPECT_TRUE(beta->IsSelected());
  EXPECT_EQ(beta->Pane(), nullptr);
  // The only tab of an enclosure moves the enclosure instead.
  Press(dock, CPointL(dock.GetTab(0)->TabRect().left + 6, 6), {{0, 200}});
  RunEvents();
  EXPECT_EQ(enclosure->moves.size(), 1u);
  EXPECT_EQ(Titles(dock), (std::vector<std::string>{"Alpha"}));
}

// Moves inside one enclosure, carried out as the event runs: a lone tab
// dropped below its own dock or above the next one, or any tab into its
// own dock, is only selected; a lone tab joining another dock takes its
// dock away; a tab dropped below a dock makes a new dock there.
TEST_F(TabDockTest, MovesWithinAnEnclosureRenumberTheDocks) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 1, 0, true);
  AddPanel(hub, "Gamma", 1, 1, false);
  AddPanel(hub, "Delta", 2, 0, true);
  Open();
  CTabStack& stack = *enclosure->GetStack();
  const auto layout = [&] {
    std::vector<std::vector<std::string>> out;
    for (unsigned long i = 0; i < stack.DockCount(); ++i)
      out.push_back(Titles(*stack.GetDock(i)));
    return out;
  };
  const auto move = [&](unsigned long dock, unsigned long tab, unsigned long target, ETabDrag kind) {
    CTabEvent event(*stack.GetDock(dock)->GetTab(tab), *stack.GetDock(target), kind);
    event.Execute();
  };
  using Layout = std::vector<std::vector<std::string>>;
  const Layout start{{"Alpha"}, {"Beta", "Gamma"}, {"Delta"}};
  move(0, 0, 0, kTabDrag_Below);
  move(0, 0, 1, kTabDrag_Above);
  move(1, 1, 1, kTabDrag_Into);
  EXPECT_EQ(layout(), start);
  EXPECT_EQ(SelectedTitle(*stack.GetDock(1)), "Gamma");
  move(0, 0, 2, kTabDrag_Into);
  EXPECT_EQ(layout(), (Layout{{"Beta", "Gamma"}, {"Delta", "Alpha"}}));
  EXPECT_EQ(SelectedTitle(*stack.GetDock(1)), "Alpha");
  EXPECT_EQ(hub.TabPanel(0, 1, 1)->Title().UTF8String(), "Alpha");
  move(0, 0, 0, kTabDrag_Below);
  EXPECT_EQ(layout(), (Layout{{"Gamma"}, {"Beta"}, {"Delta", "Alpha"}}));
  EXPECT_EQ(SelectedTitle(*stack.GetDock(1)), "Beta");
  EXPECT_EQ(SelectedTitle(*stack.GetDock(0)), "Gamma");
}

// A queued move whose pane or target dock is destroyed before it runs is
// dropped from the queue; run twice, an event does its move once.
TEST_F(TabDockTest, AQueuedMoveGoesWithItsPaneOrDock) {
  AddPanel(hub, "Alpha", 0, 0, true);
  AddPanel(hub, "Beta", 0, 1, false);
  AddPanel(hub, "Gamma", 1, 0, true);
  Open();
  CTabStack& stack = *enclosure->GetStack();
  CTabEvent::Post(*stack.GetDock(0)->GetTab(1), *stack.GetDock(1), kTabDrag_Into);
  ASSERT_NE(process.NextProcessEvent(), nullptr);
  stack.RemoveDock(1);
  EXPECT_EQ(process.NextProcessEvent(), nullptr);

  CTabEvent::Post(*stack.GetDock(0)->GetTab(1), *stack.GetDock(0), kTabDrag_Below);
  ASSERT_NE(process.NextProcessEvent(), nullptr);
  stack.GetDock(0)->RemoveTab(1, false);
  EXPECT_EQ(process.NextProcessEvent(), nullptr);

  // Reopened, the panels are where they were: Beta below Alpha's dock.
  enclosure->DeleteStack();
  enclosure->Open();
  CTabStack& again = *enclosure->GetStack();
  ASSERT_EQ(Titles(*again.GetDock(0)), (std::vector<std::string>{"Alpha", "Beta"}));
  CTabEvent event(*again.GetDock(0)->GetTab(1), *again.GetDock(0), kTabDrag_Below);
  event.Execute();
  ASSERT_EQ(again.DockCount(), 3u);
  EXPECT_EQ(Titles(*again.GetDock(1)), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(Titles(*again.GetDock(2)), (std::vector<std::string>{"Gamma"}));
  event.Execute();
  EXPECT_EQ(again.DockCount(), 3u);
  EXPECT_EQ(event.Pane(), nullptr);
}

} // namespace
} // namespace Tarvo
