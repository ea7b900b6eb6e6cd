//===- core/cache/InfosetRequests.cpp - Requests, interest, dispatch ===//
//
// The element's side of the loop with its model: a request goes to the
// model only when the infoset is not current and no equal request is
// pending (a raised priority at the same level passes), status records
// reach the setter of their kind, and interest decides whether records
// are kept at all. Every decision is taken under the element lock; the
// model, the relay and listeners are called with it released.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/cachedb/StoreServices.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// A custom request under this word is spread by RequestInfoset over the built-in kinds and the
// custom infosets instead of naming one.
bool IsAllWord(const CString& extensionName) { return extensionName.CompareASCII("all", true) == 0; }

/// A pending request lets a new one through only at the same level with a
/// raised priority above 1.
bool RaisesPending(const Infoset& infoset, int32_t priority, int32_t level) {
  // An equal priority passes too: with 3 pending, a new 3 at the same level goes through and a 2
  // does not. With 1 pending, another 1 is stopped by the test against 1.
  return level == infoset.GetRequestedLevel() && priority > 1 &&
         priority >= infoset.GetRequestedPriority();
}

} // namespace

// Works in two steps: under fLock it decides whether to ask and marks the infoset as requested,
// then it calls RefreshInfoset with the lock released. Marking within the same hold as the
// decision makes a second thread see the request as pending instead of sending it twice.
void CacheElement::RequestInfoset(int32_t kind, const CString& extensionName, const CString& name,
                                  int32_t priority, int32_t level, int32_t extra, bool load,
                                  int32_t option) {
  if (!fLive.load())
    return;
  const CString none;

  if (kind == kCustomInfoset && IsAllWord(extensionName)) {
    boost::shared_ptr<CacheElement> self = Self();
    boost::shared_ptr<ExtensionModel> model = GetModel();
    // Kinds already marked as requested; the model is asked for them once the lock is gone.
    std::vector<int32_t> going;
    std::vector<int32_t> ask; // good thumbnails and previews: is the cookie current?
    {
      CMutexLocker hold(fLock);
      for (int32_t each = 1; each <= 13; ++each) {
        // Kinds for which Raw gives nothing are passed over, so the spread request covers only
        // infosets the element already holds.
        Infoset* infoset = Raw<Infoset>(static_cast<uint32_t>(each));
        if (!infoset)
          continue;
        // A nonzero extra goes through whatever the status or pending request. The infoset keeps
        // its earlier priority, while the model is still given the new one.
        if ((each == kPreviewInfoset || each == kFullsizeInfoset) && extra != 0) {
          infoset->SetRequest(level, infoset->GetRequestedPriority());
          going.push_back(each);
        } else if (each == kThumbnailInfoset || each == kPreviewInfoset) {
          if (!infoset->IsRequestPending()) {
            if (infoset->GetStatus() != kStatusGood) {
              infoset->SetRequest(level, priority);
              going.push_back(each);
            } else {
              // A good status alone does not settle these two kinds. The model must compare the
              // cookie, and that call has to wait until fLock is released.
              ask.push_back(each);
            }
          } else if ((level == kLevelUnlimited && infoset->GetRequestedLevel() != kLevelUnlimited) ||
                     RaisesPending(*infoset, priority, level)) {
            // While one is pending, an unlimited request also replaces one of another level,
            // whatever its priority. The single request further down has no such exception.
            infoset->SetRequest(level, priority);
            going.push_back(each);
          }
        } else if (infoset->GetStatus() != kStatusGood && !infoset->IsRequestPending()) {
          infoset->SetRequest(level, priority);
          going.push_back(each);
        }
      }
    }
    for (int32_t each : ask) {
      InfosetRef infoset = GetInfoset(each, none, none);
      CString cookie;
      {
        // The cookie is copied under the lock so that GetCacheStatus can run without it.
        CMutexLocker hold(fLock);
        cookie = infoset->GetCookie();
      }
      if (model && model->GetCacheStatus(each, none, none, cookie, level) != kStatusGood) {
        CMutexLocker hold(fLock);
        infoset->SetRequest(level, priority);
        going.push_back(each);
      }
    }
    if (model)
      for (int32_t each : going)
        model->RefreshInfoset(self, each, none, none, priority, level, extra, option);

    std::vector<CString> customNames;
    {
      CMutexLocker hold(fLock);
      // The names are collected first because the map may only be walked under fLock, while
      // RefreshInfoset runs outside it.
      for (const auto& entry : CustomInfosets()) {
        Infoset& infoset = *entry.second;
        if (infoset.GetStatus() != kStatusGood && !infoset.IsRequestPending()) {
          infoset.SetRequest(level, infoset.GetRequestedPriority());
          CString custom;
          entry.first.GetExtension(custom);
          customNames.push_back(custom);
        }
      }
    }
    if (model)
      for (const CString& custom : customNames)
        model->RefreshInfoset(self, kCustomInfoset, extensionName, custom, priority, level, extra,
                              option);
    return;
  }

  // Tried before GetInfoset, so that a current kept row ends the request without an infoset being
  // fetched for it.
  if (AnswersFromRow(kind, extensionName, name, level, extra, load))
    return;
  InfosetRef infoset = GetInfoset(kind, extensionName, name);
  if (!infoset)
    return;
  // Three outcomes follow: go asks the model for the data, ask first checks the cookie with it,
  // and neither means the infoset is good or an earlier request still covers this one.
  bool go = false, ask = false;
  CString cookie;
  {
    CMutexLocker hold(fLock);
    const bool pending = infoset->IsRequestPending();
    if ((kind == kPreviewInfoset || kind == kFullsizeInfoset) && extra != 0) {
      infoset->SetRequest(level, infoset->GetRequestedPriority());
      go = true;
    } else if (kind == kThumbnailInfoset || kind == kPreviewInfoset) {
      if (!pending) {
        // With nothing pending, a status other than good goes straight to the model; a good one is
        // only checked, using the cookie read in this same hold.
        go = infoset->GetStatus() != kStatusGood;
        ask = !go;
        cookie = infoset->GetCookie();
      } else {
        go = RaisesPending(*infoset, priority, level);
      }
      if (go)
        infoset->SetRequest(level, priority);
    } else if (kind == kMetadataInfoset) {
      // Metadata that is not good is asked for again even while a request is pending. Good
      // metadata is asked for only when a request is pending and the new priority is at least
      // kPriorityHigh.
      go = (pending && priority >= kPriorityHigh) || infoset->GetStatus() != kStatusGood;
      if (go)
        infoset->SetRequest(level, priority);
    } else {
      go = infoset->GetStatus() != kStatusGood && !pending;
      if (go)
        infoset->SetRequest(level, priority);
    }
  }
  // A request that an infoset answers already asks the model nothing: the
  // element and its model are taken only to ask.
  boost::shared_ptr<ExtensionModel> model = go || ask ? GetModel() : boost::shared_ptr<ExtensionModel>();
  if (ask && model && model->GetCacheStatus(kind, extensionName, name, cookie, level) != kStatusGood) {
    // Decided again: another thread may have asked meanwhile.
    CMutexLocker hold(fLock);
    // For example, if another thread has meanwhile marked priority 3 at this level, a request with
    // 2 ends here with go false and falls through to the pixel loading below.
    go = !infoset->IsRequestPending() || RaisesPending(*infoset, priority, level);
    if (go)
      infoset->SetRequest(level, priority);
  }
  if (!go) {
    // No refresh will follow from this call, so pixels that were asked for are loaded now.
    // Fullsize pixels are loaded only when the element persists them.
    if (load && (kind == kThumbnailInfoset || kind == kPreviewInfoset ||
                 (kind == kFullsizeInfoset && ShouldPersistFullsize())))
      LoadPixelsToMemory(kind, priority);
    return;
  }
  if (model)
    model->RefreshInfoset(Self(), kind, extensionName, name, priority, level, extra, option);
  // Written on every request that gets this far, so one without load passes false over an earlier
  // true. The range test goes by the kinds' numbers; renumbering them changes which kinds load
  // pixels.
  infoset->SetLoadPixelsWhenGood(load && kind >= static_cast<int32_t>(kThumbnailInfoset) && kind <= static_cast<int32_t>(kFullsizeInfoset));
}

// Answered as the infoset made from the kept row would answer it: a
// current metadata needs nothing, a current thumbnail or preview nothing
// while the model finds its cookie current and no pixels are to be loaded.
bool CacheElement::AnswersFromRow(int32_t kind, const CString& extensionName, const CString& name,
                                  int32_t level, int32_t extra, bool load) const {
  // True ends the request in RequestInfoset; false only sends it on to the ordinary path, so any
  // doubt is answered with false.
  if (kind != kThumbnailInfoset && kind != kPreviewInfoset && kind != kMetadataInfoset)
    return false;
  const KeptRow* kept =
      KeptFor(static_cast<uint32_t>(kind), fOnDemand.load(std::memory_order_acquire));
  const size_t i = KeptIndex(static_cast<uint32_t>(kind));
  if (!kept || kept->statuses[i] != kStatusGood)
    return false;
  if (kind == kMetadataInfoset)
    return true;
  // Loading pixels or a nonzero extra needs the infoset itself, which a row cannot stand in for.
  if (load || extra != 0)
    return false;
  const boost::shared_ptr<ExtensionModel> model = GetModel();
  // Without a model there is nobody to ask, so the good row stands as the answer.
  return !model ||
         model->GetCacheStatus(kind, extensionName, name, kept->cookies[i], level) == kStatusGood;
}

void CacheElement::SetInfosetStatus(int32_t kind, const CString& extensionName, const CString& name,
                                    const InfosetStatus& status) {
  // Records that arrive while the element is suspended or no longer live are dropped, with no
  // setter called and no listener told.
  if (fSuspended.load() || !fLive.load())
    return;
  // Built-in kinds end in their own setters. Only a custom infoset goes on past the switch, and
  // unknown kinds are ignored.
  switch (kind) {
  case kImmediateInfoset: SetImmediateStatus(status); return;
  case kItemInfoset: SetItemStatus(status); return;
  case kItemContentInfoset: SetItemContentStatus(status); return;
  case kIconInfoset: SetIconStatus(status); return;
  case kBadgesInfoset: SetBadgesStatus(status); return;
  case kChildrenInfoset: SetChildrenStatus(status); return;
  case kThumbnailInfoset: SetThumbnailStatus(status); return;
  case kPreviewInfoset: SetPreviewStatus(status); return;
  case kFullsizeInfoset: SetFullsizeStatus(status); return;
  case kMetadataInfoset: SetMetadataStatus(status); return;
  case kLinkTargetInfoset: SetLinkTargetStatus(status); return;
  case kGloamInfoset: SetGloamStatus(status); return;
  case kQuickMetadataInfoset: SetQuickMetadataStatus(status); return;
  case kCustomInfoset: break;
  default: return;
  }
  InfosetRef custom = FindCustomInfoset(extensionName, name);
  if (!custom)
    return;
  {
    CMutexLocker hold(fLock);
    // The record is not stored without interest, but its request is still cleared; otherwise later
    // requests would be held back by one whose answer was thrown away.
    if (!fInterest.load()) {
      custom->ClearRequest();
      return;
    }
    custom->SetCookie(status.cookie);
    custom->SetStatus(status.status);
    custom->SetStatusCode(status.statusLevel);
    custom->SetPersistent(status.statusFlag);
    // Only a good record clears the request here; bad and in-progress ones do not.
    if (status.status == kStatusGood)
      custom->ClearRequest();
  }
  // Zero means no notice: a status that is not good, in progress or bad is stored without
  // listeners hearing of it.
  int32_t change = 0;
  if (status.status == kStatusGood || status.status == kStatusInProgress)
    change = kChangeUpdated;
  else if (status.status == kStatusBad)
    change = kChangeBecameBad;
  if (change)
    NotifyListeners(1, 0, CacheMessageData::CreateForCustomInfoset(change, extensionName, name, {}));
}

// Interest ------------------------------------------------------------------------------------

void CacheElement::RegisterInterest(const CallbackRef& callback) {
  // Set under the lock by the one caller that turns interest on, so that the model and the relay
  // are told once however many listeners register.
  bool first = false;
  {
    CMutexLocker hold(fLock);
    if (callback)
      fListeners.Add(callback);
    if (!fInterest.load()) {
      fInterest.store(true);
      // Remembers who brought the interest, for UnregisterInterest. If a call without a callback
      // came first, a listener added later leaves this false, and its leaving does not end the
      // interest.
      fInterestFromListener = static_cast<bool>(callback);
      first = true;
    }
  }
  if (!first)
    return;
  boost::shared_ptr<CacheElement> self = Self();
  if (auto model = GetModel())
    model->RegisterInterest(self);
  if (self)
    GetCacheRelay().InsertElement(self);
}

// A call without a callback ends the interest whoever brought it; one with a callback does so only
// if a listener brought it or none was on.
void CacheElement::UnregisterInterest(const CallbackRef& callback) {
  {
    CMutexLocker hold(fLock);
    if (callback) {
      fListeners.RemoveAll(callback);
      // A listener leaving takes no interest it did not bring: one the
      // element had before (a listing's child, a node made again) stays,
      // and the model and the relay are not asked again.
      if (fInterest.load() && !fInterestFromListener)
        return;
    }
    fInterest.store(false);
    ForgetChildrenRequestLocked();
  }
  boost::shared_ptr<CacheElement> self = Self();
  if (auto model = GetModel())
    model->UnregisterInterest(self);
  GetCacheRelay().RemoveElement(GetPath(), self);
}

void CacheElement::DropInterest() {
  if (!fRelayHeld.load())
    return;
  boost::shared_ptr<CacheElement> self = Self();
  // The exchange lets just one of several callers see true and unregister from the model. The
  // relay is asked to remove the element either way.
  if (fInterest.exchange(false)) {
    {
      CMutexLocker hold(fLock);
      ForgetChildrenRequestLocked();
    }
    if (auto model = GetModel())
      model->UnregisterInterest(self);
  }
  GetCacheRelay().RemoveElement(GetPath(), self);
}

// The caller must hold fLock, as UnregisterInterest and DropInterest do.
void CacheElement::ForgetChildrenRequestLocked() {
  // Without interest no answer of the model is stored: a listing asked for
  // before ends unheard, and the next request must reach the model again.
  if (Infoset* children = Peek<Infoset>(kChildrenInfoset))
    children->ClearRequest();
}

void CacheElement::UnregisterStructuralInterest(const CallbackRef& callback) {
  bool lastLeft = false, releasedBefore = false;
  {
    CMutexLocker hold(fLock);
    if (callback && fRare)
      RemoveCallback(fRare->structuralListeners, callback);
    // Tested even when nothing was removed, so a call on an element without structural listeners
    // also stamps the release time and queues a trim.
    if (StructuralListeners().empty()) {
      RareParts& rare = *Rare(true);
      // Read before the stamp is overwritten: a release time of 0 gives false, and one left by an
      // earlier release gives true. QueueTrim is passed the answer.
      releasedBefore = rare.releaseTime != 0;
      rare.releaseTime = Tarvo::CSystemTime::Now().Seconds();
      lastLeft = true;
    }
  }
  if (!lastLeft)
    return;
  boost::shared_ptr<CacheElement> self = Self();
  if (auto model = GetModel())
    model->UnregisterStructuralInterest(self);
  GetCacheRelay().QueueTrim(self, releasedBefore);
}

void CacheElement::ExportCache(int32_t priority, const std::vector<boost::shared_ptr<KelvraNode>>* nodes,
                               bool force) {
  auto item = GetItemInfoset();
  // The export does not wait for this request; the checks below use whatever the item infoset
  // holds at that moment.
  if (item && item->GetStatus() != kStatusGood)
    RequestInfoset(kItemInfoset, CString(), CString(), kPriorityNormal, kLevelUnlimited, 0, false, 0);
  auto immediate = GetImmediateInfoset();
  // Only a container that is a physical file and not marked never writable is exported.
  if (!immediate || !immediate->IsContainer() || !item || !item->IsPhysicalFile() ||
      item->IsNeverWritable())
    return;
  KelvraController* controller = GetKelvraController();
  JobManager* manager = controller ? controller->GetCacheExportManager() : nullptr;
  if (!manager)
    return;
  const int32_t jobPriority = JobPriorityOf(priority);
  // Held to the end so that two callers cannot both find the slot empty and add two jobs. The job
  // manager is therefore called with the element lock held.
  CMutexLocker hold(fLock);
  ManagedJobRef& exportJob = Rare(true)->cacheExportJob;
  if (!exportJob.get()) {
    exportJob = ManagedJobRef(new CacheExporter(
        Self(), jobPriority, nodes ? *nodes : std::vector<boost::shared_ptr<KelvraNode>>(), manager));
    // An existing job is never replaced: a higher priority raises it and adds it again, an equal
    // or lower one leaves it alone. The nodes passed in are used only when the job is made.
    manager->AddJob(exportJob, true);
  } else if (exportJob->GetPriority() < jobPriority) {
    exportJob->SetPriority(jobPriority);
    manager->AddJob(exportJob, true);
  }
  // Force can only be switched on here; a later call without it leaves the job forced.
  if (force)
    if (auto* exporter = dynamic_cast<CacheExporter*>(exportJob.get()))
      exporter->SetForce(true);
}

// The relay's immediate trims -----------------------------------------------------------------

void CacheRelay::TrimAllPending() {
  std::list<CString> pending;
  {
    CMutexLocker hold(fLock);
    // Swapping empties the queue in one step, so the trims run without the relay lock and paths
    // queued meanwhile wait for the next call.
    pending.swap(fPending);
  }
  // Paths whose node or element is gone are skipped, and their entries are already off the queue.
  for (const CString& path : pending)
    if (NodeRef node = KelvraNode::FindNode(path))
      if (ElementRef element = node->GetCacheElement())
        element->TrimChildren();
}

void CacheRelay::TrimPendingNode(const NodeRef& node) {
  if (!node || !node->GetCacheElement())
    return;
  const CString path = node->GetCacheElement()->GetPath();
  bool pending = false;
  {
    CMutexLocker hold(fLock);
    for (auto it = fPending.begin(); it != fPending.end(); ++it) {
      if (it->EqualsASCII(path)) {
        fPending.erase(it);
        pending = true;
        // The erase has invalidated the iterator, so the loop must end here; one call takes out
        // one entry.
        break;
      }
    }
  }
  // The registry is asked after the relay lock: its mutex comes first.
  NodeRef taken = pending ? KelvraNode::FindNode(path) : NodeRef();
  // The node trimmed is the one registered under the path now, which may be another than the node
  // passed in. It is null when the path was not pending or its node has gone.
  if (taken)
    if (ElementRef element = taken->GetCacheElement())
      element->TrimChildren();
}

} // namespace KelvraCore
