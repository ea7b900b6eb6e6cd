// The content pane: the messages of an empty pane, its drawing while
// loading, the redraw of selected cells, the drop insertion mark, its
// adapter, and the cells' node notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneSorting.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/MessageData.h"
#include "framework/controls/CListSheet.h"
#include "framework/docking/CDrop.h"
#include "framework/drawing/CButtonGraphic.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CRegion.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Stands in for the pane's window: the plain members are answers a test sets before it acts, and
// the vectors collect what the pane reports back, in order. Calls not overridden here fall through
// to NoWindowPaneHost.
struct TestHost : NoWindowPaneHost {
  bool RegisterNodeAdapter(int32_t place, BrowserNodeAdapter* adapter) override {
    registeredPlace = place;
    registered = adapter;
    return true;
  }
  // Clears the adapter only for the place it was registered under, so a pane that unregisters some
  // other place leaves registered set and the tests notice.
  void UnregisterNodeAdapter(int32_t place) override {
    if (place == registeredPlace)
      registered = nullptr;
  }
  bool HasCurrentNode() override { return hasCurrent; }
  bool IsLoading() override { return loading; }
  bool IsBatchRenaming() override { return batchRenaming; }
  bool HasActiveFilter() override { return filter; }
  // Stores one entry for each call, so the size counts the reports and the value tells whether
  // that report was marked rapid.
  void SelectionChanged(bool rapid) override { selectionChanges.push_back(rapid); }
  std::vector<bool> selectionChanges;
  int32_t GetContentAreaType() override { return contentArea; }
  // The two further strings are dropped, as only the names and their order are compared. Answering
  // false lets a selection change go through, which the SetSelection test relies on.
  bool DispatchDocumentEvent(const char* event, const char*, const char*) override {
    events.push_back(event);
    return false;
  }
  int32_t contentArea = 1;
  std::vector<std::string> events;
  int32_t registeredPlace = 0;
  BrowserNodeAdapter* registered = nullptr;
  bool hasCurrent = false;
  bool loading = false;
  bool batchRenaming = false;
  bool filter = false;
};

// The context needs a messenger to report to; this one adds no behaviour of its own.
struct Listener : Tarvo::CMessenger {};

// A pane of 50 x 40 cells (no spacing to speak of) in a 400 x 300 image.
struct PaneFixture : ::testing::Test {
  // Runs once before the first test of the suite, so the event loop exists before any pane is
  // constructed.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  PaneFixture() {
    context.Activate();
    // The pane gets a pointer to host, not a copy: tests change the host's members afterwards and
    // the pane sees the new answers on its next question.
    pane = std::make_unique<Probe>(context, CRectL(0, 0, 400, 300), &host);
    // With the one-pixel gap between cells, 49 by 39 gives a step of 50 by 40, so 400 pixels hold
    // exactly 8 columns.
    pane->SetCellSize(CPointL(49, 39), true, true);
  }
  // The pane goes first because its destruction still calls the host to unregister the adapter,
  // and it was built on the context.
  ~PaneFixture() override { pane.reset(); }

  // Replaces the saving of the pane's settings with a record of the first argument, so a test can
  // see what the adapter asked for and nothing is written.
  struct Probe : BrowserPane {
    using BrowserPane::BrowserPane;
    void SaveDirinfo(bool forceUserOrder, bool) override { forced.push_back(forceUserOrder); }
    std::vector<bool> forced;
  };

  // Up to 49 cells redraw as their rectangles, more as the whole content.
  void ExpectRedrawnSince(const BrowserPane::RedrawCounts& before, int cells) {
    const auto after = pane->GetRedrawCounts();
    if (cells <= BrowserPane::kSelectedRedrawLimit) {
      EXPECT_EQ(after.regions, before.regions + 1) << cells;
      EXPECT_EQ(after.lastRegionRects, cells);
    } else {
      EXPECT_EQ(after.whole, before.whole + 1) << cells;
    }
  }
  // The cells get empty node references. They can be laid out and selected, but anything that
  // collects nodes from them comes back empty.
  void AddCells(int n) {
    for (int i = 0; i < n; ++i)
      pane->AddCell(BrowserNodeRef(), true);
  }
  // Reads the image behind the context, so it shows what was really drawn. Coordinates are
  // narrowed to 16 bits, which is ample for 400 by 300.
  uint32_t Px(int x, int y) const {
    return plat::GetPixelColor(image.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
  }

  TestHost host;
  Listener listener;
  // The order of these members matters: the context is built from the listener and the image, so
  // both must be declared before it, and they are destroyed after it.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<Probe> pane;
};

TEST(EmptyPaneMessage, ChoosesTheTextAndCountsHiddenItems) {
  // The rows show the precedence: a document text beats everything, then a status other than
  // idling in either letter case, then the standard text, which depends on the filter. The hidden
  // count appears only under a standard text: "Searching" with 2 hidden items has no second line,
  // while "idling" with 3 has one. One item takes the singular.
  struct Case {
    const char *document, *status;
    bool filter;
    int32_t hidden;
    const char *text, *sub;
  } cases[] = {
      {"", "", false, 0, "No items to display", ""},
      {"", "IDLING", false, 0, "No items to display", ""},
      {"", "idling", false, 3, "No items to display", "3 items hidden"},
      {"", "", true, 1, "No items to display with current filter.", "1 item hidden"},
      {"", "", true, 3, "No items to display with current filter.", "3 items hidden"},
      {"", "Searching", false, 2, "Searching", ""},
      {"The folder is gone", "", true, 2, "The folder is gone", ""},
  };
  for (const Case& c : cases) {
    const EmptyPaneMessage m = ChooseEmptyPaneMessage(CString(c.document), CString(c.status),
                                                      c.filter, c.hidden);
    EXPECT_EQ(m.text.UTF8String(), c.text) << c.status;
    EXPECT_EQ(m.subText.UTF8String(), c.sub) << c.status;
  }
}

TEST_F(PaneFixture, RegistersItsAdapterInPlaceOneAndForgetsItAtTheEnd) {
  EXPECT_EQ(host.registeredPlace, 1);
  EXPECT_EQ(host.registered, &pane->GetAdapter());
  EXPECT_EQ(host.registered->GetBrowserPane(), pane.get());
  // The host outlives the pane here, so its cleared pointer shows that the pane unregistered
  // itself while being destroyed.
  pane.reset();
  EXPECT_EQ(host.registered, nullptr);
}

// The window hears of every selection change, told whether it came less
// than a sixth of a second after the one before.
TEST_F(PaneFixture, SelectionChangesReachTheWindowMarkedRapidWithinASixthOfASecond) {
  // Time moves only through Advance, so the intervals are exact however slowly the test runs.
  Tarvo::CManualClock clock;
  AddCells(3);
  // Drops whatever adding the cells may have reported, so that the entries looked at below come
  // from the three selection calls.
  host.selectionChanges.clear();
  pane->SelectAllCells();
  clock.Advance(Tarvo::CSystemTime(0.1));
  pane->SelectNone(Tarvo::kValue_Changed, false);
  clock.Advance(Tarvo::CSystemTime(0.2));
  pane->SelectAllCells();
  // Stops the test if reports are missing. The size is unsigned, so with fewer than two entries n
  // - 2 would wrap round to a huge index.
  ASSERT_GE(host.selectionChanges.size(), 3u);
  const size_t n = host.selectionChanges.size();
  EXPECT_TRUE(host.selectionChanges[n - 2]) << "0.1 s after the one before";
  EXPECT_FALSE(host.selectionChanges[n - 1]) << "0.2 s after the one before";
}

TEST_F(PaneFixture, AnEmptyPaneShowsItsMessageOnlyWhenNotLoading) {
  // Without a current node the status text is the message; with one, the
  // empty-pane message; loading shows the background only.
  auto paint = [&](bool loading) {
    host.loading = loading;
    image.FillRect(CRectL(0, 0, 400, 300), Tarvo::CBrush(Tarvo::CColor(0x00FF00)));
    pane->Draw(Tarvo::CRegion(CRectL(0, 0, 400, 300)));
    int off = 0;
    const uint32_t backdrop = Px(2, 2);
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 400; x += 2)
        off += Px(x, y) != backdrop;
    EXPECT_NE(backdrop, 0x00FF00u) << "the background is drawn";
    return off;
  };
  host.hasCurrent = true;
  EXPECT_EQ(paint(true), 0) << "loading: the background only";
  EXPECT_GT(paint(false), 0) << "settled: the message box";
}

TEST_F(PaneFixture, FortyNineSelectedCellsRedrawAsRectanglesFiftyAsTheWhole) {
  AddCells(64); // 8 columns x 7 rows visible
  // Both counts lie within the 56 visible cells, as 50 cells fill six rows of 8 and two places of
  // the seventh. The outcome therefore turns on the limit and not on cells outside the view.
  for (int n : {49, 50}) {
    for (int i = 0; i < pane->GetShownCellCount(); ++i)
      pane->GetShownCell(i)->SetSelected(i < n);
    const auto before = pane->GetRedrawCounts();
    EXPECT_TRUE(pane->RedrawSelectedCells(false));
    ExpectRedrawnSince(before, n);
  }
  for (int i = 0; i < pane->GetShownCellCount(); ++i)
    pane->GetShownCell(i)->SetSelected(false);
  // With nothing selected the call reports false, so callers can tell that there was nothing to
  // redraw.
  EXPECT_FALSE(pane->RedrawSelectedCells(false));
}

TEST_F(PaneFixture, TheWindowHearsOfEveryChangedSelectionOnceAndOfTheSameOneNever) {
  AddCells(4);
  // Later counts are compared with this starting value, so reports made while the cells were added
  // don't matter.
  const size_t before = host.selectionChanges.size();
  pane->SelectCell(1, false, false, Tarvo::kValue_Changed, false); // as a click does
  EXPECT_EQ(host.selectionChanges.size(), before + 1);
  EXPECT_TRUE(pane->IsSelectionDirty()) << "the adapter's count is made anew";
  pane->SelectCell(1, false, false, Tarvo::kValue_Changed, false);
  EXPECT_EQ(host.selectionChanges.size(), before + 1) << "the same selection again reports nothing";
  pane->SelectNone(Tarvo::kValue_Changed, false);
  EXPECT_EQ(host.selectionChanges.size(), before + 2);
  pane->SelectCell(2, false, false, 0, false);
  EXPECT_EQ(host.selectionChanges.size(), before + 2) << "reason 0 is not reported";
}

TEST_F(PaneFixture, FiftyChangedCellsRedrawTheWholeContentAndTheSameSelectionNothing) {
  AddCells(64);
  for (int n : {49, 50}) {
    // The limit applies to the cells that change, not to those selected. Without this reset the
    // second pass would go from 49 selected cells to 50, a change of one cell, and would redraw a
    // single rectangle. It must also come before the counts are read, since it redraws cells
    // itself.
    pane->SelectNone(Tarvo::kValue_Changed, false);
    Tarvo::CSelectionArray selection;
    // The array has one flag for each of the 64 cells, and those past n have to stay false for
    // exactly n cells to change.
    selection.Allocate(64, false);
    for (int i = 0; i < n; ++i)
      selection[static_cast<unsigned long>(i)] = true;
    const auto before = pane->GetRedrawCounts();
    host.events.clear();
    EXPECT_TRUE(pane->SetSelection(selection, Tarvo::kValue_Changed, false));
    ExpectRedrawnSince(before, n);
    EXPECT_EQ(host.events, (std::vector<std::string>{"selectionsChanging", "selectionsChanged"}));
    host.events.clear();
    const size_t notes = host.selectionChanges.size();
    EXPECT_FALSE(pane->SetSelection(selection, Tarvo::kValue_Changed, false));
    EXPECT_EQ(host.selectionChanges.size(), notes) << "the same selection again reports nothing";
    // Only the closing event is ruled out for an unchanged selection; whether "selectionsChanging"
    // was sent is left open.
    for (const std::string& e : host.events)
      EXPECT_NE(e, "selectionsChanged");
  }
  // Fifty cells are still selected at this point, so the empty result comes from their empty node
  // references and not from an empty selection.
  EXPECT_EQ(pane->GetSelectedNodes(true).size(), 0u) << "the cells of this pane have no nodes";
}

TEST_F(PaneFixture, InsertionMarkAfterTheLastCell) {
  AddCells(3);
  CRectL mark;
  // Without a target there is no mark, and the call says so by returning false; callers must check
  // the result before using the rectangle.
  EXPECT_FALSE(pane->Drags().GetInsertionMarkRect(mark));
  pane->Drags().SetInsertionTarget(BrowserPane::kAfterLastCell);
  ASSERT_TRUE(pane->Drags().GetInsertionMarkRect(mark));
  const CRectL last = pane->GetCellRectAt(2);
  // The mark is four pixels wide and centred on the cell's edge, two pixels to either side. After
  // the last cell it sits on the right edge; before a given cell, as checked next, on the left
  // one.
  EXPECT_EQ(mark, CRectL(last.right - 2, last.top, last.right + 2, last.bottom)) << "grid: right edge";
  pane->Drags().SetInsertionTarget(pane->GetShownCell(1));
  ASSERT_TRUE(pane->Drags().GetInsertionMarkRect(mark));
  EXPECT_EQ(mark.left, pane->GetCellRectAt(1).left - 2);

  // Two cells of 390 pixels don't fit into 400, so the cells stack up and the mark must turn from
  // an upright bar into a level one.
  pane->SetCellSize(CPointL(390, 20), true, true); // one column
  pane->Drags().SetInsertionTarget(BrowserPane::kAfterLastCell);
  ASSERT_TRUE(pane->Drags().GetInsertionMarkRect(mark));
  const CRectL row = pane->GetCellRectAt(2);
  EXPECT_EQ(mark, CRectL(row.left, row.bottom - 2, row.right, row.bottom + 2)) << "list: bottom edge";
}

// Tries an empty drop with a current node, the same drop without one, and a null drop. In each
// case the pane must not name itself as the target, and the null pointer has to be accepted.
TEST_F(PaneFixture, DragsWithoutItemsOrCurrentNodeGoToTheEnclosingView) {
  const Tarvo::CDrop nothing;
  host.hasCurrent = true;
  EXPECT_NE(pane->DragTarget(&nothing), pane.get()) << "no items";
  host.hasCurrent = false;
  EXPECT_NE(pane->DragTarget(&nothing), pane.get());
  EXPECT_NE(pane->DragTarget(nullptr), pane.get());
}

TEST_F(PaneFixture, ClassicAdapterForwardsToItsPane) {
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  SortCriterion criterion;
  // The key is compared with regard to case: "user" makes the adapter ask for the user order to be
  // forced, "User" does not. Both calls pass false themselves, so the recorded true can only come
  // from the sort key.
  criterion.key = CString("user");
  pane->Sorting().SetSortCriterion(criterion, false, false);
  adapter.SaveDirinfo(false);
  criterion.key = CString("User");
  pane->Sorting().SetSortCriterion(criterion, false, false);
  adapter.SaveDirinfo(false);
  EXPECT_EQ(pane->forced, (std::vector<bool>{true, false})) << "only \"user\" forces the order";

  EXPECT_TRUE(adapter.HasTextLines());
  pane->Layout().SetThumbnailsOnly(true);
  EXPECT_FALSE(adapter.HasTextLines()) << "thumbnails only in a grid view";

  adapter.SetFlatView(true);
  EXPECT_TRUE(adapter.IsFlatView());
  // The qualified name bypasses virtual dispatch and asks the base class directly, which shows
  // that the adapter doesn't pass the value on to its base.
  EXPECT_FALSE(adapter.BrowserNodeAdapter::IsFlatView()) << "the base's flag stays";

  adapter.SetLaunchFlag(LaunchFlag::kSlideshow, true);
  adapter.SetLaunchFlag(LaunchFlag::kOption1, true);
  // A reset does not clear everything: the slideshow flag and option 1 go off, while options 3 and
  // 5 are on afterwards.
  adapter.ResetLaunchActions();
  EXPECT_FALSE(adapter.GetLaunchFlag(LaunchFlag::kSlideshow));
  EXPECT_FALSE(adapter.GetLaunchOption(1));
  EXPECT_TRUE(adapter.GetLaunchOption(3));
  EXPECT_TRUE(adapter.GetLaunchOption(5));

  AddCells(2);
  EXPECT_EQ(adapter.GetItemCount(), 2);

  // Positions out of range give an empty node or a null cell instead of failing. With two cells,
  // index 2 is the first one past the end.
  EXPECT_FALSE(adapter.GetNodeAt(5));
  EXPECT_FALSE(adapter.GetNodeAt(-1));
  EXPECT_EQ(pane->GetShownCell(2), nullptr);
  EXPECT_EQ(pane->GetHiddenCell(0), nullptr);
  EXPECT_EQ(BrowserPane::IndexOfCell(pane->Cells(), nullptr), -1);
  EXPECT_EQ(BrowserPane::IndexOfCell(pane->Cells(), pane->GetShownCell(1)), 1);
}

TEST_F(PaneFixture, CellsConsumeNoticesDuringABatchRenameAndMissNoticesAfterTheyGo) {
  AddCells(1);
  BrowserCell* cell = pane->GetShownCell(0);
  const auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated, 1,
                                                           boost::shared_ptr<void>());
  const KelvraNodeMessage message(KelvraNodeMessage::kInfosetNotice, 0, notice);
  host.batchRenaming = true;
  // True means the notice was handled. During a batch rename the cell claims it but queues no
  // refresh, so the empty list is checked along with the result.
  EXPECT_TRUE(cell->HandleOther(message));
  EXPECT_TRUE(pane->Loading().GetPendingRefreshes().empty()) << "consumed without effect";
  host.batchRenaming = false;
  EXPECT_FALSE(cell->HandleOther(Tarvo::CCommandMessage(Tarvo::CObjID())))
      << "only node notices";

  // A notice queued for a cell that is destroyed before delivery.
  Tarvo::CMessageEvent event(message, cell, Tarvo::CMessageEvent::kRouteTarget, 0);
  // This destroys the cell while the event still holds its address. From here on the pointer may
  // only be looked up as an address, never followed, and Execute has to find out by itself that
  // its target is gone.
  pane->RemoveAllCells(false);
  EXPECT_FALSE(Tarvo::CMessenger::IsValid(cell));
  event.Execute(); // delivers nothing (a sanitizer build sees no use after free)
}

TEST(BrowserCellImage, OrientationTurnsTheImageRectangle) {
  // The rectangle is 100 by 60 and lies away from the origin. Orientations 0, 1 and 9 return it
  // untouched, position included; 2 and 4 keep the size but move it to the origin; 5, 6 and 8 also
  // swap the sides, giving 60 by 100.
  const CRectL rect(10, 20, 110, 80);
  struct Case {
    int32_t orientation;
    CRectL out;
  } cases[] = {{1, rect}, {0, rect}, {9, rect}, {2, CRectL(0, 0, 100, 60)}, {4, CRectL(0, 0, 100, 60)},
               {5, CRectL(0, 0, 60, 100)}, {6, CRectL(0, 0, 60, 100)}, {8, CRectL(0, 0, 60, 100)}};
  for (const Case& c : cases)
    EXPECT_EQ(OrientImageRect(rect, c.orientation), c.out) << c.orientation;
}

} // namespace

namespace {

TEST_F(PaneFixture, LayoutsBuildPanesThatMoveTheirAdapterToTheirWindow) {
  // Builders are looked up by name, so the classes must be registered before GetBuilder can find
  // one.
  RegisterContentClasses();
  auto* builder = dynamic_cast<Tarvo::CPaneBuilderBase*>(Tarvo::CViewBuilderBase::GetBuilder("BrowserPane"));
  ASSERT_NE(builder, nullptr);
  Tarvo::CExpressView view;
  view.MeasuredWidth() = 200;
  view.MeasuredHeight() = 100;
  auto* built = dynamic_cast<BrowserPane*>(builder->Build(context, view));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->CellSpacing(), CPointL(1, 1));
  EXPECT_TRUE(built->HasOption(Tarvo::kCellSheet_MultiSelect));
  TestHost other;
  built->SetHost(&other);
  EXPECT_EQ(other.registered, &built->GetAdapter());
  // Detaching must unregister the adapter from the host being left. It also keeps the pane from
  // holding on to a host that is local to this test.
  built->SetHost(nullptr);
  EXPECT_EQ(other.registered, nullptr);
  // The test owns the pane it had built. It goes before the classes are unregistered, while what
  // they set up is still in place.
  delete built;
  EXPECT_NE(Tarvo::CButtonGraphic::FindStyle("ToolbarButtonGraphic"), nullptr);
  UnregisterContentClasses();
  EXPECT_EQ(Tarvo::CButtonGraphic::FindStyle("ToolbarButtonGraphic"), nullptr);
}

} // namespace

namespace {

// Adds the answers that sizing depends on: the bounds of the thumbnails group, the bars shown in
// it and a record of the last slider call. A plain TestHost serves as the host without such a
// group.
struct LayoutHost : TestHost {
  bool GetThumbnailsGroupBounds(CRectL& bounds) override {
    bounds = group;
    return true;
  }
  void SetSizeSlider(int32_t minimum, int32_t maximum, int32_t value) override {
    slider = {minimum, maximum, value};
  }
  int32_t GetShownBars() override { return bars; }
  CRectL group{0, 0, 1000, 300};
  std::vector<int32_t> slider;
  int32_t bars = 0;
};

struct Layout : ::testing::Test {
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  Layout() {
    context.Activate();
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 1000, 300), &host);
  }
  ~Layout() override {
    // The pane goes while the preferences still exist, then the store is ended so that the next
    // test starts with one of its own.
    pane.reset();
    PPreferences::Terminate();
  }
  // As a member initializer this runs before the constructor's body, so the store exists by the
  // time the pane is created.
  PPreferences* prefs = new PPreferences("com.tovik.Kelvra.ContentTests");
  LayoutHost host;
  Listener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 1000, 300};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 1000, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(Layout, StoredSizesAreClampedAndMissingOnesTakeTheModesDefault) {
  // The order of the rows matters: a stored size stays in the preferences, so the rows with -1,
  // which store nothing, must come first to meet the defaults. After them 10 is raised to 16, 700
  // cut to 640 and 32 raised to 33.
  struct Case {
    int32_t mode, stored, expected;
  } cases[] = {// nothing stored yet (a domain of the test's own)
               {2, -1, 24}, {3, -1, 79}, {0, -1, 200}, {1, -1, 200},
               {2, 10, 16}, {0, 700, 640}, {0, 32, 33}};
  for (const Case& c : cases) {
    if (c.stored >= 0)
      prefs->SetLong(PaneLayout::GetThumbnailSizePrefKey(c.mode), c.stored);
    pane->Layout().SetViewMode(c.mode);
    EXPECT_EQ(pane->GetThumbnailSize(), c.expected) << c.mode << " " << c.stored;
  }
  EXPECT_TRUE(PaneLayout::GetThumbnailSizePrefKey(4).IsEmpty());
}

TEST_F(Layout, AutomaticOrientationFollowsTheGroupsProportions) {
  // Width against height decides, here 0 for horizontal and 1 for vertical. At size 140 a group of
  // 600 x 300 is still vertical and one of 700 x 300 already horizontal.
  struct Case {
    CRectL group;
    int32_t size, orientation;
  } cases[] = {{CRectL(0, 0, 1000, 300), 90, 0}, {CRectL(0, 0, 1000, 300), 200, 0},
               {CRectL(0, 0, 500, 300), 90, 1}, {CRectL(0, 0, 600, 300), 140, 1}, {CRectL(0, 0, 700, 300), 140, 0}};
  for (const Case& c : cases) {
    host.group = c.group;
    EXPECT_EQ(pane->Layout().ResolveAutoOrientation(c.size), c.orientation)
        << c.group.Width() << " " << c.size;
  }
  TestHost bare;
  pane->SetHost(&bare);
  EXPECT_EQ(pane->Layout().ResolveAutoOrientation(90), 1) << "no thumbnails group: vertical";
  // The local host dies with the test body, but the pane lives until the fixture is torn down and
  // would then call a host that no longer exists.
  pane->SetHost(&host);
}

TEST_F(Layout, AFittingSizeLeavesRoomForTheRatingTextBarsAndMargins) {
  pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  pane->Layout().SetThumbnailLayout(200, false, 1);
  const int32_t rating = pane->GetRenderer()->GetRatingSize().y;
  const int32_t line = pane->GetTextLineHeight();
  const int32_t lines = pane->GetTextLineCount();
  host.group = CRectL(0, 0, 1000, 400);
  // What remains of the height of 400 once the rating, the text lines with 16 pixels around them
  // and a margin of 17 are taken off. The bars below take a further 38 + 18 + 38 = 94.
  const int32_t grid = 400 - (rating + line * lines + 16) - 17;
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), grid);
  host.bars = BrowserPaneHost::kFirstHangerBar | BrowserPaneHost::kListHeaderArea |
              BrowserPaneHost::kSecondHangerBar;
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), grid - 38 - 18 - 38);
  host.bars = 0;
  pane->Layout().SetThumbnailsOnly(true);
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), 400 - 17) << "thumbnails only: margins alone";
  pane->Layout().SetThumbnailsOnly(false);
  // A low group loses one more text line; a tiny one the mode's minimum.
  host.group = CRectL(0, 0, 1000, 200);
  const int32_t low = 200 - (rating + line * lines + 16) - 17;
  // Makes sure that the fonts in use really lead to the low case; otherwise the next check would
  // test the wrong branch.
  ASSERT_LE(low + 2, 150);
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), low - line);
  int32_t minimum = 0, maximum = 0;
  pane->Layout().GetThumbnailSizeRange(minimum, maximum);
  // A height of 20 less the margin of 17 leaves 3 pixels even before any text, far below the
  // smallest size, so the result is held at the minimum.
  host.group = CRectL(0, 0, 1000, 20);
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), minimum);
  TestHost bare;
  pane->SetHost(&bare);
  EXPECT_EQ(pane->Layout().GetFitThumbnailSize(), minimum) << "no group: height 0";
  pane->SetHost(&host);

  // A wide group in the automatic orientation: horizontal, sized to fit.
  host.group = CRectL(0, 0, 1400, 300);
  // 2 asks for the automatic choice. It is settled when the size is fitted, which is why the
  // orientation reads 0 afterwards.
  pane->Layout().SetOrientation(2);
  pane->GetAdapter().FitThumbnailSize(pane->GetThumbnailSize());
  EXPECT_EQ(pane->Layout().GetOrientation(), 0);
  EXPECT_EQ(pane->GetThumbnailSize(), pane->Layout().GetFitThumbnailSize());
  EXPECT_FALSE(pane->IsResizing());
}

TEST_F(Layout, AWheelNotchScrollsOneLineAndAVerticalTurnScrollsAHorizontalPaneSideways) {
  pane->SetCellSize(CPointL(200, 150), true, true);
  CPointL line, page;
  const Tarvo::CKeyboardMod pageKey(0x40);
  struct Case {
    int32_t orientation, axis, count, wantAxis;
  } cases[] = {
      {1, 2, 1, 2},  // up a line
      {1, 2, -2, 2}, // towards the end
      {0, 2, 1, 1},  // sideways in a horizontal pane
      {0, 1, -1, 1},
  };
  for (const Case& c : cases) {
    pane->Layout().ApplyLayout(pane->GetThumbnailSize(), c.orientation, false, 1, 2, false, true);
    // The increments are read after the layout is applied, since they depend on it. A count of -2
    // must then move by twice the line step towards the end, and the axis, passed in and out,
    // comes back as 1 in a horizontal pane even when the wheel turned along axis 2.
    pane->GetScrollIncrements(line, page);
    CPointL delta(0, 0);
    int32_t axis = c.axis;
    pane->GetWheelScroll(delta, axis, c.count, pageKey);
    EXPECT_EQ(axis, c.wantAxis) << c.orientation << " " << c.count;
    EXPECT_EQ(delta, CPointL(-c.count * line.x, -c.count * line.y)) << "one line, never a page";
  }
}

TEST_F(Layout, EachViewModeGivesTheSizeSliderItsBoundsAndTheSize) {
  struct Case {
    int32_t mode, minimum, maximum;
  } cases[] = {{BrowserPane::kListView, 16, 166},
               {BrowserPane::kDetailsView, 72, 256},
               {BrowserPane::kThumbnailView, 33, 640}};
  for (const Case& c : cases) {
    pane->Layout().SetViewMode(c.mode);
    // The bounds differ from mode to mode, so a slider left over from the previous pass would fail
    // here.
    EXPECT_EQ(host.slider, (std::vector<int32_t>{c.minimum, c.maximum, pane->GetThumbnailSize()}))
        << c.mode;
  }
}

TEST_F(Layout, GridLockKeepsTheColumnsThatFitAndStretchesTheCells) {
  pane->SetCellSize(CPointL(200, 150), true, true);
  pane->Layout().SetGridLock(true);
  // The lock rounds to the nearest fit: five cells of 200 with four gaps would need 1004 pixels,
  // so the width becomes 199 and the row takes 5 * 199 + 4 = 999 of 1000.
  EXPECT_EQ(pane->Layout().GetLockedColumns(), 5);
  EXPECT_EQ(pane->CellSize().x, 199);
  EXPECT_TRUE(pane->Layout().IsGridLockActive());
  pane->Layout().SetGridLock(false);
  EXPECT_EQ(pane->Layout().GetLockedColumns(), 0);
}

} // namespace

namespace {

TEST_F(Layout, ZoomStepsByTheModesStepOrByOneColumnAndStopsAtTheBounds) {
  // Stores a known size first, so the step starts from 24 whatever the preferences held before.
  prefs->SetLong(PaneLayout::GetThumbnailSizePrefKey(BrowserPane::kListView), 24);
  pane->Layout().SetViewMode(BrowserPane::kListView);
  pane->Layout().ZoomOut();
  EXPECT_EQ(pane->GetThumbnailSize(), 23);
  EXPECT_EQ(PaneLayout::GetThumbnailSizePrefKey(BrowserPane::kListView).UTF8String(),
            "ListViewThumbSize");
  int32_t stored = 0;
  EXPECT_TRUE(prefs->GetLong(PaneLayout::GetThumbnailSizePrefKey(BrowserPane::kListView), stored));
  EXPECT_EQ(stored, 23) << "stored once the step ends";
  // Starts right at the upper bound, so one more step has nowhere to go and must leave the size
  // alone.
  pane->Layout().ApplyLayout(166, pane->Layout().GetOrientation(), false, 1, 2, false, true);
  pane->Layout().ZoomIn();
  EXPECT_EQ(pane->GetThumbnailSize(), 166) << "the list view's largest size";
  EXPECT_FALSE(pane->IsResizing());

  // A vertical grid of 1000 pixels with 200-pixel cells (4 columns of 201
  // and a bit): one column more at 1001 / 5 - 7 = 193.
  pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  pane->Layout().SetOrientation(1);
  // The cell size is set last, so that neither the mode nor the orientation can replace the width
  // from which the target is worked out.
  pane->SetCellSize(CPointL(200, 150), true, true);
  ASSERT_EQ(pane->Layout().GetOrientation(), 1);
  EXPECT_EQ(pane->Layout().GetZoomOutTarget(), 1001 / 5 - 7);
}

// A resize of the pane settles 0.2 s after its last step, on the animated
// timer (which redraws) with window animations on and on the plain one
// otherwise; a zoom step during an animated resize restarts the size-change
// timer, which stops once it has run.
TEST_F(Layout, ResizesSettleOnTheirOwnTimerAndZoomStepsRestartTheSizeChangeTimer) {
  Tarvo::CManualClock clock;
  pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  for (bool animate : {false, true}) {
    SCOPED_TRACE(animate ? "animated" : "plain");
    // The store reads the switch once: a new store reads it again.
    prefs->SetBool(CString("AnimateWindowUI"), animate);
    PPreferences::Terminate();
    // The pointer must be renewed, as the old store has been ended; the pane itself lives on
    // across the change.
    prefs = new PPreferences("com.tovik.Kelvra.ContentTests");
    ASSERT_EQ(prefs->GetAnimateWindowUI(), animate);

    // A change of zero still counts as a resize step and starts the timer.
    pane->AdjustView(CRectL(0, 0, 0, 0));
    EXPECT_EQ(pane->Layout().IsAnimatedResizeTimerTicking(), animate);
    EXPECT_EQ(pane->Layout().IsPlainResizeTimerTicking(), !animate);
    EXPECT_EQ(pane->Layout().IsAnimatedResizePending(), animate);
    // The second step comes at 0.15 s. At 0.30 s the first one's 0.2 s are over, so a timer still
    // ticking proves the restart. At 0.36 s, 0.21 s after the second step, it must have run.
    clock.Advance(Tarvo::CSystemTime(0.15));
    pane->AdjustView(CRectL(0, 0, 0, 0));
    clock.Advance(Tarvo::CSystemTime(0.15));
    EXPECT_EQ(pane->Layout().IsAnimatedResizePending(), animate)
        << "each resize restarts the timer";
    EXPECT_TRUE(pane->Layout().IsAnimatedResizeTimerTicking() ||
                pane->Layout().IsPlainResizeTimerTicking());
    clock.Advance(Tarvo::CSystemTime(0.06));
    EXPECT_FALSE(pane->Layout().IsAnimatedResizeTimerTicking());
    EXPECT_FALSE(pane->Layout().IsPlainResizeTimerTicking());
    EXPECT_FALSE(pane->Layout().IsAnimatedResizePending());

    pane->Layout().ZoomOut();
    EXPECT_FALSE(pane->IsResizing());
    EXPECT_EQ(pane->Layout().IsSizeChangeTimerTicking(), animate);
    clock.Advance(Tarvo::CSystemTime(0.21));
    EXPECT_FALSE(pane->Layout().IsSizeChangeTimerTicking()) << "it stops once it has run";
  }
  // The switch outlasts the store, as the loop above relies on, so it is turned off again for the
  // tests that follow.
  prefs->SetBool(CString("AnimateWindowUI"), false);
}

TEST_F(Layout, LineCountMessagesRecountTheTextLinesExceptDuringABatchRename) {
  pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  const int32_t lines = pane->CountTextLines();
  // Sets three lines more than the pane would count itself, so a recount is visible: the number
  // drops back to lines, while an ignored message leaves lines + 3.
  ASSERT_TRUE(pane->Layout().ApplyLayout(150, 1, false, lines + 3, 2, false, false));
  host.batchRenaming = true;
  EXPECT_TRUE(pane->HandleOther(PrefMessage(PrefIDs::LineCountChanged())));
  EXPECT_EQ(pane->GetTextLineCount(), lines + 3) << "ignored while renaming";
  host.batchRenaming = false;
  EXPECT_TRUE(pane->HandleOther(PrefMessage(PrefIDs::LineCountChanged())));
  EXPECT_EQ(pane->GetTextLineCount(), lines);
  EXPECT_TRUE(pane->HandleOther(Tarvo::CCommandMessage(Tarvo::CObjID()))) << "handled in every case";
}

} // namespace

namespace {

// A list sheet that fills everything it can through a list-sheet context.
struct FillingSheet : Tarvo::CListSheet {
  using Tarvo::CListSheet::CListSheet;
  // Fills far beyond the sheet on all sides, so that only clipping by the context can keep the
  // surrounding pixels black.
  void Draw(const Tarvo::CRegion&) override {
    Draw2DContext c(*this);
    c.SetFillColor(1, 1, 1, 1);
    c.FillRect(CRectL(-1000, -1000, 1000, 1000));
  }
};

TEST_F(PaneFixture, ListSheetContextsDrawOnlyInTheSheetsView) {
  // The fixture's pane covers the whole image in the same context, so it is removed to leave the
  // sheet alone there.
  pane.reset();
  auto* sheet = new FillingSheet(context, CRectL(100, 50, 200, 150), Tarvo::kView_NoOptions,
                                 Tarvo::kBind_Fixed, Tarvo::CObjID());
  image.FillRect(CRectL(0, 0, 400, 300), Tarvo::CBrush(Tarvo::CColor(0x000000)));
  sheet->RedrawView(true);
  // Right and bottom edges are exclusive: in a sheet from 100 to 200 the pixels 99 and 200 are the
  // first ones outside, as are 49 and 150 vertically.
  EXPECT_EQ(Px(150, 100), 0xFFFFFFu);
  EXPECT_EQ(Px(99, 100), 0u);
  EXPECT_EQ(Px(200, 100), 0u);
  EXPECT_EQ(Px(150, 49), 0u);
  EXPECT_EQ(Px(150, 150), 0u);
  delete sheet;
}

} // namespace
