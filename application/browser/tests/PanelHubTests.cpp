//===- application/browser/tests/PanelHubTests.cpp ------------------------===//
//
// A document's panel hub: the ten standard panels in their order, names,
// titles and places; the window's three columns made from it; finding,
// placing and removing panels.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"

namespace KelvraUI::testing {
namespace {

// Checks a document's panel hub in two settings. Without a window the hub only records a column, a
// dock and a tab for each panel, and the tests read those numbers back. With a window the same
// panels sit as tabs in stacks of docks, and the last test moves them about and compares the hub's
// record with the docks themselves. Panels are reached by index or by name; makers registered for
// a name must be in place before the hub is created.
class PanelHubTest : public BrowserTest {};

TEST_F(PanelHubTest, AFreshHubHoldsTheTenStandardPanelsInOrderAtTheirPlaces) {
  // This document gets no nodes and no window, so everything below is the hub's own record and not
  // a layout.
  BrowserDocument document(process->Services(), NodeList(), 0);
  PBrowserTabHub* hub = GetOrCreateTabHub(&document);
  // The second call must give back the same hub, as the later tests rely on when they call
  // GetOrCreateTabHub repeatedly.
  ASSERT_EQ(GetOrCreateTabHub(&document), hub);
  // A row's position is the expected index in the hub. The seven panels of enclosure 0, dock 1
  // start at tab 1, not 0, so a recorded tab number is not a position counted from zero.
  struct Place {
    const char* name;
    const char* title;
    unsigned long enclosure, dock, tab;
    bool selected;
  } places[] = {
      {"contentTab", "Content", 1, 0, 0, true},
      {"foldersTab", "Folders", 0, 0, 0, true},
      {"favoritesTab", "Favorites", 2, 0, 0, true},
      {"metadataTab", "Metadata", 0, 1, 1, false},
      {"keywordsTab", "Keywords", 0, 1, 2, false},
      {"filterTab", "Filter", 0, 1, 3, false},
      {"cinemaPreviewTab", "Preview", 0, 1, 4, false},
      {"inspectorTab", "Inspector", 0, 1, 5, false},
      {"collectionTab", "Collections", 0, 1, 6, false},
      {"publishTab", "Export", 0, 1, 7, false},
  };
  // This has to stop the test on a mismatch, because the loop uses the hub's count to index the
  // table and would read past its end if the hub held more panels.
  ASSERT_EQ(hub->PanelCount(), std::size(places));
  for (unsigned long i = 0; i < hub->PanelCount(); ++i) {
    const Place& p = places[i];
    auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(S(panel->GetName()), p.name);
    EXPECT_EQ(S(panel->Title()), p.title);
    EXPECT_EQ(panel->Enclosure(), p.enclosure) << p.name;
    EXPECT_EQ(panel->Dock(), p.dock) << p.name;
    EXPECT_EQ(panel->Tab(), p.tab) << p.name;
    EXPECT_EQ(panel->IsSelected(), p.selected) << p.name;
    // The preview panel alone starts with a size of zero; the other nine share one size.
    const bool preview = std::string(p.name) == "cinemaPreviewTab";
    EXPECT_EQ(panel->Size(), preview ? Tarvo::CPointL(0, 0) : Tarvo::CPointL(206, 96));
    // The largest signed 32-bit value in both directions, so in practice no upper limit.
    EXPECT_EQ(panel->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647));
    EXPECT_EQ(panel->GetDocument(), &document);
  }
  EXPECT_EQ(hub->FindPanel(C("foldersTab")), hub->GetPanel(1));
  EXPECT_EQ(hub->FindPanel(C("FoldersTab")), nullptr); // letter case counts
  // An empty name matches no panel, and the search returns null just as for an unknown name.
  EXPECT_EQ(hub->FindPanel(CString()), nullptr);
  EXPECT_EQ(S(PBrowserTabHub::GetPanelName(nullptr)), "unknown");
  EXPECT_EQ(hub->GetDiagnosticsPane(), nullptr);
  EXPECT_EQ(hub->GetContentPane(), nullptr); // no window: no pane yet
  // The counts follow from the recorded places alone: enclosure 0 uses docks 0 and 1, which gives
  // two, while the other two enclosures use only dock 0.
  EXPECT_EQ(hub->DockCount(0), 2u);
  EXPECT_EQ(hub->DockCount(1), 1u);
  EXPECT_EQ(hub->DockCount(2), 1u);
}

// Makes a folders panel that can be told from the hub's own: the last argument, 7, comes back from
// GetKind, where a panel the hub makes itself reports 0.
PBrowserTabPanel* MakeOnlyFolders(PBrowserTabHub& hub) {
  return new PBrowserTabPanel(hub, "Own", CString("foldersTab"), Tarvo::CPointL(1, 1),
                              Tarvo::CPointL(1, 1), Tarvo::CPointL(1, 1), 2, 0, 0, false, 7);
}

TEST_F(PanelHubTest, TheFactoryMakesThePanelsItKnowsAndTheHubTheRestInTheSameOrder) {
  // Registration comes before the document's hub is created, since the hub has its ten panels from
  // then on.
  RegisterStandardPanelMaker("foldersTab", &MakeOnlyFolders);
  BrowserDocument document(process->Services(), NodeList(), 0);
  PBrowserTabHub* hub = GetOrCreateTabHub(&document);
  // The makers are held outside the hub, so they are dropped before the first assertion; a failing
  // ASSERT returns at once and would otherwise leave this maker for later tests.
  ForgetStandardPanelMakers();
  ASSERT_EQ(hub->PanelCount(), 10u);
  // Index 1 is the folders panel's usual slot: a panel from a maker takes the place of the
  // standard one and adds no eleventh.
  auto* folders = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(1));
  ASSERT_NE(folders, nullptr);
  EXPECT_EQ(folders->GetKind(), 7);
  // The direct getter and the search by name must both lead to the maker's panel, not to a second
  // one.
  EXPECT_EQ(hub->GetFoldersPanel(), folders);
  EXPECT_EQ(hub->FindPanel(C("foldersTab")), folders);
  EXPECT_EQ(hub->GetKeywordsPanel(), hub->FindPanel(C("keywordsTab")));
  EXPECT_EQ(hub->GetKeywordsPanel()->GetKind(), 0);
}

TEST_F(PanelHubTest, DisplayTitlesAreUpperCaseUnlessTheSwitchReadsZero) {
  EXPECT_EQ(S(PBrowserTabPanel::DisplayTitleOf(C("Folders"), true)), "FOLDERS");
  EXPECT_EQ(S(PBrowserTabPanel::DisplayTitleOf(C("Folders"), false)), "Folders");
  BrowserDocument document(process->Services(), NodeList(), 0);
  // Nothing here sets the switch, so this reads the title as it is by default.
  EXPECT_EQ(S(GetOrCreateTabHub(&document)->FindPanel(C("filterTab"))->DisplayTitle()), "FILTER");
}

// SetLocation records the column a panel leaves, not the one it enters. The moves here are 0 to
// nowhere, nowhere to 2, then 2 to 1, and the remembered values are 0, 0 and 2.
TEST_F(PanelHubTest, APanelLeavingTheColumnsRemembersTheLastOneItWasIn) {
  BrowserDocument document(process->Services(), NodeList(), 0);
  PBrowserTabPanel* folders = GetOrCreateTabHub(&document)->FindPanel(C("foldersTab"));
  folders->SetLocation(kNoEnclosure, 0, 0);
  EXPECT_EQ(folders->GetLastDockedEnclosure(), 0u);
  folders->SetLocation(2, 0, 0);
  EXPECT_EQ(folders->GetLastDockedEnclosure(), 0u); // "nowhere" is not recorded
  folders->SetLocation(1, 0, 0);
  EXPECT_EQ(folders->GetLastDockedEnclosure(), 2u);
}

TEST_F(PanelHubTest, TheWindowsColumnsGetADockPerDockIndexAndPanelsMoveBetweenThem) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  PBrowserTabHub* hub = window->GetTabHub();
  ASSERT_NE(window->GetLeftTabs(), nullptr);
  ASSERT_NE(window->GetCenterTabs(), nullptr);
  ASSERT_NE(window->GetRightTabs(), nullptr);
  // A new window opens with the default workspace, Essentials.
  Tarvo::CTabStack* left = window->GetLeftTabs()->GetStack();
  Tarvo::CTabStack* right = window->GetRightTabs()->GetStack();
  ASSERT_EQ(left->DockCount(), 2u);
  // The workspace has rearranged the panels: in a fresh hub favorites is in enclosure 2 and
  // folders is the first tab of its dock.
  EXPECT_EQ(left->GetDock(0)->GetTab(0)->Panel(), hub->FindPanel(C("favoritesTab")));
  EXPECT_EQ(left->GetDock(0)->GetTab(1)->Panel(), hub->FindPanel(C("foldersTab")));
  EXPECT_EQ(window->GetCenterTabs()->GetStack()->DockCount(), 1u);
  ASSERT_EQ(right->DockCount(), 2u);
  EXPECT_NE(hub->GetContentPane(), nullptr);

  // The only tab of a dock takes the dock with it.
  PBrowserTabPanel* preview = hub->FindPanel(C("cinemaPreviewTab"));
  // These two checks secure the starting point: the step below proves something only if the
  // preview is alone in its dock.
  ASSERT_EQ(right->GetDock(0)->TabCount(), 1u);
  ASSERT_EQ(right->GetDock(0)->GetTab(0)->Panel(), preview);
  // Once the first dock has gone the second moves up, so index 0 of the right column means a
  // different dock from here on.
  hub->RemovePanelFromDock(preview);
  EXPECT_EQ(right->DockCount(), 1u);

  // Dock 9 of two is the last one; the panel becomes its last tab.
  const unsigned long tabs = left->GetDock(1)->TabCount();
  // The left column has two docks, so index 9 is brought down to 1, and the panel reports that
  // real index afterwards.
  hub->AddPanelToDock(preview, 0, 9, true, false);
  EXPECT_EQ(preview->Enclosure(), 0u);
  EXPECT_EQ(preview->Dock(), 1u);
  ASSERT_EQ(left->GetDock(1)->TabCount(), tabs + 1);
  EXPECT_EQ(left->GetDock(1)->GetTab(tabs)->Panel(), preview);
  EXPECT_EQ(left->GetDock(1)->SelectedTab()->Panel(), preview);

  // A panel docked elsewhere moves with its one pane; the dock it leaves
  // keeps its other tabs, and a dock it leaves empty goes.
  PBrowserTabPanel* keywords = hub->FindPanel(C("keywordsTab"));
  // The pane is kept to show that the move hands over the same object and does not build a new
  // one.
  Tarvo::CTabPane* pane = keywords->Pane();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(right->GetDock(0)->TabCount(), 2u);
  hub->AddPanelToDock(keywords, 0, 1, false, false);
  ASSERT_EQ(left->GetDock(1)->TabCount(), tabs + 2);
  EXPECT_EQ(keywords->Pane(), pane);
  EXPECT_EQ(pane->Dock(), left->GetDock(1));
  ASSERT_EQ(right->DockCount(), 1u);
  EXPECT_EQ(right->GetDock(0)->TabCount(), 1u);
  // Metadata is the last tab on the right, so moving it removes that dock too and leaves the
  // column with none.
  hub->AddPanelToDock(hub->FindPanel(C("metadataTab")), 0, 1, false, false);
  EXPECT_EQ(right->DockCount(), 0u);
  EXPECT_EQ(left->GetDock(1)->TabCount(), tabs + 3);

  // One of several tabs leaves its dock in place.
  hub->RemovePanelFromDock(keywords);
  EXPECT_EQ(left->DockCount(), 2u);
  // The left dock had grown by preview, keywords and metadata; without keywords two of the three
  // remain.
  EXPECT_EQ(left->GetDock(1)->TabCount(), tabs + 2);

  // Taking a panel out of its dock leaves it in the hub, as with keywords above. Deleting it
  // removes it from the hub as well, so ten panels become nine.
  hub->DeletePanel(preview);
  EXPECT_EQ(hub->FindPanel(C("cinemaPreviewTab")), nullptr);
  EXPECT_EQ(hub->PanelCount(), 9u);
}

} // namespace
} // namespace KelvraUI::testing
