//===- core/fileops/DeleteOperator.cpp - Moving nodes to the Trash -===//
#include "core/fileops/DeleteOperator.h"
#include "core/fileops/TransferPaths.h"

#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "common/FileSystemUtilities.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/search/RecentFiles.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/fs/PlatTrash.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using namespace transfer;

namespace {

// Moves a list of file-system nodes to the Trash, or on a restart moves them back. Prepare may
// pause the watcher of the first node's parent folder, Work does the run, and AfterRun resumes
// that watcher and invokes the completion callback. A first run confirms, collects the nodes into
// fItems and trashes them one by one; a restart goes straight to PutBack, which reads the trash
// paths, companions and labels the first run left in fItems. Questions go out through Ask, and
// ResolveConflict turns the client's choice into bits in fCurrent for the open question and in
// fAll for later ones.
constexpr int32_t kCanDeleteItem = 0x4;
constexpr int32_t kFileBusy = -47;
constexpr int32_t kNoTrash = -61;

double TrashClockNow() { return Tarvo::CSystemTime::Now().Seconds(); }

bool TrashEntryExists(const CString& path) {
  struct stat st;
  // Uses lstat, not stat, so a symbolic link in the Trash counts as present even when its target
  // is gone. An empty path, meaning not trashed or already back, gives false without touching the
  // disk.
  return !path.IsEmpty() && ::lstat(path.UTF8String().c_str(), &st) == 0;
}

/// A failed move to the Trash as the conflict it reports. A trash that
/// refuses the item (-61) is a denied access like the others.
int32_t TrashFailureType(int32_t result) {
  return result == kNoTrash ? kConflictFatalErrorTargetAccessDenied : ConflictTypeForResult(result);
}

} // namespace

// Construction ---------------------------------------------------------------------------

boost::shared_ptr<DeleteOperator> DeleteOperator::Create(const NodeList& nodes,
                                                         const CallbackRef& callback,
                                                         int32_t option, bool noDialog,
                                                         const CString& progressMessage) {
  boost::shared_ptr<DeleteOperator> op(
      new DeleteOperator(nodes, callback, option, noDialog, progressMessage));
  // Has to follow the construction of the shared pointer, because inside the constructor no shared
  // pointer owns the object yet.
  op->BindSelf(op);
  return op;
}

DeleteOperator::DeleteOperator(const NodeList& nodes, const CallbackRef& callback, int32_t option,
                               bool noDialog, const CString& progressMessage)
    : WorkerOperator(option), fNoDialog(noDialog) {
  fNodes = nodes;
  SetCallback(callback);
  SetUISuppressed(noDialog);
  SetType(kOperatorTypeProgressBackground);
  SetProgressMessage(progressMessage);
  SetTotalBytesTransferred(0);
  // Counts the nodes as passed in, including null ones and those without a file-system model,
  // which CollectItems later leaves out.
  SetTotalNodeCount(static_cast<uint32_t>(nodes.size()));
  SetProcessedNodeCount(0);
}

DeleteOperator::~DeleteOperator() = default;

double DeleteOperator::GetPercentageComplete() const {
  const uint32_t total = GetTotalNodeCount();
  // Guards the division for an empty node list. The processed count grows just for items that
  // reached the Trash: with 4 nodes and one kept because it is locked, the run ends at 3 / 4 =
  // 0.75, not 1.
  if (total == 0)
    return 0;
  return double(GetProcessedNodeCount()) / double(total);
}

// Conflicts --------------------------------------------------------------------------------

uint32_t DeleteOperator::Ask(int32_t type, const DeleteItem* item) {
  // Clears the bits of the previous question, since ResolveConflict adds to fCurrent and would
  // otherwise carry an old answer into this one.
  fCurrent = 0;
  if (!GetCallback()) {
    // Recording the bit in fAll as well makes TrashItem skip its lock check for the items that
    // follow.
    fAll.fetch_or(kAnswerProceedAll);
    fCurrent = kAnswerProceedAll;
    return kAnswerProceedAll;
  }
  OperatorConflictInfo info;
  info.conflictType = type;
  if (item)
    info.originalPath = CString::FromUTF8(item->formerPath);
  const uint32_t answer = AskConflict(info, kAnswerProceedAll);
  // A stop while asking is no answer at all.
  return IsStopped() ? 0 : answer;
}

void DeleteOperator::Report(int32_t type, const DeleteItem* item) {
  // Without a callback nothing is sent, but the run still ends in error.
  ReportError(type, item ? CString::FromUTF8(item->formerPath) : CString());
}

void DeleteOperator::ResolveConflict(int32_t type, int32_t resolution, int32_t scope) {
  // An answer that arrives when no question is open is dropped, so it cannot alter fAll or the
  // next question.
  if (GetOperationStatus() != kOperationInConflict)
    return;
  // Both values are worked out first, and the one for all is stored only under the apply-to-all
  // scope. Overriding a locked file gives current 0x10 and all 0x20: with the narrow scope the
  // next locked item is asked about again, with the wide one TrashItem no longer checks for locks.
  uint32_t all = fAll.load();
  uint32_t current = fCurrent.load();
  const bool confirmation = type == kConflictDeleteFile || type == kConflictDeleteMultipleFiles;
  switch (resolution) {
  case kResolutionNoOverride:
    if (type == kConflictDeleteReadOnlyFile) {
      current |= kAnswerKeepLocked;
      all |= kAnswerKeepLocked;
    } else if (confirmation) {
      current |= kAnswerKeep;
      all |= kAnswerKeep;
    }
    break;
  case kResolutionAbort:
    // The stop is set before Answer wakes the waiting question, so Ask finds IsStopped true and
    // returns 0. The answers for all stay as they were.
    WorkerOperator::Stop();
    fCurrent = current;
    Answer(current);
    return;
  case kResolutionOverride:
    if (type == kConflictDeleteReadOnlyFile) {
      current |= kAnswerTrashLocked;
      all |= kAnswerProceedAll;
    } else if (confirmation || type == kConflictFileIsBusy) {
      current |= kAnswerProceed;
      all |= kAnswerProceedAll;
    }
    break;
  default: break;
  }
  if (scope == kScopeApplyToAllConflicts)
    fAll = all;
  fCurrent = current;
  Answer(current);
}

// The run --------------------------------------------------------------------------------------

void DeleteOperator::Prepare() {
  // On a restart the watcher found by the first run is kept in fParentWatcher, so AfterRun can
  // still notify it.
  if (IsRestarting() || fNodes.empty() || !fNodes.front())
    return;
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(fNodes.front()->GetModel());
  if (!model)
    return;
  fParentWatcher = GetParentFolderWatcher(model->GetSpec());
  // A watcher paused elsewhere is left to whoever paused it.
  fPausedParent = fParentWatcher && !fParentWatcher->IsPaused();
  if (fPausedParent)
    fParentWatcher->Pause();
}

void DeleteOperator::Work() {
  // Starts the half-second progress interval at the beginning of the run, so the first items do
  // not send at once.
  fLastProgress = TrashClockNow();
  ClearStop();
  SetProcessedNodeCount(0);
  if (IsRestarting()) {
    PutBack();
    return;
  }
  if (!fNoDialog) {
    if (fNodes.size() > 1) {
      const uint32_t answer = Ask(kConflictDeleteMultipleFiles, nullptr);
      // Leaving here, before CollectItems, keeps fItems empty, so a later restart finds nothing to
      // put back.
      if (IsStopped() || (answer & kAnswerKeep)) {
        KeepOperationStatus();
        return;
      }
    } else if (fNodes.size() == 1 && fNodes.front()) {
      if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(fNodes.front()->GetModel())) {
        DeleteItem asked;
        asked.formerPath = PathOf(model->GetSpec());
        const uint32_t answer = Ask(kConflictDeleteFile, &asked);
        if (IsStopped() || (answer & (kAnswerKeep | kAnswerKeepLocked))) {
          KeepOperationStatus();
          return;
        }
      }
    }
  }
  CollectItems();
  if (GetOperationStatus() == kOperationInError)
    return;
  // Forgets what the confirmation left for all. Confirming with apply-to-all sets 0x20, which
  // would otherwise also silence the questions about locked items.
  fAll = 0;
  TrashItems();
  if (!IsStopped() && GetOperationStatus() != kOperationInError)
    FinishItems();
}

void DeleteOperator::AfterRun() {
  if (fParentWatcher) {
    // Resumes the watcher only if Prepare paused it and it is still paused. The change notice
    // below goes out in either case, also after a restart, where fPausedParent is false.
    if (fPausedParent && fParentWatcher->IsPaused())
      fParentWatcher->Resume(true);
    fPausedParent = false;
    fParentWatcher->NotifyChanged();
  }
  if (CallbackRef completion = fCompletion)
    completion->Invoke(2, 0, boost::shared_ptr<MessageData>());
}

void DeleteOperator::CollectItems() {
  // The list is built once per operator. It holds the trash paths that PutBack needs, so building
  // it again would add duplicates with empty paths.
  if (fCollected)
    return;
  fCollected = true;
  // Sidecars are looked up for the whole list before any item moves, while the files still lie
  // side by side.
  if (!fNodes.empty())
    fSidecars = KelvraNode::GetSidecars(fNodes);
  for (const KelvraNodeRef& node : fNodes) {
    if (IsStopped() || GetOperationStatus() == kOperationInError)
      break;
    if (!node)
      continue;
    auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
    if (!model)
      continue;
    DeleteItem item;
    item.node = node;
    item.model = model;
    item.spec = model->GetSpec();
    item.formerPath = PathOf(item.spec);
    fItems.push_back(item);
    node->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
  }
}

void DeleteOperator::TrashItems() {
  // Lives until the function returns, so AfterTrashing runs under it too.
  CHaltWorkerThreads halt(true);
  bool first = true;
  try {
    for (DeleteItem& item : fItems) {
      if (IsStopped())
        break;
      if (!TrashItem(item, first))
        break;
    }
  } catch (...) {
    // Whatever broke off the loop, the run reports it; what already went
    // to the Trash is still set aside below.
    Report(kConflictFatalErrorUnknown, nullptr);
  }
  AfterTrashing();
}

bool DeleteOperator::TrashItem(DeleteItem& item, bool& first) {
  // An item that may not be deleted is passed over: true means go on with the next one, and it is
  // not counted as processed.
  if (!item.node || item.node->TestCapability(kCanDeleteItem, CallbackRef()) != 1)
    return true;
  // Proceed-all is tested before keep-locked, so it wins if both bits are set. Otherwise a
  // keep-locked answer for all skips the item without a question.
  if (!(fAll.load() & kAnswerProceedAll) && FileSystemUtilities::IsFileLocked(item.spec)) {
    if (fAll.load() & kAnswerKeepLocked)
      return true;
    const uint32_t answer = Ask(kConflictDeleteReadOnlyFile, &item);
    if (IsStopped())
      return false;
    if (!(answer & (kAnswerTrashLocked | kAnswerProceedAll)))
      return true;
  }
  if (!item.model)
    return true;
  // Sent once per run, just before the first item that is really about to move, so skipped items
  // do not trigger it. The answer itself is ignored; only a stop matters.
  if (first) {
    // The client learns that files are about to go (to record the undo).
    Ask(kConflictMessageCustom, &item);
    first = false;
    if (IsStopped())
      return false;
  }
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  // Read before the move and kept in the item, because the entry is cleared after a successful
  // move and PutBack writes it back from here.
  item.hadLabel = labels.GetLabelAndRating(item.model, item.label, item.rating);
  int busyTries = 0;
  for (;;) {
    CString trashed;
    const int32_t result = FileSystemModel::MoveToTrash(item.model, trashed);
    if (result == 0) {
      // A filled trash path is what marks the item as gone; AfterTrashing and PutBack both decide
      // by it.
      item.trashPath = trashed;
      break;
    }
    if (result == kFileBusy) {
      // Held open by another program: asked again until it can go, or
      // given up after a bound when there is no one to ask.
      if (GetCallback()) {
        Ask(kConflictFileIsBusy, &item);
        // The answer's bits are not looked at here: the move is tried again after any answer, and
        // a stop is the way out while the file stays busy.
        if (IsStopped())
          return false;
        continue;
      }
      // Pre-increment with "<" gives 20 moves in all with 19 waits between them; the 20th busy
      // result is reported and the loop over items goes on.
      if (++busyTries < kBusyAttempts) {
        KelvraCommon::WaitAWhile(50, nullptr);
        continue;
      }
      Report(kConflictFatalErrorTargetAccessDenied, &item);
      return true;
    }
    Report(TrashFailureType(result), &item);
    return true;
  }
  // Its label and rating leave the side file only once the item is gone.
  if (item.hadLabel) {
    const CString former = CString::FromUTF8(item.formerPath);
    labels.SetLabelForPath(former, CString());
    labels.SetRatingForPath(former, 0);
  }
  if (!item.spec.IsDirectory(false, false))
    TrashCompanions(item);
  SetProcessedNodeCount(GetProcessedNodeCount() + 1);
  NotifyProgress();
  return true;
}

void DeleteOperator::TrashCompanions(DeleteItem& item) {
  item.companionExtensions.clear();
  item.companionTrashPaths.clear();
  if (!fSidecars)
    return;
  for (const auto& [master, uris] : *fSidecars) {
    if (master != item.node)
      continue;
    for (const CString& uri : uris) {
      KelvraNodeRef companion = KelvraNode::GetNode(uri);
      // A companion that is itself among the nodes to delete is left to its own turn, so it is not
      // trashed twice.
      if (!companion || std::find(fNodes.begin(), fNodes.end(), companion) != fNodes.end())
        continue;
      companion->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
      companion->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
      CString mime;
      companion->GetMimeType(&mime, CallbackRef());
      // JPEG images and WAV sounds beside a file are files in their own
      // right and stay.
      if (mime.EqualsASCII("image/jpeg") || mime.EqualsASCII("audio/wav"))
        continue;
      const std::string path = companion->GetFilePath().UTF8String();
      ZFileSpec spec = SpecAt(path);
      CString trashed;
      if (FileSystemUtilities::TrashFile(spec, trashed) == 0) {
        // Both lists grow together and only on success, since PutBack pairs them by index. A
        // companion that fails to move is left in place and the run goes on.
        item.companionExtensions.push_back(CString::FromUTF8(ExtensionOf(path)));
        item.companionTrashPaths.push_back(trashed);
      }
    }
  }
}

void DeleteOperator::AfterTrashing() {
  bool any = false;
  for (const DeleteItem& item : fItems)
    any = any || !item.trashPath.IsEmpty();
  // Collections and linked-file views are touched only if something moved, also when the loop was
  // stopped or broken off halfway.
  if (any) {
    InvalidateLinkedFilesContainers();
    // Hand-made collections set aside the members that went.
    for (const DeleteItem& item : fItems)
      if (!item.trashPath.IsEmpty() && item.node)
        RenamePathInCollections(item.node->GetURI(), CString());
  }
  LabelsAndRatingsFile::GetInstance().Save();
  NotifyProgress();
  RefreshRecentItems();
}

void DeleteOperator::NotifyProgress() {
  if (!GetCallback() || GetProcessedNodeCount() <= 1)
    return;
  const double now = TrashClockNow();
  // Sends at most once per half second: after a send at 10.0 s, a call at 10.5 s is still dropped
  // and one at 10.6 s goes out.
  if (now - fLastProgress <= 0.5)
    return;
  Send();
  fLastProgress = now;
}

// The put-back ----------------------------------------------------------------------------------

void DeleteOperator::PutBack() {
  // Pointers into fItems, which must not grow or shrink while they are in use. An item qualifies
  // if it or one of its companions is still in the Trash, so a companion left behind by an earlier
  // put-back gets another try.
  std::vector<DeleteItem*> back;
  for (DeleteItem& item : fItems) {
    bool pending = TrashEntryExists(item.trashPath);
    for (const CString& companion : item.companionTrashPaths)
      pending = pending || TrashEntryExists(companion);
    if (pending)
      back.push_back(&item);
    if (IsStopped())
      return;
  }
  std::vector<FolderWatcherRef> watchers;
  std::string lastFolder;
  std::vector<const DeleteItem*> returned;
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  for (DeleteItem* item : back) {
    if (IsStopped() || GetOperationStatus() == kOperationInError)
      break;
    const std::string folder = ParentOf(item->formerPath);
    if (folder != lastFolder) {
      lastFolder = folder;
      FolderWatcherRef watcher = FindFolderWatcher(SpecAt(folder));
      // A watcher already paused is skipped. That also keeps one from being listed twice when
      // folders alternate, as in A, B, A.
      if (watcher && !watcher->IsPaused()) {
        watcher->Pause();
        watchers.push_back(watcher);
      }
    }
    if (!item->trashPath.IsEmpty()) {
      // The continue also leaves the item's companions in the Trash, so they do not return without
      // it.
      if (!TrashEntryExists(item->trashPath) ||
          plat::fs::PutBack(item->trashPath.UTF8String(), item->formerPath) != 0)
        continue; // it stays in the Trash for a later undo
      // Cleared so that a further restart does not try this item again.
      item->trashPath = CString();
      returned.push_back(item);
      if (item->hadLabel) {
        const CString former = CString::FromUTF8(item->formerPath);
        labels.SetLabelForPath(former, item->label);
        labels.SetRatingForPath(former, item->rating);
      }
    }
    // Companions come back beside their item under its base name.
    const std::string base = folder + (folder == "/" ? "" : "/") + StemOf(item->formerPath);
    for (std::size_t i = 0; i < item->companionTrashPaths.size(); ++i) {
      CString& trashed = item->companionTrashPaths[i];
      if (trashed.IsEmpty())
        continue;
      const std::string place = base + "." + item->companionExtensions[i].UTF8String();
      if (plat::fs::PutBack(trashed.UTF8String(), place) == 0)
        trashed = CString();
    }
  }
  // Reached also when the loop ended early through a stop or an error, so the watchers paused
  // above are resumed in those cases too.
  ResumeFolderWatchers(watchers, false);
  if (!returned.empty()) {
    InvalidateLinkedFilesContainers();
    // The reverse of the call in AfterTrashing: an empty old path and the node's URI as the new
    // one.
    for (const DeleteItem* item : returned)
      if (item->node)
        RenamePathInCollections(CString(), item->node->GetURI());
  }
  labels.Save();
  NotifyProgress();
  RefreshRecentItems();
}

} // namespace KelvraCore
