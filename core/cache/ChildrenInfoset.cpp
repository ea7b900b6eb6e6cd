//===- core/cache/ChildrenInfoset.cpp - The children of a container -===//

#include "core/cache/ChildrenInfoset.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/cachedb/PersistentStore.h"
#include "core/cache/CacheElement.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/MainThreadCall.h"
#include "core/cache/KelvraNode.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/SystemProbes.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {
// Keeps a container's child list and the working data a listing needs to renew it. Prepare makes
// the sets and lists and loads the stored rows. Nodes then arrive through AppendIncomingChild or
// as waiting additions, which PublishWaitingAdditions shows to clients, and in the end Commit
// makes the incoming data current or DiscardIncoming drops it. A listing that meets the old
// children in their old order only counts along the current list and makes no second one.
// Separately, notices from children lead through a main-thread timer to a good list being marked
// bad.
constexpr double kObsoleteCheckPeriod = 0.2;
// How far past the next child a relisting fetches set entries, nodes and
// chains (the buckets one place further).
constexpr size_t kEntriesAhead = 2;
} // namespace

/// What the obsolete-check timer carries: the element, held weakly.
struct ChildrenInfoset::TimerData {
  // A strong reference here would keep the container alive for as long as the timer data exists.
  boost::weak_ptr<CacheElement> element;
};

ChildrenInfoset::ChildrenInfoset(const CString& folderPath,
                                 const boost::shared_ptr<ExtensionHandler>& handler,
                                 Tarvo::CMutex* elementLock)
    : ElementInfoset(kChildrenInfoset), fFolderPath(folderPath), fHandler(handler) {
  SetElementLock(elementLock);
}

// Clear also unhooks the parent listener from the children and lets go of the timer, which holds a
// raw pointer to fTimerData, so neither is left to the members' own destruction.
ChildrenInfoset::~ChildrenInfoset() { Clear(); }

// Stands in for the Listing of an infoset that has none, so const readers need no null check of
// their own. It is shared by all such infosets and must stay empty; it is never freed, so the
// reference holds through process exit.
const ChildrenInfoset::Listing& ChildrenInfoset::NoListing() {
  static const Listing* const none = new Listing();
  return *none;
}

void ChildrenInfoset::ResetToNew() {
  Guard guard(*this);
  // Must come before fParentListener is reset, since Clear uses that listener to unhook itself
  // from the children. Clear enters the guard a second time, so the lock has to let the same
  // thread in again.
  Clear();
  ElementInfoset::ResetToNew();
  fParentListener.reset();
  fMode = kTrackingMode;
  fKnownRowsLoaded = 0;
  fObsoleteCheckPending = 0;
}

InfosetValue ChildrenInfoset::GetPropertyValue(const CString& name) const {
  if (!name.EqualsASCII("children"))
    return InfosetValue(false);
  Guard guard(*this);
  NodeList list;
  // The list is copied under the guard, so the caller can walk it while a listing changes the
  // current one.
  if (L().fCurrentSet && L().fCurrentChildren)
    list = *L().fCurrentChildren;
  return InfosetValue(list);
}

bool ChildrenInfoset::IsPrepared() const {
  Guard guard(*this);
  // The current set alone marks a prepared infoset, which is why Commit takes care to leave one
  // behind even when nothing was found.
  return L().fCurrentSet != nullptr;
}

void ChildrenInfoset::Prepare(Mode mode, const boost::shared_ptr<CacheElement>& element) {
  if (IsPrepared())
    return;
  // The rows are read without the element's lock, which the element's
  // other users (the window asking for its state) would wait for the whole
  // read; a listing that prepared meanwhile keeps its own.
  std::unique_ptr<KnownRows> known;
  bool readRows = false;
  auto immediate = element ? element->GetImmediateInfoset() : boost::shared_ptr<ImmediateInfoset>();
  if (element && !(immediate && immediate->IsAssortment())) {
    readRows = true;
    try {
      if (PersistentStore* store = GetNodeStore(true)) {
        BasicResultSetRef rows =
            store->LoadChildRecords(fHandler ? fHandler->GetName() : CString(), fFolderPath);
        if (rows && rows->IsValid()) {
          while (rows->Next()) {
            CString path;
            uint32_t id = 0;
            rows->GetPath(path);
            rows->GetId(id);
            // The table is made with the first row, so a container without stored rows keeps a
            // null table, which counts as zero rows left.
            if (!known)
              known.reset(new KnownRows(kChildrenIndexBuckets));
            known->Insert(path, static_cast<int32_t>(id), true);
          }
          rows->FreeResult();
        }
      }
    } catch (...) {
      // Prepared all the same, with whatever rows were read.
    }
  }
  Guard guard(*this);
  // Checked again because the lock was not held during the read: another thread may have prepared
  // meanwhile, and replacing its sets would lose what its listing has found.
  if (L().fCurrentSet)
    return;
  if (readRows) {
    // Set even when no row was read. UsesKnownRows then answers true while AwaitsKnownChildren
    // answers false, so additions are published without waiting.
    fKnownRowsLoaded = 1;
    L().fKnownRows = std::move(known);
    try {
      element->OpenLegacyFolderCache();
      element->MarkDirty(kDirtyRecord);
    } catch (...) {
      // Prepared all the same, without the legacy cache.
    }
  }
  L().fCurrentSet.reset(new ChildSet(kChildrenIndexBuckets));
  if (mode == kTrackingMode) {
    L().fCurrentChildren.reset(new NodeList());
    L().fIncomingChildren.reset(new NodeList());
    // Needs the current list made above, as it takes that list's begin. With the list still empty,
    // matching is at its end from the start, so additions published then are spliced straight into
    // the current list and no incoming copy is made.
    RestartMatching();
    fMode = kTrackingMode;
  } else {
    L().fPlainCurrent.reset(new ChildInfoList());
    L().fPlainIncoming.reset(new ChildInfoList());
    fMode = kPlainMode;
  }
}

void ChildrenInfoset::GetChildren(NodeList& out) const {
  if (fFolderPath.IsEmpty())
    return;
  Guard guard(*this);
  // Nodes already in out stay behind the inserted ones: with children a, b and out holding x, the
  // result is a, b, x. An unprepared infoset empties out instead.
  if (L().fCurrentSet && L().fCurrentChildren)
    out.insert(out.begin(), L().fCurrentChildren->begin(), L().fCurrentChildren->end());
  else
    out.clear();
}

int32_t ChildrenInfoset::GetChildCount() const {
  if (fFolderPath.IsEmpty())
    return 0;
  Guard guard(*this);
  if (!L().fCurrentSet)
    return 0;
  if (fMode == kTrackingMode)
    return L().fCurrentChildren ? static_cast<int32_t>(L().fCurrentChildren->size()) : 0;
  return L().fPlainCurrent ? static_cast<int32_t>(L().fPlainCurrent->size()) : 0;
}

// Leaves the row in place and does not touch recordId when the URI is unknown.
bool ChildrenInfoset::FindKnownRow(const CString& uri, int32_t& recordId) const {
  Guard guard(*this);
  if (!L().fKnownRows)
    return false;
  if (auto* entry = L().fKnownRows->Find(uri)) {
    recordId = entry->value;
    return true;
  }
  return false;
}

bool ChildrenInfoset::TakeKnownRow(const CString& uri, int32_t& recordId) {
  Guard guard(*this);
  // Each row taken lowers KnownRowsLeft; at zero AwaitsKnownChildren turns false and the additions
  // held back so far can be published.
  return L().fKnownRows && L().fKnownRows->Take(uri, recordId);
}

void ChildrenInfoset::ScheduleObsoleteCheck(const boost::shared_ptr<CacheElement>& element) {
  {
    Guard guard(*this);
    // Set before the main thread is asked, because the posted work gives up when it finds the flag
    // clear.
    fObsoleteCheckPending = 1;
  }
  boost::weak_ptr<CacheElement> weak(element);
  // Both references are weak, so work still waiting for the main thread keeps neither the
  // container nor its infoset alive.
  boost::weak_ptr<Infoset> weakSelf = weak_from_this();
  RunOnMainThread([weak, weakSelf] {
    auto children = boost::static_pointer_cast<ChildrenInfoset>(weakSelf.lock());
    auto element = weak.lock();
    if (!children || !element)
      return;
    Guard guard(*children);
    // The request may have been settled while this work was waiting, by a check that ran or by
    // ResetToNew.
    if (!children->fObsoleteCheckPending)
      return;
    if (!children->fObsoleteTimer) {
      // The timer gets a raw pointer to this data, so the data is made first and must be freed
      // after the timer.
      children->fTimerData.reset(new TimerData{element});
      children->fObsoleteTimer.reset(new Tarvo::CTimer(Tarvo::CSystemTime(kObsoleteCheckPeriod),
                                                       &ChildrenInfoset::OnObsoleteTimer,
                                                       children->fTimerData.get()));
    }
    // A ticking timer is not restarted, so a burst of requests shares one period: three children
    // detached within 0.2 seconds lead to one check.
    if (!children->fObsoleteTimer->IsTicking())
      children->fObsoleteTimer->StartTicking();
  });
}

void ChildrenInfoset::OnObsoleteTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                      const Tarvo::CSystemTime&, void* data) {
  boost::shared_ptr<CacheElement> element = static_cast<TimerData*>(data)->element.lock();
  if (!element)
    return;
  if (auto children = element->GetChildrenInfoset())
    children->OnObsoleteCheck(element);
}

void ChildrenInfoset::OnObsoleteCheck(const boost::shared_ptr<CacheElement>& element) {
  {
    Guard guard(*this);
    if (fObsoleteTimer)
      fObsoleteTimer->StopTicking();
    // Cleared before the status changes, so that a request made by anyone reacting to the change
    // is seen as a new one below.
    fObsoleteCheckPending = 0;
  }
  // Only a good list is turned bad; a listing in progress or a list already bad is left alone. The
  // guard is not held here, as SetChildrenStatus takes the element's lock itself and may notify
  // listeners.
  if (GetStatus() == kStatusGood) {
    InfosetStatus obsolete(CString("ObsoleteChildren"), kStatusBad, 0);
    element->SetChildrenStatus(obsolete);
  }
  Guard guard(*this);
  // A request that came in during the status change gets a new period of its own.
  if (fObsoleteCheckPending && fObsoleteTimer)
    fObsoleteTimer->StartTicking();
}

void ChildrenInfoset::ReleaseObsoleteTimer() {
  if (!fObsoleteTimer || Tarvo::IsMainThread()) {
    // Timer first, then the data it points to.
    fObsoleteTimer.reset();
    fTimerData.reset();
    return;
  }
  // The timer belongs to the main loop, which may be about to fire it: an
  // infoset cleared or destroyed on another thread (the last reference to a
  // folder dropped by a worker) hands the timer over to be stopped and freed
  // there, the timer before what it carries.
  struct Held {
    std::unique_ptr<TimerData> data;
    std::unique_ptr<Tarvo::CTimer> timer; // freed first
  };
  auto held = std::make_shared<Held>();
  held->data = std::move(fTimerData);
  held->timer = std::move(fObsoleteTimer);
  // The data stays in held until this work itself is destroyed, so it outlives the timer on either
  // thread.
  RunOnMainThread([held] { held->timer.reset(); });
}

CallbackRef ChildrenInfoset::MakeParentListener(const boost::shared_ptr<CacheElement>& element) {
  // The container is bound weakly, so being hooked into its children's listener lists does not
  // keep it alive.
  return MakeWeakCallback(&ChildrenInfoset::OnChildNotice, boost::weak_ptr<void>(element));
}

void ChildrenInfoset::OnChildNotice(int32_t, int32_t, const NoticeRef& notice,
                                    const UserDataRef& parent) {
  auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice);
  if (!cache || !parent)
    return;
  const int32_t change = cache->GetChangeKind();
  // Other changes of a child do not alter which children the container has, so they ask for no
  // check.
  if (change != kChangeDetached && change != kChangeMoved)
    return;
  auto element = boost::static_pointer_cast<CacheElement>(parent);
  if (auto children = element->GetChildrenInfoset())
    children->ScheduleObsoleteCheck(element);
}

// Working data of a listing ----------------------------------------------------------------

ChildrenInfoset::ChildSet& ChildrenInfoset::GetIncomingSet() {
  if (!L().fIncomingSet) {
    // The spare set was emptied by Commit or DiscardIncoming with its storage kept, so a repeated
    // listing fills it without building the buckets anew.
    if (L().fSpareSet)
      L().fIncomingSet = std::move(L().fSpareSet);
    else
      L().fIncomingSet.reset(new ChildSet(kChildrenIndexBuckets));
  }
  return *L().fIncomingSet;
}

void ChildrenInfoset::RestartMatching() {
  // Without a current list, as in plain mode, there is nothing to follow and each appended child
  // goes into the incoming list directly.
  L().fMatching = L().fCurrentChildren != nullptr;
  L().fMatched = 0;
  L().fIncomingHints.clear();
  if (L().fMatching)
    L().fMatchNext = L().fCurrentChildren->begin();
}

void ChildrenInfoset::StopMatching() {
  if (!L().fMatching)
    return;
  L().fMatching = false;
  if (!L().fIncomingChildren)
    L().fIncomingChildren.reset(new NodeList());
  // Copies the matched front part, as the incoming list was only implied so far. With a current
  // list a, b, c and two children matched, fMatchNext is at c and the incoming list becomes a, b.
  L().fIncomingChildren->insert(L().fIncomingChildren->end(), L().fCurrentChildren->begin(), L().fMatchNext);
  L().fIncomingHints.assign(L().fCurrentHints.begin(),
                        L().fCurrentHints.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(L().fMatched, L().fCurrentHints.size())));
}

NodeList* ChildrenInfoset::GetIncomingChildList() {
  // The caller gets a real list, so a merely counted one is copied out first. The result is null
  // when the infoset has no incoming list, as before Prepare.
  StopMatching();
  return L().fIncomingChildren.get();
}

void ChildrenInfoset::AppendIncomingChild(const boost::shared_ptr<KelvraNode>& node,
                                          const void* entryHint, const void* liveFlagHint,
                                          uint32_t hash) {
  Listing& l = L();
  const PlaceHint hint{entryHint, node ? node->IsLiveAddress() : nullptr, liveFlagHint, hash};
  if (l.fMatching) {
    // Nodes are compared by identity, and only with the next expected place: one child missing,
    // added or out of order ends the matching for the rest of this listing.
    if (l.fMatchNext != l.fCurrentChildren->end() && *l.fMatchNext == node) {
      if (l.fMatched < l.fCurrentHints.size()) {
        l.fCurrentHints[l.fMatched] = hint;
      } else {
        // Pads with empty hints up to this child's place, so that a hint's index equals its
        // child's. With one hint kept and three children matched, two empty ones are added and
        // this hint lands at index 3.
        l.fCurrentHints.resize(l.fMatched);
        l.fCurrentHints.push_back(hint);
      }
      ++l.fMatched;
      // The next children found are most likely the next in the list: the
      // next one's list cell is fetched, the set entry, node, element and
      // chains of the one kEntriesAhead places further, and the buckets of
      // the one after that, so that each fetch lands before its child is
      // reached.
      if (++l.fMatchNext != l.fCurrentChildren->end())
        __builtin_prefetch(&*l.fMatchNext);
      // fMatched is already the index of the next child here. After the third child it is 3, so
      // the entry at place 5 is fetched and the bucket for place 6.
      const size_t ahead = l.fMatched + kEntriesAhead;
      if (ahead < l.fCurrentHints.size() && l.fCurrentHints[ahead].entry) {
        const PlaceHint& next = l.fCurrentHints[ahead];
        // The entry may have been freed since the hint was stored. Its address is therefore
        // handled as a number and only prefetched, which does not fault on a stale address;
        // reading through it would not be allowed.
        const auto entry = reinterpret_cast<uintptr_t>(next.entry);
        __builtin_prefetch(reinterpret_cast<const void*>(entry));
        __builtin_prefetch(reinterpret_cast<const void*>(entry + 64));
        if (next.node)
          __builtin_prefetch(next.node);
        if (next.liveFlag)
          __builtin_prefetch(next.liveFlag);
        if (l.fCurrentSet)
          l.fCurrentSet->PrefetchChain(next.hash);
        if (l.fIncomingSet)
          l.fIncomingSet->PrefetchChain(next.hash);
      }
      if (ahead + 1 < l.fCurrentHints.size() && l.fCurrentHints[ahead + 1].entry) {
        const uint32_t after = l.fCurrentHints[ahead + 1].hash;
        if (l.fCurrentSet)
          l.fCurrentSet->PrefetchBucket(after);
        if (l.fIncomingSet)
          l.fIncomingSet->PrefetchBucket(after);
      }
      return;
    }
    StopMatching();
  }
  if (!l.fIncomingChildren)
    l.fIncomingChildren.reset(new NodeList());
  l.fIncomingChildren->push_back(node);
  // Hints may be fewer than the children, so they are padded to one less than the list before this
  // one is added, which keeps both indexes equal.
  l.fIncomingHints.resize(l.fIncomingChildren->size() - 1);
  l.fIncomingHints.push_back(hint);
}

ChildrenInfoset::ChangeRecords ChildrenInfoset::TakeChangeRecords() {
  ChangeRecords taken;
  // The swap leaves the member empty, so SetChildrenStatus can take the additions first and later,
  // from the same member, only the removals.
  taken.swap(L().fChangeRecords);
  return taken;
}

void ChildrenInfoset::PublishWaitingAdditions() {
  if (L().fWaitingAdditions.empty())
    return;
  // Found after every child of the current list, the additions' cells in
  // it are the incoming list's as well.
  if (L().fMatching && L().fMatchNext == L().fCurrentChildren->end()) {
    // Hints past the matched children belong to places the additions are about to fill, and would
    // be wrong for them.
    if (L().fCurrentHints.size() > L().fMatched)
      L().fCurrentHints.resize(L().fMatched);
    // Counted before the splice, which empties the waiting list. With a, b matched and c waiting,
    // the list becomes a, b, c with three matched, and fMatchNext is still the end.
    L().fMatched += L().fWaitingAdditions.size();
    L().fCurrentChildren->splice(L().fCurrentChildren->end(), L().fWaitingAdditions);
    return;
  }
  // The matched part has to be copied out before the current list grows, since from here on the
  // two lists differ.
  StopMatching();
  if (!L().fCurrentChildren)
    L().fCurrentChildren.reset(new NodeList());
  if (!L().fIncomingChildren)
    L().fIncomingChildren.reset(new NodeList());
  // Copied into the current list first, because the splice into the incoming list then moves the
  // same cells away.
  L().fCurrentChildren->insert(L().fCurrentChildren->end(), L().fWaitingAdditions.begin(), L().fWaitingAdditions.end());
  L().fIncomingChildren->splice(L().fIncomingChildren->end(), L().fWaitingAdditions);
}

void ChildrenInfoset::CollectObsoleteChildren(NodeList& removed) {
  if (!L().fCurrentSet)
    return;
  struct Visit {
    ChildrenInfoset* self;
    NodeList* removed;
  } visit{this, &removed};
  // What is still in the current set is taken as not found again, so this has to run before Commit
  // empties that set. Entries without a node are passed over.
  L().fCurrentSet->ForEach(
      [](const CString&, ChildInfo& info, void* data) {
        auto* v = static_cast<Visit*>(data);
        if (info.node) {
          v->self->L().fChangeRecords.emplace_back(NewNodeChangeInfo::kRemoved, info.node);
          v->removed->push_back(info.node);
        }
        return true;
      },
      &visit);
}

// The abandoned listing's part of the incoming list goes too: kept, it
// would appear twice once the next listing completes.
void ChildrenInfoset::DiscardIncoming() {
  if (L().fIncomingSet) {
    std::unique_ptr<ChildSet> discarded = std::move(L().fIncomingSet);
    // Emptied before it becomes the spare, as GetIncomingSet hands the spare out as it is.
    discarded->RemoveAllKeepingStorage();
    L().fSpareSet = std::move(discarded);
  }
  L().fChangeRecords.clear();
  L().fWaitingAdditions.clear();
  if (L().fIncomingChildren)
    L().fIncomingChildren->clear();
  // Following starts at the head of the current list again; a count kept from the abandoned
  // listing would pass off children as found by the next one.
  RestartMatching();
}

void ChildrenInfoset::DropKnownRows() {
  // With the flag at zero, later listings publish their additions as they come instead of waiting
  // for stored rows.
  fKnownRowsLoaded = 0;
  L().fKnownRows.reset();
}

void ChildrenInfoset::Commit() {
  // Makes an empty incoming set if the listing found nothing, so the current set is not null
  // afterwards and the infoset still counts as prepared.
  GetIncomingSet();
  std::unique_ptr<ChildSet> last = std::move(L().fCurrentSet);
  L().fCurrentSet = std::move(L().fIncomingSet);
  if (last) {
    last->RemoveAllKeepingStorage();
    L().fSpareSet = std::move(last);
  }
  if (L().fMatching) {
    // The current list, less what the listing did not reach.
    L().fCurrentChildren->erase(L().fMatchNext, L().fCurrentChildren->end());
    L().fCurrentHints.resize(std::min(L().fMatched, L().fCurrentHints.size()));
  } else {
    if (!L().fIncomingChildren)
      L().fIncomingChildren.reset(new NodeList());
    // The old list is freed here, which leaves fMatchNext pointing into it until RestartMatching
    // below sets it to the new list's begin.
    L().fCurrentChildren = std::move(L().fIncomingChildren);
    L().fIncomingChildren.reset(new NodeList());
    L().fCurrentHints.swap(L().fIncomingHints);
  }
  RestartMatching();
}

void ChildrenInfoset::RemoveParentListenerFrom(const NodeList& nodes) {
  // Nothing was hooked in without a listener. The listener itself is kept, so later children can
  // be given the same one.
  if (!fParentListener)
    return;
  for (const auto& node : nodes)
    if (node)
      if (const boost::shared_ptr<CacheElement>& child = node->GetCacheElement())
        child->RemoveParentCallback(fParentListener);
}

void ChildrenInfoset::Clear() {
  Guard guard(*this);
  ReleaseObsoleteTimer();
  if (!fListing)
    return;
  Listing& l = *fListing;
  l.fKnownRows.reset();
  l.fPlainCurrent.reset();
  l.fPlainIncoming.reset();
  l.fPlainNew.clear();
  l.fPlainChanges.clear();
  // Unhooked while the list still holds the nodes, since they are the only way to the child
  // elements here.
  if (l.fCurrentChildren)
    RemoveParentListenerFrom(*l.fCurrentChildren);
  l.fCurrentChildren.reset();
  l.fIncomingChildren.reset();
  RemoveParentListenerFrom(l.fWaitingAdditions);
  l.fWaitingAdditions.clear();
  l.fChangeRecords.clear();
  l.fCurrentSet.reset();
  l.fIncomingSet.reset();
  l.fSpareSet.reset();
  // The next non-const use makes a fresh Listing; until then const readers see the shared empty
  // one and IsPrepared answers false.
  fListing.reset();
}

std::shared_ptr<void> ChildrenInfoset::ClearAndTakeWorkingData() {
  Guard guard(*this);
  ReleaseObsoleteTimer();
  if (!fListing)
    return nullptr;
  Listing& l = *fListing;
  if (l.fCurrentChildren)
    RemoveParentListenerFrom(*l.fCurrentChildren);
  RemoveParentListenerFrom(l.fWaitingAdditions);
  // The children are unhooked under the lock, but their nodes live on in the result. The caller
  // must drop it only after leaving the lock; the shared pointer still destroys it as a Listing
  // although its type is void.
  return std::shared_ptr<Listing>(std::move(fListing));
}

} // namespace KelvraCore
