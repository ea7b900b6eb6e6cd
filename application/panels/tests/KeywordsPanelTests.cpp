// The Keywords panel in a browser window: check marks and dashes from a
// real calculation over JPEG nodes, keywords found only in files, the
// check-box action with what it queues, renaming, new keywords, deleting,
// drag and drop with auto-scroll by the clock seam, finding, the pane's
// commands and typed text, the busy indicator, and results that arrive
// too late.
#include "application/browser/StandardPanelKinds.h"
#include "application/panels/tests/KeywordTestSupport.h"

#include <thread>

#include "application/panels/KeywordEdits.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PKeywordsList.h"
#include "application/panels/PKeywordsPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/tests/KeywordEditServicesFake.h"
#include "core/cache/CacheElement.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabPane.h"
#include "framework/controls/CEditString.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CManualClock.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/fs/PlatItems.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI::testing {
namespace {

// Preferences outlive a test, so these are removed before and after each one. A test that sets
// another keyword preference has to add its key here, or the value leaks into later tests.
constexpr const char* kPreferenceKeys[] = {
    "KeywordReadHierarchical", "KeywordWriteHierarchical", "KeywordAutoParent",
    "KeywordLookupType",       "DNSAKeywordDeleteSlot",    "DNSAKeywordClearKeywords",
    "KeywordInputDelimiters",  "KeywordOutputDelimiter"};

// Nodes, tree, window, panel and counting thread are real. Only the edit service is replaced, by
// one that records what the panel queues, so tests read their results from the rows and from those
// records and no file is rewritten.
class KeywordsPanel : public KeywordNodeTest {
protected:
  void SetUp() override {
    KeywordNodeTest::SetUp();
    // GTEST_SKIP in the base setup only returns from that function, so the skipped state has to be
    // asked for again before the panel is set up.
    if (IsSkipped())
      return;
    InstallSidePanels();
    for (const char* key : kPreferenceKeys)
      GetPreferences()->RemoveValue(CString(key), true);
    process->Services().SetKeywordEdits(&edits);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      for (const char* key : kPreferenceKeys)
        GetPreferences()->RemoveValue(CString(key), true);
      ForgetStandardPanelMakers();
    }
    KeywordNodeTest::TearDown();
  }

  /// A window whose selection is the nodes, its Keywords panel shown and
  /// its first calculation delivered.
  PKeywordsList* Show(const NodeList& nodes) {
    BrowserDocument* document = Open(root);
    window = document->GetWindow();
    AdapterOf(document).selection = nodes;
    PBrowserTabHub* hub = GetOrCreateTabHub(document);
    if (hub->GetKeywordsPane() == nullptr)
      hub->InsertPanelIntoDock(hub->GetKeywordsPanel(), 0, true, false);
    BringTabToFront(document, "keywordsTab");
    // EXPECT is used instead of ASSERT because gtest's ASSERT needs a function returning void. A
    // failure therefore comes back as a null pointer, and the tests assert on the result.
    pane = dynamic_cast<PKeywordsPane*>(hub->GetKeywordsPane());
    EXPECT_NE(pane, nullptr);
    list = FindKeywordsList(*window);
    EXPECT_NE(list, nullptr);
    // The window hands the opening selection over first: its one-shot
    // timer runs now rather than inside a test's clock steps.
    window->SelectionRelay().OnWindowTimer();
    if (list != nullptr)
      Recalculate();
    return list;
  }
  // Changes what the window reports as selected but tells nobody. The panel sees it only after
  // Recalculate or a notice through the selection relay.
  void Select(const NodeList& nodes) { AdapterOf(window->GetDocument()).selection = nodes; }
  void Recalculate() {
    list->Recalculate();
    Deliver();
  }
  /// Runs the calculations to their end, also those that applying a
  /// result starts (a rebuild recalculates).
  void Deliver() {
    // The thread is waited for before the queue is looked at, because it posts its result near its
    // end. Applying that result may start a new thread, hence the repetition; ten rounds bound it
    // if the panel does not settle.
    for (int round = 0; round < 10; ++round) {
      if (CalculateKeywordValuesThread* thread = list->GetThread())
        while (thread->IsRunning())
          std::this_thread::yield();
      if (!process->Pending())
        break;
      Drain();
    }
  }
  // An empty parent name means the top level, which tells the two Paris rows apart. Look a row up
  // again after delivering results, since a rebuild can replace the rows.
  KeywordItem* Row(const std::string& name, const std::string& parent = "") {
    KeywordItem* row = list->FindItem(C(name), C(parent));
    EXPECT_NE(row, nullptr) << name << " under " << parent;
    return row;
  }
  /// Marina beside Paris in the default set Places, and a top-level Paris.
  void AddPlaces() {
    // Gives the tree the same name in two places, so tests can tell matching by place from
    // matching by name. The tests call it before Show, which then finds these nodes when it builds
    // the rows.
    KeywordNodeRef root = GetKeywordRoot();
    KeywordNodeRef places = root->FindChild(C("Places"));
    ASSERT_TRUE(places);
    places->AddChild(CreateKeywordNode(C("Marina"), true, places, false, false));
    root->AddChild(CreateKeywordNode(C("Paris"), true, root, false, false));
    root->SortChildren();
  }
  void SetBool(const char* key, bool on) { GetPreferences()->SetBool(CString(key), on); }
  /// The edits of the last commit, as "+name@file" for an addition, "-"
  /// for a removal, "=namespace property:value@file" for a property.
  std::vector<std::string> Committed() const {
    // Looks at the last commit only and gives an empty list when there was none. Edits still
    // waiting are not included; the count below covers both.
    std::vector<std::string> out;
    if (!commits.empty())
      for (const QueuedEdit& edit : commits.back())
        out.push_back(edit.kind + edit.name + (edit.kind == '=' ? ":" + edit.value : "") + "@" +
                      S(edit.node->GetName()));
    return out;
  }
  /// Every edit queued, committed or not.
  size_t EditCount() const {
    size_t count = pending.size();
    for (const auto& commit : commits)
      count += commit.size();
    return count;
  }
  void Click(KeywordItem* row, long dx, Tarvo::CKeyboardMod mods = Tarvo::CKeyboardMod()) {
    Tarvo::CRectL rect;
    ASSERT_TRUE(row->GetSlotRect(*list, rect));
    // dx is measured from the row's own indentation, so the same offset hits the same part of a
    // row at any depth. The click is aimed at the middle of the row's height.
    const Tarvo::CPointL where(static_cast<int32_t>(rect.left + kKeywordIndent * row->GetDepth() + dx),
                               (rect.top + rect.bottom) / 2);
    row->ClickSlot(*list,
                   Tarvo::CMouseClick(where, mods, Tarvo::CSystemTime::Now(), Tarvo::CObjID(),
                                      Tarvo::kID_PrimaryButton.ID()),
                   where.x - rect.left, where.y - rect.top);
  }
  void CheckBox(KeywordItem* row, Tarvo::CKeyboardMod mods = Tarvo::CKeyboardMod()) {
    // With the indentation already added by Click, 29 to the right lands on the check box.
    Click(row, 29, mods);
  }
  /// Types name into the open edit field and leaves it.
  void TypeName(const std::string& name) {
    Tarvo::CEditString* field = list->GetEditField();
    // The field exists only while a row is being renamed, so a null pointer here means that the
    // edit did not open.
    ASSERT_NE(field, nullptr);
    field->SetString(C(name), false, false);
    field->Entered();
  }
  void SetFind(const std::string& text) {
    Tarvo::CEditString* field = pane->GetFindField();
    ASSERT_NE(field, nullptr);
    field->SetString(C(text), false, false);
    // The pane gets the change notice directly. The search itself waits for a timer, so a test
    // that needs matches has to advance the clock afterwards.
    pane->FindTextChanged(Tarvo::CValueMessage(field, Tarvo::CObjID("Kelvra/KeywordsPane/LookupEdit"),
                                               Tarvo::kValue_Changed));
  }

  BrowserWindow* window = nullptr;
  PKeywordsPane* pane = nullptr;
  PKeywordsList* list = nullptr;
  // For an added or removed keyword, value holds the hierarchical path, which the textual form
  // leaves out. For a property, name holds the namespace and property and value the new text.
  struct QueuedEdit {
    char kind;
    KeywordEditServices::Node node;
    std::string name, value;
  };
  // Edits gather here until a commit moves them into the list below, so a click that queues
  // without committing can be told apart.
  std::vector<QueuedEdit> pending;
  std::vector<std::vector<QueuedEdit>> commits;

  /// Keeps the edits the panel queues, and what each commit wrote.
  struct Edits final : FakeKeywordEditServices {
    // Writes into the fixture's lists through this reference, so the fixture must exist as long as
    // the service is in use.
    explicit Edits(KeywordsPanel& test) : test(test) {}
    void AddKeyword(const Node& node, const CString& name, const CString& path, bool, const CString&,
                    bool) override {
      test.pending.push_back({'+', node, S(name), S(path)});
    }
    void RemoveKeyword(const Node& node, const CString& name, const CString& path, bool,
                       const std::vector<CString>&, bool) override {
      test.pending.push_back({'-', node, S(name), S(path)});
    }
    void SetProperty(const Node& node, const CString& ns, const CString& property,
                     const CString& value) override {
      test.pending.push_back({'=', node, S(ns) + " " + S(property), S(value)});
    }
    void ScheduleCommit(BrowserWindow*) override {
      // Each call adds one entry, even an empty one, so the last entry stands for the latest
      // commit request.
      test.commits.push_back(test.pending);
      test.pending.clear();
    }
    // The panel's recalculation timer holds back while this is true, which one test uses by
    // filling and clearing the list by hand.
    bool HasPendingEdits() override { return !test.pending.empty(); }
    KeywordsPanel& test;
  } edits{*this};
};

// Values ----------------------------------------------------------------------------------------

// The pane grows with its dock, keeps its buttons along its bottom and
// shares the dock only with other panels' panes.
TEST_F(KeywordsPanel, ThePaneFillsItsDockWithItsButtonsAlongTheBottom) {
  ASSERT_NE(Show({KeywordFile("a.jpg", {"Paris"})}), nullptr);
  PBrowserTabPanel* panel = GetOrCreateTabHub(window->GetDocument())->GetKeywordsPanel();
  EXPECT_EQ(panel->MinimumSize(), Tarvo::CPointL(206, 96));
  EXPECT_EQ(panel->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647)) << "no maximum";
  // 96 is the minimum height checked above, so a larger value shows that the pane was stretched by
  // its dock.
  EXPECT_GT(pane->EnclosureView().Height(), 96) << "the pane follows its dock";
  Tarvo::CPane* add = window->FindChildPane(Tarvo::CObjID("Kelvra/KeywordsPane/NewKeyButton"), true);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(add->GetParent(), nullptr);
  // The button's parent strip has to end exactly where the pane's own view ends; a strip left at a
  // fixed place would miss it once the pane grows.
  EXPECT_EQ(add->GetParent()->EnclosureView().bottom, pane->View().Height())
      << "the buttons stay at the bottom";
  Tarvo::CTabDock* dock = pane->Dock();
  ASSERT_NE(dock, nullptr);
  for (int32_t i = 0; i < dock->ChildCount(); ++i)
    EXPECT_NE(dynamic_cast<Tarvo::CTabPane*>(dock->GetChild(i)), nullptr)
        << "child " << i << " of the dock is no panel's pane";
}

TEST_F(KeywordsPanel, TwoOfThreeShowADashAllThreeACheckMark) {
  // The third file lacks Paris, which makes it two of three and so a dash. Its keywords b and a
  // are given out of order to show that the text under the list is sorted.
  KelvraNodeRef a = KeywordFile("a.jpg", {"Paris"}), b = KeywordFile("b.jpg", {"Paris"}),
                c = KeywordFile("c.jpg", {"b", "a"});
  AddPlaces();
  ASSERT_NE(Show({a, b, c}), nullptr);
  KeywordItem* paris = Row("Paris");
  EXPECT_EQ(paris->checkState, KeywordItem::kCheckSome);
  EXPECT_EQ(paris->fileCount, 2);
  EXPECT_EQ(S(pane->GetAssignedText()), "Assigned Keywords: a; b; Paris");
  // Replaces the keywords of a node that is already selected, so a new calculation is enough to
  // raise the count to three of three.
  SetKeywords(c, {"Paris"});
  Recalculate();
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckAll);
}

// The window hands a selection change to the panel after its own timer,
// while the panel is the front tab of its dock.
TEST_F(KeywordsPanel, ASelectionChangeRecalculatesWhileThePanelIsInFront) {
  KelvraNodeRef a = KeywordFile("a.jpg", {"Paris"}), b = KeywordFile("b.jpg", {"Rome"});
  AddPlaces();
  ASSERT_NE(Show({a}), nullptr);
  ASSERT_EQ(Row("Paris")->checkState, KeywordItem::kCheckAll);
  // Created after Show, so from here on the window's timers run only when the test advances the
  // time.
  Tarvo::CManualClock clock;
  auto change = [&](const NodeList& nodes) {
    Select(nodes);
    // The notice only starts the window's short timer. Advancing the clock fires it, which starts
    // the calculation, and Deliver waits for that to finish. Leaving out a step would compare
    // against old marks.
    window->SelectionRelay().NotifySelectionChanged(true, false);
    clock.Advance(Tarvo::CSystemTime(0.01));
    Deliver();
  };
  change({b});
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone);
  EXPECT_EQ(S(pane->GetAssignedText()), "Assigned Keywords: Rome");

  PBrowserTabPanel* panel = GetOrCreateTabHub(window->GetDocument())->GetKeywordsPanel();
  // With the panel behind another tab, selecting the file with Paris must change nothing; had the
  // change been handled, the row would show a check mark.
  panel->SetSelected(false);
  change({a});
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone) << "behind another tab";
  panel->SetSelected(true);
  // One of two files has Paris, so this mark is neither of the earlier states and must come from
  // the new calculation.
  change({a, b});
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckSome);
}

TEST_F(KeywordsPanel, PathsCheckTheRowsAtTheirPlaceUnlessReadingFlat) {
  AddPlaces();
  // The file has both flat names and the path that links them, so with hierarchical reading only
  // the Paris inside Places is meant.
  KelvraNodeRef file = KeywordFile("a.jpg", {"Places", "Paris"}, {"Places|Paris"});
  ASSERT_NE(Show({file}), nullptr);
  EXPECT_EQ(Row("Places")->checkState, KeywordItem::kCheckAll);
  EXPECT_EQ(Row("Paris", "Places")->checkState, KeywordItem::kCheckAll);
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone) << "the top-level Paris";

  // Read flat, the keyword is a bare name that fits any row called Paris, so the row inside the
  // set and the one at the top level are both checked.
  SetBool("KeywordReadHierarchical", false);
  Recalculate();
  EXPECT_EQ(Row("Paris", "Places")->checkState, KeywordItem::kCheckAll);
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckAll);
}

TEST_F(KeywordsPanel, KeywordsMissingFromTheTreeAppearAsTemporaryRows) {
  // Zebra has no path and goes into the group for other keywords. Lion has one, so the set Animals
  // is created and Lion placed in it, although neither was in the tree before.
  KelvraNodeRef file = KeywordFile("a.jpg", {"Zebra", "Lion"}, {"Animals|Lion"});
  ASSERT_NE(Show({file}), nullptr);
  KeywordItem* zebra = Row("Zebra", S(OtherKeywordsName()));
  ASSERT_NE(zebra, nullptr);
  EXPECT_FALSE(zebra->GetNode()->persistent) << "drawn in italics";
  EXPECT_EQ(zebra->checkState, KeywordItem::kCheckAll);
  KeywordItem* lion = Row("Lion", "Animals");
  ASSERT_NE(lion, nullptr) << "a path goes to its place";
  EXPECT_EQ(lion->checkState, KeywordItem::kCheckAll);
  const KeywordNodeList& top = GetKeywordRoot()->Children();
  EXPECT_TRUE(IsOtherKeywordsName(top.back()->name)) << "Other Keywords sorts last";
  // The group only shows them: a keyword's path leaves it out.
  EXPECT_EQ(S(zebra->GetPath()), "Zebra");
  EXPECT_EQ(S(lion->GetPath()), "Animals|Lion");
}

TEST_F(KeywordsPanel, AnEmptySelectionClearsEveryMark) {
  AddPlaces();
  KelvraNodeRef file = KeywordFile("a.jpg", {"Paris"});
  ASSERT_NE(Show({file}), nullptr);
  ASSERT_EQ(Row("Paris")->checkState, KeywordItem::kCheckAll);
  // With no files there is nothing to count. The mark from the first file has to be taken away and
  // not left from the last result.
  Select({});
  Recalculate();
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone);
  EXPECT_EQ(S(pane->GetAssignedText()), "Assigned Keywords: ");
}

TEST_F(KeywordsPanel, LateResultsLeaveNoStaleMark) {
  AddPlaces();
  KelvraNodeRef file = KeywordFile("a.jpg", {"Paris"});
  ASSERT_NE(Show({file}), nullptr);
  // A result already posted when a new calculation starts is dropped.
  list->Recalculate();
  // When the thread has ended, its result with Paris is in the queue but not applied. Starting
  // over with an empty selection makes it outdated before Drain delivers it.
  while (list->GetThread()->IsRunning())
    std::this_thread::yield();
  Select({});
  list->Recalculate();
  Drain();
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone);

  // So is one that arrives while the edit field is open.
  Select({file});
  list->Recalculate();
  while (list->GetThread()->IsRunning())
    std::this_thread::yield();
  // The result for the file is already queued when the rename opens. Applying it could rebuild the
  // rows under the edit field, so it is dropped and Paris stays without a mark although the file
  // carries it.
  list->SetSelectedSlot(Row("Places"), false);
  list->StartRenameCommand();
  ASSERT_TRUE(list->IsEditing());
  Drain();
  EXPECT_EQ(Row("Paris")->checkState, KeywordItem::kCheckNone);
}

TEST_F(KeywordsPanel, TheTimerWaitsWhileEditsArePending) {
  Tarvo::CManualClock clock;
  ASSERT_NE(Show({KeywordFile("a.jpg", {"Paris"})}), nullptr);
  // Puts one edit into the fake service without committing it, which is all the panel's timer
  // looks at.
  KeywordEdits(window).AddKeyword(list->GetNodes().front(), C("x"), CString(), false, CString(),
                                  false);
  const uint64_t started = list->GetCalculationCount();
  list->ScheduleRecalculation();
  // The timer has been due by now, but it keeps ticking instead of calculating from metadata that
  // the waiting edit is about to change.
  clock.Advance(Tarvo::CSystemTime(0.3));
  EXPECT_TRUE(list->GetRecalculationTimer()->IsTicking());
  EXPECT_EQ(list->GetCalculationCount(), started) << "nothing started while edits wait";
  // Clearing the list stands for the edits having been written. The next tick then starts exactly
  // one calculation and stops the timer.
  pending.clear();
  clock.Advance(Tarvo::CSystemTime(0.25));
  EXPECT_FALSE(list->GetRecalculationTimer()->IsTicking());
  EXPECT_EQ(list->GetCalculationCount(), started + 1);
  // Lets the thread started by that tick finish before the window and the nodes go away.
  Deliver();
}

// The check box ---------------------------------------------------------------------------------

TEST_F(KeywordsPanel, TickingQueuesForEveryWritableFileAndALockedOneLeavesADash) {
  AddPlaces();
  // Locked before its node is made, so that the node reads the lock.
  const std::string path = Jpeg("c.jpg");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  ASSERT_EQ(plat::fs::SetLocked(ref, true), 0);
  KelvraNodeRef locked = Node(path);
  // Done by hand because UnloadedFile creates its own JPEG, which would leave no moment to lock
  // the file before the node is made.
  for (int32_t kind : {1, 2, 3})
    locked->GetModel()->RefreshInfoset(locked->GetCacheElement(), kind, CString(), CString(), 2, 4,
                                       0, 0);
  SetKeywords(locked, {});
  NodeList files{KeywordFile("a.jpg", {}), KeywordFile("b.jpg", {}), locked};
  // Checks the precondition: without a protected node the test would pass or fail for another
  // reason.
  ASSERT_EQ(NodeIsWriteProtected(locked, CoreArgHandle()), 1);
  ASSERT_NE(Show(files), nullptr);
  KeywordItem* paris = Row("Paris");
  CheckBox(paris);
  // The row is marked at once from the files that took the edit, two of three, without waiting for
  // a new calculation.
  EXPECT_EQ(paris->checkState, KeywordItem::kCheckSome);
  EXPECT_EQ(paris->fileCount, 2);
  EXPECT_EQ(Committed(), (std::vector<std::string>{"+Paris@a.jpg", "+Paris@b.jpg"}))
      << "the locked file is left out";
  // Unlocked again so that the file can be removed with the test's folder.
  plat::fs::SetLocked(ref, false);
}

TEST_F(KeywordsPanel, AncestorsFollowTheAutoParentAndHierarchicalPreferences) {
  AddPlaces();
  KelvraNodeRef file = KeywordFile("a.jpg", {});
  ASSERT_NE(Show({file}), nullptr);
  // Shift reverses the auto-parent preference: on without Shift and off with it both add Places,
  // and the other two combinations do not. When paths are written, the parent is not queued as a
  // flat keyword, since the path already names it. A parent is queued before its child.
  struct Case {
    bool autoParent, writeHierarchical, shift;
    std::vector<std::string> queued;
  } cases[] = {
      {true, false, false, {"+Places@a.jpg", "+Paris@a.jpg"}},
      {true, false, true, {"+Paris@a.jpg"}},
      {false, false, true, {"+Places@a.jpg", "+Paris@a.jpg"}},
      {false, false, false, {"+Paris@a.jpg"}},
      {true, true, false, {"+Paris@a.jpg"}},
  };
  for (const Case& c : cases) {
    SetBool("KeywordAutoParent", c.autoParent);
    SetBool("KeywordWriteHierarchical", c.writeHierarchical);
    // Both rows are emptied by hand because the case before left them ticked, and a click on a
    // ticked row would remove the keyword instead.
    Row("Paris", "Places")->checkState = KeywordItem::kCheckNone;
    Row("Places")->checkState = KeywordItem::kCheckNone;
    commits.clear();
    Tarvo::CKeyboardMod mods;
    mods.SetShift(c.shift);
    CheckBox(Row("Paris", "Places"), mods);
    EXPECT_EQ(Committed(), c.queued) << c.autoParent << c.writeHierarchical << c.shift;
  }
}

TEST_F(KeywordsPanel, OptionClickAndACheckedRowRemove) {
  AddPlaces();
  KelvraNodeRef file = KeywordFile("a.jpg", {"Paris", "Rome"});
  ASSERT_NE(Show({file}), nullptr);
  KeywordItem* paris = Row("Paris");
  ASSERT_EQ(paris->checkState, KeywordItem::kCheckAll);
  // A click on a fully checked row removes, so the same action serves both directions and the
  // current state decides.
  CheckBox(paris);
  EXPECT_EQ(paris->checkState, KeywordItem::kCheckNone);
  EXPECT_EQ(paris->fileCount, 0) << "shown empty at once";
  EXPECT_EQ(Committed(), std::vector<std::string>{"-Paris@a.jpg"});
  const size_t edits = EditCount();
  Tarvo::CKeyboardMod option;
  option.SetOption(true);
  // The Option click asks for a removal, but the count is already 0 and so nothing is queued.
  // Comparing the total also catches edits that were queued without a commit.
  CheckBox(paris, option);
  EXPECT_EQ(EditCount(), edits) << "an empty row counting no file removes nothing";
}

TEST_F(KeywordsPanel, ClicksWhileCalculatingAreIgnored) {
  AddPlaces();
  KelvraNodeRef file = KeywordFile("a.jpg", {});
  ASSERT_NE(Show({file}), nullptr);
  KeywordItem* paris = Row("Paris");
  ASSERT_EQ(paris->checkState, KeywordItem::kCheckNone);
  {
    // The calculation waits for the file's metadata while its element's
    // lock is held here, so it is still running at the click.
    Tarvo::CMutexLocker hold(file->GetCacheElement()->GetLock());
    list->Recalculate();
    ASSERT_TRUE(list->IsCalculating());
    CheckBox(paris);
    // Counts waiting edits as well as committed ones, so an ignored click cannot hide behind a
    // commit that has yet to come.
    EXPECT_EQ(EditCount(), 0u);
    EXPECT_EQ(paris->checkState, KeywordItem::kCheckNone);
  }
  Deliver();
  EXPECT_FALSE(list->IsCalculating());
  // Once the result is in, the same click ticks the row.
  paris = Row("Paris");
  CheckBox(paris);
  EXPECT_EQ(Committed(), std::vector<std::string>{"+Paris@a.jpg"});
}

// Editing ---------------------------------------------------------------------------------------

TEST_F(KeywordsPanel, RenamingRenamesInExactlyTheFilesThatCarryIt) {
  AddPlaces();
  // The four files cover the same spelling, an extra keyword, another case and no such keyword.
  // The third counts as a carrier, so the comparison ignores case.
  NodeList files{KeywordFile("a.jpg", {"Paris"}), KeywordFile("b.jpg", {"Paris", "x"}),
                 KeywordFile("c.jpg", {"paris"}), KeywordFile("d.jpg", {"Rome"})};
  ASSERT_NE(Show(files), nullptr);
  list->SetSelectedSlot(Row("Paris"), false);
  list->StartRenameCommand();
  ASSERT_TRUE(list->IsEditing());
  TypeName("Rome2");
  EXPECT_FALSE(list->IsEditing());
  // The removal goes to every file, as unticking does; only the carriers
  // get the new name.
  EXPECT_EQ(Committed(), (std::vector<std::string>{"-Paris@a.jpg", "-Paris@b.jpg", "-Paris@c.jpg",
                                                   "-Paris@d.jpg", "+Rome2@a.jpg", "+Rome2@b.jpg",
                                                   "+Rome2@c.jpg"}));
  // The tree is renamed along with the files, so the row is found under its new name at the top
  // level.
  EXPECT_NE(list->FindItem(C("Rome2"), CString()), nullptr);
}

TEST_F(KeywordsPanel, ASiblingsNameIsRefusedAndABlankNameRemovesTheRow) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  list->SetSelectedSlot(Row("Paris", "Places"), false);
  list->StartRenameCommand();
  // Marina is the name of a sibling, so the rename is refused with an alert and Paris keeps its
  // name.
  TypeName("Marina");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "There is already an item with that name.");
  EXPECT_NE(list->FindItem(C("Paris"), C("Places")), nullptr);
  // Its own name, or another case, is accepted.
  list->SetSelectedSlot(Row("Paris", "Places"), false);
  list->StartRenameCommand();
  // The only keyword in the set that matches is the one being renamed, so a change of case alone
  // is not taken for a duplicate.
  TypeName("paris");
  EXPECT_NE(list->FindItem(C("paris"), C("Places")), nullptr);
  list->SetSelectedSlot(Row("paris", "Places"), false);
  list->StartRenameCommand();
  // A name of blanks counts as empty and removes the keyword. The number of alerts stays at the
  // one from the refused name.
  TypeName("   ");
  EXPECT_EQ(list->FindItem(C("paris"), C("Places")), nullptr);
  EXPECT_EQ(Alerts().size(), 1u) << "removed without a question";
}

TEST_F(KeywordsPanel, ANewKeywordsFirstNameTouchesNoFile) {
  AddPlaces();
  ASSERT_NE(Show({KeywordFile("a.jpg", {"Paris"})}), nullptr);
  list->SetSelectedSlot(Row("Places"), false);
  pane->NewSubKeyword();
  ASSERT_TRUE(list->IsEditing());
  EXPECT_TRUE(list->IsNewKeyword());
  // Naming a keyword for the first time ends an edit just as a rename does, but there is no old
  // name to remove and no file to carry the new one.
  TypeName("Paris2");
  EXPECT_EQ(EditCount(), 0u);
  EXPECT_NE(list->FindItem(C("Paris2"), C("Places")), nullptr);
}

// A row wider than the list opens its edit field without scrolling the
// list sideways, which would hide the rows' boxes behind its left edge.
TEST_F(KeywordsPanel, RenamingAWideRowKeepsTheListAtItsLeftEdge) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  KeywordNodeRef places = GetKeywordRoot()->FindChild(C("Places"));
  // 200 wide letters make the row broader than the list, so bringing the whole field into view
  // would need a horizontal scroll.
  list->NewKeyword(places, C(std::string(200, 'w')), false, true);
  ASSERT_TRUE(list->IsEditing());
  EXPECT_EQ(list->GetScrollPosition().x, 0);
  // Closes the open field, so the test does not end in the middle of an edit.
  list->CancelRename();
}

TEST_F(KeywordsPanel, CancellingANewUnnamedKeywordRemovesIt) {
  ASSERT_NE(Show({}), nullptr);
  const size_t before = GetKeywordRoot()->Children().size();
  // The unnamed keyword is already in the tree while its field is open, so cancelling has to take
  // it out again or an empty entry would remain.
  list->NewKeyword(GetKeywordRoot(), CString(), true, true);
  ASSERT_EQ(GetKeywordRoot()->Children().size(), before + 1);
  list->CancelRename();
  EXPECT_EQ(GetKeywordRoot()->Children().size(), before);
}

TEST_F(KeywordsPanel, DeletingAsksThenSelectsTheRowAbove) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  // With this preference set, the deletion goes ahead without an answer from the test.
  GetPreferences()->SetBool(CString("DNSAKeywordDeleteSlot"), true);
  list->SetSelectedSlot(Row("Paris", "Places"), false);
  list->DeleteCurrentKeyword(true);
  EXPECT_EQ(list->FindItem(C("Paris"), C("Places")), nullptr);
  ASSERT_NE(list->GetCurrentItem(), nullptr);
  // The children of Places are sorted, so New York stands directly before Paris. Without a new
  // selection the next command would have no keyword to act on.
  EXPECT_EQ(S(list->GetCurrentItem()->GetName()), "New York") << "the row above at its level";
}

// Dragging --------------------------------------------------------------------------------------

TEST_F(KeywordsPanel, DropsOntoItselfItsParentOrItsDescendantDoNothing) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  // Makes a drop by hand, at the middle of the target's row or, without a target, 5 pixels below
  // the last row.
  auto dropAt = [&](KeywordItem* dragged, KeywordItem* target) {
    list->SetDraggedItem(dragged);
    Tarvo::CPointL where(20, 10000);
    if (target != nullptr) {
      Tarvo::CRectL rect;
      target->GetSlotRect(*list, rect);
      where = Tarvo::CPointL(rect.left + 50, (rect.top + rect.bottom) / 2);
    } else {
      Tarvo::CRectL last;
      list->LastItem()->GetSlotRect(*list, last);
      where = Tarvo::CPointL(last.left + 20, last.bottom + 5);
    }
    // A drop carries global coordinates, while the rectangles of the rows are local to the list.
    list->LocalToGlobal(where);
    Tarvo::PKeywordsDrag drag(list);
    Tarvo::CMouseState state(where, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now());
    Tarvo::CDrop drop(&drag, state);
    list->DragDrop(&drop);
  };
  // Dropping a set on its own child would make it its own ancestor. This and the next two drops
  // must end quietly, without an alert.
  dropAt(Row("Places"), Row("Paris", "Places"));
  dropAt(Row("Places"), Row("Places"));
  dropAt(Row("Paris", "Places"), Row("Places"));
  EXPECT_NE(list->FindItem(C("Paris"), C("Places")), nullptr);
  EXPECT_NE(list->FindItem(C("Places"), CString()), nullptr);
  EXPECT_TRUE(Alerts().empty());
  dropAt(Row("Marina", "Places"), nullptr);
  EXPECT_NE(list->FindItem(C("Marina"), CString()), nullptr) << "empty space: the top level";
  // Unlike Marina, Paris meets a keyword of its name at the top level, so the move is refused with
  // an alert.
  dropAt(Row("Paris", "Places"), nullptr);
  ASSERT_EQ(Alerts().size(), 1u) << "a top-level Paris exists";
  EXPECT_EQ(Alerts()[0], "The keyword \"Paris\" is already in the destination set.");
  // The highlight must be cleared even after a refused drop, or a row would stay marked with no
  // drag going on.
  EXPECT_EQ(list->GetDropHighlight(), nullptr);
}

TEST_F(KeywordsPanel, HoldingNearTheBottomScrollsFasterWithTime) {
  KeywordNodeRef root = GetKeywordRoot();
  // Adding 60 rows, k100 to k159, makes the list longer than its view. Three digits keep the names
  // equally long.
  for (int i = 0; i < 60; ++i)
    root->AddChild(CreateKeywordNode(C("k" + std::to_string(100 + i)), true, root, false, false));
  ASSERT_NE(Show({}), nullptr);
  Drain();
  // Without enough room to scroll, the steps below would be cut off at the end and say nothing
  // about speed.
  ASSERT_GT(list->GetScrollMax().y, 200) << "the rows overflow the panel";
  Tarvo::CManualClock clock;
  const Tarvo::CRectL view = list->View();
  Tarvo::CPointL where(view.left + 20, view.bottom - 3);
  // Three pixels from the edge is the fast zone and twenty pixels is the slow one, which is
  // reported as the same direction with an extra flag.
  EXPECT_EQ(list->GetAutoScrollZone(where), PKeywordsList::kZoneDown);
  EXPECT_EQ(list->GetAutoScrollZone(Tarvo::CPointL(where.x, view.bottom - 20)),
            PKeywordsList::kZoneDown | PKeywordsList::kZoneSlow);
  list->LocalToGlobal(where);
  // The timer asks for the mouse position again at each step, so it is pinned here with the button
  // held. The point takes the vertical coordinate first.
  plat::SetMouseForTesting(plat::Point{static_cast<short>(where.y), static_cast<short>(where.x)},
                           true);
  list->StartAutoScroll();
  EXPECT_EQ(list->GetScrollPosition().y, 0);
  // The first step waits 0.1 s, so merely crossing the edge does not scroll. The timer then
  // changes to 0.025 s and moves 5 pixels a tick: 5, then 10.
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(list->GetScrollPosition().y, 5) << "the first step after 0.1 s";
  EXPECT_EQ(list->GetAutoScrollTimer()->Period().Seconds(), 0.025);
  clock.Advance(Tarvo::CSystemTime(0.025));
  EXPECT_EQ(list->GetScrollPosition().y, 10);
  list->StopAutoScroll();
  // The step grows with the time held: 6 pixels at 2 s and 35 at 4 s.
  EXPECT_EQ(PKeywordsList::AutoScrollStep(4.0), 35) << "35 pixels a step after 4 s";
  EXPECT_EQ(PKeywordsList::AutoScrollStep(2.0), 6);
  // The pinned mouse is shared state and would mislead later tests if it were left in place.
  plat::SetMouseForTesting(std::nullopt, false);
}

// Finding ---------------------------------------------------------------------------------------

TEST_F(KeywordsPanel, LookupTypesMatchAsTheyName) {
  // All three types ignore case. Empty search text matches nothing when looking for a part of a
  // name, but it does equal an empty name.
  struct Case {
    const char* find;
    const char* name;
    int32_t type;
    bool match;
  } cases[] = {{"ari", "Paris", kLookupContains, true},  {"ari", "Marina", kLookupContains, true},
               {"ari", "Paris", kLookupStartsWith, false}, {"ARI", "aria", kLookupStartsWith, true},
               {"ari", "ARI", kLookupEquals, true},       {"ari", "aria", kLookupEquals, false},
               {"", "Paris", kLookupContains, false},     {"", "", kLookupEquals, true}};
  for (const Case& c : cases)
    EXPECT_EQ(KeywordNameMatches(CString(c.find), CString(c.name), c.type), c.match)
        << c.find << " " << c.name << " " << c.type;
}

TEST_F(KeywordsPanel, FindingOpensClosedSetsAndWrapsWithF3) {
  AddPlaces();
  KeywordNodeRef places = GetKeywordRoot()->FindChild(C("Places"));
  // Closed so that Marina has no visible row and the search has to open the set to show it.
  places->disclosed = false;
  ASSERT_NE(Show({}), nullptr);
  Tarvo::CManualClock clock;
  // Resets the flag, so that a true value later can only come from the set being opened by the
  // search.
  SetKeywordsNeedSaving(false);
  // Matches Marina and no other name, and that one is inside the closed set. The shorter text
  // below matches three rows.
  SetFind("arin");
  clock.Advance(Tarvo::CSystemTime(0.2));
  EXPECT_TRUE(pane->MatchesFound());
  EXPECT_TRUE(places->disclosed) << "the match inside opened its set";
  EXPECT_TRUE(HasUnsavedKeywords()) << "and the disclosure is saved";
  EXPECT_TRUE(list->IsFindHighlight());
  SetFind("ari");
  clock.Advance(Tarvo::CSystemTime(0.2));
  EXPECT_TRUE(Row("Marina", "Places")->findMatch);
  std::vector<std::string> order;
  // The first entry is the match that typing selected and the next three come from FindNext. Three
  // matches and four entries show the step back to the first.
  order.push_back(S(list->GetCurrentItem()->GetPath()));
  for (int i = 0; i < 3; ++i) {
    pane->FindNext();
    order.push_back(S(list->GetCurrentItem()->GetPath()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Paris", "Places|Marina", "Places|Paris", "Paris"}))
      << "after the last match the first";
  // The current row is the first match again, so one step back has to go round to the last.
  pane->FindPrevious();
  EXPECT_EQ(S(list->GetCurrentItem()->GetPath()), "Places|Paris") << "before the first, the last";
}

// The pane --------------------------------------------------------------------------------------

TEST_F(KeywordsPanel, TypedTextAddsSortedSubKeywordsWithoutAnEditField) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  list->SetSelectedSlot(Row("Places"), false);
  // A comma and a semicolon both separate names, and the blank after the comma is not kept.
  // Several names are added straight away instead of opening a field for one.
  SetFind("red, blue;green");
  pane->NewSubKeyword();
  EXPECT_FALSE(list->IsEditing());
  std::vector<std::string> names;
  for (const KeywordNodeRef& child : GetKeywordRoot()->FindChild(C("Places"))->Children())
    names.push_back(S(child->name));
  EXPECT_EQ(names, (std::vector<std::string>{"blue", "green", "Marina", "New York", "Paris", "red",
                                             "San Francisco", "San Jose", "Tokyo"}));
  // The text is used up, so pressing the button again does not add the same names twice.
  EXPECT_TRUE(pane->GetFindText().IsEmpty());
}

TEST_F(KeywordsPanel, ASingleExistingNameGivesAnUnnamedKeywordInEditMode) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  list->SetSelectedSlot(Row("Places"), false);
  // The name is already in the set, so adding it would make a duplicate. The user gets an empty
  // row to name instead.
  SetFind("Paris");
  pane->NewSubKeyword();
  ASSERT_TRUE(list->IsEditing());
  EXPECT_TRUE(list->GetCurrentItem()->GetName().IsEmpty());
}

TEST_F(KeywordsPanel, SplittingTakesAnyText) {
  // Empty pieces are counted: three delimiters give four pieces and empty text gives one. The text
  // with a null character is built with its length, since a plain literal would end at the null.
  struct Case {
    std::string text;
    size_t pieces;
  } cases[] = {{"red, blue;green", 3}, {";;,", 4}, {"[[]]", 1}, {std::string("a\0b", 3), 1},
               {std::string(1 << 20, 'k'), 1}, {"", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(SplitKeywordText(C(c.text)).size(), c.pieces) << c.text.substr(0, 20);
  // Blanks around a name are cut off, so " blue" comes back as "blue".
  EXPECT_EQ(S(SplitKeywordText(C(" red , blue"))[1]), "blue");
  // The extension is added only when the name has none, as the next line shows with keys.tab.
  EXPECT_EQ(S(KeywordExportFileName(C("keys"))), "keys.txt");
  EXPECT_EQ(S(KeywordExportFileName(C("keys.tab"))), "keys.tab");

  AddPlaces();
  ASSERT_NE(Show({KeywordFile("a.jpg", {"Paris"})}), nullptr);
  list->SetSelectedSlot(Row("Places"), false);
  const size_t before = GetKeywordRoot()->FindChild(C("Places"))->Children().size();
  // The text splits into four empty pieces. They are dropped when keywords are made, so the set
  // keeps its size.
  SetFind(";;,");
  pane->NewSubKeyword();
  EXPECT_EQ(GetKeywordRoot()->FindChild(C("Places"))->Children().size(), before)
      << "delimiters alone add nothing";
  // A name of 1048576 characters and one with a null inside must both reach the edit service at
  // full length.
  SetFind(std::string(1 << 20, 'k') + ";" + std::string("n\0ul", 4));
  pane->ApplyTypedKeywords();
  const std::vector<std::string> committed = Committed();
  ASSERT_EQ(committed.size(), 2u);
  EXPECT_EQ(committed[0], "+" + std::string(1 << 20, 'k') + "@a.jpg");
  // The length is given as 10: four characters with the null and six for "@a.jpg".
  EXPECT_EQ(committed[1], "+" + std::string("n\0ul@a.jpg", 10));
}

TEST_F(KeywordsPanel, RemoveKeywordsClearsTheSelectionsKeywords) {
  ASSERT_NE(Show({KeywordFile("a.jpg", {"Paris", "Rome"}, {"Places|Paris"})}), nullptr);
  // Set so that the command runs without an answer to its question.
  GetPreferences()->SetBool(CString("DNSAKeywordClearKeywords"), true);
  pane->RemoveAllKeywords();
  // Both properties are set to empty text in one commit, so the flat keywords and the paths go
  // together and no list of names is needed.
  EXPECT_EQ(Committed(),
            (std::vector<std::string>{"=http://ns.adobe.com/lightroom/1.0/ hierarchicalSubject:@a.jpg",
                                      "=http://ns.adobe.com/photoshop/1.0/ Keywords:@a.jpg"}));
}

TEST_F(KeywordsPanel, TheFlyoutMenuEnablesByTheCurrentKeyword) {
  AddPlaces();
  ASSERT_NE(Show({}), nullptr);
  PKeywordsMenu menu;
  // Sends the pane the message for one menu item, which updates the item's state, and then reads
  // that state. The menu is not opened and no command runs.
  auto enabled = [&](unsigned long index) {
    Tarvo::CMenuItem* item = menu.LocateItem(PKeywordsMenu::Item(index));
    EXPECT_NE(item, nullptr);
    pane->HandleMenu(Tarvo::CMenuMessage(PKeywordsMenu::Item(index), item, &menu, index, false));
    return item != nullptr && item->IsEnabled();
  };
  // Starts with no current keyword and no selected files, so commands that need either must be
  // off, while adding a top-level keyword stays possible.
  list->SelectNone(false);
  EXPECT_TRUE(enabled(0));
  EXPECT_FALSE(enabled(1)) << "New Sub Keyword needs a keyword";
  EXPECT_FALSE(enabled(7)) << "Remove Keywords needs assigned keywords";
  list->SetSelectedSlot(Row("Places"), false);
  EXPECT_TRUE(enabled(1));
  EXPECT_TRUE(enabled(2));
}

TEST_F(KeywordsPanel, TheBusyIndicatorShowsOnlyAfterATickAndRunsEightFramesOut) {
  ASSERT_NE(Show({}), nullptr);
  Tarvo::CManualClock clock;
  // Started twice to show that starts do not add up: the one StopBusy below is enough to end it.
  pane->StartBusy();
  pane->StartBusy();
  EXPECT_EQ(pane->GetBusyState(), PKeywordsPane::kStarting);
  clock.Advance(Tarvo::CSystemTime(0.1));
  // A calculation that is over within the first tick does not make the icon flash.
  EXPECT_FALSE(pane->IsBusyIconShown()) << "the first tick shows nothing";
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_TRUE(pane->IsBusyIconShown());
  pane->StopBusy();
  // Seven ticks after the stop the indicator is still running out. The eighth makes it idle with
  // the icon still shown, and the ninth hides the icon and stops the timer.
  for (int i = 0; i < 7; ++i)
    clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(pane->GetBusyState(), PKeywordsPane::kStopping);
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(pane->GetBusyState(), PKeywordsPane::kIdle) << "eight frames after the stop";
  EXPECT_TRUE(pane->IsBusyIconShown());
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_FALSE(pane->IsBusyIconShown());
  EXPECT_FALSE(pane->GetBusyTimer()->IsTicking());
}

} // namespace
} // namespace KelvraUI::testing
