//===- application/browser/tests/BrowserWidgetTests.cpp -------------------===//
//
// The tool bar's priority layout in its three modes, the status bar's
// layout and busy animation, and the browser's static text and text
// buttons, in real browser windows built from their layout.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <map>

#include "application/browser/BrowserStaticText.h"
#include "application/browser/BrowserToolbar.h"
#include "application/browser/StatusBarFrame.h"
#include "application/content/BrowserPane.h"
#include "application/browser/TextButton.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "framework/controls/CStaticImage.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CTimer.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;

// Ids of the tool bar's parts as the layout spells them. The tests find each part by this text, so
// a renamed pane in the layout must be renamed here too.
const char* const kReturn = "Kelvra/BrowserWindow/ReturnToApplicationFrame";
const char* const kSpacer2 = "Kelvra/BrowserWindow/Spacer2";
const char* const kWorkflow = "Kelvra/BrowserWindow/WorkflowTaskBorder";
const char* const kSwitcher = "Browser/Switcher/Super";
const char* const kDivider3 = "Kelvra/BrowserWindow/Divider3";
const char* const kDivider4 = "Kelvra/BrowserWindow/Divider4";
const char* const kQuick = "Kelvra/BrowserWindow/QuickSearchFlyoutPopup";
const char* const kCompact = "Kelvra/BrowserWindow/CompactButton";
const char* const kUltra = "Kelvra/BrowserWindow/UltraCompactButton";
const char* const kFlyout = "Kelvra/BrowserWindow/CompactFlyout";

// Lookup helpers shared by the tests below. The usual pattern is to set a pane's width, which lays
// it out at once, and then to read back the frames and visibility of its parts by id.
class Widgets : public BrowserTest {
protected:
  // The id must name a pane under the given view. A missing one is reported by name with EXPECT,
  // because ASSERT cannot be used in a method that returns a value. Frame and Shown use the result
  // directly, so they rely on the id being there.
  static Tarvo::CPane* Part(Tarvo::CView* in, const char* id) {
    Tarvo::CPane* pane = in->FindChildPane(CObjID(id), true);
    EXPECT_NE(pane, nullptr) << id;
    return pane;
  }
  static CRectL Frame(Tarvo::CView* in, const char* id) { return Part(in, id)->EnclosureView(); }
  static bool Shown(Tarvo::CView* in, const char* id) { return Part(in, id)->IsShown(); }
  /// Gives the pane this width; the resize lays it out.
  static void SetWidth(Tarvo::CPane* pane, int32_t width) {
    // The left edge stays and the right one moves, so positions measured from the left hold from
    // one width to the next.
    CRectL frame = pane->EnclosureView();
    frame.right = frame.left + width;
    pane->SetEnclosureView(frame);
  }
};

// Parts leave in groups as the room shrinks: the switcher with Divider3, then the workflow border
// with Spacer2, then the return frame, then Divider4 with quick search. The test measures the
// parts once, adds up the least room each level needs, and tries level 1 exactly and then one less
// than levels 1 to 4.
TEST_F(Widgets, TheToolBarHidesItsPartsByPriorityAsItNarrows) {
  BrowserToolbar* bar = Open(root)->GetWindow()->GetToolbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMode(), 0);
  const CRectL divider = Frame(bar, "Kelvra/BrowserWindow/Divider0");
  ASSERT_NE(BrowserToolbar::GetNaturalOffset(), 0);
  EXPECT_EQ(Frame(bar, "Browser/RevealRecent/Frame").left - divider.left,
            BrowserToolbar::GetNaturalOffset());
  // Room for the prioritized parts is counted from here, one gap of 4 past the last part that
  // stays put.
  const int32_t left = Frame(bar, "Browser/RevealRecent/Frame").right + 4;
  std::map<std::string, int32_t> width;
  for (const char* id : {kReturn, kSpacer2, kWorkflow, kDivider3, kDivider4, kQuick, kCompact})
    width[id] = Frame(bar, id).Width();
  EXPECT_EQ(width[kQuick], 200);
  // The widths each level needs, parts and 4 between each two.
  const int32_t level5 = width[kCompact];
  // Each added part brings one gap of 4 with it: quick search and Divider4 add 8, the return frame
  // below adds 4.
  const int32_t level4 = level5 + width[kQuick] + width[kDivider4] + 8;
  const int32_t level3 = level4 + width[kReturn] + 4;
  const int32_t level2 = level3 + width[kWorkflow] + width[kSpacer2] + 8;
  // 150 is the switcher's least width. Its measured width would not do here, because it stretches
  // with the bar.
  const int32_t level1 = level2 + 150 + width[kDivider3] + 8;

  // Ample width: every part, the switcher taking what is spare.
  SetWidth(bar, left + level1 + 6 + 97);
  // With 97 to spare beyond level 1 the switcher becomes 150 + 97 = 247 wide, while the other
  // parts keep their own widths.
  EXPECT_EQ(Frame(bar, kSwitcher).Width(), 150 + 97);
  EXPECT_EQ(Frame(bar, kCompact).right, bar->Bounds().right - 6);
  EXPECT_EQ(Frame(bar, kReturn).left, left);
  EXPECT_EQ(Frame(bar, kSpacer2).left, Frame(bar, kReturn).right + 4);
  EXPECT_EQ(Frame(bar, kWorkflow).left, Frame(bar, kSpacer2).right + 4);
  EXPECT_EQ(Frame(bar, kSwitcher).left, Frame(bar, kWorkflow).right + 4);
  EXPECT_EQ(Frame(bar, kDivider3).left, Frame(bar, kSwitcher).right + 4);
  EXPECT_EQ(Frame(bar, kQuick).right, Frame(bar, kCompact).left - 4);

  // A part not listed as hidden must be shown, so each case checks both sides of its limit.
  struct Case {
    int32_t available;
    std::vector<const char*> hidden;
  } cases[] = {
      {level1, {}},
      {level1 - 1, {kSwitcher, kDivider3}},
      {level2 - 1, {kSwitcher, kDivider3, kWorkflow, kSpacer2}},
      {level3 - 1, {kSwitcher, kDivider3, kWorkflow, kSpacer2, kReturn}},
      {level4 - 1, {kSwitcher, kDivider3, kWorkflow, kSpacer2, kReturn, kDivider4, kQuick}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    // The 6 is the right margin, added so that c.available is exactly the room the parts can use.
    SetWidth(bar, left + c.available + 6);
    for (const char* id : {kReturn, kSpacer2, kWorkflow, kSwitcher, kDivider3, kDivider4, kQuick, kCompact}) {
      // This compares addresses, not text. It works because the case lists and the loop use the
      // same constants; a repeated literal in a list might not match.
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
      EXPECT_EQ(Shown(bar, id), !hidden) << id;
    }
    EXPECT_EQ(Frame(bar, kCompact).right, bar->Bounds().right - 6) << "never hidden";
  }
  // When not even level 5 fits, nothing moves.
  const CRectL compact = Frame(bar, kCompact);
  // One less than the compact button alone needs. The bar stays as the level4 - 1 case left it,
  // which is why quick search is still hidden below.
  SetWidth(bar, left + level5 - 1 + 6);
  EXPECT_EQ(Frame(bar, kCompact), compact);
  EXPECT_TRUE(Shown(bar, kCompact));
  EXPECT_FALSE(Shown(bar, kQuick));
}

// Walks the modes 0, 1, 2, 1, 0 at one fixed width. Quick search is 200 wide in the full layout
// and 160 in both compact modes; the right margin is 6 in mode 1 and 21 in mode 2.
TEST_F(Widgets, TheToolBarsModesChooseTheirPartsQuickSearchWidthAndMargin) {
  BrowserToolbar* bar = Open(root)->GetWindow()->GetToolbar();
  ASSERT_NE(bar, nullptr);
  // At 900 all the full layout's parts fit, as the end of the test shows, so a part missing in
  // mode 1 was hidden by the mode and not for want of room.
  SetWidth(bar, 900);
  const int32_t offset = BrowserToolbar::GetNaturalOffset();
  const CRectL divider = Frame(bar, "Kelvra/BrowserWindow/Divider0");
  EXPECT_FALSE(Shown(bar, kUltra)) << "not part of the full layout";
  // The same mode changes nothing.
  SetWidth(Part(bar, kQuick), 180);
  // 180 is a width that none of the modes gives quick search. Had setting the current mode again
  // applied its widths, it would be back at 200.
  bar->SetMode(0);
  EXPECT_EQ(Frame(bar, kQuick).Width(), 180);

  bar->SetMode(1);
  EXPECT_EQ(Frame(bar, kQuick).Width(), 160);
  for (const char* id : {kReturn, kWorkflow, kSpacer2, kDivider3, kDivider4, kSwitcher})
    EXPECT_FALSE(Shown(bar, id)) << id;
  for (const char* id : {kQuick, kUltra, kCompact, kFlyout})
    EXPECT_TRUE(Shown(bar, id)) << id;
  EXPECT_EQ(Frame(bar, kFlyout).right, bar->Bounds().right - 6);
  EXPECT_EQ(Frame(bar, kCompact).right, Frame(bar, kFlyout).left - 4);
  // Compact mode moves this frame 9 nearer to Divider0; mode 0 must put the full offset back.
  EXPECT_EQ(Frame(bar, "Browser/RevealRecent/Frame").left - divider.left, offset - 9);

  bar->SetMode(2);
  EXPECT_EQ(Frame(bar, kFlyout).right, bar->Bounds().right - 21) << "ultra-compact's margin";
  EXPECT_EQ(Frame(bar, kQuick).Width(), 160);

  bar->SetMode(1);
  // Quick search returns to the mode's 200, not to the 180 set by hand earlier.
  bar->SetMode(0);
  EXPECT_EQ(Frame(bar, kQuick).Width(), 200);
  for (const char* id : {kReturn, kWorkflow, kSpacer2, kDivider3, kDivider4, kSwitcher})
    EXPECT_TRUE(Shown(bar, id)) << id << " back as it fits";
  EXPECT_FALSE(Shown(bar, kUltra));
  EXPECT_FALSE(Shown(bar, kFlyout));
  EXPECT_EQ(Frame(bar, "Browser/RevealRecent/Frame").left - divider.left, offset);
}

// One toggle of the window's display mode drives both bars. Ultra-compact is a step within compact
// mode, so turning it off leads back to mode 1, and it takes the second toggle to reach mode 0.
TEST_F(Widgets, ACompactWindowsToolBarAndStatusBarTakeItsModes) {
  BrowserWindow* window = Open(root)->GetWindow();
  ASSERT_NE(window->GetToolbar(), nullptr);
  ASSERT_NE(window->GetStatusBarFrame(), nullptr);
  window->ToggleDisplayMode();
  EXPECT_EQ(window->GetToolbar()->GetMode(), 1);
  EXPECT_TRUE(window->GetStatusBarFrame()->IsCompact());
  window->CompactMode().SetUltraCompact(true);
  EXPECT_EQ(window->GetToolbar()->GetMode(), 2);
  window->CompactMode().SetUltraCompact(false);
  EXPECT_EQ(window->GetToolbar()->GetMode(), 1);
  window->ToggleDisplayMode();
  EXPECT_EQ(window->GetToolbar()->GetMode(), 0);
  EXPECT_FALSE(window->GetStatusBarFrame()->IsCompact());
}

// The slider group is served first, up to 300 wide. The text gets what is left once that is at
// least 50, and the sort control appears only when its 200 still leaves the text 50.
TEST_F(Widgets, TheStatusBarGivesItsWidthToTheTextSliderAndSortControlInTurn) {
  BrowserWindow* window = Open(root)->GetWindow();
  StatusBarFrame* bar = window->GetStatusBarFrame();
  ASSERT_NE(bar, nullptr);
  // A sort control, as the sort pop-up's frame would be.
  new Tarvo::CFramePane(*bar, CRectL(0, 2, 200, 20), CRectL(), 0, 0, CObjID("Browser/Sort/Frame"),
                        Tarvo::kFrameEmpty);
  // Called after the sort pane is added, so the bar already has it as a child when it initializes.
  bar->InitializeView();
  bar->SetCompact(true); // no view group: the room is the whole bar
  const char* text = "Kelvra/BrowserWindow/StatusText";
  const char* slider = "Kelvra/BrowserWindow/SliderGroup";
  const char* sort = "Browser/Sort/Frame";
  const int32_t x = Frame(bar, "Kelvra/BrowserWindow/StatusBar/BusyIcon").right + 8;
  // W is the room from x to 15 short of the right edge.
  auto widthFor = [&](int32_t w) { return x + w + 15; };
  // The limits add up from the parts and gaps. Text and slider both fit from 50 + 8 + 100 = 158,
  // the slider is full at 50 + 8 + 300 = 358, and the sort control enters at 50 + 8 + 200 + 16 +
  // 300 = 574. One less, at 573, the text still has 573 - 300 - 8 = 265.
  struct Case {
    int32_t room;
    bool textShown;
    int32_t textWidth, sliderWidth;
    bool sortShown;
  } cases[] = {
      {100, false, 0, 0, false}, {157, true, 0, 157, false}, {158, true, 50, 100, false},
      {357, true, 50, 299, false}, {358, true, 50, 300, false}, {573, true, 265, 300, false},
      {574, true, 50, 300, true}, {800, true, 276, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    SetWidth(bar, widthFor(c.room));
    const int32_t limit = bar->Bounds().right - 15;
    // With all three parts hidden their frames mean nothing, so only visibility is checked.
    if (c.room <= 100) {
      EXPECT_FALSE(Shown(bar, text));
      EXPECT_FALSE(Shown(bar, slider));
      EXPECT_FALSE(Shown(bar, sort));
      continue;
    }
    EXPECT_EQ(Frame(bar, slider).right, limit);
    EXPECT_EQ(Frame(bar, slider).Width(), c.sliderWidth);
    EXPECT_TRUE(Shown(bar, slider));
    EXPECT_EQ(Shown(bar, sort), c.sortShown);
    // At 157 the text and its gap would leave the slider 157 - 58 = 99, less than its least width
    // of 100, so the slider takes the whole room.
    if (c.sliderWidth == c.room) {
      EXPECT_FALSE(Shown(bar, text)) << "no room left for the text";
      continue;
    }
    EXPECT_TRUE(Shown(bar, text));
    EXPECT_EQ(Frame(bar, text).left, x);
    EXPECT_EQ(Frame(bar, text).Width(), c.textWidth);
    if (c.sortShown) {
      // For a room of 800 this leaves the text 800 - 300 - 16 - 200 - 8 = 276.
      EXPECT_EQ(Frame(bar, sort).Width(), 200);
      EXPECT_EQ(Frame(bar, sort).right, Frame(bar, slider).left - 16);
      EXPECT_EQ(Frame(bar, text).right, Frame(bar, sort).left - 8);
    }
  }
  // Another content mode leaves only the busy icon.
  SetWidth(bar, widthFor(800));
  bar->SetContentMode(kContentWeb);
  EXPECT_FALSE(Shown(bar, text));
  EXPECT_FALSE(Shown(bar, slider));
  EXPECT_FALSE(Shown(bar, sort));
  // Returning to thumbnails brings the text back at the width already set, with no resize needed.
  bar->SetContentMode(kContentThumbnails);
  EXPECT_TRUE(Shown(bar, text));
}

// Two conditions decide whether the group shows: enough room, and a bar that is not compact. The
// test changes one at a time.
TEST_F(Widgets, TheViewGroupShowsWhenItLeavesRoomAndNeverInACompactWindow) {
  StatusBarFrame* bar = Open(root)->GetWindow()->GetStatusBarFrame();
  ASSERT_NE(bar, nullptr);
  const char* group = "Kelvra/BrowserWindow/ViewGroup";
  const int32_t x = Frame(bar, "Kelvra/BrowserWindow/StatusBar/BusyIcon").right + 8;
  SetWidth(bar, x + 600 + 15);
  EXPECT_TRUE(Shown(bar, group));
  EXPECT_EQ(Frame(bar, "Kelvra/BrowserWindow/SliderGroup").right, Frame(bar, group).left - 5);
  // Room below the group's width plus 105: hidden.
  SetWidth(bar, x + Frame(bar, group).Width() + 105 + 15);
  EXPECT_FALSE(Shown(bar, group));
  SetWidth(bar, x + 600 + 15);
  bar->SetCompact(true);
  EXPECT_FALSE(Shown(bar, group));
  // Wider than the 600 at which the group showed before, so it is the compact setting that hides
  // it here and not the room.
  SetWidth(bar, x + 700 + 15);
  EXPECT_FALSE(Shown(bar, group)) << "hidden through later layouts";
  // Leaving compact mode shows the group again by itself, without another change of width.
  bar->SetCompact(false);
  EXPECT_TRUE(Shown(bar, group));
}

TEST_F(Widgets, TheViewGroupAndTheSliderSitAtTheStatusBarsRightEdge) {
  BrowserWindow* window = Open(root)->GetWindow();
  // Sizes the window and not the bar, so the frames checked are those the window's own layout
  // gives the status bar.
  window->Position(CRectL(40, 60, 1240, 760));
  StatusBarFrame* bar = window->GetStatusBarFrame();
  ASSERT_NE(bar, nullptr);
  const CRectL group = Frame(bar, "Kelvra/BrowserWindow/ViewGroup");
  EXPECT_TRUE(Shown(bar, "Kelvra/BrowserWindow/ViewGroup"));
  EXPECT_GE(group.right, bar->Bounds().right - 15);
  const CRectL sliders = Frame(bar, "Kelvra/BrowserWindow/SliderGroup");
  EXPECT_EQ(sliders.right, group.left - 5);
  auto* sliderGroup = Part(bar, "Kelvra/BrowserWindow/SliderGroup");
  // The slider's frame is in its group's coordinates, so it is compared with the group's bounds
  // and not the bar's.
  EXPECT_GE(Frame(sliderGroup, "Kelvra/BrowserWindow/Slider").right,
            sliderGroup->Bounds().right - 3)
      << "the slider at its group's right";
}

TEST_F(Widgets, AClickOnTheThumbnailsMakesThemTheKeyboardTarget) {
  BrowserWindow* window = Open(root)->GetWindow();
  PBrowserTabPanel* content = window->GetTabHub()->FindPanel(C("contentTab"));
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->Pane(), nullptr);
  Tarvo::CView* pane = nullptr;
  // Searches only the direct children and picks by type; if there were several such panes, the
  // last would be used.
  for (int32_t i = 0; i < content->Pane()->ChildCount(); ++i)
    if (auto* found = dynamic_cast<BrowserPane*>(content->Pane()->GetChild(i)))
      pane = found;
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->CanBullseye()) << "the arrow keys must reach the thumbnails";
}

// StartBusy sets the indicator spinning and StopBusy makes it wind down for eight more ticks
// before it is idle. The timer outlives that by one tick.
TEST_F(Widgets, TheBusyIconShowsFromTheSecondTickAndTurnsOnceMoreAfterAStop) {
  Tarvo::CManualClock clock;
  BrowserWindow* window = Open(root)->GetWindow();
  window->SetScanning(false); // the window's status update leaves it idle
  window->UpdateStatusText(false);
  StatusBarFrame* bar = window->GetStatusBarFrame();
  ASSERT_NE(bar, nullptr);
  const char* icon = "Kelvra/BrowserWindow/StatusBar/BusyIcon";
  // The opening may have left the indicator turning: let it run out.
  bar->StopBusy();
  // Twelve ticks are more than the eight a wind-down takes, so the indicator is idle whatever
  // state it was in when stopped.
  for (int tick = 0; tick < 12; ++tick)
    clock.Advance(Tarvo::CSystemTime(0.1));
  ASSERT_EQ(bar->GetBusyState(), StatusBarFrame::kIdle);
  bar->StartBusy();
  bar->StopBusy(); // before the first tick
  EXPECT_EQ(bar->GetBusyState(), StatusBarFrame::kWindingDown);
  bar->AdjustView(CRectL());
  EXPECT_TRUE(Shown(bar, icon));
  // Each tick of the wind-down shows the next frame; the eighth ends it.
  int frames = 0;
  // The limit of 12 keeps the loop finite if the state does not reach idle; the count of frames
  // then fails the check below.
  for (int tick = 0; tick < 12 && bar->GetBusyState() != StatusBarFrame::kIdle; ++tick) {
    clock.Advance(Tarvo::CSystemTime(0.1));
    ++frames;
    EXPECT_TRUE(Shown(bar, icon));
  }
  EXPECT_EQ(frames, 8) << "a whole turn after the stop";
  EXPECT_TRUE(bar->GetBusyTimer()->IsTicking());
  // Idle does not yet mean stopped: the eighth tick still shows a frame, and this ninth one stops
  // the timer and hides the icon.
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_FALSE(bar->GetBusyTimer()->IsTicking());
  EXPECT_FALSE(Shown(bar, icon));

  // A start while winding down spins on without starting over.
  bar->StartBusy();
  clock.Advance(Tarvo::CSystemTime(0.1));
  clock.Advance(Tarvo::CSystemTime(0.1));
  // Stopped in mid-turn and started again with no tick between, the indicator must go straight
  // back to spinning.
  bar->StopBusy();
  bar->StartBusy();
  EXPECT_EQ(bar->GetBusyState(), StatusBarFrame::kSpinning);
}

TEST_F(Widgets, StaticTextTurnsWhiteOnADarkInterfaceAndTextButtonsHaveAMinimumSize) {
  PPreferences& prefs = *GetPreferences();
  const CString key("UIBrightness");
  struct Case {
    int32_t level;
    uint32_t color;
  } cases[] = {{0, 0xFFFFFFFFu}, {119, 0xFFFFFFFFu}, {121, 0xFF000000u}, {214, 0xFF000000u}};
  // White at 119 and black at 121 place the change between them; 120 itself is not tried.
  for (const Case& c : cases) {
    prefs.SetLong(key, c.level);
    // The theme is forgotten after each change of the preference, so that the color is worked out
    // from the new level and not from one kept earlier.
    ForgetInterfaceTheme();
    EXPECT_EQ(BrowserStaticText::TextColor(), c.color) << c.level;
  }
  // Takes the test's level out of the preferences and forgets the theme again before a window is
  // opened.
  prefs.RemoveValue(key, true);
  ForgetInterfaceTheme();
  EXPECT_NE(dynamic_cast<BrowserStaticText*>(
                Open(root)->GetWindow()->FindChildPane(CObjID("Kelvra/BrowserWindow/StatusText"), true)),
            nullptr);

  // The width is the title's plus 16, at least 80: 60 + 16 = 76 becomes 80, and 100 + 16 gives
  // 116. The height is the title's plus the second argument, at least 18: 9 + 6 = 15 becomes 18,
  // and 11 + 8 gives 19.
  EXPECT_EQ(TextButton::SizeForTitle({60, 10}, 8), Tarvo::CPointL(80, 18));
  EXPECT_EQ(TextButton::SizeForTitle({63, 9}, 6), Tarvo::CPointL(80, 18));
  EXPECT_EQ(TextButton::SizeForTitle({64, 11}, 8), Tarvo::CPointL(80, 19));
  EXPECT_EQ(TextButton::SizeForTitle({100, 14}, 6), Tarvo::CPointL(116, 20));
}

} // namespace
} // namespace KelvraUI::testing
