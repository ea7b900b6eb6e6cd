//===- framework/tests/SizeBarTests.cpp - Splitters between two panes -----===//
//
// Size bars between two panes of a 500 x 300 window: dragging with hard
// and soft minimums, snapping a side shut and open (also animated on the
// manual clock), the drawn bar, the builders and the sine ease-out.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/docking/CSizeBar.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/SmoothInterpolation.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "platform/port/PlatPort.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

using SizeBarTest = testing::WindowTest;

constexpr int32_t kSizeBarWindowWidth = 500, kSizeBarWindowHeight = 300, kSizeBarThickness = 7;

/// A dialog that counts its immediate redraws and runs a hook in each.
class SizeBarWindow : public testing::DialogHost {
public:
  SizeBarWindow() : DialogHost(CRectL(100, 100, 100 + kSizeBarWindowWidth, 100 + kSizeBarWindowHeight)) {}
  void UpdateAll() override {
    ++updates;
    if (onUpdate)
      onUpdate();
    DialogHost::UpdateAll();
  }
  int updates = 0;
  std::function<void()> onUpdate;
};

/// Left pane (id 1) from 0 to the bar, the bar, the right pane (id 2) from
/// the bar to the window's right edge.
struct SizeBarSplit {
  explicit SizeBarSplit(CSizeBar::Settings s, int32_t barLeft = 200,
                 CSizeBar::EOrientation o = CSizeBar::kSizeBar_Vertical, int32_t barWidth = kSizeBarThickness) {
    s.orientation = o;
    s.leftID = CObjID(1);
    s.rightID = CObjID(2);
    if (o == CSizeBar::kSizeBar_Vertical) {
      left = new CPane(w, CRectL(0, 0, barLeft, kSizeBarWindowHeight), kView_NoOptions, kBind_Fixed, CObjID(1));
      bar = new CSizeBar(w, CRectL(barLeft, 0, barLeft + barWidth, kSizeBarWindowHeight), kView_NoOptions,
                         kBind_Fixed, CObjID(3), s);
      right = new CPane(w, CRectL(barLeft + barWidth, 0, kSizeBarWindowWidth, kSizeBarWindowHeight), kView_NoOptions,
                        kBind_Fixed, CObjID(2));
    } else {
      left = new CPane(w, CRectL(0, 0, kSizeBarWindowWidth, barLeft), kView_NoOptions, kBind_Fixed, CObjID(1));
      bar = new CSizeBar(w, CRectL(0, barLeft, kSizeBarWindowWidth, barLeft + barWidth), kView_NoOptions,
                         kBind_Fixed, CObjID(3), s);
      right = new CPane(w, CRectL(0, barLeft + barWidth, kSizeBarWindowWidth, kSizeBarWindowHeight), kView_NoOptions,
                        kBind_Fixed, CObjID(2));
    }
    w.Open();
  }
  int32_t LeftWidth() const { return left->EnclosureView().Width(); }
  int32_t RightWidth() const { return right->EnclosureView().Width(); }

  /// Presses the bar, moves the mouse by each of moves along the bar's
  /// axis in turn (recording the left pane's extent after each), then releases; a move
  /// of kThrow throws from the loop instead.
  static constexpr int32_t kThrow = 99999;
  std::vector<int32_t> Drag(const std::vector<int32_t>& moves) {
    std::vector<int32_t> during;
    size_t i = 0;
    const CPointL press(bar->Bounds().left + 3, bar->Bounds().top + 3);
    const CPointL global = press + bar->LocalToGlobalOffset();
    CTracker::SetStepFunction([&](CTracker& t) {
      if (i >= moves.size()) {
        t.MouseUp();
        return;
      }
      resizingDuring = w.IsResizing();
      const int32_t dx = moves[i++];
      if (dx == kThrow)
        throw std::runtime_error("loop");
      const bool alongX = bar->Orientation() == CSizeBar::kSizeBar_Vertical;
      t.HandleMouse(CMouseState(global + (alongX ? CPointL(dx, 0) : CPointL(0, dx)),
                                CKeyboardMod(), CSystemTime(2)));
      during.push_back(alongX ? LeftWidth() : left->EnclosureView().Height());
    });
    struct Reset {
      ~Reset() { CTracker::SetStepFunction(nullptr); }
    } reset;
    bar->Click(CMouseClick(press, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                           kMsg_MouseDown.ID()));
    return during;
  }

  SizeBarWindow w;
  CPane* left = nullptr;
  CSizeBar* bar = nullptr;
  CPane* right = nullptr;
  bool resizingDuring = false;
};

CSizeBar::Settings SizeBarLimits(long kind, long leftMin, long rightMin) {
  CSizeBar::Settings s;
  s.limitKind = kind;
  s.leftMinimum = leftMin;
  s.rightMinimum = rightMin;
  return s;
}

CSizeBar::Settings SizeBarSnap(long direction, bool animated = false) {
  CSizeBar::Settings s;
  s.snapDirection = direction;
  s.animated = animated;
  return s;
}

// Soft minimum 150 on the left, starting 200 wide: near the minimum and
// near shut the drag snaps, elsewhere it follows the mouse; the release
// collapses a pane under half the minimum and grows one above it.
TEST_F(SizeBarTest, ASoftMinimumSnapsWhileDraggingAndSettlesAtTheRelease) {
  SizeBarSplit s(SizeBarLimits(CSizeBar::kSizeBar_LimitSoft, 150, 0));
  const struct {
    int32_t target, during, released;
  } cases[] = {
      {140, 150, 150}, {145, 150, 150}, {160, 150, 150}, {10, 0, 0},    {1, 0, 0},
      {11, 11, 0},     {74, 74, 0},     {75, 75, 150},   {139, 139, 150}, {161, 161, 161},
      {300, 300, 300},
  };
  for (const auto& c : cases) {
    s.bar->SetLocation(200);
    ASSERT_EQ(s.LeftWidth(), 200);
    EXPECT_EQ(s.Drag({c.target - 200}), std::vector<int32_t>{c.during}) << c.target;
    EXPECT_EQ(s.LeftWidth(), c.released) << c.target;
    EXPECT_EQ(s.bar->GetLocation(), c.released) << c.target;
    EXPECT_EQ(s.right->EnclosureView().left, c.released + kSizeBarThickness) << c.target;
    EXPECT_EQ(s.left->IsShown(), c.released > 0) << c.target;
    EXPECT_FALSE(s.w.IsResizing());
  }
}

// Hard minimums hold while dragging; when both cannot hold the right one
// wins; and no drag takes either pane below extent 0, whatever the limits
// ask. The panes share 493 pixels.
TEST_F(SizeBarTest, HardMinimumsHoldTheRightOneWinsAndNoPaneGoesBelowZero) {
  const struct {
    long kind, leftMin, rightMin;
    int32_t move, during, released;
  } cases[] = {
      {CSizeBar::kSizeBar_LimitHard, 150, 0, -100, 150, 150},
      {CSizeBar::kSizeBar_LimitHard, 150, 250, 100, 243, 243},
      // The right minimum wins while dragging; the release then grows the
      // left pane to its minimum.
      {CSizeBar::kSizeBar_LimitHard, 150, 400, -80, 93, 150},
      {CSizeBar::kSizeBar_LimitHard, 0, 600, 10, 0, 0},       // more than there is
      {CSizeBar::kSizeBar_LimitSoft, 0, 0, -1000, 0, 0},
      {CSizeBar::kSizeBar_LimitNone, 0, 0, 1000, 493, 493},
      {CSizeBar::kSizeBar_LimitSoft, 0, 290, 0 + 1, 203, 203}, // right snaps to 290
  };
  for (const auto& c : cases) {
    SizeBarSplit s(SizeBarLimits(c.kind, c.leftMin, c.rightMin));
    EXPECT_EQ(s.Drag({c.move}), std::vector<int32_t>{c.during}) << c.leftMin << " " << c.rightMin;
    EXPECT_EQ(s.LeftWidth(), c.released);
    EXPECT_GE(s.RightWidth(), 0);
    EXPECT_EQ(s.LeftWidth() + kSizeBarThickness + s.RightWidth(), kSizeBarWindowWidth);
  }
}

// With one pane only there is no bound on that side's growth, and the
// bounds stay right although the largest extent meets a subtraction.
TEST_F(SizeBarTest, ABarWithOnePaneMovesItsEdgeAlone) {
  CSizeBar::Settings settings;
  SizeBarSplit s(settings);
  delete s.right;
  s.right = nullptr;
  EXPECT_EQ(s.Drag({4000}), std::vector<int32_t>{4200});
  EXPECT_EQ(s.bar->GetLocation(), 4200);
  EXPECT_EQ(s.Drag({-5000}), std::vector<int32_t>{0});
  s.bar->SetLocation(100); // needs both panes
  EXPECT_EQ(s.bar->GetLocation(), 0);
  delete s.left;
  s.left = nullptr;
  EXPECT_TRUE(s.Drag({50}).empty()); // nothing to divide: no tracking
}

// A horizontal bar moves along y, a soft top minimum snapping as a left
// one does; each form shows its own cursor while it can be dragged.
TEST_F(SizeBarTest, AHorizontalBarDragsAlongYAndEachFormShowsItsCursor) {
  SizeBarSplit s(SizeBarLimits(CSizeBar::kSizeBar_LimitSoft, 100, 0), 150,
                 CSizeBar::kSizeBar_Horizontal);
  EXPECT_EQ(s.Drag({-45}), std::vector<int32_t>{100});
  EXPECT_EQ(s.bar->EnclosureView(), CRectL(0, 100, kSizeBarWindowWidth, 107));
  EXPECT_EQ(s.right->EnclosureView().top, 107);
  EXPECT_EQ(s.Drag({-95}), std::vector<int32_t>{0});

  const auto showsImageOf = [](const CSystemCursor& c) {
    const plat::ShownCursor shown = plat::GetShownCursor();
    return !shown.theme && std::memcmp(shown.image.data, c.Record().data, 32) == 0;
  };
  s.bar->SetCursor(CMouseState());
  EXPECT_TRUE(showsImageOf(BarTtoBCursor()));
  SizeBarSplit v(CSizeBar::Settings{});
  v.bar->SetCursor(CMouseState());
  EXPECT_TRUE(showsImageOf(BarLtoRCursor()));
  v.bar->Disable();
  v.bar->SetCursor(CMouseState());
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeArrowCursor);
}

TEST_F(SizeBarTest, SetLocationMovesTheBarAndBothEdges) {
  SizeBarSplit s(CSizeBar::Settings{}, 200, CSizeBar::kSizeBar_Horizontal);
  s.bar->SetLocation(120);
  EXPECT_EQ(s.bar->EnclosureView(), CRectL(0, 120, kSizeBarWindowWidth, 127));
  EXPECT_EQ(s.left->EnclosureView(), CRectL(0, 0, kSizeBarWindowWidth, 120));
  EXPECT_EQ(s.right->EnclosureView(), CRectL(0, 127, kSizeBarWindowWidth, kSizeBarWindowHeight));
  EXPECT_FALSE(s.bar->IsSnapClosed());
}

TEST_F(SizeBarTest, SnappingCollapsesTheSnapSideAndRestoresItsDistance) {
  {
    SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapLeft));
    s.bar->ToggleSnapOpen();
    EXPECT_TRUE(s.bar->IsSnapClosed());
    EXPECT_EQ(s.bar->SavedDistance(), 200);
    EXPECT_EQ(s.bar->GetLocation(), 0);
    EXPECT_TRUE(s.left->EnclosureView().IsEmpty());
    EXPECT_FALSE(s.left->IsShown());
    EXPECT_EQ(s.RightWidth(), kSizeBarWindowWidth - kSizeBarThickness);
    s.bar->ToggleSnapOpen();
    EXPECT_FALSE(s.bar->IsSnapClosed());
    EXPECT_EQ(s.bar->GetLocation(), 200);
    EXPECT_EQ(s.LeftWidth(), 200);
    EXPECT_TRUE(s.left->IsShown());

    // Double-clicks toggle; single clicks are not handled.
    const CMouseClick click(CPointL(1, 1), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                            kMsg_MouseDown.ID());
    EXPECT_FALSE(s.bar->MultiClick(click, 1));
    EXPECT_TRUE(s.bar->MultiClick(click, 2));
    EXPECT_TRUE(s.bar->IsSnapClosed());
    s.bar->Disable();
    EXPECT_FALSE(s.bar->MultiClick(click, 2));
    EXPECT_TRUE(s.bar->IsSnapClosed());
  }
  {
    SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapRight));
    s.bar->ToggleSnapOpen();
    EXPECT_EQ(s.bar->SavedDistance(), kSizeBarWindowWidth - 207);
    EXPECT_EQ(s.bar->GetLocation(), kSizeBarWindowWidth - kSizeBarThickness);
    EXPECT_FALSE(s.right->IsShown());
    s.bar->ToggleSnapOpen();
    EXPECT_EQ(s.bar->GetLocation(), 200);
    EXPECT_EQ(s.RightWidth(), kSizeBarWindowWidth - 207);
  }
  {
    // Already of zero extent: closed with nothing saved, nothing moves.
    SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapLeft), 0);
    s.bar->ToggleSnapOpen();
    EXPECT_TRUE(s.bar->IsSnapClosed());
    EXPECT_EQ(s.bar->SavedDistance(), 0);
    EXPECT_EQ(s.bar->GetLocation(), 0);
  }
  {
    // Without a snap direction or a pane nothing happens.
    SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapNone));
    s.bar->ToggleSnapOpen();
    EXPECT_FALSE(s.bar->IsSnapClosed());
    EXPECT_EQ(s.bar->GetLocation(), 200);
  }
}

// A drag that shuts the snap side counts as snapping it closed with the
// distance it had before; a double-click reopens it there, and a drag that
// moves the bar without shutting it leaves it open.
TEST_F(SizeBarTest, DraggingTheSnapSideShutSnapsItClosed) {
  SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapLeft));
  s.Drag({-60});
  EXPECT_FALSE(s.bar->IsSnapClosed());
  s.Drag({-300});
  EXPECT_EQ(s.LeftWidth(), 0);
  EXPECT_TRUE(s.bar->IsSnapClosed());
  EXPECT_EQ(s.bar->SavedDistance(), 140);
  s.bar->ToggleSnapOpen();
  EXPECT_EQ(s.bar->GetLocation(), 140);
  s.bar->ToggleSnapOpen();
  EXPECT_TRUE(s.bar->IsSnapClosed());
  s.Drag({30});
  EXPECT_FALSE(s.bar->IsSnapClosed());
  EXPECT_EQ(s.LeftWidth(), 30);
}

// The animation runs for 0.1 s of the framework's time, redrawing the
// window at once in each frame; here each redraw lasts 0.03 s.
TEST_F(SizeBarTest, AnimatedSnappingEasesOutOverATenthOfASecond) {
  CManualClock clock;
  SizeBarSplit s(SizeBarSnap(CSizeBar::kSizeBar_SnapLeft, true));
  std::vector<long> frames;
  s.w.onUpdate = [&] {
    frames.push_back(s.bar->GetLocation());
    clock.Advance(CSystemTime(0.03));
  };
  s.bar->ToggleSnapOpen();
  // The time is read before each redraw: the first two frames stand at 0.
  EXPECT_EQ(frames, (std::vector<long>{200, 200, 200 - 91, 200 - 162, 200 - 198}));
  EXPECT_EQ(s.bar->GetLocation(), 0);
  EXPECT_EQ(s.LeftWidth(), 0);

  // Not animated, or not visible: one step without redraws.
  frames.clear();
  s.bar->SetAnimated(false);
  s.bar->ToggleSnapOpen();
  EXPECT_EQ(s.bar->GetLocation(), 200);
  s.bar->SetAnimated(true);
  s.bar->Hide();
  s.bar->ToggleSnapOpen();
  EXPECT_EQ(s.bar->GetLocation(), 0);
  EXPECT_TRUE(frames.empty());
}

// The drag tells the window it is resizing; a loop that throws still ends
// the resizing and deletes the tracker, and the exception passes on.
TEST_F(SizeBarTest, ATrackerThatThrowsIsDeletedAndTheResizingEnds) {
  static int alive = 0;
  class CountedTracker : public CSizeBarTracker {
  public:
    using CSizeBarTracker::CSizeBarTracker;
    ~CountedTracker() override { --alive; }
  };
  class CountingBar : public CSizeBar {
  public:
    using CSizeBar::CSizeBar;
    CSizeBarTracker* MakeTracker() override {
      ++alive;
      return new CountedTracker(this, FindLeftPane(), FindRightPane(), true);
    }
  };
  SizeBarSplit s(CSizeBar::Settings{});
  CSizeBar::Settings settings;
  settings.leftID = CObjID(1);
  settings.rightID = CObjID(2);
  delete s.bar;
  s.bar = new CountingBar(s.w, CRectL(200, 0, 207, kSizeBarWindowHeight), kView_NoOptions, kBind_Fixed,
                          CObjID(3), settings);
  s.Drag({10, 20});
  EXPECT_TRUE(s.resizingDuring);
  EXPECT_FALSE(s.w.IsResizing());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(s.LeftWidth(), 220);

  EXPECT_THROW(s.Drag({-10, SizeBarSplit::kThrow}), std::runtime_error);
  EXPECT_FALSE(s.w.IsResizing());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(CTracker::gTracker, nullptr);
  EXPECT_EQ(s.LeftWidth(), 210); // where the last change put it
}

class SizeBarBrightProcess : public CProcess {
public:
  double brightness = 1.0;
  double GetBrightness() const override { return brightness; }
};

uint32_t SizeBarPixelAt(const CView& view, int32_t x, int32_t y) {
  const CPointL offset = view.LocalToPortOffset();
  return plat::GetPixelColor(view.GetPort()->GetOSPort(), static_cast<int16_t>(x + offset.x),
                             static_cast<int16_t>(y + offset.y));
}

// Across the axis of a 7-pixel bar: dark shadow, light twice, highlight,
// face twice, dark shadow; two 11-pixel grip lines of 3D shadow beside the
// middle, centred along it.
TEST_F(SizeBarTest, ABarWithoutIconIsDrawnIn3DWithTwoGripLines) {
  SizeBarBrightProcess process;
  const struct {
    double brightness;
    std::vector<uint32_t> across;
    uint32_t grip;
  } cases[] = {
      {1.0, {0x555555, 0xFFFFFF, 0xFFFFFF, 0xEEEEEE, 0xDDDDDD, 0xDDDDDD, 0x555555}, 0x888888},
      // Dark: every colour scaled by 0.4, the grip's by 0.6.
      {0.4, {0x222222, 0x666666, 0x666666, 0x5F5F5F, 0x585858, 0x585858, 0x222222}, 0x515151},
  };
  for (const auto o : {CSizeBar::kSizeBar_Vertical, CSizeBar::kSizeBar_Horizontal}) {
    SizeBarSplit s(CSizeBar::Settings{}, 100, o);
    const CRectL b = s.bar->Bounds();
    const bool v = o == CSizeBar::kSizeBar_Vertical;
    // (across, along) to local coordinates.
    const auto at = [&](int32_t across, int32_t along) {
      return v ? SizeBarPixelAt(*s.bar, b.left + across, b.top + along)
               : SizeBarPixelAt(*s.bar, b.left + along, b.top + across);
    };
    const int32_t middle = (v ? b.Height() : b.Width()) / 2;
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "vertical " << v << " brightness " << c.brightness);
      process.brightness = c.brightness;
      s.w.InvalidateAll();
      s.w.UpdateAll();
      for (int32_t i = 0; i < kSizeBarThickness; ++i)
        EXPECT_EQ(at(i, 10), c.across[static_cast<size_t>(i)]) << i;
      for (const int32_t line : {2, 4}) {
        EXPECT_EQ(at(line, middle - 6), c.across[static_cast<size_t>(line)]);
        for (int32_t k = -5; k <= 5; ++k)
          EXPECT_EQ(at(line, middle + k), c.grip) << line << " " << k;
        EXPECT_EQ(at(line, middle + 6), c.across[static_cast<size_t>(line)]);
      }
    }
  }
}

// With an icon the bar shows it at its offset; below brightness 0.47 the
// dark form.
TEST_F(SizeBarTest, TheIconFormTakesTheDarkIconBelowTheThreshold) {
  SizeBarBrightProcess process;
  const CIconSet plus = CDrawTools::IconSet(IconSet_Plus);
  const CIconSet minus = CDrawTools::IconSet(IconSet_Minus);
  ASSERT_GT(plus.Width(), 0);
  ASSERT_GT(minus.Width(), 0);
  const auto drawn = [&](const CIconSet& icon, const CIconSet& dark, double brightness) {
    CSizeBar::Settings settings;
    settings.icon = icon;
    settings.darkIcon = dark;
    settings.iconOffset = CPointL(1, 2);
    SizeBarSplit s(settings, 200, CSizeBar::kSizeBar_Vertical, static_cast<int32_t>(minus.Width()) + 2);
    process.brightness = brightness;
    s.w.InvalidateAll();
    s.w.UpdateAll();
    std::vector<uint32_t> pixels;
    const CRectL b = s.bar->Bounds();
    for (int32_t y = b.top; y < b.top + 2 + minus.Height(); ++y)
      for (int32_t x = b.left; x < b.right; ++x)
        pixels.push_back(SizeBarPixelAt(*s.bar, x, y));
    return pixels;
  };
  const auto light = drawn(plus, minus, 1.0), dark = drawn(plus, minus, 0.4);
  EXPECT_NE(light, dark);
  EXPECT_EQ(light, drawn(plus, plus, 0.4));
  EXPECT_EQ(dark, drawn(minus, minus, 1.0));
}

TEST_F(SizeBarTest, TheMouseOverTheBarIsKept) {
  SizeBarSplit s(CSizeBar::Settings{});
  s.bar->MouseEnter(CMouseState());
  EXPECT_TRUE(s.bar->IsMouseOver());
  s.bar->MouseLeave();
  EXPECT_FALSE(s.bar->IsMouseOver());
}

// The three builders: measured sizes, the keys of each form, the named
// constants, and the panes found by view id in a built row.
TEST_F(SizeBarTest, BuildersMeasureReadTheirKeysAndDefineTheirConstants) {
  testing::DialogHost w(CRectL(100, 100, 600, 400));
  w.Open();
  const struct {
    const char* name;
    int32_t orientation, width, height;
  } sizes[] = {
      {"CSizeBar", 0, 7, 11},
      {"CSizeBar", 1, 11, 7},
      {"CHorizontalSizeBar", 0, 11, 7},
      {"CVerticalSizeBar", 1, 7, 11},
  };
  for (const auto& c : sizes) {
    auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(c.name));
    ASSERT_NE(builder, nullptr) << c.name;
    CExpressView view;
    view.SetLong("orientation", c.orientation);
    builder->Measure(*w.GetContext(), view);
    EXPECT_EQ(view.MeasuredWidth(), c.width) << c.name;
    EXPECT_EQ(view.MeasuredHeight(), c.height) << c.name;
  }

  CExpressView view;
  view.SetParentView(&w);
  view.SetContext(w.GetContext());
  CView* root = view.Make(
      "CPane(placement: place_row, width: 400, height: 100) {"
      " CPane(view_id: 1, width: 150);"
      " CVerticalSizeBar(view_id: 5, left_id: 1, right_id: 2, left_min: 50, right_min: 60,"
      "   snap_direction: kVerticalSizeBar_SnapRight, limit_kind: kSizeBar_LimitHard,"
      "   animated: true);"
      " CPane(placement: place_column, view_id: 2, width: 200) {"
      "   CPane(view_id: 7, height: 40);"
      "   CHorizontalSizeBar(view_id: 6, top_id: 7, bottom_id: 8, top_min: 9,"
      "     snap_direction: kHorizontalSizeBar_SnapDown);"
      "   CPane(view_id: 8, height: 40); }"
      " CSizeBar(view_id: 4, orientation: kSizeBar_Horizontal, left_id: 2, right_id: 3,"
      "   view_options: kView_Disabled); }");
  ASSERT_NE(root, nullptr);
  auto* vertical = dynamic_cast<CVerticalSizeBar*>(root->FindChildPane(CObjID(5), true));
  auto* horizontal = dynamic_cast<CHorizontalSizeBar*>(root->FindChildPane(CObjID(6), true));
  auto* generic = dynamic_cast<CSizeBar*>(root->FindChildPane(CObjID(4), true));
  ASSERT_NE(vertical, nullptr);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(generic, nullptr);

  EXPECT_EQ(vertical->Orientation(), CSizeBar::kSizeBar_Vertical);
  EXPECT_EQ(vertical->EnclosureView().Width(), 7);
  EXPECT_EQ(vertical->LeftMinimum(), 50);
  EXPECT_EQ(vertical->RightMinimum(), 60);
  EXPECT_EQ(vertical->SnapDirection(), CSizeBar::kSizeBar_SnapRight);
  EXPECT_EQ(vertical->LimitKind(), CSizeBar::kSizeBar_LimitHard);
  EXPECT_TRUE(vertical->IsAnimated());
  EXPECT_NE(vertical->Flags() & CView::kInvalidOnActivate, 0u);
  EXPECT_EQ(vertical->FindLeftPane(), root->FindChildPane(CObjID(1), true));
  EXPECT_EQ(vertical->FindRightPane(), root->FindChildPane(CObjID(2), true));

  EXPECT_EQ(horizontal->Orientation(), CSizeBar::kSizeBar_Horizontal);
  EXPECT_EQ(horizontal->EnclosureView().Height(), 7);
  EXPECT_EQ(horizontal->LeftMinimum(), 9);
  EXPECT_EQ(horizontal->SnapDirection(), CSizeBar::kSizeBar_SnapRight);
  EXPECT_EQ(horizontal->FindLeftPane(), root->FindChildPane(CObjID(7), true));
  EXPECT_EQ(horizontal->FindRightPane(), root->FindChildPane(CObjID(8), true));
  EXPECT_FALSE(horizontal->IsAnimated());

  // The generic bar: the pane base's properties; a side whose id finds
  // nothing is absent.
  EXPECT_EQ(generic->Orientation(), CSizeBar::kSizeBar_Horizontal);
  EXPECT_FALSE(generic->IsEnabled());
  EXPECT_EQ(generic->Flags() & CView::kInvalidOnActivate, 0u);
  EXPECT_EQ(generic->FindLeftPane(), root->FindChildPane(CObjID(2), true));
  EXPECT_EQ(generic->FindRightPane(), nullptr);
}

TEST(SmoothInterpolation, EasesOutAlongAQuarterSineAndStaysInRange) {
  const struct {
    long from, to;
    double t;
    long want;
  } cases[] = {
      {0, 100, 1.0, 100}, {0, 100, 0.5, 71}, {0, 100, 0.25, 38}, {0, 100, 0.0, 0},
      {0, 200, 0.3, 91},  {10, 20, 2.0, 10}, // sin(pi) rounds to 0
      {0, 100, 1.2, 95},  {-50, 50, 0.5, 21},
      {100, 0, 0.5, 100}, // limited to at most 0, then at least 100
  };
  for (const auto& c : cases)
    EXPECT_EQ(SmoothInterpolation(c.from, c.to, c.t), c.want)
        << c.from << " " << c.to << " " << c.t;
}

} // namespace
} // namespace Tarvo
