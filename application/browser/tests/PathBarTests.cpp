//===- application/browser/tests/PathBarTests.cpp -------------------------===//
//
// The path bar's crumbs and clicks, the workspace switcher's names and
// clicks, and flat view entered and left from the window.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <filesystem>

#include "application/browser/FlatView.h"
#include "application/browser/PathBar.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/shell/PPreferences.h"
#include "core/search/SearchExtensions.h"
#include "core/query/SearchSpecification.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraUI::testing {
namespace {

// Drives the path bar, the workspace switcher and flat view in a real window, over folders made
// under the test's root. Each test opens a document on a folder, finds the pane by its ID, acts on
// it as a click would, and then reads the result from the document's leaf or the window's
// workspace state. Crumbs and entries are chosen by index, so a list has to be computed or rebuilt
// before an index into it means anything. The workspace name list and the preferences are shared,
// so the tests compare relative counts and remove what they set.
class PathBarTest : public BrowserTest {
protected:
  // Gives null if the window has no such pane or the pane is of another type, so callers assert
  // the result before using it.
  static PathBar* BarOf(BrowserDocument* document) {
    return dynamic_cast<PathBar*>(
        document->GetWindow()->FindChildPane(Tarvo::CObjID("PBrowser/Crumb/Bar"), true));
  }
  static std::vector<std::string> Texts(const std::vector<PathBar::Crumb>& crumbs) {
    std::vector<std::string> out;
    for (const PathBar::Crumb& c : crumbs)
      out.push_back(S(c.text));
    return out;
  }
};

TEST_F(PathBarTest, ShowsTheFoldersDownToTheShownOneAndAClickShowsThatFolder) {
  BrowserDocument* document = Open(Folder("a/b/c"));
  PathBar* bar = BarOf(document);
  ASSERT_NE(bar, nullptr) << "the window's layout has the path bar in its dynabar";
  std::vector<std::string> texts = Texts(bar->ComputeCrumbs());
  // Folders above the test's root have crumbs too, so only the last three are compared; this check
  // keeps end() - 3 inside the vector.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), (std::vector<std::string>{"a", "b", "c"}));
  const size_t a = texts.size() - 3;
  // The last crumb stands for the folder already shown, so choosing it does nothing and returns
  // false, as does an index past the end.
  EXPECT_FALSE(bar->ChooseCrumb(texts.size() - 1)) << "the shown folder itself";
  EXPECT_FALSE(bar->ChooseCrumb(texts.size() + 4));
  ASSERT_TRUE(bar->ChooseCrumb(a));
  EXPECT_EQ(LeafPath(document), root + "/a");
  // The trail is computed afresh and now stops at the chosen folder; b and c are no longer in it.
  texts = Texts(bar->ComputeCrumbs());
  EXPECT_EQ(texts.back(), "a");
}

TEST_F(PathBarTest, AGoneFolderLeavesTheRecentFoldersAndTheWindowStepsBack) {
  BrowserDocument* document = Open(Folder("x"));
  // The window goes from x to gone/inner, which makes x the place to step back to.
  ASSERT_TRUE(document->NavigateTo(Node(Folder("gone/inner")), false));
  PathBar* bar = BarOf(document);
  ASSERT_NE(bar, nullptr);
  const std::vector<PathBar::Crumb> crumbs = bar->ComputeCrumbs();
  ASSERT_GE(crumbs.size(), 2u);
  // The crumbs are brought up to date while the folder still exists, so the click below falls on a
  // crumb whose folder has vanished since.
  bar->UpdateCrumbs();
  std::filesystem::remove_all(root + "/gone");
  // The last crumb but one is "gone", the parent of the shown folder. The choice still returns
  // true, although the window ends up in x.
  ASSERT_TRUE(bar->ChooseCrumb(crumbs.size() - 2));
  EXPECT_EQ(LeafPath(document), root + "/x") << "back where the window was before";
}

// The list is a single shared instance and its change count may already have moved, so the test
// compares each count with the one before it and not with fixed numbers.
TEST_F(PathBarTest, TheWorkspaceNamesCountAChangeOnlyWhenTheyDiffer) {
  OrderedWorkspaceNames& list = OrderedWorkspaceNames::Instance();
  uint32_t first = 0, second = 0;
  const std::vector<CString> names = list.GetNames(&process->Workspaces(), &first);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(list.GetNames(&process->Workspaces(), &second), names);
  EXPECT_EQ(second, first) << "the same names: no change";
  // After Invalidate the next reading counts as a change, even though this test has altered no
  // name.
  list.Invalidate();
  list.GetNames(&process->Workspaces(), &second);
  EXPECT_EQ(second, first + 1);
  // The user's order puts its names last, in its order.
  std::vector<CString> order = {names.front()};
  GetPreferences()->SetStringArray(CString("orderedWorkspaceNames"), order);
  const std::vector<CString> ordered = list.GetNames(&process->Workspaces(), &first);
  // The count also rises without Invalidate when the preference alters the order. With names A, B,
  // C and an order of just A, A moves to the end; the unchanged size shows that it is not listed
  // twice.
  EXPECT_EQ(first, second + 1);
  EXPECT_EQ(ordered.back(), names.front());
  EXPECT_EQ(ordered.size(), names.size());
  // The preference would outlast this test and reorder the names for others.
  GetPreferences()->RemoveValue(CString("orderedWorkspaceNames"), true);
}

TEST_F(PathBarTest, TheSwitcherShowsTheWorkspacesThatFitAndAClickAppliesOne) {
  BrowserDocument* document = Open(Folder("shown"));
  BrowserWindow* window = document->GetWindow();
  // The switcher lists only what fits, so the frame gets a wide, fixed size before the entries are
  // rebuilt; otherwise Light Table might be left out.
  window->PositionFrame(Tarvo::CRectL(0, 0, 1600, 900));
  auto* frame = dynamic_cast<WorkspaceSwitcherFrame*>(
      window->FindChildPane(Tarvo::CObjID("Browser/Switcher/Frame"), true));
  ASSERT_NE(frame, nullptr) << "inside Browser/Switcher/Super";
  frame->Rebuild();
  ASSERT_GE(frame->Entries().size(), 1u);
  const Tarvo::CRectL bounds = frame->Bounds();
  for (const WorkspaceSwitcherFrame::Entry& e : frame->Entries()) {
    EXPECT_LE(e.rect.right, bounds.right) << S(e.display) << " fits";
    EXPECT_GE(e.rect.left, bounds.left);
  }
  EXPECT_EQ(S(frame->Entries().front().display), "ESSENTIALS");
  // Light Table, the second built-in, from a wide enough bar.
  size_t light = frame->Entries().size();
  // The entry count serves as "not found", which the assertion after the loop tests.
  for (size_t i = 0; i < frame->Entries().size(); ++i)
    if (S(frame->Entries()[i].display) == "LIGHT TABLE")
      light = i;
  ASSERT_LT(light, frame->Entries().size());
  ASSERT_TRUE(frame->ChooseEntry(light));
  // Waiting events are run before the window's workspace is read.
  RunLeftEvents();
  CString applied = window->WorkspaceState().GetCurrentWorkspace().GetDisplayName();
  // The capitals belong to the switcher's display text; the workspace's own name keeps its letter
  // case.
  EXPECT_EQ(S(applied.ConvertZString()), "Light Table");
  EXPECT_FALSE(frame->ChooseEntry(frame->Entries().size()));
}

TEST_F(PathBarTest, FlatViewShowsTheFoldersSearchAndLeavesItForTheFolder) {
  KelvraCore::RegisterSearchExtensions(); // the searches' models, as the core's start makes them
  // The destructor undoes the registration on every way out, including the early return of a
  // failed ASSERT.
  struct Unregister {
    ~Unregister() { KelvraCore::UnregisterSearchExtensions(); }
  } unregister;
  BrowserDocument* document = Open(Folder("flat/sub"));
  // Opening the subfolder first creates both levels; the window then moves up, so the folder
  // searched has a subfolder in it.
  ASSERT_TRUE(document->NavigateTo(Node(root + "/flat"), false));
  ASSERT_TRUE(document->GetLeaf()->SupportsFlatView());
  KelvraCore::SearchSpecification flat;
  document->GetLeaf()->GetFlatViewCriteria(flat);
  // Criteria and search node are checked on their own first, so a failure here is told apart from
  // one in EnterFlatView.
  ASSERT_TRUE(document->GetLeaf()->GetSearchNode(flat)) << "no search node";
  ASSERT_TRUE(EnterFlatView(*document, document->GetLeaf()));
  ASSERT_TRUE(document->GetLeaf());
  EXPECT_TRUE(document->GetLeaf()->IsAssortment()) << "a search node";
  EXPECT_TRUE(LeaveFlatView(*document->GetWindow()));
  EXPECT_EQ(LeafPath(document), root + "/flat");
  // Leaving works only from a search: the first call returned to the folder, so a second has
  // nothing to leave.
  EXPECT_FALSE(LeaveFlatView(*document->GetWindow())) << "a folder is no search";
}

} // namespace
} // namespace KelvraUI::testing
