//===- application/dialogs/PCopyProgressDialog.cpp ------------------------===//
#include "application/dialogs/PCopyProgressDialog.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/panels/LivenessToken.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"
#include "core/fileops/MoveCopyOperator.h"
#include "framework/windows/CWindowState.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using KelvraCore::Operator;
using KelvraCore::OperatorConflictInfo;
using KelvraCore::OperatorMessageData;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr double kCopyShowDelay = 1.0;

} // namespace

PCopyProgressDialog::PCopyProgressDialog(Tarvo::CExecutable* owner, const CString& text,
                                         BrowserDocument* document)
    : DelayedProgressDialog(owner, Tarvo::kWin_Document,
                            Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanMove | Tarvo::kWin_CanBullseye),
                            Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(450, 100),
                                                Tarvo::CPointL(-50, -33)),
                            text, kCopyShowDelay, true),
      fCallback(std::make_unique<NodeNoticeLink>(this)), fDocument(document) {
  SetAutoDelete(false);
}

PCopyProgressDialog::~PCopyProgressDialog() {
  fCallback.reset();
  BrowserDocument* document = Document();
  if (document == nullptr)
    return;
  if (fOperator && fOperator->GetPurpose() == KelvraCore::kPurposeMove) {
    RevalidateBrowserWindows(true);
    // The moved items leave the search and linked-files results they were in.
    const auto* transfer = dynamic_cast<const KelvraCore::MoveCopyOperator*>(fOperator.get());
    if (transfer != nullptr && !transfer->IsRestarting()) {
      KelvraCore::NodeList moved;
      for (const KelvraCore::TransferItem& item : transfer->GetItems())
        moved.push_back(item.node);
      RemoveNodesFromFilters(moved);
    }
  }
  // The undo stack is the window's: kBrowser_TaskFailure empties it.
  if (fInvalidateUndo)
    PostTaskFailure(document);
}

bool PCopyProgressDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  return StopOnCommand(msg, fOperator.get()) || DelayedProgressDialog::HandleCommand(msg);
}

void PCopyProgressDialog::DoBuild() {
  Tarvo::CProgressDialog::DoBuild();
  const CRectL b = Bounds();
  PlaceControls(CRectL(b.left + 15, b.top + 15, b.right - 15, b.bottom - 50),
                CRectL(b.left + 15, b.bottom - 32, b.right - 125, b.bottom - 18),
                CRectL(b.right - 110, b.bottom - 35, b.right - 15, b.bottom - 15));
  SetTitle(GetDialogTitle());
}

KelvraCore::CallbackRef PCopyProgressDialog::GetCallback() const { return fCallback->Handle(); }

void PCopyProgressDialog::SetOperator(const boost::shared_ptr<Operator>& op) {
  fOperator = op;
  if (!op || op->GetProcessingStatus() == KelvraCore::kProcessingCompleted ||
      op->GetOperationStatus() == KelvraCore::kOperationInError) {
    PostClose();
    return;
  }
  const int32_t mode = GetDialogDisplayMode();
  fShowUI = mode == 0 && !op->IsUISuppressed();
  if (mode == 0)
    BeginShowing();
}

bool PCopyProgressDialog::HandleOther(const Tarvo::CMessage& msg) {
  // Every completion is taken, also one that ends incomplete (a declined
  // confirmation) or failed: otherwise the dialog would never close.
  const OperatorMessageData* data = TakenOperatorReport(msg);
  if (data == nullptr)
    return DelayedProgressDialog::HandleOther(msg);
  HandleOperatorMessage(*data);
  return true;
}

void PCopyProgressDialog::HandleOperatorMessage(const OperatorMessageData& data) {
  const boost::shared_ptr<Operator> op = data.GetOperator();
  if (!op)
    return;
  const OperatorConflictInfo info = op->GetConflictInfo();
  const int32_t s = data.GetOperationStatus();
  const int32_t p = data.GetProcessingStatus();
  if (p == KelvraCore::kProcessingCompleted) {
    if (s == KelvraCore::kOperationCancelled)
      fInvalidateUndo = true;
    PostClose();
    return;
  }
  if (s == KelvraCore::kOperationInConflict) {
    HandleConflict(*op, info);
    return;
  }
  if (s == KelvraCore::kOperationInError) {
    if (fShowUI)
      ShowError(*op, info);
    return;
  }
  if (p == KelvraCore::kProcessingInProgress && fShowUI)
    SetComplete(op->GetPercentageComplete(), 1.0);
}

void PCopyProgressDialog::HandleConflict(const Operator& opRef, const OperatorConflictInfo& info) {
  auto& op = const_cast<Operator&>(opRef);
  const int32_t type = info.conflictType;
  if (type == KelvraCore::kConflictCustomText) {
    SetShowDelay(0);
    SetComplete(op.GetPercentageComplete(), 1.0);
    op.ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyForOneConflictOnly);
    return;
  }
  if (!fShowUI) {
    fInvalidateUndo = true;
    op.ResolveConflict(type, KelvraCore::kResolutionOverride, KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  CString text;
  if (type == KelvraCore::kConflictMoveReadOnlyFile)
    text = WithItemName(CString("$$$/Kelvra/AlertText/MoveReadOnlyFileConflict/Mac=Are you sure you "
                                "want to move the locked item ^U^0^U?"),
                        info.originalPath);
  else if (type == KelvraCore::kConflictTargetFolderExists)
    text = WithItemName(CString("$$$/Kelvra/AlertText/FolderExistsConflict=The folder ^U^0^U already exists."),
                        info.currentPath);
  else if (type == KelvraCore::kConflictFileExists)
    text = WithItemAndFolder(CString("$$$/Kelvra/AlertText/ReplaceFileExistsConflict=An item with the "
                                     "name ^U^0^U already exists in ^U^1^U."),
                             info.currentPath);
  else
    text = WithItemAndFolder(CString("$$$/Kelvra/AlertText/ReadOnlyFileExistsConflict/Mac=A locked item "
                                     "with the name ^U^0^U already exists in ^U^1^U."),
                             info.currentPath);
  const bool more = MoreItemsFollow(op);
  if (type == KelvraCore::kConflictMoveReadOnlyFile) {
    const ReplaceAnswer answer = AskMoveLocked(PromptParent(), text, more);
    op.ResolveConflict(type, answer.resolution, answer.scope);
    return;
  }
  if (type == KelvraCore::kConflictMessageCustom) {
    if (fNavigationNode && Document() != nullptr)
      Document()->NavigateToNode(fNavigationNode);
    op.ResolveConflict(type, KelvraCore::kResolutionOverrideConditionally,
                       KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  if (fAutoResolveAll) {
    op.ResolveConflict(type, KelvraCore::kResolutionOverrideConditionally,
                       KelvraCore::kScopeApplyToAllConflicts);
    return;
  }
  const ReplaceAnswer answer = AskReplace(PromptParent(), text, more);
  if (answer.stop) {
    op.Stop();
    return;
  }
  if (answer.resolution == KelvraCore::kResolutionOverride)
    fInvalidateUndo = true;
  op.ResolveConflict(type, answer.resolution, answer.scope);
}

void PCopyProgressDialog::ShowError(const Operator& op, const OperatorConflictInfo& info) {
  const int32_t purpose = op.GetPurpose();
  const bool copy = purpose == KelvraCore::kPurposeCopy;
  const bool move = purpose == KelvraCore::kPurposeMove;
  const char* key = nullptr;
  switch (info.conflictType) {
  case 9:
    key = copy   ? "$$$/Kelvra/AlertText/FatalErrorFileNotAvailabler=Cannot copy ^U^0^U. The item is no longer available."
          : move ? "$$$/Kelvra/AlertText/FatalErrorFileNotAvailable=Cannot move ^U^0^U. The item is no longer available."
                 : nullptr;
    break;
  case 6:
    key = copy   ? "$$$/Kelvra/AlertText/FatalErrorCopySameFile=Cannot copy ^U^0^U. A file with the same name already exists in that location."
          : move ? "$$$/Kelvra/AlertText/FatalErrorMoveSameFile=Cannot move ^U^0^U. A file with the same name already exists in that location."
                 : nullptr;
    break;
  case 7:
    key = copy   ? "$$$/Kelvra/AlertText/FatalErrorCopySameFolder=Cannot copy ^U^0^U. A folder with the same name already exists in that location."
          : move ? "$$$/Kelvra/AlertText/FatalErrorMoveSameFolder=Cannot move ^U^0^U. A folder with the same name already exists in that location."
                 : nullptr;
    break;
  case 8:
    key = copy   ? "$$$/Kelvra/AlertText/FatalErrorCopyToChild=Cannot copy ^U^0^U. The item cannot be copied into itself."
          : move ? "$$$/Kelvra/AlertText/FatalErrorMoveToChild=Cannot move ^U^0^U. The item cannot be moved into itself."
                 : nullptr;
    break;
  case 10:
    key = "$$$/Kelvra/AlertText/kConflictFatalErrorDiskFull=The operation cannot be completed because the disk is full. Some files may not have been processed.";
    break;
  case 12:
    key = "$$$/Kelvra/AlertText/kConflictFatalErrorAccessDenied=The operation cannot be completed because you do not have sufficient permissions.";
    break;
  case 13:
    key = "$$$/Kelvra/AlertText/CopyProgressDialog/kConflictFatalErrorUnknown=An error has occurred during the ^0 operation. Some files may not have been processed.";
    break;
  default: break;
  }
  if (key == nullptr)
    return;
  CString message;
  if (info.conflictType == 13) {
    message = Localised(key);
    message.ReplaceHatParam(0, copy   ? Localised("$$$/Kelvra/CopyMoveDialog/Copy=copy")
                               : move ? Localised("$$$/Kelvra/CopyMoveDialog/Move=move")
                                      : CString());
  } else {
    message = WithItemName(CString(key), info.currentPath);
  }
  if (message.NotEmpty())
    ShowAlert(nullptr, message, CString());
}

void PCopyProgressDialog::SetNavigationNode(const KelvraCore::KelvraNodeRef& node) {
  if (node)
    fNavigationNode = node;
}

void PCopyProgressDialog::ForgetDocument(BrowserDocument* document) {
  if (fDocument == document)
    fDocument = nullptr;
}

void PCopyProgressDialog::PostClose() {
  if (fClosePosted)
    return;
  fClosePosted = true;
  PostDialogDeletion(this);
}

Tarvo::CExecutable* PCopyProgressDialog::PromptParent() { return IsOpen() ? this : Owner(); }

BrowserDocument* PCopyProgressDialog::Document() const { return LiveDocument(fDocument); }

PCopyProgressDialog* MakeCopyProgressDialog(const CString& text, BrowserDocument* document) {
  auto* dialog = new PCopyProgressDialog(GetApplicationOwner(), text, document);
  AddOperationDialog(dialog);
  return dialog;
}

} // namespace KelvraUI
