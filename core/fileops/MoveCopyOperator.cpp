//===- core/fileops/MoveCopyOperator.cpp - Copies and moves of nodes ===//
//
// The frame of the operation: construction, preparation and its checks,
// conflicts, progress, the run and its undo. The item loops are in
// MoveCopyTransfer.cpp, one item's copy or move in MoveCopyItem.cpp.
//
//===----------------------------------------------------------------------===//
#include "core/fileops/MoveCopyOperator.h"
#include "core/cache/InfosetKinds.h"
#include "core/fileops/TransferPaths.h"

#include <string>

#include "core/extensions/ExtensionHandler.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/MutableMetadata.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/DirEnumerate.h"
#include "core/services/FoldersMonitor.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/fs/PlatCopy.h"
#include "platform/sys/PlatSys.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {

// Prepares, runs and undoes a copy or move of nodes into one folder. Prepare fixes the target
// path, PrepareItems turns nodes into fItems, and CheckItems removes or refuses items and adds up
// their sizes; Work then transfers them or, on a restart, undoes the earlier run. When fNames is
// not empty it runs parallel to fItems, so both must be erased together. fAnswers keeps the
// conflict answers meant for the whole run, fCurrent those of the latest question. Loops test the
// stop flag and the error status between items.
constexpr int32_t kEndOfList = -1417;

CString FullPath(const ZFileSpec& spec) {
  return CString::FromUTF8(transfer::PathOf(spec));
}

double Now() { return Tarvo::CSystemTime::Now().Seconds(); }

} // namespace

// Construction ---------------------------------------------------------------------------

boost::shared_ptr<MoveCopyOperator>
MoveCopyOperator::Create(const ZFileSpec& target, const NodeList& sources,
                         const CallbackRef& callback, int32_t option, bool uiSuppressed,
                         const CString& progressMessage, const std::vector<CString>& newNames,
                         int32_t purpose) {
  boost::shared_ptr<MoveCopyOperator> op(new MoveCopyOperator(
      target, sources, callback, option, uiSuppressed, progressMessage, newNames, purpose));
  op->BindSelf(op);
  return op;
}

MoveCopyOperator::MoveCopyOperator(const ZFileSpec& target, const NodeList& sources,
                                   const CallbackRef& callback, int32_t option, bool uiSuppressed,
                                   const CString& progressMessage,
                                   const std::vector<CString>& newNames, int32_t purpose)
    : WorkerOperator(option), fTargetFolder(target) {
  // The names are either absent or one per source in the same order; PrepareItems and CheckItems
  // pair them by index.
  fNodes = sources;
  fNames = newNames;
  fPurpose = purpose;
  SetCallback(callback);
  SetUISuppressed(uiSuppressed);
  SetProgressMessage(progressMessage);
  SetTotalBytesTransferred(0);
  SetTotalNodeCount(0);
  SetProcessedNodeCount(0);
}

MoveCopyOperator::~MoveCopyOperator() = default;

double MoveCopyOperator::GetPercentageComplete() const {
  // The result is a fraction: 50 of 200 bytes gives 0.25. A total of 0, as before the sizes are
  // added up, gives 0 and avoids the division.
  const uint64_t total = fTotalBytes.load();
  if (total == 0)
    return 0;
  return double(GetTotalBytesTransferred()) / double(total);
}

void MoveCopyOperator::SetCompletionCallback(const CallbackRef& callback) {
  fCompletion = callback;
}

// Keyed by source node. Work clears the map when it ends, so the changes have to be set again for
// another run.
void MoveCopyOperator::SetPendingMetadata(const PendingMetadata& pending) { fPending = pending; }

KelvraCommon::CopyProgressCookie& MoveCopyOperator::Cookie() {
  // Stop and ReportProgress look at fCookie under the same lock, so they see either no cookie or a
  // complete one. The client data is how the static callback finds its way back to this operator.
  std::lock_guard<std::mutex> hold(fCookieLock);
  if (!fCookie) {
    fCookie = std::make_unique<KelvraCommon::CopyProgressCookie>();
    fCookie->clientData = this;
    fCookie->progress = &MoveCopyOperator::CopyProgressCallback;
  }
  return *fCookie;
}

// Stop and answers -------------------------------------------------------------------------

void MoveCopyOperator::Stop() {
  // The base flag ends the loops between items, while the cookie's flag asks a copy in progress to
  // cancel. The store is atomic because the copy may be running on another thread.
  WorkerOperator::Stop();
  std::lock_guard<std::mutex> hold(fCookieLock);
  if (fCookie)
    __atomic_store_n(&fCookie->cancelRequested, true, __ATOMIC_RELEASE);
}

void MoveCopyOperator::ResolveConflict(int32_t type, int32_t resolution, int32_t scope) {
  // An answer that comes when no question is open is ignored, so it cannot change the kept
  // answers.
  if (GetOperationStatus() != kOperationInConflict)
    return;
  // Both sets are extended, but the one for the whole run is stored only under the apply-to-all
  // scope. Replacing an existing file sets kAnswerReplaceItem for this question; with that scope,
  // later items are replaced without asking.
  uint32_t all = fAnswers.load();
  uint32_t current = fCurrent.load();
  switch (resolution) {
  case kResolutionNoOverride: {
    const uint32_t bit =
        type == kConflictMoveReadOnlyFile ? kAnswerLeaveLocked : kAnswerSkipItem;
    current |= bit;
    all |= bit;
    break;
  }
  case kResolutionAbort:
    // No answer bit is set for an abort; AskConflict sees the stop flag and returns 0.
    WorkerOperator::Stop();
    break;
  case kResolutionOverrideConditionally:
    // Finding a free name only makes sense where a target already exists. For other conflict types
    // this resolution adds no bit, which callers treat as no consent.
    if (type == kConflictTargetFolderExists || type == kConflictReadOnlyFileExists ||
        type == kConflictFileExists) {
      current |= kAnswerAutoResolve;
      all |= kAnswerAutoResolve;
    }
    break;
  default: {
    uint32_t bit = 0;
    switch (type) {
    case kConflictMoveReadOnlyFile: bit = kAnswerMoveLocked; break;
    case kConflictTargetFolderExists: bit = kAnswerReplaceFolder; break;
    // Consent to replace a locked file covers an unlocked one too, so later conflicts of either
    // kind find their bit.
    case kConflictReadOnlyFileExists: bit = kAnswerReplaceLocked | kAnswerReplaceItem; break;
    case kConflictFileExists: bit = kAnswerReplaceItem; break;
    // Goes into the current answer only, so going on after this notice is not remembered for the
    // run.
    case kConflictCustomText: current |= kAnswerContinue; break;
    default: break;
    }
    current |= bit;
    all |= bit;
    break;
  }
  }
  if (scope == kScopeApplyToAllConflicts)
    fAnswers.store(all);
  fCurrent.store(current);
  Answer(current);
}

uint32_t MoveCopyOperator::AskConflict(int32_t conflictType, const ZFileSpec* item,
                                       const ZFileSpec* other) {
  fCurrent.store(0);
  // Without a listener, nobody can agree to a replacement. Auto-resolve is kept for later
  // conflicts too, so existing targets are left alone and the new items get free names.
  if (!GetCallback()) {
    fAnswers.fetch_or(kAnswerAutoResolve);
    fCurrent.store(kAnswerAutoResolve);
    return kAnswerAutoResolve;
  }
  OperatorConflictInfo info;
  info.conflictType = conflictType;
  if (item)
    info.originalPath = FullPath(*item);
  if (other)
    info.currentPath = FullPath(*other);
  const uint32_t answer = WorkerOperator::AskConflict(info, kAnswerAutoResolve);
  // A stop while asking is no answer: every caller looks at the stop flag
  // first.
  return IsStopped() ? 0u : answer;
}

void MoveCopyOperator::ReportFatalError(int32_t conflictType, const ZFileSpec* item) {
  if (!GetCallback()) {
    // Nobody to tell, and the later items go on; the run still ends in
    // error, so an item that was not carried is never called a success.
    fUntoldFailure = true;
    return;
  }
  // The same-file conflict has a variant of its own for folders, chosen here so that callers need
  // not distinguish.
  if (conflictType == kConflictFatalErrorSameFile && item && item->IsDirectory())
    conflictType = kConflictFatalErrorSameFolder;
  OperatorConflictInfo info;
  info.conflictType = conflictType;
  if (item)
    info.currentPath = FullPath(*item);
  // Details and status are in place before Post, so that the listener finds both when it is
  // called.
  SetConflictInfo(info);
  SetOperationStatus(kOperationInError);
  Post();
}

// Progress -----------------------------------------------------------------------------------

void MoveCopyOperator::ReportProgress(const ZFileSpec& item, uint64_t fileSize,
                                      uint64_t fileDone) {
  // fCounted is how much of the current item is already in the total. With 300 counted, a report
  // of 500 adds 200, and a lower report of 200 adds nothing instead of wrapping below zero.
  const uint64_t delta = fileDone >= fCounted ? fileDone - fCounted : 0;
  SetTotalBytesTransferred(GetTotalBytesTransferred() + delta);
  bool finished = true;
  {
    std::lock_guard<std::mutex> hold(fCookieLock);
    if (fCookie)
      finished = __atomic_load_n(&fCookie->done, __ATOMIC_ACQUIRE);
  }
  // Returns to 0 only when the item is whole and the copy has marked itself done. Until then, a
  // repeated final report finds its bytes already counted and adds 0.
  fCounted = fileDone == fileSize && finished ? 0 : fileDone;
  if (!GetCallback())
    return;
  // Reports about an item are posted at most about twice a second. An invalid item with two zero
  // sizes announces a new progress message and is posted at once.
  if (fileSize != 0 || fileDone != 0 || item.IsValid()) {
    const double now = Now();
    if (now - fLastPost > 0.5) {
      fLastPost = now;
      Post();
    }
  } else {
    Post();
  }
}

void MoveCopyOperator::CopyProgressCallback(uint64_t fileSize, uint64_t fileDone, void* data) {
  auto* op = static_cast<MoveCopyOperator*>(data);
  // A folder's copy has no size of its own: its total stands.
  if (fileSize == fileDone && op->fCurrentFileSize != 0)
    fileSize = fileDone = op->fCurrentFileSize;
  op->ReportProgress(op->fCurrentItem, fileSize, fileDone);
}

// Targets -----------------------------------------------------------------------------------

ZFileSpec MoveCopyOperator::MapToTarget(const ZFileSpec& source) const {
  const std::string path = FullPath(source).UTF8String();
  const std::string root = fSourceRoot.UTF8String();
  std::string rest;
  // Keeps the part of the path below the source root: with root "/a/" and target "/t/",
  // "/a/b/c.jpg" maps to "/t/b/c.jpg". A source outside the root keeps only its own name.
  if (!root.empty() && path.compare(0, root.size(), root) == 0)
    rest = path.substr(root.size());
  else
    rest = source.GetBaseName(true, true).UTF8String();
  ZFileSpec target(CString::FromUTF8(fTargetPath.UTF8String() + rest));
  // The result is not examined, because the target need not exist yet.
  target.Resolve();
  return target;
}

bool MoveCopyOperator::MapToTargetWithName(const ZFileSpec& /*source*/, const CString& newName,
                                           ZFileSpec& out) const {
  const std::string name = newName.UTF8String();
  // The name is appended to the target path, so it must be one plain path component. "..", "a/b"
  // or an empty name gives false and leaves out unchanged.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  out = ZFileSpec(CString::FromUTF8(fTargetPath.UTF8String() + name));
  out.Resolve();
  return true;
}

void MoveCopyOperator::RefreshFolderModel(const ZFileSpec& spec) {
  KelvraNodeRef node = KelvraNode::GetNode(FullPath(spec), FileSystemExtension::Instance()
                                                               ? FileSystemExtension::Instance()->GetName()
                                                               : CString());
  if (!node)
    return;
  if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel()))
    model->VerifyExternalChanges();
}

Velmira::FBFileFormat* MoveCopyOperator::GetNodeFileFormat(const KelvraNodeRef& node) {
  if (!node)
    return nullptr;
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
  return model ? model->GetFileFormat() : nullptr;
}

void MoveCopyOperator::SetNodeFileFormat(const KelvraNodeRef& node, Velmira::FBFileFormat* format) {
  if (!node || !format)
    return;
  if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel()))
    model->SetFileFormat(format, false, Velmira::RawSupportType{});
}

void MoveCopyOperator::ApplyPendingMetadata(const KelvraNodeRef& newNode,
                                            const KelvraNodeRef& sourceNode) {
  if (!newNode || !sourceNode)
    return;
  auto it = fPending.find(sourceNode);
  // Nodes without a pending change end here and are not listed as failures.
  if (it == fPending.end() || !it->second)
    return;
  bool written = false;
  // An exception leaves written false, so it is recorded like a refused write and does not end the
  // transfer.
  try {
    // The new node takes over the source's file format before the packet is written. Where both
    // are the same node there is nothing to hand over.
    if (newNode != sourceNode)
      SetNodeFileFormat(newNode, GetNodeFileFormat(sourceNode));
    written = SetXMPOperator::ReadyForPacketOf(newNode, sourceNode) && WriteMetadataNow(newNode, it->second);
  } catch (...) {
  }
  // The item is where it belongs; a metadata change that did not land is
  // named at the end.
  if (!written) {
    std::lock_guard<std::mutex> hold(fFailuresMutex);
    fMetadataFailures.push_back(newNode->GetPhysicalFileName());
  }
}

std::vector<Tarvo::CString> MoveCopyOperator::GetMetadataFailures() const {
  // Returns a copy made under the lock, so a caller can read it while the worker still adds names.
  std::lock_guard<std::mutex> hold(fFailuresMutex);
  return fMetadataFailures;
}

// Preparation --------------------------------------------------------------------------------

void MoveCopyOperator::Prepare() {
  // An undo keeps the target path of the run it reverses.
  if (IsRestarting())
    return;
  ZFileSpec target = fTargetFolder;
  bool aliased = false, isFolder = false;
  // Resolving an alias may involve the user only on the main thread; elsewhere it must do without
  // UI.
  target.ResolveAlias(&aliased, &isFolder,
                      plat::sys::IsMainThread() ? ZFileSpec::kAliasAllowUI : ZFileSpec::kAliasNoUI);
  CString path = FullPath(target);
  // The Map functions append names directly to this path, so it has to end in a slash: "/t"
  // becomes "/t/".
  if (!path.EndsWithASCII("/", true))
    path.Append('/');
  fTargetPath = path;
  // Items that are not files yet are fetched on the starting thread.
  for (const KelvraNodeRef& node : fNodes) {
    if (node && node->TestCapability(KelvraCore::kItemCanGetFileUrl, CallbackRef()) == 1 &&
        !node->PhysicalFileExists()) {
      // One missing file is enough, as PrepareItems goes through all nodes. When it completes,
      // fPrepared makes the later call from Work return at once.
      PrepareItems();
      break;
    }
  }
}

void MoveCopyOperator::PrepareItems() {
  if (fPrepared || IsRestarting())
    return;
  if (fItems.empty()) {
    if (!fNodes.empty()) {
      if (fNodes.size() > 25)
        AskConflict(kConflictCustomText, nullptr, nullptr);
      fSidecars = KelvraNode::GetSidecars(fNodes);
    }
    // Index of the name that belongs to the next kept item. With names a, b, c and a missing
    // second node, it stands at 1 after the first, b is erased, and the third node meets c at
    // index 1.
    std::size_t name = 0;
    for (const KelvraNodeRef& node : fNodes) {
      if (IsStopped() || GetOperationStatus() == kOperationInError)
        break;
      TransferItem item;
      item.node = node;
      bool exists = false;
      if (node) {
        auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
        if (model) {
          item.model = model;
          item.source = model->GetSpec();
          item.containerOrPreviewable =
              node->IsContainer() || node->TestCapability(KelvraCore::kContentCanGetPreview, CallbackRef()) == 1;
        } else if (node->TestCapability(KelvraCore::kItemCanGetFileUrl, CallbackRef()) == 1) {
          if (!node->PhysicalFileExists()) {
            CString message("$$$/Kelvra/Core/MoveCopyOperator/Acquiring=Downloading ");
            message.Append(node->GetName());
            SetProgressMessage(message);
            ReportProgress(ZFileSpec(), 0, 0);
            OperatorRef acquire = KelvraNode::AcquirePhysicalFiles(
                NodeList{node}, CallbackRef(), 0, true, CString(), false);
            if (acquire) {
              acquire->Start();
              // The fetch has to finish before the node is asked for its file below; the wait
              // blocks the thread that prepares the items.
              while (acquire->GetProcessingStatus() != kProcessingCompleted)
                KelvraCommon::WaitAWhile(50, nullptr);
            }
          }
          item.source = node->GetFileSpec();
        }
        // Asked after any fetch, so a download that brought no file counts as a missing item.
        exists = node->PhysicalFileExists();
      }
      if (exists) {
        item.sourcePath = transfer::PathOf(item.source);
        fItems.push_back(item);
        ++name;
      } else if (name < fNames.size()) {
        fNames.erase(fNames.begin() + static_cast<std::ptrdiff_t>(name));
      }
      if (IsStopped())
        return;
    }
  }
  CheckItems();
  fPrepared = true;
}

void MoveCopyOperator::CheckItems() {
  SetTotalNodeCount(static_cast<uint32_t>(fItems.size()));
  std::size_t i = 0;
  // The index moves on only when an item stays; after an erase, the next item already stands at i.
  while (i < fItems.size() && GetOperationStatus() != kOperationInError && !IsStopped()) {
    TransferItem& item = fItems[i];
    if (!item.source.Exists()) {
      ReportFatalError(kConflictFatalErrorSourceFileNotAvailable, &item.source);
      break;
    }
    // Drops what the specification remembers, so the checks and the size below use the file's
    // present state.
    item.source.ClearCache();
    fSourceRoot = FullPath(item.source.GetParentContainerSpec());
    if (!fSourceRoot.EndsWithASCII("/", true))
      fSourceRoot.Append('/');
    if (item.model && !item.model->Exists()) {
      ReportFatalError(kConflictFatalErrorSourceFileNotAvailable, &item.source);
      return;
    }
    // The first check that succeeds stands for all items. A read-only source makes
    // FinishCrossVolumeMove leave the original where it is.
    if (!fSourceChecked) {
      try {
        FileSystemUtilities::WriteableType type = FileSystemUtilities::kWriteable;
        if (FileSystemUtilities::CanWriteToDirectory(item.source, type) == 0) {
          fSourceReadOnly = type != FileSystemUtilities::kWriteable;
          fSourceChecked = true;
        }
      } catch (...) {
        // Tried again with the next item.
      }
    }
    bool drop = false;
    // Named items skip the comparison with the target folder, since a copy under a new name may
    // lie beside its original.
    if (fNames.empty()) {
      switch (ClassifyAgainstTarget(item.source)) {
      case 1: drop = true; break;
      case 2: ReportFatalError(kConflictFatalErrorMoveToChild, &item.source); break;
      default: drop = !AccumulateSize(item.source, 0); break;
      }
    } else {
      drop = !AccumulateSize(item.source, 0);
    }
    // Counts checked items during this pass; it is set back to 0 at the end so that the transfer
    // counts from the start.
    SetProcessedNodeCount(GetProcessedNodeCount() + 1);
    if (IsStopped())
      return;
    if (drop) {
      fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing the name at the same index keeps every later name with its item.
      if (i < fNames.size())
        fNames.erase(fNames.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  SetTotalNodeCount(static_cast<uint32_t>(fItems.size()));
  SetProcessedNodeCount(0);
}

// Answers 1 when the source already lies directly in the target folder, 2 when it is the target or
// contains it, and 0 when it can be carried.
int32_t MoveCopyOperator::ClassifyAgainstTarget(const ZFileSpec& source) {
  ZFileSpec target = fTargetFolder;
  bool aliased = false, isFolder = false;
  target.ResolveAlias(&aliased, &isFolder, ZFileSpec::kAliasNoUI);
  const std::string sourcePath = FullPath(source).UTF8String();
  const std::string targetPath = FullPath(target).UTF8String();
  if (FullPath(source.GetParentContainerSpec()).UTF8String() == targetPath)
    return 1;
  if (sourcePath == targetPath || sourcePath == FullPath(fTargetFolder).UTF8String())
    return 2;
  // The target lies inside the source.
  if (targetPath.size() > sourcePath.size() &&
      targetPath.compare(0, sourcePath.size(), sourcePath) == 0 &&
      (sourcePath == "/" || targetPath[sourcePath.size()] == '/'))
    return 2;
  return 0;
}

// False means that the item is to be left out. For a folder's contents the answer is ignored: they
// only add to the total, so files of 10 and 20 bytes count 30.
bool MoveCopyOperator::AccumulateSize(const ZFileSpec& spec, int32_t depth) {
  if (IsStopped())
    return false;
  if (spec.IsDirectory(false, false)) {
    CDirEnumerateRef listing(new CDirEnumerate(spec, false, false, false));
    ZFileSpec entry;
    int32_t error;
    while ((error = listing->GetNext(entry)) == 0) {
      AccumulateSize(entry, depth + 1);
      // The same specification takes the next entry, so what it remembers of this one must go
      // first.
      entry.ClearCache();
    }
    // The listing always ends with a nonzero code. Anything but the end-of-list code means that
    // the folder was not read completely, and the operation is set to error.
    if (error != kEndOfList)
      SetOperationStatus(kOperationInError);
    return true;
  }
  unsigned long long size = 0;
  bool locked = false;
  FileSystemUtilities::GetBasicFileInfo(spec, nullptr, nullptr, nullptr, nullptr, &locked, nullptr,
                                        &size);
  // Only items at the top level of a move are asked about; locked files inside a folder are just
  // counted.
  if (locked && depth == 0 && GetPurpose() == kPurposeMove) {
    const uint32_t all = fAnswers.load();
    if (all & kAnswerLeaveLocked)
      return false;
    if (all == 0) {
      const uint32_t answer = AskConflict(kConflictMoveReadOnlyFile, &spec, nullptr);
      if (IsStopped() || !(answer & kAnswerMoveLocked))
        return false;
    }
  }
  fTotalBytes.fetch_add(size);
  return true;
}

// The run --------------------------------------------------------------------------------------

void MoveCopyOperator::Work() {
  PrepareItems();
  fLastPost = Now();
  fCounted = 0;
  SetTotalBytesTransferred(0);
  // A restart means undo: copies go to the Trash, and for other purposes the items are moved back.
  if (IsRestarting()) {
    if (GetPurpose() == kPurposeCopy) {
      UndoCopy();
    } else {
      // Answers given during the run must not decide conflicts met while moving back.
      fAnswers.store(0);
      MoveItemsBack();
    }
  } else if (GetOperationStatus() != kOperationInError) {
    // Answers gathered during preparation are forgotten, so conflicts of the transfer are decided
    // on their own.
    fAnswers.store(0);
    fUntoldFailure = false;
    Transfer();
    AfterTransfer();
    // Applied only after all items had their turn, because an error status set earlier would end
    // the loops that test it.
    if (fUntoldFailure)
      SetOperationStatus(kOperationInError);
  }
  fPending.clear();
}

void MoveCopyOperator::AfterRun() {
  // The local reference keeps the callback alive during the call, even if the member is replaced
  // meanwhile.
  if (CallbackRef completion = fCompletion)
    completion->Invoke(2, 0, boost::shared_ptr<MessageData>());
}

void MoveCopyOperator::Transfer() {
  if (fNames.empty())
    TransferItems();
  else
    TransferItemsWithNames();
}

void MoveCopyOperator::UndoCopy() {
  std::unique_ptr<PauseWatcherScope> pause;
  for (TransferItem& item : fItems) {
    // Items that were never placed, or whose copy is gone, need no undoing.
    if (!item.destination.IsValid() || !item.destination.Exists())
      continue;
    // The watcher is looked up from the first copy that still exists, and the pause lasts until
    // the method returns. With nothing to undo, no watcher is paused.
    if (!pause) {
      if (FolderWatcherRef watcher = GetParentFolderWatcher(item.destination))
        pause = std::make_unique<PauseWatcherScope>(watcher, false);
    }
    // Undone copies go to the Trash, folders as well: what the user put
    // into them meanwhile is not lost.
    CString trashed;
    if (item.destination.IsDirectory(false, false)) {
      FileSystemUtilities::TrashDirectory(item.destination, false, trashed);
    } else {
      // Named before the file goes: its specification follows it.
      const std::string path = transfer::PathOf(item.destination);
      const std::string folder = transfer::ParentOf(path);
      const std::string base = transfer::StemOf(path);
      FileSystemUtilities::TrashFile(item.destination, trashed);
      // Companions share the copy's base name: for "/t/a.JPG" and extension "xmp", "/t/a.xmp" is
      // trashed too if it exists.
      for (const CString& extension : item.sidecarExtensions) {
        ZFileSpec sidecar(CString::FromUTF8(folder + "/" + base + "." + extension.UTF8String()));
        if (sidecar.Resolve() == 0 && sidecar.Exists())
          FileSystemUtilities::TrashFile(sidecar, trashed);
      }
    }
    // Clearing the destination marks the item as undone, so another pass skips it.
    item.destination = ZFileSpec();
  }
}

} // namespace KelvraCore
