//===- application/dialogs/SetXMPTask.cpp ---------------------------------===//
#include "application/dialogs/SetXMPTask.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/preview/CinemaBrowser.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using KelvraCore::Operator;
using KelvraCore::OperatorConflictInfo;
using KelvraCore::OperatorMessageData;
using Tarvo::CString;

namespace {

// Carries out a metadata write as an undoable step and answers the conflicts it meets on single
// files. Redo and undo both go through Run, which makes a progress dialog, hooks its callback to
// the operator, starts or restarts the operator and then hands it to the dialog. From then on the
// operator's messages drive HandleOperatorMessage, which closes the dialog, passes plain progress
// to the base class or resolves a conflict. What the user has already been asked or told is kept
// in the dialog, so a new run begins with a clean slate.
constexpr double kWriteShowDelay = 5.0;
constexpr int32_t kAlertStyleOK = 0;
constexpr int32_t kAlertIconCaution = 3;

/// The write's alert: OK only, with a don't-show-again box when asked;
/// answers whether the box was ticked.
bool RunWriteAlert(const CString& message, bool withBox) {
  MessageAlertSpec spec;
  spec.owner = GetApplicationOwner();
  spec.style = kAlertStyleOK;
  spec.icon = kAlertIconCaution;
  spec.message = message;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  spec.showCheckBox = withBox;
  return RunMessageAlert(spec).checked;
}

} // namespace

// The progress dialog --------------------------------------------------------------------

SetXMPProgressDialog::SetXMPProgressDialog(Tarvo::CExecutable* owner, const CString& title,
                                           BrowserDocument* document)
    : PCopyProgressDialog(owner, title, document) {
  SetShowDelay(kWriteShowDelay);
}

void SetXMPProgressDialog::SetOperator(const boost::shared_ptr<Operator>& op) {
  PCopyProgressDialog::SetOperator(op);
  // Set after the base call so that this value is the one that stands. Display mode 0 is the only
  // one that shows progress.
  fShowUI = GetDialogDisplayMode() == 0;
}

void SetXMPProgressDialog::HandleOperatorMessage(const OperatorMessageData& data) {
  const boost::shared_ptr<Operator> op = data.GetOperator();
  if (!op)
    return;
  const OperatorConflictInfo info = op->GetConflictInfo();
  // Completion is tested before conflicts, so a finished run closes the dialog whatever its
  // operation status says.
  if (data.GetProcessingStatus() == KelvraCore::kProcessingCompleted) {
    PostClose(); // once, however often the completion comes
    if (CinemaBrowser* preview = PreviewBrowserOf(Document()))
      preview->RefreshAfterWrite();
    return;
  }
  if (data.GetOperationStatus() != KelvraCore::kOperationInConflict) {
    PCopyProgressDialog::HandleOperatorMessage(data);
    return;
  }
  const int32_t type = info.conflictType;
  // The override covers one conflict only, so the next busy file comes through here again.
  if (type == KelvraCore::kConflictFileIsBusy) {
    // Nothing of this program keeps the file open: it is written after all.
    op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
    return;
  }
  // Set before the silent exit below, so ConflictsSeen also answers true for conflicts the user
  // was never told about.
  fMetadataChanged = true;
  if (GetDialogDisplayMode() != 0) {
    op->ResolveConflict(type, KelvraCore::kResolutionNoOverride, KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  if (type == KelvraCore::kConflictReadOnlyFileExists) {
    const CString text = WithItemName(CString("$$$/Kelvra/Core/FileIsLocked=The file ^U^0^U is locked."),
                                      info.originalPath);
    // The tests run from left to right: the alert opens only when neither an earlier tick nor a
    // modal state has settled the answer. The result is stored in fSkipLocked, so a locked file
    // met in a modal state silences the later ones too, even after that state has ended.
    const bool ticked = fSkipLocked || DesktopInModalState() || RunWriteAlert(text, MoreItemsFollow(*op));
    fSkipLocked = ticked;
    op->ResolveConflict(type, KelvraCore::kResolutionNoOverride,
                        ticked ? KelvraCore::kScopeApplyToAllConflicts
                               : KelvraCore::kScopeApplyForOneConflictOnly);
    RestartShowClock();
    return;
  }
  ReportOnce(*op, info);
}

void SetXMPProgressDialog::ReportOnce(Operator& op, const OperatorConflictInfo& info) {
  const int32_t type = info.conflictType;
  const char* key = nullptr;
  switch (type) {
  case KelvraCore::kConflictNoXMPSupport:
    key = "$$$/Kelvra/SetXMPProgressDialog/FileDoesNotSupportXMP=The file ^U^0^U does not support XMP.";
    break;
  case KelvraCore::kConflictFatalErrorSourceFileNotAvailable:
    key = "$$$/Kelvra/Core/FileDoesNotExist=The file ^U^0^U could not be found.";
    break;
  case KelvraCore::kConflictFatalErrorTargetAccessDenied:
  case KelvraCore::kConflictFatalErrorUnknown:
    key = "$$$/Kelvra/Core/metadataWriteError=There was an error writing metadata to ^U^0^U ";
    break;
  default: break; // an unknown conflict: an empty alert, and the file is skipped
  }
  const bool first = std::find(fReported.begin(), fReported.end(), type) == fReported.end();
  // The kind is recorded even when a modal state holds back the alert, so it stays silent
  // afterwards as well. Access denied and the unknown error share one text but count as two kinds,
  // so each can raise its own alert.
  if (first)
    fReported.push_back(type);
  if (first && !DesktopInModalState())
    RunWriteAlert(key != nullptr ? WithItemName(CString(key), info.originalPath) : CString(), false);
  op.ResolveConflict(type, KelvraCore::kResolutionNoOverride, KelvraCore::kScopeApplyToAllConflicts);
  RestartShowClock();
}

SetXMPProgressDialog* MakeSetXMPProgressDialog(const CString& title, BrowserDocument* document) {
  auto* dialog = new SetXMPProgressDialog(GetApplicationOwner(), title, document);
  AddOperationDialog(dialog);
  return dialog;
}

// The task ---------------------------------------------------------------------------------

SetXMPTask::SetXMPTask(Tarvo::CWindow* window, const KelvraCore::OperatorRef& op,
                       const KelvraCore::NodeList& media, bool resolveWithoutAsking)
    : Tarvo::CTask(false), fWindow(window), fOperator(op), fResolveWithoutAsking(resolveWithoutAsking),
      fMedia(media) {
  // A window of another class, or a null one, leaves fDocument null.
  if (auto* browser = dynamic_cast<BrowserWindow*>(window))
    fDocument = browser->GetDocument();
  if (!fOperator)
    return;
  fOperator->SetProgressMessage(
      CString("$$$/Kelvra/SetXMPProgressDialog/SetXMPText=Writing metadata to files..."));
  fOperator->SetUISuppressed(true);
}

SetXMPTask::~SetXMPTask() = default;

bool SetXMPTask::TaskString(CString& name) const {
  name = CString("$$$/Kelvra/SetXMPTask/SetXMP=Set Metadata");
  name.ConvertZString();
  return true;
}

void SetXMPTask::DoRedo() { Run(false); }

void SetXMPTask::DoUndo() { Run(true); }

SetXMPProgressDialog* SetXMPTask::Run(bool restart) {
  if (!fOperator)
    return nullptr;
  // The title is a copy, so the operator keeps its unconverted key and a later run can convert it
  // again.
  CString title = fOperator->GetProgressMessage();
  title.ConvertZString();
  // The window may have closed since the edit: only a document still open counts.
  SetXMPProgressDialog* dialog = MakeSetXMPProgressDialog(title, LiveDocument(fDocument));
  if (dialog == nullptr)
    return nullptr;
  // Only a write takes over the choice to resolve without asking; an undo leaves the new dialog at
  // its default.
  if (!restart)
    dialog->SetAutoResolveAll(fResolveWithoutAsking);
  // The callback is in place before the operator starts, so that messages sent from the very
  // beginning reach the dialog.
  fOperator->SetCallback(dialog->GetCallback());
  if (restart)
    fOperator->Restart();
  else
    fOperator->Start();
  dialog->SetOperator(fOperator);
  // A write (not its undo) has the shown folder's cache exported soon.
  if (!restart)
    if (PApplication* app = ServicesOfOwner(dialog).Application())
      app->StartAutoExportTimer();
  return dialog;
}

} // namespace KelvraUI
