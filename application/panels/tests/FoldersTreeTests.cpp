// The Folders tree in real browser windows over real folders: custom roots
// from paths under no root, clicks on the triangle and the name, sorted
// and hidden rows, renaming in place, drops through the platform's drag
// and the context menu's items when nothing is known yet.
#include "application/browser/tests/BrowserTestSupport.h"

#include <chrono>
#include <thread>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/PaneDragDrop.h"
#include "application/panels/ContentPanels.h"
#include "application/panels/FolderContextMenu.h"
#include "application/panels/FoldersList.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/panels/tests/FileTaskRecorder.h"
#include "application/panels/tests/RecordingFileManager.h"
#include "application/shell/KelvraNodeMessage.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/fileops/RenameFolderOperator.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "framework/controls/CEditString.h"
#include "framework/drawing/CRegion.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CTracker.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/rgn/PlatRgn.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;

// Fixture whose tests act on a real window's Folders list and then read the rows, the window or
// what the task recorder noted. Custom roots, the tracker's step function and the recorder's lists
// outlive a single window, so a test that counts roots or runs depends on what SetUp, TearDown and
// the test itself clear.
class FoldersTree : public BrowserTest {
protected:
  // The base goes first because it provides the process whose services the recorder attaches to.
  // Panels and roots are settled before a test opens a window.
  void SetUp() override {
    BrowserTest::SetUp();
    if (process)
      tasks.Attach(process->Services());
    InstallSidePanels();
    // Roots are cleared here as well as in TearDown, so roots left behind by other code cannot
    // shift the counts and indexes the tests compare.
    ClearFoldersCustomRoots();
    // A press is released at once: no drag starts from a click.
    Tarvo::CTracker::SetStepFunction([](Tarvo::CTracker& tracker) { tracker.MouseUp(); });
  }
  // Windows are deleted before the places model and the panel makers they were built with go away,
  // and the base comes last because it ends what all of these ran on.
  void TearDown() override {
    for (BrowserDocument* document : documents)
      delete document;
    // After the loop the pointers dangle; emptying the vector keeps the base's TearDown from
    // meeting them.
    documents.clear();
    PlacesModel::DeleteInstance();
    ForgetStandardPanelMakers();
    ClearFoldersCustomRoots();
    Tarvo::CTracker::SetStepFunction(nullptr);
    BrowserTest::TearDown();
  }
  // Handles what is already pending and returns without waiting. The limit of 200 passes stops
  // work that keeps queueing more work from hanging a test, so an empty queue is not promised
  // afterwards. For a result that comes from another thread use RunUntil.
  void Drain() {
    for (int i = 0; i < 200 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  /// Runs the loop, waiting for events, until done answers true (what
  /// comes from core threads arrives when it arrives; a hang is the test
  /// runner's to end).
  template <typename Done>
  void RunUntil(Done done) {
    // The condition is tested before each pass, so one that already holds runs nothing. Without
    // kExecuteNoWait a pass may sleep until an event comes, which spares a busy loop.
    while (!done())
      process->Execute(Tarvo::CProcess::kExecuteNoIdlers);
  }
  // Joins text and creates nothing, unlike Folder, so a test can name a path before TreeWith makes
  // the folder.
  std::string root_path(const std::string& name) const { return root + "/" + name; }
  /// A window with its Folders tab in front.
  BrowserDocument* Open(const std::string& folder) {
    // The qualified call is needed: this Open hides the base's, and a plain call would recurse
    // without end.
    BrowserDocument* document = BrowserTest::Open(folder);
    BringTabToFront(document, "foldersTab");
    return document;
  }
  /// A window with its folder as a custom root of the Folders tree.
  BrowserDocument* OpenAsRoot(const std::string& folder) {
    // The root is registered before the window opens, so the tree finds it when it is first built.
    AddFoldersCustomRoot(Node(folder)->GetURI());
    return Open(folder);
  }
  // Gives null when the window has no Folders list; tests assert the result before they use it.
  static FoldersList* ListOf(BrowserDocument* document) {
    return FindFoldersList(*document->GetWindow());
  }
  /// Opens the row and files its folder's subfolders into it, as the
  /// listing's notices would.
  void OpenRow(FoldersList* list, FoldersNode* row) {
    // The row is opened and the loop drained first, then the folder is read from disk directly, so
    // a test need not wait for the listing. Only direct subfolders are filed, in whatever order
    // the directory iterator gives; the row sorts them. A folder the listing has already filed is
    // not doubled. The sheet is updated once, after the last row is in.
    list->SetNodeOpen(*row, true, false);
    Drain();
    for (const fs::directory_entry& entry : fs::directory_iterator(S(row->GetNode()->GetFilePath())))
      if (entry.is_directory())
        row->FileChildNode(Node(entry.path().string()), false);
    list->UpdateSheet(false);
  }
  /// A window on a folder of its own, with the tree's folder as a root:
  /// nobody but the row lists the folder.
  FoldersNode* TreeRoot(BrowserDocument*& document, const std::string& tree) {
    // The document is handed out before anything here can fail, so a caller may still ask for its
    // list when the returned row is null.
    document = OpenAsRoot(Folder("elsewhere"));
    Drain();
    FoldersList* list = ListOf(document);
    EXPECT_NE(list, nullptr);
    if (list == nullptr)
      return nullptr;
    list->GetRoot()->UpdateChildren();
    AddFoldersCustomRoot(Node(tree)->GetURI());
    return RootRow(list, Node(tree));
  }
  /// A tree root on a new folder, opened on its two subfolders.
  struct OpenedTree {
    // Tests unpack this with structured bindings as document, list, first, second, so the order of
    // the members matters. A pointer stays null when the step that fills it failed, which is why
    // the tests assert both rows before using them.
    BrowserDocument* document = nullptr;
    FoldersList* list = nullptr;
    FoldersNode* first = nullptr;
    FoldersNode* second = nullptr;
  };
  // TreeWith("clip", "item", "into") makes clip, clip/item and clip/into, adds clip as a root and
  // opens it. The folders must exist before OpenRow, which reads the disk. Failures are reported
  // with EXPECT because ASSERT cannot be used in a function that returns a value; the caller has
  // to check the rows.
  OpenedTree TreeWith(const std::string& name, const std::string& first, const std::string& second) {
    const std::string tree = Folder(name);
    Folder(name + "/" + first);
    Folder(name + "/" + second);
    OpenedTree out;
    FoldersNode* top = TreeRoot(out.document, tree);
    out.list = ListOf(out.document);
    EXPECT_NE(top, nullptr);
    if (top == nullptr)
      return out;
    OpenRow(out.list, top);
    out.first = top->FindChild(Node(tree + "/" + first));
    out.second = top->FindChild(Node(tree + "/" + second));
    EXPECT_NE(out.first, nullptr);
    EXPECT_NE(out.second, nullptr);
    return out;
  }
  // Searches only the direct children of the sheet's root, so a folder that shows deeper, for
  // instance under the computer, gives null. Tests use that to tell a root from a folder that is
  // merely visible.
  static FoldersNode* RootRow(FoldersList* list, const KelvraNodeRef& node) {
    Tarvo::CListSheetRoot* root = list->GetRoot();
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (auto* row = dynamic_cast<FoldersNode*>(root->GetChildByIndex(i)); row && row->GetNode() == node)
        return row;
    return nullptr;
  }
  // Names come in row order, so comparing the result checks the sorting too. Hidden folders are
  // not among a row's children and do not appear.
  static std::vector<std::string> Names(Tarvo::CListSheetNode* node) {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < node->GetChildCount(); ++i)
      if (auto* row = dynamic_cast<FoldersNode*>(node->GetChildByIndex(i)))
        out.push_back(S(row->GetNode()->GetName()));
    return out;
  }
  /// A click at x from the row's left edge, in the row's middle.
  static void ClickAt(FoldersList* list, FoldersNode* row, long x) {
    // The ASSERT leaves only this helper: the calling test goes on after a failure, without the
    // click having happened.
    Tarvo::CRectL rect;
    ASSERT_TRUE(row->GetSlotRect(*list, rect));
    // The point is in the list's coordinates, while the row also gets the position within itself.
    // With a row from top 40 to bottom 58, the point's y is 49 and the row is told 9.
    const Tarvo::CPointL where(static_cast<int32_t>(rect.left + x), (rect.top + rect.bottom) / 2);
    const Tarvo::CMouseClick click(where, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                                   Tarvo::CObjID(), Tarvo::CObjID());
    // The row is called directly, past the window's own event handling. The tracker step set in
    // SetUp ends the press at once.
    row->ClickSlot(*list, click, x, where.y - rect.top);
  }
  // Attached to the process's services in SetUp. What it notes is read through static members, so
  // a test that makes several runs clears them between rounds.
  FileTaskRecorder tasks;
};

// A window sent to one folder shows it under the root that holds it, here
// the computer, through its volume and every folder above it; a custom
// root is added to every window's tree as its last root.
TEST_F(FoldersTree, AFolderShowsUnderTheComputerAndACustomRootEndsEveryWindowsTree) {
  BrowserDocument* first = Open(Folder("one"));
  BrowserDocument* second = Open(Folder("two"));
  Drain();
  FoldersList* lists[] = {ListOf(first), ListOf(second)};
  ASSERT_NE(lists[0], nullptr);
  ASSERT_NE(lists[1], nullptr);
  // Counted before the custom root is added. Below, both lists must have exactly one more than
  // this, so the count also checks that the two windows began with equally many roots.
  const unsigned long roots = lists[1]->GetRoot()->GetChildCount();
  EXPECT_EQ(RootRow(lists[1], Node(root_path("two"))), nullptr) << "the window's folder became a root";
  auto* shown = dynamic_cast<FoldersNode*>(lists[1]->SelectedSlot());
  ASSERT_NE(shown, nullptr) << "the tree selects no folder";
  EXPECT_EQ(shown->GetNode(), Node(root_path("two")));
  Tarvo::CListSheetNode* top = shown;
  // Climbs until the parent is the sheet's invisible root, which leaves top on a top-level row.
  // The null check ends the climb for a row that hangs in no tree.
  while (top->GetParent() != nullptr && top->GetParent()->AsRoot() == nullptr)
    top = top->GetParent();
  EXPECT_EQ(top, GetComputerRow()) << "the folder is not under the computer";

  const std::string three = Folder("three");
  EXPECT_TRUE(AddFoldersCustomRoot(Node(three)->GetURI()));
  for (FoldersList* list : lists) {
    Tarvo::CListSheetRoot* root = list->GetRoot();
    ASSERT_EQ(root->GetChildCount(), roots + 1);
    // The index cannot wrap below zero, since the count was just asserted to be at least one.
    auto* last = dynamic_cast<FoldersNode*>(root->GetChildByIndex(root->GetChildCount() - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(S(last->GetNode()->GetFilePath()), three);
  }
  std::vector<CString> uris;
  GetFoldersRootUris(uris);
  // Makes back() valid and shows that the new root joined the others instead of replacing them.
  ASSERT_GE(uris.size(), 3u);
  EXPECT_EQ(uris.back(), Node(three)->GetURI());
  EXPECT_FALSE(AddFoldersCustomRoot(Node(three)->GetURI())) << "already a root";
}

TEST_F(FoldersTree, AFolderShownByItselfUnderARootRowOpensUnderItAndAddsNoRoot) {
  const std::string pics = Folder("pics");
  // One call makes holiday and beach together; holiday is a row of its own below.
  Folder("pics/holiday/beach");
  BrowserDocument* document = OpenAsRoot(pics);
  Drain();
  FoldersList* list = ListOf(document);
  ASSERT_NE(list, nullptr);
  FoldersNode* top = RootRow(list, Node(pics));
  ASSERT_NE(top, nullptr) << "the window's first folder is under no root";
  // Taken once the window's own root is there, so any growth in the loop comes from navigating.
  const unsigned long roots = list->GetRoot()->GetChildCount();
  OpenRow(list, top);
  FoldersNode* holiday = top->FindChild(Node(pics + "/holiday"));
  ASSERT_NE(holiday, nullptr);
  OpenRow(list, holiday);
  // As a double click in the content sends the window: the folder alone.
  for (const std::string& folder : {pics + "/holiday", pics + "/holiday/beach"}) {
    // The parent is visited before the child, so the second round starts from a selection already
    // inside this branch.
    document->NavigateToNode(Node(folder));
    Drain();
    EXPECT_EQ(list->GetRoot()->GetChildCount(), roots) << folder << " became a root";
    auto* row = dynamic_cast<FoldersNode*>(list->SelectedSlot());
    ASSERT_NE(row, nullptr) << folder;
    EXPECT_EQ(row->GetNode(), Node(folder));
  }
  // An equal node is not enough here. The same folder could also show under the computer, so the
  // selected row must be the very one below holiday in the custom root.
  EXPECT_EQ(dynamic_cast<FoldersNode*>(list->SelectedSlot()),
            holiday->FindChild(Node(pics + "/holiday/beach")));
}

TEST_F(FoldersTree, ASelectedRowWiderThanTheListPaintsOnlyInsideIt) {
  const std::string tree = Folder("wide");
  // A name of 120 wide letters overruns the list yet stays within the usual limit of 255 bytes for
  // a file name.
  const std::string name(120, 'w');
  Folder("wide/" + name);
  BrowserDocument* document = nullptr;
  FoldersNode* top = TreeRoot(document, tree);
  FoldersList* list = ListOf(document);
  ASSERT_NE(top, nullptr);
  OpenRow(list, top);
  FoldersNode* row = top->FindChild(Node(tree + "/" + name));
  ASSERT_NE(row, nullptr);
  Tarvo::CRectL slot;
  ASSERT_TRUE(row->GetSlotRect(*list, slot));
  Tarvo::CRegion visible;
  list->GetVisibleView(visible);
  const Tarvo::CRectL shown = visible.GetBounds();
  // Without this overhang the row would end inside the list and the pixel check beside it would
  // prove nothing.
  ASSERT_GT(slot.right, shown.right) << "the name reaches past what the list shows";
  BrowserWindow* window = document->GetWindow();
  // Pending drawing is finished before the pixel is read, so the value kept is that of the settled
  // window with the row unselected.
  window->UpdateAll();
  // Just right of what the list shows, on the row.
  Tarvo::CPointL beside(shown.right + 2, (slot.top + slot.bottom) / 2);
  list->LocalToPort(beside);
  const uint32_t before = plat::GetWindowBackingPixel(window->GetOSWindow(), beside.x, beside.y);
  list->SetSelectedSlot(row, false);
  // The whole list is drawn again, not just what the selection change marked, so a missing clip
  // would show in the second reading.
  list->InvalidateView();
  window->UpdateAll();
  EXPECT_EQ(plat::GetWindowBackingPixel(window->GetOSWindow(), beside.x, beside.y), before)
      << "the selection painted beside the list";
  Tarvo::CPointL inside(shown.right - 3, (slot.top + slot.bottom) / 2);
  list->LocalToPort(inside);
  EXPECT_NE(plat::GetWindowBackingPixel(window->GetOSWindow(), inside.x, inside.y), before);
}

TEST_F(FoldersTree, ClicksAtTheTrianglesEdgesToggleAndOnePixelFurtherSelects) {
  const std::string tree = Folder("tree");
  Folder("tree/a/b");
  Folder("tree/c");
  BrowserDocument* document = nullptr;
  FoldersNode* top = TreeRoot(document, tree);
  FoldersList* list = ListOf(document);
  ASSERT_NE(top, nullptr);
  OpenRow(list, top);
  ASSERT_EQ(Names(top), (std::vector<std::string>{"a", "c"}));
  auto* a = dynamic_cast<FoldersNode*>(top->GetChildByIndex(0));
  ASSERT_NE(a, nullptr);
  // The positions below are built from this depth: 16 pixels for each level plus an offset. At
  // depth 1 the triangle takes x 20 to 38, while 19 and 39 already belong to the rest of the row.
  ASSERT_EQ(a->GetDepth(), 1);
  OpenRow(list, a);
  // Opening the row once gave it its child; now it starts closed. The click at 20 must therefore
  // open it and the click at 38 close it again.
  list->SetNodeOpen(*a, false, false);
  for (long x : {1 * 16 + 4, 1 * 16 + 22}) {
    const bool open = a->IsOpen();
    ClickAt(list, a, x);
    EXPECT_NE(a->IsOpen(), open) << "x " << x << " toggles";
    EXPECT_NE(list->SelectedSlot(), a) << "x " << x;
  }
  for (long x : {1 * 16 + 3, 1 * 16 + 23}) {
    // The selection is moved away before each click. Otherwise the second round would pass on what
    // the first one left selected.
    list->SetSelectedSlot(top, false);
    const bool open = a->IsOpen();
    ClickAt(list, a, x);
    EXPECT_EQ(a->IsOpen(), open) << "x " << x;
    EXPECT_EQ(list->SelectedSlot(), a) << "x " << x << " selects";
  }
  // The selection takes the window there once the row's node has told (on
  // a core thread) whether it is a link; the window's answer follows.
  RunUntil([&] { return LeafPath(document) == tree + "/a"; });
  Drain();
  EXPECT_EQ(list->SelectedSlot(), a) << "and the window's answer reveals the same row";
}

TEST_F(FoldersTree, AnUpdateOfAnOpenFoldersItemKeepsItsRowOpenWithItsChildrenAndSelection) {
  // Made before TreeWith, so the folder already holds inner when OpenRow reads it. Asking Folder
  // again for an existing path does no harm.
  Folder("kept/a/inner");
  const auto [document, list, a, b] = TreeWith("kept", "a", "b");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  OpenRow(list, a);
  ASSERT_EQ(Names(a), std::vector<std::string>{"inner"});
  list->SetSelectedSlot(a, false);
  auto* parent = dynamic_cast<FoldersNode*>(a->GetParent());
  ASSERT_NE(parent, nullptr);
  // Held apart from the row, so each round can look the row up again without relying on the old
  // pointer.
  const KelvraNodeRef node = a->GetNode();
  for (int32_t kind : {KelvraCore::kImmediateInfoset, KelvraCore::kItemInfoset, KelvraCore::kIconInfoset}) {
    FoldersNode* row = parent->FindChild(node);
    ASSERT_NE(row, nullptr);
    auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated, kind, {});
    notice->SetSourceNode(node);
    // The notice goes straight to the row and is handled within the call, so no loop has to run
    // before the checks.
    EXPECT_TRUE(row->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, notice)));
    // Its name and hidden state are as they were: the row stays.
    FoldersNode* now = parent->FindChild(node);
    // The comparison is of pointers: a row taken out and filed again would have the same node, but
    // would have lost its open state, its children and the selection.
    ASSERT_EQ(now, a) << kind;
    EXPECT_TRUE(now->IsOpen()) << kind;
    EXPECT_EQ(Names(now), std::vector<std::string>{"inner"}) << kind;
    EXPECT_EQ(list->SelectedSlot(), now) << kind;
  }
}

TEST_F(FoldersTree, HiddenFoldersWaitAsideAndRowsSortByNameThenUri) {
  const std::string tree = Folder("sorted");
  for (const char* name : {"b", "A", ".hidden", "c"})
    Folder(std::string("sorted/") + name);
  BrowserDocument* document = nullptr;
  FoldersNode* top = TreeRoot(document, tree);
  FoldersList* list = ListOf(document);
  ASSERT_NE(top, nullptr);
  OpenRow(list, top);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"A", "b", "c"}));
  // A hidden folder is kept by its parent row, not dropped, which is how it can return below
  // without the disk being read again.
  ASSERT_EQ(top->HiddenChildren().size(), 1u);
  // Files a node that is already listed; the count must stay at three.
  top->FileChildNode(Node(tree + "/b"), false);
  EXPECT_EQ(Names(top).size(), 3u) << "a node is never listed twice";

  document->GetWindow()->SetShowHiddenFiles(true);
  // The window only holds the setting. The list moves rows between shown and hidden when it is
  // told, so the call has to follow the setter.
  list->ShowHiddenChanged();
  EXPECT_EQ(Names(top), (std::vector<std::string>{".hidden", "A", "b", "c"}));
  EXPECT_TRUE(top->HiddenChildren().empty());
  document->GetWindow()->SetShowHiddenFiles(false);
  list->ShowHiddenChanged();
  EXPECT_EQ(Names(top), (std::vector<std::string>{"A", "b", "c"}));
}

TEST_F(FoldersTree, AResetLetsClosedUnselectedRowsReadTheirFoldersAgainAndARefreshKeepsOpenRows) {
  const std::string tree = Folder("reset");
  for (const char* name : {"a", "b"})
    Folder(std::string("reset/") + name);
  BrowserDocument* document = nullptr;
  FoldersNode* top = TreeRoot(document, tree);
  FoldersList* list = ListOf(document);
  ASSERT_NE(top, nullptr);
  OpenRow(list, top);
  ASSERT_EQ(Names(top), (std::vector<std::string>{"a", "b"}));
  auto* a = dynamic_cast<FoldersNode*>(top->GetChildByIndex(0));
  auto* b = dynamic_cast<FoldersNode*>(top->GetChildByIndex(1));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both rows are brought up to date first, so that a losing its validity below is the work of the
  // reset. The two then differ only in that b is selected.
  a->UpdateChildren();
  b->UpdateChildren();
  list->SetSelectedSlot(b, false);
  // Passes over open rows and the selected one: top is open, b is selected, and only a has to read
  // its folder again.
  list->ResetClosedRows();
  EXPECT_FALSE(a->ChildrenAreValid()) << "read again when next opened";
  EXPECT_TRUE(b->ChildrenAreValid()) << "the selected row keeps what it holds";
  EXPECT_TRUE(top->IsOpen());

  // A refresh keeps the open row and what it lists.
  list->RefreshOpenRows(false);
  EXPECT_TRUE(top->IsOpen());
  EXPECT_EQ(Names(top), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FoldersTree, RenamingInPlace) {
  const std::string tree = Folder("names");
  Folder("names/x");
  Folder("names/y");
  BrowserDocument* document = nullptr;
  FoldersNode* top = TreeRoot(document, tree);
  FoldersList* list = ListOf(document);
  ASSERT_NE(top, nullptr);
  OpenRow(list, top);
  // Goes the way a user does: select the row, open the editor, type, and finish with the field's
  // value message. The ASSERT inside leaves the lambda only, not the test. The recorder takes note
  // of the task without the row going away, so later calls can start from the same x.
  auto rename = [&](const std::string& from, const std::string& to) {
    FoldersNode* row = top->FindChild(Node(tree + "/" + from));
    EXPECT_NE(row, nullptr) << from;
    if (row == nullptr)
      return;
    list->SetSelectedSlot(row, false);
    list->OpenNameEditor(*row);
    ASSERT_NE(list->GetEditField(), nullptr);
    list->GetEditField()->SetString(C(to), false, false);
    list->HandleSheetValue(Tarvo::CValueMessage(nullptr, Tarvo::CObjID(), 4));
    EXPECT_FALSE(list->IsEditFieldOpen()) << "the field closes in every case";
  };
  // Each rename of a folder is the model's rename-folder operator in the
  // folder-rename task; the task reports a taken name itself.
  auto renamed = [&] {
    // Reads and empties the recorder's list, so each call answers only for the renames since the
    // one before.
    std::vector<std::string> out;
    for (const KelvraCore::OperatorRef& op : FileTaskRecorder::folderRenames) {
      const auto* rename = dynamic_cast<const KelvraCore::RenameFolderOperator*>(op.get());
      EXPECT_NE(rename, nullptr);
      if (rename != nullptr)
        out.push_back(S(rename->GetOldURI()));
    }
    FileTaskRecorder::folderRenames.clear();
    return out;
  };
  // The expected value is the old URI, which shows that the operator was made for the row's folder
  // and not for the typed name.
  const std::string x = S(Node(tree + "/x")->GetURI());
  rename("x", "y");
  EXPECT_EQ(renamed(), std::vector<std::string>{x}) << "a taken name is the task's to report";
  // The unchanged name and the empty name must end the edit without a task; only the field closes.
  for (const char* same : {"x", ""}) {
    rename("x", same);
    EXPECT_TRUE(renamed().empty()) << "'" << same << "' does nothing";
  }
  // Differs from the old name in case alone, so the test for an unchanged name has to compare
  // exactly, and a folder found under the new name must not stop it.
  rename("x", "X");
  EXPECT_EQ(renamed().size(), 1u) << "a change of case only proceeds";
  EXPECT_EQ(AlertCount(), 0u);
  ASSERT_NE(FileTaskRecorder::lastRename, nullptr);
  EXPECT_EQ(process->GetTaskStack()->LastUndo(), FileTaskRecorder::lastRename)
      << "the folder-rename task is on the application's stack";

  // Without the folder-rename task a folder is renamed as a file is.
  process->Services().SetFolderRenames(nullptr);
  rename("x", "z");
  EXPECT_NE(dynamic_cast<RenameTask*>(process->GetTaskStack()->LastUndo()), nullptr);
}

TEST_F(FoldersTree, AfterTheContentsRenameTheNextClickFirstChecksThatItsFolderStillExists) {
  const auto [document, list, kept, gone] = TreeWith("checks", "kept", "gone");
  ASSERT_TRUE(kept != nullptr && gone != nullptr);
  // What the content pane's rename task tells the window once it renamed.
  document->GetWindow()->GetPaneHost()->MarkFoldersListForRefresh();
  // The mark reaches the list through the pane host at once, with no loop run in between.
  EXPECT_TRUE(list->ChecksExistenceOnClick());

  // The folder of a row goes behind the tree's back: the click is
  // ignored once, and the check with it.
  fs::remove_all(root_path("checks/gone"));
  // Another row is selected first, so an ignored click shows as a selection that did not move.
  list->SetSelectedSlot(kept, false);
  // At depth 1 the triangle ends at x 38, so 60 lies on the name and would normally select.
  ClickAt(list, gone, 60);
  EXPECT_EQ(list->SelectedSlot(), kept);
  EXPECT_FALSE(list->ChecksExistenceOnClick());

  // The check serves one click only and was used up above, so it has to be asked for again.
  document->GetWindow()->GetPaneHost()->MarkFoldersListForRefresh();
  // Selecting from code makes no check, so the row of the removed folder can still be selected.
  // The click then has to move the selection to kept.
  list->SetSelectedSlot(gone, false);
  ClickAt(list, kept, 60);
  EXPECT_EQ(list->SelectedSlot(), kept) << "a row whose folder is there takes the click";
  EXPECT_FALSE(list->ChecksExistenceOnClick());
}

TEST_F(FoldersTree, MovingTheShownFolderByDropShowsItsParentAfterwards) {
  // Only the text of the path; TreeWith makes the folder on the next line.
  const std::string tree = root_path("drops");
  const auto [document, list, shown, target] = TreeWith("drops", "shown", "target");
  ASSERT_TRUE(shown != nullptr && target != nullptr);
  list->SetSelectedSlot(shown, false);
  // Row positions must be current before at() turns them into points on the screen.
  list->UpdateSheet(true);

  // Turns a spot on the row's name into the global point a drag reports. The platform's point
  // takes the vertical value first, hence y before x.
  auto at = [&](FoldersNode* row) {
    Tarvo::CRectL rect;
    row->GetSlotRect(*list, rect);
    Tarvo::CPointL p(rect.left + 60, (rect.top + rect.bottom) / 2);
    list->LocalToGlobal(p);
    return plat::Point{static_cast<int16_t>(p.y), static_cast<int16_t>(p.x)};
  };
  const std::vector<std::string> files{tree + "/shown"};
  plat::WindowRef window = document->GetWindow()->GetOSWindow();
  // Enter, move and drop follow the order of a real drag. The first two stay over the dragged
  // folder's own row, which must not become the target.
  plat::SimulateDrag(window, plat::kSimDragEnter, at(shown), files, 0);
  plat::SimulateDrag(window, plat::kSimDragMove, at(shown), files, 0);
  EXPECT_EQ(list->GetDropRow(), nullptr) << "never into the dragged folder itself";
  plat::SimulateDrag(window, plat::kSimDragMove, at(target), files, 0);
  EXPECT_EQ(list->GetDropRow(), target);
  auto* thumbnails = dynamic_cast<ThumbnailPane*>(document->GetWindow()->GetTabHub()->GetContentPane());
  ASSERT_TRUE(thumbnails != nullptr && thumbnails->GetBrowserPane() != nullptr);
  // A drag that began in the content pane leaves this mark until it is known where the drop went.
  // Landing on the tree has to take it back.
  thumbnails->GetBrowserPane()->Drags().SetDragOutPending(
      true); // as a drag from the content pane sets it
  plat::SimulateDrag(window, plat::kSimDrop, at(target), files, 0);
  EXPECT_EQ(list->GetDropRow(), nullptr);
  EXPECT_FALSE(thumbnails->GetBrowserPane()->Drags().IsDragOutPending())
      << "the drop stayed in the program";
  const std::vector<FileTaskRun>& runs = FileTaskRecorder::runs;
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, FileTaskRun::kMove);
  EXPECT_FALSE(runs[0].backwards);
  ASSERT_TRUE(runs[0].op);
  EXPECT_EQ(runs[0].window, document->GetWindow());
  ASSERT_TRUE(runs[0].folderToShow);
  // The shown folder leaves its place, so the window is sent to the parent it was moved from, not
  // to the target.
  EXPECT_EQ(S(runs[0].folderToShow->GetFilePath()), tree);
  EXPECT_NE(dynamic_cast<MoveTask*>(process->GetTaskStack()->LastUndo()), nullptr)
      << "the move is the application's to undo";
}

TEST_F(FoldersTree, ADropOnAHandMadeCollectionAddsUndoablyAndRedrawsTheFavoritesList) {
  // Collections need their handler before a node can be made from a collection's URI; it is taken
  // out again at the end of the test.
  KelvraCore::RegisterCollectionHandler();
  const std::string collections = S(KelvraCore::GetCollectionsFolder());
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the node is made from it.
  std::ofstream(collections + "/Trip.filelist") << "<arbitrary_collection version='7'></arbitrary_collection>";
  const KelvraNodeRef trip =
      KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(collections + "/Trip.filelist")));
  ASSERT_TRUE(trip);
  trip->WaitForInfoset(KelvraCore::kImmediateInfoset);
  ASSERT_TRUE(PlacesModel::Instance()->AddPlace(PlacesModel::kUser, trip));
  // Answers 99 when the node has no collection model, which cannot be mistaken for the 0 or 2
  // members expected below.
  auto members = [&] {
    const auto model = boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(trip->GetModel());
    return model ? model->GetMembers().size() : size_t{99};
  };

  BrowserDocument* document = OpenAsRoot(Folder("collect"));
  Drain();
  BrowserWindow* window = document->GetWindow();
  // Favorites in the dock below the Folders, so both lists show.
  PBrowserTabHub* hub = window->GetTabHub();
  hub->AddPanelToDock(hub->FindPanel(C("favoritesTab")), 0, 1, true, false);
  BringTabToFront(document, "foldersTab");
  Drain();
  FoldersList* list = ListOf(document);
  PlacesList* places = FindPlacesList(*window);
  ASSERT_TRUE(list != nullptr && places != nullptr);
  // Only a visible list can have an area waiting to be drawn, which is what the test looks for
  // after the drop.
  ASSERT_TRUE(places->IsVisible());
  list->GetRoot()->UpdateChildren();
  AddFoldersCustomRoot(trip->GetURI());
  FoldersNode* row = RootRow(list, trip);
  ASSERT_NE(row, nullptr);
  list->UpdateSheet(true);
  // Draws all that is pending, so an update area found over the Favorites after the drop was
  // caused by the drop.
  window->UpdateAll();

  Tarvo::CRectL rect;
  ASSERT_TRUE(row->GetSlotRect(*list, rect));
  Tarvo::CPointL p(rect.left + 60, (rect.top + rect.bottom) / 2);
  list->LocalToGlobal(p);
  const plat::Point at{static_cast<int16_t>(p.y), static_cast<int16_t>(p.x)};
  const std::vector<std::string> files{File("collect/a.jpg"), File("collect/b.jpg")};
  plat::WindowRef os = window->GetOSWindow();
  plat::SimulateDrag(os, plat::kSimDragEnter, at, files, 0);
  plat::SimulateDrag(os, plat::kSimDragMove, at, files, 0);
  ASSERT_EQ(list->GetDropRow(), row);
  plat::SimulateDrag(os, plat::kSimDrop, at, files, 0);
  EXPECT_EQ(members(), 2u);
  EXPECT_TRUE(FileTaskRecorder::runs.empty()) << "no copy or move";

  // The Favorites list is to be drawn again, with the new count.
  const Tarvo::CRectL shown = places->View();
  Tarvo::CPointL middle((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
  // The window's update region is in global coordinates, so the middle of the list is converted
  // before the two are compared.
  places->LocalToGlobal(middle);
  plat::RgnHandle update = plat::NewRgn();
  ASSERT_EQ(plat::GetWindowRegion(os, plat::kWindowUpdateRgn, update), 0);
  EXPECT_TRUE(plat::PtInRgn(plat::Point{static_cast<int16_t>(middle.y), static_cast<int16_t>(middle.x)}, update));
  plat::DisposeRgn(update);

  // Looked up before Undo, while the add is still the last thing that can be undone.
  auto* task = dynamic_cast<CollectionAddTask*>(process->GetTaskStack()->LastUndo());
  ASSERT_NE(task, nullptr) << "the add is the application's to undo";
  // One undo takes both files out together and one redo brings both back: the drop is a single
  // step however many files it held.
  process->GetTaskStack()->Undo();
  EXPECT_EQ(members(), 0u);
  process->GetTaskStack()->Redo();
  EXPECT_EQ(members(), 2u);
  for (const std::string& file : files)
    EXPECT_TRUE(fs::exists(file)) << "a collection only links its members";
  fs::remove_all(collections);
  KelvraCore::UnregisterCollectionHandler();
}

TEST_F(FoldersTree, TheContextMenusCutAndCopyPasteThroughTheWindowAsTheEditMenusDo) {
  const auto [document, list, item, into] = TreeWith("clip", "item", "into");
  ASSERT_TRUE(item != nullptr && into != nullptr);
  // Sends a menu command for the given row directly to the handler, with no menu opened; the
  // handler must report that it took it.
  auto command = [&](FoldersNode* row, const char* id) {
    EXPECT_TRUE(HandleFolderContextCommand(*list, row, Tarvo::CCommandMessage(Tarvo::CObjID(id))));
  };
  // The shell's node clipboard: mode 0 cut, 1 copy, which the window's
  // paste (also the Edit menu's) reads.
  const struct {
    // One round per way of taking: the command to send, the clipboard mode it must leave and the
    // kind of task the paste must then start.
    const char* take;
    uint8_t mode;
    int32_t run;
  } cases[] = {{"Kelvra/ContextMenu/Folders/Cut", 0, FileTaskRun::kMove},
               {"Kelvra/ContextMenu/Folders/Copy", 1, FileTaskRun::kCopy}};
  for (const auto& c : cases) {
    // The list is static and still holds the run of the round before; without clearing, the count
    // of one would fail in the second round.
    FileTaskRecorder::runs.clear();
    command(item, c.take);
    EXPECT_EQ(process->GetClipboardMode(), c.mode) << c.take;
    EXPECT_EQ(process->GetClipboardNodes(), NodeList{item->GetNode()});
    // The row the command is sent for is the destination, while the source comes from the
    // clipboard alone.
    command(into, "Kelvra/ContextMenu/Folders/Paste");
    ASSERT_EQ(FileTaskRecorder::runs.size(), 1u) << c.take;
    EXPECT_EQ(FileTaskRecorder::runs[0].kind, c.run) << c.take;
    EXPECT_EQ(FileTaskRecorder::runs[0].window, document->GetWindow());
  }
}

TEST_F(FoldersTree, RevealShowsTheFolderInTheFileManagerThroughTheWindow) {
  const auto [document, list, item, other] = TreeWith("reveal", "item", "other");
  ASSERT_TRUE(item != nullptr);
  // The item's information arrives from elsewhere, so it is awaited before the command instead of
  // being left to timing.
  item->GetNode()->WaitForInfoset(KelvraCore::kItemInfoset);
  // Must exist before the command is sent, so that it is there to receive the request.
  RecordingFileManager fileManager(root);
  EXPECT_TRUE(HandleFolderContextCommand(*list, item, Tarvo::CCommandMessage(Tarvo::CObjID(
                                                          "Kelvra/ContextMenu/Folders/Reveal"))));
  EXPECT_EQ(fileManager.Shown([&] { Drain(); }), root_path("reveal"))
      << "the folder's own folder, where the file manager shows it";
}

TEST_F(FoldersTree, WithNothingKnownTheContextMenuOffersWhatTheOperationsThemselvesRefuse) {
  const std::string tree = Folder("menu");
  BrowserDocument* document = Open(tree);
  Drain();
  FoldersList* list = ListOf(document);
  ASSERT_NE(list, nullptr);
  // A folder nobody has asked about yet: nothing of its Item infoset is
  // known. It lies in a folder no window lists, so that no listing's
  // change check finds it and asks while the menu is made.
  KelvraNodeRef unknown =
      KelvraNode::MakeNode(KelvraCore::MakeFileSystemUri(C(Folder("unlisted/fresh"))), CString());
  ASSERT_TRUE(unknown);
  // Guards the premise of the test: the capability must still be undecided when the menu is made,
  // or the items below would be those of a known folder.
  ASSERT_EQ(unknown->TestCapability(0x4, KelvraCore::CallbackRef()), 2);
  FolderContextMenu menu;
  menu.Populate(unknown, process->Services().Application());
  std::vector<std::string> items;
  for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
    Tarvo::CMenuItem* item = menu.GetItem(i);
    // Separators carry no text and are left out, so the comparison covers the commands and their
    // order but not the grouping.
    if (dynamic_cast<Tarvo::CSeparatorItem*>(item) == nullptr)
      items.push_back(S(item->GetText()));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Open in New Window", "Sort", "Add to Favorites",
                                             "Move to Trash", "Rename"}));
  // The same menu is filled a second time, so a count of zero also shows that Populate drops the
  // earlier items before it looks at the node.
  menu.Populate(KelvraNodeRef(), process->Services().Application());
  EXPECT_EQ(menu.ItemCount(), 0u) << "a row without a node gives an empty menu";
}

} // namespace
} // namespace KelvraUI::testing
