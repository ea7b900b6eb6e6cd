//===- application/dialogs/tests/ProgressDialogTests.cpp ------------------===//
//
// StartOperator's runners and the operator progress dialog: when the
// window opens, what it shows, the conflict questions and their answers,
// the display modes, errors, and the one deletion of each dialog and runner.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/ShellLibraries.h"
#include "core/nodes/Callback.h"
#include "framework/controls/CProgressBar.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {
namespace {

using namespace testing;
using KelvraCore::OperatorRef;

// StartOperator puts an operator on the pending list and gives it a runner. Modal runners wait for
// the main thread's events, which Pump delivers, while background runners start without it.
class Runners : public DialogTest {
protected:
  /// Runs the main thread's events until the runners have ended.
  void WaitForRunners(const OperatorRef& op) {
    // Goes on after the last runner has ended until the event queue is empty too, because dialogs
    // leave by posted events. The limit of 20000 turns of at least 1 ms makes a stuck runner a
    // failed test after some 20 seconds, not an endless one.
    for (int i = 0; i < 20000 && (HasPendingOperators() || process->NextProcessEvent() != nullptr); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(HasPendingOperators()) << op.get();
  }
};

// The pending list is what refuses a second start: the operator is on it from the call until its
// runner has ended. Starting is only posted here, so starts stays 0 until Pump.
TEST_F(Runners, AnOperatorIsRefusedWhenNullOrAlreadyPending) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeModal);
  EXPECT_FALSE(StartOperator(GetOperatorRunners(), OperatorRef(), nullptr));
  EXPECT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr));
  EXPECT_FALSE(StartOperator(GetOperatorRunners(), op, nullptr)) << "posted, not run yet";
  EXPECT_EQ(op->starts, 0);
  Pump();
  EXPECT_EQ(op->starts, 1);
  EXPECT_FALSE(HasPendingOperators());
  EXPECT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr))
      << "once off the list it may run again";
  Pump();
  EXPECT_EQ(op->starts, 2);
}

TEST_F(Runners, TheWaitCallbackRunsTheAskedLibraryStartsOnTheMainThreadAndGoesWithTheCore) {
  const KelvraCore::CallbackRef callback = GetWaitCallback();
  ASSERT_TRUE(callback);
  EXPECT_EQ(GetWaitCallback(), callback) << "one shared callback";
  constexpr int32_t kMovieLayerCheck = 12;
  NoteDeferredLibraryStart(kMovieLayerCheck);
  // Joined at once, so the call from the other thread is over before the pending start is checked.
  std::thread([&] { callback->Invoke(0, 0, KelvraCore::NoticeRef()); }).join();
  EXPECT_TRUE(IsDeferredLibraryStartPending(kMovieLayerCheck)) << "another thread runs nothing";
  // The same call from the main thread does run the start.
  callback->Invoke(0, 0, KelvraCore::NoticeRef());
  EXPECT_FALSE(IsDeferredLibraryStartPending(kMovieLayerCheck));

  // The core's start adds the callback to the core's; its stop lets the
  // callback go.
  GetDialogServices().CoreStarted();
  EXPECT_EQ(GetWaitCallback(), callback);
  GetDialogServices().CoreStopped();
  // The local reference keeps the old callback alive, so a new one cannot come to lie at the same
  // address and pass for it.
  EXPECT_NE(GetWaitCallback(), callback);
}

TEST_F(Runners, ABackgroundRunnerPollsUntilCompletionThenGoes) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeBackground);
  ASSERT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr));
  // The operator runs until the test completes it.
  for (int i = 0; i < 5000 && op->starts == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // No events were pumped up to here, so the runner has started the operator away from the main
  // thread.
  EXPECT_EQ(op->starts, 1);
  // Start has returned, yet the runner stays on the list until the processing status says
  // completed.
  EXPECT_TRUE(HasPendingOperators());
  op->SetProcessingStatus(KelvraCore::kProcessingCompleted);
  WaitForRunners(op);
  // Only the test's own reference is left.
  EXPECT_EQ(op.use_count(), 1) << "the runner let its operator go";
}

// Covers both ways to fail: Start throws, or it returns with the operator still not started.
// Either way the runner itself must set failed and completed, or the dialog would wait for an end
// that never comes.
TEST_F(Runners, ARunnerWhoseOperatorCannotStartEndsAndClosesItsDialog) {
  for (const bool throws : {true, false}) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    op->throwOnStart = throws;
    op->startsRunning = false; // never leaves "not started"
    ASSERT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr));
    // The dialog is already there when StartOperator returns, before any event has run.
    EXPECT_EQ(CountOperationDialogs(), 1u);
    WaitForRunners(op);
    EXPECT_EQ(op->GetOperationStatus(), KelvraCore::kOperationFailed) << throws;
    EXPECT_EQ(op->GetProcessingStatus(), KelvraCore::kProcessingCompleted);
    EXPECT_EQ(CountOperationDialogs(), 0u) << "the dialog heard and asked to go";
  }
}

TEST_F(Runners, AModalRunnerTellsItsDialogFirstAndStartsInAModalScope) {
  // Records the state at the moment of Start, because the modal scope is over again by the time
  // Pump returns.
  struct Watching : ScriptedOperator {
    Watching() : ScriptedOperator(KelvraCore::kOperatorTypeProgress) {}
    void Start() override {
      modal = IsInAppModalUI();
      sawCallback = bool(GetCallback());
      ScriptedOperator::Start();
    }
    bool modal = false, sawCallback = false;
  };
  const auto op = boost::make_shared<Watching>();
  ASSERT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr));
  EXPECT_EQ(CountOperationDialogs(), 1u);
  Pump();
  EXPECT_TRUE(op->modal);
  EXPECT_TRUE(op->sawCallback);
  // Unlike a background runner, a modal one leaves the list as soon as Start returns, although the
  // operator has not reported its end. The dialog stays until that report.
  EXPECT_FALSE(HasPendingOperators());
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
  EXPECT_EQ(CountOperationDialogs(), 0u);
}

// The application closes between the posting of the runner and its turn. The posted event still
// runs, but it must not start the operator, only clear the list.
TEST_F(Runners, AModalRunnerOfAClosedApplicationOnlyTakesItsOperatorOff) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeModal);
  ASSERT_TRUE(StartOperator(GetOperatorRunners(), op, nullptr));
  process->Close();
  ASSERT_TRUE(process->IsClosed());
  Pump();
  EXPECT_EQ(op->starts, 0);
  EXPECT_FALSE(HasPendingOperators());
}

TEST(OperatorTask, IsDoneFollowsTheOperatorAndSkipsOnlyConflicts) {
  // Fills in only what the base leaves abstract, so the tests below meet OperatorTask's own IsDone
  // and SkipConflicts.
  struct Task : OperatorTask {
    using OperatorTask::OperatorTask;
    void DoUndo() override {}
    void DoRedo() override {}
  };
  const auto op = boost::make_shared<ScriptedOperator>(1);
  const struct {
    int32_t processing;
    bool done;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {0, true}};
  // Processing states 1 to 3 count as under way; 4 and also 0 count as done.
  for (const auto& c : cases) {
    op->SetProcessingStatus(c.processing);
    Task task(true, op);
    EXPECT_EQ(task.IsDone(), c.done) << c.processing;
    EXPECT_EQ(task.NotDone(), !c.done);
  }
  // Without an operator the first constructor argument decides: true is done, false is not.
  EXPECT_TRUE(Task(true, OperatorRef()).IsDone());
  EXPECT_FALSE(Task(false, OperatorRef()).IsDone());

  Task task(true, op);
  op->SetOperationStatus(KelvraCore::kOperationIncomplete);
  // Outside a conflict there is nothing to skip: the call returns false and sends the operator no
  // answer.
  EXPECT_FALSE(task.SkipConflicts());
  EXPECT_TRUE(op->resolutions.empty());
  KelvraCore::OperatorConflictInfo info;
  info.conflictType = 5;
  op->SetConflictInfo(info);
  op->SetOperationStatus(KelvraCore::kOperationInConflict);
  EXPECT_TRUE(task.SkipConflicts());
  // Conflict type 5 is answered with 1, skip, and scope 2, for all that follow.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{5, 1, 2}}));
}

// The progress dialog -------------------------------------------------------------------------

class Progress : public DialogTest {
protected:
  /// A type 4 operator watched by a dialog made as StartOperator makes it.
  ProgressDialog* Watch(const ScriptedRef& op) {
    // The dialog deletes itself through a posted event once its operator is over. The returned
    // pointer must not be used after the Pump that follows the end.
    ProgressDialog* dialog = MakeProgressDialog(C("Working"), nullptr, KelvraCore::CallbackRef(), false);
    op->SetCallback(dialog->GetCallback());
    dialog->SetOperator(op);
    return dialog;
  }
};

TEST_F(Progress, AnOperatorAlreadyOverPostsOneDeletionAndNeverOpens) {
  for (const int32_t operation : {KelvraCore::kOperationSucceeded, KelvraCore::kOperationInError}) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    op->SetOperationStatus(operation);
    // Success comes with a completed processing status, an error with 2, which is not complete.
    // The error status alone must be enough to count as over.
    op->SetProcessingStatus(operation == KelvraCore::kOperationInError ? 2 : 4);
    ProgressDialog* dialog = Watch(op);
    EXPECT_TRUE(dialog->DeletionPosted());
    EXPECT_FALSE(dialog->IsOpen());
    // The deletion is already posted at this point; one more completion must not post a second.
    Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
    Pump();
    EXPECT_EQ(CountOperationDialogs(), 0u);
  }
}

TEST_F(Progress, TheWindowOpensForProgressThreeSecondsAfterTheStart) {
  // Made before the dialog, so that the dialog's start is taken from this clock and the test
  // decides when three seconds have passed.
  Tarvo::CManualClock clock;
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  ProgressDialog* dialog = Watch(op);
  clock.Advance(Tarvo::CSystemTime(2.9));
  ReportProgress(op, 0.4);
  EXPECT_FALSE(dialog->IsOpen()) << "an operation under 3 s shows nothing";
  // 2.9 + 0.1 reaches the limit exactly, and that is enough for the next report to open the
  // window.
  clock.Advance(Tarvo::CSystemTime(0.1));
  op->SetProgressMessage(C("Rotating 3 files"));
  const struct {
    double reported;
    double shown;
  } cases[] = {{1.0, 0.01}, {50.0, 0.5}, {0.5, 0.5}, {100.0, 1.0}};
  // Operators report either fractions or percentages. A value of 1.0 is read as one percent and
  // shown as 0.01, 50.0 becomes 0.5, and 0.5 is taken as a fraction and stays as it is.
  for (const auto& c : cases) {
    ReportProgress(op, c.reported);
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_DOUBLE_EQ(dialog->GetProgressBar()->Progress(), c.shown) << c.reported;
  }
  EXPECT_EQ(S(dialog->Message()), "Rotating 3 files");
  // Two completions, one deletion.
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  EXPECT_EQ(process->NextProcessEvent() != nullptr, true);
  Pump();
  EXPECT_EQ(CountOperationDialogs(), 0u);
}

// The rotate task's operator runs without dialogs: its window never opens
// and its conflicts are replaced for all without a question.
TEST_F(Progress, AnOperatorThatSuppressesItsInterfaceNeverOpensTheWindow) {
  Tarvo::CManualClock clock;
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgress, KelvraCore::kPurposeSetXmp);
  op->SetUISuppressed(true);
  ProgressDialog* dialog = Watch(op);
  // Well past the three-second delay, so it is the suppressed interface alone that keeps the
  // window closed.
  clock.Advance(Tarvo::CSystemTime(5.0));
  ReportProgress(op, 40.0);
  EXPECT_FALSE(dialog->IsOpen());
  ReportConflict(op, 5, "/a/b.jpg", "/c/b.jpg", 0, 3);
  EXPECT_TRUE(ScriptedAlerts::shown.empty());
  // Answered without a question: 3 is replace and 2 makes it hold for all.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{5, 3, 2}}));
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
  EXPECT_EQ(CountOperationDialogs(), 0u);
}

// A rating's or a label's write runs without dialogs of its own, but a
// file it could not write (locked, gone, refused, without XMP) is named to
// the user, once for each kind; the files after it with the same problem
// are left as they are.
TEST_F(Progress, AMetadataWriteWithoutDialogsStillNamesTheFilesItCouldNotWrite) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeSetXmp);
  op->SetUISuppressed(true);
  op->conflictMessage = C("The file \"^0\" is read-only.");
  Watch(op);
  ScriptedAlerts::shown.clear();
  ReportConflict(op, 4, "/a/locked.jpg", "", 0, 3);
  // The same type again: no second alert, but the operator still gets its answer.
  ReportConflict(op, 4, "/a/locked2.jpg", "", 1, 3);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  // The placeholder takes the file's name without its folder.
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message), "The file \"locked.jpg\" is read-only.");
  op->conflictMessage = C("There was an error writing metadata to \"^0\" ");
  // Another type of conflict, so the user is told once more.
  ReportConflict(op, 12, "/a/busy.jpg", "", 2, 3);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 2u);
  EXPECT_EQ(S(ScriptedAlerts::shown[1].message), "There was an error writing metadata to \"busy.jpg\" ");
  // Each file is answered with skip for all, whether or not an alert was shown for it.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 1, 2}, {4, 1, 2}, {12, 1, 2}}));
}

TEST_F(Progress, ConflictPromptsOfferWhatTheRemainingItemsAllow) {
  const Tarvo::CObjID yes = Tarvo::kAlert_Yes.ID(), no = Tarvo::kAlert_No.ID(),
               all = Tarvo::kAlert_All.ID(), cancel = Tarvo::kAlert_Cancel.ID();
  // What counts is total minus processed: with one item left the alert has three buttons and no
  // check box, with more it adds Skip and the box. So {1, 3} still asks the long question. "No"
  // means Replace in the short form but Skip in the long one, where "All" is Replace. In the
  // answers 4 is auto resolve, 3 replace and 1 skip; the last number is 2 when the box was ticked,
  // otherwise 1.
  const struct {
    uint32_t processed, total;
    MessageAlertAnswer answer;
    std::vector<std::array<int32_t, 3>> resolved;
    int stops;
  } cases[] = {
      {0, 1, {yes, false}, {{5, 4, 1}}, 0},  // last item: Auto Resolve
      {0, 1, {no, false}, {{5, 3, 1}}, 0},   // last item: Replace
      {0, 1, {cancel, false}, {}, 1},        // Cancel stops
      {0, 3, {yes, true}, {{5, 4, 2}}, 0},   // more: Auto Resolve for all
      {0, 3, {all, false}, {{5, 3, 1}}, 0},  // more: Replace
      {1, 3, {no, true}, {{5, 1, 2}}, 0},    // more: Skip all
      {0, 3, {cancel, true}, {}, 1},
  };
  for (const auto& c : cases) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    op->conflictMessage = C("An item with the name \"^0\" already exists in \"^1\".");
    Watch(op);
    ScriptedAlerts::shown.clear();
    // Set before the conflict is reported, because the question is asked and answered within that
    // call.
    ScriptedAlerts::answers = {c.answer};
    ReportConflict(op, 5, "/a/src/x.jpg", "/a/dst/x.jpg", c.processed, c.total);
    ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
    const MessageAlertSpec& spec = ScriptedAlerts::shown[0];
    // ^0 takes the source's file name and ^1 the name of the folder that holds the target, here
    // "dst" from /a/dst/x.jpg.
    EXPECT_EQ(S(spec.message), "An item with the name \"x.jpg\" already exists in \"dst\".");
    if (c.total - c.processed > 1) {
      EXPECT_EQ(spec.style, 9);
      EXPECT_TRUE(spec.showCheckBox);
      EXPECT_EQ(S(CString(spec.checkBoxLabel).ConvertZString()), "Apply to all?");
      EXPECT_EQ(ScriptedAlerts::Labels(spec),
                (std::vector<std::string>{"Auto Resolve", "Cancel", "Replace", "Skip"}));
    } else {
      EXPECT_EQ(spec.style, 3);
      EXPECT_FALSE(spec.showCheckBox);
      EXPECT_EQ(ScriptedAlerts::Labels(spec),
                (std::vector<std::string>{"Auto Resolve", "Cancel", "Replace"}));
    }
    EXPECT_EQ(op->resolutions, c.resolved);
    // Cancel stops the operator and sends no answer, even with the box ticked.
    EXPECT_EQ(op->stops, c.stops);
  }
}

TEST_F(Progress, OutsideDialogModeAllNothingShowsAndConflictsAreReplacedForAll) {
  for (const int32_t mode : {1, 2}) {
    // Set before the dialog is made, and tried with both modes that keep dialogs away.
    process->SetDisplayDialogs(mode);
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
    ProgressDialog* dialog = Watch(op);
    EXPECT_FALSE(dialog->ShowsUI());
    ReportConflict(op, 4, "/a/x", "/b/x", 0, 5);
    ReportError(op, 9, "/a/x");
    // The conflict is settled with replace for all; the error adds no answer and no alert.
    EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 3, 2}}));
    EXPECT_TRUE(ScriptedAlerts::shown.empty());
    EXPECT_EQ(AlertCount(), 0u);
    EXPECT_FALSE(dialog->IsOpen());
  }
}

TEST_F(Progress, DeletionsAreConfirmedOnceTheKeyIsSet) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  op->conflictMessage = C("Move \"^0\" to the Trash?");
  Watch(op);
  // The ticked box together with Yes is what stores the user's choice for the next deletion.
  ScriptedAlerts::answers = {{Tarvo::kAlert_Yes.ID(), true}};
  ReportConflict(op, 16, "/a/locked.jpg", "", 0, 1);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message), "Move \"locked.jpg\" to the Trash?");
  EXPECT_TRUE(ScriptedAlerts::shown[0].showCheckBox) << "a don't-show-again question";
  ReportConflict(op, 16, "/a/other.jpg", "", 0, 1);
  EXPECT_EQ(ScriptedAlerts::shown.size(), 1u) << "DNSADeleteOneOrMoreFiles answers";
  // Both answers keep scope 1: here the ticked box means "do not ask again", not "apply to all",
  // so each later item is still answered one by one.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{16, 3, 1}, {16, 3, 1}}));
}

TEST_F(Progress, ErrorsShowTheOperatorsTextWithTheItemsName) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  op->conflictMessage = C("\"^0\" is no longer available.");
  Watch(op);
  ReportError(op, 9, "/a/gone.jpg");
  ReportError(op, 11, "/a/gone.jpg");
  // Two reports lead to a single alert. Errors are only told to the user, so no answer goes back
  // to the operator.
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"\"gone.jpg\" is no longer available."}));
  EXPECT_TRUE(op->resolutions.empty());
}

TEST_F(Progress, StopStopsTheOperatorOnlyOnceOneIsSet) {
  ProgressDialog* dialog = MakeProgressDialog(C("Working"), nullptr, KelvraCore::CallbackRef(), false);
  // With no operator set the command still counts as handled, and the press is remembered in the
  // dialog.
  EXPECT_TRUE(dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_DefaultCancel.ID())));
  EXPECT_TRUE(dialog->StopPressed());
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  op->SetCallback(dialog->GetCallback());
  dialog->SetOperator(op);
  EXPECT_TRUE(dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_CloseBox.ID())));
  // Two presses, yet the operator is stopped exactly once. The close box works as the cancel
  // button does.
  EXPECT_EQ(op->stops, 1);
}

TEST_F(Progress, ReportsAfterTheDialogIsGoneAreDropped) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  Watch(op);
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
  ASSERT_EQ(CountOperationDialogs(), 0u);
  // The operator still holds the callback it got from the deleted dialog, so a late report has to
  // end there without reaching the dialog. The thread is joined before Pump, so anything it posted
  // would be delivered there.
  std::thread reporter([&] { ReportProgress(op, 0.5); });
  reporter.join();
  Pump(); // nothing to deliver to
  EXPECT_EQ(CountOperationDialogs(), 0u);
}

} // namespace
} // namespace KelvraUI
