// The order of the content pane over real nodes: sorting by name, size,
// date and manual order with their tie-breaks and reversal, members of a
// stack in their own order, the typed rules, the folder's dirinfo document
// byte for byte and read back, the item keys, and the deferred re-sort and
// save of each pane.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserDragDropTransaction.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ItemKeys.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneReveal.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/SortRules.h"
#include "application/content/StackFrameRates.h"
#include "application/content/StackScrubberTracker.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SortCriteria.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "core/operators/NodeDrag.h"
#include "core/services/DateConversions.h"
#include "framework/docking/CDrop.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CContext.h"
#include "framework/views/CTracker.h"
#include "platform/loop/PlatLoop.h"
#include "platform/xmp/XMPTypes.h"

#include <zlib.h>

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// An empty messenger whose address is handed to the fixture's context as its listener. The fixture
// declares it before the context, so it is destroyed after it.
struct OrderListener : Tarvo::CMessenger {};

// The window and document as the pane sees them: a current folder and the
// folder's stored dirinfo text.
struct OrderHost : NoWindowPaneHost {
  // The folder whose document the pane reads and saves. SetUp fills it in for the fixture's host.
  // A second host that should stand for the same folder has to copy it, and one left null has no
  // folder at all.
  BrowserNodeRef current;
  // The document as UTF-8 text. Empty means that the folder has none. Tests write it before
  // loading to give the pane an order or stacks, and read it afterwards to see what was saved.
  std::string stored;
  // Counts saves apart from their text, so that a test can tell a save that wrote the same text
  // again from no save.
  int stores = 0;
  bool batchRenaming = false;
  bool loading = false;
  // Both are compared as differences from an earlier reading, since loading a pane may already
  // have moved them.
  int filterSetsInstalled = 0, preloadsCompleted = 0;
  // The filter builder needs both of these true before it starts. With them false, a restart
  // leaves it stopped.
  bool filterListVisible = false, filtering = false;
  bool IsFilterListVisible() override { return filterListVisible; }
  bool IsFiltering() override { return filtering; }
  BrowserNodeRef GetCurrentNode() override { return current; }
  bool IsBatchRenaming() override { return batchRenaming; }
  bool IsLoading() override { return loading; }
  // The comma expression counts the call and then answers true, so the set counts as installed.
  // The set itself is not kept.
  bool InstallFilterSet(FilterSet*) override { return ++filterSetsInstalled, true; }
  void PostPreloaderCompletedToFilterList() override { ++preloadsCompleted; }
  int sortNotes = 0;
  void SortChanged() override { ++sortNotes; }
  // With 1 the thumbnails are what the content area shows. A test sets 2 to stand for another
  // frame in their place, and GetSelectedNodes(true) then gives nothing.
  int32_t contentArea = 1;
  int32_t GetContentAreaType() override { return contentArea; }
  std::vector<LaunchRequest> launches;
  bool exportNamed = true;
  // Notes the request before it decides, so a refused export is in the list too. The answer is
  // false in one case alone: an export while exportNamed is false, as when no name was given for
  // it.
  bool RunLaunchAction(const LaunchRequest& request) override {
    launches.push_back(request);
    return request.action != ClassicBrowserNodeAdapter::kLaunchExport || exportNamed;
  }
  // While this is false, cells whose quick metadata holds a rating of -1 go to the pane's hidden
  // block the next time they are tested.
  bool showRejects = true;
  bool GetShowRejectFiles() override { return showRejects; }
  // Answers false and leaves the text alone when nothing is stored, which is how a folder without
  // a document looks to the pane.
  bool GetUserSortOrderText(CString& text) override {
    if (stored.empty())
      return false;
    text = CString::FromUTF8(stored);
    return true;
  }
  // A save replaces the whole document. The text is kept as UTF-8 so that tests can compare it
  // byte for byte.
  void SetUserSortOrderText(const CString& text) override {
    stored = text.UTF8String();
    ++stores;
  }
};

// Finds a criterion by its exact key, case included, unlike SetSortCriterionByKey. A key that is
// not in the list gives the manual criterion, so a misspelt key in a test sorts manually and does
// not fail here. The manual criterion is static because a reference to it is returned.
const SortCriterion& Criterion(const char* key) {
  for (const SortCriterion& c : GetSortCriteria(true))
    if (c.key.UTF8String() == key)
      return c;
  static const SortCriterion manual = MakeManualSortCriterion();
  return manual;
}

// The fixture gives each test a temporary folder, a host whose current node is that folder, and an
// empty pane of 400 by 300 over the host. The members' order matters: the pane comes last, so that
// the clock, host, listener, image and context it works with outlive it.
class Order : public KelvraCore::test::NodeTest {
protected:
  // The event loop is set up once for the suite, before the first pane exists. The panes' deferred
  // work needs a loop to be scheduled on.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  // The base class goes first because it makes the folder and the node store that the next lines
  // use. The host gets its current node before the pane is made, so the pane never sees a host
  // without a folder.
  void SetUp() override {
    NodeTest::SetUp();
    context.Activate();
    host.current = KelvraCore::KelvraNode::GetNode(CString(folder.path.c_str()));
    pane = MakePane(host);
  }
  // The pane holds cells, and the cells hold nodes, so it goes before the base class shuts the
  // node system down.
  void TearDown() override {
    pane.reset();
    NodeTest::TearDown();
  }
  // The pane keeps the address of the host and asks it again and again, which is why tests can
  // change the host's fields after this call. The host must therefore outlive the pane: declare it
  // first. The cell size is fixed here so that no test depends on a default.
  std::unique_ptr<BrowserPane> MakePane(OrderHost& h) {
    auto p = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &h);
    p->SetCellSize(CPointL(49, 39), true, true);
    return p;
  }
  // A file's node with its sort name (the file name unless given).
  BrowserNodeRef Item(const std::string& file, const std::string& sortName = "") {
    // The infoset is requested before Set, because Set dereferences the node's immediate infoset.
    // The sort name is then written over it, so that the order under test does not depend on what
    // was read from the file system. Asking for the same file twice gives the same node, which the
    // reload and two-pane tests rely on.
    BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File(file).c_str()));
    node->RequestInfoset(KelvraCore::kImmediateInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    Set(node, "sortIndex", CString::FromUTF8(sortName.empty() ? file : sortName));
    return node;
  }
  // Keeps the order of the given names, so a test decides the order of arrival.
  std::vector<BrowserNodeRef> Items(const std::vector<std::string>& files) {
    std::vector<BrowserNodeRef> nodes;
    for (const std::string& file : files)
      nodes.push_back(Item(file));
    return nodes;
  }
  // Writes one member of the immediate infoset directly. The node must have that infoset already,
  // as the nodes from Item do; for a node without it the dereference is invalid.
  static void Set(const BrowserNodeRef& node, const char* member, const KelvraCore::InfosetValue& v) {
    node->SetInfosetProperty(*node->GetInfoset(KelvraCore::kImmediateInfoset), CString(member), v);
  }
  // Loads the nodes into the pane as a folder's children arrive.
  void Load(BrowserPane& p, const std::vector<BrowserNodeRef>& nodes) {
    // Starts again from no cells, so a second Load replaces the first one's cells and does not add
    // to them. It also comes before the items so that stacks in the host's document are known when
    // their members arrive.
    p.RebuildCells(false);
    BrowserItemChanges changes;
    for (const BrowserNodeRef& node : nodes)
      changes.push_back({BrowserItemChange::kAdd, node});
    p.AddItems(changes);
    // Ends the loading. This is where the arrival order gives way to the sorted one and where
    // stacks left with a single member are dissolved. Tests that look at the pane during loading
    // call AddItems and ProcessPendingChanges themselves.
    p.FinishLoading();
  }
  // Gives sort names, not paths: two files of the same name in different folders look alike here,
  // and a test has to compare their nodes to tell them apart.
  static std::vector<std::string> Shown(BrowserPane& p) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < p.GetShownCellCount(); ++i)
      names.push_back(p.GetShownCell(i)->GetNode()->GetSortName().UTF8String());
    return names;
  }
  // The hidden block holds the members behind a collapsed top as well as the cells that the filter
  // or the rejects setting leaves out, so a name in this list does not tell which of the two hid
  // it.
  static std::vector<std::string> Hidden(BrowserPane& p) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < p.GetHiddenCellCount(); ++i)
      names.push_back(p.GetHiddenCell(i)->GetNode()->GetSortName().UTF8String());
    return names;
  }
  // Adds to the selection and clears nothing. It sets the cells' flags directly, so a test that
  // has already asked for the selected nodes must call MarkSelectionDirty before it asks again.
  void Select(const std::vector<int>& indexes) {
    for (int i : indexes)
      pane->GetShownCell(i)->SetSelected(true);
  }
  // Cells for more of the filter builder's batches than it reads ahead at
  // once, so that reads start again as the first ones are counted, and
  // some more.
  static constexpr int32_t kCells =
      static_cast<int32_t>(BrowserPaneFilterBuilder::kReadsAhead + 2) * BrowserPaneFilterBuilder::kAhead + 17;
  // Loads the nodes into the pane as elements read from rows 10, 11, ...,
  // their metadata good and still in the store, and gives that metadata
  // node by node.
  std::vector<boost::shared_ptr<KelvraCore::MetadataInfoset>> LoadStored(const std::vector<BrowserNodeRef>& nodes) {
    // Load comes first, because the pane may touch the metadata while cells arrive. The state the
    // test wants is set afterwards on the elements.
    Load(*pane, nodes);
    std::vector<boost::shared_ptr<KelvraCore::MetadataInfoset>> metadata;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const auto element = nodes[i]->GetCacheElement();
      // The record id is the row that the store is asked for, so node 0 is row 10, node 1 is row
      // 11 and so on. Tests work out the expected values from this number.
      element->SetRecordId(static_cast<int32_t>(10 + i));
      metadata.push_back(element->GetMetadataInfoset());
      // Good but not loaded means that the metadata exists in the store and has to be fetched when
      // it is wanted. Both calls are needed to get a read out of the builder.
      metadata.back()->SetStatus(KelvraCore::kStatusGood);
      metadata.back()->SetLoaded(false);
    }
    return metadata;
  }
  // Loads `count` cells as LoadStored does.
  std::vector<boost::shared_ptr<KelvraCore::MetadataInfoset>> LoadStoredCells(int32_t count) {
    // Names start at 100000 so that they have the same number of digits and sort in the order they
    // were made. Shown cell i is therefore node i and row 10 + i, which the checks by index depend
    // on.
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
      names.push_back("p" + std::to_string(100000 + i) + ".jpg");
    return LoadStored(Items(names));
  }
  // Runs the filter builder over the `cells` cells to the last one, the
  // filter list shown, given the default descriptions first if `describe`.
  void BuildFilterValues(int32_t cells, bool describe) {
    // Drives the builder by hand in place of the event loop. The flags are set first, then old
    // results are dropped, then the descriptions are given, and only then does the restart put the
    // builder at cell 0.
    BrowserPaneFilterBuilder& builder = pane->GetPrerequisites()->GetFilterBuilder();
    host.filterListVisible = host.filtering = true;
    pane->ForgetFilterResults();
    if (describe)
      pane->GetFilterSet().SetDescriptions(DefaultFilterDescriptions(), false);
    pane->GetPrerequisites()->Restart(true);
    // The builder may need many turns, since it can have to wait for reads on other threads. The
    // bound makes a builder that never finishes fail the test and not hang it.
    for (int turn = 0; turn < 100000 && builder.IsRunning(); ++turn)
      builder.Process();
    // A fatal assertion returns from this helper but not from the test that called it, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(builder.IsRunning()) << "the builder never came to the last cell";
    EXPECT_EQ(builder.GetNextCell(), cells);
  }
  // Every cell was tested against the filter and its metadata let go of;
  // the filter list is hidden again.
  void ExpectEveryCellTestedAndLetGo(const std::vector<boost::shared_ptr<KelvraCore::MetadataInfoset>>& metadata) {
    // Pairs metadata[i] with shown cell i, which holds only while the pane's order is the order of
    // loading, as it is for the names LoadStoredCells makes.
    for (size_t i = 0; i < metadata.size(); ++i) {
      EXPECT_TRUE(pane->GetShownCell(static_cast<int32_t>(i))->IsFilterTested()) << i;
      EXPECT_FALSE(metadata[i]->IsLoaded()) << i;
    }
    host.filterListVisible = host.filtering = false;
  }

  // Time stands still until a test moves it. Deferred sorts and saves and the playback of stacks
  // are checked by advancing this clock, so nothing here waits for real time.
  Tarvo::CManualClock clock;
  OrderHost host;
  OrderListener listener;
  // The same 400 by 300 as the context and the pane, so the pane's whole area can be drawn.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

using ShownNames = std::vector<std::string>;

// Sorting ---------------------------------------------------------------------------------

TEST_F(Order, NamesSortNumericallyAndEqualNamesByTheirUris) {
  ::mkdir((folder.path + "/b").c_str(), 0755);
  ::mkdir((folder.path + "/a").c_str(), 0755);
  // The numbers in the names compare by value: 1, 2, 10. Compared character by character, name10
  // would come before name2, because '1' is less than '2'.
  const BrowserNodeRef ten = Item("name10.jpg"), two = Item("name2.jpg"), one = Item("Name1.jpg");
  // Two files with one sort name, so nothing but their uris can order them. The paths differ at
  // the folder, a before b.
  const BrowserNodeRef laterUri = Item("b/same.jpg", "same.jpg"), earlierUri = Item("a/same.jpg", "same.jpg");
  // The file with the later uri is loaded first. A sort that merely kept the order of arrival for
  // equal names would leave it first and fail below.
  Load(*pane, {ten, laterUri, two, earlierUri, one});
  EXPECT_EQ(Shown(*pane), (ShownNames{"Name1.jpg", "name2.jpg", "name10.jpg", "same.jpg", "same.jpg"}));
  EXPECT_EQ(pane->GetShownCell(3)->GetNode(), earlierUri);
  // The second argument asks for descending order. The whole result is mirrored, including the
  // pair of equal names.
  pane->Sorting().SetSortCriterion(Criterion("name"), true, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"same.jpg", "same.jpg", "name10.jpg", "name2.jpg", "Name1.jpg"}));
  EXPECT_EQ(pane->GetShownCell(0)->GetNode(), laterUri) << "the tie-break reverses too";
}

// A cell whose item is replaced by one that sorts elsewhere (a file written
// anew by a metadata edit) moves with the count unchanged: the grid is drawn
// again, or it goes on showing the cells where they were, some twice.
TEST_F(Order, ACellThatMovesWithTheCountUnchangedRedrawsTheGrid) {
  // Counts redraws on their way to the real method. The using declaration for RedrawView keeps any
  // other overloads of that name visible, which the override would otherwise hide.
  struct Counting : BrowserPane {
    using BrowserPane::BrowserPane;
    using BrowserPane::RedrawView;
    void RedrawView(bool now) override {
      ++redraws;
      BrowserPane::RedrawView(now);
    }
    int redraws = 0;
  } counted(context, CRectL(0, 0, 400, 300), &host);
  counted.SetCellSize(CPointL(49, 39), true, true);
  const std::vector<BrowserNodeRef> shown = Items({"a.jpg", "b.jpg", "c.jpg"});
  const BrowserNodeRef rewritten = Item("d.jpg");
  Load(counted, shown);
  // Loading leaves a sort pending. Running it now keeps its redraw out of the number noted below,
  // so a later increase can only come from the replacement.
  counted.Sorting().FlushDeferredSort(false);
  ASSERT_EQ(Shown(counted), (ShownNames{"a.jpg", "b.jpg", "c.jpg"}));
  const int before = counted.redraws;
  // The cell that showed a.jpg now stands for d.jpg and belongs at the other end. Three cells
  // before and three after: the count gives no hint that the grid is out of date, so the redraw
  // has to come from the move itself.
  counted.ReplaceCellNode(*counted.GetShownCell(0), rewritten);
  EXPECT_EQ(Shown(counted), (ShownNames{"b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_EQ(counted.GetShownCellCount(), 3);
  EXPECT_GT(counted.redraws, before) << "the cells that moved are not drawn again";
}

// Sizes are compared as 64-bit numbers and dates with a fall back to the name when they are equal.
// The values are chosen so that losing the upper half of a size changes the order.
TEST_F(Order, SizesAboveFourGigabytesAndDescendingDatesWithTheirTies) {
  const BrowserNodeRef big = Item("big.jpg"), bigger = Item("bigger.jpg"), small = Item("small.jpg");
  // In 32 bits 5,000,000,000 becomes 705,032,704 and 9,000,000,000 becomes 410,065,408. A
  // comparison of the low halves would put bigger.jpg before big.jpg, against what is expected
  // below.
  Set(big, "size", int64_t{5'000'000'000});
  Set(bigger, "size", int64_t{9'000'000'000});
  Set(small, "size", int64_t{4'294'967'297}); // 2^32 + 1: its low word is 1
  // One later date and two equal ones. The equal pair, bigger and small, shows the tie-break; big
  // shows that the date still decides first.
  Set(big, "modificationDate", int64_t{200});
  Set(bigger, "modificationDate", int64_t{100});
  Set(small, "modificationDate", int64_t{100});
  Load(*pane, {big, bigger, small});
  pane->Sorting().SetSortCriterion(Criterion("file-size"), false, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"small.jpg", "big.jpg", "bigger.jpg"}));
  pane->Sorting().SetSortCriterion(Criterion("date-modified"), false, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"bigger.jpg", "small.jpg", "big.jpg"})) << "equal dates by name";
  pane->Sorting().SetSortCriterion(Criterion("date-modified"), true, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"big.jpg", "small.jpg", "bigger.jpg"}))
      << "descending reverses the ties too";
}

TEST_F(Order, ManualOrderPutsUnlistedItemsLastByNameBothWays) {
  // Lists c and a but neither b nor d. The key of a.jpg carries a creation stamp although the node
  // has no creation date: stored keys lose their last 14 characters before they are looked up, so
  // the two still match.
  host.stored = std::string(kDirinfoHeader) +
                "\n<files>\n<item key='c.jpg00000000000000' />\n<item key='a.jpg20090305140709' />"
                "\n</files>\n</dirinfo>\n";
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  // c has position 0 and a has position 1. b and d have none, so they follow, ordered by name.
  // Descending mirrors the complete list, which brings the unlisted ones to the front.
  pane->Sorting().SetSortCriterion(Criterion("user"), false, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
  pane->Sorting().SetSortCriterion(Criterion("user"), true, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"d.jpg", "b.jpg", "a.jpg", "c.jpg"}));
  pane->Sorting().SetSortCriterion(Criterion("name"), false, false);
  EXPECT_EQ(pane->UserOrder().GetUserOrder(), nullptr) << "another criterion drops the map";
}

// A key is matched without regard to case, and a key nobody knows sorts by name instead of being
// refused. The host hears of each change exactly once, the fallback included.
TEST_F(Order, CriteriaByKeyIgnoreCaseAndFallBackToTheName) {
  Load(*pane, {Item("a.jpg")});
  const struct {
    const char* key;
    const char* chosen;
  } cases[] = {{"FILE-SIZE", "file-size"},
               {"user", "user"},
               {"no-such-key", "name"},
               {"Date-Modified", "date-modified"}};
  for (const auto& c : cases) {
    // Read anew in each round, so the check is for one more note per call and not for a total.
    const int notes = host.sortNotes;
    pane->Sorting().SetSortCriterionByKey(CString(c.key), false, false);
    EXPECT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), c.chosen) << c.key;
    EXPECT_EQ(host.sortNotes, notes + 1) << c.key << ": \"Note/Sort\" for each change";
  }
}

TEST_F(Order, TheSortMenuGroupTicksThePanesCriterion) {
  Load(*pane, {Item("a.jpg")});
  // Stands in for the menu group. The adapter answers an update by naming the item to tick through
  // SetRadio, and this override keeps that id in place of touching a real menu.
  struct Radio : Tarvo::CMenuItem {
    using Tarvo::CMenuItem::CMenuItem;
    void SetRadio(Tarvo::CItemID id, Tarvo::CMenu*, unsigned long) override { chosen = id; }
    Tarvo::CItemID chosen;
  };
  auto& adapter = static_cast<ClassicBrowserNodeAdapter&>(pane->GetAdapter());
  std::set<std::string> seen;
  for (const char* key : {"name", "file-size", "date-modified", "rating"}) {
    pane->Sorting().SetSortCriterionByKey(CString(key), false, false);
    Radio group(Tarvo::CItemID("SortMenuGroup"));
    Tarvo::CMenuMessage ask(Tarvo::CItemID("SortMenuGroup"), &group, false);
    ASSERT_TRUE(adapter.UpdateMenuItem(ask)) << key;
    // The id of a menu item is a command with named parts after a prefix. It is taken apart here
    // to reach the two values: the first is the shown name, the second the criterion's key.
    CommandIDPairs pairs;
    ASSERT_TRUE(ParseCommandID(group.chosen, CString("SortMenu"), pairs)) << key;
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].second.UTF8String(), key) << "the item whose command sorts by it";
    // The criterion holds its name as a string still to be resolved. It is converted before the
    // comparison, since the command holds the resolved text.
    CString shown = pane->Sorting().GetSortCriterion().displayName;
    shown.ConvertZString();
    EXPECT_EQ(pairs[0].second.UTF8String(), shown.UTF8String());
    seen.insert(pairs[0].second.UTF8String());
  }
  // Four keys must tick four different items. Without this count, one shown name used for several
  // criteria would go unnoticed.
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Order, MembersOfAStackKeepTheirOrderWhateverTheCriterion) {
  // An expanded stack whose member order, c then a, is the opposite of the name order. If the pane
  // sorted the members like loose cells, a would come first.
  host.stored = std::string(kDirinfoHeader) +
                "\n<stack version='1' expanded='true' framerate='25.0' onionskin='0' >"
                "\n<files>\n\t<item key='c.jpg00000000000000' />\n\t<item key='a.jpg00000000000000' />"
                "\n</files>\n</stack>\n</dirinfo>\n";
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  // The stack sorts by its top, c, so it stands between b and d, and a follows its top although
  // its name would put it first of all.
  EXPECT_EQ(Shown(*pane), (ShownNames{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}))
      << "the stack stands where its top sorts";
  // The stack as a block changes its place when the order is reversed, but c still comes before a
  // inside it.
  pane->Sorting().SetSortCriterion(Criterion("name"), true, false);
  EXPECT_EQ(Shown(*pane), (ShownNames{"d.jpg", "c.jpg", "a.jpg", "b.jpg"}));
}

// The comparisons are called directly with plain values, without cells or nodes. A result below 0
// means that the first one sorts first. A result of 0 hands the decision to the tie-break.
TEST(SortRules, TypedValuesCompare) {
  // Portrait, then square, then landscape; smaller areas first; none last.
  EXPECT_LT(CompareDimensionValues(20, 30, 30, 30), 0);
  EXPECT_LT(CompareDimensionValues(30, 30, 40, 30), 0);
  // The same proportions, so the area decides: 600 against 2400.
  EXPECT_LT(CompareDimensionValues(20, 30, 40, 60), 0);
  // Missing dimensions lose against a real pair whichever side they are on, and two missing ones
  // are equal. Both directions are checked because a sort needs them to agree.
  EXPECT_LT(CompareDimensionValues(3000, 2000, 0, 0), 0);
  EXPECT_GT(CompareDimensionValues(0, 0, 30, 20), 0);
  EXPECT_EQ(CompareDimensionValues(0, 0, 0, 0), 0);
  EXPECT_GT(CompareDimensionValues(0, 50, 10, 50), 0) << "an area of 0 after every other";
  // 70000 by 60000 is 4,200,000,000 and 80000 by 70000 is 5,600,000,000. Cut to 32 bits the second
  // becomes 1,305,032,704 and would sort first. Both pairs are landscape, so the area is what
  // decides.
  EXPECT_LT(CompareDimensionValues(70000, 60000, 80000, 70000), 0) << "areas beyond 32 bits";
  // No resolution first; a value of 0 after the others.
  EXPECT_LT(CompareResolutionValues(0, 0, 72, 72), 0);
  EXPECT_GT(CompareResolutionValues(300, 300, 0, 0), 0);
  EXPECT_LT(CompareResolutionValues(72, 72, 300, 300), 0);
  // One of the two values is set, so this does not count as having no resolution, yet the
  // whole-number average is 0. Such a value goes after the others, the opposite end from a missing
  // resolution.
  EXPECT_GT(CompareResolutionValues(1, 0, 72, 72), 0) << "(1 + 0) / 2 is 0";
  // Colour: none last, then by name and mode.
  EXPECT_LT(CompareColorProfileValues(CString("sRGB"), 3, CString(), -1), 0);
  // The same profile name, so the mode decides: 1 before 3.
  EXPECT_LT(CompareColorProfileValues(CString("sRGB"), 1, CString("sRGB"), 3), 0);
  // Texts: keywords, empty last; numbers by value; dates by the tie-break.
  EXPECT_LT(CompareTextValues(CString("string"), CString("apple"), CString()), 0);
  EXPECT_GT(CompareTextValues(CString("string"), CString(), CString("apple")), 0);
  EXPECT_LT(CompareTextValues(CString("string"), CString("apple"), CString("pear")), 0);
  // By value 9 is less than 10. Compared as text, "10" would come first.
  EXPECT_LT(CompareTextValues(CString("number"), CString("9"), CString("10")), 0);
  // Dates are reported as equal here whatever they hold, so the tie-break has to order them. The
  // result 0 does not say that 2001 and 2009 are the same date.
  EXPECT_EQ(CompareTextValues(CString("date"), CString("2001"), CString("2009")), 0);
}

TEST(StackRecords, RatesByPreferenceAndCommandAndSerialNumbers) {
  PPreferences prefs("com.tovik.Kelvra.StackRecordTests");
  // The preference is matched as text, not as a number: "24.0" is found, while "24.00" is not and
  // gives 25.0, just as an empty text does.
  struct Case {
    const char* preference;
    const char* name;
  } cases[] = {{"24.00", "25.0"}, {"24.0", "24.0"}, {"59.94", "59.94"}, {"", "25.0"}};
  for (const Case& c : cases) {
    prefs.SetStackFrameRate(CString(c.preference), false);
    KelvraStack stack;
    EXPECT_EQ(stack.GetFrameRate().name.UTF8String(), c.name) << c.preference;
    EXPECT_DOUBLE_EQ(stack.GetFramePeriod(), 1.0 / stack.GetFrameRate().rate);
  }
  {
    // A second set of preferences, under its own name, with nothing stored in it. The braces end
    // its life before the rest of the test goes on.
    PPreferences unset("com.tovik.Kelvra.StackRecordDefaults");
    EXPECT_EQ(KelvraStack().GetFrameRate().name.UTF8String(), "29.97") << "no preference stored";
  }
  // The key is the CRC-32 of the text written as hex with the low byte first. For "123456789" the
  // checksum is cbf43926, so the key reads 26, 39, f4, cb. Unlike the key of a uri, no closing
  // zero byte is added.
  struct Key {
    const char* text;
    const char* key;
  } keys[] = {{"abc", "c2412435"}, {"", "00000000"}, {"123456789", "2639f4cb"}};
  for (const Key& k : keys)
    EXPECT_EQ(MakeStackItemKey(CString(k.text)).UTF8String(), k.key) << k.text;
  KelvraStack stack;
  // In the command's name a p takes the place of the decimal point, so 50p00 is a rate of 50.
  stack.SetFrameRateByCommand(Tarvo::CItemID("StackFrameRate50p00"));
  EXPECT_EQ(stack.GetFrameRate().rate, 50);
  stack.SetFrameRateByCommand(Tarvo::CItemID("NoSuchCommand"));
  EXPECT_EQ(stack.GetFrameRate().name.UTF8String(), "23.976");
  EXPECT_EQ(GetStackPlaybackFrameRates().size(), 8u);

  // The serial number comes from a counter shared by the records, and making a record takes the
  // next one. The temporaries below therefore draw numbers in turn; the record named stack took
  // its own before the counter was set.
  SetNextStackId(2147483646);
  EXPECT_EQ(KelvraStack().GetSerial(), 2147483646);
  EXPECT_EQ(KelvraStack().GetSerial(), 0);
  EXPECT_EQ(KelvraStack().GetSerial(), 0) << "0 twice after the wrap";
  EXPECT_EQ(KelvraStack().GetSerial(), 1);
  // A record is in use for as long as it counts members, so adding and removing must balance.
  stack.AddMembers(2);
  EXPECT_TRUE(stack.IsInUse());
  stack.RemoveMembers(2);
  EXPECT_FALSE(stack.IsInUse());
  EXPECT_TRUE(stack.SetProperty(CString("k"), CString("1"), kStackPropertyInteger));
  // Setting a key again replaces both its text and its type, so one property remains. An empty key
  // is refused and leaves the map as it was.
  EXPECT_TRUE(stack.SetProperty(CString("k"), CString("true"), kStackPropertyBoolean));
  EXPECT_FALSE(stack.SetProperty(CString(), CString("ignored"), kStackPropertyText));
  ASSERT_EQ(stack.GetProperties().size(), 1u);
  CString value;
  int32_t type = -1;
  EXPECT_FALSE(stack.GetProperty(CString(), value, type));
  EXPECT_FALSE(stack.GetProperty(CString("missing"), value, type));
  ASSERT_TRUE(stack.GetProperty(CString("k"), value, type));
  EXPECT_EQ(type, kStackPropertyBoolean);
  EXPECT_EQ(value.UTF8String(), "true");
  // The return value is the number of properties removed. Removing a missing key is harmless and
  // gives 0.
  EXPECT_EQ(stack.RemoveProperty(CString("k")), 1);
  EXPECT_EQ(stack.RemoveProperty(CString("k")), 0);
  EXPECT_FALSE(stack.GetProperty(CString("k"), value, type)) << "an empty map";
}

// Stacks in the pane ------------------------------------------------------------------------

// A folder whose document has one collapsed stack of the given members.
std::string CollapsedStack(const std::vector<std::string>& members, const char* extra = "") {
  // Builds the text by hand so that the reader is not tested against the writer. The members go in
  // unescaped, so they must be names without quotes or markup. Anything in extra lands inside the
  // stack's opening tag.
  std::string text = std::string(kDirinfoHeader) +
                     "\n<stack version='1' expanded='false' framerate='25.0' onionskin='0'" + extra +
                     " >\n<files>";
  // The 14 zeros are the stamp of a file without a creation date, the form the pane itself writes
  // for the nodes that Item makes.
  for (const std::string& m : members)
    text += "\n\t<item key='" + m + "00000000000000' />";
  return text + "\n</files>\n</stack>\n</dirinfo>\n";
}

TEST_F(Order, AFileSortingBeforeACollapsedTopBecomesTheTop) {
  // The order of the stack is b, c, a. The files arrive as c, b, a, so the top changes once, when
  // b comes, and does not change when a comes.
  host.stored = CollapsedStack({"b.jpg", "c.jpg", "a.jpg"});
  pane->RebuildCells(false);
  BrowserItemChanges first{{BrowserItemChange::kAdd, Item("c.jpg")},
                           {BrowserItemChange::kAdd, Item("d.jpg")}};
  pane->AddItems(first);
  // Applies the arrivals without ending the loading, so that the state in between can be looked
  // at. Of the stack only c is here yet, so it is the top.
  pane->Loading().ProcessPendingChanges();
  EXPECT_EQ(Shown(*pane), (ShownNames{"c.jpg", "d.jpg"}));
  BrowserItemChanges second{{BrowserItemChange::kAdd, Item("b.jpg")}};
  pane->AddItems(second);
  pane->Loading().ProcessPendingChanges();
  // Arrival order while loading: the new top stands after d for now.
  EXPECT_EQ(Shown(*pane), (ShownNames{"d.jpg", "b.jpg"})) << "b comes before c in the stack";
  EXPECT_EQ(Hidden(*pane), (ShownNames{"c.jpg"}));
  BrowserItemChanges third{{BrowserItemChange::kAdd, Item("a.jpg")}};
  // a is last in the stack although its name sorts first. It goes behind c in the hidden block and
  // does not replace b as the top.
  pane->AddItems(third);
  pane->FinishLoading();
  EXPECT_EQ(Shown(*pane), (ShownNames{"b.jpg", "d.jpg"})) << "sorted once loading ends";
  EXPECT_EQ(Hidden(*pane), (ShownNames{"c.jpg", "a.jpg"})) << "the hidden run in member order";
  EXPECT_TRUE(pane->GetShownCell(0)->IsCollapsedStackTop());
  EXPECT_EQ(pane->GetStacks().GetStack(1)->GetMemberCount(), 3);
}

TEST_F(Order, RemovingTheTopOfACollapsedStackShowsTheNextMember) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg"});
  // The node is kept because the removal below names it. The members follow a in the order b, c.
  const BrowserNodeRef a = Item("a.jpg");
  Load(*pane, {a, Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "d.jpg"}));
  BrowserItemChanges remove{{BrowserItemChange::kRemove, a}};
  // The next member takes over at once: b has already left the hidden block before any time
  // passes. The deferred part is the re-sort and the save.
  pane->AddItems(remove);
  EXPECT_EQ(Hidden(*pane), (ShownNames{"c.jpg"}));
  clock.Advance(Tarvo::CSystemTime(0.25)); // the deferred re-sort and save
  EXPECT_EQ(Shown(*pane), (ShownNames{"b.jpg", "d.jpg"}));
  EXPECT_TRUE(pane->GetShownCell(0)->IsCollapsedStackTop());
  // Looks only at the text from the stack on, so that a name written elsewhere in the document
  // could not satisfy or spoil the check.
  const std::string stack = host.stored.substr(host.stored.find("<stack"));
  EXPECT_EQ(stack.find("a.jpg"), std::string::npos) << host.stored;
  EXPECT_LT(stack.find("b.jpg"), stack.find("c.jpg")) << host.stored;
}

// A stack needs two members present in the pane. The first half reaches one because b never
// arrives, the second because a member is taken out. Both must leave no stack record in use.
TEST_F(Order, StacksOfOneMemberDissolveAndTakingOneOfTwoOutDissolvesTheStack) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg"});
  Load(*pane, {Item("a.jpg"), Item("c.jpg")});
  EXPECT_EQ(pane->GetShownCell(0)->GetStackNumber(), 0) << "one member after loading: dissolved";
  EXPECT_FALSE(pane->GetStacks().AnyStackInUse());

  // A second pane over the same folder node but with a document of its own, so the two do not see
  // each other's saves.
  OrderHost otherHost;
  otherHost.current = host.current;
  otherHost.stored = CollapsedStack({"a.jpg", "b.jpg"}, "");
  std::unique_ptr<BrowserPane> other = MakePane(otherHost);
  Load(*other, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg")});
  ASSERT_EQ(Hidden(*other), (ShownNames{"b.jpg"}));
  // With two members, taking out the hidden one leaves the top alone. The top then loses its stack
  // number too, and the save that follows writes no stack.
  other->RemoveFromStack(other->GetHiddenCell(0), true);
  EXPECT_FALSE(other->GetStacks().AnyStackInUse()) << "the other member left too";
  EXPECT_EQ(other->GetShownCell(0)->GetStackNumber(), 0);
  clock.Advance(Tarvo::CSystemTime(0.25));
  EXPECT_EQ(otherHost.stored.find("<stack"), std::string::npos) << otherHost.stored;
}

// When the top of a collapsed stack leaves, the next member is shown in its place, unless that
// member is itself hidden as a reject. The loop runs the same steps with and without the rating to
// show that the rating alone makes the difference.
TEST_F(Order, ARejectedFirstMemberStaysHiddenWhenTheTopLeavesWhileRejectsAreHidden) {
  for (const bool rejected : {false, true}) {
    OrderHost h;
    h.current = host.current;
    h.showRejects = false;
    h.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg"});
    const BrowserNodeRef b = Item("b.jpg");
    // The quick metadata has to be requested before its infoset is dereferenced in the next line.
    // It is the infoset that holds the rating the rejects test reads.
    b->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    b->SetInfosetProperty(*b->GetInfoset(KelvraCore::kQuickMetadataInfoset), CString("rating"),
                          int64_t{rejected ? -1 : 0});
    std::unique_ptr<BrowserPane> p = MakePane(h);
    Load(*p, {Item("a.jpg"), b, Item("c.jpg")});
    // The same in both rounds: b is behind the top whether or not it is rejected, so nothing
    // visible tells the two apart until the top is to be replaced.
    ASSERT_EQ(Shown(*p), (ShownNames{"a.jpg"})) << rejected;
    BrowserCell* top = p->GetShownCell(0);
    KelvraStack* stack = top->GetStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(p->PromoteNextMember(top, 0), !rejected) << rejected;
    if (rejected) {
      // No member further down is tried: c is not rejected, yet it stays hidden as well. Code that
      // uses the top must therefore cope with a null one.
      EXPECT_EQ(stack->topCell, nullptr) << "the stack is left without a top";
      EXPECT_EQ(Hidden(*p), (ShownNames{"b.jpg", "c.jpg"}));
    } else {
      EXPECT_EQ(stack->topCell, p->GetShownCell(0));
      // The new top is placed before the old one. The old top is still a shown cell, since
      // promoting the next member does not remove it.
      EXPECT_EQ(Shown(*p), (ShownNames{"b.jpg", "a.jpg"}));
    }
  }
}

// Expanding can name its stacks or, with null, mean all of them. Naming one stack selects the
// members that appear; expanding all does so only if the whole stack was marked as selected.
TEST_F(Order, ExpandingSelectsByHowManyStacksWereNamedAndCollapsingKeepsTheWhole) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  const std::set<int32_t> one{1};
  pane->ExpandStacks(&one);
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_TRUE(pane->GetShownCell(1)->IsSelected() && pane->GetShownCell(2)->IsSelected());
  // The two other members are already selected, so now the complete stack is. Collapsing turns
  // that into the whole-stack flag on the top, since the hidden members can no longer show it.
  pane->GetShownCell(0)->SetSelected(true);
  pane->CollapseStacks(nullptr);
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "d.jpg"}));
  EXPECT_TRUE(pane->GetShownCell(0)->IsWholeStackSelected());
  pane->ExpandStacks(nullptr);
  EXPECT_TRUE(pane->GetShownCell(1)->IsSelected()) << "the whole stack was selected";
  // The flag is cleared on both sides of the collapse, because collapsing a stack whose members
  // are selected can set it again. Only with it off at the time of expanding does the last check
  // mean anything.
  pane->GetShownCell(0)->SetWholeStackSelected(false);
  pane->CollapseStacks(nullptr);
  pane->GetShownCell(0)->SetWholeStackSelected(false);
  pane->ExpandStacks(nullptr);
  EXPECT_FALSE(pane->GetShownCell(1)->IsSelected()) << "expanding all selects no members";
}

TEST_F(Order, TheAdaptersCollapseClosesTheFirstOpenStackOnly) {
  // The second stack goes in before the closing tag. Stacks are numbered in document order, so a
  // and b form the first one and c and d the second.
  std::string two = CollapsedStack({"a.jpg", "b.jpg"});
  two.insert(two.rfind("</dirinfo>"),
             "<stack version='1' expanded='false' framerate='25.0' onionskin='0' >\n<files>"
             "\n\t<item key='c.jpg00000000000000' />\n\t<item key='d.jpg00000000000000' />"
             "\n</files>\n</stack>\n");
  host.stored = two;
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "c.jpg"}));
  pane->ExpandStacks(nullptr);
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  BrowserNodeAdapter& adapter = pane->GetAdapter();
  // Each call closes one stack, the first that is open in the pane's order. The third call finds
  // none and must leave the pane alone.
  adapter.CollapseOpenStack();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "c.jpg", "d.jpg"}));
  adapter.CollapseOpenStack();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "c.jpg"}));
  adapter.CollapseOpenStack();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "c.jpg"})) << "with none open nothing changes";
}

TEST_F(Order, UngroupingShowsAndSelectsEveryMemberThenResorts) {
  // The stack's order is c, a, b, so its top c is shown while a is hidden. After ungrouping the
  // four are loose cells and their names decide, which puts c third.
  host.stored = CollapsedStack({"c.jpg", "a.jpg", "b.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"c.jpg", "d.jpg"}));
  pane->GetShownCell(0)->SetSelected(true);
  // The document is saved within the call. Nothing moves the clock before the text is checked.
  pane->UngroupSelectedStacks();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(pane->GetShownCell(i)->IsSelected()) << i;
  EXPECT_EQ(host.stored.find("<stack"), std::string::npos) << "written without the stack";
}

// The percentage counts members, not hidden cells. At the start the index is 0, which is the first
// hidden cell and so the second member: 2 of 4.
TEST_F(Order, FourMembersAtTheirFirstFramePlayAtHalfWay) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  BrowserCell* top = pane->GetShownCell(0);
  KelvraStack* stack = top->GetStack();
  ASSERT_NE(stack, nullptr);
  top->StartStackPlayback();
  ASSERT_TRUE(top->IsStackPlaying());
  EXPECT_EQ(pane->GetStacks().GetPlaybackPercent(*pane, *stack), 50u) << "(0 - 0 + 2) / 4";
}

// While live is false the percentage is not worked out anew but answered from the last result.
// Code that changes the index of such a stack must not expect the figure to follow.
TEST_F(Order, AStackThatIsNotLiveKeepsItsLastPercentage) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  BrowserCell* top = pane->GetShownCell(0);
  KelvraStack* stack = top->GetStack();
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(stack->live);
  top->StartStackPlayback();
  ASSERT_EQ(pane->GetStacks().GetPlaybackPercent(*pane, *stack), 50u);
  // Moving the index to the last hidden cell gives the two paths different answers, 50 for the
  // stored figure and 100 for a new one.
  stack->currentIndex = 2;
  stack->live = false;
  EXPECT_EQ(pane->GetStacks().GetPlaybackPercent(*pane, *stack), 50u) << "the stored figure";
  stack->live = true;
  EXPECT_EQ(pane->GetStacks().GetPlaybackPercent(*pane, *stack), 100u) << "(2 - 0 + 2) / 4";
}

// The hidden block keeps the cells outside stacks in the order they were
// hidden in (the pane's order), so that showing them again places each
// after the one before.
TEST_F(Order, HiddenCellsKeepThePanesOrderThroughRebuilds) {
  host.showRejects = false;
  std::vector<BrowserNodeRef> nodes;
  ShownNames all, kept, rejected;
  for (int i = 0; i < 9; ++i) {
    const std::string name = "item" + std::to_string(i) + ".jpg";
    nodes.push_back(Item(name));
    all.push_back(name);
    // Items 0, 3 and 6 are kept and the six between them are rejected, so the two blocks are
    // interleaved and merging them wrongly would show.
    if (i % 3 == 0) {
      kept.push_back(name);
      continue;
    }
    rejected.push_back(name);
    nodes.back()->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow,
                                 KelvraCore::kLevelUnlimited);
    nodes.back()->SetInfosetProperty(*nodes.back()->GetInfoset(KelvraCore::kQuickMetadataInfoset),
                                     CString("rating"), int64_t{-1});
  }
  Load(*pane, nodes);
  // The second pass rebuilds from blocks that a rebuild has made. A hidden block that was reversed
  // or shuffled each time would differ here.
  for (int pass = 0; pass < 2; ++pass) {
    pane->RebuildContent();
    EXPECT_EQ(Shown(*pane), kept) << pass;
    EXPECT_EQ(Hidden(*pane), rejected) << pass;
  }
  host.showRejects = true;
  pane->RebuildContent();
  ShownNames shown = Shown(*pane);
  // Sorted before the comparison, because up to this point only the set of cells is promised, not
  // their order.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, all);
  EXPECT_TRUE(Hidden(*pane).empty());
  // Once the sort after loading has ended, cells compare by their names:
  // the two blocks are merged in that order.
  host.showRejects = false;
  pane->RebuildContent();
  // Runs the pending sort now. From here on cells are placed by comparing them, so the next check
  // can ask for the exact order.
  pane->Sorting().FlushDeferredSort(false);
  host.showRejects = true;
  pane->RebuildContent();
  EXPECT_EQ(Shown(*pane), all) << "merged in the pane's order";
  host.showRejects = false;
  pane->RebuildContent();
  EXPECT_EQ(Hidden(*pane), rejected) << "hidden again from the whole list";
}

// The lookups by node answer what a walk of both blocks answers, after
// cells arrive out of order, are hidden and shown, change their node and
// leave.
TEST_F(Order, CellsAreFoundByNodeInTheBlockThatHoldsThemThroughEveryMove) {
  host.showRejects = false;
  std::vector<BrowserNodeRef> nodes;
  // The names run from item129 down to item100 and every third one is rejected, so 20 cells are
  // shown and 10 are hidden. Arriving in descending order, each new cell has to go in front of the
  // others, which shifts the positions of all the cells already placed.
  for (int i = 29; i >= 0; --i) { // each sorts before the ones placed already
    nodes.push_back(Item("item" + std::to_string(100 + i) + ".jpg"));
    if (i % 3 == 0) {
      nodes.back()->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow,
                                   KelvraCore::kLevelUnlimited);
      nodes.back()->SetInfosetProperty(*nodes.back()->GetInfoset(KelvraCore::kQuickMetadataInfoset),
                                       CString("rating"), int64_t{-1});
    }
  }
  const BrowserNodeRef stranger = Item("stranger.jpg");
  // Captures nodes by reference, so after the test changes that list the same check covers the new
  // contents. The expected positions come from a plain walk of both blocks and are then compared
  // with the lookups.
  const auto expectFound = [&](const char* when) {
    for (const BrowserNodeRef& node : nodes) {
      SCOPED_TRACE(::testing::Message() << when << ": " << node->GetSortName().UTF8String());
      long shownAt = -1, hiddenAt = -1;
      for (int32_t i = 0; i < pane->GetShownCellCount() && shownAt < 0; ++i)
        shownAt = pane->GetShownCell(i)->GetNode() == node ? i : -1;
      for (int32_t i = 0; i < pane->GetHiddenCellCount() && hiddenAt < 0; ++i)
        hiddenAt = pane->GetHiddenCell(i)->GetNode() == node ? i : -1;
      // Starts at a value that no lookup gives, so that a lookup which fails to write its index is
      // noticed. A miss must write -1.
      long index = -2;
      EXPECT_EQ(pane->FindShownCell(node, &index),
                shownAt < 0 ? nullptr : pane->GetShownCell(shownAt));
      EXPECT_EQ(index, shownAt);
      EXPECT_EQ(pane->FindHiddenCell(node, &index),
                hiddenAt < 0 ? nullptr : pane->GetHiddenCell(hiddenAt));
      EXPECT_EQ(index, hiddenAt);
      // One of the two positions is -1, for which the block gives a null cell, so the body runs
      // for the cell that exists. It must be found in its own block and give -1 in the other.
      for (BrowserCell* cell : {pane->GetShownCell(shownAt), pane->GetHiddenCell(hiddenAt)})
        if (cell != nullptr) {
          EXPECT_EQ(BrowserPane::IndexOfCell(pane->Cells(), cell), shownAt);
          EXPECT_EQ(BrowserPane::IndexOfCell(pane->GetHiddenBlock(), cell), hiddenAt);
        }
    }
    long index = -2;
    EXPECT_EQ(pane->FindShownCell(stranger, &index), nullptr) << when;
    EXPECT_EQ(index, -1) << when;
  };
  Load(*pane, nodes);
  ASSERT_EQ(pane->GetShownCellCount(), 20);
  expectFound("loaded");
  // Refreshed in place: nothing moves.
  const ShownNames before = Shown(*pane);
  for (const BrowserNodeRef& node : nodes)
    if (BrowserCell* cell = pane->FindShownCell(node))
      pane->RefilterCell(cell);
  EXPECT_EQ(Shown(*pane), before);
  expectFound("refreshed");
  host.showRejects = true;
  pane->RebuildContent();
  expectFound("every one shown");
  host.showRejects = false;
  pane->RebuildContent();
  expectFound("the rejected hidden again");

  // A shown cell and a hidden one given other nodes.
  BrowserCell* shown = pane->GetShownCell(4);
  BrowserCell* hidden = pane->GetHiddenCell(2);
  const BrowserNodeRef wasShown = shown->GetNode(), wasHidden = hidden->GetNode();
  // item200 sorts after the others and item099 before them, so giving these nodes to cells in the
  // middle forces a move and not merely a new entry for the lookup.
  const BrowserNodeRef renamed = Item("item200.jpg"), renamedHidden = Item("item099.jpg");
  pane->ReplaceCellNode(*shown, renamed);
  pane->ReplaceCellNode(*hidden, renamedHidden);
  // The expected list follows the replacement, so that the check looks for the new nodes. The old
  // ones are looked up separately and must be gone.
  std::replace(nodes.begin(), nodes.end(), wasShown, renamed);
  std::replace(nodes.begin(), nodes.end(), wasHidden, renamedHidden);
  EXPECT_EQ(pane->FindShownCell(wasShown), nullptr);
  EXPECT_EQ(pane->FindHiddenCell(wasHidden), nullptr);
  expectFound("two renamed");

  // Two leave, one shown and one hidden: their cells are gone.
  BrowserItemChanges gone{{BrowserItemChange::kRemove, nodes[1]},
                          {BrowserItemChange::kRemove, nodes[3]}};
  pane->AddItems(gone);
  pane->FinishLoading();
  // Thirty cells less two. The sum is taken over both blocks because a cell left behind in either
  // would count.
  EXPECT_EQ(pane->GetShownCellCount() + pane->GetHiddenCellCount(), 28);
  expectFound("two removed");
}

TEST_F(Order, AStackCountsTheMembersTheHiddenTestLeavesOut) {
  host.showRejects = false;
  host.stored = std::string(kDirinfoHeader) +
                "\n<stack version='1' expanded='true' framerate='25.0' onionskin='0' >\n<files>"
                "\n\t<item key='a.jpg00000000000000' />\n\t<item key='b.jpg00000000000000' />"
                "\n\t<item key='c.jpg00000000000000' />\n</files>\n</stack>\n</dirinfo>\n";
  const BrowserNodeRef b = Item("b.jpg");
  // b is the middle member of an expanded stack. It disappears because of its rating and not
  // because the stack is closed, which is the difference this count is about.
  b->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  b->SetInfosetProperty(*b->GetInfoset(KelvraCore::kQuickMetadataInfoset), CString("rating"), int64_t{-1});
  Load(*pane, {Item("a.jpg"), b, Item("c.jpg")});
  KelvraStack* stack = pane->GetStacks().GetStack(1);
  ASSERT_NE(stack, nullptr);
  pane->RebuildContent();
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "c.jpg"}));
  EXPECT_EQ(stack->GetFilteredMembers(), 1) << "the rejected member";
  pane->RebuildContent();
  EXPECT_EQ(stack->GetFilteredMembers(), 1) << "testing it again counts it once";

  // Closing the stack hides c as well, so two members are now in the hidden block. The count must
  // stay at the one that the rejects setting hides.
  pane->CollapseStacks(nullptr);
  pane->RebuildContent();
  EXPECT_EQ(stack->GetFilteredMembers(), 1) << "a collapsed stack's hiding is not filtering";

  pane->ExpandStacks(nullptr);
  host.showRejects = true;
  pane->RebuildContent();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(stack->GetFilteredMembers(), 0) << "shown again";

  host.showRejects = false;
  pane->RebuildContent();
  ASSERT_EQ(stack->GetFilteredMembers(), 1);
  // b is the only hidden cell at this point, because the stack is open and the other two are
  // shown.
  BrowserCell* rejected = pane->GetHiddenCell(0);
  ASSERT_NE(rejected, nullptr);
  pane->RemoveFromStack(rejected, false);
  EXPECT_EQ(stack->GetFilteredMembers(), 0) << "a member that leaves takes its count along";

  // A record without a pane: the count simply adds and subtracts, 3 less 1.
  KelvraStack record;
  record.AddFilteredMembers(3);
  record.RemoveFilteredMembers(1);
  EXPECT_EQ(record.GetFilteredMembers(), 2);
}

// Playback is driven by the time that has passed, not by the number of timer calls. One late call
// moves on by as many members as there were whole periods.
TEST_F(Order, PlaybackSkipsTheMembersALateTimerMissedAndEndsOnTheTop) {
  host.stored = CollapsedStack({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg"), Item("e.jpg"),
               Item("f.jpg")});
  BrowserCell* top = pane->GetShownCell(0);
  KelvraStack* stack = top->GetStack();
  ASSERT_NE(stack, nullptr);
  // Times are given in periods of this stack, so the test does not depend on the frame rate.
  const double period = stack->GetFramePeriod();
  top->StartStackPlayback();
  ASSERT_TRUE(top->IsStackPlaying());
  EXPECT_EQ(stack->currentIndex, 0) << "from the first hidden member";
  // The half period makes the point in time clear of a boundary, so rounding cannot turn three
  // members into two or four. From index 0 this gives index 3, the fifth member.
  clock.Set(clock.Now() + Tarvo::CSystemTime(3.5 * period));
  top->StepStackPlayback(clock.Now().Seconds());
  EXPECT_EQ(stack->currentIndex, 3) << "three periods late: three members on";
  EXPECT_EQ(top->GetStackFrameCell(), pane->GetHiddenCell(3));
  EXPECT_EQ(pane->GetStacks().GetPlaybackPercent(*pane, *stack), 83u) << "(3 - 0 + 2) / 6";
  // Five more periods go beyond index 4, the last hidden member, so the playback ends and does not
  // start over.
  clock.Set(clock.Now() + Tarvo::CSystemTime(5 * period));
  top->StepStackPlayback(clock.Now().Seconds());
  EXPECT_FALSE(top->IsStackPlaying()) << "past the last member";
  EXPECT_EQ(top->GetStackFrameCell(), nullptr) << "the top shows again";

  const std::set<int32_t> one{1};
  // The top is the same cell as before; only the state of its stack has changed. Starting is
  // refused quietly, without an error to the caller.
  pane->ExpandStacks(&one);
  top->StartStackPlayback();
  EXPECT_FALSE(top->IsStackPlaying()) << "not on an expanded stack";
}

TEST_F(Order, GroupingWithAMemberOfAnExpandedStackAddsAfterItsLastShownMember) {
  host.stored = std::string(kDirinfoHeader) +
                "\n<stack version='1' expanded='true' framerate='25.0' onionskin='0' >\n<files>"
                "\n\t<item key='s1.jpg00000000000000' />\n\t<item key='s2.jpg00000000000000' />"
                "\n</files>\n</stack>\n</dirinfo>\n";
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("s1.jpg"), Item("s2.jpg"), Item("z.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "s1.jpg", "s2.jpg", "z.jpg"}));
  // Selects a and z, which are loose, and s1, which is in the stack. The stack's member decides
  // where the others go: no new stack is made.
  Select({0, 2, 4});
  pane->GroupSelectionIntoStack();
  // The two joining cells go behind s2, although s1 is the selected member, and keep their own
  // order, a before z.
  EXPECT_EQ(Shown(*pane), (ShownNames{"b.jpg", "s1.jpg", "s2.jpg", "a.jpg", "z.jpg"}));
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(pane->GetShownCell(i)->GetStackNumber(), 1) << i;
  EXPECT_EQ(pane->GetStacks().GetStack(1)->GetMemberCount(), 4);
  const size_t stack = host.stored.find("<stack");
  ASSERT_NE(stack, std::string::npos) << host.stored;
  // The search starts at the stack, so the order found is that of the stack's own list.
  EXPECT_LT(host.stored.find("s2.jpg", stack), host.stored.find("a.jpg", stack)) << host.stored;
}

TEST_F(Order, ThePaneStopsOnlyAPlaybackOfItsFirstStackInUse) {
  std::string text = CollapsedStack({"a.jpg", "b.jpg", "c.jpg"});
  // Adds a second collapsed stack behind the first, before the closing tag. Being first in the
  // document makes a, b, c stack number 1.
  text.insert(text.find("\n</dirinfo>"),
              "\n<stack version='1' expanded='false' framerate='25.0' onionskin='0' >\n<files>"
              "\n\t<item key='x.jpg00000000000000' />\n\t<item key='y.jpg00000000000000' />"
              "\n\t<item key='z.jpg00000000000000' />\n</files>\n</stack>");
  host.stored = text;
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("x.jpg"), Item("y.jpg"),
               Item("z.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "x.jpg"}));
  BrowserCell* first = pane->GetShownCell(0);
  BrowserCell* second = pane->GetShownCell(1);
  first->StartStackPlayback();
  second->StartStackPlayback();
  ASSERT_TRUE(first->IsStackPlaying() && second->IsStackPlaying());
  const int stores = host.stores;
  // Stopping is not the same as reaching the end: the stopped stack goes on showing the member it
  // was at, whereas one that has played to the end shows its top again.
  pane->StopStackPlayback();
  EXPECT_FALSE(first->IsStackPlaying());
  EXPECT_TRUE(second->IsStackPlaying()) << "later stacks are not visited";
  EXPECT_EQ(host.stores, stores + 1) << "a stop saves the folder's stacks";
  EXPECT_NE(first->GetStackFrameCell(), nullptr) << "a stopped stack keeps showing its frame";
}

TEST_F(Order, ADropJoinsTheStackItLandsInOrStaysWithinItsOwnGroup) {
  host.stored = std::string(kDirinfoHeader) +
                "\n<stack version='1' expanded='true' framerate='25.0' onionskin='0' >\n<files>"
                "\n\t<item key='s1.jpg00000000000000' />\n\t<item key='s2.jpg00000000000000' />"
                "\n</files>\n</stack>\n</dirinfo>\n";
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("s1.jpg"), Item("s2.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "s1.jpg", "s2.jpg"}));
  // A drop at position insert of the cells first to last. The shown cells are a and b at 0 and 1,
  // then s1 and s2 at 2 and 3, so position 2 is the edge of the stack and 3 is inside it.
  struct Case {
    long insert, first, last;
    int32_t target;
    bool within, orderChanged;
  } cases[] = {
      {2, 0, 1, 0, true, true},   // loose cells at the stack's edge: their own group
      {2, 2, 3, 1, true, false},  // the stack's members at its edge: the stack
      {3, 0, 0, 1, false, false}, // inside the stack: joins it
      {1, 3, 3, 0, false, true},  // between two loose cells: no stack
  };
  for (const Case& c : cases) {
    BrowserDragDropTransaction drop(pane.get(), c.insert);
    // The fields that a real drag would fill in are set by hand. The count treats the selected
    // cells as one unbroken run, which the cases keep to.
    drop.firstSelected = c.first;
    drop.lastSelected = c.last;
    drop.selectedCount = c.last - c.first + 1;
    // At the edge the target depends on what is dragged: loose cells at position 2 stay loose,
    // while the stack's own members at the same position stay in the stack.
    drop.ChooseTargetStack();
    EXPECT_EQ(drop.targetStack, c.target) << c.insert << " " << c.first;
    EXPECT_EQ(drop.withinOwnStack, c.within) << c.insert << " " << c.first;
    EXPECT_EQ(drop.orderChanged, c.orderChanged) << c.insert << " " << c.first;
  }
}

// The position is the distance from the left end as a percentage of the width: (125 - 100) of 100
// is 25. Points outside are held to 0 and 100. The last argument is the present position, given
// back when there is no width to divide by.
TEST(StackScrubber, PositionsAlongTheScrubber) {
  const CRectL scrubber(100, 0, 200, 10);
  EXPECT_EQ(StackScrubberTracker::PositionAt(90, scrubber, 100, 40), 0u);
  EXPECT_EQ(StackScrubberTracker::PositionAt(100, scrubber, 100, 40), 0u);
  EXPECT_EQ(StackScrubberTracker::PositionAt(125, scrubber, 100, 40), 25u);
  EXPECT_EQ(StackScrubberTracker::PositionAt(200, scrubber, 100, 40), 100u);
  EXPECT_EQ(StackScrubberTracker::PositionAt(260, scrubber, 100, 40), 100u);
  EXPECT_EQ(StackScrubberTracker::PositionAt(150, scrubber, 0, 40), 40u) << "no width: unchanged";
}

TEST_F(Order, TheScrubberNeedsTenMembersAndACellNinetySixPixelsWide) {
  std::vector<std::string> names;
  std::vector<BrowserNodeRef> nodes;
  for (int i = 0; i < 10; ++i) {
    names.push_back("m" + std::to_string(i) + ".jpg");
    nodes.push_back(Item(names.back()));
  }
  host.stored = CollapsedStack(names);
  Load(*pane, nodes);
  BrowserCell* top = pane->GetShownCell(0);
  // The bounds are normally set by drawing. Writing them here tests the limit itself: 96 is wide
  // enough, 95 is not.
  top->MeasuresToWrite().bounds = CRectL(0, 0, 96, 96);
  EXPECT_TRUE(top->CanShowStackScrubber());
  top->MeasuresToWrite().bounds = CRectL(0, 0, 95, 96);
  EXPECT_FALSE(top->CanShowStackScrubber());
  // Back to a width that is enough, so that the number of members is the only reason left for the
  // last answer.
  top->MeasuresToWrite().bounds = CRectL(0, 0, 96, 96);
  pane->RemoveFromStack(pane->GetHiddenCell(0), true);
  EXPECT_FALSE(top->CanShowStackScrubber()) << "nine members";
}

// Drawing stacks ------------------------------------------------------------------------------

std::vector<std::string> MemberNames(int n) {
  // Two digits from the start, s10, s11 and so on, so that the names have one length and sort in
  // the order of the members.
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i)
    names.push_back("s" + std::to_string(i + 10) + ".jpg");
  return names;
}

// The tracker's percentage picks a member from the list with the top as its first entry. Choosing
// the top itself means that no member is drawn in its place, so both the result and the stack's
// display cell are null.
TEST_F(Order, ScrubbingElevenMembersToHalfWayShowsTheSixthAndTheTopClearsTheDisplayCell) {
  const std::vector<std::string> names = MemberNames(11);
  host.stored = CollapsedStack(names);
  Load(*pane, Items(names));
  ASSERT_EQ(pane->GetShownCellCount(), 1);
  BrowserCell* top = pane->GetShownCell(0);
  KelvraStack* stack = top->GetStack();
  ASSERT_NE(stack, nullptr);
  // The members are s10 to s20. Half way is index 5, s15. At 9 the second member is not reached
  // yet. 250 is held to the last member.
  struct Case {
    uint32_t percent;
    const char* shown; // null: the top itself, no display cell
  } cases[] = {{50, "s15.jpg"}, {100, "s20.jpg"}, {250, "s20.jpg"}, {0, nullptr}, {9, nullptr}};
  Draw2DContext context(Draw2DContext::kBitmapARGB, 200, 200);
  for (const Case& c : cases) {
    auto tracker = std::make_unique<StackScrubberTracker>(*pane, *top, c.percent);
    // Collects the members. This is checked before the tracker is handed to the cell, because the
    // local pointer is empty after the move.
    tracker->TrackBegin();
    ASSERT_EQ(tracker->GetMembers().size(), 11u);
    top->SetScrubberTracker(std::move(tracker));
    EXPECT_TRUE(top->IsStackBeingScrubbed());
    // The percentage is passed on as it was given, 250 included. The limit is applied only when a
    // member is chosen.
    EXPECT_EQ(top->GetStackFramePercent(), static_cast<int32_t>(c.percent));
    BrowserCell* member = top->DrawStackFrame(context, 0, CRectL(0, 0, 200, 200));
    if (c.shown == nullptr) {
      EXPECT_EQ(member, nullptr) << c.percent;
      EXPECT_EQ(stack->displayCell, nullptr) << c.percent;
    } else {
      ASSERT_NE(member, nullptr) << c.percent;
      EXPECT_EQ(member->GetNode()->GetSortName().UTF8String(), c.shown) << c.percent;
      EXPECT_EQ(stack->displayCell, member) << c.percent;
    }
  }
  // Dropping the tracker ends the scrubbing state, since the cell owns it.
  top->SetScrubberTracker(nullptr);
  EXPECT_FALSE(top->IsStackBeingScrubbed());
}

TEST_F(Order, AWhollySelectedStackCountsAllItsMembersAndWaitingNodesCountToo) {
  const std::vector<std::string> names = MemberNames(3);
  host.stored = CollapsedStack(names);
  std::vector<BrowserNodeRef> nodes = Items(names);
  nodes.push_back(Item("z.jpg"));
  Load(*pane, nodes);
  ASSERT_EQ(pane->GetShownCellCount(), 2);
  BrowserCell* top = pane->GetShownCell(0);
  // Selects the top alone. Its two hidden members are not part of the selection until the
  // whole-stack flag is set.
  pane->SelectCell(0, false, false, Tarvo::kValue_Changed, false);
  EXPECT_EQ(pane->GetSelectedNodes(false).size(), 1u) << "the top alone";
  top->SetWholeStackSelected(true);
  // The pane keeps the gathered nodes until it is told that the selection changed. The flag set on
  // the cell in the line before does not tell it.
  pane->MarkSelectionDirty();
  EXPECT_EQ(pane->GetSelectedNodes(false).size(), 3u) << "the whole stack";
  // Nodes about to be selected count as the selection until it changes.
  const BrowserNodeRef waiting = Item("later.jpg");
  // Gathers the selection once more, so that the pane holds a settled answer when the waiting node
  // is set. The waiting node must replace that answer.
  pane->GetSelectedNodes(false);
  pane->Reveal().SetPendingSelection(waiting);
  ASSERT_EQ(pane->GetSelectedNodes(false).size(), 1u);
  EXPECT_EQ(pane->GetSelectedNodes(false).front(), waiting);
  host.contentArea = 2;
  EXPECT_TRUE(pane->GetSelectedNodes(true).empty()) << "another frame in place of the thumbnails";
}

// Steps through the conditions one at a time by writing the stack's fields. Fading to 0.65 needs
// an onion skin, a collapsed stack that is not playing, and a cell that is the one being shown.
TEST_F(Order, OnionSkinFadesTheTopOfACollapsedStackOnlyWhileItDoesNotPlay) {
  const std::vector<std::string> names = MemberNames(3);
  host.stored = CollapsedStack(names);
  Load(*pane, Items(names));
  BrowserCell* top = pane->GetShownCell(0);
  KelvraStack* stack = top->GetStack();
  ASSERT_NE(stack, nullptr);
  EXPECT_FLOAT_EQ(top->GetOnionSkinOpacity(), 1.0f) << "no onion skin";
  stack->onionSkin = 1;
  EXPECT_FLOAT_EQ(top->GetOnionSkinOpacity(), 0.65f);
  EXPECT_FLOAT_EQ(pane->GetHiddenCell(0)->GetOnionSkinOpacity(), 1.0f) << "not the shown frame";
  // A display cell other than the top takes over as the visible one, and so becomes the one that
  // is faded.
  stack->displayCell = pane->GetHiddenCell(0);
  EXPECT_FLOAT_EQ(pane->GetHiddenCell(0)->GetOnionSkinOpacity(), 0.65f) << "the shown member";
  stack->playing = true;
  EXPECT_FLOAT_EQ(top->GetOnionSkinOpacity(), 1.0f) << "a playing stack is not faded";
  stack->playing = false;
  stack->expanded = true;
  EXPECT_FLOAT_EQ(top->GetOnionSkinOpacity(), 1.0f) << "an expanded stack is not faded";
}

TEST_F(Order, ACollapsedStackDrawsItsPileCountBadgeAndScrubberUnderThePointer) {
  // Twelve members are enough for the scrubber and nine are not. The rest of the drawing is the
  // same for both, which is why it is checked in one loop.
  for (int members : {12, 9}) {
    const std::vector<std::string> names = MemberNames(members);
    host.stored = CollapsedStack(names);
    auto p = MakePane(host);
    p->Layout().ApplyLayout(100, 1, false, 1, 2, false, true);
    Load(*p, Items(names));
    ASSERT_EQ(p->GetShownCellCount(), 1);
    BrowserCell* top = p->GetShownCell(0);
    // The size of 100 set above must give a cell at least 96 wide, or the scrubber would be
    // missing for want of room and the difference between the two rounds would prove nothing.
    const CRectL rect = p->GetCellRectAt(0);
    ASSERT_GE(rect.Width(), 96);
    Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
    p->GetRenderer()->DrawCell(*top, *p, 0, rect, context);
    // The right and lower edges give up 7 pixels each to the layers behind, while the left and
    // upper ones stay where they are.
    EXPECT_EQ(top->Measures().bounds, CRectL(rect.left, rect.top, rect.right - 7, rect.bottom - 7))
        << "the front layer lies 7 pixels inside the pile";
    EXPECT_EQ(top->Measures().stackBadge.left, top->Measures().bounds.left + 4);
    EXPECT_EQ(top->Measures().stackBadge.top, top->Measures().bounds.top + 4);
    EXPECT_TRUE(top->GetStackScrubberRect().IsEmpty()) << "no pointer over it yet";
    // The scrubber shows only under the pointer, and its rectangle is worked out while drawing. So
    // the rollover has to be set and the cell drawn again before the rectangle can be read.
    p->SetRolloverCell(0, 0, false);
    p->GetRenderer()->DrawCell(*top, *p, 0, rect, context);
    if (members == 12) {
      const CRectL bar = top->GetStackScrubberRect();
      // The bar starts 64 pixels in, clear of the badge, and ends 4 short of the right side. In a
      // front layer 93 wide that would leave it 25 wide.
      EXPECT_EQ(bar.left, top->Measures().bounds.left + 64);
      EXPECT_EQ(bar.right, top->Measures().bounds.right - 4);
      EXPECT_EQ(bar.top, top->Measures().stackBadge.top);
    } else {
      EXPECT_TRUE(top->GetStackScrubberRect().IsEmpty()) << "nine members show no scrubber";
    }
  }
}

// Clicks on a stack's top ---------------------------------------------------------------------

TEST_F(Order, ClicksOnAStackTopScrubToggleTheStackAndSelectThePile) {
  const std::vector<std::string> names = MemberNames(12);
  host.stored = CollapsedStack(names);
  auto p = MakePane(host);
  p->Layout().ApplyLayout(100, 1, false, 1, 2, false, true);
  Load(*p, Items(names));
  ASSERT_EQ(p->GetShownCellCount(), 1);
  BrowserCell* top = p->GetShownCell(0);
  const CRectL rect = p->GetCellRectAt(0);
  Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
  p->SetRolloverCell(0, 0, false);
  // Drawn once with the pointer over the cell. The clicks below are aimed at the scrubber and the
  // badge, and both rectangles come from this drawing.
  p->GetRenderer()->DrawCell(*top, *p, 0, rect, context);
  const CRectL bar = top->GetStackScrubberRect();
  ASSERT_FALSE(bar.IsEmpty());
  ASSERT_TRUE(top->CanShowStackScrubber());
  // A complete click: press at the first point, one move to the second, release. The step function
  // takes the place of the tracker's mouse loop, which would otherwise wait for real events. It
  // captures the point by value.
  const auto click = [&](CPointL at, CPointL to, uint32_t mods) {
    Tarvo::CTracker::SetStepFunction([to](Tarvo::CTracker& t) {
      t.HandleMouse(Tarvo::CMouseState(to, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0)));
      t.MouseUp();
    });
    top->ClickCell(Tarvo::CMouseClick(at, Tarvo::CKeyboardMod(mods), Tarvo::CSystemTime(0.0),
                                      Tarvo::CObjID(), Tarvo::CObjID(Tarvo::kMsg_MouseDown)),
                   0, 0, 0);
    // The step function is shared by the trackers, so it is taken away after each click to keep it
    // out of later ones.
    Tarvo::CTracker::SetStepFunction(nullptr);
  };
  const CPointL onBar((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  click(onBar, onBar, 0);
  EXPECT_TRUE(top->IsSelected()) << "released without moving: an ordinary click selects";
  EXPECT_FALSE(top->IsStackBeingScrubbed());
  // The press is the same as before but the mouse moves by 3 pixels, which makes it a scrub. The
  // selection left by the click before does not survive it.
  click(onBar, CPointL(onBar.x + 3, onBar.y), 0);
  EXPECT_FALSE(top->IsSelected()) << "a scrub selects nothing";
  EXPECT_FALSE(top->IsStackBeingScrubbed()) << "the tracker goes with the release";

  // The edge of the pile selects the top and toggles the whole stack.
  const CPointL edge(rect.right - 10, rect.bottom - 10);
  click(edge, edge, 0);
  EXPECT_TRUE(top->IsSelected());
  EXPECT_TRUE(top->IsWholeStackSelected());
  click(edge, edge, 0);
  EXPECT_FALSE(top->IsWholeStackSelected());
  click(edge, edge, Tarvo::CKeyboardMod::kOption);
  EXPECT_TRUE(top->IsWholeStackSelected()) << "Option sets it";
  EXPECT_EQ(p->GetShownCellCount(), 1);

  // The badge opens the stack, and closes it again.
  const CPointL badge((top->Measures().stackBadge.left + top->Measures().stackBadge.right) / 2,
                      (top->Measures().stackBadge.top + top->Measures().stackBadge.bottom) / 2);
  // The two clicks go to the same point. The badge stays where it is because the top is still the
  // first cell when the stack is open.
  click(badge, badge, 0);
  EXPECT_EQ(p->GetShownCellCount(), 12);
  EXPECT_TRUE(p->GetShownCell(0)->IsSelected());
  click(badge, badge, 0);
  EXPECT_EQ(p->GetShownCellCount(), 1);

  // Below 49 pixels no edge: the click is an ordinary one.
  p->Layout().ApplyLayout(48, 1, false, 1, 2, false, true);
  top->SetWholeStackSelected(false);
  const CRectL small = p->GetCellRectAt(0);
  const CPointL smallEdge(small.right - 3, small.bottom - 3);
  // In a small cell the badge may reach this corner. A click there would open the stack, so the
  // check is made only when the point is outside it.
  if (!top->Measures().stackBadge.Contains(smallEdge)) {
    click(smallEdge, smallEdge, 0);
    EXPECT_FALSE(top->IsWholeStackSelected());
  }
}

// Launch flags are armed beforehand and used up by the next reveal. One action runs at most,
// picked by a fixed precedence and not by the order of arming, and then the flags and options
// return to their defaults.
TEST_F(Order, ARevealRunsTheFirstArmedLaunchActionOnceAndResetsTheValues) {
  Load(*pane, Items({"a.jpg", "b.jpg"}));
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  const BrowserNodeRef b = pane->GetShownCell(1)->GetNode();
  adapter.SetLaunchFlag(LaunchFlag::kSlideshow, true);
  adapter.SetLaunchFlag(LaunchFlag::kFullScreenPreview, true);
  // Two options away from their defaults, so that both the values passed on and the reset can be
  // seen: afterwards option 1 is false and option 3 is true again.
  adapter.SetLaunchFlag(LaunchFlag::kOption1, true);
  adapter.SetLaunchFlag(LaunchFlag::kOption3, false);
  EXPECT_TRUE(adapter.RevealNode(b, true, true));
  ASSERT_EQ(host.launches.size(), 1u);
  EXPECT_EQ(host.launches[0].action, ClassicBrowserNodeAdapter::kLaunchFullScreenPreview)
      << "the full screen before the slideshow";
  EXPECT_TRUE(host.launches[0].activate);
  // The options in the request count from 0 and the flags from 1, so option 1 is options[0] and
  // option 3 is options[2].
  EXPECT_TRUE(host.launches[0].options[0]);
  EXPECT_FALSE(host.launches[0].options[2]);
  // The slideshow did not run, yet its flag is cleared too. It does not wait for a later reveal.
  EXPECT_FALSE(adapter.GetLaunchFlag(LaunchFlag::kSlideshow));
  EXPECT_FALSE(adapter.GetLaunchFlag(LaunchFlag::kFullScreenPreview));
  EXPECT_FALSE(adapter.GetLaunchOption(1));
  EXPECT_TRUE(adapter.GetLaunchOption(3));
  EXPECT_TRUE(adapter.GetLaunchOption(5));
  EXPECT_TRUE(pane->GetShownCell(1)->IsSelected());

  adapter.RevealNode(b, true, false);
  EXPECT_EQ(host.launches.size(), 1u) << "nothing armed, nothing runs";

  // The export runs only for a selected target.
  adapter.SetLaunchFlag(LaunchFlag::kExport, true);
  adapter.SetLaunchFlag(LaunchFlag::kFind, true);
  // The second argument is false, so the node is revealed without being selected. The export is
  // passed over and the find, next in line, runs.
  adapter.RevealNode(b, false, false);
  ASSERT_EQ(host.launches.size(), 2u);
  EXPECT_EQ(host.launches[1].action, ClassicBrowserNodeAdapter::kLaunchFind);
  adapter.SetLaunchFlag(LaunchFlag::kExport, true);
  adapter.SetLaunchFlag(LaunchFlag::kFind, true);
  // The host now refuses the export. That is different from passing it over: the run ends there,
  // and the find is cleared without having been run.
  host.exportNamed = false;
  EXPECT_EQ(adapter.RunLaunchActions(true, false), ClassicBrowserNodeAdapter::kNoLaunch)
      << "an export without a name runs nothing, nor anything after it";
  EXPECT_FALSE(adapter.GetLaunchFlag(LaunchFlag::kFind));
}

// The dirinfo document ---------------------------------------------------------------------

/// 2009-03-05 14:07:09, local time.
XMP_DateTime FifthOfMarch2009() {
  XMP_DateTime date;
  date.year = 2009;
  date.month = 3;
  date.day = 5;
  date.hour = 14;
  date.minute = 7;
  date.second = 9;
  // The two flags say that the date and the time parts hold values.
  date.hasDate = date.hasTime = true;
  return date;
}

// A stored key is a name followed by a stamp of 14 digits: year, month, day, hour, minute, second.
// The lookup key is the name alone, and keys made from a uri have no stamp to remove.
TEST(ItemKeys, StampsAndUriChecksums) {
  const XMP_DateTime date = FifthOfMarch2009();
  EXPECT_EQ(FormatCreationStamp(&date).UTF8String(), "20090305140709");
  EXPECT_EQ(FormatCreationStamp(nullptr).UTF8String(), "00000000000000");
  EXPECT_EQ(StoredKeyToLookupKey(CString("a.jpg20090305140709"), false).UTF8String(), "a.jpg");
  // A stored key of exactly 14 characters is taken to be a bare stamp and leaves nothing.
  EXPECT_EQ(StoredKeyToLookupKey(CString("20090305140709"), false).UTF8String(), "");
  EXPECT_EQ(StoredKeyToLookupKey(CString("0a1b2c3d"), true).UTF8String(), "0a1b2c3d");
  EXPECT_EQ(MemberKeyToLookupKey(CString("short"), false).UTF8String(), "short");
  // For a stack's member the same length is kept whole. The stamp is removed only from 15
  // characters on, so a member's lookup key is not emptied.
  EXPECT_EQ(MemberKeyToLookupKey(CString("12345678901234"), false).UTF8String(), "12345678901234");
  EXPECT_EQ(MemberKeyToLookupKey(CString("x12345678901234"), false).UTF8String(), "x");

  UserSortOrderMap map;
  EXPECT_EQ(map.BucketCount(), 1021u);
  // Append gives each new key the next position: b gets 0 and a gets 1. The second b is ignored
  // and takes no position.
  map.Append(CString("b"));
  map.Append(CString("a"));
  map.Append(CString("b"));
  int32_t position = -1;
  EXPECT_TRUE(map.Lookup(CString("b"), position));
  EXPECT_EQ(position, 0) << "a repeated key keeps its first position";
  EXPECT_EQ(map.Count(), 2u);
  // The last argument allows an existing key to be overwritten. Without it the call answers false
  // and the old position stays.
  EXPECT_FALSE(map.Insert(CString("a"), 7, false));
  EXPECT_TRUE(map.Insert(CString("a"), 7, true));
  EXPECT_TRUE(map.Lookup(CString("a"), position));
  EXPECT_EQ(position, 7);
}

TEST_F(Order, AFilesKeyIsItsSortNameAndItsCreationStamp) {
  KelvraCore::LongDateTime stamp = 0;
  // Converts the date to the number form in which a node keeps its creation date. Both conversions
  // use local time, so the stamp comes back as 14:07:09 in whatever zone the test runs.
  KelvraCore::XMPDateTimeToLongDateTime(FifthOfMarch2009(), stamp);
  const BrowserNodeRef dated = Item("a.jpg"), undated = Item("b.jpg");
  Set(dated, "creationDate", int64_t{stamp});
  CString key;
  ASSERT_TRUE(MakeItemSortKey(dated, key, false));
  EXPECT_EQ(key.UTF8String(), "a.jpg20090305140709");
  ASSERT_TRUE(MakeItemSortKey(undated, key, false));
  EXPECT_EQ(key.UTF8String(), "b.jpg00000000000000");
  // The last argument asks for the lookup form, the name without its stamp.
  ASSERT_TRUE(MakeItemSortKey(dated, key, true));
  EXPECT_EQ(key.UTF8String(), "a.jpg");
  // The key still holds a.jpg from the call before. A failure must empty it, so that a caller who
  // ignores the answer does not go on with the key of another file.
  EXPECT_FALSE(MakeItemSortKey(BrowserNodeRef(), key, false));
  EXPECT_TRUE(key.IsEmpty());
}

TEST_F(Order, UriKeysAreTheChecksumOfTheUriAndAZeroByteLowByteFirst) {
  const BrowserNodeRef node = Item("a.jpg");
  // The expected key is worked out here with zlib. The zero byte after the text is part of the
  // checksum, so leaving it out gives a different key and breaks the match with stored documents.
  std::string bytes = node->GetURI().UTF8String();
  bytes.push_back('\0');
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  // Eight hex digits and the closing zero.
  char expected[9];
  std::snprintf(expected, sizeof expected, "%02x%02x%02x%02x", static_cast<unsigned>(crc & 0xFF),
                static_cast<unsigned>((crc >> 8) & 0xFF), static_cast<unsigned>((crc >> 16) & 0xFF),
                static_cast<unsigned>(crc >> 24));
  CString key;
  ASSERT_TRUE(MakeUriKey(node, key));
  EXPECT_EQ(key.UTF8String(), expected);
  EXPECT_EQ(key.Count(), 8u);
  EXPECT_FALSE(MakeUriKey(BrowserNodeRef(), key));
  EXPECT_TRUE(key.IsEmpty());
}

TEST_F(Order, ManualOrderIsWrittenByteForByteAndReadBack) {
  // The sort name differs from the file name, which shows that the key is made from the sort name.
  // Its apostrophe needs escaping because the attributes are written in single quotes.
  Load(*pane, {Item("it's.jpg", "it's"), Item("b.jpg")});
  // The last argument is true here, and the document is stored by the time the call returns,
  // without moving the clock.
  pane->Sorting().SetSortCriterion(Criterion("user"), false, true);
  EXPECT_EQ(host.stored, "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>"
                         "\n<dirinfo>\n<files>\n<item key='b.jpg00000000000000' />"
                         "\n<item key='it&apos;s00000000000000' />\n</files>\n</dirinfo>\n");
  // Reads back the text just written. The key is found under its plain form, it's, so the escape
  // is undone on reading and the stamp is removed.
  pane->UserOrder().ParseUserOrder(CString::FromUTF8(host.stored));
  int32_t position = -1;
  ASSERT_NE(pane->UserOrder().GetUserOrder(), nullptr);
  EXPECT_TRUE(pane->UserOrder().GetUserOrder()->Lookup(CString("it's"), position));
  EXPECT_EQ(position, 1);
}

TEST_F(Order, StacksUnderAnotherCriterionHaveNoTopLevelFiles) {
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg")});
  // Three of the four, so that d stays behind as a loose cell. It must not appear in the document,
  // because under the name sort the folder has no order of its own to keep.
  Select({0, 1, 2});
  pane->GroupSelectionIntoStack();
  EXPECT_EQ(Shown(*pane), (ShownNames{"a.jpg", "d.jpg"})) << "collapsed, topped by the first";
  EXPECT_EQ(Hidden(*pane), (ShownNames{"b.jpg", "c.jpg"}));
  // The whole text is compared, white space included. The members are indented by a tab, and the
  // frame rate is the one a new stack gets without a stored preference.
  EXPECT_EQ(host.stored,
            "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<dirinfo>"
            "\n<stack version='1' expanded='false' framerate='29.97' onionskin='0' >"
            "\n<files>\n\t<item key='a.jpg00000000000000' />\n\t<item key='b.jpg00000000000000' />"
            "\n\t<item key='c.jpg00000000000000' />\n</files>\n</stack>\n</dirinfo>\n");
}

TEST_F(Order, StackAttributesAndPropertiesReadAsWritten) {
  // Attributes that are missing or cannot be used fall back one by one and do not reject the
  // stack. 4294967296 is 2^32: cut to 32 bits it would read as 0, but the version must be 1.
  struct Case {
    const char* attributes;
    uint32_t version, onionSkin;
    const char* rate;
  } cases[] = {
      {"version='3' framerate='60.0' onionskin='2'", 3, 2, "60.0"},
      {"framerate='12.5'", 1, 0, "25.0"},             // not in the table
      {"", 1, 0, "29.97"},                            // the preference's default
      {"version='4294967296' onionskin='-1'", 1, 0, "29.97"}, // out of range: defaults
  };
  for (const Case& c : cases) {
    XmlStack stacks;
    stacks.ReadStacks(CString::FromUTF8(std::string("<dirinfo><stack ") + c.attributes +
                                        " ><files><item key='x.jpg00000000000000' /></files>"
                                        "</stack></dirinfo>"));
    ASSERT_EQ(stacks.CountStacks(), 1) << c.attributes;
    // Stack numbers start at 1; 0 is kept for items outside a stack.
    const KelvraStack* s = stacks.GetRecord(1);
    EXPECT_EQ(s->version, c.version) << c.attributes;
    EXPECT_EQ(s->onionSkin, c.onionSkin) << c.attributes;
    EXPECT_EQ(s->GetFrameRate().name.UTF8String(), c.rate) << c.attributes;
    EXPECT_TRUE(s->expanded) << "expanded unless the text says otherwise";
  }
  // Property values are taken as the parser decoded them, once.
  XmlStack stacks;
  // Of the five properties two are kept. Those outside the stack belong to nothing, and the one
  // with an empty key is dropped.
  stacks.ReadStacks(CString::FromUTF8(
      "<dirinfo><property key='outside' value='1' /><stack expanded='true'><properties>"
      "<property key='note' value='&amp;lt;b&amp;gt; &amp;amp; &lt;' type='0' />"
      "<property key='count' value='12' type='99999999999' /><property key='' value='x' />"
      "</properties></stack><property key='after' value='2' /></dirinfo>"));
  ASSERT_EQ(stacks.CountStacks(), 1);
  const KelvraStack::Properties& properties = stacks.GetRecord(1)->GetProperties();
  ASSERT_EQ(properties.size(), 2u);
  // The text is decoded once by the parser: &amp;lt; becomes &lt; and stays so. Decoding it again
  // would turn it into a bare < and change the user's text.
  EXPECT_EQ(properties.at("note").second.UTF8String(), "&lt;b&gt; &amp; <");
  EXPECT_EQ(properties.at("count").first, 0) << "a type out of range reads as 0";
  EXPECT_TRUE(stacks.GetRecord(1)->expanded);
  XmlStack collapsed;
  collapsed.ReadStacks(CString("<dirinfo><stack expanded='TRUE' /></dirinfo>"));
  EXPECT_FALSE(collapsed.GetRecord(1)->expanded) << "only the exact text \"true\"";
}

TEST_F(Order, PropertiesAndDisplayCellRoundTripThroughTheDocument) {
  // The apostrophe in the second name sends the keys through the escaping too, both in the member
  // list and in the display cell's key.
  Load(*pane, {Item("a.jpg"), Item("b'c.jpg"), Item("d.jpg")});
  Select({0, 1});
  pane->GroupSelectionIntoStack();
  KelvraStack* stack = pane->GetStacks().GetStack(1);
  ASSERT_NE(stack, nullptr);
  // The key has angle brackets and the value a text that looks like an entity. Writing has to
  // escape the ampersand itself, or &lt; would come back as <.
  stack->SetProperty(CString("k<1>"), CString::FromUTF8("&lt; & 'q'"), kStackPropertyText);
  stack->displayCell = pane->GetHiddenCell(0);
  pane->SaveDirinfo(false, false);
  XmlStack read;
  read.ReadStacks(CString::FromUTF8(host.stored));
  ASSERT_NE(read.GetStack(1), nullptr) << host.stored;
  EXPECT_EQ(read.GetStack(1)->GetProperties().at("k<1>").second.UTF8String(), "&lt; & 'q'");
  // The document refers to the display cell by its key. After reading, that is a lookup key
  // without the stamp, since no cells exist yet to point to.
  EXPECT_EQ(read.GetStack(1)->displayKey.UTF8String(), "b'c.jpg");
  EXPECT_EQ(read.MemberPosition(CString("b'c.jpg")), 1);
  // Item positions run through the members in document order: 0 and 1 are in stack 1. A position
  // past the end or below 0 gives 0, no stack.
  const std::pair<int32_t, int32_t> numbers[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}};
  for (const auto& [item, number] : numbers)
    EXPECT_EQ(read.StackNumberOfItem(item), number) << item;
}

TEST_F(Order, AStackWithoutMembersIsNotWritten) {
  Load(*pane, {Item("a.jpg"), Item("b.jpg")});
  // A new record counts as in use although no cell has joined it. This is enough to produce a
  // document, but the stack itself is left out of it.
  pane->GetStacks().NewStack();
  std::string text;
  EXPECT_TRUE(pane->UserOrder().MakeDirinfoText(text, false))
      << "a record in use yields a document";
  EXPECT_EQ(text, std::string(kDirinfoHeader) + "\n</dirinfo>\n");
  XmlStack read;
  read.ReadStacks(CString::FromUTF8(text));
  EXPECT_EQ(read.CountStacks(), 0);
}

TEST_F(Order, MalformedTextsKeepWhatWasReadBeforeTheError) {
  // The third item breaks off inside its tag. The two complete ones before it are kept, so a
  // damaged file loses its tail and not the whole order.
  pane->UserOrder().ParseUserOrder(CString("<dirinfo><files><item key='a.jpg00000000000000'/>"
                                           "<item key='b.jpg00000000000000'/><item key=broken"));
  ASSERT_NE(pane->UserOrder().GetUserOrder(), nullptr);
  EXPECT_EQ(pane->UserOrder().GetUserOrder()->Count(), 2u);
  // A list of files inside a stack must not be taken for the folder's own. The map from the text
  // before is dropped as well, so the result is null and not an old order.
  pane->UserOrder().ParseUserOrder(
      CString("<dirinfo><stack><files><item key='x.jpg00000000000000'/>"
              "</files></stack></dirinfo>"));
  EXPECT_EQ(pane->UserOrder().GetUserOrder(), nullptr)
      << "stack members are not the folder's order";
}

// The deferred update -----------------------------------------------------------------------

TEST_F(Order, EachPaneSavesItsOwnFolderWhenTwoScheduleTogether) {
  OrderHost otherHost;
  otherHost.current = host.current;
  std::unique_ptr<BrowserPane> other = MakePane(otherHost);
  Load(*pane, {Item("a.jpg")});
  Load(*other, {Item("b.jpg")});
  // The first request is made at 0 and the second at 0.1. At 0.25 the first has been carried out,
  // while the second, 0.15 old, has not. At 0.35 the second has too. A timer shared by the panes
  // would save one folder twice or too early.
  pane->UserOrder().ScheduleDeferredUpdate(false, true);
  clock.Advance(Tarvo::CSystemTime(0.1));
  other->UserOrder().ScheduleDeferredUpdate(false, true);
  clock.Advance(Tarvo::CSystemTime(0.15));
  EXPECT_EQ(host.stores, 1);
  EXPECT_EQ(otherHost.stores, 0);
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(otherHost.stores, 1) << "the other pane's request was its own";
  EXPECT_NE(otherHost.stored.find("b.jpg"), std::string::npos);
  EXPECT_NE(pane->UserOrder().GetUserOrder(), nullptr)
      << "a forced save under the name sort leaves a map";
  EXPECT_NE(host.stored.find("<files>"), std::string::npos);

  // The flag is looked at when the request is made and not when it would be carried out. It is off
  // again before the clock moves, and still nothing is saved.
  host.batchRenaming = true;
  pane->UserOrder().ScheduleDeferredUpdate(true, true);
  host.batchRenaming = false;
  clock.Advance(Tarvo::CSystemTime(1.0));
  EXPECT_EQ(host.stores, 1) << "requests during a batch rename are dropped";
}

TEST_F(Order, AReloadKeepsTheSelectionAndRevealsItsScrollTarget) {
  const BrowserNodeRef a = Item("a.jpg"), b = Item("b.jpg"), c = Item("c.jpg");
  Load(*pane, {a, b, c});
  // The table holds the nodes that were selected before a reload, each with the node it is to be
  // found under afterwards. Here b stands for itself.
  pane->GetNodeAliasTable()[b] = b;
  // c is to be selected when it is revealed, as the second argument asks. Both requests wait for
  // the next load.
  pane->Reveal().SetScrollTargetNode(c, true, false);
  Load(*pane, {a, b, c});
  EXPECT_FALSE(pane->GetShownCell(0)->IsSelected());
  EXPECT_TRUE(pane->GetShownCell(1)->IsSelected()) << "carried across the reload";
  EXPECT_TRUE(pane->GetShownCell(2)->IsSelected()) << "the scroll target is selected";
  // The table and the target are good for one load. If they stayed, a later reload would select
  // the same files again.
  EXPECT_TRUE(pane->GetNodeAliasTable().empty());
  EXPECT_FALSE(pane->Reveal().GetScrollTargetNode()) << "used and dropped";
  KelvraCore::NodeList all;
  pane->GetAllNodes(all);
  EXPECT_EQ(all.size(), 3u);
}

TEST_F(Order, AFilterChangeWhileTheWindowLoadsRecordsAgainAndEndsThePreloading) {
  Load(*pane, {Item("a.jpg")});
  // Read before both refreshes and compared after them, so the difference of one shows that the
  // first refresh, on the idle pane, installed nothing.
  const int installed = host.filterSetsInstalled;
  pane->SetSuspendFilterRecording(true);
  pane->RefreshAfterFilterChange();
  EXPECT_TRUE(pane->GetSuspendFilterRecording()) << "an idle pane leaves it to its prerequisites";
  EXPECT_EQ(host.preloadsCompleted, 0);
  // While the folder is loading, the refresh cannot leave the work to the prerequisites. It turns
  // recording on again, gives the list its set and reports the end of the preloading itself.
  host.loading = true;
  pane->RefreshAfterFilterChange();
  EXPECT_FALSE(pane->GetSuspendFilterRecording());
  EXPECT_EQ(host.filterSetsInstalled, installed + 1);
  EXPECT_EQ(host.preloadsCompleted, 1);
}

TEST_F(Order, OpenWithExaminesTheSelectionWithinItsBudgetAndSkipsFolders) {
  ::mkdir((folder.path + "/sub").c_str(), 0755);
  const BrowserNodeRef sub = KelvraCore::KelvraNode::GetNode(CString((folder.path + "/sub").c_str()));
  const std::vector<BrowserNodeRef> items{Item("a.jpg"), Item("b.jpg"), Item("c.jpg"), Item("d.jpg"),
                                          Item("e.jpg")};
  const KelvraCore::NodeList nodes(items.begin(), items.end());
  // A clock that moves 4 ms each time it is read: the deadline is read
  // once, then once before each node after the first.
  struct Case {
    double step;
    int reads;
  };
  // Five nodes allow at most five reads: one for the deadline and four between nodes. With 4 ms a
  // step, the fourth read is at 12 ms and past the deadline. With 20 ms the second one already is.
  // The first node is examined in any case.
  for (const Case c : {Case{0.004, 4}, Case{0.0, 5}, Case{0.02, 2}}) {
    int reads = 0;
    double t = 0;
    std::vector<KelvraCore::Opener*> applications;
    KelvraCore::Opener* defaultApplication = nullptr;
    PaneSelectionCommands::CollectSelectionOpeners(
        nodes,
        [&] {
          // Gives the present time and then moves on, so the first read is at 0.
          ++reads;
          const double now = t;
          t += c.step;
          return now;
        },
        PaneSelectionCommands::kOpenersBudget, applications, defaultApplication);
    EXPECT_EQ(reads, c.reads) << "step " << c.step;
  }
  // Folders are skipped: a folder alone gives nothing.
  std::vector<KelvraCore::Opener*> applications{nullptr};
  KelvraCore::Opener* defaultApplication = nullptr;
  PaneSelectionCommands::CollectSelectionOpeners(
      {sub}, [] { return 0.0; }, 0.01, applications, defaultApplication);
  EXPECT_TRUE(applications.empty());
  EXPECT_EQ(defaultApplication, nullptr);
  // The pane keeps its answer until the selection is gathered anew.
  Load(*pane, {items[0], items[1]});
  pane->GetShownCell(0)->SetSelected(true);
  pane->GetShownCell(1)->SetSelected(true);
  pane->MarkSelectionDirty();
  KelvraCore::Opener* kept = nullptr;
  // Holds on to the pane's own list by address. The second call has to give the same list, and the
  // menu group built from it the same contents.
  const std::vector<KelvraCore::Opener*>* first =
      &pane->SelectionCommands().GetSelectionOpeners(kept);
  EXPECT_EQ(&pane->SelectionCommands().GetSelectionOpeners(kept), first);
  pane->SelectionCommands().BuildOpenWithGroup(applications, defaultApplication);
  EXPECT_EQ(applications, *first);
  pane->GetShownCell(1)->SetSelected(false);
  // The answer is tied to the gathered selection. Without this call the pane would go on giving
  // the applications for two files.
  pane->MarkSelectionDirty();
  pane->SelectionCommands().BuildOpenWithGroup(applications, defaultApplication);
  EXPECT_EQ(applications, items[0]->GetOpeners()) << "one file: its own applications";
}

TEST_F(Order, TheFilterBuilderAccountsEveryCellAndEndsThePreloadingOnceTheFolderIsLoaded) {
  Load(*pane, Items({"a.jpg", "b.jpg", "c.jpg"}));
  BrowserPanePrerequisites* prerequisites = pane->GetPrerequisites();
  ASSERT_NE(prerequisites, nullptr);
  BrowserPaneFilterBuilder& builder = prerequisites->GetFilterBuilder();
  // The builder may be running since the load. Stopped first, it can only be running afterwards if
  // the restart started it, which it must not do without a filter list.
  builder.StopRunning();
  prerequisites->Restart(true);
  EXPECT_FALSE(builder.IsRunning()) << "no Filter panel list shown: nothing to build";
  host.filterListVisible = host.filtering = true;
  // With the folder still loading, reaching the last cell is not the end. The builder stops there
  // without reporting the preloading as completed.
  host.loading = true;
  prerequisites->Restart(true);
  EXPECT_TRUE(builder.IsRunning());
  EXPECT_EQ(builder.GetNextCell(), 0);
  const int completed = host.preloadsCompleted;
  // One turn is enough for three cells.
  builder.Process();
  EXPECT_EQ(builder.GetNextCell(), 3);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_TRUE(pane->GetShownCell(i)->IsFilterTested()) << i;
  // Still loading: it waits for the cells to come stopped, so that the main
  // loop may sleep meanwhile, and runs again once cells are added.
  EXPECT_FALSE(builder.IsRunning()) << "the folder is still loading: it waits at the end, stopped";
  EXPECT_EQ(host.preloadsCompleted, completed);
  BrowserItemChanges more{{BrowserItemChange::kAdd, Item("d.jpg")}};
  pane->AddItems(more);
  pane->Loading().ProcessPendingChanges();
  EXPECT_TRUE(builder.IsRunning()) << "a cell was added";
  builder.Process();
  EXPECT_EQ(builder.GetNextCell(), 4);
  EXPECT_TRUE(pane->GetShownCell(3)->IsFilterTested());
  EXPECT_FALSE(builder.IsRunning());
  EXPECT_EQ(host.preloadsCompleted, completed);
  host.loading = false;
  // Clearing the flag on the host does not wake the builder; this call does. It finds no new
  // cells, and the next turn reports the completion, once.
  builder.ResumeForCells();
  EXPECT_TRUE(builder.IsRunning()) << "the loading ended";
  builder.Process();
  EXPECT_FALSE(builder.IsRunning());
  EXPECT_EQ(host.preloadsCompleted, completed + 1);
  host.filterListVisible = host.filtering = false;
}

/// A store that answers every row's metadata packet, many rows at a time.
class PacketStore : public KelvraCore::test::MemoryStore {
public:
  // Rows read in a batch are counted here and rows read singly by the base class's xmpLoads, so a
  // test can tell the two ways apart.
  void LoadXMPs(const CString&, const std::vector<uint32_t>& ids,
                std::vector<std::pair<uint32_t, boost::shared_ptr<KelvraCore::Metadata>>>& out) override {
    for (uint32_t id : ids)
      out.emplace_back(id, boost::make_shared<KelvraCore::Metadata>());
    read += static_cast<int>(ids.size());
  }
  boost::shared_ptr<KelvraCore::Metadata> LoadXMP(const CString& extension, uint32_t id) override {
    // Called for its counting alone. What it returns is dropped in favour of an empty metadata
    // object.
    MemoryStore::LoadXMP(extension, id);
    return boost::make_shared<KelvraCore::Metadata>();
  }
  int read = 0;
};

// The builder reads the stored metadata of the cells ahead together; once a
// cell's values are counted it lets that go, to be read from the store
// again when asked for, except while the sort compares by metadata.
TEST_F(Order, TheFilterBuilderLetsGoOfTheStoredMetadataItReadUnlessTheSortReadsIt) {
  PacketStore packets;
  // The node system gets the address of a local store, so the fixture's own store is put back at
  // the end of the test, before this one is destroyed.
  KelvraCore::SetNodeStore(&packets);
  const std::vector<BrowserNodeRef> nodes = Items({"a.jpg", "b.jpg", "c.jpg"});
  const auto metadata = LoadStored(nodes);
  BrowserPaneFilterBuilder& builder = pane->GetPrerequisites()->GetFilterBuilder();
  host.filterListVisible = host.filtering = true;
  // A complete run from the first cell. The results are forgotten first, since cells already
  // tested would not need their metadata.
  const auto build = [&] {
    pane->ForgetFilterResults();
    pane->GetPrerequisites()->Restart(true);
    builder.Process();
    EXPECT_EQ(builder.GetNextCell(), 3);
  };
  build();
  EXPECT_EQ(packets.read, 3);
  for (const auto& infoset : metadata)
    EXPECT_FALSE(infoset->IsLoaded());
  // Asking for the metadata again reads one row by itself. The pointer is kept so that a later
  // check can tell the same object from one read anew.
  const boost::shared_ptr<KelvraCore::Metadata> held = nodes[0]->GetCacheElement()->GetMetadata();
  ASSERT_TRUE(held);
  EXPECT_EQ(packets.xmpLoads, 1) << "asked for again, it is read from the store";

  pane->Sorting().SetSortCriterion(Criterion("keywords"), false, false);
  // Three rows from the first run and two more now: a.jpg is loaded already through the call
  // above, so the sort needs b and c only.
  EXPECT_EQ(packets.read, 5) << "the sort reads the others' together";
  build();
  for (const auto& infoset : metadata)
    EXPECT_TRUE(infoset->IsLoaded());
  // The same object as before the second run. Had the builder let it go, this would be a new one.
  EXPECT_EQ(nodes[0]->GetCacheElement()->GetMetadata(), held);
  host.filterListVisible = host.filtering = false;
  KelvraCore::SetNodeStore(&store);
}

/// A store that notes which thread read each row's metadata packet.
class ThreadNotingStore : public KelvraCore::test::MemoryStore {
public:
  void LoadXMPs(const CString&, const std::vector<uint32_t>& ids,
                std::vector<std::pair<uint32_t, boost::shared_ptr<KelvraCore::Metadata>>>& out) override {
    // Batches are read on several threads at once, so the lock guards the map of readers. The test
    // takes it too before it looks at the map.
    std::lock_guard<std::mutex> hold(lock);
    for (uint32_t id : ids) {
      out.emplace_back(id, boost::make_shared<KelvraCore::Metadata>());
      readers[id].push_back(std::this_thread::get_id());
    }
  }
  std::mutex lock;
  std::map<uint32_t, std::vector<std::thread::id>> readers;
};

// Past the first batch, the stored metadata of the cells ahead is read on
// other threads while the builder counts; each row is read once, every
// cell is counted, and what was read is let go of as before.
TEST_F(Order, TheFilterBuilderReadsTheCellsAheadOnOtherThreadsOnceEach) {
  ThreadNotingStore packets;
  KelvraCore::SetNodeStore(&packets);
  const auto metadata = LoadStoredCells(kCells);
  // Ends the test here if the builder did not finish, as the counts below would then mean nothing.
  ASSERT_NO_FATAL_FAILURE(BuildFilterValues(kCells, false));
  const std::thread::id main = std::this_thread::get_id();
  std::lock_guard<std::mutex> hold(packets.lock);
  EXPECT_EQ(packets.readers.size(), static_cast<size_t>(kCells));
  int32_t elsewhere = 0;
  for (const auto& [id, readers] : packets.readers) {
    // More than one entry means that two batches covered the same row, or that the counting thread
    // did not wait for a read already under way.
    EXPECT_EQ(readers.size(), 1u) << "row " << id << " read more than once";
    elsewhere += readers.front() != main ? 1 : 0;
  }
  EXPECT_EQ(elsewhere, kCells - BrowserPaneFilterBuilder::kAhead) << "the first batch alone is read here";
  ExpectEveryCellTestedAndLetGo(metadata);
  KelvraCore::SetNodeStore(&store);
}

/// A store that reads each row's metadata packet alone (a read of many
/// fails), noting the thread that read it; row n's packet holds the
/// keyword "k" + n % 3.
class RowByRowStore : public KelvraCore::test::MemoryStore {
public:
  void LoadXMPs(const CString&, const std::vector<uint32_t>&,
                std::vector<std::pair<uint32_t, boost::shared_ptr<KelvraCore::Metadata>>>&) override {
    // The failure makes the reader fall back to single rows. The exception is raised on a reading
    // thread as well, and must not escape from there.
    throw std::runtime_error("no batch reads here");
  }
  boost::shared_ptr<KelvraCore::Metadata> LoadXMP(const CString&, uint32_t id) override {
    {
      // The lock covers the note alone, not the making of the metadata, so the reading threads do
      // not wait for one another longer than needed.
      std::lock_guard<std::mutex> hold(lock);
      readers[id].push_back(std::this_thread::get_id());
    }
    auto metadata = boost::make_shared<KelvraCore::Metadata>();
    metadata->SetKeywords({CString::FromUTF8("k" + std::to_string(id % 3))});
    return metadata;
  }
  std::mutex lock;
  std::map<uint32_t, std::vector<std::thread::id>> readers;
};

// Past the first batch, the cells' values are found on the reading threads
// (here, the metadata they need is read there, row by row) and this thread
// counts what they found: the counts and the order of the values are those
// of counting here, and what was read is let go of as before.
TEST_F(Order, TheFilterBuilderFindsTheValuesOfTheCellsAheadOnOtherThreads) {
  RowByRowStore packets;
  KelvraCore::SetNodeStore(&packets);
  const auto metadata = LoadStoredCells(kCells);
  ASSERT_NO_FATAL_FAILURE(BuildFilterValues(kCells, true));
  {
    // The braces let go of the lock before the rest of the test. Whatever reads a row from the
    // store afterwards takes the same lock, and it cannot be taken twice by one thread.
    const std::thread::id main = std::this_thread::get_id();
    std::lock_guard<std::mutex> hold(packets.lock);
    EXPECT_EQ(packets.readers.size(), static_cast<size_t>(kCells));
    int32_t elsewhere = 0;
    for (const auto& [id, readers] : packets.readers) {
      EXPECT_EQ(readers.size(), 1u) << "row " << id << " read more than once";
      elsewhere += readers.front() != main ? 1 : 0;
    }
    EXPECT_EQ(elsewhere, kCells - BrowserPaneFilterBuilder::kAhead) << "the first batch alone is found here";
  }
  const FilterCategory* keywords = pane->GetFilterSet().FindCategory("keywords");
  ASSERT_NE(keywords, nullptr);
  // Rows 10, 11, 12 ... : k1 first, then k2, then k0.
  std::vector<std::pair<std::string, int32_t>> counted;
  // Taken in the order in which the set holds the values, because that order is part of what is
  // compared.
  for (const FilterValue& value : keywords->values)
    counted.emplace_back(value.text.UTF8String(), value.count);
  std::map<std::string, int32_t> rows;
  for (int32_t i = 0; i < kCells; ++i)
    ++rows["k" + std::to_string((10 + i) % 3)];
  // Values stand in the order in which they were first met. Row 10 gives 10 % 3 = 1, row 11 gives
  // 2 and row 12 gives 0, hence k1, k2, k0. Counting the batches in the order they happen to
  // finish would mix this up.
  const std::vector<std::pair<std::string, int32_t>> want{{"k1", rows["k1"]}, {"k2", rows["k2"]}, {"k0", rows["k0"]}};
  EXPECT_EQ(counted, want);
  EXPECT_EQ(pane->GetFilterSet().RecordedNodeCount(), kCells);
  ExpectEveryCellTestedAndLetGo(metadata);
  KelvraCore::SetNodeStore(&store);
}

/// A store that gives its rows' packets as stored, many at a time, noting
/// the thread that read each row; row n's packet holds the keyword
/// "k" + n % 3 and the camera model "M" + n % 2.
class StoredPacketStore : public KelvraCore::test::MemoryStore {
public:
  static std::string PacketOf(uint32_t id) {
    // A small packet with one camera model and one keyword. The model is an attribute and the
    // keyword an item in a bag, so finding both without a tree covers the two forms.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" tiff:Model=\"M" +
           std::to_string(id % 2) + "\"><dc:subject><rdf:Bag><rdf:li>k" + std::to_string(id % 3) +
           "</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
  }
  // The answer true says that this store can hand out the stored texts. The builder then need not
  // ask for parsed metadata.
  bool LoadXMPPackets(const CString&, const std::vector<uint32_t>& ids,
                      std::vector<std::pair<uint32_t, std::string>>& out) override {
    std::lock_guard<std::mutex> hold(lock);
    for (uint32_t id : ids) {
      out.emplace_back(id, PacketOf(id));
      readers[id].push_back(std::this_thread::get_id());
    }
    return true;
  }
  void LoadXMPs(const CString&, const std::vector<uint32_t>& ids,
                std::vector<std::pair<uint32_t, boost::shared_ptr<KelvraCore::Metadata>>>& out) override {
    std::lock_guard<std::mutex> hold(lock);
    for (uint32_t id : ids) {
      const std::string packet = PacketOf(id);
      out.emplace_back(id, boost::make_shared<KelvraCore::Metadata>(packet.data(), packet.size()));
      // Counts packets that were parsed into a tree for a batch. The test expects none.
      ++parsed;
    }
  }
  boost::shared_ptr<KelvraCore::Metadata> LoadXMP(const CString& extension, uint32_t id) override {
    MemoryStore::LoadXMP(extension, id);
    const std::string packet = PacketOf(id);
    return boost::make_shared<KelvraCore::Metadata>(packet.data(), packet.size());
  }
  std::mutex lock;
  std::map<uint32_t, std::vector<std::thread::id>> readers;
  int parsed = 0;
};

// The cells, those of the first batch too, have their values found from
// their stored packets without the packets' trees: the counts, order and
// shown texts are those of the trees, each row is read once, and none of
// the metadata stays loaded.
TEST_F(Order, TheFilterBuilderFindsTheValuesAheadFromTheStoredPacketsWithoutTheirTrees) {
  StoredPacketStore packets;
  KelvraCore::SetNodeStore(&packets);
  const auto metadata = LoadStoredCells(kCells);
  ASSERT_NO_FATAL_FAILURE(BuildFilterValues(kCells, true));
  {
    std::lock_guard<std::mutex> hold(packets.lock);
    // The first batch too, read on this thread while the ones after it
    // are read on their own.
    EXPECT_EQ(packets.readers.size(), static_cast<size_t>(kCells)) << "every row is read as stored";
    for (const auto& [id, readers] : packets.readers)
      EXPECT_EQ(readers.size(), 1u) << "row " << id << " read more than once";
    // Together with one reader per row this shows that the values came from the texts: the rows
    // were read, but no batch was asked for as trees.
    EXPECT_EQ(packets.parsed, 0) << "no packet is parsed whole";
  }
  // Compares the shown texts and not the raw values, since making a shown text is the step that
  // may still need a row's metadata. A missing category gives an empty list, so the comparison
  // fails and does not crash.
  const auto counts = [&](const char* name) {
    std::vector<std::pair<std::string, int32_t>> counted;
    if (const FilterCategory* category = pane->GetFilterSet().FindCategory(name))
      for (const FilterValue& value : category->values)
        counted.emplace_back(value.DisplayText().UTF8String(), value.count);
    return counted;
  };
  std::map<std::string, int32_t> rows;
  for (int32_t i = 0; i < kCells; ++i) {
    ++rows["k" + std::to_string((10 + i) % 3)];
    ++rows["M" + std::to_string((10 + i) % 2)];
  }
  const std::vector<std::pair<std::string, int32_t>> keywords{
      {"k1", rows["k1"]}, {"k2", rows["k2"]}, {"k0", rows["k0"]}};
  EXPECT_EQ(counts("keywords"), keywords);
  // Row 10 is even and is the first, so M0 comes before M1.
  const std::vector<std::pair<std::string, int32_t>> models{{"M0", rows["M0"]}, {"M1", rows["M1"]}};
  EXPECT_EQ(counts("model"), models);
  EXPECT_EQ(pane->GetFilterSet().RecordedNodeCount(), kCells);
  EXPECT_LE(packets.xmpLoads, 2) << "a row is read alone only for a shown text not made yet";
  ExpectEveryCellTestedAndLetGo(metadata);
  KelvraCore::SetNodeStore(&store);
}

TEST_F(Order, ClearingTheFilterClearsEveryChoiceAndRebuildsOnlyWhenOneWasMade) {
  Load(*pane, Items({"a.jpg", "b.jpg"}));
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  FilterSet& filter = *adapter.GetFilter();
  // Adds a category by hand, with the given values checked or not, so the test needs no files with
  // such metadata.
  const auto category = [&](const char* name, std::vector<std::pair<const char*, bool>> values) {
    FilterCategory c;
    c.name = CString(name);
    // The method gives the index of the value, adding it first if it is missing, and the index
    // then leads to the entry whose flag is set.
    for (const auto& [text, checked] : values)
      c.values[c.FindOrAddValue(CString(text))].checked = checked;
    filter.Categories().push_back(c);
  };
  category("Ratings", {{"1", false}, {"3", true}});
  category("Keywords", {{"sea", true}});
  const int installed = host.filterSetsInstalled;
  // The answer tells whether there was a choice to clear. Two categories hold one, so clearing the
  // first alone would not be enough.
  EXPECT_TRUE(adapter.ClearFilter());
  for (const FilterCategory& category : filter.Categories())
    for (const FilterValue& value : category.values)
      EXPECT_FALSE(value.checked) << category.name.UTF8String() << " " << value.text.UTF8String();
  EXPECT_GT(host.filterSetsInstalled, installed) << "the Filter panel's list gets the set";
  EXPECT_EQ(pane->GetShownCellCount(), 2);
  const int after = host.filterSetsInstalled;
  EXPECT_FALSE(adapter.ClearFilter()) << "nothing chosen: nothing to clear";
  EXPECT_EQ(host.filterSetsInstalled, after) << "and no rebuild";
  filter.Categories().clear();
}

TEST_F(Order, NeighboursOfANode) {
  const BrowserNodeRef a = Item("a.jpg"), b = Item("b.jpg"), c = Item("c.jpg");
  Load(*pane, {a, b, c});
  // The second argument is the direction, true for forward, and the third allows going round.
  // Without that, going forward from the last cell gives the one before it, while going back from
  // the first gives the first itself.
  EXPECT_EQ(pane->GetNeighbourNode(c, true, false), b) << "past the end: the one before the last";
  EXPECT_EQ(pane->GetNeighbourNode(c, true, true), a);
  EXPECT_EQ(pane->GetNeighbourNode(a, false, false), a);
  EXPECT_EQ(pane->GetNeighbourNode(a, false, true), c);
  EXPECT_EQ(pane->GetNeighbourNode(a, true, false), b);
  EXPECT_FALSE(pane->GetNeighbourNode(BrowserNodeRef(), true, true));
  OrderHost soloHost;
  std::unique_ptr<BrowserPane> solo = MakePane(soloHost);
  Load(*solo, {a});
  // A single cell is its own neighbour in all four combinations, so callers do not get null for a
  // node that the pane holds.
  for (const bool forward : {true, false})
    for (const bool wrap : {true, false})
      EXPECT_EQ(solo->GetNeighbourNode(a, forward, wrap), a);
}

// The adapter's selection and stack queries ---------------------------------------------------

TEST(AdapterQueries, TheNodeToSelectAfterARemovalFillsTheGapOrFollowsTheSelection) {
  // Tells which cell to select once the selected ones are removed. Positions are those before the
  // removal. An unselected cell between the selected ones is taken first, then the one after them,
  // then the one before; -1 means that there is none to choose.
  struct Case {
    std::vector<bool> selected;
    long chosen;
  } cases[] = {
      {{false, false, true, false, true, false}, 3},  // 2 and 4: the gap
      {{false, false, true, true, true, false}, 5},   // 2 to 4: the one after
      {{false, false, true, true, true}, 1},          // 2 to 4, 4 the last: the one before
      {{true, true}, -1},                             // everything
      {{false, false}, -1},                           // nothing selected
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassicBrowserNodeAdapter::ChooseAfterRemoval(c.selected), c.chosen);
}

TEST_F(Order, AnAddedNodeCellComesLastAndIsSelectedOnlyWhenAsked) {
  Load(*pane, Items({"a.jpg", "b.jpg"}));
  auto& adapter = pane->GetAdapter();
  const BrowserNodeRef extra = Item("x.jpg");
  // The second argument asks for selection. The cell goes behind the others, and the count rises
  // by one.
  ASSERT_TRUE(adapter.AddNodeCell(extra, false));
  ASSERT_EQ(pane->GetShownCellCount(), 3);
  EXPECT_EQ(pane->GetShownCell(2)->GetNode(), extra);
  EXPECT_FALSE(pane->GetShownCell(2)->IsSelected());
  EXPECT_FALSE(adapter.AddNodeCell(BrowserNodeRef(), false)) << "no node, no cell";
  EXPECT_EQ(pane->GetShownCellCount(), 3);
}

TEST_F(Order, StackStateGroupsAndRevealFollowTheStacksOfTheSelection) {
  const std::vector<std::string> names = MemberNames(3);
  // Behind the collapsed stack of three come two loose cells, so the shown positions are the top
  // at 0, y at 1 and z at 2.
  host.stored = CollapsedStack(names);
  std::vector<BrowserNodeRef> nodes = Items(names);
  nodes.push_back(Item("y.jpg"));
  nodes.push_back(Item("z.jpg"));
  Load(*pane, nodes);
  ASSERT_EQ(pane->GetShownCellCount(), 3) << "the collapsed top, y and z";
  auto& adapter = pane->GetAdapter();
  BrowserCell* top = pane->GetShownCell(0);

  Select({1, 2});
  pane->MarkSelectionDirty();
  EXPECT_EQ(adapter.ComputeSelectionStackState(), 0x01u) << "two loose items";

  // Groups: the whole stack as one entry only with its flag set.
  top->SetSelected(true);
  pane->GetShownCell(2)->SetSelected(false);
  for (const bool whole : {true, false}) {
    // With the flag the stack's entry holds its three members, without it the top alone. y makes
    // the second group in both rounds.
    top->SetWholeStackSelected(whole);
    std::list<KelvraCore::NodeList> groups;
    adapter.GetSelectionGroups(groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.front().size(), whole ? 3u : 1u);
    EXPECT_EQ(groups.back().size(), 1u);
  }

  // A hidden member is selected later; revealing it opens the stack.
  const BrowserNodeRef member = pane->GetHiddenCell(0)->GetNode();
  // The answer is false because the cell is hidden and cannot be selected now. The request is
  // remembered, which is why the reveal that follows selects the node although its own argument
  // does not ask for it.
  EXPECT_FALSE(adapter.AddNodeToSelection(member));
  EXPECT_TRUE(adapter.RevealNode(member, false, false));
  EXPECT_EQ(pane->Reveal().GetScrollTargetNode(), member);
  EXPECT_TRUE(pane->Reveal().GetScrollTargetSelects()) << "the pending focus asks for selection";
  ASSERT_EQ(pane->GetShownCellCount(), 5) << "the stack is open";

  // One member of the open stack that is not its top.
  for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
    pane->GetShownCell(i)->SetSelected(false);
  long index = -1;
  ASSERT_NE(pane->FindShownCell(member, &index), nullptr);
  pane->GetShownCell(index)->SetSelected(true);
  pane->MarkSelectionDirty();
  EXPECT_EQ(adapter.ComputeSelectionStackState(), 0x02u | 0x04u | 0x80u);

  // At either end these two give null and do not go round, unlike GetNeighbourNode with wrapping.
  EXPECT_TRUE(adapter.GetNextNode(pane->GetShownCell(4)->GetNode()) == nullptr) << "no wrap";
  EXPECT_TRUE(adapter.GetPreviousNode(pane->GetShownCell(0)->GetNode()) == nullptr);
  // One node is not enough to be in the same stack as another, even though it is a member of one.
  EXPECT_FALSE(adapter.AreInSameStack({member}));
}

TEST_F(Order, TheWindowsCommandsAndValuesReachThePane) {
  Load(*pane, Items({"a.jpg", "b.jpg", "c.jpg"}));
  auto& adapter = pane->GetAdapter();
  Tarvo::CCommandMessage invert(Tarvo::CObjID("InvertSelection"));
  EXPECT_TRUE(adapter.HandleCommand(invert));
  EXPECT_EQ(pane->GetSelectedNodes(true).size(), 3u) << "nothing selected: all";
  // Two of three are selected now. Inverting must leave exactly the one that was not, which shows
  // that the selection is replaced and not added to.
  pane->GetShownCell(1)->SetSelected(false);
  pane->MarkSelectionDirty();
  adapter.HandleCommand(invert);
  ASSERT_EQ(pane->GetSelectedNodes(true).size(), 1u);
  EXPECT_EQ(pane->GetSelectedNodes(true).front(), pane->GetShownCell(1)->GetNode());

  // Labelled: a metadata object and a label; c has a label but no metadata.
  // The field texts read labels through the node getters (the tear-down's
  // shutdown removes them).
  KelvraCore::InstallNodeGetters(true);
  // Gives a cell a label and, if asked, a metadata object, then reads the label back the way the
  // pane does. If that fails, the selection commands below would have nothing to go by.
  auto label = [&](long i, const char* text, bool metadata) {
    const BrowserNodeRef node = pane->GetShownCell(i)->GetNode();
    node->GetInfoset(KelvraCore::kQuickMetadataInfoset);
    node->GetInfoset(KelvraCore::kMetadataInfoset);
    auto element = node->GetCacheElement();
    // Both infosets are marked good, so that the label is answered from what is set here and no
    // read from the file is needed.
    for (int32_t kind : {KelvraCore::kQuickMetadataInfoset, KelvraCore::kMetadataInfoset})
      element->SetInfosetStatus(kind, Tarvo::CString(), Tarvo::CString(),
                                KelvraCore::InfosetStatus(Tarvo::CString("s"), KelvraCore::kStatusGood, 0));
    element->GetQuickMetadataInfoset()->SetLabel(Tarvo::CString(text));
    if (metadata)
      element->GetMetadataInfoset()->SetMetadata(boost::make_shared<KelvraCore::Metadata>());
    Tarvo::CString read;
    ASSERT_TRUE(node->GetLabel(&read, KelvraCore::CallbackRef()));
    ASSERT_EQ(read.UTF8String(), text);
  };
  label(0, "Select", true);
  label(2, "Second", false);
  auto selectedNames = [&] {
    std::vector<std::string> names;
    for (const auto& node : pane->GetSelectedNodes(true))
      names.push_back(node->GetName().UTF8String());
    std::sort(names.begin(), names.end());
    return names;
  };
  Tarvo::CCommandMessage labelled(Tarvo::CObjID("SelectLabeled"));
  EXPECT_TRUE(adapter.HandleCommand(labelled));
  // c has a label but no metadata and does not count as labelled. It turns up among the unlabelled
  // ones below, so the two commands divide the three files between them.
  EXPECT_EQ(selectedNames(), std::vector<std::string>{"a.jpg"});
  Tarvo::CCommandMessage unlabelled(Tarvo::CObjID("SelectUnlabeled"));
  EXPECT_TRUE(adapter.HandleCommand(unlabelled));
  EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b.jpg", "c.jpg"}));

  // The slider rounds its value; grid lock comes back on after the step.
  pane->Layout().SetGridLock(true);
  // 151.5 is rounded to 152. With the grid locked the size would be bound to the grid, so the lock
  // is lifted for the step and must be on again afterwards.
  Tarvo::CValMsg<Tarvo::CNumber> slide(nullptr, Tarvo::CObjID("Kelvra/BrowserWindow/Slider"), 6,
                                       Tarvo::CNumber(151.5), Tarvo::CNumber(100),
                                       Tarvo::CNumber(100));
  EXPECT_TRUE(adapter.HandleValue(slide));
  EXPECT_EQ(pane->GetThumbnailSize(), 152);
  EXPECT_TRUE(pane->Layout().IsGridLocked());

  Tarvo::CMenuMessage unknown(Tarvo::CItemID("NoSuchItem"), nullptr, false);
  EXPECT_FALSE(adapter.UpdateMenuItem(unknown));
}

// The window's thumbnail-size slider, its smallest and largest buttons and
// a workspace's size reach the pane through the adapter: the range is the
// view mode's, and a size or the thumbnails-only flag set there is the
// pane's.
TEST_F(Order, TheAdapterGivesThePanesThumbnailSizeRangeAndSetsItsSize) {
  BrowserNodeAdapter& adapter = pane->GetAdapter();
  for (const int32_t mode : {BrowserPane::kThumbnailView, BrowserPane::kDetailsView, BrowserPane::kListView}) {
    pane->Layout().SetViewMode(mode);
    // The two pairs start with different values, so a call that does not write its results cannot
    // make them look equal.
    int32_t minimum = -1, maximum = -1, paneMinimum = 0, paneMaximum = 0;
    adapter.GetThumbnailSizeRange(minimum, maximum);
    PaneLayout::GetThumbnailSizeRange(mode, paneMinimum, paneMaximum);
    EXPECT_EQ(minimum, paneMinimum) << mode;
    EXPECT_EQ(maximum, paneMaximum) << mode;
    EXPECT_LT(minimum, maximum) << mode;
    // A size a third of the way into the range of this mode, so that it is valid in each mode and
    // needs no correction to fit.
    const int32_t size = minimum + (maximum - minimum) / 3;
    adapter.SetThumbnailSize(size, false);
    EXPECT_EQ(pane->GetThumbnailSize(), size) << mode;
    EXPECT_EQ(adapter.GetThumbnailSize(), size) << mode;
  }
  adapter.SetThumbnailsOnly(true);
  EXPECT_TRUE(pane->Layout().IsThumbnailsOnly());
  adapter.SetThumbnailsOnly(false);
  EXPECT_FALSE(pane->Layout().IsThumbnailsOnly());
}

TEST_F(Order, GridLockInAnotherViewSwitchesTheWindowToThumbnailsFirst) {
  // Notes the requested modes and does not carry them out. The pane therefore stays in the view it
  // was given, and the request is all that is seen.
  struct ViewHost : OrderHost {
    void SetViewMode(int32_t mode) override { modes.push_back(mode); }
    std::vector<int32_t> modes;
  } viewHost;
  auto p = MakePane(viewHost);
  for (const int32_t mode : {BrowserPane::kListView, BrowserPane::kCompactView}) {
    viewHost.modes.clear();
    p->Layout().SetViewMode(mode);
    p->GetAdapter().SetGridLock(true);
    EXPECT_EQ(viewHost.modes, std::vector<int32_t>{BrowserPane::kThumbnailView}) << mode;
  }
  viewHost.modes.clear();
  // In the thumbnails there is nothing to switch, so the window must not be asked again.
  p->Layout().SetViewMode(BrowserPane::kThumbnailView);
  p->GetAdapter().SetGridLock(true);
  EXPECT_TRUE(viewHost.modes.empty());
}

} // namespace

// Reorder drops ---------------------------------------------------------------------------

namespace {
// Like CollapsedStack, but for several stacks, each open or closed. They are numbered from 1 in
// the order given. The names go in unescaped here too.
std::string DirinfoWithStacks(const std::vector<std::pair<bool, std::vector<std::string>>>& stacks) {
  std::string text = kDirinfoHeader;
  for (const auto& [expanded, members] : stacks) {
    text += std::string("\n<stack version='1' expanded='") + (expanded ? "true" : "false") +
            "' framerate='25.0' onionskin='0' >\n<files>";
    for (const std::string& m : members)
      text += "\n\t<item key='" + m + "00000000000000' />";
    text += "\n</files>\n</stack>";
  }
  return text + "\n</dirinfo>\n";
}
// Copies the events into a vector of strings so that they can be compared with a list of names in
// one step.
std::vector<std::string> LastDropEvents(const BrowserPane& p) {
  return std::vector<std::string>(p.Drags().GetLastDropEvents().begin(),
                                  p.Drags().GetLastDropEvents().end());
}
} // namespace

TEST_F(Order, AReorderBetweenLooseCellsMakesTheOrderManualAndSavesIt) {
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg")});
  Select({2});
  // Marks the drag as started in this pane. The drop then moves the pane's own cells and does not
  // bring files in.
  pane->Drags().SetDragFromHere(true);
  // The dragged cells go in front of this one, so c comes to stand before a.
  pane->Drags().SetInsertionTarget(pane->GetShownCell(0));
  Tarvo::CDrop drop;
  pane->DragDrop(&drop);
  EXPECT_EQ(Shown(*pane), (ShownNames{"c.jpg", "a.jpg", "b.jpg"}));
  // The pane was sorted by name, under which c could not stay in front. The drop therefore changes
  // the criterion to the manual order, or the next sort would undo it.
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), "user");
  EXPECT_EQ(LastDropEvents(*pane), (ShownNames{"CellSort"}));
  const size_t c = host.stored.find("c.jpg"), a = host.stored.find("a.jpg");
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(c, a) << "the new order is the folder's";
  // Read back by a new pane of the folder.
  OrderHost again;
  again.current = host.current;
  again.stored = host.stored;
  auto other = MakePane(again);
  // The criterion is chosen before the files arrive, as for a folder that is opened in manual
  // order. The files come in name order, so the result can only be from the document.
  other->Sorting().SetSortCriterionByKey(CString("user"), false, false);
  Load(*other, {Item("a.jpg"), Item("b.jpg"), Item("c.jpg")});
  EXPECT_EQ(Shown(*other), (ShownNames{"c.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(Order, ACellDroppedInsideAnExpandedStackJoinsItAndTheSortStays) {
  host.stored = DirinfoWithStacks({{true, {"s1.jpg", "s2.jpg"}}});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("s1.jpg"), Item("s2.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "s1.jpg", "s2.jpg"}));
  // Kept to show that the criterion is the same afterwards. The order inside a stack is the
  // stack's own, so joining it does not need the manual order.
  const std::string key = pane->Sorting().GetSortCriterion().key.UTF8String();
  BrowserCell* a = pane->GetShownCell(0);
  Select({0});
  pane->Drags().SetDragFromHere(true);
  // Cell 3 is s2, so a lands between the two members and not at the edge, where it would stay
  // loose.
  pane->Drags().SetInsertionTarget(pane->GetShownCell(3));
  Tarvo::CDrop drop;
  pane->DragDrop(&drop);
  EXPECT_EQ(a->GetStackNumber(), pane->GetShownCell(1)->GetStackNumber());
  EXPECT_GT(a->GetStackNumber(), 0);
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), key);
  EXPECT_EQ(LastDropEvents(*pane), (ShownNames{"CellEnterStack"}));
}

TEST_F(Order, AWholeSelectedCollapsedStackMovesTogether) {
  host.stored = CollapsedStack({"m1.jpg", "m2.jpg", "m3.jpg"});
  Load(*pane, {Item("a.jpg"), Item("b.jpg"), Item("m1.jpg"), Item("m2.jpg"), Item("m3.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "b.jpg", "m1.jpg"}));
  BrowserCell* top = pane->GetShownCell(2);
  Select({2});
  // Without this flag only the top would be dragged, and moving it would take it away from its
  // members.
  top->SetWholeStackSelected(true);
  pane->Drags().SetDragFromHere(true);
  pane->Drags().SetInsertionTarget(pane->GetShownCell(0));
  Tarvo::CDrop drop;
  pane->DragDrop(&drop);
  // The two loose cells keep their order behind the stack. This is a new order of the folder's
  // cells, not a change inside the stack.
  EXPECT_EQ(Shown(*pane), (ShownNames{"m1.jpg", "a.jpg", "b.jpg"}));
  EXPECT_EQ(Hidden(*pane), (ShownNames{"m2.jpg", "m3.jpg"})) << "the members stay hidden behind it";
  EXPECT_TRUE(top->IsCollapsedStackTop());
  EXPECT_EQ(LastDropEvents(*pane), (ShownNames{"StackSort"}));
}

TEST_F(Order, CellsDroppedOnACollapsedTopJoinItAndAStackLeftWithOneMemberDissolves) {
  host.stored = DirinfoWithStacks({{false, {"x1.jpg", "x2.jpg"}}, {true, {"y1.jpg", "y2.jpg"}}});
  Load(*pane, {Item("a.jpg"), Item("x1.jpg"), Item("x2.jpg"), Item("y1.jpg"), Item("y2.jpg")});
  ASSERT_EQ(Shown(*pane), (ShownNames{"a.jpg", "x1.jpg", "y1.jpg", "y2.jpg"}));
  BrowserCell* top = pane->GetShownCell(1);
  BrowserCell* a = pane->GetShownCell(0);
  BrowserCell* y1 = pane->GetShownCell(2);
  BrowserCell* y2 = pane->GetShownCell(3);
  ASSERT_TRUE(top->IsCollapsedStackTop());
  // Selects the loose a and y1, the top of the open stack, so that one cell joins from outside and
  // another has to leave its own stack first.
  Select({0, 2});
  // The drag names this pane as its source. The drop is accepted into the collapsed stack only for
  // such a drag, as the last check shows with another pane.
  KelvraCore::NodeDrag drag(pane.get(), Tarvo::CFlags<unsigned long>(0));
  Tarvo::CDrop drop(&drag, Tarvo::CMouseState());
  pane->Drags().SetDragFromHere(true);
  // Cell 1 is x1, the collapsed top. Dropping on a cell is different from dropping between cells,
  // which SetInsertionTarget is for.
  pane->Drags().SetDropCellIndex(1);
  pane->DragDrop(&drop);
  EXPECT_EQ(Shown(*pane), (ShownNames{"x1.jpg", "y2.jpg"}));
  EXPECT_EQ(a->GetStackNumber(), top->GetStackNumber());
  EXPECT_EQ(y1->GetStackNumber(), top->GetStackNumber());
  // A member of a collapsed stack other than its top belongs in the hidden block, so a leaves the
  // shown cells when it joins.
  EXPECT_FALSE(a->IsInShownList());
  EXPECT_EQ(y2->GetStackNumber(), 0) << "its stack kept one member and dissolved";
  EXPECT_EQ(LastDropEvents(*pane), (ShownNames{"EnterCollapsedStack"}));
  // a stood in front of the top and is now hidden, so the top has moved from 1 to 0. The stored
  // index has to follow it, or it would point at y2.
  EXPECT_EQ(pane->Drags().GetDropCellIndex(), 0);
  // A drag from another pane does not join the stack.
  OrderHost otherHost;
  auto other = MakePane(otherHost);
  // The same drop on the same top, but from a pane that holds none of these cells. It is refused,
  // which leaves the caller to handle it in another way.
  KelvraCore::NodeDrag foreign(other.get(), Tarvo::CFlags<unsigned long>(0));
  Tarvo::CDrop fromElsewhere(&foreign, Tarvo::CMouseState());
  EXPECT_FALSE(pane->Drags().DropIntoCollapsedStack(top, fromElsewhere));
}
