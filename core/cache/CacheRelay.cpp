//===- core/cache/CacheRelay.cpp - The live cache elements by path --===//

#include "core/cache/CacheRelay.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/cachedb/StoreServices.h"
#include "core/services/ImageStore.h"
#include "core/cachedb/PersistentStore.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/MainThreadCall.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/services/KelvraController.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/HeapRoom.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// 1 GiB, the most that PixelBudgetFor gives however much memory there is.
constexpr uint64_t kMaxPixelBudget = 1073741824;
// Added to the bytes of each entry, so that even very small pixels count for something against the
// budget.
constexpr uint64_t kEntryOverhead = 40;

// Gives each pixel list entry the number by which FindPixels and ReleasePixels look it up.
std::atomic<uint32_t> gNextPixelsId{0};

// Guards the pointer below and nothing inside the relay, which has its own locks. It is not
// recursive, so code that runs under it must not call PeekCacheRelay or GetCacheRelay.
std::mutex gRelayMutex;
CacheRelay* gRelay = nullptr;

/// Registers interest with the element's model, the registering flag set
/// for the call.
void RegisterWithModel(const CacheElementRef& element) {
  // An element without a model passes through with no registration and no error. An exception from
  // the model is passed on after the flag is cleared, and callers use it as the sign that a stored
  // row no longer fits its item.
  boost::shared_ptr<ExtensionModel> model = element->GetModel();
  element->SetRegistering(true);
  try {
    if (model)
      model->RegisterInterest(element);
  } catch (...) {
    element->SetRegistering(false);
    throw;
  }
  element->SetRegistering(false);
}

/// Deletes a row the cache gave up on; errors are ignored.
void DeleteRow(PersistentStore& store, const CString& extension, int32_t recordId) {
  try {
    store.DeleteRecord(extension, static_cast<uint32_t>(recordId));
  } catch (...) {
  }
}

} // namespace

// An eighth of the memory up to the cap: 4 GiB gives 512 MiB, 8 GiB gives exactly 1 GiB, and 16
// GiB would give 2 GiB but is held to 1 GiB.
uint64_t PixelBudgetFor(uint64_t physicalMemory) {
  return std::min<uint64_t>(physicalMemory / 8, kMaxPixelBudget);
}

// A value of 0 gives false, as does anything from kLowSpaceBytes upwards.
bool IsLowSpace(uint64_t freeBytes) { return freeBytes >= 1 && freeBytes < kLowSpaceBytes; }

// Rows of 4000 bytes and a height of 3000 are charged 12,000,040 bytes. The widening comes before
// the product, which is therefore made in 64 bits. The same sum is added on entry and taken off on
// removal, so the size of held pixels must not change.
uint64_t PixelCharge(const Velmira::Pixels& pixels) {
  return static_cast<uint64_t>(pixels.rowBytes) * pixels.height + kEntryOverhead;
}

// The element table --------------------------------------------------------------------

CacheRelayTable::ElementRef* CacheRelayTable::Find(const CString& path, uint32_t hash) {
  // The pointer returned leads into the table itself. It is good only while the caller holds the
  // table lock, because Take may move another entry into the same place.
  const uint32_t place = PlaceOf(path, hash);
  return place != Tarvo::PlaceIndex::kNone ? &fEntries[place].element : nullptr;
}

uint32_t CacheRelayTable::PlaceOf(const CString& path, uint32_t hash) const {
  const unsigned char* bytes = path.UTF8Bytes();
  const unsigned long length = path.Bytes();
  return fIndex.Find(hash, [&](uint32_t place) {
    // A key that shares the path's record (the element's own path) matches
    // without its bytes being compared.
    const CString& key = fEntries[place].path;
    // Paths that share a hash are told apart by length and then by bytes. The test for length 0
    // lets two empty paths match without memcmp being given their pointers.
    return key.UTF8Bytes() == bytes ||
           (key.Bytes() == length && (length == 0 || std::memcmp(key.UTF8Bytes(), bytes, length) == 0));
  });
}

// The caller must have searched for the path under the same hold of the lock. Nothing is checked
// here, and a second entry for one path would leave one of the two hidden from Find.
void CacheRelayTable::InsertAbsent(const CString& path, uint32_t hash, const ElementRef& element) {
  fEntries.push_back(Entry{path, element});
  fIndex.Add(hash, static_cast<uint32_t>(fEntries.size() - 1), fEntries.size());
}

// Removes an entry without shifting the others. Key and element are moved out to the caller, who
// can then release them after the table lock, where the end of an element can do no harm to the
// table.
bool CacheRelayTable::Take(const CString& path, uint32_t hash, CString& pathOut, ElementRef& elementOut) {
  const uint32_t place = PlaceOf(path, hash);
  if (place == Tarvo::PlaceIndex::kNone)
    return false;
  pathOut = std::move(fEntries[place].path);
  elementOut = std::move(fEntries[place].element);
  const auto last = static_cast<uint32_t>(fEntries.size() - 1);
  fIndex.Remove(hash, place, last);
  // With five entries and place 1 taken, the entry at 4 moves to 1 and the index is told so before
  // the last slot is popped. The hash must be read from the last entry's path before that entry is
  // moved from.
  if (place != last) {
    // The last entry fills the place.
    fIndex.Move(fEntries[last].path.HashCode32(), last, place);
    fEntries[place] = std::move(fEntries[last]);
  }
  fEntries.pop_back();
  return true;
}

// Adds to what the caller's vector already holds. The swap with an empty deque gives up the
// storage as well as the entries, and the index is cleared with it so that no place points at
// nothing.
void CacheRelayTable::TakeAll(std::vector<ElementRef>& out) {
  out.reserve(out.size() + fEntries.size());
  for (Entry& entry : fEntries)
    out.push_back(std::move(entry.element));
  std::deque<Entry>().swap(fEntries);
  fIndex.Clear();
}

// The relay ---------------------------------------------------------------------------

CacheRelay::CacheRelay() {
  // The same figure limits the relay's own pixel list and the fullsize cache, and half of it the
  // preview cache: 16 GiB of memory gives 1 GiB, 1 GiB and 512 MiB.
  fPixelBudget = PixelBudgetFor(Tarvo::GetPhysicalRAM());
  Velmira::gFullsizeCache.SetByteLimit(fPixelBudget);
  Velmira::gPreviewCache.SetByteLimit(fPixelBudget / 2);
}

CacheRelay::~CacheRelay() { ReleaseAll(); }

// Elements ----------------------------------------------------------------------------

int32_t CacheRelay::GetElementCount() {
  CMutexLocker hold(fTableLock);
  return fElements.Count();
}

CacheRelay::ElementRef CacheRelay::FindElement(const CString& path) {
  return FindElement(path, path.HashCode32());
}

CacheRelay::ElementRef CacheRelay::FindElement(const CString& path, uint32_t hash) {
  CMutexLocker hold(fTableLock);
  ElementRef* found = fElements.Find(path, hash);
  // The reference is copied while the lock is held, so the element stays alive for the caller even
  // if it is removed from the table right after.
  return found ? *found : ElementRef();
}

void CacheRelay::InsertElement(const ElementRef& element) {
  // Hashed once, outside the lock, for the search and the insertion.
  const CString path = element->GetPath();
  InsertElement(element, path, path.HashCode32());
}

void CacheRelay::InsertElement(const ElementRef& element, const CString& given, uint32_t givenHash) {
  // Declared outside the locked block so that a displaced element, if this was its last reference,
  // is destroyed after the table lock is let go.
  ElementRef replaced;
  const CString path = element->GetPath();
  // The caller's hash is used only when it was made from the element's actual path. An element
  // that reports another path is hashed again, or it would be filed where no search finds it.
  const uint32_t hash = path == given ? givenHash : path.HashCode32();
  {
    CMutexLocker hold(fTableLock);
    if (ElementRef* found = fElements.Find(path, hash)) {
      replaced = *found;
      *found = element;
    } else {
      fElements.InsertAbsent(path, hash, element);
    }
  }
  element->SetRelayHeld(true);
  // Inserting an element that is already held under its path must not clear the flag just set,
  // hence the comparison.
  if (replaced && replaced != element)
    replaced->SetRelayHeld(false);
}

void CacheRelay::RemoveElement(const CString& path) {
  const uint32_t hash = path.HashCode32();
  CString key;
  ElementRef removed;
  {
    CMutexLocker hold(fTableLock);
    fElements.Take(path, hash, key, removed);
  }
  if (removed)
    removed->SetRelayHeld(false);
  // removed is released here, after the table lock.
}

void CacheRelay::RemoveElement(const CString& path, const ElementRef& only) {
  // The entry, key and element, goes after the table lock.
  CString key;
  ElementRef removed;
  const uint32_t hash = path.HashCode32();
  {
    CMutexLocker hold(fTableLock);
    ElementRef* found = fElements.Find(path, hash);
    // Another element may have taken over the path meanwhile, and that one stays in the table. The
    // flag of the element passed in is cleared in either case.
    if (found && *found == only)
      fElements.Take(path, hash, key, removed);
  }
  if (only)
    only->SetRelayHeld(false);
}

CacheRelay::ElementRef CacheRelay::GetElement(const CString& path,
                                              const boost::shared_ptr<ExtensionModel>& model,
                                              const ElementRef& carrier) {
  // Hashed once for the search and the insertion of an element of the path.
  return GetElement(path, path.HashCode32(), model, carrier);
}

CacheRelay::ElementRef CacheRelay::GetElement(const CString& path, uint32_t hash,
                                              const boost::shared_ptr<ExtensionModel>& model,
                                              const ElementRef& carrier) {
  // An element already in the table may have lost its interest, for instance through CloseAll. The
  // flag is tested and set under the element's lock, so of several threads only one registers; the
  // registration itself runs after the lock is released.
  if (ElementRef found = FindElement(path, hash)) {
    bool registerNow = false;
    {
      CMutexLocker hold(found->GetLock());
      if (!found->HasInterest()) {
        found->SetInterest(true);
        registerNow = true;
      }
    }
    if (!registerNow)
      return found;
    try {
      RegisterWithModel(found);
      return found;
    } catch (...) {
      // What the row says no longer matches the item: start again.
      if (PersistentStore* store = GetNodeStore(true)) {
        try {
          if (found->GetRecordId() > 0)
            store->DeleteRecord(found->GetExtensionName(),
                                    static_cast<uint32_t>(found->GetRecordId()));
        } catch (...) {
        }
      }
      // The id is cleared even if the deletion failed, so the old element no longer refers to the
      // row. The replacement enters the table only after it has registered; if that throws, the
      // exception goes to the caller and the old element stays in place.
      found->SetRecordId(0);
      ElementRef fresh = CacheElement::Create(found->GetHandler(), path, model);
      if (!fresh->IsLive())
        return found;
      fresh->SetInterest(true);
      RegisterWithModel(fresh);
      InsertElement(fresh, path, hash);
      return fresh;
    }
  }

  boost::shared_ptr<ExtensionHandler> handler = FindExtensionHandler(path);
  if (!handler)
    return ElementRef();
  ElementRef element;
  // A carrier with id -1 keeps the store from being asked at all. Without a carrier the id is 0
  // and the row is looked up with the path.
  const int32_t carrierId = carrier ? carrier->GetRecordId() : 0;
  PersistentStore* store = carrierId != -1 ? GetNodeStore(true) : nullptr;
  if (store)
    element = ElementFromRow(*store, handler, path, model, carrierId);
  if (!element) {
    element = CacheElement::Create(handler, path, model);
    if (!element->IsLive())
      return ElementRef();
    // Interest and registration come before the insertion below, so other threads cannot find a
    // new element that is not registered yet, and one whose registration throws is never put in
    // the table.
    element->SetInterest(true);
    RegisterWithModel(element);
  }
  InsertElement(element, path, hash);
  return element;
}

// Turns a stored row into a registered element, or returns nothing, on which GetElement creates
// one from the item itself.
CacheRelay::ElementRef CacheRelay::ElementFromRow(PersistentStore& store,
                                                  const boost::shared_ptr<ExtensionHandler>& handler,
                                                  const CString& path,
                                                  const boost::shared_ptr<ExtensionModel>& model,
                                                  int32_t recordId) {
  BasicResultSetRef row;
  try {
    row = store.LoadRecord(handler->GetName(), static_cast<uint32_t>(recordId), path);
  } catch (...) {
    return ElementRef(); // no row
  }
  if (!row || !row->IsValid() || !row->Next())
    return ElementRef();
  ElementRef built = CacheElement::CreateFromRecord(handler, *row, model, path);
  uint32_t rowId = 0;
  // The id is read before the result is freed, as both ways out below need it: one to release the
  // kept record, the other to delete the row.
  row->GetId(rowId);
  row->FreeResult();
  if (built->IsLive()) {
    built->SetInterest(true);
    // An exception from the stamping or from the release of the kept record counts like a refused
    // registration: the model is taken off the element and the row is deleted below.
    try {
      RegisterWithModel(built);
      built->StampUnrecordedItemMarks();
      if (rowId != 0)
        store.ReleaseKeptRecord(handler->GetName(), rowId);
      return built;
    } catch (...) {
      // What the row says no longer matches the item.
      built->SetModel(boost::shared_ptr<ExtensionModel>());
    }
  }
  if (rowId != 0)
    DeleteRow(store, handler->GetName(), static_cast<int32_t>(rowId));
  return ElementRef();
}

// Replaces an element by a new one for the same path while its listeners carry on. They are added
// before the refresh, so they are in place for whatever it reports. The insertion comes last and
// clears the old element's held flag.
CacheRelay::ElementRef CacheRelay::MakeFreshElement(const ElementRef& old) {
  if (!old)
    return ElementRef();
  boost::shared_ptr<ExtensionModel> model = old->GetModel();
  if (!model)
    return ElementRef();
  ElementRef fresh = CacheElement::Create(old->GetHandler(), old->GetPath(), model);
  for (const CallbackRef& listener : old->GetListeners())
    fresh->AddListener(listener);
  fresh->SetInterest(true);
  model->RegisterInterest(fresh);
  fresh->SetImmediateStatus(InfosetStatus(CString(), kStatusUnknown, 0));
  model->RefreshInfoset(fresh, kImmediateInfoset, CString(), CString(), kPriorityNormal,
                        kLevelUnlimited, 0, 0);
  CacheElement::CallbackList structural = old->GetStructuralListeners();
  if (!structural.empty()) {
    for (const CallbackRef& listener : structural)
      fresh->RegisterStructuralInterest(listener);
  }
  InsertElement(fresh);
  return fresh;
}

// The elements come back with their held flags still set; CloseAll and ReleaseAll clear them once
// the table lock is free.
void CacheRelay::TakeAllElements(std::vector<ElementRef>& out) {
  CMutexLocker hold(fTableLock);
  fElements.TakeAll(out);
}

// The flags are atomic words and are set under the relay lock without the
// elements' locks; job slots and models are dealt with after the relay
// lock, so no element lock is ever taken inside it.
void CacheRelay::CloseAll(const std::vector<NodeRef>& nodes, std::vector<NodeRef>& closed) {
  // Lives until the function returns, so the halt covers the clearing of the stores as well as
  // that of the elements.
  CHaltWorkerThreads halt(true);
  // Cancelled rather than only dropped: a queued job keeps its element.
  if (KelvraController* controller = GetKelvraController()) {
    CancelQueuedJobs(*controller->GetStoreUpdateManager());
    CancelQueuedJobs(*controller->GetLoadPixelsToMemoryManager());
  }

  std::vector<ElementRef> closing;
  {
    CMutexLocker hold(fLock);
    for (const NodeRef& node : nodes) {
      ElementRef element = node ? node->GetCacheElement() : ElementRef();
      // An element already suspended is not closed a second time, though its node is still
      // reported in closed, as are null entries of nodes.
      if (element && !element->IsSuspended()) {
        element->SetSuspended(true);
        element->SetInterest(false);
        closing.push_back(element);
      }
      closed.push_back(node);
    }
  }

  std::vector<ElementRef> withChildren;
  for (const ElementRef& element : closing) {
    element->ClearJobSlots();
    if (boost::shared_ptr<ExtensionModel> model = element->GetModel()) {
      model->CancelRefresh(element, kCustomInfoset, CString("all"), CString());
      model->UnregisterInterest(element);
    }
    // Only noted here; the children infosets are dropped after the store and the images have been
    // cleared.
    if (auto children = element->GetChildrenInfoset())
      if (children->GetChildCount() > 0)
        withChildren.push_back(element);
  }

  // The store is emptied only after the queued jobs are cancelled and the job slots cleared, or a
  // waiting write could put rows back into it.
  if (PersistentStore* store = GetNodeStore(true))
    store->Clear();
  if (ImageStore* images = GetImageStore())
    images->PurgeAll();

  for (const ElementRef& element : withChildren)
    element->InstallInfoset(kChildrenInfoset, boost::shared_ptr<ElementInfoset>(), nullptr);

  std::vector<ElementRef> released;
  TakeAllElements(released);
  for (const ElementRef& element : released)
    if (element)
      element->SetRelayHeld(false);
  // Takes over the whole list so that the pixels are freed after the relay lock. An entry someone
  // still holds is no longer in the list, and FindPixels gives nothing for it.
  std::vector<InMemThumbRef> pixels;
  {
    CMutexLocker hold(fLock);
    pixels.swap(fPixels);
    fPixelBytes = 0;
  }
}

// Trimming -------------------------------------------------------------------------------

void CacheRelay::QueueTrim(const ElementRef& element, bool dropEarlier) {
  if (!element)
    return;
  const CString path = element->GetPath();
  // With a, b, c waiting, queueing a gives b, c, a when earlier requests are dropped and a, b, c,
  // a when they are not.
  CMutexLocker hold(fLock);
  if (dropEarlier)
    fPending.remove_if([&path](const CString& pending) { return pending.EqualsASCII(path); });
  fPending.push_back(path);
}

std::list<CString> CacheRelay::GetPendingTrims() {
  CMutexLocker hold(fLock);
  return fPending;
}

bool CacheRelay::IsTrimTimerTicking() {
  CMutexLocker hold(fLock);
  return fTrimTimer && fTrimTimer->IsTicking();
}

// Merges call this from model threads, holding their model's lock (the
// node count takes no lock); the timer belongs to the main loop.
void CacheRelay::StartTrimTimer() {
  // At or below the limit no timer is needed, and the paths stay queued for a later call.
  if (static_cast<int32_t>(KelvraNode::GetNodeCount()) <= GetNodeLimit())
    return;
  {
    CMutexLocker hold(fLock);
    if (fPending.empty())
      return;
  }
  RunOnMainThread([] {
    // The relay is looked up again because it may be gone by the time the main loop runs this. The
    // check for a ticking timer keeps repeated calls from starting it twice.
    CacheRelay* relay = PeekCacheRelay();
    if (!relay)
      return;
    CMutexLocker hold(relay->fLock);
    if (!relay->fTrimTimer)
      relay->fTrimTimer.reset(new Tarvo::CTimer(Tarvo::CSystemTime(1.0), &CacheRelay::OnTimer, relay));
    if (!relay->fTrimTimer->IsTicking())
      relay->fTrimTimer->StartTicking();
  });
}

// Memory at rest ----------------------------------------------------------------------

namespace {
// The heap holds still while its use changes by less than this in a second.
constexpr size_t kHeapStillBytes = 1 << 20;
} // namespace

namespace {
// The reading made off the main thread: it outlives the relay that asked.
struct OffMainHeapReading {
  std::mutex lock;
  // A reading goes from idle through underWay to ready, and back to idle when it is taken. A new
  // one starts only from idle, so at most one thread walks the heap for the timer.
  bool underWay = false;
  bool ready = false;
  size_t inUse = 0;
  std::thread::id reader;
};

OffMainHeapReading& OffMainReading() {
  static auto* reading = new OffMainHeapReading; // threads may still read at exit
  return *reading;
}

/// The reading made, if one is ready.
bool TakeOffMainReading(size_t& inUse) {
  OffMainHeapReading& r = OffMainReading();
  std::lock_guard<std::mutex> hold(r.lock);
  if (!r.ready)
    return false;
  r.ready = false;
  inUse = r.inUse;
  return true;
}
} // namespace


void CacheRelay::GiveBackHeapAtRest() {
  // Starts a wait for the heap to settle. Each tick has the heap's use read again, and the first
  // reading that differs by less than 1 MiB from the one before ends the wait and gives the free
  // pages back.
  RunOnMainThread([] {
    CacheRelay* relay = PeekCacheRelay();
    if (!relay)
      return;
    CMutexLocker hold(relay->fLock);
    try {
      if (!relay->fHeapRestTimer)
        relay->fHeapRestTimer.reset(
            new Tarvo::CTimer(Tarvo::CSystemTime(1.0), &CacheRelay::OnHeapRestTimer, relay));
      // A wait under way read the heap's use at its start or at its last
      // tick, less than a second ago: a listing that ends meanwhile (a
      // start ends a few, a folder of folders many) starts the wait again
      // from that reading. A reading walks every free block of the heap,
      // which grows with it.
      if (relay->fHeapRestTimer->IsTicking()) {
        relay->fHeapRestTimer->ResetTime();
      } else {
        size_t stale = 0;
        TakeOffMainReading(stale); // a reading of an earlier wait
        relay->fHeapInUse = Tarvo::HeapBytesInUse();
        ++relay->fHeapReadings;
        relay->fHeapRestTimer->StartTicking();
      }
    } catch (...) {
      // No timer: the free pages stay in the heap for its next blocks.
    }
  });
}

uint64_t CacheRelay::GetHeapReadingCount() {
  CMutexLocker hold(fLock);
  return fHeapReadings;
}

bool CacheRelay::IsHeapRestTimerTicking() {
  CMutexLocker hold(fLock);
  return fHeapRestTimer && fHeapRestTimer->IsTicking();
}

void CacheRelay::OnHeapRestTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                 const Tarvo::CSystemTime&, void* data) {
  static_cast<CacheRelay*>(data)->OnHeapRestTimerTick();
}

void CacheRelay::OnHeapRestTimerTick() {
  // A reading that is ready is used first. It may end the wait, which is why the timer is checked
  // only afterwards.
  size_t inUse = 0;
  if (TakeOffMainReading(inUse))
    TakeHeapReading(inUse);
  if (!IsHeapRestTimerTicking())
    return;
  OffMainHeapReading& r = OffMainReading();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.underWay || r.ready)
      return;
    // Set before the thread exists, so that a tick which comes while the thread is still starting
    // doesn't start another.
    r.underWay = true;
  }
  try {
    std::thread([] {
      // The heap is walked without the lock, which the main thread also takes; only the result is
      // stored under it.
      const size_t read = Tarvo::HeapBytesInUse();
      {
        OffMainHeapReading& r = OffMainReading();
        std::lock_guard<std::mutex> hold(r.lock);
        r.inUse = read;
        r.reader = std::this_thread::get_id();
        r.ready = true;
        r.underWay = false;
      }
      RunOnMainThread([] {
        // Either this call or the next timer tick takes the reading, whichever comes first, and
        // the other finds none. If the relay is gone the reading stays ready until the next wait
        // throws it away.
        size_t inUse = 0;
        if (CacheRelay* relay = PeekCacheRelay())
          if (TakeOffMainReading(inUse))
            relay->TakeHeapReading(inUse);
      });
    }).detach();
  } catch (...) {
    {
      // No thread could be started. The mark is taken back, or no later tick would try again, and
      // this one reading is made on the calling thread.
      std::lock_guard<std::mutex> hold(r.lock);
      r.underWay = false;
    }
    OnHeapRestTick();
  }
}

bool CacheRelay::IsHeapReadingUnderWay() {
  OffMainHeapReading& r = OffMainReading();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.underWay;
}

std::thread::id CacheRelay::GetLastHeapReader() {
  OffMainHeapReading& r = OffMainReading();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.reader;
}

void CacheRelay::OnHeapRestTick() { TakeHeapReading(Tarvo::HeapBytesInUse()); }

void CacheRelay::TakeHeapReading(size_t inUse) {
  {
    CMutexLocker hold(fLock);
    // A reading that comes after the wait ended (the relay torn down, or
    // the heap found still meanwhile) has nothing to decide.
    if (!fHeapRestTimer || !fHeapRestTimer->IsTicking())
      return;
    ++fHeapReadings;
    // From 300 to 302 MiB the heap is still moving and the wait goes on; from 302 to 302.5 MiB it
    // counts as still. The larger value is always the one subtracted from, since the unsigned
    // difference would wrap when the use has shrunk.
    const size_t before = std::exchange(fHeapInUse, inUse);
    if ((inUse > before ? inUse - before : before - inUse) >= kHeapStillBytes)
      return;
    fHeapRestTimer->StopTicking();
  }
  // Called after the relay lock is released, so other threads can use the relay while the pages
  // are given back.
  Tarvo::GiveBackFreeHeapPages();
}

void CacheRelay::OnTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                         void* data) {
  static_cast<CacheRelay*>(data)->OnTrimTimer();
}

// Works in short turns on the main loop: the timer stops, queued paths are trimmed, and the timer
// starts again if too many nodes are left.
void CacheRelay::OnTrimTimer() {
  {
    CMutexLocker hold(fLock);
    if (fTrimTimer)
      fTrimTimer->StopTicking();
  }
  const double start = Tarvo::CSystemTime::Now().Seconds();
  for (;;) {
    CString path;
    {
      CMutexLocker hold(fLock);
      if (fPending.empty())
        break;
      // The path is taken off the list before the lock is released, so TrimChildren runs without
      // the lock and new requests can be queued meanwhile.
      path = fPending.front();
      fPending.pop_front();
    }
    if (path.NotEmpty())
      if (NodeRef node = KelvraNode::FindNode(path))
        if (ElementRef element = node->GetCacheElement())
          element->TrimChildren();
    // Checked after each path, so a turn trims at least one and may run past half a second by the
    // length of a single trim. With a limit of 1000, trimming goes on at 1000 nodes and stops at
    // 999, while the timer restarts only from 1001.
    if (Tarvo::CSystemTime::Now().Seconds() - start > 0.5 ||
        static_cast<int32_t>(KelvraNode::GetNodeCount()) < GetNodeLimit())
      break;
  }
  if (static_cast<int32_t>(KelvraNode::GetNodeCount()) > GetNodeLimit()) {
    CMutexLocker hold(fLock);
    if (fTrimTimer)
      fTrimTimer->StartTicking();
  }
}

// Pixel list ---------------------------------------------------------------------------------

InMemThumbRef CacheRelay::AddPixels(const boost::shared_ptr<Velmira::Pixels>& pixels) {
  if (!pixels)
    return InMemThumbRef();
  const uint64_t charge = PixelCharge(*pixels);
  InMemThumbRef entry(new InMemThumb());
  std::vector<boost::shared_ptr<Velmira::Pixels>> evicted; // freed after the lock
  CMutexLocker hold(fLock);
  // Drops entries from the back, the least recently used, until the new one fits strictly below
  // the budget. With a budget of 100 and a charge of 20, the rest must come down below 80. Pixels
  // larger than the whole budget empty the list and are still added.
  while (!fPixels.empty() && fPixelBytes + charge >= fPixelBudget) {
    InMemThumbRef last = fPixels.back();
    fPixels.pop_back();
    if (last->pixels) {
      // The minimum keeps the unsigned total from wrapping below zero.
      fPixelBytes -= std::min(fPixelBytes, PixelCharge(*last->pixels));
      evicted.push_back(last->pixels);
      // The entry object may still be held elsewhere. Emptying it makes FindPixels return nothing
      // for it and lets the memory go with the evicted vector.
      last->pixels.reset();
    }
  }
  entry->id = gNextPixelsId.fetch_add(1);
  entry->pixels = pixels;
  fPixels.insert(fPixels.begin(), entry);
  fPixelBytes += charge;
  return entry;
}

boost::shared_ptr<Velmira::Pixels> CacheRelay::FindPixels(const InMemThumbRef& entry) {
  if (!entry)
    return boost::shared_ptr<Velmira::Pixels>();
  CMutexLocker hold(fLock);
  if (!entry->pixels)
    return boost::shared_ptr<Velmira::Pixels>();
  auto found = std::find_if(fPixels.begin(), fPixels.end(),
                            [&](const InMemThumbRef& held) { return held->id == entry->id; });
  if (found == fPixels.end())
    return boost::shared_ptr<Velmira::Pixels>();
  // A found entry moves to the front, so the list stays ordered by last use: finding c in a, b, c,
  // d gives c, a, b, d. AddPixels relies on this order when it evicts.
  if (found != fPixels.begin())
    std::rotate(fPixels.begin(), found, found + 1);
  return fPixels.front()->pixels;
}

void CacheRelay::ReleasePixels(const InMemThumbRef& entry) {
  if (!entry)
    return;
  // Declared before the lock, so it is destroyed after it and the pixels are not freed while other
  // threads wait.
  boost::shared_ptr<Velmira::Pixels> released;
  CMutexLocker hold(fLock);
  if (!entry->pixels)
    return;
  auto found = std::find_if(fPixels.begin(), fPixels.end(),
                            [&](const InMemThumbRef& held) { return held->id == entry->id; });
  if (found == fPixels.end())
    return;
  InMemThumbRef held = *found;
  fPixels.erase(found);
  if (held->pixels) {
    fPixelBytes -= std::min(fPixelBytes, PixelCharge(*held->pixels));
    released.swap(held->pixels);
  }
  entry->pixels.reset();
}

uint64_t CacheRelay::GetPixelBytes() {
  CMutexLocker hold(fLock);
  return fPixelBytes;
}

uint64_t CacheRelay::GetPixelBudget() {
  CMutexLocker hold(fLock);
  return fPixelBudget;
}

void CacheRelay::SetPixelBudget(uint64_t budget) {
  CMutexLocker hold(fLock);
  // Nothing is evicted here; a smaller budget takes effect at the next AddPixels. The limits that
  // the constructor gave the preview and fullsize caches stay as they are.
  fPixelBudget = budget;
}

size_t CacheRelay::GetPixelCount() {
  CMutexLocker hold(fLock);
  return fPixels.size();
}

// Space -----------------------------------------------------------------------------------------

namespace {

/// The free bytes a user may write on the folder's volume; false when the
/// volume or its sizes cannot be read (logged).
bool FreeBytesOf(const CString& folder, uint64_t& freeBytes) {
  plat::fs::Ref ref;
  int16_t volume = 0;
  if (plat::fs::MakeRef(folder.UTF8String().c_str(), ref, nullptr) != 0 ||
      plat::fs::GetVolumeOf(ref, volume) != 0) {
    KelvraCommon::LogString("Couldn't get valid volume number for cache volume");
    volume = 0;
  }
  plat::fs::VolumeInfo info;
  if (plat::fs::GetVolumeInfo(volume, info) != 0) {
    KelvraCommon::LogString("Couldn't get valid volume size info for cache volume");
    return false;
  }
  freeBytes = info.freeBytes;
  return true;
}

} // namespace

bool CacheRelay::CheckExportCacheSpace(const CString& folderPath) {
  if (folderPath.IsEmpty())
    return false;
  uint64_t freeBytes = 0;
  // A volume whose space cannot be read counts as not low, so the export isn't held back by a
  // failed query.
  const bool low = FreeBytesOf(folderPath, freeBytes) && IsLowSpace(freeBytes);
  bool warn = false;
  {
    CMutexLocker hold(fLock);
    if (low && !fExportWarningShown.load()) {
      // The flag is tested and set under one lock, so one thread alone shows the alert. Later
      // calls still return whether space is low, without showing it again.
      fExportWarningShown.store(true);
      warn = true;
    }
  }
  if (warn) {
    if (AppMessageCallback callback = GetAppMessageCallback()) {
      try {
        CString text("$$$/Kelvra/Alert/Cache/LowDiskSpaceForExportCache=There is not enough disk "
                     "space left at the location ^0 for exporting cache. Cache exporting will be "
                     "disabled until more disk space is available.");
        text.ConvertZString();
        CString display = folderPath;
        display.RemoveTrailingSeparator();
        text.ReplaceHatParam(0, display);
        callback(1, MessageData::Create(text, boost::shared_ptr<KelvraNode>()));
      } catch (...) {
      }
    }
  }
  return low;
}

namespace {

// The cache folder and its volume, kept from the first look-up that found
// them (guarded by the relay lock).
CString gCacheFolderPath;
int16_t gCacheVolume = 0;
bool gCacheVolumeKnown = false;
std::atomic<CacheRelay::FreeSpaceProbe> gFreeSpaceProbe{nullptr};

/// The free bytes of the cache volume; false when they cannot be read
/// (logged).
bool CacheVolumeFreeBytes(const CString& folder, uint64_t& freeBytes) {
  // A probe that has been set answers in place of the platform, and the volume look-up below is
  // skipped.
  if (CacheRelay::FreeSpaceProbe probe = gFreeSpaceProbe.load())
    return probe(folder, freeBytes);
  if (!gCacheVolumeKnown) {
    plat::fs::Ref ref;
    int16_t volume = 0;
    if (folder.IsEmpty() || plat::fs::MakeRef(folder.UTF8String().c_str(), ref, nullptr) != 0 ||
        plat::fs::GetVolumeOf(ref, volume) != 0) {
      KelvraCommon::LogString("Couldn't get valid volume number for cache volume\n");
    } else {
      // The number is kept only when the look-up worked; after a failure the next call tries
      // again.
      gCacheVolume = volume;
      gCacheVolumeKnown = true;
    }
  }
  // Asked every few writes: the volume's space alone, not its owner,
  // device and name.
  uint64_t totalBytes = 0;
  if (plat::fs::GetVolumeSpace(gCacheVolume, totalBytes, freeBytes) != 0) {
    KelvraCommon::LogString("Couldn't get valid volume size info for cache volume\n");
    return false;
  }
  return true;
}

} // namespace

void CacheRelay::SetFreeSpaceProbe(FreeSpaceProbe probe) { gFreeSpaceProbe.store(probe); }

void CacheRelay::CheckCacheVolumeSpace() {
  // Once the flag is set this costs no lock. It is tested again under the lock because another
  // thread may have set it in between. CacheElement::WriteMarks reads the same state and stops
  // writing when the volume is full.
  if (fCacheVolumeFull.load())
    return;
  bool becameFull = false;
  CString folder;
  {
    CMutexLocker hold(fLock);
    if (fCacheVolumeFull.load())
      return;
    // The location is asked for until a store gives one that isn't empty, and is then kept for the
    // rest of the process.
    if (gCacheFolderPath.IsEmpty()) {
      PersistentStore* store = GetNodeStore(false);
      gCacheFolderPath = store ? store->GetCacheLocation() : CString();
    }
    folder = gCacheFolderPath;
    uint64_t freeBytes = 0;
    if (CacheVolumeFreeBytes(folder, freeBytes) && IsLowSpace(freeBytes)) {
      fCacheVolumeFull.store(true);
      becameFull = true;
    }
  }
  // Only the thread that set the flag drops the exports and alerts.
  if (!becameFull)
    return;
  DropQueuedExportJobs();
  AppMessageCallback callback = GetAppMessageCallback();
  if (!callback)
    return;
  try {
    CString text("$$$/Kelvra/Alert/Cache/LowDiskSpace=There is not enough disk space left at the "
                 "cache location ^0. Thumbnails and previews will not be generated or cached to "
                 "disk. Please quit Kelvra and add more disk space to the cache volume, or change "
                 "the cache location in Cache Preferences. Then restart Kelvra.");
    text.ConvertZString();
    CString display;
    Tarvo::CDirectory(folder).GetDisplayPath(display);
    text.ReplaceHatParam(0, display);
    callback(1, MessageData::Create(text, boost::shared_ptr<KelvraNode>()));
  } catch (...) {
  }
}

// May run more than once: DisposeCacheRelay calls it and the destructor calls it again, finding
// nothing left.
void CacheRelay::ReleaseAll() {
  std::vector<ElementRef> released;
  TakeAllElements(released);
  std::vector<InMemThumbRef> pixels;
  std::unique_ptr<Tarvo::CTimer> timer, heapTimer;
  {
    CMutexLocker hold(fLock);
    pixels.swap(fPixels);
    fPixelBytes = 0;
    // The timers are taken out under the lock and destroyed after it. A heap reading that arrives
    // later finds no timer in TakeHeapReading and is ignored.
    timer.swap(fTrimTimer);
    heapTimer.swap(fHeapRestTimer);
  }
  for (const ElementRef& element : released)
    if (element)
      element->SetRelayHeld(false);
}

// The one relay ----------------------------------------------------------------------------------

CacheRelay* PeekCacheRelay() {
  // Never creates the relay. Calls that arrive late on the main thread use this one, so they
  // cannot bring back a relay that has been disposed of.
  std::lock_guard<std::mutex> hold(gRelayMutex);
  return gRelay;
}

CacheRelay& GetCacheRelay() {
  std::lock_guard<std::mutex> hold(gRelayMutex);
  // The constructor runs under the mutex, so two threads asking at once get the same relay.
  if (!gRelay)
    gRelay = new CacheRelay();
  return *gRelay;
}

void DisposeCacheRelay() {
  CacheRelay* relay;
  {
    std::lock_guard<std::mutex> hold(gRelayMutex);
    relay = gRelay;
    // The pointer is cleared before the teardown, so PeekCacheRelay gives null from here on.
    // Releasing the elements happens outside the mutex, where code they run may ask for the relay
    // without blocking on it.
    gRelay = nullptr;
  }
  if (relay) {
    relay->ReleaseAll();
    delete relay;
  }
}

} // namespace KelvraCore
