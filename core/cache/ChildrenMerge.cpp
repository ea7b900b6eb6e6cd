//===- core/cache/ChildrenMerge.cpp - A listing merged into the list ===//
//
// The status records of a container's listing merge what it found into
// the child list clients see. The merge decides under the container's lock
// and only collects the children that vanished: unhooking them, purging
// their elements (which takes the node registry and notifies them) and the
// structural notices all run after the container's lock is left, so no
// registry or child work ever waits inside a parent's lock; inside a
// ListingAftermathScope they run when the scope ends, after the lock of
// the model that opened it.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/nodes/MessageData.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

/// A notice of the children infoset carrying a copy of the changes.
boost::shared_ptr<CacheMessageData> ChildrenNotice(int32_t change,
                                                   const ChildrenInfoset::ChangeRecords& records) {
  NodeChangeListRef list(new NodeChangeList());
  for (const auto& record : records)
    list->push_back(NewNodeChangeInfo{record.first, record.second});
  return CacheMessageData::Create(change, kChildrenInfoset, list);
}

std::atomic<uint64_t> gEndedListings{0};
/// The threads in WaitForListingEnd: a listing's end takes the lock to
/// wake them only when there are some.
std::atomic<int> gListingWaiters{0};
std::mutex gListingEndLock;
std::condition_variable gListingEnded;

void NoteListingEnded() {
  gEndedListings.fetch_add(1);
  if (gListingWaiters.load() > 0) {
    // Under the lock: a waiter between its check and its wait holds it.
    std::lock_guard<std::mutex> hold(gListingEndLock);
    gListingEnded.notify_all();
  }
}

void StoreChildrenRecord(Infoset& infoset, const InfosetStatus& status) {
  infoset.SetCookie(status.cookie);
  infoset.SetStatus(status.status);
  infoset.SetStatusCode(status.statusLevel);
  infoset.SetPersistent(status.statusFlag);
}

/// The work kept by the scopes alive on this thread, in its order.
struct KeptAftermath {
  int depth = 0;
  std::vector<std::function<void()>> work;
};
thread_local KeptAftermath tKept;

/// Work of an element that a shared pointer holds (captured in the work)
/// waits for the scopes; an element without one (being destroyed) runs it
/// now.
template <typename Work> void KeepOrRun(bool held, Work work) {
  if (held)
    ListingAftermathScope::RunOrKeep(std::move(work));
  else
    work();
}

} // namespace

uint64_t CountEndedListings() { return gEndedListings.load(); }

bool WaitForListingEnd(uint64_t seen, std::chrono::microseconds limit) {
  // Counted before the count is read under the lock: a listing that ends
  // after the read sees the waiter and wakes it.
  gListingWaiters.fetch_add(1);
  bool ended;
  {
    std::unique_lock<std::mutex> hold(gListingEndLock);
    ended = gListingEnded.wait_for(hold, limit, [seen] { return gEndedListings.load() != seen; });
  }
  gListingWaiters.fetch_sub(1);
  return ended;
}

ListingAftermathScope::ListingAftermathScope() { ++tKept.depth; }

ListingAftermathScope::~ListingAftermathScope() {
  if (--tKept.depth > 0)
    return;
  // Work that adds work (a notice's listener that lists) runs it at once:
  // no scope lives any more.
  std::vector<std::function<void()>> work;
  work.swap(tKept.work);
  for (auto& each : work) {
    try {
      each();
    } catch (...) {
      KelvraCommon::LogString("A listing's kept work failed");
    }
  }
}

void ListingAftermathScope::RunOrKeep(std::function<void()> work) {
  if (tKept.depth > 0)
    tKept.work.push_back(std::move(work));
  else
    work();
}

void CacheElement::SetChildrenStatus(const InfosetStatus& status) {
  if (fSuspended.load() || !fLive.load())
    return;
  auto children = GetChildrenInfoset();
  if (!children)
    return;
  const int32_t incoming = status.status;
  // The children of an element no one wants go after its lock (and,
  // inside a scope, after the lock of the model that opened it): a child's
  // node that goes takes the node registry.
  std::shared_ptr<void> gone;
  bool unwanted = false;
  {
    CMutexLocker hold(fLock);
    unwanted = !fInterest.load();
    if (unwanted) {
      children->ClearRequest();
      gone = children->ClearAndTakeWorkingData();
    } else if (incoming == kStatusInProgress && !children->IsPrepared()) {
      // A listing that has found nothing yet needs no working data: its
      // first child prepares it (and reads the known rows) on the
      // listing's thread, not on the thread that asked for the listing.
      StoreChildrenRecord(*children, status);
      return;
    }
  }
  if (unwanted) {
    if (gone)
      ListingAftermathScope::RunOrKeep([gone = std::move(gone)]() mutable { gone.reset(); });
    return;
  }
  children->Prepare(ChildrenInfoset::kTrackingMode, Self());

  if (incoming == kStatusUnknown || (incoming == kStatusBad && children->GetStatus() == kStatusBad))
    return;
  if (incoming == kStatusBad) {
    {
      CMutexLocker hold(fLock);
      StoreChildrenRecord(*children, status);
      children->DiscardIncoming();
    }
    boost::shared_ptr<CacheElement> self = Self();
    KeepOrRun(bool(self), [this, self] {
      NotifyStructuralListeners(1, 0, CacheMessageData::Create(kChangeBecameBad, kChildrenInfoset, {}));
    });
    return;
  }

  boost::shared_ptr<CacheMessageData> batch, removals, complete;
  NodeList vanished;
  CallbackRef parentListener;
  {
    CMutexLocker hold(fLock);
    // The children the store knows are not arrivals: they are handed on
    // together, once the listing has found them all (or at its end).
    if (incoming == kStatusInProgress && children->AwaitsKnownChildren()) {
      StoreChildrenRecord(*children, status);
      return;
    }
    ChildrenInfoset::ChangeRecords records = children->TakeChangeRecords();
    if (!records.empty())
      batch = ChildrenNotice(kChangeChildrenBatch, records);
    children->PublishWaitingAdditions();
    StoreChildrenRecord(*children, status);
    if (incoming == kStatusGood) {
      children->CollectObsoleteChildren(vanished);
      records = children->TakeChangeRecords();
      if (!records.empty())
        removals = ChildrenNotice(kChangeChildrenBatch, records);
      children->ClearRequest();
      if (children->UsesKnownRows()) {
        children->DropKnownRows();
        if (fRare)
          fRare->folderCache = RCPtr<TFolderCache>();
      }
      children->Commit();
      complete = ChildrenNotice(kChangeChildrenComplete, ChildrenInfoset::ChangeRecords());
      parentListener = children->GetParentListener();
    }
  }
  if (incoming == kStatusGood)
    NoteListingEnded();

  boost::shared_ptr<CacheElement> self = Self();
  KeepOrRun(bool(self), [this, self, vanished = std::move(vanished), parentListener, batch, removals,
                         complete, incoming] {
    // Only the file system's vanished items are gone for good; another
    // extension's element may still be listed elsewhere.
    const bool fileSystem = GetHandlerName().EqualsASCII("fileSystem");
    for (const auto& node : vanished) {
      CacheElementRef child = node ? node->GetCacheElement() : CacheElementRef();
      if (!child)
        continue;
      if (parentListener)
        child->RemoveParentCallback(parentListener);
      if (fileSystem && child->IsLive())
        child->Purge();
    }
    if (incoming == kStatusGood) {
      GetCacheRelay().StartTrimTimer();
      GetCacheRelay().GiveBackHeapAtRest();
    }

    for (const auto& notice : {batch, removals, complete})
      if (notice)
        NotifyStructuralListeners(1, 0, notice);
  });
}

} // namespace KelvraCore
