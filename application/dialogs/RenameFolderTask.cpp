//===- application/dialogs/RenameFolderTask.cpp ---------------------------===//
#include "application/dialogs/RenameFolderTask.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/panels/FoldersList.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/RenameFolderOperator.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using KelvraCore::Operator;
using KelvraCore::OperatorMessageData;
using KelvraCore::RenameFolderOperator;
using Tarvo::CString;

namespace {

// Runs a folder rename as an undoable task and updates the browser window once it is over. Run
// claims the window, makes a dialog, connects both callbacks and starts the operator, in that
// order, and hands the operator to the dialog last. Operator reports then come in through
// HandleOther, where they update the progress, record a failure or post the dialog's deletion. The
// window's selection and recent folders are dealt with in the dialog's destructor, which reads the
// recorded failure to choose its path.
constexpr double kRenameShowDelay = 1.5;
constexpr unsigned long kRenameFeatures = 258;

// The user data must be the BrowserWindow that Run passed in, because the cast back from it is
// unchecked.
void EndFolderRename(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef& window) {
  static_cast<BrowserWindow*>(window.get())->EndOperation();
}

} // namespace

// The task -------------------------------------------------------------------------------------

RenameFolderTask::RenameFolderTask(BrowserWindow* window, const boost::shared_ptr<RenameFolderOperator>& op)
    : Tarvo::CTask(false), fWindow(window), fOperator(op) {}

bool RenameFolderTask::TaskString(CString& name) const {
  name = CString("$$$/Kelvra/RenameTask/Rename=Rename");
  name.ConvertZString();
  return true;
}

// Serves both directions with the same operator, so the task can be undone and redone repeatedly.
// Once BeginFolderRename has succeeded the operator has to be started, because its finish callback
// is what calls EndOperation.
void RenameFolderTask::Run(bool forwards) {
  if (!fOperator || fWindow == nullptr)
    return;
  bool started = false;
  fWindow->BeginFolderRename(started);
  if (!started)
    return;
  // The text is set before the dialog is made, since the dialog is constructed with the operator's
  // message. An undo sets none and keeps the message the operator already has.
  if (forwards) {
    CString text("$$$/Kelvra/BatchRenameProgressDialog/RenamingFolder=Updating the cache for items "
                 "within the folder recursively...");
    fOperator->SetProgressMessage(text.ConvertZString());
  }
  PRenameFolderProgressDialog* dialog =
      MakeRenameFolderProgressDialog(fOperator->GetProgressMessage(), fWindow->GetDocument());
  // The empty deleter keeps the user data reference from deleting the window, which it does not
  // own. Both callbacks are set again on each run, as the dialog is new each time, and before the
  // start, so that an early report or finish is not missed.
  fOperator->SetFinishCallback(KelvraCore::MakeCallback(
      &EndFolderRename, KelvraCore::UserDataRef(fWindow, [](BrowserWindow*) {})));
  fOperator->SetCallback(dialog->GetCallback());
  if (forwards)
    fOperator->Start();
  else
    fOperator->Restart();
  dialog->SetOperator(fOperator);
}

FolderRenameServices& GetFolderRenameServices() {
  static struct FolderRenames final : FolderRenameServices {
    Tarvo::CTask* MakeFolderRenameTask(BrowserWindow* window, const KelvraCore::OperatorRef& op) override {
      // An operator of another kind gives a null task, which the caller has to expect.
      auto rename = boost::dynamic_pointer_cast<RenameFolderOperator>(op);
      return rename ? new RenameFolderTask(window, rename) : nullptr;
    }
  } renames;
  return renames;
}

// The dialog -----------------------------------------------------------------------------------

PRenameFolderProgressDialog::PRenameFolderProgressDialog(Tarvo::CExecutable* owner, const CString& message,
                                                         BrowserDocument* document)
    : ProgressDialog(owner, Tarvo::kWin_Alert, document, Tarvo::CFlags<unsigned long>(kRenameFeatures),
                     message, kRenameShowDelay, true) {}

// The base class part still exists while this body runs, so the document and the operator can be
// used here. If the document, window or adapter is gone, or the operator is no folder rename,
// nothing is updated and no failure is posted.
PRenameFolderProgressDialog::~PRenameFolderProgressDialog() {
  BrowserDocument* document = Document();
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  auto* rename = dynamic_cast<RenameFolderOperator*>(fOperator.get());
  if (adapter == nullptr || rename == nullptr)
    return;
  if (fFailed) {
    adapter->SetPostEditMessage(false);
    adapter->SetNeedsSelectionNotify(false);
    PostTaskFailure();
    return;
  }
  // For a folder renamed from A to B, a forward run gives now = B and gone = A; an undo gives now
  // = A and gone = B.
  const bool undone = rename->IsRestarting();
  const CString now = undone ? rename->GetOldURI() : rename->GetNewURI();
  const CString gone = undone ? rename->GetNewURI() : rename->GetOldURI();
  // Without a node for the current name, the selection, the recent folders and the adapter's flags
  // are left as they were.
  const KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(now, CString());
  if (!node)
    return;
  adapter->SetPendingSelection(node);
  PApplication* app = window->GetServices().Application();
  RemoveRecentFolder(app, gone);
  if (app != nullptr)
    app->AddRecentFolder(*node);
  window->SetSpareNode(node);
  adapter->RevealNode(node, true, false);
  adapter->SetPostEditMessage(true);
  adapter->SetNeedsSelectionNotify(true);
}

void PRenameFolderProgressDialog::DoBuild() { BuildLayout(39); }

void PRenameFolderProgressDialog::SetOperator(const boost::shared_ptr<Operator>& op) {
  // Sharing the operator keeps it alive until the destructor has read its addresses.
  fOperator = op;
  // The operator was started before this call and may already be over. In that case, or with no
  // operator, the dialog is not shown and posts its own deletion.
  if (op && op->GetProcessingStatus() != KelvraCore::kProcessingCompleted &&
      op->GetOperationStatus() != KelvraCore::kOperationInError) {
    // Decided once here; it later governs both the error alerts and the progress display. When
    // false, reports are still handled, but silently.
    fShowUI = GetDialogDisplayMode() == 0 && !op->IsUISuppressed();
    if (fShowUI)
      BeginShowing();
    return;
  }
  PostDeletion();
}

bool PRenameFolderProgressDialog::HandleOther(const Tarvo::CMessage& msg) {
  // Messages that are not operator reports go straight to DelayedProgressDialog, passing over any
  // handling of them in ProgressDialog.
  if (TakenOperatorReport(msg) == nullptr)
    return DelayedProgressDialog::HandleOther(msg);
  HandleRenameMessage(msg);
  return true;
}

void PRenameFolderProgressDialog::HandleRenameMessage(const Tarvo::CMessage& msg) {
  // The local reference keeps the operator alive through the whole handler, including while an
  // alert is up. A report that comes before SetOperator finds no operator and is dropped.
  const boost::shared_ptr<Operator> op = fOperator;
  if (!op)
    return;
  const KelvraCore::OperatorConflictInfo info = op->GetConflictInfo();
  int32_t s = op->GetOperationStatus();
  int32_t p = op->GetProcessingStatus();
  // The statuses carried by the message replace those just read from the operator, which may have
  // moved on since the report was sent.
  if (const auto* node = dynamic_cast<const KelvraNodeMessage*>(&msg))
    if (const auto* data = dynamic_cast<const OperatorMessageData*>(node->Notice().get())) {
      s = data->GetOperationStatus();
      p = data->GetProcessingStatus();
    }
  if (p == KelvraCore::kProcessingCompleted) {
    PostDeletion();
    return;
  }
  if (s == KelvraCore::kOperationInError) {
    if (fShowUI) {
      CString text;
      // The three known conflicts have their own texts; others use the operator's message, and if
      // that is empty no alert appears.
      switch (info.conflictType) {
      case 3:
        text = CString("$$$/Kelvra/AlertText/RenameTask/CouldNotRenameFolder=This folder cannot be renamed "
                       "to ^U^0^U because the name is already taken. Please choose a different name.");
        break;
      case 22:
        text = CString("$$$/Kelvra/AlertText/RenameTask/IllegalFolderName=This folder cannot be renamed to "
                       "^U^0^U because the name contains characters reserved by the system. Please choose a "
                       "different name.");
        break;
      case 12:
        text = CString("$$$/Kelvra/AlertText/RenameTask/FolderAccessDenied=This folder cannot be renamed to "
                       "^U^0^U because you do not have sufficient permissions or it is in use.");
        break;
      default: text = info.customConflictMessage; break;
      }
      text.ConvertZString();
      // The path goes in after the conversion, so that it fills the ^0 of the converted text.
      text.ReplaceHatParam(0, info.currentPath);
      if (text.NotEmpty())
        ShowAlert(this, text, CString());
    }
    // Set with or without an alert, so a silent failure also keeps the destructor from selecting
    // the folder.
    fFailed = true;
    return;
  }
  if (p == KelvraCore::kProcessingInProgress && fShowUI) {
    SetText(op->GetProgressMessage(), true);
    // The first progress report lowers the delay from 1.5 to 0; later ones find 0 and leave it.
    if (ShowDelay() > 0)
      SetShowDelay(0);
    SetComplete(-1.0, 1.0);
  }
}

PRenameFolderProgressDialog* MakeRenameFolderProgressDialog(const CString& message, BrowserDocument* document) {
  auto* dialog = new PRenameFolderProgressDialog(GetApplicationOwner(), message, document);
  AddOperationDialog(dialog);
  return dialog;
}

} // namespace KelvraUI
