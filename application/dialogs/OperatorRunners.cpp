//===- application/dialogs/OperatorRunners.cpp ----------------------------===//
#include "application/dialogs/OperatorRunners.h"

#include <vector>

#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/nodes/Callback.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/services/Operator.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/SystemProbes.h"

namespace KelvraUI {

namespace {

// Runs a core operator either on a worker thread or as a process event, and connects it with its
// progress dialog. MakeDialog first gives the operator the dialog's callback, a runner then starts
// the operator, and SetOperator tells the dialog which operator it watches. The runners share the
// pending-operator list and take their operator off it when they are through, except when a modal
// Start throws. OperatorTask and IsMetadataOperatorInConflict read operator status for callers,
// and the wait callback lives in one shared slot from its first use until it is removed.
constexpr double kPollSeconds = 0.02;
constexpr signed char kRunnerDeletionPriority = -50;

// False means that there is no process object and nothing was queued; true means only that the
// event is posted, not that the operator has started. The void pointer must come from a
// ProgressDialog*, as MakeDialog returns it, for the cast back to be valid.
bool RunModalOperator(const OperatorRef& op, void* dialog) {
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  if (process == nullptr)
    return false;
  process->PostProcessEvent(new ModalOperator(op, static_cast<ProgressDialog*>(dialog)));
  return true;
}

bool RunBackgroundOperator(const OperatorRef& op) {
  auto* runner = new BackgroundOperator(op);
  try {
    runner->Start(0);
  } catch (...) {
    // The thread did not start, so Run will never post the deletion request and the runner must be
    // deleted here. After a successful Start it must not be touched here, since Run asks for its
    // deletion.
    delete runner;
    return false;
  }
  return true;
}

void* MakeDialog(const OperatorRef& op, void*) {
  ProgressDialog* dialog =
      MakeProgressDialog(op->GetProgressMessage(), CurrentBrowserDocument(), KelvraCore::CallbackRef(), false);
  // The callback is set before the operator is handed to a runner, so that its first notices
  // already reach the dialog. The dialog does not know the operator yet; Watch or ModalOperator
  // tells it.
  if (dialog != nullptr)
    op->SetCallback(dialog->GetCallback());
  return dialog;
}

void Watch(void* dialog, const OperatorRef& op) {
  // The dialog may have been deleted already when the runner failed at once.
  auto* progress = static_cast<ProgressDialog*>(dialog);
  // The address is tested before any call on the dialog, because a pointer to a deleted one can
  // still arrive here.
  if (IsOperationDialog(progress))
    progress->SetOperator(op);
}

} // namespace

// BackgroundOperator ---------------------------------------------------------------------------

BackgroundOperator::BackgroundOperator(const OperatorRef& op) : fOperator(op) {}

// Terminate runs in the destructor's body, before fOperator and the CThread base are destroyed, so
// what Run uses still exists at that point.
BackgroundOperator::~BackgroundOperator() { Terminate(0, true); }

long BackgroundOperator::Run() {
  bool started = false;
  if (fOperator) {
    // The exception is caught so that it cannot leave the thread; started stays false and the
    // block below reports the failure.
    try {
      fOperator->Start();
      started = true;
    } catch (...) {
    }
  }
  // An operator whose Start failed, or that never left "not started",
  // would never complete: the run ends here and its listener hears that it
  // failed.
  if (fOperator) {
    const int32_t processing = fOperator->GetProcessingStatus();
    if (!started || processing == KelvraCore::kProcessingInvalid ||
        processing == KelvraCore::kProcessingNotStarted) {
      // Both statuses are set before the message goes out, so a listener finds the failure and the
      // completion together. The completed status also makes the polling loop below end at once.
      fOperator->SetOperationStatus(KelvraCore::kOperationFailed);
      fOperator->SetProcessingStatus(KelvraCore::kProcessingCompleted);
      try {
        KelvraCore::SendOperatorMessage(fOperator);
      } catch (...) {
      }
    }
    while (fOperator->GetProcessingStatus() != KelvraCore::kProcessingCompleted)
      Tarvo::Wait(Tarvo::CSystemTime(kPollSeconds));
  }
  // The lock is held to the end of Run, so taking the operator off the list, releasing it and
  // posting the deletion form one step for others that take this mutex.
  Tarvo::CMutexLocker hold(PendingOperatorMutex());
  RemovePendingOperator(fOperator);
  fOperator.reset();
  // The post comes last because the main thread may delete this runner from then on; no member may
  // be used after it.
  if (PApplication* app = PApplication::Get())
    Tarvo::CMessageEvent::Post(DeleteBackgroundOpThreadMessage(this), app,
                               Tarvo::CMessageEvent::kRouteTarget, kRunnerDeletionPriority);
  return 0;
}

// ModalOperator --------------------------------------------------------------------------------

ModalOperator::ModalOperator(const OperatorRef& op, ProgressDialog* dialog)
    : fOperator(op), fDialog(dialog) {}

void ModalOperator::Execute() {
  struct Unlist {
    const OperatorRef& op;
    ~Unlist() { RemovePendingOperator(op); }
  };
  AppModalUIScope modal;
  PApplication* app = PApplication::Get();
  // The event was queued earlier, so the application may have begun to close meanwhile. The
  // operator is then not started, but still leaves the list.
  const bool ending = app == nullptr || app->IsClosing() || app->IsClosed();
  if (ending || !fOperator) {
    RemovePendingOperator(fOperator);
    return;
  }
  // The dialog may have been deleted between posting and execution. It learns of the operator
  // before Start, so that it is already watching when the first notices come.
  if (fDialog != nullptr && IsOperationDialog(fDialog))
    fDialog->SetOperator(fOperator);
  // An exception from Start leaves the operator listed: it may still run.
  fOperator->Start();
  RemovePendingOperator(fOperator);
}

// OperatorTask ---------------------------------------------------------------------------------

bool OperatorTask::IsDone() const {
  // Both parts must be done: with the task itself done and its operator still running the answer
  // is false, and it turns true once the operator is completed or invalid.
  if (!Tarvo::CTask::IsDone())
    return false;
  if (!fOperator)
    return true;
  const int32_t processing = fOperator->GetProcessingStatus();
  return processing == KelvraCore::kProcessingCompleted || processing == KelvraCore::kProcessingInvalid;
}

bool OperatorTask::SkipConflicts() {
  if (!fOperator || fOperator->GetOperationStatus() != KelvraCore::kOperationInConflict)
    return false;
  // The answer must name the type of the conflict at hand, so that is read first; the scope then
  // extends it to later conflicts.
  const KelvraCore::OperatorConflictInfo info = fOperator->GetConflictInfo();
  fOperator->ResolveConflict(info.conflictType, KelvraCore::kResolutionNoOverride,
                             KelvraCore::kScopeApplyToAllConflicts);
  return true;
}

bool IsMetadataOperatorInConflict() {
  // Conflicts in other kinds of operators are passed over; one metadata operator in conflict is
  // enough.
  for (const OperatorRef& op : GetPendingOperators())
    if (dynamic_cast<KelvraCore::SetXMPOperator*>(op.get()) != nullptr &&
        op->GetOperationStatus() == KelvraCore::kOperationInConflict)
      return true;
  return false;
}

// The wait callback ---------------------------------------------------------------------------

namespace {

KelvraCore::CallbackRef& WaitCallbackSlot() {
  static KelvraCore::CallbackRef callback;
  return callback;
}

void RunWhileWaiting(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {
  if (Tarvo::IsMainThread())
    RunDeferredLibraryStarts(nullptr);
}

} // namespace

void AddCoreWaitCallback() { KelvraCore::AddWaitCallback(GetWaitCallback()); }

void RemoveCoreWaitCallback() {
  // An empty slot means that there is nothing to take off. The slot is cleared after the removal,
  // so a later core start makes and registers a fresh callback.
  if (KelvraCore::CallbackRef& callback = WaitCallbackSlot()) {
    KelvraCore::RemoveWaitCallback(callback);
    callback.reset();
  }
}

// Registration and removal both go through the shared slot, so the callback taken off is the very
// one that was added.
KelvraCore::CallbackRef GetWaitCallback() {
  KelvraCore::CallbackRef& callback = WaitCallbackSlot();
  if (!callback)
    callback = KelvraCore::MakeCallback(&RunWhileWaiting, KelvraCore::UserDataRef());
  return callback;
}

OperatorRunners& GetOperatorRunners() {
  static struct Runners final : OperatorRunners {
    bool RunModal(const OperatorRef& op, void* dialog) override { return RunModalOperator(op, dialog); }
    bool RunInBackground(const OperatorRef& op) override { return RunBackgroundOperator(op); }
    void* MakeProgressDialog(const OperatorRef& op, void* context) override { return MakeDialog(op, context); }
    void WatchOperator(void* dialog, const OperatorRef& op) override { Watch(dialog, op); }
  } runners;
  return runners;
}

} // namespace KelvraUI
