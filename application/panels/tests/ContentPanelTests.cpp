// A browser document's panels as the program makes them: the hub's ten
// descriptors and a failure while making them, the Content panel's layout
// menu and its shared flyout, the tab docks' context menu and its
// commands, and the compact flyout and dynabar of the window's layout.
#include "application/browser/tests/BrowserTestSupport.h"

#include <stdexcept>

#include "application/browser/BrowserTabDock.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CompactFlyout.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserDynabar.h"
#include "application/content/BrowserPane.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ListViewHeader.h"
#include "application/panels/ContentPanels.h"
#include "application/panels/PivotPane.h"
#include "application/panels/SidePanels.h"
#include "framework/controls/CScrollBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/views/CFramePane.h"
#include "framework/controls/CScrollPane.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/win/PlatWin.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CObjID;
using Tarvo::CPointL;

class ContentPanelTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip raised in the base SetUp returns from that function only, so this one has to check
    // before it installs the makers. TearDown runs after a skip as well and makes the same check.
    if (IsSkipped())
      return;
    InstallSidePanels();
  }
  void TearDown() override {
    if (!IsSkipped())
      ForgetStandardPanelMakers();
    BrowserTest::TearDown();
  }
  /// The state a layout item of the content pane's menu gets.
  static std::pair<bool, bool> ItemState(ThumbnailPane& pane, unsigned long item) {
    // The probe starts with no flags set, and the pane sets its state while it handles the menu
    // message. The result is the pair enabled, checked: {true, false} is a layout that can be
    // chosen but is not the current one.
    Tarvo::CCommandItem probe{CString("probe"), ThumbnailPanelMenu::Item(item), Tarvo::CItemFlags(0)};
    EXPECT_TRUE(pane.HandleMenu(Tarvo::CMenuMessage(ThumbnailPanelMenu::Item(item), &probe, false)));
    return {probe.IsEnabled(), probe.IsChecked()};
  }
  /// The window's own content pane, driving it through its own adapter in
  /// place of the test's; null without one.
  static BrowserPane* UseContentPane(BrowserWindow* window) {
    // Both steps can come out null, a pane of another type or a pane without content, and both end
    // in a null result. Callers assert on it before they go on.
    auto* pane = dynamic_cast<ThumbnailPane*>(window->GetTabHub()->GetContentPane());
    BrowserPane* content = pane != nullptr ? pane->GetBrowserPane() : nullptr;
    if (content == nullptr)
      return nullptr;
    // Place 1 is held by the test's adapter, so it is given up before the pane's own adapter takes
    // it. Tests that call this unregister place 1 again at their end.
    window->UnregisterNodeAdapter(1);
    return window->RegisterNodeAdapter(1, &content->GetAdapter()) ? content : nullptr;
  }
  // Returns null for a missing column, for an index past the last dock and for a dock of another
  // type, so one ASSERT_NE in the test covers all three.
  static BrowserTabDock* DockOf(PBrowserTabs* column, unsigned long i) {
    return column != nullptr && column->GetStack()->DockCount() > i
               ? dynamic_cast<BrowserTabDock*>(column->GetStack()->GetDock(i))
               : nullptr;
  }
};

/// Chains to the side panels' factory, and fails at the seventh panel.
PBrowserTabPanel* FailAtPreview(PBrowserTabHub&) { throw std::runtime_error("no preview"); }

// Counts the calls besides storing the value. Setting the orientation it already has would leave
// the value unchanged, so only the count can show that no call was made.
struct CountingAdapter : FakeAdapter {
  void SetOrientation(int32_t o) override {
    ++sets;
    FakeAdapter::SetOrientation(o);
  }
  int sets = 0;
};

TEST_F(ContentPanelTest, AHubMakesItsTenPanelsAndAFailureLeavesNoneAndNoHub) {
  {
    // The inner scope ends the document, and its hub and panels with it, before the shared menu is
    // checked for null below.
    BrowserDocument document(process->Services(), NodeList(), 0);
    PBrowserTabHub* hub = GetOrCreateTabHub(&document);
    ASSERT_EQ(hub->PanelCount(), 10u);
    EXPECT_NE(dynamic_cast<ThumbnailPanel*>(hub->GetPanel(0)), nullptr);
    EXPECT_NE(dynamic_cast<PivotTabPanel*>(hub->GetPanel(7)), nullptr);
    std::vector<bool> shown;
    for (unsigned long i = 0; i < hub->PanelCount(); ++i)
      shown.push_back(hub->GetPanel(i)->IsSelected());
    // The flags follow the panels' order in the hub: panels 0 to 2 start selected and the seven
    // after them do not.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false, false, false, false,
                                        false}));
    EXPECT_EQ(hub->GetDiagnosticsPane(), nullptr);
    EXPECT_NE(ThumbnailPanel::SharedMenu(), nullptr);
  }
  EXPECT_EQ(ThumbnailPanel::SharedMenu(), nullptr) << "the menu goes with the last content panel";

  BrowserDocument document(process->Services(), NodeList(), 0);
  // Puts a throwing maker in place of the preview's. It is reached as the seventh panel, so six
  // panels already exist at the throw and have to be destroyed again.
  RegisterStandardPanelMaker("cinemaPreviewTab", &FailAtPreview);
  EXPECT_THROW(GetOrCreateTabHub(&document), std::runtime_error);
  EXPECT_EQ(ThumbnailPanel::SharedMenu(), nullptr) << "the panels made so far are gone";
  // Forgetting drops the throwing maker together with the side panels' makers, so the side panels
  // must be installed again before the retry. The document is the same one, which shows that the
  // failed attempt left no half-made hub on it.
  ForgetStandardPanelMakers();
  InstallSidePanels();
  PBrowserTabHub* hub = GetOrCreateTabHub(&document);
  ASSERT_NE(hub, nullptr) << "the next request tries again";
  EXPECT_EQ(hub->PanelCount(), 10u);
}

TEST_F(ContentPanelTest, TheLayoutItemsFollowTheViewModeAndChoosingTheCheckedOneChangesNothing) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  CountingAdapter adapter;
  // The window's adapter is swapped for the counting one so that the test can set view mode and
  // orientation directly and see what the pane reads and writes.
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &adapter));
  auto* pane = dynamic_cast<ThumbnailPane*>(window->GetTabHub()->GetContentPane());
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetBrowserPane(), nullptr) << "the pane holds the content";
  EXPECT_TRUE(pane->GetBrowserPane()->CanBullseye()) << "the arrow keys must reach the thumbnails";
  const uint32_t binding = pane->GetBrowserPane()->GetBinding();
  // The mask is applied before comparing, so the pane may have other binding bits set, but all
  // three of these must be there.
  EXPECT_EQ(binding & (Tarvo::kBind_Sizeable | Tarvo::kBind_Scrollable | Tarvo::kBind_LimitTopLeft),
            Tarvo::kBind_Sizeable | Tarvo::kBind_Scrollable | Tarvo::kBind_LimitTopLeft)
      << "the thumbnails size with the pane and scroll";
  ASSERT_EQ(window->GetContentMode(), 1);

  EXPECT_EQ(MenuItemTexts(ThumbnailPanel::SharedMenu()),
            (std::vector<std::string>{"Horizontal Layout", "Vertical Layout", "Auto Layout"}));
  adapter.viewMode = 0;
  // The orientation value is also the index of the checked item: 2 checks the third item, Auto
  // Layout, and leaves the first two enabled but unchecked.
  adapter.orientation = 2;
  EXPECT_EQ(ItemState(*pane, 0), std::make_pair(true, false));
  EXPECT_EQ(ItemState(*pane, 1), std::make_pair(true, false));
  EXPECT_EQ(ItemState(*pane, 2), std::make_pair(true, true));
  // In these two modes all three items are disabled. Only the first half of the pair is checked,
  // so the check mark is left open here.
  for (int32_t mode : {1, 2}) {
    adapter.viewMode = mode;
    for (unsigned long item = 0; item < 3; ++item)
      EXPECT_FALSE(ItemState(*pane, item).first) << "view mode " << mode;
  }
  adapter.viewMode = 3;
  EXPECT_TRUE(ItemState(*pane, 0).first) << "compact is a thumbnails view";

  // The orientation is still 2, so item 2 is the checked one. The command counts as handled, yet
  // SetOrientation is not called. Item 1 after it differs from the current value, so it makes one
  // call and leaves the orientation at 1.
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(ThumbnailPanelMenu::Item(2))));
  EXPECT_EQ(adapter.sets, 0) << "the checked layout again";
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(ThumbnailPanelMenu::Item(1))));
  EXPECT_EQ(adapter.sets, 1);
  EXPECT_EQ(adapter.orientation, 1);
  // Valid items are 0 to 2. Item 3 is refused with false, so the command is left unhandled and
  // does not set some layout.
  EXPECT_FALSE(pane->HandleCommand(Tarvo::CCommandMessage(ThumbnailPanelMenu::Item(3))))
      << "past the three layouts";
  // The adapter is a local of this test while the window lives on after the body, so the window
  // must let go of it here.
  window->UnregisterNodeAdapter(1);
}

TEST_F(ContentPanelTest, TheFlyoutMenuOutlivesTheFirstOfTwoWindowsAndGoesWithTheSecond) {
  BrowserDocument* first = Open(root);
  BrowserDocument* second = Open(root);
  Tarvo::CMenu* menu = ThumbnailPanel::SharedMenu();
  ASSERT_NE(menu, nullptr);
  // Each window has a hub and a Content panel of its own, but both panels hand out the same menu
  // object, so neither may delete it while the other is still open.
  EXPECT_EQ(GetOrCreateTabHub(first)->GetContentPanel()->GetFlyoutMenu(), menu);
  EXPECT_EQ(GetOrCreateTabHub(second)->GetContentPanel()->GetFlyoutMenu(), menu);
  // The document is taken out of the fixture's list before it is deleted, so the list never holds
  // a pointer to a deleted document.
  documents.erase(std::find(documents.begin(), documents.end(), first));
  delete first;
  EXPECT_EQ(ThumbnailPanel::SharedMenu(), menu);
  documents.erase(std::find(documents.begin(), documents.end(), second));
  delete second;
  EXPECT_EQ(ThumbnailPanel::SharedMenu(), nullptr);
}

TEST_F(ContentPanelTest, ATabBarsMenuClosesTheClickedPanelAndListsTheOthers) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  BrowserTabDock* center = DockOf(window->GetCenterTabs(), 0);
  ASSERT_NE(center, nullptr) << "the window's stacks make browser docks";
  const std::vector<std::string> others = {"Folders Panel",  "Favorites Panel",  "Metadata Panel",
                                           "Keywords Panel", "Filter Panel",     "Preview Panel",
                                           "Inspector Panel", "Collections Panel", "Export Panel"};
  // The clicked panel is missing from its own menu. For the Content panel there is no Close item
  // either, which leaves the nine others; the Folders tab further down does get one.
  center->FillMenu(C("contentTab"));
  EXPECT_EQ(MenuItemTexts(center->GetContextMenu()), others) << "no Close item, no separator";
  center->FillMenu(CString());
  std::vector<std::string> all = {"Content Panel"};
  all.insert(all.end(), others.begin(), others.end());
  EXPECT_EQ(MenuItemTexts(center->GetContextMenu()), all) << "beside the tabs: only the list";

  // A right click on the Folders tab, through the dock's own path.
  BrowserTabDock* left = DockOf(window->GetLeftTabs(), 0);
  ASSERT_NE(left, nullptr);
  PBrowserTabPanel* folders = window->GetTabHub()->GetFoldersPanel();
  ASSERT_NE(folders->Pane(), nullptr);
  ASSERT_EQ(folders->Pane()->Dock(), left);
  // The tab graphics are brought up to date before the rectangle is read. The midpoint taken from
  // it is then checked with TabAt, so a wrong rectangle fails there and not later as a click that
  // hit nothing.
  left->UpdateTabGraphics();
  const Tarvo::CRectL tab = folders->Pane()->TabRect();
  const CPointL inside((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  EXPECT_EQ(left->TabAt(inside), folders->Pane());
  // The choice has to be set before the click, because the menu is run from within
  // ClickContextual. The number counts from one: 1 picks texts[0], Close Folders.
  plat::ChooseInNextMenuForTesting(1);
  left->ClickContextual(Tarvo::CMouseClick(inside, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                                           CObjID(), CObjID()));
  EXPECT_EQ(S(left->GetClickedPanel()), "foldersTab");
  std::vector<std::string> texts = MenuItemTexts(left->GetContextMenu());
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Close Folders");
  EXPECT_EQ(texts[1], "-");
  EXPECT_EQ(texts[2], "Content Panel");
  // The chosen command takes effect through the event queue, so the waiting events are run before
  // the panel is checked.
  RunLeftEvents();
  EXPECT_FALSE(window->SidePanels().IsPanelShown(C("foldersTab"))) << "Close Folders closed the panel";
}

TEST_F(ContentPanelTest, ChoosingAPanelBringsItIntoTheDockAndOneAlreadyThereOnlyRelaysOut) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  BrowserTabDock* left = DockOf(window->GetLeftTabs(), 0);
  ASSERT_NE(left, nullptr);
  PBrowserTabHub* hub = window->GetTabHub();
  // The starting count is kept so that the checks hold for any number of tabs: unchanged for
  // Folders, one more once the Inspector opens, two more once Metadata has moved in.
  const unsigned long tabs = left->TabCount();
  Tarvo::CTabPane* selected = left->SelectedTab();
  EXPECT_TRUE(left->HandleCommand(Tarvo::CCommandMessage(BrowserTabDock::PanelCommand(C("foldersTab")))));
  EXPECT_EQ(left->TabCount(), tabs);
  EXPECT_EQ(left->SelectedTab(), selected) << "already here: only laid out again";

  PBrowserTabPanel* inspector = hub->GetInspectorPanel();
  ASSERT_NE(inspector, nullptr);
  // A closed panel may have no pane at all, or a pane that lies in no dock. Both count as closed,
  // and the null test must come first.
  ASSERT_TRUE(inspector->Pane() == nullptr || inspector->Pane()->Dock() == nullptr)
      << "the default workspace leaves the Inspector closed";
  EXPECT_TRUE(left->HandleCommand(Tarvo::CCommandMessage(BrowserTabDock::PanelCommand(C("inspectorTab")))));
  // The panel is added as a new tab and also selected, so it is in front at once. The checks on
  // the pivot pane below need that.
  ASSERT_EQ(left->TabCount(), tabs + 1);
  ASSERT_NE(left->SelectedTab(), nullptr);
  EXPECT_EQ(left->SelectedTab()->Panel(), inspector);
  EXPECT_EQ(inspector->Enclosure(), 0u);
  EXPECT_NE(dynamic_cast<PivotTabPane*>(inspector->Pane()), nullptr);
  PivotPane* pivot = FindPivotPane(*window);
  ASSERT_NE(pivot, nullptr);
  // Shown, it follows the window's first selected item.
  const KelvraNodeRef picked = Node(root);
  AdapterOf(document).selection = {picked};
  // The relay's timer handler is called directly, so the test does not wait for a real timer to
  // carry the adapter's selection to the panes.
  window->SelectionRelay().OnWindowTimer();
  EXPECT_TRUE(pivot->IsVisible());
  EXPECT_EQ(pivot->InspectedNode(), picked);
  // Behind another tab it lets the item go.
  hub->GetFoldersPanel()->Pane()->Select();
  EXPECT_FALSE(pivot->IsVisible());
  EXPECT_FALSE(pivot->InspectedNode());

  // A panel open in another dock moves here.
  PBrowserTabPanel* metadata = hub->GetMetadataPanel();
  ASSERT_NE(metadata->Pane(), nullptr);
  // The panel must start in a different dock, or the checks after the command would pass without
  // any move.
  ASSERT_NE(metadata->Pane()->Dock(), left);
  EXPECT_TRUE(left->HandleCommand(Tarvo::CCommandMessage(BrowserTabDock::PanelCommand(C("metadataTab")))));
  EXPECT_EQ(metadata->Pane()->Dock(), left);
  EXPECT_EQ(left->TabCount(), tabs + 2);
}

TEST_F(ContentPanelTest, ACompactFlyoutWithoutItsLinkAnswersNothingAndTheDynabarIsItsOwnFrame) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  auto* flyout = dynamic_cast<CompactFlyoutPopup*>(
      window->FindChildPane(CObjID("Kelvra/BrowserWindow/CompactFlyout"), true));
  ASSERT_NE(flyout, nullptr);
  // The original link is kept and put back after the checks, so the window has its flyout as it
  // was for the rest of its life.
  BrowserNodeAdapter* link = flyout->GetAdapter();
  flyout->SetAdapter(nullptr);
  Tarvo::CMenuMessage menu(Tarvo::CItemID("OpenFile"), nullptr, false);
  // Without an adapter both the menu query and the command return false, so the flyout claims
  // neither and does not reach through the null link.
  EXPECT_FALSE(flyout->HandleMenu(menu));
  EXPECT_FALSE(flyout->HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID("OpenFile"))));
  flyout->SetAdapter(link);
  EXPECT_NE(dynamic_cast<BrowserDynabar*>(
                window->FindChildPane(CObjID("Kelvra/BrowserWindow/Dynabar"), true)),
            nullptr);
}

TEST_F(ContentPanelTest, TheHangersOfTheContentLayoutStackOverTheThumbnailsAndInsetThem) {
  BrowserDocument* document = Open(Folder("hung"));
  BrowserWindow* window = document->GetWindow();
  BrowserPane* content = UseContentPane(window);
  ASSERT_NE(content, nullptr);
  Tarvo::CFramePane* group = window->GetThumbnailsGroup();
  Tarvo::CFramePane* contents = window->GetThumbnailsContents();
  ASSERT_NE(group, nullptr);
  ASSERT_NE(contents, nullptr);
  ASSERT_NE(content->GetParent(), nullptr);
  EXPECT_EQ(content->GetParent()->GetParent(), contents)
      << "the thumbnails lie in the contents, in their scroller";
  // Adds the window's prefix to the short name, so "SearchHanger" is looked up as
  // "Kelvra/BrowserWindow/SearchHanger". The result is null when no such pane exists, which the
  // loop below checks for each name before the later lines use them.
  auto view = [&](const char* id) {
    return window->FindChildPane(CObjID((std::string("Kelvra/BrowserWindow/") + id).c_str()), true);
  };
  for (const char* id : {"TopThumbFrame", "SearchHanger", "CollectionHanger", "LinkedFilesHanger",
                         "ListViewHanger", "BotThumbFrame", "SearchHanger/SearchResults",
                         "SearchHanger/SearchControlFinishedSearchFrame",
                         "CollectionHanger/MissingFileText", "LinkedFilesHanger/ShowMissingFilesButton",
                         "ListViewHanger/ListViewHeader", "OperaFrame", "HangerFrame"})
    EXPECT_NE(view(id), nullptr) << id;
  // This rectangle is the measure for the whole test: every inset below is taken from its edges,
  // and the contents must be back to exactly this size at the end.
  const Tarvo::CRectL whole = group->Bounds();
  EXPECT_EQ(contents->EnclosureView(), whole) << "no hanger shows in a plain folder";
  EXPECT_FALSE(view("SearchHanger")->IsVisible());

  // The search bar, then the list view's header under it: the contents
  // start below both, and the bar's parts lie inside it.
  window->Hangers().ShowSearchHanger();
  EXPECT_TRUE(view("SearchHanger")->IsVisible());
  // The rectangle is given as left, top, right, bottom: the bar spans the full width and is 36
  // high, so the contents' top moves down by 36.
  EXPECT_EQ(view("SearchHanger")->EnclosureView(), Tarvo::CRectL(0, 0, whole.Width(), 36));
  EXPECT_EQ(contents->EnclosureView().top, whole.top + 36);
  const Tarvo::CRectL results = view("SearchHanger/SearchResults")->EnclosureView();
  EXPECT_GE(results.top, 0);
  EXPECT_LE(results.bottom, 36);
  EXPECT_LT(results.right, view("SearchHanger/SearchControlFinishedSearchFrame")->EnclosureView().left);
  window->SetViewMode(2, false);
  EXPECT_TRUE(window->Hangers().IsListViewHangerShown());
  // The header's bar starts where the search bar ends, at 36, and is 18 high. 36 + 18 = 54, which
  // is also how far the contents' top has moved in the check further down.
  EXPECT_EQ(view("ListViewHanger")->EnclosureView(), Tarvo::CRectL(0, 36, whole.Width(), 54));
  EXPECT_TRUE(view("ListViewHanger/ListViewHeader")->IsVisible());
  EXPECT_EQ(static_cast<Tarvo::CPane*>(content->GetListViewHeader()),
            view("ListViewHanger/ListViewHeader"));
  // The layout made the header, by its class name, filling its bar.
  EXPECT_NE(Tarvo::CViewBuilderBase::GetBuilder("ListViewHeader"), nullptr);
  EXPECT_EQ(view("ListViewHanger/ListViewHeader")->GetParent(), view("ListViewHanger"));
  EXPECT_EQ(view("ListViewHanger/ListViewHeader")->EnclosureView().Width(), whole.Width());
  EXPECT_EQ(contents->EnclosureView().top, whole.top + 54);
  // A bottom navbar raises the contents' bottom.
  window->Hangers().ShowBottomNavbarFrame(40);
  EXPECT_EQ(contents->EnclosureView().bottom, whole.bottom - 40);
  window->Hangers().HideBottomNavbarFrame();
  // The hangers are taken away in a different order from the one they came in. Getting the whole
  // rectangle back shows that no inset is left behind and that the order does not matter.
  window->SetViewMode(0, false);
  EXPECT_FALSE(window->Hangers().IsListViewHangerShown());
  window->Hangers().HideSearchHanger();
  EXPECT_EQ(contents->EnclosureView(), whole);
  window->UnregisterNodeAdapter(1);
}

TEST_F(ContentPanelTest, AWorkspacesListColumnsReachTheHeaderAndACaptureReadsThemBack) {
  BrowserDocument* document = Open(Folder("columns"));
  BrowserWindow* window = document->GetWindow();
  BrowserPane* content = UseContentPane(window);
  ASSERT_NE(content, nullptr);
  ListViewHeader* header = content->GetListViewHeader();
  ASSERT_NE(header, nullptr);
  BrowserWorkspace workspace(0);
  // A reference into the workspace, so the settings below change the record that Apply reads. The
  // at() call throws if the workspace was made without a record.
  WorkspaceSettings& record = workspace.Records().at(0);
  record.useListSettings = true;
  // Fields and widths are matched by position: name gets 200, file-size 90 and rating 80. The two
  // lists must stay equally long and in the same order.
  record.headerFields = {CString("name"), CString("file-size"), CString("rating")};
  record.headerWidths = {CString("200"), CString("90"), CString("80")};
  ASSERT_TRUE(workspace.Apply(document, false, false));
  // The shown header takes the columns at once, not at the next window;
  // the header's other columns follow them.
  ASSERT_GE(header->GetColumnCount(), 3);
  std::vector<CString> shown, widths;
  for (int32_t i = 0; i < header->GetColumnCount(); ++i) {
    shown.push_back(header->GetHeaderCell(i)->GetKey());
    // The header has widths as numbers and the workspace record as text, so they are turned into
    // text here to be comparable with both records.
    widths.push_back(CString(std::to_string(header->GetHeaderCell(i)->GetWidth()).c_str()));
  }
  // Only the first three are compared with the record, since the header puts its other columns
  // after them. The captured workspace is compared with the full lists instead.
  EXPECT_EQ(std::vector<CString>(shown.begin(), shown.begin() + 3), record.headerFields);
  EXPECT_EQ(std::vector<CString>(widths.begin(), widths.begin() + 3), record.headerWidths);
  // A capture reads the columns the header shows, widths as it has them.
  BrowserWorkspace captured;
  ASSERT_TRUE(captured.Capture(document));
  // Guards the [0] accesses below, which are undefined on an empty list.
  ASSERT_FALSE(captured.Records().empty());
  EXPECT_EQ(captured.Records()[0].headerFields, shown);
  EXPECT_EQ(captured.Records()[0].headerWidths, widths);
  window->UnregisterNodeAdapter(1);
}

TEST_F(ContentPanelTest, FittingTheContentPanelGivesItsDockOneRowOfCellsAndTheShownHangers) {
  BrowserDocument* document = Open(Folder("fit"));
  BrowserWindow* window = document->GetWindow();
  // Filmstrip: the preview over the thumbnails in the centre column.
  window->WorkspaceState().ApplyWorkspace(CString("$$$/Kelvra/Workspace/Horizontal=Filmstrip"));
  BrowserPane* content = UseContentPane(window);
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->GetRenderer(), nullptr);
  Tarvo::CTabDock* dock = window->GetTabHub()->GetContentPane()->Dock();
  ASSERT_NE(dock, nullptr);
  Tarvo::CTabStack* stack = dock->Stack();
  // With exactly two docks, the one that is not the content's must be the preview's, whichever of
  // them comes first in the stack.
  ASSERT_EQ(stack->DockCount(), 2u);
  Tarvo::CTabDock* preview = stack->GetDock(0) == dock ? stack->GetDock(1) : stack->GetDock(0);
  // The heights are added up before fitting, because the sum must stay the same. If they make 600
  // and a row is 150, the content dock gets 170 and the preview the remaining 430.
  const int32_t both = dock->EnclosureView().Height() + preview->EnclosureView().Height();
  // The row's height comes from the pane's own renderer, at the same thumbnail size, 120, that is
  // passed to the fitting call. A different size there would break the comparison.
  const int32_t row = content->GetRenderer()->CalculateCellSize(*content, 120).y;
  EXPECT_TRUE(window->SidePanels().FitContentPanelToThumbnails(120));
  EXPECT_EQ(dock->EnclosureView().Height(), row + 20);
  EXPECT_EQ(preview->EnclosureView().Height(), both - (row + 20)) << "the other dock gives way";
  window->Hangers().ShowSearchHanger();
  window->Hangers().ShowBottomNavbarFrame(30);
  EXPECT_TRUE(window->SidePanels().FitContentPanelToThumbnails(120));
  // Each of the two shown hangers adds 38 to the fitted height. With a row of 150 the dock grows
  // from 170 to 246.
  EXPECT_EQ(dock->EnclosureView().Height(), row + 20 + 38 + 38);
  window->UnregisterNodeAdapter(1);
}

TEST_F(ContentPanelTest, TheWheelTheBarAndPageDownScrollTheThumbnailsByTheirLinesAndPages) {
  BrowserDocument* document = Open(Folder("many"));
  BrowserWindow* window = document->GetWindow();
  BrowserPane* content = UseContentPane(window);
  ASSERT_NE(content, nullptr);
  auto* scroller = dynamic_cast<Tarvo::CScroller*>(
      window->FindChildPane(CObjID("Kelvra/BrowserWindow/BrowserScroller"), true));
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(static_cast<Tarvo::CView*>(content->GetParent()), scroller);
  EXPECT_EQ(scroller->GetScrollPane(), content) << "the scroller knows its pane";
  BrowserItemChanges adds;
  // Counting from 1000 gives names of equal length, p1000 to p1299, so their order as text is also
  // their order as numbers.
  for (int i = 0; i < 300; ++i)
    adds.push_back({BrowserItemChange::kAdd,
                    Node(File("many/p" + std::to_string(1000 + i) + ".jpg"))});
  content->GetAdapter().AddItems(adds);
  content->FinishLoading();
  ASSERT_EQ(content->GetShownCellCount(), 300);
  // The cells must overflow the view, or there would be nothing to scroll and the position checks
  // below would mean nothing.
  ASSERT_GT(content->GetScrollMax().y, 0);
  Tarvo::CScrollbarControl* bar = scroller->GetScrollBarY();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(dynamic_cast<Tarvo::CView*>(bar)->IsVisible()) << "the grid shows its bar";
  EXPECT_EQ(bar->GetMaximum().Value(), content->GetScrollMax().y);
  // The grid ends at the scroller's right edge less the bar's thickness, plus the part by which
  // the two overlap. A bar 15 thick with an overlap of 1 would take 14 from the grid.
  EXPECT_EQ(content->EnclosureView().right,
            scroller->Bounds().right - Tarvo::CScroller::DefaultBarThickness(
                                           Tarvo::kScrollbarStyle_Default) +
                Tarvo::CScroller::DefaultBarOverlap(Tarvo::kScrollbarStyle_Default))
      << "the bar takes its room from the grid";
  Tarvo::CPointL line, page;
  // Fills both points by reference. The expected positions are built from them, so the test does
  // not depend on the cells' actual size.
  content->GetScrollIncrements(line, page);

  // One notch towards the user scrolls one row of cells down.
  Tarvo::CPointL at(content->View().left + 20, content->View().top + 20);
  content->LocalToGlobal(at);
  // The platform's point takes the vertical coordinate first, so y comes before x. The casts are
  // needed because braces do not allow narrowing to 16 bits.
  const plat::Point where{static_cast<int16_t>(at.y), static_cast<int16_t>(at.x)};
  plat::SimulateMouse(window->GetOSWindow(), plat::kSimMouseMove, where, 0, 0);
  RunLeftEvents();
  plat::SimulateWheel(window->GetOSWindow(), where, -1, 1, 0);
  RunLeftEvents();
  EXPECT_EQ(content->GetScrollPosition().y, line.y) << "a notch is a row";
  EXPECT_EQ(bar->GetValue().Value(), line.y) << "the bar follows";

  // The grid is the keyboard target of the window as it opens: Page Down
  // reaches its scroller.
  EXPECT_EQ(Tarvo::CMessenger::Bullseye(), static_cast<Tarvo::CMessenger*>(content));
  // The key is sent to the window and not to the pane, so it takes the usual way through the
  // keyboard target. The page is added to the row already scrolled: with a row of 100 and a page
  // of 500 the position becomes 600.
  plat::SimulateKey(window->GetOSWindow(), 121, std::u16string(1, char16_t(0x1F)), 0, true);
  RunLeftEvents();
  EXPECT_EQ(content->GetScrollPosition().y, line.y + page.y) << "Page Down is a page";

  // Dragging the bar sends its value: the grid follows it.
  bar->SetValue(Tarvo::CNumber(2.5 * line.y));
  // The test hands the scroller the value message itself, with the bar as its sender and the bar's
  // new value in it.
  scroller->HandleValue(Tarvo::CValMsg<Tarvo::CNumber>(dynamic_cast<Tarvo::CMessenger*>(bar),
                                                       Tarvo::kID_ScrollerYBar.ID(),
                                                       Tarvo::kValue_Changed, bar->GetValue()));
  // Two and a half rows show that the grid does not snap to whole rows. The position is rounded to
  // the nearest unit: a row of 101 gives 252.5, which becomes 253.
  EXPECT_EQ(content->GetScrollPosition().y, static_cast<int32_t>(2.5 * line.y + 0.5));
  window->UnregisterNodeAdapter(1);
}

} // namespace
} // namespace KelvraUI::testing
