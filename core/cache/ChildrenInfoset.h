//===- core/cache/ChildrenInfoset.h - The children of a container ---===//
//
// ChildrenInfoset is the infoset of kind 6: the children of a container.
// A listing adds the children it finds (into the incoming set and the
// waiting additions) and its status records merge them into the current
// child list that clients see. Prepare makes the working data for a
// listing and loads, once, the rows the node store holds under the
// container (the known rows); Clear throws all working data away.
//
// Locking: every field is guarded by the owning element's lock, which the
// infoset borrows; the parent-listener lists of the child elements are
// changed while this lock is held (parent before child). The obsolete-check
// timer runs on the main thread.
//
// Tables: the known rows and the two sets are fixed-bucket tables of 2039
// buckets, so each child of a large listing is matched by its URI in
// constant time. A listing reuses the storage of the last one's set, and
// one that finds the children of the last in their order keeps its child
// list, so listing an unchanged folder again allocates nothing per child;
// it also fetches ahead what the next children in that order will need.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CHILDRENINFOSET_H
#define CORE_NODES_CACHE_CHILDRENINFOSET_H

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"
#include "core/nodes/StringHashTable.h"
#include "core/cache/InfosetKinds.h"

namespace Tarvo {
class CTimer;
class CSystemTime;
} // namespace Tarvo

namespace KelvraCore {

class ExtensionModel;

class ChildrenInfoset : public ElementInfoset {
  struct Listing;

public:
  /// One child found by a listing.
  struct ChildInfo {
    Tarvo::CString uri;
    boost::shared_ptr<ExtensionModel> model;
    int32_t type = 2; // 1 container, 2 item
    boost::shared_ptr<KelvraNode> node;
    /// Where the node's element kept its live flag when the child was
    /// found: only fetched ahead, never read.
    const void* liveFlagHint = nullptr;
  };
  using ChildInfoRef = boost::shared_ptr<ChildInfo>;
  using ChildSet = StringHashTable<ChildInfo>;
  using ChildInfoList = std::list<ChildInfoRef>;
  using KnownRows = StringHashTable<int32_t>;
  using ChangeRecords = std::list<std::pair<int32_t, boost::shared_ptr<KelvraNode>>>;

  enum Mode : uint8_t { kPlainMode = 0, kTrackingMode = 1 };

  ChildrenInfoset(const Tarvo::CString& folderPath,
                  const boost::shared_ptr<ExtensionHandler>& handler, Tarvo::CMutex* elementLock);
  /// Clear, then the members.
  ~ChildrenInfoset() override;
  ChildrenInfoset(const ChildrenInfoset&) = delete;
  ChildrenInfoset& operator=(const ChildrenInfoset&) = delete;

  /// Clear, then back to a new infoset for the same path, handler and lock
  /// (tracking mode, no known rows, no parent listener).
  void ResetToNew() override;
  /// "children": a copy of the current child list (empty when not
  /// prepared); anything else false.
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  /// Makes the current set and the mode's lists and loads the known rows,
  /// once; the rows are read without the element's lock. Store errors are
  /// swallowed.
  void Prepare(Mode mode, const boost::shared_ptr<CacheElement>& element);
  bool IsPrepared() const;
  /// Inserts the current child list before the list's first node; without
  /// a folder path the list is left as it is.
  void GetChildren(NodeList& out) const;
  int32_t GetChildCount() const;
  /// Asks for the 0.2-second obsolete check: the pending flag now, the
  /// timer on the main thread (at once there, posted from other threads).
  void ScheduleObsoleteCheck(const boost::shared_ptr<CacheElement>& element);
  /// The timer's work: a good child list turns bad ("ObsoleteChildren"),
  /// so that its watchers list the container again (main thread).
  void OnObsoleteCheck(const boost::shared_ptr<CacheElement>& element);
  /// This infoset's callback for the parent-listener lists of the child
  /// elements: a child invalidated or moved asks for an obsolete check.
  static CallbackRef MakeParentListener(const boost::shared_ptr<CacheElement>& element);
  static void OnChildNotice(int32_t event, int32_t value, const NoticeRef& notice,
                            const UserDataRef& parent);
  /// Discards all working data; mode, known-rows flag, parent listener,
  /// status and cookie stay.
  void Clear();
  /// Clear, but the working data, with the children's nodes it holds, is
  /// handed back rather than let go here: a node that goes takes the node
  /// registry, which no one may wait for inside a container's lock or its
  /// model's. Null when there was none.
  std::shared_ptr<void> ClearAndTakeWorkingData();

  // Working data for the listing code (caller holds the element lock)
  const Tarvo::CString& GetFolderPath() const { return fFolderPath; }
  Mode GetMode() const { return fMode; }
  bool UsesKnownRows() const { return fKnownRowsLoaded != 0; }
  /// The row of a child URI: true and its identifier when known.
  bool FindKnownRow(const Tarvo::CString& uri, int32_t& recordId) const;
  /// The same, taking the row out of the known rows.
  bool TakeKnownRow(const Tarvo::CString& uri, int32_t& recordId);
  /// How many known rows no child has taken yet.
  size_t KnownRowsLeft() const { return L().fKnownRows ? L().fKnownRows->Count() : 0; }
  /// A listing that uses the known rows and has not found all of them yet.
  bool AwaitsKnownChildren() const { return fKnownRowsLoaded != 0 && KnownRowsLeft() > 0; }
  const CallbackRef& GetParentListener() const { return fParentListener; }
  void SetParentListener(const CallbackRef& listener) { fParentListener = listener; }
  NodeList* GetCurrentChildList() { return std::as_const(*this).L().fCurrentChildren.get(); }
  NodeList& GetWaitingAdditions() { return L().fWaitingAdditions; }
  bool HasObsoleteCheckPending() const { return fObsoleteCheckPending != 0; }
  void SetObsoleteCheckPending(bool pending) { fObsoleteCheckPending = pending ? 1 : 0; }
  bool HasObsoleteCheckTimer() const { return fObsoleteTimer != nullptr; }

  // Listing working data (caller holds the element lock)
  ChildSet* GetCurrentSet() { return std::as_const(*this).L().fCurrentSet.get(); }
  /// Made on first need.
  ChildSet& GetIncomingSet();
  /// The incoming list as a list of its own (see AppendIncomingChild).
  NodeList* GetIncomingChildList();
  /// Appends the node to the incoming list. While a listing finds the
  /// current list's nodes in their order, the incoming list is only the
  /// count of them found so far, and is copied out when the listing first
  /// departs from the current list.
  /// entryHint, liveFlagHint and hash: where the child's set entry and its
  /// element's live flag were, and its URI's HashCode32, for fetching ahead
  /// when a listing reaches the child's place again (never read).
  void AppendIncomingChild(const boost::shared_ptr<KelvraNode>& node,
                           const void* entryHint = nullptr, const void* liveFlagHint = nullptr,
                           uint32_t hash = 0);
  ChangeRecords& GetChangeRecords() { return L().fChangeRecords; }

  // The merge's steps (caller holds the element lock)
  /// The change records, which are left empty.
  ChangeRecords TakeChangeRecords();
  /// The waiting additions join the current list (clients see them) and
  /// the end of the incoming list.
  void PublishWaitingAdditions();
  /// Each child of the last complete listing not found again is recorded
  /// removed and its node appended to removed.
  void CollectObsoleteChildren(NodeList& removed);
  /// An abandoned listing: what it found is dropped, the last complete list
  /// stays.
  void DiscardIncoming();
  /// Forgets the known rows of the listing.
  void DropKnownRows();
  /// The listing's set and list become current; the last listing's set,
  /// emptied, is kept for the next listing.
  void Commit();

private:
  /// The incoming list follows the current list from its start again.
  void RestartMatching();
  /// A matched incoming list becomes a list of its own.
  void StopMatching();
  /// Stops and frees the obsolete check's timer on the main thread.
  void ReleaseObsoleteTimer();
  struct TimerData;
  static void OnObsoleteTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                              const Tarvo::CSystemTime& elapsed, void* data);
  void RemoveParentListenerFrom(const NodeList& nodes);

  Tarvo::CString fFolderPath;
  boost::shared_ptr<ExtensionHandler> fHandler;
  // Set entries of the current and the incoming list's children by place,
  // for fetching ahead only: a child past the end of its hints, as every
  // child added since the list was last matched is, has none, so that a
  // folder listed once keeps no hints at all.
  struct PlaceHint {
    const void* entry = nullptr;
    const void* node = nullptr; // what the node's IsLive reads first
    const void* liveFlag = nullptr;
    uint32_t hash = 0;
  };
  /// What a listing works with: made when a listing first needs it (a
  /// container's), so that the children infoset of every other item keeps
  /// only a pointer. Clear drops it.
  struct Listing {
    std::unique_ptr<KnownRows> fKnownRows;
    std::unique_ptr<ChildSet> fCurrentSet;
    std::unique_ptr<ChildSet> fIncomingSet;
    std::unique_ptr<ChildSet> fSpareSet; // empty, its buckets' storage kept
    std::unique_ptr<ChildInfoList> fPlainCurrent;
    std::unique_ptr<ChildInfoList> fPlainIncoming;
    ChildInfoList fPlainNew;
    std::list<std::pair<int32_t, ChildInfoRef>> fPlainChanges;
    std::unique_ptr<NodeList> fCurrentChildren;
    std::unique_ptr<NodeList> fIncomingChildren;
    NodeList fWaitingAdditions;
    // While fMatching, the incoming list is the current list's cells before
    // fMatchNext (fIncomingChildren stays empty).
    bool fMatching = false;
    NodeList::iterator fMatchNext;
    size_t fMatched = 0;
    std::vector<PlaceHint> fCurrentHints;
    std::vector<PlaceHint> fIncomingHints;
    ChangeRecords fChangeRecords;
  };
  /// The listing's data, made on first need.
  Listing& L() {
    if (!fListing)
      fListing = std::make_unique<Listing>();
    return *fListing;
  }
  /// The listing's data, or an empty one shared by all when there is none.
  const Listing& L() const { return fListing ? *fListing : NoListing(); }
  static const Listing& NoListing();

  CallbackRef fParentListener;
  Mode fMode = kTrackingMode;
  uint8_t fKnownRowsLoaded = 0;
  std::unique_ptr<Tarvo::CTimer> fObsoleteTimer;
  std::unique_ptr<TimerData> fTimerData;
  std::unique_ptr<Listing> fListing;
  uint8_t fObsoleteCheckPending = 0;
};

/// The listings that ended in the process: each children infoset that
/// becomes good (CacheElement::SetChildrenStatus) counts one more and wakes
/// the threads waiting past a count they saw, so that a thread waiting for
/// one folder's children (a search's walk) looks again as soon as a
/// listing ends, with no listener on the folder.
uint64_t CountEndedListings();
/// Waits until CountEndedListings() differs from seen or limit has passed;
/// true when it differs.
bool WaitForListingEnd(uint64_t seen, std::chrono::microseconds limit);

} // namespace KelvraCore

#endif
