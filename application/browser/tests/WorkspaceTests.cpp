//===- application/browser/tests/WorkspaceTests.cpp -----------------------===//
//
// Workspaces on windows: the side columns' bars and the panels' places
// after applying, capturing a window and a window group back, applying by
// name with the layout left kept, and the thumbnail size operations.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/BrowserDocuments.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/XmlWorkspace.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"
#include "framework/windows/CDesktop.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;

// Adds to the browser fixture an empty workspaces folder, so that no stored workspace from an
// earlier test can take the place of a built-in one, and windows of a known size.
class Workspaces : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base SetUp returns from that function alone. Without this check the code below
    // would still run for a skipped test.
    if (IsSkipped())
      return;
    folder = fs::path(std::getenv("XDG_DATA_HOME")) / "Tovik" / "Kelvra ZS5" / "Workspaces";
    fs::remove_all(folder);
  }
  /// An open document whose window's content is 1000 by 700 pixels.
  BrowserDocument* OpenWide(const std::string& name) {
    BrowserDocument* document = Open(Folder(name));
    // With a width of 1040 - 40 = 1000 pixels, a column fraction turns directly into a bar
    // position: 0.2 is 200.
    document->GetWindow()->Position(Tarvo::CRectL(40, 60, 1040, 760));
    return document;
  }
  static long LeftBar(BrowserWindow* w) { return w->GetLeftSizer()->GetLocation(); }
  static long RightBar(BrowserWindow* w) { return w->GetRightSizer()->GetLocation(); }
  static BrowserWorkspace BuiltIn(int32_t number) { return BrowserWorkspace(number); }

  fs::path folder;
};

TEST_F(Workspaces, ApplyingPlacesTheSideBarsByTheColumnWidths) {
  BrowserDocument* document = OpenWide("wide");
  BrowserWindow* window = document->GetWindow();
  ASSERT_NE(window->GetLeftSizer(), nullptr);
  Tarvo::CRectL bounds;
  window->GetDesktopBounds(bounds);
  ASSERT_EQ(bounds.Width(), 1000);

  // The second argument asks for the view filters to be applied as well, and the third for the
  // window bounds kept in the preferences. Essentials' left fraction 0.2 puts the bar at 200. The
  // right column's fraction is also measured from the left edge, so 0.8 puts its bar at 800 and
  // leaves the column 200 pixels.
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kEssentials).Apply(document, true, false));
  EXPECT_EQ(LeftBar(window), 200);
  EXPECT_EQ(RightBar(window), 800);
  EXPECT_TRUE(window->IsLeftSideOpen() && window->IsRightSideOpen());

  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kPreview).Apply(document, true, false));
  EXPECT_EQ(LeftBar(window), 200);
  EXPECT_EQ(RightBar(window), 300);

  // Folders: the right bar (200) would stand left of the left one (250).
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kFolders).Apply(document, true, false));
  EXPECT_EQ(LeftBar(window), 250);
  EXPECT_FALSE(window->IsRightSideOpen());
  // The column is closed rather than drawn over the left one, and its bar remembers a usable
  // place: 350, which is 100 pixels to the right of the left bar at 250.
  EXPECT_EQ(GetSizeBarRestoreLocation(*window->GetRightSizer()), 350);
  // Opening the column brings the bar back there.
  window->SidePanels().SetSideColumnOpen(true, false, true);
  EXPECT_EQ(RightBar(window), 350);

  // A right column 120 pixels wide.
  BrowserWorkspace pixels(BrowserWorkspace::kEssentials);
  // Unlike the fraction, a pixel width is the column's own width, counted from the right edge:
  // 1000 - 120 = 880.
  FindHubset(pixels.Records()[0], 2)->widthInPixels = 120;
  ASSERT_TRUE(pixels.Apply(document, true, false));
  EXPECT_EQ(RightBar(window), 880);
}

TEST_F(Workspaces, ApplyingPutsEachPanelInItsStackWithTheFirstSelectedInFront) {
  BrowserDocument* document = OpenWide("panels");
  BrowserWindow* window = document->GetWindow();
  FakeAdapter& adapter = AdapterOf(document);
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kLightTable).Apply(document, true, false));
  PBrowserTabHub* hub = window->GetTabHub();
  // Enclosures 0, 1 and 2 are the left, centre and right columns, dock is the stack within the
  // column, and tab is the place within the stack. The rows follow Light Table's layout, where
  // keywordsTab is marked as not selected. filterTab is not in that layout, so it belongs to no
  // column.
  struct Place {
    const char* panel;
    unsigned long enclosure, dock, tab;
    bool selected;
  } places[] = {
      {"favoritesTab", 0, 0, 0, true}, {"foldersTab", 0, 1, 0, true},
      {"contentTab", 1, 0, 0, true},   {"metadataTab", 2, 0, 0, true},
      {"keywordsTab", 2, 0, 1, false}, {"cinemaPreviewTab", 2, 1, 0, true},
      {"filterTab", kNoEnclosure, 0, 0, false},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.panel);
    PBrowserTabPanel* panel = hub->FindPanel(C(p.panel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Enclosure(), p.enclosure);
    EXPECT_EQ(panel->Dock(), p.dock);
    EXPECT_EQ(panel->Tab(), p.tab);
    EXPECT_EQ(panel->IsSelected(), p.selected);
  }
  // Light Table has both side columns closed. The stacks are built all the same, so opening a
  // column later shows its panels in place.
  EXPECT_EQ(window->GetLeftTabs()->GetStack()->DockCount(), 2u);
  EXPECT_EQ(window->GetRightTabs()->GetStack()->DockCount(), 2u);
  EXPECT_EQ(adapter.size, 128);
  EXPECT_EQ(adapter.orientation, 1);
  // The window's current workspace is the one applied.
  EXPECT_EQ(S(window->WorkspaceState().GetWorkspaceName()), "$$$/Kelvra/Workspace/LightTable=Light Table");
  // The document's ID is a short form of the name: the "$$$" and the last part of the path before
  // the equals sign, without the text to display.
  EXPECT_EQ(S(document->GetWorkspaceID()), "$$$LightTable");

  // A column with no stacks still gets one empty dock.
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kFolders).Apply(document, true, false));
  EXPECT_EQ(window->GetRightTabs()->GetStack()->DockCount(), 1u);
  EXPECT_EQ(window->GetRightTabs()->GetStack()->GetDock(0)->TabCount(), 0u);
}

TEST_F(Workspaces, ApplyingSetsTheViewFiltersOnlyWhenAsked) {
  BrowserDocument* document = OpenWide("filters");
  BrowserWindow* window = document->GetWindow();
  // The record is changed in several fields that differ from the built-in, so that each check
  // below can tell an applied value from one left alone.
  BrowserWorkspace w(BrowserWorkspace::kEssentials);
  WorkspaceSettings& r = w.Records()[0];
  r.showHidden = true;
  r.showFolders = false;
  r.gridLock = true;
  r.hasSort = true;
  r.sort.key = C("date-created");
  r.sortReversed = true;
  ASSERT_TRUE(w.Apply(document, false, false));
  // With the second argument false, hidden files and folders keep the window's own settings, while
  // grid lock and sort order are applied in either case. The second call, with true, changes the
  // two filters.
  EXPECT_FALSE(window->GetShowHiddenFiles());
  EXPECT_TRUE(window->GetShowFolders());
  EXPECT_TRUE(AdapterOf(document).gridLock);
  EXPECT_EQ(S(AdapterOf(document).GetSortCriterion().key), "date-created");
  EXPECT_TRUE(window->WorkspaceState().GetWorkspaceOption());
  ASSERT_TRUE(w.Apply(document, true, false));
  EXPECT_TRUE(window->GetShowHiddenFiles());
  EXPECT_FALSE(window->GetShowFolders());

  // Nothing to apply, or nothing to apply it to.
  BrowserWorkspace empty;
  // An empty record list, a null document and a null group are each refused with false, so callers
  // need not check for them first.
  empty.Records().clear();
  EXPECT_FALSE(empty.Apply(document, true, false));
  EXPECT_FALSE(w.Apply(nullptr, true, false));
  EXPECT_FALSE(w.ApplyToWindowGroup(nullptr, true, false));
}

TEST_F(Workspaces, RecordBoundsAndPreferenceBoundsPlaceTheWindow) {
  BrowserDocument* document = OpenWide("bounds");
  BrowserWindow* window = document->GetWindow();
  BrowserWorkspace w(BrowserWorkspace::kEssentials);
  WorkspaceSettings& r = w.Records()[0];
  r.hasBounds = true;
  r.left = 100, r.top = 100, r.right = 900, r.bottom = 700;
  ASSERT_TRUE(w.Apply(document, true, false));
  Tarvo::CRectL frame;
  window->GetGlobalFrame(frame);
  EXPECT_EQ(frame, Tarvo::CRectL(100, 100, 900, 700));
  EXPECT_TRUE(window->WorkspaceState().GetSaveLayoutWithWorkspace());
  // The width base is the record's 800 pixels.
  EXPECT_EQ(LeftBar(window), 160);

  GetPreferences()->SetBrowserBounds(Tarvo::CRectL(50, 90, 650, 590), false);
  // Preview's record has no bounds, so the third argument brings in those from the preferences.
  // The flag for saving the layout with the workspace goes off again, as it follows the record's
  // bounds.
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kPreview).Apply(document, true, true));
  window->GetGlobalFrame(frame);
  EXPECT_EQ(frame, Tarvo::CRectL(50, 90, 650, 590));
  EXPECT_FALSE(window->WorkspaceState().GetSaveLayoutWithWorkspace());

  // Bounds saved on a larger screen (or at another scale) are never
  // restored larger than the monitor's work area.
  GetPreferences()->SetBrowserBounds(Tarvo::CRectL(0, 0, 3196, 1954), false);
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kPreview).Apply(document, true, true));
  window->GetGlobalFrame(frame);
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  ASSERT_NE(desktop, nullptr);
  // The monitor is looked up from the frame as placed, since the window need not be on the first
  // screen. Size and top left corner are both checked, because a window that fits may still start
  // outside the work area.
  Tarvo::CMonitor* monitor = desktop->GetMaximumIntersectingMonitor(frame);
  ASSERT_NE(monitor, nullptr);
  const Tarvo::CRectL work = monitor->WorkBounds();
  EXPECT_LE(frame.Width(), work.Width());
  EXPECT_LE(frame.Height(), work.Height());
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
}

TEST_F(Workspaces, CapturingAWindowRecordsItsColumnsAndSettings) {
  BrowserDocument* document = OpenWide("capture");
  BrowserWindow* window = document->GetWindow();
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kEssentials).Apply(document, true, false));
  // The size and the filter are changed after applying, so the capture must read them from the
  // window and not from the Essentials record.
  AdapterOf(document).size = 222;
  window->SetShowHiddenFiles(true);

  XmlWorkspace captured(C("captured"));
  ASSERT_TRUE(captured.Capture(document)); // and saves
  ASSERT_EQ(captured.Records().size(), 1u);
  const WorkspaceSettings& r = captured.Records()[0];
  // The record gets the name of the workspace it is captured into, not that of the workspace
  // applied last.
  EXPECT_EQ(S(r.name), "captured");
  EXPECT_EQ(r.thumbnailSize, 222u);
  EXPECT_TRUE(r.showHidden);
  EXPECT_FALSE(r.hasSort);
  // The fractions come back from the bar positions: 200 / 1000 and 800 / 1000. They pass through a
  // division, so the comparison allows for float rounding.
  EXPECT_FLOAT_EQ(FindHubset(r, 0)->width, 0.2f);
  EXPECT_FLOAT_EQ(FindHubset(r, 2)->width, 0.8f);
  EXPECT_EQ(FindHubset(r, 1)->width, 0.0f);
  auto names = [](const BrowserWorkspace::Hubset& column) {
    std::string out;
    for (uint32_t h = 0; h < column.hubCount; ++h) {
      out += h ? "|" : "";
      for (uint32_t t = 0; t < column.hubs[h]->tabCount; ++t)
        out += (t ? "," : "") + S(column.hubs[h]->tabs[t]->name) +
               (column.hubs[h]->tabs[t]->selected ? "*" : "");
    }
    return out;
  };
  // Essentials marks every tab in a stack as selected, but a window shows one in front. The
  // capture therefore marks just the first of each stack, and the text differs from the built-in's
  // while the layout is the same.
  EXPECT_EQ(names(*FindHubset(r, 0)), "favoritesTab*,foldersTab|filterTab*,collectionTab,publishTab");
  EXPECT_EQ(names(*FindHubset(r, 1)), "contentTab*");
  EXPECT_TRUE(FindHubset(r, 0)->visible && FindHubset(r, 2)->visible);

  // What was saved applies back.
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kFolders).Apply(document, true, false));
  XmlWorkspace stored(C("captured"));
  // There is no call to Load before this, so Apply has to read the file itself. The size 222 could
  // not come from the initial record.
  ASSERT_TRUE(stored.Apply(document, true, false));
  EXPECT_EQ(LeftBar(window), 200);
  EXPECT_EQ(RightBar(window), 800);
  EXPECT_EQ(AdapterOf(document).size, 222);
}

TEST_F(Workspaces, WindowGroupsTakeOneRecordEachAndLastMenuCapturesThemAll) {
  BrowserDocument* first = OpenWide("g1");
  BrowserDocument* second = OpenWide("g2");
  BrowserDocument* third = OpenWide("g3");
  // The windows own the group: the last one to leave deletes it.
  auto* group = new SynchronizedWindowGroup(first->GetWindow(), GetBrowserGroupMembers());
  group->Add(second->GetWindow());
  group->Add(third->GetWindow());
  // Membership is kept on both sides: the group lists its windows, and each window has to be told
  // its group. Applying by document needs the latter to find the window's place.
  for (BrowserDocument* d : {first, second, third})
    d->GetWindow()->SetWindowGroup(group);
  ASSERT_EQ(group->Count(), 3u);

  BrowserWorkspace two(BrowserWorkspace::kLightTable);
  two.Records().push_back(BrowserWorkspace(BrowserWorkspace::kPreview).Records()[0]);
  // 50 is a size that neither of the two records has, so a window that was partly applied to would
  // show. Two records cannot serve three windows, and the call has to fail before it changes the
  // first one.
  for (BrowserDocument* d : {first, second, third})
    AdapterOf(d).size = 50;
  EXPECT_FALSE(two.ApplyToWindowGroup(group, true, false));
  for (BrowserDocument* d : {first, second, third})
    EXPECT_EQ(AdapterOf(d).size, 50); // untouched

  // Apply by document: each window takes the record of its place, a third
  // window the first record.
  ASSERT_TRUE(two.Apply(second, true, false));
  ASSERT_TRUE(two.Apply(third, true, false));
  EXPECT_EQ(AdapterOf(second).size, 100); // Preview's size
  EXPECT_EQ(AdapterOf(third).size, 128);  // Light Table's

  XmlWorkspace last(C("!!LastMenu"));
  // Given one document, the capture still covers its whole group, with one record for each window
  // in group order.
  ASSERT_TRUE(last.Capture(first));
  EXPECT_EQ(last.Records().size(), 3u);
  for (const WorkspaceSettings& r : last.Records())
    EXPECT_EQ(S(r.name), "!!LastMenu");

  BrowserWorkspace three(BrowserWorkspace::kEssentials);
  three.Records() = last.Records();
  // The third window was captured at 128. Setting 300 in between shows that its own record brings
  // the old size back, now that three records meet three windows.
  AdapterOf(third).size = 300;
  EXPECT_TRUE(three.ApplyToWindowGroup(group, true, false));
  EXPECT_EQ(AdapterOf(third).size, 128);
}

TEST_F(Workspaces, ApplyingByNameKeepsTheLayoutLeftAndPrefersTheStoredCopy) {
  BrowserDocument* document = OpenWide("byname");
  BrowserWindow* window = document->GetWindow();
  PPreferences& prefs = *GetPreferences();
  window->WorkspaceState().ApplyWorkspace(C("$$$/Kelvra/Workspace/Preview=Preview"));
  EXPECT_EQ(RightBar(window), 300);
  // The preference holds the name under which a user's copy would be stored: "!!-" in front of the
  // workspace's ID. Last button 0 records that the choice came from the menu.
  EXPECT_EQ(S(prefs.GetWorkspaceLastName()), "!!-$$$Preview");
  EXPECT_EQ(prefs.GetLastButtonUsed(), 0);

  // The user changes Essentials and saves it under its name.
  BrowserWorkspace changed(BrowserWorkspace::kEssentials);
  FindHubset(changed.Records()[0], 0)->width = 0.3f;
  ASSERT_TRUE(changed.Apply(document, true, false));
  XmlWorkspace saved(C("!!-$$$Essentials"));
  ASSERT_TRUE(saved.Capture(document));
  // Going back to Preview puts the left bar at 200 again, so the 300 expected below has to come
  // from the copy just stored.
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kPreview).Apply(document, true, false));

  window->WorkspaceState().ApplyWorkspace(C("$$$/Kelvra/Workspace/Essentials=Essentials"));
  EXPECT_EQ(LeftBar(window), 300); // the stored copy, not the built-in
  // "!!LastMenu" holds the Preview layout the window left.
  XmlWorkspace last(C("!!LastMenu"));
  ASSERT_TRUE(last.Load(0));
  // Preview's right bar at 300 of 1000 gives 0.3, where Essentials would give 0.8. The old layout
  // must therefore be captured before the new one is applied.
  EXPECT_FLOAT_EQ(FindHubset(last.Records()[0], 2)->width, 0.3f);

  // An unknown name: no save, no preference, no change.
  fs::remove(folder / "!!LastMenu.workspace");
  prefs.SetWorkspaceLastName(C("before"), true);
  window->WorkspaceState().ApplyWorkspace(C("Nothing Such"));
  EXPECT_FALSE(fs::exists(folder / "!!LastMenu.workspace"));
  EXPECT_EQ(S(prefs.GetWorkspaceLastName()), "before");
  EXPECT_EQ(LeftBar(window), 300);

  WorkspaceSettings out;
  // Essentials comes from the stored copy, with its changed left width of 0.3. Navigator has no
  // stored copy, so the lookup falls back to the built-in and its size of 160.
  EXPECT_TRUE(window->WorkspaceState().GetWorkspaceSettings(C("$$$Essentials"), out));
  EXPECT_FLOAT_EQ(FindHubset(out, 0)->width, 0.3f);
  EXPECT_TRUE(window->WorkspaceState().GetWorkspaceSettings(C("$$$Navigator"), out));
  EXPECT_EQ(out.thumbnailSize, 160u);
  EXPECT_FALSE(window->WorkspaceState().GetWorkspaceSettings(C("Nothing Such"), out));
}

TEST_F(Workspaces, ANewWindowOpensWithTheLastUsedWorkspaceOrItsSourceWindowsLayout) {
  PPreferences& prefs = *GetPreferences();
  BrowserDocument* first = OpenWide("first");
  ASSERT_TRUE(BuiltIn(BrowserWorkspace::kLightTable).Apply(first, true, false));
  // Light Table has its left column closed and Essentials has it open. The state of that column is
  // therefore enough to tell the stored record from the default.
  ASSERT_TRUE(XmlWorkspace(C("!!LastButtonTwo")).Capture(first));
  ASSERT_FALSE(first->GetWindow()->IsLeftSideOpen());
  // By the last button: its stored record, else the default workspace.
  struct Case {
    int32_t button;
    bool leftOpen;
  } cases[] = {{2, false}, {3, true}, {7, true}};
  for (const Case& c : cases) {
    prefs.SetLastButtonUsed(c.button, false);
    BrowserWindow* window = Open(Folder("b" + std::to_string(c.button)))->GetWindow();
    EXPECT_EQ(window->IsLeftSideOpen(), c.leftOpen) << "button " << c.button;
    if (c.leftOpen)
      EXPECT_EQ(window->GetLeftTabs()->GetStack()->DockCount(), 2u) << "Essentials";
  }
  // 0: the workspace last chosen from the menu.
  first->GetWindow()->WorkspaceState().ApplyWorkspace(C("$$$/Kelvra/Workspace/Preview=Preview"));
  ASSERT_EQ(prefs.GetLastButtonUsed(), 0);
  BrowserWindow* menu = Open(Folder("menu"))->GetWindow();
  EXPECT_EQ(S(menu->WorkspaceState().GetWorkspaceName()), S(first->GetWindow()->WorkspaceState().GetWorkspaceName()));
  // ConvertZString gives the text after the equals sign, the part meant for display.
  EXPECT_EQ(S(menu->WorkspaceState().GetWorkspaceName().ConvertZString()), "Preview");

  // A window made from another takes its layout, 22 pixels down and right.
  UseBrowserDocuments();
  // Preview has the left column open. Closing it by hand makes the window differ from its
  // workspace, so the copy shows whether it took the present layout or applied the workspace
  // afresh.
  first->GetWindow()->SidePanels().SetSideColumnOpen(false, false, false);
  ASSERT_FALSE(first->GetWindow()->IsLeftSideOpen());
  auto* copy = static_cast<BrowserDocument*>(
      GetBrowserDocumentHost().NewDocument(process->Services(), CString(), first, 0, nullptr));
  ASSERT_NE(copy, nullptr);
  documents.push_back(copy);
  BrowserWindow* window = copy->GetWindow();
  EXPECT_EQ(S(window->WorkspaceState().GetWorkspaceName()), S(first->GetWindow()->WorkspaceState().GetWorkspaceName()));
  EXPECT_FALSE(window->IsLeftSideOpen()) << "as the source window is now";
  Tarvo::CRectL a, b;
  first->GetWindow()->GetDesktopBounds(a);
  window->GetDesktopBounds(b);
  EXPECT_EQ(b.left - a.left, 22);
  EXPECT_EQ(b.top - a.top, 22);
}

TEST_F(Workspaces, TheThumbnailSizeFollowsItsFractionAndTheSlider) {
  BrowserDocument* document = Open(Folder("slider"));
  BrowserWindow* window = document->GetWindow();
  window->SetThumbnailSizeFraction(0.5f);
  // Half of the range 607 is 303.5, cut to 303, and 33 is the smallest size. Going back gives 303
  // / 607, slightly under 0.5, so a fraction does not survive the round trip exactly.
  EXPECT_EQ(window->GetThumbnailSize(), 336u); // 33 + 303
  EXPECT_FLOAT_EQ(window->GetThumbnailSizeFraction(), 303.0f / 607.0f);
  window->SetThumbnailSize(64);
  EXPECT_EQ(AdapterOf(document).size, 64);
}

} // namespace
} // namespace KelvraUI::testing
