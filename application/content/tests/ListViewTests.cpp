// The list view: the header's columns from the saved lists and the
// document's criteria, resizing, moving and sorting by clicks through the
// framework's mouse path; the list rows' stripes and texts; the details
// cells' lines.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/CellTexts.h"
#include "application/shell/ApplicationServices.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneSorting.h"
#include "application/content/RendererDetails.h"
#include "application/content/RendererList.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CTracker.h"
#include "framework/views/CCursor.h"
#include "platform/win/PlatCursor.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Builds a real pane and header over an in-memory image and checks columns, sorting, rows and
// menus through their own calls. The fixture writes the saved column lists to the preferences, and
// the header then reads them together with the host's criteria. The header and the pane are
// linked, so widths, sort order and scrolling pass between them. Mouse tests send presses to the
// header while a tracker step function supplies the move and the release. A test has to call Build
// before it can count on columns.
struct ListListener : Tarvo::CMessenger {};

// The criteria are a copy of the application's list, so a test can append its own before it calls
// Build. HasCurrentNode answers true even while folder is unset; a test that depends on the folder
// must set it first.
class ListHost : public NoWindowPaneHost {
public:
  ListHost() : criteria(KelvraUI::GetSortCriteria(true)) {}
  const std::vector<SortCriterion>& GetSortCriteria() override { return criteria; }
  bool HasCurrentNode() override { return true; }
  BrowserNodeRef GetCurrentNode() override { return folder; }
  const ApplicationServices& GetServices() override { return services; }
  std::vector<SortCriterion> criteria;
  BrowserNodeRef folder;
  /// The window's services, which a test fills in.
  ApplicationServices services;
};

// Fills in just the key, title and value type. Tests of metadata or script columns set the
// property fields themselves.
SortCriterion Criterion(const std::string& key, const std::string& title) {
  SortCriterion c;
  c.key = CString(key.c_str());
  c.displayName = CString(title.c_str());
  c.valueType = CString("string");
  return c;
}

class ListView : public KelvraCore::test::NodeTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  // Both saved lists are emptied first, so a test does not start with the columns an earlier one
  // saved. The header is not initialised here, so its total width stays 0 until Build.
  void SetUp() override {
    NodeTest::SetUp();
    prefs->SetStringArray(CString("ListViewHeaderFields"), {});
    prefs->SetStringArray(CString("ListViewFieldWidths"), {});
    context.Activate();
    // The pane begins at 17, directly below the header's 17 pixels.
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 17, 1000, 600), &host);
    header = std::make_unique<ListViewHeader>(context, CRectL(0, 0, 1000, 17));
    // The pane gets a bare pointer; the fixture keeps ownership of the header.
    pane->SetListViewHeader(header.get());
    pane->Layout().SetViewMode(BrowserPane::kListView);
  }
  // The step function is cleared first, since one left behind would act on the next test's
  // tracking. The header and pane go before the preferences they read from.
  void TearDown() override {
    Tarvo::CTracker::SetStepFunction(nullptr);
    header.reset();
    pane.reset();
    PPreferences::Terminate();
    NodeTest::TearDown();
  }
  // Stores both lists, then lets the header read them. Keys and widths belong together by position
  // and may differ in length; without arguments both lists are stored empty and the default
  // columns appear. It can be called repeatedly in one test, each time starting from the lists
  // given.
  void Build(const std::vector<std::string>& keys = {},
             const std::vector<std::string>& widths = {}) {
    std::vector<CString> k, w;
    for (const std::string& s : keys)
      k.emplace_back(s.c_str());
    for (const std::string& s : widths)
      w.emplace_back(s.c_str());
    prefs->SetStringArray(CString("ListViewHeaderFields"), k);
    prefs->SetStringArray(CString("ListViewFieldWidths"), w);
    header->InitializeHeader();
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < header->GetColumnCount(); ++i)
      keys.push_back(header->GetHeaderCell(i)->GetKey().UTF8String());
    return keys;
  }
  int32_t Width(int32_t i) const { return header->GetHeaderCell(i)->GetWidth(); }
  // The Name column's default width is 130 plus this size; the other columns use 130 alone.
  int32_t Thumb() const { return pane->GetThumbnailSize(); }
  BrowserNodeRef Node(const std::string& name) {
    return KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
  }
  // A click through the sheet's mouse path, then the release.
  void ClickAt(int32_t x, const Tarvo::CObjID& button = Tarvo::CObjID()) {
    // A y of 5 lies inside the header's 17 pixels, so x alone decides which column and zone are
    // hit.
    const Tarvo::CMouseClick click(CPointL(x, 5), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0),
                                   button, Tarvo::CObjID(Tarvo::kMsg_MouseDown));
    header->Click(click);
    header->MouseUp(click);
  }
  // A press at x, one move by dx while the button is down, the release.
  void DragAt(int32_t x, int32_t dx) {
    // The step function takes the place of real mouse events: it reports one move to x + dx and
    // then the release, which ends the tracking. ClickAt still sends its own release afterwards,
    // so a drag also shows whether that release is taken for a sorting click.
    Tarvo::CTracker::SetStepFunction([dx, x](Tarvo::CTracker& t) {
      const Tarvo::CMouseState moved(CPointL(x + dx, 5), Tarvo::CKeyboardMod(),
                                     Tarvo::CSystemTime(0.0));
      t.HandleMouse(moved);
      t.MouseUp();
    });
    ClickAt(x);
    // Cleared at once, so a later plain ClickAt in the same test is not turned into a drag.
    Tarvo::CTracker::SetStepFunction(nullptr);
  }
  // The cell point holds the column in x and the single row 0 in y.
  int32_t Left(int32_t i) const { return header->GetCellRect(CPointL(i, 0)).left; }

  // Made anew for each test and ended by PPreferences::Terminate in TearDown, not deleted here.
  PPreferences* prefs = new PPreferences("com.tovik.Kelvra.ListViewTests");
  ListHost host;
  ListListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 1000, 600};
  // Members are built in the order they are declared, and the context takes the listener's address
  // and the image, so both must stay above it.
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 1000, 600), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
  std::unique_ptr<ListViewHeader> header;
};

// Columns --------------------------------------------------------------------------------

TEST_F(ListView, WithNothingSavedTheDefaultColumnsComeFirstAndThirtyAtMost) {
  // Forty more criteria exceed the limit of 30 columns, so the cap has something to cut.
  for (int i = 0; i < 40; ++i)
    host.criteria.push_back(Criterion("custom-" + std::to_string(i), "Custom"));
  Build();
  const std::vector<std::string> keys = Keys();
  ASSERT_EQ(keys.size(), 30u);
  const std::vector<std::string> front(keys.begin(), keys.begin() + 8);
  EXPECT_EQ(front, (std::vector<std::string>{"name", "display-path", "date-created", "file-size",
                                             "document-kind", "rating", "label", "keywords"}));
  EXPECT_EQ(Width(0), 130 + Thumb());
  for (int32_t i = 1; i < 30; ++i) {
    EXPECT_EQ(Width(i), 130) << keys[static_cast<size_t>(i)];
    EXPECT_TRUE(header->GetHeaderCell(i)->IsDefaultWidth());
  }
  // The name key is among the criteria as well as being the first column, and it must not appear
  // twice.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "name"), 1);
  EXPECT_EQ(pane->Layout().GetNaturalCellSize().x, header->GetTotalWidth())
      << "rows as wide as the header";
}

TEST_F(ListView, SavedColumnsComeFirstAndHandEditedListsAreReadWithCare) {
  // The widths are matched to keys by their place in the saved list, before unknown keys are
  // dropped. With name, no-such-key, file-size and 200, 75, 90, the 75 goes with the unknown key
  // and file-size still gets 90. An invalid width is replaced by the default and is not clamped:
  // 59 gives 130, not 60.
  struct Case {
    std::vector<std::string> keys, widths;
    std::vector<std::string> first;
    std::vector<int32_t> firstWidths; // -1: 130 + thumbnail size
  } cases[] = {
      {{"name", "file-size"}, {"200", "90"}, {"name", "file-size", "display-path"}, {200, 90, 130}},
      // An unknown key is skipped; the widths stay with their positions.
      {{"name", "no-such-key", "file-size"}, {"200", "75", "90"}, {"name", "file-size"}, {200, 90}},
      // Widths that are no numbers or overflow give the default width.
      {{"name", "file-size"}, {"abc", "99999999999"}, {"name", "file-size"}, {-1, 130}},
      {{"name", "file-size"}, {"-5", "+90"}, {"name", "file-size"}, {-1, 130}},
      // Widths the header never makes: below 60 or above 2000.
      {{"name", "file-size"}, {"59", "2001"}, {"name", "file-size"}, {-1, 130}},
      {{"name", "file-size"}, {"60", "2000"}, {"name", "file-size"}, {60, 2000}},
      // A short width list: the rest have the default width.
      {{"name", "file-size", "rating"}, {"200"}, {"name", "file-size", "rating"}, {200, 130, 130}},
      // A key saved twice gives one column.
      {{"name", "rating", "rating"}, {"200", "80", "70"}, {"name", "rating", "display-path"},
       {200, 80, 130}},
  };
  for (const Case& c : cases) {
    Build(c.keys, c.widths);
    const std::vector<std::string> keys = Keys();
    // The criteria that were not saved follow the saved ones, so there may be more columns than
    // the case lists.
    ASSERT_GE(keys.size(), c.first.size());
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(keys[i], c.first[i]) << c.keys.size() << " " << i;
      // The value -1 stands just on Name, whose default includes the thumbnail size.
      EXPECT_EQ(Width(static_cast<int32_t>(i)),
                c.firstWidths[i] < 0 ? 130 + Thumb() : c.firstWidths[i])
          << keys[i];
    }
    EXPECT_LE(keys.size(), 30u);
  }
  std::vector<std::string> many(1, "name");
  // The host's keys are copied before the custom criteria join them, so each custom key enters the
  // list once, in the loop below. Here the saved list itself is longer than 30, where the first
  // test reached the limit through the criteria.
  for (const SortCriterion& s : host.criteria)
    many.push_back(s.key.UTF8String());
  for (int i = 0; i < 40; ++i)
    host.criteria.push_back(Criterion("custom-" + std::to_string(i), "Custom"));
  for (int i = 0; i < 40; ++i)
    many.push_back("custom-" + std::to_string(i));
  Build(many, {});
  EXPECT_EQ(header->GetColumnCount(), 30);
}

TEST_F(ListView, ColumnsAreSavedAndAClosedColumnReturnsAfterTheSavedOnesOnTheNextRebuild) {
  Build({"name", "file-size"}, {"200", "90"});
  // The two saved columns take places 0 and 1. The unsaved ones follow in their default order,
  // display-path at 2 and date-created at 3.
  ASSERT_EQ(Keys()[3], "date-created");
  header->GetHeaderCell(3)->CloseColumn();
  EXPECT_EQ(Keys()[3], "date-created") << "a close waits for the next draw";
  // Nothing is drawn in this test, so the step that a draw would take is called by hand.
  header->ApplyPendingClose();
  const std::vector<std::string> after = Keys();
  EXPECT_EQ(std::count(after.begin(), after.end(), "date-created"), 0);
  // The list is saved after the close, so date-created is missing from it. On the rebuild it
  // counts as an unsaved criterion and goes behind the saved columns, not back to place 3.
  header->SaveColumns();
  std::vector<CString> saved;
  ASSERT_TRUE(prefs->GetStringArray(CString("ListViewHeaderFields"), saved));
  ASSERT_EQ(saved.size(), after.size());
  std::vector<CString> widths;
  prefs->GetStringArray(CString("ListViewFieldWidths"), widths);
  EXPECT_EQ(widths[0].UTF8String(), "200");
  EXPECT_EQ(widths[1].UTF8String(), "90");
  // Reading the lists and making the columns are two steps: the first takes in what is stored, the
  // second builds the columns from it.
  header->LoadSavedColumns();
  header->RebuildColumns();
  const std::vector<std::string> rebuilt = Keys();
  EXPECT_EQ(rebuilt.back(), "date-created") << "returns after the saved columns";
  EXPECT_EQ(std::vector<std::string>(rebuilt.begin(), rebuilt.end() - 1), after);
}

// Widths ------------------------------------------------------------------------------------

TEST_F(ListView, AnEdgeDraggedBelowSixtyOrPastATotalOfFiveThousandLeavesTheWidth) {
  Build({"name", "file-size"}, {"200", "100"});
  // Column 1 is 100 wide: -40 leaves 60 and is accepted, -41 would leave 59 and is refused. For
  // Name, at 200, the last delta would leave 59 plus the thumbnail size, so its lower limit takes
  // the thumbnail into account.
  struct Case {
    int32_t column, delta;
    bool changes;
  } cases[] = {{1, -40, true}, {1, -41, false}, {1, 10, true}, {0, 60 - 200 + Thumb() - 1, false}};
  for (const Case& c : cases) {
    const int32_t before = Width(c.column);
    EXPECT_EQ(header->ResizeColumnBy(c.column, c.delta), c.changes) << c.column << " " << c.delta;
    // A refused change is dropped whole; the width is not moved to the nearest allowed value.
    EXPECT_EQ(Width(c.column), c.changes ? before + c.delta : before);
    // An accepted change is taken back, so each case starts from 200 and 100.
    if (c.changes)
      header->ResizeColumnBy(c.column, -c.delta);
  }
  // Column 1 takes all the room left below the largest total. One more pixel on another column
  // must then fail, although that column is itself far from any limit.
  const int32_t room = ListViewHeader::kLargestTotal - header->GetTotalWidth();
  ASSERT_GT(room, 0);
  EXPECT_TRUE(header->ResizeColumnBy(1, room));
  EXPECT_FALSE(header->ResizeColumnBy(2, 1));
  EXPECT_EQ(header->GetTotalWidth(), ListViewHeader::kLargestTotal);
}

TEST_F(ListView, DraggingAnEdgeThroughTheMousePathResizesAndDoesNotSort) {
  Build();
  const SortCriterion before = pane->Sorting().GetSortCriterion();
  // Two pixels inside the right edge is within the zone that resizes this column.
  const int32_t edge = header->GetCellRect(CPointL(3, 0)).right - 2;
  const int32_t width = Width(3);
  DragAt(edge, 25);
  EXPECT_EQ(Width(3), width + 25);
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key, before.key)
      << "the click that resized does not sort";
  // The left zone resizes the column before.
  const int32_t width2 = Width(2);
  // The press falls on column 3, but its left zone belongs to the shared edge, so column 2 becomes
  // 10 narrower.
  DragAt(Left(3) + 2, -10);
  EXPECT_EQ(Width(2), width2 - 10);
}

TEST_F(ListView, SizeColumnToFitKeepsTheTitleWithThreeSpacesEachSideAndAtMostTwoThousand) {
  const std::string title = "A Column Title That Is Rather Long";
  host.criteria.push_back(Criterion("long-title", title));
  // Four hundred wide letters need more than the 2000 pixels allowed, so the fit has to stop at
  // the cap.
  host.criteria.push_back(Criterion("huge-title", std::string(400, 'W')));
  Build({"name", "long-title", "huge-title"}, {});
  header->SizeColumnToFit(1);
  // Measuring text needs a context but no drawing area, so one pixel is enough.
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  TextStyle style = GetContentTextStyle(false);
  style.font.SetStyle(0);
  const int32_t titled =
      measure.GetTextWidth(CString(("   " + title + "   ").c_str()), style.font, false);
  // This is a lower bound: the title with three spaces on each side must fit, and any further
  // margin is accepted.
  EXPECT_GE(Width(1), titled);
  // A fitted width counts as chosen and no longer as the default.
  EXPECT_FALSE(header->GetHeaderCell(1)->IsDefaultWidth());
  header->SizeColumnToFit(2);
  EXPECT_EQ(Width(2), 2000);
}

// Moving -------------------------------------------------------------------------------------

TEST_F(ListView, TheNameColumnNeverMovesAndNothingMovesLeftOfIt) {
  Build();
  const std::vector<std::string> before = Keys();
  // A drag of column 0 is not even started, so the dragged column stays -1.
  header->DragColumnBy(0, 200);
  EXPECT_EQ(header->GetDraggedColumn(), -1);
  // The offset goes far past the left end. The dragged column's rectangle stops at the right edge
  // of Name, and the drop index stops at 1.
  header->DragColumnBy(2, -5000);
  EXPECT_EQ(header->GetColumnRect(2).left, header->GetCellRect(CPointL(0, 0)).right);
  EXPECT_EQ(header->GetDropIndex(), 1);
  // With drop index 1, column 2 takes place 1 and the former column 1 moves to place 2, so the
  // expected order is a plain swap.
  header->HandleColumnDropped();
  std::vector<std::string> expected = before;
  std::swap(expected[1], expected[2]);
  EXPECT_EQ(Keys(), expected);
  EXPECT_EQ(Keys()[0], "name");
  // MoveColumn keeps the same rule for direct calls: nothing may go to place 0 and nothing may
  // leave it.
  EXPECT_FALSE(header->MoveColumn(1, 0));
  EXPECT_FALSE(header->MoveColumn(0, 3));
}

TEST_F(ListView, ADroppedColumnLandsByTheDropRule) {
  // Columns 1 on are 130 wide: a right edge passes the next column's middle
  // after 66 pixels.
  struct Case {
    // Counted from the right edge of Name, column 3 spans 260 to 390 and column 4 has its middle
    // at 455. An offset of 66 puts the right edge at 456, just past it, and gives drop index 4. An
    // offset of 196 reaches 586, past column 5's middle at 585, and gives 5. To the left, -66 puts
    // the left edge at 194, past column 2's middle at 195. Drop indexes 4 and 5 both land the
    // column in place 4.
    int32_t column, offset, dropIndex, lands;
  } cases[] = {
      {3, 10, 3, 3},   // not past any middle: stays
      {3, 66, 4, 4},   // past the next column's middle: the next place
      {3, 196, 5, 4},  // two places on: the drop index less one
      {3, 326, 6, 5},  // three places on
      {3, -66, 2, 2},  // to the left: the drop index
      {3, -196, 1, 1}, // all the way to the Name column
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, because the drop before it changed the order.
    Build();
    const std::vector<std::string> before = Keys();
    header->DragColumnBy(c.column, c.offset);
    EXPECT_EQ(header->GetDropIndex(), c.dropIndex) << c.offset;
    header->HandleColumnDropped();
    EXPECT_EQ(Keys()[static_cast<size_t>(c.lands)], before[static_cast<size_t>(c.column)])
        << c.offset;
    // A move must neither lose a column nor double one.
    EXPECT_EQ(Keys().size(), before.size());
  }
}

TEST_F(ListView, ATitleDraggedThroughTheMousePathMovesAndDoesNotSort) {
  Build();
  const std::vector<std::string> before = Keys();
  const SortCriterion sorted = pane->Sorting().GetSortCriterion();
  // Sixty pixels into a column 130 wide is clear of both edge zones, so the press takes the title.
  // The move of 66 carries it just past the middle of column 4.
  DragAt(Left(3) + 60, 66);
  EXPECT_EQ(Keys()[4], before[3]);
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key, sorted.key);
}

// Sorting --------------------------------------------------------------------------------------

TEST_F(ListView, ClicksSortByTheColumnAndTheSortedColumnTogglesTheDirection) {
  Build();
  // These are places in the default order, which Build restores when no lists are given.
  const int32_t size = 3, created = 2;
  ASSERT_EQ(Keys()[size], "file-size");
  ClickAt(Left(size) + 60);
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), "file-size");
  EXPECT_EQ(header->GetSortedIndex(), size);
  // The sort state is 0 for a column that is not sorted, 1 for forward order and 2 for reversed
  // order.
  EXPECT_EQ(header->GetHeaderCell(size)->GetSortState(), 1);
  // A click on the column that is already sorted keeps the key and turns the direction round.
  ClickAt(Left(size) + 60);
  EXPECT_TRUE(pane->GetAdapter().IsSortReversed());
  EXPECT_EQ(header->GetHeaderCell(size)->GetSortState(), 2);
  ClickAt(Left(created) + 60);
  EXPECT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), "date-created");
  EXPECT_TRUE(pane->GetAdapter().IsSortReversed()) << "another column keeps the direction";
  // The direction carries over from file-size, so the newly sorted column goes straight to state 2
  // without passing through 1.
  EXPECT_EQ(header->GetHeaderCell(created)->GetSortState(), 2);
  EXPECT_EQ(header->GetHeaderCell(size)->GetSortState(), 0);
  ClickAt(30);
  EXPECT_EQ(header->GetSortedIndex(), 0) << "the Name column sorts too";
}

TEST_F(ListView, UseColumnDefaultsForgetsTheSavedListsAndSortsByName) {
  Build({"name", "rating"}, {"300", "99"});
  // The saved column is 99 wide, so 40 pixels in is on the title and away from both edges.
  ClickAt(Left(1) + 40);
  ASSERT_EQ(pane->Sorting().GetSortCriterion().key.UTF8String(), "rating");
  // The call forgets the saved lists and rebuilds the columns itself; no Build is needed after it.
  header->UseColumnDefaults();
  EXPECT_EQ(Keys()[1], "display-path");
  EXPECT_EQ(Width(0), 130 + Thumb());
  EXPECT_EQ(header->GetSortedIndex(), 0);
}

// List rows ---------------------------------------------------------------------------------------

TEST_F(ListView, RowsAreStripedOnceAndKeepTheirStripeAfterScrolling) {
  Build();
  BrowserCell* even = pane->AddCell(Node("a.jpg"), true);
  BrowserCell* odd = pane->AddCell(Node("b.jpg"), true);
  auto* renderer = dynamic_cast<RendererList*>(pane->GetRenderer());
  ASSERT_NE(renderer, nullptr);
  // Hides the fixture's context of the same name, so the rows are drawn into their own bitmap.
  Draw2DContext context(Draw2DContext::kBitmapARGB, 1200, 200);
  const CRectL row(0, 0, header->GetTotalWidth(), 40);
  // The row number chooses the stripe at the first draw: row 0 gets 2 and row 1 gets 1. A stripe
  // of 0 means that none has been chosen yet.
  renderer->DrawCell(*even, *pane, 0, row, context);
  renderer->DrawCell(*odd, *pane, 1, row, context);
  EXPECT_EQ(even->Measures().rowStripe, 2);
  EXPECT_EQ(odd->Measures().rowStripe, 1);
  // Row 7 is odd and would get stripe 1, but the cell already has 2 from its first draw and keeps
  // it.
  renderer->DrawCell(*even, *pane, 7, row, context);
  EXPECT_EQ(even->Measures().rowStripe, 2) << "kept until the pane resets it";
  pane->InvalidateCellLayouts();
  EXPECT_EQ(even->Measures().rowStripe, 0);
  const FillStyle& alternate = RendererList::GetRowFill(1);
  EXPECT_EQ(alternate.topColor, GetPanelAlternateFill().topColor);
  EXPECT_EQ(RendererList::GetRowFill(2).topColor, GetPanelBackgroundFill().topColor);
}

TEST_F(ListView, ColumnTextsLoseTheirLabelsAndSeconds) {
  // A label is taken off when text follows the colon and space. With nothing behind it, or no
  // space after the colon, the text comes back unchanged, so a column does not go blank by losing
  // its label.
  struct Case {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"Kind: JPEG file", "JPEG file"},
      {"Kind:", "Kind:"},
      {"Kind: ", "Kind: "},
      {"no label", "no label"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RendererList::StripFieldLabel(CString(c.text)).UTF8String(), c.stripped) << c.text;
}

TEST_F(ListView, AHeaderWithoutWidthGivesRowsFiveThousandWide) {
  auto* renderer = dynamic_cast<RendererList*>(pane->GetRenderer());
  ASSERT_NE(renderer, nullptr);
  // Build has not run yet, so there are no columns to add up and the renderer falls back to a row
  // width of 5000.
  ASSERT_EQ(header->GetTotalWidth(), 0);
  EXPECT_EQ(renderer->CalculateCellSize(*pane, 32).x, 5000);
  Build();
  EXPECT_EQ(renderer->CalculateCellSize(*pane, 32).x, header->GetTotalWidth());
}

TEST_F(ListView, AScriptColumnAsksTheCustomInfosetOnlyForThreeParts) {
  BrowserCell* cell = pane->AddCell(Node("a.jpg"), true);
  auto* renderer = dynamic_cast<RendererList*>(pane->GetRenderer());
  // These members have one, two and four dotted parts, and each gives an empty text.
  for (const char* member : {"ext", "ext.set", "ext.set.member.more"}) {
    SortCriterion c = Criterion("script", "Script");
    c.scriptProperty = CString(member);
    c.infosetKind = 0;
    EXPECT_TRUE(renderer->GetColumnText(*cell, CString("script"), c).IsEmpty()) << member;
  }
}

TEST_F(ListView, TheViewModeChoosesTheRenderer) {
  EXPECT_NE(dynamic_cast<RendererList*>(pane->GetRenderer()), nullptr);
  // The list renderer is shared by the pane and the header. When the mode changes, the header must
  // let go of it, or it would keep pointing to a renderer the pane no longer uses.
  EXPECT_EQ(header->GetRenderer(), pane->GetRenderer());
  pane->Layout().SetViewMode(BrowserPane::kDetailsView);
  EXPECT_NE(dynamic_cast<RendererDetails*>(pane->GetRenderer()), nullptr);
  EXPECT_EQ(header->GetRenderer(), nullptr) << "the list renderer left the header";
}

// Details -----------------------------------------------------------------------------------------

TEST_F(ListView, DetailsLinesContinueInAColumnTwoHundredFortyPixelsToTheRight) {
  const CRectL cell(0, 0, 600, 60);
  // The cell is 60 high with a margin of 6, so lines may reach down to 54. Those at 6, 22 and 38
  // fit, the last ending exactly at 54. A fourth would end at 70, so it goes back to the top at 6,
  // with its left edge moved from 100 to 340.
  const CRectL first(100, 6, 334, 22);
  const CRectL second = RendererDetails::NextLine(first, 16, 16, cell);
  EXPECT_EQ(second, CRectL(100, 22, 334, 38));
  const CRectL third = RendererDetails::NextLine(second, 16, 16, cell);
  EXPECT_EQ(third, CRectL(100, 38, 334, 54));
  const CRectL fourth = RendererDetails::NextLine(third, 16, 16, cell);
  EXPECT_EQ(fourth, CRectL(340, 6, 574, 22)) << "the next column, 240 pixels on";
  // The next column starts at 580 and would end at 814, so its right edge is cut to 594.
  const CRectL capped = RendererDetails::NextLine(CRectL(340, 38, 574, 54), 16, 16, cell);
  EXPECT_EQ(capped.right, 594) << "capped at the cell's right edge less 6";
  // Another 240 pixels on, the left edge is at 820, beyond the limit of 594. The result then has
  // no positive width, and a caller must expect that.
  const CRectL beyond = RendererDetails::NextLine(CRectL(580, 38, 594, 54), 16, 16, cell);
  EXPECT_LE(beyond.Width(), 0) << "a column beyond the cell is empty";
}

TEST_F(ListView, AFolderHasNoSizeOrKindLineAndAnExtraLineOfTheTableIsShownOnce) {
  pane->Layout().SetViewMode(BrowserPane::kDetailsView);
  auto* renderer = dynamic_cast<RendererDetails*>(pane->GetRenderer());
  ASSERT_NE(renderer, nullptr);
  const std::string folderPath = folder.path + "/sub";
  ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
  BrowserCell* dir = pane->AddCell(KelvraCore::KelvraNode::GetNode(CString(folderPath.c_str())), true);
  BrowserCell* file = pane->AddCell(Node("c.jpg"), true);
  // The lines are built anew at each call, so a changed preference shows at the next call without
  // a redraw or a notice.
  auto texts = [&](BrowserCell* cell) {
    std::vector<std::string> out;
    for (const DetailsLine& line : renderer->BuildDetailsLines(*cell))
      out.push_back(line.text.UTF8String());
    return out;
  };
  const std::vector<std::string> dirLines = texts(dir);
  ASSERT_FALSE(dirLines.empty());
  EXPECT_EQ(dirLines.front(), "sub");
  const std::vector<std::string> fileLines = texts(file);
  EXPECT_EQ(fileLines.front(), "c.jpg");
  // The expected text comes from the same display function and may be empty. The counts below are
  // made just when there is a text to look for.
  const CString size = KelvraCore::GetFieldDisplayString(
      file->GetNode(), file->GetMetadata(), CString("file-size"),
      KelvraCore::FieldDisplayMode::Labelled);
  if (!size.IsEmpty())
    EXPECT_EQ(std::count(fileLines.begin(), fileLines.end(), size.UTF8String()), 1);
  for (const std::string& line : dirLines) {
    EXPECT_EQ(line.find("Size"), std::string::npos) << line;
    EXPECT_EQ(line.find("Kind"), std::string::npos) << line;
  }
  // "file-size" as extra line 2 is shown once, in the table's place.
  prefs->SetShowExtraMetadataLine(true, 2, false);
  prefs->SetExtraMetadataLineType(CString("file-size"), 2, false);
  const std::vector<std::string> again = texts(file);
  if (!size.IsEmpty())
    EXPECT_EQ(std::count(again.begin(), again.end(), size.UTF8String()), 1);
  // The extra line adds nothing to the total, since file-size already has its line in the table.
  EXPECT_EQ(again.size(), fileLines.size());
}

TEST_F(ListView, ATemplateLineShowsItsEvaluatedTextAndOnlyItsOwnLinkMayRunAsScript) {
  pane->Layout().SetViewMode(BrowserPane::kDetailsView);
  auto* renderer = dynamic_cast<RendererDetails*>(pane->GetRenderer());
  ASSERT_NE(renderer, nullptr);
  BrowserCell* file = pane->AddCell(Node("t.jpg"), true);
  prefs->SetShowExtraMetadataLine(true, 1, false);
  // Double square brackets make the preference a template instead of a field key.
  prefs->SetExtraMetadataLineType(CString("[[own]]"), 1, false);
  prefs->SetShowExtraMetadataLine(true, 2, false);
  prefs->SetExtraMetadataLineType(CString("[[value]]"), 2, false);
  // Finds the template lines by the prefix that Echo writes, or by their being empty as they are
  // without a template service. This works as long as no other line of the cell is empty.
  auto templateLines = [&] {
    std::vector<DetailsLine> found;
    for (const DetailsLine& line : renderer->BuildDetailsLines(*file))
      if (line.text.UTF8String().rfind("from ", 0) == 0 || line.text.IsEmpty())
        found.push_back(line);
    return found;
  };
  // Without the template language the lines are there, empty.
  ASSERT_EQ(templateLines().size(), 2u);
  EXPECT_TRUE(templateLines()[0].text.IsEmpty());
  // Gives both templates the same script link but marks it as the template's own just for the
  // first. The two lines then differ in the flag and not in the link, which shows that the flag is
  // carried through for each line.
  struct Echo final : DisplayTemplateServices {
    DisplayTemplateText EvaluateDisplayTemplate(ScriptServices&, const BrowserNodeRef& node,
                                                const CString& text) override {
      DisplayTemplateText out;
      out.text =
          CString(("from " + text.UTF8String() + " " + node->GetName().UTF8String()).c_str());
      out.link = CString("javascript://x");
      out.linkFromTemplate = text.UTF8String() == "[[own]]";
      return out;
    }
  } echo;
  host.services.SetDisplayTemplates(&echo);
  const std::vector<DetailsLine> lines = templateLines();
  // The services point to a local object. They are cleared before the next assertion, which can
  // leave the test early and would otherwise leave them pointing to an object that is gone.
  host.services.SetDisplayTemplates(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.UTF8String(), "from [[own]] t.jpg");
  EXPECT_TRUE(lines[0].linkFromTemplate);
  EXPECT_EQ(lines[1].text.UTF8String(), "from [[value]] t.jpg");
  // The link text is kept as it came; whoever follows the link must look at the flag before
  // running it as a script.
  EXPECT_EQ(lines[1].linkText.UTF8String(), "javascript://x");
  EXPECT_FALSE(lines[1].linkFromTemplate) << "a value's link is only looked up as a node";
}

TEST_F(ListView, TheCellsOwnMetadataGivesItsKeywordsAndFieldsInTheListAndDetails) {
  BrowserCell* file = pane->AddCell(Node("k.jpg"), true);
  const BrowserNodeRef node = file->GetNode();
  node->GetInfoset(KelvraCore::kMetadataInfoset);
  auto element = node->GetCacheElement();
  // The infoset is marked good by hand and given its metadata below, so the values come from the
  // packet in this test and not from reading the file.
  element->SetInfosetStatus(KelvraCore::kMetadataInfoset, CString(), CString(),
                            KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  // A small XMP packet with two keywords, in the order sea then boat, and a caption, all in the
  // application's own namespace.
  const std::string packet =
      std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                  "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                  "rdf:about='' xmlns:t='") +
      KelvraCore::kNS_Tessaline +
      "'><t:Keywords><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>boat</rdf:li></rdf:Bag></t:Keywords>"
      "<t:Caption>At the harbour</t:Caption></rdf:Description></rdf:RDF></x:xmpmeta>";
  element->GetMetadataInfoset()->SetMetadata(
      boost::make_shared<KelvraCore::Metadata>(packet.data(), packet.size()));

  auto* list = dynamic_cast<RendererList*>(pane->GetRenderer());
  ASSERT_NE(list, nullptr);
  // The namespace and property tell the column which metadata value to read; the key alone does
  // not carry them in a criterion made here.
  SortCriterion keywords = Criterion("keywords", "Keywords");
  keywords.xmpNamespace = CString(KelvraCore::kNS_Tessaline);
  keywords.xmpProperty = CString("Keywords");
  // The packet lists sea first, so the result shows that keywords are sorted before they are
  // joined with a comma and a space.
  EXPECT_EQ(list->GetColumnText(*file, CString("keywords"), keywords).UTF8String(), "boat, sea");

  pane->Layout().SetViewMode(BrowserPane::kDetailsView);
  auto* details = dynamic_cast<RendererDetails*>(pane->GetRenderer());
  ASSERT_NE(details, nullptr);
  prefs->SetShowExtraMetadataLine(true, 1, false);
  prefs->SetExtraMetadataLineType(CString("keywords"), 1, false);
  prefs->SetShowExtraMetadataLine(true, 2, false);
  prefs->SetExtraMetadataLineType(CString("description"), 2, false);
  std::vector<std::string> texts;
  for (const DetailsLine& line : details->BuildDetailsLines(*file))
    texts.push_back(line.text.UTF8String());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "boat, sea"), texts.end());
  const CString caption = KelvraCore::GetFieldDisplayString(
      node, file->GetMetadata(), CString("description"), KelvraCore::FieldDisplayMode::Labelled);
  // Checks the expected text itself first. Without this, a label with no caption behind it could
  // match a line and the comparison below would prove nothing.
  ASSERT_NE(caption.UTF8String().find("At the harbour"), std::string::npos);
  EXPECT_NE(std::find(texts.begin(), texts.end(), caption.UTF8String()), texts.end());
}

TEST_F(ListView, DefaultWidthColumnsFitTheirContentOnTheFirstDrawWithItems) {
  // The 333 for document-kind is a saved width, which fitting has to leave alone.
  Build({"name", "file-size", "document-kind"}, {"", "", "333"});
  const std::string name = "a rather long name for a picture.jpg";
  pane->AddCell(Node(name), true);
  pane->AddCell(Node("b.jpg"), true);
  // The columns fitted at the first draw with items; a rebuild fits again.
  EXPECT_TRUE(header->IsFittedOnce());
  // A rebuild clears the flag, so the next fit measures the columns afresh.
  header->RebuildColumns();
  EXPECT_FALSE(header->IsFittedOnce());
  auto* renderer = dynamic_cast<RendererList*>(pane->GetRenderer());
  ASSERT_NE(renderer, nullptr);
  header->FitColumnsOnce();
  EXPECT_TRUE(header->IsFittedOnce());
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  const int32_t text = measure.GetTextWidth(CString(name.c_str()), GetContentTextStyle(false).font, true);
  // Makes sure that the name was really measured, so the sum below does not rest on a width near
  // zero.
  ASSERT_GT(text, 100);
  BrowserCell* first = pane->GetShownCell(0);
  // The fitted Name width is the text, the image column of the first row and 10 pixels more. The
  // longest name decides, since the other cell's name is much shorter.
  EXPECT_EQ(Width(0), text + renderer->ImageColumnWidth(*first) + 10);
  EXPECT_EQ(Width(2), 333) << "a saved width is kept";
  const int32_t fitted = Width(1);
  // The 50 pixels would be lost if the second call fitted the column again.
  header->ResizeColumnBy(1, 50);
  header->FitColumnsOnce();
  EXPECT_EQ(Width(1), fitted + 50) << "only once";
}

// Menus ----------------------------------------------------------------------------------------

TEST_F(ListView, TheNameColumnsMenuOffersNeitherCloseColumnNorOtherFields) {
  Build();
  struct Seen {
    std::string text;
    bool enabled, checked;
  };
  // Lists the menu's items in order. A separator is recorded as a dash, so that the places used
  // below count it too; an item of any other kind without text would be left out and shift them.
  auto items = [](Tarvo::CMenu& menu) {
    std::vector<Seen> seen;
    for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
      Tarvo::CMenuItem* item = menu.GetItem(i);
      if (dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr)
        seen.push_back({"-", false, false});
      else if (auto* text = dynamic_cast<Tarvo::CTextItem*>(item))
        seen.push_back({text->GetText().UTF8String(), text->IsEnabledByDefault(),
                        text->IsCheckedByDefault()});
    }
    return seen;
  };
  Tarvo::CMenu* name = header->GetHeaderCell(0)->GetCellContextMenu(0, 5, 5, nullptr);
  ASSERT_NE(name, nullptr);
  const std::vector<Seen> nameItems = items(*name);
  ASSERT_GE(nameItems.size(), 8u);
  // The menu offers at most 20 fields. With 20 of them at 0 to 19, Close Column is at 21 and
  // Insert Column at 23.
  const size_t fields = std::min<size_t>(host.criteria.size(), 20);
  for (size_t i = 0; i < fields; ++i)
    EXPECT_FALSE(nameItems[i].enabled) << nameItems[i].text;
  // The field is checked although it is disabled: the mark shows what the column displays, not
  // what can be chosen.
  EXPECT_TRUE(nameItems[0].checked) << "the column's own field";
  EXPECT_EQ(nameItems[fields + 1].text, "Close Column");
  EXPECT_FALSE(nameItems[fields + 1].enabled);
  EXPECT_EQ(nameItems[fields + 3].text, "Insert Column");
  EXPECT_EQ(nameItems.back().text, "Use Column Defaults");
  EXPECT_TRUE(nameItems.back().enabled);
  // An ordinary column is the counterpart: the same places in its menu are enabled.
  Tarvo::CMenu* other = header->GetHeaderCell(3)->GetCellContextMenu(3, 5, 5, nullptr);
  const std::vector<Seen> otherItems = items(*other);
  EXPECT_TRUE(otherItems[0].enabled);
  EXPECT_TRUE(otherItems[fields + 1].enabled);
}

TEST_F(ListView, TheColumnMenusCommandsCloseReplaceAndInsertColumns) {
  Build();
  HeaderCell* size = header->GetHeaderCell(3);
  ASSERT_EQ(size->GetKey().UTF8String(), "file-size");
  Tarvo::CMenu* menu = size->GetCellContextMenu(3, 5, 5, nullptr);
  // Finds a command by its text in the top level of the menu, so the same title inside the Insert
  // Column submenu does not match. If nothing matches, it returns an empty id.
  auto idOf = [&](Tarvo::CMenu& m, const std::string& text) {
    for (unsigned long i = 0; i < m.ItemCount(); ++i)
      if (auto* item = dynamic_cast<Tarvo::CTextItem*>(m.GetItem(i));
          item != nullptr && item->GetText().UTF8String() == text)
        return item->ID();
    return Tarvo::CItemID();
  };
  // Another field: the column shows it instead.
  const std::string rating = header->GetColumnTitle(CString("rating")).UTF8String();
  EXPECT_TRUE(size->HandleCommand(Tarvo::CCommandMessage(idOf(*menu, rating))));
  // The same cell object now shows another field; the column is not replaced by a new one, so the
  // pointer stays usable.
  EXPECT_EQ(size->GetKey().UTF8String(), "rating");
  // Its own field closes it, at the next draw.
  const int32_t count = header->GetColumnCount();
  menu = size->GetCellContextMenu(3, 5, 5, nullptr);
  // Choosing the checked field a second time works like Close Column. It takes effect later, so
  // the count is unchanged until the pending close is applied.
  EXPECT_TRUE(size->HandleCommand(Tarvo::CCommandMessage(idOf(*menu, rating))));
  EXPECT_EQ(header->GetColumnCount(), count);
  header->ApplyPendingClose();
  EXPECT_EQ(header->GetColumnCount(), count - 1);
  // The background menu appends.
  Tarvo::CMenu* background = header->GetNothingContextMenu();
  ASSERT_NE(background, nullptr);
  EXPECT_FALSE(dynamic_cast<Tarvo::CTextItem*>(background->GetItem(0))->IsEnabledByDefault());
  // The column with this field was just closed, so adding it again makes a single column, at the
  // right end.
  EXPECT_TRUE(header->HandleBackgroundCommand(idOf(*background, rating)));
  EXPECT_EQ(Keys().back(), "rating");
}

// Notices, scrolling to an inserted column, the resize cursor --------------------------------

TEST_F(ListView, ThePreferenceAndDocumentNoticesReloadTheSavedColumns) {
  Build({"name", "file-size"}, {"200", "90"});
  // The column goes from 90 to 100, and this is not yet in the preferences. If the notice read the
  // lists before saving them, the width would fall back to 90.
  header->ResizeColumnBy(1, 10);
  // A line-count change saves the columns, reads them back and rebuilds.
  EXPECT_TRUE(header->HandleOther(PrefMessage(PrefIDs::LineCountChanged())));
  EXPECT_EQ(Width(1), 100);
  std::vector<CString> widths;
  prefs->GetStringArray(CString("ListViewFieldWidths"), widths);
  ASSERT_GE(widths.size(), 2u);
  EXPECT_EQ(widths[1].UTF8String(), "100");
  // A new target reads what another window saved meanwhile.
  prefs->SetStringArray(CString("ListViewHeaderFields"), {CString("name"), CString("rating")});
  prefs->SetStringArray(CString("ListViewFieldWidths"), {CString("150"), CString("70")});
  header->HandleBroadcast(Tarvo::CBroadcast(Tarvo::CObjID("Note/Target")), nullptr);
  // It saved its own columns first, so its own lists win.
  EXPECT_EQ(Keys()[1], "file-size");
  EXPECT_EQ(Width(1), 100);
  // A workspace's sort change marks the sorted column.
  pane->GetAdapter().SetSortCriterion(header->GetHeaderCell(1)->GetCriterion(), false, true);
  header->HandleBroadcast(Tarvo::CBroadcast(Tarvo::CObjID("Note/CurrentWorkspace")), nullptr);
  EXPECT_EQ(header->GetSortedIndex(), 1);
}

TEST_F(ListView, AReadingOfTheShownFolderSeenInProgressResortsThePaneWhenItCompletes) {
  host.folder = KelvraCore::KelvraNode::GetNode(CString(folder.path.c_str()));
  Build();
  // The host's folder has to be set before this call, since the notices below are compared with
  // the folder that the header follows.
  header->FollowCurrentFolder();
  BrowserCell* cell = pane->AddCell(Node("a.jpg"), true);
  const CRectL row(0, 0, header->GetTotalWidth(), 40);
  Draw2DContext context(Draw2DContext::kBitmapARGB, 1200, 200);
  // Drawing gives the cell a stripe. It serves as the sign to watch: it stays non-zero until the
  // pane clears its cell layouts.
  pane->GetRenderer()->DrawCell(*cell, *pane, 1, row, context);
  ASSERT_NE(cell->Measures().rowStripe, 0);
  // Makes a notice about a node's children with the given change. The source node is what tells
  // the shown folder from any other.
  auto notice = [&](int32_t change, const BrowserNodeRef& source) {
    auto data = KelvraCore::CacheMessageData::Create(change, KelvraCore::kChildrenInfoset, {});
    data->SetSourceNode(source);
    return KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, data);
  };
  // A completion not seen in progress, or of another folder, does nothing.
  EXPECT_TRUE(header->HandleOther(notice(KelvraCore::kChangeChildrenComplete, host.folder)));
  EXPECT_NE(cell->Measures().rowStripe, 0);
  // A batch from another node must not mark the shown folder as loading, or a later completion
  // would resort the pane for no reason.
  EXPECT_TRUE(header->HandleOther(notice(KelvraCore::kChangeChildrenBatch, Node("b.jpg"))));
  EXPECT_FALSE(header->IsChildrenLoading());
  // A batch from the shown folder sets the loading state. The completion after it clears the state
  // and resorts the pane.
  EXPECT_TRUE(header->HandleOther(notice(KelvraCore::kChangeChildrenBatch, host.folder)));
  EXPECT_TRUE(header->IsChildrenLoading());
  EXPECT_TRUE(header->HandleOther(notice(KelvraCore::kChangeChildrenComplete, host.folder)));
  EXPECT_FALSE(header->IsChildrenLoading());
  EXPECT_EQ(cell->Measures().rowStripe, 0) << "the cells' layouts were cleared";
}

TEST_F(ListView, AnInsertedColumnScrollsIntoViewFromEitherSide) {
  // These seven columns alone come to 300 + 6 * 400 = 2700 pixels, far wider than the view, so
  // scrolling is needed to reach the last ones.
  Build({"name", "display-path", "date-created", "file-size", "document-kind", "rating", "label"},
        {"300", "400", "400", "400", "400", "400", "400"});
  for (int i = 0; i < 30; ++i)
    pane->AddCell(Node("p" + std::to_string(i) + ".jpg"), true);
  ASSERT_GT(header->GetTotalWidth(), 2000);
  CRectL view;
  pane->GetView(view);
  // Right of the view: scrolled by its right edge.
  const int32_t last = header->GetColumnCount() - 1;
  // The right edge of the last column is the sum of all widths. Taking the view's width from it
  // gives the smallest scroll that shows the column whole.
  int32_t right = 0;
  for (int32_t i = 0; i <= last; ++i)
    right += Width(i);
  EXPECT_TRUE(header->ScrollToColumn(last));
  EXPECT_EQ(pane->GetScrollPosition().x, right - view.Width());
  EXPECT_FALSE(header->ScrollToColumn(last)) << "already in view";
  // Under the Name column: scrolled by its left edge.
  EXPECT_TRUE(header->ScrollToColumn(1));
  EXPECT_EQ(pane->GetScrollPosition().x, 0);
  // Through the column menu's Insert Column item.
  pane->ScrollTo(CPointL(0, 0), true, false);
  HeaderCell* cell = header->GetHeaderCell(6);
  Tarvo::CMenu* menu = cell->GetCellContextMenu(6, 5, 5, nullptr);
  Tarvo::CMenu* insert = nullptr;
  for (unsigned long i = 0; i < menu->ItemCount() && insert == nullptr; ++i)
    if (auto* item = dynamic_cast<Tarvo::CSubMenuItem*>(menu->GetItem(i)))
      insert = item->Submenu();
  ASSERT_NE(insert, nullptr);
  const int32_t before = header->GetColumnCount();
  // The new column goes directly behind column 6, at place 7. The sum below therefore includes it,
  // and its right edge must lie within the scrolled view.
  ASSERT_TRUE(cell->HandleCommand(Tarvo::CCommandMessage(insert->GetItem(0)->ID())));
  ASSERT_EQ(header->GetColumnCount(), before + 1);
  int32_t newRight = 0;
  for (int32_t i = 0; i <= 7; ++i)
    newRight += Width(i);
  EXPECT_GE(pane->GetScrollPosition().x + view.Width(), newRight);
}

TEST_F(ListView, TheColumnEdgesShowTheLeftRightCursorAndTheTitlesTheArrow) {
  Build();
  header->SetActive(true);
  // Sends one rollover at x and returns the cursor shown after it, so each check sees the effect
  // of its own position.
  auto hover = [&](int32_t x) {
    header->HandleRollover(Tarvo::CMouseState(CPointL(x, 5), Tarvo::CKeyboardMod(),
                                              Tarvo::CSystemTime(0.0)));
    return plat::GetShownCursor();
  };
  const int32_t edge = Left(1);
  const plat::ShownCursor bar = hover(edge + 2);
  EXPECT_FALSE(bar.theme);
  // The resize cursor is an image and not one of the system's theme cursors, so it is recognised
  // by comparing the image bytes.
  EXPECT_EQ(0, std::memcmp(bar.image.data, Tarvo::BarLtoRCursor().Record().data, sizeof bar.image.data));
  // The cell remembers the zone from the last rollover; the move to the title further on must
  // clear it again.
  EXPECT_TRUE(header->GetHeaderCell(1)->InLeftZone());
  const plat::ShownCursor arrow = hover(edge + 40);
  EXPECT_TRUE(arrow.theme);
  EXPECT_EQ(arrow.themeCursor, plat::kThemeArrowCursor);
  EXPECT_FALSE(header->GetHeaderCell(1)->InLeftZone());
  // This is the same edge from its other side: two pixels to the left lies in Name, whose right
  // zone shows the resize cursor too.
  EXPECT_FALSE(hover(edge - 2).theme) << "the right zone of the Name column";
}

} // namespace

