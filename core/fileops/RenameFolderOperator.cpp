//===- core/fileops/RenameFolderOperator.cpp - Renaming one folder -===//
#include "core/fileops/RenameFolderOperator.h"

#include "core/fs/FileSystemModel.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/FoldersMonitor.h"
#include "framework/support/CException.h"
#include "framework/runtime/CTimer.h"
#include "platform/sys/PlatSys.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Thrown by this file as well as by the rename itself, when the folder cannot be found or does not
// let its name be set. ConflictTypeForRename maps it to the access-denied conflict.
constexpr int32_t kAccessDenied = -5000;
// Stands for every name IsAcceptableFolderName refuses, not only one with a colon: "a/b" and ""
// are thrown with this code too and end as kConflictCustomText.
constexpr int32_t kNameHasColon = -1402;

/// A new name this folder may take: a leaf name without ":".
bool IsAcceptableFolderName(const CString& name) {
  return FileSystemModel::IsLeafName(name) && !name.ContainsASCII(":", true) &&
         !name.ContainsASCII("/", true);
}

} // namespace

/// The main-loop timer of one run: after 1.5 s, then every 0.1 s, it sends
/// the operator's progress while the rename lasts; at its first firing
/// after the rename it stops and deletes itself, on the main thread.
class RenameFolderOperator::ProgressTicker {
public:
  // The ticker is owned by nobody but its own timer callback, which deletes it, so no pointer to
  // it is handed out.
  static void Begin(const boost::shared_ptr<RenameFolderOperator>& op,
                    const std::shared_ptr<std::atomic<bool>>& renaming) {
    auto* ticker = new ProgressTicker(op, renaming);
    ticker->fTimer.StartTicking();
  }

private:
  ProgressTicker(const boost::shared_ptr<RenameFolderOperator>& op,
                 const std::shared_ptr<std::atomic<bool>>& renaming)
      : fOperator(op), fRenaming(renaming),
        fTimer(Tarvo::CSystemTime(1.5), &ProgressTicker::OnProgressTimer, this) {}

  // Runs for the first time 1.5 s after the start. A rename that took less has cleared the flag by
  // then, so it sends no progress at all.
  static void OnProgressTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                              const Tarvo::CSystemTime&, void* data) {
    auto* ticker = static_cast<ProgressTicker*>(data);
    boost::shared_ptr<RenameFolderOperator> op = ticker->fOperator.lock();
    if (!op || !ticker->fRenaming->load()) {
      timer.StopTicking();
      // The timer is a member of the ticker and goes with it, so it is stopped first, and neither
      // may be touched after the delete.
      delete ticker;
      return;
    }
    SendOperatorMessage(op);
    timer.SetPeriod(Tarvo::CSystemTime(0.1));
  }

  // Weak, so that a waiting timer does not keep a finished operator alive; a failed lock ends the
  // ticker.
  boost::weak_ptr<RenameFolderOperator> fOperator;
  std::shared_ptr<std::atomic<bool>> fRenaming;
  Tarvo::CTimer fTimer;
};

boost::shared_ptr<RenameFolderOperator> RenameFolderOperator::Create(const KelvraNodeRef& node,
                                                                     const CallbackRef& callback,
                                                                     int32_t option, bool noDialog,
                                                                     const CString& progressMessage,
                                                                     const CString& newName) {
  boost::shared_ptr<RenameFolderOperator> op(
      new RenameFolderOperator(node, callback, option, noDialog, progressMessage, newName));
  // Self() can only work once a shared pointer exists, which is too late for the constructor.
  // Prepare needs it to start the ticker.
  op->BindSelf(op);
  return op;
}

RenameFolderOperator::RenameFolderOperator(const KelvraNodeRef& node, const CallbackRef& callback,
                                           int32_t option, bool noDialog,
                                           const CString& progressMessage, const CString& newName)
    : WorkerOperator(option), fNode(node), fNewName(newName) {
  // Name and URI are kept apart from the node because a successful rename drops fNode: the undo
  // needs the old name, the redo the old URI.
  if (node) {
    fOldName = node->GetPhysicalFileName();
    fOldUri = node->GetURI();
  }
  SetCallback(callback);
  SetUISuppressed(noDialog);
  SetProgressMessage(progressMessage);
}

RenameFolderOperator::~RenameFolderOperator() = default;

// The worker writes the URI while other threads may ask for it, hence the lock and the copy. It is
// empty until a rename has succeeded.
CString RenameFolderOperator::GetNewURI() const {
  std::lock_guard<std::mutex> hold(fUriLock);
  return fNewUri;
}

// Only marks the run. RenameFolder looks at the mark after the rename, so a rename under way is
// completed and the folder has its new name although the run ends cancelled.
void RenameFolderOperator::Stop() { SetOperationStatus(kOperationInCancellation); }

int32_t RenameFolderOperator::ConflictTypeForRename(int32_t result) {
  switch (result) {
  case -48: return kConflictTargetFolderExists;
  case kNameHasColon:
  case -37: // not a leaf name
    return kConflictCustomText;
  case kAccessDenied:
  case -54:
  case -45:
  case -44:
  case -61:
  case -43:
  case -120: return kConflictFatalErrorTargetAccessDenied;
  default: return kConflictFatalErrorUnknown;
  }
}

void RenameFolderOperator::Prepare() {
  // Each run gets a flag of its own. A ticker left over from an earlier run still holds the old
  // flag, which is false, and so ends itself instead of serving the new run.
  fRenaming = std::make_shared<std::atomic<bool>>(true);
  if (plat::sys::IsMainThread())
    if (auto self = boost::static_pointer_cast<RenameFolderOperator>(Self()))
      ProgressTicker::Begin(self, fRenaming);
}

void RenameFolderOperator::Work() {
  struct Finished { // the timer falls silent on every path
    std::shared_ptr<std::atomic<bool>> renaming;
    ~Finished() {
      if (renaming)
        renaming->store(false);
    }
  } finished{fRenaming};
  RenameFolder();
  KeepOperationStatus();
}

void RenameFolderOperator::Report(int32_t type, const CString& message, const CString& name) {
  OperatorConflictInfo info;
  info.conflictType = type;
  info.customConflictMessage = message;
  info.currentPath = name;
  ReportError(info);
}

// Serves both directions. The first run and the redo go from fNode, or the folder at fOldUri, to
// fNewName; a restart goes from the folder at fNewUri back to fOldName.
void RenameFolderOperator::RenameFolder() {
  SetProcessingStatus(kProcessingInProgress);
  const bool undo = IsRestarting();
  const CString name = undo ? fOldName : fNewName;
  try {
    KelvraNodeRef node;
    if (undo) {
      node = KelvraNode::GetNode(GetNewURI());
      if (!node || node->TestCapability(KelvraCore::kItemCanSetName, CallbackRef()) == 0)
        throw Tarvo::CSystemError(kAccessDenied);
    } else {
      if (!fNode) {
        // A redo finds the folder by the name it had.
        fNode = KelvraNode::GetNode(fOldUri);
        if (!fNode || !fNode->Exists())
          throw Tarvo::CSystemError(kAccessDenied);
      }
      node = fNode;
      if (node->TestCapability(KelvraCore::kItemCanSetName, CallbackRef()) == 0)
        throw Tarvo::CSystemError(kAccessDenied);
      // The undo skips this check, as it puts back a name the folder already had.
      if (!IsAcceptableFolderName(name))
        throw Tarvo::CSystemError(kNameHasColon);
    }
    if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel())) {
      fParentWatcher = GetParentFolderWatcher(model->GetSpec());
      // Remembers whether this run did the pausing. A watcher somebody else had paused must stay
      // paused, so AfterRun resumes it only when this is set.
      fPausedParent = fParentWatcher && !fParentWatcher->IsPaused();
      if (fPausedParent)
        fParentWatcher->Pause();
    }
    KelvraNodeRef renamed = node->Rename(name, CallbackRef());
    if (!undo) {
      if (renamed) {
        std::lock_guard<std::mutex> hold(fUriLock);
        fNewUri = renamed->GetURI();
      }
      // The next run in this direction must look the folder up afresh by its old URI, which is
      // valid again once the undo is done.
      fNode.reset();
    }
    SetOperationStatus(GetOperationStatus() == kOperationInCancellation ? kOperationCancelled
                                                                        : kOperationSucceeded);
  } catch (const Tarvo::CSystemError& error) {
    const int32_t type = ConflictTypeForRename(error.Code());
    CString message;
    // The other conflict types speak for themselves; the unknown one carries the error's own text.
    if (type == kConflictFatalErrorUnknown)
      error.GetError(message);
    Report(type, message, name);
  }
}

void RenameFolderOperator::AfterRun() {
  if (fParentWatcher) {
    if (fPausedParent && fParentWatcher->IsPaused())
      fParentWatcher->Resume(true);
    fPausedParent = false;
    // Told even when this run did not pause the watcher, since the folder's content may have
    // changed either way.
    fParentWatcher->NotifyChanged();
    fParentWatcher.reset();
  }
  if (CallbackRef finish = fFinish)
    finish->Invoke(2, 0, boost::shared_ptr<MessageData>());
}

} // namespace KelvraCore
