//===- application/browser/tests/SidePanelTests.cpp -----------------------===//
//
// The side panels of a window: hiding and showing a panel by name, the
// sides that close and open with them, and the sides giving way as the
// window narrows.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/ScriptPanels.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CRectL;

class SidePanelTest : public BrowserTest {
protected:
  /// A window 1000 pixels wide with Essentials' sides.
  BrowserWindow* OpenWide() {
    BrowserWindow* window = Open(root)->GetWindow();
    window->Position(CRectL(40, 60, 1040, 760));
    return window;
  }
  static int32_t LeftWidth(BrowserWindow* w) {
    return static_cast<int32_t>(w->GetLeftSizer()->GetLocation());
  }
  static int32_t RightWidth(BrowserWindow* w) {
    return w->View().Width() - static_cast<int32_t>(w->GetRightSizer()->GetLocation());
  }
  /// The sides LEFT and RIGHT pixels wide, placed as a drag of their bars
  /// leaves them.
  static void PlaceSides(BrowserWindow* w, int32_t left, int32_t right) {
    w->GetLeftSizer()->SetLocation(left);
    w->GetRightSizer()->SetLocation(w->View().Width() - right);
  }
  static void Narrow(BrowserWindow* w, int32_t width) {
    CRectL frame;
    w->GetDesktopBounds(frame);
    frame.right = frame.left + width;
    w->Position(frame);
  }
};

TEST_F(SidePanelTest, HidingTheRightsLastPanelClosesItAndShowingPutsItBack) {
  BrowserWindow* window = OpenWide();
  PBrowserTabHub* hub = window->GetTabHub();
  Tarvo::CTabStack* right = window->GetRightTabs()->GetStack();
  // Essentials: Preview alone in the right's first dock, Metadata and
  // Keywords in its second.
  ASSERT_EQ(right->DockCount(), 2u);
  window->SidePanels().ShowPanel(C("cinemaPreviewTab"), false);
  EXPECT_EQ(right->DockCount(), 1u) << "an emptied dock goes when others are left";
  EXPECT_FALSE(window->SidePanels().IsPanelShown(C("cinemaPreviewTab")));
  EXPECT_TRUE(window->IsRightSideOpen());

  PBrowserTabPanel* keywords = hub->FindPanel(C("keywordsTab"));
  ASSERT_EQ(keywords->Tab(), 1u);
  window->SidePanels().ShowPanel(C("keywordsTab"), false);
  window->SidePanels().ShowPanel(C("metadataTab"), false);
  EXPECT_FALSE(window->IsRightSideOpen()) << "the only dock emptied closes the side";
  EXPECT_EQ(keywords->Enclosure(), kNoEnclosure);

  window->SidePanels().ShowPanel(C("keywordsTab"), true);
  EXPECT_TRUE(window->IsRightSideOpen());
  EXPECT_TRUE(window->SidePanels().IsPanelShown(C("keywordsTab")));
  EXPECT_EQ(keywords->Enclosure(), 2u);
  EXPECT_EQ(right->GetDock(0)->SelectedTab()->Panel(), keywords);
  window->SidePanels().ShowPanel(C("metadataTab"), true);
  EXPECT_EQ(right->GetDock(0)->GetTab(0)->Panel(), hub->FindPanel(C("metadataTab")))
      << "back at its own tab, before Keywords";
  EXPECT_EQ(right->GetDock(0)->GetTab(1)->Panel(), keywords);

  window->SidePanels().ShowPanel(C("noSuchTab"), true); // nothing
  EXPECT_FALSE(window->SidePanels().IsPanelShown(C("noSuchTab")));
  EXPECT_TRUE(window->SidePanels().IsPanelShown(C("contentTab")));
}

TEST_F(SidePanelTest, ShowingAPanelOnAClosedSideOpensItAndSelectsItsTab) {
  BrowserWindow* window = OpenWide();
  window->SidePanels().SetSideColumnOpen(false, false, false);
  ASSERT_FALSE(window->SidePanels().IsPanelShown(C("foldersTab")));
  window->SidePanels().ShowPanel(C("foldersTab"), true);
  EXPECT_TRUE(window->IsLeftSideOpen());
  EXPECT_EQ(window->GetLeftTabs()->GetStack()->GetDock(0)->SelectedTab()->Panel(),
            window->GetTabHub()->FindPanel(C("foldersTab")));
}

TEST_F(SidePanelTest, NarrowingTakesFromBothSidesAndClosesThoseThatGetTooNarrow) {
  BrowserWindow* window = OpenWide();
  PlaceSides(window, 150, 150);
  const int32_t left = LeftWidth(window);
  const int32_t centre = window->GetCenterTabs()->EnclosureView().Width();
  const int32_t right = RightWidth(window);
  // Narrowed so that the centre would fall 60 short of 150: 30 from each side.
  const int32_t narrowed = 1000 - (centre - 150) - 60;
  Narrow(window, narrowed);
  EXPECT_EQ(LeftWidth(window), left - 30);
  EXPECT_EQ(RightWidth(window), right - 30);
  EXPECT_EQ(window->GetCenterTabs()->EnclosureView().Width(), 150);
  EXPECT_TRUE(window->IsLeftSideOpen());
  EXPECT_TRUE(window->IsRightSideOpen());

  // A side that would be left 99 pixels or narrower closes instead.
  ASSERT_LE(left - 60, 99);
  Narrow(window, narrowed - 60);
  EXPECT_FALSE(window->IsLeftSideOpen());
  EXPECT_EQ(window->IsRightSideOpen(), right - 60 > 99);

  // At 249 pixels or less both close, and no bar moves.
  BrowserWindow* small = OpenWide();
  Narrow(small, 249);
  EXPECT_FALSE(small->IsLeftSideOpen());
  EXPECT_FALSE(small->IsRightSideOpen());
}

TEST_F(SidePanelTest, WideningKeepsTheSidesSharesAndNarrowingBackGivesTheirWidthsBack) {
  BrowserWindow* window = OpenWide();
  PlaceSides(window, 200, 150);
  const int32_t width = window->View().Width();
  const int32_t framed = 1000 - width; // the frame around the view
  Narrow(window, 2 * width + framed);  // maximised, say
  EXPECT_EQ(LeftWidth(window), 400);
  EXPECT_EQ(RightWidth(window), 300);
  Narrow(window, width * 3 / 2 + framed);
  EXPECT_EQ(LeftWidth(window), 300);
  EXPECT_EQ(RightWidth(window), 225);
  Narrow(window, 1000); // normalised
  EXPECT_EQ(LeftWidth(window), 200);
  EXPECT_EQ(RightWidth(window), 150);

  // Widened further than it began, narrowed below that at once: the sides
  // as they were, then giving way to the centre as the window narrows.
  const int32_t centre = window->GetCenterTabs()->EnclosureView().Width();
  Narrow(window, 2 * width + framed);
  Narrow(window, 1000 - (centre - 150) - 40);
  EXPECT_EQ(LeftWidth(window), 180);
  EXPECT_EQ(RightWidth(window), 130);

  // Sides placed anew in a wide window take their shares from there.
  BrowserWindow* other = OpenWide();
  Narrow(other, 2 * width + framed);
  PlaceSides(other, 250, 250);
  Narrow(other, 3 * width + framed);
  EXPECT_EQ(LeftWidth(other), 375);
  EXPECT_EQ(RightWidth(other), 375);

  // A closed side stays closed; the open one keeps its share.
  BrowserWindow* closed = OpenWide();
  PlaceSides(closed, 200, 200);
  closed->SidePanels().SetSideColumnOpen(false, false, true);
  ASSERT_FALSE(closed->IsRightSideOpen());
  Narrow(closed, 2 * width + framed);
  EXPECT_EQ(LeftWidth(closed), 400);
  EXPECT_FALSE(closed->IsRightSideOpen());
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST_F(SidePanelTest, AScriptPanelAddedRightWithExpandOpensTheRightSideAsTheSelectedTab) {
  BrowserWindow* window = OpenWide();
  window->SidePanels().SetSideColumnOpen(false, false, false);
  PBrowserTabHub* hub = window->GetTabHub();
  ScriptTabPanel* panel = MakeScriptPanel(*hub, C("Notes"), C("notesTab"), 1, 0, 0, false);
  EXPECT_EQ(panel->GetKind(), 1);
  EXPECT_EQ(panel->Size(), Tarvo::CPointL(206, 96));
  EXPECT_EQ(panel->MinimumSize(), Tarvo::CPointL(206, 96));
  EXPECT_EQ(panel->GetScriptTabPane(), nullptr) << "not docked yet";
  EXPECT_EQ(hub->FindPanel(C("notesTab")), panel);

  hub->AddPanelToDock(panel, 2, 0, true, true);
  EXPECT_TRUE(window->IsRightSideOpen());
  Tarvo::CTabStack* right = window->GetRightTabs()->GetStack();
  ASSERT_GT(right->DockCount(), 0u);
  EXPECT_EQ(right->GetDock(0)->SelectedTab()->Panel(), panel);
  EXPECT_EQ(S(panel->DisplayTitle()), "NOTES");
  ASSERT_NE(panel->GetFrame(), nullptr) << "the pane comes from ScriptTab.yvo";
  EXPECT_NE(panel->GetScriptTabPane(), nullptr);

  HTMLTabPanel* web = FindOrMakeWebPanel(*hub, C("Page"), C("pageTab"), 1, 0, 0, false);
  EXPECT_EQ(web->GetKind(), 0);
  EXPECT_EQ(web->Size(), Tarvo::CPointL(0, 0));
  EXPECT_EQ(FindOrMakeWebPanel(*hub, C("Page"), C("pageTab"), 1, 0, 0, false), web)
      << "the web panel of that name is found again";
}


/// Counts the content rebuilds the window asks for.
class RebuildCountingAdapter : public FakeAdapter {
public:
  void RebuildCells(bool) override { ++rebuilds; }
  int rebuilds = 0;
};

TEST_F(SidePanelTest, ShowingTheFilterPanelRebuildsTheContentOnce) {
  BrowserWindow* window = OpenWide();
  RebuildCountingAdapter adapter;
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &adapter));
  PBrowserTabPanel* filter = window->GetTabHub()->FindPanel(C("filterTab"));
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->Enclosure(), 0u);
  window->SidePanels().SetSideColumnOpen(false, false, false);
  ASSERT_FALSE(window->IsFilterListVisible());

  window->SidePanels().ShowPanel(C("filterTab"), true);
  EXPECT_TRUE(window->IsFilterListVisible());
  EXPECT_EQ(adapter.rebuilds, 1);
  window->SidePanels().ShowPanel(C("filterTab"), true); // the open side toggles closed
  EXPECT_FALSE(window->IsFilterListVisible());
  window->SidePanels().ShowPanel(C("filterTab"), false);
  EXPECT_EQ(adapter.rebuilds, 1) << "only the list becoming visible rebuilds";
  window->UnregisterNodeAdapter(1);
}

} // namespace
} // namespace KelvraUI::testing
