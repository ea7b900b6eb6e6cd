//===- application/dialogs/tests/FileTaskTests.cpp ------------------------===//
//
// The delete progress dialog's confirmations and their keys, a real move
// to the Trash, the rotate task's angles and texts, and the rename-folder
// task forwards, backwards, into a taken name and from a name typed in
// the Folders panel.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/RatingTasks.h"
#include "application/dialogs/DeleteItemProgressDialog.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/RenameFolderTask.h"
#include "application/dialogs/RotateTask.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/panels/FoldersList.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewItemActions.h"
#include "application/shell/SystemServices.h"
#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/fileops/DeleteOperator.h"
#include "core/fileops/RenameFolderOperator.h"
#include "core/fileops/RotateOperator.h"
#include "core/fileops/SetLabelsOperator.h"
#include "core/fileops/SetRatingsOperator.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "application/shell/tests/OperatorRunnersFake.h"

namespace KelvraUI {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// A node's file path without a closing separator.
std::string PathOf(const KelvraCore::KelvraNodeRef& node) {
  CString path;
  node->GetFileSpec().GetFullPath(path, true, false, false);
  std::string out = S(path);
  // The size check keeps the root "/" from being trimmed to an empty text.
  while (out.size() > 1 && out.back() == '/')
    out.pop_back();
  return out;
}

// Gives each test an open window and one task on the undo stack. A failed file task makes the
// window clear that stack, so an undo count of 0 shows that the failure arrived.
class FileTasks : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(Folder("shown"));
    PushTask();
    // The answers of earlier tests.
    for (const char* key : {"DNSADeleteSingleContainer", "DNSADeleteSingleFile", "DNSADeleteLockedFile",
                            "DNSADeleteMultipleFiles", "DNSADeleteMultipleRemoteFiles", "DNSADeleteOneOrMoreFiles"})
      GetPreferences()->SetBool(C(key), false);
  }
  void TearDown() override {
    // The probe is static and would otherwise answer for the nodes of later tests.
    DeleteItemProgressDialog::SetLocationProbe(nullptr);
    DialogTest::TearDown();
  }
  /// Runs the main thread's events until done answers true, for at most
  /// 20 s; answers done's last answer.
  template <typename Done> bool PumpUntil(Done done) {
    // The short sleep gives the operators' own threads time to work, while Pump delivers on this
    // thread what they have reported.
    for (int i = 0; i < 20000 && !done(); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so that a condition met in the very last round still counts.
    return done();
  }
  /// Runs the main thread's events until every operation dialog has gone.
  void WaitForDialogs() {
    PumpUntil([&] { return CountOperationDialogs() == 0; });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(CountOperationDialogs(), 0u);
    // Runs what the closing dialogs have left in the queue, so that the caller sees the final
    // state.
    Pump();
  }
  // Ties a scripted operator to a real delete dialog. The callback must be set before the first
  // report, or the dialog would not hear of it. The test does not delete the dialog; TearDown
  // removes those that remain.
  DeleteItemProgressDialog* Watch(const ScriptedRef& op) {
    DeleteItemProgressDialog* dialog = MakeDeleteProgressDialog(C("Deleting"), document);
    op->SetCallback(dialog->GetCallback());
    dialog->SetOperator(op);
    return dialog;
  }
  /// A real move to the Trash under its dialog, its question answered OK.
  void DeleteConfirmed(const NodeList& nodes) {
    // The operator is created without a callback, because the callback comes from the dialog made
    // after it; it is set before Start, so no report is lost.
    const auto op = KelvraCore::DeleteOperator::Create(nodes, KelvraCore::CallbackRef(), 0, false, C("Deleting"));
    DeleteItemProgressDialog* dialog = MakeDeleteProgressDialog(C("Deleting"), document);
    op->SetCallback(dialog->GetCallback());
    op->Start();
    dialog->SetOperator(op);
    // The answer is queued before WaitForDialogs runs the main thread's events.
    ScriptedAlerts::answers = {{Tarvo::kAlert_OK.ID(), false}};
    WaitForDialogs();
  }
  // False both for a key stored as false and for one that was never written.
  static bool Stored(const char* key) {
    bool value = false;
    GetPreferences()->GetBool(C(key), value);
    return value;
  }
  BrowserDocument* document = nullptr;
};

TEST_F(FileTasks, EachDeletionAsksUnderItsOwnKey) {
  const std::string folder = Folder("album");
  // The same file serves two cases: the reported type, 14 or 16, selects the question and its key.
  // Within type 14 it is the path that decides, a folder or a file.
  const std::string locked = File("locked.jpg", 3);
  const struct {
    int32_t type;
    std::string path;
    const char* key;
    const char* question;
  } cases[] = {
      {14, folder, "DNSADeleteSingleContainer", "Are you sure you want to move \"album\" to the Trash?"},
      {14, locked, "DNSADeleteSingleFile", "Are you sure you want to move \"locked.jpg\" to the Trash?"},
      {16, locked, "DNSADeleteLockedFile", "Are you sure you want to delete the locked item \"locked.jpg\"?"},
  };
  for (const auto& c : cases) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeOther);
    Watch(op);
    ScriptedAlerts::shown.clear();
    // The second value of the answer asks for the choice to be remembered; it is what sets the key
    // checked below.
    ScriptedAlerts::answers = {{Tarvo::kAlert_OK.ID(), true}};
    // Reported on the main thread, so the alert has been shown and answered by the time the call
    // returns.
    ReportConflict(op, c.type, c.path, "", 0, 1);
    ASSERT_EQ(ScriptedAlerts::shown.size(), 1u) << c.key;
    EXPECT_EQ(S(ScriptedAlerts::shown[0].message), c.question);
    EXPECT_EQ(ScriptedAlerts::shown[0].style, 1) << "OK and Cancel";
    EXPECT_TRUE(Stored(c.key)) << c.key;
    // Each entry is type, resolution and scope. Resolution 3 lets the deletion go ahead; a refusal
    // gives 2 in the test further down.
    EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{c.type, 3, 1}}));
    // Asked again: the key answers.
    ReportConflict(op, c.type, c.path, "", 0, 1);
    EXPECT_EQ(ScriptedAlerts::shown.size(), 1u);
    // Ends the operator, so that its dialog can finish before the next case.
    Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  }
}

TEST_F(FileTasks, AServerItemAmongSeveralAsksUnderTheRemoteKeyOnly) {
  const KelvraCore::KelvraNodeRef local = Node(File("here.jpg"));
  const KelvraCore::KelvraNodeRef remote = Node(File("there.jpg"));
  // The probe is a lambda without captures and can reach the node only through a static.
  static KelvraCore::KelvraNodeRef gRemote;
  gRemote = remote;
  // Makes one ordinary local file count as a server item, so no network volume is needed.
  DeleteItemProgressDialog::SetLocationProbe([](const KelvraCore::KelvraNodeRef& node) {
    return node == gRemote ? int32_t(ZFileSpec::kLocationNetwork) : int32_t(ZFileSpec::kLocationFixed);
  });
  // Runs one deletion from question to end and answers the alerts it showed; an empty result means
  // that a stored key answered instead.
  const auto ask = [&](const NodeList& nodes) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeOther);
    // This conflict carries no path, so the operator's node list is where a server item can be
    // found.
    op->SetNodes(nodes);
    Watch(op);
    ScriptedAlerts::shown.clear();
    ScriptedAlerts::answers = {{Tarvo::kAlert_OK.ID(), true}};
    // The total is what the question names: two nodes give "these 2 items".
    ReportConflict(op, 15, "", "", 0, static_cast<uint32_t>(nodes.size()));
    Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
    return ScriptedAlerts::shown;
  };
  const std::vector<MessageAlertSpec> first = ask({local, remote});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(S(first[0].message), "Are you sure you want to move these 2 items to the Trash?");
  EXPECT_EQ(S(CString(first[0].detail)), "Files stored on a server may be permanently deleted");
  EXPECT_TRUE(Stored("DNSADeleteMultipleRemoteFiles"));
  // Had the remote answer also set the local key, the next deletion would go through without its
  // question.
  EXPECT_FALSE(Stored("DNSADeleteMultipleFiles"));
  const std::vector<MessageAlertSpec> second = ask({local, Node(File("also.jpg"))});
  ASSERT_EQ(second.size(), 1u) << "the local question is still asked";
  EXPECT_TRUE(S(CString(second[0].detail)).empty());
  // The static would otherwise hold the node beyond the end of the test world.
  gRemote.reset();
}

TEST_F(FileTasks, ARefusedOrUnaskedDeletionFailsTheTask) {
  // The first round asks and gets Cancel. In the second the desktop is modal, so no question can
  // be put, and that must count as a refusal and not as consent.
  for (const bool modal : {false, true}) {
    // The failure in the first round has emptied the stack; without a new task the final check of
    // the second round would prove nothing.
    if (UndoCount() == 0)
      PushTask();
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeOther);
    Watch(op);
    ScriptedAlerts::shown.clear();
    ScriptedAlerts::answers = {{Tarvo::kAlert_Cancel.ID(), false}};
    if (modal)
      desktop->EnterModalState();
    ReportConflict(op, 14, File("kept.jpg"), "", 0, 1);
    if (modal)
      desktop->LeaveModalState();
    EXPECT_EQ(ScriptedAlerts::shown.size(), modal ? 0u : 1u);
    // Both rounds resolve the conflict with 2, whether the user refused or was never asked.
    EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{14, 2, 1}}));
    // Processing is completed but the operation is not: this pair is how the dialog learns that
    // the deletion did not succeed.
    Report(op, KelvraCore::kOperationIncomplete, KelvraCore::kProcessingCompleted);
    WaitForDialogs();
    EXPECT_EQ(UndoCount(), 0u) << "the window heard of the failure";
  }
}

TEST_F(FileTasks, OutsideModeAllDeletionsGoAheadWithoutAsking) {
  // The mode belongs to the application; TearDown sets it back to 0.
  process->SetDisplayDialogs(2);
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeOther);
  Watch(op);
  ReportConflict(op, 15, "", "", 0, 3);
  EXPECT_TRUE(ScriptedAlerts::shown.empty());
  // The deletion goes ahead with the same resolution 3 as a confirmed one, but with scope 2 where
  // an answered question gives 1.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{15, 3, 2}}));
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
}

TEST_F(FileTasks, ConfirmedItemsLieInTheTrashWithTheirInformation) {
  const std::string a = File("one.jpg", 10), b = File("two.jpg", 20);
  DeleteConfirmed(NodeList{Node(a), Node(b)});
  // One question covers both files, so a single scripted answer is enough.
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message), "Are you sure you want to move these 2 items to the Trash?");
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  // The freedesktop layout: the item itself lies under files, its origin in a .trashinfo file of
  // the same name under info. XDG_DATA_HOME must be set at this point.
  const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
  for (const char* name : {"one.jpg", "two.jpg"}) {
    EXPECT_TRUE(fs::exists(trash + "/files/" + name)) << name;
    EXPECT_TRUE(fs::exists(trash + "/info/" + name + ".trashinfo")) << name;
  }
}

TEST_F(FileTasks, WhenTheDeletionIsOverAWindowLeavesItsGoneFolderForItsParent) {
  const std::string gone = Folder("gone");
  // A second window shows the very folder that is deleted, while the dialog belongs to the
  // fixture's own window. The change has to reach windows other than the one that started it.
  BrowserDocument* showing = Open(gone);
  DeleteConfirmed(NodeList{Node(gone)});
  EXPECT_FALSE(fs::exists(gone));
  ASSERT_TRUE(showing->GetLeaf());
  EXPECT_EQ(PathOf(showing->GetLeaf()), root) << "the window went to the folder's parent";
}

// The preview browser's actions, and rotate ------------------------------------------------------

/// Records the operators started modally, without progress dialogs, for
/// as long as it lives.
class RecordedStarts final : public FakeOperatorRunners {
public:
  // SetOperators answers the runners installed before, which the destructor puts back. The list of
  // operators is static and is emptied here for each new recorder.
  explicit RecordedStarts(PApplication& app) : fApp(app), fInstalled(app.Services().SetOperators(this)) {
    started.clear();
  }
  ~RecordedStarts() override { fApp.Services().SetOperators(fInstalled); }
  RecordedStarts(const RecordedStarts&) = delete;
  RecordedStarts& operator=(const RecordedStarts&) = delete;
  // Claims success without starting the operator. It therefore stays pending, and the test has to
  // take it off with RemovePendingOperator.
  bool RunModal(const KelvraCore::OperatorRef& op, void*) override {
    started.push_back(op);
    return true;
  }

  static inline std::vector<KelvraCore::OperatorRef> started;

private:
  PApplication& fApp;
  OperatorRunners* fInstalled;
};

TEST_F(FileTasks, ThePreviewBrowserRotatesItsItemThroughTheUndoableRotateTask) {
  RecordedStarts recorded(*process);
  std::vector<KelvraCore::OperatorRef>& started = RecordedStarts::started;
  GetPreviewItemActions().Rotate(Node(File("turn.jpg", 8)), -90);
  auto* rotate = dynamic_cast<RotateTask*>(GetUndoStack().LastUndo());
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(rotate->GetAngle(), -90);
  EXPECT_EQ(started.size(), 1u);
  // The task goes while the recording runners are still installed; the recorder restores the
  // former ones only at the end of the test.
  GetUndoStack().DeleteAllTasks();
  for (const KelvraCore::OperatorRef& op : started)
    RemovePendingOperator(op);
}

TEST_F(FileTasks, ThePreviewBrowserRatesAndLabelsItsItemThroughUndoableTasks) {
  // Notes what the tasks ask for and answers no operator, so no rating or label is written to the
  // file.
  struct Recording final : SystemServices {
    KelvraCore::OperatorRef MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& r,
                                                int32_t) override {
      ratings.push_back(r);
      return nullptr;
    }
    KelvraCore::OperatorRef MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& l) override {
      labels.push_back(l);
      return nullptr;
    }
    std::vector<std::vector<KelvraCore::RatingEntry>> ratings;
    std::vector<std::vector<KelvraCore::LabelEntry>> labels;
  } recording;
  // The object lives on this test's stack, so the former services have to be put back before the
  // test ends.
  SystemServices* own = process->Services().SetSystem(&recording);
  const KelvraCore::KelvraNodeRef node = Node(File("rated.jpg", 8));
  PreviewItemActions& actions = GetPreviewItemActions();
  Tarvo::CTaskStack& stack = GetUndoStack();
  actions.Rate(node, 255);
  ASSERT_EQ(recording.ratings.size(), 1u);
  ASSERT_EQ(recording.ratings[0].size(), 1u);
  // The command's 255 must not arrive as a rating of its own; the operator's entry carries -1 for
  // a reject.
  EXPECT_EQ(recording.ratings[0][0].rating, -1) << "255 is the reject";
  EXPECT_NE(dynamic_cast<SetRatingTask*>(stack.LastUndo()), nullptr) << "undoable";
  actions.Label(node, 2);
  ASSERT_EQ(recording.labels.size(), 1u);
  ASSERT_EQ(recording.labels[0].size(), 1u);
  EXPECT_NE(dynamic_cast<SetLabelTask*>(stack.LastUndo()), nullptr);
  actions.AdjustRating(node, 1);
  actions.ToggleRating(node);
  // Adjusting and toggling also end in a ratings operator: one call from Rate and one from each of
  // these make 3.
  EXPECT_EQ(recording.ratings.size(), 3u);
  EXPECT_NE(dynamic_cast<ToggleRatingTask*>(stack.LastUndo()), nullptr);
  // The stack is emptied before the former services return, so none of these tasks stays behind
  // for later tests.
  stack.DeleteAllTasks();
  process->Services().SetSystem(own);
}

TEST_F(FileTasks, ThePreviewBrowserOpensItsItemsThroughTheWindowTheUserWorkedInLast) {
  const std::string folder = Folder("opened");
  const std::string inner = Folder("opened/inner");
  BrowserDocument* document = Open(folder);
  BrowserWindow* window = document->GetWindow();
  // The preview has no window of its own to name; activating this one makes it the last active
  // window, which is where the folder then opens.
  window->DoActivate();
  ASSERT_EQ(BrowserWindow::GetLastActive(), window);
  // A folder opened from the preview is shown in the window, as its own
  // Open shows it.
  GetPreviewItemActions().Open({Node(inner)});
  // The opening is finished by queued events, so the leaf is read only after they have run.
  RunLeftEvents();
  ASSERT_TRUE(document->GetLeaf());
  EXPECT_EQ(document->GetLeaf(), Node(inner));
}

TEST_F(FileTasks, RotateUndoesByTheRestOfTheCircle) {
  RecordedStarts recorded(*process);
  std::vector<KelvraCore::OperatorRef>& started = RecordedStarts::started;
  const NodeList nodes{Node(File("turn.jpg", 8))};
  // The undo angle is (360 - angle) modulo 360: 90 gives 270, -90 gives 450 and so 90, 180 stays
  // 180, and 0 stays 0 instead of becoming 360.
  const struct {
    int32_t angle, undo;
  } cases[] = {{90, 270}, {-90, 90}, {180, 180}, {0, 0}};
  for (const auto& c : cases) {
    started.clear();
    // The task is used directly and never put on the stack, so Redo and Undo are called by hand;
    // each starts one operator, in that order.
    RotateTask task(recorded, nodes, c.angle, false);
    EXPECT_EQ(task.GetUndoAngle(), c.undo);
    task.Redo();
    task.Undo();
    ASSERT_EQ(started.size(), 2u);
    for (const KelvraCore::OperatorRef& op : started) {
      EXPECT_EQ(S(op->GetProgressMessage()), "Rotating files...");
      EXPECT_EQ(op->GetType(), KelvraCore::kOperatorTypeProgress);
      RemovePendingOperator(op);
    }
    const auto* redo = dynamic_cast<KelvraCore::RotateOperator*>(started[0].get());
    const auto* undo = dynamic_cast<KelvraCore::RotateOperator*>(started[1].get());
    ASSERT_TRUE(redo && undo);
    // The remainder in C++ keeps the sign, so 360 is added first: -90 becomes 270 on both sides
    // and compares equal however the operator keeps it.
    EXPECT_EQ((redo->GetAngle() + 360) % 360, (c.angle + 360) % 360);
    EXPECT_EQ(undo->GetAngle() % 360, c.undo) << c.angle;
  }
  CString name;
  EXPECT_TRUE(RotateTask(recorded, nodes, 90, false).TaskString(name));
  EXPECT_EQ(S(name), "Rotate");
  RotateTask(recorded, NodeList{}, 90, false).Redo(); // nothing to turn, nothing started
  // Still the two operators of the last case: the task without nodes added none.
  EXPECT_EQ(started.size(), 2u);
}

// Rename folder ------------------------------------------------------------------------------

class RenameFolder : public FileTasks {
protected:
  // Goes through the task stack, as the program does, so that the tests can undo the rename. The
  // stack takes the task over. On return the dialogs are gone, but the window may still be busy.
  void Rename(const std::string& path, const char* to) {
    const auto op = KelvraCore::RenameFolderOperator::Create(Node(path), KelvraCore::CallbackRef(), 0, false,
                                                             CString(), C(to));
    process->GetTaskStack()->Do(new RenameFolderTask(document->GetWindow(), op));
    WaitForDialogs();
  }
  /// The rename's end reaches the window as an event of its own, which
  /// may come after its dialog has closed: pumps until the window is idle.
  bool WaitIdle(BrowserWindow* window) {
    return PumpUntil([&] { return window->GetOperationState() == 0; });
  }
  static std::string Uri(const std::string& path) { return S(KelvraCore::MakeFileSystemUri(C(path))); }
  // Answers the recent folders by their URIs, in the application's order with the newest in front.
  std::vector<std::string> RecentPaths() {
    std::vector<std::string> out;
    for (const RecentFolderEntry& entry : process->GetRecentFolders())
      out.push_back(S(entry.uri));
    return out;
  }
};

TEST_F(RenameFolder, UndoRenamesBackAndTheRecentFoldersFollow) {
  const std::string before = Folder("before");
  Rename(before, "after");
  const std::string after = root + "/after";
  EXPECT_TRUE(fs::is_directory(after));
  EXPECT_FALSE(fs::exists(before));
  ASSERT_FALSE(RecentPaths().empty());
  EXPECT_EQ(RecentPaths().front(), Uri(after));
  // The window's state is examined only after this wait, since the checks below depend on the
  // event that ends the operation.
  EXPECT_TRUE(WaitIdle(document->GetWindow())) << "the window is not idle again within 20 s";
  BrowserNodeAdapter* adapter = document->GetWindow()->GetNodeAdapter();
  ASSERT_TRUE(document->GetWindow()->GetSpareNode());
  EXPECT_EQ(PathOf(document->GetWindow()->GetSpareNode()), after)
      << "the window keeps the renamed folder";
  // After a successful rename both marks are set; the test of the taken name expects both unset.
  EXPECT_TRUE(adapter->GetPostEditMessage());
  EXPECT_TRUE(adapter->GetNeedsSelectionNotify());

  process->GetTaskStack()->Undo();
  WaitForDialogs();
  EXPECT_TRUE(fs::is_directory(before));
  EXPECT_FALSE(fs::exists(after));
  const std::vector<std::string> recent = RecentPaths();
  EXPECT_EQ(recent.front(), Uri(before));
  // The undo must leave no entry for the name that no longer exists; only adding the old one in
  // front would leave a dead folder in the list.
  EXPECT_EQ(std::count(recent.begin(), recent.end(), Uri(after)), 0);
}

TEST_F(RenameFolder, ATakenNameIsReportedAndFailsTheTask) {
  const std::string folder = Folder("mine");
  // Exists only to occupy the name; the rename must leave both folders alone.
  Folder("taken");
  Rename(folder, "taken");
  EXPECT_EQ(Alerts(), (std::vector<std::string>{
                          "This folder cannot be renamed to \"taken\" because the name is already taken. "
                          "Please choose a different name."}));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(UndoCount(), 0u) << "kBrowser_TaskFailure cleared the stack";
  EXPECT_FALSE(document->GetWindow()->GetNodeAdapter()->GetPostEditMessage());
  EXPECT_FALSE(document->GetWindow()->GetNodeAdapter()->GetNeedsSelectionNotify());
}

TEST_F(RenameFolder, ABusyWindowRefusesTheRename) {
  const std::string folder = Folder("busy");
  // Marks the window as busy, as a running operation would. The rename's own attempt to begin then
  // fails, and its task gives up without a dialog.
  ASSERT_TRUE(document->GetWindow()->BeginOperation());
  Rename(folder, "free");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(CountOperationDialogs(), 0u);
  // Ends the operation begun by hand, so that the window is not torn down as busy.
  document->GetWindow()->EndOperation();
}

// A name typed in the Folders panel's tree renames the folder through the same task.
class FoldersListRename : public RenameFolder {
protected:
  void SetUp() override {
    RenameFolder::SetUp();
    if (!IsSkipped())
      InstallSidePanels();
  }
  void TearDown() override {
    // The documents go first, while the places model and panel makers used by their panels still
    // exist. The list is then cleared, so that no pointer to a deleted document remains in it.
    for (BrowserDocument* open : documents)
      delete open;
    documents.clear();
    PlacesModel::DeleteInstance();
    ForgetStandardPanelMakers();
    ClearFoldersCustomRoots();
    RenameFolder::TearDown();
  }
};

TEST_F(FoldersListRename, ANameTypedInTheTreeRunsTheFolderRenameTask) {
  const std::string before = Folder("typed");
  BrowserDocument* shown = Open(before);
  // The Folders list is looked up only after its tab has come to the front and the queued events
  // have run.
  BringTabToFront(shown, "foldersTab");
  RunLeftEvents();
  FoldersList* list = FindFoldersList(*shown->GetWindow());
  ASSERT_NE(list, nullptr);
  auto* row = dynamic_cast<FoldersNode*>(list->SelectedSlot());
  ASSERT_NE(row, nullptr) << "the tree selects the window's folder";
  ASSERT_EQ(S(row->GetNode()->GetFilePath()), before);
  list->OpenNameEditor(*row);
  ASSERT_NE(list->GetEditField(), nullptr);
  list->GetEditField()->SetString(C("typed again"), false, false);
  // Ends the editing with the text set above; from here on everything happens as for a name that
  // was typed.
  list->HandleSheetValue(Tarvo::CValueMessage(nullptr, Tarvo::CObjID(), 4));
  // Checked before the wait: the task is on the stack as soon as the name is accepted, not only
  // when the folder has been renamed.
  EXPECT_NE(dynamic_cast<RenameFolderTask*>(process->GetTaskStack()->LastUndo()), nullptr);
  WaitForDialogs();
  EXPECT_TRUE(fs::is_directory(root + "/typed again"));
  EXPECT_FALSE(fs::exists(before));
  EXPECT_TRUE(WaitIdle(shown->GetWindow())) << "the window is not idle again within 20 s";
}

// The content pane's file tasks run with their progress dialogs ------------------------------

TEST_F(FileTasks, ACopyTaskStartsItsOperatorUnderTheCopyDialogAndDoesNotWaitForIt) {
  // By default the scripted operator reports itself as running from Start on and never ends by
  // itself, so a task that waited for it would not return.
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  CopyTask task(document->GetServices(), document->GetWindow(), op, true);
  task.Do();
  EXPECT_EQ(op->starts.load(), 1);
  EXPECT_EQ(CountOperationDialogs(), 1u) << "the dialog follows the operator";
  EXPECT_EQ(op->GetProcessingStatus(), KelvraCore::kProcessingInProgress)
      << "the task returned while the operator runs";
  // Only this report ends the operator; without it the dialog would stay and WaitForDialogs would
  // run into its limit.
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  WaitForDialogs();
}

TEST_F(FileTasks, WithoutTheRunnerAFileTaskRunsItsOperatorToItsEnd) {
  // Takes the service away that would show the progress dialog; the task then has to run the
  // operator itself.
  FileTaskServices* const installed = process->Services().SetFileTasks(nullptr);
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  op->startsRunning = false;
  // The scripted operator has no thread of its own, so it must reach its final statuses within
  // Start for the task to see it end.
  op->completesOnStart = true;
  DeleteTask task(document->GetServices(), document->GetWindow(), op);
  task.Do();
  EXPECT_EQ(op->starts.load(), 1);
  EXPECT_EQ(CountOperationDialogs(), 0u);
  // Put back by hand, so that the fixture tears down with the services it installed.
  process->Services().SetFileTasks(installed);
}

} // namespace
} // namespace KelvraUI
