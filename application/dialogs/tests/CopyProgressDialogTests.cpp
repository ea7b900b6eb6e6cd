//===- application/dialogs/tests/CopyProgressDialogTests.cpp --------------===//
//
// The copy and move progress dialog over scripted operators and one real
// copy: when it opens, its conflict prompts and what their answers leave
// of the undo stack, the display modes, the fatal error texts and its one
// close request.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "application/dialogs/PCopyProgressDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "common/ZFileSpec.h"
#include "core/fileops/MoveCopyOperator.h"
#include "framework/controls/CProgressBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {
namespace {

using namespace testing;

class CopyDialog : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(Folder("shown"));
    PushTask();
  }
  PCopyProgressDialog* Watch(const ScriptedRef& op) {
    PCopyProgressDialog* dialog = MakeCopyProgressDialog(C("Copying"), document);
    op->SetCallback(dialog->GetCallback());
    dialog->SetOperator(op);
    return dialog;
  }
  /// Completes the operation and lets the application delete the dialog.
  void Finish(const ScriptedRef& op, int32_t operation = KelvraCore::kOperationSucceeded) {
    Report(op, operation, KelvraCore::kProcessingCompleted);
    Pump();
    EXPECT_EQ(CountOperationDialogs(), 0u);
  }
  BrowserDocument* document = nullptr;
};

TEST_F(CopyDialog, OpensAtTheFirstReportAfterOneSecondAndClosesOnce) {
  Tarvo::CManualClock clock;
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  PCopyProgressDialog* dialog = Watch(op);
  clock.Advance(Tarvo::CSystemTime(0.9));
  ReportProgress(op, 0.2);
  EXPECT_FALSE(dialog->IsOpen());
  clock.Advance(Tarvo::CSystemTime(0.1));
  ReportProgress(op, 0.25);
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_DOUBLE_EQ(dialog->GetProgressBar()->Progress(), 0.25);
  EXPECT_EQ(S(dialog->GetCancelButton()->Title()), "Stop");
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Finish(op);
  EXPECT_EQ(UndoCount(), 1u) << "nothing replaced: the undo stays";
}

// A copy of more than 25 items raises the large-operation notice first;
// the window then opens at once, not after its second.
TEST_F(CopyDialog, TheLargeOperationNoticeOpensTheWindowAtOnce) {
  Tarvo::CManualClock clock;
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  PCopyProgressDialog* dialog = Watch(op);
  ReportConflict(op, 22, "", "", 0, 26);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(ScriptedAlerts::shown.empty());
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{22, 3, 1}}));
  Finish(op);
}

TEST_F(CopyDialog, AnOperatorAlreadyCompletePostsOneCloseAndNeverOpens) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  op->SetOperationStatus(KelvraCore::kOperationSucceeded);
  op->SetProcessingStatus(KelvraCore::kProcessingCompleted);
  PCopyProgressDialog* dialog = Watch(op);
  EXPECT_TRUE(dialog->ClosePosted());
  Finish(op);
}

TEST_F(CopyDialog, TheAnswersDecideWhetherTheUndoSurvives) {
  const Tarvo::CObjID yes = Tarvo::kAlert_Yes.ID(), no = Tarvo::kAlert_No.ID(),
                      all = Tarvo::kAlert_All.ID(), cancel = Tarvo::kAlert_Cancel.ID();
  const struct {
    uint32_t total;
    Tarvo::CObjID answer;
    int32_t resolution; // 0: none, the operator stopped
    bool undoKept;
  } cases[] = {
      {1, yes, 4, true},  {1, no, 3, false}, {3, all, 3, false},
      {3, no, 1, true},   {1, cancel, 0, false}, {3, cancel, 0, false},
  };
  for (const auto& c : cases) {
    if (UndoCount() == 0)
      PushTask();
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    Watch(op);
    ScriptedAlerts::shown.clear();
    ScriptedAlerts::answers = {{c.answer, false}};
    ReportConflict(op, 5, "/a/x.jpg", "/b/dst/x.jpg", 0, c.total);
    ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
    EXPECT_EQ(S(ScriptedAlerts::shown[0].message),
              "An item with the name \"x.jpg\" already exists in \"dst\".");
    EXPECT_EQ(ScriptedAlerts::shown[0].style, c.total > 1 ? 9 : 3);
    if (c.resolution == 0) {
      EXPECT_TRUE(op->resolutions.empty());
      EXPECT_EQ(op->stops, 1);
      Finish(op, KelvraCore::kOperationCancelled);
    } else {
      EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{5, c.resolution, 1}}));
      Finish(op);
    }
    Pump(); // the window's answer to a task failure
    EXPECT_EQ(UndoCount(), c.undoKept ? 1u : 0u) << c.total << " " << c.resolution;
  }
}

TEST_F(CopyDialog, OutsideModeAllConflictsReplaceForAllAndTheUndoGoes) {
  for (const int32_t mode : {1, 2}) {
    PushTask();
    process->SetDisplayDialogs(mode);
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    PCopyProgressDialog* dialog = Watch(op);
    ReportConflict(op, 4, "/a/x", "/b/x", 0, 4);
    ReportError(op, 9, "/a/x");
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(ScriptedAlerts::shown.empty());
    EXPECT_EQ(AlertCount(), 0u);
    EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 3, 2}}));
    Finish(op);
    Pump();
    EXPECT_EQ(UndoCount(), 0u) << mode;
  }
}

TEST_F(CopyDialog, FatalErrorsNameTheItemInTheOperationsWords) {
  const struct {
    int32_t purpose, type;
    const char* shown;
  } cases[] = {
      {KelvraCore::kPurposeCopy, 9, "Cannot copy \"gone.jpg\". The item is no longer available."},
      {KelvraCore::kPurposeMove, 9, "Cannot move \"gone.jpg\". The item is no longer available."},
      {KelvraCore::kPurposeMove, 8, "Cannot move \"gone.jpg\". The item cannot be moved into itself."},
      {KelvraCore::kPurposeCopy, 13, "An error has occurred during the copy operation. Some files may not have been processed."},
      {KelvraCore::kPurposeCopy, 11, nullptr},
      {KelvraCore::kPurposeOther, 9, nullptr},
  };
  for (const auto& c : cases) {
    alerts.Clear();
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, c.purpose);
    Watch(op);
    ReportError(op, c.type, "/a/gone.jpg");
    EXPECT_EQ(Alerts(), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{})
        << c.purpose << " " << c.type;
    EXPECT_TRUE(op->resolutions.empty());
    Finish(op);
  }
}

TEST_F(CopyDialog, ACompletionThatLeavesTheOperationIncompleteStillCloses) {
  // A declined confirmation ends a run incomplete.
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  Watch(op);
  Finish(op, KelvraCore::kOperationIncomplete);
}

TEST_F(CopyDialog, AMoveConflictWithANavigationNodeShowsThatNodeFirst) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeMove);
  PCopyProgressDialog* dialog = Watch(op);
  const std::string there = Folder("there");
  dialog->SetNavigationNode(Node(there));
  ReportConflict(op, 20, "", "", 0, 2);
  EXPECT_EQ(LeafPath(document), there);
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{20, 4, 2}}));
  Finish(op);
}

TEST_F(CopyDialog, ARealCopyAsksAboutTheExistingItemAndReplacesIt) {
  const std::string source = Folder("source");
  const std::string target = Folder("target");
  std::ofstream(source + "/a.txt") << "new";
  std::ofstream(target + "/a.txt") << "old";
  const auto op = KelvraCore::MoveCopyOperator::Create(
      ZFileSpec(C(target)), NodeList{Node(source + "/a.txt")}, KelvraCore::CallbackRef(), 0, false,
      C("Copying"), {}, KelvraCore::kPurposeCopy);
  op->SetType(KelvraCore::kOperatorTypeProgressBackground);
  PCopyProgressDialog* dialog = MakeCopyProgressDialog(C("Copying"), document);
  op->SetCallback(dialog->GetCallback());
  op->Start();
  dialog->SetOperator(op);
  ScriptedAlerts::answers = {{Tarvo::kAlert_No.ID(), false}}; // "Replace" on the last item
  for (int i = 0; i < 20000 && CountOperationDialogs() > 0; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(CountOperationDialogs(), 0u);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_EQ(ScriptedAlerts::shown[0].style, 3);
  std::ifstream in(target + "/a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  Pump();
  EXPECT_EQ(UndoCount(), 0u) << "a replaced item cannot come back";
}

/// Hands each report of the operator's thread on to the dialog, then holds
/// that thread until the test lets it go one report further (or for good),
/// so a real copy moves only as far as the test says. Reports from the
/// main thread pass straight through.
class HeldReports : public KelvraCore::Callback {
public:
  explicit HeldReports(KelvraCore::CallbackRef inner)
      : fInner(std::move(inner)), fMain(std::this_thread::get_id()) {}
  void Invoke(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice) override {
    fInner->Invoke(noticeClass, value, notice);
    if (std::this_thread::get_id() == fMain)
      return;
    std::unique_lock<std::mutex> hold(fLock);
    ++fReports;
    fHeld = true;
    fChanged.notify_all();
    fChanged.wait(hold, [&] { return fFree || fSteps > 0; });
    if (!fFree)
      --fSteps;
    fHeld = false;
  }
  /// Whether the operator's thread waits in its report number `count`.
  bool HeldAt(int count) {
    std::lock_guard<std::mutex> hold(fLock);
    return fHeld && fReports >= count;
  }
  /// Lets the held thread go on to its next report and waits until it is
  /// held there.
  void Step() {
    std::unique_lock<std::mutex> hold(fLock);
    const int next = fReports + 1;
    ++fSteps;
    fChanged.notify_all();
    fChanged.wait(hold, [&] { return fHeld && fReports >= next; });
  }
  void Free() {
    std::lock_guard<std::mutex> hold(fLock);
    fFree = true;
    fChanged.notify_all();
  }

private:
  KelvraCore::CallbackRef fInner;
  std::thread::id fMain;
  std::mutex fLock;
  std::condition_variable fChanged;
  int fReports = 0;
  int fSteps = 0;
  bool fHeld = false;
  bool fFree = false;
};

// Fewer than 26 items raise no large-operation notice, so the window waits
// for its second, then shows a moving bar; Stop leaves only whole copies
// under the target. The operator reports a file's progress once half a
// second has passed since its last report.
TEST_F(CopyDialog, ARealCopyOpensAfterItsSecondWithAMovingBarAndStopLeavesOnlyWholeCopies) {
  namespace fs = std::filesystem;
  Tarvo::CManualClock clock;
  const std::string source = Folder("photos");
  const std::string target = Folder("target");
  const std::string block(1024 * 1024, 'k');
  const int files = 25;
  NodeList items;
  for (int i = 0; i < files; ++i) {
    const std::string path = source + "/photo-" + std::to_string(i) + ".jpg";
    std::ofstream(path) << block;
    items.push_back(Node(path));
  }
  const auto op = KelvraCore::MoveCopyOperator::Create(ZFileSpec(C(target)), items, KelvraCore::CallbackRef(),
                                                       0, false, C("Copying"), {}, KelvraCore::kPurposeCopy);
  op->SetType(KelvraCore::kOperatorTypeProgressBackground);
  PCopyProgressDialog* dialog = MakeCopyProgressDialog(C("Copying"), document);
  const auto held = boost::make_shared<HeldReports>(dialog->GetCallback());
  op->SetCallback(held);
  op->Start();
  // Half a second and more passes before each file's end: the first file
  // done reports.
  while (!held->HeldAt(1) && op->GetProcessingStatus() != KelvraCore::kProcessingCompleted) {
    clock.Advance(Tarvo::CSystemTime(0.6));
    std::this_thread::yield();
  }
  ASSERT_TRUE(held->HeldAt(1)) << "the copy ended before its first report";
  dialog->SetOperator(op);
  const auto nextReport = [&] {
    clock.Advance(Tarvo::CSystemTime(0.6));
    held->Step();
    Pump();
  };
  Pump();
  EXPECT_FALSE(dialog->IsOpen());
  nextReport();
  EXPECT_FALSE(dialog->IsOpen()) << "0.6 s after it began";
  nextReport();
  ASSERT_TRUE(dialog->IsOpen()) << "1.2 s after it began";
  EXPECT_TRUE(ScriptedAlerts::shown.empty());
  const double first = dialog->GetProgressBar()->Progress();
  EXPECT_GT(first, 0.0);
  // A file reports once its data is written and again at its end.
  nextReport();
  nextReport();
  const double later = dialog->GetProgressBar()->Progress();
  EXPECT_GT(later, first) << "the bar moves";
  EXPECT_LT(later, 1.0);

  dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_DefaultCancel.ID()));
  held->Free();
  while (CountOperationDialogs() > 0) {
    Pump();
    std::this_thread::yield();
  }
  EXPECT_EQ(op->GetOperationStatus(), KelvraCore::kOperationCancelled);
  int whole = 0;
  std::vector<std::string> other;
  for (const auto& entry : fs::directory_iterator(target)) {
    const fs::path& path = entry.path();
    if (path.filename().string().rfind("photo-", 0) == 0 && path.extension() == ".jpg" &&
        fs::is_regular_file(path) && fs::file_size(path) == block.size())
      ++whole;
    else
      other.push_back(path.string());
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, files) << "Stop ended the copy early";
  EXPECT_EQ(other, std::vector<std::string>{}) << "nothing half-written";
  EXPECT_EQ(std::distance(fs::directory_iterator(source), fs::directory_iterator()), files);
}

} // namespace
} // namespace KelvraUI
