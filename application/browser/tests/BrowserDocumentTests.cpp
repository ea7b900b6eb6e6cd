//===- application/browser/tests/BrowserDocumentTests.cpp -----------------===//
//
// Navigation of a browser document over real folders: the existence check
// with its fall-back, the same-leaf rule, the "Note/Target" broadcast, the
// history and its steps, and the window title.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/XmlWorkspace.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/win/PlatWin.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI::testing {
namespace {

// Compared with the recorded alert as a whole, so any change to the message, even in its
// punctuation, fails the vanished-folder test.
constexpr const char kGoneText[] =
    "The item could not be displayed. It may have been moved or renamed.";

// Adds nothing to the fixture except the suite name, which becomes part of each test's settings
// folder name; root is named after the test alone.
class DocumentTest : public BrowserTest {};

TEST_F(DocumentTest, AFileShowsItsFolderWithTheFileSelected) {
  const std::string pictures = Folder("Pictures");
  // The fake adapter is registered only after the window has opened, so reveals made during the
  // opening are not recorded and the single one counted below belongs to SetPath.
  BrowserDocument* document = Open(root);
  const std::string file = File("Pictures/a.jpg", 10);
  // The path ends in a file, not a folder. The document settles on the file's parent as its leaf
  // and passes the file itself to the adapter's RevealNode.
  ASSERT_TRUE(document->SetPath(Path(Node(file)), false));
  EXPECT_EQ(LeafPath(document), pictures);
  // Must be an ASSERT: the next line reads element 0, which would be out of bounds if nothing had
  // been revealed.
  ASSERT_EQ(AdapterOf(document).revealed.size(), 1u);
  EXPECT_EQ(S(AdapterOf(document).revealed[0]->GetFilePath()), file);
  EXPECT_TRUE(document->IsListening());
  // The proxy path follows the leaf, so it names the folder and not the file that was asked for.
  EXPECT_EQ(plat::CopyWindowProxyPath(document->GetWindow()->GetOSWindow()), pictures);
  EXPECT_EQ(AlertCount(), 0u);
}

// Folder a is open twice with b between, so the expected lists check the order as well as the
// match. Folder only makes the directory if needed and returns the same path each time, so
// repeated calls name the same folder.
TEST_F(DocumentTest, TheWindowsShowingANodeAreFoundInDocumentOrder) {
  BrowserWindow* first = Open(Folder("a"))->GetWindow();
  BrowserWindow* second = Open(Folder("b"))->GetWindow();
  BrowserWindow* third = Open(Folder("a"))->GetWindow();
  // CollectWindowsShowing fills a vector it is given; a new one for each query keeps results from
  // adding up across the checks.
  const auto showing = [](const KelvraNodeRef& node, const BrowserWindow* except) {
    std::vector<BrowserWindow*> windows;
    CollectWindowsShowing(windows, node, except);
    return windows;
  };
  using Windows = std::vector<BrowserWindow*>;
  EXPECT_EQ(showing(Node(Folder("a")), nullptr), (Windows{first, third}));
  EXPECT_EQ(showing(Node(Folder("a")), third), (Windows{first}));
  EXPECT_EQ(showing(Node(Folder("b")), nullptr), (Windows{second}));
  EXPECT_EQ(showing(Node(Folder("c")), nullptr), Windows{});
  // A null node matches every window, leaving out only the exception. With second excepted, first
  // and third remain although no folder was named.
  EXPECT_EQ(showing(KelvraNodeRef(), second), (Windows{first, third}));
}

TEST_F(DocumentTest, AUserSortOrderReachesTheOtherWindowsOfTheSameFolder) {
  BrowserDocument* first = Open(Folder("a"));
  BrowserDocument* other = Open(Folder("b"));
  BrowserDocument* same = Open(Folder("a"));
  // The order is one string with a file name per line. The files need not exist: the folder is
  // empty here, and the text is handed on as it stands.
  first->SetUserSortOrder(CString("c.jpg\nb.jpg"), false);
  CString order;
  ASSERT_TRUE(same->GetUserSortOrder(order));
  EXPECT_EQ(S(order), "c.jpg\nb.jpg");
  EXPECT_EQ(AdapterOf(same).rebuilt, 1);
  EXPECT_EQ(AdapterOf(first).rebuilt, 0) << "the window that sorted keeps its cells";
  EXPECT_EQ(AdapterOf(other).rebuilt, 0);
  // The other folder may have an order of its own or none at all; the test only rules out that it
  // received this one.
  EXPECT_FALSE(other->GetUserSortOrder(order) && S(order) == "c.jpg\nb.jpg");
}

TEST_F(DocumentTest, AVanishedFolderAlertsOnceAndShowsItsNearestExistingAncestor) {
  const std::string kept = Folder("A");
  const std::string deep = Folder("A/B/C");
  BrowserDocument* document = Open(root);
  // The node has to be taken while the folder still exists, because Node expects a lookup that
  // succeeds. Only then is the folder removed, which leaves a valid node for a missing place.
  KelvraNodeRef gone = Node(deep);
  // Removing A/B takes C with it, so the search upwards from A/B/C has to pass over two missing
  // levels before it reaches A.
  std::filesystem::remove_all(kept + "/B");
  // Falling back still counts as success: SetPath returns true although it shows another folder
  // than the one asked for.
  ASSERT_TRUE(document->SetPath(Path(gone), false));
  EXPECT_EQ(LeafPath(document), kept);
  ASSERT_EQ(AlertCount(), 1u);
  EXPECT_EQ(Alerts()[0], kGoneText);
}

TEST_F(DocumentTest, WithNoNodeLeftTheHomeFolderIsShown) {
  BrowserDocument* document = Open(root);
  // The list is not empty; it holds one null node. There is no path from which to look for an
  // ancestor, so the fall-back goes straight to the home node, again with one alert.
  ASSERT_TRUE(document->SetPath(NodeList{KelvraNodeRef()}, false));
  EXPECT_EQ(document->GetLeaf(), KelvraNode::GetHomeNode());
  EXPECT_EQ(AlertCount(), 1u);
}

TEST_F(DocumentTest, TheSameLeafChangesNothingUnlessForced) {
  const std::string sub = Folder("Sub");
  BrowserDocument* document = Open(root);
  TargetCounter counter;
  // Added after Open, so the broadcast of the opening navigation is not counted and the first
  // SetPath below brings the count to 1.
  document->AddListener(&counter);
  KelvraNodeRef node = Node(sub);
  ASSERT_TRUE(document->SetPath(Path(node), false));
  EXPECT_EQ(counter.targets, 1);
  // Taken after the real move, so that the unforced calls can be shown to add no entry.
  const size_t history = document->GetHistory().size();

  // Without force: nothing moves, but a deeper chain to the leaf is kept.
  EXPECT_TRUE(document->SetPath(Path(node), false));
  EXPECT_EQ(counter.targets, 1);
  EXPECT_EQ(document->GetPath().size(), 1u);
  // The same leaf reached through root: the stored path grows from one node to two, while the
  // broadcast count stays at 1 and the history keeps its size.
  EXPECT_TRUE(document->SetPath(NodeList{Node(root), node}, false));
  EXPECT_EQ(document->GetPath().size(), 2u);
  EXPECT_EQ(counter.targets, 1);
  EXPECT_EQ(document->GetHistory().size(), history);

  // With force: the sort is rebuilt and the target broadcast again.
  EXPECT_TRUE(document->SetPath(Path(node), true));
  EXPECT_EQ(counter.targets, 2);
  // The counter lives on the stack, while the document is deleted later in TearDown; left
  // registered, it would be a dangling listener.
  document->RemoveListener(&counter);
}

TEST_F(DocumentTest, DocumentIdsCountUpWithoutReuse) {
  BrowserDocument* first = Open(root);
  BrowserDocument* second = Open(root);
  // Only a lower bound, so the test does not depend on how many documents were made before it in
  // the same process.
  EXPECT_GE(first->GetDocumentNumber(), 1);
  EXPECT_EQ(second->GetDocumentNumber(), first->GetDocumentNumber() + 1);
}

// History ------------------------------------------------------------------------------------

TEST_F(DocumentTest, AddingTheLastEntryAgainMovesTheIndexBackOntoIt) {
  // Never opened and not added to documents: the history is driven directly through AddToHistory,
  // and the object is destroyed at the end of the test.
  BrowserDocument document(process->Services(), NodeList(), 0);
  const NodeList a = Path(Node(Folder("a"))), b = Path(Node(Folder("b")));
  document.AddToHistory(a);
  document.AddToHistory(b);
  document.AddToHistory(b);
  // Adding a, b, b gives the entries {a, b} with the index at 1; the repeated b adds nothing.
  EXPECT_EQ(document.GetHistory().size(), 2u);
  EXPECT_EQ(document.GetHistoryIndex(), 1);
  // An empty path is ignored, so the history never gains an entry that has no leaf to show.
  document.AddToHistory(NodeList());
  EXPECT_EQ(document.GetHistory().size(), 2u);
}

TEST_F(DocumentTest, StepsBackForwardAndANewNavigationDropsTheForwardEntries) {
  BrowserDocument* document = Open(Folder("a"));
  BrowserController* controller = document->GetController();
  // Opening on a made the first entry, and these two calls add b and c, so the history is {a, b,
  // c} with c current.
  ASSERT_TRUE(document->NavigateTo(Node(Folder("b")), false));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("c")), false));
  ASSERT_EQ(document->GetHistory().size(), 3u);

  controller->StepForward(false); // at the newest: nothing
  EXPECT_EQ(LeafPath(document), root + "/c");
  controller->StepBack(false);
  controller->StepBack(false);
  EXPECT_EQ(LeafPath(document), root + "/a");
  EXPECT_EQ(document->GetHistory().size(), 3u); // history steps add nothing
  EXPECT_FALSE(controller->CanGoBack());
  controller->StepBack(false); // at the oldest: nothing
  EXPECT_EQ(LeafPath(document), root + "/a");
  // With true the step goes to the end of the history in one move: from a straight to c, without
  // stopping at b.
  controller->StepForward(true);
  EXPECT_EQ(LeafPath(document), root + "/c");
  controller->StepBack(true);
  EXPECT_EQ(LeafPath(document), root + "/a");

  // The index is back at a, the oldest of {a, b, c}. Navigating to d cuts off b and c and appends
  // d, which leaves {a, d}.
  ASSERT_TRUE(document->NavigateTo(Node(Folder("d")), false));
  ASSERT_EQ(document->GetHistory().size(), 2u);
  EXPECT_EQ(S(document->GetHistory()[1].back()->GetFilePath()), root + "/d");
  EXPECT_FALSE(controller->CanGoForward());
}

TEST_F(DocumentTest, SteppingBackOverVanishedFoldersDropsThemFromHistoryAndRecents) {
  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("b")), false));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("c")), false));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("d")), false));
  // The history is {a, b, c, d} with d current. With b and c gone, a single step back has to pass
  // both and land on a, leaving {a, d} and index 0.
  std::filesystem::remove_all(root + "/b");
  std::filesystem::remove_all(root + "/c");
  // Checked before the step, so that the two names missing afterwards are known to have been
  // dropped by it.
  ASSERT_EQ(process->GetRecentFolders().size(), 4u);

  document->GetController()->StepBack(false);
  EXPECT_EQ(LeafPath(document), root + "/a");
  ASSERT_EQ(document->GetHistory().size(), 2u);
  EXPECT_EQ(document->GetHistoryIndex(), 0);
  std::vector<std::string> recents;
  for (const RecentFolderEntry& entry : process->GetRecentFolders())
    recents.push_back(S(entry.name));
  EXPECT_EQ(recents, (std::vector<std::string>{"a", "d"})); // a shown again: first
  EXPECT_EQ(AlertCount(), 0u); // history steps drop vanished entries silently
}

TEST_F(DocumentTest, StepsWithEveryEntryVanishedOrAnEmptyHistoryDoNothing) {
  BrowserDocument unopened(process->Services(), NodeList(), 0);
  // A controller without a window over a document without history: both steps must return before
  // they need either one.
  BrowserController idle(&unopened, nullptr);
  idle.StepBack(true);
  idle.StepForward(true);
  EXPECT_TRUE(unopened.GetPath().empty());

  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("b")), false));
  std::filesystem::remove_all(root + "/a");
  std::filesystem::remove_all(root + "/b");
  // Neither entry can be shown, so the history is emptied but the leaf stays on b, even though
  // that folder no longer exists on disk.
  document->GetController()->StepBack(true);
  EXPECT_EQ(LeafPath(document), root + "/b"); // kept: nothing left to go to
  EXPECT_TRUE(document->GetHistory().empty());
}

TEST_F(DocumentTest, GoingUpSelectsTheFolderThatWasLeftAndGoingBackSelectsItToo) {
  BrowserDocument* document = Open(Folder("parent/child"));
  // The reference stays good for the whole test, since the adapter belongs to the fixture's
  // adapters list and moving between folders does not replace it.
  FakeAdapter& adapter = AdapterOf(document);
  document->GetController()->StepUp();
  EXPECT_EQ(LeafPath(document), root + "/parent");
  ASSERT_EQ(adapter.revealed.size(), 1u);
  EXPECT_EQ(S(adapter.revealed[0]->GetFilePath()), root + "/parent/child");
  EXPECT_TRUE(document->GetController()->CanGoBack()); // the move is in the history

  document->GetController()->StepBack(false);
  EXPECT_EQ(LeafPath(document), root + "/parent/child");
  ASSERT_EQ(adapter.revealed.size(), 2u);
  // The folder just left is revealed whichever way the move goes. Here it is parent, which
  // contains the folder now shown instead of lying inside it.
  EXPECT_EQ(S(adapter.revealed[1]->GetFilePath()), root + "/parent");
}

TEST_F(DocumentTest, NavigationMessagesMoveTheWindowAndAPostedOneToAGoneWindowIsDropped) {
  BrowserDocument* document = Open(root);
  KelvraNodeRef sub = Node(Folder("sub"));
  // ReceiveOther is called directly, so the move has happened when it returns; no event loop has
  // to run before the check.
  document->GetController()->ReceiveOther(
      BrowserMessage(nullptr, BrowserIDs::SetTarget(), sub));
  EXPECT_EQ(document->GetLeaf(), sub);
  // Set by hand so that the forced message has something to clear. The leaf is already sub, so the
  // flag, not the leaf, shows that the message was acted on.
  document->GetWindow()->SetForcedRefreshPending(true);
  document->GetController()->ReceiveOther(
      BrowserMessage(nullptr, BrowserIDs::SetTargetWithForce(), sub));
  EXPECT_FALSE(document->GetWindow()->IsForcedRefreshPending());

  BrowserDocument* doomed = Open(root);
  // Posted, not delivered: the message waits in the queue while its target is deleted, and the
  // loop below then delivers it with no receiver left.
  Tarvo::CMessageEvent::Post(BrowserMessage(nullptr, BrowserIDs::SetTarget(), sub),
                             doomed->GetController(), Tarvo::CMessageEvent::kRouteTarget, 0);
  // Taken off the list before the delete, or TearDown would delete the document a second time. The
  // pop removes the right one because doomed was opened last.
  documents.pop_back();
  delete doomed;
  // Ten passes at most, so an event that keeps queuing itself cannot hold up the test.
  for (int i = 0; i < 10 && process->Pending(); ++i)
    process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  EXPECT_EQ(document->GetLeaf(), sub);
}

// Titles ---------------------------------------------------------------------------------------

TEST_F(DocumentTest, TheTitleNamesTheFolderAndItsOwner) {
  BrowserDocument* document = Open(Folder("Pictures"));
  BrowserController* controller = document->GetController();
  EXPECT_EQ(S(controller->GetWindowTitle()), "Pictures - Tovik Kelvra");
  Tarvo::CString shown;
  document->GetWindow()->GetTitle(shown);
  EXPECT_EQ(S(shown), "Pictures - Tovik Kelvra");

  document->SetOwner(C(kMiniKelvraOwner));
  EXPECT_EQ(S(controller->GetWindowTitle()), "Pictures - Mini Kelvra");
  // An owner the title does not know falls back to the program's own name instead of showing the
  // raw identifier.
  document->SetOwner(C("app.unknown-1"));
  EXPECT_EQ(S(controller->GetWindowTitle()), "Pictures - Tovik Kelvra");

  BrowserDocument empty(process->Services(), NodeList(), 0);
  BrowserController none(&empty, nullptr);
  empty.SetOwner(C(kMiniKelvraOwner));
  // Without a folder the title is the program name alone; the owner set just above does not change
  // it.
  EXPECT_EQ(S(none.GetWindowTitle()), "Tovik Kelvra");
}

TEST_F(DocumentTest, AGroupedWindowTitleCarriesItsPlaceInTheGroup) {
  BrowserDocument* a = Open(root);
  BrowserDocument* b = Open(Folder("T"));
  BrowserDocument* c = Open(root);
  // The constructor already makes a's window the first member, so the two Add calls below bring
  // the count to three and put b in second place.
  SynchronizedWindowGroup group(a->GetWindow(), GetBrowserGroupMembers());
  EXPECT_EQ(S(group.MakeTitle(a->GetWindow(), C("T"))), "T"); // a lone window
  group.Add(b->GetWindow());
  group.Add(c->GetWindow());
  b->GetWindow()->SetWindowGroup(&group);
  // The title is rebuilt on request here. Its ending is the window's place and the group's size:
  // second of three gives 2:3.
  b->GetController()->UpdateWindowTitle();
  Tarvo::CString shown;
  b->GetWindow()->GetTitle(shown);
  EXPECT_EQ(S(shown), "T - Tovik Kelvra - 2:3");
  // The group goes with the test; no window may keep it.
  for (BrowserDocument* document : {a, b, c})
    document->GetWindow()->SetWindowGroup(nullptr);
}

TEST_F(DocumentTest, AGroupCountsItsMembersForTheShellAndMovesThemAlongOnce) {
  UseBrowserDocuments();
  BrowserDocument* a = Open(root);
  BrowserDocument* b = Open(root);
  BrowserServices& calls = GetBrowserServices();
  EXPECT_EQ(calls.WindowGroupSize(a), 0); // not grouped
  {
    // The inner block ends the group before TearDown deletes the windows, so both windows have to
    // let go of it before the closing brace.
    SynchronizedWindowGroup group(a->GetWindow(), GetBrowserGroupMembers());
    group.Add(b->GetWindow());
    EXPECT_EQ(calls.WindowGroupSize(a), 2);
    EXPECT_EQ(calls.WindowGroupSize(b), 2);

    const std::string sub = Folder("sub");
    // The second argument is the window the move came from. It is skipped, so b goes to sub while
    // a stays on root.
    group.BroadcastNavigation(Path(Node(sub)), a->GetWindow());
    EXPECT_EQ(LeafPath(b), sub);
    EXPECT_EQ(LeafPath(a), root); // the source is not moved

    group.Remove(b->GetWindow());
    // The remaining window still counts as a group of one, unlike the 0 reported before any group
    // was made.
    EXPECT_EQ(calls.WindowGroupSize(a), 1);
    a->GetWindow()->SetWindowGroup(nullptr);
    b->GetWindow()->SetWindowGroup(nullptr);
  }
  calls.RepaintBrowserWindows(); // reaches both open windows
}

TEST_F(DocumentTest, ANewSynchronizedWindowJoinsTheGroupOfTheWindowItCameFrom) {
  UseBrowserDocuments();
  BrowserDocument* a = Open(root);
  BrowserDocumentHost& calls = GetBrowserDocumentHost();
  EXPECT_EQ(calls.MakeWindowGroup(nullptr), nullptr);
  SynchronizedWindowGroup* group = calls.MakeWindowGroup(a);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(a->GetWindow()->GetWindowGroup(), group);
  EXPECT_EQ(calls.MakeWindowGroup(a), group); // one group per window

  // The path is left empty on purpose: the new document takes its folder from the source document
  // a and joins the group passed last.
  auto* b =
      static_cast<BrowserDocument*>(calls.NewDocument(process->Services(), CString(), a, 0, group));
  ASSERT_NE(b, nullptr);
  // Made without Open, so it has to be put on the list by hand for TearDown to delete it. It also
  // has no fake adapter.
  documents.push_back(b);
  auto* members = static_cast<SynchronizedWindowGroup*>(group);
  EXPECT_EQ(members->Count(), 2u);
  EXPECT_EQ(b->GetWindow()->GetWindowGroup(), group);
  EXPECT_EQ(LeafPath(b), root); // the source's folder
  EXPECT_EQ(GetBrowserServices().WindowGroupSize(a), 2);
}

TEST_F(DocumentTest, TheMenusReadTheCurrentDocumentsWindowAndItsShownItems) {
  UseBrowserDocuments();
  BrowserServices& calls = GetBrowserServices();
  // Starts from no current document, where the menu state must come back with browser false
  // instead of reading a window.
  process->SetCurrentDocument(nullptr);
  EXPECT_FALSE(calls.MenuState().browser);

  BrowserDocument* document = Open(root);
  // The fake adapter returns this field as its item count, which is how the 3 reaches shownItems.
  AdapterOf(document).items = 3;
  process->SetCurrentDocument(document);
  BrowserMenuState state = calls.MenuState();
  EXPECT_TRUE(state.browser);
  EXPECT_TRUE(state.usableWindow);
  EXPECT_EQ(state.shownItems, 3);

  bool started = false;
  // The result comes back through the reference. If the rename had not started, the check on
  // usableWindow would say nothing, hence the ASSERT.
  document->GetWindow()->BeginFolderRename(started);
  ASSERT_TRUE(started);
  EXPECT_FALSE(calls.MenuState().usableWindow); // renaming its folder
  document->GetWindow()->EndOperation();
  // Cleared so the process does not go on naming a document that TearDown is about to delete.
  process->SetCurrentDocument(nullptr);
}

TEST_F(DocumentTest, AnItemHandedOverForAShownFolderIsRevealedInThatWindow) {
  UseBrowserDocuments();
  const std::string pictures = Folder("Pictures");
  const std::string file = File("Pictures/a.jpg", 10);
  BrowserDocument* document = Open(pictures);
  BrowserDocumentHost& calls = GetBrowserDocumentHost();
  AdapterOf(document).revealed.clear();

  ASSERT_TRUE(calls.RevealInOpenDocument(C(pictures), C(file)));
  ASSERT_EQ(AdapterOf(document).revealed.size(), 1u);
  EXPECT_EQ(S(AdapterOf(document).revealed[0]->GetFilePath()), file);
  // With an empty item the call only has to find the window: it answers true, but nothing is
  // passed to the adapter, so the count stays at 1.
  EXPECT_TRUE(calls.RevealInOpenDocument(C(pictures), CString())); // the folder itself
  EXPECT_EQ(AdapterOf(document).revealed.size(), 1u);

  // Refused because no window shows the folder, although it exists; the next call is refused for a
  // folder that does not exist at all.
  EXPECT_FALSE(calls.RevealInOpenDocument(C(Folder("Other")), CString()));
  EXPECT_FALSE(calls.RevealInOpenDocument(C(root + "/missing"), CString()));
}

/// Records the launch values a request arms.
class LaunchAdapter : public FakeAdapter {
public:
  // The table is indexed by the flag's value, so its order has to match LaunchFlag, with one slot
  // for each flag. A null slot sends the flag to the base class unrecorded.
  void SetLaunchFlag(LaunchFlag flag, bool on) override {
    // The return to the caller and its selection are not recorded.
    static const char* const kNames[] = {"preview", "slideshow", "options", "review", "find",
                                         "info",    "export",    nullptr,   nullptr,  "1",
                                         "2",       "3",         "4",       "5"};
    if (const char* name = kNames[static_cast<int>(flag)])
      Note(name, on);
    else
      FakeAdapter::SetLaunchFlag(flag, on);
  }
  // The view calls go into the same list as the flags, so one comparison checks the order of both.
  // A flag is written as its name with + for on and - for off.
  void UpdateView() override { armed.push_back("update"); }
  void RebuildContent() override { armed.push_back("reapply"); }
  void Note(const char* what, bool on) { armed.push_back(std::string(what) + (on ? "+" : "-")); }
  std::vector<std::string> armed;
};

TEST_F(DocumentTest, RequestsArmThePanesLaunchActionsBeforeTheRevealAndShowTheExportPanel) {
  UseBrowserDocuments();
  const std::string shown = Folder("asked");
  const KelvraNodeRef item = Node(File("asked/a.jpg", 10));
  // The application's own first window serves the requests.
  auto* document = static_cast<BrowserDocument*>(process->NewBrowserDocument(C(shown), true));
  ASSERT_NE(document, nullptr);
  // The process made this document, but the fixture has to delete it, so it joins the list here.
  documents.push_back(document);
  BrowserWindow* window = document->GetWindow();
  ASSERT_NE(window, nullptr);
  LaunchAdapter adapter;
  // Index 1 is already taken by the window's own adapter, which has to go before the recording one
  // can be registered in its place.
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &adapter));

  LaunchFullscreenPreviewMessage preview;
  preview.node = item;
  // The two flags get different values so that a swap would show: A = 1 arms option 5 (5+) and B =
  // 0 disarms option 3 (3-).
  preview.previewFlagA = 1;
  preview.previewFlagB = 0;
  EXPECT_TRUE(process->HandleAppMessage(preview));
  EXPECT_EQ(adapter.armed, (std::vector<std::string>{"update", "preview+", "1+", "2+", "3-", "4-",
                                                     "5+", "reapply"}))
      << "options 1, 1, flag B, 0, flag A, then the selection re-applied";
  ASSERT_EQ(adapter.revealedLists.size(), 1u);
  EXPECT_EQ(adapter.revealedLists[0], NodeList{item});

  adapter.armed.clear();
  ReviewModeMessage review;
  review.node = item;
  review.nodes = {item};
  EXPECT_TRUE(process->HandleAppMessage(review));
  // A review sets options 1 to 4 only. Option 5 must not appear, although the preview before it
  // had switched that one on.
  EXPECT_EQ(adapter.armed,
            (std::vector<std::string>{"update", "review+", "1+", "2+", "3+", "4-", "reapply"}));

  // An export to a named service shows the Export panel, keeps the name
  // for the pane's export and arms it; without a name it is armed off.
  adapter.armed.clear();
  PublishMessage publish;
  publish.nodes = {item};
  publish.serviceName = C("Computer");
  PBrowserTabPanel* exportPanel = window->GetTabHub()->FindPanel(C("publishTab"));
  ASSERT_NE(exportPanel, nullptr);
  // Without this check the later IsShown would prove nothing, as the panel might have been in
  // front from the start.
  EXPECT_FALSE(exportPanel->IsShown()) << "behind another tab at first";
  EXPECT_TRUE(process->HandleAppMessage(publish));
  EXPECT_TRUE(exportPanel->IsShown());
  EXPECT_EQ(S(window->GetPublishRequestName()), "Computer");
  // Here the flag comes after the content is re-applied, while the preview and the review set
  // theirs before it.
  EXPECT_EQ(adapter.armed, (std::vector<std::string>{"update", "reapply", "export+"}));
  adapter.armed.clear();
  publish.serviceName = CString();
  EXPECT_TRUE(process->HandleAppMessage(publish));
  EXPECT_EQ(adapter.armed, (std::vector<std::string>{"update", "reapply", "export-"}));
  // The adapter is a local object and the window outlives the test body, so the window must give
  // it up here.
  window->UnregisterNodeAdapter(1);
}

TEST_F(DocumentTest, TheShellsDocumentCallsReachTheWindowItsPaneAndThePreferences) {
  UseBrowserDocuments();
  BrowserDocumentHost& calls = GetBrowserDocumentHost();
  const std::string shown = Folder("shown");
  BrowserDocument* document = Open(shown);
  BrowserWindow* window = document->GetWindow();
  FakeAdapter& adapter = AdapterOf(document);
  // The fake only stores the key and the direction; SaveState later reads them back from the
  // adapter and writes them to the preferences.
  adapter.SetSortCriterionByKey(C("date-created"), true, false);

  // A presentation's document handed to the browser's calls is refused,
  // never read as a browser document.
  struct Slideshow : ShellDocument {
    ShellDocumentKind GetShellKind() const override { return ShellDocumentKind::kSlideshow; }
  } show;
  EXPECT_FALSE(calls.SaveState(&show));
  EXPECT_FALSE(calls.HasAdapter(&show));
  EXPECT_EQ(S(calls.PathOf(&show)), "");
  EXPECT_EQ(calls.MakeWindowGroup(&show), nullptr);
  // Gives no result to check; it only has to return without treating the slideshow as a browser
  // document.
  calls.Reveal(&show, NodeList{}, true);

  // The state the next start reads.
  EXPECT_FALSE(calls.SaveState(nullptr));
  PPreferences* prefs = GetPreferences();
  // Mode and path are first set to values other than the expected ones, so that 0 and the shown
  // folder can only come from SaveState.
  prefs->SetMode(1);
  prefs->SetTargetPath(NodeList());
  ASSERT_TRUE(calls.SaveState(document));
  EXPECT_EQ(prefs->GetMode(), 0);
  ASSERT_EQ(prefs->GetTargetPath().size(), 1u);
  EXPECT_EQ(S(prefs->GetTargetPath().back()->GetFilePath()), shown);
  CString sortBy;
  bool reversed = false;
  ASSERT_TRUE(prefs->GetString(C("BrowserPaneSortBy"), sortBy));
  ASSERT_TRUE(prefs->GetBool(C("BrowserPaneSortReversed"), reversed));
  EXPECT_EQ(S(sortBy), "date-created");
  EXPECT_TRUE(reversed);
  EXPECT_TRUE(WorkspaceFileExists(C("!!LastMenu")));
  // Starts as true so that the false expected below proves GetBrowserBounds wrote to it.
  bool maximized = true;
  EXPECT_EQ(prefs->GetBrowserBounds(maximized), window->GetSavedBounds());
  EXPECT_FALSE(maximized);

  // Hidden files, reveals, the floating layer and the front.
  calls.SetShowHidden(document, true);
  EXPECT_TRUE(window->GetShowHiddenFiles());
  const KelvraNodeRef file = Node(File("shown/a.jpg", 4));
  calls.Reveal(document, NodeList{file}, true);
  ASSERT_EQ(adapter.revealedLists.size(), 1u);
  EXPECT_EQ(adapter.revealedLists[0], NodeList{file});
  EXPECT_TRUE(adapter.revealedSelected);
  window->CompactMode().SetFloating(true);
  // Leaving takes the window out of the floating state, and restoring puts it back, so the state
  // is remembered between the two calls.
  calls.LeaveFloatingGroup(document);
  EXPECT_FALSE(window->CompactMode().IsFloating());
  calls.RestoreFloatingGroup(document);
  EXPECT_TRUE(window->CompactMode().IsFloating());
  window->CompactMode().SetFloating(false);
  // Without a current document beforehand, the check after BringToFront shows that the call itself
  // made this one current.
  process->SetCurrentDocument(nullptr);
  calls.BringToFront(document, false);
  EXPECT_EQ(process->GetCurrentDocument(), document);
  EXPECT_FALSE(calls.IsCollapsed(document));

  // A path handed over as text is navigated to; a name no item has runs
  // nothing.
  const std::string other = Folder("other");
  calls.NavigateToPath(document, KelvraCore::MakeFileSystemUri(C(other)));
  EXPECT_EQ(LeafPath(document), other);
  EXPECT_FALSE(calls.ExecuteMenuCommand(document, C("NoSuchCommand")));
  calls.PrepareForClosing(document);
  process->SetCurrentDocument(nullptr);
}

TEST_F(DocumentTest, CloseSavesTheLayoutAsTheLastWorkspaceUnlessAFolderIsBeingRenamed) {
  BrowserDocument* document = Open(root);
  // The fixture removes the workspace folder before each test, so a file found later was written
  // by the close command.
  ASSERT_FALSE(WorkspaceFileExists(C("!!LastMenu")));
  bool started = false;
  document->GetWindow()->BeginFolderRename(started);
  ASSERT_TRUE(started);
  // The command counts as handled even though the close is refused, and the layout is saved all
  // the same.
  EXPECT_TRUE(document->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Close.ID())));
  EXPECT_FALSE(document->IsClosing()) << "not while its folder is renamed";
  EXPECT_TRUE(WorkspaceFileExists(C("!!LastMenu")));
  document->GetWindow()->EndOperation();
  // Deletes the file from the refused close, so the last check proves that the second close saved
  // again.
  std::filesystem::remove_all(GetWorkspaceFolderPath(0));
  // The close box has a command ID of its own and must lead to the same save and close as the
  // menu's Close.
  EXPECT_TRUE(document->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_CloseBox.ID())));
  EXPECT_TRUE(document->IsClosing());
  EXPECT_TRUE(WorkspaceFileExists(C("!!LastMenu")));
}

// Settings and start-up ---------------------------------------------------------------------

TEST(DocumentSettingsTest, ExtraLineValuesAndWorkspaceNamesGiveTheirKeys) {
  using V = ExtraLineValue;
  // Two numbers may share a key, as 5 and 6 do. Numbers just outside the table, 0 and 23, give an
  // empty key, while a fraction such as 2.5 is kept as its text.
  struct Line {
    V value;
    std::string key;
  } lines[] = {
      {{V::kNumber, 3, {}}, "file-size"},
      {{V::kNumber, 5, {}}, "dimensions-in-inches"},
      {{V::kNumber, 6, {}}, "dimensions-in-inches"},
      {{V::kNumber, 22, {}}, "stock-sequence"},
      {{V::kNumber, 0, {}}, ""},
      {{V::kNumber, 23, {}}, ""},
      {{V::kNumber, 2.5, {}}, "2.5"},
      {{V::kText, 0, C("keywords")}, "keywords"},
      {{V::kUndefined, 0, {}}, ""},
  };
  for (const Line& line : lines)
    EXPECT_EQ(S(BrowserDocument::ExtraLineKeyFromValue(line.value)), line.key) << line.key;

  // The last-workspace name has no ID, a leading "!!-" is cut off, a plain name stays as it is,
  // and a "$$$/" name becomes "$$$" plus the part after the equals sign.
  struct Workspace {
    const char* name;
    const char* id;
  } workspaces[] = {{"!!LastMenu", ""},
                    {"!!-Mine", "Mine"},
                    {"Mine", "Mine"},
                    {"$$$/Kelvra/Workspace/Essentials=Essentials", "$$$Essentials"}};
  for (const Workspace& w : workspaces)
    EXPECT_EQ(S(BrowserDocument::WorkspaceIDFromName(C(w.name))), w.id) << w.name;
}

TEST_F(DocumentTest, ExtraLinesSetByAScriptOverrideThePreferencesUntilTheNextFolder) {
  BrowserDocument* document = Open(root);
  document->SetExtraLines(std::vector<ExtraLineValue>{{ExtraLineValue::kUndefined, 0, {}},
                                                      {ExtraLineValue::kNumber, 12, {}}});
  EXPECT_FALSE(document->IsExtraLineShown(1));
  EXPECT_TRUE(document->IsExtraLineShown(2));
  EXPECT_FALSE(document->IsExtraLineShown(3));
  EXPECT_EQ(S(document->GetExtraLineKey(2)), "keywords");
  ASSERT_TRUE(document->NavigateTo(Node(Folder("other")), false));
  EXPECT_EQ(document->GetExtraLineKey(2), GetPreferences()->GetExtraMetadataLineType(2));
}

TEST_F(DocumentTest, TheFirstWindowOpensOnTheStoredPathElseOnThePicturesFolder) {
  const std::string pictures = std::string(std::getenv("HOME")) + "/Pictures";
  std::filesystem::create_directories(pictures);
  // An empty stored path stands for a first start and forces the fall-back to the Pictures folder
  // created above.
  GetPreferences()->SetTargetPath(NodeList());
  NodeList path = GetStartupPath();
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(S(path.back()->GetFilePath()), pictures);

  KelvraNodeRef sub = Node(Folder("kept"));
  {
    BrowserDocument* document = Open(root);
    ASSERT_TRUE(document->NavigateTo(sub, false));
    // Off the list first, because the document is deleted here and not in TearDown. The path is
    // stored by that deletion, so it has to happen before GetStartupPath is asked again.
    documents.pop_back();
    delete document; // it stores its path
  }
  path = GetStartupPath();
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path.back(), sub);
}

} // namespace
} // namespace KelvraUI::testing
