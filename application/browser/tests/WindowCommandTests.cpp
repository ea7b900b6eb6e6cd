//===- application/browser/tests/WindowCommandTests.cpp -------------------===//
//
// What a browser window does with its commands, keys and value messages:
// the Tabs button's memory, opening many windows, the filter and rating
// keys, the Cmd+D choice and the commands that go on to the framework.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/CommandIDs.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserPane.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/FileTasks.h"
#include "application/filter/FilterSet.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/fileops/FileOperators.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/nav/PlatNav.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/nav/PlatNavTesting.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CKeyboardMod;

// Holds the specs passed to AnswerCommandQuestion, in the order asked. It sits at namespace scope
// because the runner is a plain function with nowhere to carry a fixture pointer; SetUp empties
// it, so a size of 1 means one question in this test.
std::vector<MessageAlertSpec> gCommandQuestions;
// The button the next question is answered with. SetUp resets it to Yes, so a test that wants a
// refusal must assign No before it sends the command.
Tarvo::CObjID gCommandAnswer;

MessageAlertAnswer AnswerCommandQuestion(const MessageAlertSpec& spec) {
  gCommandQuestions.push_back(spec);
  return MessageAlertAnswer{gCommandAnswer, false};
}

/// Records what the window asks of its content pane.
class CommandAdapter : public FakeAdapter {
public:
  // Each call is written as a verb and its argument, so SetRating(-1) leaves "rating -1". Tests
  // compare the whole vector, which makes an extra or repeated call fail as surely as a missing
  // one.
  void SetRating(int32_t rating) override { calls.push_back("rating " + std::to_string(rating)); }
  void SetLabel(int32_t label) override { calls.push_back("label " + std::to_string(label)); }
  void AdjustRating(int32_t step) override { calls.push_back("adjust " + std::to_string(step)); }
  void DeleteSelection() override { calls.push_back("delete"); }
  // Claims whatever command arrives, so a true result alone doesn't tell which one reached the
  // pane; tests read the name from `calls` for that.
  bool HandleCommand(Tarvo::CCommandMessage& msg) override {
    calls.push_back("command " + S(msg.ID().GetNameString()));
    return true;
  }
  // Recorded under a different text from the "command ..." entries, so the Cmd+D test can tell a
  // deselection that arrives as a command from one made by calling this directly.
  bool SelectNone(int32_t, bool) override {
    calls.push_back("selectnone");
    return true;
  }
  // Read afresh at each call, so a test can flip canRate between two key presses and see whether
  // the second press notices.
  bool CanRateSelection() override { return canRate; }
  // Hands out the adapter's own set, not a copy. A test that holds a reference to
  // Calls(window).filter therefore sees what the filter keys checked.
  FilterSet* GetFilter() override { return &filter; }
  void RebuildContent() override { calls.push_back("rebuild"); }
  BrowserNodeRef GetFocusNode() override { return focus; }
  bool UpdateMenuBar(Tarvo::CMenuBar*) override {
    ++menuBarUpdates;
    return true;
  }

  std::vector<std::string> calls;
  int menuBarUpdates = 0;
  // Stays unset unless a test assigns it; the ShowLinkedFiles case depends on there being no focus
  // node.
  BrowserNodeRef focus;
  bool canRate = true;
  FilterSet filter;
};

// Drives a window by calling its handlers directly and reads the outcome from three recorders: the
// adapter standing in for the content pane, the alert questions, and windowCommands for what the
// window asks of the application.
class WindowCommandTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to stop by itself
    // before it touches state the base never prepared.
    if (IsSkipped())
      return;
    gCommandQuestions.clear();
    gCommandAnswer = Tarvo::kAlert_Yes.ID();
    // The runner is shared by the whole process. The one found here is kept so that TearDown can
    // put it back and later tests don't get their alerts answered by this fixture.
    previousRunner = SetMessageAlertRunner(&AnswerCommandQuestion);
    // Drops what was recorded before the test body starts, so that tests which expect an exact or
    // an empty list see their own commands' records.
    windowCommands.Take();
    ForgetRunOnlyAnswers();
  }
  void TearDown() override {
    // After a skip previousRunner is still null, because SetUp returned before filling it;
    // restoring it then would put a null runner in place of the real one.
    if (!IsSkipped()) {
      SetMessageAlertRunner(previousRunner);
    }
    BrowserTest::TearDown();
  }
  /// An open, active window with a recording adapter.
  BrowserWindow* OpenWindow(const std::string& folder = "shown") {
    BrowserDocument* document = Open(Folder(folder));
    BrowserWindow* window = document->GetWindow();
    commands.push_back(std::make_unique<CommandAdapter>());
    // Slot 1 is emptied before the recorder goes in, and the result is checked because Calls later
    // casts whatever adapter the window returns. This happens before Show and Activate, so what
    // those two ask of the pane is recorded as well.
    window->UnregisterNodeAdapter(1);
    EXPECT_TRUE(window->RegisterNodeAdapter(1, commands.back().get()));
    window->Show();
    window->Activate();
    return window;
  }
  /// An open, active window whose adapter is its own content pane's.
  BrowserWindow* OpenWindowWithItsPane(const std::string& folder) {
    BrowserWindow* window = Open(Folder(folder))->GetWindow();
    PBrowserTabPanel* content = window->GetTabHub()->FindPanel(C("contentTab"));
    // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a value.
    // The code runs on after a failure, which is why the loop below tests both pointers again.
    EXPECT_TRUE(content != nullptr && content->Pane() != nullptr);
    BrowserPane* pane = nullptr;
    // Looks at the direct children of the tab's pane and not deeper. If several were BrowserPanes,
    // the last would be used.
    for (int32_t i = 0; content != nullptr && content->Pane() != nullptr &&
                        i < content->Pane()->ChildCount();
         ++i)
      if (auto* found = dynamic_cast<BrowserPane*>(content->Pane()->GetChild(i)))
        pane = found;
    EXPECT_NE(pane, nullptr);
    if (pane != nullptr) {
      window->UnregisterNodeAdapter(1);
      EXPECT_TRUE(window->RegisterNodeAdapter(1, &pane->GetAdapter()));
    }
    window->Show();
    window->Activate();
    return window;
  }
  // The cast is unchecked, so this is valid just for windows from OpenWindow. A window from
  // OpenWindowWithItsPane has the real pane's adapter, and its tests use GetNodeAdapter instead.
  CommandAdapter& Calls(BrowserWindow* window) {
    return *static_cast<CommandAdapter*>(window->GetNodeAdapter());
  }
  // For commands that are a bare name. Those that carry data, such as MoveTo with its Path, are
  // built with MakeCommandID and sent to HandleCommand by the test itself.
  static bool Command(BrowserWindow* window, const char* name) {
    return window->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID(name)));
  }
  /// A key-down of the shortcut text ("cmd+alt+3").
  static bool Key(BrowserWindow* window, const char* shortcut) {
    // Splits the text into a key and its modifiers; the key's code and the modifiers then go into
    // a message handed straight to the window. Which pane holds the keys still matters: with the
    // quick-search field focused, "4" rates nothing.
    const Tarvo::CKeyCommand key(shortcut);
    const unsigned long code = Tarvo::CKeyboard::KeyCode(key.Key());
    return window->HandleKeyboard(Tarvo::CKeyboardMessage(
        Tarvo::kMsg_KeyDown, Tarvo::CKeyboardKey(static_cast<uint32_t>(code), 0),
        key.Modifiers(), false));
  }
  // Dispatches queued events until none is left. Tests call it between a key press and their
  // checks, because what a key sets off may be waiting in the queue when HandleKeyboard returns.
  void Drain() {
    while (process->NextProcessEvent() != nullptr)
      process->DispatchProcessEvent();
  }
  // Gives the checked flags in the order the values were added. With values "-1" to "5", N stars
  // is at index N + 1, so three stars is index 4. The "rating" category must exist, as the result
  // of the lookup is used without a test.
  static std::vector<bool> Ratings(FilterSet& filter) {
    std::vector<bool> out;
    for (const FilterValue& value : filter.FindCategory("rating")->values)
      out.push_back(value.checked);
    return out;
  }

  MessageAlertRunner previousRunner = nullptr;
  // Owns the recorders, of which the windows get raw pointers. As members of the fixture they live
  // on through TearDown and go when the fixture is destroyed.
  std::vector<std::unique_ptr<CommandAdapter>> commands;
};

TEST_F(WindowCommandTest, TheTabsButtonRemembersWhatItClosedAndOpensItAgain) {
  BrowserWindow* window = OpenWindow();
  ASSERT_NE(window->GetLeftSizer(), nullptr);
  ASSERT_NE(window->GetRightSizer(), nullptr);
  window->SidePanels().SetSideColumnOpen(true, false, false);
  // The last argument picks the side: false is the left, true the right. Both are opened here so
  // that the first press has two sides to close, whatever state the window opened in.
  window->SidePanels().SetSideColumnOpen(true, false, true);

  EXPECT_TRUE(Command(window, "Kelvra/BrowserWindow/TabsButton"));
  EXPECT_FALSE(window->IsLeftSideOpen());
  EXPECT_FALSE(window->IsRightSideOpen());
  // The first press writes down which sides it closed. The second opens those and empties the
  // memory, so the presses after it start from what is open at that time.
  EXPECT_EQ(S(window->SidePanels().GetSideToggleMemory()), "both");
  EXPECT_TRUE(Command(window, "Kelvra/BrowserWindow/TabsButton"));
  EXPECT_TRUE(window->IsLeftSideOpen());
  EXPECT_TRUE(window->IsRightSideOpen());
  EXPECT_EQ(S(window->SidePanels().GetSideToggleMemory()), "");

  // Only the right side open: it closes and is the one remembered.
  window->SidePanels().SetSideColumnOpen(false, false, false);
  EXPECT_TRUE(Command(window, "Kelvra/BrowserWindow/TabsButton"));
  EXPECT_FALSE(window->IsRightSideOpen());
  EXPECT_FALSE(window->IsLeftSideOpen());
  EXPECT_EQ(S(window->SidePanels().GetSideToggleMemory()), "right");
  EXPECT_TRUE(Command(window, "Kelvra/BrowserWindow/TabsButton"));
  EXPECT_TRUE(window->IsRightSideOpen());
  EXPECT_FALSE(window->IsLeftSideOpen()) << "only the side it closed";

  // Shift toggles what is open and leaves the memory alone.
  window->SidePanels().ToggleSidePanels(true);
  // The right side was open with an empty memory at this point. A plain press would have left
  // "right" behind, as above, so the memory still being empty shows that the shifted toggle
  // doesn't write to it.
  EXPECT_FALSE(window->IsRightSideOpen());
  EXPECT_EQ(S(window->SidePanels().GetSideToggleMemory()), "");
}

TEST_F(WindowCommandTest, TabFoldsTheSideColumnsInAFullWindowOnly) {
  BrowserWindow* window = OpenWindow();
  // Puts the keys on the window itself, so that Tab isn't taken by a text field as a move to the
  // next one.
  window->BecomeBullseye(true);
  window->SidePanels().SetSideColumnOpen(true, false, false);
  window->SidePanels().SetSideColumnOpen(true, false, true);
  EXPECT_TRUE(Key(window, "tab"));
  EXPECT_FALSE(window->IsLeftSideOpen());
  EXPECT_FALSE(window->IsRightSideOpen());
  EXPECT_TRUE(Key(window, "tab"));
  EXPECT_TRUE(window->IsLeftSideOpen());
  EXPECT_TRUE(window->IsRightSideOpen());
  // A swipe down opens the selected folder as a double-click does.
  const std::string inner = Folder("shown/inner");
  Calls(window).selection = {Node(inner)};
  window->GestureSwipe(Tarvo::CSwipeGesture(0, -1, Tarvo::CMouseState()));
  // Checks this window's own document, so the folder has to be shown in place.
  EXPECT_EQ(LeafPath(window->GetDocument()), inner);
}

TEST_F(WindowCommandTest, NewWindowsOpenAtOnceUpToNineAndAskForTen) {
  BrowserWindow* window = OpenWindow();
  NodeList folders;
  for (int i = 0; i < 10; ++i)
    folders.push_back(Node(Folder("shown/d" + std::to_string(i))));
  // Refuses from the start. The nine-window case must not ask at all, and the ten-window case then
  // shows what a refusal does to the command's result.
  gCommandAnswer = Tarvo::kAlert_No.ID();
  Calls(window).selection = folders;
  // Ten folders less one is nine, the largest number that opens without a question; the full list
  // further down is the first size that asks.
  Calls(window).selection.pop_back();
  EXPECT_TRUE(Command(window, "Thumbnail/NewWindow"));
  EXPECT_TRUE(gCommandQuestions.empty()) << "nine open without asking";

  Calls(window).selection = folders;
  // True means that the command was dealt with, not that windows opened: a declined question still
  // uses the command up.
  EXPECT_TRUE(Command(window, "Thumbnail/NewWindow")) << "also when the answer is no";
  ASSERT_EQ(gCommandQuestions.size(), 1u);
  EXPECT_EQ(S(gCommandQuestions[0].message), "Are you sure you want to open 10 new windows?");
}

TEST_F(WindowCommandTest, LabelRatingAndSelectionCommandsReachThePaneAndAreTakenWhenEmpty) {
  BrowserWindow* window = OpenWindow();
  // Pairs a command's name with the one call it should cause. The adapter's selection is never
  // filled in this test, so the window has to take these commands and pass them on with nothing
  // selected.
  const struct {
    const char* command;
    const char* call;
  } cases[] = {
      {"Reject", "rating -1"},       {"NoDot", "rating 0"},     {"FiveDots", "rating 5"},
      {"NoLabel", "label 0"},        {"Purple", "label 5"},     {"AddDot", "adjust 1"},
      {"RemoveDot", "adjust -1"},    {"MoveToTrash", "delete"}, {"StackGroup", "command StackGroup"},
      {"InvertSelection", "command InvertSelection"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the comparison covers this command's calls and not those of
    // the cases before it.
    Calls(window).calls.clear();
    EXPECT_TRUE(Command(window, c.command)) << c.command;
    EXPECT_EQ(Calls(window).calls, std::vector<std::string>{c.call}) << c.command;
  }
  // Renaming starts in the pane and still goes on to the framework.
  Calls(window).calls.clear();
  Command(window, "Thumbnail/Rename");
  EXPECT_EQ(Calls(window).calls, std::vector<std::string>{"command Thumbnail/Rename"});
}

TEST_F(WindowCommandTest, TheSearchAndCollectionHangersButtonsRunTheirDialogsAndTasks) {
  BrowserWindow* window = OpenWindow();
  // The edit-collection record ends in the path of the folder shown, so it has to be read from the
  // document to build the expected text.
  const std::string shown = S(window->GetDocument()->GetLeaf()->GetFilePath());
  struct Case {
    const char* button;
    std::string record;
  } cases[] = {
      {"SearchHanger/RefreshButton", "dialog PSearchDialog.yvo"},
      {"SearchHanger/EditCollectionButton", "edit collection " + shown},
      {"SearchHanger/SaveAsSmartCollectionButton", "save smart collection"},
      {"CollectionHanger/FixCollectionButton", "dialog FixCollectionDialog.yvo"},
  };
  for (const Case& c : cases) {
    const std::string id = std::string("Kelvra/BrowserWindow/") + c.button;
    EXPECT_TRUE(window->HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID(id.c_str()))))
        << c.button;
    // (The window's own upkeep may record something in between.)
    const std::vector<std::string> records = windowCommands.Take();
    // Counts exact matches rather than comparing the list, so unrelated records do no harm while a
    // dialog asked for twice still fails.
    EXPECT_EQ(std::count(records.begin(), records.end(), c.record), 1) << c.button;
  }
}

TEST_F(WindowCommandTest, SpaceShowsAPhotoFullScreenAndPlaysOrPausesAMovieInThePreviewPanel) {
  BrowserWindow* window = OpenWindow();
  // Replaces two services with counters, so the test sees which one Space chose without a
  // full-screen preview or a player being started.
  struct Preview final : RecordedWindowCommands {
    bool OpenFullScreenPreview(BrowserWindow&, const NodeList&, const KelvraNodeRef&, bool,
                               const bool[5]) override {
      ++fullScreen;
      return true;
    }
    bool TogglePreviewPlayer(BrowserWindow&) override {
      ++toggles;
      return true;
    }
    int fullScreen = 0, toggles = 0;
  } preview;
  UseWindowCommands(preview);
  const int& fullScreen = preview.fullScreen;
  const int& toggles = preview.toggles;
  const KelvraNodeRef photo = Node(File("photo.jpg")), movie = Node(File("movie.mov"));
  // The item contents the core reads: a still picture (1) and a movie (2).
  for (const auto& [node, type] : {std::pair{photo, 1u}, std::pair{movie, 2u}}) {
    // Asking for the infoset comes first; the cache element is then expected to have one whose
    // type can be set. The type is given by hand, so the choice between the two actions doesn't
    // depend on the contents of the files.
    node->GetInfoset(KelvraCore::kItemContentInfoset);
    auto element = node->GetCacheElement();
    ASSERT_TRUE(element->GetItemContentInfoset());
    element->GetItemContentInfoset()->SetDynamicMediaType(type);
    // Marks the infoset as good, so the type set above counts as known instead of still to be
    // read.
    element->SetInfosetStatus(KelvraCore::kItemContentInfoset, CString(), CString(),
                              KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  }
  // The keys reach the window itself, no text field.
  window->BecomeBullseye(true);
  // A focused text field would take Space as typing, and the counters would stay at zero for the
  // wrong reason.
  ASSERT_EQ(dynamic_cast<Tarvo::CEditString*>(Tarvo::CMessenger::Bullseye()), nullptr);
  Calls(window).selection = {movie};
  Calls(window).focus = movie;
  EXPECT_TRUE(Key(window, "space"));
  Drain();
  EXPECT_EQ(toggles, 1) << "the movie plays or pauses in the Preview panel";
  EXPECT_EQ(fullScreen, 0);

  Calls(window).selection = {photo};
  Calls(window).focus = photo;
  EXPECT_TRUE(Key(window, "space"));
  Drain();
  // The counters run on through the test: toggles staying at 1 shows that the photo did not touch
  // the player.
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(fullScreen, 1) << "the photo goes full screen";
}

TEST_F(WindowCommandTest, DataCommandsThatCannotActStayUnhandled) {
  BrowserWindow* window = OpenWindow();
  // Move to with nothing selected, Show Linked Files without a focus node,
  // a workspace in a compact window.
  EXPECT_FALSE(window->HandleCommand(Tarvo::CCommandMessage(
      MakeCommandID(Tarvo::CObjID("MoveTo"), {{CString("Path"), C(root)}}))));
  EXPECT_FALSE(Command(window, "ShowLinkedFiles"));
  // Switches to the compact window in which the workspace command is refused; the same call
  // further down switches back.
  window->ToggleDisplayMode();
  EXPECT_FALSE(window->HandleCommand(Tarvo::CCommandMessage(
      MakeCommandID(Tarvo::CObjID("Workspace"), {{CString("WorkspaceName"), CString("Essentials")}}))));
  // The three refused commands must leave no trace either: none of them may have asked the
  // application for anything.
  EXPECT_TRUE(windowCommands.Take().empty());

  // With a selection, Move to puts it on the clipboard to be moved there.
  window->ToggleDisplayMode();
  Calls(window).selection = {Node(File("one.jpg"))};
  EXPECT_TRUE(window->HandleCommand(Tarvo::CCommandMessage(
      MakeCommandID(Tarvo::CObjID("MoveTo"), {{CString("Path"), C(root + "/a?b&c")}}))));
  // Mode 2 is a move and mode 1 a copy. The clipboard is filled even though the destination turns
  // out to be missing.
  EXPECT_EQ(process->GetClipboardMode(), 2);
  // The folder is not there: the move alert, and nothing moves.
  EXPECT_EQ(Alerts(), std::vector<std::string>{"The items could not be moved because the "
                                               "destination could not be found."});
  EXPECT_TRUE(std::filesystem::exists(root + "/one.jpg"));
}

TEST_F(WindowCommandTest, ChooseFolderCopiesOrMovesTheSelectionToTheFolderPickedAndOpensThereNext) {
  BrowserWindow* window = OpenWindow();
  const std::string target = Folder("target");
  Calls(window).selection = {Node(File("shown/one.jpg", 10))};
  // Records the destination in place of pasting, so the file never moves and the same selection
  // serves all three choices. A null folder is noted as "-".
  struct Paste final : RecordedWindowCommands {
    bool PasteInto(BrowserWindow&, const KelvraNodeRef& folder) override {
      pasted.push_back(folder ? S(folder->GetFilePath()) : std::string("-"));
      return true;
    }
    std::vector<std::string> pasted;
  } paste;
  UseWindowCommands(paste);
  const std::vector<std::string>& pasted = paste.pasted;
  /// Picks the folder in every chooser shown (or cancels), noting where it opened.
  struct Picking {
    // The hook is process-wide and gets this object as its data, so the object must stay where it
    // is while installed. The destructor removes the hook, since a chooser shown afterwards would
    // otherwise call into a dead object.
    Picking() {
      plat::nav::SetShownHookForTesting(
          [](void* chooser, void* data) {
            auto* p = static_cast<Picking*>(data);
            ++p->shown;
            int width = 0, height = 0;
            // Read before anything is typed, so openedAt is the folder the chooser started in and
            // not the one picked here. The button is clicked last because that ends the dialog.
            plat::nav::GetStateForTesting(chooser, &width, &height, &p->openedAt);
            plat::nav::TypeFileNameForTesting(chooser, p->folder);
            plat::nav::ClickButtonForTesting(chooser, p->accept);
          },
          this);
    }
    ~Picking() { plat::nav::SetShownHookForTesting(nullptr, nullptr); }
    std::string folder, openedAt;
    bool accept = true;
    int shown = 0;
  } picking;

  picking.folder = target;
  EXPECT_TRUE(Command(window, "CopyToChooseFolder"));
  EXPECT_EQ(picking.shown, 1) << "the dialog opened";
  EXPECT_EQ(pasted, std::vector<std::string>{target});
  EXPECT_EQ(process->GetClipboardMode(), 1);
  ASSERT_EQ(process->GetClipboardNodes().size(), 1u);

  picking.accept = false;
  EXPECT_TRUE(Command(window, "MoveToChooseFolder"));
  EXPECT_EQ(picking.shown, 2);
  EXPECT_EQ(picking.openedAt, target) << "it opens at the last folder chosen";
  EXPECT_EQ(pasted.size(), 1u) << "a cancelled choice moves nothing";
  // Still the copy from before: the clipboard changes after a folder has been chosen, not when the
  // command starts.
  EXPECT_EQ(process->GetClipboardMode(), 1);

  picking.accept = true;
  EXPECT_TRUE(Command(window, "MoveToChooseFolder"));
  EXPECT_EQ(pasted.size(), 2u);
  // The same command accepted this time pastes once more, bringing the count to 2, and turns the
  // clipboard from copy to move.
  EXPECT_EQ(process->GetClipboardMode(), 2);
}

TEST_F(WindowCommandTest, CommandDRunsTheStoredChoiceAndAsksOnlyWithoutOne) {
  BrowserWindow* window = OpenWindow();
  struct Ask final : RecordedWindowCommands {
    int32_t AskCommandDOperation(BrowserWindow&) override {
      ++asked;
      return 2;
    }
    int asked = 0;
  } ask;
  UseWindowCommands(ask);
  const int& asked = ask.asked;
  // Without a stored value the operation has to ask. Removing it first keeps a value left in the
  // preferences from hiding the question.
  GetPreferences()->RemoveValue(CString("DNSACommandDOperation"), true);
  EXPECT_TRUE(window->RunCommandDOperation());
  EXPECT_EQ(asked, 1);
  // The answer 2 runs the select-none command through the pane's HandleCommand; a direct
  // SelectNone call would read "selectnone" and fail here.
  EXPECT_EQ(Calls(window).calls,
            std::vector<std::string>{"command " + S(Tarvo::kCmnd_SelectNone.ID().GetNameString())});
  int32_t stored = 0;
  EXPECT_TRUE(GetPreferences()->GetLong(CString("DNSACommandDOperation"), stored));
  EXPECT_EQ(stored, 2);

  KelvraCore::InstallFileOperators(); // as core start-up does
  // Choice 1 duplicates the selection. It is stored directly, so `asked` has to stay at 1.
  GetPreferences()->SetLong(CString("DNSACommandDOperation"), 1);
  Calls(window).selection = {Node(File("shown/one.jpg"))};
  EXPECT_TRUE(window->RunCommandDOperation());
  EXPECT_EQ(asked, 1) << "a stored choice is not asked again";
  // The duplicate is an undoable task whose copy lies beside the file.
  EXPECT_NE(dynamic_cast<DuplicateTask*>(process->GetTaskStack()->LastUndo()), nullptr);
  // The copy may not be there yet when the call returns, so events are run until the file appears.
  // The limit of 200 rounds lets a copy that never comes fail at the check below instead of
  // hanging the test.
  for (int i = 0; i < 200 && !std::filesystem::exists(root + "/shown/one copy.jpg"); ++i)
    RunLeftEvents();
  EXPECT_TRUE(std::filesystem::exists(root + "/shown/one copy.jpg"));
}

TEST_F(WindowCommandTest, NewFolderMakesAnUndoableUntitledFolderInTheShownFolder) {
  BrowserWindow* window = OpenWindowWithItsPane("shown");
  // Folders are hidden first, so that finding them shown afterwards can be credited to the
  // command.
  window->SetShowFolders(false);
  EXPECT_TRUE(Command(window, "NewFolder"));
  EXPECT_TRUE(window->GetShowFolders()) << "the new folder must be seen";
  EXPECT_NE(dynamic_cast<NewFolderTask*>(process->GetTaskStack()->LastUndo()), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(root + "/shown/untitled folder"));
}

TEST_F(WindowCommandTest, RatingFilterKeysCheckFromNStarsAndClearOnTheSecondPress) {
  BrowserWindow* window = OpenWindow();
  FilterSet& filter = Calls(window).filter;
  FilterCategory rating;
  // The values are added from "-1" up to "5", and the flag lists below follow that order: unrated
  // at index 1, five stars at index 6.
  rating.name = CString("rating");
  for (const char* value : {"-1", "0", "1", "2", "3", "4", "5"})
    rating.FindOrAddValue(CString(value));
  filter.Categories().push_back(rating);

  EXPECT_TRUE(Key(window, "cmd+alt+3"));
  // Three stars and more: indexes 4, 5 and 6 for the values 3, 4 and 5.
  EXPECT_EQ(Ratings(filter), (std::vector<bool>{false, false, false, false, true, true, true}));
  EXPECT_EQ(filter.GetState(), 2);
  EXPECT_TRUE(Key(window, "cmd+alt+3"));
  EXPECT_EQ(Ratings(filter), std::vector<bool>(7, false)) << "the second press clears the category";

  EXPECT_TRUE(Key(window, "shift+cmd+alt+3"));
  // With Shift the number is matched exactly, so index 4 alone is checked, and the same key again
  // clears it.
  EXPECT_EQ(Ratings(filter), (std::vector<bool>{false, false, false, false, true, false, false}));
  EXPECT_TRUE(Key(window, "shift+cmd+alt+3"));
  EXPECT_EQ(Ratings(filter), std::vector<bool>(7, false));
}

TEST_F(WindowCommandTest, DigitKeysRateWithCommandAndPlainOnlyWhenTheLabelKeyNeedsNoCommand) {
  BrowserWindow* window = OpenWindow();
  PPreferences* prefs = GetPreferences();
  // Returns a copy of the calls one key caused. Clearing before the press and draining after it
  // keep a late event from being counted for the next key.
  const auto pressed = [&](const char* key) {
    Calls(window).calls.clear();
    Key(window, key);
    Drain();
    return Calls(window).calls;
  };
  // The keys, not the quick-search field.
  window->BecomeBullseye(true);
  ASSERT_EQ(dynamic_cast<Tarvo::CEditString*>(Tarvo::CMessenger::Bullseye()), nullptr);
  // True means that labels and ratings need the Command key; with false further down, the plain
  // digits work too.
  prefs->SetLabelCtrlKey(true, false);
  EXPECT_EQ(pressed("cmd+4"), std::vector<std::string>{"rating 4"});
  // The digits up to 5 are ratings and the labels start after them, so 6 gives label 1.
  EXPECT_EQ(pressed("cmd+6"), std::vector<std::string>{"label 1"});
  EXPECT_TRUE(pressed("4").empty()) << "plain digits need LabelCtrlKey off";
  prefs->SetLabelCtrlKey(false, false);
  EXPECT_EQ(pressed("4"), std::vector<std::string>{"rating 4"});
  EXPECT_EQ(pressed("pad0"), std::vector<std::string>{"rating 0"});
  Calls(window).canRate = false;
  EXPECT_TRUE(pressed("4").empty()) << "a selection that cannot be rated";

  // While a text field has the keys, digits are typed.
  Calls(window).canRate = true;
  auto* field = dynamic_cast<Tarvo::CEditString*>(
      window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/QuickSearchEditString"), true));
  ASSERT_NE(field, nullptr);
  // The preference still allows plain digits and canRate is true again, so the focused field is
  // the one thing that can keep "4" from rating.
  field->BecomeBullseye(true);
  EXPECT_TRUE(pressed("4").empty());
}

TEST_F(WindowCommandTest, OnlyAKeyAMenuItemHasBringsTheMenuBarUpToDateBeforeItIsMatched) {
  BrowserWindow* window = OpenWindow();
  window->BecomeBullseye(true);
  PPreferences* prefs = GetPreferences();
  prefs->SetLabelCtrlKey(true, false);
  // Resets the menu bar count along with the calls, so both describe a single press.
  const auto pressed = [&](const char* key) {
    Calls(window).calls.clear();
    Calls(window).menuBarUpdates = 0;
    Key(window, key);
    Drain();
    return Calls(window).calls;
  };
  // Keys no item has, as a held Page Down or an arrow repeats them.
  for (const char* key : {"pagedown", "pageup", "down", "a"}) {
    pressed(key);
    EXPECT_EQ(Calls(window).menuBarUpdates, 0) << key;
  }
  // A shortcut finds the items as they stand at that moment: what the
  // selection allows changes between two presses and each press sees it.
  ASSERT_TRUE(GetBrowserMenuBar()->HasKeyCommand(Tarvo::CKeyboardMessage(
      Tarvo::kMsg_KeyDown,
      Tarvo::CKeyboardKey(static_cast<uint32_t>(Tarvo::CKeyboard::KeyCode(Tarvo::CKeyCommand("cmd+4").Key())), 0),
      Tarvo::CKeyCommand("cmd+4").Modifiers(), false)));
  EXPECT_EQ(pressed("cmd+4"), std::vector<std::string>{"rating 4"});
  // At least one update, not exactly one: what matters is that the items were refreshed before the
  // match, however often that happened.
  EXPECT_GE(Calls(window).menuBarUpdates, 1);
  Calls(window).canRate = false;
  EXPECT_TRUE(pressed("cmd+4").empty()) << "a selection that cannot be rated";
  EXPECT_GE(Calls(window).menuBarUpdates, 1);
  Calls(window).canRate = true;
  // Pressed a third time to show that the item comes back; one that stayed disabled after the
  // refusal would record nothing.
  EXPECT_EQ(pressed("cmd+4"), std::vector<std::string>{"rating 4"});
}

TEST_F(WindowCommandTest, TheViewKeysAndCommandsSwitchTheContentPanesView) {
  BrowserWindow* window = OpenWindowWithItsPane("shown");
  BrowserNodeAdapter* pane = window->GetNodeAdapter();
  ASSERT_NE(dynamic_cast<ClassicBrowserNodeAdapter*>(pane), nullptr);
  ASSERT_EQ(pane->GetViewMode(), 0);
  // The steps build on each other, so their order matters. From mode 0 the key goes to 1, 2 and
  // back to 0; with Shift it goes the other way, to 2 and then 1. The commands name their mode
  // outright: thumbnails 0, list 2, details 1.
  struct Step {
    const char* key;
    const char* command;
    int32_t mode;
  } steps[] = {
      {"cmd+backslash", nullptr, 1},       {"cmd+backslash", nullptr, 2},
      {"cmd+backslash", nullptr, 0},       {"cmd+shift+backslash", nullptr, 2},
      {"cmd+shift+backslash", nullptr, 1}, {nullptr, "View/Thumbnail", 0},
      {nullptr, "View/List", 2},           {nullptr, "View/Details", 1},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(step.key != nullptr ? Key(window, step.key) : Command(window, step.command));
    EXPECT_EQ(pane->GetViewMode(), step.mode) << (step.key != nullptr ? step.key : step.command);
    // The window reports a view mode too, and it must agree with the pane's after each step.
    EXPECT_EQ(window->GetViewMode(), step.mode);
  }
}

// The thumbnail-size slider's steps and the view buttons' values reach the
// content pane with their values: each kind of message as it was sent.
TEST_F(WindowCommandTest, TheSliderAndViewButtonValuesReachTheContentPane) {
  BrowserWindow* window = OpenWindowWithItsPane("shown");
  BrowserNodeAdapter* pane = window->GetNodeAdapter();
  const Tarvo::CObjID slider("Kelvra/BrowserWindow/Slider");
  for (const long kind : {Tarvo::kValue_TrackBegin, Tarvo::kValue_Tracking, Tarvo::kValue_TrackEnd}) {
    // Gives each kind of message a size of its own. If one kind were dropped on the way, the pane
    // would still hold the size from the step before and the check would fail.
    const int32_t size = 150 + static_cast<int32_t>(kind);
    EXPECT_TRUE(window->HandleValue(Tarvo::CValMsg<Tarvo::CNumber>(slider, kind, Tarvo::CNumber(size),
                                                                   Tarvo::CNumber(100), Tarvo::CNumber(100))));
    EXPECT_EQ(pane->GetThumbnailSize(), size) << kind;
  }
  // The view buttons send the chosen view as the value, an item ID, and it must lead to the same
  // mode 2 as the View/List command.
  EXPECT_TRUE(window->HandleValue(Tarvo::CValMsg<Tarvo::CItemID>(
      Tarvo::CObjID("ThumbViewGroup"), Tarvo::kValue_Changed, Tarvo::CItemID("View/List"),
      Tarvo::CItemID("View/Thumbnail"), Tarvo::CItemID("View/Thumbnail"))));
  EXPECT_EQ(pane->GetViewMode(), 2);
}

TEST_F(WindowCommandTest, ViewFlagValuesSetTheWindowsFlags) {
  BrowserWindow* window = OpenWindow();
  EXPECT_TRUE(window->HandleValue(
      Tarvo::CValMsg<bool>(Tarvo::CObjID("ShowHidden"), Tarvo::kValue_Changed, true, false, false)));
  EXPECT_TRUE(window->GetShowHiddenFiles());
  EXPECT_TRUE(window->HandleValue(Tarvo::CValMsg<bool>(Tarvo::CObjID("ShowReject"),
                                                       Tarvo::kValue_Changed, false, true, true)));
  EXPECT_FALSE(window->GetShowRejectFiles());
  // The panel's name travels inside the message's ID, and the value says whether to show it. The
  // panel is hidden and then shown, so both directions are seen to work.
  const Tarvo::CObjID keywords =
      MakeCommandID(Tarvo::CObjID("ViewPanel"), {{CString("ViewPanels"), CString("keywordsTab")}});
  EXPECT_TRUE(window->HandleValue(
      Tarvo::CValMsg<bool>(keywords, Tarvo::kValue_Changed, false, true, false)));
  EXPECT_FALSE(window->SidePanels().IsPanelShown(CString("keywordsTab")));
  EXPECT_TRUE(window->HandleValue(
      Tarvo::CValMsg<bool>(keywords, Tarvo::kValue_Changed, true, false, false)));
  EXPECT_TRUE(window->SidePanels().IsPanelShown(CString("keywordsTab")));
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST_F(WindowCommandTest, FilesDroppedOnAHandMadeCollectionsPaneAreAddedAsOneUndoableStep) {
  KelvraCore::InstallFileOperators(); // as core start-up does
  KelvraCore::RegisterCollectionHandler();
  const std::string collections = S(KelvraCore::GetCollectionsFolder());
  // Written before the node is asked for, so there is an empty collection to read. The unnamed
  // stream closes at the end of the statement, which puts the text on disk in time.
  std::ofstream(collections + "/Drop.filelist") << "<arbitrary_collection version='7'></arbitrary_collection>";
  const KelvraNodeRef drop =
      KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(collections + "/Drop.filelist")));
  ASSERT_TRUE(drop);
  drop->WaitForInfoset(KelvraCore::kImmediateInfoset);
  // Reads the model anew at each call. Without a model of the expected type it returns 99, which
  // matches neither the 2 nor the 0 checked below, so a missing model can't pass for an empty
  // collection.
  auto members = [&] {
    const auto model = boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(drop->GetModel());
    return model ? model->GetMembers().size() : size_t{99};
  };
  // Built by hand because the document shows a collection's node rather than a folder path.
  auto* document = new BrowserDocument(process->Services(), Path(drop), 0);
  documents.push_back(document);
  document->Open();
  BrowserWindow* window = document->GetWindow();
  PBrowserTabPanel* content = window->GetTabHub()->FindPanel(C("contentTab"));
  ASSERT_TRUE(content != nullptr && content->Pane() != nullptr);
  BrowserPane* pane = nullptr;
  for (int32_t i = 0; i < content->Pane()->ChildCount(); ++i)
    if (auto* found = dynamic_cast<BrowserPane*>(content->Pane()->GetChild(i)))
      pane = found;
  ASSERT_NE(pane, nullptr);
  window->Show();
  window->Activate();
  window->UpdateAll();
  Folder("elsewhere");
  const std::vector<std::string> files{File("elsewhere/a.jpg", 10), File("elsewhere/b.jpg", 10)};
  Tarvo::CRectL view;
  pane->GetView(view);
  Tarvo::CPointL p((view.left + view.right) / 2, (view.top + view.bottom) / 2);
  pane->LocalToGlobal(p);
  // This point takes the vertical coordinate first, so y comes before x.
  const plat::Point at{static_cast<int16_t>(p.y), static_cast<int16_t>(p.x)};
  // Opening and showing the window may have recorded something; dropping it lets the check after
  // the drop demand a single record.
  windowCommands.Take();
  plat::WindowRef os = window->GetOSWindow();
  // Enter, move and drop follow each other as in a real drag. The result of the move tells whether
  // the pane accepts the files.
  plat::SimulateDrag(os, plat::kSimDragEnter, at, files, 0);
  EXPECT_TRUE(plat::SimulateDrag(os, plat::kSimDragMove, at, files, 0)) << "the collection takes files";
  EXPECT_TRUE(plat::SimulateDrag(os, plat::kSimDrop, at, files, 0));
  EXPECT_EQ(members(), 2u);
  // One redraw for two files, which shows that they were added together and not one by one.
  EXPECT_EQ(windowCommands.Take(), std::vector<std::string>{"redraw collection lists"});
  auto* task = dynamic_cast<CollectionAddTask*>(process->GetTaskStack()->LastUndo());
  ASSERT_NE(task, nullptr) << "the add is the application's to undo";
  process->GetTaskStack()->Undo();
  EXPECT_EQ(members(), 0u) << "one step takes both back";
  for (const std::string& file : files)
    EXPECT_TRUE(std::filesystem::exists(file)) << "a collection only links its members";
  // The collections folder and the handler outlast the fixture, so the test removes what it set up
  // itself.
  std::filesystem::remove_all(collections);
  KelvraCore::UnregisterCollectionHandler();
}

} // namespace
} // namespace KelvraUI::testing
