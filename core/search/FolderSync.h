//===- core/search/FolderSync.h - Searching folders the cache does not know ===//
//
// A search with "includeNonIndexed" runs, after its cache search, a
// synchronisation: the SyncSearch job walks the target folder (and, for a
// recursive search, its subfolders depth first), one folder per run. It
// brings the records of the folder's items up to date from the disk (and,
// when the conditions need them, reads metadata or image properties at
// once), then searches that folder in the store and publishes the rows
// that match. The status line names the folder being indexed.
//
// FolderSyncWalker keeps the walk between runs: the current folder and
// its state (0 not started, 1 waiting for its children, 2 handling them,
// 3 done), the children still to handle and the folders still to walk. A
// run that meets the halt signal or has spent 3 s ends with Tarvo::CAbort
// and the next run goes on where it stopped. Walking from a volume's root
// never enters "/Volumes"; on the desktop only file-system folders are
// walked into.
//
// The children of a folder whose listing the walk itself asked for (none
// were known when it first asked) are taken as that listing found them:
// the listing read each one's status, or checked a child it already knew
// for changes, moments before, so the walk does not check them again. The
// children of a folder listed before the walk are checked.
//
// While it walks, the walker holds the store updates
// (StoreUpdateManager::Hold): the new records of each folder's items wait
// for their item content and are written by the walk itself, 64 to a
// statement, before it searches the folder; the second controller thread
// meanwhile writes only the updates of existing records.
//
// Threads: the walker belongs to the job's controller thread; Detach (the
// model's cancel, any thread) only sets a flag the walk polls and lets the
// store updates go.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_FOLDERSYNC_H
#define CORE_SEARCH_FOLDERSYNC_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Infoset.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraCore {

class FSSearchModel;
class StoreUpdateManager;
class SyncSearch;

class FolderSyncWalker {
public:
  enum State : int32_t { kNotStarted = 0, kWaitingForChildren = 1, kHandlingChildren = 2, kDone = 3 };

  /// Holds the store updates (StoreUpdateManager::Hold) until it is
  /// detached or destroyed.
  FolderSyncWalker(const KelvraNodeRef& target, bool needsMetadata, bool needsImageProperties);
  ~FolderSyncWalker();
  FolderSyncWalker(const FolderSyncWalker&) = delete;
  FolderSyncWalker& operator=(const FolderSyncWalker&) = delete;

  /// Moves the current folder's state on; the number of children handled.
  /// Throws Tarvo::CAbort when the slice must yield.
  uint32_t SyncCurrentFolder();
  /// The next folder becomes current, not started.
  void Reset();
  /// The walk stops at its next check (the search was cancelled); the
  /// store updates are no longer held.
  void Detach();
  bool IsDetached() const { return fDetached.load(); }

  const KelvraNodeRef& GetCurrentFolder() const { return fCurrent; }
  /// The folder walked after the current one once it is done; empty
  /// before, or when it is the last.
  const KelvraNodeRef& GetNextFolder() const { return fNext; }
  State GetState() const { return fState; }
  uint32_t GetProcessed() const { return fProcessed; }
  /// The text the status line shows for folder, as IndexingTextFor gives
  /// it for the walk's target.
  Tarvo::CString IndexingText(const KelvraNodeRef& folder);
  /// The slice's clock starts (each run).
  void StartSlice() { fSliceStart = Tarvo::CSystemTime::Now(); }

private:
  bool MustYield() const;
  /// Subfolders found so far go to the front of the queue (depth first).
  void QueueSubfolders();
  /// listedForWalk: the child comes from a listing the walk asked for.
  void HandleChild(const KelvraNodeRef& child, bool listedForWalk);
  /// Requests the folder's children; notes the folder when none are known
  /// yet, so that the listing which answers is one the walk asked for. A
  /// folder read ahead is asked for at kPriorityNormal, which the listing
  /// thread always answers: at kPriorityHigh a busy listing thread has the
  /// walk list the folder itself, holding up the folder it handles.
  void RequestChildren(const KelvraNodeRef& folder, InfosetRequestPriority priority = kPriorityHigh);
  /// Whether the walk asked for the folder's listing; forgets the folder.
  bool TakeListedForWalk(const KelvraNodeRef& folder);
  /// A container child of the current folder that the walk enters.
  bool IsWalkedInto(const KelvraNodeRef& child) const;
  /// The folder the walk most likely takes after the current one: its
  /// first subfolder among the pending children, else the front of the
  /// queue; empty when there is neither.
  KelvraNodeRef LikelyNextFolder() const;

  KelvraNodeRef fTarget;
  KelvraNodeRef fCurrent;
  KelvraNodeRef fNext;
  bool fNeedsMetadata;
  bool fNeedsImageProperties;
  uint32_t fProcessed = 0;
  std::deque<KelvraNodeRef> fQueue;
  std::deque<KelvraNodeRef> fPending;
  std::deque<KelvraNodeRef> fSubfolders;
  /// Folders whose listing the walk asked for, not yet handled (the
  /// current one and the one read ahead).
  std::vector<KelvraNodeRef> fListedForWalk;
  bool fCurrentListedForWalk = false;
  std::atomic<bool> fDetached{false};
  std::atomic<StoreUpdateManager*> fHeldUpdates{nullptr};
  State fState = kNotStarted;
  Tarvo::CSystemTime fSliceStart;
  bool fIndexingBaseKnown = false;
  std::optional<std::string> fIndexingBase;
  Tarvo::CSystemTime fWaitStart;
};

/// One synchronisation run of the job's model.
void RunSyncSlice(FSSearchModel& model, SyncSearch& job);
/// Extractions the walks ran at once so far (tests).
uint32_t GetSyncExtractionCount();
/// The text the status line shows for folder in a search of target.
Tarvo::CString IndexingTextFor(const KelvraNodeRef& target, const KelvraNodeRef& folder);

} // namespace KelvraCore

#endif
