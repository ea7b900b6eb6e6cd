//===- core/fileops/RenameOperator.cpp - Many files, new names ----===//

#include "core/fileops/RenameOperator.h"
#include "core/fileops/SetXMPOperator.h"

#include <memory>

#include "common/FileSystemUtilities.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/KelvraController.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr int32_t kRenameNameTaken = -48;
// Bounds the retries of pass 3, where a name found free may be taken again before the rename
// reaches it.
constexpr int kRenameUniqueAttempts = 90;

bool IsNullNode(const KelvraNodeRef& node) { return !node || node == KelvraNode::NullNode(); }

/// True only when all three write protections answer no. On this worker
/// thread an answer not known yet is waited for once, as the Item data is
/// read; still unknown counts as protected.
bool IsUnprotected(const KelvraNodeRef& node) {
  // An answer of 1 means protected and ends the check at once; 0 means not protected; anything
  // else is not known yet. With 0, 0 and an unknown answer the first round loads the Item data,
  // and three zeros in the second round then give true.
  for (int round = 0; round < 2; ++round) {
    bool unknown = false;
    for (int32_t descriptor : {int32_t(kItemLockedByUser), int32_t(kItemNeverWritable),
                               int32_t(kItemNoWritePermission)}) {
      const uint8_t answer = node->TestDescriptor(descriptor, CallbackRef());
      if (answer == 1)
        return false;
      unknown = unknown || answer != 0;
    }
    if (!unknown)
      return true;
    node->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
    node->WaitForInfoset(kItemInfoset);
  }
  return false;
}

} // namespace

boost::shared_ptr<RenameOperator> MakeRenameOperator(const NodeList& nodes, const CallbackRef& callback,
                                                     int32_t optionWord, bool noDialog,
                                                     const CString& progressMessage,
                                                     const std::vector<CString>& newNames,
                                                     RenameResultMap* resultMap) {
  boost::shared_ptr<RenameOperator> op(new RenameOperator(nodes, callback, optionWord, noDialog,
                                                          progressMessage, newNames, resultMap));
  op->BindSelf(op);
  return op;
}

// The result map stays the caller's and is held as a plain pointer, so it must outlive the run.
RenameOperator::RenameOperator(const NodeList& nodes, const CallbackRef& callback,
                               int32_t optionWord, bool noDialog, const CString& progressMessage,
                               const std::vector<CString>& newNames, RenameResultMap* resultMap)
    : WorkerOperator(optionWord), fNodes(nodes), fNames(newNames), fResults(resultMap) {
  SetCallback(callback);
  SetUISuppressed(noDialog);
  SetProgressMessage(progressMessage);
}

RenameOperator::~RenameOperator() = default;

// Only items that reached a final name count, not the moves to temporary names. With 5 nodes of
// which one is protected the value ends at 4 / 5 = 0.8. The zero check covers calls made before
// Work has set the total.
double RenameOperator::GetPercentageComplete() const {
  const uint32_t total = fTotalItems.load();
  return total == 0 ? 0.0 : static_cast<double>(fRenamedItems.load()) / total;
}

// Called after an item's work in each pass, failed or not, so a clashing item can be reported up
// to three times.
void RenameOperator::Item(int pass) {
  Send();
  if (fHook)
    fHook(*this, pass);
}

void RenameOperator::WriteMetadataAfterRename(const KelvraNodeRef& renamed,
                                              const KelvraNodeRef& original) {
  if (!renamed || !original)
    return;
  // Packets are filed under the node as it was before the rename, so the lookup takes the original
  // while the write goes to the renamed node. A node without a packet is no failure.
  auto it = fPending.find(original);
  if (it == fPending.end() || !it->second)
    return;
  bool written = false;
  try {
    // The renamed file is the same file: its format handler goes with it
    // rather than being chosen again from the new name.
    if (renamed != original)
      if (auto from = boost::dynamic_pointer_cast<FileSystemModel>(original->GetModel()))
        if (auto to = boost::dynamic_pointer_cast<FileSystemModel>(renamed->GetModel()))
          if (Velmira::FBFileFormat* format = from->GetFileFormat())
            to->SetFileFormat(format, false, from->GetRawSupportType());
    // The write is not tried when the renamed node is not ready. That, a false result and anything
    // thrown all count as not written.
    written = SetXMPOperator::ReadyForPacketOf(renamed, original) && WriteMetadataNow(renamed, it->second);
  } catch (...) {
  }
  // The rename stands; a file whose metadata did not land is named at the end.
  if (!written) {
    // The list is filled on the worker while GetMetadataFailures may be called from another
    // thread.
    std::lock_guard<std::mutex> hold(fFailuresMutex);
    fMetadataFailures.push_back(renamed->GetPhysicalFileName());
  }
}

std::vector<CString> RenameOperator::GetMetadataFailures() const {
  std::lock_guard<std::mutex> hold(fFailuresMutex);
  return fMetadataFailures;
}

// Gives the companions of an item its new base name and leaves them their own extension: for
// "b.jpg" a companion "a.xmp" becomes "b.xmp". It must be called with the node the companions were
// collected for, that is the one from before the rename.
void RenameOperator::RenameCompanions(const KelvraNodeRef& node, const CString& newName,
                                      bool record) {
  if (!fCompanions)
    return;
  auto entry = fCompanions->find(node);
  if (entry == fCompanions->end())
    return;
  CString newBase, newExtension;
  newName.FileNameExtension(newBase, newExtension, false);
  for (const CString& uri : entry->second) {
    CString base, extension;
    uri.FileNameExtension(base, extension, true);
    CString companionName = newBase;
    companionName.Append('.');
    companionName.Append(extension);
    KelvraNodeRef companion = KelvraNode::GetNode(uri, CString());
    if (IsNullNode(companion))
      continue;
    try {
      // A user lock is lifted for the rename and put back on the renamed companion.
      const bool locked = companion->TestDescriptor(int32_t(kItemLockedByUser), CallbackRef()) == 1;
      if (locked)
        companion->Unlock();
      KelvraNodeRef renamed = companion->Rename(companionName, CallbackRef());
      if (renamed && locked)
        renamed->Lock();
      // Pass 2 calls with record false, because a temporary name is not a result to report for a
      // companion.
      if (renamed && record && fResults)
        (*fResults)[companion] = renamed;
    } catch (const Tarvo::CSystemError&) {
      // The companion keeps its name; its item is renamed all the same.
    }
  }
}

void RenameOperator::Work() {
  fTotalItems.store(static_cast<uint32_t>(fNodes.size()));
  SetProcessingStatus(kProcessingInProgress);
  // Collected before the first rename, while the companions still carry the names that tie them to
  // their items.
  fCompanions = KelvraNode::GetSidecars(fNodes);

  struct Pair {
    KelvraNodeRef node;
    CString name;
    bool temporary = false;
  };
  std::vector<Pair> work;
  auto name = fNames.begin();
  // Nodes and names are matched by position, and the shorter list ends the work.
  for (auto node = fNodes.begin(); node != fNodes.end() && name != fNames.end(); ++node, ++name)
    work.push_back({*node, *name});

  FolderWatcherRef watcher;
  KelvraNodeRef parent;
  // The first node stands for the whole list: its parent is the folder whose watcher is paused
  // here and whose children are reloaded at the end.
  if (!work.empty() && !IsNullNode(work.front().node)) {
    if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(work.front().node->GetModel()))
      watcher = GetParentFolderWatcher(model->GetSpec());
    parent = work.front().node->GetParent();
  }
  CHaltWorkerThreads halt(true);
  PauseWatcherScope pause(watcher, true);
  // Held by pointer so that it can be ended before the final status is set; the other two scopes
  // last until Work returns.
  auto collections = std::make_unique<PauseArbitraryCollectionThreadScope>();

  // Pass 1: direct renames; a name still taken waits for pass 2.
  std::vector<Pair> clashes;
  // Swapping "a.jpg" and "b.jpg" shows why three passes are needed: both names are taken here,
  // pass 2 moves both files aside, and pass 3 finds both names free. For a to b and b to c only
  // the first clashes, as b moves to c directly.
  size_t next = 0;
  for (; next < work.size() && !IsStopped(); ++next) {
    Pair& pair = work[next];
    try {
      if (!IsNullNode(pair.node) && IsUnprotected(pair.node) &&
          !pair.node->GetPhysicalFileName().Equals(pair.name)) {
        KelvraNodeRef renamed = pair.node->Rename(pair.name, CallbackRef());
        NoteRenamedNode(pair.node, renamed);
        if (renamed && fResults) {
          (*fResults)[pair.node] = renamed;
          RenameCompanions(pair.node, pair.name, true);
          WriteMetadataAfterRename(renamed, pair.node);
          fRenamedItems.fetch_add(1);
        }
      } else if (!IsNullNode(pair.node) && IsUnprotected(pair.node)) {
        // A file that already has the wanted name needs no rename, but its pending metadata is
        // still written.
        WriteMetadataAfterRename(pair.node, pair.node);
      }
    } catch (const Tarvo::CSystemError& error) {
      // Any other error leaves the file under its old name and the run goes on with the next.
      if (error.Code() == kRenameNameTaken)
        clashes.push_back(pair);
    }
    Item(1);
  }
  const bool renamedDirectly = fRenamedItems.load() > 0;

  // Pass 2: out of the way under temporary names.
  int counter = 0;
  for (Pair& pair : clashes) {
    // A stop here leaves the remaining clashes under their old names, since they have not been
    // moved yet.
    if (IsStopped())
      break;
    CString temporary(TemporaryPrefix());
    // The number keeps apart items that want the same name: two first clashes over "b.jpg" become
    // the prefix with "1b.jpg" and with "2b.jpg".
    temporary.Append(Tarvo::CString(std::to_string(++counter).c_str()));
    temporary.Append(pair.name);
    try {
      KelvraNodeRef moved = pair.node->Rename(temporary, CallbackRef());
      NoteRenamedNode(pair.node, moved);
      if (moved && fResults) {
        (*fResults)[pair.node] = moved;
        // Companions and metadata are both looked up by the node from before the move, so they
        // must be handled before pair.node is replaced.
        RenameCompanions(pair.node, temporary, false);
        WriteMetadataAfterRename(moved, pair.node);
        pair.node = moved;
        pair.temporary = true;
      }
    } catch (const Tarvo::CSystemError&) {
      // The file kept its old name. Without a node, and with temporary still false, pass 3 passes
      // it over.
      pair.node.reset();
    }
    Item(2);
  }

  // Pass 3: final names. It runs even after a stop for every item that
  // already carries a temporary name, so none is left under one.
  NodeList moved;
  for (const Pair& pair : clashes)
    if (pair.temporary)
      moved.push_back(pair.node);
  // The first collection is of no use now: the items are other nodes and their companions carry
  // temporary names too, so both are collected again.
  fCompanions = KelvraNode::GetSidecars(moved);
  for (const Pair& pair : clashes) {
    if (!pair.temporary || IsNullNode(pair.node))
      continue;
    CString target = pair.name;
    for (int attempt = 0; attempt < kRenameUniqueAttempts; ++attempt) {
      try {
        KelvraNodeRef renamed = pair.node->Rename(target, CallbackRef());
        NoteRenamedNode(pair.node, renamed);
        // Pass 2 mapped the original node to the temporary one, and this maps the temporary one to
        // the final one. A reader of the map follows a clashing item in two steps.
        if (renamed && fResults) {
          (*fResults)[pair.node] = renamed;
          RenameCompanions(pair.node, target, true);
          WriteMetadataAfterRename(renamed, pair.node);
          fRenamedItems.fetch_add(1);
        }
        break;
      } catch (const Tarvo::CSystemError& error) {
        if (error.Code() != kRenameNameTaken)
          break;
        KelvraNodeRef folder = pair.node->GetParent();
        if (IsNullNode(folder))
          break;
        try {
          // Made from the wanted name rather than from the last target, so that additions do not
          // pile up over several attempts.
          target = KelvraCommon::FileSystemUtilities::Uniquify(
              pair.name, Tarvo::CDirectory(folder->GetFilePath()));
        } catch (...) {
          break;
        }
      }
    }
    Item(3);
  }

  if (renamedDirectly)
    InvalidateLinkedFilesContainers();
  if (!IsNullNode(parent))
    parent->ReloadInfoset(kChildrenInfoset);
  collections.reset();
  // Only a stop changes the outcome. Items that could not be renamed leave the run succeeded and
  // are recognised by their absence from the result map.
  SetOperationStatus(IsStopped() ? kOperationCancelled : kOperationSucceeded);
  KeepOperationStatus();
  // The packets serve one run only.
  fPending.clear();
}

void RenameOperator::AfterRun() {
  // The local copy keeps the callback alive through the call even if the callee replaces fFinish.
  if (CallbackRef finish = fFinish)
    finish->Invoke(2, 0, NoticeRef());
}

} // namespace KelvraCore
