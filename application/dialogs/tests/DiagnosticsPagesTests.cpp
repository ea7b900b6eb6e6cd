//===- application/dialogs/tests/DiagnosticsPagesTests.cpp ----------------===//
//
// The diagnostics pages: their order, byte counts, the probe of the
// largest block and the job counts before the core runs.
//
// The list: its heads by the current page, the disclosure memory, the
// period's text and the label column's bounds. The pane: its refresh
// button, page choice and threshold item, and the refresh-period dialog.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>

#include "application/dialogs/DebugList.h"
#include "application/dialogs/DebugPane.h"
#include "application/dialogs/DiagnosticsPages.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "application/shell/CommandIDs.h"
#include "framework/controls/CButtonControl.h"
#include "framework/controls/CEditNumber.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMouseState.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;

std::string StoredText(const char* key) {
  Tarvo::CString value;
  return GetPreferences()->GetString(testing::C(key), value) ? testing::S(value) : std::string("<none>");
}

// Flattens the rows to "label=value", so that one comparison checks a whole page: labels, values,
// count and order.
std::vector<std::string> Texts(const DebugRows& rows) {
  std::vector<std::string> out;
  for (const auto& [label, value] : rows)
    out.push_back(S(label) + "=" + S(value));
  return out;
}

TEST(DiagnosticsPages, TheRegistryOrderAndTheByteCounts) {
  std::vector<std::string> names;
  for (DebugPage* page : GetDebugPages())
    names.push_back(S(page->GetName()));
  // The order is more than looks: the loop below and the list tests pick pages and heads by index,
  // for example 1 for the job counts and 3 for the allocations.
  EXPECT_EQ(names, (std::vector<std::string>{"Fragmentation", "Job Counts", "Session", "Allocations",
                                             "Scripting Allocations"}));
  // The quotient is cut towards zero: 2047 / 1024 gives 1 and -2048 gives -2. Below 1024 in size
  // the count stays in bytes, zero has no unit, and KB is the largest unit: 5 * 2^40 / 2^10 =
  // 5368709120.
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0"},          {1, "1 byte"},  {1023, "1023 bytes"},       {-5, "-5 bytes"},
               {1024, "1 KB"},    {2047, "1 KB"}, {-2048, "-2 KB"},           {int64_t(5) << 40, "5368709120 KB"}};
  for (const auto& c : cases)
    EXPECT_EQ(S(GetDebugPages()[0]->FormatByteCount(c.bytes)), c.text) << c.bytes;
  // The two allocation pages give no rows here, which is why their heads appear closed in the list
  // tests.
  for (size_t i : {3u, 4u}) {
    DebugRows rows;
    GetDebugPages()[i]->GetRows(rows);
    EXPECT_TRUE(rows.empty());
  }
}

class Diagnostics : public DialogTest {};

/// Gives blocks up to a size only, and remembers what it was asked.
unsigned long gLargest = 0;
// The sizes in the order of the requests; the test reads the first, the last and their number. It
// is a global, so it has to be cleared before each part that counts.
std::vector<unsigned long> gAsked;
int gFreed = 0;
// Takes the allocator's place in the page. Every size granted yields one real byte from malloc, so
// a "120 MB" block costs nothing, but nobody may write to it.
void* Limited(unsigned long size) {
  gAsked.push_back(size);
  // A size equal to the limit is still granted; only a larger one is refused.
  if (size > gLargest)
    return nullptr;
  return std::malloc(1);
}
// The partner of Limited: its blocks come from std::malloc and so must go back through std::free.
void Free(void* block) {
  ++gFreed;
  std::free(block);
}

TEST_F(Diagnostics, TheLargeBlockIsProbedOnlyOnceItsHeadWasOpened) {
  if (IsSkipped())
    return;
  // A page of its own rather than the registered one, since the allocation functions are handed
  // over in the constructor.
  MemoryBlockDebugPage page(&Limited, &Free);
  gAsked.clear();
  DebugRows rows;
  page.GetRows(rows);
  // With no disclosure stored, the page answers a single placeholder row instead of a size.
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"-=-"}));
  EXPECT_TRUE(gAsked.empty()) << "nothing allocated before the head was opened";

  // The key is the page's name followed by "Disclosure"; the list's heads store their state under
  // the same pattern.
  GetPreferences()->SetBool(C("FragmentationDisclosure"), true);
  // The probe goes down from 500 MB in steps of 5 MB. With a limit of 123 MB the request for 125
  // is refused and the one for 120 granted, so the row reads 120 and not 123.
  gLargest = 123 * 1048576;
  gFreed = 0;
  // A stale row is put in first: the page has to replace what the caller passes, not append to it.
  rows = {{C("old"), C("row")}};
  page.GetRows(rows);
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Large Block=120 MB"}));
  EXPECT_EQ(gAsked.front(), 500ul * 1048576);
  EXPECT_EQ(gFreed, 1) << "the block it got is freed at once";

  // One byte short of the smallest request, so every request fails and the row shows "!!!!". From
  // 500 down to 5 in steps of 5 makes exactly 100 requests; a size of 0 is not tried.
  gLargest = 5 * 1048576 - 1;
  gAsked.clear();
  rows.clear();
  page.GetRows(rows);
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Large Block=!!!!"}));
  EXPECT_EQ(gAsked.size(), 100u);
  EXPECT_EQ(gAsked.back(), 5ul * 1048576);
}

TEST_F(Diagnostics, JobCountsAreZeroBeforeTheCoreRunsAndTheSessionHasSixRows) {
  if (IsSkipped())
    return;
  DebugRows rows;
  // A temporary page is enough, as the rows belong to the caller and are read after the page has
  // gone.
  KelvraControllerDebugPage().GetRows(rows);
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Metadata Write=0", "Cache Export=0", "Thumbnail Extraction=0",
                                                   "XMP Extraction=0", "Preview Extraction=0",
                                                   "Full Size Extraction=0", "Cache Write=0",
                                                   "Load Pix to Memory=0"}));
  rows.clear();
  KelvraSessionDebugPage().GetRows(rows);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(S(rows[0].first), "Node Cache Threshold");
  EXPECT_EQ(S(rows[3].first), "Thumbnails in Cache");
  // The value has the form "number, more". A separator at index 1 means that the first number has
  // a single digit, without fixing the rest of the text.
  EXPECT_EQ(S(rows[3].second).find(", "), 1u) << S(rows[3].second);
}

} // namespace
} // namespace KelvraUI

namespace KelvraUI {
namespace {

class DiagnosticsList : public testing::DialogTest {
protected:
  // The window has to go before the base class tears down the dialogs and the test world. Left to
  // the member's own destructor, it would be deleted only after all of that.
  void TearDown() override {
    if (!IsSkipped())
      window.reset();
    DialogTest::TearDown();
  }
  /// A list in a dialog window of the program's.
  DebugList* Make() {
    InputDialog::GetBuilder();
    // A second call replaces the window of the first, and a list made earlier goes with its
    // window. Tests use this to see what a new list reads from the preferences.
    window.reset(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
    if (!window)
      return nullptr;
    // The window takes the list over, so it is not deleted here. The width of 300 is the one from
    // which the label column's upper bound is computed below.
    auto* list = new DebugList(*window, Tarvo::CRectL(0, 0, 300, 400), Tarvo::CObjID("Kelvra/DebugPane/DebugList"));
    list->InitializeView();
    return list;
  }
  // Answers the heads in the order of the tree, each by its page's name, with " closed" added when
  // it is not open.
  static std::vector<std::string> Heads(DebugList* list) {
    std::vector<std::string> out;
    Tarvo::CListSheetRoot* root = list->GetRoot();
    for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
      auto* head = dynamic_cast<DebugHead*>(root->GetChildByIndex(i));
      out.push_back(testing::S(head->Page()->GetName()) + (head->IsOpen() ? "" : " closed"));
    }
    return out;
  }
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(DiagnosticsList, WithoutPreferencesEveryPageIsShownOpenAndARefreshRunsOnce) {
  if (IsSkipped())
    return;
  DebugList* list = Make();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetLabelWidth(), 130);
  EXPECT_EQ(list->GetRefreshPeriod(), 0.0);
  EXPECT_FALSE(list->StartRefresh()) << "period 0 refreshes once";
  EXPECT_FALSE(list->IsRefreshing());
  // A head without rows has nothing to open.
  EXPECT_EQ(Heads(list), (std::vector<std::string>{"Fragmentation", "Job Counts", "Session", "Allocations closed",
                                                   "Scripting Allocations closed"}));
  // Making the list is enough to store the page choice; nothing has been chosen yet.
  EXPECT_EQ(StoredText("CurrentDebugPage"), "all");

  EXPECT_EQ(list->GetRoot()->GetChildByIndex(1)->AsNode()->GetChildCount(), 8u) << "each row once";
  // Opening the window and refreshing again must rebuild the rows under a head. Appending would
  // turn the 8 job rows into 16.
  window->Open();
  list->RefreshOpenPages();
  EXPECT_EQ(list->GetRoot()->GetChildByIndex(1)->AsNode()->GetChildCount(), 8u) << "each row once";
  long y = 0;
  list->GetRoot()->GetChildByIndex(2)->GetSlotOffset(&y);
  // A head is 19 high and a row 17. The first page has one row and the second eight, so the third
  // head starts at 19 + 17 + 19 + 136 = 191.
  EXPECT_EQ(y, 19 + 17 + 19 + 8 * 17) << "the third head follows the rows of the first two";

  // A head without rows cannot be toggled; one with rows remembers.
  auto* allocations = dynamic_cast<DebugHead*>(list->GetRoot()->GetChildByIndex(3));
  allocations->ClickSlot(*list, Tarvo::CMouseClick(), 0, 0);
  EXPECT_FALSE(allocations->IsOpen());
  // Starts as true, so that the check after the click on the job counts can only pass if a stored
  // false was really read.
  bool open = true;
  EXPECT_FALSE(GetPreferences()->GetBool(testing::C("AllocationsDisclosure"), open));
  auto* jobs = dynamic_cast<DebugHead*>(list->GetRoot()->GetChildByIndex(1));
  jobs->ClickSlot(*list, Tarvo::CMouseClick(), 0, 0);
  // The click both closes the head and writes the preference; the value is looked at only when the
  // key was found.
  EXPECT_TRUE(GetPreferences()->GetBool(testing::C("Job CountsDisclosure"), open) && !open);

  // Choosing one page takes the other heads out of the tree. When "all" brings them back, the job
  // counts are still closed, so the state outlives the head's absence.
  list->SetCurrentPage(testing::C("Session"));
  EXPECT_EQ(Heads(list), (std::vector<std::string>{"Session"}));
  list->SetCurrentPage(testing::C("all"));
  EXPECT_EQ(Heads(list).size(), 5u);
  EXPECT_EQ(Heads(list)[1], "Job Counts closed");
}

TEST_F(DiagnosticsList, ThePeriodIsWrittenRoundedInTheCLocaleAndKeptAsGiven) {
  if (IsSkipped())
    return;
  EXPECT_EQ(testing::S(FormatRefreshPeriod(2.345)), "2.35");
  // 0.125 is an exact binary tie. It goes up to 0.13, where printf's usual rounding to even would
  // give 0.12.
  EXPECT_EQ(testing::S(FormatRefreshPeriod(0.125)), "0.13");
  EXPECT_EQ(testing::S(FormatRefreshPeriod(10)), "10");
  EXPECT_EQ(ParseRefreshPeriod(testing::C("2.35")), 2.35);
  // Parsing stops at the first character that does not fit, so "2,35" yields 2. A text without a
  // number yields 0, the period that refreshes only once.
  EXPECT_EQ(ParseRefreshPeriod(testing::C("2,35")), 2.0) << "a comma is not a decimal point";
  EXPECT_EQ(ParseRefreshPeriod(testing::C("x")), 0.0);
  DebugList* list = Make();
  ASSERT_NE(list, nullptr);
  // The list keeps the exact 2.345 in memory while the preference gets the rounded text, so the
  // two differ until a new list reads the preference.
  list->SetRefreshPeriod(2.345);
  EXPECT_EQ(StoredText("debugTimerPeriod"), "2.35");
  EXPECT_EQ(list->GetRefreshPeriod(), 2.345);
  EXPECT_TRUE(list->StartRefresh());
  EXPECT_TRUE(list->IsRefreshing());
  list->StopRefresh();
  EXPECT_FALSE(list->IsRefreshing());
  // This list has only the stored text to go by and therefore starts with 2.35.
  DebugList* later = Make();
  EXPECT_EQ(later->GetRefreshPeriod(), 2.35);
}

TEST(DiagnosticsMenu, TheThresholdItemAlternatesBetween4000And0) {
  // The threshold belongs to the core and not to a fixture, so the test must put it back itself.
  const uint32_t saved = KelvraCore::GetNodeCacheThreshold();
  // The item is no plain on and off switch: 4000 becomes 0, while 0 and a foreign value such as
  // 123 both become 4000.
  for (const auto& [before, after] : {std::pair<uint32_t, uint32_t>{4000, 0}, {0, 4000}, {123, 4000}}) {
    KelvraCore::SetNodeCacheThreshold(before);
    ToggleNodeCacheThreshold();
    EXPECT_EQ(KelvraCore::GetNodeCacheThreshold(), after) << before;
  }
  KelvraCore::SetNodeCacheThreshold(saved);
}

TEST_F(DiagnosticsList, TheLabelColumnKeepsItsBounds) {
  if (IsSkipped())
    return;
  DebugList* list = Make();
  ASSERT_NE(list, nullptr);
  // The arguments are the width at the start, the distance dragged and the list's width. 130 - 500
  // = -370 lies below the minimum, so the old width stays instead of being raised to 37.
  list->SetLabelWidth(DebugList::DraggedLabelWidth(130, -500, 300));
  EXPECT_EQ(list->GetLabelWidth(), 130) << "far left is below 37: ignored";
  // 130 - 93 = 37 is the smallest width accepted.
  list->SetLabelWidth(DebugList::DraggedLabelWidth(130, -93, 300));
  EXPECT_EQ(list->GetLabelWidth(), 37);
  // The upper bound works differently from the lower one: 37 + 1000 is too wide and is cut to 300
  // - 44 = 256, not ignored.
  list->SetLabelWidth(DebugList::DraggedLabelWidth(37, 1000, 300));
  EXPECT_EQ(list->GetLabelWidth(), 300 - 44);
  int32_t stored = 0;
  EXPECT_TRUE(GetPreferences()->GetLong(testing::C("DebugPaneLabelWidth"), stored));
  EXPECT_EQ(stored, 256);
  EXPECT_EQ(Make()->GetLabelWidth(), 256);
}

/// The diagnostics pane from its layout in a browser window.
class DiagnosticsPane : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    // Both keys must be gone before the pane is made, as its list reads them; otherwise a period
    // or page left by an earlier test would be its start.
    for (const char* key : {"debugTimerPeriod", "CurrentDebugPage"})
      GetPreferences()->RemoveValue(testing::C(key), true);
    document = Open(Folder("pictures"));
    // Null when the layout yields no DebugPane; the tests assert on it before they use the pane.
    pane = dynamic_cast<DebugPane*>(
        Tarvo::MakeYvoPaneFromResourceName("DebugPane.yvo", *document->GetWindow(), nullptr));
  }
  // Builds the ID that a page choice carries: the page's name is a "name" pair within the command
  // ID.
  static Tarvo::CObjID PageChoice(const char* page) {
    return MakeCommandID(Tarvo::CObjID("DebugPage"), {{testing::C("name"), testing::C(page)}});
  }
  Tarvo::EButtonValue RefreshButton() const {
    auto* button = dynamic_cast<Tarvo::CButtonControl*>(
        pane->FindChildPane(Tarvo::CObjID("Kelvra/DebugPane/RefreshValuesButton"), true));
    // A missing button answers neutral, so neither the check for on nor the one for off can pass
    // by mistake.
    return button != nullptr ? button->GetValue() : Tarvo::kNeutral;
  }
  BrowserDocument* document = nullptr;
  DebugPane* pane = nullptr;
};

TEST_F(DiagnosticsPane, TheRefreshButtonRefreshesOnceOrRepeatsAndThePageChoiceShowsOnePage) {
  if (IsSkipped())
    return;
  ASSERT_NE(pane, nullptr);
  DebugList* list = GetDebugList(document->GetWindow());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list, pane->GetDebugList());
  const Tarvo::CCommandMessage refresh(Tarvo::CObjID("Kelvra/DebugPane/RefreshValuesButton"));
  pane->HandleCommand(refresh);
  EXPECT_EQ(RefreshButton(), Tarvo::kOff) << "period 0: once, and the button stays off";
  EXPECT_FALSE(list->IsRefreshing());
  // With a period above 0 the same command becomes a switch: the first press starts the repeated
  // refresh, the second one stops it.
  list->SetRefreshPeriod(2);
  pane->HandleCommand(refresh);
  EXPECT_EQ(RefreshButton(), Tarvo::kOn);
  EXPECT_TRUE(list->IsRefreshing());
  pane->HandleCommand(refresh);
  EXPECT_EQ(RefreshButton(), Tarvo::kOff);
  EXPECT_FALSE(list->IsRefreshing());

  EXPECT_TRUE(pane->HandleValue(Tarvo::CValueMessage(nullptr, PageChoice("Session"), Tarvo::kValue_Changed)));
  EXPECT_EQ(list->GetRoot()->GetChildCount(), 1u);
  EXPECT_EQ(StoredText("CurrentDebugPage"), "Session");
  // Without a "name" pair the choice falls back to "all", and all five heads return.
  EXPECT_TRUE(pane->HandleValue(Tarvo::CValueMessage(nullptr, Tarvo::CObjID("DebugPage?"), Tarvo::kValue_Changed)))
      << "a choice without pairs";
  EXPECT_EQ(testing::S(list->GetCurrentPage()), "all");
  EXPECT_EQ(list->GetRoot()->GetChildCount(), 5u);

  const uint32_t saved = KelvraCore::GetNodeCacheThreshold();
  KelvraCore::SetNodeCacheThreshold(4000);
  // The menu item reaches the same toggle as ToggleNodeCacheThreshold, hence 4000 becomes 0.
  pane->HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID("Kelvra/DebugPanelMenu/Base", 2, 1)));
  EXPECT_EQ(KelvraCore::GetNodeCacheThreshold(), 0u);
  KelvraCore::SetNodeCacheThreshold(saved);
}

TEST_F(DiagnosticsPane, TheRefreshDialogEditsTheOwnersPeriodAndOverAnyOtherOwnerOnlyCloses) {
  if (IsSkipped())
    return;
  ASSERT_NE(pane, nullptr);
  DebugList* list = pane->GetDebugList();
  list->SetRefreshPeriod(1.5);
  // The owner decides which period is edited: through the document's window the dialog finds the
  // pane's list.
  std::unique_ptr<Tarvo::CWindow> dialog(
      Tarvo::MakeWindowFromResourceName("DebugRefreshDialog.yvo", document->GetWindow()));
  auto* refresh = dynamic_cast<DebugRefreshDialog*>(dialog.get());
  ASSERT_NE(refresh, nullptr);
  refresh->Open();
  auto* field = dynamic_cast<Tarvo::CEditNumber*>(
      refresh->FindChildPane(Tarvo::CObjID("Kelvra/DebugRefreshDialog/TimeIntervalEdit"), true));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetValue().Value(), 1.5);
  // Setting the field alone changes nothing in the list; the OK command below carries the value
  // over and stores it.
  field->SetValue(Tarvo::CNumber(2.5));
  refresh->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID("Kelvra/DebugRefreshDialog/OKButton")));
  EXPECT_TRUE(refresh->IsClosing());
  EXPECT_EQ(list->GetRefreshPeriod(), 2.5);
  EXPECT_EQ(StoredText("debugTimerPeriod"), "2.5");

  // The reset deletes the first dialog, so the pointer has to be cast anew. With no owner there is
  // no list to edit, and OK leaves the 2.5 as it is.
  dialog.reset(Tarvo::MakeWindowFromResourceName("DebugRefreshDialog.yvo", nullptr));
  refresh = dynamic_cast<DebugRefreshDialog*>(dialog.get());
  ASSERT_NE(refresh, nullptr);
  refresh->Open();
  refresh->HandleOK();
  EXPECT_TRUE(refresh->IsClosing());
  EXPECT_EQ(list->GetRefreshPeriod(), 2.5);
}

TEST_F(DiagnosticsPane, APressNearTheLabelColumnDragsItWithinTheListsWidth) {
  if (IsSkipped())
    return;
  ASSERT_NE(pane, nullptr);
  DebugList* list = pane->GetDebugList();
  ASSERT_NE(list, nullptr);
  list->SetLabelWidth(130);
  Tarvo::CRectL bounds;
  list->GetBounds(bounds);
  // The points tested below at x = 140 and 141 and the dragged widths assume a list wider than
  // this.
  ASSERT_GT(bounds.Width(), 200) << "the layout gives the list room";
  ASSERT_TRUE(list->IsEnabled() && list->IsActive()) << "the window's list takes presses";
  const long top = bounds.top;
  // The zone begins at x = 36 or at the list's left edge, whichever lies further right.
  EXPECT_TRUE(list->IsOnLabelColumn(Tarvo::CPointL(std::max<long>(bounds.left, 36), top)));
  // 130 + 10 = 140 is still inside. The bottom edge is exclusive, so bottom - 1 is the last row of
  // pixels that counts.
  EXPECT_TRUE(list->IsOnLabelColumn(Tarvo::CPointL(140, bounds.bottom - 1)));
  EXPECT_FALSE(list->IsOnLabelColumn(Tarvo::CPointL(141, top))) << "past the column and its 10 pixels";
  EXPECT_FALSE(list->IsOnLabelColumn(Tarvo::CPointL(35, top)));
  EXPECT_FALSE(list->IsOnLabelColumn(Tarvo::CPointL(100, bounds.bottom)));
  list->Disable();
  EXPECT_FALSE(list->IsOnLabelColumn(Tarvo::CPointL(100, bounds.top))) << "a disabled list has no zone";
  list->Enable();

  // The tracker measures from the width at TrackBegin, not from the last step: after -50 gave 80,
  // -93 gives 130 - 93 = 37. Hence -94 means 36, which is ignored.
  DebugColumnTracker tracker(*list);
  ASSERT_TRUE(tracker.TrackBegin());
  tracker.DragBy(-50);
  EXPECT_EQ(list->GetLabelWidth(), 80);
  tracker.DragBy(-93);
  EXPECT_EQ(list->GetLabelWidth(), 37);
  tracker.DragBy(-94);
  EXPECT_EQ(list->GetLabelWidth(), 37) << "36 leaves the width as it was";
  tracker.DragBy(5000);
  EXPECT_EQ(list->GetLabelWidth(), bounds.Width() - 44);
  int32_t stored = 0;
  // Dragging stores the width as well, without a further call.
  EXPECT_TRUE(GetPreferences()->GetLong(testing::C("DebugPaneLabelWidth"), stored));
  EXPECT_EQ(stored, bounds.Width() - 44);
}

} // namespace
} // namespace KelvraUI
