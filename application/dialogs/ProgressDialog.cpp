//===- application/dialogs/ProgressDialog.cpp -----------------------------===//
#include "application/dialogs/ProgressDialog.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/panels/LivenessToken.h"
#include "application/preview/CinemaBrowser.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"
#include "framework/controls/CStaticText.h"
#include "framework/windows/CWindowState.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using KelvraCore::Operator;
using KelvraCore::OperatorMessageData;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Seconds handed to the base class; the constructor for subclasses takes its own delay instead.
constexpr double kShowDelay = 3.0;
// Height of the detail line and also of the strip at the bottom that holds bar and button, so
// changing it moves all three.
constexpr long kDetailHeight = 50;
constexpr int32_t kStyleOK = 0;
constexpr int32_t kStyleOKCancel = 1;
constexpr int32_t kIconCaution = 3;

const Tarvo::CFlags<unsigned long> kFeatures(Tarvo::kWin_CanMove | Tarvo::kWin_CanBullseye);

// The size without a detail line; DoBuild adds the height of that line before anything is placed.
Tarvo::CWindowState DefaultState() {
  return Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(450, 100), Tarvo::CPointL(-50, -33));
}

} // namespace

// Both 45 and 0.45 give 0.45, so the bar can run against a fixed total of 1.0.
double ProgressFraction(double percentage) { return percentage >= 1.0 ? percentage / 100.0 : percentage; }

CString LastSegment(const CString& path) {
  CString name;
  path.PathGetLastSegment(name);
  return name;
}

ProgressDialog::ProgressDialog(Tarvo::CExecutable* owner, const CString& message,
                               BrowserDocument* document, bool modal,
                               const KelvraCore::CallbackRef& requester, bool withDetail)
    : DelayedProgressDialog(owner, Tarvo::kWin_Document, kFeatures, DefaultState(), message,
                            kShowDelay, true),
      fDocument(document), fLink(std::make_unique<NodeNoticeLink>(this)), fRequester(requester),
      fWithDetail(withDetail), fModal(modal) {
  // The dialog leaves by way of PostDeletion, which asks the application to delete it.
  SetAutoDelete(false);
}

// Leaves the modal and detail flags false and the requester unset, so a subclass made this way
// gets neither a modal window nor a detail line.
ProgressDialog::ProgressDialog(Tarvo::CExecutable* owner, long kind, BrowserDocument* document,
                               Tarvo::CFlags<unsigned long> features, const CString& message,
                               double delay, bool canCancel)
    : DelayedProgressDialog(owner, kind, features, DefaultState(), message, delay, canCancel),
      fDocument(document), fLink(std::make_unique<NodeNoticeLink>(this)) {
  SetAutoDelete(false);
}

ProgressDialog::~ProgressDialog() {
  // The link goes first, so that no operator report can reach a dialog that is half torn down.
  fLink.reset();
  if (fCancelled)
    PostTaskFailure();
  // The requester learns that the operation is over also without a
  // window: it may wait on it (the preferences dialog stays hidden until
  // its compaction ends).
  if (fRequester)
    fRequester->Invoke(2, 0, KelvraCore::NoticeRef());
  if (fModal)
    SetModal(false);
  // A list view re-lays its rows out: the operation may have changed them.
  if (BrowserNodeAdapter* adapter = LiveAdapterOf(fDocument))
    if (BrowserPane* pane = adapter->GetBrowserPane(); pane != nullptr && pane->IsListView()) {
      pane->InvalidateCellLayouts();
      pane->UpdateSheetBounds(false, false, true);
      pane->RedrawView(false);
    }
}

// Modality starts here and not in the constructor; the destructor ends it again under the same
// fModal test.
void ProgressDialog::InitializeView() {
  DelayedProgressDialog::InitializeView();
  if (fModal)
    SetModal(true);
}

// StopOnCommand comes first, and a command it takes does not reach the base class.
bool ProgressDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  return StopOnCommand(msg, fOperator.get()) || DelayedProgressDialog::HandleCommand(msg);
}

// With a detail line and bounds of 450 x 150 from 0,0, the message takes 15 to 50 down, the detail
// 50 to 100, the bar 118 to 132 and, for a buttonTop of 35, the button 115 to 135. Calls
// CProgressDialog's DoBuild directly. The detail view starts with fDetail, so text set before the
// window was built still shows.
void ProgressDialog::BuildLayout(long buttonTop) {
  Tarvo::CProgressDialog::DoBuild();
  const CRectL b = Bounds();
  const long textBottom = fWithDetail ? b.bottom - 2 * kDetailHeight : b.bottom - kDetailHeight;
  PlaceControls(CRectL(b.left + 15, b.top + 15, b.right - 15, textBottom),
                CRectL(b.left + 15, b.bottom - 32, b.right - 125, b.bottom - 18),
                CRectL(b.right - 110, b.bottom - buttonTop, b.right - 15, b.bottom - 15));
  if (fWithDetail)
    fDetailView = new Tarvo::CStaticText(
        *this, CRectL(b.left + 15, b.bottom - 2 * kDetailHeight, b.right - 15, b.bottom - kDetailHeight),
        Tarvo::CFlags<unsigned long>(Tarvo::kView_NoOptions), Tarvo::CFlags<unsigned long>(3),
        Tarvo::CObjID(), fDetail, LabelFont(), Tarvo::kAlign_Default, Tarvo::kAlign_Default, true,
        false);
  SetTitle(GetDialogTitle());
}

void ProgressDialog::DoBuild() {
  // The window has to grow before BuildLayout, which measures every control from the current
  // bounds.
  if (fWithDetail)
    SizeDelta(0, kDetailHeight);
  BuildLayout(35);
}

// Clearing the pointer lets a later SetDetailText store its text without touching a deleted view.
void ProgressDialog::DoDispose() {
  delete fDetailView;
  fDetailView = nullptr;
  DelayedProgressDialog::DoDispose();
}

KelvraCore::CallbackRef ProgressDialog::GetCallback() const { return fLink->Handle(); }

void ProgressDialog::SetOperator(const boost::shared_ptr<Operator>& op) {
  fOperator = op;
  // An operator that has already completed or failed is not watched; the dialog asks for its own
  // deletion at once, as it does for a null op.
  if (op && op->GetProcessingStatus() != KelvraCore::kProcessingCompleted &&
      op->GetOperationStatus() != KelvraCore::kOperationInError) {
    const int32_t mode = GetDialogDisplayMode();
    // fShowUI needs both display mode 0 and an operator that does not suppress its UI, while
    // BeginShowing depends on the mode alone. A suppressed operator therefore starts the delay
    // too, but HandleOperatorMessage passes on no progress for it.
    fShowUI = mode == 0 && !op->IsUISuppressed();
    if (mode == 0)
      BeginShowing();
    return;
  }
  PostDeletion();
}

bool ProgressDialog::HandleOther(const Tarvo::CMessage& msg) {
  const auto* node = dynamic_cast<const KelvraNodeMessage*>(&msg);
  if (node == nullptr || node->Kind() != 2 || !fOperator)
    return DelayedProgressDialog::HandleOther(msg);
  // The filter looks at the operator's state now, not at the state stored in the message;
  // HandleOperatorMessage then prefers the stored one. Whatever does not pass goes to the base
  // class.
  const int32_t type = fOperator->GetType();
  const int32_t s = fOperator->GetOperationStatus();
  const int32_t p = fOperator->GetProcessingStatus();
  if ((type != KelvraCore::kOperatorTypeProgress && type != KelvraCore::kOperatorTypeProgressBackground) ||
      !(s == 5 || s == 3 || s == 4 || p == 2 || p == 3 || p == 4))
    return DelayedProgressDialog::HandleOther(msg);
  HandleOperatorMessage(msg);
  return true;
}

void ProgressDialog::HandleCustomConflict(const boost::shared_ptr<Operator>&) {}

void ProgressDialog::HandleOperatorMessage(const Tarvo::CMessage& msg) {
  const auto* node = dynamic_cast<const KelvraNodeMessage*>(&msg);
  // A copy of the shared pointer, so the operator outlives this call even if fOperator is replaced
  // while a prompt is up.
  const boost::shared_ptr<Operator> op = fOperator;
  if (node == nullptr || !op)
    return;
  const KelvraCore::OperatorConflictInfo info = op->GetConflictInfo();
  int32_t s = op->GetOperationStatus();
  int32_t p = op->GetProcessingStatus();
  // The notice carries the statuses from when it was raised. They win over the ones just read,
  // since the operator may have moved on before a posted message is handled; the conflict info
  // still comes from the operator itself.
  if (const auto* data = dynamic_cast<const OperatorMessageData*>(node->Notice().get())) {
    s = data->GetOperationStatus();
    p = data->GetProcessingStatus();
  }
  // Completion is tested before the operation status, so a finished operator never leads to a
  // prompt or an alert. The document is still looked up after PostDeletion, which relies on the
  // deletion being carried out later and not inside that call.
  if (p == KelvraCore::kProcessingCompleted) {
    // Only noted here; the destructor reports the task failure.
    if (s == KelvraCore::kOperationCancelled)
      fCancelled = true;
    PostDeletion();
    if (CinemaBrowser* preview = PreviewBrowserOf(Document()))
      preview->RefreshAfterWrite();
    return;
  }
  if (s == KelvraCore::kOperationInConflict) {
    HandleConflict(op, node->Notice());
    return;
  }
  // An error does not ask for deletion: the dialog stays until a completed report arrives.
  // Conflict types without a case below leave the text empty and show no alert.
  if (s == KelvraCore::kOperationInError) {
    if (!fShowUI)
      return;
    CString text;
    switch (info.conflictType) {
    case 6: case 7: case 8: case 9:
      text = WithItemName(op->GetConflictMessage(), info.originalPath);
      break;
    case 10: case 12: case 13:
      text = op->GetConflictMessage();
      break;
    default: break;
    }
    if (text.NotEmpty())
      ShowAlert(nullptr, text, CString());
    return;
  }
  if (p == KelvraCore::kProcessingInProgress && fShowUI) {
    SetText(op->GetProgressMessage(), true);
    SetDetailText(op->GetProgressDetail(), true);
    SetComplete(ProgressFraction(op->GetPercentageComplete()), 1.0);
  }
}

// Every path must end in ResolveConflict or Stop, since the operator's thread waits for the
// answer. The order of the tests matters: busy files are settled before the UI is considered, and
// the silent answer comes before all the questions.
void ProgressDialog::HandleConflict(const boost::shared_ptr<Operator>& op, const KelvraCore::NoticeRef&) {
  const KelvraCore::OperatorConflictInfo info = op->GetConflictInfo();
  const int32_t type = info.conflictType;
  if (type == KelvraCore::kConflictFileIsBusy) {
    // The Preview panel lets the busy item go by showing it anew.
    ReloadPreviewOf(Document(), info.originalPath);
    // The answer covers one conflict only, so the next busy file comes back here and has its
    // preview reloaded too.
    op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
    return;
  }
  // A file that a metadata write could not change is named to the user
  // even when the write runs without dialogs of its own (a rating, a
  // label): only the display mode keeps it quiet.
  const bool notWritten = type == KelvraCore::kConflictReadOnlyFileExists ||
                          type == KelvraCore::kConflictFatalErrorSourceFileNotAvailable ||
                          type == KelvraCore::kConflictFatalErrorTargetAccessDenied ||
                          type == KelvraCore::kConflictNoXMPSupport;
  const bool metadataWrite =
      notWritten && op->GetPurpose() == KelvraCore::kPurposeSetXmp && GetDialogDisplayMode() == 0;
  // Without UI the whole conflict type is overridden in one go. Deletions fall under this as well,
  // so a silent delete asks for no confirmation.
  if (!fShowUI && !metadataWrite) {
    op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  if (type == KelvraCore::kConflictUndoDelete) {
    // The hook runs before the answer is given, so an override has to finish its work before it
    // returns and leave the resolving to the next line.
    HandleCustomConflict(op);
    op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
    return;
  }
  if (type == KelvraCore::kConflictDeleteFile || type == KelvraCore::kConflictDeleteMultipleFiles ||
      type == KelvraCore::kConflictDeleteReadOnlyFile) {
    CString text = op->GetConflictMessage();
    // The text is converted before its parameter is filled in, so a file name never goes through
    // the conversion.
    text.ConvertZString();
    if (type == KelvraCore::kConflictDeleteMultipleFiles)
      text.ReplaceHatParam(0, Tarvo::UInt32ToString(op->GetTotalNodeCount()));
    else
      text.ReplaceHatParam(0, LastSegment(info.originalPath));
    bool all = false;
    bool confirmed;
    // The choice to apply the answer to all is offered only for a locked file among several items.
    // In the other cases "all" stays false and the answer holds for one conflict.
    if (type == KelvraCore::kConflictDeleteReadOnlyFile && op->GetTotalNodeCount() > 1) {
      confirmed = AskApplyToAll(nullptr, text, CString(), all);
    } else {
      confirmed = Confirm(PromptParent(), text, CString(), kStyleOKCancel, "DNSADeleteOneOrMoreFiles");
    }
    if (confirmed)
      RestoreFocusAfterOperation(Document());
    else
      PostTaskFailure();
    op->ResolveConflict(type, confirmed ? KelvraCore::kResolutionOverride : KelvraCore::kResolutionAbort,
                        all ? KelvraCore::kScopeApplyToAllConflicts : KelvraCore::kScopeApplyForOneConflictOnly);
    return;
  }
  CString text;
  // Picks which path the prompt names: the original one, the current one, or the current item with
  // its folder. A type without a case gets the locked-item text in place of the operator's own
  // message, so a new type that needs other words needs a case here.
  switch (type) {
  case 2: case 4: case 9: case 12: case 17:
    text = WithItemName(op->GetConflictMessage(), info.originalPath);
    break;
  case 3: text = WithItemName(op->GetConflictMessage(), info.currentPath); break;
  case 5: text = WithItemAndFolder(op->GetConflictMessage(), info.currentPath); break;
  default:
    text = WithItemAndFolder(
        CString("$$$/Kelvra/AlertText/ReadOnlyFileExistsConflict/Mac=A locked item with the name "
                "^U^0^U already exists in ^U^1^U."),
        info.currentPath);
    break;
  }
  const bool more = MoreItemsFollow(*op);
  if (type == KelvraCore::kConflictMoveReadOnlyFile) {
    const ReplaceAnswer answer = AskMoveLocked(PromptParent(), text, more);
    op->ResolveConflict(type, answer.resolution, answer.scope);
    return;
  }
  if (op->GetPurpose() == KelvraCore::kPurposeSetXmp) {
    // Told once for each kind; the files after it with the same problem
    // are left as they are.
    const bool first =
        std::find(fToldConflicts.begin(), fToldConflicts.end(), type) == fToldConflicts.end();
    if (first) {
      // Recorded before the alert runs, so a report of the same type handled while the alert is up
      // does not open a second one.
      fToldConflicts.push_back(type);
      MessageAlertSpec spec;
      spec.owner = GetApplicationOwner();
      spec.style = kStyleOK;
      spec.icon = kIconCaution;
      spec.message = text;
      spec.title = GetDialogTitle();
      spec.defaultButton = Tarvo::kAlert_OK.ID();
      RunMessageAlert(spec);
    }
    op->ResolveConflict(type, KelvraCore::kResolutionNoOverride, KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  const ReplaceAnswer answer = AskReplace(PromptParent(), text, more);
  // Stop takes the place of an answer; the conflict is not resolved as well.
  if (answer.stop) {
    op->Stop();
    return;
  }
  op->ResolveConflict(type, answer.resolution, answer.scope);
}

void ProgressDialog::SetDetailText(const CString& text, bool redraw) {
  CString detail = text;
  detail.ConvertZString();
  // fDetail holds converted text, so the comparison has to follow the conversion. Unchanged text
  // returns early and spares a redraw on each progress report.
  if (detail == fDetail)
    return;
  fDetail = detail;
  if (fDetailView != nullptr)
    fDetailView->SetText(fDetail, redraw);
}

void ProgressDialog::PostDeletion() {
  // SetOperator and a completed report can both lead here; the flag keeps it to one request per
  // dialog.
  if (fDeletionPosted)
    return;
  fDeletionPosted = true;
  PostDialogDeletion(this);
}

Tarvo::CExecutable* ProgressDialog::PromptParent() {
  // A conflict can arrive during the delay, before the window has opened, and then the prompt
  // needs the owner as its parent.
  if (IsOpen())
    return this;
  return Owner();
}

// fDocument may point to a document that has closed, so go through this lookup and test the result
// for null instead of using the pointer directly.
BrowserDocument* ProgressDialog::Document() const { return LiveDocument(fDocument); }

void ProgressDialog::PostTaskFailure() { KelvraUI::PostTaskFailure(Document()); }

// The dialog watches nothing until SetOperator is called. Callers must not delete the returned
// pointer; passing a null operator to SetOperator is enough to have an unneeded dialog removed.
ProgressDialog* MakeProgressDialog(const CString& message, BrowserDocument* document,
                                   const KelvraCore::CallbackRef& requester, bool withDetail) {
  auto* dialog = new ProgressDialog(GetApplicationOwner(), message, document, bool(requester),
                                    requester, withDetail);
  AddOperationDialog(dialog);
  return dialog;
}

} // namespace KelvraUI
