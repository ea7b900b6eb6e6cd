//===- application/dialogs/ConflictPrompts.cpp ----------------------------===//
#include "application/dialogs/ConflictPrompts.h"

#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CDesktop.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Asks the user how to settle an operator's conflicts and turns the pressed button into a
// resolution and a scope. TakenOperatorReport picks out the messages that matter, MoreItemsFollow
// tells whether a prompt needs its form for several items, and the text helpers put item and
// folder names into the wording. The functions keep no state of their own between calls: what the
// user chose goes back to the caller in a ReplaceAnswer or a bool.
constexpr int32_t kPromptIconNote = 2;

} // namespace

bool MoreItemsFollow(const KelvraCore::Operator& op) {
  try {
    // With 5 items, 3 processed gives 3 < 4 and true; 4 processed gives false, as the current item
    // is the last. A total of 0 wraps round in the unsigned subtraction and also gives true.
    return op.GetProcessedNodeCount() < op.GetTotalNodeCount() - 1u;
  } catch (...) {
    return true;
  }
}

// The button ids do not follow their labels: Yes is Auto Resolve, and No is Skip while more items
// follow but Replace for a single item. A change to the labels must be matched in the mapping of
// the reply.
ReplaceAnswer AskReplace(Tarvo::CExecutable* owner, const CString& text, bool moreItems) {
  MessageAlertSpec spec;
  spec.owner = owner;
  spec.style = moreItems ? Tarvo::kAlertStyle_YesCancelAllNo : Tarvo::kAlertStyle_YesNoCancel;
  spec.icon = kPromptIconNote;
  spec.message = text;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  spec.showCheckBox = moreItems;
  const CString autoResolve("$$$/Kelvra/AlertButtonLabel/AutoResolve=Auto Resolve");
  const CString replace("$$$/Kelvra/AlertButtonLabel/Replace=Replace");
  const CString cancel("$$$/Tarvo/ProgressDialog/Cancel=Cancel");
  spec.buttonLabels.push_back({Tarvo::kAlert_Yes.ID(), autoResolve});
  spec.buttonLabels.push_back({Tarvo::kAlert_Cancel.ID(), cancel});
  if (moreItems) {
    spec.checkBoxLabel = CString("$$$/Kelvra/AlertText/ApplyToAll=Apply to all?");
    spec.buttonLabels.push_back({Tarvo::kAlert_All.ID(), replace});
    spec.buttonLabels.push_back({Tarvo::kAlert_No.ID(), CString("$$$/Kelvra/AlertButtonLabel/Skip=Skip")});
  } else {
    spec.buttonLabels.push_back({Tarvo::kAlert_No.ID(), replace});
  }
  const MessageAlertAnswer reply = RunMessageAlert(spec);
  ReplaceAnswer answer;
  // Tested first because Cancel carries no resolution. The other fields keep their defaults,
  // replace and one conflict, so a caller must look at stop before using them.
  if (reply.button == Tarvo::kAlert_Cancel.ID()) {
    answer.stop = true;
    return answer;
  }
  // While more items follow, Replace arrives as All and falls through to the last branch.
  if (reply.button == Tarvo::kAlert_Yes.ID())
    answer.resolution = KelvraCore::kResolutionOverrideConditionally;
  else if (reply.button == Tarvo::kAlert_No.ID() && moreItems)
    answer.resolution = KelvraCore::kResolutionNoOverride;
  else
    answer.resolution = KelvraCore::kResolutionOverride;
  // The All id does not widen the scope; the ticked check box does.
  answer.scope = moreItems && reply.checked ? KelvraCore::kScopeApplyToAllConflicts
                                            : KelvraCore::kScopeApplyForOneConflictOnly;
  return answer;
}

ReplaceAnswer AskMoveLocked(Tarvo::CExecutable* owner, const CString& text, bool moreItems) {
  bool all = false;
  // Only the form for several items can set all, so the answer for a single item covers that item
  // alone.
  const bool yes = moreItems ? AskApplyToAll(owner, text, CString(), all)
                             : Confirm(owner, text, CString(), Tarvo::kAlertStyle_YesNo, nullptr);
  ReplaceAnswer answer;
  answer.resolution = yes ? KelvraCore::kResolutionOverride : KelvraCore::kResolutionNoOverride;
  answer.scope = all ? KelvraCore::kScopeApplyToAllConflicts : KelvraCore::kScopeApplyForOneConflictOnly;
  return answer;
}

bool Confirm(Tarvo::CExecutable* owner, const CString& message, const CString& detail, int32_t style,
             const char* key) {
  AlertRequest request;
  request.owner = owner;
  request.message = message;
  request.detail = detail;
  request.style = style;
  request.key = key;
  return ShowDontShowAgainAlert(request);
}

const KelvraCore::OperatorMessageData* TakenOperatorReport(const Tarvo::CMessage& msg) {
  const auto* node = dynamic_cast<const KelvraNodeMessage*>(&msg);
  // The result points into the message's notice and is not owned by the caller, so the notice must
  // outlive its use.
  const auto* data = node != nullptr && node->Kind() == 2
                         ? dynamic_cast<const KelvraCore::OperatorMessageData*>(node->Notice().get())
                         : nullptr;
  if (data == nullptr || !data->GetOperator())
    return nullptr;
  const int32_t s = data->GetOperationStatus();
  const int32_t p = data->GetProcessingStatus();
  return s == 5 || s == 3 || s == 4 || s == 6 || p == 2 || p == 3 || p == 4 ? data : nullptr;
}

CString Localised(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

CString WithItemName(const CString& text, const CString& path) {
  CString name;
  path.PathGetLastSegment(name);
  CString out = text;
  // The key becomes its localised text before the name goes in, because ^0 is looked for in that
  // text.
  out.ConvertZString();
  out.ReplaceHatParam(0, name);
  return out;
}

CString WithItemAndFolder(const CString& text, const CString& path) {
  CString folder = path;
  // For "/Photos/Trip/a.jpg" the file name is cut off and then the separator left at the end,
  // which makes "Trip" the last segment.
  folder.RemoveFileOrPathSegment();
  folder.RemoveTrailingSeparator();
  CString folderName;
  folder.PathGetLastSegment(folderName);
  CString out = WithItemName(text, path);
  out.ReplaceHatParam(1, folderName);
  return out;
}

bool DesktopInModalState() {
  const Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  return desktop != nullptr && desktop->InModalState();
}

} // namespace KelvraUI
