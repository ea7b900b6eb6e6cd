//===- application/browser/tests/MenuStateTests.cpp -----------------------===//
//
// Which menu items a browser window enables, checks and retitles for its
// content mode, display mode, selection and the application's state.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <stdexcept>

#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraUI::testing {
namespace {

/// Records the answers: -1 for a question left unanswered.
class RecordingItem : public Tarvo::CMenuItem {
public:
  using Tarvo::CMenuItem::CMenuItem;
  // Each setter overwrites the -1 with 0 or 1, so a test can tell "disabled" (0) from "the window
  // never called this setter" (-1).
  void SetEnabled(bool on, Tarvo::CMenu*, unsigned long) override { enabled = on; }
  void SetChecked(bool on, Tarvo::CMenu*, unsigned long) override { checked = on; }
  void SetText(const CString& t, Tarvo::CMenu*, unsigned long) override { text = S(t); }
  // Kept as int, not bool, so that the third state, -1, fits. An untouched text stays empty and
  // has no marker of its own.
  int enabled = -1, checked = -1;
  std::string text;
};

struct Answer {
  bool handled;
  int enabled, checked;
  std::string text;
};

// Puts one menu question to the window: a fresh recording item travels inside the message,
// HandleMenu calls its setters, and the result is copied out. Since the item is new on each call,
// no answer carries over from an earlier question.
Answer Ask(BrowserWindow* window, Tarvo::CItemID id) {
  RecordingItem item(id);
  const bool handled = window->HandleMenu(Tarvo::CMenuMessage(id, &item, false));
  return {handled, item.enabled, item.checked, item.text};
}
Answer Ask(BrowserWindow* window, const char* name) { return Ask(window, Tarvo::CItemID(name)); }

class ThrowingAdapter : public FakeAdapter {
public:
  // Throws in place of an answer, to show what the window does when an enabling test fails
  // halfway.
  bool CanDeleteSelection() override { throw std::runtime_error("no answer"); }
};

class MenuStateTest : public BrowserTest {
protected:
  // The menu bar outlives the test's windows: the Open With menu it filled
  // from this test's selection must not reach the next test.
  void TearDown() override {
    // Must run before the base TearDown, while the test's environment still stands. Deleting a
    // null pointer does nothing, so a test that never got a menu bar may end here too.
    delete GetBrowserMenuBar();
    BrowserTest::TearDown();
  }
  // Opens a window on folder "a" and makes it active. The activation matters: an inactive window
  // declines menu questions and leaves the item at -1, as a later test in this file shows.
  BrowserWindow* OpenWindow() {
    BrowserWindow* window = Open(Folder("a"))->GetWindow();
    window->Show();
    window->Activate();
    return window;
  }
};

TEST_F(MenuStateTest, TheWebFrameDisablesBrowsingItemsAndLeavesTheRest) {
  BrowserWindow* window = OpenWindow();
  // In these rows 1 and 0 mean that SetEnabled was called, -1 that it was not. "submenu/Label" is
  // left alone among thumbnails but disabled in the web frame; "ShowReject" and "ShowHidden" go
  // the other way round.
  struct Case {
    const char* item;
    int thumbnails, web; // enabled in each content mode, -1 left as it was
  } cases[] = {
      {"View", 1, 0},
      {"Labels", 1, 0},
      {"Refresh", 1, 1},
      {"File", 1, 1},
      {"ShowReject", 1, -1},
      {"ShowHidden", 1, -1},
      {"ToggleCompactMode", 1, 0},
      {"Sort", 1, 0},
      {"submenu/Label", -1, 0},
      {"InvertSelection", 1, 0},
  };
  // Every case switches back to thumbnails first, because the case before it left the window in
  // the web frame.
  for (const Case& c : cases) {
    window->SetContentMode(kContentThumbnails);
    EXPECT_EQ(Ask(window, c.item).enabled, c.thumbnails) << c.item;
    window->SetContentMode(kContentWeb);
    // Handled and enabled are checked apart: for "ShowReject" the window takes the message in the
    // web frame, yet leaves the item's enabled state at -1.
    const Answer web = Ask(window, c.item);
    EXPECT_TRUE(web.handled) << c.item;
    EXPECT_EQ(web.enabled, c.web) << c.item;
  }
  // The view flags are checked as they stand, outside the web frame only.
  window->SetContentMode(kContentThumbnails);
  EXPECT_EQ(Ask(window, "ShowReject").checked, 1);
  EXPECT_EQ(Ask(window, "ShowHidden").checked, 0);
  window->SetContentMode(kContentWeb);
  EXPECT_EQ(Ask(window, "ShowReject").checked, -1);
}

// Asks the same three items before and after one toggle. The text names the mode a click would
// lead to, so a window in display mode 1 offers "Full Mode", while the float and workspace items
// swap their enabled states.
TEST_F(MenuStateTest, CompactModeIsNamedForTheModeItLeadsTo) {
  BrowserWindow* window = OpenWindow();
  EXPECT_EQ(Ask(window, "ToggleCompactMode").text, "Compact Mode");
  EXPECT_EQ(Ask(window, "ToggleCompactFloat").enabled, 0);
  EXPECT_EQ(Ask(window, "Workspaces").enabled, 1);
  window->ToggleDisplayMode();
  ASSERT_EQ(window->GetDisplayMode(), 1);
  EXPECT_EQ(Ask(window, "ToggleCompactMode").text, "Full Mode");
  EXPECT_EQ(Ask(window, "ToggleCompactFloat").enabled, 1);
  EXPECT_EQ(Ask(window, "Workspaces").enabled, 0);
}

TEST_F(MenuStateTest, InTheBackgroundViewLabelsAndRotationAreDisabled) {
  BrowserWindow* window = OpenWindow();
  const KelvraNodeRef photo = Node(File("a/p.jpg", 10));
  // The rotate items depend on what the selected node allows, so the test sets both answers itself
  // and doesn't rely on what the empty test file would give.
  Grant(photo, "canRotate", true, KelvraCore::kItemContentInfoset);
  Grant(photo, "canDelete"); // its write permission known
  AdapterOf(window->GetDocument()).selection = {photo};
  // Guards the comparison: rotation must be enabled while the process is in front, otherwise the
  // zeros after Suspend would prove nothing about the background.
  ASSERT_TRUE(process->IsFrontProcess());
  EXPECT_EQ(Ask(window, "Rotate90CW").enabled, 1);
  process->Suspend();
  // A script's menu command still asks a window of an application in the
  // background.
  for (const char* item : {"View", "Labels", "Rotate90CW", "Thumbnail/Rotate180"}) {
    // Set again before every question, because answering one uses the override up.
    window->SetMenuUpdateOverride(true);
    EXPECT_EQ(Ask(window, item).enabled, 0) << item;
  }
  window->SetMenuUpdateOverride(true);
  // Not everything goes dark in the background: "Edit" stays enabled, so the zeros above belong to
  // those items and not to the whole menu.
  EXPECT_EQ(Ask(window, "Edit").enabled, 1);
  process->Resume(false);
}

// Unlike the tests that ask with a recording item, this one reads the real items of the menu bar
// after PrepareMenu, so it covers the path that writes the state into the bar.
TEST_F(MenuStateTest, TheRotateItemsFollowTheSelectionEachTimeTheMenusArePrepared) {
  BrowserWindow* window = OpenWindow();
  const KelvraNodeRef photo = Node(File("a/p.jpg", 10));
  const KelvraNodeRef other = Node(File("a/q.jpg", 10));
  // A cache thread reads what each file allows: the test's answers are set
  // once that read is over, so that no late read replaces them.
  for (const KelvraNodeRef& node : {photo, other})
    node->WaitForInfoset(KelvraCore::kItemContentInfoset);
  Grant(photo, "canRotate", true, KelvraCore::kItemContentInfoset);
  Grant(photo, "canDelete");
  Grant(other, "canRotate", false, KelvraCore::kItemContentInfoset);
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  ASSERT_NE(bar, nullptr);
  // A missing item reads as disabled. The first case expects true for all three IDs, which also
  // proves that the bar has them.
  auto enabled = [&](const char* id) {
    Tarvo::CMenuItem* item = bar->LocateItem(Tarvo::CItemID(id));
    return item != nullptr && item->IsEnabled();
  };
  // Enabled and disabled cases alternate, so a state left over from the previous pass would show.
  // The last case has the rotatable photo second: one such node anywhere in the selection is
  // enough.
  struct Case {
    NodeList selection;
    bool rotatable;
  } cases[] = {{{photo}, true}, {{}, false}, {{other}, false}, {{other, photo}, true}};
  for (const Case& c : cases) {
    AdapterOf(window->GetDocument()).selection = c.selection;
    window->PrepareMenu(nullptr, false);
    for (const char* id : {"Rotate90CW", "Rotate90CCW", "Rotate180"})
      EXPECT_EQ(enabled(id), c.rotatable) << id << " with " << c.selection.size() << " selected";
  }
  // What the item's infoset says may arrive after the selection.
  AdapterOf(window->GetDocument()).selection = {other};
  // Here the items come out disabled, as in the third case above. The selection then stays the
  // same while the node's answers change, so the next PrepareMenu must ask the node again and not
  // reuse a result kept for that selection.
  window->PrepareMenu(nullptr, false);
  Grant(other, "canRotate", true, KelvraCore::kItemContentInfoset);
  Grant(other, "canDelete");
  window->PrepareMenu(nullptr, false);
  EXPECT_TRUE(enabled("Rotate90CW"));
}

// The text depends on one node: the selected folder, or the window's current folder when nothing
// is selected. The cases vary the selection and the favourite separately.
TEST_F(MenuStateTest, AddToFavoritesNamesTheSelectedFolderOrElseTheCurrentOne) {
  BrowserWindow* window = OpenWindow();
  // Reports the first selected node as the focus node, so that setting the selection is enough to
  // choose the folder the menu item is about.
  struct FocusAdapter : FakeAdapter {
    KelvraNodeRef GetFocusNode() override { return GetFirstSelectedNode(); }
  } adapter;
  // Slot 1 is emptied before the test's own adapter goes in. That adapter lives on the stack, so
  // it is unregistered again at the end of the test, before it is destroyed.
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &adapter));
  const KelvraNodeRef current = window->GetDocument()->GetLeaf();
  const KelvraNodeRef sub = Node(Folder("a/sub"));
  struct Favorite final : RecordedWindowCommands {
    // Compares URIs, so two references to the same folder match even if they are not the same
    // object.
    bool IsFavorite(const KelvraNodeRef& node) override { return S(node->GetURI()) == uri; }
    std::string uri;
  } favourite;
  UseWindowCommands(favourite);
  // In the third case "a/sub" is the favourite but nothing is selected. The question is then about
  // folder "a", which is no favourite, so the text is "Add to Favorites".
  struct Case {
    NodeList selection;
    KelvraNodeRef favourite;
    const char* text;
  } cases[] = {
      {{sub}, KelvraNodeRef(), "Add to Favorites"},
      {{sub}, sub, "Remove from Favorites"},
      {{}, sub, "Add to Favorites"},
      {{}, current, "Remove from Favorites"},
  };
  for (const Case& c : cases) {
    adapter.selection = c.selection;
    favourite.uri = c.favourite ? S(c.favourite->GetURI()) : std::string();
    for (const char* item : {"ToggleAsFavorite", "Thumbnail/ToggleAsFavorite"}) {
      const Answer a = Ask(window, item);
      EXPECT_TRUE(a.handled) << item;
      EXPECT_EQ(a.enabled, 1) << item;
      EXPECT_EQ(a.text, c.text) << item;
    }
  }
  window->UnregisterNodeAdapter(1);
}

TEST_F(MenuStateTest, AnInactiveWindowAnswersOnlyOnceWhenTheOverrideIsSet) {
  BrowserWindow* window = OpenWindow();
  // In the web frame the answer for "View" is 0. That makes a 0 below mean that the window
  // answered, and a -1 that it declined.
  window->SetContentMode(kContentWeb);
  window->Deactivate();
  ASSERT_FALSE(window->IsActive());
  EXPECT_EQ(Ask(window, "View").enabled, -1);
  EXPECT_FALSE(window->GetMenuUpdateOverride()); // a declined item leaves it alone
  window->SetMenuUpdateOverride(true);
  // The override buys one answer: this question gets 0 and clears the flag, and the same question
  // asked again is declined.
  EXPECT_EQ(Ask(window, "View").enabled, 0);
  EXPECT_FALSE(window->GetMenuUpdateOverride());
  EXPECT_EQ(Ask(window, "View").enabled, -1);
}

TEST_F(MenuStateTest, ATestThatThrowsDisablesTheItemAndUnknownItemsAreLeftAlone) {
  BrowserWindow* window = OpenWindow();
  ThrowingAdapter throwing;
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &throwing));
  // The exception from CanDeleteSelection stays inside HandleMenu: the message still counts as
  // handled and the item ends up disabled.
  const Answer trash = Ask(window, "MoveToTrash");
  EXPECT_TRUE(trash.handled);
  EXPECT_EQ(trash.enabled, 0);
  EXPECT_EQ(Ask(window, "SomethingElse").enabled, -1);
  window->UnregisterNodeAdapter(1);
}

TEST_F(MenuStateTest, MakeQuickThumbnailIsDisabledForProofQuality) {
  BrowserWindow* window = OpenWindow();
  // With a file selected, the disabled answer can't be put down to an empty selection.
  AdapterOf(window->GetDocument()).selection = {Node(File("a/p.jpg", 10))};
  GetPreferences()->SetThumbnailQuality(CString("proof"), false);
  EXPECT_EQ(Ask(window, "MakeQuickThumbnail").enabled, 0);
}

// Changes one condition at a time: clipboard empty, then filled, then the target refusing, then
// the web frame. The answer is 1 in just the one step where all conditions hold.
TEST_F(MenuStateTest, PasteNeedsNodesOnTheClipboardAndATargetThatTakesThem) {
  BrowserWindow* window = OpenWindow();
  Grant(window->GetDocument()->GetLeaf(), "canBeDropTarget");
  EXPECT_EQ(Ask(window, Tarvo::kCmnd_Paste.ID()).enabled, 0); // nothing on the clipboard
  process->SetClipboard({Node(File("x.jpg", 10))}, 1);
  EXPECT_EQ(Ask(window, Tarvo::kCmnd_Paste.ID()).enabled, 1);
  Grant(window->GetDocument()->GetLeaf(), "canBeDropTarget", false);
  EXPECT_EQ(Ask(window, Tarvo::kCmnd_Paste.ID()).enabled, 0);
  // The permission is given back first, so that the web frame alone accounts for the last 0.
  Grant(window->GetDocument()->GetLeaf(), "canBeDropTarget");
  window->SetContentMode(kContentWeb);
  EXPECT_EQ(Ask(window, Tarvo::kCmnd_Paste.ID()).enabled, 0);
}

TEST_F(MenuStateTest, RevealInKelvraIsDisabledForAFileInAnOrdinaryFolder) {
  BrowserWindow* window = OpenWindow();
  AdapterOf(window->GetDocument()).selection = {Node(File("a/p.jpg", 10))};
  EXPECT_EQ(Ask(window, "RevealInKelvra").enabled, 0);
}

TEST_F(MenuStateTest, PlaceNeedsASelectionAndAnItemInIt) {
  BrowserWindow* window = OpenWindow();
  Tarvo::CMenu* place = GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID("submenu/Place"));
  ASSERT_NE(place, nullptr);
  // The test counts on an empty menu at the start, because the first two answers must be 0 for
  // want of an item even though a file is selected.
  ASSERT_EQ(place->ItemCount(), 0);
  AdapterOf(window->GetDocument()).selection = {Node(File("a/p.jpg", 10))};
  EXPECT_EQ(Ask(window, "submenu/Place").enabled, 0); // nothing to place with
  EXPECT_EQ(Ask(window, "item/Place").enabled, 0);
  // The item is built into the menu passed as its first argument and no pointer is kept here;
  // DisposeAll at the end of the test empties the menu again.
  new Tarvo::CCommandItem(place, CString("Stamp"), Tarvo::CItemID("stampHere"), 20);
  EXPECT_EQ(Ask(window, "submenu/Place").enabled, 1);
  EXPECT_EQ(Ask(window, "item/Place").enabled, 1);
  AdapterOf(window->GetDocument()).selection = {};
  EXPECT_EQ(Ask(window, "item/Place").enabled, 0);
  place->DisposeAll();
}

TEST_F(MenuStateTest, TheDocumentsWorkspaceIsChecked) {
  BrowserWindow* window = OpenWindow();
  // Builds the workspace command's ID with the name as a parameter, so the window has to read the
  // name back out of the ID to compare it.
  auto ask = [&](const char* name) {
    return Ask(window, MakeCommandID(Tarvo::CObjID("Workspace"), {{C("name"), C(name)}}));
  };
  window->WorkspaceState().SetWorkspaceName(CString());
  EXPECT_EQ(ask("").checked, 0); // no workspace checks nothing, not even an empty name
  // The stored name is the whole string, prefix included. That is why the case "Essentials" is not
  // checked although it equals the part after the equals sign.
  window->WorkspaceState().SetWorkspaceName(C("$$$/Kelvra/Workspace/Essentials=Essentials"));
  struct Case {
    const char* name;
    int checked;
  } cases[] = {
      {"$$$/Kelvra/Workspace/Essentials=Essentials", 1},
      {"Essentials", 0},
      {"Mine?&", 0},
  };
  for (const Case& c : cases) {
    const Answer a = ask(c.name);
    EXPECT_TRUE(a.handled) << c.name;
    EXPECT_EQ(a.enabled, 1) << c.name;
    EXPECT_EQ(a.checked, c.checked) << c.name;
  }
  // The characters ? and & must survive being packed into the command ID and read out again, or
  // this name would not match.
  window->WorkspaceState().SetWorkspaceName(C("Mine?&"));
  EXPECT_EQ(ask("Mine?&").checked, 1);
}

} // namespace
} // namespace KelvraUI::testing
