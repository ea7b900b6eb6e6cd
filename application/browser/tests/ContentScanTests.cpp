//===- application/browser/tests/ContentScanTests.cpp ---------------------===//
//
// The watched node and its content scan: cached children at once, the rest
// through node notices on the main thread, following a renamed folder,
// grouped windows moving each other once, and notices the window ignores.
//
//===----------------------------------------------------------------------===//
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/tests/DocumentHostFakes.h"
#include "application/shell/tests/RemotePanelServicesFake.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/services/DirEnumerate.h"

namespace KelvraUI::testing {
namespace {

/// Records what the scan asks of the content pane.
class ScanAdapter : public FakeAdapter {
public:
  // Forgets the names as well as counting the call, so that `added` holds what the pane was given
  // since it was last emptied.
  void ClearContent() override {
    ++cleared;
    added.clear();
  }
  // Keeps the pane's content as a set of leaf names: an add inserts the name, a change of another
  // kind erases it. Two nodes of the same name in different folders share one entry, and an item
  // added twice does not show here, so `batches` counts the calls separately.
  void AddItems(BrowserItemChanges& changes) override {
    ++batches;
    for (const BrowserItemChange& change : changes)
      if (change.kind == BrowserItemChange::kAdd)
        added.insert(S(change.node->GetName()));
      else
        added.erase(S(change.node->GetName()));
    // The list belongs to the caller and comes by reference; emptying it marks the changes as
    // taken, so that the same list cannot bring them a second time.
    changes.clear();
  }
  void FinishLoading() override { ++finished; }
  void SetStatusText(const CString& text, bool) override { activity = text; }
  // Records only the argument, true to keep the cells' state and false to make them anew. It lists
  // nothing, so a rebuild alone leaves `added` as it was.
  void RebuildCells(bool keep) override { rebuilds.push_back(keep); }
  // Answers with the node and, through the reference, whether to select it; a null node means that
  // no reveal is pending.
  BrowserNodeRef GetScrollTarget(bool& select) override {
    select = targetSelects;
    return target;
  }
  void SetScrollTarget(const BrowserNodeRef& node, bool select, bool) override {
    target = node;
    targetSelects = select;
  }
  // These run on from the adapter's creation, so whatever opening the window causes may already be
  // counted. Tests that need exact numbers reset them or compare with a value taken beforehand.
  int cleared = 0, batches = 0, finished = 0;
  std::set<std::string> added;
  std::vector<bool> rebuilds;
  BrowserNodeRef target;
  bool targetSelects = false;
};

/// The window's content listed again from its content source, as the pane
/// lists it when it rebuilds.
void ListAgain(BrowserWindow* window) {
  // Both pointers are used untested, so the window must have a content source and a registered
  // adapter by now.
  window->GetContentSource()->StartListing(*window->GetNodeAdapter());
}

class ContentScanTest : public BrowserTest {
protected:
  /// A document on the folder with a scan adapter in place of its pane's.
  BrowserDocument* OpenScanned(const std::string& folder) {
    // The document opens with its pane's own adapter; that one is taken off number 1 before the
    // scan adapter is registered under the same number. The window gets a raw pointer, while the
    // fixture keeps the adapter.
    BrowserDocument* document = Open(folder);
    scans.push_back(std::make_unique<ScanAdapter>());
    document->GetWindow()->UnregisterNodeAdapter(1);
    EXPECT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, scans.back().get()));
    return document;
  }
  ScanAdapter& ScanOf(BrowserDocument* document) {
    // The cast is unchecked: it holds only for a document whose adapter was replaced by a
    // ScanAdapter or a class derived from it, as OpenScanned does.
    return *static_cast<ScanAdapter*>(document->GetWindow()->GetNodeAdapter());
  }
  /// Runs the queued process events, the window's node messages among them.
  void Drain() {
    // The queue is asked again after each dispatch, so events that a handler posts are run too
    // before this returns.
    while (process->NextProcessEvent() != nullptr)
      process->DispatchProcessEvent();
  }
  /// A cache notice as the watched node's relay hands it to the window.
  static void Notify(BrowserWindow* window, const KelvraNodeRef& source, int32_t status,
                     int32_t kind, const boost::shared_ptr<void>& data) {
    auto notice = KelvraCore::CacheMessageData::Create(status, kind, data);
    // The source is what the window compares with its watched node, so a notice can be made to
    // come from any node. The window handles it from the queue: callers run Drain before they look
    // at the pane.
    notice->SetSourceNode(source);
    MakeWatchedNodeCallback(window)->Invoke(1, 0, notice);
  }
  /// Waits until the folder's own listing, which the core's listing thread
  /// reads when the window opens, has ended and its notices are handled:
  /// the notices that thread posts come after the listing is known, while
  /// it is still busy.
  void SettleListing(const KelvraNodeRef& folder) {
    // The lambda turns the polling into one bool, which leaves the assertion to the function
    // itself. With 60000 rounds of at least a millisecond each, it gives up after a minute or
    // somewhat more instead of hanging.
    const bool settled = [&] {
      for (int i = 0; i < 60000; ++i) {
        if (folder->GetInfosetStatus(KelvraCore::kChildrenInfoset) == KelvraCore::kStatusGood &&
            !KelvraCore::IsDirEnumerationThreadBusy())
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return false;
    }();
    // A fatal assertion returns from this function only, so a caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(settled) << "the listing of " << S(folder->GetName()) << " did not end";
    Drain();
  }
  static boost::shared_ptr<void> Added(const std::vector<KelvraNodeRef>& nodes) {
    // The notice carries its data as a void pointer, so nothing checks the type: children notices
    // need a NodeChangeList here, whereas a move notice carries the node itself.
    auto list = boost::make_shared<KelvraCore::NodeChangeList>();
    for (const KelvraNodeRef& node : nodes)
      list->push_back({KelvraCore::NewNodeChangeInfo::kAdded, node});
    return list;
  }
  // The windows hold raw pointers to these adapters; through unique_ptr their addresses stay the
  // same when the vector grows.
  std::vector<std::unique_ptr<ScanAdapter>> scans;
};

TEST_F(ContentScanTest, AScanStillRunningTakesTheRestFromChildrenNoticesUntilComplete) {
  const std::string folder = Folder("fresh");
  const KelvraNodeRef a = Node(File("fresh/a.jpg")), b = Node(File("fresh/b.jpg"));
  const KelvraNodeRef c = Node(File("fresh/c.txt"));
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  KelvraNodeRef node = window->GetWatchedNode();
  ASSERT_EQ(node, Node(folder));
  ScanAdapter& scan = ScanOf(document);
  // Only the notices below may reach the window.
  ASSERT_NO_FATAL_FAILURE(SettleListing(node));
  // Opening and settling may have delivered the folder's files already. Without this reset the
  // sets and the count below could not be put down to the notices sent here.
  scan.added.clear();
  scan.finished = 0;

  // Puts the window back into the scanning state without starting a listing, so that nothing but
  // the complete notice below can end the scan.
  window->SetScanning(true);
  EXPECT_TRUE(window->IsBusy());

  Notify(window, node, KelvraCore::kChangeChildrenBatch, 6, Added({a, b}));
  Drain();
  EXPECT_EQ(scan.added, (std::set<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_TRUE(window->IsScanning()) << "a batch does not end the scan";
  EXPECT_EQ(scan.finished, 0);

  // The completing notice brings items of its own: c.txt has to be added before the scan ends, and
  // a.jpg and b.jpg stay because nothing empties the pane in between.
  Notify(window, node, KelvraCore::kChangeChildrenComplete, 6, Added({c}));
  Drain();
  EXPECT_EQ(scan.added, (std::set<std::string>{"a.jpg", "b.jpg", "c.txt"}));
  EXPECT_EQ(scan.finished, 1) << "loading finishes once";
  EXPECT_FALSE(window->IsScanning());
  EXPECT_FALSE(window->IsChildrenRequestPending());
}

TEST_F(ContentScanTest, AFolderWhoseChildrenAreAllKnownCompletesItsScanAtOnce) {
  BrowserDocument* document = OpenScanned(Folder("empty"));
  BrowserWindow* window = document->GetWindow();
  // The folder's listing is read by a core worker: it is known once read.
  window->GetWatchedNode()->WaitForInfoset(KelvraCore::kChildrenInfoset);
  // No Drain follows, so the checks see what StartListing did within its own call. Had the
  // children not been known beforehand, the scan would still be waiting for notices.
  ListAgain(window);
  ScanAdapter& scan = ScanOf(document);
  // The folder has no children, yet AddItems is called once, with nothing to add.
  EXPECT_EQ(scan.batches, 1) << "what is known comes as one batch";
  EXPECT_EQ(scan.finished, 1);
  EXPECT_FALSE(window->IsScanning());
  EXPECT_FALSE(window->IsChildrenRequestPending());
}

TEST_F(ContentScanTest, APendingRevealIsSelectedOnceItsCellArrives) {
  const std::string folder = Folder("reveal");
  File("reveal/x.jpg");
  BrowserDocument* document = OpenScanned(folder);
  ScanAdapter& scan = ScanOf(document);
  // The target must be set before the listing starts, since it is looked up when the item's cell
  // arrives.
  scan.target = Node(folder + "/x.jpg");
  scan.targetSelects = true;
  ListAgain(document->GetWindow());
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(scan.revealed.size(), 1u);
  EXPECT_EQ(scan.revealed[0], Node(folder + "/x.jpg"));
  // A target left in place would be revealed again by the next listing and pull the user's view
  // back.
  EXPECT_FALSE(scan.target) << "the pending reveal is cleared";
}

TEST_F(ContentScanTest, AShownFolderRenamedBehindTheWindowIsFollowed) {
  const std::string before = Folder("before");
  BrowserDocument* document = OpenScanned(before);
  BrowserWindow* window = document->GetWindow();
  ListAgain(window);
  // Ends the scan of the old folder first, so that the move notice meets a window at rest.
  window->FinishContentScan();
  const std::string after = root + "/after";
  // The folder is really renamed on disk, so the new node stands for a folder that exists when the
  // window navigates to it.
  std::filesystem::rename(before, after);
  KelvraNodeRef renamed = Node(after);

  // The notice comes from the old node, which the window still watches, and its data is the
  // renamed node rather than a list of changes.
  Notify(window, window->GetWatchedNode(), KelvraCore::kChangeMoved, 1, renamed);
  Drain();
  // Both have to follow: the document's path and the node the window watches. If only the path
  // changed, later notices from the renamed folder would be ignored.
  EXPECT_EQ(LeafPath(document), after);
  EXPECT_EQ(window->GetWatchedNode(), renamed);
}

TEST_F(ContentScanTest, ChildrenNoticesReachTheContentOnlyFromTheWatchedNode) {
  const std::string folder = Folder("watched");
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  ListAgain(window);
  window->FinishContentScan();
  ScanAdapter& scan = ScanOf(document);
  // The child's file lies outside the watched folder, so that only the
  // notices below, never the folder's own watch, can bring it in.
  const KelvraNodeRef other = Node(Folder("other"));
  const KelvraNodeRef child = Node(File("other/late.jpg"));

  // This notice and the next differ in their source alone, so the source is what decides whether
  // late.jpg reaches the pane.
  Notify(window, other, KelvraCore::kChangeChildrenBatch, 6, Added({child}));
  Drain();
  EXPECT_TRUE(scan.added.empty()) << "a notice about another node is ignored";

  Notify(window, window->GetWatchedNode(), KelvraCore::kChangeChildrenBatch, 6, Added({child}));
  Drain();
  EXPECT_EQ(scan.added, (std::set<std::string>{"late.jpg"}));
}

TEST_F(ContentScanTest, AChildrenResetRebuildsTheCellsUnlessAForcedRefreshIsPending) {
  const std::string folder = Folder("reset");
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  ScanAdapter& scan = ScanOf(document);
  // Drops rebuilds that opening the window may have caused.
  scan.rebuilds.clear();

  window->SetForcedRefreshPending(true);
  Notify(window, window->GetWatchedNode(), KelvraCore::kChangeChildrenReset, 6, nullptr);
  Drain();
  // The reset is dropped, not postponed: once the flag is cleared below, one further notice gives
  // exactly one rebuild, not two.
  EXPECT_TRUE(scan.rebuilds.empty());

  window->SetForcedRefreshPending(false);
  Notify(window, window->GetWatchedNode(), KelvraCore::kChangeChildrenReset, 6, nullptr);
  Drain();
  EXPECT_EQ(scan.rebuilds, std::vector<bool>{true}) << "the cells keep their state";
}

TEST_F(ContentScanTest, ARenameHoldsBackTheCellsRebuildUntilTheRefreshAfterIt) {
  const std::string folder = Folder("renaming");
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  ScanAdapter& scan = ScanOf(document);
  KelvraNodeRef node = window->GetWatchedNode();
  scan.rebuilds.clear();

  // Unlike a forced refresh, a rename postpones the rebuild: the two resets below are remembered
  // as one, which RefreshAfterRename then carries out.
  window->SetRenameInProgress(true);
  Notify(window, node, KelvraCore::kChangeChildrenReset, 6, nullptr);
  Notify(window, node, KelvraCore::kChangeChildrenReset, 6, nullptr);
  Drain();
  EXPECT_TRUE(scan.rebuilds.empty()) << "held back while the files are renamed";

  window->RefreshAfterRename();
  // Checked without a Drain: the rebuild happens inside RefreshAfterRename itself.
  EXPECT_EQ(scan.rebuilds, std::vector<bool>{true}) << "once, the cells keeping their state";
  Notify(window, node, KelvraCore::kChangeChildrenReset, 6, nullptr);
  Drain();
  // The one rebuild from the refresh plus one for this notice make two, which shows that resets
  // take effect at once again.
  EXPECT_EQ(scan.rebuilds.size(), 2u) << "the rename is over";
}

TEST_F(ContentScanTest, AFinishedScanIsNotFinishedAgainWhileARefreshIsForced) {
  const std::string folder = Folder("forced");
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  window->SetScanning(true);
  window->SetForcedRefreshPending(true);
  // With the flag set this call must change nothing: the window stays scanning and the pane is not
  // told that loading finished. The same call works normally once the flag is cleared.
  window->FinishContentScan();
  EXPECT_TRUE(window->IsScanning()) << "the forced refresh ends the scan itself";
  EXPECT_EQ(ScanOf(document).finished, 0);
  window->SetForcedRefreshPending(false);
  window->FinishContentScan();
  EXPECT_FALSE(window->IsScanning());
  EXPECT_EQ(ScanOf(document).finished, 1);
}

TEST_F(ContentScanTest, AFileSystemFolderShowsTheThumbnailsAndTwoGroupedWindowsMoveEachOtherOnce) {
  UseBrowserDocuments();
  BrowserDocument* a = OpenScanned(root);
  BrowserDocument* b = OpenScanned(root);
  // Only the first window is switched to web content, so that going to a file system folder has a
  // mode to change back; the check for mode 1 below relies on it.
  a->GetWindow()->SetContentMode(kContentWeb);
  TargetCounter targetsOfA, targetsOfB;
  a->AddListener(&targetsOfA);
  b->AddListener(&targetsOfB);
  {
    // The group lives in this inner block only. Both windows are detached from it before the block
    // ends, so that neither keeps a pointer to a destroyed group.
    SynchronizedWindowGroup group(a->GetWindow(), GetBrowserGroupMembers());
    group.Add(b->GetWindow());
    const std::string sub = Folder("sub");
    a->NavigateTo(Node(sub), false);
    EXPECT_EQ(LeafPath(b), sub);
    // One change of target in each document: b follows a, but b's own move must not be sent back
    // to a, which would raise the counts or go round without end.
    EXPECT_EQ(targetsOfA.targets, 1);
    EXPECT_EQ(targetsOfB.targets, 1);
    EXPECT_EQ(a->GetWindow()->GetContentMode(), 1);
    group.Remove(b->GetWindow());
    a->GetWindow()->SetWindowGroup(nullptr);
    b->GetWindow()->SetWindowGroup(nullptr);
  }
  // The counters are locals, so they come off the documents before the function returns.
  a->RemoveListener(&targetsOfA);
  b->RemoveListener(&targetsOfB);
}

TEST_F(ContentScanTest, StoppingTheSearchEndsTheChildrenSubscription) {
  const std::string folder = Folder("stop");
  BrowserDocument* document = OpenScanned(folder);
  BrowserWindow* window = document->GetWindow();
  KelvraNodeRef node = window->GetWatchedNode();
  ListAgain(window);
  EXPECT_GE(node->GetChildrenCallbackCount(), 1);
  // Others may subscribe to the node as well, so the test expects one callback fewer than before
  // instead of none.
  const int32_t before = node->GetChildrenCallbackCount();
  window->StopSearch();
  EXPECT_EQ(node->GetChildrenCallbackCount(), before - 1);
  // Plants a text, so that the empty one below proves that giving up the watched node clears the
  // status.
  ScanOf(document).activity = C("Working");
  window->SetWatchedNode(KelvraNodeRef());
  EXPECT_TRUE(S(ScanOf(document).activity).empty());
  EXPECT_FALSE(window->GetWatchedNode());
}

TEST_F(ContentScanTest, TheScriptsHearTheFolderLeftCloseAndTheFolderShownOpen) {
  const std::string first = Folder("first"), second = Folder("second");
  BrowserDocument* document = OpenScanned(first);
  BrowserWindow* window = document->GetWindow();
  // Static because the member functions of a local struct cannot use the automatic variables of
  // the function around it. It outlives the test, so it is cleared before use.
  static std::vector<std::string> events;
  events.clear();
  struct Events : FakeScriptEventHost {
    bool ThumbnailEvent(const KelvraNodeRef& node, ShellDocument*, const char* event, const CString&) override {
      events.push_back(std::string(event) + " " + S(node->GetName()));
      return false;
    }
  } scripts;
  // Set only after the window has opened, so the opening of the first folder is not among the
  // events.
  process->Documents().SetScripts(&scripts);
  // A change of folder reports the old one closed before the new one opened; a null node next
  // closes the second folder and opens nothing, which makes three events.
  window->SetWatchedNode(Node(second));
  window->SetWatchedNode(KelvraNodeRef());
  process->Documents().SetScripts(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"close first", "open second", "close second"}));
}

/// Purges: folders of two pictures whose Item infosets are read; the
/// windows' panes list them.
class PurgeTest : public ContentScanTest {
protected:
  class ShownAdapter : public ScanAdapter {
  public:
    // Answers with the fixed list given by the test, independent of what the scan adds, so the
    // nodes a pane reports do not depend on the timing of a listing.
    void GetAllNodes(NodeList& out) override { out = shown; }
    void ReleaseCellImage(const KelvraNodeRef& node) override { released.push_back(node); }
    NodeList shown;
    std::vector<KelvraNodeRef> released;
  };
  /// The folder's items, read.
  std::vector<KelvraNodeRef> Pictures(const std::string& name) {
    const std::string folder = Folder(name);
    std::vector<KelvraNodeRef> items;
    for (const char* item : {"/a.jpg", "/b.jpg"}) {
      File(name + item, 10);
      items.push_back(Node(folder + item));
      // The item must be read before it is marked, or the read still under way could replace the
      // mark.
      items.back()->WaitForInfoset(KelvraCore::kItemInfoset);
      EXPECT_TRUE(ItemRead(items.back())) << item;
      // What was read is marked: a purge drops it, and a window's scan
      // may read the item anew at once, never with the mark.
      items.back()->GetCacheElement()->SetItemStatus(
          KelvraCore::InfosetStatus(Tarvo::CString("read before"), KelvraCore::kStatusGood, 2));
    }
    held.insert(held.end(), items.begin(), items.end());
    return items;
  }
  /// A document on the folder whose pane shows the items.
  BrowserDocument* Showing(const std::string& name, const std::vector<KelvraNodeRef>& items) {
    BrowserDocument* document = Open(Folder(name));
    panes.push_back(std::make_unique<ShownAdapter>());
    // Filled before the adapter is registered, so the window cannot find the pane without its
    // items.
    panes.back()->shown.assign(items.begin(), items.end());
    document->GetWindow()->UnregisterNodeAdapter(1);
    EXPECT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, panes.back().get()));
    // Runs what opening has queued, so that it is not mistaken for an effect of the purge.
    Drain();
    return document;
  }
  ShownAdapter& PaneOf(BrowserDocument* document) {
    // As with ScanOf the cast is unchecked; it needs a document opened through Showing.
    return *static_cast<ShownAdapter*>(document->GetWindow()->GetNodeAdapter());
  }
  static bool ItemRead(const KelvraNodeRef& node) {
    return node->GetInfosetStatus(KelvraCore::kItemInfoset) == KelvraCore::kStatusGood;
  }
  /// The item still has what was read before the purge.
  static bool Kept(const KelvraNodeRef& node) {
    // True only if the item is read, is there and still bears the mark. After a purge it is false
    // both while the item is unread and once it has been read anew, so the tests need not wait for
    // that second read.
    auto item = node->GetCacheElement()->GetItemInfoset();
    return ItemRead(node) && item && item->GetCookie() == Tarvo::CString("read before");
  }
  std::vector<KelvraNodeRef> held; // registered, with what they read
  std::vector<std::unique_ptr<ShownAdapter>> panes;
};

TEST_F(PurgeTest, AFoldersPurgeReadsItsItemsAnewAndRescansOnlyTheWindowsShowingIt) {
  const std::vector<KelvraNodeRef> shown = Pictures("shown"), other = Pictures("other");
  BrowserDocument* onShown = Showing("shown", shown);
  BrowserDocument* elsewhere = Showing("elsewhere", {});
  // Opening may have emptied the panes already, so later checks compare with these counts instead
  // of zero.
  const int shownCleared = PaneOf(onShown).cleared, elsewhereCleared = PaneOf(elsewhere).cleared;

  PurgeNodeCache(other[0]); // no window shows it: its own cache only
  EXPECT_FALSE(Kept(other[0]));
  EXPECT_TRUE(Kept(other[1]));
  EXPECT_EQ(PaneOf(onShown).cleared, shownCleared);

  // Purging a folder reaches the items in it: both pictures lose their mark, though only the
  // folder's node is passed.
  PurgeNodeCache(onShown->GetWindow()->GetWatchedNode());
  EXPECT_FALSE(Kept(shown[0]));
  EXPECT_FALSE(Kept(shown[1]));
  EXPECT_TRUE(Kept(other[1])) << "another folder keeps its cache";
  EXPECT_GT(PaneOf(onShown).cleared, shownCleared) << "the window showing it empties its pane";
  // and makes its cells anew, which reads the folder again; a scan into
  // the cells it held would show every item twice.
  EXPECT_EQ(PaneOf(onShown).rebuilds, std::vector<bool>{false}) << "and makes its cells anew";
  EXPECT_TRUE(PaneOf(elsewhere).rebuilds.empty());
  EXPECT_EQ(PaneOf(elsewhere).cleared, elsewhereCleared);

  PurgeNodeCache(KelvraNodeRef()); // nothing to purge: nothing happens
}

TEST_F(PurgeTest, TheWindowsPurgeCacheCommandPurgesItsFolder) {
  const std::vector<KelvraNodeRef> items = Pictures("command");
  BrowserDocument* document = Showing("command", items);
  const int cleared = PaneOf(document).cleared;
  // True means that the window took the command; its target is the folder the window watches, so
  // no node is passed.
  EXPECT_TRUE(
      document->GetWindow()->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID("PurgeCache"))));
  EXPECT_FALSE(Kept(items[1]));
  EXPECT_GT(PaneOf(document).cleared, cleared);
}

// Purge Cache for Selection: the selected items read anew and their cells
// make their pictures again; the rest of the folder, and the window's
// cells, stay.
TEST_F(PurgeTest, TheWindowsPurgeOfTheSelectionPurgesTheSelectedItemsAlone) {
  const std::vector<KelvraNodeRef> items = Pictures("selection");
  BrowserDocument* document = Showing("selection", items);
  ShownAdapter& pane = PaneOf(document);
  // One of two items is selected, so the other shows whether the purge kept to the selection.
  pane.selection = {items[0]};
  const int cleared = pane.cleared;
  EXPECT_TRUE(document->GetWindow()->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CObjID("PurgeCacheForSelected"))));
  EXPECT_FALSE(Kept(items[0]));
  EXPECT_TRUE(Kept(items[1])) << "an item not selected was purged";
  // The picture is released for the selected node, once, and for no other.
  EXPECT_EQ(pane.released, std::vector<KelvraNodeRef>{items[0]});
  EXPECT_EQ(pane.cleared, cleared) << "the window emptied its pane";
  EXPECT_TRUE(pane.rebuilds.empty());

  pane.selection.clear(); // nothing selected: nothing purged
  // With nothing selected the command still counts as handled. Only the second item can show a
  // wrong purge here, as the first lost its mark above.
  EXPECT_TRUE(document->GetWindow()->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CObjID("PurgeCacheForSelected"))));
  EXPECT_TRUE(Kept(items[1]));
}

TEST_F(PurgeTest, ThePurgeOfEveryCacheRenewsEveryNodeRescansEveryWindowAndTellsTheRemotePanels) {
  const std::vector<KelvraNodeRef> items = Pictures("first"), unshown = Pictures("unshown");
  BrowserDocument* one = Showing("first", items);
  BrowserDocument* two = Showing("second", {});
  // Taken before the purge, to tell a replaced element from one that was merely emptied.
  const auto element = unshown[0]->GetCacheElement();
  const int oneCleared = PaneOf(one).cleared, twoCleared = PaneOf(two).cleared;

  // Static for the local struct's member functions, and therefore cleared first.
  static std::vector<std::string> calls;
  calls.clear();
  struct Listening : FakeRemotePanelServices {
    void PauseAll() override { calls.push_back("pause"); }
    void NotifyPurgeAll() override { calls.push_back("purged"); }
    void ResumeAll() override { calls.push_back("resume"); }
  } listening;
  // The recorder is a local, so it is installed just around the purge and taken out again before
  // the test ends.
  process->Services().SetRemotePanels(&listening);
  PurgeAllCaches(process->Services().RemotePanels());
  process->Services().SetRemotePanels(nullptr);

  // The panels are paused before they hear of the purge. ResumeAll is recorded too, so the list
  // also shows that PurgeAllCaches does not call it itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"pause", "purged"}));
  EXPECT_NE(unshown[0]->GetCacheElement(), element) << "a node no window shows gets a fresh element";
  EXPECT_FALSE(Kept(unshown[0]));
  EXPECT_FALSE(Kept(items[0]));
  EXPECT_GT(PaneOf(one).cleared, oneCleared);
  EXPECT_GT(PaneOf(two).cleared, twoCleared);
  // The second window's pane lists no items, yet it is emptied and rebuilt just like the first.
  EXPECT_EQ(PaneOf(one).rebuilds, std::vector<bool>{false});
  EXPECT_EQ(PaneOf(two).rebuilds, std::vector<bool>{false});
}

} // namespace
} // namespace KelvraUI::testing
