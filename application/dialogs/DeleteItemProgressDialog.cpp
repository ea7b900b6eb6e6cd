//===- application/dialogs/DeleteItemProgressDialog.cpp -------------------===//
#include "application/dialogs/DeleteItemProgressDialog.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/shell/ShellAlerts.h"
#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/DeleteOperator.h"
#include "core/services/Operator.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using KelvraCore::Operator;
using KelvraCore::OperatorConflictInfo;
using KelvraCore::OperatorMessageData;
using Tarvo::CString;

namespace {

// Drives the window of a move to the Trash from the operator's messages. HandleOperatorMessage
// sorts each message by status: it closes the window, answers a conflict, shows an error text or
// leaves the message to the copy dialog. The delete questions go through AskToDelete, which picks
// the wording by where the items lie, as told by the shared probe gProbe, and gives the operator
// its answer. Refusals and items on servers or removable volumes set fInvalidateUndo. The
// destructor then brings browser windows, collections and filter results up to date.
constexpr int32_t kDeleteStyleOKCancel = 1;
constexpr int32_t kOnServer = ZFileSpec::kLocationNetwork;
constexpr int32_t kOnRemovable = ZFileSpec::kLocationRemovable;

// A null node gives 0, which matches neither the server nor the removable value, so it is treated
// like a local item.
int32_t FileSpecLocation(const KelvraCore::KelvraNodeRef& node) {
  return node ? node->GetFileSpec().GetLocationType() : 0;
}

// Shared by all dialogs of this class, so replacing it changes the questions of dialogs that are
// already running too.
DeleteItemProgressDialog::LocationProbe gProbe = &FileSpecLocation;

} // namespace

DeleteItemProgressDialog::DeleteItemProgressDialog(Tarvo::CExecutable* owner, const CString& text,
                                                   BrowserDocument* document)
    : PCopyProgressDialog(owner, text, document) {}

DeleteItemProgressDialog::~DeleteItemProgressDialog() {
  // Without a document there is no window to bring up to date, and all the steps below are
  // skipped, the filter clean-up included.
  BrowserDocument* document = Document();
  if (document == nullptr)
    return;
  RevalidateBrowserWindows(true);
  if (BrowserWindow* window = LiveWindowOf(document))
    if (const KelvraCore::KelvraNodeRef collections = window->GetCollectionListNode()) {
      // The reload comes before the request, so that the request asks for the collections anew
      // rather than for the list from before the deletion.
      collections->ReloadInfoset(KelvraCore::kChildrenInfoset);
      collections->RequestInfoset(KelvraCore::kChildrenInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    }
  const auto* deletion = dynamic_cast<const KelvraCore::DeleteOperator*>(fOperator.get());
  // The cast gives null for a missing operator or one of another kind. An operator that is
  // restarting still has its work ahead, so its items must stay in the filter results for now.
  if (deletion != nullptr && !deletion->IsRestarting()) {
    KelvraCore::NodeList deleted;
    for (const KelvraCore::DeleteItem& item : deletion->GetItems())
      deleted.push_back(item.node);
    RemoveNodesFromFilters(deleted);
  }
}

DeleteItemProgressDialog::LocationProbe DeleteItemProgressDialog::SetLocationProbe(LocationProbe probe) {
  const LocationProbe previous = gProbe;
  // gProbe is called without a null test, so null is turned into the default here. Putting the
  // returned probe back restores the earlier state.
  gProbe = probe != nullptr ? probe : &FileSpecLocation;
  return previous;
}

void DeleteItemProgressDialog::HandleOperatorMessage(const OperatorMessageData& data) {
  // This local reference keeps the operator alive until the handler returns, also while a question
  // is on screen.
  const boost::shared_ptr<Operator> op = data.GetOperator();
  if (!op)
    return;
  const int32_t s = data.GetOperationStatus();
  const int32_t p = data.GetProcessingStatus();
  // Cancellation is tested before completion, so a message that carries both closes the window
  // without End().
  if (s == KelvraCore::kOperationCancelled) {
    PostClose();
    return;
  }
  if (p == KelvraCore::kProcessingCompleted) {
    // A second completion message must not end and close the dialog again.
    if (!fClosePosted) {
      End();
      PostClose();
    }
    return;
  }
  if (s == KelvraCore::kOperationInConflict) {
    const OperatorConflictInfo info = op->GetConflictInfo();
    const int32_t type = info.conflictType;
    // In any display mode but 0 nobody is asked: the first conflict is overridden for all that
    // follow, before the type is looked at.
    if (GetDialogDisplayMode() != 0) {
      op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyToAllConflicts);
      return;
    }
    switch (type) {
    case KelvraCore::kConflictCustomText:
      // With the delay at 0, the report on the next line opens the window at once instead of
      // waiting out the rest of the delay.
      SetShowDelay(0);
      SetComplete(op->GetPercentageComplete(), 1.0);
      op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
      return;
    case KelvraCore::kConflictUndoDelete:
      op->ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
      return;
    case KelvraCore::kConflictFileIsBusy:
      // The Preview panel shows the busy item anew, which lets its file go,
      // and the item is deleted; without one showing it, the item is
      // passed over, as one whose node is gone.
      op->ResolveConflict(type,
                          ReloadPreviewOf(Document(), info.originalPath)
                              ? KelvraCore::kResolutionOverride
                              : KelvraCore::kResolutionNoOverride,
                          KelvraCore::kScopeApplyForOneConflictOnly);
      return;
    case KelvraCore::kConflictDeleteFile:
    case KelvraCore::kConflictDeleteMultipleFiles:
    case KelvraCore::kConflictDeleteReadOnlyFile: AskToDelete(*op, info); return;
    case KelvraCore::kConflictMessageCustom:
      if (fNavigationNode && Document() != nullptr)
        Document()->NavigateToNode(fNavigationNode);
      op->ResolveConflict(type, KelvraCore::kResolutionOverrideConditionally,
                          KelvraCore::kScopeApplyToAllConflicts);
      return;
    default:
      // Conflicts of other types are answered here only when fAutoResolveAll is set. The return
      // keeps them from the base handler in both cases.
      if (fAutoResolveAll)
        op->ResolveConflict(type, KelvraCore::kResolutionOverrideConditionally,
                            KelvraCore::kScopeApplyToAllConflicts);
      return;
    }
  }
  if (s == KelvraCore::kOperationInError) {
    if (!fShowUI)
      return;
    const int32_t type = op->GetConflictInfo().conflictType;
    CString text;
    if (type == KelvraCore::kConflictFatalErrorUnknown) {
      text = Localised("$$$/Kelvra/AlertText/DeleteProgressDialog/kConflictFatalErrorUnknown=An error has "
                       "occurred during the ^0 operation. Some files may not have been processed.");
      text.ReplaceHatParam(0, Localised("$$$/Kelvra/DeleteDialog/Delete=delete"));
    } else if (type == KelvraCore::kConflictFatalErrorStorageFull) {
      text = Localised("$$$/Kelvra/AlertText/kConflictFatalErrorDiskFull=The operation cannot be completed "
                       "because the disk is full. Some files may not have been processed.");
    } else if (type == KelvraCore::kConflictFatalErrorTargetAccessDenied) {
      text = Localised("$$$/Kelvra/AlertText/kConflictFatalErrorAccessDenied=The operation cannot be "
                       "completed because you do not have sufficient permissions.");
    }
    // Types without a text of their own leave it empty and raise no alert; a full disk, denied
    // access and the unknown fatal error have one.
    if (text.NotEmpty())
      ShowAlert(nullptr, text, CString());
    return;
  }
  // What is left, such as plain progress, is handled as for a copy or move.
  PCopyProgressDialog::HandleOperatorMessage(data);
}

// Builds question, explanation and key from the conflict type, asks, and resolves the conflict
// exactly once on every path; the operator waits for that answer.
void DeleteItemProgressDialog::AskToDelete(Operator& op, const OperatorConflictInfo& info) {
  const int32_t type = info.conflictType;
  CString question;
  CString explanation;
  const char* key = nullptr;
  bool awayVolume = false; // a server or removable volume: refresh afterwards
  if (type == KelvraCore::kConflictDeleteMultipleFiles) {
    question = Localised("$$$/Kelvra/AlertText/DeleteMultipleNode/Mac=Are you sure you want to move these "
                         "^0 items to the Trash?");
    question.ReplaceHatParam(0, Tarvo::UInt32ToString(op.GetTotalNodeCount()));
    bool server = false;
    // A server item settles both flags, so the search ends there. A removable one sets only
    // awayVolume and the search goes on, as a later server item still changes the text. Locations
    // 1, 4, 2 thus give the server warning and key.
    for (const KelvraCore::KelvraNodeRef& node : op.GetNodes()) {
      const int32_t where = gProbe(node);
      if (where == kOnRemovable)
        awayVolume = true;
      if (where == kOnServer) {
        server = awayVolume = true;
        break;
      }
    }
    if (server)
      explanation = Localised("$$$/Kelvra/AlertText/RemoteFilesDeletionWarning=Files stored on a server may "
                              "be permanently deleted");
    key = server ? "DNSADeleteMultipleRemoteFiles" : "DNSADeleteMultipleFiles";
  } else {
    // Can be null when no node is known for the path; location and key then fall back to those of
    // a plain local file.
    const KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(info.originalPath, CString());
    const bool container = node && node->IsContainer();
    if (type == KelvraCore::kConflictDeleteFile) {
      question = WithItemName(CString("$$$/Kelvra/AlertText/DeleteSingleNode/Mac=Are you sure you want to "
                                      "move ^U^0^U to the Trash?"),
                              info.originalPath);
      const int32_t where = node ? gProbe(node) : 0;
      // The warning text is for servers alone, but a removable volume counts here too, because it
      // also sets fInvalidateUndo below.
      awayVolume = where == kOnServer || where == kOnRemovable;
      if (!node)
        key = "DNSADeleteSingleFile";
      else if (where == kOnServer)
        key = container ? "DNSADeleteSingleRemoteContainer" : "DNSADeleteSingleRemoteFile";
      else
        key = container ? "DNSADeleteSingleContainer" : "DNSADeleteSingleFile";
      if (where == kOnServer)
        explanation = Localised("$$$/Kelvra/AlertText/SingleRemoteFilesDeletionWarning=Files stored on a "
                                "server may be permanently deleted");
    } else {
      question = WithItemName(CString("$$$/Kelvra/AlertText/DeleteReadOnlyFile/Mac=Are you sure you want to "
                                      "delete the locked item ^U^0^U?"),
                              info.originalPath);
      key = container ? "DNSADeleteLockedContainer" : "DNSADeleteLockedFile";
    }
  }
  bool all = false;
  bool confirmed = false;
  // While another modal window runs no question is put and confirmed stays false, so the deletion
  // is aborted as if refused.
  if (!DesktopInModalState()) {
    // The apply-to-all choice makes sense only with more than one item; a single locked item gets
    // the plain confirmation.
    if (type == KelvraCore::kConflictDeleteReadOnlyFile && op.GetTotalNodeCount() > 1) {
      confirmed = AskApplyToAll(nullptr, question, CString(), all);
    } else {
      confirmed = Confirm(PromptParent(), question, explanation, kDeleteStyleOKCancel, key);
    }
  }
  if (confirmed)
    RestoreFocusAfterOperation(Document());
  else
    fInvalidateUndo = true;
  // A refusal aborts the operation instead of skipping the item. The scope follows the
  // apply-to-all answer, which stays false in the plain confirmation.
  op.ResolveConflict(type, confirmed ? KelvraCore::kResolutionOverride : KelvraCore::kResolutionAbort,
                     all ? KelvraCore::kScopeApplyToAllConflicts : KelvraCore::kScopeApplyForOneConflictOnly);
  // Set even after a yes.
  if (awayVolume)
    fInvalidateUndo = true;
  // The time spent on the question must not count towards the delay: after a 10 second answer, a 2
  // second delay would otherwise open the window at the very next report.
  RestartShowClock();
}

DeleteItemProgressDialog* MakeDeleteProgressDialog(const CString& text, BrowserDocument* document) {
  auto* dialog = new DeleteItemProgressDialog(GetApplicationOwner(), text, document);
  AddOperationDialog(dialog);
  return dialog;
}

} // namespace KelvraUI
