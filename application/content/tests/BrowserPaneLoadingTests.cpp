// Batched loading of the content pane with real nodes: immediate flushes
// that double the batch size, the pending-changes timer on the manual
// clock, a finished load, adds cancelled by removes or ignored, a click
// that holds every flush, a large first batch whose first screen is drawn
// before the rest is made; a cell that reads label and rating once per
// metadata change; and a pane whose items and pictures come from the
// source its host hands it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ContentSource.h"
#include "application/content/PaneInlineRename.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneReveal.h"
#include "application/content/PaneSorting.h"
#include "application/filter/FilterSet.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CRegion.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;

namespace {

// Drives a BrowserPane over nodes of real files while a manual clock stands in for time. Tests
// queue changes with AddItems, then let them through by queue length, FinishLoading or a clock
// step, and compare the cells shown. The Loading fixture owns the clock, host, drawing context and
// pane; Typing adds preferences and six named files, and Sourced swaps in a host with its own
// content source. Nothing timed happens until a test advances the clock, so the size of each step
// matters.
struct LoadingListener : Tarvo::CMessenger {};

/// Counts the Preview panel player's toggles and the windows' folder checks.
struct LoadingHost : NoWindowPaneHost {
  bool TogglePreviewPlayer() override {
    ++toggles;
    return true;
  }
  int toggles = 0;
  void RevalidateWindows() override { ++revalidations; }
  int revalidations = 0;
  // Panes hold a pointer to this host, so the flag affects all panes made with it. Tests that
  // build several panes put it back to false before each one.
  bool IsFiltering() override { return filtering; }
  bool filtering = false;
};

class Loading : public KelvraCore::test::NodeTest {
protected:
  // GoogleTest calls this once for each suite, so Typing and Sourced, which inherit it, run it as
  // well.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  // The base fixture is set up first because Node() makes files through it, and the context is
  // activated before a pane is built on it.
  void SetUp() override {
    NodeTest::SetUp();
    context.Activate();
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
    pane->SetCellSize(CPointL(49, 39), true, true);
  }
  void TearDown() override {
    // The pane goes before the base fixture, so its cells and their nodes are gone when the node
    // support is torn down.
    pane.reset();
    NodeTest::TearDown();
  }
  // n adds of new files' nodes.
  BrowserItemChanges Adds(int n, const char* prefix = "f") {
    // Adds(3) queues f0.jpg, f1.jpg and f2.jpg. A second call with the same prefix names the same
    // files again, so tests that want new cells pass another prefix.
    BrowserItemChanges changes;
    for (int i = 0; i < n; ++i)
      changes.push_back({BrowserItemChange::kAdd, Node(std::string(prefix) + std::to_string(i))});
    return changes;
  }
  // Asking twice for one name gives the same node, and tests compare nodes on that basis.
  BrowserNodeRef Node(const std::string& name) {
    return KelvraCore::KelvraNode::GetNode(Tarvo::CString(File(name + ".jpg").c_str()));
  }

  // Members are built in this order, and the context's initializer uses the listener and the
  // image, so both must stay declared above it. The pane comes last because it points to the host
  // and the context.
  Tarvo::CManualClock clock;
  LoadingHost host;
  LoadingListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(Loading, LongQueuesFlushAtOnceAndShortOnesWaitForTheTimer) {
  BrowserItemChanges batch = Adds(200);
  pane->GetAdapter().AddItems(batch);
  EXPECT_TRUE(batch.empty()) << "the changes are moved out";
  EXPECT_EQ(pane->GetShownCellCount(), 200) << "200 > 128: applied at once";
  EXPECT_EQ(pane->Loading().GetBatchSize(), 256u);

  BrowserItemChanges small = Adds(100, "g");
  // The prefix "g" makes these new files; with "f" they would be duplicates of cells already shown
  // and the count would not reach 300.
  pane->AddItems(small);
  EXPECT_EQ(pane->GetShownCellCount(), 200) << "100 wait";
  EXPECT_TRUE(pane->Loading().GetPendingChangesTimer().IsTicking());
  // 1.9 s stops just short of the 2.0 s period and the next 0.2 s crosses it, so the two checks
  // bracket the moment the timer fires.
  clock.Advance(Tarvo::CSystemTime(1.9));
  EXPECT_EQ(pane->GetShownCellCount(), 200);
  clock.Advance(Tarvo::CSystemTime(0.2));
  EXPECT_EQ(pane->GetShownCellCount(), 300) << "the 2.0 s timer applied them";
  EXPECT_FALSE(pane->Loading().GetPendingChangesTimer().IsTicking());
  // The flush by queue length doubled the size from 128 to 256; the flush by the timer leaves it
  // there.
  EXPECT_EQ(pane->Loading().GetBatchSize(), 256u);
}

// Records what the pane shows at its first draw.
struct FirstDrawProbe : BrowserPane {
  using BrowserPane::BrowserPane;
  void Draw(const Tarvo::CRegion& region) override {
    // Later draws must not overwrite the record. Nodes are kept rather than cells, taken before
    // the base class draws, so the list still says what the first draw had to show after the pane
    // has grown.
    if (!drawn) {
      drawn = true;
      for (long i = 0; i < GetShownCellCount(); ++i)
        shown.push_back(GetShownCell(i)->GetNode());
    }
    BrowserPane::Draw(region);
  }
  bool drawn = false;
  std::vector<BrowserNodeRef> shown;
};

TEST_F(Loading, ALargeFirstBatchDrawsItsFirstScreenBeforeTheRestAndEndsInOrder) {
  constexpr int kCount = 1500;
  static_assert(kCount > int(PaneLoading::kFirstScreenMinimum));
  // The nodes in name order, handed over scattered.
  std::vector<BrowserNodeRef> sorted(kCount);
  BrowserItemChanges scattered;
  for (int i = 0; i < kCount; ++i) {
    // 7919 shares no factor with 1500, so n takes each value from 0 to 1499 once: 0, 419, 838,
    // 1257, 176 and so on. Another count needs a multiplier without a common factor, or some
    // entries of sorted stay null.
    const int n = (i * 7919) % kCount;
    char name[16];
    // Four digits with leading zeros make name order equal number order, so sorted[n] is the node
    // expected at place n.
    std::snprintf(name, sizeof name, "n%04d", n);
    sorted[size_t(n)] = Node(name);
    scattered.push_back({BrowserItemChange::kAdd, sorted[size_t(n)]});
  }
  // prepare runs on an empty pane in the loading phase, just before the batch is handed over.
  // firstScreenFirst says whether AddItems itself must draw a part of the batch, and cells is the
  // number shown at the end.
  struct Case {
    const char* what;
    std::function<void(FirstDrawProbe&, BrowserItemChanges&)> prepare;
    bool firstScreenFirst;
    long cells;
  };
  const Case cases[] = {
      {"a plain first batch", [](FirstDrawProbe&, BrowserItemChanges&) {}, true, kCount},
      {"a remove among the adds",
       [](FirstDrawProbe&, BrowserItemChanges& c) {
         // The first entry of the scattered list is n0000, since i = 0 gives n = 0. Removing it
         // leaves 1499 cells and moves each of the others one place forward.
         c.push_back({BrowserItemChange::kRemove, c.front().node});
       },
       false, kCount - 1},
      {"a scroll target",
       [](FirstDrawProbe& p, BrowserItemChanges& c) {
         // The last entry is n1081 (1499 * 7919 modulo 1500), far below the first screen. A pane
         // that has to scroll there makes all cells before it draws.
         p.Reveal().SetScrollTargetNode(c.back().node, true, false);
       },
       false, kCount},
      {"no load under way",
       [](FirstDrawProbe& p, BrowserItemChanges&) { p.SetLoadPhase(BrowserPane::kSettled); }, false,
       kCount},
      {"a Filter panel with nothing checked",
       [this](FirstDrawProbe&, BrowserItemChanges&) { host.filtering = true; }, true, kCount},
      // A checked value that no node has hides every cell.
      {"a Filter panel with a rating checked",
       [this](FirstDrawProbe& p, BrowserItemChanges&) {
         host.filtering = true;
         p.GetFilterSet().SetDescriptions(DefaultFilterDescriptions(), false);
         // ASSERT_TRUE returns from this lambda only. If it fails, the case goes on without the
         // filter and its later checks fail too.
         ASSERT_TRUE(p.GetFilterSet().SetChecked(Tarvo::CString("rating"), Tarvo::CString("5"), true));
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.filtering = false;
    auto* probe = new FirstDrawProbe(context, CRectL(0, 0, 400, 300), &host);
    // The pane member owns the probe; the raw pointer stays valid until the reset at the end of
    // the loop and gives access to the recorded fields.
    pane.reset(probe);
    probe->SetCellSize(CPointL(49, 39), true, true);
    probe->SetLoadPhase(BrowserPane::kLoading);
    // This draws the still empty pane and uses up the redraw that its creation left waiting.
    // Clearing the flag afterwards makes the next recorded draw the one caused by the batch; the
    // list needs no clearing because no cell was shown yet.
    context.UpdateView();
    probe->drawn = false;
    // AddItems moves the changes out, so each case works on a copy and leaves the scattered list
    // whole for the next one.
    BrowserItemChanges batch(scattered);
    c.prepare(*probe, batch);
    probe->AddItems(batch);
    // No UpdateView comes before this check: the draw must have happened inside AddItems.
    if (c.firstScreenFirst) {
      ASSERT_TRUE(probe->drawn) << "told of its first screen at once, the pane draws it";
      // 400 x 300 at 49 x 39: 8 columns and 8 rows in view, a row and a
      // column more.
      ASSERT_GE(probe->shown.size(), 64u);
      EXPECT_LT(probe->shown.size(), 200u) << "only the first screen";
      // The batch arrived scattered, yet the first screen must hold the first names in sort order.
      // Cells made in order of arrival would start n0000, n0419, n0838 and fail at index 1.
      for (size_t i = 0; i < probe->shown.size(); ++i)
        EXPECT_EQ(probe->shown[i], sorted[i]) << i;
    } else {
      // Here the draw is asked for. Had AddItems already drawn a first screen, the recorded list
      // would be shorter than the full count. With all cells hidden, no draw is expected.
      context.UpdateView();
      ASSERT_EQ(probe->drawn, c.cells > 0);
      EXPECT_EQ(long(probe->shown.size()), c.cells) << "made whole, then drawn";
    }
    ASSERT_EQ(probe->GetShownCellCount(), c.cells);
    // With the first node removed this is 1500 - 1499 = 1, so cell 0 is compared with sorted[1].
    // When nothing is shown it is 1500, but the loop below then does not run.
    const size_t skip = size_t(kCount - c.cells); // the removed first node
    for (long i = 0; i < c.cells; ++i) {
      ASSERT_EQ(probe->GetShownCell(i)->GetNode(), sorted[size_t(i) + skip]) << i;
      ASSERT_EQ(probe->GetShownCell(i)->GetCellNumber(), i) << "numbered once, in display order";
    }
    if (c.cells > 0)
      EXPECT_TRUE(probe->Sorting().IsDeferredSortActive());
    pane.reset();
  }
}

// A flush places its new cells together; the pane ends as one that placed
// them one at a time: the same cells, shown and hidden, in the same order,
// with the same ones selected.
TEST_F(Loading, AFlushPlacesItsCellsAsOneAtATimeWould) {
  auto names = [](std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
  };
  // 389 shares no factor with 600, so the list holds m0 to m599 once each, in the order m0, m389,
  // m178, m567. Six hundred names are also more than the first batch size of 128, so this list is
  // flushed by its length.
  std::vector<std::string> many;
  for (int i = 0; i < 600; ++i)
    many.push_back("m" + std::to_string((i * 389) % 600));
  // existing names are in the pane before the names in added arrive. removeFirstAdded also queues
  // a remove of the first added name; cases that leave it out get false.
  struct Case {
    const char* what;
    std::vector<std::string> existing, added;
    std::function<void(BrowserPane&)> prepare;
    bool removeFirstAdded = false;
  };
  const std::function<void(BrowserPane&)> none = [](BrowserPane&) {};
  const Case cases[] = {
      {"a scattered first batch", {}, many, none},
      {"between and around shown cells", names({"c", "g", "m"}),
       names({"z", "a", "h", "d", "c1", "n", "b", "m1"}), none},
      // Names whose sort keys tie: the addresses decide.
      {"ties of the sort key", names({"x1", "Photo 2"}),
       names({"x01", "X1", "x001", "photo 2", "Photo 02", "x1 ", "PHOTO 2"}), none},
      {"all after the shown cells", names({"a", "b"}), names({"d", "c", "e"}), none},
      {"descending", names({"k", "e"}), names({"a", "q", "f", "z", "e1"}),
       [](BrowserPane& p) {
         // Passing the pane's own criterion back changes the direction and nothing else.
         p.Sorting().SetSortCriterion(p.Sorting().GetSortCriterion(), true, false);
       }},
      {"a remove among the adds", names({"b", "n"}), names({"q", "a", "m", "c"}), none, true},
      {"every cell hidden by the Filter panel", names({"k"}), names({"d", "w", "a"}),
       [this](BrowserPane& p) {
         host.filtering = true;
         p.GetFilterSet().SetDescriptions(DefaultFilterDescriptions(), false);
         ASSERT_TRUE(
             p.GetFilterSet().SetChecked(Tarvo::CString("rating"), Tarvo::CString("5"), true));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both panes of a case come from here, so they differ only in how the added names arrive. The
    // filter flag is cleared before prepare, which may set it again. Existing names go in one by
    // one, then the shown cells at 0, 2, 4 and so on are selected: of c, g and m, that is c and m.
    // A selection that slipped to a neighbour during the flush would show up in the comparison.
    auto make = [&] {
      host.filtering = false;
      auto p = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
      p->SetCellSize(CPointL(49, 39), true, true);
      p->SetLoadPhase(BrowserPane::kLoading);
      c.prepare(*p);
      for (const std::string& name : c.existing)
        p->AddNode(Node(name));
      // Every other shown cell selected.
      for (long i = 0; i < p->GetShownCellCount(); i += 2)
        p->GetShownCell(i)->SetSelected(true);
      return p;
    };
    // This pane is the reference: one AddNode for each name, with no queue involved.
    std::unique_ptr<BrowserPane> one = make();
    for (const std::string& name : c.added)
      one->AddNode(Node(name));
    // The reference really adds the cell and takes it out again, while the other pane gets an add
    // and a remove of the same node in one queue. Both must end without that cell and with the
    // others in the same places.
    if (c.removeFirstAdded)
      if (long at = -1; BrowserCell* cell = one->FindShownCell(Node(c.added.front()), &at)) {
        cell->SetSelected(false);
        one->RemoveCellAt(cell, true, at);
      }
    pane = make();
    BrowserItemChanges changes;
    for (const std::string& name : c.added)
      changes.push_back({BrowserItemChange::kAdd, Node(name)});
    if (c.removeFirstAdded)
      changes.push_back({BrowserItemChange::kRemove, Node(c.added.front())});
    pane->AddItems(changes);
    // The short lists do not exceed the first batch size and would wait for the timer, so the
    // flush is called directly. The pending count below confirms that nothing was left out of the
    // comparison.
    pane->Loading().ProcessPendingChanges();
    ASSERT_EQ(pane->Loading().GetPendingChangeCount(), 0u);
    ASSERT_EQ(pane->GetShownCellCount(), one->GetShownCellCount());
    for (long i = 0; i < one->GetShownCellCount(); ++i) {
      ASSERT_EQ(pane->GetShownCell(i)->GetNode(), one->GetShownCell(i)->GetNode()) << i;
      EXPECT_EQ(pane->GetShownCell(i)->IsSelected(), one->GetShownCell(i)->IsSelected()) << i;
      // Cells placed together must be subscribed like cells added singly; without that they would
      // be in the right place and still miss their nodes' changes.
      EXPECT_TRUE(pane->GetShownCell(i)->IsSubscribed()) << i;
    }
    // Hidden cells have an order of their own, and the case with a rating checked puts all its
    // cells here.
    ASSERT_EQ(pane->GetHiddenCellCount(), one->GetHiddenCellCount());
    for (int32_t i = 0; i < one->GetHiddenCellCount(); ++i)
      ASSERT_EQ(pane->GetHiddenCell(i)->GetNode(), one->GetHiddenCell(i)->GetNode()) << i;
    one.reset();
    pane.reset();
  }
  host.filtering = false;
}

TEST_F(Loading, AfterAFinishedLoadOneAddAppliesAtOnce) {
  BrowserItemChanges batch = Adds(3);
  pane->AddItems(batch);
  // Three changes do not exceed the first batch size of 128, so they wait.
  EXPECT_EQ(pane->GetShownCellCount(), 0);
  pane->FinishLoading();
  EXPECT_EQ(pane->GetShownCellCount(), 3) << "finishing applies everything queued";
  // A size of 0 lets even a single change through at once, and the timer's period drops from 2.0 s
  // to 0.2 s for what still has to wait.
  EXPECT_EQ(pane->Loading().GetBatchSize(), 0u);
  EXPECT_DOUBLE_EQ(pane->Loading().GetPendingChangesTimer().Period().Seconds(), 0.2);
  BrowserItemChanges one = Adds(1, "a");
  pane->AddItems(one);
  EXPECT_EQ(pane->GetShownCellCount(), 4) << "1 > 0: applied at once";
  // The size goes from 0 to 2 and then to 4. It follows its own steps and not the queue length,
  // since three changes give 4 and not 6.
  EXPECT_EQ(pane->Loading().GetBatchSize(), 2u);
  BrowserItemChanges three = Adds(3, "b");
  pane->AddItems(three);
  EXPECT_EQ(pane->GetShownCellCount(), 7);
  EXPECT_EQ(pane->Loading().GetBatchSize(), 4u);
  // Clearing ends the quick mode of a finished load: the next content starts again with the large
  // first batch.
  pane->ClearContent();
  EXPECT_EQ(pane->Loading().GetBatchSize(), PaneLoading::kFirstBatchSize);
}

TEST_F(Loading, RemovesCancelAddsAndIgnoredAddsMakeNoCell) {
  const BrowserNodeRef a = Node("a"), b = Node("b");
  BrowserItemChanges changes{{BrowserItemChange::kAdd, a},
                             {BrowserItemChange::kRemove, a},
                             {7, b}, // unknown kinds are dropped
                             {BrowserItemChange::kAdd, b}};
  // Two requests for the same node swallow one add between them, as the later add of b shows. They
  // are made before AddItems so that they stand when the queue is applied.
  pane->Loading().IgnoreNextAdd(b);
  pane->Loading().IgnoreNextAdd(b);
  pane->AddItems(changes);
  // Of the four changes none leaves a cell: the remove cancels the add of a, kind 7 is dropped and
  // the add of b is ignored.
  pane->FinishLoading();
  EXPECT_EQ(pane->GetShownCellCount(), 0);
  EXPECT_EQ(pane->Loading().GetPendingChangeCount(), 0u);
  BrowserItemChanges again{{BrowserItemChange::kAdd, b}};
  // The finished load left the batch size at 0, so this single add is applied at once and raises
  // the size to 2. That is why the remove below has to wait for the timer.
  pane->AddItems(again);
  EXPECT_EQ(pane->Loading().GetPendingChangeCount(), 0u);
  ASSERT_EQ(pane->GetShownCellCount(), 1) << "the ignore was used up";
  EXPECT_EQ(pane->GetShownCell(0)->GetNode(), b);
  EXPECT_TRUE(pane->GetShownCell(0)->IsSubscribed());
  BrowserItemChanges gone{{BrowserItemChange::kRemove, b}};
  pane->AddItems(gone);
  clock.Advance(Tarvo::CSystemTime(0.25)); // 1 is not above 2: the 0.2 s timer
  EXPECT_EQ(pane->GetShownCellCount(), 0);
}

TEST_F(Loading, ANodeHandedOverTwiceHasOneCell) {
  // A folder's children read when the pane asks for them, then the
  // listing's notice of the same children, which comes after: in one flush,
  // and in a later one once the load is finished.
  BrowserItemChanges read = Adds(3);
  BrowserItemChanges notice{{BrowserItemChange::kAdd, Node("f2")}, {BrowserItemChange::kAdd, Node("g0")}};
  pane->AddItems(read);
  pane->AddItems(notice);
  // Five adds name four nodes, because f2 is in both lists. The repeat has to be found within one
  // queue, before f2 has a cell.
  pane->FinishLoading();
  EXPECT_EQ(pane->GetShownCellCount(), 4) << "f0, f1, f2 and g0, each once";
  BrowserItemChanges late{{BrowserItemChange::kAdd, Node("f0")}, {BrowserItemChange::kAdd, Node("g0")}};
  // Now the repeats meet cells that already exist. The clock step goes past the 0.2 s period, so
  // the result holds even if the changes wait for the timer.
  pane->AddItems(late);
  clock.Advance(Tarvo::CSystemTime(0.25));
  ASSERT_EQ(pane->GetShownCellCount(), 4);
  std::vector<std::string> names;
  for (long i = 0; i < pane->GetShownCellCount(); ++i)
    names.push_back(pane->GetShownCell(i)->GetNode()->GetName().UTF8String());
  EXPECT_EQ(names, (std::vector<std::string>{"f0.jpg", "f1.jpg", "f2.jpg", "g0.jpg"}));
  // Taken out, a node makes a cell again.
  BrowserItemChanges back{{BrowserItemChange::kRemove, Node("f1")}, {BrowserItemChange::kAdd, Node("f1")}};
  // A remove followed by an add must not cancel out the way an add followed by a remove does: the
  // old cell goes, a cell for f1 is made again, and the count stays 4.
  pane->AddItems(back);
  clock.Advance(Tarvo::CSystemTime(0.25));
  EXPECT_EQ(pane->GetShownCellCount(), 4);
  EXPECT_NE(pane->FindShownCell(Node("f1")), nullptr);
}

// A click that queues a long batch while it is tracked.
class ClickingPane : public BrowserPane {
public:
  using BrowserPane::BrowserPane;
  // ClickContent calls this while it tracks the click. The 300 changes exceed the first batch size
  // and would be applied at once outside a click; the fields record what the pane did with them so
  // that the test can check it afterwards.
  void Click(const Tarvo::CMouseClick&) override {
    held = IsInClickContent();
    AddItems(during);
    shownDuring = GetShownCellCount();
  }
  BrowserItemChanges during;
  bool held = false;
  // -1 tells a click that never arrived from one that saw no cells.
  int32_t shownDuring = -1;
};

TEST_F(Loading, AClickInProgressHoldsEveryFlush) {
  pane.reset();
  auto clicking = std::make_unique<ClickingPane>(context, CRectL(0, 0, 400, 300), &host);
  clicking->SetCellSize(CPointL(49, 39), true, true);
  clicking->during = Adds(300);
  clicking->ClickContent(Tarvo::CMouseClick(CPointL(390, 290), Tarvo::CKeyboardMod(),
                                            Tarvo::CSystemTime(1), Tarvo::kID_PrimaryButton.ID(),
                                            Tarvo::kMsg_MouseDown.ID()));
  EXPECT_TRUE(clicking->held);
  EXPECT_EQ(clicking->shownDuring, 0) << "nothing applied while the click is tracked";
  EXPECT_FALSE(clicking->IsInClickContent());
  // The changes stay queued when the click ends: returning from ClickContent does not flush them,
  // the timer does.
  EXPECT_EQ(clicking->Loading().GetPendingChangeCount(), 300u);
  clock.Advance(Tarvo::CSystemTime(2.1));
  EXPECT_EQ(clicking->GetShownCellCount(), 300) << "the timer applies them after the click";
}

TEST_F(Loading, CellsReadLabelAndRatingOncePerMetadataChange) {
  BrowserItemChanges one{{BrowserItemChange::kAdd, Node("rated")}};
  pane->AddItems(one);
  pane->FinishLoading();
  BrowserCell* cell = pane->GetShownCell(0);
  ASSERT_NE(cell, nullptr);
  cell->EnsureLabelAndRating();
  // Whether the metadata counts as loaded depends on what the test nodes can answer, so the value
  // is noted instead of assumed. The check is that reading the rating does not change it.
  const bool loaded = cell->AreLabelAndRatingLoaded();
  cell->GetRating();
  EXPECT_EQ(cell->AreLabelAndRatingLoaded(), loaded);
  // A quick-metadata change forgets them and queues the cell's refresh.
  auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated,
                                                     KelvraCore::kQuickMetadataInfoset,
                                                     boost::shared_ptr<void>());
  // The cell compares the notice's source node with its own, and the rest of the test turns on
  // that: this notice is about itself, the two later ones are about others.
  notice->SetSourceNode(cell->GetNode());
  EXPECT_TRUE(cell->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, notice)));
  EXPECT_FALSE(cell->AreLabelAndRatingLoaded());
  // One notice must queue one refresh, and for this cell's node.
  ASSERT_EQ(pane->Loading().GetPendingRefreshes().size(), 1u);
  EXPECT_EQ(pane->Loading().GetPendingRefreshes().front(), cell->GetNode());
  // A notice about another node changes nothing here.
  auto other = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated,
                                                    KelvraCore::kQuickMetadataInfoset,
                                                    boost::shared_ptr<void>());
  other->SetSourceNode(Node("other"));
  // The first notice made the cell forget its values. They are read again here to have a state
  // that a wrongly handled notice could disturb.
  cell->EnsureLabelAndRating();
  const bool before = cell->AreLabelAndRatingLoaded();
  EXPECT_TRUE(cell->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, other)));
  EXPECT_EQ(cell->AreLabelAndRatingLoaded(), before);
  // A metadata change of another node does not concern the windows. Only the move below raises the
  // count to 1.
  EXPECT_EQ(host.revalidations, 0);
  // Another node renamed or moved: the windows check their folders.
  auto moved = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeMoved, KelvraCore::kImmediateInfoset,
                                                    boost::shared_ptr<void>());
  moved->SetSourceNode(Node("moved"));
  EXPECT_TRUE(cell->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, moved)));
  EXPECT_EQ(host.revalidations, 1);
  EXPECT_EQ(cell->AreLabelAndRatingLoaded(), before);
}

// The hidden test reads the node's hidden state again once its Immediate
// infoset changes (a folder's hidden list naming it), and again for a new
// node; hidden files are not shown (the host's setting).
TEST_F(Loading, ACellHidesOnceItsNodeBecomesHidden) {
  const BrowserNodeRef seen = Node("seen"), stays = Node("stays");
  for (const BrowserNodeRef& node : {seen, stays})
    node->RequestInfoset(KelvraCore::kImmediateInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  BrowserItemChanges two{{BrowserItemChange::kAdd, seen}, {BrowserItemChange::kAdd, stays}};
  pane->AddItems(two);
  pane->FinishLoading();
  ASSERT_EQ(pane->GetShownCellCount(), 2);
  BrowserCell* cell = pane->FindShownCell(seen);
  ASSERT_NE(cell, nullptr);
  // The property is written straight into the infoset, which tells the cell nothing. The notice
  // sent after it makes the cell drop its remembered answer, so the two must stay in this order.
  seen->SetInfosetProperty(*seen->GetInfoset(KelvraCore::kImmediateInfoset), Tarvo::CString("isHidden"), true);
  auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated, KelvraCore::kImmediateInfoset,
                                                     boost::shared_ptr<void>());
  notice->SetSourceNode(seen);
  EXPECT_TRUE(cell->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, notice)));
  // The notice alone does not move the cell; rebuilding runs the hidden test over the cells again.
  pane->RebuildContent();
  EXPECT_EQ(pane->GetShownCellCount(), 1);
  EXPECT_EQ(pane->FindShownCell(seen), nullptr) << "still shown once hidden";
  // Given another node (a rename), the cell asks that one.
  BrowserCell* other = pane->FindShownCell(stays);
  ASSERT_NE(other, nullptr);
  // This cell has already answered "not hidden" for its old node. Taking on a hidden node must
  // discard that answer, or the rebuild would keep showing it.
  pane->ReplaceCellNode(*other, seen);
  pane->RebuildContent();
  EXPECT_EQ(pane->GetShownCellCount(), 0) << "the new node is hidden";
}

} // namespace

namespace {

TEST_F(Loading, BadgesNotKnownYetAreAbsentAndNodelessCellsHaveNone) {
  BrowserItemChanges one{{BrowserItemChange::kAdd, Node("plain")}};
  pane->AddItems(one);
  pane->FinishLoading();
  BrowserCell* cell = pane->GetShownCell(0);
  ASSERT_NE(cell, nullptr);
  // The test handler fills no item or quick-metadata infoset: no answer yet.
  EXPECT_TRUE(cell->GetBadgeIcons().empty());
  // A cell may have a null node, so the badge and raw-settings questions have to be answered
  // without one.
  BrowserCell* nodeless = pane->AddCell(BrowserNodeRef(), true);
  EXPECT_TRUE(nodeless->GetBadgeIcons().empty());
  EXPECT_FALSE(nodeless->HasRawSettings());
}

TEST_F(Loading, ACellWhoseThumbnailIsNotMadeYetHasNoPictureToShow) {
  // So that the renderer asks for the thumbnail instead of settling for
  // error pixels it would never draw.
  BrowserItemChanges one{{BrowserItemChange::kAdd, Node("fresh")}};
  pane->AddItems(one);
  pane->FinishLoading();
  BrowserCell* cell = pane->GetShownCell(0);
  ASSERT_NE(cell, nullptr);
  boost::shared_ptr<Velmira::Pixels> pixels;
  bool draft = false, fromThumbnail = false;
  // Neither way of asking may yield a picture, and the pointer must stay null so that a caller
  // cannot mistake leftover pixels for one.
  for (bool anySize : {true, false}) {
    EXPECT_FALSE(cell->GetImagePixels(anySize, pixels, draft, fromThumbnail));
    EXPECT_FALSE(pixels);
  }
}

} // namespace

namespace {

// Type-to-select -------------------------------------------------------------------------------

class Typing : public Loading {
protected:
  // The preferences exist before the first item is added. In display order the cells are 2009
  // trip, apple, avocado, banana, cabbage and zebra; the expected results of the tests below
  // depend on that order.
  void SetUp() override {
    Loading::SetUp();
    prefs = new PPreferences("com.tovik.Kelvra.TypingTests");
    BrowserItemChanges items;
    for (const char* name : {"apple", "avocado", "banana", "cabbage", "zebra", "2009 trip"})
      items.push_back({BrowserItemChange::kAdd, Node(name)});
    pane->AddItems(items);
    pane->FinishLoading();
  }
  // The base class destroys the pane first, and the preferences end only after it. The fixture
  // does not delete the object it made with new; Terminate ends it.
  void TearDown() override {
    Loading::TearDown();
    PPreferences::Terminate();
  }
  // The call stands to the left of &&, so each character is sent even after one was refused. The
  // result is true only if the pane handled all of them.
  bool Type(const std::string& text) {
    bool handled = true;
    for (char c : text)
      handled = pane->HandleKeyboard(Tarvo::CKeyboardMessage(
                    Tarvo::kMsg_KeyChar, Tarvo::CKeyboardKey(0, static_cast<uint8_t>(c)),
                    Tarvo::CKeyboardMod(), false)) && handled;
    return handled;
  }
  // Sets the flag of each shown cell, on or off, so the earlier selection is replaced. An empty
  // name matches no file and clears the selection.
  void Select(const std::string& name) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      pane->GetShownCell(i)->SetSelected(pane->GetShownCell(i)->GetNode()->GetName().UTF8String() ==
                                         name + ".jpg");
  }
  // Joins the names in display order, not in the order of selection, so the expected strings list
  // them from first to last.
  std::string Selected() {
    std::string names;
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      if (pane->GetShownCell(i)->IsSelected())
        names += (names.empty() ? "" : ",") + pane->GetShownCell(i)->GetNode()->GetName().UTF8String();
    return names;
  }
  PPreferences* prefs = nullptr;
};

TEST_F(Typing, TypedNamesSelectByTheirStartThenByWhatTheyContain) {
  struct Case {
    const char* selected; // before typing, or "" for none
    const char* typed;
    const char* expected;
  } cases[] = {
      {"", "ab", "cabbage.jpg"},            // nothing starts with ab: contains
      {"", "av", "avocado.jpg"},            // starts with, case ignored below
      {"", "BAN", "banana.jpg"},
      {"apple", "a", "avocado.jpg"},        // one letter steps to the next one
      {"zebra", "a", "apple.jpg"},          // the next does not start with a
      {"banana", "xyz", "banana.jpg"},      // no match: the selection stays
  };
  for (const Case& c : cases) {
    Select(c.selected);
    EXPECT_TRUE(Type(c.typed));
    // The state is 1 while the typed text waits for its search, 2 once the search has run, and 0
    // when the text is forgotten. The steps of 0.11 s and 1.01 s each go just past one of these
    // delays.
    EXPECT_EQ(pane->GetTypedTextState(), 1);
    clock.Advance(Tarvo::CSystemTime(0.11));
    EXPECT_EQ(pane->GetTypedTextState(), 2) << c.typed;
    EXPECT_EQ(Selected(), c.expected) << c.typed;
    clock.Advance(Tarvo::CSystemTime(1.01));
    EXPECT_EQ(pane->GetTypedTextState(), 0) << "forgotten a second after the search";
    EXPECT_TRUE(pane->GetTypedText().IsEmpty());
  }
}

TEST_F(Typing, TheSpaceBarTogglesThePreviewPlayerForAMovieAndTypesWhileTyping) {
  const auto space = [&] {
    return pane->HandleKeyboard(Tarvo::CKeyboardMessage(
        Tarvo::kMsg_KeyDown, Tarvo::CKeyboardKey(49, ' '), Tarvo::CKeyboardMod(), false));
  };
  Select("banana");
  const BrowserNodeRef movie = pane->GetSelectedNodes(false).front();
  auto element = movie->GetCacheElement();
  // This request comes before the infoset is read from the cache element, which is then filled by
  // hand. The good status set below it lets the node answer with the media type at once.
  movie->GetInfoset(KelvraCore::kItemContentInfoset);
  auto content = element->GetItemContentInfoset();
  ASSERT_TRUE(content);
  content->SetDynamicMediaType(2);
  element->SetInfosetStatus(KelvraCore::kItemContentInfoset, Tarvo::CString(), Tarvo::CString(),
                            KelvraCore::InfosetStatus(Tarvo::CString("s"), KelvraCore::kStatusGood, 0));
  uint32_t type = 0;
  // Checks the preparation itself, so that a failure below points to the space bar and not to a
  // node that was no movie.
  ASSERT_TRUE(movie->GetDynamicMediaType(&type, KelvraCore::CallbackRef()));
  ASSERT_EQ(type, 2u);
  EXPECT_TRUE(space());
  EXPECT_EQ(host.toggles, 1) << "a movie plays or pauses in the Preview panel";
  Select("apple");
  EXPECT_TRUE(space());
  EXPECT_EQ(host.toggles, 1) << "a still goes to the full-screen preview";
  Select("banana");
  // The movie is selected again and would toggle the player, but the letter just typed means the
  // space belongs to the text. The clock is not advanced, so the typing state cannot lapse.
  EXPECT_TRUE(Type("b"));
  space();
  EXPECT_EQ(host.toggles, 1) << "while typing the space bar does not preview";
}

TEST_F(Typing, KeysTypedWhileAMenuIsTrackedOrOpenAreLeftToTheMenu) {
  const auto down = [&] {
    return pane->HandleKeyboard(Tarvo::CKeyboardMessage(
        Tarvo::kMsg_KeyDown, Tarvo::CKeyboardKey(125, 31), Tarvo::CKeyboardMod(), false));
  };
  Select("apple");
  // This flag and the popup pointer belong to the whole process, so each is put back before the
  // next part. The checks in between are EXPECTs, which carry on after a failure and so still
  // reach the lines that restore them.
  Tarvo::CProcess::gMenuTracking = true;
  EXPECT_FALSE(Type("b"));
  EXPECT_FALSE(down());
  Tarvo::CProcess::gMenuTracking = false;
  Tarvo::CMenu menu(Tarvo::CString("Popup"), Tarvo::CMenuID("test/popup"), Tarvo::CItemFlags(20));
  Tarvo::CMenu::gPopup = &menu;
  EXPECT_FALSE(Type("b"));
  EXPECT_FALSE(down());
  // The pointer refers to a local menu and has to be cleared before the menu is destroyed at the
  // end of the test.
  Tarvo::CMenu::gPopup = nullptr;
  EXPECT_TRUE(pane->GetTypedText().IsEmpty());
  EXPECT_EQ(Selected(), "apple.jpg");
  EXPECT_TRUE(Type("b")) << "with the menu gone the pane types again";
}

TEST_F(Typing, AClickOnASelectedCellActsOneDoubleClickIntervalLater) {
  const auto indexOf = [&](const std::string& name) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      if (pane->GetShownCell(i)->GetNode()->GetName().UTF8String() == name + ".jpg")
        return long(i);
    return -1L;
  };
  const long apple = indexOf("apple"), avocado = indexOf("avocado");
  ASSERT_GE(apple, 0);
  pane->GetShownCell(apple)->SetSelected(true);
  // Two cells are selected because a click on one of several has to wait: it may be the start of a
  // double-click or a drag, and the others must not be dropped yet.
  pane->GetShownCell(avocado)->SetSelected(true);
  pane->MarkSelectionDirty();
  ASSERT_NE(pane->GetRenderer(), nullptr);
  const CRectL rect = pane->GetCellRectAt(apple);
  const CRectL name = pane->GetRenderer()->GetNameRect(*pane->GetShownCell(apple), rect);
  // Clicks go straight to the apple cell with the given point and modifier keys, so the pane's own
  // handling of a press is not part of this test.
  const auto click = [&](Tarvo::CPointL at, uint32_t mods) {
    pane->GetShownCell(apple)->ClickCell(
        Tarvo::CMouseClick(at, Tarvo::CKeyboardMod(mods), Tarvo::CSystemTime(0.0), Tarvo::CObjID(),
                           Tarvo::CObjID(Tarvo::kMsg_MouseDown)),
        apple, 0, 0);
  };
  const double interval = Tarvo::CSystemTime::DoubleClick().Seconds();
  // On the picture of one of two selected cells: it is selected alone, later.
  click(Tarvo::CPointL(rect.left + rect.Width() / 2, rect.top + 4), 0);
  EXPECT_EQ(Selected(), "apple.jpg,avocado.jpg") << "not before the interval";
  clock.Advance(Tarvo::CSystemTime(interval + 0.01));
  EXPECT_EQ(Selected(), "apple.jpg");
  // On the selected name: the editor opens after the interval, not with Shift.
  ASSERT_FALSE(name.IsEmpty());
  prefs->SetShowName(true, false);
  const BrowserNodeRef node = pane->GetShownCell(apple)->GetNode();
  // Makes the file count as renamable: the item infoset is requested, the capability added and the
  // status set to good. The check after it confirms the node answers 1 at once, since the editor
  // would otherwise stay closed for the wrong reason.
  node->GetInfoset(KelvraCore::kItemInfoset);
  ASSERT_TRUE(node->GetCacheElement()->GetItemInfoset());
  node->GetCacheElement()->AddCapabilities(0x10000); // it can be renamed
  node->GetCacheElement()->SetInfosetStatus(
      KelvraCore::kItemInfoset, Tarvo::CString(), Tarvo::CString(),
      KelvraCore::InfosetStatus(Tarvo::CString("s"), KelvraCore::kStatusGood, 0));
  ASSERT_EQ(node->TestCapability(0x10000, KelvraCore::CallbackRef()), 1);
  const Tarvo::CPointL onName((name.left + name.right) / 2, (name.top + name.bottom) / 2);
  // The Shift click comes first and gets its full interval, which shows that no delayed rename was
  // left behind. The plain click after it must open the editor, but only once its own interval has
  // passed.
  click(onName, Tarvo::CKeyboardMod::kShift);
  clock.Advance(Tarvo::CSystemTime(interval + 0.01));
  EXPECT_EQ(pane->Renaming().GetRenamingCell(), nullptr);
  click(onName, 0);
  EXPECT_EQ(pane->Renaming().GetRenamingCell(), nullptr);
  clock.Advance(Tarvo::CSystemTime(interval + 0.01));
  EXPECT_EQ(pane->Renaming().GetRenamingCell(), pane->GetShownCell(apple));
  pane->Renaming().CancelInlineRename();
  // Command takes a selected cell out of the selection at once.
  pane->GetShownCell(avocado)->SetSelected(true);
  pane->MarkSelectionDirty();
  click(Tarvo::CPointL(rect.left + rect.Width() / 2, rect.top + 4), Tarvo::CKeyboardMod::kCommand);
  EXPECT_EQ(Selected(), "avocado.jpg");
}

// A press on another cell read before a waiting click's interval ends
// (a busy program reads both at once) comes after that click: a
// shift-click then selects from the clicked cell on, and stays.
TEST_F(Typing, APressElsewhereFinishesTheWaitingClickFirst) {
  const auto indexOf = [&](const std::string& name) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      if (pane->GetShownCell(i)->GetNode()->GetName().UTF8String() == name + ".jpg")
        return long(i);
    return -1L;
  };
  const long avocado = indexOf("avocado"), cabbage = indexOf("cabbage");
  ASSERT_GE(avocado, 0);
  ASSERT_GE(cabbage, 0);
  for (const char* name : {"apple", "avocado", "banana"})
    pane->GetShownCell(indexOf(name))->SetSelected(true);
  pane->MarkSelectionDirty();
  const auto centre = [&](long index) {
    const CRectL rect = pane->GetCellRectAt(index);
    // A point 4 below the top of the cell lies on the picture, not on the name, so no rename comes
    // into play.
    return Tarvo::CPointL(rect.left + rect.Width() / 2, rect.top + 4);
  };
  const auto press = [&](long index, uint32_t mods) {
    return Tarvo::CMouseClick(centre(index), Tarvo::CKeyboardMod(mods), Tarvo::CSystemTime(0.0),
                              Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID());
  };
  pane->ClickContent(press(avocado, 0));
  ASSERT_EQ(Selected(), "apple.jpg,avocado.jpg,banana.jpg") << "the click waits";
  // The press first completes the waiting click, which leaves avocado selected alone as the start
  // of the range; the range then runs to cabbage. Starting from the old selection would have kept
  // apple in it.
  pane->ClickContent(press(cabbage, Tarvo::CKeyboardMod::kShift));
  EXPECT_EQ(Selected(), "avocado.jpg,banana.jpg,cabbage.jpg");
  // Goes past the moment the first click was waiting for. Had it still been pending, it would now
  // reduce the selection to avocado.
  clock.Advance(Tarvo::CSystemTime(Tarvo::CSystemTime::DoubleClick().Seconds() + 0.01));
  EXPECT_EQ(Selected(), "avocado.jpg,banana.jpg,cabbage.jpg")
      << "the waiting click undid the shift-click";
}

TEST_F(Typing, ReturnInTheNameFieldCommitsTheNameWithoutOpeningTheItem) {
  Select("banana");
  const auto returnKey = [] {
    return Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyChar, Tarvo::CKeyboardKey(36, 13),
                                   Tarvo::CKeyboardMod(), false);
  };
  ASSERT_NE(pane->OpenEditField(CRectL(0, 0, 80, 16), Tarvo::CFont(), Tarvo::CString("banana.jpg"),
                                Tarvo::ETextAlign(0), false),
            nullptr);
  ASSERT_TRUE(pane->IsEditFieldOpen());
  // The first Return is used up by the open field. It is reported as not handled, so nothing
  // treats it as the key that opens the selected item; the second one, with the field closed, is.
  EXPECT_FALSE(pane->HandleKeyboard(returnKey())) << "the commit is no open command";
  EXPECT_FALSE(pane->IsEditFieldOpen());
  EXPECT_EQ(Selected(), "banana.jpg");
  EXPECT_TRUE(pane->HandleKeyboard(returnKey())) << "with the field closed Return opens";
}

TEST_F(Typing, TheTextGrowsWithinASecondAndStartsAnewAfterIt) {
  Type("b");
  clock.Advance(Tarvo::CSystemTime(0.11));
  EXPECT_EQ(Selected(), "banana.jpg");
  // The search ran 0.11 s after the "b" and its text is kept for another second, so this letter is
  // appended. The 2.5 s step below covers both delays, and "z" starts a new text.
  Type("a"); // within the second: "ba"
  EXPECT_EQ(pane->GetTypedText().UTF8String(), "ba");
  clock.Advance(Tarvo::CSystemTime(2.5));
  Type("z");
  EXPECT_EQ(pane->GetTypedText().UTF8String(), "z");
  // Backspace only shortens the text; a space while typing is not added.
  Type(" ");
  EXPECT_EQ(pane->GetTypedText().UTF8String(), "z");
  EXPECT_TRUE(pane->HandleKeyboard(Tarvo::CKeyboardMessage(
      Tarvo::kMsg_KeyChar, Tarvo::CKeyboardKey(0, 8), Tarvo::CKeyboardMod(), false)));
  // Backspace empties the text but does not end the typing: the state is 1, so a search is pending
  // and the text still has to time out.
  EXPECT_TRUE(pane->GetTypedText().IsEmpty());
  EXPECT_EQ(pane->GetTypedTextState(), 1);
}

TEST_F(Typing, DigitsSearchOnlyWhileTheyAreNotLabelKeys) {
  // The same key is tried under both settings. With true, plain digits are typed text; with false,
  // they set labels and leave the typed text empty.
  prefs->SetLabelCtrlKey(true, false);
  EXPECT_TRUE(Type("2"));
  EXPECT_EQ(pane->GetTypedText().UTF8String(), "2");
  clock.Advance(Tarvo::CSystemTime(0.11));
  EXPECT_EQ(Selected(), "2009 trip.jpg");
  // Lets the first "2" be forgotten. Otherwise the text would still hold it and the final check
  // could not tell whether the second one was added.
  clock.Advance(Tarvo::CSystemTime(1.01));
  prefs->SetLabelCtrlKey(false, false);
  Type("2");
  EXPECT_TRUE(pane->GetTypedText().IsEmpty()) << "digits are left to the labels";
}

TEST_F(Typing, SizeStepsAndTheControlWheelStayWithinTheBounds) {
  struct Case {
    int32_t from;
    bool grow;
    int32_t to;
  } cases[] = {{200, false, 180}, {34, false, 33}, {33, false, 33}, {640, true, 640}, {600, true, 640}};
  // The sizes are held between 33 and 640: shrinking 34 stops at 33, growing 600 stops at 640, and
  // a size already at a bound stays there. Within the bounds, 200 shrinks to 180.
  for (const Case& c : cases) {
    pane->Layout().ApplyLayout(c.from, 1, false, 1, 2, false, true);
    c.grow ? pane->Layout().GrowThumbnails() : pane->Layout().ShrinkThumbnails();
    EXPECT_EQ(pane->GetThumbnailSize(), c.to) << c.from;
  }
  // Starts the wheel part from a known size. An unhandled plain turn is left to scrolling and does
  // not change the size, so the Control turn goes from 200 to 208, a smaller step than the shrink
  // command takes.
  pane->Layout().ApplyLayout(200, 1, false, 1, 2, false, true);
  EXPECT_FALSE(pane->HandleScrollWheelMoved(1, 0, Tarvo::CKeyboardMod())) << "plain scrolling";
  EXPECT_TRUE(pane->HandleScrollWheelMoved(1, 0, Tarvo::CKeyboardMod(Tarvo::CKeyboardMod::kControl)));
  EXPECT_EQ(pane->GetThumbnailSize(), 208);
  EXPECT_FALSE(pane->IsResizing());
}

// A size key lays the cells out anew and the whole pane is drawn again at
// the new size: with a selected cell in view, one scrolled to, and none.
TEST_F(Typing, EverySizeChangeRedrawsThePaneAtTheNewSize) {
  struct DrawProbe : BrowserPane {
    using BrowserPane::BrowserPane;
    void Draw(const Tarvo::CRegion& region) override {
      // One update may draw in several pieces, so the regions are joined and compared with the
      // view as a whole.
      drawn = Tarvo::CRegion(drawn, region, &Tarvo::CRegion::UnionF);
      BrowserPane::Draw(region);
    }
    Tarvo::CRegion drawn;
  };
  auto* probe = new DrawProbe(context, CRectL(0, 0, 400, 300), &host);
  pane.reset(probe);
  BrowserItemChanges items;
  for (int i = 0; i < 40; ++i)
    items.push_back({BrowserItemChange::kAdd, Node("item" + std::to_string(i))});
  probe->AddItems(items);
  probe->FinishLoading();
  // Forty items do not all fit at this size: item0 is in view, item30 has to be scrolled to, and
  // the empty name selects nothing.
  for (const char* selected : {"item0", "item30", ""}) {
    for (void (PaneLayout::*step)() :
         {&PaneLayout::ShrinkThumbnails, &PaneLayout::GrowThumbnails}) {
      probe->Layout().ApplyLayout(100, 1, false, 1, 2, false, true);
      Select(selected);
      // Finishes the drawing left over from the layout and the selection. The region is emptied
      // after it, so that what is collected next comes from the size step alone.
      context.UpdateView();
      probe->drawn = Tarvo::CRegion();
      (probe->Layout().*step)();
      // A step that left the size at 100 would make the redraw check meaningless.
      EXPECT_NE(probe->GetThumbnailSize(), 100);
      context.UpdateView();
      CRectL view;
      probe->GetView(view);
      EXPECT_TRUE(probe->drawn.Contains(view)) << "selected \"" << selected << "\"";
    }
  }
}

TEST_F(Loading, TheAdaptersSelectionFollowsEveryChange) {
  BrowserItemChanges two = Adds(2);
  pane->AddItems(two);
  pane->FinishLoading();
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  EXPECT_EQ(adapter.GetSelectionCount(), 0);
  pane->SelectCell(1, false, false, Tarvo::kValue_Changed, false);
  EXPECT_EQ(adapter.GetSelectionCount(), 1) << "a new selection is seen without a refresh";
  EXPECT_EQ(adapter.GetFirstSelectedNode(), pane->GetShownCell(1)->GetNode());
  // The flag is set directly on the cell, without SelectCell or a call to mark the selection
  // dirty. The adapter must still count 2, so it may not go on answering from the list it gave
  // before.
  pane->GetShownCell(0)->SetSelected(true);
  EXPECT_EQ(adapter.GetSelectionCount(), 2);
  pane->SelectNone(Tarvo::kValue_Changed, false);
  EXPECT_EQ(adapter.GetSelectionCount(), 0);
}

// The source a host hands its pane: it lists the nodes it was given and
// holds one thumbnail and one preview for every node.
struct ListingSource : NodeCacheContentSource {
  bool StartListing(BrowserNodeAdapter& adapter) override {
    ++listings;
    adapter.ClearContent();
    // AddItems empties the list it is given. The copy keeps the items, so a second listing would
    // hand over the same nodes.
    BrowserItemChanges changes = items;
    adapter.AddItems(changes);
    return true;
  }
  bool GetPixels(const BrowserNodeRef& node, bool thumbnail,
                 boost::shared_ptr<Velmira::Pixels>& pixels) override {
    // Records who was asked for, so that a test can tell a picture from this source from one found
    // elsewhere.
    asked.push_back(node);
    pixels = thumbnail ? thumbnailPixels : previewPixels;
    return true;
  }
  // Thumbnails are reported as not of high quality and previews as high quality, which is what
  // makes the thumbnail count as a draft.
  uint8_t TestHighQuality(const BrowserNodeRef&, bool thumbnail) override { return thumbnail ? 0 : 1; }
  BrowserItemChanges items;
  int listings = 0;
  std::vector<BrowserNodeRef> asked;
  // The sizes matter: 16 x 12 is smaller than the cells laid out below, while 400 x 300 is large
  // enough for a thumbnail size of 200.
  boost::shared_ptr<Velmira::Pixels> thumbnailPixels =
      Velmira::Pixels::Make(16, 12, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, false);
  boost::shared_ptr<Velmira::Pixels> previewPixels =
      Velmira::Pixels::Make(400, 300, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, false);
};

struct SourceHost : LoadingHost {
  ContentSource& GetContentSource() override { return source; }
  ListingSource source;
};

class Sourced : public Loading {
protected:
  void SetUp() override {
    Loading::SetUp();
    // Replaces the pane the base class made with one that asks the source of this host.
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &sourceHost);
    pane->SetCellSize(CPointL(49, 39), true, true);
  }
  // As a member of the derived class this host is destroyed before the base's pane, which points
  // to it. That works because TearDown has already reset the pane by then.
  SourceHost sourceHost;
};

TEST_F(Sourced, ARebuiltPaneListsItsContentFromTheSourceOfItsHost) {
  sourceHost.source.items = Adds(3);
  EXPECT_EQ(&pane->GetContentSource(), &sourceHost.source);
  // Rebuilding starts one listing, and its three adds wait in the queue until the load is
  // finished.
  pane->RebuildCells(false);
  pane->FinishLoading();
  EXPECT_EQ(sourceHost.source.listings, 1);
  EXPECT_EQ(pane->GetShownCellCount(), 3);
  // The changes of the children the source hands on: one removed, one new.
  auto list = boost::make_shared<KelvraCore::NodeChangeList>();
  list->push_back({KelvraCore::NewNodeChangeInfo::kRemoved, pane->GetShownCell(0)->GetNode()});
  list->push_back({KelvraCore::NewNodeChangeInfo::kAdded, Node("late")});
  list->push_back({KelvraCore::NewNodeChangeInfo::kAdded, BrowserNodeRef()});
  const auto notice =
      KelvraCore::CacheMessageData::Create(KelvraCore::kChangeChildrenBatch, KelvraCore::kChildrenInfoset, list);
  sourceHost.source.ApplyChildrenChanges(*notice, pane->GetAdapter());
  pane->FinishLoading();
  // Three cells less f0 plus the new one make three again. The null entry must not become a cell
  // without a node.
  ASSERT_EQ(pane->GetShownCellCount(), 3) << "a null node is left out";
  EXPECT_FALSE(pane->FindShownCell(Node("f0")));
  EXPECT_TRUE(pane->FindShownCell(Node("late")));
}

TEST_F(Sourced, ACellTakesItsPictureFromThePanesSource) {
  BrowserItemChanges one{{BrowserItemChange::kAdd, Node("pictured")}};
  pane->AddItems(one);
  pane->FinishLoading();
  BrowserCell* cell = pane->GetShownCell(0);
  ASSERT_NE(cell, nullptr);
  // At a thumbnail size of 200 the 16 x 12 thumbnail is too small, so the two cases must give
  // different pictures. The request for any size still accepts it.
  pane->Layout().ApplyLayout(200, 1, false, 1, 2, false, true);
  struct Case {
    bool anySize;
    bool fromThumbnail, draft;
  } cases[] = {
      {true, true, true},    // any size: the draft thumbnail
      {false, false, false}, // too small for the cells: the high-quality preview
  };
  for (const Case& c : cases) {
    boost::shared_ptr<Velmira::Pixels> pixels;
    bool draft = false, fromThumbnail = false;
    ASSERT_TRUE(cell->GetImagePixels(c.anySize, pixels, draft, fromThumbnail)) << c.anySize;
    EXPECT_EQ(pixels, c.fromThumbnail ? sourceHost.source.thumbnailPixels : sourceHost.source.previewPixels);
    EXPECT_EQ(fromThumbnail, c.fromThumbnail) << c.anySize;
    EXPECT_EQ(draft, c.draft) << c.anySize;
  }
  EXPECT_EQ(sourceHost.source.asked.front(), Node("pictured"));
}

} // namespace
