//===- application/browser/tests/WindowNavigationTests.cpp ----------------===//
//
// The mouse's back and forward buttons and swipes move the window through
// its history and up to the parent folder; the folder shown last is the
// window's last recent folder, which the content pane's tasks ask for.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserPaneHost.h"

#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI::testing {
namespace {

class NavigationTest : public BrowserTest {};

TEST_F(NavigationTest, TheMouseSideButtonsStepThroughTheHistory) {
  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("a/b")), false));
  BrowserWindow* window = document->GetWindow();
  const Tarvo::CMouseClick back;
  window->ClickBackward(back);
  EXPECT_EQ(LeafPath(document), root + "/a");
  EXPECT_EQ(document->GetHistory().size(), 2u);
  window->ClickBackward(back); // at the oldest: nothing
  EXPECT_EQ(LeafPath(document), root + "/a");
  window->ClickForward(back);
  EXPECT_EQ(LeafPath(document), root + "/a/b");
}

TEST_F(NavigationTest, APressAnywhereMarksTheWindowAndSideButtonsStepWhereverTheyArePressed) {
  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("a/b")), false));
  BrowserWindow* window = document->GetWindow();
  const auto press = [&](const Tarvo::CNamedID& button) {
    window->ClickView(Tarvo::CMouseClick(Tarvo::CMouseState(), button.ID(),
                                         Tarvo::kMsg_MouseDown.ID()));
  };
  press(Tarvo::kID_BackwardButton);
  EXPECT_EQ(LeafPath(document), root + "/a");
  press(Tarvo::kID_ForwardButton);
  EXPECT_EQ(LeafPath(document), root + "/a/b");
  window->SetUserClicked(false);
  press(Tarvo::kID_PrimaryButton);
  EXPECT_TRUE(window->GetUserClicked());
  EXPECT_EQ(LeafPath(document), root + "/a/b");
}

TEST_F(NavigationTest, SwipesGoForwardBackAndUp) {
  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("a/b")), false));
  BrowserWindow* window = document->GetWindow();
  const Tarvo::CMouseState state;
  struct Case {
    float dx, dy;
    const char* leaf;
  } cases[] = {
      {1, 0, "/a"},    // right: back
      {-1, 0, "/a/b"}, // left: forward
      {0, 1, "/a"},    // up: the parent
      {0, -1, "/a"},   // down opens the selection, which is empty
  };
  for (const Case& c : cases) {
    window->GestureSwipe(Tarvo::CSwipeGesture(c.dx, c.dy, state));
    EXPECT_EQ(LeafPath(document), root + c.leaf) << c.dx << " " << c.dy;
  }
}

TEST_F(NavigationTest, TheFolderShownLastIsTheLastRecentFolderOfTheContentPanesHost) {
  BrowserDocument* document = Open(Folder("a"));
  ASSERT_TRUE(document->NavigateTo(Node(Folder("a/b")), false));
  BrowserPaneHost* host = document->GetWindow()->GetPaneHost();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->IsLastRecentFolder(Node(root + "/a/b")));
  EXPECT_FALSE(host->IsLastRecentFolder(Node(root + "/a")));
  EXPECT_FALSE(host->IsLastRecentFolder(KelvraNodeRef()));
  // A renamed folder takes its place.
  host->SetLastRecentFolder(Node(Folder("c")));
  EXPECT_TRUE(host->IsLastRecentFolder(Node(root + "/c")));
  // The Folders list and the Preview panel's player through the window's
  // command calls (recorded while none is installed).
  windowCommands.Take();
  host->MarkFoldersListForRefresh();
  EXPECT_FALSE(host->TogglePreviewPlayer());
  EXPECT_EQ(windowCommands.Take(), (std::vector<std::string>{"refresh folders", "toggle player"}));
}

} // namespace
} // namespace KelvraUI::testing
