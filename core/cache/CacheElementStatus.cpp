//===- core/cache/CacheElementStatus.cpp - Status records -----------===//
//
// A status setter stores the record under the element lock, keeps the
// infoset's request state in step, marks the row dirty when a good result
// must be written back and then, with the lock released and on the calling
// thread, tells the infoset listeners: code 2 for in progress and good,
// code 1 when the infoset turned bad.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include "core/cachedb/StoreServices.h"
#include "core/nodes/MessageData.h"
#include "core/cache/ExtensionLayer.h"
#include "core/services/KelvraController.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// Copies the four parts of a status record into the infoset. It takes no lock itself, so each
// caller holds the element lock across the call, and a caller that needs the old status must read
// it first, because this overwrites it.
void StoreRecord(Infoset& infoset, const InfosetStatus& status) {
  infoset.SetCookie(status.cookie);
  infoset.SetStatus(status.status);
  infoset.SetStatusCode(status.statusLevel);
  infoset.SetPersistent(status.statusFlag);
}

// Called after the element lock is released, since listeners run inside this call. The message
// carries the change and the infoset kind with a null payload.
void Announce(CacheElement& element, int32_t change, int32_t kind) {
  // No message is made for an element nobody listens to (a child just
  // listed, whose infosets are filled before any node of it is asked).
  if (!element.HasListeners())
    return;
  element.NotifyListeners(1, 0, CacheMessageData::Create(change, kind, boost::shared_ptr<void>()));
}

} // namespace

// Shared path of the setters whose infoset needs no special handling. A null infoset, or a
// suspended or dead element, drops the record unseen. Passing 0 as dirtyFlags means a good result
// is announced but marks nothing for the store, as for icons and badges.
void CacheElement::SetCommonStatus(ElementInfoset* infoset, int32_t kind,
                                   const InfosetStatus& status, uint32_t dirtyFlags) {
  if (!infoset || fSuspended.load() || !fLive.load())
    return;
  int32_t previous;
  {
    CMutexLocker hold(fLock);
    // Without interest the late result is discarded: the old record stays, but the request is
    // cleared so that it does not stay pending.
    if (!fInterest.load()) {
      infoset->ClearRequest();
      return;
    }
    // Read before StoreRecord replaces it; the bad case below needs the old status to tell a
    // change from a repeat.
    previous = infoset->GetStatus();
    StoreRecord(*infoset, status);
    if (status.status == kStatusGood)
      infoset->ClearRequest();
    else if (status.status == kStatusInProgress && !infoset->IsRequestPending())
      infoset->SetRequest(kLevelLowEvenIfLowQuality, infoset->GetRequestedPriority());
  }
  switch (status.status) {
  case kStatusGood:
    if (dirtyFlags)
      MarkDirty(dirtyFlags);
    Announce(*this, kChangeUpdated, kind);
    break;
  case kStatusInProgress:
    Announce(*this, kChangeUpdated, kind);
    break;
  case kStatusBad:
    // Only the turn to bad is announced: good then bad sends one message, and a second bad in a
    // row sends none.
    if (previous != kStatusBad)
      Announce(*this, kChangeBecameBad, kind);
    break;
  default:
    break;
  }
}

// Unlike the common path, this one also serves detached elements and guards the descriptor bits
// that must not change during an element's life.
void CacheElement::SetImmediateStatus(const InfosetStatus& status) {
  auto* immediate = Raw<ImmediateInfoset>(kImmediateInfoset);
  if (!immediate)
    return;
  // A detached element just keeps the record: no interest check, no dirty mark, no message.
  if (fDetached.load()) {
    CMutexLocker hold(fLock);
    StoreRecord(*immediate, status);
    return;
  }
  if (fSuspended.load() || !fLive.load())
    return;
  int32_t previous;
  {
    CMutexLocker hold(fLock);
    if (!fInterest.load()) {
      immediate->ClearRequest();
      return;
    }
    previous = immediate->GetStatus();
    StoreRecord(*immediate, status);
    if (status.status == kStatusGood)
      immediate->ClearRequest();
  }
  switch (status.status) {
  case kStatusGood: {
    const uint32_t bits = immediate->GetDescriptors() & kImmutableDescriptorMask;
    // The first good record, coming after an unknown status, sets the bits; later ones must match.
    // With a mask of 0x0F and kept bits 0x01, for instance, descriptors 0x31 pass and 0x32 do not.
    if (previous != kStatusUnknown && bits != immediate->GetImmutableBits()) {
      // During registration the mismatch goes to the caller as an exception, thrown with the new
      // record already stored but the old bits kept.
      if (fRegistering.load())
        throw ImmutablePropertiesChanged();
      // Cleared before Invalidate, which unregisters from the model only if it still finds
      // interest set; otherwise the model would be told twice.
      fInterest.store(false);
      if (auto model = GetModel())
        model->UnregisterInterest(Self());
      Invalidate();
      // Invalidate has taken the element out of the store, so going on to MarkDirty would ask for
      // its row to be written again.
      return;
    }
    immediate->SetImmutableBits(bits);
    MarkDirty(kDirtyRecord);
    Announce(*this, kChangeUpdated, kImmediateInfoset);
    break;
  }
  case kStatusInProgress:
    Announce(*this, kChangeUpdated, kImmediateInfoset);
    break;
  case kStatusBad:
    if (previous != kStatusBad)
      Announce(*this, kChangeBecameBad, kImmediateInfoset);
    break;
  default:
    break;
  }
}

void CacheElement::SetItemStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<ItemInfoset>(kItemInfoset), kItemInfoset, status, kDirtyRecord);
}

void CacheElement::SetItemContentStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<ItemContentInfoset>(kItemContentInfoset), kItemContentInfoset, status,
                  kDirtyItemContent);
}

void CacheElement::SetIconStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<IconInfoset>(kIconInfoset), kIconInfoset, status, 0);
}

void CacheElement::SetBadgesStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<BadgesInfoset>(kBadgesInfoset), kBadgesInfoset, status, 0);
}

void CacheElement::SetMetadataStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<MetadataInfoset>(kMetadataInfoset), kMetadataInfoset, status, kDirtyMetadata);
}

void CacheElement::SetLinkTargetStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<LinkTargetInfoset>(kLinkTargetInfoset), kLinkTargetInfoset, status, 0);
}

void CacheElement::SetGloamStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<GloamInfoset>(kGloamInfoset), kGloamInfoset, status, 0);
}

void CacheElement::SetQuickMetadataStatus(const InfosetStatus& status) {
  SetCommonStatus(Raw<QuickMetadataInfoset>(kQuickMetadataInfoset), kQuickMetadataInfoset, status,
                  kDirtyQuickMetadata);
}

// Loading the new pixels into memory when asked comes with the cached
// images; here the stored image is kept in step with the new status.
void CacheElement::SetFullsizeStatus(const InfosetStatus& status) {
  auto fullsize = GetFullsizeInfoset();
  if (!fullsize || fSuspended.load() || !fLive.load())
    return;
  // Asked once, before locking, so that the locked part and the switch below act on the same
  // answer.
  const bool persist = ShouldPersistFullsize();
  bool discardStored = false;
  int32_t previous;
  {
    CMutexLocker hold(fLock);
    if (!fInterest.load()) {
      fullsize->ClearRequest();
      return;
    }
    previous = fullsize->GetStatus();
    StoreRecord(*fullsize, status);
    if (status.status == kStatusGood) {
      fullsize->ClearRequest();
      if (persist) {
        // The stored image belongs to the previous result; the dirty mark made below asks for the
        // new one to be written.
        fullsize->SetStored(false);
      } else if (fullsize->IsStored()) {
        fullsize->SetStored(false);
        // Only noted here, because ForgetFullsize deletes a file and updates the store, work left
        // until the lock is released.
        discardStored = true;
      } else if (fStoreUpdateJob.get() && (fDirtyFlags.load() & kDirtyFullsize)) {
        // A full-size write is still queued but no longer wanted. Clearing the bit and dropping
        // the pending count go together: MarkDirty counts a full-size write only when the bit was
        // clear, so a later mark is counted afresh.
        fDirtyFlags.fetch_and(~uint32_t(kDirtyFullsize));
        if (KelvraController* controller = GetKelvraController())
          controller->GetStoreUpdateManager()->DropPendingFullsize();
      }
    } else if (status.status == kStatusInProgress && !fullsize->IsRequestPending()) {
      fullsize->SetRequest(kLevelLowEvenIfLowQuality, fullsize->GetRequestedPriority());
    }
  }
  switch (status.status) {
  case kStatusGood:
    if (persist)
      MarkDirty(kDirtyFullsize);
    else if (discardStored)
      ForgetFullsize();
    Announce(*this, kChangeUpdated, kFullsizeInfoset);
    break;
  case kStatusInProgress:
    Announce(*this, kChangeUpdated, kFullsizeInfoset);
    break;
  case kStatusBad:
    if (previous != kStatusBad)
      Announce(*this, kChangeBecameBad, kFullsizeInfoset);
    break;
  default:
    break;
  }
}

} // namespace KelvraCore
