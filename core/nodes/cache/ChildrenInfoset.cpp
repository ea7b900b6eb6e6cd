//===- core/nodes/cache/ChildrenInfoset.cpp - The children of a container -===//

#include "core/nodes/cache/ChildrenInfoset.h"

#include <atomic>

#include "core/cachedb/PersistentStore.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/CoreJobsStandIn.h"
#include "core/nodes/cache/ExtensionStandIn.h"
#include "core/nodes/cache/NodeStandIn.h"
#include "framework/runtime/CMutex.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {
// Atomic because SetObsoleteCheck may swap it while a timer callback loads it. Null means a tick
// checks nothing.
std::atomic<ChildrenInfoset::ObsoleteCheck> gObsoleteCheck{nullptr};
constexpr double kObsoleteCheckPeriod = 0.2;
} // namespace

/// What the obsolete-check timer carries: the element, held weakly.
struct ChildrenInfoset::TimerData {
  // A strong reference here would let the timer data keep its element alive. Held weakly, a tick
  // that comes after the element has died finds nothing to lock.
  boost::weak_ptr<CacheElement> element;
};

ChildrenInfoset::ChildrenInfoset(const CString& folderPath,
                                 const boost::shared_ptr<ExtensionHandler>& handler,
                                 Tarvo::CMutex* elementLock)
    : ElementInfoset(kChildrenInfoset), fFolderPath(folderPath), fHandler(handler) {
  SetElementLock(elementLock);
}

// Children can outlive this infoset, so clearing takes the parent listener off them.
ChildrenInfoset::~ChildrenInfoset() { Clear(); }

void ChildrenInfoset::SetObsoleteCheck(ObsoleteCheck check) { gObsoleteCheck.store(check); }

void ChildrenInfoset::ResetToNew() {
  Guard guard(*this);
  // Clear must run while fParentListener is still set: without the listener it cannot unregister
  // from the children. Clear takes the guard again, so the guard has to nest.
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
  // Plain mode never makes fCurrentChildren, so it answers an empty list, as an unprepared infoset
  // does.
  if (fCurrentSet && fCurrentChildren)
    list = *fCurrentChildren;
  return InfosetValue(list);
}

bool ChildrenInfoset::IsPrepared() const {
  Guard guard(*this);
  return fCurrentSet != nullptr;
}

void ChildrenInfoset::Prepare(Mode mode, const boost::shared_ptr<CacheElement>& element) {
  Guard guard(*this);
  // The first call fixes the mode; a later one changes nothing, even with another mode, until
  // Clear drops the set.
  if (fCurrentSet)
    return;
  std::unique_ptr<ChildSet> current(new ChildSet(kChildrenIndexBuckets));
  auto immediate = element ? element->GetImmediateInfoset() : boost::shared_ptr<ImmediateInfoset>();
  // An element without an immediate infoset still has its rows read; only a missing element or an
  // assortment skips the store.
  if (element && !(immediate && immediate->IsAssortment())) {
    try {
      // Set before the store is asked, so it stays 1 when there is no store, no row or an
      // exception.
      fKnownRowsLoaded = 1;
      if (PersistentStore* store = GetNodeStore(true)) {
        BasicResultSetRef rows =
            store->LoadChildren(fHandler ? fHandler->GetName() : CString(), fFolderPath);
        if (rows && rows->IsValid()) {
          while (rows->Next()) {
            CString path;
            uint32_t id = 0;
            rows->GetPath(path);
            rows->GetId(id);
            // Made at the first row, so a null fKnownRows means that none was read.
            if (!fKnownRows)
              fKnownRows.reset(new KnownRows(kChildrenIndexBuckets));
            fKnownRows->Insert(path, static_cast<int32_t>(id), true);
          }
          rows->FreeResult();
        }
      }
      element->OpenLegacyFolderCache();
      element->MarkDirty(kDirtyRecord);
    } catch (...) {
      // Prepared all the same, with whatever rows were read.
    }
  }
  fCurrentSet = std::move(current);
  if (mode == kTrackingMode) {
    fCurrentChildren.reset(new NodeList());
    fIncomingChildren.reset(new NodeList());
    fMode = kTrackingMode;
  } else {
    fPlainCurrent.reset(new ChildInfoList());
    fPlainIncoming.reset(new ChildInfoList());
    fMode = kPlainMode;
  }
}

// An empty folder path leaves out untouched. In tracking mode the children go in front of what out
// holds, so [x] with children a and b becomes [a, b, x]; an unprepared or plain infoset clears
// out.
void ChildrenInfoset::GetChildren(NodeList& out) const {
  if (fFolderPath.IsEmpty())
    return;
  Guard guard(*this);
  if (fCurrentSet && fCurrentChildren)
    out.insert(out.begin(), fCurrentChildren->begin(), fCurrentChildren->end());
  else
    out.clear();
}

int32_t ChildrenInfoset::GetChildCount() const {
  if (fFolderPath.IsEmpty())
    return 0;
  Guard guard(*this);
  if (!fCurrentSet)
    return 0;
  if (fMode == kTrackingMode)
    return fCurrentChildren ? static_cast<int32_t>(fCurrentChildren->size()) : 0;
  return fPlainCurrent ? static_cast<int32_t>(fPlainCurrent->size()) : 0;
}

bool ChildrenInfoset::FindKnownRow(const CString& uri, int32_t& recordId) const {
  Guard guard(*this);
  if (!fKnownRows)
    return false;
  if (auto* entry = fKnownRows->Find(uri)) {
    // Written only on a hit, so the caller's preset value survives a miss.
    recordId = entry->value;
    return true;
  }
  return false;
}

void ChildrenInfoset::ScheduleObsoleteCheck(const boost::shared_ptr<CacheElement>& element) {
  Guard guard(*this);
  if (!fObsoleteTimer) {
    // The element of the first call stays bound to the timer; later calls reuse both until Clear
    // drops them.
    fTimerData.reset(new TimerData{element});
    fObsoleteTimer.reset(new Tarvo::CTimer(Tarvo::CSystemTime(kObsoleteCheckPeriod),
                                           &ChildrenInfoset::OnObsoleteTimer, fTimerData.get()));
  }
  fObsoleteCheckPending = 1;
  if (!fObsoleteTimer->IsTicking())
    fObsoleteTimer->StartTicking();
}

void ChildrenInfoset::OnObsoleteTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                      const Tarvo::CSystemTime&, void* data) {
  // The strong reference lasts through the check, so the element cannot die under it. Only the
  // timer data is touched here, not the infoset.
  boost::shared_ptr<CacheElement> element = static_cast<TimerData*>(data)->element.lock();
  if (ObsoleteCheck check = gObsoleteCheck.load(); check && element)
    check(element);
}

void ChildrenInfoset::RemoveParentListenerFrom(const NodeList& nodes) {
  if (!fParentListener)
    return;
  for (const auto& node : nodes)
    if (node)
      if (const boost::shared_ptr<CacheElement>& child = node->GetCacheElement())
        child->RemoveParentCallback(fParentListener);
}

// Leaves fParentListener, fMode and fKnownRowsLoaded as they are; ResetToNew resets those.
void ChildrenInfoset::Clear() {
  Guard guard(*this);
  // The timer goes before fTimerData, since it holds a raw pointer to that data.
  fObsoleteTimer.reset();
  fTimerData.reset();
  fKnownRows.reset();
  fPlainCurrent.reset();
  fPlainIncoming.reset();
  fPlainNew.clear();
  fPlainChanges.clear();
  if (fCurrentChildren)
    RemoveParentListenerFrom(*fCurrentChildren);
  fCurrentChildren.reset();
  fIncomingChildren.reset();
  // AddChild registers the listener on a child as soon as it is waiting, before it need be in
  // fCurrentChildren, so both lists are walked.
  RemoveParentListenerFrom(fWaitingAdditions);
  fWaitingAdditions.clear();
  fChangeRecords.clear();
  fCurrentSet.reset();
  fIncomingSet.reset();
}

} // namespace KelvraCore
