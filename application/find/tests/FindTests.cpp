// The Find dialog's criteria rows and the search they make, the dialog over
// a window (rows added and removed, Find showing a search node, a smart
// collection edited), the new smart collection task's file and undo, a
// collection file handed over opening in a new window, and review mode's
// collection of the items left.
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/BrowserDocuments.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/FileTasks.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/find/CollectionPane.h"
#include "application/find/CollectionTasks.h"
#include "application/find/FindServices.h"
#include "application/find/FixCollectionDialog.h"
#include "application/find/PSearchCriteriaPane.h"
#include "application/find/PSearchDialog.h"
#include "application/find/SearchCriteriaRows.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/SidePanels.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/webpanels/PublishViews.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fileops/FileOperators.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "core/search/SearchExtensions.h"
#include "core/search/SmartCollection.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/drawing/CIcon.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindowBuilder.h"
#include "application/browser/WindowHangers.h"

namespace KelvraUI::testing {
namespace {

using KelvraCore::SearchCondition;
using KelvraCore::SearchCriteria;
using KelvraCore::SearchDefinition;
using KelvraCore::SearchSpecification;

// Checks the find feature from plain row conversion up to whole windows. FindTest installs the
// file operators and search handlers and empties the collections folder afterwards; its tests
// drive the dialogs and undoable tasks directly, then read back the files, nodes and models they
// left. The name prompts are plain functions, so their answers travel through globals that a test
// sets before the call. The later tests work on panels, layouts and dialog registration, which sit
// in program-wide registries, and some clear these first so that earlier installs don't decide the
// result.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The display text equals the field, so a test can look for either one by the same name.
SearchCriteria Criterion(const char* field, int32_t type, std::vector<int32_t> disabled = {}) {
  SearchCriteria c;
  c.searchField = C(field);
  c.searchFieldDisplay = C(field);
  c.operandType = type;
  c.operatorTypesToDisable = std::move(disabled);
  return c;
}

TEST(SearchCriteriaRows, OperatorsFollowTheOperandTypeLessTheDisabledOnes) {
  const struct {
    int32_t type;
    std::vector<int32_t> disabled;
    std::vector<int32_t> codes;
  } cases[] = {
      {0, {}, {8, 9, 10, 11, 2, 3, 0, 1}},
      {0, {8, 9, 10, 11}, {2, 3, 0, 1}},
      {1, {}, {2, 3, 4, 5, 6, 7, 0, 1}},
      {3, {0, 1}, {2, 3, 4, 5, 6, 7}},
      {5, {0, 1}, {2, 3, 4, 5, 6, 7}},
      {6, {}, {2, 3}},
      {7, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CriterionOperators(Criterion("f", c.type, c.disabled)), c.codes) << c.type;
  EXPECT_EQ(S(OperatorMenuText(7)), "is greater than or equal to");
  // Code 12 is one past the twelve texts, the first value the range check has to refuse.
  EXPECT_EQ(S(OperatorMenuText(12)), "");
}

TEST(SearchCriteriaRows, ValuesPairPositionByPositionAndSortWhenAsked) {
  SearchCriteria c = Criterion("mimetype", 0);
  // The values start out of alphabetical order, so sorting has a visible effect: b, a, c pair with
  // Beta, Alpha, Gamma and come out as a, b, c.
  c.operandValues = {C("b"), C("a"), C("c")};
  c.operandDisplayTexts = {C("Beta"), C("$$$/Kelvra/Test/Alpha=Alpha"), C("Gamma")};
  auto values = CriterionValues(c);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(S(values[1].second), "Alpha") << "shown texts are localised";
  c.searchFieldSort = true;
  values = CriterionValues(c);
  EXPECT_EQ(S(values[0].first), "a");
  EXPECT_EQ(S(values[2].first), "c");
  // Leaves 2 texts for 3 values. Sorting is still on, but with three empty texts the stable sort
  // has nothing to reorder.
  c.operandDisplayTexts.pop_back();
  values = CriterionValues(c);
  EXPECT_EQ(S(values[0].second), "") << "lists of other lengths give no shown texts";
  EXPECT_TRUE(CriterionHasValueMenu(c));
  // One value is the border case, as the menu needs at least two.
  c.operandValues.resize(1);
  EXPECT_FALSE(CriterionHasValueMenu(c)) << "one value is typed, not chosen";
  SearchCriteria divider;
  divider.searchFieldDisplay = C("*DIVIDER*");
  EXPECT_TRUE(IsCriterionDivider(divider));
  EXPECT_EQ(S(CriterionMenuText(divider)), "");
}

TEST(SearchCriteriaRows, RowsMakeTheSearchAndComeBackFromIt) {
  SearchDefinition definition;
  SearchCriteria divider;
  divider.searchFieldDisplay = C("*DIVIDER*");
  definition.criteriaList = {Criterion("filename", 0), divider, Criterion("keyword", 0),
                             Criterion("rating", 3)};
  // Six rows of which three survive: keyword, rating and the "exists" row. Each of the others is
  // dropped for a different reason, so a lost check shows up in the count.
  const std::vector<CriteriaRow> rows = {
      {2, SearchCondition::kContains, C("Paris")},
      {3, SearchCondition::kGreaterThanOrEqual, C("3")},
      {0, SearchCondition::kContains, CString()},   // no value: left out
      {0, SearchCondition::kExists, C("ignored")},  // needs none
      {1, SearchCondition::kContains, C("x")},      // a divider
      {9, SearchCondition::kContains, C("x")},      // out of range
  };
  const SearchSpecification search =
      MakeSearchFromRows(definition, rows, false, KelvraNodeRef(), {C("recursive")});
  ASSERT_EQ(search.conditionList.size(), 3u);
  EXPECT_EQ(S(search.conditionList[0].searchField), "keyword");
  EXPECT_EQ(S(search.conditionList[0].operand), "Paris");
  EXPECT_EQ(search.conditionList[1].operatorType, SearchCondition::kGreaterThanOrEqual);
  // The text "ignored" was typed for an operator that takes no value, so the condition carries an
  // empty operand.
  EXPECT_EQ(S(search.conditionList[2].operand), "");
  EXPECT_EQ(search.conjunction, 0);
  EXPECT_EQ(search.scopeSpecifiers, std::vector<CString>{C("recursive")});
  // The same rows give the other conjunction, which shows that it comes from the flag and not from
  // the rows.
  EXPECT_EQ(MakeSearchFromRows(definition, rows, true, KelvraNodeRef(), {}).conjunction, 1);

  const std::vector<CriteriaRow> back = RowsFromSearch(definition, search);
  ASSERT_EQ(back.size(), 3u);
  // Index 2 and not 1: the divider between filename and keyword keeps its place in the count, so
  // rows come back with the indexes they had.
  EXPECT_EQ(back[0].criterion, 2);
  EXPECT_EQ(back[1].criterion, 3);
  EXPECT_EQ(S(back[1].value), "3");
  EXPECT_EQ(back[2].operatorType, SearchCondition::kExists);
}

// Shared setup for tests that need a browser, a collections folder and the search handlers. Tests
// that only convert rows use plain TEST and do without it.
class FindTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The base class may skip the test. Returning here leaves the handlers uninstalled, and
    // TearDown makes the same check so that it does not undo what was never set up.
    if (IsSkipped())
      return;
    KelvraCore::InstallFileOperators();
    KelvraCore::RegisterCollectionHandler();
    KelvraCore::RegisterSearchExtensions();
    collections = S(KelvraCore::GetCollectionsFolder());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Events still waiting are run while the collections folder and the handlers exist, before
      // either is taken away.
      RunLeftEvents();
      // Each test starts without the collections of the one before, which the tests for free names
      // and empty folders depend on.
      std::filesystem::remove_all(collections);
      KelvraCore::UnregisterSearchExtensions();
      KelvraCore::UnregisterCollectionHandler();
    }
    BrowserTest::TearDown();
  }
  /// A window 1000 pixels wide with the panels installed as the program
  /// installs them.
  BrowserWindow* OpenWithPanels() {
    // The installs come before Open so that the panel makers are in place when the window is
    // built.
    InstallSidePanels();
    InstallMetadataPanel();
    InstallFind();
    BrowserWindow* window = Open(root)->GetWindow();
    window->Position(Tarvo::CRectL(40, 60, 1040, 760));
    return window;
  }
  // Builds the dialog from its layout as the program does but does not run it, so a test can call
  // its methods one by one. The window is passed only as the owner. The result is null, with a
  // recorded failure, when the layout gives another class.
  std::unique_ptr<PSearchDialog> Dialog(BrowserWindow* window) {
    PSearchDialog::GetBuilder();
    std::unique_ptr<Tarvo::CWindow> made(
        Tarvo::MakeWindowFromResourceName("PSearchDialog.yvo", window));
    auto* dialog = dynamic_cast<PSearchDialog*>(made.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr)
      return nullptr;
    // The typed pointer takes over ownership; without the release both smart pointers would delete
    // the same window.
    made.release();
    return std::unique_ptr<PSearchDialog>(dialog);
  }
  // Returns -1 when the field is not offered. Rows use this index, so tests look it up in the
  // dialog's own definition and do not assume a fixed position.
  static int32_t IndexOf(const SearchDefinition& definition, const char* field) {
    for (size_t i = 0; i < definition.criteriaList.size(); ++i)
      if (definition.criteriaList[i].searchField.EqualsASCII(field))
        return static_cast<int32_t>(i);
    return -1;
  }
  std::string collections;
};

// A panel's Find keeps the last search's places, switches and match
// choice and puts its own criterion in place of the conditions; a last
// search that is missing or does not read gives a fresh search in the
// folder and its subfolders.
TEST(SearchFromLastSearch, KeepsAllButTheConditionsOfTheLastSearch) {
  const SearchCondition keyword{C("keyword"), SearchCondition::kContains, C("beach"), CString()};
  // Differs from a fresh search in each kept part: conjunction 1, a place of its own and a switch
  // other than "recursive". A fallback to the fresh search would therefore fail the checks below.
  SearchSpecification last;
  last.conjunction = 1;
  last.conditionList.push_back({C("rating"), SearchCondition::kEquals, C("3"), CString()});
  last.conditionList.push_back({C("filename"), SearchCondition::kContains, C("a"), CString()});
  last.scopeSpecifiers = {C("file:///home/user/Pictures"), C("includeNonIndexed")};
  const SearchSpecification merged = SearchFromLastSearch(last.MakeQueryString(), keyword);
  ASSERT_EQ(merged.conditionList.size(), 1u);
  EXPECT_EQ(S(merged.conditionList[0].searchField), "keyword");
  EXPECT_EQ(merged.conditionList[0].operatorType, SearchCondition::kContains);
  EXPECT_EQ(S(merged.conditionList[0].operand), "beach");
  EXPECT_EQ(merged.conjunction, 1) << "any criterion, as last time";
  EXPECT_EQ(merged.scopeSpecifiers, last.scopeSpecifiers) << "no subfolders, as last time";

  // Each string has to end in the fresh search: an empty one, one with another version, one with
  // an unknown operator name and plain text. The second has no scope at all, so finding
  // "recursive" afterwards shows that the fallback supplied it.
  for (const char* bad :
       {"", "version=1&conjunction=and&field1=keyword&op1=contains&value1=x",
        "version=2&conjunction=and&field1=keyword&op1=nonsense&value1=x&scope1=recursive",
        "not a query"}) {
    SCOPED_TRACE(bad);
    const SearchSpecification fresh = SearchFromLastSearch(C(bad), keyword);
    ASSERT_EQ(fresh.conditionList.size(), 1u);
    EXPECT_EQ(S(fresh.conditionList[0].operand), "beach");
    EXPECT_EQ(fresh.conjunction, 0);
    // Exactly one scope: the third string already names "recursive", and a second copy would mean
    // that parts of the refused search were kept.
    ASSERT_EQ(fresh.scopeSpecifiers.size(), 1u);
    EXPECT_EQ(S(fresh.scopeSpecifiers[0]), "recursive");
  }
}

TEST_F(FindTest, NewCollectionFilesTakeTheFirstFreeNumberedName) {
  const CString folder = C(collections);
  EXPECT_EQ(S(NewCollectionFilePath(folder, C("Trip"), ".collection")), collections + "/Trip.collection");
  // With both the plain name and number 1 taken, the search for a free name has to go on to 2.
  std::ofstream(collections + "/Trip.collection") << "x";
  std::ofstream(collections + "/Trip 1.collection") << "x";
  EXPECT_EQ(S(NewCollectionFilePath(folder, C("Trip"), ".collection")),
            collections + "/Trip 2.collection");
  // Names that are empty, stand for a directory or contain a slash give an empty path, so the
  // result is no file at all and not one somewhere else.
  for (const char* refused : {"", ".", "..", "a/b"})
    EXPECT_EQ(S(NewCollectionFilePath(folder, C(refused), ".collection")), "") << refused;
}

TEST_F(FindTest, ANewSmartCollectionIsWrittenUndoneAndRedoneAsTheSameFile) {
  const KelvraNodeRef target = Node(Folder("photos"));
  SearchSpecification search;
  search.conditionList.push_back({C("keyword"), SearchCondition::kContains, C("Paris"), CString()});
  search.scopeSpecifiers = {target->GetURI(), C("recursive")};
  // No name is passed, so the task falls back on its default, which is also the task's own title
  // here.
  auto* task = new CollectionNewSmartTask(target, search, CString());
  CString name;
  ASSERT_TRUE(task->TaskString(name));
  EXPECT_EQ(S(name.ConvertZString()), "New Smart Collection");
  process->GetTaskStack()->Do(task);
  const std::string path = collections + "/New Smart Collection.collection";
  ASSERT_EQ(S(task->GetFilePath()), path);
  // Kept before the undo, so that the redo can be compared with the file byte by byte.
  const std::string text = ReadAll(path);
  SmartCollectionFile read;
  read.SetFileLocation(C(path));
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(read.GetTargetNode(), target);
  ASSERT_EQ(read.GetSearch().conditionList.size(), 1u);
  EXPECT_EQ(S(read.GetSearch().conditionList[0].operand), "Paris");

  process->GetTaskStack()->Undo();
  EXPECT_FALSE(std::filesystem::exists(path));
  // Redo has to bring back the same path and the same content, not a new file under the next free
  // name.
  process->GetTaskStack()->Redo();
  EXPECT_EQ(ReadAll(path), text);

  // A second one takes the next name.
  process->GetTaskStack()->Do(new CollectionNewSmartTask(target, search, CString()));
  EXPECT_TRUE(std::filesystem::exists(collections + "/New Smart Collection 1.collection"));
}

// Decides whether NamePrompt cancels. It is a global because the task takes the prompt as a plain
// function, which can't carry state.
bool gCancelName = false;
// Stands in for the name dialog. It returns false to cancel and otherwise writes the chosen name
// through the reference, leaving the suggested one behind.
bool NamePrompt(BrowserWindow*, CString& name, bool smart) {
  EXPECT_TRUE(smart);
  if (gCancelName)
    return false;
  name = C("Paris trip");
  return true;
}

TEST_F(FindTest, SavingAWindowsSearchAsksForTheNameAndCancellingWritesNothing) {
  const std::string folder = Folder("photos");
  File("photos/a.jpg", 10);
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef target = Node(folder);
  SearchSpecification search;
  search.conditionList.push_back({C("filename"), SearchCondition::kContains, C("a"), CString()});
  search.scopeSpecifiers = {target->GetURI()};
  const KelvraNodeRef results = target->GetSearchNode(search);
  ASSERT_TRUE(results);
  // The window has to show the search node first, since the task is given only the window and
  // takes the search from what it shows.
  ASSERT_TRUE(document->SetPath(Path(results), false));
  gCancelName = true;
  auto* cancelled = new CollectionNewSmartTask(document->GetWindow(), true, &NamePrompt);
  process->GetTaskStack()->Do(cancelled);
  // The task is read after the stack's Do, including when the prompt cancelled it. An empty folder
  // shows that no file was written before the question was answered.
  EXPECT_FALSE(cancelled->IsDone());
  EXPECT_TRUE(std::filesystem::is_empty(collections));

  gCancelName = false;
  auto* task = new CollectionNewSmartTask(document->GetWindow(), true, &NamePrompt);
  process->GetTaskStack()->Do(task);
  EXPECT_TRUE(task->IsDone());
  EXPECT_EQ(S(task->GetFilePath()), collections + "/Paris trip.collection");
  SmartCollectionFile read;
  read.SetFileLocation(task->GetFilePath());
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(read.GetTargetNode(), target) << "the search's own target";

  // A window that shows no search saves nothing.
  BrowserDocument* plain = Open(folder);
  // A folder is no search, so the task ends undone. It is given no prompt, since it should not get
  // as far as asking.
  auto* none = new CollectionNewSmartTask(plain->GetWindow(), false);
  process->GetTaskStack()->Do(none);
  EXPECT_FALSE(none->IsDone());
}

TEST_F(FindTest, TheDialogsRowsMakeTheSearchThatFindShowsInTheWindow) {
  const std::string folder = Folder("photos");
  File("photos/paris.jpg", 10);
  BrowserDocument* document = Open(folder);
  std::unique_ptr<PSearchDialog> dialog = Dialog(document->GetWindow());
  ASSERT_TRUE(dialog);
  ASSERT_FALSE(dialog->Sources().empty());
  // The owner window alone is enough for this: InitializeView reads the window's folder and puts
  // it ahead of home and desktop.
  EXPECT_EQ(dialog->Sources().front(), Node(folder)) << "the window's folder comes first";
  ASSERT_EQ(dialog->Rows().size(), 1u);
  const int32_t keyword = IndexOf(dialog->Definition(), "keyword");
  const int32_t rating = IndexOf(dialog->Definition(), "rating");
  // Checked before the rows are set, because an index of -1 would be dropped by MakeSearch and the
  // failure would appear later and less clearly.
  ASSERT_GE(keyword, 0);
  ASSERT_GE(rating, 0);

  PSearchCriteriaPane* first = dialog->Rows().front();
  first->SetRow({keyword, SearchCondition::kContains, C("Paris")});
  EXPECT_TRUE(first->ValueField()->IsShown()) << "keywords are typed";
  PSearchCriteriaPane* second = dialog->AddRowAfter(first);
  ASSERT_NE(second, nullptr);
  second->SetRow({rating, SearchCondition::kGreaterThanOrEqual, C("3")});
  EXPECT_TRUE(second->ValuePopup()->IsShown()) << "ratings are chosen";
  EXPECT_FALSE(second->ValueField()->IsShown());
  // The added row lies below the first only if LayOutRows ran, as new rows are all created at the
  // same spot.
  EXPECT_GT(second->EnclosureView().top, first->EnclosureView().top);

  const SearchSpecification search = dialog->MakeSearch();
  ASSERT_EQ(search.conditionList.size(), 2u);
  EXPECT_EQ(S(search.conditionList[0].searchField), "keyword");
  EXPECT_EQ(S(search.conditionList[1].searchField), "rating");
  EXPECT_EQ(S(search.conditionList[1].operand), "3");
  EXPECT_EQ(search.conjunction, 0) << "all criteria by default";
  ASSERT_EQ(search.scopeSpecifiers.size(), 2u);
  // The place comes first and the switch after it, the order in which MakeSearchFromRows adds
  // them.
  EXPECT_EQ(search.scopeSpecifiers[0], Node(folder)->GetURI());
  EXPECT_EQ(S(search.scopeSpecifiers[1]), "recursive") << "subfolders by default";

  ASSERT_TRUE(dialog->Find());
  SearchSpecification shown;
  CString target;
  // The document itself is asked, which shows that Find changed the window's path and did not
  // merely return true.
  ASSERT_TRUE(document->GetLeaf()->GetSearchDetails(shown, target));
  EXPECT_EQ(shown.conditionList.size(), 2u);
  // The search run is the last search the panels' Find starts from.
  ASSERT_NE(GetPreferences(), nullptr);
  SearchSpecification last;
  // The preference holds a query string, so it is parsed back and compared by its parts, not by
  // its text.
  ASSERT_TRUE(SearchSpecification::ParseQueryString(GetPreferences()->GetLastSearchSpec(), last));
  EXPECT_EQ(last.conditionList.size(), 2u);
  EXPECT_EQ(last.scopeSpecifiers, search.scopeSpecifiers);

  // Thirteen rows at most, one at least.
  while (dialog->AddRowAfter(dialog->Rows().back()) != nullptr) {
  }
  EXPECT_EQ(dialog->Rows().size(), size_t(PSearchCriteriaPane::kMaxRows));
  while (dialog->Rows().size() > 1)
    dialog->RemoveRow(dialog->Rows().back());
  // Asking to remove the only row left changes nothing, so the count stays at 1.
  dialog->RemoveRow(dialog->Rows().front());
  EXPECT_EQ(dialog->Rows().size(), 1u);
}

// Choosing another place to look in keeps the rows as the user set them;
// the search then looks there.
TEST_F(FindTest, ChangingWhereToLookKeepsTheRows) {
  const std::string folder = Folder("photos");
  BrowserDocument* document = Open(folder);
  std::unique_ptr<PSearchDialog> dialog = Dialog(document->GetWindow());
  ASSERT_TRUE(dialog);
  // A second source is needed, or there would be no other place to choose.
  ASSERT_GE(dialog->Sources().size(), 2u) << "the window's folder and the home folder";
  const int32_t keyword = IndexOf(dialog->Definition(), "keyword");
  const int32_t rating = IndexOf(dialog->Definition(), "rating");
  dialog->Rows().front()->SetRow({keyword, SearchCondition::kContains, C("Paris")});
  dialog->AddRowAfter(dialog->Rows().front())->SetRow({rating, SearchCondition::kGreaterThanOrEqual, C("3")});

  auto* look = dynamic_cast<Tarvo::CRadioPopup*>(
      dialog->FindChildPane(Tarvo::CObjID("Kelvra/SearchDialog/LookPopup"), true));
  ASSERT_NE(look, nullptr);
  // As the pop-up reports the user's choice.
  look->SetStation(2, false);
  look->StationChanged(1, 1, 2, false, false);

  ASSERT_EQ(dialog->Rows().size(), 2u);
  const CriteriaRow first = dialog->Rows()[0]->GetRow(), second = dialog->Rows()[1]->GetRow();
  EXPECT_EQ(first.criterion, keyword);
  EXPECT_EQ(first.operatorType, SearchCondition::kContains);
  EXPECT_EQ(S(first.value), "Paris");
  EXPECT_EQ(second.criterion, rating);
  EXPECT_EQ(second.operatorType, SearchCondition::kGreaterThanOrEqual);
  EXPECT_EQ(S(second.value), "3");
  const SearchSpecification search = dialog->MakeSearch();
  EXPECT_EQ(search.conditionList.size(), 2u);
  ASSERT_FALSE(search.scopeSpecifiers.empty());
  // The rows stay while the place follows the pop-up: MakeSearch asks for the source at the time
  // of the call.
  EXPECT_EQ(search.scopeSpecifiers[0], dialog->Sources()[1]->GetURI());
}

TEST_F(FindTest, EditingASmartCollectionShowsItsSearchAndSavesItBack) {
  const std::string folder = Folder("photos");
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef target = Node(folder);
  SearchSpecification search;
  search.conditionList.push_back({C("keyword"), SearchCondition::kContains, C("Paris"), CString()});
  search.conditionList.push_back({C("rating"), SearchCondition::kGreaterThanOrEqual, C("3"), CString()});
  // "Any" is not the dialog's default, so reading it back later proves that it came from the file.
  search.conjunction = 1;
  search.scopeSpecifiers = {target->GetURI(), C("recursive")};
  const CString path = WriteNewSmartCollection(C("Edited"), target, search);
  ASSERT_FALSE(path.IsEmpty());

  std::unique_ptr<PSearchDialog> dialog = Dialog(document->GetWindow());
  ASSERT_TRUE(dialog);
  // A failed load comes first on purpose: the same dialog must still be able to load a good file
  // afterwards.
  EXPECT_FALSE(dialog->LoadSmartCollection(C(collections + "/missing.collection")));
  ASSERT_TRUE(dialog->LoadSmartCollection(path));
  EXPECT_TRUE(dialog->IsEditingCollection());
  ASSERT_EQ(dialog->Rows().size(), 2u);
  EXPECT_EQ(S(dialog->Rows()[0]->GetRow().value), "Paris");
  EXPECT_EQ(S(dialog->Rows()[1]->GetRow().value), "3");
  // Conjunction 1 in the file selected station 1 of the match pop-up, and MakeSearch turns it back
  // into 1.
  EXPECT_EQ(dialog->MakeSearch().conjunction, 1);

  dialog->Rows()[0]->SetRow({IndexOf(dialog->Definition(), "keyword"), SearchCondition::kContains,
                             C("Rome")});
  // With a collection loaded, Find writes the file and then shows what it reads back, so both the
  // file and the window are checked for "Rome".
  ASSERT_TRUE(dialog->Find());
  SmartCollectionFile read;
  read.SetFileLocation(path);
  ASSERT_TRUE(read.Read());
  ASSERT_EQ(read.GetSearch().conditionList.size(), 2u);
  EXPECT_EQ(S(read.GetSearch().conditionList[0].operand), "Rome");
  SearchSpecification shown;
  CString shownTarget;
  ASSERT_TRUE(document->GetLeaf()->GetSearchDetails(shown, shownTarget));
  EXPECT_EQ(S(shown.conditionList[0].operand), "Rome") << "the window shows the saved search";
}

TEST_F(FindTest, ACollectionFileHandedOverOpensItsSearchInANewWindow) {
  const std::string folder = Folder("photos");
  const KelvraNodeRef target = Node(folder);
  SearchSpecification search;
  search.conditionList.push_back({C("filename"), SearchCondition::kContains, C("a"), CString()});
  search.scopeSpecifiers = {target->GetURI()};
  const CString path = WriteNewSmartCollection(C("Handed"), target, search);
  ASSERT_FALSE(path.IsEmpty());
  UseBrowserDocuments();
  // The count also serves as an index: after one more window opens, the new document is the one at
  // position before.
  const size_t before = process->CountBrowserDocuments();
  // What the shell calls for a ".collection" file the desktop or a second
  // start hands over.
  EXPECT_TRUE(GetBrowserDocumentHost().OpenCollection(process->Services(), path));
  ASSERT_EQ(process->CountBrowserDocuments(), before + 1);
  BrowserDocument* opened = AsBrowserDocument(process->GetBrowserDocument(before));
  ASSERT_NE(opened, nullptr);
  SearchSpecification shown;
  CString shownTarget;
  ASSERT_TRUE(opened->GetLeaf() && opened->GetLeaf()->GetSearchDetails(shown, shownTarget));
  EXPECT_EQ(S(shown.conditionList.at(0).operand), "a");
  // The second route, a direct call, opens another window and does not reuse the one that already
  // shows this collection.
  EXPECT_TRUE(OpenCollectionFile(process->Services(), path));
  EXPECT_EQ(process->CountBrowserDocuments(), before + 2) << "each opening its own window";

  // A target that is gone opens nothing and says why.
  std::filesystem::remove_all(folder);
  // Used only to get a path inside the collections folder. The next statement overwrites the file
  // with one whose target does not exist.
  const CString orphan = WriteNewSmartCollection(C("Orphan"), KelvraNodeRef(), search);
  std::ofstream(S(orphan)) << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                              "<collection version='200' target='kelvra%3Afs%3A%2Fnowhere%2Fgone' "
                              "specification=''></collection>";
  const size_t alerts = AlertCount();
  EXPECT_FALSE(OpenCollectionFile(process->Services(), orphan));
  EXPECT_EQ(process->CountBrowserDocuments(), before + 2);
  // Exactly one more alert, and the document count is unchanged: the user is told once and no
  // empty window is left.
  EXPECT_EQ(AlertCount(), alerts + 1);
}

TEST_F(FindTest, ReviewModesCollectionHoldsTheItemsAndTheWindowShowsIt) {
  const std::string folder = Folder("photos");
  const CinemaNodeList nodes{Node(File("photos/a.jpg", 10)), Node(File("photos/b.jpg", 10))};
  BrowserDocument* document = Open(folder);
  ASSERT_TRUE(MakeCollectionForDocument(document, nodes, C("From Review")));
  const std::string file = collections + "/From Review.filelist";
  ASSERT_TRUE(std::filesystem::exists(file));
  const KelvraNodeRef collection = KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(file)));
  ASSERT_TRUE(collection);
  // The window is moved to the new collection, compared as a node and not by its name.
  EXPECT_EQ(document->GetLeaf(), collection);
  const auto model =
      boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(collection->GetModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetMembers().size(), 2u);
  // A single undo empties the collection of both items. Two separate adds would leave one member
  // behind.
  process->GetTaskStack()->Undo();
  EXPECT_EQ(model->GetMembers().size(), 0u) << "the add is one undoable step";
}

// Review mode's new collection: the user confirms or changes the name
// while the window does not show its Collections panel.
std::string gAskedName;
// Holds one of three answers: no value cancels, an empty string confirms an empty name, and other
// text is the new name.
std::optional<std::string> gGivenName;
bool ReviewNamePrompt(BrowserWindow*, CString& name, bool smart) {
  EXPECT_FALSE(smart) << "a hand-made collection";
  // Recorded before the name is overwritten, so tests can see what was suggested. When it stays
  // empty, the prompt was not called.
  gAskedName = S(name);
  if (!gGivenName)
    return false;
  name = C(gGivenName->c_str());
  return true;
}

TEST_F(FindTest, ReviewModesCollectionTakesTheConfirmedNameAndCancellingMakesNone) {
  const std::string folder = Folder("photos");
  const CinemaNodeList nodes{Node(File("photos/a.jpg", 10)), Node(File("photos/b.jpg", 10))};
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef shown = document->GetLeaf();
  const CString name = C("Collection from Review Mode");

  // Cancelling and confirming an empty name must end alike: false, no file, and the window still
  // on the folder it showed before.
  for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
    gAskedName.clear();
    gGivenName = answer;
    EXPECT_FALSE(MakeCollectionForDocument(document, nodes, name, true, &ReviewNamePrompt)) << (answer ? "empty name" : "cancel");
    EXPECT_EQ(gAskedName, "Collection from Review Mode") << "the prompt starts from the given name";
    EXPECT_TRUE(std::filesystem::is_empty(collections)) << "nothing is made";
    EXPECT_EQ(document->GetLeaf(), shown);
  }

  gGivenName = "Trip";
  ASSERT_TRUE(MakeCollectionForDocument(document, nodes, name, true, &ReviewNamePrompt));
  // The file carries the name typed into the prompt, not the one suggested.
  const std::string file = collections + "/Trip.filelist";
  ASSERT_TRUE(std::filesystem::exists(file));
  const KelvraNodeRef collection = KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(file)));
  ASSERT_TRUE(collection);
  EXPECT_EQ(document->GetLeaf(), collection);
  const auto model =
      boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(collection->GetModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetMembers().size(), 2u);
  process->GetTaskStack()->Undo();
  EXPECT_EQ(model->GetMembers().size(), 0u);
  // Redo is checked on the same model object, so the members return to the existing collection and
  // not to a new one.
  process->GetTaskStack()->Redo();
  EXPECT_EQ(model->GetMembers().size(), 2u) << "redo puts the items back";

  // Without asking, the given name is taken as it is.
  gAskedName.clear();
  // The prompt is passed again but the flag before it is false. An empty gAskedName then shows
  // that the prompt was not used.
  ASSERT_TRUE(MakeCollectionForDocument(document, nodes, name, false, &ReviewNamePrompt));
  EXPECT_TRUE(gAskedName.empty());
  EXPECT_TRUE(std::filesystem::exists(collections + "/Collection from Review Mode.filelist"));
}

// With the Collections panel in front the suggested name is taken as it
// is: the new collection's row shows there.
TEST_F(FindTest, ReviewModesCollectionAsksNothingWhileTheCollectionsPanelShows) {
  InstallFind();
  // Clears the panel makers through a destructor, because a failing ASSERT returns from the test
  // at once and would pass over a call at its end.
  struct Forget {
    ~Forget() { ForgetStandardPanelMakers(); }
  } forget;
  const std::string folder = Folder("photos");
  const CinemaNodeList nodes{Node(File("photos/a.jpg", 10))};
  BrowserDocument* document = Open(folder);
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  // The pane may not exist until its panel is put into a dock, and the list looked for below is
  // part of it.
  if (hub->GetCollectionsPane() == nullptr)
    hub->InsertPanelIntoDock(hub->FindPanel(C("collectionTab")), 0, true, false);
  BringTabToFront(document, "collectionTab");
  CollectionList* list = FindCollectionList(*document->GetWindow());
  ASSERT_NE(list, nullptr);
  // The visible list is the condition under test. If it were hidden, the prompt would be expected
  // and the checks below would prove nothing.
  ASSERT_TRUE(list->IsVisible());
  gAskedName.clear();
  // With no answer set, a prompt called by mistake would cancel, and making the collection would
  // fail visibly.
  gGivenName.reset();
  EXPECT_TRUE(MakeCollectionForDocument(document, nodes, C("Collection from Review Mode"), true, &ReviewNamePrompt));
  EXPECT_TRUE(gAskedName.empty()) << "asked for " << gAskedName;
  EXPECT_TRUE(std::filesystem::exists(collections + "/Collection from Review Mode.filelist"));
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST_F(FindTest, RemoveFromCollectionTakesTheSelectionOutAsOneUndoableStep) {
  const std::string folder = Folder("photos");
  const KelvraNodeRef a = Node(File("photos/a.jpg", 10)), b = Node(File("photos/b.jpg", 10));
  BrowserDocument* document = Open(folder);
  ASSERT_TRUE(MakeCollectionForDocument(document, {a, b}, C("Kept")));
  const KelvraNodeRef collection = document->GetLeaf();
  const auto model =
      boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(collection->GetModel());
  ASSERT_TRUE(model);
  ASSERT_EQ(model->GetMembers().size(), 2u);
  BrowserWindow* window = document->GetWindow();
  const Tarvo::CObjID remove("Kelvra/BrowserWindow/CollectionHanger/RemoveFromCollectionButton");

  // The command is sent with an empty selection first, to show that it does not fall back on all
  // members.
  AdapterOf(document).selection.clear();
  window->HandleCommand(Tarvo::CCommandMessage(remove));
  EXPECT_EQ(model->GetMembers().size(), 2u) << "nothing selected, nothing removed";

  AdapterOf(document).selection = {a};
  // Sent as the button would send it, so the path from the command ID to the undoable task is
  // covered as well.
  window->HandleCommand(Tarvo::CCommandMessage(remove));
  EXPECT_EQ(model->GetMembers(), std::vector<CString>{b->GetURI()});
  // The cast succeeds only if the removal is the latest step on the application's stack.
  auto* task = dynamic_cast<CollectionRemoveTask*>(process->GetTaskStack()->LastUndo());
  ASSERT_NE(task, nullptr) << "the removal is the application's to undo";
  CString name;
  task->TaskString(name);
  EXPECT_EQ(S(name.ConvertZString()), "Remove From Collection");
  process->GetTaskStack()->Undo();
  EXPECT_EQ(model->GetMembers().size(), 2u);
  // Checked after the undo: the collection holds references, and neither step touches the file on
  // disk.
  EXPECT_TRUE(std::filesystem::exists(S(a->GetFilePath()))) << "the file itself stays";

  // A window that shows a folder removes nothing.
  BrowserDocument* plain = Open(folder);
  AdapterOf(plain).selection = {a};
  // The item is selected, so the refusal can only come from the window showing a folder and not a
  // collection.
  EXPECT_FALSE(plain->GetWindow()->Hangers().RemoveSelectionFromCollection());
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST_F(FindTest, TheFixDialogRelocatesRemovesAndSkipsMissingMembers) {
  const std::string folder = Folder("photos");
  Folder("moved");
  const KelvraNodeRef a = Node(File("photos/a.jpg", 10)), b = Node(File("photos/b.jpg", 10)),
                      c = Node(File("photos/c.jpg", 10));
  BrowserDocument* document = Open(folder);
  ASSERT_TRUE(MakeCollectionForDocument(document, {a, b, c}, C("Trip")));
  const KelvraNodeRef collection = document->GetLeaf();
  const auto model =
      boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(collection->GetModel());
  ASSERT_TRUE(model);
  // The files still exist; marking them missing by hand gives the dialog three members to go
  // through in a known order.
  for (const KelvraNodeRef& node : {a, b, c})
    model->AddMissingMember(node->GetURI());

  FixCollectionDialog::GetBuilder();
  std::unique_ptr<Tarvo::CWindow> made(
      Tarvo::MakeWindowFromResourceName("FixCollectionDialog.yvo", document->GetWindow()));
  auto* dialog = dynamic_cast<FixCollectionDialog*>(made.get());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->SetCollection(collection));
  ASSERT_EQ(dialog->Current(), a->GetURI());
  // A click into the location field of the shown dialog makes it the
  // bullseye, which typing goes to.
  dialog->Open();
  auto* location = dynamic_cast<Tarvo::CEditString*>(
      dialog->FindChildPane(Tarvo::CObjID("Kelvra/FixCollectionDialog/CollectionLocationEdit"), true));
  ASSERT_NE(location, nullptr);
  EXPECT_TRUE(location->BecomeBullseye(false)) << "the location field cannot take the typing";

  // A path without a file is refused, and the dialog stays on the same member so that the user can
  // try again.
  EXPECT_FALSE(dialog->Relocate(C(root + "/moved/nothing-here.jpg"))) << "no file, no change";
  EXPECT_EQ(dialog->Current(), a->GetURI());
  const std::string moved = root + "/moved/a.jpg";
  // The file has to be at its new place before Relocate is called, as the step above has just
  // shown.
  std::filesystem::rename(S(a->GetFilePath()), moved);
  ASSERT_TRUE(dialog->Relocate(C(moved)));
  const std::vector<CString> members = model->GetMembers();
  EXPECT_NE(std::find(members.begin(), members.end(), KelvraCore::MakeFileSystemUri(C(moved))),
            members.end())
      << "the member follows its file";
  // The old address must be gone too; otherwise the collection would hold the item twice, once
  // under each path.
  EXPECT_EQ(std::find(members.begin(), members.end(), a->GetURI()), members.end());

  // The next one asked about is gone from the collection by Remove; the
  // last is left as it is by Skip.
  ASSERT_FALSE(dialog->Current().IsEmpty());
  // Copied before the call, because Remove moves the dialog on and Current then names the next
  // member.
  const CString removed = dialog->Current();
  dialog->Remove();
  const std::vector<CString> after = model->GetMembers();
  EXPECT_EQ(std::find(after.begin(), after.end(), removed), after.end());
  ASSERT_FALSE(dialog->Current().IsEmpty());
  const CString skipped = dialog->Current();
  dialog->Skip();
  EXPECT_TRUE(dialog->Current().IsEmpty()) << "every missing member was seen";
  std::vector<CString> missing;
  model->GetMissingMembers(missing);
  // Of the three, one was relocated and one removed, so only the skipped member is still listed as
  // missing.
  EXPECT_EQ(missing, std::vector<CString>{skipped});

  // A collection that misses nothing needs no dialog.
  ASSERT_TRUE(MakeCollectionForDocument(document, {b}, C("Whole")));
  EXPECT_FALSE(dialog->SetCollection(document->GetLeaf()));
}

// With the panels installed as the program installs them, every standard
// panel of a hub is one of its own class, none a plain one.
TEST_F(FindTest, EveryStandardPanelIsMadeByItsOwnClass) {
  InstallSidePanels();
  InstallMetadataPanel();
  InstallPreviewPanels();
  InstallWebPanels();
  InstallFind();
  // No document is given, since the panels are looked up and not shown.
  PBrowserTabHub hub(nullptr);
  for (const char* name : {"contentTab", "foldersTab", "favoritesTab", "metadataTab", "keywordsTab", "filterTab",
                           "cinemaPreviewTab", "inspectorTab", "collectionTab", "publishTab"}) {
    PBrowserTabPanel* panel = hub.FindPanel(C(name));
    ASSERT_NE(panel, nullptr) << name;
    // typeid of the dereferenced pointer gives the class of the actual object. Equality with the
    // base class would mean that no component supplied its own panel under this name. The null
    // check above has to come first.
    EXPECT_NE(typeid(*panel), typeid(PBrowserTabPanel)) << name << " is a plain panel";
  }
}

// The icon buttons of the panels' button rows, with the images their
// layouts name; "right": right of the row's spacer.
struct PanelButton {
  const char* id;
  const char* image;
  bool right;
};
struct PanelButtons {
  const char* panel;
  std::vector<PanelButton> buttons;
};
// Has to agree with the layouts: a wrong ID is reported by ShowButtons, a wrong image by the size
// comparison and a wrong side by the resizing test.
const PanelButtons kPanelButtons[] = {
    {"metadataTab",
     {{"Kelvra/MetadataPane/CancelButton", "PMetadataCancel.png", true},
      {"Kelvra/MetadataPane/ApplyButton", "PMetadataApply.png", true}}},
    {"filterTab", {{"Kelvra/FilterTabPane/ClearFilter", "P_RatingClear_N.png", true}}},
    {"keywordsTab",
     {{"Kelvra/KeywordsPane/LookupPreviousButton", "PopupLfArrowSm.png", true},
      {"Kelvra/KeywordsPane/LookupNextButton", "PopupRtArrowSm.png", true},
      {"Kelvra/KeywordsPane/NewKeyButton", "New.png", true},
      {"Kelvra/KeywordsPane/NewSubKeyButton", "New.png", true},
      {"Kelvra/KeywordsPane/DeleteKeyButton", "PopupDnArrowSm.png", true}}},
    {"collectionTab",
     {{"Kelvra/CollectionPane/NewSmartCollectionButton", "New.png", false},
      {"Kelvra/CollectionPane/EditSmartCollectionButton", "PopupDnArrowSm.png", false},
      {"Kelvra/CollectionPane/NewArbitraryCollectionButton", "New.png", true},
      {"Kelvra/CollectionPane/DeleteCollectionButton", "Trash.png", true}}},
};

/// The panel's buttons, its pane shown in a dock; empty (with a failure)
/// when a button is missing.
std::vector<Tarvo::CIconButton*> ShowButtons(BrowserWindow& window, const PanelButtons& p) {
  PBrowserTabHub* hub = window.GetTabHub();
  PBrowserTabPanel* panel = hub->FindPanel(C(p.panel));
  if (panel == nullptr) {
    ADD_FAILURE() << "no panel " << p.panel;
    return {};
  }
  // A panel already in a dock stays in its own; one in no dock goes into dock 2. The buttons are
  // looked up in the window only after this, once the pane is in place.
  hub->InsertPanelIntoDock(panel, panel->Enclosure() == kNoEnclosure ? 2 : panel->Enclosure(), true, false);
  std::vector<Tarvo::CIconButton*> out;
  for (const PanelButton& b : p.buttons) {
    auto* button = dynamic_cast<Tarvo::CIconButton*>(window.FindChildPane(Tarvo::CObjID(b.id), true));
    if (button == nullptr) {
      ADD_FAILURE() << "no button " << b.id;
      return {};
    }
    out.push_back(button);
  }
  // The result runs parallel to p.buttons, so callers use one index for both. A failure gives an
  // empty list, never a shorter one, which would shift that match.
  return out;
}

TEST_F(FindTest, PanelButtonsShowTheImagesTheirLayoutsName) {
  BrowserWindow* window = OpenWithPanels();
  for (const PanelButtons& p : kPanelButtons) {
    const std::vector<Tarvo::CIconButton*> buttons = ShowButtons(*window, p);
    for (size_t i = 0; i < buttons.size(); ++i) {
      const PanelButton& b = p.buttons[i];
      const Tarvo::CIconSet named(b.image);
      // Without this check a missing image could pass, as two widths of 0 are equal.
      EXPECT_GT(named.Width(), 0) << "no icon set " << b.image;
      // Images are compared by size, so two of the same size are not told apart here.
      EXPECT_EQ(buttons[i]->GetBestIconSet().Width(), named.Width()) << b.id << " shows no " << b.image;
      EXPECT_EQ(buttons[i]->GetBestIconSet().Height(), named.Height()) << b.id;
    }
  }
}

// Right of a row's spacer, a button keeps its distance to the row's right
// edge as the panel narrows and widens; left of it, to the row's left edge.
TEST_F(FindTest, PanelButtonsKeepToTheirRowsEdgesAsThePanelNarrowsAndWidens) {
  BrowserWindow* window = OpenWithPanels();
  for (const PanelButtons& p : kPanelButtons) {
    const std::vector<Tarvo::CIconButton*> buttons = ShowButtons(*window, p);
    if (buttons.empty())
      continue;
    std::vector<std::pair<int32_t, int32_t>> first; // from the left, from the right
    for (Tarvo::CIconButton* button : buttons)
      first.emplace_back(button->EnclosureView().left,
                         button->GetParent()->View().Width() - button->EnclosureView().right);
    // The button's parent is its row and the row's parent is the pane. The pane is what gets
    // resized, so that the row has to follow.
    Tarvo::CView* pane = buttons[0]->GetParent()->GetParent();
    const int32_t width = pane->View().Width(), height = pane->View().Height();
    // Each change counts from the starting width and not from the step before: a pane 206 wide
    // becomes 186, 286 and 206 again. The last step catches drift that adds up.
    for (const int32_t change : {-20, 80, 0}) {
      pane->SetViewSize(width + change, height);
      for (size_t i = 0; i < buttons.size(); ++i) {
        const PanelButton& b = p.buttons[i];
        const Tarvo::CRectL now = buttons[i]->EnclosureView();
        const int32_t row = buttons[i]->GetParent()->View().Width();
        if (b.right)
          EXPECT_EQ(row - now.right, first[i].second) << b.id << ", the panel " << width + change << " wide";
        else
          EXPECT_EQ(now.left, first[i].first) << b.id << ", the panel " << width + change << " wide";
      }
    }
    // The layout's first width is 206 and the dock made the panel narrower
    // or wider since: the buttons lie inside the row.
    for (size_t i = 0; i < buttons.size(); ++i)
      EXPECT_GE(first[i].second, 0) << p.buttons[i].id << " reaches past the row's right edge";
  }
}

// The controls of the layouts whose dialog or pane a person can resize that
// stand in a row with a filling spacer; "right": right of the spacer;
// "foot": the row stands at the layout's foot.
struct EdgeControl {
  const char* id;
  bool right;
  bool foot;
};
struct ResizableLayout {
  const char* layout;
  bool dialog; // else a pane built in the browser window
  std::vector<EdgeControl> controls;
};
const ResizableLayout kResizableLayouts[] = {
    {"DebugPane.yvo",
     false,
     {{"Kelvra/DebugPane/RefreshValuesButton", false, true},
      {"Kelvra/DebugPane/RecordValuesButton", true, true}}},
    {"ShowDetailsDialog.yvo",
     true,
     {{"Kelvra/ShowDetailsDialog/ExportButton", true, true}, {"Kelvra/ShowDetailsDialog/OKButton", true, true}}},
    {"PCreateTemplateDialog.yvo",
     true,
     {{"Kelvra/CreateTemplateDialog/FlyoutMenu", true, false},
      {"Kelvra/CreateTemplateDialog/InfoNoteIcon", false, true},
      {"Kelvra/CreateTemplateDialog/ClearAllValuesButton", true, true},
      {"Kelvra/CreateTemplateDialog/CancelButton", true, true},
      {"Kelvra/CreateTemplateDialog/SaveButton", true, true}}},
};

// As such a dialog or pane changes size, its rows follow its width, a
// control right of the spacer keeps its distance to its row's right edge,
// one left of it to its row's left edge, and a row at the foot its
// distance to the foot.
TEST_F(FindTest, ResizableLayoutsKeepTheirControlsToTheirRowsEdges) {
  BrowserWindow* window = OpenWithPanels();
  InstallDialogs();
  for (const ResizableLayout& l : kResizableLayouts) {
    SCOPED_TRACE(l.layout);
    std::unique_ptr<Tarvo::CWindow> dialog;
    // Points at whatever is resized. The smart pointer stays null for a pane, and the loop below
    // uses that to choose between Size and SetViewSize.
    Tarvo::CView* resized = nullptr;
    if (l.dialog) {
      dialog.reset(Tarvo::MakeWindowFromResourceName(l.layout, window));
      ASSERT_NE(dialog, nullptr);
      // The dialog is opened before anything is measured, so the first places are those of the
      // shown layout.
      dialog->Open();
      resized = dialog.get();
    } else {
      resized = Tarvo::MakeYvoPaneFromResourceName(l.layout, *window, nullptr);
      ASSERT_NE(resized, nullptr);
    }
    std::vector<Tarvo::CView*> controls;
    for (const EdgeControl& c : l.controls) {
      controls.push_back(resized->FindChildPane(Tarvo::CObjID(c.id), true));
      // Asserted inside the loop, since place dereferences each control later.
      ASSERT_NE(controls.back(), nullptr) << c.id;
    }
    struct Place {
      int32_t left, fromRight, row, fromFoot;
    };
    const auto place = [](Tarvo::CView* control) {
      Tarvo::CView* row = control->GetParent();
      const int32_t width = row->View().Width();
      // Measures against the row for left and right and against the row's parent for the foot. A
      // row whose bottom is at 290 in a parent 300 high gives fromFoot 10, which should still be
      // 10 when the parent becomes 360 high.
      return Place{control->EnclosureView().left, width - control->EnclosureView().right, width,
                   row->GetParent()->View().Height() - row->EnclosureView().bottom};
    };
    std::vector<Place> first;
    for (Tarvo::CView* control : controls)
      first.push_back(place(control));
    const int32_t width = resized->View().Width(), height = resized->View().Height();
    // The steps shrink, grow and return to the start. Width and height change by different
    // amounts, so an edge tied to the wrong direction shows up.
    for (const auto& [dw, dh] : {std::pair{-20, -10}, std::pair{80, 60}, std::pair{0, 0}}) {
      if (dialog != nullptr)
        dialog->Size(width + dw, height + dh);
      else
        resized->SetViewSize(width + dw, height + dh);
      // If the resize were refused, for instance by a minimum size, the fixed distances would hold
      // without having been tested.
      ASSERT_EQ(resized->View().Width(), width + dw);
      ASSERT_EQ(resized->View().Height(), height + dh);
      for (size_t i = 0; i < controls.size(); ++i) {
        const EdgeControl& c = l.controls[i];
        const Place now = place(controls[i]);
        std::ostringstream at;
        at << c.id << ", " << width + dw << " x " << height + dh;
        // The row has to widen by the full change; a row of fixed width would keep its controls in
        // place and pass the edge checks wrongly.
        EXPECT_EQ(now.row, first[i].row + dw) << "the row does not follow the width: " << at.str();
        if (c.right) {
          EXPECT_EQ(now.fromRight, first[i].fromRight) << at.str();
        } else {
          EXPECT_EQ(now.left, first[i].left) << at.str();
        }
        if (c.foot) {
          EXPECT_EQ(now.fromFoot, first[i].fromFoot) << "the row leaves the foot: " << at.str();
        }
      }
    }
  }
}

// The dialogs the window's commands open by name are registered by the
// components that own them.
TEST_F(FindTest, TheWindowsDialogsAreRegisteredByTheirOwners) {
  // Clears what earlier tests registered; otherwise the check that the search dialog is still
  // absent could fail because of the order in which tests run.
  ForgetWindowDialogs();
  InstallDialogs();
  // InstallDialogs alone must not bring the search dialog, which shows that its registration comes
  // from one of the two installs that follow.
  EXPECT_FALSE(HasWindowDialog("PSearchDialog.yvo"));
  InstallMetadataPanel();
  InstallFind();
  for (const char* name :
       {"BuildCacheOptionsDialog.yvo", "PPreferencesDialog.yvo", "SaveWorkspaceDialog.yvo",
        "DeleteWorkspaceDialog.yvo", "PSearchDialog.yvo", "FixCollectionDialog.yvo",
        "PCreateTemplateDialog.yvo"})
    EXPECT_TRUE(HasWindowDialog(name)) << name;
}

// The set, order and classes of a hub's panels are the same whatever the
// order in which the components that make them are installed.
TEST_F(FindTest, AHubsPanelsDoNotDependOnTheInstallOrder) {
  using Install = void (*)();
  const std::pair<const char*, Install> installs[] = {{"side panels", &InstallSidePanels},
                                                      {"metadata", &InstallMetadataPanel},
                                                      {"preview", &InstallPreviewPanels},
                                                      {"web panels", &InstallWebPanels},
                                                      {"find", &InstallFind}};
  // Makes a fresh hub at each call, so the list reflects the makers installed at that moment. Each
  // entry is the panel's name, a space and its class, so a changed order and a changed class both
  // show.
  const auto panels = [] {
    PBrowserTabHub hub(nullptr);
    std::vector<std::string> out;
    for (unsigned long i = 0; i < hub.PanelCount(); ++i) {
      auto* panel = dynamic_cast<PBrowserTabPanel*>(hub.GetPanel(i));
      out.push_back(panel == nullptr ? std::string("?")
                                     : S(panel->GetName()) + " " + typeid(*panel).name());
    }
    return out;
  };
  // Has to start in ascending order: next_permutation stops after the last arrangement, so any
  // other start would miss some of the 5! = 120 orders.
  std::vector<int> order = {0, 1, 2, 3, 4}; // the program's
  std::vector<std::string> expected;
  do {
    // Without this, the makers of the previous order would still be there and each later round
    // would test a mixture.
    ForgetStandardPanelMakers();
    std::string named;
    for (int i : order) {
      installs[i].second();
      named += std::string(installs[i].first) + ", ";
    }
    // The first round fixes the expected list and checks it against known names. The others only
    // have to equal it, and a failure prints the order that caused it.
    if (expected.empty()) {
      expected = panels();
      std::vector<std::string> names;
      for (const std::string& panel : expected)
        names.push_back(panel.substr(0, panel.find(' ')));
      EXPECT_EQ(names,
                (std::vector<std::string>{"contentTab", "foldersTab", "favoritesTab", "metadataTab",
                                          "keywordsTab", "filterTab", "cinemaPreviewTab",
                                          "inspectorTab", "collectionTab", "publishTab"}));
      // Index 3 is metadataTab. Two components supply this panel, so it is the one where the
      // install order could decide the class.
      EXPECT_EQ(expected[3].substr(expected[3].find(' ') + 1), typeid(MetadataPanelWithPane).name())
          << "the Metadata panel's own class refines the side panels' one";
    } else {
      EXPECT_EQ(panels(), expected) << "installed in the order " << named;
    }
  } while (std::next_permutation(order.begin(), order.end()));
  // Leaves the registry empty, as the last round's makers would otherwise remain for the tests
  // that follow.
  ForgetStandardPanelMakers();
}

} // namespace
} // namespace KelvraUI::testing
